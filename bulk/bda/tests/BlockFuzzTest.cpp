// Every block executor given random and mutated bytes of random lengths, in both directions, on the live
// and on a missing model: a bounded answer each time, nothing read or written outside the block (the
// buffers are exactly as long as the length given), and the engine still answers a whole group after.

#include <gtest/gtest.h>

#include <random>

#include "BlockTestSupport.h"

namespace block_fuzz_test
{

namespace
{

using BdaTest::Bytes;

bool knownAnswer(std::uint32_t result)
{
    const std::uint32_t errors[] = {BDA::BDA_ERROR_ALL, BDA::BDA_ERROR_MSG_SIZE};
    const std::uint32_t successes[] = {BDA::BDA_SUCCESS, BDA::BDA_SUCCESS_RECEIVED_SYSTEM_BULK,
                                       BDA::BDA_SUCCESS_RECEIVED_1BLOCK_BULK};
    for (const std::uint32_t e : errors)
    {
        if (result == e || result == (e | BDA::BDA_SUCCESS_RECEIVED_1BLOCK_BULK))
            return true;
    }
    for (const std::uint32_t s : successes)
    {
        if (result == s)
            return true;
    }
    return false;
}

class BlockFuzz : public BdaTest::BlockTest
{
};

} // namespace

TEST_F(BlockFuzz, RandomAndMutatedBlocksRunClean)
{
    multi().initialize(false);
    std::mt19937 random(20261214);
    auto byte = [&random]() { return static_cast<unsigned char>(random() & 0xFF); };
    testing::internal::CaptureStderr();
    for (int round = 0; round < 6; ++round)
    {
        for (std::size_t slot = 2; slot < BDA::BulkExecuterCreator::ExecuterSum; ++slot)
        {
            // The name blocks ask a content service this fixture does not start; only their refusals run.
            const bool names = slot >= 58 && slot <= 60;
            BDA::BulkExecuter& e = *creator->getExecuter(slot);
            creator->sharedState().serverModel = (round % 3) != 2;
            creator->sharedState().voicePartNum = static_cast<unsigned char>(round == 4 ? byte() : round);
            e.set(BDA::Address(byte() & 0x7F, byte() & 0x7F, byte() & 0x7F), random() % 130,
                  round < 2 ? 0 : byte());
            const std::uint32_t full = e.getDataSize();
            // The block's own length with random or mutated bytes, and lengths around it.
            const std::uint32_t sizes[] = {full, full, full == 0 ? 0 : full - 1, full + 1,
                                           static_cast<std::uint32_t>(random() % 300)};
            for (const std::uint32_t size : sizes)
            {
                Bytes block(size);
                if (names && size == full)
                {
                    EXPECT_TRUE(knownAnswer(take(e, block)));
                }
                for (unsigned char& b : block)
                    b = (round & 1) != 0 ? byte() : static_cast<unsigned char>(byte() & 0x7F);
                const std::uint32_t dump =
                    block.empty() ? e.execBulkBlock(nullptr, 0, BDA::IS_BULK_DUMP) : put(e, block);
                EXPECT_TRUE(knownAnswer(dump))
                    << "slot " << slot << " size " << size << " " << std::hex << dump;
                if (names)
                    continue;
                Bytes out(size, 0);
                const std::uint32_t req =
                    out.empty() ? e.execBulkBlock(nullptr, 0, BDA::IS_BULK_REQ) : take(e, out);
                EXPECT_TRUE(knownAnswer(req))
                    << "slot " << slot << " size " << size << " " << std::hex << req;
            }
        }
    }
    (void)testing::internal::GetCapturedStderr();

    // The engine still answers the system group as it should.
    makeEngine();
    EXPECT_EQ(requestGroup(0x00, 0x00).size(), 1u);
}

} // namespace block_fuzz_test
