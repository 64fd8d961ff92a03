/*
 * Checks the numbers behind the EQ curves: the stored rows, Calc_EQGain(), which adds up bands per
 * column, and Calc_GEQGain(), which does the same for a graphic EQ record. Results count 512 to
 * the decibel, so 6 dB is 3072, while band gains are in hundredths of a decibel. A row has the
 * band's centre or corner at index 240, and a column's distance from the band shifts that index.
 * Bands of one group add as linear amplitudes, and successive groups add their decibels. The
 * Response helper holds the column array and band table that tests fill, compute and read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "widgets/EqResponse.h"

// Rows the library exports under their own names.
extern "C"
{
    // The peaking names carry Q code and gain step: peq_tbl_40_0 is Q code 40 at 1 dB (centre
    // 512), peq_tbl_0_31 is Q code 0 at 32 dB (centre 16384). The arrays are declared without a
    // size, so limits have to come from a row's own header.
    extern std::int16_t peq_tbl_0_0[];
    extern std::int16_t peq_tbl_40_0[];
    extern std::int16_t peq_tbl_61_0[];
    extern std::int16_t peq_tbl_0_31[];
    extern std::int16_t peq_tbl_61_31[];
    extern std::int16_t low_shelving2_tbl_0[];
    extern std::int16_t low_shelving2_tbl_11[];
    extern std::int16_t low_shelving2_tbl_69[];
    extern std::int16_t high_shelving2_tbl_0[];
    extern std::int16_t high_shelving2_tbl_69[];
}

namespace eq_response_test
{

using NS_EqResponse::rowValue;

// The first stored index (symmetric and layout-1 rows) or the value count (one-sided rows).
int second(const std::int16_t* row)
{
    // Word 0 holds the layout and word 1 this limit. For hpf_table[0] it is 386: index 385 is the
    // last stored value and rowValue() gives 0 at 386.
    return row[1];
}

struct RowCase
{
    const char* name;
    const std::int16_t* row;
    // Layout 0 mirrors its values around index 240, so 239 and 241 read alike. Layout 1 rises to
    // its full value at index 480, and layout 2 has its full value at index 0.
    int layout;
    int second;                              // -1: not told
    std::vector<std::pair<int, int>> values; // index, value (±1)
};

class TellingRows : public testing::TestWithParam<RowCase>
{
};

TEST_P(TellingRows, AComputedRowReproducesTheStoredOne)
{
    const RowCase& c = GetParam();
    ASSERT_NE(c.row, nullptr);
    EXPECT_EQ(c.row[0], c.layout);
    if (c.second >= 0)
    {
        EXPECT_EQ(second(c.row), c.second);
    }
    // One unit of tolerance leaves room for rounding in the computed rows. It is 1/512 of a
    // decibel.
    for (const auto& [index, value] : c.values)
        EXPECT_NEAR(rowValue(c.row, index), value, 1) << "index " << index;
}

// The cases follow the table layout. A peaking cell is Q code * 32 + decibels - 1, so 40 * 32 + 5
// is the 6 dB row with 6 * 512 = 3072 at its centre. Shelving rows go in half decibels: row 11 is
// step 12, and 12 * 256 = 3072. The high-pass table holds two sets of 89 rows, the second starting
// at 89. Index -50 checks that reading before a one-sided row repeats its first value.
INSTANTIATE_TEST_SUITE_P(
    Rows, TellingRows,
    testing::Values(RowCase{"peq_0_0", peq_tbl_0_0, 0, 38, {{38, 1}, {240, 512}}},
                    RowCase{"peq_40_0", peq_tbl_40_0, 0, 195, {{240, 512}, {239, 395}, {241, 395}}},
                    RowCase{"peq_61_0", peq_tbl_61_0, 0, 222, {{240, 512}}},
                    RowCase{"peq_0_31", peq_tbl_0_31, 0, 0, {{0, 327}, {240, 16384}}},
                    RowCase{"peq_61_31", peq_tbl_61_31, 0, 86, {{240, 16384}}},
                    RowCase{"peq_by_table", peq_table[40 * 32 + 5], 0, -1, {{240, 3072}}},
                    RowCase{
                        "hpf1", hpf_table[0], 2, 386, {{240, -1541}, {0, -30719}, {-50, -30719}, {386, 0}}},
                    RowCase{"hpf1_shared", hpf_table[88], 2, 386, {{240, -1541}}},
                    RowCase{"hpf2_0", hpf_table[89], 2, 466, {{240, -10240}}},
                    RowCase{"hpf2_44", hpf_table[89 + 44], 2, -1, {{240, 992}}},
                    RowCase{"hpf2_88", hpf_table[177], 2, -1, {{240, 12330}}},
                    RowCase{"notch_0", notch_table[0], 0, 34, {{34, -1}, {240, -32768}}},
                    RowCase{"notch_0_odd", notch_table[1], 0, 34, {{240, -32768}}},
                    RowCase{"notch_112", notch_table[112], 0, 230, {{230, -1}, {240, -32768}}},
                    RowCase{"bpf_0", bpf_parallel_table[0], 0, 0, {{0, 7}, {120, 194}, {230, 511}}},
                    RowCase{"bpf_40", bpf_parallel_table[40], 0, 12, {{120, 22}, {230, 459}}},
                    RowCase{"bpf_88", bpf_parallel_table[88], 0, 108, {{230, 74}, {239, 406}}},
                    RowCase{"ls2_0", low_shelving2_tbl_0, 2, 349, {{0, 256}, {240, 130}}},
                    RowCase{"ls2_11", low_shelving2_tbl_11, 2, 398, {{0, 3072}, {240, 1796}}},
                    RowCase{"ls2_69", low_shelving2_tbl_69, 2, 468, {{0, 17920}, {240, 14916}}},
                    RowCase{"ls2_by_table", low_shelving2_table[11], 2, 398, {{0, 3072}}},
                    RowCase{"ls_0", low_shelving_table[0], 2, 350, {{240, 132}}},
                    RowCase{"ls_35", low_shelving_table[35], 2, -1, {{0, 256 * 36}}},
                    RowCase{"hs2_0", high_shelving2_tbl_0, 1, 132, {{480, 256}, {240, 130}}},
                    RowCase{"hs2_69", high_shelving2_tbl_69, 1, 13, {{480, 17920}, {240, 14916}}}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(EqTables, TheLastNotchAndBandPassEntriesHaveNoRow)
{
    // Rows end at 112 for the notch and 88 for the band pass. The null entry behind them is what a
    // lookup has to test for before it reads a row.
    EXPECT_EQ(notch_table[113], nullptr);
    EXPECT_EQ(bpf_parallel_table[89], nullptr);
}

TEST(EqTables, TheSecondOrderHighPassPeaksJustAboveItsCutOff)
{
    const std::int16_t* row = hpf_table[89 + 44];
    int peak = -32768;
    int at = 0;
    // The strict comparison keeps the first index of the highest value. The row holds 992 at index
    // 240, so the peak of 1379 has to come later.
    for (int k = 0; k < row[1]; ++k)
        if (rowValue(row, k) > peak)
        {
            peak = rowValue(row, k);
            at = k;
        }
    EXPECT_NEAR(peak, 1379, 1);
    EXPECT_GT(at, 240);
}

TEST(EqTables, ComputingAgainGivesTheSameRows)
{
    // The vector holds copies. A pointer would compare the row with itself once computeTables()
    // has filled it again.
    const std::vector<std::int16_t> before(peq_tbl_40_0, peq_tbl_40_0 + 243);
    NS_EqResponse::computeTables();
    EXPECT_EQ(std::vector<std::int16_t>(peq_tbl_40_0, peq_tbl_40_0 + 243), before);
}

// A response over the frequency indices 0 .. 254 and its bands.
class Response
{
public:
    // The columns start at 12345, so one that compute() leaves alone shows up in flat() and in
    // comparisons. response.values points into the vector of this object: do not resize the
    // vector, and do not compute on a copy, whose pointer would still lead to the original's
    // columns.
    explicit Response(int count = 255) : values(static_cast<std::size_t>(count), 12345)
    {
        response.values = values.data();
        response.count = count;
        response.lowestIndex = 0;
        response.highestIndex = 254;
    }

    // Appends a band that is on, not bypassed and contributes fully. Without a group it gets its
    // own position as group number, which places the bands in series, while equal numbers place
    // them in parallel. The returned reference lets a test change single fields before compute().
    // The table has room for 16 bands.
    SEqBand& add(std::uint8_t type, int gain, int frequency, int qCode = 40, int group = -1)
    {
        SEqBand& band = table.bands[table.count];
        band.group = static_cast<std::uint8_t>(group < 0 ? table.count : group);
        band.type = type;
        band.gain = gain;
        band.frequency = static_cast<std::uint16_t>(frequency);
        band.qCode = static_cast<std::uint8_t>(qCode);
        band.curveVariant = 1;
        band.parallelContribution = 1;
        band.on = 1;
        band.bypass = 0;
        // Raised last, because the old count serves as both the slot and the default group.
        ++table.count;
        return band;
    }

    bool compute() { return Calc_EQGain(&response, &table); }
    // With the default 255 columns over indices 0 to 254, the column number equals the frequency
    // index.
    int at(int column) const { return values[static_cast<std::size_t>(column)]; }
    bool flat() const
    {
        return std::all_of(values.begin(), values.end(), [](int v) { return v == 0; });
    }

    std::vector<std::int32_t> values;
    SEqResponse response;
    SEqBands table;
};

TEST(EqResponse, APeakingBandOfSixDecibelsPeaksAtItsColumnAndFallsOffSymmetrically)
{
    Response r;
    r.add(kEqPeaking, 600, 127);
    EXPECT_TRUE(r.compute());
    EXPECT_EQ(r.at(127), 3072);
    for (int i = 1; i <= 127; ++i)
    {
        EXPECT_EQ(r.at(127 - i), r.at(127 + i)) << i;
        EXPECT_LE(r.at(127 + i), r.at(127 + i - 1)) << i;
    }
    EXPECT_LT(r.at(128), 3072);
    // Column 0 is 127 steps below the band, at row index 240 - 127 = 113, where this row has
    // already fallen to 0.
    EXPECT_EQ(r.at(0), 0);

    Response cut;
    cut.add(kEqPeaking, -600, 127);
    EXPECT_TRUE(cut.compute());
    // A cut must be the exact negative of the boost, with no rounding difference between them.
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(cut.at(i), -r.at(i)) << i;
}

TEST(EqResponse, AGainBetweenWholeDecibelsScalesTheNextRowDown)
{
    Response r;
    r.add(kEqPeaking, 650, 127);
    r.compute();
    // 3584 (the 7 dB row's centre) x 650 / 700.
    EXPECT_EQ(r.at(127), 3328);
    const std::int16_t* seven = peq_table[40 * 32 + 6];
    const float factor = 650.0f / 700.0f;
    // Column 126 is one step below the centre, hence row index 239. The sum is done in float with
    // the same rounding as the expected result, so the comparison can be exact.
    EXPECT_EQ(r.at(126), static_cast<int>(static_cast<float>(rowValue(seven, 239)) * factor + 0.5f));
}

struct SilentCase
{
    const char* name;
    std::uint8_t type;
    int gain;
    int on;
    int bypass;
};

class SilentBands : public testing::TestWithParam<SilentCase>
{
};

TEST_P(SilentBands, ABandThatIsOffBypassedOrWithoutGainChangesNothing)
{
    const SilentCase& c = GetParam();
    Response r;
    SEqBand& band = r.add(c.type, c.gain, 127);
    // add() switches the band on and clears its bypass, so the flags of the case are written over
    // that before computing.
    band.on = static_cast<std::uint8_t>(c.on);
    band.bypass = static_cast<std::uint8_t>(c.bypass);
    // A band without effect is not a failure: the call still answers true, and the columns are set
    // to 0.
    EXPECT_TRUE(r.compute());
    EXPECT_TRUE(r.flat());
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentBands,
                         testing::Values(SilentCase{"peak_off", kEqPeaking, 600, 0, 0},
                                         SilentCase{"peak_bypassed", kEqPeaking, 600, 1, 1},
                                         SilentCase{"peak_no_gain", kEqPeaking, 0, 1, 0},
                                         SilentCase{"low_shelf_no_gain", kEqLowShelf, 0, 1, 0},
                                         SilentCase{"high_shelf_no_gain", kEqHighShelf, 0, 1, 0},
                                         SilentCase{"band_pass_no_gain", kEqBandPass, 0, 1, 0},
                                         SilentCase{"notch_bypassed", kEqNotch, 0, 1, 1},
                                         SilentCase{"high_pass_off", kEqHighPass, 0, 0, 0},
                                         SilentCase{"through", kEqThrough, 600, 1, 0}),
                         [](const testing::TestParamInfo<SilentCase>& info)
                         { return std::string(info.param.name); });

TEST(EqResponse, ANotchWithoutGainStillCuts)
{
    Response r;
    r.add(kEqNotch, 0, 127, 112);
    EXPECT_TRUE(r.compute());
    // The lowest value a 16-bit row can hold, which is -64 dB on this scale.
    EXPECT_EQ(r.at(127), -32768);
    // The narrowest notch row starts 10 steps from its centre.
    EXPECT_EQ(r.at(127 - 10), -1);
    EXPECT_EQ(r.at(127 + 11), 0);
}

// A response of one column per frequency step over 0 .. 508, with a band at 254: the first and last columns
// lie 254 steps below and above it.
Response wideWindow(std::uint8_t type, int gain, int variant)
{
    Response r(509);
    r.response.highestIndex = 508;
    // The variant selects the set of rows for shelves and pass filters: 0 the first-order set, 1
    // the second-order one.
    r.add(type, gain, 254, 0).curveVariant = static_cast<std::uint8_t>(variant);
    r.compute();
    return r;
}

TEST(EqResponse, OneSidedCurvesHaveTheirFullEffectOnTheirSideAndNoneOnTheOther)
{
    // 6 dB, second-order set: 3072 far from the corner, 1796 at it.
    const Response low = wideWindow(kEqLowShelf, 600, 1);
    // Column 0 reads row index 240 - 254 = -14, before the start of the row, so the outermost
    // value applies. Column 508 reads 494, past the row's last value, and gives 0.
    EXPECT_EQ(low.at(0), 3072);
    EXPECT_NEAR(low.at(254), 1796, 1);
    EXPECT_EQ(low.at(508), 0);

    const Response high = wideWindow(kEqHighShelf, -600, 1);
    EXPECT_EQ(high.at(508), -3072);
    EXPECT_NEAR(high.at(254), -1796, 1);
    EXPECT_EQ(high.at(0), 0);

    // First-order set: 0.5 dB steps, 301 to 350 hundredths take the 3.5 dB row.
    const Response firstOrder = wideWindow(kEqLowShelf, 301, 0);
    // 301 rounds up to the seventh half-decibel step, and 7 * 256 = 1792. Unlike a peaking band
    // between two rows, the shelf is not scaled back to its exact gain.
    EXPECT_EQ(firstOrder.at(0), 256 * 7);

    const Response highPass = wideWindow(kEqHighPass, 0, 0);
    EXPECT_NEAR(highPass.at(0), -30719, 1);
    EXPECT_NEAR(highPass.at(254), -1541, 1);
    EXPECT_EQ(highPass.at(508), 0);

    // A low pass uses the high-pass values mirrored: the same -1541 at the corner, with the full
    // cut above it.
    const Response lowPass = wideWindow(kEqLowPass, 0, 0);
    EXPECT_EQ(lowPass.at(0), 0);
    EXPECT_NEAR(lowPass.at(254), -1541, 1);
    EXPECT_NEAR(lowPass.at(508), -30719, 1);
}

TEST(EqResponse, AHighPassFarAboveTheWindowTakesItsFarthestValueInEveryColumn)
{
    Response r;
    // 60000 fits the unsigned 16-bit frequency field, but read as signed it would be -5536 and put
    // the window above the cut-off. The huge distance has to end at the row's first value.
    r.add(kEqHighPass, 0, 60000, 0).curveVariant = 0;
    r.compute();
    for (int i = 0; i < 255; ++i)
        ASSERT_NEAR(r.at(i), -30719, 1) << i;
}

TEST(EqResponse, TwoParallelBandsSumTheirLinearAmplitudes)
{
    Response both;
    both.add(kEqPeaking, 600, 127, 40, 0);
    // The shared group 0 makes these parallel. Two equal 6 dB bands in series also reach 3072 +
    // 3072 = 6144, so it is the partial case below that tells the two paths apart.
    both.add(kEqPeaking, 600, 127, 40, 0);
    EXPECT_TRUE(both.compute());
    // 2 + 2 = 4: 3072 x log2 4.
    EXPECT_EQ(both.at(127), 6144);

    Response partial;
    partial.add(kEqPeaking, 600, 127, 40, 0);
    // With parallelContribution 0 a band adds its amplitude minus 1, meaning just the change it
    // makes and not the signal passing through.
    partial.add(kEqPeaking, 600, 127, 40, 0).parallelContribution = 0;
    EXPECT_TRUE(partial.compute());
    // 2 + (2 - 1) = 3: 3072 x log2 3.
    EXPECT_EQ(partial.at(127), 4869);
    // Far away both are 1 (+ 0): unchanged.
    EXPECT_EQ(partial.at(0), 0);
}

TEST(EqResponse, AParallelSumThatIsNotPositiveShowsAsTheFloorUnlessTakenAsMagnitude)
{
    for (int mode : {0, 1})
    {
        Response r;
        r.table.parallelMode = static_cast<std::uint8_t>(mode);
        r.add(kEqPeaking, -600, 127, 40, 0).parallelContribution = 0;
        r.add(kEqPeaking, -600, 127, 40, 0).parallelContribution = 0;
        EXPECT_TRUE(r.compute());
        // (0.5 - 1) + (0.5 - 1) = -1.
        EXPECT_EQ(r.at(127), mode == 0 ? -65536 : 0) << mode;
    }
}

TEST(EqResponse, GroupsFollowEachOtherFromGroupZeroWithoutGaps)
{
    Response noGroupZero;
    // The walk starts at group 0 and ends at the first number without a band, so a lone band in
    // group 1 is never reached. The call still answers true.
    noGroupZero.add(kEqPeaking, 600, 127, 40, 1);
    EXPECT_TRUE(noGroupZero.compute());
    EXPECT_TRUE(noGroupZero.flat());

    Response series;
    series.add(kEqPeaking, 600, 127, 40, 0);
    series.add(kEqPeaking, 600, 127, 40, 1);
    EXPECT_TRUE(series.compute());
    // Groups in series add their decibels: 3072 + 3072 = 6144.
    EXPECT_EQ(series.at(127), 6144);
}

TEST(EqResponse, ABandTypeAboveSevenStopsAfterTheGroupsBeforeIt)
{
    Response r;
    r.add(kEqPeaking, 600, 127, 40, 0);
    // Type 8 in the middle group splits the work: group 0 is already in the columns when the call
    // fails, and the valid band in group 2 no longer gets its turn.
    r.add(8, 600, 60, 40, 1);
    r.add(kEqPeaking, 600, 200, 40, 2);
    EXPECT_FALSE(r.compute());
    Response before;
    before.add(kEqPeaking, 600, 127, 40, 0);
    before.compute();
    EXPECT_EQ(r.values, before.values);

    // In a parallel group the response keeps its own values.
    Response parallel;
    parallel.add(kEqPeaking, 600, 127, 40, 0);
    parallel.add(9, 600, 127, 40, 0);
    EXPECT_FALSE(parallel.compute());
    // This compares the pointer and not the numbers: after a failure inside a parallel group the
    // response must still refer to the caller's array.
    EXPECT_EQ(parallel.response.values, parallel.values.data());
}

// Out-of-range input is clamped to the nearest band the tables hold: the response equals that band's.
struct ClampCase
{
    const char* name;
    std::uint8_t type;
    int gain;
    int qCode;
    int variant;
    int clampedGain;
    int clampedQ;
    int clampedVariant;
};

class ClampedBands : public testing::TestWithParam<ClampCase>
{
};

TEST_P(ClampedBands, ValuesBeyondTheTablesAreClampedBeforeTheLookUp)
{
    const ClampCase& c = GetParam();
    Response wild;
    // The clamp belongs to the calculation and not to add(), which stores gain and Q code as
    // given.
    wild.add(c.type, c.gain, 127, c.qCode).curveVariant = static_cast<std::uint8_t>(c.variant);
    Response tame;
    tame.add(c.type, c.clampedGain, 127, c.clampedQ).curveVariant =
        static_cast<std::uint8_t>(c.clampedVariant);
    EXPECT_TRUE(wild.compute());
    EXPECT_TRUE(tame.compute());
    EXPECT_EQ(wild.values, tame.values);
    // Without this, two empty responses would pass as equal.
    EXPECT_FALSE(tame.flat());
}

// The limits follow from the rows: 32 dB and Q code 61 for peaking bands, 36 half-decibel steps or
// 18 dB for first-order shelves, 70 steps or 35 dB for second-order ones, and Q code 88 for the
// pass filters. A variant above 1 counts as 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampedBands,
    testing::Values(ClampCase{"peak_gain_up", kEqPeaking, 5000, 40, 1, 3200, 40, 1},
                    ClampCase{"peak_gain_down", kEqPeaking, -100000, 40, 1, -3200, 40, 1},
                    ClampCase{"peak_q", kEqPeaking, 600, 255, 1, 600, 61, 1},
                    ClampCase{"shelf_first_order", kEqLowShelf, 2500, 0, 0, 1800, 0, 0},
                    ClampCase{"shelf_second_order", kEqHighShelf, -9000, 0, 1, -3500, 0, 1},
                    ClampCase{"pass_q", kEqHighPass, 0, 200, 1, 0, 88, 1},
                    ClampCase{"pass_variant", kEqLowPass, 0, 10, 7, 0, 10, 1},
                    ClampCase{"notch_q", kEqNotch, 0, 112, 0, 0, 112, 0},
                    ClampCase{"band_pass_gain", kEqBandPass, 7000, 0, 0, 3200, 0, 0}),
    [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

TEST(EqResponse, AQCodeWithoutARowLeavesTheBandOut)
{
    for (std::uint8_t type : {kEqNotch, kEqBandPass})
    {
        Response r;
        // Peaking and pass bands clamp a large Q code, but for these two types a code beyond the
        // rows drops the band and the call still succeeds.
        r.add(type, 600, 127, 250);
        EXPECT_TRUE(r.compute());
        EXPECT_TRUE(r.flat()) << int(type);
    }
}

TEST(EqResponse, BadCountsAndGroupsAreRefusedOrLeftOut)
{
    // More bands than the table holds: only the 16 are read.
    Response many;
    for (int b = 0; b < 16; ++b)
        many.add(kEqThrough, 0, 0);
    // The 16 real entries are pass-through bands, so columns that stay at 0 show that the false
    // count added nothing.
    many.table.count = 200;
    EXPECT_TRUE(many.compute());
    EXPECT_TRUE(many.flat());

    // A group above 15 is left out.
    Response far;
    far.add(kEqPeaking, 600, 127, 40, 0);
    far.add(kEqPeaking, 600, 127, 40, 99);
    EXPECT_TRUE(far.compute());
    EXPECT_EQ(far.at(127), 3072);

    // Wider than the scratch arrays, or with no frequency span: not computed.
    Response wide(kEqMaxColumns + 1);
    wide.add(kEqPeaking, 600, 127);
    // Too many columns is a refusal and answers false. The empty frequency span below answers true
    // and leaves a flat response.
    EXPECT_FALSE(wide.compute());
    Response narrow;
    narrow.response.highestIndex = 0;
    narrow.add(kEqPeaking, 600, 127);
    EXPECT_TRUE(narrow.compute());
    EXPECT_TRUE(narrow.flat());

    // One column, at the band.
    Response one(1);
    // With a single column, a step of span / (count - 1) would divide by zero. The column has to
    // stand for lowestIndex itself, here the band's own 127.
    one.response.lowestIndex = 127;
    one.response.highestIndex = 200;
    one.add(kEqPeaking, 600, 127);
    EXPECT_TRUE(one.compute());
    EXPECT_EQ(one.at(0), 3072);
}

struct QCase
{
    int code;
    int gain;
    int q;
};

class GeqQ : public testing::TestWithParam<QCase>
{
};

TEST_P(GeqQ, TheQCodeFollowsTheBandCountAndTheGainsSize)
{
    EXPECT_EQ(NS_EqResponse::Calc_QforGEQ(GetParam().code, GetParam().gain), GetParam().q);
}

// The band count sets the base, 42 for 7 bands, 54 for 15 and 66 for 31, and the size of the gain
// adds 2 per level regardless of sign. Examples for 15 bands: 100 gives 54, 101 gives 56, and
// 1801, seven levels up, gives 68. Code 0 is treated like 31, as 66 + 14 = 80.
INSTANTIATE_TEST_SUITE_P(Cases, GeqQ,
                         testing::Values(QCase{15, 0, 54}, QCase{15, 100, 54}, QCase{15, 101, 56},
                                         QCase{15, -350, 56}, QCase{15, 600, 58}, QCase{15, 850, 60},
                                         QCase{15, 1600, 62}, QCase{15, 1700, 64}, QCase{15, -1800, 66},
                                         QCase{15, 1801, 68}, QCase{7, 100, 42}, QCase{7, 5000, 56},
                                         QCase{31, 100, 66}, QCase{0, 1801, 80}, QCase{7, 601, 48}));

// A 7-band graphic EQ input.
SGeqRecord geqInput()
{
    // Two bands, a notch and both pass filters are in use, so a test can change one kind of filter
    // and leave the others as they are.
    SGeqRecord input;
    input.bandCode = 7;
    input.bandGain[1] = 600;
    input.bandGain[4] = -300;
    input.notchCount = 1;
    input.notchFrequency[0] = 100;
    input.notchQ[0] = 40;
    input.highPassFrequency = 20;
    input.lowPassFrequency = 240;
    return input;
}

TEST(GraphicEq, TheSameInputTwiceAnswersFalseAndLeavesTheResponse)
{
    Response r;
    SGeqRecord state;
    const SGeqRecord input = geqInput();
    EXPECT_TRUE(Calc_GEQGain(&r.response, &state, &input, 1));
    // Band 1 (index 64) at +6 dB on a 255-column response over 0 .. 254.
    const std::vector<std::int32_t> first = r.values;
    // The state record remembers the input of the first call. Nothing differs now, so the call
    // answers false and the columns stay as they were.
    EXPECT_FALSE(Calc_GEQGain(&r.response, &state, &input, 0));
    EXPECT_EQ(r.values, first);

    SGeqRecord marked = input;
    marked.changeMarker = 1;
    // A different changeMarker is enough to count as a change, even though the recomputed values
    // come out the same.
    EXPECT_TRUE(Calc_GEQGain(&r.response, &state, &marked, 0));
    EXPECT_EQ(r.values, first);
}

TEST(GraphicEq, AnIncrementalChangeEndsWhereAFreshComputationDoes)
{
    Response incremental;
    SGeqRecord state;
    SGeqRecord input = geqInput();
    // This call fills the state. The next one has to take the old contributions out correctly: a
    // gain changes sign, a band is bypassed, the notch goes and the high pass moves.
    Calc_GEQGain(&incremental.response, &state, &input, 1);
    input.bandGain[1] = -1200;
    input.bandBypass[4] = 1;
    input.notchCount = 0;
    input.highPassFrequency = 40;
    EXPECT_TRUE(Calc_GEQGain(&incremental.response, &state, &input, 0));

    Response fresh;
    // Without a state there is no earlier input to compare with, so the whole response is
    // computed. The match is exact, so an incremental change may not leave even one unit behind.
    EXPECT_TRUE(Calc_GEQGain(&fresh.response, nullptr, &input, 0));
    EXPECT_EQ(incremental.values, fresh.values);
    // The band at index 64 cuts now.
    EXPECT_LT(fresh.at(64), 0);
}

TEST(GraphicEq, ThirtyOneBandsWithLargeGainsStayInsideTheTables)
{
    Response r;
    SGeqRecord input;
    input.bandCode = 31;
    // A size above 1800 hundredths is the top level, so the Q code is 66 + 14 = 80.
    input.bandGain[15] = -1900;
    // Nine notches are four; the only one not bypassed has a Q code without a row.
    input.notchCount = 9;
    input.notchQ[0] = 255;
    input.notchFrequency[0] = 60;
    for (int j = 1; j < 4; ++j)
        input.notchBypass[j] = 1;
    // Both pass filters are bypassed so that band 15 is left as the sole contribution and can be
    // compared with a single peaking band.
    input.highPassBypass = 1;
    input.lowPassBypass = 1;
    EXPECT_TRUE(Calc_GEQGain(&r.response, nullptr, &input, 0));
    // Band 15 lies at index 128; its Q code 80 is beyond the peaking rows and takes the last one (61).
    Response single;
    single.add(kEqPeaking, -1900, 128, 61);
    single.compute();
    EXPECT_EQ(r.values, single.values);
    // Guards against both responses being flat and therefore equal.
    EXPECT_LT(r.at(128), 0);
}

} // namespace eq_response_test
