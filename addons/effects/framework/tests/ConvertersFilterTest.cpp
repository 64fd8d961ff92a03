/*
 * Checks the number side of the framework: converters between normalized and JLib values,
 * formatters that turn values into text, a recursive filter with its many designs, and a level
 * meter. Converters, formatters and filter designs run from tables of rows holding function
 * pointers, so a new case needs only a new row. Filter tests first call a design method, then
 * either ask for the gain at a frequency or feed samples through cal. Meter tests announce a block
 * length or pass a countdown, feed values and read the level at the end of the block.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effectframework/JConvProcs.h"
#include "effectframework/KvpFilter.h"

namespace converters_filter_test
{

// One call of a converter. Both directions share this signature, so v is a normalized value in
// some rows and a JLib value in others.
struct ConvRow
{
    const char* name;
    float (*convert)(float, float, float);
    float v;
    float min;
    float max;
    float expected;
};

class Converter : public testing::TestWithParam<ConvRow>
{
};

// The tolerance grows with the expected value, because a float carries relative precision: about
// 0.0001 around zero, but about 2 at 20000.
TEST_P(Converter, GivesTheValueOfItsFormula)
{
    const ConvRow& row = GetParam();
    EXPECT_NEAR(row.convert(row.v, row.min, row.max), row.expected, 1e-4f * (1.0f + std::fabs(row.expected)));
}

// The short converters round halves away from zero, so 63.5 gives 64 and -63.5 gives -64, but an
// input of 0 with a minimum of -12.7 gives -12. Results are cut to 16 bits: 40000 - 65536 =
// -25536. The log rows follow min x (max / min)^v, so halfway between 10 and 1000 lies 100. The
// speed rows ignore their range and follow 0.1 x 100^v, so the middle is 1 even with 3 .. 99.
INSTANTIATE_TEST_SUITE_P(
    Table, Converter,
    testing::Values(ConvRow{"LinearToJLib", LinearConvVSTtoJLIB, 0.25f, -10, 30, 0.0f},
                    ConvRow{"LinearToVst", LinearConvJLIBtoVST, 20.0f, -10, 30, 0.75f},
                    ConvRow{"ShortHalfGoesUp", ShortConvVSTtoJLIB, 0.5f, 0, 127, 64.0f},
                    ConvRow{"ShortNegativeHalfGoesDown", ShortConvVSTtoJLIB, 0.5f, -127, 0, -64.0f},
                    ConvRow{"ShortZeroTruncates", ShortConvVSTtoJLIB, 0.0f, -12.7f, 0, -12.0f},
                    ConvRow{"ShortCutTo16Bits", ShortConvVSTtoJLIB, 1.0f, 0, 40000, -25536.0f},
                    ConvRow{"ShortBack", ShortConvJLIBtoVST, 64.0f, 0, 128, 0.5f},
                    ConvRow{"LogAtZeroIsMin", LogConvVSTtoJLIB, 0.0f, 20, 20000, 20.0f},
                    ConvRow{"LogAtOneIsMax", LogConvVSTtoJLIB, 1.0f, 20, 20000, 20000.0f},
                    ConvRow{"LogMiddleIsGeometricMean", LogConvVSTtoJLIB, 0.5f, 10, 1000, 100.0f},
                    ConvRow{"LogBack", LogConvJLIBtoVST, 100.0f, 10, 1000, 0.5f},
                    ConvRow{"SpeedMiddleIsOne", ToSpeedConvVSTtoJLIB, 0.5f, 3, 99, 1.0f},
                    ConvRow{"SpeedLow", ToSpeedConvVSTtoJLIB, 0.0f, 0, 1, 0.1f},
                    ConvRow{"SpeedHigh", ToSpeedConvVSTtoJLIB, 1.0f, 0, 1, 10.0f},
                    ConvRow{"SpeedBack", ToSpeedConvJLIBtoVST, 10.0f, 0, 1, 1.0f},
                    // 0.5^0.65 = 0.63728: 1 x 100^0.63728 = e^2.93479 = 18.8174.
                    ConvRow{"BiSpeed", ToBiSpeedConvVSTtoJLIB, 0.5f, 1, 100, 18.8174f},
                    ConvRow{"BiSpeedBack", ToBiSpeedConvJLIBtoVST, 18.8174f, 1, 100, 0.5f},
                    // 0.5^1.164 = 0.44640: 100^0.44640 = 7.8083.
                    ConvRow{"StoneSpeed", ToSStoneSpeedConvVSTtoJLIB, 0.5f, 1, 100, 7.8083f},
                    ConvRow{"StoneSpeedBack", ToSStoneSpeedConvJLIBtoVST, 7.8083f, 1, 100, 0.5f}),
    [](const testing::TestParamInfo<ConvRow>& info) { return info.param.name; });

// One formatter call. The formatter receives only a buffer, with no length, so the caller must
// provide enough room.
struct FormatRow
{
    const char* name;
    void (*format)(float, char*);
    float y;
    const char* expected;
};

class Formatter : public testing::TestWithParam<FormatRow>
{
};

TEST_P(Formatter, WritesItsText)
{
    char text[256];
    // A buffer of zeros would hide a missing terminator; with 'x' throughout, the text matches
    // only if the formatter ended it itself.
    std::fill(std::begin(text), std::end(text), 'x');
    GetParam().format(GetParam().y, text);
    EXPECT_STREQ(text, GetParam().expected);
}

// The digits in a name give the field width and the decimals, and short texts are padded on the
// left. 12.25 is exact in binary and its tie goes to the even digit, 12.2. The x10 rows print ten
// times the value, whereas both Bix10 rows fit 1 + 9 x value: 0.5 gives 5.5 and 1.0 gives 10. At
// -54 the volume text is "[]", while -53.999 still prints as a number.
INSTANTIATE_TEST_SUITE_P(Table, Formatter,
                         testing::Values(FormatRow{"TenThree", Float2Str10_3, 1.5f, "     1.500"},
                                         FormatRow{"TenTwo", Float2Str10_2, -2.25f, "     -2.25"},
                                         FormatRow{"SixTwo", Float2Str6_2, 3.0f, "  3.00"},
                                         FormatRow{"FiveOne", Float2Str5_1, 12.25f, " 12.2"},
                                         FormatRow{"ShortTruncatesTowardZero", Float2StrShort, -0.7f, "0"},
                                         FormatRow{"ShortNegative", Float2StrShort, -12.9f, "-12"},
                                         FormatRow{"ShortThreeDigits", Float2StrShort3_0, 7.9f, "007"},
                                         FormatRow{"ShortTwoWide", Float2StrShort2_, 5.0f, " 5"},
                                         FormatRow{"TimesTen", Float2Str5_2_x10, 0.25f, " 2.50"},
                                         FormatRow{"BiTimesTen", Float2Str5_2_Bix10, 0.5f, " 5.50"},
                                         FormatRow{"VolumeOff", Float2Str10_3_Vol, -54.0f, "[]"},
                                         FormatRow{"VolumeJustAboveOff", Float2Str10_3_Vol, -53.999f,
                                                   "   -53.999"},
                                         FormatRow{"TenThreeTimesTen", Float2Str10_3_x10, 0.5f, "     5.000"},
                                         FormatRow{"TenThreeBi", Float2Str10_3_Bix10, 1.0f, "    10.000"}),
                         [](const testing::TestParamInfo<FormatRow>& info) { return info.param.name; });

// Compares function addresses, so it notices a table that pairs a formatter with the wrong
// converter even where the results would look alike. The volume table differs from a linear one
// only in its text.
TEST(ConvTables, PairFormattersWithConverters)
{
    EXPECT_EQ(_IntConv3_0.text, &Float2StrShort3_0);
    EXPECT_EQ(_IntConv3_0.normalizedToJLib, &ShortConvVSTtoJLIB);
    EXPECT_EQ(_LogConv6_2.text, &Float2Str6_2);
    EXPECT_EQ(_LogConv6_2.jlibToNormalized, &LogConvJLIBtoVST);
    EXPECT_EQ(_VolumeConv.text, &Float2Str10_3_Vol);
    EXPECT_EQ(_VolumeConv.normalizedToJLib, &LinearConvVSTtoJLIB);
    EXPECT_EQ(_ToSStoneSpeedConv.normalizedToJLib, &ToSStoneSpeedConvVSTtoJLIB);
    EXPECT_EQ(_NormalConv_Bix10.text, &Float2Str5_2_Bix10);
}

// Sample rate in Hz shared by the filter tests; half of it, 22050 Hz, is the highest frequency a
// response row asks for.
constexpr double kFs = 44100.0;

// Before any design call the filter has order 2 and gives silence, not its input, so a filter has
// to be designed before it can pass a signal.
TEST(Filter, ADefaultFilterAnswersZero)
{
    FILTER f;
    EXPECT_EQ(f.getOrder(), 2);
    for (double x : {1.0, -3.0, 0.5})
        EXPECT_EQ(f.cal(x), 0.0);
}

// setDelay fills the state as if the input had stood at 1.0 for a long time, so the first output
// is already 1. From a cleared state a 1000 Hz low-pass would answer the first sample with only a
// small part of it.
TEST(Filter, APrimedLowPassPassesItsLevelAtOnce)
{
    FILTER f;
    f.setCoefLPF(1000.0, kFs);
    f.setDelay(1.0);
    EXPECT_NEAR(f.cal(1.0), 1.0, 1e-12);
}

// Order 3 splits into one second-order section, the only one counted by sections(), and a
// first-order one. On the tan(pi f / fs) scale the octave from 4000 to 8000 Hz is a ratio of about
// 2.19, so the drop is nearer 20.4 dB than 18, which the tolerance of 3 covers.
TEST(Filter, AnOddButterworthPassesThroughBothKindsOfSection)
{
    FILTER f;
    f.setCoefLPF(3, 500.0, kFs);
    EXPECT_EQ(f.sections(), 1);
    double y = 0.0;
    // Long enough for the start-up swing to die away, so that y is the settled answer to a
    // constant input.
    for (int i = 0; i < 5000; ++i)
        y = f.cal(1.0);
    EXPECT_NEAR(y, 1.0, 1e-6) << "unit gain at 0 Hz through the second- and first-order sections";
    // Third order: 18 dB per octave far above the cutoff.
    EXPECT_NEAR(f.power(4000.0, kFs) - f.power(8000.0, kFs), 18.0, 3.0);
    // A Butterworth filter passes half the power at its cutoff whatever its order: 10 x log10(0.5)
    // = -3.01 dB.
    EXPECT_NEAR(f.power(500.0, kFs), -3.01, 0.05);
}

// One design and one point of its response. The design is a plain function pointer, so the lambdas
// in the table must not capture anything.
struct ResponseRow
{
    const char* name;
    void (*design)(FILTER&);
    double f;
    double db;
    double tolerance;
};

class FilterResponse : public testing::TestWithParam<ResponseRow>
{
};

// power is computed without feeding a sample, so the check depends on the coefficients alone and
// not on any state.
TEST_P(FilterResponse, HasItsGainAtTheFrequency)
{
    FILTER f;
    GetParam().design(f);
    EXPECT_NEAR(f.power(GetParam().f, kFs), GetParam().db, GetParam().tolerance);
}

// Each design is checked where its gain is known exactly. Shelves are read at 0 Hz or at half the
// sample rate, where they reach their full gain or none. The resonant designs give their Q at the
// cutoff or centre: 20 x log10(4) = 12.0412 dB and 20 x log10(2) = 6.0206 dB. A Chebyshev low-pass
// of even order starts at the bottom of its ripple, -1 dB, and one of odd order at 0 dB.
INSTANTIATE_TEST_SUITE_P(
    Designs, FilterResponse,
    testing::Values(
        ResponseRow{"LowShelf2AAtDc", [](FILTER& f) { f.setCoefLOWS_2A(200, 6, kFs); }, 0.0, 6.0, 1e-9},
        ResponseRow{"LowShelf2AAtNyquist", [](FILTER& f) { f.setCoefLOWS_2A(200, 6, kFs); }, kFs / 2, 0.0,
                    1e-6},
        ResponseRow{"LowShelf2BCutAtDc", [](FILTER& f) { f.setCoefLOWS_2B(200, -9, kFs); }, 0.0, -9.0, 1e-9},
        ResponseRow{"HighShelf2AAtNyquist", [](FILTER& f) { f.setCoefHIGS_2A(5000, 4, kFs); }, kFs / 2, 4.0,
                    1e-6},
        ResponseRow{"HighShelf2BAtDc", [](FILTER& f) { f.setCoefHIGS_2B(5000, 4, kFs); }, 0.0, 0.0, 1e-9},
        ResponseRow{"LowShelfAAtDc", [](FILTER& f) { f.setCoefLOWS_A(300, 5, kFs); }, 0.0, 5.0, 1e-9},
        ResponseRow{"LowShelfBCutAtDc", [](FILTER& f) { f.setCoefLOWS_B(300, -5, kFs); }, 0.0, -5.0, 1e-9},
        ResponseRow{"HighShelfAAtNyquist", [](FILTER& f) { f.setCoefHIGS_A(3000, 3, kFs); }, kFs / 2, 3.0,
                    1e-6},
        ResponseRow{"HighShelfBCutAtNyquist", [](FILTER& f) { f.setCoefHIGS_B(3000, -3, kFs); }, kFs / 2,
                    -3.0, 1e-6},
        ResponseRow{"PeakProportionalAtCentre", [](FILTER& f) { f.setCoefPDFPQ(1000, kFs, 12, 2); }, 1000,
                    12.0, 1e-6},
        ResponseRow{"PeakConstantCutAtCentre", [](FILTER& f) { f.setCoefPDFCQ(1000, kFs, -8, 2); }, 1000,
                    -8.0, 1e-6},
        ResponseRow{"LowPassQAtCutoffIsQ", [](FILTER& f) { f.setCoefLPFQfct(1000, 4, kFs); }, 1000, 12.0412,
                    1e-3},
        ResponseRow{"BandPassQfctAtCentreIsQ", [](FILTER& f) { f.setCoefBPFQfct(1000, 2, kFs); }, 1000,
                    6.0206, 1e-3},
        ResponseRow{"BandPassUnitAtCentre", [](FILTER& f) { f.setCoefBPF_Q(1000, 2, kFs); }, 1000, 0.0, 1e-9},
        ResponseRow{"HighPassButterworthAtCutoff", [](FILTER& f) { f.setCoefHPF(4, 500, kFs); }, 500, -3.0103,
                    1e-3},
        ResponseRow{"ChebyshevEvenRippleAtDc", [](FILTER& f) { f.setCoefLPFChev(4, 1000, 1, kFs); }, 0, -1.0,
                    1e-6},
        ResponseRow{"ChebyshevOddAtDc", [](FILTER& f) { f.setCoefLPFChev(5, 1000, 1, kFs); }, 0, 0.0, 1e-6},
        ResponseRow{"ChebyshevHighAtCutoff", [](FILTER& f) { f.setCoefHPFChev(4, 1000, 0.5, kFs); }, 1000,
                    -0.5, 1e-3},
        ResponseRow{"InverseChebyshevLowAtDc", [](FILTER& f) { f.setCoefLPFIChev(4, 1000, 360, kFs); }, 0,
                    0.0, 1e-6},
        ResponseRow{"InverseChebyshevStopBand", [](FILTER& f) { f.setCoefLPFIChev(4, 1000, 360, kFs); }, 8000,
                    -60.0, 60.0},
        ResponseRow{"ButterworthBandPassAtCentre", [](FILTER& f) { f.setCoefBPF(2, 500, 2000, kFs); }, 1000.6,
                    0.0, 0.05},
        ResponseRow{"ButterworthBandPassEdge", [](FILTER& f) { f.setCoefBPF(2, 500, 2000, kFs); }, 500,
                    -3.0103, 1e-3},
        ResponseRow{"ButterworthBandStopAtDc", [](FILTER& f) { f.setCoefBEF(3, 500, 2000, kFs); }, 0, 0.0,
                    1e-9},
        ResponseRow{"ChebyshevBandPassEdge", [](FILTER& f) { f.setCoefBPFChev(3, 500, 2000, 1, kFs); }, 2000,
                    -1.0, 1e-3},
        ResponseRow{"InverseChebyshevBandPassAtCentre",
                    [](FILTER& f) { f.setCoefBPFIChev(2, 500, 2000, 360, kFs); }, 1000.6, 0.0, 0.05},
        ResponseRow{"InverseChebyshevBandPassStopBand",
                    [](FILTER& f) { f.setCoefBPFIChev(2, 500, 2000, 360, kFs); }, 50, -60.0, 1.0},
        ResponseRow{"InverseChebyshevBandStopAtDc",
                    [](FILTER& f) { f.setCoefBEFIChev(3, 500, 2000, 360, kFs); }, 0, 0.0, 1e-9},
        ResponseRow{"ChebyshevBandStopOddAtDc", [](FILTER& f) { f.setCoefBEFChev(3, 500, 2000, 1, kFs); }, 0,
                    0.0, 1e-9},
        ResponseRow{"DcLowPassAtDc", [](FILTER& f) { f.setDcfLPF(20, kFs); }, 0, 0.0, 1e-9}),
    [](const testing::TestParamInfo<ResponseRow>& info) { return info.param.name; });

// The band transform doubles the order, so a design of 2 reports 4.
TEST(Filter, ABandStopNotchesItsCentre)
{
    FILTER f;
    f.setCoefBEF(2, 500, 2000, kFs);
    EXPECT_EQ(f.getOrder(), 4);
    // The centre where tan(pi f / fs) is the geometric mean of the edges' tangents.
    const double k = std::sqrt(std::tan(M_PI * 500 / kFs) * std::tan(M_PI * 2000 / kFs));
    // atan turns k, about 0.0715, back into a frequency of about 1001.9 Hz. The plain geometric
    // mean of the edges, 1000 Hz, would miss the deepest point, because the design works on the
    // tangent scale.
    EXPECT_LT(f.power(std::atan(k) * kFs / M_PI, kFs), -60.0);
}

// The smallest band-pass: a first-order prototype doubles to order 2 and fits into a single
// second-order section, with no first-order one left over. Both far ends of the spectrum must be
// attenuated.
TEST(Filter, ABandPassOfOneMakesOrderTwoWithOneSection)
{
    FILTER f;
    f.setCoefBPF(1, 500, 2000, kFs);
    EXPECT_EQ(f.getOrder(), 2);
    EXPECT_EQ(f.sections(), 1);
    EXPECT_LT(f.power(20, kFs), -20.0);
    EXPECT_LT(f.power(20000, kFs), -15.0);
}

// With 0 dB of gain either variant must be flat, at its corner frequency as well as far from it.
TEST(Filter, ShelfVariantsAgreeAtZeroGain)
{
    FILTER a;
    FILTER b;
    a.setCoefLOWS_A(300, 0, kFs);
    b.setCoefLOWS_B(300, 0, kFs);
    for (double f : {0.0, 300.0, 5000.0, 20000.0})
    {
        EXPECT_NEAR(a.power(f, kFs), 0.0, 1e-9);
        EXPECT_NEAR(b.power(f, kFs), 0.0, 1e-9);
    }
    FILTER v;
    // The last argument of setCoefLOWS picks the variant, and 1 gives the same design as
    // setCoefLOWS_B. All five coefficients of the section are compared exactly, not within a
    // tolerance.
    v.setCoefLOWS(300, 4, kFs, 1);
    b.setCoefLOWS_B(300, 4, kFs);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v.section(0)[i], b.section(0)[i]);
}

// Keeping the state lets a cutoff move while sound is running without a jump to silence. When the
// order changes the old state no longer fits the sections and is cleared, so a zero input gives
// exactly zero.
TEST(Filter, ARedesignOfTheSameOrderKeepsTheStateAndAnotherOrderClearsIt)
{
    FILTER f;
    f.setCoefLPF(1000, kFs);
    for (int i = 0; i < 100; ++i)
        f.cal(1.0);
    // After a hundred ones the output is close to 1. Had this call cleared the state, the next
    // output for a zero input would be 0 instead of more than 0.5.
    f.setCoefLPF(1200, kFs);
    EXPECT_GT(f.cal(0.0), 0.5) << "the state of the running filter stayed";
    f.setCoefLPF(4, 1200, kFs);
    EXPECT_EQ(f.cal(0.0), 0.0) << "a new order starts from silence";
}

// A first-order low-pass lags by 45 degrees at its cutoff, which is -pi / 4 in radians, and by
// nothing at 0 Hz.
TEST(Filter, PhaseOfAOnePoleLowPassLagsAtItsCutoff)
{
    FILTER f;
    f.setCoefLPF(1, 1000, kFs);
    EXPECT_NEAR(f.phase(1000, kFs), -M_PI / 4, 0.01);
    EXPECT_NEAR(f.phase(0, kFs), 0.0, 1e-12);
}

TEST(Filter, DcHighPassBlocksAConstant)
{
    FILTER f;
    f.setDcfHPF(0.01);
    // Starts away from the expected result, so the test cannot pass unless the loop brings the
    // output down to zero.
    double y = 1.0;
    for (int i = 0; i < 5000; ++i)
        y = f.cal(1.0);
    EXPECT_NEAR(y, 0.0, 1e-6);
}

// The level is settled once per block from the block's peak. A higher peak is taken over at once;
// otherwise the level falls to 0.92 of itself, so two silent blocks after 1.0 leave 0.92 x 0.92 =
// 0.8464. setSampleframes is called before every block, and setValueQ feeds the meter in the same
// way as setValue.
TEST(VuMeter, RisesAtOnceAndFallsEightPercentPerBlock)
{
    MyVuMater vu;
    vu.setSampleframes(64);
    for (int i = 0; i < 64; ++i)
        vu.setValue(1.0);
    EXPECT_DOUBLE_EQ(vu.level, 1.0);
    vu.setSampleframes(64);
    for (int i = 0; i < 64; ++i)
        vu.setValue(0.0);
    EXPECT_NEAR(vu.level, 0.92, 1e-12);
    vu.setSampleframes(64);
    for (int i = 0; i < 64; ++i)
        vu.setValueQ(0.0);
    EXPECT_NEAR(vu.level, 0.8464, 1e-12);
}

// With a length of zero no sample is the last one of a block, so the level stays at its start of 0
// however much is fed.
TEST(VuMeter, ABlockOfNoSamplesNeverEnds)
{
    MyVuMater vu;
    vu.setSampleframes(0);
    for (int i = 0; i < 10; ++i)
        vu.setValue(1.0);
    EXPECT_EQ(vu.level, 0.0);
}

// Here the caller passes the number of samples still to come, and the value with 0 remaining
// closes the block. The peak of 0.5 comes one sample earlier and must survive the final 0.25.
TEST(VuMeter, CountingFeedEndsTheBlockAtRemainingZero)
{
    MyVuMater vu(2.0, 48000.0);
    for (long remaining = 3; remaining >= 0; --remaining)
        vu.setValue(remaining == 1 ? 0.5 : 0.25, remaining);
    EXPECT_DOUBLE_EQ(vu.level, 0.5);
    EXPECT_EQ(vu.count, 0);
    // peakDCF works on single values: it returns true when the input raises the held peak.
    // Otherwise it returns false and lets the peak fall by eight percent, here to 0.75 x 0.92 =
    // 0.69.
    EXPECT_TRUE(vu.peakDCF(0.75));
    EXPECT_FALSE(vu.peakDCF(0.0));
    EXPECT_NEAR(vu.held, 0.75 * 0.92, 1e-12);
}

// The first of the two samples is -0.5. It outweighs the later 0.25 only because the meter
// compares magnitudes; a signed comparison would give 0.25.
TEST(VuMeter, NegativeInputsCountWithTheirMagnitude)
{
    MyVuMater vu;
    vu.setSampleframes(2);
    vu.setValue(-0.5);
    vu.setValue(0.25);
    EXPECT_DOUBLE_EQ(vu.level, 0.5);
}

// A block of one sample lifts the level at once, so there is something to clear. Both the held
// peak and the level must go, or the old peak could return in a later block.
TEST(VuMeter, ClearDropsTheLevel)
{
    MyVuMater vu;
    vu.setSampleframes(1);
    vu.setValue(1.0);
    vu.clearVu();
    EXPECT_EQ(vu.held, 0.0);
    EXPECT_EQ(vu.level, 0.0);
}

} // namespace converters_filter_test
