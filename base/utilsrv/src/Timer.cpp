/*
 * Advances a list of timers by the milliseconds handed to each tick; no clock is read. A timer
 * lists itself with its manager on start and leaves on stop, and the manager's tick drives the
 * timers, which call expire once their interval is reached. Since expire may start, stop or delete
 * timers, the entry being ticked stays listed until its turn is over.
 */
#include "utilsrv/Timer.h"

#include <iterator>

namespace UtilSrv
{

// --- Timer ---

Timer::Timer(TimerManager* manager, int interval) : manager(manager), interval(interval) {}

Timer::~Timer()
{
    if (isRunning() && manager)
        manager->remove(this);
}

void Timer::expire(int) {}

void Timer::start()
{
    elapsed = 0;
    if (manager)
        manager->add(this);
}

void Timer::stop()
{
    if (manager)
        manager->remove(this);
    elapsed = Time_Stop;
}

void Timer::tick(int milliseconds)
{
    elapsed += milliseconds;
    if (elapsed >= interval)
    {
        const int reached = elapsed;
        // Reset before expire, so that a stop() in there keeps its Time_Stop. The excess is
        // dropped: 95 + 10 with interval 100 reports 105 and restarts at 0.
        elapsed = 0;
        // The timer may be gone when expire returns.
        expire(reached);
    }
}

// --- TimerManager ---

TimerManager::TimerManager() = default;

TimerManager::~TimerManager()
{
    if (!timers)
        return;
    // A timer started twice is listed twice but destroyed once; its destructor finds the list empty.
    std::list<Entry> listed;
    listed.swap(*timers);
    std::unordered_set<Timer*> destroyed;
    for (const Entry& entry : listed)
        if (destroyed.insert(entry.timer).second)
            delete entry.timer;
}

void TimerManager::add(Timer* timer)
{
    if (!timers)
        timers = std::make_unique<std::list<Entry>>();
    timers->push_back({timer, ticking});
}

void TimerManager::remove(Timer* timer)
{
    if (!timers)
        return;
    // Tells tick() to erase the running entry itself, as it still needs the entry to find the next
    // one.
    if (ticking && currentEntry->timer == timer)
        current = nullptr;
    for (auto it = timers->begin(); it != timers->end();)
    {
        if (it->timer == timer && !(ticking && it == currentEntry))
            it = timers->erase(it);
        else
            ++it;
    }
}

void TimerManager::tick(int milliseconds)
{
    if (!timers || ticking)
        return;
    ticking = true;
    std::unordered_set<Timer*> expired;
    for (currentEntry = timers->begin(); currentEntry != timers->end();)
    {
        current = currentEntry->timer;
        // A timer that restarts itself in expire is appended behind the running entry. Without
        // this skip one with interval 0 would expire and be appended again without end.
        if (currentEntry->appendedInTick && expired.count(current))
        {
            ++currentEntry;
            continue;
        }
        // Worked out before the tick, because the timer may no longer exist afterwards.
        if (current->getElapsed() + milliseconds >= current->getInterval())
            expired.insert(current);
        current->tick(milliseconds);
        // Entries may have been added or removed meanwhile, but never this one.
        auto next = std::next(currentEntry);
        if (!current)
            timers->erase(currentEntry);
        currentEntry = next;
    }
    current = nullptr;
    ticking = false;
    // From the next pass on, entries appended in this one are ticked like the others.
    for (Entry& entry : *timers)
        entry.appendedInTick = false;
}

} // namespace UtilSrv
