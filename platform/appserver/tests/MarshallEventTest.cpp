/*
 * Checks the way of a call to the GUI thread: a TMarshallEvent binds a function to a target,
 * postMarshallEvent queues it, and the call runs when the GUI thread turns its loop. The free
 * functions write into a Recorder or raise a counter, which the tests compare afterwards. The
 * Marshall fixture holds one use of the server during each test. Where only the event itself
 * matters, a test calls dispatch directly and no queue is involved.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/appserver/AppServer.h"

namespace marshall_event_test
{

namespace
{

// Records the calls it is the target of, with the thread each ran on. Touched on the GUI thread only.
class Recorder : public QObject
{
public:
    std::vector<std::string> calls;
    // Filled together with calls, so equal indexes belong to the same call.
    std::vector<QThread*> threads;

    // The posted functions receive a plain QObject and use the result of this cast directly, so
    // they suit only events whose target is a living Recorder.
    static Recorder* of(QObject* target) { return dynamic_cast<Recorder*>(target); }
    void note(std::string call)
    {
        calls.push_back(std::move(call));
        threads.push_back(QThread::currentThread());
    }
};

void plain(QObject* target)
{
    Recorder::of(target)->note("plain");
}

void withInt(QObject* target, int value)
{
    Recorder::of(target)->note("int " + std::to_string(value));
}

void withThreeInts(QObject* target, int first, int second, int third)
{
    Recorder::of(target)->note("ints " + std::to_string(first) + " " + std::to_string(second) + " " +
                               std::to_string(third));
}

void withText(QObject* target, const QString& text)
{
    Recorder::of(target)->note("text " + text.toStdString());
}

int g_nullCalls = 0;

// Counts only when the target arrives as null, so a call with some other pointer would leave the
// counter at 0.
void countNull(QObject* target)
{
    if (!target)
        ++g_nullCalls;
}

int g_deadCalls = 0;

// Leaves its argument alone, since the object it was posted for is deleted by then; being reached
// at all is what the counter shows.
void countDead(QObject*)
{
    ++g_deadCalls;
}

// A failed ASSERT leaves only this function: the caller goes on posting, while the failure is
// still recorded for the test.
void post(TMarshallEvent* event)
{
    ASSERT_TRUE(CAppServer::postMarshallEvent(event));
}

// Turns the loop in slices of at most 10 ms until done holds or 20 seconds have passed. It does
// not say which of the two happened, so callers check the result themselves.
void processUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class Marshall : public testing::Test
{
protected:
    void SetUp() override { server = CAppServer::Instance(); }
    void TearDown() override
    {
        // The test body's local objects are gone by now. What is still queued is delivered while
        // the fixture holds its use, so that it does not run during the next test.
        QCoreApplication::processEvents();
        server->release();
    }

    CAppServer* server = nullptr;
};

TEST_F(Marshall, CallsPostedFromAWorkerRunOnTheGuiThreadInPostingOrderOnceEach)
{
    Recorder recorder;
    std::vector<std::string> expected;
    for (int i = 0; i < 1000; ++i)
    {
        // Must stay in step with the worker's switch below, since the two lists are compared entry
        // by entry. For example 5 gives "int 5", 6 gives "ints 6 -6 7" and 7 gives "text call 7".
        switch (i % 4)
        {
        case 0:
            expected.push_back("plain");
            break;
        case 1:
            expected.push_back("int " + std::to_string(i));
            break;
        case 2:
            expected.push_back("ints " + std::to_string(i) + " " + std::to_string(-i) + " " +
                               std::to_string(i + 1));
            break;
        default:
            expected.push_back("text call " + std::to_string(i));
            break;
        }
    }

    std::thread worker(
        [&recorder]
        {
            for (int i = 0; i < 1000; ++i)
            {
                switch (i % 4)
                {
                case 0:
                    post(new TMarshallEvent(&recorder, plain));
                    break;
                case 1:
                    post(new TMarshallEvent(&recorder, withInt, i));
                    break;
                case 2:
                    post(new TMarshallEvent(&recorder, withThreeInts, i, -i, i + 1));
                    break;
                default:
                    post(new TMarshallEvent(&recorder, withText, QStringLiteral("call %1").arg(i)));
                    break;
                }
            }
        });
    // After the join all 1000 calls have been posted, and the recorder can be read here without a
    // race.
    worker.join();
    EXPECT_TRUE(recorder.calls.empty()) << "nothing runs before the GUI thread turns its loop";

    processUntil([&] { return recorder.calls.size() >= 1000; });
    // processUntil stops as soon as 1000 calls are there; one more turn lets a call delivered
    // twice show up as an extra entry.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.calls, expected);
    for (QThread* thread : recorder.threads)
        ASSERT_EQ(thread, qApp->thread());
}

TEST_F(Marshall, ACallPostedOnTheGuiThreadRunsAfterTheWorkersEarlierOnesAndUnderSendPostedEvents)
{
    Recorder recorder;
    std::thread worker([&recorder] { post(new TMarshallEvent(&recorder, withInt, 1)); });
    // Joining before the second post fixes the order: call 1 is queued before call 2.
    worker.join();
    post(new TMarshallEvent(&recorder, withInt, 2));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"int 1", "int 2"}));
}

// The GUI thread keeps posting Qt events of its own (low and normal priorities, as widgets post their
// updates and moves) while a worker posts calls: the worker never touches the GUI thread's Qt queue, which
// the thread sanitizer build would report as a race.
TEST_F(Marshall, AWorkerPostsWhileTheGuiThreadFillsItsOwnEventQueue)
{
    constexpr int kCalls = 2000;
    Recorder recorder;
    QObject sink;
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < kCalls; ++i)
                post(new TMarshallEvent(&recorder, withInt, i));
            done = true;
        });
    // Goes on until the worker has finished and at least kCalls events were posted here, so this
    // thread keeps filling its queue for as long as the worker posts.
    for (int i = 0; !done || i < kCalls; ++i)
    {
        QCoreApplication::postEvent(&sink, new QEvent(QEvent::User),
                                    i % 2 ? Qt::LowEventPriority : Qt::NormalEventPriority);
        // Turning the loop at 0, 64, 128 and so on lets calls be delivered while others are still
        // being posted, and keeps the queue from growing throughout.
        if (i % 64 == 0)
            QCoreApplication::processEvents();
    }
    worker.join();
    processUntil([&] { return recorder.calls.size() >= kCalls; });
    // Asserted before the loop, which indexes calls up to kCalls - 1.
    ASSERT_EQ(recorder.calls.size(), std::size_t{kCalls});
    for (int i = 0; i < kCalls; ++i)
        ASSERT_EQ(recorder.calls[i], "int " + std::to_string(i));
}

TEST_F(Marshall, TheIntFormPassesItsValueOnce)
{
    Recorder recorder;
    post(new TMarshallEvent(&recorder, withInt, 42));
    QCoreApplication::processEvents();
    // The second turn would run the call again if it were still queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"int 42"});
}

TEST_F(Marshall, ATargetThatDiedOnTheWayIsNotCalled)
{
    g_deadCalls = 0;
    auto* target = new QObject;
    std::thread worker([target] { post(new TMarshallEvent(target, countDead)); });
    // The event has to be built while the target lives, so the worker is joined before the delete;
    // the target then dies with the call still queued.
    worker.join();
    delete target;
    QCoreApplication::processEvents();
    EXPECT_EQ(g_deadCalls, 0);
}

TEST_F(Marshall, ANullTargetPostedOnPurposeStillReachesTheFunction)
{
    g_nullCalls = 0;
    // Unlike a target that died on the way, one that was null from the start must not suppress the
    // call: the function runs and gets null.
    post(new TMarshallEvent(nullptr, countNull));
    QCoreApplication::processEvents();
    EXPECT_EQ(g_nullCalls, 1);
}

TEST_F(Marshall, AnEventRunsItsCallAtMostOnce)
{
    Recorder recorder;
    TMarshallEvent event(&recorder, withText, QStringLiteral("once"));
    event.dispatch();
    // The first dispatch has used up the call, so this one must add no second entry.
    event.dispatch();
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"text once"});

    // One deleted undelivered calls nothing.
    delete new TMarshallEvent(&recorder, plain);
    EXPECT_EQ(recorder.calls.size(), 1u);
}

// What the call carries is let go on the GUI thread as the call is made, not whenever the event is deleted
// afterwards: a deletion by Qt's loop then runs nothing of the caller's.
TEST_F(Marshall, ACallLetsGoOfWhatItCarriesOnceItIsMade)
{
    auto captured = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = captured;
    int seen = 0;
    TMarshallEvent event(nullptr, [captured, &seen] { seen = *captured; });
    // From here on the event's callable is the only owner of the int. The event is still in scope
    // at the last check, so only dispatch can have let it go, not the event's destructor.
    captured.reset();
    ASSERT_FALSE(watch.expired());
    event.dispatch();
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(watch.expired());
}

} // namespace

} // namespace marshall_event_test
