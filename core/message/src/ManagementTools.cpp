/*
 * Small holders of state: a group id that can be nested, the part under control, and the device
 * number. Group ids work in pairs, with setup() saving the current one and returns() restoring it.
 * DeviceIdManagementTool reads its number at construction and follows later changes once
 * watchBegins() has subscribed it to the system parameters.
 */
#include "message/ManagementTools.h"

#include "cma/SystemModel.h"

namespace CMA
{

ActionStateManagementTool::~ActionStateManagementTool() = default;

GroupIdManagementTool::~GroupIdManagementTool() = default;

void GroupIdManagementTool::setup(unsigned short id)
{
    stack_.push_back(current_);
    current_ = id;
}

void GroupIdManagementTool::returns()
{
    // A call without a matching setup() keeps the current id.
    if (stack_.empty())
        return;
    current_ = stack_.back();
    stack_.pop_back();
}

RecevedMidiCtrlManagementTool::~RecevedMidiCtrlManagementTool() = default;

unsigned short RecevedMidiCtrlManagementTool::setPartSetCtrl(unsigned short part)
{
    // The old part is returned even when the new one is refused, as happens from partSum_ upwards.
    const unsigned short previous = partSetControl_;
    if (part != partSetControl_ && part < partSum_)
        partSetControl_ = part;
    return previous;
}

DeviceIdManagementTool::DeviceIdManagementTool(SystemParameterModel* system) : system_(system)
{
    if (system_ != nullptr)
        (void)system_->system.param8.get(number_, DeviceNumberLeaf, false);
}

DeviceIdManagementTool::~DeviceIdManagementTool()
{
    // Without this the model could go on calling an object that no longer exists.
    if (subscribed_ != 0 && system_ != nullptr)
        (void)system_->system.param8.unsubscribe(this, false);
}

void DeviceIdManagementTool::update(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index)
{
    // The subscription covers all leaves, so the others are filtered out here.
    if (index == DeviceNumberLeaf)
        number_ = value;
}

void DeviceIdManagementTool::watchBegins()
{
    if (subscribed_ != 0 || system_ == nullptr)
        return;
    (void)system_->system.param8.subscribe(this, true, ModelSrv::ModelPartIndex_All);
    subscribed_ = 1;
}

bool DeviceIdManagementTool::checkAndGet(unsigned char& nibble) const
{
    // When check() fails, nibble keeps the caller's value.
    if (!check())
        return false;
    nibble = get();
    return true;
}

} // namespace CMA
