// MIDI port preferences and the automatic port setting of the product memory API.
//
// Two port pairs lead to the instrument: the MIDI pair (proxy 0, the instrument's port 1) and the editor pair
// (proxy 1, its port 4). The preferences say which system ports they open; several instances of the plug-in
// in one process share a registry so that they do not take each other's instrument, and an instance that
// finds no free instrument waits until another one gives its ports back.
//
// Locks: the memory API's recursive mutex first, the process-wide port mutex inside it. The registry's lists
// are touched only under the port mutex. Waking a waiting instance only posts or arms a timer.
#include <QCoreApplication>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "MemAPISupport.h"
#include "memapi/ApiLock.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/IMidiPortNameManager.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "transport/MIDITransport.h"
#include "utilities/Helpers.h"

namespace r7q_ports
{

// Preference keys.
constexpr int kDeviceNumber = 0;
constexpr int kVstMidiOutName = 12;
// The kVst keys serve an instance inside a host, the others the standalone program. In both sets a
// port mode of 2 switches the MIDI pair to the Mode2 keys, and any other value to the plain ones.
// The automatic setting writes mode 0.
constexpr int kVstPortMode = 521;
constexpr int kVstEditorIn = 522;
constexpr int kVstEditorOut = 523;
constexpr int kVstEditorInName = 524;
constexpr int kVstEditorOutName = 525;
constexpr int kVstMerged = 526;
constexpr int kVstMode2Choice = 527;
constexpr int kVstMode2MidiOutName = 535;
constexpr int kVstMidiOut = 558;
constexpr int kVstMode2MidiOut = 559;
constexpr int kAutoSyncStart = EditorAddresses::kPrefAutoSyncStart;
constexpr int kMidiIn = 569;
constexpr int kMidiOut = 570;
constexpr int kMidiInName = 571;
constexpr int kMidiOutName = 572;
constexpr int kPortMode = 573;
constexpr int kEditorIn = 574;
constexpr int kEditorOut = 575;
constexpr int kEditorInName = 576;
constexpr int kEditorOutName = 577;
constexpr int kMerged = 578;
constexpr int kMode2Choice = 579;
constexpr int kMode2MidiIn = 582;
constexpr int kMode2MidiOut = 583;
constexpr int kMode2MidiInName = 584;
constexpr int kMode2MidiOutName = 585;

// kSystemParam8 kDeviceNumber, and the edit flags kAll and kMulti.
constexpr short kDeviceNumberParam = 19;
constexpr short kEditAll = 1;
constexpr short kEditMulti = 3;
constexpr unsigned int kAllBits = 0xFFFFFFFFu;

const char kNotAssigned[] = "Not Assigned";
// isUserPrefsPort compares the accessor's answer with this text to recognise an identity without a
// known port, so it has to match that answer exactly.
const char kUnknownPortName[] = "<unknown port name>";

// The settings store the re-scan reloads the preferences from.
const char kApplication[] = "TarnlowEditor";

// One registry entry and the instance it belongs to.
template <class T> struct Entry
{
    // The owner is only compared and never followed, and the entry does not own it.
    T value;
    const R7QIMemAPI* owner;
};

// The registry. g_portMutex guards every list.
QRecursiveMutex g_portMutex;
// The using lists hold the ports that instances have taken over from their preferences, the
// reserved lists those the automatic setting has picked but that are not taken over yet. The mutex
// has to be recursive: MAPI_portPrefsAutoSettting holds it while portPrefsAutoSettting_USB locks
// it again.
QList<Entry<QUuid>> g_portUsingMIDI;
QList<Entry<QUuid>> g_portReservedMIDI;
QList<Entry<QString>> g_portUsingVSTMIDI;
QList<Entry<QString>> g_portReservedVSTMIDI;
// Unlike the owners above, these pointers are called through when a port is given back, so an
// instance has to leave the list before it is destroyed. MAPI_releaseMidiPort takes it out.
QList<R7QIMemAPI*> g_waitingMemAPIList;

// Whether another instance than self has the value in the list.
template <class T> bool heldByOthers(const QList<Entry<T>>& list, const T& value, const R7QIMemAPI* self)
{
    // The instance's own entries do not count, so it can validate and take again a port it already
    // holds.
    return std::any_of(list.begin(), list.end(),
                       [&](const Entry<T>& entry) { return entry.owner != self && entry.value == value; });
}

// Removes the first entry of the value, the instance's own first; with ownOnly nothing else.
template <class T>
void removeFirst(QList<Entry<T>>& list, const T& value, const R7QIMemAPI* self, bool ownOnly)
{
    // Two passes, so that another instance's entry of the same value goes only when this instance
    // has none. Each call removes one entry at most, and a value entered twice keeps its second
    // entry.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].value == value && list[i].owner == self)
        {
            list.removeAt(i);
            return;
        }
    if (ownOnly)
        return;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].value == value)
        {
            list.removeAt(i);
            return;
        }
}

template <class T> void removeAllOf(QList<Entry<T>>& list, const R7QIMemAPI* self)
{
    list.removeIf([self](const Entry<T>& entry) { return entry.owner == self; });
}

QUuid identityOf(const IPrefsQuery& prefs, int key)
{
    // A missing or malformed text gives a null identity, which the callers treat as no port.
    return QUuid(prefs.getProperty(key).toString());
}

QString textOf(const IPrefsQuery& prefs, int key)
{
    return prefs.getProperty(key).toString();
}

bool isStandalone(const R7QIMemAPI& api)
{
    return api.MAPI_getVSTHostType() == VSTHostType::kStandaloneHost;
}

using EditorAddresses::kEditFlag;
using EditorAddresses::kSystemParam8;
} // namespace r7q_ports

using MemAPI::ApiLock;

// --- applying the preferences ---------------------------------------------------------------------------

int R7QIMemAPI::MAPI_setPortsFromPreferences()
{
    return MAPI_setPortsFromPreferences(false);
}

int R7QIMemAPI::MAPI_setPortsFromPreferences(bool checkOthers)
{
    namespace ports = r7q_ports;
    // Held over the ports and the device number together, so that other users of the memory API do
    // not come in between the two.
    ApiLock lock(apiMutex());
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs)
        return kFailure;
    (void)setMIDIPortsFromPref(checkOthers);
    (void)setEditorPortsFromPref(checkOthers);
    const unsigned int number = prefs->getProperty(ports::kDeviceNumber).toUInt();
    // The device number follows the preference, whose own change the host hears of: the model taking it
    // again (the setup panel re-opens the stored ports as it opens, over a device number a loaded document
    // or the instrument brought) is no change of the person's, and the host does not count it as one.
    beginTrialStep();
    (void)MAPI_setIndParam(ports::kSystemParam8, ports::kDeviceNumberParam, 0, static_cast<int>(number),
                           ports::kAllBits, ePostUpdate);
    // Closes the step opened above; the two calls belong together, with no return between them.
    endTrialStep();
    return kSuccess;
}

namespace r7q_ports
{
// Algorithm 2 step 3 for one stored port: the present port of that identity or name, unless another
// instance holds it (check-others); a change is written back. A port that is not present changes nothing.
void validate(const R7QIMemAPI& api, IMidiPortNameManager* manager, IPrefsQuery& prefs, QUuid& stored,
              const QString& name, bool output, bool checkOthers, int key)
{
    if (!manager)
        return;
    // A null answer means the port is not present now. The stored identity is then kept, so the
    // preference survives an instrument that is switched off or unplugged.
    QUuid valid = manager->getValidPortGUID(stored, name, output);
    if (valid.isNull())
        return;
    if (checkOthers)
    {
        // The reserved list counts too: another instance may have picked the port a moment ago
        // without having opened it yet.
        QMutexLocker lock(&g_portMutex);
        if (heldByOthers(g_portUsingMIDI, valid, &api) || heldByOthers(g_portReservedMIDI, valid, &api))
            valid = QUuid();
    }
    // A port held by another instance ends up here as a null identity, which is written to the
    // preference too. The name preference stays as it is, so a later pass can still find the port
    // by its name.
    if (valid != stored)
    {
        stored = valid;
        (void)prefs.setProperty(key, stored.toString());
    }
}
} // namespace r7q_ports

int R7QIMemAPI::setMIDIPortsFromPref(bool checkOthers)
{
    namespace ports = r7q_ports;
    IPrefsQuery* prefs = MAPI_prefs();
    if (ports::isStandalone(*this))
    {
        // Standalone, the MIDI pair is a pair of system ports opened through proxy 0. Inside a
        // host only an output is set, named by a text identifier and handed to
        // MAPI_setMidiOutPort.
        TMIDIProxyInOut* proxy = MAPI_ioProxy(0);
        if (!proxy || !prefs)
            return kFailure;
        QUuid identities[2] = {prefs->getGUID(false), prefs->getGUID(true)};
        const bool mode2 = prefs->getProperty(ports::kPortMode).toInt() == 2;
        const int nameKeys[2] = {mode2 ? ports::kMode2MidiInName : ports::kMidiInName,
                                 mode2 ? ports::kMode2MidiOutName : ports::kMidiOutName};
        const int identityKeys[2] = {mode2 ? ports::kMode2MidiIn : ports::kMidiIn,
                                     mode2 ? ports::kMode2MidiOut : ports::kMidiOut};
        // Direction 0 is the input and 1 the output, in the arrays here as well as in
        // m_portIdentities.
        for (int direction = 0; direction < 2; ++direction)
            ports::validate(*this, m_portNameManager, *prefs, identities[direction],
                            ports::textOf(*prefs, nameKeys[direction]), direction == 1, checkOthers,
                            identityKeys[direction]);
        const int result = proxy->selectPorts(identities, 0);
        // Runs after validation, so the registry gets the identities that were really passed to
        // the proxy and not the ones first read from the preferences.
        portChange(identities[0], identities[1], 0);
        return result;
    }

    if (!prefs)
        return kFailure;
    const bool mode2 = prefs->getProperty(ports::kVstPortMode).toInt() == 2;
    const int identifierKey = mode2 ? ports::kVstMode2MidiOut : ports::kVstMidiOut;
    const int nameKey = mode2 ? ports::kVstMode2MidiOutName : ports::kVstMidiOutName;
    QString stored = ports::textOf(*prefs, identifierKey);
    if (m_portNameManager)
    {
        QString valid =
            m_portNameManager->getValidVSTOutPortIdentifier(stored, ports::textOf(*prefs, nameKey));
        // As with the system ports, an empty answer keeps the stored identifier, while a port held
        // by another instance is cleared and that empty text is written back.
        if (!valid.isEmpty())
        {
            if (checkOthers)
            {
                QMutexLocker lock(&ports::g_portMutex);
                if (ports::heldByOthers(ports::g_portUsingVSTMIDI, valid, this) ||
                    ports::heldByOthers(ports::g_portReservedVSTMIDI, valid, this))
                    valid.clear();
            }
            if (valid != stored)
            {
                stored = valid;
                (void)prefs->setProperty(identifierKey, stored);
            }
        }
    }
    if (!stored.isEmpty())
    {
        const QByteArray text = stored.toLocal8Bit();
        MAPI_setMidiOutPort(text.constData());
        vstPortChange(stored);
    }
    else
    {
        MAPI_setMidiOutPort("");
        // A null string and not the stored text, which may be empty without being null:
        // vstPortChange tests isNull() and would enter an empty identifier as a port in use.
        vstPortChange(QString());
    }
    return kSuccess;
}

int R7QIMemAPI::setEditorPortsFromPref(bool checkOthers)
{
    namespace ports = r7q_ports;
    TMIDIProxyInOut* proxy = MAPI_ioProxy(1);
    IPrefsQuery* prefs = MAPI_prefs();
    if (!proxy || !prefs)
        return kFailure;
    const bool standalone = ports::isStandalone(*this);
    // The editor pair goes through proxy 1 in both kinds of host and has no separate keys for port
    // mode 2.
    const int identityKeys[2] = {standalone ? ports::kEditorIn : ports::kVstEditorIn,
                                 standalone ? ports::kEditorOut : ports::kVstEditorOut};
    const int nameKeys[2] = {standalone ? ports::kEditorInName : ports::kVstEditorInName,
                             standalone ? ports::kEditorOutName : ports::kVstEditorOutName};
    QUuid identities[2];
    for (int direction = 0; direction < 2; ++direction)
    {
        identities[direction] = ports::identityOf(*prefs, identityKeys[direction]);
        ports::validate(*this, m_portNameManager, *prefs, identities[direction],
                        ports::textOf(*prefs, nameKeys[direction]), direction == 1, checkOthers,
                        identityKeys[direction]);
    }
    (void)proxy->selectPorts(identities, 1);
    portChange(identities[0], identities[1], 1);
    // Has to follow selectPorts, because it asks whether the editor connection now stands and puts
    // the instance on the waiting list or takes it off accordingly.
    updateGlMemAPIList();
    return kSuccess;
}

// --- the registry ---------------------------------------------------------------------------------------

void R7QIMemAPI::portChange(const QUuid& input, const QUuid& output, int pair)
{
    namespace ports = r7q_ports;
    if (pair < 0 || pair > 1)
        return;
    QMutexLocker lock(&ports::g_portMutex);
    const QUuid identities[2] = {input, output};
    // For each direction the old port leaves the using list, the new one enters it, and the
    // reservation that led to it ends. The mutex is held across both directions, so no other
    // instance sees a half-changed pair.
    for (int direction = 0; direction < 2; ++direction)
    {
        QUuid& current = m_portIdentities[pair][direction];
        // Restricted to the instance's own entry: another instance may have the same port in the
        // list, and its entry has to stay.
        ports::removeFirst(ports::g_portUsingMIDI, current, this, true);
        if (!identities[direction].isNull())
            ports::g_portUsingMIDI.append({identities[direction], this});
        // Remembered for the next change, which finds the entry to remove by this value. It must
        // be set after the removal above, or the old port would stay listed.
        current = identities[direction];
        ports::removeFirst(ports::g_portReservedMIDI, identities[direction], this, false);
    }
}

void R7QIMemAPI::vstPortChange(const QString& identifier)
{
    namespace ports = r7q_ports;
    QMutexLocker lock(&ports::g_portMutex);
    // The same sequence as in portChange, for the one host output: the own old entry goes, a port
    // that is not null is entered, and the reservation ends.
    ports::removeFirst(ports::g_portUsingVSTMIDI, m_hostPortName, this, true);
    if (!identifier.isNull())
        ports::g_portUsingVSTMIDI.append({identifier, this});
    m_hostPortName = identifier;
    ports::removeFirst(ports::g_portReservedVSTMIDI, identifier, this, false);
}

bool R7QIMemAPI::isUsingReservedPort(const QUuid& midiIn, const QUuid& editorIn, const QUuid& midiOut,
                                     const QUuid& editorOut, const QString& hostOut) const
{
    namespace ports = r7q_ports;
    // Answers true when the ports are free, that is, when no other instance uses or has reserved
    // one of them. Ports held by this instance do not stand in the way. The caller has to hold the
    // port mutex, since the lists are read here without locking.
    auto taken = [this](const QUuid& identity)
    {
        return ports::heldByOthers(ports::g_portUsingMIDI, identity, this) ||
               ports::heldByOthers(ports::g_portReservedMIDI, identity, this);
    };
    if (ports::isStandalone(*this))
        return !(taken(midiIn) || taken(editorIn) || taken(midiOut) || taken(editorOut));
    // Inside a host the two MIDI identities are not looked at; the host output's identifier takes
    // their place beside the editor pair.
    if (ports::heldByOthers(ports::g_portUsingVSTMIDI, hostOut, this) ||
        ports::heldByOthers(ports::g_portReservedVSTMIDI, hostOut, this))
        return false;
    return !(taken(editorIn) || taken(editorOut));
}

void R7QIMemAPI::addToGlMemAPIList()
{
    QMutexLocker lock(&r7q_ports::g_portMutex);
    // Entered once only, because removeFromGlMemAPIList removes a single entry. An instance
    // already waiting keeps its place in the queue.
    if (!r7q_ports::g_waitingMemAPIList.contains(this))
        r7q_ports::g_waitingMemAPIList.append(this);
}

void R7QIMemAPI::removeFromGlMemAPIList()
{
    QMutexLocker lock(&r7q_ports::g_portMutex);
    r7q_ports::g_waitingMemAPIList.removeOne(this);
}

// The editor connection alone decides: an instance whose MIDI pair is open but whose editor pair
// is not still waits for an instrument.
void R7QIMemAPI::updateGlMemAPIList()
{
    if (MAPI_isEditorPortConnection())
        removeFromGlMemAPIList();
    else
        addToGlMemAPIList();
}

QUuid R7QIMemAPI::currentPortIdentity(int pair, int direction) const
{
    // Indices outside the pairs and directions give a null identity, the same answer as for a port
    // that is not set.
    if (pair < 0 || pair > 1 || direction < 0 || direction > 1)
        return QUuid();
    QMutexLocker lock(&r7q_ports::g_portMutex);
    return m_portIdentities[pair][direction];
}

R7QIMemAPI::PortRegistry R7QIMemAPI::portRegistry()
{
    namespace ports = r7q_ports;
    // Copies the lists under one lock, so that they fit together. The copy is a snapshot and does
    // not follow later changes; the waiting instances in it are plain pointers that keep nothing
    // alive.
    QMutexLocker lock(&ports::g_portMutex);
    PortRegistry copy;
    for (const auto& entry : ports::g_portUsingMIDI)
        copy.usingMIDI.append(entry.value);
    for (const auto& entry : ports::g_portReservedMIDI)
        copy.reservedMIDI.append(entry.value);
    for (const auto& entry : ports::g_portUsingVSTMIDI)
        copy.usingVSTMIDI.append(entry.value);
    for (const auto& entry : ports::g_portReservedVSTMIDI)
        copy.reservedVSTMIDI.append(entry.value);
    for (const R7QIMemAPI* api : ports::g_waitingMemAPIList)
        copy.waiting.append(api);
    return copy;
}

void R7QIMemAPI::MAPI_releaseMidiPort()
{
    namespace ports = r7q_ports;
    R7QIMemAPI* next = nullptr;
    {
        QMutexLocker lock(&ports::g_portMutex);
        for (auto& pair : m_portIdentities)
            for (const QUuid& identity : pair)
                ports::removeFirst(ports::g_portUsingMIDI, identity, this, true);
        ports::removeFirst(ports::g_portUsingVSTMIDI, m_hostPortName, this, true);
        // Reservations made for this instance that it never opened end with it.
        ports::removeAllOf(ports::g_portReservedMIDI, this);
        ports::removeAllOf(ports::g_portReservedVSTMIDI, this);
        ports::removeAllOf(ports::g_portUsingMIDI, this);
        ports::removeAllOf(ports::g_portUsingVSTMIDI, this);
        // Taken off before the next one is chosen, or an instance that gives its ports back while
        // waiting could wake itself.
        ports::g_waitingMemAPIList.removeOne(this);
        // The longest waiting instance is served first, and one for each release: with A, B and C
        // waiting, A is woken and B moves to the front. If A still gets no editor connection,
        // setting its ports puts it back at the end.
        if (!ports::g_waitingMemAPIList.isEmpty())
            next = ports::g_waitingMemAPIList.takeFirst();
        // The waiting instance's re-scan only posts or arms a timer: no lock of that instance is taken.
        if (next)
            next->MAPI_portRescan();
    }
}

bool R7QIMemAPI::MAPI_syncForcedEnd()
{
    ApiLock lock(apiMutex());
    // Returns false when there is nothing to end: the sync is already ready, no automatic sync
    // exists, or there is no device link.
    if (m_syncReady.load() || !m_autoSync || !m_deviceLink)
        return false;
    m_deviceLink->abortAutoSync(m_autoSync);
    // The instrument keeps what it received before the end, unless it was sending.
    if (R7QAssistant* product = MAPI_getR7QAssistant(); product && !product->isBulkReceive())
        (void)product->sendStoreToFlash();
    return true;
}

// --- the automatic setting ------------------------------------------------------------------------------

bool R7QIMemAPI::portPrefsAlreadySet() const
{
    namespace ports = r7q_ports;
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs)
        return false;
    const bool standalone = ports::isStandalone(*this);
    // Only the keys of the mode in force are looked at, so ports stored for the other mode do not
    // count as set.
    const int mode = prefs->getProperty(standalone ? ports::kPortMode : ports::kVstPortMode).toInt();
    if (mode == 2)
    {
        // One stored port or a nonzero choice is enough. Stored names are not looked at, so a name
        // without an identity counts as not set.
        if (standalone)
            return !ports::identityOf(*prefs, ports::kMode2MidiIn).isNull() ||
                   !ports::identityOf(*prefs, ports::kMode2MidiOut).isNull() ||
                   prefs->getProperty(ports::kMode2Choice).toULongLong() != 0;
        return !ports::textOf(*prefs, ports::kVstMode2MidiOut).isEmpty() ||
               prefs->getProperty(ports::kVstMode2Choice).toULongLong() != 0;
    }
    if (standalone)
        return !prefs->getGUID(false).isNull() || !prefs->getGUID(true).isNull() ||
               !ports::identityOf(*prefs, ports::kEditorIn).isNull() ||
               !ports::identityOf(*prefs, ports::kEditorOut).isNull();
    if (!ports::textOf(*prefs, ports::kVstMidiOut).isEmpty())
        return true;
    return !ports::identityOf(*prefs, ports::kVstEditorIn).isNull() ||
           !ports::identityOf(*prefs, ports::kVstEditorOut).isNull();
}

bool R7QIMemAPI::isUserPrefsPort() const
{
    namespace ports = r7q_ports;
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs)
        return false;
    // The port names come from proxy 0 even though the identities checked below belong to the
    // editor pair. Without that accessor the answer is false.
    const auto* accessor = dynamic_cast<const IMIDIPortAccessor*>(MAPI_ioProxy(0));
    if (!accessor)
        return false;
    const bool standalone = ports::isStandalone(*this);
    const int identityKeys[2] = {standalone ? ports::kEditorIn : ports::kVstEditorIn,
                                 standalone ? ports::kEditorOut : ports::kVstEditorOut};
    const int nameKeys[2] = {standalone ? ports::kEditorInName : ports::kVstEditorInName,
                             standalone ? ports::kEditorOutName : ports::kVstEditorOutName};
    for (int direction = 0; direction < 2; ++direction)
    {
        const QUuid identity = ports::identityOf(*prefs, identityKeys[direction]);
        // A port counts as missing only when its identity is unknown and its stored name is not in
        // the current list either. One missing direction makes the whole answer false.
        if (accessor->portName(identity) == QLatin1String(ports::kUnknownPortName) &&
            findPortGUID(ports::textOf(*prefs, nameKeys[direction]), direction == 1).isNull())
            return false;
    }
    return true;
}

QUuid R7QIMemAPI::findPortGUID(const QString& name, bool output) const
{
    if (!m_portNameManager)
        return QUuid();
    // With several ports of the same name the first one is taken. The position in the name list is
    // also the index getPortGUID expects, so both have to come from the same state of the manager.
    const int index = static_cast<int>(m_portNameManager->getPortNameList(output).indexOf(name));
    return index < 0 ? QUuid() : m_portNameManager->getPortGUID(index, output);
}

QString R7QIMemAPI::findVSTOutPortIdentifier(const QString& name) const
{
    if (!m_portNameManager)
        return QString();
    const int index = static_cast<int>(m_portNameManager->getVSTOutPortNameList().indexOf(name));
    // Null when the name is not listed, and also without a manager.
    return index < 0 ? QString() : m_portNameManager->getVSTOutPortIdentifier(index);
}

bool R7QIMemAPI::portPrefsAutoSettting_USB()
{
    namespace ports = r7q_ports;
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs || !m_portNameManager)
        return false;
    // Held from the first check to the last reservation. Otherwise two instances could both find
    // the same instrument free and both pick it.
    QMutexLocker lock(&ports::g_portMutex);
    IMidiPortNameManager& manager = *m_portNameManager;
    const QStringList merged = manager.getMergedPortNameList();
    const QStringList inputs = manager.getPortNameList(false);
    const QStringList outputs = manager.getPortNameList(true);
    const QStringList hostOutputs = manager.getVSTOutPortNameList();
    const bool standalone = ports::isStandalone(*this);
    // Built once and kept for later calls. Entries beginning with an exclamation mark and a space
    // are passed over.
    static const QRegularExpression incomplete(QRegularExpression::anchoredPattern(QStringLiteral("^! .*")));

    // The first entry whose ports are all free wins, so the order of the merged list decides which
    // instrument an instance gets.
    for (int i = 0; i < merged.size(); ++i)
    {
        const QString& entry = merged[i];
        if (entry == QLatin1String(ports::kNotAssigned) || incomplete.match(entry).hasMatch())
            continue;
        // Each port: its name (invalid when missing) and identity (null when missing).
        struct Port
        {
            QVariant name;
            QUuid identity;
        };
        auto take = [&](int index, bool output) -> Port
        {
            const QStringList& list = output ? outputs : inputs;
            // An index outside the list, such as -1, gives a port with an invalid name and a null
            // identity. The entry remains a candidate.
            if (index < 0 || index >= list.size())
                return {};
            return {list[index], manager.getPortGUID(index, output)};
        };
        const Port midiIn = standalone ? take(manager.getInputPort1FromMergedPort(i), false) : Port{};
        Port midiOut;
        QVariant hostName;
        QString hostIdentifier;
        const int midiOutIndex = manager.getOutputPort1FromMergedPort(i);
        if (standalone)
            midiOut = take(midiOutIndex, true);
        else if (midiOutIndex >= 0 && midiOutIndex < hostOutputs.size())
        {
            // The host output has no identity, only a name and an identifier, so midiOut stays
            // empty in this branch.
            hostName = hostOutputs[midiOutIndex];
            hostIdentifier = manager.getVSTOutPortIdentifier(midiOutIndex);
        }
        const Port editorIn = take(manager.getInputPort4FromMergedPort(i), false);
        const Port editorOut = take(manager.getOutputPort4FromMergedPort(i), true);
        if (!isUsingReservedPort(midiIn.identity, editorIn.identity, midiOut.identity, editorOut.identity,
                                 hostIdentifier))
            continue;

        if (standalone)
        {
            (void)prefs->setProperty(ports::kPortMode, 0);
            (void)prefs->setProperty(ports::kMidiIn, midiIn.identity.toString());
            (void)prefs->setProperty(ports::kMidiInName, midiIn.name);
            (void)prefs->setProperty(ports::kMidiOut, midiOut.identity.toString());
            (void)prefs->setProperty(ports::kMidiOutName, midiOut.name);
            (void)prefs->setProperty(ports::kEditorIn, editorIn.identity.toString());
            (void)prefs->setProperty(ports::kEditorInName, editorIn.name);
            (void)prefs->setProperty(ports::kEditorOut, editorOut.identity.toString());
            (void)prefs->setProperty(ports::kEditorOutName, editorOut.name);
            (void)prefs->setProperty(ports::kMerged, entry);
            // Reserved at once, before the ports are opened, so that the next instance's search
            // passes them over. portChange ends the reservation as it enters the port as used, and
            // MAPI_releaseMidiPort ends those that were never opened.
            ports::g_portReservedMIDI.append({midiIn.identity, this});
            ports::g_portReservedMIDI.append({midiOut.identity, this});
        }
        else
        {
            (void)prefs->setProperty(ports::kVstPortMode, 0);
            (void)prefs->setProperty(ports::kVstMidiOutName, hostName);
            (void)prefs->setProperty(ports::kVstMidiOut, hostIdentifier);
            (void)prefs->setProperty(ports::kVstEditorIn, editorIn.identity.toString());
            (void)prefs->setProperty(ports::kVstEditorInName, editorIn.name);
            (void)prefs->setProperty(ports::kVstEditorOut, editorOut.identity.toString());
            (void)prefs->setProperty(ports::kVstEditorOutName, editorOut.name);
            (void)prefs->setProperty(ports::kVstMerged, entry);
            ports::g_portReservedVSTMIDI.append({hostIdentifier, this});
        }
        // The editor pair is reserved in both kinds of host, as both reach it through system
        // ports.
        ports::g_portReservedMIDI.append({editorIn.identity, this});
        ports::g_portReservedMIDI.append({editorOut.identity, this});
        return true;
    }
    return false;
}

bool R7QIMemAPI::MAPI_portPrefsAutoSettting()
{
    namespace ports = r7q_ports;
    ApiLock lock(apiMutex());
    // Refreshes the port lists first, since the presence checks and the search below work from
    // them.
    if (m_portNameManager)
        m_portNameManager->renew();
    if (!MAPI_prefs())
        return false;
    // Taken after the memory API's mutex, in the order all code here has to keep, and held so that
    // the emptiness test and the search see the same registry.
    QMutexLocker portLock(&ports::g_portMutex);
    // Stored preferences can be kept only while the registry is empty. As soon as an instance uses
    // or has reserved a port, the search runs whatever is stored, so that a second instance does
    // not open the first one's instrument.
    if (ports::g_portUsingMIDI.isEmpty() && ports::g_portReservedMIDI.isEmpty() && portPrefsAlreadySet())
    {
        // Even stored ports are replaced when the document is fresh, carries no edit flag and a
        // stored editor port can no longer be found. If one of the three fails, the preferences
        // stay and the answer is false.
        const bool untouched = m_editor && m_editor->freshDocument() &&
                               MAPI_getIndParam(ports::kEditFlag, ports::kEditAll, 0, false, nullptr) == 0 &&
                               !isUserPrefsPort();
        if (!untouched)
            return false;
    }
    return portPrefsAutoSettting_USB();
}

void R7QIMemAPI::MAPI_reflectionMidiAudioPortPreferences(bool autoSet)
{
    namespace ports = r7q_ports;
    bool checkOthers = false;
    // When the automatic setting chose ports, they are free and reserved for this instance, so no
    // check is needed. When it chose none, the stored ports may belong to another instance and are
    // checked as they are applied.
    if (autoSet)
        checkOthers = !MAPI_portPrefsAutoSettting();
    else if (m_portNameManager)
        m_portNameManager->renew();
    (void)MAPI_setIndParam(ports::kEditFlag, ports::kEditAll, 0, 0, ports::kAllBits, ePostUpdate);
    (void)MAPI_setIndParam(ports::kEditFlag, ports::kEditMulti, 0, 0, ports::kAllBits, ePostUpdate);
    (void)MAPI_setPortsFromPreferences(checkOthers);

    if (IPrefsQuery* prefs = MAPI_prefs())
        r7q_support::setAudioPortsFromPreferences(*this, *prefs);
}

// --- the re-scan ----------------------------------------------------------------------------------------

void R7QIMemAPI::MAPI_portRescan()
{
    // Without the companion object there is no receiver for the timer or the event, and the
    // request is dropped.
    if (!m_editor)
        return;
    if (NS_Utilities::mainThreadRunning())
    {
        // The delay puts the re-scan off until after the current call. This matters to
        // MAPI_releaseMidiPort, which calls in here with the port mutex held.
        QTimer::singleShot(m_portRescanDelayMs.load(), m_editor, SLOT(portRescan()));
        return;
    }
    (void)CAppServer::postMarshallEvent(new TMarshallEvent(m_editor, &R7QIMemAPI::portRescan_bridge));
}

void R7QIMemAPI::portRescan_bridge(QObject* object)
{
    // The object arrives as a plain QObject, so both casts are checked: another kind of object, or
    // a companion of another memory API, ends the request quietly. Otherwise the bridge starts
    // MAPI_portRescan again, which can then arm the timer.
    auto* companion = qobject_cast<ModelServiceQObject*>(object);
    if (!companion)
        return;
    if (auto* api = dynamic_cast<R7QIMemAPI*>(companion->memAPI()))
        api->MAPI_portRescan();
}

void R7QIMemAPI::MAPI_doPortRescan()
{
    namespace ports = r7q_ports;
    IPrefsQuery* prefs = MAPI_prefs();
    // Checked here and not when the re-scan was requested, because the instance may have begun to
    // close while the timer ran.
    if (MAPI_closingDown(false) == kSuccess || !prefs)
        return;
    {
        // Reloads the preferences from the user's settings store, so that ports saved there since
        // this instance last read them take effect. This has to come before the ports are applied
        // below.
        QSettings settings(QSettings::UserScope, QLatin1String(NS_Utilities::settingsOrganization()),
                           QLatin1String(ports::kApplication));
        (void)prefs->getDefaultPreferences(settings);
    }
    // Passing false applies the reloaded ports as they are, without a new automatic search and
    // without the check against other instances.
    MAPI_reflectionMidiAudioPortPreferences(false);
    // Without an editor connection nothing is announced or synchronised. Applying the ports has
    // already run updateGlMemAPIList, which leaves the instance waiting for the next release.
    if (!MAPI_isEditorPortConnection())
        return;
    if (m_editor)
        emit m_editor->portReconfigured();
    QWidget* main = nullptr;
    IClientServices* services = MAPI_cs();
    // The sync dialog needs a main widget. Without client services or a widget, as when the
    // plug-in's window is not there, the synchronisation runs without a screen.
    if (services && services->CS_mainWidget(&main) == kSuccess && main)
        (void)MAPI_openSyncDialog(prefs->getProperty(ports::kAutoSyncStart).toInt() != 0, true, true);
    else
        (void)MAPI_VSTNoScreenSync();
}
