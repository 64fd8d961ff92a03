// MIDI stream ports: records on the wire, filters, note release on disconnect, decoding.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../evtsrv/tests/EvtTestSupport.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "strmsrv/StreamPort.h"

namespace stream_port_test
{

namespace
{

using namespace StrmSrv;
using Bytes = std::vector<std::uint8_t>;

// One MIDI message with the group it is for. The defaulted comparison lets whole lists of records
// be checked with EXPECT_EQ.
struct Record
{
    std::uint16_t group;
    Bytes data;
    bool operator==(const Record&) const = default;
};

// Reads MIDI records as the wire format has them: u32 length (data + 2), u16 group in a 4-byte slot, the
// data bytes padded to 4.
std::vector<Record> parseRecords(const EvtSrv::MemoryHolder& holder)
{
    std::vector<Record> records;
    const std::uint8_t* bytes = holder.getBuffer();
    // Offsets count from the start of the buffer, and the used size includes the header, so both
    // can be compared directly.
    unsigned int at = EvtSrv::MemoryHolder::HeaderSize;
    while (at + 8 <= holder.getUsedSize())
    {
        std::uint32_t length = 0;
        std::uint16_t group = 0;
        // The fields are copied in the machine's own byte order; memcpy avoids any demand on the
        // alignment of the buffer.
        std::memcpy(&length, bytes + at, 4);
        std::memcpy(&group, bytes + at + 4, 2);
        at += 8;
        // The length includes the 2 bytes of the group. A length below 2 must be caught first,
        // since length - 2 is unsigned and would wrap to a huge number.
        if (length < 2 || at + (length - 2) > holder.getUsedSize())
        {
            ADD_FAILURE() << "record runs past the payload";
            break;
        }
        records.push_back({group, Bytes(bytes + at, bytes + at + length - 2)});
        // Rounds the data up to a multiple of 4. A note on has length 5, so 3 data bytes are read
        // and the offset moves by (3 + 3) & ~3 = 4.
        at += (length - 2 + 3) & ~3u;
    }
    return records;
}

// A sink that keeps every payload it gets, split into records, and answers what the test says.
class RawSink : public EvtSrv::EventPort
{
public:
    explicit RawSink(EvtSrv::EventPortManager* manager) : EvtSrv::EventPort(manager) {}
    unsigned int receiveMain(const char*, unsigned int, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder*) override
    {
        // The payload is kept before the answer is given, so it is recorded even when the test
        // makes the sink report an error.
        payloads.push_back(parseRecords(*payload));
        return answer;
    }
    // Joins the records of all payloads in order of arrival, for tests that don't care how the
    // records were split into payloads.
    std::vector<Record> all() const
    {
        std::vector<Record> records;
        for (const auto& payload : payloads)
            records.insert(records.end(), payload.begin(), payload.end());
        return records;
    }
    std::vector<std::vector<Record>> payloads;
    // Returned for every payload. A test changes it to see what the sending port makes of a sink's
    // error.
    unsigned int answer = EvtSrv::EvtRes_Success;
};

// A sink port that writes down every decoded message.
class DecodingSink : public StreamPortMIDI
{
public:
    using StreamPortMIDI::StreamPortMIDI;
    // Each handler below writes one line made of a kind, the decimal values and the group, so note
    // 60 released in group 5 reads "off 60 0 g5".
    void receiveNoteOff(std::uint8_t n, std::uint8_t v, std::uint16_t g) override { note("off", {n, v}, g); }
    void receiveNoteOn(std::uint8_t n, std::uint8_t v, std::uint16_t g) override
    {
        // Written down before the hook runs, so the outer message comes first in heard whatever
        // the hook sends.
        note("on", {n, v}, g);
        if (onNoteOn)
            onNoteOn();
    }
    void receivePolyAfter(std::uint8_t n, std::uint8_t v, std::uint16_t g) override
    {
        note("poly", {n, v}, g);
    }
    void receiveControlChange(std::uint8_t c, std::uint8_t v, std::uint16_t g) override
    {
        note("cc", {c, v}, g);
    }
    void receiveProgramChange(std::uint8_t p, std::uint16_t g) override { note("pc", {p}, g); }
    void receiveAfterTouch(std::uint8_t v, std::uint16_t g) override { note("at", {v}, g); }
    void receivePitchBend(std::uint8_t a, std::uint8_t b, std::uint16_t g) override { note("pb", {a, b}, g); }
    void receiveSystemExclusive(const std::uint8_t* d, unsigned int n, std::uint16_t g) override
    {
        // The bytes include the status byte, so a system exclusive message is listed with its
        // leading 240 (0xF0).
        note("sysex", Bytes(d, d + n), g);
    }
    void receiveSystemCommon(const std::uint8_t* d, unsigned int n, std::uint16_t g) override
    {
        note("common", Bytes(d, d + n), g);
    }
    void receiveRealTimeMessage(std::uint8_t s, std::uint16_t g) override { note("rt", {s}, g); }
    void receiveMetaEvent(const std::uint8_t* d, unsigned int n, std::uint16_t g) override
    {
        note("meta", Bytes(d, d + n), g);
    }

    std::vector<std::string> heard;
    // Run inside the delivery of a note on, while the sender's call is still in progress. Calling
    // an empty std::function throws, hence the test before the call.
    std::function<void()> onNoteOn;

private:
    void note(const char* kind, const Bytes& values, std::uint16_t group)
    {
        std::string text = kind;
        for (std::uint8_t v : values)
        {
            text += ' ';
            text += std::to_string(v);
        }
        heard.push_back(text + " g" + std::to_string(group));
    }
};

// The editor's event service settings, set before the port manager is built.
struct EditorEnvironment
{
    explicit EditorEnvironment(const char* retryTimes = "3") { EvtTest::editorEnvironment(env, retryTimes); }
    EvtTest::ScopedEnv env;
};

class StreamPortTest : public ::testing::Test
{
protected:
    // Publishes the sink under the name and connects the fixture's source to it. A failed ASSERT
    // leaves only this helper: the test itself goes on after the call.
    void connectTo(EvtSrv::EventPort& sink, const char* name)
    {
        ASSERT_EQ(sink.makePublic(name), EvtSrv::EvtRes_Success);
        ASSERT_EQ(source.connect(name, "source", nullptr, nullptr, EvtSrv::ConBehave_Void),
                  EvtSrv::EvtRes_Success);
    }

    // Declared first so that the settings exist before the manager is built, and the manager
    // before the source that takes its address.
    EditorEnvironment environment;
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    StreamPortMIDI source{&manager};
};

// One row of the table: a send and the records it must produce, in order, within a single payload.
struct SendCase
{
    const char* name;
    std::function<unsigned int(StreamPortMIDI&)> send;
    std::vector<Record> expected;
};

// A send that needs several records still delivers them together: the sink must see exactly one
// payload per call, or none if there is nothing to send.
TEST_F(StreamPortTest, EachMessageKindSendsItsRecords)
{
    // The lambdas in the table capture these arrays by reference, so they must outlive the loop
    // that calls them.
    const std::uint8_t sysex[] = {0xF0, 0x43, 0x10, 0x7F, 0xF7};
    const std::uint8_t meta[] = {0xFF, 0x51, 0x03};
    // The value 255 means "not given" and drops its record, as in the parameter rows without data.
    // In a program change a bank of 255 drops both bank records, even though the second value in
    // "program without bank" is 0. Bank records come before the program, because a receiver
    // applies the bank at the next program change.
    const SendCase cases[] = {
        {"note on", [](auto& p) { return p.sendNoteOn(60, 100, 3); }, {{3, {0x90, 60, 100}}}},
        {"note off", [](auto& p) { return p.sendNoteOff(60, 64, 3); }, {{3, {0x80, 60, 64}}}},
        {"poly", [](auto& p) { return p.sendPolyAfter(61, 20, 2); }, {{2, {0xA0, 61, 20}}}},
        {"control", [](auto& p) { return p.sendControlChange(7, 90, 2); }, {{2, {0xB0, 7, 90}}}},
        {"rpn",
         [](auto& p) { return p.sendRPN(0, 1, 64, 0, 4); },
         {{4, {0xB0, 101, 0}}, {4, {0xB0, 100, 1}}, {4, {0xB0, 6, 64}}, {4, {0xB0, 38, 0}}}},
        {"rpn without data",
         [](auto& p) { return p.sendRPN(0, 0, 255, 255, 4); },
         {{4, {0xB0, 101, 0}}, {4, {0xB0, 100, 0}}}},
        {"nrpn without lsb",
         [](auto& p) { return p.sendNRPN(1, 8, 100, 255, 4); },
         {{4, {0xB0, 99, 1}}, {4, {0xB0, 98, 8}}, {4, {0xB0, 6, 100}}}},
        {"program with bank",
         [](auto& p) { return p.sendProgramChange(5, 63, 2, 1); },
         {{1, {0xB0, 0, 63}}, {1, {0xB0, 32, 2}}, {1, {0xC0, 5}}}},
        {"program without bank", [](auto& p) { return p.sendProgramChange(5, 255, 0, 1); }, {{1, {0xC0, 5}}}},
        {"bank without program",
         [](auto& p) { return p.sendProgramChange(255, 1, 2, 1); },
         {{1, {0xB0, 0, 1}}, {1, {0xB0, 32, 2}}}},
        {"nothing at all", [](auto& p) { return p.sendProgramChange(255, 255, 255, 1); }, {}},
        {"aftertouch", [](auto& p) { return p.sendAfterTouch(33, 5); }, {{5, {0xD0, 33}}}},
        {"pitch bend", [](auto& p) { return p.sendPitchBend(0, 64, 5); }, {{5, {0xE0, 0, 64}}}},
        {"sysex",
         [&](auto& p) { return p.sendSystemExclusive(sysex, sizeof sysex, 6); },
         {{6, {0xF0, 0x43, 0x10, 0x7F, 0xF7}}}},
        {"real time", [](auto& p) { return p.sendRealTimeMessage(0xF8, 6); }, {{6, {0xF8}}}},
        {"meta", [&](auto& p) { return p.sendMetaEvent(meta, sizeof meta, 6); }, {{6, {0xFF, 0x51, 0x03}}}},
        // Group 0 stands for the port's own group.
        {"own group", [](auto& p) { return p.sendNoteOn(1, 2, 0); }, {{9, {0x90, 1, 2}}}},
    };
    RawSink sink(&manager);
    connectTo(sink, "sink");
    // Matters only to the last row: the other rows name a group of their own, which takes
    // precedence over the port's group.
    source.setGroupId(9);
    for (const SendCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink.payloads.clear();
        // Success is also the answer for the row that produces no records, so the result alone
        // does not tell whether something was sent.
        EXPECT_EQ(c.send(source), StrmRes_Success);
        if (c.expected.empty())
            EXPECT_TRUE(sink.payloads.empty()) << "an empty payload is not sent";
        else
            EXPECT_EQ(sink.payloads, std::vector<std::vector<Record>>{c.expected});
    }
}

// Reads the payload at fixed offsets and not through parseRecords, so the layout is checked
// independently of the parser the other tests rely on.
TEST_F(StreamPortTest, RecordsTakeFourByteSlots)
{
    // Captured straight from the payload: 05 00 00 00 | 03 00 .. .. | 90 3C 64 ..
    class Bytewise : public EvtSrv::EventPort
    {
    public:
        using EvtSrv::EventPort::EventPort;
        unsigned int receiveMain(const char*, unsigned int, EvtSrv::MemoryHolder* p,
                                 EvtSrv::MemoryHolder*) override
        {
            const std::uint8_t* b = p->getBuffer() + EvtSrv::MemoryHolder::HeaderSize;
            // Bytes 6, 7 and 11 are padding, and their contents are left unchecked.
            seen = {b[0], b[1], b[2], b[3], b[4], b[5], b[8], b[9], b[10]};
            size = p->getPayloadSize();
            return EvtSrv::EvtRes_Success;
        }
        Bytes seen;
        unsigned int size = 0;
    } bytewise(&manager);
    ASSERT_EQ(bytewise.makePublic("bytewise"), EvtSrv::EvtRes_Success);
    StreamPortMIDI port(&manager);
    ASSERT_EQ(port.connect("bytewise", "port", nullptr, nullptr, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    ASSERT_EQ(port.sendNoteOn(60, 100, 3), StrmRes_Success);
    EXPECT_EQ(bytewise.seen, (Bytes{5, 0, 0, 0, 3, 0, 0x90, 0x3C, 0x64}));
    // 4 bytes of length, 4 for the group's slot and 4 for the three padded data bytes; the header
    // is not counted.
    EXPECT_EQ(bytewise.size, 12u);
}

// One row of the table: a send filter, a message, and whether that filter must hold the message
// back.
struct FilterCase
{
    std::uint16_t filter;
    std::function<unsigned int(StreamPortMIDI&)> send;
    bool stopped;
};

// Each filter bit is tried on messages it must stop and, for several bits, on a close neighbour it
// must let through.
TEST_F(StreamPortTest, TheSendFilterStopsItsKindsOnly)
{
    const std::uint8_t songPosition[] = {0xF2, 0, 1};
    const std::uint8_t quarterFrame[] = {0xF1, 0x10};
    const std::uint8_t meta[] = {0xFF, 0x2F, 0};
    // Controllers up to 119 fall under Ctrl and those from 120 under Mode, so 119 and 120 test the
    // border. An NRPN consists of control changes and is stopped with them, while Patch stops a
    // program change together with its bank records. SongControl takes 0xF2 and 0xFA but leaves
    // 0xF1 and the clock 0xF8 alone. Meta data passes even with the low ten bits all set.
    const FilterCase cases[] = {
        {MIDIFilter_Note, [](auto& p) { return p.sendNoteOn(60, 1, 1); }, true},
        {MIDIFilter_Note, [](auto& p) { return p.sendPolyAfter(60, 1, 1); }, false},
        {MIDIFilter_Ctrl, [](auto& p) { return p.sendControlChange(119, 1, 1); }, true},
        {MIDIFilter_Ctrl, [](auto& p) { return p.sendControlChange(120, 1, 1); }, false},
        {MIDIFilter_Ctrl, [](auto& p) { return p.sendNRPN(1, 2, 3, 4, 1); }, true},
        {MIDIFilter_Mode, [](auto& p) { return p.sendControlChange(123, 0, 1); }, true},
        {MIDIFilter_Mode, [](auto& p) { return p.sendControlChange(64, 127, 1); }, false},
        {MIDIFilter_Patch, [](auto& p) { return p.sendProgramChange(1, 2, 3, 1); }, true},
        {MIDIFilter_After, [](auto& p) { return p.sendAfterTouch(1, 1); }, true},
        {MIDIFilter_Pitch, [](auto& p) { return p.sendPitchBend(1, 1, 1); }, true},
        {MIDIFilter_SongControl, [&](auto& p) { return p.sendSystemCommon(songPosition, 3, 1); }, true},
        {MIDIFilter_SongControl, [&](auto& p) { return p.sendSystemCommon(quarterFrame, 2, 1); }, false},
        {MIDIFilter_SongControl, [](auto& p) { return p.sendRealTimeMessage(0xFA, 1); }, true},
        {MIDIFilter_SongControl, [](auto& p) { return p.sendRealTimeMessage(0xF8, 1); }, false},
        {MIDIFilter_RealClock, [](auto& p) { return p.sendRealTimeMessage(0xF8, 1); }, true},
        {MIDIFilter_RealClock, [](auto& p) { return p.sendRealTimeMessage(0xFE, 1); }, false},
        {0x3FF, [&](auto& p) { return p.sendMetaEvent(meta, 3, 1); }, false},
    };
    RawSink sink(&manager);
    connectTo(sink, "sink");
    int row = 0;
    for (const FilterCase& c : cases)
    {
        // The rows have no names, so a failure is traced by its row number, counted from 0.
        SCOPED_TRACE(row++);
        sink.payloads.clear();
        // Replaces the whole mask; the filters of earlier rows do not add up.
        source.setSendFilter(c.filter);
        EXPECT_EQ(c.send(source), c.stopped ? StrmRes_Filtered : StrmRes_Success);
        // Without the count, a message that is reported as filtered but sent anyway would go
        // unnoticed.
        EXPECT_EQ(sink.payloads.size(), c.stopped ? 0u : 1u);
    }
}

// The port remembers the sustain pedal and the notes it has sent, and on disconnect sends what is
// needed to silence the sink.
TEST_F(StreamPortTest, DisconnectReleasesSustainAndSoundingNotes)
{
    RawSink sink(&manager);
    connectTo(sink, "sink");
    source.setGroupId(7);
    // Group 0 stands for the port's own group, so the pedal goes out under group 7, and its
    // release must use 7 as well.
    ASSERT_EQ(source.sendControlChange(64, 127, 0), StrmRes_Success);
    ASSERT_EQ(source.sendNoteOn(60, 100, 3), StrmRes_Success);
    ASSERT_EQ(source.sendNoteOn(60, 90, 3), StrmRes_Success);
    // Two note ons and one note off leave the counter of note 60 at 1, so exactly one release is
    // due.
    ASSERT_EQ(source.sendNoteOff(60, 0, 3), StrmRes_Success);
    // Clears what the sends above delivered, leaving only what the disconnect itself sends.
    sink.payloads.clear();

    EXPECT_EQ(source.disconnect(nullptr, nullptr), EvtSrv::EvtRes_Success);
    ASSERT_EQ(sink.payloads.size(), 1u);
    // The pedal is released first, then the notes, all in one payload. The note off carries the
    // group 3 the note was sent with, not the port's 7.
    EXPECT_EQ(sink.payloads[0], (std::vector<Record>{{7, {0xB0, 64, 0}}, {3, {0x80, 60, 0}}}));
    // With the last sink gone the counters and the sustain value start again from zero; otherwise
    // the second disconnect below would release the same note again.
    EXPECT_EQ(source.getNoteOnCounter(3)[60], 0);
    EXPECT_EQ(source.getLastSustain(), 0);

    // Nothing is left to release the next time.
    connectTo(sink, "sink2");
    sink.payloads.clear();
    EXPECT_EQ(source.disconnect(nullptr, nullptr), EvtSrv::EvtRes_Success);
    EXPECT_TRUE(sink.payloads.empty());
}

// Releases are a matter for the sink being left, whereas the counters belong to the port and are
// shared by all its sinks.
TEST_F(StreamPortTest, ReleasesGoOnlyToTheNamedSinkAndCountsStayWhileAnotherRemains)
{
    RawSink first(&manager);
    RawSink second(&manager);
    connectTo(first, "first");
    ASSERT_EQ(second.makePublic("second"), EvtSrv::EvtRes_Success);
    ASSERT_EQ(source.connect("second", "source", nullptr, nullptr, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    // Goes to both sinks, so note 62 sounds in each of them.
    ASSERT_EQ(source.sendNoteOn(62, 1, 2), StrmRes_Success);
    first.payloads.clear();
    second.payloads.clear();

    EXPECT_EQ(source.disconnect("second", nullptr), EvtSrv::EvtRes_Success);
    EXPECT_TRUE(first.payloads.empty());
    // The whole content of second since it was cleared: one note off with velocity 0.
    EXPECT_EQ(second.all(), (std::vector<Record>{{2, {0x80, 62, 0}}}));
    // The note still sounds in the first sink. Clearing the count here would leave nothing to
    // release it by when that sink is disconnected later.
    EXPECT_EQ(source.getNoteOnCounter(2)[62], 1) << "a sink is still connected";

    // A name that is not a connected sink releases nothing.
    EXPECT_EQ(source.disconnect("nobody", nullptr), EvtSrv::EvtRes_Success);
    EXPECT_TRUE(first.payloads.empty());
}

// Counters exist only from the first connect on and are kept per group and note, between 0 and
// 255.
TEST_F(StreamPortTest, NoteCountersFollowTheNotesSentOnceConnected)
{
    // Adding a note without counters must do no harm; it is simply not counted.
    source.addNoteOn(60, 100, 1);
    EXPECT_FALSE(source.hasNoteOnCounters()) << "nothing is counted before the first connect";
    EXPECT_EQ(source.getNoteOnCounter(1), nullptr);

    RawSink sink(&manager);
    connectTo(sink, "sink");
    ASSERT_NE(source.getNoteOnCounter(1), nullptr);
    // The note added before the connect is not made up for afterwards.
    EXPECT_EQ(source.getNoteOnCounter(1)[60], 0);

    // Counting happens as the note is added, without any send. 300 is more than a byte can hold,
    // so a counter that wrapped would show 300 - 256 = 44.
    for (int i = 0; i < 300; ++i)
        source.addNoteOn(61, 1, 1);
    EXPECT_EQ(source.getNoteOnCounter(1)[61], 255) << "a counter stops at 255";
    source.addNoteOn(61, 0, 1);
    EXPECT_EQ(source.getNoteOnCounter(1)[61], 254) << "velocity 0 is a note off";
    source.addNoteOff(62, 0, 1);
    // Going below 0 would wrap to a large count and cause releases for notes that never sounded.
    EXPECT_EQ(source.getNoteOnCounter(1)[62], 0) << "a counter does not go below 0";
    // Group 0 is counted under 0 itself, although its records carry the port's group.
    source.addNoteOn(63, 1, 0);
    EXPECT_EQ(source.getNoteOnCounter(0)[63], 1);
    // A filtered note is neither added nor counted.
    source.setSendFilter(MIDIFilter_Note);
    source.addNoteOn(64, 1, 1);
    EXPECT_EQ(source.getNoteOnCounter(1)[64], 0);
}

// The add calls only append to the port's batch, so they work without a sink and their result can
// be read straight from it.
TEST_F(StreamPortTest, AddOperationsCollectRecordsInTheBatch)
{
    source.setGroupId(4);
    source.addNoteOn(60, 1, 2);
    // Both bank values are 255, so only the program record is added. Group 0 is replaced by the
    // port's 4 when the record is written.
    source.addProgramChange(3, 255, 255, 0);
    // The filter acts while adding: the aftertouch below never gets into the batch, and the
    // records already there stay.
    source.setSendFilter(MIDIFilter_After);
    source.addAfterTouch(9, 2);
    EXPECT_EQ(parseRecords(source.getBatch()), (std::vector<Record>{{2, {0x90, 60, 1}}, {4, {0xC0, 3}}}));
}

// One row of the table: the raw bytes of a record, the sink's receive filter, and the line the
// sink must write down.
struct DecodeCase
{
    Bytes record;
    std::uint16_t receiveFilter;
    const char* heard; // "" for nothing
};

// Channel messages are recognised only with a zero low nibble, so 0x91 is ignored where 0x90 is a
// note on. The group tells the destinations apart instead.
TEST_F(StreamPortTest, ReceivedRecordsAreDecodedByTheirExactStatus)
{
    // The receive filter draws the same border as the send filter: controller 121 passes Ctrl and
    // is stopped by Mode. SongControl stops 0xF2 but not 0xF3, and 0xF4 reaches no handler even
    // without a filter. The length decides about 0xFF: alone it is a real time message, with
    // further bytes a meta event.
    const DecodeCase cases[] = {
        {{0x80, 60, 0}, MIDIFilter_Void, "off 60 0 g5"},
        {{0x90, 60, 100}, MIDIFilter_Void, "on 60 100 g5"},
        {{0x91, 60, 100}, MIDIFilter_Void, ""},
        {{0x90, 60, 100}, MIDIFilter_Note, ""},
        {{0xA0, 60, 3}, MIDIFilter_Void, "poly 60 3 g5"},
        {{0xB0, 7, 1}, MIDIFilter_Ctrl, ""},
        {{0xB0, 121, 0}, MIDIFilter_Ctrl, "cc 121 0 g5"},
        {{0xB0, 121, 0}, MIDIFilter_Mode, ""},
        {{0xC0, 8}, MIDIFilter_Void, "pc 8 g5"},
        {{0xD0, 8}, MIDIFilter_Void, "at 8 g5"},
        {{0xE0, 1, 2}, MIDIFilter_Void, "pb 1 2 g5"},
        {{0xF0, 1, 0xF7}, MIDIFilter_Void, "sysex 240 1 247 g5"},
        {{0xF7, 2}, MIDIFilter_SysEx, ""},
        {{0xF2, 0, 1}, MIDIFilter_SongControl, ""},
        {{0xF3, 1}, MIDIFilter_SongControl, "common 243 1 g5"},
        {{0xF4}, MIDIFilter_Void, ""},
        {{0xF8}, MIDIFilter_RealClock, ""},
        {{0xFC}, MIDIFilter_SongControl, ""},
        {{0xFE}, 0x3FF, "rt 254 g5"},
        {{0xFF}, 0x3FF, "rt 255 g5"},
        {{0xFF, 0x2F, 0}, 0x3FF, "meta 255 47 0 g5"},
        // A channel message shorter than its kind is not read past its end.
        {{0x90, 60}, MIDIFilter_Void, ""},
    };
    DecodingSink sink(&manager);
    connectTo(sink, "sink");
    for (const DecodeCase& c : cases)
    {
        SCOPED_TRACE(c.heard);
        sink.heard.clear();
        // Set on the sink, so the source still sends the record and reports success even where the
        // sink then ignores it.
        sink.setReceiveFilter(c.receiveFilter);
        // Meta data passes every send filter: it carries any bytes to the sink unchanged.
        ASSERT_EQ(source.sendMetaEvent(c.record.data(), static_cast<unsigned int>(c.record.size()), 5),
                  StrmRes_Success);
        // An empty text in the row stands for no line at all, not for one empty line.
        EXPECT_EQ(sink.heard, c.heard[0] ? std::vector<std::string>{c.heard} : std::vector<std::string>{});
    }
}

// Records are decoded one after the other, so the handlers of earlier records have already run
// when a broken one is found.
TEST_F(StreamPortTest, ARecordPastTheEndStopsTheDecodingAfterTheWholeOnes)
{
    DecodingSink sink(&manager);
    // A plain event port can send any bytes, including a length that does not match its data.
    EvtSrv::EventPort raw(&manager);
    ASSERT_EQ(sink.makePublic("sink"), EvtSrv::EvtRes_Success);
    ASSERT_EQ(raw.connect("sink", "raw", nullptr, nullptr, EvtSrv::ConBehave_Void), EvtSrv::EvtRes_Success);
    EvtSrv::MemoryHolder payload(64);
    const std::uint8_t note[] = {0x90, 1, 2};
    // 5 is the 2 bytes of the group plus the 3 data bytes, so this first record is whole.
    payload.writeU32(5);
    payload.writeU16(1);
    payload.writeBytes(note, 3);
    payload.writeU32(40); // claims far more than follows
    payload.writeU16(1);
    payload.writeBytes(note, 3);
    // The error covers the payload as a whole; it does not mean that nothing was received.
    EXPECT_EQ(raw.sendServerPort(0, &payload, nullptr, EvtSrv::EvtBehave_Void), EvtSrv::EvtRes_UnknownError);
    EXPECT_EQ(sink.heard, std::vector<std::string>{"on 1 2 g1"});
}

// While the port is delivering, a further send on the same port is discarded, yet answers success.
TEST_F(StreamPortTest, ASendInsideASendOfThePortIsDropped)
{
    DecodingSink sink(&manager);
    connectTo(sink, "sink");
    unsigned int nested = 0;
    // The hook runs on every note on the sink hears. Were the inner note delivered, it would call
    // the hook again and the sends would never end.
    sink.onNoteOn = [&] { nested = source.sendNoteOn(1, 1, 1); };
    EXPECT_EQ(source.sendNoteOn(60, 1, 1), StrmRes_Success);
    EXPECT_EQ(nested, StrmRes_Success);
    EXPECT_EQ(sink.heard, std::vector<std::string>{"on 60 1 g1"});
}

// Callers see the stream port's own result codes: a missing sink is not treated as an error, while
// an error answered by a sink is.
TEST_F(StreamPortTest, SendResultsOfTheEventServiceAreMapped)
{
    EXPECT_EQ(source.sendNoteOn(60, 1, 1), StrmRes_DoNothing) << "no sink";
    RawSink sink(&manager);
    connectTo(sink, "sink");
    // The particular event service code is not passed on but becomes the general
    // StrmRes_UnknownError.
    sink.answer = EvtSrv::EvtRes_OutOfIndex;
    EXPECT_EQ(source.sendNoteOn(60, 1, 1), StrmRes_UnknownError);
}

} // namespace

} // namespace stream_port_test
