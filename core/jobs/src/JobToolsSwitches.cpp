// Performance switches, controller reset, MIDI output hold, action status, edit flags, the core model's
// automatic reactions, general-operate messages and the events to the client "Port_CmaToMms".
#include "cma/AdditionalModel.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/NodeRecord.h"
#include "message/CoreModel.h"
#include "message/EventTypes.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"

namespace CMA
{

namespace job_tools_switches
{

// Leaf values for the switches and flags in this file; setFlag and the edit-flag methods compare
// the stored leaf against them.
constexpr unsigned char off = 0;
constexpr unsigned char on = 1;

// Additional model leaves.
constexpr unsigned short commonPartSolo = 3;
// These numbers are positions within one particular array. The common node's part solo and a
// part's mute are both 3 without clashing, because they are read from different nodes.
constexpr unsigned short commonCompareState = 6;
constexpr unsigned short partMute = 3;
constexpr unsigned short partElementSolo = 4;
constexpr unsigned short partAssignable1 = 5;
constexpr unsigned short partAssignable2 = 6;
constexpr unsigned short elementMute = 0;
constexpr unsigned short remoteReflectFlag = 3;
// System leaf.
constexpr unsigned short systemControllerReset = 2;
// Arpeggio part leaf.
constexpr unsigned short arpeggioSwitch = 0;
// The assignable switches of parts 0 to 4 go off together.
constexpr unsigned short assignablePartSum = 5;

// Gives the additional node of a part, or null when the model is missing or the part is out of
// range. Callers treat null as nothing to do, so a wrong part number changes nothing.
AdditionalParameterModel::PartNode* additionalPart(CoreModel* model, unsigned short part)
{
    AdditionalParameterModel* additional = model->additional();
    // The range test stops at partSum itself, so part() is asked only for 0 to partSum - 1.
    return additional != nullptr && part < AdditionalParameterModel::partSum ? additional->part(part)
                                                                             : nullptr;
}

// Set makes the leaf 1 unless it is 1 already; clear makes it 0 unless it is 0 already.
void setFlag(ModelParams<unsigned char>& leaves, unsigned short leaf, unsigned char value)
{
    // The comparison is with the exact value: a leaf holding 2 would be rewritten by a set as well
    // as by a clear. The master and remote flags further down behave differently for a set.
    if (Record::get(leaves, leaf) != value)
        Record::set(leaves, leaf, value, false);
}

// Turns a switch off. A switch already off is only read: where the array stores and announces on its own
// direct road (updates on, no reflect lock, a server root), a non-forced store of the value it holds
// stores, announces and sends nothing, so the read saves the store's correction and compare.
void clearSwitch(ModelParams<unsigned char>& leaves, unsigned short leaf)
{
    // The shortcut is taken only if every condition holds; otherwise the store below runs even for
    // a switch that is already off, because on the other roads a store may do more than change the
    // value.
    if (leaves.isUpdate() && !leaves.isReflect())
    {
        const ModelSrv::ModelRoot* root = leaves.getRoot();
        // An array without a root, or with one that is not a server, falls through to the store.
        // The leaf is read last, once the cheaper conditions have passed.
        if (root != nullptr && root->isServer() && Record::get(leaves, leaf) == off)
            return;
    }
    Record::set(leaves, leaf, off, false);
}

} // namespace job_tools_switches
using job_tools_switches::additionalPart;
using job_tools_switches::arpeggioSwitch;
using job_tools_switches::assignablePartSum;
using job_tools_switches::clearSwitch;
using job_tools_switches::commonPartSolo;
using job_tools_switches::elementMute;
using job_tools_switches::off;
using job_tools_switches::on;
using job_tools_switches::partAssignable1;
using job_tools_switches::partAssignable2;
using job_tools_switches::partElementSolo;
using job_tools_switches::partMute;
using job_tools_switches::systemControllerReset;

// --- performance switches ---

void JobTools::turnoffAllInsertionSwitch()
{
    // The multi model knows its own insertion switches, so the work is left to it; without a multi
    // nothing happens.
    if (MultiParameterModel* multi = coreModel_->multi())
        multi->insertionSwitchAllOff();
}

void JobTools::turnoffAllArpeggioSwitch()
{
    MultiParameterModel* multi = coreModel_->multi();
    ArpeggioParameterModel* arpeggio = coreModel_->arpeggio();
    // Both models are required: the multi supplies the number of parts and the arpeggio model
    // holds the switches. If either is missing, no switch is changed.
    if (multi == nullptr || arpeggio == nullptr)
        return;
    for (unsigned short part = 0; part < multi->getPartSum(); ++part)
    {
        // A part without an arpeggio node is skipped and the loop goes on to the next.
        if (ArpeggioParameterModel::PartNode* node = Nodes::arpeggioPart(arpeggio, part))
            Record::set(node->param8, arpeggioSwitch, off, false);
    }
}

void JobTools::turnoffMultiMuteSoloSwitch()
{
    AdditionalParameterModel* additional = coreModel_->additional();
    if (additional == nullptr)
        return;
    // Runs on leaving Multi and again on entering Voice: the second time every switch is off already.
    for (unsigned short part = 0; part < AdditionalParameterModel::partSum; ++part)
        clearSwitch(additional->part(part)->param8, partMute);
    // The solo leaf is a single one on the common node, so it is cleared once, after the mutes of
    // all the parts.
    clearSwitch(additional->common.param8, commonPartSolo);
}

void JobTools::turnoffVoiceMuteSoloSwitch(unsigned short part)
{
    AdditionalParameterModel::PartNode* node = additionalPart(coreModel_, part);
    if (node == nullptr)
        return;
    // Solo sits on the part node and mute on each of its elements, so both places are cleared. The
    // stores are not forced, so a switch that is already off is not forced out again.
    Record::set(node->param8, partElementSolo, off, false);
    for (unsigned short element = 0; element < AdditionalParameterModel::elementSum; ++element)
        Record::set(node->elements[element].param8, elementMute, off, false);
}

void JobTools::turnoffAssignableFuncSwitch(unsigned short part)
{
    // A part outside the range gives null and the call does nothing, which lets the overload
    // without a part loop without checks of its own.
    AdditionalParameterModel::PartNode* node = additionalPart(coreModel_, part);
    if (node == nullptr)
        return;
    Record::set(node->param8, partAssignable1, off, false);
    Record::set(node->param8, partAssignable2, off, false);
}

void JobTools::turnoffAssignableFuncSwitch()
{
    // Uses the single-part form for parts 0 to 4 only; the assignable switches of higher parts are
    // left as they are.
    for (unsigned short part = 0; part < assignablePartSum; ++part)
        turnoffAssignableFuncSwitch(part);
}

// --- controller reset ---

void JobTools::changeoverControllerReset(unsigned short part, bool restore)
{
    // The announcement, the reset message and the switch changes below all run under the
    // transition group. It is ended by returns() at the bottom, so a return added in between would
    // leave the group in force.
    groupId_->setup(GroupId_Transition);
    ModelParams<unsigned char>& system = coreModel_->system()->system.param8;
    if (!restore)
    {
        // The value is announced but not stored, so the system leaf keeps the user's setting. With
        // 0 stored, listeners are told 1 here, and a later call with restore set announces the
        // stored 0 again.
        Record::announce(system, systemControllerReset, on);
        sendTools_->sendCtrlChangeReset(static_cast<unsigned char>(part));
        turnoffAssignableFuncSwitch(part);
    }
    else
    {
        // Restoring needs no saved copy, since the leaf was never overwritten; its own value is
        // announced.
        Record::announce(system, systemControllerReset, Record::get(system, systemControllerReset));
    }
    groupId_->returns();
}

// The form for all parts. It sets no group of its own, so its messages go out under whatever group
// the caller has in force, while the single-part form always uses the transition group.
void JobTools::changeoverControllerReset(bool restore)
{
    ModelParams<unsigned char>& system = coreModel_->system()->system.param8;
    if (!restore)
    {
        Record::announce(system, systemControllerReset, on);
        sendTools_->sendCtrlChangeReset();
        // Reaches parts 0 to 4 through the overload without a part, although the reset message
        // above is sent without naming any part.
        turnoffAssignableFuncSwitch();
    }
    else
    {
        Record::announce(system, systemControllerReset, Record::get(system, systemControllerReset));
    }
}

// --- MIDI output hold ---

void JobTools::suspendOutputMidi()
{
    // Output is held by changing the message group, not by blocking calls: senders still run, and
    // the group decides what goes out. Each suspend needs a matching resumeOutputMidi.
    groupId_->setup(GroupId_NoSysEx);
}

void JobTools::suspendOutputMidi(unsigned short groupId)
{
    // Lets the caller choose which group applies during the hold; it is ended by the same
    // resumeOutputMidi.
    groupId_->setup(groupId);
}

void JobTools::resumeOutputMidi()
{
    groupId_->returns();
}

// --- tone-generator commands ---

void JobTools::storeTgBulkWaveform(unsigned short a, unsigned short b)
{
    sendTools_->storeTgBulkWaveform(a, b);
}
void JobTools::storeTgPresetWaveform(unsigned short a, unsigned short b, unsigned short c)
{
    sendTools_->storeTgPresetWaveform(a, b, c);
}
void JobTools::storeTgUserWaveform(unsigned short a, unsigned short b, unsigned short)
{
    // The third argument is accepted but not passed on; only the first two reach the sender.
    sendTools_->storeTgUserWaveform(a, b);
}
void JobTools::sendTgBulkWaveform(unsigned short number)
{
    sendTools_->sendTgBulkWaveform(number);
}
void JobTools::sendTgBulkUserWaveform(unsigned short a, unsigned short b, unsigned char* data)
{
    sendTools_->sendTgBulkUserWaveform(a, b, data);
}
void JobTools::sendBulkTriggerToNormalVoice(unsigned short part)
{
    sendTools_->sendBulkTriggerToNormalVoice(part);
}
void JobTools::sendBulkTriggerToDrumVoice(unsigned short part)
{
    sendTools_->sendBulkTriggerToDrumVoice(part);
}

// --- action status ---

namespace job_tools_switches
{

void switchStatus(ActionStateManagementTool& action, unsigned int bits, bool value)
{
    if (value)
        action.on(bits);
    else
        action.off(bits);
}

} // namespace job_tools_switches
using job_tools_switches::additionalPart;
using job_tools_switches::off;
using job_tools_switches::on;
using job_tools_switches::remoteReflectFlag;
using job_tools_switches::setFlag;
using job_tools_switches::switchStatus;

void JobTools::changeStatusSendTgiType(bool value)
{
    // The records of both buffers are reset when the status goes on and again when it goes off, so
    // a run starts with no records and leaves none for the next one.
    switchStatus(*actionState_, ActionStatus_Execut_SendTgiBulk, value);
    sendTools_->commonTgiBuffer().resetRecords();
    sendTools_->voiceTgiBuffer().resetRecords();
}

void JobTools::changeStatusSendTgiTypeToWaveform(bool value)
{
    switchStatus(*actionState_, ActionStatus_Execut_SendTgiBulkWave, value);
    // Waveform sending has its own status bit and its own buffer, so switching it leaves the
    // common and voice records alone.
    sendTools_->waveformTgiBuffer().resetRecords();
}

void JobTools::changeStatusReflectMultiExecut(bool value)
{
    switchStatus(*actionState_, ActionStatus_Execut_ReflectMulti, value);
}

void JobTools::changeStatusReflectVoiceExecut(bool value)
{
    switchStatus(*actionState_, ActionStatus_Execut_ReflectVoice, value);
}

void JobTools::changeStatusReflectWaveformExecut(bool value)
{
    switchStatus(*actionState_, ActionStatus_Execut_ReflectWave, value);
}

void JobTools::changeStatusReflectMasterExecut(bool value)
{
    switchStatus(*actionState_, ActionStatus_Execut_ReflectMaster, value);
    // The correction runs opposite to the status: while a master is being reflected it is off, and
    // it comes back when the status is cleared. A caller that sets the status must therefore also
    // clear it.
    coreModel_->enableSystemParamCorrect(!value);
}

void JobTools::changeStatusReflectRemoteExecut(bool value)
{
    switchStatus(*actionState_, ActionStatus_Execut_ReflectRemote, value);
    // The status is copied into the remote node so that the model shows it too. The store is
    // forced, so it is carried out even when the leaf already has that value.
    if (AdditionalParameterModel* additional = coreModel_->additional())
        Record::set(additional->remote.param8, remoteReflectFlag, value ? on : off, true);
}

bool JobTools::isStatusSendTgiType() const
{
    return actionState_->check(ActionStatus_Execut_SendTgiBulk);
}
bool JobTools::isStatusSendTgiTypeToWaveform() const
{
    return actionState_->check(ActionStatus_Execut_SendTgiBulkWave);
}
bool JobTools::isStatusReflectMultiExecut() const
{
    return actionState_->check(ActionStatus_Execut_ReflectMulti);
}
bool JobTools::isStatusReflectVoiceExecut() const
{
    return actionState_->check(ActionStatus_Execut_ReflectVoice);
}
bool JobTools::isStatusReflectWaveformExecut() const
{
    return actionState_->check(ActionStatus_Execut_ReflectWave);
}
bool JobTools::isStatusReflectMasterExecut() const
{
    return actionState_->check(ActionStatus_Execut_ReflectMaster);
}

// --- edit and compare flags ---

void JobTools::setEditFlagToMulti()
{
    // The flag for the multi lives on the common node of the additional model, while each voice
    // has its own on its part node.
    if (AdditionalParameterModel* additional = coreModel_->additional())
        setFlag(additional->common.param8, ADD::ModeEditCompareIndex, on);
}

void JobTools::clearEditFlagToMulti()
{
    if (AdditionalParameterModel* additional = coreModel_->additional())
        setFlag(additional->common.param8, ADD::ModeEditCompareIndex, off);
}

void JobTools::setEditFlagToVoice(unsigned short part)
{
    // An unknown part gives no node, so the call has no effect.
    if (AdditionalParameterModel::PartNode* node = additionalPart(coreModel_, part))
        setFlag(node->param8, ADD::ModeEditCompareIndex, on);
}

void JobTools::clearEditFlagToVoice(unsigned short part)
{
    if (AdditionalParameterModel::PartNode* node = additionalPart(coreModel_, part))
        setFlag(node->param8, ADD::ModeEditCompareIndex, off);
}

// "Mode Edit" of the master and the remote is 0 or 1: set only from 0, clear from anything else.
void JobTools::setEditFlagToMaster()
{
    AdditionalParameterModel* additional = coreModel_->additional();
    // Only a leaf at 0 is raised to 1, so any other value stays: a leaf holding 2 would remain 2,
    // where setFlag would make it 1.
    if (additional != nullptr && Record::get(additional->master.param8, ADD::ModeEditIndex) == off)
        Record::set(additional->master.param8, ADD::ModeEditIndex, on, false);
}

void JobTools::clearEditFlagToMaster()
{
    AdditionalParameterModel* additional = coreModel_->additional();
    // Any value other than 0 is brought back to 0; a leaf already at 0 is not written.
    if (additional != nullptr && Record::get(additional->master.param8, ADD::ModeEditIndex) != off)
        Record::set(additional->master.param8, ADD::ModeEditIndex, off, false);
}

void JobTools::setEditFlagToRemote()
{
    AdditionalParameterModel* additional = coreModel_->additional();
    if (additional != nullptr && Record::get(additional->remote.param8, ADD::ModeEditIndex) == off)
        Record::set(additional->remote.param8, ADD::ModeEditIndex, on, false);
}

void JobTools::clearEditFlagToRemote()
{
    AdditionalParameterModel* additional = coreModel_->additional();
    if (additional != nullptr && Record::get(additional->remote.param8, ADD::ModeEditIndex) != off)
        Record::set(additional->remote.param8, ADD::ModeEditIndex, off, false);
}

// Stores the compare state as 0 or 1 on the common node. The result is true even without an
// additional model, so it does not tell whether anything was stored.
bool JobTools::setCompareStateFlag(bool value)
{
    if (AdditionalParameterModel* additional = coreModel_->additional())
        Record::set(additional->common.param8, job_tools_switches::commonCompareState, value ? on : off,
                    false);
    return true;
}

// --- automatic reactions ---

void JobTools::enableRemoteChangeFromParamUpdate(bool value)
{
    coreModel_->enableRemoteChange(value);
}
void JobTools::enablePerfChangeFromParamUpdate(bool value)
{
    coreModel_->enablePerfChange(value);
}
void JobTools::enableMetronomeChangeFromParamUpdate(bool value)
{
    coreModel_->enableMetronomeChange(value);
}
void JobTools::enableMasterProgramChangeFromParamUpdate(bool value)
{
    coreModel_->enableMasterProgramChange(value);
}
void JobTools::enableCurrentNumberParamCorrect(bool value)
{
    coreModel_->enableCurrentNumberParamCorrect(value);
}
// The part number is not used, because both switches belong to the core model and so act on every
// part at once.
void JobTools::enableProgramChangeFromParamUpdate(unsigned short, bool value)
{
    coreModel_->enableProgramChange(value);
    // The same correction switch is used by skipDataToVoiceCommonNode and
    // initializeDataToVoiceCommonNode, and both turn it on when they finish. Keep that in mind
    // when calling them while it is held off from here.
    coreModel_->enableVoiceCommonParamCorrect(value);
}
void JobTools::enableWaveformChangeFromParamUpdate(unsigned short, unsigned short, bool value)
{
    // Neither number is used, as these are switches of the core model. The element skip and
    // initialise methods use the same pair and end by turning both on.
    coreModel_->enableWaveformChange(value);
    coreModel_->enableVoiceElementParamCorrect(value);
}
void JobTools::enableMasterChangeFromParamUpdate(bool) {}
void JobTools::enableMultiChangeFromParamUpdate(bool) {}
void JobTools::enableExecMultiPartVoiceConvertUpdater(bool) {}

// --- general-operate messages ---

bool JobTools::sendSysExGeneralOperateStoreInformationMessage(unsigned char a, unsigned char b,
                                                              unsigned char c)
{
    // The store messages go out only while the edit group is in force. False tells the caller that
    // nothing was sent; the three store methods below follow the same rule.
    if (!groupId_->check(GroupId_Edit))
        return false;
    sendTools_->sendSysExGeneralOperateStoreInformationMessage(a, b, c);
    return true;
}

bool JobTools::sendSysExGeneralOperateStoreSystem()
{
    if (!groupId_->check(GroupId_Edit))
        return false;
    sendTools_->sendSysExGeneralOperateStoreSystem();
    return true;
}

bool JobTools::sendSysExGeneralOperateStoreMultiCurrent()
{
    if (!groupId_->check(GroupId_Edit))
        return false;
    sendTools_->sendSysExGeneralOperateStoreMultiCurrent();
    return true;
}

bool JobTools::sendSysExGeneralOperateStoreMultiNumber(unsigned char number)
{
    if (!groupId_->check(GroupId_Edit))
        return false;
    sendTools_->sendSysExGeneralOperateStoreMultiNumber(number);
    return true;
}

bool JobTools::sendSysExGeneralOperateCopyMixVoice(unsigned char number)
{
    // Copying is tied neither to the edit group nor to a mode, so it is always passed on and the
    // answer is always true.
    sendTools_->sendSysExGeneralOperateCopyMixVoice(number);
    return true;
}

bool JobTools::sendSysExGeneralOperateChangeVoice()
{
    // A change message is sent only if the matching mode is already the current state, so the
    // state has to be switched before this is called. Otherwise false is returned and nothing goes
    // out.
    if (!isStateVoice())
        return false;
    sendTools_->sendSysExGeneralOperateChangeVoice();
    return true;
}

bool JobTools::sendSysExGeneralOperateChangePerf()
{
    if (!isStatePerformance())
        return false;
    sendTools_->sendSysExGeneralOperateChangePerf();
    return true;
}

bool JobTools::sendSysExGeneralOperateChangeMulti()
{
    // Demo is accepted here as well and gets its own message, so a caller need not tell the two
    // apart. Multi is tested first, and in any other state the result is false.
    if (isStateMulti())
        sendTools_->sendSysExGeneralOperateChangeMulti();
    else if (isStateDemo())
        sendTools_->sendSysExGeneralOperateChangeDemo();
    else
        return false;
    return true;
}

bool JobTools::sendSysExGeneralOperateChangeDemo()
{
    // The strict form: in the multi state it returns false, where
    // sendSysExGeneralOperateChangeMulti would send the multi message.
    if (!isStateDemo())
        return false;
    sendTools_->sendSysExGeneralOperateChangeDemo();
    return true;
}

bool JobTools::sendSysExGeneralOperateChangeMaster()
{
    if (!isStateMaster())
        return false;
    sendTools_->sendSysExGeneralOperateChangeMaster();
    return true;
}

// --- client events ---

void JobTools::initMmsEventPort(EvtSrv::EventPort* port, unsigned int clientIndex)
{
    // The port is kept as a plain pointer, so it must stay valid for as long as events may be
    // sent. Passing null turns client events off.
    clientPort_ = port;
    clientPortIndex_ = clientIndex;
}

unsigned int JobTools::sendClientEvent(unsigned int type, bool reply, EvtSrv::MemoryHolder* arguments)
{
    // Before a port is set, an event is dropped and the caller gets DoNothing.
    if (clientPort_ == nullptr)
        return EvtSrv::EvtRes_DoNothing;
    // Stands in for missing arguments, so the port always receives a holder. Both holders live on
    // the stack and last only until this method returns.
    EvtSrv::MemoryHolder empty(LocalBlockSize);
    EvtSrv::MemoryHolder answer(LocalBlockSize);
    // Asking for a reply only means that a holder for the answer is passed along. Its content is
    // discarded on return, so the caller gets the result code and not the answer itself.
    return clientPort_->sendClientPort(clientPortIndex_, type, arguments != nullptr ? arguments : &empty,
                                       reply ? &answer : nullptr, EvtSrv::EvtBehave_Void);
}

void JobTools::sendMmsEventPortStopAllPlay(bool reply, EvtSrv::MemoryHolder* arguments)
{
    (void)sendClientEvent(EvtTyp_StopAll, reply, arguments);
}

void JobTools::sendMmsEventPortStopArpeggio(bool reply, EvtSrv::MemoryHolder* arguments)
{
    (void)sendClientEvent(EvtTyp_StopArpeggio, reply, arguments);
}

} // namespace CMA
