// Voices of the older family (Brindle) and its single model (Wendle), and the older effect setters.
#include <algorithm>
#include <array>
#include <cstring>

#include "VoiceRecords.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "contsrv/Server.h"
#include "convert/BrindleStructures.h"
#include "convert/ContentConverter.h"
#include "convert/EffectConverter.h"

namespace ContSrv
{

using VoiceRecords::appendRecord;

namespace older_voice_conversion
{

// Joins a value split over two bytes: bit 0 of byte a becomes bit 7, and the low 7 bits of byte
// a+1 fill the rest. Bytes 1 and 5 give 128 + 5 = 133. The other bits of both bytes are dropped,
// so the result spans 0-255.
unsigned char pair(const unsigned char* s, unsigned int a)
{
    return static_cast<unsigned char>(((s[a] & 1) << 7) | (s[a + 1] & 127));
}

// Joins two 7-bit bytes, high one first, into a 14-bit number from 0 to 16383; bit 7 of both is
// ignored. Bytes 13 and 122 give 13 * 128 + 122 = 1786.
unsigned short word(const unsigned char* s, unsigned int a)
{
    return static_cast<unsigned short>(((s[a] & 127) << 7) | (s[a + 1] & 127));
}

// The low 8 bits of (byte a << 7) | (byte a+1 & 127).
unsigned char low8(const unsigned char* s, unsigned int a)
{
    // The cast drops everything above bit 7, so of byte a just bit 0 counts: bytes 3 and 5 give
    // 389, stored as 133.
    return static_cast<unsigned char>((s[a] << 7) | (s[a + 1] & 127));
}

// EQ gains of 0 mean the centre here.
unsigned char gain(unsigned char value)
{
    return value == 0 ? 64 : value;
}

// ---- Known rows of the preset maps
// ---------------------------------------------------------------------------
//
// The maps between the older models' preset lists and this model's are the instrument maker's; only these
// rows are known. PLACEHOLDER: every other entry answers ConvertTableUnknown until the full lists are
// supplied. The voice conversion treats an unknown waveform like one beyond the older list (element off on
// waveform 1) and an unknown arpeggio type like an unknown word (0).
struct MapRow
{
    // Index into the finished map, so it must stay below that map's size N. The maps are built at
    // compile time, where an index beyond the array stops the build.
    unsigned short older;
    unsigned short value;
};
// Several older numbers may share one value (1 and 2 both give 24), so the map cannot be read
// backwards. Value 0 is a real answer here and cannot double as the mark for an unknown entry.
constexpr MapRow knownWaves[] = {{0, 0}, {1, 24}, {2, 24}, {3, 26}, {4, 32}, {5, 38}, {1935, 2763}};
constexpr MapRow knownArpeggios[] = {{0, 6126}, {1, 6127}, {2, 6129}, {1786, 6463}};

// Spreads the sparse rows over a full table of N entries, so that a lookup is one index. R is
// deduced from the row array; if two rows named the same older number, the later one would win.
template <std::size_t N, std::size_t R>
constexpr std::array<unsigned short, N> makeMap(const MapRow (&rows)[R])
{
    std::array<unsigned short, N> map{};
    // Needed before the rows go in: the zeroes of a fresh array would otherwise read as valid
    // mappings to number 0.
    map.fill(ConvertTableUnknown);
    for (const MapRow& row : rows)
        map[row.older] = row.value;
    return map;
}
constexpr auto waveMap = makeMap<WaveConvertTableSum>(knownWaves);
constexpr auto arpeggioMap = makeMap<ArpeggioConvertTableSum>(knownArpeggios);

// ---- Effects
// -------------------------------------------------------------------------------------------------

template <class Params> void setOlderEffect(Params& params, const unsigned char* s)
{
    (void)params.set(s[0], CMA::EffectLeaf_Msb, false);
    (void)params.set(s[1], CMA::EffectLeaf_Lsb, true);
    (void)params.set(0, CMA::EffectLeaf_Preset, false);
    // The type bytes and the preset go in before this loop, the parameters after them. Keep that
    // order when adding a leaf.
    for (unsigned short k = 0; k < EffectConverter::NumOfParameter; ++k)
    {
        // The parameters follow the two type bytes as byte pairs: k = 0 reads bytes 2 and 3, k = 3
        // reads bytes 8 and 9.
        const unsigned int at = 2u + 2u * k;
        const unsigned short value = static_cast<unsigned short>(((s[at] & 127) << 7) | (s[at + 1] & 127));
        (void)params.set(value, static_cast<unsigned short>(CMA::EffectLeaf_FirstParameter + k), false);
    }
}

// ---- Voice layouts
// -------------------------------------------------------------------------------------------

// Where the parts of an older voice lie.
struct VoiceLayout
{
    // The fields are byte offsets from the start of the voice structure. This one points at a
    // single byte, the others at the first byte of a block.
    unsigned short insertionConnect;
    unsigned short reverb;
    unsigned short chorus;
    unsigned short insertionA;
    unsigned short insertionB;
    // First byte of element or key 0; record i starts at elements + i * Element::Size, so the
    // stride comes from the voice's element type and not from the layout.
    unsigned short elements;
};
// The blocks lie back to back, which helps to check an offset: reverb 103 + 36 bytes = chorus 139,
// + 37 = insertion A 176, + 34 = insertion B 210, + 34 = 244, where the controller sets begin.
constexpr VoiceLayout normalLayout{99, 103, 139, 176, 210, 312};
// The effect blocks have the same sizes and order as in the normal layout but start 9 bytes
// earlier. Insertion B ends at 235, the offset of the drum controller sets, whose 30 bytes run up
// to the keys at 265.
constexpr VoiceLayout drumLayout{90, 94, 130, 167, 201, 265};

// Declared without a body, so convertVoice does not compile for a voice structure that has no
// specialisation below. A new voice type needs its element type and its layout here.
template <class Voice> struct VoiceTraits;
template <> struct VoiceTraits<FDH_BRN_VOICE>
{
    using Element = BRN_VOICE_ELE;
    static constexpr VoiceLayout layout = normalLayout;
};
// The single model shares the normal layout up to the elements; its own element type supplies the
// different record size and selects the setter overload with the shifted offsets.
template <> struct VoiceTraits<FDH_WDE_VOICE>
{
    using Element = WDE_VOICE_ELE;
    static constexpr VoiceLayout layout = normalLayout;
};
template <> struct VoiceTraits<FDH_BRN_DRUM>
{
    using Element = BRN_DRUM_KEY;
    static constexpr VoiceLayout layout = drumLayout;
};

// ---- Common
// --------------------------------------------------------------------------------------------------

template <class Params> void setCategoryAndKnobs(Params& params, const unsigned char* s)
{
    // Two source bytes come back as one packed word: the low byte goes to leaf 0, the high byte to
    // leaf 1. A result of 0x0302 sets leaf 0 to 2 and leaf 1 to 3.
    const unsigned short category = ContentConverter::getVoiceCategory(s[12], s[13]);
    (void)params.set(static_cast<unsigned char>(category & 0xFF), 0, false);
    (void)params.set(static_cast<unsigned char>(category >> 8), 1, false);
    (void)params.set(0, 3, false);
    (void)params.set(getBrindleKnobFunctionNumber(s[52]), 4, false);
}

// Six controller sets of 5 bytes (source, destination in two bytes, depth, one byte not read) onto leaves
// 39-56.
template <class Params> void setControllerSets(Params& params, const unsigned char* s, unsigned int at)
{
    // Set k reads bytes at + 5k to at + 5k + 3 and fills leaves 39 + 3k to 41 + 3k. The last set,
    // k = 5, starts at at + 25 and ends on leaf 56.
    for (unsigned short set = 0; set < 6; ++set)
    {
        const unsigned char* record = s + at + 5u * set;
        const auto leaf = static_cast<unsigned short>(39 + 3 * set);
        (void)params.set(record[0], leaf, false);
        (void)params.set(getControllerDestination(record[1], record[2]),
                         static_cast<unsigned short>(leaf + 1), false);
        (void)params.set(record[3], static_cast<unsigned short>(leaf + 2), false);
    }
}

// Fills the common block of a normal voice for both the older family and the single model. Leaves
// without a source byte get constants, the others come from offset tables or from straight runs of
// bytes. Leaves 37 and 38 are not set here and keep what the initialisation gave them.
void setNormalCommon(CMA::VoiceParameterModel& voice, const unsigned char* s)
{
    auto& params = voice.common.param8;
    (void)voice.common.type.set(0, false);
    setCategoryAndKnobs(params, s);
    (void)params.set(s[53], 5, false);
    (void)params.set(64, 6, false);
    // Entry i is the source byte of leaf 7 + i, so position matters: the 12 entries fill leaves
    // 7-18. The source order differs from the leaf order: leaf 7 reads byte 73 and leaf 8 byte 55.
    static constexpr unsigned short envelope[] = {73, 55, 56, 74, 57, 58, 59, 61, 71, 72, 62, 63};
    for (unsigned short i = 0; i < std::size(envelope); ++i)
        (void)params.set(s[envelope[i]], static_cast<unsigned short>(7 + i), false);
    // Leaves 19-22 have no source byte here and take fixed values, which fills the gap between the
    // two tables.
    for (unsigned short leaf : {19, 20, 21})
        (void)params.set(1, leaf, false);
    (void)params.set(8, 22, false);
    // Entry i is the source byte of leaf 23 + i, 14 entries for leaves 23-36. Bytes 97 and 98 are
    // out of sequence: they land on leaves 27 and 34.
    static constexpr unsigned short play[] = {83, 84, 85, 86, 97, 87, 88, 89, 90, 91, 92, 98, 93, 94};
    for (unsigned short i = 0; i < std::size(play); ++i)
        (void)params.set(s[play[i]], static_cast<unsigned short>(23 + i), false);
    // The six sets take bytes 244-273, directly behind insertion B and in front of the run that
    // starts at 274.
    setControllerSets(params, s, 244);
    for (unsigned short i = 0; i < 10; ++i)
        (void)params.set(s[274 + i], static_cast<unsigned short>(57 + i), false);
    (void)params.set(0, 67, false);
    // Three records of 3 bytes from 284, of which the third byte is not read. The first is moved
    // up by 64, so a stored 0 becomes 64 and a stored 255 wraps to 63. For set 1, bytes 287 and
    // 288 go to leaves 70 and 71.
    for (unsigned short set = 0; set < 3; ++set)
    {
        const unsigned int at = 284u + 3u * set;
        (void)params.set(static_cast<unsigned char>(s[at] + 64), static_cast<unsigned short>(68 + 2 * set),
                         false);
        (void)params.set(s[at + 1], static_cast<unsigned short>(69 + 2 * set), false);
    }
    // Bytes 293-311 go to leaves 74-92; the run ends just before the first element at 312.
    for (unsigned short i = 0; i < 19; ++i)
        (void)params.set(s[293 + i], static_cast<unsigned short>(74 + i), false);
}

// ---- Elements
// ------------------------------------------------------------------------------------------------

// How an element leaf gets its value; `at` is the older family's offset (or the constant).
enum class From : unsigned char
{
    // The byte at the row's offset, unchanged.
    Byte,
    // Two bytes starting at the offset; normal elements join them with pair(), drum keys with
    // low8().
    Pair,
    // `at` is the value itself and no byte is read, except on leaves 32 and 40 of the single
    // model, which do have a source byte there.
    Const,
    // Six leaves, 22-27, unpack bits 0-5; leaf 24 takes bit 2.
    Bits25,     // bit (leaf - 22) of byte 25
    // Three leaves, 28-30, unpack bits 0-2.
    Bits27,     // bit (leaf - 28) of byte 27
    DelayTempo, // byte - 5
    Output,     // output select rule
    Gain,       // byte, 0 becoming 64
    // The byte is read like a plain one, but the element loop writes the copy that applyFegRule
    // has adjusted.
    FegTime,    // byte, then the FEG rule
};

// One row per element leaf, found by position: the row's index in elementRows is the leaf number.
// The offset fits a byte because the highest one, 158, is below 256.
struct ElementRow
{
    From from;
    unsigned char at;
};

// Element leaves 3-136 of the older family. The single model has two more bytes, the half damper switch at 29
// and the AEG sustain time at 60: its offsets are one higher from 29 and two higher from 59 (see singleAt).
constexpr ElementRow elementRows[137] = {
    {From::Const, 0},       {From::Const, 0},     {From::Const, 0}, // 0-2: waveform rule, group
    {From::Byte, 5},        {From::Byte, 6},      {From::Byte, 7},      {From::Byte, 8},
    {From::Byte, 9},        {From::Byte, 10},     {From::Byte, 11},     {From::Const, 0},
    {From::Byte, 12},       {From::Byte, 13},     {From::Byte, 14},     {From::Byte, 15},
    {From::Byte, 16},       {From::Byte, 17},     {From::Byte, 18},     {From::Byte, 19},
    {From::Byte, 20},       {From::Byte, 22},     {From::Output, 23},   {From::Bits25, 25},
    {From::Bits25, 25},     {From::Bits25, 25},   {From::Bits25, 25},   {From::Bits25, 25},
    {From::Bits25, 25},     {From::Bits27, 27},   {From::Bits27, 27},   {From::Bits27, 27},
    {From::DelayTempo, 28}, {From::Const, 0},     {From::Byte, 29},     {From::Byte, 30},
    {From::Const, 0},       {From::Byte, 31},     {From::Byte, 33},     {From::Byte, 34},
    {From::Byte, 35},       {From::Const, 127},   {From::Byte, 36},     {From::Byte, 37},
    {From::Byte, 38},       {From::Byte, 39},     {From::Byte, 40},     {From::Byte, 42},
    {From::Byte, 43},       {From::Byte, 57},     {From::Byte, 58},     {From::Const, 64},
    {From::Byte, 45},       {From::Byte, 46},     {From::Byte, 47},     {From::Byte, 48}, // 51-54
    {From::Pair, 49},       {From::Pair, 51},     {From::Pair, 53},     {From::Pair, 55},
    {From::Byte, 44},       {From::Byte, 59},     {From::Byte, 60},     {From::Byte, 61}, // 59-62
    {From::Byte, 63},       {From::Byte, 84},     {From::Byte, 85},     {From::Byte, 88},
    {From::Byte, 64},       {From::Byte, 65},     {From::Byte, 66},     {From::Byte, 67}, // 67-70
    {From::Byte, 68},       {From::Pair, 69},     {From::Pair, 71},     {From::Pair, 73},
    {From::Pair, 75},       {From::Pair, 77},     {From::Byte, 79},     {From::Byte, 80}, // 75-78
    {From::Byte, 81},       {From::Byte, 82},     {From::Byte, 83},     {From::Byte, 86},
    {From::Byte, 87},       {From::Byte, 89},     {From::Pair, 90},     {From::Byte, 92}, // 83-86
    {From::Byte, 94},       {From::Byte, 95},     {From::Pair, 96},     {From::Pair, 99},
    {From::Pair, 101},      {From::FegTime, 103}, {From::FegTime, 104}, {From::FegTime, 105}, // 91-94
    {From::FegTime, 106},   {From::Byte, 107},    {From::Pair, 108},    {From::Pair, 110},
    {From::Pair, 112},      {From::Pair, 114},    {From::Pair, 116},    {From::Byte, 118}, // 99-102
    {From::Byte, 119},      {From::Byte, 120},    {From::Byte, 121},    {From::Byte, 122},
    {From::Byte, 137},      {From::Byte, 138},    {From::Byte, 124},    {From::Byte, 125}, // 107-110
    {From::Byte, 126},      {From::Byte, 127},    {From::Pair, 128},    {From::Pair, 130},
    {From::Pair, 132},      {From::Pair, 134},    {From::Byte, 123},    {From::Byte, 136}, // 115-118
    {From::Byte, 139},      {From::Byte, 140},    {From::Pair, 141},    {From::Gain, 143},
    {From::Pair, 144},      {From::Gain, 146},    {From::Byte, 147},    {From::Byte, 148}, // 123-126
    {From::Byte, 149},      {From::Byte, 150},    {From::Byte, 151},    {From::Byte, 152},
    {From::Byte, 153},      {From::Byte, 154},    {From::Byte, 155},    {From::Byte, 156}, // 131-134
    {From::Byte, 157},      {From::Byte, 158},
};

// The table is positional, so one row added or lost would move the later leaves onto wrong bytes.
// These checks pin rows along its length. A row too few would still compile, leaving a zero row at
// the end, but then the check on leaf 136 fails.
static_assert(elementRows[21].from == From::Output && elementRows[31].from == From::DelayTempo);
static_assert(elementRows[40].at == 127 && elementRows[50].at == 64 && elementRows[51].at == 45);
static_assert(elementRows[58].at == 55 && elementRows[59].at == 44 && elementRows[67].at == 64);
static_assert(elementRows[76].at == 77 && elementRows[84].at == 89 && elementRows[92].at == 103);
static_assert(elementRows[101].at == 116 && elementRows[107].at == 137 && elementRows[117].at == 123);
static_assert(elementRows[122].from == From::Gain && elementRows[125].at == 147 &&
              elementRows[136].at == 158);

// Turns an older-family offset into the single model's: 28 stays 28, 29 becomes 30, 58 becomes 59,
// 59 becomes 61 and 158 becomes 160. Bytes 29 and 60 are thereby skipped, being the two that the
// older family lacks.
constexpr unsigned short singleAt(unsigned short leaf, unsigned short at)
{
    // Leaf 32 is a constant in the table and has no older offset to shift, so its byte is named
    // directly. Leaf 40, the other extra byte, is handled by the caller.
    if (leaf == 32)
        return 29; // half damper switch
    return static_cast<unsigned short>(at >= 59 ? at + 2 : at >= 29 ? at + 1 : at);
}

// First of the four time leaves 92-95; FegLevelLeaf is the first of the five level leaves 97-101.
// Leaf 96 lies between them and is converted as a plain byte.
constexpr unsigned short FegTimeLeaf = 92;
constexpr unsigned short FegLevelLeaf = 97;

// The FEG rule: with the first time 0, a segment between two equal levels takes no time.
void applyFegRule(unsigned char (&t)[4], const unsigned char (&l)[5])
{
    // Nothing changes when the first time is not 0 or when the five levels are all equal. This is
    // the one place where the fifth level counts.
    if (t[0] != 0 || std::all_of(l, l + 5, [&](unsigned char v) { return v == l[0]; }))
        return;
    // t[i] belongs to the step from l[i - 1] to l[i], so equal first levels clear t[1].
    if (l[0] == l[1])
        t[1] = 0;
    // Equal levels are not enough here: the step before must be flat too, or the level must be 0.
    // Levels 100, 0, 0 clear t[2]; levels 100, 128, 128 keep it.
    if (l[1] == l[2] && (l[0] == l[1] || l[1] == 0))
        t[2] = 0;
    // Cleared in two cases: the first four levels are equal, or the levels move twice and then
    // rest at 0. Levels 10, 20, 0, 0 clear t[3]; levels 10, 0, 0, 0 keep it, since there the
    // second step is already flat.
    if (l[2] == l[3] && ((l[0] == l[1] && l[1] == l[2]) || (l[0] != l[1] && l[2] == 0 && l[1] != l[2])))
        t[3] = 0;
}

// Two groups of four leaves, 51-54 and 109-112, which the element loop writes under a different
// correct type.
bool isBreakPoint(unsigned short leaf)
{
    return (leaf >= 51 && leaf <= 54) || (leaf >= 109 && leaf <= 112);
}

// Leaf index within param16, not param8: waveform numbers such as 2763 do not fit a byte.
constexpr unsigned short Element16_WaveNumber = 0;

// Converts one element record onto a node. Waveform, switch, bank and element number come first,
// then leaves 3-136 by table; `single` picks the single model's offsets. The record must reach
// byte 158, or byte 160 for the single model, because nothing in here checks its length.
void setNormalElement(CMA::VoiceParameterModel::ElementNode& node, unsigned short index,
                      const unsigned char* s, bool single, unsigned short userWaveformSum)
{
    auto& params = node.param8;
    // Offset of a leaf's source byte in the model being converted. The result means something just
    // for rows that hold an offset, not for constants.
    auto at = [single](unsigned short leaf) -> unsigned short
    {
        const unsigned short older = elementRows[leaf].at;
        return single ? singleAt(leaf, older) : older;
    };
    // Reads one leaf's value from the record without touching the node, so that the FEG leaves can
    // be fetched ahead of the main loop.
    auto value = [&](unsigned short leaf) -> unsigned char
    {
        const ElementRow& row = elementRows[leaf];
        // The single model stores leaves 32 and 40, so for these two the constant is passed over
        // and the default case below reads their byte.
        if (row.from == From::Const && !(single && (leaf == 32 || leaf == 40)))
            return row.at;
        // The older family never gets here with leaf 40, as its constant 127 was returned above.
        const unsigned short o = leaf == 40 ? 60 : at(leaf); // single model: sustain time byte
        // Bytes 23, 25, 27 and 28 are written out below because offsets under 29 are the same in
        // both models. A source byte from 29 upwards has to go through `o`.
        switch (row.from)
        {
        case From::Pair:
            return pair(s, o);
        case From::Bits25:
            return static_cast<unsigned char>((s[25] >> (leaf - 22)) & 1);
        case From::Bits27:
            return static_cast<unsigned char>((s[27] >> (leaf - 28)) & 1);
        case From::DelayTempo:
            return static_cast<unsigned char>(s[28] - 5);
        case From::Output:
            return getOutputSelectNumber(s[23]);
        case From::Gain:
            return gain(s[o]);
        default:
            return s[o];
        }
    };

    // Copies, because the waveform lookup may change both: an element that cannot keep its
    // waveform comes back switched off. The leaves must therefore be set after the call, from
    // these copies and not from the record.
    unsigned char bank = s[1];
    unsigned char elementSwitch = s[0];
    const unsigned short wave =
        getBrindleVoiceElementWaveNumber(bank, elementSwitch, s[3], s[4], userWaveformSum);
    (void)node.param16.set(wave, Element16_WaveNumber, false);
    (void)params.set(elementSwitch, 0, false);
    (void)params.set(bank, 1, false);
    (void)params.set(static_cast<unsigned char>(index), 2, false);

    // Times and levels are gathered before the loop because the rule compares them with each
    // other, while the loop reaches the times (92-95) before the levels (97-101).
    unsigned char times[4];
    unsigned char levels[5];
    for (unsigned short i = 0; i < 4; ++i)
        times[i] = value(static_cast<unsigned short>(FegTimeLeaf + i));
    for (unsigned short i = 0; i < 5; ++i)
        levels[i] = value(static_cast<unsigned short>(FegLevelLeaf + i));
    applyFegRule(times, levels);

    // Starts at 3, since leaves 0-2 were set above from the waveform result and the element
    // number.
    for (unsigned short leaf = 3; leaf < std::size(elementRows); ++leaf)
    {
        const unsigned char v =
            elementRows[leaf].from == From::FegTime ? times[leaf - FegTimeLeaf] : value(leaf);
        // The correct type is switched for this one leaf and put back right after the set. Keep
        // the two calls paired, or the leaves that follow are written under the changed setting.
        const bool breakPoint = isBreakPoint(leaf);
        if (breakPoint)
            params.changeCorrectType(false);
        (void)params.set(v, leaf, false);
        if (breakPoint)
            params.changeCorrectType(true);
    }
}

// Converts one drum key. A key sets far fewer leaves than a normal element, and those not named
// here stay as the node had them, so the caller must initialise the node first.
void setDrumKey(CMA::VoiceParameterModel::ElementNode& node, const unsigned char* s,
                unsigned short userWaveformSum)
{
    auto& params = node.param8;
    // Bank byte 1 marks a key without a waveform: it gets waveform 1 in bank 0 and is switched
    // off. The remaining leaves are still converted below.
    if (s[1] == 1)
    {
        // No waveform on this key.
        (void)node.param16.set(1, Element16_WaveNumber, false);
        (void)params.set(0, 0, false);
        (void)params.set(0, 1, false);
    }
    else
    {
        // Copies for the same reason as in a normal element: the lookup may change bank and
        // switch. The waveform number sits at bytes 6 and 7 here, not at 3 and 4.
        unsigned char bank = s[1];
        unsigned char keySwitch = s[0];
        const unsigned short wave =
            getBrindleVoiceElementWaveNumber(bank, keySwitch, s[6], s[7], userWaveformSum);
        (void)node.param16.set(wave, Element16_WaveNumber, false);
        (void)params.set(keySwitch, 0, false);
        (void)params.set(bank, 1, false);
    }
    // Unlike ElementRow, each row names its leaf, because the keys fill a scattered selection of
    // leaves and position cannot stand for the number.
    struct KeyRow
    {
        unsigned char leaf;
        From from;
        unsigned char at;
    };
    static constexpr KeyRow rows[] = {
        {3, From::Byte, 3},    {4, From::Byte, 4},     {5, From::Byte, 5},    {6, From::Byte, 11},
        {7, From::Byte, 12},   {8, From::Byte, 13},    {18, From::Byte, 14},  {19, From::Byte, 15},
        {20, From::Byte, 17},  {21, From::Output, 18}, {33, From::Byte, 19},  {34, From::Byte, 20},
        {37, From::Byte, 22},  {38, From::Byte, 23},   {39, From::Byte, 24},  {44, From::Byte, 28},
        {60, From::Byte, 31},  {61, From::Byte, 32},   {62, From::Byte, 33},  {85, From::Pair, 35},
        {86, From::Byte, 37},  {87, From::Byte, 38},   {89, From::Pair, 40},  {119, From::Byte, 42},
        {120, From::Byte, 43}, {121, From::Pair, 44},  {122, From::Gain, 46}, {123, From::Pair, 47},
        {124, From::Gain, 49},
    };
    for (const KeyRow& row : rows)
    {
        unsigned char v;
        // The table uses just Byte, Pair, Output and Gain. Another source kind added to it would
        // fall into the default and be read as a plain byte, so it needs its own case here.
        switch (row.from)
        {
        case From::Output:
            v = getOutputSelectNumber(s[row.at]);
            break;
        case From::Pair:
            v = low8(s, row.at); // the key's 14-bit values keep their low 8 bits
            break;
        case From::Gain:
            v = gain(s[row.at]);
            break;
        default:
            v = s[row.at];
            break;
        }
        (void)params.set(v, row.leaf, false);
    }
}

// ---- The conversion
// ------------------------------------------------------------------------------------------

struct Models
{
    // The models are held by reference: they belong to the converter and are used again by the
    // next conversion, which is why initializeModels comes before any value is set.
    CMA::VoiceParameterModel& voice;
    CMA::MultiParameterModel& multi;
    CMA::ArpeggioParameterModel& arpeggio;
    // From 2 upwards, elements on user waveforms keep them; below that they are switched off.
    unsigned short userWaveformSum;
};

// Clears what an earlier conversion left in the shared models. It has to run first, since a later
// call would wipe the converted values.
void initializeModels(Models& m)
{
    m.voice.initialize(0, true);
    m.multi.initialize(true);
    m.arpeggio.initialize(false, true, false);
}

// Part EQ as initialised, then the arpeggio common and first part, set from the structure when there is one.
void appendTail(Models& m, Data& target, unsigned char* s)
{
    CMA::MultiParameterModel::PartNode* part = m.multi.part(0);
    // The part EQ has no source in an older voice, so this record holds initialised values.
    part->eq.initialize(true);
    (void)appendRecord(target, part->eq);
    // Must stay ahead of the part setter: when the current arpeggio type is in none of the five
    // slots, this call writes it into slot 1 of the structure, and the part setter then reads that
    // slot.
    if (s != nullptr)
        setModelVoiceArpeggioCommon(m.arpeggio, s);
    (void)appendRecord(target, m.arpeggio.common);
    if (s != nullptr)
        setModelVoiceArpeggioPart(m.arpeggio, 0, s);
    (void)appendRecord(target, m.arpeggio.part(0));
}

// Writes one voice as a fixed sequence: common, insertion, reverb, chorus, the element count, the
// elements, then part EQ, arpeggio common and arpeggio part. `sourceCount` records are read from
// the structure and `targetCount` are written. The sample conversion writes the same sequence, so
// a change of order has to be made in both.
template <class Voice>
unsigned int convertVoice(Models& m, Voice structure, Data& target, unsigned int sourceCount,
                          unsigned int targetCount)
{
    using Traits = VoiceTraits<Voice>;
    using Element = typename Traits::Element;
    constexpr VoiceLayout layout = Traits::layout;
    // Not const, because the arpeggio step in appendTail may rewrite bytes 42 and 43.
    unsigned char* s = structure.bytes;
    EffectConverter effects;

    initializeModels(m);
    setModelVoiceName(m.voice, s);
    setModelVoiceCommon(m.voice, structure);
    (void)appendRecord(target, m.voice.common);

    // Either block may be null, so both are tested before each use. The converter gets the
    // addresses of a block's first three bytes and runs on both blocks before the parameters of
    // either are set.
    CMA::BlockNode* a = m.voice.insertion.block(0);
    CMA::BlockNode* b = m.voice.insertion.block(1);
    if (a != nullptr)
        (void)effects.convert(s + layout.insertionA, s + layout.insertionA + 1, s + layout.insertionA + 2,
                              *a);
    if (b != nullptr)
        (void)effects.convert(s + layout.insertionB, s + layout.insertionB + 1, s + layout.insertionB + 2,
                              *b);
    (void)m.voice.insertion.param8.set(s[layout.insertionConnect], 0, false);
    (void)m.voice.insertion.param16.set(0, CMA::EffectLeaf_Type, false);
    (void)m.voice.insertion.param16.set(0, CMA::EffectLeaf_Category, true);
    // The block parameters go in after the insertion's own type and category have been set to 0.
    if (a != nullptr)
        setModelInsertion(*a, brindle_insertion_t{s + layout.insertionA});
    if (b != nullptr)
        setModelInsertion(*b, brindle_insertion_t{s + layout.insertionB});
    (void)appendRecord(target, m.voice.insertion);

    (void)effects.convert(s + layout.reverb, s + layout.reverb + 1, s + layout.reverb + 2, m.multi.reverb);
    setModelReverb(m.multi.reverb, brindle_reverb_t{s + layout.reverb});
    (void)appendRecord(target, m.multi.reverb);
    (void)effects.convert(s + layout.chorus, s + layout.chorus + 1, s + layout.chorus + 2, m.multi.chorus);
    setModelChorus(m.multi.chorus, brindle_chorus_t{s + layout.chorus});
    (void)appendRecord(target, m.multi.chorus);

    // The count stands in front of the element records as a bare number, 8 for normal voices and
    // 73 for drums. It must equal the number of loop turns below.
    if (target.write(targetCount) != 1)
        return ContRes_WriteError;
    // One node serves all the records: it is filled, appended and filled again.
    CMA::VoiceParameterModel::ElementNode* node = m.voice.element(0);
    for (unsigned int i = 0; i < targetCount; ++i)
    {
        // Without this, an element would inherit leaves from the one before it. That matters most
        // for drum keys, which set only part of the leaves, and for the switched-off padding.
        node->initialize(true);
        // Records beyond the source's own are initialised nodes with the switch off: a normal
        // voice has 4 elements and writes 8, so records 4-7 are padding.
        if (i < sourceCount)
            setModelVoiceElement(m.voice, 0, static_cast<unsigned short>(i),
                                 Element{s + layout.elements + i * Element::Size}, m.userWaveformSum);
        else
            (void)node->param8.set(0, 0, false);
        (void)appendRecord(target, *node);
    }

    appendTail(m, target, s);
    return ContRes_Success;
}

// The whole structure must stand in the source's payload from its first byte.
template <class Voice>
unsigned int convertFromSource(Models& m, Data& source, Data& target, unsigned int sourceCount,
                               unsigned int targetCount)
{
    // This one check covers the fixed offsets used by the setters, which do not test the length
    // themselves. Nothing has been written to the target when it fails.
    if (source.payloadSize() < Voice::Size)
        return ContRes_BadFileFormat;
    (void)source.seekPayload(0);
    // The structure carries just the pointer it is given, so the arpeggio step's change to slot 1
    // is made in the bytes behind payloadBytes(), not in a private copy.
    return convertVoice(m, Voice{source.payloadBytes()}, target, sourceCount, targetCount);
}

} // namespace older_voice_conversion
using older_voice_conversion::appendTail;
using older_voice_conversion::arpeggioMap;
using older_voice_conversion::convertFromSource;
using older_voice_conversion::Element16_WaveNumber;
using older_voice_conversion::initializeModels;
using older_voice_conversion::low8;
using older_voice_conversion::setCategoryAndKnobs;
using older_voice_conversion::setControllerSets;
using older_voice_conversion::setDrumKey;
using older_voice_conversion::setNormalCommon;
using older_voice_conversion::setNormalElement;
using older_voice_conversion::setOlderEffect;
using older_voice_conversion::waveMap;
using older_voice_conversion::word;

// ---- Value maps
// ----------------------------------------------------------------------------------------------

unsigned short waveConvertTable(unsigned short olderWave)
{
    // Numbers past the end of the table get the same answer as unfilled entries, so callers need
    // one test: 1935 gives 2763, while 10 gives ConvertTableUnknown.
    return olderWave < waveMap.size() ? waveMap[olderWave] : ConvertTableUnknown;
}

unsigned short arpeggioConvertTable(unsigned short olderType)
{
    return olderType < arpeggioMap.size() ? arpeggioMap[olderType] : ConvertTableUnknown;
}

unsigned char getBrindleKnobFunctionNumber(unsigned char code)
{
    // Codes 1, 3 and 4 become 1, 2 and 3; the other codes, including those from 8 up, become 0.
    static constexpr unsigned char knob[8] = {0, 1, 0, 2, 3, 0, 0, 0};
    return code < 8 ? knob[code] : 0;
}

// The first destination byte is ignored, and so is bit 7 of the second. Different inputs may meet
// in one number: 37 and 69 both give 69.
unsigned char getControllerDestination(unsigned char, unsigned char second)
{
    // 0 stays; 1-3 become 65-67; 4-35 move down by 3; 36-68 move up by 32; 69-127 stay.
    const unsigned char number = second & 127;
    if (number == 0)
        return 0;
    if (number <= 3)
        return static_cast<unsigned char>(number + 64);
    // Each test relies on the ones above having taken the lower numbers: 4 becomes 1 and 35
    // becomes 32, and the subtraction cannot go below 1.
    if (number <= 35)
        return static_cast<unsigned char>(number - 3);
    if (number <= 68)
        return static_cast<unsigned char>(number + 32);
    return number;
}

unsigned char getOutputSelectNumber(unsigned char value)
{
    // Values 9-15 and 66-79 turn into 0; the others pass unchanged, for example 8, 16, 65 and 80.
    if ((value >= 9 && value <= 15) || (value >= 66 && value <= 79))
        return 0;
    return value;
}

unsigned short getArpeggioTypeNumber(unsigned char high, unsigned char low)
{
    // Puts the two separate arguments side by side so that word() can join them.
    const unsigned char hl[2] = {high, low};
    const unsigned short type = word(hl, 0);
    // Bytes 13 and 122 give type 1786, which maps to 6463. Type 5 has no known row and becomes 0,
    // so the unknown mark never reaches a node.
    if (type < ArpeggioConvertTableSum)
    {
        const unsigned short mapped = arpeggioConvertTable(type);
        return mapped == ConvertTableUnknown ? 0 : mapped;
    }
    // These two high bytes cover the numbers 8192-8447.
    if (high == 64 || high == 65)
        return type; // user arpeggios keep their numbers
    return 0;
}

// Returns the new waveform number and corrects bank and switch through the references. Callers
// must pass copies they may lose, and store them after the call.
unsigned short getBrindleVoiceElementWaveNumber(unsigned char& bank, unsigned char& elementSwitch,
                                                unsigned char high, unsigned char low,
                                                unsigned short userWaveformSum)
{
    const unsigned char hl[2] = {high, low};
    const unsigned short number = word(hl, 0);
    if (bank != 0)
    {
        // With at least two user waveforms, a nonzero bank becomes 1 and the number moves up by
        // one: number 0 becomes waveform 1. The switch is left as it was.
        if (userWaveformSum >= 2)
        {
            bank = 1;
            return static_cast<unsigned short>(number + 1);
        }
        // This system holds one user waveform, owned by the editor: the element cannot keep its waveform.
        bank = 0;
        elementSwitch = 0;
        return 1;
    }
    const unsigned short mapped =
        number < WaveConvertTableSum ? waveConvertTable(number) : ConvertTableUnknown;
    // Covers both an unfilled row and a number past the table. The bank is already 0 here, so just
    // the switch and the number change.
    if (mapped == ConvertTableUnknown)
    {
        elementSwitch = 0;
        return 1;
    }
    return mapped;
}

// ---- Setters
// -------------------------------------------------------------------------------------------------

void setModelReverb(CMA::ReverbNode& reverb, brindle_reverb_t structure)
{
    // Type and 14-bit parameters first, then the single bytes at 34 and 35 that follow them in the
    // block.
    setOlderEffect(reverb.param16, structure.bytes);
    (void)reverb.param8.set(structure.bytes[34], 0, false);
    (void)reverb.param8.set(structure.bytes[35], 1, false);
}

void setModelChorus(CMA::ChorusNode& chorus, brindle_chorus_t structure)
{
    // Like the reverb but with one more byte, 36, which makes the chorus block 37 bytes long.
    setOlderEffect(chorus.param16, structure.bytes);
    (void)chorus.param8.set(structure.bytes[34], 0, false);
    (void)chorus.param8.set(structure.bytes[35], 1, false);
    (void)chorus.param8.set(structure.bytes[36], 2, false);
}

void setModelMasterEffect(CMA::MasterEffectNode& effect, brindle_master_effect_t structure)
{
    setOlderEffect(effect.param16, structure.bytes);
    (void)effect.param8.set(structure.bytes[34], 0, false);
}

void setModelInsertion(CMA::BlockNode& block, brindle_insertion_t structure)
{
    // An insertion block has no single bytes behind its parameters, so nothing goes to param8
    // here.
    setOlderEffect(block.param16, structure.bytes);
}

void setModelVoiceName(CMA::VoiceParameterModel& voice, const unsigned char* structure)
{
    // The name field is 10 bytes long and not necessarily terminated. Trailing spaces and NULs are
    // cut off, and a blank field ends with length 0 and an empty name.
    std::size_t length = 10;
    while (length > 0 && (structure[length - 1] == ' ' || structure[length - 1] == '\0'))
        --length;
    // Zero-filled and longer than the 10 characters it can receive, so the text is terminated
    // whatever its length.
    char name[21] = {};
    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = static_cast<char>(structure[i]);
        // The characters '/' and ':' are replaced, so "Lead/A:1" padded with two spaces becomes
        // "Lead_A_1".
        name[i] = c == '/' || c == ':' ? '_' : c;
    }
    (void)voice.common.name.setText(name, false);
}

void setModelVoiceCommon(CMA::VoiceParameterModel& voice, FDH_BRN_VOICE structure)
{
    setNormalCommon(voice, structure.bytes);
}

void setModelVoiceCommon(CMA::VoiceParameterModel& voice, FDH_WDE_VOICE structure)
{
    // The single model's common bytes lie where the family's do; the two models part ways just in
    // the elements.
    setNormalCommon(voice, structure.bytes);
}

void setModelVoiceCommon(CMA::VoiceParameterModel& voice, FDH_BRN_DRUM structure)
{
    const unsigned char* s = structure.bytes;
    auto& params = voice.common.param8;
    (void)voice.common.type.set(1, false);
    setCategoryAndKnobs(params, s);
    struct Row
    {
        unsigned char leaf;
        unsigned char at;
    };
    // Leaf and source byte are paired because the drum voice sets a selection: leaves 24-27, for
    // instance, are absent and keep their initialised values.
    static constexpr Row rows[] = {{5, 53},  {7, 73},  {8, 55},  {15, 71}, {16, 72}, {17, 69}, {18, 70},
                                   {23, 82}, {28, 84}, {29, 85}, {35, 86}, {36, 87}, {37, 91}, {38, 92}};
    for (const Row& row : rows)
    {
        (void)params.set(s[row.at], row.leaf, false);
        // The constants for leaves 19-22 are slipped in behind leaf 18, so the leaves from this
        // table are written in rising order.
        if (row.leaf == 18)
        {
            for (unsigned short leaf : {19, 20, 21})
                (void)params.set(1, leaf, false);
            (void)params.set(73, 22, false);
        }
    }
    // The sets occupy bytes 235-264, between insertion B and the first key.
    setControllerSets(params, s, 235);
}

// `node` chooses the node to fill, while `index` is the element number stored in it. They are
// separate so that convertVoice can fill node 0 again and again with numbers 0, 1, 2 and so on. A
// missing node is skipped.
void setModelVoiceElement(CMA::VoiceParameterModel& voice, unsigned short node, unsigned short index,
                          BRN_VOICE_ELE element, unsigned short userWaveformSum)
{
    if (CMA::VoiceParameterModel::ElementNode* e = voice.element(node))
        setNormalElement(*e, index, element.bytes, false, userWaveformSum);
}

void setModelVoiceElement(CMA::VoiceParameterModel& voice, unsigned short node, unsigned short index,
                          WDE_VOICE_ELE element, unsigned short userWaveformSum)
{
    if (CMA::VoiceParameterModel::ElementNode* e = voice.element(node))
        setNormalElement(*e, index, element.bytes, true, userWaveformSum);
}

// The element number has no name here because a drum key does not store it.
void setModelVoiceElement(CMA::VoiceParameterModel& voice, unsigned short node, unsigned short,
                          BRN_DRUM_KEY key, unsigned short userWaveformSum)
{
    if (CMA::VoiceParameterModel::ElementNode* e = voice.element(node))
        setDrumKey(*e, key.bytes, userWaveformSum);
}

// Sets the common arpeggio leaves and works out which of the five slots holds the current type. It
// may change the structure, which is why `s` is not const.
void setModelVoiceArpeggioCommon(CMA::ArpeggioParameterModel& arpeggio, unsigned char* s)
{
    const unsigned short current = word(s, 20);
    unsigned char select = 0;
    bool found = false;
    // The slots are byte pairs at 42-51. The first match wins: with slots 7, 9, 9 and current type
    // 9, `select` becomes 1.
    for (unsigned char slot = 0; slot < 5 && !found; ++slot)
    {
        if (word(s, 42u + 2u * slot) == current)
        {
            select = slot;
            found = true;
        }
    }
    // The type that stood in slot 1 is given up here. `select` is still 0 in this case and so
    // points at the replaced slot.
    if (!found)
    {
        // The current type becomes slot 1, so that "Select" 0 plays it.
        s[42] = s[20];
        s[43] = s[21];
    }
    auto& params = arpeggio.common.param8;
    (void)params.set(select, 6, false);
    (void)params.set(1, 0, false);
    (void)params.set(0, 1, false);
    for (unsigned short leaf = 2; leaf <= 5; ++leaf)
        (void)params.set(128, leaf, false);
    (void)arpeggio.common.param16.set(word(s, 40), 0, false);
}

void setModelVoiceArpeggioPart(CMA::ArpeggioParameterModel& arpeggio, unsigned short part,
                               const unsigned char* s)
{
    // A part number out of range leaves the model untouched.
    if (part >= CMA::ArpeggioParameterModel::partSum)
        return;
    CMA::ArpeggioParameterModel::PartNode& node = arpeggio.part(part);
    auto& params = node.param8;
    (void)params.set(s[22], 0, false);
    (void)params.set(0, 1, false);
    (void)params.set(0, 2, false);
    (void)params.set(1, 3, false);
    // Leaves 4-12 read bytes 23-31, as the offset is always the leaf plus 19.
    for (unsigned short leaf = 4; leaf <= 12; ++leaf)
        (void)params.set(s[19 + leaf], leaf, false);
    (void)params.set(static_cast<unsigned char>(s[32] + 1), 13, false);
    (void)params.set(s[33], 14, false);
    (void)params.set(low8(s, 34), 15, false);
    (void)params.set(low8(s, 36), 16, false);
    (void)params.set(low8(s, 38), 17, false);
    // From here to leaf 36 the values are constants; no byte of the structure feeds them.
    for (unsigned short leaf = 18; leaf <= 20; ++leaf)
        (void)params.set(64, leaf, false);
    (void)params.set(1, 21, false);
    (void)params.set(0, 22, false);
    (void)params.set(1, 23, false);
    (void)params.set(1, 24, false);
    (void)params.set(64, 25, false);
    for (unsigned short leaf = 26; leaf <= 35; ++leaf)
        (void)params.set(128, leaf, false);
    (void)params.set(0, 36, false);
    // Slot k reads bytes 42 + 2k and 43 + 2k, so slot 0 sees the type that the common setter may
    // have placed there. Types without a known mapping arrive as 0.
    for (unsigned short slot = 0; slot < 5; ++slot)
        (void)node.param16.set(getArpeggioTypeNumber(s[42 + 2 * slot], s[43 + 2 * slot]), slot, false);
}

// ---- Entry points
// --------------------------------------------------------------------------------------------

unsigned int ContentConverter::convertNormalVoiceForBrindle(Data& source, Data& target)
{
    older_voice_conversion::Models m{*voice_, *multi_, *arpeggio_, VoiceRecords::userWaveformSum(server_)};
    // Four elements are read and eight written; the last four are switched off.
    return convertFromSource<FDH_BRN_VOICE>(m, source, target, 4, 8);
}

unsigned int ContentConverter::convertNormalVoiceForWendle(Data& source, Data& target)
{
    older_voice_conversion::Models m{*voice_, *multi_, *arpeggio_, VoiceRecords::userWaveformSum(server_)};
    return convertFromSource<FDH_WDE_VOICE>(m, source, target, 4, 8);
}

unsigned int ContentConverter::convertDrumVoiceForBrindle(Data& source, Data& target)
{
    older_voice_conversion::Models m{*voice_, *multi_, *arpeggio_, VoiceRecords::userWaveformSum(server_)};
    // A drum voice has as many keys in the source as in the target, so no padding is written.
    return convertFromSource<FDH_BRN_DRUM>(m, source, target, 73, 73);
}

unsigned int ContentConverter::convertSampleVoiceForBrindle(Data& source, Data& target)
{
    (void)source.seekPayload(0);
    // The payload here is no voice structure: a 16-bit waveform number, a 32-bit text length, then
    // the text. The voice is built from initialised models around these.
    unsigned short wave = 0;
    unsigned int length = 0;
    if (source.read(&wave, 1) != 1 || source.read(&length) != 1)
        return ContRes_ReadError;
    // The name text ends at its NUL, at its length or at the end of the data, whichever comes first.
    const unsigned int available = std::min(length, VoiceRecords::bytesLeft(source));
    const char* text = reinterpret_cast<const char*>(source.payloadBytes() + source.payloadOffset());
    const std::size_t textLength = strnlen(text, available);
    // Ends up behind the last colon: "A:B:Piano" gives "Piano". Without a colon the whole text is
    // used, and a colon at the very end leaves an empty name.
    const char* start = text;
    for (std::size_t i = 0; i < textLength; ++i)
    {
        if (text[i] == ':')
            start = text + i + 1;
    }
    // Room for 20 characters and a NUL; the zero fill terminates the text, as the copy below stops
    // at 20.
    char name[21] = {};
    std::memcpy(name, start, std::min<std::size_t>(20, textLength - static_cast<std::size_t>(start - text)));

    CMA::VoiceParameterModel& voice = *voice_;
    // The waveform count can be 0 because no element setter runs in this conversion and nothing
    // else reads it.
    older_voice_conversion::Models m{voice, *multi_, *arpeggio_, 0};
    initializeModels(m);
    (void)voice.common.name.setText(name, false);
    (void)voice.common.param8.set(1, 22, false);
    (void)voice.common.param8.set(0, 35, false);
    (void)voice.common.param8.set(0, 36, false);
    (void)multi_->reverb.param16.set(0, CMA::EffectLeaf_Type, true);
    (void)multi_->chorus.param16.set(0, CMA::EffectLeaf_Type, true);
    // The waveform number is stored as read, without the mapping that voice elements go through,
    // and the bank leaf is set to 1.
    CMA::VoiceParameterModel::ElementNode* element = voice.element(0);
    (void)element->param16.set(wave, Element16_WaveNumber, false);
    (void)element->param8.set(1, 1, false);
    (void)element->param8.set(0, 20, false);

    (void)appendRecord(target, voice.common);
    (void)appendRecord(target, voice.insertion);
    (void)appendRecord(target, multi_->reverb);
    (void)appendRecord(target, multi_->chorus);
    // One element with the waveform and seven switched-off ones follow, which must add up to this
    // count.
    if (target.write(8u) != 1)
        return ContRes_WriteError;
    (void)appendRecord(target, *element);
    // The same node is reused for the padding, so the real element has to be appended before this
    // loop initialises it again.
    for (int i = 0; i < 7; ++i)
    {
        element->initialize(true);
        (void)element->param8.set(0, 0, false);
        (void)appendRecord(target, *element);
    }
    // With no structure to read from, the arpeggio records are written with their initialised
    // values.
    appendTail(m, target, nullptr);
    return ContRes_Success;
}

} // namespace ContSrv
