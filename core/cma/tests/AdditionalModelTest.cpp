/*
 * Tests the additional parameter model through a local server: its defaults, the rules for the
 * edit/compare mode, the stepping and correction of voice and performance selections, and the
 * display texts. The fixture starts the server and initialises the model before each test, so a
 * test begins from the defaults and then writes the leaves it needs. Most checks read a leaf back
 * after a write or a call, since a successful return code does not prove that the value was taken.
 */
#include <gtest/gtest.h>

#include "CmaTestSupport.h"
#include "cma/AdditionalModel.h"
#include "evtsrv/EventPortManager.h"

namespace additional_model_test
{

namespace
{

using CMA::AdditionalParameterModel;

constexpr unsigned short ModeEditCompare = 2;
// Voice and performance selection leaves.
constexpr unsigned short Msb = 0, Lsb = 1, Program = 2, Current = 3;

// Uses EXPECT because a gtest ASSERT returns without a value and so cannot stand in a function
// that returns one. When the read fails, the test is marked failed and the caller goes on with
// whatever v holds, 0 if nothing was written.
template <typename Leaves, typename T = unsigned char> T value(Leaves& leaves, unsigned short index)
{
    T v{};
    EXPECT_EQ(leaves.get(v, index, false), ModelSrv::ModelRes_Success);
    return v;
}

class AdditionalModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(model.startAsLocalServer("", false), ModelSrv::ModelRes_Success);
        model.initialize(false);
    }
    // Sets the starting point for the stepping tests through the Current leaf and leaves Program
    // alone. A failed ASSERT here ends just this helper; the calling test carries on.
    void setVoice(unsigned char msb, unsigned char lsb, unsigned char current)
    {
        auto& leaves = model.voice.param8;
        ASSERT_EQ(leaves.set(msb, Msb, false), ModelSrv::ModelRes_Success);
        ASSERT_EQ(leaves.set(lsb, Lsb, false), ModelSrv::ModelRes_Success);
        ASSERT_EQ(leaves.set(current, Current, false), ModelSrv::ModelRes_Success);
    }

    // The model is given the manager's address, so the manager is declared first and is destroyed
    // last.
    EvtSrv::EventPortManager manager;
    AdditionalParameterModel model{&manager};
};

TEST_F(AdditionalModelTest, InitializeGivesTheOperatingDefaults)
{
    EXPECT_EQ(value(model.voice.param8, Msb), 63);
    EXPECT_EQ(value(model.voice.param8, Lsb), 0);
    EXPECT_EQ(value(model.performance.param8, Msb), 63);
    EXPECT_EQ(value(model.performance.param8, Lsb), 64);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((value<CMA::ModelParams<unsigned short>, unsigned short>(model.tempo.param16, 0)), 50);
    EXPECT_EQ(value(model.system.param8, 11), 3); // "Click Beat"
    EXPECT_STREQ(model.system.param8.getSpec().nameFromValue(11, 255, 0, 3), "4/4");
    EXPECT_EQ(value(model.system.param8, 12), 255); // "Audio Volume"
    EXPECT_EQ(value(model.system.param8, 13), 1);   // "Audio Play Switch"
    EXPECT_EQ(value(model.multi.param8, 4), 252);   // "Sequencer Play/Stop"
    EXPECT_EQ(value(model.master.param8, 8), 64);   // backup performance bank LSB
    EXPECT_EQ(value(model.pvx.monitor[1].param8, 7), 10);
    // Starts at 9 so that reading 0 shows the leaf was really read and not just left at a zero
    // start value.
    unsigned char tryComparison = 9;
    ASSERT_EQ(model.performance.tryComparison.get(tryComparison, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(tryComparison, 0);
    ASSERT_EQ(model.multi.tryComparison.get(tryComparison, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(tryComparison, 0);
    EXPECT_EQ(model.performance.param8.getElementSum(), 5);
    EXPECT_EQ(model.multi.param8.getElementSum(), 6);
    EXPECT_EQ(model.parts[15].elements.getElementCount(), 8);
}

TEST_F(AdditionalModelTest, ModeMovesBetweenEditAndCompareOnlyThroughOne)
{
    // The same rule is checked on the common leaves and on those of one part.
    for (auto* leaves : {&model.common.param8, &model.part(7)->param8})
    {
        ASSERT_EQ(leaves->set(1, ModeEditCompare, false), ModelSrv::ModelRes_Success);
        ASSERT_EQ(leaves->set(2, ModeEditCompare, false), ModelSrv::ModelRes_Success);
        EXPECT_EQ(value(*leaves, ModeEditCompare), 2);
        // Going from 2 straight to 0 returns Success but leaves the value at 2, so a caller has to
        // read back to learn of the refusal.
        EXPECT_EQ(leaves->set(0, ModeEditCompare, false), ModelSrv::ModelRes_Success);
        EXPECT_EQ(value(*leaves, ModeEditCompare), 2);
        ASSERT_EQ(leaves->set(1, ModeEditCompare, false), ModelSrv::ModelRes_Success);
        ASSERT_EQ(leaves->set(0, ModeEditCompare, false), ModelSrv::ModelRes_Success);
        EXPECT_EQ(value(*leaves, ModeEditCompare), 0);
        // The opposite jump, 0 to 2, is refused in the same way.
        EXPECT_EQ(leaves->set(2, ModeEditCompare, false), ModelSrv::ModelRes_Success);
        EXPECT_EQ(value(*leaves, ModeEditCompare), 0);
    }
}

TEST_F(AdditionalModelTest, InitializeBringsCompareBackToEditThroughOne)
{
    auto& leaves = model.common.param8;
    ASSERT_EQ(leaves.set(1, ModeEditCompare, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(leaves.set(2, ModeEditCompare, false), ModelSrv::ModelRes_Success);
    // Subscribed after the two writes above, so the log holds only what initialize sends.
    CmaTest::UpdateLog<unsigned char> log;
    ASSERT_EQ(leaves.subscribe(new CmaTest::RecordingUpdater<unsigned char>(log), false),
              ModelSrv::ModelRes_Success);
    model.initialize(false);
    EXPECT_EQ(value(leaves, ModeEditCompare), 0);
    // An ASSERT, because the next lines index the first two entries. The values must arrive as 1
    // and then 0, the same path a normal write has to take.
    ASSERT_EQ(log.countFor(ModeEditCompare), 2);
    EXPECT_EQ(log.updates[0].second, 1);
    EXPECT_EQ(log.updates[1].second, 0);
}

TEST_F(AdditionalModelTest, VoiceSelectionCorrection)
{
    // Program 50 is cut to 31, the highest this bank accepts, and the return value reports that
    // something changed.
    unsigned char msb = 63, lsb = 40, program = 50;
    EXPECT_TRUE(model.voice.correctBankSelAndProgramNum(msb, lsb, program));
    EXPECT_EQ(program, 31);

    // The result depends on the stored selection as well as on the request. With 127/0 stored, the
    // request 63/60/50 falls back to 127/0/0; with 63/60 stored, the same request ends on program
    // 0.
    setVoice(127, 0, 0);
    msb = 63, lsb = 60, program = 50;
    EXPECT_TRUE(model.voice.correctBankSelAndProgramNum(msb, lsb, program));
    EXPECT_EQ(msb, 127);
    EXPECT_EQ(lsb, 0);
    EXPECT_EQ(program, 0);

    setVoice(63, 60, 0);
    msb = 63, lsb = 60, program = 50;
    EXPECT_TRUE(model.voice.correctBankSelAndProgramNum(msb, lsb, program));
    EXPECT_EQ(program, 0);

    // The two banks tried here are the ends of the list: 63/60 has index 0 and 127/0 has index 15
    // of 16.
    unsigned short count = 0;
    EXPECT_EQ(model.voice.currentBankSelectIndx(count), 0);
    EXPECT_EQ(count, 16);
    setVoice(127, 0, 0);
    EXPECT_EQ(model.voice.currentBankSelectIndx(count), 15);
}

TEST_F(AdditionalModelTest, VoiceProgramStepping)
{
    // The step starts at 127, the last program, so one more needs the next bank. With false as the
    // last argument the call gives up and the bank stays; with true it moves to LSB 1, program 0,
    // and fills in both the arguments and the leaves.
    setVoice(63, 0, 127);
    EXPECT_FALSE(model.voice.incrementProgramNumber(1, false));
    EXPECT_EQ(value(model.voice.param8, Lsb), 0);
    unsigned char msb = 0, lsb = 0, program = 0;
    EXPECT_TRUE(model.voice.incrementProgramNumber(msb, lsb, program, 1, true));
    EXPECT_EQ(lsb, 1);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(value(model.voice.param8, Msb), 63);
    EXPECT_EQ(value(model.voice.param8, Lsb), 1);
    EXPECT_EQ(value(model.voice.param8, Program), 0);

    setVoice(63, 1, 0);
    EXPECT_TRUE(model.voice.decrementProgramNumber(1, true));
    EXPECT_EQ(value(model.voice.param8, Lsb), 0);
    EXPECT_EQ(value(model.voice.param8, Program), 127);
}

TEST_F(AdditionalModelTest, VoiceBankStepping)
{
    // Bank 0/0 is followed by 127/0, the last in the list, so a further step up fails, as does a
    // step down from the first bank, 63/60.
    setVoice(0, 0, 100);
    EXPECT_TRUE(model.voice.incrementBankSelect(true));
    EXPECT_EQ(value(model.voice.param8, Msb), 127);
    EXPECT_EQ(value(model.voice.param8, Program), 0); // the GM drum bank holds one program
    EXPECT_FALSE(model.voice.incrementBankSelect(false));
    setVoice(63, 60, 0);
    EXPECT_FALSE(model.voice.decrementBankSelect(false));
}

TEST_F(AdditionalModelTest, PerformanceStepsOverItsFourBanks)
{
    auto& leaves = model.performance.param8;
    // The four banks are LSB 64 to 67. From program 127 of bank 64 a step of 1 lands on program 0
    // of bank 65, and Program and Current are both written.
    ASSERT_EQ(leaves.set(127, Current, false), ModelSrv::ModelRes_Success);
    EXPECT_TRUE(model.performance.incrementProgramNumber(1, true));
    EXPECT_EQ(value(leaves, Lsb), 65);
    EXPECT_EQ(value(leaves, Program), 0);
    EXPECT_EQ(value(leaves, Current), 0);
    ASSERT_EQ(leaves.set(67, Lsb, false), ModelSrv::ModelRes_Success);
    EXPECT_FALSE(model.performance.incrementBankSelect(false));
    // Values too high are cut to the top of their range: LSB 99 to 67 and program 200 to 127.
    unsigned char msb = 63, lsb = 99, program = 200;
    EXPECT_TRUE(model.performance.correctBankSelAndProgramNum(msb, lsb, program));
    EXPECT_EQ(lsb, 67);
    EXPECT_EQ(program, 127);
}

TEST_F(AdditionalModelTest, DisplayTextsWithoutAnEntryAreEmpty)
{
    auto& multiSpec = model.multi.param8.getSpec();
    EXPECT_STREQ(multiSpec.nameFromValue(5, 255, 0, 16), "off");
    EXPECT_STREQ(multiSpec.nameFromValue(5, 255, 0, 0), "1");
    // A value with no text gives an empty string and not null, so the result can be shown or
    // compared directly.
    EXPECT_STREQ(multiSpec.nameFromValue(5, 255, 0, 20), "");
    EXPECT_STREQ(multiSpec.nameFromValue(5, 255, 0, 127), "");
    auto& monitorSpec = model.pvx.monitor[0].param8.getSpec();
    EXPECT_STREQ(monitorSpec.nameFromValue(3, 255, 0, 3), "");
    EXPECT_STREQ(monitorSpec.nameFromValue(1, 255, 0, 64), "A/D part");
    EXPECT_STREQ(model.bypass.param8.getSpec().nameFromValue(0, 255, 0, 0), "on");
}

} // namespace

} // namespace additional_model_test
