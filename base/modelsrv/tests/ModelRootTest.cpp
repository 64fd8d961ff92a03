/*
 * Checks the life of a model root: starting and stopping as server or client, use counting, client
 * ids and port entries, timed cache copies, and mirroring between two roots. Roots and peers are
 * built on one manager, started or joined under a published name, and observed through return
 * codes, updater logs and the events a Peer records. A server has to be started under its name
 * before a peer joins it or a client root starts against it. Time is handed in as an argument of
 * finishActiveTerm, so the timing tests do not sleep.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModelTestSupport.h"
#include "evtsrv/MemoryPool.h"
#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelRoot.h"

namespace model_root_test
{

using namespace ModelSrvTest;
namespace
{

using namespace ModelSrv;

// A root with one leaf, level, as child 0. It reports its own destruction through a flag owned by
// the test, which must outlive the root.
class FlagRoot : public ModelRoot
{
public:
    FlagRoot(EvtSrv::EventPortManager* m, bool* gone) : ModelRoot(m), deleted(gone) {}
    ~FlagRoot() override
    {
        // Null is allowed and means that nobody watches the destruction; tests with a root on the
        // stack pass it.
        if (deleted)
            *deleted = true;
    }
    ModelLeaf<unsigned char> level{this, "level"};
    bool* deleted;
};

class ModelRootTest : public ManagerFixture
{
};

TEST_F(ModelRootTest, SharedRootIsDeletedByTheLastRelease)
{
    bool deleted = false;
    // Has to come from new, because the last releaseModel deletes it; a root on the stack would be
    // destroyed twice.
    auto* root = new FlagRoot(&manager, &deleted);
    ASSERT_EQ(root->startAsLocalServer("Model_Shared", false), ModelRes_Success);
    ModelRoot* shared = ModelRoot::getModelClientProxy(&manager, "Model_Shared");
    // In the same process the proxy is the server root itself and not a second object, so the
    // lookup raises the use count from 1 to 2. The first release brings it back to 1, and the
    // second deletes the root.
    ASSERT_EQ(shared, root);
    EXPECT_EQ(root->getUseCount(), 2);
    ModelRoot::releaseModel(shared);
    EXPECT_FALSE(deleted);
    ModelRoot::releaseModel(root);
    EXPECT_TRUE(deleted);
}

// A part answers the root it stands under now: a node attached, detached, moved to another root, or left
// behind by a root that goes, and a set takes the road of the present root.
TEST_F(ModelRootTest, PartAnswersTheRootItStandsUnderNow)
{
    // Built without a parent and declared before both roots, so it outlives them and can be passed
    // from one to the other.
    ModelNode node(nullptr, "node");
    ModelLeaf<unsigned char> leaf(&node, "leaf");
    EXPECT_EQ(leaf.getRoot(), nullptr);

    // Held by pointer because it is destroyed in mid-test, while the node is still attached to it.
    auto first = std::make_unique<FlagRoot>(&manager, nullptr);
    FlagRoot second(&manager, nullptr);
    ASSERT_EQ(first->add(&node), ModelRes_Success);
    EXPECT_EQ(leaf.getRoot(), first.get());
    // Asked a second time so that a repeated lookup must agree too; after the remove below, the
    // earlier answers must not linger.
    EXPECT_EQ(leaf.getRoot(), first.get());
    ASSERT_EQ(first->remove(&node), ModelRes_Success);
    EXPECT_EQ(leaf.getRoot(), nullptr);
    // Without a root there is no road for a set, so it fails instead of storing the value locally.
    EXPECT_EQ(leaf.set(1, false), ModelRes_StructureFailed);

    ASSERT_EQ(second.add(&node), ModelRes_Success);
    ASSERT_EQ(second.startAsLocalServer("Model_Second", false), ModelRes_Success);
    EXPECT_EQ(leaf.getRoot(), &second);
    UpdaterLog log;
    leaf.subscribe(new RecordingUpdater<unsigned char>(log), false);
    EXPECT_EQ(leaf.set(7, false), ModelRes_Success);
    // Subscribing with false does not report the current value, so the set to 7 is the one entry.
    EXPECT_EQ(log.updates, (std::vector<Heard>{{7, ModelPartIndex_All}}));
    // The log is declared after the leaf and so dies before it. The updater writes to the log in
    // its destructor and must be gone by then.
    leaf.unsubscribe(nullptr, true);
    EXPECT_EQ(second.stop(true), ModelRes_Success);

    ASSERT_EQ(second.remove(&node), ModelRes_Success);
    ASSERT_EQ(first->add(&node), ModelRes_Success);
    EXPECT_EQ(leaf.getRoot(), first.get());
    first.reset(); // the root goes first: it lets go of the node still attached
    EXPECT_EQ(node.getParentNode(), nullptr);
    EXPECT_EQ(leaf.getRoot(), nullptr);
}

TEST_F(ModelRootTest, ProxyForAnUnknownNameIsNullAndCountsNothing)
{
    FlagRoot root(&manager, nullptr);
    ASSERT_EQ(root.startAsLocalServer("Model_Known", false), ModelRes_Success);
    EXPECT_EQ(ModelRoot::getModelClientProxy(&manager, "Model_Unknown"), nullptr);
    // Starting counts as one use, and the failed lookup adds none.
    EXPECT_EQ(root.getUseCount(), 1);
}

// Proposing 0 asks the server for the next id, while a free nonzero id is taken as proposed.
TEST_F(ModelRootTest, ClientIdsCountUpAndAProposedFreeIdIsKept)
{
    FlagRoot root(&manager, nullptr);
    ASSERT_EQ(root.startAsServer("Model_Ids", false, EvtSrv::MemoryPool::HeapMemory()), ModelRes_Success);
    Peer first(&manager, "first"), second(&manager, "second"), seventh(&manager, "seventh");
    ASSERT_EQ(first.join("Model_Ids", 0), ModelRes_Success);
    ASSERT_EQ(second.join("Model_Ids", 0), ModelRes_Success);
    ASSERT_EQ(seventh.join("Model_Ids", 7), ModelRes_Success);
    EXPECT_EQ(first.givenId(), 1);
    EXPECT_EQ(second.givenId(), 2);
    EXPECT_EQ(seventh.givenId(), 7);
    // The accepted 7 does not move the counter, which stays at the last id the server gave out
    // itself.
    EXPECT_EQ(root.getLastClientId(), 2);
    ASSERT_NE(root.getPortInfo(7), nullptr);
    // portIndex is the position among the connected clients, not the id: client 7 joined third and
    // has index 2.
    EXPECT_EQ(root.getPortInfo(7)->portIndex, 2u);
}

// A proposed id that another client holds would leave the newcomer without an entry: it gets a
// fresh id instead.
TEST_F(ModelRootTest, ProposedIdInUseGetsAFreshId)
{
    FlagRoot root(&manager, nullptr);
    ASSERT_EQ(root.startAsServer("Model_Taken", false, EvtSrv::MemoryPool::HeapMemory()), ModelRes_Success);
    Peer owner(&manager, "owner"), intruder(&manager, "intruder"), next(&manager, "next");
    ASSERT_EQ(owner.join("Model_Taken", 1), ModelRes_Success);
    ASSERT_EQ(intruder.join("Model_Taken", 1), ModelRes_Success);
    ASSERT_EQ(next.join("Model_Taken", 0), ModelRes_Success);
    EXPECT_EQ(owner.givenId(), 1);
    // Id 1 is held by the owner, so the second proposal of 1 is answered with 2 and the following
    // request for a new id with 3. A client must therefore read its id from the reply and not
    // assume the one it proposed.
    EXPECT_EQ(intruder.givenId(), 2);
    EXPECT_EQ(next.givenId(), 3);
    EXPECT_EQ(root.getPorts().size(), 3u);
}

// Ids are stable but positions are not: when client 1 leaves, client 2 keeps its id and moves from
// index 1 to index 0. A portIndex kept across a disconnection would point at the wrong entry.
TEST_F(ModelRootTest, DisconnectionRenumbersTheLaterClients)
{
    FlagRoot root(&manager, nullptr);
    ASSERT_EQ(root.startAsServer("Model_Leave", false, EvtSrv::MemoryPool::HeapMemory()), ModelRes_Success);
    Peer a(&manager, "a"), b(&manager, "b");
    ASSERT_EQ(a.join("Model_Leave", 0), ModelRes_Success);
    ASSERT_EQ(b.join("Model_Leave", 0), ModelRes_Success);
    a.disconnect(nullptr, nullptr);
    EXPECT_EQ(root.getPortInfo(1), nullptr);
    ASSERT_NE(root.getPortInfo(2), nullptr);
    EXPECT_EQ(root.getPortInfo(2)->portIndex, 0u);
}

// One row: the carrier kind, the time handed over in a single call, and whether the unsubscribe
// then counts as complete.
struct CompletionCase
{
    const char* name;
    EvtSrv::_CarrierKind kind;
    int elapsed;
    bool complete;
};

class ModelRootCompletion : public ModelRootTest, public ::testing::WithParamInterface<CompletionCase>
{
};

// The waiting time depends on the carrier: 1000 for the direct one and 3000 for the socket. The
// limit itself is not yet enough, so each kind has a row on the limit and a row one past it.
TEST_P(ModelRootCompletion, UnsubscribeCountsAsCompleteStrictlyAfterItsTime)
{
    FlagRoot root(&manager, nullptr);
    root.notifyConnectCarrierKind(GetParam().kind);
    root.finishActiveTerm(GetParam().elapsed);
    EXPECT_EQ(root.isCompletedUnsubscribe(), GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModelRootCompletion,
    ::testing::Values(CompletionCase{"Direct1000", EvtSrv::CarrierKind_Direct, 1000, false},
                      CompletionCase{"Direct1001", EvtSrv::CarrierKind_Direct, 1001, true},
                      CompletionCase{"Socket3000", EvtSrv::CarrierKind_Socket, 3000, false},
                      CompletionCase{"Socket3001", EvtSrv::CarrierKind_Socket, 3001, true}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

TEST_F(ModelRootTest, CachePeriodsSendWholeCopiesWhenDue)
{
    FlagRoot root(&manager, nullptr);
    ASSERT_EQ(root.startAsServer("Model_Cache", false, EvtSrv::MemoryPool::HeapMemory()), ModelRes_Success);
    root.level.set(9, false);
    Peer fast(&manager, "fast"), slow(&manager, "slow");
    // The third argument is the cache period. Both clients get copies on a schedule without having
    // subscribed to a part.
    ASSERT_EQ(fast.join("Model_Cache", 0, 100), ModelRes_Success);
    ASSERT_EQ(slow.join("Model_Cache", 0, 250), ModelRes_Success);
    EXPECT_EQ(fast.reply->getUsedSize(), MemoryHolder::HeaderSize); // no memory description
    EXPECT_EQ(root.getCachedClientCount(), 2);

    // The counts are running totals taken after each step of 100. The fast client, period 100, is
    // served at 100, 200 and 300; the slow one, period 250, is first due within the third step and
    // gets its copy at 300.
    std::vector<int> fastCounts, slowCounts;
    for (int call = 0; call < 3; ++call)
    {
        root.finishActiveTerm(100);
        fastCounts.push_back(fast.count(ModelRoot::EvtTyp_Model_DeserializeFromHolder));
        slowCounts.push_back(slow.count(ModelRoot::EvtTyp_Model_DeserializeFromHolder));
    }
    EXPECT_EQ(fastCounts, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(slowCounts, (std::vector<int>{0, 0, 1}));
    // The unsubscribe clock runs on the same calls: three steps of 100.
    EXPECT_EQ(root.getUnsubscribeTime(), 300u);

    // The copy is the root's path, the whole index, not forced, and the tree's payload form.
    const std::vector<unsigned char> expected = {0xFF, 0xFF, 0, 0, 0xFE, 0xFF, 0, 0, 0,    0,    0, 0,
                                                 0x00, 0x00, 0, 0, 9,    0,    0, 0, 0xFF, 0xFF, 0, 0};
    // The tree form after the three leading slots is child id 0, its value 9, and the end mark.
    EXPECT_EQ(fast.events.back().payload, expected);
}

// A plain published port standing in for a server: counts what reaches it.
class CountingServer : public EvtSrv::EventPort
{
public:
    explicit CountingServer(EvtSrv::EventPortManager* m) : EvtSrv::EventPort(m) {}
    // finish() runs here while receiveMain still dispatches to this class; in the base destructor
    // it no longer would.
    ~CountingServer() override { finish(); }
    // Accepts whatever arrives without reading it, so the client's result depends on whether the
    // request was sent at all.
    unsigned int receiveMain(const char*, unsigned int, MemoryHolder*, MemoryHolder*) override
    {
        ++received;
        return ModelRes_Success;
    }
    int received = 0;
};

// A request the holder cannot take whole is not sent cut short: the caller gets the error.
TEST_F(ModelRootTest, RequestThatCannotBeWrittenWholeIsNotSent)
{
    MemoryHolder holder(16);
    // Only four bytes exist behind the pointer, so the huge length used next has to be refused
    // before anything is copied from it. 0xFFFFFFF0 is 16 short of 4 GiB, and the 32-byte header
    // alone takes the total over.
    const unsigned char bytes[4] = {1, 2, 3, 4};
    // A payload past 4 GiB cannot be reserved; nothing of the item stays in the holder.
    EXPECT_EQ(Codec::putBytes(holder, bytes, 0xFFFFFFF0u), ModelRes_UnknownError);
    EXPECT_EQ(holder.getUsedSize(), MemoryHolder::HeaderSize);
    // The refused item left the holder usable: a normal one can follow.
    EXPECT_EQ(Codec::putBytes(holder, bytes, 4), ModelRes_Success);

    CountingServer server(&manager);
    ASSERT_EQ(server.makePublic("Model_Counting"), ModelRes_Success);
    FlagRoot client(&manager, nullptr);
    ASSERT_EQ(client.startAsClient("Model_Counting", ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void),
              ModelRes_Success);
    unsigned char image[4] = {};
    EXPECT_EQ(client.deserializeToServer(&client.level, image, 0xFFFFFFF0u, ModelPartIndex_All, false),
              ModelRes_UnknownError);
    // Still 0 although the client has connected: connecting does not pass through receiveMain, so
    // the counter shows requests alone.
    EXPECT_EQ(server.received, 0);
    // Length 1 is the size of the unsigned char leaf, and the same call now reaches the server.
    EXPECT_EQ(client.deserializeToServer(&client.level, image, 1, ModelPartIndex_All, false),
              ModelRes_Success);
    EXPECT_EQ(server.received, 1);
    client.stop(true);
}

// A client root with a copy of its own mirrors a server root in the same process: its updaters
// hear the server's value on subscribing, and its sets reach the server and come back.
TEST_F(ModelRootTest, ClientWithItsOwnCopyMirrorsTheServer)
{
    FlagRoot server(&manager, nullptr);
    ASSERT_EQ(server.startAsServer("Model_Mirror", false, EvtSrv::MemoryPool::HeapMemory()),
              ModelRes_Success);
    // Set before the client exists, so the client's own copy starts out different and the check on
    // subscribing has something to correct.
    ASSERT_EQ(server.level.set(10, false), ModelRes_Success);

    FlagRoot client(&manager, nullptr);
    // Gives the client its own memory first; startAsClient then adds the connection, and the role
    // shows both bits.
    ASSERT_EQ(client.startAsLocalClient(false), ModelRes_Success);
    ASSERT_EQ(client.startAsClient("Model_Mirror", ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void),
              ModelRes_Success);
    EXPECT_EQ(client.getRole(), ModelRoot::RootRole_Client | ModelRoot::RootRole_OwnMemory);

    UpdaterLog log;
    client.level.subscribe(new RecordingUpdater<unsigned char>(log), true);
    // First the local copy (0), then the server's answer to the copy check (10).
    EXPECT_EQ(log.updates, (std::vector<Heard>{{0, ModelPartIndex_All}, {10, ModelPartIndex_All}}));
    EXPECT_TRUE(server.level.hasSubscriber(1));

    // The set travels to the server and the update returns within the call, so both leaves can be
    // read straight away.
    ASSERT_EQ(client.level.set(20, false), ModelRes_Success);
    unsigned char atServer = 0, atClient = 0;
    server.level.get(atServer, false);
    client.level.get(atClient, false);
    EXPECT_EQ(atServer, 20);
    EXPECT_EQ(atClient, 20);
    EXPECT_EQ(log.updates.back(), (Heard{20, ModelPartIndex_All}));

    unsigned char fetched = 0;
    EXPECT_EQ(client.level.get(fetched, true), ModelRes_Success); // forced: asks the server
    EXPECT_EQ(fetched, 20);

    EXPECT_EQ(client.stop(true), ModelRes_Success);
    // Stopping the client also removes its entry at the server.
    EXPECT_TRUE(server.getPorts().empty());
}

// A client part unsubscribed and subscribed again before its root counts the unsubscribe as
// complete asks the server to confirm; the confirmation lets it hear changes again.
TEST_F(ModelRootTest, ResubscribeBeforeCompletionWaitsForTheServersConfirmation)
{
    FlagRoot server(&manager, nullptr);
    ASSERT_EQ(server.startAsServer("Model_Again", false, EvtSrv::MemoryPool::HeapMemory()), ModelRes_Success);
    FlagRoot client(&manager, nullptr);
    ASSERT_EQ(client.startAsLocalClient(false), ModelRes_Success);
    ASSERT_EQ(client.startAsClient("Model_Again", ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void),
              ModelRes_Success);

    UpdaterLog log;
    client.level.subscribe(new RecordingUpdater<unsigned char>(log), false);
    // The server drops the subscriber at once, while the client's part stays marked as being in
    // the middle of an unsubscribe. No time is handed in here, so the mark is still set when the
    // next subscribe comes.
    EXPECT_EQ(client.level.unsubscribe(nullptr, true), ModelRes_Success);
    EXPECT_NE(client.level.getStatus() & ModelPartStatus_InProcessUnsubscribe, 0);
    EXPECT_FALSE(server.level.hasSubscriber(1));

    client.level.subscribe(new RecordingUpdater<unsigned char>(log), false);
    // The confirmation came back synchronously and cleared the mark.
    EXPECT_EQ(client.level.getStatus() & ModelPartStatus_InProcessUnsubscribe, 0);
    EXPECT_EQ(client.level.getPendingCompleteCount(), 0);
    EXPECT_TRUE(server.level.hasSubscriber(1));

    // A change made at the server shows that the new updater really hears again, beyond the
    // cleared mark.
    ASSERT_EQ(server.level.set(44, false), ModelRes_Success);
    EXPECT_EQ(log.updates.back(), (Heard{44, ModelPartIndex_All}));
    client.stop(true);
}

TEST_F(ModelRootTest, DecreaseToClientWithTheInProcessSubscriberLastReportsUnknownError)
{
    FlagRoot server(&manager, nullptr);
    ASSERT_EQ(server.startAsServer("Model_Decrease", false, EvtSrv::MemoryPool::HeapMemory()),
              ModelRes_Success);
    Peer peer(&manager, "peer");
    ASSERT_EQ(peer.join("Model_Decrease", 0), ModelRes_Success);
    // The subscribers are entered directly at the leaf, the remote client first and the in-process
    // one last.
    server.level.addSubscriber(1);
    server.level.addSubscriber(SubscriberId_Server);
    // The peer still receives its event, so this error does not mean that nothing was sent.
    EXPECT_EQ(server.decreaseToClient(&server.level, 3), ModelRes_UnknownError);
    EXPECT_EQ(peer.count(ModelRoot::EvtTyp_Model_DecreaseToClient), 1);
}

// stop(false) ends the run but keeps the pool, so the 5 is still there after a restart. stop(true)
// gives the pool up, and a further stop has nothing left to do and says so.
TEST_F(ModelRootTest, LocalClientKeepsItsPoolOverStopFalse)
{
    FlagRoot root(&manager, nullptr);
    ASSERT_EQ(root.startAsLocalClient(false), ModelRes_Success);
    ASSERT_NE(root.getMemoryPool(), nullptr);
    root.level.set(5, false);
    EXPECT_EQ(root.stop(false), ModelRes_Success);
    EXPECT_NE(root.getMemoryPool(), nullptr);
    // The memory bit stays in the role as long as the pool is kept.
    EXPECT_EQ(root.getRole(), ModelRoot::RootRole_OwnMemory);
    ASSERT_EQ(root.startAsLocalClient(false), ModelRes_Success);
    unsigned char v = 0;
    root.level.get(v, false);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(root.stop(true), ModelRes_Success);
    EXPECT_EQ(root.getMemoryPool(), nullptr);
    EXPECT_EQ(root.stop(true), ModelRes_DoNothing);
}

} // namespace

namespace
{

// Uses plain TEST because the manager must die before the root, which a fixture member would not
// allow. The fixture's suite setup does not run here, so the environment is set again; the last
// argument 0 leaves a variable that already exists unchanged.
TEST(ModelRootLifetime, RootMayOutliveItsManager)
{
    ::setenv("EVTSRV_STOP_FIFO", "0", 0);
    ::setenv("EVTSRV_STOP_SOCKET", "0", 0);
    ::setenv("EVTSRV_STOP_THREAD", "0", 0);
    auto manager = std::make_unique<EvtSrv::EventPortManager>(EvtSrv::ConBehave_Default);
    FlagRoot root(manager.get(), nullptr);
    ASSERT_EQ(root.startAsLocalServer("Model_Orphan", false), ModelRes_Success);
    manager.reset();
    // The manager is gone by now, so both the set and the stop have to work without it.
    EXPECT_EQ(root.level.set(3, false), ModelRes_Success);
    EXPECT_EQ(root.stop(true), ModelRes_Success);
}

} // namespace

} // namespace model_root_test
