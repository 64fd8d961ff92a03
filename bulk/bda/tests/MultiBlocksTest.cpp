// Multi and performance blocks: the insertion flags of the common block, the part's bank correction, the
// gaps of the part layout, the two-byte values, the effect blocks, refusals and whole groups sent back.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "BlockTestSupport.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/EffectNode.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"

namespace multi_blocks_test
{

namespace
{

using BdaTest::Bytes;
using BdaTest::text;

constexpr std::size_t MultiCommonSlot = 21;
constexpr std::size_t MultiInsASlot = 24;
constexpr std::size_t MultiArpSlot = 28;
constexpr std::size_t MultiPartSlot = 29;
constexpr std::size_t MultiPartArpSlot = 30;
constexpr std::size_t PerfCommonSlot = 32;
constexpr std::size_t PerfPartSlot = 40;
constexpr std::size_t NormalVoiceRevSlot = 3;

constexpr unsigned short InsertionSwitch = 54;
constexpr unsigned short AdInsertionSwitch = 7;

class MultiBlocks : public BdaTest::BlockTest
{
protected:
    MultiBlocks()
    {
        multi().initialize(false);
        arpeggio().initialize(false, false, true);
    }

    unsigned char insertion(unsigned short part) { return get8(multi().part(part)->param8, InsertionSwitch); }
    unsigned char adInsertion() { return get8(multi().audioInputPart(0)->param8, AdInsertionSwitch); }
    void setInsertion(unsigned short part, unsigned char on)
    {
        set8(multi().part(part)->param8, InsertionSwitch, on);
    }
};

} // namespace

TEST_F(MultiBlocks, MultiCommonFlagBytesAllZeroSwitchEveryInsertionOff)
{
    multi().insertionSwitchAllOff(); // at most eight switches are on at once
    setInsertion(0, 1);
    setInsertion(9, 1);
    setInsertion(15, 1);
    set8(multi().audioInputPart(0)->param8, AdInsertionSwitch, 1);
    ASSERT_EQ(insertion(9), 1);
    ASSERT_EQ(insertion(15), 1);
    ASSERT_EQ(adInsertion(), 1);
    BDA::BulkExecuter& common = executer(MultiCommonSlot, 0x36, 0x00, 82);
    Bytes block = taken(common);
    EXPECT_EQ(block[80] & 0x01, 0x01); // part 1 goes out on
    EXPECT_EQ(block[79] & 0x04, 0x04); // part 10
    EXPECT_EQ(block[78] & 0x22, 0x22); // part 16 and the A/D part
    block[78] = block[79] = block[80] = 0;
    ASSERT_EQ(put(common, block), BDA::BDA_SUCCESS);
    for (unsigned short part = 0; part < 16; ++part)
        EXPECT_EQ(insertion(part), 0) << part;
    EXPECT_EQ(adInsertion(), 0);

    // Set again from the flags: part 15 (byte 78 bit 0), part 8 (byte 79 bit 0), part 7 (byte 80 bit 6).
    block[78] = 0x01;
    block[79] = 0x01;
    block[80] = 0x40;
    ASSERT_EQ(put(common, block), BDA::BDA_SUCCESS);
    EXPECT_EQ(insertion(14), 1);
    EXPECT_EQ(insertion(7), 1);
    EXPECT_EQ(insertion(6), 1);
    EXPECT_EQ(insertion(0), 0);
    EXPECT_EQ(insertion(15), 0);
}

TEST_F(MultiBlocks, PerformanceCommonSetsFourPartsAndTheAdPartAndTheRestEndOff)
{
    multi().insertionSwitchAllOff();
    setInsertion(10, 1);
    setInsertion(4, 1);
    ASSERT_EQ(insertion(10), 1);
    BDA::BulkExecuter& common = executer(PerfCommonSlot, 0x30, 0x00, 94);
    Bytes block = taken(common);
    block[80] = 0x7A; // bits 1 and 3 are parts 2 and 4; bits 4-6 carry nothing in a performance
    block[79] = 0x7F; // not a performance byte
    block[78] = 0x23; // bit 5: the A/D part; bits 0 and 1 carry nothing in a performance
    ASSERT_EQ(put(common, block), BDA::BDA_SUCCESS);
    EXPECT_EQ(insertion(0), 0);
    EXPECT_EQ(insertion(1), 1);
    EXPECT_EQ(insertion(2), 0);
    EXPECT_EQ(insertion(3), 1);
    for (unsigned short part = 4; part < 16; ++part)
        EXPECT_EQ(insertion(part), 0) << part;
    EXPECT_EQ(adInsertion(), 1);

    Bytes back = taken(common);
    EXPECT_EQ(back[80], 0x0A);
    EXPECT_EQ(back[79], 0x00);
    EXPECT_EQ(back[78], 0x20);
}

TEST_F(MultiBlocks, APartBankTheInstrumentDoesNotHoldKeepsThePartsBankAndLimitsTheProgram)
{
    // Part 2 on the preset drum bank 3F 20 (programs 0 to 63).
    auto& voice = multi().part(2)->voice;
    set8(voice, 0, 0x3F);
    set8(voice, 1, 0x20);
    set8(voice, 2, 5);
    BDA::BulkExecuter& part = executer(MultiPartSlot, 0x37, 0x02, 90, 2);
    Bytes block = taken(part);
    block[1] = 0x3F;
    block[2] = 0x7E;
    block[3] = 0x7F;
    ASSERT_EQ(put(part, block), BDA::BDA_SUCCESS);
    EXPECT_EQ(get8(voice, 0), 0x3F);
    EXPECT_EQ(get8(voice, 1), 0x20);
    EXPECT_EQ(get8(voice, 2), 63);

    // A bank the instrument holds is taken with its program.
    block[1] = 0x3F;
    block[2] = 0x01;
    block[3] = 0x7F;
    ASSERT_EQ(put(part, block), BDA::BDA_SUCCESS);
    EXPECT_EQ(get8(voice, 1), 0x01);
    EXPECT_EQ(get8(voice, 2), 127);
}

TEST_F(MultiBlocks, APartRequestLeavesTheUncarriedBytesZero)
{
    Bytes block(63, 0);
    ASSERT_EQ(take(executer(MultiPartSlot, 0x37, 0x05, 90, 5), block), BDA::BDA_SUCCESS);
    for (const std::size_t gap : {0, 16, 21, 24, 30, 45, 48, 52, 60})
        EXPECT_EQ(block[gap], 0) << gap;
    EXPECT_EQ(block[32] & 0x83, 0); // bits 0, 1, 7
    EXPECT_EQ(block[33] & 0x90, 0); // bits 4, 7
    EXPECT_EQ(block[34] & 0x80, 0); // bit 7

    // A performance part fills bytes 0 ("Part Switch") and 30 ("Split Hi/Lo").
    set8(multi().part(1)->param8, 0, 1);
    set8(multi().part(1)->param8, 55, 1);
    Bytes perf(63, 0);
    ASSERT_EQ(take(executer(PerfPartSlot, 0x31, 0x01, 102, 1), perf), BDA::BDA_SUCCESS);
    EXPECT_EQ(perf[0], 1);
    EXPECT_EQ(perf[30], 1);
}

TEST_F(MultiBlocks, TwoByteValuesTravelAsSevenBitPairs)
{
    // Tempo 300 in the arpeggio common block: 02 2C.
    BDA::BulkExecuter& arp = executer(MultiArpSlot, 0x36, 0x30, 89);
    Bytes block = taken(arp);
    block[1] = 0x02;
    block[2] = 0x2C;
    ASSERT_EQ(put(arp, block), BDA::BDA_SUCCESS);
    unsigned short tempo = 0;
    arpeggio().common.param16.currentElement = 0;
    (void)arpeggio().common.param16.get(tempo, 0, false);
    EXPECT_EQ(tempo, 300);
    const Bytes tempoBack = taken(arp);
    EXPECT_EQ(tempoBack[1], 0x02);
    EXPECT_EQ(tempoBack[2], 0x2C);

    // "Velocity Rate" of part arpeggio 4, an 8-bit leaf, as 01 48 = 200.
    BDA::BulkExecuter& partArp = executer(MultiPartArpSlot, 0x38, 0x04, 91, 4);
    Bytes row = taken(partArp);
    row[18] = 0x01;
    row[19] = 0x48;
    ASSERT_EQ(put(partArp, row), BDA::BDA_SUCCESS);
    EXPECT_EQ(get8(arpeggio().parts.getElement(4)->param8, 15), 200);
    const Bytes back = taken(partArp);
    EXPECT_EQ(back[18], 0x01);
    EXPECT_EQ(back[19], 0x48);
}

TEST_F(MultiBlocks, AVoiceReverbBlockChangesTheMultisReverb)
{
    BDA::BulkExecuter& reverb = executer(NormalVoiceRevSlot, 0x40, 0x01, 62);
    Bytes block = taken(reverb);
    block[35] = block[35] == 0x40 ? 0x41 : 0x40; // Reverb Return
    ASSERT_EQ(put(reverb, block), BDA::BDA_SUCCESS);
    EXPECT_EQ(get8(multi().reverb.param8, 0), block[35]);
}

TEST_F(MultiBlocks, RefusalsComeBeforeAnyLeafMoves)
{
    BDA::BulkExecuter& ins = executer(MultiInsASlot, 0x36, 0x03, 84);
    Bytes block(35, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(put(ins, block), BDA::BDA_ERROR_ALL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Multi AD Part Ins Block Error !"),
              std::string::npos);

    const std::string name = text(multi().common.name);
    Bytes shortCommon(80, 'Z');
    testing::internal::CaptureStderr();
    EXPECT_EQ(put(executer(MultiCommonSlot, 0x36, 0x00, 82), shortCommon), BDA::BDA_ERROR_MSG_SIZE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Wrong data length. (Multi Common): Correct = [51], Data = [50]"),
              std::string::npos);
    EXPECT_EQ(text(multi().common.name), name);

    creator->sharedState().serverModel = false; // no temporary model
    Bytes part(63, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(put(executer(MultiPartSlot, 0x37, 0x00, 90), part), BDA::BDA_ERROR_ALL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Temporary Model is NULL !!!"), std::string::npos);
}

// The multi edit buffer requested in Multi mode, changed, sent back and requested again.
TEST_F(MultiBlocks, AMultiGroupTravelsBothWays)
{
    makeEngine();
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    // The scratch core's effect types are not the instrument's until a group has set them once.
    sendGroup(requestGroup(0x0E, 0x5F));
    std::vector<Bytes> group = requestGroup(0x0E, 0x5F);
    ASSERT_EQ(group.size(), 43u);
    change(group, 0x36, 0x00, 0, {'S', 'p', 'l', 'i', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    change(group, 0x37, 0x03, 15, {0x20}); // part 4 pan
    change(group, 0x38, 0x0F, 18, {0x01, 0x48});
    sendGroup(group);
    EXPECT_EQ(text(multi().common.name), "Split");
    EXPECT_EQ(get8(multi().part(3)->param8, 12), 0x20);
    expectSameGroup(requestGroup(0x0E, 0x5F), group);
}

TEST_F(MultiBlocks, APerformanceGroupTravelsBothWays)
{
    makeEngine();
    general.changeState(StmcSrv::StateTyp_GeneralPerformance);
    sendGroup(requestGroup(0x0E, 0x4F));
    std::vector<Bytes> group = requestGroup(0x0E, 0x4F);
    ASSERT_EQ(group.size(), 19u);
    change(group, 0x30, 0x00, 56, {0x50}); // volume
    change(group, 0x31, 0x02, 0, {0x00});  // part 3 off
    sendGroup(group);
    EXPECT_EQ(get8(multi().common.param8, 21), 0x50);
    expectSameGroup(requestGroup(0x0E, 0x4F), group);
}

// A master EQ block arrives as it was sent whatever EQ shape the model held: the low frequency comes before
// the low shape in the block, and the model's correction (a frequency below 10 under "peak" becomes 10) must
// not act on it while the block loads. Leaves 1 and 3 ("EQ Low Frequency", "EQ Low Shape") travel in bytes
// 1 and 3; shape 0 is "shelv", 1 "peak".
struct EqRow
{
    const char* name;
    std::size_t slot;
    unsigned char hi, mid;
    BDA::BulkBlockType type;
    CMA::MasterEqNode& (*node)(CMA::CoreModel&);
};

void PrintTo(const EqRow& row, std::ostream* out)
{
    *out << row.name;
}

class MasterEqBlock : public BdaTest::BlockTest, public ::testing::WithParamInterface<EqRow>
{
protected:
    MasterEqBlock() { multi().initialize(false); }
    CMA::MasterEqNode& eq() { return GetParam().node(core); }
};

TEST_P(MasterEqBlock, ArrivesAsSentWhateverShapeTheModelHeld)
{
    const EqRow& row = GetParam();
    constexpr unsigned short lowFrequency = 1;
    constexpr unsigned short lowShape = 3;
    for (const unsigned char held : {0, 1})
    {
        SCOPED_TRACE(held == 1 ? "model held peak" : "model held shelv");
        set8(eq().param8, lowShape, held);
        set8(eq().param8, lowFrequency, 0x20);
        BDA::BulkExecuter& e = executer(row.slot, row.hi, row.mid, row.type);
        Bytes sent = taken(e);
        sent[1] = 0x04;
        sent[3] = 0x00;
        Bytes block = sent;
        ASSERT_FALSE(BDA::isBulkError(put(e, block)));
        EXPECT_EQ(get8(eq().param8, lowFrequency), 0x04);
        EXPECT_EQ(get8(eq().param8, lowShape), 0x00);
        EXPECT_EQ(taken(e), sent) << "read back";

        // Received again over a model that now holds "peak" from elsewhere.
        set8(eq().param8, lowShape, 1);
        block = sent;
        ASSERT_FALSE(BDA::isBulkError(put(e, block)));
        EXPECT_EQ(taken(e), sent) << "received again";

        // The correction is on again for ordinary edits.
        set8(eq().param8, lowShape, 1);
        set8(eq().param8, lowFrequency, 0x05);
        EXPECT_EQ(get8(eq().param8, lowFrequency), 0x0A);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, MasterEqBlock,
    ::testing::Values(EqRow{"Multi", 26, 0x36, 0x10, 87,
                            [](CMA::CoreModel& c) -> CMA::MasterEqNode& { return c.multi()->masterEq; }},
                      EqRow{"Performance", 37, 0x30, 0x10, 99,
                            [](CMA::CoreModel& c) -> CMA::MasterEqNode& { return c.multi()->masterEq; }},
                      EqRow{"System", 51, 0x00, 0x20, 53,
                            [](CMA::CoreModel& c) -> CMA::MasterEqNode& { return c.system()->masterEq; }}),
    [](const ::testing::TestParamInfo<EqRow>& info) { return std::string(info.param.name); });

} // namespace multi_blocks_test
