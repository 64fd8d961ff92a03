#pragma once

#include "cma/CustomModelRoot.h"
#include "cma/EffectNode.h"
#include "cma/ModelParams.h"
#include "cma/MultiModelTables.h"
#include "cma/ParamTable.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelNodeArray.h"

namespace EvtSrv
{
class EventPortManager;
}

namespace CMA
{

// The multi's size: parts, audio-input parts, audio-input insertion blocks ({16, 2, 2} in the editor core).
struct MultiModelSpec
{
    unsigned short partSum;
    unsigned short audioInputPartSum;
    unsigned short audioInputInsertionBlockSum;
};

// Common "param8": the sub-category's maximum follows the main category (leaf 0).
class CMA_EXPORT MultiCommonParam8SpecInterface
    : public ParamSpecInterface<unsigned char, &multiCommonParam8Spec, multiCommonParam8Count>
{
public:
    void init(Leaves* leaves) override { leaves_ = leaves; }
    unsigned int sum(unsigned short index) override;
    unsigned char maximum(unsigned short index) override;

private:
    Leaves* leaves_ = nullptr;
};

// Part "voice": the program number shown with its bank letter when a unit is asked for.
class CMA_EXPORT PartVoiceSpecInterface
    : public ParamSpecInterface<unsigned char, &multiPartVoiceSpec, multiPartVoiceCount>
{
public:
    const char* nameFromIndex(unsigned short index, unsigned char selector, unsigned char format,
                              unsigned int position) override;
};

// Part "param8": receive channel and output select take values from their lists only; the output select's
// last name depends on whether the part plays a drum voice.
class CMA_EXPORT PartParam8SpecInterface
    : public ParamSpecInterface<unsigned char, &multiPartParam8Spec, multiPartParam8Count>
{
public:
    void init(Leaves* leaves) override { leaves_ = leaves; }
    unsigned int sum(unsigned short index) override;
    const char* nameFromIndex(unsigned short index, unsigned char selector, unsigned char format,
                              unsigned int position) override;
    unsigned int indexFromValue(unsigned short index, const unsigned char& value) override;
    unsigned char valueFromIndex(unsigned short index, unsigned int position) override;
    bool correct(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char increase(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char decrease(Leaves& leaves, unsigned short index, unsigned char& value) override;
    // 1 when the part's bank is a drum bank (3F/20, 3F/28, 7F/00), else 0.
    unsigned char voiceType();

private:
    Leaves* leaves_ = nullptr;
};

// Audio-input part "param8": the output select list depends on the part (A/D input or zNet input).
class CMA_EXPORT AudioInputPartParam8SpecInterface
    : public ParamSpecInterface<unsigned char, &audioInputPartParam8Spec, audioInputPartParam8Count>
{
public:
    void init(Leaves* leaves) override { leaves_ = leaves; }
    unsigned int sum(unsigned short index) override;
    unsigned char maximum(unsigned short index) override;
    const char* nameFromIndex(unsigned short index, unsigned char selector, unsigned char format,
                              unsigned int position) override;
    unsigned int indexFromValue(unsigned short index, const unsigned char& value) override;
    unsigned char valueFromIndex(unsigned short index, unsigned int position) override;
    bool correct(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char increase(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char decrease(Leaves& leaves, unsigned short index, unsigned char& value) override;

private:
    unsigned short partPosition();
    Leaves* leaves_ = nullptr;
};

// MultiParameterModel: the editor's copy of the instrument's multi edit buffer: common settings and name, the
// multi's reverb, chorus, master EQ and master effect, the audio input's insertion blocks, the parts (voice
// selection, part EQ, part parameters) and the audio-input parts. Beside the tree it keeps the rules that tie
// a part's voice selection to the voice banks and the rule that at most eight insertion switches are on at a
// time (counted over the parts and the A/D input part).
//
// Ownership: the core model server builds one and owns it; the model owns its nodes. It is built unstarted
// and its owner starts it (as an in-process server in the editor) before writing values. Threads: no lock;
// callers must not change it from two threads at once (the insertion count relies on it). Failures: values
// outside a value list are dropped, switch writes beyond the eighth are stored as off; writes answer the
// framework's result codes.
class CMA_EXPORT MultiParameterModel : public CustomModelRoot
{
public:
    class CMA_EXPORT CommonNode : public ModelSrv::ModelNode
    {
    public:
        CommonNode(ModelSrv::ModelPart* parent, const char* name);
        ~CommonNode() override;
        void initialize(bool force);

        ModelLeafStr<21> name;
        MultiCommonParam8SpecInterface spec;
        ModelParams<unsigned char> param8;
    };

    class CMA_EXPORT PartNode : public ModelSrv::ModelNode
    {
    public:
        class CMA_EXPORT EqNode : public ModelSrv::ModelNode
        {
        public:
            EqNode(ModelSrv::ModelPart* parent, const char* name);
            ~EqNode() override;
            void initialize(bool force);

            ParamSpecInterface<unsigned char, &multiPartEqParam8Spec, multiPartEqParam8Count> spec;
            ModelParams<unsigned char> param8;
        };

        // Part parameters: the insertion switch keeps the multi's count of switches that are on; the
        // receive channel and insertion switch start from the part's position.
        class CMA_EXPORT ExceptionalParam8 : public ModelParams<unsigned char>
        {
        public:
            ExceptionalParam8(Spec& spec, PartNode& part, const char* name);
            ~ExceptionalParam8() override;
            bool correctMemoryChild(void* element, unsigned short index) override;
            unsigned char initial() override;
            unsigned char getInsCount();
            void incInsCount();
            void decInsCount();

        private:
            PartNode& part_;
        };

        PartNode(ModelSrv::ModelPart* parent, const char* name);
        ~PartNode() override;
        void initialize(bool force);

        unsigned short currentBankSelectIndx(unsigned short& count, bool withMixing);
        bool incrementBankSelect(bool withMixing, bool clampProgram);
        bool decrementBankSelect(bool withMixing, bool clampProgram);
        bool incrementProgramNumber(unsigned char& msb, unsigned char& lsb, unsigned char& program,
                                    unsigned short step, bool withMixing, bool crossBanks);
        bool decrementProgramNumber(unsigned char& msb, unsigned char& lsb, unsigned char& program,
                                    unsigned short step, bool withMixing, bool crossBanks);
        bool incrementProgramNumber(unsigned short step, bool withMixing, bool crossBanks);
        bool decrementProgramNumber(unsigned short step, bool withMixing, bool crossBanks);
        bool correctBankSelAndProgramNum(unsigned char& msb, unsigned char& lsb, unsigned char& program,
                                         bool withMixing);

        MultiParameterModel* model();
        unsigned short position() { return getId(); }

        PartVoiceSpecInterface voiceSpec;
        ModelParams<unsigned char> voice;
        EqNode eq;
        PartParam8SpecInterface spec;
        ExceptionalParam8 param8;

    private:
        bool writeSelection(unsigned short bank, unsigned char program);
    };

    class CMA_EXPORT AudioInputPartNode : public ModelSrv::ModelNode
    {
    public:
        class CMA_EXPORT ExceptionalParam8 : public ModelParams<unsigned char>
        {
        public:
            ExceptionalParam8(Spec& spec, AudioInputPartNode& part, const char* name);
            ~ExceptionalParam8() override;
            bool correctMemoryChild(void* element, unsigned short index) override;
            unsigned char getInsCount();
            void incInsCount();
            void decInsCount();

        private:
            AudioInputPartNode& part_;
        };

        AudioInputPartNode(ModelSrv::ModelPart* parent, const char* name);
        ~AudioInputPartNode() override;
        void initialize(bool force);

        MultiParameterModel* model();
        unsigned short position() { return getId(); }

        AudioInputPartParam8SpecInterface spec;
        ExceptionalParam8 param8;
    };

    MultiParameterModel(EvtSrv::EventPortManager* manager, const MultiModelSpec& spec);
    ~MultiParameterModel() override;

    void initialize(bool force);
    void insertionSwitchAllOff();
    void enableUpdate(bool on);
    void enableReflect(bool on);

    // Bank lookups over the voice bank table (16 banks, 17 with the mixing-voice bank) and the multi banks.
    static bool checkBankSelect(unsigned char msb, unsigned char lsb, bool withMixing);
    static bool getBankSelectIndx(unsigned char msb, unsigned char lsb, unsigned short& index,
                                  unsigned short& count, bool withMixing);
    static bool getBankSelectMsbLsb(unsigned char& msb, unsigned char& lsb, unsigned short index,
                                    bool withMixing);
    static bool checkPerfBankSelect(unsigned char msb, unsigned char lsb);
    static bool getPerfBankSelectIndx(unsigned char msb, unsigned char lsb, unsigned short& index,
                                      unsigned short& count);
    static bool getPerfBankSelectMsbLsb(unsigned char& msb, unsigned char& lsb, unsigned short index);

    // The part at a position, or null past the last one.
    PartNode* part(unsigned short position) { return parts.getElement(position); }
    AudioInputPartNode* audioInputPart(unsigned short position)
    {
        return audioInputParts.getElement(position);
    }

    unsigned short getPartSum() const { return partSum_; }
    unsigned short getAudioInputPartSum() const { return audioInputPartSum_; }
    unsigned short getAudioInputInsertionBlockSum() const { return insertionBlockSum_; }
    unsigned char getInsertionCount() const { return insertionCount_; }

    CommonNode common;
    ReverbNode reverb;
    ChorusNode chorus;
    ADInsertionNode adInsertion;
    MasterEqNode masterEq;
    MasterEffectNode masterEffect;
    ModelSrv::ModelNodeArray<PartNode, 0u> parts;
    ModelSrv::ModelNodeArray<AudioInputPartNode, 0u> audioInputParts;

private:
    friend class PartNode::ExceptionalParam8;
    friend class AudioInputPartNode::ExceptionalParam8;

    unsigned short partSum_;
    unsigned short audioInputPartSum_;
    unsigned short insertionBlockSum_;
    unsigned char insertionCount_ = 0;
};

} // namespace CMA
