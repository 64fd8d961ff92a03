/*
 * Tests the background task that scans elements for changes and the handler that waits for an
 * instrument's reply. The task tests cover waking, stopping, alerting bound proxies, and the rule
 * that observers and sends run without the API mutex. The reply tests cover timeouts, early
 * replies and failed sends. Other threads play the instrument or a competing lock holder, and
 * waits have long bounds, so that a deadlock shows as a failure or a slow machine still passes.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "MemApiTestSupport.h"
#include "memapi/MemAPITask.h"

namespace mem_api_task_test
{

namespace
{

using memapi_testing::FakeMemAPI;
using memapi_testing::RecordingWidget;

// A task that counts the elements its scan visits.
class CountingTask : public MemAPITask
{
public:
    using MemAPITask::MemAPITask;
    // Replaces the real scan of an element, so the count shows only how often the task's loop came
    // by. It is atomic because the task's thread counts while the test reads.
    void processSingleElement(int) override { ++visits; }
    std::atomic<int> visits{0};
};

class Task : public testing::Test
{
protected:
    void SetUp() override
    {
        api.start();
        // With five elements, one cycle of two passes makes 5 x 2 = 10 visits, the number the
        // tests below wait for.
        api.elements = 5;
    }
    FakeMemAPI api;
};

TEST_F(Task, ANeverAlertedTaskScansNothingAndEndsWithinOneWait)
{
    CountingTask task(&api);
    task.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The stop wakes the idle thread; the long bound only keeps a loaded machine from failing the test.
    task.requestTermination();
    EXPECT_TRUE(task.wait(30000));
    EXPECT_EQ(task.visits.load(), 0);
}

TEST_F(Task, AlertsBeforeTheThreadWakesAreTakenAsOneCycleOfTwoPasses)
{
    CountingTask task(&api);
    // All three alerts come before the thread starts, so they can only be seen together. Three
    // separate cycles would make 30 visits instead of 10.
    task.alert();
    task.alert();
    task.alert();
    EXPECT_TRUE(task.wakeRequest());
    task.start();
    QElapsedTimer timer;
    timer.start();
    while (task.visits.load() < 10 && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Leaves time for a surplus pass to show up; without it the final count could be read too
    // early to catch one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(task.wakeRequest());
    task.requestTermination();
    EXPECT_TRUE(task.wait(30000));
    EXPECT_EQ(task.visits.load(), 10);
}

TEST_F(Task, AnAlertWhileIdleWakesTheThreadAtOnce)
{
    CountingTask task(&api);
    task.start();
    // Gives the thread time to go idle first, so that the alert has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QElapsedTimer timer;
    timer.start();
    task.alert();
    while (task.visits.load() < 10 && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(task.visits.load(), 10);
    task.requestTermination();
    EXPECT_TRUE(task.wait(30000));
}

TEST_F(Task, TheScanOfAnElementThatIsNotDirtyLeavesTheMutexFree)
{
    MemAPITask task(&api);
    task.processSingleElement(0);
    // The probe needs a thread of its own: the mutex lets its holder lock it again, so a try from
    // this thread would succeed even if the scan had kept it.
    std::thread probe(
        [this]
        {
            EXPECT_EQ(api.MAPI_tryLock(), 0);
            api.MAPI_lock(false);
        });
    probe.join();
}

TEST_F(Task, AlertProxyReachesEveryBoundProxyUnlessSuspended)
{
    MemAPITask task(&api);
    RecordingWidget first;
    RecordingWidget second;
    // Both widgets register under one id and so share one observer; a single alert must reach
    // both.
    const unsigned int id = MAPI_observerId(3, 4, 5);
    api.MAPI_registerObserver(&first, id, nullptr);
    api.MAPI_registerObserver(&second, id, nullptr);

    EXPECT_TRUE(task.alertProxy(3, 4, 5));
    ASSERT_EQ(first.callCount(), 1);
    EXPECT_EQ(second.callCount(), 1);
    EXPECT_EQ(first.calls()[0].operation, 0);

    api.MAPI_suspendNotifications(true);
    // While suspended, the alert reports false and the call count stays at 1.
    EXPECT_FALSE(task.alertProxy(3, 4, 5));
    EXPECT_EQ(first.callCount(), 1);
    api.MAPI_suspendNotifications(false);

    // No observer exists for this address, which also gives false, as does a task without a memory
    // API.
    EXPECT_FALSE(task.alertProxy(3, 4, 6));
    MemAPITask orphan(nullptr);
    EXPECT_FALSE(orphan.alertProxy(3, 4, 5));
}

TEST_F(Task, TheMemoryApiMakesItsTaskOnceAndStopsIt)
{
    api.taskAvailable = true;
    int code = -1;
    MemAPITask* task = api.MAPI_memApiTaskObject(&code);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(api.MAPI_memApiTaskObject(nullptr), task);
    EXPECT_TRUE(task->isRunning());
    // A QPointer becomes null when its object is destroyed, so it can show that stop() deletes the
    // task and does not merely end its thread.
    QPointer<MemAPITask> watched(task);
    api.stop();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(api.task(), nullptr);
}

// A memory API whose parameter (0, 0, 0) has changed once, for the display and for sending. Each value sent
// is recorded with whether another thread could have taken the API mutex at that moment.
class ChangedOnceMemAPI : public FakeMemAPI
{
public:
    struct Sent
    {
        int value;
        bool apiMutexFree;
    };

    ChangedOnceMemAPI()
    {
        start();
        elements = 1;
        params = 1;
        channels = 1;
    }

    int MAPI_getElementDirty(short element, unsigned int) override
    {
        return element == 0 ? kSuccess : kFailure;
    }
    int MAPI_getIndParamDirty(short element, short param, short channel, unsigned int flags,
                              bool clear) override
    {
        if (element != 0 || param != 0 || channel != 0 || (dirty & flags) == 0)
            return kFailure;
        // Clears only the flags asked about: from 3, a clearing call with flag 1 leaves 2, so the
        // display and send changes are taken independently, each of them once.
        if (clear)
            dirty &= ~flags;
        return kSuccess;
    }
    int MAPI_postParamChangeMIDImsg(short, short, short, int value) const override
    {
        // Tried from another thread, because the calling thread could lock the mutex again even
        // while holding it. Waiting for the answer keeps the calling thread in the send during the
        // probe.
        const bool free = std::async(std::launch::async,
                                     [this]
                                     {
                                         if (MAPI_tryLock() != kSuccess)
                                             return false;
                                         MAPI_lock(false);
                                         return true;
                                     })
                              .get();
        sent.push_back(Sent{value, free});
        return kSuccess;
    }

    unsigned int dirty = 1 | 2; // the display and send flags of the fake
    mutable std::vector<Sent> sent;
};

struct DeliveryCase
{
    const char* name;
    std::function<void(MemAPITask&)> deliver;
    // How many values the delivery must send: the scan sends the changed value once, while an
    // alert only tells the observer.
    int sends;
    // Lets the test framework show the case by its name, as the function in it has no readable
    // form.
    friend void PrintTo(const DeliveryCase& c, std::ostream* out) { *out << c.name; }
};

class ObserverLock : public testing::TestWithParam<DeliveryCase>
{
};

// The observer waits for a lock that this thread holds while this thread waits for the API mutex: were the
// observer called under the API mutex, neither could go on.
TEST_P(ObserverLock, AnObserverWaitingForALockWhoseHolderWaitsForTheApiMutexDoesNotDeadlock)
{
    ChangedOnceMemAPI api;
    api.setValue(0, 0, 0, 42);
    MemAPITask task(&api);
    const unsigned int id = MAPI_observerId(0, 0, 0);
    // A registration without a proxy creates the observer alone, to which the test then connects
    // its own function.
    api.MAPI_registerObserver(nullptr, id, nullptr);
    TObserverProxy* observer = api.MAPI_findObserver(id, nullptr);
    ASSERT_NE(observer, nullptr);

    std::mutex widgetLock;
    std::atomic<int> observed{0};
    std::promise<void> observerCalled;
    // The direct connection runs the function in the delivering thread, inside the emit. A queued
    // call would run later and could not show which locks are held during the delivery.
    QObject::connect(
        observer, &TObserverProxy::trigger, observer,
        [&](const Q_UINT8*, int, Q_UINT32)
        {
            // Only the first call fulfils the promise; doing so twice would throw.
            if (observed.fetch_add(1) == 0)
                observerCalled.set_value();
            std::lock_guard<std::mutex> lock(widgetLock);
        },
        Qt::DirectConnection);

    // Taken before the delivery starts, so the observer is certain to block on it.
    std::unique_lock<std::mutex> holding(widgetLock);
    auto delivery = std::async(std::launch::async, [&] { GetParam().deliver(task); });
    ASSERT_EQ(observerCalled.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The wait is bounded, so that an observer called under the API mutex leads to a failed
    // expectation and not to a hanging test.
    const bool gotApiMutex = api.lockWithin(10000) == IMemAPI::kSuccess;
    if (gotApiMutex)
        api.MAPI_lock(false);
    // Must come before delivery.get(): the delivery cannot end until the observer has this lock.
    holding.unlock();
    delivery.get();

    EXPECT_TRUE(gotApiMutex) << "the observer was called under the API mutex";
    EXPECT_EQ(observed.load(), 1);
    ASSERT_EQ(static_cast<int>(api.sent.size()), GetParam().sends);
    for (const ChangedOnceMemAPI::Sent& sent : api.sent)
    {
        EXPECT_EQ(sent.value, 42);
        EXPECT_TRUE(sent.apiMutexFree) << "the value was sent under the API mutex";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObserverLock,
    testing::Values(DeliveryCase{"Scan", [](MemAPITask& t) { t.processSingleElement(0); }, 1},
                    DeliveryCase{"AlertProxy", [](MemAPITask& t) { t.alertProxy(0, 0, 0); }, 0}),
    [](const testing::TestParamInfo<DeliveryCase>& info) { return info.param.name; });

TEST_F(Task, AStopEndsTheScanWhileAnotherThreadKeepsTheApiMutex)
{
    ChangedOnceMemAPI changed;
    MemAPITask task(&changed);
    // Held by this thread while the scan runs on another, so the scan cannot get the mutex.
    changed.MAPI_lock(true);
    auto scan = std::async(std::launch::async, [&] { task.processSingleElement(0); });
    // Gives the scan time to reach its wait for the mutex before the stop is requested.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    task.requestTermination();
    const bool ended = scan.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Released before the assertion, because leaving the test destroys the future, which waits for
    // the scan. A scan still stuck on the mutex would then block for good.
    changed.MAPI_lock(false);
    ASSERT_TRUE(ended) << "the scan kept waiting for the API mutex after the stop";
    EXPECT_EQ(changed.dirty, 1u | 2u) << "nothing was read without the mutex";
    EXPECT_TRUE(changed.sent.empty());
}

class Response : public testing::Test
{
protected:
    void SetUp() override { api.start(); }
    FakeMemAPI api;
};

TEST_F(Response, NoReplyInTimeAnswersTheTimeoutCode)
{
    TResponseHandler handler(api);
    // The handler registers itself with the API when it is made, and the wait takes it out again,
    // as the last line checks.
    EXPECT_EQ(api.handler, &handler);
    // Without a request nothing is sent; the call only waits its 50 ms and answers 1460.
    EXPECT_EQ(handler.wait(nullptr, 0, 50), 1460);
    EXPECT_EQ(api.midiWrites, 0);
    EXPECT_EQ(api.handler, nullptr);
}

struct ReplyCase
{
    const char* name;
    int code;
};

class Reply : public testing::TestWithParam<ReplyCase>
{
};

TEST_P(Reply, AReplyInTimeAnswersItsCode)
{
    FakeMemAPI api;
    api.start();
    TResponseHandler handler(api);
    std::thread instrument(
        [&handler]
        {
            // The delay lets the wait begin first in the usual case; a reply that comes earlier is
            // covered by a test below.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            handler.msgReceived(GetParam().code);
        });
    const unsigned char request[] = {0xF0, 0x43, 0x30, 0x7F, 0xF7};
    EXPECT_EQ(handler.wait(request, 5, 5000), GetParam().code);
    instrument.join();
    EXPECT_EQ(api.midiWrites, 1);
}

// The code 5 shows that any answer is passed on as it came, not only success.
INSTANTIATE_TEST_SUITE_P(Table, Reply, testing::Values(ReplyCase{"Success", 0}, ReplyCase{"Refused", 5}),
                         [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST_F(Response, AReplyReportedBeforeTheWaitIsNotLost)
{
    // From here until wait() the handler holds its own mutex, so this thread must go on to wait()
    // or the reply stays blocked.
    TResponseHandler handler(api);
    std::atomic<bool> reported{false};
    std::thread instrument(
        [&]
        {
            handler.msgReceived(0);
            reported = true;
        });
    // The reply blocks on the handler's mutex until the wait has begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Still false after 50 ms, which shows that the reply is held back and not dropped; wait()
    // then receives its 0.
    EXPECT_FALSE(reported.load());
    EXPECT_EQ(handler.wait(nullptr, 0, 5000), 0);
    instrument.join();
}

// A memory API whose send waits until the instrument's reply has been reported from another thread, as a
// reply to the first bytes of a long, paced message may be.
class ReplyDuringSendMemAPI : public FakeMemAPI
{
public:
    int MAPI_writeMIDI(const void* data, int length) const override
    {
        // The reply is reported from another thread while this send is still running. If wait()
        // kept the handler's mutex during the send, the reply could not finish and the bounded
        // wait below would run out.
        reply = std::async(std::launch::async, [this] { handler->msgReceived(7); });
        replyDuringSend = reply.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        return FakeMemAPI::MAPI_writeMIDI(data, length);
    }
    // Hides the member of the same name in the fake, so the test has to set it itself before it
    // waits.
    TResponseHandler* handler = nullptr;
    mutable bool replyDuringSend = false;
    // Kept beyond the send: a reply still waiting for the handler's mutex ends inside the handler's wait.
    mutable std::future<void> reply;
};

TEST(ResponseDuringSend, AReplyReportedWhileTheSendWaitsIsNotHeldUpAndAnswersTheWait)
{
    ReplyDuringSendMemAPI api;
    api.start();
    TResponseHandler handler(api);
    api.handler = &handler;
    const unsigned char request[] = {0xF0, 0x43, 0x30, 0x7F, 0xF7};
    // The bound of 60 s exceeds the 30 s the send may spend waiting, so a held-up reply fails the
    // check below by itself.
    EXPECT_EQ(handler.wait(request, 5, 60000), 7);
    EXPECT_TRUE(api.replyDuringSend) << "the reply waited for the handler's mutex through the send";
    EXPECT_EQ(api.midiWrites, 1);
}

TEST_F(Response, AFailedSendEndsTheWaitAtOnce)
{
    // Makes the fake's write report a failure, so no reply can be expected.
    api.writeResult = static_cast<int>(0x80000008u);
    TResponseHandler handler(api);
    QElapsedTimer timer;
    timer.start();
    const unsigned char request[] = {0xF0, 0xF7};
    EXPECT_EQ(handler.wait(request, 2, 60000), 1460);
    // Far below the 60 s allowed for the wait, so passing means the wait was cut short by the
    // failed send.
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(api.handler, nullptr);
}

TEST_F(Response, AHandlerGivenUpWithoutWaitingDeregisters)
{
    {
        // The inner scope destroys the handler without a wait, so its destructor has to take it
        // out of the API.
        TResponseHandler handler(api);
    }
    EXPECT_EQ(api.handler, nullptr);
    // Two changes: one when the handler was set and one when it was removed.
    EXPECT_EQ(api.handlerChanges, 2);
}

} // namespace

} // namespace mem_api_task_test
