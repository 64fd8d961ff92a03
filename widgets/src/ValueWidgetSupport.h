#pragma once

#include <QString>

#include "memapi/MemProxy.h"

class QDataStream;
class QFont;
class QPaintDevice;

// What the value widgets (dials, value labels, text sliders) share inside the library. GUI thread only.
namespace NS_Widgets
{

// Value units per pixel of a linear drag over a range of maximum - minimum: 0.125 up to 8, 0.25 up to 16,
// 0.5 up to 32, 1 above.
double linearDragRate(long long range);

// Value units per pixel of a drag with the pointer hidden (text slider, pixmap slider): as linearDragRate,
// but ranges of 1000 and more move ten steps per pixel, one while Shift is held (asked of the window system).
double pointerDragRate(long long range);

// A text shortened to a width with the trim label as the trimming widgets draw it (NS_Utilities::trimText,
// cutting at the end): its blanks at the end are not seen, so a name padded to its length with them is whole
// without them, and a text cut after a word has no blank before the label.
QString trimmedToWidth(QPaintDevice* device, const QFont& font, const QString& text, int width,
                       const QString& label);

// The display text of a value of the proxy's parameter: MAPI_getDisplayStringForValue with the channel plus
// the entry's first index, the table id, the value, 0, the element and the parameter. Empty when the proxy
// has no memory API or the memory API has no text.
QString displayText(const TMemProxy& proxy, int tableId, int value);

// The value a non-refresh operation of process takes, from the current value: the default (1), the
// alternative default or, when the parameter has none, the default (4), or the pasted value when the memory
// API calls the record's parameter identical (2; data is the stream). Other operations keep the current
// value.
int valueForOperation(TMemProxy& proxy, const Q_UINT8* data, int operation, int current);

// A blank override cursor counted per widget: restore only takes back what push put on the application's
// stack, so a widget never removes another's cursor.
class TBlankCursor
{
public:
    ~TBlankCursor();
    void push();
    // Takes back one cursor this object pushed; nothing when none is left.
    void restore();
    int depth() const { return m_depth; }

private:
    int m_depth = 0;
};

} // namespace NS_Widgets
