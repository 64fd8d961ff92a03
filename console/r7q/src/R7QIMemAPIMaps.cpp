// The product memory API's own maps (effect-type leaves, voice-mode pairs, plug-in parameters), the voice
// bank table, the favourites file and the operations the assembly of the core uses.
#include <QMutexLocker>
#include <QRecursiveMutex>

#include "contsrv/FileLayer.h"
#include "memapi/MemProxy.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace r7qi_mem_api_maps
{

void report(int* status, int code)
{
    // The status pointer is optional: callers that need just the value pass null.
    if (status)
        *status = code;
}

// The voice banks 0 to 16 and their bank select pairs.
struct BankSelect
{
    unsigned int msb;
    unsigned int lsb;
};
// The position in this table is the bank number that MAPI_getVoiceBankFromMSBLSB hands out, so
// reordering rows renumbers the banks. Each pair occurs once, which keeps the reverse search
// unambiguous; {63, 32}, for example, is bank 14.
constexpr BankSelect kVoiceBanks[17] = {{63, 0}, {63, 1},  {63, 2},  {63, 3},  {63, 4},  {63, 5},
                                        {63, 6}, {63, 7},  {63, 8},  {63, 9},  {63, 10}, {63, 11},
                                        {0, 0},  {127, 0}, {63, 32}, {63, 40}, {63, 60}};

constexpr const char* kFavoritePath = "/UserTemplate/contents/current/favorite.fvt";

// kEfBypassSwitchParam8 and kEditorState.
constexpr short kBypassElement = 14;

// Packs an address into decimal fields: element 14, param 2, channel 5 gives 14002005. Param and
// channel are reduced modulo 1000 so that they cannot spill into the next field, which means
// values from 0 to 999 come back unchanged from MAPI_getVSTAddress. Elements up to 4293 fit in 32
// bits whatever the other two fields hold.
quint32 paramId(short element, short param, short channel)
{
    return static_cast<quint32>(element) * 1000000u + static_cast<quint32>(param % 1000) * 1000u +
           static_cast<quint32>(channel % 1000);
}

} // namespace r7qi_mem_api_maps
using r7qi_mem_api_maps::kBypassElement;
using r7qi_mem_api_maps::kFavoritePath;
using r7qi_mem_api_maps::kVoiceBanks;
using r7qi_mem_api_maps::paramId;
using r7qi_mem_api_maps::report;

// --- effect types and voice-mode pairs ------------------------------------------------------------------

void R7QIMemAPI::addAssistantTypeMap(const QString& block, const QString& name, short element, short param,
                                     short channel, void* node, std::int32_t index)
{
    addAssistantMap(block, name, element, param, channel, node, index);
    addAssistantTypeLeaf(element, param, channel, node, index);
}

// Files the leaf in both directions, address to node and node to index. A node has room for one
// type index, so a second registration of the same node replaces the first.
void R7QIMemAPI::addAssistantTypeLeaf(short element, short param, short channel, void* node,
                                      std::int32_t index)
{
    m_typeMap[element][param][channel] = node;
    m_typeIndexMap.insert(node, index);
}

void R7QIMemAPI::addVoiceModeParamMap(void* multiNode, std::int32_t multiIndex, void* voiceNode,
                                      std::int32_t voiceIndex)
{
    // The voice node gets its updater on its first pair alone. The test has to come before the
    // inserts below, because they make the node known.
    if (ModelServiceAssistant* helper = assistant(); helper && !m_multiLeavesOfVoiceMode.contains(voiceNode))
        helper->addUpdater(voiceNode);
    auto* multiPart = static_cast<ModelSrv::ModelPart*>(multiNode);
    auto* voicePart = static_cast<ModelSrv::ModelPart*>(voiceNode);
    // The two maps mirror each other and are filled together, so a leaf can be followed from multi
    // to voice and back.
    m_voiceModeLeaves[multiNode].insert(multiIndex, TMemLeaf{voicePart, voiceIndex});
    m_multiLeavesOfVoiceMode[voiceNode].insert(voiceIndex, TMemLeaf{multiPart, multiIndex});
    // When the multi leaf is the node's registered type leaf, the voice node inherits that role.
    // This works if the multi node's type leaf was registered before the pair is added.
    const auto type = m_typeIndexMap.constFind(multiNode);
    if (type != m_typeIndexMap.constEnd() && type.value() == multiIndex)
        m_typeIndexMap.insert(voiceNode, voiceIndex);
}

void* R7QIMemAPI::typeLeaf(short element, short param, short channel) const
{
    // value() is used at each level so that a lookup of an unknown address yields null without
    // creating empty inner maps.
    return m_typeMap.value(element).value(param).value(channel, nullptr);
}

int R7QIMemAPI::typeLeafIndex(void* node) const
{
    return m_typeIndexMap.value(node, -1);
}

TMemLeaf R7QIMemAPI::voiceModeLeaf(const TMemLeaf& multiLeaf) const
{
    // A leaf without a voice-mode partner gives a null node and index -1; callers test for that.
    return m_voiceModeLeaves.value(multiLeaf.node).value(multiLeaf.index, TMemLeaf{nullptr, -1});
}

TMemLeaf R7QIMemAPI::multiLeafOfVoiceMode(const TMemLeaf& voiceLeaf) const
{
    return m_multiLeavesOfVoiceMode.value(voiceLeaf.node).value(voiceLeaf.index, TMemLeaf{nullptr, -1});
}

// --- plug-in parameters ---------------------------------------------------------------------------------

void R7QIMemAPI::addVSTAssistantMap(short element, short param, short channel, void* node, std::int32_t index)
{
    m_vstLeaves.insert(paramId(element, param, channel),
                       TMemLeaf{static_cast<ModelSrv::ModelPart*>(node), index});
}

void R7QIMemAPI::addVSTIndexUsedMap(short element, short param, short channel)
{
    m_vstIndexUsed.insert(paramId(element, param, channel), true);
}

void R7QIMemAPI::addVSTForceUpdateMap(short element, short param, short channel)
{
    m_vstForceUpdate.insert(paramId(element, param, channel), true);
}

// Registers a plug-in parameter by address, without a model leaf. The entry is enough for
// MAPI_getVSTParamID and MAPI_getVSTAddress to report success.
void R7QIMemAPI::addVSTInsideValMap(short element, short param, short channel)
{
    IMemAPI::TSingleBaseAddress address;
    address.element = element;
    address.channel = channel;
    address.param = param;
    m_vstInsideValues.insert(paramId(element, param, channel), address);
}

quint32 R7QIMemAPI::MAPI_getVSTParamID(short element, short param, short channel, int* status) const
{
    const quint32 id = paramId(element, param, channel);
    // The id is computed and returned even for an unregistered address; the status alone tells
    // whether the plug-in knows the parameter.
    report(status, m_vstLeaves.contains(id) || m_vstInsideValues.contains(id) ? kSuccess : kFailure);
    return id;
}

IMemAPI::TSingleBaseAddress R7QIMemAPI::MAPI_getVSTAddress(quint32 id, int* status) const
{
    IMemAPI::TSingleBaseAddress address;
    // Undoes paramId field by field: 14002005 / 1000000 is 14, 14002005 / 1000 % 1000 is 2, and
    // 14002005 % 1000 is 5. The address is filled in for unregistered ids too, with kFailure in
    // the status.
    address.element = static_cast<short>(id / 1000000u);
    address.param = static_cast<short>(id / 1000u % 1000u);
    address.channel = static_cast<short>(id % 1000u);
    report(status, m_vstLeaves.contains(id) || m_vstInsideValues.contains(id) ? kSuccess : kFailure);
    return address;
}

// --- voice banks ----------------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_getVoiceBankFromMSBLSB(unsigned int msb, unsigned int lsb, unsigned int* bank)
{
    for (unsigned int i = 0; i < 17; ++i)
    {
        if (kVoiceBanks[i].msb == msb && kVoiceBanks[i].lsb == lsb)
        {
            // The bank pointer may be null when the caller just wants to know whether the pair
            // exists. On failure the target keeps its old value.
            if (bank)
                *bank = i;
            return kSuccess;
        }
    }
    return kFailure;
}

bool R7QIMemAPI::MAPI_getVoiceBankType(VoiceBank::Bank bank)
{
    return bank == VoiceBank::kDrumGM || bank == VoiceBank::kDrumPreset || bank == VoiceBank::kDrumUser;
}

bool R7QIMemAPI::MAPI_canStoreVoiceBank(VoiceBank::Bank bank)
{
    // The range test relies on the four normal user banks having consecutive enumerator values.
    return (bank >= VoiceBank::kNormalUser1 && bank <= VoiceBank::kNormalUser4) ||
           bank == VoiceBank::kDrumUser || bank == VoiceBank::kMixing;
}

// --- favourites file ------------------------------------------------------------------------------------

bool R7QIMemAPI::getFavoriteData(std::vector<char>& data) const
{
    // Emptied first so that nothing from the caller's earlier use of the vector remains.
    data.clear();
    R7QAssistant::getContentsData((m_instanceRoot + QLatin1String(kFavoritePath)).toLocal8Bit().constData(),
                                  &data);
    return true;
}

bool R7QIMemAPI::setFavoriteData(const std::vector<char>& data)
{
    // An empty list is stored as the absence of the file, not as a file of length zero.
    const QByteArray path = (m_instanceRoot + QLatin1String(kFavoritePath)).toLocal8Bit();
    if (data.empty())
        R7QAssistant::removeContents(path.constData());
    else
        // The file is replaced whole: registering it anew would keep an owned file's old bytes.
        (void)ContSrv::FileLayer::standard().writeStoredFile(
            path.constData(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // Reloading comes after the file has been written or removed, so that the assistant sees the
    // new state.
    if (R7QAssistant* product = MAPI_getR7QAssistant())
        product->reloadConfiguration();
    return true;
}

// --- the core -------------------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_initializeEffectBypass()
{
    // A failing switch does not stop the others from being cleared; the last failure code is what
    // the caller gets.
    int result = kSuccess;
    for (short param = 1; param <= 3; ++param)
    {
        const int set = MAPI_setIndParam(kBypassElement, param, 0, 0, 0xFFFFFFFFu, ePostUpdate);
        if (set != kSuccess)
            result = set;
    }
    return result;
}

int R7QIMemAPI::MAPI_receiveMIDI(int length, const void* data)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    return product && product->receiveMIDI(length, data) ? kSuccess : kFailure;
}

// --- widget binding -------------------------------------------------------------------------------------

namespace r7qi_mem_api_maps
{

// The product pass: children first, then the object itself when it is a memory proxy.
void bindTree(R7QIMemAPI& api, QObject* object, short elementOffset, short paramOffset, short channel)
{
    // Tested again at every level of the recursion, so a shutdown that begins during the walk
    // stops it from going deeper.
    if (!object || api.MAPI_closingDown(false) == IMemAPI::kSuccess)
        return;
    const QObjectList children = object->children();
    for (QObject* child : children)
        bindTree(api, child, elementOffset, paramOffset, channel);
    if (auto* proxy = dynamic_cast<TMemProxy*>(object))
    {
        // Raised and lowered as a pair around the assignment. Being a counter, it keeps a silence
        // that was already in force before this call.
        ++proxy->silenceCounter();
        (void)api.MAPI_assignServerAddress(proxy, elementOffset, paramOffset, channel);
        --proxy->silenceCounter();
    }
}

} // namespace r7qi_mem_api_maps
using r7qi_mem_api_maps::bindTree;

int R7QIMemAPI::MAPI_assignServer(QObject* root, int channel, int elementOffset, int paramOffset)
{
    if (auto* proxy = dynamic_cast<TMemProxy*>(root))
    {
        // A root proxy whose address was set directly in its fields has no parsed entries, and
        // MAPI_assignServerAddress picks its address from those. One entry is built from the
        // fields, covering channels 0 up to the element's channel count. The count test prevents a
        // second entry on a later call.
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
    // Shutdown counts as success: nothing is bound and the mutex is not touched.
    if (MAPI_closingDown(false) == kSuccess)
        return kSuccess;
    // Held across the whole binding. MAPI_assignServerAddress locks it again from within bindTree
    // on the same thread, so it has to be recursive.
    MemAPI::ApiMutex* mutex = apiMutex();
    if (mutex)
        mutex->lock();
    QObject* own = MAPI_qself();
    // The earlier blocking state is kept and put back later, so a caller that had already blocked
    // the signals finds them still blocked.
    const bool wasBlocked = own ? own->blockSignals(true) : false;
    assignServerChannel(eBlockSignals, root, channel);
    bindTree(*this, root, static_cast<short>(elementOffset), static_cast<short>(paramOffset),
             static_cast<short>(channel));
    // Restored before the refresh pass, so that signals this object emits during that pass are not
    // swallowed by the block set above.
    if (own)
        own->blockSignals(wasBlocked);
    assignServerChannel(eUnblockAndRefresh, root, channel);
    if (mutex)
        mutex->unlock();
    return kSuccess;
}

// Resolves a proxy's parsed address to a concrete element, param and channel. Channel -1 means the
// proxy's own channel. Negative channel codes in the chosen entry decide which fields are
// relative: -3, -4 and -5 shift the element, -5 also the param, and -2, -4 and -5 take the channel
// from the argument.
int R7QIMemAPI::MAPI_assignServerAddress(TMemProxy* proxy, short elementOffset, short paramOffset,
                                         short channel)
{
    if (!proxy || channel < -1)
        return kFailure;
    MemAPI::ApiMutex* mutex = apiMutex();
    if (mutex)
        mutex->lock();
    // Saved before the initialisation and the copy of the chosen entry can overwrite them; they
    // are the fallback when no offset is given.
    const short earlierElement = proxy->element;
    const short earlierParam = proxy->param;
    assignServerInit(proxy);
    const IMemAPI::TCompleteAddress& parsed = proxy->parsedAddress();
    int c = channel;
    if (parsed.count > 0)
    {
        if (c == -1)
            c = proxy->channel < 0 ? 0 : proxy->channel;
        const TSingleAddress* taken = nullptr;
        const TSingleAddress& first = parsed.entries[0];
        // A first entry with a fixed channel, -1 or code -3 is taken whatever the requested
        // channel is. Otherwise the entries are searched by channel range.
        if ((first.channel >= -1 || first.channel == -3) && first.param >= 0)
            taken = &first;
        for (int i = 0; i < parsed.count && !taken; ++i)
        {
            const TSingleAddress& entry = parsed.entries[i];
            // The range is half open: first 16 with span 16 covers channels 16 to 31. The first
            // matching entry wins.
            if (entry.first <= c && c < entry.first + entry.span)
                taken = &entry;
        }
        if (taken)
        {
            static_cast<TSingleAddress&>(*proxy) = *taken;
            proxy->setConnected(true);
        }
        // Read before the channel field is replaced further down, since the code steers all the
        // steps that follow.
        const short code = proxy->channel;
        if (code == -5 || code == -4 || code == -3)
        {
            // An offset of 0 or more is added to the entry's element, so element 30 with offset 2
            // becomes 32. A negative offset means "not given" and keeps the element from before
            // this call, so rebinding to another part does not lose the block.
            if (elementOffset >= 0)
                proxy->element = static_cast<short>(proxy->element + elementOffset);
            else if (earlierElement >= 0)
                proxy->element = earlierElement;
            if (code == -5)
            {
                if (paramOffset >= 0)
                    proxy->param = static_cast<short>(proxy->param + paramOffset);
                else if (earlierParam >= 0)
                    proxy->param = earlierParam;
            }
        }
        // The channel becomes relative to the entry's range: c = 20 in an entry with first 16
        // gives channel 4.
        if (code == -5 || code == -4 || code == -2)
            proxy->channel = static_cast<short>(c - proxy->first);
        else if (code == -3)
            proxy->channel = proxy->first;
    }
    proxy->applyConnection(c);
    if (mutex)
        mutex->unlock();
    // Fails here when channel -1 was passed and the proxy has no parsed entries to resolve it;
    // applyConnection has run by then with -1.
    return c >= 0 ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_assignServerBlock(QObject* root, int block)
{
    // The block travels as the element offset on channel 0. The -1 leaves the param without an
    // offset.
    return MAPI_assignServer(root, 0, block, -1);
}

int R7QIMemAPI::MAPI_assignServerPart(QObject* root, int part)
{
    // Both offsets are -1, so relative proxies keep the element and param they were bound to and
    // just the channel changes.
    return MAPI_assignServer(root, part, -1, -1);
}

int R7QIMemAPI::MAPI_assignServerPartBlock(QObject* root, int part, int block)
{
    return MAPI_assignServer(root, part, block, -1);
}

int R7QIMemAPI::MAPI_assignServerPartElement(QObject* root, int part, int element)
{
    // The element number goes in as an offset added to the proxy's parsed element, not as an
    // absolute element.
    return MAPI_assignServer(root, part, element, -1);
}
