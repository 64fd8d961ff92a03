#pragma once
// The change updaters: a leaf written anywhere (an edit, received SysEx, a client) runs a job or changes a
// device state. The core model server makes them and switches them; each watches its arrays from its
// construction to its destruction. Jobs are held, never owned.

#include <initializer_list>
#include <utility>

#include "cma/cma_export.h"
#include "message/TriggerUpdater.h"

namespace CMA
{

class AdditionalParameterModel;
class GeneralStateManagementTool;
class JobReceiver;
class MasterParameterModel;
class MultiParameterModel;
class SystemParameterModel;
class VoiceParameterModel;
class VoiceParameterModelMap;

// Runs a job's event directly: the cells (u8, u16 or u32 by their width), no operation cell, a reply that is
// not read.
struct JobCell
{
    unsigned int value;
    unsigned char width;
};
CMA_EXPORT void runJobDirectly(JobReceiver& job, std::initializer_list<JobCell> cells);

// The first leaf of an additional node's array runs the job with u8 (value).
class CMA_EXPORT FirstLeafChangeUpdater : public WatchingUpdater<unsigned char>
{
public:
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

protected:
    FirstLeafChangeUpdater(ModelSrv::ModelParameters<unsigned char>& leaves, JobReceiver& job);

private:
    JobReceiver& job_;
    ModelSrv::LeafSet leaves_;
};

// "Control Template Number" of the additional remote node.
class CMA_EXPORT RemoteChangeUpdater : public FirstLeafChangeUpdater
{
public:
    RemoteChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                        GeneralStateManagementTool& state);
};

// "Program Number" of the additional master node.
class CMA_EXPORT MasterChangeUpdater : public FirstLeafChangeUpdater
{
public:
    MasterChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                        GeneralStateManagementTool& state);
};

// Master common "Program Number" selects the voice or performance (bank from the master) or the multi of the
// general mode; "Mode Change" 0, 1 and 3 ask for the voice, performance and multi mode.
class CMA_EXPORT MasterProgramChangeUpdater : public WatchingUpdater<unsigned char, ClientPortTriggerUpdater>
{
public:
    MasterProgramChangeUpdater(MasterParameterModel& master, AdditionalParameterModel& additional,
                               GeneralStateManagementTool& state);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    MasterParameterModel& master_;
    AdditionalParameterModel& additional_;
    GeneralStateManagementTool& state_;
    ModelSrv::LeafSet leaves_;
};

// "Program Number" of the additional performance node: u32 ((LSB - 0x40) << 7 & 0x7FFF80) + program, u8 1.
class CMA_EXPORT PerformanceChangeUpdater : public WatchingUpdater<unsigned char>
{
public:
    PerformanceChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                             GeneralStateManagementTool& state);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    AdditionalParameterModel& additional_;
    JobReceiver& job_;
    ModelSrv::LeafSet leaves_;
};

// "Program Number" of the additional multi (or demo) node: u32 (value), u8 1.
class CMA_EXPORT MultiChangeUpdater : public WatchingUpdater<unsigned char>
{
public:
    MultiChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                       GeneralStateManagementTool& state);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

protected:
    MultiChangeUpdater(ModelSrv::ModelParameters<unsigned char>& leaves, JobReceiver& job);

private:
    JobReceiver& job_;
    ModelSrv::LeafSet leaves_;
};

class CMA_EXPORT DemoChangeUpdater : public MultiChangeUpdater
{
public:
    DemoChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job,
                      GeneralStateManagementTool& state);
};

// "Program Number" of the additional voice node in the voice mode: the voice (bank from the node) into part
// 0, or, once the client "Port_CmaToMms" is known, a postponed reflect sent to it.
class CMA_EXPORT ProgramChangeUpdater : public WatchingUpdater<unsigned char, ClientPortTriggerUpdater>
{
public:
    ProgramChangeUpdater(MultiParameterModel& multi, AdditionalParameterModel& additional, JobReceiver& job,
                         GeneralStateManagementTool& state);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    AdditionalParameterModel& additional_;
    JobReceiver& job_;
    GeneralStateManagementTool& state_;
    ModelSrv::LeafSet leaves_;
};

// "Program Number" of a multi part's voice selection in the performance and multi modes: that voice into the
// part.
class CMA_EXPORT PartProgramChangeUpdater : public WatchingUpdater<unsigned char, ClientPortTriggerUpdater>
{
public:
    PartProgramChangeUpdater(MultiParameterModel& multi, AdditionalParameterModel& additional,
                             JobReceiver& job, GeneralStateManagementTool& state);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    JobReceiver& job_;
    GeneralStateManagementTool& state_;
    ModelSrv::LeafSet leaves_;
};

// "Wave Select" of any element of any part voice: the element's waveform reflected. It hears of that leaf
// only.
class CMA_EXPORT WaveSelectChangeUpdater : public WatchingUpdater<unsigned char>
{
public:
    WaveSelectChangeUpdater(VoiceParameterModelMap& voices, JobReceiver& job);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    JobReceiver& job_;
    ModelSrv::LeafSet leaves_;
};

// "Wave Number" of any element of any part voice.
class CMA_EXPORT WaveNumberChangeUpdater : public WatchingUpdater<unsigned short>
{
public:
    WaveNumberChangeUpdater(VoiceParameterModelMap& voices, JobReceiver& job);
    void exec(ModelSrv::ModelPart* part, const unsigned short& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    JobReceiver& job_;
    ModelSrv::LeafSet leaves_;
};

// The type leaf of every voice model: "Number of Element" back to the type's initial value (8 normal, 73
// drum), without telling its updaters.
class CMA_EXPORT VoiceTypeChangeUpdater : public TriggerUpdater<unsigned char>
{
public:
    VoiceTypeChangeUpdater() = default;
    // Watches the voice models of parts 0 to `last` that the map holds.
    VoiceTypeChangeUpdater(VoiceParameterModelMap& voices, unsigned short last);
    ~VoiceTypeChangeUpdater() override;
    // Watches one more voice model; a model already watched is left as it is.
    void subscribe(VoiceParameterModel& voice);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;

private:
    std::vector<VoiceParameterModel*> voices_;
};

// "Click Type" of the system sequencer: the content FF/00/value as the metronome (part 16).
class CMA_EXPORT MetronomeChangeUpdater : public WatchingUpdater<unsigned char>
{
public:
    MetronomeChangeUpdater(SystemParameterModel& system, JobReceiver& job);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    JobReceiver& job_;
    ModelSrv::LeafSet leaves_;
};

} // namespace CMA
