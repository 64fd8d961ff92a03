/*
 * Checks the conversion between MIDI bytes and ALSA sequencer events in both directions, then
 * sends real messages through the kernel and back. The sending table gives splitForSending one
 * buffer together with the SysEx state carried into it, and compares the runs and the state
 * carried out. The receiving table passes a row's events through one EventReceiver and compares
 * the bytes of the lists it hands to the callback. The round trip runs in a child process, where
 * the driver can still be chosen, and reports its outcome as an exit code.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "AlsaCoding.h"
#include "platform/midi/MidiServices.h"
#include "platform/testsupport/Environment.h"

namespace alsa_coding_test
{

namespace
{

using Bytes = std::vector<std::uint8_t>;
using Platform::Midi::splitForSending;

// A run as the test writes it: 'S' for SysEx, 'M' for other messages, with its bytes.
struct Piece
{
    char kind;
    Bytes bytes;
    bool operator==(const Piece&) const = default;
};

// Lets GoogleTest print the runs of a failed comparison readably. The cast to int is needed
// because a stream writes a std::uint8_t as a character and not as a number.
std::ostream& operator<<(std::ostream& out, const Piece& run)
{
    out << run.kind;
    for (std::uint8_t byte : run.bytes)
        out << ' ' << std::hex << int(byte);
    return out;
}

struct SplitRow
{
    const char* name;
    // True when an earlier buffer left a SysEx without its F7, so that the first data bytes of
    // this one continue it.
    bool openBefore;
    Bytes data;
    std::vector<Piece> expected;
    // The state the next buffer would start with: true while the last SysEx still lacks its end.
    bool openAfter;
};

class SplitForSending : public testing::TestWithParam<SplitRow>
{
};

TEST_P(SplitForSending, SysExGoesRawAndTheRestThroughTheEncoder)
{
    const SplitRow& row = GetParam();
    // The splitter takes the state by reference and updates it, so this copy starts as openBefore
    // and is compared with openAfter once the runs are complete.
    bool open = row.openBefore;
    std::vector<Piece> runs;
    // A run carries offsets into the buffer, with end one past its last byte. In
    // MessagesAroundSysEx the nine bytes give the runs 0 to 3, 3 to 6 and 6 to 9, which are copied
    // out here as pieces to compare.
    for (const auto& run : splitForSending(row.data.data(), row.data.size(), open))
        runs.push_back(Piece{run.sysEx ? 'S' : 'M', Bytes(row.data.begin() + static_cast<long>(run.begin),
                                                          row.data.begin() + static_cast<long>(run.end))});
    EXPECT_EQ(runs, row.expected);
    EXPECT_EQ(open, row.openAfter);
}

// The rows cover the ways a SysEx can begin and end. F7 belongs to the SysEx it closes, while
// another status byte closes it without belonging to it: with an open SysEx, 01 90 3C 64 gives the
// raw run 01 and the message 90 3C 64. Real-time bytes such as F8 are the exception and stay
// inside the run. An empty buffer leaves an open SysEx open.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitForSending,
    testing::Values(
        SplitRow{"ParameterChange",
                 false,
                 {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x01, 0xF7},
                 {{'S', {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x01, 0xF7}}},
                 false},
        SplitRow{"ChannelMessages",
                 false,
                 {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00},
                 {{'M', {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}}},
                 false},
        SplitRow{"MessagesAroundSysEx",
                 false,
                 {0x90, 0x3C, 0x64, 0xF0, 0x7E, 0xF7, 0x80, 0x3C, 0x00},
                 {{'M', {0x90, 0x3C, 0x64}}, {'S', {0xF0, 0x7E, 0xF7}}, {'M', {0x80, 0x3C, 0x00}}},
                 false},
        SplitRow{"FirstPieceWithoutF7", false, {0xF0, 0x43, 0x10}, {{'S', {0xF0, 0x43, 0x10}}}, true},
        SplitRow{"MiddlePieceWithoutF0OrF7", true, {0x01, 0x02, 0x03}, {{'S', {0x01, 0x02, 0x03}}}, true},
        SplitRow{"LastPieceWithoutF0",
                 true,
                 {0x7F, 0xF7, 0xC0, 0x05},
                 {{'S', {0x7F, 0xF7}}, {'M', {0xC0, 0x05}}},
                 false},
        SplitRow{"RealTimeStaysInsideSysEx",
                 false,
                 {0xF0, 0x01, 0xF8, 0x02, 0xF7},
                 {{'S', {0xF0, 0x01, 0xF8, 0x02, 0xF7}}},
                 false},
        SplitRow{"StatusByteEndsAnOpenSysEx",
                 true,
                 {0x01, 0x90, 0x3C, 0x64},
                 {{'S', {0x01}}, {'M', {0x90, 0x3C, 0x64}}},
                 false},
        SplitRow{
            "StatusByteFirstEndsAnOpenSysEx", true, {0xB0, 0x07, 0x64}, {{'M', {0xB0, 0x07, 0x64}}}, false},
        SplitRow{"F0EndsTheSysExBefore",
                 false,
                 {0xF0, 0x01, 0xF0, 0x02, 0xF7},
                 {{'S', {0xF0, 0x01}}, {'S', {0xF0, 0x02, 0xF7}}},
                 false},
        SplitRow{"NothingToSend", true, {}, {}, true}),
    [](const testing::TestParamInfo<SplitRow>& info) { return std::string(info.param.name); });

// Received sequencer events as the layer's packet lists: each row's events, one after the other through one
// receiver, and the packets they give, one list each.
struct ReceiveRow
{
    const char* name;
    std::vector<snd_seq_event_t> events;
    std::vector<Bytes> lists;
};

snd_seq_event_t noteOn(int channel, int key, int velocity)
{
    // The braces zero the whole event; the ALSA macro then fills in the type, the length flag and
    // the note's data, but not the queue, time or addresses.
    snd_seq_event_t event{};
    snd_seq_ev_set_noteon(&event, channel, key, velocity);
    return event;
}

// An event with nothing but its type set, for types whose meaning needs no data, such as the
// clock.
snd_seq_event_t ofType(snd_seq_event_type_t type)
{
    snd_seq_event_t event{};
    event.type = type;
    return event;
}

snd_seq_event_t controller(int channel, unsigned int number, int value)
{
    snd_seq_event_t event{};
    snd_seq_ev_set_controller(&event, channel, number, value);
    return event;
}

snd_seq_event_t programChange(int channel, int program)
{
    snd_seq_event_t event{};
    snd_seq_ev_set_pgmchange(&event, channel, program);
    return event;
}

// ALSA counts the bend from a centre of 0, while the MIDI message carries 14 bits with the centre
// at 0x2000, low seven bits first. A value of 0 therefore becomes E0 00 40.
snd_seq_event_t pitchBend(int channel, int value)
{
    snd_seq_event_t event{};
    snd_seq_ev_set_pitchbend(&event, channel, value);
    return event;
}

// A SysEx event over bytes that live as long as the test program.
snd_seq_event_t sysEx(const Bytes& bytes)
{
    snd_seq_event_t event{};
    // The event stores the pointer and the length and not the bytes themselves, so a temporary
    // must not be passed here. The cast is needed because the event's pointer field is not const.
    snd_seq_ev_set_sysex(&event, static_cast<unsigned int>(bytes.size()),
                         const_cast<std::uint8_t*>(bytes.data()));
    return event;
}

// Builds a SysEx whose inner bytes count up modulo 128, so that they stay below 0x80 and none is
// taken for a status byte. The length must be at least 2 for F0 and F7 both to have a place.
Bytes sysExOf(std::size_t length)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 128);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

// Shorter than 4096 bytes, so it fits in one list.
const Bytes kDump = sysExOf(612);
// Longer than one list: the receiver is expected to give 4096 bytes and then the remaining 904.
const Bytes kLong = sysExOf(5000);

class EventReceiving : public testing::TestWithParam<ReceiveRow>
{
};

TEST_P(EventReceiving, GivesEachMessageWithItsStatusAndSysExInPiecesOf4096Bytes)
{
    // One receiver serves the whole row, so state kept from one event could show in the next.
    // TwoNoteOnsEachWithItsStatus relies on this: the second note must carry 0x93 again and not
    // use running status.
    Platform::Midi::EventReceiver receiver;
    ASSERT_TRUE(receiver.valid());
    std::vector<Bytes> lists;
    for (const snd_seq_event_t& event : GetParam().events)
    {
        receiver.receive(event, 1234,
                         [&](const MIDIPacketList& list)
                         {
                             // A failed ASSERT inside the lambda leaves only the lambda, so the
                             // list is not recorded and the comparison after the loop fails as
                             // well.
                             ASSERT_EQ(list.numPackets, 1u);
                             EXPECT_EQ(list.packet[0].timeStamp, 1234u);
                             lists.push_back(MIDIPacketListContents(&list).front());
                         });
    }
    EXPECT_EQ(lists, GetParam().lists);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EventReceiving,
    testing::Values(
        ReceiveRow{"NoteOn", {noteOn(0, 60, 100)}, {{0x90, 0x3C, 0x64}}},
        ReceiveRow{"TwoNoteOnsEachWithItsStatus",
                   {noteOn(3, 60, 100), noteOn(3, 62, 0)},
                   {{0x93, 0x3C, 0x64}, {0x93, 0x3E, 0x00}}},
        ReceiveRow{"ControllerAndProgramChange",
                   {controller(2, 7, 100), programChange(1, 5)},
                   {{0xB2, 0x07, 0x64}, {0xC1, 0x05}}},
        ReceiveRow{"PitchBendCentre", {pitchBend(0, 0)}, {{0xE0, 0x00, 0x40}}},
        ReceiveRow{"Clock", {ofType(SND_SEQ_EVENT_CLOCK)}, {{0xF8}}},
        ReceiveRow{"ADumpInOneList", {sysEx(kDump)}, {kDump}},
        ReceiveRow{"ALongSysExIn4096ByteLists",
                   {sysEx(kLong)},
                   {Bytes(kLong.begin(), kLong.begin() + 4096), Bytes(kLong.begin() + 4096, kLong.end())}},
        ReceiveRow{"AnEventThatIsNoMessageGivesNothing", {ofType(SND_SEQ_EVENT_PORT_SUBSCRIBED)}, {}}),
    [](const testing::TestParamInfo<ReceiveRow>& info) { return std::string(info.param.name); });

// The kernel's through port (snd-seq-dummy) answers every event it gets with the same event.
bool throughPortPresent()
{
    // Where the file does not exist the stream reads nothing, the text stays empty and the answer
    // is false, so a machine without the ALSA sequencer skips the test.
    std::ifstream clients("/proc/asound/seq/clients");
    std::stringstream text;
    text << clients.rdbuf();
    return text.str().find("\"Midi Through\"") != std::string::npos;
}

// Shared by the delivery thread, which appends, and the thread that sends and waits; mutex guards
// bytes.
struct Received
{
    std::mutex mutex;
    std::condition_variable arrived;
    Bytes bytes;
};

void collect(const MIDIPacketList* list, void* received, void*)
{
    auto* into = static_cast<Received*>(received);
    std::lock_guard lock(into->mutex);
    // Appends instead of replacing, because one message may come back spread over several packets
    // or lists.
    for (const auto& packet : MIDIPacketListContents(list))
        into->bytes.insert(into->bytes.end(), packet.begin(), packet.end());
    into->arrived.notify_all();
}

// In a process of its own that drives ALSA: exit code 0 when both messages come back byte-exact.
[[noreturn]] void roundTripThroughTheKernel()
{
    // The exit code tells which stage failed: 2 the driver, 3 finding the port, 4 making the
    // client and ports, 5 sending, 6 the answer.
    auto fail = [](int code) { std::exit(code); };
    // The name is null when there is no driver, and a std::string must not be built from null.
    if (std::string(MIDIDriverName() ? MIDIDriverName() : "") != "alsa")
        fail(2);
    MIDIEndpointRef source = 0;
    MIDIEndpointRef destination = 0;
    std::string device;
    for (int i = 0; i < MIDIGetNumberOfSources(); ++i)
        if (MIDIEndpointGetDeviceName(MIDIGetSource(i), &device) == kMIDINoError && device == "Midi Through")
            source = MIDIGetSource(i);
    for (int i = 0; i < MIDIGetNumberOfDestinations(); ++i)
        if (MIDIEndpointGetDeviceName(MIDIGetDestination(i), &device) == kMIDINoError &&
            device == "Midi Through")
            destination = MIDIGetDestination(i);
    if (!source || !destination)
        fail(3);

    Received received;
    MIDIClientRef client = 0;
    MIDIPortRef input = 0;
    MIDIPortRef output = 0;
    // A status other than zero counts as failure, and the chain stops at the first one, so no call
    // runs with a reference that an earlier call failed to make.
    if (MIDIClientCreate("MIDI Client", nullptr, nullptr, &client) ||
        MIDIInputPortCreate(client, "Input port", collect, &received, &input) ||
        MIDIOutputPortCreate(client, "Output port", &output) || MIDIPortConnectSource(input, source, nullptr))
        fail(4);

    const Bytes parameterChange{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x01, 0xF7};
    // A full 4096-byte piece that opens a SysEx and never closes it. The bytes after F0 stay below
    // 0x80; the last is 4095 % 128 = 127. It is sent second, so no other message follows the open
    // SysEx.
    Bytes fragment(4096);
    fragment[0] = 0xF0;
    for (std::size_t i = 1; i < fragment.size(); ++i)
        fragment[i] = static_cast<std::uint8_t>(i % 128);
    for (const Bytes& message : {parameterChange, fragment})
    {
        {
            // Clears the bytes of the message before, which would otherwise count towards this
            // one. The lock is released before the send, because collect needs it to store the
            // answer.
            std::lock_guard lock(received.mutex);
            received.bytes.clear();
        }
        MIDIPacketListBuilder builder;
        builder.add(message.data(), message.size());
        if (MIDISend(output, destination, builder.list()))
            fail(5);
        std::unique_lock lock(received.mutex);
        // The predicate covers bytes that arrived before the wait began as well as wake-ups with
        // only part of the message. It looks at the size alone, so the comparison after it checks
        // the content.
        if (!received.arrived.wait_for(lock, std::chrono::seconds(5),
                                       [&] { return received.bytes.size() >= message.size(); }) ||
            received.bytes != message)
            fail(6);
    }
    MIDIClientDispose(client);
    std::exit(0);
}

TEST(AlsaSequencer, SysExComesBackThroughTheKernelsThroughPort)
{
    if (!throughPortPresent())
        GTEST_SKIP() << "no ALSA through port (snd-seq-dummy) on this machine";
    // In this style the child starts the test program afresh and runs this test up to the exit
    // statement, instead of continuing from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Must be set before the child makes its first MIDI call, since that call settles the driver
    // for the process.
    TestSupport::ScopedEnvironment driver("TARNLOW_MIDI_DRIVER", "alsa");
    EXPECT_EXIT(roundTripThroughTheKernel(), testing::ExitedWithCode(0), "");
}

} // namespace

} // namespace alsa_coding_test
