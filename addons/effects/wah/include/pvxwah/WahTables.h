#pragma once
// The tables of the three wah editors (touch, auto and pedal wah): parameter rows, programs, the value texts
// of their own parameters and the conversion tables that point to them.
//
// Formatters take the effect's own (JLib) value, cut it to a 16-bit integer n and write a NUL-terminated
// text into the framework's 256-byte buffer. Once an editor is bound to the instrument, its device
// parameters show the instrument's own texts instead; these serve the editor-only parameters and an unbound
// panel.

#include "effectaddon/PvxEffectTables.h"

// n with "%3d".
void Value2Str(float value, char* text);
// x = n x 0.5 - 32: "%5.1f" when x is 0, else "%+4.1f".
void Reso2Str(float value, char* text);
// x = n x 0.5: "%5.1fdB" when x is 0, else "%+4.1fdB".
void OverDrive2Str(float value, char* text);
// x = n x 0.5 - 32: "%5.1fdB" when x is 0, else "%+4.1fdB".
void Output2Str(float value, char* text);
// m = n - 64: "%d" when m is 0, else "%+d".
void Attack2Str(float value, char* text);
// Step n held to 0 .. 254: the step's speed and "Hz".
void Speed2Str(float value, char* text);

// The speed of a step 0 .. 254 as text: three decimals below 10, two from 10 up ("0.100" .. "20.00").
const char* PvxWahSpeedText(int step);

extern const KVP_ConvProcTable _ValueConv;
extern const KVP_ConvProcTable _ResoConv;
extern const KVP_ConvProcTable _OverDriveConv;
extern const KVP_ConvProcTable _OutputConv;
extern const KVP_ConvProcTable _AttackConv;
extern const KVP_ConvProcTable _SpeedConv;

// The three effects' tables. Programs hold ten values (touch and auto wah) or eight (pedal wah).
struct PvxWahTables
{
    const KVP_VSTParam* parameters;
    int parameterCount;
    const KVP_ProgramDefault<10>* programs10; // touch and auto wah, else null
    const KVP_ProgramDefault<8>* programs8;   // pedal wah, else null
    int programCount;
    long midiIndex;   // the "Midi" parameter, which names the controller
    long bottomIndex; // the "Bottom" and "Top" parameters
    long topIndex;
};

const PvxWahTables& PvxWahTouchTables();
const PvxWahTables& PvxWahAutoTables();
const PvxWahTables& PvxWahPedalTables();
