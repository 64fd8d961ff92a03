/*
 * Keeps a list of timer pointers and polls each of them once per run(). The list does not own its
 * timers: unsubscribing or clearing it deletes nothing. Only a timer marked by destroy() is
 * deleted, during run(), so such a timer must have been created with new.
 */
#include "jstd/TimerService.h"

#include <algorithm>

#include "jstd/TimerInfo.h"

namespace JSTD
{

TimerService::TimerService() = default;

TimerService::~TimerService() = default;

unsigned int TimerService::subscribe(TimerInfo& timer)
{
    if (&timer == &NullTimerInfo::getInstance())
        return TimerRes_NullTimer;
    m_timers.push_back(&timer);
    return TimerRes_Success;
}

unsigned int TimerService::unsubscribe(const TimerInfo& timer)
{
    if (&timer == &NullTimerInfo::getInstance())
        return TimerRes_NullTimer;
    // Removes the first match only; a timer that is not in the list still gives success.
    const auto entry = std::find(m_timers.begin(), m_timers.end(), &timer);
    if (entry != m_timers.end())
        m_timers.erase(entry);
    return TimerRes_Success;
}

unsigned int TimerService::unsubscribeAll()
{
    m_timers.clear();
    return TimerRes_Success;
}

unsigned int TimerService::run()
{
    for (auto entry = m_timers.begin(); entry != m_timers.end();)
    {
        TimerInfo* timer = *entry;
        (void)timer->run();
        // Asked after the timer has run, so an observer may call destroy() on the timer that is
        // notifying it.
        if (timer->isDestroyed())
        {
            delete timer;
            entry = m_timers.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
    return TimerRes_Success;
}

unsigned int TimerService::dump() const
{
    for (const TimerInfo* timer : m_timers)
        (void)timer->dump();
    return TimerRes_Success;
}

} // namespace JSTD
