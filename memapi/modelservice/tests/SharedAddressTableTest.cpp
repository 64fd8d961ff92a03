/*
 * Checks that a memory API bound to a recorded address table answers like one filled by direct
 * registrations. Both ways are fed from the same list of steps, which names nodes by slot number;
 * the numbers become pointers into whichever tree is in use. The parameterised tests run the same
 * expectations for both ways, including registrations made afterwards and nodes that are
 * forgotten. The remaining tests cover bindings that are refused and one table shared by two
 * memory APIs.
 */
#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <vector>

#include "ModelServiceTestSupport.h"
#include "modelservice/SharedAddressTable.h"

namespace shared_address_table_test
{

using namespace modelservice_testing;

constexpr int kFailure = static_cast<int>(0x80000008u);

// One registration: a leaf on node slot `node` (0 plain8, 1 pitch, 2 plain16, 3 name), or a named address
// alone (node -1).
struct Step
{
    const char* block;
    const char* name;
    short element;
    short param;
    short channel;
    int node;
    // Position of the leaf inside its node. Steps with node -1 use neither this nor the channel.
    int index;
};

// Later leaves replace earlier ones at (10, 1, 0); plain8's leaf 0 gets a second address; block A and the
// name kX of element 11 are registered twice.
const Step kSteps[] = {
    {"A", "kX", 10, 0, 0, 0, 0},  {"A", "kY", 10, 1, 0, 0, 1},  {"A", "kY", 10, 1, 3, 0, 2},
    {"B", "kX", 12, 0, 0, 1, 1},  {"B", "kZ", 10, 1, 0, 2, 0},  {"C", "kX", 10, 2, 0, 0, 0},
    {"A", "kX", 11, 5, 0, -1, 0}, {"D", "kW", 11, 6, 0, -1, 0}, {"D", "kX", 11, 7, 0, -1, 0},
    {"E", "kS", 13, 0, 1, 3, 0},
};

// The position in this list is the slot number used by Step::node, and the list is also what gets
// bound to a table. The builder receives only node pointers, no slot numbers, and kSteps brings
// the nodes in for the first time in this same order: plain8, pitch, plain16, name. Keep the two
// orders equal when adding a step or a node.
std::vector<ModelSrv::ModelPart*> slotNodes(TestTree& tree)
{
    return {&tree.plain8, &tree.pitch, &tree.plain16, &tree.name};
}

void registerDirectly(ModelServiceIMemAPI& api, TestTree& tree)
{
    const std::vector<ModelSrv::ModelPart*> nodes = slotNodes(tree);
    for (const Step& s : kSteps)
    {
        // Tested before the node is looked up, since -1 converted to std::size_t would index far
        // outside the vector.
        if (s.node < 0)
            api.addNamedAddressMap(s.block, s.name, s.element, s.param);
        else
            api.addAssistantMap(s.block, s.name, s.element, s.param, s.channel,
                                nodes[static_cast<std::size_t>(s.node)], s.index);
    }
}

// Records the same steps as registerDirectly, in the same order. The order matters because a later
// leaf replaces an earlier one at an address, while the first address of a block or name stays.
std::shared_ptr<const SharedAddressTable> recordTable(TestTree& tree)
{
    const std::vector<ModelSrv::ModelPart*> nodes = slotNodes(tree);
    SharedAddressTable::Builder builder;
    for (const Step& s : kSteps)
    {
        if (s.node < 0)
            builder.addNamedAddress(s.block, s.name, s.element, s.param);
        else
            builder.addLeaf(s.block, s.name, s.element, s.param, s.channel,
                            nodes[static_cast<std::size_t>(s.node)], s.index);
    }
    return builder.make();
}

// A memory API filled either directly or through a table recorded from another tree of the same shape.
class SharedAddressTableTest : public ::testing::TestWithParam<bool>, public TreeFixture
{
protected:
    void SetUp() override
    {
        api.start();
        if (GetParam())
        {
            // This tree lives only until the end of the block, whereas the bound table is used for
            // the whole test. The expected pointers therefore belong to the fixture's own tree and
            // not to the one the table was recorded from.
            TreeFixture recordedFrom;
            std::shared_ptr<const SharedAddressTable> table = recordTable(*recordedFrom.tree);
            ASSERT_NE(table, nullptr);
            // Seven steps register a leaf, but they use only four different nodes.
            EXPECT_EQ(table->slotCount(), 4);
            ASSERT_TRUE(api.bindAddressTable(table, slotNodes(*tree)));
        }
        else
        {
            registerDirectly(api, *tree);
        }
    }
    void TearDown() override { api.stop(); }

    void expectLeaf(short element, short param, short channel, ModelSrv::ModelPart* node, int index)
    {
        SCOPED_TRACE(testing::Message() << element << "/" << param << "/" << channel);
        const TMemLeaf leaf = api.leafFromAddress(element, param, channel);
        EXPECT_EQ(leaf.node, node);
        // For an address without a leaf only the null node counts; the index passed by the caller
        // is then a filler.
        if (node)
            EXPECT_EQ(leaf.index, index);
    }
    // A leaf without an address answers (0, 0, 0), so passing three zeros expects "not mapped".
    void expectAddress(ModelSrv::ModelPart* node, int index, short element, short param, short channel)
    {
        SCOPED_TRACE(testing::Message() << "leaf " << index);
        const IMemAPI::TSingleBaseAddress address = api.addressFromLeaf(TMemLeaf{node, index});
        EXPECT_EQ(address.element, element);
        EXPECT_EQ(address.param, param);
        EXPECT_EQ(address.channel, channel);
    }

    TestMemAPI api;
};

TEST_P(SharedAddressTableTest, LaterLeavesWinAndFirstNamesAndAddressesStay)
{
    expectLeaf(10, 0, 0, &tree->plain8, 0);
    // plain8's leaf 1 was registered here first and plain16's leaf 0 later, so the later one
    // answers.
    expectLeaf(10, 1, 0, &tree->plain16, 0);
    expectLeaf(10, 1, 3, &tree->plain8, 2);
    expectLeaf(10, 2, 0, &tree->plain8, 0);
    expectLeaf(12, 0, 0, &tree->pitch, 1);
    expectLeaf(13, 0, 1, &tree->name, 0);
    // Channels 0 and 3 of (10, 1) are mapped, yet the channel between them has no leaf. The next
    // address is known by name only and has no leaf either.
    expectLeaf(10, 1, 1, nullptr, 0);
    expectLeaf(11, 5, 0, nullptr, 0);

    // Leaf 0 of plain8 is also at (10, 2, 0), but its first address is the answer. Other lookups
    // lie between that of (10, 2, 0) and this question; the next test notes why such an order
    // matters.
    expectAddress(&tree->plain8, 0, 10, 0, 0);
    // Its address holds plain16 now, yet the leaf keeps it.
    expectAddress(&tree->plain8, 1, 10, 1, 0);
    expectAddress(&tree->plain16, 0, 10, 1, 0);
    expectAddress(&tree->plain16, 1, 0, 0, 0);
    expectAddress(&tree->bare8, 0, 0, 0, 0);

    struct Name
    {
        const char* block;
        const char* name;
        bool found;
        short element;
        short param;
    };
    // The search goes in two stages: the block gives its first element, then the name is looked up
    // within that element. So "A"/"kZ" succeeds although kZ was registered under block B, since A
    // leads to 10 and kZ is param 1 there. "D"/"kX" leads to 11 and gives param 5, the first kX of
    // that element, not 7. "B"/"kZ" fails in the second stage, with the element already written as
    // 12 and the param untouched; "Q" fails in the first and writes nothing.
    const Name names[] = {{"A", "kY", true, 10, 1},  {"A", "kZ", true, 10, 1}, {"B", "kX", true, 12, 0},
                          {"D", "kW", true, 11, 6},  {"D", "kX", true, 11, 5}, {"B", "kZ", false, 12, -1},
                          {"Q", "kX", false, -1, -1}};
    for (const Name& n : names)
    {
        SCOPED_TRACE(testing::Message() << n.block << "/" << n.name);
        short element = -1;
        short param = -1;
        EXPECT_EQ(api.searchNamedAddress(n.block, n.name, 0, element, param), n.found);
        EXPECT_EQ(element, n.element);
        EXPECT_EQ(param, n.param);
    }

    int error = -1;
    // Elements 10, 12 and 13 count. Element 11 has named addresses but no leaf, so it is left out
    // here and its params and channels report failure.
    EXPECT_EQ(api.MAPI_getNumElements(&error), 3);
    EXPECT_EQ(api.MAPI_getNumParams(10, &error), 3);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(api.MAPI_getNumParams(11, &error), 0);
    EXPECT_EQ(error, kFailure);
    // The channel count is the highest channel plus one, not the number of channels in use:
    // element 10 uses 0 and 3 and answers 4, element 13 uses only 1 and answers 2.
    EXPECT_EQ(api.MAPI_getNumChannels(10, &error), 4);
    EXPECT_EQ(api.MAPI_getNumChannels(13, &error), 2);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(api.MAPI_getNumChannels(11, &error), 0);
    EXPECT_EQ(error, kFailure);

    // Each mapped node carries the updater once.
    EXPECT_EQ(tree->plain8.getUpdaterSum(), 1u);
    EXPECT_EQ(tree->plain16.getUpdaterSum(), 1u);
    EXPECT_EQ(tree->pitch.getUpdaterSum(), 1u);
    EXPECT_EQ(tree->name.getUpdaterSum(), 1u);
}

TEST_P(SharedAddressTableTest, LaterRegistrationsTakeTheirAddressesAndCountOnce)
{
    api.addAssistantMap("F", "kX", 10, 0, 0, &tree->bare8, 0);
    api.addAssistantMap("F", "kV", 10, 7, 5, &tree->plain8, 3);
    api.addAssistantMap("F", "kU", 14, 0, 0, &tree->plain8, 0);
    // A named address alone can be found by name, but it does not raise the param count checked
    // below.
    api.addNamedAddressMap("A", "kNew", 10, 9);

    // (Asked before the leaves: a leaf just translated from an address answers that address.)
    expectAddress(&tree->plain8, 0, 10, 0, 0);
    expectAddress(&tree->plain8, 3, 10, 7, 5);
    // bare8 has taken (10, 0, 0) over, yet plain8's leaf 0 still reported it above: a takeover
    // changes which leaf the address gives, not what the earlier leaf answers.
    expectAddress(&tree->bare8, 0, 10, 0, 0);
    expectLeaf(10, 0, 0, &tree->bare8, 0);
    expectLeaf(10, 2, 0, &tree->plain8, 0);
    expectLeaf(14, 0, 0, &tree->plain8, 0);
    short element = -1;
    short param = -1;
    ASSERT_TRUE(api.searchNamedAddress("F", "kX", 0, element, param));
    EXPECT_EQ(element, 10);
    EXPECT_EQ(param, 0);
    ASSERT_TRUE(api.searchNamedAddress("A", "kNew", 0, element, param));
    EXPECT_EQ(param, 9);

    // Element 14 is the fourth. Element 10 has leaves at params 0, 1, 2 and 7, and its highest
    // channel is now 5, which gives 6.
    EXPECT_EQ(api.MAPI_getNumElements(nullptr), 4);
    EXPECT_EQ(api.MAPI_getNumParams(10, nullptr), 4);
    EXPECT_EQ(api.MAPI_getNumChannels(10, nullptr), 6);
    // The new addresses of plain8 must not attach the updater a second time, however the first
    // ones were registered.
    EXPECT_EQ(tree->plain8.getUpdaterSum(), 1u);
    EXPECT_EQ(tree->bare8.getUpdaterSum(), 1u);
}

TEST_P(SharedAddressTableTest, AForgottenNodeLosesEveryAddressEvenWhereItReplacedAnother)
{
    // bare8 replaces plain8 at (10, 0, 0); forgetting bare8 leaves that address without a leaf.
    api.addAssistantMap("F", "kX", 10, 0, 0, &tree->bare8, 0);
    api.forgetNode(&tree->bare8);
    api.forgetNode(&tree->plain8);

    expectLeaf(10, 0, 0, nullptr, 0);
    expectLeaf(10, 1, 3, nullptr, 0);
    expectLeaf(10, 2, 0, nullptr, 0);
    expectLeaf(10, 1, 0, &tree->plain16, 0);
    // This leaf had kept (10, 1, 0) even after plain16 replaced it there; forgetting its node
    // removes that remembered address too.
    expectAddress(&tree->plain8, 1, 0, 0, 0);
    expectAddress(&tree->plain16, 0, 10, 1, 0);
    // The element and its params stay; only plain16's channel is left.
    EXPECT_EQ(api.MAPI_getNumParams(10, nullptr), 3);
    EXPECT_EQ(api.MAPI_getNumChannels(10, nullptr), 1);
    EXPECT_EQ(tree->plain8.getUpdaterSum(), 0u);
    EXPECT_EQ(tree->bare8.getUpdaterSum(), 0u);
    EXPECT_EQ(tree->plain16.getUpdaterSum(), 1u);

    // A node registered again after it was forgotten is found again.
    api.addAssistantMap("F", "kY", 10, 0, 0, &tree->plain8, 3);
    expectLeaf(10, 0, 0, &tree->plain8, 3);
    expectAddress(&tree->plain8, 3, 10, 0, 0);
    EXPECT_EQ(tree->plain8.getUpdaterSum(), 1u);
}

TEST_P(SharedAddressTableTest, AChangeOfAMappedLeafReachesItsObserver)
{
    ProbeWidget probe;
    observe(api, probe, 10, 1, 3);
    // The address belongs to plain8's leaf 2. The test runs no events between the write and the
    // count, so the widget has to be called within the write itself.
    ASSERT_EQ(api.MAPI_setIndParam(10, 1, 3, 17, 0, IMemAPI::ePostUpdate), 0);
    EXPECT_EQ(api.MAPI_getIndParam(10, 1, 3, false, nullptr), 17);
    EXPECT_EQ(probe.calls(), 1);
}

INSTANTIATE_TEST_SUITE_P(Registrations, SharedAddressTableTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "ThroughASharedTable" : "Directly"); });

TEST(SharedAddressTableBinding, RefusesWhatDoesNotFitAndBindsNothing)
{
    TreeFixture fixture;
    TestTree& tree = *fixture.tree;
    // Recorded from the very tree that is bound below. Recording attaches nothing to the nodes,
    // which the updater sums of 0 in the loop rely on.
    std::shared_ptr<const SharedAddressTable> table = recordTable(tree);
    ASSERT_NE(table, nullptr);

    struct Case
    {
        const char* what;
        std::vector<ModelSrv::ModelPart*> nodes;
        bool registeredBefore;
    };
    // Each case has a single defect against the four slots of the table; the last one passes the
    // right nodes to an API that already holds a registration.
    const Case cases[] = {
        {"one node short", {&tree.plain8, &tree.pitch, &tree.plain16}, false},
        {"a null node", {&tree.plain8, nullptr, &tree.plain16, &tree.name}, false},
        {"a node twice", {&tree.plain8, &tree.pitch, &tree.plain8, &tree.name}, false},
        {"after a registration", slotNodes(tree), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestMemAPI api;
        api.start();
        if (c.registeredBefore)
            api.addNamedAddressMap("Z", "kZ", 90, 1);
        EXPECT_FALSE(api.bindAddressTable(table, c.nodes));
        // A refusal must come before anything is applied: plain8 is a valid first node in each
        // case and still gets neither an address nor an updater.
        EXPECT_EQ(api.leafFromAddress(10, 0, 0).node, nullptr);
        EXPECT_EQ(tree.plain8.getUpdaterSum(), 0u);
        api.stop();
    }

    TestMemAPI api;
    api.start();
    EXPECT_FALSE(api.bindAddressTable(nullptr, {}));
    // Binding works once per memory API; the same table with the same nodes is refused the second
    // time.
    EXPECT_TRUE(api.bindAddressTable(table, slotNodes(tree)));
    EXPECT_FALSE(api.bindAddressTable(table, slotNodes(tree))) << "a second table";
    api.stop();

    SharedAddressTable::Builder builder;
    builder.addLeaf("A", "kX", 10, 0, 0, &tree.plain8, 0);
    // One leaf without a node spoils the whole table: make() answers null instead of leaving that
    // leaf out.
    builder.addLeaf("A", "kY", 10, 1, 0, nullptr, 0);
    EXPECT_EQ(builder.make(), nullptr);
}

TEST(SharedAddressTableBinding, TwoMemoryApisAnswerWithTheirOwnNodes)
{
    TreeFixture first;
    TreeFixture second;
    // One table for both APIs, recorded from the first tree only; each API supplies its own nodes
    // when binding.
    std::shared_ptr<const SharedAddressTable> table = recordTable(*first.tree);
    TestMemAPI one;
    TestMemAPI two;
    one.start();
    two.start();
    ASSERT_TRUE(one.bindAddressTable(table, slotNodes(*first.tree)));
    ASSERT_TRUE(two.bindAddressTable(table, slotNodes(*second.tree)));

    EXPECT_EQ(one.leafFromAddress(10, 1, 3).node, &first.tree->plain8);
    EXPECT_EQ(two.leafFromAddress(10, 1, 3).node, &second.tree->plain8);
    // The first tree's node means nothing to the second API, so it gets the zeros of an unmapped
    // leaf, although the table was recorded from that node.
    EXPECT_EQ(two.addressFromLeaf(TMemLeaf{&first.tree->plain8, 2}).element, 0);
    EXPECT_EQ(two.addressFromLeaf(TMemLeaf{&second.tree->plain8, 2}).channel, 3);

    // Forgetting must stay within one API and leave the shared table as it is. Here channel 3 of
    // element 10 disappears, so the count falls from 4 to 1, while the second API keeps both.
    one.forgetNode(&first.tree->plain8);
    EXPECT_EQ(one.leafFromAddress(10, 1, 3).node, nullptr);
    EXPECT_EQ(one.MAPI_getNumChannels(10, nullptr), 1);
    EXPECT_EQ(two.leafFromAddress(10, 1, 3).node, &second.tree->plain8);
    EXPECT_EQ(two.MAPI_getNumChannels(10, nullptr), 4);
    one.stop();
    two.stop();
}

} // namespace shared_address_table_test
