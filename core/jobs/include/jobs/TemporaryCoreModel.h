#pragma once

#include <memory>

#include "cma/cma_export.h"
#include "message/CoreModel.h"

namespace CMA
{

class VoiceTypeChangeUpdater;

// TemporaryCoreModel: a scratch set of models for data that must not reach the live models at once
// (content to compare, search candidates, received bulk data). Each model is made on the first call of its
// accessor and served in process under an empty name; `voice ()` makes the voice-model map without voices,
// and `voice (n)` makes part n's voice alone. The insertion unit tool gives the lowest free unit to each part
// of its CoreModelSpec whose insertion switch is on. A voice type change resets the voice's "Number of
// Element" as on the live set; `enableVoiceTypeChange` switches that, the other updater switches do nothing
// here.
// Ownership: the set owns what it made. Threads: no lock; one job at a time.
class CMA_EXPORT TemporaryCoreModel : public CoreModel
{
public:
    // Multi 1, 1, 2; voice 1, 2, 1; metronome 1, 2, 1; waveform 1, 1, 1; system 1, 1, 2, 1, 1; master 4;
    // remote 12.
    static const CoreModelSpec defaultSpec;

    explicit TemporaryCoreModel(EvtSrv::EventPortManager* manager);
    TemporaryCoreModel(EvtSrv::EventPortManager* manager, const CoreModelSpec& spec);
    ~TemporaryCoreModel() override;
    TemporaryCoreModel(const TemporaryCoreModel&) = delete;
    TemporaryCoreModel& operator=(const TemporaryCoreModel&) = delete;

    MultiParameterModel* multi() override;
    VoiceParameterModelMap* voice() override;
    VoiceParameterModel* voice(unsigned short part) override;
    VoiceParameterModel* metronome() override;
    WaveParameterModel* waveform() override;
    ArpeggioParameterModel* arpeggio() override;
    SystemParameterModel* system() override;
    MasterParameterModel* master() override;
    RemoteParameterModel* remote() override;
    AdditionalParameterModel* additional() override;
    InsertionUnitManagementTool* insUnitTool() override;

    void enableVoiceTypeChange(bool on) override;
    void changeState(unsigned int state, unsigned int argument) override;
    unsigned int currentState() override { return state_; }

    const CoreModelSpec& spec() const { return spec_; }

protected:
    std::unique_ptr<VoiceTypeChangeUpdater> voiceTypeChange;

private:
    MultiParameterModel* multi_ = nullptr;
    std::unique_ptr<VoiceParameterModelMap> voices_;
    VoiceParameterModel* metronome_ = nullptr;
    WaveParameterModel* waveform_ = nullptr;
    ArpeggioParameterModel* arpeggio_ = nullptr;
    SystemParameterModel* system_ = nullptr;
    MasterParameterModel* master_ = nullptr;
    RemoteParameterModel* remote_ = nullptr;
    AdditionalParameterModel* additional_ = nullptr;
    std::unique_ptr<InsertionUnitManagementTool> insUnitTool_;
    EvtSrv::EventPortManager* manager_;
    CoreModelSpec spec_;
    unsigned int state_;
};

// A temporary set sized for a voice with all its elements: voice 1, 2, 73; system 0, 1, 2, 1, 1.
class CMA_EXPORT TemporaryCoreModelStateVoice : public TemporaryCoreModel
{
public:
    static const CoreModelSpec defaultSpec;

    explicit TemporaryCoreModelStateVoice(EvtSrv::EventPortManager* manager);
    TemporaryCoreModelStateVoice(EvtSrv::EventPortManager* manager, const CoreModelSpec& spec);
    ~TemporaryCoreModelStateVoice() override;
};

} // namespace CMA
