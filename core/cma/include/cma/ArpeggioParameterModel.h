#pragma once

#include "cma/CustomModelRoot.h"
#include "cma/ModelParams.h"
#include "cma/ParamTable.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelNodeArray.h"

namespace CMA
{

CMA_EXPORT extern const ParamSpecEntry8 arpeggioCommonParam8Spec[7];
CMA_EXPORT extern const ParamSpecEntry16 arpeggioCommonParam16Spec[1];
CMA_EXPORT extern const ParamSpecEntry8 arpeggioCommonFlagParam8Spec[2];
CMA_EXPORT extern const ParamSpecEntry8 arpeggioPartParam8Spec[37];
CMA_EXPORT extern const ParamSpecEntry8 arpeggioPartFlagParam8Spec[2];
CMA_EXPORT extern const ParamSpecEntry16 normalArpeggioPartParam16Spec[5];
CMA_EXPORT extern const ParamSpecEntry16 drumArpeggioPartParam16Spec[5];

// ArpeggioParameterModel: the arpeggiator settings of the current multi: the common settings
// ("common"), the settings of the 16 parts ("parts"), the arpeggiator's own flags ("commonFlag" with
// "Reflect" and "Counter", "partsFlag" with "Next" and "Hold Off Mode") and "editFlag".
//
// At most four parts may have their arpeggio switched on: "Counter" counts them while every switch
// change passes the part array's rule (a fifth switch-on is stored as off).
// Ownership: the model owns its tree. Threads: no lock; the counter rule relies on one writer.
class CMA_EXPORT ArpeggioParameterModel : public CustomModelRoot
{
public:
    class CMA_EXPORT CommonNode : public ModelSrv::ModelNode
    {
    public:
        CommonNode(ModelSrv::ModelPart* parent, const char* name);
        ~CommonNode() override;
        void initialize(bool force);

        ParamSpecInterface<unsigned char, &arpeggioCommonParam8Spec, 7> spec8;
        ParamSpecInterface<unsigned short, &arpeggioCommonParam16Spec, 1> spec16;
        ModelParams<unsigned char> param8;
        ModelParams<unsigned short> param16;
    };

    class CMA_EXPORT CommonFlagNode : public ModelSrv::ModelNode
    {
    public:
        CommonFlagNode(ModelSrv::ModelPart* parent, const char* name);
        ~CommonFlagNode() override;
        void initialize(bool force);

        ParamSpecInterface<unsigned char, &arpeggioCommonFlagParam8Spec, 2> spec8;
        ModelParams<unsigned char> param8;
    };

    class CMA_EXPORT PartFlagNode : public ModelSrv::ModelNode
    {
    public:
        PartFlagNode(ModelSrv::ModelPart* parent, const char* name);
        ~PartFlagNode() override;
        void initialize(bool force);

        ParamSpecInterface<unsigned char, &arpeggioPartFlagParam8Spec, 2> spec8;
        ModelParams<unsigned char> param8;
    };

    class CMA_EXPORT PartNode : public ModelSrv::ModelNode
    {
    public:
        // The part's 8-bit settings: "MIDI Out Channel" starts on the part's own channel, and the
        // switch follows the four-parts rule.
        class CMA_EXPORT ExceptionalParam8 : public ModelParams<unsigned char>
        {
        public:
            using ModelParams<unsigned char>::ModelParams;
            ~ExceptionalParam8() override;
            bool correctMemoryChild(void* element, unsigned short index) override;
            unsigned char initial() override;
        };

        PartNode(ModelSrv::ModelPart* parent, const char* name);
        ~PartNode() override;
        // voiceType 0 normal, 1 drum (only the initial "Assign Type" values differ).
        void initialize(unsigned char voiceType, bool force);

        ParamSpecInterface<unsigned short, &normalArpeggioPartParam16Spec, 5> spec16;
        ParamSpecInterface<unsigned char, &arpeggioPartParam8Spec, 37> spec8;
        ModelParams<unsigned short> param16;
        ExceptionalParam8 param8;
    };

    static constexpr unsigned short partSum = 16;

    explicit ArpeggioParameterModel(EvtSrv::EventPortManager* manager);
    ~ArpeggioParameterModel() override;

    void initialize(bool drumPart10, bool force, bool withFlags);
    void enableUpdate(bool on);

    PartNode& part(unsigned short position) { return parts[position]; }
    PartFlagNode& partFlag(unsigned short position) { return partsFlag[position]; }

    CommonNode common;
    ModelSrv::ModelNodeArray<PartNode, 16> parts;
    CommonFlagNode commonFlag;
    ModelSrv::ModelNodeArray<PartFlagNode, 16> partsFlag;
    ModelSrv::ModelLeafLimit<unsigned char, (unsigned char)0, (unsigned char)1> editFlag;
};

} // namespace CMA
