#pragma once

#include <list>

#include "jstd/jstd_export.h"

namespace JSTD
{

class TimerInfo;

// TimerService: runs its subscribed timers, in the order of subscription, each time run() is called.
//
// The same timer may be subscribed more than once. The service owns its list entries; it owns a timer only
// from the moment the timer is marked destroyed: its next run() runs that timer one last time and deletes it.
// The null timer is refused. A service and its timers belong to the one thread that calls run().
class JSTD_EXPORT TimerService
{
public:
    TimerService();
    virtual ~TimerService();

    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    unsigned int subscribe(TimerInfo& timer);
    // Removes the first entry of the timer; 0 whether or not one was found.
    unsigned int unsubscribe(const TimerInfo& timer);
    unsigned int unsubscribeAll();
    unsigned int run();
    unsigned int dump() const;

    std::size_t getSubscriptionCount() const { return m_timers.size(); }

private:
    std::list<TimerInfo*> m_timers;
};

} // namespace JSTD
