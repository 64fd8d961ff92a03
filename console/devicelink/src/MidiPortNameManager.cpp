/*
 * Collects the system's MIDI ports and the host's output ports, brings their names to one form and
 * keeps each set in three orders (found, USB, ZNET), beside a list of merged ports. renew() builds
 * a whole new set of lists without the lock and swaps it in under the mutex, while the queries
 * lock, read the current set and return copies. Until a renew() succeeds the lists are empty.
 * Afterwards position 0 of each list is the "Not Assigned" entry, which the sorting never moves. A
 * position has meaning only in the order it was taken from.
 */
#include "devicelink/MidiPortNameManager.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>
#include <vector>

#include "devicelink/PortNameStrategy.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"

namespace midi_port_name_manager
{

// The name of the entry that renew() puts at the head of each list.
const QString kNotAssigned = QStringLiteral("Not Assigned");

// The display-name patterns: the doubled form (maker, device, maker, device and port), the maker's name with
// an optional leading device number, and the older driver's names that keep the maker's name.
const QRegularExpression& repeatNameRemove()
{
    // The static local is built once, at the first call, and shared from then on; the other
    // patterns here work the same way.
    static const QRegularExpression pattern = []
    {
        // A match alone does not prove a doubled name: getPortShortName() also compares the
        // captured groups with each other.
        QRegularExpression made(
            QStringLiteral("^([0-9]+- )?K[Oo][Rr][Vv][Ee][Ll] (.+) ([0-9]+- )?K[Oo][Rr][Vv][Ee][Ll] (.+)$"));
        made.optimize();
        return made;
    }();
    return pattern;
}

const QRegularExpression& korvelNameRemove()
{
    static const QRegularExpression pattern = []
    {
        QRegularExpression made(QStringLiteral("^([0-9]+- )?K[Oo][Rr][Vv][Ee][Ll] (.+)$"));
        made.optimize();
        return made;
    }();
    return pattern;
}

const QRegularExpression& korvelNameRemoveExclude()
{
    static const QRegularExpression pattern = []
    {
        // Unlike the two patterns above, this one accepts capitals only, and the port digit must
        // be 1 to 4.
        QRegularExpression made(
            QRegularExpression::anchoredPattern(QStringLiteral("^KORVEL USB ((IN)|(OUT)) [0-9]+-[1-4]$")));
        made.optimize();
        return made;
    }();
    return pattern;
}

// The names the kernel's USB MIDI driver gives the instrument's ports on this system: the client name, " MIDI
// " and the port number.
const QRegularExpression& alsaPortName()
{
    static const QRegularExpression pattern = []
    {
        // The pattern is anchored at both ends, so a name with further text before or after is
        // left as it is. Group 1 is the model letter, group 2 the port number.
        QRegularExpression made(
            QRegularExpression::anchoredPattern(QStringLiteral("(?:KORVEL )?Tarnlow ([AB]) MIDI ([1-5])")));
        made.optimize();
        return made;
    }();
    return pattern;
}

// Gives the instrument's ports named by the ALSA driver the names the strategies know: "[KORVEL ]Tarnlow X
// MIDI n" becomes "KORVEL Tarnlow X[ k] Portn". Ports that become the same name are told apart by k, which
// numbers them from 2 in the order of `rank` (the port number of the transport's record, or the list
// position); the layer lists endpoints client by client, so the k-th of every port name belongs to the k-th
// instrument.
void renameAlsaPorts(CPortList& ports, const std::vector<std::int64_t>& rank)
{
    struct Found
    {
        // An index into the port list, so that the sort below can reorder the finds while the
        // ports themselves stay where they are.
        int position;
        QString model;
        QString port;
    };
    std::vector<Found> found;
    for (int i = 0; i < ports.size(); ++i)
    {
        const QRegularExpressionMatch match = alsaPortName().match(ports.at(i).name);
        if (match.hasMatch())
            found.push_back({i, match.captured(1), match.captured(2)});
    }
    // The caller must supply one rank for each port, since the list position indexes it. The
    // stable sort keeps list order among equal ranks.
    std::stable_sort(found.begin(), found.end(),
                     [&rank](const Found& a, const Found& b) { return rank[a.position] < rank[b.position]; });
    QHash<QString, int> seen;
    for (const Found& port : found)
    {
        // The counter is kept per model and port. With two instruments of model A, the first "A 1"
        // gets k = 1 and ends in "A Port1"; the second gets k = 2 and ends in "A 2 Port1".
        const int k = ++seen[port.model + QLatin1Char(' ') + port.port];
        const QString device = k == 1 ? QString() : QStringLiteral(" %1").arg(k);
        ports[port.position].name =
            QStringLiteral("KORVEL Tarnlow %1%2 Port%3").arg(port.model, device, port.port);
    }
}

// The ports of the transport's records, up to the first whose name is empty once the marker is removed.
CPortList readRecords(const TMIDIPortList& records, const QString& marker, std::vector<std::int64_t>& rank)
{
    CPortList ports;
    // A null array counts as an empty list, whatever the count says.
    for (int i = 0; i < records.count && records.ports != nullptr; ++i)
    {
        const TMIDIPortRecord& record = records.ports[i];
        // A null name becomes an empty string and so ends the list like any other empty name.
        QString name = record.name != nullptr
                           ? QString::fromUtf16(reinterpret_cast<const char16_t*>(record.name))
                           : QString();
        name.remove(marker);
        if (name.isEmpty())
            break;
        // The identity's bytes are taken in the order they lie in memory. Every lookup by id
        // compares the value made here.
        const QByteArray bytes(reinterpret_cast<const char*>(&record.identity), sizeof record.identity);
        ports.append({name, QUuid::fromRfc4122(bytes), QString()});
        // Pushed together with the port, so rank i belongs to port i, as renameAlsaPorts()
        // requires.
        rank.push_back(record.port);
    }
    return ports;
}

void freeRecords(TMIDIPortList& records)
{
    // The names and the array are separate malloc blocks owned by this manager. free() accepts
    // null, and the reset to an empty list makes a second call harmless.
    for (int i = 0; i < records.count && records.ports != nullptr; ++i)
        std::free(records.ports[i].name);
    std::free(records.ports);
    records = TMIDIPortList{0, nullptr};
}

template <typename List, typename Compare>
List sortedCopy(const List& list, const QList<const CPortNameStrategy*>& strategies, Compare compare)
{
    // A bubble sort over a copy, leaving the entry at index 0 in place. With fewer than three
    // entries at most one could move, so there is nothing to do.
    List sorted = list;
    if (sorted.size() < 3)
        return sorted;
    bool swapped = true;
    // The loop ends with the first pass that swaps nothing. The strategies' answers must therefore
    // agree with one another: a cycle such as a before b, b before c, c before a would never
    // settle.
    while (swapped)
    {
        swapped = false;
        // Starts at 1 to keep the head entry out of the comparison. From [head, c, a, b] the first
        // pass makes [head, a, b, c], and the second finds nothing to swap.
        for (qsizetype i = 1; i + 1 < sorted.size(); ++i)
        {
            for (const CPortNameStrategy* strategy : strategies)
            {
                const int order = compare(*strategy, sorted.at(i), sorted.at(i + 1));
                // Zero means that this strategy cannot tell the two apart, so the next one in the
                // list is asked.
                if (order == 0)
                    continue;
                if (order > 0)
                {
                    sorted.swapItemsAt(i, i + 1);
                    swapped = true;
                }
                // The first strategy with an opinion settles the pair, also when its answer is to
                // leave it alone. The order of the strategy lists is therefore a priority.
                break;
            }
        }
    }
    return sorted;
}

// The ports as the product memory API answers them.
class MemAPIPortNameSource final : public IPortNameSource
{
public:
    // Keeps a reference only, so the API has to outlive this source.
    explicit MemAPIPortNameSource(R7QIMemAPI& api) : m_api(api) {}

    TMIDIProxyInOut* portProxy() const override { return m_api.MAPI_ioProxy(0); }
    const std::vector<VSTiMidiPort::MidiOutPortInfo>* midiOutPortList() const override
    {
        return m_api.MAPI_getMidiOutPortList();
    }
    int vstHostType() const override { return m_api.MAPI_getVSTHostType(); }

private:
    R7QIMemAPI& m_api;
};

QStringList shortNames(const IMidiPortNameManager& manager, const QStringList& names)
{
    // Keeps the order and the length, so position i of the short names is the same port as
    // position i of the full ones.
    QStringList result;
    result.reserve(names.size());
    for (const QString& name : names)
        result.append(manager.getPortShortName(name));
    return result;
}

} // namespace midi_port_name_manager
using midi_port_name_manager::freeRecords;
using midi_port_name_manager::kNotAssigned;
using midi_port_name_manager::korvelNameRemove;
using midi_port_name_manager::korvelNameRemoveExclude;
using midi_port_name_manager::MemAPIPortNameSource;
using midi_port_name_manager::readRecords;
using midi_port_name_manager::renameAlsaPorts;
using midi_port_name_manager::repeatNameRemove;
using midi_port_name_manager::shortNames;
using midi_port_name_manager::sortedCopy;

// One complete set of lists. renew() replaces it as a whole, so a reader under the lock never sees
// lists from two different scans together.
struct CMidiPortNameManager::Lists
{
    // By slot: inputs, outputs, VST outputs.
    CPortList found[3];
    // Both sorted sets are made from the found lists, not from each other.
    CPortList usb[3];
    CPortList znet[3];
    CMergedPortList merged;

    const CPortList& list(Order order, int slot) const
    {
        switch (order)
        {
        case Order::USB:
            return usb[slot];
        case Order::ZNET:
            return znet[slot];
        // The found order also serves any value outside the enumeration.
        case Order::Found:
            break;
        }
        return found[slot];
    }
};

// The source is created here and handed over to m_ownSource, while the constructor below only
// borrows the caller's, which must outlive the manager.
CMidiPortNameManager::CMidiPortNameManager(R7QIMemAPI& memAPI)
    : CMidiPortNameManager(new MemAPIPortNameSource(memAPI), nullptr)
{
}

CMidiPortNameManager::CMidiPortNameManager(const IPortNameSource& source)
    : CMidiPortNameManager(nullptr, &source)
{
}

// One of the two pointers has to be set, because the reference is bound to *own or else to
// *borrowed. The strategies are listed by priority, as sortedCopy() asks them in this order.
CMidiPortNameManager::CMidiPortNameManager(IPortNameSource* own, const IPortNameSource* borrowed)
    : m_ownSource(own),
      m_source(own != nullptr ? *own : *borrowed), m_usbStrategies{&s_portNameStrategyMac,
                                                                   &s_portNameStrategyMacCubase,
                                                                   &s_portNameStrategyWDM,
                                                                   &s_portNameStrategyWinLegacy},
      m_znetStrategies{&s_portNameStrategyZNET, &s_portNameStrategyFW}, m_lists(std::make_unique<Lists>())
{
}

CMidiPortNameManager::~CMidiPortNameManager()
{
    portRelease();
}

void CMidiPortNameManager::portRelease()
{
    // Frees the transport's records only. The lists hold their own copies of names and ids, so the
    // lookups still answer after this call.
    std::lock_guard lock(m_mutex);
    freeRecords(m_inputRecords);
    freeRecords(m_outputRecords);
}

void CMidiPortNameManager::renew()
{
    // The cast also yields null for a null proxy. In either case the lists of the last successful
    // scan stay in use.
    auto* accessor = dynamic_cast<IMIDIPortAccessor*>(m_source.portProxy());
    if (accessor == nullptr)
        return;

    // Filled into locals first, so the scan of the transport runs without the lock and readers are
    // not held up.
    TMIDIPortList inputRecords{0, nullptr};
    TMIDIPortList outputRecords{0, nullptr};
    TMIDITransport::MIDIPorts(accessor, false, &inputRecords);
    TMIDITransport::MIDIPorts(accessor, true, &outputRecords);

    auto lists = std::make_unique<Lists>();
    std::vector<std::int64_t> inputRank;
    std::vector<std::int64_t> outputRank;
    // Inputs and outputs carry different markers in their names, which are stripped before
    // anything is compared.
    lists->found[Inputs] = readRecords(inputRecords, QStringLiteral("<[Inp]>"), inputRank);
    lists->found[Outputs] = readRecords(outputRecords, QStringLiteral("<[Out]>"), outputRank);
    // Host ports have a text identifier and a null GUID, system ports the reverse, which is why
    // the VST outputs have lookups of their own.
    if (const auto* hostPorts = m_source.midiOutPortList())
        for (const VSTiMidiPort::MidiOutPortInfo& port : *hostPorts)
            lists->found[VSTOutputs].append(
                {QString::fromUtf8(port.name.c_str()), QUuid(), QString::fromLatin1(port.id.c_str())});
    // The host gives no port number, so the list position stands in as the rank: 0, 1, 2 and so
    // on.
    std::vector<std::int64_t> vstRank(static_cast<std::size_t>(lists->found[VSTOutputs].size()));
    std::iota(vstRank.begin(), vstRank.end(), 0);
    renameAlsaPorts(lists->found[Inputs], inputRank);
    renameAlsaPorts(lists->found[Outputs], outputRank);
    renameAlsaPorts(lists->found[VSTOutputs], vstRank);
    // This must come after the renaming, as a new head would shift the ports by one against their
    // ranks, and before the sorting, which leaves index 0 out.
    for (CPortList& ports : lists->found)
        ports.prepend({kNotAssigned, QUuid(), QString()});

    lists->usb[Inputs] = createSortInputPortList(lists->found[Inputs], m_usbStrategies);
    lists->usb[Outputs] = createSortOutputPortList(lists->found[Outputs], m_usbStrategies);
    lists->usb[VSTOutputs] = createSortOutputPortList(lists->found[VSTOutputs], m_usbStrategies);
    lists->znet[Inputs] = createSortInputPortList(lists->found[Inputs], m_znetStrategies);
    lists->znet[Outputs] = createSortOutputPortList(lists->found[Outputs], m_znetStrategies);
    lists->znet[VSTOutputs] = createSortOutputPortList(lists->found[VSTOutputs], m_znetStrategies);

    // Any number of USB strategies may contribute merged ports. If none can merge, the list holds
    // just its head entry.
    CMergedPortList merged;
    for (const CPortNameStrategy* strategy : m_usbStrategies)
        if (strategy->canMerge(m_source, lists->found[Inputs], lists->found[Outputs],
                               lists->found[VSTOutputs]))
            merged.append(strategy->mergePortList(m_source, lists->found[Inputs], lists->found[Outputs],
                                                  lists->found[VSTOutputs]));
    // The zeros are positions too: 0 is the "Not Assigned" entry at the head of the port lists.
    merged.prepend({kNotAssigned, 0, 0, 0, 0});
    lists->merged = createSortMergedPortList(merged, m_usbStrategies);

    // The old records and lists go after the lock is given up.
    std::unique_ptr<Lists> oldLists;
    {
        // Records and lists change under one lock. After the swaps the two locals hold the
        // previous records, and oldLists holds the previous set.
        std::lock_guard lock(m_mutex);
        std::swap(m_inputRecords, inputRecords);
        std::swap(m_outputRecords, outputRecords);
        oldLists = std::exchange(m_lists, std::move(lists));
    }
    // These are now the records of the scan before, or empty lists the first time.
    freeRecords(inputRecords);
    freeRecords(outputRecords);
}

CPortList
CMidiPortNameManager::createSortInputPortList(const CPortList& list,
                                              const QList<const CPortNameStrategy*>& strategies) const
{
    return sortedCopy(list, strategies,
                      [](const CPortNameStrategy& strategy, const CPortData& a, const CPortData& b)
                      { return strategy.compareInputPort(a, b); });
}

CPortList
CMidiPortNameManager::createSortOutputPortList(const CPortList& list,
                                               const QList<const CPortNameStrategy*>& strategies) const
{
    return sortedCopy(list, strategies,
                      [](const CPortNameStrategy& strategy, const CPortData& a, const CPortData& b)
                      { return strategy.compareOutputPort(a, b); });
}

// Merged ports sort like the plain ones; only the comparison asked of each strategy differs.
CMergedPortList
CMidiPortNameManager::createSortMergedPortList(const CMergedPortList& list,
                                               const QList<const CPortNameStrategy*>& strategies) const
{
    return sortedCopy(list, strategies,
                      [](const CPortNameStrategy& strategy, const CMergedPortData& a,
                         const CMergedPortData& b) { return strategy.compareMergedPort(a, b); });
}

// --- name lists ---

QStringList CMidiPortNameManager::names(Order order, int slot) const
{
    // The result is built while the lock is held, so no reference into m_lists leaves the method
    // and a renew() may follow at any time.
    std::lock_guard lock(m_mutex);
    return m_lists->list(order, slot).getNameList();
}

QStringList CMidiPortNameManager::getMergedPortNameList() const
{
    std::lock_guard lock(m_mutex);
    return m_lists->merged.getNameList();
}

QStringList CMidiPortNameManager::getPortNameList(bool output) const
{
    // The names are copied out under the lock and shortened after its release, as the shortening
    // touches no shared state. The other short-name getters work the same way.
    return shortNames(*this, getRealPortNameList(output));
}

QStringList CMidiPortNameManager::getRealPortNameList(bool output) const
{
    // The "real" names are those left by renameAlsaPorts(), not always the driver's own text.
    return names(Order::Found, output ? Outputs : Inputs);
}

QStringList CMidiPortNameManager::getUSBSortedPortNameList(bool output) const
{
    return shortNames(*this, getUSBSortedRealPortNameList(output));
}

QStringList CMidiPortNameManager::getUSBSortedRealPortNameList(bool output) const
{
    return names(Order::USB, output ? Outputs : Inputs);
}

QStringList CMidiPortNameManager::getZNETSortedPortNameList(bool output) const
{
    return shortNames(*this, getZNETSortedRealPortNameList(output));
}

QStringList CMidiPortNameManager::getZNETSortedRealPortNameList(bool output) const
{
    return names(Order::ZNET, output ? Outputs : Inputs);
}

QStringList CMidiPortNameManager::getVSTOutPortNameList() const
{
    // VST outputs have no input counterpart, so this family of getters takes no direction
    // argument.
    return shortNames(*this, getVSTOutRealPortNameList());
}

QStringList CMidiPortNameManager::getVSTOutRealPortNameList() const
{
    return names(Order::Found, VSTOutputs);
}

QStringList CMidiPortNameManager::getUSBSortedVSTOutPortNameList() const
{
    return shortNames(*this, getUSBSortedVSTOutRealPortNameList());
}

QStringList CMidiPortNameManager::getUSBSortedVSTOutRealPortNameList() const
{
    return names(Order::USB, VSTOutputs);
}

QStringList CMidiPortNameManager::getZNETSortedVSTOutPortNameList() const
{
    return shortNames(*this, getZNETSortedVSTOutRealPortNameList());
}

QStringList CMidiPortNameManager::getZNETSortedVSTOutRealPortNameList() const
{
    return names(Order::ZNET, VSTOutputs);
}

// --- merged ports ---

int CMidiPortNameManager::mergedPosition(int merged, int CMergedPortData::*field) const
{
    // The pointer to member lets the four getters below share a single range check. A position
    // outside the merged list gives -1.
    std::lock_guard lock(m_mutex);
    if (merged < 0 || merged >= m_lists->merged.size())
        return -1;
    return m_lists->merged.at(merged).*field;
}

int CMidiPortNameManager::getInputPort1FromMergedPort(int merged) const
{
    // Input port 1 is reported for host type 1 alone, while the other three getters answer for any
    // host type.
    if (m_source.vstHostType() != 1)
        return -1;
    return mergedPosition(merged, &CMergedPortData::inputPort1);
}

int CMidiPortNameManager::getInputPort4FromMergedPort(int merged) const
{
    return mergedPosition(merged, &CMergedPortData::inputPort4);
}

int CMidiPortNameManager::getOutputPort1FromMergedPort(int merged) const
{
    return mergedPosition(merged, &CMergedPortData::outputPort1);
}

int CMidiPortNameManager::getOutputPort4FromMergedPort(int merged) const
{
    return mergedPosition(merged, &CMergedPortData::outputPort4);
}

// --- names ---

QString CMidiPortNameManager::getPortShortName(const QString& name) const
{
    // Shortens in two steps: a doubled name is first cut to one copy, then the maker's name is
    // dropped. Nothing is looked up, so a name that is in no list is accepted as well.
    QString result = name;
    const QRegularExpressionMatch repeated = repeatNameRemove().match(result);
    // The doubling is real only if both prefixes are equal and the second device text begins with
    // the first. With M for the maker, "M Dev M Dev Port1" captures "Dev" and "Dev Port1", and the
    // result is "Dev Port1".
    if (repeated.hasMatch() && repeated.captured(1) == repeated.captured(3) &&
        repeated.captured(4).startsWith(repeated.captured(2)))
        result = repeated.captured(1) + repeated.captured(4);
    // A name of the older driver's form keeps the maker's name and is returned as it stands.
    if (!korvelNameRemoveExclude().match(result).hasMatch())
    {
        const QRegularExpressionMatch maker = korvelNameRemove().match(result);
        // A leading device number survives: "2- M Dev Port1" becomes "2- Dev Port1".
        if (maker.hasMatch())
            result = maker.captured(1) + maker.captured(2);
    }
    return result;
}

QUuid CMidiPortNameManager::getValidPortGUID(const QUuid& guid, const QString& name, bool output) const
{
    std::lock_guard lock(m_mutex);
    const CPortList& ports = m_lists->found[output ? Outputs : Inputs];
    // The id is searched through the whole list before any name is tried, so a port that is still
    // present wins over another of the same name.
    for (const CPortData& port : ports)
        if (port.guid == guid)
            return guid;
    // Reached if the id is gone: a port that returned under a new id is found again by its name.
    // This is the full name, not the short one, and the first of several equal names is taken.
    for (const CPortData& port : ports)
        if (port.name == name)
            return port.guid;
    // A null id tells the caller that neither the id nor the name is present.
    return QUuid();
}

QString CMidiPortNameManager::getValidVSTOutPortIdentifier(const QString& identifier,
                                                           const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const CPortList& ports = m_lists->found[VSTOutputs];
    // The same two passes as for the GUIDs, the identifier first and then the name, over the
    // host's outputs.
    for (const CPortData& port : ports)
        if (port.identifier == identifier)
            return identifier;
    for (const CPortData& port : ports)
        if (port.name == name)
            return port.identifier;
    return QString();
}

// --- lookups ---

QUuid CMidiPortNameManager::guidAt(Order order, int position, bool output) const
{
    std::lock_guard lock(m_mutex);
    const CPortList& ports = m_lists->list(order, output ? Outputs : Inputs);
    // A position out of range gives a null id, the same answer as position 0, so a caller cannot
    // tell the two cases apart here.
    return position >= 0 && position < ports.size() ? ports.at(position).guid : QUuid();
}

QString CMidiPortNameManager::identifierAt(Order order, int position) const
{
    std::lock_guard lock(m_mutex);
    // Only the VST output list is read, since the system ports are stored without an identifier.
    const CPortList& ports = m_lists->list(order, VSTOutputs);
    return position >= 0 && position < ports.size() ? ports.at(position).identifier : QString();
}

int CMidiPortNameManager::indexOf(Order order, const QUuid& guid, bool output) const
{
    std::lock_guard lock(m_mutex);
    const CPortList& ports = m_lists->list(order, output ? Outputs : Inputs);
    // The first match wins. A null id finds the "Not Assigned" entry, so after a renew() it gives
    // 0 rather than -1.
    for (int i = 0; i < ports.size(); ++i)
        if (ports.at(i).guid == guid)
            return i;
    return -1;
}

int CMidiPortNameManager::vstIndexOf(Order order, const QString& identifier) const
{
    std::lock_guard lock(m_mutex);
    const CPortList& ports = m_lists->list(order, VSTOutputs);
    for (int i = 0; i < ports.size(); ++i)
        if (ports.at(i).identifier == identifier)
            return i;
    // Here -1 means that the identifier is absent from the current scan; a later renew() may
    // change the answer.
    return -1;
}

QUuid CMidiPortNameManager::getPortGUID(int position, bool output) const
{
    return guidAt(Order::Found, position, output);
}

QUuid CMidiPortNameManager::getPortGUIDFromUSBSortedList(int position, bool output) const
{
    // The position must come from the USB-sorted names. The same number in the found order can be
    // another port.
    return guidAt(Order::USB, position, output);
}

QUuid CMidiPortNameManager::getPortGUIDFromZNETSortedList(int position, bool output) const
{
    return guidAt(Order::ZNET, position, output);
}

QString CMidiPortNameManager::getVSTOutPortIdentifier(int position) const
{
    return identifierAt(Order::Found, position);
}

QString CMidiPortNameManager::getVSTOutPortIdentifierFromUSBSortedList(int position) const
{
    // The identifier stays usable after a new scan, while the position it was looked up with may
    // not.
    return identifierAt(Order::USB, position);
}

QString CMidiPortNameManager::getVSTOutPortIdentifierFromZNETSortedList(int position) const
{
    return identifierAt(Order::ZNET, position);
}

int CMidiPortNameManager::getPortIndex(const QUuid& guid, bool output) const
{
    return indexOf(Order::Found, guid, output);
}

int CMidiPortNameManager::getPortIndexFromUSBSortedList(const QUuid& guid, bool output) const
{
    // The inverse of getPortGUIDFromUSBSortedList(): a position found here leads back to the same
    // GUID while no renew() comes between.
    return indexOf(Order::USB, guid, output);
}

int CMidiPortNameManager::getPortIndexFromZNETSortedList(const QUuid& guid, bool output) const
{
    return indexOf(Order::ZNET, guid, output);
}

int CMidiPortNameManager::getVSTOutPortIndex(const QString& identifier) const
{
    return vstIndexOf(Order::Found, identifier);
}

int CMidiPortNameManager::getVSTOutPortIndexFromUSBSortedList(const QString& identifier) const
{
    return vstIndexOf(Order::USB, identifier);
}

int CMidiPortNameManager::getVSTOutPortIndexFromZNETSortedList(const QString& identifier) const
{
    // The index fits the ZNET-sorted VST name lists, short or real, as both have the same order.
    return vstIndexOf(Order::ZNET, identifier);
}
