#pragma once
// The value converters and text formatters of effect parameters, and the named conversion tables built from
// them, which each effect's parameter table picks from.
//
// A converter takes (value, minimum, maximum): the ...VSTtoJLIB ones turn a normalized value into the
// effect's own (JLib) value between minimum and maximum, the ...JLIBtoVST ones turn it back. Arithmetic runs
// in single precision; the library calls (log, exp, pow) in double precision on single-precision arguments.
// The logarithmic, bi-speed and stone-speed converters need a positive minimum and maximum. A formatter
// writes the JLib value as a NUL-terminated text into a caller's buffer of 256 bytes, which every caller of
// the framework hands it. Pure functions; any thread.

#include "effectframework/JParameterStorage.h"

float LinearConvVSTtoJLIB(float v, float min, float max);
float LinearConvJLIBtoVST(float y, float min, float max);
// min + v x (max - min) rounded to a whole number (halves away from zero; v of exactly 0 truncates), cut to
// its low 16 bits as a signed number.
float ShortConvVSTtoJLIB(float v, float min, float max);
float ShortConvJLIBtoVST(float y, float min, float max);
float LogConvVSTtoJLIB(float v, float min, float max);
float LogConvJLIBtoVST(float y, float min, float max);
// 10 to the power 2 (v - 0.5): 0.1 .. 10, whatever the range.
float ToSpeedConvVSTtoJLIB(float v, float min, float max);
float ToSpeedConvJLIBtoVST(float y, float min, float max);
float ToBiSpeedConvVSTtoJLIB(float v, float min, float max);
float ToBiSpeedConvJLIBtoVST(float y, float min, float max);
float ToSStoneSpeedConvVSTtoJLIB(float v, float min, float max);
float ToSStoneSpeedConvJLIBtoVST(float y, float min, float max);

void Float2Str10_3(float y, char* text);
void Float2Str10_2(float y, char* text);
void Float2Str6_2(float y, char* text);
void Float2Str5_2(float y, char* text);
void Float2Str5_1(float y, char* text);
// The value truncated toward zero and cut to signed 16 bits: "%d", "%03d", "%2d".
void Float2StrShort(float y, char* text);
void Float2StrShort3_0(float y, char* text);
void Float2StrShort2_(float y, char* text);
void Float2Str5_2_x10(float y, char* text);
void Float2Str5_2_Bix10(float y, char* text);
// "[]" for exactly -54.0 (the volume's off position), else "%10.3f".
void Float2Str10_3_Vol(float y, char* text);
void Float2Str10_3_x10(float y, char* text);
void Float2Str10_3_Bix10(float y, char* text);

extern const KVP_ConvProcTable _NormalConv;
extern const KVP_ConvProcTable _NormalConv10_2;
extern const KVP_ConvProcTable _NormalConv6_2;
extern const KVP_ConvProcTable _NormalConv5_2;
extern const KVP_ConvProcTable _NormalConv5_1;
extern const KVP_ConvProcTable _IntConv;
extern const KVP_ConvProcTable _IntConv3_0;
extern const KVP_ConvProcTable _IntConv2_;
extern const KVP_ConvProcTable _LogConv;
extern const KVP_ConvProcTable _LogConv5_2;
extern const KVP_ConvProcTable _LogConv6_2;
extern const KVP_ConvProcTable _LogConv10_2;
extern const KVP_ConvProcTable _NormalConv_x10;
extern const KVP_ConvProcTable _NormalConv_Bix10;
extern const KVP_ConvProcTable _ToSpeedConv;
extern const KVP_ConvProcTable _VolumeConv;
extern const KVP_ConvProcTable _ToBiSpeedConv;
extern const KVP_ConvProcTable _ToSStoneSpeedConv;
