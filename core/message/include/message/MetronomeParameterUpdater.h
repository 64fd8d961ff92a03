#pragma once

#include <memory>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class SysExMessageBuffer;
class TGInterfaceBuffer;

// MetronomeParameterUpdater: the send updaters of the metronome voice. The metronome has no SysEx home: its
// changes reach the tone generator only while a tone-generator bulk is collected, each as one record in the
// voice buffer, with the voice's common offsets applied to the element values; at other times nothing.
//
// Ownership: owns its specs and updaters; it subscribes them (no initial delivery, all leaves) at
// construction, unsubscribes them without the update manager's delete and deletes them itself. The assistant
// and the buffers outlive it. Threads: the updaters run on the thread that changes the model, one change at a
// time, and share the assistant's buffers.
class CMA_EXPORT MetronomeParameterUpdater
{
public:
    MetronomeParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx);
    ~MetronomeParameterUpdater();
    MetronomeParameterUpdater(const MetronomeParameterUpdater&) = delete;
    MetronomeParameterUpdater& operator=(const MetronomeParameterUpdater&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace CMA
