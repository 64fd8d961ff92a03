#pragma once

#include <map>
#include <memory>
#include <vector>

#include "assistant/ContentsWork.h"
#include "cma/MessageBuffer.h"
#include "cma/cma_export.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "message/SysExHolder.h"

namespace StmcSrv
{
class StateMachine;
}

namespace CMA
{

class JobReceiver;
class JobTools;
template <typename T> class ModelUpdaterCma;
class AdditionalParameterUpdater;
class ArpeggioParameterUpdater;
class MasterParameterUpdater;
class MetronomeParameterUpdater;
class MultiParameterUpdater;
class PhysycalControllerBase;
class PvxMonitorManagementTool;
class RemoteParameterUpdater;
class SendMessageBridge;
class SystemParameterUpdater;
class VoiceParameterUpdater;
class WaveParameterUpdater;

// The assistant's own port, and the client that receives its notices.
inline constexpr const char* CmaEventPortName = "Port_CoreModelandAssistant";
inline constexpr const char* CmaToMmsEventPortName = "Port_CmaToMms";

// Assistant: the top object of the core, published as "Port_CoreModelandAssistant". Every MIDI message from
// the instrument enters the core here, and every message to the instrument leaves through its send bridge.
//
// It owns the core model server, the content-service client, the management tools, the send tools, the
// receive tree, the physical controllers, the two modelled-effect monitors and the job receivers of its
// reflect and job lists; the bulk list's receivers belong to whoever registered them. With owns-bridge set it
// deletes the bridge. Without state machines (the editor passes none) it keeps the device states itself.
// Construction and destruction run in a fixed order: the send updater owners are made before any other
// updater subscribes, so every leaf array's first subscriber is its send updater.
//
// Received SysEx: a maker message is accepted only whole (at least 6 bytes, F7 last, no byte of 0x80 or more
// inside; a parameter change at least 10 bytes, a request exactly 9) and only for this device (the device
// nibble of byte 2 is the device number, or the number is "all", or the caller's group is the any-device
// group 26); a refused message answers ModelSrv::ModelRes_DoNothing and changes nothing. Each accepted
// message runs under its own message-group id and leaves the caller's id current again. Jobs: an event of a
// registered type runs its receiver (reflect list, then bulk list, then job list); the reply's first cell
// receives the job result, and a job of the job list publishes its outcome in the additional model's
// "Execute" (0 running, 1 success, 2 error). Threads: no thread and no lock of its own. The embedding program
// builds it under the event port manager's mutex and serialises its calls into it.
class CMA_EXPORT Assistant : public EvtSrv::EventPort, public AssistantAccess
{
public:
    Assistant(EvtSrv::EventPortManager* manager, const CoreModelSpec& spec, SendMessageBridge* bridge,
              StmcSrv::StateMachine* generalMachine, StmcSrv::StateMachine* masterMachine,
              StmcSrv::StateMachine* remoteMachine, bool ownsBridge);
    ~Assistant() override;

    // --- event port ---
    unsigned int receiveMain(const char* clientName, unsigned int type, EvtSrv::MemoryHolder* argument,
                             EvtSrv::MemoryHolder* reply) override;
    // The first client named "Port_CmaToMms" becomes the receiver of the core's notices.
    unsigned int receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply) override;

    // --- received SysEx ---
    unsigned int receiveSystemExclusive(unsigned int length, const unsigned char* message,
                                        unsigned short groupId, unsigned char reserved);
    // Universal messages: master volume, GM mode on, identity request. Always answers success.
    unsigned int receiveSystemExclusiveOtherThanKorvel(unsigned int length, const unsigned char* message,
                                                       unsigned short groupId, unsigned char reserved);
    // A parameter change (dataLength bytes from data on, the closing F7 included) or a request, routed by its
    // high address byte; JOB::Result_DoNothing when no receiver stands there.
    unsigned int receiveSysExParameterChange(const unsigned char* address, const unsigned char* data,
                                             unsigned int dataLength);
    unsigned int requestSysExParameterChange(const unsigned char* address);
    // Bulk dumps belong to the bulk engine: always JOB::Result_DoNothing.
    unsigned int receiveSysExBulk(const unsigned char* address, const unsigned char* data,
                                  unsigned char reserved);

    // --- job receivers ---
    // The job list (store, recall, initialise and copy jobs) and the reflect list (reflects, comparisons,
    // queries), in the order of registration.
    std::vector<JobReceiver*>& getJobReceiveHolder() { return jobReceivers_; }
    std::vector<JobReceiver*>& getReflectReceiveHolder() { return reflectReceivers_; }
    std::vector<JobReceiver*>& getBulkReceiver() { return bulkReceivers_; }
    // Appends the first receiver of the type (reflect list, then job list, then bulk list); false when none.
    bool getJobReceiver(unsigned int type, std::vector<JobReceiver*>& receivers);

    // --- getters ---
    // The one tool box of every job and of the bulk engine; the assistant owns it.
    JobTools* getJobTools() const { return jobTools_.get(); }
    void setCompareStateFlag(bool on) override;
    unsigned int voiceContentNumber(unsigned short bankIndex, unsigned char program) const override;
    ContSrv::Work* getWork() override { return &contentsWork_; }
    unsigned char getDeviceId() const override { return deviceId_.get(); }
    bool checkDeviceId() const override { return deviceId_.check(); }
    unsigned char getPartSetControl() const override
    {
        return static_cast<unsigned char>(receivedMidiCtrl_.getPartSetCtrl() & 0xFF);
    }
    void setPartSetControl(unsigned char part) override { (void)receivedMidiCtrl_.setPartSetCtrl(part); }

    unsigned int currentState() const override { return generalState_.current(); }
    bool isStateVoice() const override { return generalState_.isStateVoice(); }
    bool isStatePerformance() const override { return generalState_.isStatePerformance(); }
    bool isStateMulti() const override { return generalState_.isStateMulti(); }
    bool isStateDemo() const override { return generalState_.isStateDemo(); }
    bool isStateMaster() const override { return generalState_.isStateMaster(); }
    // Moves the general state: the old state's exit actions, the mode change for the instrument (at once or
    // pending), the new state's entry actions, all under group id 40; then StopAll to the client when the
    // old state was not Main. A change to the current state does nothing. The argument is not used.
    void changeState(unsigned int state, unsigned int argument);
    // Moves the master state: MasterOn -> MasterOff restores the backed-up numbers; any -> MasterOn ends the
    // edits, backs the numbers up and leaves mode 4 pending.
    void changeStateMaster(unsigned int state, unsigned int argument);
    // Asks the general machine for the state remembered when the master was switched off, then forgets it.
    unsigned int changeCacheStateToManager(bool flag);
    // Recorded only.
    void changeStateRemote(unsigned int state, unsigned int argument);
    void changeStateAudio(unsigned int state, unsigned int argument);
    void changeStateRunning(unsigned int state, unsigned int argument);

    // Owner codes and tone-generator MIDI command words of message-group ids.
    static unsigned char ownerIdFromGroupId(unsigned short groupId);
    static unsigned int tgiMidiCommand(unsigned short groupId);
    unsigned int getTgiMidiCommand(unsigned short groupId) const override { return tgiMidiCommand(groupId); }
    // The physical controllers' own word (owner 7), whatever the group.
    unsigned int tgiMidiCommandOfPhyController(unsigned short) const override
    {
        return tgMidiInterfaceCommand | 7;
    }

    // --- tone-generator bulk, on the send tools' buffers ---
    void startAsSendTgBulk() { sendTools_.startAsSendTgBulk(); }
    void finishAsSendTgBulk() { sendTools_.finishAsSendTgBulk(); }
    void sendTgBulk(unsigned int command, unsigned int number)
    {
        sendTools_.sendTgBulkVoice(command, number);
    }
    void sendTgBulkOfVoice(unsigned int number) { sendTools_.sendTgBulkCategoryVoice(number); }
    void sendTgBulkOfInsertion(unsigned int number) { sendTools_.sendTgBulkCategoryInsertion(number); }
    void sendTgBulkOfEffect() { sendTools_.sendTgBulkCategoryEffect(0); }
    void sendTgBulkOfWaveform(unsigned int number) { sendTools_.sendTgBulkWaveform(number); }
    // Stores the part's voice with its voice type (0 normal, 1 drum).
    void storeTgBulkVoice(unsigned short part);
    void storeTgBulkWaveform(unsigned short a, unsigned short b) { sendTools_.storeTgBulkWaveform(a, b); }
    void sendBulkTriggerToNormalVoice(unsigned short part) { sendTools_.sendBulkTriggerToNormalVoice(part); }
    void sendBulkTriggerToDrumVoice(unsigned short part) { sendTools_.sendBulkTriggerToDrumVoice(part); }

    // --- modelled-effect monitors ---
    // One refresh step of each monitor, the first then the second. Nothing in the core calls it; a program
    // that wants running meters calls it at a rate of its choosing.
    void cyclePvxMonitoring();
    // The monitor of the additional model's monitor node 0 or 1 (null for any other index).
    PvxMonitorManagementTool* getPvxMonitor(unsigned int index) const
    {
        return index < 2 ? pvxMonitors_[index].get() : nullptr;
    }

    // Around the loading of whole multis: the multi corrections and the program-change updaters, and whether
    // a type write re-initialises the multi's effect blocks (reverb, chorus, master effect, A/D insertions A
    // and B). Enabling also announces those five blocks afresh.
    void enableMultiParamCorrectAndProgramChange(bool enable);

    // --- send updaters ---
    // Creates the owners of the models' send updaters, so that each send updater is the first subscriber of
    // its leaf array: multi, voice, metronome, wave, arpeggio, system, master, remote and additional. Run
    // once by the constructor.
    void initUpdaters();
    // Deletes them in the order of creation.
    void deleteUpdaters();

    // The multi updater's part-voice updater (null before initUpdaters), for the multi reflect jobs.
    ModelUpdaterCma<unsigned char>* getPartVoiceUpdater() const;

    // --- the parts of the core ---
    CoreModelServer& getCoreModel() override { return coreModel_; }
    GeneralStateManagementTool& getGeneralStateTool() { return generalState_; }
    ActionStateManagementTool& getActionStateTool() override { return actionState_; }
    GroupIdManagementTool& getGroupIdTool() override { return groupId_; }
    RecevedMidiCtrlManagementTool& getReceivedMidiCtrlTool() { return receivedMidiCtrl_; }
    DeviceIdManagementTool& getDeviceIdTool() { return deviceId_; }
    SendMessageBridge* getBridge() const override { return bridge_; }
    SendMessageTools& getSendTools() override { return sendTools_; }
    // The buffer the model updaters share.
    SysExMessageBuffer& getSysExBuffer() { return updaterSysExBuffer_; }
    SystemExclusiveHolder& getSysExHolder() { return receiveTree_; }
    // The bank bytes a SysEx bank select left for the next SysEx program number: the voice tool in the voice
    // state, else the tool of part (part AND 0x0F).
    BankSelectManagementTool& getSysExBankSelectTools(unsigned char part) override
    {
        if (isStateVoice())
            return voiceSysExBankSelect_;
        return partSysExBankSelect_[part & 0x0F];
    }

    // --- received channel messages ---
    // Bank bytes of MIDI bank selects, kept for the next program change: the voice tool in the voice state,
    // else the tool of part (part AND 0x0F); the performance tool.
    BankSelectManagementTool& getPartBankSelectTool(unsigned char part)
    {
        if (isStateVoice())
            return voiceMidiBankSelect_;
        return partMidiBankSelect_[part & 0x0F];
    }
    void setPartBankSelectMsb(unsigned char part, unsigned char v) override
    {
        (void)getPartBankSelectTool(part).setMsb(v);
    }
    void setPartBankSelectLsb(unsigned char part, unsigned char v) override
    {
        (void)getPartBankSelectTool(part).setLsb(v);
    }
    unsigned char getPartBankSelectMsb(unsigned char part) { return getPartBankSelectTool(part).getMsb(); }
    unsigned char getPartBankSelectLsb(unsigned char part) { return getPartBankSelectTool(part).getLsb(); }
    void resetPartBankSelect(unsigned char part) { getPartBankSelectTool(part).reset(); }
    bool isEffectivePartBankSelect(unsigned char part) { return getPartBankSelectTool(part).isEffective(); }
    void setPerfBankSelectMsb(unsigned char v) override { (void)perfBankSelect_.setMsb(v); }
    void setPerfBankSelectLsb(unsigned char v) override { (void)perfBankSelect_.setLsb(v); }
    BankSelectManagementTool& getPerfBankSelectTool() { return perfBankSelect_; }
    RegisterdParameterManagementTool& getRegisterdParameterTool(unsigned char channel) override
    {
        return registerdParameter_[channel & 0x0F];
    }

    // Entry points of channel and system messages; they answer ModelRes_Success or ModelRes_DoNothing. A
    // channel of 16 or more reaches nothing indexed by channel.
    unsigned int receiveNoteOn(unsigned char channel, unsigned char note, unsigned char velocity,
                               unsigned short groupId);
    unsigned int receiveNoteOff(unsigned char channel, unsigned char note, unsigned char velocity,
                                unsigned short groupId);
    unsigned int receivePitchBend(unsigned char channel, unsigned char first, unsigned char second,
                                  unsigned short groupId);
    unsigned int receiveAfterTouch(unsigned char channel, unsigned char value);
    unsigned int receivePolyAfter(unsigned char channel, unsigned char note, unsigned char value);
    unsigned int receiveRealTimeMessage(unsigned char status, unsigned short groupId);
    unsigned int receiveSystemCommon(const unsigned char* message, unsigned int length,
                                     unsigned short groupId);
    unsigned int receiveProgramChange(unsigned char channel, unsigned char program, unsigned short groupId);
    // A control change from the instrument, or played by an assignable-knob updater: the physical controllers
    // first, then the control-change handlers; what neither takes goes on to the tone generator.
    unsigned int receiveControlChange(unsigned char control, unsigned char value, unsigned short groupId,
                                      unsigned short channel) override;

    // The physical controllers by key: continuous (ribbon 0, assign 2 and 3, assignable switches 4 and 5,
    // breath 6), foot controllers (7, 8), a map without members, the foot switch (1). Taking a map marks the
    // control-change routes for rebuilding: change a map through a fresh call, not a reference kept across a
    // control change.
    std::map<unsigned char, PhysycalControllerBase*>& getContinuousControllers()
    {
        ++controllerMapsVersion_;
        return continuousControllers_;
    }
    std::map<unsigned char, PhysycalControllerBase*>& getFootControllers()
    {
        ++controllerMapsVersion_;
        return footControllers_;
    }
    std::map<unsigned char, PhysycalControllerBase*>& getOtherControllers()
    {
        ++controllerMapsVersion_;
        return otherControllers_;
    }
    std::map<unsigned char, PhysycalControllerBase*>& getFootSwitches()
    {
        ++controllerMapsVersion_;
        return footSwitches_;
    }
    // The client "Port_CmaToMms" (through this port) and its index, once it has connected.
    EvtSrv::EventPort* getMmsClientPort() const { return clientPort_; }
    unsigned int getMmsClientIndex() const { return clientPortIndex_; }

private:
    friend class StateTransition;

    // Construction steps, in the order the constructor runs them.
    // The job receivers of the reflect and job lists with their sub-receivers.
    void registerJobReceivers();
    // The additional model's audio volume and A/D input switch announced from the model server.
    void requestAudioInputState();
    // The multi updater's part-voice updater handed to the multi, performance and demo reflects.
    void initConvertUpdaters();
    void initCoreModelUpdaters();
    void initContentsWork();
    void initPhysicalControllers();
    void initPvxMonitors();
    // The MIDI bank-select tools start watching their "Program Number" leaves.
    void watchProgramNumbers();
    void initVoices();
    void initRemoteAndAudioPlay();
    void initAudioInputPart();
    // Destruction steps.
    void stopWatchingProgramNumbers();
    void deletePhysicalControllers();
    void deleteJobReceivers();

    JobReceiver* firstReceiver(unsigned int type);

    unsigned int runReceivers(std::vector<JobReceiver*>& list, unsigned int type,
                              EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                              unsigned int argumentStart);
    void setExecute(unsigned char value, bool force);
    void receiveMakerMessage(unsigned int length, const unsigned char* message, unsigned short groupId);
    // Whether a maker message whose byte 2 is `statusByte` is meant for the editor's device number: never
    // with the number "off", always with "all", otherwise when the low nibble is the number.
    bool isForThisDevice(unsigned char statusByte) const;
    void receiveGmModeOn();
    void receiveIdentityRequest();
    unsigned int programChangeVoice(unsigned char channel, unsigned char program, unsigned short groupId);
    unsigned int programChangePerformance(unsigned char program);
    unsigned int programChangePart(unsigned char channel, unsigned char program, unsigned short groupId);

    // A controller in the order receiveControlChange walks them: the foot controllers, the foot switches,
    // the continuous controllers (each map in key order), then the others.
    struct ControllerRoute
    {
        PhysycalControllerBase* controller;
        unsigned char map;    // ControllerMap_*
        bool asks;            // its number may change without a version: asked at every control change
        unsigned char number; // the number it took when the routes were built (unless it asks)
    };
    enum : unsigned char
    {
        ControllerMap_Foot,
        ControllerMap_FootSwitch,
        ControllerMap_Continuous,
        ControllerMap_Other
    };
    void rebuildControllerRoutes(unsigned int state);
    // The controllers of the maps in `maps` (one bit per ControllerMap_*) that take `control`, in walk order;
    // `call` runs for each. The routes are built again first unless they still describe the maps and the
    // controllers' numbers. A call that moves a controller number on makes the rest of the walk
    // ask each controller again, as a walk over the maps themselves would.
    template <class Call>
    void walkControllerRoutes(unsigned char control, unsigned int state, unsigned char maps, Call&& call);

    CoreModelServer coreModel_;
    ContentsWork contentsWork_;
    std::unique_ptr<MultiParameterUpdater> multiUpdater_;
    std::unique_ptr<VoiceParameterUpdater> voiceUpdater_;
    std::unique_ptr<MetronomeParameterUpdater> metronomeUpdater_;
    std::unique_ptr<WaveParameterUpdater> waveUpdater_;
    std::unique_ptr<ArpeggioParameterUpdater> arpeggioUpdater_;
    std::unique_ptr<SystemParameterUpdater> systemUpdater_;
    std::unique_ptr<MasterParameterUpdater> masterUpdater_;
    std::unique_ptr<RemoteParameterUpdater> remoteUpdater_;
    std::unique_ptr<AdditionalParameterUpdater> additionalUpdater_;
    SysExMessageBuffer updaterSysExBuffer_;
    GeneralStateManagementTool generalState_;
    ActionStateManagementTool actionState_;
    GroupIdManagementTool groupId_;
    RecevedMidiCtrlManagementTool receivedMidiCtrl_;
    DeviceIdManagementTool deviceId_;
    SendMessageBridge* bridge_;
    SendMessageTools sendTools_;
    std::unique_ptr<PvxMonitorManagementTool> pvxMonitors_[2];
    SystemExclusiveHolder receiveTree_;
    BankSelectManagementTool voiceSysExBankSelect_;
    PartBankSelectManagementTool partSysExBankSelect_[16];
    BankSelectManagementTool voiceMidiBankSelect_;
    PartBankSelectManagementTool partMidiBankSelect_[16];
    PerfBankSelectManagementTool perfBankSelect_;
    RegisterdParameterManagementTool registerdParameter_[16];
    std::map<unsigned char, PhysycalControllerBase*> continuousControllers_;
    std::map<unsigned char, PhysycalControllerBase*> footControllers_;
    std::map<unsigned char, PhysycalControllerBase*> otherControllers_;
    std::map<unsigned char, PhysycalControllerBase*> footSwitches_;
    // Control number -> controllers that take it: routeList_[routeStart_[n] .. routeStart_[n + 1]) index
    // routeOrder_. A PhysycalController's number does not depend on the state and changes only with its
    // number updater, which moves PhysycalControlNumberUpdater::version() on; any other controller is asked
    // at every control change. So the routes hold while that version, the maps' version and the maps' sizes
    // are those they were built with. Threads: as the maps, used by the thread that serialises control
    // changes and model changes.
    std::vector<ControllerRoute> routeOrder_;
    std::vector<unsigned int> routeList_;
    unsigned int routeStart_[129] = {};
    bool routesBuilt_ = false;
    unsigned long long routesNumbers_ = 0;
    unsigned long long controllerMapsVersion_ = 0;
    unsigned long long routesMaps_ = 0;
    std::size_t routesSizes_[4] = {};
    std::unique_ptr<JobTools> jobTools_;
    std::vector<JobReceiver*> jobReceivers_;
    std::vector<JobReceiver*> reflectReceivers_;
    std::vector<JobReceiver*> bulkReceivers_;
    EvtSrv::EventPort* clientPort_ = nullptr;
    unsigned int clientPortIndex_ = EvtSrv::EvtPortIndex_Max;
    bool ownsBridge_;
};

} // namespace CMA
