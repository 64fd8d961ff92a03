#include <gtest/gtest.h>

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

// Channel runs, handed in by the read thread: each row's packet and the messages every observer gets.
struct ChannelRow
{
    const char* name;
    Bytes packet;
    std::vector<Bytes> messages;
};

class ChannelRun : public TransportRead, public testing::WithParamInterface<ChannelRow>
{
};

TEST_P(ChannelRun, IsCutIntoMessagesForEveryObserverOnTheReadThread)
{
    const ChannelRow& row = GetParam();
    injectAndSettle({row.packet});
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
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChannelRun,
    testing::Values(
        ChannelRow{
            "NoteOnAndOff", {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}, {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}},
        ChannelRow{"ProgramChange", {0xC0, 0x05}, {{0xC0, 0x05}}},
        ChannelRow{"RunningStatusIsNotDecoded",
                   {0x90, 0x3C, 0x64, 0x3C, 0x00},
                   {{0x90, 0x3C, 0x64}, {0x3C}, {0x00}}},
        ChannelRow{
            "PitchBendAndAftertouch", {0xE1, 0x00, 0x40, 0xD2, 0x7F}, {{0xE1, 0x00, 0x40}, {0xD2, 0x7F}}},
        ChannelRow{"ARunGoingOnWithSysEx",
                   {0xB0, 0x07, 0x64, 0xF0, 0x43, 0x10, 0xF7},
                   {{0xB0, 0x07, 0x64}, {0xF0}, {0x43}, {0x10}, {0xF7}}},
        ChannelRow{"AMessageCutByTheEndOfThePacket", {0x90, 0x3C, 0x64, 0x80, 0x3C}, {{0x90, 0x3C, 0x64}}}),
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

// SysEx, handed in by the read thread and delivered by the push thread.
struct SysExRow
{
    const char* name;
    std::vector<Bytes> packets;
    std::vector<Bytes> messages;
    std::vector<Bytes> channelMessages = {};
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
        std::vector<Bytes> channel;
        for (Message& message : beforeMarker(*observer))
        {
            if (message.channel)
                channel.push_back(message.bytes);
            else
                got.push_back(message);
        }
        EXPECT_EQ(channel, row.channelMessages);
        ASSERT_EQ(got.size(), row.messages.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].bytes, row.messages[i]) << "message " << i;
            EXPECT_TRUE(got[i].status);
            EXPECT_NE(got[i].thread, Loopback::deliveryThread());
            EXPECT_NE(got[i].thread, std::this_thread::get_id());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SysExGathering,
    testing::Values(
        SysExRow{"OneParameterChange",
                 {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x01, 0xF7}},
                 {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x01, 0xF7}}},
        SysExRow{"OverThreePackets",
                 {{0xF0, 0x43, 0x10, 0x7F}, {0x0D, 0x00, 0x00}, {0x00, 0x01, 0xF7}},
                 {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x01, 0xF7}}},
        SysExRow{"TwoInOnePacketInOrder",
                 {{0xF0, 0x43, 0x01, 0xF7, 0xF0, 0x43, 0x02, 0xF7}},
                 {{0xF0, 0x43, 0x01, 0xF7}, {0xF0, 0x43, 0x02, 0xF7}}},
        SysExRow{"AClockAloneIsNothing", {{0xF8}, {0xFE}}, {}},
        SysExRow{"AClockWhilePendingIsPartOfIt",
                 {{0xF0, 0x43}, {0xF8}, {0x10, 0xF7}},
                 {{0xF0, 0x43, 0xF8, 0x10, 0xF7}}},
        SysExRow{"ADataByteWithNothingPendingDropsItsPacket",
                 {{0x3C, 0x00, 0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}},
                 {{0xF0, 0x02, 0xF7}}},
        SysExRow{"EmptyPacketsAreSkipped", {{}, {0xF0, 0x01}, {}, {0x02, 0xF7}}, {{0xF0, 0x01, 0x02, 0xF7}}},
        SysExRow{"AnF0WhilePendingIsAppended",
                 {{0xF0, 0x01}, {0xF0, 0x02, 0xF7}},
                 {{0xF0, 0x01, 0xF0, 0x02, 0xF7}}},
        SysExRow{"ChannelMessagesAfterTheF7StayChannelMessages",
                 {{0xF0, 0x01, 0xF7, 0x90, 0x3C, 0x64}},
                 {{0xF0, 0x01, 0xF7}},
                 {{0x90, 0x3C, 0x64}}}),
    [](const testing::TestParamInfo<SysExRow>& info) { return std::string(info.param.name); });

TEST_F(TransportRead, AMessageDroppedWithoutAPushThreadIsFreedAndCounted)
{
    transport->closeInput();
    const Bytes message{0xF0, 0x43, 0x10, 0xF7};
    EXPECT_EQ(transport->read(4, message.data(), true, false), 4);
    EXPECT_EQ(transport->droppedMessages(), 1);
    EXPECT_TRUE(first.messages().empty());
    // The leak sanitizer checks at exit that the dropped buffer was freed.
}

// The push thread is held inside an observer while the read side fills the ring: 2048 messages wait, the
// next is dropped and counted, and every waiting one is delivered once the thread goes on.
TEST_F(TransportRead, AFullRingDropsAndCountsTheNextMessage)
{
    std::mutex gate;
    std::unique_lock held(gate);
    std::atomic<bool> entered{false};
    first.onRead = [&](const Message&)
    {
        if (!entered.exchange(true))
            std::lock_guard wait(gate);
    };
    const Bytes message{0xF0, 0x43, 0x10, 0xF7};
    transport->read(4, message.data(), true, false);
    while (!entered.load())
        std::this_thread::yield();
    for (int i = 0; i < 2048; ++i)
        transport->read(4, message.data(), true, false);
    EXPECT_EQ(transport->droppedMessages(), 0);
    transport->read(4, message.data(), true, false);
    EXPECT_EQ(transport->droppedMessages(), 1);
    held.unlock();
    ASSERT_TRUE(second.waitFor(2049));
    EXPECT_TRUE(first.waitFor(2049));
    EXPECT_EQ(second.messages().size(), 2049u);
}

// A SysEx without its F7 is gathered up to 1 MiB; past that it is discarded up to its F7, and what follows
// the F7 is read as usual. A message of exactly 1 MiB still passes.
TEST_F(TransportRead, ASysExLongerThanOneMebibyteIsDiscardedUpToItsF7)
{
    constexpr int kMebibyte = 1 << 20;
    Bytes piece(4096, 0x11);
    auto gather = [&](int total)
    {
        piece[0] = 0xF0;
        for (int sent = 0; sent < total; sent += 4096)
        {
            transport->read(4096, piece.data(), true, false);
            piece[0] = 0x11;
        }
    };

    gather(kMebibyte - 4096);
    Bytes tail(4096, 0x11);
    tail.back() = 0xF7;
    transport->read(4096, tail.data(), true, false);
    ASSERT_TRUE(first.waitFor(1));
    EXPECT_EQ(first.messages().at(0).bytes.size(), std::size_t(kMebibyte));
    EXPECT_EQ(transport->droppedMessages(), 0);

    // The same length again, then one piece more: the message is discarded before its F7 has come.
    gather(kMebibyte);
    transport->read(4096, piece.data(), true, false);
    EXPECT_EQ(transport->droppedMessages(), 1);
    const Bytes endAndNext{0x11, 0x11, 0xF7, 0xF0, 0x43, 0x05, 0xF7};
    transport->read(static_cast<int>(endAndNext.size()), endAndNext.data(), true, false);
    ASSERT_TRUE(first.waitFor(2));
    EXPECT_EQ(first.messages().at(1).bytes, (Bytes{0xF0, 0x43, 0x05, 0xF7}));
    EXPECT_EQ(transport->droppedMessages(), 1);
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
