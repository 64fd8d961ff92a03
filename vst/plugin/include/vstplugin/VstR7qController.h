#pragma once
// VstR7qController, the plug-in's edit controller. It obtains the editor server (lent by the assistant
// bundle's service, or loaded from the server library), hands it to the processor in a connection message,
// publishes 14 automatable parameters per part and the editor's edit flag, passes the editor's edits on to
// the host, and runs the 50 ms timer.
//
// Ownership: it owns a server it loaded itself (released, and its library closed, at terminate) and the
// parameter observers it made; a lent server stays the assistant's. VstIControllerInterface and
// IExternalPlugin are handed to the server and the assistant directly, not through queryInterface.
//
// Threads: the host calls initialize, connect, disconnect, createView and terminate on its main thread;
// observer callbacks come on the editor's threads; isSetVSTValue comes from the server on the processor's
// forwarding thread; the timer ticks on the run loop's thread. The server pointer, the connecting flag and
// the restart still to be asked are atomics; each parameter's lock guards its values; m_guiEventMutex
// ("GuiEventLocker") guards the GUI event queue and m_unreadMutex the values a load changed that the host has
// not read yet; no host call is made while either is held. The parameter map
// and the observer list are made by initialize and emptied by terminate, after the observers are gone.
//
// Calls into the host: none is made from inside one of the host's own calls into the plug-in (a state handed
// over, initialize, connect, terminate, a view attached or removed: HostCall.h), where a host may hold what
// its answer waits for. A restart asked for there, and on a unicode host an edit or a change of the state,
// waits for the next tick of the timer.
//
// Routing: the host's port, device and value objects are asked anew in every operation and no lock is held
// while the host is called. The track values (mixer, selection, followed output and channel) are touched by
// the host's dependency notifications and by the editor's part selection, both on the host's main thread,
// where the editor runs; audioPortIdList is also read by isConnectAudioPort from the server's MIDI path, so
// m_portIdMutex guards it and is held only to copy it.

#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "vst3lite/AssistantInterfaces.h"
#include "vst3lite/EditController.h"
#include "vst3lite/HostExtensions.h"
#include "vst3lite/RunLoop.h"
#include "vstapi/EditorConnect.h"

class EditorParameter;
class VstR7qEditorView;
class VstTimer;

class VstR7qController : public Steinberg::Vst::EditController,
                         public Steinberg::Vst::IUnitInfo,
                         public Steinberg::Vst::IExternalEffectUsingSKI,
                         public VstIControllerInterface,
                         public IExternalPlugin
{
public:
    enum GuiEvent : Steinberg::int32
    {
        kBeginEdit = 0,
        kEndEdit = 1,
        kPerformEdit = 2,
        kStateChanged = 3 // the host's IComponentHandler2::setDirty (true); the id and value are unused
    };

    static constexpr Steinberg::int32 kPartCount = 16;
    static constexpr Steinberg::int32 kPartParameterCount = 14;
    static constexpr Steinberg::int32 kUnitCount = 17;
    static constexpr Steinberg::uint32 kTimerPeriodMs = 50;

    VstR7qController();
    ~VstR7qController() override;

    // The factory's creation function: a new controller answered as its edit-controller interface.
    static Steinberg::FUnknown* createInstance(void* context);

    // Unit info, the external-effect interface and IDependent; everything else the edit controller's.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) override;

    // "editor" gives the editor view; any other name none.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* stream) override;
    // Writes nothing: the plug-in's state travels through the processor.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* stream) override;
    // The host hands over the state its processor has just loaded: every parameter takes the editor's value
    // from the server and the edits queued before are dropped. When that changed an automatable parameter's
    // value from the one the host holds, the host is asked to read the values again (restartComponent with
    // kParamValuesChanged) at the next tick of the timer, once, after this call has returned; never from
    // inside it, and not when the host has read every changed value by then. A load that changed none asks
    // nothing. The stream itself is the processor's.
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* stream) override;
    // Under the parameter's lock (setParamNormalized takes it through the parameter); a value a load changed
    // that the host reads is no longer to be read again.
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;

    // --- IUnitInfo: 17 units, no program lists.
    Steinberg::int32 PLUGIN_API getUnitCount() override { return kUnitCount; }
    // kInvalidArgument for an index outside 0 to 16.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                              Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return 0; }
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32,
                                                     Steinberg::Vst::ProgramListInfo&) override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                 Steinberg::String128) override;
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                 Steinberg::CString, Steinberg::String128) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID,
                                                       Steinberg::int32) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                      Steinberg::int16, Steinberg::String128) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return 0; }
    Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID) override;
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection,
                                               Steinberg::int32, Steinberg::int32,
                                               Steinberg::Vst::UnitID&) override;
    Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32, Steinberg::int32,
                                                     Steinberg::IBStream*) override;

    // --- IExternalEffectUsingSKI (the host's port start-up; answers success)
    Steinberg::tresult PLUGIN_API hostReadyForSetPortConnections() override;
    Steinberg::tresult PLUGIN_API getReturnGain(float& gain) override;

    // --- VstIControllerInterface
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override;
    void setAudioPortList(const char** portIds) override;
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override;
    void setMidiOutPort(const char* portId) override;
    void editorPartSyncMidiCh(std::uint32_t part) override;
    void storeUserBank(VoiceBank::Bank bank, std::int32_t number) override;
    std::string storeUserBankPreset(VoiceBank::Bank bank, std::int32_t number) override;
    void setVSTManageParameter(std::uint32_t parameterId, std::int32_t editorValue) override;
    void setInitialStartFileLoad(bool loaded) override { m_initialStartFileLoad = loaded; }
    bool isConnectAudioPort() override;
    // The editor value of the host's normalized value: true (and the value) when it differs from the one
    // held.
    bool isSetVSTValue(std::uint32_t parameterId, double normalized, std::int32_t& editorValue) override;
    // restartComponent with kLatencyChanged: at once, or at the next tick when the host's own call is under
    // way.
    void changeLatencyTrigger() override;
    bool isConnectAudioPortHost() override;
    bool isHostReadyForSetPort() override { return m_hostReadyForSetPort; }
    // The host hears it as its component handler's setDirty (true), once per call, on the GUI thread like
    // the edits; a host without IComponentHandler2 does not hear it.
    void editorStateChanged() override;

    // --- IExternalPlugin: the assistant lends its server and the handle of its library.
    Steinberg::tresult PLUGIN_API setPluginInfo(VstIEditorConnect* server, void* libraryHandle) override;

    // Hands the host's MIDI ports that carry one of the instrument's port names and contain `text` to the
    // component port handler's removal; the last removal's answer, or 1 (kResultFalse) when none was made or
    // the text is empty.
    Steinberg::int32 allMidiInputRemove(const char* text);

    // --- IDependent: the host's mixer, its track selection and the followed track's output and channel.
    void PLUGIN_API update(Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) override;

    // --- edits to the host
    // On a unicode host at once on the calling thread (dropped while connect runs, queued inside another of
    // the host's calls); elsewhere queued for the timer. Kinds: GuiEvent.
    void notificationGuiEvent(Steinberg::int32 kind, Steinberg::Vst::ParamID id, double value);
    // The timer's tick: every observer's checkTimeOut, the restart still to be asked, then the queued edits,
    // in order, with no lock held.
    void notificationEvent();
    // Queued edits at which the queue is folded: while no run loop ticks (a host that offers none to the
    // controller, before a view gives one), each parameter's edits fold into its gesture's begin, its last
    // value and its end, in the order the parameters were first touched, and the state changes into one.
    static constexpr std::size_t kGuiEventFoldSize = 4096;
    std::size_t queuedGuiEventCount();

    // --- the run loop a view's frame offers: the timer runs on it while the host context gave none that
    // runs. A view lends it while attached and takes it back at its removal.
    void lendRunLoop(Steinberg::IRunLoop* runLoop);
    void returnRunLoop(Steinberg::IRunLoop* runLoop);
    bool isTimerRunning() const;
    // The server library's maker of the editor's place in a host's native window; null without one (a lent
    // server's library or an old one may lack it).
    GetVSTEmbeddedWindowObjectFunction embeddedWindowFactory() const;

    // --- the views made by createView: each enters itself at its construction and leaves at its destruction
    // (it holds a reference to the controller meanwhile). terminate takes the editor out of every view first,
    // so that no view, its pump or a later removed() calls into the server or its library once they are gone.
    // Main thread only.
    void enterView(VstR7qEditorView* view);
    void leaveView(VstR7qEditorView* view);

    // --- host identification (computed anew at each call)
    VSTHostType::HostType getVSTHostType() const;
    bool isUnicodeAppHost() const;
    bool hostVersionFlag() const { return m_hostVersionFlag; }

    // --- parameters
    // The id: element, then index and channel in three digits each ("%d%03d%03d"); mode 1 puts 16 as the
    // channel.
    static Steinberg::Vst::ParamID getVSTParamID(Steinberg::int32 element, Steinberg::int32 index,
                                                 Steinberg::int32 channel, VstIObserver::ParamModeType mode);
    // The parameter of the id, or null.
    EditorParameter* getParameter(Steinberg::Vst::ParamID id) const;

    VstIEditorConnect* server() const { return m_server.load(); }
    bool isServerLent() const { return m_serverLent == 1; }

    // The observers' callbacks; `user` is the controller (null does nothing).
    static void editorValueChange(void* user, std::uint32_t id, std::int32_t value);
    static void editorEditFlagChange(void* user, std::uint32_t id, std::int32_t value);
    static void editorBeginEditCallBack(void* user, std::uint32_t id);
    static void editorEndEditCallBack(void* user, std::uint32_t id);

private:
    struct GuiEventRecord
    {
        Steinberg::int32 kind;
        Steinberg::Vst::ParamID id;
        double value;
    };

    bool obtainServer(Steinberg::FUnknown* context);
    bool loadServer();
    void registerForMixerSelection(Steinberg::FUnknown* context);
    void unregisterFromHost();

    // --- the host's port and track routing (ControllerRouting.cpp)
    Steinberg::IPtr<Steinberg::IHostClasses> hostClasses() const;
    Steinberg::IPtr<Steinberg::Vst::IComponentPortHandler> componentPortHandler() const;
    // A host text as 8-bit text, by the unicode-host answer.
    std::string hostText(const Steinberg::TChar* text) const;
    void firstStartAudioportDisplayCompulsorily();
    Steinberg::IDevice* getSelectedTrackDevice() const;
    bool isAdmittedTrack(Steinberg::IDevice* device) const;
    void AddDependent_MIDIOutput(Steinberg::IHostClasses* classes, Steinberg::IDevice* device);
    void AddDependent_MIDIChannel(Steinberg::IHostClasses* classes, Steinberg::IDevice* device);
    void RemoveDependent_MIDIOutput(Steinberg::IHostClasses* classes);
    void RemoveDependent_MIDIChannel(Steinberg::IHostClasses* classes);
    bool CheckMIDIOutputRouting(Steinberg::IValue* output, Steinberg::IDevice* track) const;
    bool isSameIValueString(Steinberg::IValue* value, const char* text) const;
    void midiChSyncEditorPart() const;
    void applyGuiEvent(const GuiEventRecord& event);
    // restartComponent with the flags, or, inside one of the host's calls, at the next tick.
    void requestRestart(Steinberg::int32 flags);
    // Whether a value a load changed is still unread by the host; forgets them all.
    bool takeUnreadValues();
    // Folds m_guiEvents (m_guiEventMutex held).
    void foldGuiEvents();

    void createVSTPartParameter(Steinberg::Vst::UnitID unitId, Steinberg::int32 part,
                                VstIObserver::ParamModeType mode);
    void createVSTNotAutomationParameter();
    Steinberg::Vst::ParamID createObserverParameter(Steinberg::int32 element, Steinberg::int32 index,
                                                    Steinberg::int32 channel,
                                                    VstObserverValueCallback callback,
                                                    VstIObserver::ParamModeType mode);
    void addEditorParameter(EditorParameter* parameter);
    void setEditorParameter(Steinberg::Vst::ParamID id, std::int32_t value);
    void setEditFlagParameter(Steinberg::Vst::ParamID id, std::int32_t value);
    void editorBeginEdit(Steinberg::Vst::ParamID id);
    void editorEndEdit(Steinberg::Vst::ParamID id);
    void setParameterToVST(EditorParameter* parameter, Steinberg::Vst::ParamID id, std::int32_t editorValue);

    std::atomic<VstIEditorConnect*> m_server{nullptr};
    void* m_libraryHandle = nullptr;
    Steinberg::int32 m_serverLent = 1;
    Steinberg::IPtr<IExtensionVSTService> m_service;
    std::vector<VstIObserver*> m_observers;
    std::map<Steinberg::Vst::ParamID, EditorParameter*> m_parameterMap;
    std::unique_ptr<VstTimer> m_timer;
    Steinberg::IRunLoop* m_lentRunLoop = nullptr; // the view's, while m_timer runs on it; main thread only
    std::vector<VstR7qEditorView*> m_views;       // the live views, not owned; main thread only
    std::atomic<bool> m_connecting{false};
    // The restart flags the host is still to be asked for at the next tick (0: none); cleared at terminate.
    std::atomic<Steinberg::int32> m_pendingRestart{0};
    // The automatable parameters whose values the last load changed that the host has not read since; their
    // count, so that a read takes the lock only while there are any.
    std::mutex m_unreadMutex; // guards m_unreadAfterLoad; no host call is made while it is held
    std::set<Steinberg::Vst::ParamID> m_unreadAfterLoad;
    std::atomic<std::size_t> m_unreadCount{0};
    bool m_hostVersionFlag = false;
    std::atomic<bool> m_initialStartFileLoad{false};
    std::atomic<bool> m_hostReadyForSetPort{false};

    std::mutex m_guiEventMutex; // "GuiEventLocker": guards m_guiEvents
    std::deque<GuiEventRecord> m_guiEvents;

    // The host's mixer selection and the track values that the routing follows.
    Steinberg::IDevice* mixerDevice = nullptr; // borrowed
    Steinberg::IPtr<Steinberg::IValue> selectedTrackValue;
    Steinberg::IPtr<Steinberg::IValue> trackOutputValue;
    Steinberg::IPtr<Steinberg::IValue> trackChannelValue;
    Steinberg::int32 trackCount = 0;
    // isConnectAudioPort comes from the server's MIDI path on any thread: the lock is held only to copy.
    mutable std::mutex m_portIdMutex; // guards audioPortIdList
    std::vector<std::string> audioPortIdList;
    std::vector<VSTiAudioPort::AudioPortInfo> audioPortInfoList;
    std::vector<VSTiMidiPort::MidiOutPortInfo> midiOutPortInfoList;
};
