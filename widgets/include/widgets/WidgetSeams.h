#pragma once

#include <QObject>
#include <QPoint>
#include <Qt>
#include <QtGlobal>

#include "widgets/widgets_export.h"

class QWidget;

// What the widgets ask of the desktop that a test cannot watch on an offscreen display: moving the pointer,
// hiding it while a control is dragged, the modifier keys held right now, and the single-shot timers of
// click delays and repeats. Each sits behind a small interface with one process-wide implementation; the
// default one talks to Qt and the window system, a test installs its own and gives it back (set...(nullptr)
// restores the default). GUI thread only.
namespace NS_Widgets
{

// The mouse pointer.
class WIDGETS_EXPORT IPointerControl
{
public:
    virtual ~IPointerControl();
    // Moves the pointer to a global position (the screen of the widget when one is given).
    virtual void warp(QWidget* widget, const QPoint& global) = 0;
    // The pointer's global position now.
    virtual QPoint position() const = 0;
    // Hides the pointer over the widget, or shows it again.
    virtual void setHidden(QWidget* widget, bool hidden) = 0;
};

// The modifier keys held at this moment, read from the window system rather than from an event.
class WIDGETS_EXPORT IModifierSource
{
public:
    virtual ~IModifierSource();
    virtual Qt::KeyboardModifiers modifiers() const = 0;
};

// A single-shot timer owned by a widget (a child object of its owner, so it goes with it). timeout() is
// emitted once, on the GUI thread, when the time set by start has passed; start again restarts it.
class WIDGETS_EXPORT CWidgetTimer : public QObject
{
    Q_OBJECT

public:
    explicit CWidgetTimer(QObject* owner);
    ~CWidgetTimer() override;

    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// Makes the widgets' timers.
class WIDGETS_EXPORT ITimerSource
{
public:
    virtual ~ITimerSource();
    // A new stopped timer, a child of owner.
    virtual CWidgetTimer* create(QObject* owner) = 0;
    // Milliseconds on the clock the timers run on, counted from an arbitrary start: a widget's stopwatch
    // reads it twice. By default a steady clock of the process.
    virtual qint64 now() const;
};

WIDGETS_EXPORT IPointerControl& pointerControl();
WIDGETS_EXPORT void setPointerControl(IPointerControl* control);
WIDGETS_EXPORT IModifierSource& modifierSource();
WIDGETS_EXPORT void setModifierSource(IModifierSource* source);
WIDGETS_EXPORT ITimerSource& timerSource();
WIDGETS_EXPORT void setTimerSource(ITimerSource* source);

} // namespace NS_Widgets
