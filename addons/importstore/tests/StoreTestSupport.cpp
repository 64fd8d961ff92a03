/*
 * Answers the store dialogs and their lists from tables and flags that a test fills beforehand, so
 * no editor core is needed. The list queries hand out copies of those tables, narrowed by
 * voiceMode and refusedBankName. The store calls change no table: each writes a log line, from
 * which a test can tell what was stored and in which order.
 */
#include "StoreTestSupport.h"

#include "memapi/MemProxy.h"

namespace StoreTestSupport
{

StoreMemAPI::StoreMemAPI()
{
    set(220, 4, 0, 2); // online
}

StoreMemAPI::~StoreMemAPI() = default;

// Both editor-state addresses bind to channel 0 whatever channel is passed; the voice type binds
// to the caller's channel, so a dialog follows its own part. Other objects and addresses stay
// unbound and still get 0.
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
    bindNotifier(object, proxy, element, param, boundChannel, channel);
    return 0;
}

int StoreMemAPI::MAPI_assignServerPart(QObject*, int part)
{
    log("assignServerPart " + std::to_string(part));
    return 0;
}

int StoreMemAPI::MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices)
{
    voices = voiceList;
    // Removed from the caller's copy alone, so voiceList keeps its mixing voices for a later
    // multi-mode query.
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
    // Returns before the base class is asked, so text stays as the caller passed it. The default
    // of -1 matches no bank.
    if (static_cast<int>(bank) == refusedBankName)
        return static_cast<int>(0x80000008u);
    return R7QIMemAPI::MAPI_getVoiceBankName(bank, text);
}

int StoreMemAPI::MAPI_storeVoice(VoiceBank::Bank bank, int number)
{
    log("storeVoice " + std::to_string(bank) + "/" + std::to_string(number));
    return storeResult;
}

int StoreMemAPI::MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number)
{
    log("storeMixVoice " + std::to_string(part) + " " + std::to_string(bank) + "/" + std::to_string(number));
    return storeResult;
}

// Returns 0 whatever storeResult holds; that field steers the two voice stores only.
int StoreMemAPI::MAPI_storeMulti(int multi)
{
    log("storeMulti " + std::to_string(multi));
    return 0;
}

int StoreMemAPI::MAPI_flushUndoBuffers()
{
    log("flushUndoBuffers");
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
    // The "1:" before each name is a category number, which the voice list splits off.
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
