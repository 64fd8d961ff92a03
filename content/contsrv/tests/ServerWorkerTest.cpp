/*
 * Drives the server's save/load worker thread with jobs the tests can hold up, and checks order,
 * loss, freeing and behaviour around the event port manager's mutex. The tests queue records
 * directly or send requests from a recording client; the worker runs the overridden load() or
 * getHostList() of a test server, and notices come back to that client. Promises tell a test when
 * the worker is inside a job and let it go again. Client calls are made under the manager's mutex,
 * while destroyed records are counted in one file-wide counter that is cleared for each test.
 */
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>

namespace server_worker_test
{

using namespace ContSrv;
using namespace ContSrvTest;

namespace
{

// Shared by the tests of this file, so SetUp() clears it. It is atomic because records can be
// freed on the worker thread while a test reads the count.
std::atomic<int> destroyedLoads{0};

// A load record that counts its destruction; its load system type serves as the request id.
class CountedLoad : public LoadProjectParameter
{
public:
    CountedLoad(unsigned int client, unsigned int id)
        : LoadProjectParameter(client, nullptr, false, id, false, false)
    {
    }
    ~CountedLoad() override { destroyedLoads.fetch_add(1); }
};

// A server whose container load reports a little progress and ends, and whose host list can be
// held up, so that the tests can keep the worker busy.
class TestServer : public Server
{
public:
    TestServer(EvtSrv::EventPortManager& manager, const std::string& root)
        : Server(&manager, 4, 4, 8, 8, 2, 4, 4, 5, 4, 4, 4, 4, (root + "/preset").c_str(),
                 (root + "/user").c_str(), true)
    {
    }

    void load(LoadProjectParameter& item) override
    {
        // The load system type carries the request id here, so the ids recorded in started and
        // sent in the progress notices are the ones the test chose.
        const unsigned int id = item.loadSystemType;
        {
            // The lock covers just the append. Holding it through the wait below would block
            // startedIds() while a test looks at a busy worker.
            std::lock_guard<std::mutex> lock(mutex);
            started.push_back(id);
        }
        // Set release and blockedId before submitting the job: waiting on a shared_future without
        // a state is undefined. The id may come by once per server, since a second set_value() on
        // the same promise throws.
        if (id == blockedId)
        {
            blockedStarted.set_value();
            release.wait();
        }
        if (sendProgress)
        {
            // One report under way and one end per job. endsPerId() passes over the 500 and counts
            // the end, so a job that ran once gives exactly one count for its id.
            sendLoadProgress(item.clientPortIndex, id, 500, ContRes_Success, item.progressNumber, true);
            sendLoadProgress(item.clientPortIndex, id, ProgressValue_End, ContRes_Success,
                             item.progressNumber, true);
        }
        // Raised while the record still exists, so a test that sees the full count must stop or
        // destroy the server before it reads destroyedLoads.
        ran.fetch_add(1);
    }

    unsigned int getHostList(std::vector<std::string>& hosts) override
    {
        // Holds the job up before its result is sent, at a point where the worker has not yet
        // asked for the manager's mutex for the notice. Like blockedStarted, the promise can be
        // fulfilled once.
        if (holdHostList)
        {
            hostListEntered.set_value();
            hostListRelease.wait();
        }
        hosts.push_back("studio");
        return ContRes_Success;
    }

    // Returns a copy taken under the lock, because the worker may append to the vector while the
    // test compares it.
    std::vector<unsigned int> startedIds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return started;
    }

    // The default matches none of the ids used here, the highest being 3999, so load() does not
    // wait unless a test picks an id.
    unsigned int blockedId = 0xFFFFFFFF;
    std::promise<void> blockedStarted;
    std::shared_future<void> release;
    bool sendProgress = true;
    std::atomic<int> ran{0};

    bool holdHostList = false;
    std::promise<void> hostListEntered;
    std::shared_future<void> hostListRelease;

private:
    std::mutex mutex;
    std::vector<unsigned int> started;
};

// Gives each test a started TestServer and a client connected to its port. The manager's mutex
// guards calls on the ports, so the helpers take it themselves; it is recursive, so a caller may
// already hold it.
class ServerWorker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEventService();
        destroyedLoads = 0;
        server = ContSrv::startServer<TestServer>(manager, uniqueRoot("worker"));
        client = std::make_unique<RecordingClient>(&manager);
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->connect(ContentsServicePortName, "Port_Requester", nullptr, nullptr, 0),
                  EvtSrv::EvtRes_Success);
    }
    void TearDown() override
    {
        // The server goes first and without the mutex held here, so its worker can finish. The
        // client is then destroyed under the mutex. Some tests have already reset the server, and
        // the second reset finds the handle empty.
        server.reset();
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        client.reset();
    }

    unsigned int clientIndex()
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        return server->getClientPortIndex("Port_Requester");
    }

    void submit(unsigned int id)
    {
        // The id is entered as running before the record is queued. In the other order the worker
        // could end the job before its id was entered, and hasRunning() would stay true.
        server->getRequestQueue().addRunning(id);
        // The raw pointer changes hands here. The test does not delete it; destroyedLoads shows
        // that the server side did.
        server->wakeupSaveLoadThread(new CountedLoad(clientIndex(), id));
    }

    // Declared first, therefore destroyed last: the server and the client hold its address.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ServerHandle<TestServer> server;
    std::unique_ptr<RecordingClient> client;
};

// Counts end notices by request id. A load notice has four words, the id first and the progress
// second; normal, cancelled and failed ends count alike. The map's size is the number of ids that
// ended, and a value above 1 means an id was ended twice.
std::map<std::uint32_t, int> endsPerId(const std::vector<Received>& events)
{
    std::map<std::uint32_t, int> ends;
    for (const Received& e : events)
    {
        if (e.type == EvtTyp_ProgressLoad && e.words.size() == 4 &&
            (e.words[1] == ProgressValue_End || e.words[1] == ProgressValue_CancelEnd ||
             e.words[1] == ProgressValue_ErrorEnd))
            ++ends[e.words[0]];
    }
    return ends;
}

TEST_F(ServerWorker, RequestAcceptedWhileBusyWaitsForTheCurrentJobAndKeepsArrivalOrder)
{
    std::promise<void> releaseJob;
    server->release = releaseJob.get_future().share();
    server->blockedId = 1;
    std::future<void> firstStarted = server->blockedStarted.get_future();

    submit(1);
    // Without this wait the worker might not have taken job 1 yet, and the check of startedIds()
    // below would depend on timing.
    ASSERT_EQ(firstStarted.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The worker is inside job 1: handing over more work returns at once.
    auto handOver = std::async(std::launch::async,
                               [&]
                               {
                                   // Submitting looks up the client index under the manager's
                                   // mutex, so this also shows that a job held in load() does not
                                   // keep that mutex.
                                   submit(2);
                                   submit(3);
                               });
    ASSERT_EQ(handOver.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Jobs 2 and 3 are queued by now, yet job 1 is still the only one started: the worker runs one
    // record at a time.
    EXPECT_EQ(server->startedIds(), std::vector<unsigned int>{1});
    EXPECT_TRUE(server->getRequestQueue().hasRunning());

    releaseJob.set_value();
    ASSERT_TRUE(client->waitFor([](const std::vector<Received>& e) { return endsPerId(e).size() == 3; }));
    EXPECT_EQ(server->startedIds(), (std::vector<unsigned int>{1, 2, 3}));
    const auto ends = endsPerId(client->snapshot());
    for (unsigned int id : {1u, 2u, 3u})
        EXPECT_EQ(ends.at(id), 1) << "id " << id;
    EXPECT_FALSE(server->getRequestQueue().hasRunning());
    // The last end notice is sent from inside load(), before its record can be freed. Stopping the
    // worker first makes the count of 3 final.
    server->stopSaveLoadThread();
    EXPECT_EQ(destroyedLoads.load(), 3);
}

TEST_F(ServerWorker, FourThreadsOfSubmittersLoseNothing)
{
    // Without notices the 4000 jobs do not need the manager's mutex, and the test measures the
    // queue alone.
    server->sendProgress = false;
    const unsigned int index = clientIndex();
    std::vector<std::thread> submitters;
    for (unsigned int t = 0; t < 4; ++t)
        submitters.emplace_back(
            [&, t]
            {
                // Thread t submits the ids t * 1000 to t * 1000 + 999, so thread 3 ends at 3999
                // and no id occurs twice.
                for (unsigned int i = 0; i < 1000; ++i)
                    server->wakeupSaveLoadThread(new CountedLoad(index, t * 1000 + i));
            });
    for (std::thread& t : submitters)
        t.join();
    // With no notices to wait for, the test polls ran. The deadline turns a lost record into a
    // failed comparison instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server->ran.load() < 4000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server->ran.load(), 4000);
    server.reset();
    EXPECT_EQ(destroyedLoads.load(), 4000);
}

TEST_F(ServerWorker, RecordsQueuedBehindShutdownAreFreed)
{
    std::promise<void> releaseJob;
    server->release = releaseJob.get_future().share();
    server->blockedId = 1;
    std::future<void> firstStarted = server->blockedStarted.get_future();
    submit(1);
    ASSERT_EQ(firstStarted.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The reset runs on a second thread because job 1 is still waiting in load(); this thread must
    // stay free to release it.
    auto shutdown = std::async(std::launch::async, [&] { server.reset(); });
    // Records that arrive after the stop record are never run, but they are freed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    releaseJob.set_value();
    ASSERT_EQ(shutdown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(destroyedLoads.load(), 1);
}

TEST_F(ServerWorker, ClientThatAnswersANoticeWithARequestIsServed)
{
    std::atomic<int> hostLists{0};
    client->onReceive = [&](unsigned int type)
    {
        // Replies to other requests must not trigger a new request, so only the host list notice
        // is answered.
        if (type != EvtTyp_ReceiveHostList)
            return;
        // Runs on the worker, inside its job, with the port manager's mutex held.
        if (hostLists.fetch_add(1) == 0)
        {
            EvtSrv::MemoryHolder reply(16);
            EXPECT_EQ(client->sendServerPort(0, EvtTyp_RequestLoadSaveFlag, nullptr, &reply, 0),
                      EvtSrv::EvtRes_Success);
            EXPECT_EQ(client->sendServerPort(0, EvtTyp_RequestHostList, nullptr, nullptr, 0),
                      EvtSrv::EvtRes_Success);
        }
    };
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->sendServerPort(0, EvtTyp_RequestHostList, nullptr, nullptr, 0),
                  EvtSrv::EvtRes_Success);
    }
    ASSERT_TRUE(client->waitFor([](const std::vector<Received>& e) { return e.size() == 2; }));
    const auto events = client->snapshot();
    EXPECT_EQ(events[0].type, 63u);
    EXPECT_EQ(events[1].type, 63u);
    EXPECT_EQ(events[1].words.size(), 5u); // "studio" (length, 8 bytes), end mark, result
}

TEST_F(ServerWorker, DestroyingTheServerUnderTheManagerMutexDoesNotDeadlock)
{
    std::promise<void> releaseHook;
    // Both fields are set before the request is sent, because the worker reads them as soon as it
    // takes the job.
    server->hostListRelease = releaseHook.get_future().share();
    server->holdHostList = true;
    std::future<void> entered = server->hostListEntered.get_future();
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->sendServerPort(0, EvtTyp_RequestHostList, nullptr, nullptr, 0),
                  EvtSrv::EvtRes_Success);
    }
    // Teardown must begin while the worker is inside the job; otherwise the record might be
    // dropped from the queue and the contested mutex not be tested.
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // The owner tears the server down while it holds the manager's mutex; the worker's job wants
    // that mutex for its notice.
    auto teardown = std::async(std::launch::async,
                               [&]
                               {
                                   std::lock_guard<std::recursive_mutex> lock(manager.mutex);
                                   // Released only after the mutex is taken, so the worker wakes
                                   // up to find it held and must give its notice up for the reset
                                   // to finish.
                                   releaseHook.set_value();
                                   server.reset();
                               });
    if (teardown.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    {
        ADD_FAILURE() << "server destruction deadlocked";
        // Returning from the test would not help: the future from std::async waits for its thread
        // when destroyed, so a deadlock would hang the whole run. Ending the process reports it.
        std::_Exit(1);
    }
    EXPECT_TRUE(client->snapshot().empty());
}

TEST_F(ServerWorker, NothingRunsBeforeTheOwnerStartsTheWorker)
{
    // The started server of the fixture is removed first, so the record below can be run by the
    // idle server alone.
    server.reset();
    // Built, not started: requests are accepted and wait.
    ContSrv::ServerHandle<TestServer> idle(new TestServer(manager, uniqueRoot("unstarted")));
    idle->sendProgress = false;
    // The record names no real client port; with sendProgress off, load() does not use the index.
    idle->wakeupSaveLoadThread(new CountedLoad(EvtSrv::EvtPortIndex_Max, 5));
    EXPECT_EQ(idle->getRequestQueue().size(), 1u);
    EXPECT_EQ(idle->ran.load(), 0);
    idle->startSaveLoadThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (idle->ran.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(idle->startedIds(), std::vector<unsigned int>{5});
    idle->stopSaveLoadThread();
    idle.reset();
    EXPECT_EQ(destroyedLoads.load(), 1);
}

TEST_F(ServerWorker, WorkerWaitsForAHeldManagerMutexWithoutSpinningAndStopsPromptly)
{
    const unsigned int index = clientIndex();
    std::promise<void> held;
    std::promise<void> letGo;
    std::thread holder(
        [&]
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            held.set_value();
            letGo.get_future().wait();
        });
    held.get_future().wait();

    // The job's notice wants the mutex that the other thread keeps for 200 ms.
    const unsigned long before = server->getWorker().getManagerLockAttempts();
    // The record is queued directly. Sending the request through the client would need the mutex
    // that the holder thread has.
    server->wakeupSaveLoadThread(new HostListParameter(index));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Up to 40 attempts in 200 ms allows one about every 5 ms, which a timed wait stays under and
    // a busy loop exceeds at once. At least one attempt shows that the job did reach the mutex.
    const unsigned long attempts = server->getWorker().getManagerLockAttempts() - before;
    EXPECT_GE(attempts, 1u);
    EXPECT_LE(attempts, 40u) << "the worker polls the mutex";

    // Stopped meanwhile, it gives the notice up instead of waiting for the mutex.
    auto stop = std::async(std::launch::async, [&] { server->stopSaveLoadThread(); });
    // The result is kept, not asserted here: a failed ASSERT would return with holder still
    // joinable, and destroying a joinable std::thread ends the process. The mutex is let go only
    // after this wait, so the stop has to succeed while it is held.
    const bool stopped = stop.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    letGo.set_value();
    holder.join();
    ASSERT_TRUE(stopped) << "the worker waited for the mutex after the stop";
    EXPECT_TRUE(client->snapshot().empty());
}

TEST_F(ServerWorker, AClientThatNeverPausesDoesNotStarveTheWorker)
{
    const unsigned int index = clientIndex();
    // Another thread of the process holds the manager's mutex nearly all the time: it lets go and
    // takes it again at once, over and over.
    std::atomic<bool> done{false};
    std::atomic<unsigned long> holds{0};
    std::thread busy(
        [&]
        {
            while (!done.load())
            {
                std::lock_guard<std::recursive_mutex> lock(manager.mutex);
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
                while (std::chrono::steady_clock::now() < until)
                {
                }
                holds.fetch_add(1);
            }
        });
    // Waits until the pattern of ten holds of 2 ms each has run, so the jobs are queued against a
    // mutex that is already contested.
    while (holds.load() < 10)
        std::this_thread::yield();

    for (int round = 0; round < 3; ++round)
        server->wakeupSaveLoadThread(new HostListParameter(index));
    // Three notices need the mutex three times, so one lucky grab is not enough. The result is
    // checked after the join, for the busy thread must be ended on failure too.
    const bool served = client->waitFor([](const std::vector<Received>& e) { return e.size() == 3; });
    done = true;
    busy.join();
    EXPECT_TRUE(served) << "the worker never got the manager's mutex";
}

} // namespace

} // namespace server_worker_test
