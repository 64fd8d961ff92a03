// The bulk table: the blocks that answer a request, the open sequence and the pairing of blocks and footers.

#include <gtest/gtest.h>

#include "BdaTestSupport.h"

namespace bulk_table_test
{

namespace
{

class BulkTable : public BdaTest::EngineTest
{
protected:
    // The engine has to exist before table() is called, because table() dereferences it. The
    // fixture is built anew for each test, so no test starts with a header that another one
    // opened.
    BulkTable() { makeEngine(); }
    BDA::BulkTable& table() { return engine->table(); }

    // The request list's addresses as hi mid lo words, or nothing for −1.
    int list(unsigned char hi, unsigned char mid, unsigned char lo, std::vector<unsigned int>& out)
    {
        BDA::BulkTable::BlockList blocks;
        const int result = table().getBulkBlockHolderForBulkReq(BDA::Address(hi, mid, lo), blocks);
        // Cleared on failure too, so a refused request leaves out empty instead of holding the
        // addresses of an earlier call.
        out.clear();
        for (BDA::BulkBlock* b : blocks)
            out.push_back(b->getHi() << 16 | b->getMid() << 8 | b->getLo());
        return result;
    }
};

// One edit buffer group. The field blocks counts the header and the footer as well. Addresses are
// packed the way list() packs them, so 40 00 00 is 0x400000.
struct RequestRow
{
    const char* name;
    unsigned char mid;
    std::size_t blocks;
    unsigned int second; // the first data block after the header
    unsigned int beforeFooter;
};

class RequestLists : public BulkTable, public testing::WithParamInterface<RequestRow>
{
};

} // namespace

TEST_P(RequestLists, HeaderFirstTheGroupInTableOrderFooterLast)
{
    const RequestRow& row = GetParam();
    std::vector<unsigned int> blocks;
    ASSERT_EQ(list(0x0E, row.mid, 0x00, blocks), 0);
    // Stops here on a wrong count, since the lines below index the second block and the one before
    // the footer; on an empty list size() - 2 would wrap around.
    ASSERT_EQ(blocks.size(), row.blocks);
    // The shift binds tighter than the or, so mid 0F gives 0E0F00 for the header and 0F0F00 for
    // the footer. The two differ in hi alone, which is how they pair up.
    EXPECT_EQ(blocks.front(), 0x0E0000u | row.mid << 8);
    EXPECT_EQ(blocks[1], row.second);
    EXPECT_EQ(blocks[blocks.size() - 2], row.beforeFooter);
    EXPECT_EQ(blocks.back(), 0x0F0000u | row.mid << 8);
}

INSTANTIATE_TEST_SUITE_P(EditBuffers, RequestLists,
                         testing::Values(RequestRow{"Multi", 0x5F, 43, 0x360000, 0x394000},
                                         RequestRow{"NormalVoice", 0x0F, 26, 0x400000, 0x420700},
                                         RequestRow{"DrumVoice", 0x2F, 83, 0x460000, 0x474800},
                                         RequestRow{"Performance", 0x4F, 19, 0x300000, 0x354000},
                                         RequestRow{"Master", 0x7F, 7, 0x330000, 0x320300},
                                         RequestRow{"Remote", 0x6F, 15, 0x010000, 0x011B00}),
                         [](const testing::TestParamInfo<RequestRow>& info)
                         { return std::string(info.param.name); });

TEST_F(BulkTable, TheNormalVoiceElementsAlternateOscillatorAndFilter)
{
    std::vector<unsigned int> blocks;
    ASSERT_EQ(list(0x0E, 0x0F, 0x00, blocks), 0);
    // Slot 0 is the header, and slots 1 to 8 run from 40 00 00 to 40 30 00. Sixteen slots follow,
    // eight pairs of a 41 and a 42 block, which with the footer makes 1 + 8 + 16 + 1 = 26.
    EXPECT_EQ((std::vector<unsigned int>(blocks.begin() + 8, blocks.begin() + 13)),
              (std::vector<unsigned int>{0x403000, 0x410000, 0x420000, 0x410100, 0x420100}));
}

TEST_F(BulkTable, StandAloneBlocksAreRequestedAloneAndGroupBlocksNot)
{
    std::vector<unsigned int> blocks;
    EXPECT_EQ(list(0x00, 0x00, 0x00, blocks), 0);
    EXPECT_EQ(blocks, std::vector<unsigned int>{0x000000});
    EXPECT_EQ(list(0x71, 0x0A, 0x00, blocks), 0);
    EXPECT_EQ(blocks, std::vector<unsigned int>{0x710A00});
    EXPECT_EQ(list(0x70, 0x20, 0x3F, blocks), 0);
    EXPECT_EQ(blocks, std::vector<unsigned int>{0x70203F});

    testing::internal::CaptureStderr();
    // A voice data block, even under an open voice header, and a footer cannot be asked for alone.
    EXPECT_EQ(list(0x40, 0x00, 0x00, blocks), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not found bulk block ! [ 40 00 00 ]"),
              std::string::npos);
    // Asking for the group also leaves its header open. The voice block, not found before, is now
    // found, and the refusal comes from its type 61 instead; hence the two different reports.
    ASSERT_EQ(list(0x0E, 0x0F, 0x00, blocks), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(list(0x40, 0x00, 0x00, blocks), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("invalid bulk req address ! [ blockType = 61 ]"),
              std::string::npos);
    EXPECT_TRUE(blocks.empty());
    testing::internal::CaptureStderr();
    EXPECT_EQ(list(0x0F, 0x60, 0x00, blocks), -1);
    EXPECT_EQ(list(0x7E, 0x00, 0x00, blocks), -1);
    (void)testing::internal::GetCapturedStderr();
}

TEST_F(BulkTable, DataBlocksAreReachedOnlyUnderTheirOwnHeader)
{
    const BDA::Address voiceCommon(0x40, 0x00, 0x00);
    testing::internal::CaptureStderr();
    // With no header open this address finds nothing. Looking up a header opens its group, after
    // which the same address answers a block, so the order of these calls matters.
    EXPECT_EQ(table().getBulkBlockForBulkDump(voiceCommon), nullptr);

    ASSERT_NE(table().getBulkBlockForBulkDump(BDA::Address(0x0E, 0x0F, 0x00)), nullptr);
    BDA::BulkBlock* block = table().getBulkBlockForBulkDump(voiceCommon);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getExecuter(), engine->creator().getExecuter(2));
    EXPECT_EQ(block->getBulkBlockType(), 61u);

    // A normal-voice element under a drum header.
    ASSERT_NE(table().getBulkBlockForBulkDump(BDA::Address(0x0E, 0x2F, 0x00)), nullptr);
    // The drum header has replaced the voice header as the open one, so the voice element is
    // refused although its own header was opened earlier.
    EXPECT_EQ(table().getBulkBlockForBulkDump(BDA::Address(0x41, 0x00, 0x00)), nullptr);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("BulkTable:"), std::string::npos);
    EXPECT_NE(report.find("error : this footer don't much header! [hi=41, mid=00, lo=00]"), std::string::npos)
        << report;
    // A drum key under it is reached, with its key as index.
    BDA::BulkBlock* key = table().getBulkBlockForBulkDump(BDA::Address(0x47, 0x48, 0x00));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getBulkBlockTypeIndex(), 0x48);
    // Multi blocks need the multi header, master blocks a master header.
    EXPECT_EQ(table().getBulkBlockForBulkDump(BDA::Address(0x36, 0x00, 0x00)), nullptr);
    // Refused because the drum header is still open. The header 0E 70 10 then opens the way to
    // this block, which also belongs to the group of the master edit buffer header 0E 7F 00: both
    // headers lead to the same address.
    EXPECT_EQ(table().getBulkBlockForBulkDump(BDA::Address(0x33, 0x00, 0x00)), nullptr);
    ASSERT_NE(table().getBulkBlockForBulkDump(BDA::Address(0x0E, 0x70, 0x10)), nullptr);
    EXPECT_NE(table().getBulkBlockForBulkDump(BDA::Address(0x33, 0x00, 0x00)), nullptr);
}

TEST_F(BulkTable, AFooterMustMatchTheOpenHeader)
{
    ASSERT_NE(table().getBulkBlockForBulkDump(BDA::Address(0x0E, 0x0F, 0x00)), nullptr);
    // The edit buffer has no footer with lo 01.
    EXPECT_EQ(table().getBulkBlockForBulkDump(BDA::Address(0x0F, 0x0F, 0x01)), nullptr);
    // A stored voice's footer for another program, and one of another bank.
    ASSERT_NE(table().getBulkBlockForBulkDump(BDA::Address(0x0E, 0x0A, 0x05)), nullptr);
    testing::internal::CaptureStderr();
    // The first footer differs from the open 0E 0A 05 in lo, the second in mid; either difference
    // is enough for a refusal.
    EXPECT_EQ(table().getBulkBlockForBulkDump(BDA::Address(0x0F, 0x0A, 0x06)), nullptr);
    EXPECT_EQ(table().getBulkBlockForBulkDump(BDA::Address(0x0F, 0x0B, 0x05)), nullptr);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("don't much header! [hi=0f, mid=0a, lo=06]"), std::string::npos) << report;
    EXPECT_NE(report.find("don't much header! [hi=0f, mid=0b, lo=05]"), std::string::npos) << report;
    ASSERT_NE(table().getBulkBlockForBulkDump(BDA::Address(0x0E, 0x0F, 0x00)), nullptr);
    BDA::BulkBlock* footer = table().getBulkBlockForBulkDump(BDA::Address(0x0F, 0x0F, 0x00));
    ASSERT_NE(footer, nullptr);
    // This footer has a type of its own, 22, where a remote footer answers its header's type 16.
    EXPECT_EQ(footer->getBulkBlockType(), 22u);
    EXPECT_EQ(footer->getExecuter(), engine->creator().getExecuter(BDA::BulkExecuterCreator::Footer));
}

// Bank types of a multi part by its bank select, typed from the bank table.
TEST_F(BulkTable, APartsBankSelectGivesItsBankType)
{
    struct Row
    {
        unsigned char msb, lsb;
        BDA::MixPartBankType bank;
    };
    // The first byte does not settle the type alone: under 3F, the second bytes 00 and 0B are
    // normal, 20 and 28 drum and 3C mixing.
    for (const Row& row : {Row{0x3F, 0x00, BDA::MixPartBank_Normal}, Row{0x3F, 0x0B, BDA::MixPartBank_Normal},
                           Row{0x00, 0x00, BDA::MixPartBank_Normal}, Row{0x7F, 0x00, BDA::MixPartBank_Drum},
                           Row{0x3F, 0x20, BDA::MixPartBank_Drum}, Row{0x3F, 0x28, BDA::MixPartBank_Drum},
                           Row{0x3F, 0x3C, BDA::MixPartBank_Mixing}})
    {
        setPartBank(5, row.msb, row.lsb);
        EXPECT_EQ(table().getMixPartBankType(5), row.bank) << std::hex << int(row.msb) << " " << int(row.lsb);
    }
    // Index 16 answers None, so it cannot be mistaken for a part on a normal bank.
    EXPECT_EQ(table().getMixPartBankType(16), BDA::MixPartBank_None);
}

TEST_F(BulkTable, APartOnTheUntransferredBankAnswersThePlaceholder)
{
    setPartBank(3, 0x3F, 0x32);
    ASSERT_EQ(table().getMixPartBankType(3), BDA::MixPartBank_NotTransferred);
    BDA::BulkBlock* block = table().getBulkBlockForBulkDump(BDA::Address(0x0E, 0x30, 0x03));
    // The lo byte 03 selects part 3. The answer is a block and not null, so a caller that tests
    // for null alone would take it for a usable header; it has to compare with getDummyBlock()
    // too.
    EXPECT_EQ(block, table().getDummyBlock());
    // The current header has type 0 afterwards: the placeholder opens no group.
    EXPECT_EQ(table().getCurrentHeader().getBulkBlockType(), 0u);
    std::vector<unsigned int> blocks;
    // The request succeeds with an empty list, unlike the -1 of a refused address, so a caller
    // must be ready for a result of 0 with nothing to send.
    EXPECT_EQ(list(0x0E, 0x30, 0x03, blocks), 0);
    EXPECT_TRUE(blocks.empty());
}

TEST_F(BulkTable, TheTablesListsHoldTheirRows)
{
    using L = BDA::BulkTable;
    // The group lists leave out header and footer, so each is two shorter than the matching
    // request: 24 against 26 for the normal voice, 81 against 83 for the drum voice.
    EXPECT_EQ(table().getList(L::List_NormalVoice).size(), 24u);
    EXPECT_EQ(table().getList(L::List_DrumVoice).size(), 81u);
    EXPECT_EQ(table().getList(L::List_Multi).size(), 41u);
    EXPECT_EQ(table().getList(L::List_Performance).size(), 17u);
    EXPECT_EQ(table().getList(L::List_Master).size(), 5u);
    EXPECT_EQ(table().getList(L::List_Remote).size(), 13u);
    EXPECT_EQ(table().getList(L::List_System).size(), 27u);
    EXPECT_EQ(table().getList(L::List_EditorName).size(), 81u);
    EXPECT_EQ(table().getList(L::List_Favorite).size(), 16u);
    EXPECT_EQ(table().getList(L::List_ScreenCapture).size(), 1u);
    // 8 x 128 + 128 + 4 x 128 + 1 + 64 + 1 + 32 + 1 + 16 + 16 + 1 + 4 x 128 + 1 + 128 + 1 + 50 + 1.
    EXPECT_EQ(table().getList(L::List_Header).size(), 2489u);
    // As many footers as headers; a header row added without its footer breaks this equality.
    EXPECT_EQ(table().getList(L::List_Footer).size(), 2489u);
    // Remote footers keep their header's type.
    BDA::BulkBlock* remote = BDA::BulkTable::getBulkBlockFromHolder(table().getList(L::List_Footer),
                                                                    BDA::Address(0x0F, 0x60, 0x31));
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->getBulkBlockType(), 16u);
    // The favourite of bank 12 (71 0A 00 is the user bank 8).
    BDA::BulkBlock* favourite = BDA::BulkTable::getBulkBlockFromHolder(table().getList(L::List_Favorite),
                                                                       BDA::Address(0x71, 0x0A, 0x00));
    ASSERT_NE(favourite, nullptr);
    EXPECT_EQ(favourite->getExecuter(), engine->creator().getExecuter(71));
    EXPECT_EQ(favourite->getBulkBlockSize(), 128u);
}

// A received address finds the first block its list holds for it, in every list a dump reaches without an
// open header, and a header address its header block (a multi-part header whose part voice is not sent
// answers the placeholder). Addresses no list holds find nothing.
TEST_F(BulkTable, EveryListedAddressFindsTheFirstBlockListedForIt)
{
    using L = BDA::BulkTable;
    // Searches by address and does not simply expect the block at hand: if two rows of a list
    // share an address, the lookup has to answer the earlier one for both.
    const auto firstListed = [](const L::BlockList& list, const BDA::BulkBlock& block)
    {
        for (BDA::BulkBlock* candidate : list)
        {
            if (candidate->getHi() == block.getHi() && candidate->getMid() == block.getMid() &&
                candidate->getLo() == block.getLo())
                return candidate;
        }
        // The cast gives both returns the type BulkBlock*, which the lambda's deduced return type
        // needs. The loops below pass a block out of the same list, so for them the search ends
        // before this point.
        return static_cast<BDA::BulkBlock*>(nullptr);
    };
    for (const L::ListId id :
         {L::List_System, L::List_FileDump, L::List_ScreenCapture, L::List_EditorName, L::List_Favorite})
    {
        const L::BlockList& list = table().getList(id);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(list.empty()) << "list " << id;
        for (BDA::BulkBlock* block : list)
        {
            const BDA::Address address(block->getHi(), block->getMid(), block->getLo());
            EXPECT_EQ(table().getBulkBlockForBulkDump(address), firstListed(list, *block))
                << "list " << id << " address " << int(block->getHi()) << " " << int(block->getMid()) << " "
                << int(block->getLo());
        }
    }
    std::size_t headers = 0;
    for (BDA::BulkBlock* block : table().getList(L::List_Header))
    {
        const BDA::Address address(block->getHi(), block->getMid(), block->getLo());
        BDA::BulkBlock* found = table().findBulkDumpHeader(address);
        if (found == table().getDummyBlock())
            continue;
        ++headers;
        EXPECT_EQ(found, firstListed(table().getList(L::List_Header), *block))
            << "header " << int(block->getMid()) << " " << int(block->getLo());
    }
    // Guards against a loop that skipped too much: of the 2489 headers at most 488 may answer the
    // placeholder.
    EXPECT_GT(headers, 2000u);
    // Makes the lookups below start with no header open, so their result does not depend on what
    // the loops above left behind.
    table().clearCurrentHeader();
    EXPECT_EQ(table().getBulkBlockForBulkDump(BDA::Address(0x00, 0x7F, 0x7F)), nullptr);
    EXPECT_EQ(table().findBulkDumpHeader(BDA::Address(0x0E, 0x7E, 0x7F)), nullptr);
    EXPECT_EQ(table().getBulkBlockForBulkDump(BDA::Address(0x71, 0x7F, 0x00)), nullptr);
}

} // namespace bulk_table_test
