#pragma once
// The editor server over the real component with a recording product memory API, and the plug-in's two
// interfaces as recording doubles: for the tests that look at the order and arguments of the server's calls.

#include <QObject>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "memapi/HostInterfaces.h"
#include "platform/testsupport/Environment.h"
#include "r7q/R7QIMemAPI.h"
#include "vstapi/EditorConnect.h"

class CVSTEditorConnect;
namespace SimInstrument
{
class Instrument;
}

namespace ServerTest
{

// A log of calls, one text each, shared by the doubles.
class Log
{
public:
    void add(std::string entry);
    std::vector<std::string> entries() const;
    // The entries that start with the prefix.
    std::vector<std::string> starting(const std::string& prefix) const;
    bool has(const std::string& entry) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// The editor QObject's signal the user-voice sender listens to.
class EditorSignals : public QObject
{
    Q_OBJECT

signals:
    void bulkEnd(bool complete);
};

class RecordingPrefs : public IPrefsQuery
{
public:
    QVariant getProperty(int key) const override;
    QUuid getGUID(bool) const override { return {}; }
    int setProperty(int key, const QVariant& value) override;
    int getClientInfo(IMPClientInfo**) override { return 0; }
    // The preferences' part of the state: the text "editor state".
    int writeToStream(QDataStream& stream) override;
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }

private:
    mutable std::mutex m_mutex;
    std::map<int, QVariant> m_values;
};

// Client services whose only answer is whether the main editor window is open.
class WindowServices : public IClientServices
{
public:
    int CS_mainWidget(QWidget**) override { return kFailed; }
    int CS_modulePath(IUnknown*, QString&) override { return kFailed; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return kFailed; }
    int CS_isEditorOpened(const QUuid& classId, int number, QWidget** widget) override;
    int CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return kFailed; }
    int CS_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return kFailed; }
    int CS_closeEditor(QWidget*) override { return kFailed; }
    int CS_reopenDefaultEditors(bool) override { return kFailed; }
    int CS_menuObject(const QString&, QMenu**) override { return kFailed; }
    int CS_menuObjectFromID(int, QMenu**) override { return kFailed; }
    int CS_activeWindow(QWidget**) override { return kFailed; }
    int CS_updatePortInformation() override { return kFailed; }
    int CS_closeParent() override { return kFailed; }
    int CS_showHelp(const QString&) override { return kFailed; }
    int CS_saveViaStream(QDataStream&) override { return kFailed; }
    int CS_loadViaStream(QDataStream&) override { return kFailed; }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }

    std::atomic<bool> mainWindowOpen{false};
    QWidget window;
    static constexpr int kFailed = static_cast<int>(0x80000008u);
};

// A product memory API without a model that logs what the server asks of it. Parameters by address from a
// table; the state stream is a fixed text, and a load fails when told to.
class RecordingMemAPI : public R7QIMemAPI
{
public:
    RecordingMemAPI();
    ~RecordingMemAPI() override;

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    int MAPI_proxiesNeeded() const override { return 0; }
    TMIDIProxyInOut* MAPI_ioProxy(int) const override { return nullptr; }
    int MAPI_associate(TMIDIProxyInOut*, IPrefsQuery*, int, IClientServices*) override { return 0; }
    IClientServices* MAPI_cs() const override { return const_cast<WindowServices*>(&services); }
    IPrefsQuery* MAPI_prefs() const override { return const_cast<RecordingPrefs*>(&prefs); }
    QObject* MAPI_qself() const override { return const_cast<EditorSignals*>(&editorSignals); }

    int MAPI_getIndParam(short element, short param, short channel, bool, int* error) const override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    unsigned int MAPI_dirtyAllFlags(int* error) const override;
    int MAPI_getVSTParam(quint32 id, int* status) override;
    int MAPI_setVSTParam(quint32 id, int value) override;
    bool MAPI_isVoiceMode() const override;

    // The state stream: the preferences' part, then the document's text, as the product's; duringSave, when
    // set, runs after the bytes are written (on the saving thread).
    int MAPI_saveViaStream(QDataStream& stream) override;
    // The document as the state holds it: the text the test sets.
    bool getR7QEditorFileData(QByteArray& file) override;
    void setDocument(const QByteArray& text);
    int MAPI_loadViaStream(QDataStream& stream) override;
    // Takes every state unless told to refuse it with a reason.
    QString checkSavedState(const QByteArray&, int, QDataStream::ByteOrder, qsizetype*) override
    {
        return stateRefusal;
    }
    int MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0,
                              bool channelMessage) override;

    int MAPI_editorDataInit() override;
    bool MAPI_syncForcedEnd() override;
    int MAPI_setStopSendMidi(bool stop) override;
    void MAPI_releaseMidiPort() override;
    int MAPI_cancelCompare() override;
    int MAPI_cancelLibrary() override;
    int MAPI_preventOpenSyncDialog(bool prevent) override;
    int MAPI_openSyncDialog(bool automatic, bool unconditional, bool force) override;
    int MAPI_VSTNoScreenSync() override;
    void MAPI_doModeChange(Mode::Mode mode) override;

    int MAPI_getVoiceMSBLSBFromBank(unsigned int bank, unsigned int* msb, unsigned int* lsb) override;
    int MAPI_voiceChange(int part, unsigned int msb, unsigned int lsb, unsigned int number, bool wait,
                         bool force) override;
    int MAPI_loadUserBankData(VoiceBank::Bank bank, unsigned int number, const void* data, unsigned int size,
                              bool wait) override;
    int MAPI_getVoiceName(unsigned int bank, unsigned int program, QString* text) override;
    int MAPI_getVoiceCategoryName(unsigned int category, QString* text) override;
    int MAPI_getVoiceSubCategoryName(unsigned int main, unsigned int sub, QString* text) override;
    int MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices) override;
    int MAPI_getBankVoiceParam(QByteArray& block, VoiceBank::Bank bank, int number) override;

    bool MAPI_trySetSyncReadyFlag() override;
    int MAPI_resetSyncReadyFlag() override;
    int MAPI_abortBulk() override;
    int MAPI_prepareBulk(Bulk::BulkType type) override;
    int MAPI_sendNextBulk() override;
    void MAPI_emitWaitBulk(bool on) const override;
    int MAPI_allReceivedBulkProcess() override;

    void setParam(short element, short param, short channel, int value);
    int param(short element, short param, short channel) const;

    Log& log;
    RecordingPrefs prefs;
    WindowServices services;
    EditorSignals editorSignals;
    std::atomic<bool> failLoad{false};
    std::atomic<int> voiceChangeStatus{0};
    // The names MAPI_getVoiceName answers, by (bank, number).
    std::map<std::pair<unsigned int, unsigned int>, QString> voiceNames;
    QByteArray loaded;                    // what the last successful load read
    QString stateRefusal;                 // set by the test on the thread that loads, before the load
    std::function<void()> duringSave;     // set by the test before the save
    std::function<void()> duringLoad;     // run by a load that takes the state, before it answers
    std::atomic<int> documentsWritten{0}; // the document's text handed out (getR7QEditorFileData)

private:
    mutable std::mutex m_mutex;
    std::map<std::tuple<short, short, short>, int> m_params;
    QByteArray m_document;
    std::atomic<int> m_references{1};
};

// The plug-in's controller and processor, logging what the server calls.
class RecordingController : public VstIControllerInterface
{
public:
    explicit RecordingController(Log& log) : log(log) {}
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override;
    void setAudioPortList(const char** portIds) override;
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override;
    void setMidiOutPort(const char* portId) override;
    void editorPartSyncMidiCh(std::uint32_t part) override;
    void storeUserBank(VoiceBank::Bank bank, std::int32_t number) override;
    void setVSTManageParameter(std::uint32_t parameterId, std::int32_t editorValue) override;
    void setInitialStartFileLoad(bool loaded) override;
    bool isConnectAudioPort() override { return audioPortConnected; }
    bool isSetVSTValue(std::uint32_t parameterId, double normalized, std::int32_t& editorValue) override;
    void changeLatencyTrigger() override;
    bool isConnectAudioPortHost() override { return audioPortHost; }
    bool isHostReadyForSetPort() override { return hostReady; }
    void editorStateChanged() override;

    Log& log;
    std::atomic<bool> hostReady{true};
    std::atomic<bool> audioPortHost{false};
    std::atomic<bool> audioPortConnected{false};
    std::vector<VSTiAudioPort::AudioPortInfo> audioPorts;
    std::vector<VSTiMidiPort::MidiOutPortInfo> midiPorts;
};

class RecordingProcessor : public VstIEffectInterface
{
public:
    explicit RecordingProcessor(Log& log) : log(log) {}
    void writeMidi(const void* data, std::int32_t size) override;
    Log& log;
};

// For the life of the object: an install tree without add-ons (TARNLOW_ROOT), and a component factory that
// makes RecordingMemAPIs logging to `log`. lastMade is the memory API of the last server made.
class RecordingServerScope
{
public:
    explicit RecordingServerScope(Log& log);
    ~RecordingServerScope();
    // A new server over a RecordingMemAPI (stderr of the add-on scan swallowed).
    CVSTEditorConnect* makeServer();
    RecordingMemAPI* lastMade() const { return s_lastMade; }

    static Log* s_log;
    static RecordingMemAPI* s_lastMade;

private:
    QTemporaryDir m_tree;
    std::unique_ptr<TestSupport::ScopedEnvironment> m_root;
};

// A test suite's whole product: a simulated Tarnlow B on the loopback driver, its heartbeat every 100 ms, and
// the product's editor server, initialised (its start-up words kept off the test's output). A failure is
// recorded, and what could not be made is left null. The suite deletes the instrument and releases the
// server.
void startProduct(SimInstrument::Instrument*& instrument, CVSTEditorConnect*& server);

} // namespace ServerTest
