// Conversion of the older family's effect types and parameters.
#include "convert/EffectConverter.h"

#include <array>
#include <initializer_list>
#include <iterator>

#include "cma/EffectNode.h"
#include "contsrv/Result.h"

namespace ContSrv
{

namespace effect_converter
{

// One row of the type table: older MSB, older LSB, new MSB, new LSB, parameter-conversion kind.
struct TypeRow
{
    unsigned char olderMsb;
    unsigned char olderLsb;
    unsigned char msb;
    unsigned char lsb;
    // Selects the case in convertParameters: 0 keeps the parameters, 1 replaces them all with the
    // new type's defaults, and 2 to 9 each run one rule that moves them.
    unsigned char kind;
};

// Searched in order; the first matching row wins.
constexpr TypeRow sConvEffType[] = {
    // Reverbs.
    {1, 0, 1, 2, 0},
    {1, 1, 1, 2, 0},
    {1, 16, 1, 18, 0},
    {1, 17, 1, 18, 0},
    {1, 18, 1, 18, 0},
    {1, 32, 1, 48, 0},
    {1, 33, 1, 48, 0},
    {1, 48, 1, 32, 1},
    {1, 64, 1, 64, 0},
    {1, 65, 1, 64, 0},
    {1, 66, 1, 64, 0},
    {1, 67, 1, 64, 0},
    {1, 2, 1, 1, 0},
    {1, 19, 1, 17, 0},
    {1, 49, 1, 32, 0},
    {1, 8, 1, 0, 0},
    {1, 9, 1, 0, 0},
    {1, 24, 1, 16, 0},
    {1, 25, 1, 16, 0},
    {1, 56, 1, 32, 1},
    // Delays.
    {2, 0, 2, 80, 0},
    {2, 16, 2, 64, 0},
    {2, 24, 2, 72, 0},
    {2, 32, 0, 0, 0},
    {2, 48, 2, 0, 0},
    {2, 64, 2, 48, 0},
    {2, 72, 2, 48, 1},
    {2, 80, 2, 32, 0},
    {2, 88, 2, 40, 0},
    {2, 96, 2, 16, 0},
    // Early reflections.
    {3, 0, 13, 80, 0},
    {3, 1, 13, 80, 0},
    {3, 16, 0, 0, 0},
    {3, 32, 0, 0, 0},
    {4, 0, 0, 0, 0},
    {4, 1, 0, 0, 0},
    {4, 2, 0, 0, 0},
    // Choruses.
    {5, 0, 3, 16, 2},
    {5, 1, 3, 16, 2},
    {5, 2, 3, 16, 2},
    {5, 8, 3, 16, 2},
    {5, 9, 3, 0, 2},
    {5, 16, 3, 32, 0},
    {5, 17, 3, 32, 0},
    {5, 18, 3, 32, 0},
    {5, 24, 3, 32, 0},
    {5, 32, 3, 48, 0},
    {5, 48, 3, 64, 0},
    // Flangers.
    {6, 0, 4, 16, 1},
    {6, 1, 4, 16, 1},
    {6, 8, 4, 16, 1},
    {6, 16, 4, 16, 0},
    {6, 32, 4, 0, 0},
    {6, 33, 4, 0, 0},
    {6, 34, 4, 0, 0},
    {6, 80, 4, 32, 0},
    {6, 96, 4, 48, 0},
    // Phasers.
    {7, 0, 5, 0, 1},
    {7, 8, 5, 0, 1},
    {7, 32, 5, 16, 0},
    {7, 33, 5, 16, 0},
    {7, 48, 5, 0, 0},
    {7, 49, 5, 0, 0},
    {7, 80, 5, 32, 0},
    {7, 96, 5, 48, 0},
    // Tremolo, auto pan, rotary speaker.
    {8, 0, 6, 16, 0},
    {8, 16, 6, 0, 1},
    {8, 17, 6, 0, 0},
    {8, 80, 6, 32, 1},
    {8, 81, 6, 32, 1},
    {8, 82, 6, 32, 1},
    {8, 83, 6, 32, 1},
    {8, 96, 6, 32, 1},
    {8, 97, 6, 32, 1},
    {8, 98, 6, 32, 1},
    {8, 99, 6, 32, 1},
    {8, 112, 6, 32, 1},
    {8, 113, 6, 32, 1},
    {8, 114, 6, 32, 0},
    // Distortions.
    {9, 0, 7, 32, 6},
    {9, 1, 7, 32, 0},
    {9, 16, 7, 48, 0},
    {9, 32, 7, 32, 6},
    {9, 48, 7, 32, 7},
    {9, 49, 7, 16, 0},
    {9, 64, 7, 48, 8},
    {9, 65, 7, 48, 8},
    // Compressors.
    {10, 0, 8, 16, 0},
    {10, 32, 0, 0, 0},
    {10, 64, 7, 48, 9},
    {10, 65, 7, 48, 9},
    {10, 80, 8, 32, 1},
    {10, 81, 8, 32, 1},
    // Pitch change.
    {11, 0, 13, 64, 1},
    {11, 1, 13, 64, 3},
    // Wahs.
    {12, 0, 10, 0, 1},
    {12, 1, 10, 0, 1},
    {12, 2, 10, 0, 1},
    {12, 32, 10, 0, 0},
    {12, 33, 10, 0, 0},
    {12, 16, 10, 16, 1},
    {12, 17, 10, 16, 1},
    {12, 18, 10, 16, 1},
    {12, 48, 10, 16, 0},
    {12, 49, 10, 16, 0},
    {12, 64, 10, 16, 1},
    {12, 65, 10, 16, 1},
    // Lo-fi.
    {13, 0, 11, 0, 0},
    {13, 16, 0, 0, 0},
    {13, 32, 11, 16, 0},
    {13, 48, 0, 0, 0},
    {13, 80, 11, 32, 0},
    // Tech.
    {14, 0, 0, 0, 0},
    {14, 16, 12, 48, 0},
    {14, 32, 12, 96, 0},
    {14, 48, 0, 0, 0},
    {14, 64, 12, 64, 0},
    {14, 80, 12, 80, 0},
    // EQs and the rest.
    {15, 0, 13, 0, 4},
    {15, 1, 13, 0, 5},
    {15, 16, 13, 16, 0},
    {15, 32, 0, 0, 0},
    {15, 48, 0, 0, 0},
    {15, 64, 13, 32, 0},
    {15, 80, 0, 0, 0},
    {15, 96, 13, 48, 0},
    {15, 112, 12, 0, 0},
    {15, 113, 12, 16, 0},
    {15, 120, 12, 32, 0},
};
// Rows whose new type is 0, 0 still count as found, so such effects are rewritten to 0, 0. A row
// lost from the table would instead leave the effect's old type in place, which this count helps
// to catch.
static_assert(std::size(sConvEffType) == 129);

// The older EQ frequencies (disp_fc), in tenths of a hertz.
constexpr unsigned int olderEqFrequency[61] = {
    200,   220,   250,    280,    320,    360,    400,    450,    500,    560,   630,   700,   800,
    900,   1000,  1100,   1250,   1400,   1600,   1800,   2000,   2250,   2500,  2800,  3150,  3550,
    4000,  4500,  5000,   5600,   6300,   7000,   8000,   9000,   10000,  11000, 12000, 14000, 16000,
    18000, 20000, 22000,  25000,  28000,  32000,  36000,  40000,  45000,  50000, 56000, 63000, 70000,
    80000, 90000, 100000, 110000, 120000, 140000, 160000, 180000, 200000,
};

// This model's EQ frequencies (disp_veq_freq): the R40 preferred numbers from 16.0 Hz to 40.0 kHz, in tenths
// of a hertz. The mantissas are in hundredths.
constexpr unsigned short r40[40] = {100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180, 190, 200, 212,
                                    224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475,
                                    500, 530, 560, 600, 630, 670, 710, 750, 800, 850, 900, 950};
constexpr unsigned short EqFrequencySum = 137;

// Entry n is R40 step n + 8. Entry 32 is step 40, which wraps to mantissa 100 with scale 10 and
// gives 1000, or 100 Hz. Entry 72 wraps twice and gives 10000, or 1 kHz.
constexpr std::array<unsigned int, EqFrequencySum> makeEqFrequencies()
{
    std::array<unsigned int, EqFrequencySum> table{};
    unsigned int scale = 1;
    unsigned short out = 0;
    // 16.0 Hz is the ninth number of the first decade.
    for (unsigned short step = 8; out < EqFrequencySum; ++step)
    {
        // The wrap is handled before the table access, so r40 is never read at 40 and the first
        // value of the new decade already uses the larger scale.
        if (step == 40)
        {
            step = 0;
            scale *= 10;
        }
        table[out++] = r40[step] * scale;
    }
    return table;
}
constexpr std::array<unsigned int, EqFrequencySum> disp_veq_freq = makeEqFrequencies();
// Checks both ends and two points between them during compilation, so a wrong start step, a missed
// decade change or a mistyped mantissa at these points stops the build.
static_assert(disp_veq_freq[0] == 160 && disp_veq_freq[4] == 200 && disp_veq_freq[72] == 10000 &&
              disp_veq_freq[136] == 400000);

// This model's EQ Q values (tb_veq_q): 0.5 * 2^(k/12) in hundredths.
constexpr unsigned int tb_veq_q[61] = {
    50,  53,  56,  59,  63,   67,   71,   75,   79,   84,   89,   94,   100,  106, 112, 119,
    126, 133, 141, 150, 159,  168,  178,  189,  200,  212,  224,  238,  252,  267, 283, 300,
    317, 336, 356, 378, 400,  424,  449,  476,  504,  534,  566,  599,  635,  673, 713, 755,
    800, 848, 898, 951, 1008, 1068, 1131, 1199, 1270, 1345, 1425, 1510, 1600,
};

// The index of the entry nearest to `target`; the first of equally near entries wins, an exact match ends the
// search.
unsigned short nearest(const unsigned int* table, unsigned short count, unsigned int target)
{
    unsigned short best = 0;
    unsigned int bestDistance = 0xFFFFFFFFu;
    for (unsigned short i = 0; i < count; ++i)
    {
        // Subtracts the smaller from the larger because the values are unsigned and a negative
        // difference would wrap to a huge distance.
        const unsigned int distance = table[i] > target ? table[i] - target : target - table[i];
        if (distance == 0)
            return i;
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Level: 0-127 onto 0-100, rounded.
unsigned short level(unsigned short value)
{
    // Adding 127, half the divisor, before dividing rounds to nearest: 127 gives 100, 64 gives 50
    // and 1 gives 1. Inputs above 127 are not clamped.
    return static_cast<unsigned short>((static_cast<unsigned int>(value) * 200u + 127u) / 254u);
}

// Ignores its input, so a rule can use it as a map to clear a parameter.
unsigned short zero(unsigned short)
{
    return 0;
}

// One parameter of a conversion rule: new parameter `to` takes old parameter `from`, through `map` if any.
struct ParameterMove
{
    // Both numbers count from 1. A source of 0 names no parameter and reads as 0; the rules use it
    // together with zero.
    unsigned short to;
    unsigned short from;
    unsigned short (*map)(unsigned short) = nullptr;
};

// Applies a rule: every move reads the old parameters as they were before the rule wrote any, then the
// listed new parameters take the new type's template values.
void moveParameters(const EffectParamConv& conv, std::initializer_list<ParameterMove> moves,
                    std::initializer_list<unsigned short> defaults)
{
    // The snapshot is what lets rules exchange parameters. With moves 2 to 3 and 3 to 2, reading
    // the live block would hand parameter 2 its own old value back. Parameters named in neither
    // list keep what they had.
    std::array<unsigned short, EffectConverter::NumOfParameter + 1> old{};
    for (unsigned short n = 1; n <= EffectConverter::NumOfParameter; ++n)
        old[n] = GetEffectParamValue(conv, n);
    for (const ParameterMove& move : moves)
        SetEffectParamValue(conv, move.to, move.map ? move.map(old[move.from]) : old[move.from]);
    for (unsigned short n : defaults)
        CopyEffectParamTemplateNo1(conv, n);
}

} // namespace effect_converter
using effect_converter::disp_veq_freq;
using effect_converter::EqFrequencySum;
using effect_converter::level;
using effect_converter::moveParameters;
using effect_converter::nearest;
using effect_converter::olderEqFrequency;
using effect_converter::sConvEffType;
using effect_converter::tb_veq_q;
using effect_converter::TypeRow;
using effect_converter::zero;

EffectParamConv setup_EffectParamConv(unsigned char* block, const unsigned short* defaults)
{
    // Only ties the two pointers together for the helpers, so the parameter block and the defaults
    // must outlive the result. Either pointer may be null: the helpers then read 0 or write
    // nothing.
    return EffectParamConv{block, defaults};
}

// Rules number parameters from 1, the block from 0; this function and SetEffectParamValue do the
// shift. The range check comes first, because number 0 minus 1 would wrap to 65535.
unsigned short GetEffectParamValue(const EffectParamConv& conv, unsigned short number)
{
    if (number < 1 || number > EffectConverter::NumOfParameter)
        return 0;
    return getPrmValue(conv.block, static_cast<unsigned short>(number - 1));
}

void SetEffectParamValue(const EffectParamConv& conv, unsigned short number, unsigned short value)
{
    if (number < 1 || number > EffectConverter::NumOfParameter)
        return;
    setPrmValue(conv.block, static_cast<unsigned short>(number - 1), value);
}

// Without defaults the parameter keeps its current value instead of being cleared.
void CopyEffectParamTemplateNo1(const EffectParamConv& conv, unsigned short number)
{
    if (conv.defaults == nullptr || number < 1 || number > EffectConverter::NumOfParameter)
        return;
    SetEffectParamValue(conv, number, conv.defaults[number - 1]);
}

unsigned short getPrmValue(const unsigned char* block, unsigned short index)
{
    if (block == nullptr || index >= EffectConverter::NumOfParameter)
        return 0;
    // Each parameter takes two bytes, the upper seven bits first: bytes 2 and 44 give 2 * 128 + 44
    // = 300. The block must therefore hold two bytes for each of the NumOfParameter values.
    return static_cast<unsigned short>(block[2 * index] * 128u + block[2 * index + 1]);
}

void setPrmValue(unsigned char* block, unsigned short index, unsigned short value)
{
    if (block == nullptr || index >= EffectConverter::NumOfParameter)
        return;
    // The inverse of getPrmValue: 300 is stored as 2 and 44. Values up to 16383 keep both bytes
    // below 128.
    block[2 * index] = static_cast<unsigned char>(value >> 7);
    block[2 * index + 1] = static_cast<unsigned char>(value & 127);
}

// Overwrites the whole block from a list of NumOfParameter values. A null list changes nothing and
// still returns success.
unsigned int setPrmValueList(unsigned char* block, const unsigned short* values)
{
    if (values != nullptr)
    {
        for (unsigned short i = 0; i < EffectConverter::NumOfParameter; ++i)
            setPrmValue(block, i, values[i]);
    }
    return ContRes_Success;
}

// Goes from an older table position to a frequency and from there to the nearest position in this
// model's table: 34 is 1 kHz and becomes 72. Positions beyond the older table become 0, the 16 Hz
// entry.
unsigned short ConvertParam_EQ_Freq(unsigned short value)
{
    if (value >= std::size(olderEqFrequency))
        return 0;
    return nearest(disp_veq_freq.data(), EqFrequencySum, olderEqFrequency[value]);
}

unsigned short ConvertParam_EQ_Gain(unsigned short value)
{
    // The older gain is centred on 64 in whole steps, the new one on 180 in tenths: 64 gives 180,
    // 70 gives 240 and 52 gives 60. An input of 46 already reaches 0.
    const int tenths = (static_cast<int>(value) - 64) * 10 + 180;
    return static_cast<unsigned short>(tenths);
}

// A stored 10 means a Q of 1.0 and becomes index 12. A stored 55 is 550, equally far from 534 and
// 566, so the earlier index, 41, is chosen.
unsigned short ConvertParam_EQ_Q(unsigned short value)
{
    // value / 10 in hundredths.
    return nearest(tb_veq_q, static_cast<unsigned short>(std::size(tb_veq_q)),
                   static_cast<unsigned int>(value) * 10u);
}

// Shifts old parameters 2 to 4 up by one to make room for a new parameter 2, which takes its
// default. Parameter 1 and those above 5 stay as they are.
void ConvEffectParam_Chorus(const EffectParamConv& conv)
{
    moveParameters(conv, {{3, 2}, {4, 3}, {5, 4}}, {2});
}

void ConvEffectParam_Pitch2_Chorus(const EffectParamConv& conv)
{
    // Parameters 2 and 3 change places, which works only because moveParameters reads from its
    // snapshot.
    moveParameters(conv, {{3, 2}, {2, 3}, {6, 4}, {4, 5}}, {5, 7, 8});
}

// Rebuilds parameters 1 to 14 completely: seven come from the old effect in a new order and the
// other seven from the template. Only the middle group has an old Q to carry over, from old 4 to
// new 6.
void ConvEffectParam_Band3Eq(const EffectParamConv& conv)
{
    moveParameters(conv,
                   {{1, 6, ConvertParam_EQ_Freq},
                    {2, 1, ConvertParam_EQ_Gain},
                    {6, 4, ConvertParam_EQ_Q},
                    {7, 2, ConvertParam_EQ_Freq},
                    {8, 3, ConvertParam_EQ_Gain},
                    {12, 7, ConvertParam_EQ_Freq},
                    {13, 5, ConvertParam_EQ_Gain}},
                   {3, 4, 5, 9, 10, 11, 14});
}

// The two old bands land in the first and last groups, at 1, 2 and 12, 13. Everything between them
// and parameter 14 takes defaults, so no old value is left where the new type would read it as
// something else.
void ConvEffectParam_Band2Eq(const EffectParamConv& conv)
{
    moveParameters(conv,
                   {{1, 1, ConvertParam_EQ_Freq},
                    {2, 2, ConvertParam_EQ_Gain},
                    {12, 3, ConvertParam_EQ_Freq},
                    {13, 4, ConvertParam_EQ_Gain}},
                   {3, 4, 5, 6, 7, 8, 9, 10, 11, 14});
}

// The moves keep each value in its place, so the real changes are the defaults in 12 to 14 and the
// cleared 15. Parameter 6 is in neither list and also keeps its value.
void ConvEffectParam_CompDist1(const EffectParamConv& conv)
{
    moveParameters(
        conv,
        {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {15, 0, zero}},
        {12, 13, 14});
}

// Old 3 and 4 move up to 4 and 5, and the gap at 2 and 3 is filled with defaults. Parameter 6 is
// not listed and keeps its old value.
void ConvEffectParam_CompDist2(const EffectParamConv& conv)
{
    moveParameters(conv, {{1, 1}, {4, 3}, {5, 4}, {10, 10}, {11, 11}, {15, 0, zero}},
                   {2, 3, 7, 8, 9, 12, 13, 14});
}

// Old 6 is rescaled from 0-127 to 0-100 for new 1, while old 1 to 4 move to 6 to 9. An old 6 of
// 127 gives 100.
void ConvEffectParam_CompDistDelay1(const EffectParamConv& conv)
{
    moveParameters(conv, {{1, 6, level}, {6, 1}, {7, 2}, {8, 3}, {9, 4}, {10, 10}}, {2, 3, 4, 5, 11, 12, 13});
}

// Old 1 is copied to 6, 7 and 8, so one old setting drives three new ones. Old 4 passes through
// level into 1, and old 2 goes to 9.
void ConvEffectParam_CompDistDelay2(const EffectParamConv& conv)
{
    moveParameters(conv, {{1, 4, level}, {6, 1}, {7, 1}, {8, 1}, {9, 2}, {10, 10}, {13, 13}},
                   {2, 3, 4, 5, 11, 12});
}

// Looks up an older type without changing the effect. When no row matches, info is left untouched
// and ContRes_DoNothing returned, so the caller must check the result before using it.
unsigned int EffectConverter::getConvertionInfomation(ConvertionInfomation& info, unsigned char msb,
                                                      unsigned char lsb)
{
    for (const TypeRow& row : sConvEffType)
    {
        if (row.olderMsb == msb && row.olderLsb == lsb)
        {
            info = ConvertionInfomation{row.msb, row.lsb, row.kind};
            return ContRes_Success;
        }
    }
    return ContRes_DoNothing;
}

// Either pointer may be null to leave that half of the type alone; the result is always success.
unsigned int EffectConverter::convertType(unsigned char* msb, unsigned char* lsb,
                                          const ConvertionInfomation& info)
{
    if (msb != nullptr)
        *msb = info.msb;
    if (lsb != nullptr)
        *lsb = info.lsb;
    return ContRes_Success;
}

// Converts the block in place according to the kind found for the type. The defaults must belong
// to the new type, since the rules fill the positions they cannot derive from them.
unsigned int EffectConverter::convertParameters(unsigned char* parameters, const unsigned short* defaults,
                                                unsigned short kind)
{
    const EffectParamConv conv = setup_EffectParamConv(parameters, defaults);
    switch (kind)
    {
    case 1:
        // Discards every old value. With null defaults nothing is copied and the block stays
        // unchanged.
        for (unsigned short n = 1; n <= NumOfParameter; ++n)
            CopyEffectParamTemplateNo1(conv, n);
        break;
    case 2:
        ConvEffectParam_Chorus(conv);
        break;
    case 3:
        ConvEffectParam_Pitch2_Chorus(conv);
        break;
    case 4:
        ConvEffectParam_Band3Eq(conv);
        break;
    case 5:
        ConvEffectParam_Band2Eq(conv);
        break;
    case 6:
        ConvEffectParam_CompDist1(conv);
        break;
    case 7:
        ConvEffectParam_CompDist2(conv);
        break;
    case 8:
        ConvEffectParam_CompDistDelay1(conv);
        break;
    case 9:
        ConvEffectParam_CompDistDelay2(conv);
        break;
    default:
        // Kind 0 and unknown kinds keep the parameters.
        break;
    }
    return ContRes_Success;
}

// Looks up the old type, writes the new one, then converts the parameters. ContRes_DoNothing means
// that a pointer was null or the type is unlisted, and in both cases nothing has been written.
unsigned int EffectConverter::convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                                      CMA::EffectSpecInterfaceCore& spec)
{
    // All three are required, because writing a new type without converting its parameters would
    // leave the block laid out for the old one.
    if (msb == nullptr || lsb == nullptr || parameters == nullptr)
        return ContRes_DoNothing;
    ConvertionInfomation info{};
    if (getConvertionInfomation(info, *msb, *lsb) != ContRes_Success)
        return ContRes_DoNothing;
    (void)convertType(msb, lsb, info);
    // The new type's first template, read without touching the node's leaves.
    unsigned short defaults[NumOfParameter];
    // Asks for the defaults of the new type through info, as msb and lsb have already been
    // overwritten. Entry i belongs to parameter i + 1, the numbering that
    // CopyEffectParamTemplateNo1 expects.
    for (unsigned short i = 0; i < NumOfParameter; ++i)
        defaults[i] = spec.initial(static_cast<unsigned short>(CMA::EffectLeaf_FirstParameter + i), info.msb,
                                   info.lsb, 0);
    return convertParameters(parameters, defaults, info.kind);
}

// The node is used only for its spec, which supplies the defaults; the converted type and
// parameters go to the caller's buffers. The block, chorus and reverb overloads work the same way.
unsigned int EffectConverter::convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                                      CMA::MasterEffectNode& node)
{
    return convert(msb, lsb, parameters, node.spec);
}

unsigned int EffectConverter::convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                                      CMA::BlockNode& node)
{
    return convert(msb, lsb, parameters, node.spec);
}

unsigned int EffectConverter::convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                                      CMA::ChorusNode& node)
{
    return convert(msb, lsb, parameters, node.spec);
}

unsigned int EffectConverter::convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                                      CMA::ReverbNode& node)
{
    return convert(msb, lsb, parameters, node.spec);
}

} // namespace ContSrv
