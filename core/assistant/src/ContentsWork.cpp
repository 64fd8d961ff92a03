/*
 * Brings the core's models and operating state into line after content has been loaded, and
 * carries out the configured power-on mode. init() stores the collaborators and subscribes two
 * observers to the additional model: one starts the power-on mode when a utility leaf is updated,
 * the other passes a changed multi number to the content service. The post-load methods each
 * refresh what depends on the loaded data. A factory system load resets the selections and then
 * ends in execPowerOnMode(), which both paths share and which either switches the state or
 * rewrites the selection of the current one.
 */
#include "assistant/ContentsWork.h"

#include <initializer_list>

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/SystemModel.h"
#include "contsrv/ContentTypes.h"
#include "jobs/MultiStoreJobs.h"
#include "jobs/SystemJobs.h"
#include "jobs/VoiceJobs.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobResult.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace contents_work
{

// Leaves of the additional model's selection nodes.
constexpr unsigned short BankSelectMsb = 0;
// The bank, program and current-number indices apply to the voice and performance nodes. The
// multi, demo, master and remote nodes number their leaves differently and have constants of their
// own.
constexpr unsigned short BankSelectLsb = 1;
constexpr unsigned short ProgramNumber = 2;
constexpr unsigned short CurrentNumber = 3;
constexpr unsigned short MultiProgramNumber = 0;
constexpr unsigned short MultiCurrentNumber = 1;
constexpr unsigned short DemoProgramNumber = 0;
constexpr unsigned short MasterProgramNumber = 0;
constexpr unsigned short MasterCurrentNumber = 1;
constexpr unsigned short RemoteTemplateNumber = 0;
// Leaf of the utility node; an update of it with any value starts the power-on mode.
constexpr unsigned short PowerOnModeTrigger = 4;
// "Power on Mode" of the system model's "system" array, and its values.
constexpr unsigned short SystemPowerOnMode = 22;
// The three voice modes share one path in execPowerOnMode() and differ only in the bank they
// select. A value outside this list is treated like PowerOn_VoiceGm.
enum PowerOnMode : unsigned char
{
    PowerOn_Performance = 0,
    PowerOn_VoiceUser1 = 1,
    PowerOn_VoicePreset1 = 2,
    PowerOn_VoiceGm = 3,
    PowerOn_Master = 4,
    PowerOn_Multi = 5,
};
// The user arpeggio types are numbered from here; the five "Assign Type SF" leaves of each part.
constexpr unsigned short UserArpeggioTypeFirst = 0x2000;
constexpr unsigned short AssignTypeLeafCount = 5;

// Keeps currentElement on the leaf being written, as resetLeaf() does.
void writeLeaf(ModelParams<unsigned char>& leaves, unsigned short index, unsigned char value, bool force)
{
    leaves.currentElement = index;
    (void)leaves.set(value, index, force);
}

// The array's initial value for the leaf, written without force.
void resetLeaf(ModelParams<unsigned char>& leaves, unsigned short index)
{
    // initial() takes no index and answers for the current element, so this must come first;
    // otherwise the leaf would get the initial value of whichever one was chosen before.
    leaves.currentElement = index;
    const unsigned char value = leaves.initial();
    (void)leaves.set(value, index, false);
}

// Selects the first program of a bank: the program is always 0, and it is written after both bank
// leaves.
void writeVoiceSelection(AdditionalParameterModel& additional, unsigned char msb, unsigned char lsb,
                         bool force)
{
    writeLeaf(additional.voice.param8, BankSelectMsb, msb, force);
    writeLeaf(additional.voice.param8, BankSelectLsb, lsb, force);
    writeLeaf(additional.voice.param8, ProgramNumber, 0, force);
}

} // namespace contents_work

ContentsWork::PowerOnModeProsecutor::~PowerOnModeProsecutor() = default;

// The subscription covers all leaves of the utility node, so the index has to be checked here. The
// written value is not looked at.
void ContentsWork::PowerOnModeProsecutor::update(ModelSrv::ModelPart*, const unsigned char&,
                                                 unsigned short index)
{
    if (index == contents_work::PowerOnModeTrigger)
        owner_->execPowerOnMode(false);
}

ContentsWork::CurrentMultiNumberSetter::~CurrentMultiNumberSetter() = default;

// Passes the number on only while the multi state is active. Changes made in another state, or
// before init() has supplied the state tool, are ignored.
void ContentsWork::CurrentMultiNumberSetter::update(ModelSrv::ModelPart*, const unsigned char& value,
                                                    unsigned short index)
{
    if (index != contents_work::MultiCurrentNumber || owner_->generalState_ == nullptr ||
        !owner_->generalState_->isStateMulti())
        return;
    (void)owner_->setCurrentMultiNumber(ContSrv::ContType_MultiTemplate, value);
}

ContentsWork::ContentsWork(EvtSrv::EventPortManager* manager) : ContSrv::Work(manager, ContSrv::cmsName) {}

// A null core model means that init() never subscribed, so there is nothing to undo. Otherwise the
// core model must still exist at this point, because the observers are removed through it.
ContentsWork::~ContentsWork()
{
    if (coreModel_ == nullptr)
        return;
    if (AdditionalParameterModel* additional = coreModel_->additional())
    {
        (void)additional->utility.param8.unsubscribe(&powerOnProsecutor_, false);
        (void)additional->multi.param8.unsubscribe(&currentMultiSetter_, false);
    }
}

// May be called several times: each pointer is taken from the first call that supplies it and is
// not replaced later. The observers are subscribed only in the call that first brings the core
// model, which prevents double subscription. The additional model must already exist then, since
// later calls return early.
void ContentsWork::init(GeneralStateManagementTool* generalState, CoreModel* coreModel,
                        JobReceiver* systemReflect, JobReceiver* userWaveformReload, JobReceiver* mixStore)
{
    if (generalState_ == nullptr)
        generalState_ = generalState;
    if (systemReflect_ == nullptr)
        systemReflect_ = systemReflect;
    if (userWaveformReload_ == nullptr)
        userWaveformReload_ = userWaveformReload;
    if (mixStore_ == nullptr)
        mixStore_ = mixStore;
    if (coreModel_ != nullptr || coreModel == nullptr)
        return;
    coreModel_ = coreModel;
    if (AdditionalParameterModel* additional = coreModel_->additional())
    {
        (void)additional->utility.param8.subscribe(&powerOnProsecutor_, false, ModelSrv::ModelPartIndex_All);
        (void)additional->multi.param8.subscribe(&currentMultiSetter_, false, ModelSrv::ModelPartIndex_All);
    }
}

// Does nothing if no receiver was given or if it is of another kind.
void ContentsWork::postCopyVoiceInMultiStore()
{
    if (auto* store = dynamic_cast<JobMixStore*>(mixStore_))
        (void)store->postStore(JOB::Result_Success);
}

void ContentsWork::postLoadWaveform()
{
    if (auto* reload = dynamic_cast<UserWaveformReload*>(userWaveformReload_))
        reload->reload();
}

void ContentsWork::postLoadArpeggio()
{
    if (generalState_ == nullptr || coreModel_ == nullptr || coreModel_->arpeggio() == nullptr)
        return;
    // A voice uses one part, a multi or a demo sixteen. In any other state the count stays 0 and
    // the loop is skipped.
    unsigned short partCount = 0;
    if (generalState_->isStateVoice())
        partCount = 1;
    else if (generalState_->isStateMulti() || generalState_->isStateDemo())
        partCount = 16;
    ArpeggioParameterModel& arpeggio = *coreModel_->arpeggio();
    for (unsigned short part = 0; part < partCount; ++part)
    {
        ModelParams<unsigned short>& types = arpeggio.part(part).param16;
        for (unsigned short leaf = 0; leaf < contents_work::AssignTypeLeafCount; ++leaf)
        {
            unsigned short type = 0;
            // Types below the user range do not depend on the loaded data: 0x1FFF is skipped,
            // 0x2000 is written again. The write repeats the value just read, which is why it is
            // forced.
            if (types.get(type, leaf, false) != ModelSrv::ModelRes_Success ||
                type < contents_work::UserArpeggioTypeFirst)
                continue;
            // The user types reach the tone generator again with the newly loaded arpeggio data.
            types.currentElement = leaf;
            (void)types.set(type, leaf, true);
        }
    }
}

// The system contents are reflected for every load type; the resets and the power-on mode follow
// only after a factory load.
void ContentsWork::postLoadSystem(const char* path, ContSrv::_LoadSystemType type)
{
    if (auto* reflect = dynamic_cast<SystemReflect*>(systemReflect_))
        reflect->reflectSystemContents(path);
    if (coreModel_ == nullptr || type != ContSrv::LoadSystemType_Factory)
        return;
    AdditionalParameterModel* additional = coreModel_->additional();
    if (additional == nullptr)
        return;
    // The program number is not among the leaves reset here; the current number is.
    for (const unsigned short leaf :
         {contents_work::BankSelectMsb, contents_work::BankSelectLsb, contents_work::CurrentNumber})
        contents_work::resetLeaf(additional->voice.param8, leaf);
    for (const unsigned short leaf :
         {contents_work::BankSelectMsb, contents_work::BankSelectLsb, contents_work::CurrentNumber})
        contents_work::resetLeaf(additional->performance.param8, leaf);
    // This reset is not the user's choice of a multi: the content service is not told.
    (void)additional->multi.param8.unsubscribe(&currentMultiSetter_, false);
    // Must stay between the two subscription calls. In the multi state the observer would
    // otherwise pass the initial value on to setCurrentMultiNumber().
    contents_work::resetLeaf(additional->multi.param8, contents_work::MultiCurrentNumber);
    (void)additional->multi.param8.subscribe(&currentMultiSetter_, false, ModelSrv::ModelPartIndex_All);
    contents_work::resetLeaf(additional->demo.param8, contents_work::DemoProgramNumber);
    additional->master.enableUpdate(true);
    // The list type is spelled out because the unsigned short constant and the int literals would
    // not deduce to one element type.
    for (const unsigned short leaf :
         std::initializer_list<unsigned short>{contents_work::MasterCurrentNumber, 4, 5, 6, 7, 8, 9, 10})
        contents_work::resetLeaf(additional->master.param8, leaf);
    for (unsigned short leaf = 0; leaf < 4; ++leaf)
        contents_work::resetLeaf(additional->bypass.param8, leaf);
    // Done by hand because resetLeaf() writes without force, while the remote template is to be
    // written even so.
    additional->remote.param8.currentElement = contents_work::RemoteTemplateNumber;
    const unsigned char remoteTemplate = additional->remote.param8.initial();
    (void)additional->remote.param8.set(remoteTemplate, contents_work::RemoteTemplateNumber, true);
    // Comes last, so that the selection it writes is not overwritten by the resets above.
    execPowerOnMode(true);
}

// Switches to the state that the system model names, if the machine for it exists. When that state
// is already active, afterLoad decides: after a load the selection is written again with force,
// otherwise nothing happens. The master mode does the opposite.
void ContentsWork::execPowerOnMode(bool afterLoad)
{
    if (coreModel_ == nullptr || generalState_ == nullptr)
        return;
    AdditionalParameterModel* additional = coreModel_->additional();
    SystemParameterModel* system = coreModel_->system();
    if (additional == nullptr || system == nullptr)
        return;
    GeneralStateManagementTool& state = *generalState_;
    // The remote state is left first, before the states below are examined.
    if (state.isStateRemote() && state.remoteMachine() != nullptr)
        (void)state.changeStateRemoteOffToManager(false);

    // Stays in effect if the read does not deliver a value, which leads to the voice path with
    // bank 0x00/0x00.
    unsigned char mode = contents_work::PowerOn_VoiceGm;
    (void)system->system.param8.get(mode, contents_work::SystemPowerOnMode, false);
    switch (mode)
    {
    case contents_work::PowerOn_Performance:
        if (!state.isStatePerformance())
        {
            if (state.hasGeneralMachine())
                (void)state.changeStatePerformanceToManager(false);
        }
        else if (afterLoad)
        {
            // Bank first, then program 0, all forced, so the selection is written even where the
            // leaves already hold these values.
            contents_work::writeLeaf(additional->performance.param8, contents_work::BankSelectMsb, 0x3F,
                                     true);
            contents_work::writeLeaf(additional->performance.param8, contents_work::BankSelectLsb, 0x40,
                                     true);
            contents_work::writeLeaf(additional->performance.param8, contents_work::ProgramNumber, 0, true);
        }
        return;
    case contents_work::PowerOn_Master:
        if (!state.isStateMaster())
        {
            if (state.hasMasterMachine())
                (void)state.changeStateMasterOnToManager(false);
        }
        else if (!afterLoad)
        {
            // Reached only through the trigger leaf, not after a load; the program returns to its
            // initial value.
            additional->master.param8.currentElement = contents_work::MasterProgramNumber;
            const unsigned char initial = additional->master.param8.initial();
            (void)additional->master.param8.set(initial, contents_work::MasterProgramNumber, true);
        }
        return;
    case contents_work::PowerOn_Multi:
        if (!state.isStateMulti())
        {
            if (state.hasGeneralMachine())
                (void)state.changeStateMultiToManager(false);
        }
        else if (afterLoad)
        {
            contents_work::writeLeaf(additional->multi.param8, contents_work::MultiProgramNumber, 0, true);
        }
        return;
    default:
        break;
    }

    // Bank for the GM mode and for unknown values. User 1 becomes 0x3F/0x08 and preset 1 becomes
    // 0x3F/0x00.
    unsigned char msb = 0x00;
    unsigned char lsb = 0x00;
    if (mode == contents_work::PowerOn_VoiceUser1)
    {
        msb = 0x3F;
        lsb = 0x08;
    }
    else if (mode == contents_work::PowerOn_VoicePreset1)
    {
        msb = 0x3F;
        lsb = 0x00;
    }
    if (state.isStateVoice())
    {
        if (afterLoad)
            contents_work::writeVoiceSelection(*additional, msb, lsb, true);
        return;
    }
    // Written before the state change, so the leaves already hold the bank when the voice state is
    // entered. This happens even if there is no general machine to make the change.
    contents_work::writeVoiceSelection(*additional, msb, lsb, false);
    if (state.hasGeneralMachine())
        (void)state.changeStateVoiceToManager(false);
}

} // namespace CMA
