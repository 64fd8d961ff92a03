#pragma once
// The tables of the compressor 376 editor: its seven parameter rows (every one a choice from an item table),
// its one program and the item tables of level, attack and release.

#include "effectaddon/PvxEffectTables.h"

inline constexpr int kPvxComp376ParameterCount = 7;
inline constexpr int kPvxComp376ProgramCount = 1;
inline constexpr long kPvxComp376MeterIndex = 5;
inline constexpr long kPvxComp376MidiIndex = 6;

const KVP_VSTParam* PvxComp376Parameters();
const KVP_ProgramDefault<7>* PvxComp376Programs();

// 201 texts each, the position being the value; null-ended.
const char* const* PvxComp376LevelTable();   // "   -oodB" (no signal) .. "  0.00dB", 8 characters
const char* const* PvxComp376AttackTable();  // "0.022ms" .. "50.40ms", 7 characters
const char* const* PvxComp376ReleaseTable(); // " 10.88ms" .. "544.22ms", 8 characters
