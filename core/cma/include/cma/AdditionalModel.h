#pragma once

#include "cma/AdditionalModelTables.h"
#include "cma/CustomModelRoot.h"
#include "cma/ModelParams.h"
#include "cma/ParamTable.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNodeArray.h"

namespace EvtSrv
{
class EventPortManager;
}

namespace CMA
{

// A node with one "param8" array over a plain table; the additional model's simple nodes are made of it.
template <auto Table, unsigned short N> class PlainParam8Node : public ModelSrv::ModelNode
{
public:
    PlainParam8Node(ModelSrv::ModelPart* parent, const char* name)
        : ModelSrv::ModelNode(parent, name), spec(), param8(spec, this, "param8")
    {
    }
    ~PlainParam8Node() override = default;

    void initialize(bool force)
    {
        for (unsigned short i = 0; i < N; ++i)
        {
            param8.currentElement = i;
            const unsigned char value = param8.initial();
            (void)param8.set(value, i, force);
        }
    }
    void enableUpdate(bool on) { param8.setUpdate(on); }

    ParamSpecInterface<unsigned char, Table, N> spec;
    ModelParams<unsigned char> param8;
};

// "param8" of the common node and of each part: "Mode Edit/Compare" (leaf 2) moves between 0 and 2 only
// through 1; a direct change between them is dropped.
class CMA_EXPORT ModeEditCompareParam8 : public ModelParams<unsigned char>
{
public:
    using ModelParams<unsigned char>::ModelParams;
    ~ModeEditCompareParam8() override;
    bool correctMemoryChild(void* element, unsigned short index) override;
    // Sets every leaf to its initial value, passing a mode of 2 through 1 first.
    void initializeLeaves(bool force);
};

// AdditionalParameterModel: the instrument's operating state that the editor and the instrument exchange
// (selected part and element, edit and compare modes, mutes and solos, current voice, performance and multi
// selections, backups kept while in the master mode, remote template, utility and system switches, the
// modelled-effect monitors, effect bypasses, dialog results, tempo, favourite flags). One node per area.
//
// Ownership: one live model owned by the core model server; temporary and client copies by their owners.
// Threads: no lock; callers must not change it from two threads at once.
// Failures: out-of-range values are clamped; a direct change of an edit/compare mode between 0 and 2 is
// dropped; bank and program operations answer false when nothing could change.
class CMA_EXPORT AdditionalParameterModel : public CustomModelRoot
{
public:
    class CMA_EXPORT CommonNode : public ModelSrv::ModelNode
    {
    public:
        using ExceptionalParam8 = ModeEditCompareParam8;
        CommonNode(ModelSrv::ModelPart* parent, const char* name);
        ~CommonNode() override;
        void initialize(bool force);

        ParamSpecInterface<unsigned char, &ADD::commonParam8Spec, ADD::commonParam8Count> spec;
        ExceptionalParam8 param8;
    };

    class CMA_EXPORT PartNode : public ModelSrv::ModelNode
    {
    public:
        using ExceptionalParam8 = ModeEditCompareParam8;
        class CMA_EXPORT ElementNode
            : public PlainParam8Node<&ADD::elementParam8Spec, ADD::elementParam8Count>
        {
        public:
            using PlainParam8Node::PlainParam8Node;
            ~ElementNode() override;
        };

        PartNode(ModelSrv::ModelPart* parent, const char* name);
        ~PartNode() override;
        void initialize(bool force);

        ParamSpecInterface<unsigned char, &ADD::partParam8Spec, ADD::partParam8Count> spec;
        ExceptionalParam8 param8;
        ModelSrv::ModelNodeArray<ElementNode, 8> elements;
    };

    // Voice and performance selections: bank select, program and current number, with the bank and program
    // rules of the instrument's voice banks (16) and performance banks (4).
    class CMA_EXPORT VoiceNode : public PlainParam8Node<&ADD::voiceParam8Spec, ADD::voiceParam8Count>
    {
    public:
        VoiceNode(ModelSrv::ModelPart* parent, const char* name);
        ~VoiceNode() override;

        // The first part and its elements (the voice being edited in the voice mode); set by the model.
        PartNode* firstPart = nullptr;
        ModelSrv::ModelNodeArray<PartNode::ElementNode, 8>* firstPartElements = nullptr;

        unsigned short currentBankSelectIndx(unsigned short& count);
        bool correctBankSelAndProgramNum(unsigned char& msb, unsigned char& lsb, unsigned char& program);
        bool incrementBankSelect(bool adjustProgram);
        bool decrementBankSelect(bool adjustProgram);
        bool incrementProgramNumber(unsigned char& msb, unsigned char& lsb, unsigned char& program,
                                    unsigned short step, bool crossBanks);
        bool decrementProgramNumber(unsigned char& msb, unsigned char& lsb, unsigned char& program,
                                    unsigned short step, bool crossBanks);
        bool incrementProgramNumber(unsigned short step, bool crossBanks);
        bool decrementProgramNumber(unsigned short step, bool crossBanks);
    };

    class CMA_EXPORT PerformanceNode : public PlainParam8Node<&ADD::perfParam8Spec, ADD::perfParam8Count>
    {
    public:
        PerformanceNode(ModelSrv::ModelPart* parent, const char* name);
        ~PerformanceNode() override;
        void initialize(bool force);

        // The model's common node and part array; set by the model.
        CommonNode* commonNode = nullptr;
        ModelSrv::ModelNodeArray<PartNode, 16>* partNodes = nullptr;

        unsigned short currentBankSelectIndx(unsigned short& count);
        bool correctBankSelAndProgramNum(unsigned char& msb, unsigned char& lsb, unsigned char& program);
        bool incrementBankSelect(bool adjustProgram);
        bool decrementBankSelect(bool adjustProgram);
        bool incrementProgramNumber(unsigned char& msb, unsigned char& lsb, unsigned char& program,
                                    unsigned short step, bool crossBanks);
        bool decrementProgramNumber(unsigned char& msb, unsigned char& lsb, unsigned char& program,
                                    unsigned short step, bool crossBanks);
        bool incrementProgramNumber(unsigned short step, bool crossBanks);
        bool decrementProgramNumber(unsigned short step, bool crossBanks);

        ModelSrv::ModelLeafLimit<unsigned char, 0, 1> tryComparison;
    };

    class CMA_EXPORT MultiNode : public PlainParam8Node<&ADD::multiParam8Spec, ADD::multiParam8Count>
    {
    public:
        MultiNode(ModelSrv::ModelPart* parent, const char* name);
        ~MultiNode() override;
        void initialize(bool force);

        // The model's common node and part array; set by the model.
        CommonNode* commonNode = nullptr;
        ModelSrv::ModelNodeArray<PartNode, 16>* partNodes = nullptr;

        ModelSrv::ModelLeafLimit<unsigned char, 0, 1> tryComparison;
    };

    using DemoNode = PlainParam8Node<&ADD::demoParam8Spec, ADD::demoParam8Count>;
    using MasterNode = PlainParam8Node<&ADD::masterParam8Spec, ADD::masterParam8Count>;
    using RemoteNode = PlainParam8Node<&ADD::remoteParam8Spec, ADD::remoteParam8Count>;
    using UtilityNode = PlainParam8Node<&ADD::utilityParam8Spec, ADD::utilityParam8Count>;
    using SystemNode = PlainParam8Node<&ADD::systemParam8Spec, ADD::systemParam8Count>;
    using BypassNode = PlainParam8Node<&ADD::bypassParam8Spec, ADD::bypassParam8Count>;
    using DialogResultNode = PlainParam8Node<&ADD::dialogResultParam8Spec, ADD::dialogResultParam8Count>;
    using FavoriteNode = PlainParam8Node<&ADD::favoriteParam8Spec, ADD::favoriteParam8Count>;

    class CMA_EXPORT PvxNode : public PlainParam8Node<&ADD::pvxParam8Spec, ADD::pvxParam8Count>
    {
    public:
        class CMA_EXPORT MonitorNode
            : public PlainParam8Node<&ADD::pvxMonitorParam8Spec, ADD::pvxMonitorParam8Count>
        {
        public:
            using PlainParam8Node::PlainParam8Node;
            ~MonitorNode() override;
        };

        PvxNode(ModelSrv::ModelPart* parent, const char* name);
        ~PvxNode() override;
        void initialize(bool force);

        ModelSrv::ModelNodeArray<MonitorNode, 2> monitor;
    };

    class CMA_EXPORT TempoNode : public PlainParam8Node<&ADD::tempoParam8Spec, ADD::tempoParam8Count>
    {
    public:
        TempoNode(ModelSrv::ModelPart* parent, const char* name);
        ~TempoNode() override;
        void initialize(bool force);

        ParamSpecInterface<unsigned short, &ADD::tempoParam16Spec, ADD::tempoParam16Count> spec16;
        ModelParams<unsigned short> param16;
    };

    static constexpr unsigned short partSum = 16;
    static constexpr unsigned short elementSum = 8;
    static constexpr unsigned short monitorSum = 2;

    explicit AdditionalParameterModel(EvtSrv::EventPortManager* manager);
    ~AdditionalParameterModel() override;

    void initialize(bool force);

    PartNode* part(unsigned short position) { return parts.getElement(position); }

    CommonNode common;
    ModelSrv::ModelNodeArray<PartNode, 16> parts;
    VoiceNode voice;
    PerformanceNode performance;
    MultiNode multi;
    DemoNode demo;
    MasterNode master;
    RemoteNode remote;
    UtilityNode utility;
    SystemNode system;
    PvxNode pvx;
    BypassNode bypass;
    DialogResultNode dialogResult;
    TempoNode tempo;
    FavoriteNode favorite;
};

} // namespace CMA
