// The product memory API's own maps (effect-type leaves, voice-mode pairs, plug-in parameters), the voice
// bank table, the favourites file and the operations the assembly of the core uses.
#include <QMutexLocker>
#include <QRecursiveMutex>

#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace
{

void report(int* status, int code)
{
    if (status)
        *status = code;
}

// The voice banks 0 to 16 and their bank select pairs.
struct BankSelect
{
    unsigned int msb;
    unsigned int lsb;
};
constexpr BankSelect kVoiceBanks[17] = {{63, 0}, {63, 1},  {63, 2},  {63, 3},  {63, 4},  {63, 5},
                                        {63, 6}, {63, 7},  {63, 8},  {63, 9},  {63, 10}, {63, 11},
                                        {0, 0},  {127, 0}, {63, 32}, {63, 40}, {63, 60}};

constexpr const char* kFavoritePath = "/UserTemplate/contents/current/favorite.fvt";

// kEfBypassSwitchParam8 and kEditorState.
constexpr short kBypassElement = 14;

quint32 paramId(short element, short param, short channel)
{
    return static_cast<quint32>(element) * 1000000u + static_cast<quint32>(param % 1000) * 1000u +
           static_cast<quint32>(channel % 1000);
}

} // namespace

// --- effect types and voice-mode pairs ------------------------------------------------------------------

void R7QIMemAPI::addAssistantTypeMap(const QString& block, const QString& name, short element, short param,
                                     short channel, void* node, std::int32_t index)
{
    addAssistantMap(block, name, element, param, channel, node, index);
    m_typeMap[element][param][channel] = node;
    m_typeIndexMap.insert(node, index);
}

void R7QIMemAPI::addVoiceModeParamMap(void* multiNode, std::int32_t multiIndex, void* voiceNode,
                                      std::int32_t voiceIndex)
{
    if (ModelServiceAssistant* helper = assistant(); helper && !m_multiLeavesOfVoiceMode.contains(voiceNode))
        helper->addUpdater(voiceNode);
    auto* multiPart = static_cast<ModelSrv::ModelPart*>(multiNode);
    auto* voicePart = static_cast<ModelSrv::ModelPart*>(voiceNode);
    m_voiceModeLeaves[multiNode].insert(multiIndex, TMemLeaf{voicePart, voiceIndex});
    m_multiLeavesOfVoiceMode[voiceNode].insert(voiceIndex, TMemLeaf{multiPart, multiIndex});
    const auto type = m_typeIndexMap.constFind(multiNode);
    if (type != m_typeIndexMap.constEnd() && type.value() == multiIndex)
        m_typeIndexMap.insert(voiceNode, voiceIndex);
}

void* R7QIMemAPI::typeLeaf(short element, short param, short channel) const
{
    return m_typeMap.value(element).value(param).value(channel, nullptr);
}

int R7QIMemAPI::typeLeafIndex(void* node) const
{
    return m_typeIndexMap.value(node, -1);
}

TMemLeaf R7QIMemAPI::voiceModeLeaf(const TMemLeaf& multiLeaf) const
{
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
    report(status, m_vstLeaves.contains(id) || m_vstInsideValues.contains(id) ? kSuccess : kFailure);
    return id;
}

IMemAPI::TSingleBaseAddress R7QIMemAPI::MAPI_getVSTAddress(quint32 id, int* status) const
{
    IMemAPI::TSingleBaseAddress address;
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
    return (bank >= VoiceBank::kNormalUser1 && bank <= VoiceBank::kNormalUser4) ||
           bank == VoiceBank::kDrumUser || bank == VoiceBank::kMixing;
}

// --- favourites file ------------------------------------------------------------------------------------

bool R7QIMemAPI::getFavoriteData(std::vector<char>& data) const
{
    data.clear();
    R7QAssistant::getContentsData((m_instanceRoot + QLatin1String(kFavoritePath)).toLocal8Bit().constData(),
                                  &data);
    return true;
}

bool R7QIMemAPI::setFavoriteData(const std::vector<char>& data)
{
    const QByteArray path = (m_instanceRoot + QLatin1String(kFavoritePath)).toLocal8Bit();
    if (data.empty())
        R7QAssistant::removeContents(path.constData());
    else
        R7QAssistant::appendContents(path.constData(), data.data(), data.size(), false);
    if (R7QAssistant* product = MAPI_getR7QAssistant())
        product->reloadConfiguration();
    return true;
}

// --- the core -------------------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_initializeEffectBypass()
{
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

// Widget binding with offsets is not part of this build; without offsets it is the base's binding.
int R7QIMemAPI::MAPI_assignServer(QObject* root, int channel, int elementOffset, int paramOffset)
{
    if (elementOffset != -1 || paramOffset != -1)
        return kNotImplemented;
    return ModelServiceIMemAPI::MAPI_assignServer(root, channel);
}
