// Leaf arrays and text leaves of the parameter models: clamping, comparing, forcing, and the update
// and reflect switches.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CmaTestSupport.h"
#include "cma/CustomModelRoot.h"
#include "cma/ModelParams.h"
#include "cma/WaveParameterModel.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "evtsrv/MemoryPool.h"

namespace model_params_test
{

namespace
{

using WaveKeybank8 = CMA::ParamSpecInterface<unsigned char, &CMA::waveKeybankParam8Spec, 19>;
using Log8 = CmaTest::UpdateLog<unsigned char>;
using LogText = CmaTest::UpdateLog<char*>;

// A model with one node: the 19 keybank leaves ("NOTE LIMIT LOW" 0..127, "VELOCITY LIMIT LOW"
// 1..127, ...) and a 10-byte text leaf.
class TestModel : public CMA::CustomModelRoot
{
public:
    // Parent of both leaves, so that one started model serves the array tests and the text tests.
    class Node : public ModelSrv::ModelNode
    {
    public:
        Node(ModelSrv::ModelPart* parent, const char* name)
            : ModelSrv::ModelNode(parent, name), spec(), param8(spec, this, "param8"), text(this, "text")
        {
        }
        // Must stay declared ahead of param8: members are built in declaration order, and param8's
        // constructor is handed this object.
        WaveKeybank8 spec;
        CMA::ModelParams<unsigned char> param8;
        // Ten bytes, so nine characters and the terminating zero.
        CMA::ModelLeafStr<10> text;
    };

    explicit TestModel(EvtSrv::EventPortManager* manager) : CMA::CustomModelRoot(manager), node(this, "node")
    {
    }
    // Stops here because the destructor body runs before node is destroyed, so the model is no
    // longer running when its leaves go away.
    ~TestModel() override { stop(true); }
    Node node;
};

// Gives each test a started local model with two logging updaters on the array. Both are needed to
// tell a change announced to all subscribers from one handed to the first alone.
class ModelParamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(model.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
        // The order of these two subscriptions matters: the reflect test expects the value in the
        // log subscribed first.
        array().subscribe(new CmaTest::RecordingUpdater<unsigned char>(first), false);
        array().subscribe(new CmaTest::RecordingUpdater<unsigned char>(second), false);
    }
    CMA::ModelParams<unsigned char>& array() { return model.node.param8; }
    unsigned char value(unsigned short index)
    {
        // 0xEE is 238, above anything the tests expect, so a read that fails to fill it cannot
        // pass for a stored value.
        unsigned char v = 0xEE;
        EXPECT_EQ(array().get(v, index, false), ModelSrv::ModelRes_Success);
        return v;
    }

    // Declared ahead of the model, which takes its address; destruction runs the other way round,
    // so the model stops while the manager still exists.
    EvtSrv::EventPortManager manager;
    TestModel model{&manager};
    Log8 first;
    Log8 second;
};

TEST_F(ModelParamsTest, OutOfRangeValueIsClampedStoredAndReported)
{
    // Clamping is not an error: the call answers success, and the updaters hear the stored 127,
    // not the 200 that was asked for.
    EXPECT_EQ(array().set(200, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(0), 127);
    ASSERT_EQ(first.updates.size(), 1u);
    EXPECT_EQ(first.updates[0].first, 0);
    EXPECT_EQ(first.updates[0].second, 127);
    EXPECT_EQ(second.updates.size(), 1u);

    // The lower bound works the same way: 0 is raised to 1.
    EXPECT_EQ(array().set(0, 2, false), ModelSrv::ModelRes_Success); // "VELOCITY LIMIT LOW" 1..127
    EXPECT_EQ(value(2), 1);
}

TEST_F(ModelParamsTest, EqualValueIsReportedOnlyWhenForced)
{
    ASSERT_EQ(array().set(40, 1, false), ModelSrv::ModelRes_Success);
    // Drops the report of the first 40, so whatever is logged from here on comes from the repeated
    // writes.
    first.clear();
    EXPECT_EQ(array().set(40, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_TRUE(first.updates.empty());
    // Force skips the comparison with the stored value, so the same 40 is reported again.
    EXPECT_EQ(array().set(40, 1, true), ModelSrv::ModelRes_Success);
    ASSERT_EQ(first.updates.size(), 1u);
    EXPECT_EQ(first.updates[0].second, 40);
}

TEST_F(ModelParamsTest, IncrementAtTheMaximumKeepsTheValue)
{
    ASSERT_EQ(array().set(127, 0, false), ModelSrv::ModelRes_Success);
    first.clear();
    // A step past the maximum still answers success. The value stays 127, so without force there
    // is nothing to report.
    EXPECT_EQ(array().inc(0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(0), 127);
    EXPECT_TRUE(first.updates.empty());
    EXPECT_EQ(array().inc(0, true), ModelSrv::ModelRes_Success);
    EXPECT_EQ(first.updates.size(), 1u);
    EXPECT_EQ(array().dec(0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(0), 126);
}

TEST_F(ModelParamsTest, UpdateOffDropsValuesButAnswersSuccess)
{
    ASSERT_EQ(array().set(10, 0, false), ModelSrv::ModelRes_Success);
    first.clear();
    array().setUpdate(false);
    // Force overrides the comparison but not the switch: 99 is neither stored nor reported.
    EXPECT_EQ(array().set(99, 0, true), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(0), 10);
    EXPECT_TRUE(first.updates.empty());
    array().setUpdate(true);
    // The value dropped while the switch was off is not caught up on; it has to be set again.
    EXPECT_EQ(array().set(99, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(0), 99);
}

// The block is read twice from the same holder, first with updates off and then on, and both reads
// must end at the same offset.
TEST_F(ModelParamsTest, UpdateOffStillConsumesAWholeBlockFromAHolder)
{
    // A block of all 19 values, written by a second model.
    EvtSrv::EventPortManager otherManager;
    TestModel source(&otherManager);
    ASSERT_EQ(source.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
    // 5 is written to every leaf, but a leaf with a smaller range keeps its own limit, as leaf 11
    // does with 2.
    for (unsigned short i = 0; i < 19; ++i)
        ASSERT_EQ(source.node.param8.set(5, i, false), ModelSrv::ModelRes_Success);
    EvtSrv::MemoryHolder holder(256);
    ASSERT_EQ(source.node.param8.serialize(holder, ModelSrv::ModelPartIndex_All), ModelSrv::ModelRes_Success);
    // Where the block ends, and so where a reader has to stand once it has taken all of it.
    const unsigned int end = holder.getOffset();

    array().setUpdate(false);
    // Back to the first byte behind the holder's header, where the block begins.
    ASSERT_EQ(holder.seek(EvtSrv::MemoryHolder::HeaderSize, 0), 0);
    EXPECT_EQ(array().deserialize(holder, ModelSrv::ModelPartIndex_All, &model, false),
              ModelSrv::ModelRes_Success);
    // The values are dropped but still read past. Stopping short would make whatever follows in
    // the holder be read from the wrong place.
    EXPECT_EQ(holder.getOffset(), end);
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(value(2), 0); // never written: the image as laid out
    EXPECT_TRUE(first.updates.empty());

    array().setUpdate(true);
    // The first pass used up the block, so the holder is rewound before the second.
    ASSERT_EQ(holder.seek(EvtSrv::MemoryHolder::HeaderSize, 0), 0);
    EXPECT_EQ(array().deserialize(holder, ModelSrv::ModelPartIndex_All, &model, false),
              ModelSrv::ModelRes_Success);
    EXPECT_EQ(holder.getOffset(), end);
    EXPECT_EQ(value(0), 5);
    EXPECT_EQ(value(1), 5);
    EXPECT_EQ(value(11), 2); // "SAMPLE BLOCK COUNT" clamped to its maximum
}

TEST_F(ModelParamsTest, ReflectHandsTheValueToTheFirstUpdaterOnly)
{
    // Stores 10 first, so that the check at the end can tell an untouched leaf from one that took
    // 55.
    ASSERT_EQ(array().set(10, 3, false), ModelSrv::ModelRes_Success);
    first.clear();
    second.clear();
    array().setReflect(true);
    EXPECT_EQ(array().set(55, 3, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(first.updates.size(), 1u);
    EXPECT_EQ(first.updates[0].first, 3);
    EXPECT_EQ(first.updates[0].second, 55);
    EXPECT_TRUE(second.updates.empty());
    // The updater got 55 but the model still holds 10: in this mode a write is passed on, not
    // stored.
    EXPECT_EQ(value(3), 10);
}

TEST_F(ModelParamsTest, ReflectWithoutUpdatersChangesNothing)
{
    // Takes away the updaters from SetUp, so a reflected value has nobody to go to. The write
    // still answers success and the leaf keeps its 0.
    ASSERT_EQ(array().unsubscribe(nullptr, true), ModelSrv::ModelRes_Success);
    array().setReflect(true);
    EXPECT_EQ(array().set(55, 3, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(3), 0);
}

TEST_F(ModelParamsTest, IndexOutsideTheArrayIsRefused)
{
    // 19 is the first index past the end, as the leaves run from 0 to 18. Force does not get
    // around the check either.
    EXPECT_NE(array().set(1, 19, false), ModelSrv::ModelRes_Success);
    EXPECT_NE(array().set(1, 500, true), ModelSrv::ModelRes_Success);
    EXPECT_TRUE(first.updates.empty());
}

TEST_F(ModelParamsTest, AWholeImageIsCorrectedLeafByLeafAndOnlyChangedLeavesAreReported)
{
    // Every leaf in range first: a leaf still at its raw 0 below its minimum would be raised and reported.
    array().initializeLeaves(false);
    // Leaves 0, 1 and 2 now hold 10, 20 and 30, all different from their initial values and from
    // one another.
    for (unsigned short i = 0; i < 3; ++i)
        ASSERT_EQ(array().set(static_cast<unsigned char>(10 * (i + 1)), i, false),
                  ModelSrv::ModelRes_Success);
    unsigned char image[19] = {};
    // One byte per leaf, so the image position is the leaf index.
    ASSERT_EQ(array().serialize(image, ModelSrv::ModelPartIndex_All), 19u);
    first.clear();
    // 200 is clamped to 127, 20 is what leaf 1 holds, 0 is raised to leaf 2's minimum 1.
    image[0] = 200;
    image[2] = 0;
    array().setMemoryImage(image, sizeof image, false, ModelSrv::ModelPartIndex_All);
    // Leaf 0 goes from 10 to 127 and leaf 2 from 30 to 1. The other 17 equal what is stored and
    // stay silent.
    ASSERT_EQ(first.updates.size(), 2u);
    EXPECT_EQ(first.updates[0], (std::pair<unsigned short, unsigned char>{0, 127}));
    EXPECT_EQ(first.updates[1], (std::pair<unsigned short, unsigned char>{2, 1}));
    EXPECT_EQ(value(0), 127);
    EXPECT_EQ(value(1), 20);
    EXPECT_EQ(value(2), 1);

    first.clear();
    // The image still holds the raw 200 and 0, which clamp to what is already stored. With force,
    // all 19 leaves are reported, in index order.
    array().setMemoryImage(image, sizeof image, true, ModelSrv::ModelPartIndex_All);
    ASSERT_EQ(first.updates.size(), 19u);
    for (unsigned short i = 0; i < 19; ++i)
        EXPECT_EQ(first.updates[i].first, i);
}

TEST_F(ModelParamsTest, InitializeLeavesWritesEveryInitialValue)
{
    array().initializeLeaves(true);
    // Forced, so leaves whose initial value equals the raw 0 are reported too.
    EXPECT_EQ(first.updates.size(), 19u);
    EXPECT_EQ(value(2), 1);
    EXPECT_EQ(value(11), 1);
    first.clear();
    // The leaves already hold their initial values, so the unforced call finds no change.
    array().initializeLeaves(false);
    EXPECT_TRUE(first.updates.empty());
}

TEST_F(ModelParamsTest, TextLeafFollowsTheSwitches)
{
    LogText texts;
    model.node.text.subscribe(new CmaTest::RecordingUpdater<char*>(texts), false);
    ASSERT_EQ(model.node.text.setText("abc", false), ModelSrv::ModelRes_Success);
    // Has to be as large as the leaf, terminating zero included.
    char stored[10];
    ASSERT_EQ(model.node.text.getText(stored, false), ModelSrv::ModelRes_Success);
    EXPECT_STREQ(stored, "abc");
    ASSERT_EQ(texts.texts.size(), 1u);

    model.node.text.setUpdate(false);
    // As with the array, force does not get past the update switch.
    EXPECT_EQ(model.node.text.setText("xyz", true), ModelSrv::ModelRes_Success);
    ASSERT_EQ(model.node.text.getText(stored, false), ModelSrv::ModelRes_Success);
    EXPECT_STREQ(stored, "abc");

    model.node.text.setUpdate(true);
    model.node.text.setReflect(true);
    texts.clear();
    // Nine characters, the most the leaf can hold, so the updater is expected to get the text
    // whole while the leaf keeps "abc".
    EXPECT_EQ(model.node.text.setText("reflected", false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(texts.texts.size(), 1u);
    EXPECT_EQ(texts.texts[0], "reflected");
    ASSERT_EQ(model.node.text.getText(stored, false), ModelSrv::ModelRes_Success);
    EXPECT_STREQ(stored, "abc");

    // A text longer than the leaf keeps its first nine characters.
    model.node.text.setReflect(false);
    EXPECT_EQ(model.node.text.setText("0123456789abc", false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(model.node.text.getText(stored, false), ModelSrv::ModelRes_Success);
    EXPECT_STREQ(stored, "012345678");
}

// A client copy holds memory of its own, but a write on it is the server's to store and announce: the
// client's array must not keep the value to itself.
TEST(ModelParamsClient, AWriteOnAClientCopyIsStoredAndAnnouncedByTheServer)
{
    // Server and client share this manager. It is declared first and so outlives them both.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    TestModel server(&manager);
    ASSERT_EQ(server.startAsServer("Model_ParamsTestServer", false, EvtSrv::MemoryPool::HeapMemory()),
              ModelSrv::ModelRes_Success);
    Log8 heard;
    // Subscribed on the server's array, since the server is the one that has to announce the
    // write.
    server.node.param8.subscribe(new CmaTest::RecordingUpdater<unsigned char>(heard), false);
    TestModel client(&manager);
    // The local client start comes before the connection to the named server.
    ASSERT_EQ(client.startAsLocalClient(false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(client.startAsClient("Model_ParamsTestServer", ModelSrv::ModelRoot::CachePeriod_Stop,
                                   EvtSrv::ConBehave_Void),
              ModelSrv::ModelRes_Success);

    // The client answers success for a value out of range; the limit shows in what the server
    // stores.
    EXPECT_EQ(client.node.param8.set(200, 0, false), ModelSrv::ModelRes_Success); // "NOTE LIMIT LOW" 0..127
    unsigned char stored = 0;
    // Read at once, with no wait: the test relies on set() returning only after the server has
    // stored the value.
    ASSERT_EQ(server.node.param8.get(stored, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(stored, 127);
    ASSERT_EQ(heard.updates.size(), 1u);
    EXPECT_EQ(heard.updates[0], (std::pair<unsigned short, unsigned char>{0, 127}));
    // The client is stopped while the server is still running.
    EXPECT_EQ(client.stop(true), ModelSrv::ModelRes_Success);
}

// The index and value are valid, so the missing parent alone makes the write fail. The element
// count is still answered, as it comes from the spec.
TEST(ModelParamsDetached, SetWithoutARootFails)
{
    WaveKeybank8 spec;
    CMA::ModelParams<unsigned char> detached(spec, nullptr, "param8");
    EXPECT_EQ(detached.set(3, 0, false), ModelSrv::ModelRes_StructureFailed);
    EXPECT_EQ(detached.getElementSum(), 19);
}

} // namespace

} // namespace model_params_test
