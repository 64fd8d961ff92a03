#pragma once
// The host's run loop, which runs timers (and file-descriptor handlers) on the host's GUI thread, and
// HostTimer, the plug-in's periodic timer on it.
//
// A plug-in finds the run loop by asking its host context for IRunLoop. HostTimer registers itself as a timer
// handler while started; every tick calls its callback on the run loop's thread. The timer keeps a reference
// to the run loop; stop (or the timer's end) unregisters it, after which no tick arrives.

#include <functional>

#include "vst3lite/FObject.h"

namespace Steinberg
{

using FileDescriptor = int;
using TimerInterval = uint64;

class IEventHandler : public FUnknown
{
public:
    virtual void PLUGIN_API onFDIsSet(FileDescriptor fd) = 0;

    static constexpr FUID iid{0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983};
};

class ITimerHandler : public FUnknown
{
public:
    virtual void PLUGIN_API onTimer() = 0;

    static constexpr FUID iid{0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9};
};

class IRunLoop : public FUnknown
{
public:
    virtual tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) = 0;
    // Calls the handler every `milliseconds` until unregistered.
    virtual tresult PLUGIN_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) = 0;

    static constexpr FUID iid{0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389};
};

class HostTimer : public FObject, public ITimerHandler
{
public:
    // A run loop from the host context (null when the host has none: the timer then never runs).
    HostTimer(IRunLoop* runLoop, TimerInterval periodMs, std::function<void()> onTick);
    ~HostTimer() override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    void PLUGIN_API onTimer() override;

    // False without a run loop or when it refuses the timer.
    bool start();
    void stop();
    bool isRunning() const { return m_running; }
    TimerInterval getPeriod() const { return m_period; }

private:
    IPtr<IRunLoop> m_runLoop;
    TimerInterval m_period;
    std::function<void()> m_onTick;
    bool m_running = false;
};

} // namespace Steinberg
