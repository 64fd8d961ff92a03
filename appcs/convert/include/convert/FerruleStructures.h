#pragma once
// The sibling family's (Ferrule, Ferrule Module) voice, effect, part EQ and arpeggio structures, and the
// setters that fill one of this model's nodes from one structure.
//
// A sibling voice is a sequence of records, each a big-endian 32-bit size and then a fixed-size structure:
// common, insertion, reverb, chorus, an element count, the elements, part EQ, arpeggio common, arpeggio part.
// The structures' 16-bit values are least significant byte first. Each structure type below is a view on the
// bytes of one structure inside a buffer that holds all of it (the converter checks the size before it makes
// the view); the setters only read through it.
//
// The setters are shared by the sibling voice, multi and system conversions. They set leaves through the
// nodes' own range correction and return nothing. One thread at a time (they write the nodes).
#include "appcs/krvappcs_export.h"

namespace CMA
{
class BlockNode;
class ChorusNode;
class ReverbNode;
class ArpeggioParameterModel;
class MultiParameterModel;
class VoiceParameterModel;
} // namespace CMA

namespace ContSrv
{

template <unsigned int N> struct FerruleView
{
    static constexpr unsigned int Size = N;
    const unsigned char* bytes;
};

using _ferrule_voice_common_t = FerruleView<124>;
using _ferrule_voice_element_t = FerruleView<140>;
using _ferrule_voice_insertion_t = FerruleView<168>;
using _ferrule_insertion_t = FerruleView<44>;
// Reverb and chorus have the same size; distinct types keep their setters apart.
struct _ferrule_reverb_t
{
    static constexpr unsigned int Size = 48;
    const unsigned char* bytes;
};
struct _ferrule_chorus_t
{
    static constexpr unsigned int Size = 48;
    const unsigned char* bytes;
};
using _ferrule_multi_part_eq_t = FerruleView<8>;
using _ferrule_arpeggio_common_t = FerruleView<12>;
using _ferrule_arpeggio_part_t = FerruleView<48>;

// The voice common node from a common structure; isDrum is 1 when the structure's element count is above 8.
KRVAPPCS_EXPORT void setModelVoiceCommon(CMA::VoiceParameterModel& voice, _ferrule_voice_common_t common,
                                         unsigned char& isDrum);
// The voice insertion node and its two blocks.
KRVAPPCS_EXPORT void setModelVoiceInsertion(CMA::VoiceParameterModel& voice,
                                            _ferrule_voice_insertion_t insertion);
KRVAPPCS_EXPORT void setModelInsertion(CMA::BlockNode& block, _ferrule_insertion_t insertion);
KRVAPPCS_EXPORT void setModelReverb(CMA::ReverbNode& reverb, _ferrule_reverb_t structure);
KRVAPPCS_EXPORT void setModelChorus(CMA::ChorusNode& chorus, _ferrule_chorus_t structure);
// The voice's element node `element` (0 for the one reused node); userWaveformSum is the content server's
// number of user waveforms: below 2, an element on a user waveform is switched off on waveform 1.
KRVAPPCS_EXPORT void setModelVoiceElement(CMA::VoiceParameterModel& voice, unsigned short element,
                                          unsigned char isDrum, _ferrule_voice_element_t structure,
                                          unsigned short userWaveformSum);
// The EQ node of the multi's part `part`.
KRVAPPCS_EXPORT void setModelVoicePartEq(CMA::MultiParameterModel& multi, unsigned short part,
                                         _ferrule_multi_part_eq_t eq);
KRVAPPCS_EXPORT void setModelMultiArpeggioCommon(CMA::ArpeggioParameterModel& arpeggio,
                                                 _ferrule_arpeggio_common_t common);
KRVAPPCS_EXPORT void setModelMultiArpeggioPart(CMA::ArpeggioParameterModel& arpeggio, unsigned short part,
                                               _ferrule_arpeggio_part_t structure);

// The sibling knob function code as this model's knob function.
KRVAPPCS_EXPORT unsigned char getFerruleKnobFunctionNumber(unsigned char code);

} // namespace ContSrv
