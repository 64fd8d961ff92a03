/*
 * Runs a callback periodically on the host's run loop, which is handed this object as the timer
 * handler between start() and stop().
 */
#include "vst3lite/RunLoop.h"

namespace Steinberg
{

HostTimer::HostTimer(IRunLoop* runLoop, TimerInterval periodMs, std::function<void()> onTick)
    : m_runLoop(runLoop), m_period(periodMs), m_onTick(std::move(onTick))
{
}

HostTimer::~HostTimer()
{
    // Unregisters first, so the run loop is not left with a pointer to a destroyed handler.
    stop();
}

tresult PLUGIN_API HostTimer::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, ITimerHandler)
    return FObject::queryInterface(iid, obj);
}

void PLUGIN_API HostTimer::onTimer()
{
    if (m_running && m_onTick)
        m_onTick();
}

bool HostTimer::start()
{
    if (m_running)
        return true;
    if (!m_runLoop || m_runLoop->registerTimer(this, m_period) != kResultOk)
        return false;
    m_running = true;
    return true;
}

void HostTimer::stop()
{
    if (!m_running)
        return;
    // Cleared before unregistering, so a tick that arrives during that call is ignored by onTimer.
    m_running = false;
    m_runLoop->unregisterTimer(this);
}

} // namespace Steinberg
