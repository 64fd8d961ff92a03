#pragma once

#include "cma/CustomModelRoot.h"
#include "cma/EffectNode.h"
#include "cma/ModelParams.h"
#include "cma/ParamTable.h"
#include "cma/SystemModelTables.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNodeArray.h"

namespace EvtSrv
{
class EventPortManager;
}

namespace CMA
{

// The system model's size: a count the model does not read, audio-input parts, A/D insertion blocks, micro
// tunings, quick setups ({0, 2, 2, 8, 3} in the editor core).
struct SystemModelSpec
{
    unsigned short reserved;
    unsigned short audioInputPartSum;
    unsigned short adInsertionBlockSum;
    unsigned short microTuningSum;
    unsigned short quickSetupSum;
};

// System "param8": the MIDI channels take listed values only, and a performance-creator program stays below
// the program count of the bank stored beside it.
class CMA_EXPORT SystemParam8SpecInterface
    : public ParamSpecInterface<unsigned char, &systemParam8Spec, systemParam8Count>
{
public:
    unsigned int sum(unsigned short index) override;
    const char* nameFromIndex(unsigned short index, unsigned char selector, unsigned char format,
                              unsigned int position) override;
    unsigned char valueFromIndex(unsigned short index, unsigned int position) override;
    unsigned int indexFromValue(unsigned short index, const unsigned char& value) override;
    bool correct(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char increase(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char decrease(Leaves& leaves, unsigned short index, unsigned char& value) override;
};

// Audio-input part "param8": the output select list depends on the part (0 A/D input, 1 zNet input).
class CMA_EXPORT SystemAudioInputPartParam8SpecInterface
    : public ParamSpecInterface<unsigned char, &systemAudioInputPartParam8Spec,
                                systemAudioInputPartParam8Count>
{
public:
    void init(Leaves* leaves) override { leaves_ = leaves; }
    unsigned int sum(unsigned short index) override;
    unsigned char maximum(unsigned short index) override;
    const char* nameFromIndex(unsigned short index, unsigned char selector, unsigned char format,
                              unsigned int position) override;
    unsigned char valueFromIndex(unsigned short index, unsigned int position) override;
    unsigned int indexFromValue(unsigned short index, const unsigned char& value) override;
    bool correct(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char increase(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char decrease(Leaves& leaves, unsigned short index, unsigned char& value) override;

private:
    unsigned short partId();
    Leaves* leaves_ = nullptr;
};

// Sequencer "param8": the click output select takes listed values only.
class CMA_EXPORT SystemSeqParam8SpecInterface
    : public ParamSpecInterface<unsigned char, &systemSeqParam8Spec, systemSeqParam8Count>
{
public:
    unsigned int sum(unsigned short index) override;
    const char* nameFromIndex(unsigned short index, unsigned char selector, unsigned char format,
                              unsigned int position) override;
    unsigned char valueFromIndex(unsigned short index, unsigned int position) override;
    unsigned int indexFromValue(unsigned short index, const unsigned char& value) override;
    bool correct(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char increase(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char decrease(Leaves& leaves, unsigned short index, unsigned char& value) override;
};

// SystemParameterModel: the instrument's system memory: global settings, the audio-input parts, the A/D
// insertion effect, master EQ and master effect, the user micro tunings, the sequencer settings, the quick
// setups and the remote (DAW control) settings.
//
// Ownership: the core model server builds and owns the live one; the jobs, the content converter and clients
// build their own. The model owns its nodes; it is built unstarted and started by its owner.
// Threads: no lock; callers must not change it from two threads at once.
// Failures: a value-list parameter written with an unlisted value is dropped (the write still succeeds);
// other out-of-range values are clamped.
class CMA_EXPORT SystemParameterModel : public CustomModelRoot
{
public:
    class CMA_EXPORT SystemNode : public ModelSrv::ModelNode
    {
    public:
        SystemNode(ModelSrv::ModelPart* parent, const char* name);
        ~SystemNode() override;
        void initialize(bool force);

        ModelSrv::ModelLeafString<257> autoloadPath;
        SystemParam8SpecInterface spec8;
        ModelParams<unsigned char> param8;
        ParamSpecInterface<unsigned short, &systemParam16Spec, systemParam16Count> spec16;
        ModelParams<unsigned short> param16;
    };

    class CMA_EXPORT AudioInputPartNode : public ModelSrv::ModelNode
    {
    public:
        AudioInputPartNode(ModelSrv::ModelPart* parent, const char* name);
        ~AudioInputPartNode() override;
        void initialize(bool force);

        SystemAudioInputPartParam8SpecInterface spec;
        ModelParams<unsigned char> param8;
    };

    class CMA_EXPORT MicroTuningNode : public ModelSrv::ModelNode
    {
    public:
        MicroTuningNode(ModelSrv::ModelPart* parent, const char* name);
        ~MicroTuningNode() override;
        void initialize(bool force);

        ModelLeafStr<21> name;
        ParamSpecInterface<unsigned char, &systemMicroTuningParam8Spec, systemMicroTuningParam8Count> spec;
        ModelParams<unsigned char> param8;
    };

    class CMA_EXPORT SequencerNode : public ModelSrv::ModelNode
    {
    public:
        SequencerNode(ModelSrv::ModelPart* parent, const char* name);
        ~SequencerNode() override;
        void initialize(bool force);

        SystemSeqParam8SpecInterface spec;
        ModelParams<unsigned char> param8;
    };

    class CMA_EXPORT QuickSetupNode : public ModelSrv::ModelNode
    {
    public:
        // The initial values of quick setups 0..2 come from their own tables.
        class CMA_EXPORT ExceptionalParam8 : public ModelParams<unsigned char>
        {
        public:
            ExceptionalParam8(Spec& spec, QuickSetupNode& node, const char* name);
            ~ExceptionalParam8() override;
            unsigned char initial() override;

        private:
            QuickSetupNode& node_;
        };

        QuickSetupNode(ModelSrv::ModelPart* parent, const char* name);
        ~QuickSetupNode() override;
        void initialize(bool force);

        ModelSrv::ModelLeafString<9> name;
        ParamSpecInterface<unsigned char, &systemQuickSetupParam8Spec, systemQuickSetupParam8Count> spec;
        ExceptionalParam8 param8;
    };

    class CMA_EXPORT RemoteNode : public ModelSrv::ModelNode
    {
    public:
        RemoteNode(ModelSrv::ModelPart* parent, const char* name);
        ~RemoteNode() override;
        void initialize(bool force);

        ParamSpecInterface<unsigned char, &systemRemoteParam8Spec, systemRemoteParam8Count> spec;
        ModelParams<unsigned char> param8;
    };

    SystemParameterModel(EvtSrv::EventPortManager* manager, const SystemModelSpec& spec);
    ~SystemParameterModel() override;

    void initialize(bool force);
    void enableUpdate(bool on);
    void enableUpdateForVoiceMode(bool on);

    AudioInputPartNode* audioInputPart(unsigned short id) { return audioInputParts.getElement(id); }
    MicroTuningNode* microTuning(unsigned short id) { return microTunings.getElement(id); }
    QuickSetupNode* quickSetup(unsigned short id) { return quickSetups.getElement(id); }
    unsigned short getAudioInputPartSum() const { return audioInputPartSum_; }
    unsigned short getMicroTuningSum() const { return microTuningSum_; }
    unsigned short getQuickSetupSum() const { return quickSetupSum_; }

    SystemNode system;
    ModelSrv::ModelNodeArray<AudioInputPartNode, 0> audioInputParts;
    ADInsertionNode adInsertion;
    MasterEqNode masterEq;
    MasterEffectNode masterEffect;
    ModelSrv::ModelNodeArray<MicroTuningNode, 0> microTunings;
    SequencerNode sequencer;
    ModelSrv::ModelNodeArray<QuickSetupNode, 0> quickSetups;
    RemoteNode remote;

private:
    unsigned short audioInputPartSum_;
    unsigned short microTuningSum_;
    unsigned short quickSetupSum_;
};

} // namespace CMA
