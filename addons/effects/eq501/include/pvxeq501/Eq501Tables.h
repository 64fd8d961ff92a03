#pragma once
// The tables of the EQ 501 editor: its fourteen parameter rows (frequency, gain and, for bands 2 to 4, Q of
// five bands and the output level), its one program, the frequency and Q texts and the value texts of its
// frequencies and gains.
//
// Formatters take the effect's own (JLib) value, cut it toward zero to a 16-bit integer and write a
// NUL-terminated text into the framework's 256-byte buffer. Once the editor is bound to the instrument, its
// parameters show the instrument's own texts instead; these serve an unbound panel. The formatters live in
// the effect's namespace, as other effects have formatters of the same names.

#include "effectaddon/PvxEffectTables.h"

inline constexpr int kPvxEq501ParameterCount = 14;
inline constexpr int kPvxEq501ProgramCount = 1;

namespace PvxEq501
{

// The frequency row held to 0 .. 136 (16 Hz .. 40 kHz), its text and "Hz": "  250Hz", "20.0kHz".
void Freq2Str(float value, char* text);
// g = (n - 180) / 10 dB: "%6.1fdB" when g is 0, else "%+5.1fdB" ("   0.0dB", " +0.1dB", "-18.0dB").
void Gain2Str(float value, char* text);

extern const KVP_ConvProcTable _Eq501FreqConv;
extern const KVP_ConvProcTable _Eq501GainConv;

} // namespace PvxEq501

// 137 texts of 5 characters, row 0 (16 Hz) to 136 (40 kHz) of the R40 series; null-ended.
const char* const* PvxEq501FreqTable();
// 61 Q texts, item i = 0.5 x 2^(i / 12) as "%5.2f" (" 0.50" .. "16.00"); null-ended.
const char* const* PvxEq501QTable();

const KVP_VSTParam* PvxEq501Parameters();
const KVP_ProgramDefault<14>* PvxEq501Programs();
