/*
 * Builds the SysEx address and data-size tables at compile time and exports them as table objects.
 * Address lists are written as short strings of low bytes, which lows expands into high, mid and
 * low triples; name and effect compute regular blocks, and runs expands the size lists. Position
 * is the contract: entry i of an address table and entry i of its size table describe the same
 * model leaf, so entries can't be reordered or dropped. Mode variants with equal leaf counts often
 * share one size table. A malformed list stops the build instead of producing a wrong table.
 */
#include "message/SysExAddressTables.h"

#include <initializer_list>

namespace CMA
{

namespace sys_ex_address_tables
{

// Where a table's high and mid bytes change: from leaf `from` on they are high, mid.
struct Run
{
    // Runs must be listed in ascending order of this field, because the last run that matches a
    // leaf wins.
    unsigned short from;
    unsigned char high;
    unsigned char mid;
};

// A struct around the array, because a function can't return a bare array by value.
template <unsigned short N> struct Entries
{
    // Indexed by leaf number, not by device address; several leaves may hold the same address.
    SysExAddress at[N];
};

template <unsigned short N> struct Sizes
{
    // Number of data bytes per leaf. A leaf without an address usually has 0 here, but some shared
    // tables carry a size for a leaf that only one mode can address.
    unsigned char at[N];
};

// Only the consteval builders below call it, so it runs at compile time all the same; a consteval function
// called with their parameters' bytes is not a constant expression to every compiler.
constexpr unsigned char hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    // Only capitals are accepted; a lower-case digit such as "1a" falls through to the throw.
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    // Reaching a throw during constant evaluation makes the expression non-constant, so the
    // message shows up as a build error and never at run time.
    throw "not a hex digit";
}

// An address table written as its low bytes in leaf order ("-" for an empty entry), with the high and mid
// bytes of each run of leaves. A list that does not hold exactly N entries does not compile.
template <unsigned short N> consteval Entries<N> lows(const char* text, std::initializer_list<Run> runs)
{
    // Must be initialised even though the loop fills every entry, since constant evaluation may
    // not hand out indeterminate values.
    Entries<N> table{};
    unsigned short leaf = 0;
    const char* p = text;
    while (*p != '\0')
    {
        // Blanks are optional separators, so the line breaks between string pieces carry no
        // meaning: "2E " followed by "2F" reads the same as "2E2F".
        if (*p == ' ')
        {
            ++p;
            continue;
        }
        // Tested before the write, so a list that is too long fails with this message and not with
        // an out-of-range index.
        if (leaf >= N)
            throw "more entries than leaves";
        unsigned char high = 0;
        unsigned char mid = 0;
        // Goes through all runs without stopping. In the performance part table leaf 54 matches
        // runs 0 and 54 and takes 0x30 from the second; leaf 56 also matches run 55 and returns to
        // 0x31.
        for (const Run& run : runs)
        {
            if (leaf >= run.from)
            {
                high = run.high;
                mid = run.mid;
            }
        }
        // An empty entry still uses up a leaf number, which keeps the later leaves aligned with
        // the size table and the other modes.
        if (*p == '-')
        {
            table.at[leaf] = sysExNoAddress;
            ++p;
        }
        else
        {
            // Exactly two digits per entry: "4D" gives 4 * 16 + 13 = 77. A lone digit fails,
            // because the blank or terminator after it isn't a hex digit.
            const auto low = static_cast<unsigned char>(hexDigit(p[0]) * 16 + hexDigit(p[1]));
            table.at[leaf] = SysExAddress{{high, mid, low}};
            p += 2;
        }
        ++leaf;
    }
    // Catches a dropped entry, which would otherwise shift all leaves after it by one.
    if (leaf != N)
        throw "fewer entries than leaves";
    return table;
}

// A table whose leaves have no address.
template <unsigned short N> consteval Entries<N> none()
{
    Entries<N> table{};
    // Written out explicitly, because a zeroed entry would read as the address 00 00 00, and that
    // is a real one in the system area.
    for (auto& entry : table.at)
        entry = sysExNoAddress;
    return table;
}

// Name tables: character k at low first + k.
template <unsigned short N>
consteval Entries<N> name(unsigned char high, unsigned char mid, unsigned char first)
{
    Entries<N> table{};
    // For the 12-character name that begins at 0D the lows run from 0D to 18.
    for (unsigned short k = 0; k < N; ++k)
        table.at[k] = SysExAddress{{high, mid, static_cast<unsigned char>(first + k)}};
    return table;
}

// Effect blocks: leaf 1 the type at 00, leaf 4 the template number at 02, leaf 5 + j parameter j + 1 at
// 03 + 2j; leaves 0, 2 and 3 have no address.
template <unsigned short N> consteval Entries<N> effect(unsigned char high, unsigned char mid)
{
    // Starts from an empty table so that leaves 0, 2 and 3 need no further step. N has to be at
    // least 5 for the fixed leaves to fit.
    Entries<N> table = none<N>();
    table.at[1] = SysExAddress{{high, mid, 0x00}};
    table.at[4] = SysExAddress{{high, mid, 0x02}};
    // Lows advance by two because each parameter takes two data bytes. With N = 21, j runs from 0
    // to 15 and the last low is 0x03 + 30 = 0x21; with N = 37 it is 0x41.
    for (unsigned short j = 0; j + 5 < N; ++j)
        table.at[5 + j] = SysExAddress{{high, mid, static_cast<unsigned char>(0x03 + 2 * j)}};
    return table;
}

// A data-size table written as runs "size xcount" (or a lone size for one leaf), separated by commas. Runs
// that do not add up to N do not compile.
template <unsigned short N> consteval Sizes<N> runs(const char* text)
{
    Sizes<N> table{};
    unsigned short leaf = 0;
    const char* p = text;
    while (*p != '\0')
    {
        if (*p == ' ' || *p == ',')
        {
            ++p;
            continue;
        }
        // The size is a single hex digit, so one leaf can have at most 15 bytes.
        const unsigned char size = hexDigit(*p++);
        unsigned short count = 1;
        // Allows "1 x48" as well as "1x48". If no x follows, the digit stands for one leaf.
        while (*p == ' ')
            ++p;
        if (*p == 'x')
        {
            ++p;
            // The default of 1 must be cleared before the decimal digits are gathered: "x48" goes
            // 0, 4, 48. An x without digits would give a count of 0 and add nothing.
            count = 0;
            while (*p >= '0' && *p <= '9')
                count = static_cast<unsigned short>(count * 10 + (*p++ - '0'));
        }
        for (unsigned short i = 0; i < count; ++i)
        {
            // Checked for each leaf inside the run, so a count that crosses the end of the table
            // is caught at the first excess leaf.
            if (leaf >= N)
                throw "runs longer than the table";
            table.at[leaf++] = size;
        }
    }
    // For "1 x48, 0 x5" the leaf ends at 53, just as the template argument demands.
    if (leaf != N)
        throw "runs shorter than the table";
    return table;
}

// --- system area ---
constexpr auto systemParam8 = lows<53>(
    "00 01 06 07 08 09 0A 0B 0D 0E 11 12 14 15 18 19 1A 1A 1A 1B 1C 1D 1E 1F 20 23 28 29 2A 2B 2C 2D 2E "
    "2F 30 31 32 33 34 35 37 38 39 3B 3C 3D 3E 40 - - - - -",
    {{0, 0x00, 0x00}});
// Fills the gap that the 8-bit system table leaves between 01 and 06: this value starts at 02 and
// is four bytes long, covering 02 to 05.
constexpr auto systemParam16 = lows<1>("02", {{0, 0x00, 0x00}});
// Leaf 7 is empty here, whereas the performance and multi lists have 4D there, so voice mode has
// no insertion switch address.
constexpr auto voiceAudioPartParam8 = lows<8>("00 01 02 03 04 06 07 -", {{0, 0x00, 0x00}});
// One list of lows for three modes, which differ only in the high and mid bytes. An edit here
// moves the master EQ leaves of voice, performance and multi together.
constexpr const char* masterEqLows = "00 01 02 03 04 05 06 - 08 09 0A 0C 0D 0E 10 11 12 13";
// The voice variant lies under high byte 00, next to the system data, and not under the voice
// bytes 40 or 46. That is why there is no normal and drum pair.
constexpr auto voiceMasterEqParam8 = lows<18>(masterEqLows, {{0, 0x00, 0x20}});
constexpr auto perfMasterEqParam8 = lows<18>(masterEqLows, {{0, 0x30, 0x10}});
constexpr auto multiMasterEqParam8 = lows<18>(masterEqLows, {{0, 0x36, 0x10}});
// Low 23 comes right after the 16-bit block with the same high and mid bytes, whose last two-byte
// parameter occupies 21 and 22.
constexpr auto voiceMasterEffectParam8 = lows<1>("23", {{0, 0x00, 0x21}});
constexpr auto perfMasterEffectParam8 = lows<1>("23", {{0, 0x30, 0x11}});
constexpr auto multiMasterEffectParam8 = lows<1>("23", {{0, 0x36, 0x11}});
// Begins at 08 because the eight name characters of this block take 00 to 07.
constexpr auto systemQuickSetupParam8 = lows<4>("08 09 0A 0B", {{0, 0x00, 0x00}});
// Not contiguous: the lows jump from 03 to 0B.
constexpr auto systemSeqSetupParam8 = lows<7>("00 01 02 03 0B 0C 0D", {{0, 0x00, 0x05}});
constexpr auto systemRemoteParam8 = lows<5>("00 01 02 03 04", {{0, 0x00, 0x06}});
// Steps of two match the two-byte size of each leaf. The triples overlap those of the system
// table, so an address alone doesn't identify the table it came from.
constexpr auto systemMicroTuningParam8 = lows<12>("00 02 04 06 08 0A 0C 0E 10 12 14 16", {{0, 0x00, 0x00}});

// --- remote and master ---
constexpr auto remoteCommonParam8 = lows<2>("19 1A", {{0, 0x01, 0x00}});
// Follows the controller name, whose 15 characters occupy 09 to 17.
constexpr auto remoteControllerParam8 = lows<2>("18 19", {{0, 0x01, 0x00}});
// Leaves 5 and 6 both stand at 1E, so the list has eight entries but covers seven different bytes.
constexpr auto masterCommonParam8 = lows<8>("19 1A 1B 1C 1D 1E 1E 1F", {{0, 0x33, 0x00}});
// Repeated lows are leaves that share a device byte: three at 00, five at 0B, and seven each at 0C
// and 0D. They must not be merged, because the 33 entries count leaves and not bytes.
constexpr auto masterZoneParam8 = lows<33>(
    "00 00 00 01 02 03 04 06 07 08 09 0A 0B 0B 0B 0B 0B 0C 0C 0C 0C 0C 0C 0C 0D 0D 0D 0D 0D 0D 0D 0E 0F",
    {{0, 0x32, 0x00}});

// --- performance and multi ---
constexpr auto perfCommonParam8 = lows<41>(
    "18 19 1E 1F 21 22 23 24 25 26 28 29 2A 2B 2E 2F 31 32 33 35 36 38 39 3A 3B 3C - - 3F 40 - 42 43 1E "
    "- - - - - - 4C",
    {{0, 0x30, 0x00}});
// Has the same 41 leaf positions as the performance list, with dashes for what multi can't
// address. That keeps one size table and one set of leaf numbers valid for both.
constexpr auto multiCommonParam8 =
    lows<41>("- - 1E - - - - - - - - - - - - - - - - - - - - - - - - - 3F 40 - - - 1E - - - - - - 4C",
             {{0, 0x36, 0x00}});
// Three runs, because leaf 54, the insertion switch at 4D, belongs to the common block 30 while
// its neighbours belong to the part block 31. Without the third run leaves 55 to 57 would also
// land in the common block.
constexpr auto perfPartParam8 = lows<58>(
    "00 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 11 13 14 16 17 19 1A 1B 1C 1D 1F 20 20 20 20 20 21 21 21 21 "
    "21 21 22 22 22 22 22 22 22 23 24 25 26 27 28 29 2A 2B 2C 2E 2F 4D 1E 3D 3E",
    {{0, 0x31, 0x00}, {54, 0x30, 0x00}, {55, 0x31, 0x00}});
// Leaf 55 is empty, so the run for the common block may cover it and the part block resumes at
// leaf 56. Leaf 0 is empty too, unlike in the performance list.
constexpr auto multiPartParam8 = lows<58>(
    "- 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 11 13 14 16 17 19 1A 1B 1C 1D 1F 20 20 20 20 20 21 21 21 21 "
    "21 21 22 22 22 22 22 22 22 23 24 25 26 27 28 29 2A 2B 2C 2E 2F 4D - 3D 3E",
    {{0, 0x37, 0x00}, {54, 0x36, 0x00}, {56, 0x37, 0x00}});
// These three lows fill the gap between 00 and 04 in the part parameter list of the same block.
constexpr auto perfPartVoice = lows<3>("01 02 03", {{0, 0x31, 0x00}});
constexpr auto multiPartVoice = lows<3>("01 02 03", {{0, 0x37, 0x00}});
// The final 4D isn't next to the others on the device; the lists using it give leaf 7 a run of its
// own.
constexpr const char* audioPartLows = "00 01 02 03 04 06 07 4D";
// Leaf 7 becomes 30 00 4D, the very address of leaf 54 in the performance part list, so both
// leaves write one shared field.
constexpr auto perfAudioPartParam8 = lows<8>(audioPartLows, {{0, 0x35, 0x00}, {7, 0x30, 0x00}});
// The multi counterpart: leaf 7 becomes 36 00 4D, again the same as leaf 54 of the multi part
// list.
constexpr auto multiAudioPartParam8 = lows<8>(audioPartLows, {{0, 0x39, 0x00}, {7, 0x36, 0x00}});
constexpr auto perfReverbParam8 = lows<2>("23 24", {{0, 0x30, 0x01}});
// Continues the reverb effect block, which has the same high and mid bytes and ends at low 22.
constexpr auto multiReverbParam8 = lows<2>("23 24", {{0, 0x36, 0x01}});
constexpr auto normalVoiceReverbParam8 = lows<2>("23 24", {{0, 0x40, 0x01}});
constexpr auto drumVoiceReverbParam8 = lows<2>("23 24", {{0, 0x46, 0x01}});
constexpr auto perfChorusParam8 = lows<3>("23 24 25", {{0, 0x30, 0x02}});
// Chorus has one leaf more than reverb, at 25.
constexpr auto multiChorusParam8 = lows<3>("23 24 25", {{0, 0x36, 0x02}});
constexpr auto normalVoiceChorusParam8 = lows<3>("23 24 25", {{0, 0x40, 0x02}});
constexpr auto drumVoiceChorusParam8 = lows<3>("23 24 25", {{0, 0x46, 0x02}});

// --- arpeggio ---
constexpr auto perfArpCommonParam8 = lows<7>("03 04 05 07 09 0B 00", {{0, 0x30, 0x30}});
constexpr auto multiArpCommonParam8 = lows<7>("03 04 05 07 09 0B 00", {{0, 0x36, 0x30}});
// Voices address only leaf 6 of this list; the other positions are kept empty so that the four
// modes agree on leaf numbers.
constexpr auto normalVoiceArpCommonParam8 = lows<7>("- - - - - - 00", {{0, 0x40, 0x30}});
constexpr auto drumVoiceArpCommonParam8 = lows<7>("- - - - - - 00", {{0, 0x46, 0x30}});
constexpr auto perfArpCommonParam16 = lows<1>("01", {{0, 0x30, 0x30}});
// Two bytes at 01 and 02, between low 00 and low 03 of the 8-bit list.
constexpr auto multiArpCommonParam16 = lows<1>("01", {{0, 0x36, 0x30}});
constexpr auto normalVoiceArpCommonParam16 = lows<1>("01", {{0, 0x40, 0x30}});
constexpr auto drumVoiceArpCommonParam16 = lows<1>("01", {{0, 0x46, 0x30}});
// Leaf order isn't address order: 1E and 1F come before 1C and 1D, and 03 is the last leaf.
// Sorting the list would attach addresses to the wrong leaves.
constexpr const char* arpPartLows =
    "00 01 02 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 14 1A 1E 1F 1C 1D 20 21 22 23 "
    "24 26 28 2A 2C 2E 30 32 34 36 03";
constexpr auto perfArpPartParam8 = lows<37>(arpPartLows, {{0, 0x34, 0x00}});
// Here multi uses high byte 38 against 34 for performance, a distance of 4, while the common
// blocks 30 and 36 lie 6 apart. One high byte can't be derived from the other by a fixed offset.
constexpr auto multiArpPartParam8 = lows<37>(arpPartLows, {{0, 0x38, 0x00}});
// Each address here is the performance low plus 0x0D, for example 06 becomes 13 and 36 becomes 43.
// In voices this data shares block 30 with the common arpeggio leaves and so starts further up.
constexpr const char* voiceArpPartLows =
    "0D - - 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 21 27 2B 2C 29 2A 2D 2E 2F "
    "30 31 33 35 37 39 3B 3D 3F 41 43 -";
constexpr auto normalVoiceArpPartParam8 = lows<37>(voiceArpPartLows, {{0, 0x40, 0x30}});
constexpr auto drumVoiceArpPartParam8 = lows<37>(voiceArpPartLows, {{0, 0x46, 0x30}});
// Continues after low 36 of the 8-bit list, whose value takes 36 and 37.
constexpr auto perfArpPartParam16 = lows<5>("38 3A 3C 3E 40", {{0, 0x34, 0x00}});
constexpr auto multiArpPartParam16 = lows<5>("38 3A 3C 3E 40", {{0, 0x38, 0x00}});
// Follows the same 0x0D shift: 38 becomes 45 and 40 becomes 4D.
constexpr auto normalVoiceArpPartParam16 = lows<5>("45 47 49 4B 4D", {{0, 0x40, 0x30}});
constexpr auto drumVoiceArpPartParam16 = lows<5>("45 47 49 4B 4D", {{0, 0x46, 0x30}});

// --- part EQ ---
constexpr auto perfPartEqParam8 = lows<7>("31 33 35 37 38 39 3B", {{0, 0x31, 0x00}});
constexpr auto multiPartEqParam8 = lows<7>("31 33 35 37 38 39 3B", {{0, 0x37, 0x00}});
// All lows are four below the part ones, and they fall into the gap between 2B and 39 of the voice
// common list.
constexpr auto normalVoicePartEqParam8 = lows<7>("2D 2F 31 33 34 35 37", {{0, 0x40, 0x00}});
constexpr auto drumVoicePartEqParam8 = lows<7>("2D 2F 31 33 34 35 37", {{0, 0x46, 0x00}});

// --- voice ---
constexpr auto normalVoiceCommonParam8 = lows<93>(
    "18 19 - 1E 1E 1F 20 21 22 23 24 25 26 28 29 2A 2B 39 3A 3B 3C - - 40 41 42 43 44 45 46 47 48 49 4A "
    "4B 4C 4D - - 00 01 03 05 06 08 0A 0B 0D 0F 10 12 14 15 17 19 1A 1C 1E 1F 20 21 22 23 24 25 26 27 28 "
    "29 2A 2C 2D 2F 30 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F 40 41 42 43 44",
    {{0, 0x40, 0x00}, {39, 0x40, 0x06}});
// Leaf 39 starts a new block at mid 08, where the normal voice uses mid 06, and the lows begin
// again at 00. From leaf 57 on the drum voice has no addresses, but the dashes are needed to reach
// 93 entries.
constexpr auto drumVoiceCommonParam8 = lows<93>(
    "18 19 - 1E 1E 1F - 21 22 - - - - - - 2A 2B 39 3A 3B 3C - - 40 - - - - 42 43 - - - - - 44 45 47 48 "
    "00 01 03 05 06 08 0A 0B 0D 0F 10 12 14 15 17 19 1A 1C - - - - - - - - - - - - - - - - - - - - - - - "
    "- - - - - - - - - - - - -",
    {{0, 0x46, 0x00}, {39, 0x46, 0x08}});
// Leaves 0 to 83 use high byte 41 and leaves 84 to 136 use 42, with the lows starting over at 00.
// Leaves 22 to 27 share low 19 and leaves 28 to 30 share 1B, each a two-byte field.
constexpr auto normalVoiceElementParam8 = lows<137>(
    "00 01 02 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 17 18 19 19 19 19 19 19 1B 1B 1B 1D 1E "
    "20 21 22 23 25 26 27 28 29 2A 2B 2C 2D 2F 30 31 32 40 33 34 35 36 37 39 3B 3D 3F 41 42 43 45 46 47 "
    "48 49 4A 4B 4C 4D 4E 50 52 54 56 58 59 5A 5B 5C 5D 5E 00 01 03 05 06 07 0A 0C 0E 0F 10 11 12 13 15 "
    "17 19 1B 1D 1E 1F 20 21 22 23 24 25 26 27 28 2A 2C 2E 30 31 32 33 34 36 37 39 3A 3B 3C 3D 3E 3F 40 "
    "41 42 43 44 45",
    {{0, 0x41, 0x00}, {84, 0x42, 0x00}});
// One high byte is enough here, since the drum lows never start over. The dashes mark element
// leaves that drum voices don't address.
constexpr auto drumVoiceElementParam8 = lows<137>(
    "00 01 - 03 04 05 08 09 0A - - - - - - - - - 0B 0C 0E 0F - - - - - - - - - - - 10 11 - - 13 14 15 - "
    "- - - 19 - - - - - - - - - - - - - - - 1C 1D 1E - - - - - - - - - - - - - - - - - - - - - - 20 22 23 "
    "- 25 - - - - - - - - - - - - - - - - - - - - - - - - - - - - - 27 28 29 2B 2C 2E - - - - - - - - - - "
    "- -",
    {{0, 0x47, 0x00}});
// Two bytes at 03 and 04, the gap in the 8-bit normal element list between 02 and 05.
constexpr auto normalVoiceElementParam16 = lows<1>("03", {{0, 0x41, 0x00}});
// Placed differently from the normal voice: the two bytes at 06 and 07 sit between lows 05 and 08
// of the drum list.
constexpr auto drumVoiceElementParam16 = lows<1>("06", {{0, 0x47, 0x00}});
// Directly after low 4D of the normal common list.
constexpr auto normalVoiceInsParam8 = lows<1>("4E", {{0, 0x40, 0x00}});
// Sits at 46, between 45 and 47 of the drum common list.
constexpr auto drumVoiceInsParam8 = lows<1>("46", {{0, 0x46, 0x00}});
// Starts at 02 because the 16-bit value of this block occupies 00 and 01.
constexpr auto normalVoiceAuditionParam8 = lows<2>("02 03", {{0, 0x40, 0x07}});
constexpr auto drumVoiceAuditionParam8 = lows<2>("02 03", {{0, 0x46, 0x07}});
constexpr auto normalVoiceAuditionParam16 = lows<1>("00", {{0, 0x40, 0x07}});
constexpr auto drumVoiceAuditionParam16 = lows<1>("00", {{0, 0x46, 0x07}});

// --- additional model ---
constexpr auto addCommonParam8 = lows<7>("00 - - 00 - - -", {{0, 0x64, 0x03}, {3, 0x64, 0x01}});
// Leaf 3 goes to 64 00 00, while leaves 5 and 6 both go to 70 05 00 through the second run.
constexpr auto addPartParam8 = lows<9>("- - - 00 - 00 00 - -", {{0, 0x64, 0x00}, {5, 0x70, 0x05}});
constexpr auto addMultiParam8 = lows<6>("- 00 - - - -", {{0, 0x64, 0x04}});
constexpr auto addVoiceParam8 = lows<7>("00 01 02 - - - -", {{0, 0x65, 0x00}});
// One run per leaf, because here the leaves differ in the mid byte and not in the low one: 01 20
// 00 and 01 21 00.
constexpr auto addRemoteParam8 = lows<4>("00 00 - -", {{0, 0x01, 0x20}, {1, 0x01, 0x21}});
// All four leaves have the same address, 70 03 00, so the address alone can't say which of them
// changed.
constexpr auto addBypassParam8 = lows<4>("00 00 00 00", {{0, 0x70, 0x03}});
constexpr auto addTempoParam8 = lows<1>("00", {{0, 0x70, 0x07}});
// No leaf of this model has an address; the table exists with six empty entries so that lookups
// still meet the right length.
constexpr auto addPrfrmParam8 = none<6>();
constexpr auto addElementParam8 = none<1>();

// --- names ---
constexpr auto perfName = name<20>(0x30, 0x00, 0x00);
constexpr auto multiName = name<20>(0x36, 0x00, 0x00);
constexpr auto normalVoiceName = name<20>(0x40, 0x00, 0x00);
constexpr auto drumVoiceName = name<20>(0x46, 0x00, 0x00);
constexpr auto masterName = name<20>(0x33, 0x00, 0x00);
constexpr auto microTuningName = name<20>(0x00, 0x00, 0x00);
constexpr auto quickSetupName = name<8>(0x00, 0x00, 0x00);
constexpr auto remoteTemplateName = name<13>(0x01, 0x00, 0x00);
// Starts at 0D because the 13 template name characters end at 0C, and its own end at 18 leads up
// to the common leaves at 19 and 1A.
constexpr auto remoteVstiName = name<12>(0x01, 0x00, 0x0D);
// Begins at 09, after the nine characters of the id.
constexpr auto controllerParamName = name<15>(0x01, 0x00, 0x09);
// The nine characters of the id travel in one message to the block's first byte.
constexpr auto controllerParamId = name<1>(0x01, 0x00, 0x00);

// --- effect blocks ---
constexpr auto perfReverbParam16 = effect<21>(0x30, 0x01);
constexpr auto multiReverbParam16 = effect<21>(0x36, 0x01);
constexpr auto normalVoiceReverbParam16 = effect<21>(0x40, 0x01);
constexpr auto drumVoiceReverbParam16 = effect<21>(0x46, 0x01);
constexpr auto perfChorusParam16 = effect<21>(0x30, 0x02);
constexpr auto multiChorusParam16 = effect<21>(0x36, 0x02);
constexpr auto normalVoiceChorusParam16 = effect<21>(0x40, 0x02);
constexpr auto drumVoiceChorusParam16 = effect<21>(0x46, 0x02);
// Within one mode the effect blocks differ by mid byte: 01 reverb, 02 chorus, 03 insertion A, 04
// insertion B.
constexpr auto perfInsAParam16 = effect<21>(0x30, 0x03);
constexpr auto multiInsAParam16 = effect<21>(0x36, 0x03);
constexpr auto normalVoiceInsAParam16 = effect<21>(0x40, 0x03);
constexpr auto drumVoiceInsAParam16 = effect<21>(0x46, 0x03);
// A single table with high byte 00, so these insertion blocks have no separate performance, multi
// or voice version.
constexpr auto aDInsAParam16 = effect<21>(0x00, 0x03);
constexpr auto perfInsBParam16 = effect<21>(0x30, 0x04);
constexpr auto multiInsBParam16 = effect<21>(0x36, 0x04);
constexpr auto normalVoiceInsBParam16 = effect<21>(0x40, 0x04);
constexpr auto drumVoiceInsBParam16 = effect<21>(0x46, 0x04);
constexpr auto aDInsBParam16 = effect<21>(0x00, 0x04);
constexpr auto perfMasterEffectParam16 = effect<21>(0x30, 0x11);
constexpr auto multiMasterEffectParam16 = effect<21>(0x36, 0x11);
// Voices take their master effect from high byte 00, like their master EQ, so normal and drum
// voices use one table.
constexpr auto voiceMasterEffectParam16 = effect<21>(0x00, 0x21);
// The longer form has 37 leaves, which means 32 parameters instead of 16.
constexpr auto normalVoiceInsLParam16 = effect<37>(0x40, 0x05);
constexpr auto drumVoiceInsLParam16 = effect<37>(0x46, 0x05);

// --- data sizes ---
constexpr auto systemParam8Sizes = runs<53>("1 x48, 0 x5");
// Four bytes for one leaf, the reason the 8-bit system list skips from 01 to 06.
constexpr auto systemParam16Sizes = runs<1>("4");
// The first seven leaves take one byte; leaf 7 takes four, because it carries the switch set of
// all parts. At seven bits a byte that gives 28 bits, enough for the highest switch, bit 19.
constexpr auto multiAudioPartParam8Sizes = runs<8>("1 x7, 4");
// The 0 at leaf 7 matches the dash in the shared list of master EQ lows.
constexpr auto masterEqParam8Sizes = runs<18>("1 x7, 0, 1 x10");
constexpr auto masterEffectParam8Sizes = runs<1>("1");
constexpr auto quickSetupParam8Sizes = runs<4>("1 x4");
constexpr auto seqSetupParam8Sizes = runs<7>("1 x7");
constexpr auto remoteParam8Sizes = runs<5>("1 x5");
constexpr auto remoteCommonParam8Sizes = runs<2>("1 x2");
constexpr auto remoteControllerParam8Sizes = runs<2>("1 x2");
constexpr auto masterCommonParam8Sizes = runs<8>("1 x8");
constexpr auto masterZoneParam8Sizes = runs<33>("1 x33");
// Follows the performance addresses. Leaves such as 0 and 1 have size 1 here although multi has no
// address for them, so a nonzero size doesn't prove that a command exists.
constexpr auto multiCommonParam8Sizes = runs<41>("1 x26, 0 x2, 1 x2, 0, 1 x3, 0 x6, 1");
// Two leaves stand out: 13, the detune leaf, with two bytes, and 54, the insertion switch set,
// with four. The counts 13 + 1 + 40 + 1 + 3 make up the 58 leaves.
constexpr auto multiPartParam8Sizes = runs<58>("1 x13, 2, 1 x40, 4, 1 x3");
constexpr auto multiPartVoiceSizes = runs<3>("1 x3");
constexpr auto multiReverbParam8Sizes = runs<2>("1 x2");
constexpr auto multiChorusParam8Sizes = runs<3>("1 x3");
// Leaves 2 to 5 take two bytes each, which explains the lows 05, 07, 09 and 0B.
constexpr auto arpCommonParam8Sizes = runs<7>("1 x2, 2 x4, 1");
constexpr auto arpCommonParam16Sizes = runs<1>("2");
// The two-byte groups are leaves 15 to 17 and 26 to 35; the last leaf is a single byte again.
constexpr auto arpPartParam8Sizes = runs<37>("1 x15, 2 x3, 1 x8, 2 x10, 1");
constexpr auto arpPartParam16Sizes = runs<5>("2 x5");
// Leaves 0, 2 and 5 take two bytes. In the part list that covers 31 and 32, 35 and 36, and 39 and
// 3A.
constexpr auto multiPartEqParam8Sizes = runs<7>("2, 1, 2, 1 x2, 2, 1");
// The first two-byte leaf is 40, at lows 01 and 02 of the second block. Leaf 2, with no address in
// either voice type, has size 0.
constexpr auto voiceCommonParam8Sizes =
    runs<93>("1 x2, 0, 1 x18, 0 x2, 1 x17, 2, 1 x2, 2, 1 x2, 2, 1 x2, 2, 1 x2, "
             "2, 1 x2, 2, 1 x37");
// One list serves normal and drum voices, so sizes are given even for leaves that only the normal
// voice addresses.
constexpr auto voiceElementParam8Sizes =
    runs<137>("1 x22, 2 x9, 1 x24, 2 x4, 1 x13, 2 x5, 1 x8, 2, 1 x3, 2 x3, "
              "1 x5, 2 x5, 1 x11, 2 x4, 1 x4, 2, 1, 2, 1 x13");
constexpr auto voiceElementParam16Sizes = runs<1>("2");
constexpr auto insParam8Sizes = runs<1>("1");
constexpr auto voiceAuditionParam8Sizes = runs<2>("1 x2");
constexpr auto voiceAuditionParam16Sizes = runs<1>("2");
// Leaf 3 takes two bytes and has its own mid byte, 01, in the address list; leaf 2 has a size but
// no address.
constexpr auto addCommonParam8Sizes = runs<7>("1, 0, 1, 2, 0 x3");
constexpr auto addPartParam8Sizes = runs<9>("0 x2, 2 x2, 0, 2 x2, 0 x2");
constexpr auto addMultiParam8Sizes = runs<6>("0, 1, 0 x4");
constexpr auto addVoiceParam8Sizes = runs<7>("1 x3, 0 x4");
constexpr auto addRemoteParam8Sizes = runs<4>("1 x2, 0 x2");
constexpr auto addBypassParam8Sizes = runs<4>("1 x4");
constexpr auto addTempoParam8Sizes = runs<1>("1");
constexpr auto addElementParam8Sizes = runs<1>("0");
constexpr auto microTuningParam8Sizes = runs<12>("2 x12");
// Leaf 1, the type, takes lows 00 and 01, leaf 4 the single byte 02, and the sixteen parameters
// two bytes each from 03 on. These sizes explain the steps in effect.
constexpr auto effectParam16Sizes = runs<21>("0, 2, 0, 0, 1, 2 x16");
constexpr auto insLParam16Sizes = runs<37>("0, 2, 0, 0, 1, 2 x32");

// N is deduced from the argument, so the stored count can't disagree with the array. The tables
// passed in are namespace-scope constants, so their arrays last as long as the program.
template <unsigned short N> constexpr SysExAddrTable addr(const Entries<N>& entries)
{
    return SysExAddrTable{N, entries.at};
}

template <unsigned short N> constexpr SysExSpecTable spec(const Sizes<N>& sizes)
{
    return SysExSpecTable{N, sizes.at};
}

} // namespace sys_ex_address_tables

// A const object at namespace scope is local to its file unless an extern declaration was seen
// first, so a new export also needs its declaration in the header.
const SysExAddrTable sysExSystemParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::systemParam8);
const SysExAddrTable sysExSystemParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::systemParam16);
const SysExAddrTable sysExVoiceAudioPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::voiceAudioPartParam8);
// The three master EQ tables that follow are separate objects over different triples, though all
// come from the one list of lows.
const SysExAddrTable sysExVoiceMasterEqParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::voiceMasterEqParam8);
const SysExAddrTable sysExPerfMasterEqParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfMasterEqParam8);
const SysExAddrTable sysExMultiMasterEqParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiMasterEqParam8);
const SysExAddrTable sysExVoiceMasterEffectParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::voiceMasterEffectParam8);
const SysExAddrTable sysExPerfMasterEffectParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfMasterEffectParam8);
const SysExAddrTable sysExMultiMasterEffectParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiMasterEffectParam8);
const SysExAddrTable sysExSystemQuickSetupParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::systemQuickSetupParam8);
const SysExAddrTable sysExSystemSeqSetupParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::systemSeqSetupParam8);
const SysExAddrTable sysExSystemRemoteParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::systemRemoteParam8);
const SysExAddrTable sysExRemoteCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::remoteCommonParam8);
const SysExAddrTable sysExRemoteControllerParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::remoteControllerParam8);
const SysExAddrTable sysExMasterCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::masterCommonParam8);
const SysExAddrTable sysExMasterZoneParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::masterZoneParam8);
const SysExAddrTable sysExPerfCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfCommonParam8);
const SysExAddrTable sysExMultiCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiCommonParam8);
const SysExAddrTable sysExPerfPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfPartParam8);
const SysExAddrTable sysExMultiPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiPartParam8);
// Kept apart from the part parameters of the same block, so its leaves count from 0 to 2 on their
// own.
const SysExAddrTable sysExPerfPartVoiceAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfPartVoice);
const SysExAddrTable sysExMultiPartVoiceAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiPartVoice);
const SysExAddrTable sysExPerfAudioPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfAudioPartParam8);
const SysExAddrTable sysExMultiAudioPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiAudioPartParam8);
const SysExAddrTable sysExPerfReverbParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfReverbParam8);
const SysExAddrTable sysExMultiReverbParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiReverbParam8);
const SysExAddrTable sysExNormalVoiceReverbParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceReverbParam8);
const SysExAddrTable sysExDrumVoiceReverbParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceReverbParam8);
const SysExAddrTable sysExPerfChorusParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfChorusParam8);
const SysExAddrTable sysExMultiChorusParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiChorusParam8);
const SysExAddrTable sysExNormalVoiceChorusParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceChorusParam8);
const SysExAddrTable sysExDrumVoiceChorusParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceChorusParam8);
const SysExAddrTable sysExPerfArpCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfArpCommonParam8);
const SysExAddrTable sysExMultiArpCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiArpCommonParam8);
// Has the full seven entries although a single one is addressable, so it can stand beside the
// performance and multi tables under one size table.
const SysExAddrTable sysExNormalVoiceArpCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceArpCommonParam8);
const SysExAddrTable sysExDrumVoiceArpCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceArpCommonParam8);
const SysExAddrTable sysExPerfArpCommonParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfArpCommonParam16);
const SysExAddrTable sysExMultiArpCommonParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiArpCommonParam16);
const SysExAddrTable sysExNormalVoiceArpCommonParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceArpCommonParam16);
const SysExAddrTable sysExDrumVoiceArpCommonParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceArpCommonParam16);
const SysExAddrTable sysExPerfArpPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfArpPartParam8);
const SysExAddrTable sysExMultiArpPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiArpPartParam8);
const SysExAddrTable sysExNormalVoiceArpPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceArpPartParam8);
const SysExAddrTable sysExDrumVoiceArpPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceArpPartParam8);
const SysExAddrTable sysExPerfArpPartParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfArpPartParam16);
const SysExAddrTable sysExMultiArpPartParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiArpPartParam16);
const SysExAddrTable sysExNormalVoiceArpPartParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceArpPartParam16);
const SysExAddrTable sysExDrumVoiceArpPartParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceArpPartParam16);
const SysExAddrTable sysExPerfPartEqParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfPartEqParam8);
const SysExAddrTable sysExMultiPartEqParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiPartEqParam8);
const SysExAddrTable sysExNormalVoicePartEqParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoicePartEqParam8);
const SysExAddrTable sysExDrumVoicePartEqParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoicePartEqParam8);
const SysExAddrTable sysExNormalVoiceCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceCommonParam8);
const SysExAddrTable sysExDrumVoiceCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceCommonParam8);
// The normal and drum element tables have equal length on purpose of indexing: leaf n means the
// same parameter position in both, whether or not it has an address.
const SysExAddrTable sysExNormalVoiceElementParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceElementParam8);
const SysExAddrTable sysExDrumVoiceElementParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceElementParam8);
const SysExAddrTable sysExNormalVoiceElementParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceElementParam16);
const SysExAddrTable sysExDrumVoiceElementParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceElementParam16);
const SysExAddrTable sysExNormalVoiceInsParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceInsParam8);
const SysExAddrTable sysExDrumVoiceInsParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceInsParam8);
const SysExAddrTable sysExNormalVoiceAuditionParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceAuditionParam8);
const SysExAddrTable sysExDrumVoiceAuditionParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceAuditionParam8);
const SysExAddrTable sysExNormalVoiceAuditionParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceAuditionParam16);
const SysExAddrTable sysExDrumVoiceAuditionParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceAuditionParam16);
const SysExAddrTable sysExAddCommonParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::addCommonParam8);
const SysExAddrTable sysExAddPartParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::addPartParam8);
const SysExAddrTable sysExAddMultiParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::addMultiParam8);
const SysExAddrTable sysExAddVoiceParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::addVoiceParam8);
const SysExAddrTable sysExAddRemoteParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::addRemoteParam8);
const SysExAddrTable sysExAddBypassParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::addBypassParam8);
const SysExAddrTable sysExAddTempoParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::addTempoParam8);
// Has no size table among the exports below, and with no addresses there is nothing whose size
// would be needed.
const SysExAddrTable sysExAddPrfrmParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::addPrfrmParam8);
const SysExAddrTable sysExAddElementParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::addElementParam8);
// The name tables have no size tables either, since each character has its own address and takes
// one byte.
const SysExAddrTable sysExPerfNameAddrTable = sys_ex_address_tables::addr(sys_ex_address_tables::perfName);
const SysExAddrTable sysExMultiNameAddrTable = sys_ex_address_tables::addr(sys_ex_address_tables::multiName);
const SysExAddrTable sysExNormalVoiceNameAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceName);
const SysExAddrTable sysExDrumVoiceNameAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceName);
const SysExAddrTable sysExMasterNameAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::masterName);
// Holds the same kind of triples as the quick setup name, starting at 00 00 00 as well; a caller
// has to know which name it is sending.
const SysExAddrTable sysExMicroTuningNameAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::microTuningName);
const SysExAddrTable sysExQuickSetupNameAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::quickSetupName);
const SysExAddrTable sysExRemoteTemplateNameAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::remoteTemplateName);
const SysExAddrTable sysExRemoteVstiNameAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::remoteVstiName);
const SysExAddrTable sysExControllerParamNameAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::controllerParamName);
const SysExAddrTable sysExControllerParamIdAddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::controllerParamId);
const SysExAddrTable sysExSystemMicroTuningParam8AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::systemMicroTuningParam8);
const SysExAddrTable sysExPerfReverbParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfReverbParam16);
const SysExAddrTable sysExMultiReverbParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiReverbParam16);
const SysExAddrTable sysExNormalVoiceReverbParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceReverbParam16);
const SysExAddrTable sysExDrumVoiceReverbParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceReverbParam16);
const SysExAddrTable sysExPerfChorusParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfChorusParam16);
const SysExAddrTable sysExMultiChorusParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiChorusParam16);
const SysExAddrTable sysExNormalVoiceChorusParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceChorusParam16);
const SysExAddrTable sysExDrumVoiceChorusParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceChorusParam16);
const SysExAddrTable sysExPerfInsAParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfInsAParam16);
const SysExAddrTable sysExMultiInsAParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiInsAParam16);
const SysExAddrTable sysExNormalVoiceInsAParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceInsAParam16);
const SysExAddrTable sysExDrumVoiceInsAParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceInsAParam16);
const SysExAddrTable sysExADInsAParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::aDInsAParam16);
const SysExAddrTable sysExPerfInsBParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfInsBParam16);
const SysExAddrTable sysExMultiInsBParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiInsBParam16);
const SysExAddrTable sysExNormalVoiceInsBParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceInsBParam16);
const SysExAddrTable sysExDrumVoiceInsBParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceInsBParam16);
const SysExAddrTable sysExADInsBParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::aDInsBParam16);
const SysExAddrTable sysExPerfMasterEffectParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::perfMasterEffectParam16);
const SysExAddrTable sysExMultiMasterEffectParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::multiMasterEffectParam16);
const SysExAddrTable sysExVoiceMasterEffectParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::voiceMasterEffectParam16);
// This pair has 37 entries and must go with the long insertion size table, not with the 21-entry
// one.
const SysExAddrTable sysExNormalVoiceInsLParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::normalVoiceInsLParam16);
const SysExAddrTable sysExDrumVoiceInsLParam16AddrTable =
    sys_ex_address_tables::addr(sys_ex_address_tables::drumVoiceInsLParam16);

// From here on come the sizes. A size table has to be paired with an address table of the same
// leaf count, and nothing in this code checks that the two match.
const SysExSpecTable sysExSystemParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::systemParam8Sizes);
const SysExSpecTable sysExSystemParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::systemParam16Sizes);
// Also fits the voice audio part addresses, which have eight leaves too; the four-byte size of
// leaf 7 finds no address there.
const SysExSpecTable sysExMultiAudioPartParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::multiAudioPartParam8Sizes);
const SysExSpecTable sysExMasterEqParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::masterEqParam8Sizes);
const SysExSpecTable sysExMasterEffectParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::masterEffectParam8Sizes);
const SysExSpecTable sysExQuickSetupParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::quickSetupParam8Sizes);
const SysExSpecTable sysExSeqSetupParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::seqSetupParam8Sizes);
const SysExSpecTable sysExRemoteParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::remoteParam8Sizes);
const SysExSpecTable sysExRemoteCommonParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::remoteCommonParam8Sizes);
const SysExSpecTable sysExRemoteControllerParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::remoteControllerParam8Sizes);
const SysExSpecTable sysExMasterCommonParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::masterCommonParam8Sizes);
const SysExSpecTable sysExMasterZoneParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::masterZoneParam8Sizes);
const SysExSpecTable sysExMultiCommonParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::multiCommonParam8Sizes);
const SysExSpecTable sysExMultiPartParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::multiPartParam8Sizes);
const SysExSpecTable sysExMultiPartVoiceSpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::multiPartVoiceSizes);
const SysExSpecTable sysExMultiReverbParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::multiReverbParam8Sizes);
const SysExSpecTable sysExMultiChorusParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::multiChorusParam8Sizes);
const SysExSpecTable sysExArpCommonParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::arpCommonParam8Sizes);
const SysExSpecTable sysExArpCommonParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::arpCommonParam16Sizes);
const SysExSpecTable sysExArpPartParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::arpPartParam8Sizes);
const SysExSpecTable sysExArpPartParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::arpPartParam16Sizes);
const SysExSpecTable sysExMultiPartEqParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::multiPartEqParam8Sizes);
// Describes both the normal and the drum common leaves, so a changed size affects both voice
// types.
const SysExSpecTable sysExVoiceCommonParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::voiceCommonParam8Sizes);
const SysExSpecTable sysExVoiceElementParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::voiceElementParam8Sizes);
const SysExSpecTable sysExVoiceElementParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::voiceElementParam16Sizes);
const SysExSpecTable sysExInsParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::insParam8Sizes);
const SysExSpecTable sysExVoiceAuditionParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::voiceAuditionParam8Sizes);
const SysExSpecTable sysExVoiceAuditionParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::voiceAuditionParam16Sizes);
const SysExSpecTable sysExAddCommonParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::addCommonParam8Sizes);
const SysExSpecTable sysExAddPartParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::addPartParam8Sizes);
const SysExSpecTable sysExAddMultiParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::addMultiParam8Sizes);
const SysExSpecTable sysExAddVoiceParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::addVoiceParam8Sizes);
const SysExSpecTable sysExAddRemoteParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::addRemoteParam8Sizes);
const SysExSpecTable sysExAddBypassParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::addBypassParam8Sizes);
const SysExSpecTable sysExAddTempoParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::addTempoParam8Sizes);
const SysExSpecTable sysExAddElementParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::addElementParam8Sizes);
const SysExSpecTable sysExMicroTuningParam8SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::microTuningParam8Sizes);
// The exports from here to the master effect one all wrap the same array of 21 sizes, so an edit
// to that array changes reverb, chorus, the insertion blocks and the master effect at once.
const SysExSpecTable sysExMultiReverbParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::effectParam16Sizes);
const SysExSpecTable sysExMultiChorusParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::effectParam16Sizes);
const SysExSpecTable sysExMultiInsAParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::effectParam16Sizes);
const SysExSpecTable sysExADInsAParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::effectParam16Sizes);
const SysExSpecTable sysExMultiInsBParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::effectParam16Sizes);
const SysExSpecTable sysExADInsBParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::effectParam16Sizes);
const SysExSpecTable sysExMasterEffectParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::effectParam16Sizes);
// The one effect size table with its own array, because it needs 37 entries.
const SysExSpecTable sysExInsLParam16SpecTable =
    sys_ex_address_tables::spec(sys_ex_address_tables::insLParam16Sizes);

} // namespace CMA
