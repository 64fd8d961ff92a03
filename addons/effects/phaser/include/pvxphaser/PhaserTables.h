#pragma once
// The tables of the stereo and mono phaser editors: parameter rows, the one program, the STAGE and MODE
// items, the table of the STAGE and MODE settings under which COLOR is in use, and the speed texts with the
// value texts of the phasers' own parameters.
//
// Both phasers have the same rows but for the item lists; the stereo phaser has SPREAD as an eighth
// parameter. Formatters take the effect's own (JLib) value and write a NUL-terminated text into the
// framework's 256-byte buffer. Once an editor is bound to the instrument its parameters show the instrument's
// own texts; these serve an unbound panel.

#include "effectaddon/PvxEffectTables.h"

namespace PvxPhaser
{

enum class Kind
{
    Stereo,
    Mono
};

inline constexpr long kSpeedIndex = 0;
inline constexpr long kStageIndex = 4;
inline constexpr long kModeIndex = 5;
inline constexpr long kColorIndex = 6;
inline constexpr long kSpreadIndex = 7; // the stereo phaser's only
inline constexpr int kProgramCount = 1;
inline constexpr int kSpeedSteps = 253;

// Step n (cut toward zero, held to 0 .. 252): the step's speed and "Hz", "0.100Hz" .. "10.00Hz".
void Speed2Str(float value, char* text);
// n (cut toward zero to 16 bits) with "%3d".
void Value2Str(float value, char* text);

extern const KVP_ConvProcTable _SpeedConv;
extern const KVP_ConvProcTable _ValueConv;

// The 253 speed texts without unit, null-ended.
const char* const* Table23();

// 8 rows (stereo) or 7 (mono).
const KVP_VSTParam* Parameters(Kind kind);
int ParameterCount(Kind kind);
// "Init1"; the mono phaser reads the first seven values.
const KVP_ProgramDefault<8>* Programs();

// Items of STAGE and MODE, null-ended: stereo "4", "6", "8", "10" and "1", "2"; mono "4" .. "16" and "1" ..
// "3".
const char* const* StageSw(Kind kind);
const char* const* ModeSw(Kind kind);
int StageCount(Kind kind);
int ModeCount(Kind kind);

// kColor_EnableTable: 1 where COLOR is in use for a STAGE item (row) and a MODE item (column), else 0.
extern const unsigned char kColor_EnableTableStereo[4][2];
extern const unsigned char kColor_EnableTableMono[6][3];

} // namespace PvxPhaser
