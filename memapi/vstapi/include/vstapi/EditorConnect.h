#pragma once
// The editor server's interfaces: VstIEditorConnect, through which a plug-in instance drives its editor;
// VstIVstConnect, through which the memory API calls back and the server passes the calls on to the plug-in;
// VstIObserver, the server-side observer of one plug-in parameter; and VstIEmbeddedWindow, the editor's place
// inside a host's native window. Also the server library's exports.
//
// The library (libvst_tarnlow_vstserver) is loaded at run time and found by the plain names of its exports.
// None of the interfaces is reference counted and none has a destructor in its table: each ends with its own
// release or is owned elsewhere, and the operations below are the whole table, in this order. Status results
// are VstServerStatus::kOk (0) and VstServerStatus::kFailed (0x80000008).
//
// Name buffers: the server writes a name's 8-bit bytes without a terminator, at most `size` bytes; callers
// pass zero-filled buffers.

#include <cstdint>
#include <string>

#include "platform/com/HostRecords.h"
#include "vstapi/PluginInterfaces.h"
#include "vstapi/ServerTypes.h"

class VstIObserver;

// One plug-in instance's editor.
class VstIEditorConnect
{
public:
    virtual void release() = 0;                                                         // 0: ends the server
    virtual std::int32_t initialize() = 0;                                              // 1
    virtual std::int32_t connectEditor() = 0;                                           // 2
    virtual std::int32_t disconnectEditor() = 0;                                        // 3
    virtual std::int32_t readyCreateEditorWindow() = 0;                                 // 4
    virtual std::int32_t getEditorWindowRect(tagRECT* rect) = 0;                        // 5
    virtual std::int32_t createEditorWindow(void* parentView, const tagRECT& rect) = 0; // 6
    virtual std::int32_t closeEditorWindow() = 0;                                       // 7
    virtual std::int32_t showEditorWindow() = 0;                                        // 8
    virtual void addObserver(VstIObserver* observer) = 0;                               // 9
    virtual void removeObserver(VstIObserver* observer) = 0;                            // 10
    virtual void connectSimpleNotifier() = 0;                                           // 11
    virtual std::int32_t getValueStepCount(std::uint32_t parameterId) = 0;              // 12
    virtual void setVSTValue(std::uint32_t parameterId, double normalized) = 0;         // 13
    virtual std::int32_t getVSTValue(std::uint32_t parameterId) = 0;                    // 14
    virtual std::int32_t getParamMin(std::uint32_t parameterId) = 0;                    // 15
    virtual std::int32_t getParamMax(std::uint32_t parameterId) = 0;                    // 16
    // 17: the display text of a value; the text is unchanged when there is none.
    virtual void getDisplayStringForValue(std::uint32_t parameterId, std::int32_t value,
                                          std::string& text) = 0;
    // 18: VstServerStatus::kOk once the state is loaded; a state refused whole (or not taken now) changes
    // nothing and answers a failure.
    virtual std::int32_t setLoadData(const void* bytes, std::uint32_t length) = 0;
    virtual const VstByteBlock* getSaveData() = 0;                          // 19: valid until the next call
    virtual void sendNoteData(const void* bytes, std::uint32_t length) = 0; // 20
    virtual const VstVoiceList* getVoiceList() = 0;                         // 21: valid until the next call
    virtual std::int32_t getVoiceCategoryName(std::int32_t category, char* buffer,
                                              std::uint32_t size) = 0; // 22
    virtual std::int32_t getVoiceSubCategoryName(std::int32_t category, std::int32_t subCategory,
                                                 char* buffer,
                                                 std::uint32_t size) = 0;            // 23
    virtual std::int32_t voiceChange(VoiceBank::Bank bank, std::int32_t number) = 0; // 24
    virtual std::int32_t getVoiceName(VoiceBank::Bank bank, std::int32_t number, char* buffer,
                                      std::uint32_t size) = 0;                                          // 25
    virtual std::int32_t findParameter(std::int32_t x, std::int32_t y, std::uint32_t& parameterId) = 0; // 26
    virtual void reflectionMidiAudioPortPreferences(bool applyPreferences) = 0;                         // 27
    virtual void startAutoSync(bool ignored) = 0;                                                       // 28
    virtual void midiChSyncEditorPart(std::int32_t part) = 0;                                           // 29
    virtual const VstByteBlock* getVoiceData(VoiceBank::Bank bank,
                                             std::int32_t number) = 0; // 30: until next call
    virtual void loadUserBankData(VoiceBank::Bank bank, std::int32_t number, const void* bytes,
                                  std::uint32_t length) = 0;                                             // 31
    virtual void setVstEffectInterface(VstIEffectInterface* processor) = 0;                              // 32
    virtual void setVstControllerInterface(VstIControllerInterface* controller) = 0;                     // 33
    virtual void setEditorPosition(std::int32_t x, std::int32_t y) = 0;                                  // 34
    virtual std::int32_t getConnectType() = 0;                                                           // 35
    virtual std::int32_t getInstanceCount() = 0;                                                         // 36
    virtual bool isMyAudioPort(const char* portName) = 0;                                                // 37
    virtual void setStartMode(bool ignored) = 0;                                                         // 38
    virtual bool regularExpComparison(const char* pattern, const char* text) = 0;                        // 39
    virtual void setActiveEditor(bool active) = 0;                                                       // 40
    virtual bool sendKeyDownEventToEditor(char character, std::int16_t key, std::int16_t modifiers) = 0; // 41
    virtual bool sendKeyUpEventToEditor(char character, std::int16_t key, std::int16_t modifiers) = 0;   // 42
    virtual bool sendWheelEventToEditor(float distance) = 0;                                             // 43
    virtual std::int32_t loadEditorFileFromPath(const char16_t* path) = 0;                               // 44
    virtual void setVSTHostType(VSTHostType::HostType type) = 0;                                         // 45
    virtual VSTHostType::HostType getVSTHostType() = 0;                                                  // 46

protected:
    ~VstIEditorConnect() = default;
};

// The plug-in connection the memory API holds; the server passes each call on to the plug-in.
class VstIVstConnect
{
public:
    virtual void writeMidi(const void* data, std::int32_t length) = 0;                             // 0
    virtual std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() = 0;                     // 1
    virtual void setAudioPortList(const char** portIds) = 0;                                       // 2
    virtual std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() = 0;                  // 3
    virtual void setMidiOutPort(const char* portId) = 0;                                           // 4
    virtual void editorPartSyncMidiCh(std::uint32_t part) = 0;                                     // 5
    virtual void storeUserBank(VoiceBank::Bank bank, std::int32_t number) = 0;                     // 6
    virtual void keyMouseEventNotification(std::int32_t eventType, std::uint32_t parameterId) = 0; // 7
    virtual void valueChangedNotification(std::uint32_t parameterId) = 0;                          // 8
    virtual void changeLatencyTrigger() = 0;                                                       // 9
    virtual bool isAudioPortConnectNecessaryHost() = 0;                                            // 10
    virtual VSTHostType::HostType getVSTHostType() = 0;                                            // 11
    // 12: a value of the editor's model changed, on the thread of the change: its address and, when a plug-in
    // parameter carries it and the host hears it as that parameter, that parameter's id (else 0). A compare's
    // own exchange of the compared data and a library's tries are not reported; during a compare the host
    // hears no values, so the other changes come with 0. A connection that does not follow the editor's state
    // leaves them as they are.
    virtual void editorChangeNotification(short element, short param, short channel,
                                          std::uint32_t parameterId)
    {
        (void)element;
        (void)param;
        (void)channel;
        (void)parameterId;
    }
    // 13: the editor changed what the host saves by a road no value of its model carries (a user bank's
    // voice, a favourite flag, a preference). On the thread of the change.
    virtual void editorSavedStateNotification() {}
    // 14: an operation begins whose result alone tells whether it changed what the host saves: a transfer
    // takes the instrument's link, or the instrument begins its own compare, audition or job. On the thread
    // that begins it, before the operation changes anything; it is judged once the editor is no longer busy.
    virtual void editorOperationNotification() {}
    // 15: writes a user-bank voice as a preset file of the host, as 6 does, and answers the file's full path;
    // empty when no file was written (or the connection does not say where).
    virtual std::string storeUserBankPreset(VoiceBank::Bank bank, std::int32_t number)
    {
        storeUserBank(bank, number);
        return {};
    }

protected:
    ~VstIVstConnect() = default;
};

// The server-side observer of one plug-in parameter, made by getVSTObserverObject and ended by its release.
class VstIObserver
{
public:
    // When the parameter may carry values: 0 outside voice mode, 1 in voice mode only, 2 always.
    enum ParamModeType : std::int32_t
    {
        kOutsideVoiceMode = 0,
        kVoiceModeOnly = 1,
        kAlways = 2
    };

    virtual void release() = 0;                      // 0: destroys the observer
    virtual std::uint32_t getParamID() const = 0;    // 1
    virtual std::int32_t getElement() const = 0;     // 2
    virtual std::int32_t getIndex() const = 0;       // 3
    virtual std::int32_t getCh() const = 0;          // 4
    virtual ParamModeType modeAttribute() const = 0; // 5
    virtual void checkTimeOut() = 0;                 // 6: ends an edit gesture idle for too long

protected:
    ~VstIObserver() = default;
};

// The observer's calls into the plug-in; the user data is what the plug-in gave at creation.
using VstObserverValueCallback = void (*)(void* userData, std::uint32_t parameterId, std::int32_t value);
using VstObserverEditCallback = void (*)(void* userData, std::uint32_t parameterId);

// The editor's place inside a host's native window (on Linux an X11 window id, the parent a host gives for
// "X11EmbedWindowID"): a window of the editor's own made a child of the host's window, which the server takes
// as the parent view of createEditorWindow. Made by getVSTEmbeddedWindowObject, ended by its release after
// the editor window in it is closed. On the host's GUI thread, the Qt application's, only.
class VstIEmbeddedWindow
{
public:
    virtual void release() = 0;   // 0: takes the window out of the host's window and destroys it
    virtual void* hostView() = 0; // 1: the parent view to give createEditorWindow
    // 2: the host gave the view a new size.
    virtual void setSize(std::int32_t width, std::int32_t height) = 0;
    virtual std::int32_t displayDescriptor() = 0; // 3: the file descriptor of the X connection, -1 without
    // 4: runs the editor's pending events without waiting for more; the host's run loop calls it on its timer
    // and when the X connection has input. It returns at once when called inside itself.
    virtual void processEvents() = 0;

protected:
    ~VstIEmbeddedWindow() = default;
};

// Called (on the GUI thread) when the editor's window takes a new size of its own.
using VstEmbeddedResizeCallback = void (*)(void* userData, std::int32_t width, std::int32_t height);

// The server library's exports, by their plain names.
inline constexpr const char* kGetVSTEditorConnectObjectName = "getVSTEditorConnectObject";
inline constexpr const char* kGetVSTObserverObjectName = "getVSTObserverObject";
inline constexpr const char* kGetVSTEmbeddedWindowObjectName = "getVSTEmbeddedWindowObject";

// Creates a server and stores it in *server; the caller ends it with release.
using GetVSTEditorConnectObjectFunction = void (*)(VstIEditorConnect** server);
// Creates an observer and stores it in *observer; the caller ends it with release.
using GetVSTObserverObjectFunction = void (*)(VstIObserver** observer, void* userData,
                                              std::uint32_t parameterId, std::int32_t element,
                                              std::int32_t index, std::int32_t channel,
                                              VstObserverValueCallback valueCallback,
                                              VstIObserver::ParamModeType mode,
                                              VstObserverEditCallback beginCallback,
                                              VstObserverEditCallback endCallback);
// Creates the editor's place inside the native window, of the size given, and stores it in *window (null when
// there is no such window or no display); the caller ends it with release.
using GetVSTEmbeddedWindowObjectFunction = void (*)(VstIEmbeddedWindow** window, std::uint64_t nativeWindow,
                                                    std::int32_t width, std::int32_t height,
                                                    VstEmbeddedResizeCallback resized, void* userData);
