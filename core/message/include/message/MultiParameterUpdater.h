#pragma once

#include <memory>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class SysExMessageBuffer;
class TGInterfaceBuffer;
template <typename T> class ModelUpdaterCma;

// MultiParameterUpdater: the send updaters of the multi model: name, common, effects, the parts (voice
// selection, parameters, EQ) and the first audio-input part. Common offsets are handed on to every part,
// whose updaters combine them with the part values for the tone generator; insertion switches allot the
// tone generator's insertion units; mute and solo decide the tone generator's part switch. SysEx addresses
// follow the device state.
//
// Ownership: owns its specs and updaters; it subscribes them (no initial delivery, all leaves) at
// construction, unsubscribes them without the update manager's delete and deletes them itself. The assistant
// and the buffers outlive it. Threads: the updaters run on the thread that changes the model, one change at a
// time, and share the assistant's buffers.
class CMA_EXPORT MultiParameterUpdater
{
public:
    MultiParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg, TGInterfaceBuffer* voiceTg,
                          SysExMessageBuffer* sysEx);
    ~MultiParameterUpdater();
    MultiParameterUpdater(const MultiParameterUpdater&) = delete;
    MultiParameterUpdater& operator=(const MultiParameterUpdater&) = delete;

    // The part-voice updater, for the multi reflect jobs.
    ModelUpdaterCma<unsigned char>* getPartVoiceUpdater();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace CMA
