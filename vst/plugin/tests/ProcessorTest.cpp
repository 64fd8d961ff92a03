// The processor, driven through the test host: busses, host notes and automation to the server, the
// editor's notes to the output bus, latency, saved state, and the connection messages.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstring>

#include "PluginTestSupport.h"
#include "vst3lite/Messages.h"
#include "vst3lite/Streams.h"
#include "vstplugin/VstR7q.h"

namespace processor_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugin_test_support;
using TestHost::Block;
using TestHost::ProcessResult;

using Bytes = std::vector<std::uint8_t>;

// Gives the component a stream to read a saved state from. The new object already holds one
// reference, which adopt takes over instead of adding another. An empty `bytes` gives a stream of
// length 0, which the row "Empty" below needs.
IPtr<MemoryStream> streamOf(const Bytes& bytes)
{
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
    // The data pointer of an empty vector may be null, so nothing is written then. The const_cast
    // is there because write takes a pointer to non-const bytes.
    if (!bytes.empty())
        stream->write(const_cast<std::uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()));
    // Writing leaves the position behind the last byte. Without going back to 0 the component
    // would find the stream at its end, and a good frame would look like an empty one.
    stream->seek(0, IBStream::kIBSeekSet);
    return stream;
}

// googletest makes a new fixture for each test, so calls recorded by the fake server, notes still
// waiting and changed scripts do not carry over from one test to the next.
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(plugin.start()) << plugin.error(); }

    // The pointer returned has no reference of its own, since the one from queryAs ends with this
    // statement. Use it only while `plugin` holds the component.
    IAudioProcessor* processor() const { return queryAs<IAudioProcessor>(plugin.plugin.component()).get(); }
    // What the first fake server was given to call the plug-in back. The tests use it to play the
    // editor: writeMidi on it puts notes in line for the next block.
    VstIEffectInterface* effect() const { return plugin.control->effect(0); }

    PluginOnTestHost plugin;
};

TEST_F(ProcessorTest, HasTwoStereoOutputsAndOneMidiBusEachWay)
{
    IComponent* component = plugin.plugin.component();
    EXPECT_EQ(component->getBusCount(kAudio, kInput), 0);
    ASSERT_EQ(component->getBusCount(kAudio, kOutput), 2);
    ASSERT_EQ(component->getBusCount(kEvent, kInput), 1);
    ASSERT_EQ(component->getBusCount(kEvent, kOutput), 1);
    struct Expected
    {
        MediaType type;
        BusDirection direction;
        int32 index;
        const char16_t* name;
        int32 channels;
    };
    // The rows cover all four busses counted above. For the event busses the channel count is the
    // number of MIDI channels, 16. The names are compared as whole strings, since comparing the
    // char16_t pointers would only compare addresses.
    for (const Expected& e :
         {Expected{kAudio, kOutput, 0, u"Tarnlow A/B 1", 2},
          Expected{kAudio, kOutput, 1, u"Tarnlow A/B 2", 2}, Expected{kEvent, kInput, 0, u"Midi In", 16},
          Expected{kEvent, kOutput, 0, u"Midi Out", 16}})
    {
        BusInfo info{};
        ASSERT_EQ(component->getBusInfo(e.type, e.direction, e.index, info), kResultOk);
        EXPECT_EQ(std::u16string(info.name), e.name);
        EXPECT_EQ(info.channelCount, e.channels);
        EXPECT_EQ(info.busType, kMain);
        EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
    }
}

// Each of the five events must give one call, even the two kinds that carry no note. Note-on on
// channel 2 is 0x90 + 2 = 146 and note-off on channel 15 is 0x80 + 15 = 143. Velocity 0.4 arrives
// as 127 and not as a scaled 51, velocity 0.0 as 0, and the note-off's 0.9 as 0. Poly pressure and
// data events arrive as three zeros.
TEST_F(ProcessorTest, HostNotesReachTheServerAsThreeBytesOfEveryEvent)
{
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.polyPressure.channel = 4;
    pressure.polyPressure.pitch = 70;
    pressure.polyPressure.pressure = 0.5f;
    Event data{};
    data.type = Event::kDataEvent;
    const ProcessResult result = plugin.plugin.process(
        Block().noteOn(2, 60, 0.4f).noteOn(2, 61, 0.0f).noteOff(15, 62, 0.9f).event(pressure).event(data));
    ASSERT_EQ(result.result, kResultOk);

    // The calls come from the forwarding thread after process has returned, so the test waits for
    // all five before it compares their order and arguments.
    ASSERT_TRUE(waitFor([&] { return callsOf(plugin.control, "sendNoteData").size() == 5; }));
    EXPECT_EQ(argumentsOf(plugin.control, "sendNoteData"),
              (Lines{"146, 60, 127", "146, 61, 0", "143, 62, 0", "0, 0, 0", "0, 0, 0"}));
}

TEST_F(ProcessorTest, OnlyTheLastPointOfEachQueueReachesTheServer)
{
    // kVolume has two points in this block and kCutoff one. The 0.25 must be skipped, leaving two
    // calls for three points, in the order in which the queues were added.
    plugin.plugin.process(Block().param(kVolume, {0.25, 0.75}).param(kCutoff, {0.5}));
    ASSERT_TRUE(waitFor([&] { return callsOf(plugin.control, "setVSTValue").size() == 2; }));
    EXPECT_EQ(argumentsOf(plugin.control, "setVSTValue"), (Lines{"50012000, 0.75", "50053000, 0.5"}));
}

TEST_F(ProcessorTest, HostEventsAfterAPauseStillReachTheServer)
{
    plugin.plugin.process(Block().noteOn(0, 60, 1.0f));
    // The pause has to begin after the first note was delivered. Otherwise the thread might still
    // be busy with it, and the test would not reach the waiting state.
    ASSERT_TRUE(waitFor([&] { return callsOf(plugin.control, "sendNoteData").size() == 1; }));
    // After a second without events the forwarding thread waits until a block wakes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    plugin.plugin.process(Block().noteOn(0, 61, 1.0f).param(kVolume, {0.5}));
    ASSERT_TRUE(waitFor([&] { return callsOf(plugin.control, "sendNoteData").size() == 2; }));
    EXPECT_EQ(argumentsOf(plugin.control, "setVSTValue"), Lines{"50012000, 0.5"});
}

// One message from the editor and the event expected for it. The last three fields are compared
// only when `events` is 1, so the rows that expect nothing fill them with zeros.
struct MidiOutRow
{
    const char* name;
    Bytes bytes;
    bool active;
    int events; // 0 or 1
    int16 channel;
    int16 pitch;
    float velocity;
};

// ProcessorTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class EditorNotes : public ProcessorTest, public ::testing::WithParamInterface<MidiOutRow>
{
};

TEST_P(EditorNotes, LeaveOnTheOutputBusAsNoteOns)
{
    const MidiOutRow& row = GetParam();
    ASSERT_TRUE(effect());
    if (!row.active)
    {
        // The component is made inactive before the editor writes. The block is processed all the
        // same and must come back without the note.
        ASSERT_EQ(plugin.plugin.component()->setActive(false), kResultOk);
    }
    effect()->writeMidi(row.bytes.data(), static_cast<std::int32_t>(row.bytes.size()));
    const ProcessResult result = plugin.plugin.process(Block());
    // An assertion rather than an expectation, because the code below reads element 0.
    ASSERT_EQ(result.outputEvents.size(), std::size_t(row.events));
    if (row.events == 0)
        return;
    const Event& e = result.outputEvents[0];
    EXPECT_EQ(e.busIndex, 0);
    EXPECT_EQ(e.sampleOffset, 0);
    EXPECT_EQ(e.ppqPosition, 0);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(e.type, Event::kNoteOnEvent);
    EXPECT_EQ(e.noteOn.channel, row.channel);
    EXPECT_EQ(e.noteOn.pitch, row.pitch);
    EXPECT_FLOAT_EQ(e.noteOn.velocity, row.velocity);
    EXPECT_EQ(e.noteOn.tuning, 0);
    EXPECT_EQ(e.noteOn.length, 0);
    EXPECT_EQ(e.noteOn.noteId, -1);
}

// The status byte holds the kind and the channel: 0x93 is a note-on on channel 3, with pitch 0x3C
// = 60 and velocity 0x40 = 64, so 64/127. A note-off also leaves as a note-on, with velocity 0
// whatever its third byte says. Messages that are not exactly three bytes long, and three-byte
// messages other than notes, give no event.
INSTANTIATE_TEST_SUITE_P(
    Messages, EditorNotes,
    ::testing::Values(MidiOutRow{"NoteOn", {0x93, 0x3C, 0x40}, true, 1, 3, 60, 64.0f / 127.0f},
                      MidiOutRow{"NoteOff", {0x83, 0x3C, 0x40}, true, 1, 3, 60, 0.0f},
                      MidiOutRow{"FullVelocityChannel16", {0x9F, 0x7F, 0x7F}, true, 1, 15, 127, 1.0f},
                      MidiOutRow{"TwoBytes", {0x93, 0x3C}, true, 0, 0, 0, 0},
                      MidiOutRow{"FourBytes", {0x93, 0x3C, 0x40, 0x00}, true, 0, 0, 0, 0},
                      MidiOutRow{"Inactive", {0x93, 0x3C, 0x40}, false, 0, 0, 0, 0},
                      MidiOutRow{"ControlChange", {0xB0, 0x00, 0x3F}, true, 0, 0, 0, 0},
                      MidiOutRow{"PitchBend", {0xE0, 0x00, 0x40}, true, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<MidiOutRow>& info) { return info.param.name; });

// The limit from both sides. 100 notes all fit and leave in one block, which also empties the
// queue for the second half. There the write with i = 100 finds 100 waiting, drops them and stays
// as the only note.
TEST_F(ProcessorTest, AHundredWaitingNotesAreEmptiedByTheNextOne)
{
    for (int i = 0; i < 100; ++i)
    {
        const std::uint8_t note[3] = {0x90, static_cast<std::uint8_t>(i), 0x40};
        effect()->writeMidi(note, 3);
    }
    EXPECT_EQ(plugin.plugin.process(Block()).outputEvents.size(), 100u);

    for (int i = 0; i < 101; ++i)
    {
        const std::uint8_t note[3] = {0x90, static_cast<std::uint8_t>(i), 0x40};
        effect()->writeMidi(note, 3);
    }
    const ProcessResult result = plugin.plugin.process(Block());
    ASSERT_EQ(result.outputEvents.size(), 1u);
    EXPECT_EQ(result.outputEvents[0].noteOn.pitch, 100);
    // Drained: the next block has none.
    EXPECT_TRUE(plugin.plugin.process(Block()).outputEvents.empty());
}

TEST_F(ProcessorTest, NotesWaitingLongerThanTheQueueHoldsEndWithTheLastEmptying)
{
    // 1000 notes without a block: the writes 100, 200, ... 900 each find 100 waiting and empty the queue
    // first, so the notes from the 900th on remain.
    for (int i = 0; i < 1000; ++i)
    {
        // The remainder keeps the pitch in the 0 to 127 a MIDI data byte can hold.
        const std::uint8_t note[3] = {0x90, static_cast<std::uint8_t>(i % 128), 0x40};
        effect()->writeMidi(note, 3);
    }
    const ProcessResult result = plugin.plugin.process(Block());
    ASSERT_EQ(result.outputEvents.size(), 100u);
    // 900 and 999 both lie above 7 * 128 = 896, so the pitches expected are 4 at the front and 103
    // at the back. Checking both ends also shows that the order was kept.
    EXPECT_EQ(result.outputEvents.front().noteOn.pitch, 900 % 128);
    EXPECT_EQ(result.outputEvents.back().noteOn.pitch, 999 % 128);
}

TEST_F(ProcessorTest, WithoutAServerNothingIsForwardedButOutputStillDrains)
{
    // The array is a temporary that ends with this statement, so the note can leave in the later
    // block only if writeMidi kept its bytes and not the pointer. It is written before the
    // disconnect so that it is already waiting when the server goes.
    effect()->writeMidi(std::array<std::uint8_t, 3>{0x91, 0x40, 0x7F}.data(), 3);
    IPtr<IConnectionPoint> point = queryAs<IConnectionPoint>(plugin.plugin.component());
    IPtr<IMessage> message = IPtr<IMessage>::adopt(new Message);
    message->setMessageID(VstR7qModule::kDisconnectMessage);
    // The message is handed straight to the component, so only the processor loses the server
    // while the rest of the plug-in stays up.
    ASSERT_EQ(point->notify(message), kResultOk);

    const ProcessResult result = plugin.plugin.process(Block().noteOn(0, 60, 1.0f).param(kVolume, {0.5}));
    EXPECT_EQ(result.outputEvents.size(), 1u);
    EXPECT_EQ(processor()->getLatencySamples(), 0u);
    // Forwarding happens on another thread. Without this time the two checks for no calls would
    // pass before a wrongly forwarded event could arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(callsOf(plugin.control, "sendNoteData").empty());
    EXPECT_TRUE(callsOf(plugin.control, "setVSTValue").empty());
    // The last interface the server was given is null, so it no longer holds a way back into the
    // processor.
    EXPECT_EQ(argumentsOf(plugin.control, "setVstEffectInterface").back(), "0");
}

// --- latency

struct LatencyRow
{
    const char* name;
    // 0 is a host with unicode text, 1 one without. On the latter the latency stays 0 even with a
    // connection type that otherwise has one.
    int32 textKind;
    std::int32_t connectType;
    double sampleRate;
    uint32 samples;
};

// Not built on ProcessorTest, because the host's identity and the server's script differ for each
// row and must be set before the plug-in is created.
class Latency : public ::testing::TestWithParam<LatencyRow>
{
};

TEST_P(Latency, FollowsTheConnectionTypeAndTheSampleRateOnAUnicodeHost)
{
    const LatencyRow& row = GetParam();
    TestHost::Identity identity;
    identity.textKind = row.textKind;
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    FakeServer::Script script = scriptWithRanges();
    script.connectType = row.connectType;
    // Only created, not started, so that the test can activate and connect in separate steps and
    // ask for the latency between them.
    ASSERT_TRUE(plugin.create(script)) << plugin.error();
    IPtr<IAudioProcessor> processor = queryAs<IAudioProcessor>(plugin.plugin.component());
    ASSERT_TRUE(plugin.plugin.activate(row.sampleRate, 512));
    // No server and no unicode message yet.
    EXPECT_EQ(processor->getLatencySamples(), 0u);
    ASSERT_TRUE(plugin.plugin.connect());
    EXPECT_EQ(processor->getLatencySamples(), row.samples);
}

INSTANTIATE_TEST_SUITE_P(Types, Latency,
                         ::testing::Values(LatencyRow{"OneMillisecondType0", 0, 0, 44100, 44},
                                           LatencyRow{"OneMillisecondType1", 0, 1, 44100, 44},
                                           LatencyRow{"FiveMilliseconds", 0, 2, 48000, 240},
                                           LatencyRow{"OtherType", 0, 3, 48000, 0},
                                           LatencyRow{"NotAUnicodeHost", 1, 0, 44100, 0}),
                         [](const ::testing::TestParamInfo<LatencyRow>& info) { return info.param.name; });

// --- saved state

TEST_F(ProcessorTest, GetStateWritesAZeroTheSizeAndTheServersBytes)
{
    // The script is read, changed and set back, so the fake's other scripted answers stay as they
    // were.
    FakeServer::Script script = plugin.control->script();
    script.savePayload = {'A', 'B', 0x00, 'C'};
    plugin.control->setScript(script);
    const std::optional<TestHost::PluginState> state = plugin.plugin.getState();
    ASSERT_TRUE(state);
    // Two little-endian 32-bit integers, 0 and the size 4, then the payload. The zero byte inside
    // the payload shows that the size decides where it ends and not a terminator.
    EXPECT_EQ(state->component, (std::vector<char>{0, 0, 0, 0, 4, 0, 0, 0, 'A', 'B', 0x00, 'C'}));
    EXPECT_TRUE(state->controller.empty());
}

TEST_F(ProcessorTest, AStateRoundTripHandsTheServerTheSameBytes)
{
    FakeServer::Script script = plugin.control->script();
    script.savePayload = {'T', '5', 'E', '-', 's', 't', 'a', 't', 'e'};
    plugin.control->setScript(script);
    const std::optional<TestHost::PluginState> state = plugin.plugin.getState();
    ASSERT_TRUE(state);
    ASSERT_TRUE(plugin.plugin.setState(*state)) << plugin.plugin.error();
    // The server gets the 9 payload bytes without the 8 bytes of header that getState put before
    // them.
    EXPECT_EQ(argumentsOf(plugin.control, "setLoadData"), Lines{"9, \"T5E-state\""});
}

TEST_F(ProcessorTest, AStateTheServerRefusesIsAnsweredKResultFalse)
{
    const Bytes frame = {0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
    FakeServer::Script script = plugin.control->script();
    script.loadDataStatus = VstServerStatus::kFailed;
    plugin.control->setScript(script);
    // The trace goes to stderr. Each capture must be ended by GetCapturedStderr before another one
    // begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(plugin.plugin.component()->setState(streamOf(frame)), kResultFalse);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("saved state refused by the editor"), std::string::npos) << errors;
    // The frame itself was good, so the data did reach the server. The kResultFalse is the
    // server's refusal passed on, and the same frame succeeds below once the script answers kOk.
    EXPECT_EQ(argumentsOf(plugin.control, "setLoadData"), Lines{"3, \"abc\""});

    script.loadDataStatus = VstServerStatus::kOk;
    plugin.control->setScript(script);
    EXPECT_EQ(plugin.plugin.component()->setState(streamOf(frame)), kResultOk);
}

struct StateRow
{
    const char* name;
    Bytes stream;
    tresult result;
    const char* trace; // empty: none
};

class SetState : public ProcessorTest, public ::testing::WithParamInterface<StateRow>
{
};

TEST_P(SetState, RefusesABadFrameWithATraceAndLoadsNothing)
{
    const StateRow& row = GetParam();
    testing::internal::CaptureStderr();
    const tresult result = plugin.plugin.component()->setState(streamOf(row.stream));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, row.result);
    // In rows without a trace only the plug-in's own prefix must be missing, so output from
    // elsewhere on stderr does not fail them.
    if (*row.trace)
    {
        EXPECT_NE(errors.find(row.trace), std::string::npos) << errors;
    }
    else
    {
        EXPECT_EQ(errors.find("!!! Tarnlow AB"), std::string::npos) << errors;
    }
    EXPECT_TRUE(callsOf(plugin.control, "setLoadData").empty());
}

// The size is the second integer, little-endian and signed: FB FF FF FF is -5 and FF FF FF 7F is
// 2147483647. "BeyondTheStream" claims 8 bytes where 4 follow the header. A first integer other
// than 0 is answered kResultOk without a trace, yet nothing is loaded; the other broken frames
// give kResultFalse.
INSTANTIATE_TEST_SUITE_P(
    Frames, SetState,
    ::testing::Values(StateRow{"FirstIntegerNotZero", {1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}, kResultOk, ""},
                      StateRow{"SizeZero", {0, 0, 0, 0, 0, 0, 0, 0}, kResultFalse, "size 0 is below 1"},
                      StateRow{"NegativeSize",
                               {0, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 'a'},
                               kResultFalse,
                               "size -5 is below 1"},
                      StateRow{"HugeSize",
                               {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'},
                               kResultFalse,
                               "size 2147483647 exceeds the limit of 16777220 bytes"},
                      StateRow{"BeyondTheStream",
                               {0, 0, 0, 0, 8, 0, 0, 0, 'a', 'b', 'c', 'd'},
                               kResultFalse,
                               "size 8 is beyond the 4 bytes the stream holds"},
                      StateRow{"EndsInTheSize", {0, 0, 0, 0, 8, 0}, kResultFalse, "ends before its size"},
                      StateRow{"EndsInTheFirstField", {0, 0}, kResultFalse, "ends before its first field"},
                      // The empty component state of the plug-in's preset files: nothing to restore.
                      StateRow{"Empty", {}, kResultOk, ""}),
    [](const ::testing::TestParamInfo<StateRow>& info) { return info.param.name; });

TEST_F(ProcessorTest, AFrameAtTheLimitIsLoaded)
{
    // The size bytes 04 00 00 01 read as 0x01000004 = 16777220, exactly the limit named in the
    // trace for "HugeSize". The limit itself is therefore still allowed.
    Bytes frame = {0, 0, 0, 0, 0x04, 0x00, 0x00, 0x01};
    frame.resize(8 + 0x1000004, 'x');
    EXPECT_EQ(plugin.plugin.component()->setState(streamOf(frame)), kResultOk);
    const Calls loads = callsOf(plugin.control, "setLoadData");
    ASSERT_EQ(loads.size(), 1u);
    // Only the size and the comma after it are compared, nine characters, since the rest of the
    // arguments is the 16 MB payload.
    EXPECT_EQ(loads[0].arguments.substr(0, 9), "16777220,");
}

TEST(ProcessorStandaloneState, TheStandaloneProgramHandsTheUtf16PathOfAnEditorFile)
{
    TestHost::Identity identity;
    // The product name alone switches the meaning of the state: under this host the stream holds a
    // path and not a frame with a size.
    identity.name = "Standalone";
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    ASSERT_TRUE(plugin.start()) << plugin.error();
    const std::u16string path = u"/home/user/Songs/\u00C9t\u00E9.T5E";
    // Two bytes for each UTF-16 unit and two more for the terminating zero, which the copy below
    // takes along from c_str().
    Bytes bytes((path.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), path.c_str(), bytes.size());

    EXPECT_EQ(plugin.plugin.component()->setState(streamOf(bytes)), kResultOk);
    // The path arrives as UTF-8: U+00C9 becomes C3 89 and U+00E9 becomes C3 A9.
    EXPECT_EQ(argumentsOf(plugin.control, "loadEditorFileFromPath"),
              Lines{"\"/home/user/Songs/\xC3\x89t\xC3\xA9.T5E\""});
    EXPECT_TRUE(callsOf(plugin.control, "setLoadData").empty());

    FakeServer::Script script = plugin.control->script();
    script.loadFileStatus = VstServerStatus::kFailed;
    plugin.control->setScript(script);
    EXPECT_EQ(plugin.plugin.component()->setState(streamOf(bytes)), kResultFalse);
}

// --- connection messages

IPtr<IMessage> connectMessage(const void* block, uint32 size)
{
    // The message carries the address of a server as raw bytes, so `block` points to the pointer
    // variable and not to the server. A free size lets the test send blocks that cannot be an
    // address.
    auto message = IPtr<IMessage>::adopt(new Message);
    message->setMessageID(VstR7qModule::kConnectMessage);
    message->getAttributes()->setBinary(VstR7qModule::kConnectBinary, block, size);
    return message;
}

TEST_F(ProcessorTest, AConnectMessageNamingNoServerOfThePlugInIsIgnored)
{
    // A second server of the fake, which no controller holds.
    using Create = GetVSTEditorConnectObjectFunction;
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so the second server comes
    // from the same fake the plug-in is using, and its calls are recorded in the same place. The
    // handle counts as one more use, which the dlclose at the end gives back.
    void* library = dlopen(Platform::Paths::serverLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto create = reinterpret_cast<Create>(dlsym(library, kGetVSTEditorConnectObjectName));
    VstIEditorConnect* stranger = nullptr;
    create(&stranger);
    ASSERT_NE(stranger, nullptr);
    VstIEditorConnect* own = plugin.control->server(0);
    IPtr<IConnectionPoint> point = queryAs<IConnectionPoint>(plugin.plugin.component());
    const std::uint64_t bytes[2] = {0, 0};

    testing::internal::CaptureStderr();
    // Three messages that must be ignored: a real server of the right size that the plug-in does
    // not hold, the right server cut to 4 bytes, and a block of 16 bytes. Each is answered
    // kResultOk, so only the trace shows the refusal.
    EXPECT_EQ(point->notify(connectMessage(&stranger, sizeof stranger)), kResultOk);
    EXPECT_EQ(point->notify(connectMessage(&own, 4)), kResultOk);
    EXPECT_EQ(point->notify(connectMessage(bytes, 16)), kResultOk);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("names no editor server of this plug-in"), std::string::npos) << errors;
    EXPECT_NE(errors.find("holds no server address of 8 bytes"), std::string::npos) << errors;
    // Index 1 is the stranger, created after the plug-in's own server 0. It must not have been
    // given the processor's interface.
    EXPECT_TRUE(callsOf(plugin.control, "setVstEffectInterface", 1).empty());

    // The held server stays: host notes still reach it.
    plugin.plugin.process(Block().noteOn(0, 64, 1.0f));
    ASSERT_TRUE(waitFor([&] { return callsOf(plugin.control, "sendNoteData", 0).size() == 1; }));

    // The controller's own server is taken again.
    EXPECT_EQ(point->notify(connectMessage(&own, sizeof own)), kResultOk);
    // The first call came from the connection at start, the second from this message. The three
    // ignored messages added none.
    EXPECT_EQ(callsOf(plugin.control, "setVstEffectInterface", 0).size(), 2u);
    // The server's code lives in the library, so it is released before the handle is closed.
    stranger->release();
    dlclose(library);
}

TEST_F(ProcessorTest, AfterTheDisconnectMessageNoCallReachesTheOldServer)
{
    Block block;
    for (int i = 0; i < 64; ++i)
        block.noteOn(0, static_cast<int16>(i), 1.0f);
    for (int i = 0; i < 20; ++i)
        plugin.plugin.process(block);
    // Events are still on their way to the server while the controller disconnects.
    ASSERT_TRUE(plugin.plugin.terminate());
    // Counted once terminate has returned. From here on the number must stand still, even if
    // events were left in the queue.
    const std::size_t atDisconnect = callsOf(plugin.control, "sendNoteData").size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(callsOf(plugin.control, "sendNoteData").size(), atDisconnect);
    // 20 blocks of 64 notes are at most 1280 calls. How many got through before the disconnect
    // depends on timing, so only the upper bound is checked.
    EXPECT_LE(atDisconnect, 64u * 20u);
}

} // namespace
} // namespace processor_test
