/*
 * Computes where a connector between two widgets starts and stops, paints it and hands it to an
 * overlay. The picture is as large as the tree, so the mapped ends serve as pixel positions
 * without conversion. Nothing is kept between calls.
 */
#include "panels/TreeLink.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include "widgets/Express.h"

namespace NS_TreeLink
{

Ends ends(const QWidget* tree, const QWidget* from, const QWidget* to)
{
    if (!tree || !from || !to)
        return {};
    const QPoint start = from->mapTo(tree, QPoint(from->width(), from->height() / 2));
    const QPoint end = to->mapTo(tree, QPoint(-1, to->height() / 2 - 1));
    return {start, end};
}

QPixmap picture(const QSize& size, const Ends& ends)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    // The point (0, 0) doubles as the mark for no link, so the blank picture returned here also
    // wipes a line drawn earlier.
    if (ends.from == QPoint(0, 0) || ends.to == QPoint(0, 0))
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(LinkLineColor);
    pen.setWidth(1);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    if (ends.from.y() == ends.to.y())
    {
        painter.drawLine(ends.from, ends.to);
        return pixmap;
    }
    // Whole-number middle: ends at x 51 and 63 bend at 57.
    const int middle = (ends.from.x() + ends.to.x()) / 2;
    const QPoint bendFrom(middle, ends.from.y());
    const QPoint bendTo(middle, ends.to.y());
    painter.drawLine(ends.from, bendFrom);
    painter.drawLine(bendFrom, bendTo);
    painter.drawLine(bendTo, ends.to);
    return pixmap;
}

Ends draw(QWidget* tree, CExpress* overlay, const QWidget* from, const QWidget* to)
{
    const Ends link = ends(tree, from, to);
    if (tree && overlay)
    {
        overlay->setBackgroundPixmap(picture(tree->size(), link));
        overlay->repaint();
    }
    return link;
}

} // namespace NS_TreeLink
