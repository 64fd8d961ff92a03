#pragma once

#include "jstd/JTime.h"
#include "jstd/jstd_export.h"

namespace JSTD
{

class TimerInfo;

// Told of each notification of a timer: count is the number of the current period, progress the per cent of
// the period that has passed.
class JSTD_EXPORT ITimerObserver
{
public:
    virtual ~ITimerObserver();
    virtual void timerNotify(int count, int progress, TimerInfo* timer) = 0;
};

// Told when a timer object is destroyed.
class JSTD_EXPORT ITimerDestructionObserver
{
public:
    virtual ~ITimerDestructionObserver();
    virtual void timerDestroyed(TimerInfo* timer) = 0;
};

// Result codes of the timers and the timer service.
enum : unsigned int
{
    TimerRes_Success = 0,
    TimerRes_IllegalValue = 0x80000001,
    TimerRes_ClockError = 0x80000004,
    TimerRes_NullTimer = 0x80000008,   // the operation was applied to the null timer
    TimerRes_IllegalState = 0x80000009 // not in a state for this operation, or no observer
};

// TimerInfo: a polled timer with a period, an interval for intermediate notifications within a period and a
// repeat count (0: without end).
//
// Nothing runs by itself: the timer advances by the time that passed on its time source each time run() is
// called (usually by a TimerService), and tells its observer on that thread. The elapsed times count in
// milliseconds, so period and interval must be given in milliseconds. The observers are not owned. A timer
// marked with destroy() is deleted by the service that runs it, so such a timer must be made with new and
// stand in one service's list once. A timer belongs to the one thread that runs it; nothing here locks.
class JSTD_EXPORT TimerInfo
{
public:
    using TimeSource = JTime (*)();

    TimerInfo(ITimerObserver& observer, TimeSource timeSource);
    explicit TimerInfo(TimeSource timeSource);
    TimerInfo(ITimerObserver& observer, ITimerDestructionObserver& destructionObserver,
              TimeSource timeSource);
    TimerInfo(ITimerDestructionObserver& destructionObserver, TimeSource timeSource);
    // Tells the destruction observer.
    virtual ~TimerInfo();

    TimerInfo(const TimerInfo&) = delete;
    TimerInfo& operator=(const TimerInfo&) = delete;

    virtual unsigned int setObserver(ITimerObserver& observer);
    // Requires equal units and period >= interval; otherwise TimerRes_IllegalValue and nothing changes.
    virtual unsigned int set(const JTime& period, const JTime& interval, int repeatCount);
    virtual unsigned int start(bool notifyNow);
    virtual unsigned int stop();
    virtual unsigned int pause();
    virtual unsigned int run();
    virtual unsigned int destroy();
    virtual bool isDestroyed() const;
    virtual unsigned int dump() const;
    virtual unsigned int onTimer(int count, int progress);

    // The time source's value, or 0 without a time source.
    unsigned int GetNowTime() const;

    bool isRunning() const { return m_running; }
    int getCount() const { return m_count; }
    int getRepeatCount() const { return m_repeatCount; }
    const JTime& getPeriod() const { return m_period; }
    const JTime& getInterval() const { return m_interval; }
    const JTime& getElapsedInPeriod() const { return m_elapsedInPeriod; }
    const JTime& getElapsedInInterval() const { return m_elapsedInInterval; }

private:
    ITimerObserver* m_observer;
    ITimerDestructionObserver* m_destructionObserver;
    TimeSource m_timeSource;
    JTime m_lastTime;
    JTime m_period;
    JTime m_interval;
    JTime m_elapsedInPeriod;
    JTime m_elapsedInInterval;
    bool m_running;
    int m_count;
    int m_repeatCount;
    bool m_destroyed;
};

// NullTimerInfo: the null object of the timer type. One instance per process; its setObserver, set, start,
// stop, pause, run and destroy do nothing and answer TimerRes_NullTimer, and timer services refuse it.
class JSTD_EXPORT NullTimerInfo : public TimerInfo
{
public:
    static NullTimerInfo& getInstance();

    unsigned int setObserver(ITimerObserver& observer) override;
    unsigned int set(const JTime& period, const JTime& interval, int repeatCount) override;
    unsigned int start(bool notifyNow) override;
    unsigned int stop() override;
    unsigned int pause() override;
    unsigned int run() override;
    unsigned int destroy() override;

private:
    NullTimerInfo();
    ~NullTimerInfo() override;
};

} // namespace JSTD
