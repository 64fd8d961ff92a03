#include "StoreTestSupport.h"

#include "memapi/MemProxy.h"

namespace StoreTestSupport
{

StoreMemAPI::StoreMemAPI() : R7QIMemAPI(Bare{})
{
    set(220, 4, 0, 2); // online
}

StoreMemAPI::~StoreMemAPI() = default;

void StoreMemAPI::set(short element, short param, short channel, int value)
{
    m_values[{element, param, channel}] = value;
}

int StoreMemAPI::value(short element, short param, short channel) const
{
    const auto found = m_values.find({element, param, channel});
    return found == m_values.end() ? 0 : found->second;
}

void StoreMemAPI::setFromInstrument(short element, short param, short channel, int value)
{
    set(element, param, channel, value);
    for (const QPointer<QObject>& object : std::vector<QPointer<QObject>>(m_bound))
        if (auto* proxy = dynamic_cast<TMemProxy*>(object.data()))
            if (proxy->element == element && proxy->param == param && proxy->channel == channel)
                proxy->process(nullptr, kProxyChanged, 0);
}

std::vector<std::string> StoreMemAPI::events(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& event : m_log)
        if (event.rfind(prefix, 0) == 0)
            found.push_back(event);
    return found;
}

int StoreMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, int* error) const
{
    if (error)
        *error = 0;
    return value(element, param, channel);
}

int StoreMemAPI::MAPI_setIndParam(short element, short param, short channel, int value, unsigned int,
                                  EPostAction)
{
    m_log.push_back("set " + std::to_string(element) + "/" + std::to_string(param) + "/" +
                    std::to_string(channel) + "=" + std::to_string(value));
    set(element, param, channel, value);
    return 0;
}

int StoreMemAPI::MAPI_assignServer(QObject* object, int channel) const
{
    // The notifiers of the store dialogs: the named address gives element and parameter; "FE" is the channel.
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    if (!proxy)
        return 0;
    const QString address = proxy->namedAddress();
    short element = 0;
    short param = 0;
    short boundChannel = 0;
    if (address == QStringLiteral("00kEditorState/kModeOnHardwareSide"))
        element = 220, param = 2;
    else if (address == QStringLiteral("00kEditorState/kOnline"))
        element = 220, param = 4;
    else if (address == QStringLiteral("FEkVoiceCommon/kType"))
        element = 61, param = 2, boundChannel = static_cast<short>(channel);
    else
        return 0;
    proxy->setMemAPI(const_cast<StoreMemAPI*>(this));
    proxy->element = element;
    proxy->param = param;
    proxy->channel = boundChannel;
    proxy->setConnected(true);
    proxy->applyConnection(channel);
    m_bound.emplace_back(object);
    ++proxy->silenceCounter();
    proxy->process(nullptr, kProxyChanged, 1);
    --proxy->silenceCounter();
    return 0;
}

int StoreMemAPI::MAPI_assignServer(QObject*, int channel, int elementOffset, int paramOffset)
{
    m_log.push_back("assignServer " + std::to_string(channel) + " " + std::to_string(elementOffset) + " " +
                    std::to_string(paramOffset));
    return 0;
}

int StoreMemAPI::MAPI_assignServerPart(QObject*, int part)
{
    m_log.push_back("assignServerPart " + std::to_string(part));
    return 0;
}

int StoreMemAPI::MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices)
{
    voices = voiceList;
    if (voiceMode)
        voices.remove(VoiceBank::kMixing);
    return 0;
}

int StoreMemAPI::MAPI_getMultiList(QMap<unsigned int, QString>& multis)
{
    multis = multiList;
    return 0;
}

int StoreMemAPI::MAPI_getVoiceBankName(unsigned int bank, QString* text)
{
    if (static_cast<int>(bank) == refusedBankName)
        return static_cast<int>(0x80000008u);
    return R7QIMemAPI::MAPI_getVoiceBankName(bank, text);
}

int StoreMemAPI::MAPI_storeVoice(VoiceBank::Bank bank, int number)
{
    m_log.push_back("storeVoice " + std::to_string(bank) + "/" + std::to_string(number));
    return storeResult;
}

int StoreMemAPI::MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number)
{
    m_log.push_back("storeMixVoice " + std::to_string(part) + " " + std::to_string(bank) + "/" +
                    std::to_string(number));
    return storeResult;
}

int StoreMemAPI::MAPI_storeMulti(int multi)
{
    m_log.push_back("storeMulti " + std::to_string(multi));
    return 0;
}

int StoreMemAPI::MAPI_flushUndoBuffers()
{
    m_log.push_back("flushUndoBuffers");
    return 0;
}

int StoreMemAPI::MAPI_cancelCompare()
{
    m_log.push_back("cancelCompare");
    return 0;
}

int StoreMemAPI::MAPI_cancelLibrary()
{
    m_log.push_back("cancelLibrary");
    return 0;
}

int StoreMemAPI::MAPI_lockMenuBar(bool lock)
{
    m_log.push_back(std::string("lockMenuBar ") + (lock ? "1" : "0"));
    return 0;
}

int StoreMemAPI::MAPI_hideInformation()
{
    m_log.push_back("hideInformation");
    return 0;
}

void StoreMemAPI::selectVoice(int part, int msb, int lsb, int program)
{
    set(220, 9, 0, part);
    set(48, 1, static_cast<short>(part), msb);
    set(48, 2, static_cast<short>(part), lsb);
    set(48, 3, static_cast<short>(part), program);
}

void StoreMemAPI::fillVoiceList()
{
    const auto fill = [this](unsigned int bank, unsigned int places)
    {
        for (unsigned int place = 0; place < places; ++place)
            voiceList[bank][place] = QStringLiteral("1:Voice %1").arg(place);
    };
    for (unsigned int bank = VoiceBank::kNormalPreset1; bank <= VoiceBank::kNormalUser4; ++bank)
        fill(bank, 128);
    fill(VoiceBank::kNormalGM, 128);
    fill(VoiceBank::kDrumGM, 1);
    fill(VoiceBank::kDrumPreset, 64);
    fill(VoiceBank::kDrumUser, 32);
    fill(VoiceBank::kMixing, 16);
}

} // namespace StoreTestSupport
