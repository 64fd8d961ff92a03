#pragma once

#include <memory>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class SysExMessageBuffer;
class TGInterfaceBuffer;

// ArpeggioParameterUpdater: the send updaters of the arpeggio model. Its leaves go to the performance areas
// in Performance, the multi areas in Multi and the voice edit buffer's arpeggio block in Voice (normal or
// drum by part 0's voice); never to the tone generator. A change marks the multi edited, in Voice part 0.
//
// Ownership: owns its specs and updaters; it subscribes them (no initial delivery, all leaves) at
// construction, unsubscribes them without the update manager's delete and deletes them itself. The assistant
// and the buffers outlive it. Threads: the updaters run on the thread that changes the model, one change at a
// time, and share the assistant's buffers.
class CMA_EXPORT ArpeggioParameterUpdater
{
public:
    ArpeggioParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx);
    ~ArpeggioParameterUpdater();
    ArpeggioParameterUpdater(const ArpeggioParameterUpdater&) = delete;
    ArpeggioParameterUpdater& operator=(const ArpeggioParameterUpdater&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace CMA
