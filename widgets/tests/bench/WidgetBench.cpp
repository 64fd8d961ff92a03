/*
 * Builds test pictures, synthesises input and replaces the widgets' timers, pointer and modifier
 * keys with ones a test controls. FakeSeams installs the three fakes. From then on a timer made by
 * FakeTimers takes its due time from the shared clock m_now, and its timeout is emitted only from
 * inside advance(). The input helpers build Qt events and deliver them synchronously, so a
 * widget's handlers have run by the time a helper returns.
 */
#include "WidgetBench.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace widget_bench
{

QPixmap solidStrip(QSize cellSize, int columns, int rows, const std::function<QColor(int, int)>& colour)
{
    // The image starts uninitialised; the loops below cover it completely, cell by cell. With 10 x
    // 20 cells, column 2, row 1 starts at (20, 20).
    QImage image(cellSize.width() * columns, cellSize.height() * rows, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            painter.fillRect(QRect(QPoint(column * cellSize.width(), row * cellSize.height()), cellSize),
                             colour(column, row));
    painter.end();
    return QPixmap::fromImage(image);
}

// FakeTimers ------------------------------------------------------------------------------------------------

class FakeTimer : public NS_Widgets::CWidgetTimer
{
public:
    FakeTimer(QObject* owner, FakeTimers& clock) : CWidgetTimer(owner), m_clock(clock) {}

    void start(int milliseconds) override
    {
        // The due time is absolute, so starting a running timer again replaces its old deadline.
        m_due = m_clock.m_now + milliseconds;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    int due() const { return m_due; }
    void fire()
    {
        // Cleared before the signal, so that a slot may call start() again; clearing it afterwards
        // would cancel that restart.
        m_active = false;
        emit timeout();
    }

private:
    // Read on every start(), so the clock must outlive any timer that is still being started.
    FakeTimers& m_clock;
    int m_due = 0;
    bool m_active = false;
};

NS_Widgets::CWidgetTimer* FakeTimers::create(QObject* owner)
{
    auto* timer = new FakeTimer(owner, *this);
    // The list does not own the timer; its QPointer turns null when the timer is destroyed.
    m_timers.append(timer);
    return timer;
}

// Fires one timer per pass and then searches afresh, because a slot may start, stop, create or
// destroy timers. From 0, a timer that rearms itself for 30 fires at 30, 60 and 90 during
// advance(100) and stays due at 120. A slot that keeps rearming needs a positive interval, or the
// loop never runs out of due timers.
void FakeTimers::advance(int milliseconds)
{
    const int end = m_now + milliseconds;
    for (;;)
    {
        FakeTimer* next = nullptr;
        for (const QPointer<QObject>& object : m_timers)
        {
            // The cast holds because create() is the only place that adds to the list. With equal
            // due times the strict comparison picks the timer created first.
            auto* timer = static_cast<FakeTimer*>(object.data());
            if (timer && timer->isActive() && timer->due() <= end && (!next || timer->due() < next->due()))
                next = timer;
        }
        if (!next)
            break;
        // The clock moves before the slot runs, so a restart counts from the firing time and not
        // from the end of the advance.
        m_now = std::max(m_now, next->due());
        next->fire();
    }
    m_now = end;
    m_timers.removeAll(QPointer<QObject>());
}

int FakeTimers::pending() const
{
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(),
                                          [](const QPointer<QObject>& object) {
                                              return object &&
                                                     static_cast<FakeTimer*>(object.data())->isActive();
                                          }));
}

// FakePointer
// ------------------------------------------------------------------------------------------------

void FakePointer::warp(QWidget*, const QPoint& global)
{
    warps.push_back(global);
    // Later position() calls report the warped place, as with a real pointer.
    m_position = global;
}

void FakePointer::setHidden(QWidget*, bool hide)
{
    hidden = hide;
}

FakeSeams::FakeSeams()
{
    // The seams keep pointers to this object's members, so only one FakeSeams should exist at a
    // time: destroying either of two would uninstall both.
    NS_Widgets::setTimerSource(&timers);
    NS_Widgets::setPointerControl(&pointer);
    NS_Widgets::setModifierSource(&modifiers);
}

FakeSeams::~FakeSeams()
{
    NS_Widgets::setTimerSource(nullptr);
    NS_Widgets::setPointerControl(nullptr);
    NS_Widgets::setModifierSource(nullptr);
}

// Input
// ------------------------------------------------------------------------------------------------------

namespace bench_widget_bench
{

void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    const QPointF local(pos);
    QMouseEvent event(type, local, widget->mapTo(widget->window(), local), widget->mapToGlobal(local), button,
                      buttons, modifiers);
    // Goes straight to the given widget without hit testing, so a child lying at pos is not picked
    // instead. The event's modifiers do not change FakeModifiers::held.
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace bench_widget_bench
using namespace bench_widget_bench;

void press(QWidget* widget, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

void move(QWidget* widget, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, buttons, modifiers);
}

void release(QWidget* widget, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Qt reports the buttons still down after the event, hence none here, while a press includes
    // its own button.
    sendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

void click(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    press(widget, pos, Qt::LeftButton, modifiers);
    release(widget, pos, Qt::LeftButton, modifiers);
}

void doubleClick(QWidget* widget, QPoint pos)
{
    click(widget, pos);
    sendMouse(widget, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    release(widget, pos);
}

void key(QWidget* widget, int qtKey)
{
    // Only the space key carries text; other keys arrive with an empty string.
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier,
                   qtKey == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QCoreApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier,
                 qtKey == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QCoreApplication::sendEvent(widget, &up);
}

void wheel(QWidget* widget, QPoint pos, int delta)
{
    const QPointF local(pos);
    // Only the angle delta is set; the pixel delta stays null, as with a plain notched wheel.
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// Pixels
// -----------------------------------------------------------------------------------------------------

QColor pixel(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return QColor();
    // fromRgba keeps the alpha, which the QColor(QRgb) constructor would replace with opaque.
    return QColor::fromRgba(image.pixel(x, y));
}

QColor pixel(const QPixmap& picture, int x, int y)
{
    // Converts the whole pixmap on each call; to read many pixels, convert once and use the QImage
    // overload.
    return pixel(picture.toImage(), x, y);
}

bool allTransparent(const QPixmap& picture)
{
    // A picture without an alpha channel becomes opaque here, so it yields false even if it is all
    // black.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

void drainEvents()
{
    // Later passes pick up work posted by earlier handlers; the fixed count bounds the passes.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace widget_bench
