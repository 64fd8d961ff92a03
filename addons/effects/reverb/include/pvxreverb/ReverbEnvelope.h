#pragma once
// The envelope model of the instrument's reverb that the reverb panels draw: the reverb's energy over time
// after a sound, built from fixed build-up and decay curves of the room and the hall, scaled by reverb time,
// room size and decay, and delayed by the initial delay; with the one-pole filter stages it keeps for its
// frequency-dependent curves. Quantities in samples use a fixed 44100 Hz; the fields keep the widths of the
// instrument's own model (32-bit floats, 16-bit parameter words). GUI thread only; nothing here makes a
// sound.

#include <cstdint>
#include <vector>

// The model's parameter record: twelve 16-bit words.
struct SReverbParam
{
    std::int16_t type;         // 0 hall, 1 room, 2 plate; any other: the reverb time is taken unscaled
    std::int16_t reverbTime;   // row of ReverbTimeTable, 0 .. 69
    std::int16_t initialDelay; // row of InitialDelayTable, 0 .. 127
    std::int16_t diffusion;    // 0 .. 10
    std::int16_t roomSize;     // 0 .. 31
    std::int16_t decay;        // 0 .. 63
    std::int16_t hpf;          // row of FilterCutoffTable, 0 .. 52
    std::int16_t lpf;          // row of FilterCutoffTable, 34 .. 60
    std::int16_t highRatio;    // row of up_tHd2, 1 .. 10
    std::int16_t lowRatio;     // tenths, 1 .. 14
    std::int16_t lowFreq;      // row of FilterCutoffTable, 1 .. 59 (the shelf stays at 800 Hz)
    std::int16_t last;         // 64 at start; not read
};

inline constexpr std::int16_t kSReverbHall = 0;
inline constexpr std::int16_t kSReverbRoom = 1;
inline constexpr std::int16_t kSReverbPlate = 2;

// The constant tables of the model (32-bit floats).
extern const float ReverbTimeTable[72];    // seconds: 0.3 .. 5.0, 5.5 .. 10.0, 11 .. 20, 25, 30, 0, 0
extern const float InitialDelayTable[128]; // milliseconds: 0.1 + i x 199.9 / 127 to one decimal
extern const float FilterCutoffTable[64];  // hertz: 20 .. 20000, then three zeros
extern const float up_tHd2[12];            // hertz by high ratio: 20, 1000, ... 20000, 0

// A first-order section y = b0 x + b1 x1 + a1 y1, in single precision.
class cSReverbFilter
{
public:
    cSReverbFilter() = default;

    void mSetDcfLPF(float f, float fs);
    void mSetDcfHPF(float f, float fs);
    void mSetCoefLowShelv(float f, float gain, float fs);
    void mSetCoefHighShelv(float f, float gain, float fs);
    // The power gain at f in dB; -100 where it is not positive.
    float mGetPower(float f, float fs) const;

    float b0 = 1.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
};

class cSRevEnvelope
{
public:
    // No envelope yet, no initial delay, four new filter stages.
    cSRevEnvelope();
    ~cSRevEnvelope();
    cSRevEnvelope(const cSRevEnvelope&) = delete;
    cSRevEnvelope& operator=(const cSRevEnvelope&) = delete;

    // Copies the record and rebuilds the basic envelope, the time mapping and the four stages.
    void mSetSReverbParamAll(const SReverbParam& record);
    // Each clamps its value to the word's range, stores it and updates what depends on it.
    void mSetReverbTimeParam(long value);
    void mSetRoomSizeParam(long value);
    void mSetDecayParam(long value);
    void mSetInitialDelayParam(long value);
    void mSetHighRatioParam(long value);
    void mSetLowRatioParam(long value);
    void mSetLowFreqParam(long value);
    void mSetHPFParam(long value);
    void mSetLPFParam(long value);
    // Redesign stage 2, 1, 3 or 4 from the stored value.
    void mSetLowRatio();
    void mSetHiRatio();
    void mSetHPF();
    void mSetLPF();

    // The scaled reverb time in seconds, to whole milliseconds.
    static float GetActualReverbTime(long type, long roomSize, long reverbTimeRow);
    // One entry of the basic envelope (dB) at the millisecond.
    static float mCalcBasicEnvelope(std::int64_t buildUpLength, float buildUpSlope,
                                    const std::int64_t* starts, const float* rates, long rows,
                                    long millisecond);
    void mCalcRatioForEnvelope();
    // The display value t milliseconds after the sound, 0 .. 1 (the build-up relative to its end).
    float mGetEnvelope(float t) const;
    // count display values step milliseconds apart, the end of the build-up on a column.
    void mGetTimeEnvelope(float* out, float step, long count) const;
    // The reverb time per frequency band in milliseconds; answers delayMs.
    float mGetReverbTimeCurve(float* out, long count) const;
    // The response of the high-pass and low-pass stages per frequency, 0 and up.
    void mGetFilterCurve(float* out, long count) const;

    SReverbParam param{};
    std::int64_t envLength = 0;
    std::vector<float> env;
    std::int16_t refRoomSize = 0;
    std::int16_t refReverbTime = 0;
    std::int16_t refDecay = 0;
    float refReverbMs = 0.0f;
    float delayMs = 0.0f;
    float attackMs = 0.0f;
    float tailSlope = 0.0f;
    float attackRatio = 0.0f;
    float decayScale = 1.0f;
    float decayOffset = 0.0f;
    float attackScale = 1.0f;
    float attackEnd = 0.0f;
    // high-ratio low-pass, low shelf, high-pass, low-pass
    cSReverbFilter* filters[4];

private:
    // The scaled reverb time of the current type in whole milliseconds.
    float ScaledReverbMs(long roomSize, long reverbTimeRow) const;
};
