/*
 * Checks which values the system parameter model accepts, how they step, how they are named and
 * what initialization leaves behind. The fixture starts a local server and then forces an
 * initialize, so its tests begin from known values; the last test builds a model of another size
 * itself. Tests write through the parameter arrays and read back through two small helpers,
 * because a set returns success even when the value is refused or clamped. Names and stepping come
 * from the spec attached to each array.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CmaTestSupport.h"
#include "cma/SystemModel.h"
#include "evtsrv/EventPortManager.h"

namespace system_model_test
{

namespace
{

using CMA::SystemParameterModel;

// Positions within 8-bit parameter arrays. The first five belong to the system array, while
// OutputSelect belongs to an audio input part; it is also 6, but must not be mixed up with
// BasicReceiveChannel.
constexpr unsigned short MasterNoteShift = 1;
constexpr unsigned short BasicReceiveChannel = 6;
constexpr unsigned short KeyboardTransmitChannel = 7;
constexpr unsigned short SplitVoiceBank = 42;
constexpr unsigned short SplitVoiceProgram = 43;
constexpr unsigned short OutputSelect = 6;

// Starts from 0xEE, a value no test here expects, so a get that writes nothing cannot pass for a
// real 0.
template <typename Leaves> unsigned char value(Leaves& leaves, unsigned short index)
{
    unsigned char v = 0xEE;
    EXPECT_EQ(leaves.get(v, index, false), ModelSrv::ModelRes_Success);
    return v;
}

// N must match the size of the leaf's text and has to be given by the caller. strnlen stops at N,
// so text that fills the buffer without a terminator is not read past its end.
template <typename Leaf, unsigned int N> std::string text(Leaf& leaf)
{
    char buffer[N] = {};
    EXPECT_EQ(leaf.getFromServer(buffer, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false),
              ModelSrv::ModelRes_Success);
    return std::string(buffer, strnlen(buffer, N));
}

class SystemModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(model.startAsLocalServer("", false), ModelSrv::ModelRes_Success);
        model.initialize(true);
    }
    CMA::ModelParams<unsigned char>& system() { return model.system.param8; }

    EvtSrv::EventPortManager manager;
    // The fourth number is the count of micro tunings and the last the count of quick setups, so
    // valid indexes are 0 to 7 and 0 to 2.
    SystemParameterModel model{&manager, CMA::SystemModelSpec{0, 2, 2, 8, 3}};
};

// The list is 0 to 15 for the channels, 16 for "omni" and 127 for "off", which makes 18 values. 17
// lies in the gap, so it has an empty name and writing it leaves the earlier 5.
TEST_F(SystemModelTest, BasicReceiveChannelTakesItsList)
{
    auto& spec = system().getSpec();
    EXPECT_STREQ(spec.nameFromValue(BasicReceiveChannel, 255, 0, 0), "1");
    EXPECT_STREQ(spec.nameFromValue(BasicReceiveChannel, 255, 0, 15), "16");
    EXPECT_STREQ(spec.nameFromValue(BasicReceiveChannel, 255, 0, 16), "omni");
    EXPECT_STREQ(spec.nameFromValue(BasicReceiveChannel, 255, 0, 127), "off");
    EXPECT_STREQ(spec.nameFromValue(BasicReceiveChannel, 255, 0, 17), "");
    EXPECT_EQ(spec.sum(BasicReceiveChannel), 18u);

    ASSERT_EQ(system().set(5, BasicReceiveChannel, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(system().set(17, BasicReceiveChannel, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(system(), BasicReceiveChannel), 5);

    ASSERT_EQ(system().set(15, BasicReceiveChannel, false), ModelSrv::ModelRes_Success);
    // Stepping up from 15 gives 16, then jumps the gap to 127 and stays there at the end of the
    // list.
    for (unsigned char expected : {16, 127, 127})
    {
        ASSERT_EQ(system().inc(BasicReceiveChannel, false), ModelSrv::ModelRes_Success);
        EXPECT_EQ(value(system(), BasicReceiveChannel), expected);
    }
    ASSERT_EQ(system().dec(BasicReceiveChannel, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(system(), BasicReceiveChannel), 16);
}

// This list has no 16, so inc goes from 15 straight to 127 and writing 16 is refused, leaving 127.
TEST_F(SystemModelTest, KeyboardTransmitChannelSkipsOmni)
{
    ASSERT_EQ(system().set(15, KeyboardTransmitChannel, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(system().inc(KeyboardTransmitChannel, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(system(), KeyboardTransmitChannel), 127);
    EXPECT_EQ(system().set(16, KeyboardTransmitChannel, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(system(), KeyboardTransmitChannel), 127);
}

// The upper limit of the program depends on the bank stored at the time of the write, so the bank
// must be set first. With bank 13, 40 is clamped to 31; with bank 15, 99 is clamped to 0.
TEST_F(SystemModelTest, PerformanceCreatorProgramFollowsItsBank)
{
    ASSERT_EQ(system().set(13, SplitVoiceBank, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(system().set(40, SplitVoiceProgram, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(system(), SplitVoiceProgram), 31);
    ASSERT_EQ(system().set(15, SplitVoiceBank, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(system().set(99, SplitVoiceProgram, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(system(), SplitVoiceProgram), 0);
}

// The two parts have different rules for the same element: the first accepts 112, the second
// refuses it and stays at 0.
TEST_F(SystemModelTest, AudioInputParts)
{
    auto& aD = model.audioInputPart(0)->param8;
    auto& zNet = model.audioInputPart(1)->param8;
    ASSERT_EQ(aD.set(112, OutputSelect, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(aD, OutputSelect), 112);
    EXPECT_STREQ(aD.getSpec().nameFromValue(OutputSelect, 255, 0, 112), "vocoder");
    ASSERT_EQ(zNet.set(112, OutputSelect, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(zNet, OutputSelect), 0);
    // Calls the spec directly with a local value: 65 has no next step in the second part and comes
    // back unchanged.
    unsigned char v = 65;
    zNet.getSpec().increase(zNet, OutputSelect, v);
    EXPECT_EQ(v, 65);
    ASSERT_EQ(aD.set(0, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(aD, 0), 2); // "Mode" holds 2 whatever is written
    EXPECT_EQ(aD.getElementSum(), 7);
}

TEST_F(SystemModelTest, QuickSetupsAndMicroTuningsHoldTheirInitialValues)
{
    // Rows are quick setups and columns are the four parameters of each.
    const unsigned char expected[3][4] = {{0, 2, 0, 0}, {1, 2, 0, 1}, {1, 0, 1, 0}};
    for (unsigned short id = 0; id < 3; ++id)
    {
        auto* quickSetup = model.quickSetup(id);
        ASSERT_NE(quickSetup, nullptr);
        for (unsigned short i = 0; i < 4; ++i)
        {
            EXPECT_EQ(value(quickSetup->param8, i), expected[id][i]) << id << "/" << i;
        }
        // The initial name is eight blanks, not an empty string. The extra parentheses keep the
        // comma between the template arguments from splitting the macro's arguments.
        EXPECT_EQ((text<ModelSrv::ModelLeafString<9>, 9>(quickSetup->name)), "        ");
    }
    auto* tuning = model.microTuning(3);
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ((text<CMA::ModelLeafStr<21>, 21>(tuning->name)), "Init Tuning 4");
    for (unsigned short note = 0; note < 12; ++note)
    {
        // 128 is the centre and means no detuning; the name shows the distance from it, so 29 -
        // 128 gives "-99".
        EXPECT_EQ(value(tuning->param8, note), 128);
    }
    EXPECT_STREQ(tuning->param8.getSpec().nameFromValue(0, 255, 0, 128), "+0");
    EXPECT_STREQ(tuning->param8.getSpec().nameFromValue(0, 255, 0, 29), "-99");
    EXPECT_EQ((text<ModelSrv::ModelLeafString<257>, 257>(model.system.autoloadPath)), "");
    EXPECT_EQ(value(model.sequencer.param8, 1), 1);
    EXPECT_STREQ(model.sequencer.param8.getSpec().nameFromValue(1, 255, 0, 8), "asL&R");
}

// The name shows the stored value minus 64, so 40 becomes -24 and 88 becomes +24. The unit is
// included in both formats.
TEST_F(SystemModelTest, MasterNoteShiftNamesInBothFormats)
{
    auto& spec = system().getSpec();
    for (unsigned char format : {ModelSrv::StringFormat_Void, ModelSrv::StringFormat_WithUnit})
    {
        EXPECT_STREQ(spec.nameFromValue(MasterNoteShift, 255, format, 40), "-24semi");
        EXPECT_STREQ(spec.nameFromValue(MasterNoteShift, 255, format, 64), "+0semi");
        EXPECT_STREQ(spec.nameFromValue(MasterNoteShift, 255, format, 88), "+24semi");
    }
}

// SetUp has already put every leaf at its initial value, so the unforced call finds nothing to
// change and reports nothing. The forced call reports all 53 leaves of the system array, the one
// subscribed to.
TEST_F(SystemModelTest, ForcedInitializeAnnouncesEveryLeafUnforcedNone)
{
    CmaTest::UpdateLog<unsigned char> log;
    ASSERT_EQ(system().subscribe(new CmaTest::RecordingUpdater<unsigned char>(log), false),
              ModelSrv::ModelRes_Success);
    model.initialize(false);
    EXPECT_TRUE(log.updates.empty());
    model.initialize(true);
    EXPECT_EQ(log.updates.size(), 53u);
}

// Switching updates off blocks the numeric arrays, where 127 stays although set reports success,
// but this model's tuning names can still be written. Once updates are on again the same write
// stores 3.
TEST_F(SystemModelTest, UpdateOffKeepsTextLeavesWritable)
{
    model.enableUpdate(false);
    ASSERT_EQ(system().set(3, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(system(), 0), 127);
    auto& name = model.microTuning(0)->name;
    char buffer[21] = "My Tuning";
    ASSERT_EQ(name.setToServer(buffer, ModelSrv::ModelPartIndex_All, name.getRoot(), false),
              ModelSrv::ModelRes_Success);
    EXPECT_EQ((text<CMA::ModelLeafStr<21>, 21>(name)), "My Tuning");
    model.enableUpdate(true);
    ASSERT_EQ(system().set(3, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(value(system(), 0), 3);
}

// Asks for ten tunings and one quick setup. Tuning 7 still gets a numbered name, while tuning 9
// has an empty one but the same centred notes as the rest, so initialize must not read a name for
// every index.
TEST(SystemModelSize, MoreMicroTuningsThanInitialNames)
{
    EvtSrv::EventPortManager manager;
    SystemParameterModel model(&manager, CMA::SystemModelSpec{0, 2, 2, 10, 1});
    ASSERT_EQ(model.startAsLocalServer("", false), ModelSrv::ModelRes_Success);
    model.initialize(true);
    EXPECT_EQ((text<CMA::ModelLeafStr<21>, 21>(model.microTuning(7)->name)), "Init Tuning 8");
    EXPECT_EQ((text<CMA::ModelLeafStr<21>, 21>(model.microTuning(9)->name)), "");
    EXPECT_EQ(value(model.microTuning(9)->param8, 11), 128);
    EXPECT_EQ(model.quickSetup(1), nullptr);
}

} // namespace

} // namespace system_model_test
