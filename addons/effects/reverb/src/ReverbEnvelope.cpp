/*
 * Turns a reverb's parameter words into drawable curves: level over time, reverb time over
 * frequency and filter response. mSetSReverbParamAll lays the groundwork: it tabulates the type's
 * reference envelope, one dB value per millisecond, and derives the reference ratios on which the
 * single-parameter setters build. Reverb time, room size and decay leave that table alone and
 * change only the mapping from display time to table time, which mGetEnvelope applies. The ratio
 * and cutoff setters refill four shared filters, which the two frequency curves read through
 * mGetPower.
 */
#include "pvxreverb/ReverbEnvelope.h"

#include <algorithm>
#include <cmath>

namespace pvx_reverb_envelope
{

// At this rate a sample lasts about 0.022675 ms and a row of 4000 samples about 90.7 ms, the two
// factors that size the table in mSetSReverbParamAll.
constexpr double kSampleRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// A build-up: its length in samples and its rise per sample. A decay: rows of 4000 samples, each a start
// amplitude and a natural-log change per sample.
struct Curves
{
    // Length times slope meets starts[0], as in the room's 2808 * 8.55235 = 24015; otherwise the
    // envelope would jump at its peak.
    std::int64_t buildUpLength;
    float buildUpSlope;
    const std::int64_t* starts;
    const float* rates;
    // The length of both arrays. The pointers carry no size, so too large a count reads past their
    // ends.
    long rows;
    // The settings at which the curve is drawn unstretched. The room size must agree with the base
    // in GetActualReverbTime, so that the reference time equals its table entry.
    std::int16_t refRoomSize;
    std::int16_t refReverbTime;
    std::int16_t refDecay;
};

// Each start continues the row before it: 24015 * exp(-0.000244 * 4000) is about 9050, next to
// 9051.
const std::int64_t kRoomStarts[] = {24015, 9051, 2489, 691, 189};
const float kRoomRates[] = {-0.000244f, -0.000323f, -0.00032f, -0.000324f, -0.000318f};

const std::int64_t kHallStarts[] = {21268, 15086, 12077, 10426, 9299, 6320, 4197, 3120, 1768, 992,
                                    873,   616,   538,   407,   319,  291,  234,  218,  211};
const float kHallRates[] = {-8.585911e-05f, -5.561609e-05f, -3.675003e-05f, -2.859895e-05f, -9.654691e-05f,
                            -0.0001023373f, -7.413425e-05f, -0.000141996f,  -0.0001444703f, -3.194689e-05f,
                            -8.717215e-05f, -3.38471e-05f,  -6.976134e-05f, -6.090552e-05f, -2.296696e-05f,
                            -5.450054e-05f, -1.770651e-05f, -8.159232e-06f, -2.620852e-05f};

const Curves kRoom{2808, 8.55235f, kRoomStarts, kRoomRates, 5, 19, 2, 26};
const Curves kHall{8199, 2.593975f, kHallStarts, kHallRates, 19, 30, 26, 51};
// The plate keeps its own references; its curves are not part of this editor (no panel shows a plate), so
// it is drawn on the hall's.
const Curves kPlate{8199, 2.593975f, kHallStarts, kHallRates, 19, 15, 25, 0};

// A type that is neither room nor plate gets the hall's curves, so the result is a valid reference
// for any value.
const Curves& curvesOf(long type)
{
    if (type == kSReverbRoom)
        return kRoom;
    if (type == kSReverbPlate)
        return kPlate;
    return kHall;
}

// A NaN fails both comparisons and comes back unchanged, so float callers have to rule it out
// first.
template <class T> T held(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

// Clamps before narrowing, so a value too large for 16 bits stops at the limit instead of
// wrapping: 70000 held to 0..69 gives 69.
std::int16_t word(long value, long low, long high)
{
    return static_cast<std::int16_t>(held(value, low, high));
}

// 20 log10 of an amplitude, -100 where it is not positive.
float decibels(double amplitude)
{
    return amplitude > 0.0 ? static_cast<float>(20.0 * std::log10(amplitude)) : -100.0f;
}

// The amplitude of a level in dB, 0 for the -100 that stands for none.
double amplitudeOf(float db)
{
    // Without the test, -100 would come back as 0.00001 instead of silence.
    return db <= -100.0f ? 0.0 : std::pow(10.0, db / 20.0);
}

// The shelf's gain of a low ratio in tenths.
float lowRatioGain(long ratio)
{
    // Ratio 10 gives 0 dB, 1 gives -20 dB and 14 about +2.9 dB.
    const double g = ratio * 0.1;
    return g > 0.0 ? static_cast<float>(20.0 * std::log10(g)) : -100.0f;
}

} // namespace pvx_reverb_envelope

using pvx_reverb_envelope::amplitudeOf;
using pvx_reverb_envelope::Curves;
using pvx_reverb_envelope::curvesOf;
using pvx_reverb_envelope::decibels;
using pvx_reverb_envelope::held;
using pvx_reverb_envelope::kPi;
using pvx_reverb_envelope::kSampleRate;
using pvx_reverb_envelope::lowRatioGain;
using pvx_reverb_envelope::word;

// Seconds per row: row 2 is 0.5, row 26 is 2.9, row 69 is 30. The two closing zeros must stay out
// of reach, because mCalcRatioForEnvelope divides by the resulting time.
const float ReverbTimeTable[72] = {
    0.3f,  0.4f,  0.5f,  0.6f,  0.7f,  0.8f,  0.9f,  1.0f,  1.1f,  1.2f,  1.3f, 1.4f, 1.5f,  1.6f,  1.7f,
    1.8f,  1.9f,  2.0f,  2.1f,  2.2f,  2.3f,  2.4f,  2.5f,  2.6f,  2.7f,  2.8f, 2.9f, 3.0f,  3.1f,  3.2f,
    3.3f,  3.4f,  3.5f,  3.6f,  3.7f,  3.8f,  3.9f,  4.0f,  4.1f,  4.2f,  4.3f, 4.4f, 4.5f,  4.6f,  4.7f,
    4.8f,  4.9f,  5.0f,  5.5f,  6.0f,  6.5f,  7.0f,  7.5f,  8.0f,  8.5f,  9.0f, 9.5f, 10.0f, 11.0f, 12.0f,
    13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f, 19.0f, 20.0f, 25.0f, 30.0f, 0.0f, 0.0f};

const float InitialDelayTable[128] = {
    0.1f,   1.7f,   3.2f,   4.8f,   6.4f,   8.0f,   9.5f,   11.1f,  12.7f,  14.3f,  15.8f,  17.4f,  19.0f,
    20.6f,  22.1f,  23.7f,  25.3f,  26.9f,  28.4f,  30.0f,  31.6f,  33.2f,  34.7f,  36.3f,  37.9f,  39.5f,
    41.0f,  42.6f,  44.2f,  45.7f,  47.3f,  48.9f,  50.5f,  52.0f,  53.6f,  55.2f,  56.8f,  58.3f,  59.9f,
    61.5f,  63.1f,  64.6f,  66.2f,  67.8f,  69.4f,  70.9f,  72.5f,  74.1f,  75.7f,  77.2f,  78.8f,  80.4f,
    81.9f,  83.5f,  85.1f,  86.7f,  88.2f,  89.8f,  91.4f,  93.0f,  94.5f,  96.1f,  97.7f,  99.3f,  100.8f,
    102.4f, 104.0f, 105.6f, 107.1f, 108.7f, 110.3f, 111.9f, 113.4f, 115.0f, 116.6f, 118.2f, 119.7f, 121.3f,
    122.9f, 124.4f, 126.0f, 127.6f, 129.2f, 130.7f, 132.3f, 133.9f, 135.5f, 137.0f, 138.6f, 140.2f, 141.8f,
    143.3f, 144.9f, 146.5f, 148.1f, 149.6f, 151.2f, 152.8f, 154.4f, 155.9f, 157.5f, 159.1f, 160.6f, 162.2f,
    163.8f, 165.4f, 166.9f, 168.5f, 170.1f, 171.7f, 173.2f, 174.8f, 176.4f, 178.0f, 179.5f, 181.1f, 182.7f,
    184.3f, 185.8f, 187.4f, 189.0f, 190.6f, 192.1f, 193.7f, 195.3f, 196.9f, 198.4f, 200.0f};

// Hertz per row, shared by both cutoffs. The high-pass is held to rows 0..52 (20 to 8000 Hz), the
// low-pass to rows 34..60 (1000 to 20000 Hz), so the closing zeros are not selected.
const float FilterCutoffTable[64] = {
    20.0f,    22.0f,    25.0f,    28.0f,    32.0f,    36.0f,    40.0f,   45.0f,   50.0f,   56.0f,   63.0f,
    70.0f,    80.0f,    90.0f,    100.0f,   110.0f,   125.0f,   140.0f,  160.0f,  180.0f,  200.0f,  225.0f,
    250.0f,   280.0f,   315.0f,   355.0f,   400.0f,   450.0f,   500.0f,  560.0f,  630.0f,  700.0f,  800.0f,
    900.0f,   1000.0f,  1100.0f,  1200.0f,  1400.0f,  1600.0f,  1800.0f, 2000.0f, 2200.0f, 2500.0f, 2800.0f,
    3200.0f,  3600.0f,  4000.0f,  4500.0f,  5000.0f,  5600.0f,  6300.0f, 7000.0f, 8000.0f, 9000.0f, 10000.0f,
    11000.0f, 12000.0f, 14000.0f, 16000.0f, 18000.0f, 20000.0f, 0.0f,    0.0f,    0.0f};

// Cutoff in hertz by high ratio word: 1 gives 1000, 7 gives 3600, 10 gives 20000. Entries 0 and 11
// lie outside the range the word is held to.
const float up_tHd2[12] = {20.0f,   1000.0f, 1400.0f, 1800.0f,  2200.0f,  2800.0f,
                           3200.0f, 3600.0f, 4000.0f, 10000.0f, 20000.0f, 0.0f};

// One-pole low-pass for y = b0 x + b1 x1 + a1 y1, the sign convention mGetPower relies on. Setting
// b0 to 1 - p makes the gain at 0 Hz exactly 1. For 1000 Hz at 44100, p is about 0.867 and b0
// about 0.133.
void cSReverbFilter::mSetDcfLPF(float f, float fs)
{
    const auto p = static_cast<float>(std::exp(-2.0 * kPi * f / fs));
    b0 = 1.0f - p;
    b1 = 0.0f;
    a1 = 1.0f - b0;
}

void cSReverbFilter::mSetDcfHPF(float f, float fs)
{
    const auto p = static_cast<float>(std::exp(-2.0 * kPi * f / fs));
    const float g = 1.0f - (1.0f - p) / 2.0f;
    // b0 and b1 cancel at 0 Hz, so a constant input gives no output.
    b0 = g;
    b1 = -g;
    a1 = g;
}

void cSReverbFilter::mSetCoefLowShelv(float f, float gain, float fs)
{
    const auto k = static_cast<float>(std::tan(kPi * f / fs));
    // The sign is dropped, so g is at least 1 and the cut branch is the reciprocal of the boost:
    // at 0 Hz the gain is g or 1/g, and towards half the sample rate it tends to 1 in both.
    const auto g = static_cast<float>(std::pow(10.0, std::fabs(gain) / 20.0));
    if (gain >= 0.0f)
    {
        b0 = (1.0f + g * k) / (1.0f + k);
        b1 = -(1.0f - g * k) / (1.0f + k);
        a1 = (1.0f - k) / (1.0f + k);
    }
    else
    {
        b0 = (1.0f + k) / (1.0f + g * k);
        b1 = -(1.0f - k) / (1.0f + g * k);
        a1 = (1.0f - g * k) / (1.0f + g * k);
    }
}

void cSReverbFilter::mSetCoefHighShelv(float f, float gain, float fs)
{
    const auto k = static_cast<float>(std::tan(kPi * f / fs));
    const auto g = static_cast<float>(std::pow(10.0, gain / 20.0));
    if (gain >= 0.0f)
    {
        b0 = (g + k) / (1.0f + k);
        b1 = -(g - k) / (1.0f + k);
        a1 = (1.0f - k) / (1.0f + k);
    }
    else
    {
        b0 = g * (1.0f + k) / (1.0f + g * k);
        b1 = -g * (1.0f - k) / (1.0f + g * k);
        a1 = (1.0f - g * k) / (1.0f + g * k);
    }
}

// Evaluates |b0 + b1 z^-1|^2 / |1 - a1 z^-1|^2 on the unit circle. The result is in dB, so callers
// add stages instead of multiplying them.
float cSReverbFilter::mGetPower(float f, float fs) const
{
    const auto c = static_cast<float>(std::cos(2.0 * kPi * f / fs));
    const float h2 = (b0 * b0 + b1 * b1 + 2.0f * b0 * b1 * c) / (1.0f + a1 * a1 - 2.0f * a1 * c);
    // A response of zero, as the high-pass has at 0 Hz, has no logarithm and becomes -100.
    return h2 > 0.0f ? static_cast<float>(10.0 * std::log10(h2)) : -100.0f;
}

// The slots are fixed by use: 0 is the high ratio's low-pass, 1 the low ratio's shelf, 2 the HPF,
// 3 the LPF. The object owns all four, and the destructor deletes them.
cSRevEnvelope::cSRevEnvelope()
    : filters{new cSReverbFilter, new cSReverbFilter, new cSReverbFilter, new cSReverbFilter}
{
}

cSRevEnvelope::~cSRevEnvelope()
{
    for (cSReverbFilter* stage : filters)
        delete stage;
}

// Each room size step below the type's base shortens the table time by 3.5 percent, and each step
// above lengthens it by as much, compounded. Hall row 26 at size 28 is two steps below 30: 2.9 *
// 0.965^2 = 2.701 seconds.
float cSRevEnvelope::GetActualReverbTime(long type, long roomSize, long reverbTimeRow)
{
    const float table = ReverbTimeTable[held(reverbTimeRow, 0L, 69L)];
    double t = table;
    if (type == kSReverbHall || type == kSReverbRoom || type == kSReverbPlate)
    {
        const long base = type == kSReverbHall ? 30 : (type == kSReverbRoom ? 19 : 15);
        const long k = base - held(roomSize, 0L, 31L);
        t = k > 0 ? table * std::pow(0.965, static_cast<double>(k))
                  : table * std::pow(1.035, static_cast<double>(-k));
    }
    // Rounds to whole milliseconds, so the time agrees with what ScaledReverbMs returns.
    const auto ms = static_cast<long>(static_cast<float>(t) * 1000.0 + 0.5);
    return static_cast<float>(ms / 1000.0);
}

float cSRevEnvelope::ScaledReverbMs(long roomSize, long reverbTimeRow) const
{
    return std::round(GetActualReverbTime(param.type, roomSize, reverbTimeRow) * 1000.0f);
}

float cSRevEnvelope::mCalcBasicEnvelope(std::int64_t buildUpLength, float buildUpSlope,
                                        const std::int64_t* starts, const float* rates, long rows,
                                        long millisecond)
{
    const auto s = static_cast<std::int64_t>(millisecond * 0.001 * kSampleRate);
    double amplitude;
    if (s > buildUpLength)
    {
        const std::int64_t d = s - buildUpLength;
        // The row index is capped at the last row, which then keeps decaying for as long as asked.
        // Room at 100 ms: sample 4410, d = 1602, row 0, 24015 * exp(-0.391), about 84.2 dB.
        const std::int64_t k = std::min<std::int64_t>(static_cast<std::int64_t>(d * 0.00025), rows - 1);
        amplitude = static_cast<double>(starts[k]) * std::exp(static_cast<double>(d - 4000 * k) * rates[k]);
    }
    else
        amplitude = static_cast<double>(s) * buildUpSlope;
    return decibels(amplitude);
}

void cSRevEnvelope::mSetSReverbParamAll(const SReverbParam& record)
{
    param = record;
    // The words that pick table rows are held to their ranges, as the setters hold them.
    param.reverbTime = word(record.reverbTime, 0, 69);
    param.initialDelay = word(record.initialDelay, 0, 127);
    param.diffusion = word(record.diffusion, 0, 10);
    param.roomSize = word(record.roomSize, 0, 31);
    param.decay = word(record.decay, 0, 63);
    param.hpf = word(record.hpf, 0, 52);
    param.lpf = word(record.lpf, 34, 60);
    param.highRatio = word(record.highRatio, 1, 10);
    param.lowRatio = word(record.lowRatio, 1, 14);
    param.lowFreq = word(record.lowFreq, 1, 59);

    // The references, table and attack figures below must be in place before
    // mCalcRatioForEnvelope, which divides by values derived from them.
    const Curves& curves = curvesOf(param.type);
    refRoomSize = curves.refRoomSize;
    refReverbTime = curves.refReverbTime;
    refDecay = curves.refDecay;

    // The room gets 5 * 90.7 + 2808 * 0.022675, cut to 517 entries; the hall gets 1909.
    envLength = static_cast<std::int64_t>(curves.rows * 90.7 + curves.buildUpLength * 0.022675);
    // At least three entries, because the extrapolation after the loop reads env[1] and env[2].
    env.assign(static_cast<std::size_t>(std::max<std::int64_t>(envLength, 3)), 0.0f);
    for (std::int64_t i = 1; i < envLength; ++i)
        env[static_cast<std::size_t>(i)] = mCalcBasicEnvelope(curves.buildUpLength, curves.buildUpSlope,
                                                              curves.starts, curves.rates, curves.rows, i);
    // Time 0 has amplitude 0 and would give -100 dB, which would spoil interpolation in the first
    // millisecond. Extending the first step backwards gives the room about 51.5 - 6.0 = 45.5 dB.
    env[0] = env[1] - (env[2] - env[1]);

    attackMs = static_cast<float>(curves.buildUpLength * 0.022675);
    // Natural-log change per millisecond; mGetEnvelope converts it to dB.
    tailSlope = static_cast<float>(curves.rates[curves.rows - 1] * 0.001 * kSampleRate);
    refReverbMs = ScaledReverbMs(refRoomSize, refReverbTime);
    // The share of the reference time taken by the build-up: for the room 63.7 / 500, about 0.127.
    attackRatio = attackMs / refReverbMs;
    mCalcRatioForEnvelope();

    mSetLowRatio();
    mSetHiRatio();
    mSetHPF();
    mSetLPF();
}

void cSRevEnvelope::mSetReverbTimeParam(long value)
{
    param.reverbTime = word(value, 0, 69);
    mCalcRatioForEnvelope();
}

void cSRevEnvelope::mSetRoomSizeParam(long value)
{
    param.roomSize = word(value, 0, 31);
    mCalcRatioForEnvelope();
}

void cSRevEnvelope::mSetDecayParam(long value)
{
    param.decay = word(value, 0, 63);
    mCalcRatioForEnvelope();
}

void cSRevEnvelope::mSetInitialDelayParam(long value)
{
    param.initialDelay = word(value, 0, 127);
    delayMs = InitialDelayTable[param.initialDelay];
}

void cSRevEnvelope::mSetHighRatioParam(long value)
{
    param.highRatio = word(value, 1, 10);
    mSetHiRatio();
}

void cSRevEnvelope::mSetLowRatioParam(long value)
{
    param.lowRatio = word(value, 1, 14);
    mSetLowRatio();
}

void cSRevEnvelope::mSetLowFreqParam(long value)
{
    param.lowFreq = word(value, 1, 59);
    mSetLowRatio();
}

void cSRevEnvelope::mSetHPFParam(long value)
{
    param.hpf = word(value, 0, 52);
    mSetHPF();
}

void cSRevEnvelope::mSetLPFParam(long value)
{
    param.lpf = word(value, 34, 60);
    mSetLPF();
}

void cSRevEnvelope::mSetLowRatio()
{
    filters[1]->mSetCoefLowShelv(800.0f, lowRatioGain(param.lowRatio), static_cast<float>(kSampleRate));
}

void cSRevEnvelope::mSetHiRatio()
{
    filters[0]->mSetDcfLPF(up_tHd2[held<long>(param.highRatio, 1, 10)], static_cast<float>(kSampleRate));
}

void cSRevEnvelope::mSetHPF()
{
    filters[2]->mSetDcfHPF(FilterCutoffTable[held<long>(param.hpf, 0, 52)], static_cast<float>(kSampleRate));
}

void cSRevEnvelope::mSetLPF()
{
    filters[3]->mSetDcfLPF(FilterCutoffTable[held<long>(param.lpf, 34, 60)], static_cast<float>(kSampleRate));
}

// Fits two straight lines from display time to table time: 0..attackEnd maps to 0..attackMs, and
// the current reverb time r maps to refReverbMs. At the reference settings both lines are the
// identity. A room at 1.0 s instead of 0.5 s gets both scales 0.5.
void cSRevEnvelope::mCalcRatioForEnvelope()
{
    const float r = ScaledReverbMs(param.roomSize, param.reverbTime);
    const auto e = static_cast<float>(std::exp((param.decay - refDecay) * 0.044));
    // The cap keeps the build-up within 40 percent of the reverb time and 1 - a well above zero.
    // Room decay 63 gives 5.09 * 0.127 = 0.65, cut to 0.4.
    const float a = std::min(e * attackRatio, 0.4f);
    decayScale = (1.0f - attackRatio) * (refReverbMs / r) / (1.0f - a);
    attackEnd = a * r;
    attackScale = attackMs / attackEnd;
    // Makes both lines meet at attackEnd, so the curve does not jump there.
    decayOffset = attackMs - attackEnd * decayScale;
}

float cSRevEnvelope::mGetEnvelope(float t) const
{
    if (envLength < 2 || !std::isfinite(t))
        return 0.0f;
    float u = t > attackEnd ? decayScale * t + decayOffset : attackScale * t;
    // Written as a negation so that a NaN also ends at 0 before u becomes an index.
    if (!(u >= 0.0f))
        u = 0.0f;
    float e;
    // The bound leaves entry i + 1 inside the table; later times continue along the last row's
    // slope.
    if (u < static_cast<float>(envLength - 1))
    {
        const auto i = static_cast<std::int64_t>(u);
        const float f = u - static_cast<float>(i);
        e = (1.0f - f) * env[static_cast<std::size_t>(i)] + f * env[static_cast<std::size_t>(i + 1)];
    }
    else
        e = env[static_cast<std::size_t>(envLength - 1)] +
            (u - static_cast<float>(envLength)) * tailSlope * 8.685889638f;
    // The decay is drawn on a dB scale, 30 dB at the bottom and 90 dB at the top, while the
    // build-up below is drawn as linear amplitude relative to the peak.
    if (t > attackEnd)
        return held((e - 30.0f) / 60.0f, 0.0f, 1.0f);
    const auto peak = std::min<std::int64_t>(static_cast<std::int64_t>(attackMs), envLength - 1);
    const double top = amplitudeOf(env[static_cast<std::size_t>(peak)]);
    return top > 0.0 ? static_cast<float>(amplitudeOf(e) / top) : 0.0f;
}

// Shifts the sampling times by less than one step so that one column falls exactly on the peak.
// With delay 20, attackEnd 63.7 and step 10, whole is 8 and r is 3.7, so column 8 samples 80 - 20
// + 3.7 = 63.7.
void cSRevEnvelope::mGetTimeEnvelope(float* out, float step, long count) const
{
    const float start = delayMs + attackEnd;
    const float columns = start / step;
    const auto whole = std::isfinite(columns) && std::fabs(columns) < 1.0e9f
                           ? static_cast<std::int16_t>(static_cast<long>(columns))
                           : std::int16_t{0};
    const float r = start - step * static_cast<float>(whole);
    for (long j = 0; j < count; ++j)
    {
        const float t = static_cast<float>(j) * step - delayMs + r;
        out[j] = t < 0.0f ? 0.0f : mGetEnvelope(t);
    }
}

float cSRevEnvelope::mGetReverbTimeCurve(float* out, long count) const
{
    const float r = ScaledReverbMs(param.roomSize, param.reverbTime);
    for (long k = 0; k < count; ++k)
    {
        // Logarithmic spacing from 20 Hz towards 20 kHz, which is not reached: with nine points
        // the last lies near 9.3 kHz.
        const auto f = static_cast<float>(20.0 * std::exp(k * 6.907755279 / count));
        const float g = filters[0]->mGetPower(f, static_cast<float>(kSampleRate)) +
                        filters[1]->mGetPower(f, static_cast<float>(kSampleRate));
        const float gain = g == -100.0f ? 0.0f : static_cast<float>(std::pow(10.0, g / 20.0));
        // The filters' gain scales the reverb time itself: -6 dB at a frequency means about half
        // the time there.
        out[k] = delayMs + gain * r;
    }
    return delayMs;
}

void cSRevEnvelope::mGetFilterCurve(float* out, long count) const
{
    float f = 20.0f;
    // Three decades spread over count steps, applied as a running product from 20 Hz.
    const auto factor = static_cast<float>(std::pow(10.0, 3.0 / static_cast<double>(count)));
    for (long k = 0; k < count; ++k)
    {
        const float p = filters[2]->mGetPower(f, static_cast<float>(kSampleRate)) +
                        filters[3]->mGetPower(f, static_cast<float>(kSampleRate));
        // -30 dB and below gives 0, and 0 dB gives 1. A boost would exceed 1; levelOf limits it
        // when drawing.
        out[k] = std::max(0.0f, p + 30.0f) / 30.0f;
        f *= factor;
    }
}
