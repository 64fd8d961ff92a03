/*
 * Tests the transport against a loopback that stands in for the MIDI system, and at the end
 * against the kernel's own through port. Output tests queue messages, wait with waitForOutput and
 * compare what the loopback recorded, piece by piece. Input tests inject packets into the source
 * and wait until the Recorder has seen the result, since SysEx messages and losses arrive on
 * another thread. The loopback's state is shared by the whole process, so the tests that use it
 * reset it before and after. HeldWire stops the wire in mid-send, which makes the states of the
 * output queue repeatable.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TransportTestSupport.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/testsupport/Environment.h"
#include "transport/MacMIDI.h"

namespace mac_midi_test
{

namespace
{

using namespace transport_test_support;
namespace Loopback = Platform::MidiLoopback;
using namespace std::chrono_literals;

// A transport over the loopback with one source and one destination plugged in.
class MacMIDI : public testing::Test
{
protected:
    // The order matters: the reset clears what an earlier test left, the endpoints are plugged in
    // next, and the transport comes last, so it finds them both as port 1.
    void SetUp() override
    {
        // A fatal failure here keeps the test's body from running, so no test sends to real
        // devices by mistake.
        ASSERT_TRUE(Loopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
        Loopback::reset();
        source = Loopback::addSource("Synth", "Port1");
        destination = Loopback::addDestination("Synth", "Port1");
        transport.reset(MIDITransportInstance(nullptr));
    }

    // The transport goes first, while the endpoints it may still be sending to exist. For a test
    // that has already released it, the first reset does nothing.
    void TearDown() override
    {
        transport.reset();
        Loopback::reset();
    }

    // The cast is unchecked and relies on MIDITransportInstance making a TMacMIDI. It is needed
    // for outputData with a prefix and for outputData2.
    TMacMIDI& mac() { return *static_cast<TMacMIDI*>(transport.get()); }

    // Each byte stays below 0x80, so none can be taken for a MIDI status byte. Seed 126 and length
    // 4 give 126, 127, 0, 1. Different seeds let a test tell its messages apart.
    static Bytes pattern(std::size_t length, std::uint8_t seed)
    {
        Bytes bytes(length);
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<std::uint8_t>((seed + i) % 128);
        return bytes;
    }

    MIDIEndpointRef source = 0;
    MIDIEndpointRef destination = 0;
    Recorder observer; // outlives the transport, so no delivery can reach it afterwards
    TransportPtr transport;
};

// Paced output: each row's message and the sizes of the packets it leaves in, at least 100 ms apart.
struct PacingRow
{
    const char* name;
    // The bytes of data alone; a prefix comes on top of them.
    int length;
    // A byte sent ahead of the data, or 0 for none.
    unsigned int prefix;
    std::vector<std::size_t> pieces;
};

class Pacing : public MacMIDI, public testing::WithParamInterface<PacingRow>
{
};

// Joins the pieces again and compares them with the message, so a lost, doubled or reordered byte
// fails even where the sizes are right.
TEST_P(Pacing, CutsLongMessagesIntoPiecesAtLeast100MillisecondsApart)
{
    const PacingRow& row = GetParam();
    ASSERT_NE(transport->openOutput(1), 0u);
    const Bytes data = pattern(std::size_t(row.length), 3);
    ASSERT_TRUE(mac().outputData(row.length, data.data(), row.prefix));
    // outputData only queues the message. Without this wait the list of sends could be read before
    // the last piece has left.
    ASSERT_TRUE(transport->waitForOutput(30000));

    const std::vector<Loopback::Send> sends = Loopback::sends();
    ASSERT_EQ(sends.size(), row.pieces.size());
    Bytes sent;
    for (std::size_t i = 0; i < sends.size(); ++i)
    {
        EXPECT_EQ(sends[i].bytes.size(), row.pieces[i]) << "piece " << i;
        EXPECT_EQ(sends[i].packets, 1u);
        EXPECT_EQ(sends[i].destination, destination);
        if (i > 0)
        {
            // Only a lower bound is checked, because a busy machine may stretch a gap but must
            // never shorten it.
            EXPECT_GE(sends[i].time - sends[i - 1].time, 100ms) << "gap before piece " << i;
        }
        sent.insert(sent.end(), sends[i].bytes.begin(), sends[i].bytes.end());
    }
    Bytes expected = data;
    if (row.prefix)
        expected.insert(expected.begin(), static_cast<std::uint8_t>(row.prefix));
    EXPECT_EQ(sent, expected);
}

// The rows lie around the limit of 4096 bytes, with the prefix counted in: 1 + 4095 still fits one
// packet, while 1 + 4096 = 4097 leaves one byte for a second. The row's name becomes part of the
// test's name and must be unique.
INSTANTIATE_TEST_SUITE_P(Table, Pacing,
                         testing::Values(PacingRow{"ParameterChange", 9, 0, {9}},
                                         PacingRow{"OnePacketFull", 4096, 0, {4096}},
                                         PacingRow{"OneByteOver", 4097, 0, {4096, 1}},
                                         PacingRow{"TenThousand", 10000, 0, {4096, 4096, 1808}},
                                         PacingRow{"PrefixAnd4095Bytes", 4095, 0xF0, {4096}},
                                         PacingRow{"PrefixAnd4096Bytes", 4096, 0xF0, {4096, 1}},
                                         PacingRow{"PrefixAlone", 0, 0xF8, {1}}),
                         [](const testing::TestParamInfo<PacingRow>& info)
                         { return std::string(info.param.name); });

TEST_F(MacMIDI, NothingIsSentWithoutBytesOrAnOpenOutput)
{
    const Bytes data = pattern(9, 0);
    EXPECT_FALSE(transport->outputData(9, data.data())) << "before openOutput";
    EXPECT_EQ(transport->openOutput(0), 0u);
    EXPECT_FALSE(transport->outputData(9, data.data())) << "after openOutput(0)";
    // Ports are numbered from 1 and the fixture has one destination, so 2 is the first number past
    // the end.
    EXPECT_EQ(transport->openOutput(2), 0u);
    EXPECT_FALSE(transport->outputData(9, data.data())) << "after openOutput past the last destination";
    ASSERT_NE(transport->openOutput(1), 0u);
    EXPECT_FALSE(transport->outputData(0, data.data()));
    EXPECT_FALSE(transport->outputData(-5, data.data()));
    // The prefix adds one byte to a length of -1, which makes 0. In the PrefixAlone row a length
    // of 0 leaves one byte, and that is sent.
    EXPECT_FALSE(mac().outputData(-1, data.data(), 0xF0)) << "nothing at all to send";
    EXPECT_EQ(transport->closeOutput(), 0);
    EXPECT_FALSE(transport->outputData(9, data.data())) << "after closeOutput";
    EXPECT_TRUE(Loopback::sends().empty());
}

TEST_F(MacMIDI, AFailedPieceEndsTheMessageThePiecesSentStaySentAndTheLossIsCounted)
{
    ASSERT_NE(transport->openOutput(1), 0u);
    const Bytes data = pattern(10000, 0);
    const Bytes next = pattern(9, 5);
    // The second send fails, which is the middle one of the long message's three pieces. The third
    // is then not tried, so only the first piece and the next message are recorded.
    Loopback::failSend(2);
    // True means queued, not sent: the failure comes later, and here it shows only in lostOutput,
    // which counts the message once and not its pieces.
    EXPECT_TRUE(transport->outputData(10000, data.data()));
    EXPECT_TRUE(transport->outputData(9, next.data()));
    ASSERT_TRUE(transport->waitForOutput(30000));
    const std::vector<Loopback::Send> sends = Loopback::sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].bytes, Bytes(data.begin(), data.begin() + 4096));
    EXPECT_EQ(sends[1].bytes, next) << "the next message leaves as usual";
    EXPECT_EQ(transport->lostOutput(), 1);
}

TEST_F(MacMIDI, TwoThreadsSendingLongMessagesNeverInterleaveTheirPieces)
{
    ASSERT_NE(transport->openOutput(1), 0u);
    const Bytes a(10000, 0x11);
    const Bytes b(10000, 0x22);
    std::atomic<bool> aSent{false};
    std::atomic<bool> bSent{false};
    std::thread first([&] { aSent = transport->outputData(10000, a.data()); });
    std::thread second([&] { bSent = transport->outputData(10000, b.data()); });
    first.join();
    second.join();
    EXPECT_TRUE(aSent);
    EXPECT_TRUE(bSent);
    ASSERT_TRUE(transport->waitForOutput(30000));
    const std::vector<Loopback::Send> sends = Loopback::sends();
    ASSERT_EQ(sends.size(), 6u);
    for (std::size_t message = 0; message < 2; ++message)
    {
        // Either thread may be first, so the expected byte is taken from the first piece of each
        // group of three. With 10000 bytes in three pieces each, sends 0 to 2 must be one message
        // and 3 to 5 the other.
        const std::uint8_t fill = sends[message * 3].bytes.at(0);
        for (std::size_t i = message * 3; i < message * 3 + 3; ++i)
            EXPECT_EQ(sends[i].bytes, Bytes(sends[i].bytes.size(), fill)) << "send " << i;
    }
    // Makes sure that both messages left, and not one of them twice.
    EXPECT_NE(sends[0].bytes.at(0), sends[3].bytes.at(0));
}

// The loopback's wire, held by the test: every send waits in it until the test lets go, and notes its
// thread.
class HeldWire
{
public:
    // The responder captures this, so the object must stay where it is until the destructor has
    // taken the responder out again.
    HeldWire()
    {
        Loopback::setResponder(
            [this](MIDIEndpointRef, const std::vector<std::uint8_t>&)
            {
                std::unique_lock lock(m_mutex);
                m_threads.push_back(std::this_thread::get_id());
                m_changed.notify_all();
                // Waiting gives up the mutex, so letGo and threads can take it while a send is
                // held. Once m_holding is false it stays so, and later sends pass straight
                // through.
                m_changed.wait(lock, [this] { return !m_holding; });
            });
    }
    // Lets go first, because a send still waiting in the responder uses this object's mutex. In
    // the tests the object is local and ends before TearDown, so a test that stops early does not
    // leave the transport's release waiting on a held wire.
    ~HeldWire()
    {
        letGo();
        Loopback::setResponder({});
    }
    // After this the first message is in the wire and the writer is stuck there, so what is queued
    // next stays in the queue until letGo.
    void waitForFirstSend()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_threads.empty(); });
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex; // guards the two below
    // Serves two kinds of waiter, the test waiting for a send and a send waiting to be let go;
    // hence notify_all in both places.
    std::condition_variable m_changed;
    bool m_holding = true;
    std::vector<std::thread::id> m_threads;
};

TEST_F(MacMIDI, OutputReturnsAtOnceWhileTheWireHoldsAMessageAndLeavesInOrderFromTheWriter)
{
    ASSERT_NE(transport->openOutput(1), 0u);
    const Bytes first = pattern(10000, 1);
    const Bytes second = pattern(9, 2);
    const Bytes third = pattern(5000, 3);
    HeldWire wire;
    // Were a caller to wait for the wire, these would never return: the wire is let go below.
    EXPECT_TRUE(transport->outputData(10000, first.data()));
    wire.waitForFirstSend();
    EXPECT_TRUE(transport->outputData(9, second.data()));
    // Passes the first byte of third as the prefix and the other 4999 as data, 5000 bytes
    // together. The byte is 3, and it must not be 0, which would mean no prefix.
    EXPECT_TRUE(mac().outputData(4999, third.data() + 1, third[0]));
    // A timeout of 0 only asks whether the output has left.
    EXPECT_FALSE(transport->waitForOutput(0)) << "the held message has not left";
    wire.letGo();
    ASSERT_TRUE(transport->waitForOutput(30000));

    const std::vector<Loopback::Send> sends = Loopback::sends();
    std::vector<std::size_t> sizes;
    Bytes sent;
    for (const Loopback::Send& send : sends)
    {
        sizes.push_back(send.bytes.size());
        sent.insert(sent.end(), send.bytes.begin(), send.bytes.end());
    }
    // 10000 bytes make 4096, 4096 and 1808, and 5000 make 4096 and 904. The 9 bytes keep a packet
    // of their own: a short last piece is not filled up from the next message.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4096, 4096, 1808, 9, 4096, 904}));
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(sent, expected);
    for (const std::thread::id thread : wire.threads())
        EXPECT_NE(thread, std::this_thread::get_id()) << "sent by the writer's thread";
    EXPECT_EQ(transport->lostOutput(), 0);
}

TEST_F(MacMIDI, AMessageTheQueueHasNoRoomForIsRefusedAndCountedAndTheRestLeavesWhole)
{
    ASSERT_NE(transport->openOutput(1), 0u);
    HeldWire wire;
    const Bytes held = pattern(9, 0);
    ASSERT_TRUE(transport->outputData(9, held.data()));
    wire.waitForFirstSend();
    // Messages of 4000 bytes, each counted with its cost, fill the queue behind the held one.
    const std::size_t fit = TMacMIDI::kOutputQueueBytes / (4000 + TMacMIDI::kQueuedMessageCost);
    std::vector<Bytes> accepted;
    for (std::size_t i = 0; i < fit; ++i)
    {
        accepted.push_back(pattern(4000, static_cast<std::uint8_t>(i)));
        ASSERT_TRUE(transport->outputData(4000, accepted.back().data())) << i;
    }
    const Bytes refused = pattern(4000, 99);
    // A refusal is answered at once and also counted as lost, unlike a failed send, which is only
    // counted.
    EXPECT_FALSE(transport->outputData(4000, refused.data()));
    EXPECT_EQ(transport->lostOutput(), 1);
    wire.letGo();
    ASSERT_TRUE(transport->waitForOutput(30000));
    const Bytes after = pattern(9, 7);
    EXPECT_TRUE(transport->outputData(9, after.data())) << "room again once the queue emptied";
    ASSERT_TRUE(transport->waitForOutput(30000));

    const std::vector<Loopback::Send> sends = Loopback::sends();
    // The held message, those that fitted, and the one sent after the queue emptied; the refused
    // one leaves no trace.
    ASSERT_EQ(sends.size(), fit + 2);
    EXPECT_EQ(sends.front().bytes, held);
    for (std::size_t i = 0; i < fit; ++i)
        EXPECT_EQ(sends[i + 1].bytes, accepted[i]) << i;
    EXPECT_EQ(sends.back().bytes, after);
    EXPECT_EQ(transport->lostOutput(), 1);
}

TEST_F(MacMIDI, ClosingTheOutputRefusesNewMessagesAndTheQueuedOnesLeaveForTheirDestination)
{
    const MIDIEndpointRef other = Loopback::addDestination("Synth", "Port2");
    ASSERT_NE(transport->openOutput(1), 0u);
    HeldWire wire;
    const Bytes first = pattern(9, 1);
    const Bytes second = pattern(9, 2);
    ASSERT_TRUE(transport->outputData(9, first.data()));
    wire.waitForFirstSend();
    ASSERT_TRUE(transport->outputData(9, second.data()));
    // The wire is still held here, so a closeOutput that waited for the queue would never return.
    EXPECT_EQ(transport->closeOutput(), 0);
    EXPECT_FALSE(transport->outputData(9, first.data()));
    ASSERT_NE(transport->openOutput(2), 0u);
    const Bytes third = pattern(9, 3);
    ASSERT_TRUE(transport->outputData(9, third.data()));
    wire.letGo();
    ASSERT_TRUE(transport->waitForOutput(30000));
    const std::vector<Loopback::Send> sends = Loopback::sends();
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(sends[0].destination, destination);
    // This message was still queued when the output was closed and port 2 opened. It goes to port
    // 1 all the same, since a message keeps the destination that was open when it was queued.
    EXPECT_EQ(sends[1].destination, destination);
    EXPECT_EQ(sends[1].bytes, second);
    EXPECT_EQ(sends[2].destination, other);
    EXPECT_EQ(sends[2].bytes, third);
}

TEST_F(MacMIDI, TheLastReleaseLetsTheQueuedOutputLeaveBeforeTheTransportGoes)
{
    ASSERT_NE(transport->openOutput(1), 0u);
    const Bytes first = pattern(10000, 4);
    const Bytes last = pattern(13, 5);
    ASSERT_TRUE(transport->outputData(10000, first.data()));
    ASSERT_TRUE(transport->outputData(13, last.data()));
    // Drops the only reference, and the release waits while the queue drains: three pieces of the
    // long message and one of the short make the four sends.
    transport.reset();
    const std::vector<Loopback::Send> sends = Loopback::sends();
    ASSERT_EQ(sends.size(), 4u);
    EXPECT_EQ(sends.back().bytes, last);
}

// Two messages of 1 MiB need about 51 s of paced wire time; the release lets them leave for a short while
// only, then drops the rest, so the end of the program never waits on the wire. What left is whole pieces
// from the front of the first message; the drop is reported with its number.
TEST_F(MacMIDI, TheLastReleaseWith2MiBQueuedReturnsWithinASecondAndReportsWhatItDropped)
{
    ASSERT_NE(transport->openOutput(1), 0u);
    const Bytes first = pattern(std::size_t(1) << 20, 6);
    const Bytes second = pattern(std::size_t(1) << 20, 7);
    ASSERT_TRUE(transport->outputData(static_cast<int>(first.size()), first.data()));
    ASSERT_TRUE(transport->outputData(static_cast<int>(second.size()), second.data()));
    EXPECT_EQ(transport->lostOutput(), 0);

    // The report is written during the release, so the capture has to begin before it.
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    transport.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_LT(took, 1s) << "the release waited "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    // The first message counts as waiting although some of its pieces have left, so the number is
    // 2.
    EXPECT_NE(errors.find("2 messages were still waiting for the wire"), std::string::npos) << errors;

    Bytes sent;
    for (const Loopback::Send& send : Loopback::sends())
    {
        EXPECT_EQ(send.bytes.size(), std::size_t(TMacMIDI::kPieceBytes));
        sent.insert(sent.end(), send.bytes.begin(), send.bytes.end());
    }
    ASSERT_FALSE(sent.empty()) << "the first piece leaves at once";
    // Must stop the test on failure, because the comparison below reads as many bytes of first as
    // were sent.
    ASSERT_LT(sent.size(), first.size());
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), first.begin()));
}

// Unlike outputData, outputData2 does not cut a message that is too long but refuses it.
TEST_F(MacMIDI, OutputData2SendsOnePacketOfAtMost4096Bytes)
{
    ASSERT_NE(transport->openOutput(1), 0u);
    const Bytes data = pattern(4097, 1);
    EXPECT_FALSE(mac().outputData2(4097, data.data(), 0));
    EXPECT_FALSE(mac().outputData2(-1, data.data(), 0));
    EXPECT_TRUE(Loopback::sends().empty());

    EXPECT_TRUE(mac().outputData2(4096, data.data(), 0));
    // The length of 3 includes the prefix, so only two bytes of data follow 0xF0. outputData with
    // the same arguments would send four bytes.
    EXPECT_TRUE(mac().outputData2(3, data.data(), 0xF0)) << "the prefix is counted in the length";
    ASSERT_TRUE(transport->waitForOutput(30000));
    const std::vector<Loopback::Send> sends = Loopback::sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].bytes, Bytes(data.begin(), data.begin() + 4096));
    EXPECT_EQ(sends[1].bytes, (Bytes{0xF0, data[0], data[1]}));
}

TEST_F(MacMIDI, PortZeroOpensNothingAndClosingWhatIsNotOpenAnswersZero)
{
    EXPECT_EQ(transport->closeInput(), 0);
    EXPECT_EQ(transport->closeOutput(), 0);
    EXPECT_EQ(transport->openInput(0), 0u);
    EXPECT_EQ(transport->openOutput(0), 0u);
    EXPECT_EQ(transport->openInput(2), 0u);
    EXPECT_EQ(transport->openInput(1), source);
    EXPECT_NE(transport->openOutput(1), 0u);
}

// The input port is made once: with port creation failing, a second open still succeeds on the same port,
// and its new push thread delivers. Between the two, no push thread runs: a complete SysEx is dropped.
TEST_F(MacMIDI, ReopeningAnInputReusesItsPortWithANewPushThread)
{
    transport->registerMIDIobserver(&observer);
    ASSERT_EQ(transport->openInput(1), source);
    ASSERT_TRUE(Loopback::inject(source, {{0xF0, 0x01, 0xF7}}));
    // Closing lets go of messages that were not yet delivered, so the first must have arrived
    // before the input is closed.
    ASSERT_TRUE(observer.waitFor(1));

    EXPECT_EQ(transport->closeInput(), 0);
    const Bytes complete{0xF0, 0x02, 0xF7};
    // Calling read from the test's thread is allowed only because the input is closed: the
    // gathering state belongs to whichever thread calls read.
    transport->read(3, complete.data(), true, false);
    EXPECT_EQ(transport->droppedMessages(), 1);

    Loopback::failPortCreate(true);
    ASSERT_EQ(transport->openInput(1), source);
    ASSERT_TRUE(Loopback::inject(source, {{0xF0, 0x03, 0xF7}}));
    ASSERT_TRUE(observer.waitFor(2));
    EXPECT_EQ(observer.messages().at(1).bytes, (Bytes{0xF0, 0x03, 0xF7}));
    // A complete SysEx goes through the queue, so the observer gets it on the push thread and not
    // on the one that read it.
    EXPECT_NE(observer.messages().at(1).thread, Loopback::deliveryThread());
}

TEST_F(MacMIDI, NoReadRunsAfterCloseInputReturns)
{
    std::atomic<bool> closed{false};
    std::atomic<int> late{0};
    observer.onRead = [&](const Message&)
    {
        if (closed.load())
            ++late;
    };
    transport->registerMIDIobserver(&observer);
    ASSERT_EQ(transport->openInput(1), source);
    std::atomic<bool> stop{false};
    std::thread injecting(
        [&]
        {
            while (!stop.load())
                Loopback::inject(source, {{0x90, 0x3C, 0x64}});
        });
    // Shows that messages are really flowing, so that the close happens in the middle of a stream
    // and not before it.
    ASSERT_TRUE(observer.waitFor(50));
    transport->closeInput();
    // Set only after closeInput has returned; a read seen with the flag set therefore ran too
    // late.
    closed = true;
    std::this_thread::sleep_for(20ms);
    stop = true;
    injecting.join();
    // Lets everything injected run its course before the count is read.
    Loopback::waitUntilDelivered();
    EXPECT_EQ(late.load(), 0);
}

TEST_F(MacMIDI, APendingSysExSurvivesClosingAndReopeningTheInput)
{
    transport->registerMIDIobserver(&observer);
    ASSERT_EQ(transport->openInput(1), source);
    ASSERT_TRUE(Loopback::inject(source, {{0xF0, 0x43, 0x10}}));
    // The first half must have been gathered before the input closes, or there would be nothing
    // pending to survive.
    Loopback::waitUntilDelivered();
    transport->closeInput();
    ASSERT_EQ(transport->openInput(1), source);
    ASSERT_TRUE(Loopback::inject(source, {{0x7F, 0x0D, 0xF7}}));
    ASSERT_TRUE(observer.waitFor(1));
    EXPECT_EQ(observer.messages().at(0).bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0xF7}));
}

// An overflow of the system's input buffer reaches the transport on the read thread: the SysEx being gathered
// may have lost bytes and is dropped, a running status ends, and both losses are counted and reported to the
// observers in order with the SysEx messages around them.
TEST_F(MacMIDI, AnInputOverflowDropsWhatWasBeingGatheredAndIsReported)
{
    transport->registerMIDIobserver(&observer);
    ASSERT_EQ(transport->openInput(1), source);
    // One whole SysEx, then the start of another that the overflow cuts off. That overflow gives
    // two losses, CutOff for the SysEx and Overflow for itself, both after one delivered SysEx.
    ASSERT_TRUE(Loopback::inject(source, {{0xF0, 0x43, 0x01, 0xF7}, {0xF0, 0x43, 0x10, 0x7F}}));
    ASSERT_TRUE(Loopback::injectOverflow(source));
    // The first packet is the tail of the lost SysEx and must be skipped up to its 0xF7, not
    // delivered as a message.
    ASSERT_TRUE(Loopback::inject(source, {{0x0D, 0x00, 0xF7}, {0xF0, 0x43, 0x02, 0xF7}}));
    ASSERT_TRUE(Loopback::inject(source, {{0x90, 0x3C, 0x64}}));
    ASSERT_TRUE(Loopback::injectOverflow(source));
    // Under the running status 0x90 the bytes 3C 00 would make another note message. The overflow
    // ended that status, so they belong to nothing.
    ASSERT_TRUE(Loopback::inject(source, {{0x3C, 0x00}, {0xF0, 0x43, 0x03, 0xF7}}));
    // SysEx messages and losses share one queue in order, so once the last SysEx is here,
    // everything queued before it is too.
    ASSERT_TRUE(observer.waitFor(Bytes{0xF0, 0x43, 0x03, 0xF7}));

    std::vector<Bytes> sysEx;
    std::vector<Bytes> shortOnes;
    // Sorted by kind, because channel messages do not pass through that queue and their order
    // against the SysEx messages is not fixed.
    for (const Message& message : observer.messages())
        (message.channel ? shortOnes : sysEx).push_back(message.bytes);
    EXPECT_EQ(sysEx, (std::vector<Bytes>{
                         {0xF0, 0x43, 0x01, 0xF7}, {0xF0, 0x43, 0x02, 0xF7}, {0xF0, 0x43, 0x03, 0xF7}}));
    EXPECT_EQ(shortOnes, (std::vector<Bytes>{{0x90, 0x3C, 0x64}})) << "no running status across an overflow";
    const std::vector<Loss> losses = observer.losses();
    ASSERT_EQ(losses.size(), 3u);
    EXPECT_EQ(losses[0].reason, TMIDILoss::CutOff);
    EXPECT_EQ(losses[0].sysExBefore, 1u);
    EXPECT_EQ(losses[1].reason, TMIDILoss::Overflow);
    EXPECT_EQ(losses[1].sysExBefore, 1u);
    EXPECT_EQ(losses[2].reason, TMIDILoss::Overflow);
    EXPECT_EQ(losses[2].sysExBefore, 2u);
    for (const Loss& loss : losses)
        EXPECT_EQ(loss.messages, 1);
    // One SysEx cut off and two overflows.
    EXPECT_EQ(transport->droppedMessages(), 3);
}

TEST_F(MacMIDI, AFailedConnectionLeavesTheInputClosed)
{
    Loopback::failConnect(true);
    EXPECT_EQ(transport->openInput(1), 0u);
    const Bytes complete{0xF0, 0x02, 0xF7};
    // A complete SysEx is dropped when no push thread runs to take it, which makes the count a
    // probe for a thread left behind by the failed open.
    transport->read(3, complete.data(), true, false);
    EXPECT_EQ(transport->droppedMessages(), 1) << "no push thread is left running";
    Loopback::failConnect(false);
    EXPECT_EQ(transport->openInput(1), source);
}

// Does without the fixture, because the failure must be set before the transport is made.
TEST(MacMIDIClient, WithoutAClientEveryOpenFailsAndNothingIsSent)
{
    ASSERT_TRUE(Loopback::active());
    Loopback::reset();
    Loopback::addSource("Synth", "Port1");
    Loopback::addDestination("Synth", "Port1");
    Loopback::failClientCreate(true);
    TransportPtr transport(MIDITransportInstance(nullptr));
    // Switched off again before the opens, which still fail: the transport does not try again for
    // a client later.
    Loopback::failClientCreate(false);
    EXPECT_EQ(transport->openInput(1), 0u);
    EXPECT_EQ(transport->openOutput(1), 0u);
    const Bytes data{0xF0, 0x43, 0xF7};
    EXPECT_FALSE(transport->outputData(3, data.data()));
    EXPECT_TRUE(Loopback::sends().empty());
    transport.reset();
    Loopback::reset();
}

// The last Release stops the push thread and frees the SysEx still being gathered (the leak sanitizer checks
// at exit); the observers stay the caller's.
TEST_F(MacMIDI, TheLastReleaseStopsThePushThreadAndFreesAPendingSysEx)
{
    transport->registerMIDIobserver(&observer);
    ASSERT_EQ(transport->openInput(1), source);
    EXPECT_EQ(transport->AddRef(), 2);
    EXPECT_EQ(transport->Release(), 1);
    ASSERT_TRUE(Loopback::inject(source, {{0xF0, 0x43, 0x10, 0x7F}}));
    Loopback::waitUntilDelivered();
    // The smart pointer gives the transport up first, so it does not release it a second time. The
    // earlier AddRef and Release leave one reference, and this takes it.
    EXPECT_EQ(transport.release()->Release(), 0);
    // Completes the SysEx after the transport has gone. Nothing may arrive, neither the whole
    // message nor its tail.
    ASSERT_TRUE(Loopback::inject(source, {{0x00, 0xF7}}));
    Loopback::waitUntilDelivered();
    EXPECT_TRUE(observer.messages().empty());
}

TEST(MacMIDIPorts, NumbersAndDescriptorsComeFromTheAccessor)
{
    FakeAccessor accessor;
    const QUuid one("{11111111-2222-3333-4444-555555555555}");
    const QUuid two("{0aaaaaaa-2222-3333-4444-555555555555}");
    const QUuid out("{22222222-2222-3333-4444-555555555555}");
    // The UUID of two sorts before that of one, so going by the map's order would answer two for
    // port 1. The expectations hold only if the number at the front of the key decides.
    accessor.inputs = {{one, QStringLiteral("1;Synth Port1")}, {two, QStringLiteral("2;Synth Port2")}};
    accessor.outputs = {{out, QStringLiteral("1;Synth Port1")}};
    TransportPtr transport(MIDITransportInstance(&accessor));
    EXPECT_EQ(transport->numberOfInputs(), 2);
    EXPECT_EQ(transport->numberOfOutputs(), 1);
    EXPECT_EQ(transport->getInpPortDescriptor(1), one);
    EXPECT_EQ(transport->getInpPortDescriptor(2), two);
    EXPECT_TRUE(transport->getInpPortDescriptor(3).isNull());
    EXPECT_EQ(transport->getOutPortDescriptor(1), out);
    EXPECT_TRUE(transport->getOutPortDescriptor(2).isNull());

    TransportPtr without(MIDITransportInstance(nullptr));
    EXPECT_EQ(without->numberOfInputs(), 0);
    EXPECT_TRUE(without->getInpPortDescriptor(1).isNull());
}

TEST(MacMIDIReadProc, HandsEveryNonEmptyPacketToTheConnectionsReader)
{
    Recorder reader;
    MIDIPacketListBuilder builder;
    const Bytes a{0x90, 0x3C, 0x64};
    const Bytes b{0xF0, 0x01, 0xF7};
    builder.add(a.data(), a.size());
    builder.add(nullptr, 0);
    builder.add(b.data(), b.size());
    // The last argument is the connection's reader. With null, the packets are passed over.
    TMacMIDI::midiReadearProc(builder.list(), nullptr, nullptr);
    EXPECT_TRUE(reader.messages().empty());
    // A void pointer forgets its type, so the conversion to the interface has to happen first; the
    // address of the Recorder itself could be a different one.
    TMacMIDI::midiReadearProc(builder.list(), nullptr, static_cast<TMIDIReaderRefConInterface*>(&reader));
    const std::vector<Message> got = reader.messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, a);
    EXPECT_EQ(got[1].bytes, b);
    for (const Message& message : got)
    {
        EXPECT_TRUE(message.status);
        EXPECT_FALSE(message.channel);
    }
}

// The kernel's through port (snd-seq-dummy) sends back every event it gets.
bool throughPortPresent()
{
    // If the file cannot be opened the text stays empty, and the answer is false.
    std::ifstream clients("/proc/asound/seq/clients");
    std::stringstream text;
    text << clients.rdbuf();
    return text.str().find("\"Midi Through\"") != std::string::npos;
}

// In a process of its own that drives ALSA: exit code 0 when a 10000-byte SysEx sent through the kernel's
// through port comes back as one message.
[[noreturn]] void sysExThroughTheKernel()
{
    int in = 0;
    int out = 0;
    std::string device;
    // Port numbers start at 1, which leaves 0 to mean that no port was found.
    for (int i = 0; i < MIDIGetNumberOfSources(); ++i)
        if (MIDIEndpointGetDeviceName(MIDIGetSource(i), &device) == kMIDINoError && device == "Midi Through")
            in = i + 1;
    for (int i = 0; i < MIDIGetNumberOfDestinations(); ++i)
        if (MIDIEndpointGetDeviceName(MIDIGetDestination(i), &device) == kMIDINoError &&
            device == "Midi Through")
            out = i + 1;
    // Each step has its own exit code, which tells where a run ended: 3 no through port, 4 an open
    // failed, 5 the send was refused, 6 the message did not come back as one and unchanged.
    if (!in || !out)
        std::exit(3);
    Recorder observer;
    TransportPtr transport(MIDITransportInstance(nullptr));
    transport->registerMIDIobserver(&observer);
    if (!transport->openInput(in) || !transport->openOutput(out))
        std::exit(4);
    Bytes message(10000);
    message[0] = 0xF0;
    // The bytes between 0xF0 and 0xF7 stay below 0x80, since a status byte inside would end the
    // SysEx early.
    for (std::size_t i = 1; i + 1 < message.size(); ++i)
        message[i] = static_cast<std::uint8_t>(i % 128);
    message.back() = 0xF7;
    if (!transport->outputData(int(message.size()), message.data()))
        std::exit(5);
    if (!observer.waitFor(1) || observer.messages().size() != 1 || observer.messages()[0].bytes != message)
        std::exit(6);
    // std::exit does not destroy local objects, so the transport is released by hand.
    transport.reset();
    std::exit(0);
}

TEST(AlsaTransport, ALongSysExComesBackThroughTheKernelsThroughPortAsOneMessage)
{
    if (!throughPortPresent())
        GTEST_SKIP() << "no ALSA through port (snd-seq-dummy) on this machine";
    // In this style the child runs the test program afresh instead of going on from a fork, so it
    // starts without the threads and the loopback of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set before the child starts, so that the child inherits it and picks the ALSA driver.
    TestSupport::ScopedEnvironment driver("TARNLOW_MIDI_DRIVER", "alsa");
    EXPECT_EXIT(sysExThroughTheKernel(), testing::ExitedWithCode(0), "");
}

} // namespace

} // namespace mac_midi_test
