#pragma once
// What the form tests of the element pages share: a row of a form's widget tree as the page's layout gives
// it, typed by hand, and the checks of each kind of skinned widget the forms make.

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

class CFader;
class CGraphEdit;
class CPopupDial;
class CTextSlider;
class CVPopup;
class QPixmap;

namespace PageFormRows
{

struct Row
{
    const char* name;
    const char* className;
    const char* parent; // "page" for the form's top widget
    int x;
    int y;
    int width;
    int height;
    // ";"-separated parameter keys, each given the element prefix; empty for a widget without an address.
    const char* address;
};

// Every row's widget exists once, of its class, under its parent, at its place, with its address (the prefix
// put before each key); the widgets of the rows are made in the rows' order.
void expectTree(const QWidget& page, const std::vector<Row>& rows, const char* prefix);

// The top widget: object name, 515 x 540, "Ferrule font 8" at point size 6 (not bold, italic, underlined or
// struck out), click focus, its background picture.
void expectPage(const QWidget& page, const char* name, const char* background);

// A picture equals the resource's.
bool samePicture(const QPixmap& picture, const char* resource);

// A dial of the element pages: 31 x 31, "Ferrule font 7 Bold" at 5, click focus, horizontal, the strip with
// 121 pictures and no disabled one, table 5, the pop-up picture, label rectangle and colour.
void expectDial(CPopupDial* dial, const char* strip);

// A value field: horizontal, editable, orange, centred; "%.0f" for numbers, or the note-name entry rules
// without a format.
void expectValueField(CTextSlider* field, bool noteName);

// The type pop-ups: the skin and colours of the pop-up lists of the element pages.
void expectValuePopup(CVPopup* popup);

// The key-follow faders: a vertical one with values flipped, and the horizontal centre-key fader.
void expectVerticalFader(CFader* fader);
void expectHorizontalFader(CFader* fader);

struct GraphRow
{
    CGraphEdit* graph;
    QRect graphRect;
    bool handlesAlwaysShown;
    QColor handle;
    QColor line;
    QColor text;
    int envelopeType; // -1: not an envelope graph
    int alpha;        // envelope graphs only
    bool dragCursors; // the left-right and up-down cursor strips
};

// A point graph: click focus, antialiased, its graph rectangle, the cross cursor strip of 16 frames, the
// handle mode and colours, the envelope type and alpha.
void expectGraph(const GraphRow& row);

} // namespace PageFormRows
