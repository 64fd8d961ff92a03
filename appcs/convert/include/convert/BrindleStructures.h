#pragma once
// The older family's (Brindle, and its single model Wendle) voice and effect structures, the setters that
// fill one of this model's nodes from one structure, and the value maps of the older voice conversion.
//
// Older structures carry no record sizes: they are read at fixed offsets, 7-bit MIDI style. Terms used below:
// byte n is the byte at offset n; pair a is the 8-bit value ((byte a & 1) << 7) | (byte a+1 & 127); word a is
// the 14-bit value ((byte a & 127) << 7) | (byte a+1 & 127). Each structure type is a view on the bytes of
// one structure inside a buffer that holds all of it: the converter checks the size before it makes the view.
// The voice conversion rewrites some of those bytes in place (effect types and parameters, the first
// arpeggio type), so the views are writable.
//
// The setters set leaves through the nodes' own range correction and return nothing. One thread at a time.
#include "appcs/krvappcs_export.h"

namespace CMA
{
class ArpeggioParameterModel;
class BlockNode;
class ChorusNode;
class MasterEffectNode;
class ReverbNode;
class VoiceParameterModel;
} // namespace CMA

namespace ContSrv
{

template <unsigned int N, int Kind = 0> struct BrindleView
{
    static constexpr unsigned int Size = N;
    unsigned char* bytes;
};

// Effects: type MSB at 0, LSB at 1, 16 parameters as 7-bit pairs from 2; then the node's own 8-bit settings.
using brindle_reverb_t = BrindleView<36>;
using brindle_chorus_t = BrindleView<37>;
using brindle_insertion_t = BrindleView<34>;
using brindle_master_effect_t = BrindleView<35>;

// Voices: a normal voice of the older family (312 common bytes, 4 elements of 159), of the single model (312
// common bytes, 4 elements of 161), and a drum voice of the older family (265 common bytes, 73 keys of 50).
using FDH_BRN_VOICE = BrindleView<948, 1>;
using FDH_WDE_VOICE = BrindleView<956, 2>;
using FDH_BRN_DRUM = BrindleView<3915, 3>;
// Element and key records inside them.
using BRN_VOICE_ELE = BrindleView<159, 4>;
using WDE_VOICE_ELE = BrindleView<161, 5>;
using BRN_DRUM_KEY = BrindleView<50, 6>;

// Effect nodes: "MSB", "LSB" (forced), "Preset" 0, the 16 parameters; then return and pan (reverb), return,
// pan and send to reverb (chorus), or the on/off switch (master effect). "Type" and "Category" follow the
// codes through the node's own rules.
KRVAPPCS_EXPORT void setModelReverb(CMA::ReverbNode& reverb, brindle_reverb_t structure);
KRVAPPCS_EXPORT void setModelChorus(CMA::ChorusNode& chorus, brindle_chorus_t structure);
KRVAPPCS_EXPORT void setModelMasterEffect(CMA::MasterEffectNode& effect, brindle_master_effect_t structure);
KRVAPPCS_EXPORT void setModelInsertion(CMA::BlockNode& block, brindle_insertion_t structure);

// The voice common node's name: the 10 name characters without trailing blanks and NULs, "/" and ":" as "_".
KRVAPPCS_EXPORT void setModelVoiceName(CMA::VoiceParameterModel& voice, const unsigned char* structure);
// The voice common node of a normal (first 312 bytes) or a drum voice (first 265 bytes).
KRVAPPCS_EXPORT void setModelVoiceCommon(CMA::VoiceParameterModel& voice, FDH_BRN_VOICE structure);
KRVAPPCS_EXPORT void setModelVoiceCommon(CMA::VoiceParameterModel& voice, FDH_WDE_VOICE structure);
KRVAPPCS_EXPORT void setModelVoiceCommon(CMA::VoiceParameterModel& voice, FDH_BRN_DRUM structure);
// The voice's element node `node` from element (or key) `index` of the older voice. userWaveformSum is the
// content server's number of user waveforms: below 2, an element on a user waveform is switched off.
KRVAPPCS_EXPORT void setModelVoiceElement(CMA::VoiceParameterModel& voice, unsigned short node,
                                          unsigned short index, BRN_VOICE_ELE element,
                                          unsigned short userWaveformSum);
KRVAPPCS_EXPORT void setModelVoiceElement(CMA::VoiceParameterModel& voice, unsigned short node,
                                          unsigned short index, WDE_VOICE_ELE element,
                                          unsigned short userWaveformSum);
KRVAPPCS_EXPORT void setModelVoiceElement(CMA::VoiceParameterModel& voice, unsigned short node,
                                          unsigned short index, BRN_DRUM_KEY key,
                                          unsigned short userWaveformSum);
// The arpeggio common node and part node `part` from the arpeggio fields at 20-51. The common setter makes
// the current type one of the five slots: when it is in none, it overwrites slot 1 in the structure.
KRVAPPCS_EXPORT void setModelVoiceArpeggioCommon(CMA::ArpeggioParameterModel& arpeggio,
                                                 unsigned char* structure);
KRVAPPCS_EXPORT void setModelVoiceArpeggioPart(CMA::ArpeggioParameterModel& arpeggio, unsigned short part,
                                               const unsigned char* structure);

// Value maps.
KRVAPPCS_EXPORT unsigned char getBrindleKnobFunctionNumber(unsigned char code);
// This model's controller destination of an older destination (its second byte is used).
KRVAPPCS_EXPORT unsigned char getControllerDestination(unsigned char first, unsigned char second);
// Output select values 9-15 and 66-79 do not exist here: 0.
KRVAPPCS_EXPORT unsigned char getOutputSelectNumber(unsigned char value);
// This model's arpeggio type of an older type word (two 7-bit bytes, high first): presets through the
// conversion table, user arpeggios (first byte 64 or 65) unchanged, anything else 0.
KRVAPPCS_EXPORT unsigned short getArpeggioTypeNumber(unsigned char high, unsigned char low);
// The waveform of an element from its bank byte (0 preset, else user) and its waveform word. On return `bank`
// holds the element's "Wave Select" (1 only for a user waveform this system can hold) and `elementSwitch` is
// 0 when the waveform cannot be played here (it is left alone otherwise). Answers the wave number.
KRVAPPCS_EXPORT unsigned short getBrindleVoiceElementWaveNumber(unsigned char& bank,
                                                                unsigned char& elementSwitch,
                                                                unsigned char high, unsigned char low,
                                                                unsigned short userWaveformSum);

// The preset maps between the older models' lists and this model's: older waveform 0-1935, older arpeggio
// type 0-1786. Only some rows are known (see the source); the others answer the Unknown value.
inline constexpr unsigned short WaveConvertTableSum = 1936;
inline constexpr unsigned short ArpeggioConvertTableSum = 1787;
inline constexpr unsigned short ConvertTableUnknown = 0xFFFF;
KRVAPPCS_EXPORT unsigned short waveConvertTable(unsigned short olderWave);
KRVAPPCS_EXPORT unsigned short arpeggioConvertTable(unsigned short olderType);

} // namespace ContSrv
