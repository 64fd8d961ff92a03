#pragma once

#include <list>
#include <memory>
#include <unordered_set>

#include "krvsyssrv_export.h"

namespace UtilSrv
{

class TimerManager;

// Timer: a software timer advanced by an outside tick; nothing here reads a clock.
//
// A timer is stopped (elapsed Time_Stop, not on its manager's list) or running (listed, counting the
// milliseconds it is ticked). When the elapsed time reaches the interval the timer calls expire with the
// time reached and counts again from 0; the overshoot is not carried. Subclasses put their action into
// expire, which may stop or start timers, itself included, and may destroy itself.
//
// Starting a running timer lists it once more, so it is advanced twice per tick; stop and destruction take
// every entry of the timer off the list. A manager owns the timers on its list and destroys them with it.
// Threads: timers and their manager are used by one thread.
class KRVSYSSRV_EXPORT Timer
{
public:
    static constexpr int Time_Stop = -1;

    Timer(TimerManager* manager, int interval);
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // The action of the timer; the base does nothing.
    virtual void expire(int elapsed);

    void start();
    void stop();
    // Adds the milliseconds; at the interval, counts again from 0 and expires.
    void tick(int milliseconds);

    bool isRunning() const { return elapsed != Time_Stop; }
    int getInterval() const { return interval; }
    int getElapsed() const { return elapsed; }
    TimerManager* getManager() const { return manager; }

private:
    TimerManager* manager;
    int interval;
    int elapsed = Time_Stop;
};

// TimerManager: the running timers of one application, advanced by its loop.
class KRVSYSSRV_EXPORT TimerManager
{
public:
    TimerManager();
    ~TimerManager();
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;

    void add(Timer* timer);
    // Takes every entry of the timer off the list. The entry a running tick is at stays until the tick has
    // finished with it; the timer's elapsed value is not touched.
    void remove(Timer* timer);
    // Advances every listed timer by the milliseconds, in list order. Entries appended meanwhile are reached
    // in the same pass, unless their timer has already expired in it: a timer that starts itself again in
    // its expire waits for the next pass instead of expiring without end.
    void tick(int milliseconds);

    // The number of entries (a timer started twice counts twice).
    std::size_t getEntrySum() const { return timers ? timers->size() : 0; }
    Timer* getCurrent() const { return current; }

private:
    struct Entry
    {
        Timer* timer;
        bool appendedInTick; // appended while a tick runs
    };

    std::unique_ptr<std::list<Entry>> timers;
    // The timer being advanced; cleared when it leaves the list during its expire.
    Timer* current = nullptr;
    // The entry a running tick is at.
    std::list<Entry>::iterator currentEntry;
    bool ticking = false;
};

} // namespace UtilSrv
