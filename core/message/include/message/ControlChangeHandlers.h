#pragma once
// The handlers of received control changes, one per controller number.

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;

// A handler takes (value, message-group id, part = MIDI channel 0 to 15, assistant) and answers a model
// result: ModelRes_Success when handled, ModelRes_Void when dropped, ModelRes_DoNothing when the caller is
// to pass the control change on to the tone generator. A part of 16 or more is answered ModelRes_Void
// without reading anything.
using ControlChangeHandler = unsigned int (*)(unsigned char value, unsigned short groupId, unsigned char part,
                                              AssistantAccess* assistant);

CMA_EXPORT extern const ControlChangeHandler convertControlChangeToModel[128];

} // namespace CMA
