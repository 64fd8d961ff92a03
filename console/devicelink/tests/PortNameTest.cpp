/*
 * Checks how port names become the lists a user picks from: in found order, sorted with the
 * instrument first, shortened, and merged into one entry per instrument. Most tests feed names to
 * a fake port proxy and then call renew(), since the manager's lists stay empty until then. The
 * strategies, which each recognise one style of names, are also tested directly with hand-made
 * lists. The ALSA tests take the longer way through the port accessor over the loopback MIDI
 * layer. Throughout, a position indexes a list whose entry 0 is normally "Not Assigned", and -1
 * means not found.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include <atomic>
#include <memory>
#include <thread>

#include "DeviceLinkTestSupport.h"
#include "devicelink/MidiPortNameManager.h"
#include "devicelink/PortNameStrategy.h"
#include "platform/midi/MidiLoopback.h"
#include "transport/PortAccessor.h"

namespace port_name_test
{

namespace
{

using namespace device_link_test_support;

// Takes position 0 in a filled list, so real ports count from 1 and the first typed port has
// position 1.
const QString kNA = QStringLiteral("Not Assigned");

QStringList names(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// A port list in found order, "Not Assigned" first.
CPortList ports(std::initializer_list<const char*> texts)
{
    // The GUIDs are null because the tables that use these lists judge ports by name and position
    // alone.
    CPortList list{{kNA, QUuid(), QString()}};
    for (const char* text : texts)
        list.append({QString::fromUtf8(text), QUuid(), QString()});
    return list;
}

// A comparable copy of a merged entry. The numbers are positions in the lists given to the merge,
// with -1 for a missing port. Under host types 0 and 2, outputPort1 is a position in the host's
// own output list instead of the system's.
struct Merged
{
    QString name;
    int inputPort1;
    int inputPort4;
    int outputPort1;
    int outputPort4;
    bool operator==(const Merged&) const = default;
};

// A strategy's list has no "Not Assigned" entry; the manager puts that in front of its own merged
// list. Expected rows therefore start with the first instrument.
std::vector<Merged> entries(const CMergedPortList& list)
{
    std::vector<Merged> out;
    for (const CMergedPortData& entry : list)
        out.push_back({entry.name, entry.inputPort1, entry.inputPort4, entry.outputPort1, entry.outputPort4});
    return out;
}

// GoogleTest finds this overload through the namespace of Merged and uses it in failure messages;
// without it a mismatch would be shown as raw bytes.
void PrintTo(const Merged& merged, std::ostream* out)
{
    *out << merged.name.toStdString() << " {" << merged.inputPort1 << ", " << merged.inputPort4 << ", "
         << merged.outputPort1 << ", " << merged.outputPort4 << "}";
}

// A manager over typed ports.
class PortNames : public testing::Test
{
protected:
    PortNames() { source.proxy = &proxy; }

    // Replacing the ports changes nothing in the manager by itself; renew() reads the proxy and
    // rebuilds the lists.
    void type(QStringList inputs, QStringList outputs)
    {
        proxy.setPorts(std::move(inputs), std::move(outputs));
        manager.renew();
    }

    // The order matters: the manager is built on the source, and the source points to the proxy,
    // so each is destroyed before what it refers to.
    FakePortProxy proxy{{}, {}};
    FakePortNameSource source;
    CMidiPortNameManager manager{source};
};

// Not even "Not Assigned" is listed yet, so position 0 finds nothing either. Callers get empty
// lists, -1, a null GUID or an empty string, never a failure.
TEST_F(PortNames, BeforeARenewEveryListIsEmptyAndEveryLookupFindsNothing)
{
    for (const bool output : {false, true})
    {
        EXPECT_TRUE(manager.getPortNameList(output).isEmpty());
        EXPECT_TRUE(manager.getRealPortNameList(output).isEmpty());
        EXPECT_TRUE(manager.getUSBSortedPortNameList(output).isEmpty());
        EXPECT_TRUE(manager.getZNETSortedRealPortNameList(output).isEmpty());
        EXPECT_EQ(manager.getPortIndex(QUuid(), output), -1);
        EXPECT_EQ(manager.getPortIndexFromUSBSortedList(typedIdentity(output, 1), output), -1);
        EXPECT_TRUE(manager.getPortGUID(0, output).isNull());
    }
    EXPECT_TRUE(manager.getMergedPortNameList().isEmpty());
    EXPECT_TRUE(manager.getVSTOutRealPortNameList().isEmpty());
    EXPECT_EQ(manager.getVSTOutPortIndex(QString()), -1);
    EXPECT_EQ(manager.getInputPort1FromMergedPort(0), -1);
    EXPECT_EQ(manager.getOutputPort4FromMergedPort(0), -1);
    EXPECT_TRUE(manager.getVSTOutPortIdentifier(0).isEmpty());
}

TEST_F(PortNames, WithoutAnInstrumentTheListsKeepTheFoundOrderAndNothingMerges)
{
    // "Out B" is typed before "Out A" to show that unrecognised names are not put in alphabetical
    // order.
    type(names({"Synth Z", "Other Synth"}), names({"Out B", "Out A"}));
    EXPECT_EQ(manager.getRealPortNameList(false), (QStringList{kNA, "Synth Z", "Other Synth"}));
    EXPECT_EQ(manager.getUSBSortedRealPortNameList(true), (QStringList{kNA, "Out B", "Out A"}));
    EXPECT_EQ(manager.getZNETSortedRealPortNameList(true), (QStringList{kNA, "Out B", "Out A"}));
    EXPECT_EQ(manager.getMergedPortNameList(), QStringList{kNA});
    // No VST connection: the host's list holds "Not Assigned" alone.
    EXPECT_EQ(manager.getVSTOutRealPortNameList(), QStringList{kNA});
    EXPECT_EQ(manager.getPortGUID(2, false), typedIdentity(false, 2));
    EXPECT_EQ(manager.getPortIndex(typedIdentity(true, 1), true), 1);
    // The list holds positions 0 to 2, so 3 is the first one past the end and, like a negative
    // one, gives a null GUID.
    EXPECT_TRUE(manager.getPortGUID(3, false).isNull());
    EXPECT_TRUE(manager.getPortGUID(-1, false).isNull());
}

TEST_F(PortNames, TheInstrumentsPortsComeFirstInTheUSBSortedList)
{
    // Sorting goes by device number and then by port. A name without a number counts as the first
    // device, so "A Port1" and "A Port2" come before "A 2 Port1", and the foreign synth goes last.
    type(names(
             {"Other Synth", "KORVEL Tarnlow A 2 Port1", "KORVEL Tarnlow A Port2", "KORVEL Tarnlow A Port1"}),
         {});
    EXPECT_EQ(manager.getUSBSortedRealPortNameList(false),
              (QStringList{kNA, "KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port2",
                           "KORVEL Tarnlow A 2 Port1", "Other Synth"}));
    EXPECT_EQ(manager.getUSBSortedPortNameList(false),
              (QStringList{kNA, "Tarnlow A Port1", "Tarnlow A Port2", "Tarnlow A 2 Port1", "Other Synth"}));
    // The found order stays, and the GUIDs travel with their ports.
    EXPECT_EQ(manager.getRealPortNameList(false).at(1), "Other Synth");
    // "KORVEL Tarnlow A Port1" was typed fourth and now stands first, so sorted position 1 gives
    // the fourth identity. The synth typed first is at sorted position 4 but still at 1 in found
    // order.
    EXPECT_EQ(manager.getPortGUIDFromUSBSortedList(1, false), typedIdentity(false, 4));
    EXPECT_EQ(manager.getPortIndexFromUSBSortedList(typedIdentity(false, 1), false), 4);
    EXPECT_EQ(manager.getPortIndex(typedIdentity(false, 1), false), 1);
}

TEST_F(PortNames, MarkersAreRemovedAndAPortWithoutAnotherNameEndsItsList)
{
    // The second input consists of a marker alone. Removing it leaves an empty name, and the
    // reading of inputs stops there, so "After" is never listed.
    type(names({"Other Synth<[Inp]>", "<[Inp]>", "After"}), names({"Out<[Out]>", "Second<[Out]>"}));
    EXPECT_EQ(manager.getRealPortNameList(false), (QStringList{kNA, "Other Synth"}));
    EXPECT_EQ(manager.getRealPortNameList(true), (QStringList{kNA, "Out", "Second"}));
}

TEST_F(PortNames, ShortNamesLoseTheMakersName)
{
    // Legacy driver names keep the maker's name, but only if they fit the pattern: port 4 does and
    // port 5 does not, so "1-5" is shortened like other names. The match is case-sensitive, which
    // leaves "korvel" alone, and a number in front such as "2- " survives.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"KORVEL Tarnlow A Port1", "Tarnlow A Port1"},
        {"KORVEL Tarnlow A KORVEL Tarnlow A Port2", "Tarnlow A Port2"},
        {"2- Korvel Tarnlow B-3", "2- Tarnlow B-3"},
        {"KORVEL USB IN 1-2", "KORVEL USB IN 1-2"},
        {"KORVEL USB OUT 1-4", "KORVEL USB OUT 1-4"},
        {"KORVEL USB OUT 1-5", "USB OUT 1-5"},
        {"Not Assigned", "Not Assigned"},
        // Not a doubled name: only the leading maker's name goes.
        {"KORVEL Tarnlow A KORVEL Tarnlow B Port1", "Tarnlow A KORVEL Tarnlow B Port1"},
        {"2- korvel Tarnlow A-1", "2- korvel Tarnlow A-1"},
        {"Other Synth", "Other Synth"},
    };
    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(manager.getPortShortName(QString::fromUtf8(name)), QString::fromUtf8(expected));
    }
    type(names({"KORVEL Tarnlow A KORVEL Tarnlow A Port1"}), {});
    EXPECT_EQ(manager.getPortNameList(false), (QStringList{kNA, "Tarnlow A Port1"}));
}

TEST_F(PortNames, ARememberedPortIsFoundByItsGUIDOrByItsName)
{
    type(names({"Synth", "KORVEL Tarnlow A Port1"}), names({"Synth"}));
    // A GUID that belongs to none of the typed ports, so the lookups that use it have to fall back
    // on the name.
    const QUuid unknown(0xDEAD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The GUID decides first: it is accepted although the remembered name no longer fits. The name
    // counts only when the GUID is not found, and a null GUID is returned when both fail.
    EXPECT_EQ(manager.getValidPortGUID(typedIdentity(false, 2), QStringLiteral("Renamed"), false),
              typedIdentity(false, 2));
    EXPECT_EQ(manager.getValidPortGUID(unknown, QStringLiteral("KORVEL Tarnlow A Port1"), false),
              typedIdentity(false, 2));
    EXPECT_TRUE(manager.getValidPortGUID(unknown, QStringLiteral("Gone"), false).isNull());
    // An input's GUID is no output's.
    EXPECT_TRUE(manager.getValidPortGUID(typedIdentity(false, 2), QStringLiteral("Gone"), true).isNull());
    EXPECT_TRUE(manager.getValidPortGUID(QUuid(), kNA, false).isNull());
}

TEST_F(PortNames, HostOutputsAreListedSortedAndFoundByIdentifier)
{
    source.hostType = 0;
    // The two texts are decoded differently. The name is UTF-8, where C3 A9 is one letter, while
    // the identifier is Latin-1, where the single byte E9 is the same letter.
    source.vstOutputs = std::vector<VSTiMidiPort::MidiOutPortInfo>{{"Synth \xC3\xA9", "id-synth"},
                                                                   {"KORVEL Tarnlow A Port1", "id-\xE9"}};
    type({}, {});
    EXPECT_EQ(manager.getVSTOutRealPortNameList(),
              (QStringList{kNA, QStringLiteral("Synth \u00E9"), QStringLiteral("KORVEL Tarnlow A Port1")}));
    // Found order has the synth at 1 and the instrument at 2, and sorting swaps them. The lookups
    // below must therefore use the function that belongs to the list their position came from.
    EXPECT_EQ(manager.getUSBSortedVSTOutRealPortNameList(),
              (QStringList{kNA, QStringLiteral("KORVEL Tarnlow A Port1"), QStringLiteral("Synth \u00E9")}));
    EXPECT_EQ(manager.getVSTOutPortNameList().at(2), QStringLiteral("Tarnlow A Port1"));
    EXPECT_EQ(manager.getVSTOutPortIdentifier(2), QStringLiteral("id-\u00E9"));
    EXPECT_EQ(manager.getVSTOutPortIdentifierFromUSBSortedList(1), QStringLiteral("id-\u00E9"));
    EXPECT_EQ(manager.getVSTOutPortIndexFromUSBSortedList(QStringLiteral("id-synth")), 2);
    EXPECT_EQ(manager.getVSTOutPortIndex(QStringLiteral("id-synth")), 1);
    // As with GUIDs, an unknown identifier falls back on the name; a known one is enough even with
    // an empty name.
    EXPECT_EQ(manager.getValidVSTOutPortIdentifier(QStringLiteral("old"), QStringLiteral("Synth \u00E9")),
              QStringLiteral("id-synth"));
    EXPECT_EQ(manager.getValidVSTOutPortIdentifier(QStringLiteral("id-synth"), QString()),
              QStringLiteral("id-synth"));
    EXPECT_TRUE(
        manager.getValidVSTOutPortIdentifier(QStringLiteral("old"), QStringLiteral("Gone")).isEmpty());
}

TEST_F(PortNames, MergedPortsPairTheInstrumentsPortsByHostType)
{
    const QStringList instrument = names({"KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port4"});
    // The same two names serve as inputs and outputs, so port 1 is at position 1 and port 4 at
    // position 2 on both sides, and together they make a single merged entry.
    type(instrument, instrument);
    EXPECT_EQ(manager.getMergedPortNameList(), (QStringList{kNA, "Tarnlow A"}));
    EXPECT_EQ(manager.getInputPort1FromMergedPort(1), 1);
    EXPECT_EQ(manager.getInputPort4FromMergedPort(1), 2);
    EXPECT_EQ(manager.getOutputPort1FromMergedPort(1), 1);
    EXPECT_EQ(manager.getOutputPort4FromMergedPort(1), 2);
    // "Not Assigned" points at the lists' "Not Assigned".
    EXPECT_EQ(manager.getInputPort1FromMergedPort(0), 0);
    EXPECT_EQ(manager.getInputPort4FromMergedPort(0), 0);
    EXPECT_EQ(manager.getOutputPort1FromMergedPort(0), 0);
    EXPECT_EQ(manager.getOutputPort4FromMergedPort(0), 0);
    // The merged list has just two entries, 0 and 1, so position 2 is already past its end.
    EXPECT_EQ(manager.getOutputPort4FromMergedPort(2), -1);

    // Input port 1 is asked for the host type at every call.
    for (const int hostType : {0, 2})
    {
        // There is no renew() between the change and the calls, so the new host type takes effect
        // on lists already built. It hides input port 1 even for "Not Assigned", while input port
        // 4 keeps its stored position.
        source.hostType = hostType;
        EXPECT_EQ(manager.getInputPort1FromMergedPort(0), -1);
        EXPECT_EQ(manager.getInputPort1FromMergedPort(1), -1);
        EXPECT_EQ(manager.getInputPort4FromMergedPort(1), 2);
    }
}

// An entry with a missing port gets "! " in front and sorts behind the complete ones. "Tarnlow C"
// yields no entry at all, not even an incomplete one.
TEST_F(PortNames, MergedInstrumentsAreOrderedByDeviceNumberWithIncompleteOnesLast)
{
    const QStringList found =
        names({"KORVEL Tarnlow B 2 Port1", "KORVEL Tarnlow B 2 Port4", "KORVEL Tarnlow A Port1",
               "KORVEL Tarnlow A Port4", "KORVEL Tarnlow C Port1", "KORVEL Tarnlow B Port1",
               "KORVEL Tarnlow B Port4", "KORVEL Tarnlow A 3 Port1"});
    type(found, found);
    EXPECT_EQ(manager.getMergedPortNameList(),
              (QStringList{kNA, "Tarnlow A", "Tarnlow B", "Tarnlow B 2", "! Tarnlow A 3"}));
    // Positions refer to the found order, not to the merged order. Merged entry 3 is "Tarnlow B
    // 2", whose port 4 was found second; entry 4 is "! Tarnlow A 3", whose only port was found
    // eighth.
    EXPECT_EQ(manager.getInputPort4FromMergedPort(3), 2);
    EXPECT_EQ(manager.getInputPort1FromMergedPort(4), 8);
    EXPECT_EQ(manager.getInputPort4FromMergedPort(4), -1);
}

// --- the strategies ---

struct MergeCase
{
    const char* name;
    const CPortNameStrategy& strategy;
    // 1 stands for the standalone program; 0 and 2 are hosts, which supply their own output list.
    int hostType;
    CPortList inputs;
    CPortList outputs;
    CPortList vstOutputs;
    // Kept apart from the merged result because the two can disagree: with nothing but a host
    // output, the merge yields an incomplete entry although canMerge() may say no.
    bool canMerge;
    std::vector<Merged> merged;
};

TEST(PortNameStrategies, MergeTheInstrumentsPortsOfTheirStyle)
{
    // With "Not Assigned" in front, port 1 is at position 1 and port 4 at position 2, which gives
    // the {1, 2, 1, 2} of the plain rows.
    const CPortList mac = ports({"KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port4"});
    // The "2- " in front stays in the merged name, while the maker's name and the port ending are
    // dropped.
    const CPortList wdm = ports({"2- Korvel Tarnlow A-1", "2- Korvel Tarnlow A-4"});
    // In the row for a VST host with the port, outputPort1 is 2 because the host lists "Other"
    // before it, and outputPort4 is 2 from the system's outputs. The missing input port 1 does not
    // mark the entry as incomplete there, but a missing host output does. In the row with equal
    // keys, port 4 occurs at positions 2 and 3, and 3 wins.
    const std::vector<MergeCase> cases{
        {"CoreMIDI names, standalone",
         s_portNameStrategyMac,
         1,
         mac,
         mac,
         ports({}),
         true,
         {{"Tarnlow A", 1, 2, 1, 2}}},
        {"CoreMIDI names, VST host with the port",
         s_portNameStrategyMac,
         0,
         mac,
         mac,
         ports({"Other", "KORVEL Tarnlow A Port1"}),
         true,
         {{"Tarnlow A", -1, 2, 2, 2}}},
        {"CoreMIDI names, VST host without the port",
         s_portNameStrategyMac,
         0,
         mac,
         mac,
         ports({"Other"}),
         true,
         {{"! Tarnlow A", -1, 2, -1, 2}}},
        {"a second instrument",
         s_portNameStrategyMac,
         1,
         ports({"KORVEL Tarnlow B 2 Port1", "KORVEL Tarnlow B 2 Port4"}),
         ports({"KORVEL Tarnlow B 2 Port1", "KORVEL Tarnlow B 2 Port4"}),
         ports({}),
         true,
         {{"Tarnlow B 2", 1, 2, 1, 2}}},
        {"device name in front",
         s_portNameStrategyMacCubase,
         1,
         ports({"KORVEL Tarnlow A KORVEL Tarnlow A Port1", "KORVEL Tarnlow A KORVEL Tarnlow A Port4"}),
         ports({"KORVEL Tarnlow A KORVEL Tarnlow A Port4", "KORVEL Tarnlow A KORVEL Tarnlow A Port1"}),
         ports({}),
         true,
         {{"Tarnlow A", 1, 2, 2, 1}}},
        {"Windows driver model",
         s_portNameStrategyWDM,
         1,
         wdm,
         wdm,
         ports({}),
         true,
         {{"2- Tarnlow A", 1, 2, 1, 2}}},
        {"legacy driver",
         s_portNameStrategyWinLegacy,
         1,
         ports({"KORVEL USB IN 1-1", "KORVEL USB IN 1-4"}),
         ports({"KORVEL USB OUT 1-1", "KORVEL USB OUT 1-4"}),
         ports({}),
         true,
         {{"KORVEL USB 1", 1, 2, 1, 2}}},
        {"legacy outputs are no inputs",
         s_portNameStrategyWinLegacy,
         1,
         ports({"KORVEL USB OUT 1-1"}),
         ports({}),
         ports({}),
         false,
         {}},
        {"host outputs only, standalone",
         s_portNameStrategyMac,
         1,
         ports({}),
         ports({}),
         ports({"KORVEL Tarnlow A Port1"}),
         false,
         {{"! Tarnlow A", -1, -1, -1, -1}}},
        {"host outputs only, host type 2",
         s_portNameStrategyMac,
         2,
         ports({}),
         ports({}),
         ports({"KORVEL Tarnlow A Port1"}),
         false,
         {{"! Tarnlow A", -1, -1, 1, -1}}},
        {"host outputs only, host type 0",
         s_portNameStrategyMac,
         0,
         ports({}),
         ports({}),
         ports({"KORVEL Tarnlow A Port1"}),
         true,
         {{"! Tarnlow A", -1, -1, 1, -1}}},
        {"equal keys: the later port",
         s_portNameStrategyMac,
         1,
         ports({"KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port4", "KORVEL Tarnlow A Port4"}),
         mac,
         ports({}),
         true,
         {{"Tarnlow A", 1, 3, 1, 2}}},
        {"zNet names never merge",
         s_portNameStrategyZNET,
         1,
         ports({"Tarnlow A"}),
         ports({"Tarnlow A"}),
         ports({}),
         false,
         {}},
        {"FW names never merge",
         s_portNameStrategyFW,
         0,
         ports({"Tarnlow A Main"}),
         ports({"Tarnlow A Main"}),
         ports({"Tarnlow A Main"}),
         false,
         {}},
        {"other styles are not merged", s_portNameStrategyWDM, 1, mac, mac, ports({}), false, {}},
    };
    for (const MergeCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        FakePortNameSource source;
        source.hostType = row.hostType;
        EXPECT_EQ(row.strategy.canMerge(source, row.inputs, row.outputs, row.vstOutputs), row.canMerge);
        // The merge is called whatever canMerge() answered, so the rows also fix what it returns
        // for lists that do not qualify.
        EXPECT_EQ(entries(row.strategy.mergePortList(source, row.inputs, row.outputs, row.vstOutputs)),
                  row.merged);
    }
}

// Sorting through the manager's own sort with a strategy list.
struct SortCase
{
    const char* name;
    // The order of the strategies is part of the input: ports recognised by an earlier strategy
    // come before those of a later one.
    QList<const CPortNameStrategy*> strategies;
    CPortList found;
    QStringList sorted;
};

TEST(PortNameStrategies, SortRecognisedPortsFirstByDeviceNumber)
{
    // Both lists are passed in explicitly, so the expected orders depend on the sequence written
    // here.
    const QList<const CPortNameStrategy*> usb{&s_portNameStrategyMac, &s_portNameStrategyMacCubase,
                                              &s_portNameStrategyWDM, &s_portNameStrategyWinLegacy};
    const QList<const CPortNameStrategy*> znet{&s_portNameStrategyZNET, &s_portNameStrategyFW};
    // Ports that compare equal keep their found order: "Tarnlow B" stays before "Tarnlow A", since
    // both count as device 1. In the legacy row, 12-1 is read as device 2, port 1, so it comes
    // before 2-2 and then 3-1. A list of two entries is returned unsorted, even with the
    // instrument's port second.
    const std::vector<SortCase> cases{
        {"zNet", znet, ports({"Tarnlow A 2", "Tarnlow A", "Tarnlow B"}),
         names({"Not Assigned", "Tarnlow A", "Tarnlow B", "Tarnlow A 2"})},
        {"zNet: device numbers only", znet, ports({"Tarnlow A 2", "Tarnlow B", "Other", "Tarnlow A"}),
         names({"Not Assigned", "Tarnlow B", "Tarnlow A", "Tarnlow A 2", "Other"})},
        {"FW", znet, ports({"Tarnlow A(2) Main", "Tarnlow A Main"}),
         names({"Not Assigned", "Tarnlow A Main", "Tarnlow A(2) Main"})},
        {"legacy device 12 reads as 2", usb,
         ports({"KORVEL USB IN 3-1", "KORVEL USB IN 12-1", "KORVEL USB IN 2-2"}),
         names({"Not Assigned", "KORVEL USB IN 12-1", "KORVEL USB IN 2-2", "KORVEL USB IN 3-1"})},
        {"styles in strategy order", usb,
         ports({"Korvel Tarnlow A-1", "Other", "KORVEL USB IN 1-1", "KORVEL Tarnlow B KORVEL Tarnlow B Port1",
                "KORVEL Tarnlow B Port1"}),
         names({"Not Assigned", "KORVEL Tarnlow B Port1", "KORVEL Tarnlow B KORVEL Tarnlow B Port1",
                "Korvel Tarnlow A-1", "KORVEL USB IN 1-1", "Other"})},
        {"two entries stay as they are", usb, CPortList{{"B", {}, {}}, {"KORVEL Tarnlow A Port1", {}, {}}},
         names({"B", "KORVEL Tarnlow A Port1"})},
    };
    FakePortNameSource source;
    // Never renewed and given no proxy: the sort functions work on the list passed to them and
    // need none of the manager's own lists.
    const CMidiPortNameManager manager(source);
    for (const SortCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(manager.createSortInputPortList(row.found, row.strategies).getNameList(), row.sorted);
    }
    // Outputs of the legacy driver are sorted by their own pattern.
    EXPECT_EQ(manager
                  .createSortOutputPortList(
                      ports({"KORVEL USB IN 1-1", "KORVEL USB OUT 2-1", "KORVEL USB OUT 1-4"}), usb)
                  .getNameList(),
              names({"Not Assigned", "KORVEL USB OUT 1-4", "KORVEL USB OUT 2-1", "KORVEL USB IN 1-1"}));
}

// Only the sign of the result is checked, and 0 means the order is left open. The letter of the
// model plays no part, so "Tarnlow A" and "Tarnlow B" are equal, while an incomplete entry comes
// after a complete one with a higher number.
TEST(PortNameStrategies, MergedNamesSortByDeviceNumber)
{
    EXPECT_LT(s_portNameStrategyMac.compareMergedPort({"Tarnlow A", 0, 0, 0, 0}, {"Tarnlow B 2", 0, 0, 0, 0}),
              0);
    EXPECT_EQ(s_portNameStrategyMac.compareMergedPort({"Tarnlow A", 0, 0, 0, 0}, {"Tarnlow B", 0, 0, 0, 0}),
              0);
    EXPECT_GT(
        s_portNameStrategyMac.compareMergedPort({"! Tarnlow A", 0, 0, 0, 0}, {"Tarnlow B 3", 0, 0, 0, 0}), 0);
    EXPECT_GT(
        s_portNameStrategyWDM.compareMergedPort({"2- Tarnlow A", 0, 0, 0, 0}, {"Tarnlow A", 0, 0, 0, 0}), 0);
    // Merged legacy names compare by the whole number, so 3 comes before 12, unlike the sorting of
    // single ports, where 12 reads as 2.
    EXPECT_LT(s_portNameStrategyWinLegacy.compareMergedPort({"KORVEL USB 3", 0, 0, 0, 0},
                                                            {"KORVEL USB 12", 0, 0, 0, 0}),
              0);
    // Names of this style never merge, so there is nothing to order and even different device
    // numbers compare as equal.
    EXPECT_EQ(
        s_portNameStrategyZNET.compareMergedPort({"Tarnlow A 2", 0, 0, 0, 0}, {"Tarnlow A", 0, 0, 0, 0}), 0);
}

// --- the ALSA names, through the accessor over the loopback MIDI layer ---

namespace Loopback = Platform::MidiLoopback;

// Runs the real port accessor on top of the loopback layer, so that the names arrive as the ALSA
// driver gives them and are translated on the way to the manager.
class AlsaPortNames : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal check: without the loopback driver the test body is skipped and no port of the
        // machine is touched.
        ASSERT_TRUE(Loopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
        Loopback::reset();
        // These are the settings names the accessor is given too, so a run does not start from
        // what an earlier one stored.
        QSettings(QSettings::UserScope, organisation, application).clear();
        source.hostType = 1;
    }
    void TearDown() override
    {
        source.proxy = nullptr;
        proxy.reset();
        Loopback::reset();
    }

    // Adds one source and one destination for each of the two ports. A second call adds a second
    // instrument with exactly the same names, which only the port numbers can tell apart.
    static void plugInstrument()
    {
        for (const char* port : {"Tarnlow A MIDI 1", "Tarnlow A MIDI 4"})
        {
            Loopback::addSource("Tarnlow A", port);
            Loopback::addDestination("Tarnlow A", port);
        }
    }

    // A fresh port object reads the layer's endpoints, as after a change of the system's ports.
    void renew()
    {
        // Cleared first because the next assignment destroys the old proxy; the source must not
        // point to it in between.
        source.proxy = nullptr;
        proxy = std::make_unique<FakePortProxy>(MIDIPortAccessor(organisation, application));
        source.proxy = proxy.get();
        manager.renew();
    }

    // The identity the accessor gave to a port key.
    QUuid identity(const QString& key, bool output) const
    {
        // The table leads from identity to key, so the key has to be searched for. A key is the
        // endpoint's number and its name, as in "2;Tarnlow A MIDI 1", and an unknown one gives a
        // null identity.
        const QMap<QUuid, QString> table = proxy->plugs(output);
        for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
            if (entry.value() == key)
                return entry.key();
        return QUuid();
    }

    const QString organisation = QStringLiteral("TarnlowDeviceLinkTest");
    const QString application = QStringLiteral("AlsaPortNames");
    std::unique_ptr<FakePortProxy> proxy;
    FakePortNameSource source;
    CMidiPortNameManager manager{source};
};

TEST_F(AlsaPortNames, TheDriversNamesMergeAsTheInstrument)
{
    Loopback::addSource("Midi Through", "Midi Through Port-0");
    Loopback::addDestination("Midi Through", "Midi Through Port-0");
    plugInstrument();
    renew();

    // The driver's "Tarnlow A MIDI 1" has become "KORVEL Tarnlow A Port1", the form that the
    // strategies recognise. The through port belongs to no instrument, so its name is unchanged.
    const QStringList found{kNA, "Midi Through Port-0", "KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port4"};
    EXPECT_EQ(manager.getRealPortNameList(false), found);
    EXPECT_EQ(manager.getRealPortNameList(true), found);
    EXPECT_EQ(manager.getUSBSortedRealPortNameList(false),
              (QStringList{kNA, "KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port4", "Midi Through Port-0"}));
    EXPECT_EQ(manager.getMergedPortNameList(), (QStringList{kNA, "Tarnlow A"}));
    EXPECT_EQ(manager.getInputPort1FromMergedPort(1), 2);
    EXPECT_EQ(manager.getInputPort4FromMergedPort(1), 3);
    EXPECT_EQ(manager.getOutputPort1FromMergedPort(1), 2);
    EXPECT_EQ(manager.getOutputPort4FromMergedPort(1), 3);
    // The through port was added first and has number 1, so the instrument's first port has number
    // 2 in its key.
    EXPECT_EQ(manager.getPortGUID(2, false), identity(QStringLiteral("2;Tarnlow A MIDI 1"), false));
}

TEST_F(AlsaPortNames, ASecondInstrumentIsNumberedByItsPortNumbersNotByTheListOrder)
{
    plugInstrument();
    // Enough other endpoints that the second instrument's port keys ("10;...") come first as text.
    for (int i = 0; i < 7; ++i)
    {
        // The first instrument has numbers 1 and 2, these seven synths take 3 to 9, and the second
        // instrument gets 10 and 11.
        const std::string name = "Synth " + std::to_string(i);
        Loopback::addSource(name, "Port1");
        Loopback::addDestination(name, "Port1");
    }
    plugInstrument();
    renew();

    const QStringList found = manager.getRealPortNameList(false);
    // Eleven ports and "Not Assigned". A wrong size stops the test before the slices below are
    // compared.
    ASSERT_EQ(found.size(), 12);
    // As text, "10;" and "11;" sort before "1;" because the digit 0 comes before the semicolon.
    // The second instrument is therefore listed first, yet it still has to be named "A 2".
    EXPECT_EQ(found.mid(1, 2), (QStringList{"KORVEL Tarnlow A 2 Port1", "KORVEL Tarnlow A 2 Port4"}));
    EXPECT_EQ(found.mid(3, 2), (QStringList{"KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port4"}));
    EXPECT_EQ(manager.getMergedPortNameList(), (QStringList{kNA, "Tarnlow A", "Tarnlow A 2"}));
    // Going back from the merged entry to the key proves that "Tarnlow A" is the instrument
    // plugged in first, with number 1, and not the one listed first.
    EXPECT_EQ(manager.getPortGUID(manager.getInputPort1FromMergedPort(1), false),
              identity(QStringLiteral("1;Tarnlow A MIDI 1"), false));
    EXPECT_EQ(manager.getPortGUID(manager.getOutputPort4FromMergedPort(2), true),
              identity(QStringLiteral("11;Tarnlow A MIDI 4"), true));
    EXPECT_EQ(manager.getUSBSortedPortNameList(true).mid(1, 4),
              (QStringList{"Tarnlow A Port1", "Tarnlow A Port4", "Tarnlow A 2 Port1", "Tarnlow A 2 Port4"}));
}

TEST_F(AlsaPortNames, HostOutputsOfTheDriverAreNumberedInListOrder)
{
    source.hostType = 0;
    // The first two names differ only by the maker's name and translate to the same port, so the
    // later one becomes device 2. "Tarnlow B MIDI 6" is passed on as it is.
    source.vstOutputs = std::vector<VSTiMidiPort::MidiOutPortInfo>{
        {"Tarnlow A MIDI 1", "a"}, {"KORVEL Tarnlow A MIDI 1", "b"}, {"Tarnlow B MIDI 6", "c"}};
    renew();
    EXPECT_EQ(manager.getVSTOutRealPortNameList(),
              (QStringList{kNA, "KORVEL Tarnlow A Port1", "KORVEL Tarnlow A 2 Port1", "Tarnlow B MIDI 6"}));
}

// --- a refresh while others read ---

TEST(PortNameManagerThreads, ReadersSeeWholeListsWhileRenewReplacesThem)
{
    FakePortProxy proxy(names({"KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port4", "Other"}),
                        names({"KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port4"}));
    FakePortNameSource source;
    source.proxy = &proxy;
    CMidiPortNameManager manager(source);
    // Every refresh reads the same ports, so a reader may see just two states: the empty list from
    // before the first renew() and this complete one.
    const QStringList sorted{kNA, "KORVEL Tarnlow A Port1", "KORVEL Tarnlow A Port4", "Other"};
    const QStringList sortedShort{kNA, "Tarnlow A Port1", "Tarnlow A Port4", "Other"};
    const QStringList mergedNames{kNA, "Tarnlow A"};

    // Atomic because the refreshing thread sets it while the loop below polls it.
    std::atomic<bool> done{false};
    std::thread refresher(
        [&]
        {
            for (int i = 0; i < 200; ++i)
                manager.renew();
            done = true;
        });
    // Counted by the reading thread alone, so it needs no lock, and checked once after the join
    // instead of asserting inside the loop.
    int wrong = 0;
    while (!done)
    {
        const QStringList read = manager.getUSBSortedRealPortNameList(false);
        // An empty list is allowed since the first reads may come before the first refresh.
        // Anything else that differs is a list caught half replaced.
        if (!read.isEmpty() && read != sorted)
            ++wrong;
        // Short names match the same patterns the refresh matches.
        const QStringList shortNames = manager.getUSBSortedPortNameList(false);
        if (!shortNames.isEmpty() && shortNames != sortedShort)
            ++wrong;
        // "Other" was typed third and sorts behind the instrument's two ports, so its sorted
        // position is also 3; -1 again stands for the time before the first refresh.
        const int position = manager.getPortIndexFromUSBSortedList(typedIdentity(false, 3), false);
        if (position != -1 && position != 3)
            ++wrong;
        const QStringList merged = manager.getMergedPortNameList();
        if (!merged.isEmpty() && merged != mergedNames)
            ++wrong;
    }
    // Joined before the function returns, because the thread uses the manager and the proxy on
    // this stack frame.
    refresher.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace

} // namespace port_name_test
