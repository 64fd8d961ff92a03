#pragma once

#include <memory>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class SysExMessageBuffer;
class TGInterfaceBuffer;

// WaveParameterUpdater: the send updaters of the waveform model: tone-generator records only, for the arrays
// of part 0, element 0 and key bank 0; each record addresses the part, element and key bank the model marks
// as current. During a waveform bulk the records are collected in the waveform buffer and not sent. Nothing
// is marked edited.
//
// Ownership: owns its specs and updaters; it subscribes them (no initial delivery, all leaves) at
// construction, unsubscribes them without the update manager's delete and deletes them itself. The assistant
// and the buffers outlive it. Threads: the updaters run on the thread that changes the model.
class CMA_EXPORT WaveParameterUpdater
{
public:
    WaveParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx);
    ~WaveParameterUpdater();
    WaveParameterUpdater(const WaveParameterUpdater&) = delete;
    WaveParameterUpdater& operator=(const WaveParameterUpdater&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace CMA
