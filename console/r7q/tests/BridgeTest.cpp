// The bridge through which the device link and the storage assistant reach the product memory API: status
// results as bool, saved blocks between byte arrays and buffers, the online state and the part voice type.
#include <QByteArray>

#include <gtest/gtest.h>

#include <array>

#include "r7q/BridgeToIMemAPI.h"
#include "r7q/R7QIMemAPI.h"

namespace BridgeTest
{

// A memory API that answers what the test sets: kOnline, the bank select of the parts, the write status and
// the saved blocks.
class FakeMemoryApi : public R7QIMemAPI
{
public:
    FakeMemoryApi() : R7QIMemAPI(Bare{}) {}

    int MAPI_getIndParam(short element, short param, short channel, bool, int* error) const override
    {
        if (error)
            *error = kSuccess;
        if (element == 220 && param == 4)
            return online;
        // Bank select is answered for part 3 alone; a bridge that asked for another part would
        // read 0 for both halves.
        if (element == 48 && channel == 3)
            return param == 1 ? msb : param == 2 ? lsb : 0;
        return 0;
    }
    int MAPI_writeMIDI(const void* data, int length) const override
    {
        // Copied at once, because the data belongs to the caller and is compared after the call
        // has returned. The member is mutable since this override is const.
        written = QByteArray(static_cast<const char*>(data), length);
        return writeStatus;
    }
    int MAPI_getSavedMultiParam(QByteArray& block) const override
    {
        block = saved;
        return saved.isEmpty() ? kFailure : kSuccess;
    }
    int MAPI_setSavedMultiParam(const QByteArray& block) override
    {
        saved = block;
        return kSuccess;
    }
    int MAPI_getSavedVoiceParam(QByteArray& block, int part) const override
    {
        // Other parts succeed with an empty block, which lets a test tell an empty result from a
        // refused read.
        block = part == 0 ? saved : QByteArray();
        return kSuccess;
    }

    int online = 0;
    int msb = 63;
    int lsb = 0;
    int writeStatus = kSuccess;
    mutable QByteArray written;
    QByteArray saved;
};

TEST(Bridge, IsOnlineOnlyWhenTheEditorStateSaysTwo)
{
    FakeMemoryApi api;
    CBridgeToIMemAPI bridge(&api);
    ASSERT_EQ(bridge.memoryApi(), &api);
    // The value 1 is the case that matters: a mere check for non-zero would count it as online.
    const std::pair<int, bool> cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& [online, expected] : cases)
    {
        api.online = online;
        EXPECT_EQ(bridge.isOnline(), expected) << "kOnline " << online;
    }
}

TEST(Bridge, AWriteCountsAsSentUnlessTheStatusIsNegative)
{
    FakeMemoryApi api;
    CBridgeToIMemAPI bridge(&api);
    // The seventh byte is zero, so the comparison below would fail if the length came from a
    // terminator instead of the argument.
    const unsigned char message[] = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7};
    // Status 1 still counts as sent, so the rule is the sign and not equality with 0. Both codes
    // with the top bit set become negative as int.
    const std::pair<int, bool> cases[] = {
        {0, true}, {1, true}, {static_cast<int>(0x80000008u), false}, {static_cast<int>(0x80000001u), false}};
    for (const auto& [status, expected] : cases)
    {
        api.writeStatus = status;
        EXPECT_EQ(bridge.MAPI_writeMIDI(message, sizeof message), expected) << "status " << status;
        EXPECT_EQ(api.written, QByteArray(reinterpret_cast<const char*>(message), sizeof message));
    }
}

TEST(Bridge, ASavedBlockFillsAtMostTheBuffersCapacity)
{
    FakeMemoryApi api;
    CBridgeToIMemAPI bridge(&api);
    api.saved = QByteArray("\x01\x02\x03\x04\x05\x06", 6);

    std::array<unsigned char, 8> small{};
    // The 0xEE filler marks untouched bytes. With capacity 4 the six-byte block is cut to its
    // first four, and the call still answers true.
    small.fill(0xEE);
    EXPECT_TRUE(bridge.MAPI_getSavedMultiParam(small.data(), 4));
    const std::array<unsigned char, 8> smallExpected = {1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(small, smallExpected);

    std::array<unsigned char, 8> large{};
    large.fill(0xEE);
    // Six bytes fit into eight; the last two keep the filler, so the rest is not padded with
    // zeros.
    EXPECT_TRUE(bridge.MAPI_getSavedMultiParam(large.data(), 8));
    const std::array<unsigned char, 8> largeExpected = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE};
    EXPECT_EQ(large, largeExpected);

    // The voice block of another part is empty: nothing is copied.
    large.fill(0xEE);
    EXPECT_TRUE(bridge.MAPI_getSavedVoiceParam(large.data(), 8, 5));
    EXPECT_EQ(large[0], 0xEE);

    // A refused read copies nothing and reports the failure.
    api.saved.clear();
    small.fill(0xEE);
    EXPECT_FALSE(bridge.MAPI_getSavedMultiParam(small.data(), 8));
    EXPECT_EQ(small[0], 0xEE);

    const unsigned char block[] = {9, 8, 7};
    EXPECT_TRUE(bridge.MAPI_setSavedMultiParam(block, sizeof block));
    EXPECT_EQ(api.saved, QByteArray("\x09\x08\x07", 3));
}

TEST(Bridge, ThePartVoiceTypeFollowsTheBankOfTheBankSelect)
{
    FakeMemoryApi api;
    CBridgeToIMemAPI bridge(&api);
    struct Case
    {
        int msb;
        int lsb;
        int type;
    };
    // Under msb 63, lsb 32 and 40 give the drum type 1, as does 127/0. Pairs such as 63/60 and 1/1
    // give 0 and not an error.
    const Case cases[] = {{63, 0, 0}, {63, 32, 1}, {63, 40, 1}, {127, 0, 1},
                          {0, 0, 0},  {63, 60, 0}, {1, 1, 0},   {63, 12, 0}};
    for (const Case& c : cases)
    {
        api.msb = c.msb;
        api.lsb = c.lsb;
        EXPECT_EQ(bridge.getPartVoiceType(3), c.type) << c.msb << "/" << c.lsb;
    }
}

TEST(Bridge, WithoutAnEditorObjectNoBulkIsReported)
{
    FakeMemoryApi api;
    CBridgeToIMemAPI bridge(&api);
    // The two emits after this have no result to check: they pass by returning with no editor
    // object behind them.
    EXPECT_FALSE(bridge.isBulkTransmitting());
    bridge.emitBulkError(static_cast<Bulk::Error>(1));
    bridge.emitBulkTypeChange(static_cast<Bulk::BulkType>(4));
    // A null API is accepted at construction and handed back as null, so callers of memoryApi must
    // be ready for it.
    CBridgeToIMemAPI none(nullptr);
    EXPECT_EQ(none.memoryApi(), nullptr);
}

} // namespace BridgeTest
