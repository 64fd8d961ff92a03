/*
 * Checks what goes out when a value of the multi model changes: tone-generator records and SysEx
 * messages. A test puts the assistant in a state, prepares values under quietly(), which empties
 * the bridge afterwards, then makes the change of interest and reads the bridge's tg and midi
 * lists. change() builds the expected SysEx, and partRecords() picks the part records out of the
 * tg list. The state has to be set before the change, because it decides the address, which parts
 * are reached and whether the common offsets count.
 */
#include <gtest/gtest.h>

#include "../CoreTestSupport.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/TgTables.h"
#include "stmcsrv/StateTypes.h"

namespace multi_updater_test
{

using CoreTest::Bytes;
using CoreTest::TgRecord;

namespace
{

// Builds F0 43 10 7F 0D, the three address bytes, the data and F7. The tests index into this
// layout: byte 5 is high, 6 mid, 7 low, and the data starts at byte 8.
Bytes change(unsigned char high, unsigned char mid, unsigned char low, Bytes data)
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x0D, high, mid, low};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0xF7);
    return out;
}

constexpr unsigned int partCommand = 0xF0000200;

struct MultiFixture : CoreTest::CoreFixture
{
    CMA::MultiParameterModel& multi() { return *assistant->getCoreModel().multi(); }
    CMA::ModelParams<unsigned char>& common() { return multi().common.param8; }
    CMA::ModelParams<unsigned char>& part(unsigned short p) { return multi().part(p)->param8; }
    CMA::AdditionalParameterModel& additional() { return *assistant->getCoreModel().additional(); }
    CMA::InsertionUnitManagementTool& units() { return *assistant->getCoreModel().insUnitTool(); }
    // Leaf 2 of the additional common block is the multi's edit mark, 1 after an edit and 0
    // before. The start value 0xEE matches neither, so a read that fills in nothing fails the
    // comparison.
    unsigned char multiEdited()
    {
        unsigned char value = 0xEE;
        (void)additional().common.param8.get(value, 2, false);
        return value;
    }
    template <typename F> void quietly(F&& write)
    {
        // The transition id holds just while write() runs; returns() brings back the earlier id,
        // so the change under test runs under the normal one. Clearing the bridge drops what the
        // preparation sent, while the values it wrote stay in the model.
        assistant->getGroupIdTool().setup(CMA::GroupId_Transition);
        write();
        assistant->getGroupIdTool().returns();
        bridge->clear();
    }
    // The records of the part updaters (command word 0xF00002pp), in order.
    std::vector<TgRecord> partRecords() const
    {
        std::vector<TgRecord> out;
        for (const TgRecord& record : bridge->tg)
        {
            // The low byte is the part number, so masking it off accepts any part: 0xF0000202
            // becomes 0xF0000200. Insertion records such as 0xF0000100 differ above that byte and
            // are left out.
            if ((record.command & 0xFFFFFF00u) == partCommand)
                out.push_back(record);
        }
        return out;
    }
};

} // namespace

// Tone-generator values of the parts combine the part value with the performance's common offsets; outside
// Performance the offsets are neutral. The SysEx always carries the part's own value.
TEST(MultiPartUpdater, ValuesCombinedWithTheCommonOffsets)
{
    // For the attack both values are added and 128, twice the centre 64, is taken off: 127 + 127
    // gives 126, held at 63, and 0 + 0 gives -128, held at -64 and sent as 0xC0. Pan is held
    // within 0 to 127: 1 + 1 - 64 falls below, 127 + 127 - 64 goes above.
    const struct
    {
        unsigned int state;
        unsigned short leaf, commonLeaf;
        unsigned char value, commonValue, tg;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralMulti, 11, 21, 100, 64, 100},        // volume, share neutral
        {StmcSrv::StateTyp_GeneralPerformance, 11, 21, 100, 64, 50},   // 100 * 64 / 127
        {StmcSrv::StateTyp_GeneralPerformance, 43, 4, 64, 64, 0x00},   // AEG attack, signed
        {StmcSrv::StateTyp_GeneralPerformance, 43, 4, 127, 127, 0x3F}, // clamped at +63
        {StmcSrv::StateTyp_GeneralPerformance, 43, 4, 0, 0, 0xC0},     // clamped at -64
        {StmcSrv::StateTyp_GeneralPerformance, 12, 3, 1, 1, 0},        // pan, offset
        {StmcSrv::StateTyp_GeneralPerformance, 12, 3, 127, 127, 127},
        {StmcSrv::StateTyp_GeneralMulti, 43, 4, 30, 0, 0xDE},    // common ignored: 30 - 64
        {StmcSrv::StateTyp_GeneralPerformance, 20, 23, 1, 0, 0}, // portamento switch AND common
        {StmcSrv::StateTyp_GeneralMulti, 20, 23, 1, 0, 1},
    };
    for (const auto& row : rows)
    {
        MultiFixture f;
        f.setState(row.state);
        // value ^ 1 differs from the value in the lowest bit, 100 giving 101, so the set after
        // this is a real change. The common value goes in first because the record under test is
        // computed from it.
        f.quietly(
            [&]
            {
                (void)f.common().set(row.commonValue, row.commonLeaf, true);
                (void)f.part(2).set(static_cast<unsigned char>(row.value ^ 1), row.leaf, true);
            });
        (void)f.part(2).set(row.value, row.leaf, true);
        const std::vector<TgRecord> records = f.partRecords();
        ASSERT_EQ(records.size(), 1u) << row.leaf;
        EXPECT_EQ(records[0].command, partCommand | 2u);
        // Byte 7 is the low byte of the value, so negative results show as two's complement: -34
        // is 0xDE.
        EXPECT_EQ(records[0].bytes[7], row.tg) << row.state << " leaf " << row.leaf << " " << int(row.value);
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        // The area follows the state, 0x31 for parts in Performance and 0x37 in Multi. Byte 8 is
        // the value before combining: the second row expects 100 here but 50 in the record.
        const unsigned char high = row.state == StmcSrv::StateTyp_GeneralPerformance ? 0x31 : 0x37;
        EXPECT_EQ(f.bridge->midi[0].bytes[5], high);
        EXPECT_EQ(f.bridge->midi[0].bytes[6], 2);
        EXPECT_EQ(f.bridge->midi[0].bytes[8], row.value);
        EXPECT_EQ(f.multiEdited(), 1);
    }
}

TEST(MultiPartUpdater, DecayTimesSendTheirSecondRecordAlways)
{
    MultiFixture f;
    f.setState(StmcSrv::StateTyp_GeneralPerformance);
    f.quietly([&] { (void)f.common().set(70, 5, true); });
    (void)f.part(1).set(70, 44, true);
    // The decay time (70 + 70 - 128 = 12) and the Decay2 time with the same value.
    const std::vector<TgRecord> records = f.partRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bytes[7], 12);
    EXPECT_EQ(records[1].bytes[7], 12);
    EXPECT_EQ(records[1].command, CMA::tgiPartPartAegDecay2TimeTable.command | 1u);

    // Under a request only the SysEx goes out, but the Decay2 record still does.
    f.bridge->clear();
    f.assistant->getGroupIdTool().setup(CMA::GroupId_Request);
    (void)f.part(1).set(70, 48, true);
    f.assistant->getGroupIdTool().returns();
    EXPECT_EQ(f.partRecords().size(), 1u);
    EXPECT_EQ(f.bridge->midi.size(), 1u);
}

TEST(MultiPartUpdater, ReceiveSwitchesArePackedByGroup)
{
    MultiFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    // Leaves 24 to 41 are all cleared and 29 to 33 turned on again, so the packed bytes below rest
    // on known neighbours and not on the part's start values.
    f.quietly(
        [&]
        {
            for (unsigned short leaf = 24; leaf <= 41; ++leaf)
                (void)f.part(4).set(0, leaf, true);
            for (unsigned short leaf = 29; leaf <= 33; ++leaf)
                (void)f.part(4).set(1, leaf, true);
        });
    (void)f.part(4).set(1, 34, true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    // One switch changes, but its whole group goes out in one byte: leaves 29 to 34 fill bits 0 to
    // 3, 5 and 6, which is 0x0F + 0x20 + 0x40 = 0x6F.
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x37, 0x04, 0x21, {0x6F})); // bit 4 stays 0

    // Group 1 puts leaves 24 to 28 from bit 2; group 3 from bit 0.
    f.bridge->clear();
    (void)f.part(4).set(1, 24, true);
    EXPECT_EQ(f.bridge->midi.back().bytes, change(0x37, 0x04, 0x20, {0x04}));
    (void)f.part(4).set(1, 41, true);
    EXPECT_EQ(f.bridge->midi.back().bytes, change(0x37, 0x04, 0x22, {0x40}));
}

// Each physical controller plays a part's control change only while that part's "Receive Control Change"
// (leaf 24) and the controller's own receive switch are both on; it follows every later change of either.
TEST(MultiPartUpdater, PhysicalControllersFollowBothReceiveSwitchesOfEachPart)
{
    // numberLeaf is the system leaf holding the control change number a controller listens to,
    // switchLeaf the part leaf with its receive switch, and controller its number in the message
    // handed on.
    const struct
    {
        unsigned short numberLeaf, switchLeaf;
        unsigned char controller;
    } rows[] = {
        {28, 37, 6},  // ribbon
        {29, 35, 5},  // foot switch
        {30, 38, 8},  // assign 1
        {31, 39, 9},  // assign 2
        {35, 40, 13}, // assignable switch 1
        {36, 41, 14}, // assignable switch 2
        {32, 36, 7},  // breath controller
        {33, 33, 4},  // foot controller 1
        {34, 34, 12}, // foot controller 2
    };
    constexpr unsigned int controllerCommand = 0x01000007;
    constexpr unsigned char number = 85; // no controller's number at the start
    for (const auto& row : rows)
    {
        MultiFixture f;
        f.setState(StmcSrv::StateTyp_GeneralMulti);
        // The first check of the row relies on initialize() leaving the receive switches on. The
        // number is assigned after it, so that initializing cannot disturb the assignment.
        f.quietly(
            [&]
            {
                (void)f.multi().initialize(true);
                (void)f.assistant->getCoreModel().system()->system.param8.set(number, row.numberLeaf, true);
            });
        // What part p's control change plays, as the controller's message bytes.
        auto played = [&](unsigned char p)
        {
            f.bridge->clear();
            (void)f.assistant->receiveControlChange(number, 0x40, 38, p);
            std::vector<Bytes> out;
            for (const TgRecord& record : f.bridge->tg)
            {
                if (record.command == controllerCommand)
                    out.push_back(record.bytes);
            }
            return out;
        };
        // The status byte is 0xB0, Control Change, plus the part. The second byte is the
        // controller's own number, not the received 85.
        const std::vector<Bytes> part3{{0xB3, row.controller, 0x40}};
        const std::vector<Bytes> part5{{0xB5, row.controller, 0x40}};
        const std::vector<Bytes> none;
        EXPECT_EQ(played(3), part3) << row.numberLeaf;

        (void)f.part(3).set(0, 24, true);
        EXPECT_EQ(played(3), none) << row.numberLeaf;
        // Part 5 still plays: switching reception off in one part must not silence the controller
        // in another.
        EXPECT_EQ(played(5), part5) << row.numberLeaf;
        (void)f.part(3).set(1, 24, true);
        EXPECT_EQ(played(3), part3) << row.numberLeaf;

        (void)f.part(3).set(0, row.switchLeaf, true);
        EXPECT_EQ(played(3), none) << row.numberLeaf;
        EXPECT_EQ(played(5), part5) << row.numberLeaf;
        (void)f.part(3).set(1, row.switchLeaf, true);
        EXPECT_EQ(played(3), part3) << row.numberLeaf;
    }
}

TEST(MultiPartUpdater, DetuneAndTheInsertionSwitchSet)
{
    MultiFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    (void)f.part(6).set(0xAB, 13, true);
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    // Detune leaves as two half-bytes, the high one first: 0xAB becomes 0x0A and 0x0B. The record
    // below carries the same pair in its last two bytes.
    EXPECT_EQ(f.bridge->midi[0].bytes, change(0x37, 0x06, 0x11, {0x0A, 0x0B}));
    const std::vector<TgRecord> records = f.partRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Bytes(records[0].bytes.begin() + 4, records[0].bytes.end()), (Bytes{0x00, 0x00, 0x0A, 0x0B}));

    // Parts 0 and 15 and the first audio-input part on: bits 0, 15 and 19.
    f.quietly(
        [&]
        {
            // The loop starts at part 1 and leaves part 0 as the fixture made it, switched on;
            // that is the bit 0 expected below.
            for (unsigned short p = 1; p < 16; ++p)
                (void)f.part(p).set(0, 54, true);
            (void)f.part(15).set(1, 54, true);
        });
    (void)f.multi().audioInputPart(0)->param8.set(1, 7, true);
    ASSERT_FALSE(f.bridge->midi.empty());
    // The switch set is cut into groups of seven bits, highest group first: bit 0 gives 0x01 in
    // the last byte, bits 7 to 13 give 0x00, and bits 15 and 19 are bits 1 and 5 of the next
    // group, 0x02 + 0x20 = 0x22.
    EXPECT_EQ(f.bridge->midi.back().bytes, change(0x36, 0x00, 0x4D, {0x00, 0x22, 0x00, 0x01}));

    // Leaves 0 and 55 have no multi address; in Performance they do.
    f.bridge->clear();
    (void)f.part(6).set(1, 55, true);
    EXPECT_TRUE(f.bridge->midi.empty());
    f.setState(StmcSrv::StateTyp_GeneralPerformance);
    (void)f.part(6).set(0, 55, true);
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x31, 0x06, 0x1E, {0x00})});
}

// Part 0 always works on unit 0: its holder gives it up and takes the free unit.
TEST(MultiPartUpdater, InsertionUnitsFollowTheSwitches)
{
    MultiFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    // Unit 0 belongs to part 4, units 3 and up are free; part 0 is off.
    f.quietly(
        [&]
        {
            for (unsigned short p = 0; p < 16; ++p)
                (void)f.part(p).set(0, 54, true);
            // Freeing the units by hand makes the handing out predictable: a part that switches on
            // gets the lowest free unit, and part 4 can have unit 0 because part 0 is off.
            for (unsigned char u = 0; u < 8; ++u)
                f.units().use(u, f.units().freeMarker());
            (void)f.part(4).set(1, 54, true); // takes unit 0
            (void)f.part(1).set(1, 54, true); // unit 1
            (void)f.part(2).set(1, 54, true); // unit 2
        });
    ASSERT_EQ(f.units().seekPart(0), 4);
    (void)f.part(0).set(1, 54, true);
    EXPECT_EQ(f.units().seekPart(0), 0);
    EXPECT_EQ(f.units().seekPart(3), 4);
    // Part 4 must still be switched on: it changed its unit, not its switch.
    unsigned char four = 0xFF;
    (void)f.part(4).get(four, 54, false);
    EXPECT_EQ(four, 1);
    // Records: part 4 releases unit 0, part 4 takes unit 3, part 0 takes unit 0.
    std::vector<TgRecord> switches;
    for (const TgRecord& record : f.bridge->tg)
    {
        // In these records byte 2 names the unit and byte 7 the part that takes it, with 127 for a
        // release.
        if (record.command == 0xF0000100u)
            switches.push_back(record);
    }
    ASSERT_EQ(switches.size(), 3u);
    // The order matters: part 4 lets go of unit 0 and gets unit 3 before part 0 takes unit 0, so
    // unit 0 has one holder at a time.
    EXPECT_EQ(switches[0].bytes[2], f.units().tgiSwitchCode(0));
    EXPECT_EQ(switches[0].bytes[7], 127);
    EXPECT_EQ(switches[1].bytes[2], f.units().tgiSwitchCode(3));
    EXPECT_EQ(switches[1].bytes[7], 4);
    EXPECT_EQ(switches[2].bytes[2], f.units().tgiSwitchCode(0));
    EXPECT_EQ(switches[2].bytes[7], 0);
    // Only part 0's own change goes out as SysEx (the rest ran under group id 40).
    ASSERT_EQ(f.bridge->midi.size(), 1u);
    EXPECT_EQ(f.bridge->midi[0].bytes[5], 0x36);
    EXPECT_EQ(f.assistant->getGroupIdTool().current(), CMA::GroupId_Edit);

    // A part switching off without a unit: no record, the SysEx still goes out.
    f.bridge->clear();
    // Frees unit 2 while part 2 stays switched on, so switching the part off finds no unit to
    // release.
    f.quietly([&] { f.units().use(2, f.units().freeMarker()); });
    (void)f.part(2).set(0, 54, true);
    EXPECT_TRUE(f.bridge->tg.empty());
    EXPECT_EQ(f.bridge->midi.size(), 1u);
}

TEST(MultiPartUpdater, PartSwitchFollowsSoloAndMute)
{
    // damped is the expected outcome for part 3: it is silenced when solo picks another part, when
    // it is muted, or when its own switch is 0. The first two rows differ in the selected part, 2
    // against 3.
    const struct
    {
        bool solo;
        unsigned char selected;
        bool muted;
        unsigned char value;
        bool damped;
    } rows[] = {
        {true, 2, false, 1, true},   {true, 3, false, 1, false}, {false, 0, true, 1, true},
        {false, 0, false, 1, false}, {false, 0, false, 0, true},
    };
    for (const auto& row : rows)
    {
        MultiFixture f;
        f.setState(StmcSrv::StateTyp_GeneralPerformance);
        f.quietly(
            [&]
            {
                (void)f.additional().common.param8.set(row.selected, 0, true);
                (void)f.additional().common.param8.set(row.solo ? 1 : 0, 3, true);
                (void)f.additional().part(3)->param8.set(row.muted ? 1 : 0, 3, true);
            });
        (void)f.part(3).set(row.value, 0, true);
        const std::vector<TgRecord> records = f.partRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].bytes[7], row.damped ? 0 : row.value);
        // A silenced part gets a further record ahead of its part record, with the part number 3
        // in byte 0.
        EXPECT_EQ(f.bridge->tg.size(), row.damped ? 2u : 1u);
        if (row.damped)
        {
            EXPECT_EQ(f.bridge->tg[0].command, 0xF4000001u);
            EXPECT_EQ(Bytes(f.bridge->tg[0].bytes.begin(), f.bridge->tg[0].bytes.begin() + 4),
                      (Bytes{0x03, 0x00, 0x00, 0x00}));
        }
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        // The message carries the stored switch, so a muted part with value 1 still sends 1 while
        // its record says 0.
        EXPECT_EQ(f.bridge->midi[0].bytes, change(0x31, 0x03, 0x00, {row.value}));
    }
}

TEST(MultiPartUpdater, EqWithTheCommonOffsetInEveryState)
{
    // The common value counts as an offset from 64: 180 + 127 - 64 = 243 is held at 182, 50 + 0 -
    // 64 = -14 at 0, and 100 + 127 - 64 = 163 at 127. In Voice the offset is left out.
    const struct
    {
        unsigned int state;
        unsigned short leaf;
        unsigned char value, offset, sent;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralPerformance, 0, 180, 127, 182}, // low frequency at its limit
        {StmcSrv::StateTyp_GeneralMulti, 0, 180, 127, 182},
        {StmcSrv::StateTyp_GeneralMulti, 0, 50, 0, 0},
        {StmcSrv::StateTyp_GeneralMulti, 1, 100, 127, 127}, // gain at 127
        {StmcSrv::StateTyp_GeneralVoice, 0, 50, 0, 50},     // Voice: unchanged
    };
    for (const auto& row : rows)
    {
        MultiFixture f;
        f.setState(row.state);
        CMA::ModelParams<unsigned char>& eq = f.multi().part(0)->eq.param8;
        // The common offsets of the EQ leaves start at common leaf 14. Storing value - 1 first
        // makes the set below a change.
        f.quietly(
            [&]
            {
                (void)f.common().set(row.offset, static_cast<unsigned short>(14 + row.leaf), true);
                (void)eq.set(static_cast<unsigned char>(row.value - 1), row.leaf, true);
            });
        (void)eq.set(row.value, row.leaf, true);
        const std::vector<TgRecord> records = f.partRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].bytes[7], row.sent) << row.state << " " << int(row.value);
        // The frequencies take two data bytes, the gain one.
        const Bytes data = row.leaf == 0 ? Bytes{static_cast<unsigned char>(row.sent >> 7),
                                                 static_cast<unsigned char>(row.sent & 0x7F)}
                                         : Bytes{row.sent};
        ASSERT_EQ(f.bridge->midi.size(), 1u);
        // Unlike the part leaves in the first test, the EQ puts the combined value in its SysEx
        // too, with 182 split into 0x01 and 0x36. The range skips the eight bytes before the data
        // and the closing F7.
        EXPECT_EQ(Bytes(f.bridge->midi[0].bytes.begin() + 8, f.bridge->midi[0].bytes.end() - 1), data);
    }
}

// --- common ---

TEST(MultiCommonUpdater, VolumeIsHandedToThePartsOfTheMode)
{
    MultiFixture f;
    f.setState(StmcSrv::StateTyp_GeneralPerformance);
    (void)f.common().set(64, 21, true);
    // The four parts of a Performance send their records in part order, and the common value
    // itself goes out once: 64 is 0x40.
    std::vector<TgRecord> records = f.partRecords();
    ASSERT_EQ(records.size(), 4u);
    for (unsigned int p = 0; p < 4; ++p)
        EXPECT_EQ(records[p].command, partCommand | p);
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x30, 0x00, 0x38, {0x40})});
    EXPECT_EQ(f.multiEdited(), 1);

    MultiFixture m;
    m.setState(StmcSrv::StateTyp_GeneralMulti);
    (void)m.common().set(64, 21, true);
    EXPECT_EQ(m.partRecords().size(), 16u);
    EXPECT_TRUE(m.bridge->midi.empty());

    // During a bulk the parts still hear it; no SysEx, no mark.
    MultiFixture b;
    b.setState(StmcSrv::StateTyp_GeneralPerformance);
    b.assistant->getActionStateTool().on(CMA::ActionStatus_Execut_SendTgiBulk);
    (void)b.common().set(64, 21, true);
    b.assistant->getActionStateTool().off(CMA::ActionStatus_Execut_SendTgiBulk);
    EXPECT_TRUE(b.bridge->midi.empty());
    EXPECT_EQ(b.multiEdited(), 0);
}

// The multi's A/D connect type (common leaf 40) goes to the unit the A/D input part holds, with the insertion
// command word OR 64; while the A/D input part holds no unit no such record goes out.
TEST(MultiCommonUpdater, ConnectTypeGoesToTheUnitOfTheAdInput)
{
    const auto connectRecords = [](const MultiFixture& f)
    {
        std::vector<Bytes> out;
        for (const TgRecord& record : f.bridge->tg)
        {
            if (record.command == 0xF0000640u)
                out.push_back(record.bytes);
        }
        return out;
    };
    MultiFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    unsigned char unit = 0;
    // 64 is the number under which the A/D input part holds a unit. The first half of the test
    // needs it to hold none.
    ASSERT_FALSE(f.units().seekUsed(64, unit));
    (void)f.common().set(1, 40, true);
    EXPECT_TRUE(connectRecords(f).empty());

    f.quietly(
        [&]
        {
            // Unit 3 goes first to 127, the number seen in release records, and then to 64.
            f.units().use(3, 127);
            f.units().use(3, 64);
        });
    (void)f.common().set(2, 40, true);
    EXPECT_EQ(connectRecords(f),
              (std::vector<Bytes>{{0x00, f.units().tgiParameterCode(3), 0x00, 0x00, 0, 0, 0, 2}}));
}

TEST(MultiCommonUpdater, KnobAndSliderShareOneByte)
{
    MultiFixture f;
    f.setState(StmcSrv::StateTyp_GeneralMulti);
    // Leaf 33 fills the high half of the shared byte and leaf 2 the low half: 2 and 3 give 0x23.
    // Setting leaf 33 to 1 then gives 0x13, which shows that the other half is kept.
    f.quietly([&] { (void)f.common().set(2, 33, true); });
    (void)f.common().set(3, 2, true);
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x36, 0x00, 0x1E, {0x23})});
    f.bridge->clear();
    (void)f.common().set(1, 33, true);
    EXPECT_EQ(f.bridge->messages(), std::vector<Bytes>{change(0x36, 0x00, 0x1E, {0x13})});
}

TEST(MultiEffectUpdater, BypassedReverbTemplateAndWhereTheMarkGoes)
{
    MultiFixture f;
    f.setState(StmcSrv::StateTyp_GeneralVoice);
    CMA::ReverbNode& reverb = f.multi().reverb;
    // Initializing on a type change is off during this test, and its last line turns it on again
    // so that the spec is not left altered.
    reverb.spec.enableInitAtChangeType(false);
    f.quietly([&] { (void)f.additional().bypass.param8.set(1, 0, true); });
    reverb.spec.enableInitAtChangeType(false);
    (void)reverb.param16.set(1, 4, true);
    ASSERT_EQ(f.bridge->tg.size(), 1u);
    // With the reverb bypassed, the last two bytes hold 0x8000 in place of the value 1 just set.
    EXPECT_EQ(Bytes(f.bridge->tg[0].bytes.begin() + 4, f.bridge->tg[0].bytes.end()),
              (Bytes{0, 0, 0x80, 0x00}));
    // In Voice a reverb change marks part 0's voice, not the multi.
    unsigned char voiceMark = 0;
    (void)f.additional().part(0)->param8.get(voiceMark, 2, false);
    EXPECT_EQ(voiceMark, 1);
    EXPECT_EQ(f.multiEdited(), 0);
    // A multi name change in Voice marks nothing and sends nothing.
    f.bridge->clear();
    (void)f.multi().common.name.setText("Name", false);
    EXPECT_TRUE(f.bridge->midi.empty());
    EXPECT_EQ(f.multiEdited(), 0);
    reverb.spec.enableInitAtChangeType(true);
}

TEST(MultiEffectUpdater, AddressesByStateAndVoiceType)
{
    // The high address byte follows the state, and in Voice also the kind of voice on part 0: 0x40
    // for a normal voice, 0x46 for a drum voice. The rest stays 02 23. In the demo state nothing
    // is sent.
    const struct
    {
        unsigned int state;
        bool drum;
        std::vector<Bytes> messages;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralPerformance, false, {change(0x30, 0x02, 0x23, {0x10})}},
        {StmcSrv::StateTyp_GeneralMulti, false, {change(0x36, 0x02, 0x23, {0x10})}},
        {StmcSrv::StateTyp_GeneralVoice, false, {change(0x40, 0x02, 0x23, {0x10})}},
        {StmcSrv::StateTyp_GeneralVoice, true, {change(0x46, 0x02, 0x23, {0x10})}},
        {StmcSrv::StateTyp_GeneralDemo, false, {}},
    };
    for (const auto& row : rows)
    {
        MultiFixture f;
        f.setState(row.state);
        if (row.drum)
            f.quietly([&] { f.assistant->getCoreModel().voice(0)->initialize(1, false); });
        // Chorus "param8" leaf 0.
        (void)f.multi().chorus.param8.set(0x10, 0, true);
        EXPECT_EQ(f.bridge->messages(), row.messages) << row.state;
    }
}

} // namespace multi_updater_test
