#pragma once
// The tables of the flanger editor: parameter rows, the one program, the TYPE items, and the speed texts with
// the value texts of the flanger's own parameters.
//
// Formatters take the effect's own (JLib) value and write a NUL-terminated text into the framework's
// 256-byte buffer. Once the editor is bound to the instrument its parameters show the instrument's own texts;
// these serve an unbound panel.

#include "effectaddon/PvxEffectTables.h"

namespace PvxFlanger
{

inline constexpr long kSpeedIndex = 0;
inline constexpr long kTypeIndex = 4;
inline constexpr long kSpreadIndex = 5;
inline constexpr long kMixIndex = 6;
inline constexpr int kParameterCount = 7;
inline constexpr int kProgramCount = 1;
inline constexpr int kSpeedSteps = 236;

// Step n (cut toward zero, held to 0 .. 235): the step's speed and "Hz", "0.040Hz" .. "10.00Hz".
void Speed2Str(float value, char* text);
// n (cut toward zero to 16 bits) with "%3d".
void Value2Str(float value, char* text);

extern const KVP_ConvProcTable _SpeedConv;
extern const KVP_ConvProcTable _ValueConv;

// The 236 speed texts without unit, null-ended.
const char* const* Table22();

const KVP_VSTParam* Parameters();
const KVP_ProgramDefault<7>* Programs();
// "1", "2", "3", null-ended.
const char* const* TypeSw();

} // namespace PvxFlanger
