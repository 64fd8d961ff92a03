/*
 * Checks when and in what order changes reach the observers, and on which thread. A change is
 * either delivered at once on the GUI thread, or queued until a commit delivers the batch; a
 * commit is asked for through the updateRequest signal or runs when updates are enabled again on
 * the GUI thread. Most tests write through the API, then compare the list of delivered letters,
 * the number of queued changes and the number of commit requests. The last group covers how
 * updaters are taken off the nodes when the API, the assistant or a single node goes away.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <thread>
#include <vector>

#include "ModelServiceTestSupport.h"
#include "modelservice/ModelServiceQObject.h"

namespace delivery_test
{

using namespace modelservice_testing;

namespace
{

constexpr int kFailure = static_cast<int>(0x80000008u);

// Three leaves of plain8 at (10, 0..2, 0) named A, B and C, each watched by a probe that appends its name to
// one list when the GUI thread delivers to it; an inside value at (220, 4, 0). Counts the commit requests.
class DeliveryTest : public ::testing::Test, public TreeFixture
{
protected:
    // The observers are registered after the addresses they watch. Position i of plain8 is param i
    // of element 10, so probe i sees exactly that leaf.
    void SetUp() override
    {
        api.start();
        addAssistantMap(&api, "kBlock", "kA", 10, 0, 0, &tree->plain8, 0);
        addAssistantMap(&api, "kBlock", "kB", 10, 1, 0, &tree->plain8, 1);
        addAssistantMap(&api, "kBlock", "kC", 10, 2, 0, &tree->plain8, 2);
        addInsideValMap(&api, "kEditorState", "kOnline", 220, 4, 0, 0, 100, 0);
        const char names[] = {'A', 'B', 'C'};
        for (int i = 0; i < 3; ++i)
        {
            observe(api, probes[i], 10, static_cast<short>(i), 0);
            // The letter is copied into the lambda, since the array and the loop variable are gone
            // when a delivery happens.
            probes[i].onProcess = [this, name = names[i]] { delivered.push_back(name); };
        }
        observe(api, inside, 220, 4, 0);
        inside.onProcess = [this] { delivered.push_back('I'); };
        // A direct connection counts in the thread that emits, so the number can be read right
        // after a worker has been joined, without running the event loop.
        QObject::connect(api.MAPI_qself(), SIGNAL(updateRequest()), &counter, SLOT(count()),
                         Qt::DirectConnection);
    }
    // Events still posted after the stop are handled here, while the probes they may refer to
    // exist.
    void TearDown() override
    {
        api.stop();
        drainEvents();
    }

    // Writes the leaf of probe `which` from a worker thread.
    void writeOnWorker(const std::vector<std::pair<int, int>>& writes)
    {
        // The writes run in the order given. The GUI thread waits in join() and handles no events
        // meanwhile, so on return the changes are still queued and nothing has been delivered.
        std::thread worker(
            [&]
            {
                for (const auto& [which, value] : writes)
                    api.MAPI_setIndParam(10, static_cast<short>(which), 0, value, 0, IMemAPI::ePostUpdate);
            });
        worker.join();
    }

    TestMemAPI api;
    ProbeWidget probes[3];
    ProbeWidget inside;
    std::vector<char> delivered;
    RequestCounter counter;
};

TEST_F(DeliveryTest, AWriteOnTheGuiThreadReachesTheObserversBeforeItReturns)
{
    EXPECT_EQ(api.MAPI_setIndParam(10, 0, 0, 5, 0, IMemAPI::ePostUpdate), 0);
    EXPECT_EQ(delivered, std::vector<char>{'A'});
    EXPECT_EQ(api.MAPI_setIndParam(220, 4, 0, 7, 0, IMemAPI::ePostUpdate), 0);
    EXPECT_EQ(delivered, (std::vector<char>{'A', 'I'}));
    // Direct delivery needs no commit, for leaves and inside values alike.
    EXPECT_EQ(counter.requests.load(), 0);
}

TEST_F(DeliveryTest, WorkerChangesAreMergedPerLeafAndDeliveredInTheOrderOfTheirLastChange)
{
    // A changes three times, then B, then A again. The four changes of A become one queue entry,
    // which its last change puts behind B.
    writeOnWorker({{0, 1}, {0, 2}, {0, 3}, {1, 9}, {0, 4}});
    // One request covers all five writes; while it is outstanding no second one is sent.
    EXPECT_EQ(counter.requests.load(), 1);
    EXPECT_EQ(api.pendingUpdateCount(), 2);
    EXPECT_TRUE(delivered.empty());

    ASSERT_TRUE(processEventsUntil([&] { return delivered.size() >= 2; }));
    drainEvents();
    EXPECT_EQ(delivered, (std::vector<char>{'B', 'A'}));
    EXPECT_EQ(api.pendingUpdateCount(), 0);
    // The flag has to fall with the commit, or a later change would not ask for a new one.
    EXPECT_FALSE(api.updateRequested());
}

TEST_F(DeliveryTest, AMergedLeafMovesBehindTheLeavesChangedAfterIt)
{
    // The queue goes A, AB, ABC, then BCA after the second write of A, and CAB after the second
    // write of B.
    writeOnWorker({{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}});
    ASSERT_TRUE(processEventsUntil([&] { return delivered.size() >= 3; }));
    drainEvents();
    EXPECT_EQ(delivered, (std::vector<char>{'C', 'A', 'B'}));
    EXPECT_EQ(counter.requests.load(), 1);
}

TEST_F(DeliveryTest, WithUpdatesOffChangesQueueOnceAndEnablingOnTheGuiThreadDeliversAtOnce)
{
    EXPECT_EQ(api.MAPI_setUpdatesEnabled(false), 0);
    EXPECT_FALSE(api.MAPI_isUpdatesEnabled());
    for (int value = 1; value <= 100; ++value)
        api.MAPI_setIndParam(10, 0, 0, value, 0, IMemAPI::ePostUpdate);
    // A hundred writes to one leaf leave one entry, and with updates off nobody is asked to
    // commit.
    EXPECT_EQ(api.pendingUpdateCount(), 1);
    EXPECT_EQ(counter.requests.load(), 0);
    EXPECT_TRUE(delivered.empty());

    // On the GUI thread the commit runs inside this call, so the delivery is done when it returns
    // and no request is emitted.
    EXPECT_EQ(api.MAPI_setUpdatesEnabled(true), 0);
    EXPECT_EQ(delivered, std::vector<char>{'A'});
    EXPECT_EQ(api.pendingUpdateCount(), 0);
    EXPECT_EQ(counter.requests.load(), 0);
}

TEST_F(DeliveryTest, EnablingOnAWorkerAsksForOneCommit)
{
    api.MAPI_setUpdatesEnabled(false);
    api.MAPI_setIndParam(10, 1, 0, 3, 0, IMemAPI::ePostUpdate);
    // A worker does not deliver itself: it emits one request, and the delivery waits until the GUI
    // thread handles events.
    std::thread worker([&] { EXPECT_EQ(api.MAPI_setUpdatesEnabled(true), 0); });
    worker.join();
    EXPECT_EQ(counter.requests.load(), 1);
    EXPECT_TRUE(delivered.empty());
    ASSERT_TRUE(processEventsUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, std::vector<char>{'B'});
}

TEST_F(DeliveryTest, SwitchingToTheCurrentStateAnswersFailure)
{
    // Updates are on after start(), so this is already no change.
    EXPECT_EQ(api.MAPI_setUpdatesEnabled(true), kFailure);
    EXPECT_EQ(api.MAPI_setUpdatesEnabled(false), 0);
    EXPECT_EQ(api.MAPI_setUpdatesEnabled(false), kFailure);
}

TEST_F(DeliveryTest, OnceAnythingIsQueuedAGuiThreadChangeQueuesBehindIt)
{
    writeOnWorker({{0, 1}});
    // On its own this write would be delivered directly. With A still queued it has to queue too,
    // or B would overtake the older change. The request for A serves both.
    api.MAPI_setIndParam(10, 1, 0, 1, 0, IMemAPI::ePostUpdate);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(api.pendingUpdateCount(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return delivered.size() >= 2; }));
    EXPECT_EQ(delivered, (std::vector<char>{'A', 'B'}));
    EXPECT_EQ(counter.requests.load(), 1);
}

TEST_F(DeliveryTest, TwoChangesOfAnInsideValueWhileQueuedAreDeliveredTwice)
{
    api.MAPI_setUpdatesEnabled(false);
    api.MAPI_setIndParam(220, 4, 0, 1, 0, IMemAPI::ePostUpdate);
    api.MAPI_setIndParam(220, 4, 0, 2, 0, IMemAPI::ePostUpdate);
    // Changes of an inside value are not merged, unlike those of a leaf, where the same two writes
    // would leave one entry.
    EXPECT_EQ(api.pendingUpdateCount(), 2);
    api.MAPI_setUpdatesEnabled(true);
    EXPECT_EQ(delivered, (std::vector<char>{'I', 'I'}));
}

TEST_F(DeliveryTest, AChangeWhileSuspendedIsPostedAndArrivesAfterTheResume)
{
    api.MAPI_suspendNotifications(true);
    api.MAPI_setIndParam(10, 2, 0, 8, 0, IMemAPI::ePostUpdate);
    EXPECT_TRUE(delivered.empty());
    // Suspending does not use the update queue: the change is held as a posted event, so the count
    // stays 0 and the delivery needs the event loop after the resume.
    EXPECT_EQ(api.pendingUpdateCount(), 0);
    api.MAPI_suspendNotifications(false);
    ASSERT_TRUE(processEventsUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, std::vector<char>{'C'});
}

TEST_F(DeliveryTest, AChangeMadeWhileACommitDeliversWaitsForTheNextCommit)
{
    // The observer of A writes C while the commit delivers A.
    bool wrote = false;
    probes[0].onProcess = [&]
    {
        delivered.push_back('A');
        if (!wrote)
        {
            // Limits the extra write to the first delivery of A.
            wrote = true;
            api.MAPI_setIndParam(10, 2, 0, 77, 0, IMemAPI::ePostUpdate);
            // B is not delivered yet, but only C is counted: the commit took its batch out of the
            // queue before delivering, and C starts a new one.
            EXPECT_EQ(api.pendingUpdateCount(), 1);
        }
    };
    writeOnWorker({{0, 1}, {1, 1}});
    EXPECT_EQ(counter.requests.load(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return delivered.size() >= 3; }));
    drainEvents();
    EXPECT_EQ(delivered, (std::vector<char>{'A', 'B', 'C'}));
    // One request for A and B, and a second one for C.
    EXPECT_EQ(counter.requests.load(), 2);
    EXPECT_EQ(api.pendingUpdateCount(), 0);
}

TEST_F(DeliveryTest, AChangeOfALeafWithoutAddressIsDropped)
{
    tree->plain8.set(50, 3, false); // element 3 of plain8 has no address
    EXPECT_TRUE(delivered.empty());
    api.MAPI_setUpdatesEnabled(false);
    tree->plain8.set(51, 3, false);
    // The queue accepts the leaf without looking for its address; the commit finds none and drops
    // the entry.
    EXPECT_EQ(api.pendingUpdateCount(), 1);
    api.MAPI_setUpdatesEnabled(true);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(api.pendingUpdateCount(), 0);
}

TEST_F(DeliveryTest, QueuedChangesAreDroppedWhenTheCommitFindsTheMemoryApiClosing)
{
    writeOnWorker({{0, 1}});
    // The worker's request is already under way, so the commit still runs, sees the closing state
    // and delivers nothing.
    api.MAPI_closingDown(true);
    drainEvents();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(DeliveryTest, InformationRequestsReachTheCompanionUnlessIntermediateChangesAreIgnored)
{
    int shown = 0;
    int hidden = 0;
    int hiddenAll = 0;
    auto* own = qobject_cast<ModelServiceQObject*>(api.MAPI_qself());
    ASSERT_NE(own, nullptr);
    // The signal has overloads with and without a proxy, and qOverload selects the one to connect.
    QObject::connect(own, qOverload<TMemProxy*>(&ModelServiceQObject::showInformation),
                     [&](TMemProxy* p)
                     {
                         EXPECT_EQ(p, &probes[0]);
                         ++shown;
                     });
    QObject::connect(own, qOverload<TMemProxy*>(&ModelServiceQObject::hideInformation),
                     [&](TMemProxy*) { ++hidden; });
    QObject::connect(own, qOverload<>(&ModelServiceQObject::hideInformation), [&] { ++hiddenAll; });

    EXPECT_EQ(api.MAPI_showInformation(&probes[0]), 0);
    EXPECT_EQ(api.MAPI_hideInformation(&probes[0]), 0);
    EXPECT_EQ(api.MAPI_hideInformation(), 0);
    // From here on the calls fail and emit nothing, so each counter below stays at 1.
    api.MAPI_setIgnoreIntermediateChanges(true);
    EXPECT_EQ(api.MAPI_showInformation(&probes[0]), kFailure);
    EXPECT_EQ(api.MAPI_hideInformation(&probes[0]), kFailure);
    EXPECT_EQ(api.MAPI_hideInformation(), kFailure);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(hiddenAll, 1);
}

TEST(DeliveryWithoutCompanion, AWorkerChangeIsDeliveredAtOnceButPostedToTheGuiThread)
{
    TreeFixture fixture;
    TestMemAPI api;
    // Installs a plain QObject in place of the companion, so there is nobody to ask for a commit.
    api.start(false);
    addAssistantMap(&api, "kBlock", "kA", 10, 0, 0, &fixture.tree->plain8, 0);
    ProbeWidget probe;
    observe(api, probe, 10, 0, 0);
    std::thread worker([&] { api.MAPI_setIndParam(10, 0, 0, 3, 0, IMemAPI::ePostUpdate); });
    worker.join();
    // The change was not queued: the probe's process() ran on the worker, which posts an event
    // instead of counting a call.
    EXPECT_EQ(api.pendingUpdateCount(), 0);
    EXPECT_EQ(probe.calls(), 0);
    // The marshal event carries no companion, so it reaches nobody.
    drainEvents();
    EXPECT_EQ(probe.calls(), 0);
    EXPECT_EQ(api.MAPI_showInformation(&probe), kFailure);
    api.stop();
}

// --- tear-down: the shared updaters ----------------------------------------------------------------------

TEST(TearDown, TerminateTakesTheUpdatersOffEveryNodeBeforeTheTreeGoes)
{
    TreeFixture fixture;
    {
        // Lives in an inner block so that it is destroyed before the tree, which the fixture
        // outside keeps.
        TestMemAPI api;
        api.start();
        addAssistantMap(&api, "kBlock", "kA", 10, 0, 0, &fixture.tree->plain8, 0);
        addAssistantMap(&api, "kBlock", "kB", 10, 1, 0, &fixture.tree->pitch, 1);
        addAssistantMap(&api, "kBlock", "kC", 10, 2, 0, &fixture.tree->name, 0);
        ASSERT_EQ(fixture.tree->plain8.getUpdaterSum(), 1u);
        // Ends the API while the nodes still exist, since the updaters have to be removed from
        // them.
        api.stop();
        EXPECT_EQ(fixture.tree->plain8.getUpdaterSum(), 0u);
        EXPECT_EQ(fixture.tree->pitch.getUpdaterSum(), 0u);
        EXPECT_EQ(fixture.tree->name.getUpdaterSum(), 0u);
    }
    // A change after the memory API went reaches no freed updater (ASan), and the tree's destruction deletes
    // none of the assistant's updaters a second time.
    fixture.tree->plain8.set(9, 0, false);
    // Destroys the tree inside the test body rather than in the fixture's destructor.
    fixture.tree.reset();
}

TEST(TearDown, AnAssistantDeletedWhileNodesHoldItsUpdatersTakesThemOff)
{
    TreeFixture fixture;
    TestMemAPI api;
    // Created directly, without start(), so the test owns it and decides when it goes.
    auto* assistant = new TestAssistant(&api);
    assistant->addUpdater(&fixture.tree->plain16);
    assistant->addUpdater(&fixture.tree->leaf8);
    // Adding the same node again leaves it with one updater.
    assistant->addUpdater(&fixture.tree->leaf8);
    assistant->addUpdater(&fixture.tree->voice); // no kind: ignored
    EXPECT_EQ(fixture.tree->leaf8.getUpdaterSum(), 1u);
    EXPECT_EQ(fixture.tree->voice.getUpdaterSum(), 0u);
    delete assistant;
    EXPECT_EQ(fixture.tree->plain16.getUpdaterSum(), 0u);
    EXPECT_EQ(fixture.tree->leaf8.getUpdaterSum(), 0u);
    fixture.tree->plain16.set(3, 0, false);
    fixture.tree.reset();
}

TEST(TearDown, AForgottenNodeMayGoWhileTheMemoryApiLives)
{
    TreeFixture fixture;
    TestMemAPI api;
    api.start();
    // Has no parent, so the tree does not own it and the test deletes it.
    auto* extra = new ModelSrv::ModelLeaf<unsigned char>(nullptr, "Extra");
    addAssistantMap(&api, "kBlock", "kA", 10, 0, 0, &fixture.tree->plain8, 0);
    addAssistantMap(&api, "kBlock", "kX", 10, 9, 0, extra, 0);
    ASSERT_EQ(api.leafFromAddress(10, 9, 0).node, extra);
    // Keeps the next change in the queue, so that forgetNode has a pending entry to remove.
    api.MAPI_setUpdatesEnabled(false);
    updateLeaf(&api, extra, 0);
    EXPECT_EQ(api.pendingUpdateCount(), 1);

    // Must come before the delete: the updater, the queued change and the address map all refer to
    // the node, and this call drops all three.
    api.forgetNode(extra);
    EXPECT_EQ(extra->getUpdaterSum(), 0u);
    EXPECT_EQ(api.pendingUpdateCount(), 0);
    EXPECT_EQ(api.leafFromAddress(10, 9, 0).node, nullptr);
    delete extra;

    // Commits the queue, which no longer holds an entry for the deleted node.
    api.MAPI_setUpdatesEnabled(true);
    api.stop();
    EXPECT_EQ(fixture.tree->plain8.getUpdaterSum(), 0u);
}

} // namespace
} // namespace delivery_test
