// Voice blocks: the EQ of the voice's own multi part, what each voice type's common block leaves alone,
// the controller block's two lengths, break points loaded as received, the oscillator's gaps, wave
// numbers, and whole normal and drum voice groups sent back.

#include <gtest/gtest.h>

#include <string>

#include "BlockTestSupport.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"

namespace voice_blocks_test
{

namespace
{

using BdaTest::Bytes;
using BdaTest::text;

constexpr std::size_t NormalCommonSlot = 2;
constexpr std::size_t NormalCtrlSlot = 8;
constexpr std::size_t ElmOscSlot = 10;
constexpr std::size_t ElmFilterSlot = 11;
constexpr std::size_t DrumCommonSlot = 12;
constexpr std::size_t DrumCtrlSlot = 18;
constexpr std::size_t NormalInsASlot = 5;

constexpr unsigned short EqLowGain = 1;

class VoiceBlocks : public BdaTest::BlockTest
{
protected:
    VoiceBlocks()
    {
        multi().initialize(false);
        arpeggio().initialize(false, false, true);
        for (unsigned short part = 0; part < 4; ++part)
            voice(part).initialize(0);
    }

    void setVoicePart(unsigned char part) { creator->sharedState().voicePartNum = part; }
};

} // namespace

// The voice common block carries the EQ of the voice's own multi part; before, part 0's was read and
// written whatever the part.
TEST_F(VoiceBlocks, TheCommonBlockCarriesTheEqOfTheVoicesOwnPart)
{
    for (const unsigned char part : {0, 3})
    {
        SCOPED_TRACE(static_cast<int>(part));
        setVoicePart(part);
        set8(multi().part(0)->eq.param8, EqLowGain, 0x40);
        set8(multi().part(3)->eq.param8, EqLowGain, 0x40);
        BDA::BulkExecuter& common = executer(NormalCommonSlot, 0x40, 0x00, 61);
        Bytes block = taken(common);
        block[47] = 0x45;
        ASSERT_EQ(put(common, block), BDA::BDA_SUCCESS);
        const unsigned short other = part == 0 ? 3 : 0;
        EXPECT_EQ(get8(multi().part(part)->eq.param8, EqLowGain), 0x45);
        EXPECT_EQ(get8(multi().part(other)->eq.param8, EqLowGain), 0x40);

        // A request sends the part's EQ, not another part's.
        set8(multi().part(part)->eq.param8, EqLowGain, 0x3A);
        EXPECT_EQ(taken(common)[47], 0x3A);
    }
}

TEST_F(VoiceBlocks, EachVoiceTypesCommonBlockLeavesTheOthersLeavesAlone)
{
    auto& leaves = voice(0).common.param8;
    // Leaves 24-27 and 30-34 travel only in a normal voice's block, 37 and 38 only in a drum voice's.
    const unsigned short normalOnly[] = {24, 25, 26, 27, 30, 31, 32, 33, 34};
    const unsigned short drumOnly[] = {37, 38};
    std::vector<unsigned char> before;
    for (const unsigned short leaf : normalOnly)
        before.push_back(get8(leaves, leaf));

    BDA::BulkExecuter& drum = executer(DrumCommonSlot, 0x46, 0x00, 72);
    Bytes block(74, 0x01);
    std::fill(block.begin(), block.begin() + 20, 'D');
    ASSERT_EQ(put(drum, block), BDA::BDA_SUCCESS);
    for (std::size_t i = 0; i < std::size(normalOnly); ++i)
        EXPECT_EQ(get8(leaves, normalOnly[i]), before[i]) << normalOnly[i];
    EXPECT_EQ(text(voice(0).common.name), std::string(20, 'D'));

    std::vector<unsigned char> drumBefore;
    for (const unsigned short leaf : drumOnly)
        drumBefore.push_back(get8(leaves, leaf));
    BDA::BulkExecuter& normal = executer(NormalCommonSlot, 0x40, 0x00, 61);
    Bytes normalBlock = taken(normal);
    std::fill(normalBlock.begin() + 65, normalBlock.begin() + 82, 0x02);
    ASSERT_EQ(put(normal, normalBlock), BDA::BDA_SUCCESS);
    for (std::size_t i = 0; i < std::size(drumOnly); ++i)
        EXPECT_EQ(get8(leaves, drumOnly[i]), drumBefore[i]) << drumOnly[i];
}

TEST_F(VoiceBlocks, ANormalControllerBlockNeedsItsLfoBytesADrumOneEndsAfterTheSets)
{
    Bytes thirty(30, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(put(executer(NormalCtrlSlot, 0x40, 0x06, 67), thirty), BDA::BDA_ERROR_MSG_SIZE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Wrong data length. (Voice Common Ctrl): Correct = [45], Data = [1e]"),
              std::string::npos);

    BDA::BulkExecuter& drum = executer(DrumCtrlSlot, 0x46, 0x08, 78);
    Bytes sets = taken(drum);
    ASSERT_EQ(sets.size(), 30u);
    sets[28] = sets[28] == 0x50 ? 0x51 : 0x50; // set 6 depth
    const unsigned char lfoPhase = get8(voice(0).common.param8, 57);
    EXPECT_EQ(put(drum, sets), BDA::BDA_SUCCESS);
    EXPECT_EQ(get8(voice(0).common.param8, 56), sets[28]);
    EXPECT_EQ(get8(voice(0).common.param8, 57), lfoPhase);
}

TEST_F(VoiceBlocks, BreakPointsAboveTheCurrentOnesLoadAsReceived)
{
    // Filter cutoff scaling break points 1-4 are leaves 109-112, bytes 36-39.
    auto& element = *voice(0).element(2);
    BDA::BulkExecuter& filter = executer(ElmFilterSlot, 0x42, 0x02, 70, 2);
    Bytes block = taken(filter);
    block[36] = 10;
    block[37] = 20;
    block[38] = 30;
    block[39] = 40;
    ASSERT_EQ(put(filter, block), BDA::BDA_SUCCESS);
    block[36] = 80;
    block[37] = 90;
    block[38] = 100;
    block[39] = 110;
    ASSERT_EQ(put(filter, block), BDA::BDA_SUCCESS);
    EXPECT_EQ(get8(element.param8, 109), 80);
    EXPECT_EQ(get8(element.param8, 110), 90);
    EXPECT_EQ(get8(element.param8, 111), 100);
    EXPECT_EQ(get8(element.param8, 112), 110);
    const Bytes back = taken(filter);
    EXPECT_EQ(Bytes(back.begin() + 36, back.begin() + 40), (Bytes{80, 90, 100, 110}));
}

TEST_F(VoiceBlocks, AnOscillatorRequestLeavesItsGapsZeroAndWaveNumbersTakeTwoBytes)
{
    BDA::BulkExecuter& osc = executer(ElmOscSlot, 0x41, 0x01, 69, 1);
    auto& element = *voice(0).element(1);
    // Every switch on, so that a carried bit would show.
    for (unsigned short leaf = 22; leaf <= 30; ++leaf)
        set8(element.param8, leaf, 1);
    const Bytes block = taken(osc);
    for (const std::size_t gap : {22, 25, 27, 31, 36, 46, 68})
        EXPECT_EQ(block[gap], 0) << gap;
    EXPECT_EQ(block[26], 0x3F);
    EXPECT_EQ(block[28], 0x07);

    Bytes wave = block;
    wave[3] = 0x0B;
    wave[4] = 0x5C;
    ASSERT_EQ(put(osc, wave), BDA::BDA_SUCCESS);
    unsigned short number = 0;
    element.param16.currentElement = 0;
    (void)element.param16.get(number, 0, false);
    EXPECT_EQ(number, 1500);
    const Bytes back = taken(osc);
    EXPECT_EQ(back[3], 0x0B);
    EXPECT_EQ(back[4], 0x5C);
}

TEST_F(VoiceBlocks, AnInsertionRowOfAnotherTypeIsRefused)
{
    Bytes block(35, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(put(executer(NormalInsASlot, 0x40, 0x03, 66), block), BDA::BDA_ERROR_ALL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Ins Block Error !"), std::string::npos);
}

// Whole voice edit buffers in Voice mode: requested, changed, sent back through the temporary voice and
// the footer's reflection, and requested again.
TEST_F(VoiceBlocks, NormalAndDrumVoiceGroupsTravelBothWays)
{
    makeEngine();
    struct Row
    {
        unsigned char mid;
        unsigned char type;
        std::size_t messages;
        unsigned char changedHi, changedMid;
        std::size_t offset;
        unsigned char value;
    };
    const Row rows[] = {{0x0F, 0, 26, 0x41, 0x03, 88, 0x20}, {0x2F, 1, 83, 0x47, 0x10, 16, 0x50}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.mid));
        voice(0).initialize(row.type);
        // The scratch core's effect types are not the instrument's until a group has set them once.
        sendGroup(requestGroup(0x0E, row.mid));
        std::vector<Bytes> group = requestGroup(0x0E, row.mid);
        ASSERT_EQ(group.size(), row.messages);
        change(group, row.changedHi, row.changedMid, row.offset, {row.value});
        sendGroup(group);
        expectSameGroup(requestGroup(0x0E, row.mid), group);
        EXPECT_EQ(voice(0).voiceType(), row.type);
    }
}

} // namespace voice_blocks_test
