/*
 * Prepares painters with a widget's colours and font, and renders a widget-sized picture through a
 * callback.
 */
#include "widgets/DoubleBuffer.h"

#include <QPainter>
#include <QWidget>

namespace NS_Widgets
{

void initPainterFrom(QPainter& painter, const QWidget* widget)
{
    if (widget)
    {
        const QPalette& palette = widget->palette();
        painter.setPen(QPen(palette.color(widget->foregroundRole())));
        painter.setBrush(palette.brush(widget->backgroundRole()));
        painter.setFont(widget->font());
    }
    painter.setRenderHint(QPainter::TextAntialiasing, false);
}

QPixmap renderLook(const QWidget* widget, const std::function<void(QPainter&)>& paint)
{
    if (!widget || widget->width() <= 0 || widget->height() <= 0)
        return QPixmap();
    QPixmap picture(widget->size());
    // A new pixmap holds undefined pixels, so it is cleared to transparent before painting.
    picture.fill(QColor(0, 0, 0, 0));
    QPainter painter(&picture);
    initPainterFrom(painter, widget);
    paint(painter);
    // Painting must end before the pixmap is handed out.
    painter.end();
    return picture;
}

} // namespace NS_Widgets
