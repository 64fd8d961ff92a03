// Favourite blocks: the marks of one voice bank written into and read from the content service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockTestSupport.h"
#include "contsrv/Constants.h"
#include "contsrv/ContentModel.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"

namespace favorite_block_test
{

namespace
{

using BdaTest::Bytes;

// The content server, keeping each catalogue or favourite-file rewrite it is asked for with the marks its
// model holds when the request arrives.
class RewriteRecordingServer : public ContSrv::Server
{
public:
    using ContSrv::Server::Server;
    unsigned int receiveMain(const char* sender, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override
    {
        if (type == ContSrv::EvtTyp_OverwriteFavoriteFile || type == ContSrv::EvtTyp_OverwriteConfig)
            rewrites.push_back({type, presetMarks()});
        return ContSrv::Server::receiveMain(sender, type, payload, reply);
    }
    Bytes presetMarks() const
    {
        ContSrv::PresetContentsTable& table = getModel()->presetVoices;
        Bytes marks;
        for (unsigned short i = 0; i < table.getElementSum(); ++i)
        {
            ContSrv::_PresetContentInfo element{};
            table.currentElement = i;
            (void)table.get(element, i, false);
            marks.push_back(static_cast<unsigned char>(element.favoriteFlag));
        }
        return marks;
    }

    struct Rewrite
    {
        unsigned int type;
        Bytes marks;
    };
    std::vector<Rewrite> rewrites;
};

class FavoriteBlock : public BdaTest::BlockTest
{
protected:
    // The first preset bank (3F 00) holds 128 voices; its program 0 starts marked.
    FavoriteBlock()
    {
        ContentSums sums;
        for (std::uint32_t program = 0; program < 128; ++program)
        {
            ContSrv::_ContentInfo info;
            info.contentNumber = 0x3F0000 + program;
            info.contentName = "Preset " + std::to_string(program);
            info.fileName = "preset" + std::to_string(program) + ".vce";
            info.favoriteFlag = program == 0 ? ContSrv::ContFavoriteFlag_On : ContSrv::ContFavoriteFlag_Off;
            sums.presetVoices.push_back(info);
        }
        contentServer = &startContentServer<RewriteRecordingServer>(sums);
        creator = std::make_unique<BDA::BulkExecuterCreator>(&manager, &jobReceivers, tools.get(), nullptr,
                                                             work.get());
    }
    std::uint32_t mark(std::uint32_t number)
    {
        ContSrv::_ContentInfo info;
        (void)work->getContentInformation(ContSrv::ContType_Voice, number, info);
        return info.favoriteFlag;
    }

    RewriteRecordingServer* contentServer = nullptr;
};

} // namespace

TEST_F(FavoriteBlock, ABanksMarksAreWrittenAndReadBack)
{
    // 71 0A 00: the first user bank, 3F 08; program p is content 0x3F0800 + p.
    BDA::BulkExecuter& bank = executer(71, 0x71, 0x0A, 119);
    Bytes marks(128, 0);
    marks[0] = 1;
    marks[5] = 1;
    ASSERT_EQ(put(bank, marks), BDA::BDA_SUCCESS_RECEIVED_1BLOCK_BULK);
    EXPECT_EQ(mark(0x3F0800), 1u);
    EXPECT_EQ(mark(0x3F0801), 0u);
    EXPECT_EQ(mark(0x3F0805), 1u);

    Bytes back(128, 0x7F);
    ASSERT_EQ(take(bank, back), BDA::BDA_SUCCESS_RECEIVED_1BLOCK_BULK);
    EXPECT_EQ(back, marks);

    // The next user bank (71 0B 00, 3F 09) has marks of its own.
    Bytes next(128, 0x55);
    ASSERT_EQ(take(executer(72, 0x71, 0x0B, 119), next), BDA::BDA_SUCCESS_RECEIVED_1BLOCK_BULK);
    EXPECT_EQ(next, Bytes(128, 0));
}

// A whole preset bank through the engine: every mark lands, and the favourite file is rewritten once, after
// the last mark is in.
TEST_F(FavoriteBlock, APresetBankDumpSetsEveryMarkWithOneRewriteAfterTheLast)
{
    makeEngine();
    Bytes marks(128, 0);
    for (std::size_t program : {1u, 2u, 64u, 126u, 127u})
        marks[program] = 1;
    ASSERT_EQ(receive(BdaTest::dump(0x71, 0x00, 0x00, marks)), 0u);
    EXPECT_EQ(engine->lastBulkResult(), BDA::BDA_SUCCESS_RECEIVED_1BLOCK_BULK);
    for (std::uint32_t program = 0; program < 128; ++program)
        EXPECT_EQ(mark(0x3F0000 + program), marks[program]) << "program " << program;
    ASSERT_EQ(contentServer->rewrites.size(), 1u);
    EXPECT_EQ(contentServer->rewrites[0].type, ContSrv::EvtTyp_OverwriteFavoriteFile);
    EXPECT_EQ(contentServer->rewrites[0].marks, marks);

    bridge->sent.clear();
    (void)receive(BdaTest::request(0x71, 0x00, 0x00));
    ASSERT_EQ(bridge->sent.size(), 1u);
    EXPECT_EQ(bridge->sent[0].bytes, BdaTest::dump(0x71, 0x00, 0x00, marks));
    EXPECT_EQ(contentServer->rewrites.size(), 1u);
}

TEST_F(FavoriteBlock, ABankOfAnotherSizeRefusesABlockOfTheWrongLength)
{
    // 71 20 00 holds 64 programs: 128 bytes are refused.
    Bytes tooLong(128, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(put(executer(76, 0x71, 0x20, 121), tooLong), BDA::BDA_ERROR_MSG_SIZE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "error : invalid length. ( Favorite ): Correct = [0x40], Data = [0x80]"),
              std::string::npos);
    // 71 21 00 holds the one program of bank 7F 00.
    EXPECT_EQ(executer(78, 0x71, 0x21, 123).getDataSize(), 1u);
    EXPECT_EQ(executer(77, 0x71, 0x28, 122).getDataSize(), 32u);
}

TEST_F(FavoriteBlock, TheEngineAnswersAFavouriteDumpAndRequest)
{
    makeEngine();
    Bytes marks(128, 0);
    marks[3] = 1;
    (void)receive(BdaTest::dump(0x71, 0x0A, 0x00, marks));
    EXPECT_FALSE(BDA::isBulkError(engine->lastBulkResult())) << std::hex << engine->lastBulkResult();
    EXPECT_EQ(mark(0x3F0803), 1u);

    bridge->sent.clear();
    (void)receive(BdaTest::request(0x71, 0x0A, 0x00));
    ASSERT_EQ(bridge->sent.size(), 1u);
    EXPECT_EQ(bridge->sent[0].bytes, BdaTest::dump(0x71, 0x0A, 0x00, marks));
}

} // namespace favorite_block_test
