/*
 * Puts the pointer, the keyboard modifiers and the timers behind three replaceable interfaces.
 * Each getter follows a file-level pointer that starts at an implementation made of desktop calls;
 * each setter redirects it, and null brings the desktop one back. The pointers own nothing, so a
 * replacement must stay alive while it is set.
 */
#include "widgets/WidgetSeams.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "utilities/WidgetHelpers.h"

namespace NS_Widgets
{

IPointerControl::~IPointerControl() = default;
IModifierSource::~IModifierSource() = default;
ITimerSource::~ITimerSource() = default;

// Milliseconds on one clock shared by all callers of this base version; the first reading is about
// 0, so only differences between readings are useful.
qint64 ITimerSource::now() const
{
    // Started on the first reading, on the GUI thread.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

CWidgetTimer::CWidgetTimer(QObject* owner) : QObject(owner) {}

CWidgetTimer::~CWidgetTimer() = default;

namespace widget_seams
{

class DesktopPointer final : public IPointerControl
{
public:
    void warp(QWidget* widget, const QPoint& global) override
    {
        // A null widget, or one without a screen, takes the call that names no screen.
        if (QScreen* screen = widget ? widget->screen() : nullptr)
            QCursor::setPos(screen, global);
        else
            QCursor::setPos(global);
    }
    QPoint position() const override { return QCursor::pos(); }
    void setHidden(QWidget* widget, bool hidden) override
    {
        if (!widget)
            return;
        // Hiding is not counted: one show undoes any number of hides, and the widget then falls
        // back to its parent's cursor.
        if (hidden)
            widget->setCursor(Qt::BlankCursor);
        else
            widget->unsetCursor();
    }
};

class DesktopModifiers final : public IModifierSource
{
public:
    Qt::KeyboardModifiers modifiers() const override { return NS_Utilities::modifierState(); }
};

class QtWidgetTimer final : public CWidgetTimer
{
public:
    explicit QtWidgetTimer(QObject* owner) : CWidgetTimer(owner)
    {
        // One timeout for each start; starting again while active begins the interval anew.
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &CWidgetTimer::timeout);
    }
    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class QtTimers final : public ITimerSource
{
public:
    // The owner, as QObject parent, deletes the timer; with a null owner that is left to the
    // caller.
    CWidgetTimer* create(QObject* owner) override { return new QtWidgetTimer(owner); }
};

DesktopPointer s_desktopPointer;
DesktopModifiers s_desktopModifiers;
QtTimers s_qtTimers;
// Set by tests on the GUI thread; read there only.
IPointerControl* s_pointer = &s_desktopPointer;
IModifierSource* s_modifiers = &s_desktopModifiers;
ITimerSource* s_timers = &s_qtTimers;

} // namespace widget_seams
using widget_seams::s_desktopModifiers;
using widget_seams::s_desktopPointer;
using widget_seams::s_modifiers;
using widget_seams::s_pointer;
using widget_seams::s_qtTimers;
using widget_seams::s_timers;

IPointerControl& pointerControl()
{
    return *s_pointer;
}

void setPointerControl(IPointerControl* control)
{
    s_pointer = control ? control : &s_desktopPointer;
}

IModifierSource& modifierSource()
{
    return *s_modifiers;
}

void setModifierSource(IModifierSource* source)
{
    s_modifiers = source ? source : &s_desktopModifiers;
}

ITimerSource& timerSource()
{
    return *s_timers;
}

// Timers already created keep running as they are; only later create calls reach the new source.
void setTimerSource(ITimerSource* source)
{
    s_timers = source ? source : &s_qtTimers;
}

} // namespace NS_Widgets
