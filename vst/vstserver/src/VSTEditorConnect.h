#pragma once
// CVSTEditorConnect: one plug-in instance's editor. It owns the generic editor component with its memory API,
// keeps the observers of the plug-in's parameters, shows the editor inside the host's view, saves and
// restores the editor with the host project, turns host presets into voice changes, forwards keys and wheel
// steps, and passes the memory API's calls on to the plug-in's controller and processor.
//
// Made by getVSTEditorConnectObject and ended by release. The plug-in drives it through VstIEditorConnect;
// the memory API calls back through VstIVstConnect. Status results are 0 and 0x80000008.
//
// Threads and locks: m_lock (recursive) is taken by release, editorDataInit, releaseMidiPort and the load,
// voice-change and user-bank operations; it is never held across a call into the plug-in. The VstIVstConnect
// side takes no lock: it runs on the memory API's threads and calls the plug-in there. The window, key and
// wheel operations run on the host's main thread, the editor's GUI thread. The plug-in's interfaces, the host
// type and the two flags are atomic: they are set on the host's main thread and read on the editor's threads.
// The buffers handed out belong to the thread that asked, until its next call of the same kind.

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "vstapi/EditorConnect.h"

class CompIMPInitialise;
class CompIPropertyPage;
class CUserVoiceSendBulk;
class EditorStateWatch;
class CVSTObserverManager;
class QIODevice;
class QWidget;
class R7QIMemAPI;
class R7QQObject;

class CVSTEditorConnect final : public VstIEditorConnect, public VstIVstConnect
{
public:
    CVSTEditorConnect();

    // --- VstIEditorConnect ---
    void release() override;
    std::int32_t initialize() override;
    std::int32_t connectEditor() override;
    std::int32_t disconnectEditor() override;
    std::int32_t readyCreateEditorWindow() override;
    std::int32_t getEditorWindowRect(tagRECT* rect) override;
    std::int32_t createEditorWindow(void* parentView, const tagRECT& rect) override;
    std::int32_t closeEditorWindow() override;
    std::int32_t showEditorWindow() override;
    void addObserver(VstIObserver* observer) override;
    void removeObserver(VstIObserver* observer) override;
    void connectSimpleNotifier() override;
    std::int32_t getValueStepCount(std::uint32_t parameterId) override;
    void setVSTValue(std::uint32_t parameterId, double normalized) override;
    std::int32_t getVSTValue(std::uint32_t parameterId) override;
    std::int32_t getParamMin(std::uint32_t parameterId) override;
    std::int32_t getParamMax(std::uint32_t parameterId) override;
    void getDisplayStringForValue(std::uint32_t parameterId, std::int32_t value, std::string& text) override;
    std::int32_t setLoadData(const void* bytes, std::uint32_t length) override;
    const VstByteBlock* getSaveData() override;
    void sendNoteData(const void* bytes, std::uint32_t length) override;
    const VstVoiceList* getVoiceList() override;
    std::int32_t getVoiceCategoryName(std::int32_t category, char* buffer, std::uint32_t size) override;
    std::int32_t getVoiceSubCategoryName(std::int32_t category, std::int32_t subCategory, char* buffer,
                                         std::uint32_t size) override;
    std::int32_t voiceChange(VoiceBank::Bank bank, std::int32_t number) override;
    std::int32_t getVoiceName(VoiceBank::Bank bank, std::int32_t number, char* buffer,
                              std::uint32_t size) override;
    std::int32_t findParameter(std::int32_t x, std::int32_t y, std::uint32_t& parameterId) override;
    void reflectionMidiAudioPortPreferences(bool applyPreferences) override;
    void startAutoSync(bool ignored) override;
    void midiChSyncEditorPart(std::int32_t part) override;
    const VstByteBlock* getVoiceData(VoiceBank::Bank bank, std::int32_t number) override;
    void loadUserBankData(VoiceBank::Bank bank, std::int32_t number, const void* bytes,
                          std::uint32_t length) override;
    void setVstEffectInterface(VstIEffectInterface* processor) override;
    void setVstControllerInterface(VstIControllerInterface* controller) override;
    void setEditorPosition(std::int32_t x, std::int32_t y) override;
    std::int32_t getConnectType() override;
    std::int32_t getInstanceCount() override;
    bool isMyAudioPort(const char* portName) override;
    void setStartMode(bool ignored) override;
    bool regularExpComparison(const char* pattern, const char* text) override;
    void setActiveEditor(bool active) override;
    bool sendKeyDownEventToEditor(char character, std::int16_t key, std::int16_t modifiers) override;
    bool sendKeyUpEventToEditor(char character, std::int16_t key, std::int16_t modifiers) override;
    bool sendWheelEventToEditor(float distance) override;
    std::int32_t loadEditorFileFromPath(const char16_t* path) override;
    void setVSTHostType(VSTHostType::HostType type) override;
    // Both interfaces' getVSTHostType.
    VSTHostType::HostType getVSTHostType() override;

    // --- VstIVstConnect ---
    void writeMidi(const void* data, std::int32_t length) override;
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override;
    void setAudioPortList(const char** portIds) override;
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override;
    void setMidiOutPort(const char* portId) override;
    void editorPartSyncMidiCh(std::uint32_t part) override;
    void storeUserBank(VoiceBank::Bank bank, std::int32_t number) override;
    std::string storeUserBankPreset(VoiceBank::Bank bank, std::int32_t number) override;
    void keyMouseEventNotification(std::int32_t eventType, std::uint32_t parameterId) override;
    void valueChangedNotification(std::uint32_t parameterId) override;
    void changeLatencyTrigger() override;
    bool isAudioPortConnectNecessaryHost() override;
    // The plug-in hears once, on the GUI thread, of each step that changed the state the host saves beyond
    // its parameters (EditorStateWatch). A value carried by a parameter reaches the host as that parameter;
    // the edit marks, the meters and the editor's passing state are no change.
    void editorChangeNotification(short element, short param, short channel,
                                  std::uint32_t parameterId) override;
    void editorSavedStateNotification() override;
    // The state is taken on the caller's thread before the operation begins.
    void editorOperationNotification() override;

    // --- the server's own operations ---
    // Resets the editor's data for the next plug-in (a disconnect).
    void editorDataInit();
    void releaseMidiPort();
    // A state block into the editor; 0, or the failure that left the editor as it was.
    std::int32_t doLoadData(const void* bytes, std::uint32_t length);
    // Whether the state block is, byte for byte, the state the editor holds now (what getSaveData would hand
    // out, after its length field): the state is written now, on the caller's thread, and compared.
    bool holdsState(const void* bytes, std::uint32_t length) const;
    // Why the state block would not load (its frame, its preferences, its document), checked without
    // applying any of it; empty when it would.
    QString stateFault(const void* bytes, std::uint32_t length) const;
    std::int32_t vstSyncronizing();
    bool isMainEditorDisplayed() const;
    bool isHostReadyForSetPort() const;
    // Busy: a compare, the instrument's compare or audition, or a job runs.
    bool isBusy() const;

    // For tests: what the server holds.
    CompIMPInitialise* component() const { return m_component; }
    R7QIMemAPI* memApi() const { return m_api; }
    CVSTObserverManager* observerManager() const { return m_observers; }
    CUserVoiceSendBulk* userVoiceSender() const { return m_userVoice; }
    CompIPropertyPage* propertyPage() const { return m_page; }
    bool isEditorConnected() const { return m_editorConnected.load(); }
    bool isStartSyncPending() const { return m_startSyncPending.load(); }
    // The status of the last state load (0 before any).
    std::int32_t lastLoadStatus() const { return m_lastLoadStatus.load(); }
    // The state as the host would save it now (the preferences and the document: getSaveData's bytes after
    // their length field); empty without a memory API or when it cannot be written. Any thread.
    QByteArray savedStateNow() const;
    EditorStateWatch* stateWatch() const { return m_stateWatch.get(); }

private:
    ~CVSTEditorConnect();
    // A write of one editor parameter with the group id MAPI_dirtyAllFlags answers and post action 1.
    void setParam(short element, short param, short channel, int value);
    int getParam(short element, short param, short channel) const;
    // The component's main widget and the window that holds it (null when the editor is not shown).
    QWidget* mainWidget() const;
    // While the program ends: the save-changes question answered in the user's place and, when the
    // document's own file could not be written, a save under the file the dialog seam hands out.
    void saveBeforeTheEnd(R7QQObject& editor);
    // A close asked for while a transfer holds the link: the person is asked at once whether to stop it and
    // close. Stop: they chose so (what still runs is then stopped). Ended: the transfer ended while the
    // question showed, and the question went with it: the close goes on as one without a transfer. Keep: the
    // transfer goes on, or the program began to end meanwhile.
    enum class TransferClose
    {
        Keep,
        Stop,
        Ended
    };
    TransferClose askToStopTransfer();
    bool sendKeyEvent(int eventType, char character, std::int16_t key, std::int16_t modifiers);
    // Ends a running sync, cancels a library operation, stops MIDI and changes to voice mode; and the
    // reverse with the sync that follows a host preset.
    void beginVoicePreset();
    void endVoicePreset();
    // Tells the user in the editor's window, when it is open, that a state could not be loaded.
    void showLoadError(const QString& cause);

    std::recursive_mutex m_lock;
    CompIMPInitialise* m_component = nullptr;
    CompIPropertyPage* m_page = nullptr;
    CVSTObserverManager* m_observers = nullptr;
    VstVoiceList m_voiceList;
    R7QIMemAPI* m_api = nullptr;
    std::atomic<VstIEffectInterface*> m_processor{nullptr};
    std::atomic<VstIControllerInterface*> m_controller{nullptr};
    VstByteBlock m_stateBuffer;
    VstByteBlock m_voiceData;
    CUserVoiceSendBulk* m_userVoice = nullptr;
    std::unique_ptr<EditorStateWatch> m_stateWatch; // made with the memory API, ended before it
    std::atomic<bool> m_editorConnected{true};
    std::atomic<bool> m_startSyncPending{true};
    std::atomic<VSTHostType::HostType> m_hostType{VSTHostType::kOtherHost};
    std::atomic<std::int32_t> m_lastLoadStatus{0};
};
