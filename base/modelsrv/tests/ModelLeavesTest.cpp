/*
 * Checks how arrays of values and spec-driven parameter blocks store, clamp, announce and
 * serialize their elements. The fixture starts one root as a local server before each test. A test
 * then stores through set, inc, dec, load or setToServer, and checks the result through get,
 * through the saved text, or through a log that its recording updaters fill. The spec supplies the
 * ranges, names, reset values and update permissions that the block applies to each store. One
 * test adds a second root as a server and a third as its client, to follow an update across both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "ModelTestSupport.h"
#include "evtsrv/MemoryPool.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelParameters.h"
#include "modelsrv/ModelRoot.h"

namespace model_leaves_test
{

using namespace ModelSrvTest;
namespace
{

using namespace ModelSrv;

// Five parameters: 0 a level 0..127; 1 a type (0..3, with names) that resets the parameters from 2
// on; 2 and 3 type-dependent (0..100, initials 10 and 20); 4 stored but never announced.
class TestSpec : public ParameterSpecInterface<unsigned short>
{
public:
    // Counted, so that a test can check the block ran it exactly once.
    void init(ModelParameters<unsigned short>*) override { ++inits; }
    // Reports a change only when the value differs from the type already held. A test that presets
    // type to the value it is about to store therefore gets no reset.
    bool changeType(unsigned short& value, unsigned short, ModelParameters<unsigned short>*) override
    {
        if (value == type)
            return false;
        type = value;
        return true;
    }
    // Two, although the type change test expects parameter 4 to go back to its initial as well.
    unsigned short changeTypeParameterSum() override { return 2; }
    bool isChangeTypeTriggerParameter(unsigned short index) override { return index == 1; }
    void enableInitAtChangeType(bool) override {}
    unsigned int currentType() override { return type; }
    unsigned int typeSum() override { return 4; }
    const char* typeName(unsigned short, unsigned char t) override { return t < 4 ? names[t] : ""; }
    unsigned int currentInitial() override { return 0; }
    unsigned int initialSum() override { return 0; }
    const char* initialName(unsigned short, unsigned char) override { return ""; }
    unsigned short parameterSum() override { return 5; }
    const char* parameterName(unsigned short index, unsigned char) override { return params[index]; }
    // The type is the one parameter with a count of positions, one for each name; the others
    // report 0.
    unsigned int sum(unsigned short index) override { return index == 1 ? 4u : 0u; }
    // A type change puts back 10, 20 and 5 for parameters 2, 3 and 4. The index is not checked, so
    // it has to stay within 0..4.
    unsigned short initial(unsigned short index) override
    {
        static const unsigned short initials[5] = {64, 0, 10, 20, 5};
        return initials[index];
    }
    // Upper ends of the ranges, with 0 as the lower end for every parameter. A store of 200 in
    // parameter 0 ends as 127.
    unsigned short maximum(unsigned short index) override
    {
        static const unsigned short maxima[5] = {127, 3, 100, 100, 100};
        return maxima[index];
    }
    unsigned short minimum(unsigned short) override { return 0; }
    unsigned short center(unsigned short) override { return 0; }
    bool isNeedConvertName(unsigned short index) override { return index == 1; }
    // Answers null past the fourth name, where typeName answers an empty text.
    const char* nameFromIndex(unsigned short, unsigned char, unsigned char, unsigned int position) override
    {
        return position < 4 ? names[position] : nullptr;
    }
    const char* nameFromValue(unsigned short, unsigned char, unsigned char,
                              const unsigned short& value) override
    {
        return value < 4 ? names[value] : nullptr;
    }
    bool isEnableUpdate(unsigned short index) override { return index != 4; }
    // Position and value are the same number here, so this conversion and valueFromIndex are each
    // other's inverse.
    unsigned int indexFromValue(unsigned short, const unsigned short& value) override { return value; }
    unsigned short valueFromIndex(unsigned short, unsigned int position) override
    {
        return static_cast<unsigned short>(position);
    }

    int inits = 0;
    // Open to the tests, which set it ahead of a store so that the store does not count as a type
    // change.
    unsigned short type = 0;
    const char* names[4] = {"Off", "Hall", "Room", "Plate"};
    const char* params[5] = {"Level", "Type", "Time", "Depth", "Silent"};
};

// One row for each element, with its lowest and highest value in the first two columns: element 0
// keeps 1..5 and element 1 keeps 10..20. The table is a template argument, so it needs static
// storage.
const unsigned char kLimits[2][3] = {{1, 5, 0}, {10, 20, 0}};

class LeavesRoot : public ModelRoot
{
public:
    explicit LeavesRoot(EvtSrv::EventPortManager* m) : ModelRoot(m) {}
    // Stands in front of the array as after stands behind it. Both hold known patterns, so a store
    // that runs over either end of the array shows up as a changed neighbour.
    ModelLeaf<unsigned int> before{this, "before"};
    ModelLeaves<unsigned char, 3> three{this, "three"};
    ModelLeaf<unsigned int> after{this, "after"};
    ModelLeavesLimit<unsigned char, 2, kLimits> limited{this, "limited"};
    // Declared ahead of params, which is constructed with it and must not outlive it.
    TestSpec spec;
    ModelParameters<unsigned short> params{spec, this, "params"};
};

class ModelLeavesTest : public ManagerFixture
{
protected:
    // The root is started before anything is stored. If the start fails, the assertion ends the
    // set-up and the test body does not run.
    void SetUp() override
    {
        root = std::make_unique<LeavesRoot>(&manager);
        ASSERT_EQ(root->startAsLocalServer("Model_LeavesTest", false), ModelRes_Success);
        root->before.set(0xA5A5A5A5u, false);
        root->after.set(0x5A5A5A5Au, false);
    }
    // Reads one parameter back. A failed read is recorded as a failure, but the calling test goes
    // on.
    unsigned short param(unsigned short index)
    {
        unsigned short v = 0;
        EXPECT_EQ(root->params.get(v, index, false), ModelRes_Success);
        return v;
    }
    std::unique_ptr<LeavesRoot> root;
    UpdaterLog log;
};

// The first store comes before the subscription, so the log holds only what the second one
// announces. Between {1, 2, 3} and {1, 9, 3} just element 1 differs, which gives one entry: value
// 9, then index 1.
TEST_F(ModelLeavesTest, WholeArrayStoreAnnouncesOnlyTheChangedElement)
{
    const unsigned char first[3] = {1, 2, 3};
    ASSERT_EQ(root->three.setToServer(first, ModelPartIndex_All, root.get(), false), ModelRes_Success);
    root->three.subscribe(new RecordingUpdater<unsigned char>(log), false);
    const unsigned char second[3] = {1, 9, 3};
    EXPECT_EQ(root->three.setToServer(second, ModelPartIndex_All, root.get(), false), ModelRes_Success);
    EXPECT_EQ(log.updates, (std::vector<Heard>{{9, 1}}));
}

// An element index at or past the count addresses nothing: refused, and no byte around the array
// changes.
TEST_F(ModelLeavesTest, ElementIndexPastTheCountIsRefused)
{
    unsigned char v = 7;
    EXPECT_EQ(root->three.set(v, 3, false), ModelRes_OutOfRange);
    // A very large index has to be refused just like the first one past the end.
    EXPECT_EQ(root->three.set(v, 0xFFFD, false), ModelRes_OutOfRange);
    EXPECT_EQ(root->three.get(v, 3, false), ModelRes_OutOfRange);
    EXPECT_EQ(root->three.getMemory(3), nullptr);
    EXPECT_EQ(root->three.getMemorySize(3), 0u);
    PayloadBuilder p;
    // The payload holds a readable byte, so the refusal below comes from the index and not from
    // lack of data.
    p.u8(9);
    EXPECT_EQ(root->three.load(p.done(), false, 3), ModelRes_OutOfRange);
    unsigned int before = 0, after = 0;
    root->before.get(before, false);
    root->after.get(after, false);
    EXPECT_EQ(before, 0xA5A5A5A5u);
    EXPECT_EQ(after, 0x5A5A5A5Au);
}

TEST_F(ModelLeavesTest, PlainArrayHasNoElementNamesButABlockHasItsSpecNames)
{
    std::vector<std::string> names;
    EXPECT_EQ(root->three.getElementNames(names), ModelRes_DoNothing);
    EXPECT_EQ(root->params.getElementNames(names), ModelRes_Success);
    EXPECT_EQ(names, (std::vector<std::string>{"Level", "Type", "Time", "Depth", "Silent"}));
    EXPECT_EQ(root->params.getElementSum(), 5);
    // Constructing and starting the root in the fixture runs the spec's init once in all.
    EXPECT_EQ(root->spec.inits, 1);
}

// A value outside the limits is not an error: the store succeeds with the nearest limit. Here 0
// becomes 1 in element 0, and 99 becomes 20 in element 1.
TEST_F(ModelLeavesTest, LimitTableClampsEachElement)
{
    EXPECT_EQ(root->limited.set(0, 0, false), ModelRes_Success);
    EXPECT_EQ(root->limited.set(99, 1, false), ModelRes_Success);
    unsigned char a = 0, b = 0;
    root->limited.get(a, 0, false);
    root->limited.get(b, 1, false);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 20);
    // Element 1 is already at 20, so the step succeeds and changes nothing.
    EXPECT_EQ(root->limited.inc(1, false), ModelRes_Success);
    root->limited.get(b, 1, false);
    EXPECT_EQ(b, 20);
}

// ----- parameter blocks -----

struct FormCase
{
    // Used as the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int form; // 0 set, 1 payload, 2 text
};

class ModelParametersForms : public ModelLeavesTest, public ::testing::WithParamInterface<FormCase>
{
};

// Each way into the block has to clamp alike: 200 is above the 127 of parameter 0, and the call
// still answers success.
TEST_P(ModelParametersForms, ValueAboveTheSpecRangeIsStoredAsTheMaximum)
{
    switch (GetParam().form)
    {
    case 0:
        EXPECT_EQ(root->params.set(200, 0, false), ModelRes_Success);
        break;
    case 1:
    {
        PayloadBuilder p;
        p.u16(200);
        EXPECT_EQ(root->params.load(p.done(), false, 0), ModelRes_Success);
        break;
    }
    default:
    {
        std::istringstream in("200\n");
        EXPECT_EQ(root->params.load(in, false, 0), ModelRes_Success);
    }
    }
    EXPECT_EQ(param(0), 127);
}

INSTANTIATE_TEST_SUITE_P(Rows, ModelParametersForms,
                         ::testing::Values(FormCase{"Set", 0}, FormCase{"Payload", 1}, FormCase{"Text", 2}),
                         [](const ::testing::TestParamInfo<FormCase>& info)
                         { return std::string(info.param.name); });

// The step down gives 126, which shows that the refused step up was not remembered anywhere.
TEST_F(ModelLeavesTest, IncAtTheMaximumKeepsIt)
{
    ASSERT_EQ(root->params.set(127, 0, false), ModelRes_Success);
    EXPECT_EQ(root->params.inc(0, false), ModelRes_Success);
    EXPECT_EQ(param(0), 127);
    EXPECT_EQ(root->params.dec(0, false), ModelRes_Success);
    EXPECT_EQ(param(0), 126);
}

// The values 50, 60 and 70 all differ from the initials 10, 20 and 5, so a parameter that was not
// reset would be noticed.
TEST_F(ModelLeavesTest, TypeChangeResetsTheTypeParametersAndSendsOneInitialize)
{
    root->params.set(50, 2, false);
    root->params.set(60, 3, false);
    root->params.set(70, 4, false);
    root->params.subscribe(new RecordingUpdater<unsigned short>(log), true);
    // Drops whatever the subscription itself logged. The count of initializes is not cleared, so
    // the 1 expected below covers the subscription too.
    log.updates.clear();

    EXPECT_EQ(root->params.set(2, 1, false), ModelRes_Success);
    EXPECT_EQ(param(2), 10);
    EXPECT_EQ(param(3), 20);
    EXPECT_EQ(param(4), 5); // reset, though never announced
    // The new type is announced first, then the reset parameters in index order. Parameter 4 is
    // missing because isEnableUpdate refuses it.
    EXPECT_EQ(log.updates, (std::vector<Heard>{{2, 1}, {10, 2}, {20, 3}}));
    EXPECT_EQ(log.initializes, 1);

    log.updates.clear();
    EXPECT_EQ(root->params.set(2, 1, false), ModelRes_Success); // same type again: nothing
    EXPECT_TRUE(log.updates.empty());
    EXPECT_EQ(log.initializes, 1);
}

TEST_F(ModelLeavesTest, ParameterWithUpdatesDisabledIsStoredButAnnouncedToNobody)
{
    root->params.subscribe(new RecordingUpdater<unsigned short>(log), false);
    EXPECT_EQ(root->params.set(33, 4, false), ModelRes_Success);
    EXPECT_EQ(param(4), 33);
    EXPECT_TRUE(log.updates.empty());
}

// A stored element is told to the in-process updaters and to the clients subscribed to the block; an element
// whose updates are disabled reaches neither.
TEST_F(ModelLeavesTest, ElementStoredOnTheServerReachesItsUpdatersAndItsClients)
{
    // Runs beside the fixture's root on the same manager, so it is started under a different name.
    LeavesRoot server(&manager);
    ASSERT_EQ(server.startAsServer("Model_LeavesServer", false, EvtSrv::MemoryPool::HeapMemory()),
              ModelRes_Success);
    server.params.subscribe(new RecordingUpdater<unsigned short>(log), false);
    // An updater within the process does not count as a client.
    EXPECT_FALSE(server.params.hasClientSubscribers());
    LeavesRoot client(&manager);
    ASSERT_EQ(client.startAsLocalClient(false), ModelRes_Success);
    ASSERT_EQ(client.startAsClient("Model_LeavesServer", ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void),
              ModelRes_Success);
    UpdaterLog heard;
    // This subscription on the client's side is what makes the server report a client subscriber.
    client.params.subscribe(new RecordingUpdater<unsigned short>(heard), false);
    ASSERT_TRUE(server.params.hasClientSubscribers());

    EXPECT_EQ(server.params.set(42, 0, false), ModelRes_Success);
    EXPECT_EQ(server.params.set(33, 4, false), ModelRes_Success);
    EXPECT_EQ(log.updates, (std::vector<Heard>{{42, 0}}));
    // Checked without any wait, so the update must have reached the client by the time set
    // returns.
    EXPECT_EQ(heard.updates, (std::vector<Heard>{{42, 0}}));
    // Stopped while heard still exists, since heard is declared after the client and is destroyed
    // before it.
    EXPECT_EQ(client.stop(true), ModelRes_Success);
}

TEST_F(ModelLeavesTest, NamedValuesAreWrittenAsNamesAndReadFromNamesOrNumbers)
{
    // With the type preset, storing 2 is no type change. Value 2 is then written as names[2],
    // which is "Room".
    root->spec.type = 2;
    ASSERT_EQ(root->params.set(2, 1, false), ModelRes_Success);
    std::ostringstream out;
    EXPECT_EQ(root->params.save(out, 1), ModelRes_Success);
    EXPECT_EQ(out.str(), "Room\n");

    // No newline follows the name: the end of the input ends it as well.
    std::istringstream name("Plate");
    EXPECT_EQ(root->params.load(name, false, 1), ModelRes_Success);
    EXPECT_EQ(param(1), 3);
    std::istringstream line("Hall\n");
    EXPECT_EQ(root->params.load(line, false, 1), ModelRes_Success);
    EXPECT_EQ(param(1), 1);
    // Digits are taken as the value itself, even for a parameter that has names.
    std::istringstream number("0\n");
    EXPECT_EQ(root->params.load(number, false, 1), ModelRes_Success);
    EXPECT_EQ(param(1), 0);
}

TEST_F(ModelLeavesTest, WholeBlockRoundTripsThroughTheTextForm)
{
    root->spec.type = 3;
    root->params.set(100, 0, false);
    root->params.set(3, 1, false);
    root->params.set(42, 2, false);
    std::ostringstream out;
    ASSERT_EQ(root->params.save(out), ModelRes_Success);
    // Parameters 3 and 4 were never stored and come out as 0, not as their initials 20 and 5:
    // starting the root does not load the initials, and no type change did so here.
    EXPECT_EQ(out.str(), "100\nPlate\n42\n0\n0\n");

    LeavesRoot other(&manager);
    ASSERT_EQ(other.startAsLocalServer("Model_LeavesOther", false), ModelRes_Success);
    // Set before the load, so that reading "Plate" is not a type change, which would reset the
    // parameters from 2 on.
    other.spec.type = 3;
    std::istringstream in(out.str());
    ASSERT_EQ(other.params.load(in, false), ModelRes_Success);
    for (unsigned short i = 0; i < 5; ++i)
    {
        unsigned short a = 0, b = 0;
        root->params.get(a, i, false);
        other.params.get(b, i, false);
        EXPECT_EQ(a, b) << "parameter " << i;
    }
}

} // namespace

} // namespace model_leaves_test
