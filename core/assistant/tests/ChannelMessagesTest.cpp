/*
 * Feeds channel messages to an assembled assistant and checks what comes of them: the result code,
 * the model leaves that changed, and the records and SysEx the recording bridge caught. Messages
 * enter either through the assistant's receive calls or straight through its control change
 * conversion table, and the two can answer differently. What a message does depends on the state,
 * on the part's receive switches and on the group number passed along, so tests set these first.
 * The bridge gathers output until it is cleared, so it is cleared before a step whose output is
 * compared exactly. The last tests put controllers of their own into the assistant's maps to show
 * which controllers a number reaches and in what order.
 */
#include <vector>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "cma/AdditionalModel.h"
#include "message/ControlChangeHandlers.h"
#include "message/EventTypes.h"
#include "message/PhysicalControllers.h"
#include "modelsrv/ModelDefs.h"
#include "stmcsrv/StateTypes.h"

namespace channel_messages_test
{

using CoreTest::Bytes;
using CoreTest::TgRecord;

namespace
{

constexpr unsigned int success = 0x00100001;
// An expected answer here, not a failure: it comes back for a note on channel 1 and also for
// controllers 101 and 100, although those two do store the parameter selection.
constexpr unsigned int doNothing = 0x80100032;
// The conversion table's own answer for a number it does not convert. The receive call does not
// hand it on: control 3 gives this from the table but success from receiveControlChange.
constexpr unsigned int voidResult = ModelSrv::ModelRes_Void;

// A parameter change as the core sends it: F0 43 10 7F 0D, address and data, F7.
Bytes sysEx(const Bytes& addressAndData)
{
    // Nothing is counted or summed, only framed: 37 02 2E 5A becomes F0 43 10 7F 0D 37 02 2E 5A
    // F7.
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x0D};
    out.insert(out.end(), addressAndData.begin(), addressAndData.end());
    out.push_back(0xF7);
    return out;
}

// gtest builds a new object of this class for each test, so a test may change leaves, switches and
// controller numbers without putting them back.
class ChannelTest : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    // The multi as the instrument starts it: every part receives everything.
    ChannelTest()
    {
        multi().initialize(true);
        // Clearing has to follow the initialisation, or anything that it sends would count in a
        // test's first comparison.
        bridge->clear();
    }

    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    CMA::MultiParameterModel& multi() { return *assistant->getCoreModel().multi(); }
    CMA::VoiceParameterModel& voice(unsigned short part) { return *assistant->getCoreModel().voice(part); }
    // The result of the read is dropped and the value starts at 0, so a leaf that could not be
    // read shows as 0. The wider return type makes gtest print a number instead of a character.
    unsigned int leaf(CMA::ModelParams<unsigned char>& leaves, unsigned short index)
    {
        unsigned char value = 0;
        (void)leaves.get(value, index, false);
        return value;
    }
    // Writing a leaf can itself produce output through the part's send updater. Clear the bridge
    // after this call when the next step compares what was sent.
    void partLeaf(unsigned short part, unsigned short index, unsigned char value)
    {
        (void)multi().part(part)->param8.set(value, index, false);
    }
    // Indexes the table with the control number and skips receiveControlChange, so the raw answer
    // of the conversion is seen. The entry takes its value first, then group and part.
    unsigned int cc(unsigned char control, unsigned char value, unsigned short group, unsigned char part)
    {
        return CMA::convertControlChangeToModel[control](value, group, part, assistant.get());
    }
};

// --- program change and bank select ---

TEST_F(ChannelTest, VoiceProgramChangeAppliesTheBankAndKeepsTheProgramInIt)
{
    // Controllers 0 and 32 leave their values in part 0's bank select bytes, and the program
    // change on channel 0 then carries them into leaves 0 and 1 of the voice node.
    setState(StmcSrv::StateTyp_GeneralVoice);
    EXPECT_EQ(assistant->receiveControlChange(0, 0x3F, 38, 0), success);
    EXPECT_EQ(assistant->receiveControlChange(32, 0x20, 38, 0), success);
    EXPECT_EQ(assistant->receiveProgramChange(0, 70, 38), success);
    auto& voiceNode = additional().voice.param8;
    EXPECT_EQ(leaf(voiceNode, 0), 0x3Fu);
    EXPECT_EQ(leaf(voiceNode, 1), 0x20u);
    // Program 70 lies past the end, so it is limited to the last index: 64 programs run from 0 to
    // 63.
    EXPECT_EQ(leaf(voiceNode, 2), 63u); // bank 3F/20 holds 64 programs
    // Once used, the held bytes read 0xFF, so a later program change does not apply the same bank
    // again.
    EXPECT_EQ(assistant->getPartBankSelectMsb(0), 0xFF);
    EXPECT_EQ(assistant->getPartBankSelectLsb(0), 0xFF);
}

TEST_F(ChannelTest, VoiceProgramChangeOnAnotherChannelKeepsTheBank)
{
    setState(StmcSrv::StateTyp_GeneralVoice);
    auto& voiceNode = additional().voice.param8;
    // The starting bank is read rather than assumed, as the test only claims that it does not
    // move.
    const unsigned int msb = leaf(voiceNode, 0);
    const unsigned int lsb = leaf(voiceNode, 1);
    assistant->setPartBankSelectMsb(0, 0x3F);
    assistant->setPartBankSelectLsb(0, 0x20);
    // In Voice the program is taken from channel 5 as well, but the bank bytes held for part 0 are
    // left out of it.
    EXPECT_EQ(assistant->receiveProgramChange(5, 3, 38), success);
    EXPECT_EQ(leaf(voiceNode, 0), msb);
    EXPECT_EQ(leaf(voiceNode, 1), lsb);
    EXPECT_EQ(leaf(voiceNode, 2), 3u);
}

TEST_F(ChannelTest, PerformanceProgramChangeRunsTheReflectWithTheBank)
{
    setState(StmcSrv::StateTyp_GeneralPerformance);
    std::vector<CoreTest::JobCall> log;
    auto* reflect = new CoreTest::RecordingReceiver(CMA::EvtTyp_ReflectOfPerf, success, log);
    // Ahead of the assistant's own performance reflect.
    auto& reflects = assistant->getReflectReceiveHolder();
    reflects.insert(reflects.begin(), reflect);
    EXPECT_EQ(assistant->receiveControlChange(0, 0x3F, 38, 0), success);
    EXPECT_EQ(assistant->receiveControlChange(32, 0x42, 38, 0), success);
    EXPECT_EQ(assistant->receiveProgramChange(0, 10, 38), success);
    ASSERT_EQ(log.size(), 1u);
    // The job's argument carries the bank and program in its last three cells: 3F, 42 and 0A,
    // which is program 10.
    EXPECT_EQ(reflect->lastRecord, (std::vector<std::uint32_t>{0x01, 0x3F, 0x42, 0x0A}));
    auto& performance = additional().performance.param8;
    EXPECT_EQ(leaf(performance, 0), 0x3Fu);
    EXPECT_EQ(leaf(performance, 1), 0x42u);
    // A performance keeps its program in leaf 3, where a voice node has it in leaf 2.
    EXPECT_EQ(leaf(performance, 3), 10u);
}

TEST_F(ChannelTest, APartThatDoesNotReceiveProgramChangesKeepsItsVoice)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // Leaf 26 is the part's receive switch for program changes.
    partLeaf(3, 26, 0);
    auto& voice3 = multi().part(3)->voice;
    const unsigned int program = leaf(voice3, 2);
    // One more than the current program, so a change that slipped through would show. The refused
    // message still answers success.
    EXPECT_EQ(assistant->receiveProgramChange(3, static_cast<unsigned char>(program + 1), 38), success);
    EXPECT_EQ(leaf(voice3, 2), program);
    // Channel 17 has no part either, and a program change there also answers success, unlike the
    // pitch bend, aftertouch and control change calls for channels past the last part.
    EXPECT_EQ(assistant->receiveProgramChange(17, 1, 38), success);
}

TEST_F(ChannelTest, APartsBankBytesAreForgottenWhenItsProgramChanges)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    assistant->setPartBankSelectMsb(4, 0x3F);
    assistant->setPartBankSelectLsb(4, 0x01);
    EXPECT_TRUE(assistant->isEffectivePartBankSelect(4));
    (void)multi().part(4)->voice.set(7, 2, true);
    // The program leaf was written directly, without a program change message, so it is the write
    // to the leaf that drops the held bank bytes.
    EXPECT_FALSE(assistant->isEffectivePartBankSelect(4));
}

// --- notes, pitch bend ---

TEST_F(ChannelTest, NotesGoToTheToneGeneratorOnlyForTheSecondPort)
{
    EXPECT_EQ(assistant->receiveNoteOn(1, 60, 100, 38), doNothing);
    EXPECT_TRUE(bridge->tg.empty());
    EXPECT_EQ(assistant->receiveNoteOn(17, 60, 100, 38), success);
    std::vector<Bytes> sent;
    for (const TgRecord& record : bridge->tg)
        sent.push_back(record.bytes);
    // Channel 17 becomes channel 1 of the second port: 17 - 16 = 1 gives the status byte 91. The
    // note stands between F5 02 00 and F5 01 00, so the port is put back to the first one
    // afterwards.
    EXPECT_EQ(sent, (std::vector<Bytes>{{0xF5, 0x02, 0x00}, {0x91, 60, 100}, {0xF5, 0x01, 0x00}}));
}

TEST_F(ChannelTest, ChannelsPastTheLastPartReachNoPartTable)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // Parts are numbered 0 to 15, so 16 is the first value outside the table and 200 lies far
    // outside it.
    EXPECT_EQ(assistant->receivePitchBend(16, 0, 0x40, 38), doNothing);
    EXPECT_EQ(assistant->receiveAfterTouch(200, 0), doNothing);
    EXPECT_EQ(assistant->receiveControlChange(7, 100, 38, 16), doNothing);
    // The table entry can be called without the receive call, as here, so it has to check the part
    // number itself.
    EXPECT_EQ(cc(7, 100, 38, 16), voidResult);
    EXPECT_TRUE(bridge->tg.empty());
}

// --- control changes ---

// The controller is not passed on: what goes out is what part 2's send updater makes of the write under
// group 38, its "Filter Cutoff Frequency" record and parameter change.
TEST_F(ChannelTest, ASoundControllerWritesThePartWhenItReceives)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    EXPECT_EQ(assistant->receiveControlChange(74, 90, 38, 2), success);
    EXPECT_EQ(leaf(multi().part(2)->param8, 52), 90u);
    ASSERT_EQ(bridge->tg.size(), 1u);
    EXPECT_EQ(bridge->tg[0].command, 0xF0000202u);
    EXPECT_EQ(bridge->tg[0].bytes.back(), 0x5A);
    // The address names block 37 and part 02, and the last byte is the value, 5A for 90.
    EXPECT_EQ(bridge->messages(), (std::vector<Bytes>{sysEx({0x37, 0x02, 0x2E, 0x5A})}));

    // Leaf 24 is the part's receive switch for control changes. With it off the message is still
    // answered with success, but the leaf keeps 90 and nothing goes out.
    partLeaf(2, 24, 0);
    bridge->clear();
    EXPECT_EQ(assistant->receiveControlChange(74, 20, 38, 2), success);
    EXPECT_EQ(leaf(multi().part(2)->param8, 52), 90u);
    EXPECT_TRUE(bridge->tg.empty());
    EXPECT_TRUE(bridge->midi.empty());
}

TEST_F(ChannelTest, PerformanceVolumeActsOnTheCommonFromPartZeroOnly)
{
    setState(StmcSrv::StateTyp_GeneralPerformance);
    const unsigned int part1Volume = leaf(multi().part(1)->param8, 11);
    // The three writes use 100, 101 and 102 so that each can be told apart. Under group 38 part 0
    // writes the common volume, while part 1 is accepted without effect. Under group 4 part 1
    // writes its own volume.
    EXPECT_EQ(cc(7, 100, 38, 0), success);
    EXPECT_EQ(leaf(multi().common.param8, 21), 100u);
    EXPECT_EQ(cc(7, 101, 38, 1), success);
    EXPECT_EQ(leaf(multi().common.param8, 21), 100u);
    EXPECT_EQ(leaf(multi().part(1)->param8, 11), part1Volume);
    EXPECT_EQ(cc(7, 102, 4, 1), success);
    EXPECT_EQ(leaf(multi().part(1)->param8, 11), 102u);
}

TEST_F(ChannelTest, PortamentoSwitchIsOnAbove63)
{
    setState(StmcSrv::StateTyp_GeneralVoice);
    // The on value comes first, so the 63 after it has to switch the leaf off rather than find it
    // off already.
    EXPECT_EQ(cc(65, 64, 38, 0), success);
    EXPECT_EQ(leaf(voice(0).common.param8, 31), 1u);
    EXPECT_EQ(cc(65, 63, 38, 0), success);
    EXPECT_EQ(leaf(voice(0).common.param8, 31), 0u);
}

TEST_F(ChannelTest, PitchBendRangeFollowsDataEntryOnRegisteredParameterZero)
{
    setState(StmcSrv::StateTyp_GeneralVoice);
    auto& common = voice(0).common.param8;
    EXPECT_EQ(cc(6, 12, 38, 0), success); // nothing selected: absorbed
    // Controllers 101 and 100 select registered parameter 0 between them. The data entry above
    // changes nothing because it comes before this selection.
    EXPECT_EQ(cc(101, 0, 38, 0), doNothing);
    EXPECT_EQ(cc(100, 0, 38, 0), doNothing);
    struct Step
    {
        unsigned char control;
        unsigned char value;
        unsigned char startUpper;
        unsigned char startLower;
        unsigned int upper;
        unsigned int lower;
    };
    // The two leaves mirror each other around 64, the upper staying in 64 to 88 and the lower in
    // 40 to 64. Data entry 12 gives 64 + 12 = 76 and 64 - 12 = 52, while 30 is cut to 24 and gives
    // 88 and 40. Controller 96 widens by one and 97 narrows by one. From the out-of-range pair 60
    // and 70, a step of one is still outside, so both end at 64.
    const Step steps[] = {{6, 12, 64, 64, 76, 52}, {6, 30, 64, 64, 88, 40}, {96, 0, 88, 40, 88, 40},
                          {97, 0, 70, 58, 69, 59}, {96, 0, 70, 58, 71, 57}, {97, 0, 64, 64, 64, 64},
                          {96, 0, 60, 70, 64, 64}};
    // Both start values are written anew for every step, so no step rests on the result of the one
    // before.
    for (const Step& s : steps)
    {
        (void)common.set(s.startUpper, 28, false);
        (void)common.set(s.startLower, 29, false);
        EXPECT_EQ(cc(s.control, s.value, 38, 0), success);
        EXPECT_EQ(leaf(common, 28), s.upper) << int(s.control) << " from " << int(s.startUpper);
        EXPECT_EQ(leaf(common, 29), s.lower) << int(s.control) << " from " << int(s.startLower);
    }
    // Coarse tune (RPN 2) goes on to the tone generator and changes no leaf.
    EXPECT_EQ(cc(100, 2, 38, 0), doNothing);
    (void)common.set(70, 28, false);
    // The upper leaf was set to 70 beforehand, so a data entry taken for the bend range would show
    // as 76 and an increment as 71.
    EXPECT_EQ(cc(6, 12, 38, 0), doNothing);
    EXPECT_EQ(cc(96, 0, 38, 0), doNothing);
    EXPECT_EQ(cc(38, 0, 38, 0), doNothing);
    EXPECT_EQ(leaf(common, 28), 70u);
}

TEST_F(ChannelTest, ResetAllControllersClearsThePartsSelections)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // This leaf, the additional part's leaf 5 and the parameter selection are all moved off their
    // reset values first, so that the reset has something to undo.
    partLeaf(3, 20, 1);
    (void)additional().parts.getElement(3)->param8.set(1, 5, false);
    EXPECT_EQ(cc(101, 0, 38, 3), doNothing);
    EXPECT_EQ(cc(100, 0, 38, 3), doNothing);
    EXPECT_EQ(assistant->receiveControlChange(121, 0, 38, 3), success);
    EXPECT_EQ(leaf(multi().part(3)->param8, 20), 0u);
    auto& rpn = assistant->getRegisterdParameterTool(3);
    // In MIDI, 7F in both bytes means that no parameter is selected, which is why isRPN then
    // answers false and a later data entry has no target.
    EXPECT_EQ(rpn.getRPNMsb(), 0x7F);
    EXPECT_EQ(rpn.getRPNLsb(), 0x7F);
    EXPECT_EQ(rpn.getNRPNMsb(), 0x7F);
    EXPECT_EQ(rpn.getNRPNLsb(), 0x7F);
    unsigned short number = 0;
    EXPECT_FALSE(rpn.isRPN(number));
    EXPECT_EQ(leaf(additional().parts.getElement(3)->param8, 5), 0u);
    // Taking the last record of an empty list would be undefined, so the test stops here if
    // nothing was sent.
    ASSERT_FALSE(bridge->tg.empty());
    // Only the last record is compared, since the leaf writes of the reset may send records before
    // it. B3 is the control change status for part 3 and 79 is controller 121.
    EXPECT_EQ(bridge->tg.back().bytes, (Bytes{0xB3, 0x79, 0x00}));
}

TEST_F(ChannelTest, ChannelModeMessages)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    EXPECT_EQ(cc(123, 5, 38, 4), success);
    ASSERT_EQ(bridge->tg.size(), 1u);
    // The value 5 is not passed on: the message goes out with a data byte of 0.
    EXPECT_EQ(bridge->tg[0].bytes, (Bytes{0xB4, 0x7B, 0x00}));
    partLeaf(4, 2, 1);
    // A value of 17 is refused without an error and leaf 2 stays at 1, while the value 1 below
    // sets it to 0.
    EXPECT_EQ(cc(126, 17, 38, 4), success);
    EXPECT_EQ(leaf(multi().part(4)->param8, 2), 1u);
    EXPECT_EQ(cc(126, 1, 38, 4), success);
    EXPECT_EQ(leaf(multi().part(4)->param8, 2), 0u);

    auto& system = this->system().system.param8;
    const unsigned int channel = leaf(system, 6);
    // Controller 125 touches system leaf 6 in Voice only. In Multi the leaf keeps whatever it
    // held, which is why it was read beforehand.
    EXPECT_EQ(cc(125, 0, 38, 4), success);
    EXPECT_EQ(leaf(system, 6), channel);
    setState(StmcSrv::StateTyp_GeneralVoice);
    EXPECT_EQ(cc(125, 0, 38, 0), success);
    EXPECT_EQ(leaf(system, 6), 16u);
}

TEST_F(ChannelTest, FixedAnswersAndUnusedNumbers)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // Three kinds of answer that do not depend on a leaf: numbers without a conversion, numbers
    // accepted without effect, and numbers left to others.
    const std::pair<unsigned char, unsigned int> fixed[] = {
        {3, voidResult}, {12, voidResult}, {33, voidResult}, {67, voidResult}, {122, voidResult},
        {8, success},    {15, success},    {50, success},    {64, doNothing},  {84, doNothing}};
    for (const auto& [control, answer] : fixed)
        EXPECT_EQ(cc(control, 10, 38, 0), answer) << int(control);
    EXPECT_EQ(assistant->receiveControlChange(3, 10, 38, 0), success);
    EXPECT_TRUE(bridge->tg.empty());
}

// --- physical controllers ---

TEST_F(ChannelTest, TheRibbonFollowsItsNumberAndThePartsSwitches)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    (void)system().system.param8.set(20, 28, false);
    EXPECT_EQ(assistant->receiveControlChange(20, 100, 38, 2), success);
    ASSERT_EQ(bridge->tg.size(), 1u);
    // The number 20 only finds the ribbon. The message carries the ribbon's own controller 06,
    // with B2 for part 2 and 64 for the value 100.
    EXPECT_EQ(bridge->tg[0], (TgRecord{0x01000007, {0xB2, 0x06, 0x64}, {}}));

    partLeaf(2, 37, 0);
    bridge->clear();
    EXPECT_EQ(assistant->receiveControlChange(20, 100, 38, 2), success);
    EXPECT_TRUE(bridge->tg.empty());
    EXPECT_TRUE(bridge->midi.empty());

    setState(StmcSrv::StateTyp_GeneralVoice);
    bridge->clear();
    // The part's ribbon switch is still off from the step before, yet the message goes out: in
    // Voice the switch is not consulted.
    EXPECT_EQ(assistant->receiveControlChange(20, 100, 38, 2), success);
    EXPECT_EQ(bridge->tg, (std::vector<TgRecord>{{0x01000007, {0xB2, 0x06, 0x64}, {}}}));
}

// Outside Voice a physical controller reaches the tone generator for a part only while the part receives
// control changes (leaf 24) and the controller's own receive switch is on: each switch is followed by itself,
// off and on again.
TEST_F(ChannelTest, APhysicalControllerFollowsEachOfThePartsTwoReceiveSwitches)
{
    struct Row
    {
        const char* name;
        unsigned short numberLeaf; // system leaf holding the controller number
        unsigned short ownSwitch;  // multi part leaf
        unsigned char controller;  // second byte of the tone-generator message
        unsigned char number;
    };
    const Row rows[] = {
        {"ribbon", 28, 37, 0x06, 20},
        {"breath", 32, 36, 0x07, 21},
        {"foot control 1", 33, 33, 0x04, 22},
        {"foot control 2", 34, 34, 0x0C, 23},
    };
    setState(StmcSrv::StateTyp_GeneralMulti);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        (void)system().system.param8.set(row.number, row.numberLeaf, false);
        // Two parts, so that the low half of the status byte is seen to follow the part: B2 and
        // BB.
        for (const unsigned char part : {2, 11})
        {
            const std::vector<TgRecord> heard{
                {0x01000007, {static_cast<unsigned char>(0xB0 | part), row.controller, 0x64}, {}}};
            // The cast is required: a braced list in a range-based for must have elements of one
            // type, and a plain 24 is an int.
            for (const unsigned short switchLeaf : {static_cast<unsigned short>(24), row.ownSwitch})
            {
                SCOPED_TRACE(testing::Message() << "part " << int(part) << ", switch " << switchLeaf);
                bridge->clear();
                EXPECT_EQ(assistant->receiveControlChange(row.number, 100, 38, part), success);
                EXPECT_EQ(bridge->tg, heard);

                partLeaf(part, switchLeaf, 0);
                bridge->clear();
                EXPECT_EQ(assistant->receiveControlChange(row.number, 100, 38, part), success);
                EXPECT_TRUE(bridge->tg.empty());

                // Switching it on again also restores the start for the next switch, whose first
                // check needs both of them on.
                partLeaf(part, switchLeaf, 1);
                bridge->clear();
                EXPECT_EQ(assistant->receiveControlChange(row.number, 100, 38, part), success);
                EXPECT_EQ(bridge->tg, heard);
            }
        }
    }
}

TEST_F(ChannelTest, AssignKnobWritesItsValueUnlessItCameFromThatValue)
{
    setState(StmcSrv::StateTyp_GeneralVoice);
    const unsigned char number = 16; // "Assign1 Control Number" starts at 16
    // Under group 7 the knob both plays its controller 08 and writes its value leaf. Under group
    // 38 further down it only plays, and the leaf keeps 90.
    EXPECT_EQ(assistant->receiveControlChange(number, 90, 7, 0), success);
    ASSERT_EQ(bridge->tg.size(), 1u);
    EXPECT_EQ(bridge->tg[0].bytes, (Bytes{0xB0, 0x08, 0x5A}));
    EXPECT_EQ(leaf(voice(0).common.param8, 17), 90u);
    // The written knob goes out as its parameter change only, not played once more.
    EXPECT_EQ(bridge->messages(), (std::vector<Bytes>{sysEx({0x40, 0x00, 0x39, 0x5A})}));
    // The action status must not outlast the call.
    EXPECT_FALSE(assistant->getActionStateTool().check(CMA::ActionStatus_Execut_AsgnValFromCC));

    bridge->clear();
    EXPECT_EQ(assistant->receiveControlChange(number, 20, 38, 0), success);
    EXPECT_EQ(bridge->tg, (std::vector<TgRecord>{{0x01000007, {0xB0, 0x08, 0x14}, {}}}));
    EXPECT_TRUE(bridge->midi.empty());
    EXPECT_EQ(leaf(voice(0).common.param8, 17), 90u);

    setState(StmcSrv::StateTyp_GeneralMulti);
    // In Multi the knob has its own receive switch in leaf 39. While it is off the message answers
    // success and the value leaf 57 is left alone.
    partLeaf(4, 39, 0);
    EXPECT_EQ(assistant->receiveControlChange(17, 10, 7, 4), success);
    EXPECT_NE(leaf(multi().part(4)->param8, 57), 10u);
    partLeaf(4, 39, 1);
    EXPECT_EQ(assistant->receiveControlChange(17, 10, 7, 4), success);
    EXPECT_EQ(leaf(multi().part(4)->param8, 57), 10u);
}

TEST_F(ChannelTest, AssignableSwitchSetsTheAdditionalPartWhateverItsSwitches)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // Leaf 24 at 0 stops a sound controller for a part, but not this switch, which reaches the
    // additional part's leaf all the same. The limit lies between 63 and 64.
    partLeaf(3, 24, 0);
    bridge->clear();
    auto& part3 = additional().parts.getElement(3)->param8;
    // No controller message reaches the tone generator; the switch itself goes out as 70 05 00 b p.
    EXPECT_EQ(assistant->receiveControlChange(86, 64, 38, 3), success);
    EXPECT_EQ(leaf(part3, 5), 1u);
    EXPECT_TRUE(bridge->tg.empty());
    EXPECT_EQ(bridge->messages(), (std::vector<Bytes>{sysEx({0x70, 0x05, 0x00, 0x01, 0x03})}));
    bridge->clear();
    EXPECT_EQ(assistant->receiveControlChange(86, 63, 38, 3), success);
    EXPECT_EQ(leaf(part3, 5), 0u);
    EXPECT_TRUE(bridge->tg.empty());
    EXPECT_EQ(bridge->messages(), (std::vector<Bytes>{sysEx({0x70, 0x05, 0x00, 0x00, 0x03})}));
}

// --- which controllers a control change reaches ---

constexpr unsigned int phyCommand = 0x01000007;   // a physical controller's message
constexpr unsigned int ownerCommand = 0x01000008; // the standard conversion's message for group id 38
constexpr unsigned int markCommand = 0x010000EE;  // a TallyController was called

// A controller of another kind: it listens to 30 in the voice state and to 31 in the others, and marks each
// call on the tone generator (key, value, 0 for sendTgMidi or 1 for paramChange). When asked to, its first
// sendTgMidi writes a system leaf.
class TallyController : public CMA::PhysycalControllerBase
{
public:
    // The key is only a mark for the records. It has no tie to the map slot the controller is
    // stored in: a tally with key 2 sits in slot 0 in one test. The bridge is borrowed.
    TallyController(CoreTest::RecordingBridge* bridge, unsigned char key) : bridge_(bridge), key_(key) {}
    // The answer changes with the state alone and no leaf is written for it, so a route remembered
    // from an earlier state would be wrong.
    unsigned char controlNumber(unsigned int state) override
    {
        return state == StmcSrv::StateTyp_GeneralVoice ? 30 : 31;
    }
    unsigned int sendTgMidi(unsigned char value, unsigned short, unsigned char, unsigned int) override
    {
        mark(value, 0);
        if (writeTo != nullptr)
        {
            auto* leaves = writeTo;
            // Cleared before the write, so that the write happens once even if it leads back into
            // this method.
            writeTo = nullptr;
            (void)leaves->set(writeValue, writeLeaf, false);
        }
        return success;
    }
    unsigned int paramChange(unsigned char value, unsigned short, unsigned char, unsigned int) override
    {
        mark(value, 1);
        return success;
    }

    CMA::ModelParams<unsigned char>* writeTo = nullptr;
    unsigned short writeLeaf = 0;
    unsigned char writeValue = 0;

private:
    void mark(unsigned char value, unsigned char how)
    {
        // The comparisons expect three bytes of this command: key, value and kind of call. The
        // fourth is not among them.
        unsigned char bytes[4] = {key_, value, how, 0};
        bridge_->sendTgCommand(markCommand, bytes);
    }
    CoreTest::RecordingBridge* bridge_;
    unsigned char key_;
};

class ControllerRouteTest : public ChannelTest
{
protected:
    // System leaves of the controller numbers.
    static constexpr unsigned short ribbon = 28, footSwitch = 29, assign1 = 30, assign2 = 31, breath = 32,
                                    foot1 = 33, foot2 = 34, function1 = 35, function2 = 36;

    // Writing 0 takes a controller away from the numbers these tests play.
    void number(unsigned short leaf, unsigned char value)
    {
        (void)system().system.param8.set(value, leaf, false);
    }
    // Control `control` = 0x64 on part 2; what reached the tone generator.
    std::vector<TgRecord> play(unsigned char control, unsigned short group = 38)
    {
        // Cleared first, so output of an earlier number write is not counted. The result is a
        // copy, which the next call does not disturb.
        bridge->clear();
        // Success is expected even when no controller listens to the number and the returned list
        // is empty.
        EXPECT_EQ(assistant->receiveControlChange(control, 0x64, group, 2), success);
        return bridge->tg;
    }
};

TEST_F(ControllerRouteTest, AControlChangeReachesTheControllersOfItsNumberAsTheNumbersChange)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // Every number leaf is set, the unused ones to 0, because a controller left on its starting
    // number could add a record to a step.
    for (const auto& [leaf, value] : std::vector<std::pair<unsigned short, unsigned char>>{{ribbon, 20},
                                                                                           {footSwitch, 0},
                                                                                           {assign1, 0},
                                                                                           {assign2, 0},
                                                                                           {breath, 21},
                                                                                           {foot1, 11},
                                                                                           {foot2, 22},
                                                                                           {function1, 0},
                                                                                           {function2, 0}})
        number(leaf, value);
    const TgRecord ribbonMessage{phyCommand, {0xB2, 0x06, 0x64}, {}};
    const TgRecord breathMessage{phyCommand, {0xB2, 0x07, 0x64}, {}};
    const TgRecord foot1Message{phyCommand, {0xB2, 0x04, 0x64}, {}};
    const TgRecord foot2Message{phyCommand, {0xB2, 0x0C, 0x64}, {}};
    const TgRecord expression{ownerCommand, {0xB2, 0x0B, 0x64}, {}};
    struct Step
    {
        unsigned short leaf; // 0: no number written before the control change
        unsigned char value;
        unsigned char control;
        std::vector<TgRecord> sent;
    };
    // The steps build on each other, since a written number stays. Once foot 2 has moved from 22
    // to 21, control 22 reaches nobody and 21 reaches three controllers. Reordering or removing a
    // step changes what the later ones must expect.
    const Step steps[] = {
        {0, 0, 20, {ribbonMessage}},
        {0, 0, 21, {breathMessage}},
        // A foot controller on 11 runs the expression conversion first.
        {0, 0, 11, {expression, foot1Message}},
        {0, 0, 22, {foot2Message}},
        // The ribbon joins the breath controller: continuous controllers in key order.
        {ribbon, 21, 21, {ribbonMessage, breathMessage}},
        {0, 0, 20, {}},
        // Foot controllers come before the continuous ones.
        {foot2, 21, 21, {foot2Message, ribbonMessage, breathMessage}},
        {0, 0, 22, {}},
        {breath, 0, 21, {foot2Message, ribbonMessage}},
        // Nobody on 11: the expression conversion once, as for any message no controller took.
        {foot1, 0, 11, {expression}},
        {foot1, 11, 11, {expression, foot1Message}},
        {ribbon, 11, 11, {expression, foot1Message, ribbonMessage}},
    };
    for (const Step& step : steps)
    {
        // 0 can stand for no write because none of the controller number leaves has index 0.
        if (step.leaf != 0)
            number(step.leaf, step.value);
        EXPECT_EQ(play(step.control), step.sent)
            << "leaf " << step.leaf << " = " << int(step.value) << ", control " << int(step.control);
    }
}

TEST_F(ControllerRouteTest, ControllersAddedRemovedOrNumberedByStateAreReachedAsTheyStand)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    number(ribbon, 31);
    const TgRecord ribbonMessage{phyCommand, {0xB2, 0x06, 0x64}, {}};
    const TgRecord sent{markCommand, {1, 0x64, 0}, {}};
    const TgRecord changed{markCommand, {2, 0x64, 1}, {}};
    EXPECT_EQ(play(31), std::vector<TgRecord>{ribbonMessage});

    // Between the ribbon (key 0) and the first assign knob (key 2).
    auto* tally = new TallyController(bridge, 1);
    // The map's key decides the turn, so slot 1 puts the tally behind the ribbon although both
    // listen to 31 here.
    assistant->getContinuousControllers()[1] = tally;
    EXPECT_EQ(play(31), (std::vector<TgRecord>{ribbonMessage, sent}));
    EXPECT_EQ(play(30), std::vector<TgRecord>{});

    setState(StmcSrv::StateTyp_GeneralVoice);
    EXPECT_EQ(play(30), std::vector<TgRecord>{sent});
    // The change to Voice has moved the tally to 30, so 31 is left to the ribbon alone.
    EXPECT_EQ(play(31), std::vector<TgRecord>{ribbonMessage});

    // Controllers in this map are called through paramChange, after the continuous ones, which is
    // why the mark ends in 1 and comes second.
    assistant->getOtherControllers()[0] = new TallyController(bridge, 2);
    EXPECT_EQ(play(30), (std::vector<TgRecord>{sent, changed}));
    // Group ids 4 and 10 pass the fourth map by.
    EXPECT_EQ(play(30, 10), std::vector<TgRecord>{sent});
    EXPECT_EQ(play(30, 4), std::vector<TgRecord>{sent});

    // The entry has to leave the map before the object is deleted, or the next control change
    // would call through a dangling pointer. The tally in the other map stays and is still
    // reached.
    assistant->getContinuousControllers().erase(1);
    delete tally;
    EXPECT_EQ(play(30), std::vector<TgRecord>{changed});
    setState(StmcSrv::StateTyp_GeneralMulti);
    EXPECT_EQ(play(30), std::vector<TgRecord>{});
    EXPECT_EQ(play(31), (std::vector<TgRecord>{ribbonMessage, changed}));
}

TEST_F(ControllerRouteTest, ANumberWrittenDuringAControlChangeCountsForTheControllersStillToCome)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // The breath controller must not listen to 31 at the start, or it would take the message
    // without the write made during the call.
    number(breath, 0);
    auto* tally = new TallyController(bridge, 1);
    tally->writeTo = &system().system.param8;
    tally->writeLeaf = breath;
    tally->writeValue = 31;
    // Slot 1 gives the tally its turn first. Its write sets the breath number to 31 in the middle
    // of the pass, so numbers have to be compared as each controller's turn comes, not gathered in
    // advance.
    assistant->getContinuousControllers()[1] = tally;
    // The breath controller (key 6) comes after the tally (key 1): it takes the message it was numbered for.
    EXPECT_EQ(play(31),
              (std::vector<TgRecord>{{markCommand, {1, 0x64, 0}, {}}, {phyCommand, {0xB2, 0x07, 0x64}, {}}}));
}

} // namespace

} // namespace channel_messages_test
