/*
 * Supplies the touch, auto and pedal wah with parameter rows, program defaults and the functions
 * that turn values into display text. Each row points to a converter entry, which joins one text
 * function with the same two number converters. The accessors at the end copy the constant rows on
 * their first call, set the item tables into the copy and return the same static object from then
 * on. Rows, program values and the accessors' index numbers follow one row order, so they must
 * change together.
 */
#include "pvxwah/WahTables.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "effectframework/JConvProcs.h"

namespace pvx_wah_tables
{

// The value cut to a 16-bit integer, as the wah formatters read it.
std::int16_t cut16(float value)
{
    // The fraction is dropped towards zero, not rounded: 64.9 gives 64 and -0.5 gives 0.
    return static_cast<std::int16_t>(static_cast<long>(value));
}

void signedHalves(float value, float offset, const char* zeroFormat, const char* format, char* text)
{
    // One step is half a unit and the offset moves the zero point: with offset 32, 40 gives -12.0,
    // 64 gives 0.0 and 88 gives +12.0.
    const float x = static_cast<float>(cut16(value)) * 0.5f - offset;
    // Zero has its own format because the signed one would print "+0.0". The caller's buffer must
    // hold 256 characters.
    std::snprintf(text, 256, x == 0.0f ? zeroFormat : format, static_cast<double>(x));
}

// The speed steps. The three steps the instrument names are fixed: 0.100 Hz at step 0, 1.020 Hz at step 111
// and 20.00 Hz at step 254; between them the speed rises geometrically (the project's own values, chosen so
// that every step shows a higher speed than the one before).
struct SpeedTable
{
    std::array<std::array<char, 8>, 255> texts{};

    SpeedTable()
    {
        for (int step = 0; step < 255; ++step)
        {
            // The exponent runs from 0 to 1 in each branch, so step 111 ends the first at 0.1 *
            // 10.2 = 1.02 and step 254 ends the second at 20.
            const double hz = step <= 111 ? 0.1 * std::pow(10.2, step / 111.0)
                                          : 1.02 * std::pow(20.0 / 1.02, (step - 111) / 143.0);
            // Rounding comes before the choice of format, so a speed that would round up to 10.000
            // takes the two-decimal form. Every text is thus five characters long and fits its
            // 8-byte slot with the terminator.
            const double thousandths = std::round(hz * 1000.0);
            char* text = texts[static_cast<std::size_t>(step)].data();
            if (thousandths < 10000.0)
                std::snprintf(text, 8, "%5.3f", thousandths / 1000.0);
            else
                std::snprintf(text, 8, "%5.2f", hz);
        }
    }
};

// Touch wah.
const KVP_VSTParam kTouchParameters[] = {
    {0, {}, 0, 127, 0, "Sens", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "Bottom", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "Top", "", &_ValueConv, nullptr, 0},
    {0, {}, 40, 88, 0, "Reso.", "", &_ResoConv, nullptr, 0},
    {1, {}, 0, 0, 0, "Direction", "", &_NormalConv, nullptr, 0},
    {1, {}, 0, 0, 0, "Type", "", &_NormalConv, nullptr, 0},
    {0, {}, 0, 80, 0, "Over Drive", "", &_OverDriveConv, nullptr, 0},
    {0, {}, 24, 84, 0, "Output", "", &_OutputConv, nullptr, 0},
    {0, {}, 59, 69, 0, "Attack", "", &_AttackConv, nullptr, 0},
    {1, {}, 0, 127, 0, "Midi", "", &_NormalConv, nullptr, 0},
};

const KVP_VSTParam kAutoParameters[] = {
    {0, {}, 0, 254, 0, "Speed", "Hz", &_SpeedConv, nullptr, 0},
    {0, {}, 0, 127, 0, "Bottom", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "Top", "", &_ValueConv, nullptr, 0},
    {0, {}, 40, 88, 0, "Reso.", "", &_ResoConv, nullptr, 0},
    {1, {}, 0, 0, 0, "LFO Wave", "", &_NormalConv, nullptr, 0},
    {1, {}, 0, 0, 0, "Type", "", &_NormalConv, nullptr, 0},
    {0, {}, 0, 80, 0, "Over Drive", "", &_OverDriveConv, nullptr, 0},
    {0, {}, 24, 84, 0, "Output", "", &_OutputConv, nullptr, 0},
    {1, {}, 0, 127, 0, "Midi", "", &_NormalConv, nullptr, 0},
};

const KVP_VSTParam kPedalParameters[] = {
    {0, {}, 0, 127, 0, "Bottom", "", &_ValueConv, nullptr, 0},
    {0, {}, 0, 127, 0, "Top", "", &_ValueConv, nullptr, 0},
    {0, {}, 40, 88, 0, "Reso.", "", &_ResoConv, nullptr, 0},
    {1, {}, 0, 0, 0, "Direction", "", &_NormalConv, nullptr, 0},
    {1, {}, 0, 0, 0, "Type", "", &_NormalConv, nullptr, 0},
    {0, {}, 0, 80, 0, "Over Drive", "", &_OverDriveConv, nullptr, 0},
    {0, {}, 24, 84, 0, "Output", "", &_OutputConv, nullptr, 0},
    {1, {}, 0, 127, 0, "Midi", "", &_NormalConv, nullptr, 0},
};

// The null at the end of each item list marks its end, as the list carries no count.
const char* const kDirectionItems[] = {"up", "down", nullptr};
const char* const kTypeItems[] = {"Hi", "Mid", "Low", "Bass", nullptr};
const char* const kWaveItems[] = {"Sin", "Trp", nullptr};

// The item tables set into copies of the rows above (the controller names are built at start-up).
template <std::size_t N> struct Rows
{
    std::array<KVP_VSTParam, N> rows;
    Rows(const KVP_VSTParam (&source)[N], std::initializer_list<std::pair<int, const char* const*>> items)
    {
        for (std::size_t i = 0; i < N; ++i)
            rows[i] = source[i];
        // The indices are not checked against N, so each must name an existing row.
        for (const auto& [index, table] : items)
            rows[static_cast<std::size_t>(index)].itemTable = table;
    }
};

const KVP_ProgramDefault<10> kTouchPrograms[] = {
    {"Bright", {61, 0, 127, 64, 0, 0, 2, 64, 64, 4}},
    {"Mild", {52, 0, 127, 64, 0, 1, 2, 64, 64, 4}},
    {"Overdrive", {61, 0, 127, 64, 0, 0, 11, 68, 64, 4}},
};

// Each program holds ten values for nine rows; the first nine follow the row order from Speed to
// Midi and the last is 0.
const KVP_ProgramDefault<10> kAutoPrograms[] = {
    {"Bright", {145, 0, 127, 64, 1, 0, 1, 64, 4, 0}},
    {"Mild", {126, 0, 127, 64, 1, 1, 1, 64, 4, 0}},
    {"Wide", {63, 0, 127, 64, 0, 2, 1, 64, 4, 0}},
    {"Overdrive", {137, 0, 127, 64, 1, 0, 11, 68, 4, 0}},
};

const KVP_ProgramDefault<8> kPedalPrograms[] = {
    {"Bright", {0, 127, 64, 0, 0, 1, 64, 4}},
    {"Mild", {0, 127, 64, 0, 1, 1, 64, 4}},
    {"Overdrive", {0, 127, 64, 0, 0, 11, 68, 4}},
};

} // namespace pvx_wah_tables

void Value2Str(float value, char* text)
{
    std::snprintf(text, 256, "%3d", static_cast<int>(pvx_wah_tables::cut16(value)));
}

void Reso2Str(float value, char* text)
{
    pvx_wah_tables::signedHalves(value, 32.0f, "%5.1f", "%+4.1f", text);
}

// Without an offset the range 0 to 80 reads from 0.0dB to +40.0dB; 11 shows "+5.5dB".
void OverDrive2Str(float value, char* text)
{
    pvx_wah_tables::signedHalves(value, 0.0f, "%5.1fdB", "%+4.1fdB", text);
}

// The row's range of 24 to 84 reads from -20.0dB to +10.0dB, with 64 as 0.0dB.
void Output2Str(float value, char* text)
{
    pvx_wah_tables::signedHalves(value, 32.0f, "%5.1fdB", "%+4.1fdB", text);
}

void Attack2Str(float value, char* text)
{
    // The centre is 64, so 59 shows "-5", 64 shows "0" and 69 shows "+5".
    const auto m = static_cast<std::int16_t>(pvx_wah_tables::cut16(value) - 64);
    std::snprintf(text, 256, m == 0 ? "%d" : "%+d", static_cast<int>(m));
}

const char* PvxWahSpeedText(int step)
{
    // Built once, on the first call, so the returned text stays valid for later use by callers.
    static const pvx_wah_tables::SpeedTable table;
    // Steps outside the table take the nearest end: -1 reads as 0 and 300 as 254.
    const int i = step < 0 ? 0 : (step > 254 ? 254 : step);
    return table.texts[static_cast<std::size_t>(i)].data();
}

void Speed2Str(float value, char* text)
{
    std::snprintf(text, 256, "%sHz", PvxWahSpeedText(pvx_wah_tables::cut16(value)));
}

const KVP_ConvProcTable _ValueConv{Value2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _ResoConv{Reso2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _OverDriveConv{OverDrive2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _OutputConv{Output2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _AttackConv{Attack2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable _SpeedConv{Speed2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};

const PvxWahTables& PvxWahTouchTables()
{
    using namespace pvx_wah_tables;
    // The rows must be static as well, because the tables below keep a pointer into them.
    static const Rows<10> rows(kTouchParameters,
                               {{4, kDirectionItems}, {5, kTypeItems}, {9, PvxControllerNames()}});
    // The numbers agree with the data above: 10 rows, 3 programs, Midi at row 9, Bottom at 1 and
    // Top at 2.
    static const PvxWahTables tables{rows.rows.data(), 10, kTouchPrograms, nullptr, 3, 9, 1, 2};
    return tables;
}

const PvxWahTables& PvxWahAutoTables()
{
    using namespace pvx_wah_tables;
    static const Rows<9> rows(kAutoParameters, {{4, kWaveItems}, {5, kTypeItems}, {8, PvxControllerNames()}});
    static const PvxWahTables tables{rows.rows.data(), 9, kAutoPrograms, nullptr, 4, 8, 1, 2};
    return tables;
}

const PvxWahTables& PvxWahPedalTables()
{
    using namespace pvx_wah_tables;
    static const Rows<8> rows(kPedalParameters,
                              {{3, kDirectionItems}, {4, kTypeItems}, {7, PvxControllerNames()}});
    // The pedal's programs hold eight values instead of ten, so they go in the second program
    // pointer and the first stays null.
    static const PvxWahTables tables{rows.rows.data(), 8, nullptr, kPedalPrograms, 3, 7, 0, 1};
    return tables;
}
