/*
 * Supplies the flanger's parameter rows, its program and the converters that write values as text.
 * SPEED is a step number looked up in a shared text table, TYPE picks from a short item list, and
 * the remaining parameters print as plain numbers.
 */
#include "pvxflanger/FlangerTables.h"

#include <cstdio>

#include "effectaddon/PvxSpeedTexts.h"
#include "effectframework/JConvProcs.h"

namespace PvxFlanger
{

namespace flanger_tables
{

// The speed steps the instrument names; the rest rise geometrically between them (the project's own values).
const PvxSpeedTexts& speedTexts()
{
    // The first and last points, 0 and 235, match the ends of the SPEED range. The table is built
    // on first use and then shared by Speed2Str and Table22.
    static const PvxSpeedTexts texts{{0, 0.040},   {1, 0.042},   {2, 0.045},   {23, 0.100},
                                     {50, 0.181},  {99, 0.526},  {117, 0.778}, {150, 1.577},
                                     {200, 4.668}, {234, 9.757}, {235, 10.00}};
    return texts;
}

const char* const kTypeItems[] = {"1", "2", "3", nullptr};

// The order must agree with the index constants in the header: SPEED 0, TYPE 4, SPREAD 5, MIX 6.
const KVP_VSTParam kRows[] = {
    {0, {}, 0, 235, 0, "SPEED", "Hz", &_SpeedConv, nullptr, 0},
    {0, {}, 0, 127, 0, "MANUAL", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "DEPTH", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "FEEDBACK", "", &_ValueConv, nullptr, 0},
    {1, {}, 0, 0, 0, "TYPE", "", &_NormalConv, kTypeItems, 0},
    {0, {}, 0, 127, 0, "SPREAD", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "MIX", "", &_ValueConv, nullptr, 0},
};

// Step 117 is one of the named speeds, so the program starts at "0.778Hz"; TYPE 0 is the item "1".
const KVP_ProgramDefault<7> kPrograms[] = {
    {"Init1", {117, 63, 63, 63, 0, 63, 63}},
};

} // namespace flanger_tables

void Speed2Str(float value, char* text)
{
    // The second argument is the highest step, 235, not the count.
    std::snprintf(text, 256, "%sHz", flanger_tables::speedTexts().text(PvxStepOf(value, kSpeedSteps - 1)));
}

void Value2Str(float value, char* text)
{
    std::snprintf(text, 256, "%3d", PvxCut16(value));
}

const KVP_ConvProcTable _SpeedConv{Speed2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _ValueConv{Value2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};

const char* const* Table22()
{
    return flanger_tables::speedTexts().texts();
}

const KVP_VSTParam* Parameters()
{
    return flanger_tables::kRows;
}

const KVP_ProgramDefault<7>* Programs()
{
    return flanger_tables::kPrograms;
}

const char* const* TypeSw()
{
    return flanger_tables::kTypeItems;
}

} // namespace PvxFlanger
