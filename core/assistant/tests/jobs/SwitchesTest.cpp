// Performance switches, controller reset, MIDI output hold, status bits, edit flags, general-operate
// messages, and the events to the client that connected to the assistant.
#include <gtest/gtest.h>

#include "../../../jobs/tests/JobsTestSupport.h"
#include "../CoreTestSupport.h"
#include "evtsrv/EventPort.h"
#include "message/EventTypes.h"

namespace switches_test
{

using namespace JobsTest;

// Each test starts from a freshly initialized additional model. The job tools, group id, recording
// bridge and listener log that the tests share come from ToolBoxTest.
class SwitchesTest : public ToolBoxTest
{
protected:
    // The tests write only the leaves they are about, so the other switches must hold their
    // initial values first. The reflect-lock test relies on this: it never writes the mute switch
    // it watches.
    SwitchesTest() { additional().initialize(true); }

    ModelSrv::ModelParameters<unsigned char>& addPart(unsigned short p)
    {
        return additional().part(p)->param8;
    }

    // Whole lists are compared, in order, so a message too many fails a test just as a missing one
    // does.
    std::vector<Bytes> sysEx() const { return bridge.messages(); }
};

TEST_F(SwitchesTest, TheAssignableSwitchesGoOffForTheFirstFiveParts)
{
    // The switches are set on all sixteen parts, so the parts beyond the fifth can show that they
    // were left alone.
    for (unsigned short p = 0; p < 16; ++p)
    {
        set8(addPart(p), 5, 1);
        set8(addPart(p), 6, 1);
    }
    tools->turnoffAssignableFuncSwitch();
    for (unsigned short p = 0; p < 16; ++p)
    {
        // Part 4 must read 0 and part 5 must still read 1, which pins the boundary between the two
        // groups.
        const unsigned char expected = p < 5 ? 0 : 1;
        EXPECT_EQ(get8(addPart(p), 5), expected) << "part " << p;
        EXPECT_EQ(get8(addPart(p), 6), expected) << "part " << p;
    }
}

// The multi call takes no part and covers leaf 3 of the sixteen parts and of the common array. The
// voice call covers one part: its leaf 4 and leaf 0 of its eight elements. Both run before the
// first check, so this test shows their joint result only.
TEST_F(SwitchesTest, MuteAndSoloSwitchesGoOff)
{
    for (unsigned short p = 0; p < 16; ++p)
        set8(addPart(p), 3, 1);
    set8(additional().common.param8, 3, 1);
    set8(addPart(2), 4, 1);
    for (unsigned short e = 0; e < 8; ++e)
        set8(additional().part(2)->elements[e].param8, 0, 1);
    tools->turnoffMultiMuteSoloSwitch();
    tools->turnoffVoiceMuteSoloSwitch(2);
    for (unsigned short p = 0; p < 16; ++p)
        EXPECT_EQ(get8(addPart(p), 3), 0);
    EXPECT_EQ(get8(additional().common.param8, 3), 0);
    EXPECT_EQ(get8(addPart(2), 4), 0);
    for (unsigned short e = 0; e < 8; ++e)
        EXPECT_EQ(get8(additional().part(2)->elements[e].param8, 0), 0);
}

// An expected record reads as array name, leaf, new value and group id, so {"part1", 3, 0, 40, 0}
// is leaf 3 of part 1 going to 0 under group 40. Part 0 is listened to although its switch is off,
// to show that an unchanged switch stays silent.
TEST_F(SwitchesTest, MuteAndSoloGoingOffAnnounceEachSwitchThatWasOnOnce)
{
    set8(addPart(1), 3, 1);
    set8(addPart(15), 3, 1);
    set8(additional().common.param8, 3, 1);
    // Listening starts after the switches were set, otherwise those writes would be in the log as
    // well.
    listen(addPart(0), "part0");
    listen(addPart(1), "part1");
    listen(addPart(15), "part15");
    listen(additional().common.param8, "common");
    // The announcements must carry the group that is current at the call, here 40 instead of the
    // initial 38.
    groupId.setup(40);

    tools->turnoffMultiMuteSoloSwitch();
    EXPECT_TRUE(heardOf("part0").empty());
    EXPECT_EQ(heardOf("part1"), (std::vector<Heard>{{"part1", 3, 0, 40, 0}}));
    EXPECT_EQ(heardOf("part15"), (std::vector<Heard>{{"part15", 3, 0, 40, 0}}));
    EXPECT_EQ(heardOf("common"), (std::vector<Heard>{{"common", 3, 0, 40, 0}}));

    // Again, with every switch off: nothing is stored or announced.
    heard.clear();
    tools->turnoffMultiMuteSoloSwitch();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(get8(addPart(1), 3), 0);
    EXPECT_EQ(get8(additional().common.param8, 3), 0);
}

TEST_F(SwitchesTest, MuteGoingOffUnderAReflectLockStillReachesTheFirstUpdater)
{
    // A locked array hands every store to its first updater, even of the value it holds.
    listen(addPart(4), "part4");
    // Only part 4 is locked, and its mute is already 0. Without the lock this store would be
    // silent, as for part 0 in the test before.
    additional().part(4)->param8.setReflect(true);
    tools->turnoffMultiMuteSoloSwitch();
    additional().part(4)->param8.setReflect(false);
    // The group is 38 because no other one was set up here.
    EXPECT_EQ(heardOf("part4"), (std::vector<Heard>{{"part4", 3, 0, 38, 0}}));
}

// Each hold needs its own resume: after two holds and one resume the group is still 39, and only
// the second resume brings 38 back.
TEST_F(SwitchesTest, HoldsOfTheMidiOutputNest)
{
    ASSERT_EQ(tools->currentGroupId(), 38);
    tools->suspendOutputMidi();
    tools->suspendOutputMidi();
    tools->resumeOutputMidi();
    EXPECT_EQ(tools->currentGroupId(), 39);
    tools->resumeOutputMidi();
    EXPECT_EQ(tools->currentGroupId(), 38);
    // One resume more than there were holds must change nothing; the group stays at 38.
    tools->resumeOutputMidi();
    EXPECT_EQ(tools->currentGroupId(), 38);
    // A hold can name its own group id, and one resume ends it like the default hold.
    tools->suspendOutputMidi(42);
    EXPECT_EQ(tools->currentGroupId(), 42);
    tools->resumeOutputMidi();
    EXPECT_EQ(tools->currentGroupId(), 38);
}

// The reset announces its system leaf under group 40 while the caller is under group 7, and the
// caller must find 7 again afterwards. Part 5 has its switch on as well, to show that only the
// part named in the call loses its assignable switches.
TEST_F(SwitchesTest, AControllerResetOfOnePartRunsUnderItsOwnGroupId)
{
    core.system()->initialize(true);
    listen(core.system()->system.param8, "system");
    set8(addPart(4), 5, 1);
    set8(addPart(4), 6, 1);
    set8(addPart(5), 5, 1);
    groupId.setup(7);

    tools->changeoverControllerReset(4, false);
    EXPECT_EQ(heardOf("system"), (std::vector<Heard>{{"system", 2, 1, 40, 0}}));
    EXPECT_EQ(tools->currentGroupId(), 7);
    EXPECT_EQ(get8(addPart(4), 5), 0);
    EXPECT_EQ(get8(addPart(4), 6), 0);
    EXPECT_EQ(get8(addPart(5), 5), 1);
    // The reset went to the tone generator on channel 4 only.
    ASSERT_FALSE(bridge.tg.empty());
    // 0xB4 is the MIDI control change status 0xB0 combined with channel 4, counted from 0.
    for (const CoreTest::TgRecord& record : bridge.tg)
        EXPECT_EQ(record.bytes.at(0), 0xB4);

    set8(core.system()->system.param8, 2, 0);
    // The listener is still attached, so the write just above may be in the log next to the first
    // call's record. Both have to go before the second call is checked.
    heard.clear();
    tools->changeoverControllerReset(4, true);
    EXPECT_EQ(heardOf("system"), (std::vector<Heard>{{"system", 2, 0, 40, 0}}));
    EXPECT_EQ(tools->currentGroupId(), 7);
}

// One transition of an edit flag: the value it starts from, the operation run on it, the value it
// must end with and whether a write may be heard.
struct EditRow
{
    const char* name;
    unsigned char before;
    // A pointer to a member function, so that one test body can run the set and clear operations
    // of both the multi and the master.
    void (CMA::JobTools::*operation)();
    bool master; // the master's "Mode Edit", else the multi's "Mode Edit/Compare"
    unsigned char after;
    bool written;
};

class EditFlag : public SwitchesTest, public ::testing::WithParamInterface<EditRow>
{
};

// The flag is brought to its starting value first and listened to only then, so the number of
// records counts the writes of the operation alone.
TEST_P(EditFlag, SetAndClearWriteOnlyWhenTheFlagChanges)
{
    const EditRow& row = GetParam();
    ModelSrv::ModelParameters<unsigned char>& leaves =
        row.master ? additional().master.param8 : additional().common.param8;
    if (row.before == 2)
        set8(leaves, 2, 1); // a compare mode is reached through the edit mode
    set8(leaves, 2, row.before);
    // If the model did not take the starting value, the row would test another transition than it
    // names, so the test stops here.
    ASSERT_EQ(get8(leaves, 2), row.before);
    listen(leaves, "flags");
    (tools.get()->*row.operation)();
    EXPECT_EQ(get8(leaves, 2), row.after);
    // A changed flag is heard exactly once; a flag that already held the value is not heard at
    // all.
    EXPECT_EQ(heardOf("flags").size(), row.written ? 1u : 0u);
}

// MultiCompareToEdit goes from 2 to 1 and is heard once, while MultiEditStays starts and ends at 1
// in silence. The row names become test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Switches, EditFlag,
    ::testing::Values(EditRow{"MultiCompareToEdit", 2, &CMA::JobTools::setEditFlagToMulti, false, 1, true},
                      EditRow{"MultiEditStays", 1, &CMA::JobTools::setEditFlagToMulti, false, 1, false},
                      EditRow{"MultiCleared", 1, &CMA::JobTools::clearEditFlagToMulti, false, 0, true},
                      EditRow{"MasterEditStays", 1, &CMA::JobTools::setEditFlagToMaster, true, 1, false},
                      EditRow{"MasterSet", 0, &CMA::JobTools::setEditFlagToMaster, true, 1, true},
                      EditRow{"MasterClearedStays", 0, &CMA::JobTools::clearEditFlagToMaster, true, 0,
                              false}),
    [](const ::testing::TestParamInfo<EditRow>& info) { return std::string(info.param.name); });

TEST_F(SwitchesTest, StatusSwitchesSetTheirBitsAndTheirSideEffects)
{
    // Both buffers get a record first; without it, the zero counts below would hold even if
    // switching on cleared nothing.
    sendTools.commonTgiBuffer().addParameInterface(1, 2, 3, 4, static_cast<unsigned char>(5));
    sendTools.voiceTgiBuffer().addParameInterface(1, 2, 3, 4, static_cast<unsigned char>(5));
    tools->changeStatusSendTgiType(true);
    EXPECT_TRUE(tools->isStatusSendTgiType());
    EXPECT_EQ(sendTools.commonTgiBuffer().recordCount(), 0u);
    EXPECT_EQ(sendTools.voiceTgiBuffer().recordCount(), 0u);

    tools->changeStatusReflectRemoteExecut(true);
    // The remote status is mirrored in leaf 3 of the remote array, which follows it on and off.
    EXPECT_EQ(get8(additional().remote.param8, 3), 1);
    tools->changeStatusReflectMultiExecut(true);
    // The bits add up: setting the third leaves the first two in place.
    EXPECT_EQ(action.flags(), CMA::ActionStatus_Execut_SendTgiBulk | CMA::ActionStatus_Execut_ReflectRemote |
                                  CMA::ActionStatus_Execut_ReflectMulti);
    tools->changeStatusReflectRemoteExecut(false);
    EXPECT_EQ(get8(additional().remote.param8, 3), 0);
    tools->changeStatusSendTgiType(false);
    // Each switch takes away its own bit only, so the multi bit is the one left.
    EXPECT_EQ(action.flags(), CMA::ActionStatus_Execut_ReflectMulti);
    EXPECT_TRUE(tools->isStatusReflectMultiExecut());
    EXPECT_FALSE(tools->isStatusReflectVoiceExecut());
}

TEST_F(SwitchesTest, StoreNoticesGoOutOnlyForTheUsersOwnEdits)
{
    // Under a group set up by the code, here 7, the notices are refused with false and nothing is
    // sent. Once the group is returned, the same system notice goes out.
    groupId.setup(7);
    EXPECT_FALSE(tools->sendSysExGeneralOperateStoreSystem());
    EXPECT_FALSE(tools->sendSysExGeneralOperateStoreMultiNumber(3));
    EXPECT_TRUE(sysEx().empty());
    groupId.returns();
    EXPECT_TRUE(tools->sendSysExGeneralOperateStoreSystem());
    EXPECT_TRUE(tools->sendSysExGeneralOperateStoreInformationMessage(0, 0x0A, 0x05));
    // F0 and F7 frame each message. The second one carries its three arguments, 00 0A 05, directly
    // before F7.
    EXPECT_EQ(sysEx(),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7},
                                  {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x00, 0x00, 0x0A, 0x05, 0xF7}}));
}

TEST_F(SwitchesTest, TheChangeToMultiTellsTheInstrumentOrSendsThePendingMode)
{
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    EXPECT_TRUE(tools->sendSysExGeneralOperateChangeMulti());
    sendTools.sendSysExModeChangeMulti(true);
    // With a mode pending, the call sends that mode message in place of the plain notice and uses
    // it up. The two calls therefore give two different messages, not three.
    EXPECT_TRUE(tools->sendSysExGeneralOperateChangeMulti());
    EXPECT_EQ(sendTools.pendingMode(), CMA::Mode_None);
    EXPECT_EQ(sysEx(), (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x04, 0xF7},
                                           {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7}}));

    // Device 17 ("off"): nothing goes out, and the pending mode is gone all the same.
    bridge.clear();
    sendTools.sendSysExModeChangeMulti(true);
    setDeviceNumber(17);
    tools->sendSysExGeneralOperateChangeMulti();
    EXPECT_TRUE(sysEx().empty());
    EXPECT_EQ(sendTools.pendingMode(), CMA::Mode_None);

    // Outside Multi and Demo mode it sends nothing.
    setDeviceNumber(16);
    // The device number was set back first, so the silence below is due to the state and not to
    // the device.
    general.changeState(StmcSrv::StateTyp_GeneralVoice);
    EXPECT_FALSE(tools->sendSysExGeneralOperateChangeMulti());
    EXPECT_FALSE(tools->sendSysExGeneralOperateChangePerf());
    EXPECT_TRUE(sysEx().empty());
}

// This test runs on a complete assistant instead of the tool box, because the event port belongs
// to it.
TEST(SwitchesAssistant, StopEventsReachTheNoticeClientOnceItHasConnected)
{
    CoreTest::CoreFixture fixture;
    CMA::JobTools* tools = fixture.assistant->getJobTools();
    ASSERT_NE(tools, nullptr);
    // Addresses are compared: the tools have to work on the assistant's own objects, not on copies
    // of them.
    EXPECT_EQ(tools->getCoreModel(), &fixture.assistant->getCoreModel());
    EXPECT_EQ(tools->getSendTools(), &fixture.assistant->getSendTools());
    EXPECT_EQ(tools->getWork(), fixture.assistant->getWork());
    EXPECT_EQ(tools->getGroupIdTool(), &fixture.assistant->getGroupIdTool());

    std::vector<unsigned int> received;
    // The client keeps a reference to the log, so the log is declared before it and outlives it.
    struct Client : EvtSrv::EventPort
    {
        Client(EvtSrv::EventPortManager* manager, std::vector<unsigned int>& log)
            : EvtSrv::EventPort(manager), log(log)
        {
        }
        unsigned int receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder*,
                                 EvtSrv::MemoryHolder*) override
        {
            log.push_back(type);
            return EvtSrv::EvtRes_Success;
        }
        std::vector<unsigned int>& log;
    } client(&fixture.manager, received);

    // No client is connected yet. The event is dropped rather than kept for later, as the final
    // list has no entry for it.
    tools->sendMmsEventPortStopAllPlay(false, nullptr);
    EXPECT_FALSE(tools->isConnectMmsEventPort());
    ASSERT_EQ(client.connect(CMA::CmaEventPortName, CMA::CmaToMmsEventPortName, nullptr, nullptr,
                             EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    EXPECT_TRUE(tools->isConnectMmsEventPort());
    tools->sendMmsEventPortStopAllPlay(false, nullptr);
    tools->sendMmsEventPortStopArpeggio(true, nullptr);
    // 0x70 is the stop of all play and 0x71 the stop of the arpeggio, one entry for each call made
    // after connecting.
    EXPECT_EQ(received, (std::vector<unsigned int>{0x70, 0x71}));
    (void)client.disconnect(nullptr, nullptr);
}

} // namespace switches_test
