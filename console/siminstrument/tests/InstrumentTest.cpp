// The simulated instrument on its own, driven through the loopback as the editor's MIDI would: its ports,
// what it answers, how it refuses, its thread and its end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assistant/Assistant.h"
#include "bda/BulkDumpAssistant.h"
#include "cma/MultiModel.h"
#include "contsrv/File.h"
#include "message/CoreModel.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/midi/MidiServices.h"
#include "siminstrument/SimInstrument.h"

namespace instrument_test
{

namespace Loopback = Platform::MidiLoopback;
using SimInstrument::Bytes;
using SimInstrument::Instrument;
using SimInstrument::Settings;

// The volume of a multi part: the twelfth leaf of the part's 8-bit parameters.
constexpr unsigned short kPartVolume = 11;

// Reads the value from inside run(), where the core is handed over, and carries it out through a
// captured local. It therefore relies on run() returning only after the callback has finished.
// Parts count from 0, so part 3 here is the "part 4" of the answer table.
int partVolume(Instrument& instrument, unsigned short part)
{
    // Outside the 0 to 255 an unsigned char can hold, so a callback that did not run cannot pass
    // for a volume.
    int value = -1;
    instrument.run(
        [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            // The status of get() is dropped, so a read that writes nothing shows up as volume 0.
            unsigned char volume = 0;
            (void)core.getCoreModel().multi()->part(part)->param8.get(volume, kPartVolume, false);
            value = volume;
        });
    return value;
}

// Tells a heartbeat by its length and the address 70 01 00. Byte 2 is not compared because it
// carries the device number. The active-sense answer is also ten bytes long but has 70 00 06
// there, so it counts as an answer.
bool isHeartbeat(const Bytes& message)
{
    // The length is tested first, which keeps the indexing within short or empty messages.
    return message.size() == 10 && message[5] == 0x70 && message[6] == 0x01 && message[7] == 0x00;
}

// The editor's side of the wire: an output port that sends to the instrument's Port4 and an input port that
// hears its Port4, every injected list gathered into one message.
class Wire
{
public:
    // The checks are EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow.
    explicit Wire(const Instrument& instrument) : m_instrument(instrument)
    {
        EXPECT_EQ(MIDIClientCreate("wire", nullptr, nullptr, &m_client), kMIDINoError);
        EXPECT_EQ(MIDIOutputPortCreate(m_client, "out", &m_out), kMIDINoError);
        // The object's own address goes along as the callback's context, so a Wire has to stay
        // where it was built for as long as its client lives.
        EXPECT_EQ(MIDIInputPortCreate(m_client, "in", &Wire::read, this, &m_in), kMIDINoError);
        // Only the source of Port4 is connected; what the instrument sends on Port1 is not heard
        // here.
        EXPECT_EQ(MIDIPortConnectSource(m_in, instrument.source(4), nullptr), kMIDINoError);
    }
    // The ports are not disposed one by one, since in CoreMIDI they go with their client.
    ~Wire() { (void)MIDIClientDispose(m_client); }

    // Cuts the bytes into packets of at most kMIDIMaxPacketBytes and sends them as one list. With
    // a limit of 256, for example, 600 bytes would go as 256, 256 and 88. The status returned is
    // that of MIDISend, not of the packet building.
    OSStatus send(const Bytes& bytes, int port = 4)
    {
        MIDIPacketListBuilder builder;
        for (std::size_t at = 0; at < bytes.size(); at += kMIDIMaxPacketBytes)
            (void)builder.add(bytes.data() + at, std::min(kMIDIMaxPacketBytes, bytes.size() - at));
        return MIDISend(m_out, m_instrument.destination(port), builder.list());
    }
    // Everything answered so far, heartbeats left out.
    std::vector<Bytes> answers()
    {
        // The result is a copy made under the lock, so a test can inspect it while read() goes on
        // appending.
        std::lock_guard lock(m_mutex);
        std::vector<Bytes> out;
        for (const Bytes& message : m_received)
            if (!isHeartbeat(message))
                out.push_back(message);
        return out;
    }
    // Counts what answers() leaves out, so the two together account for everything received since
    // the last clear().
    int heartbeats()
    {
        std::lock_guard lock(m_mutex);
        int count = 0;
        for (const Bytes& message : m_received)
            count += isHeartbeat(message) ? 1 : 0;
        return count;
    }
    // Drops the heartbeats along with the answers, so both counts start again from nothing.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_received.clear();
    }
    // Sends, waits for the instrument's answer to reach this side, and answers what came.
    std::vector<Bytes> exchange(const Bytes& bytes, Instrument& instrument)
    {
        // What earlier sends brought in must go first, or it would be returned as an answer to
        // this message.
        clear();
        EXPECT_EQ(send(bytes), kMIDINoError);
        // The order of the two waits matters: the instrument must have handled the message before
        // its answer is on the loopback, and only then does waiting for delivery cover that
        // answer. A message that is not answered gives an empty vector.
        instrument.settle();
        Loopback::waitUntilDelivered();
        return answers();
    }

private:
    // Each packet list becomes one entry in m_received. The packets of a long dump are joined, but
    // two lists are never merged.
    static void read(const MIDIPacketList* list, void* refCon, void*)
    {
        auto* wire = static_cast<Wire*>(refCon);
        Bytes message;
        for (const auto& packet : MIDIPacketListContents(list))
            message.insert(message.end(), packet.begin(), packet.end());
        // The message is put together before the lock is taken, so the lock is held only for the
        // append.
        std::lock_guard lock(wire->m_mutex);
        wire->m_received.push_back(std::move(message));
    }

    // Held by reference, so the instrument has to outlive the wire; the tests declare it first,
    // which destroys it last.
    const Instrument& m_instrument;
    MIDIClientRef m_client = 0;
    MIDIPortRef m_out = 0;
    MIDIPortRef m_in = 0;
    std::mutex m_mutex; // guards m_received
    std::vector<Bytes> m_received;
};

// GoogleTest builds a new fixture object for each test, so a change to the settings in one test
// does not reach the next.
class SimulatedInstrument : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so nothing is plugged into a
        // driver other than the loopback.
        ASSERT_TRUE(Loopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
        // Tests compare exact port counts and read ports by index, so leftovers of an earlier test
        // would upset them.
        Loopback::reset();
        // A long interval: heartbeats come only when a test asks.
        settings.heartbeatInterval = std::chrono::hours(1);
    }
    // The locals of the test body, instruments and wires included, are already destroyed when this
    // runs.
    void TearDown() override { Loopback::reset(); }

    // Joins both names so that one comparison covers device and port. The model letter from the
    // settings appears in it, as in "KORVEL Tarnlow B Port4".
    std::string endpointName(MIDIEndpointRef endpoint)
    {
        std::string device;
        std::string name;
        (void)MIDIEndpointGetDeviceName(endpoint, &device);
        (void)MIDIEndpointGetName(endpoint, &name);
        return device + " " + name;
    }

    // Changes have to be made before the Instrument they are meant for is constructed from it.
    Settings settings;
};

// --- ports and life ---------------------------------------------------------------------------------------

TEST_F(SimulatedInstrument, PlugsPort1AndPort4BothWaysAndTakesThemAndItsFilesAlongAtItsEnd)
{
    // Declared outside the inner scope because the path is needed again once the instrument is
    // gone.
    std::string root;
    {
        Instrument instrument(settings);
        ASSERT_TRUE(instrument.plugged());
        root = instrument.root();
        // Both counts are fatal checks, since the lines after them fetch endpoints 0 and 1.
        ASSERT_EQ(MIDIGetNumberOfSources(), 2);
        ASSERT_EQ(MIDIGetNumberOfDestinations(), 2);
        EXPECT_EQ(endpointName(MIDIGetSource(0)), "KORVEL Tarnlow A Port1");
        EXPECT_EQ(endpointName(MIDIGetSource(1)), "KORVEL Tarnlow A Port4");
        EXPECT_EQ(endpointName(MIDIGetDestination(0)), "KORVEL Tarnlow A Port1");
        EXPECT_EQ(endpointName(MIDIGetDestination(1)), "KORVEL Tarnlow A Port4");
        EXPECT_TRUE(
            ContSrv::File((root + "/Preset/contents/voice.cfg").c_str(), ContSrv::OpenMode_Read).isOpen())
            << "the factory content lies under the instrument's own root";
    }
    EXPECT_EQ(MIDIGetNumberOfSources(), 0);
    EXPECT_EQ(MIDIGetNumberOfDestinations(), 0);
    // The very path that opened while the instrument lived must no longer open, which shows that
    // its files went with it.
    EXPECT_FALSE(
        ContSrv::File((root + "/Preset/contents/voice.cfg").c_str(), ContSrv::OpenMode_Read).isOpen());

    settings.model = 'B';
    Instrument b(settings);
    EXPECT_EQ(endpointName(MIDIGetSource(1)), "KORVEL Tarnlow B Port4");
}

TEST_F(SimulatedInstrument, TheEndOfAnEarlierInstrumentLeavesTheOneThatAnswersAlone)
{
    auto first = std::make_unique<Instrument>(settings);
    settings.model = 'B';
    Instrument second(settings);
    // The first instrument ends while the second is already running, so anything it took down that
    // the second needs would show in the exchange below.
    first.reset();
    Wire wire(second);
    EXPECT_EQ(wire.exchange({0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0xF7}, second),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0x00, 0xF7}}));
}

// --- what it answers --------------------------------------------------------------------------------------

struct AnswerRow
{
    // Names the row in the failure message, since all rows run in one loop. An empty answers list
    // means that the instrument must stay silent.
    const char* what;
    Bytes request;
    std::vector<Bytes> answers;
};

TEST_F(SimulatedInstrument, AnswersTheLinkMessagesOfTheEditor)
{
    // One instrument serves all the rows, in order. The mode row relies on it starting in multi
    // mode (value 05), and the volume row on the default of 100, which is 0x64.
    Instrument instrument(settings);
    Wire wire(instrument);
    const std::vector<AnswerRow> rows = {
        {"identity request",
         {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7},
         {{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x00, 0x3D, 0x06, 0x00, 0x00, 0x00, 0x00, 0xF7}}},
        {"active-sense request",
         {0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0xF7},
         {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0x00, 0xF7}}},
        {"mode request in multi mode",
         {0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0xF7},
         {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7}}},
        {"store of multi 5",
         {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x70, 0x00, 0x09, 0x05, 0xF7},
         {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x09, 0x05, 0xF7}}},
        {"request of part 4's volume",
         {0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0xF7},
         {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x64, 0xF7}}},
        {"a foreign maker's message", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0xF7}, {}},
    };
    // The whole list of answers is compared, so one answer too many fails a row just as a missing
    // one does.
    for (const AnswerRow& row : rows)
        EXPECT_EQ(wire.exchange(row.request, instrument), row.answers) << row.what;

    instrument.setIdentityReply(
        {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x00, 0x3E, 0x06, 0x01, 0x00, 0x00, 0x00, 0xF7});
    // Byte 8 was 0x3D in the table above and is 0x3E in the new reply, so the old reply cannot
    // pass.
    EXPECT_EQ(wire.exchange({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, instrument).at(0).at(8), 0x3E)
        << "the identity reply is settable";
}

TEST_F(SimulatedInstrument, AModeChangeSwitchesTheCoreAndIsReported)
{
    Instrument instrument(settings);
    Wire wire(instrument);
    // Unlike a plain volume edit, a plain mode change (kind 1n) is answered with a report. Value
    // 00 leads to voice mode, and the request further down goes back with 05.
    EXPECT_EQ(wire.exchange({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x00, 0xF7}, instrument),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x00, 0xF7}}));
    bool voice = false;
    instrument.run([&](CMA::Assistant& core, BDA::BulkDumpAssistant&) { voice = core.isStateVoice(); });
    EXPECT_TRUE(voice);
    EXPECT_EQ(wire.exchange({0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7}, instrument),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7}}));
}

TEST_F(SimulatedInstrument, HeartbeatsComeAtTheIntervalWithTheDeviceNumber)
{
    settings.heartbeatInterval = std::chrono::milliseconds(10);
    // The number shows in the low half of byte 2: the request 0x33 below is answered with 0x13.
    settings.deviceNumber = 3;
    Instrument instrument(settings);
    Wire wire(instrument);
    // The deadline turns heartbeats that fail to come into a failed check instead of an endless
    // loop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (wire.heartbeats() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(wire.heartbeats(), 3);
    instrument.silence(true);
    instrument.settle();
    Loopback::waitUntilDelivered();
    // Gives a heartbeat already on its way time to arrive before the clear. The second pause then
    // spans five intervals of 10 ms, enough for unsilenced heartbeats to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wire.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(wire.heartbeats(), 0) << "silenced, it sends nothing";
    // Silence covers answers too: the same request is answered at the end of the test.
    EXPECT_TRUE(wire.exchange({0xF0, 0x43, 0x33, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0xF7}, instrument).empty());
    instrument.silence(false);
    wire.clear();
    // Asks for a heartbeat outright, so the check does not depend on when the timer next fires.
    instrument.heartbeat();
    instrument.settle();
    Loopback::waitUntilDelivered();
    // Its own 10 ms timer may have sent one more by now.
    EXPECT_GE(wire.heartbeats(), 1) << "heard again";
    EXPECT_EQ(wire.exchange({0xF0, 0x43, 0x33, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0xF7}, instrument),
              (std::vector<Bytes>{{0xF0, 0x43, 0x13, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0x00, 0xF7}}));
}

// --- edits ------------------------------------------------------------------------------------------------

TEST_F(SimulatedInstrument, AnEditIsAppliedAndNotEchoedAndAPanelChangeIsSent)
{
    Instrument instrument(settings);
    Wire wire(instrument);
    EXPECT_EQ(partVolume(instrument, 3), 100) << "its models start at their defaults";
    EXPECT_TRUE(
        wire.exchange({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x50, 0xF7}, instrument).empty());
    EXPECT_EQ(partVolume(instrument, 3), 0x50);

    wire.clear();
    instrument.panel([](CMA::Assistant& core)
                     { (void)core.getCoreModel().multi()->part(5)->param8.set(33, kPartVolume, true); });
    // The panel change has to be carried out before its message can be waited for, so settling
    // comes first here as in exchange().
    instrument.settle();
    Loopback::waitUntilDelivered();
    EXPECT_EQ(wire.answers(),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x05, 0x0E, 33, 0xF7}}));
}

// The audio inputs' output select on the instrument's own panel: the A/D input takes 0, 8, 64, 65 and 112
// only, the zNet input the first four; a refused value changes nothing and sends nothing.
TEST_F(SimulatedInstrument, TheAudioInputsOutputSelectTakesItsListedValuesOnly)
{
    constexpr unsigned short kOutputSelect = 6;
    Instrument instrument(settings);
    Wire wire(instrument);
    // Tries to set the value and returns what the input holds afterwards: the new value if it was
    // taken, the former one if it was refused.
    const auto panelSet = [&instrument](unsigned short input, unsigned char value)
    {
        int held = -1;
        instrument.panel(
            [&](CMA::Assistant& core)
            {
                auto& leaves = core.getCoreModel().multi()->audioInputPart(input)->param8;
                (void)leaves.set(value, kOutputSelect, true);
                unsigned char now = 0;
                (void)leaves.get(now, kOutputSelect, false);
                held = now;
            });
        // The callback writes to the local variable held, so the wait must come before that
        // variable is read and goes out of scope.
        instrument.settle();
        Loopback::waitUntilDelivered();
        return held;
    };
    // Puts the input at a known 0 for the refusals to fall back on; the clear after it drops
    // whatever this sent.
    EXPECT_EQ(panelSet(0, 0), 0);
    wire.clear();
    // The refused values lie between and just past the listed ones: 9 follows 8, and 113 follows
    // 112.
    for (unsigned char refused : {1, 2, 3, 9, 113})
        EXPECT_EQ(panelSet(0, refused), 0) << int(refused);
    EXPECT_TRUE(wire.answers().empty());
    // The input already holds 0, so 0 comes last. That way each step is a real change, and each
    // must send exactly one message.
    for (unsigned char listed : {8, 64, 65, 112, 0})
    {
        wire.clear();
        EXPECT_EQ(panelSet(0, listed), listed);
        const std::vector<Bytes> sent = wire.answers();
        ASSERT_EQ(sent.size(), 1u) << int(listed);
        ASSERT_GE(sent[0].size(), 3u);
        // The value is the byte just before the closing F7. All the listed values are below 128
        // and so fit into one MIDI data byte.
        EXPECT_EQ(sent[0][sent[0].size() - 2], listed);
    }
    EXPECT_EQ(panelSet(1, 65), 65);
    // The refused 112 leaves the 65 set just before, so the expected value is 65 and not 0.
    EXPECT_EQ(panelSet(1, 112), 65) << "the zNet input has no vocoder output";
}

// The editor's part selection (0D 00 00) is taken without an answer: the editor answers that message with the
// same message, so an instrument answering it too would keep the two sending it to each other.
TEST_F(SimulatedInstrument, APartSelectionFromTheEditorIsTakenAndNotAnswered)
{
    Instrument instrument(settings);
    Wire wire(instrument);
    EXPECT_TRUE(
        wire.exchange({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0D, 0x00, 0x00, 0x03, 0xF7}, instrument).empty());
    int part = -1;
    instrument.panel([&part](CMA::Assistant& core) { part = core.getPartSetControl(); });
    // The variable part is filled in by the panel callback, so it is read only after settling.
    instrument.settle();
    EXPECT_EQ(part, 3);
}

// A change request (F0 43 4n) is carried out as an edit on the instrument, which reports what it changed: the
// editor learns so that a voice it asked for is on the part. A plain change of the same address is not
// echoed.
TEST_F(SimulatedInstrument, AChangeRequestIsCarriedOutAndReported)
{
    Instrument instrument(settings);
    Wire wire(instrument);
    EXPECT_EQ(wire.exchange({0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x50, 0xF7}, instrument),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x50, 0xF7}}));
    EXPECT_EQ(partVolume(instrument, 3), 0x50);
    wire.clear();
    EXPECT_TRUE(
        wire.exchange({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x51, 0xF7}, instrument).empty());
    // The value differs from the 0x50 before it, so the check cannot pass on what the change
    // request left behind.
    EXPECT_EQ(partVolume(instrument, 3), 0x51);
}

// --- refusals ---------------------------------------------------------------------------------------------

// A dump of the system block as the instrument itself makes it, with its checksum put right or wrong.
Bytes systemDump(Wire& wire, Instrument& instrument)
{
    const std::vector<Bytes> answers =
        wire.exchange({0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7}, instrument);
    // Gives an empty dump when nothing was answered, so callers check the size before they index
    // into it.
    return answers.empty() ? Bytes{} : answers.front();
}

// One refusal: the instrument's state, the message to send and the outcome expected. As make is a
// plain function pointer, the lambdas in the table cannot capture anything and get the dump as an
// argument.
struct RefusalRow
{
    const char* what;
    int deviceNumber;
    bool bulkReceive;
    // Made from a good dump of the system block.
    Bytes (*make)(const Bytes& dump);
    int code;
    // Compared separately from the code, since the two do not always come together: the 7F 0C row
    // expects code 5 with notice 0.
    unsigned short notice;
};

TEST_F(SimulatedInstrument, RefusedMessagesRaiseTheEnginesNoticesAndChangeNothing)
{
    const std::vector<RefusalRow> rows = {
        {"wrong checksum", 16, true,
         [](const Bytes& dump)
         {
             // A data byte changed, the checksum left as it was.
             Bytes bad = dump;
             // Flipping the lowest bit always changes the byte, 0x20 to 0x21 for example, and
             // keeps a data byte below 0x80, so the message stays well formed.
             bad[10] = static_cast<std::uint8_t>(bad[10] ^ 0x01);
             return bad;
         },
         7, 40},
        {"wrong device number", 3, true,
         [](const Bytes&) { return Bytes{0xF0, 0x43, 0x15, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x01, 0xF7}; }, 9,
         43},
        {"model id 7F 0C", 16, true,
         [](const Bytes&) { return Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0C, 0x37, 0x03, 0x0E, 0x01, 0xF7}; }, 5,
         0},
        {"kind 5n", 16, true,
         [](const Bytes&) { return Bytes{0xF0, 0x43, 0x50, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x01, 0xF7}; }, 11,
         44},
        {"a request of ten bytes", 16, true,
         [](const Bytes&) { return Bytes{0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x00, 0xF7}; }, 11,
         44},
        {"bulk receive off", 16, false, [](const Bytes& dump) { return dump; }, 10, 41},
    };
    for (const RefusalRow& row : rows)
    {
        // Each row gets a new instrument with number 16, under which the dump can be fetched and
        // sent back. The row's own state is set only after that.
        settings.deviceNumber = 16;
        Instrument instrument(settings);
        Wire wire(instrument);
        const Bytes dump = systemDump(wire, instrument);
        // The checksum row changes byte 10, so the dump must reach past it; more than 12 bytes
        // leaves at least two behind it.
        ASSERT_GT(dump.size(), 12u) << row.what;
        // The dump as it is: taken and acknowledged.
        EXPECT_EQ(wire.exchange(dump, instrument), (std::vector<Bytes>{{0xF0, 0x43, 0x60, 0x02, 0xF7}}))
            << row.what;
        instrument.setDeviceNumber(row.deviceNumber);
        instrument.setBulkReceive(row.bulkReceive);
        // The good dump before this must not count, because exactly one outcome is expected from
        // the message that follows.
        instrument.clearOutcomes();
        EXPECT_TRUE(wire.exchange(row.make(dump), instrument).empty()) << row.what << ": nothing answered";
        const std::vector<SimInstrument::Outcome> outcomes = instrument.outcomes();
        ASSERT_EQ(outcomes.size(), 1u) << row.what;
        EXPECT_EQ(outcomes[0].code, row.code) << row.what;
        EXPECT_EQ(outcomes[0].notice, row.notice) << row.what;
        // Several rows try to set this very volume to 1, so a value still at 100 shows that they
        // were not applied.
        EXPECT_EQ(partVolume(instrument, 3), 100) << row.what;
        if (row.code == 7)
        {
            instrument.setDeviceNumber(16);
            EXPECT_EQ(systemDump(wire, instrument), dump) << "a dump with a wrong checksum applies nothing";
        }
    }
}

TEST_F(SimulatedInstrument, GarbledInputChangesNothingAndTheNextMessageIsHeard)
{
    Instrument instrument(settings);
    Wire wire(instrument);
    // The fragments carry different volumes (0x11, 0x12, 0x13), so one that slipped through could
    // be told by the value left on the part.
    const std::vector<Bytes> garbled = {
        {0x37, 0x03, 0x0E, 0x11, 0xF7},                               // stray data bytes
        {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03},                   // cut off by the next F0
        {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x12, 0x90}, // a status byte instead of F7
        {0x3C, 0x40, 0xF7},                                           // the rest of it, without a start
        {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x13},       // no F7 ...
    };
    // Each fragment goes out in a send of its own, so whatever the instrument keeps of an
    // unfinished message has to last from one send to the next.
    for (const Bytes& bytes : garbled)
        EXPECT_EQ(wire.send(bytes), kMIDINoError);
    instrument.settle();
    EXPECT_EQ(partVolume(instrument, 3), 100);
    // Garbled input does not count as received; the first complete message below brings the count
    // to 1.
    EXPECT_EQ(instrument.received(), 0u);
    // ... until the next message begins: the unfinished one is dropped, the new one taken.
    EXPECT_TRUE(
        wire.exchange({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x14, 0xF7}, instrument).empty());
    EXPECT_EQ(partVolume(instrument, 3), 0x14);
    EXPECT_EQ(instrument.received(), 1u);
    // A long dump split over several packets and sends is gathered whole.
    const Bytes dump = systemDump(wire, instrument);
    ASSERT_GT(dump.size(), 12u);
    wire.clear();
    // An odd length is fine: 25 bytes would be split into 12 and 13.
    const std::size_t half = dump.size() / 2;
    EXPECT_EQ(wire.send(Bytes(dump.begin(), dump.begin() + static_cast<long>(half))), kMIDINoError);
    // MIDI allows real-time bytes such as F8 inside a system exclusive message, so this one must
    // neither end the dump nor become part of it.
    EXPECT_EQ(wire.send({0xF8}), kMIDINoError) << "a clock byte in between is passed over";
    EXPECT_EQ(wire.send(Bytes(dump.begin() + static_cast<long>(half), dump.end())), kMIDINoError);
    instrument.settle();
    Loopback::waitUntilDelivered();
    // The single acknowledgement is the one a whole dump gets, so both halves were joined and the
    // clock byte was left out.
    EXPECT_EQ(wire.answers(), (std::vector<Bytes>{{0xF0, 0x43, 0x60, 0x02, 0xF7}}));
}

// --- threads ----------------------------------------------------------------------------------------------

TEST_F(SimulatedInstrument, ASendReturnsWhileTheInstrumentsThreadIsBusyAndIsAnsweredFromThatThread)
{
    Instrument instrument(settings);
    Wire wire(instrument);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    // The blocking call needs a thread of its own; made on the test's thread, it would wait for a
    // release that comes only further down.
    std::thread blocker(
        [&]
        {
            instrument.run(
                [&](CMA::Assistant&, BDA::BulkDumpAssistant&)
                {
                    entered.set_value();
                    released.wait();
                });
        });
    // Without this wait the send might go out before the instrument's thread is held, and the test
    // would prove nothing.
    entered.get_future().wait();
    EXPECT_EQ(wire.send({0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0xF7}), kMIDINoError)
        << "the send came back while the instrument was busy";
    // Only delivery is waited for here. Settling has to come after the release, because the
    // instrument cannot finish its work while its thread is held.
    Loopback::waitUntilDelivered();
    EXPECT_TRUE(wire.answers().empty()) << "nothing is answered on the sender's thread";
    // The release must come before the join, or the two threads would wait for each other for
    // good.
    release.set_value();
    blocker.join();
    instrument.settle();
    Loopback::waitUntilDelivered();
    EXPECT_EQ(wire.answers().size(), 1u);
    const std::vector<Loopback::Send> sends = Loopback::sends();
    ASSERT_FALSE(sends.empty());
    EXPECT_NE(instrument.thread(), std::this_thread::get_id());
}

} // namespace instrument_test
