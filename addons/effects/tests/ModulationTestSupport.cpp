/*
 * Drives an editor widget as a user would and judges the result by its pixels. A click travels as
 * Qt mouse events followed by a tick, while the tag lookup asks the panel's hit test directly and
 * sends the widget no event. Grabbed pictures and stored images are both brought to one pixel
 * format, so a difference in storage cannot pass for a difference in colour.
 */
#include "ModulationTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstring>

#include "R7QTestSupport.h"
#include "effectframework/JEvent.h"
#include "effectframework/JGuiEditor.h"
#include "effectframeworkqt/JR7QBackEnds.h"
#include "effectframeworkqt/PvxEditor.h"

namespace modulation_test_support
{

namespace modulation_test_support_detail
{

void send(PvxEditor& widget, QEvent::Type type, const JPoint& at, Qt::MouseButton button,
          Qt::MouseButtons held)
{
    const QPointF point(at.x, at.y);
    // Delivery is synchronous and takes no ownership, so the event can live on the stack.
    QMouseEvent event(type, point, widget.mapToGlobal(point), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace modulation_test_support_detail

void click(PvxEditor& widget, const JPoint& at)
{
    using namespace modulation_test_support_detail;
    // Qt reports the buttons held after the event: the left one on a press, none on the release.
    send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    r7q_test_support::Tick(widget);
}

long tagAt(PvxEditor& widget, const JPoint& at)
{
    QElapsedTimer clock;
    clock.start();
    JR7QEventImp imp(&widget, clock, at, 0, 0);
    JEvent event(&imp);
    JPane* pane = widget.guiEditor()->DoHitTest(&event, at, 0, 0, 1000);
    return pane ? pane->GetTag() : -3;
}

QImage picture(PvxEditor& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool holdsImage(const QImage& picture, const QString& image, const JPoint& at, const QRect& part)
{
    const QImage wanted = QImage(image).convertToFormat(QImage::Format_RGB32);
    // A missing image has an empty area, so the loops would find no mismatch and report success.
    if (wanted.isNull())
        return false;
    // A null rectangle selects the whole image. The part is in image coordinates and is shifted by
    // the place in the picture.
    const QRect area = part.isNull() ? wanted.rect() : part;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.pixel(at.x + x, at.y + y) != wanted.pixel(x, y))
                return false;
    return true;
}

bool sameInside(const QImage& a, const QImage& b, const QRect& area)
{
    // A QRect's bottom and right are its last row and column, hence the inclusive comparisons.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

void keep(const QImage& picture, const char* name, const char* state)
{
    const QString folder = QStringLiteral(EFFECT_EDITORS_GALLERY_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(
        QStringLiteral("%1/effect_%2_%3.png").arg(folder, QLatin1String(name), QLatin1String(state))));
    // The editor at program 0 is also the editor's contact sheet beside the other windows'.
    if (qstrcmp(state, "program0") == 0)
    {
        QDir().mkpath(QStringLiteral(EFFECT_EDITORS_SNAPSHOT_DIR));
        EXPECT_TRUE(picture.save(QStringLiteral("%1/sheet_effect_%2.png")
                                     .arg(QStringLiteral(EFFECT_EDITORS_SNAPSHOT_DIR), QLatin1String(name))));
    }
}

} // namespace modulation_test_support
