// The reverb's envelope model and graph: the basic envelope and time mapping of the room and the hall at
// their starting values, the levels of the envelope view, the setters' clamps at both ends and beyond, the
// filter stages at 44100 Hz, and the graph control following the panel's parameters. Expected values are
// the instrument's, typed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "pvxreverb/ReverbEditor.h"
#include "pvxreverb/ReverbEnvelope.h"

namespace reverb_graph_test
{

const SReverbParam kRoom{kSReverbRoom, 2, 0, 9, 19, 26, 8, 50, 7, 10, 32, 64};
const SReverbParam kHall{kSReverbHall, 26, 0, 10, 30, 51, 0, 43, 8, 12, 32, 64};

std::vector<long> levels(const cSRevEnvelope& model)
{
    float values[60];
    model.mGetTimeEnvelope(values, 66.666664f, 60);
    std::vector<long> out;
    for (float v : values)
        out.push_back(static_cast<long>(8.0f * v + 0.5f));
    return out;
}

// The model keeps the instrument's widths: twelve 16-bit words, a float envelope and float mapping.
static_assert(sizeof(SReverbParam) == 24);
static_assert(std::is_same_v<decltype(cSRevEnvelope::env)::value_type, float>);
static_assert(std::is_same_v<decltype(cSRevEnvelope::refReverbMs), float> &&
              std::is_same_v<decltype(cSRevEnvelope::decayScale), float> &&
              std::is_same_v<decltype(cSRevEnvelope::envLength), std::int64_t> &&
              std::is_same_v<decltype(cSReverbFilter::b0), float>);

TEST(ReverbEnvelope, TheRoomsStartingValuesBuildItsEnvelopeAndLevels)
{
    cSRevEnvelope room;
    room.mSetSReverbParamAll(kRoom);
    EXPECT_EQ(room.envLength, 517);
    EXPECT_NEAR(room.attackMs, 63.6714f, 1e-4f);
    EXPECT_EQ(room.refReverbMs, 500.0f);
    // The reference values map the basic envelope onto itself.
    EXPECT_NEAR(room.decayScale, 1.0f, 1e-6f);
    EXPECT_NEAR(room.decayOffset, 0.0f, 1e-3f);
    EXPECT_NEAR(room.attackEnd, 63.6714f, 1e-3f);
    std::vector<long> expected{8, 7, 6, 5, 4, 3, 1};
    expected.resize(60, 0);
    EXPECT_EQ(levels(room), expected);
}

TEST(ReverbEnvelope, TheHallsStartingValuesBuildItsEnvelopeAndLevels)
{
    cSRevEnvelope hall;
    hall.mSetSReverbParamAll(kHall);
    EXPECT_EQ(hall.envLength, 1909);
    EXPECT_EQ(hall.refReverbMs, 2900.0f);
    const std::vector<long> got = levels(hall);
    const std::vector<long> start{2, 5, 8, 7, 7, 7, 7, 7, 6, 6, 6, 5};
    EXPECT_EQ(std::vector<long>(got.begin(), got.begin() + 12), start);
    for (std::size_t j = 0; j < 46; ++j)
        EXPECT_GT(got[j], 0) << "column " << j;
    for (std::size_t j = 46; j < 60; ++j)
        EXPECT_EQ(got[j], 0) << "column " << j;
}

TEST(ReverbEnvelope, ALongRoomWithTheLongestDelayStaysInItsBuildUp)
{
    cSRevEnvelope room;
    room.mSetSReverbParamAll(kRoom);
    room.mSetReverbTimeParam(69);
    room.mSetRoomSizeParam(31);
    room.mSetDecayParam(63);
    room.mSetInitialDelayParam(127);
    EXPECT_EQ(room.delayMs, 200.0f);
    const std::vector<long> got = levels(room);
    for (std::size_t j = 0; j < 19; ++j)
        EXPECT_EQ(got[j], 0) << "column " << j;
    EXPECT_GT(got[19], 0);
    EXPECT_EQ(got[59], 2);
    // The build-up takes its largest share, 0.4 of the reverb time.
    EXPECT_NEAR(room.attackEnd / (cSRevEnvelope::GetActualReverbTime(kSReverbRoom, 31, 69) * 1000.0f), 0.4f,
                1e-4f);
}

TEST(ReverbEnvelope, TheScaledReverbTimeFollowsRoomSizeFromEachTypesBase)
{
    const struct
    {
        long type;
        long size;
        long row;
        float seconds;
    } cases[] = {
        {kSReverbRoom, 19, 2, 0.5f},   // at the base: the table's time
        {kSReverbHall, 30, 26, 2.9f},  //
        {kSReverbRoom, 21, 2, 0.536f}, // two steps above the base: x 1.035^2 (535.6 ms)
        {kSReverbRoom, 17, 2, 0.466f}, // two below: x 0.965^2 (465.6 ms)
        {kSReverbHall, 0, 0, 0.103f},  // the shortest hall: 0.3 x 0.965^30 (103.0 ms)
        {kSReverbHall, 30, 69, 30.0f}, // the table's last row
        {kSReverbPlate, 15, 25, 2.8f}, // the plate's base
        {5, 0, 7, 1.0f},               // another type: unscaled
    };
    for (const auto& c : cases)
        EXPECT_NEAR(cSRevEnvelope::GetActualReverbTime(c.type, c.size, c.row), c.seconds, 1e-6f)
            << c.type << " " << c.size << " " << c.row;
}

// Each setter holds its word to the range at both ends and beyond, then keeps the value.
TEST(ReverbEnvelope, SettersClampToTheirRangesAtBothEndsAndBeyond)
{
    using Setter = void (cSRevEnvelope::*)(long);
    const struct
    {
        const char* name;
        Setter set;
        std::int16_t SReverbParam::*word;
        long low;
        long high;
    } cases[] = {
        {"reverb time", &cSRevEnvelope::mSetReverbTimeParam, &SReverbParam::reverbTime, 0, 69},
        {"initial delay", &cSRevEnvelope::mSetInitialDelayParam, &SReverbParam::initialDelay, 0, 127},
        {"room size", &cSRevEnvelope::mSetRoomSizeParam, &SReverbParam::roomSize, 0, 31},
        {"decay", &cSRevEnvelope::mSetDecayParam, &SReverbParam::decay, 0, 63},
        {"HPF", &cSRevEnvelope::mSetHPFParam, &SReverbParam::hpf, 0, 52},
        {"LPF", &cSRevEnvelope::mSetLPFParam, &SReverbParam::lpf, 34, 60},
        {"high ratio", &cSRevEnvelope::mSetHighRatioParam, &SReverbParam::highRatio, 1, 10},
        {"low ratio", &cSRevEnvelope::mSetLowRatioParam, &SReverbParam::lowRatio, 1, 14},
        {"low frequency", &cSRevEnvelope::mSetLowFreqParam, &SReverbParam::lowFreq, 1, 59},
    };
    for (const auto& c : cases)
    {
        cSRevEnvelope model;
        model.mSetSReverbParamAll(kRoom);
        const long tries[][2] = {{c.low, c.low},
                                 {c.high, c.high},
                                 {c.low - 1, c.low},
                                 {c.high + 1, c.high},
                                 {-100000, c.low},
                                 {100000, c.high},
                                 {std::numeric_limits<long>::min(), c.low},
                                 {std::numeric_limits<long>::max(), c.high}};
        for (const auto& t : tries)
        {
            (model.*c.set)(t[0]);
            EXPECT_EQ(model.param.*c.word, t[1]) << c.name << " set to " << t[0];
            // The graph can still be read at every setting.
            EXPECT_EQ(levels(model).size(), 60u);
        }
    }
    // The Part's own cases.
    cSRevEnvelope model;
    model.mSetSReverbParamAll(kRoom);
    model.mSetReverbTimeParam(80);
    EXPECT_EQ(model.param.reverbTime, 69);
    model.mSetHighRatioParam(0);
    EXPECT_EQ(model.param.highRatio, 1);
    model.mSetLPFParam(10);
    EXPECT_EQ(model.param.lpf, 34);
}

TEST(ReverbEnvelope, ARecordOutsideTheRangesIsHeldToThemToo)
{
    SReverbParam wild{kSReverbRoom, 300, -5, 40, 99, -1, 70, 0, 0, 50, 99, 64};
    cSRevEnvelope model;
    model.mSetSReverbParamAll(wild);
    EXPECT_EQ(model.param.reverbTime, 69);
    EXPECT_EQ(model.param.initialDelay, 0);
    EXPECT_EQ(model.param.roomSize, 31);
    EXPECT_EQ(model.param.decay, 0);
    EXPECT_EQ(model.param.hpf, 52);
    EXPECT_EQ(model.param.lpf, 34);
    EXPECT_EQ(model.param.highRatio, 1);
    EXPECT_EQ(model.param.lowRatio, 14);
    EXPECT_EQ(model.param.lowFreq, 59);
    EXPECT_EQ(levels(model).size(), 60u);
}

TEST(ReverbEnvelope, TheEnvelopeReadsSafelyOutsideItsTimeAxis)
{
    cSRevEnvelope model;
    model.mSetSReverbParamAll(kHall);
    for (float t : {-1.0e9f, -1.0f, 0.0f, 1.0e5f, 1.0e9f, std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()})
    {
        const float v = model.mGetEnvelope(t);
        EXPECT_GE(v, 0.0f) << t;
        EXPECT_LE(v, 1.0f) << t;
    }
    // Far out in the tail the energy is below the graph.
    EXPECT_EQ(model.mGetEnvelope(60000.0f), 0.0f);
}

// First-order stages at 44100 Hz: the low-pass passes DC and is 3 dB down near its corner, the high-pass
// stops DC, the shelf lifts or cuts the lows by its gain and leaves the highs.
TEST(ReverbFilter, StagesRespondAsDesignedAt44100Hz)
{
    cSReverbFilter lowPass;
    lowPass.mSetDcfLPF(1000.0f, 44100.0f);
    EXPECT_NEAR(lowPass.mGetPower(0.0f, 44100.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(lowPass.mGetPower(1000.0f, 44100.0f), -3.0f, 0.2f);
    EXPECT_EQ(lowPass.b1, 0.0f);
    EXPECT_NEAR(lowPass.a1, std::exp(-2.0f * 3.14159265f * 1000.0f / 44100.0f), 1e-6f);

    cSReverbFilter highPass;
    highPass.mSetDcfHPF(100.0f, 44100.0f);
    EXPECT_EQ(highPass.mGetPower(0.0f, 44100.0f), -100.0f);
    EXPECT_EQ(highPass.b0, highPass.a1);
    EXPECT_EQ(highPass.b1, -highPass.b0);

    cSReverbFilter shelf;
    shelf.mSetCoefLowShelv(800.0f, 6.0f, 44100.0f);
    EXPECT_NEAR(shelf.mGetPower(1.0f, 44100.0f), 6.0f, 0.05f);
    EXPECT_NEAR(shelf.mGetPower(20000.0f, 44100.0f), 0.0f, 0.1f);
    shelf.mSetCoefLowShelv(800.0f, -6.0f, 44100.0f);
    EXPECT_NEAR(shelf.mGetPower(1.0f, 44100.0f), -6.0f, 0.05f);

    cSReverbFilter high;
    high.mSetCoefHighShelv(4000.0f, -6.0f, 44100.0f);
    EXPECT_NEAR(high.mGetPower(1.0f, 44100.0f), 0.0f, 0.05f);
    EXPECT_NEAR(high.mGetPower(22049.0f, 44100.0f), -6.0f, 0.05f);
    high.mSetCoefHighShelv(4000.0f, 6.0f, 44100.0f);
    EXPECT_NEAR(high.mGetPower(22049.0f, 44100.0f), 6.0f, 0.05f);
}

TEST(ReverbFilter, TheModelsStagesComeFromItsRowsAt44100Hz)
{
    cSRevEnvelope model;
    model.mSetSReverbParamAll(kRoom);
    // The starting stages: LPF row 50 (6300 Hz), HPF row 8 (50 Hz), high ratio 7 (3600 Hz).
    cSReverbFilter start;
    start.mSetDcfLPF(6300.0f, 44100.0f);
    EXPECT_EQ(model.filters[3]->b0, start.b0);
    start.mSetDcfHPF(50.0f, 44100.0f);
    EXPECT_EQ(model.filters[2]->b0, start.b0);
    start.mSetDcfLPF(3600.0f, 44100.0f);
    EXPECT_EQ(model.filters[0]->b0, start.b0);
    model.mSetLPFParam(40); // 2000 Hz
    cSReverbFilter expected;
    expected.mSetDcfLPF(2000.0f, 44100.0f);
    EXPECT_EQ(model.filters[3]->b0, expected.b0);
    model.mSetHPFParam(14); // 100 Hz
    expected.mSetDcfHPF(100.0f, 44100.0f);
    EXPECT_EQ(model.filters[2]->b0, expected.b0);
    model.mSetHighRatioParam(9); // 10 kHz
    expected.mSetDcfLPF(10000.0f, 44100.0f);
    EXPECT_EQ(model.filters[0]->b0, expected.b0);
    // A low ratio of 10 (x 1.0) leaves the shelf flat, whatever the low frequency.
    model.mSetLowRatioParam(10);
    model.mSetLowFreqParam(5);
    EXPECT_NEAR(model.filters[1]->mGetPower(50.0f, 44100.0f), 0.0f, 1e-4f);
    model.mSetLowRatioParam(5); // x 0.5: -6 dB in the lows
    EXPECT_NEAR(model.filters[1]->mGetPower(5.0f, 44100.0f), -6.02f, 0.05f);

    // The reverb time per band starts at the initial delay and follows the low shelf: shorter lows.
    float curve[9];
    model.mSetInitialDelayParam(10);
    EXPECT_EQ(model.mGetReverbTimeCurve(curve, 9), model.delayMs);
    EXPECT_LT(curve[0], curve[4]);
    EXPECT_GT(curve[0], model.delayMs);
    // The filter curve: 0 where the high-pass stops the lows, 1 in the pass band.
    float filter[60];
    model.mSetHPFParam(52);
    model.mSetLPFParam(60);
    model.mGetFilterCurve(filter, 60);
    EXPECT_LT(filter[0], filter[59]);
    for (float v : filter)
        EXPECT_GE(v, 0.0f);
}

// The graph control of a panel-less editor: its model starts at the library's values; offered values of tags
// 0 .. 8 reach the model through the storage's JLib values; other tags go to the control.
class GraphHost : public JEditorWrapper
{
public:
    bool KVP_SetEffectProperty(long, const void*) override { return false; }
    bool KVP_GetEffectProperty(long, void*) override { return false; }
    void KVP_SetEffectParameter(long, float) override {}
    void KVP_SetSize(long, long) override {}
    void KVP_DoIdleStuff() override {}
    JBitmapImp* KVP_CreateBitmapImp(long) override { return nullptr; }
    JMatrixMenuImp* KVP_CreateMatrixMenuImp() override { return nullptr; }
    JTextEditImp* KVP_CreateTextEditImp() override { return nullptr; }
};

TEST(ReverbGraph, StartsAtTheLibrarysValuesAndGivesTheDotToneOfTheDiffusion)
{
    GraphHost host;
    JGuiEditor editor(&host);
    JPVX_ReverbGraph room(&editor, JRect{24, 10, 296, 57}, 30003, PvxReverbKind::Room);
    JPVX_ReverbGraph hall(&editor, JRect{24, 10, 296, 57}, 30003, PvxReverbKind::Hall);
    EXPECT_EQ(room.GetEnvelope().envLength, 517);
    EXPECT_EQ(room.GetEnvelope().param.type, kSReverbRoom);
    EXPECT_EQ(hall.GetEnvelope().envLength, 1909);
    EXPECT_EQ(hall.GetEnvelope().param.lpf, 43);
    EXPECT_EQ(room.GetGraphType(), 0);
    EXPECT_EQ(room.GetLEDTone(), 7); // diffusion 9
    EXPECT_EQ(hall.GetLEDTone(), 7); // diffusion 10

    // Diffusion 0 .. 10 and beyond, through the control's own value (no storage: the value is the JLib).
    const long tones[] = {2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7};
    for (long d = 0; d <= 11; ++d)
    {
        room.SetValueByTag(1, static_cast<float>(d));
        EXPECT_EQ(room.GetLEDTone(), tones[d]) << d;
    }
    room.SetValueByTag(1, -3.0f);
    EXPECT_EQ(room.GetLEDTone(), 2);

    long got[60];
    room.SetValueByTag(2, 127.0f);
    EXPECT_EQ(room.GetInitialDelayRow(), 127);
    room.SetValueByTag(2, 900.0f);
    EXPECT_EQ(room.GetInitialDelayRow(), 127);
    room.SetValueByTag(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(room.GetEnvelope().param.reverbTime, 0);
    room.GetEnvelopeLevels(got);
    for (long v : got)
    {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 8);
    }

    // Another tag is the control's own value; the model does not move.
    const float time = room.GetEnvelope().attackEnd;
    room.SetValueByTag(9, 0.5f);
    room.SetValueByTag(30003, 0.25f);
    EXPECT_EQ(room.GetValue(), 0.25f);
    EXPECT_EQ(room.GetEnvelope().attackEnd, time);
}

} // namespace reverb_graph_test
