/*
 * Creates the parameter models, starts each as a server and releases them again, and manages the
 * updaters attached to them. The constructor builds and starts the models and hands out insertion
 * units to the parts; the updaters come later, through the init methods, because they need a job
 * receiver or state tools from outside. The enable methods switch updaters on and off in groups
 * and have no effect on one that was not created. On destruction the updaters go first, as they
 * work on the models.
 */
#include "message/CoreModel.h"

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "message/ChangeUpdaters.h"
#include "message/CorrectionUpdaters.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/TgTables.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace core_model_server
{

// Index in a multi part's param8 block of the switch that decides whether the part asks for an
// insertion unit.
constexpr unsigned short insertionSwitchLeaf = 54;

// Takes the pointer by reference so that the caller's copy becomes null, which makes a second call
// harmless. The model is stopped before it is released.
void stopAndRelease(ModelSrv::ModelRoot*& root)
{
    if (root == nullptr)
        return;
    (void)root->stop(true);
    ModelSrv::ModelRoot::releaseModel(root);
    root = nullptr;
}

// A pointer to a derived model cannot bind to ModelRoot*&, so it goes through a base pointer and
// the caller's own pointer is cleared separately. The inner call picks the non-template overload,
// which is the better match for a ModelRoot pointer, so this does not recurse.
template <class Model> void stopAndRelease(Model*& model)
{
    ModelSrv::ModelRoot* root = model;
    core_model_server::stopAndRelease(root);
    model = nullptr;
}

// Lets the enable methods run at any time, before the matching init method or after
// deleteUpdaters.
template <class Updater> void enableIfAny(const std::unique_ptr<Updater>& updater, bool on)
{
    if (updater)
        updater->enable(on);
}

} // namespace core_model_server
using core_model_server::enableIfAny;
using core_model_server::insertionSwitchLeaf;

// --- CoreModel ---

CoreModel::~CoreModel() = default;

// These switches are empty on the plain CoreModel; the CoreModelServer methods of the same names
// do the work.
void CoreModel::enableRemoteChange(bool) {}
void CoreModel::enableMasterChange(bool) {}
void CoreModel::enableMasterProgramChange(bool) {}
void CoreModel::enablePerfChange(bool) {}
void CoreModel::enableMultiChange(bool) {}
void CoreModel::enableDemoChange(bool) {}
void CoreModel::enableProgramChange(bool) {}
void CoreModel::enableWaveformChange(bool) {}
void CoreModel::enableMetronomeChange(bool) {}
void CoreModel::enableMultiCommonParamCorrect(bool) {}
void CoreModel::enableMultiPartParamCorrect(bool) {}
void CoreModel::enableVoiceCommonParamCorrect(bool) {}
void CoreModel::enableVoiceElementParamCorrect(bool) {}
void CoreModel::enableSystemParamCorrect(bool) {}
void CoreModel::enableCurrentNumberParamCorrect(bool) {}

// --- CoreModelServer ---

CoreModelServer::CoreModelServer(EvtSrv::EventPortManager* manager, const CoreModelSpec& spec)
    : state_(StmcSrv::StateTyp_Void)
{
    // The raw model pointers are owned by this object and released in the destructor. The
    // metronome is the exception, as it is handed over to the voice map below.
    multi_ = new MultiParameterModel(manager, spec.multi);
    voices_ = std::make_unique<VoiceParameterModelMap>(manager, spec.voice, true);
    metronome_ = new VoiceParameterModel(manager, VoiceParameterModelMap::metronomePart, spec.metronome);
    waveform_ = new WaveParameterModel(manager, spec.waveform);
    arpeggio_ = new ArpeggioParameterModel(manager);
    system_ = new SystemParameterModel(manager, spec.system);
    // The live master and remote always have the instrument's zone and controller counts.
    master_ = new MasterParameterModel(manager, MasterModelSpec{masterZoneSum});
    remote_ = new RemoteParameterModel(manager, RemoteModelSpec{remoteControllerSum});
    additional_ = new AdditionalParameterModel(manager);

    // Only the low byte counts: 1 selects in-process serving, while 0x100 would not.
    const bool inProcess = (spec.serveInProcess & 0xFF) != 0;
    // Starts one model in the chosen way, so that all of them are served alike.
    auto start = [inProcess](ModelSrv::ModelRoot* root, const char* name)
    {
        if (inProcess)
            (void)root->startAsLocalServer(name, false);
        else
            (void)root->startAsServer(name, false, nullptr);
    };
    start(multi_, multiParameterModelName);
    // The voice map is not a ModelRoot and cannot go through the lambda; it has its own pair of
    // start methods.
    if (inProcess)
        voices_->startAsLocalServer(voiceParameterModelsName, false);
    else
        voices_->startAsServer(voiceParameterModelsName, false);
    start(metronome_, metronomeParameterModelName);
    start(waveform_, waveParameterModelName);
    start(arpeggio_, arpeggioParameterModelName);
    start(system_, systemParameterModelName);
    start(master_, masterParameterModelName);
    start(remote_, remoteParameterModelName);
    start(additional_, additionalParameterModelName);

    // From here the map owns the metronome.
    (void)voices_->insertPart(VoiceParameterModelMap::metronomePart, metronome_);

    system_->initialize(true);

    insUnitTool_ = std::make_unique<InsertionUnitManagementTool>(
        tgiEffectInsParamUnitNumber, tgiEffectInsSwitchUnitNumber, insertionUnitSum, insertionUnitFree);
    // Clears all switches first, so that the loop below sets each part from a known state.
    multi_->insertionSwitchAllOff();
    unsigned short given = 0;
    for (unsigned short part = 0; part < multi_->getPartSum(); ++part)
    {
        ModelParams<unsigned char>& leaves = multi_->part(part)->param8;
        // initial() reads the current leaf, so the leaf has to be selected first.
        leaves.currentElement = insertionSwitchLeaf;
        const unsigned char on = leaves.initial();
        (void)leaves.set(on, insertionSwitchLeaf, true);
        // Units are handed out in part order until insertionUnitSum is reached. If parts 0, 2 and
        // 5 start with the switch at 1 and there are enough units, they get units 0, 1 and 2.
        // Parts after the last free unit keep their switch value but are given none.
        if (on == 1 && given < insertionUnitSum)
        {
            insUnitTool_->use(static_cast<unsigned char>(given), part);
            // Counts only parts that received a unit, so unit numbers have no gaps.
            ++given;
        }
    }

    additional_->initialize(false);
}

CoreModelServer::~CoreModelServer()
{
    // The updaters hold on to models and unsubscribe when destroyed, so they must go while the
    // models still exist.
    deleteUpdaters();
    insUnitTool_.reset();
    core_model_server::stopAndRelease(additional_);
    core_model_server::stopAndRelease(remote_);
    core_model_server::stopAndRelease(master_);
    core_model_server::stopAndRelease(system_);
    core_model_server::stopAndRelease(arpeggio_);
    core_model_server::stopAndRelease(waveform_);
    // The map stops and releases its part voices and the metronome.
    voices_.reset();
    // Only cleared, not released: the map has already done that, and a second release would hit a
    // freed model.
    metronome_ = nullptr;
    core_model_server::stopAndRelease(multi_);
}

// Leaves every pointer empty, so it may be called again, and the init methods would then create
// new updaters.
void CoreModelServer::deleteUpdaters()
{
    // Each updater unsubscribes itself as it goes.
    addMasterCorrect.reset();
    addPerfCorrect.reset();
    addMultiCorrect.reset();
    addVoiceCorrect.reset();
    systemCorrect.reset();
    masterEqCorrect.reset();
    multiPartCorrect.reset();
    multiCommonCorrect.reset();
    voiceElementCorrect.reset();
    voiceCommonCorrect.reset();
    voiceTypeChange.reset();
    metronomeChange.reset();
    waveNumberChange.reset();
    waveSelectChange.reset();
    programChange.reset();
    partProgramChange.reset();
    demoChange.reset();
    multiChange.reset();
    perfChange.reset();
    masterProgramChange.reset();
    masterChange.reset();
    remoteChange.reset();
}

void CoreModelServer::enableRemoteChange(bool on)
{
    enableIfAny(remoteChange, on);
}

void CoreModelServer::enableMasterChange(bool on)
{
    enableIfAny(masterChange, on);
}

void CoreModelServer::enableMasterProgramChange(bool on)
{
    enableIfAny(masterProgramChange, on);
}

void CoreModelServer::enablePerfChange(bool on)
{
    enableIfAny(perfChange, on);
}

// Also switches the correction of the multi common and part parameters, so turning multi changes
// off suspends those corrections as well.
void CoreModelServer::enableMultiChange(bool on)
{
    enableIfAny(multiChange, on);
    enableIfAny(multiCommonCorrect, on);
    enableIfAny(multiPartCorrect, on);
}

void CoreModelServer::enableDemoChange(bool on)
{
    enableIfAny(demoChange, on);
}

// Covers both program updaters and the voice common correction, which therefore follows the latest
// call of either this method or enableVoiceCommonParamCorrect.
void CoreModelServer::enableProgramChange(bool on)
{
    enableIfAny(programChange, on);
    enableIfAny(partProgramChange, on);
    enableIfAny(voiceCommonCorrect, on);
}

// Wave selection and wave number are separate updaters, but are switched only as a pair.
void CoreModelServer::enableWaveformChange(bool on)
{
    enableIfAny(waveSelectChange, on);
    enableIfAny(waveNumberChange, on);
}

void CoreModelServer::enableVoiceTypeChange(bool on)
{
    enableIfAny(voiceTypeChange, on);
}

void CoreModelServer::enableMetronomeChange(bool on)
{
    enableIfAny(metronomeChange, on);
}

// masterEqCorrect is shared with enableSystemParamCorrect, and no count is kept: the last call of
// either method decides its state.
void CoreModelServer::enableMultiCommonParamCorrect(bool on)
{
    enableIfAny(multiCommonCorrect, on);
    enableIfAny(masterEqCorrect, on);
}

void CoreModelServer::enableMultiPartParamCorrect(bool on)
{
    enableIfAny(multiPartCorrect, on);
}

void CoreModelServer::enableVoiceCommonParamCorrect(bool on)
{
    enableIfAny(voiceCommonCorrect, on);
}

void CoreModelServer::enableVoiceElementParamCorrect(bool on)
{
    enableIfAny(voiceElementCorrect, on);
}

void CoreModelServer::enableSystemParamCorrect(bool on)
{
    enableIfAny(masterEqCorrect, on);
    enableIfAny(systemCorrect, on);
}

// Switches the four corrections that work on the voice, multi, performance and master blocks of
// the additional model.
void CoreModelServer::enableCurrentNumberParamCorrect(bool on)
{
    enableIfAny(addVoiceCorrect, on);
    enableIfAny(addMultiCorrect, on);
    enableIfAny(addPerfCorrect, on);
    enableIfAny(addMasterCorrect, on);
}

// Only records the state; the second argument is ignored and no updater is touched.
void CoreModelServer::changeState(unsigned int state, unsigned int)
{
    state_ = state;
}

// --- updaters ---

void CoreModelServer::initParameterCorrect(GeneralStateManagementTool& state, GroupIdManagementTool& groupId)
{
    // voiceTypeChange stands for the whole group: it is created first and removed together with
    // the others, so one test is enough to make a repeated call do nothing.
    if (voiceTypeChange)
        return;
    // The part count is taken once, here, and passed to both voice corrections.
    const unsigned short voices = voices_->getPartSum();
    voiceTypeChange =
        std::make_unique<VoiceTypeChangeUpdater>(*voices_, VoiceParameterModelMap::metronomePart);
    voiceCommonCorrect = std::make_unique<VoiceCommonCorrectUpdater>(*voices_, voices);
    voiceElementCorrect = std::make_unique<VoiceElementCorrectUpdater>(*voices_, voices);
    multiCommonCorrect = std::make_unique<MultiCommonCorrectUpdater>(*multi_);
    multiPartCorrect = std::make_unique<MultiPartCorrectUpdater>(*multi_, *voices_, state, groupId);
    masterEqCorrect = std::make_unique<MasterEqCorrectUpdater>(*this);
    systemCorrect = std::make_unique<SysSystemCorrectUpdater>(system_->system.param8);
    addVoiceCorrect = std::make_unique<AddVoiceCorrectUpdater>(additional_->voice.param8);
    addMultiCorrect = std::make_unique<AddMultiCorrectUpdater>(additional_->multi.param8);
    addPerfCorrect = std::make_unique<AddPerfCorrectUpdater>(additional_->performance.param8);
    addMasterCorrect = std::make_unique<AddMasterCorrectUpdater>(additional_->master.param8);
}

void CoreModelServer::initRemoteChange(JobReceiver& job, GeneralStateManagementTool& state)
{
    // A repeated call keeps the existing updater, and the job and state passed with it are
    // ignored. The other init methods follow the same rule.
    if (!remoteChange)
        remoteChange = std::make_unique<RemoteChangeUpdater>(*additional_, job, state);
}

void CoreModelServer::initMasterChange(JobReceiver& job, GeneralStateManagementTool& state)
{
    // masterChange guards the pair, as both updaters are created and deleted together.
    if (masterChange)
        return;
    masterChange = std::make_unique<MasterChangeUpdater>(*additional_, job, state);
    masterProgramChange = std::make_unique<MasterProgramChangeUpdater>(*master_, *additional_, state);
}

void CoreModelServer::initPerfChange(JobReceiver& job, GeneralStateManagementTool& state)
{
    if (!perfChange)
        perfChange = std::make_unique<PerformanceChangeUpdater>(*additional_, job, state);
}

void CoreModelServer::initMultiChange(JobReceiver& job, GeneralStateManagementTool& state)
{
    if (!multiChange)
        multiChange = std::make_unique<MultiChangeUpdater>(*additional_, job, state);
}

void CoreModelServer::initDemoChange(JobReceiver& job, GeneralStateManagementTool& state)
{
    if (!demoChange)
        demoChange = std::make_unique<DemoChangeUpdater>(*additional_, job, state);
}

void CoreModelServer::initProgramChange(JobReceiver& job, GeneralStateManagementTool& state)
{
    // One test covers both program updaters, which watch the same models.
    if (programChange)
        return;
    programChange = std::make_unique<ProgramChangeUpdater>(*multi_, *additional_, job, state);
    partProgramChange = std::make_unique<PartProgramChangeUpdater>(*multi_, *additional_, job, state);
}

void CoreModelServer::initWaveSelectChange(JobReceiver& job)
{
    if (!waveSelectChange)
        waveSelectChange = std::make_unique<WaveSelectChangeUpdater>(*voices_, job);
}

void CoreModelServer::initWaveNumberChange(JobReceiver& job)
{
    if (!waveNumberChange)
        waveNumberChange = std::make_unique<WaveNumberChangeUpdater>(*voices_, job);
}

// Works from the system model, not from the additional model that most change updaters use.
void CoreModelServer::initMetronomeChange(JobReceiver& job)
{
    if (!metronomeChange)
        metronomeChange = std::make_unique<MetronomeChangeUpdater>(*system_, job);
}

// Has to come after initProgramChange. A port passed earlier reaches neither updater and is not
// remembered for later.
void CoreModelServer::initMmsEventPort(EvtSrv::EventPort* port, unsigned int clientIndex)
{
    if (programChange)
        programChange->initMmsEventPort(port, clientIndex);
    if (partProgramChange)
        partProgramChange->initMmsEventPort(port, clientIndex);
}

} // namespace CMA
