/*
 * Drives a server root with hand-written event payloads and checks the result codes, reply bytes,
 * update events and stored values that follow. The fixture builds the root and then a connected
 * peer; a test writes its payload with PayloadBuilder, passes it through send(), and reads the
 * outcome from the reply, from peer->events or from the root's leaves. Paths are child ids closed
 * by ModelPartId_Void, and each u8 or u16 fills a four-byte little-endian slot, so the order of
 * the builder calls is the format under test. Updates have arrived by the time a call returns, so
 * no test waits.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModelTestSupport.h"
#include "evtsrv/EvtResult.h"
#include "evtsrv/MemoryPool.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelRoot.h"

namespace model_protocol_test
{

using namespace ModelSrvTest;
namespace
{

using namespace ModelSrv;

// Members are constructed in declaration order, and the payloads below count on level being child
// 0 and group child 1. Reordering or inserting a member would change the paths.
class ProtoRoot : public ModelRoot
{
public:
    explicit ProtoRoot(EvtSrv::EventPortManager* m) : ModelRoot(m) {}
    ModelLeaf<unsigned char> level{this, "level"};    // path 0
    ModelNode group{this, "group"};                   // path 1
    ModelLeaf<unsigned short> depth{&group, "depth"}; // path 1 0
};

// A server root with one simulated client (id 1) that speaks the protocol byte by byte.
class ModelProtocolTest : public ManagerFixture
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ProtoRoot>(&manager);
        ASSERT_EQ(root->startAsServer("Model_Proto", false, EvtSrv::MemoryPool::HeapMemory()),
                  ModelRes_Success);
        // The starting value the tests compare with: 10 is the unchanged value, 11, 12 and 33 are
        // changes.
        ASSERT_EQ(root->level.set(10, false), ModelRes_Success);
        peer = std::make_unique<Peer>(&manager, "peer");
        ASSERT_EQ(peer->join("Model_Proto", 0), ModelRes_Success);
    }
    // Lets the peer go while the root still stands. A test that has already reset both may still
    // pass through here, since resetting an empty unique_ptr does nothing.
    void TearDown() override { peer.reset(); }

    unsigned int send(unsigned int type, MemoryHolder& payload, MemoryHolder* reply = nullptr)
    {
        return peer->sendServerPort(type, &payload, reply, EvtSrv::EvtBehave_Void);
    }
    // Reads the leaf at the root itself, so a check does not depend on the peer having heard
    // anything.
    unsigned char level()
    {
        unsigned char v = 0;
        root->level.get(v, false);
        return v;
    }
    // Subscribes without sending a copy of the value, then empties the event list so that later
    // counts start at zero.
    void subscribeLevel()
    {
        PayloadBuilder p;
        p.u16(0).u16(ModelPartId_Void).u8(SubscribeBehave_Void);
        ASSERT_EQ(send(ModelRoot::EvtTyp_Model_Subscribe, p.done()), ModelRes_Success);
        peer->events.clear();
    }

    std::unique_ptr<ProtoRoot> root;
    std::unique_ptr<Peer> peer;
};

// The path holds just the end mark, which names the root and is valid, so the type number alone
// causes the error.
TEST_F(ModelProtocolTest, TypeOutsideTheTableIsUnknownAfterThePathWasRead)
{
    PayloadBuilder p;
    p.u16(ModelPartId_Void);
    EXPECT_EQ(send(18, p.done()), EvtSrv::EvtRes_UnknownError);
    PayloadBuilder q;
    q.u16(ModelPartId_Void);
    EXPECT_EQ(send(45, q.done()), EvtSrv::EvtRes_UnknownError);
}

// The reply lists direct children and does not descend: the root answers 0, 1 and the end mark,
// three slots or 12 bytes, and the depth leaf below group does not appear.
TEST_F(ModelProtocolTest, ChildIdsOfALeafRepliesJustTheEndMark)
{
    PayloadBuilder p;
    p.u16(0).u16(ModelPartId_Void);
    MemoryHolder reply(64);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_ChildIds, p.done(), &reply), ModelRes_Success);
    EXPECT_EQ(payloadBytes(reply), (std::vector<unsigned char>{0xFF, 0xFF, 0x00, 0x00}));

    PayloadBuilder q;
    q.u16(ModelPartId_Void);
    MemoryHolder rootReply(64);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_ChildIds, q.done(), &rootReply), ModelRes_Success);
    EXPECT_EQ(payloadBytes(rootReply),
              (std::vector<unsigned char>{0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
}

TEST_F(ModelProtocolTest, PathNamingNoChildFailsWithItsReport)
{
    PayloadBuilder p;
    // Child 1 is the group and exists, but its one child has id 0, so the walk fails at the second
    // step, 4. The rest is a well-formed set.
    p.u16(1).u16(4).u16(ModelPartId_Void).u16(ModelPartIndex_All).u8(0).u16(1);
    // Must exist before the send, or the report would go to the real error stream. text() can be
    // called twice below because it keeps the captured string.
    ErrorCapture errors;
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_Set, p.done()), ModelRes_StructureFailed);
    EXPECT_NE(errors.text().find(
                  "ModelRoot::receiveMain:: can't get child part! / event[10]:[peer]->[Model_Proto]\n"),
              std::string::npos)
        << errors.text();
}

// One row: the value the client claims to hold, and the number of updates the server should send
// back.
struct CheckCase
{
    const char* name;
    unsigned char copy;
    int updates;
};

class ModelProtocolCheckUpdate : public ModelProtocolTest, public ::testing::WithParamInterface<CheckCase>
{
};

// With the server at 10, a copy of 10 brings no update and a copy of 11 brings one. The
// subscription is entered in both cases, so a silent answer is not a refusal.
TEST_P(ModelProtocolCheckUpdate, SubscribeWithACopyIsAnsweredOnlyWhenItDiffers)
{
    PayloadBuilder p;
    p.u16(0)
        .u16(ModelPartId_Void)
        .u8(SubscribeBehave_CheckUpdate)
        .u16(ModelPartIndex_All)
        .u8(GetParam().copy);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_Subscribe, p.done()), ModelRes_Success);
    EXPECT_EQ(peer->count(ModelRoot::EvtTyp_Model_Update), GetParam().updates);
    EXPECT_TRUE(root->level.hasSubscriber(1));
    // The equal row leaves events empty, and back() on an empty vector is undefined.
    if (GetParam().updates)
    {
        // path 0, index all, the server's value
        EXPECT_EQ(peer->events.back().payload,
                  (std::vector<unsigned char>{0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFE, 0xFF, 0, 0, 10, 0, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ModelProtocolCheckUpdate,
                         ::testing::Values(CheckCase{"EqualCopy", 10, 0}, CheckCase{"DifferentCopy", 11, 1}),
                         [](const ::testing::TestParamInfo<CheckCase>& info)
                         { return std::string(info.param.name); });

// The set is compared with the stored value before subscribers are told: 10 over 10 succeeds
// silently, 12 over 10 sends one update, which also goes to the client that asked for the set.
TEST_F(ModelProtocolTest, SetOfAnUnchangedValueSendsNoUpdate)
{
    subscribeLevel();
    PayloadBuilder same;
    same.u16(0).u16(ModelPartId_Void).u16(ModelPartIndex_All).u8(0).u8(10);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_Set, same.done()), ModelRes_Success);
    EXPECT_EQ(peer->count(ModelRoot::EvtTyp_Model_Update), 0);

    PayloadBuilder changed;
    changed.u16(0).u16(ModelPartId_Void).u16(ModelPartIndex_All).u8(0).u8(12);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_Set, changed.done()), ModelRes_Success);
    EXPECT_EQ(peer->count(ModelRoot::EvtTyp_Model_Update), 1);
    EXPECT_EQ(level(), 12);
}

TEST_F(ModelProtocolTest, ServerSideSetReachesTheSubscribedClient)
{
    subscribeLevel();
    ASSERT_EQ(root->level.set(33, false), ModelRes_Success);
    ASSERT_EQ(peer->count(ModelRoot::EvtTyp_Model_Update), 1);
    EXPECT_EQ(peer->events.back().payload,
              (std::vector<unsigned char>{0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFE, 0xFF, 0, 0, 33, 0, 0, 0}));
}

TEST_F(ModelProtocolTest, RequestUpdateGoesToTheAskingClientOrToAll)
{
    subscribeLevel();
    UpdaterLog log;
    root->level.subscribe(new RecordingUpdater<unsigned char>(log), false);
    PayloadBuilder mine;
    // The first u8 after the index selects the audience. With 0 the peer's count goes to 1 and the
    // updater on the server's own leaf hears nothing; with 1, further down, the peer's count goes
    // to 2 and that updater hears one call.
    mine.u16(0).u16(ModelPartId_Void).u16(ModelPartIndex_All).u8(0).u8(0);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_RequestUpdate, mine.done()), ModelRes_Success);
    EXPECT_EQ(peer->count(ModelRoot::EvtTyp_Model_Update), 1);
    EXPECT_TRUE(log.updates.empty());

    PayloadBuilder all;
    all.u16(0).u16(ModelPartId_Void).u16(ModelPartIndex_All).u8(1).u8(0);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_RequestUpdate, all.done()), ModelRes_Success);
    EXPECT_EQ(peer->count(ModelRoot::EvtTyp_Model_Update), 2);
    EXPECT_EQ(log.updates.size(), 1u);
    // The root deletes the updater, which writes to the log of this stack frame.
    peer.reset();
    root.reset();
    EXPECT_EQ(log.destroyed, 1);
}

// One row: count is the size the payload declares, bytes is what really follows, and depth is the
// value expected in the leaf afterwards.
struct RawCase
{
    const char* name;
    unsigned int count;
    std::vector<unsigned char> bytes;
    unsigned int result;
    unsigned short depth;
};

class ModelProtocolRawSet : public ModelProtocolTest, public ::testing::WithParamInterface<RawCase>
{
};

// The raw image of event 33 must be exactly the part's size and present in the payload.
TEST_P(ModelProtocolRawSet, CountMustMatchThePartAndFitThePayload)
{
    const RawCase& row = GetParam();
    PayloadBuilder p;
    p.u16(1).u16(0).u16(ModelPartId_Void).u32(row.count).u16(ModelPartIndex_All).u8(0);
    // With no bytes the payload ends right after the flag, which is how BytesMissing declares two
    // bytes and delivers none.
    if (!row.bytes.empty())
        p.bytes(row.bytes);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_DeserializeFromMemory, p.done()), row.result);
    // The leaf starts at 0, so the failing rows also show that a refused image leaves no partial
    // value behind.
    unsigned short depth = 0;
    root->depth.get(depth, false);
    EXPECT_EQ(depth, row.depth);
}

// The image is little-endian: 0x34, 0x12 becomes 0x1234. CountTooSmall declares 1 and delivers 1,
// yet fails because the part is two bytes wide.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModelProtocolRawSet,
    ::testing::Values(RawCase{"ExactSize", 2, {0x34, 0x12}, ModelRes_Success, 0x1234},
                      RawCase{"CountTooLarge", 64, {0x34, 0x12}, ModelRes_StructureFailed, 0},
                      RawCase{"CountTooSmall", 1, {0x34}, ModelRes_StructureFailed, 0},
                      RawCase{"BytesMissing", 2, {}, ModelRes_StructureFailed, 0}),
    [](const ::testing::TestParamInfo<RawCase>& info) { return std::string(info.param.name); });

TEST_F(ModelProtocolTest, NodePayloadSetIsRefusedWholeWhenAChildIsUnknown)
{
    subscribeLevel();
    PayloadBuilder p;
    p.u16(ModelPartId_Void).u16(ModelPartIndex_All).u8(0);
    p.u16(0).u8(99).u16(7).u8(1); // level = 99, then an unknown child
    // Keeps a report out of the test output; its destructor ends the capture even though the text
    // is not read.
    ErrorCapture errors;
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_DeserializeFromHolder, p.done()), ModelRes_NoId);
    // The entry for level is valid and comes before the unknown id 7, yet 99 is not stored and no
    // update goes out: one bad entry rejects the entire payload.
    EXPECT_EQ(level(), 10);
    EXPECT_EQ(peer->count(ModelRoot::EvtTyp_Model_Update), 0);
}

TEST_F(ModelProtocolTest, GetAndSerializeAnswerTheServersValues)
{
    // Two different bytes make the order visible: 0x0102 is 02 01 in the binary reply and 258 in
    // the text form.
    root->depth.set(0x0102, false);
    PayloadBuilder get;
    get.u16(1).u16(0).u16(ModelPartId_Void).u16(ModelPartIndex_All);
    MemoryHolder reply(64);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_Get, get.done(), &reply), ModelRes_Success);
    EXPECT_EQ(payloadBytes(reply), (std::vector<unsigned char>{0x02, 0x01, 0, 0}));

    PayloadBuilder text;
    text.u16(1).u16(ModelPartId_Void).u16(ModelPartIndex_All);
    MemoryHolder textReply(64);
    EXPECT_EQ(send(ModelRoot::EvtTyp_Model_SerializeToString, text.done(), &textReply), ModelRes_Success);
    // getString reads from the current position, so the holder is first moved back to just after
    // the header; payloadBytes above copies from the buffer and needs no seek.
    textReply.seek(MemoryHolder::HeaderSize, 0);
    std::string form;
    ASSERT_EQ(Codec::getString(textReply, form), ModelRes_Success);
    // The zero byte is appended as a separate string because a literal converted to std::string
    // would end at it.
    EXPECT_EQ(form, std::string("\x01\ndepth\n258\n") + std::string(1, 0) + "\n");
}

} // namespace

} // namespace model_protocol_test
