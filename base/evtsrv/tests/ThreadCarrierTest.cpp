/*
 * Checks how ports on different threads exchange events through the thread carrier: connecting,
 * synchronous and asynchronous sends, a full queue, delayed events, the takeover of a name, and
 * which carrier kinds a port manager builds. Apart from the last test, which builds port managers
 * directly, the tests start DispatchThreads limited to ThreadOnly and create, use and destroy each
 * port inside closures handed to the thread whose manager it belongs to. run() brings a closure's
 * result back to the test thread, post() leaves a future for work that may block, and waitFor()
 * covers effects that arrive later. Servers are made public before a client connects to their
 * name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CarrierTestSupport.h"
#include "EvtTestSupport.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/ThreadCarrier.h"

namespace thread_carrier_test
{

using namespace EvtSrv;
using CarrierTest::DispatchThread;
using CarrierTest::EchoPort;
using CarrierTest::payloadOf;
using CarrierTest::ThreadOnly;
using EvtTest::RecordingPort;

class ThreadCarrierTest : public ::testing::Test
{
protected:
    // env is a member, so it is built before this body runs, and the settings are in place before
    // a test body creates its first manager. A test can still change them with env.set.
    ThreadCarrierTest() { CarrierTest::carrierEnvironment(env); }
    EvtTest::ScopedEnv env;
};

namespace
{

// A server whose answer to a connect that arrives while it waits for a return is set by the test.
class LimitedPort : public EchoPort
{
public:
    // Inside the initializer list, limit(limit) sets the member from the parameter of the same
    // name.
    LimitedPort(EventPortManager* manager, unsigned int limit) : EchoPort(manager), limit(limit) {}
    unsigned int getConnectionLimitInSync() override { return limit; }
    unsigned int limit;
};

// Gives the types in order of arrival. It reads the port's list without a lock, so callers run it
// on the port's own thread.
std::vector<unsigned int> typesOf(const RecordingPort& port)
{
    std::vector<unsigned int> types;
    for (const EvtTest::Received& r : port.received)
        types.push_back(r.type);
    return types;
}

} // namespace

TEST_F(ThreadCarrierTest, SyncAndAsyncSendsReachAPortOfAnotherThread)
{
    DispatchThread a(ThreadOnly);
    DispatchThread b(ThreadOnly);
    a.start();
    b.start();
    std::unique_ptr<EchoPort> server;
    std::unique_ptr<RecordingPort> client;
    // run() hands back the closure's result, so the name is public before thread a tries to
    // connect to it.
    ASSERT_EQ(b.run(
                  [&]
                  {
                      server = std::make_unique<EchoPort>(b.manager.get());
                      return server->makePublic("TcEcho");
                  }),
              EvtRes_Success);
    ASSERT_EQ(a.run(
                  [&]
                  {
                      client = std::make_unique<RecordingPort>(a.manager.get());
                      return client->connect("TcEcho", "tc-client", nullptr, nullptr, ConBehave_Void);
                  }),
              EvtRes_Success);
    // A single entry shows that the client gained one carrier and that it was the thread carrier.
    EXPECT_EQ(a.run([&] { return client->carrierKinds; }), std::vector<_CarrierKind>{CarrierKind_Thread});
    EXPECT_EQ(b.run([&] { return server->connections; }), std::vector<std::string>{"tc-client"});

    MemoryHolder answer(64);
    // Passing an answer holder makes the send synchronous: it returns with the reply filled in.
    // The echo is the payload's word plus one, so 41 comes back as 42.
    EXPECT_EQ(a.run(
                  [&]
                  {
                      MemoryHolder payload = payloadOf(41);
                      return client->sendServerPort(7u, &payload, &answer, EvtBehave_Void);
                  }),
              EvtRes_Success);
    EXPECT_EQ(CarrierTest::firstWord(answer), 42u);
    // With a null answer the send is asynchronous. Its success does not show that the server has
    // dispatched the event, so the test has to wait for the second arrival below.
    EXPECT_EQ(a.run(
                  [&]
                  {
                      MemoryHolder payload = payloadOf(43);
                      return client->sendServerPort(8u, &payload, nullptr, EvtBehave_Void);
                  }),
              EvtRes_Success);
    ASSERT_TRUE(b.waitFor([&] { return server->received.size() == 2; }));
    // The list is copied on b, so the checks that follow work on the copy and do not touch the
    // server's state from the test thread.
    const std::vector<EvtTest::Received> received = b.run([&] { return server->received; });
    EXPECT_EQ(received[0].sender, "tc-client");
    EXPECT_TRUE(received[0].synchronous);
    EXPECT_EQ(received[1].type, 8u);
    EXPECT_FALSE(received[1].synchronous);
    EXPECT_EQ(received[1].payload, EvtTest::bytesOfU32(43));

    // Withdrawing the server drops its client, whose port loses the carrier.
    EXPECT_EQ(b.run([&] { return server->makeLocal(); }), EvtRes_Success);
    // The client learns of the withdrawal on its own thread, some time after makeLocal() has
    // returned on b, hence the wait before droppedBy is read.
    ASSERT_TRUE(a.waitFor([&] { return client->getServerPortsSum() == 0; }));
    EXPECT_EQ(a.run([&] { return client->droppedBy; }), std::vector<std::string>{"TcEcho"});

    // The ports are reset on their own threads. Left to the end of the scope they would be
    // destroyed on the test thread instead.
    a.run([&] { client.reset(); });
    b.run([&] { server.reset(); });
}

// Each thread owns a server and a client of the other's server, so both can be waiting for a
// return at the moment the other's event arrives. The test shows that this ends with two answers
// and not with a deadlock.
TEST_F(ThreadCarrierTest, CrossedSynchronousSendsBothComplete)
{
    DispatchThread a(ThreadOnly);
    DispatchThread b(ThreadOnly);
    a.start();
    b.start();
    std::unique_ptr<EchoPort> serverA, serverB;
    std::unique_ptr<RecordingPort> clientA, clientB;
    // Both servers must be public before either client connects, because each client names the
    // server on the opposite thread.
    a.run(
        [&]
        {
            serverA = std::make_unique<EchoPort>(a.manager.get());
            serverA->makePublic("TcA");
            clientA = std::make_unique<RecordingPort>(a.manager.get());
        });
    b.run(
        [&]
        {
            serverB = std::make_unique<EchoPort>(b.manager.get());
            serverB->makePublic("TcB");
            clientB = std::make_unique<RecordingPort>(b.manager.get());
        });
    ASSERT_EQ(a.run([&] { return clientA->connect("TcB", "a-to-b", nullptr, nullptr, ConBehave_Void); }),
              EvtRes_Success);
    ASSERT_EQ(b.run([&] { return clientB->connect("TcA", "b-to-a", nullptr, nullptr, ConBehave_Void); }),
              EvtRes_Success);

    // Each side answers the other's event with EvtRes_Retry while it waits itself; a sender that
    // still gets Retry after the port's own retries lets its loop run once and tries again.
    std::latch go(2);
    // Runs on the thread that owns the port and returns the last result code together with the
    // first word of the answer.
    auto sendUntilAnswered = [&go](DispatchThread& thread, RecordingPort& port, std::uint32_t value)
    {
        // Neither side sends until both have arrived, which makes the two sends overlap.
        go.arrive_and_wait();
        for (int round = 0; round < 200; ++round)
        {
            // Payload and answer are built anew in each round, so nothing from a refused attempt
            // carries over into the next.
            MemoryHolder payload = payloadOf(value);
            MemoryHolder answer(64);
            const unsigned int result = port.sendServerPort(9u, &payload, &answer, EvtBehave_Void);
            if (result != EvtRes_Retry)
                return std::make_pair(result, CarrierTest::firstWord(answer));
            // Dispatching here lets this thread serve the other side's event while it is not
            // waiting itself. Without it both sides could go on refusing each other.
            thread.manager->receiveEvent(1);
        }
        // After 200 refused rounds the pair (EvtRes_Retry, 0) makes the comparison below fail,
        // where an endless loop would hang the test.
        return std::make_pair(EvtRes_Retry, 0u);
    };
    testing::internal::CaptureStderr();
    // These must be posted, not run: run() would wait for the first closure, which stands at the
    // latch until the second one has started, and the latch would never open.
    auto fromA = a.post([&] { return sendUntilAnswered(a, *clientA, 10); });
    auto fromB = b.post([&] { return sendUntilAnswered(b, *clientB, 20); });
    const auto resultA = fromA.get();
    const auto resultB = fromB.get();
    testing::internal::GetCapturedStderr();
    // The different start values show that each sender got the reply to its own event: 10 gives 11
    // and 20 gives 21.
    EXPECT_EQ(resultA, std::make_pair(EvtRes_Success, 11u));
    EXPECT_EQ(resultB, std::make_pair(EvtRes_Success, 21u));

    // serverA goes while clientB is still connected to it, so this teardown also covers a server
    // that disappears before its client.
    a.run(
        [&]
        {
            clientA.reset();
            serverA.reset();
        });
    b.run(
        [&]
        {
            clientB.reset();
            serverB.reset();
        });
}

// A client on thread a connected to the sink "TcSink" on thread b, with b held from construction until
// release(): what a sends stays queued at b meanwhile.
class HeldSink
{
public:
    // The order matters: the sink is public and the client connected before b is blocked, since b
    // takes no further closures after that.
    HeldSink()
    {
        a.start();
        b.start();
        b.run(
            [&]
            {
                sink = std::make_unique<RecordingPort>(b.manager.get());
                sink->makePublic("TcSink");
            });
        // The outcome is stored because a fatal gtest assertion cannot be used in a constructor.
        // Tests check connected before they go on.
        connected = a.run(
                        [&]
                        {
                            client = std::make_unique<RecordingPort>(a.manager.get());
                            return client->connect("TcSink", "tc-client", nullptr, nullptr, ConBehave_Void);
                        }) == EvtRes_Success;
        std::promise<void> entered;
        // share() turns the future into a copyable one, so the closure that captures it can be
        // copied too. The promise behind it is a member and stays alive until release() fulfils
        // it.
        blocked = b.post(
            [released = releasing.get_future().share(), &entered]
            {
                entered.set_value();
                released.wait();
            });
        // Only a thread that is already held can be trusted not to dispatch what comes next.
        entered.get_future().wait();
    }
    ~HeldSink()
    {
        // Must come first: while b is held, the run() on b below would wait for a closure that
        // never gets its turn.
        release();
        a.run([&] { client.reset(); });
        b.run([&] { sink.reset(); });
    }

    void release()
    {
        // get() empties the future, so a second call, such as the destructor's after a test has
        // released b itself, returns here. Setting the promise twice would throw.
        if (!blocked.valid())
            return;
        releasing.set_value();
        blocked.get();
    }
    // Sends count events numbered from 0 from the client, on thread a.
    void send(std::uint32_t count)
    {
        // The sends carry no answer holder, so they do not wait for the held thread b. Event i
        // carries i as its payload, which lets a test check order and completeness.
        a.run(
            [&]
            {
                for (std::uint32_t i = 0; i < count; ++i)
                {
                    MemoryHolder payload = payloadOf(i);
                    EXPECT_EQ(client->sendServerPort(3u, &payload, nullptr, EvtBehave_Void), EvtRes_Success);
                }
            });
    }

    // Both threads are declared before the ports, so they are destroyed after them.
    DispatchThread a{ThreadOnly};
    DispatchThread b{ThreadOnly};
    std::unique_ptr<RecordingPort> sink;
    std::unique_ptr<RecordingPort> client;
    bool connected = false;

private:
    std::promise<void> releasing;
    // Doubles as the flag for "b is still held": valid from the constructor until release() takes
    // its result.
    std::future<void> blocked;
};

TEST_F(ThreadCarrierTest, TenThousandAndFirstQueuedEventWarnsAndIsStillDelivered)
{
    HeldSink held;
    ASSERT_TRUE(held.connected);
    testing::internal::CaptureStderr();
    // The first 10000 events queue up silently; the 10001st brings the one warning the test
    // expects and is queued all the same.
    held.send(10001);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EvtTest::countOccurrences(errors, "write buffer full"), 1);
    EXPECT_EQ(
        EvtTest::countOccurrences(
            errors,
            "ThreadCarrierManager::sendEvent:: write buffer full / count = 10001 [ tc-client -> TcSink ]"),
        1);

    held.release();
    testing::internal::CaptureStderr();
    // The result is kept in a variable so that the capture is closed before ASSERT_TRUE, which may
    // leave the test.
    const bool all = held.b.waitFor([&] { return held.sink->received.size() == 10001; }, 30000);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(all);
    // With the size already known to be 10001, finding payload i at index i for every entry rules
    // out loss, duplicates and reordering. One bool is returned in place of 10001 separate
    // expectations.
    EXPECT_TRUE(held.b.run(
        [&]
        {
            for (std::uint32_t i = 0; i < held.sink->received.size(); ++i)
                if (held.sink->received[i].payload != EvtTest::bytesOfU32(i))
                    return false;
            return true;
        }));
}

TEST_F(ThreadCarrierTest, ASenderHeldByAFullQueueGoesOnAsSoonAsTheReceiverMakesRoom)
{
    HeldSink held;
    ASSERT_TRUE(held.connected);
    // Fills the queue to the last length that gives no warning. As b is held, only the taker
    // thread below can shorten it.
    held.send(10000);

    // From here on every send finds the queue full; the receiving side takes one event each time,
    // which is room enough for the sender to go on.
    constexpr std::uint32_t overLimit = 30;
    // Fetched once and then used from the taker and test threads, because b itself cannot run a
    // closure while it is held.
    auto* sinkManager =
        static_cast<ThreadCarrierManager*>(held.b.manager->getCarrierManager(CarrierKind_Thread));
    std::atomic<bool> sent{false};
    std::thread taker(
        [&]
        {
            MemoryHolder taken(0);
            while (!sent.load())
            {
                // The taker must leave 10000 events queued. Then the next send makes 10001 again
                // and warns again; if it took more, some sends would find room and the count of 30
                // warnings would fall short.
                if (sinkManager->getQueueLength() >= ThreadCarrierManager::QueueWarnLength)
                    (void)sinkManager->readEvent(0, taken);
                else
                    std::this_thread::yield();
            }
        });
    // With a wait far longer than the test may take, only the receiver's making room lets the sender go
    // on: a fixed pause, or a wake-up that never comes, would hold the test until CTest gives up.
    held.a.run(
        [&]
        {
            // The wait belongs to the sending side, so it is set on a's manager, and on a's own
            // thread.
            static_cast<ThreadCarrierManager*>(held.a.manager->getCarrierManager(CarrierKind_Thread))
                ->setFullQueueWait(std::chrono::hours(1));
        });
    testing::internal::CaptureStderr();
    held.send(overLimit);
    // Has to be set before the join, since it is the taker's only way out of its loop.
    sent = true;
    taker.join();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EvtTest::countOccurrences(errors, "write buffer full / count = 10001"),
              static_cast<int>(overLimit));

    held.release();
    // The events the taker removed never reach the sink, so the test waits for an empty queue and
    // not for a number of received events.
    EXPECT_TRUE(held.b.waitFor([&] { return sinkManager->getQueueLength() == 0; }));
}

TEST_F(ThreadCarrierTest, DelayedEventArrivesWithTheNextEventOrAtAFlush)
{
    DispatchThread a(ThreadOnly);
    DispatchThread b(ThreadOnly);
    a.start();
    b.start();
    std::unique_ptr<RecordingPort> sink;
    std::unique_ptr<RecordingPort> client;
    b.run(
        [&]
        {
            sink = std::make_unique<RecordingPort>(b.manager.get());
            sink->makePublic("TcDelay");
        });
    ASSERT_EQ(a.run(
                  [&]
                  {
                      client = std::make_unique<RecordingPort>(a.manager.get());
                      return client->connect("TcDelay", "tc-client", nullptr, nullptr, ConBehave_Void);
                  }),
              EvtRes_Success);
    // Sends from thread a with neither payload nor answer; only the type tells the events apart.
    auto send = [&](unsigned int type, unsigned int behave)
    { return a.run([&] { return client->sendServerPort(type, nullptr, nullptr, behave); }); };

    EXPECT_EQ(send(1, EvtBehave_CanDelay), EvtRes_Success);
    // Gives b time to dispatch the event if it had been sent at once. A slow machine can only hide
    // such an error here, not cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(b.run([&] { return sink->received.empty(); }));
    EXPECT_EQ(send(2, EvtBehave_Void), EvtRes_Success);
    ASSERT_TRUE(b.waitFor([&] { return sink->received.size() == 2; }));
    // The delayed event keeps its place: type 1 is dispatched before type 2, whose send brought it
    // along.
    EXPECT_EQ(b.run([&] { return typesOf(*sink); }), (std::vector<unsigned int>{1, 2}));

    EXPECT_EQ(send(3, EvtBehave_CanDelay), EvtRes_Success);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(b.run([&] { return sink->received.size(); }), 2u);
    // No further event follows type 3, so its arrival is due to the flush alone.
    a.run([&] { client->flush(0); });
    ASSERT_TRUE(b.waitFor([&] { return sink->received.size() == 3; }));
    EXPECT_EQ(b.run([&] { return typesOf(*sink); }), (std::vector<unsigned int>{1, 2, 3}));

    a.run([&] { client.reset(); });
    b.run([&] { sink.reset(); });
}

TEST_F(ThreadCarrierTest, NewerCarrierOfANameTakesItOver)
{
    DispatchThread a(ThreadOnly);
    DispatchThread b(ThreadOnly);
    a.start();
    b.start();
    std::unique_ptr<RecordingPort> older, newer, client;
    // The capture redirects stderr for the whole process, so it also catches messages printed on
    // thread b. It stays open until both expected messages have had their chance to appear.
    testing::internal::CaptureStderr();
    const auto published = b.run(
        [&]
        {
            older = std::make_unique<RecordingPort>(b.manager.get());
            newer = std::make_unique<RecordingPort>(b.manager.get());
            // Stored in its own statement so that older is certain to publish first.
            const unsigned int first = older->makePublic("TcTwice");
            return std::make_pair(first, newer->makePublic("TcTwice"));
        });
    // EvtRes_AlreadyPublic is a notice here and not a refusal: newer holds the name afterwards, as
    // the connection counts 0 and 1 below show.
    EXPECT_EQ(published, std::make_pair(EvtRes_Success, EvtRes_AlreadyPublic));
    ASSERT_EQ(a.run(
                  [&]
                  {
                      client = std::make_unique<RecordingPort>(a.manager.get());
                      return client->connect("TcTwice", "tc-client", nullptr, nullptr, ConBehave_Void);
                  }),
              EvtRes_Success);
    EXPECT_EQ(b.run([&] { return std::make_pair(older->connections.size(), newer->connections.size()); }),
              std::make_pair(std::size_t{0}, std::size_t{1}));
    // The displaced carrier is no longer public.
    EXPECT_EQ(b.run([&] { return older->makeLocal(); }), EvtRes_AlreadyLocal);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("ThreadCarrierManager::already public [ TcTwice ]"), std::string::npos);
    EXPECT_NE(errors.find("ThreadCarrierManager::already local [ TcTwice ]"), std::string::npos);

    a.run([&] { client.reset(); });
    b.run(
        [&]
        {
            older.reset();
            newer.reset();
        });
}

// A connect that reaches a server while its thread waits for a return: limit 1 refuses it for now
// (EvtRes_Retry), limit 2 accepts it at once and tells the port after the wait.
class ConnectWhileWaiting : public ThreadCarrierTest, public ::testing::WithParamInterface<unsigned int>
{
};

// Thread c is held, b waits for a return from c, and a then connects to a server on b. The connect
// must therefore be answered from within b's wait.
TEST_P(ConnectWhileWaiting, FollowsTheConnectionLimit)
{
    const unsigned int limit = GetParam();
    env.set("EVTSRV_SYNC_TIME_OUT_TIME", "-1");
    DispatchThread a(ThreadOnly);
    DispatchThread b(ThreadOnly);
    DispatchThread c(ThreadOnly);
    a.start();
    b.start();
    c.start();
    std::unique_ptr<EchoPort> slow;
    std::unique_ptr<LimitedPort> busy;
    std::unique_ptr<RecordingPort> waiter, client;
    c.run(
        [&]
        {
            slow = std::make_unique<EchoPort>(c.manager.get());
            slow->makePublic("TcSlow");
        });
    ASSERT_EQ(b.run(
                  [&]
                  {
                      // busy shares thread b with waiter, so waiter's synchronous send is what
                      // keeps the server's thread occupied.
                      busy = std::make_unique<LimitedPort>(b.manager.get(), limit);
                      busy->makePublic("TcBusy");
                      waiter = std::make_unique<RecordingPort>(b.manager.get());
                      return waiter->connect("TcSlow", "b-waiter", nullptr, nullptr, ConBehave_Void);
                  }),
              EvtRes_Success);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    auto blocked = c.post(
        [released, &entered]
        {
            entered.set_value();
            released.wait();
        });
    // Only a thread that is already held can be trusted not to dispatch what comes next.
    entered.get_future().wait();
    MemoryHolder answer(64);
    // Posted because this send cannot return until c is released, and it is the test thread that
    // releases c. For the same reason answer may be read only after waiting.get().
    auto waiting = b.post(
        [&]
        {
            MemoryHolder payload = payloadOf(1);
            return waiter->sendServerPort(5u, &payload, &answer, EvtBehave_Void);
        });
    // b waits once its event sits in c's queue; a loaded machine may take seconds to get there.
    auto* slowManager = static_cast<ThreadCarrierManager*>(c.manager->getCarrierManager(CarrierKind_Thread));
    // Polls for at most 6000 times 5 ms, about 30 seconds. The length is read from the test
    // thread, as c cannot run closures while held.
    for (int i = 0; i < 6000 && slowManager->getQueueLength() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(slowManager->getQueueLength(), 1u);

    testing::internal::CaptureStderr();
    // The result is in hand before c is released, so it shows what b answered during its wait and
    // not afterwards.
    const unsigned int connected = a.run(
        [&]
        {
            client = std::make_unique<RecordingPort>(a.manager.get());
            return client->connect("TcBusy", "tc-client", nullptr, nullptr, ConBehave_Void);
        });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(connected, limit == 2 ? EvtRes_Success : EvtRes_Retry);

    release.set_value();
    blocked.get();
    EXPECT_EQ(waiting.get(), EvtRes_Success);
    // Handling the connect in the middle of the wait must not disturb the pending return: the
    // payload 1 still comes back as 2.
    EXPECT_EQ(CarrierTest::firstWord(answer), 2u);
    if (limit == 2)
    {
        // The port hears of the client once the wait is over.
        EXPECT_TRUE(b.waitFor([&] { return busy->connections == std::vector<std::string>{"tc-client"}; }));
        EXPECT_EQ(b.run([&] { return busy->getClientPortsSum(); }), 1u);
    }
    else
    {
        // A refused connect leaves no trace: the port was not told of the client and does not
        // count it.
        EXPECT_TRUE(b.run([&] { return busy->connections.empty() && busy->getClientPortsSum() == 0; }));
    }

    // Clients go before the servers they are connected to: client and waiter first, then busy, and
    // slow last.
    a.run([&] { client.reset(); });
    b.run(
        [&]
        {
            waiter.reset();
            busy.reset();
        });
    c.run([&] { slow.reset(); });
}

// The suffix names the two cases Limit1 and Limit2; gtest accepts only letters, digits and
// underscores here.
INSTANTIATE_TEST_SUITE_P(Limits, ConnectWhileWaiting, ::testing::Values(1u, 2u),
                         [](const ::testing::TestParamInfo<unsigned int>& info)
                         { return "Limit" + std::to_string(info.param); });

// Which carrier managers a port manager builds, in the order connects try them.
TEST_F(ThreadCarrierTest, BehaviourWordChoosesTheCarrierKindsInCostOrder)
{
    CarrierTest::ServiceDirectory directory;
    env.set("EVTSRV_SOCKET_PORT", CarrierTest::freePort().c_str());
    env.set("EVTSRV_CONNECT_RETRY_TIMES", "1");
    struct Row
    {
        unsigned int behave;
        std::vector<_CarrierKind> kinds;
    };
    // ConBehave_Default leaves out the Cgcp carrier that ConBehave_Void adds at the end. The last
    // three rows each select a single kind.
    const Row rows[] = {
        {ConBehave_Default, {CarrierKind_Direct, CarrierKind_Thread, CarrierKind_Fifo, CarrierKind_Socket}},
        {ConBehave_Void,
         {CarrierKind_Direct, CarrierKind_Thread, CarrierKind_Fifo, CarrierKind_Socket, CarrierKind_Cgcp}},
        {ConBehave_UseOverNetwork, {CarrierKind_Socket}},
        {ConBehave_UseCgcp, {CarrierKind_Cgcp}},
        {ThreadOnly, {CarrierKind_Thread}},
    };
    testing::internal::CaptureStderr();
    for (const Row& row : rows)
    {
        // The manager lives for one round only, so its carriers are gone before the next row
        // builds its own with the same socket port setting.
        EventPortManager manager(row.behave);
        std::vector<_CarrierKind> kinds;
        // The loop is bounded by the number of carrier managers, not by an end iterator: each
        // push_back brings kinds.size() one closer, so the ConBehave_Void row stops after five.
        for (auto it = manager.beginCarrierManagerIterator(); kinds.size() < manager.getCarrierManagerSum();
             ++it)
            kinds.push_back(it->carrierManager->getCarrierKind());
        // Comparing vectors checks the order as well as the set of kinds. On failure the behaviour
        // word is printed in hexadecimal to identify the row.
        EXPECT_EQ(kinds, row.kinds) << std::hex << row.behave;
    }
    testing::internal::GetCapturedStderr();
}

} // namespace thread_carrier_test
