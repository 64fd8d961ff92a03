// Operations of the product memory API whose work is not part of this build yet: each answers "not
// implemented" (0x80000001), false, null or an empty result, and changes nothing.
#include "r7q/R7QIMemAPI.h"

namespace
{
constexpr int kPending = IMemAPI::kNotImplemented;
} // namespace

// --- plug-in state ---

int R7QIMemAPI::MAPI_saveViaStream(QDataStream&)
{
    return kPending;
}
int R7QIMemAPI::MAPI_loadViaStream(QDataStream&)
{
    return kPending;
}

// --- ports ---

int R7QIMemAPI::MAPI_setPortsFromPreferences()
{
    return MAPI_setPortsFromPreferences(false);
}
int R7QIMemAPI::MAPI_setPortsFromPreferences(bool)
{
    return kPending;
}
bool R7QIMemAPI::MAPI_portPrefsAutoSettting()
{
    return false;
}
void R7QIMemAPI::MAPI_releaseMidiPort() {}
bool R7QIMemAPI::MAPI_syncForcedEnd()
{
    return false;
}
void R7QIMemAPI::MAPI_reflectionMidiAudioPortPreferences(bool) {}

// --- sync, bulk ---

int R7QIMemAPI::MAPI_VSTNoScreenSync()
{
    return kPending;
}
int R7QIMemAPI::MAPI_loadUserBankData(VoiceBank::Bank, unsigned int, const void*, unsigned int, bool)
{
    return kPending;
}

bool R7QIMemAPI::getR7QEditorFileData(QByteArray&)
{
    return false;
}
bool R7QIMemAPI::setR7QEditorFileData(const QByteArray&)
{
    return false;
}

// --- the plug-in connection ---

void R7QIMemAPI::MAPI_emitWaitBulk(bool) const {}
void R7QIMemAPI::MAPI_changeLatencyTrigger() {}
void R7QIMemAPI::MAPI_doModeChange(Mode::Mode) {}
std::vector<VSTiAudioPort::AudioPortInfo>* R7QIMemAPI::MAPI_getAudioPortList()
{
    return nullptr;
}
QList<VSTiAudioPort::AudioPortInfo>
R7QIMemAPI::MAPI_getSortedAudioPortList(std::vector<VSTiAudioPort::AudioPortInfo>*)
{
    return {};
}
void R7QIMemAPI::MAPI_setAudioPort(const char**) {}
std::vector<VSTiMidiPort::MidiOutPortInfo>* R7QIMemAPI::MAPI_getMidiOutPortList()
{
    return nullptr;
}
void R7QIMemAPI::MAPI_setMidiOutPort(const char*) {}
void R7QIMemAPI::MAPI_editorPartSyncMidiCh(unsigned int) {}
void R7QIMemAPI::MAPI_writeUserBankToVST(VoiceBank::Bank, int) {}
bool R7QIMemAPI::MAPI_isAudioPortConnection()
{
    return false;
}
bool R7QIMemAPI::MAPI_isMyAudioPort(const char*)
{
    return false;
}
bool R7QIMemAPI::MAPI_isEditorPortConnection()
{
    return false;
}
