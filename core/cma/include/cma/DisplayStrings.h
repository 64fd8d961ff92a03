#pragma once
// Display texts shared by the parameter tables. Every array is indexed by the stored value itself;
// entries below a row's minimum exist but are never shown. The sizes are part of the declarations so
// that a row can carry the bound of its array (see CMA::DisplayStrings).

#include "cma/cma_export.h"

namespace CMA
{

CMA_EXPORT extern const char* const OffOnSwitchStrings[2];
CMA_EXPORT extern const char* const OnOffSwitchStrings[2];
CMA_EXPORT extern const char* const IsntEffectiveStrings[128];
CMA_EXPORT extern const char* const Value64Strings[129];
CMA_EXPORT extern const char* const Value128Strings[257];
CMA_EXPORT extern const char* const ValuePlus1Strings[128];
CMA_EXPORT extern const char* const ValueTopOffStrings[128];
CMA_EXPORT extern const char* const FsAssignStrings[128];
CMA_EXPORT extern const char* const KnobSliderValueTopOffStrings[128];
CMA_EXPORT extern const char* const LfoHoldTimeStrings[128];
CMA_EXPORT extern const char* const DrumKeyAegDecay2TimeStrings[128];
CMA_EXPORT extern const char* const PercentStrings[201];
CMA_EXPORT extern const char* const PercentOffset128Strings[256];
CMA_EXPORT extern const char* const ValueDivision10Strings[256];
CMA_EXPORT extern const char* const DetuneStrings[256];
CMA_EXPORT extern const char* const PanValueStrings[129];
CMA_EXPORT extern const char* const MEqGainStrings[129];
CMA_EXPORT extern const char* const SemitonesStrings[129];
CMA_EXPORT extern const char* const SemitonesWithUnitStrings[129];
CMA_EXPORT extern const char* const CentsWithUnitStrings[129];
CMA_EXPORT extern const char* const NoteStrings[132];
CMA_EXPORT extern const char* const ProgramNumberStrings[300];
CMA_EXPORT extern const char* const PresetBankNumberStrings[256];
CMA_EXPORT extern const char* const AuditionPhraseNumberStrings[300];
CMA_EXPORT extern const char* const ControlTemplateNumberStrings[64];
CMA_EXPORT extern const char* const ReceiveChannelStrings[17];
CMA_EXPORT extern const char* const ChannelStrings[18];
CMA_EXPORT extern const char* const DeviceNumberStrings[18];
CMA_EXPORT extern const char* const ArpMidiOutChannelStrings[17];
CMA_EXPORT extern const char* const ClickBeatStrings[48];
CMA_EXPORT extern const char* const BulkIntervalStrings[19];
CMA_EXPORT extern const char* const ArpQuantizeValueStrings[8];
CMA_EXPORT extern const char* const ArpeggioSelectStrings[5];
CMA_EXPORT extern const char* const ArpHoldStrings[3];
CMA_EXPORT extern const char* const ArpUnitMultiplyStrings[7];
CMA_EXPORT extern const char* const ArpKeyModeStrings[5];
CMA_EXPORT extern const char* const ArpVelModeStrings[2];
CMA_EXPORT extern const char* const ArpChangeTimingStrings[2];
CMA_EXPORT extern const char* const ArpTriggerModeStrings[2];
CMA_EXPORT extern const char* const MemoryModeChangeStrings[3];
CMA_EXPORT extern const char* const KnobFunctionSelectStrings[5];
CMA_EXPORT extern const char* const SliderFunctionSelectStrings[4];
CMA_EXPORT extern const char* const MEqFrequencyStrings[61];
CMA_EXPORT extern const char* const MEqShapeStrings[2];
// The source of a controller set, by its value: 0 "PitchBend" to 11 "A.Func 2" (7 and 8 the assignable knobs,
// 10 and 11 the assignable function switches).
CMA_EXPORT extern const char* const ControllerSetSourceStrings[12];

namespace RMT
{
CMA_EXPORT extern const char* const KnobSliderOutSelectStrings[2];
CMA_EXPORT extern const char* const SliderRemotePolarityStrings[2];
} // namespace RMT

} // namespace CMA
