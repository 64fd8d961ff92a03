// Master and remote template blocks: zone bits, names of every width, the controller series, refusals, and
// whole groups requested from the engine and sent back to it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BlockTestSupport.h"
#include "cma/MasterParameterModel.h"
#include "cma/RemoteParameterModel.h"

namespace master_remote_blocks_test
{

namespace
{

using BdaTest::Bytes;

// Each slot goes with one block type in the tests below: 43 with 106, 44 with 107, 45 with 109 and
// 46 with 110.
constexpr std::size_t MasterCommonSlot = 43;
constexpr std::size_t MasterZoneSlot = 44;
constexpr std::size_t RemoteCommonSlot = 45;
constexpr std::size_t RemoteControllerSlot = 46;

using BdaTest::text;

class MasterRemoteBlocks : public BdaTest::BlockTest
{
protected:
    MasterRemoteBlocks()
    {
        // The live edit buffers start as the instrument's: every leaf in its range.
        core.master()->initialize(false);
        core.remote()->initialize(false);
    }

    // Both accessors return references into core, so a leaf read after put() shows what the block
    // wrote, and a leaf changed with set8() is what the next take() reads.
    CMA::MasterParameterModel& master() { return *core.master(); }
    CMA::RemoteParameterModel& remote() { return *core.remote(); }
};

} // namespace

TEST_F(MasterRemoteBlocks, ZoneByteZeroPacksTheChannelAndTwoSwitches)
{
    BDA::BulkExecuter& zone = executer(MasterZoneSlot, 0x32, 0x02, 107, 2);
    Bytes block(16, 0);
    // Taking the block first fills it with the zone's present values, so the put below changes
    // byte 0 and sends the other fifteen back as they were.
    ASSERT_EQ(take(zone, block), BDA::BDA_SUCCESS);
    // 0x3A is 0011 1010: the low nibble holds channel 10, and bits 4 and 5 are the two switches,
    // both on.
    block[0] = 0x3A;
    ASSERT_EQ(put(zone, block), BDA::BDA_SUCCESS);
    auto& leaves = master().zone.getElement(2)->param8;
    EXPECT_EQ(get8(leaves, 0), 10); // Transmit Channel
    EXPECT_EQ(get8(leaves, 1), 1);  // MIDI Switch
    EXPECT_EQ(get8(leaves, 2), 1);  // TG Switch

    Bytes back(16, 0);
    ASSERT_EQ(take(zone, back), BDA::BDA_SUCCESS);
    EXPECT_EQ(back[0], 0x3A);
}

TEST_F(MasterRemoteBlocks, ZoneTransmitSwitchesSitAtTheirBitsAndTransmitBcTravelsNowhere)
{
    BDA::BulkExecuter& zone = executer(MasterZoneSlot, 0x32, 0x01, 107, 1);
    auto& leaves = master().zone.getElement(1)->param8;
    Bytes block(16, 0);
    ASSERT_EQ(take(zone, block), BDA::BDA_SUCCESS);
    block[11] = 0x04; // bit 2: Transmit RB only
    block[13] = 0x08; // bit 3 carries nothing
    // Leaf 27 is cleared first, so a put that did carry bit 3 of byte 13 would show up as a 1.
    set8(leaves, 27, 0);
    ASSERT_EQ(put(zone, block), BDA::BDA_SUCCESS);
    EXPECT_EQ(get8(leaves, 16), 1); // Transmit RB
    EXPECT_EQ(get8(leaves, 14), 0); // Transmit Bank Select for MIDI
    EXPECT_EQ(get8(leaves, 15), 0); // Transmit Program Change for MIDI
    EXPECT_EQ(get8(leaves, 12), 0);
    EXPECT_EQ(get8(leaves, 13), 0);
    EXPECT_EQ(get8(leaves, 24), 0);
    EXPECT_EQ(get8(leaves, 27), 0); // Transmit BC untouched

    // Now the other direction: with the leaf at 1, the bit must still be clear in the block that
    // is taken.
    set8(leaves, 27, 1);
    Bytes back(16, 0);
    ASSERT_EQ(take(zone, back), BDA::BDA_SUCCESS);
    EXPECT_EQ(back[11], 0x04);
    EXPECT_EQ(back[13] & 0x08, 0);
    EXPECT_EQ(back[5], 0);
}

TEST_F(MasterRemoteBlocks, MasterCommonCarriesNameBytesAndTheNibblePair)
{
    BDA::BulkExecuter& common = executer(MasterCommonSlot, 0x33, 0x00, 106);
    Bytes block(32, 0);
    ASSERT_EQ(take(common, block), BDA::BDA_SUCCESS);
    const std::string name = "Stage Left";
    // The name field is the first twenty bytes. Clearing it removes the old name, so the ten
    // characters of the new one are followed by ten zeros.
    std::fill(block.begin(), block.begin() + 20, 0);
    std::copy(name.begin(), name.end(), block.begin());
    // The low nibble goes to leaf 5 and the high nibble to leaf 6.
    block[30] = 0x21; // knob function 1, slider function 2
    ASSERT_EQ(put(common, block), BDA::BDA_SUCCESS);
    EXPECT_EQ(text(master().common.nameLeaf), name);
    EXPECT_EQ(get8(master().common.param8, 5), 1);
    EXPECT_EQ(get8(master().common.param8, 6), 2);

    Bytes back(32, 0x00);
    ASSERT_EQ(take(common, back), BDA::BDA_SUCCESS);
    // The whole block is compared, so the bytes that were taken and sent back unchanged must
    // survive as well.
    EXPECT_EQ(back, block);
}

TEST_F(MasterRemoteBlocks, RemoteNamesFillTheirFieldsAndTheLastControllerIsEleven)
{
    BDA::BulkExecuter& common = executer(RemoteCommonSlot, 0x01, 0x00, 109);
    Bytes block(27, 0);
    ASSERT_EQ(take(common, block), BDA::BDA_SUCCESS);
    // Thirteen characters fill bytes 0 to 12 completely. No zero ends the name, and the next field
    // starts right behind it at byte 13, so reading must stop at the field's width.
    const std::string thirteen = "ThirteenChars";
    std::copy(thirteen.begin(), thirteen.end(), block.begin());
    const std::string vsti = "Synth";
    // The second name has twelve bytes, 13 to 24; five characters leave seven zeros.
    std::fill(block.begin() + 13, block.begin() + 25, 0);
    std::copy(vsti.begin(), vsti.end(), block.begin() + 13);
    ASSERT_EQ(put(common, block), BDA::BDA_SUCCESS);
    EXPECT_EQ(text(remote().common.templateName), thirteen);
    EXPECT_EQ(text(remote().common.vstiName), vsti);
    Bytes back(27, 0x00);
    ASSERT_EQ(take(common, back), BDA::BDA_SUCCESS);
    EXPECT_EQ(back, block);

    // Controllers count from 0 and their middle address byte is 0x10 plus the index: 0x10 + 11 =
    // 0x1B.
    BDA::BulkExecuter& controller = executer(RemoteControllerSlot, 0x01, 0x1B, 110, 11);
    Bytes row(26, 0);
    ASSERT_EQ(take(controller, row), BDA::BDA_SUCCESS);
    // Nine characters fill the identifier field, bytes 0 to 8, again without a closing zero. The
    // label's field is the fifteen bytes from 9 to 23.
    const std::string id = "CutoffId1";
    const std::string label = "Filter Cutoff";
    std::copy(id.begin(), id.end(), row.begin());
    std::fill(row.begin() + 9, row.begin() + 24, 0);
    std::copy(label.begin(), label.end(), row.begin() + 9);
    ASSERT_EQ(put(controller, row), BDA::BDA_SUCCESS);
    EXPECT_EQ(text(remote().controllers.getElement(11)->parameterId), id);
    EXPECT_EQ(text(remote().controllers.getElement(11)->parameterName), label);
    // The neighbouring controller must not have received the label, which a wrong index would
    // cause.
    EXPECT_EQ(text(remote().controllers.getElement(10)->parameterName).find(label), std::string::npos);
}

TEST_F(MasterRemoteBlocks, AMissingModelOrAWrongLengthChangesNothing)
{
    creator->sharedState().serverModel = false; // no temporary model was given
    struct Row
    {
        std::size_t slot;
        unsigned char hi, mid;
        BDA::BulkBlockType type;
        const char* text;
    };
    const Row missing[] = {{MasterCommonSlot, 0x33, 0x00, 106, "Temporary Model is NULL !!!"},
                           {MasterZoneSlot, 0x32, 0x00, 107, "error :model is NULL !"},
                           {RemoteCommonSlot, 0x01, 0x00, 109, "Temporary Model is NULL !!!"},
                           {RemoteControllerSlot, 0x01, 0x10, 110, "Temporary Model is NULL !!!"}};
    for (const Row& row : missing)
    {
        BDA::BulkExecuter& e = executer(row.slot, row.hi, row.mid, row.type);
        // The block has the length the executer asks for, so the missing model is the one reason
        // left for the refusal.
        Bytes block(e.getDataSize(), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(put(e, block), BDA::BDA_ERROR_ALL);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(row.text), std::string::npos) << row.text;
    }

    // The flag sits in state shared through the creator. It must be set again before the length
    // cases, which expect BDA_ERROR_MSG_SIZE instead of BDA_ERROR_ALL.
    creator->sharedState().serverModel = true;
    // The messages give lengths in hexadecimal: 20 and 1f are 32 and 31 bytes, 1b and 1a are 27
    // and 26.
    const Row wrong[] = {{MasterCommonSlot, 0x33, 0x00, 106,
                          "error : invalid length. (Master Common): correct = [20], data = [1f]"},
                         {MasterZoneSlot, 0x32, 0x00, 107,
                          "error : invalid length. (Master Zone): correct = [10], data = [0f]"},
                         {RemoteCommonSlot, 0x01, 0x00, 109,
                          "error : wrong data length. (Remote Common): Correct = [1b], Data = [1a]"},
                         {RemoteControllerSlot, 0x01, 0x10, 110,
                          "error : wrong data length. (Remote Controller): Correct = [1a], Data = [19]"}};
    // Remembered before the short blocks are sent. Their bytes are 0x0F, so a zone block applied
    // in spite of its length would put 15 into this channel.
    const unsigned char channel = get8(master().zone.getElement(0)->param8, 0);
    for (const Row& row : wrong)
    {
        BDA::BulkExecuter& e = executer(row.slot, row.hi, row.mid, row.type);
        Bytes block(e.getDataSize() - 1, 0x0F);
        testing::internal::CaptureStderr();
        EXPECT_EQ(put(e, block), BDA::BDA_ERROR_MSG_SIZE);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(row.text), std::string::npos) << row.text;
    }
    EXPECT_EQ(get8(master().zone.getElement(0)->param8, 0), channel);
}

// The master edit buffer requested, changed in its name and one zone, sent back, and requested again.
TEST_F(MasterRemoteBlocks, AMasterGroupTravelsBothWays)
{
    makeEngine();
    general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
    std::vector<Bytes> group = requestGroup(0x0E, 0x7F);
    // The count is asserted before messages are changed, so a request that came back incomplete
    // ends the test here.
    ASSERT_EQ(group.size(), 7u);
    // The messages are edited in place, so the last comparison is with the changed group and not
    // with the one first received.
    change(group, 0x33, 0x00, 0, {'D', 'u', 'o'});
    change(group, 0x32, 0x02, 0, {0x3A});
    sendGroup(group);
    // Three characters were overwritten and the rest of the old name stays in the message, so the
    // comparison stops after three.
    EXPECT_EQ(text(master().common.nameLeaf).substr(0, 3), "Duo");
    EXPECT_EQ(get8(master().zone.getElement(2)->param8, 0), 10);
    EXPECT_EQ(requestGroup(0x0E, 0x7F), group);
}

TEST_F(MasterRemoteBlocks, ARemoteGroupTravelsBothWays)
{
    makeEngine();
    std::vector<Bytes> group = requestGroup(0x0E, 0x6F);
    ASSERT_EQ(group.size(), 15u);
    // All thirteen bytes of the name are given here. The zeros wipe out the old name, which is why
    // the whole text can be compared below.
    change(group, 0x01, 0x00, 0, {'D', 'A', 'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Byte 24 follows the nine identifier and fifteen label bytes, 9 + 15 = 24, and lands in leaf
    // 0 of the controller's param8.
    change(group, 0x01, 0x1B, 24, {0x4A});
    sendGroup(group);
    EXPECT_EQ(text(remote().common.templateName), "DAW");
    EXPECT_EQ(get8(remote().controllers.getElement(11)->param8, 0), 0x4A);
    // A second request must return the edited group, which shows that the model kept both changes
    // and that the other messages came through unaltered.
    EXPECT_EQ(requestGroup(0x0E, 0x6F), group);
}

} // namespace master_remote_blocks_test
