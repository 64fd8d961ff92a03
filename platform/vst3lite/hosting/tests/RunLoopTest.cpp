/*
 * Tests the run loop with a recording handler that notes its ticks and descriptors. Most tests use
 * the manual clock, where advance fires the ticks synchronously and the exact count and order can
 * be checked. The real clock and the descriptor watch need Qt's events, which the tests pump
 * themselves under a deadline. A QCoreApplication must exist and belong to the thread that runs
 * the tests, or registrations are refused.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "vst3lite/hosting/QtRunLoop.h"

namespace run_loop_test
{

namespace
{

using namespace Steinberg;
using Steinberg::Vst::Hosting::QtRunLoop;

// Records every callback and then runs an optional onTick, with which a test changes the run loop
// from inside a tick. The record is written first, so onTick already sees the current tick
// counted. Several tickers may share one order list, which shows how their ticks interleave.
class Ticker final : public FObject, public ITimerHandler, public IEventHandler
{
public:
    explicit Ticker(std::string name = {}, std::vector<std::string>* order = nullptr)
        : m_name(std::move(name)), m_order(order)
    {
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        VST3LITE_QUERY_INTERFACE(iid, obj, ITimerHandler)
        VST3LITE_QUERY_INTERFACE(iid, obj, IEventHandler)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT

    void PLUGIN_API onTimer() override
    {
        threads.push_back(std::this_thread::get_id());
        onGuiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        if (m_order)
            m_order->push_back(m_name);
        if (onTick)
            onTick();
    }
    void PLUGIN_API onFDIsSet(FileDescriptor fd) override
    {
        descriptors.push_back(fd);
        // Taking the byte out makes the descriptor unreadable again; left in the pipe, it would
        // make the notifier signal over and over.
        char byte;
        [[maybe_unused]] const ssize_t n = read(fd, &byte, 1);
    }

    std::vector<std::thread::id> threads;
    std::vector<bool> onGuiThread;
    std::vector<FileDescriptor> descriptors;
    std::function<void()> onTick;

private:
    std::string m_name;
    // Not owned and may be null; the list must outlive the last tick.
    std::vector<std::string>* m_order;
};

IPtr<QtRunLoop> manualLoop()
{
    return IPtr<QtRunLoop>::adopt(new QtRunLoop(QtRunLoop::Clock::Manual));
}

IPtr<Ticker> makeTicker(std::string name = {}, std::vector<std::string>* order = nullptr)
{
    return IPtr<Ticker>::adopt(new Ticker(std::move(name), order));
}

// Runs Qt's events until the condition holds or a generous deadline passes.
bool processUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    // Short slices let the condition be checked often; it is asked once more at the end, so
    // success right at the deadline still counts.
    while (!condition() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(QtRunLoop, TwoHundredMillisecondsFireAFiftyMillisecondTimerFourTimesOnTheGuiThread)
{
    IPtr<QtRunLoop> loop = manualLoop();
    IPtr<Ticker> ticker = makeTicker();
    ASSERT_EQ(loop->registerTimer(ticker, 50), kResultOk);

    // Ticks fall at 50, 100, 150 and 200; the last one counts because a timer due exactly at the
    // target fires.
    ASSERT_TRUE(loop->advance(200));
    EXPECT_EQ(loop->now(), 200u);
    ASSERT_EQ(ticker->threads.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ticker->threads[i], std::this_thread::get_id());
        EXPECT_TRUE(ticker->onGuiThread[i]);
    }

    // 49 ms more is not yet a period; one more millisecond is.
    loop->advance(49);
    EXPECT_EQ(ticker->threads.size(), 4u);
    loop->advance(1);
    EXPECT_EQ(ticker->threads.size(), 5u);

    ASSERT_EQ(loop->unregisterTimer(ticker), kResultOk);
    loop->advance(1000);
    EXPECT_EQ(ticker->threads.size(), 5u);
    EXPECT_EQ(loop->timerCount(), 0);
}

TEST(QtRunLoop, TimersFireInTheOrderTheyFallDueAndTiesInRegistrationOrder)
{
    IPtr<QtRunLoop> loop = manualLoop();
    std::vector<std::string> order;
    IPtr<Ticker> thirty = makeTicker("30", &order);
    IPtr<Ticker> fifty = makeTicker("50", &order);
    IPtr<Ticker> alsoFifty = makeTicker("50b", &order);
    // The 50 ms timer is registered before the 30 ms one, so the result shows that due time goes
    // before registration order.
    ASSERT_EQ(loop->registerTimer(fifty, 50), kResultOk);
    ASSERT_EQ(loop->registerTimer(thirty, 30), kResultOk);
    ASSERT_EQ(loop->registerTimer(alsoFifty, 50), kResultOk);

    loop->advance(100);
    // The due times behind this are 30, 50, 50, 60, 90, 100 and 100.
    EXPECT_EQ(order, (std::vector<std::string>{"30", "50", "50b", "30", "30", "50", "50b"}));
}

TEST(QtRunLoop, AHandlerMayUnregisterItselfFromItsOwnTick)
{
    IPtr<QtRunLoop> loop = manualLoop();
    // A plain pointer, because the test gives up its own reference below and must not touch the
    // ticker after the loop has dropped it.
    Ticker* ticker = new Ticker;
    int ticks = 0;
    std::size_t seenAfterUnregistering = 0;
    ticker->onTick = [&]
    {
        // The second tick comes at 20, which leaves 80 ms of the advance in which a timer still
        // registered would tick again.
        if (++ticks == 2)
        {
            EXPECT_EQ(loop->unregisterTimer(ticker), kResultOk);
            // Still alive: the run loop holds it until the tick returns.
            seenAfterUnregistering = ticker->threads.size();
        }
    };
    ASSERT_EQ(loop->registerTimer(ticker, 10), kResultOk);
    // Only the run loop holds it now: it must live through the tick that unregisters it, and end after.
    EXPECT_EQ(ticker->release(), 1u);

    loop->advance(100);
    // Only local variables are checked from here on, as the ticker is gone.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(seenAfterUnregistering, 2u);
    EXPECT_EQ(loop->timerCount(), 0);
}

TEST(QtRunLoop, ATimerRegisteredDuringATickCountsFromThatTick)
{
    IPtr<QtRunLoop> loop = manualLoop();
    std::vector<std::string> order;
    IPtr<Ticker> first = makeTicker("first", &order);
    IPtr<Ticker> second = makeTicker("second", &order);
    first->onTick = [&]
    {
        // The name is added before onTick runs, so the size is 1 in the very first tick only and
        // second is registered once.
        if (order.size() == 1)
        {
            EXPECT_EQ(loop->registerTimer(second, 15), kResultOk);
        }
    };
    ASSERT_EQ(loop->registerTimer(first, 20), kResultOk);

    // first at 20 (registers second for 35 and 50), first at 40, first at 60.
    loop->advance(60);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second", "first"}));
}

TEST(QtRunLoop, RefusesWhatItCannotServe)
{
    IPtr<QtRunLoop> loop = manualLoop();
    IPtr<Ticker> ticker = makeTicker();
    EXPECT_EQ(loop->registerTimer(nullptr, 50), kInvalidArgument);
    EXPECT_EQ(loop->registerTimer(ticker, 0), kInvalidArgument);
    EXPECT_EQ(loop->unregisterTimer(ticker), kResultFalse);
    ASSERT_EQ(loop->registerTimer(ticker, 50), kResultOk);
    // A second registration is refused even with another period; it does not replace the first.
    EXPECT_EQ(loop->registerTimer(ticker, 20), kResultFalse);
    EXPECT_EQ(loop->registerEventHandler(ticker, -1), kInvalidArgument);
    EXPECT_EQ(loop->unregisterEventHandler(ticker), kResultFalse);

    // Only the GUI thread may change the loop.
    IPtr<Ticker> other = makeTicker();
    // Both start with the opposite of the expected value, so a call that never ran could not pass.
    tresult fromWorker = kResultOk;
    bool advanced = true;
    // The join ends the worker before its results are read, so they need no lock.
    std::thread(
        [&]
        {
            fromWorker = loop->registerTimer(other, 50);
            advanced = loop->advance(100);
        })
        .join();
    EXPECT_EQ(fromWorker, kResultFalse);
    EXPECT_FALSE(advanced);
    // Only the timer registered on this thread is there; the worker's attempt left nothing behind.
    EXPECT_EQ(loop->timerCount(), 1);

    IPtr<QtRunLoop> real = IPtr<QtRunLoop>::adopt(new QtRunLoop(QtRunLoop::Clock::Real));
    EXPECT_FALSE(real->advance(100));
}

TEST(QtRunLoop, TheRealClockRunsTimersWhenQtRunsItsEvents)
{
    IPtr<QtRunLoop> loop = IPtr<QtRunLoop>::adopt(new QtRunLoop(QtRunLoop::Clock::Real));
    IPtr<Ticker> ticker = makeTicker();
    ASSERT_EQ(loop->registerTimer(ticker, 5), kResultOk);
    // At least three, since real ticks have no exact count; the deadline in processUntil keeps a
    // silent timer from hanging the test.
    EXPECT_TRUE(processUntil([&] { return ticker->threads.size() >= 3; }));
    for (bool gui : ticker->onGuiThread)
        EXPECT_TRUE(gui);

    ASSERT_EQ(loop->unregisterTimer(ticker), kResultOk);
    const std::size_t ticks = ticker->threads.size();
    QElapsedTimer clock;
    clock.start();
    // Thirty milliseconds are six periods of the timer, enough for a tick that wrongly survived to
    // show.
    while (clock.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(ticker->threads.size(), ticks);
}

TEST(QtRunLoop, AnEventHandlerIsCalledWhileItsDescriptorIsReadable)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The manual clock governs timers only; the descriptor is still served by Qt's events, without
    // any advance.
    IPtr<QtRunLoop> loop = manualLoop();
    IPtr<Ticker> handler = makeTicker();
    ASSERT_EQ(loop->registerEventHandler(handler, fds[0]), kResultOk);
    EXPECT_EQ(loop->registerEventHandler(handler, fds[0]), kResultFalse);

    // One byte makes the read end readable, and the handler takes it out again when called.
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_TRUE(processUntil([&] { return !handler->descriptors.empty(); }));
    EXPECT_EQ(handler->descriptors.front(), fds[0]);

    ASSERT_EQ(loop->unregisterEventHandler(handler), kResultOk);
    const std::size_t calls = handler->descriptors.size();
    // This byte stays unread: the pipe is readable during all five rounds, yet the call count must
    // not change.
    ASSERT_EQ(write(fds[1], "y", 1), 1);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(handler->descriptors.size(), calls);
    // The descriptors are closed only after their watch has ended, so no active notifier is left
    // on a closed one.
    close(fds[0]);
    close(fds[1]);
}

} // namespace
} // namespace run_loop_test
