/*
 * Checks TimerInfo, which measures periods and intervals and notifies an observer, and
 * TimerService, which runs the timers subscribed to it. Time comes from fakeNow, so nothing moves
 * until a test changes gNow and then calls run, either on the timer or on the service. The
 * observers record what they are told, and the tests compare those records with sequences worked
 * out by hand. A timer has to be started before a run can notify, and one marked by destroy is
 * deleted by the service in its next run.
 */
#include "jstd/TimerService.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jstd/JDebug.h"
#include "jstd/TimerInfo.h"

namespace timer_service_test
{

namespace
{

using JSTD::JTime;
using JSTD::NullTimerInfo;
using JSTD::TimerInfo;
using JSTD::TimerService;

constexpr unsigned int kDone = 0;
constexpr unsigned int kIllegalValue = 0x80000001;
constexpr unsigned int kNullTimer = 0x80000008;
constexpr unsigned int kIllegalState = 0x80000009;

JTime ms(unsigned int value)
{
    return JTime(value, JSTD::JTIME_UNIT_MSEC);
}

// The timers' time source: a clock the test moves by hand.
unsigned int gNow = 0;
// Timers receive this as a function pointer, which is why the time lives in a global and not in
// the fixture.
JTime fakeNow()
{
    return ms(gNow);
}

struct Notification
{
    // The fake time at which the notification arrived; the timer itself does not pass it.
    unsigned int at;
    int count;
    // Percent of the period that has elapsed. It can exceed 100, because a period ends only at the
    // first run after its length has passed.
    int progress;
    bool operator==(const Notification&) const = default;
};

void PrintTo(const Notification& n, std::ostream* out)
{
    *out << "{at " << n.at << ", count " << n.count << ", progress " << n.progress << "}";
}

class RecordingObserver : public JSTD::ITimerObserver
{
public:
    void timerNotify(int count, int progress, TimerInfo* timer) override
    {
        notifications.push_back({gNow, count, progress});
        // Shows which timer made the call, since one observer may serve several.
        lastTimer = timer;
    }

    std::vector<Notification> notifications;
    TimerInfo* lastTimer = nullptr;
};

// Keeps addresses only. By the time a test looks at them the timer may be gone, so they may be
// compared but not dereferenced.
class DestructionRecorder : public JSTD::ITimerDestructionObserver
{
public:
    void timerDestroyed(TimerInfo* timer) override { destroyed.push_back(timer); }

    std::vector<TimerInfo*> destroyed;
};

std::string withAddress(const char* format, const void* object)
{
    char text[128];
    std::snprintf(text, sizeof text, format,
                  static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(object)));
    return text;
}

class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The time is a global, so a value left by the previous test would otherwise shift the
        // start of this one.
        gNow = 0;
        JSTD::JDebug::useStdout();
        JSTD::JDebug::setErrorMode(true);
    }

    // Moves the clock in steps and runs the service after each step, as its owner would.
    void runUntil(TimerService& service, unsigned int end, unsigned int step = 10)
    {
        // The clock moves before each run, so the first run already sees one step. An end that is
        // no multiple of the step is passed: with end 25 and step 10 the last run is at 30.
        while (gNow < end)
        {
            gNow += step;
            service.run();
        }
    }

    RecordingObserver observer;
};

TEST_F(TimerTest, PeriodIntervalAndRepeatCountGiveTheNotificationSequence)
{
    TimerInfo timer(observer, &fakeNow);
    ASSERT_EQ(timer.set(ms(1000), ms(250), 2), kDone);
    TimerService service;
    ASSERT_EQ(service.subscribe(timer), kDone);
    // The start is at time 0 and without an immediate notification, so the first entry is due at
    // the first run after 250 ms.
    ASSERT_EQ(timer.start(false), kDone);

    runUntil(service, 3000);

    // Intermediate notifications once more than 250 ms passed in the interval; a period ends once more than
    // 1000 ms passed, and the overshoot of 10 ms carries into the next period and interval.
    const std::vector<Notification> expected = {
        {260, 1, 26},  {510, 1, 51},  {760, 1, 76},  {1010, 1, 101}, {1010, 1, 101},
        {1260, 2, 26}, {1510, 2, 51}, {1760, 2, 76}, {2010, 2, 101}, {2010, 2, 101},
    };
    // Progress is elapsed time * 100 / period, so 260 ms give 26. At 1010 there are two entries,
    // one for the interval and one for the end of the period. The second period begins with 10 ms
    // already elapsed and therefore reaches 26 at 1260.
    EXPECT_EQ(observer.notifications, expected);
    // The timer stops itself after the second period and clears its count, so the runs from 2020
    // to 3000 add nothing.
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.getCount(), 0);
    EXPECT_EQ(observer.lastTimer, &timer);
}

TEST_F(TimerTest, WithoutRepeatCountPeriodsGoOnAndCountUp)
{
    TimerInfo timer(observer, &fakeNow);
    ASSERT_EQ(timer.set(ms(100), ms(100), 0), kDone);
    TimerService service;
    service.subscribe(timer);
    timer.start(false);
    runUntil(service, 1000);
    EXPECT_TRUE(timer.isRunning());
    // Every period notifies for its interval and for its end. A period ends once more than 100 ms passed: at
    // 110, and then, with the 10 ms overshoot carried, every 100 ms: 9 periods up to 910.
    ASSERT_EQ(observer.notifications.size(), 18u);
    EXPECT_EQ(observer.notifications[0], (Notification{110, 1, 110}));
    EXPECT_EQ(observer.notifications[2], (Notification{210, 2, 110}));
    EXPECT_EQ(observer.notifications.back(), (Notification{910, 9, 110}));
    // Counting begins at 1 and goes up as a period ends, so nine finished periods give 10. At 1000
    // the tenth has exactly 100 ms, which is not yet more than its length.
    EXPECT_EQ(timer.getCount(), 10);
}

TEST_F(TimerTest, IntervalZeroNotifiesOnEveryRunOnceTimeHasPassed)
{
    TimerInfo timer(observer, &fakeNow);
    // The period of 1000 ms is not reached in this test, so each entry comes from the interval
    // alone. 10 ms are 1 percent of the period and 30 ms are 3.
    ASSERT_EQ(timer.set(ms(1000), ms(0), 0), kDone);
    timer.start(false);
    gNow = 10;
    timer.run();
    // Taking an interval of 0 off the elapsed time leaves it above 0, so from now on every run notifies.
    timer.run();
    gNow = 30;
    timer.run();
    const std::vector<Notification> expected = {{10, 1, 1}, {10, 1, 1}, {30, 1, 3}};
    EXPECT_EQ(observer.notifications, expected);
}

// Each run gives two entries, first for the interval and then for the end of the period, which
// raises the count afterwards. Three runs therefore show the counts 1, 2 and 3 and leave the timer
// at 4. Progress is the fixed value 100, as there is no period to divide by.
TEST_F(TimerTest, PeriodZeroGivesProgress100AndEndsAPeriodOnEveryRunOnceTimeHasPassed)
{
    TimerInfo timer(observer, &fakeNow);
    ASSERT_EQ(timer.set(ms(0), ms(0), 0), kDone);
    timer.start(false);
    gNow = 5;
    timer.run();
    // Taking a period of 0 off the elapsed time leaves it above 0, so from now on every run ends a period.
    timer.run();
    gNow = 6;
    timer.run();
    const std::vector<Notification> expected = {{5, 1, 100}, {5, 1, 100}, {5, 2, 100},
                                                {5, 2, 100}, {6, 3, 100}, {6, 3, 100}};
    EXPECT_EQ(observer.notifications, expected);
    EXPECT_EQ(timer.getCount(), 4);
}

// A new timer has count 1. Stopping sets it to 0, and the next start does not raise it again, so
// the second immediate notification carries 0.
TEST_F(TimerTest, StartNowNotifiesWithTheCurrentCount)
{
    TimerInfo timer(observer, &fakeNow);
    EXPECT_EQ(timer.start(true), kDone);
    EXPECT_EQ(timer.stop(), kDone);
    EXPECT_EQ(timer.start(true), kDone);
    const std::vector<Notification> expected = {{0, 1, 0}, {0, 0, 0}};
    EXPECT_EQ(observer.notifications, expected);
}

TEST_F(TimerTest, OperationsInTheWrongStateAnswerIllegalState)
{
    TimerInfo timer(observer, &fakeNow);
    EXPECT_EQ(timer.stop(), kIllegalState);
    EXPECT_EQ(timer.pause(), kIllegalState);
    EXPECT_EQ(timer.start(false), kDone);
    EXPECT_EQ(timer.start(false), kIllegalState);
    EXPECT_EQ(timer.pause(), kDone);
    EXPECT_EQ(timer.pause(), kIllegalState);
    // Running a paused timer is no error; it answers success although the timer stands still.
    EXPECT_EQ(timer.run(), kDone);
}

TEST_F(TimerTest, WithoutObserverOnTimerFailsButStartStillSucceeds)
{
    TimerInfo timer(&fakeNow);
    EXPECT_EQ(timer.onTimer(1, 0), kIllegalState);
    // The immediate notification has nobody to go to, but its failure does not become the answer
    // of start.
    EXPECT_EQ(timer.start(true), kDone);
    EXPECT_EQ(timer.setObserver(observer), kDone);
    EXPECT_EQ(timer.onTimer(7, 33), kDone);
    // The count argument is not used: the timer's own count is passed on.
    const std::vector<Notification> expected = {{0, 1, 33}};
    EXPECT_EQ(observer.notifications, expected);
}

TEST_F(TimerTest, PauseKeepsTheElapsedTimeAndStartResumes)
{
    TimerInfo timer(observer, &fakeNow);
    ASSERT_EQ(timer.set(ms(1000), ms(500), 0), kDone);
    gNow = 1000;
    timer.start(false);
    gNow = 1100;
    EXPECT_EQ(timer.pause(), kDone);
    EXPECT_EQ(timer.getElapsedInPeriod().getTime(), 100u);
    EXPECT_EQ(timer.getElapsedInInterval().getTime(), 100u);
    // The 3900 ms between the pause and this moment must not count as elapsed.
    gNow = 5000;
    timer.run(); // paused: nothing moves
    EXPECT_EQ(timer.getElapsedInPeriod().getTime(), 100u);
    timer.start(false);
    gNow = 5450;
    timer.run();
    // 100 ms from before the pause and 450 ms since the restart at 5000 make 550. That is more
    // than the interval of 500, hence the single entry with 55 percent.
    EXPECT_EQ(timer.getElapsedInPeriod().getTime(), 550u);
    EXPECT_EQ(observer.notifications, (std::vector<Notification>{{5450, 1, 55}}));
}

TEST_F(TimerTest, StopClearsElapsedTimesAndCount)
{
    TimerInfo timer(observer, &fakeNow);
    ASSERT_EQ(timer.set(ms(100), ms(50), 0), kDone);
    timer.start(false);
    gNow = 130;
    timer.run();
    // 130 ms are past the first period of 100, so there is a raised count and a remainder for stop
    // to clear.
    EXPECT_EQ(timer.getCount(), 2);
    EXPECT_EQ(timer.stop(), kDone);
    EXPECT_EQ(timer.getCount(), 0);
    EXPECT_EQ(timer.getElapsedInPeriod().getTime(), 0u);
    EXPECT_EQ(timer.getElapsedInInterval().getTime(), 0u);
}

struct IllegalSetCase
{
    const char* name;
    JTime period;
    JTime interval;
};

void PrintTo(const IllegalSetCase& row, std::ostream* out)
{
    *out << row.name;
}

class TimerSetTest : public TimerTest, public ::testing::WithParamInterface<IllegalSetCase>
{
};

// A valid setting goes in first, with numbers unlike those of the refused call. If the refusal
// came only after some fields had been written, one of the getters would show it.
TEST_P(TimerSetTest, IllegalValuesAreRefusedAndChangeNothing)
{
    TimerInfo timer(observer, &fakeNow);
    ASSERT_EQ(timer.set(ms(40), ms(20), 3), kDone);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(timer.set(GetParam().period, GetParam().interval, 5), kIllegalValue);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              withAddress("[TimerInfo] Illegal value : adr=%X\n", &timer));
    EXPECT_EQ(timer.getPeriod(), ms(40));
    EXPECT_EQ(timer.getInterval(), ms(20));
    EXPECT_EQ(timer.getRepeatCount(), 3);
}

// The second row has the smaller number, 10 against 100, so only the difference in units can get
// it refused.
INSTANTIATE_TEST_SUITE_P(Values, TimerSetTest,
                         ::testing::Values(IllegalSetCase{"IntervalLongerThanPeriod", ms(100), ms(200)},
                                           IllegalSetCase{"DifferentUnits", ms(100),
                                                          JTime(10, JSTD::JTIME_UNIT_SEC)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerTest, TimesInAnotherUnitNeverNotifyAndReportOnEveryRun)
{
    TimerInfo timer(observer, &fakeNow);
    // Accepted because period and interval share a unit. The mismatch shows only later, when they
    // are compared with elapsed milliseconds.
    ASSERT_EQ(timer.set(JTime(2, JSTD::JTIME_UNIT_SEC), JTime(1, JSTD::JTIME_UNIT_SEC), 0), kDone);
    timer.start(false);
    gNow = 5000;
    ::testing::internal::CaptureStderr();
    timer.run();
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(observer.notifications.empty());
    // The report names the timer's own interval object, so the address must come from the
    // reference the getter returns and not from a copy. The interval is compared before the
    // period, which fixes the order of the two lines.
    const std::string once = withAddress("[JTime] Different unit : adr=%X\n", &timer.getInterval());
    const std::string twice = once + withAddress("[JTime] Different unit : adr=%X\n", &timer.getPeriod());
    EXPECT_EQ(report, twice);
}

TEST_F(TimerTest, WithoutTimeSourceTheTimeIsAlwaysZero)
{
    TimerInfo timer(observer, nullptr);
    EXPECT_EQ(timer.GetNowTime(), 0u);
    ASSERT_EQ(timer.set(ms(0), ms(0), 0), kDone);
    timer.start(false);
    timer.run();
    // With period and interval 0 any elapsed time would notify, but the time stays 0 and 0 is not
    // more than 0.
    EXPECT_TRUE(observer.notifications.empty());
}

TEST_F(TimerTest, ServiceRunsADestroyedTimerOnceMoreThenDeletesItAndGoesOn)
{
    RecordingObserver second;
    DestructionRecorder recorder;
    // Allocated with new because the service deletes it during the run. The second timer is a
    // local object and is never marked for destruction.
    auto* doomed = new TimerInfo(observer, recorder, &fakeNow);
    TimerInfo after(second, &fakeNow);
    for (TimerInfo* timer : {doomed, &after})
    {
        ASSERT_EQ(timer->set(ms(0), ms(0), 0), kDone);
        timer->start(false);
    }
    TimerService service;
    service.subscribe(*doomed);
    service.subscribe(after);

    // Only marks the timer; it still exists and can be asked until the service runs.
    doomed->destroy();
    EXPECT_TRUE(doomed->isDestroyed());
    gNow = 10;
    service.run();

    EXPECT_EQ(observer.notifications.size(), 2u) << "the destroyed timer still notifies in its last run";
    ASSERT_EQ(recorder.destroyed.size(), 1u);
    EXPECT_EQ(recorder.destroyed[0], doomed);
    // The entry of the deleted timer goes away in the middle of the pass, and that must not make
    // the service skip the one behind it.
    EXPECT_EQ(second.notifications.size(), 2u) << "the timer after it runs in the same call";
    EXPECT_EQ(service.getSubscriptionCount(), 1u);

    gNow = 20;
    service.run();
    // Two more entries, for interval and period end, show that the remaining subscription still
    // works after the removal.
    EXPECT_EQ(second.notifications.size(), 4u);
}

TEST_F(TimerTest, DestructionObserverIsToldWhenTheTimerGoesAway)
{
    DestructionRecorder watcher;
    // Declared outside the block so that the address can still be compared once the timer is gone.
    TimerInfo* seen = nullptr;
    {
        TimerInfo timer(watcher, &fakeNow);
        seen = &timer;
    }
    ASSERT_EQ(watcher.destroyed.size(), 1u);
    EXPECT_EQ(watcher.destroyed[0], seen);
}

TEST_F(TimerTest, UnsubscribeRemovesTheFirstEntryOnly)
{
    TimerInfo timer(observer, &fakeNow);
    TimerInfo other(observer, &fakeNow);
    TimerService service;
    service.subscribe(timer);
    // The same timer may be subscribed twice and then takes two entries, of which one unsubscribe
    // removes one.
    service.subscribe(timer);
    EXPECT_EQ(service.getSubscriptionCount(), 2u);
    EXPECT_EQ(service.unsubscribe(timer), kDone);
    EXPECT_EQ(service.getSubscriptionCount(), 1u);
    EXPECT_EQ(service.unsubscribe(other), kDone) << "a timer that is not there is no failure";
    EXPECT_EQ(service.getSubscriptionCount(), 1u);
    EXPECT_EQ(service.unsubscribeAll(), kDone);
    EXPECT_EQ(service.getSubscriptionCount(), 0u);
    EXPECT_EQ(service.dump(), kDone);
}

// The null timer is one shared object that answers operations with a code of its own instead of
// acting. The service turns it away on both subscribe and unsubscribe, so its list stays empty.
TEST_F(TimerTest, NullTimerIsRefusedAndAnswersNullTimerToItsOperations)
{
    NullTimerInfo& null = NullTimerInfo::getInstance();
    EXPECT_EQ(&null, &NullTimerInfo::getInstance());
    TimerService service;
    EXPECT_EQ(service.subscribe(null), kNullTimer);
    EXPECT_EQ(service.unsubscribe(null), kNullTimer);
    EXPECT_EQ(service.getSubscriptionCount(), 0u);

    EXPECT_EQ(null.setObserver(observer), kNullTimer);
    EXPECT_EQ(null.set(ms(10), ms(5), 1), kNullTimer);
    EXPECT_EQ(null.start(true), kNullTimer);
    EXPECT_EQ(null.stop(), kNullTimer);
    EXPECT_EQ(null.pause(), kNullTimer);
    EXPECT_EQ(null.run(), kNullTimer);
    EXPECT_EQ(null.destroy(), kNullTimer);
    // The refused destroy must leave no mark behind, as the same instance serves the whole
    // program.
    EXPECT_FALSE(null.isDestroyed());
    EXPECT_EQ(null.dump(), kDone);
    // onTimer answers like an ordinary timer without an observer; the setObserver call above was
    // refused and left none behind.
    EXPECT_EQ(null.onTimer(1, 1), kIllegalState) << "the null timer has no observer";
    EXPECT_TRUE(observer.notifications.empty());
}

} // namespace

} // namespace timer_service_test
