/*
 * Turns equaliser bands into one integer level per response column, 512 units to the decibel.
 * Calc_EQGain clears the columns and rebuilds them from a band table, group by group. Calc_GEQGain
 * works from a remembered record, taking the old form of a changed band out and putting the new
 * one in. Both go through EqFuncTbl, whose curve functions choose a precomputed row, place it with
 * mapColumns and add or subtract it with a walker. Groups in series add up in these logarithmic
 * units, while computeParallel sums linear amplitudes. The scratch arrays and the fallback record
 * are static and unlocked, so calls must not overlap.
 */
#include "widgets/EqResponse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eq_response
{

// Position in a row of the band's own frequency. A position below 240 is that many frequency steps
// short of it; one-sided rows go on above 240 for the side where the effect fades.
constexpr int kCentre = 240;
constexpr int kGroups = 16;

// 2^(i / 600): the amplitude factor of i hundredths of a decibel, 6 dB taken as a doubling.
struct PowerTable
{
    float factor[1801];
};

const PowerTable& powerTable()
{
    // Built on the first call and kept, so no other static initialisation has to run before it.
    static const PowerTable made = []
    {
        PowerTable t{};
        for (int i = 0; i <= 1800; ++i)
            t.factor[i] = std::pow(2.0f, static_cast<float>(i) / 600.0f);
        return t;
    }();
    return made;
}

// The scratch arrays of the parallel groups: the summed linear amplitudes, and one member's curve.
float gEQTblLN[kEqMaxColumns + 1];
std::int32_t gEQTblDB[kEqMaxColumns];

// Where a band lies among the columns: the centre column c (which may lie outside the columns), the last
// column and the frequency steps per column.
struct Columns
{
    int last = -1;
    int centre = 0;
    float step = 0.0f;
};

// False means there is nothing to draw, which the curve functions report as success. With indices
// 0 to 240 over 121 columns, last is 120 and step is 2; a band at 100 has offset 12000 and centre
// 50.
bool mapColumns(const SEqResponse& response, const SEqBand& band, Columns& columns)
{
    columns.last = response.count - 1;
    const float span = static_cast<float>(response.highestIndex) - static_cast<float>(response.lowestIndex);
    // No column, or no frequency span to spread over them: nothing to draw.
    if (columns.last < 0 || !(span > 0.0f) || !response.values)
        return false;
    // Signed arithmetic, because a band below the lowest index needs a negative offset and so a
    // centre left of column 0.
    const int offset =
        (static_cast<int>(band.frequency) - static_cast<int>(response.lowestIndex)) * columns.last;
    columns.centre = static_cast<int>(static_cast<float>(offset) / span);
    // One column leaves no spacing to divide by. The offset is then 0 as well, so the band's
    // centre falls on that column whatever its frequency.
    columns.step = columns.last > 0 ? span / static_cast<float>(columns.last) : 0.0f;
    return true;
}

inline int stepsAway(int i, float step)
{
    // The cast drops the fraction: with a step of 1.5, column distance 3 gives 235.5 and so
    // position 235.
    return static_cast<int>(static_cast<float>(kCentre) - static_cast<float>(i) * step);
}

inline void apply(const SEqResponse& response, int column, int value, bool add)
{
    response.values[column] += add ? value : -value;
}

inline const std::int16_t* values(const std::int16_t* row)
{
    return row + 2;
}

// A symmetric row (peaking, notch, band-pass) around the band's column, scaled by factor when scaled.
void walkSymmetric(const SEqResponse& response, const Columns& at, const std::int16_t* row, bool scaled,
                   float factor, bool add)
{
    // A symmetric row stores one flank, from position row[1] up to the centre at 240, and both
    // sides read it. Below row[1] the band has no effect, and since k does not rise with i the
    // walk can end there.
    const int first = row[1];
    const int c = at.centre;
    const int last = at.last;
    for (int i = 0; i <= last; ++i)
    {
        const int k = stepsAway(i, at.step);
        if (k < first)
            break;
        // The value is scaled and rounded before its sign is applied, so drawing a band and later
        // removing it with the same settings uses the same integers and cancels exactly.
        int v = values(row)[k - first];
        if (scaled)
            v = static_cast<std::int16_t>(static_cast<int>(static_cast<float>(v) * factor + 0.5f));
        if (i <= c && c - i <= last)
            apply(response, c - i, v, add);
        // Starting at 1 keeps the centre column from being changed twice.
        if (i >= 1 && i <= last - c && c + i >= 0)
            apply(response, c + i, v, add);
    }
}

// A one-sided row (high-pass, low shelf) with its full effect below the band's column; mirrored (low-pass,
// high shelf) with its full effect above it. Iterations that would only reach columns outside the response
// are skipped: they write nothing, and the walk away from the centre stops at the same point either way.
void walkOneSided(const SEqResponse& response, const Columns& at, const std::int16_t* row, bool mirrored,
                  bool add)
{
    // In a one-sided row this is the number of values, counted from position 0, and not the first
    // stored position as in a symmetric row.
    const int n = row[1];
    const int c = at.centre;
    const int last = at.last;
    const std::int16_t* v = values(row);
    // On the full-effect side the curve levels off: more than 240 steps from the centre, v[0] is
    // held out to the edge of the columns. The upper clamp covers rows that stop short of the
    // requested position.
    auto near = [&](int i)
    {
        const int k = stepsAway(i, at.step);
        return k < 0 ? v[0] : v[std::min(k, n - 1)];
    };
    if (!mirrored)
    {
        for (int i = std::max(0, c - last); i <= c; ++i)
            apply(response, c - i, near(i), add);
        for (int i = std::max(1, -c); i <= last - c; ++i)
        {
            // Reflects the position about the centre. With a step of 1.5 and i = 3, stepsAway
            // gives 235, so this side reads 480 - 235 = 245. Past the last stored value the band
            // has no effect.
            const int k = 2 * kCentre - stepsAway(i, at.step);
            if (k >= n)
                break;
            apply(response, c + i, v[k], add);
        }
    }
    else
    {
        for (int i = std::max(0, -c); c + i <= last; ++i)
            apply(response, c + i, near(i), add);
        for (int i = std::max(1, c - last); i <= c; ++i)
        {
            const int k = 2 * kCentre - stepsAway(i, at.step);
            if (k >= n)
                break;
            apply(response, c - i, v[k], add);
        }
    }
}

inline bool leftOut(const SEqBand& band)
{
    // Exactly 1 bypasses a band; other bypass values leave it in.
    return band.bypass == 1 || band.on == 0;
}

bool CalcThru(SEqResponse*, const SEqBand*, int)
{
    return true;
}

// Rows exist for each full 100 gain units, and gains between them scale the next higher row down.
// Gain 250 gives d = 2 and the factor 250 / 300. The limit of 3200 keeps d within the 32 rows of a
// Q code. False means the table has no row, and the response is left as it was.
bool CalcPEQ(SEqResponse* response, const SEqBand* band, int direction)
{
    if (leftOut(*band) || band->gain == 0)
        return true;
    const int g = std::abs(std::clamp(band->gain, -3200, 3200));
    const int d = (g - 1) / 100;
    const std::int16_t* row = peq_table[std::min<int>(band->qCode, 61) * 32 + d];
    if (!row)
        return false;
    Columns at;
    if (!mapColumns(*response, *band, at))
        return true;
    // Rows are stored as boosts. Drawing a cut subtracts the row, and removing it (direction other
    // than 1) adds it back.
    const bool add = (direction == 1) != (band->gain < 0);
    walkSymmetric(*response, at, row, true, static_cast<float>(g) / static_cast<float>(100 * (d + 1)), add);
    return true;
}

bool CalcBPFParallel(SEqResponse* response, const SEqBand* band, int direction)
{
    if (leftOut(*band) || band->gain == 0)
        return true;
    const int g = std::abs(std::clamp(band->gain, -3200, 3200));
    // One row per Q code, for 100 gain units, serves every gain: gain 250 multiplies it by 2.5.
    const std::int16_t* row = bpf_parallel_table[std::min<int>(band->qCode, 89)];
    if (!row)
        return false;
    Columns at;
    if (!mapColumns(*response, *band, at))
        return true;
    const bool add = (direction == 1) != (band->gain < 0);
    walkSymmetric(*response, at, row, true, static_cast<float>(g) / 100.0f, add);
    return true;
}

bool CalcNotch(SEqResponse* response, const SEqBand* band, int direction)
{
    if (leftOut(*band))
        return true;
    const std::int16_t* row = notch_table[std::min<int>(band->qCode, 113)];
    if (!row)
        return false;
    Columns at;
    if (!mapColumns(*response, *band, at))
        return true;
    // A notch has no gain, so the sign of its effect comes from the stored values themselves.
    walkSymmetric(*response, at, row, false, 1.0f, direction == 1);
    return true;
}

const std::int16_t* passRow(const SEqBand& band)
{
    // Two blocks of 89 rows, chosen by curveVariant, with any variant above 1 using the second.
    // Low-pass shares these rows and walks them mirrored.
    return hpf_table[std::min<int>(band.curveVariant, 1) * 89 + std::min<int>(band.qCode, 88)];
}

bool CalcHPF(SEqResponse* response, const SEqBand* band, int direction)
{
    if (leftOut(*band))
        return true;
    const std::int16_t* row = passRow(*band);
    if (!row)
        return false;
    Columns at;
    if (mapColumns(*response, *band, at))
        walkOneSided(*response, at, row, false, direction == 1);
    return true;
}

bool CalcLPF(SEqResponse* response, const SEqBand* band, int direction)
{
    if (leftOut(*band))
        return true;
    const std::int16_t* row = passRow(*band);
    if (!row)
        return false;
    Columns at;
    if (mapColumns(*response, *band, at))
        walkOneSided(*response, at, row, true, direction == 1);
    return true;
}

bool shelf(SEqResponse* response, const SEqBand* band, int direction, bool mirrored)
{
    if (leftOut(*band) || band->gain == 0)
        return true;
    const bool secondOrder = band->curveVariant == 1;
    const int limit = secondOrder ? 3500 : 1800;
    // The limit keeps the row index in range: 1800 leads to row 35 and 3500 to row 69. Shelf rows
    // are not scaled, so a gain takes the row of its 50-unit step: 1 to 50 use row 0, 51 to 100
    // row 1.
    const int g = std::abs(std::clamp(band->gain, -limit, limit));
    const std::int16_t* row =
        secondOrder ? low_shelving2_table[(g - 1) / 50] : low_shelving_table[(g - 1) / 50];
    if (!row)
        return false;
    Columns at;
    if (mapColumns(*response, *band, at))
        walkOneSided(*response, at, row, mirrored, (direction == 1) == (band->gain > 0));
    return true;
}

bool CalcHShelf(SEqResponse* response, const SEqBand* band, int direction)
{
    return shelf(response, band, direction, true);
}

bool CalcLShelf(SEqResponse* response, const SEqBand* band, int direction)
{
    return shelf(response, band, direction, false);
}

using EqFunction = bool (*)(SEqResponse*, const SEqBand*, int);

// Indexed by band type, so the order must match the type constants. Callers that take a type from
// outside have to refuse values above 7 before indexing.
constexpr EqFunction EqFuncTbl[8] = {CalcThru,   CalcPEQ,    CalcHPF,   CalcLPF,
                                     CalcHShelf, CalcLShelf, CalcNotch, CalcBPFParallel};

// The linear amplitude of u response units.
float linear(std::int32_t u)
{
    // Converts units to hundredths of a decibel: 3072 units become 600, whose factor is 2, and
    // -3072 takes the reciprocal, 0.5. Levels beyond 18 dB either way are computed directly.
    const int h = static_cast<int>(static_cast<double>(u) * 0.1953125);
    if (h >= 0 && h <= 1800)
        return powerTable().factor[h];
    if (h < 0 && h >= -1800)
        return 1.0f / powerTable().factor[-h];
    return std::pow(2.0f, static_cast<float>(u) / 3072.0f);
}

// A group of several bands: their linear amplitudes summed, added to the response in units.
bool computeParallel(SEqResponse& response, const SEqBands& table, const std::uint8_t* members,
                     int memberCount)
{
    const int count = response.count;
    std::int32_t* own = response.values;
    std::fill_n(gEQTblLN, count, 0.0f);
    for (int m = 0; m < memberCount; ++m)
    {
        const SEqBand& band = table.bands[members[m]];
        if (band.type > 7)
        {
            response.values = own;
            return false;
        }
        std::fill_n(gEQTblDB, count, 0);
        // The curve functions write through response.values, so pointing it at the scratch array
        // captures one member's curve alone. Every way out of this function must put the caller's
        // pointer back.
        response.values = gEQTblDB;
        EqFuncTbl[band.type](&response, &band, 1);
        for (int i = 0; i < count; ++i)
        {
            gEQTblLN[i] += linear(gEQTblDB[i]);
            // Removes the member's unchanged signal, leaving just what the filter adds to it. Two
            // members at +6 dB, one of them with contribution 0, sum to 2 + (2 - 1) = 3, or about
            // 4869 units.
            if (band.parallelContribution == 0)
                gEQTblLN[i] -= 1.0f;
        }
    }
    response.values = own;
    for (int i = 0; i < count; ++i)
    {
        float x = gEQTblLN[i];
        // In this mode a negative sum counts by its size, as if its polarity were ignored.
        if (table.parallelMode == 1 && !(x > 0.0f))
            x = -x;
        // Zero and negative sums have no logarithm; they set the column to -65536, which is -128
        // dB, replacing what earlier groups had added.
        if (x > 0.0f)
            own[i] +=
                static_cast<std::int32_t>(std::lround(3072.0 * std::log10(static_cast<double>(x)) / 0.30103));
        else
            own[i] = -65536;
    }
    return true;
}

// The graphic EQ's band record of one band, filter or notch.
SEqBand geqBand(std::uint8_t type, std::int32_t gain, int frequency, int qCode, std::uint8_t bypass)
{
    SEqBand band;
    band.group = 0;
    band.type = type;
    band.gain = gain;
    band.frequency = static_cast<std::uint16_t>(std::clamp(frequency, 0, 0xFFFF));
    band.qCode = static_cast<std::uint8_t>(std::clamp(qCode, 0, 0xFF));
    band.curveVariant = 0;
    band.parallelContribution = 1;
    // Kept on, so that the bypass flag alone decides whether the band takes part.
    band.on = 1;
    band.bypass = bypass;
    return band;
}

} // namespace eq_response

extern "C"
{

    // The column limit matters because computeParallel fills scratch arrays of fixed size. When an
    // unknown band type makes this return false, the groups before it are already drawn.
    bool Calc_EQGain(SEqResponse* response, const SEqBands* table)
    {
        using namespace eq_response;
        if (!response || !table || response->count > kEqMaxColumns ||
            (response->count > 0 && !response->values))
            return false;
        if (response->count > 0)
            std::fill_n(response->values, response->count, 0);

        // Runs of consecutive bands of one group; a group met again later starts its list over.
        std::uint8_t members[kGroups][kEqMaxBands] = {};
        int counts[kGroups] = {};
        int previous = -1;
        int run = 0;
        const int bandCount = std::min<int>(table->count, kEqMaxBands);
        for (int b = 0; b < bandCount; ++b)
        {
            const int group = table->bands[b].group;
            // Skipped bands do not end a run, since previous stays as it was.
            if (group >= kGroups)
                continue;
            // With groups 0, 0, 1, 0 the last band restarts group 0, which ends with that band
            // alone.
            if (group != previous)
            {
                if (previous >= 0)
                    counts[previous] = run;
                run = 0;
                previous = group;
            }
            members[group][run++] = static_cast<std::uint8_t>(b);
        }
        if (previous >= 0)
            counts[previous] = run;

        for (int g = 0; g < kGroups; ++g)
        {
            // The first empty group ends the work, so groups must be numbered from 0 without gaps:
            // with 0 and 2 in use, group 2 is not drawn.
            if (counts[g] == 0)
                return true;
            // A lone band needs no linear sum and is drawn straight into the response; its
            // parallelContribution has no influence.
            if (counts[g] == 1)
            {
                const SEqBand& band = table->bands[members[g][0]];
                if (band.type > 7)
                    return false;
                EqFuncTbl[band.type](response, &band, 1);
            }
            else if (!computeParallel(*response, *table, members[g], counts[g]))
            {
                return false;
            }
        }
        return true;
    }

    // Updating in place relies on response still holding the curve drawn from state, over the same
    // columns and frequency range. After a change to any of these, pass reset 1. False covers both
    // refused arguments and nothing changed.
    bool Calc_GEQGain(SEqResponse* response, SGeqRecord* state, const SGeqRecord* input, int reset)
    {
        using namespace eq_response;
        static SGeqRecord internalState;
        if (!response || !input || response->count < 0 || (response->count > 0 && !response->values))
            return false;
        bool all = false;
        if (!state)
        {
            internalState = SGeqRecord{};
            state = &internalState;
            all = true;
        }
        else if (reset == 1)
        {
            all = true;
        }
        if (all)
            std::fill_n(response->values, response->count, 0);

        // Any other code means 31 bands. The spacing then puts the centres at 8 to 248, against 16
        // to 240 for 15 bands and 32 to 224 for 7.
        const int n = input->bandCode == 7 ? 7 : input->bandCode == 15 ? 15 : 31;
        if (state->bandCode != n)
            all = true;
        state->bandCode = static_cast<std::uint8_t>(n);
        const int spacing = n == 7 ? 32 : n == 15 ? 16 : 8;

        bool changed = false;
        auto exchange = [&](const SEqBand& before, const SEqBand& after, bool differs)
        {
            if (all)
            {
                EqFuncTbl[after.type](response, &after, 1);
                changed = true;
            }
            else if (differs)
            {
                // Removal rebuilds the band from the remembered settings, so it must come out
                // exactly as it was drawn.
                EqFuncTbl[before.type](response, &before, 0);
                EqFuncTbl[after.type](response, &after, 1);
                changed = true;
            }
        };

        for (int i = 0; i < n; ++i)
        {
            const int frequency = spacing * (i + 1);
            const std::int32_t oldGain = state->bandGain[i];
            const std::int32_t newGain = input->bandGain[i];
            exchange(geqBand(kEqPeaking, oldGain, frequency, NS_EqResponse::Calc_QforGEQ(n, oldGain),
                             state->bandBypass[i]),
                     geqBand(kEqPeaking, newGain, frequency, NS_EqResponse::Calc_QforGEQ(n, newGain),
                             input->bandBypass[i]),
                     oldGain != newGain || state->bandBypass[i] != input->bandBypass[i]);
            // Remembered after the exchange, which still needs the old values to take the band
            // out.
            state->bandGain[i] = newGain;
            state->bandBypass[i] = input->bandBypass[i];
        }

        exchange(geqBand(kEqHighPass, 0, state->highPassFrequency, 0, state->highPassBypass),
                 geqBand(kEqHighPass, 0, input->highPassFrequency, 0, input->highPassBypass),
                 state->highPassFrequency != input->highPassFrequency ||
                     state->highPassBypass != input->highPassBypass);
        state->highPassFrequency = input->highPassFrequency;
        state->highPassBypass = input->highPassBypass;

        exchange(geqBand(kEqLowPass, 0, state->lowPassFrequency, 0, state->lowPassBypass),
                 geqBand(kEqLowPass, 0, input->lowPassFrequency, 0, input->lowPassBypass),
                 state->lowPassFrequency != input->lowPassFrequency ||
                     state->lowPassBypass != input->lowPassBypass);
        state->lowPassFrequency = input->lowPassFrequency;
        state->lowPassBypass = input->lowPassBypass;

        // A notch beyond a record's notch count counts as bypassed in that record, so a notch that is dropped
        // from the input is taken out of the response too.
        const int oldNotches = std::min<int>(state->notchCount, 4);
        const int newNotches = std::min<int>(input->notchCount, 4);
        for (int j = 0; j < std::max(oldNotches, newNotches); ++j)
        {
            const std::uint8_t oldBypass = j < oldNotches ? state->notchBypass[j] : std::uint8_t{1};
            const std::uint8_t newBypass = j < newNotches ? input->notchBypass[j] : std::uint8_t{1};
            exchange(geqBand(kEqNotch, 0, state->notchFrequency[j], state->notchQ[j], oldBypass),
                     geqBand(kEqNotch, 0, input->notchFrequency[j], input->notchQ[j], newBypass),
                     state->notchFrequency[j] != input->notchFrequency[j] ||
                         state->notchQ[j] != input->notchQ[j] || oldBypass != newBypass);
        }
        for (int j = 0; j < 4; ++j)
        {
            state->notchFrequency[j] = input->notchFrequency[j];
            state->notchQ[j] = input->notchQ[j];
            state->notchBypass[j] = input->notchBypass[j];
        }
        state->notchCount = input->notchCount;

        // A new marker reports a change even when no band was redrawn.
        if (input->changeMarker != state->changeMarker)
            changed = true;
        state->changeMarker = input->changeMarker;
        return changed;
    }

} // extern "C"

namespace NS_EqResponse
{

// Picks a Q code from the size of the gain, with boost and cut alike. For 15 bands a gain of -400
// passes the limits 100 and 350, so step is 2 and the code 58. Above 1800 step stays at 7.
int Calc_QforGEQ(int bandCountCode, int gain)
{
    static constexpr int kLimits[7] = {100, 350, 600, 850, 1600, 1700, 1800};
    const int a = std::abs(gain);
    int step = 0;
    while (step < 7 && a > kLimits[step])
        ++step;
    const int first = bandCountCode == 15 ? 54 : bandCountCode == 7 ? 42 : 66;
    return first + 2 * step;
}

} // namespace NS_EqResponse
