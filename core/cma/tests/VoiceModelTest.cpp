/*
 * Checks a voice's parameter model from four sides: the values an initialisation leaves behind,
 * the corrections applied to single writes, the equality of two ways of writing a leaf array, and
 * the map that hands out one model per part. The first tests write through set and read back
 * through get, because a successful result does not mean the value was stored as given. The
 * comparison tests bring two models to the same state, write one through the array's own methods
 * and the other through the framework's base methods, then compare stored bytes and the order of
 * announcements. Updaters log what they hear, and some change the model in the middle of a write.
 * Logs are cleared after the preparation, which announces too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CmaTestSupport.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPortManager.h"

namespace voice_model_test
{

namespace
{

using CMA::VoiceParameterModel;

// Element leaves.
constexpr unsigned short ElementSwitch = 0;
constexpr unsigned short OutputSelect = 21;
constexpr unsigned short ElementLevel = 33;
constexpr unsigned short LevelBreakPoint1 = 51;
constexpr unsigned short LevelBreakPoint2 = 52;
constexpr unsigned short LevelBreakPoint3 = 53;
constexpr unsigned short LevelBreakPoint4 = 54;
constexpr unsigned short FilterType = 84;
constexpr unsigned short FilterBreakPoint1 = 109;
constexpr unsigned short EqType = 119;
constexpr unsigned short EqLowFrequency = 121;
// Common leaves.
constexpr unsigned short CategoryMain = 0;
constexpr unsigned short CategorySub = 1;
constexpr unsigned short NoteShift = 6;
constexpr unsigned short NumberOfElement = 22;
constexpr unsigned short Set1Source = 39;
constexpr unsigned short Set1Destination = 40;

// Reads one leaf. A failed get is reported but does not stop the test, and the caller then sees
// the zero that v starts with. T cannot be deduced from the argument, so reads of 16-bit leaves
// name both template arguments.
template <typename Leaves, typename T = unsigned char> T value(Leaves& leaves, unsigned short index)
{
    T v{};
    EXPECT_EQ(leaves.get(v, index, false), ModelSrv::ModelRes_Success);
    return v;
}

class VoiceModelTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on a
    // model that did not start.
    void SetUp() override { ASSERT_EQ(model.startAsLocalServer("", false), ModelSrv::ModelRes_Success); }

    std::string voiceName()
    {
        // The zero fill gives a failed read an empty name, and strnlen bounds the result to 21
        // characters should the text come back without a terminator.
        char text[21] = {};
        auto& leaf = model.common.name;
        EXPECT_EQ(leaf.getFromServer(text, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false),
                  ModelSrv::ModelRes_Success);
        return std::string(text, strnlen(text, sizeof text));
    }
    VoiceParameterModel::ElementNode::ExceptionalParam8& element(unsigned short i)
    {
        return model.element(i)->param8;
    }
    CMA::ModelParams<unsigned char>& common() { return model.common.param8; }
    // Writes one leaf and asks only that the call succeeds; clamped, refused and dropped writes
    // succeed as well, so callers read the leaf back. The fatal assertion leaves this helper only,
    // and the calling test goes on. Element leaves can be passed too, since their type converts to
    // this one.
    void set(CMA::ModelParams<unsigned char>& leaves, unsigned short index, unsigned char v)
    {
        ASSERT_EQ(leaves.set(v, index, false), ModelSrv::ModelRes_Success);
    }

    // Declared before the model, which receives its address: members are destroyed in reverse
    // order, so the manager outlives the model.
    EvtSrv::EventPortManager manager;
    // The three numbers are parts, insertion blocks and elements, in the order the map tests read
    // back as part sum, insertion block sum and element sum.
    VoiceParameterModel model{&manager, 0, CMA::VoiceModelSpec{1, 2, 73}};
};

// Relies on the model having been started by hand and never initialised before: only then do the
// zeros in element 8 show that a normal initialisation stops after element 7.
TEST_F(VoiceModelTest, NormalVoiceInitialisesTheFirstEightElements)
{
    model.initialize(0, true);
    EXPECT_EQ(voiceName(), "Initialized Voice");
    EXPECT_EQ(model.voiceType(), 0);
    EXPECT_EQ(value(element(0), ElementSwitch), 1);
    for (unsigned short i = 1; i < 8; ++i)
    {
        EXPECT_EQ(value(element(i), ElementSwitch), 0) << i;
        EXPECT_EQ(value(element(i), ElementLevel), 127) << i;
    }
    // Elements past the eighth keep what they held.
    EXPECT_EQ(value(element(8), ElementLevel), 0);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma in the template argument list.
    EXPECT_EQ((value<CMA::ModelParams<unsigned short>, unsigned short>(model.element(8)->param16, 0)), 0);
    EXPECT_EQ((value<CMA::ModelParams<unsigned short>, unsigned short>(model.element(7)->param16, 0)), 1);
    EXPECT_EQ(value(common(), NumberOfElement), 8);
    EXPECT_EQ(value(common(), CategoryMain), 17);
    EXPECT_EQ(value(model.insertion.param8, 0), 1);
    // The model keeps all 73 element nodes for a normal voice too, though its own count leaf says
    // 8.
    EXPECT_EQ(model.getElementSum(), 73);
}

// A drum voice uses one element per key, so all 73 are switched on, where a normal voice switches
// on the first only. Names follow the voice type as well: leaf 0 of an element is a key switch
// here.
TEST_F(VoiceModelTest, DrumVoiceInitialisesEveryKey)
{
    model.initialize(1, true);
    EXPECT_EQ(voiceName(), "Initialized Drum");
    EXPECT_EQ(model.voiceType(), 1);
    EXPECT_EQ(value(common(), NumberOfElement), 73);
    EXPECT_EQ(value(common(), CategoryMain), 12);
    EXPECT_EQ(value(model.insertion.param8, 0), 0);
    for (unsigned short i = 0; i < 73; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(value(element(i), ElementSwitch), 1);
        EXPECT_EQ((value<CMA::ModelParams<unsigned short>, unsigned short>(model.element(i)->param16, 0)),
                  1762);
        EXPECT_EQ(value(element(i), 85), 255); // "LPF Cutoff Frequency"
    }
    EXPECT_STREQ(common().getSpec().parameterName(NumberOfElement, 255), "Number of Element");
    EXPECT_STREQ(element(0).getSpec().parameterName(0, 255), "Key Switch");
}

// Some common leaves exist for normal voices only. The test starts from a model that was never
// initialised, so a zero in such a leaf, together with a count of zero in the log, proves that the
// drum initialisation neither wrote nor announced it.
TEST_F(VoiceModelTest, DrumVoiceLeavesNormalOnlyRowsAlone)
{
    CmaTest::UpdateLog<unsigned char> log;
    ASSERT_EQ(common().subscribe(new CmaTest::RecordingUpdater<unsigned char>(log), false),
              ModelSrv::ModelRes_Success);
    model.initialize(1, true);
    EXPECT_EQ(log.countFor(NoteShift), 0);
    EXPECT_EQ(log.countFor(60), 0); // "LFO TEMPO SPEED"
    EXPECT_EQ(log.countFor(NumberOfElement), 1);
    EXPECT_EQ(value(common(), NoteShift), 0); // never initialised
    // The permission is held per leaf. Asking for the whole array still answers yes, so code that
    // walks the leaves has to ask for each index.
    EXPECT_FALSE(common().getSpec().isEnableUpdate(NoteShift));
    EXPECT_TRUE(common().getSpec().isEnableUpdate(ModelSrv::ModelPartIndex_All));
}

// Each write is corrected against the neighbours as they stand at that moment, so the lines build
// on one another. Break point 2 set to 30 becomes 36 + 1 = 37, then 60 becomes 60 - 1 = 59; break
// point 1 set to 100 becomes 59 - 1 = 58; break point 4 set to 10 becomes 60 + 1 = 61. Reordering
// the writes changes the expected numbers.
TEST_F(VoiceModelTest, BreakPointsStayAscending)
{
    model.initialize(0, true); // break points 36, 48, 60, 72
    auto& leaves = element(0);
    set(leaves, LevelBreakPoint2, 30);
    EXPECT_EQ(value(leaves, LevelBreakPoint2), 37);
    set(leaves, LevelBreakPoint2, 60);
    EXPECT_EQ(value(leaves, LevelBreakPoint2), 59);
    set(leaves, LevelBreakPoint1, 100);
    EXPECT_EQ(value(leaves, LevelBreakPoint1), 58);
    set(leaves, LevelBreakPoint4, 10);
    EXPECT_EQ(value(leaves, LevelBreakPoint4), 61);
    set(leaves, LevelBreakPoint3, 61);
    EXPECT_EQ(value(leaves, LevelBreakPoint3), 60);
    set(leaves, FilterBreakPoint1, 48);
    // The filter has its own run of break points under the same rule, separate from the level
    // break points changed above.
    EXPECT_EQ(value(leaves, FilterBreakPoint1), 47);

    // With the correction off the neighbours no longer count: 20 stays although break point 1
    // holds 58. The leaf's fixed range of 1 to 125 still applies, so 0 becomes 1 and 200 becomes
    // 125.
    leaves.changeCorrectType(false);
    set(leaves, LevelBreakPoint2, 20);
    EXPECT_EQ(value(leaves, LevelBreakPoint2), 20);
    set(leaves, LevelBreakPoint2, 0);
    EXPECT_EQ(value(leaves, LevelBreakPoint2), 1);
    set(leaves, LevelBreakPoint2, 200);
    EXPECT_EQ(value(leaves, LevelBreakPoint2), 125);
}

// The allowed frequency range depends on the EQ type stored at the time of the write, so the type
// has to be written first. Type 0 ends at 182, type 1 starts at 83 and type 2 accepts 251.
TEST_F(VoiceModelTest, EqLowFrequencyFollowsTheEqType)
{
    model.initialize(0, true);
    auto& leaves = element(0);
    set(leaves, EqLowFrequency, 200);
    EXPECT_EQ(value(leaves, EqLowFrequency), 182);
    // Unlike the break point rule, the range by EQ type stays in force with the correction off:
    // 190 is still cut to 182.
    leaves.changeCorrectType(false);
    set(leaves, EqLowFrequency, 190);
    EXPECT_EQ(value(leaves, EqLowFrequency), 182);
    set(leaves, EqType, 1);
    set(leaves, EqLowFrequency, 60);
    EXPECT_EQ(value(leaves, EqLowFrequency), 83);
    set(leaves, EqType, 2);
    set(leaves, EqLowFrequency, 251);
    EXPECT_EQ(value(leaves, EqLowFrequency), 251);
}

struct SubCategoryRow
{
    // The main category is written first, because it decides how far the sub category may go.
    unsigned char main;
    // What the sub category leaf holds after 5 was written to it: 5 where the main category allows
    // it, otherwise that category's highest value, for example 4 for main category 4 and 0 for 16.
    unsigned char stored;
};

class VoiceSubCategoryTest : public VoiceModelTest, public ::testing::WithParamInterface<SubCategoryRow>
{
};

// Each row writes the same sub category, so a different result can come only from the main
// category.
TEST_P(VoiceSubCategoryTest, SubCategoryIsClampedToTheMainCategory)
{
    model.initialize(0, true);
    set(common(), CategoryMain, GetParam().main);
    set(common(), CategorySub, 5);
    EXPECT_EQ(value(common(), CategorySub), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Rows, VoiceSubCategoryTest,
                         ::testing::Values(SubCategoryRow{0, 5}, SubCategoryRow{4, 4}, SubCategoryRow{12, 4},
                                           SubCategoryRow{16, 0}, SubCategoryRow{17, 0}));

// A drum voice allows the destinations 0 to 32 and 65 to 67. A value inside the gap is refused and
// the leaf keeps its value, while one above the end is clamped, so 40 leaves 20 in place but 70
// becomes 67.
TEST_F(VoiceModelTest, DrumControllerDestinationsSkipTheGap)
{
    model.initialize(1, true);
    auto& leaves = common();
    set(leaves, Set1Destination, 20);
    set(leaves, Set1Destination, 40);
    EXPECT_EQ(value(leaves, Set1Destination), 20);
    set(leaves, Set1Destination, 70);
    EXPECT_EQ(value(leaves, Set1Destination), 67);
    auto& spec = leaves.getSpec();
    // The steps work on this variable and jump the gap in both directions: up from 32 gives 65,
    // and down from 65 gives 32.
    unsigned char v = 32;
    spec.increase(leaves, Set1Destination, v);
    EXPECT_EQ(v, 65);
    spec.decrease(leaves, Set1Destination, v);
    EXPECT_EQ(v, 32);
    // 33 values from 0 to 32 and 3 values from 65 to 67 make 36.
    EXPECT_EQ(spec.sum(Set1Destination), 36u);
    EXPECT_STREQ(spec.nameFromValue(Set1Destination, 255, 0, 66), "reverb send");

    // A normal voice takes every destination 0..101.
    model.initialize(0, true);
    set(leaves, Set1Destination, 40);
    EXPECT_EQ(value(leaves, Set1Destination), 40);
    // The spec reference was taken while the voice was a drum voice and now reports 102 values, so
    // one spec object serves both voice types and picks its table at the time of the call.
    EXPECT_EQ(spec.sum(Set1Destination), 102u);
}

// A normal voice's destination kept when the part turns drum: the drum list holds 0..32 and 65..67 at
// positions 0..35; listed values keep their own position, anything else is bounded to the list's last
// position (as setting it would clamp it to 67), never past the 36 positions.
struct KeptDestinationRow
{
    // The destination written while the voice is still normal, where every value from 0 to 101 is
    // allowed.
    unsigned char stored;
    // Place in the drum list, not the value: 65 follows the 33 values 0 to 32 and so stands at
    // position 33.
    unsigned int position;
    const char* name;
};

class VoiceKeptDestinationTest : public VoiceModelTest,
                                 public ::testing::WithParamInterface<KeptDestinationRow>
{
};

// Covers a value that the drum list would not accept but that is already stored. Looking up its
// position and name must work without changing the leaf.
TEST_P(VoiceKeptDestinationTest, ADrumVoiceNamesAKeptNormalDestinationWithinItsList)
{
    model.initialize(0, true);
    auto& leaves = common();
    set(leaves, Set1Destination, GetParam().stored);
    // The type changes only after the destination is stored. Written to a drum voice, 80 would be
    // clamped to 67 and 50 refused, and nothing would be left to test.
    ASSERT_EQ(model.common.type.set(1, false), ModelSrv::ModelRes_Success);
    auto& spec = leaves.getSpec();
    EXPECT_EQ(value(leaves, Set1Destination), GetParam().stored);
    const unsigned int position = spec.indexFromValue(Set1Destination, GetParam().stored);
    EXPECT_EQ(position, GetParam().position);
    // The position goes into nameFromIndex next, so it has to lie inside the list even for a value
    // the list does not hold.
    EXPECT_LT(position, spec.sum(Set1Destination));
    EXPECT_STREQ(spec.nameFromIndex(Set1Destination, 255, 0, position), GetParam().name);
}

// The rows cover values above the list (80, 101 and 68), one in the gap (50), both edges of the
// gap (32 and 65) and both ends of the list (0 and 67). 67 is listed at position 35 in its own
// right, the same position the unlisted values fall back to.
INSTANTIATE_TEST_SUITE_P(
    Rows, VoiceKeptDestinationTest,
    ::testing::Values(KeptDestinationRow{80, 35, "chorus send"}, KeptDestinationRow{101, 35, "chorus send"},
                      KeptDestinationRow{68, 35, "chorus send"}, KeptDestinationRow{50, 35, "chorus send"},
                      KeptDestinationRow{67, 35, "chorus send"}, KeptDestinationRow{65, 33, "volume"},
                      KeptDestinationRow{32, 32, "insB-prm16"}, KeptDestinationRow{0, 0, "off"}));

// The source list has holes: from 1 the next value is 3, and from 9 it is 12. The steps change
// only v. The leaf still holds its initial 1 when 2 is refused, not the 3 or 12 that v went
// through.
TEST_F(VoiceModelTest, ControllerSourcesStepThroughTheirList)
{
    model.initialize(0, true);
    auto& leaves = common();
    auto& spec = leaves.getSpec();
    unsigned char v = 1;
    spec.increase(leaves, Set1Source, v);
    EXPECT_EQ(v, 3);
    v = 9;
    spec.increase(leaves, Set1Source, v);
    EXPECT_EQ(v, 12);
    set(leaves, Set1Source, 2);
    EXPECT_EQ(value(leaves, Set1Source), 1);
    EXPECT_STREQ(spec.nameFromValue(Set1Source, 255, 0, 12), "FootCtrl 2");
}

// Lists with holes again, here on element leaves: 9 and 20 are not filter types, so stepping jumps
// over them and writing 9 leaves the initial 4 in place.
TEST_F(VoiceModelTest, FilterTypeAndOutputSelectLists)
{
    model.initialize(0, true);
    auto& leaves = element(0);
    auto& spec = leaves.getSpec();
    unsigned char v = 8;
    spec.increase(leaves, FilterType, v);
    EXPECT_EQ(v, 10);
    v = 19;
    spec.increase(leaves, FilterType, v);
    EXPECT_EQ(v, 21);
    set(leaves, FilterType, 9);
    EXPECT_EQ(value(leaves, FilterType), 4);
    EXPECT_STREQ(spec.nameFromValue(FilterType, 255, 0, 21), "thru");
    // The second argument selects the form of the name: 0 gives the short one and 255 the long one
    // for the same value 17.
    EXPECT_STREQ(spec.nameFromValue(FilterType, 0, 0, 17), "D BEF");
    EXPECT_STREQ(spec.nameFromValue(FilterType, 255, 0, 17), "DualBEF");

    // On a normal voice a step up from 0 stays at 0, so v enters the drum loop below with 0.
    v = 0;
    spec.increase(leaves, OutputSelect, v);
    EXPECT_EQ(v, 0);

    model.initialize(1, true);
    // From 0 the drum list goes to 8, 64 and 65. The second 65 shows that a step at the end stays
    // there and does not wrap round.
    for (unsigned char expected : {8, 64, 65, 65})
    {
        spec.increase(leaves, OutputSelect, v);
        EXPECT_EQ(v, expected);
    }
    set(leaves, OutputSelect, 64);
    EXPECT_EQ(value(leaves, OutputSelect), 64);
    set(leaves, OutputSelect, 9);
    EXPECT_EQ(value(leaves, OutputSelect), 64);
}

// Writes made while update is off still return success but are lost for good: turning it on again
// does not bring them back. The type leaf is the exception and takes its new value at once.
TEST_F(VoiceModelTest, UpdateOffDropsEverythingButTheType)
{
    model.initialize(0, true);
    model.enableUpdate(false);
    set(common(), 23, 5);
    set(element(3), ElementLevel, 5);
    EXPECT_EQ(model.common.type.set(1, false), ModelSrv::ModelRes_Success);
    model.enableUpdate(true);
    // Still the initial value, which also shows that the type change did not reset the leaf.
    EXPECT_EQ(value(common(), 23), 127);
    EXPECT_EQ(value(element(3), ElementLevel), 127);
    EXPECT_EQ(model.voiceType(), 1);
}

// Changing the type leaf changes limits and permissions but converts no stored value. Afterwards
// the element count is 8 under a maximum of 73, and the note shift holds 64 although a drum voice
// may not write it. Getting drum values takes an initialisation.
TEST_F(VoiceModelTest, TypeChangeSwitchesTablesWithoutTouchingValues)
{
    model.initialize(0, true);
    auto& spec = common().getSpec();
    EXPECT_EQ(spec.maximum(NumberOfElement), 8);
    ASSERT_EQ(model.common.type.set(1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(spec.maximum(NumberOfElement), 73);
    EXPECT_EQ(value(common(), NumberOfElement), 8);
    EXPECT_EQ(value(common(), NoteShift), 64);
    EXPECT_FALSE(spec.isEnableUpdate(NoteShift));
    // The type leaf clamps: a drum type stays a drum type.
    ASSERT_EQ(model.common.type.set(5, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(model.voiceType(), 1);
}

// An element array stores and announces through its own direct road; the framework's road (setToServer, and
// the element-by-element raw read) must give the same stored bytes and the same announcements, in the same
// order. Each write also has the result the voice's rules give it.
struct ElementWrite
{
    unsigned short leaf;
    unsigned char value;
    // A forced write announces the leaf even when its value stays the same.
    bool force;
    // Differs from the written value when the write is clamped or corrected, and is the old value
    // when it is refused.
    unsigned char stored;
    bool announced;
};

// Holds two models with equal settings. A test writes to one through the array's own methods and
// to the other through the framework's, and every difference between them afterwards is a failure.
class ElementRoadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (VoiceParameterModel* m : {&direct, &framework})
        {
            ASSERT_EQ(m->startAsLocalServer("", false), ModelSrv::ModelRes_Success);
            m->initialize(0, true);
        }
        // The logs join after the initialisation, so they do not start with its announcements.
        ASSERT_EQ(leaves(direct).subscribe(new CmaTest::RecordingUpdater<unsigned char>(directLog), false),
                  ModelSrv::ModelRes_Success);
        ASSERT_EQ(
            leaves(framework).subscribe(new CmaTest::RecordingUpdater<unsigned char>(frameworkLog), false),
            ModelSrv::ModelRes_Success);
    }
    static VoiceParameterModel::ElementNode::ExceptionalParam8& leaves(VoiceParameterModel& m)
    {
        return m.element(1)->param8;
    }
    // Copies the array's memory, one byte per leaf, so the result can be kept while the model
    // changes. Reading the memory and not each leaf through get compares what is really stored.
    static std::vector<unsigned char> image(VoiceParameterModel& m)
    {
        auto& a = leaves(m);
        const auto* bytes = static_cast<const unsigned char*>(a.getMemory(ModelSrv::ModelPartIndex_All));
        return std::vector<unsigned char>(bytes, bytes + a.getElementSum());
    }
    // Compares the whole element, not only the leaf just written, so a stray write elsewhere shows
    // too. The logs must agree in order as well as in content.
    void expectSame()
    {
        EXPECT_EQ(image(direct), image(framework));
        EXPECT_EQ(directLog.updates, frameworkLog.updates);
    }

    EvtSrv::EventPortManager manager;
    VoiceParameterModel direct{&manager, 0, CMA::VoiceModelSpec{1, 2, 73}};
    VoiceParameterModel framework{&manager, 0, CMA::VoiceModelSpec{1, 2, 73}};
    CmaTest::UpdateLog<unsigned char> directLog;
    CmaTest::UpdateLog<unsigned char> frameworkLog;
};

// The writes run in order on the same element and depend on it. The second level write counts as
// unchanged only because the first stored 100, and 200 is announced because 127 differs from that
// 100.
TEST_F(ElementRoadsTest, OneLeafWritesAgreeWithTheFrameworkRoad)
{
    const ElementWrite writes[] = {
        {ElementLevel, 100, false, 100, true},
        {ElementLevel, 100, false, 100, false}, // unchanged: stored, nobody told
        {ElementLevel, 100, true, 100, true},   // forced: told again
        {ElementLevel, 200, false, 127, true},  // clamped to the maximum
        {FilterType, 9, false, 4, false},       // not a filter type: refused, the leaf keeps its value
        {FilterType, 21, false, 21, true},
        {LevelBreakPoint2, 30, false, 37, true}, // kept above break point 1 (36)
        {EqLowFrequency, 200, true, 182, true},  // inside the range of EQ type 0
    };
    ModelSrv::ModelRoot* root = leaves(framework).getRoot();
    for (const ElementWrite& w : writes)
    {
        SCOPED_TRACE(testing::Message() << "leaf " << w.leaf << " value " << int(w.value));
        // Cleared for each write, so the count below is that of one write only.
        directLog.clear();
        frameworkLog.clear();
        EXPECT_EQ(leaves(direct).set(w.value, w.leaf, w.force), ModelSrv::ModelRes_Success);
        EXPECT_EQ(leaves(framework).setToServer(&w.value, w.leaf, root, w.force), ModelSrv::ModelRes_Success);
        EXPECT_EQ(value(leaves(direct), w.leaf), w.stored);
        EXPECT_EQ(directLog.countFor(w.leaf), w.announced ? 1 : 0);
        // An empty log is already reported by the count above; the check keeps back() from being
        // called on it.
        if (w.announced && !directLog.updates.empty())
            EXPECT_EQ(directLog.updates.back().second, w.stored);
        expectSame();
    }
}

TEST_F(ElementRoadsTest, AWholeElementReadRawAgreesWithTheFrameworkRoad)
{
    // A record image as a file may hold it: most bytes out of range, break points descending. Read twice,
    // forced and not: the break points are corrected against their neighbours again, so the second read
    // changes some.
    std::vector<unsigned char> record(leaves(direct).getElementSum());
    // Leaf i gets 255 - i: the level, leaf 33, gets 222, and break points 1 and 2 get 204 and 203,
    // the wrong way round.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(255 - i);
    for (unsigned char kind : {0, 1})
    {
        SCOPED_TRACE(kind == 0 ? "normal voice" : "drum voice");
        // Both models start each voice type from the same state. There is no such reset between
        // the forced and the unforced read, so the second read works on what the first one stored.
        for (VoiceParameterModel* m : {&direct, &framework})
            m->initialize(kind, true);
        for (bool force : {true, false})
        {
            directLog.clear();
            frameworkLog.clear();
            auto& a = leaves(direct);
            auto& b = leaves(framework);
            // The result counts the bytes taken from the record, which is its full size even
            // though many values are clamped or refused.
            EXPECT_EQ(a.deserialize(record.data(), ModelSrv::ModelPartIndex_All, a.getRoot(), force),
                      record.size());
            // The qualified name calls the base version even though the array type has its own,
            // which is what makes this the framework's way.
            EXPECT_EQ(b.ModelSrv::ModelLeavesBase<unsigned char>::deserialize(
                          record.data(), ModelSrv::ModelPartIndex_All, b.getRoot(), force),
                      record.size());
            expectSame();
            EXPECT_EQ(value(a, ElementLevel), 127);
            // Only the forced read has to tell of the level. By the second read the leaf already
            // holds 127, and 222 is clamped to 127 again.
            if (force)
                EXPECT_EQ(directLog.countFor(ElementLevel), 1);
        }
    }
}

// Records, for each leaf it is told of, what the array holds one leaf further on at that moment (-1 past the
// last leaf): a whole element must be announced leaf by leaf, each leaf before the next one is stored.
class PeekingUpdater : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    // Keeps a reference to the log, which therefore has to live as long as the updater is
    // subscribed.
    explicit PeekingUpdater(std::vector<std::pair<unsigned short, int>>& log) : log_(log) {}
    void update(ModelSrv::ModelPart* part, const unsigned char&, unsigned short index) override
    {
        // The cast is valid only because the tests subscribe this updater to arrays of 8-bit
        // leaves.
        auto* array = static_cast<ModelSrv::ModelLeavesBase<unsigned char>*>(part);
        const auto* bytes = static_cast<const unsigned char*>(array->getMemory(ModelSrv::ModelPartIndex_All));
        // The sum index + 1 is computed as int and cannot wrap, and -1 cannot be mistaken for a
        // stored byte.
        log_.emplace_back(index, index + 1 < array->getElementSum() ? bytes[index + 1] : -1);
    }
    using ModelSrv::ModelUpdater<unsigned char>::update;

private:
    std::vector<std::pair<unsigned short, int>>& log_;
};

struct InitialWrite
{
    bool force;
    // Leaf that keeps its present value in place of its initial one; the void index stands for
    // none.
    unsigned short kept;
};

// Both elements are first filled with the same scrambled record. Then one is initialised by a
// single writeInitial and the other by a loop over its leaves. The bytes, the announcements and
// what the listeners could see at each announcement must be equal for both voice types.
TEST_F(ElementRoadsTest, AWholeElementInitialisedAgreesWithLeafByLeafWrites)
{
    constexpr unsigned short WaveSelect = 1;
    std::vector<std::pair<unsigned short, int>> directPeeks;
    std::vector<std::pair<unsigned short, int>> frameworkPeeks;
    ASSERT_EQ(leaves(direct).subscribe(new PeekingUpdater(directPeeks), false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(leaves(framework).subscribe(new PeekingUpdater(frameworkPeeks), false),
              ModelSrv::ModelRes_Success);
    // Both elements first hold the same scrambled record (break points descending, most values out of range).
    std::vector<unsigned char> record(leaves(direct).getElementSum());
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(255 - i);
    // All four combinations of forced or not, and of one leaf kept or none.
    const InitialWrite writes[] = {{true, ModelSrv::ModelPartIndex_Void},
                                   {true, WaveSelect},
                                   {false, ModelSrv::ModelPartIndex_Void},
                                   {false, WaveSelect}};
    for (unsigned char kind : {0, 1})
    {
        for (const InitialWrite& w : writes)
        {
            SCOPED_TRACE(testing::Message()
                         << (kind == 0 ? "normal" : "drum") << " force " << w.force << " kept " << w.kept);
            for (VoiceParameterModel* m : {&direct, &framework})
            {
                // Puts the element back to initial values before the record is read. Otherwise the
                // break points, which are corrected against their neighbours, would end up
                // different in each round.
                m->initialize(kind, true);
                auto& a = leaves(*m);
                (void)a.ModelSrv::ModelLeavesBase<unsigned char>::deserialize(
                    record.data(), ModelSrv::ModelPartIndex_All, a.getRoot(), true);
            }
            const unsigned char waveSelectBefore = value(leaves(direct), WaveSelect);
            // The initialisation and the scrambled record were announced too; only the write under
            // test may be in the logs.
            directLog.clear();
            frameworkLog.clear();
            directPeeks.clear();
            frameworkPeeks.clear();

            leaves(direct).writeInitial(w.force, w.kept);
            auto& b = leaves(framework);
            for (unsigned short i = 0; i < b.getElementSum(); ++i)
            {
                // initial() takes no index and answers for the current element, so this has to be
                // set before the call.
                b.currentElement = i;
                // The kept leaf is written with its own value and not skipped, so a forced write
                // announces it too. writeInitial has to do the same for the logs to agree.
                const unsigned char v = i == w.kept ? value(b, i) : b.initial();
                ASSERT_EQ(b.setToServer(&v, i, b.getRoot(), w.force), ModelSrv::ModelRes_Success);
            }

            expectSame();
            EXPECT_EQ(directPeeks, frameworkPeeks);
            // writeInitial moves currentElement as well, and leaves it at the same place whatever
            // is forced or kept.
            EXPECT_EQ(leaves(direct).currentElement, 136);
            if (w.kept == WaveSelect)
                EXPECT_EQ(value(leaves(direct), WaveSelect), waveSelectBefore);
            if (kind == 0)
            {
                auto& a = leaves(direct);
                EXPECT_EQ(value(a, ElementSwitch), 0);
                EXPECT_EQ(value(a, ElementLevel), 127);
                EXPECT_EQ(value(a, LevelBreakPoint1), 36);
                EXPECT_EQ(value(a, LevelBreakPoint2), 48);
                EXPECT_EQ(value(a, LevelBreakPoint3), 60);
                EXPECT_EQ(value(a, LevelBreakPoint4), 72);
                // The record's level (222) was clamped to 127, the initial level: only a forced write tells.
                EXPECT_EQ(directLog.countFor(ElementLevel), w.force ? 1 : 0);
                // The scrambled read left break point 2 at 59, since 203 was cut to one below the
                // 60 in break point 3. Going back to 48 is therefore a real change, announced with
                // or without force.
                EXPECT_EQ(directLog.countFor(LevelBreakPoint2), 1);
                // Told of break point 2, the element already holds break point 1 and not yet break point 3.
                bool seen = false;
                for (const auto& [leaf, next] : directPeeks)
                {
                    if (leaf != LevelBreakPoint2)
                        continue;
                    seen = true;
                    // At that moment the next leaf should still hold the 71 from the scrambled
                    // read, where 202 was cut to one below 72.
                    EXPECT_NE(next, 60) << "break point 3 was stored before break point 2 was announced";
                }
                // Without this the loop would pass as well if break point 2 had never been
                // announced.
                EXPECT_TRUE(seen);
            }
        }
    }
}

// Logs, under its tag, each leaf it hears of the leaves it names; `onLeaf` runs after each.
class NamingUpdater : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    using Heard = std::vector<std::pair<char, unsigned short>>;
    // Several updaters can share one log; the tag tells them apart, so the order between them can
    // be checked too.
    NamingUpdater(Heard& log, char tag, ModelSrv::LeafSet leaves,
                  std::function<void(unsigned short)> onLeaf = {})
        : log_(log), tag_(tag), leaves_(std::move(leaves)), onLeaf_(std::move(onLeaf))
    {
    }
    // Points to a member, so the set is valid only as long as the updater itself.
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }
    void update(ModelSrv::ModelPart*, const unsigned char&, unsigned short index) override
    {
        // Logged before the callback runs, so anything the callback sets off comes later in the
        // log. The callback is optional, and calling an empty function object would throw, hence
        // the check.
        log_.emplace_back(tag_, index);
        if (onLeaf_)
            onLeaf_(index);
    }
    using ModelSrv::ModelUpdater<unsigned char>::update;

private:
    Heard& log_;
    char tag_;
    ModelSrv::LeafSet leaves_;
    std::function<void(unsigned short)> onLeaf_;
};

// With only updaters that name their leaves, a whole element tells each of them its own leaves and no other.
// One that subscribes or unsubscribes another while the element is being written changes who hears the
// following leaves, as for single writes.
TEST_F(ElementRoadsTest, AWholeElementTellsNamingUpdatersTheirLeavesAsTheListChanges)
{
    enum Road
    {
        Raw,
        Initial
    };
    std::vector<unsigned char> record(leaves(direct).getElementSum());
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(255 - i);
    NamingUpdater::Heard directHeard;
    NamingUpdater::Heard frameworkHeard;
    for (Road road : {Raw, Initial})
    {
        SCOPED_TRACE(road == Raw ? "raw" : "initial");
        for (VoiceParameterModel* m : {&direct, &framework})
        {
            auto& a = leaves(*m);
            // The callbacks below run after this loop body has ended. Capturing by reference still
            // works, because a and heard are themselves references to objects that live until the
            // write is done.
            NamingUpdater::Heard& heard = m == &direct ? directHeard : frameworkHeard;
            (void)a.unsubscribe(nullptr, true);
            // Runs before the new updaters join, and the log is cleared after it, so the log
            // starts with the write under test.
            m->initialize(0, true);
            heard.clear();
            // Kept in a variable because the updater tagged d has to name it when it unsubscribes
            // it at leaf 40.
            auto* first = new NamingUpdater(heard, 'a', {ElementLevel, 64, 100, 136});
            (void)a.subscribe(first, false);
            (void)a.subscribe(
                new NamingUpdater(heard, 'b', {10},
                                  [&a, &heard](unsigned short) {
                                      (void)a.subscribe(new NamingUpdater(heard, 'c', {11, 64, 120}), false);
                                  }),
                false);
            (void)a.subscribe(new NamingUpdater(heard, 'd', {40},
                                                [&a, first](unsigned short)
                                                { (void)a.unsubscribe(first, true); }),
                              false);
        }
        auto& a = leaves(direct);
        auto& b = leaves(framework);
        if (road == Raw)
        {
            (void)a.deserialize(record.data(), ModelSrv::ModelPartIndex_All, a.getRoot(), true);
            (void)b.ModelSrv::ModelLeavesBase<unsigned char>::deserialize(
                record.data(), ModelSrv::ModelPartIndex_All, b.getRoot(), true);
        }
        else
        {
            a.writeInitial(true);
            for (unsigned short i = 0; i < b.getElementSum(); ++i)
            {
                b.currentElement = i;
                const unsigned char v = b.initial();
                ASSERT_EQ(b.setToServer(&v, i, b.getRoot(), true), ModelSrv::ModelRes_Success);
            }
        }
        // At leaf 10, b brings in c, which hears leaf 11 straight away. a hears the level at leaf
        // 33, then d removes it at leaf 40, so 64 goes to c alone and a never hears 100 or 136.
        const NamingUpdater::Heard expected = {{'b', 10}, {'c', 11}, {'a', ElementLevel},
                                               {'d', 40}, {'c', 64}, {'c', 120}};
        EXPECT_EQ(directHeard, expected);
        EXPECT_EQ(frameworkHeard, expected);
        EXPECT_EQ(image(direct), image(framework));
    }
}

// What an updater changes while it hears one leaf of a whole element (the correction, the voice type, the
// switches, who listens) holds from the next leaf on, as for single writes: both roads store the same bytes
// and tell the same leaves with the same values.
TEST_F(ElementRoadsTest, AWholeElementObeysWhatAnUpdaterChangesFromTheNextLeafOn)
{
    enum Road
    {
        Raw,
        Initial
    };
    // What the listener does when it hears leaf 40. Each case affects the leaves behind it, and
    // the leaves already written must stay as they are.
    enum Change
    {
        CorrectionOn,
        ToDrum,
        UpdateOff,
        ReflectOn,
        AnUpdaterJoins
    };
    const struct
    {
        Road road;
        Change change;
        bool force;
    } rows[] = {
        {Raw, CorrectionOn, true},    {Initial, CorrectionOn, true},   {Raw, ToDrum, true},
        {Initial, ToDrum, true},      {Initial, UpdateOff, true},      {Initial, ReflectOn, true},
        {Raw, AnUpdaterJoins, false}, {Initial, AnUpdaterJoins, true},
    };
    // Lies before the break points and the EQ leaves, so a change made here still has leaves ahead
    // on which it can show.
    constexpr unsigned short At = 40;
    // Both elements first hold one scrambled record; the raw road reads another.
    std::vector<unsigned char> record(leaves(direct).getElementSum());
    std::vector<unsigned char> read(record.size());
    for (std::size_t i = 0; i < record.size(); ++i)
    {
        record[i] = static_cast<unsigned char>(255 - i);
        // Gives values from 0 to 63 in no order: leaf 51 gets 42 and leaf 52 gets 15. Break points
        // 1 and 2 thus arrive the wrong way round, and it matters whether the correction is on.
        read[i] = static_cast<unsigned char>((i * 37 + 11) & 0x3F);
    }
    NamingUpdater::Heard directHeard;
    NamingUpdater::Heard frameworkHeard;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << (row.road == Raw ? "raw" : "initial") << " change " << row.change
                                        << " force " << row.force);
        for (VoiceParameterModel* m : {&direct, &framework})
        {
            auto& a = leaves(*m);
            NamingUpdater::Heard& heard = m == &direct ? directHeard : frameworkHeard;
            CmaTest::UpdateLog<unsigned char>& log = m == &direct ? directLog : frameworkLog;
            (void)a.unsubscribe(nullptr, true);
            // The previous row may have left update off or reflect on. Update has to be on again
            // before the initialisation, whose writes would otherwise be dropped.
            m->enableUpdate(true);
            m->enableReflect(false);
            m->initialize(0, true);
            // Only the row that switches the correction on starts with it off, so the switch has
            // an effect. This comes before the scrambled read, which then leaves that row's break
            // points uncorrected.
            a.changeCorrectType(row.change != CorrectionOn);
            (void)a.ModelSrv::ModelLeavesBase<unsigned char>::deserialize(
                record.data(), ModelSrv::ModelPartIndex_All, a.getRoot(), true);
            // Both logs still hold the entries of the previous row.
            heard.clear();
            log.clear();
            const Change change = row.change;
            (void)a.subscribe(
                new NamingUpdater(
                    heard, 'x', {At, LevelBreakPoint2, FilterBreakPoint1 + 1, EqLowFrequency, 136},
                    [m, &a, &log, change](unsigned short index)
                    {
                        // The other named leaves are only logged; they show how the rest of the
                        // element is told after the change.
                        if (index != At)
                            return;
                        switch (change)
                        {
                        case CorrectionOn:
                            a.changeCorrectType(true);
                            break;
                        case ToDrum:
                            (void)m->common.type.set(1, true);
                            break;
                        case UpdateOff:
                            m->enableUpdate(false);
                            break;
                        case ReflectOn:
                            m->enableReflect(true);
                            break;
                        case AnUpdaterJoins:
                            (void)a.subscribe(new CmaTest::RecordingUpdater<unsigned char>(log), false);
                            break;
                        }
                    }),
                false);
        }
        auto& a = leaves(direct);
        auto& b = leaves(framework);
        if (row.road == Raw)
        {
            (void)a.deserialize(read.data(), ModelSrv::ModelPartIndex_All, a.getRoot(), row.force);
            (void)b.ModelSrv::ModelLeavesBase<unsigned char>::deserialize(
                read.data(), ModelSrv::ModelPartIndex_All, b.getRoot(), row.force);
        }
        else
        {
            a.writeInitial(row.force);
            for (unsigned short i = 0; i < b.getElementSum(); ++i)
            {
                b.currentElement = i;
                // The initial value is asked for inside the loop, leaf by leaf, because the
                // listener may change the voice type in between. The write then goes through set,
                // which drops it once the listener has turned update off.
                const unsigned char v = b.initial();
                (void)b.set(v, i, row.force);
            }
        }
        EXPECT_EQ(image(direct), image(framework));
        EXPECT_EQ(directHeard, frameworkHeard);
        EXPECT_EQ(directLog.updates, frameworkLog.updates);
        // Fatal, because front() on an empty log is undefined. 40 is the lowest of the named
        // leaves and so has to come first.
        ASSERT_FALSE(directHeard.empty());
        EXPECT_EQ(directHeard.front(), std::make_pair('x', At));
        // Guards against two equal but nearly empty logs. The recorder joins at leaf 40, and the
        // leaves up to 136 are still to come.
        if (row.change == AnUpdaterJoins)
            EXPECT_GT(directLog.updates.size(), 20u);
    }
    for (VoiceParameterModel* m : {&direct, &framework})
    {
        m->enableUpdate(true);
        m->enableReflect(false);
        leaves(*m).changeCorrectType(true);
    }
}

// A named leaf that is not written (its value unchanged) does not hide the named leaves behind it.
TEST_F(ElementRoadsTest, AWholeElementTellsTheNamedLeavesBehindAnUnchangedOne)
{
    auto& a = leaves(direct);
    (void)a.unsubscribe(nullptr, true);
    NamingUpdater::Heard heard;
    (void)a.subscribe(new NamingUpdater(heard, 'x', {ElementLevel, ElementLevel + 2, 100}), false);
    // Starts from the values now stored, so an unforced read changes only the three leaves altered
    // below.
    std::vector<unsigned char> record = image(direct);
    // The level stays; the two leaves behind it change, and so does leaf 100.
    record[ElementLevel + 1] = static_cast<unsigned char>(record[ElementLevel + 1] == 0 ? 1 : 0);
    // Switching between 0 and 1 guarantees a change whatever the leaf held before. The leaf just
    // before this one changes too but is not named, so it must be stored without being heard.
    record[ElementLevel + 2] = static_cast<unsigned char>(record[ElementLevel + 2] == 0 ? 1 : 0);
    record[100] = static_cast<unsigned char>(record[100] == 0 ? 1 : 0);
    (void)a.deserialize(record.data(), ModelSrv::ModelPartIndex_All, a.getRoot(), false);
    const NamingUpdater::Heard expected = {{'x', ElementLevel + 2}, {'x', 100}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(image(direct), record);
}

// A forced whole write must respect the update switch just as single writes do.
TEST_F(ElementRoadsTest, AWholeElementInitialisedWithUpdateOffChangesNothing)
{
    auto& a = leaves(direct);
    // 5 differs from the initial level of 127, so a write that slipped through would show.
    ASSERT_EQ(a.set(5, ElementLevel, false), ModelSrv::ModelRes_Success);
    directLog.clear();
    direct.enableUpdate(false);
    a.writeInitial(true);
    direct.enableUpdate(true);
    EXPECT_EQ(value(a, ElementLevel), 5);
    EXPECT_TRUE(directLog.updates.empty());
}

// The initial value of the switch depends on the element's position: 1 for element 0 and 0 for the
// others. Each switch is first set to the opposite value, so an unforced write has something to
// change.
TEST_F(VoiceModelTest, OnlyTheFirstElementIsInitialisedSwitchedOn)
{
    model.initialize(0, true);
    for (unsigned short e : {0, 1, 7})
    {
        ASSERT_EQ(element(e).set(e == 0 ? 0 : 1, ElementSwitch, false), ModelSrv::ModelRes_Success);
        element(e).writeInitial(false);
        EXPECT_EQ(value(element(e), ElementSwitch), e == 0 ? 1 : 0) << "element " << e;
    }
}

// With false as the last argument the parts are made when first asked for, and later requests give
// the same object, already started as a server.
TEST(VoiceModelMap, PartsAreMadeOnFirstUseForRealPartsOnly)
{
    EvtSrv::EventPortManager manager;
    CMA::VoiceParameterModelMap map(&manager, CMA::VoiceModelSpec{16, 2, 73}, false);
    VoiceParameterModel* five = map.parts(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(map.parts(5), five);
    EXPECT_EQ(five->getPartNumber(), 5);
    EXPECT_TRUE(five->isServer());
    five->initialize(1, false);
    EXPECT_EQ(five->voiceType(), 1);

    // Part numbers from a message are checked: nothing is built for them.
    EXPECT_EQ(map.parts(17), nullptr);
    EXPECT_EQ(map.parts(0xFFFF), nullptr);
    // The map accepts one index more than its part sum: 16 is valid beside the parts 0 to 15, and
    // 17 is the first to be refused.
    EXPECT_NE(map.parts(16), nullptr);
    EXPECT_EQ(map.getPartSum(), 16);
    EXPECT_EQ(map.getElementSum(), 73);
    EXPECT_EQ(map.getInsBlockSum(), 2);
}

TEST(VoiceModelMap, BuiltMapHoldsEveryPartAndTheMetronome)
{
    EvtSrv::EventPortManager manager;
    CMA::VoiceParameterModelMap map(&manager, CMA::VoiceModelSpec{16, 2, 73}, true);
    map.startAsLocalServer(CMA::voiceParameterModelsName, false);
    auto* metronome = new VoiceParameterModel(&manager, 16, CMA::VoiceModelSpec{1, 2, 1});
    ASSERT_EQ(metronome->startAsLocalServer("Model_MetronomeParameter", false), ModelSrv::ModelRes_Success);
    // The metronome takes index 16, behind the 16 parts. It is a voice model with a single
    // element, started under its own name before it is inserted.
    ASSERT_TRUE(map.insertPart(16, metronome));
    EXPECT_EQ(map.parts(16), metronome);
    map.initialize();
    for (unsigned short part = 0; part < 16; ++part)
    {
        auto* voice = map.parts(part);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(value(voice->element(0)->param8, ElementSwitch), 1);
    }
    // The names count parts from 1 and the map from 0, so Part3 is the model at index 2. The
    // lookup returns that same object, and the release below belongs to this lookup.
    auto* found = ModelSrv::ModelRoot::getModelClientProxy(&manager, "Model_VoiceParameterPart3");
    EXPECT_EQ(found, map.parts(2));
    ModelSrv::ModelRoot::releaseModel(found);
}

// Element leaves whose zero lies outside their row, with the initial values of a normal voice's rows.
struct ElementRow
{
    unsigned short index;
    unsigned char initial;
};
// "Element Switch", "Rcv Note Off" (1..1), "Velocity Limit Low" (1..127), "Element Reverb Send Level"
// (127..127), "Key On Delay Tempo" (5..21), "Level Scaling Break Point 1" to "4", "Coarse Tune" (16..112),
// "Filter Gain", "EQ Low Gain" (32..96), "EQ High Frequency" (131..241).
constexpr ElementRow kFreshRows[] = {{0, 0},   {3, 1},   {13, 1},  {18, 127}, {31, 11},  {51, 36},  {52, 48},
                                     {53, 60}, {54, 72}, {60, 64}, {91, 230}, {122, 64}, {123, 231}};

// A voice the map starts holds a whole initial element in the element nodes a normal voice never writes (9 to
// 73), without a word to anyone; a model started by hand is left as it is.
TEST(VoiceModelMap, StartedVoicesHoldInitialElementsPastTheEighth)
{
    EvtSrv::EventPortManager manager;
    CMA::VoiceParameterModelMap built(&manager, CMA::VoiceModelSpec{16, 2, 73}, true);
    built.startAsLocalServer(nullptr, false);
    CMA::VoiceParameterModelMap onDemand(&manager, CMA::VoiceModelSpec{16, 2, 73}, false);
    // The first and the last part of a map built in advance, and one part made on demand: both
    // kinds have to be filled.
    for (VoiceParameterModel* voice : {built.parts(0), built.parts(15), onDemand.parts(4)})
    {
        ASSERT_NE(voice, nullptr);
        // The first, a middle and the last of the elements past the eighth, counted from 0.
        for (unsigned short e : {8, 40, 72})
        {
            for (const ElementRow& row : kFreshRows)
            {
                EXPECT_EQ(value(voice->element(e)->param8, row.index), row.initial)
                    << "part " << voice->getPartNumber() << " element " << e << " leaf " << row.index;
            }
            EXPECT_EQ(
                (value<CMA::ModelParams<unsigned short>, unsigned short>(voice->element(e)->param16, 0)), 1);
        }
    }

    VoiceParameterModel byHand(&manager, 0, CMA::VoiceModelSpec{1, 2, 73});
    ASSERT_EQ(byHand.startAsLocalServer("", false), ModelSrv::ModelRes_Success);
    // The same leaf, the coarse tune, holds 64 in a voice started by a map.
    EXPECT_EQ(value(byHand.element(8)->param8, 60), 0);
}

// The common node's initialise writes its leaves through the array's own road; the framework's road, leaf by
// leaf, must store and announce the same, in the same order, also when a listener changes the voice type or
// the switches in the middle.
enum class CommonAct
{
    None,
    ToDrum,
    ToNormal,
    UpdateOff,
    ReflectOn,
};

struct CommonRow
{
    const char* name;
    unsigned char type;
    bool force;
    // Leaf at which the listener acts; it has no effect in rows without an act.
    unsigned short at;
    CommonAct act;
};

// Logs every leaf with its value and carries out the row's act once, while the leaf's announcement
// is still running.
class CommonActingUpdater : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    CommonActingUpdater(VoiceParameterModel& voice,
                        std::vector<std::pair<unsigned short, unsigned char>>& heard, const CommonRow& row)
        : voice_(voice), heard_(heard), row_(row)
    {
    }
    void update(ModelSrv::ModelPart*, const unsigned char& v, unsigned short index) override
    {
        heard_.emplace_back(index, v);
        // The act is done once only, even if the same leaf is announced again.
        if (done_ || index != row_.at)
            return;
        done_ = true;
        switch (row_.act)
        {
        case CommonAct::ToDrum:
            (void)voice_.common.type.set(1, false);
            break;
        case CommonAct::ToNormal:
            (void)voice_.common.type.set(0, false);
            break;
        case CommonAct::UpdateOff:
            // Switches this one array, not the whole model as enableUpdate does.
            voice_.common.param8.setUpdate(false);
            break;
        case CommonAct::ReflectOn:
            voice_.common.param8.setReflect(true);
            break;
        case CommonAct::None:
            break;
        }
    }

private:
    VoiceParameterModel& voice_;
    std::vector<std::pair<unsigned short, unsigned char>>& heard_;
    const CommonRow& row_;
    bool done_ = false;
};

struct CommonHeard
{
    std::vector<std::pair<unsigned short, unsigned char>> updates;
    std::vector<unsigned char> stored;
    // The current element the write left behind, which has to match between the two ways as well.
    unsigned short current = 0;
};

// Runs one row on a fresh voice and returns what was heard and stored. The leaves are changed
// while the voice is still normal, because a drum voice refuses the note shift; only then does the
// row's type apply. The listener joins last, so the preparation is not logged.
CommonHeard initialiseCommon(const CommonRow& row, bool leafByLeaf)
{
    EvtSrv::EventPortManager manager;
    VoiceParameterModel voice{&manager, 0, CMA::VoiceModelSpec{1, 2, 73}};
    EXPECT_EQ(voice.startAsLocalServer("", false), ModelSrv::ModelRes_Success);
    voice.initialize(0, true);
    auto& leaves = voice.common.param8;
    // A few leaves away from their initial values, so that an unforced write announces just those.
    (void)leaves.set(3, CategoryMain, false);
    (void)leaves.set(2, NumberOfElement, false);
    (void)leaves.set(9, NoteShift, false);
    (void)voice.common.type.set(row.type, true);
    CommonHeard heard;
    leaves.subscribe(new CommonActingUpdater(voice, heard.updates, row), false);
    if (leafByLeaf)
    {
        ModelSrv::ParameterSpecInterface<unsigned char>& spec = leaves.getSpec();
        for (unsigned short i = 0; i < leaves.getElementSum(); ++i)
        {
            // Asked again for each leaf, because the listener may have changed the voice type
            // since the last one. Turned drum at leaf 2, for example, the voice no longer allows
            // leaf 6, the note shift. The skip comes before currentElement is set, so that never
            // rests on a skipped leaf.
            if (!spec.isEnableUpdate(i))
                continue;
            leaves.currentElement = i;
            const unsigned char initial = leaves.initial();
            (void)leaves.ModelSrv::ModelParameters<unsigned char>::set(initial, i, row.force);
        }
    }
    else
    {
        voice.common.initialize(row.type, row.force);
    }
    // Taken straight after the write, before the leaves are read back.
    heard.current = leaves.currentElement;
    // The row's act may have changed these two switches. Both are put back so that every row is
    // read under the same settings.
    leaves.setUpdate(true);
    leaves.setReflect(false);
    for (unsigned short i = 0; i < leaves.getElementSum(); ++i)
        heard.stored.push_back(value(leaves, i));
    return heard;
}

// The unforced row and the rows with an act matter most, because what is written or announced
// there depends on the state at each leaf and cannot be settled once at the start.
TEST(CommonInitialise, StoresAndAnnouncesWhatTheLeafByLeafWriteDoes)
{
    const CommonRow rows[] = {
        {"normal, forced", 0, true, 0, CommonAct::None},
        {"drum, forced", 1, true, 0, CommonAct::None},
        {"normal, unforced", 0, false, 0, CommonAct::None},
        {"normal, turned drum at leaf 2", 0, true, 2, CommonAct::ToDrum},
        {"drum, turned normal at leaf 30", 1, true, 30, CommonAct::ToNormal},
        {"normal, update off at leaf 40", 0, true, 40, CommonAct::UpdateOff},
        {"normal, reflect on at leaf 10", 0, true, 10, CommonAct::ReflectOn},
    };
    for (const CommonRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const CommonHeard direct = initialiseCommon(row, false);
        const CommonHeard twin = initialiseCommon(row, true);
        EXPECT_EQ(direct.updates, twin.updates);
        EXPECT_EQ(direct.stored, twin.stored);
        EXPECT_EQ(direct.current, twin.current);
        // Two empty lists would be equal as well, so at least one announcement is required.
        EXPECT_FALSE(direct.updates.empty());
    }
}

TEST(CommonInitialise, AnUnforcedWriteAnnouncesOnlyTheLeavesThatChange)
{
    const CommonRow row{"normal, unforced", 0, false, 0, CommonAct::None};
    const CommonHeard heard = initialiseCommon(row, false);
    // Exactly the three leaves that were moved away from their initial values, 3 to 17, 9 to 64
    // and 2 to 8, in ascending leaf order and not in the order they were changed.
    const std::vector<std::pair<unsigned short, unsigned char>> expected = {
        {CategoryMain, 17}, {NoteShift, 64}, {NumberOfElement, 8}};
    EXPECT_EQ(heard.updates, expected);
}

} // namespace

} // namespace voice_model_test
