/*
 * Builds marker records whose picture is rendered at construction, so a later change of size or
 * colour needs createPixmap again.
 */
#include "pages/HandleInfo.h"

HandleInfo::HandleInfo() : point(0, 0), size(0, 0), color(0, 0, 0, 0), state(-1)
{
    createPixmap();
}

HandleInfo::HandleInfo(const QPoint& point, const QSize& size, const QColor& color, int state)
    : point(point), size(size), color(color), state(state)
{
    createPixmap();
}

void HandleInfo::createPixmap()
{
    QPixmap picture(size);
    // A 0 x 0 size gives a null pixmap, which cannot be filled.
    if (!picture.isNull())
        picture.fill(color);
    pixmap = picture;
}
