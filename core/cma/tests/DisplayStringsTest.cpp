// The shared display arrays whose texts follow a rule: sizes and telling entries.

#include <gtest/gtest.h>

#include <string>

#include "cma/DisplayStrings.h"
#include "cma/ParamTable.h"

namespace display_strings_test
{

namespace
{

// One case of the table: the array under test, its expected length and one entry that reveals the
// rule behind its texts.
struct TextRow
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* label;
    CMA::DisplayStrings texts;
    unsigned int size;
    unsigned int index;
    const char* text;
};

// Adds nothing of its own; it exists to give the test access to its row through GetParam.
class DisplayArrays : public ::testing::TestWithParam<TextRow>
{
};

TEST_P(DisplayArrays, SizeAndEntry)
{
    const TextRow& row = GetParam();
    EXPECT_EQ(row.texts.count, row.size);
    // The entry is compared as text, since the same characters may sit at different addresses.
    EXPECT_STREQ(row.texts.at(row.index), row.text);
    EXPECT_STREQ(row.texts.at(row.size), ""); // one past the end reads nothing
}

// The signed arrays are centred, so the text is the index less the centre: 52 - 64 = -12 semi, 76
// - 64 = +12 dB, and for detune (255 - 128) / 10 = +12.7 Hz. Notes split by twelve with octaves
// starting at -2: 64 = 5 * 12 + 4 is E in octave 3, and 131 = 10 * 12 + 11 is B in octave 8. The
// click beats come in groups of 16, so index 16 opens the second group with 1/8 and 47 closes the
// third.
INSTANTIATE_TEST_SUITE_P(
    Rules, DisplayArrays,
    ::testing::Values(TextRow{"OffOn", CMA::OffOnSwitchStrings, 2, 1, "on"},
                      TextRow{"OnOff", CMA::OnOffSwitchStrings, 2, 1, "off"},
                      TextRow{"IsntEffective", CMA::IsntEffectiveStrings, 128, 77, "----"},
                      TextRow{"Value64Zero", CMA::Value64Strings, 129, 64, "+0"},
                      TextRow{"Value64Low", CMA::Value64Strings, 129, 0, "-64"},
                      TextRow{"Value128High", CMA::Value128Strings, 257, 256, "+128"},
                      TextRow{"ValuePlus1", CMA::ValuePlus1Strings, 128, 127, "128"},
                      TextRow{"ValueTopOff", CMA::ValueTopOffStrings, 128, 0, "off"},
                      TextRow{"KnobSliderTopOff", CMA::KnobSliderValueTopOffStrings, 128, 5, "05"},
                      TextRow{"KnobSliderTopOffHigh", CMA::KnobSliderValueTopOffStrings, 128, 100, "100"},
                      TextRow{"LfoHoldTime", CMA::LfoHoldTimeStrings, 128, 127, "hold"},
                      TextRow{"Percent", CMA::PercentStrings, 201, 200, "200%"},
                      TextRow{"PercentOffset128", CMA::PercentOffset128Strings, 256, 128, "+0%"},
                      TextRow{"Division10", CMA::ValueDivision10Strings, 256, 255, "25.5"},
                      TextRow{"DetuneLow", CMA::DetuneStrings, 256, 0, "-12.8Hz"},
                      TextRow{"DetuneZero", CMA::DetuneStrings, 256, 128, "+0.0Hz"},
                      TextRow{"DetuneHigh", CMA::DetuneStrings, 256, 255, "+12.7Hz"},
                      TextRow{"PanLeft", CMA::PanValueStrings, 129, 0, "L64"},
                      TextRow{"PanRight", CMA::PanValueStrings, 129, 128, "R64"},
                      TextRow{"MEqGain", CMA::MEqGainStrings, 129, 76, "+12dB"},
                      TextRow{"Semitones", CMA::SemitonesWithUnitStrings, 129, 52, "-12semi"},
                      TextRow{"Cents", CMA::CentsWithUnitStrings, 129, 64, "+0cent"},
                      TextRow{"NoteSharp", CMA::NoteStrings, 132, 1, "C#-2"},
                      TextRow{"NoteMiddle", CMA::NoteStrings, 132, 64, "E  3"},
                      TextRow{"NoteLast", CMA::NoteStrings, 132, 131, "B  8"},
                      TextRow{"ProgramNumber", CMA::ProgramNumberStrings, 300, 299, "300"},
                      TextRow{"PresetBank", CMA::PresetBankNumberStrings, 256, 7, "007"},
                      TextRow{"AuditionPhrase", CMA::AuditionPhraseNumberStrings, 300, 299, "299"},
                      TextRow{"ControlTemplate", CMA::ControlTemplateNumberStrings, 64, 63, "64"},
                      TextRow{"ReceiveChannel", CMA::ReceiveChannelStrings, 17, 16, "off"},
                      TextRow{"ChannelOmni", CMA::ChannelStrings, 18, 16, "omni"},
                      TextRow{"DeviceAll", CMA::DeviceNumberStrings, 18, 16, "all"},
                      TextRow{"ArpMidiOut", CMA::ArpMidiOutChannelStrings, 17, 16, "kbd-ch"},
                      TextRow{"ClickBeat8", CMA::ClickBeatStrings, 48, 16, "1/8"},
                      TextRow{"ClickBeatLast", CMA::ClickBeatStrings, 48, 47, "16/16"},
                      TextRow{"BulkInterval", CMA::BulkIntervalStrings, 19, 10, "100ms"},
                      TextRow{"BulkIntervalLast", CMA::BulkIntervalStrings, 19, 18, "900ms"}),
    [](const ::testing::TestParamInfo<TextRow>& info) { return std::string(info.param.label); });

// The twelve sources of a controller set, by value; the voice model's six source rows show them.
TEST(DisplayStrings, ControllerSetSourcesNameEveryValue)
{
    // The position in this list is the stored value, so the order matters: value 3 must read
    // "FootCtrl 1" and value 9 "FootCtrl 2".
    const char* const expected[12] = {"PitchBend", "ModWheel",   "AfterTch", "FootCtrl 1",
                                      "FootSw",    "Ribbon",     "Breath",   "Assign 1",
                                      "Assign 2",  "FootCtrl 2", "A.Func 1", "A.Func 2"};
    const CMA::DisplayStrings sources(CMA::ControllerSetSourceStrings);
    // An ASSERT, so that a wrong length stops the test before the loop compares entries that do
    // not belong together.
    ASSERT_EQ(sources.count, 12u);
    // The value is streamed into the message because the failing line is the same for all twelve.
    for (unsigned int value = 0; value < 12; ++value)
        EXPECT_STREQ(sources.at(value), expected[value]) << value;
    // Value 12 is the first one past the end and must read as empty text.
    EXPECT_STREQ(sources.at(12), "");
}

TEST(DisplayStrings, BarePointerAndNullRows)
{
    // Taking the array as a bare pointer drops its length, so the view built from it cannot be
    // checked for size here. The test reads entry 1, which the two-entry array is known to have.
    const char* const* pointer = CMA::OffOnSwitchStrings;
    CMA::DisplayStrings fromPointer(pointer);
    EXPECT_FALSE(fromPointer.empty());
    EXPECT_STREQ(fromPointer.at(1), "on");
    // A null table is a legal input: it counts as empty, and reading it gives empty text instead
    // of following the null pointer. Rows without display texts can therefore be asked for one
    // like the others.
    CMA::DisplayStrings none(nullptr);
    EXPECT_TRUE(none.empty());
    EXPECT_STREQ(none.at(0), "");
}

} // namespace

} // namespace display_strings_test
