// Rows of the plain parameter tables and the behaviour of the interface that serves them. The
// expected rows are typed from the instrument's parameter lists, not taken from the tables.

#include <gtest/gtest.h>

#include <string>

#include "cma/ArpeggioParameterModel.h"
#include "cma/EffectNode.h"
#include "cma/MasterParameterModel.h"
#include "cma/MultiModelTables.h"
#include "cma/ParamTable.h"
#include "cma/RemoteParameterModel.h"
#include "cma/WaveParameterModel.h"

namespace param_table_test
{

namespace
{

using Spec8 = ModelSrv::ParameterSpecInterface<unsigned char>;
using Spec16 = ModelSrv::ParameterSpecInterface<unsigned short>;

// A detached leaf array: the stepping and correcting operations take one but do not use it.
template <typename T> ModelSrv::ModelParameters<T>& detached(ModelSrv::ParameterSpecInterface<T>& spec)
{
    // There is one array per value type, bound to the spec of the first call. Later calls with
    // another table of the same type get that same array back, so a test must not rely on which
    // spec it belongs to.
    static ModelSrv::ModelParameters<T> leaves(spec, nullptr, "param");
    return leaves;
}

template <typename Interface> Interface& instance()
{
    // One object per interface type, built on the first call. Rows and tests that name the same
    // table therefore share it, and its address stays valid until the program ends.
    static Interface spec;
    return spec;
}

using WaveKeybank8 = CMA::ParamSpecInterface<unsigned char, &CMA::waveKeybankParam8Spec, 19>;
using ArpCommon8 = CMA::ParamSpecInterface<unsigned char, &CMA::arpeggioCommonParam8Spec, 7>;
using ArpPart8 = CMA::ParamSpecInterface<unsigned char, &CMA::arpeggioPartParam8Spec, 37>;
using ArpCommonFlag8 = CMA::ParamSpecInterface<unsigned char, &CMA::arpeggioCommonFlagParam8Spec, 2>;
using ArpPartFlag8 = CMA::ParamSpecInterface<unsigned char, &CMA::arpeggioPartFlagParam8Spec, 2>;
using MasterZone8 = CMA::ParamSpecInterface<unsigned char, &CMA::masterZoneParam8Spec, 33>;
using RemoteCommon8 = CMA::ParamSpecInterface<unsigned char, &CMA::remoteCommonParam8Spec, 2>;
using RemoteController8 = CMA::ParamSpecInterface<unsigned char, &CMA::remoteControllerParam8Spec, 2>;
using Reverb8 = CMA::ParamSpecInterface<unsigned char, &CMA::effectReverbParam8Spec, 2>;
using Chorus8 = CMA::ParamSpecInterface<unsigned char, &CMA::effectChorusParam8Spec, 3>;
using MasterEffect8 = CMA::ParamSpecInterface<unsigned char, &CMA::effectMasterParam8Spec, 1>;
using MasterEq8 = CMA::ParamSpecInterface<unsigned char, &CMA::masterEqParam8Spec, 18>;
using WaveCommon16 = CMA::ParamSpecInterface<unsigned short, &CMA::waveCommonParam16Spec, 2>;
using WaveKeybank16 = CMA::ParamSpecInterface<unsigned short, &CMA::waveKeybankParam16Spec, 6>;
using WaveKeybank32 = CMA::ParamSpecInterface<unsigned int, &CMA::waveKeybankParam32Spec, 9>;
using ArpCommon16 = CMA::ParamSpecInterface<unsigned short, &CMA::arpeggioCommonParam16Spec, 1>;
using ArpPart16 = CMA::ParamSpecInterface<unsigned short, &CMA::normalArpeggioPartParam16Spec, 5>;

// One expected row: the table's interface, the leaf index, and what the row must say. An empty
// display means the value is shown as a number.
template <typename Spec> struct Row
{
    // Becomes the last part of the test name, so it must be unique within its table and hold only
    // letters, digits or underscores.
    const char* label;
    // A function pointer rather than a reference: the interface is built when the row is run, not
    // while the list of rows is put together.
    Spec& (*spec)();
    unsigned short index;
    const char* name;
    // The number of selectable values. In the rows below it equals max - min + 1, for example 228
    // - 28 + 1 = 201.
    unsigned int count;
    // The bounds and the initial value are held as unsigned int, so the same struct serves 8-bit
    // and 16-bit tables.
    unsigned int min;
    unsigned int max;
    unsigned int initial;
    // Texts expected for min and max. An empty displayMin also states that the row must report no
    // need for name conversion, and then displayMax is not looked at.
    const char* displayMin;
    const char* displayMax;
};

// Compares one served row with its expectation. The EXPECT checks do not stop at the first
// mismatch, so one run shows every field that differs.
template <typename Spec> void checkRow(const Row<Spec>& row)
{
    Spec& spec = row.spec();
    EXPECT_STREQ(spec.parameterName(row.index, 255), row.name);
    EXPECT_EQ(spec.sum(row.index), row.count);
    // The casts bring 8-bit values to the type of the expectation and make a failure print a
    // number instead of a character.
    EXPECT_EQ(static_cast<unsigned int>(spec.minimum(row.index)), row.min);
    EXPECT_EQ(static_cast<unsigned int>(spec.maximum(row.index)), row.max);
    EXPECT_EQ(static_cast<unsigned int>(spec.initial(row.index)), row.initial);
    // The emptiness of displayMin decides both the expected isNeedConvertName answer and whether
    // texts are compared, so a row that has texts must give both of them.
    const bool named = row.displayMin[0] != '\0';
    EXPECT_EQ(spec.isNeedConvertName(row.index), named);
    if (named)
    {
        EXPECT_STREQ(spec.nameFromValue(row.index, 255, ModelSrv::StringFormat_Void, row.min),
                     row.displayMin);
        EXPECT_STREQ(spec.nameFromValue(row.index, 255, ModelSrv::StringFormat_Void, row.max),
                     row.displayMax);
    }
}

// Returns the base interface, so the address of this function has the same type for each 8-bit
// table. The address of instance<I> would not do, because its return type differs from table to
// table and such function pointers do not convert.
template <typename I> Spec8& s8()
{
    return instance<I>();
}
// The same adapter for tables of 16-bit values.
template <typename I> Spec16& s16()
{
    return instance<I>();
}
// The interface of this table is a type nested in the master model's common node, so it gets a
// plain function of its own to point at.
Spec8& masterCommon()
{
    return instance<CMA::MasterParameterModel::CommonNode::Param8SpecInterface>();
}

// Turns the 8-bit rows into separate tests, so a wrong row is reported under its label while the
// others still run.
class Spec8Rows : public ::testing::TestWithParam<Row<Spec8>>
{
};

TEST_P(Spec8Rows, RowMatchesTheParameterList)
{
    checkRow(GetParam());
}

// Stored values are unsigned, so signed quantities are kept around a middle value: an offset with
// initial 128 shows 28 as "-100" and 228 as "+100", and an octave with initial 64 shows 61 as "-3"
// and 67 as "+3". Texts are compared character by character, so the padding in "  off" or "G  8"
// counts. "Mode Change", row 0 of the master common table, has gaps in its values and is tested
// separately below.
INSTANTIATE_TEST_SUITE_P(
    Tables, Spec8Rows,
    ::testing::Values(
        Row<Spec8>{"WaveNoteLimitLow", &s8<WaveKeybank8>, 0, "NOTE LIMIT LOW", 128, 0, 127, 0, "", ""},
        Row<Spec8>{"WaveVelocityLimitLow", &s8<WaveKeybank8>, 2, "VELOCITY LIMIT LOW", 127, 1, 127, 1, "",
                   ""},
        Row<Spec8>{"WavePan", &s8<WaveKeybank8>, 5, "PAN", 127, 1, 127, 1, "", ""},
        Row<Spec8>{"WaveTuneCoarse", &s8<WaveKeybank8>, 9, "TUNE COARSE ", 128, 0, 127, 0, "", ""},
        Row<Spec8>{"WaveSampleBlockCount", &s8<WaveKeybank8>, 11, "SAMPLE BLOCK COUNT", 2, 1, 2, 1, "", ""},
        Row<Spec8>{"WaveFormat", &s8<WaveKeybank8>, 13, "FORMAT", 11, 0, 10, 0, "", ""},
        Row<Spec8>{"WaveWxcWaveLoop", &s8<WaveKeybank8>, 18, "WXC WAVE LOOP", 128, 0, 127, 0, "", ""},
        Row<Spec8>{"ArpSwitch", &s8<ArpCommon8>, 0, "Switch", 2, 0, 1, 0, "off", "on"},
        Row<Spec8>{"ArpSynchroQuantize", &s8<ArpCommon8>, 1, "Synchro Quantize Value", 8, 0, 7, 0, "  off",
                   "# 480"},
        Row<Spec8>{"ArpQuantizeStrengthOffset", &s8<ArpCommon8>, 2, "Quantize Strength Offset", 201, 28, 228,
                   128, "-100", "+100"},
        Row<Spec8>{"ArpSwingOffset", &s8<ArpCommon8>, 5, "Swing Offset", 241, 8, 248, 128, "-120", "+120"},
        Row<Spec8>{"ArpSelect", &s8<ArpCommon8>, 6, "Select", 5, 0, 4, 0, "ARP1", "ARP5"},
        Row<Spec8>{"ArpPartMidiOutChannel", &s8<ArpPart8>, 2, "MIDI Out Channel", 17, 0, 16, 0, "1",
                   "kbd-ch"},
        Row<Spec8>{"ArpPartHold", &s8<ArpPart8>, 4, "Hold", 3, 0, 2, 1, "sync-off", "on"},
        Row<Spec8>{"ArpPartUnitMultiply", &s8<ArpPart8>, 5, "Unit Multiply", 7, 0, 6, 3, "50%", "200%"},
        Row<Spec8>{"ArpPartNoteLimitHigh", &s8<ArpPart8>, 7, "Note Limit High", 128, 0, 127, 127, "C -2",
                   "G  8"},
        Row<Spec8>{"ArpPartVelocityLimitLow", &s8<ArpPart8>, 8, "Velocity Limit Low", 127, 1, 127, 1, "", ""},
        Row<Spec8>{"ArpPartKeyMode", &s8<ArpPart8>, 10, "Key Mode", 5, 0, 4, 0, "sort", "thru+direct"},
        Row<Spec8>{"ArpPartQuantizeValue", &s8<ArpPart8>, 13, "Quantize Value", 7, 1, 7, 3, "&  60", "# 480"},
        Row<Spec8>{"ArpPartQuantizeStrength", &s8<ArpPart8>, 14, "Quantize Strength", 101, 0, 100, 0, "0%",
                   "100%"},
        Row<Spec8>{"ArpPartGateTimeRate", &s8<ArpPart8>, 16, "GateTime Rate", 201, 0, 200, 100, "0%", "200%"},
        Row<Spec8>{"ArpPartOctaveRange", &s8<ArpPart8>, 18, "Octave Range", 7, 61, 67, 64, "-3", "+3"},
        Row<Spec8>{"ArpPartOutputOctaveShift", &s8<ArpPart8>, 19, "Output Octave Shift", 21, 54, 74, 64,
                   "-10", "+10"},
        Row<Spec8>{"ArpPartAccentThreshold", &s8<ArpPart8>, 20, "Accent Velocity Threshold", 128, 0, 127, 64,
                   "off", "127"},
        Row<Spec8>{"ArpPartRandomSfxVelocity", &s8<ArpPart8>, 25, "Random SFX Velocity Offset", 128, 0, 127,
                   64, "-64", "+63"},
        Row<Spec8>{"ArpPartGateOffsetArp5", &s8<ArpPart8>, 35, "Gate Time Rate Offset ARP5", 201, 28, 228,
                   128, "-100%", "+100%"},
        Row<Spec8>{"ArpPartNoteMute", &s8<ArpPart8>, 36, "ARP Note Mute", 2, 0, 1, 0, "off", "on"},
        Row<Spec8>{"ArpCounter", &s8<ArpCommonFlag8>, 1, "Counter", 5, 0, 4, 0, "", ""},
        Row<Spec8>{"ArpHoldOffMode", &s8<ArpPartFlag8>, 1, "Hold Off Mode", 3, 0, 2, 1, "sync-off", "on"},
        Row<Spec8>{"MasterBankMsb", &masterCommon, 1, "Bank MSB for Voice/Perf Mode", 128, 0, 127, 63, "",
                   ""},
        Row<Spec8>{"MasterProgram", &masterCommon, 3, "Program Number", 128, 0, 127, 0, "001", "128"},
        Row<Spec8>{"MasterKnobFunction", &masterCommon, 5, "Knob Function Select", 5, 0, 4, 0, "tone",
                   "A/D Input"},
        Row<Spec8>{"MasterSliderFunction", &masterCommon, 6, "Slider Function Select", 4, 0, 3, 0, "Volume",
                   "Reverb"},
        Row<Spec8>{"MasterKnobSliderZone", &masterCommon, 7, "Knob/Slider Zone on/off", 2, 0, 1, 1, "off",
                   "on"},
        Row<Spec8>{"ZoneTransmitChannel", &s8<MasterZone8>, 0, "Transmit Channel", 16, 0, 15, 0, "1", "16"},
        Row<Spec8>{"ZoneTransposeOctave", &s8<MasterZone8>, 3, "Transpose (Octave)", 7, 61, 67, 64, "-3",
                   "+3"},
        Row<Spec8>{"ZoneTransposeSemitone", &s8<MasterZone8>, 4, "Transpose (Semitone)", 23, 53, 75, 64,
                   "-11", "+11"},
        Row<Spec8>{"ZoneNoteLimitLow", &s8<MasterZone8>, 5, "Note Limit Low", 128, 0, 127, 0, "C -2", "G  8"},
        Row<Spec8>{"ZoneMidiVolume", &s8<MasterZone8>, 7, "MIDI Volume", 128, 0, 127, 100, "", ""},
        Row<Spec8>{"ZoneMidiPan", &s8<MasterZone8>, 8, "MIDI Pan", 128, 0, 127, 64, "L64", "R63"},
        Row<Spec8>{"ZoneBankLsb", &s8<MasterZone8>, 10, "MIDI Bank LSB", 128, 0, 127, 0, "000", "127"},
        Row<Spec8>{"ZoneProgram", &s8<MasterZone8>, 11, "MIDI Program Number", 128, 0, 127, 0, "001", "128"},
        Row<Spec8>{"ZoneTransmitRb", &s8<MasterZone8>, 16, "Transmit RB", 2, 0, 1, 0, "off", "on"},
        Row<Spec8>{"ZoneTransmitMw", &s8<MasterZone8>, 28, "Transmit MW", 2, 0, 1, 1, "off", "on"},
        Row<Spec8>{"ZoneSliderCc", &s8<MasterZone8>, 31, "Control Slider Control Number", 96, 0, 95, 7, "off",
                   "95"},
        Row<Spec8>{"ZoneKnobCc", &s8<MasterZone8>, 32, "Control knob Control Number", 96, 0, 95, 10, "off",
                   "95"},
        Row<Spec8>{"RemoteOutSelect", &s8<RemoteCommon8>, 0, "Knob/Slider Out Select", 2, 0, 1, 0, "Remote",
                   "CC"},
        Row<Spec8>{"RemotePolarity", &s8<RemoteCommon8>, 1, "Slider Remote Polarity", 2, 0, 1, 0, "normal",
                   "reverse"},
        Row<Spec8>{"RemoteCcNumber", &s8<RemoteController8>, 0, "Control Change Number", 128, 0, 127, 0, "",
                   ""},
        Row<Spec8>{"RemoteDisplayType", &s8<RemoteController8>, 1, "Parameter Display Type", 2, 0, 1, 0, "",
                   ""},
        Row<Spec8>{"ReverbReturn", &s8<Reverb8>, 0, "Reverb Return", 128, 0, 127, 64, "", ""},
        Row<Spec8>{"ReverbPan", &s8<Reverb8>, 1, "Reverb Pan", 127, 1, 127, 64, "L63", "R63"},
        Row<Spec8>{"ChorusReturn", &s8<Chorus8>, 0, "Chorus Return", 128, 0, 127, 96, "", ""},
        Row<Spec8>{"ChorusToReverb", &s8<Chorus8>, 2, "Chorus To Reverb", 128, 0, 127, 0, "", ""},
        Row<Spec8>{"MasterEffectSwitch", &s8<MasterEffect8>, 0, "Master Effect ON/OFF", 2, 0, 1, 0, "off",
                   "on"},
        Row<Spec8>{"EqLowGain", &s8<MasterEq8>, 0, "EQ Low Gain", 25, 52, 76, 64, "-12dB", "+12dB"},
        Row<Spec8>{"EqLowFrequency", &s8<MasterEq8>, 1, "EQ Low Frequency", 37, 4, 40, 12, "32Hz", "2.0kHz"},
        Row<Spec8>{"EqLowQ", &s8<MasterEq8>, 2, "EQ Low Q", 120, 1, 120, 7, "0.1", "12.0"},
        Row<Spec8>{"EqLowShape", &s8<MasterEq8>, 3, "EQ Low Shape", 2, 0, 1, 0, "shelv", "peak"},
        Row<Spec8>{"EqLowMidFrequency", &s8<MasterEq8>, 5, "EQ Low-Mid Frequency", 41, 14, 54, 20, "100Hz",
                   "10kHz"},
        Row<Spec8>{"EqLowMidShape", &s8<MasterEq8>, 7, "EQ Low-Mid Shape", 1, 1, 1, 1, "peak", "peak"},
        Row<Spec8>{"EqMidFrequency", &s8<MasterEq8>, 9, "EQ Mid Frequency", 41, 14, 54, 28, "100Hz", "10kHz"},
        Row<Spec8>{"EqHighMidFrequency", &s8<MasterEq8>, 12, "EQ High-Mid Frequency", 41, 14, 54, 44, "100Hz",
                   "10kHz"},
        Row<Spec8>{"EqHighFrequency", &s8<MasterEq8>, 15, "EQ High Frequency", 31, 28, 58, 52, "500Hz",
                   "16kHz"},
        Row<Spec8>{"EqHighShape", &s8<MasterEq8>, 17, "EQ High Shape", 2, 0, 1, 0, "shelv", "peak"}),
    [](const ::testing::TestParamInfo<Row<Spec8>>& info) { return std::string(info.param.label); });

// A second suite is needed because a row type is tied to the value type of its interface.
class Spec16Rows : public ::testing::TestWithParam<Row<Spec16>>
{
};

TEST_P(Spec16Rows, RowMatchesTheParameterList)
{
    checkRow(GetParam());
}

// These ranges do not fit in 8 bits. The tempo shows that the count is not the maximum: 5 to 300
// gives 296 values. Rows with the same range may still start differently, as with 615 for SF1 and
// 0 for SF5.
INSTANTIATE_TEST_SUITE_P(
    Tables, Spec16Rows,
    ::testing::Values(
        Row<Spec16>{"WaveKeybankTotal", &s16<WaveCommon16>, 0, "KEYBANK TOTAL COUNT", 65536, 0, 65535, 0, "",
                    ""},
        Row<Spec16>{"WavePitchOffsetTable", &s16<WaveCommon16>, 1, "NOTE -> PITCH OFFSET TABLE NUMBER", 16384,
                    0, 16383, 0, "", ""},
        Row<Spec16>{"WaveWxcCoef3", &s16<WaveKeybank16>, 5, "WXC COEF3", 65536, 0, 65535, 0, "", ""},
        Row<Spec16>{"ArpTempo", &s16<ArpCommon16>, 0, "Tempo", 296, 5, 300, 90, "", ""},
        Row<Spec16>{"ArpAssignTypeSf1", &s16<ArpPart16>, 0, "Assign Type SF1", 8448, 0, 8447, 615, "", ""},
        Row<Spec16>{"ArpAssignTypeSf5", &s16<ArpPart16>, 4, "Assign Type SF5", 8448, 0, 8447, 0, "", ""}),
    [](const ::testing::TestParamInfo<Row<Spec16>>& info) { return std::string(info.param.label); });

// The full 32-bit range has 4294967296 values, one more than an unsigned int can hold, so the
// count is reported as 4294967295, the same number as the maximum.
TEST(Spec32Rows, FullRangeRowsReportAllBitsAsTheirCount)
{
    WaveKeybank32& spec = instance<WaveKeybank32>();
    EXPECT_EQ(spec.parameterSum(), 9);
    EXPECT_STREQ(spec.parameterName(0, 255), "SAMPLE RATE");
    EXPECT_STREQ(spec.parameterName(8, 255), "WMD ID START ADDRESS STEREO R");
    EXPECT_EQ(spec.sum(0), 4294967295u);
    EXPECT_EQ(spec.maximum(5), 4294967295u);
    EXPECT_EQ(spec.minimum(5), 0u);
    // Starts at the top of the range, where adding one in this type would give 0.
    unsigned int value = 4294967295u;
    spec.increase(detached<unsigned int>(spec), 3, value);
    EXPECT_EQ(value, 4294967295u); // no wrap past the top of the type
}

TEST(ParamSpecInterface, TableCountsAreTheServedRows)
{
    // The first four numbers repeat the last template argument of the aliases above. A table that
    // gains or loses rows needs the alias and this expectation changed together.
    EXPECT_EQ(instance<WaveKeybank8>().parameterSum(), 19);
    EXPECT_EQ(instance<ArpPart8>().parameterSum(), 37);
    EXPECT_EQ(instance<MasterZone8>().parameterSum(), 33);
    EXPECT_EQ(instance<MasterEq8>().parameterSum(), 18);
    EXPECT_EQ(masterCommon().parameterSum(), 8);
}

TEST(ParamSpecInterface, PanShowsCentreAndSides)
{
    // The texts count the distance from 64: 1 lies 63 below and reads "L63", 127 lies 63 above and
    // reads "R63". The range starts at 1, so "L64" does not occur here, unlike in the master
    // zone's "MIDI Pan", which starts at 0.
    Spec8& pan = instance<Reverb8>();
    EXPECT_STREQ(pan.nameFromValue(1, 255, ModelSrv::StringFormat_Void, 64), "C");
    EXPECT_STREQ(pan.nameFromValue(1, 255, ModelSrv::StringFormat_Void, 1), "L63");
    EXPECT_STREQ(pan.nameFromValue(1, 255, ModelSrv::StringFormat_Void, 127), "R63");
    // The centre is given as a value, not as a position: 64 is at position 63, because the minimum
    // is 1.
    EXPECT_EQ(pan.center(1), 64);
}

// For a plain range, correct moves the value to the nearer bound in place and returns true. Rows
// with a value list behave differently: "Mode Change" below returns false for a value outside its
// list.
TEST(ParamSpecInterface, CorrectClampsAndNeverRefuses)
{
    Spec8& wave = instance<WaveKeybank8>();
    auto& leaves = detached<unsigned char>(wave);
    unsigned char v = 200;
    EXPECT_TRUE(wave.correct(leaves, 0, v)); // "NOTE LIMIT LOW" 0..127
    EXPECT_EQ(v, 127);
    v = 0;
    EXPECT_TRUE(wave.correct(leaves, 2, v)); // "VELOCITY LIMIT LOW" 1..127
    EXPECT_EQ(v, 1);
    v = 3;
    EXPECT_TRUE(wave.correct(leaves, 11, v)); // "SAMPLE BLOCK COUNT" 1..2
    EXPECT_EQ(v, 2);
}

TEST(ParamSpecInterface, StepsStopAtTheBounds)
{
    Spec8& arp = instance<ArpPart8>();
    auto& leaves = detached<unsigned char>(arp);
    // Starts at the maximum of "Note Limit High", so the step up must change nothing.
    unsigned char v = 127;
    arp.increase(leaves, 7, v);
    EXPECT_EQ(v, 127);
    v = 1;
    arp.decrease(leaves, 8, v); // "Velocity Limit Low" minimum 1
    EXPECT_EQ(v, 1);
    // An unsigned char stepped below 0 would become 255, so the bound has to be checked before
    // subtracting.
    v = 0;
    arp.decrease(leaves, 0, v);
    EXPECT_EQ(v, 0); // no wrap below 0
    // A step inside the range 1 to 7 moves by one, which shows that the unchanged results above
    // come from the bounds.
    v = 5;
    arp.increase(leaves, 13, v);
    EXPECT_EQ(v, 6);
}

TEST(ParamSpecInterface, NameSearchIsExactAndCaseSensitive)
{
    Spec8& arp = instance<ArpPart8>();
    unsigned char v = 0;
    EXPECT_TRUE(arp.valueFromName(0, 255, ModelSrv::StringFormat_Void, "on", &v));
    EXPECT_EQ(v, 1);
    // 9 is not a value of this off/on row, so it can only remain if the failed search leaves the
    // output alone.
    v = 9;
    EXPECT_FALSE(arp.valueFromName(0, 255, ModelSrv::StringFormat_Void, "ON", &v));
    EXPECT_EQ(v, 9); // untouched on failure
    // Minimum 1: the second text shown ("%' 80") is value 2.
    EXPECT_TRUE(arp.valueFromName(13, 255, ModelSrv::StringFormat_Void, "%' 80", &v));
    EXPECT_EQ(v, 2);
    // A row without texts never matches.
    unsigned int position = 77;
    EXPECT_FALSE(arp.indexFromName(8, 255, ModelSrv::StringFormat_Void, "1", &position));
    EXPECT_EQ(position, 77u);
    // indexFromName gives a position counted from 0. The note names start with "C -2" at 0, and "C
    // 3" is five octaves of 12 notes higher, hence 60. The two spaces are part of the name.
    EXPECT_TRUE(arp.indexFromName(6, 255, ModelSrv::StringFormat_Void, "C  3", &position));
    EXPECT_EQ(position, 60u);
}

TEST(ParamSpecInterface, IndexFromValueBelowTheMinimumWrapsAndMatchesNothing)
{
    Spec8& arp = instance<ArpPart8>();
    // The position is the value minus the minimum in unsigned arithmetic: 0 - 1 wraps to
    // 0xFFFFFFFF, which is beyond any count. Callers must compare the position with sum before
    // using it.
    EXPECT_EQ(arp.indexFromValue(13, 0), 0xFFFFFFFFu);
    // Within the range the two conversions undo each other: 3 - 1 = 2, and 2 + 1 = 3.
    EXPECT_EQ(arp.indexFromValue(13, 3), 2u);
    EXPECT_EQ(arp.valueFromIndex(13, 2), 3);
}

TEST(ParamSpecInterface, DisplayPastTheEndOfItsTextsIsEmpty)
{
    // "Mode Change" has three texts for the values 0, 1 and 3; 2 is not selectable and has none.
    Spec8& common = masterCommon();
    // The text is found by the position in the value list, not by the value: 3 is the third entry,
    // so it takes the third text.
    EXPECT_STREQ(common.nameFromValue(0, 255, ModelSrv::StringFormat_Void, 3), "multi");
    EXPECT_STREQ(common.nameFromValue(0, 255, ModelSrv::StringFormat_Void, 2), "");
    // A value beyond a short array reads no memory past it.
    Spec8& zone = instance<MasterZone8>();
    // Position 40 lies past the texts of this row, and the answer is an empty string rather than a
    // null pointer.
    EXPECT_STREQ(zone.nameFromIndex(1, 255, ModelSrv::StringFormat_Void, 40), "");
}

TEST(ParamSpecInterface, ModeChangeStepsThroughItsValueList)
{
    Spec8& common = masterCommon();
    auto& leaves = detached<unsigned char>(common);
    // The count is the length of the list 0, 1, 3, not max - min + 1, which would be 4.
    EXPECT_EQ(common.sum(0), 3u);
    unsigned char v = 1;
    // The step up from 1 skips 2 and lands on 3. At 3, the last entry, a further step changes
    // nothing.
    common.increase(leaves, 0, v);
    EXPECT_EQ(v, 3);
    common.increase(leaves, 0, v);
    EXPECT_EQ(v, 3);
    common.decrease(leaves, 0, v);
    EXPECT_EQ(v, 1);
    v = 2;
    // 2 lies between the smallest and largest entry, yet it is refused just like 9: membership in
    // the list counts, not the range.
    EXPECT_FALSE(common.correct(leaves, 0, v));
    v = 9;
    EXPECT_FALSE(common.correct(leaves, 0, v));
    // A value outside the list steps to the nearest list value, never past the list.
    v = 2;
    common.increase(leaves, 0, v);
    EXPECT_EQ(v, 3);
    v = 2;
    common.decrease(leaves, 0, v);
    EXPECT_EQ(v, 1);
    v = 200;
    // No list value is above 200, so the step up leaves it as it is, still outside the list. The
    // step down finds 3, the nearest entry below.
    common.increase(leaves, 0, v);
    EXPECT_EQ(v, 200);
    common.decrease(leaves, 0, v);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(common.valueFromIndex(0, 2), 3);
    EXPECT_EQ(common.valueFromIndex(0, 7), 3); // a position past the list stays on its last value
    // A value that is not in the list gets the position after the last entry, which equals the
    // count. This differs from the plain ranges above, where a value below the minimum wraps.
    EXPECT_EQ(common.indexFromValue(0, 2), 3u);
    unsigned char found = 0;
    // The search gives back the value 3, not the position 2 at which the text was found.
    EXPECT_TRUE(common.valueFromName(0, 255, ModelSrv::StringFormat_Void, "multi", &found));
    EXPECT_EQ(found, 3);
}

TEST(ParamSpecInterface, MasterInitialBankIsTheFirstVoiceBank)
{
    // Entries 1 and 2 are the bank MSB and LSB. Both sides come from the tables, so this keeps
    // them in step with each other, while the "MasterBankMsb" row above fixes the MSB itself at
    // 63. Changing the first voice bank therefore means changing the master table too, and that
    // row if the MSB moves.
    EXPECT_EQ(CMA::masterCommonParam8Spec[1].initial, CMA::voiceBankSelTable[0].msb);
    EXPECT_EQ(CMA::masterCommonParam8Spec[2].initial, CMA::voiceBankSelTable[0].lsb);
}

} // namespace

} // namespace param_table_test
