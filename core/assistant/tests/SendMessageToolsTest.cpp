// The send tools: SysEx composition, the pending mode, favourites, identity reply, three-byte messages,
// tone-generator records and bulks, queries and the effect-editor relay.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CoreTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/SystemModel.h"
#include "evtsrv/EventPortManager.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"

namespace send_message_tools_test
{

namespace
{

using CoreTest::Bytes;
using CoreTest::MidiRecord;
using CoreTest::TgRecord;

// Runs the send tools against a real system model on a local server, with a recording bridge at
// the far end. A test asserts on what reached that bridge: midi holds the SysEx messages, tg the
// tone-generator records and bda the popup numbers. The device number lives in the system model,
// so a test changes it there and not on the tools.
class SendToolsTest : public ::testing::Test
{
protected:
    // Builds from the bottom up: the model must be started and initialised before the device tool
    // is attached to it, and the send tools come last because they take the device tool's address.
    void SetUp() override
    {
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body but still
        // runs TearDown, where resetting the two empty pointers does nothing.
        ASSERT_EQ(system.startAsLocalServer("", false), ModelSrv::ModelRes_Success);
        system.initialize(true);
        deviceId = std::make_unique<CMA::DeviceIdManagementTool>(&system);
        deviceId->watchBegins();
        tools =
            std::make_unique<CMA::SendMessageTools>(&bridge, &actionState, &receivedMidiCtrl, deviceId.get());
        bridge.watch(*tools);
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp. The send tools hold a plain pointer to the device
        // tool, which holds one to the model, so each user goes before the object it points at,
        // and the server stops last.
        tools.reset();
        deviceId.reset();
        system.stop(true);
    }
    // Leaf 49 of the system node holds the device number. In these tests 4 turns the third SysEx
    // byte into 0x14, while 17 switches sending off.
    void setDevice(unsigned char number) { (void)system.system.param8.set(number, 49, false); }

    // A parameter change from device "all" (nibble 0) with the given address and data.
    static Bytes change(std::initializer_list<unsigned char> addressAndData)
    {
        // The third byte 0x10 carries device nibble 0, so this helper matches only while the test
        // has not called setDevice; after setDevice(4) the expected bytes are written out by hand.
        // The closing 0xF7 is added here, so change({0x70, 0x00, 0x07}) gives 5 + 3 + 1 = 9 bytes.
        Bytes message = {0xF0, 0x43, 0x10, 0x7F, 0x0D};
        message.insert(message.end(), addressAndData);
        message.push_back(0xF7);
        return message;
    }

    // Members are destroyed in reverse order of declaration, so the manager must stay above the
    // model that is given its address, and the two smart pointers below everything their objects
    // point at.
    EvtSrv::EventPortManager manager;
    CMA::SystemParameterModel system{&manager, CMA::SystemModelSpec{0, 2, 2, 8, 3}};
    CoreTest::RecordingBridge bridge;
    CMA::ActionStateManagementTool actionState;
    CMA::RecevedMidiCtrlManagementTool receivedMidiCtrl{16, 0};
    std::unique_ptr<CMA::DeviceIdManagementTool> deviceId;
    std::unique_ptr<CMA::SendMessageTools> tools;
};

// Checks where the data part stops, how the device number enters the header and which port each
// call uses.
TEST_F(SendToolsTest, SysExDataEndsAtTheFirstByteOfEightyOrMore)
{
    // 0x7F is the highest value still taken as data. The 0x80 ends the list without being sent,
    // and the 0x01 behind it is dropped too, which leaves five data bytes.
    tools->sendSysEx(0x30, 0x00, 0x41, 0x05, 0x7F, 0x80, 0x01);
    ASSERT_EQ(bridge.midi.size(), 1u);
    const MidiRecord& record = bridge.midi[0];
    EXPECT_EQ(record.bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x05, 0x7F, 0xF7}));
    EXPECT_EQ(record.form, MidiRecord::Common);
    EXPECT_EQ(record.port, 0);
    EXPECT_EQ(record.kind, 9);
    // The record is two bytes longer than the message: 5 header bytes, 5 data bytes and 0xF7 make
    // 11, and 11 + 2 = 13.
    EXPECT_EQ(record.recordLength, 13u);

    // The number goes into the low nibble of the third byte, so 0x10 becomes 0x14 in both messages
    // that follow. The remote-port call differs from the plain one in going to port 1 instead of
    // port 0.
    setDevice(4);
    tools->sendSysExToRemotePort(0x01, 0x00, 0x00, 0x41);
    tools->sendSysExPartSetControl(3);
    ASSERT_EQ(bridge.midi.size(), 3u);
    EXPECT_EQ(bridge.midi[1].bytes, (Bytes{0xF0, 0x43, 0x14, 0x7F, 0x0D, 0x01, 0x00, 0x00, 0x41, 0xF7}));
    EXPECT_EQ(bridge.midi[1].port, 1);
    EXPECT_EQ(bridge.midi[2].bytes, (Bytes{0xF0, 0x43, 0x14, 0x7F, 0x0D, 0x0D, 0x00, 0x00, 0x03, 0xF7}));
}

// Pins address and data of the fixed editor messages. Each row sends one message and compares the
// bridge's whole list, so an additional message fails the row as well as a wrong byte.
TEST_F(SendToolsTest, EditorOperationMessages)
{
    struct Case
    {
        // A std::function lets every row call a different method with its own arguments; the
        // lambdas take the tools by reference, so they all act on the fixture's one instance.
        std::function<void(CMA::SendMessageTools&)> send;
        Bytes message;
    };
    const Case cases[] = {
        {[](auto& t) { t.sendSysExMasterNumberSelect(9); }, change({0x0A, 0x00, 0x00, 0x09})},
        {[](auto& t) { t.sendSysExModeChangeDemo(false); }, change({0x0A, 0x00, 0x01, 0x06})},
        {[](auto& t) { t.sendSysExCompareMode(1); }, change({0x0A, 0x00, 0x02, 0x01})},
        {[](auto& t) { t.sendSysExSampleAuditionMode(0); }, change({0x0A, 0x00, 0x03, 0x00})},
        {[](auto& t) { t.sendSysExGeneralOperateStoreInformationMessage(1, 2, 3); },
         change({0x70, 0x00, 0x00, 0x01, 0x02, 0x03})},
        {[](auto& t) { t.sendSysExGeneralOperateCopyMixVoice(7); }, change({0x70, 0x00, 0x03, 0x07})},
        {[](auto& t) { t.sendSysExGeneralOperateStoreSystem(); }, change({0x70, 0x00, 0x07})},
        {[](auto& t) { t.sendSysExGeneralOperateStoreMultiCurrent(); }, change({0x70, 0x00, 0x08})},
        {[](auto& t) { t.sendSysExGeneralOperateStoreMultiNumber(127); }, change({0x70, 0x00, 0x09, 0x7F})},
        {[](auto& t) { t.sendSysExQuickSetupNumber(2); }, change({0x70, 0x02, 0x00, 0x02})},
        {[](auto& t) { t.sendSysExGeneralOperateModeChange(5); }, change({0x70, 0x06, 0x00, 0x05})},
    };
    for (const Case& c : cases)
    {
        // Without this the messages of the earlier rows would still be in the list and every row
        // after the first would fail.
        bridge.clear();
        c.send(*tools);
        EXPECT_EQ(bridge.messages(), std::vector<Bytes>{c.message});
    }
}

// A mode change called with true is held back instead of sent, and goes out when the
// general-operate change of the same mode is called. The three sections cover the plain case, a
// change for a mode other than the held one, and a held mode that is replaced.
TEST_F(SendToolsTest, PendingModeWaitsForTheGeneralOperateChange)
{
    tools->sendSysExModeChangeVoice(true);
    EXPECT_TRUE(bridge.midi.empty());
    // The held value is the mode's own code, the one that later ends the message: 0 for Voice, as
    // in 0A 00 01 00.
    EXPECT_EQ(tools->pendingMode(), 0);
    // The two calls together give exactly two messages, the held mode change first and 70 00 05
    // after it.
    tools->sendSysExGeneralOperateChangeVoice();
    tools->sendSysExGeneralOperateChangeVoice();
    EXPECT_EQ(bridge.messages(),
              (std::vector<Bytes>{change({0x0A, 0x00, 0x01, 0x00}), change({0x70, 0x00, 0x05})}));
    EXPECT_EQ(tools->pendingMode(), CMA::Mode_None);

    bridge.clear();
    tools->sendSysExGeneralOperateChangePerf(); // nothing pending: nothing at all
    // The Voice change does not match the held Multi, so it sends its own 70 00 05 and leaves
    // Multi waiting. The Multi calls then yield 0A 00 01 05 followed by 70 00 04.
    tools->sendSysExModeChangeMulti(true);
    tools->sendSysExGeneralOperateChangeVoice(); // a pending Multi stays
    tools->sendSysExGeneralOperateChangeMulti();
    tools->sendSysExGeneralOperateChangeMulti();
    EXPECT_EQ(bridge.messages(),
              (std::vector<Bytes>{change({0x70, 0x00, 0x05}), change({0x0A, 0x00, 0x01, 0x05}),
                                  change({0x70, 0x00, 0x04})}));

    bridge.clear();
    // Of these six calls only two send. The Master change does not match the held Perf and has no
    // message of its own; the Perf change releases 0A 00 01 01; Demo goes out directly as 0A 00 01
    // 06 and clears the held Master, so the last call finds nothing.
    tools->sendSysExModeChangePerf(true);
    tools->sendSysExGeneralOperateChangeMaster();
    tools->sendSysExGeneralOperateChangePerf();
    tools->sendSysExModeChangeMaster(true);
    tools->sendSysExModeChangeDemo(false); // sent at once; the pending mode is dropped
    tools->sendSysExGeneralOperateChangeMaster();
    EXPECT_EQ(bridge.messages(),
              (std::vector<Bytes>{change({0x0A, 0x00, 0x01, 0x01}), change({0x0A, 0x00, 0x01, 0x06})}));
}

TEST_F(SendToolsTest, DeviceOffSendsNothingAndLeavesNoPendingMode)
{
    // Perf is held while the device is still on, so the final check also proves that a mode held
    // earlier does not survive the switch to off.
    tools->sendSysExModeChangePerf(true);
    setDevice(17);
    // Covers every kind of SysEx send, among them the identity reply, which has no device nibble
    // in its header. The last entry asks for a held Multi and must not leave one behind.
    const std::function<void(CMA::SendMessageTools&)> sends[] = {
        [](auto& t) { t.sendSysEx(0x30, 0x00, 0x41, 0x05); },
        [](auto& t) { t.sendSysExToRemotePort(0x01, 0x00, 0x00, 0x41); },
        [](auto& t) { t.sendSysExIdentityReply(0, 1); },
        [](auto& t) { t.sendSysExGeneralOperateChangePerf(); },
        [](auto& t) { t.sendSysExGeneralOperateChangeVoice(); },
        [](auto& t) { t.sendSysExFavoriteOperateFavoriteFlag(0x3F, 0x00, 0, 1); },
        [](auto& t) { t.sendSysExModeChangeVoice(false); },
        [](auto& t) { t.sendSysExModeChangeMulti(true); },
    };
    for (const auto& send : sends)
        send(*tools);
    EXPECT_TRUE(bridge.midi.empty());
    EXPECT_EQ(tools->pendingMode(), CMA::Mode_None);
}

TEST_F(SendToolsTest, FavouritesOfTheSixteenVoiceBanks)
{
    // One voice address and the message its favourite flag must produce.
    struct Case
    {
        unsigned char msb, lsb, program;
        Bytes message; // empty: nothing is sent
    };
    // The second data byte is a bank code derived from MSB and LSB: under 0x3F, LSB 0x07 stays
    // 0x07, but 0x08 becomes 0x0A and 0x0B becomes 0x0D. 0x7F/0x00 maps to 0x21 and 0x00/0x00 to
    // 0x09. Each bank has its own last program, so the rows sit on both sides of it: 31 and 32 for
    // LSB 0x28, 63 and 64 for LSB 0x20.
    const Case cases[] = {
        {0x3F, 0x28, 31, change({0x71, 0x28, 0x1F, 0x01})},
        {0x3F, 0x28, 32, {}},
        {0x7F, 0x00, 0, change({0x71, 0x21, 0x00, 0x01})},
        {0x7F, 0x00, 1, {}},
        {0x3F, 0x00, 127, change({0x71, 0x00, 0x7F, 0x01})},
        {0x3F, 0x07, 0, change({0x71, 0x07, 0x00, 0x01})},
        {0x3F, 0x08, 5, change({0x71, 0x0A, 0x05, 0x01})},
        {0x3F, 0x0B, 5, change({0x71, 0x0D, 0x05, 0x01})},
        {0x3F, 0x20, 63, change({0x71, 0x20, 0x3F, 0x01})},
        {0x3F, 0x20, 64, {}},
        {0x00, 0x00, 1, change({0x71, 0x09, 0x01, 0x01})},
        {0x3F, 0x3C, 0, {}},
        {0x3F, 0x0C, 0, {}},
    };
    for (const Case& c : cases)
    {
        bridge.clear();
        tools->sendSysExFavoriteOperateFavoriteFlag(c.msb, c.lsb, c.program, 0x01);
        // An empty list can stand for "nothing sent" because change() always adds a header and an
        // end byte and so cannot return one.
        if (c.message.empty())
            EXPECT_TRUE(bridge.midi.empty()) << int(c.msb) << "/" << int(c.lsb) << " " << int(c.program);
        else
            EXPECT_EQ(bridge.messages(), std::vector<Bytes>{c.message});
    }
}

// The first argument selects the two bytes after 0x41: 0 gives 3D 06, 1 gives 3C 06, and the
// unlisted kind 7 gives 00 00. The second argument follows them unchanged.
TEST_F(SendToolsTest, IdentityReplyByModelKind)
{
    tools->sendSysExIdentityReply(0, 0x21);
    tools->sendSysExIdentityReply(1, 0x02);
    tools->sendSysExIdentityReply(7, 0x03);
    ASSERT_EQ(bridge.midi.size(), 3u);
    EXPECT_EQ(bridge.midi[0].bytes, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x3D, 0x06, 0x21,
                                           0x00, 0x00, 0x7F, 0xF7}));
    EXPECT_EQ(bridge.midi[0].recordLength, 17u);
    EXPECT_EQ(bridge.midi[0].kind, 9);
    EXPECT_EQ(bridge.midi[0].form, MidiRecord::CommonNoPort);
    EXPECT_EQ(bridge.midi[1].bytes, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x3C, 0x06, 0x02,
                                           0x00, 0x00, 0x7F, 0xF7}));
    EXPECT_EQ(bridge.midi[2].bytes, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x00, 0x00, 0x03,
                                           0x00, 0x00, 0x7F, 0xF7}));

    // The next parameter change is composed in the same buffer as before.
    tools->sendSysEx(0x00, 0x00, 0x00, 0x01);
    // The shorter message must bring back its own header and length after the 15-byte reply: 10
    // bytes + 2 = 12, not 17.
    EXPECT_EQ(bridge.midi[3].bytes, change({0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(bridge.midi[3].recordLength, 12u);
}

TEST_F(SendToolsTest, OwnerCodesOfGroupIds)
{
    // Indexed by group id from 0 to 30. The code is also the low part of the command word, so id
    // 11 with code 3 gives 0x01000003.
    const unsigned char expected[31] = {8, 2, 2, 0, 1, 8, 8, 8, 8, 8, 0, 3, 3, 8, 8, 8,
                                        8, 3, 3, 8, 8, 8, 8, 8, 8, 0, 0, 0, 8, 0, 8};
    for (unsigned short id = 0; id <= 30; ++id)
    {
        EXPECT_EQ(CMA::ownerIdFromGroupId(id), expected[id]) << "group id " << id;
        EXPECT_EQ(CMA::Assistant::tgiMidiCommand(id), 0x01000000u | expected[id]) << "group id " << id;
    }
    // An id past the table gets 8, the same code as the unassigned ids inside it.
    EXPECT_EQ(CMA::ownerIdFromGroupId(38), 8);
}

TEST_F(SendToolsTest, ThreeByteMessagesCarryTheOwnerOfTheirSource)
{
    // Only the low nibble of the channel reaches the status byte, so 0x12 gives 0x92. The group id
    // 4 becomes owner 1 in the command. A program change has one data byte, and its third byte is
    // filled with 0.
    tools->sendNoteOn(0x12, 60, 100, 4);
    tools->sendNoteOff(0x03, 60, 0, 1);
    tools->receiveProgramChange(2, 5, 11);
    tools->sendControlChange(7, 100, 38, 9);
    tools->sendControlChangeSosutenutoPedal(0x15, 4);
    EXPECT_EQ(bridge.tg, (std::vector<TgRecord>{{0x01000001, {0x92, 60, 100}, {}},
                                                {0x01000002, {0x83, 60, 0}, {}},
                                                {0x01000003, {0xC2, 5, 0x00}, {}},
                                                {0x01000008, {0xB9, 7, 100}, {}},
                                                {0x01000000, {0xB5, 0x40, 0x00}, {}}}));
}

TEST_F(SendToolsTest, PortIsAnnouncedOncePerChange)
{
    // Channels 0 to 15 share one port, so sixteen calls give a single record. The port byte is the
    // channel divided by 16, plus 1: channel 16 announces 2, channel 17 adds nothing, and channel
    // 0 goes back to 1.
    for (unsigned char channel = 0; channel < 16; ++channel)
        tools->sendPort(channel, 3);
    tools->sendPort(16, 3);
    tools->sendPort(17, 3);
    tools->sendPort(0, 4);
    EXPECT_EQ(bridge.tg, (std::vector<TgRecord>{{0x01000000, {0xF5, 0x01, 0x00}, {}},
                                                {0x01000000, {0xF5, 0x02, 0x00}, {}},
                                                {0x01000001, {0xF5, 0x01, 0x00}, {}}}));
    EXPECT_EQ(tools->currentPort(), 1);
}

TEST_F(SendToolsTest, ControllerAndRpnResets)
{
    // The 17 records are one controller 0x0B, then controllers 0x00 to 0x0E in order, so record n
    // carries controller n - 1, and last a pitch bend of 00 40, which is the centre. The first and
    // last go to owner 3, the checked ones between to owner 7.
    tools->sendControllerResetOn(0x12);
    ASSERT_EQ(bridge.tg.size(), 17u);
    EXPECT_EQ(bridge.tg.front(), (TgRecord{0x01000003, {0xB2, 0x0B, 0x7F}, {}}));
    EXPECT_EQ(bridge.tg[1], (TgRecord{0x01000007, {0xB2, 0x00, 0x40}, {}}));
    EXPECT_EQ(bridge.tg[5], (TgRecord{0x01000007, {0xB2, 0x04, 0x7F}, {}}));
    EXPECT_EQ(bridge.tg[15], (TgRecord{0x01000007, {0xB2, 0x0E, 0x00}, {}}));
    EXPECT_EQ(bridge.tg.back(), (TgRecord{0x01000003, {0xE2, 0x00, 0x40}, {}}));

    bridge.clear();
    // Two groups of four records: each selects a registered parameter with 0x64 and 0x65, first 1
    // and then 2, and sets its data entry to 40 00. The selection has to come first, since data
    // entry acts on the parameter selected last.
    tools->sendRPNReset(1);
    EXPECT_EQ(bridge.tg, (std::vector<TgRecord>{{0x01000003, {0xB1, 0x64, 0x01}, {}},
                                                {0x01000003, {0xB1, 0x65, 0x00}, {}},
                                                {0x01000003, {0xB1, 0x06, 0x40}, {}},
                                                {0x01000003, {0xB1, 0x26, 0x00}, {}},
                                                {0x01000003, {0xB1, 0x64, 0x02}, {}},
                                                {0x01000003, {0xB1, 0x65, 0x00}, {}},
                                                {0x01000003, {0xB1, 0x06, 0x40}, {}},
                                                {0x01000003, {0xB1, 0x26, 0x00}, {}}}));
    bridge.clear();
    tools->sendCtrlChangeReset();
    // Sixteen channels with eight records each make 128, so record 127 is the last one of channel
    // 15, status 0xBF.
    ASSERT_EQ(bridge.tg.size(), 128u);
    EXPECT_EQ(bridge.tg[127].bytes, (Bytes{0xBF, 0x26, 0x00}));
}

TEST_F(SendToolsTest, SingleRecordCommands)
{
    // Seven calls give nine records, because the drum trigger sends 63 and 127 before the number
    // asked for. The tempo is split high byte first, 0x1234 into 12 34, and unused payload bytes
    // are 0.
    tools->sendDamp(3);
    tools->sendSetTempo(0x1234);
    tools->sendAudioInputVolumeDb(1, 64);
    tools->sendAudioInputPartOutputSelect(0, 2);
    tools->sendzNetMonitorInMute(3, 1);
    tools->storeTgPresetWaveform(0x105, 2, 0x0102);
    tools->sendBulkTriggerToDrumVoice(5);
    EXPECT_EQ(bridge.tg, (std::vector<TgRecord>{
                             {0xF4000001, {3, 0, 0, 0, 0, 0, 0, 0}, {}},
                             {0xF4200001, {0x12, 0x34, 0, 0, 0, 0, 0, 0}, {}},
                             {0xF0000301, {0, 0, 0, 0, 0, 0, 0, 175}, {}},
                             {0xF0000300, {0, 0, 0, 0, 0, 0, 0, 2}, {}},
                             {0xF0000100, {0, 0, 1, 0, 0, 0, 0, 1}, {}},
                             {0xF4013F06, {0x7F, 0x05, 0x02, 0x01, 0x01, 0x02, 0, 0}, {}},
                             {0xF0000205, {0, 0, 0, 0, 0, 0, 0, 63}, {}},
                             {0xF0000205, {0, 0, 0, 0, 0, 0, 0, 127}, {}},
                             {0xF0000205, {0, 0, 0, 0, 0, 0, 0, 5}, {}},
                         }));
    // These commands leave no record behind in the common buffer, so the next one starts from an
    // empty buffer.
    EXPECT_EQ(tools->commonTgiBuffer().recordCount(), 0u);

    bridge.clear();
    tools->initNotePitchOffsetTableNumber();
    // 2560 is 20 groups of 128. Record 129 is entry 1 of group 1 (128 + 1), hence the two index
    // bytes of 1.
    ASSERT_EQ(bridge.tg.size(), 2560u);
    EXPECT_EQ(bridge.tg[129], (TgRecord{0xF0000900, {0, 0, 1, 1, 0, 0, 0, 0}, {}}));

    bridge.clear();
    tools->sendPopupMixingVoiceFull();
    tools->sendPopupPleaseKeepPowerOn(true);
    tools->sendPopupPleaseKeepPowerOn(false);
    EXPECT_EQ(bridge.bda, (std::vector<unsigned short>{46, 1, 2}));
}

TEST_F(SendToolsTest, StoresActOnlyDuringABulk)
{
    // Outside a bulk the voice store reports false and the waveform store, whose result is not
    // checked, sends nothing.
    EXPECT_FALSE(tools->storeTgBulkVoice(3, 0));
    tools->storeTgBulkWaveform(1, 2);
    EXPECT_TRUE(bridge.tg.empty());

    tools->startAsSendTgBulk();
    EXPECT_TRUE(actionState.check(CMA::ActionStatus_Execut_SendTgiBulk));
    // Only the low part of the number is sent in this byte, so 0x103 gives 0x03. The second
    // argument decides the first byte: 0 gives 0x1F and 3 gives 0x2F.
    EXPECT_TRUE(tools->storeTgBulkVoice(0x103, 0));
    EXPECT_TRUE(tools->storeTgBulkVoice(4, 3));
    tools->storeTgBulkWaveform(0x101, 0x202);
    EXPECT_EQ(bridge.tg, (std::vector<TgRecord>{{0x01000000, {0x1F, 0x03, 0, 0, 0, 0, 0, 0}, {}},
                                                {0x01000000, {0x2F, 0x04, 0, 0, 0, 0, 0, 0}, {}},
                                                {0x02000000, {0x7F, 0x01, 0x02, 0, 0, 0, 0, 0}, {}}}));
    tools->finishAsSendTgBulk();
    EXPECT_FALSE(actionState.check(CMA::ActionStatus_Execut_SendTgiBulk));
}

TEST_F(SendToolsTest, BulkFlushCountsItsRecords)
{
    CMA::TGInterfaceBuffer& voice = tools->voiceTgiBuffer();
    // The record is added before any bulk is started, to show that a flush without the bulk state
    // neither sends nor empties the buffer.
    voice.addParameInterface(1, 0, 0, 0, static_cast<unsigned char>(1));
    tools->sendTgBulkCategoryVoice(2); // no bulk bit: nothing, the records stay
    EXPECT_TRUE(bridge.tg.empty());

    tools->startAsSendTgBulk(); // empties the buffers
    EXPECT_EQ(voice.recordCount(), 0u);
    tools->sendTgBulkCategoryVoice(2); // empty: nothing
    EXPECT_TRUE(bridge.tg.empty());
    for (unsigned char i = 1; i <= 3; ++i)
        voice.addParameInterface(i, 0, 0, 0, i);
    // The record count goes into the third-lowest hex pair and the number into the lowest byte:
    // 0xF0000700 with 3 records and number 2 gives 0xF0030702. The payload is the three 8-byte
    // records in order of adding.
    tools->sendTgBulkVoice(0xF0000700, 2);
    ASSERT_EQ(bridge.tg.size(), 1u);
    EXPECT_EQ(bridge.tg[0].command, 0xF0030702u);
    EXPECT_EQ(bridge.tg[0].bytes,
              (Bytes{1, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(voice.recordCount(), 0u);

    // Voice, insertion and effect flushes all draw on the voice buffer, so each must empty it or
    // the next count would be too high; the effect flush has two records and shows 02. The
    // waveform has a buffer of its own.
    voice.addParameInterface(1, 0, 0, 0, static_cast<unsigned char>(1));
    tools->sendTgBulkCategoryInsertion(1);
    voice.addParameInterface(1, 0, 0, 0, static_cast<unsigned char>(1));
    voice.addParameInterface(1, 0, 0, 0, static_cast<unsigned char>(1));
    tools->sendTgBulkCategoryEffect(0);
    tools->waveformTgiBuffer().addParameInterface(1, 0, 0, 0, static_cast<unsigned char>(1));
    tools->sendTgBulkWaveform(3);
    EXPECT_EQ(bridge.tg[1].command, 0xF0010601u);
    EXPECT_EQ(bridge.tg[2].command, 0xF0020500u);
    EXPECT_EQ(bridge.tg[3].command, 0xF0010803u);
}

TEST_F(SendToolsTest, PvxQueryReadsBackTheFourBytes)
{
    unsigned short a = 0;
    unsigned short b = 0;
    // With no answer set, the outputs hold the query's own four bytes, read as two big-endian
    // words: 01 02 is 258 and 03 01 is 769.
    tools->sendGetPvxValue(a, b, 1, 2, 3);
    EXPECT_EQ(a, 258);
    EXPECT_EQ(b, 769);
    EXPECT_EQ(bridge.tg[0], (TgRecord{0xF4308004, {1, 2, 3, 1}, {}}));

    bridge.answer = {0x00, 0x10, 0x7F, 0xFF};
    tools->sendGetPvxValue(a, b, 1, 2, 3);
    EXPECT_EQ(a, 16);
    EXPECT_EQ(b, 0x7FFF);

    // The base bridge answers nothing.
    CMA::SendMessageBridge base;
    CMA::SendMessageTools plain(&base, &actionState, &receivedMidiCtrl, deviceId.get());
    // The variables still hold 16 and 0x7FFF from the call before, so getting 258 and 769 proves
    // that they were written again.
    plain.sendGetPvxValue(a, b, 1, 2, 3);
    EXPECT_EQ(a, 258);
    EXPECT_EQ(b, 769);
}

TEST_F(SendToolsTest, EffectEditorRelayPointsAtThePayload)
{
    const unsigned char message[] = {0xF0, 0x43, 0x10, 0x47, 0x12, 0x34, 0xF7};
    // The size passed is that of the whole message, 7, while the pointer already stands on the
    // fifth byte. The payload length is what remains without the 4 leading bytes and the final
    // 0xF7: 7 - 5 = 2, sent as 00 02.
    tools->sendSendEffectEditorMessage(sizeof message, message + 4);
    ASSERT_EQ(bridge.tg.size(), 1u);
    EXPECT_EQ(bridge.tg[0].command, 0xF430030Cu);
    EXPECT_EQ(Bytes(bridge.tg[0].bytes.begin(), bridge.tg[0].bytes.begin() + 4),
              (Bytes{0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(bridge.tg[0].relayed, (Bytes{0x12, 0x34}));
}

} // namespace

} // namespace send_message_tools_test
