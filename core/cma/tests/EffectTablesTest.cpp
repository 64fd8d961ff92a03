// Effect families: type codes, categories, parameter definitions and template 0 values, checked
// against rows typed from the instrument's effect lists.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cma/EffectTables.h"

namespace effect_tables_test
{

namespace
{

using CMA::EffectTypeRecord;

// Pairs a family's type table with its length, so a test row can pick a family through one pointer
// and still have a bound to check its type number against.
struct Family
{
    const EffectTypeRecord* types;
    unsigned short typeSum;
};

// The rows below store the addresses of these five objects, so they need to live for the whole
// test run, which namespace scope gives them.
const Family insertion{CMA::insertionParameterSpecTable, CMA::insertionTypeSum};
const Family chorus{CMA::chorusParameterSpecTable, CMA::chorusTypeSum};
const Family reverb{CMA::reverbParameterSpecTable, CMA::reverbTypeSum};
const Family master{CMA::masterParameterSpecTable, CMA::masterTypeSum};
const Family insertionL{CMA::insertionLParameterSpecTable, CMA::insertionLTypeSum};

// Turns a raw parameter value into the text shown for it. The nonzero tenthMs flag is tested first
// and selects computed text; otherwise the text is looked up in the definition's strings.
std::string display(const CMA::EffectParameterSpec& def, unsigned int value)
{
    if (def.tenthMs != 0)
    {
        char text[32];
        // The value counts tenths of a millisecond, so integer division and remainder split it
        // without floating point rounding: 16383 gives 1638 and 3, printed as "1638.3ms", and 1
        // gives "0.1ms".
        std::snprintf(text, sizeof text, "%u.%ums", value / 10, value % 10);
        return text;
    }
    // The lookup takes the raw value, not its distance from the minimum. A cutoff that runs from
    // 34 to 60 is asked for 34 and has to answer "1.0kHz".
    return def.strings.at(value);
}

// One expected parameter definition. In the rows below, count equals max - min + 1 (34 to 60 gives
// 27) and initial lies between min and max; a new row for a filled slot should keep to both.
struct ParamRow
{
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique within the
    // suite and made of letters, digits and underscores.
    const char* label;
    const Family* family;
    unsigned short type;
    // Indexes both the type's parameter definitions and the values of a template, so one number
    // ties a definition to its preset value.
    unsigned short slot;
    const char* name;
    unsigned int count;
    unsigned short min;
    unsigned short max;
    unsigned short initial;
    const char* displayMin; // empty: shown as a number
    // Read only when displayMin is not empty, so a row gives both texts or leaves both empty.
    const char* displayMax;
};

class EffectParameterRows : public ::testing::TestWithParam<ParamRow>
{
};

// Follows one row from family to type to slot, then compares the definition, the value in template
// 0 and the texts at both ends of the range.
TEST_P(EffectParameterRows, DefinitionAndTemplateZeroMatchTheList)
{
    const ParamRow& row = GetParam();
    // ASSERT rather than EXPECT: the next line indexes the table with this type, so a row beyond
    // the end has to stop the test here.
    ASSERT_LT(row.type, row.family->typeSum);
    const EffectTypeRecord& type = row.family->types[row.type];
    const CMA::EffectParameterSpec& def = type.parameters[row.slot];
    // STREQ compares characters, where EXPECT_EQ on two char pointers would compare addresses. The
    // match is exact: some reverb rows expect "Reverb Time " with a trailing space, while the
    // insertion and chorus rows expect none.
    EXPECT_STREQ(def.name, row.name);
    EXPECT_EQ(def.sum, row.count);
    EXPECT_EQ(def.minimum, row.min);
    EXPECT_EQ(def.maximum, row.max);
    EXPECT_EQ(type.templates[0].values[row.slot], row.initial);
    // An empty displayMin marks a parameter shown as a plain number. The else branch then checks
    // that neither source of text used by display() is set, so a row can't hide a text by leaving
    // its columns empty.
    if (row.displayMin[0] != '\0')
    {
        EXPECT_EQ(display(def, row.min), row.displayMin);
        EXPECT_EQ(display(def, row.max), row.displayMax);
    }
    else
    {
        EXPECT_TRUE(def.strings.empty());
        EXPECT_EQ(def.tenthMs, 0);
    }
}

// The ranges hold stored values, not the shown ones. Signed texts sit around 64 at both ends: gain
// 52 reads "-12dB" and 76 reads "+12dB", feedback 1 reads "-63" and 127 reads "+63". Equal ranges
// can still have different texts: 0 to 69 ends at "30.0s", "18.0s" or "10.0s" depending on the
// type. An Initial Delay of 0 reads "0.1ms", which must come from the strings, since the division
// in display() would give "0.0ms".
INSTANTIATE_TEST_SUITE_P(
    Families, EffectParameterRows,
    ::testing::Values(
        ParamRow{"InsVantorHallReverbTime", &insertion, 1, 0, "Reverb Time", 70, 0, 69, 21, "0.3s", "30.0s"},
        ParamRow{"InsVantorHallDiffusion", &insertion, 1, 1, "Diffusion", 11, 0, 10, 10, "", ""},
        ParamRow{"InsVantorHallInitialDelay", &insertion, 1, 2, "Initial Delay", 64, 0, 63, 7, "0.1ms",
                 "99.3ms"},
        ParamRow{"InsVantorHallLpf", &insertion, 1, 4, "LPF Cutoff", 27, 34, 60, 51, "1.0kHz", "20.0kHz"},
        ParamRow{"InsVantorHallDryWet", &insertion, 1, 9, "Dry/Wet Balance", 127, 1, 127, 26, "D63>W",
                 "D<W63"},
        ParamRow{"InsVantorHallErBalance", &insertion, 1, 12, "ER/Rev Balance", 127, 1, 127, 56, "E63>R",
                 "E<R63"},
        ParamRow{"InsVantorHallHighDamp", &insertion, 1, 13, "Feedback High Damp", 10, 1, 10, 9, "0.1",
                 "1.0"},
        ParamRow{"InsVantorHallFeedback", &insertion, 1, 14, "Feedback Level", 127, 1, 127, 64, "-63", "+63"},
        ParamRow{"InsCrossDelayTime", &insertion, 4, 0, "Delay Time L>R", 16383, 1, 16383, 3800, "0.1ms",
                 "1638.3ms"},
        ParamRow{"InsCrossDelayInput", &insertion, 4, 3, "Input Select", 3, 0, 2, 0, "L", "L&R"},
        ParamRow{"InsCrossDelayEqLowFreq", &insertion, 4, 12, "EQ Low Frequency", 37, 4, 40, 22, "32Hz",
                 "2.0kHz"},
        ParamRow{"InsCrossDelayEqLowGain", &insertion, 4, 13, "EQ Low Gain", 25, 52, 76, 64, "-12dB",
                 "+12dB"},
        ParamRow{"InsCrossDelayEqHighFreq", &insertion, 4, 14, "EQ High Frequency", 31, 28, 58, 46, "500Hz",
                 "16.0kHz"},
        ParamRow{"InsTempoCrossDelayTime", &insertion, 5, 0, "Delay Time L>R", 20, 0, 19, 11, "32nd/3",
                 "4thX6"},
        ParamRow{"InsTempoCrossDelayLag", &insertion, 5, 5, "Lag", 127, 1, 127, 64, "-63ms", "+63ms"},
        ParamRow{"InsControlDelayTime", &insertion, 8, 0, "Delay Time", 14860, 1, 14860, 1858, "0.1ms",
                 "1486.0ms"},
        ParamRow{"InsControlDelayRate", &insertion, 8, 1, "Transition Rate", 48, 1, 48, 27, "", ""},
        ParamRow{"InsControlDelayType", &insertion, 8, 10, "Control Type", 2, 0, 1, 0, "normal", "scratch"},
        ParamRow{"InsDelayLcrLevelC", &insertion, 10, 5, "Delay Level C", 128, 0, 127, 100, "", ""},
        ParamRow{"InsDelayLrStereoDamp", &insertion, 11, 5, "Feedback High Damp", 10, 1, 10, 3, "0.1", "1.0"},
        ParamRow{"VocoderFormantShift", &insertionL, 1, 0, "Formant Shift", 5, 62, 66, 64, "-2", "+2"},
        ParamRow{"VocoderAttack", &insertionL, 1, 2, "Vocoder Attack", 30, 0, 29, 9, "1ms", "200ms"},
        ParamRow{"VocoderRelease", &insertionL, 1, 3, "Vocoder Release", 24, 0, 23, 14, "10ms", "3000ms"},
        ParamRow{"VocoderGateThreshold", &insertionL, 1, 5, "Mic Gate Threshold", 43, 55, 97, 82, "-72dB",
                 "-30dB"},
        ParamRow{"VocoderHpf", &insertionL, 1, 6, "HPF Freq", 32, 27, 58, 55, "thru", "16.0kHz"},
        ParamRow{"VocoderBpf1", &insertionL, 1, 14, "BPF1 Gain", 37, 46, 82, 60, "-18dB", "+18dB"},
        ParamRow{"VocoderBpf10", &insertionL, 1, 23, "BPF10 Gain", 37, 46, 82, 76, "-18dB", "+18dB"},
        ParamRow{"RevQuillonHallTime", &reverb, 1, 0, "Reverb Time ", 70, 0, 69, 32, "0.3s", "18.0s"},
        ParamRow{"RevQuillonHallInitialDelay", &reverb, 1, 2, "Initial Delay", 128, 0, 127, 43, "0.1ms",
                 "200.0ms"},
        ParamRow{"RevQuillonHallLowRatio", &reverb, 1, 7, "Low Ratio", 14, 1, 14, 7, "0.1", "1.4"},
        ParamRow{"RevQuillonRoomTime", &reverb, 4, 0, "Reverb Time ", 70, 0, 69, 2, "0.3s", "10.0s"},
        ParamRow{"RevVantorHallReverbDelay", &reverb, 3, 10, "Reverb Delay", 128, 0, 127, 11, "0.1ms",
                 "200.0ms"},
        ParamRow{"RevSpaceWidth", &reverb, 9, 5, "Width", 105, 0, 104, 33, "0.5m", "30.2m"},
        ParamRow{"RevSpaceType", &reverb, 9, 15, "Space Type", 2, 0, 1, 1, "", ""},
        ParamRow{"ChoVantorHallTime", &chorus, 1, 0, "Reverb Time", 70, 0, 69, 21, "0.3s", "30.0s"},
        ParamRow{"ChoCrossDelayTime", &chorus, 4, 1, "Delay Time R>L", 16383, 1, 16383, 3800, "0.1ms",
                 "1638.3ms"},
        ParamRow{"MstDelayLrStereoFeedback", &master, 0, 4, "Feedback Level", 127, 1, 127, 82, "-63", "+63"}),
    [](const ::testing::TestParamInfo<ParamRow>& info) { return std::string(info.param.label); });

// One expected effect type: its name, its two-byte code and its number of templates.
struct TypeRow
{
    const char* label;
    const Family* family;
    // The codes live in a table apart from the family's records and share its type numbering, so a
    // row has to name the code table that belongs to its family.
    const CMA::EffectTypeCode* codes;
    unsigned short type;
    const char* name;
    unsigned char msb;
    unsigned char lsb;
    unsigned long long templates;
};

class EffectTypeRows : public ::testing::TestWithParam<TypeRow>
{
};

// The same type number indexes the record table and the code table, which catches the two drifting
// out of step. No bound is checked here, so a row's type must be below the family's typeSum.
TEST_P(EffectTypeRows, NameCodeAndTemplateCount)
{
    const TypeRow& row = GetParam();
    const EffectTypeRecord& type = row.family->types[row.type];
    EXPECT_STREQ(type.name, row.name);
    EXPECT_EQ(row.codes[row.type].msb, row.msb);
    EXPECT_EQ(row.codes[row.type].lsb, row.lsb);
    EXPECT_EQ(type.templateSum, row.templates);
}

// A code pair does not identify a family: 0x02, 0x48 is type 11 among the insertion types and type
// 0 among the master types.
INSTANTIATE_TEST_SUITE_P(
    Families, EffectTypeRows,
    ::testing::Values(
        TypeRow{"InsThru", &insertion, CMA::insertionTypeTable, 0, "Thru", 0x00, 0x00, 1},
        TypeRow{"InsVantorHall", &insertion, CMA::insertionTypeTable, 1, "Vantor Hall", 0x01, 0x02, 5},
        TypeRow{"InsDelayLrStereo", &insertion, CMA::insertionTypeTable, 11, "Delay LR Stereo", 0x02, 0x48,
                7},
        TypeRow{"InsPhaserMono", &insertion, CMA::insertionTypeTable, 21, "PVX Phaser Mono", 0x05, 0x00, 20},
        TypeRow{"InsComp376", &insertion, CMA::insertionTypeTable, 32, "PVX Compressor 376", 0x08, 0x00, 16},
        TypeRow{"InsTechModulation", &insertion, CMA::insertionTypeTable, 47, "Tech Modulation", 0x0C, 0x60,
                5},
        TypeRow{"InsNoiseGate", &insertion, CMA::insertionTypeTable, 54, "Noise Gate+Comp+Eq", 0x0D, 0x70, 1},
        TypeRow{"ChoNoEffect", &chorus, CMA::chorusTypeTable, 0, "No Effect", 0x00, 0x00, 1},
        TypeRow{"ChoGChorus", &chorus, CMA::chorusTypeTable, 11, "G Chorus", 0x03, 0x00, 5},
        TypeRow{"ChoEarlyReflection", &chorus, CMA::chorusTypeTable, 22, "Early Reflection", 0x0D, 0x50, 5},
        TypeRow{"RevQuillonHall", &reverb, CMA::reverbTypeTable, 1, "Quillon Hall", 0x01, 0x00, 5},
        TypeRow{"RevSpaceSimulator", &reverb, CMA::reverbTypeTable, 9, "Space Simulator", 0x01, 0x40, 7},
        TypeRow{"MstDelayLrStereo", &master, CMA::masterTypeTable, 0, "Delay LR Stereo", 0x02, 0x48, 7},
        TypeRow{"MstMultiBandComp", &master, CMA::masterTypeTable, 3, "Multi Band Comp", 0x08, 0x20, 7},
        TypeRow{"MstSlice", &master, CMA::masterTypeTable, 8, "Slice", 0x0C, 0x50, 4},
        TypeRow{"InsLVocoder", &insertionL, CMA::insertionLTypeTable, 1, "Vocoder", 0x0D, 0x60, 1}),
    [](const ::testing::TestParamInfo<TypeRow>& info) { return std::string(info.param.label); });

// One lookup from a code pair back to a type number. The block selects the family to search: 0
// reverb, 1 chorus, 2 insertion, 3 insertionL, 4 master.
struct SearchRow
{
    const char* label;
    unsigned char block;
    unsigned char msb;
    unsigned char lsb;
    unsigned short type;
};

class EffectIndexSearch : public ::testing::TestWithParam<SearchRow>
{
};

// Checks the direction opposite to EffectTypeRows, from code to type number. A result of 0 is
// ambiguous: it is the number of a family's first type and also the answer for an unknown code or
// block.
TEST_P(EffectIndexSearch, FindsTheTypeOfACodePair)
{
    const SearchRow& row = GetParam();
    EXPECT_EQ(CMA::rsearchEffectIndex(row.block, row.msb, row.lsb), row.type);
}

// The last two rows use codes that exist elsewhere, so the block alone must cause the 0: 0x0D,
// 0x60 finds type 1 in block 3 but 0 in block 5, and 0x01, 0x02 is the code of insertion type 1.
INSTANTIATE_TEST_SUITE_P(
    Blocks, EffectIndexSearch,
    ::testing::Values(
        SearchRow{"ReverbKelmPlate", 0, 0x01, 0x20, 7}, SearchRow{"ReverbUnknown", 0, 0x7F, 0x7F, 0},
        SearchRow{"ChorusPhaserStereo", 1, 0x05, 0x10, 20},
        SearchRow{"InsertionTechModulation", 2, 0x0C, 0x60, 47},
        SearchRow{"InsertionNoiseGate", 2, 0x0D, 0x70, 54}, SearchRow{"InsertionUnknown", 2, 0x7F, 0x7F, 0},
        SearchRow{"InsertionThru", 2, 0x00, 0x00, 0}, SearchRow{"InsertionLVocoder", 3, 0x0D, 0x60, 1},
        SearchRow{"InsertionLOther", 3, 0x0D, 0x0D, 0}, SearchRow{"MasterSlice", 4, 0x0C, 0x50, 8},
        SearchRow{"MasterFirstType", 4, 0x02, 0x48, 0}, SearchRow{"BlockFive", 5, 0x0D, 0x60, 0},
        SearchRow{"BlockMax", 255, 0x01, 0x02, 0}),
    [](const ::testing::TestParamInfo<SearchRow>& info) { return std::string(info.param.label); });

// The search returns the index of the category that contains a type number, and that index is then
// used on the same category table to read its names.
TEST(EffectCategories, CategoryOfATypeStartsAtItsFirstType)
{
    // Types 4 and 3 sit on either side of a boundary: 4 opens category 2 and 3 still belongs to
    // category 1, so a search that is off by one fails one of the two checks.
    EXPECT_EQ(CMA::searchEffectCategory(CMA::insertionCategoryTable, CMA::insertionCategorySum, 4), 2);
    EXPECT_STREQ(CMA::insertionCategoryTable[2].longName, "Delay");
    EXPECT_EQ(CMA::searchEffectCategory(CMA::insertionCategoryTable, CMA::insertionCategorySum, 3), 1);
    EXPECT_EQ(CMA::searchEffectCategory(CMA::insertionCategoryTable, CMA::insertionCategorySum, 54), 12);
    EXPECT_STREQ(CMA::insertionCategoryTable[12].longName, "Misc");
    EXPECT_EQ(CMA::searchEffectCategory(CMA::insertionCategoryTable, CMA::insertionCategorySum, 0), 0);
    // Type numbers are local to a family, so each search needs that family's own category table
    // and count.
    EXPECT_EQ(CMA::searchEffectCategory(CMA::chorusCategoryTable, CMA::chorusCategorySum, 11), 3);
    EXPECT_EQ(CMA::searchEffectCategory(CMA::masterCategoryTable, CMA::masterCategorySum, 3), 2);
    EXPECT_STREQ(CMA::masterCategoryTable[2].shortName, "Cmp");
    EXPECT_STREQ(CMA::insertionCategoryTable[6].longName, "Trem&Rotary");
    EXPECT_STREQ(CMA::insertionCategoryTable[6].shortName, "T&R");
}

TEST(EffectTemplates, ChorusHasNoDryWetSlot)
{
    // "G Chorus": insertion type 12, chorus type 11.
    const CMA::EffectParameterSpec& ins = CMA::insertionParameterSpecTable[12].parameters[9];
    // The same effect has different type numbers in the two families, 12 and 11, while the slot
    // number 9 is the same in both. The chorus side keeps the slot as a blank: name "---", sum 0
    // and template value 0.
    const CMA::EffectParameterSpec& cho = CMA::chorusParameterSpecTable[11].parameters[9];
    EXPECT_STREQ(ins.name, "Dry/Wet Balance");
    EXPECT_STREQ(cho.name, "---");
    EXPECT_EQ(cho.sum, 0u);
    EXPECT_EQ(CMA::chorusParameterSpecTable[11].templates[0].values[9], 0);
    EXPECT_STREQ(CMA::chorusParameterSpecTable[11].templates[0].name, "Basic");
    // "PVX Flanger" loses its "Mix" slot instead.
    EXPECT_STREQ(CMA::insertionParameterSpecTable[17].parameters[6].name, "Mix");
    // Again the chorus type number is one lower, 16 against 17, and a sum of 0 marks the blank
    // slot.
    EXPECT_EQ(CMA::chorusParameterSpecTable[16].parameters[6].sum, 0u);
}

TEST(EffectTemplates, MasterTypesWithTemplatesOfTheirOwn)
{
    // Expected values for slots 0 to 15 of template 0, in slot order; the position in the array is
    // the slot number.
    const unsigned short multiBand[16] = {16, 90, 3, 41, 15, 84, 3, 40, 4, 84, 3, 40, 52, 96, 6, 0};
    const unsigned short dynamicFilter[16] = {0, 127, 5, 115, 0, 57, 0, 0, 0, 96, 0, 0, 34, 60, 40, 60};
    for (unsigned short s = 0; s < 16; ++s)
    {
        // The streamed slot number is printed on failure, which tells the sixteen passes of the
        // loop apart.
        EXPECT_EQ(CMA::masterParameterSpecTable[3].templates[0].values[s], multiBand[s]) << s;
        EXPECT_EQ(CMA::masterParameterSpecTable[6].templates[0].values[s], dynamicFilter[s]) << s;
    }
    // Index 7 is the eighth template, so master type 1 needs at least eight.
    EXPECT_STREQ(CMA::masterParameterSpecTable[1].templates[7].name, "Thin Techno");
}

TEST(EffectTemplates, TemplateNamesInPresetOrder)
{
    const EffectTypeRecord& hall = CMA::insertionParameterSpecTable[1];
    // Order matters because templates are reached by index. The five names match the template
    // count of 5 that EffectTypeRows expects for insertion type 1.
    const char* names[5] = {"Basic", "Big Hall", "Backstage", "Light", "Gymnasium"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(hall.templates[i].name, names[i]);
    // Type 0 still has a template in these families, but its placeholder name differs: "No
    // Template" for reverb and "---" for insertionL.
    EXPECT_STREQ(CMA::reverbParameterSpecTable[0].templates[0].name, "No Template");
    EXPECT_STREQ(CMA::insertionLParameterSpecTable[0].templates[0].name, "---");
    EXPECT_STREQ(CMA::insertionParameterSpecTable[48].templates[2].name, "Dance Bd & Sn");
}

TEST(EffectTemplates, EmptySlotsShowDashes)
{
    const CMA::EffectParameterSpec& empty = CMA::insertionParameterSpecTable[0].parameters[3];
    EXPECT_STREQ(empty.name, "---");
    EXPECT_EQ(empty.sum, 0u);
    EXPECT_EQ(empty.maximum, 0);
    // Even a blank slot must return a text for value 0, and it has four dashes where the slot's
    // name has three.
    EXPECT_EQ(empty.strings.at(0), std::string("----"));
    // Blank slots can lie between used ones: slot 8 is blank here, while the rows above expect
    // band gains at slots 14 and 23 of the same type.
    EXPECT_STREQ(CMA::insertionLParameterSpecTable[1].parameters[8].name, "---");
    // Slot 31 has to be readable, so this type's parameter array needs at least 32 entries.
    EXPECT_STREQ(CMA::insertionLParameterSpecTable[1].parameters[31].name, "---");
}

TEST(EffectTemplates, CentersThatDifferFromTheMinimum)
{
    EXPECT_EQ(CMA::insertionParameterSpecTable[54].parameters[13].center, 0);
    EXPECT_EQ(CMA::insertionLParameterSpecTable[1].parameters[1].center, 64);
    // The HPF row above gives this slot a minimum of 27, so its center of 0 lies below the range
    // and can't be derived from the minimum.
    EXPECT_EQ(CMA::insertionLParameterSpecTable[1].parameters[6].center, 0);
    // The contrasting case: the LPF row above gives this slot a minimum of 34, and here the center
    // equals it.
    EXPECT_EQ(CMA::insertionParameterSpecTable[1].parameters[4].center, 34);
}

} // namespace

} // namespace effect_tables_test
