// Operations of the product memory API whose work is not part of this build yet: each answers "not
// implemented" (0x80000001), false, null or an empty result, and changes nothing.
#include "r7q/R7QIMemAPI.h"

namespace
{
constexpr int kPending = IMemAPI::kNotImplemented;
} // namespace

// --- plug-in state ---

// --- ports ---

bool R7QIMemAPI::MAPI_syncForcedEnd()
{
    return false;
}

// --- stores, files, sync, bulk ---

// The bank voice records wait for the product assistant's bank access.
int R7QIMemAPI::MAPI_getBankVoiceParam(QByteArray&, VoiceBank::Bank, int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_setBankVoiceParam(const char*, QByteArray&, VoiceBank::Bank, int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_storeSystem()
{
    return kPending;
}
int R7QIMemAPI::MAPI_storeMulti(int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_storeMixVoice(int, VoiceBank::Bank, int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_storeVoice(VoiceBank::Bank, int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_loadAllSongFile(QByteArray&, int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_getSongListFromFile(QByteArray&, QStringList&)
{
    return kPending;
}
int R7QIMemAPI::MAPI_getVoiceListFromFile(QString, std::map<unsigned int, std::string>&)
{
    return kPending;
}
int R7QIMemAPI::MAPI_getVoiceDataFromFile(QString, unsigned int, QByteArray&)
{
    return kPending;
}
int R7QIMemAPI::MAPI_mixInit(bool, bool, bool, bool*, bool*, bool, int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_voiceInitNormal(int, bool, bool, bool, bool*)
{
    return kPending;
}
int R7QIMemAPI::MAPI_voiceInitDrum(int, bool, bool, bool, bool*)
{
    return kPending;
}
int R7QIMemAPI::MAPI_editorDataInit()
{
    return kPending;
}
int R7QIMemAPI::MAPI_loadUserBankData(VoiceBank::Bank, unsigned int, const void*, unsigned int, bool)
{
    return kPending;
}

// --- the plug-in connection ---
