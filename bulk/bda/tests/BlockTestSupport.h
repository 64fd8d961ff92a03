#pragma once
// Helpers of the block executors' tests: the creator's executors on the tool box's live models, text
// leaves read back, and whole groups requested from the engine, changed and sent back to it.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BdaTestSupport.h"

namespace BdaTest
{

template <unsigned int N> std::string text(ModelSrv::ModelLeafString<N>& leaf)
{
    char buffer[N] = {};
    (void)leaf.getFromServer(buffer, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false);
    return std::string(buffer, strnlen(buffer, N));
}

class BlockTest : public EngineTest
{
protected:
    // The creator's executors work on the live models unless a test says otherwise.
    BlockTest()
    {
        creator = std::make_unique<BDA::BulkExecuterCreator>(&manager, &jobReceivers, tools.get(), nullptr,
                                                             work.get());
        creator->sharedState().serverModel = true;
    }

    BDA::BulkExecuter& executer(std::size_t slot, unsigned char hi, unsigned char mid,
                                BDA::BulkBlockType type, unsigned char index = 0)
    {
        BDA::BulkExecuter& e = *creator->getExecuter(slot);
        e.set(BDA::Address(hi, mid, 0x00), type, index);
        return e;
    }
    static std::uint32_t put(BDA::BulkExecuter& e, Bytes& data)
    {
        return e.execBulkBlock(data.data(), static_cast<std::uint32_t>(data.size()), BDA::IS_BULK_DUMP);
    }
    static std::uint32_t take(BDA::BulkExecuter& e, Bytes& data)
    {
        return e.execBulkBlock(data.data(), static_cast<std::uint32_t>(data.size()), BDA::IS_BULK_REQ);
    }
    // The block as the model answers it now.
    static Bytes taken(BDA::BulkExecuter& e)
    {
        Bytes data(e.getDataSize(), 0);
        EXPECT_FALSE(BDA::isBulkError(take(e, data)));
        return data;
    }

    // Requests a group and answers the dumps sent, header to footer.
    std::vector<Bytes> requestGroup(unsigned char hi, unsigned char mid, unsigned char lo = 0x00)
    {
        bridge->sent.clear();
        EXPECT_EQ(receive(request(hi, mid, lo)), 1u);
        std::vector<Bytes> out = sentBytes();
        bridge->sent.clear();
        return out;
    }
    // Sends a group back into the engine; every message must be taken.
    void sendGroup(const std::vector<Bytes>& group)
    {
        for (const Bytes& message : group)
        {
            (void)receive(message);
            EXPECT_FALSE(BDA::isBulkError(engine->lastBulkResult()))
                << std::hex << engine->lastBulkResult() << " at " << int(message[7]) << " "
                << int(message[8]);
        }
        bridge->sent.clear();
    }
    // Changes data bytes from `offset` of the group's block at hi mid 00 and puts its checksum right.
    static void change(std::vector<Bytes>& group, unsigned char hi, unsigned char mid, std::size_t offset,
                       const Bytes& bytes)
    {
        for (Bytes& message : group)
        {
            if (message.size() <= 12 || message[7] != hi || message[8] != mid)
                continue;
            Bytes data(message.begin() + 10, message.end() - 2);
            std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<long>(offset));
            message = dump(hi, mid, 0x00, data);
            return;
        }
        ADD_FAILURE() << "no block " << int(hi) << " " << int(mid);
    }

    // The two groups agree message by message; a difference names the block and the data byte.
    static void expectSameGroup(const std::vector<Bytes>& actual, const std::vector<Bytes>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t m = 0; m < actual.size(); ++m)
        {
            const Bytes& a = actual[m];
            const Bytes& e = expected[m];
            ASSERT_EQ(a.size(), e.size()) << "message " << m;
            for (std::size_t i = 0; i < a.size(); ++i)
            {
                if (a[i] != e[i])
                {
                    ADD_FAILURE() << "block " << std::hex << int(e[7]) << " " << int(e[8]) << " " << int(e[9])
                                  << ": data byte " << std::dec << (static_cast<int>(i) - 10) << " is "
                                  << int(a[i]) << ", expected " << int(e[i]);
                    break;
                }
            }
        }
    }

    std::unique_ptr<BDA::BulkExecuterCreator> creator;
};

} // namespace BdaTest
