/*
 * Writes single leaves of the additional model in a complete assistant and checks what leaves
 * through the recording bridge: SysEx in its midi list and tone generator records in its tg list.
 * A test first chooses the state, since the same leaf can send different things, or nothing, in
 * another state. Preparing writes go through quietly, which empties the bridge, so that the
 * records checked come from the write under test. Edit and compare changes are followed through
 * recording receivers placed ahead of the assistant's own compare jobs. The last test looks at
 * what constructing an assistant sends by itself.
 */
#include <gtest/gtest.h>

#include "../CoreTestSupport.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "message/EventTypes.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/SendUpdater.h"
#include "message/TgTables.h"
#include "stmcsrv/StateTypes.h"

namespace additional_updater_test
{

using CoreTest::Bytes;
using CoreTest::JobCall;
using CoreTest::TgRecord;

namespace
{

// Builds the expected parameter change: a fixed header, three address bytes, the data and the
// closing F7. change(0x64, 0x03, 0x00, {0x05}) gives F0 43 10 7F 0D 64 03 00 05 F7.
Bytes change(unsigned char high, unsigned char mid, unsigned char low, Bytes data)
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x0D, high, mid, low};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0xF7);
    return out;
}

// The low byte of the command word is left zero for the part number: 0xF0000202 is the record of
// part 2.
constexpr unsigned int partCommand = 0xF0000200;

// The accessors return references into the assistant's live model, so a write through them runs
// the real updaters.
struct AdditionalFixture : CoreTest::CoreFixture
{
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    CMA::ModelParams<unsigned char>& common() { return additional().common.param8; }
    CMA::ModelParams<unsigned char>& part(unsigned short p) { return additional().part(p)->param8; }
    CMA::ModelParams<unsigned char>& bypass() { return additional().bypass.param8; }
    CMA::MultiParameterModel& multi() { return *assistant->getCoreModel().multi(); }
    CMA::VoiceParameterModel& voice(unsigned short p) { return *assistant->getCoreModel().voice(p); }
    CMA::InsertionUnitManagementTool& units() { return *assistant->getCoreModel().insUnitTool(); }
    // Runs preparing writes without leaving a trace in the bridge. The transition group holds back
    // the SysEx, but tone generator records still go out under it, so the bridge has to be cleared
    // as well.
    template <typename F> void quietly(F&& write)
    {
        assistant->getGroupIdTool().setup(CMA::GroupId_Transition);
        write();
        // Gives back the previous group; if it stayed set, the write under test would send no
        // SysEx either.
        assistant->getGroupIdTool().returns();
        bridge->clear();
    }
    // Tone-generator part-switch records (the multi part updaters' command word), by part.
    std::vector<unsigned int> partsResent() const
    {
        // Order and repeats are kept, so a part sent twice or out of turn does not match the
        // expected list.
        std::vector<unsigned int> parts;
        for (const TgRecord& record : bridge->tg)
        {
            // The mask drops the part number for the comparison, and the low byte is then taken as
            // the part.
            if ((record.command & 0xFFFFFF00u) == partCommand)
                parts.push_back(record.command & 0xFFu);
        }
        return parts;
    }
    // Gives all eight insertion units the free marker, so that no part holds one until a test
    // assigns it.
    void freeEveryUnit()
    {
        for (unsigned char u = 0; u < 8; ++u)
            units().use(u, units().freeMarker());
    }
};

// The part numbers from 0 to n - 1: upTo(4) is 0, 1, 2, 3.
std::vector<unsigned int> upTo(unsigned int n)
{
    std::vector<unsigned int> out;
    for (unsigned int i = 0; i < n; ++i)
        out.push_back(i);
    return out;
}

} // namespace

TEST(AdditionalUpdater, SelectingAPartUnderSoloResendsThePartSwitches)
{
    // The number of parts whose switches are re-sent depends on the state: sixteen in Multi, four
    // in Performance and one in Voice.
    const struct
    {
        unsigned int state;
        unsigned int parts;
    } rows[] = {{StmcSrv::StateTyp_GeneralMulti, 16},
                {StmcSrv::StateTyp_GeneralPerformance, 4},
                {StmcSrv::StateTyp_GeneralVoice, 1}};
    for (const auto& row : rows)
    {
        // A new assistant for each row, so that no selection or solo is left over from the state
        // before.
        AdditionalFixture f;
        f.setState(row.state);
        // Part 3 is selected and solo is on before the test begins; the write below then moves the
        // solo to part 5.
        f.quietly(
            [&]
            {
                (void)f.common().set(3, 0, true);
                (void)f.common().set(1, 3, true);
            });
        (void)f.common().set(5, 0, true);
        // The selection comes first, with part 5 as its data, and then the solo message with 01
        // for on followed by the selected part.
        EXPECT_EQ(f.bridge->messages(), (std::vector<Bytes>{change(0x64, 0x03, 0x00, {0x05}),
                                                            change(0x64, 0x01, 0x00, {0x01, 0x05})}))
            << row.state;
        EXPECT_EQ(f.partsResent(), upTo(row.parts)) << row.state;
        // Whatever group the resend uses, the edit group must be current again, or later edits
        // would go out under the wrong one.
        EXPECT_EQ(f.assistant->getGroupIdTool().current(), CMA::GroupId_Edit);
    }

    // Solo off in Performance: parts 0 to 3, then the solo byte 0 with the selected part.
    AdditionalFixture f;
    f.setState(StmcSrv::StateTyp_GeneralPerformance);
    f.quietly(
        [&]
        {
            (void)f.common().set(2, 0, true);
            (void)f.common().set(1, 3, true);
        });
    (void)f.common().set(0, 3, true);
    // Turning solo off does not touch the selection, so there is a single message: 00 for off and
    // 02 for the selected part.
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x64, 0x01, 0x00, {0x00, 0x02})});
    EXPECT_EQ(f.partsResent(), upTo(4));
}

TEST(AdditionalUpdater, MuteAndAssignableSwitches)
{
    AdditionalFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    (void)f.part(2).set(1, 3, true);
    // The data is the mute value and then the part. The tone generator gets the switch record of
    // that one part only, not of all sixteen as under solo.
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x64, 0x00, 0x00, {0x01, 0x02})});
    EXPECT_EQ(f.partsResent(), std::vector<unsigned int>{2});

    // "Assignable Switch 2" on, switch 1 off, part 9: the switch bits, then the part.
    f.bridge->clear();
    (void)f.part(9).set(1, 6, true);
    // Both assignable switches share one byte, switch 1 as bit 0 and switch 2 as bit 1. Switch 2
    // alone gives 02, and switch 1 turned on after it gives 03.
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x70, 0x05, 0x00, {0x02, 0x09})});
    f.bridge->clear();
    (void)f.part(9).set(1, 5, true);
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x70, 0x05, 0x00, {0x03, 0x09})});
    f.bridge->clear();
    // While this status bit is set, a switch change sends no SysEx at all. It is taken off again
    // right after the write.
    f.assistant->getActionStateTool().on(CMA::ActionStatus_Execut_SendTgiBulk);
    (void)f.part(9).set(0, 6, true);
    f.assistant->getActionStateTool().off(CMA::ActionStatus_Execut_SendTgiBulk);
    EXPECT_TRUE(f.bridge->midi.empty());
}

TEST(AdditionalUpdater, ElementSoloAndMuteReachOnlyTheToneGenerator)
{
    AdditionalFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    (void)f.part(4).set(1, 4, true); // element solo: the eight element switches
    EXPECT_TRUE(f.bridge->midi.empty());
    EXPECT_EQ(f.bridge->tg.size(), 8u);
    // The low byte 04 is the part; solo concerns all elements of the part, hence eight records.
    for (const TgRecord& record : f.bridge->tg)
        EXPECT_EQ(record.command, 0xF0000704u);
    f.bridge->clear();
    (void)f.additional().part(4)->elements[6].param8.set(1, 0, true); // element mute
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    // Byte 1 of the record is the element. A mute touches its own element only, so one record is
    // enough.
    EXPECT_EQ(f.bridge->tg[0].bytes[1], 6);
    EXPECT_TRUE(f.bridge->midi.empty());
}

TEST(AdditionalUpdater, SelectionsAddressedByState)
{
    const struct
    {
        unsigned int state;
        bool voiceSent, multiSent;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralVoice, true, false},
        {StmcSrv::StateTyp_GeneralMulti, true, true},
        {StmcSrv::StateTyp_GeneralPerformance, false, false},
    };
    for (const auto& row : rows)
    {
        AdditionalFixture f;
        f.setState(row.state);
        (void)f.additional().voice.param8.set(63, 0, true);
        (void)f.additional().multi.param8.set(7, 1, true);
        // Filled in the order of the two writes, so in Multi the voice selection has to come
        // before the multi selection. In Performance the list stays empty.
        std::vector<Bytes> expected;
        if (row.voiceSent)
            expected.push_back(change(0x65, 0x00, 0x00, {63}));
        if (row.multiSent)
            expected.push_back(change(0x64, 0x04, 0x00, {7}));
        EXPECT_EQ(f.bridge->messages(), expected) << row.state;
        EXPECT_TRUE(f.bridge->tg.empty());
    }

    // The remote template goes out on the remote port; the tempo source and quick setup as themselves.
    AdditionalFixture f;
    (void)f.additional().remote.param8.set(5, 0, true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x01, 0x20, 0x00, {0x05}));
    // Port 1 for the remote template, where the tempo source and quick setup below use port 0.
    EXPECT_EQ(f.bridge->midi[0].port, 1);
    f.bridge->clear();
    (void)f.additional().tempo.param8.set(1, 0, true);
    (void)f.additional().utility.param8.set(1, 1, true);
    ASSERT_EQ(f.bridge->midi.size(), 2u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x70, 0x07, 0x00, {0x01}));
    EXPECT_EQ(f.bridge->midi[0].port, 0);
    EXPECT_EQ(f.bridge->midi[1].bytes, change(0x70, 0x02, 0x00, {0x01}));
}

// Leaf 2 of the common array is 0 for unedited, 1 for edit and 2 for compare. Going from 1 to 2
// runs the job with operation 3, and going back to 1 runs it with operation 2; leaf 6 shows
// whether a compare is on.
TEST(AdditionalUpdater, EditCompareRunsTheCompareJobOfTheState)
{
    const struct
    {
        unsigned int state;
        unsigned int type;
        std::vector<Bytes> compareMessages;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralPerformance, CMA::EvtTyp_RecallCompareOfPerf, {}},
        {StmcSrv::StateTyp_GeneralMulti,
         CMA::EvtTyp_RecallCompareOfMulti,
         {change(0x0A, 0x00, 0x02, {0x01}), change(0x0A, 0x00, 0x02, {0x00})}},
    };
    for (const auto& row : rows)
    {
        AdditionalFixture f;
        f.setState(row.state);
        std::vector<JobCall> log;
        // Ahead of the assistant's own compare job, so that it is the one found.
        std::vector<CMA::JobReceiver*>& reflects = f.assistant->getReflectReceiveHolder();
        reflects.insert(reflects.begin(),
                        new CoreTest::RecordingReceiver(row.type, CMA::JOB::Result_Success, log));
        (void)f.common().set(1, 2, true); // 0 → 1: remembered only
        EXPECT_TRUE(log.empty());
        (void)f.common().set(2, 2, true);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].operation, 3);
        unsigned char comparing = 0;
        (void)f.common().get(comparing, 6, false);
        EXPECT_EQ(comparing, 1);
        (void)f.common().set(1, 2, true);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].operation, 2);
        (void)f.common().get(comparing, 6, false);
        EXPECT_EQ(comparing, 0);
        // The bridge was not cleared in between, so this covers entering and leaving the compare
        // together.
        EXPECT_EQ(f.bridge->messages(), row.compareMessages) << row.state;

        // The models notify again after the compare: a multi change goes out.
        f.bridge->clear();
        (void)f.multi().part(1)->param8.set(90, 11, true);
        EXPECT_FALSE(f.bridge->tg.empty());
    }
}

// A voice's compare runs the voice compare job with the part.
TEST(AdditionalUpdater, PartEditCompareRunsTheVoiceCompare)
{
    AdditionalFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    std::vector<JobCall> log;
    // Ahead of the assistant's own voice compare job, so that it is the one found.
    std::vector<CMA::JobReceiver*>& reflects = f.assistant->getReflectReceiveHolder();
    // The receiver is registered for the voice type, so an entry in the log shows that a part's
    // flag starts the voice compare and not the multi's.
    reflects.insert(reflects.begin(), new CoreTest::RecordingReceiver(CMA::EvtTyp_RecallCompareOfVoice,
                                                                      CMA::JOB::Result_Success, log));
    (void)f.part(6).set(1, 2, true);
    (void)f.part(6).set(2, 2, true);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].operation, 3);
    // While comparing, part 6's voice does not notify.
    f.bridge->clear();
    (void)f.voice(6).element(0)->param8.set(77, 33, true);
    // The write itself is a normal edit; it stays silent only because the part is comparing. The
    // same leaf is written again after the compare and must then reach the tone generator.
    EXPECT_TRUE(f.bridge->tg.empty());
    (void)f.part(6).set(1, 2, true);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].operation, 2);
    f.bridge->clear();
    (void)f.voice(6).element(0)->param8.set(78, 33, true);
    EXPECT_FALSE(f.bridge->tg.empty());
}

// --- bypass ---

TEST(BypassUpdater, TheSwitchByteAfterTheResend)
{
    AdditionalFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    (void)f.bypass().set(1, 0, true); // reverb off
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x70, 0x03, 0x00, {0x04})});
    EXPECT_FALSE(f.bridge->tg.empty()); // the reverb block, to the tone generator
    // The low byte is masked off, so that only the table the record belongs to is compared.
    for (const TgRecord& record : f.bridge->tg)
        EXPECT_EQ(record.command & 0xFFFFFF00u, CMA::tgiVoiceEffectReverbParam16Table.command);

    f.bridge->clear();
    (void)f.bypass().set(1, 1, true);
    (void)f.bypass().set(1, 2, true);
    (void)f.bypass().set(1, 3, true);
    ASSERT_EQ(f.bridge->midi.size(), 3u);
    // Each write sends the whole switch byte, so the last message holds all four bits: 04 for
    // reverb, 08 for leaf 1, 01 for insertion and 10 for master EQ, together 1D.
    EXPECT_EQ(f.bridge->midi.back().bytes, change(0x70, 0x03, 0x00, {0x1D}));
    EXPECT_EQ(f.assistant->getGroupIdTool().current(), CMA::GroupId_Edit);
}

TEST(BypassUpdater, InsertionWithoutUnitsSendsOnlyTheSwitchByte)
{
    AdditionalFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    // With no unit held there is no insertion block to send again; the switch byte goes out all
    // the same.
    f.quietly([&] { f.freeEveryUnit(); });
    (void)f.bypass().set(1, 2, true);
    EXPECT_TRUE(f.bridge->tg.empty());
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x70, 0x03, 0x00, {0x01})});
}

TEST(BypassUpdater, APartInConnectType3ResendsItsLBlock)
{
    AdditionalFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    // Only part 0 holds a unit (unit 0, parameter code 0, where the L block goes out).
    f.quietly(
        [&]
        {
            f.freeEveryUnit();
            f.units().use(0, 0);
            (void)f.voice(0).insertion.param8.set(3, 0, true);
        });
    (void)f.bypass().set(1, 2, true);
    // At least one block record and the closing box control record are needed, or the loop below
    // would check nothing.
    ASSERT_GE(f.bridge->tg.size(), 2u);
    // The L block's parameters, then the box control value of part 0.
    EXPECT_EQ(f.bridge->tg.back().command, 0xF4000101u);
    EXPECT_EQ(f.bridge->tg.back().bytes[0], 0);
    // Stops one short of the end, because the last record is the box control value and has another
    // command.
    for (std::size_t i = 0; i + 1 < f.bridge->tg.size(); ++i)
        EXPECT_EQ(f.bridge->tg[i].command, CMA::tgiEffectInsertionLParam16Table.command) << i;
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x70, 0x03, 0x00, {0x01})});

    // The same part in connect type 1 on unit 1: blocks A and B (a type other than 0), and no L block.
    AdditionalFixture g;
    g.setState(StmcSrv::StateTyp_GeneralMulti);
    g.quietly(
        [&]
        {
            g.freeEveryUnit();
            g.units().use(1, 0);
            (void)g.voice(0).insertion.param8.set(1, 0, true);
            (void)g.voice(0).insertion.block(1)->param16.set(1, 2, true);
        });
    unsigned short typeB = 0;
    (void)g.voice(0).insertion.block(1)->param16.get(typeB, 2, false);
    // Makes sure the type was really taken; with type 0 in block B this would not be the case
    // meant here.
    ASSERT_NE(typeB, 0);
    (void)g.bypass().set(1, 2, true);
    ASSERT_GE(g.bridge->tg.size(), 2u);
    EXPECT_EQ(g.bridge->tg.back().command, 0xF4000101u);
    // Byte 1 must be the parameter code of unit 1, which ties the records to the unit that part 0
    // holds.
    for (std::size_t i = 0; i + 1 < g.bridge->tg.size(); ++i)
        EXPECT_EQ(g.bridge->tg[i].bytes[1], g.units().tgiParameterCode(1)) << i;
}

TEST(BypassUpdater, UnderGroup40TheResendRunsButNoSysEx)
{
    AdditionalFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    // The transition group blocks the SysEx of the switch byte but not the resend to the tone
    // generator.
    f.assistant->getGroupIdTool().setup(CMA::GroupId_Transition);
    (void)f.bypass().set(1, 3, true); // master EQ: its 18 leaves
    f.assistant->getGroupIdTool().returns();
    EXPECT_TRUE(f.bridge->midi.empty());
    ASSERT_FALSE(f.bridge->tg.empty());
    for (const TgRecord& record : f.bridge->tg)
        EXPECT_EQ(record.command, CMA::tgiMasterEqParam8Table.command);

    // In Demo nothing is re-sent; the SysEx goes out.
    AdditionalFixture d;
    d.setState(StmcSrv::StateTyp_GeneralDemo);
    (void)d.bypass().set(1, 3, true);
    EXPECT_TRUE(d.bridge->tg.empty());
    // Only the master EQ is bypassed, so the byte is its bit alone, 10.
    EXPECT_EQ(d.bridge->messages(), std::vector<Bytes>{change(0x70, 0x03, 0x00, {0x10})});
}

// --- owners ---

TEST(Owners, ConstructionSendsTheAudioInputsVolumeAndSwitch)
{
    // Declared before the assistant that is given its address, so it is destroyed after it.
    CoreTest::QuickConnectManager manager;
    auto* bridge = new CoreTest::RecordingBridge;
    // Nothing is written to the model between this construction and the checks, so the records
    // come from the constructor alone.
    CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, bridge, nullptr, nullptr, nullptr, true);
    // "Audio Volume" (to audio part 1), then "A/D Input Switch" (the mute of audio part 0); the initial
    // voices of the parts follow.
    ASSERT_GE(bridge->tg.size(), 2u);
    // The low byte is the audio part, 1 for the volume and 0 for the mute. The first two positions
    // are checked, so the order counts too.
    EXPECT_EQ(bridge->tg[0].command, CMA::tgiAudioInputPartParam8Table.command | 1u);
    EXPECT_EQ(bridge->tg[1].command, CMA::tgiAudioInPartMuteTable.command | 0u);
    EXPECT_TRUE(bridge->midi.empty());
    // Every multi, voice and additional array has its send updater first.
    EXPECT_NE(assistant.getPartVoiceUpdater(), nullptr);
    ModelSrv::ModelUpdater<unsigned char>* partVoice = assistant.getPartVoiceUpdater();
    // The voice array of part 0 must have the very updater the assistant hands out in first place,
    // not merely somewhere in its list.
    EXPECT_EQ(assistant.getCoreModel().multi()->part(0)->voice.getUpdaters()->front(), partVoice);
}

} // namespace additional_updater_test
