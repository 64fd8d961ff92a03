/*
 * Runs a multi model as a local server and checks what its leaf arrays and part methods store,
 * name, count and announce. A fixture test starts from a freshly initialized model, writes with
 * set and reads back through value(), because a write that was limited, replaced or dropped still
 * reports success. Program and bank stepping work on a voice placed by setVoice; the program steps
 * run as a parameter table on the same fixture. The static bank lookups need no model. Leaves are
 * addressed by plain indexes, so these must agree with the order of the model's tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CmaTestSupport.h"
#include "cma/MultiModel.h"
#include "evtsrv/EventPortManager.h"

namespace multi_model_test
{

namespace
{

using CMA::MultiParameterModel;

constexpr unsigned short ReceiveChannel = 1;
constexpr unsigned short OutputSelect = 23;
constexpr unsigned short InsertionSwitch = 54;
// Audio input parts have their own leaf order: their insertion switch is leaf 7, while that of a
// normal part is leaf 54. The two sets of constants must not be mixed.
constexpr unsigned short AudioInsertionSwitch = 7;
constexpr unsigned short AudioOutputSelect = 6;

template <typename Leaves> unsigned char value(Leaves& leaves, unsigned short index)
{
    // 0xEE is a value no test here expects, so a read that reports success without writing
    // anything shows up as a mismatch. EXPECT is used because ASSERT cannot return from a function
    // that yields a value.
    unsigned char v = 0xEE;
    EXPECT_EQ(leaves.get(v, index, false), ModelSrv::ModelRes_Success);
    return v;
}

class MultiModelTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so changes made by one test do not
    // reach the next. The server has to start before initialize, and a failed start ends the setup
    // there.
    void SetUp() override
    {
        ASSERT_EQ(model.startAsLocalServer("", false), ModelSrv::ModelRes_Success);
        model.initialize(true);
    }

    // Writes leaves 0, 1 and 2 of the voice: bank MSB, bank LSB, program. A failing ASSERT leaves
    // this helper but not the calling test, which then goes on with a partly set voice.
    void setVoice(unsigned short part, unsigned char msb, unsigned char lsb, unsigned char program)
    {
        auto& voice = model.part(part)->voice;
        ASSERT_EQ(voice.set(msb, 0, false), ModelSrv::ModelRes_Success);
        ASSERT_EQ(voice.set(lsb, 1, false), ModelSrv::ModelRes_Success);
        ASSERT_EQ(voice.set(program, 2, false), ModelSrv::ModelRes_Success);
    }

    std::string multiName()
    {
        // The zeroed buffer has room for 20 characters and a terminator. The length is still taken
        // with strnlen, so a text that filled all 21 bytes would not be read past its end.
        char text[21] = {};
        auto& leaf = model.common.name;
        EXPECT_EQ(leaf.getFromServer(text, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false),
                  ModelSrv::ModelRes_Success);
        return std::string(text, strnlen(text, sizeof text));
    }

    // Declared before the model, which takes its address. Members are destroyed in reverse order,
    // so the manager outlives the model.
    EvtSrv::EventPortManager manager;
    // The 16 is the number of normal parts: indexes 0 to 15 exist and part(16) gives null.
    MultiParameterModel model{&manager, CMA::MultiModelSpec{16, 2, 2}};
};

TEST_F(MultiModelTest, InitializeGivesTheInitializedMulti)
{
    EXPECT_EQ(multiName(), "Initialized Multi");
    EXPECT_EQ(model.getInsertionCount(), 8);
    for (unsigned short part = 0; part < 16; ++part)
    {
        SCOPED_TRACE(part);
        auto* node = model.part(part);
        // Must be an ASSERT, since the following lines dereference the node.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(value(node->param8, ReceiveChannel), part);
        // The first eight parts start with their insertion switch on, which already uses up the
        // limit of 8. The insertion tests below rely on this full state.
        EXPECT_EQ(value(node->param8, InsertionSwitch), part < 8 ? 1 : 0);
        EXPECT_EQ(value(node->voice, 0), 0x3F);
        EXPECT_EQ(value(node->voice, 1), 0x00);
        EXPECT_EQ(value(node->voice, 2), 0);
        EXPECT_EQ(value(node->param8, 11), 100);  // "Volume"
        EXPECT_EQ(value(node->eq.param8, 0), 56); // "EQ Low Frequency"
    }
    EXPECT_EQ(value(model.common.param8, 0), 7);   // "Performance Category 1(Main)"
    EXPECT_EQ(value(model.common.param8, 31), 60); // "Split Point"
    EXPECT_EQ(value(model.audioInputPart(0)->param8, 1), 100);
    EXPECT_EQ(model.part(16), nullptr);
}

TEST_F(MultiModelTest, NinthInsertionSwitchIsStoredOff)
{
    auto& ninth = model.part(8)->param8;
    // All eight places are taken, so the write succeeds as a call but the switch reads back 0 and
    // the count stays at 8.
    EXPECT_EQ(ninth.set(1, InsertionSwitch, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(ninth, InsertionSwitch), 0);
    EXPECT_EQ(model.getInsertionCount(), 8);

    // Turning part 3 off brings the count to 7. The same write to the ninth part now sticks and
    // fills the limit again.
    ASSERT_EQ(model.part(3)->param8.set(0, InsertionSwitch, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(model.getInsertionCount(), 7);
    ASSERT_EQ(ninth.set(1, InsertionSwitch, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(ninth, InsertionSwitch), 1);
    EXPECT_EQ(model.getInsertionCount(), 8);

    // The A/D input part counts against the same limit.
    ASSERT_EQ(model.audioInputPart(0)->param8.set(1, AudioInsertionSwitch, false),
              ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(model.audioInputPart(0)->param8, AudioInsertionSwitch), 0);
}

TEST_F(MultiModelTest, SwitchOffByAnOddValueReleasesItsPlace)
{
    // A value other than 0 and 1 turns the switch off; the switch it turned off must not keep a place.
    ASSERT_EQ(model.part(0)->param8.set(5, InsertionSwitch, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(model.part(0)->param8, InsertionSwitch), 0);
    EXPECT_EQ(model.getInsertionCount(), 7);
    ASSERT_EQ(model.part(9)->param8.set(1, InsertionSwitch, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(model.part(9)->param8, InsertionSwitch), 1);
}

// A place is freed first, so the count is 7 and the limit cannot be what holds the switch at 0.
// The A/D input in the test above was refused because of the limit; this input is refused even
// with room left.
TEST_F(MultiModelTest, ZNetInputInsertionSwitchStaysOff)
{
    ASSERT_EQ(model.part(0)->param8.set(0, InsertionSwitch, false), ModelSrv::ModelRes_Success);
    auto& zNet = model.audioInputPart(1)->param8;
    EXPECT_EQ(zNet.set(1, AudioInsertionSwitch, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(zNet, AudioInsertionSwitch), 0);
    EXPECT_EQ(model.getInsertionCount(), 7);
}

TEST_F(MultiModelTest, InsertionSwitchAllOffAnnouncesEverySwitchThatWasOn)
{
    CmaTest::UpdateLog<unsigned char> log;
    auto& leaves = model.part(2)->param8;
    ASSERT_EQ(leaves.subscribe(new CmaTest::RecordingUpdater<unsigned char>(log), false),
              ModelSrv::ModelRes_Success);
    model.insertionSwitchAllOff();
    // Part 2 started with its switch on, so its subscriber must hear of the change, and exactly
    // once.
    EXPECT_EQ(log.countFor(InsertionSwitch), 1);
    EXPECT_EQ(model.getInsertionCount(), 0);
    for (unsigned short part = 0; part < 16; ++part)
    {
        EXPECT_EQ(value(model.part(part)->param8, InsertionSwitch), 0);
    }
}

TEST_F(MultiModelTest, ReceiveChannelTakesListedValuesOnly)
{
    auto& leaves = model.part(4)->param8;
    // The list holds 0 to 15 and 127. 20 is not in it, so the leaf still reads 4, the channel part
    // 4 was initialized with.
    EXPECT_EQ(leaves.set(20, ReceiveChannel, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(leaves, ReceiveChannel), 4);
    ASSERT_EQ(leaves.set(127, ReceiveChannel, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(leaves, ReceiveChannel), 127);
    auto& spec = leaves.getSpec();
    EXPECT_STREQ(spec.nameFromValue(ReceiveChannel, 255, 0, 127), "off");
    EXPECT_STREQ(spec.nameFromValue(ReceiveChannel, 255, 0, 15), "16");
    // Sixteen channels plus "off" make 17 entries. Stepping follows the list, not the number: up
    // from 15 lands on 127, and down from 127 returns to 15.
    EXPECT_EQ(spec.sum(ReceiveChannel), 17u);
    unsigned char v = 15;
    spec.increase(leaves, ReceiveChannel, v);
    EXPECT_EQ(v, 127);
    spec.decrease(leaves, ReceiveChannel, v);
    EXPECT_EQ(v, 15);
    // An unlisted value has no name and no position inside the list.
    EXPECT_EQ(spec.indexFromValue(ReceiveChannel, 20), 17u);
    EXPECT_STREQ(spec.nameFromValue(ReceiveChannel, 255, 0, 20), "");
}

TEST_F(MultiModelTest, OutputSelectNamesFollowTheVoiceKind)
{
    auto& leaves = model.part(0)->param8;
    auto& spec = leaves.getSpec();
    EXPECT_STREQ(spec.nameFromValue(OutputSelect, 255, 0, 127), "L&R");
    // Bank MSB 0x7F makes this a drum voice. The spec object is the same one as before, but its
    // text for 127 changes from "L&R" to "drum", so names must be asked for again after a voice
    // change.
    setVoice(0, 0x7F, 0x00, 0);
    EXPECT_STREQ(spec.nameFromValue(OutputSelect, 255, 0, 127), "drum");
    EXPECT_STREQ(spec.nameFromValue(OutputSelect, 255, 0, 64), "asL");
    // 9 is not selectable: the call succeeds and the leaf reads 0.
    EXPECT_EQ(leaves.set(9, OutputSelect, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(leaves, OutputSelect), 0);
}

TEST_F(MultiModelTest, AudioInputOutputSelectListDependsOnThePart)
{
    auto& aD = model.audioInputPart(0)->param8;
    auto& zNet = model.audioInputPart(1)->param8;
    ASSERT_EQ(aD.set(112, AudioOutputSelect, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(aD, AudioOutputSelect), 112);
    EXPECT_STREQ(aD.getSpec().nameFromValue(AudioOutputSelect, 255, 0, 112), "vocoder");
    // The value the A/D part accepts as "vocoder" is missing from the list of the second input,
    // which has 4 entries instead of 5, so 0 is stored there.
    ASSERT_EQ(zNet.set(112, AudioOutputSelect, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(zNet, AudioOutputSelect), 0);
    EXPECT_EQ(zNet.getSpec().sum(AudioOutputSelect), 4u);
    EXPECT_EQ(aD.getSpec().sum(AudioOutputSelect), 5u);
}

// The allowed range of leaf 1 depends on leaf 0, so the main category must be written first. Under
// main category 5 there are 12 sub categories, and 20 is limited to the last one, 11; under 7 even
// 3 comes back as 0.
TEST_F(MultiModelTest, SubCategoryFollowsTheMainCategory)
{
    auto& leaves = model.common.param8;
    ASSERT_EQ(leaves.set(7, 0, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(leaves.set(3, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(leaves, 1), 0);
    ASSERT_EQ(leaves.set(5, 0, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(leaves.set(20, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(leaves, 1), 11);
    EXPECT_EQ(leaves.getSpec().sum(1), 12u);
}

TEST_F(MultiModelTest, CorrectBankSelAndProgramNum)
{
    auto* part = model.part(0);
    unsigned char msb = 0x3F, lsb = 0x28, program = 40;
    // Bank 3F/28 is known and stays as it is; only the program is limited, from 40 to 31, the
    // highest one there.
    EXPECT_TRUE(part->correctBankSelAndProgramNum(msb, lsb, program, true));
    EXPECT_EQ(program, 31);

    setVoice(0, 0x7F, 0x00, 0);
    // 12/34 is no known bank. The result is 7F/00, the bank the part holds, and program 90 drops
    // to 0 because that bank has a single program.
    msb = 0x12, lsb = 0x34, program = 90;
    EXPECT_TRUE(part->correctBankSelAndProgramNum(msb, lsb, program, false));
    EXPECT_EQ(msb, 0x7F);
    EXPECT_EQ(lsb, 0x00);
    EXPECT_EQ(program, 0);

    // The mixing-voice bank counts only when asked for.
    msb = 0x3F, lsb = 0x3C, program = 30;
    EXPECT_TRUE(part->correctBankSelAndProgramNum(msb, lsb, program, true));
    EXPECT_EQ(lsb, 0x3C);
    EXPECT_EQ(program, 15);
    // Nothing was written.
    EXPECT_EQ(value(part->voice, 0), 0x7F);
}

// One stepping case: the voice before the step, the direction, whether the step may leave the
// bank, and the expected return value and voice afterwards. The name becomes part of the test
// name, so it must be unique and made of letters and digits.
struct ProgramStep
{
    const char* name;
    unsigned char msb, lsb, program;
    bool up;
    bool crossBanks;
    bool changed;
    unsigned char msbAfter, lsbAfter, programAfter;
};

// Joins the fixture with the parameter interface, so a row runs against its own started model.
class MultiProgramStepTest : public MultiModelTest, public ::testing::WithParamInterface<ProgramStep>
{
};

TEST_P(MultiProgramStepTest, StepsThroughBanks)
{
    const ProgramStep& row = GetParam();
    setVoice(5, row.msb, row.lsb, row.program);
    auto* part = model.part(5);
    const bool changed = row.up ? part->incrementProgramNumber(1, false, row.crossBanks)
                                : part->decrementProgramNumber(1, false, row.crossBanks);
    EXPECT_EQ(changed, row.changed);
    EXPECT_EQ(value(part->voice, 0), row.msbAfter);
    EXPECT_EQ(value(part->voice, 1), row.lsbAfter);
    EXPECT_EQ(value(part->voice, 2), row.programAfter);
}

// Banks follow the order of a table, not LSB plus one: after 3F/0B comes 3F/20. A step that cannot
// be made returns false and leaves the voice alone. In the last row the mixing-voice bank is not
// counted, so 3F/3C program 5 is taken as program 5 of the first bank and becomes 3F/00 program 6,
// although crossing banks is off.
INSTANTIATE_TEST_SUITE_P(
    Rows, MultiProgramStepTest,
    ::testing::Values(ProgramStep{"UpAcrossBanks", 0x3F, 0x00, 127, true, true, true, 0x3F, 0x01, 0},
                      ProgramStep{"UpWithinBank", 0x3F, 0x00, 127, true, false, false, 0x3F, 0x00, 127},
                      ProgramStep{"DownAcrossBanks", 0x3F, 0x01, 0, false, true, true, 0x3F, 0x00, 127},
                      ProgramStep{"DownAtFirstBank", 0x3F, 0x00, 0, false, true, false, 0x3F, 0x00, 0},
                      ProgramStep{"UpIntoSmallBank", 0x3F, 0x0B, 127, true, true, true, 0x3F, 0x20, 0},
                      ProgramStep{"UpAtLastBank", 0x7F, 0x00, 0, true, true, false, 0x7F, 0x00, 0},
                      ProgramStep{"MixingBankUnknownCountsAsFirst", 0x3F, 0x3C, 5, true, false, true, 0x3F,
                                  0x00, 6}),
    [](const ::testing::TestParamInfo<ProgramStep>& info) { return std::string(info.param.name); });

TEST_F(MultiModelTest, BankStepping)
{
    auto* part = model.part(1);
    setVoice(1, 0x3F, 0x0B, 100);
    // The next bank, 3F/20, has 64 programs, so program 100 is brought down to 63 along with the
    // bank change.
    EXPECT_TRUE(part->incrementBankSelect(false, true));
    EXPECT_EQ(value(part->voice, 1), 0x20);
    EXPECT_EQ(value(part->voice, 2), 63);
    setVoice(1, 0x7F, 0x00, 0);
    // 7F/00 is the last ordinary bank. The step succeeds once the first argument lets the
    // mixing-voice bank count, which sits behind it at LSB 0x3C.
    EXPECT_FALSE(part->incrementBankSelect(false, false));
    EXPECT_TRUE(part->incrementBankSelect(true, false));
    EXPECT_EQ(value(part->voice, 1), 0x3C);
    setVoice(1, 0x3F, 0x00, 0);
    EXPECT_FALSE(part->decrementBankSelect(false, false));
    // An unknown bank is treated as position 0, so there is nothing below it to step to. The count
    // of 17 is the 16 ordinary banks plus the mixing-voice bank.
    setVoice(1, 0x11, 0x00, 0);
    EXPECT_FALSE(part->decrementBankSelect(false, false));
    unsigned short count = 0;
    EXPECT_EQ(part->currentBankSelectIndx(count, true), 0);
    EXPECT_EQ(count, 17);
}

TEST(MultiBankLookup, Tables)
{
    unsigned char msb = 0, lsb = 0;
    // Positions 0 to 15 are the ordinary banks; 16 exists only when the mixing-voice bank is
    // included.
    EXPECT_FALSE(MultiParameterModel::getBankSelectMsbLsb(msb, lsb, 16, false));
    ASSERT_TRUE(MultiParameterModel::getBankSelectMsbLsb(msb, lsb, 16, true));
    EXPECT_EQ(msb, 0x3F);
    EXPECT_EQ(lsb, 0x3C);
    EXPECT_FALSE(MultiParameterModel::checkBankSelect(0x3F, 0x3C, false));
    EXPECT_TRUE(MultiParameterModel::checkBankSelect(0x00, 0x00, false));
    unsigned short index = 0, count = 0;
    EXPECT_TRUE(MultiParameterModel::getBankSelectIndx(0x7F, 0x00, index, count, false));
    EXPECT_EQ(index, 15);
    EXPECT_EQ(count, 16);
    // A failed lookup sets the index to 0xFFFF, so callers must test the result before using it as
    // a position.
    EXPECT_FALSE(MultiParameterModel::getBankSelectIndx(0x7F, 0x01, index, count, false));
    EXPECT_EQ(index, 0xFFFF);
    EXPECT_TRUE(MultiParameterModel::checkPerfBankSelect(0x3F, 0x43));
    EXPECT_FALSE(MultiParameterModel::checkPerfBankSelect(0x3F, 0x44));
    EXPECT_FALSE(MultiParameterModel::getPerfBankSelectMsbLsb(msb, lsb, 4));
}

TEST_F(MultiModelTest, PartVoiceProgramNameWithUnit)
{
    auto& spec = model.part(0)->voice.getSpec();
    // Numbers count from 1, and the unit text splits the program into groups of 16. For 16, 16 /
    // 16 = 1 gives B and the remainder 0 gives 01; for 127 the group is 7, H, and the remainder 15
    // gives 16.
    EXPECT_STREQ(spec.nameFromIndex(2, 255, ModelSrv::StringFormat_WithUnit, 16), "017(B01)");
    EXPECT_STREQ(spec.nameFromIndex(2, 255, ModelSrv::StringFormat_WithUnit, 127), "128(H16)");
    EXPECT_STREQ(spec.nameFromIndex(2, 255, ModelSrv::StringFormat_Void, 16), "017");
}

TEST_F(MultiModelTest, UpdateOffDropsValues)
{
    model.enableUpdate(false);
    // While updates are off the call reports success but the value is lost, not kept for later:
    // after switching on again the volume is still its initial 100.
    EXPECT_EQ(model.part(0)->param8.set(20, 11, false), ModelSrv::ModelRes_Success);
    model.enableUpdate(true);
    EXPECT_EQ(value(model.part(0)->param8, 11), 100);
}

TEST_F(MultiModelTest, ReflectHandsValuesOnWithoutStoringThem)
{
    CmaTest::UpdateLog<unsigned char> log;
    auto& leaves = model.part(6)->param8;
    ASSERT_EQ(leaves.subscribe(new CmaTest::RecordingUpdater<unsigned char>(log), false),
              ModelSrv::ModelRes_Success);
    model.enableReflect(true);
    ASSERT_EQ(leaves.set(33, 11, false), ModelSrv::ModelRes_Success);
    model.enableReflect(false);
    // Must be an ASSERT, because the next lines read the first entry. The subscriber received
    // index 11 with 33, while the stored value stayed at 100.
    ASSERT_EQ(log.updates.size(), 1u);
    EXPECT_EQ(log.updates[0].first, 11);
    EXPECT_EQ(log.updates[0].second, 33);
    EXPECT_EQ(value(leaves, 11), 100);
}

} // namespace

} // namespace multi_model_test
