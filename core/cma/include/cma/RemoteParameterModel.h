#pragma once

#include "cma/CustomModelRoot.h"
#include "cma/ModelParams.h"
#include "cma/ParamTable.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelNodeArray.h"

namespace CMA
{

// The size of a remote model: its controller count.
struct RemoteModelSpec
{
    unsigned short controllerSum;
};

CMA_EXPORT extern const ParamSpecEntry8 remoteCommonParam8Spec[2];
CMA_EXPORT extern const ParamSpecEntry8 remoteControllerParam8Spec[2];

// RemoteParameterModel: one remote control template: "common" (template name, the name of the
// instrument plug-in it is made for, out select and slider polarity) and "controllers", each with
// the name and id of the parameter it controls, its control change number and display type.
//
// Ownership: the model owns its tree. Threads: no lock (one writer at a time).
class CMA_EXPORT RemoteParameterModel : public CustomModelRoot
{
public:
    class CMA_EXPORT CommonNode : public ModelSrv::ModelNode
    {
    public:
        CommonNode(ModelSrv::ModelPart* parent, const char* name);
        ~CommonNode() override;
        void initialize(bool force);

        ModelLeafStr<14> templateName;
        ModelLeafStr<13> vstiName;
        ParamSpecInterface<unsigned char, &remoteCommonParam8Spec, 2> spec8;
        ModelParams<unsigned char> param8;
    };

    class CMA_EXPORT ControllerNode : public ModelSrv::ModelNode
    {
    public:
        ControllerNode(ModelSrv::ModelPart* parent, const char* name);
        ~ControllerNode() override;
        void initialize(bool force);

        ModelLeafStr<16> parameterName;
        ModelLeafStr<10> parameterId;
        ParamSpecInterface<unsigned char, &remoteControllerParam8Spec, 2> spec8;
        ModelParams<unsigned char> param8;
    };

    RemoteParameterModel(EvtSrv::EventPortManager* manager, const RemoteModelSpec& spec);
    ~RemoteParameterModel() override;

    void initialize(bool force);
    void enableReflect(bool on);
    void enableUpdate(bool on);
    unsigned short getControllerSum() const { return controllerSum; }
    ControllerNode& controller(unsigned short c) { return controllers[c]; }

    CommonNode common;
    ModelSrv::ModelNodeArray<ControllerNode, 0> controllers;

private:
    unsigned short controllerSum;
};

} // namespace CMA
