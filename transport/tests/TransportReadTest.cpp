#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TransportTestSupport.h"
#include "platform/midi/MidiLoopback.h"
#include "transport/MacMIDI.h"

namespace transport_read_test
{

namespace
{

using namespace transport_test_support;
namespace Loopback = Platform::MidiLoopback;

// A transport with its input open on a loopback source and two observers, the first registered twice.
class TransportRead : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
        Loopback::reset();
        source = Loopback::addSource("Synth", "Port1");
        transport.reset(MIDITransportInstance(nullptr));
        ASSERT_EQ(transport->openInput(1), source);
        transport->registerMIDIobserver(&first);
        transport->registerMIDIobserver(&second);
        transport->registerMIDIobserver(&first);
    }

    void TearDown() override
    {
        transport.reset();
        Loopback::reset();
    }

    // Injects the packets, then a marker SysEx in a packet of its own, and waits until the marker has reached
    // both observers: SysEx keeps its order, so everything before it has arrived too.
    void injectAndSettle(const std::vector<Bytes>& packets)
    {
        ASSERT_TRUE(Loopback::inject(source, packets));
        ASSERT_TRUE(Loopback::inject(source, {kMarker}));
        ASSERT_TRUE(first.waitFor(kMarker));
        ASSERT_TRUE(second.waitFor(kMarker));
        Loopback::waitUntilDelivered();
    }

    // What an observer received before the marker.
    static std::vector<Message> beforeMarker(Recorder& recorder)
    {
        std::vector<Message> messages = recorder.messages();
        EXPECT_FALSE(messages.empty());
        if (!messages.empty())
        {
            EXPECT_EQ(messages.back().bytes, kMarker);
            messages.pop_back();
        }
        return messages;
    }

    static inline const Bytes kMarker{0xF0, 0x7D, 0x00, 0xF7};

    MIDIEndpointRef source = 0;
    TransportPtr transport;
    Recorder first;
    Recorder second;
};

// A bulk dump block of 600 data bytes, 612 bytes in all: F0 43 0n 7F 0D, the byte count 600 in two 7-bit
// bytes (04 58), the address, the data, the checksum that makes the low 7 bits of the sum of the bytes from
// the count to the checksum 0, and F7.
Bytes bulkDump612()
{
    Bytes dump{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x04, 0x58, 0x40, 0x00, 0x00};
    for (int i = 0; i < 600; ++i)
        dump.push_back(static_cast<std::uint8_t>((i * 7) % 128));
    unsigned sum = 0;
    for (std::size_t i = 5; i < dump.size(); ++i)
        sum += dump[i];
    dump.push_back(static_cast<std::uint8_t>((0u - sum) & 0x7F));
    dump.push_back(0xF7);
    return dump;
}

// Whether a received bulk dump is whole: its length fits its byte count and its checksum holds.
bool bulkDumpHolds(const Bytes& dump)
{
    if (dump.size() < 12)
        return false;
    const std::size_t count = dump[5] * 128u + dump[6];
    if (dump.size() != count + 12)
        return false;
    unsigned sum = 0;
    for (std::size_t i = 5; i <= 10 + count; ++i)
        sum += dump[i];
    return (sum & 0x7F) == 0;
}

// The dump in 256-byte chunks with a clock (F8) after the first and an active sensing (FE) after the second.
std::vector<Bytes> dumpWithRealTimeBetweenChunks()
{
    const Bytes dump = bulkDump612();
    return {Bytes(dump.begin(), dump.begin() + 256),
            {0xF8},
            Bytes(dump.begin() + 256, dump.begin() + 512),
            {0xFE},
            Bytes(dump.begin() + 512, dump.end())};
}

// Short messages, handed in by the read thread: each row's packets and the messages every observer gets.
struct ChannelRow
{
    const char* name;
    std::vector<Bytes> packets;
    std::vector<Bytes> messages;
};

class ChannelRun : public TransportRead, public testing::WithParamInterface<ChannelRow>
{
};

TEST_P(ChannelRun, IsCutIntoWholeMessagesForEveryObserverOnTheReadThread)
{
    const ChannelRow& row = GetParam();
    injectAndSettle(row.packets);
    for (Recorder* observer : {&first, &second})
    {
        const std::vector<Message> got = beforeMarker(*observer);
        ASSERT_EQ(got.size(), row.messages.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].bytes, row.messages[i]) << "message " << i;
            EXPECT_TRUE(got[i].status);
            EXPECT_TRUE(got[i].channel);
            EXPECT_EQ(got[i].thread, Loopback::deliveryThread());
        }
        EXPECT_TRUE(observer->losses().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChannelRun,
    testing::Values(
        ChannelRow{
            "NoteOnAndOff", {{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}}, {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}},
        ChannelRow{"ProgramChange", {{0xC0, 0x05}}, {{0xC0, 0x05}}},
        ChannelRow{"RunningStatusGivesWholeMessages",
                   {{0x90, 0x3C, 0x64, 0x3C, 0x00}},
                   {{0x90, 0x3C, 0x64}, {0x90, 0x3C, 0x00}}},
        ChannelRow{"RunningStatusOfTwoByteMessages",
                   {{0xC1, 0x05, 0x06}, {0x07}},
                   {{0xC1, 0x05}, {0xC1, 0x06}, {0xC1, 0x07}}},
        ChannelRow{"RunningStatusGoesOnInTheNextPacket",
                   {{0xB2, 0x07, 0x64}, {0x0A, 0x40}},
                   {{0xB2, 0x07, 0x64}, {0xB2, 0x0A, 0x40}}},
        ChannelRow{"AMessageSplitOverPacketsIsJoined", {{0x90, 0x3C}, {0x64}}, {{0x90, 0x3C, 0x64}}},
        ChannelRow{
            "PitchBendAndAftertouch", {{0xE1, 0x00, 0x40, 0xD2, 0x7F}}, {{0xE1, 0x00, 0x40}, {0xD2, 0x7F}}},
        ChannelRow{"ARealTimeByteInsideAMessageComesOnItsOwnFirst",
                   {{0x90, 0xF8, 0x3C, 0x64}},
                   {{0xF8}, {0x90, 0x3C, 0x64}}},
        ChannelRow{"ASystemCommonMessageIsNotHandedOnAndEndsTheRunningStatus",
                   {{0x90, 0x3C, 0x64, 0xF2, 0x10, 0x20, 0x3C, 0x00, 0xF6, 0x3E, 0x00}},
                   {{0x90, 0x3C, 0x64}}},
        ChannelRow{
            "DataBytesWithoutAStatusAreDropped", {{0x3C, 0x00, 0x90, 0x3C, 0x64}}, {{0x90, 0x3C, 0x64}}},
        ChannelRow{"AMessageCutByTheEndOfThePacket", {{0x90, 0x3C, 0x64, 0x80, 0x3C}}, {{0x90, 0x3C, 0x64}}}),
    [](const testing::TestParamInfo<ChannelRow>& info) { return std::string(info.param.name); });

// A run cut at the end of the data never hands on a byte past it: the data lie in a buffer of exactly their
// size, so a longer read would be caught by the address sanitizer, and the short remnant is not delivered.
TEST_F(TransportRead, ARunCutAtTheEndNeverHandsBytesPastIt)
{
    for (const Bytes& packet : {Bytes{0x90, 0x3C, 0x64, 0xE0}, Bytes{0xB0, 0x07}, Bytes{0xC0}})
    {
        first.clear();
        auto exact = std::make_unique<std::uint8_t[]>(packet.size());
        std::copy(packet.begin(), packet.end(), exact.get());
        transport->read(static_cast<int>(packet.size()), exact.get(), true, false);
        for (const Message& message : first.messages())
            EXPECT_EQ(message.bytes.size(), 3u) << "only whole messages are handed on";
    }
}

// SysEx, handed in by the read thread and delivered by the push thread; short messages met on the way come
// at once from the read thread, and losses from the push thread after the SysEx messages received before
// them.
struct ExpectedLoss
{
    TMIDILoss reason;
    std::size_t sysExBefore;
};

struct SysExRow
{
    const char* name;
    std::vector<Bytes> packets;
    std::vector<Bytes> messages;
    std::vector<Bytes> shortMessages = {};
    std::vector<ExpectedLoss> losses = {};
};

class SysExGathering : public TransportRead, public testing::WithParamInterface<SysExRow>
{
};

TEST_P(SysExGathering, DeliversCompleteMessagesOnThePushThread)
{
    const SysExRow& row = GetParam();
    injectAndSettle(row.packets);
    for (Recorder* observer : {&first, &second})
    {
        std::vector<Message> got;
        std::vector<Bytes> shortOnes;
        for (Message& message : beforeMarker(*observer))
        {
            if (message.channel)
            {
                shortOnes.push_back(message.bytes);
                EXPECT_EQ(message.thread, Loopback::deliveryThread());
            }
            else
                got.push_back(message);
        }
        EXPECT_EQ(shortOnes, row.shortMessages);
        ASSERT_EQ(got.size(), row.messages.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].bytes, row.messages[i]) << "message " << i;
            EXPECT_TRUE(got[i].status);
            EXPECT_NE(got[i].thread, Loopback::deliveryThread());
            EXPECT_NE(got[i].thread, std::this_thread::get_id());
            if (got[i].bytes.size() >= 12 && got[i].bytes[2] < 0x10)
            {
                EXPECT_TRUE(bulkDumpHolds(got[i].bytes)) << "message " << i;
            }
        }
        const std::vector<Loss> losses = observer->losses();
        ASSERT_EQ(losses.size(), row.losses.size());
        for (std::size_t i = 0; i < losses.size(); ++i)
        {
            EXPECT_EQ(losses[i].reason, row.losses[i].reason) << "loss " << i;
            EXPECT_EQ(losses[i].messages, 1) << "loss " << i;
            EXPECT_EQ(losses[i].sysExBefore, row.losses[i].sysExBefore) << "loss " << i;
            EXPECT_EQ(losses[i].thread, got.empty() ? losses[i].thread : got.front().thread);
            EXPECT_NE(losses[i].thread, Loopback::deliveryThread());
        }
    }
    EXPECT_EQ(transport->droppedMessages(), static_cast<int>(row.losses.size()));
}

const Bytes kParameterChange{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x01, 0xF7};

INSTANTIATE_TEST_SUITE_P(
    Table, SysExGathering,
    testing::Values(
        SysExRow{"OneParameterChange", {kParameterChange}, {kParameterChange}},
        SysExRow{"OverThreePackets",
                 {{0xF0, 0x43, 0x10, 0x7F}, {0x0D, 0x00, 0x00}, {0x00, 0x01, 0xF7}},
                 {kParameterChange}},
        SysExRow{"TwoInOnePacketInOrder",
                 {{0xF0, 0x43, 0x01, 0xF7, 0xF0, 0x43, 0x02, 0xF7}},
                 {{0xF0, 0x43, 0x01, 0xF7}, {0xF0, 0x43, 0x02, 0xF7}}},
        SysExRow{"ADumpWithClockAndSensingBetweenItsChunksArrivesWhole",
                 dumpWithRealTimeBetweenChunks(),
                 {bulkDump612()},
                 {{0xF8}, {0xFE}}},
        SysExRow{"RealTimeBytesAloneAreHandedOn", {{0xF8}, {0xFE}}, {}, {{0xF8}, {0xFE}}},
        SysExRow{"EveryRealTimeByteInsideASysExComesOnItsOwn",
                 {{0xF0, 0x43, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0x10, 0xF7}},
                 {{0xF0, 0x43, 0x10, 0xF7}},
                 {{0xF8}, {0xF9}, {0xFA}, {0xFB}, {0xFC}, {0xFD}, {0xFE}, {0xFF}}},
        SysExRow{"F0F0StartsANewMessage",
                 {{0xF0, 0xF0, 0x43, 0x10, 0xF7}},
                 {{0xF0, 0x43, 0x10, 0xF7}},
                 {},
                 {{TMIDILoss::CutOff, 0}}},
        SysExRow{"F0ThenANoteOnCutsTheSysExAndDeliversTheNote",
                 {{0xF0, 0x90, 0x3C, 0x40}},
                 {},
                 {{0x90, 0x3C, 0x40}},
                 {{TMIDILoss::CutOff, 0}}},
        SysExRow{"F0F8ThenTheRestKeepsTheClockOut",
                 {{0xF0, 0xF8, 0x43, 0x10, 0x7F, 0xF7}},
                 {{0xF0, 0x43, 0x10, 0x7F, 0xF7}},
                 {{0xF8}}},
        SysExRow{"ACutOffSysExThenAWholeParameterChange",
                 {{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x04, 0x58, 0x40, 0x00, 0x00, 0x11}, kParameterChange},
                 {kParameterChange},
                 {},
                 {{TMIDILoss::CutOff, 0}}},
        SysExRow{"ASysExCutOffBetweenTwoOthersIsReportedBetweenThem",
                 {{0xF0, 0x43, 0x01, 0xF7}, {0xF0, 0x43, 0x10}, {0xB0, 0x07, 0x64}, {0xF0, 0x43, 0x02, 0xF7}},
                 {{0xF0, 0x43, 0x01, 0xF7}, {0xF0, 0x43, 0x02, 0xF7}},
                 {{0xB0, 0x07, 0x64}},
                 {{TMIDILoss::CutOff, 1}}},
        SysExRow{"ASystemCommonStatusEndsASysEx",
                 {{0xF0, 0x43, 0x10, 0xF6, 0xF0, 0x43, 0x01, 0xF7}},
                 {{0xF0, 0x43, 0x01, 0xF7}},
                 {},
                 {{TMIDILoss::CutOff, 0}}},
        SysExRow{"DataBytesWithoutAStatusAreDroppedAndTheSysExAfterThemKept",
                 {{0x3C, 0x00, 0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}},
                 {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}}},
        SysExRow{"AStrayF7IsIgnored", {{0xF7, 0xF0, 0x01, 0xF7, 0xF7}}, {{0xF0, 0x01, 0xF7}}},
        SysExRow{"EmptyPacketsAreSkipped", {{}, {0xF0, 0x01}, {}, {0x02, 0xF7}}, {{0xF0, 0x01, 0x02, 0xF7}}},
        SysExRow{"AChannelMessageFollowedBySysExInOnePacket",
                 {{0xB0, 0x07, 0x64, 0xF0, 0x43, 0x10, 0xF7}},
                 {{0xF0, 0x43, 0x10, 0xF7}},
                 {{0xB0, 0x07, 0x64}}},
        SysExRow{"ChannelMessagesAfterTheF7StayChannelMessages",
                 {{0xF0, 0x01, 0xF7, 0x90, 0x3C, 0x64}},
                 {{0xF0, 0x01, 0xF7}},
                 {{0x90, 0x3C, 0x64}}}),
    [](const testing::TestParamInfo<SysExRow>& info) { return std::string(info.param.name); });

// The push thread keeps the normal scheduling of the thread that opened the input: no real-time policy that
// could take the processor from an audio server.
TEST_F(TransportRead, ThePushThreadRunsAtNormalPriority)
{
    std::atomic<int> policy{-1};
    first.onRead = [&](const Message& message)
    {
        sched_param parameters{};
        int used = -1;
        if (!message.channel && pthread_getschedparam(pthread_self(), &used, &parameters) == 0)
            policy = used;
    };
    injectAndSettle({});
    EXPECT_EQ(policy.load(), SCHED_OTHER);
}

// With the status flag clear, data bytes while nothing is gathered continue a SysEx whose start came earlier.
TEST_F(TransportRead, WithoutTheStatusFlagDataBytesContinueASysEx)
{
    const Bytes rest{0x43, 0x10, 0xF7};
    transport->read(3, rest.data(), false, false);
    ASSERT_TRUE(first.waitFor(1));
    EXPECT_EQ(first.messages().at(0).bytes, rest);
}

TEST_F(TransportRead, AMessageDroppedWithoutAPushThreadIsFreedAndCounted)
{
    transport->closeInput();
    const Bytes message{0xF0, 0x43, 0x10, 0xF7};
    EXPECT_EQ(transport->read(4, message.data(), true, false), 4);
    EXPECT_EQ(transport->droppedMessages(), 1);
    EXPECT_TRUE(first.messages().empty());
    // The leak sanitizer checks at exit that the dropped buffer was freed.
}

// The push thread is held inside an observer while the read side fills the queue with 4096-byte messages:
// the queue takes at least 1 MiB of them (room for the longest message), the next is dropped and counted, and
// once the thread goes on every queued one is delivered, then the loss, then what came after it.
TEST_F(TransportRead, AFullQueueDropsCountsAndReportsTheNextMessage)
{
    std::mutex gate;
    std::unique_lock held(gate);
    std::atomic<bool> entered{false};
    first.onRead = [&](const Message&)
    {
        if (!entered.exchange(true))
            std::lock_guard wait(gate);
    };
    const Bytes small{0xF0, 0x43, 0x10, 0xF7};
    transport->read(4, small.data(), true, false);
    while (!entered.load())
        std::this_thread::yield();
    Bytes big(4096, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    std::size_t queued = 0;
    while (transport->droppedMessages() == 0 && queued < 10000)
    {
        transport->read(4096, big.data(), true, false);
        if (transport->droppedMessages() == 0)
            ++queued;
    }
    EXPECT_EQ(transport->droppedMessages(), 1);
    EXPECT_GE(queued * 4096, std::size_t(1) << 20);
    held.unlock();
    const Bytes after{0xF0, 0x43, 0x7F, 0xF7};
    transport->read(4, after.data(), true, false);
    ASSERT_TRUE(second.waitFor(queued + 2));
    EXPECT_EQ(second.messages().size(), queued + 2);
    EXPECT_EQ(second.messages().back().bytes, after);
    const std::vector<Loss> losses = second.losses();
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0].reason, TMIDILoss::QueueFull);
    EXPECT_EQ(losses[0].sysExBefore, queued + 1);
    EXPECT_EQ(transport->droppedMessages(), 1);
}

// A SysEx of exactly 1 MiB, F0 and F7 included, passes; one byte more is dropped, counted and reported, and
// what follows it is read as usual.
TEST_F(TransportRead, ASysExOneByteOverOneMebibyteIsDropped)
{
    constexpr std::size_t kMebibyte = 1 << 20;
    auto sysEx = [](std::size_t length)
    {
        Bytes bytes(length, 0x11);
        bytes.front() = 0xF0;
        bytes.back() = 0xF7;
        return bytes;
    };
    auto readInPieces = [&](const Bytes& bytes)
    {
        for (std::size_t at = 0; at < bytes.size(); at += 4096)
            transport->read(static_cast<int>(std::min<std::size_t>(4096, bytes.size() - at)),
                            bytes.data() + at, true, false);
    };
    const Bytes next{0xF0, 0x43, 0x05, 0xF7};

    readInPieces(sysEx(kMebibyte));
    transport->read(4, next.data(), true, false);
    // The second message coming means the push thread has let go of the first.
    ASSERT_TRUE(second.waitFor(2));
    EXPECT_EQ(first.messages().at(0).bytes.size(), kMebibyte);
    EXPECT_EQ(transport->droppedMessages(), 0);

    readInPieces(sysEx(kMebibyte + 1));
    EXPECT_EQ(transport->droppedMessages(), 1);
    transport->read(4, next.data(), true, false);
    ASSERT_TRUE(second.waitFor(3));
    EXPECT_EQ(second.messages().size(), 3u);
    EXPECT_EQ(second.messages().at(2).bytes, next);
    const std::vector<Loss> losses = second.losses();
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0].reason, TMIDILoss::TooLong);
    EXPECT_EQ(losses[0].sysExBefore, 2u);
}

// One message at a time, each awaited before the next is read: a wake-up lost between the push thread's
// last look at the ring and its wait would leave a message undelivered and the wait would time out. Another
// thread registers observers all the while.
TEST_F(TransportRead, EveryMessageIsDeliveredWhileObserversAreRegistered)
{
    std::vector<Recorder> late(40);
    std::thread registering(
        [&]
        {
            for (Recorder& observer : late)
            {
                transport->registerMIDIobserver(&observer);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    const Bytes message{0xF0, 0x43, 0x10, 0xF7};
    for (std::size_t i = 1; i <= 2000; ++i)
    {
        transport->read(4, message.data(), true, false);
        ASSERT_TRUE(second.waitFor(i)) << "message " << i << " never arrived";
    }
    registering.join();
    EXPECT_EQ(first.messages().size(), 2000u);
    const Bytes last{0xF0, 0x43, 0x7F, 0xF7};
    transport->read(4, last.data(), true, false);
    for (Recorder& observer : late)
        EXPECT_TRUE(observer.waitFor(last));
    // The late observers go before the transport: no delivery may still be under way.
    transport->closeInput();
}

TEST(TransportLength, FollowsTheStatusBytesHighNibble)
{
    TransportPtr transport(MIDITransportInstance(nullptr));
    const std::vector<std::pair<unsigned char, int>> rows{{0x00, 1}, {0x7F, 1}, {0x80, 3}, {0x9F, 3},
                                                          {0xA0, 3}, {0xB5, 3}, {0xC0, 2}, {0xDF, 2},
                                                          {0xE0, 3}, {0xF0, 1}, {0xF7, 1}, {0xFF, 1}};
    for (const auto& [status, length] : rows)
        EXPECT_EQ(transport->midi_msg_length(status), length) << std::hex << int(status);
}

} // namespace

} // namespace transport_read_test
