/*
 * Checks a hand-over queue from the producer and the consumer side, along with its sets of running
 * and cancelled ids and the record types it carries. Records are heap objects: a producer pushes a
 * pointer, the worker loop takes it, runs it and deletes it, and a plain ServerParameter makes the
 * loop end. JobItem reports to a shared Journal, so a test can compare what ran with what was
 * destroyed. The Journal has to outlive its items, because each one writes to it from its
 * destructor.
 */
#include "contsrv/RequestQueue.h"
#include "contsrv/ServerParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace request_queue_test
{

using namespace ContSrv;

namespace
{

// A job that records when it runs and when it is destroyed.
struct Journal
{
    std::mutex mutex;
    std::vector<unsigned int> ran;
    // Atomic because destructors count here without taking the mutex, on whichever thread deletes
    // the item.
    std::atomic<int> destroyed{0};
};

// Derives from HostListParameter so that isHostListParameter() tells a job from the stop record.
// The tag travels in clientPortIndex, which is what run() records.
class JobItem : public HostListParameter
{
public:
    JobItem(Journal& journal, unsigned int tag) : HostListParameter(tag), journal(journal) {}
    ~JobItem() override { journal.destroyed.fetch_add(1); }
    void run()
    {
        // The test thread may look at the list while the worker is still alive, so both sides take
        // the lock.
        std::lock_guard<std::mutex> lock(journal.mutex);
        journal.ran.push_back(clientPortIndex);
    }
    Journal& journal;
};

// The worker loop the server runs: take, run, destroy; a plain record ends it.
void workerLoop(RequestQueue& queue, const std::function<void(ServerParameter&)>& beforeRun = {})
{
    for (;;)
    {
        ServerParameter* item = queue.take();
        // Worked out before the delete below, since the item can no longer be asked afterwards.
        const bool stop = !item->isHostListParameter();
        if (!stop)
        {
            if (beforeRun)
                beforeRun(*item);
            // The cast holds because every host list record pushed to a worker here is a JobItem.
            // Pushing a bare HostListParameter would make it undefined behaviour.
            static_cast<JobItem*>(item)->run();
        }
        // The loop owns what it took, the stop record included, so this runs before the return.
        delete item;
        if (stop)
            return;
    }
}

TEST(RequestQueue, ItemQueuedWhileWorkerIsBusyRunsAfterCurrentJobInArrivalOrder)
{
    RequestQueue queue;
    Journal journal;
    std::promise<void> firstStarted;
    std::promise<void> releaseFirst;
    std::shared_future<void> release = releaseFirst.get_future().share();

    std::thread worker(
        [&]
        {
            workerLoop(queue,
                       [&](ServerParameter& item)
                       {
                           // Job 1 alone is held up here, before its run(); jobs 2 and 3 pass
                           // straight through.
                           if (item.clientPortIndex == 1)
                           {
                               firstStarted.set_value();
                               release.wait();
                           }
                       });
        });

    queue.push(new JobItem(journal, 1));
    // Without this wait the worker might not have taken job 1 yet, and the size checked below
    // could be 3.
    firstStarted.get_future().wait();
    // The worker is inside job 1: these pushes must return without waiting for it.
    auto pushes = std::async(std::launch::async,
                             [&]
                             {
                                 queue.push(new JobItem(journal, 2));
                                 queue.push(new JobItem(journal, 3));
                             });
    // Ten seconds is an upper limit for a slow machine; the wait ends as soon as both pushes have
    // returned.
    ASSERT_EQ(pushes.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Job 1 has already left the queue, so jobs 2 and 3 are what is counted.
    EXPECT_EQ(queue.size(), 2u);
    {
        std::lock_guard<std::mutex> lock(journal.mutex);
        EXPECT_TRUE(journal.ran.empty());
    }
    releaseFirst.set_value();
    // Queued behind jobs 2 and 3, so both run before the loop sees it and ends.
    queue.push(new ServerParameter());
    worker.join();

    EXPECT_EQ(journal.ran, (std::vector<unsigned int>{1, 2, 3}));
    EXPECT_EQ(journal.destroyed.load(), 3);
}

// Tags are unique across producers: item 5 of producer 2 is 2 * 1000 + 5 = 2005, and 2005 / 1000
// gives the producer back.
TEST(RequestQueue, ManyProducersLoseNothingAndEveryItemIsDestroyedOnce)
{
    constexpr unsigned int Producers = 4;
    constexpr unsigned int PerProducer = 1000;
    RequestQueue queue;
    Journal journal;
    std::thread worker([&] { workerLoop(queue); });

    std::vector<std::thread> producers;
    for (unsigned int p = 0; p < Producers; ++p)
        producers.emplace_back(
            [&, p]
            {
                for (unsigned int i = 0; i < PerProducer; ++i)
                    queue.push(new JobItem(journal, p * PerProducer + i));
            });
    for (std::thread& t : producers)
        t.join();
    // Pushed after the producers have joined; a job arriving behind the stop record would not be
    // run.
    queue.push(new ServerParameter());
    worker.join();

    ASSERT_EQ(journal.ran.size(), Producers * PerProducer);
    std::vector<int> seen(Producers * PerProducer, 0);
    for (unsigned int tag : journal.ran)
        ++seen[tag];
    for (unsigned int tag = 0; tag < seen.size(); ++tag)
        ASSERT_EQ(seen[tag], 1) << "item " << tag;
    // Within one producer the items keep their order.
    std::vector<unsigned int> last(Producers, 0);
    // Needed because 0 is also a real tag: without the flag, producer 0's first item would be
    // compared with the initial 0 and fail.
    std::vector<bool> any(Producers, false);
    for (unsigned int tag : journal.ran)
    {
        const unsigned int p = tag / PerProducer;
        if (any[p])
        {
            ASSERT_GT(tag, last[p]);
        }
        any[p] = true;
        last[p] = tag;
    }
    EXPECT_EQ(journal.destroyed.load(), static_cast<int>(Producers * PerProducer));
}

// The stop record comes first, so the loop ends before job 7. The job is then destroyed by the
// queue's destructor at the inner closing brace, which gives the count of 1.
TEST(RequestQueue, ItemsBehindTheStopRecordAreFreedWithTheQueue)
{
    Journal journal;
    {
        RequestQueue queue;
        queue.push(new ServerParameter());
        queue.push(new JobItem(journal, 7));
        // A null push adds no entry, hence the size of 2 after three pushes.
        queue.push(nullptr);
        EXPECT_EQ(queue.size(), 2u);
        workerLoop(queue);
        EXPECT_TRUE(journal.ran.empty());
    }
    EXPECT_EQ(journal.destroyed.load(), 1);
}

// A cancel mark is accepted for a running id and refused for others; endRequest drops the running
// entry and the mark together.
TEST(RequestQueue, CancelMarksOnlyRunningIdsAndEndClearsBoth)
{
    RequestQueue queue;
    EXPECT_FALSE(queue.markCancel(5));
    EXPECT_FALSE(queue.isCancelled(5));
    EXPECT_FALSE(queue.hasRunning());

    queue.addRunning(5);
    EXPECT_TRUE(queue.hasRunning());
    EXPECT_TRUE(queue.isRunning(5));
    EXPECT_TRUE(queue.markCancel(5));
    EXPECT_TRUE(queue.isCancelled(5));
    EXPECT_FALSE(queue.isCancelled(6));

    queue.endRequest(5);
    EXPECT_FALSE(queue.isRunning(5));
    EXPECT_FALSE(queue.isCancelled(5));
    EXPECT_FALSE(queue.hasRunning());
}

TEST(RequestQueue, IdSetsStayConsistentUnderConcurrentUse)
{
    RequestQueue queue;
    std::vector<std::thread> threads;
    for (unsigned int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (unsigned int i = 0; i < 2000; ++i)
                {
                    // Gives each thread its own range, for example 30000 to 31999 for thread 3, so
                    // it can predict the state of its ids although the sets are shared.
                    const unsigned int id = t * 10000 + i;
                    queue.addRunning(id);
                    EXPECT_TRUE(queue.markCancel(id));
                    EXPECT_TRUE(queue.isCancelled(id));
                    queue.endRequest(id);
                    EXPECT_FALSE(queue.isRunning(id));
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(queue.hasRunning());
}

TEST(ServerParameter, DataTypeParameterDestroysOnlyOwnedObjects)
{
    struct Counted
    {
        explicit Counted(int& counter) : counter(counter) {}
        virtual ~Counted() { ++counter; }
        int& counter;
    };
    int destroyed = 0;
    // Lives on the stack, so the record must not delete it. Its own destructor adds to the counter
    // after the last check.
    Counted borrowed(destroyed);
    delete new DataTypeParameter<Counted>(1, new Counted(destroyed), true);
    EXPECT_EQ(destroyed, 1);
    delete new DataTypeParameter<Counted>(1, &borrowed, false);
    EXPECT_EQ(destroyed, 1);
    delete new DataTypeParameter<Counted>(1, nullptr, true);
    EXPECT_EQ(destroyed, 1);
}

TEST(ServerParameter, EachRecordAnswersOnlyItsOwnKind)
{
    const ServerParameter plain;
    const HostListParameter hosts(3);
    const SharedDirectoryListParameter shares(3, "host", "user", "password");
    const FormatParameter format(3, "/dev/sda1", "", StorageDevice::FileSystem_Vfat, "LABEL");
    // The order of the flags here fixes the positions used in the expected vectors below.
    auto kinds = [](const ServerParameter& p)
    {
        return std::vector<bool>{p.isSaveProjectParameter(), p.isLoadProjectParameter(),
                                 p.isSaveWaveParameter(),    p.isLoadWaveParameter(),
                                 p.isHostListParameter(),    p.isSharedDirectoryListParameter(),
                                 p.isFormatParameter()};
    };
    EXPECT_EQ(kinds(plain), std::vector<bool>(7, false));
    EXPECT_EQ(kinds(hosts), (std::vector<bool>{false, false, false, false, true, false, false}));
    EXPECT_EQ(kinds(shares), (std::vector<bool>{false, false, false, false, false, true, false}));
    EXPECT_EQ(kinds(format), (std::vector<bool>{false, false, false, false, false, false, true}));
    EXPECT_EQ(plain.clientPortIndex, 0xFFFFFFFFu);
    EXPECT_EQ(shares.text2, "user");
    EXPECT_TRUE(format.mountPoint.empty());
}

} // namespace

} // namespace request_queue_test
