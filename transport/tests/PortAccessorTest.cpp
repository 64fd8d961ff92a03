/*
 * Checks that MIDI ports keep their identities from run to run and that the transport reads
 * numbers and names out of port keys. Most tests set up loopback endpoints first, then let an
 * accessor build its tables from them and from QSettings, release it, and read the stored lists
 * back. The accessor and the fixture share no object, just the organisation and application name
 * that select the same settings. The port table tests at the end replace the accessor with a fake
 * holding hand-written keys, so they need neither endpoints nor settings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "TransportTestSupport.h"
#include "platform/midi/MidiLoopback.h"
#include "transport/MacMIDI.h"
#include "transport/PortAccessor.h"

namespace port_accessor_test
{

namespace
{

using namespace transport_test_support;
namespace Loopback = Platform::MidiLoopback;

const QString kOrganisation = QStringLiteral("TarnlowTransportTest");

// The stored form of one direction: position i of names belongs to position i of ids. Hand-written
// settings may break this pairing by having unequal lengths.
struct Lists
{
    QStringList names;
    QStringList ids;
};

// Each test keeps its identities under an application of its own name, cleared before it runs.
class PortAccessor : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so nothing runs against a driver
        // other than the loopback.
        ASSERT_TRUE(Loopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
        Loopback::reset();
        // Parameterised tests have names such as "Test/Stored". The slash would act as a separator
        // in the settings path, so it becomes an underscore.
        application = QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name())
                          .replace(QLatin1Char('/'), QLatin1Char('_'));
        QSettings settings(QSettings::UserScope, kOrganisation, application);
        settings.clear();
        settings.sync();
    }

    void TearDown() override { Loopback::reset(); }

    // True selects the outputs, as in the accessor's own calls. A missing key reads as an empty
    // list, so a test can call this before anything was stored.
    Lists stored(bool direction) const
    {
        const QSettings settings(QSettings::UserScope, kOrganisation, application);
        const QString group = direction ? QStringLiteral("Output") : QStringLiteral("Input");
        return {
            settings.value(QStringLiteral("/preferences/SystemPorts/%1/portNames").arg(group)).toStringList(),
            settings.value(QStringLiteral("/preferences/SystemPorts/%1/portIds").arg(group)).toStringList()};
    }

    // Writes the lists exactly as given, even with unequal lengths, so a test can start from
    // damaged settings. A failed write is reported here instead of showing up later as a puzzling
    // identity.
    void storeInputs(const QStringList& names, const QStringList& ids) const
    {
        QSettings settings(QSettings::UserScope, kOrganisation, application);
        settings.setValue(QStringLiteral("/preferences/SystemPorts/Input/portNames"), names);
        settings.setValue(QStringLiteral("/preferences/SystemPorts/Input/portIds"), ids);
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    // One run of the editor: the accessor's tables, then Release.
    std::pair<QMap<QUuid, QString>, QMap<QUuid, QString>> run() const
    {
        IMIDIPortAccessor* accessor = MIDIPortAccessor(kOrganisation, application);
        // make_pair holds the tables by value, so the result stays valid after the accessor is
        // released.
        auto tables = std::make_pair(accessor->plugs(false), accessor->plugs(true));
        accessor->Release();
        return tables;
    }

    // Searches the table backwards, from key to identity. A missing key gives the null identity,
    // which is why callers check isNull before they trust a comparison.
    static QUuid identityOf(const QMap<QUuid, QString>& table, const QString& key)
    {
        for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
            if (entry.value() == key)
                return entry.key();
        return QUuid();
    }

    QString application;
};

TEST_F(PortAccessor, TheFirstRunMakesNewIdentitiesAndTheSecondFindsThemAgain)
{
    Loopback::addSource("Synth", "Port1");
    Loopback::addSource("Synth", "Port2");
    Loopback::addDestination("Synth", "Port1");

    const auto [inputs, outputs] = run();
    ASSERT_EQ(inputs.size(), 2);
    ASSERT_EQ(outputs.size(), 1);
    // A key is the port's one-based number, a semicolon and its display name, so the second source
    // becomes "2;Synth Port2".
    const QUuid port1 = identityOf(inputs, QStringLiteral("1;Synth Port1"));
    const QUuid port2 = identityOf(inputs, QStringLiteral("2;Synth Port2"));
    const QUuid out1 = identityOf(outputs, QStringLiteral("1;Synth Port1"));
    for (const QUuid& identity : {port1, port2, out1})
        EXPECT_FALSE(identity.isNull());
    EXPECT_NE(port1, port2);
    // The input and the output have the same key text, yet they must not share an identity: the
    // directions are kept apart.
    EXPECT_NE(port1, out1);

    // Release appended two keys under Input and one under Output, each beside its identity.
    const Lists in = stored(false);
    ASSERT_EQ(in.names.size(), 2);
    ASSERT_EQ(in.ids.size(), 2);
    // Looks each stored identity up in the table instead of expecting a fixed order, so just the
    // pairing of the two lists is tested.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(inputs.value(QUuid(in.ids[i])), in.names[i]);
    EXPECT_EQ(stored(true).names, QStringList{QStringLiteral("1;Synth Port1")});
    EXPECT_EQ(stored(true).ids, QStringList{out1.toString()});
    EXPECT_TRUE(in.ids[0].startsWith(QLatin1Char('{')) && in.ids[0] == in.ids[0].toLower());

    // The endpoints and settings are unchanged, so whole tables can be compared: a single
    // regenerated identity would make them differ.
    const auto [inputsAgain, outputsAgain] = run();
    EXPECT_EQ(inputsAgain, inputs);
    EXPECT_EQ(outputsAgain, outputs);
    EXPECT_EQ(stored(false).names, in.names) << "nothing appended";
    EXPECT_EQ(stored(false).ids, in.ids);
    EXPECT_EQ(stored(true).ids.size(), 1);
}

TEST_F(PortAccessor, APortBackUnderAnotherNumberGetsANewIdentity)
{
    Loopback::addSource("Synth", "Port1");
    const QUuid first = identityOf(run().first, QStringLiteral("1;Synth Port1"));

    // Clears the endpoints but not the settings. "Other In" then takes number 1 and pushes the old
    // port to number 2, so its key changes from "1;Synth Port1" to "2;Synth Port1" and no longer
    // matches the stored one.
    Loopback::reset();
    Loopback::addSource("Other", "In");
    Loopback::addSource("Synth", "Port1");
    const QMap<QUuid, QString> inputs = run().first;
    const QUuid moved = identityOf(inputs, QStringLiteral("2;Synth Port1"));
    EXPECT_FALSE(moved.isNull());
    EXPECT_NE(moved, first);
    // The old identity is still stored, but no present port has its key, so the table must leave
    // it out.
    EXPECT_FALSE(inputs.contains(first));

    const Lists in = stored(false);
    // One entry from the first run plus two new keys from the second makes three.
    ASSERT_EQ(in.names.size(), 3);
    EXPECT_EQ(in.names[0], QStringLiteral("1;Synth Port1")) << "the old entry stays";
    EXPECT_EQ(QUuid(in.ids[0]), first);
}

// Hand-written settings for the key "1;Synth Port1" and the identity the port gets: a stored one, or a new
// one (none expected) that the next run finds again.
struct StoredRow
{
    // Becomes the end of the test's name and so part of its settings name. It must be unique
    // within the table and consist of letters, digits or underscores.
    const char* name;
    QStringList names;
    QStringList ids;
    std::optional<QUuid> identity;
};

class StoredIdentity : public PortAccessor, public testing::WithParamInterface<StoredRow>
{
};

const QString kKey = QStringLiteral("1;Synth Port1");
// Both identities contain letters, so the upper-case row really does differ in text from what it
// is compared with.
const QString kA = QStringLiteral("{0a0a0a0a-0000-4000-8000-00000000000a}");
const QString kB = QStringLiteral("{0b0b0b0b-0000-4000-8000-00000000000b}");

TEST_P(StoredIdentity, IsReadFromTheFirstUsablePositionOfTheKey)
{
    const StoredRow& row = GetParam();
    storeInputs(row.names, row.ids);
    Loopback::addSource("Synth", "Port1");
    const QUuid identity = identityOf(run().first, kKey);
    EXPECT_FALSE(identity.isNull());
    if (row.identity)
    {
        EXPECT_EQ(identity, *row.identity);
    }
    else
    {
        // A new identity must not be borrowed from a stored one. In the row with the key past the
        // end, kB belongs to "2;Other In" and must not pass to this port.
        for (const QString& id : row.ids)
            EXPECT_NE(identity, QUuid(id));
    }
    EXPECT_EQ(identityOf(run().first, kKey), identity) << "the next run finds it again";
    const Lists in = stored(false);
    EXPECT_EQ(in.names.size(), in.ids.size());
}

// The rows fix the search rule: go through the positions holding the key and take the first whose
// id parses to an identity. With ids {"", kB} position 0 is passed over and kB wins; with {kA, kB}
// the search ends at kA. Letter case in the id does not matter, because QUuid parses both.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredIdentity,
    testing::Values(StoredRow{"Stored", {kKey}, {kA}, QUuid(kA)},
                    StoredRow{"StoredTwiceTheFirstWins", {kKey, kKey}, {kA, kB}, QUuid(kA)},
                    StoredRow{"UpperCaseId", {kKey}, {kA.toUpper()}, QUuid(kA)},
                    StoredRow{
                        "AKeyPastTheEndOfTheIds", {QStringLiteral("2;Other In"), kKey}, {kB}, std::nullopt},
                    StoredRow{"AnIdThatIsNoIdentity", {kKey}, {QStringLiteral("not an id")}, std::nullopt},
                    StoredRow{"AnUnusableFirstPosition", {kKey, kKey}, {QString(), kB}, QUuid(kB)},
                    StoredRow{"NothingStored", {}, {}, std::nullopt}),
    [](const testing::TestParamInfo<StoredRow>& info) { return std::string(info.param.name); });

// Two names and one id are stored. The ids are first padded with an empty string to two, then the
// key and its new identity are appended, giving three of each. Without the padding the new id
// would land one position before its name. The old entry with the empty id stays in place.
TEST_F(PortAccessor, ListsOfUnequalLengthAreEvenedOutBeforeAppending)
{
    storeInputs({QStringLiteral("2;Other In"), kKey}, {kB});
    Loopback::addSource("Synth", "Port1");
    const QUuid identity = identityOf(run().first, kKey);
    const Lists in = stored(false);
    EXPECT_EQ(in.names, (QStringList{QStringLiteral("2;Other In"), kKey, kKey}));
    EXPECT_EQ(in.ids, (QStringList{kB, QString(), identity.toString()}));
}

TEST_F(PortAccessor, IdentitiesThatCannotBeWrittenAreReported)
{
    Loopback::addSource("Synth", "Port1");
    const QString file = QSettings(QSettings::UserScope, kOrganisation, application).fileName();
    // mkpath cannot create a folder where a file already exists, so a leftover settings file has
    // to go first.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file)) << "a folder where the settings file belongs makes every write fail";
    // Drives init and store directly, because run() returns the tables and says nothing about
    // whether they were written.
    MacIMIDIPortAccessor accessor(kOrganisation, application);
    accessor.init();
    EXPECT_FALSE(accessor.store());
    QDir(file).removeRecursively();
    // The same accessor succeeds once the folder is gone, so a failed store must not prevent a
    // later one.
    EXPECT_TRUE(accessor.store());
}

// Display names of the endpoint at index 2 of either direction, from its device and endpoint names.
struct NameRow
{
    const char* name;
    // An empty optional stands for an endpoint without that name, which is different from an empty
    // text.
    std::optional<std::string> device;
    std::optional<std::string> endpoint;
    QString expected;
};

class DisplayName : public PortAccessor, public testing::WithParamInterface<NameRow>
{
};

TEST_P(DisplayName, JoinsTheDeviceAndTheEndpointName)
{
    const NameRow& row = GetParam();
    // Two fillers in each direction move the tested endpoint to index 2, so a fallback name must
    // show number 3, the index plus one.
    for (int i = 0; i < 2; ++i)
    {
        Loopback::addSource("Filler", "In");
        Loopback::addDestination("Filler", "Out");
    }
    Loopback::addSource(row.device, row.endpoint);
    Loopback::addDestination(row.device, row.endpoint);
    const MacIMIDIPortAccessor accessor(kOrganisation, application);
    EXPECT_EQ(accessor.identifierForIndex(2, false), row.expected);
    EXPECT_EQ(accessor.identifierForIndex(2, true), row.expected);
    // Index 3 is one past the last of three endpoints and gives an empty name.
    EXPECT_EQ(accessor.identifierForIndex(3, false), QString());
    EXPECT_EQ(accessor.getNumberOfPlugs(false), 3);
}

// The device name and a space are removed from the endpoint name wherever they occur, then put in
// front once: "Port Synth 2" becomes "Port 2" and then "Synth Port 2". The comparison respects
// case, so "synth Port1" keeps its own prefix. In the Utf8 row the literal is split before "e",
// since that letter would otherwise be read as another digit of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayName,
    testing::Values(
        NameRow{"EndpointNamedWithTheDevice", "Synth", "Synth Port1", QStringLiteral("Synth Port1")},
        NameRow{"EndpointNamedAlone", "Synth", "Port1", QStringLiteral("Synth Port1")},
        NameRow{"Nameless", std::nullopt, std::nullopt, QStringLiteral("Unknown Device Port #3")},
        NameRow{"NamelessEndpoint", "Synth", std::nullopt, QStringLiteral("Synth Port #3")},
        NameRow{"NamelessDevice", std::nullopt, "Port1", QStringLiteral("Unknown Device Port1")},
        NameRow{"EveryOccurrenceOfThePrefixGoes", "Synth", "Port Synth 2", QStringLiteral("Synth Port 2")},
        NameRow{"PrefixComparedWithCase", "Synth", "synth Port1", QStringLiteral("Synth synth Port1")},
        NameRow{"Utf8",
                "Gr\xC3\xB6\xC3\x9F"
                "e",
                "Eingang", QStringLiteral("Gr\u00F6\u00DFe Eingang")}),
    [](const testing::TestParamInfo<NameRow>& info) { return std::string(info.param.name); });

TEST_F(PortAccessor, LooksUpDisplayNamesInputsFirstAndKeysByIdentity)
{
    Loopback::addSource("Synth", "Port1");
    // The semicolon in the device name also separates number from name in a key, here "2;A;B C".
    // The lookup by display name below finds nothing for this port.
    Loopback::addSource("A;B", "C");
    Loopback::addDestination("Synth", "Port1");
    IMIDIPortAccessor* accessor = MIDIPortAccessor(kOrganisation, application);
    const QUuid in = identityOf(accessor->plugs(false), kKey);
    const QUuid out = identityOf(accessor->plugs(true), kKey);
    ASSERT_FALSE(in.isNull());
    ASSERT_FALSE(out.isNull());

    EXPECT_EQ(accessor->portIdentity(QStringLiteral("Synth Port1"), false), in);
    // Both directions have a port with this display name, so the result shows which table was
    // searched.
    EXPECT_EQ(accessor->portIdentity(QStringLiteral("Synth Port1"), true), in)
        << "inputs whatever the direction";
    EXPECT_TRUE(accessor->portIdentity(kKey, false).isNull()) << "the display name only";
    EXPECT_TRUE(accessor->portIdentity(QStringLiteral("synth port1"), false).isNull());
    EXPECT_TRUE(accessor->portIdentity(QStringLiteral("A;B C"), false).isNull());

    // Returns the whole key with its number, not the display name that portIdentity accepts, so
    // the two calls are not inverses of each other.
    EXPECT_EQ(accessor->portName(in), kKey);
    EXPECT_EQ(accessor->portName(out), kKey);
    EXPECT_EQ(accessor->portName(QUuid::createUuid()), QStringLiteral("<unknown port name>"));
    EXPECT_EQ(accessor->numberOfPlugs(false), 2);
    EXPECT_EQ(accessor->numberOfPlugs(true), 1);
    accessor->Release();
}

// The transport's view of an accessor's tables: port lists, display names and port numbers.
class PortTables : public testing::Test
{
protected:
    void SetUp() override
    {
        // The keys cover the cases to parse: a plain one, one without a separator, a name with a
        // marker, and a name that is nothing but a marker. kBoth is in both tables under different
        // numbers and names, so a result reveals which table it came from.
        accessor.inputs = {{kTwo, QStringLiteral("2;Two")},
                           {kTen, QStringLiteral("10;Ten")},
                           {kJunk, QStringLiteral("junk")},
                           {kIn, QStringLiteral("1;In<[Inp]>")},
                           {kMarkerOnly, QStringLiteral("4;<[Inp]>")},
                           {kBoth, QStringLiteral("6;InName")}};
        accessor.outputs = {{kOut, QStringLiteral("3;Name<[Out]>")},
                            {kBoth, QStringLiteral("5;OutName")},
                            {kNoNumber, QStringLiteral("x;Name")}};
        transport.reset(MIDITransportInstance(&accessor));
    }

    static inline const QUuid kTwo{QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")};
    static inline const QUuid kTen{QStringLiteral("{fedcba98-7654-3210-0123-456789abcdef}")};
    static inline const QUuid kJunk{QStringLiteral("{77777777-0000-4000-8000-000000000007}")};
    static inline const QUuid kIn{QStringLiteral("{11111111-0000-4000-8000-000000000001}")};
    static inline const QUuid kMarkerOnly{QStringLiteral("{44444444-0000-4000-8000-000000000004}")};
    static inline const QUuid kBoth{QStringLiteral("{55555555-0000-4000-8000-000000000005}")};
    static inline const QUuid kOut{QStringLiteral("{33333333-0000-4000-8000-000000000003}")};
    static inline const QUuid kNoNumber{QStringLiteral("{66666666-0000-4000-8000-000000000006}")};

    // Declared before the transport, which receives a pointer to it. Members are destroyed in
    // reverse order, so the accessor outlives the transport.
    FakeAccessor accessor;
    TransportPtr transport;
};

// Shows a null pointer as "<null>", so it cannot be mistaken for an empty name. The text must end
// in a zero unit, because no length is passed.
QString text(const unsigned short* units)
{
    return units ? QString::fromUtf16(reinterpret_cast<const char16_t*>(units)) : QStringLiteral("<null>");
}

// The keys are ordered as text, not by number: "10;Ten" comes before "2;Two" because "1" sorts
// before "2", and "junk" comes last.
TEST_F(PortTables, APortListIsInTextOrderOfTheKeys)
{
    accessor.inputs = {
        {kTwo, QStringLiteral("2;Two")}, {kTen, QStringLiteral("10;Ten")}, {kJunk, QStringLiteral("junk")}};
    TMIDIPortList list{0, nullptr};
    TMIDITransport::MIDIPorts(&accessor, false, &list);
    ASSERT_EQ(list.count, 3);
    ASSERT_NE(list.ports, nullptr);

    EXPECT_EQ(list.ports[0].port, 10);
    EXPECT_EQ(text(list.ports[0].name), QStringLiteral("Ten"));
    // The record holds the sixteen bytes in the order in which the identity's text is read.
    const unsigned char tenBytes[16] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10,
                                        0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(std::memcmp(&list.ports[0].identity, tenBytes, 16), 0);

    EXPECT_EQ(list.ports[1].port, 2);
    EXPECT_EQ(text(list.ports[1].name), QStringLiteral("Two"));
    const unsigned char twoBytes[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(std::memcmp(&list.ports[1].identity, twoBytes, 16), 0);
    // Reading the bytes 00 11 22 33 as a little-endian 32-bit number gives 0x33221100, so Data1
    // must not be taken for the number in the identity's text.
    EXPECT_EQ(list.ports[1].identity.Data1, 0x33221100u) << "the leading fields hold the values byte-swapped";

    // A key without its two parts leaves number and name empty; the identity still comes with it.
    EXPECT_EQ(list.ports[2].port, 0);
    EXPECT_EQ(text(list.ports[2].name), QString());
    EXPECT_EQ(list.ports[2].identity.Data4[7], 0x07);

    // The fixture's outputs also number three, so the count alone would not show a refill; the
    // unchanged array pointer does.
    TMIDIPortRecord* const array = list.ports;
    TMIDITransport::MIDIPorts(&accessor, true, &list);
    EXPECT_EQ(list.count, 3) << "a filled list is left alone";
    EXPECT_EQ(list.ports, array);

    // The caller owns the names and the array, and releases them with free. The names go first, as
    // their pointers are stored in the array.
    for (int i = 0; i < list.count; ++i)
        std::free(list.ports[i].name);
    std::free(list.ports);
}

TEST_F(PortTables, NoAccessorOrNoPortsFillNothing)
{
    // The count of 7 is a marker: without an accessor it must stay untouched, while an accessor
    // with no ports sets it to 0. The null array keeps the list from counting as filled in the
    // second call.
    TMIDIPortList list{7, nullptr};
    TMIDITransport::MIDIPorts(nullptr, false, &list);
    EXPECT_EQ(list.count, 7);
    EXPECT_EQ(list.ports, nullptr);
    FakeAccessor empty;
    TMIDITransport::MIDIPorts(&empty, true, &list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.ports, nullptr);
}

TEST_F(PortTables, FriendlyNamesLoseTheirMarkers)
{
    EXPECT_EQ(transport->friendlyName(kOut), QStringLiteral("Name"));
    EXPECT_EQ(transport->friendlyName(kIn), QStringLiteral("In"));
    EXPECT_EQ(transport->friendlyName(kBoth), QStringLiteral("OutName")) << "outputs are asked first";
    // Removing the marker from "<[Inp]>" leaves nothing, so the identity's text serves as the
    // name, just as for an unknown identity.
    EXPECT_EQ(transport->friendlyName(kMarkerOnly), QStringLiteral("{44444444-0000-4000-8000-000000000004}"));
    const QUuid unknown(QStringLiteral("{99999999-0000-4000-8000-000000000009}"));
    EXPECT_EQ(transport->friendlyName(unknown), QStringLiteral("{99999999-0000-4000-8000-000000000009}"));
}

TEST_F(PortTables, DescriptorPortsAreTheKeysNumbers)
{
    EXPECT_EQ(transport->getInpDescriptorPort(kTen), 10);
    EXPECT_EQ(transport->getInpDescriptorPort(kIn), 1);
    EXPECT_EQ(transport->getInpDescriptorPort(kOut), 0) << "an output is no input";
    EXPECT_EQ(transport->getOutDescriptorPort(kOut), 3);
    EXPECT_EQ(transport->getOutDescriptorPort(kBoth), 5);
    // "x" before the semicolon is not a number and gives 0, the same result as for an identity
    // that is not in the table.
    EXPECT_EQ(transport->getOutDescriptorPort(kNoNumber), 0);
    EXPECT_EQ(transport->getInpDescriptorPort(QUuid()), 0);

    // A transport without an accessor must still answer: port 0, and the identity's text as the
    // name.
    TransportPtr without(MIDITransportInstance(nullptr));
    EXPECT_EQ(without->getInpDescriptorPort(kTen), 0);
    EXPECT_EQ(without->friendlyName(kTen), QStringLiteral("{fedcba98-7654-3210-0123-456789abcdef}"));
}

} // namespace

} // namespace port_accessor_test
