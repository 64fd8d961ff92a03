/*
 * Turns the numbers held by the reverb parameters into display text, and supplies the parameter
 * rows and default programs for room and hall. The Str functions cut the float to an integer;
 * those backed by a text table also hold it to the table's rows. The conversion tables pair these
 * functions with two shared short conversions, and the parameter rows point at those conversion
 * tables. Text tables and parameter rows are built on first use as function-local statics, so the
 * pointers handed out stay valid and must not be freed.
 */
#include "pvxreverb/ReverbTables.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "effectframework/JConvProcs.h"

namespace pvx_reverb_tables
{

// The value cut toward zero to a 16-bit integer; a value no integer holds counts as 0.
std::int16_t cut16(float value)
{
    // Casting a float outside the integer's range is undefined, so NaN, infinities and huge values
    // stop here; 9.0e18 lies just below the limit of a 64-bit long, about 9.22e18.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18f)
        return 0;
    // The cast to long drops the fraction (4.7 gives 4, -0.5 gives 0), then the narrowing keeps
    // the low 16 bits, so 65537 gives 1 and 40000 gives -25536.
    return static_cast<std::int16_t>(static_cast<long>(value));
}

// The row i of a table of rows rows, held to the table.
int rowOf(float value, int rows)
{
    const int i = cut16(value);
    // With 70 rows, -3 gives row 0 and 75 gives row 69, so the result can index a table directly.
    // A value of 40000 has already wrapped negative in cut16 and gives row 0, not the last row.
    return i < 0 ? 0 : (i > rows - 1 ? rows - 1 : i);
}

// Holds the texts and a pointer list into them. The pointers refer to this object's own cells, so
// a copy would still point into the source; build it in place and keep it where it is.
template <int Rows> struct TextTable
{
    std::array<std::array<char, 16>, Rows> texts{};
    std::array<const char*, Rows + 1> pointers{};

    template <class Write> explicit TextTable(Write write)
    {
        for (int i = 0; i < Rows; ++i)
        {
            // The writer gets a cell of 16 bytes and must end its text within it; the writers
            // below pass 16 to snprintf as their limit.
            write(i, texts[static_cast<std::size_t>(i)].data());
            pointers[static_cast<std::size_t>(i)] = texts[static_cast<std::size_t>(i)].data();
        }
        // The extra last element ends the list, so a reader can walk the texts without knowing the
        // row count.
        pointers[Rows] = nullptr;
    }
};

// Tenths of a second as "%2d.%d": " 0.3", "10.0".
void writeTenths(int tenths, char* text)
{
    std::snprintf(text, 16, "%2d.%d", tenths / 10, tenths % 10);
}

// Room: 0.3 to 7.0 s in tenths (rows 0 .. 67), then 8.0 and 10.0.
void writeRoomTime(int row, char* text)
{
    // Row 2 is 5 tenths, " 0.5", and row 67 is 70 tenths, " 7.0"; the last two rows leave the even
    // steps and are set by hand.
    writeTenths(row <= 67 ? 3 + row : (row == 68 ? 80 : 100), text);
}

// Hall: 0.3 to 5.0 s in tenths (rows 0 .. 47), 5.5 to 14.0 in halves (48 .. 65), then 15.0 to 18.0.
void writeHallTime(int row, char* text)
{
    // The three ranges join without a gap: row 47 gives 50 tenths, row 48 gives 55, row 65 gives
    // 55 + 17 x 5 = 140, row 66 gives 150 and row 69 gives 180.
    if (row <= 47)
        writeTenths(3 + row, text);
    else if (row <= 65)
        writeTenths(55 + (row - 48) * 5, text);
    else
        writeTenths(150 + (row - 66) * 10, text);
}

// 0.1 + i x 199.9 / 127 ms with one decimal.
void writeDelay(int row, char* text)
{
    // The width of five keeps the texts aligned: row 0 is "  0.1" and row 127 is "200.0".
    std::snprintf(text, 16, "%5.1f", 0.1 + row * 199.9 / 127.0);
}

const char* const kFilterTexts[61] = {
    "20",    "22",    "25",    "28",    "32",    "36",   "40",   "45",   "50",   "56",   "63",
    "70",    "80",    "90",    "100",   "110",   "125",  "140",  "160",  "180",  "200",  "225",
    "250",   "280",   "315",   "355",   "400",   "450",  "500",  "560",  "630",  "700",  "800",
    "900",   "1.0k",  "1.1k",  "1.2k",  "1.4k",  "1.6k", "1.8k", "2.0k", "2.2k", "2.5k", "2.8k",
    "3.2k",  "3.6k",  "4.0k",  "4.5k",  "5.0k",  "5.6k", "6.3k", "7.0k", "8.0k", "9.0k", "10.0k",
    "11.0k", "12.0k", "14.0k", "16.0k", "18.0k", "20.0k"};

// Each padded on the left to five characters.
void writeFilter(int row, char* text)
{
    // The row is not checked here; TextTable<61> calls this with 0 to 60, which matches the 61
    // texts.
    std::snprintf(text, 16, "%5s", kFilterTexts[row]);
}

const char* const kSelSw[] = {"REV ENV", "REV TIME", "REV FREQ", nullptr};

// Builds a numeric parameter row with its range and conversion. Name and label are copied into the
// row's own arrays, cut short if too long, while the conversion table is kept by address and has
// to outlive the row.
KVP_VSTParam row(const char* name, const char* label, float min, float max, const KVP_ConvProcTable* table)
{
    KVP_VSTParam p{0, {}, min, max, 0, {}, {}, table, nullptr, 0};
    std::snprintf(p.name, sizeof p.name, "%s", name);
    std::snprintf(p.label, sizeof p.label, "%s", label);
    return p;
}

struct Parameters
{
    std::array<KVP_VSTParam, kPvxReverbParameterCount> rows;

    explicit Parameters(const KVP_ConvProcTable* reverbTime)
        : rows{{
              row("Reverb Time", "s", 0, 69, reverbTime),
              row("Diffusion", "", 0, 10, &PvxReverb::_ValueConv),
              row("Initial Delay", "ms", 0, 127, &PvxReverb::_InitialDelayConv),
              row("HPF", "Hz", 0, 52, &PvxReverb::_FilterConv),
              row("LPF", "Hz", 34, 60, &PvxReverb::_FilterConv),
              row("Room Size", "", 0, 31, &PvxReverb::_ValueConv),
              row("High Ratio", "", 1, 10, &PvxReverb::_RatioConv),
              row("Low Ratio", "", 1, 14, &PvxReverb::_RatioConv),
              row("Decay", "", 0, 63, &PvxReverb::_ValueConv),
              KVP_VSTParam{1, {}, 0, 0, 0, "Graph Select", "", &_NormalConv, kSelSw, 0},
          }}
    {
    }
};

// Read through the tables, this is 0.5 s, diffusion 9, 0.1 ms, HPF 50 Hz, LPF 6.3 kHz, size 19,
// ratios 0.7 and 1.0, decay 26 and the first graph, REV ENV.
const KVP_ProgramDefault<kPvxReverbParameterCount> kRoomPrograms[] = {
    {"Init1", {2, 9, 0, 8, 50, 19, 7, 10, 26, 0}},
};
// Reverb time row 26 means 2.9 s in the hall table, though the same number would be 2.9 s in the
// room table as well; the two tables part after row 47.
const KVP_ProgramDefault<kPvxReverbParameterCount> kHallPrograms[] = {
    {"Init1", {26, 10, 0, 0, 43, 30, 8, 12, 51, 0}},
};

} // namespace pvx_reverb_tables

using pvx_reverb_tables::rowOf;

// Like the other Str functions it may write up to 256 bytes, so the caller's buffer must be that
// large.
void PvxReverb::Value2Str(float value, char* text)
{
    std::snprintf(text, 256, "%2d", static_cast<int>(pvx_reverb_tables::cut16(value)));
}

void PvxReverb::InitialDelay2Str(float value, char* text)
{
    // The unit follows the padded table text, so the lowest row reads "  0.1ms".
    std::snprintf(text, 256, "%sms", PvxReverbDelayTable()[rowOf(value, 128)]);
}

void PvxReverb::Filter2Str(float value, char* text)
{
    // The k of the table text joins the unit: row 34 reads " 1.0kHz".
    std::snprintf(text, 256, "%sHz", PvxReverbFilterTable()[rowOf(value, 61)]);
}

void PvxReverb::Ratio2Str(float value, char* text)
{
    // The integer counts tenths, so 7 reads "0.7" and 14 reads "1.4". No table is indexed, so the
    // value is not held to a range.
    std::snprintf(text, 256, "%2.1f", pvx_reverb_tables::cut16(value) / 10.0);
}

void PvxReverb::Room::ReverbTime2Str(float value, char* text)
{
    std::snprintf(text, 256, "%ss", PvxReverbRoomTimeTable()[rowOf(value, 70)]);
}

void PvxReverb::Hall::ReverbTime2Str(float value, char* text)
{
    std::snprintf(text, 256, "%ss", PvxReverbHallTimeTable()[rowOf(value, 70)]);
}

// The parameter rows store the addresses of these objects, which is why they are static members
// and not temporaries.
const KVP_ConvProcTable PvxReverb::_ValueConv{PvxReverb::Value2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable PvxReverb::_InitialDelayConv{PvxReverb::InitialDelay2Str, ShortConvVSTtoJLIB,
                                                     ShortConvJLIBtoVST};
const KVP_ConvProcTable PvxReverb::_FilterConv{PvxReverb::Filter2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable PvxReverb::_RatioConv{PvxReverb::Ratio2Str, ShortConvVSTtoJLIB, ShortConvJLIBtoVST};
const KVP_ConvProcTable PvxReverb::Room::_ReverbTimeConv{PvxReverb::Room::ReverbTime2Str, ShortConvVSTtoJLIB,
                                                         ShortConvJLIBtoVST};
const KVP_ConvProcTable PvxReverb::Hall::_ReverbTimeConv{PvxReverb::Hall::ReverbTime2Str, ShortConvVSTtoJLIB,
                                                         ShortConvJLIBtoVST};

const char* const* PvxReverbRoomTimeTable()
{
    // Built at the first call, so it does not depend on the order in which static objects of
    // different source files are set up.
    static const pvx_reverb_tables::TextTable<70> table(pvx_reverb_tables::writeRoomTime);
    return table.pointers.data();
}

const char* const* PvxReverbHallTimeTable()
{
    static const pvx_reverb_tables::TextTable<70> table(pvx_reverb_tables::writeHallTime);
    return table.pointers.data();
}

const char* const* PvxReverbDelayTable()
{
    static const pvx_reverb_tables::TextTable<128> table(pvx_reverb_tables::writeDelay);
    return table.pointers.data();
}

const char* const* PvxReverbFilterTable()
{
    static const pvx_reverb_tables::TextTable<61> table(pvx_reverb_tables::writeFilter);
    return table.pointers.data();
}

const char* const* PvxReverbGraphSelectItems()
{
    return pvx_reverb_tables::kSelSw;
}

const KVP_VSTParam* PvxReverbParameters(PvxReverbKind kind)
{
    // Both sets are built on the first call, whichever kind is asked for; they differ only in the
    // conversion of the reverb time.
    static const pvx_reverb_tables::Parameters room(&PvxReverb::Room::_ReverbTimeConv);
    static const pvx_reverb_tables::Parameters hall(&PvxReverb::Hall::_ReverbTimeConv);
    return (kind == PvxReverbKind::Room ? room : hall).rows.data();
}

const KVP_ProgramDefault<kPvxReverbParameterCount>* PvxReverbPrograms(PvxReverbKind kind)
{
    // The count is not passed along; both arrays hold one program.
    return kind == PvxReverbKind::Room ? pvx_reverb_tables::kRoomPrograms : pvx_reverb_tables::kHallPrograms;
}
