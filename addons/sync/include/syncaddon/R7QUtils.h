#pragma once
// Small picture helpers of the editor's windows.

#include <QPixmap>

namespace R7Q_Utils
{

// The image number of a strip of count equal images stacked vertically: the full width and the rows from
// number * h to (number + 1) * h - 1, h being the strip's height divided by count. A count below 1, a number
// outside 0 .. count - 1 or a null strip gives a null pixmap. The last argument is kept for the callers that
// pass it and changes nothing.
inline QPixmap extractPixmap(const QPixmap& strip, int number, int count, bool /*notZero*/)
{
    if (strip.isNull() || count < 1 || number < 0 || number >= count)
        return QPixmap();
    const int height = strip.height() / count;
    return strip.copy(0, number * height, strip.width(), height);
}

} // namespace R7Q_Utils
