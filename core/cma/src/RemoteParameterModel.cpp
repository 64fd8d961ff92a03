/*
 * Builds a parameter tree of one common node and a run of controller nodes, fills it with starting
 * values, and switches reflecting and updating on or off. Each model-wide call handles the common
 * node first and then loops over the controllers, up to the count taken from the spec at
 * construction. The switches act on the param8 arrays only and leave the text leaves alone.
 */
#include "cma/RemoteParameterModel.h"

#include "cma/DisplayStrings.h"

namespace CMA
{

// After the name come count, maximum, minimum, centre and initial value, so the maximum stands
// before the minimum, the reverse of the argument order in row8.
constexpr ParamSpecEntry8 remoteCommonParam8Spec[2] = {
    {"Knob/Slider Out Select", 2, 1, 0, 0, 0, RMT::KnobSliderOutSelectStrings},
    {"Slider Remote Polarity", 2, 1, 0, 0, 0, RMT::SliderRemotePolarityStrings},
};

constexpr ParamSpecEntry8 remoteControllerParam8Spec[2] = {
    {"Control Change Number", 128, 127, 0, 0, 0, nullptr},
    {"Parameter Display Type", 2, 1, 0, 0, 0, nullptr},
};

using Model = RemoteParameterModel;

Model::CommonNode::CommonNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), templateName(this, "templateName"), vstiName(this, "vstiName"),
      spec8(), param8(spec8, this, "param8")
{
}
Model::CommonNode::~CommonNode() = default;

void Model::CommonNode::initialize(bool force)
{
    (void)templateName.setText("init template", force);
    (void)vstiName.setText("", force);
    param8.initializeLeaves(force);
}

Model::ControllerNode::ControllerNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), parameterName(this, "parameterName"),
      parameterId(this, "parameterId"), spec8(), param8(spec8, this, "param8")
{
}
Model::ControllerNode::~ControllerNode() = default;

void Model::ControllerNode::initialize(bool force)
{
    (void)parameterName.setText("init", force);
    (void)parameterId.setText("200000000", force);
    param8.initializeLeaves(force);
}

// controllerSum repeats the size given to the controllers array, which keeps the later loops
// inside it.
Model::RemoteParameterModel(EvtSrv::EventPortManager* manager, const RemoteModelSpec& spec)
    : CustomModelRoot(manager), common(this, "common"), controllers(this, "controllers", spec.controllerSum),
      controllerSum(spec.controllerSum)
{
}

Model::~RemoteParameterModel() = default;

void Model::initialize(bool force)
{
    common.initialize(force);
    for (unsigned short c = 0; c < controllerSum; ++c)
        controllers[c].initialize(force);
}

void Model::enableReflect(bool on)
{
    common.param8.setReflect(on);
    for (unsigned short c = 0; c < controllerSum; ++c)
        controllers[c].param8.setReflect(on);
}

void Model::enableUpdate(bool on)
{
    common.param8.setUpdate(on);
    for (unsigned short c = 0; c < controllerSum; ++c)
        controllers[c].param8.setUpdate(on);
}

} // namespace CMA
