// The edit road and the routing of changes: an edit to the instrument's bytes, the edit flags, the parts'
// voice changes, the arpeggio rule's voices, MIDI in and out, and the plug-in parameters by id.
#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ConsoleTestSupport.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QQObject.h"
#include "transport/MacMIDI.h"

namespace RoutingTest
{

using Bytes = std::vector<unsigned char>;
using ConsoleTest::RecordingConnection;
using ConsoleTest::RecordingPortProxy;
using ConsoleTest::ValueWidget;

// The helper set() passes every flag bit with each write.
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;
// The calls return int and 0x80000008 does not fit a positive one, so the cast turns it into the
// negative value (-2147483640) that the results are compared with.
constexpr int kFailure = static_cast<int>(0x80000008u);

// Each test starts with two recording proxies in place: base at index 0, which gets channel
// messages, and device at index 1, which gets System Exclusive messages. A test that puts its own
// local proxy at index 1 puts device back before that local goes out of scope.
class Routing : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        // This comes first because link and make() belong to the base fixture.
        MemApiTest::SetUp();
        link.realSendBridge = true;
        api = make();
        // A fatal failure here keeps the test body from running, so no test uses a null api.
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(api->MAPI_associate(&base, nullptr, 0, nullptr), 0);
        ASSERT_EQ(api->MAPI_associate(&device, nullptr, 1, nullptr), 0);
    }
    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value)
    {
        // The fatal check only leaves this helper and the calling test goes on, so the streamed
        // address is what tells which write was refused.
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, kAllFlags, IMemAPI::ePostUpdate), 0)
            << element << "/" << param << "/" << channel;
    }
    void clearEditFlags()
    {
        // These four flags sit at channel 0, while flag 4 is kept per part, with the part number
        // as the channel.
        for (short flag : {1, 2, 3, 5})
            set(219, flag, 0, 0);
        for (short part = 0; part < 16; ++part)
            set(219, 4, part, 0);
    }

    R7QIMemAPI* api = nullptr;
    RecordingPortProxy base;
    RecordingPortProxy device;
};

// --- the edit road --------------------------------------------------------------------------------------

TEST_F(Routing, AnEditOnlineWritesItsParameterChangeToTheDeviceProxyAndAlertsTheWidgetFirst)
{
    ValueWidget volume(api, 50, 12, 3);
    set(50, 12, 3, 90);
    set(220, 4, 0, 2);
    // The two writes above may have sent bytes or alerted the widget already. Clearing both
    // records leaves only the edit to 100 to be judged.
    device.clear();
    volume.alerts = 0;
    set(50, 12, 3, 100);
    EXPECT_EQ(volume.alerts, 1) << "the widget hears of the edit before the write returns";
    // The value is the last byte before the closing 0xF7: 0x64 is 100. The channel 3 shows as 0x03
    // after 0x37.
    const std::vector<Bytes> expected = {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x64, 0xF7}};
    EXPECT_EQ(device.written(), expected);
    EXPECT_TRUE(base.written().empty());

    set(220, 4, 0, 1);
    // The next edit uses 101 because the parameter already holds 100, so it is a real change and
    // only the offline state can keep it from being sent.
    device.clear();
    set(50, 12, 3, 101);
    EXPECT_TRUE(device.written().empty()) << "offline edits are not sent";
}

// The component host's proxy over the transport: what the memory API writes leaves on the output port.
class TransportProxy : public RecordingPortProxy
{
public:
    // The transport is borrowed: whoever opened it releases it, and only after this proxy has been
    // taken out of the memory API.
    explicit TransportProxy(TMIDITransport* transport) : m_transport(transport) {}
    // The base class's write is not called, so written() stays empty here and the bytes have to be
    // read from the loopback driver.
    bool write(int length, const void* data) override { return m_transport->outputData(length, data); }

private:
    TMIDITransport* m_transport;
};

// The same edit as in the test above is followed one stage further, through proxy and transport to
// the MIDI destination, and must arrive with the same ten bytes.
TEST_F(Routing, AnEditLeavesOnTheInstrumentsEditorPortThroughTheTransport)
{
    namespace Loopback = Platform::MidiLoopback;
    if (!Loopback::active())
        GTEST_SKIP() << "the loopback MIDI driver is not in use";
    Loopback::reset();
    // The destination has to exist before openOutput looks for a port. Its reference is kept to
    // check where the bytes went.
    const MIDIEndpointRef port4 = Loopback::addDestination("Tarnlow", "Port4");
    TMIDITransport* transport = MIDITransportInstance(nullptr);
    ASSERT_NE(transport->openOutput(1), 0u);
    TransportProxy proxy(transport);
    // This replaces device at index 1, so edits now go to the transport.
    ASSERT_EQ(api->MAPI_associate(&proxy, nullptr, 1, nullptr), 0);
    set(50, 12, 3, 90);
    set(220, 4, 0, 2);
    Loopback::clearSends();
    set(50, 12, 3, 100);
    // The send may still be under way when the edit returns, so the list of sends is read only
    // after the transport reports its output done.
    ASSERT_TRUE(transport->waitForOutput(30000));
    const std::vector<Loopback::Send> sends = Loopback::sends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].destination, port4);
    EXPECT_EQ(sends[0].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x64, 0xF7}));
    // The local proxy is replaced before the transport is released, so the memory API holds no
    // pointer to an object that is about to go.
    ASSERT_EQ(api->MAPI_associate(&device, nullptr, 1, nullptr), 0);
    transport->Release();
    Loopback::reset();
}

// Each case makes one real edit from cleared flags and reads the four flags back: 219/1 for any
// edit, 219/5 for the plug-in, 219/2 for global data and 219/3 for multi data. The device number
// is the case that must raise none of them.
TEST_F(Routing, EditFlagsFollowTheKindOfTheChange)
{
    struct Case
    {
        const char* name;
        short element, param, channel;
        bool all, vst, global, multi;
    };
    const Case cases[] = {
        {"master volume", 1, 1, 0, true, true, true, false},
        {"device number", 1, 19, 0, false, false, false, false},
        {"multi part volume", 50, 12, 3, true, true, false, true},
        {"micro tuning key", 27, 1, 0, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        // The new value must differ from the old one and stay in range, so a value at its maximum
        // steps down and any other steps up: with a maximum of 127, 127 becomes 126 and 90 becomes
        // 91.
        const int value = get(c.element, c.param, c.channel);
        const int maximum = api->MAPI_getIndParamMax(c.element, c.param, c.channel, nullptr);
        // The flags are cleared just before the edit, so what is read afterwards comes from this
        // edit and not from the case before.
        clearEditFlags();
        set(c.element, c.param, c.channel, value == maximum ? value - 1 : value + 1);
        EXPECT_EQ(get(219, 1, 0), c.all ? 1 : 0) << c.name;
        EXPECT_EQ(get(219, 5, 0), c.vst ? 1 : 0) << c.name;
        EXPECT_EQ(get(219, 2, 0), c.global ? 1 : 0) << c.name;
        EXPECT_EQ(get(219, 3, 0), c.multi ? 1 : 0) << c.name;
    }
}

TEST_F(Routing, AnEditOfAPartsVoiceMarksThatPartUnlessItsVoiceIsChanging)
{
    clearEditFlags();
    set(62, 10, 2, get(62, 10, 2) == 0 ? 1 : 0);
    EXPECT_EQ(get(219, 4, 2), 1);
    // The neighbouring part proves that the mark goes to the edited part alone.
    EXPECT_EQ(get(219, 4, 3), 0);

    clearEditFlags();
    // The same kind of edit is made again, now with part 2 declared to be changing its voice. The
    // value flips between 0 and 1, so the second edit is a real change too.
    api->setPartVoiceChanging(2, true);
    set(62, 10, 2, get(62, 10, 2) == 0 ? 1 : 0);
    EXPECT_EQ(get(219, 4, 2), 0);
    api->setPartVoiceChanging(2, false);
}

// Loading has two effects here: an ordinary edit still raises the general flag 219/1 but not the
// plug-in flag 219/5, and a direct write to 219/5 takes its value without alerting its widget.
TEST_F(Routing, WhileAStreamLoadsThePluginFlagIsNotSetAndItsOwnChangesReachNobody)
{
    ValueWidget vstFlag(api, 219, 5, 0);
    clearEditFlags();
    vstFlag.alerts = 0;
    api->setStreamLoading(true);
    set(1, 1, 0, get(1, 1, 0) == 0 ? 1 : 0);
    EXPECT_EQ(get(219, 1, 0), 1);
    EXPECT_EQ(get(219, 5, 0), 0);
    set(219, 5, 0, 1);
    EXPECT_EQ(get(219, 5, 0), 1);
    EXPECT_EQ(vstFlag.alerts, 0);
    // With loading over, the write from 1 to 0 is announced again, which shows that the silence
    // above came from the loading state and not from the widget.
    api->setStreamLoading(false);
    set(219, 5, 0, 0);
    EXPECT_EQ(vstFlag.alerts, 1);
}

TEST_F(Routing, ALeafWithoutAnAddressChangesNothing)
{
    ValueWidget all(api, 219, 1, 0);
    clearEditFlags();
    all.alerts = 0;
    // The address of a local int stands for a node that the model does not know. updateLeaf must
    // find no address for it and return without raising a flag or alerting anyone.
    int notAModelNode = 0;
    api->updateLeaf(&notAModelNode, 3);
    EXPECT_EQ(get(219, 1, 0), 0);
    EXPECT_EQ(all.alerts, 0);
}

// --- the parts' voice changes and the arpeggio rule -----------------------------------------------------

TEST_F(Routing, TriggerThenExecuteOfAPartsVoiceChangeRunTheBookkeeping)
{
    std::vector<int> changed;
    // The lambda has no receiver object, so it runs directly in the thread that emits the signal,
    // and changed can be read as soon as the emitting call is over.
    QObject::connect(api->editorObject(), &R7QQObject::voiceChanged,
                     [&](int part) { changed.push_back(part); });
    set(219, 4, 3, 1);
    // The two leaves are the core's signals (their only value is 0): the core announces them.
    const TMemLeaf trigger = api->leafFromAddress(4, 2, 3);
    const TMemLeaf execute = api->leafFromAddress(4, 1, 3);
    ASSERT_NE(trigger.node, nullptr);
    ASSERT_NE(execute.node, nullptr);
    // The trigger opens the voice change: the part's mark at 220/15 goes to 1 and the part counts
    // as changing until the execute leaf is announced.
    api->updateLeaf(trigger.node, trigger.index);
    EXPECT_EQ(get(220, 15, 3), 1);
    EXPECT_TRUE(api->isPartVoiceChanging(3));

    bool woke = false;
    // The wait needs a thread of its own, because the execute that ends it is announced from this
    // one.
    std::thread waiter([&] { woke = api->waitVoiceChangeDone(3, 5000); });
    // The pause gives the waiter time to be inside its wait before the execute arrives.
    QThread::msleep(50);
    api->updateLeaf(execute.node, execute.index);
    // The join comes before woke is read, since woke is a plain bool written by the other thread.
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_FALSE(api->isPartVoiceChanging(3));
    EXPECT_EQ(get(220, 15, 3), 0);
    // The edit flag set to 1 at the start is down again: the finished voice change clears the
    // part's edited mark.
    EXPECT_EQ(get(219, 4, 3), 0);
    EXPECT_EQ(changed, std::vector<int>{3});
}

// The start state lets the rule act on the next type: sub-function 1 selected (54/7 is 0), reflect
// off (58/1), type 0, voice 0/0/0 and the part's switch on (50/20). Each test then changes only
// what it is about.
class ArpeggioRule : public Routing
{
protected:
    static constexpr short kPart = 5;
    void SetUp() override
    {
        Routing::SetUp();
        set(54, 7, 0, 0);
        set(58, 1, 0, 0);
        set(57, 1, kPart, 0);
        set(48, 1, kPart, 0);
        set(48, 2, kPart, 0);
        set(48, 3, kPart, 0);
        set(50, 20, kPart, 1);
        set(220, 4, 0, 2);
        // Going online and the writes before it may have sent something, so the record starts
        // empty for the test.
        device.clear();
    }
    // A voice is three parameters of the part, 48/1 to 48/3, and all three must match.
    bool voiceIs(int msb, int lsb, int program) const
    {
        return get(48, 1, kPart) == msb && get(48, 2, kPart) == lsb && get(48, 3, kPart) == program;
    }
};

TEST_F(ArpeggioRule, TypeOneChoosesItsVoiceWithoutSendingAndRestoresTheStopFlag)
{
    set(57, 1, kPart, 1);
    EXPECT_TRUE(voiceIs(63, 0, 7)) << get(48, 1, kPart) << "/" << get(48, 2, kPart) << "/"
                                   << get(48, 3, kPart);
    // The rule stops sending while it sets the voice, and has to put the flag back to what it was,
    // here false.
    EXPECT_FALSE(api->isStopSendMidi());
    // Only the arpeggio type itself went out.
    const std::vector<Bytes> written = device.written();
    // The length is checked first, because a message of five bytes or fewer has no byte at index
    // 5.
    for (const Bytes& message : written)
        EXPECT_FALSE(message.size() > 5 && message[5] == 0x37) << "a multi part message was sent";
    EXPECT_TRUE(api->partVoiceChangeStamp(kPart).isValid());
}

// This is the other half of the restore: a rule that simply cleared the flag at its end would pass
// the test above and fail here.
TEST_F(ArpeggioRule, AStopFlagSetBeforeStaysSet)
{
    ASSERT_EQ(api->MAPI_setStopSendMidi(true), 0);
    set(57, 1, kPart, 1);
    EXPECT_TRUE(voiceIs(63, 0, 7));
    EXPECT_TRUE(api->isStopSendMidi());
}

// The steps build on each other, and the voice must still be 0/0/0 after each. Before the last
// step reflect is turned off again, so that the part's switch is the only thing holding the rule
// back, and type 2 is used because type 1 is already set.
TEST_F(ArpeggioRule, TypesOutsideTheTableReflectOrAnotherSubFunctionLeaveTheVoiceAlone)
{
    set(57, 1, kPart, 6780);
    EXPECT_TRUE(voiceIs(0, 0, 0)) << "type " << get(57, 1, kPart);
    set(57, 1, kPart, 0);
    EXPECT_TRUE(voiceIs(0, 0, 0));
    set(57, 2, kPart, 1);
    EXPECT_TRUE(voiceIs(0, 0, 0)) << "sub-function 2 is not the selected one";
    set(58, 1, 0, 1);
    set(57, 1, kPart, 1);
    EXPECT_TRUE(voiceIs(0, 0, 0)) << "reflect is on";
    set(58, 1, 0, 0);
    set(50, 20, kPart, 0);
    set(57, 1, kPart, 2);
    EXPECT_TRUE(voiceIs(0, 0, 0)) << "the part's switch is off";
}

// 54/7 counts from 0, so its value 2 selects the type held at 57/3. The type set there earlier has
// no effect until the selection moves to it.
TEST_F(ArpeggioRule, SelectingAnotherSubFunctionAppliesItsType)
{
    set(57, 3, kPart, 1);
    EXPECT_TRUE(voiceIs(0, 0, 0));
    set(54, 7, 0, 2);
    EXPECT_TRUE(voiceIs(63, 0, 7));
}

// --- MIDI in and out ------------------------------------------------------------------------------------

TEST_F(Routing, TheTwoProxiesAreHeldApartAndAThirdIndexIsRefused)
{
    EXPECT_EQ(api->MAPI_proxiesNeeded(), 2);
    EXPECT_EQ(api->MAPI_ioProxy(0), &base);
    EXPECT_EQ(api->MAPI_ioProxy(1), &device);
    EXPECT_EQ(api->MAPI_ioProxy(2), nullptr);
    // On being associated, a proxy is told whether it carries channel messages: 1 for index 0 and
    // 0 for index 1.
    EXPECT_EQ(base.channelMessages, 1);
    EXPECT_EQ(device.channelMessages, 0);
    RecordingPortProxy third;
    // An index out of range has its own error code, different from kFailure, and the refused proxy
    // is never told anything, so its mark stays at -1.
    EXPECT_EQ(api->MAPI_associate(&third, nullptr, 2, nullptr), static_cast<int>(0x80000003u));
    EXPECT_EQ(third.channelMessages, -1);
    EXPECT_EQ(api->MAPI_ioProxy(0), &base);
}

// The last two cases mark the limits: the fifth is an ordinary multi part change, and the sixth
// has the address of the second but 0x20 as its third byte. Counted or not, each message must
// still reach the device proxy unchanged.
TEST_F(Routing, ModeMessagesOfTheEditorAreCountedAndOthersNot)
{
    const std::pair<Bytes, bool> cases[] = {
        {{0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x70, 0x06, 0x00, 0xF7}, true},
        {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7}, true},
        {{0xF0, 0x43, 0x10, 0x7F, 0x0E, 0x0A, 0x00, 0x01, 0x05, 0xF7}, true},
        {{0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x70, 0x06, 0x00, 0x05, 0xF7}, true},
        {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x64, 0xF7}, false},
        {{0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0xF7}, false},
    };
    for (const auto& [message, counted] : cases)
    {
        // The counter runs on through all cases, so each one is judged by the difference.
        const int before = link.modeChangeCount.load();
        device.clear();
        EXPECT_EQ(api->MAPI_writeMIDI(message.data(), static_cast<int>(message.size())), 0);
        EXPECT_EQ(link.modeChangeCount.load() - before, counted ? 1 : 0)
            << int(message[2]) << int(message[5]);
        EXPECT_EQ(device.written(), std::vector<Bytes>{message});
    }
}

TEST_F(Routing, WithSendingStoppedNothingIsWrittenNorCounted)
{
    ASSERT_EQ(api->MAPI_setStopSendMidi(true), 0);
    const Bytes mode = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7};
    // The result 1 is neither success nor kFailure, so a caller can tell stopped sending from a
    // failed write.
    EXPECT_EQ(api->MAPI_writeMIDI(mode.data(), static_cast<int>(mode.size())), 1);
    EXPECT_TRUE(device.written().empty());
    EXPECT_EQ(link.modeChangeCount.load(), 0);
}

TEST_F(Routing, ChannelMessagesGoToProxyZeroOrToThePluginConnection)
{
    const Bytes note = {0x90, 60, 100};
    EXPECT_EQ(api->MAPI_writeMIDI(note.data(), 3), 0) << "no connection: host type 2";
    EXPECT_EQ(base.written(), std::vector<Bytes>{note});

    RecordingConnection connection;
    api->MAPI_setVSTConnectInterface(&connection);
    // With a connection whose host is a DAW, the note goes to the plug-in side and proxy 0 gets
    // nothing.
    connection.hostType = VSTHostType::kDAWHost;
    base.clear();
    EXPECT_EQ(api->MAPI_writeMIDI(note.data(), 3), 0);
    EXPECT_TRUE(base.written().empty());
    EXPECT_EQ(connection.midi, std::vector<Bytes>{note});
    EXPECT_TRUE(device.written().empty());
    // The connection is a local object, so the memory API must let go of it before the test
    // returns.
    api->MAPI_setVSTConnectInterface(nullptr);
}

TEST_F(Routing, AFailedProxyWriteAndAMissingProxyAreReported)
{
    const Bytes change = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x64, 0xF7};
    device.writeResult = false;
    EXPECT_EQ(api->MAPI_writeMIDI(change.data(), 10), kFailure);
    // Associating a null proxy succeeds and leaves index 1 empty. A write then fails with the same
    // code as a write that the proxy itself refused.
    ASSERT_EQ(api->MAPI_associate(nullptr, nullptr, 1, nullptr), 0);
    EXPECT_EQ(api->MAPI_writeMIDI(change.data(), 10), kFailure);
}

// The wire keeps the first piece of a long message in hand until the test lets it go, as a slow port does:
// the write returns at once, the memory API stays free for reads and edits, and what was written after the
// long message leaves after it, in order.
TEST_F(Routing, AWriteTheWireHoldsLeavesTheMemoryApiFreeAndLaterWritesLeaveAfterIt)
{
    namespace Loopback = Platform::MidiLoopback;
    ASSERT_TRUE(Loopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
    Loopback::reset();
    Loopback::addDestination("Tarnlow", "Port4");
    TMIDITransport* transport = MIDITransportInstance(nullptr);
    ASSERT_NE(transport->openOutput(1), 0u);
    TransportProxy proxy(transport);
    ASSERT_EQ(api->MAPI_associate(&proxy, nullptr, 1, nullptr), 0);
    set(50, 12, 3, 90);
    set(220, 4, 0, 2);
    Loopback::clearSends();

    std::mutex holdMutex; // guards the two flags
    std::condition_variable changed;
    bool holding = true;
    bool onTheWire = false;
    // The responder runs while a piece is being sent. It reports that the wire is busy and then
    // blocks until holding is false; later pieces find it false and pass straight through.
    Loopback::setResponder(
        [&](MIDIEndpointRef, const std::vector<std::uint8_t>&)
        {
            std::unique_lock lock(holdMutex);
            onTheWire = true;
            changed.notify_all();
            changed.wait(lock, [&] { return !holding; });
        });
    // The filler 0x11 is below 0x80 and so valid inside a System Exclusive message. With 10000
    // bytes the message is longer than one piece of 4096.
    Bytes bulk(10000, 0x11);
    bulk.front() = 0xF0;
    bulk[1] = 0x43;
    bulk.back() = 0xF7;
    // A write that waited for the wire would never return here: the wire is let go below.
    EXPECT_EQ(api->MAPI_writeMIDI(bulk.data(), static_cast<int>(bulk.size())), 0);
    {
        // The checks below mean something only while a send is really held, so the test waits for
        // the responder's report. The responder's own wait gives up holdMutex, which lets this one
        // go on.
        std::unique_lock lock(holdMutex);
        changed.wait(lock, [&] { return onTheWire; });
    }
    // A result of 0 means the lock was taken, so it has to be given back at once or the calls
    // below would run with it held.
    const bool apiFree = api->MAPI_tryLock() == 0;
    if (apiFree)
        (void)api->MAPI_lock(false);
    EXPECT_TRUE(apiFree) << "the memory API stayed locked while the wire held the write";
    EXPECT_EQ(get(50, 12, 3), 90);
    set(50, 12, 3, 100);
    {
        // The flag changes under the mutex, so the responder cannot miss it between testing the
        // flag and going to sleep.
        std::lock_guard lock(holdMutex);
        holding = false;
    }
    changed.notify_all();
    ASSERT_TRUE(transport->waitForOutput(30000));

    const std::vector<Loopback::Send> sends = Loopback::sends();
    std::vector<Bytes> sent;
    for (const Loopback::Send& send : sends)
        sent.push_back(send.bytes);
    // The long message leaves in pieces of 4096, 4096 and 1808 bytes, and the edit made while the
    // wire was held follows after the last piece, not between two of them.
    const std::vector<Bytes> expected = {Bytes(bulk.begin(), bulk.begin() + 4096),
                                         Bytes(bulk.begin() + 4096, bulk.begin() + 8192),
                                         Bytes(bulk.begin() + 8192, bulk.end()),
                                         {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x64, 0xF7}};
    EXPECT_EQ(sent, expected);
    ASSERT_EQ(api->MAPI_associate(&device, nullptr, 1, nullptr), 0);
    transport->Release();
    Loopback::reset();
}

// Counts the writes under way at once; every message carries its writer and its number there.
class CountingPortProxy : public RecordingPortProxy
{
public:
    bool write(int length, const void* data) override
    {
        // fetch_add returns the count from before, so anything but 0 means another write is still
        // inside. The mark is never taken back, so one overlap is enough to fail the test.
        if (m_active.fetch_add(1) != 0)
            overlapped = true;
        const bool result = RecordingPortProxy::write(length, data);
        // The count goes down only after the base class has recorded the message, so the recording
        // is part of the guarded span.
        m_active.fetch_sub(1);
        return result;
    }
    std::atomic<bool> overlapped{false};

private:
    std::atomic<int> m_active{0};
};

// Four threads write 40 messages each, 160 in all. Messages of different threads may mix in any
// way, but no two writes may overlap and each thread's numbers must come out as 0, 1, 2 and so on.
TEST_F(Routing, WritesFromSeveralThreadsLeaveOneAtATimeAndEachThreadsInItsOrder)
{
    CountingPortProxy counting;
    ASSERT_EQ(api->MAPI_associate(&counting, nullptr, 1, nullptr), 0);
    constexpr int kThreads = 4;
    constexpr int kWrites = 40;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back(
            [&, t]
            {
                for (int n = 0; n < kWrites; ++n)
                {
                    // Byte 7 carries the thread and byte 8 its running number. Both stay below
                    // 0x80 (at most 3 and 39), as data bytes must.
                    const Bytes message = {0xF0,
                                           0x43,
                                           0x10,
                                           0x7F,
                                           0x0D,
                                           0x37,
                                           0x03,
                                           static_cast<unsigned char>(t),
                                           static_cast<unsigned char>(n),
                                           0xF7};
                    EXPECT_EQ(api->MAPI_writeMIDI(message.data(), 10), 0);
                }
            });
    for (std::thread& writer : writers)
        writer.join();

    EXPECT_FALSE(counting.overlapped.load());
    const std::vector<Bytes> written = counting.written();
    ASSERT_EQ(written.size(), static_cast<std::size_t>(kThreads * kWrites));
    int next[kThreads] = {};
    for (const Bytes& message : written)
    {
        const int t = message[7];
        // This check is fatal because t is the index into next.
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(message[8], next[t]) << "writer " << t;
        // Counting on from the number that arrived reports one gap once, instead of failing every
        // later message of that writer.
        next[t] = message[8] + 1;
    }
    ASSERT_EQ(api->MAPI_associate(&device, nullptr, 1, nullptr), 0);
}

// A port whose first write sends another message through the memory API from inside, on the same thread.
class ReenteringPortProxy : public RecordingPortProxy
{
public:
    bool write(int length, const void* data) override
    {
        if (api && !m_reentered)
        {
            // The mark is set before the inner write, because that write comes back into this same
            // function and would otherwise start another one without end.
            m_reentered = true;
            const unsigned char note[] = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x01, 0xF7};
            innerResult = api->MAPI_writeMIDI(note, 10);
        }
        return RecordingPortProxy::write(length, data);
    }
    R7QIMemAPI* api = nullptr;
    // The value -1 stays if the inner write never ran, so the check for 0 also proves that it did.
    int innerResult = -1;

private:
    bool m_reentered = false;
};

TEST_F(Routing, AWriteStartedFromInsideAWriteOnItsThreadGoesOutAtOnce)
{
    ReenteringPortProxy reentering;
    reentering.api = api;
    ASSERT_EQ(api->MAPI_associate(&reentering, nullptr, 1, nullptr), 0);
    const Bytes outer = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x02, 0xF7};
    EXPECT_EQ(api->MAPI_writeMIDI(outer.data(), 10), 0);
    EXPECT_EQ(reentering.innerResult, 0);
    ASSERT_EQ(reentering.written().size(), 2u);
    // The outer message is recorded second, since its recording starts only after the inner write
    // has returned.
    EXPECT_EQ(reentering.written()[1], outer);
    // The order of writes goes on after it.
    EXPECT_EQ(api->MAPI_writeMIDI(outer.data(), 10), 0);
    EXPECT_EQ(reentering.written().size(), 3u);
    ASSERT_EQ(api->MAPI_associate(&device, nullptr, 1, nullptr), 0);
}

// Port 0 takes three-byte notes and port 1 takes System Exclusive messages. A note cut short, a
// controller message and either kind on the wrong port are refused and must not be queued.
TEST_F(Routing, ReceivedNotesAndSysExReachTheirWorkersAndNothingElseIsTaken)
{
    const Bytes noteOn = {0x90, 60, 100};
    const Bytes twoBytes = {0x90, 60};
    const Bytes control = {0xB0, 7, 100};
    EXPECT_EQ(api->MAPI_readMIDIFromPort(0, twoBytes.data(), 2, false, true), kFailure);
    EXPECT_EQ(api->MAPI_readMIDIFromPort(0, control.data(), 3, false, true), kFailure);
    EXPECT_EQ(api->MAPI_readMIDIFromPort(1, noteOn.data(), 3, false, true), kFailure);
    EXPECT_EQ(api->MAPI_readMIDIFromPort(0, noteOn.data(), 3, false, true), 0);

    const Bytes withoutF0 = {0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x64, 0xF7};
    EXPECT_EQ(api->MAPI_readMIDIFromPort(1, withoutF0.data(), 9, true, false), 0);
    EXPECT_EQ(api->MAPI_readMIDIFromPort(0, withoutF0.data(), 9, true, false), kFailure);

    const auto queued = link.queuedMessages();
    // Two accepted reads give three entries: the note goes to the worker alone, the System
    // Exclusive message first to the pre-worker and then to the worker.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].worker, "worker");
    EXPECT_EQ(queued[0].bytes, noteOn);
    Bytes withF0 = withoutF0;
    // The port hands the message over without its leading 0xF0, and the queued copies have it
    // again.
    withF0.insert(withF0.begin(), 0xF0);
    EXPECT_EQ(queued[1].worker, "pre-worker");
    EXPECT_EQ(queued[1].bytes, withF0);
    EXPECT_EQ(queued[2].worker, "worker");
    EXPECT_EQ(queued[2].bytes, withF0);
}

TEST_F(Routing, WhileClosingOnlyTheStoreToFlashLeavesAndNothingIsReceived)
{
    const Bytes store = {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x01, 0x11, 0x00, 0x00, 0x01, 0x6D, 0xF7};
    const Bytes change = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x03, 0x0E, 0x64, 0xF7};
    (void)api->MAPI_closingDown(true);
    EXPECT_EQ(api->MAPI_writeMIDI(change.data(), 10), kFailure);
    EXPECT_EQ(api->MAPI_writeMIDI(store.data(), 13), 0);
    // The refused change left no trace, so the store message is the only one on the device proxy.
    EXPECT_EQ(device.written(), std::vector<Bytes>{store});
    const Bytes noteOn = {0x90, 60, 100};
    EXPECT_EQ(api->MAPI_readMIDIFromPort(0, noteOn.data(), 3, false, true), kFailure);
    EXPECT_TRUE(link.queuedMessages().empty());
}

// --- plug-in parameters ---------------------------------------------------------------------------------

TEST_F(Routing, PluginIdsFollowTheSchemeAndTellWhetherTheyAreRegistered)
{
    struct Case
    {
        short element, param, channel;
        unsigned int id;
        int status;
    };
    // An id is element times 1000000, plus the last three digits of the parameter times 1000, plus
    // the channel: 50/12/3 gives 50012003. Parameter 1012 gives the same id as 12. 50/14/3 gets
    // its id as well, but the status says that it is not registered.
    const Case cases[] = {{50, 12, 3, 50012003u, 0},
                          {50, 14, 3, 50014003u, kFailure},
                          {50, 1012, 3, 50012003u, 0},
                          {15, 2, 15, 15002015u, 0},
                          {219, 5, 0, 219005000u, 0}};
    for (const Case& c : cases)
    {
        // The start value 1 is neither success nor kFailure, so the check also proves that the
        // call wrote the status.
        int status = 1;
        EXPECT_EQ(api->MAPI_getVSTParamID(c.element, c.param, c.channel, &status), c.id);
        EXPECT_EQ(status, c.status) << c.id;
    }
    int status = 1;
    // The way back takes the id apart again: 219005000 gives element 219, parameter 5 and channel
    // 0.
    const IMemAPI::TSingleBaseAddress address = api->MAPI_getVSTAddress(219005000u, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(address.element, 219);
    EXPECT_EQ(address.param, 5);
    EXPECT_EQ(address.channel, 0);
}

TEST_F(Routing, PluginReadsAndWritesByIdAndUnknownIdsFail)
{
    int status = 1;
    EXPECT_EQ(api->MAPI_getVSTParamMax(50012003u, &status), 127);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(api->MAPI_setVSTParam(50012003u, 77), 0);
    EXPECT_EQ(get(50, 12, 3), 77);
    EXPECT_EQ(api->MAPI_getVSTParam(50012003u, &status), 77);
    QString text;
    // The text is made for the value passed in, 64, and not for the current value, which is 77.
    EXPECT_EQ(api->MAPI_getVSTDisplayStringForValue(50012003u, &text, 64), 0);
    EXPECT_EQ(text, QStringLiteral("64"));

    // The plug-in state flag is an inside value of 0 to 1 without value names.
    EXPECT_EQ(api->MAPI_getVSTParamMax(219005000u, &status), 1);
    EXPECT_EQ(status, 0);
    // A failed call must leave the caller's text as it was.
    text = QStringLiteral("kept");
    EXPECT_EQ(api->MAPI_getVSTDisplayStringForValue(219005000u, &text, 1), kFailure);
    EXPECT_EQ(text, QStringLiteral("kept"));

    // An unknown id reads as 0, which is also a possible value, so only the status tells the two
    // apart.
    EXPECT_EQ(api->MAPI_getVSTParam(50014003u, &status), 0);
    EXPECT_EQ(status, kFailure);
    EXPECT_EQ(api->MAPI_setVSTParam(50014003u, 1), kFailure);
    EXPECT_EQ(api->MAPI_getVSTDisplayStringForValue(50014003u, &text, 1), kFailure);
    EXPECT_EQ(api->MAPI_getVSTDisplayStringForValue(50012003u, nullptr, 1), kFailure);
}

TEST_F(Routing, TheHostHearsOfEveryChangeButItsOwn)
{
    RecordingConnection connection;
    api->MAPI_setVSTConnectInterface(&connection);
    ValueWidget vstFlag(api, 219, 5, 0);
    vstFlag.alerts = 0;

    set(50, 12, 3, 20);
    // The edit may announce other ids too, such as those of edit flags, so the test looks for this
    // id and does not compare the whole list.
    EXPECT_NE(std::find(connection.changed.begin(), connection.changed.end(), 50012003u),
              connection.changed.end());

    connection.changed.clear();
    ASSERT_EQ(api->MAPI_setVSTParam(50012003u, 21), 0);
    EXPECT_EQ(get(50, 12, 3), 21);
    // Only the host's own id must be missing here. Other parameters that change as a result may
    // still be announced.
    EXPECT_EQ(std::count(connection.changed.begin(), connection.changed.end(), 50012003u), 0);

    connection.changed.clear();
    vstFlag.alerts = 0;
    const int current = get(219, 5, 0);
    // Writing the value that is already there succeeds but changes nothing, so neither the widget
    // nor the host hears of it.
    EXPECT_EQ(api->MAPI_setVSTParam(219005000u, current), 0);
    EXPECT_EQ(vstFlag.alerts, 0);
    EXPECT_TRUE(connection.changed.empty());
    api->MAPI_setVSTConnectInterface(nullptr);
}

TEST_F(Routing, AMousePressOnAPluginParameterWidgetStartsAHostGesture)
{
    RecordingConnection connection;
    api->MAPI_setVSTConnectInterface(&connection);
    ValueWidget volume(api, 50, 12, 0);
    // 50/14 is not registered as a plug-in parameter, so a press on this widget must start no
    // gesture.
    ValueWidget detune(api, 50, 14, 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the gestures can be checked without
    // running an event loop.
    QCoreApplication::sendEvent(&volume, &press);
    QCoreApplication::sendEvent(&detune, &press);
    const std::vector<std::pair<int, unsigned int>> expected = {{2, 50012000u}};
    EXPECT_EQ(connection.gestures, expected);
    api->MAPI_setVSTConnectInterface(nullptr);
}

} // namespace RoutingTest
