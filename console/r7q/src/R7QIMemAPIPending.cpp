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

// --- preferences of the widgets ---

int R7QIMemAPI::MAPI_guideMode() const
{
    return 0;
}
int R7QIMemAPI::MAPI_knobMode() const
{
    return 0;
}
int R7QIMemAPI::MAPI_sliderMode() const
{
    return 0;
}
int R7QIMemAPI::MAPI_incDecMode() const
{
    return 0;
}

// --- modes ---

int R7QIMemAPI::MAPI_setModeFromPreferences()
{
    return kPending;
}

// --- stores, files, sync, bulk, instrument messages, modes ---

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
int R7QIMemAPI::MAPI_getArpeggioAssignTypeParam(unsigned int, short*, short*)
{
    return kPending;
}
int R7QIMemAPI::MAPI_multiChange(unsigned int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_voiceChange(int, unsigned int, unsigned int, unsigned int, bool, bool)
{
    return kPending;
}
int R7QIMemAPI::MAPI_arpeggioChange(int, int, unsigned int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_sendModeChange()
{
    return kPending;
}
int R7QIMemAPI::MAPI_sendCompareAuditionRequest()
{
    return kPending;
}
int R7QIMemAPI::MAPI_sendQuickSetup(int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_cancelCompare()
{
    return kPending;
}
int R7QIMemAPI::MAPI_cancelLibrary()
{
    return kPending;
}
int R7QIMemAPI::MAPI_changeCorrectType(int, int, bool)
{
    return kPending;
}
int R7QIMemAPI::MAPI_setSavedMultiParam(const QByteArray&)
{
    return kPending;
}
int R7QIMemAPI::MAPI_setSavedArpeggioParam(const QByteArray&)
{
    return kPending;
}
int R7QIMemAPI::MAPI_setSavedVoiceParam(const QByteArray&, int)
{
    return kPending;
}
int R7QIMemAPI::MAPI_setNoteOnCallback(NoteCallback, QObject*)
{
    return kPending;
}
int R7QIMemAPI::MAPI_setNoteOffCallback(NoteCallback, QObject*)
{
    return kPending;
}
int R7QIMemAPI::MAPI_clearNoteOnCallback()
{
    return kPending;
}
int R7QIMemAPI::MAPI_clearNoteOffCallback()
{
    return kPending;
}
int R7QIMemAPI::MAPI_changeOffline()
{
    return kPending;
}
int R7QIMemAPI::MAPI_VSTNoScreenSync()
{
    return kPending;
}
int R7QIMemAPI::MAPI_loadUserBankData(VoiceBank::Bank, unsigned int, const void*, unsigned int, bool)
{
    return kPending;
}

int R7QIMemAPI::MAPI_getSavedMultiParam(QByteArray&) const
{
    return kPending;
}
int R7QIMemAPI::MAPI_getSavedArpeggioParam(QByteArray&) const
{
    return kPending;
}
int R7QIMemAPI::MAPI_getSavedVoiceParam(QByteArray&, int) const
{
    return kPending;
}
bool R7QIMemAPI::MAPI_isSavedParam() const
{
    return false;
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
