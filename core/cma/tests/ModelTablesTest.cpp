// Rows of the multi, voice, additional and system tables checked against the values the instrument documents.
#include <gtest/gtest.h>

#include <string>

#include "cma/AdditionalModelTables.h"
#include "cma/MultiModelTables.h"
#include "cma/SystemModelTables.h"
#include "cma/VoiceModelTables.h"

namespace model_tables_test
{

namespace
{

// One expected table row. The cases fill it by position, so a new field or a changed order means
// touching every row below.
struct Row
{
    // Becomes part of the test name, so it must be unique within its suite and made of letters,
    // digits and underscores.
    const char* label;
    // A bare pointer carries no length. Nothing checks the index against the table, so a case has
    // to name a row that exists.
    const CMA::ParamSpecEntry<unsigned char>* table;
    unsigned short index;
    // Compared character for character, so trailing blanks such as the one in "Bank Select Msb "
    // count.
    const char* name;
    // Compared on its own, not worked out from the bounds. It often equals maximum - minimum + 1,
    // as 46 to 182 gives 137, but an absent "--" row has 0 although its bounds are 0 to 0.
    unsigned int count;
    unsigned char minimum;
    unsigned char maximum;
    unsigned char initial;
    // A value and the text it shows; null text for a numeric row.
    unsigned char shownValue;
    // Null also makes the test demand that the row has no texts at all, and shownValue is then
    // ignored.
    const char* shownText;
};

// Shared by the four suites below, so rows from different tables go through the same checks.
class ModelTableRows : public ::testing::TestWithParam<Row>
{
};

TEST_P(ModelTableRows, MatchesTheDocumentedRow)
{
    const Row& expected = GetParam();
    const CMA::ParamSpecEntry<unsigned char>& row = expected.table[expected.index];
    EXPECT_STREQ(row.name, expected.name);
    EXPECT_EQ(row.sum, expected.count);
    EXPECT_EQ(row.minimum, expected.minimum);
    EXPECT_EQ(row.maximum, expected.maximum);
    EXPECT_EQ(row.initial, expected.initial);
    // A numeric row must have an empty text table; merely skipping the text check would let stray
    // texts go unnoticed.
    if (expected.shownText == nullptr)
    {
        EXPECT_TRUE(row.strings.empty());
    }
    else
    {
        // The texts are looked up by the raw parameter value, not by its distance from the
        // minimum: the EQ row that starts at 46 is asked for 46.
        EXPECT_STREQ(row.strings.at(expected.shownValue), expected.shownText);
    }
}

// The voice tables are containers, so data() turns them into the plain pointer Row takes. Normal
// and drum tables are read at the same indices below, which shows where the two layouts differ.
const CMA::ParamSpecEntry<unsigned char>* const normalCommon = CMA::normalVoiceCommonParam8Spec.data();
const CMA::ParamSpecEntry<unsigned char>* const drumCommon = CMA::drumVoiceCommonParam8Spec.data();
const CMA::ParamSpecEntry<unsigned char>* const normalElement = CMA::normalVoiceElementParam8Spec.data();
const CMA::ParamSpecEntry<unsigned char>* const drumElement = CMA::drumVoiceElementParam8Spec.data();

// Signed parameters are stored around 64: note shift 88 shows +24 and bend range 16 shows -48.
// Detune is centred on 128 in tenths, so 0 shows -12.8Hz. EQ gain moves 0.375dB a step, so 32
// shows -12.00dB. Program numbers are shown from one, so 127 reads "128". AudioMode lists 3 values
// but allows only 2, so its minimum, maximum and initial value agree.
INSTANTIATE_TEST_SUITE_P(
    Multi, ModelTableRows,
    ::testing::Values(
        Row{"CommonMain", CMA::multiCommonParam8Spec, 0, "Performance Category 1(Main)", 8, 0, 7, 7, 0,
            nullptr},
        Row{"CommonPan", CMA::multiCommonParam8Spec, 3, "Pan", 127, 1, 127, 64, 1, "L63"},
        Row{"CommonSplitPoint", CMA::multiCommonParam8Spec, 31, "Split Point", 128, 1, 127, 60, 1, "C#-2"},
        Row{"CommonConnect", CMA::multiCommonParam8Spec, 40, "A/D Input Insertion Connect Type", 2, 1, 2, 1,
            2, "ins B \\ A"},
        Row{"CommonA2", CMA::multiCommonParam8Spec, 39, "reserved : A.Func2 Control Number", 96, 0, 95, 87, 0,
            nullptr},
        Row{"VoiceMsb", CMA::multiPartVoiceSpec, 0, "Bank Select Msb ", 128, 0, 127, 63, 0, nullptr},
        Row{"VoiceProgram", CMA::multiPartVoiceSpec, 2, "Program Number", 128, 0, 127, 0, 127, "128"},
        Row{"EqLowFrequency", CMA::multiPartEqParam8Spec, 0, "EQ Low Frequency", 137, 46, 182, 56, 46,
            "50.1Hz"},
        Row{"EqHighFrequency", CMA::multiPartEqParam8Spec, 5, "EQ High Frequency", 125, 131, 255, 231, 255,
            "14.0kHz"},
        Row{"EqMidGain", CMA::multiPartEqParam8Spec, 3, "EQ Mid Gain", 65, 32, 96, 64, 32, "-12.00dB"},
        Row{"EqMidQ", CMA::multiPartEqParam8Spec, 4, "EQ Mid Q", 32, 0, 31, 0, 31, "10.3"},
        Row{"PartBendUpper", CMA::multiPartParam8Spec, 7, "Pitch Bend Range Upper", 73, 16, 88, 66, 16,
            "-48"},
        Row{"PartDetune", CMA::multiPartParam8Spec, 13, "Detune", 256, 0, 255, 128, 0, "-12.8Hz"},
        Row{"PartReverb", CMA::multiPartParam8Spec, 14, "Reverb Send", 128, 0, 127, 12, 0, nullptr},
        Row{"PartNoteShift", CMA::multiPartParam8Spec, 17, "Note Shift", 49, 40, 88, 64, 88, "+24"},
        Row{"PartPortaMode", CMA::multiPartParam8Spec, 22, "Portamento Mode", 2, 0, 1, 1, 1, "fulltime"},
        Row{"PartInsertion", CMA::multiPartParam8Spec, 54, "Insertion Switch", 2, 0, 1, 1, 1, "on"},
        Row{"PartSplit", CMA::multiPartParam8Spec, 55, "Split Hi/Lo", 3, 0, 2, 0, 2, "upper"},
        Row{"PartKnob2", CMA::multiPartParam8Spec, 57, "Assignable Knob 2 Value", 128, 0, 127, 64, 127,
            "+63"},
        Row{"AudioMode", CMA::audioInputPartParam8Spec, 0, "Mode", 3, 2, 2, 2, 2, "L+R mono"},
        Row{"AudioOutput", CMA::audioInputPartParam8Spec, 6, "Output Select", 113, 0, 112, 0, 4, "vocoder"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

// Where one kind of voice lacks a parameter, its table keeps a "--" row so that later indices stay
// aligned: index 37 is absent for normal voices and a reverb send for drums. Such a row has count
// 0 but still shows "----" at value 0, so it is not a numeric row. Rows with equal bounds, such as
// NormalReverb at 127 to 127, allow a single value. The initial values can differ too: the element
// switch starts at 0 for normal voices, the key switch at 1 for drums.
INSTANTIATE_TEST_SUITE_P(
    Voice, ModelTableRows,
    ::testing::Values(
        Row{"NormalMain", normalCommon, 0, "Voice Category (Main)", 18, 0, 17, 17, 0, nullptr},
        Row{"DrumMain", drumCommon, 0, "Voice Category (Main)", 18, 0, 17, 12, 0, nullptr},
        Row{"NormalElements", normalCommon, 22, "Number of Element", 9, 0, 8, 8, 0, nullptr},
        Row{"DrumElements", drumCommon, 22, "Number of Element", 74, 0, 73, 73, 0, nullptr},
        Row{"DrumNoteShiftAbsent", drumCommon, 6, "--", 0, 0, 0, 0, 0, "----"},
        Row{"NormalInsReverbAbsent", normalCommon, 37, "--", 0, 0, 0, 0, 0, "----"},
        Row{"DrumInsReverb", drumCommon, 37, "Ins-EF Reverb Send Level", 128, 0, 127, 0, 0, nullptr},
        Row{"NormalSet4Source", normalCommon, 48, "Controller Set4 Source", 15, 0, 14, 8, 3, "FootCtrl 1"},
        Row{"DrumSet6Destination", drumCommon, 55, "Controller Set6 Destination", 68, 0, 67, 0, 33, "volume"},
        Row{"NormalBendLower", normalCommon, 29, "Pitch Bend Range Lower", 73, 16, 88, 62, 88, "+24semi"},
        Row{"NormalLfoTempo", normalCommon, 60, "LFO TEMPO SPEED", 25, 5, 24, 11, 24, "4th x 64"},
        Row{"NormalLfoHold", normalCommon, 64, "LFO Hold Time", 128, 0, 127, 127, 127, "hold"},
        Row{"DrumLfoAbsent", drumCommon, 92, "--", 0, 0, 0, 0, 0, "----"},
        Row{"NormalSwitch", normalElement, 0, "Element Switch", 2, 0, 1, 0, 1, "on"},
        Row{"DrumSwitch", drumElement, 0, "Key Switch", 2, 0, 1, 1, 1, "on"},
        Row{"DrumRcvNoteOff", drumElement, 3, "Receive Note Off", 2, 0, 1, 1, 0, "off"},
        Row{"NormalKeyAssign", normalElement, 4, "Key Assign", 1, 1, 1, 1, 1, "multi"},
        Row{"DrumAlternate", drumElement, 5, "Alternate Group", 128, 0, 127, 0, 127, "127"},
        Row{"NormalReverb", normalElement, 18, "Element Reverb Send Level", 1, 127, 127, 127, 0, nullptr},
        Row{"DrumReverb", drumElement, 18, "Key Reverb Send Level", 128, 0, 127, 127, 0, nullptr},
        Row{"NormalDelayTempo", normalElement, 31, "Key On Delay Tempo", 17, 5, 21, 11, 21, "4th x 8"},
        Row{"DrumLevel", drumElement, 33, "Key Level", 128, 0, 127, 127, 0, nullptr},
        Row{"DrumDecay2", drumElement, 39, "AEG Decay2 Time", 128, 0, 127, 64, 127, "hold"},
        Row{"NormalBreak4", normalElement, 54, "Level Scaling Break Point 4", 125, 3, 127, 72, 127, "G  8"},
        Row{"NormalCoarse", normalElement, 60, "Coarse Tune", 97, 16, 112, 64, 112, "+48semi"},
        Row{"NormalFine", normalElement, 61, "Fine Tune", 128, 0, 127, 64, 0, "-64cent"},
        Row{"NormalPegDepth", normalElement, 77, "PEG Depth", 128, 0, 127, 84, 0, "-64"},
        Row{"DrumFilterTypeAbsent", drumElement, 84, "--", 0, 0, 0, 0, 0, "----"},
        Row{"DrumCutoff", drumElement, 85, "LPF Cutoff Frequency", 256, 0, 255, 255, 0, nullptr},
        Row{"NormalFegDepth", normalElement, 102, "FEG Depth", 128, 0, 127, 104, 0, "-64"},
        Row{"NormalEqLow", normalElement, 121, "EQ Low Frequency", 206, 46, 251, 54, 251, "12.9kHz"},
        Row{"DrumEqHigh", drumElement, 123, "EQ High Frequency", 111, 131, 241, 231, 241, "10.1kHz"},
        Row{"NormalLfoDepth3", normalElement, 136, "LFO Set3 Depth Offset", 128, 0, 127, 127, 0, nullptr},
        Row{"DrumConnect", CMA::drumEffectInsertionParam8Spec.data(), 0, "Insertion Connect Type", 4, 0, 3, 0,
            3, "vocoder"},
        Row{"Audition", CMA::normalVoiceAuditionParam8Spec.data(), 1, "Velocity Shift", 128, 0, 127, 64, 64,
            "+0"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

// These tables do not share one way of showing a number. Demo program 16 reads "017", padded to
// three digits, while remote template 50 reads plain "51"; both count from one. On and off can be
// reversed as well: the bypass row shows "off" at 1. MultiPlay shows that a range need not start
// near zero, as it covers 250 to 252 and starts at the maximum.
INSTANTIATE_TEST_SUITE_P(
    Additional, ModelTableRows,
    ::testing::Values(
        Row{"CommonMode", CMA::ADD::commonParam8Spec, 2, "Mode Edit/Compare", 3, 0, 2, 0, 0, nullptr},
        Row{"PartKey", CMA::ADD::partParam8Spec, 1, "Current Select Key", 74, 0, 73, 0, 0, nullptr},
        Row{"PartFinish", CMA::ADD::partParam8Spec, 8, "Program Change Finish", 1, 0, 0, 0, 0, nullptr},
        Row{"VoiceMsb", CMA::ADD::voiceParam8Spec, 0, "Bank Select MSB", 128, 0, 127, 63, 0, nullptr},
        Row{"VoiceLast", CMA::ADD::voiceParam8Spec, 6, "Last Operated Controller", 12, 0, 11, 0, 11,
            "Operated Assignable Knob 2"},
        Row{"PerfLsb", CMA::ADD::perfParam8Spec, 1, "Bank Select LSB", 128, 0, 127, 64, 0, nullptr},
        Row{"MultiPlay", CMA::ADD::multiParam8Spec, 4, "Sequencer Play/Stop", 3, 250, 252, 252, 0, nullptr},
        Row{"DemoProgram", CMA::ADD::demoParam8Spec, 0, "Program Number", 17, 0, 16, 0, 16, "017"},
        Row{"MasterBackup", CMA::ADD::masterParam8Spec, 7, "Backup : Performance : Bank Select MSB", 128, 0,
            127, 63, 0, nullptr},
        Row{"RemoteTemplate", CMA::ADD::remoteParam8Spec, 1, "Current Template Store", 51, 0, 50, 0, 50,
            "51"},
        Row{"UtilityQuick", CMA::ADD::utilityParam8Spec, 1, "Quick Setup Number", 3, 0, 2, 0, 2, "3"},
        Row{"SystemSelect", CMA::ADD::systemParam8Spec, 10, "Part/Mute/Solo Select", 3, 0, 2, 0, 2, "Solo"},
        Row{"SystemClick", CMA::ADD::systemParam8Spec, 11, "Click Beat", 48, 0, 47, 3, 47, "16/16"},
        Row{"MonitorOut", CMA::ADD::pvxMonitorParam8Spec, 7, "OUT Meter Adjustment Value.", 255, 1, 255, 10,
            0, nullptr},
        Row{"MonitorPart", CMA::ADD::pvxMonitorParam8Spec, 1, "Part", 65, 0, 64, 0, 20, "---"},
        Row{"BypassEq", CMA::ADD::bypassParam8Spec, 3, "Master EQ ON/OFF", 2, 0, 1, 0, 1, "off"},
        Row{"FavoriteLsb", CMA::ADD::favoriteParam8Spec, 1, "Bank Select Lsb ", 128, 0, 127, 0, 0, nullptr},
        Row{"FavoriteFlag", CMA::ADD::favoriteParam8Spec, 3, "Favorite Flag", 4, 0, 3, 0, 2,
            "First Category On"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

// Offsets again run from a centre: transpose 53 is 53 - 64 = -11, octave 67 is +3, and the tuning
// row is centred on 128, so 227 reads +99. Its 199 values are 99 on either side and the centre.
// Other rows keep a special text at one end or in the middle, such as "off" at 0 for the RB number
// and "all" at 16 for the device number.
INSTANTIATE_TEST_SUITE_P(
    System, ModelTableRows,
    ::testing::Values(
        Row{"MasterVolume", CMA::systemParam8Spec, 0, "Master Volume", 128, 0, 127, 127, 0, nullptr},
        Row{"Transpose", CMA::systemParam8Spec, 3, "Master Transpose", 23, 53, 75, 64, 53, "-11semi"},
        Row{"Octave", CMA::systemParam8Spec, 4, "Master Octave Shift", 7, 61, 67, 64, 67, "+3"},
        Row{"FixedVelocity", CMA::systemParam8Spec, 11, "Keyboard Fixed Velocity", 127, 1, 127, 64, 0,
            nullptr},
        Row{"PowerOn", CMA::systemParam8Spec, 22, "Power on Mode", 6, 0, 5, 4, 4, "master"},
        Row{"BulkInterval", CMA::systemParam8Spec, 23, "Bulk Interval", 19, 0, 18, 0, 11, "200ms"},
        Row{"FsAssign", CMA::systemParam8Spec, 29, "FS Assign", 101, 0, 100, 96, 100, "octave reset"},
        Row{"RbNumber", CMA::systemParam8Spec, 28, "RB Control Number", 96, 0, 95, 22, 0, "off"},
        Row{"LayerBank", CMA::systemParam8Spec, 39, "Performance Creator Layer Voice Bank", 16, 0, 15, 3, 13,
            "UDR"},
        Row{"LayerProgram", CMA::systemParam8Spec, 40, "Performance Creator Layer Voice Program", 128, 0, 127,
            44, 0, "001"},
        Row{"DeviceNumber", CMA::systemParam8Spec, 49, "Device Number", 18, 0, 17, 16, 16, "all"},
        Row{"KnobCurve", CMA::systemParam8Spec, 52, "Knob Curve", 5, 0, 4, 2, 4, "5"},
        Row{"AudioPan", CMA::systemAudioInputPartParam8Spec, 2, "Pan", 127, 1, 127, 64, 64, "C"},
        Row{"TuningB", CMA::systemMicroTuningParam8Spec, 11, "B", 199, 29, 227, 128, 227, "+99"},
        Row{"ClickOutput", CMA::systemSeqParam8Spec, 1, "Click Output Select", 128, 1, 127, 1, 1, "L&R"},
        Row{"SeqControl", CMA::systemSeqParam8Spec, 6, "Sequencer Control", 4, 0, 3, 3, 3, "in/out"},
        Row{"QuickArp", CMA::systemQuickSetupParam8Spec, 3, "ARP MIDI Out Switch", 2, 0, 1, 0, 1, "all on"},
        Row{"RemoteDisplay", CMA::systemRemoteParam8Spec, 2, "Knob Display Time", 8, 0, 7, 2, 2, "1.5 sec"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

// These rows have their own test because Row holds unsigned char limits, which could not carry
// values such as 2047 or 16383.
TEST(ModelTables, SixteenBitRows)
{
    // Master Tune runs from 0 to 2047 and starts at 1024, the middle, which leaves as much room
    // below as above apart from one step.
    EXPECT_STREQ(CMA::systemParam16Spec[0].name, "Master Tune");
    EXPECT_EQ(CMA::systemParam16Spec[0].sum, 2048u);
    EXPECT_EQ(CMA::systemParam16Spec[0].maximum, 2047);
    EXPECT_EQ(CMA::systemParam16Spec[0].initial, 1024);
    EXPECT_EQ(CMA::ADD::tempoParam16Spec[0].sum, 2949u);
    EXPECT_EQ(CMA::ADD::tempoParam16Spec[0].minimum, 50);
    EXPECT_EQ(CMA::ADD::tempoParam16Spec[0].maximum, 3000);
    // Normal and drum voices keep different initial values in the same row, 1 and 1762, so one
    // table cannot stand in for the other.
    EXPECT_EQ(CMA::normalVoiceElementParam16Spec[0].initial, 1);
    EXPECT_EQ(CMA::drumVoiceElementParam16Spec[0].initial, 1762);
    // 16383 is 0x3FFF, the largest number two seven-bit bytes can carry.
    EXPECT_EQ(CMA::drumVoiceElementParam16Spec[0].maximum, 16383);
    EXPECT_EQ(CMA::normalVoiceAuditionParam16Spec[0].sum, 285u);
    // The text is found by the value itself: 285 is a valid key and reads "285", although the row
    // has just 285 values.
    EXPECT_STREQ(CMA::normalVoiceAuditionParam16Spec[0].strings.at(285), "285");
}

// Picks entries next to each other where the tables change their pattern, since a row left out or
// doubled would shift everything behind it.
TEST(ModelTables, BankTables)
{
    // The step from 0x20 to 0x28 lies between entries 12 and 13, so a table shifted by one fails
    // on at least one of the two lines.
    EXPECT_EQ(CMA::voiceBankSelTable[12].lsb, 0x20);
    EXPECT_EQ(CMA::voiceBankSelTable[13].lsb, 0x28);
    EXPECT_EQ(CMA::voiceBankSelTable[14].msb, 0x00);
    // The msb jumps from 0x00 straight to 0x7F here, so it cannot be worked out from the index.
    EXPECT_EQ(CMA::voiceBankSelTable[15].msb, 0x7F);
    // Banks differ in size: 64, 32, 1 and 16 programs at these indices. Code that steps through
    // programs has to ask this table instead of assuming 128.
    EXPECT_EQ(CMA::voiceProgramNumberSum[12], 64);
    EXPECT_EQ(CMA::voiceProgramNumberSum[13], 32);
    EXPECT_EQ(CMA::voiceProgramNumberSum[15], 1);
    EXPECT_EQ(CMA::voiceProgramNumberSum[16], 16);
    EXPECT_EQ(CMA::multiBankSelTable[3].lsb, 0x43);
    EXPECT_EQ(CMA::perfCateSubMaxValueTable[5], 11);
    EXPECT_EQ(CMA::vceCateSubMaxValueTable[12], 4);
    // Position and stored value drift apart, 9 holding 10 and 18 holding 21, so the index must not
    // be used as the filter type.
    EXPECT_EQ(CMA::elementFilterTypeValueTable[9], 10);
    EXPECT_EQ(CMA::elementFilterTypeValueTable[18], 21);
    // The texts count from one, the index from zero.
    EXPECT_STREQ(CMA::microTuningName[7], "Init Tuning 8");
}

} // namespace

namespace
{

// Checks texts at both ends of a table, around its centre and just past its end, where a wrong
// scale, rounding or unit would show.
TEST(ModelTables, EqTextsMeetTheDocumentedEnds)
{
    // This text table reaches beyond the row it is read through: the row stops at 182, but 241 and
    // 251 have texts too. The limits of a parameter therefore have to come from its minimum and
    // maximum, not from whether a text exists.
    const CMA::DisplayStrings& frequencies = CMA::multiPartEqParam8Spec[0].strings;
    EXPECT_STREQ(frequencies.at(46), "50.1Hz");
    EXPECT_STREQ(frequencies.at(83), "139.7Hz");
    // Below a thousand the text is in Hz with one decimal. At 182 it has changed to kHz with two
    // decimals, and the values above 10 kHz have one decimal again.
    EXPECT_STREQ(frequencies.at(131), "503.8Hz");
    EXPECT_STREQ(frequencies.at(182), "2.00kHz");
    EXPECT_STREQ(frequencies.at(241), "10.1kHz");
    EXPECT_STREQ(frequencies.at(251), "12.9kHz");
    const CMA::DisplayStrings& gains = CMA::multiPartEqParam8Spec[1].strings;
    // Zero carries a plus sign and two decimals like any other gain, so the centre is not a
    // special text.
    EXPECT_STREQ(gains.at(64), "+0.00dB");
    EXPECT_STREQ(gains.at(96), "+12.00dB");
    // One past the last gain gives an empty string and not a null pointer; EXPECT_STREQ would tell
    // the two apart.
    EXPECT_STREQ(gains.at(97), "");
    const CMA::DisplayStrings& q = CMA::multiPartEqParam8Spec[4].strings;
    EXPECT_STREQ(q.at(0), "0.7");
    // The same rule on a table that starts at 0: the 32 texts end at 31.
    EXPECT_STREQ(q.at(32), "");
    // The scale is not even: 64 steps lead from -200% up to +0%, but only 63 from there to +200%,
    // so a single factor around 64 does not give both ends.
    const CMA::DisplayStrings& keyFollow = CMA::normalVoiceElementParam8Spec[59].strings;
    EXPECT_STREQ(keyFollow.at(0), "-200%");
    EXPECT_STREQ(keyFollow.at(64), "+0%");
    EXPECT_STREQ(keyFollow.at(127), "+200%");
}

} // namespace

} // namespace model_tables_test
