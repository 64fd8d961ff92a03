#pragma once

#include <memory>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class SendMessageTools;
class SysExMessageBuffer;
class TGInterfaceBuffer;

// MasterParameterUpdater: the send updaters of the master model: the master name, the common settings and the
// zones, SysEx only, with several zone settings packed into the bits of one byte. Every change marks "Mode
// Edit" of the additional model's master node unless "Prohibited on of Edit Mode." is set.
//
// Ownership: owns its specs and updaters; it subscribes them (no initial delivery, all leaves) at
// construction, unsubscribes them without the update manager's delete and deletes them itself. The assistant
// and the buffers outlive it. Threads: the updaters run on the thread that changes the model.
class CMA_EXPORT MasterParameterUpdater
{
public:
    MasterParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx,
                           SendMessageTools* tools);
    ~MasterParameterUpdater();
    MasterParameterUpdater(const MasterParameterUpdater&) = delete;
    MasterParameterUpdater& operator=(const MasterParameterUpdater&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace CMA
