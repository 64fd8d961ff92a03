#pragma once
// The host's run loop on the Qt GUI thread: periodic timers and file-descriptor handlers of plug-ins.
//
// With the real clock each timer is a QTimer and each handler a QSocketNotifier on the GUI thread, served
// whenever that thread runs Qt's event loop. With the manual clock (for tests) nothing fires by itself:
// advance moves the clock on and fires every timer that falls due, in the order of their due times (timers
// due at the same time in the order they were registered), as often as their period fits; file-descriptor
// handlers stay on Qt's event loop in both modes.
//
// The run loop holds one reference to every registered handler until it is unregistered or the run loop ends,
// and one more while a handler runs, so a handler may unregister itself (or any other) from its own callback.
// A plug-in must unregister a handler before it may be used no more; HostTimer::stop does.
//
// GUI thread only (the thread of the QCoreApplication, which must exist): calls from any other thread are
// refused with kResultFalse, and advance from another thread does nothing. The last release belongs on the
// GUI thread too.

#include <QObject>

#include <map>
#include <memory>
#include <vector>

#include "vst3lite/RunLoop.h"

class QSocketNotifier;
class QTimer;

namespace Steinberg::Vst::Hosting
{

class QtRunLoop : public FObject, public IRunLoop
{
public:
    enum class Clock
    {
        Real,
        Manual
    };

    explicit QtRunLoop(Clock clock = Clock::Real);

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // kInvalidArgument for a null handler or a negative descriptor; kResultFalse when the handler already
    // watches that descriptor. A handler may watch several descriptors.
    tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) override;
    // Ends every watch of the handler; kResultFalse when it had none.
    tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) override;
    // kInvalidArgument for a null handler or a period of 0; kResultFalse when the handler already has a
    // timer. The first tick comes one period after registration.
    tresult PLUGIN_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) override;
    // kResultFalse when the handler has no timer. No tick reaches it after this returns.
    tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) override;

    Clock clock() const { return m_clock; }
    // Manual clock: moves the time on by `milliseconds`, firing what falls due on the way. False (and nothing
    // done) with the real clock or off the GUI thread.
    bool advance(TimerInterval milliseconds);
    // Manual clock: the time advanced so far.
    TimerInterval now() const { return m_now; }

    int timerCount() const { return static_cast<int>(m_timers.size()); }
    int eventHandlerCount() const { return static_cast<int>(m_watches.size()); }
    // Unregisters everything (the host's end).
    void clear();

protected:
    ~QtRunLoop() override;

private:
    struct Timer
    {
        IPtr<ITimerHandler> handler;
        TimerInterval period = 0;
        TimerInterval due = 0; // manual clock
        std::uint64_t order = 0;
        QTimer* qtimer = nullptr; // real clock; a child of m_owner
    };
    struct Watch
    {
        IPtr<IEventHandler> handler;
        FileDescriptor fd = -1;
        QSocketNotifier* notifier = nullptr; // a child of m_owner
    };

    static bool onGuiThread();
    Timer* findTimer(ITimerHandler* handler);
    void fire(ITimerHandler* handler);
    void dropTimer(std::map<std::uint64_t, Timer>::iterator it);

    const Clock m_clock;
    TimerInterval m_now = 0;
    std::uint64_t m_nextOrder = 0;
    std::map<std::uint64_t, Timer> m_timers; // by registration order
    std::vector<Watch> m_watches;
    std::unique_ptr<QObject> m_owner; // parent of the Qt timers and notifiers
};

} // namespace Steinberg::Vst::Hosting
