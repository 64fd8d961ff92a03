#pragma once

#include <memory>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class SendMessageTools;
class SysExMessageBuffer;
class TGInterfaceBuffer;

// AdditionalParameterUpdater: the updaters of the additional model, the editor's operating state: selected
// part and element, solo and mute, edit/compare, bypass switches, tempo, quick setup, favourites, remote
// template and audio input. An operation reaches the instrument as an editor-operation SysEx, as a
// tone-generator-only re-send of other models' leaves, as a send-tool command, or as a compare job.
//
// Ownership: owns its specs and updaters; it subscribes them (no initial delivery, all leaves) at
// construction, unsubscribes them without the update manager's delete and deletes them itself. The assistant
// and the buffers outlive it. Threads: the updaters run on the thread that changes the model, one change at a
// time, and share the assistant's buffers.
class CMA_EXPORT AdditionalParameterUpdater
{
public:
    AdditionalParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx,
                               SendMessageTools* tools);
    ~AdditionalParameterUpdater();
    AdditionalParameterUpdater(const AdditionalParameterUpdater&) = delete;
    AdditionalParameterUpdater& operator=(const AdditionalParameterUpdater&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace CMA
