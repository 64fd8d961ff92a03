#pragma once
// What the voice and multi part send updaters share: the part of a voice model, the part-select message, the
// part's edit mark, and the assignable knobs played as control changes.

#include "cma/cma_export.h"

namespace ModelSrv
{
class ModelPart;
}

namespace CMA
{

class AssistantAccess;
class SysExMessageBuffer;

// The part number of the voice model a leaf array belongs to (16 for the metronome); 0 without one.
unsigned short voicePartNumber(ModelSrv::ModelPart* part);
// In Multi only: F0 43 1n 7F 0D 0D 00 00 pp F7, so that the voice edit buffer's next change goes to part pp.
void sendVoicePartSelect(AssistantAccess* assistant, SysExMessageBuffer* sysEx, unsigned short part,
                         unsigned char device, unsigned char bridgeArgument);
// "Mode Edit/Compare" of the additional model's part := 1 (without force).
void markVoicePartEdited(AssistantAccess* assistant, unsigned short part);
// Plays an assignable knob value as the control change the system assigns to it (system leaf 30 or 31), on
// the part, with group id 38: from a voice in Voice only, from a multi part in Performance, Multi and Demo
// only; never while a control change is being assigned, nor for control number 0.
void playAssignableKnob(AssistantAccess* assistant, unsigned short part, unsigned char value,
                        unsigned short systemLeaf, bool fromVoice);

} // namespace CMA
