#pragma once
// The tables of the room and hall reverb editors: their ten parameter rows (the same for both but for the
// reverb time's texts), their one program each, the display tables of reverb time, initial delay and filter
// frequency, and the value texts of the parameters.
//
// Formatters take the effect's own (JLib) value, cut it toward zero to a 16-bit integer i and write a
// NUL-terminated text into the framework's 256-byte buffer; every one that picks a table row holds i to the
// table first. Once an editor is bound to the instrument, its device parameters show the instrument's own
// texts instead; these serve "Graph Select" and an unbound panel. The formatters live in the effect's
// namespace, as other effects have formatters of the same names; the room's and the hall's reverb time texts
// in one more namespace each.

#include "effectaddon/PvxEffectTables.h"

inline constexpr int kPvxReverbParameterCount = 10;
inline constexpr int kPvxReverbProgramCount = 1;
inline constexpr long kPvxReverbGraphSelectIndex = 9;

enum class PvxReverbKind
{
    Room,
    Hall
};

namespace PvxReverb
{

// "%2d" of i.
void Value2Str(float value, char* text);
// The delay text of row i (0 .. 127) and "ms": "  0.1ms" .. "200.0ms".
void InitialDelay2Str(float value, char* text);
// The frequency text of row i (0 .. 60) and "Hz": "   20Hz" .. "20.0kHz".
void Filter2Str(float value, char* text);
// "%2.1f" of i / 10: "0.7", "1.4".
void Ratio2Str(float value, char* text);

extern const KVP_ConvProcTable _ValueConv;
extern const KVP_ConvProcTable _InitialDelayConv;
extern const KVP_ConvProcTable _FilterConv;
extern const KVP_ConvProcTable _RatioConv;

namespace Room
{
// The room's reverb time text of row i (0 .. 69) and "s": " 0.3s" .. " 8.0s", "10.0s".
void ReverbTime2Str(float value, char* text);
extern const KVP_ConvProcTable _ReverbTimeConv;
} // namespace Room

namespace Hall
{
// The hall's reverb time text of row i (0 .. 69) and "s": " 0.3s" .. "18.0s".
void ReverbTime2Str(float value, char* text);
extern const KVP_ConvProcTable _ReverbTimeConv;
} // namespace Hall

} // namespace PvxReverb

// The display tables, each null-ended: reverb time of the room (70 rows of 4 characters) and of the hall (70
// of 4), initial delay (128 of 5), filter frequency (61 of 5).
const char* const* PvxReverbRoomTimeTable();
const char* const* PvxReverbHallTimeTable();
const char* const* PvxReverbDelayTable();
const char* const* PvxReverbFilterTable();
// The items of "Graph Select": "REV ENV", "REV TIME", "REV FREQ".
const char* const* PvxReverbGraphSelectItems();

const KVP_VSTParam* PvxReverbParameters(PvxReverbKind kind);
const KVP_ProgramDefault<kPvxReverbParameterCount>* PvxReverbPrograms(PvxReverbKind kind);
