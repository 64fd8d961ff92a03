/*
 * Pins down what each kind of system setting sends: its SysEx address and data, its tone-generator
 * record, and the cases where the two differ. Most tests set the sound state first, prepare other
 * leaves without leaving traces, make one forced write and compare the bridge's two lists with
 * hand-built bytes. The state decides which channels or blocks reach the tone generator, while the
 * insertion-unit tool decides whether the audio input's effect has a unit to address. The last
 * tests drive the audio input's insertion switch, which takes a unit, sends its switch record and
 * then configures it.
 */
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "../CoreTestSupport.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "message/EffectBlockLeaves.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/MultiInsertionUpdaters.h"
#include "stmcsrv/StateTypes.h"

namespace system_updater_test
{

using CoreTest::Bytes;
using CoreTest::TgRecord;

namespace
{

// Builds the SysEx expected for a parameter change: a fixed header with the device nibble for
// "all", three address bytes, the data already split into 7-bit groups, and the closing F7.
Bytes change(unsigned char high, unsigned char mid, unsigned char low, Bytes data)
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x0D, high, mid, low};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0xF7);
    return out;
}

// A plain MIDI message in the tone-generator list: it has its own command word and holds just the
// three MIDI bytes instead of the eight of a parameter record.
TgRecord controlChange(unsigned char status, unsigned char number, unsigned char value)
{
    return TgRecord{0x01000000, {status, number, value}, {}};
}

struct SystemFixture : CoreTest::CoreFixture
{
    // Building the assistant may already have sent something, so the lists are emptied before a
    // test starts counting.
    SystemFixture() { bridge->clear(); }

    CMA::ModelParams<unsigned char>& param8() { return system().system.param8; }
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    CMA::InsertionUnitManagementTool& units() { return *assistant->getCoreModel().insUnitTool(); }
    unsigned char modeEdit()
    {
        unsigned char value = 0xEE;
        (void)additional().utility.param8.get(value, 0, false);
        return value;
    }
    // Changes the model without a message: group id 40 reaches the tone generator only, so the records are
    // dropped afterwards.
    template <typename F> void quietly(F&& write)
    {
        // The id must be returned before the test goes on, or its own write would still run as
        // group 40 and send no SysEx.
        assistant->getGroupIdTool().setup(CMA::GroupId_Transition);
        write();
        assistant->getGroupIdTool().returns();
        bridge->clear();
    }
};

} // namespace

TEST(SystemUpdater, ControlNumber64ReleasesTheSustainOfThePlayedChannelsFirst)
{
    const struct
    {
        unsigned int state;
        // How many channels the state plays: sixteen parts in Multi, four in Performance, one in
        // Voice and none in Demo.
        unsigned char channels;
    } rows[] = {{StmcSrv::StateTyp_GeneralMulti, 16},
                {StmcSrv::StateTyp_GeneralPerformance, 4},
                {StmcSrv::StateTyp_GeneralVoice, 1},
                {StmcSrv::StateTyp_GeneralDemo, 0}};
    for (const auto& row : rows)
    {
        SystemFixture f;
        f.setState(row.state);
        // "Assign1 Control Number".
        (void)f.param8().set(64, 30, true);
        std::vector<TgRecord> expected;
        for (unsigned char channel = 0; channel < row.channels; ++channel)
            expected.push_back(controlChange(static_cast<unsigned char>(0xB0 | channel), 0x40, 0x00));
        // The whole list is compared, in channel order: Performance gives B0 40 00 up to B3 40 00.
        // It also shows that the control-number leaf has no record of its own.
        EXPECT_EQ(f.bridge->tg, expected) << row.state;
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x00, 0x2C, {0x40}));
    }

    SystemFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    (void)f.param8().set(65, 30, true);
    // Only the value 64, the sustain controller, triggers the release. With 65 the new assignment
    // goes out as SysEx alone.
    EXPECT_TRUE(f.bridge->tg.empty());
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x00, 0x2C, {0x41}));

    // "Assignable Switch 2 Assign" (leaf 36, 00 00 32) is one of the six as well.
    f.bridge->clear();
    (void)f.param8().set(64, 36, true);
    EXPECT_EQ(f.bridge->tg.size(), 16u);
    EXPECT_EQ(f.bridge->midi.back().bytes, change(0x00, 0x00, 0x32, {0x40}));
}

TEST(SystemUpdater, PanelLockSwitchesShareOneByte)
{
    // The three switches are bits 0, 1 and 2 of one byte at 00 00 1A. For all = 1, transpose = 0
    // and number = 1 the byte is 1 + 0 + 4 = 0x05, whichever of the leaves 16 to 18 was changed.
    const struct
    {
        unsigned char all, transpose, number;
        unsigned short changed;
        unsigned char sent;
    } rows[] = {
        {1, 0, 1, 17, 0x05},
        {0, 1, 0, 17, 0x02},
        {1, 1, 1, 18, 0x07},
        {0, 0, 0, 16, 0x00},
    };
    for (const auto& row : rows)
    {
        SystemFixture f;
        f.quietly(
            [&]
            {
                (void)f.param8().set(row.all, 16, true);
                (void)f.param8().set(row.transpose, 17, true);
                (void)f.param8().set(row.number, 18, true);
            });
        // The changed leaf is written again with the value it already holds. Force makes it send
        // anyway, and the other two bits must then come from the model, not from the write.
        const unsigned char values[] = {row.all, row.transpose, row.number};
        (void)f.param8().set(values[row.changed - 16], row.changed, true);
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x00, 0x1A, {row.sent}));
        EXPECT_TRUE(f.bridge->tg.empty());
    }
}

TEST(SystemUpdater, MasterTuneTravelsAsFourNibbles)
{
    SystemFixture f;
    (void)f.system().system.param16.set(0x3FF, 0, true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    // The value is cut into four 4-bit digits, highest first: 0x3FF becomes 0, 3, F, F. The record
    // carries the same digits in its last four bytes.
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x00, 0x02, {0x00, 0x03, 0x0F, 0x0F}));
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0, 0, 0, 0, 0x00, 0x03, 0x0F, 0x0F}));
}

TEST(SystemUpdater, SustainPedalSelectIsInvertedForTheToneGeneratorOnly)
{
    // The record is 1 for the value 0 and 0 for everything else tried, so it is a test for zero
    // and not a flipped bit: both 1 and 2 become 0. The SysEx keeps the value as set.
    const struct
    {
        unsigned char value;
        unsigned char record;
    } rows[] = {{2, 0}, {0, 1}, {1, 0}};
    for (const auto& row : rows)
    {
        SystemFixture f;
        (void)f.param8().set(row.value, 37, true);
        ASSERT_EQ(f.bridge->tg.size(), 1u);
        EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, row.record}));
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x00, 0x33, {row.value}));
    }
}

TEST(SystemUpdater, MicroTuningNoteOfAUserTable)
{
    SystemFixture f;
    // Table 2, note D, written at its initial value 128.
    (void)f.system().microTuning(2)->param8.set(128, 2, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].command, 0xF0000900u);
    // The third byte is the table number, and the value goes out with its top bit flipped: the
    // initial 128 becomes 0, and the 100 used below becomes 100 ^ 0x80 = 228.
    EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    // The SysEx takes the value unflipped. The middle byte is 0x30 plus the table, the low byte is
    // twice the note, and 128 splits into 01 00.
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x32, 0x04, {0x01, 0x00}));

    f.bridge->clear();
    (void)f.system().microTuning(7)->param8.set(100, 11, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 100 ^ 0x80}));
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x37, 0x16, {0x00, 0x64}));

    // The table's name: 20 characters at 00 (50 + table).
    f.bridge->clear();
    (void)f.system().microTuning(7)->name.setText("Just", true);
    // The name fills its whole block, so the 4 letters are followed by 16 zero messages, the last
    // at low byte 0x13 (19).
    ASSERT_EQ(f.bridge->midi.size(), 20u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x57, 0x00, {'J'}));
    EXPECT_EQ(f.bridge->midi[19].bytes, change(0x00, 0x57, 0x13, {0x00}));
}

TEST(SystemUpdater, VoiceModeBlocksReachTheToneGeneratorOnlyInVoice)
{
    // Master EQ "Gain 1" and the audio-input part's "Volume".
    const struct
    {
        unsigned int state;
        bool record;
    } rows[] = {{StmcSrv::StateTyp_GeneralVoice, true},
                {StmcSrv::StateTyp_GeneralPerformance, false},
                {StmcSrv::StateTyp_GeneralMulti, false}};
    for (const auto& row : rows)
    {
        SystemFixture f;
        f.setState(row.state);
        (void)f.additional().utility.param8.set(0, 0, true);
        (void)f.system().masterEq.param8.set(70, 0, true);
        EXPECT_EQ(f.bridge->tg.size(), row.record ? 1u : 0u) << row.state;
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x20, 0x00, {70}));
        // The mark was set to 0 just before the write, so a 1 here shows that the edit counts in
        // Performance and Multi too, where no record went out.
        EXPECT_EQ(f.modeEdit(), 1);

        f.bridge->clear();
        (void)f.system().audioInputPart(0)->param8.set(90, 1, true);
        ASSERT_EQ(f.bridge->tg.size(), row.record ? 1u : 0u);
        if (row.record)
        {
            EXPECT_EQ(f.bridge->tg[0].command, 0xF0000300u);
        }
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x40, 0x01, {90}));
        // The tone-generator flag is back up afterwards: a system setting still has its record.
        f.bridge->clear();
        (void)f.param8().set(100, 0, true);
        EXPECT_EQ(f.bridge->tg.size(), 1u);
    }
}

TEST(SystemUpdater, BypassedMasterEqSendsItsInitialValueToTheToneGenerator)
{
    SystemFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    // The bypass switch is prepared quietly, since its own output would otherwise be counted with
    // the equalizer write.
    f.quietly([&] { (void)f.additional().bypass.param8.set(1, 3, true); });
    CMA::ModelParams<unsigned char>& eq = f.system().masterEq.param8;
    // initial() takes no leaf argument, so the leaf has to be selected here before it is read.
    eq.currentElement = 1;
    const unsigned char initial = eq.initial();
    // The edited value must differ from the initial one, or the test could not tell which of the
    // two was sent: an initial 20 gives 21, any other gives 20. The record then carries the
    // initial value and the SysEx the edited one.
    const unsigned char edited = initial == 20 ? 21 : 20;
    (void)eq.set(edited, 1, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].bytes[7], initial);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x20, 0x01, {edited}));
}

TEST(SystemUpdater, SettingsWithoutAddressStillMarkTheSystemEdited)
{
    for (unsigned short leaf : {48, 50, 51, 52})
    {
        // A fixture per leaf, so the mark raised by one leaf cannot make the next one pass.
        SystemFixture f;
        (void)f.param8().set(1, leaf, true);
        EXPECT_TRUE(f.bridge->midi.empty()) << leaf;
        EXPECT_EQ(f.modeEdit(), 1) << leaf;
    }
    SystemFixture f;
    (void)f.system().system.autoloadPath.setText("/songs", true);
    EXPECT_TRUE(f.bridge->midi.empty());
    EXPECT_EQ(f.modeEdit(), 1);
}

TEST(SystemUpdater, SmallBlocksAtTheirAddresses)
{
    SystemFixture f;
    // Quick setup 2, leaf 1 at 00 62 09; its name at 00 62 00-07.
    (void)f.system().quickSetup(2)->param8.set(1, 1, true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x62, 0x09, {0x01}));
    f.bridge->clear();
    (void)f.system().quickSetup(2)->name.setText("Live", true);
    ASSERT_EQ(f.bridge->midi.size(), 8u);
    // One message per character, with the position as low byte: index 3 of "Live" is 'e'.
    EXPECT_EQ(f.bridge->midi[3].bytes, change(0x00, 0x62, 0x03, {'e'}));
    // Sequencer "Click Output Select": record with command word OR 16, SysEx 00 05 01.
    f.bridge->clear();
    (void)f.system().sequencer.param8.set(1, 1, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    // Only the low byte of the command word is compared; 0x10 is the 16 combined into it.
    EXPECT_EQ(f.bridge->tg[0].command & 0xFFu, 0x10u);
    EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0x01, 0x02, 0x03, 0x04, 0, 0, 0, 1}));
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x05, 0x01, {0x01}));
    // Remote setup leaf 4 at 00 06 04, no record.
    f.bridge->clear();
    (void)f.system().remote.param8.set(1, 3, true);
    EXPECT_TRUE(f.bridge->tg.empty());
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x06, 0x03, {0x01}));
    // Master effect on/off at 00 21 23.
    f.bridge->clear();
    (void)f.system().masterEffect.param8.set(1, 0, true);
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x21, 0x23, {0x01}));
}

TEST(SystemUpdater, AdInsertionTypeTravelsAsCategoryAndType)
{
    SystemFixture f;
    f.setState(StmcSrv::StateTyp_GeneralPerformance);
    CMA::ModelParams<unsigned short>& block = f.system().adInsertion.block(0)->param16;
    // The category is chosen first and quietly. The type is then read back and written again
    // unchanged, so the measured write is a type change that keeps whatever type the category
    // currently holds.
    f.quietly([&] { (void)block.set(2, 0, true); });
    unsigned short type = 0;
    (void)block.get(type, 1, false);
    (void)block.set(type, 1, true);
    ASSERT_FALSE(f.bridge->midi.empty());
    unsigned short category = 0;
    (void)block.get(category, 0, false);
    // Both leaves share one address as a 14-bit value: category 2 with type 0 is 2 * 128 + 0 =
    // 256, sent as 02 00. The category is read after the write so that the expected value reflects
    // the final model.
    const unsigned int sent = category * 128u + type;
    const Bytes expected = change(
        0x00, 0x03, 0x00, {static_cast<unsigned char>(sent >> 7), static_cast<unsigned char>(sent & 0x7F)});
    const auto messages = f.bridge->messages();
    // The message is searched for instead of being taken from the front, because initialising
    // after a type change is left on here and may send others around it.
    EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end());
}

TEST(SystemUpdater, ConnectTypeRecordGoesOutInEveryState)
{
    // Kept as built: the record of the A/D input's unit is not limited to Voice.
    for (unsigned int state : {StmcSrv::StateTyp_GeneralVoice, StmcSrv::StateTyp_GeneralPerformance})
    {
        SystemFixture f;
        f.setState(state);
        // 127 stands for no owner and 64 for the audio input, so unit 3 is first freed and then
        // handed over. Changing the unit tool directly puts nothing in the bridge, which the count
        // of one record below relies on.
        f.units().use(3, 127);
        f.units().use(3, 64);
        (void)f.param8().set(2, 25, true);
        ASSERT_EQ(f.bridge->tg.size(), 1u) << state;
        EXPECT_EQ(f.bridge->tg[0].command, 0xF0000640u);
        // The second byte is the parameter code of the unit that was looked up, so the record is
        // addressed to unit 3, and the connect type 2 sits in the last byte.
        EXPECT_EQ(f.bridge->tg[0].bytes,
                  (Bytes{0x00, f.units().tgiParameterCode(3), 0x00, 0x00, 0, 0, 0, 2}));
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x00, 0x23, {0x02}));
    }
    // Without a unit for the A/D input only the SysEx goes out.
    SystemFixture f;
    unsigned char unit = 0;
    // Confirms the starting point: without this, a unit already owned by the audio input would
    // make the missing record below a different case.
    ASSERT_FALSE(f.units().seekUsed(64, unit));
    (void)f.param8().set(1, 25, true);
    EXPECT_TRUE(f.bridge->tg.empty());
    EXPECT_EQ(f.bridge->midi.size(), 1u);
}

TEST(SystemUpdater, APresetChangeFlagsTheFollowingParameterRecordsUntilInitialize)
{
    SystemFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    CMA::MasterEffectNode& effect = f.system().masterEffect;
    // With this on, a type change may bring further sends for the block. It is off here so that
    // each write can be matched with one record, and it goes back on at the end.
    effect.spec.enableInitAtChangeType(false);
    unsigned short category = 0;
    unsigned short type = 0;
    (void)effect.param16.get(category, 0, false);
    (void)effect.param16.get(type, 1, false);
    // The preset is announced with the effect type and a marker in the top bit, not with the
    // preset number: category 1 and type 2 would give 0x0102, then 0x8102, sent as 81 02.
    const unsigned short word = static_cast<unsigned short>((category * 256 + type) | 0x8000);
    const Bytes presetValue{0x00, 0x00, static_cast<unsigned char>(word >> 8),
                            static_cast<unsigned char>(word)};
    // Drops the first four bytes of a record so that just the value part is compared.
    auto value = [](const TgRecord& record) { return Bytes(record.bytes.begin() + 4, record.bytes.end()); };

    (void)effect.param16.set(1, 4, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(value(f.bridge->tg[0]), presetValue);
    // The SysEx carries the preset number 1 itself, unlike the record, which carries the marked
    // type word.
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x21, 0x02, {0x01}));

    // Parameter 1 (leaf 5): bit 14 marks the preset.
    f.bridge->clear();
    (void)effect.param16.set(10, 5, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    // While the preset is pending, parameter values carry the same marker: 10 goes out as 80 0A.
    // After the initialize below, 11 goes out plainly as 00 0B.
    EXPECT_EQ(value(f.bridge->tg[0]), (Bytes{0x00, 0x00, 0x80, 0x0A}));
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x00, 0x21, 0x03, {0x00, 0x0A}));

    // The block's initialize repeats the preset record once and ends the preset.
    f.bridge->clear();
    (void)effect.param16.sendInitialize(effect.getRoot());
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(value(f.bridge->tg[0]), presetValue);
    f.bridge->clear();
    (void)effect.param16.set(11, 5, true);
    EXPECT_EQ(value(f.bridge->tg.at(0)), (Bytes{0x00, 0x00, 0x00, 0x0B}));
    f.bridge->clear();
    (void)effect.param16.sendInitialize(effect.getRoot());
    // The pending preset was used up by the first initialize, so a second one has nothing to
    // repeat.
    EXPECT_TRUE(f.bridge->tg.empty());
    effect.spec.enableInitAtChangeType(true);
}

TEST(SystemUpdater, AdInsertionRecordsNeedTheAdInputsUnit)
{
    SystemFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    CMA::BlockNode& block = *f.system().adInsertion.block(1);
    // An effect type with parameters, and a parameter it uses.
    unsigned short leaf = 21;
    // 21 means "none found yet": parameter leaves run from 5 to 20. Each round selects a category
    // with its type 0, then the inner loop stops at the first leaf that type enables, or runs out
    // at 21 and moves on to the next category.
    for (unsigned short category = 1; category < 16 && leaf == 21; ++category)
    {
        f.quietly(
            [&]
            {
                (void)block.param16.set(category, 0, true);
                (void)block.param16.set(0, 1, true);
            });
        for (leaf = 5; leaf < 21 && !block.spec.isEnableUpdate(leaf); ++leaf)
        {
        }
    }
    ASSERT_LT(leaf, 21);
    block.spec.enableInitAtChangeType(false);
    // The value is held to the leaf's own maximum and to 20 at most, so it stays valid for
    // whatever effect the search found and fits in the low 7 bits.
    const unsigned short maximum = block.spec.maximum(leaf);
    const auto value = static_cast<unsigned short>(maximum > 20 ? 20 : maximum);
    // Parameters take two address bytes each, starting at 03: leaf 5 is at 03, leaf 6 at 05 and
    // leaf 20 at 0x21.
    const auto low = static_cast<unsigned char>(0x03 + 2 * (leaf - 5));
    (void)block.param16.set(value, leaf, true);
    // The audio input owns no unit yet, so there is nowhere to address the record, but the SysEx
    // goes out regardless.
    EXPECT_TRUE(f.bridge->tg.empty());
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    EXPECT_EQ(f.bridge->midi[0].bytes,
              change(0x00, 0x04, low,
                     {static_cast<unsigned char>(value >> 7), static_cast<unsigned char>(value & 0x7F)}));

    // Handing unit 6 to the audio input is the only thing that changes before the same write is
    // repeated, so the record that now appears is due to the unit.
    f.units().use(6, 64);
    f.bridge->clear();
    (void)block.param16.set(value, leaf, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(f.bridge->tg[0].command & 0xFFu, 64u);
    EXPECT_EQ(f.bridge->tg[0].bytes[1], f.units().tgiParameterCode(6));
    EXPECT_EQ(f.bridge->tg[0].bytes[7], value & 0x7F);

    // With the insertion effect bypassed, a template goes out with the type word 0 and the preset marker.
    // (The bypass switch re-sends the block and leaves its init-at-type-change on.)
    f.quietly([&] { (void)f.additional().bypass.param8.set(1, 2, true); });
    block.spec.enableInitAtChangeType(false);
    (void)block.param16.set(0, 4, true);
    // The template write still yields one record, but its type word is 0 because of the bypass,
    // which leaves just the marker: 80 00.
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    EXPECT_EQ(Bytes(f.bridge->tg[0].bytes.begin() + 4, f.bridge->tg[0].bytes.end()),
              (Bytes{0x00, 0x00, 0x80, 0x00}));
    block.spec.enableInitAtChangeType(true);
}

// The audio-input part's insertion switch, on the multi model's audio part 0 through the multi's own updater
// (the voice-mode audio part of the system model has no switch leaf).
struct InsertionSwitchFixture : SystemFixture
{
    // The base class is built before this member, so the assistant already exists when the
    // reference is bound.
    InsertionSwitchFixture() : part(assistant->getCoreModel().multi()->audioInputPart(0)->param8)
    {
        // The multi keeps at most eight insertion switches on: part 5 gives its own up, and its unit is the
        // first free one.
        CMA::MultiParameterModel& multi = *assistant->getCoreModel().multi();
        // The connect type 2 stored here comes back later as the value of the record that
        // configures the unit in Voice.
        quietly(
            [&]
            {
                (void)multi.part(5)->param8.set(0, 54, true);
                (void)param8().set(2, 25, true);
            });
        units().use(5, 127);
    }

    CMA::ModelParams<unsigned char>& part;
};

// A block sent again works out once which of its leaves reach the updaters. For every type of every effect
// family (and a type past the last, which reads as the first) that answer is the one the block's table gives
// leaf by leaf. Multi Band Comp (insertion type 34) uses fifteen of its sixteen parameter slots: 20 leaves.
TEST(SystemUpdater, ABlockSentAgainSendsTheLeavesItsTypeEnables)
{
    SystemFixture f;
    CMA::VoiceParameterModel& voice = *f.assistant->getCoreModel().voice(0);
    CMA::MultiParameterModel& multi = *f.assistant->getCoreModel().multi();
    struct Block
    {
        // The spec answers for whatever type its leaves currently hold, so each entry must pair a
        // spec with the leaves of the same block. The count of 21 is five heading leaves plus
        // sixteen parameter slots; the voice insertion has 37.
        const char* name;
        CMA::EffectSpecInterfaceCore& spec;
        ModelSrv::ModelParameters<unsigned short>& leaves;
        unsigned short count;
    };
    const Block blocks[] = {
        {"A/D insertion", f.system().adInsertion.block(0)->spec, f.system().adInsertion.block(0)->param16,
         21},
        {"master effect", f.system().masterEffect.spec, f.system().masterEffect.param16, 21},
        {"reverb", multi.reverb.spec, multi.reverb.param16, 21},
        {"chorus", multi.chorus.spec, multi.chorus.param16, 21},
        {"voice insertion L", voice.insertion.spec16, voice.insertion.param16, 37},
    };
    for (const Block& block : blocks)
    {
        SCOPED_TRACE(block.name);
        block.spec.enableInitAtChangeType(false);
        const unsigned int types = block.spec.typeSum();
        ASSERT_GT(types, 0u);
        // The upper bound is included on purpose, as it supplies the one type past the last.
        for (unsigned int type = 0; type <= types; ++type)
        {
            SCOPED_TRACE(testing::Message() << "type " << type);
            block.leaves.currentElement = CMA::EffectLeaf_Type;
            (void)block.leaves.set(static_cast<unsigned short>(type), CMA::EffectLeaf_Type, true);
            // One bit per leaf, bit 0 for leaf 0, so the five heading leaves alone give 0x1F. The
            // 64-bit type is needed because the voice insertion's 37 leaves do not fit in 32 bits.
            std::uint64_t byLeaf = 0;
            for (unsigned short k = 0; k < block.count; ++k)
                if (block.spec.isEnableUpdate(k))
                    byLeaf |= std::uint64_t{1} << k;
            EXPECT_EQ(CMA::effectLeavesSent(block.spec, block.count), byLeaf);
        }
        block.spec.enableInitAtChangeType(true);
    }

    CMA::BlockNode& ad = *f.system().adInsertion.block(0);
    ad.spec.enableInitAtChangeType(false);
    (void)ad.param16.set(34, CMA::EffectLeaf_Type, true);
    const std::uint64_t multiBandComp = CMA::effectLeavesSent(ad.spec, 21);
    EXPECT_EQ(multiBandComp & 0x1F, 0x1Fu) << "the heading leaves always go";
    // Five heading leaves and fifteen used parameter slots.
    EXPECT_EQ(__builtin_popcountll(multiBandComp), 20);
    ad.spec.enableInitAtChangeType(true);
}

TEST(AudioInputInsertionSwitch, AllotsAUnitAndConfiguresIt)
{
    InsertionSwitchFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    (void)f.part.set(1, 7, true);
    unsigned char unit = 0;
    ASSERT_TRUE(f.units().seekUsed(64, unit));
    // The fixture freed unit 5 and it is the first free one, so it is the unit handed out.
    EXPECT_EQ(unit, 5);
    // The switch record names the owner; then, in Voice, the system's connect type follows under group id 40:
    // its record, no SysEx.
    ASSERT_EQ(f.bridge->tg.size(), 2u);
    EXPECT_EQ(f.bridge->tg[0].command, 0xF0000100u);
    // The third byte is the switch code of the unit and the last is its new owner, 64 for the
    // audio input.
    EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0x00, 0x00, f.units().tgiSwitchCode(5), 0x00, 0, 0, 0, 64}));
    EXPECT_EQ(f.bridge->tg[1].command, 0xF0000640u);
    EXPECT_EQ(f.bridge->tg[1].bytes[7], 2);
    // In Voice the switch has no address of its own.
    EXPECT_TRUE(f.bridge->midi.empty());
    // The connect type was sent under another group id, so the updater has to restore the caller's
    // id, or later edits would send no SysEx.
    EXPECT_EQ(f.assistant->getGroupIdTool().current(), CMA::GroupId_Edit);

    f.bridge->clear();
    (void)f.part.set(0, 7, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    // Switching off names the same unit with the owner 127, meaning nobody. No connect type
    // follows, since there is no longer a unit to configure.
    EXPECT_EQ(f.bridge->tg[0].bytes, (Bytes{0x00, 0x00, f.units().tgiSwitchCode(5), 0x00, 0, 0, 0, 127}));
    EXPECT_FALSE(f.units().seekUsed(64, unit));
    EXPECT_EQ(f.units().seekPart(5), 127);
}

TEST(AudioInputInsertionSwitch, NoFreeUnitNoRecordAndABulkStopsTheSysEx)
{
    InsertionSwitchFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    // Owner 9 takes the one unit the fixture had left free.
    f.units().use(5, 9); // every unit taken
    (void)f.part.set(1, 7, true);
    unsigned char unit = 0;
    EXPECT_FALSE(f.units().seekUsed(64, unit));
    EXPECT_TRUE(f.bridge->tg.empty());
    // A failed allotment suppresses the record but not the message: in Multi the switch has a
    // SysEx address, which it lacks in Voice.
    EXPECT_EQ(f.bridge->midi.size(), 1u);

    // Switching off a part that holds no unit: no record, the SysEx still goes out.
    f.bridge->clear();
    (void)f.part.set(0, 7, true);
    EXPECT_TRUE(f.bridge->tg.empty());
    EXPECT_EQ(f.bridge->midi.size(), 1u);

    // Frees the unit again, so the switch below can succeed and the effect of the bulk is seen on
    // its own.
    f.units().use(5, 127);
    f.bridge->clear();
    f.assistant->getActionStateTool().on(CMA::ActionStatus_Execut_SendTgiBulk);
    (void)f.part.set(1, 7, true);
    f.assistant->getActionStateTool().off(CMA::ActionStatus_Execut_SendTgiBulk);
    // Besides the check, this fills in the unit number that the parameter code below is looked up
    // with.
    EXPECT_TRUE(f.units().seekUsed(64, unit));
    // Outside Voice the multi's A/D connect type (common leaf 40) configures the unit after the switch
    // record.
    ASSERT_GE(f.bridge->tg.size(), 2u);
    EXPECT_EQ(f.bridge->tg[0].command, 0xF0000100u);
    EXPECT_EQ(f.bridge->tg[1].command, 0xF0000640u);
    EXPECT_EQ(f.bridge->tg[1].bytes[1], f.units().tgiParameterCode(unit));
    // The bulk holds back this updater's SysEx while its records still pass, unlike a plain system
    // setting, whose SysEx goes out during a bulk too.
    EXPECT_TRUE(f.bridge->midi.empty());
}

} // namespace system_updater_test
