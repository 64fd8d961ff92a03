#pragma once

#include <memory>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class SendMessageTools;
class SysExMessageBuffer;
class TGInterfaceBuffer;

// SystemParameterUpdater: the send updaters of the system model, one per leaf array: global settings, the
// voice-mode audio-input part, A/D insertion, master EQ and master effect, the user micro tunings, quick
// setups, sequencer and remote settings. Every change marks "Mode Edit" of the additional model's utility
// node (group id and action flags permitting). The voice-mode blocks reach the tone generator only in
// device state Voice; their SysEx goes to the system area in every state.
//
// Ownership: owns its specs and updaters; it subscribes them (no initial delivery, all leaves) at
// construction, unsubscribes them without the update manager's delete and deletes them itself. The assistant
// and the buffers outlive it. Threads: the updaters run on the thread that changes the system model.
class CMA_EXPORT SystemParameterUpdater
{
public:
    SystemParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx,
                           SendMessageTools* tools);
    ~SystemParameterUpdater();
    SystemParameterUpdater(const SystemParameterUpdater&) = delete;
    SystemParameterUpdater& operator=(const SystemParameterUpdater&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace CMA
