#pragma once
// R7QIMemAPI: the product memory API, the one concrete IMemAPI of the editor, and its factory.
//
// Every page, widget, add-on and the editor server reach the instrument's memory through it. Libraries that
// need more than IMemAPI cast the IMemAPI pointer they were given to R7QIMemAPI and call the operations
// below through its table of virtual operations: the order of the virtual operations is part of the interface
// between the libraries and never changes. Behind it runs the core of the instrument model, its content
// server over the embedded factory content, and the device link.
//
// Life: MemAPI_Factory gives the process's one factory; its QueryInterface with the IMemAPI id constructs a
// memory API, whose constructor runs initialize (factory content as in-memory files under the instance root,
// the port-name manager, the assistant that builds the core and fills the named-address tables, the editor
// QObject, the translation catalogue and the device link's objects, the receive workers and the bulk sender).
// The last Release tears it down in reverse. Built off the GUI thread, the translation catalogue and the
// device link's GUI objects follow on the GUI thread through two posted calls. Several memory APIs may live
// in one process (one per plug-in instance): each has its own instance root, core and content server.
//
// Locks: the memory API's recursive mutex (StdIMemAPI) guards the model, the maps and the members below that
// more than one thread reaches; the edit road and the receive worker's dispatch into the core hold it. The
// closing-flag mutex and the process-wide port mutex are taken only inside it.
//
// Results are the status codes of IMemAPI (0 success, 0x80000008 failure); nothing throws. Without its core
// (a memory API made bare, for tests) an operation that needs the core answers failure or does nothing. The
// base operations it does not take over (string lists, recursive updates, window controls, the IStream forms
// of the state) answer kNotImplemented (0x80000001) as the memory API base does; the component then uses the
// stream forms.

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUuid>
#include <QVector>
#include <QWaitCondition>
#include <condition_variable>
#include <mutex>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/console_export.h"
#include "memapi/ApiLock.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "platform/com/ComObject.h"
#include "r7q/EditorFileVerdict.h"
#include "r7q/R7QTypes.h"
#include "r7q/VstConnectionLink.h"
#include "utilities/Helpers.h"
#include "vstapi/EditorConnect.h"
#include "vstapi/ServerTypes.h"

namespace ContSrv
{
class Data;
}

class CEditorProjectFile;
class QBuffer;
class QEvent;
class QEventLoop;
class QTranslator;
class R7QAssistant;
class R7QQObject;

class CONSOLE_EXPORT R7QIMemAPI : public ModelServiceIMemAPI, public PlatformCom::TComObjectCore
{
public:
    // A note callback: the receiver, channel, key and velocity.
    using NoteCallback = void (*)(QObject* receiver, int channel, int key, int velocity);

    // Constructs and initialises (initialize); the reference count is 1. registerInstance counts the object
    // as an instance of the factory id until it dies.
    R7QIMemAPI(IUnknown* outer, J_GUID factoryId, bool registerInstance);

    // --- IUnknown ---
    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The own lookup: IUnknown and IMemAPI add a reference and answer the object; any other id answers a
    // null out and 0x80000004.
    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);

    // --- operations of IMemAPI and ModelServiceIMemAPI this memory API replaces, in their order ---
    int MAPI_performUndoRedo(bool undo) override;
    int MAPI_save4undo(TMemProxy* proxy) override;
    int MAPI_pushUndoObject(QBuffer* buffer) override;
    int MAPI_flushUndoBuffers() override;
    int MAPI_totalRecall(void* parent, bool send, unsigned int features, IMPClientProgressHandler* progress,
                         int* error) override;
    int MAPI_recallFeatureSet(unsigned int* a, unsigned short** name, unsigned int* b, bool* c,
                              unsigned int* d) override;
    int MAPI_cancelRecall() override;
    // Hands a message to its port proxy (SysEx to the editor port, channel messages to the MIDI port or the
    // plug-in), under the memory API's mutex. The component's proxies queue it for their transport's writer
    // and return at once, so no caller waits for the wire here; 0 when it was taken, 0x80000008 when it was
    // refused (no proxy, no open output, or no room in the queue), 1 while sending is stopped.
    int MAPI_writeMIDI(const void* data, int length) const override;
    int MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index, IClientServices* cs) override;
    TMIDIProxyInOut* MAPI_ioProxy(int index) const override;
    int MAPI_proxiesNeeded() const override;
    int MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap, int value,
                                      int unused, short element, short param) const override;
    int MAPI_saveViaStream(QDataStream& stream) override;
    // The plug-in state: read no further than 32 MiB (a larger one is refused) and checked whole
    // (checkSavedState) before anything is applied; then its preferences with the ports and the device
    // number, then its document. A document that still fails part way puts back the document and the
    // preferences, ports and device number as they were.
    int MAPI_loadViaStream(QDataStream& stream) override;
    int MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0,
                              bool channelMessage) override;
    // MAPI_setPortsFromPreferences (false).
    int MAPI_setPortsFromPreferences() override;
    int MAPI_guideMode() const override;
    int MAPI_knobMode() const override;
    int MAPI_sliderMode() const override;
    int MAPI_incDecMode() const override;
    ~R7QIMemAPI() override;
    int initialize() override;
    void updateLeaf(void* node, std::int32_t index) override;
    void updateInside(short element, short param, short channel) override;
    void initializeLeaves(void* node) override;
    TMemLeaf leafFromAddress(short element, short param, short channel) const override;

    // --- own operations, in this order ---
    virtual int MAPI_setPortsFromPreferences(bool checkOthers);
    virtual R7QAssistant* MAPI_getR7QAssistant() const;
    virtual IMidiPortNameManager* MAPI_getMidiPortNameManager() const;
    virtual int MAPI_setModeFromPreferences();

    // Plug-in parameters: id = element * 1000000 + (param mod 1000) * 1000 + (channel mod 1000). status: 0
    // when the id is registered, else 0x80000008.
    virtual quint32 MAPI_getVSTParamID(short element, short param, short channel, int* status) const;
    virtual IMemAPI::TSingleBaseAddress MAPI_getVSTAddress(quint32 id, int* status) const;
    virtual int MAPI_getVSTParamDefault(quint32 id, int* status);
    virtual int MAPI_getVSTParamMin(quint32 id, int* status);
    virtual int MAPI_getVSTParamMax(quint32 id, int* status);
    virtual int MAPI_getVSTParam(quint32 id, int* status);
    virtual int MAPI_setVSTParam(quint32 id, int value);
    virtual int MAPI_getVSTDisplayStringForValue(quint32 id, QString* text, int value);

    // Names, lists and favourites.
    virtual int MAPI_getCategoryFromType(short element, short param, short channel, short type);
    virtual int MAPI_getVoiceBankFromMSBLSB(unsigned int msb, unsigned int lsb, unsigned int* bank);
    virtual int MAPI_getVoiceMSBLSBFromBank(unsigned int bank, unsigned int* msb, unsigned int* lsb);
    virtual int MAPI_getVoiceBankName(unsigned int bank, QString* text);
    virtual int MAPI_getVoiceBankShortName(unsigned int bank, QString* text);
    virtual int MAPI_getVoiceName(unsigned int bank, unsigned int program, QString* text);
    virtual int MAPI_getVoiceName(unsigned int part, QString* text);
    virtual int MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices);
    virtual int MAPI_getVoiceFavoritesFlag(unsigned int bank, unsigned int program, bool* on);
    virtual int MAPI_setVoiceFavoritesFlag(unsigned int bank, unsigned int program, bool on);
    virtual int MAPI_clearAllVoiceFavoritesFlag();
    virtual int MAPI_getVoiceCategoryName(unsigned int category, QString* text);
    virtual int MAPI_getVoiceSubCategoryName(unsigned int main, unsigned int sub, QString* text);
    virtual int MAPI_getVoiceCategoryMediumName(unsigned int category, QString* text);
    virtual int MAPI_getVoiceCategoryShortName(unsigned int category, QString* text);
    virtual int MAPI_getArpeggioBankName(unsigned int bank, QString* text);
    virtual int MAPI_getArpeggioName(unsigned int number, QString* text);
    virtual int MAPI_getArpeggioList(QMap<unsigned int, QString>& arpeggios);
    virtual int MAPI_getArpeggioCategoryName(unsigned int category, QString* text);
    virtual int MAPI_getArpeggioSubCategoryName(unsigned int category, QString* text);
    virtual int MAPI_getWaveBankName(unsigned int bank, QString* text);
    virtual int MAPI_getWaveName(unsigned int bank, unsigned int number, QString* text);
    virtual int MAPI_getWaveList(QMap<unsigned int, QMap<unsigned int, QString>>& waves);
    virtual int MAPI_getWaveCategoryName(unsigned int category, QString* text);
    virtual int MAPI_getMultiList(QMap<unsigned int, QString>& multis);
    virtual int MAPI_getInitializeList(QMap<unsigned int, QString>& templates);

    // Parameter blocks and compare references.
    virtual int MAPI_getMultiParam(QByteArray& block);
    virtual int MAPI_setMultiParam(const QByteArray& block);
    virtual int MAPI_getMultiPartParam(QByteArray& block, int part);
    virtual int MAPI_setMultiPartParam(const QByteArray& block, int part);
    virtual int MAPI_getMultiWithVoiceParam(QByteArray& block, int part);
    virtual int MAPI_setMultiWithVoiceParam(const QByteArray& block, int part);
    virtual int MAPI_getArpeggioParam(QByteArray& block);
    virtual int MAPI_setArpeggioParam(const QByteArray& block);
    virtual int MAPI_getArpeggioPartParam(QByteArray& block, int part);
    virtual int MAPI_setArpeggioPartParam(const QByteArray& block, int part);
    virtual int MAPI_getArpeggioPartFlag(QByteArray& block, int part);
    virtual int MAPI_setArpeggioPartFlag(const QByteArray& block, int part);
    virtual int MAPI_getVoiceParam(QByteArray& block, int part);
    virtual int MAPI_setVoiceParam(const QByteArray& block, int part);
    virtual int MAPI_getBankVoiceParam(QByteArray& block, VoiceBank::Bank bank, int number);
    virtual int MAPI_setBankVoiceParam(const char* name, QByteArray& block, VoiceBank::Bank bank, int number);
    virtual bool MAPI_getVoiceBankType(VoiceBank::Bank bank);
    virtual bool MAPI_canStoreVoiceBank(VoiceBank::Bank bank);
    virtual int MAPI_initialMultiParam();
    virtual int MAPI_initialVoiceParam(int part);
    virtual int MAPI_compareMultiParam(bool on);
    virtual int MAPI_compareVoiceParam(int part, bool on);
    virtual int MAPI_compareVoiceAbort(int part);
    virtual int MAPI_getInitialVoiceParam(int part, QByteArray& block);
    virtual int MAPI_setInitialVoiceParam(int part, const QByteArray& block);
    virtual int MAPI_getInitialMultiParam(QByteArray& block);
    virtual int MAPI_setInitialMultiParam(const QByteArray& block);
    virtual int MAPI_getInitialArpeggioParam(QByteArray& block);
    virtual int MAPI_setInitialArpeggioParam(const QByteArray& block);
    virtual int MAPI_initializeIndParam(short element, short param, short channel);
    virtual int MAPI_initializeMicroTuning();
    virtual int MAPI_initializeMicroTuning(int table);
    virtual int MAPI_initializeControllerAssign();
    virtual int MAPI_initializeEffectBypass();

    // Widget binding.
    using ModelServiceIMemAPI::MAPI_assignServer;
    virtual int MAPI_assignServerAddress(TMemProxy* proxy, short elementOffset, short paramOffset,
                                         short channel);
    virtual int MAPI_assignServer(QObject* root, int channel, int elementOffset, int paramOffset);
    virtual int MAPI_assignServerBlock(QObject* root, int block);
    virtual int MAPI_assignServerPart(QObject* root, int part);
    virtual int MAPI_assignServerPartBlock(QObject* root, int part, int block);
    virtual int MAPI_assignServerPartElement(QObject* root, int part, int element);

    // Undo and redo.
    virtual int MAPI_canUndoRedo(bool undo);
    virtual int MAPI_connectPerformedUndoRedo(const QObject* receiver, const char* slot);
    virtual int MAPI_connectUpdateUndoRedoStatus(const QObject* receiver, const char* slot);
    virtual int MAPI_connectBeforeTypeChange(TMemProxy* proxy, const QObject* receiver, const char* slot);
    virtual int MAPI_disconnectBeforeTypeChange(TMemProxy* proxy);

    // Stores.
    virtual int MAPI_storeSystem();
    virtual int MAPI_storeMulti(int multi);
    virtual int MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number);
    virtual int MAPI_storeVoice(VoiceBank::Bank bank, int number);

    virtual bool MAPI_portPrefsAutoSettting();

    // Files and initialisation jobs.
    virtual int MAPI_loadAllSongFile(QByteArray& file, int multi);
    virtual int MAPI_getSongListFromFile(QByteArray& file, QStringList& names);
    virtual int MAPI_getVoiceListFromFile(QString path, std::map<unsigned int, std::string>& voices);
    virtual int MAPI_getVoiceDataFromFile(QString path, unsigned int number, QByteArray& voice);
    // The import's one read of a file: the whole file at the path, into one buffer of its size, when it is
    // no larger than any file of its kind (by its name: an editor file 32 MB, the older sibling's multi-part
    // file its one length, an all-data or voice file the instrument's wave memory and 64 MB); a larger one is
    // refused without being read. 0, or 0x80000008 with the reason in words in *why. The voices of the file
    // read so are then listed and taken by the two below, its kind still by its name, without reading it
    // again (the two above read the file each time they are called).
    virtual int MAPI_readVoiceFile(QString path, std::shared_ptr<ContSrv::Data>& file,
                                   QString* why = nullptr);
    virtual int MAPI_getVoiceListFromFileData(QString path, ContSrv::Data& file,
                                              std::map<unsigned int, std::string>& voices);
    virtual int MAPI_getVoiceDataFromFileData(QString path, ContSrv::Data& file, unsigned int number,
                                              QByteArray& voice);
    virtual int MAPI_mixInit(bool all, bool b, bool c, bool* parts, bool* flags, bool fromTemplate,
                             int templateNumber);
    virtual int MAPI_voiceInitNormal(int part, bool a, bool b, bool c, bool* flags);
    virtual int MAPI_voiceInitDrum(int part, bool a, bool b, bool c, bool* keys);
    virtual int MAPI_editorDataInit();

    // Sync control. Taking the token begins an operation whose result the plug-in's host is told of
    // (noteOperationBegins); MAPI_tryHoldSyncReadyFlag takes it for a holder that changes nothing and gives
    // it back at once (a look whether a transfer runs), and begins none.
    virtual bool MAPI_trySetSyncReadyFlag();
    bool MAPI_tryHoldSyncReadyFlag();
    virtual int MAPI_resetSyncReadyFlag();
    virtual int MAPI_resetSyncReadyFlagByBulkEnd();
    virtual int MAPI_openSyncDialog(bool automatic, bool unconditional, bool force);
    virtual int MAPI_preventOpenSyncDialog(bool prevent);
    virtual CAutoSyncManager* MAPI_getAutoSyncManager() const;
    virtual CDataSyncManager* MAPI_getDataSyncManager() const;
    virtual CIdentityRequest* MAPI_getIdentityRequest() const;
    virtual int MAPI_synchronousBulkSendStart();

    // Instrument messages. A device number (preference 0) outside 0-15 and a number a message carries in
    // one data byte above 127 are refused with kFailure, and nothing is sent. MAPI_voiceChange with wait
    // returns once the instrument confirmed the part's change (at most 5000 ms): the caller must not hold the
    // memory API's mutex then, which the confirmation needs.
    virtual int MAPI_getArpeggioAssignTypeParam(unsigned int type, short* element, short* param);
    virtual int MAPI_multiChange(unsigned int multi);
    virtual int MAPI_voiceChange(int part, unsigned int msb, unsigned int lsb, unsigned int number, bool wait,
                                 bool force);
    virtual int MAPI_arpeggioChange(int part, int type, unsigned int number);
    virtual int MAPI_sendModeChange();
    virtual int MAPI_sendCompareAuditionRequest();
    virtual int MAPI_sendQuickSetup(int setup);

    // Bulk transfers.
    virtual int MAPI_prepareBulk(Bulk::BulkType type);
    virtual int MAPI_prepareBulk(VoiceBank::Bank bank, int number);
    virtual int MAPI_sendNextBulk();
    virtual int MAPI_requestNextBulk();
    virtual int MAPI_abortBulk();
    virtual int MAPI_waitBulk();
    virtual int MAPI_allReceivedBulkProcess();
    virtual int MAPI_setStopSendMidi(bool stop);
    virtual int MAPI_parameterChangeSend(const R7QEditorMidi::Address& address);

    virtual int MAPI_sendMIDIReset(int channel);

    // Received data handed to the core as if it came from the instrument.
    virtual int MAPI_receiveMIDI(int length, const void* data);
    virtual int MAPI_receiveBulk(int length, const void* data);

    // Modes, compare, menu bar, mode snapshots and note callbacks.
    virtual int MAPI_cancelCompare();
    virtual int MAPI_cancelLibrary();
    virtual int MAPI_changeCorrectType(int part, int element, bool on);
    virtual int MAPI_lockMenuBarReset();
    virtual int MAPI_lockMenuBar(bool lock);
    virtual bool MAPI_isLockMenuBar() const;
    virtual bool MAPI_isVoiceMode() const;
    virtual bool MAPI_isSavedParam() const;
    virtual int MAPI_getSavedMultiParam(QByteArray& block) const;
    virtual int MAPI_setSavedMultiParam(const QByteArray& block);
    virtual int MAPI_getSavedArpeggioParam(QByteArray& block) const;
    virtual int MAPI_setSavedArpeggioParam(const QByteArray& block);
    virtual int MAPI_getSavedVoiceParam(QByteArray& block, int part) const;
    virtual int MAPI_setSavedVoiceParam(const QByteArray& block, int part);
    virtual int MAPI_setNoteOnCallback(NoteCallback callback, QObject* receiver);
    virtual int MAPI_setNoteOffCallback(NoteCallback callback, QObject* receiver);
    virtual int MAPI_clearNoteOnCallback();
    virtual int MAPI_clearNoteOffCallback();
    virtual int MAPI_changeOffline();

    virtual bool pushUndoObject(QBuffer* buffer, bool toUndo, bool clearRedo, bool unused);

    // The editor file (.T5E) as bytes. set: inspected whole (inspectEditorFile) and refused before anything
    // changes, else loaded (loadEditorFile).
    virtual bool getR7QEditorFileData(QByteArray& file);
    virtual bool setR7QEditorFileData(const QByteArray& file);

    virtual int MAPI_stopRecieveNoteOn(bool stop);

    // Ports.
    virtual void MAPI_releaseMidiPort();
    virtual bool MAPI_syncForcedEnd();
    // For a teardown: ends the threads that carry what the instrument sends into the editor (the two receive
    // workers) and the active-sense requests, and waits for them. From then on nothing received reaches the
    // model, the preferences or the plug-in connection; what arrives later is dropped. Any thread but theirs.
    void MAPI_stopReceiving();

    // The plug-in connection.
    virtual VSTHostType::HostType MAPI_getVSTHostType() const;
    virtual void MAPI_emitWaitBulk(bool on) const;
    virtual void MAPI_changeLatencyTrigger();
    // Stores the connection (not owned); null forgets it. The calls under way into the former connection
    // end first (at most VstConnectionLink::kLeaveWaitMs): false when some did not, and then the former
    // connection must stay.
    virtual bool MAPI_setVSTConnectInterface(VstIVstConnect* connection);
    // The host type of the connection, or of the last one when it has left (kOtherHost when there was none):
    // a teardown after the server's release still knows which host it ran in.
    VSTHostType::HostType MAPI_lastVSTHostType() const;
    virtual void MAPI_doModeChange(Mode::Mode mode);
    virtual std::vector<VSTiAudioPort::AudioPortInfo>* MAPI_getAudioPortList();
    virtual QList<VSTiAudioPort::AudioPortInfo>
    MAPI_getSortedAudioPortList(std::vector<VSTiAudioPort::AudioPortInfo>* ports);
    virtual void MAPI_setAudioPort(const char** identifiers);
    virtual std::vector<VSTiMidiPort::MidiOutPortInfo>* MAPI_getMidiOutPortList();
    virtual void MAPI_setMidiOutPort(const char* identifier);
    virtual void MAPI_editorPartSyncMidiCh(unsigned int part);
    virtual void MAPI_reflectionMidiAudioPortPreferences(bool autoSet);
    virtual int MAPI_VSTNoScreenSync();
    virtual void MAPI_writeUserBankToVST(VoiceBank::Bank bank, int number);
    // The same, answering the full path of the host's preset file written; empty when none was (no host, a
    // bank that gives no preset, a failed write).
    virtual QString MAPI_saveUserBankAsHostPreset(VoiceBank::Bank bank, int number);
    virtual int MAPI_loadUserBankData(VoiceBank::Bank bank, unsigned int number, const void* data,
                                      unsigned int size, bool wait);
    virtual bool MAPI_isAudioPortConnection();
    virtual bool MAPI_isMyAudioPort(const char* name);
    virtual bool MAPI_isEditorPortConnection();

    virtual TMemLeaf leafFromParamID(quint32 id) const;

    // --- non-virtual operations ---

    // Init_R7QIMemAPI runs initialize and answers 0; Destroy_R7QIMemAPI tears down and deletes the object.
    int Init_R7QIMemAPI();
    void Destroy_R7QIMemAPI();

    // The translation catalogue of the user's language and the device link's GUI objects; on the GUI thread.
    void installTranslator();
    // Lets the editor's active-sense thread start, which calls this object's virtual operations: so only
    // once the object is built whole. The factory calls it as soon as it has made the object, and the first
    // association of ports does (for an object built another way; nothing goes out without preferences
    // anyway). Any thread; more calls do nothing.
    void startActiveSense();

    // Switches the model between multi and voice mode, under the memory API's mutex: the data of the mode
    // left becomes its snapshot, the snapshot of the mode entered comes back (or the mode starts afresh the
    // first time), the edit flags stay as they were, nothing is sent meanwhile and the undo stacks are
    // flushed. modeChanging is emitted with true before and false after, also when the mode is the current
    // one. False for a mode other than Mode::kMulti or Mode::kVoice (nothing changes) or without an
    // assistant.
    bool changeMode(Mode::Mode mode);
    // The starting state of the current mode: voice mode gets the core's voice-mode master data and the
    // first voice of bank 63/0; multi mode takes multi 0 of the song. False when that failed.
    bool initializeModeParam();
    // Empties both mode snapshots (blocks, kept kVoice flags, presence).
    void clearAllModeParamBuffer();
    // The kind of file a path names (R7QFile::Type) by the whole path's pattern; 0 for none.
    static int getFileType(const QString& path);
    // Puts the user template back to the factory content (the favourites go) and reloads the catalogues;
    // false without an assistant.
    bool initUserDataDir();
    // How long MAPI_storeMulti waits for the instrument's report (20000 ms; tests shorten it).
    void setStoreMultiTimeout(int ms) { m_storeMultiTimeoutMs = ms; }
    // The other mode's snapshot counts as present when each of its blocks has the model's size.
    void checkParamSaved();
    // Selects the first voice of bank 63/0 for every part of the mode whose bank select names no bank.
    void checkSelectedBank();
    // Clears the kVoice edit flags kept in both snapshots.
    void clearSavedVoiceFlags();
    // Record the instrument's audition and job states and make the editor QObject emit them.
    void emitSelfAudition(bool on);
    void emitSelfJob(bool on);
    // A note from the instrument for the note callbacks: called, outside every lock, while a callback is set,
    // its receiver lives and note reception is not stopped. Any thread.
    void receiveNoteOn(int channel, int key, int velocity);
    void receiveNoteOff(int channel, int key, int velocity);

    // Registrations of the product's tables: an effect-type parameter, a pair of a multi leaf and its voice
    // mode counterpart, and the plug-in parameters.
    void addAssistantTypeMap(const QString& block, const QString& name, short element, short param,
                             short channel, void* node, std::int32_t index);
    // The effect-type part of addAssistantTypeMap alone, for a leaf a shared table maps.
    void addAssistantTypeLeaf(short element, short param, short channel, void* node, std::int32_t index);
    void addVoiceModeParamMap(void* multiNode, std::int32_t multiIndex, void* voiceNode,
                              std::int32_t voiceIndex);
    void addVSTAssistantMap(short element, short param, short channel, void* node, std::int32_t index);
    void addVSTIndexUsedMap(short element, short param, short channel);
    void addVSTForceUpdateMap(short element, short param, short channel);
    void addVSTInsideValMap(short element, short param, short channel);

    // The favourites file of the instance's user template: the bytes (empty when there is none); true.
    bool getFavoriteData(std::vector<char>& data) const;
    // Replaces the favourites file and reloads the content catalogues; true.
    bool setFavoriteData(const std::vector<char>& data);

    // The instance root, "/Tarnlow AB VST" and the instance number.
    QString instanceRoot() const { return m_instanceRoot; }
    R7QQObject* editorObject() const { return m_editor; }
    // Whether a translation catalogue is installed.
    bool hasTranslator() const { return m_translator != nullptr; }
    // The effect-type leaf registered at an address, null when none; and the type index of an effect node,
    // -1 when none.
    void* typeLeaf(short element, short param, short channel) const;
    int typeLeafIndex(void* node) const;
    // The voice-mode counterpart of a multi leaf and the multi leaf of a voice-mode leaf; no node when none.
    TMemLeaf voiceModeLeaf(const TMemLeaf& multiLeaf) const;
    TMemLeaf multiLeafOfVoiceMode(const TMemLeaf& voiceLeaf) const;

    // Busy: a compare runs (multi or voice), or the instrument reports its own compare, an audition or a job;
    // read under the memory API's mutex. Sync ready: no data synchronisation or bulk transfer holds the
    // editor. Any thread.
    bool isBusy() const
    {
        MemAPI::ApiLock lock(apiMutex());
        return m_compareMulti || m_compareVoice || m_selfCompare || m_selfAudition || m_selfJob;
    }
    bool isSyncReady() const { return m_syncReady.load(); }
    // What the plug-in's host saves, followed for it. noteSavedStateChange: the editor changed the document
    // by a road no value of the model carries (a user bank's voice, a favourite flag): the document is marked
    // edited as an edited value marks it (kAll and kVST, which the standalone program's title, its close
    // question and its end on a signal follow, unless a stream is being loaded or the editor's data
    // initialised), and the host is told, from this one place. notePreferenceChange: a preference the host's
    // state carries changed; it is no part of the editor's file, so the document is not marked, and in the
    // standalone program, whose state goes to no host, nothing is told. A trial step: a
    // library tries an entry on a part (an audition) or takes its tries back; what changes meanwhile, on any
    // thread (the instrument's answer too), is no change of that state and no edit of the plug-in's (kVST):
    // the library marks and tells the tries it keeps. Steps nest. Any thread.
    void noteSavedStateChange();
    void notePreferenceChange();
    // The instrument's data taken into the document (a bulk, the names of its user entries), counted whether
    // it changed anything or not: what a transfer brings that no change note may tell. Any thread.
    void noteInstrumentData() { ++m_instrumentData; }
    std::uint64_t instrumentDataTaken() const { return m_instrumentData.load(); }
    void beginTrialStep() { ++m_trialSteps; }
    void endTrialStep() { --m_trialSteps; }
    // A library's try on a part, as the host saves it: holdBeforeTry, called before the try's first step,
    // keeps the part as it is then (its voice, its arpeggio part, its part of the multi and its editor
    // settings; in the voice mode the voice, the multi, the arpeggio, the voice selection and the first
    // part's editor settings), and while the try stands the host's saves (getKeptEditorFileData) hold that
    // part in place of what the tries put there. A hold replaces one left from before; a hold of no part
    // holds nothing. releaseTry: the tries were kept or taken back; a loaded document lets the hold go too,
    // and a save in the other mode than the hold's drops it. Any thread.
    void holdBeforeTry(int part);
    void releaseTry();
    bool holdsTry() const;
    // The editor file as the person would keep it: getR7QEditorFileData, with a held try's part as it was
    // before the try. The editor is left as it was (its values, undo history, edit marks and compare
    // references); nothing is sent or announced. Any thread.
    bool getKeptEditorFileData(QByteArray& file);
    // Takes the sync token as soon as it is free, waiting for its release (woken by MAPI_resetSyncReadyFlag)
    // at most limitMs, or until abandon (when given) is set and wakeSyncReadyWaiters called; true when taken.
    // Never on the GUI thread, whose holders give the token back there.
    bool takeSyncReadyFlag(int limitMs, const std::atomic<bool>* abandon = nullptr);
    void wakeSyncReadyWaiters();
    // Has `released` run on the GUI thread after each release of the sync token from now until
    // unwatchSyncRelease(context), while the context lives: for the GUI thread's watches of a transfer's end.
    // A call posted before the unwatch still runs unless the context has gone by then. Any thread.
    void watchSyncRelease(QObject* context, std::function<void()> released);
    void unwatchSyncRelease(QObject* context);

    // The device link's objects the memory API holds (null when not made).
    CMidiReceive* receiveDispatcher() const { return m_receive; }
    CMidiReceiveThread* receiveWorker() const { return m_receiveThread; }
    CPreMidiReceiveThread* preReceiveWorker() const { return m_preReceiveThread; }
    CSynchronousBulkSender* synchronousBulkSender() const { return m_bulkSender; }
    CTotalRecall* totalRecall() const { return m_totalRecall; }

    // What the receive dispatcher asks of the memory API. isExecuteVoiceChange: whether a voice-number report
    // of the instrument for the part is to be applied: false when the editor itself changed that part's voice
    // less than 5000 ms before (stampVoiceChange marks it); the mark is cleared either way. receiveMultiStore
    // wakes a store of a multi that waits for the instrument's report. emitSelfCompare records the compare
    // state the instrument reports and emits selfCompare. Any thread; under the memory API's mutex.
    bool isExecuteVoiceChange(int part);
    void stampVoiceChange(int part);
    void receiveMultiStore();
    void emitSelfCompare(bool on);

    // The bulk type a preparation queues: the current edit buffer (15) is the voice bulk (4) in voice mode
    // and the multi bulk (0) in multi mode; any other type stays.
    Bulk::BulkType bulkTypeChecker(Bulk::BulkType type) const;
    // The limit of MAPI_waitBulk (30000 ms); tests shorten it. Set before the wait.
    void setWaitBulkLimit(int limitMs);

    // Whether the bytes are an editor file this memory API can load whole: the container parses and every
    // model entry has a known number, its node's size and its data in the file, the editor data names a mode
    // (or none) and that mode's models are there. Changes nothing. inspect: with the reason and the mode.
    bool checkR7QEditorFileData(const QByteArray& file);
    virtual EditorFileVerdict inspectEditorFile(const QByteArray& file);
    // The look at an all-data file before its multis are listed: sound, an editor file in its place, or the
    // container's fault in words. Changes nothing.
    EditorFileVerdict inspectAllDataFile(const QByteArray& file);
    // Loads an inspected editor file in the mode it was saved in (`mode`: 0 voice, 5 multi, else the current
    // mode): the editor switches to that mode first, drops the snapshots of the mode not shown, then applies
    // the file; a failure part way puts the state taken before back. The user voices, models, mode and
    // favourites are the file's; nothing of the document before survives.
    bool loadEditorFile(const QByteArray& file, int mode);
    // The plug-in state's payload (the preferences block, then the editor file) checked whole without
    // applying any of it, in the stream form given: empty when it would load, else the reason in words;
    // *documentStart gets where the editor file begins. The last refused state's reason.
    virtual QString checkSavedState(const QByteArray& state, int version, QDataStream::ByteOrder order,
                                    qsizetype* documentStart = nullptr);
    QString stateLoadFailure() const { return m_stateLoadFailure; }

    // --- ports: which system ports the two pairs open (proxy 0 the MIDI pair, proxy 1 the editor pair) ---
    // A process-wide registry (guarded by one recursive port mutex, taken inside the memory API's mutex)
    // keeps the identities each instance opened or had reserved by the automatic setting, and the instances
    // whose editor pair is not complete. An instance never counts its own entries as taken, and its
    // reservations end with MAPI_releaseMidiPort. MAPI_portRescan: MAPI_doPortRescan on the GUI thread once
    // the re-scan delay (5000 ms) has passed; any thread. setPortRescanDelay shortens the delay for tests.
    void MAPI_portRescan();
    void MAPI_doPortRescan();
    void setPortRescanDelay(int ms) { m_portRescanDelayMs = ms; }
    static void portRescan_bridge(QObject* object);
    int setMIDIPortsFromPref(bool checkOthers);
    int setEditorPortsFromPref(bool checkOthers);
    bool portPrefsAutoSettting_USB();
    bool portPrefsAlreadySet() const;
    bool isUserPrefsPort() const;
    // True when none of the ports is opened or reserved by another instance.
    bool isUsingReservedPort(const QUuid& midiIn, const QUuid& editorIn, const QUuid& midiOut,
                             const QUuid& editorOut, const QString& hostOut) const;
    void portChange(const QUuid& input, const QUuid& output, int pair);
    void vstPortChange(const QString& identifier);
    QUuid findPortGUID(const QString& name, bool output) const;
    QString findVSTOutPortIdentifier(const QString& name) const;
    void addToGlMemAPIList();
    void removeFromGlMemAPIList();
    void updateGlMemAPIList();
    // The identity a pair (0 MIDI, 1 editor) was last told to open in a direction (0 input, 1 output).
    QUuid currentPortIdentity(int pair, int direction) const;
    // A copy of the registry, for diagnostics and tests: identities in use and reserved, host outputs in use
    // and reserved, and the waiting instances in order.
    struct PortRegistry
    {
        QList<QUuid> usingMIDI;
        QList<QUuid> reservedMIDI;
        QStringList usingVSTMIDI;
        QStringList reservedVSTMIDI;
        QList<const R7QIMemAPI*> waiting;
    };
    static PortRegistry portRegistry();

    // The host's audio port whose identifier is the given one, or whose identifier ends alike after the last
    // "|" (a trailing " - n" read as " n"); -1 when none.
    int getAudioInputPortFromIdentifier(std::vector<VSTiAudioPort::AudioPortInfo>* ports,
                                        const QString& identifier) const;
    // The GUI-thread end of MAPI_VSTNoScreenSync called elsewhere.
    static void MAPI_VSTNoScreenSync_bridge(QObject* object);

    // The process's count of memory APIs initialised (the last instance number given).
    static int instanceCount();

    // The host notification of one change: the plug-in connection hears of it as a change of the saved state,
    // unless it is a compare's own exchange, a trial step's or a look (the part selected); and as a value,
    // unless a compare runs, the change comes from the host itself (MAPI_setVSTParam on this thread) or the
    // address has no plug-in id.
    void vstParameterValueChange(short element, short param, short channel);
    // The plug-in connection hears that an operation begins whose result tells whether it changed the state
    // the host saves (a transfer, the instrument's compare, audition or job).
    void noteOperationBegins();

    // A part's voice change: set between the instrument's change trigger and its execution (and by an
    // editor voice selection); while it is set, edits of the part's voice do not mark the part's voice
    // edited. waitVoiceChangeDone waits, outside the memory API's mutex, until the flag is clear or the time
    // is up, and answers whether it is clear. Any thread; guarded by a mutex of their own.
    void setPartVoiceChanging(int part, bool changing);
    bool isPartVoiceChanging(int part) const;
    bool waitVoiceChangeDone(int part, int timeoutMs);
    // Set to the time of day whenever the arpeggio rule changes the part's voice; invalid before.
    QTime partVoiceChangeStamp(int part) const;

    // While a stream (the plug-in's state or an editor file) is being loaded: edits do not mark the plug-in
    // state edited, and its own changes of that flag reach nobody.
    void setStreamLoading(bool loading);
    bool isStopSendMidi() const { return m_stopSendMidi.load(); }

    // The waveform list by bank: a key up to 8192 is a preset waveform under its own number, a larger one
    // a user waveform under key - 8192; the names trimmed.
    static void splitWaveList(const std::map<unsigned int, std::string>& all,
                              QMap<unsigned int, QMap<unsigned int, QString>>& waves);

    // Rewrites a text into the code points of the editor's marks font, which draws note values and similar
    // symbols in place of some ASCII characters; characters of 128 and above stay as they are.
    static void convertMarksFont(QString* text);

    // Undo: the editor QObject's event filter hands every event of a bound widget here (true: consumed);
    // newUndoAction ends the current group of key and wheel events; updateUndoRedoStatus recomputes whether
    // undo and redo are possible and answers whether that changed. GUI thread.
    bool eventFilter(QObject* watched, QEvent* event);
    void newUndoAction();
    bool updateUndoRedoStatus();
    // The records on the undo (true) or redo stack.
    int undoDepth(bool undo) const;

protected:
    // A memory API that is not initialised: for test doubles of the device link, which override what they
    // use. Its Release tears down only what exists.
    struct Bare
    {
    };
    explicit R7QIMemAPI(Bare);
    // Such a double hands in the receive dispatcher the device link reaches through it (not owned; it must
    // outlive the double's use of it, and is never disposed of here).
    void setReceiveDispatcher(CMidiReceive* receive) { m_receive = receive; }

private:
    friend class R7QQObject;

    // The editor file in two steps: what it holds taken under the memory API's lock (null when it cannot be),
    // then the container built from that alone, outside the lock, into file (empty when it fails). The data
    // record must outlive the taken file.
    std::unique_ptr<CEditorProjectFile> takeEditorFile(ContSrv::Data& data);
    static bool writeTakenEditorFile(std::unique_ptr<CEditorProjectFile> taken, ContSrv::Data& data,
                                     QByteArray& file);
    // loadEditorFile's one pass: the mode, the snapshots, the switches, the file.
    bool applyEditorFileInMode(const QByteArray& file, int mode);
    // All that a load refused part way puts back: the document as its editor file, in its mode, and the
    // edit marks (the document's, each part's voice, and those kept with the snapshot of the mode not shown).
    struct DocumentSnapshot
    {
        QByteArray file;
        bool restorable = false;
        int mode = 0;
        std::vector<int> flags;
        int snapshotVoiceFlags[16] = {};
        int voiceModeSnapshotFlag = 0;
    };
    DocumentSnapshot takeDocumentSnapshot();
    void putBackDocumentSnapshot(const DocumentSnapshot& snapshot);
    // loadEditorFile with the state to put back taken by the caller (a saved state's load takes it before
    // the state's preferences change the device number and the ports).
    bool loadEditorFile(const QByteArray& file, int mode, const DocumentSnapshot& before);

    // A bulk from the instrument is written into the model in one hold of the memory API's mutex; the leaves
    // it changed are noted meanwhile and told after it (marks, host parameters, receivers), a few at a time,
    // so that the GUI thread waits for the model's writing alone. Noted under the mutex (the flag and the
    // list are guarded by it).
    struct ChangedLeaf
    {
        void* node;
        std::int32_t index;
        bool initialized;
    };
    static constexpr std::size_t kLeavesToldPerHold = 96;
    void tellLeaf(void* node, std::int32_t index);
    void tellInitializedLeaves(void* node);
    void tellChangedLeaves(const std::vector<ChangedLeaf>& leaves, bool voiceMode);
    bool m_noteChangedLeaves = false;
    std::vector<ChangedLeaf> m_changedLeaves;

    friend void MAPI_openSyncDialog_bridge(QObject* object);
    // One bulk step (MAPI_sendNextBulk, MAPI_requestNextBulk).
    int bulkStep(bool receive);

    // The device-link objects installTranslator makes, and the tear-down of what exists.
    void makeGuiObjects();
    void deleteDeviceLinkObjects();

    // A receiver of beforeTypeChange for one widget.
    struct TypeChangeSlot
    {
        const QObject* receiver;
        QByteArray slot;
    };

    // The plug-in parameter reads: 0 default, 1 minimum, 2 maximum, 3 current.
    int readVSTParam(quint32 id, int which, int* status);
    // The arpeggio rule's voice for a part: the row of the type, written while sending is stopped.
    void applyArpeggioVoice(short part, int type);
    // Undo helpers: a widget's record; an edit run with the proxy's record taken before it, pushed as an undo
    // step when the edit changed the proxy's values (answers whether it did so; with record false the edit
    // runs alone); the start of a mouse gesture; the announcement of the undo state.
    QBuffer* save4undo(TMemProxy* proxy);
    bool runRecorded(TMemProxy* proxy, bool record, const std::function<void()>& edit);
    void startGesture(QObject* widget, TMemProxy* proxy);
    void announceUndoRedoStatus();
    void notifyEditGesture(TMemProxy* proxy, int eventType);

    R7QQObject* m_editor = nullptr;
    // Why the last plug-in state was refused (GUI or host thread of the load, which holds the memory API).
    QString m_stateLoadFailure;
    // Undo and redo (guarded by the memory API's mutex where noted; the rest belongs to the GUI thread).
    // The two stacks, at most kUndoDepth records each, newest on top; guarded.
    QVector<QBuffer*> m_undoStack;
    QVector<QBuffer*> m_redoStack;
    bool m_canUndo = false;
    bool m_canRedo = false;
    // The widget whose key and wheel events make the current group, and whether the group has its step.
    QPointer<QObject> m_undoGroupOwner;
    bool m_groupHasStep = false;
    // The mouse gesture under way (from a press to its release): its widget and proxy, and whether it has its
    // step. The proxy is compared, never called.
    QPointer<QObject> m_gestureWidget;
    const TMemProxy* m_gestureProxy = nullptr;
    bool m_gestureHasStep = false;
    // Guarded.
    QHash<TMemProxy*, QList<TypeChangeSlot>> m_typeChangeReceivers;
    // The thread applying a plug-in value; 0 when none.
    std::atomic<quint64> m_vstValueThread{0};
    // The thread exchanging a compare's data (the edited and the compared); 0 when none.
    std::atomic<quint64> m_compareThread{0};
    // The trial steps running.
    std::atomic<int> m_trialSteps{0};
    // The part a library's try stands on, as it was before the try: the images of its nodes (in the order
    // tryNodes gives them) taken in the mode named; guarded by the memory API's mutex.
    struct HeldTry
    {
        bool held = false;
        int part = -1;
        bool voiceMode = false;
        std::vector<std::vector<unsigned char>> images;
    };
    HeldTry m_heldTry;
    // Effect-type leaves by address, and their type indexes.
    QHash<short, QHash<short, QHash<short, void*>>> m_typeMap;
    QHash<void*, int> m_typeIndexMap;
    // Plug-in parameters by id.
    QHash<quint32, TMemLeaf> m_vstLeaves;
    QHash<quint32, bool> m_vstIndexUsed;
    QHash<quint32, bool> m_vstForceUpdate;
    QHash<quint32, IMemAPI::TSingleBaseAddress> m_vstInsideValues;
    // The last plug-in parameter id looked up and its leaf.
    mutable quint32 m_lastParamId = 0;
    mutable TMemLeaf m_lastParamLeaf{nullptr, -1};
    QTranslator* m_translator = nullptr;
    bool m_voiceMode = false;
    bool m_voiceBufferApplied = true;
    bool m_arpeggioBufferApplied = true;
    // Set under the API mutex, read by the threads that send; atomic, so that reading it needs no Qt mutex,
    // which the thread sanitizer cannot follow.
    std::atomic<TMIDIProxyInOut*> m_deviceProxy{nullptr};
    bool m_compareMulti = false;
    bool m_compareVoice = false;
    // Compare references and stores (GUI thread): the data as it was before editing and the edited data kept
    // while a compare plays the references.
    struct MultiBlocks
    {
        QByteArray multi;
        QByteArray arpeggio;
        QByteArray voices[16];
        int voiceFlags[16] = {};
    };
    struct VoiceModeBlocks
    {
        QByteArray voice;
        QByteArray multi;
        QByteArray arpeggio;
    };
    MultiBlocks m_multiReference;
    QByteArray m_partVoiceReferences[16];
    VoiceModeBlocks m_voiceModeReference;
    int m_compareMode = 0;
    MultiBlocks m_multiCompareStore;
    VoiceModeBlocks m_voiceCompareStore;
    QByteArray m_voiceCompareParts[16];
    int m_voiceCompareFlags[16] = {};
    // The block writes in the model and the compare steps share these.
    int readBlocks(MultiBlocks& blocks);
    int writeBlocks(const MultiBlocks& blocks);
    // The snapshots of the mode left (guarded by the memory API's mutex): the multi mode with the kVoice flag
    // of each part, the voice mode with part 1's.
    MultiBlocks m_multiModeSnapshot;
    bool m_multiModeSaved = false;
    VoiceModeBlocks m_voiceModeSnapshot;
    int m_voiceModeSnapshotFlag = 0;
    bool m_voiceModeSaved = false;
    bool m_selfCompare = false;
    bool m_selfAudition = false;
    bool m_selfJob = false;
    // The editor server's callback interface: every call into it holds a use (VstConnectionLink).
    VstConnectionLink m_vstConnection;
    std::atomic<VSTHostType::HostType> m_lastHostType{VSTHostType::kOtherHost};
    QString m_hostPortName;
    bool m_initialisingEffectBypass = false;
    bool m_loadingStream = false;
    bool m_changingMode = false;
    bool m_initialisingEditorData = false;
    // Guards m_partVoiceChangePending and the waits on m_partVoiceChangeDone; taken inside the memory API's
    // mutex or alone, never the other way round.
    // (Standard types: the thread sanitizer follows their waits, which it cannot inside Qt's wait condition.)
    mutable std::mutex m_voiceChangeMutex;
    bool m_partVoiceChangePending[16] = {};
    std::condition_variable m_partVoiceChangeDone[16];
    // A multi store waiting for the instrument's report: the flag is set, tested, cleared and waited for
    // under m_multiStoreMutex, which receiveMultiStore takes too (alone, never inside it the memory API's).
    std::mutex m_multiStoreMutex;
    bool m_waitingMultiStore = false;
    std::condition_variable m_multiStoreReply;
    std::atomic<int> m_storeMultiTimeoutMs{20000};
    // Voice-mode leaf maps: multi leaf to voice-mode leaf, and back.
    QHash<void*, QHash<int, TMemLeaf>> m_voiceModeLeaves;
    QHash<void*, QHash<int, TMemLeaf>> m_multiLeavesOfVoiceMode;
    CMidiReceive* m_receive = nullptr;
    CAutoSyncManager* m_autoSync = nullptr;
    CDataSyncManager* m_dataSync = nullptr;
    CTotalRecall* m_totalRecall = nullptr;
    CMidiReceiveThread* m_receiveThread = nullptr;
    CPreMidiReceiveThread* m_preReceiveThread = nullptr;
    CSynchronousBulkSender* m_bulkSender = nullptr;
    IMidiPortNameManager* m_portNameManager = nullptr;
    CIdentityRequest* m_identityRequest = nullptr;
    std::atomic<bool> m_syncReady{true};
    std::atomic<std::uint64_t> m_instrumentData{0}; // noteInstrumentData's count
    std::atomic<bool> m_stopSendMidi{false};
    // Changed under the memory API's mutex (atomic also for the doubles without one): opening the sync dialog
    // is prevented unless forced; a request came while the link was busy, and its automatic argument.
    std::atomic<bool> m_preventOpenSyncDialog{true};
    std::atomic<bool> m_syncDialogPending{false};
    std::atomic<bool> m_pendingAutomaticSync{false};
    // The editor QObject's reset-at-bulk-end flag: set and cleared by the token operations on any thread,
    // taken by the bulk end on the GUI thread. Kept here, so that those threads need not reach the editor.
    std::atomic<bool> m_resetSyncAtBulkEnd{false};
    std::atomic<int> m_waitBulkLimitMs{30000};
    // The release of the sync token wakes those who wait for it: threads on m_tokenFree, and on the GUI
    // thread the watches (the event loops of MAPI_waitBulk among them) through a posted call. m_tokenMutex (a
    // leaf, which may be taken inside the memory API's mutex, never the other way round) guards
    // m_tokenWatches and pairs the release with the waits.
    struct TokenWatch
    {
        QObject* context;
        std::function<void()> released;
    };
    std::mutex m_tokenMutex;
    std::condition_variable m_tokenFree;
    std::vector<TokenWatch> m_tokenWatches;
    QString m_instanceRoot;
    // Guarded by the memory API's mutex.
    bool m_stopReceiveNoteOn = false;
    int m_menuBarLockCount = 0;
    QTime m_partVoiceChangeStamps[16];
    QUuid m_portIdentities[2][2];
    std::atomic<int> m_portRescanDelayMs{5000};
    NoteCallback m_noteOnCallback = nullptr;
    NoteCallback m_noteOffCallback = nullptr;
    QPointer<QObject> m_noteOnReceiver;
    QPointer<QObject> m_noteOffReceiver;
    // The device-link factory that made the objects above; they end through it.
    class R7QDeviceLinkFactory* m_deviceLink = nullptr;
    bool m_initialized = false;
};

// The order of two host audio port names: negative when a goes first, positive when b does, 0 when equal. The
// instrument's ports come first, by unit number, then in the order Main L, Main R, Assignable L, Assignable
// R.
CONSOLE_EXPORT int compareAudioPort(const QString& a, const QString& b);

// The process's one factory of memory APIs.
class CONSOLE_EXPORT R7QFactory : public ModelServiceFactory
{
public:
    R7QFactory() = default;
    ~R7QFactory() override;
    // Released to 0 it deletes itself and clears s_singleton, under the lock MemAPI_Factory takes.
    ULONG Release() override;
    // A new, initialised memory API with a reference count of 1.
    IMemAPI* createModelServiceIMemAPI() override;
    // The reference count, read atomically (for tests and diagnostics).
    int referenceCount();

    // The factory of the process; null before MemAPI_Factory and after the last release.
    static std::atomic<R7QFactory*> s_singleton;
};

// The GUI-thread ends of the two calls a memory API built off the GUI thread posts: the first installs the
// translation catalogue and the device link's GUI objects of the memory API whose companion object is given,
// the second initialises the editor QObject given. Any other object is ignored.
CONSOLE_EXPORT void installTranslator_bridge(QObject* object);
CONSOLE_EXPORT void initialize_bridge(QObject* object);
// The GUI-thread end of a sync-dialog request made off the GUI thread: for the editor QObject of a product
// memory API, MAPI_openSyncDialog with (the pending automatic flag, false, false); anything else is ignored.
CONSOLE_EXPORT void MAPI_openSyncDialog_bridge(QObject* object);

// The console library's export: the process's factory with one reference added for the caller.
extern "C" CONSOLE_EXPORT R7QFactory* MemAPI_Factory();
