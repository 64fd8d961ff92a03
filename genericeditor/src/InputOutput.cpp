/*
 * Gives the system's MIDI ports ids that outlast rescans and restarts, and connects a chosen input
 * and output to the editor's memory API. A scan matches the endpoints against lists in the
 * settings and fills m_present, from which come the C port lists and the plug maps that selection
 * and accessor calls search. Selected ports are opened through the transport; write sends to it,
 * and read passes received bytes to the API. When ports change, the notification sink scans first
 * and selects again afterwards. Where both locks are needed, m_selectMutex is taken before
 * m_tableMutex.
 */
#include "genericeditor/InputOutput.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/EditorPrefs.h"
#include "genericeditor/Settings.h"
#include "memapi/IMemAPI.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiServices.h"
#include "r7q/R7QIMemAPI.h"
#include "transport/MacMIDI.h"
#include "transport/PortAccessor.h"
#include "utilities/Helpers.h"

namespace InputOutput
{

const char kUnknownPortName[] = "<unknown port name>";

// The port number in front of a port value "n;identity"; 0 when there is none.
std::uint64_t numberOf(const QString& value)
{
    // "3;Synth" gives 3. Empty parts are skipped, so "3;" has a single part and gives 0, as does a
    // first part that is not a number. Real ports count from 1, which leaves 0 free to mean no
    // port.
    const QStringList parts = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts.first().toULongLong() : 0;
}

// An id in canonical byte order, and back.
CFUUIDBytes bytesOf(const QUuid& id)
{
    CFUUIDBytes bytes{};
    const QByteArray rfc = id.toRfc4122();
    std::memcpy(bytes.bytes, rfc.constData(), sizeof bytes.bytes);
    return bytes;
}

QUuid idOf(const CFUUIDBytes& bytes)
{
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes.bytes), sizeof bytes.bytes));
}

// The identity stored in a names-list entry: everything after the first ";", without the direction's tag at
// its end. Null when the entry has no ";".
QString storedIdentity(const QString& entry, const QString& tag)
{
    // Only the first ";" separates, so an identity may itself contain semicolons. With the input
    // tag, "1;Synth<[Inp]>" gives "Synth"; the number is dropped because it may have changed since
    // the entry was written.
    const qsizetype separator = entry.indexOf(QLatin1Char(';'));
    if (separator < 0)
        return QString();
    QString identity = entry.mid(separator + 1);
    if (identity.endsWith(tag))
        identity.chop(tag.size());
    return identity;
}

} // namespace InputOutput

// --- construction ----------------------------------------------------------------------------------------

TInputOutput::TInputOutput(CompIMPInitialise* owner, IMPAsyncOutput*, int index)
    : m_owner(owner), m_index(index)
{
    // The transport reaches the port tables through the accessor face passed here. The destructor
    // gives this instance back with Release.
    m_transport = MIDITransportInstance(static_cast<IMIDIPortAccessor*>(this));
    updatePortInformation();
}

TInputOutput::~TInputOutput()
{
    {
        // Connections are closed while the transport is still held. releasePort takes m_tableMutex
        // itself, so the destructor locks the tables only after this block.
        std::lock_guard select(m_selectMutex);
        releasePort(m_selections[1], 0, 0);
        releasePort(m_selections[0], 0, 0);
    }
    if (m_transport)
        m_transport->Release();
    m_transport = nullptr;
    std::lock_guard tables(m_tableMutex);
    for (int direction = 0; direction < 2; ++direction)
    {
        freePortList(m_portLists[direction]);
        m_selections[direction].port = 0;
        m_plugs[direction].clear();
    }
}

void TInputOutput::Release()
{
    delete this;
}

// The release store pairs with the acquire loads in read and write: a thread that sees the pointer
// also sees what was set up before connect was called.
void TInputOutput::connect(IMemAPI* api)
{
    m_memApi.store(api, std::memory_order_release);
}

void TInputOutput::disconnect()
{
    // Cleared before the input is closed, so that a read starting from now on finds no API and
    // returns 0. Output stops as well, because write checks the same pointer.
    m_memApi.store(nullptr, std::memory_order_release);
    std::lock_guard select(m_selectMutex);
    bool open = false;
    {
        // The table lock covers only the change of state. It is dropped before the close, which
        // can wait, so that portName or plugs can still be answered meanwhile.
        std::lock_guard tables(m_tableMutex);
        open = m_selections[0].open;
        m_selections[0].open = false;
        m_selections[0].port = 0;
    }
    // The transport's close waits for a read under way.
    if (open && m_transport)
        m_transport->closeInput();
    // With no endpoint remembered and the selection marked as not open, selecting the same id
    // again makes a new connection.
    m_endpoints[0] = 0;
}

QString TInputOutput::namesKey(int direction)
{
    return direction ? QStringLiteral("/preferences/SystemPorts/Output/portNames")
                     : QStringLiteral("/preferences/SystemPorts/Input/portNames");
}

QString TInputOutput::idsKey(int direction)
{
    return direction ? QStringLiteral("/preferences/SystemPorts/Output/portIds")
                     : QStringLiteral("/preferences/SystemPorts/Input/portIds");
}

QString TInputOutput::tag(int direction)
{
    return direction ? QStringLiteral("<[Out]>") : QStringLiteral("<[Inp]>");
}

// Makes a zero-terminated UTF-16 copy with malloc, which the owner must release with free, as
// freePortList does. Five units take 12 bytes with the terminator; an empty text still gives a
// valid string of one zero unit. Returns null when memory runs out.
unsigned short* TInputOutput::PrivateCreateOLEString(const QString& text)
{
    const std::size_t units = static_cast<std::size_t>(text.size());
    auto* copy = static_cast<unsigned short*>(std::malloc((units + 1) * sizeof(unsigned short)));
    if (!copy)
        return nullptr;
    if (units)
        std::memcpy(copy, text.utf16(), units * sizeof(unsigned short));
    copy[units] = 0;
    return copy;
}

// --- scanning --------------------------------------------------------------------------------------------

QString TInputOutput::identifierForIndex(int direction, int index) const
{
    return MIDIEndpointIdentity(direction != 0, index);
}

// The MIDI layer names endpoints from its own side: its destinations are the editor's outputs and
// its sources the editor's inputs.
int TInputOutput::getNumPorts(int direction) const
{
    return direction ? MIDIGetNumberOfDestinations() : MIDIGetNumberOfSources();
}

// Scans both directions and pairs each port that has an identity with a stored or new id. Say the
// settings hold "1;Synth<[Inp]>" with id A and Synth is now the second source: m_present gets A
// with "2;Synth", while the stored entry keeps its old number. Entries of ports that are absent
// stay in the settings, so such a port gets its former id when it comes back.
void TInputOutput::updatePortsList()
{
    const std::unique_ptr<QSettings> settings = GenericEditorSettings::open();
    for (int direction = 0; direction < 2; ++direction)
    {
        const QString tag = TInputOutput::tag(direction);
        QStringList names = settings->value(namesKey(direction)).toStringList();
        QStringList ids = settings->value(idsKey(direction)).toStringList();

        // The stored identities, usable only when the two lists match entry for entry.
        QStringList identities;
        // The lists are tied together by position alone, so a difference in length or one
        // unreadable id makes every pairing doubtful, and all of them are given up.
        bool consistent = names.size() == ids.size();
        for (const QString& id : ids)
            consistent = consistent && !QUuid(id).isNull();
        for (qsizetype k = 0; consistent && k < names.size(); ++k)
        {
            const QString identity = InputOutput::storedIdentity(names[k], tag);
            if (identity.isNull())
                consistent = false;
            else
                identities.append(identity);
        }
        if (!consistent)
        {
            identities.clear();
            if (!names.isEmpty() || !ids.isEmpty())
                GenericEditorSettings::keepAside(*settings,
                                                 "holds MIDI port lists that do not match (every port "
                                                 "gets a new id)");
        }
        // Without usable identities both lists start again from empty, which keeps new names and
        // ids at equal positions.
        if (identities.isEmpty())
        {
            names.clear();
            ids.clear();
        }
        // The working copy shrinks as ids are handed out, while ids itself stays whole because it
        // is written back to the settings at the end.
        QStringList workingIds = ids;

        QMap<QUuid, QString> present;
        const int count = getNumPorts(direction);
        for (int i = 0; i < count; ++i)
        {
            const QString identity = identifierForIndex(direction, i);
            // A port without an identity could not be recognised next time, so it is left out. The
            // numbers of the others still follow their index in the MIDI layer, so gaps are
            // possible.
            if (identity.isEmpty())
                continue;
            const QString value =
                QStringLiteral("%1%2%3").arg(QString::number(i + 1), QStringLiteral(";"), identity);
            const qsizetype k = identities.indexOf(identity);
            QUuid id;
            if (k >= 0)
            {
                // Taken out of both working lists, so that a second port of the same identity gets the next
                // entry, never the same id.
                id = QUuid(workingIds.takeAt(k));
                // Removed at the same position as the id above; otherwise the later identities
                // would be paired with the wrong ids.
                identities.removeAt(k);
            }
            else
            {
                id = QUuid::createUuid();
                // Both lists grow together, so that the next scan finds them equal in length. The
                // tag is put on the stored name only; the value in m_present goes without it.
                names.append(value + tag);
                ids.append(id.toString());
            }
            present.insert(id, value);
        }
        {
            // The finished map is swapped in under the lock, so MPGetPorts sees either the old
            // scan or the new one, never a half-filled map.
            std::lock_guard tables(m_tableMutex);
            m_present[direction] = present;
        }
        settings->setValue(namesKey(direction), names);
        settings->setValue(idsKey(direction), ids);
    }
    // Written out at once, because the status checked next only tells of a failed write after the
    // sync.
    settings->sync();
    if (settings->status() == QSettings::AccessError)
        GenericEditorSettings::keepAside(*settings, "cannot be written (the MIDI port ids are not kept)");
}

// Fills the list with the ports of the last scan in rising order of port number; it does not scan
// itself. The caller owns the entries and their names and releases them as freePortList does.
// Earlier contents of the list are overwritten without being freed.
void TInputOutput::MPGetPorts(int direction, TIOPORTLIST* list) const
{
    if (!list)
        return;
    // Set before any of the early returns, so that with no ports or no memory the caller still
    // receives a valid empty list.
    list->count = 0;
    list->entries = nullptr;
    QMap<QUuid, QString> present;
    {
        std::lock_guard tables(m_tableMutex);
        present = m_present[direction ? 1 : 0];
    }
    if (present.isEmpty())
        return;
    // Sized for all ports of the scan, which is an upper bound: entries without a number or with a
    // repeated one make the filled part shorter.
    auto* entries = static_cast<TIOPORTENTRY*>(
        std::calloc(static_cast<std::size_t>(present.size()), sizeof(TIOPORTENTRY)));
    if (!entries)
        return;
    // By port number; a later id with the same number replaces an earlier one.
    QMap<std::uint64_t, QUuid> byNumber;
    for (auto entry = present.constBegin(); entry != present.constEnd(); ++entry)
        if (entry.value().split(QLatin1Char(';'), Qt::SkipEmptyParts).size() >= 2)
            byNumber.insert(InputOutput::numberOf(entry.value()), entry.key());
    std::uint32_t filled = 0;
    for (const QUuid& id : byNumber)
    {
        const QString value = present.value(id);
        const qsizetype separator = value.indexOf(QLatin1Char(';'));
        if (separator < 0)
            continue;
        // filled moves on only for a value that is used, so the entries have no holes and count
        // covers exactly the filled ones.
        TIOPORTENTRY& entry = entries[filled++];
        entry.port = value.left(separator).toLongLong();
        entry.id = InputOutput::bytesOf(id);
        // The name can be null when its allocation fails; updatePortInformation then shows an
        // empty name.
        entry.name = PrivateCreateOLEString(value.mid(separator + 1));
    }
    if (filled == 0)
    {
        std::free(entries);
        return;
    }
    list->count = filled;
    list->entries = entries;
}

// Frees the names before the array that holds them. The list is left empty, so freeing it again
// does nothing.
void TInputOutput::freePortList(TIOPORTLIST& list)
{
    for (std::uint32_t i = 0; i < list.count; ++i)
        std::free(list.entries[i].name);
    std::free(list.entries);
    list.count = 0;
    list.entries = nullptr;
}

// Rebuilds the port lists and plug maps of both directions from a new scan. The id and open state
// of a selection are kept but its port number becomes 0, so write refuses data until selectPort
// has looked the number up again. doPortsChanged therefore selects right after calling this.
void TInputOutput::updatePortInformation()
{
    // The MIDI layer answers every question about the endpoints from the system's present state, so the
    // lists built here are settled as soon as they are built: a rescan has nothing to wait for.
    std::lock_guard select(m_selectMutex);
    updatePortsList();
    for (int direction = 0; direction < 2; ++direction)
    {
        TIOPORTLIST list;
        {
            std::lock_guard tables(m_tableMutex);
            freePortList(m_portLists[direction]);
            m_selections[direction].port = 0;
            m_plugs[direction].clear();
        }
        // Called without the table lock, since MPGetPorts takes it for its own copy of the scan.
        MPGetPorts(direction, &list);
        {
            std::lock_guard tables(m_tableMutex);
            m_portLists[direction] = list;
            for (std::uint32_t i = 0; i < list.count; ++i)
            {
                const TIOPORTENTRY& entry = list.entries[i];
                const QUuid id = InputOutput::idOf(entry.id);
                const QString name = entry.name
                                         ? QString::fromUtf16(reinterpret_cast<const char16_t*>(entry.name))
                                         : QString();
                // Restores the "2;Synth" form that the accessor calls use, so a plug's text
                // carries the number and the name together.
                m_plugs[direction].insert(
                    id, QStringLiteral("%1;%2").arg(static_cast<qulonglong>(entry.port)).arg(name));
            }
        }
    }
}

// --- the accessor face -----------------------------------------------------------------------------------

QUuid TInputOutput::portIdentity(const QString& text, bool output) const
{
    std::lock_guard tables(m_tableMutex);
    const QMap<QUuid, QString>& plugs = m_plugs[output ? 1 : 0];
    for (auto entry = plugs.constBegin(); entry != plugs.constEnd(); ++entry)
        if (entry.value() == text)
            return entry.key();
    return QUuid();
}

QString TInputOutput::portName(const QUuid& identity) const
{
    std::lock_guard tables(m_tableMutex);
    // Ids are unique across both directions in practice, so the inputs can be searched first and
    // then the outputs without being told which is meant.
    for (const QMap<QUuid, QString>& plugs : m_plugs)
    {
        const auto found = plugs.constFind(identity);
        if (found != plugs.constEnd())
            return *found;
    }
    return QLatin1String(InputOutput::kUnknownPortName);
}

int TInputOutput::numberOfPlugs(bool output) const
{
    return static_cast<int>(plugs(output).size());
}

QMap<QUuid, QString> TInputOutput::plugs(bool output) const
{
    std::lock_guard tables(m_tableMutex);
    return m_plugs[output ? 1 : 0];
}

// --- selection -------------------------------------------------------------------------------------------

bool TInputOutput::referPort(const QUuid& identity, int direction, std::uint64_t* port) const
{
    std::lock_guard tables(m_tableMutex);
    const TIOPORTLIST& list = m_portLists[direction ? 1 : 0];
    const CFUUIDBytes bytes = InputOutput::bytesOf(identity);
    for (std::uint32_t i = 0; i < list.count; ++i)
        if (list.entries[i].id == bytes)
        {
            if (port)
                *port = static_cast<std::uint64_t>(list.entries[i].port);
            return true;
        }
    if (port)
        *port = 0;
    return false;
}

std::uint32_t TInputOutput::endpointAt(int direction, std::uint64_t port)
{
    if (port == 0)
        return 0;
    // Port numbers start at 1 and the MIDI layer's indexes at 0, so port 3 is index 2.
    const long index = static_cast<long>(port - 1);
    return direction ? MIDIGetDestination(index) : MIDIGetSource(index);
}

// Makes the port with this id the selection of one direction. An id that is already open keeps its
// connection where possible; any other id closes the old connection first. A port that is not
// present is still recorded, with port 0 and not open.
void TInputOutput::selectPort(const QUuid& identity, int direction, int)
{
    direction = direction ? 1 : 0;
    std::lock_guard select(m_selectMutex);
    TIOPORTINFO& selection = m_selections[direction];
    bool wasOpen = false;
    QUuid openId;
    {
        // The state is copied under the table lock and the lock dropped, because referPort below
        // takes it again.
        std::lock_guard tables(m_tableMutex);
        wasOpen = selection.open;
        openId = selection.id;
    }
    std::uint64_t port = 0;
    const bool found = referPort(identity, direction, &port);
    if (wasOpen && openId == identity)
    {
        // The connection stays; only the number follows the port. A port that came back as another endpoint
        // of the MIDI layer (unplugged and plugged in again) is connected anew under the same selection.
        if (found && m_transport && endpointAt(direction, port) != m_endpoints[direction])
        {
            // Closed before it is opened, since the old connection still belongs to the endpoint
            // that has gone. If opening fails, the remembered endpoint becomes 0, so the next
            // selection of a present port tries again.
            const unsigned int reached =
                direction ? (m_transport->closeOutput(), m_transport->openOutput(int(port)))
                          : (m_transport->closeInput(), m_transport->openInput(int(port)));
            m_endpoints[direction] = reached ? endpointAt(direction, port) : 0;
        }
        // If the port is missing, 0 makes write refuse while the connection and its id stay. Once
        // the port is back, a later selection puts the number in again.
        selection.port = found ? port : 0;
        return;
    }
    if (wasOpen && m_transport)
    {
        if (direction)
            m_transport->closeOutput();
        else
            m_transport->closeInput();
    }
    bool open = false;
    // Forgotten before the attempt, so that a failed open does not leave the endpoint of the
    // previous port behind.
    m_endpoints[direction] = 0;
    if (found && m_transport)
    {
        const unsigned int reached = direction ? m_transport->openOutput(static_cast<int>(port))
                                               : m_transport->openInput(static_cast<int>(port));
        m_transport->registerMIDIobserver(static_cast<TMIDIReaderRefConInterface*>(this));
        open = reached != 0;
        if (open)
            m_endpoints[direction] = endpointAt(direction, port);
    }
    std::lock_guard tables(m_tableMutex);
    selection.id = identity;
    selection.open = open;
    selection.port = found ? port : 0;
}

// Expects two ids, the input's at 0 and the output's at 1. A null id finds no port and so closes
// that direction.
int TInputOutput::selectPorts(const QUuid* identities, int)
{
    if (!identities)
        return 0;
    selectPort(identities[1], 1, 0);
    selectPort(identities[0], 0, 0);
    return 0;
}

void TInputOutput::releasePort(TIOPORTINFO& selection, int, int)
{
    bool open = false;
    {
        std::lock_guard tables(m_tableMutex);
        open = selection.open;
    }
    if (open && m_transport)
    {
        m_transport->closeInput();
        m_transport->closeOutput();
    }
    std::lock_guard tables(m_tableMutex);
    selection.port = 0;
    selection.id = QUuid();
    selection.open = false;
}

// Reports the id only while the selection is open, so a port that was chosen but could not be
// opened reads as a null id, as does a direction other than 0 or 1.
QUuid TInputOutput::portIdentity(int direction) const
{
    if (direction < 0 || direction > 1)
        return QUuid();
    std::lock_guard tables(m_tableMutex);
    const TIOPORTINFO& selection = m_selections[direction];
    return selection.open ? selection.id : QUuid();
}

void TInputOutput::setReceiveChannelMessages(bool receive)
{
    m_receiveChannelMessages = receive;
}

bool TInputOutput::receiveChannelMessages() const
{
    return m_receiveChannelMessages;
}

// --- traffic ---------------------------------------------------------------------------------------------

bool TInputOutput::write(int length, const void* data)
{
    if (!m_memApi.load(std::memory_order_acquire))
        return false;
    if (m_selections[1].port.load() == 0 || !m_transport)
        return false;
    return m_transport->outputData(length, data);
}

bool TInputOutput::waitForOutput(int limitMs) const
{
    return !m_transport || m_transport->waitForOutput(limitMs);
}

int TInputOutput::lostOutput() const
{
    return m_transport ? m_transport->lostOutput() : 0;
}

// Passes received bytes to the API and returns length when it answers 0, otherwise 0. The bytes
// take the way through midiThru only if channel messages are received, the API offers preferences,
// the host is standalone and the thru preference is not 0.
int TInputOutput::read(int length, const void* data, bool complete, bool channel)
{
    IMemAPI* api = m_memApi.load(std::memory_order_acquire);
    if (!api)
        return 0;
    bool thru = false;
    if (m_receiveChannelMessages.load())
    {
        auto* product = dynamic_cast<R7QIMemAPI*>(api);
        IPrefsQuery* prefs = product ? product->MAPI_prefs() : nullptr;
        thru = prefs && product->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost &&
               prefs->getProperty(EditorIPrefsQuery::kMidiThru).toInt() != 0;
    }
    const int status = thru ? midiThru(length, data, complete, channel)
                            : api->MAPI_readMIDIFromPort(m_index, data, length, !complete, channel);
    return status == 0 ? length : 0;
}

// Sends the bytes to the selected output before the API gets them. The API pointer is loaded again
// because disconnect may have cleared it since read looked.
int TInputOutput::midiThru(int length, const void* data, bool complete, bool channel)
{
    IMemAPI* api = m_memApi.load(std::memory_order_acquire);
    if (!api || length <= 0 || !write(length, data))
        return EditorIPrefsQuery::kFailure;
    return api->MAPI_readMIDIFromPort(m_index, data, length, !complete, channel);
}

// --- the notification sink -------------------------------------------------------------------------------

CompIMPNotificationSink::CompIMPNotificationSink(IUnknown* outer, const CFUUIDBytes& factoryId,
                                                 bool registerWithFactory)
    : TComObjectCore(outer, &CompIMPNotificationSink::NonDelegatingQueryInterface, factoryId,
                     registerWithFactory)
{
    Init_CompIMPNotificationSink();
}

CompIMPNotificationSink::~CompIMPNotificationSink() = default;

HRESULT CompIMPNotificationSink::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IMPNotificationSink});
}

HRESULT CompIMPNotificationSink::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG CompIMPNotificationSink::AddRef()
{
    return addRef();
}

ULONG CompIMPNotificationSink::Release()
{
    return release([this] { delete this; });
}

void CompIMPNotificationSink::Destroy_CompIMPNotificationSink(CompIMPNotificationSink* sink)
{
    delete sink;
}

// The outer object must be the IMPInitialise face of a CompIMPInitialise, as these casts check
// nothing. A sink created on its own has no outer object and gets null.
CompIMPInitialise* CompIMPNotificationSink::component() const
{
    return outer ? static_cast<CompIMPInitialise*>(static_cast<IMPInitialise*>(outer)) : nullptr;
}

// Handles a change of ports itself and forwards other messages to the API. On the main thread the
// rescan is finished on return and its result is passed back; from another thread it is only
// queued, and 1 comes back at once.
HRESULT CompIMPNotificationSink::MPNotify(tagMPMSG const& message)
{
    CompIMPInitialise* owner = component();
    IMemAPI* api = owner ? owner->memApi() : nullptr;
    if (!api)
        return 1;
    if (!(message.messageId == MPMSG_PortsChanged))
        return api->MAPI_MPNotify(message);
    if (NS_Utilities::mainThreadRunning())
        return doPortsChanged();
    // Belongs to the queued event from here on; doPortsChanged_bridge deletes it after the call.
    auto* wrapper = new TObjWrapper<CompIMPNotificationSink>(this);
    (void)CAppServer::postMarshallEvent(
        new TMarshallEvent(wrapper, &CompIMPNotificationSink::doPortsChanged_bridge));
    return 1;
}

int CompIMPNotificationSink::doPortsChanged()
{
    CompIMPInitialise* owner = component();
    if (!owner)
        return 1;
    int handled = 0;
    // The number of ports is not known here; the first index without an object ends the loop.
    for (int i = 0;; ++i)
    {
        TInputOutput* port = owner->inputOutput(i);
        if (!port)
            break;
        port->updatePortInformation();
        // Read after the rescan, which leaves id and open state alone. If the open output moved
        // from port 2 to 3, the rescan set its number to 0 and selectPorts now finds 3 under the
        // same id.
        const QUuid identities[2] = {port->portIdentity(0), port->portIdentity(1)};
        port->selectPorts(identities, i);
        ++handled;
    }
    return handled ? 0 : 1;
}

void CompIMPNotificationSink::doPortsChanged_bridge(QObject* object)
{
    auto* wrapper = dynamic_cast<TObjWrapper<CompIMPNotificationSink>*>(object);
    if (!wrapper)
        return;
    if (wrapper->object)
        wrapper->object->doPortsChanged();
    delete wrapper;
}
