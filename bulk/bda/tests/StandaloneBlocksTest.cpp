// Stand-alone blocks: the screen capture's fixed answer, and the editor's name lists taken from the content
// service (placement of each name, request only, wrong length).

#include <gtest/gtest.h>

#include <string>

#include "BlockTestSupport.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"

namespace standalone_blocks_test
{

namespace
{

using BdaTest::Bytes;

constexpr std::size_t WaveNameSlot = 58;
constexpr std::size_t ArpNameSlot = 59;
constexpr std::size_t MultiNameSlot = 60;
constexpr std::size_t ScreenCapSlot = 62;

class StandaloneBlocks : public BdaTest::BlockTest
{
protected:
    // The name blocks ask the content service: a server, and the executors made again over its client.
    void withContentServer()
    {
        // The server starts first because the new creator takes work.get() as a plain pointer when
        // it is built. Tests call this before they fetch an executer.
        startContentServer();
        creator = std::make_unique<BDA::BulkExecuterCreator>(&manager, &jobReceivers, tools.get(), nullptr,
                                                             work.get());
    }
    static std::string field(const Bytes& block, std::size_t at, std::size_t width)
    {
        // Built from a range and not from a C string, the result keeps zero bytes, so comparisons
        // cover the padding too. The caller keeps at + width within the block.
        return std::string(block.begin() + static_cast<long>(at),
                           block.begin() + static_cast<long>(at + width));
    }
};

} // namespace

TEST_F(StandaloneBlocks, TheScreenCaptureAnswersTheDisplaySizeAndRefusesADump)
{
    setDeviceNumber(0);
    BDA::BulkExecuter& capture = executer(ScreenCapSlot, 0x51, 0x00, 116);
    // Two unrelated entries are in the list beforehand; a single message afterwards shows that the
    // answer replaces them and is not appended.
    BDA::BulkMessageList messages{{0x01}, {0x02}};
    ASSERT_EQ(capture.getBulkDumpMessage(messages), BDA::BDA_SUCCESS);
    ASSERT_EQ(messages.size(), 1u);
    // The count 00 07 covers the seven bytes after the address 51 00 00. Count, address, data and
    // checksum 47 add up to 0x100, whose low seven bits are zero.
    EXPECT_EQ(messages[0], (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x07, 0x51, 0x00, 0x00, 0x00, 0x00,
                                  0x01, 0x20, 0x00, 0x40, 0x00, 0x47, 0xF7}));

    Bytes received(10240, 0);
    EXPECT_EQ(capture.setBulkDumpMessage(received.data(), static_cast<std::uint32_t>(received.size())),
              BDA::BDA_ERROR_ALL);

    setDeviceNumber(17);
    EXPECT_EQ(capture.getBulkDumpMessage(messages), BDA::BDA_ERROR_ALL);
}

TEST_F(StandaloneBlocks, NameBlocksAreRequestOnlyAndNeedTheirLength)
{
    withContentServer();
    struct Row
    {
        std::size_t slot;
        unsigned char mid, lo;
        BDA::BulkBlockType type;
        std::size_t size;
        const char* requestOnly;
        const char* wrongLength;
    };
    // 448 bytes are 16 names of 28 characters, 2560 bytes are 128 names of 20. The reports print
    // lengths in hexadecimal: 448 is 1c0, and one byte less, 447, is 1bf.
    const Row rows[] = {
        {WaveNameSlot, 0x20, 0x3F, 112, 448, "Editor wave bulk is request only !!!",
         "Wrong data length. (Editor Wave Name): Correct = [1c0], Data = [1bf]"},
        {ArpNameSlot, 0x10, 0x01, 113, 448, "Editor arp bulk is request only !!!",
         "Wrong data length. (Editor Arp Name): Correct = [1c0], Data = [1bf]"},
        {MultiNameSlot, 0x30, 0x00, 114, 2560, "error : multi name bulk is request only !",
         "Wrong data length. (Editor Multi Name): Correct = [a00], Data = [9ff]"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        BDA::BulkExecuter& e = executer(row.slot, 0x70, row.mid, row.type);
        // The address is set again because executer() was given no low byte, and the wave and
        // arpeggio rows need 3F and 01.
        e.set(BDA::Address(0x70, row.mid, row.lo), row.type, 0);
        Bytes block(row.size, 0);
        // Each capture encloses one call and is closed before the next opens, since GoogleTest
        // allows only one stderr capture at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(put(e, block), BDA::BDA_ERROR_ALL);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(row.requestOnly), std::string::npos);
        EXPECT_EQ(block, Bytes(row.size, 0));

        Bytes shortBlock(row.size - 1, 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(take(e, shortBlock), BDA::BDA_ERROR_MSG_SIZE);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(row.wrongLength), std::string::npos);
    }
    // The test server holds five waveforms and four arpeggios: a block that reaches past them stops at the
    // first name the service cannot give.
    Bytes waves(448, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(take(executer(WaveNameSlot, 0x70, 0x20, 112), waves), BDA::BDA_ERROR_ALL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Wave Name getting error !!!"), std::string::npos);
}

TEST_F(StandaloneBlocks, EachNameLandsInItsFieldWithoutATerminator)
{
    withContentServer();
    // Content number n lands at 20 * n, so numbers 1 and 2 are read at 20 and 40. The first name
    // fills its 20 bytes exactly and leaves no room for a terminator.
    ASSERT_EQ(work->setContentName(ContSrv::ContType_MultiTemplate, 1, "Twenty Characters Ok", true),
              ContSrv::ContRes_Success);
    ASSERT_EQ(work->setContentName(ContSrv::ContType_MultiTemplate, 2, "Next", true),
              ContSrv::ContRes_Success);
    BDA::BulkExecuter& multis = executer(MultiNameSlot, 0x70, 0x30, 114);
    Bytes block(2560, 0);
    ASSERT_EQ(take(multis, block), BDA::BDA_SUCCESS_RECEIVED_1BLOCK_BULK);
    EXPECT_EQ(field(block, 20, 20), "Twenty Characters Ok");
    // The explicit length 6 keeps the two zero bytes in the expected string; without it the string
    // would end after "Next".
    EXPECT_EQ(field(block, 40, 6), std::string("Next\0\0", 6));
}

// The last wave-name block and the second arpeggio-name block, requested through the engine from a content
// service that holds 1025 waveforms and 33 arpeggios: each name sits at 28 * k of its block, and the
// neighbours of the block's range stay out.
TEST_F(StandaloneBlocks, NameBlocksCarryTheirSixteenNamesAtTheirOffsets)
{
    // Wave block 3F starts at 63 * 16 + 1 = 1009 and ends at 1024, the last of numbers 0 to 1024.
    // Arpeggio block 01 starts at 1 * 16 = 16 and ends at 31.
    ContentSums sums;
    sums.waveforms = 1025;
    sums.arpeggios = 33;
    (void)startContentServer(sums);
    makeEngine();
    const std::string longest = "Twenty-eight characters wave";
    // The padding below is computed as 28 - expected.size() in unsigned arithmetic, which would
    // wrap to a huge count for a longer name.
    ASSERT_EQ(longest.size(), 28u);
    auto name = [](const char* stem, std::uint32_t number) { return stem + std::to_string(number); };
    // Number 1008 is named as well, so a block starting one too low would show "Wave 1008" in its
    // first field. Arpeggios 15 and 32 do the same on both sides of their block.
    for (std::uint32_t number = 1008; number <= 1024; ++number)
    {
        const std::string given = number == 1024 ? longest : name("Wave ", number);
        ASSERT_EQ(work->setContentName(ContSrv::ContType_Waveform, number, given.c_str(), false),
                  ContSrv::ContRes_Success)
            << number;
    }
    for (std::uint32_t number = 15; number <= 32; ++number)
        ASSERT_EQ(
            work->setContentName(ContSrv::ContType_Arpeggio, number, name("Arp ", number).c_str(), false),
            ContSrv::ContRes_Success)
            << number;

    struct Row
    {
        unsigned char mid, lo;
        const char* stem;
        std::uint32_t first;
    };
    const Row rows[] = {{0x20, 0x3F, "Wave ", 1009}, {0x10, 0x01, "Arp ", 16}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.stem);
        bridge->sent.clear();
        ASSERT_EQ(receive(BdaTest::request(0x70, row.mid, row.lo)), 1u);
        ASSERT_EQ(bridge->sent.size(), 1u);
        const Bytes& message = bridge->sent[0].bytes;
        ASSERT_EQ(message.size(), 448u + 12u);
        // The count 03 40 is 3 * 128 + 64 = 448, the data length without the ten leading and two
        // trailing bytes.
        EXPECT_EQ(Bytes(message.begin() + 5, message.begin() + 10),
                  (Bytes{0x03, 0x40, 0x70, row.mid, row.lo}));
        const Bytes block(message.begin() + 10, message.end() - 2);
        for (std::uint32_t k = 0; k < 16; ++k)
        {
            const std::uint32_t number = row.first + k;
            const std::string expected = number == 1024 ? longest : name(row.stem, number);
            // At k = 15 the wave row reaches number 1024 at offset 420, and its 28 characters end
            // on byte 447, the last one. "Arp 16" is followed by 22 zero bytes.
            EXPECT_EQ(field(block, 28 * k, 28), expected + std::string(28 - expected.size(), '\0'))
                << "name " << k;
        }
    }
}

} // namespace standalone_blocks_test
