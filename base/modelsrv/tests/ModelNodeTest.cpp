/*
 * Exercises a tree node and its leaves mostly without a root: memory layout, child ids, the text
 * and payload forms, update routing and raw memory images. Leaves attach themselves to their node
 * when constructed, and init then gives each its place in one buffer. Tests write values straight
 * into that memory, serialize the node, and read the result into a second tree. The tables of bad
 * input check the result code, the captured error text, the leaf memory and the update log
 * together, because a refused read must leave no trace in the tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNode.h"

namespace model_node_test
{

using namespace ModelSrvTest;
namespace
{

using namespace ModelSrv;
using namespace std::string_literals;

// A node with three leaves of sizes 1, 2 and 5 over a buffer of its own (no root).
struct SmallTree
{
    // Runs after all members are constructed, so the three leaves are attached by the time the
    // node hands out addresses.
    SmallTree() { node.init(image); }
    // Starts as zeros, so a leaf that nothing was stored in reads as 0 and the gaps between leaves
    // compare equal in two trees.
    unsigned char image[16] = {};
    // Declared before the leaves, which attach to it when constructed and detach when destroyed.
    // It therefore has to exist longer than they do.
    ModelNode node{nullptr, "node"};
    ModelLeaf<unsigned char> a{&node, "a"};
    ModelLeaf<unsigned short> b{&node, "b"};
    ModelLeafString<5> c{&node, "c"};
    UpdaterLog log;

    // All three leaves write to one log, so an empty log proves that none of them sent an update.
    void watchAll()
    {
        a.subscribe(new RecordingUpdater<unsigned char>(log), false);
        b.subscribe(new RecordingUpdater<unsigned short>(log), false);
        c.subscribe(new RecordingUpdater<char*>(log), false);
    }
    unsigned short valueB()
    {
        unsigned short v;
        // Copies the two bytes in the machine's own byte order, without relying on the alignment
        // of the buffer.
        std::memcpy(&v, b.getMemory(ModelPartIndex_All), 2);
        return v;
    }
};

// Each child's size is rounded up to a multiple of 4: 1 and 2 take 4 bytes each and 5 takes 8,
// which makes 16.
TEST(ModelNodeLayout, ChildrenOfSizes1_2_5TakeSixteenBytesAtOffsets0_4_8)
{
    ModelNode node(nullptr, "node");
    ModelLeaf<unsigned char> a(&node, "a");
    ModelLeaf<unsigned short> b(&node, "b");
    ModelLeafString<5> c(&node, "c");
    unsigned char image[16];

    // The size is known before init, so a caller can use it to allocate the buffer that init is
    // given.
    EXPECT_EQ(node.getMemorySize(ModelPartIndex_All), 16u);
    EXPECT_EQ(node.init(image), 16u);
    EXPECT_EQ(a.getMemory(ModelPartIndex_All), image + 0);
    EXPECT_EQ(b.getMemory(ModelPartIndex_All), image + 4);
    EXPECT_EQ(c.getMemory(ModelPartIndex_All), image + 8);
    // Ids follow the order in which the children were constructed.
    EXPECT_EQ(a.getId(), 0);
    EXPECT_EQ(b.getId(), 1);
    EXPECT_EQ(c.getId(), 2);
    EXPECT_EQ(c.getParentNode(), &node);
}

// The ids above the highest one held are free again once their children are gone: an emptied node numbers
// its children from 0, one cut back from where they end; a gap among them is left while ids are left.
TEST(ModelNodeChildren, RemoveOfAStrangerFailsAndTheIdsAboveTheLastHeldAreFreeAgain)
{
    ModelNode node(nullptr, "node");
    ModelLeaf<unsigned char> stranger(nullptr, "x");
    // The leaf has no parent, so the node cannot find it among its children.
    EXPECT_EQ(node.remove(&stranger), ModelRes_StructureFailed);
    {
        ModelLeaf<unsigned char> first(&node, "first");
        EXPECT_EQ(first.getId(), 0);
    } // destroying a child detaches it
    EXPECT_TRUE(node.getChildren().empty());
    std::vector<std::unique_ptr<ModelLeaf<unsigned char>>> leaves;
    for (int i = 0; i < 4; ++i)
        leaves.push_back(std::make_unique<ModelLeaf<unsigned char>>(&node, nullptr));
    EXPECT_EQ(leaves[0]->getId(), 0);
    EXPECT_EQ(leaves[3]->getId(), 3);
    // With 3 and 2 gone the highest id held is 1, so the next child gets 2.
    leaves[3].reset();
    leaves[2].reset();
    leaves.push_back(std::make_unique<ModelLeaf<unsigned char>>(&node, nullptr));
    EXPECT_EQ(leaves.back()->getId(), 2);
    // Id 1 is now a gap below the held id 2, so the next child gets 3 and a lookup of 1 finds
    // nothing.
    leaves[1].reset();
    leaves.push_back(std::make_unique<ModelLeaf<unsigned char>>(&node, nullptr));
    EXPECT_EQ(leaves.back()->getId(), 3);
    EXPECT_EQ(node.getChildPart(1), nullptr);
    EXPECT_EQ(node.getChildPart(3), leaves.back().get());
}

// A node that places children with ids of their own, as a client mirror or a load naming ids does.
class PlacingNode : public ModelNode
{
public:
    using ModelNode::ModelNode;
    // Opens attachChild to the tests, so that they can choose an id, even one already held by
    // another child.
    void place(ModelPart& child, unsigned short childId) { attachChild(&child, childId); }
    // Moves the numbering on, which lets a test reach the last ids without adding thousands of
    // children.
    void numberFrom(unsigned short next) { setNextChildId(next); }
};

// Once every id up to the last was given out, an add takes the lowest id no child holds, and the children are
// still found by their ids; a node holding every id takes no child more: the child stays outside it, without
// an id (the last id was given out again as "none", and the next one as a second 0).
TEST(ModelNodeChildren, PastTheLastIdTheLowestFreeOneIsTakenAndAFullNodeTakesNoMore)
{
    PlacingNode node(nullptr, "node");
    std::vector<std::unique_ptr<ModelLeaf<unsigned char>>> leaves;
    // The returned pointer stays valid while leaves owns the leaf: growing the vector moves the
    // owning pointers, not the leaves themselves.
    const auto add = [&]
    {
        leaves.push_back(std::make_unique<ModelLeaf<unsigned char>>(&node, nullptr));
        return leaves.back().get();
    };
    for (int i = 0; i < 3; ++i)
        add();
    leaves[1].reset();
    // Ids 0 and 2 are held at this point. The next add takes 0xFFFE, the last usable id. After
    // that the lowest free ones are used: 1 first, then 3, because 2 is taken.
    node.numberFrom(0xFFFE);
    ModelPart* last = add();
    ModelPart* gap = add();
    ModelPart* next = add();
    EXPECT_EQ(last->getId(), 0xFFFE);
    EXPECT_EQ(gap->getId(), 1);
    EXPECT_EQ(next->getId(), 3);
    EXPECT_EQ(node.getChildPart(0xFFFE), last);
    EXPECT_EQ(node.getChildPart(1), gap);
    EXPECT_EQ(node.getChildPart(3), next);
    // The value that stands for "no id" must not lead to a child.
    EXPECT_EQ(node.getChildPart(ModelPartId_Void), nullptr);

    // Destroys the newest leaf first, an order that clearing the vector would not promise.
    const auto removeAll = [&]
    {
        while (!leaves.empty())
            leaves.pop_back();
    };
    removeAll();
    ASSERT_TRUE(node.getChildren().empty());
    // The emptied node numbers from 0 again, so 65535 adds hand out 0 to 0xFFFE and leave no id
    // free.
    for (unsigned int i = 0; i < ModelPartId_Void; ++i)
        add();
    EXPECT_EQ(leaves.back()->getId(), 0xFFFE);
    ModelPart* refused = add();
    EXPECT_EQ(refused->getId(), ModelPartId_Void);
    EXPECT_EQ(refused->getParentNode(), nullptr);
    EXPECT_EQ(node.getChildren().size(), static_cast<size_t>(ModelPartId_Void));
    // Destroys the refused leaf. In the rest, position and id agree, so resetting position 100
    // frees id 100, which is then the one id an add can take.
    leaves.pop_back();
    leaves[100].reset();
    EXPECT_EQ(add()->getId(), 100);
    removeAll();
}

// Lookups by id answer the first child, in child order, that has the id, whatever order the ids came in.
struct LookupRow
{
    // Becomes the suffix of the test's name.
    const char* name;
    std::vector<int> ids;    // in child order; -1 adds the next child the node numbers itself
    std::vector<int> remove; // positions (in child order as placed) of the children taken out again
};

class ModelNodeLookup : public testing::TestWithParam<LookupRow>
{
};

// The expected child comes from a plain walk over the child list, so whatever way getChildPart
// searches is compared with the simple definition.
TEST_P(ModelNodeLookup, FindsTheFirstChildOfEachIdAndNothingForOthers)
{
    const LookupRow& row = GetParam();
    PlacingNode node(nullptr, "node");
    std::vector<std::unique_ptr<ModelLeaf<unsigned char>>> leaves;
    for (int id : row.ids)
    {
        if (id < 0)
            leaves.push_back(std::make_unique<ModelLeaf<unsigned char>>(&node, nullptr));
        else
        {
            // Constructed without a parent, so that place does the attaching and the node does not
            // number the leaf first.
            leaves.push_back(std::make_unique<ModelLeaf<unsigned char>>(nullptr, nullptr));
            node.place(*leaves.back(), static_cast<unsigned short>(id));
        }
    }
    // Positions refer to leaves, which keeps the removed ones, so earlier removals do not shift
    // later positions. A removed leaf is detached but stays alive.
    for (int position : row.remove)
        ASSERT_EQ(node.remove(leaves[static_cast<size_t>(position)].get()), ModelRes_Success);
    // Goes past 60, the highest id in the rows, so ids that no child holds are looked up too.
    for (unsigned int id = 0; id < 70; ++id)
    {
        ModelPart* first = nullptr;
        for (ModelPart* child : node.getChildren())
            if (child->getId() == id)
            {
                first = child;
                break;
            }
        EXPECT_EQ(node.getChildPart(static_cast<unsigned short>(id)), first) << "id " << id;
    }
    EXPECT_EQ(node.getChildPart(ModelPartId_Void), nullptr);
}

// The rows mix ids that match their position with ids that do not. In SharedIdAtItsOwnPlace the
// ids are 0, 2, 2, 3: position 2 does hold id 2, but the right answer is the child at position 1.
// In SharedIdTakenOut the first holder of id 1 is removed, so the second must be found.
// OutOfOrderUntilTheStrayGoes leaves 5, 6, 7, which is in order again.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModelNodeLookup,
    testing::Values(LookupRow{"Empty", {}, {}}, LookupRow{"NumberedByTheNode", {-1, -1, -1, -1, -1}, {}},
                    LookupRow{"WithGapsAfterRemovals", {-1, -1, -1, -1, -1, -1}, {0, 2, 5}},
                    LookupRow{"PlacedAbove", {3, 7, 9, 60}, {}},
                    LookupRow{"PlacedOutOfOrder", {5, 1, 3, 0}, {}},
                    LookupRow{"OutOfOrderUntilTheStrayGoes", {5, 1, 6, 7}, {1}},
                    LookupRow{"SharedIds", {0, 1, 1, 2, 2, 2, 4}, {}},
                    LookupRow{"SharedIdAtItsOwnPlace", {0, 2, 2, 3}, {}},
                    LookupRow{"SharedIdsOutOfOrder", {4, 2, 4, 2, 0}, {}},
                    LookupRow{"SharedIdTakenOut", {0, 1, 1, 2}, {1}},
                    LookupRow{"NodeNumbersAfterPlaced", {0, 1, 2, -1, -1}, {}}),
    [](const testing::TestParamInfo<LookupRow>& info) { return std::string(info.param.name); });

// ----- text form -----

TEST(ModelNodeText, EmptyNodeIsTagZeroAndDelimiter)
{
    ModelNode node(nullptr, "node");
    std::ostringstream out;
    EXPECT_EQ(node.serialize(out, ModelPartIndex_All), ModelRes_Success);
    // The s suffix keeps the zero byte, where a plain literal would end at it and compare as an
    // empty text.
    EXPECT_EQ(out.str(), "\x00\n"s);
}

TEST(ModelNodeText, NamedChildIsTagOneNameAndValue)
{
    // Two leaves of one byte take 4 bytes each.
    unsigned char image[8] = {};
    ModelNode node(nullptr, "node");
    ModelLeaf<unsigned char> volume(&node, "volume");
    ModelLeaf<unsigned char> nameless(&node, nullptr);
    node.init(image);
    *static_cast<unsigned char*>(volume.getMemory(ModelPartIndex_All)) = 100;
    *static_cast<unsigned char*>(nameless.getMemory(ModelPartIndex_All)) = 7;

    std::ostringstream out;
    EXPECT_EQ(node.serialize(out, ModelPartIndex_All), ModelRes_Success);
    // Tag 1 is followed by a name and tag 2 by an id, used for the child that has no name; it is
    // the second child, so its id is 1. Tag 0 closes the node. Tags are raw bytes, while ids and
    // values are decimal text.
    EXPECT_EQ(out.str(), "\x01\nvolume\n100\n\x02\n1\n7\n\x00\n"s);
}

TEST(ModelNodeText, RoundTripRestoresEveryChild)
{
    SmallTree source;
    source.a.getMemory(ModelPartIndex_All);
    *static_cast<unsigned char*>(source.a.getMemory(ModelPartIndex_All)) = 200;
    // 513 is 0x0201, so its two bytes differ and a lost or swapped byte would show.
    unsigned short b = 513;
    std::memcpy(source.b.getMemory(ModelPartIndex_All), &b, 2);
    // Four letters and the terminator fill the leaf's five bytes exactly.
    std::memcpy(source.c.getMemory(ModelPartIndex_All), "abcd", 5);
    std::ostringstream out;
    ASSERT_EQ(source.node.serialize(out, ModelPartIndex_All), ModelRes_Success);

    SmallTree target;
    std::istringstream in(out.str());
    ASSERT_EQ(target.node.deserialize(in, ModelPartIndex_All, nullptr, false), ModelRes_Success);
    // Compares the gaps as well as the values; they are zero in both trees.
    EXPECT_EQ(std::memcmp(source.image, target.image, 16), 0);
}

struct TextReadCase
{
    const char* name;
    // Held as a std::string because the text may contain zero bytes.
    std::string text;
    unsigned int result;
    const char* message; // expected in the error stream, or empty
};

class ModelNodeTextRead : public ::testing::TestWithParam<TextReadCase>
{
};

// Every row starts with a good value 9 for leaf a and fails later. Finding a still 0 shows that
// values are held back until the whole text has been accepted.
TEST_P(ModelNodeTextRead, RefusesBadInputWithoutStoringAnything)
{
    const TextReadCase& row = GetParam();
    SmallTree tree;
    tree.watchAll();
    std::istringstream in(row.text);
    // Created before the read, so that it catches the message the read writes.
    ErrorCapture errors;
    EXPECT_EQ(tree.node.deserialize(in, ModelPartIndex_All, nullptr, false), row.result);
    // An empty expected message is found in any text, so those rows check the result code alone.
    EXPECT_NE(errors.text().find(row.message), std::string::npos) << errors.text();
    EXPECT_EQ(*static_cast<unsigned char*>(tree.a.getMemory(ModelPartIndex_All)), 0);
    EXPECT_TRUE(tree.log.updates.empty());
}

// In ChildLeftOut only a is given, so b and c make the remaining 2. In the last row "abcde" needs
// six bytes with its terminator and the leaf has five. The messages are matched to the character,
// so a change of wording in the node has to be repeated here.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModelNodeTextRead,
    ::testing::Values(
        TextReadCase{"UnknownTag", "\x01\na\n9\n\x05\n"s, ModelRes_UnknownError,
                     "ModelNode::deserialize :: can't understand a part tag. / type [5]\n"},
        TextReadCase{"UnknownName", "\x01\na\n9\n\x01\nzz\n1\n"s, ModelRes_NoId,
                     "ModelNode::deserialize :: don't have a child part. / name [zz]\n"},
        TextReadCase{"UnknownId", "\x01\na\n9\n\x02\n7\n1\n"s, ModelRes_NoId,
                     "ModelNode::deserialize :: don't have a child part. / id [7]\n"},
        TextReadCase{"ChildLeftOut", "\x01\na\n9\n\x00\n"s, ModelRes_StructureFailed,
                     "ModelNode::deserialize :: couldn't decode some child parts. / remain [2]\n"},
        TextReadCase{"TextTooLongForItsLeaf", "\x01\na\n9\n\x01\nb\n2\n\x01\nc\n5\nabcde\n\x00\n"s,
                     ModelRes_OutOfRange, ""}),
    [](const ::testing::TestParamInfo<TextReadCase>& info) { return std::string(info.param.name); });

// ----- payload form -----

TEST(ModelNodePayload, WritesIdTaggedChildrenEndedByTheEndMark)
{
    SmallTree tree;
    *static_cast<unsigned char*>(tree.a.getMemory(ModelPartIndex_All)) = 0x11;
    // Two different bytes, so the expected 0x33, 0x22 pins down the low byte first.
    unsigned short b = 0x2233;
    std::memcpy(tree.b.getMemory(ModelPartIndex_All), &b, 2);
    std::memcpy(tree.c.getMemory(ModelPartIndex_All), "ab", 3);
    MemoryHolder out(0);
    ASSERT_EQ(tree.node.serialize(out, ModelPartIndex_All), ModelRes_Success);
    // Every id, value and length begins on a multiple of 4 and is padded with zeros. The length 3
    // of the text counts its terminator, so "ab" takes three bytes and one of padding.
    const std::vector<unsigned char> expected = {0x00, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, // id 0, u8
                                                 0x01, 0x00, 0x00, 0x00, 0x33, 0x22, 0x00, 0x00, // id 1, u16
                                                 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                                 'a',  'b',  0x00, 0x00,  // id 2, text
                                                 0xFF, 0xFF, 0x00, 0x00}; // end mark
    EXPECT_EQ(payloadBytes(out), expected);
}

TEST(ModelNodePayload, ChildrenMayComeInAnyOrderAndWithoutTheEndMark)
{
    SmallTree tree;
    PayloadBuilder p;
    // Children come as 2, 1, 0. The length 2 covers the letter and its terminator, and the end of
    // the data closes the list.
    p.u16(2).u32(2).bytes({'z', 0}).u16(1).u16(700).u16(0).u8(9); // no 0xFFFF at the end
    EXPECT_EQ(tree.node.deserialize(p.done(), ModelPartIndex_All, nullptr, false), ModelRes_Success);
    EXPECT_EQ(*static_cast<unsigned char*>(tree.a.getMemory(ModelPartIndex_All)), 9);
    EXPECT_EQ(tree.valueB(), 700);
    EXPECT_STREQ(static_cast<char*>(tree.c.getMemory(ModelPartIndex_All)), "z");
}

TEST(ModelNodePayload, BigEndianPayloadIsReadByItsMark)
{
    SmallTree tree;
    MemoryHolder big(EvtSrv::MemoryHolder::ByteOrder_Big, 64);
    // Written out byte by byte and copied in, so no conversion by the holder can hide a mistake in
    // the reading.
    const unsigned char bytes[] = {0x00, 0x01, 0, 0, 0x12, 0x34, 0, 0, 0xFF, 0xFF, 0, 0}; // id 1, 0x1234, end
    const unsigned int at = big.currentOffset(sizeof(bytes));
    std::memcpy(big.getBuffer() + at, bytes, sizeof(bytes));
    // Goes back to the first byte after the header, because deserialize reads from the current
    // position.
    big.seek(MemoryHolder::HeaderSize, 0);
    // Only child 1 given: the others are missing, so the read is refused; the id was read big-endian.
    ErrorCapture errors;
    EXPECT_EQ(tree.node.deserialize(big, ModelPartIndex_All, nullptr, false), ModelRes_StructureFailed);
    // Read low byte first, the id would be 256 and the error would be an unknown child. Two
    // children remaining means that id 1 was recognized.
    EXPECT_NE(errors.text().find("remain [2]"), std::string::npos);
    EXPECT_EQ(tree.valueB(), 0);
}

struct PayloadReadCase
{
    const char* name;
    // Each number fills a slot of its own whatever its width, so a one-byte value and a text
    // length can be written this way too.
    std::vector<unsigned short> slots; // each written as one u16 slot
    unsigned int result;
    const char* message;
};

class ModelNodePayloadRead : public ::testing::TestWithParam<PayloadReadCase>
{
};

// A payload that fails half-way stores nothing and sends no update (the updates would reach the
// instrument); the result codes are those of the failing step.
TEST_P(ModelNodePayloadRead, RefusesTheWholePayload)
{
    const PayloadReadCase& row = GetParam();
    SmallTree tree;
    tree.watchAll();
    PayloadBuilder p;
    // The row {0, 5, 1, 300, 0xFFFF} gives a the value 5 and b the value 300, then the end mark,
    // and leaves out c.
    for (unsigned short s : row.slots)
        p.u16(s);
    ErrorCapture errors;
    EXPECT_EQ(tree.node.deserialize(p.done(), ModelPartIndex_All, nullptr, false), row.result);
    EXPECT_NE(errors.text().find(row.message), std::string::npos) << errors.text();
    // Leaf a comes first with a good value in every row, so a 0 here shows that even the part read
    // before the failure was dropped.
    EXPECT_EQ(*static_cast<unsigned char*>(tree.a.getMemory(ModelPartIndex_All)), 0);
    EXPECT_EQ(tree.valueB(), 0);
    EXPECT_TRUE(tree.log.updates.empty());
}

// A child already given counts as no longer there, so RepeatedId fails with the same message as an
// unknown id. TextLongerThanItsLeaf announces 9 bytes and supplies none, yet the result is out of
// range, so the length is checked before the text is read. In MissingChild the full stop comes
// after the count, unlike in the message of the text form.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModelNodePayloadRead,
    ::testing::Values(
        PayloadReadCase{"UnknownId",
                        {0, 5, 9, 1},
                        ModelRes_NoId,
                        "ModelNode::deserialize :: don't have a child part. / id [9]\n"},
        PayloadReadCase{"RepeatedId",
                        {0, 5, 0, 6},
                        ModelRes_NoId,
                        "ModelNode::deserialize :: don't have a child part. / id [0]\n"},
        PayloadReadCase{"MissingChild",
                        {0, 5, 1, 300, 0xFFFF},
                        ModelRes_StructureFailed,
                        "ModelNode::deserialize :: couldn't decode some child parts / remain [1].\n"},
        PayloadReadCase{"TruncatedValue", {0, 5, 1}, ModelRes_StructureFailed, ""},
        PayloadReadCase{"TextLongerThanItsLeaf", {0, 5, 1, 300, 2, 9}, ModelRes_OutOfRange, ""}),
    [](const ::testing::TestParamInfo<PayloadReadCase>& info) { return std::string(info.param.name); });

// The holder is passed on with its position at the end of the saved data. The load succeeds
// because it goes back to the start itself, which deserialize leaves to its caller.
TEST(ModelNodePayload, LoadRewindsTheHolderAndSaveLeavesItsPosition)
{
    SmallTree source;
    *static_cast<unsigned char*>(source.a.getMemory(ModelPartIndex_All)) = 42;
    MemoryHolder holder(0);
    ASSERT_EQ(source.node.save(holder), ModelRes_Success);
    const unsigned int end = holder.getOffset();
    EXPECT_GT(end, MemoryHolder::HeaderSize); // not rewound by save

    SmallTree target;
    ASSERT_EQ(target.node.load(holder, false), ModelRes_Success);
    EXPECT_EQ(*static_cast<unsigned char*>(target.a.getMemory(ModelPartIndex_All)), 42);
}

// ----- update and event routing -----

struct RoutingCase
{
    const char* name;
    // Added to the leaf one by one before the update is sent; SubscriberId_Server stands for the
    // updaters in this process and 4 for a client.
    std::vector<unsigned short> subscribers;
    // SubscriberId_Void addresses everyone, any other id just that subscriber.
    unsigned short target;
    unsigned int result;
    int updaterCalls;
};

class ModelPartRouting : public ::testing::TestWithParam<RoutingCase>
{
};

TEST_P(ModelPartRouting, SendUpdateReachesTheRightSubscribers)
{
    const RoutingCase& row = GetParam();
    SmallTree tree;
    // Without a root, this does not list SubscriberId_Server as a subscriber. That is why the row
    // with 4 alone, aimed at the server id, calls no updater.
    tree.a.subscribe(new RecordingUpdater<unsigned char>(tree.log), false);
    for (unsigned short s : row.subscribers)
        tree.a.addSubscriber(s);
    unsigned char value = 3;
    EXPECT_EQ(tree.a.sendUpdate(&value, ModelPartIndex_All, nullptr, row.target), row.result);
    EXPECT_EQ(static_cast<int>(tree.log.updates.size()), row.updaterCalls);
}

// The tree has no root, so anything that must go to client 4 ends in StructureFailed. In
// AllWithRemoteNeedsTheRoot the updater in the process is still called once, so that failure does
// not mean nobody was told.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModelPartRouting,
    ::testing::Values(
        RoutingCase{"AllWithoutSubscribersStillUpdates", {}, SubscriberId_Void, ModelRes_Success, 1},
        RoutingCase{"AllWithInProcessOnly", {SubscriberId_Server}, SubscriberId_Void, ModelRes_Success, 1},
        RoutingCase{"AllWithRemoteNeedsTheRoot",
                    {SubscriberId_Server, 4},
                    SubscriberId_Void,
                    ModelRes_StructureFailed,
                    1},
        RoutingCase{
            "InProcessWhenSubscribed", {SubscriberId_Server}, SubscriberId_Server, ModelRes_Success, 1},
        RoutingCase{"InProcessWhenNotSubscribed", {4}, SubscriberId_Server, ModelRes_DoNothing, 0},
        RoutingCase{"OneClientNeedsTheRoot", {4}, 4, ModelRes_StructureFailed, 0}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return std::string(info.param.name); });

// The list keeps duplicates: after two adds of 3 and one remove, a single 3 is left. Each add
// therefore needs a remove of its own.
TEST(ModelPartSubscribers, RemoveTakesOneEntryAndAnAbsentIdDoesNothing)
{
    ModelLeaf<unsigned char> leaf(nullptr, "leaf");
    EXPECT_EQ(leaf.removeSubscriber(3), ModelRes_DoNothing); // no list yet
    leaf.addSubscriber(3);
    leaf.addSubscriber(3);
    EXPECT_EQ(leaf.removeSubscriber(3), ModelRes_Success);
    // The list may be null, as it is created on demand, so this has to hold before it is
    // dereferenced.
    ASSERT_NE(leaf.getSubscribers(), nullptr);
    EXPECT_EQ(*leaf.getSubscribers(), std::vector<unsigned short>{3});
    EXPECT_EQ(leaf.removeSubscriber(9), ModelRes_DoNothing);
}

} // namespace

namespace
{

using namespace ModelSrv;

// One image goes through the whole test: it is copied to a second tree, altered and offered with
// too small a size, then byte-swapped in place.
TEST(ModelNodeRaw, ImageRoundTripsAndInvertSwapsEachValue)
{
    SmallTree source;
    *static_cast<unsigned char*>(source.a.getMemory(ModelPartIndex_All)) = 0x7F;
    unsigned short b = 0x0102;
    std::memcpy(source.b.getMemory(ModelPartIndex_All), &b, 2);
    std::memcpy(source.c.getMemory(ModelPartIndex_All), "wxyz", 5);

    unsigned int size = 0;
    // The call reports the size through its first argument, and the caller has to release the
    // image with destroyMemoryImage.
    void* image = source.node.createMemoryImage(size, nullptr, ModelPartIndex_All);
    ASSERT_EQ(size, 16u);

    SmallTree target;
    target.watchAll();
    target.node.setMemoryImage(image, size, false, ModelPartIndex_All);
    EXPECT_EQ(std::memcmp(source.image, target.image, 16), 0);
    // One update for each leaf, since all three values differ from the zeros the target started
    // with.
    EXPECT_EQ(target.log.updates.size(), 3u);

    // A shorter image than the part's size is refused.
    target.log.updates.clear();
    // A new value for b is put into the image, so that wrongly accepting the short image would be
    // seen. The 8 bytes offered do cover b at offset 4, yet nothing of it may be stored.
    b = 0x0A0B;
    std::memcpy(static_cast<unsigned char*>(image) + 4, &b, 2);
    target.node.setMemoryImage(image, 8, false, ModelPartIndex_All);
    EXPECT_EQ(target.valueB(), 0x0102);
    EXPECT_TRUE(target.log.updates.empty());

    // Works on the image itself and returns the bytes covered. The two bytes of b change places,
    // 0x0A0B to 0x0B0A, while a single byte has nothing to swap.
    EXPECT_EQ(source.node.invertMemoryImageEndian(image, ModelPartIndex_All), 16u);
    unsigned short swapped = 0;
    std::memcpy(&swapped, static_cast<unsigned char*>(image) + 4, 2);
    EXPECT_EQ(swapped, 0x0B0A);
    EXPECT_EQ(static_cast<unsigned char*>(image)[0], 0x7F);
    EXPECT_EQ(std::memcmp(static_cast<unsigned char*>(image) + 8, "wxyz", 5), 0); // texts stay as they are
    ModelPart::destroyMemoryImage(image);
}

TEST(ModelNodeRaw, GapsBetweenChildrenAreZeroWhateverTheBufferHeld)
{
    SmallTree source;
    *static_cast<unsigned char*>(source.a.getMemory(ModelPartIndex_All)) = 0x7F;
    unsigned short b = 0x0102;
    std::memcpy(source.b.getMemory(ModelPartIndex_All), &b, 2);
    std::memcpy(source.c.getMemory(ModelPartIndex_All), "wxyz", 5);

    // A buffer of the image's size keeps its bytes through the growing step.
    void* used = std::malloc(16);
    // A filler other than zero, so that any gap the node does not clear shows up as 0xAA.
    std::memset(used, 0xAA, 16);
    unsigned int size = 0;
    // The buffer is handed over and may be replaced, so from here on just the returned pointer is
    // used and released.
    auto* image = static_cast<unsigned char*>(source.node.createMemoryImage(size, used, ModelPartIndex_All));
    ASSERT_EQ(size, 16u);

    // Values sit at offsets 0, 4 and 8; bytes 1 to 3, 6 to 7 and 13 to 15 are the gaps that must
    // be zero.
    unsigned char expected[16] = {0x7F, 0, 0, 0, 0, 0, 0, 0, 'w', 'x', 'y', 'z', 0, 0, 0, 0};
    // Copied from the variable so that the expectation follows the machine's own byte order.
    std::memcpy(expected + 4, &b, 2);
    EXPECT_EQ(std::vector<unsigned char>(image, image + 16),
              std::vector<unsigned char>(expected, expected + 16));
    ModelPart::destroyMemoryImage(image);
}

} // namespace

} // namespace model_node_test
