// The tables of the wah and compressor editors: value texts, the speed, level, attack and release tables,
// controller names, parameter rows and programs. Expected values are the instrument's own, typed by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "EffectTestSupport.h"
#include "pvxcomp376/Comp376Tables.h"
#include "pvxwah/WahTables.h"

namespace effect_tables_test
{

using effect_test_support::count;
using effect_test_support::expectFormats;
using effect_test_support::FormatterCase;

// The number a table text starts with, skipping blanks.
double leadingNumber(const char* text)
{
    // strtod also stops at the unit, so " -0.13dB" gives -0.13. A text without a number gives 0,
    // which is why callers have to leave such entries out.
    return std::strtod(text, nullptr);
}

TEST(WahValueTexts, EachFormatterWritesTheInstrumentsText)
{
    // Resonance, overdrive and output move in half units: 40 is 24 below the centre 64 and reads
    // -12.0, overdrive 11 reads +5.5dB, and output 84 reads +10.0dB. Attack moves in whole units,
    // so 69 reads +5. Speed is held to its table: -3 reads like step 0, and 300 like step 254.
    const FormatterCase cases[] = {
        {"Value2Str", Value2Str, 5.0f, "  5"},
        {"Value2Str", Value2Str, 127.0f, "127"},
        {"Reso2Str", Reso2Str, 64.0f, "  0.0"},
        {"Reso2Str", Reso2Str, 40.0f, "-12.0"},
        {"Reso2Str", Reso2Str, 88.0f, "+12.0"},
        {"Reso2Str", Reso2Str, 40.9f, "-12.0"}, // the value is cut, not rounded
        {"OverDrive2Str", OverDrive2Str, 0.0f, "  0.0dB"},
        {"OverDrive2Str", OverDrive2Str, 11.0f, "+5.5dB"},
        {"Output2Str", Output2Str, 84.0f, "+10.0dB"},
        {"Output2Str", Output2Str, 64.0f, "  0.0dB"},
        {"Output2Str", Output2Str, 24.0f, "-20.0dB"},
        {"Attack2Str", Attack2Str, 64.0f, "0"},
        {"Attack2Str", Attack2Str, 69.0f, "+5"},
        {"Attack2Str", Attack2Str, 59.0f, "-5"},
        {"Speed2Str", Speed2Str, -3.0f, "0.100Hz"},
        {"Speed2Str", Speed2Str, 0.0f, "0.100Hz"},
        {"Speed2Str", Speed2Str, 111.0f, "1.020Hz"},
        {"Speed2Str", Speed2Str, 254.0f, "20.00Hz"},
        {"Speed2Str", Speed2Str, 300.0f, "20.00Hz"},
    };
    expectFormats(cases);
}

TEST(WahValueTexts, SpeedStepsRiseWithThreeDecimalsBelowTenAndTwoFromTen)
{
    // Zero lies below the first speed, 0.100, so step 0 passes the strict comparison too.
    double previous = 0.0;
    for (int step = 0; step <= 254; ++step)
    {
        // This text has no unit, unlike the one from Speed2Str, so its five characters are the
        // digits and the point.
        const std::string text = PvxWahSpeedText(step);
        ASSERT_EQ(text.size(), 5u) << step;
        const double hz = leadingNumber(text.c_str());
        // The comparison is strict, so two neighbouring steps with the same text fail.
        EXPECT_GT(hz, previous) << "step " << step << " " << text;
        // With the point at position 1, "1.020" has 5 - 1 - 1 = 3 decimals; with the point at 2,
        // "20.00" has 2.
        const std::size_t decimals = text.size() - text.find('.') - 1;
        EXPECT_EQ(decimals, hz < 10.0 ? 3u : 2u) << text;
        previous = hz;
    }
}

TEST(ControllerNames, NamedControllersAndNumbersForTheRest)
{
    const char* const* names = PvxControllerNames();
    // The length has to be right before names are looked up by controller number, the highest
    // being 127. The count relies on a null after the last name.
    ASSERT_EQ(count(names), 128);
    // The cases mix named controllers with unnamed ones, whose text is "No." and their own number.
    const struct
    {
        int number;
        const char* name;
    } cases[] = {{0, "Bank Select MSB"}, {1, "Modulation"}, {2, "No.2"},     {11, "Expression"},
                 {64, "Hold1"},          {92, "No.92"},     {122, "No.122"}, {121, "Reset All Controllers"},
                 {127, "Poly"}};
    for (const auto& c : cases)
        EXPECT_STREQ(names[c.number], c.name) << c.number;
}

// The expected contents of one parameter row. Label, range and items vary by row, while resolution
// and flags are expected to be zero throughout and so have no field here.
struct RowFact
{
    int index;
    const char* name;
    // In the lists below, kind 0 goes with a row without items and kind 1 with a row that has an
    // item table.
    int kind;
    float min;
    float max;
    const char* label;
    const char* firstItem; // null: no item table
    // Compared only when firstItem is given; rows without items carry 0 here.
    int items;
};

// Compares a wah's parameter rows with the facts, looking each row up by the index in its fact. An
// ASSERT here ends this helper alone, and the calling test goes on after it.
void expectRows(const PvxWahTables& tables, std::initializer_list<RowFact> facts)
{
    // The list has to be as long as the table, so adding a parameter without a fact for it fails.
    // It also guards the indexing below.
    ASSERT_EQ(tables.parameterCount, static_cast<int>(facts.size()));
    for (const RowFact& f : facts)
    {
        const KVP_VSTParam& row = tables.parameters[f.index];
        EXPECT_STREQ(row.name, f.name) << f.index;
        EXPECT_EQ(row.kind, f.kind) << f.name;
        EXPECT_EQ(row.min, f.min) << f.name;
        EXPECT_EQ(row.max, f.max) << f.name;
        EXPECT_STREQ(row.label, f.label) << f.name;
        EXPECT_EQ(row.resolution, 0.0f) << f.name;
        EXPECT_EQ(row.flags, 0) << f.name;
        // Item rows need a converter as well, not only the numeric ones.
        ASSERT_NE(row.convTable, nullptr) << f.name;
        // Only the first item and the length are compared, enough to tell the item tables in these
        // lists apart.
        if (f.firstItem)
        {
            ASSERT_NE(row.itemTable, nullptr) << f.name;
            EXPECT_STREQ(row.itemTable[0], f.firstItem) << f.name;
            EXPECT_EQ(count(row.itemTable), f.items) << f.name;
        }
        else
            EXPECT_EQ(row.itemTable, nullptr) << f.name;
    }
}

TEST(WahTables, TouchWahParameters)
{
    // The short item rows have 0 for both ends of their range, whereas "Midi" has 0 to 127 beside
    // its 128 names.
    expectRows(PvxWahTouchTables(), {{0, "Sens", 0, 0, 127, "", nullptr, 0},
                                     {1, "Bottom", 0, 0, 127, "", nullptr, 0},
                                     {2, "Top", 0, 0, 127, "", nullptr, 0},
                                     {3, "Reso.", 0, 40, 88, "", nullptr, 0},
                                     {4, "Direction", 1, 0, 0, "", "up", 2},
                                     {5, "Type", 1, 0, 0, "", "Hi", 4},
                                     {6, "Over Drive", 0, 0, 80, "", nullptr, 0},
                                     {7, "Output", 0, 24, 84, "", nullptr, 0},
                                     {8, "Attack", 0, 59, 69, "", nullptr, 0},
                                     {9, "Midi", 1, 0, 127, "", "Bank Select MSB", 128}});
    // Each row formats through its own formatter.
    char text[256];
    // Going through the row checks the wiring: a correct formatter attached to the wrong parameter
    // would pass the formatter test but fail here.
    PvxWahTouchTables().parameters[8].convTable->text(69.0f, text);
    EXPECT_STREQ(text, "+5");
    PvxWahTouchTables().parameters[3].convTable->text(40.0f, text);
    EXPECT_STREQ(text, "-12.0");
}

TEST(WahTables, AutoAndPedalWahParameters)
{
    expectRows(PvxWahAutoTables(), {{0, "Speed", 0, 0, 254, "Hz", nullptr, 0},
                                    {1, "Bottom", 0, 0, 127, "", nullptr, 0},
                                    {2, "Top", 0, 0, 127, "", nullptr, 0},
                                    {3, "Reso.", 0, 40, 88, "", nullptr, 0},
                                    {4, "LFO Wave", 1, 0, 0, "", "Sin", 2},
                                    {5, "Type", 1, 0, 0, "", "Hi", 4},
                                    {6, "Over Drive", 0, 0, 80, "", nullptr, 0},
                                    {7, "Output", 0, 24, 84, "", nullptr, 0},
                                    {8, "Midi", 1, 0, 127, "", "Bank Select MSB", 128}});
    // The pedal has no "Sens" row, so "Bottom" to "Output" each sit one index lower than in the
    // touch wah. Code that uses a parameter index therefore can't be shared between the two
    // without an offset.
    expectRows(PvxWahPedalTables(), {{0, "Bottom", 0, 0, 127, "", nullptr, 0},
                                     {1, "Top", 0, 0, 127, "", nullptr, 0},
                                     {2, "Reso.", 0, 40, 88, "", nullptr, 0},
                                     {3, "Direction", 1, 0, 0, "", "up", 2},
                                     {4, "Type", 1, 0, 0, "", "Hi", 4},
                                     {5, "Over Drive", 0, 0, 80, "", nullptr, 0},
                                     {6, "Output", 0, 24, 84, "", nullptr, 0},
                                     {7, "Midi", 1, 0, 127, "", "Bank Select MSB", 128}});
    char text[256];
    PvxWahAutoTables().parameters[0].convTable->text(111.0f, text);
    EXPECT_STREQ(text, "1.020Hz");
    // The controller choice is the last row of each table, so the index is one less than the
    // parameter count: 9 of 10, 8 of 9 and 7 of 8.
    EXPECT_EQ(PvxWahTouchTables().midiIndex, 9);
    EXPECT_EQ(PvxWahAutoTables().midiIndex, 8);
    EXPECT_EQ(PvxWahPedalTables().midiIndex, 7);
}

TEST(WahTables, Programs)
{
    const PvxWahTables& touch = PvxWahTouchTables();
    // The count is fatal because the program at index 1 is read next.
    ASSERT_EQ(touch.programCount, 3);
    EXPECT_STREQ(touch.programs10[1].name, "Mild");
    // The values are stored in parameter order and in display units, not scaled to 0 .. 1. Here
    // Reso. 64 reads 0.0, Over Drive 2 reads +1.0dB, and the final 4 is the Midi controller
    // number.
    const float mild[10] = {52, 0, 127, 64, 0, 1, 2, 64, 64, 4};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(touch.programs10[1].values[i], mild[i]) << i;

    const PvxWahTables& autoWah = PvxWahAutoTables();
    ASSERT_EQ(autoWah.programCount, 4);
    EXPECT_STREQ(autoWah.programs10[2].name, "Wide");
    // The auto wah has nine parameters but shares the ten-place program type, so Midi is the 4 in
    // the ninth place.
    const float wide[10] = {63, 0, 127, 64, 0, 2, 1, 64, 4, 0}; // the place after the last parameter is 0
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(autoWah.programs10[2].values[i], wide[i]) << i;

    // The pedal's eight parameters use the programs8 member, not programs10.
    const PvxWahTables& pedal = PvxWahPedalTables();
    ASSERT_EQ(pedal.programCount, 3);
    EXPECT_STREQ(pedal.programs8[2].name, "Overdrive");
    // Over Drive 11 reads +5.5dB and Output 68 reads +2.0dB, half of its distance from 64.
    const float overdrive[8] = {0, 127, 64, 0, 0, 11, 68, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pedal.programs8[2].values[i], overdrive[i]) << i;
}

TEST(Comp376Tables, TheInstrumentsTextsAtTheirPositions)
{
    // The texts are compared whole, leading blanks included, because the padding is part of the
    // table. Ends and inner positions are both sampled, so a table shifted by one entry is
    // noticed.
    const struct
    {
        const char* const* table;
        int position;
        const char* text;
    } cases[] = {
        {PvxComp376LevelTable(), 0, "   -oodB"},     {PvxComp376LevelTable(), 1, "-138.0dB"},
        {PvxComp376LevelTable(), 20, "-60.00dB"},    {PvxComp376LevelTable(), 100, "-18.06dB"},
        {PvxComp376LevelTable(), 199, " -0.13dB"},   {PvxComp376LevelTable(), 200, "  0.00dB"},
        {PvxComp376AttackTable(), 0, "0.022ms"},     {PvxComp376AttackTable(), 42, "1.041ms"},
        {PvxComp376AttackTable(), 105, "10.09ms"},   {PvxComp376AttackTable(), 200, "50.40ms"},
        {PvxComp376ReleaseTable(), 0, " 10.88ms"},   {PvxComp376ReleaseTable(), 82, "100.54ms"},
        {PvxComp376ReleaseTable(), 200, "544.22ms"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.table[c.position], c.text) << c.position;
}

TEST(Comp376Tables, EveryTextHasItsWidthAndTheValuesRise)
{
    const struct
    {
        const char* name;
        const char* const* table;
        std::size_t width;
        // The first entry that holds a number. Level entry 0 has none and would parse as 0, so the
        // following -138.0 would look like a fall.
        int firstNumber;
    } tables[] = {{"level", PvxComp376LevelTable(), 8, 1},
                  {"attack", PvxComp376AttackTable(), 7, 0},
                  {"release", PvxComp376ReleaseTable(), 8, 0}};
    for (const auto& t : tables)
    {
        // Fatal, because the loop reads all 201 entries without looking for the end again.
        ASSERT_EQ(count(t.table), 201) << t.name;
        // Lower than any value in the tables, so the first number passes.
        double previous = -1e9;
        for (int i = 0; i < 201; ++i)
        {
            // The width is checked before the skip below, so the entry without a number has to
            // keep it too.
            EXPECT_EQ(std::strlen(t.table[i]), t.width) << t.name << " " << i << " \"" << t.table[i] << "\"";
            if (i < t.firstNumber)
                continue;
            const double value = leadingNumber(t.table[i]);
            // Equal neighbours are allowed, since two close values may print the same at this
            // width; only a fall is an error.
            EXPECT_GE(value, previous) << t.name << " " << i << " " << t.table[i];
            previous = value;
        }
    }
}

TEST(Comp376Tables, LevelStepsShrinkTowardsZeroDecibels)
{
    const char* const* level = PvxComp376LevelTable();
    // Single steps are taken near the bottom, in the middle and at the top. The top one is 0.00 -
    // (-0.13) = 0.13 dB, and the others have to be larger in turn.
    const double low = leadingNumber(level[11]) - leadingNumber(level[10]);
    const double middle = leadingNumber(level[101]) - leadingNumber(level[100]);
    const double high = leadingNumber(level[200]) - leadingNumber(level[199]);
    EXPECT_GT(low, middle);
    EXPECT_GT(middle, high);
    EXPECT_GT(high, 0.0);
}

TEST(Comp376Tables, ParameterRowsAndProgram)
{
    // Unlike the wahs, every compressor parameter is an item list, with kind 1 and an empty range,
    // even "Midi ". The blank at the end of that name is part of the expected text.
    const KVP_VSTParam* rows = PvxComp376Parameters();
    const char* const names[] = {"Input",        "Output", "Comp Ratio", "Attack time",
                                 "Release time", "Meter",  "Midi "};
    // The four counts of 201 match the lengths of the level, attack and release tables.
    const int items[] = {201, 201, 5, 201, 201, 2, 128};
    for (int i = 0; i < kPvxComp376ParameterCount; ++i)
    {
        EXPECT_STREQ(rows[i].name, names[i]);
        EXPECT_EQ(rows[i].kind, 1) << names[i];
        EXPECT_EQ(rows[i].min, 0.0f) << names[i];
        EXPECT_EQ(rows[i].max, 0.0f) << names[i];
        EXPECT_EQ(count(rows[i].itemTable), items[i]) << names[i];
    }
    EXPECT_STREQ(rows[2].label, "  : 1");
    // The label supplies the rest of the ratio, so item 2 is shown as 8 : 1 and the last item as
    // 20 : 1.
    EXPECT_STREQ(rows[2].itemTable[2], "8");
    EXPECT_STREQ(rows[2].itemTable[4], "20");
    EXPECT_STREQ(rows[5].itemTable[1], "GR");
    EXPECT_STREQ(rows[6].itemTable[11], "Expression");

    const KVP_ProgramDefault<7>& init = PvxComp376Programs()[0];
    EXPECT_STREQ(init.name, "Init1");
    // Program values are item indexes here: Comp Ratio 2 selects "8", and the final 11 selects
    // "Expression".
    const float values[7] = {106, 106, 2, 83, 83, 0, 11};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(init.values[i], values[i]) << i;
}

} // namespace effect_tables_test
