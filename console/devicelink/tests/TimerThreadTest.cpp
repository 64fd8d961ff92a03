#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "devicelink/TimerThread.h"

namespace timer_thread_test
{

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Polls until the condition holds or the limit passes; answers whether it held.
bool waitFor(const std::function<bool()>& condition, milliseconds limit = milliseconds(5000))
{
    const auto end = Clock::now() + limit;
    while (!condition())
    {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

milliseconds since(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// Counts the time-outs of a watchdog, on its own thread, and keeps the time of the last.
struct TimeOuts
{
    explicit TimeOuts(CTimerThread& watchdog)
    {
        QObject::connect(&watchdog, &CTimerThread::timeOut,
                         [this]
                         {
                             last = Clock::now().time_since_epoch().count();
                             ++count;
                         });
    }
    Clock::time_point lastTime() const { return Clock::time_point(Clock::duration(last.load())); }

    std::atomic<int> count{0};
    std::atomic<Clock::rep> last{0};
};

// Lets the thread enter its first wait.
void startAndSettle(CTimerThread& watchdog)
{
    watchdog.start();
    ASSERT_TRUE(waitFor([&] { return watchdog.isRunning(); }));
    std::this_thread::sleep_for(milliseconds(20));
}

TEST(CTimerThread, ArmedOnceItFiresOnceAfterOneToTwoIntervalsThenWaitsForTheNextArming)
{
    constexpr int interval = 150;
    CTimerThread watchdog(interval);
    TimeOuts timeOuts(watchdog);
    startAndSettle(watchdog);

    const auto armed = Clock::now();
    watchdog.startTimer();
    ASSERT_TRUE(waitFor([&] { return timeOuts.count == 1; }));
    const auto firstAfter = std::chrono::duration_cast<milliseconds>(timeOuts.lastTime() - armed);
    EXPECT_GE(firstAfter.count(), interval);
    // Two intervals at most, and some room for a loaded machine.
    EXPECT_LT(firstAfter.count(), 2 * interval + 500);

    std::this_thread::sleep_for(milliseconds(3 * interval));
    EXPECT_EQ(timeOuts.count, 1);

    const auto rearmed = Clock::now();
    watchdog.startTimer();
    ASSERT_TRUE(waitFor([&] { return timeOuts.count == 2; }));
    EXPECT_GE(std::chrono::duration_cast<milliseconds>(timeOuts.lastTime() - rearmed).count(), interval);
}

TEST(CTimerThread, ArmedBeforeTheThreadStartsItFiresAfterOneInterval)
{
    constexpr int interval = 300;
    CTimerThread watchdog(interval);
    TimeOuts timeOuts(watchdog);
    watchdog.startTimer();
    const auto started = Clock::now();
    watchdog.start();
    ASSERT_TRUE(waitFor([&] { return timeOuts.count == 1; }));
    const auto after = std::chrono::duration_cast<milliseconds>(timeOuts.lastTime() - started);
    EXPECT_GE(after.count(), interval - 5);
    EXPECT_LT(after.count(), 2 * interval);
}

TEST(CTimerThread, ArmedAgainWithinEveryIntervalItStaysSilent)
{
    constexpr int interval = 200;
    CTimerThread watchdog(interval);
    TimeOuts timeOuts(watchdog);
    startAndSettle(watchdog);

    const auto start = Clock::now();
    while (since(start) < milliseconds(8 * interval))
    {
        watchdog.startTimer();
        std::this_thread::sleep_for(milliseconds(interval * 3 / 10));
    }
    EXPECT_EQ(timeOuts.count, 0);
    ASSERT_TRUE(waitFor([&] { return timeOuts.count == 1; }));
}

TEST(CTimerThread, StoppedItStaysSilent)
{
    constexpr int interval = 100;
    CTimerThread watchdog(interval);
    TimeOuts timeOuts(watchdog);
    startAndSettle(watchdog);
    watchdog.startTimer();
    watchdog.stopTimer();
    std::this_thread::sleep_for(milliseconds(4 * interval));
    EXPECT_EQ(timeOuts.count, 0);
}

TEST(CTimerThread, DestroyingAWaitingWatchdogReturnsPromptly)
{
    const auto start = Clock::now();
    {
        CTimerThread waiting(60000);
        waiting.startTimer();
        startAndSettle(waiting);
    }
    // Destroyed at once after its start, before its thread may have begun to wait.
    for (int i = 0; i < 20; ++i)
    {
        CTimerThread justStarted(60000);
        justStarted.start();
    }
    {
        CTimerThread neverStarted(60000);
        neverStarted.startTimer();
    }
    EXPECT_LT(since(start).count(), 10000);
}

TEST(CTimerThread, WatchdogsDestroyedWhileTheyFireAndAreArmedEndCleanly)
{
    // A short interval keeps each thread firing and re-arming while its owner destroys it.
    std::atomic<int> fired{0};
    for (int round = 0; round < 40; ++round)
    {
        CTimerThread watchdog(1);
        QObject::connect(&watchdog, &CTimerThread::timeOut, [&fired] { ++fired; });
        watchdog.startTimer();
        watchdog.start();
        for (int i = 0; i < round % 8; ++i)
        {
            watchdog.startTimer();
            std::this_thread::yield();
        }
        if (round % 3 == 0)
            watchdog.stopTimer();
    }
    // What is checked is that every destruction returns, and in the sanitizer build that nothing races.
}

// The callback side of a CTimer: counts calls, and may act on its timer from its thread.
class Recorder : public QObject
{
public:
    static void callback(QObject* object)
    {
        auto* self = static_cast<Recorder*>(object);
        const int call = ++self->calls;
        if (self->onCall)
            self->onCall(call);
    }

    std::atomic<int> calls{0};
    std::atomic<int> timeouts{0};
    std::function<void(int)> onCall;
};

std::unique_ptr<CTimer> timerFor(Recorder& recorder)
{
    auto timer = std::make_unique<CTimer>();
    timer->setTimeoutCallback(&Recorder::callback, &recorder);
    QObject::connect(timer.get(), &CTimer::timeout, [&recorder] { ++recorder.timeouts; });
    return timer;
}

TEST(CTimer, ASingleShotFiresOnceAndAgainWhenStartedAgain)
{
    Recorder recorder;
    auto timer = timerFor(recorder);
    timer->setSingleShot(true);
    timer->start(100);
    ASSERT_TRUE(waitFor([&] { return recorder.timeouts == 1; }));
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.timeouts, 1);

    timer->start();
    ASSERT_TRUE(waitFor([&] { return recorder.timeouts == 2; }));
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(recorder.calls, 2);
}

TEST(CTimer, StopInTheCallbackEndsAPeriodicTimer)
{
    Recorder recorder;
    auto timer = timerFor(recorder);
    CTimer* self = timer.get();
    recorder.onCall = [self](int call)
    {
        if (call == 3)
            self->stop();
    };
    timer->start(50);
    ASSERT_TRUE(waitFor([&] { return recorder.timeouts == 3; }));
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_EQ(recorder.calls, 3);
    EXPECT_EQ(recorder.timeouts, 3);
}

TEST(CTimer, StartInTheCallbackChangesThePeriod)
{
    Recorder recorder;
    auto timer = timerFor(recorder);
    CTimer* self = timer.get();
    std::atomic<Clock::rep> firstCall{0};
    recorder.onCall = [self, &firstCall](int call)
    {
        if (call == 1)
        {
            firstCall = Clock::now().time_since_epoch().count();
            self->start(100);
        }
    };
    timer->start(2000);
    ASSERT_TRUE(waitFor([&] { return recorder.calls >= 1; }));
    // At the old period a second call would come 2000 ms after the first.
    ASSERT_TRUE(waitFor([&] { return recorder.calls >= 4; }, milliseconds(1500)));
    const auto elapsed = std::chrono::duration_cast<milliseconds>(
        Clock::now() - Clock::time_point(Clock::duration(firstCall)));
    EXPECT_GE(elapsed.count(), 3 * 100 - 10);
}

TEST(CTimer, ExpireFiresARunningTimerAtOnceAndNotAStoppedOne)
{
    Recorder recorder;
    auto timer = timerFor(recorder);
    std::this_thread::sleep_for(milliseconds(20));
    timer->expire();
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(recorder.calls, 0);

    timer->start(60000);
    // Until the timer thread has taken the start, its state is "start requested" and an expiry changes
    // nothing; on a busy machine that can last a while, so the expiry is repeated until one fires.
    auto expired = Clock::now();
    const auto giveUp = expired + milliseconds(30000);
    do
    {
        expired = Clock::now();
        timer->expire();
    } while (!waitFor([&] { return recorder.timeouts == 1; }, milliseconds(1000)) && Clock::now() < giveUp);
    ASSERT_EQ(recorder.timeouts, 1);
    EXPECT_LT(since(expired).count(), 5000);
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(recorder.calls, 1);

    timer->stop();
    std::this_thread::sleep_for(milliseconds(20));
    timer->expire();
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(recorder.calls, 1);
}

// The callback runs without the timer's locks: another thread that stops the timer meanwhile is not held up
// until the callback returns, and the stop holds once it has.
TEST(CTimer, AnotherThreadStopsTheTimerWhileItsCallbackRunsWithoutWaitingForIt)
{
    Recorder recorder;
    auto timer = timerFor(recorder);
    std::atomic<bool> inside{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> stoppedDuringTheCallback{false};
    recorder.onCall = [&](int call)
    {
        if (call != 1)
            return;
        inside = true;
        stoppedDuringTheCallback = waitFor([&] { return stopped.load(); }, milliseconds(3000));
    };
    timer->start(20);
    ASSERT_TRUE(waitFor([&] { return inside.load(); }));
    timer->stop();
    stopped = true;
    ASSERT_TRUE(waitFor([&] { return recorder.timeouts >= 1; }));
    EXPECT_TRUE(stoppedDuringTheCallback.load()) << "the stop waited for the callback to return";
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.timeouts, 1);
}

TEST(CTimer, DestroyingATimerReturnsPromptlyInEveryState)
{
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i)
        CTimer justMade;
    {
        CTimer running;
        running.start(60000);
        std::this_thread::sleep_for(milliseconds(20));
    }
    {
        CTimer stopped;
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_LT(since(start).count(), 10000);
}

} // namespace

} // namespace timer_thread_test
