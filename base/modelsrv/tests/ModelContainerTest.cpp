/*
 * Runs a list of text leaves under a model root through adding, removing, loading, saving and
 * mirroring its children, and checks a fixed array of leaves without a root. Most of the tests
 * share a fixture that starts one server root and subscribes a recording updater to its list, so a
 * test can compare what the list holds with what listeners were told. Connected peers and client
 * roots find that server by its name, so it has to be started before they join. Children are named
 * by id, and an id can have gaps before it once children are removed or loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModelTestSupport.h"
#include "evtsrv/MemoryPool.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNodeArray.h"
#include "modelsrv/ModelNodeVector.h"
#include "modelsrv/ModelRoot.h"

namespace model_container_test
{

using namespace ModelSrvTest;
namespace
{

using namespace ModelSrv;
using Text32 = ModelLeafString<32>;
using TextVector = ModelNodeVector<Text32>;

// The list is the only child of this root, so its path is the single index 0. The client test
// reads that 0 back from the events.
class VectorRoot : public ModelRoot
{
public:
    explicit VectorRoot(EvtSrv::EventPortManager* m) : ModelRoot(m) {}
    TextVector list{this, "list"};
};

class ModelNodeVectorTest : public ManagerFixture
{
protected:
    void SetUp() override
    {
        // The root must be started before the updater is subscribed, and the updater before a test
        // adds children, so that the log holds the test's own changes from the first one on.
        root = std::make_unique<VectorRoot>(&manager);
        ASSERT_EQ(root->startAsServer("Model_Vector", true, EvtSrv::MemoryPool::HeapMemory()),
                  ModelRes_Success);
        root->list.subscribe(new RecordingUpdater<Text32>(log), false);
    }
    std::vector<unsigned short> ids()
    {
        std::vector<unsigned short> out;
        root->list.getChildIds(out);
        return out;
    }
    std::string text(unsigned short id)
    {
        Text32* child = root->list[id];
        return child ? std::string(static_cast<char*>(child->getMemory(ModelPartIndex_All)))
                     : std::string("<none>");
    }
    // Writes a text the way a text leaf reads it: a 32-bit count that includes the terminator,
    // then the bytes. "zero" becomes the count 5 followed by its four letters and a 0.
    static void putText(PayloadBuilder& p, const std::string& s)
    {
        std::vector<unsigned char> bytes(s.begin(), s.end());
        bytes.push_back(0);
        p.u32(static_cast<unsigned int>(bytes.size())).bytes(bytes);
    }

    // Declared before root, so it is destroyed after it. The updater subscribed to the list writes
    // into this log, which therefore has to outlive the root.
    UpdaterLog log;
    std::unique_ptr<VectorRoot> root;
};

// A new id is one past the last child, not the lowest free one: with child 0 removed and child 1
// left, the next child is 2. Removing an id that is already gone changes nothing and says so with
// ModelRes_DoNothing.
TEST_F(ModelNodeVectorTest, ServerChildrenGetGrowingIdsAndTheirOwnBlocks)
{
    EXPECT_EQ(root->list.increaseChild(), 0);
    EXPECT_EQ(root->list.increaseChild(), 1);
    EXPECT_EQ(ids(), (std::vector<unsigned short>{0, 1}));
    EXPECT_NE(root->list[0]->getMemory(ModelPartIndex_All), nullptr);
    EXPECT_NE(root->list[0]->getMemory(ModelPartIndex_All), root->list[1]->getMemory(ModelPartIndex_All));
    EXPECT_EQ(log.increased, (std::vector<unsigned short>{0, 1}));
    EXPECT_EQ(root->list.decreaseChild(0), ModelRes_Success);
    EXPECT_EQ(log.decreased, (std::vector<unsigned short>{0}));
    EXPECT_EQ(root->list.decreaseChild(0), ModelRes_DoNothing);
    EXPECT_EQ(root->list[0], nullptr);
    EXPECT_EQ(root->list.increaseChild(), 2);
}

// A list emptied and filled again, or cut back to one and grown again, numbers its new children from where
// the remaining ones end, however often: more children than there are ids come and go (the ids ran out after
// 65,535 adds, and the list then gave out no id and kept a child it did not number).
TEST_F(ModelNodeVectorTest, AListEmptiedOrCutBackAgainAndAgainNeverRunsOutOfIds)
{
    // An even round adds 256 children and an odd one 255, so 300 rounds make 150 * 511 = 76,650
    // adds, well past the 65,535 ids there are.
    constexpr int kLength = 256;
    for (int round = 0; round < 300; ++round)
    {
        // Even rounds cut the list back to its first child, odd ones empty it.
        const int from = round % 2;
        for (int i = from; i < kLength; ++i)
            ASSERT_EQ(root->list.increaseChild(), i) << "round " << round;
        // Children go from the highest id down, so what remains is either child 0 or nothing. The
        // next round then has to start numbering at 1 or at 0, which is what its from expects.
        const int keep = 1 - round % 2;
        for (int i = kLength - 1; i >= keep; --i)
            ASSERT_EQ(root->list.decreaseChild(static_cast<unsigned short>(i)), ModelRes_Success);
    }
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(log.increased.size(), log.decreased.size());
}

// A list holding a child of every id takes no child more: nothing is added, no block is kept for it, and
// nobody hears of it.
TEST_F(ModelNodeVectorTest, AListHoldingEveryIdAddsNothing)
{
    // ModelPartId_Void marks "no child" and is never given out, so the ids run from 0 to one below
    // it and the list is full at exactly that many children.
    for (unsigned int i = 0; i < ModelPartId_Void; ++i)
        ASSERT_EQ(root->list.increaseChild(), i);
    log.increased.clear();
    EXPECT_EQ(root->list.increaseChild(), ModelPartId_Void);
    EXPECT_EQ(root->list.getChildren().size(), static_cast<size_t>(ModelPartId_Void));
    EXPECT_TRUE(log.increased.empty());
    // The last id is still taken, so there is no number past the end to give. The list has to fall
    // back on the gap, and the only gap is 7.
    EXPECT_EQ(root->list.decreaseChild(7), ModelRes_Success);
    EXPECT_EQ(root->list.increaseChild(), 7);
}

// Children 0, 1 and 2 meet a payload naming 0 and 5. Child 0 stays and takes the new text without
// being announced again, 5 is added, 1 and 2 are removed, and the next new id follows 5.
TEST_F(ModelNodeVectorTest, PayloadMakesTheChildrenExactlyThoseItNames)
{
    for (int i = 0; i < 3; ++i)
        root->list.increaseChild();
    log.increased.clear();
    PayloadBuilder p;
    p.u16(0);
    putText(p, "zero");
    p.u16(5);
    putText(p, "five");
    // Entries are an id followed by the child's own payload, with no count in front, so this index
    // is what ends the list.
    p.u16(ModelPartIndex_Void);
    EXPECT_EQ(root->list.load(p.done(), false), ModelRes_Success);
    EXPECT_EQ(ids(), (std::vector<unsigned short>{0, 5}));
    EXPECT_EQ(text(0), "zero");
    EXPECT_EQ(text(5), "five");
    EXPECT_EQ(log.increased, (std::vector<unsigned short>{5}));
    EXPECT_EQ(log.decreased, (std::vector<unsigned short>{1, 2}));
    EXPECT_EQ(root->list.increaseChild(), 6);
}

// A load is all or nothing. The first entry for id 3 is good by itself, yet it is neither kept nor
// announced once the second one repeats the id.
TEST_F(ModelNodeVectorTest, PayloadWithARepeatedIdOrBadChildChangesNothing)
{
    root->list.increaseChild();
    log.increased.clear();
    PayloadBuilder repeated;
    repeated.u16(3);
    putText(repeated, "a");
    repeated.u16(3);
    putText(repeated, "b");
    EXPECT_EQ(root->list.load(repeated.done(), false), ModelRes_NoId);

    PayloadBuilder overlong;
    overlong.u16(4);
    // 40 letters and the terminator make a count of 41, more than the 32 bytes of a child's image.
    putText(overlong, std::string(40, 'x'));
    EXPECT_EQ(root->list.load(overlong.done(), false), ModelRes_OutOfRange);

    EXPECT_EQ(ids(), (std::vector<unsigned short>{0}));
    EXPECT_TRUE(log.increased.empty());
    EXPECT_TRUE(log.decreased.empty());
}

TEST_F(ModelNodeVectorTest, ConnectingClientLearnsEveryChildInOrder)
{
    for (int i = 0; i < 3; ++i)
        root->list.increaseChild();
    Peer peer(&manager, "mirror");
    ASSERT_EQ(peer.join("Model_Vector", 0), ModelRes_Success);
    ASSERT_EQ(peer.count(ModelRoot::EvtTyp_Model_IncreaseToClient), 3);
    for (unsigned short i = 0; i < 3; ++i)
    {
        const std::vector<unsigned char>& bytes = peer.events[i].payload;
        // The id starts at byte 8 and the 32-bit offset at byte 12, so an event needs at least 16
        // bytes before these reads stay inside it.
        ASSERT_GE(bytes.size(), 16u);
        EXPECT_EQ(bytes[0], 0); // path: the vector, child 0 of the root
        EXPECT_EQ(bytes[8], i); // the child's id
        const unsigned long offset = root->list.offsetOf(root->list[i]);
        unsigned int sent = 0;
        std::memcpy(&sent, bytes.data() + 12, 4);
        EXPECT_EQ(sent, static_cast<unsigned int>(offset));
    }
    ASSERT_NE(root->list.getSubscribers(), nullptr);
    EXPECT_EQ(*root->list.getSubscribers(), std::vector<unsigned short>{1});

    // Drops the three events of the join, so that the count below is that of the one later child.
    peer.events.clear();
    root->list.increaseChild();
    EXPECT_EQ(peer.count(ModelRoot::EvtTyp_Model_IncreaseToClient), 1);
}

// A client mirror adds and removes the same children at the same offsets as its server.
TEST_F(ModelNodeVectorTest, ClientMirrorFollowsTheServersChildren)
{
    root->list.increaseChild(); // child 0 exists before the client connects
    VectorRoot client(&manager);
    ASSERT_EQ(client.startAsLocalClient(true), ModelRes_Success);
    ASSERT_EQ(client.startAsClient("Model_Vector", ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void),
              ModelRes_Success);
    std::vector<unsigned short> clientIds;
    client.list.getChildIds(clientIds);
    EXPECT_EQ(clientIds, (std::vector<unsigned short>{0}));

    // The child is requested on the client but exists on both sides when the call returns, at the
    // same offset. The checks below rely on that and do not wait.
    const unsigned short mine = client.list.increaseChild();
    EXPECT_EQ(mine, 1);
    ASSERT_NE(root->list[1], nullptr);
    ASSERT_NE(client.list[1], nullptr);
    EXPECT_EQ(client.list.offsetOf(client.list[1]), root->list.offsetOf(root->list[1]));

    EXPECT_EQ(root->list.increaseChild(), 2);
    EXPECT_NE(client.list[2], nullptr);

    EXPECT_EQ(client.list.decreaseChild(0), ModelRes_Success);
    EXPECT_EQ(root->list[0], nullptr);
    EXPECT_EQ(client.list[0], nullptr);
    clientIds.clear();
    client.list.getChildIds(clientIds);
    EXPECT_EQ(clientIds, (std::vector<unsigned short>{1, 2}));
    client.stop(true);
}

TEST_F(ModelNodeVectorTest, TextFormRoundTrips)
{
    root->list.increaseChild();
    root->list.increaseChild();
    root->list[0]->setText("first", false);
    root->list[1]->setText("second", false);
    std::ostringstream out;
    ASSERT_EQ(root->list.save(out), ModelRes_Success);

    // Both roots run under the same manager, so the copy gets a name of its own. Its list starts
    // empty, so the ids found after the load can come only from the saved text.
    VectorRoot other(&manager);
    ASSERT_EQ(other.startAsLocalServer("Model_VectorCopy", true), ModelRes_Success);
    std::istringstream in(out.str());
    ASSERT_EQ(other.list.load(in, false), ModelRes_Success);
    std::vector<unsigned short> otherIds;
    other.list.getChildIds(otherIds);
    EXPECT_EQ(otherIds, (std::vector<unsigned short>{0, 1}));
    EXPECT_STREQ(static_cast<char*>(other.list[1]->getMemory(ModelPartIndex_All)), "second");
}

// Four texts of 5 bytes take 32 bytes, not 20, because an element is given 8. An index past the
// end gives null. None of this needs a started root: a plain node serves as the parent.
TEST(ModelNodeArray, ElementsAreChildrenWithIdsFromZero)
{
    ModelNode top(nullptr, "top");
    ModelNodeArray<ModelLeafString<5>, 0> array(&top, "array", 4);
    std::vector<unsigned short> ids;
    array.getChildIds(ids);
    EXPECT_EQ(ids, (std::vector<unsigned short>{0, 1, 2, 3}));
    EXPECT_EQ(array.getMemorySize(ModelPartIndex_All), 32u);
    EXPECT_EQ(array.getElement(3)->getParentNode(), &array);
    EXPECT_EQ(array.getElement(4), nullptr);
}

} // namespace

} // namespace model_container_test
