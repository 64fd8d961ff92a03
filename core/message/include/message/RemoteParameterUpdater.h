#pragma once

#include <memory>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class SendMessageTools;
class SysExMessageBuffer;
class TGInterfaceBuffer;

// RemoteParameterUpdater: the send updaters of the remote model: template and VSTi names, the two common
// settings, and per controller its parameter name, its 9-character parameter id and its two settings. SysEx
// only, on the remote port (bridge argument 1); every change marks "Mode Edit" of the additional model's
// remote node.
//
// Ownership: owns its specs and updaters; it subscribes them (no initial delivery, all leaves) at
// construction, unsubscribes them without the update manager's delete and deletes them itself. The assistant
// and the buffers outlive it. Threads: the updaters run on the thread that changes the model.
class CMA_EXPORT RemoteParameterUpdater
{
public:
    RemoteParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx,
                           SendMessageTools* tools);
    ~RemoteParameterUpdater();
    RemoteParameterUpdater(const RemoteParameterUpdater&) = delete;
    RemoteParameterUpdater& operator=(const RemoteParameterUpdater&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace CMA
