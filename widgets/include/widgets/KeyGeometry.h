#pragma once

// The key geometry of the on-screen keyboard as plain functions of its sizes, so that the keyboard widget and
// the skin generator's key panels place every key on the same pixels. Header-only: the generator compiles it
// without the widget library.

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace NS_Widgets
{

struct KeyLayout
{
    int noteNumMin = 0;
    int noteNumMax = 127;
    int octaveWidth = 0;
    QSize whiteKeySize;
    QSize blackKeySize;
};

inline bool isBlackKeyCode(int code)
{
    return code == 1 || code == 3 || code == 6 || code == 8 || code == 10;
}

// The white key's number in its octave (C 0 ... B 6); a black key gets the number of the white key below it.
inline int whiteKeyNumber(int code)
{
    return code >= 5 ? (code + 1) / 2 : code / 2;
}

// The upper and lower rectangles of a note's key (a black key has only the upper one). A white key's upper
// part is cut by half a black key less a pixel beside each black neighbour, except at the ends of the range.
inline bool keyRectangles(const KeyLayout& layout, int note, QRect& upper, QRect& lower)
{
    if (note < layout.noteNumMin || note > layout.noteNumMax || note < 0)
        return false;
    const int w = layout.whiteKeySize.width();
    const int hw = layout.whiteKeySize.height();
    const int b = layout.blackKeySize.width();
    const int hb = layout.blackKeySize.height();
    const int h = b / 2;
    const int code = note % 12;
    const int firstWhite = whiteKeyNumber(((layout.noteNumMin % 12) + 12) % 12);
    const int baseX = (note / 12 - layout.noteNumMin / 12) * layout.octaveWidth - firstWhite * w;
    const int white = whiteKeyNumber(code);
    if (isBlackKeyCode(code))
    {
        upper = QRect(QPoint(baseX + (white + 1) * w - h, 0),
                      QPoint(baseX + (white + 1) * w - h + b - 1, hb - 1));
        lower = QRect();
        return true;
    }
    const bool cutLeft = code == 2 || code == 4 || code == 7 || code == 9 || code == 11;
    const bool cutRight = code == 0 || code == 2 || code == 5 || code == 7 || code == 9;
    const int left = cutLeft && note != layout.noteNumMin ? h - 1 : 0;
    const int right = cutRight && note != layout.noteNumMax ? h - 1 : 0;
    const int x = baseX + white * w;
    upper = QRect(QPoint(x + left, 0), QPoint(x + w - 1 - right, hb - 1));
    lower = QRect(QPoint(x, hb), QPoint(x + w - 1, hw - 1));
    return true;
}

// The picture of the keys as it lies behind a keyboard: the whole keyboard in the seam colour, each white key
// in white less its right column and its bottom row, then each black key in black.
inline void paintKeyPanel(QPainter& painter, const KeyLayout& layout, const QColor& white,
                          const QColor& black, const QColor& seam)
{
    QRect upper;
    QRect lower;
    QRect whole;
    const int first = std::max(layout.noteNumMin, 0);
    for (int note = first; note <= layout.noteNumMax; ++note)
        if (!isBlackKeyCode(note % 12) && keyRectangles(layout, note, upper, lower))
            whole |= QRect(QPoint(lower.left(), 0), lower.bottomRight());
    if (whole.isEmpty())
        return;
    painter.fillRect(whole, seam);
    for (int note = first; note <= layout.noteNumMax; ++note)
        if (!isBlackKeyCode(note % 12) && keyRectangles(layout, note, upper, lower))
            painter.fillRect(QRect(QPoint(lower.left(), 0), QPoint(lower.right() - 1, lower.bottom() - 1)),
                             white);
    for (int note = first; note <= layout.noteNumMax; ++note)
        if (isBlackKeyCode(note % 12) && keyRectangles(layout, note, upper, lower))
            painter.fillRect(upper, black);
}

} // namespace NS_Widgets
