// Software timers and their manager.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "utilsrv/Timer.h"

namespace timer_test
{

namespace
{

using namespace UtilSrv;

struct Expiry
{
    std::string timer;
    int elapsed;
    int tick; // which tick of the manager it happened in, from 1
    // EXPECT_EQ on whole vectors of expiries needs this: name, elapsed time and tick must all
    // match, in order.
    bool operator==(const Expiry&) const = default;
};

// Probes keep a reference to it and write to it even in their destructors, so each test declares
// it before the manager, which destroys the timers still listed when it ends.
struct Journal
{
    std::vector<Expiry> expiries;
    std::vector<std::string> destroyed;
    int tick = 0;
};

// Writes down its expiries and destruction; runs an action in expire when given one.
class Probe : public Timer
{
public:
    Probe(TimerManager* manager, int interval, Journal& journal, std::string name)
        : Timer(manager, interval), journal(journal), name(std::move(name))
    {
    }
    ~Probe() override { journal.destroyed.push_back(name); }
    void expire(int elapsed) override
    {
        // Written before the action runs, because the action may delete this probe; after the
        // action nothing of the probe is touched.
        journal.expiries.push_back({name, elapsed, journal.tick});
        if (action)
            action(*this);
    }
    std::function<void(Probe&)> action;

private:
    Journal& journal;
    std::string name;
};

// Ticks the manager in equal steps. The journal's count goes up before each call, so the first
// tick is 1, and it goes on counting over several calls in one test.
void run(TimerManager& manager, Journal& journal, int ticks, int milliseconds)
{
    for (int i = 0; i < ticks; ++i)
    {
        ++journal.tick;
        manager.tick(milliseconds);
    }
}

struct IntervalCase
{
    int interval;
    int step;
    int ticks;
    std::vector<Expiry> expected;
    int elapsedAfter;
};

// The first row in numbers: the sums are 30, 60, 90 and 120, and 120 is the first to reach 100, so
// the timer expires at tick 4 and again at tick 8. With six ticks, the two after the expiry leave
// 60. Steps of 10 reach exactly 100 at tick 10, which is enough to expire.
TEST(Timer, ExpiresWhenItsIntervalIsReachedAndStartsAgainFromZero)
{
    const IntervalCase cases[] = {
        // The overshoot is not carried: 120 at the fourth tick, then four more ticks.
        {100, 30, 8, {{"t", 120, 4}, {"t", 120, 8}}, 0},
        {100, 30, 6, {{"t", 120, 4}}, 60},
        {100, 10, 20, {{"t", 100, 10}, {"t", 100, 20}}, 0},
        // Ticks of 0 advance nothing but expire a timer of interval 0.
        {0, 0, 3, {{"t", 0, 1}, {"t", 0, 2}, {"t", 0, 3}}, 0},
        {5, 0, 3, {}, 0},
    };
    for (const IntervalCase& c : cases)
    {
        SCOPED_TRACE(c.interval);
        Journal journal;
        TimerManager manager;
        // Not deleted here: the timer is still listed when the manager ends, and the manager
        // destroys listed timers.
        Probe* probe = new Probe(&manager, c.interval, journal, "t");
        probe->start();
        run(manager, journal, c.ticks, c.step);
        EXPECT_EQ(journal.expiries, c.expected);
        EXPECT_EQ(probe->getElapsed(), c.elapsedAfter);
    }
}

TEST(Timer, AStoppedTimerIsNotListed)
{
    Journal journal;
    TimerManager manager;
    // A timer on the stack must be off the list before the manager ends, or the manager would
    // delete it.
    Probe probe(&manager, 10, journal, "t");
    EXPECT_FALSE(probe.isRunning());
    EXPECT_EQ(probe.getElapsed(), Timer::Time_Stop);
    probe.start();
    EXPECT_EQ(manager.getEntrySum(), 1u);
    // Half the interval passes first, so that stop has elapsed time to discard; each later tick of
    // 10 would expire the timer if it were still listed.
    run(manager, journal, 1, 5);
    probe.stop();
    EXPECT_EQ(probe.getElapsed(), Timer::Time_Stop);
    EXPECT_EQ(manager.getEntrySum(), 0u);
    run(manager, journal, 3, 10);
    EXPECT_TRUE(journal.expiries.empty());
}

TEST(Timer, ATimerStartedTwiceAdvancesTwiceAndStopTakesBothEntriesOff)
{
    Journal journal;
    TimerManager manager;
    Probe probe(&manager, 20, journal, "t");
    probe.start();
    probe.start();
    EXPECT_EQ(manager.getEntrySum(), 2u);
    // Each of the two entries adds 10 in this one tick, so the timer reaches 20 and expires once.
    run(manager, journal, 1, 10);
    EXPECT_EQ(journal.expiries, (std::vector<Expiry>{{"t", 20, 1}}));

    probe.stop();
    EXPECT_EQ(manager.getEntrySum(), 0u);
    run(manager, journal, 4, 10);
    EXPECT_EQ(journal.expiries.size(), 1u) << "a stopped timer is ticked no more";
}

TEST(Timer, DestroyingATimerStartedTwiceLeavesNoEntry)
{
    Journal journal;
    TimerManager manager;
    Probe* probe = new Probe(&manager, 20, journal, "gone");
    probe->start();
    probe->start();
    delete probe;
    EXPECT_EQ(manager.getEntrySum(), 0u);
    run(manager, journal, 3, 10); // would touch freed memory otherwise
    EXPECT_TRUE(journal.expiries.empty());
}

TEST(TimerManager, DestroysEveryListedTimerOnceAndNoStoppedOne)
{
    Journal journal;
    Probe* stopped = nullptr;
    {
        TimerManager manager;
        Probe* twice = new Probe(&manager, 10, journal, "twice");
        twice->start();
        twice->start();
        (new Probe(&manager, 10, journal, "once"))->start();
        // Not started, so the manager does not destroy it; the test keeps the pointer beyond the
        // block and deletes it itself.
        stopped = new Probe(&manager, 10, journal, "stopped");
    }
    // Checked before the delete below, which adds a third name to the journal.
    EXPECT_EQ(journal.destroyed, (std::vector<std::string>{"twice", "once"}));
    delete stopped;
}

TEST(TimerManager, ATimerThatStopsItselfLeavesAtTheEndOfTheTick)
{
    Journal journal;
    TimerManager manager;
    Probe* self = new Probe(&manager, 10, journal, "self");
    Probe* other = new Probe(&manager, 10, journal, "other");
    self->action = [](Probe& p) { p.stop(); };
    self->start();
    other->start();
    // The stop falls in the middle of the first pass: the other timer must still expire in tick 1
    // and not be skipped.
    run(manager, journal, 3, 10);
    EXPECT_EQ(journal.expiries,
              (std::vector<Expiry>{{"self", 10, 1}, {"other", 10, 1}, {"other", 10, 2}, {"other", 10, 3}}));
    EXPECT_EQ(manager.getEntrySum(), 1u);
    delete self;
}

TEST(TimerManager, ATimerMayDestroyItselfOrStopTheNextOne)
{
    Journal journal;
    TimerManager manager;
    Probe* first = new Probe(&manager, 10, journal, "first");
    Probe* second = new Probe(&manager, 10, journal, "second");
    Probe* third = new Probe(&manager, 10, journal, "third");
    first->action = [&](Probe& p)
    {
        // The stop has to come first: the delete also destroys this closure, through which the
        // second timer is reached.
        second->stop();
        delete &p;
    };
    first->start();
    second->start();
    second->start();
    third->start();
    run(manager, journal, 2, 10);
    // The second timer has two entries ahead of the third; neither may expire, and the pass must
    // go on to the third although the timer it has just expired is deleted.
    EXPECT_EQ(journal.expiries, (std::vector<Expiry>{{"first", 10, 1}, {"third", 10, 1}, {"third", 10, 2}}));
    EXPECT_EQ(journal.destroyed, std::vector<std::string>{"first"});
    EXPECT_EQ(manager.getEntrySum(), 1u);
    delete second;
}

TEST(TimerManager, ATimerStartedDuringATickIsReachedInTheSamePass)
{
    Journal journal;
    TimerManager manager;
    Probe* early = new Probe(&manager, 10, journal, "early");
    Probe* late = new Probe(&manager, 10, journal, "late");
    early->action = [&](Probe&)
    {
        if (!late->isRunning())
            late->start();
    };
    early->start();
    run(manager, journal, 1, 10);
    EXPECT_EQ(journal.expiries, (std::vector<Expiry>{{"early", 10, 1}, {"late", 10, 1}}));
}

// The new entry is reached in the same pass, but a timer that has expired in it waits for the next one:
// otherwise an interval no longer than the tick would expire it without end.
TEST(TimerManager, ATimerRestartedInItsExpireExpiresOncePerTick)
{
    Journal journal;
    TimerManager manager;
    Probe* probe = new Probe(&manager, 30, journal, "again");
    probe->action = [&](Probe& p)
    {
        // Without the stop, the start would add a second entry beside the first.
        p.stop();
        p.start();
    };
    probe->start();
    run(manager, journal, 2, 30);
    EXPECT_EQ(journal.expiries, (std::vector<Expiry>{{"again", 30, 1}, {"again", 30, 2}}));
    EXPECT_EQ(manager.getEntrySum(), 1u);
    // Zero shows that the new entry got no time in the pass that made it, though a tick of 30
    // would fill the interval.
    EXPECT_EQ(probe->getElapsed(), 0);
}

} // namespace

} // namespace timer_test
