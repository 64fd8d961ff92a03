#pragma once

#include <memory>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class SysExMessageBuffer;
class TGInterfaceBuffer;

// VoiceParameterUpdater: the send updaters of the sixteen part voice models: name, type, common, audition,
// element and insertion leaves. A change goes to the tone generator with the part number in the command
// word (collected instead while the voice is sent as one tone-generator bulk), to the voice edit buffer as a
// SysEx parameter change (in Multi after a part-select message; in Performance and Demo not at all), and
// marks the part edited in the additional model. In Voice the common pan, note shift, envelope and filter
// offsets reach the multi part's tone-generator parameters instead of their own; the assignable knob values
// are played as control changes; a change of the insertion connect type re-sends the insertion blocks.
//
// Ownership: owns its specs and updaters; it subscribes them (no initial delivery, all leaves) at
// construction, unsubscribes them without the update manager's delete and deletes them itself. The assistant
// and the buffers outlive it. Threads: the updaters run on the thread that changes the model, one change at a
// time, and share the assistant's buffers.
class CMA_EXPORT VoiceParameterUpdater
{
public:
    VoiceParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx);
    ~VoiceParameterUpdater();
    VoiceParameterUpdater(const VoiceParameterUpdater&) = delete;
    VoiceParameterUpdater& operator=(const VoiceParameterUpdater&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace CMA
