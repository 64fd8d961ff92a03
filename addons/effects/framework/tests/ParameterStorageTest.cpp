/*
 * The tests check a storage of parameters and programs that keeps normalized values from 0 to 1
 * and converts them to JLib values, item numbers and display texts. A table of six rows supplies
 * the three kinds of parameter, and two bank rows supply the programs' values in JLib units. The
 * Storage fixture creates a fresh storage from these tables for each test, and the parameterized
 * fixtures on top of it run one conversion, step or display per row. The last tests replace the
 * display text in a subclass and create a storage a second time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "FrameworkTestSupport.h"
#include "effectframework/JParameterStorage.h"

namespace parameter_storage_test
{

using namespace effect_framework_test_support;

// A NaN compares false with everything, itself included, which decides both the switch conversions
// and the list comparison below.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The closing null ends the list: the storage gets no separate count and derives the number of
// items from it.
const char* const kTwoNames[] = {"Off", "On", nullptr};
const char* const kThreeNames[] = {"Low", "Mid", "High", nullptr};

// Writes eight bytes with the terminator and knows no buffer length, so its caller must provide
// the room and do any cutting.
void SevenCharacters(float, char* text)
{
    std::strcpy(text, "1234567");
}

// Holds a text procedure but no conversions, so values pass between JLib and normalized form
// unchanged.
const KVP_ConvProcTable kSevenProcs{SevenCharacters, nullptr, nullptr};
const KVP_ConvProcTable kNoProcs{};

// 0 itemized with two names, 1 switch with names, 2 switch without names, 3 continuous 0 .. 127 (resolution
// 0), 4 itemized with three names, 5 continuous with a seven-character text and no conversions.
const KVP_ParameterDefine kRows[] = {
    {1, 0.0f, 0.0f, 0.0f, "Mode", "", &kNoProcs, kTwoNames, 0},
    {2, 0.0f, 1.0f, 0.0f, "Switch", "", &kNoProcs, kTwoNames, 7},
    {2, 0.0f, 1.0f, 0.0f, "Bare", "", &kNoProcs, nullptr, 0},
    {0, 0.0f, 127.0f, 0.0f, "Level", "dB", &kLinearProcs, nullptr, 0},
    {1, 0.0f, 0.0f, 0.0f, "Range", "", &kNoProcs, kThreeNames, 0},
    {0, 0.0f, 1.0f, 0.0f, "Long", "", &kSevenProcs, nullptr, 0},
};
// One JLib value per row of the parameter table, in the same order: 64 is a level between 0 and
// 127, and 2 is the third item of "Range".
const float kProgramA[] = {1.0f, 1.0f, 0.0f, 64.0f, 2.0f, 0.25f};
const float kProgramB[] = {0.0f, 0.0f, 1.0f, 127.0f, 0.0f, 0.5f};
const KVP_BankDefine kBanks[] = {{"First", kProgramA}, {"Second", kProgramB}};

class Storage : public testing::Test
{
protected:
    void SetUp() override { storage.Create(kRows, kBanks, 2, 6); }
    JParameterStorageBase storage;
};

// The row itself gives a range of 0 to 0, and the names replace it. With n items, each has a band
// of 1/n and item i sits at (i + 0.5) / n, here 0.25 and 0.75. Reading back takes the band a value
// falls in, so 0.5 already belongs to the second item.
TEST_F(Storage, TwoItemNamesGiveARangeOfOneAndItemsAtTheCentresOfTheirBands)
{
    EXPECT_EQ(storage.GetJLibMinValue(0), 0.0f);
    EXPECT_EQ(storage.GetJLibMaxValue(0), 1.0f);
    EXPECT_EQ(storage.GetResolution(0), 0.5f);
    EXPECT_EQ(storage.GetNumItems(0), 2);
    storage.SetItemizedValue(0, 0);
    EXPECT_EQ(storage.GetNormalizedValue(0), 0.25f);
    storage.SetItemizedValue(0, 1);
    EXPECT_EQ(storage.GetNormalizedValue(0), 0.75f);
    storage.SetNormalizedValue(0, 0.49f);
    EXPECT_EQ(storage.GetItemizedValue(0), 0);
    storage.SetNormalizedValue(0, 0.5f);
    EXPECT_EQ(storage.GetItemizedValue(0), 1);
}

struct ConversionRow
{
    const char* name;
    long index;
    // True converts from normalized to JLib, false the other way.
    bool toJLib;
    float in;
    float out;
};

class Conversion : public Storage, public testing::WithParamInterface<ConversionRow>
{
};

// A switch is off below 0.5 and on otherwise, which is why NaN comes out on. An itemized value is
// multiplied by the number of items and cut to a whole number: 0.6666 times 3 is 1.9998 and gives
// item 1, while 1.0 would give 3 and is held at item 2. Going back, item 2 of 3 becomes 2.5 / 3,
// but an item past the last gives 1.0 and not the last centre.
TEST_P(Conversion, ConvertsByKind)
{
    const ConversionRow& row = GetParam();
    const float got = row.toJLib ? storage.NormalizedToJLib(row.index, row.in)
                                 : storage.JLibToNormalized(row.index, row.in);
    EXPECT_FLOAT_EQ(got, row.out);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Conversion,
    testing::Values(ConversionRow{"SwitchAtHalfIsOn", 1, true, 0.5f, 1.0f},
                    ConversionRow{"SwitchBelowHalfIsOff", 1, true, 0.4999f, 0.0f},
                    ConversionRow{"SwitchNaNIsOn", 1, true, kNaN, 1.0f},
                    ConversionRow{"SwitchFromAnyNonZeroJLib", 1, false, 5.0f, 1.0f},
                    ConversionRow{"SwitchFromZeroJLib", 1, false, 0.0f, 0.0f},
                    ConversionRow{"SwitchFromNaNJLib", 1, false, kNaN, 1.0f},
                    ConversionRow{"ThirdItemBandStartsAtOneThird", 4, true, 1.0f / 3.0f, 1.0f},
                    ConversionRow{"JustUnderTwoThirdsIsTheMiddleItem", 4, true, 0.6666f, 1.0f},
                    ConversionRow{"OneIsTheLastItem", 4, true, 1.0f, 2.0f},
                    ConversionRow{"BelowZeroIsTheFirstItem", 4, true, -0.2f, 0.0f},
                    ConversionRow{"ItemTwoOfThreeIsFiveSixths", 4, false, 2.0f, 5.0f / 6.0f},
                    ConversionRow{"ItemPastTheLastIsClamped", 4, false, 7.0f, 1.0f},
                    ConversionRow{"ContinuousThroughItsProcedure", 3, true, 0.5f, 63.5f},
                    ConversionRow{"ContinuousBackThroughItsProcedure", 3, false, 127.0f, 1.0f},
                    ConversionRow{"ContinuousWithoutProcedureIsUnchanged", 5, true, 0.3f, 0.3f},
                    ConversionRow{"IndexOutOfRangeIsUnchanged", 9, true, 0.3f, 0.3f},
                    ConversionRow{"NegativeIndexIsUnchanged", -1, false, 42.0f, 42.0f}),
    [](const testing::TestParamInfo<ConversionRow>& info) { return info.param.name; });

// Index 6 is the first one past the six rows. Getters answer a neutral value there, with -1 as the
// kind, because 0 is a real kind.
TEST_F(Storage, GettersAnswerFixedDefaultsOutOfRange)
{
    EXPECT_EQ(storage.GetResolution(3), 0.01f) << "a resolution of 0.0 stands for 0.01";
    EXPECT_EQ(storage.GetResolution(6), 0.0f);
    EXPECT_EQ(storage.GetJLibMaxValue(6), 1.0f);
    EXPECT_EQ(storage.GetJLibMinValue(-1), 0.0f);
    EXPECT_EQ(storage.GetKind(6), -1);
    EXPECT_EQ(storage.GetFlags(1), 7);
    EXPECT_EQ(storage.GetFlags(6), 0);
    EXPECT_EQ(storage.GetNormalizedValue(6), 0.0f);
    EXPECT_EQ(storage.GetNumItems(6), 0);
    // Setters ignore a bad index, and the table does not grow to take it in.
    storage.SetNormalizedValue(6, 0.5f);
    storage.SetKind(-1, 1);
    EXPECT_EQ(storage.GetNumParameters(), 6);
}

TEST_F(Storage, ProgramsOutOfRangeLeaveTheCurrentProgram)
{
    storage.SetProgram(1);
    EXPECT_EQ(storage.GetProgram(), 1);
    // Both ends are tried: valid programs are 0 and 1, and neither -1 nor 2 is clamped to the
    // nearest one.
    storage.SetProgram(-1);
    EXPECT_EQ(storage.GetProgram(), 1);
    storage.SetProgram(2);
    EXPECT_EQ(storage.GetProgram(), 1);
    char name[16];
    // The length leaves out the terminator, so a buffer of 16 bytes is passed as 15.
    storage.GetProgramName(name, 15);
    EXPECT_STREQ(name, "Second");
    EXPECT_FLOAT_EQ(storage.GetJLibValue(3), 127.0f);
}

// Loading a bank fills the current values and the defaults alike, so each program matches its
// defaults until a value is changed. The list calls work on the current program, hence SetProgram
// before them.
TEST_F(Storage, ABankRowSetsEveryDefaultToItsValue)
{
    std::vector<float> values, defaults;
    for (long p = 0; p < 2; ++p)
    {
        storage.SetProgram(p);
        storage.GetNormalizedValueList(values);
        storage.GetNormalizedDefaultValueList(defaults);
        EXPECT_EQ(values.size(), 6u);
        EXPECT_TRUE(storage.CompareNormalizedDefaultValueList(values));
    }
    storage.SetProgram(0);
    // Bank values are stored in normalized form: the level 64 in a range of 127 is kept as about
    // 0.504.
    EXPECT_FLOAT_EQ(storage.GetNormalizedValue(3), 64.0f / 127.0f);
    EXPECT_EQ(storage.GetItemizedValue(4), 2);
    EXPECT_TRUE(storage.GetBoolValue(1));
}

TEST_F(Storage, ComparesValueListsExactly)
{
    std::vector<float> values;
    storage.GetNormalizedValueList(values);
    EXPECT_TRUE(storage.CompareNormalizedValueList(values));
    // One value fewer is enough for a mismatch, even though the five that remain are equal.
    std::vector<float> shorter(values.begin(), values.end() - 1);
    EXPECT_FALSE(storage.CompareNormalizedValueList(shorter));
    storage.SetNormalizedValue(5, kNaN);
    storage.GetNormalizedValueList(values);
    EXPECT_FALSE(storage.CompareNormalizedValueList(values)) << "a NaN never matches";
}

struct StepRow
{
    const char* name;
    long index;
    float from;
    long steps;
    float to;
};

class Step : public Storage, public testing::WithParamInterface<StepRow>
{
};

TEST_P(Step, StepsByKindAndResolutionAndClamps)
{
    const StepRow& row = GetParam();
    EXPECT_FLOAT_EQ(storage.IncrementNormalizedValue(row.index, row.from, row.steps), row.to);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Step,
                         testing::Values(StepRow{"ContinuousPastTheTopClampsToOne", 3, 0.995f, 1, 1.0f},
                                         StepRow{"ContinuousFarBelowClampsToZero", 3, 0.5f, -200, 0.0f},
                                         StepRow{"ContinuousOneHundredth", 3, 0.5f, 1, 0.51f},
                                         StepRow{"NextItem", 4, 1.0f / 6.0f, 1, 0.5f},
                                         StepRow{"PastTheLastItemIsExactlyOne", 4, 0.5f, 5, 1.0f},
                                         StepRow{"BeforeTheFirstItemIsExactlyZero", 4, 0.5f, -5, 0.0f},
                                         StepRow{"SwitchUpIsOn", 1, 0.0f, 1, 1.0f},
                                         StepRow{"SwitchWithoutStepsIsOff", 1, 1.0f, 0, 0.0f},
                                         StepRow{"OutOfRangeGivesTheValueClamped", 9, 1.7f, 3, 1.0f}),
                         [](const testing::TestParamInfo<StepRow>& info) { return info.param.name; });

// The display texts of each kind, into a buffer of 16 bytes (len 15) that starts full of 'x'.
struct DisplayRow
{
    const char* name;
    long index;
    float jlib;
    const char* text;
};

class Display : public Storage, public testing::WithParamInterface<DisplayRow>
{
};

// Filling the buffer with 'x' first makes the empty results meaningful: they pass only if a
// terminator was really written at the start. The text length is again one less than the buffer.
TEST_P(Display, WritesATerminatedTextIntoAUsableBuffer)
{
    const DisplayRow& row = GetParam();
    char text[16];
    std::memset(text, 'x', sizeof text);
    storage.JLibToDisplay(row.index, row.jlib, text, 15);
    EXPECT_STREQ(text, row.text);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Display,
                         testing::Values(DisplayRow{"ItemName", 0, 1.0f, "On"},
                                         DisplayRow{"SwitchOnFromAnyNonZero", 1, 0.3f, "On"},
                                         DisplayRow{"SwitchOff", 1, 0.0f, "Off"},
                                         DisplayRow{"ContinuousThroughItsText", 3, 63.6f, "64"},
                                         DisplayRow{"ItemPastTheNamesIsEmpty", 0, 5.0f, ""},
                                         DisplayRow{"NegativeItemIsEmpty", 4, -1.0f, ""},
                                         DisplayRow{"SwitchWithoutNamesIsEmpty", 2, 1.0f, ""},
                                         DisplayRow{"ParameterOutOfRangeIsEmpty", 9, 1.0f, ""}),
                         [](const testing::TestParamInfo<DisplayRow>& info) { return info.param.name; });

// With a length of 3, the text takes three characters and the terminator goes to index 3, so the
// caller needs length plus one bytes. The 'x' at index 4 shows that nothing is written beyond. The
// strings are built with an explicit size because they contain a zero byte.
TEST_F(Storage, ALongTextIsCutAtLenAndTerminatedThere)
{
    char text[8];
    std::memset(text, 'x', sizeof text);
    storage.JLibToDisplay(5, 0.0f, text, 3);
    EXPECT_EQ(std::string(text, 5), std::string("123\0x", 5));

    std::memset(text, 'x', sizeof text);
    storage.JLibToDisplay(5, 0.0f, text, 0);
    // A null buffer is accepted and left alone, whatever the length.
    storage.JLibToDisplay(5, 0.0f, nullptr, 3);
    EXPECT_EQ(text[0], 'x') << "len 0 writes nothing";
}

TEST_F(Storage, NamesAreCopiedInAndCutAt255Characters)
{
    const std::string longName(300, 'n');
    storage.SetParameterName(3, longName.c_str());
    char name[400];
    storage.GetParameterName(3, name, 399);
    EXPECT_EQ(std::strlen(name), 255u);
    // A null name is accepted, and the label of the same parameter stays as it was.
    storage.SetParameterName(3, nullptr);
    storage.GetParameterLabel(3, name, 399);
    EXPECT_STREQ(name, "dB");
    storage.GetItemName(4, 2, name, 399);
    EXPECT_STREQ(name, "High");
    std::memset(name, 'x', 4);
    // Item 3 is one past the three names. The buffer stays as it was, unlike in JLibToDisplay,
    // which writes an empty text for such an item.
    storage.GetItemName(4, 3, name, 399);
    EXPECT_EQ(name[0], 'x') << "an item out of range writes nothing";
}

// The resolution of 0.0 counts as 0.01, which makes a hundred steps numbered 0 to 99. The value
// 1.0 would give 100 and is held at 99, and a negative value is held at 0.
TEST_F(Storage, ItemizedValuesOfAContinuousParameterRangeOverAHundredSteps)
{
    storage.SetNormalizedValue(3, 1.0f);
    EXPECT_EQ(storage.GetItemizedValue(3), 99);
    storage.SetNormalizedValue(3, -0.5f);
    EXPECT_EQ(storage.GetItemizedValue(3), 0);
}

// A storage that shows every value as "dev": its composites use it.
class DeviceTextStorage : public JParameterStorageBase
{
public:
    // The copy takes the full buffer size while this method gets the length without the
    // terminator, hence the added one.
    void JLibToDisplay(long, float, char* text, long len) const override
    {
        KVP_CopyText(text, len + 1, "dev");
    }
};

// GetParameterDisplay and NormalizedToDisplay both end in the virtual JLibToDisplay, so a subclass
// needs to replace just that method to change every text shown here.
TEST(StorageSubclass, AReplacedDisplayTextReachesEveryComposite)
{
    DeviceTextStorage storage;
    storage.Create(kRows, kBanks, 2, 6);
    char text[8] = {};
    storage.GetParameterDisplay(3, text, 7);
    EXPECT_STREQ(text, "dev");
    std::memset(text, 0, sizeof text);
    storage.NormalizedToDisplay(0, 0.5f, text, 7);
    EXPECT_STREQ(text, "dev");
}

TEST(StorageLifecycle, CreateStartsAgainFromAnEmptyStorageAndNoProgramMeansNoValues)
{
    JParameterStorageBase storage;
    storage.Create(kRows, kBanks, 2, 6);
    storage.SetProgram(1);
    // Starting at the fourth row makes "Level" parameter 0, so the kind of 0 read below proves
    // that the old table is gone. The selected program falls back from 1 to 0, since program 1 no
    // longer exists.
    storage.Create(kRows + 3, kBanks, 1, 1);
    EXPECT_EQ(storage.GetNumParameters(), 1);
    EXPECT_EQ(storage.GetNumPrograms(), 1);
    EXPECT_EQ(storage.GetProgram(), 0);
    EXPECT_EQ(storage.GetKind(0), 0);

    storage.DisposeBuffer();
    // No programs but two parameters: there is nowhere to keep values, so setting a value or a
    // program name has no effect, reading gives 0.0 and the value list is empty.
    storage.CreateBuffer(0, 2);
    storage.SetNormalizedValue(0, 0.5f);
    storage.SetProgramName("ignored");
    EXPECT_EQ(storage.GetNormalizedValue(0), 0.0f);
    EXPECT_TRUE(storage.ConstGetNormalizedValueList().empty());
    EXPECT_EQ(storage.GetNumParameters(), 2) << "definitions and conversions still work without programs";
}

} // namespace parameter_storage_test
