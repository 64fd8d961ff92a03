#pragma once
// The leaves the voice jobs read and write, and the record walk they share.

#include <vector>

#include "cma/VoiceModel.h"
#include "jobs/NodeRecord.h"

namespace CMA::VoiceLeaf
{

// Additional model, part p.
inline constexpr unsigned short PartProgramChangeBegins = 7;
inline constexpr unsigned short PartProgramChangeFinish = 8;
// Additional model, common.
inline constexpr unsigned short CommonCurrentSelectPart = 0;
// System model, system node.
inline constexpr unsigned short ControllerReset = 2;
// Voice common and element.
inline constexpr unsigned short NumberOfElement = 22;
inline constexpr unsigned short WaveSelect = 1;
inline constexpr unsigned short WaveNumber = 0;
// Arpeggio common flag and common.
inline constexpr unsigned short ArpeggioReflect = 0;
inline constexpr unsigned short ArpeggioSwitch = 0;
// Multi part.
inline constexpr unsigned short ParamWithVoice = 18;
// Multi part voice-select array.
inline constexpr unsigned short PartBankMsb = 0;
inline constexpr unsigned short PartBankLsb = 1;
inline constexpr unsigned short PartProgramNumber = 2;
// Waveform element common (16-bit).
inline constexpr unsigned short KeybankTotalCount = 0;
inline constexpr unsigned short NotePitchOffsetTable = 1;

// The message-group id under which the arpeggio of a voice stays as it is.
inline constexpr unsigned short GroupKeepArpeggio = 43;

} // namespace CMA::VoiceLeaf
