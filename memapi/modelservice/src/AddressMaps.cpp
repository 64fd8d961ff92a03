/*
 * Resolves the three ways a parameter is referred to: a "block/name" text, an
 * element/param/channel address and a leaf of the model tree. Registrations fill hash maps, or
 * bindAddressTable attaches a prebuilt table that is consulted together with them; every lookup
 * then has to merge the two sources in the order that reproduces one single run of registrations.
 * Parsing turns a widget's text into numeric entries through searchNamedAddress, and the binding
 * passes choose the entry for a page's channel and write the resolved numbers into the widget's
 * proxy. The assistant must be set before nodes are registered or bound, because that is when
 * their updaters are attached. Lookups share a one-entry address/leaf cache and a per-element
 * channel count, so registrations belong before the first lookup.
 */
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <algorithm>

#include "ServiceLock.h"
#include "memapi/MemProxy.h"
#include "modelservice/ModelServiceAssistant.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "modelservice/SharedAddressTable.h"

using ModelService::ServiceLock;

namespace address_maps
{

// Counts positions between semicolons, empty ones included; parts from the seventeenth on are
// ignored without an error.
constexpr int kMaxParts = 16;

// Callers may pass a null error pointer when they do not want the code, as MAPI_parse does.
void setError(int* error, int code)
{
    if (error)
        *error = code;
}

// A two-character hexadecimal field; 0x80 to 0xFF stand for value - 256.
bool readField(const QString& part, int at, short& out)
{
    // On failure out is left untouched, here as well as after a character that is not a
    // hexadecimal digit.
    if (part.size() < at + 2)
        return false;
    int value = 0;
    for (int i = at; i < at + 2; ++i)
    {
        const char16_t c = part.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        value = value * 16 + digit;
    }
    // The upper half gives the negative markers that binding resolves later: "FF" is 255 - 256 =
    // -1, "FE" is -2 and "FD" is -3, while "7F" stays 127.
    out = static_cast<short>(value >= 0x80 ? value - 256 : value);
    return true;
}

} // namespace address_maps
using address_maps::kMaxParts;
using address_maps::readField;
using address_maps::setError;

// The same key as the shared table's, so that an address's keys in the two agree.
ModelServiceIMemAPI::Key ModelServiceIMemAPI::key(short element, short param, short channel)
{
    // Each number goes through 16 unsigned bits, so a negative one cannot spread its sign into its
    // neighbours. Element 2, param 3, channel 1 gives 0x200030001.
    return SharedAddressTable::key(element, param, channel);
}

// --- registration --------------------------------------------------------------------------------------

void ModelServiceIMemAPI::addAssistantMap(const QString& block, const QString& name, short element,
                                          short param, short channel, void* node, std::int32_t index)
{
    // Many leaves share one node, so the set makes sure that the node is subscribed once. Without
    // an assistant the mapping is still stored, but no updater is attached.
    if (m_assistant && node && !m_updaterLeafSet.contains(node))
    {
        m_assistant->addUpdater(node);
        m_updaterLeaves.push_back(node);
        m_updaterLeafSet.insert(node);
    }
    // A cast from void* adjusts nothing, so the pointer passed in must have been converted from a
    // ModelPart pointer and not from some other base of the same object.
    auto* part = static_cast<ModelSrv::ModelPart*>(node);
    // From address to leaf the last registration wins. The opposite direction below keeps the
    // first address of a leaf, so a leaf registered at two addresses is reachable through both but
    // is reported at the first one by findAddress.
    m_assistantMap[element][param][channel] = TMemLeaf{part, index};
    addNamedAddressMap(block, name, element, param);
    auto& addresses = m_leafAddressMap[part];
    if (!addresses.contains(index))
    {
        TSingleBaseAddress address;
        address.element = element;
        address.channel = channel;
        address.param = param;
        addresses.insert(index, address);
    }
}

void ModelServiceIMemAPI::addNamedAddressMap(const QString& block, const QString& name, short element,
                                             short param)
{
    // The first element registered for a block name stays. The parameter name is filed under the
    // element passed in, not under the one the block already stands for, so a block name should be
    // used with one element throughout.
    if (!m_blockMap.contains(block))
        m_blockMap.insert(block, element);
    auto& names = m_paramNameIndex[element];
    if (!names.contains(name))
        names.insert(name, param);
}

void ModelServiceIMemAPI::addInsideValMap(const QString& block, const QString& name, short element,
                                          short param, short channel, std::int32_t minimum,
                                          std::int32_t maximum, std::int32_t defaultValue)
{
    addNamedAddressMap(block, name, element, param);
    // The current value starts at the default. Registering the same address again replaces the
    // whole entry, its current value included.
    m_insideValues.insert(key(element, param, channel),
                          InsideValue{minimum, maximum, defaultValue, defaultValue});
}

void ModelServiceIMemAPI::addInsideValNameMap(short element, short param, TInsideValueName function)
{
    // Element in the upper and param in the lower 16 bits; the channel is left out, so one
    // function serves all channels of a parameter. addParamNameMap packs its key the same way.
    m_insideValNameMap.insert(
        static_cast<quint32>(static_cast<quint16>(element)) << 16 | static_cast<quint16>(param), function);
}

void ModelServiceIMemAPI::addIndexUsedMap(short element, short param, short channel)
{
    m_indexUsedMap.insert(key(element, param, channel));
}

void ModelServiceIMemAPI::addForceUpdateMap(short element, short param, short channel)
{
    m_forceUpdateMap.insert(key(element, param, channel));
}

void ModelServiceIMemAPI::addParamNameMap(short element, short param, const char* name)
{
    m_paramNameMap.insert(
        static_cast<quint32>(static_cast<quint16>(element)) << 16 | static_cast<quint16>(param), name);
}

// All checks run before the first member is changed, so a refused call leaves the memory API as it
// was and the caller can still register its leaves one by one.
bool ModelServiceIMemAPI::bindAddressTable(std::shared_ptr<const SharedAddressTable> table,
                                           std::vector<ModelSrv::ModelPart*> nodes)
{
    if (!table || hasAddressRegistrations() || static_cast<std::size_t>(table->slotCount()) != nodes.size())
        return false;
    QHash<ModelSrv::ModelPart*, std::int32_t> nodeSlots;
    nodeSlots.reserve(static_cast<qsizetype>(nodes.size()));
    for (std::size_t slot = 0; slot < nodes.size(); ++slot)
    {
        // A node given twice is refused as well: the reverse map holds one slot per node, and a
        // second slot would overwrite the first.
        if (!nodes[slot] || nodeSlots.contains(nodes[slot]))
            return false;
        nodeSlots.insert(nodes[slot], static_cast<std::int32_t>(slot));
    }
    m_table = std::move(table);
    m_slotNodes = std::move(nodes);
    m_nodeSlots = std::move(nodeSlots);
    // The same subscription as in addAssistantMap, with the same set, so a node that is later also
    // registered beside the table does not get a second updater.
    for (ModelSrv::ModelPart* node : m_slotNodes)
    {
        if (m_assistant && !m_updaterLeafSet.contains(node))
        {
            m_assistant->addUpdater(node);
            m_updaterLeaves.push_back(node);
            m_updaterLeafSet.insert(node);
        }
    }
    return true;
}

bool ModelServiceIMemAPI::hasAddressRegistrations() const
{
    // Inside values count too, because addInsideValMap registers a block name. The index-used,
    // force-update and name maps do not. A bound table counts, which rules out binding a second
    // one.
    return m_table || !m_blockMap.isEmpty() || !m_assistantMap.isEmpty() || !m_leafAddressMap.isEmpty();
}

void ModelServiceIMemAPI::forgetNode(void* node)
{
    if (!node)
        return;
    // Held for the whole run, so that no lookup or commit sees the node in one map after it has
    // gone from another.
    ServiceLock lock(apiMutex());
    if (m_updaterLeafSet.contains(node))
    {
        // The updater comes off while the node still exists; the assistant needs the live object
        // for that.
        if (m_assistant)
            m_assistant->deleteUpdater(node);
        m_updaterLeafSet.remove(node);
        m_updaterLeaves.erase(std::remove(m_updaterLeaves.begin(), m_updaterLeaves.end(), node),
                              m_updaterLeaves.end());
    }
    auto* part = static_cast<ModelSrv::ModelPart*>(node);
    if (auto slot = m_nodeSlots.constFind(part); slot != m_nodeSlots.constEnd())
    {
        // The slot is emptied rather than removed, since the table refers to nodes by position and
        // erasing one would shift all later slots. The flag makes MAPI_getNumChannels stop relying
        // on the table's ready-made count.
        m_slotNodes[static_cast<std::size_t>(*slot)] = nullptr;
        m_nodeSlots.erase(slot);
        m_slotForgotten = true;
    }
    m_leafAddressMap.remove(part);
    SharedAddressTable::SlotLeaf shared;
    for (auto e = m_assistantMap.begin(); e != m_assistantMap.end(); ++e)
    {
        for (auto p = e->begin(); p != e->end(); ++p)
        {
            for (auto c = p->begin(); c != p->end();)
            {
                if (c->node != part)
                {
                    ++c;
                    continue;
                }
                // The table's leaf this registration replaced stays replaced: the address has no leaf now.
                if (m_table && m_table->leaf(e.key(), p.key(), c.key(), shared))
                    m_hiddenTableLeaves.insert(key(e.key(), p.key(), c.key()));
                c = p->erase(c);
            }
        }
    }
    for (auto it = m_pending.begin(); it != m_pending.end();)
    {
        if (it->node == part)
        {
            // The position goes first, because its key is read from the list entry that the next
            // line destroys.
            m_pendingPositions.erase(*it);
            it = m_pending.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // The cached leaf may belong to the node that is going, and a later node could be allocated at
    // the same address, so the pair is dropped.
    m_cacheAddress = TSingleBaseAddress{};
    m_cacheLeaf = TMemLeaf{nullptr, -1};
}

// These free functions are thin adapters for tables that use plain C types: text is read as
// Latin-1 and the numbers are narrowed to short, so they must fit 16 bits. The api pointer is used
// without a check and must not be null.
void addAssistantMap(ModelServiceIMemAPI* api, const char* block, const char* name, int element, int param,
                     int channel, void* node, int index)
{
    api->addAssistantMap(QString::fromLatin1(block), QString::fromLatin1(name), static_cast<short>(element),
                         static_cast<short>(param), static_cast<short>(channel), node, index);
}

void addInsideValMap(ModelServiceIMemAPI* api, const char* block, const char* name, int element, int param,
                     int channel, int minimum, int maximum, int defaultValue)
{
    api->addInsideValMap(QString::fromLatin1(block), QString::fromLatin1(name), static_cast<short>(element),
                         static_cast<short>(param), static_cast<short>(channel), minimum, maximum,
                         defaultValue);
}

void addInsideValNameMap(ModelServiceIMemAPI* api, int element, int param, TInsideValueName function)
{
    api->addInsideValNameMap(static_cast<short>(element), static_cast<short>(param), function);
}

void addIndexUsedMap(ModelServiceIMemAPI* api, int element, int param, int channel)
{
    api->addIndexUsedMap(static_cast<short>(element), static_cast<short>(param), static_cast<short>(channel));
}

void addForceUpdateMap(ModelServiceIMemAPI* api, int element, int param, int channel)
{
    api->addForceUpdateMap(static_cast<short>(element), static_cast<short>(param),
                           static_cast<short>(channel));
}

void addParamNameMap(ModelServiceIMemAPI* api, int element, int param, const char* name)
{
    // Passes the pointer itself on, so a temporary buffer will not do here; string literals fit.
    api->addParamNameMap(static_cast<short>(element), static_cast<short>(param), name);
}

// --- lookup ---------------------------------------------------------------------------------------------

bool ModelServiceIMemAPI::searchNamedAddress(const QString& block, const QString& name, short, short& element,
                                             short& param) const
{
    ServiceLock lock(apiMutex());
    short found = 0;
    // The table is asked first because its registrations count as the earlier ones, and for names
    // the earliest registration wins.
    if (!(m_table && m_table->block(block, found)))
    {
        auto b = m_blockMap.constFind(block);
        if (b == m_blockMap.constEnd())
            return false;
        found = *b;
    }
    // Written before the parameter name is looked up, so after a false result element may already
    // have changed while param has not.
    element = found;
    // Asked even when the block came from this memory API's own map, since the table may know
    // names for the same element.
    if (m_table && m_table->param(element, name, found))
    {
        param = found;
        return true;
    }
    auto names = m_paramNameIndex.constFind(element);
    if (names == m_paramNameIndex.constEnd())
        return false;
    auto p = names->constFind(name);
    if (p == names->constEnd())
        return false;
    param = *p;
    return true;
}

bool ModelServiceIMemAPI::findLeaf(short element, short param, short channel, TMemLeaf& out) const
{
    // Own registrations come first here, the reverse of the order for names: a later leaf
    // registration replaces the table's leaf at the same address. When the result is false, out is
    // untouched. The caller must hold the API mutex.
    auto e = m_assistantMap.constFind(element);
    if (e != m_assistantMap.constEnd())
    {
        auto p = e->constFind(param);
        if (p != e->constEnd())
        {
            auto c = p->constFind(channel);
            if (c != p->constEnd())
            {
                out = *c;
                return true;
            }
        }
    }
    SharedAddressTable::SlotLeaf shared;
    if (!m_table || !m_table->leaf(element, param, channel, shared))
        return false;
    ModelSrv::ModelPart* node = m_slotNodes[static_cast<std::size_t>(shared.slot)];
    // A slot that forgetNode emptied has no leaf to give, and a hidden address must not fall back
    // to the table's leaf that an own registration had replaced.
    if (!node ||
        (!m_hiddenTableLeaves.isEmpty() && m_hiddenTableLeaves.contains(key(element, param, channel))))
        return false;
    out = TMemLeaf{node, shared.index};
    return true;
}

bool ModelServiceIMemAPI::findAddress(const TMemLeaf& leaf, TSingleBaseAddress& out) const
{
    // The table goes first, as its registrations count as made earlier and the first address of a
    // leaf is the one kept. A table node may also have leaves registered beside the table, so a
    // miss falls through to the own map.
    if (m_table && leaf.node)
    {
        auto slot = m_nodeSlots.constFind(leaf.node);
        if (slot != m_nodeSlots.constEnd() && m_table->address(*slot, leaf.index, out))
            return true;
    }
    auto n = m_leafAddressMap.constFind(leaf.node);
    if (n == m_leafAddressMap.constEnd())
        return false;
    auto a = n->constFind(leaf.index);
    if (a == n->constEnd())
        return false;
    out = *a;
    return true;
}

TMemLeaf ModelServiceIMemAPI::leafFromAddress(short element, short param, short channel) const
{
    ServiceLock lock(apiMutex());
    if (m_cacheAddress.element == element && m_cacheAddress.param == param &&
        m_cacheAddress.channel == channel)
        return m_cacheLeaf;
    // A miss is cached like a hit, as a null leaf, so repeated questions about an address without
    // a leaf stay cheap.
    TMemLeaf found{nullptr, 0};
    (void)findLeaf(element, param, channel, found);
    m_cacheAddress.element = element;
    m_cacheAddress.param = param;
    m_cacheAddress.channel = channel;
    m_cacheLeaf = found;
    return found;
}

IMemAPI::TSingleBaseAddress ModelServiceIMemAPI::addressFromLeaf(const TMemLeaf& leaf) const
{
    ServiceLock lock(apiMutex());
    // The node check matters because a cached miss holds a null leaf; without it, asking for a
    // null leaf would return the address that was last looked up in vain.
    if (leaf.node && leaf == m_cacheLeaf)
        return m_cacheAddress;
    TSingleBaseAddress address;
    if (findAddress(leaf, address))
    {
        m_cacheAddress = address;
        m_cacheLeaf = leaf;
        return address;
    }
    // All zeros stand for no address, which the numbers alone do not tell apart from a leaf
    // registered at 0/0/0. findAddress reports the difference through its result.
    TSingleBaseAddress none;
    none.element = 0;
    none.channel = 0;
    none.param = 0;
    return none;
}

int ModelServiceIMemAPI::MAPI_getNumElements(int* error) const
{
    ServiceLock lock(apiMutex());
    setError(error, kSuccess);
    // Elements present in both sources count once: with 1 and 2 in the table and 2 and 3
    // registered beside it, the result is 2 + 1 = 3.
    int count = m_table ? m_table->elementCount() : 0;
    for (auto e = m_assistantMap.constBegin(); e != m_assistantMap.constEnd(); ++e)
        count += !(m_table && m_table->hasElement(e.key()));
    return static_cast<short>(count);
}

int ModelServiceIMemAPI::MAPI_getNumParams(short element, int* error) const
{
    ServiceLock lock(apiMutex());
    auto e = m_assistantMap.constFind(element);
    const QSet<short>* shared = m_table ? m_table->params(element) : nullptr;
    // Inside values are not consulted, so an element made up of them alone fails here, although
    // MAPI_getNumChannels gives a count for it.
    if (e == m_assistantMap.constEnd() && !shared)
    {
        setError(error, kFailure);
        return 0;
    }
    setError(error, kSuccess);
    int count = shared ? static_cast<int>(shared->size()) : 0;
    if (e != m_assistantMap.constEnd())
    {
        for (auto p = e->constBegin(); p != e->constEnd(); ++p)
            count += !(shared && shared->contains(p.key()));
    }
    return count;
}

// The result is one past the highest channel found among own leaves, table leaves and inside
// values, not the number of channels in use: channels 0 and 5 give 6. Since this walks whole maps,
// the answer is cached per element; a failure is not cached.
int ModelServiceIMemAPI::MAPI_getNumChannels(short element, int* error) const
{
    ServiceLock lock(apiMutex());
    auto cached = m_channelCountCache.constFind(element);
    if (cached != m_channelCountCache.constEnd())
    {
        setError(error, kSuccess);
        return *cached;
    }
    auto e = m_assistantMap.constFind(element);
    const bool shared = m_table && m_table->hasElement(element);
    bool inside = false;
    // The shift leaves the element's 16 bits, and the cast to short brings back a negative sign.
    // The loop ends at the first match.
    for (auto it = m_insideValues.constBegin(); !inside && it != m_insideValues.constEnd(); ++it)
        inside = static_cast<short>(it.key() >> 32) == element;
    if (e == m_assistantMap.constEnd() && !shared && !inside)
    {
        setError(error, kFailure);
        return 0;
    }
    setError(error, kSuccess);
    int count = 0;
    if (e != m_assistantMap.constEnd())
    {
        for (const auto& channels : *e)
        {
            for (auto c = channels.constBegin(); c != channels.constEnd(); ++c)
            {
                if (c.key() >= count)
                    count = c.key() + 1;
            }
        }
    }
    // The table's ready-made count covers all of its leaves, so it holds only while no slot is
    // forgotten and no address hidden. Otherwise the leaves are walked and those without a live
    // node skipped.
    if (shared && !m_slotForgotten && m_hiddenTableLeaves.isEmpty())
    {
        count = std::max(count, m_table->channelCount(element));
    }
    else if (shared)
    {
        // Forgotten nodes' leaves no longer count.
        m_table->forEachLeaf(element,
                             [&](short channel, Key address, const SharedAddressTable::SlotLeaf& leaf)
                             {
                                 if (channel >= count && m_slotNodes[static_cast<std::size_t>(leaf.slot)] &&
                                     !m_hiddenTableLeaves.contains(address))
                                     count = channel + 1;
                             });
    }
    for (auto it = m_insideValues.constBegin(); it != m_insideValues.constEnd(); ++it)
    {
        const short channel = static_cast<short>(it.key() & 0xFFFF);
        if (static_cast<short>(it.key() >> 32) == element && channel >= count)
            count = channel + 1;
    }
    m_channelCountCache.insert(element, static_cast<short>(count));
    return static_cast<short>(count);
}

// --- parsing --------------------------------------------------------------------------------------------

int ModelServiceIMemAPI::MAPI_parse(TCompleteAddress& address, const QString* text) const
{
    // The old entries pointer is overwritten, not freed, so the caller must release an earlier
    // result first, as assignServerInit does. Every failure path leaves this empty result.
    address.count = 0;
    address.entries = nullptr;
    if (!text)
        return kFailure;
    const QStringList parts = text->split(QLatin1Char(';'));
    std::vector<TSingleAddress> entries;
    short first = 0;
    for (int position = 0; position < parts.size() && position < kMaxParts; ++position)
    {
        const QString& part = parts.at(position);
        if (part.isEmpty())
            continue;
        int at = 0;
        short span = 0;
        // The test is on the position in the text, so when the first part is empty the next one
        // still needs its span field.
        if (position > 0)
        {
            if (!readField(part, 0, span))
                return kFailure;
            at = 2;
        }
        short channel = 0;
        if (!readField(part, at, channel))
            return kFailure;
        const QStringList names = part.mid(at + 2).split(QLatin1Char('/'));
        if (names.size() < 2)
            return kFailure;
        short element = 0;
        short param = 0;
        // Anything after a second slash is ignored.
        if (!searchNamedAddress(names.at(0), names.at(1), 0, element, param))
            return kFailure;
        // The first part has no span of its own and takes the channel count of its element; that
        // is 0 for an element without leaves or inside values.
        if (position == 0)
            span = static_cast<short>(MAPI_getNumChannels(element, nullptr));
        TSingleAddress entry;
        entry.element = element;
        entry.channel = channel;
        entry.param = param;
        entry.first = first;
        entry.span = span;
        entries.push_back(entry);
        first = static_cast<short>(first + span);
    }
    if (entries.empty())
        return kFailure;
    address.count = static_cast<std::int32_t>(entries.size());
    // An array allocated with new[] passes to the address, whose owner has to free it.
    address.entries = new TSingleAddress[entries.size()];
    std::copy(entries.begin(), entries.end(), address.entries);
    return kSuccess;
}

// --- binding --------------------------------------------------------------------------------------------

int ModelServiceIMemAPI::MAPI_assignServer(QObject* root, int channel) const
{
    if (auto* proxy = dynamic_cast<TMemProxy*>(root))
    {
        // A root widget set up with numbers instead of a name gets a single entry built from them,
        // so that the channel selection can treat both kinds alike. Here -1 in any of the three
        // numbers means not set.
        if (proxy->element != -1 && proxy->channel != -1 && proxy->param != -1 &&
            proxy->parsedAddress().count == 0)
        {
            IMemAPI::TCompleteAddress& parsed = proxy->parsedAddress();
            parsed.entries = new TSingleAddress[1];
            parsed.entries[0].element = proxy->element;
            parsed.entries[0].channel = proxy->channel;
            parsed.entries[0].param = proxy->param;
            parsed.entries[0].first = 0;
            parsed.entries[0].span = static_cast<short>(MAPI_getNumChannels(proxy->element, nullptr));
            parsed.count = 1;
        }
    }
    // kSuccess as the answer means that the application is closing down; binding is then skipped
    // and still counts as done.
    if (MAPI_closingDown(false) == kSuccess)
        return kSuccess;
    ServiceLock lock(apiMutex());
    QObject* own = MAPI_qself();
    const bool wasBlocked = own ? own->blockSignals(true) : false;
    // Each pass covers the whole tree before the next begins. Were a widget assigned and refreshed
    // at once, its signals could reach others that are still bound to the old channel. The
    // companion is blocked as well and gets its earlier state back before the refresh.
    assignServerChannel(eBlockSignals, root, channel);
    assignServerChannel(eAssignChannel, root, channel);
    if (own)
        own->blockSignals(wasBlocked);
    assignServerChannel(eUnblockAndRefresh, root, channel);
    return kSuccess;
}

void ModelServiceIMemAPI::assignServerChannel(EActionMode mode, QObject* object, int channel) const
{
    if (!object || MAPI_closingDown(false) == kSuccess)
        return;
    ServiceLock lock(apiMutex());
    // The list is copied because a refresh may change an object's children while the loop runs.
    // Children are handled before their parent.
    const QObjectList children = object->children();
    for (QObject* child : children)
        assignServerChannel(mode, child, channel);
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    if (!proxy)
        return;
    // Raised and lowered around the action as a counter, so nested passes balance. No case may
    // return early, or the proxy would stay silenced.
    ++proxy->silenceCounter();
    switch (mode)
    {
    case eBlockSignals:
        object->blockSignals(true);
        break;
    case eUnblockAndRefresh:
        object->blockSignals(false);
        proxy->process(nullptr, 0, 1);
        break;
    case eAssignChannel:
        MAPI_assignServerChannel(proxy, channel);
        break;
    case eRefresh:
        proxy->process(nullptr, 0, 1);
        break;
    }
    --proxy->silenceCounter();
}

void ModelServiceIMemAPI::assignServerInit(TMemProxy* proxy) const
{
    proxy->setMemAPI(const_cast<ModelServiceIMemAPI*>(this));
    // An existing connection has to be undone before the proxy receives new numbers.
    if (proxy->isConnected())
    {
        proxy->disconnectMemAPI();
        proxy->freeParsedAddress();
    }
    // The flag keeps rebinding from installing the filter again each time the page changes its
    // channel.
    if (!proxy->filterInstalled())
    {
        proxy->setFilterInstalled(true);
        if (auto* widget = dynamic_cast<QWidget*>(proxy))
        {
            if (QObject* own = MAPI_qself())
                widget->installEventFilter(own);
        }
    }
    if (m_assistant && !proxy->namedAddress().isEmpty())
    {
        const QString text = proxy->namedAddress();
        // Releases the former entries, since MAPI_parse overwrites the pointer. If parsing fails
        // the entry count is 0, and the caller then selects nothing.
        proxy->freeParsedAddress();
        MAPI_parse(proxy->parsedAddress(), &text);
    }
}

int ModelServiceIMemAPI::MAPI_assignServerChannel(TMemProxy* proxy, int channel) const
{
    if (channel < 0 || !proxy)
        return kFailure;
    ServiceLock lock(apiMutex());
    assignServerInit(proxy);
    const IMemAPI::TCompleteAddress& parsed = proxy->parsedAddress();
    if (parsed.count > 0)
    {
        const TSingleAddress* taken = nullptr;
        // A first entry with a fixed channel (or -1) and a real param applies to every page
        // channel, so spans are not looked at and later entries are not used.
        if (parsed.entries[0].channel >= -1 && parsed.entries[0].param >= 0)
        {
            taken = &parsed.entries[0];
        }
        else
        {
            for (int i = 0; i < parsed.count && !taken; ++i)
            {
                const TSingleAddress& entry = parsed.entries[i];
                // A param below -1000 is taken whatever the page channel is; other entries must
                // cover it with their span.
                if ((entry.first <= channel && channel < entry.first + entry.span) || entry.param < -1000)
                    taken = &entry;
            }
        }
        if (taken)
        {
            // Copied into the proxy because the steps below replace the relative markers with real
            // numbers, while the parsed entry keeps them.
            static_cast<TSingleAddress&>(*proxy) = *taken;
            proxy->setConnected(true);
        }
        // Marker -2 counts channels from the start of the entry's range, and -3 is one higher. For
        // an entry starting at 8 and page channel 9, -2 gives 1 and -3 gives 2.
        if (proxy->channel == -2)
            proxy->channel = static_cast<short>(channel - proxy->first);
        else if (proxy->channel == -3)
            proxy->channel = static_cast<short>(channel - proxy->first + 1);
        // A negative param moves with the page channel, which is used whole, without subtracting
        // the start of the range. On channel 3, -5 gives 3 + 5 - 1 = 7, and -1005 gives 3 + 1005 -
        // 1001 = 7 too; the two ranges differ in how the entry was selected above.
        if (proxy->param >= -1000 && proxy->param <= -1)
            proxy->param = static_cast<short>(channel - proxy->param - 1);
        else if (proxy->param < -1000)
            proxy->param = static_cast<short>(channel - proxy->param - 1001);
    }
    // Runs even when no entry was found, so the proxy is told about the new channel in either
    // case.
    proxy->applyConnection(channel);
    return kSuccess;
}
