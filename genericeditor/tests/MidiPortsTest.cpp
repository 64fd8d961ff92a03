/*
 * Runs the editor's port object against a loopback MIDI layer and temporary settings, first alone
 * and then inside a connected component. The scan tests build a TInputOutput, let it give ids to
 * the plugged ports, and read back the name and id lists it stored, direction 0 for inputs and 1
 * for outputs. The component tests connect a CompIMPInitialise over a recording memory API, select
 * ports by id, and inject bytes at a source or write to a destination. They then compare what the
 * memory API received and what the loopback layer was sent, after waiting for delivery or output.
 */
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <thread>

#include "GenericEditorTestSupport.h"
#include "PortTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/EditorPrefs.h"
#include "genericeditor/InputOutput.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiLoopback.h"
#include "transport/PortAccessor.h"

namespace MidiPortsTest
{

namespace Midi = Platform::MidiLoopback;
using PortTestSupport::Loopback;
using PortTestSupport::SettingsHome;

// The stored lists of a direction.
struct Stored
{
    // The lists run in parallel: names[i] belongs to ids[i].
    QStringList names;
    QStringList ids;
};

Stored stored(const SettingsHome& home, int direction)
{
    auto settings = home.settings();
    return {settings->value(TInputOutput::namesKey(direction)).toStringList(),
            settings->value(TInputOutput::idsKey(direction)).toStringList()};
}

// The id of a plug value ("n;identity") in a direction's plug map; null when absent.
QUuid idOf(const TInputOutput& port, const QString& value, bool output = false)
{
    // The value carries no "<[Inp]>" or "<[Out]>" suffix, unlike the stored names, so output has
    // to say which direction's map is searched.
    return port.portIdentity(value, output);
}

class MidiPortScanTest : public ::testing::Test
{
protected:
    SettingsHome m_home;
    Loopback m_midi;
};

TEST_F(MidiPortScanTest, TheFirstScanGivesEveryPortAnIdAndTheNextKeepsThem)
{
    Midi::addSource("USB MIDI Interface", "Port 1");
    Midi::addSource("USB MIDI Interface", "Port 2");
    // Numbers count within one direction: this destination becomes "1;..." among the outputs
    // although two sources were added before it.
    Midi::addDestination("USB MIDI Interface", "Port 1");
    QStringList firstIds;
    {
        TInputOutput port(nullptr, nullptr, 0);
        const Stored inputs = stored(m_home, 0);
        EXPECT_EQ(QStringList({QStringLiteral("1;USB MIDI Interface Port 1<[Inp]>"),
                               QStringLiteral("2;USB MIDI Interface Port 2<[Inp]>")}),
                  inputs.names);
        ASSERT_EQ(2, inputs.ids.size());
        static const QRegularExpression braced(
            QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
        for (const QString& id : inputs.ids)
            EXPECT_TRUE(braced.match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(QUuid(inputs.ids[0]), idOf(port, QStringLiteral("1;USB MIDI Interface Port 1")));
        EXPECT_EQ(QUuid(inputs.ids[1]), idOf(port, QStringLiteral("2;USB MIDI Interface Port 2")));
        EXPECT_EQ(QStringList({QStringLiteral("1;USB MIDI Interface Port 1<[Out]>")}),
                  stored(m_home, 1).names);
        EXPECT_EQ(2, port.numberOfPlugs(false));
        EXPECT_EQ(1, port.numberOfPlugs(true));
        firstIds = inputs.ids;
    }
    // A second run: the same ids, nothing appended.
    TInputOutput again(nullptr, nullptr, 1);
    EXPECT_EQ(firstIds, stored(m_home, 0).ids);
    EXPECT_EQ(2, stored(m_home, 0).names.size());
    EXPECT_EQ(QUuid(firstIds[1]), idOf(again, QStringLiteral("2;USB MIDI Interface Port 2")));
}

TEST_F(MidiPortScanTest, APortBackAtAnotherIndexKeepsItsId)
{
    const MIDIEndpointRef first = Midi::addSource("USB MIDI Interface", "Port 1");
    Midi::addSource("USB MIDI Interface", "Port 2");
    TInputOutput port(nullptr, nullptr, 0);
    const QUuid one = idOf(port, QStringLiteral("1;USB MIDI Interface Port 1"));
    const QUuid two = idOf(port, QStringLiteral("2;USB MIDI Interface Port 2"));
    ASSERT_FALSE(one.isNull());
    // Unplugging the first source moves Port 2 up to number 1, and the source added afterwards
    // takes number 2. The two names swap numbers, so an id matched by number instead of name would
    // now answer the wrong port.
    Midi::unplug(first);
    Midi::addSource("USB MIDI Interface", "Port 1");
    port.updatePortInformation();
    EXPECT_EQ(QStringLiteral("2;USB MIDI Interface Port 1"), port.portName(one));
    EXPECT_EQ(QStringLiteral("1;USB MIDI Interface Port 2"), port.portName(two));
    EXPECT_EQ(2, stored(m_home, 0).names.size());
    // Gone for now: its entry stays, its name is unknown.
    Midi::reset();
    port.updatePortInformation();
    EXPECT_EQ(QStringLiteral("<unknown port name>"), port.portName(one));
    EXPECT_EQ(2, stored(m_home, 0).names.size());
}

TEST_F(MidiPortScanTest, TwoPortsOfOneIdentityGetTwoIdsTheSameTwoEveryTime)
{
    // Both sources read "Hub Out", so the name alone cannot tell them apart and the ids have to
    // follow the order: plug 1 takes the first, plug 2 the second.
    Midi::addSource("Hub", "Out");
    Midi::addSource("Hub", "Out");
    QUuid ids[2];
    {
        TInputOutput port(nullptr, nullptr, 0);
        ids[0] = idOf(port, QStringLiteral("1;Hub Out"));
        ids[1] = idOf(port, QStringLiteral("2;Hub Out"));
        EXPECT_FALSE(ids[0].isNull());
        EXPECT_FALSE(ids[1].isNull());
        EXPECT_NE(ids[0], ids[1]);
    }
    // Two stored entries now share one name. The new scan has to use each of them once; taking the
    // first match for both plugs would give them the same id.
    TInputOutput port(nullptr, nullptr, 0);
    EXPECT_EQ(ids[0], idOf(port, QStringLiteral("1;Hub Out")));
    EXPECT_EQ(ids[1], idOf(port, QStringLiteral("2;Hub Out")));
    EXPECT_EQ(2, stored(m_home, 0).names.size());
}

TEST_F(MidiPortScanTest, AnIdentityHoldingASemicolonIsFoundAgain)
{
    Midi::addDestination("Synth;Rack", "Port;A");
    QUuid id;
    {
        TInputOutput port(nullptr, nullptr, 0);
        // Only the first semicolon ends the number: "1;Synth;Rack Port;A" is plug 1 with the
        // identity "Synth;Rack Port;A". Splitting at the others would cut the identity and miss
        // the stored entry.
        id = idOf(port, QStringLiteral("1;Synth;Rack Port;A"), true);
        EXPECT_FALSE(id.isNull());
    }
    for (int run = 0; run < 2; ++run)
    {
        TInputOutput port(nullptr, nullptr, 0);
        EXPECT_EQ(id, idOf(port, QStringLiteral("1;Synth;Rack Port;A"), true));
    }
    EXPECT_EQ(QStringList({QStringLiteral("1;Synth;Rack Port;A<[Out]>")}), stored(m_home, 1).names);
}

TEST_F(MidiPortScanTest, NamelessDevicesAndEndpointsAndTheTransportsAccessorShareTheIdentityText)
{
    // Three sources for the cases of the identity text: no device name and no endpoint name gives
    // "Unknown Device Port #1"; an endpoint name that already begins with the device name is not
    // prefixed again; a missing endpoint name becomes "Port #" with the number counted from one,
    // so index 2 reads "Port #3".
    Midi::addSource(std::nullopt, std::nullopt);
    Midi::addSource("KORVEL Tarnlow A", "KORVEL Tarnlow A Port1");
    Midi::addSource("USB MIDI Interface", std::nullopt);
    TInputOutput port(nullptr, nullptr, 0);
    const QString expected[] = {QStringLiteral("Unknown Device Port #1"),
                                QStringLiteral("KORVEL Tarnlow A Port1"),
                                QStringLiteral("USB MIDI Interface Port #3")};
    MacIMIDIPortAccessor accessor(QStringLiteral("Korvel"), QStringLiteral("MidiPortsTest"));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], port.identifierForIndex(0, i));
        EXPECT_EQ(expected[i], accessor.identifierForIndex(i, false));
    }
    EXPECT_TRUE(port.identifierForIndex(0, 3).isEmpty());
}

TEST_F(MidiPortScanTest, StoredListsThatDoNotMatchAreKeptAsideOnceAndEveryPortGetsANewId)
{
    struct Case
    {
        const char* what;
        QStringList names;
        QStringList ids;
    };
    const QString id = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    const Case cases[] = {
        {"a names list longer than its ids",
         {QStringLiteral("1;Hub Out<[Inp]>"), QStringLiteral("2;Hub In<[Inp]>")},
         {id}},
        {"an id that is no id", {QStringLiteral("1;Hub Out<[Inp]>")}, {QStringLiteral("not an id")}},
        {"a name without a semicolon", {QStringLiteral("Hub Out<[Inp]>")}, {id}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A settings folder for this case alone, in place of the fixture's until the end of the
        // round. A shared one would still hold the earlier round's kept copy, and the count of one
        // below would fail.
        SettingsHome home;
        {
            // The block ends the QSettings object, whose destructor writes the values to disk; the
            // raw bytes read next would otherwise miss them.
            auto settings = home.settings();
            settings->setValue(TInputOutput::namesKey(0), c.names);
            settings->setValue(TInputOutput::idsKey(0), c.ids);
        }
        QFile original(home.file());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        Midi::reset();
        Midi::addSource("Hub", "Out");
        testing::internal::CaptureStderr();
        {
            TInputOutput port(nullptr, nullptr, 0);
            // The constructor has scanned once already. This second scan must find lists that
            // match, and so neither report nor copy the file again.
            port.updatePortInformation();
            const QUuid fresh = idOf(port, QStringLiteral("1;Hub Out"));
            EXPECT_FALSE(fresh.isNull());
            EXPECT_NE(QUuid(id), fresh);
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        // The closing quote belongs to the search text: the kept copy's path starts with the same
        // path but goes on with ".kept-", so only a mention of the settings file itself is
        // counted.
        EXPECT_EQ(1, TestSupport::occurrences(errors, home.file().toStdString() + "\""));
        EXPECT_EQ(QStringList({QStringLiteral("1;Hub Out<[Inp]>")}), stored(home, 0).names);
        const QStringList kept = home.keptCopies();
        ASSERT_EQ(1, kept.size());
        QFile copy(home.folder() + QLatin1Char('/') + kept.first());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(before, copy.readAll());
    }
}

TEST_F(MidiPortScanTest, ThePortListIsInPortNumberOrderWithCanonicalIds)
{
    // Eleven ports, since ten and more show the order: sorted as text, "10;Box Port 10" would come
    // before "2;Box Port 2".
    for (int i = 0; i < 11; ++i)
        Midi::addDestination("Box", "Port " + std::to_string(i + 1));
    TInputOutput port(nullptr, nullptr, 0);
    TInputOutput::TIOPORTLIST list;
    port.MPGetPorts(1, &list);
    ASSERT_EQ(11u, list.count);
    for (std::uint32_t i = 0; i < list.count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<std::int64_t>(i + 1), list.entries[i].port);
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(list.entries[i].name));
        EXPECT_EQ(QStringLiteral("Box Port %1").arg(i + 1), name);
        const QUuid id = idOf(port, QStringLiteral("%1;Box Port %1").arg(i + 1), true);
        EXPECT_EQ(0, std::memcmp(id.toRfc4122().constData(), list.entries[i].id.bytes, 16));
        // The caller owns the names and the entries array and frees both with std::free. Names go
        // first, as their pointers are stored in the array.
        std::free(list.entries[i].name);
    }
    std::free(list.entries);
}

} // namespace MidiPortsTest

namespace MidiPortsTest
{

using GenericEditorTesting::AddOnTree;
using PortTestSupport::ProductDouble;
using PortTestSupport::ProductFactoryScope;

// A connected component over a ProductDouble of the given host type.
class MidiPortComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { m_tree.addFixture(QStringLiteral("editor.so")); }
    // Runs before the members are destroyed, so the component lets go of its ports and memory API
    // while the factory, the MIDI layer and the settings folder still exist.
    void TearDown() override
    {
        if (m_component)
            m_component->Release();
    }
    void connect(int hostType = VSTHostType::kOtherHost)
    {
        // Must come before createMemAPI: the factory copies the host type into the double when it
        // makes it, so a later change would not reach this component.
        ProductFactoryScope::hostType = hostType;
        m_component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
        ASSERT_EQ(S_OK, m_component->createMemAPI());
        ASSERT_EQ(S_OK, m_component->VST_MPConnect());
        m_api = ProductFactoryScope::lastMade;
        ASSERT_NE(nullptr, m_api);
    }
    TInputOutput* port(int index) { return m_component->inputOutput(index); }
    // Selects {input, output} by their values on the port object.
    void select(int index, const QString& input, const QString& output)
    {
        // An empty text becomes a null id, which leaves that direction without a port. Index 0 of
        // the array is the input and index 1 the output, as with portIdentity(int).
        const QUuid ids[2] = {input.isEmpty() ? QUuid() : port(index)->portIdentity(input, false),
                              output.isEmpty() ? QUuid() : port(index)->portIdentity(output, true)};
        port(index)->selectPorts(ids, 0);
    }
    // What reached the destination once every port object's output has left.
    std::vector<std::vector<std::uint8_t>> sentTo(MIDIEndpointRef destination)
    {
        // inputOutput gives null past the last port object, which ends the loop. Output is waited
        // for first because a write that has not left yet would be missing from the list.
        for (int index = 0; m_component && port(index); ++index)
            EXPECT_TRUE(port(index)->waitForOutput(30000));
        std::vector<std::vector<std::uint8_t>> bytes;
        for (const Midi::Send& send : Midi::sends())
            if (send.destination == destination)
                bytes.push_back(send.bytes);
        return bytes;
    }

    SettingsHome m_home;
    Loopback m_midi;
    AddOnTree m_tree;
    ProductFactoryScope m_factory;
    CompIMPInitialise* m_component = nullptr;
    ProductDouble* m_api = nullptr;
};

const unsigned char kNote[3] = {0x90, 0x3C, 0x64};

TEST_F(MidiPortComponentTest, UnknownIdsAndDirectionsAnswerNothing)
{
    Midi::addSource("USB MIDI Interface", "Port 1");
    connect();
    EXPECT_EQ(QStringLiteral("<unknown port name>"), port(0)->portName(QUuid::createUuid()));
    // Only 0 (input) and 1 (output) are directions; the values just outside on either side must
    // give a null id.
    EXPECT_TRUE(port(0)->portIdentity(2).isNull());
    EXPECT_TRUE(port(0)->portIdentity(-1).isNull());
    EXPECT_EQ(nullptr, m_component->inputOutput(2));
    EXPECT_EQ(nullptr, m_component->inputOutput(-1));
    // The memory API told each port whether it takes channel messages.
    EXPECT_TRUE(port(0)->receiveChannelMessages());
    EXPECT_FALSE(port(1)->receiveChannelMessages());
}

TEST_F(MidiPortComponentTest, AfterARescanOfAllPortsNothingIsWrittenUntilTheNextSelection)
{
    const MIDIEndpointRef out = Midi::addDestination("USB MIDI Interface", "Port 1");
    connect();
    select(1, QString(), QStringLiteral("1;USB MIDI Interface Port 1"));
    EXPECT_TRUE(port(1)->write(3, kNote));
    m_component->forceUpdatePortInformationForAll();
    EXPECT_FALSE(port(1)->write(3, kNote));
    EXPECT_FALSE(port(1)->portIdentity(1).isNull()); // still open, number unknown
    select(1, QString(), QStringLiteral("1;USB MIDI Interface Port 1"));
    EXPECT_TRUE(port(1)->write(3, kNote));
    // Of three writes the first and the last arrive; the refused one left nothing behind that
    // could go out after the new selection.
    EXPECT_EQ(2u, sentTo(out).size());
}

TEST_F(MidiPortComponentTest, AnOutputUnpluggedAndPluggedBackFollowsThePortsChangedMessage)
{
    const MIDIEndpointRef out = Midi::addDestination("USB MIDI Interface", "Port 1");
    connect();
    select(1, QString(), QStringLiteral("1;USB MIDI Interface Port 1"));
    const QUuid id = port(1)->portIdentity(1);
    ASSERT_FALSE(id.isNull());
    // A message given to the sink on this thread is dealt with before MPNotify returns, which the
    // answer 0 stands for; from another thread the answer is 1.
    CompIMPNotificationSink sink(static_cast<IMPInitialise*>(m_component), IID_IUnknown, false);
    tagMPMSG changed{MPMSG_PortsChanged};

    Midi::unplug(out);
    EXPECT_EQ(0, sink.MPNotify(changed));
    EXPECT_FALSE(port(1)->write(3, kNote));
    // The id outlives the unplugged port. It is what the next message needs to find the port
    // again, so clearing it here would lose the selection.
    EXPECT_EQ(id, port(1)->portIdentity(1));

    // Another port goes in first, so the returning one is number 2 instead of 1 and has a new
    // endpoint. Its old number would lead to the wrong port.
    Midi::addDestination("Other", "Port");
    const MIDIEndpointRef back = Midi::addDestination("USB MIDI Interface", "Port 1");
    EXPECT_EQ(0, sink.MPNotify(changed));
    EXPECT_EQ(id, port(1)->portIdentity(1));
    EXPECT_TRUE(port(1)->write(3, kNote));
    ASSERT_EQ(1u, sentTo(back).size());
    EXPECT_EQ(std::vector<std::uint8_t>(kNote, kNote + 3), sentTo(back)[0]);
    EXPECT_EQ(0, m_api->notifications.load());
}

TEST_F(MidiPortComponentTest, APortsChangedMessageFromAWorkerIsAnsweredAtOnceAndRescannedOnTheGuiThread)
{
    connect();
    CompIMPNotificationSink sink(static_cast<IMPInitialise*>(m_component), IID_IUnknown, false);
    Midi::addSource("Late", "Port");
    HRESULT answer = -1;
    std::thread worker([&] { answer = sink.MPNotify(tagMPMSG{MPMSG_PortsChanged}); });
    worker.join();
    EXPECT_EQ(1, answer);
    // Joining the worker does not run the rescan: it waits for this thread's event loop, and the
    // count stays 0 until the waits below let it run.
    EXPECT_EQ(0, port(0)->numberOfPlugs(false));
    EXPECT_TRUE(GenericEditorTesting::spinUntil([&] { return port(0)->numberOfPlugs(false) == 1; }));
    EXPECT_TRUE(GenericEditorTesting::spinUntil([&] { return port(1)->numberOfPlugs(false) == 1; }));

    // Any other message is the memory API's; without a component nothing answers.
    EXPECT_EQ(7, sink.MPNotify(tagMPMSG{IID_IMPServices}));
    EXPECT_EQ(1, m_api->notifications.load());
    CompIMPNotificationSink alone(nullptr, IID_IUnknown, false);
    EXPECT_EQ(1, alone.MPNotify(tagMPMSG{MPMSG_PortsChanged}));
    EXPECT_EQ(1, alone.doPortsChanged());
}

TEST_F(MidiPortComponentTest, TheSinkAnswersItsInterfacesThroughTheComponent)
{
    connect();
    CompIMPNotificationSink sink(static_cast<IMPInitialise*>(m_component), IID_IUnknown, false);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(S_OK,
              CompIMPNotificationSink::NonDelegatingQueryInterface(&sink, IID_IMPNotificationSink, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IMPNotificationSink*>(&sink)), out);
    sink.Release(); // the reference the query added, given back to the component
    EXPECT_EQ(E_NOINTERFACE,
              CompIMPNotificationSink::NonDelegatingQueryInterface(&sink, IID_IMPServices, &out));
    // The successful query had left the sink's address in out, so null here shows that a refused
    // query clears the pointer.
    EXPECT_EQ(nullptr, out);
}

TEST_F(MidiPortComponentTest, EditorPortSysExReachesTheMemoryApiAsPortOne)
{
    const MIDIEndpointRef in = Midi::addSource("KORVEL Tarnlow A", "Port4");
    connect();
    select(1, QStringLiteral("1;KORVEL Tarnlow A Port4"), QString());
    ASSERT_FALSE(port(1)->portIdentity(0).isNull());
    // A whole system exclusive message with its 0xF0 start and 0xF7 end. The start byte is in the
    // data already, hence addF0 false below; it is no channel message either.
    const std::vector<std::uint8_t> sysEx = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x02, 0x01, 0xF7};
    ASSERT_TRUE(Midi::inject(in, {sysEx}));
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return !m_api->received().empty(); }));
    const PortTestSupport::Received got = m_api->received().front();
    EXPECT_EQ(1, got.port);
    EXPECT_EQ(sysEx, got.bytes);
    EXPECT_FALSE(got.addF0);
    EXPECT_FALSE(got.channel);
}

TEST_F(MidiPortComponentTest, MidiThruInTheStandaloneHost)
{
    struct Case
    {
        const char* what;
        int hostType;
        int thru;
        bool output;
        bool delivered;
        bool echoed;
    };
    // Thru matters only in the standalone host. With it on, input goes to the selected output as
    // well as the memory API, and without an output it reaches neither; in a plug-in host the
    // setting changes nothing.
    const Case cases[] = {
        {"standalone, thru on, no output: dropped", VSTHostType::kStandaloneHost, 1, false, false, false},
        {"standalone, thru on, output: echoed and delivered", VSTHostType::kStandaloneHost, 1, true, true,
         true},
        {"standalone, thru off: delivered", VSTHostType::kStandaloneHost, 0, true, true, false},
        {"plug-in host, thru on: delivered", VSTHostType::kOtherHost, 1, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Midi::reset();
        const MIDIEndpointRef in = Midi::addSource("USB MIDI Interface", "Port 1");
        const MIDIEndpointRef out = Midi::addDestination("USB MIDI Interface", "Port 1");
        // connect overwrites m_component, so the previous round's component is released here; the
        // last one is left to TearDown.
        if (m_component)
            m_component->Release();
        connect(c.hostType);
        // Set after connecting, because connecting fills the preferences from defaults and
        // settings and could replace a value set earlier.
        m_component->prefs()->setProperty(EditorIPrefsQuery::kMidiThru, c.thru);
        select(0, QStringLiteral("1;USB MIDI Interface Port 1"),
               c.output ? QStringLiteral("1;USB MIDI Interface Port 1") : QString());
        ASSERT_TRUE(Midi::inject(in, {{0x90, 0x3C, 0x64}, {0xF8}}));
        Midi::waitUntilDelivered();
        const std::vector<PortTestSupport::Received> got = m_api->received();
        // The clock byte is no note: it reaches the memory API (or the output) the same way.
        ASSERT_EQ(c.delivered ? 2u : 0u, got.size());
        if (c.delivered)
        {
            EXPECT_EQ(0, got[0].port);
            EXPECT_EQ(std::vector<unsigned char>(kNote, kNote + 3), got[0].bytes);
            EXPECT_TRUE(got[0].channel);
            EXPECT_FALSE(got[0].addF0);
        }
        EXPECT_EQ(c.echoed ? 2u : 0u, sentTo(out).size());
    }
}

TEST_F(MidiPortComponentTest, ReceivedDataWhileTheMemoryApiIsSetAndClearedOnAnotherThread)
{
    const MIDIEndpointRef in = Midi::addSource("USB MIDI Interface", "Port 1");
    connect();
    select(0, QStringLiteral("1;USB MIDI Interface Port 1"), QString());
    std::atomic<bool> stop{false};
    std::thread swapper(
        [&]
        {
            // Even rounds set the memory API and odd rounds clear it, so messages can arrive in
            // both states and during the change.
            for (int i = 0; !stop; ++i)
                port(0)->connect(i % 2 ? nullptr : m_api);
        });
    for (int i = 0; i < 200; ++i)
        Midi::inject(in, {{0x90, 0x3C, 0x64}});
    Midi::waitUntilDelivered();
    stop = true;
    swapper.join();
    port(0)->connect(m_api);
    // No exact count is possible: messages that arrive while the memory API is cleared are not
    // recorded. 200 is only the upper bound, one per injected message.
    EXPECT_LE(m_api->received().size(), 200u);
}

TEST_F(MidiPortComponentTest, TheSavedWindowStateSelectsTheMidiPortFromThePreferences)
{
    Midi::addSource("USB MIDI Interface", "Port 1");
    const MIDIEndpointRef out = Midi::addDestination("USB MIDI Interface", "Port 2");
    connect();
    const QUuid input = port(0)->portIdentity(QStringLiteral("1;USB MIDI Interface Port 1"), false);
    const QUuid output = port(0)->portIdentity(QStringLiteral("1;USB MIDI Interface Port 2"), true);
    // In a plug-in host with the default port type, 8 and 9 are the preferences holding the input
    // and output ids.
    m_component->prefs()->setProperty(8, input.toString());
    m_component->prefs()->setProperty(9, output.toString());
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // Four empty values make a readable window state that names no port, so the ports selected
        // afterwards can only come from the preferences.
        for (int i = 0; i < 4; ++i)
            stream << QVariant();
    }
    QDataStream stream(bytes);
    ASSERT_NE(nullptr, m_component->ui());
    m_component->ui()->CS_loadViaStream(stream);
    EXPECT_EQ(input, port(0)->portIdentity(0));
    EXPECT_EQ(output, port(0)->portIdentity(1));
    EXPECT_TRUE(port(0)->write(3, kNote));
    EXPECT_EQ(1u, sentTo(out).size());
}

} // namespace MidiPortsTest

namespace MidiPortsTest
{

TEST_F(MidiPortComponentTest, DisconnectingWhileMidiArrivesStopsTheInputBeforeTheMemoryApiForgetsThePorts)
{
    const MIDIEndpointRef in = Midi::addSource("USB MIDI Interface", "Port 1");
    connect(VSTHostType::kStandaloneHost);
    select(0, QStringLiteral("1;USB MIDI Interface Port 1"), QString());
    std::atomic<bool> stop{false};
    std::thread sender(
        [&]
        {
            while (!stop)
                Midi::inject(in, {{0x90, 0x3C, 0x64}});
        });
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return m_api->received().size() >= 5; }));
    EXPECT_EQ(S_OK, m_component->MPDisconnect());
    // Taken while the sender is still injecting. Equal counts at the end mean that nothing was
    // delivered after MPDisconnect returned.
    const std::size_t afterDisconnect = m_api->received().size();
    stop = true;
    sender.join();
    Midi::waitUntilDelivered();
    EXPECT_EQ(afterDisconnect, m_api->received().size());
    EXPECT_EQ(nullptr, m_component->inputOutput(0));
    EXPECT_EQ(nullptr, m_api->MAPI_prefs());
    EXPECT_EQ(nullptr, m_api->MAPI_ioProxy(0));
}

} // namespace MidiPortsTest
