/*
 * Converts normalized values to display units and back, and formats display values as text. Each
 * table at the end joins one text function with a forward and a backward conversion, and
 * JControl::SetConvProcTable installs the three together. The functions keep no state and do not
 * clamp, so input outside the range gives output outside it or, for the logarithmic curves,
 * possibly no number at all.
 */
#include "effectframework/JConvProcs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "KvpMath.h"

namespace jconvprocs_detail
{

// The text functions assume a buffer of this many characters, since their signature carries no
// length; JControl passes one of exactly this size.
constexpr std::size_t kTextSize = 256;
constexpr double kLn10 = 2.302585092994046;
constexpr double kBiSpeedPower = 0.65;
// The reciprocal of the power above it (1 / 0.65), so that the backward conversion undoes the
// forward one. The two must change together, as must the pair below.
constexpr double kBiSpeedInverse = 1.5384615384615383;
constexpr double kStonePower = 1.164;
constexpr double kStoneInverse = 0.859106529209622;

// A whole number cut to its low 16 bits, read as signed.
long CutTo16(long n)
{
    // Values beyond the signed 16-bit range wrap round: 40000 becomes -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long>(n) & 0xFFFFu));
}

// min x (max / min) to the power shaped(v).
float Exponential(double shapedV, float min, float max)
{
    // The ends must be non-zero and share a sign, or the logarithm has no finite value. A position
    // of 0.5 between 10 and 1000 gives 100.
    return static_cast<float>(static_cast<double>(min) *
                              std::exp(shapedV * std::log(static_cast<double>(max / min))));
}

// ln(y / min) / ln(max / min).
double LogPosition(float y, float min, float max)
{
    // Needs y and both ends non-zero with one sign, and max different from min. For y = 100
    // between 10 and 1000 the result is 0.5.
    return std::log(static_cast<double>(y / min)) / std::log(static_cast<double>(max / min));
}

void Format(char* text, const char* format, double v)
{
    std::snprintf(text, kTextSize, format, v);
}

// The fraction is dropped, not rounded: 2.9 prints as 2.
void FormatWhole(char* text, const char* format, float y)
{
    std::snprintf(text, kTextSize, format, static_cast<int>(CutTo16(kvp_math::Trunc(y))));
}

} // namespace jconvprocs_detail

float LinearConvVSTtoJLIB(float v, float min, float max)
{
    return min + v * (max - min);
}

// The ends must differ, as their distance is the divisor.
float LinearConvJLIBtoVST(float y, float min, float max)
{
    return (y - min) / (max - min);
}

// Rounds to the nearest whole number with halves away from zero: on a range of 0 to 10, 0.26 gives
// 2.6 and then 3. At exactly v = 0 the minimum is truncated instead, so a minimum of 1.7 gives 1.
float ShortConvVSTtoJLIB(float v, float min, float max)
{
    const float x = min + v * (max - min);
    long n = 0;
    if (v == 0.0f)
        n = kvp_math::Trunc(x);
    else if (x >= 0.0f)
        n = kvp_math::Trunc(static_cast<double>(x) + 0.5);
    else
        n = kvp_math::Trunc(static_cast<double>(x) - 0.5);
    return static_cast<float>(jconvprocs_detail::CutTo16(n));
}

// Going back does not recover the unrounded position: 0.26 on 0 to 10 became 3, which returns as
// 0.3.
float ShortConvJLIBtoVST(float y, float min, float max)
{
    return LinearConvJLIBtoVST(y, min, max);
}

float LogConvVSTtoJLIB(float v, float min, float max)
{
    return jconvprocs_detail::Exponential(static_cast<double>(v), min, max);
}

float LogConvJLIBtoVST(float y, float min, float max)
{
    return static_cast<float>(jconvprocs_detail::LogPosition(y, min, max));
}

// Ignores the range and always spans two decades: 0 gives 0.1, 0.5 gives 1 and 1 gives 10.
float ToSpeedConvVSTtoJLIB(float v, float, float)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(2.0f * (v - 0.5f))));
}

// Half the base-10 logarithm plus 0.5, so y must be above zero; 10 returns to 1.
float ToSpeedConvJLIBtoVST(float y, float, float)
{
    return static_cast<float>(0.5 * std::log(static_cast<double>(y)) / jconvprocs_detail::kLn10 + 0.5);
}

// The power below 1 lifts the middle of the curve and leaves both ends in place: from 1 to 10, v =
// 0.5 gives about 4.34, where the plain logarithmic curve gives 3.16. A negative v has no real
// result.
float ToBiSpeedConvVSTtoJLIB(float v, float min, float max)
{
    return jconvprocs_detail::Exponential(std::pow(static_cast<double>(v), jconvprocs_detail::kBiSpeedPower),
                                          min, max);
}

// Expects y within the range. A y on the far side of min makes the position negative, and a
// negative number has no real fractional power.
float ToBiSpeedConvJLIBtoVST(float y, float min, float max)
{
    return static_cast<float>(
        std::pow(jconvprocs_detail::LogPosition(y, min, max), jconvprocs_detail::kBiSpeedInverse));
}

// The power above 1 lowers the middle instead: from 1 to 10, v = 0.5 gives about 2.79.
float ToSStoneSpeedConvVSTtoJLIB(float v, float min, float max)
{
    return jconvprocs_detail::Exponential(std::pow(static_cast<double>(v), jconvprocs_detail::kStonePower),
                                          min, max);
}

float ToSStoneSpeedConvJLIBtoVST(float y, float min, float max)
{
    return static_cast<float>(
        std::pow(jconvprocs_detail::LogPosition(y, min, max), jconvprocs_detail::kStoneInverse));
}

void Float2Str10_3(float y, char* text)
{
    jconvprocs_detail::Format(text, "%10.3f", y);
}

void Float2Str10_2(float y, char* text)
{
    jconvprocs_detail::Format(text, "%10.2f", y);
}

void Float2Str6_2(float y, char* text)
{
    jconvprocs_detail::Format(text, "%6.2f", y);
}

void Float2Str5_2(float y, char* text)
{
    jconvprocs_detail::Format(text, "%5.2f", y);
}

void Float2Str5_1(float y, char* text)
{
    jconvprocs_detail::Format(text, "%5.1f", y);
}

void Float2StrShort(float y, char* text)
{
    jconvprocs_detail::FormatWhole(text, "%d", y);
}

// Pads with zeros to three places, sign included: 7 prints as 007 and -7 as -07.
void Float2StrShort3_0(float y, char* text)
{
    jconvprocs_detail::FormatWhole(text, "%03d", y);
}

void Float2StrShort2_(float y, char* text)
{
    jconvprocs_detail::FormatWhole(text, "%2d", y);
}

// Only the text is scaled by ten; the display value held by the control is not.
void Float2Str5_2_x10(float y, char* text)
{
    jconvprocs_detail::Format(text, "%5.2f", y * 10.0f);
}

// Maps 0 to 1 onto 1 to 10 in the text, so 0.5 prints as 5.50.
void Float2Str5_2_Bix10(float y, char* text)
{
    jconvprocs_detail::Format(text, "%5.2f", y * 9.0f + 1.0f);
}

void Float2Str10_3_Vol(float y, char* text)
{
    // An exact comparison: the linear conversion returns min itself for v = 0, so a range starting
    // at -54 shows the brackets at its lower end, while -53.9 prints as a number.
    if (y == -54.0f)
        std::snprintf(text, jconvprocs_detail::kTextSize, "[]");
    else
        jconvprocs_detail::Format(text, "%10.3f", y);
}

void Float2Str10_3_x10(float y, char* text)
{
    jconvprocs_detail::Format(text, "%10.3f", y * 10.0f);
}

void Float2Str10_3_Bix10(float y, char* text)
{
    jconvprocs_detail::Format(text, "%10.3f", y * 9.0f + 1.0f);
}

// The order in each table is text, normalized to display, display to normalized, as
// SetConvProcTable reads them. The two conversions must belong to the same curve, or a value
// changes when it goes there and back.
const KVP_ConvProcTable _NormalConv{Float2Str10_3, LinearConvVSTtoJLIB, LinearConvJLIBtoVST};
const KVP_ConvProcTable _NormalConv10_2{Float2Str10_2, LinearConvVSTtoJLIB, LinearConvJLIBtoVST};
const KVP_ConvProcTable _NormalConv6_2{Float2Str6_2, LinearConvVSTtoJLIB, LinearConvJLIBtoVST};
const KVP_ConvProcTable _NormalConv5_2{Float2Str5_2, LinearConvVSTtoJLIB, LinearConvJLIBtoVST};
const KVP_ConvProcTable _NormalConv5_1{Float2Str5_1, LinearConvVSTtoJLIB, LinearConvJLIBtoVST};
// The text functions of the whole-number tables truncate, which loses nothing here because the
// conversion has already rounded.
const KVP_ConvProcTable _IntConv{Float2StrShort, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _IntConv3_0{Float2StrShort3_0, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _IntConv2_{Float2StrShort2_, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _LogConv{Float2Str10_3, LogConvVSTtoJLIB, LogConvJLIBtoVST};
const KVP_ConvProcTable _LogConv5_2{Float2Str5_2, LogConvVSTtoJLIB, LogConvJLIBtoVST};
const KVP_ConvProcTable _LogConv6_2{Float2Str6_2, LogConvVSTtoJLIB, LogConvJLIBtoVST};
const KVP_ConvProcTable _LogConv10_2{Float2Str10_2, LogConvVSTtoJLIB, LogConvJLIBtoVST};
const KVP_ConvProcTable _NormalConv_x10{Float2Str5_2_x10, LinearConvVSTtoJLIB, LinearConvJLIBtoVST};
const KVP_ConvProcTable _NormalConv_Bix10{Float2Str5_2_Bix10, LinearConvVSTtoJLIB, LinearConvJLIBtoVST};
const KVP_ConvProcTable _ToSpeedConv{Float2Str5_2, ToSpeedConvVSTtoJLIB, ToSpeedConvJLIBtoVST};
const KVP_ConvProcTable _VolumeConv{Float2Str10_3_Vol, LinearConvVSTtoJLIB, LinearConvJLIBtoVST};
const KVP_ConvProcTable _ToBiSpeedConv{Float2Str5_2, ToBiSpeedConvVSTtoJLIB, ToBiSpeedConvJLIBtoVST};
const KVP_ConvProcTable _ToSStoneSpeedConv{Float2Str5_2, ToSStoneSpeedConvVSTtoJLIB,
                                           ToSStoneSpeedConvJLIBtoVST};
