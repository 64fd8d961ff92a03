/*
 * Checks what reaches the instrument when a leaf of the remote, master or waveform model is
 * written. Each test writes through a model with the forced flag, then compares the messages the
 * fixture's bridge recorded: MIDI SysEx for remote and master, tone generator records for
 * waveform. The group ID and action state in force during a write decide whether it is sent,
 * marked as an edit or collected in a buffer, so both are set before the write and undone after
 * it. The bridge is cleared between steps, because the assertions count messages from an empty
 * record.
 */
#include <gtest/gtest.h>

#include "../CoreTestSupport.h"
#include "cma/MasterParameterModel.h"
#include "cma/RemoteParameterModel.h"
#include "cma/WaveParameterModel.h"

namespace area_updaters_test
{

using CoreTest::Bytes;

namespace
{

// Builds a complete expected message: the five header bytes, the three address bytes, the data and
// the closing F7. One data byte therefore gives a message of ten bytes.
Bytes change(unsigned char high, unsigned char mid, unsigned char low, Bytes data)
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x0D, high, mid, low};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0xF7);
    return out;
}

struct AreaFixture : CoreTest::CoreFixture
{
    // Drops whatever was sent while the assistant was being set up, so that the counts in the
    // tests start at zero.
    AreaFixture() { bridge->clear(); }

    CMA::RemoteParameterModel& remote() { return *assistant->getCoreModel().remote(); }
    CMA::MasterParameterModel& master() { return *assistant->getCoreModel().master(); }
    CMA::WaveParameterModel& wave() { return *assistant->getCoreModel().waveform(); }
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    unsigned char additionalLeaf(CMA::ModelParams<unsigned char>& array, unsigned short leaf)
    {
        // 0xEE is neither 0 nor 1, the values the tests expect, so a read that leaves the variable
        // untouched fails the comparison.
        unsigned char value = 0xEE;
        (void)array.get(value, leaf, false);
        return value;
    }
    // Prepares leaves that share a byte with the one under test. The writes run under the
    // transition group, the previous group is restored, and the bridge is then cleared so that the
    // preparation does not count in later assertions.
    template <typename F> void quietly(F&& write)
    {
        assistant->getGroupIdTool().setup(CMA::GroupId_Transition);
        write();
        assistant->getGroupIdTool().returns();
        bridge->clear();
    }
};

} // namespace

// --- remote ---

TEST(RemoteUpdater, TemplateNameGoesOutWholeOnTheRemotePort)
{
    AreaFixture f;
    (void)f.remote().common.templateName.setText("AB", true);
    // The name goes out as one message per character over its full length of 13. "AB" gives 0x41
    // and 0x42, then eleven zeros that overwrite the rest of a longer old name.
    ASSERT_EQ(f.bridge->midi.size(), 13u);
    for (unsigned char k = 0; k < 13; ++k)
    {
        const unsigned char expected = k == 0 ? 0x41 : k == 1 ? 0x42 : 0x00;
        EXPECT_EQ(f.bridge->midi[k].bytes, change(0x01, 0x00, k, {expected}));
        EXPECT_EQ(f.bridge->midi[k].form, CoreTest::MidiRecord::Common);
        EXPECT_EQ(f.bridge->midi[k].port, 1);
    }
    // Leaf 2 is the edit mark: a normal write to the remote model sets it to 1.
    EXPECT_EQ(f.additionalLeaf(f.additional().remote.param8, 2), 1);

    // The VSTi name: twelve characters from 0D on.
    f.bridge->clear();
    (void)f.remote().common.vstiName.setText("V", true);
    ASSERT_EQ(f.bridge->midi.size(), 12u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x01, 0x00, 0x0D, {'V'}));
    EXPECT_EQ(f.bridge->midi[11].bytes, change(0x01, 0x00, 0x18, {0x00}));
}

// The middle address byte is 0x10 plus the controller index, so controller 5 is at 0x15 and
// controller 11 at 0x1B, while the common block uses 0x00.
TEST(RemoteUpdater, ControllersAddressTheirOwnBlock)
{
    AreaFixture f;
    (void)f.remote().controller(0).parameterId.setText("XY7", true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    // Unlike the names, the parameter ID travels in a single message: nine data bytes, "XY7"
    // followed by six zeros.
    EXPECT_EQ(f.bridge->midi[0].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x01, 0x10, 0x00, 0x58, 0x59,
                                              0x37, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}));
    EXPECT_EQ(f.bridge->midi[0].port, 1);

    f.bridge->clear();
    (void)f.remote().controller(5).param8.set(74, 0, true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x01, 0x15, 0x18, {0x4A}));
    EXPECT_EQ(f.bridge->midi[0].port, 1);

    f.bridge->clear();
    (void)f.remote().controller(3).parameterName.setText("Cutoff", true);
    // Fifteen characters from 0x09 on, so the last one is at 0x09 + 14 = 0x17, just below the
    // first param8 leaf at 0x18.
    ASSERT_EQ(f.bridge->midi.size(), 15u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x01, 0x13, 0x09, {'C'}));
    EXPECT_EQ(f.bridge->midi[14].bytes, change(0x01, 0x13, 0x17, {0x00}));

    // The last controller of the live template.
    f.bridge->clear();
    (void)f.remote().controller(11).param8.set(1, 1, true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x01, 0x1B, 0x19, {0x01}));

    f.bridge->clear();
    (void)f.remote().common.param8.set(1, 1, true);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x01, 0x00, 0x1A, {0x01}));
}

TEST(RemoteUpdater, NoMarkUnderTransitionRequestReflectOrBulk)
{
    // Sending and marking are decided separately: group 41 still sends the SysEx but leaves the
    // mark alone, and group 40 does neither. With group 38, which normally does both, either of
    // the two actions suppresses both.
    const struct
    {
        unsigned short groupId;
        unsigned int action;
        bool sysEx;
        bool mark;
    } rows[] = {
        {38, CMA::ActionStatus_Void, true, true},
        {40, CMA::ActionStatus_Void, false, false},
        {41, CMA::ActionStatus_Void, true, false},
        {38, CMA::ActionStatus_Execut_ReflectRemote, false, false},
        {38, CMA::ActionStatus_Execut_SendTgiBulkWave, false, false},
    };
    for (const auto& row : rows)
    {
        // A new fixture for each row, since a mark set by an earlier row would otherwise still be
        // there.
        AreaFixture f;
        f.assistant->getActionStateTool().on(row.action);
        f.assistant->getGroupIdTool().setup(row.groupId);
        (void)f.remote().controller(1).param8.set(10, 0, true);
        // Group and action are undone in the reverse order of their setup, before anything is
        // checked.
        f.assistant->getGroupIdTool().returns();
        f.assistant->getActionStateTool().off(row.action);
        EXPECT_EQ(f.bridge->midi.size(), row.sysEx ? 1u : 0u) << row.groupId << " " << row.action;
        EXPECT_EQ(f.additionalLeaf(f.additional().remote.param8, 2), row.mark ? 1 : 0);
    }
}

// --- master ---

TEST(MasterUpdater, KnobAndSliderFunctionShareOneByte)
{
    // Leaf 6 fills the high nibble and leaf 5 the low one. With leaf 6 at 2, writing 3 to leaf 5
    // sends 0x23; changing leaf 6 to 1 then sends 0x13, so the low nibble is kept.
    AreaFixture f;
    f.quietly([&] { (void)f.master().common.param8.set(2, 6, true); });
    (void)f.master().common.param8.set(3, 5, true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x33, 0x00, 0x1E, {0x23}));
    // Master changes go out on port 0, remote changes on port 1.
    EXPECT_EQ(f.bridge->midi[0].port, 0);
    EXPECT_TRUE(f.bridge->tg.empty());

    f.bridge->clear();
    (void)f.master().common.param8.set(1, 6, true);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x33, 0x00, 0x1E, {0x13}));
}

TEST(MasterUpdater, ZoneSwitchesArePackedIntoBits)
{
    const struct
    {
        unsigned short zone;
        // The other leaves packed into the same byte, written quietly first. The byte sent
        // combines them with the new value: channel 9 with leaf 1 on and leaf 2 off gives 0x09 +
        // 0x10 = 0x19.
        std::vector<std::pair<unsigned short, unsigned char>> before;
        unsigned short leaf;
        unsigned char value;
        unsigned char low;
        unsigned char sent;
    } rows[] = {
        // Transmit channel in the low nibble, MIDI switch bit 4, TG switch bit 5.
        {3, {{0, 9}, {1, 1}}, 2, 0, 0x00, 0x19},
        {1, {{0, 15}, {2, 1}}, 1, 1, 0x00, 0x3F},
        // Bank select TG bit 0, program change TG bit 1, RB bit 2, bank select MIDI bit 3, program MIDI
        // bit 4.
        {0, {{13, 0}, {14, 0}, {15, 0}, {16, 1}}, 12, 1, 0x0B, 0x05},
        {2, {{12, 0}, {13, 0}, {15, 0}, {16, 0}}, 14, 1, 0x0B, 0x08},
        {2, {{12, 0}, {13, 0}, {14, 0}, {16, 0}}, 15, 1, 0x0B, 0x10},
        // Leaves 17-23 and 24-30: bit k for leaf first + k.
        {1, {{17, 1}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}}, 23, 1, 0x0C, 0x41},
        {0, {{24, 0}, {25, 1}, {26, 0}, {27, 0}, {28, 0}, {29, 0}}, 30, 0, 0x0D, 0x02},
        // A leaf of its own: "MIDI Volume".
        {2, {}, 7, 100, 0x06, 0x64},
    };
    for (const auto& row : rows)
    {
        AreaFixture f;
        CMA::ModelParams<unsigned char>& zone = f.master().zoneNode(row.zone).param8;
        f.quietly(
            [&]
            {
                for (const auto& [leaf, value] : row.before)
                    (void)zone.set(value, leaf, true);
            });
        (void)zone.set(row.value, row.leaf, true);
        ASSERT_EQ(f.bridge->midi.size(), 1u) << row.leaf;
        // The middle address byte is the zone index, and the low byte is the one shared by the
        // packed leaves.
        EXPECT_EQ(f.bridge->midi[0].bytes,
                  change(0x32, static_cast<unsigned char>(row.zone), row.low, {row.sent}))
            << "zone " << row.zone << " leaf " << row.leaf;
    }
}

// Leaf 3 of the master flags prohibits the edit mark in leaf 2. The name is still sent in all its
// 20 characters while the flag is on; once it is cleared, the next write sets the mark.
TEST(MasterUpdater, AProhibitedEditModeIsLeftAlone)
{
    AreaFixture f;
    CMA::ModelParams<unsigned char>& flags = f.additional().master.param8;
    (void)flags.set(1, 3, true);
    (void)f.master().common.nameLeaf.setText("Stage", true);
    EXPECT_EQ(f.bridge->midi.size(), 20u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x33, 0x00, 0x00, {'S'}));
    EXPECT_EQ(f.bridge->midi[19].bytes, change(0x33, 0x00, 0x13, {0x00}));
    EXPECT_EQ(f.additionalLeaf(flags, 2), 0);

    (void)flags.set(0, 3, true);
    (void)f.master().zoneNode(0).param8.set(64, 7, true);
    EXPECT_EQ(f.additionalLeaf(flags, 2), 1);
}

// --- waveform ---

TEST(WaveUpdater, RecordsAddressTheCurrentPartElementAndKeybank)
{
    // The node written is keybank(0, 0, 0), yet the record carries the current selection: part 2
    // in the low byte of the command, then element 1 and key bank 0x0105 in the first three data
    // bytes.
    AreaFixture f;
    f.wave().setCurrentPart(2);
    f.wave().setCurrentElement(1);
    f.wave().setCurrentKeybank(0x0105);
    (void)f.wave().keybank(0, 0, 0)->param32.set(44100, 0, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].command, 0xF0000802u);
    // The value fills the last four bytes, high byte first: 44100 is 0x0000AC44.
    EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0x01, 0x01, 0x05, 0x00, 0x00, 0x00, 0xAC, 0x44}));
    EXPECT_TRUE(f.bridge->midi.empty());

    // 8- and 16-bit key-bank leaves, and the common array.
    f.bridge->clear();
    (void)f.wave().keybank(0, 0, 0)->param8.set(60, 0, true);
    (void)f.wave().keybank(0, 0, 0)->param16.set(0x1234, 1, true);
    ASSERT_EQ(f.bridge->tg.size(), 2u);
    // Narrower leaves are widened to the same four bytes, so each record stays eight bytes long.
    EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0x01, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 60}));
    EXPECT_EQ(f.bridge->tg[1].bytes, (Bytes{0x01, 0x01, 0x05, 0x00, 0x00, 0x00, 0x12, 0x34}));

    f.bridge->clear();
    f.wave().setCurrentPart(0);
    f.wave().setCurrentElement(0);
    (void)f.wave().element(0, 0)->common.param16.set(3, 0, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].command, 0xF0000800u);
    EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 3}));
}

TEST(WaveUpdater, LeavesWithoutCodeAndRequestsSendNothing)
{
    AreaFixture f;
    CMA::ModelParams<unsigned int>& param32 = f.wave().keybank(0, 0, 0)->param32;
    // "WMD ID START ADDRESS STEREO R".
    (void)param32.set(7, 8, true);
    EXPECT_TRUE(f.bridge->tg.empty());

    // Under the request group the write changes the model but sends no record.
    f.assistant->getGroupIdTool().setup(CMA::GroupId_Request);
    (void)param32.set(22050, 0, true);
    EXPECT_TRUE(f.bridge->tg.empty());
    // During a waveform bulk the record is still collected.
    CMA::TGInterfaceBuffer& buffer = f.assistant->getSendTools().waveformTgiBuffer();
    // Empties the buffer so that the count below covers just the two writes that follow.
    buffer.resetRecords();
    f.assistant->getActionStateTool().on(CMA::ActionStatus_Execut_SendTgiBulkWave);
    (void)param32.set(22051, 0, true);
    (void)param32.set(7, 8, true);
    f.assistant->getActionStateTool().off(CMA::ActionStatus_Execut_SendTgiBulkWave);
    f.assistant->getGroupIdTool().returns();
    EXPECT_TRUE(f.bridge->tg.empty());
    // Two writes but one record: leaf 8 has no code and adds nothing here either.
    ASSERT_EQ(buffer.recordCount(), 1u);
    // The last byte of the record is the low byte of the value; 22051 is 0x5623, so 0x23.
    EXPECT_EQ(buffer.records()[7], 22051 & 0xFF);
    buffer.resetRecords();
    // A voice bulk is not a waveform bulk.
    f.assistant->getActionStateTool().on(CMA::ActionStatus_Execut_SendTgiBulk);
    (void)param32.set(11025, 0, true);
    f.assistant->getActionStateTool().off(CMA::ActionStatus_Execut_SendTgiBulk);
    EXPECT_EQ(f.bridge->tg.size(), 1u);
}

} // namespace area_updaters_test
