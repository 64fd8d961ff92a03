// MIDI port preferences and the automatic port setting across instances, and the host connection: the audio
// port order and lookup, the editor port connection, the echo of the editor's own voice change.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "ConsoleTestSupport.h"
#include "memapi/HostInterfaces.h"
#include "r7q/IMidiPortNameManager.h"
#include "r7q/R7QQObject.h"
#include "transport/MIDITransport.h"

namespace PortsTest
{

// The system's ports as the port-name manager lists them: position 0 "Not Assigned", then the instruments'
// ports; identities fixed by name.
QUuid identityOf(const QString& name)
{
    // A version 5 identity is a hash of the namespace and the name, so the same name gives the
    // same identity in every manager and every run. The input and the output of one name therefore
    // share an identity; only the direction tells them apart.
    return QUuid::createUuidV5(QUuid(QStringLiteral("{6b3f4e61-0d2a-4b8e-9c55-0f1e2d3c4b5a}")), name);
}

// One instrument with the positions of its ports: in1 and in4 point into System::inputs, out4 into
// System::outputs, and out1 into outputs or hostOutputs, depending on the kind of host.
struct MergedEntry
{
    QString name;
    int in1, in4, out1, out4;
};

// One system shared by every manager of a test.
struct System
{
    QStringList inputs{QStringLiteral("Not Assigned")};
    QStringList outputs{QStringLiteral("Not Assigned")};
    QStringList hostOutputs{QStringLiteral("Not Assigned")};
    std::vector<MergedEntry> merged;
    int renewals = 0;

    // An instrument with its port 1 and port 4 both ways; in a host, port 1 out is a host output.
    void addInstrument(const QString& name)
    {
        // The size of a list before the append is the position of the port added next. "Not
        // Assigned" takes 0, so the first instrument gets in1 = 1 and in4 = 2 and the second gets
        // 3 and 4. The host list grows by one port per instrument, so there the second instrument
        // is at 2.
        const int in1 = static_cast<int>(inputs.size());
        inputs << name + QStringLiteral(" Port1") << name + QStringLiteral(" Port4");
        const int out1 = static_cast<int>(outputs.size());
        outputs << name + QStringLiteral(" Port1") << name + QStringLiteral(" Port4");
        const int host = static_cast<int>(hostOutputs.size());
        hostOutputs << name + QStringLiteral(" Port1");
        merged.push_back({name, in1, in1 + 1, hostOrStandalone ? out1 : host, out1 + 1});
    }
    // Has to be set before addInstrument, which fixes out1 from it; changing it later does not
    // move the instruments already added.
    bool hostOrStandalone = true; // true: the standalone program's indices
};

// Each memory API gets a manager of its own, but all of them read one System, which is how several
// instances come to compete for the same ports.
class FakePortNames : public IMidiPortNameManager
{
public:
    explicit FakePortNames(System& system) : m_system(system) {}
    void renew() override { ++m_system.renewals; }
    QStringList getMergedPortNameList() const override
    {
        QStringList names{QStringLiteral("Not Assigned")};
        for (const MergedEntry& entry : m_system.merged)
            names << entry.name;
        return names;
    }
    QStringList getPortNameList(bool output) const override
    {
        return output ? m_system.outputs : m_system.inputs;
    }
    // The sorted and the real lists all keep the order of the plain one, so a position taken from
    // any of them fits getPortGUID and getVSTOutPortIdentifier unchanged.
    QStringList getRealPortNameList(bool output) const override { return getPortNameList(output); }
    QStringList getUSBSortedPortNameList(bool output) const override { return getPortNameList(output); }
    QStringList getUSBSortedRealPortNameList(bool output) const override { return getPortNameList(output); }
    QStringList getZNETSortedPortNameList(bool output) const override { return getPortNameList(output); }
    QStringList getZNETSortedRealPortNameList(bool output) const override { return getPortNameList(output); }
    QStringList getVSTOutPortNameList() const override { return m_system.hostOutputs; }
    QStringList getVSTOutRealPortNameList() const override { return m_system.hostOutputs; }
    QStringList getUSBSortedVSTOutPortNameList() const override { return m_system.hostOutputs; }
    QStringList getUSBSortedVSTOutRealPortNameList() const override { return m_system.hostOutputs; }
    QStringList getZNETSortedVSTOutPortNameList() const override { return m_system.hostOutputs; }
    QStringList getZNETSortedVSTOutRealPortNameList() const override { return m_system.hostOutputs; }
    int getInputPort1FromMergedPort(int merged) const override
    {
        // In a host there is no input for port 1, which -1 says; only the standalone program opens
        // that port both ways.
        return m_system.hostOrStandalone ? entry(merged).in1 : -1;
    }
    int getInputPort4FromMergedPort(int merged) const override { return entry(merged).in4; }
    int getOutputPort1FromMergedPort(int merged) const override { return entry(merged).out1; }
    int getOutputPort4FromMergedPort(int merged) const override { return entry(merged).out4; }
    QString getPortShortName(const QString& name) const override { return name; }
    QUuid getValidPortGUID(const QUuid& guid, const QString& name, bool output) const override
    {
        // The identity is tried first, then the name, and a null identity is the answer when
        // neither is present. A stored identity that is out of date therefore turns into the
        // current one as long as the name is still listed. A null identity never matches and goes
        // straight to the name.
        const QStringList& list = getPortNameList(output);
        for (const QString& port : list)
            if (!guid.isNull() && identityOf(port) == guid)
                return guid;
        return list.contains(name) ? identityOf(name) : QUuid();
    }
    QString getValidVSTOutPortIdentifier(const QString& identifier, const QString& name) const override
    {
        // The same order as in getValidPortGUID, with the host's text identifiers: the identifier,
        // then the name, then an empty string.
        for (const QString& port : m_system.hostOutputs)
            if (!identifier.isEmpty() && QStringLiteral("host:") + port == identifier)
                return identifier;
        return m_system.hostOutputs.contains(name) ? QStringLiteral("host:") + name : QString();
    }
    QUuid getPortGUID(int position, bool output) const override
    {
        // Position 0 is "Not Assigned" and gives the null identity, so choosing it opens nothing.
        return position == 0 ? QUuid() : identityOf(getPortNameList(output).value(position));
    }
    QUuid getPortGUIDFromUSBSortedList(int position, bool output) const override
    {
        return getPortGUID(position, output);
    }
    QUuid getPortGUIDFromZNETSortedList(int position, bool output) const override
    {
        return getPortGUID(position, output);
    }
    QString getVSTOutPortIdentifier(int position) const override
    {
        return QStringLiteral("host:") + m_system.hostOutputs.value(position);
    }
    QString getVSTOutPortIdentifierFromUSBSortedList(int position) const override
    {
        return getVSTOutPortIdentifier(position);
    }
    QString getVSTOutPortIdentifierFromZNETSortedList(int position) const override
    {
        return getVSTOutPortIdentifier(position);
    }
    // The reverse lookups, from an identity or identifier to a position, all answer -1, so a test
    // must not rely on a position found that way.
    int getPortIndex(const QUuid&, bool) const override { return -1; }
    int getPortIndexFromUSBSortedList(const QUuid&, bool) const override { return -1; }
    int getPortIndexFromZNETSortedList(const QUuid&, bool) const override { return -1; }
    int getVSTOutPortIndex(const QString&) const override { return -1; }
    int getVSTOutPortIndexFromUSBSortedList(const QString&) const override { return -1; }
    int getVSTOutPortIndexFromZNETSortedList(const QString&) const override { return -1; }

private:
    // The list's entry 0 is "Not Assigned".
    const MergedEntry& entry(int merged) const
    {
        // Merged position 1 is merged[0]. Position 0 wraps to a huge index, and at() throws
        // instead of reading outside the vector.
        return m_system.merged.at(static_cast<std::size_t>(merged - 1));
    }
    // A reference, so instruments added later, or a whole new System assigned to the same object,
    // show up in managers that already exist. The System has to outlive them.
    System& m_system;
};

// The recording device link with the fake port-name manager.
class PortsDeviceLink : public ConsoleTest::RecordingDeviceLink
{
public:
    System system;
    // The manager is created and deleted by the same device link, so the link must stay installed
    // until the last memory API is released.
    IMidiPortNameManager* createPortNameManager(R7QIMemAPI&) override { return new FakePortNames(system); }
    void destroy(IMidiPortNameManager* manager) override { delete manager; }

    // The automatic sync: its starts with their settings and thread, its forced ends, the store request.
    bool startAutoSync(CAutoSyncManager*, const AutoSyncSettings& settings) override
    {
        // Only records the request and accepts it; no sync runs. The thread is noted at the moment
        // of the call, because afterwards the test could no longer tell where it came from.
        started.push_back(settings);
        startedOnGuiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        return true;
    }
    // Goes into the same log as the store request, so a test can compare the positions of the two.
    void abortAutoSync(CAutoSyncManager*) override { log.add("abort auto sync"); }
    bool isBulkReceive(CR7QBulkAssistant*) override { return receiving; }
    bool sendStoreToFlash(CR7QBulkAssistant*) override
    {
        log.add("store to flash");
        return true;
    }
    std::vector<AutoSyncSettings> started;
    std::vector<bool> startedOnGuiThread;
    bool receiving = false;
};

// The preferences: every write recorded in order; getGUID as the component's preferences answer it.
class Prefs : public IPrefsQuery
{
public:
    explicit Prefs(bool standalone) : standalone(standalone) {}
    QVariant getProperty(int key) const override { return values.value(key); }
    QUuid getGUID(bool output) const override
    {
        const int o = output ? 1 : 0;
        // The key read first tells which pair of identities counts, and o picks the direction
        // within it. In the standalone program with 573 at 2, the output is key 582 + 1 = 583;
        // with any other value it is 569 + 1 = 570. A key never set reads as 0 and so takes the
        // ordinary pair.
        if (standalone)
            return QUuid(getProperty(getProperty(573).toInt() == 2 ? 582 + o : 569 + o).toString());
        return QUuid(getProperty(getProperty(521).toInt() == 2 ? 532 + o : 8 + o).toString());
    }
    int setProperty(int key, const QVariant& value) override
    {
        // Only writes through setProperty are recorded. Tests that prepare a state assign to
        // values directly, which keeps writes free of their own keys.
        writes.push_back(key);
        values[key] = value;
        return 0;
    }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream&) override { return 0; }
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override
    {
        // Counts how often the preferences were read again, which is how the tests see that a port
        // re-scan has run.
        ++reloads;
        return 0;
    }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }

    bool standalone;
    QMap<int, QVariant> values;
    std::vector<int> writes;
    int reloads = 0;
};

// A port pair of the component: opens the identities the system has, and is the port accessor.
class PortPair : public ConsoleTest::RecordingPortProxy, public IMIDIPortAccessor
{
public:
    explicit PortPair(System& system) : m_system(system) {}
    QUuid portIdentity(int direction) const override
    {
        // Direction 0 is the input and 1 the output; any other value gives the null identity
        // instead of reading past the array.
        return direction >= 0 && direction < 2 ? open[direction] : QUuid();
    }
    int selectPorts(const QUuid* identities, int) override
    {
        // An identity the system does not have is opened as null, and the call still returns 0. A
        // test therefore has to look at open to learn whether a port was really taken.
        for (int d = 0; d < 2; ++d)
            open[d] = known(identities[d], d == 1) ? identities[d] : QUuid();
        ++selections;
        return 0;
    }
    // Does nothing, because the pair is a member of Instance and is destroyed with it.
    void Release() override {}
    QUuid portIdentity(const QString&, bool) const override { return QUuid(); }
    QString portName(const QUuid& identity) const override
    {
        for (const QString& port : m_system.inputs + m_system.outputs)
            if (identityOf(port) == identity)
                return port;
        return QStringLiteral("<unknown port name>");
    }
    int numberOfPlugs(bool) const override { return 0; }
    QMap<QUuid, QString> plugs(bool) const override { return {}; }

    QUuid open[2];
    // Counts every call, also one that opened nothing, so 0 means that the pair was not touched at
    // all.
    int selections = 0;

private:
    bool known(const QUuid& identity, bool output) const
    {
        // A null identity is never known, whatever the system lists.
        for (const QString& port : output ? m_system.outputs : m_system.inputs)
            if (!identity.isNull() && identityOf(port) == identity)
                return true;
        return false;
    }
    System& m_system;
};

// The plug-in connection with an audio port list and the MIDI output it was given.
class Connection : public ConsoleTest::RecordingConnection
{
public:
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override
    {
        // The null pointer is the answer of a host that offers no audio port list, which is
        // different from an empty list. The vector stays owned by the connection.
        return audioPorts ? &ports : nullptr;
    }
    void setAudioPortList(const char** identifiers) override
    {
        // Keeps only the latest choice, always four entries, and copies the texts so they outlive
        // the caller's buffers. The MIDI outputs below are collected instead, which lets a test
        // see a repeated call.
        audioChoice.clear();
        for (int i = 0; i < 4; ++i)
            audioChoice.push_back(identifiers[i]);
    }
    void setMidiOutPort(const char* identifier) override { midiOut.push_back(identifier); }
    bool isAudioPortConnectNecessaryHost() override { return necessary; }

    bool audioPorts = true;
    bool necessary = true;
    std::vector<VSTiAudioPort::AudioPortInfo> ports;
    std::vector<std::string> audioChoice;
    std::vector<std::string> midiOut;
};

// One plug-in instance: memory API, preferences, both port pairs and the plug-in connection.
struct Instance
{
    Instance(System& system, bool standalone) : prefs(standalone), midi(system), editor(system)
    {
        // The preferences and the connection have to agree on the kind of host: Prefs::getGUID
        // reads other keys for the standalone program than for a plug-in.
        connection.hostType = standalone ? VSTHostType::kStandaloneHost : VSTHostType::kOtherHost;
    }
    // Null before instance() has made it and again after end(), which is how TearDown knows what
    // is left to release.
    R7QIMemAPI* api = nullptr;
    Prefs prefs;
    // Receives the ports numbered 1 of an instrument; the editor pair below receives those
    // numbered 4.
    PortPair midi;
    PortPair editor;
    Connection connection;
};

class Ports : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        ConsoleTest::MemApiTest::SetUp();
        // The fake link has to be in place before the first memory API is made, because the
        // port-name manager of each one comes from it. The former factory is kept for TearDown.
        m_previous = R7QDeviceLinkFactory::install(&ports);
    }
    void TearDown() override
    {
        // Instances go first, while the fake link can still take their managers back. Then the
        // calls still posted to this thread run, and only after that is the former factory put
        // back.
        for (auto& instance : m_instances)
            if (instance->api)
                release(instance->api);
        QCoreApplication::processEvents();
        R7QDeviceLinkFactory::install(m_previous);
        ConsoleTest::MemApiTest::TearDown();
    }
    Instance& instance(bool standalone = true)
    {
        // Held by pointer, so the reference returned here stays valid when a later instance makes
        // the vector grow. Tests keep two instances at once.
        m_instances.push_back(std::make_unique<Instance>(ports.system, standalone));
        Instance& one = *m_instances.back();
        one.api = make();
        // The connection is set before the port pairs are associated. Both pairs share one set of
        // preferences; 0 associates the MIDI pair and 1 the editor pair.
        one.api->MAPI_setVSTConnectInterface(&one.connection);
        (void)one.api->MAPI_associate(&one.midi, &one.prefs, 0, nullptr);
        (void)one.api->MAPI_associate(&one.editor, &one.prefs, 1, nullptr);
        // Tests that wait for a re-scan sit out this delay, so it adds directly to their running
        // time.
        one.api->setPortRescanDelay(100);
        return one;
    }
    void end(Instance& one)
    {
        // Ends the memory API in the middle of a test. The Instance itself stays in the list, so
        // its preferences and port pairs can still be read afterwards.
        release(one.api);
        one.api = nullptr;
    }

    // Declared before m_instances and therefore destroyed after it: the port pairs hold references
    // into ports.system.
    PortsDeviceLink ports;

private:
    R7QDeviceLinkFactory* m_previous = nullptr;
    std::vector<std::unique_ptr<Instance>> m_instances;
};

QUuid port(const char* name)
{
    return identityOf(QString::fromLatin1(name));
}

TEST_F(Ports, TwoFreshInstancesTakeTheFirstTwoCompleteInstrumentsAndOpenThem)
{
    // An entry whose name begins with "!" is passed over, so the first instance gets Tarnlow A
    // although this one is listed before it.
    ports.system.addInstrument(QStringLiteral("! Broken"));
    ports.system.addInstrument(QStringLiteral("Tarnlow A"));
    ports.system.addInstrument(QStringLiteral("Tarnlow B"));
    Instance& first = instance();
    Instance& second = instance();

    // The order matters: the first instance has chosen and opened its ports before the second
    // looks, so the second finds Tarnlow A in use and moves on to Tarnlow B.
    first.api->MAPI_reflectionMidiAudioPortPreferences(true);
    second.api->MAPI_reflectionMidiAudioPortPreferences(true);

    EXPECT_EQ(first.prefs.values.value(578).toString(), QStringLiteral("Tarnlow A"));
    EXPECT_EQ(first.editor.open[0], port("Tarnlow A Port4"));
    EXPECT_EQ(first.editor.open[1], port("Tarnlow A Port4"));
    EXPECT_EQ(first.midi.open[0], port("Tarnlow A Port1"));
    EXPECT_EQ(second.prefs.values.value(578).toString(), QStringLiteral("Tarnlow B"));
    EXPECT_EQ(second.editor.open[0], port("Tarnlow B Port4"));
    EXPECT_EQ(second.midi.open[1], port("Tarnlow B Port1"));
    EXPECT_TRUE(first.api->MAPI_isEditorPortConnection());
    EXPECT_TRUE(second.api->MAPI_isEditorPortConnection());

    // Both opened what was reserved for them: nothing stays reserved, nobody waits.
    const R7QIMemAPI::PortRegistry registry = R7QIMemAPI::portRegistry();
    EXPECT_TRUE(registry.reservedMIDI.isEmpty());
    EXPECT_TRUE(registry.waiting.isEmpty());
    // Two instances with two port pairs each, and an input and an output per pair: 2 * 2 * 2 = 8
    // entries.
    EXPECT_EQ(registry.usingMIDI.size(), 8);
}

TEST_F(Ports, WithOneInstrumentTheSecondStoresNullIdentitiesWaitsAndTakesItOnceTheFirstEnds)
{
    ports.system.addInstrument(QStringLiteral("Tarnlow A"));
    Instance& first = instance();
    Instance& second = instance();
    first.api->MAPI_reflectionMidiAudioPortPreferences(true);
    // The second finds the first's choice in the shared settings.
    for (int key : {569, 570, 574, 575})
        second.prefs.values[key] = first.prefs.values.value(key);
    // These keys hold the port names that belong to the identities copied above: 571 goes with
    // 569, and 576 with 574. Without them the second instance would not have the complete choice
    // of the first.
    for (int key : {571, 572, 576, 577})
        second.prefs.values[key] = first.prefs.values.value(key);

    // The only instrument is in use, so the second instance overwrites the copied identities with
    // null ones and joins the waiting list instead of opening the ports a second time.
    second.api->MAPI_reflectionMidiAudioPortPreferences(true);

    for (int key : {569, 570, 574, 575})
        EXPECT_TRUE(QUuid(second.prefs.values.value(key).toString()).isNull()) << key;
    EXPECT_FALSE(second.api->MAPI_isEditorPortConnection());
    EXPECT_EQ(R7QIMemAPI::portRegistry().waiting, QList<const R7QIMemAPI*>{second.api});

    int reconfigured = 0;
    const QMetaObject::Connection counting =
        QObject::connect(second.api->editorObject(), &R7QQObject::portReconfigured, [&] { ++reconfigured; });
    // Releasing the first instance frees its ports and sets off the re-scan of the waiting one. No
    // event has been processed yet, so the reload count checked next must still be 0.
    end(first);
    // The re-scan waits its delay on the GUI thread.
    EXPECT_EQ(second.prefs.reloads, 0);
    EXPECT_TRUE(ConsoleTest::processEventsUntil([&] { return second.prefs.reloads == 1; }));
    EXPECT_EQ(second.editor.open[0], port("Tarnlow A Port4"));
    EXPECT_EQ(second.editor.open[1], port("Tarnlow A Port4"));
    EXPECT_TRUE(second.api->MAPI_isEditorPortConnection());
    EXPECT_EQ(reconfigured, 1);
    // The slot refers to a local variable, while the second instance lives on until TearDown and
    // could still emit the signal then.
    QObject::disconnect(counting);
    EXPECT_TRUE(R7QIMemAPI::portRegistry().waiting.isEmpty());
}

TEST_F(Ports, ARescanAskedOffTheGuiThreadArmsItsTimerOnTheGuiThread)
{
    ports.system.addInstrument(QStringLiteral("Tarnlow A"));
    Instance& one = instance();
    // This thread runs the one call and ends; it has no event loop, so a timer started in it would
    // never fire. The re-scan can only arrive if the timer was moved to the GUI thread.
    QThread* worker = QThread::create([&] { one.api->MAPI_portRescan(); });
    worker->start();
    // The GUI thread is blocked here, so the re-scan request must return without waiting for it;
    // otherwise both threads would stand still.
    worker->wait();
    delete worker;
    EXPECT_TRUE(ConsoleTest::processEventsUntil([&] { return one.prefs.reloads == 1; }));
}

TEST_F(Ports, TheAutomaticSettingWritesItsKeysInTheOrderOfEachHost)
{
    struct Case
    {
        bool standalone;
        std::vector<int> keys;
    };
    // The whole sequence is compared, so an extra, missing or exchanged write fails. The keys that
    // Prefs::getGUID reads to choose its pair, 573 and 521, come first. In the standalone program
    // each identity is followed by its name, such as 569 by 571.
    const Case cases[] = {
        {true, {573, 569, 571, 570, 572, 574, 576, 575, 577, 578}},
        {false, {521, 12, 558, 522, 524, 523, 525, 526}},
    };
    for (const Case& c : cases)
    {
        // Each case starts with an empty system, and the kind of host is set before the instrument
        // is added, since addInstrument works out the output position from it.
        ports.system = System();
        ports.system.hostOrStandalone = c.standalone;
        ports.system.addInstrument(QStringLiteral("Tarnlow A"));
        Instance& one = instance(c.standalone);
        EXPECT_TRUE(one.api->MAPI_portPrefsAutoSettting());
        EXPECT_EQ(one.prefs.writes, c.keys) << c.standalone;
        if (!c.standalone)
        {
            EXPECT_EQ(one.prefs.values.value(558).toString(), QStringLiteral("host:Tarnlow A Port1"));
            // The host's output is reserved by its text identifier, in a list separate from the
            // identities of the MIDI ports.
            EXPECT_EQ(R7QIMemAPI::portRegistry().reservedVSTMIDI,
                      QStringList{QStringLiteral("host:Tarnlow A Port1")});
        }
        // Drops the reservations of this case, so the next one finds the instrument of the same
        // name free.
        end(one);
    }
}

TEST_F(Ports, InAHostTheMidiOutputGoesToThePlugInAndTheMidiPairIsLeftAlone)
{
    ports.system.hostOrStandalone = false;
    ports.system.addInstrument(QStringLiteral("Tarnlow A"));
    Instance& one = instance(false);
    one.api->MAPI_reflectionMidiAudioPortPreferences(true);
    EXPECT_EQ(one.connection.midiOut, std::vector<std::string>{"host:Tarnlow A Port1"});
    // Not even a selection of null identities may happen: in a host port 1 belongs to the plug-in
    // connection, and only the editor pair is opened.
    EXPECT_EQ(one.midi.selections, 0);
    EXPECT_EQ(one.editor.open[0], port("Tarnlow A Port4"));
    EXPECT_EQ(R7QIMemAPI::portRegistry().usingVSTMIDI, QStringList{QStringLiteral("host:Tarnlow A Port1")});
}

TEST_F(Ports, NoFreeInstrumentWritesNothing)
{
    ports.system.addInstrument(QStringLiteral("! Tarnlow A"));
    Instance& one = instance();
    EXPECT_FALSE(one.api->MAPI_portPrefsAutoSettting());
    // The search has to be decided before the first write. Otherwise the stored choice would be
    // half replaced when no instrument is free.
    EXPECT_TRUE(one.prefs.writes.empty());
}

TEST_F(Ports, ReservationsOfAnInstanceThatNeverOpenedItsPortsEndWithIt)
{
    ports.system.addInstrument(QStringLiteral("Tarnlow A"));
    Instance& first = instance();
    // The automatic setting only writes the preferences and reserves; nothing is opened before the
    // preferences are applied.
    ASSERT_TRUE(first.api->MAPI_portPrefsAutoSettting());
    // Port 1 and port 4, each as input and output, make 4 reservations.
    EXPECT_EQ(R7QIMemAPI::portRegistry().reservedMIDI.size(), 4);
    end(first);
    EXPECT_TRUE(R7QIMemAPI::portRegistry().reservedMIDI.isEmpty());

    // A later instance finds the instrument free.
    Instance& second = instance();
    EXPECT_TRUE(second.api->MAPI_portPrefsAutoSettting());
    EXPECT_EQ(second.prefs.values.value(578).toString(), QStringLiteral("Tarnlow A"));
}

TEST_F(Ports, CheckingOthersLeavesAnInstancesOwnReservationAndTakesAnothersAway)
{
    ports.system.addInstrument(QStringLiteral("Tarnlow A"));
    Instance& first = instance();
    Instance& second = instance();
    ASSERT_TRUE(first.api->MAPI_portPrefsAutoSettting());
    // Both instances now ask for the same four ports, but the reservations belong to the first.
    for (int key : {569, 570, 571, 572, 574, 575, 576, 577})
        second.prefs.values[key] = first.prefs.values.value(key);

    // With true, the ports held by other instances are checked. The first instance's own
    // reservation must not count against it, or it could never open what it has just chosen.
    EXPECT_EQ(first.api->MAPI_setPortsFromPreferences(true), 0);
    EXPECT_EQ(first.editor.open[0], port("Tarnlow A Port4"));
    EXPECT_EQ(second.api->MAPI_setPortsFromPreferences(true), 0);
    EXPECT_TRUE(second.editor.open[0].isNull());
    // The refusal also reaches the stored identity, which becomes null, so the second instance
    // does not ask for the same port again.
    EXPECT_TRUE(QUuid(second.prefs.values.value(574).toString()).isNull());
}

TEST_F(Ports, TheDeviceNumberFollowsThePreferencesAndMissingPreferencesFail)
{
    ports.system.addInstrument(QStringLiteral("Tarnlow A"));
    Instance& one = instance();
    one.prefs.values[0] = 9;
    EXPECT_EQ(one.api->MAPI_setPortsFromPreferences(), 0);
    // Preference 0 arrives at address 1/19, kDeviceNumber, as the plain value.
    EXPECT_EQ(one.api->MAPI_getIndParam(1, 19, 0, false, nullptr), 9);

    // Made without MAPI_associate, so it has no preferences: applying them returns an error code,
    // and the automatic setting just answers false.
    R7QIMemAPI* bare = make();
    EXPECT_EQ(bare->MAPI_setPortsFromPreferences(), static_cast<int>(0x80000008));
    EXPECT_FALSE(bare->MAPI_portPrefsAutoSettting());
}

TEST_F(Ports, AStoredPortThatIsPresentByNameIsFoundAndWrittenBack)
{
    ports.system.addInstrument(QStringLiteral("Tarnlow A"));
    Instance& one = instance();
    // A random identity that no port has. Only the name in 576 can lead to the port, whose present
    // identity is then stored in 574. The output has neither a known identity nor a listed name.
    one.prefs.values[574] = QUuid::createUuid().toString();
    one.prefs.values[576] = QStringLiteral("Tarnlow A Port4");
    one.prefs.values[575] = QUuid::createUuid().toString();
    one.prefs.values[577] = QStringLiteral("Gone");
    EXPECT_EQ(one.api->MAPI_setPortsFromPreferences(), 0);
    EXPECT_EQ(QUuid(one.prefs.values.value(574).toString()), port("Tarnlow A Port4"));
    EXPECT_EQ(one.editor.open[0], port("Tarnlow A Port4"));
    // The absent output stays stored as it was and opens nothing: the instance waits.
    EXPECT_TRUE(one.editor.open[1].isNull());
    // One missing direction is enough to wait: the input is open, and the instance is on the list
    // all the same.
    EXPECT_EQ(R7QIMemAPI::portRegistry().waiting, QList<const R7QIMemAPI*>{one.api});
}

// --- host connection --------------------------------------------------------------------------------------

VSTiAudioPort::AudioPortInfo audio(const char* name, const char* id)
{
    return {name, id};
}

TEST_F(Ports, TheInstrumentsAudioPortsSortFirstByUnitThenByPort)
{
    Instance& one = instance(false);
    std::vector<VSTiAudioPort::AudioPortInfo> host{
        audio("Tarnlow A(2) Main R", "a2r"), audio("Other In 1", "o1"), audio("Tarnlow A Main L", "a1l"),
        audio("Tarnlow A(2) Main L", "a2l"), audio("Not Assigned", "Not Assigned")};
    QStringList order;
    for (const auto& p : one.api->MAPI_getSortedAudioPortList(&host))
        order << QString::fromStdString(p.name);
    // "Not Assigned" stays in front, then come the units in order, and within unit 2 the left port
    // before the right one, although the host lists them the other way round. Ports of other
    // devices keep the end.
    EXPECT_EQ(order, (QStringList{"Not Assigned", "Tarnlow A Main L", "Tarnlow A(2) Main L",
                                  "Tarnlow A(2) Main R", "Other In 1"}));
    EXPECT_TRUE(one.api->MAPI_getSortedAudioPortList(nullptr).isEmpty());

    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    // A name without a number counts as unit 1. Unit numbers are compared as numbers: 3 comes
    // before 10, while as text "10" would sort first. Two foreign ports compare as equal.
    const Case cases[] = {
        {"Tarnlow B 3 Main L", "Tarnlow B Assignable R", 1}, // unit 3 after unit 1
        {"Tarnlow A Assignable L", "Tarnlow A Main R", 1},
        {"Tarnlow A Other", "Tarnlow A Assignable R", 1}, // not in the table: after it
        {"Mic", "Tarnlow A Main L", 1},
        {"Mic", "Line", 0},
        {"Tarnlow A(3) Main L", "Tarnlow A(10) Main L", -1},
    };
    for (const Case& c : cases)
    {
        const int result = compareAudioPort(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign is part of the rule, so any positive result is reduced to 1 and any
        // negative one to -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(one.api->MAPI_isMyAudioPort("Tarnlow B(2) Assignable L"));
    EXPECT_FALSE(one.api->MAPI_isMyAudioPort("Tarnlow C Main L"));
    EXPECT_FALSE(one.api->MAPI_isMyAudioPort(nullptr));
}

TEST_F(Ports, AStoredAudioPortIsFoundByIdentifierOrByItsRenamedTail)
{
    Instance& one = instance(false);
    std::vector<VSTiAudioPort::AudioPortInfo> host{audio("Main L", "dev|Tarnlow A Main L"),
                                                   audio("Main L 2", "dev2|Tarnlow A Main L 2")};
    EXPECT_EQ(one.api->getAudioInputPortFromIdentifier(&host, QStringLiteral("dev2|Tarnlow A Main L 2")), 1);
    // The part before the bar differs, so the text behind it decides, and there " - 2" counts the
    // same as " 2". The stored name with its number must not fall to the first port, whose name is
    // only its beginning.
    EXPECT_EQ(one.api->getAudioInputPortFromIdentifier(&host, QStringLiteral("old|Tarnlow A Main L - 2")), 1);
    // Without a bar the whole text is taken as the tail and matches that of entry 0. An empty
    // tail, as in the next case, matches nothing.
    EXPECT_EQ(one.api->getAudioInputPortFromIdentifier(&host, QStringLiteral("Tarnlow A Main L")), 0);
    EXPECT_EQ(one.api->getAudioInputPortFromIdentifier(&host, QStringLiteral("x|")), -1);
    EXPECT_EQ(one.api->getAudioInputPortFromIdentifier(nullptr, QStringLiteral("x")), -1);

    // The ready plug-in hands the host the four stored ports as it now names them.
    one.connection.ports = host;
    one.prefs.values[542] = QStringLiteral("old|Tarnlow A Main L - 2");
    one.prefs.values[544] = QStringLiteral("gone|Nothing");
    one.api->MAPI_reflectionMidiAudioPortPreferences(false);
    // The first slot carries the identifier the host uses now, not the stored one. A port that is
    // gone and the slots never stored are handed over as empty strings, so there are always four
    // entries.
    EXPECT_EQ(one.connection.audioChoice, (std::vector<std::string>{"dev2|Tarnlow A Main L 2", "", "", ""}));
}

TEST_F(Ports, AudioConnectionNeedsAStoredPortOfTheHostUnlessTheHostNeedsNone)
{
    Instance& one = instance(false);
    one.connection.ports = {audio("Main L", "id-1")};
    EXPECT_FALSE(one.api->MAPI_isAudioPortConnection());
    one.prefs.values[557] = QStringLiteral("id-1");
    EXPECT_TRUE(one.api->MAPI_isAudioPortConnection());
    // Identifiers are compared with their case, so a stored text that differs only in that is no
    // match.
    one.prefs.values[557] = QStringLiteral("ID-1");
    EXPECT_FALSE(one.api->MAPI_isAudioPortConnection());
    // A host that needs no audio connection counts as connected even without a port list and with
    // a stored port that matches nothing.
    one.connection.necessary = false;
    one.connection.audioPorts = false;
    EXPECT_TRUE(one.api->MAPI_isAudioPortConnection());
}

TEST_F(Ports, TheHostTypeAndTheEchoOfTheEditorsOwnVoiceChange)
{
    R7QIMemAPI* bare = make();
    // Without a plug-in connection the host type falls back to kOtherHost, and there is neither an
    // audio port list nor an editor connection.
    EXPECT_EQ(bare->MAPI_getVSTHostType(), VSTHostType::kOtherHost);
    EXPECT_EQ(bare->MAPI_getAudioPortList(), nullptr);
    EXPECT_FALSE(bare->MAPI_isEditorPortConnection());

    EXPECT_TRUE(bare->isExecuteVoiceChange(3));
    bare->stampVoiceChange(3);
    // The stamp swallows one change, the echo of the editor's own, and is used up by this query.
    // The next change for the same part is carried out again, so a later change made at the
    // instrument is not lost.
    EXPECT_FALSE(bare->isExecuteVoiceChange(3));
    EXPECT_TRUE(bare->isExecuteVoiceChange(3));
}

// --- the automatic sync without the editor window, its forced end, user voices from the host ------------

TEST_F(Ports, TheSyncWithoutTheWindowAskedOffTheGuiThreadStartsOnItWithTheSyncPreferences)
{
    Instance& one = instance(false);
    one.connection.necessary = false;
    int translucent = 0;
    QObject::connect(one.api->editorObject(), &R7QQObject::translucentScreenSync, [&] { ++translucent; });
    // Global on from the editor, current off from the instrument, voices on from the instrument; device 3.
    for (const auto& [key, value] : std::vector<std::pair<int, int>>{
             {566, 1}, {560, 1}, {561, 0}, {562, 0}, {563, 1}, {564, 1}, {565, 1}, {0, 3}})
        one.prefs.values[key] = value;

    int answer = -1;
    // A standard thread: its join orders the answer before the read in a way the thread sanitizer sees.
    std::thread worker([&] { answer = one.api->MAPI_VSTNoScreenSync(); });
    // The GUI thread waits here without processing events, so the call has to post its work and
    // return. Had it waited for the GUI thread, the join would never end.
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(ports.started.empty()); // nothing runs before the GUI thread takes the posted call
    ASSERT_TRUE(ConsoleTest::processEventsUntil([&] { return !ports.started.empty(); }));
    ASSERT_EQ(ports.started.size(), 1u);
    EXPECT_TRUE(ports.startedOnGuiThread.at(0));
    // Keys 560, 562 and 564 switch the three parts on, and the key after each gives its direction.
    // 560 = 1 with 561 = 0 becomes enabled and not from the instrument; 562 = 0 with 563 = 1
    // becomes disabled, with its direction still passed on.
    const auto& settings = ports.started.at(0);
    EXPECT_EQ((std::vector<bool>{settings.enabled[0], settings.enabled[1], settings.enabled[2]}),
              (std::vector<bool>{true, false, true}));
    EXPECT_EQ((std::vector<bool>{settings.fromInstrument[0], settings.fromInstrument[1],
                                 settings.fromInstrument[2]}),
              (std::vector<bool>{false, true, true}));
    EXPECT_EQ(settings.deviceNumber, 3);
    EXPECT_EQ(translucent, 1);

    // Automatic start off: nothing starts.
    one.prefs.values[566] = 0;
    // Switched off is no error: the call still returns 0, and the number of recorded starts stays
    // at 1.
    EXPECT_EQ(one.api->MAPI_VSTNoScreenSync(), 0);
    EXPECT_EQ(ports.started.size(), 1u);
}

TEST_F(Ports, AForcedEndStopsOnlyARunningSyncAndHasTheInstrumentKeepWhatItWasSent)
{
    Instance& one = instance(false);
    // The sync-ready flag is free: no sync runs.
    EXPECT_FALSE(one.api->MAPI_syncForcedEnd());
    EXPECT_FALSE(ports.log.contains("abort auto sync"));

    // Holding the sync-ready flag is what counts as a running sync, so taking it here is enough;
    // no real sync has to be started.
    ASSERT_TRUE(one.api->MAPI_trySetSyncReadyFlag());
    EXPECT_TRUE(one.api->MAPI_syncForcedEnd());
    EXPECT_GE(ports.log.position("abort auto sync"), 0);
    // The store request must follow the abort, so that the instrument keeps what it has received
    // once nothing more is sent to it.
    EXPECT_GT(ports.log.position("store to flash"), ports.log.position("abort auto sync"));

    // While the instrument is the one sending, it is not asked to store.
    ports.log.clear();
    ports.receiving = true;
    // True again, which shows that the first forced end left the flag taken; it is given back only
    // at the end of the test.
    EXPECT_TRUE(one.api->MAPI_syncForcedEnd());
    EXPECT_TRUE(ports.log.contains("abort auto sync"));
    EXPECT_FALSE(ports.log.contains("store to flash"));
    (void)one.api->MAPI_resetSyncReadyFlag();
}

TEST_F(Ports, AUserVoiceFromTheHostGoesIntoTheSelectedPartAndTheWaitEndsWithItsChange)
{
    Instance& one = instance(false);
    R7QIMemAPI* api = one.api;
    // kVoiceCommonParam8 (62) kAegAttackTime (5) of part 1's voice, stored as user voice 1 of bank 1.
    const int now = api->MAPI_getIndParam(62, 5, 0, false, nullptr);
    // Any value other than the present one will do, and this choice stays in range at the lower
    // end: 64 gives 63, and 0 gives 1.
    const int attack = now > 0 ? now - 1 : now + 1;
    ASSERT_EQ(api->MAPI_setIndParam(62, 5, 0, attack, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    ASSERT_EQ(api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0), 0);
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getBankVoiceParam(voice, VoiceBank::kNormalUser1, 0), 0);
    ASSERT_FALSE(voice.isEmpty());
    // Part 3 must not hold the value already, or the check after loading would pass without
    // anything having been loaded.
    ASSERT_NE(api->MAPI_getIndParam(62, 5, 2, false, nullptr), attack);

    // kEditorState (220) kSelectPart (9): part 3.
    ASSERT_EQ(api->MAPI_setIndParam(220, 9, 0, 2, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    EXPECT_EQ(api->MAPI_loadUserBankData(VoiceBank::kNormalUser1, 0, voice.constData(),
                                         static_cast<unsigned int>(voice.size()), true),
              0);
    EXPECT_EQ(api->MAPI_getIndParam(62, 5, 2, false, nullptr), attack);
    // The wait for the voice change is already over when the load returns. If it stayed pending,
    // the part would go on being treated as changing.
    EXPECT_FALSE(api->isPartVoiceChanging(2));

    // A bank that is none: refused, nothing pending.
    EXPECT_EQ(api->MAPI_loadUserBankData(static_cast<VoiceBank::Bank>(40), 0, voice.constData(),
                                         static_cast<unsigned int>(voice.size()), true),
              static_cast<int>(0x80000008u));
    EXPECT_EQ(api->MAPI_loadUserBankData(VoiceBank::kNormalUser1, 0, nullptr, 0, true),
              static_cast<int>(0x80000008u));
    // The refused loads must leave no wait behind, because no voice change would follow to end it.
    EXPECT_FALSE(api->isPartVoiceChanging(2));
}

} // namespace PortsTest
