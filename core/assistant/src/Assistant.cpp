/*
 * Builds the core around one event port and then serves it. The constructor creates the models,
 * tools, jobs and send updaters and wires them together, so jobs must exist before the wiring that
 * looks them up by type. An event runs through the receiver lists until a job answers it, and that
 * answer goes back in the reply's first cell. Received SysEx is sorted by maker, device number and
 * kind before it reaches the receive tree; a GM mode on message instead becomes an event and takes
 * the same route as one sent by a client. groupId_ is the state that both sides share: it tells
 * under which origin a change is being made.
 */
#include "assistant/Assistant.h"

#include <cstdint>
#include <cstring>

#include "assistant/PerformanceJobs.h"
#include "assistant/PvxMonitorManagementTool.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/SysExFormat.h"
#include "cma/SystemModel.h"
#include "contsrv/Result.h"
#include "jobs/JobTools.h"
#include "jobs/MasterJobs.h"
#include "jobs/MultiCompareJobs.h"
#include "jobs/MultiCopyJobs.h"
#include "jobs/MultiReflectJobs.h"
#include "jobs/MultiStoreJobs.h"
#include "jobs/RemoteJobs.h"
#include "jobs/SmallJobs.h"
#include "jobs/SystemJobs.h"
#include "jobs/VoiceCompareJobs.h"
#include "jobs/VoiceJobs.h"
#include "jstd/JDebug.h"
#include "message/AdditionalParameterUpdater.h"
#include "message/ArpeggioParameterUpdater.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"
#include "message/MasterParameterUpdater.h"
#include "message/MetronomeParameterUpdater.h"
#include "message/MultiParameterUpdater.h"
#include "message/RemoteParameterUpdater.h"
#include "message/SendMessageBridge.h"
#include "message/SystemParameterUpdater.h"
#include "message/VoiceParameterUpdater.h"
#include "message/WaveParameterUpdater.h"

namespace CMA
{

namespace assistant_assistant
{

// Where the job dispatcher reports a failed job.
constexpr const char* reportSource = "Assistant";
// A fixed number printed with the report, so it does not follow the place of the call that prints
// it.
constexpr int reportLine = 3357;

// Each index counts within its own leaf array: the master volume in the system model's, the
// compare flag in the additional common's, "Execute" in dialogResult's, and the last two in the
// additional system's.
constexpr unsigned short systemMasterVolumeLeaf = 0;
constexpr unsigned short commonCompareStateFlagLeaf = 6;
constexpr unsigned short executeLeaf = 0;
constexpr unsigned short additionalAudioVolumeLeaf = 12;
constexpr unsigned short additionalAdInputSwitchLeaf = 8;

// Bytes 0 to 4 are F0, maker, status with device number, group and model; the address fills 5 to 7
// and data starts at 8. A request therefore ends with F7 at byte 8 and has 9 bytes, while the
// shortest change carries one data byte and has 10. The general minimum of 6 makes bytes 2 to 4
// readable ahead of the F7.
constexpr unsigned int makerMessageMinimum = 6;
constexpr unsigned int parameterChangeMinimum = 10;
constexpr unsigned int parameterRequestLength = 9;
constexpr unsigned int addressOffset = 5;
constexpr unsigned int dataOffset = 8;

// A maker message the core may read: long enough, F7 last and 7-bit bytes between F0 and F7.
bool isWholeMessage(unsigned int length, const unsigned char* message)
{
    // The length is tested first, because length - 1 would wrap round for a length of 0.
    if (length < makerMessageMinimum || message[length - 1] != SysEx_End)
        return false;
    // F0 and F7 are themselves above 0x7F, so the loop leaves out the first and last byte: for a
    // length of 6 it tests bytes 1 to 4.
    for (unsigned int i = 1; i + 1 < length; ++i)
    {
        if (message[i] >= 0x80)
            return false;
    }
    return true;
}

// Puts the result straight behind the holder's header, wherever the job left the position, so
// receiveMain can call it before and after a job. A null holder, one without a buffer or one
// without room for the cell is left unwritten.
void writeFirstCell(EvtSrv::MemoryHolder* reply, unsigned int result)
{
    if (reply == nullptr || reply->getBuffer() == nullptr)
        return;
    (void)reply->seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    const unsigned int at = reply->getCurrentOffset(sizeof result);
    if (at != EvtSrv::MemoryHolder::InvalidOffset)
        std::memcpy(reply->getBuffer() + at, &result, sizeof result);
}

} // namespace assistant_assistant

// The order in the body is a chain of needs. The jobs need jobTools_, the convert updaters need
// both the jobs and multiUpdater_, and the later wiring finds its jobs through firstReceiver. A
// new step that looks up a job has to come after registerJobReceivers.
Assistant::Assistant(EvtSrv::EventPortManager* manager, const CoreModelSpec& spec, SendMessageBridge* bridge,
                     StmcSrv::StateMachine* generalMachine, StmcSrv::StateMachine* masterMachine,
                     StmcSrv::StateMachine* remoteMachine, bool ownsBridge)
    : EvtSrv::EventPort(manager), coreModel_(manager, spec), contentsWork_(manager),
      updaterSysExBuffer_(sysExHeaderFormatBulkDump, 128),
      generalState_(manager, generalMachine, masterMachine, remoteMachine, StmcSrv::StateTyp_GeneralMain),
      actionState_(ActionStatus_Void), receivedMidiCtrl_(spec.voice.partSum, 0),
      deviceId_(coreModel_.system()), bridge_(bridge),
      sendTools_(bridge, &actionState_, &receivedMidiCtrl_, &deviceId_), receiveTree_(&generalState_),
      ownsBridge_(ownsBridge)
{
    (void)makePublic(CmaEventPortName);
    // The registration tables hand this pointer to each job they create, so it must exist before
    // registerJobReceivers and be released after deleteJobReceivers.
    jobTools_ = std::make_unique<JobTools>(&coreModel_, &sendTools_, &generalState_, &actionState_, &groupId_,
                                           &receivedMidiCtrl_, &contentsWork_, manager);
    registerJobReceivers();
    // The send updaters subscribe before anything else does: the receivers re-send a leaf through the
    // first subscriber of its array.
    initUpdaters();
    requestAudioInputState();
    initConvertUpdaters();
    initCoreModelUpdaters();
    deviceId_.watchBegins();
    initContentsWork();
    initPhysicalControllers();
    initPvxMonitors();
    watchProgramNumbers();
    initVoices();
    initRemoteAndAudioPlay();
    initAudioInputPart();
}

// Takes things apart users first: the monitors unsubscribe from the additional model while it
// still exists, and the jobs go before the JobTools they point to. The models are members and
// outlive this body.
Assistant::~Assistant()
{
    stopWatchingProgramNumbers();
    pvxMonitors_[0].reset();
    pvxMonitors_[1].reset();
    deletePhysicalControllers();
    deleteUpdaters();
    deleteJobReceivers();
    jobTools_.reset();
    (void)makeLocal();
    // With ownsBridge_ false the bridge belongs to whoever passed it to the constructor and is
    // left alone.
    if (ownsBridge_)
        delete bridge_;
    bridge_ = nullptr;
}

// --- the job receivers ---

namespace assistant_assistant
{

// Gives each job class a creator of one common signature, so that a plain table can list them. The
// caller owns the new object; here that is the receiver list it is pushed into.
template <class Job> JobReceiver* createJob(JobTools* tools, unsigned int type)
{
    return new Job(tools, type);
}

// One table row. The type is passed to the constructor explicitly, so the table decides which
// event a job answers and the constructor's default type is not used.
struct JobRegistration
{
    unsigned int type;
    JobReceiver* (*create)(JobTools*, unsigned int);
};

// The reflect list: reflects, comparisons, queries and the voice initialisations. The dispatcher runs it
// before the job list and does not publish the outcome in "Execute".
const JobRegistration reflectRegistrations[] = {
    {EvtTyp_ReflectOfWaveform, &createJob<WaveformReflect>},
    {EvtTyp_UserWaveformReload, &createJob<UserWaveformReload>},
    {EvtTyp_ReflectOfVoice, &createJob<VoiceReflect>},
    {EvtTyp_ReflectOfMulti, &createJob<MultiReflect>},
    {EvtTyp_ReflectOfMultiCommonBlock, &createJob<MultiCommonReflect>},
    {EvtTyp_ReflectOfMultiPartBlock, &createJob<MultiPartReflect>},
    {EvtTyp_ReflectOfPerf, &createJob<PerformanceReflect>},
    {EvtTyp_ReflectOfPerfCommonBlock, &createJob<PerformanceCommonReflect>},
    {EvtTyp_ReflectOfPerfPartBlock, &createJob<PerformancePartReflect>},
    {EvtTyp_ReflectOfDemoCommonBlock, &createJob<DemoCommonReflect>},
    {EvtTyp_ReflectOfDemoPartBlock, &createJob<DemoPartReflect>},
    {EvtTyp_ReflectOfSystem, &createJob<SystemReflect>},
    {EvtTyp_ReflectOfMetronome, &createJob<MetronomeReflect>},
    {EvtTyp_ReflectOfMaster, &createJob<MasterReflect>},
    {EvtTyp_ReflectOfRemote, &createJob<RemoteReflect>},
    {EvtTyp_TryComparisonOfVoice, &createJob<VoiceTryComparison>},
    {EvtTyp_TryComparisonOfVoiceCtgrySrch, &createJob<VoiceTryComparisonOfCtgrySrch>},
    {EvtTyp_TryComparisonOfPerf, &createJob<PerfTryComparison>},
    {EvtTyp_TryComparisonOfPerfCtgrySrch, &createJob<PerfTryComparisonOfCtgrySrch>},
    {EvtTyp_TryComparisonOfPerfVceCtgrySrch, &createJob<PerfTryComparisonOfVoiceCtgrySrch>},
    {EvtTyp_ReflectOfMultiAtPreStore, &createJob<MultiReflectAtPreStore>},
    {EvtTyp_TryComparisonOfMulti, &createJob<MultiTryComparison>},
    {EvtTyp_TryComparisonOfMultiVceCtgrySrch, &createJob<MultiTryComparisonOfVoiceCtgrySrch>},
    {EvtTyp_GetProgramNumberForAppointPart, &createJob<GetVceContNumberFromMltCont>},
    {EvtTyp_ExecInsEffAllOff, &createJob<ExecInsEffAllOff>},
    {EvtTyp_ExecArpSwAllOff, &createJob<ExecArpSwAllOff>},
    {EvtTyp_GetInfoFromMultiModel, &createJob<GetMultiModelInfo>},
    {EvtTyp_GetInfoFromVoiceModel, &createJob<GetVoiceModelInfo>},
    {EvtTyp_GetInfoFromWaveModel, &createJob<GetWaveModelInfo>},
    {EvtTyp_GetInfoFromSystemModel, &createJob<GetSystemModelInfo>},
    {EvtTyp_GetInfoFromMasterModel, &createJob<GetMasterModelInfo>},
    {EvtTyp_GetInfoFromRemoteModel, &createJob<GetRemoteModelInfo>},
    {EvtTyp_RecallCompareOfVoice, &createJob<VoiceRecallCompare>},
    {EvtTyp_RecallCompareOfMulti, &createJob<MixRecallCompare>},
    {EvtTyp_RecallCompareOfPerf, &createJob<PerformanceRecallCompare>},
    {EvtTyp_ChangeLockStateOfMasterModel, &createJob<LockStateOfMasterModel>},
    {EvtTyp_JobVoiceInit_Normal, &createJob<JobVoiceInitNormal>},
    {EvtTyp_JobVoiceInit_Drum, &createJob<JobVoiceInitDrum>},
};

// The job list: stores, recalls, initialisations and copies; each publishes its outcome in "Execute".
const JobRegistration jobRegistrations[] = {
    {EvtTyp_StoreOfVoice, &createJob<JobVoiceStore>},
    {EvtTyp_JobVoiceRecall, &createJob<JobVoiceRecall>},
    {EvtTyp_StoreOfMixVoice, &createJob<JobMixVoiceStore>},
    {EvtTyp_JobMixInit, &createJob<JobMixInit>},
    {EvtTyp_StoreOfMix, &createJob<JobMixStore>},
    {EvtTyp_JobMixCopy_Part, &createJob<JobMixCopyPart>},
    {EvtTyp_JobMixCopy_Voice, &createJob<JobMixCopyVoice>},
    {EvtTyp_JobMixCopy_Perf, &createJob<JobMixCopyPerf>},
    {EvtTyp_JobMixRecall, &createJob<JobMixRecall>},
    {EvtTyp_JobPerfInit, &createJob<JobPerformanceInit>},
    {EvtTyp_JobPerformanceStore, &createJob<JobPerformanceStore>},
    {EvtTyp_JobPerfCopy_Part, &createJob<JobPerformanceCopyPart>},
    {EvtTyp_JobPerfCopy_Voice, &createJob<JobPerformanceCopyVoice>},
    {EvtTyp_JobPerfRecall, &createJob<JobPerformanceRecall>},
    {EvtTyp_StoreOfSystem, &createJob<SystemStore>},
    {EvtTyp_JobMasterInit, &createJob<JobMasterInit>},
    {EvtTyp_StoreOfMaster, &createJob<JobMasterStore>},
    {EvtTyp_StoreOfRemote, &createJob<JobRemoteStore>},
};

// Recall jobs of the job list that a reflect or category search also runs: it saves an edited voice,
// multi or performance into the recall's buffer before it loads over it.
struct SubReceiverRegistration
{
    unsigned int reflect;
    // Looked up in the job list, whereas reflect is looked up in the reflect list. Several rows
    // may name the same recall.
    unsigned int recall;
};
const SubReceiverRegistration subReceiverRegistrations[] = {
    {EvtTyp_ReflectOfVoice, EvtTyp_JobVoiceRecall},
    {EvtTyp_TryComparisonOfVoiceCtgrySrch, EvtTyp_JobVoiceRecall},
    {EvtTyp_ReflectOfMulti, EvtTyp_JobMixRecall},
    {EvtTyp_ReflectOfMultiCommonBlock, EvtTyp_JobMixRecall},
    {EvtTyp_ReflectOfPerf, EvtTyp_JobPerfRecall},
    {EvtTyp_ReflectOfPerfCommonBlock, EvtTyp_JobPerfRecall},
    {EvtTyp_TryComparisonOfPerfCtgrySrch, EvtTyp_JobPerfRecall},
};

// The reflects that hold the part-voice send updater off while they load a multi or performance.
const unsigned int convertUpdaterReflects[] = {
    EvtTyp_ReflectOfMulti,           EvtTyp_ReflectOfMultiCommonBlock,
    EvtTyp_ReflectOfMultiPartBlock,  EvtTyp_ReflectOfPerf,
    EvtTyp_ReflectOfPerfCommonBlock, EvtTyp_ReflectOfPerfPartBlock,
    EvtTyp_ReflectOfDemoCommonBlock, EvtTyp_ReflectOfDemoPartBlock,
};

// The first receiver of the type wins and null means none, so a second receiver of the same type
// in one list is not reachable through this lookup.
JobReceiver* findIn(const std::vector<JobReceiver*>& list, unsigned int type)
{
    for (JobReceiver* receiver : list)
    {
        if (receiver != nullptr && receiver->getEventType() == type)
            return receiver;
    }
    return nullptr;
}

} // namespace assistant_assistant

// The links are made in a last pass because they join the two lists, and both must be complete
// first. The three performance rows all receive the one JobPerformanceRecall object, so an edit
// saved by any of them lands in the buffer that the recall job itself brings back.
void Assistant::registerJobReceivers()
{
    JobTools* tools = jobTools_.get();
    for (const assistant_assistant::JobRegistration& entry : assistant_assistant::reflectRegistrations)
        reflectReceivers_.push_back(entry.create(tools, entry.type));
    for (const assistant_assistant::JobRegistration& entry : assistant_assistant::jobRegistrations)
        jobReceivers_.push_back(entry.create(tools, entry.type));
    for (const assistant_assistant::SubReceiverRegistration& entry :
         assistant_assistant::subReceiverRegistrations)
    {
        JobReceiver* reflect = assistant_assistant::findIn(reflectReceivers_, entry.reflect);
        JobReceiver* recall = assistant_assistant::findIn(jobReceivers_, entry.recall);
        // A receiver is itself a vector of sub-receivers, so this makes the recall reachable
        // through getSubReceiver. It passes no ownership: the recall stays with the job list.
        if (reflect != nullptr && recall != nullptr)
            reflect->push_back(recall);
    }
}

void Assistant::deleteJobReceivers()
{
    // A receiver's sub-receivers belong to the lists, so each object is deleted once, from its own list.
    for (JobReceiver* receiver : jobReceivers_)
        delete receiver;
    jobReceivers_.clear();
    for (JobReceiver* receiver : reflectReceivers_)
        delete receiver;
    reflectReceivers_.clear();
    bulkReceivers_.clear();
}

void Assistant::requestAudioInputState()
{
    // The audio input's volume and switch reach the tone generator as the additional model holds them.
    AdditionalParameterModel* additional = coreModel_.additional();
    ModelParams<unsigned char>& audio = additional->system.param8;
    for (const unsigned short leaf :
         {assistant_assistant::additionalAudioVolumeLeaf, assistant_assistant::additionalAdInputSwitchLeaf})
        (void)audio.requestUpdateToServer(additional, leaf, true, nullptr);
}

void Assistant::initConvertUpdaters()
{
    for (const unsigned int type : assistant_assistant::convertUpdaterReflects)
    {
        // findIn may answer null, and dynamic_cast turns both null and a job that is no
        // MultiReflect into null, so such a type is skipped.
        if (auto* reflect = dynamic_cast<MultiReflect*>(assistant_assistant::findIn(reflectReceivers_, type)))
            reflect->initConvertUpdater(getPartVoiceUpdater());
    }
}

// getJobReceiver answers true just when it has appended a receiver, so front() is not called on an
// empty vector.
JobReceiver* Assistant::firstReceiver(unsigned int type)
{
    std::vector<JobReceiver*> found;
    return getJobReceiver(type, found) ? found.front() : nullptr;
}

// Connects leaf changes to the jobs they start. The jobs are passed by reference, so each lookup
// is tested first; where a job is not registered, its trigger stays unconnected and the rest are
// still set up.
void Assistant::initCoreModelUpdaters()
{
    coreModel_.initParameterCorrect(generalState_, groupId_);
    if (JobReceiver* job = firstReceiver(EvtTyp_ReflectOfVoice))
        coreModel_.initProgramChange(*job, generalState_);
    if (JobReceiver* job = firstReceiver(EvtTyp_ReflectOfWaveform))
    {
        coreModel_.initWaveSelectChange(*job);
        coreModel_.initWaveNumberChange(*job);
    }
    if (JobReceiver* job = firstReceiver(EvtTyp_ReflectOfMetronome))
        coreModel_.initMetronomeChange(*job);
    if (JobReceiver* job = firstReceiver(EvtTyp_ReflectOfMaster))
        coreModel_.initMasterChange(*job, generalState_);
    if (JobReceiver* job = firstReceiver(EvtTyp_ReflectOfRemote))
        coreModel_.initRemoteChange(*job, generalState_);
}

// A job that is not registered goes in as null. ContentsWork::init fills a field only while it is
// null, so a later call could still supply it, but could not replace one already taken. Passing
// the core model also subscribes the power-on and multi-number updaters, so writes to their leaves
// take effect from here on.
void Assistant::initContentsWork()
{
    contentsWork_.init(&generalState_, &coreModel_, firstReceiver(EvtTyp_ReflectOfSystem),
                       firstReceiver(EvtTyp_UserWaveformReload), firstReceiver(EvtTyp_StoreOfMix));
}

void Assistant::initPvxMonitors()
{
    // The monitor queries on every (limit + 1)th refresh step, so 50 means one query in 51 calls
    // of cyclePvxMonitoring.
    constexpr std::uint8_t cycleLimit = 50;
    AdditionalParameterModel* additional = coreModel_.additional();
    SystemParameterModel* system = coreModel_.system();
    MultiParameterModel* multi = coreModel_.multi();
    for (unsigned int node = 0; node < 2; ++node)
    {
        // The two monitors share all models and tools and differ only in the monitor node they
        // watch.
        pvxMonitors_[node] = std::make_unique<PvxMonitorManagementTool>(
            &sendTools_, &generalState_, coreModel_.insUnitTool(), additional->pvx.monitor[node],
            *coreModel_.voice(), &system->adInsertion, &multi->adInsertion, &system->masterEffect,
            &multi->masterEffect, cycleLimit);
    }
}

void Assistant::setCompareStateFlag(bool on)
{
    // jobTools_ is null before the constructor makes it and after the destructor resets it; a call
    // at such a time does nothing.
    if (jobTools_)
        (void)jobTools_->setCompareStateFlag(on);
}

unsigned int Assistant::voiceContentNumber(unsigned short bankIndex, unsigned char program) const
{
    return JobTools::getVoiceContentNumber(bankIndex, program);
}

// Each monitor keeps its own step counter, so both must be stepped on each call. The null test
// covers the time before initPvxMonitors and after the destructor's reset.
void Assistant::cyclePvxMonitoring()
{
    for (const std::unique_ptr<PvxMonitorManagementTool>& monitor : pvxMonitors_)
    {
        if (monitor != nullptr)
            monitor->execCycleMonitoring();
    }
}

// Gives all sixteen parts an initial voice and turns "Part Switch" off for the parts the multi
// has.
void Assistant::initVoices()
{
    constexpr unsigned short partSwitchLeaf = 0;
    // Null when the job is missing or of another class; the loop then leaves the voices alone and
    // still clears the switches.
    auto* init = dynamic_cast<JobVoiceInitNormal*>(firstReceiver(EvtTyp_JobVoiceInit_Normal));
    MultiParameterModel* multi = coreModel_.multi();
    // The initial voices are loaded, not edited: under the reflect-voice action the send updaters mark no
    // edit and send no SysEx, as for any voice load.
    jobTools_->changeStatusReflectVoiceExecut(true);
    for (unsigned short part = 0; part < 16; ++part)
    {
        if (init != nullptr)
            (void)init->initialize(part, 1, 1, 1, 0xFF);
        // The voice loop has a fixed count of 16 but the multi has its own part sum. With a sum of
        // 4, the switch is written for parts 0 to 3 while the voice initialisation goes on to part
        // 15.
        if (multi != nullptr && part < multi->getPartSum())
        {
            ModelParams<unsigned char>& leaves = multi->part(part)->param8;
            leaves.currentElement = partSwitchLeaf;
            (void)leaves.set(0, partSwitchLeaf, true);
        }
    }
    // Must be reached after the loop, so add no early return above: with the status left on, later
    // real edits would be handled as loads, neither marked nor sent.
    jobTools_->changeStatusReflectVoiceExecut(false);
}

// Loads the remote contents that belong to the control template's initial value, not to its
// present one, and then switches audio play on.
void Assistant::initRemoteAndAudioPlay()
{
    constexpr unsigned short controlTemplateLeaf = 0;
    constexpr unsigned short audioPlaySwitchLeaf = 13;
    AdditionalParameterModel* additional = coreModel_.additional();
    ModelParams<unsigned char>& remote = additional->remote.param8;
    // initial() takes no index and answers for the current element, so the leaf has to be selected
    // first.
    remote.currentElement = controlTemplateLeaf;
    if (auto* reflect = dynamic_cast<RemoteReflect*>(firstReceiver(EvtTyp_ReflectOfRemote)))
        (void)reflect->reflectRemoteContents(remote.initial());
    ModelParams<unsigned char>& system = additional->system.param8;
    system.currentElement = audioPlaySwitchLeaf;
    (void)system.set(1, audioPlaySwitchLeaf, true);
}

void Assistant::initAudioInputPart()
{
    // The instrument's audio input part 1 starts routed and at full volume.
    constexpr unsigned short audioPart = 1;
    sendTools_.sendAudioInputPartOutputSelect(audioPart, 1);
    sendTools_.sendAudioInputVolume(audioPart, 127);
}

// --- send updaters ---

void Assistant::initUpdaters()
{
    // multiUpdater_ is the first updater made and stands for all of them, so a second call cannot
    // subscribe a second set. deleteUpdaters clears it, after which this may run again.
    if (multiUpdater_ != nullptr)
        return;
    TGInterfaceBuffer* common = &sendTools_.commonTgiBuffer();
    TGInterfaceBuffer* voice = &sendTools_.voiceTgiBuffer();
    // The updaters share one SysEx buffer but not one tone-generator buffer: voice and metronome
    // use the voice buffer, wave has the waveform buffer, multi gets both common and voice, and
    // the remaining five use the common one.
    multiUpdater_ = std::make_unique<MultiParameterUpdater>(this, common, voice, &updaterSysExBuffer_);
    voiceUpdater_ = std::make_unique<VoiceParameterUpdater>(this, voice, &updaterSysExBuffer_);
    metronomeUpdater_ = std::make_unique<MetronomeParameterUpdater>(this, voice, &updaterSysExBuffer_);
    waveUpdater_ =
        std::make_unique<WaveParameterUpdater>(this, &sendTools_.waveformTgiBuffer(), &updaterSysExBuffer_);
    arpeggioUpdater_ = std::make_unique<ArpeggioParameterUpdater>(this, common, &updaterSysExBuffer_);
    systemUpdater_ =
        std::make_unique<SystemParameterUpdater>(this, common, &updaterSysExBuffer_, &sendTools_);
    masterUpdater_ =
        std::make_unique<MasterParameterUpdater>(this, common, &updaterSysExBuffer_, &sendTools_);
    remoteUpdater_ =
        std::make_unique<RemoteParameterUpdater>(this, common, &updaterSysExBuffer_, &sendTools_);
    additionalUpdater_ =
        std::make_unique<AdditionalParameterUpdater>(this, common, &updaterSysExBuffer_, &sendTools_);
}

// Resetting multiUpdater_ also makes getPartVoiceUpdater answer null and lets initUpdaters build a
// new set.
void Assistant::deleteUpdaters()
{
    multiUpdater_.reset();
    voiceUpdater_.reset();
    metronomeUpdater_.reset();
    waveUpdater_.reset();
    arpeggioUpdater_.reset();
    systemUpdater_.reset();
    masterUpdater_.reset();
    remoteUpdater_.reset();
    additionalUpdater_.reset();
}

ModelUpdaterCma<unsigned char>* Assistant::getPartVoiceUpdater() const
{
    return multiUpdater_ != nullptr ? multiUpdater_->getPartVoiceUpdater() : nullptr;
}

// --- event port ---

unsigned int Assistant::receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                          EvtSrv::MemoryHolder* reply)
{
    // The base class deals with the connection first, so the client's index can be asked for
    // below.
    const unsigned int result = EvtSrv::EventPort::receiveConnection(clientName, payload, reply);
    // Done for the first connection of this client only. A later one of the same name goes through
    // the base class but leaves the stored index as it is.
    if (clientPort_ == nullptr && clientName != nullptr &&
        std::strcmp(clientName, CmaToMmsEventPortName) == 0)
    {
        // The port stored is this object itself; the index tells which of its clients to address.
        // The core model and the jobs receive the same pair.
        clientPort_ = this;
        clientPortIndex_ = getClientPortIndex(clientName);
        coreModel_.initMmsEventPort(clientPort_, clientPortIndex_);
        jobTools_->initMmsEventPort(clientPort_, clientPortIndex_);
    }
    return result;
}

// Publishes the progress of a job from the job list: receiveMain writes 0 before the job, 1 after
// success and 2 after an unknown error.
void Assistant::setExecute(unsigned char value, bool force)
{
    AdditionalParameterModel* additional = coreModel_.additional();
    (void)additional->dialogResult.param8.set(value, assistant_assistant::executeLeaf, force);
}

// Result_DoNothing means "not mine": the search goes on to the next receiver of the type. Any
// other result, errors included, ends it, so a job should answer Result_DoNothing only when it has
// changed nothing that a second receiver would repeat.
unsigned int Assistant::runReceivers(std::vector<JobReceiver*>& list, unsigned int type,
                                     EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                                     unsigned int argumentStart)
{
    for (JobReceiver* receiver : list)
    {
        if (receiver == nullptr || receiver->getEventType() != type)
            continue;
        unsigned int result = JOB::Result_DoNothing;
        if (argument == nullptr)
        {
            // Without an argument holder there is no operation byte to read, so the main operation
            // runs.
            result = receiver->execEvent(nullptr, reply);
        }
        else
        {
            // Every receiver reads the arguments from the first cell, whatever the one before it took.
            (void)argument->seek(argumentStart, 0);
            // The first cell is the operation and is consumed here, so the job's own arguments
            // begin at the second cell. A first cell of 3 goes to execOther as an escape; 0 counts
            // as the main operation, like Operation_Execute. An argument with nothing to read
            // becomes Result_ArgumentError.
            std::uint8_t operation = 0;
            if (!argument->readU8(operation))
                result = JOB::Result_ArgumentError;
            else if (operation == 0 || operation == JOB::Operation_Execute)
                result = receiver->execEvent(argument, reply);
            else
                result = receiver->execOther(argument, reply, operation);
        }
        if (result != JOB::Result_DoNothing)
            return result;
    }
    return JOB::Result_DoNothing;
}

// Tries the reflect and bulk lists first, then the job list, and only the last of these touches
// "Execute". Two answers go out: the job's result in the reply's first cell, and a return value
// that tells whether a receiver took the event.
unsigned int Assistant::receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder* argument,
                                    EvtSrv::MemoryHolder* reply)
{
    // Set in advance, so the cell is defined even if no receiver takes the event.
    assistant_assistant::writeFirstCell(reply, JOB::Result_Void);
    // Remembered because each receiver moves the position. The arguments start wherever the caller
    // left it, so a caller that has just written them must rewind first.
    const unsigned int argumentStart = argument != nullptr ? argument->getOffset() : 0;

    for (std::vector<JobReceiver*>* list : {&reflectReceivers_, &bulkReceivers_})
    {
        const unsigned int result = runReceivers(*list, type, argument, reply, argumentStart);
        // Returns before "Execute" is touched, so a reflect does not disturb the outcome last
        // published by a job.
        if (result != JOB::Result_DoNothing)
        {
            assistant_assistant::writeFirstCell(reply, result);
            return EvtSrv::EvtRes_Success;
        }
    }

    AdditionalParameterModel* additional = coreModel_.additional();
    // The reset is flushed before the job runs, so that the start is announced apart from the
    // outcome, even when the outcome equals the previous one. It happens before the job is looked
    // up, so a type that no list holds causes it too.
    setExecute(0, true);
    additional->flush(0);
    const unsigned int result = runReceivers(jobReceivers_, type, argument, reply, argumentStart);
    if (result != JOB::Result_DoNothing)
        assistant_assistant::writeFirstCell(reply, result);

    // A result that is neither success nor at or above Result_UnknownError, such as one the job
    // uses to decline, gets no outcome here; the caller learns it from the reply.
    if (result == JOB::Result_Success)
    {
        setExecute(1, false);
        additional->flush(0);
    }
    else if (result >= JOB::Result_UnknownError)
    {
        JSTD::JDebug::dumpError("%s:%d [%s] ", assistant_assistant::reportSource,
                                assistant_assistant::reportLine, "");
        JSTD::JDebug::dumpError("The event(job) Unknown error. \n");
        setExecute(2, false);
        additional->flush(0);
    }
    // A job that failed still gives EvtRes_Success, because the event was delivered. Callers must
    // read the reply's first cell to learn how the job ended.
    return result == JOB::Result_DoNothing ? EvtSrv::EvtRes_DoNothing : EvtSrv::EvtRes_Success;
}

// Appends at most one receiver, the first found in the order reflect, job, bulk. The vector is not
// cleared, so a caller that wants front() has to pass an empty one.
bool Assistant::getJobReceiver(unsigned int type, std::vector<JobReceiver*>& receivers)
{
    for (std::vector<JobReceiver*>* list : {&reflectReceivers_, &jobReceivers_, &bulkReceivers_})
    {
        for (JobReceiver* receiver : *list)
        {
            if (receiver != nullptr && receiver->getEventType() == type)
            {
                receivers.push_back(receiver);
                return true;
            }
        }
    }
    return false;
}

// --- received SysEx ---

unsigned int Assistant::receiveSystemExclusive(unsigned int length, const unsigned char* message,
                                               unsigned short groupId, unsigned char)
{
    // The minimum of 2 makes byte 1, the maker, readable below.
    if (message == nullptr || length < 2 || message[0] != SysEx_Start)
        return ModelSrv::ModelRes_DoNothing;
    // Messages of other makers and the universal ones count as taken, whether or not the handler
    // knew them. They skip isWholeMessage, so the handler does its own length and value tests.
    if (message[1] != SysEx_Maker)
    {
        (void)receiveSystemExclusiveOtherThanKorvel(length, message, 0, 0);
        return ModelSrv::ModelRes_Success;
    }
    if (!assistant_assistant::isWholeMessage(length, message))
        return ModelSrv::ModelRes_DoNothing;

    if (message[3] == SysEx_ModelGroup &&
        (message[4] == SysEx_ModelId || message[4] == SysEx_ModelIdAlternative))
    {
        // A message for another device changes nothing here, as the instrument itself ignores it; the
        // setting "all" takes every device number, and the any-device group is taken whatever the setting.
        if (groupId != GroupId_AnyDevice && !isForThisDevice(message[2]))
            return ModelSrv::ModelRes_DoNothing;
        // The status byte holds the kind in its high four bits and the device number in its low
        // four: 0x13 has the kind 0x10 and the device number 3.
        const unsigned char kind = message[2] & 0xF0;
        // A Message4n counts as a change only when it arrives under its own group. Under another
        // group it passes without the length test, and receiveMakerMessage then does nothing with
        // it.
        const bool change =
            kind == SysEx_ParameterChange || (kind == SysEx_Message4n && groupId == GroupId_Message4n);
        // receiveMakerMessage subtracts the data offset of 8 from the length without a test of its
        // own; a shorter message would wrap round to a huge data length.
        if (change && length < assistant_assistant::parameterChangeMinimum)
            return ModelSrv::ModelRes_DoNothing;
        if (kind == SysEx_ParameterRequest && length != assistant_assistant::parameterRequestLength)
            return ModelSrv::ModelRes_DoNothing;
        receiveMakerMessage(length, message, groupId);
        return ModelSrv::ModelRes_Success;
    }

    if (!deviceId_.check())
        return ModelSrv::ModelRes_DoNothing;
    // Here the whole status byte has to match, kind and device number together.
    const unsigned char device = static_cast<unsigned char>(SysEx_ParameterChange | deviceId_.get());
    if (message[2] == device && message[3] == SYSEX_ADDRESS_FX_EDIT_MESSAGE[3])
    {
        sendTools_.sendSendEffectEditorMessage(length, message + 4);
        return ModelSrv::ModelRes_Success;
    }
    return ModelSrv::ModelRes_DoNothing;
}

// Accepts nothing while the device id does not pass its check. With the setting "all" the number
// in the message is ignored; otherwise an own number of 2 accepts the status byte 0x12 and refuses
// 0x13.
bool Assistant::isForThisDevice(unsigned char statusByte) const
{
    if (!deviceId_.check())
        return false;
    return deviceId_.number() == DeviceIdManagementTool::DeviceAll || (statusByte & 0x0F) == deviceId_.get();
}

void Assistant::receiveMakerMessage(unsigned int length, const unsigned char* message, unsigned short groupId)
{
    // Both groups are handled as an ordinary edit; any other group is kept as it came.
    const bool edit = groupId == GroupId_EditorSysEx || groupId == GroupId_AnyDevice;
    // setup and returns form a nested pair: each setup needs one returns on every path. The cases
    // below therefore leave by break, so that the last line restores the caller's group even for
    // an unknown kind.
    groupId_.setup(edit ? GroupId_Edit : groupId);
    const unsigned char* address = message + assistant_assistant::addressOffset;
    switch (message[2] & 0xF0)
    {
    // The data length passed on still counts the closing F7: a message of 10 bytes gives 2 for one
    // data byte.
    case SysEx_ParameterChange:
        (void)receiveTree_.receivedParameterChange(this, address, message + assistant_assistant::dataOffset,
                                                   length - assistant_assistant::dataOffset);
        break;
    case SysEx_ParameterRequest:
        // A second level inside the outer group, so the answer is made under the request group and
        // the outer one is back afterwards.
        groupId_.setup(GroupId_Request);
        (void)receiveTree_.receivedRequest(this, address);
        groupId_.returns();
        break;
    case SysEx_Message4n:
        if (groupId == GroupId_Message4n)
        {
            // The outer level is still GroupId_Message4n here; the change itself has to run as an
            // edit.
            groupId_.setup(GroupId_Edit);
            (void)receiveTree_.receivedParameterChange(this, address,
                                                       message + assistant_assistant::dataOffset,
                                                       length - assistant_assistant::dataOffset);
            groupId_.returns();
        }
        break;
    default:
        break;
    }
    groupId_.returns();
}

// Each pattern is matched on its exact length before its bytes are read, so a short message cannot
// be read past its end.
unsigned int Assistant::receiveSystemExclusiveOtherThanKorvel(unsigned int length,
                                                              const unsigned char* message, unsigned short,
                                                              unsigned char)
{
    if (message == nullptr)
        return ModelSrv::ModelRes_Success;
    if (length == sizeof SYSEX_ADDRESS_MASTER_VOLUME &&
        std::memcmp(message, SYSEX_ADDRESS_MASTER_VOLUME, 5) == 0 && message[7] == SysEx_End)
    {
        // A MIDI master volume has 14 bits, low part first. Only the high part, byte 6, is kept
        // and the low part in byte 5 is ignored, so 0x64 there gives 100 whatever precedes it. The
        // mask is needed because this path has not checked for 7-bit bytes.
        const auto volume = static_cast<unsigned char>(message[6] & 0x7F);
        (void)coreModel_.system()->system.param8.set(volume, assistant_assistant::systemMasterVolumeLeaf,
                                                     true);
    }
    else if (length == sizeof SYSEX_ADDRESS_GM_MODE_ON &&
             std::memcmp(message, SYSEX_ADDRESS_GM_MODE_ON, sizeof SYSEX_ADDRESS_GM_MODE_ON) == 0)
    {
        receiveGmModeOn();
    }
    else if (length == sizeof SYSEX_ADDRESS_IDENTITY_REQUEST &&
             message[0] == SYSEX_ADDRESS_IDENTITY_REQUEST[0] &&
             message[1] == SYSEX_ADDRESS_IDENTITY_REQUEST[1] &&
             (message[2] & 0xF0) == SYSEX_ADDRESS_IDENTITY_REQUEST[2] &&
             std::memcmp(message + 3, SYSEX_ADDRESS_IDENTITY_REQUEST + 3, 3) == 0)
    {
        // The low four bits of byte 2 were left out of the match, so a request is answered for any
        // of sixteen device numbers and not just the instrument's own.
        receiveIdentityRequest();
    }
    return ModelSrv::ModelRes_Success;
}

void Assistant::receiveGmModeOn()
{
    if (!isStateMulti() && !isStateDemo())
        return;
    // Starts at 0, so a read that gives no value counts as no comparison running.
    unsigned char comparing = 0;
    (void)coreModel_.additional()->common.param8.get(comparing,
                                                     assistant_assistant::commonCompareStateFlagLeaf, false);
    // During a comparison the live model holds contents on trial while the edit waits in a buffer,
    // so the message is dropped rather than initialising over them.
    if (comparing != 0)
        return;

    // Initialise the multi as the instrument does on GM mode on.
    JOB::ArgumentMemory argument;
    // The first cell is the operation byte that runReceivers consumes; the five after it are what
    // the job itself reads.
    for (const std::uint8_t cell : {1, 1, 1, 0, 0, 0})
        (void)argument.writeU8(cell);
    // receiveMain takes the present position as the start of the arguments. Without the rewind it
    // would start behind the last cell.
    argument.rewind();
    (void)receiveMain("", EvtTyp_JobMixInit, &argument, nullptr);

    ModelParams<unsigned char>& system = coreModel_.system()->system.param8;
    // maximum() takes no index and answers for the current element. If the leaf has no maximum the
    // volume stays as it is.
    system.currentElement = assistant_assistant::systemMasterVolumeLeaf;
    unsigned char maximum = 0;
    if (system.maximum(maximum))
        (void)system.set(maximum, assistant_assistant::systemMasterVolumeLeaf, false);
}

void Assistant::receiveIdentityRequest()
{
    unsigned char keyboard = 0;
    unsigned char version = 0;
    (void)contentsWork_.getClavierType(keyboard);
    // A failed call may have left something in version, so it is put back to 0. The reply is sent
    // in any case.
    if (contentsWork_.getVersionValue(version) != ContSrv::ContRes_Success)
        version = 0;
    sendTools_.sendSysExIdentityReply(keyboard, version);
}

// Expects the address and data already cut out of the message, as receiveMakerMessage passes them.
// Device number, message length and group id are dealt with there and not here, so a direct caller
// has to see to them itself.
unsigned int Assistant::receiveSysExParameterChange(const unsigned char* address, const unsigned char* data,
                                                    unsigned int dataLength)
{
    return receiveTree_.receivedParameterChange(this, address, data, dataLength);
}

unsigned int Assistant::requestSysExParameterChange(const unsigned char* address)
{
    return receiveTree_.receivedRequest(this, address);
}

unsigned int Assistant::receiveSysExBulk(const unsigned char*, const unsigned char*, unsigned char)
{
    return JOB::Result_DoNothing;
}

// --- states and owner codes ---

void Assistant::changeStateRemote(unsigned int state, unsigned int)
{
    generalState_.changeStateRemote(state);
}

void Assistant::changeStateAudio(unsigned int state, unsigned int)
{
    generalState_.changeStateAudio(state);
}

void Assistant::changeStateRunning(unsigned int state, unsigned int)
{
    generalState_.changeStateRunning(state);
}

unsigned char Assistant::ownerIdFromGroupId(unsigned short groupId)
{
    // The qualifier is needed: unqualified, the name would find this member and call itself
    // without end.
    return CMA::ownerIdFromGroupId(groupId);
}

unsigned int Assistant::tgiMidiCommand(unsigned short groupId)
{
    // The owner code is merged by OR, so it has to fit into bits that the command leaves at zero.
    return tgMidiInterfaceCommand | ownerIdFromGroupId(groupId);
}

// Switches the multi's corrections, the effect blocks' initialisation on a type change and the
// program change together, so that a caller can load contents without triggers reacting to each
// leaf. A disabled trigger updater misses changes for good, so each call with false needs a later
// one with true, and the changes made in between are not replayed to it.
void Assistant::enableMultiParamCorrectAndProgramChange(bool enable)
{
    coreModel_.enableMultiCommonParamCorrect(enable);
    MultiParameterModel* multi = coreModel_.multi();
    // Keeps a block's type switch next to its 16-bit leaves, since both loops below need the same
    // set.
    struct Block
    {
        EffectSpecInterfaceCore* spec;
        EffectNodelParams<unsigned short>* leaves;
    };
    std::vector<Block> blocks = {{&multi->reverb.spec, &multi->reverb.param16},
                                 {&multi->chorus.spec, &multi->chorus.param16},
                                 {&multi->masterEffect.spec, &multi->masterEffect.param16}};
    // The A/D insertion has two positions and block may answer null for either, so the list holds
    // three to five blocks.
    for (unsigned short position = 0; position < 2; ++position)
    {
        if (BlockNode* block = multi->adInsertion.block(position))
            blocks.push_back({&block->spec, &block->param16});
    }
    for (const Block& block : blocks)
        block.spec->enableInitAtChangeType(enable);
    if (enable)
    {
        // Runs only on enabling, in a loop of its own, so that all the blocks are switched on
        // before the first one sends.
        for (const Block& block : blocks)
            (void)block.leaves->sendInitialize(multi);
    }
    coreModel_.enableMultiPartParamCorrect(enable);
    coreModel_.enableProgramChange(enable);
}

void Assistant::storeTgBulkVoice(unsigned short part)
{
    // Stays 0 when the part has no voice model; the store is requested all the same.
    unsigned char type = 0;
    if (VoiceParameterModel* voice = coreModel_.voice(part))
        type = voice->voiceType();
    (void)sendTools_.storeTgBulkVoice(part, type);
}

} // namespace CMA
