// A part's parameters when it gets a new voice (Voice mode, a multi being reflected, any other change in a
// multi or performance), the voice's when it is stored from the part, and the send levels.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"

namespace part_parameter_test
{

using namespace JobsTest;

namespace
{

constexpr unsigned int bulk = CMA::ActionStatus_Execut_SendTgiBulk;
constexpr unsigned int physical = CMA::ActionStatus_Execut_AsgnValFromPC;
constexpr unsigned int reflectMulti = CMA::ActionStatus_Execut_ReflectMulti;

// Voice common values far from the initial ones: leaf, value.
constexpr std::pair<unsigned short, unsigned char> commonValues[] = {
    {6, 60},  {7, 21},  {8, 22},  {9, 23},  {10, 24}, {11, 25}, {12, 26},
    {13, 27}, {14, 28}, {15, 29}, {16, 30}, {17, 10}, {18, 20}, {25, 0},
    {28, 70}, {29, 50}, {30, 0},  {31, 1},  {32, 99}, {35, 33}, {36, 44},
};

// Reduces what was heard to leaf and value, in the order heard, for tests where the other fields
// do not matter. Comparing the result therefore also checks the order of the announcements.
std::vector<std::pair<unsigned short, unsigned int>> pairs(const std::vector<Heard>& heard)
{
    std::vector<std::pair<unsigned short, unsigned int>> out;
    for (const Heard& h : heard)
        out.emplace_back(h.index, h.value);
    return out;
}

} // namespace

class PartParameterTest : public ToolBoxTest
{
protected:
    // The bulk flag is on for each test because a voice store is refused without it. The general
    // state is left alone here, so tests for a multi or a performance must change it themselves.
    PartParameterTest()
    {
        core.multi()->initialize(true);
        action.on(bulk);
    }

    // The part's voice, of the given kind, with the common values above.
    CMA::VoiceParameterModel& prepareVoice(unsigned short part, bool normal)
    {
        // Kind 0 is a normal voice and 1 a drum voice. The common values go in after the
        // initialisation, which would otherwise overwrite them.
        CMA::VoiceParameterModel& v = voice(part);
        v.initialize(normal ? 0 : 1, true);
        for (const auto& [leaf, value] : commonValues)
            set8(v.common.param8, leaf, value);
        return v;
    }

    CMA::MultiParameterModel::PartNode& part(unsigned short p) { return *multi().part(p); }
};

TEST_F(PartParameterTest, ANormalVoiceInVoiceModeAnnouncesThePartsVoiceSettingsWithoutChangingThem)
{
    CMA::VoiceParameterModel& v = prepareVoice(3, true);
    listen(part(3).param8, "part");
    listen(v.common.param8, "common");
    // The whole multi is kept as an image, so a value written to any part would be noticed and not
    // just one written to part 3.
    const Bytes before = imageOf(multi());

    EXPECT_TRUE(tools->storeTgBulkVoice(3, false));

    using P = std::pair<unsigned short, unsigned int>;
    // Leaf 1 carries the part number. Several others come from the voice's common values: leaf 7
    // is 70 from voice leaf 28, leaf 8 is 50 from 29, leaf 14 is 33 from 35 and leaf 21 is 99 from
    // 32.
    EXPECT_EQ(pairs(heardOf("part")),
              (std::vector<P>{{1, 3},    {2, 0},  {3, 1},   {4, 127},  {5, 0},    {6, 127}, {7, 70},
                              {8, 50},   {9, 64}, {10, 64}, {11, 127}, {13, 128}, {14, 33}, {15, 44},
                              {16, 127}, {20, 1}, {21, 99}, {22, 0},   {23, 0},   {42, 1},  {49, 64}}));
    // The assignable knobs go out as physical-controller values.
    EXPECT_EQ(heardOf("common"), (std::vector<Heard>{{"common", 17, 10, 38, bulk | physical},
                                                     {"common", 18, 20, 38, bulk | physical}}));
    EXPECT_EQ(imageOf(multi()), before);
    // The knobs were heard with the physical-controller flag added, but it must be gone again once
    // the store returns.
    EXPECT_EQ(action.flags(), bulk);
    ASSERT_EQ(bridge.tg.size(), 1u) << "the voice store to the tone generator";
}

TEST_F(PartParameterTest, ADrumVoiceInVoiceModeAnnouncesTheDrumSettings)
{
    prepareVoice(2, false);
    listen(part(2).param8, "part");
    EXPECT_TRUE(tools->storeTgBulkVoice(2, false));
    using P = std::pair<unsigned short, unsigned int>;
    // The voice has the same common values as in the normal case, yet leaves 20 and 21 go out as 0
    // and 64 instead of the voice's 1 and 99. Leaf 2 is 1 here, and leaf 17 is announced as well.
    EXPECT_EQ(
        pairs(heardOf("part")),
        (std::vector<P>{{1, 2},  {2, 1},   {3, 1},    {4, 127},  {5, 0},   {6, 127}, {7, 70},   {8, 50},
                        {9, 64}, {10, 64}, {11, 127}, {13, 128}, {14, 33}, {15, 44}, {16, 127}, {17, 64},
                        {20, 0}, {21, 64}, {22, 0},   {23, 127}, {42, 1},  {49, 64}}));
}

TEST_F(PartParameterTest, AVoiceWithPartSettingsInAMultiTakesTheVoicesSettingsOrThePartsInitialOnes)
{
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    prepareVoice(4, false);
    prepareVoice(5, true);
    for (unsigned short p : {4, 5})
    {
        set8(part(p).param8, 18, 1); // "Param. with Voice"
        // This and the next two values differ both from the initial 64 and from the voice's own
        // values, so the result tells a reset, a copy and an untouched leaf apart.
        set8(part(p).param8, 45, 10);
        set8(part(p).param8, 51, 11);
        set8(part(p).param8, 17, 50);
    }
    EXPECT_TRUE(tools->storeTgBulkVoice(4, false));
    EXPECT_TRUE(tools->storeTgBulkVoice(5, false));

    // Drum: AEG sustain, FEG depth and note shift back to the part's initial values; the rest from the voice.
    EXPECT_EQ(get8(part(4).param8, 45), 64);
    EXPECT_EQ(get8(part(4).param8, 51), 64);
    EXPECT_EQ(get8(part(4).param8, 17), 64);
    // Voice leaf 7 holds 21 and leaf 15 holds 29, so these two show that a drum voice still passes
    // on its attack and cutoff settings.
    EXPECT_EQ(get8(part(4).param8, 43), 21);
    EXPECT_EQ(get8(part(4).param8, 52), 29);
    EXPECT_EQ(get8(part(4).param8, 2), 0);
    // Normal: everything from the voice, FEG sustain at 64.
    EXPECT_EQ(get8(part(5).param8, 45), 23);
    EXPECT_EQ(get8(part(5).param8, 51), 28);
    EXPECT_EQ(get8(part(5).param8, 17), 60);
    EXPECT_EQ(get8(part(5).param8, 49), 64);
    EXPECT_EQ(get8(part(5).param8, 8), 50);
    EXPECT_EQ(get8(part(5).param8, 57), 20);
}

// A group number and a follow setting, with the copy they lead to. The extended copy needs both
// conditions, so each of the other two rows breaks just one of them.
struct ArpRow
{
    const char* name;
    unsigned short groupId;
    unsigned char voiceWithArp;
    bool extended;
};

class VoiceWithArp : public PartParameterTest, public ::testing::WithParamInterface<ArpRow>
{
};

TEST_P(VoiceWithArp, TheExtendedCopyRunsForAProgramChangeOfAPartWhoseArpeggioFollowsTheVoice)
{
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    prepareVoice(6, true);
    set8(part(6).param8, 19, GetParam().voiceWithArp);
    // The group number has to be in place while the store runs, since the store picks the copy by
    // it. It is taken back straight afterwards so that it does not reach later steps.
    groupId.setup(GetParam().groupId);
    EXPECT_TRUE(tools->storeTgBulkVoice(6, false));
    groupId.returns();
    // "AEG Attack Time" is copied only by the extended copy; the four basic leaves always.
    EXPECT_EQ(get8(part(6).param8, 43), GetParam().extended ? 21 : 64);
    EXPECT_EQ(get8(part(6).param8, 21), 99);
}

INSTANTIATE_TEST_SUITE_P(PartParameter, VoiceWithArp,
                         ::testing::Values(ArpRow{"ProgramChange", 43, 1, true},
                                           ArpRow{"UserEdit", 38, 1, false},
                                           ArpRow{"ArpeggioNotFollowing", 43, 0, false}),
                         [](const ::testing::TestParamInfo<ArpRow>& info)
                         { return std::string(info.param.name); });

// A pair of sends and the level they give. In a performance the level is multi * part / 127
// without the fraction: 64 * 127 / 127 is 64, and 63 * 1 / 127 is 0.
struct SendRow
{
    const char* name;
    unsigned int state;
    unsigned char multiSend;
    unsigned char partSend;
    unsigned char level;
};

class SendLevel : public PartParameterTest, public ::testing::WithParamInterface<SendRow>
{
};

TEST_P(SendLevel, InPerformanceModeTheMultisSendScalesThePartsSend)
{
    const SendRow& row = GetParam();
    general.changeState(row.state);
    // Chorus and reverb get the same pair of values, so one expected level serves both getters.
    set8(multi().common.param8, 25, row.multiSend); // chorus
    set8(part(1).param8, 15, row.partSend);
    set8(multi().common.param8, 24, row.multiSend); // reverb
    set8(part(1).param8, 14, row.partSend);
    EXPECT_EQ(tools->getPartChorusSendLevel(1), row.level);
    EXPECT_EQ(tools->getPartReverbSendLevel(1), row.level);
}

INSTANTIATE_TEST_SUITE_P(
    PartParameter, SendLevel,
    ::testing::Values(SendRow{"Half", StmcSrv::StateTyp_GeneralPerformance, 64, 127, 64},
                      SendRow{"RoundedDown", StmcSrv::StateTyp_GeneralPerformance, 63, 1, 0},
                      SendRow{"Full", StmcSrv::StateTyp_GeneralPerformance, 127, 127, 127},
                      SendRow{"MultiModeTakesThePart", StmcSrv::StateTyp_GeneralMulti, 63, 1, 1}),
    [](const ::testing::TestParamInfo<SendRow>& info) { return std::string(info.param.name); });

TEST_F(PartParameterTest, AMultiReflectAnnouncesThePartAndPutsTheSendLevelsIntoTheVoiceWithoutTheBulk)
{
    general.changeState(StmcSrv::StateTyp_GeneralPerformance);
    CMA::VoiceParameterModel& v = prepareVoice(0, true);
    // Part leaf 2 is announced as leaf 25 of the voice's common block, which is the 0 that heads
    // the expected list.
    set8(part(0).param8, 2, 0);
    set8(part(0).param8, 15, 127);
    set8(part(0).param8, 14, 2);
    // With the part's chorus send at 127 this gives 64 * 127 / 127 = 64. The reverb pair below
    // gives 127 * 2 / 127 = 2.
    set8(multi().common.param8, 25, 64);
    set8(multi().common.param8, 24, 127);
    listen(part(0).param8, "part");
    listen(v.common.param8, "common");
    // The bulk flag from the fixture stays on beside this one. The reflect flag decides the path,
    // and the bulk flag has to be off while the voice's leaves are announced.
    action.on(reflectMulti);
    const Bytes voiceBefore = imageOf(v);

    EXPECT_TRUE(tools->storeTgBulkVoice(0, false));

    std::vector<unsigned short> partLeaves;
    for (const Heard& h : heardOf("part"))
        partLeaves.push_back(h.index);
    // Then the knobs of all sixteen parts as physical-controller values (part 0's are heard here).
    EXPECT_EQ(partLeaves, (std::vector<unsigned short>{2, 20, 21, 22, 7, 8, 56, 57}));
    EXPECT_EQ(heardOf("common"), (std::vector<Heard>{{"common", 25, 0, 38, reflectMulti},
                                                     {"common", 36, 64, 38, reflectMulti},
                                                     {"common", 35, 2, 38, reflectMulti}}));
    // The send levels 64 and 2 are announced but not stored: the voice keeps 44 and 33 in leaves
    // 36 and 35.
    EXPECT_EQ(imageOf(v), voiceBefore);
    // The bulk flag is back on after the call, so its absence during the announcements was
    // temporary.
    EXPECT_EQ(action.flags(), bulk | reflectMulti);
}

TEST_F(PartParameterTest, TheMetronomeOrARefusedVoiceTouchesNoPartParameter)
{
    prepareVoice(3, true);
    for (unsigned short p = 0; p < 16; ++p)
        listen(part(p).param8, "part");
    const Bytes before = imageOf(multi());
    // Parts run from 0 to 15, so 16 has no part node to update. The voice still goes to the tone
    // generator, which is the one store counted below.
    EXPECT_TRUE(tools->storeTgBulkVoice(16, 0, false));
    EXPECT_EQ(bridge.tg.size(), 1u);
    // Without the bulk flag the store is refused. The count of 1 at the end shows that nothing
    // further was sent.
    action.off(bulk);
    EXPECT_FALSE(tools->storeTgBulkVoice(3, false));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(imageOf(multi()), before);
    EXPECT_EQ(bridge.tg.size(), 1u);
}

TEST_F(PartParameterTest, StoringADrumVoiceFromAPartLeavesItsNoteShiftAndEnvelopeTail)
{
    CMA::VoiceParameterModel& drum = prepareVoice(7, false);
    CMA::VoiceParameterModel& normal = prepareVoice(8, true);
    for (unsigned short p : {7, 8})
    {
        // Leaf 2 and the values below are distinct, so each one can be recognised in the voice
        // leaf it is copied to.
        set8(part(p).param8, 2, 1);
        set8(part(p).param8, 17, 52);
        set8(part(p).param8, 43, 71);
        set8(part(p).param8, 45, 72);
        set8(part(p).param8, 51, 73);
        set8(part(p).param8, 52, 74);
        set8(part(p).param8, 56, 75);
    }
    // The drum voice's leaves that must survive: the note shift in 6 and the envelope leaves 9 to
    // 14. They are read before the copy, as the comparison needs their old values.
    std::vector<unsigned char> drumTail;
    for (unsigned short leaf : {6, 9, 10, 11, 12, 13, 14})
        drumTail.push_back(get8(drum.common.param8, leaf));
    tools->copyPartParamWithDrumVoiceStore(7);
    tools->copyPartParamWithNormalVoiceStore(8);

    // Both kinds take the attack, cutoff and knob settings; only the normal voice takes the rest.
    for (const auto& [leaf, value] :
         std::vector<std::pair<unsigned short, unsigned char>>{{7, 71}, {15, 74}, {17, 75}})
    {
        EXPECT_EQ(get8(drum.common.param8, leaf), value) << "drum leaf " << leaf;
        EXPECT_EQ(get8(normal.common.param8, leaf), value) << "normal leaf " << leaf;
    }
    // Part leaf 2 goes to voice leaf 25, 17 to 6, 45 to 9 and 51 to 14. These are the reverse of
    // the copies made when a part takes a voice.
    EXPECT_EQ(get8(normal.common.param8, 25), 1);
    EXPECT_EQ(get8(normal.common.param8, 6), 52);
    EXPECT_EQ(get8(normal.common.param8, 9), 72);
    EXPECT_EQ(get8(normal.common.param8, 14), 73);
    std::vector<unsigned char> drumTailAfter;
    for (unsigned short leaf : {6, 9, 10, 11, 12, 13, 14})
        drumTailAfter.push_back(get8(drum.common.param8, leaf));
    EXPECT_EQ(drumTailAfter, drumTail);
}

} // namespace part_parameter_test
