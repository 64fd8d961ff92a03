/*
 * Checks how a change to a parameter model leaves the assistant as a tone-generator record, a MIDI
 * SysEx message, or both. Tests write leaves through the models with force on, then read what the
 * bridge captured in its tg and midi lists, which they clear before the write being measured. The
 * current message-group id and the action status decide which route is open, and a mark in the
 * additional model tells whether the write counted as an edit. Two tests build an updater by hand
 * over an address table, to reach leaves and lengths that need exact control.
 */
#include <gtest/gtest.h>

#include "../CoreTestSupport.h"
#include "cma/RemoteParameterModel.h"
#include "cma/WaveParameterModel.h"
#include "message/SendUpdater.h"
#include "stmcsrv/StateTypes.h"

namespace send_updater_test
{

using CoreTest::Bytes;

namespace
{

// A parameter change to device "all": F0 43 10 7F 0D h m l data F7.
Bytes change(unsigned char high, unsigned char mid, unsigned char low, Bytes data)
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x0D, high, mid, low};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0xF7);
    return out;
}

struct SendFixture : CoreTest::CoreFixture
{
    CMA::SystemParameterModel& model() { return system(); }
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    unsigned char utilityModeEdit()
    {
        // Starts at a value that is neither 0 nor 1, so a read that leaves the variable untouched
        // fails the comparison instead of passing as a cleared or raised mark.
        unsigned char value = 0xEE;
        (void)additional().utility.param8.get(value, 0, false);
        return value;
    }
    // This is itself a forced model write, so the tests call it before clearing the bridge and
    // never between the clear and the write they measure.
    void clearModeEdit() { (void)additional().utility.param8.set(0, 0, true); }
    // Writes under a message-group id, with force, and leaves the caller's id current again.
    template <typename F> void under(unsigned short groupId, F&& write)
    {
        assistant->getGroupIdTool().setup(groupId);
        write();
        assistant->getGroupIdTool().returns();
    }
};

} // namespace

TEST(SendGate, WhatEachMessageGroupLetsOut)
{
    // Read each row as the group id and action in force, then what may come out. Group 40 gives a
    // record but no edit mark, group 41 gives only the SysEx, and under group 38 either reflect
    // action cuts the result down to the record.
    const struct
    {
        unsigned short groupId;
        unsigned int action;
        bool record;
        bool sysEx;
        bool editMark;
    } rows[] = {
        {38, CMA::ActionStatus_Void, true, true, true},
        {37, CMA::ActionStatus_Void, true, true, true},
        {42, CMA::ActionStatus_Void, true, true, true},
        {39, CMA::ActionStatus_Void, true, false, true},
        {40, CMA::ActionStatus_Void, true, false, false},
        {41, CMA::ActionStatus_Void, false, true, false},
        {20, CMA::ActionStatus_Void, true, false, true},
        {36, CMA::ActionStatus_Void, true, false, true},
        {38, CMA::ActionStatus_Execut_ReflectMulti, true, false, false},
        {38, CMA::ActionStatus_Execut_ReflectWave, true, false, false},
        // The system settings' updater sends records and SysEx; a bulk changes nothing for it.
        {38, CMA::ActionStatus_Execut_SendTgiBulk, true, true, true},
        // Not a reflect bit.
        {38, CMA::ActionStatus_Execut_AsgnValFromCC, true, true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "group " << row.groupId << " action " << row.action);
        // A new fixture per row keeps the group id, action bits and edit mark of one row from
        // influencing the next.
        SendFixture f;
        f.clearModeEdit();
        f.bridge->clear();
        // Raised only around the measured write, after the clean-up above, so the clean-up runs
        // without the action in force.
        f.assistant->getActionStateTool().on(row.action);
        // "Master Volume": tone-generator code, address 00 00 00, one data byte.
        f.under(row.groupId, [&] { (void)f.model().system.param8.set(100, 0, true); });
        f.assistant->getActionStateTool().off(row.action);

        // The count is asserted rather than expected, because element 0 is read next and would not
        // exist in an empty list.
        ASSERT_EQ(f.bridge->tg.size(), row.record ? 1u : 0u);
        if (row.record)
        {
            EXPECT_EQ(f.bridge->tg[0].command, 0xF0000100u);
            EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 100}));
        }
        if (row.sysEx)
        {
            ASSERT_EQ(f.bridge->midi.size(), 1u);
            EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x00, 0x00, {100}));
            EXPECT_EQ(f.bridge->midi[0].form, CoreTest::MidiRecord::Common);
            EXPECT_EQ(f.bridge->midi[0].port, 0);
            EXPECT_EQ(f.bridge->midi[0].kind, CMA::SysExMessageBuffer::Kind_CommonMessage);
            // The message itself is 10 bytes long (eight of header and address, one of data, then
            // F7), while its record reports 12, so the two lengths must not be mixed up.
            EXPECT_EQ(f.bridge->midi[0].recordLength, 12u);
        }
        else
        {
            EXPECT_TRUE(f.bridge->midi.empty());
        }
        EXPECT_EQ(f.utilityModeEdit(), row.editMark ? 1 : 0);
    }
}

TEST(SendGate, ADeviceSwitchedOffStopsOnlyTheSysEx)
{
    SendFixture f;
    f.setDeviceNumber(17);
    f.clearModeEdit();
    f.bridge->clear();
    (void)f.model().system.param8.set(90, 0, true);
    EXPECT_TRUE(f.bridge->midi.empty());
    EXPECT_EQ(f.bridge->tg.size(), 1u);
    // The edit mark does not depend on the SysEx having gone out: the write counts as an edit even
    // with the device off.
    EXPECT_EQ(f.utilityModeEdit(), 1);

    // Device 3 puts its nibble into the message.
    f.setDeviceNumber(3);
    f.bridge->clear();
    (void)f.model().system.param8.set(91, 0, true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    // The third byte is 0x10 combined with the device number, so device 3 gives 0x13.
    EXPECT_EQ(f.bridge->midi[0].bytes[2], 0x13);
}

TEST(SendGate, DuringABulkSysExOnlyUpdatersDoNothingAndRecordOnlyUpdatersCollect)
{
    SendFixture f;
    f.clearModeEdit();
    f.bridge->clear();
    f.assistant->getActionStateTool().on(CMA::ActionStatus_Execut_SendTgiBulk);
    // Remote setup and a quick-setup name: SysEx only.
    (void)f.model().remote.param8.set(2, 0, true);
    (void)f.model().quickSetup(1)->name.setText("Q", true);
    EXPECT_TRUE(f.bridge->midi.empty());
    // A blocked updater does not raise the edit mark either, so it stays at the 0 written before
    // the bulk began.
    EXPECT_EQ(f.utilityModeEdit(), 0);
    f.assistant->getActionStateTool().off(CMA::ActionStatus_Execut_SendTgiBulk);

    // A waveform parameter during a waveform bulk: appended to the waveform buffer, not sent.
    CMA::WaveParameterModel& wave = *f.assistant->getCoreModel().waveform();
    CMA::TGInterfaceBuffer& waveBuffer = f.assistant->getSendTools().waveformTgiBuffer();
    // The buffer belongs to the send tools and outlives this write. Emptying it first makes the
    // count of 1 below belong to this parameter alone, and it is emptied again at the end.
    waveBuffer.resetRecords();
    f.assistant->getActionStateTool().on(CMA::ActionStatus_Execut_SendTgiBulkWave);
    (void)wave.keybank(0, 0, 0)->param32.set(48000, 0, true);
    // The bridge has not been cleared since the start of the test, so this also covers the remote
    // and quick-setup writes above.
    EXPECT_TRUE(f.bridge->tg.empty());
    EXPECT_EQ(waveBuffer.recordCount(), 1u);
    f.assistant->getActionStateTool().off(CMA::ActionStatus_Execut_SendTgiBulkWave);
    waveBuffer.resetRecords();
}

TEST(SendName, AShortNameFillsItsBlockWithZeros)
{
    SendFixture f;
    f.bridge->clear();
    (void)f.assistant->getCoreModel().remote()->common.templateName.setText("ABC", true);
    ASSERT_EQ(f.bridge->midi.size(), 13u);
    for (unsigned char k = 0; k < 13; ++k)
    {
        // Each character travels in its own message whose low address byte is its position:
        // position 1 carries 'B', and positions 3 to 12 carry 0, which overwrites what a longer
        // name left there.
        const unsigned char expected = k < 3 ? static_cast<unsigned char>('A' + k) : 0x00;
        EXPECT_EQ(f.bridge->midi[k].bytes, change(0x01, 0x00, k, {expected})) << int(k);
    }
}

TEST(SendName, ADeclaredLengthBeyondTheTableSendsOnlyWhatTheTableHolds)
{
    SendFixture f;
    // A spec that claims 30 characters over the 13-character template block.
    CMA::NameSysExSpecInterface spec(CMA::sysExRemoteTemplateNameAddrTable, 30);
    CMA::StringUpdaterToSendMIDIMeassage<> updater(f.assistant.get(), 0, 0, spec,
                                                   &f.assistant->getSysExBuffer());
    f.bridge->clear();
    // The text is 30 characters long, as many as the spec declares, so only the table's size can
    // stop the output at 13. The last one sent is 'M', at index 12 (0x0C).
    const char text[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    updater.update(nullptr, text, 0);
    ASSERT_EQ(f.bridge->midi.size(), 13u);
    EXPECT_EQ(f.bridge->midi[12].bytes, change(0x01, 0x00, 0x0C, {'M'}));

    // The same for a leaf spec: a count of 41 over the 18-leaf master EQ table.
    CMA::MIDIMeassageSpecInterface<unsigned char> eq(CMA::sysExVoiceMasterEqParam8AddrTable,
                                                     CMA::sysExMasterEqParam8SpecTable, 41);
    // The declared count is reported unchanged, so callers cannot use it as proof that a leaf has
    // an address. Leaf 20 is below 41 but past the table, leaf 7 is inside the table and still has
    // no command, and leaf 17 is the table's last entry.
    EXPECT_EQ(eq.parameterSum(), 41);
    EXPECT_FALSE(eq.isCommandToParameterExists(0, 20));
    EXPECT_EQ(eq.address(0, 40), nullptr);
    EXPECT_FALSE(eq.isCommandToParameterExists(0, 7));
    EXPECT_TRUE(eq.isCommandToParameterExists(0, 17));
}

TEST(SendValue, WiderValuesGoOutInSevenBitGroups)
{
    // Micro-tuning notes are 8-bit leaves with two data bytes.
    const struct
    {
        unsigned char value;
        // The first byte is the value divided by 128 and the second is the remainder: 200 = 1 *
        // 128 + 72 gives 01 48. A value below 128, such as 29, still sends its leading 00.
        Bytes data;
    } rows[] = {{130, {0x01, 0x02}}, {200, {0x01, 0x48}}, {29, {0x00, 0x1D}}, {227, {0x01, 0x63}}};
    SendFixture f;
    for (const auto& row : rows)
    {
        f.bridge->clear();
        (void)f.model().microTuning(0)->param8.set(row.value, 5, true);
        ASSERT_EQ(f.bridge->midi.size(), 1u) << int(row.value);
        // Each note takes two address steps, so note 5 sits at low byte 0x0A.
        EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x30, 0x0A, row.data)) << int(row.value);
    }
}

TEST(SendValue, AnEmptyAddressEntryIsNeverSent)
{
    SendFixture f;
    CMA::MIDIMeassageSpecInterface<unsigned char> spec(CMA::sysExAddCommonParam8AddrTable,
                                                       CMA::sysExAddCommonParam8SpecTable);
    EXPECT_FALSE(spec.isCommandToParameterExists(0, 2));
    EXPECT_TRUE(spec.isCommandToParameterExists(0, 3));
    CMA::UpdaterToSendMIDIMeassage<unsigned char> updater(f.assistant.get(), 0, 0, spec,
                                                          &f.assistant->getSysExBuffer());
    f.bridge->clear();
    // Both states are tried so that the silence comes from the missing address and not from the
    // state.
    for (unsigned int state : {StmcSrv::StateTyp_GeneralVoice, StmcSrv::StateTyp_GeneralMulti})
    {
        f.setState(state);
        updater.update(nullptr, static_cast<unsigned char>(5), 2);
    }
    EXPECT_TRUE(f.bridge->midi.empty());
    // Leaf 3 goes to 64 01 00 with two data bytes.
    updater.update(nullptr, static_cast<unsigned char>(5), 3);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x64, 0x01, 0x00, {0x00, 0x05}));

    // A disabled updater ignores the change.
    updater.setEnabled(false);
    updater.update(nullptr, static_cast<unsigned char>(6), 3);
    // Still the one message of leaf 3 from before, as the bridge was not cleared in between.
    EXPECT_EQ(f.bridge->midi.size(), 1u);
}

TEST(Owners, AssistantsComeAndGoCleanly)
{
    // Every owner unsubscribes its updaters and deletes each once; the address sanitizer sees any second
    // delete, and a model change after the owners are gone reaches no updater.
    for (int round = 0; round < 2; ++round)
    {
        // The fixture is destroyed at the end of each round, after its updaters were already
        // deleted by hand, so teardown has to cope with owners that are gone. The second round
        // repeats this in the same process.
        SendFixture f;
        (void)f.assistant->getCoreModel().master()->common.nameLeaf.setText("M", true);
        (void)f.model().system.param8.set(99, 0, true);
        f.assistant->deleteUpdaters();
        // The two writes above went out through live updaters, so their output is dropped here.
        // Anything found below must come from an updater that survived deletion.
        f.bridge->clear();
        (void)f.assistant->getCoreModel().master()->common.nameLeaf.setText("N", true);
        (void)f.model().system.param8.set(98, 0, true);
        (void)f.assistant->getCoreModel().remote()->controller(2).parameterId.setText("ID", true);
        EXPECT_TRUE(f.bridge->midi.empty());
        EXPECT_TRUE(f.bridge->tg.empty());
    }
}

} // namespace send_updater_test
