/*
 * A core model whose parts come into being on demand. Each getter makes its model on the first
 * call, starts it, keeps it and returns the same pointer afterwards, so a job pays only for what
 * it touches. The object owns these models, and the destructor stops and releases those that were
 * made. The constructors only store the event port manager, the specification with its sizes, and
 * a void state.
 */
#include "jobs/TemporaryCoreModel.h"

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "message/ChangeUpdaters.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/TgTables.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace temporary_core_model
{

constexpr unsigned short insertionSwitchLeaf = 54;

// Hands the same pointer back, so the getters can create, start and keep a model in one
// assignment. The result of the start is not checked.
template <class Model> Model* started(Model* model)
{
    (void)model->startAsLocalServer("", false);
    return model;
}

template <class Model> void stopAndRelease(Model*& model)
{
    // Models that were never asked for are still null here, which lets the destructor pass each of
    // them without a check.
    if (model == nullptr)
        return;
    // releaseModel takes the root type, so the typed pointer is cleared separately; it is a
    // reference to the member, which therefore does not dangle.
    ModelSrv::ModelRoot* root = model;
    (void)root->stop(true);
    ModelSrv::ModelRoot::releaseModel(root);
    model = nullptr;
}

} // namespace temporary_core_model
using temporary_core_model::started;

const CoreModelSpec TemporaryCoreModel::defaultSpec{{1, 1, 2},       {1, 2, 1}, {1, 2, 1}, {1, 1, 1},
                                                    {1, 1, 2, 1, 1}, {4},       {12},      0};

// Differs from the base specification in two numbers: 73 instead of 1 at the end of the second
// group, and 0 instead of 1 at the start of the fifth.
const CoreModelSpec TemporaryCoreModelStateVoice::defaultSpec{
    {1, 1, 2}, {1, 2, 73}, {1, 2, 1}, {1, 1, 1}, {0, 1, 2, 1, 1}, {4}, {12}, 0};

TemporaryCoreModel::TemporaryCoreModel(EvtSrv::EventPortManager* manager)
    : TemporaryCoreModel(manager, defaultSpec)
{
}

TemporaryCoreModel::TemporaryCoreModel(EvtSrv::EventPortManager* manager, const CoreModelSpec& spec)
    : manager_(manager), spec_(spec), state_(StmcSrv::StateTyp_Void)
{
}

TemporaryCoreModel::~TemporaryCoreModel()
{
    // The insertion tool goes before the models.
    insUnitTool_.reset();
    temporary_core_model::stopAndRelease(additional_);
    temporary_core_model::stopAndRelease(remote_);
    temporary_core_model::stopAndRelease(master_);
    temporary_core_model::stopAndRelease(system_);
    temporary_core_model::stopAndRelease(arpeggio_);
    temporary_core_model::stopAndRelease(waveform_);
    temporary_core_model::stopAndRelease(metronome_);
    // The updater has been subscribed to voices of the map, so it is destroyed while they still
    // exist.
    voiceTypeChange.reset();
    voices_.reset();
    temporary_core_model::stopAndRelease(multi_);
}

MultiParameterModel* TemporaryCoreModel::multi()
{
    if (multi_ == nullptr)
        multi_ = started(new MultiParameterModel(manager_, spec_.multi));
    return multi_;
}

VoiceParameterModelMap* TemporaryCoreModel::voice()
{
    if (!voices_)
    {
        // Map and updater are made together, so whenever voices_ is set, voiceTypeChange is set as
        // well.
        voices_ = std::make_unique<VoiceParameterModelMap>(manager_, spec_.voice, false);
        voices_->start();
        // The map starts without voices; each voice made later is watched as it comes.
        voiceTypeChange = std::make_unique<VoiceTypeChangeUpdater>();
    }
    return voices_.get();
}

VoiceParameterModel* TemporaryCoreModel::voice(unsigned short part)
{
    // Calling voice() first guarantees that the updater exists before subscribe. A voice taken
    // directly from the map does not pass through this subscription.
    VoiceParameterModel* model = voice()->parts(part);
    if (model != nullptr)
        voiceTypeChange->subscribe(*model);
    return model;
}

VoiceParameterModel* TemporaryCoreModel::metronome()
{
    // A voice model of its own, outside the map, with its own sizes.
    if (metronome_ == nullptr)
        metronome_ = started(
            new VoiceParameterModel(manager_, VoiceParameterModelMap::metronomePart, spec_.metronome));
    return metronome_;
}

WaveParameterModel* TemporaryCoreModel::waveform()
{
    if (waveform_ == nullptr)
        waveform_ = started(new WaveParameterModel(manager_, spec_.waveform));
    return waveform_;
}

ArpeggioParameterModel* TemporaryCoreModel::arpeggio()
{
    if (arpeggio_ == nullptr)
        arpeggio_ = started(new ArpeggioParameterModel(manager_));
    return arpeggio_;
}

SystemParameterModel* TemporaryCoreModel::system()
{
    if (system_ == nullptr)
        system_ = started(new SystemParameterModel(manager_, spec_.system));
    return system_;
}

MasterParameterModel* TemporaryCoreModel::master()
{
    if (master_ == nullptr)
        master_ = started(new MasterParameterModel(manager_, spec_.master));
    return master_;
}

RemoteParameterModel* TemporaryCoreModel::remote()
{
    if (remote_ == nullptr)
        remote_ = started(new RemoteParameterModel(manager_, spec_.remote));
    return remote_;
}

AdditionalParameterModel* TemporaryCoreModel::additional()
{
    if (additional_ == nullptr)
        additional_ = started(new AdditionalParameterModel(manager_));
    return additional_;
}

InsertionUnitManagementTool* TemporaryCoreModel::insUnitTool()
{
    if (insUnitTool_)
        return insUnitTool_.get();
    // The tool is made once and then seeded from the switches as they stand at that moment; later
    // calls return it without looking at the switches again.
    insUnitTool_ = std::make_unique<InsertionUnitManagementTool>(
        tgiEffectInsParamUnitNumber, tgiEffectInsSwitchUnitNumber, CoreModelServer::insertionUnitSum,
        CoreModelServer::insertionUnitFree);
    MultiParameterModel* model = multi();
    for (unsigned short part = 0; part < spec_.multi.partSum; ++part)
    {
        MultiParameterModel::PartNode* node = model->part(part);
        unsigned char on = 0;
        // A part takes a unit only if its node exists, the switch can be read and its value is
        // exactly 1.
        if (node == nullptr ||
            node->param8.get(on, temporary_core_model::insertionSwitchLeaf, false) !=
                ModelSrv::ModelRes_Success ||
            on != 1)
            continue;
        unsigned char unit = 0;
        // Units are handed out in ascending part order until none is free. With parts 0, 2 and 3
        // switched on and two free units, parts 0 and 2 get one and part 3 goes without.
        if (insUnitTool_->seekUnUsed(unit))
            insUnitTool_->use(unit, part);
    }
    return insUnitTool_.get();
}

void TemporaryCoreModel::enableVoiceTypeChange(bool on)
{
    // Before the first call to voice() there is no updater, and the request is dropped rather than
    // remembered.
    if (voiceTypeChange)
        voiceTypeChange->enable(on);
}

void TemporaryCoreModel::changeState(unsigned int state, unsigned int)
{
    // Only the state is recorded; the second argument is ignored and no model is touched.
    state_ = state;
}

TemporaryCoreModelStateVoice::TemporaryCoreModelStateVoice(EvtSrv::EventPortManager* manager)
    : TemporaryCoreModel(manager, defaultSpec)
{
}

TemporaryCoreModelStateVoice::TemporaryCoreModelStateVoice(EvtSrv::EventPortManager* manager,
                                                           const CoreModelSpec& spec)
    : TemporaryCoreModel(manager, spec)
{
}

TemporaryCoreModelStateVoice::~TemporaryCoreModelStateVoice() = default;

} // namespace CMA
