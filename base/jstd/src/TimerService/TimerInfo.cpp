#include "jstd/TimerInfo.h"

#include <cstdint>

#include "jstd/JDebug.h"
#include "jstd/WallClock.h"

namespace JSTD
{

ITimerObserver::~ITimerObserver() = default;
ITimerDestructionObserver::~ITimerDestructionObserver() = default;

TimerInfo::TimerInfo(ITimerObserver& observer, TimeSource timeSource) : TimerInfo(timeSource)
{
    // A delegating constructor cannot have further initialisers, so the observer is filled in
    // after the shared constructor has set all fields.
    m_observer = &observer;
}

TimerInfo::TimerInfo(TimeSource timeSource)
    : m_observer(nullptr), m_destructionObserver(nullptr), m_timeSource(timeSource),
      m_lastTime(0, JTIME_UNIT_MSEC), m_period(0, JTIME_UNIT_MSEC), m_interval(0, JTIME_UNIT_MSEC),
      m_elapsedInPeriod(0, JTIME_UNIT_MSEC), m_elapsedInInterval(0, JTIME_UNIT_MSEC), m_running(false),
      m_count(1), m_repeatCount(0), m_destroyed(false)
{
}

TimerInfo::TimerInfo(ITimerObserver& observer, ITimerDestructionObserver& destructionObserver,
                     TimeSource timeSource)
    : TimerInfo(timeSource)
{
    m_observer = &observer;
    m_destructionObserver = &destructionObserver;
}

TimerInfo::TimerInfo(ITimerDestructionObserver& destructionObserver, TimeSource timeSource)
    : TimerInfo(timeSource)
{
    m_destructionObserver = &destructionObserver;
}

TimerInfo::~TimerInfo()
{
    // Derived parts are already destroyed at this point, so the observer may use the pointer only
    // as a plain TimerInfo.
    if (m_destructionObserver)
        m_destructionObserver->timerDestroyed(this);
}

unsigned int TimerInfo::setObserver(ITimerObserver& observer)
{
    m_observer = &observer;
    return TimerRes_Success;
}

unsigned int TimerInfo::set(const JTime& period, const JTime& interval, int repeatCount)
{
    if (period.getUnit() != interval.getUnit() || period.getTime() < interval.getTime())
    {
        JDebug::dumpError("[TimerInfo] Illegal value : adr=%X\n",
                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this)));
        return TimerRes_IllegalValue;
    }
    // The elapsed counters stay in JTIME_UNIT_MSEC and JTime's operator< gives false across units,
    // so run() notifies only for a period and interval set in milliseconds.
    m_period = period;
    m_interval = interval;
    m_repeatCount = repeatCount;
    return TimerRes_Success;
}

unsigned int TimerInfo::start(bool notifyNow)
{
    if (m_running)
        return TimerRes_IllegalState;
    m_running = true;
    // The counters are left alone, so start() after pause() continues the period, and the time
    // spent paused is not counted.
    m_lastTime.setTime(GetNowTime());
    if (notifyNow)
        (void)onTimer(0, 0);
    return TimerRes_Success;
}

unsigned int TimerInfo::stop()
{
    if (!m_running)
        return TimerRes_IllegalState;
    m_running = false;
    m_count = 0;
    m_elapsedInPeriod.setTime(0u);
    m_elapsedInInterval.setTime(0u);
    return TimerRes_Success;
}

unsigned int TimerInfo::pause()
{
    if (!m_running)
        return TimerRes_IllegalState;
    m_running = false;
    // Adds the part since the last start() or run(), which would otherwise be lost when start()
    // resets m_lastTime.
    const unsigned int passed = m_lastTime.getElapse(GetNowTime());
    m_elapsedInPeriod.add(passed);
    m_elapsedInInterval.add(passed);
    return TimerRes_Success;
}

unsigned int TimerInfo::run()
{
    if (!m_running)
        return TimerRes_Success;
    const unsigned int now = GetNowTime();
    const unsigned int passed = m_lastTime.getElapse(now);
    m_elapsedInPeriod.add(passed);
    m_elapsedInInterval.add(passed);

    // The product wraps for elapsed times above 42,949,672 ms; callers rely on the unsigned 32-bit result.
    const unsigned int periodValue = m_period.getTime();
    // A zero period counts as complete, which also avoids a division by zero. The value can pass
    // 100: 1040 ms in a period of 1000 gives 104.
    const int progress =
        periodValue == 0 ? 100 : static_cast<int>(m_elapsedInPeriod.getTime() * 100u / periodValue);

    // The test is strict and notifies at most once per run(): an interval of 250 with 300 elapsed
    // notifies and carries 50 over.
    if (m_interval < m_elapsedInInterval)
    {
        (void)onTimer(m_count, progress);
        m_elapsedInInterval = m_elapsedInInterval - m_interval;
    }
    if (m_period < m_elapsedInPeriod)
    {
        (void)onTimer(m_count, progress);
        // A repeat count of 0 never ends. With 3, a new timer notifies at the end of its periods
        // with counts 1, 2 and 3, and then stops.
        if (m_repeatCount == 0 || m_count < m_repeatCount)
        {
            ++m_count;
            m_elapsedInPeriod = m_elapsedInPeriod - m_period;
            // The overshoot opens both counters of the next period: 1040 elapsed in a period of
            // 1000 leaves 40 in each.
            m_elapsedInInterval = m_elapsedInPeriod;
        }
        else
        {
            (void)stop();
        }
    }
    m_lastTime.setTime(now);
    return TimerRes_Success;
}

unsigned int TimerInfo::destroy()
{
    m_destroyed = true;
    return TimerRes_Success;
}

bool TimerInfo::isDestroyed() const
{
    return m_destroyed;
}

unsigned int TimerInfo::dump() const
{
    return TimerRes_Success;
}

unsigned int TimerInfo::onTimer(int /*count*/, int progress)
{
    if (!m_observer)
        return TimerRes_IllegalState;
    m_observer->timerNotify(m_count, progress, this);
    return TimerRes_Success;
}

unsigned int TimerInfo::GetNowTime() const
{
    // Without a time source the clock stands at 0, so no time ever passes for the timer.
    return m_timeSource ? m_timeSource().getTime() : 0u;
}

NullTimerInfo::NullTimerInfo() : TimerInfo(&getMSecCount) {}

NullTimerInfo::~NullTimerInfo() = default;

NullTimerInfo& NullTimerInfo::getInstance()
{
    static NullTimerInfo instance;
    return instance;
}

unsigned int NullTimerInfo::setObserver(ITimerObserver&)
{
    return TimerRes_NullTimer;
}
unsigned int NullTimerInfo::set(const JTime&, const JTime&, int)
{
    return TimerRes_NullTimer;
}
unsigned int NullTimerInfo::start(bool)
{
    return TimerRes_NullTimer;
}
unsigned int NullTimerInfo::stop()
{
    return TimerRes_NullTimer;
}
unsigned int NullTimerInfo::pause()
{
    return TimerRes_NullTimer;
}
unsigned int NullTimerInfo::run()
{
    return TimerRes_NullTimer;
}
// Leaves the destroyed flag unset, so the static instance is never marked for deletion.
unsigned int NullTimerInfo::destroy()
{
    return TimerRes_NullTimer;
}

} // namespace JSTD
