#pragma once

// The link line of the page trees: a one-pixel line in LinkLineColor from the chosen tab to the chosen page
// button, drawn on a transparent picture of the tree's size that a windowless overlay covering the tree
// shows. One straight segment when both ends lie on one row, else three: across to the middle column, down
// (or up) to the button's row, across to the button. GUI thread only.

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QSize>

class CExpress;
class QWidget;

inline const QColor LinkLineColor{255, 102, 102, 255};

namespace NS_TreeLink
{

// The two ends of a link in the tree's coordinates.
struct Ends
{
    QPoint from;
    QPoint to;
};

// From the middle of the tab's right edge (its width, half its height) to one pixel left of the button, one
// pixel above its middle (-1, half its height - 1); both mapped into the tree. Either widget missing: both
// ends (0, 0), no line.
Ends ends(const QWidget* tree, const QWidget* from, const QWidget* to);

// A transparent picture of the size with the line between the ends; nothing drawn while either end is (0, 0).
QPixmap picture(const QSize& size, const Ends& ends);

// Computes the ends, gives the picture of the tree's size to the overlay as its background and repaints the
// overlay at once (an overlay that is gone is skipped). Returns the ends.
Ends draw(QWidget* tree, CExpress* overlay, const QWidget* from, const QWidget* to);

} // namespace NS_TreeLink
