// Receiving allocates nothing: channel messages with running status, real-time bytes, SysEx gathered over
// packets and handed to the push thread, and cut-off messages reported as losses. This file counts the
// process's allocations, so it is kept out of the unity batches.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TransportTestSupport.h"
#include "platform/testsupport/AllocationCount.h"
#include "transport/MacMIDI.h"

namespace transport_allocation_test
{

namespace
{

using namespace transport_test_support;

// Counts what it is handed, without allocating.
class Counter final : public TMIDIReaderRefConInterface
{
public:
    int read(int length, const void*, bool, bool channel) override
    {
        (channel ? shortMessages : sysEx).fetch_add(1);
        bytes.fetch_add(length);
        return length;
    }
    void lost(TMIDILoss, int messages) override { losses.fetch_add(messages); }

    std::atomic<int> shortMessages{0};
    std::atomic<int> sysEx{0};
    std::atomic<int> losses{0};
    std::atomic<long> bytes{0};
};

// One round of what an instrument sends: a note on and off under running status, a volume change, a
// parameter change, a 612-byte dump in three packets with a clock and an active sensing between them, and
// a SysEx cut off by a note. Eleven packets.
std::vector<Bytes> round()
{
    Bytes dump(612, 0x22);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    return {{0x90, 0x3C, 0x64},
            {0x3C, 0x00},
            {0xB0, 0x07, 0x64},
            {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x01, 0xF7},
            Bytes(dump.begin(), dump.begin() + 256),
            {0xF8},
            Bytes(dump.begin() + 256, dump.begin() + 512),
            {0xFE},
            Bytes(dump.begin() + 512, dump.end()),
            {0xF0, 0x43, 0x10, 0x7F},
            {0x91, 0x40, 0x40}};
}

bool waitUntil(const std::atomic<int>& value, int wanted)
{
    for (int spins = 0; value.load() < wanted; ++spins)
    {
        if (spins > 30'000'000)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(TransportAllocation, TenThousandReceivedPacketsAllocateNothing)
{
    Counter counter;
    TransportPtr transport(MIDITransportInstance(nullptr));
    transport->registerMIDIobserver(&counter);
    transport->startPusherThread();
    const std::vector<Bytes> packets = round();
    auto receive = [&]
    {
        for (const Bytes& packet : packets)
            transport->read(static_cast<int>(packet.size()), packet.data(), true, false);
    };

    receive(); // the first round sets up what is made once
    ASSERT_TRUE(waitUntil(counter.losses, 1));

    constexpr int kRounds = 1000; // 11,000 packets
    TestSupport::AllocationCount::start();
    for (int i = 0; i < kRounds; ++i)
        receive();
    const bool delivered =
        waitUntil(counter.sysEx, 2 * (kRounds + 1)) && waitUntil(counter.losses, kRounds + 1);
    const unsigned long allocations = TestSupport::AllocationCount::stop();

    ASSERT_TRUE(delivered);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(counter.sysEx.load(), 2 * (kRounds + 1));
    EXPECT_EQ(counter.shortMessages.load(), 6 * (kRounds + 1));
    EXPECT_EQ(counter.losses.load(), kRounds + 1);
    EXPECT_EQ(counter.bytes.load(), long(kRounds + 1) * (10 + 612 + 3 * 4 + 2));
    EXPECT_EQ(transport->droppedMessages(), kRounds + 1);
}

} // namespace

} // namespace transport_allocation_test
