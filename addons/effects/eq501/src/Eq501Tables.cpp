/*
 * Turns the equalizer's raw parameter values into display text and holds its parameter rows and
 * its one program. A frequency value is a row number in a text table built on first use, a gain
 * value counts tenths of a decibel from 180, and a Q value picks an item from a second table. The
 * parameter rows tie these together by pointing at the converters and the Q list, and their order
 * is the parameter numbering that the program's values follow.
 */
#include "pvxeq501/Eq501Tables.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "effectframework/JConvProcs.h"

namespace pvx_eq501_tables
{

// The value cut toward zero to a 16-bit integer; a value no integer holds counts as 0.
std::int16_t cut16(float value)
{
    // Tested before the cast because converting a NaN, an infinity or a value beyond the range of
    // long is undefined; 9.0e18 lies just under 2^63, about 9.22e18.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18f)
        return 0;
    // The second cast keeps the low 16 bits, so large values wrap instead of saturating: 70000
    // becomes 4464.
    return static_cast<std::int16_t>(static_cast<long>(value));
}

// The R40 series of preferred numbers in hundredths: 1.00, 1.06, ... 9.50.
constexpr std::array<int, 40> kR40{100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180, 190, 200, 212,
                                   224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475,
                                   500, 530, 560, 600, 630, 670, 710, 750, 800, 850, 900, 950};

// Row 136 is the last: 136 + 8 = 144 gives decade 3 and series entry 24 (400), hence "40.0k".
constexpr int kFreqRows = 137;
// Five octaves of twelve steps plus the end point, 0.50 to 16.00.
constexpr int kQItems = 61;

// Row i is the (i + 8)-th number of the series from 10 Hz on (row 0 = 16 Hz): below 100 Hz with one decimal,
// up to 999 Hz whole, up to 9.99 kHz in kilohertz with two decimals, from 10 kHz with one; five characters,
// right-aligned. Worked in whole hundredths so that no rounding enters.
struct FreqTable
{
    std::array<std::array<char, 16>, kFreqRows> texts{};
    // These point into texts of the same object, so a copied table would still refer to the
    // original's characters.
    std::array<const char*, kFreqRows + 1> pointers{};

    FreqTable()
    {
        for (int i = 0; i < kFreqRows; ++i)
        {
            // The same series number serves every decade and only the format moves the point: row
            // 48 gives entry 16 (250) in decade 1, "  250"; row 72 gives entry 0 (100) in decade
            // 2, "1.00k".
            const int m = kR40[static_cast<std::size_t>((i + 8) % 40)];
            const int decade = (i + 8) / 40; // 0: 10 Hz .., 1: 100 Hz .., 2: 1 kHz .., 3: 10 kHz ..
            char* text = texts[static_cast<std::size_t>(i)].data();
            if (decade == 0)
                std::snprintf(text, 16, "%3d.%d", m / 10, m % 10);
            else if (decade == 1)
                std::snprintf(text, 16, "%5d", m);
            else if (decade == 2)
                std::snprintf(text, 16, "%d.%02dk", m / 100, m % 100);
            else
                std::snprintf(text, 16, "%d.%dk", m / 10, m % 10);
            pointers[static_cast<std::size_t>(i)] = text;
        }
        pointers[kFreqRows] = nullptr;
    }
};

struct QTable
{
    std::array<std::array<char, 16>, kQItems> texts{};
    std::array<const char*, kQItems + 1> pointers{};

    QTable()
    {
        for (int i = 0; i < kQItems; ++i)
        {
            char* text = texts[static_cast<std::size_t>(i)].data();
            // Item 30 is 0.5 * 2^2.5 = 2.828, shown as " 2.83".
            std::snprintf(text, 16, "%5.2f", 0.5 * std::pow(2.0, i / 12.0));
            pointers[static_cast<std::size_t>(i)] = text;
        }
        pointers[kQItems] = nullptr;
    }
};

// Rows with a leading 1 take their texts from the Q list; the others carry a raw range and a
// converter. A range of 12 .. 84 reads 20.0 Hz to 2.00 kHz, 60 .. 300 reads -12.0 to +12.0 dB and
// 0 .. 360 reads -18.0 to +18.0 dB. Constructing this builds the Q table too.
struct Parameters
{
    std::array<KVP_VSTParam, kPvxEq501ParameterCount> rows{{
        {0, {}, 12, 84, 0, "EQ1 F", "Hz", &PvxEq501::_Eq501FreqConv, nullptr, 0},
        {0, {}, 60, 300, 0, "EQ1 G", "dB", &PvxEq501::_Eq501GainConv, nullptr, 0},
        {1, {}, 0, 0, 0, "EQ2 Q", "", &_NormalConv, PvxEq501QTable(), 0},
        {0, {}, 20, 124, 0, "EQ2 F", "Hz", &PvxEq501::_Eq501FreqConv, nullptr, 0},
        {0, {}, 0, 360, 0, "EQ2 G", "dB", &PvxEq501::_Eq501GainConv, nullptr, 0},
        {1, {}, 0, 0, 0, "EQ3 Q", "", &_NormalConv, PvxEq501QTable(), 0},
        {0, {}, 20, 124, 0, "EQ3 F", "Hz", &PvxEq501::_Eq501FreqConv, nullptr, 0},
        {0, {}, 0, 360, 0, "EQ3 G", "dB", &PvxEq501::_Eq501GainConv, nullptr, 0},
        {1, {}, 0, 0, 0, "EQ4 Q", "", &_NormalConv, PvxEq501QTable(), 0},
        {0, {}, 20, 124, 0, "EQ4 F", "Hz", &PvxEq501::_Eq501FreqConv, nullptr, 0},
        {0, {}, 0, 360, 0, "EQ4 G", "dB", &PvxEq501::_Eq501GainConv, nullptr, 0},
        {0, {}, 60, 120, 0, "EQ5 F", "Hz", &PvxEq501::_Eq501FreqConv, nullptr, 0},
        {0, {}, 60, 300, 0, "EQ5 G", "dB", &PvxEq501::_Eq501GainConv, nullptr, 0},
        {0, {}, 60, 300, 0, "OUTPUT LEVEL", "dB", &PvxEq501::_Eq501GainConv, nullptr, 0},
    }};
};

// "Init1": 250 Hz, 1.00 kHz three times, 2.80 kHz; every gain 0.0 dB; each Q 2.83.
const KVP_ProgramDefault<kPvxEq501ParameterCount> kPrograms[] = {
    {"Init1", {48, 180, 30, 72, 180, 30, 72, 180, 30, 72, 180, 90, 180, 180}},
};

} // namespace pvx_eq501_tables

void PvxEq501::Freq2Str(float value, char* text)
{
    int row = pvx_eq501_tables::cut16(value);
    if (row < 0)
        row = 0;
    // Row 137 holds the null end, which must not reach the "%s" below.
    if (row > pvx_eq501_tables::kFreqRows - 1)
        row = pvx_eq501_tables::kFreqRows - 1;
    // Kilohertz texts already end in "k", so adding "Hz" completes the unit: row 90 gives
    // "2.80kHz".
    std::snprintf(text, 256, "%sHz", PvxEq501FreqTable()[row]);
}

void PvxEq501::Gain2Str(float value, char* text)
{
    const auto g = static_cast<float>((pvx_eq501_tables::cut16(value) - 180) / 10.0);
    // Zero is written without a sign; other gains carry one, so 60 gives "-12.0dB" and 185 gives "
    // +0.5dB".
    std::snprintf(text, 256, g == 0.0f ? "%6.1fdB" : "%+5.1fdB", static_cast<double>(g));
}

const KVP_ConvProcTable PvxEq501::_Eq501FreqConv{PvxEq501::Freq2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable PvxEq501::_Eq501GainConv{PvxEq501::Gain2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};

const char* const* PvxEq501FreqTable()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // pointers.
    static const pvx_eq501_tables::FreqTable table;
    return table.pointers.data();
}

const char* const* PvxEq501QTable()
{
    static const pvx_eq501_tables::QTable table;
    return table.pointers.data();
}

const KVP_VSTParam* PvxEq501Parameters()
{
    static const pvx_eq501_tables::Parameters parameters;
    return parameters.rows.data();
}

const KVP_ProgramDefault<kPvxEq501ParameterCount>* PvxEq501Programs()
{
    return pvx_eq501_tables::kPrograms;
}
