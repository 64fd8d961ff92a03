/*
 * Holds the phaser's parameter rows, program, switch items and value formatters, and answers most
 * of them by Kind so that mono and stereo share one set of accessors. The rows point at converter
 * tables, which pair a text function with the common short conversions. Speed texts come from one
 * table, read both by the formatter and by Table23.
 */
#include "pvxphaser/PhaserTables.h"

#include <cstdio>

#include "effectaddon/PvxSpeedTexts.h"
#include "effectframework/JConvProcs.h"

namespace PvxPhaser
{

namespace phaser_tables
{

// The speed steps the instrument names; the rest rise geometrically between them (the project's own values).
const PvxSpeedTexts& speedTexts()
{
    // Built on the first call, so an initializer in another source file can use it too. Each pair
    // is a step and its speed in Hz: from step 2 to step 50 the speed goes from 0.105 to 0.260 in
    // 48 steps, a factor of about 1.019 each.
    static const PvxSpeedTexts texts{{0, 0.100},   {1, 0.103},   {2, 0.105},   {50, 0.260},
                                     {100, 0.641}, {125, 1.000}, {126, 1.030}, {150, 1.577},
                                     {200, 3.911}, {251, 9.841}, {252, 10.00}};
    return texts;
}

// The null ends a list for readers without a count. StageCount and ModeCount repeat the lengths by
// hand and must change with these lists.
const char* const kStageStereo[] = {"4", "6", "8", "10", nullptr};
const char* const kStageMono[] = {"4", "6", "8", "10", "12", "16", nullptr};
const char* const kModeStereo[] = {"1", "2", nullptr};
const char* const kModeMono[] = {"1", "2", "3", nullptr};

// A row's position is its parameter index, so a new order has to be carried into kPrograms and the
// widgets' index lists. Rows with an item list start with 1 and leave their numeric range at 0.
const KVP_VSTParam kStereoRows[] = {
    {0, {}, 0, 252, 0, "SPEED", "Hz", &_SpeedConv, nullptr, 0},
    {0, {}, 0, 127, 0, "MANUAL", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "DEPTH", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "FEEDBACK", "", &_ValueConv, nullptr, 0},
    {1, {}, 0, 0, 0, "STAGE", "", &_NormalConv, kStageStereo, 0},
    {1, {}, 0, 0, 0, "MODE", "", &_NormalConv, kModeStereo, 0},
    {0, {}, 0, 127, 0, "COLOR", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "SPREAD", "", &_ValueConv, nullptr, 0},
};

// Same order as the stereo rows up to COLOR, so indices 0 .. 6 mean the same in both kinds and one
// program can serve both.
const KVP_VSTParam kMonoRows[] = {
    {0, {}, 0, 252, 0, "SPEED", "Hz", &_SpeedConv, nullptr, 0},
    {0, {}, 0, 127, 0, "MANUAL", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "DEPTH", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "FEEDBACK", "", &_ValueConv, nullptr, 0},
    {1, {}, 0, 0, 0, "STAGE", "", &_NormalConv, kStageMono, 0},
    {1, {}, 0, 0, 0, "MODE", "", &_NormalConv, kModeMono, 0},
    {0, {}, 0, 127, 0, "COLOR", "", &_ValueConv, nullptr, 0},
};

// Values in row order: speed step 126 is 1.030 Hz, and the two zeros fall on STAGE and MODE, whose
// first items are "4" and "1". The eighth value belongs to SPREAD and has no row in mono.
const KVP_ProgramDefault<8> kPrograms[] = {
    {"Init1", {126, 63, 63, 63, 0, 0, 63, 63}},
};

} // namespace phaser_tables

// Sized stages by modes, 4 x 2 here and 6 x 3 below, so a new switch item needs a new row or
// column.
const unsigned char kColor_EnableTableStereo[4][2] = {{0, 0}, {0, 1}, {0, 1}, {1, 0}};
const unsigned char kColor_EnableTableMono[6][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1},
                                                    {1, 0, 1}, {0, 1, 0}, {0, 1, 0}};

void Speed2Str(float value, char* text)
{
    // The buffer must hold 256 bytes; snprintf cuts a longer text and still ends it with NUL.
    std::snprintf(text, 256, "%sHz", phaser_tables::speedTexts().text(PvxStepOf(value, kSpeedSteps - 1)));
}

void Value2Str(float value, char* text)
{
    // Padding to three characters keeps the width constant over 0 .. 127: 7 becomes two blanks and
    // "7".
    std::snprintf(text, 256, "%3d", PvxCut16(value));
}

// The rows above take only the addresses of these tables, so the definitions may follow them.
const KVP_ConvProcTable _SpeedConv{Speed2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _ValueConv{Value2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};

const char* const* Table23()
{
    return phaser_tables::speedTexts().texts();
}

const KVP_VSTParam* Parameters(Kind kind)
{
    return kind == Kind::Stereo ? phaser_tables::kStereoRows : phaser_tables::kMonoRows;
}

int ParameterCount(Kind kind)
{
    // Must match the array that Parameters answers for the same kind: the rows have no end marker,
    // so a larger count would read past them.
    return kind == Kind::Stereo ? 8 : 7;
}

const KVP_ProgramDefault<8>* Programs()
{
    return phaser_tables::kPrograms;
}

const char* const* StageSw(Kind kind)
{
    return kind == Kind::Stereo ? phaser_tables::kStageStereo : phaser_tables::kStageMono;
}

const char* const* ModeSw(Kind kind)
{
    return kind == Kind::Stereo ? phaser_tables::kModeStereo : phaser_tables::kModeMono;
}

int StageCount(Kind kind)
{
    return kind == Kind::Stereo ? 4 : 6;
}

int ModeCount(Kind kind)
{
    return kind == Kind::Stereo ? 2 : 3;
}

} // namespace PvxPhaser
