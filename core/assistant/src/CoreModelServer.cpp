/*
 * Builds, serves and tears down the full set of parameter models that the assistant works on. The
 * constructor creates the models from the spec, starts them under fixed names, hands the metronome
 * voice to the voice map, and then sets up system values and insertion units. The enable methods
 * pass one flag to groups of updaters, and some updaters belong to more than one group, so the
 * order of calls decides their final state. Destruction removes the updaters first, while the
 * models they are subscribed to still exist.
 */
#include "assistant/CoreModel.h"

#include "assistant/InsertionUnitManagementTool.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "message/TgTables.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace
{

// Selects the insertion switch among a part's 8-bit leaves; the constructor uses it both to look
// up the initial value and to write it.
constexpr unsigned short insertionSwitchLeaf = 54;

// Takes the pointer by reference and clears it, so a second call on the same pointer does nothing.
// The model is stopped before it is released.
void stopAndRelease(ModelSrv::ModelRoot*& root)
{
    if (root == nullptr)
        return;
    (void)root->stop(true);
    ModelSrv::ModelRoot::releaseModel(root);
    root = nullptr;
}

// A typed pointer cannot bind to ModelRoot*&, so the work is done on a base-class copy and the
// caller's own pointer is cleared here.
template <class Model> void stopAndRelease(Model*& model)
{
    ModelSrv::ModelRoot* root = model;
    // The argument is exactly ModelRoot*, so the non-template overload is chosen and this does not
    // recurse.
    stopAndRelease(root);
    model = nullptr;
}

// Updaters are optional: an empty pointer is skipped rather than treated as an error.
template <class Updater> void enableIfAny(const std::unique_ptr<Updater>& updater, bool on)
{
    if (updater)
        updater->enable(on);
}

} // namespace

// --- CoreModel ---

CoreModel::~CoreModel() = default;

// The base versions ignore the flag, so a core model that has no updaters can take the same calls.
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
    multi_ = new MultiParameterModel(manager, spec.multi);
    voices_ = std::make_unique<VoiceParameterModelMap>(manager, spec.voice, true);
    // Created apart from the map because it is started under its own name; ownership moves to the
    // map further down.
    metronome_ = new VoiceParameterModel(manager, VoiceParameterModelMap::metronomePart, spec.metronome);
    waveform_ = new WaveParameterModel(manager, spec.waveform);
    arpeggio_ = new ArpeggioParameterModel(manager);
    system_ = new SystemParameterModel(manager, spec.system);
    // The live master and remote always have the instrument's zone and controller counts.
    master_ = new MasterParameterModel(manager, MasterModelSpec{masterZoneSum});
    remote_ = new RemoteParameterModel(manager, RemoteModelSpec{remoteControllerSum});
    additional_ = new AdditionalParameterModel(manager);

    // Only the low byte of the field counts: 0x0100 gives false, 0x0101 gives true.
    const bool inProcess = (spec.serveInProcess & 0xFF) != 0;
    // Keeps the choice of server kind in one place for every model started as a ModelRoot; the
    // voice map has its own start calls and repeats the choice below.
    auto start = [inProcess](ModelSrv::ModelRoot* root, const char* name)
    {
        if (inProcess)
            (void)root->startAsLocalServer(name, false);
        else
            (void)root->startAsServer(name, false, nullptr);
    };
    start(multi_, multiParameterModelName);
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
    // Starts from a known state with every switch off; the loop then turns switches on again from
    // their initial values.
    multi_->insertionSwitchAllOff();
    unsigned short given = 0;
    for (unsigned short part = 0; part < multi_->getPartSum(); ++part)
    {
        ModelParams<unsigned char>& leaves = multi_->part(part)->param8;
        // initial() takes no index, so the leaf has to be selected through currentElement first.
        leaves.currentElement = insertionSwitchLeaf;
        const unsigned char on = leaves.initial();
        (void)leaves.set(on, insertionSwitchLeaf, true);
        // Units are handed out in part order. With initial values 1, 0, 1 and at least two units,
        // unit 0 goes to part 0 and unit 1 to part 2. When the units run out, a part still gets
        // its switch value but no unit.
        if (on == 1 && given < insertionUnitSum)
        {
            insUnitTool_->use(static_cast<unsigned char>(given), part);
            ++given;
        }
    }

    additional_->initialize(false);
}

CoreModelServer::~CoreModelServer()
{
    deleteUpdaters();
    insUnitTool_.reset();
    stopAndRelease(additional_);
    stopAndRelease(remote_);
    stopAndRelease(master_);
    stopAndRelease(system_);
    stopAndRelease(arpeggio_);
    stopAndRelease(waveform_);
    // The map stops and releases its part voices and the metronome.
    voices_.reset();
    // Only cleared, because the map has already released it; releasing it here would free it
    // twice.
    metronome_ = nullptr;
    stopAndRelease(multi_);
}

// Resetting an empty pointer has no effect, so this may be called again or before any updater is
// set.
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

// Also switches the two multi correction updaters, so it overrides an earlier call to their own
// enable methods.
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

// Covers the voice common correction as well, which enableVoiceCommonParamCorrect also controls;
// the later call wins.
void CoreModelServer::enableProgramChange(bool on)
{
    enableIfAny(programChange, on);
    enableIfAny(partProgramChange, on);
    enableIfAny(voiceCommonCorrect, on);
}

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

// The master EQ updater is shared with enableSystemParamCorrect. Calling this with false and then
// that one with true leaves masterEqCorrect on and multiCommonCorrect off.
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

void CoreModelServer::enableCurrentNumberParamCorrect(bool on)
{
    enableIfAny(addVoiceCorrect, on);
    enableIfAny(addMultiCorrect, on);
    enableIfAny(addPerfCorrect, on);
    enableIfAny(addMasterCorrect, on);
}

// Just records the state; the second argument is not used.
void CoreModelServer::changeState(unsigned int state, unsigned int)
{
    state_ = state;
}

// Of the updaters, the two for program changes are the ones given the port, each if it exists.
void CoreModelServer::initMmsEventPort(EvtSrv::EventPort* port, unsigned int clientIndex)
{
    if (programChange)
        programChange->initMmsEventPort(port, clientIndex);
    if (partProgramChange)
        partProgramChange->initMmsEventPort(port, clientIndex);
}

} // namespace CMA
