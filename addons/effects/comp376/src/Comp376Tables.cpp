#include "pvxcomp376/Comp376Tables.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "effectframework/JConvProcs.h"

namespace pvx_comp376_tables
{

// A table of 201 texts of up to 8 characters and its null-ended pointer list.
struct TextTable
{
    std::array<std::array<char, 12>, 201> texts{};
    std::array<const char*, 202> pointers{};

    template <class Write> explicit TextTable(Write write)
    {
        for (int i = 0; i < 201; ++i)
        {
            write(i, texts[static_cast<std::size_t>(i)].data());
            pointers[static_cast<std::size_t>(i)] = texts[static_cast<std::size_t>(i)].data();
        }
        pointers[201] = nullptr;
    }
};

// A value cut (toward zero) to the given decimals; the small nudge keeps a value that lies on a step but came
// out of the arithmetic a hair short (such as -59.9999999) on that step.
double cutTo(double value, double scale)
{
    const double scaled = value * scale;
    return std::trunc(scaled + (scaled < 0 ? -1e-6 : 1e-6)) / scale;
}

// Geometric interpolation between fixed points (position, value) given in rising order of position.
struct Anchor
{
    int position;
    double value;
};

template <std::size_t N> double between(const std::array<Anchor, N>& anchors, int position)
{
    for (std::size_t k = 1; k < N; ++k)
        if (position <= anchors[k].position)
        {
            const Anchor& a = anchors[k - 1];
            const Anchor& b = anchors[k];
            const double t = static_cast<double>(position - a.position) / (b.position - a.position);
            return a.value * std::pow(b.value / a.value, t);
        }
    return anchors[N - 1].value;
}

// The level of a position: position 0 is no signal; above it the level follows the cube of position / 200
// in amplitude, 60 x log10 (position / 200) dB, which meets the instrument's texts at -138.0, -60.00,
// -18.06, -0.13 and 0.00 dB and whose steps shrink towards 0 dB (the project's own values between them).
void writeLevel(int position, char* text)
{
    if (position == 0)
    {
        std::snprintf(text, 12, "   -oodB");
        return;
    }
    const double db = 60.0 * std::log10(position / 200.0);
    if (db <= -100.0)
        std::snprintf(text, 12, "%6.1fdB", cutTo(db, 10.0));
    else
        std::snprintf(text, 12, "%6.2fdB", std::abs(db) < 0.005 ? 0.0 : cutTo(db, 100.0));
}

// Attack: through the instrument's 0.022, 1.041, 10.09 and 50.40 ms at positions 0, 42, 105 and 200, rising
// geometrically between them (the project's own values); three decimals below 10 ms, two from 10 ms up.
void writeAttack(int position, char* text)
{
    static constexpr std::array<Anchor, 4> kAnchors{{{0, 0.022}, {42, 1.041}, {105, 10.09}, {200, 50.40}}};
    const double ms = between(kAnchors, position);
    if (std::round(ms * 1000.0) < 10000.0)
        std::snprintf(text, 12, "%5.3fms", ms);
    else
        std::snprintf(text, 12, "%5.2fms", ms);
}

// Release: through the instrument's 10.88, 100.54 and 544.22 ms at positions 0, 82 and 200, rising
// geometrically between them (the project's own values).
void writeRelease(int position, char* text)
{
    static constexpr std::array<Anchor, 3> kAnchors{{{0, 10.88}, {82, 100.54}, {200, 544.22}}};
    std::snprintf(text, 12, "%6.2fms", between(kAnchors, position));
}

const char* const kRatioItems[] = {"2", "4", "8", "12", "20", nullptr};
const char* const kMeterItems[] = {"VU", "GR", nullptr};

struct Parameters
{
    std::array<KVP_VSTParam, 7> rows{{
        {1, {}, 0, 0, 0, "Input", "", &_NormalConv, PvxComp376LevelTable(), 0},
        {1, {}, 0, 0, 0, "Output", "", &_NormalConv, PvxComp376LevelTable(), 0},
        {1, {}, 0, 0, 0, "Comp Ratio", "  : 1", &_NormalConv, kRatioItems, 0},
        {1, {}, 0, 0, 0, "Attack time", "", &_NormalConv, PvxComp376AttackTable(), 0},
        {1, {}, 0, 0, 0, "Release time", "", &_NormalConv, PvxComp376ReleaseTable(), 0},
        {1, {}, 0, 0, 0, "Meter", "", &_NormalConv, kMeterItems, 0},
        {1, {}, 0, 0, 0, "Midi ", "", &_NormalConv, PvxControllerNames(), 0},
    }};
};

// "Init1": ratio 8, meter "VU", controller 11 "Expression".
const KVP_ProgramDefault<7> kPrograms[] = {
    {"Init1", {106, 106, 2, 83, 83, 0, 11}},
};

} // namespace pvx_comp376_tables

const char* const* PvxComp376LevelTable()
{
    static const pvx_comp376_tables::TextTable table(pvx_comp376_tables::writeLevel);
    return table.pointers.data();
}

const char* const* PvxComp376AttackTable()
{
    static const pvx_comp376_tables::TextTable table(pvx_comp376_tables::writeAttack);
    return table.pointers.data();
}

const char* const* PvxComp376ReleaseTable()
{
    static const pvx_comp376_tables::TextTable table(pvx_comp376_tables::writeRelease);
    return table.pointers.data();
}

const KVP_VSTParam* PvxComp376Parameters()
{
    static const pvx_comp376_tables::Parameters parameters;
    return parameters.rows.data();
}

const KVP_ProgramDefault<7>* PvxComp376Programs()
{
    return pvx_comp376_tables::kPrograms;
}
