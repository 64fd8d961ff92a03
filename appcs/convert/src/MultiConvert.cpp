// Performances of the older family (four-part multis here) and multis of the older family, its single model
// and the sibling family.
#include <cstring>

#include "ForeignStructure.h"
#include "MultiSetters.h"
#include "VoiceRecords.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "convert/ArpeggioSettings.h"
#include "convert/BrindleStructures.h"
#include "convert/ContentConverter.h"
#include "convert/EffectConverter.h"
#include "convert/FerruleStructures.h"

namespace ContSrv
{

using VoiceRecords::appendRecord;

namespace multi_convert
{

// ---- Layouts
// -------------------------------------------------------------------------------------------------

// Where the parts of an older performance or multi lie (byte offsets from the structure's first byte).
struct OlderLayout
{
    // Least payload length that olderStructure accepts, and the length of the view made from it; a
    // longer payload is accepted and its tail ignored.
    unsigned int size;
    unsigned short partCount;
    // The two audio input parts lie behind the parts, so their offsets differ between performance
    // and multi, while everything before the parts has the same offset in both.
    unsigned int adPart;
    unsigned int secondAudioPart;
};
constexpr unsigned int OlderKnobFunction = 52;
constexpr unsigned int OlderRbMode = 93;
constexpr unsigned int OlderAdConnect = 95;
// First of four bytes, 96-99, which insertionWord joins into one number.
constexpr unsigned int OlderInsertionWord = 96;
constexpr unsigned int OlderReverb = 101;
constexpr unsigned int OlderChorus = 137;
constexpr unsigned int OlderInsertionA = 174;
constexpr unsigned int OlderInsertionB = 208;
// The equalizer takes 20 bytes, 242-261, and the master effect follows directly at 262.
constexpr unsigned int OlderMasterEq = 242;
constexpr unsigned int OlderMasterEffect = 262;
// Part i starts at 365 + 58 * i. Four parts end at 597 and sixteen at 1293; in both forms another
// 174 bytes lie before the first audio input part.
constexpr unsigned int OlderParts = 365;
constexpr unsigned int OlderPartSize = 58;
constexpr unsigned int OlderAudioPartSize = 8;
constexpr unsigned int OlderPartFlags = 31; // bit 0 part switch, bit 1 arpeggio

// The second audio input part ends the structure: 779 + 8 = 787 and 1475 + 8 = 1483. The
// assertions below hold the sizes to that.
constexpr OlderLayout performanceLayout{787, 4, 771, 779};
constexpr OlderLayout multiLayout{1483, 16, 1467, 1475};
static_assert(multiLayout.secondAudioPart + OlderAudioPartSize == multiLayout.size);
static_assert(performanceLayout.secondAudioPart + OlderAudioPartSize == performanceLayout.size);

// The sibling multi's records.
constexpr unsigned int SiblingCommonSize = 68;
// Both insertion blocks come in a single record, the second directly behind the first.
constexpr unsigned int SiblingInsertionPairSize = 88;
constexpr unsigned int SiblingMasterEqSize = 20;
constexpr unsigned int SiblingMasterEffectSize = 48;
constexpr unsigned int SiblingPartSize = 68;
constexpr unsigned int SiblingAudioPartSize = 8;
// Upper limit for the part count a sibling source may state; convertMultiForFerrule tests it
// before it writes the count.
constexpr unsigned int SiblingPartMax = 16;

// The insertion-switch word: four 7-bit groups, most significant first.
unsigned int insertionWord(const ForeignStructure& s)
{
    // Bit i is the insertion switch of part i, and bit 21, the lowest bit of the first byte, that
    // of the first audio input part. Bytes 0, 0, 1, 2 give (1 << 7) + 2 = 130, so bits 1 and 7 are
    // set: the second and eighth parts.
    return (static_cast<unsigned int>(s[OlderInsertionWord] & 127) << 21) |
           (static_cast<unsigned int>(s[OlderInsertionWord + 1] & 127) << 14) |
           (static_cast<unsigned int>(s[OlderInsertionWord + 2] & 127) << 7) |
           static_cast<unsigned int>(s[OlderInsertionWord + 3] & 127);
}

// ---- Common
// --------------------------------------------------------------------------------------------------

void setName(CMA::MultiParameterModel::CommonNode& common, const ForeignStructure& s, unsigned int limit)
{
    // `limit` is 10 for the older forms and 20 for the sibling one. The buffer has one byte more
    // than the longest name, so the text is NUL-terminated even at 20 characters.
    char name[21];
    s.name(0, limit, name);
    (void)common.name.setText(name, false);
}

// The callers fill `v` by leaf number from a zeroed array, so a leaf they don't name, such as
// 32-39, is set to 0 and does not keep its initial value.
void setCommonLeaves(CMA::MultiParameterModel::CommonNode& common, const unsigned char (&v)[41])
{
    for (unsigned short leaf = 0; leaf < 41; ++leaf)
        (void)common.param8.set(v[leaf], leaf, false);
}

// Performance common: the performance's own sound offsets.
void setPerfCommon(CMA::MultiParameterModel::CommonNode& common, const ForeignStructure& s)
{
    // The older structure holds at most ten name characters; the category code follows at byte 12.
    setName(common, s, 10);
    const unsigned short category = ContentConverter::getPerformanceCategory(s[12]);
    unsigned char v[41] = {};
    // The mapped category is 16 bits wide and fills two leaves, low byte first: 0x0102 gives 2 in
    // leaf 0 and 1 in leaf 1.
    v[0] = static_cast<unsigned char>(category & 0xFF);
    v[1] = static_cast<unsigned char>(category >> 8);
    v[2] = getBrindleKnobFunctionNumber(s[OlderKnobFunction]);
    // From here the source order differs from the leaf order (53, 73, 55, 56, 74 and so on), so
    // these assignments cannot be turned into a plain copy loop.
    v[3] = s[53];
    v[4] = s[73];
    v[5] = s[55];
    v[6] = s[56];
    v[7] = s[74];
    v[8] = s[57];
    v[9] = s[58];
    v[10] = s[59];
    v[11] = s[61];
    v[12] = s[71];
    v[13] = s[72];
    // These seven leaves take no byte from the performance and get the same 64 as in an older
    // multi.
    for (unsigned int leaf = 14; leaf <= 20; ++leaf)
        v[leaf] = 64;
    v[21] = s[82];
    v[22] = s[83];
    v[23] = s[84];
    v[24] = s[85];
    v[25] = s[86];
    v[26] = s[69];
    v[27] = s[70];
    v[28] = 1;
    v[29] = 1;
    v[30] = s[OlderRbMode];
    v[31] = 60;
    v[40] = s[OlderAdConnect];
    setCommonLeaves(common, v);
}

// Older multi common: fixed sound offsets; the single model's RB mode is 1.
void setOlderMultiCommon(CMA::MultiParameterModel::CommonNode& common, const ForeignStructure& s, bool wendle)
{
    setName(common, s, 10);
    unsigned char v[41] = {};
    // A multi takes no category from its source; 7 and 0 stand where setPerfCommon puts the low
    // and high byte of the mapped one.
    v[0] = 7;
    v[1] = 0;
    v[2] = getBrindleKnobFunctionNumber(s[OlderKnobFunction]);
    // Only the name, the knob function, the RB mode and the A/D connection come from the source.
    // The leaves a performance fills from its own bytes are constants here.
    for (unsigned int leaf = 3; leaf <= 20; ++leaf)
        v[leaf] = 64;
    v[21] = 127;
    v[22] = 64;
    v[23] = 0;
    v[24] = 40;
    v[25] = 0;
    v[26] = 64;
    v[27] = 64;
    v[28] = 1;
    v[29] = 1;
    v[30] = wendle ? 1 : s[OlderRbMode];
    v[31] = 60;
    v[40] = s[OlderAdConnect];
    setCommonLeaves(common, v);
}

void setSiblingMultiCommon(CMA::MultiParameterModel::CommonNode& common, const ForeignStructure& s)
{
    setName(common, s, 20);
    unsigned char v[41] = {};
    // Bytes 24-54 are in leaf order already, so leaf n is byte n + 24.
    for (unsigned int leaf = 0; leaf <= 30; ++leaf)
        v[leaf] = s[leaf + 24];
    // Must follow the loop, which has just copied the unmapped code of byte 26 into this leaf.
    v[2] = getFerruleKnobFunctionNumber(s[26]);
    v[31] = 60;
    v[40] = s[64];
    setCommonLeaves(common, v);
}

// ---- Parts
// ---------------------------------------------------------------------------------------------------

void setSiblingMultiPart(CMA::MultiParameterModel::PartNode& part, const ForeignStructure& s)
{
    // The 68-byte record falls into groups: voice at 0-2, equalizer at 4-10, part leaves 0-53 at
    // 12-65 and leaf 54 at 66. Bytes 3, 11 and 67 are not read.
    for (unsigned short k = 0; k < 3; ++k)
        (void)part.voice.set(s[k], k, false);
    for (unsigned short k = 0; k < 7; ++k)
        (void)part.eq.param8.set(s[4u + k], k, false);
    for (unsigned short k = 0; k <= 53; ++k)
    {
        // Leaf 23 is the output select, whose code needs mapping; its byte 35 is the 12 + 23 the
        // plain copy would have taken.
        const unsigned char value = k == 23 ? getOutputSelectNumber(s[35]) : s[12u + k];
        (void)part.param8.set(value, k, false);
    }
    (void)part.param8.set(s[66], 54, false);
    (void)part.param8.set(0, 55, false);
    (void)part.param8.set(64, 56, false);
    (void)part.param8.set(64, 57, false);
}

void setSiblingMultiAudioPart(CMA::MultiParameterModel::AudioInputPartNode& part, const ForeignStructure& s)
{
    for (unsigned short k = 0; k < 8; ++k)
    {
        // Leaf 6 is the output select and goes through the same mapping as in the parts; the other
        // seven bytes are copied to the leaf of the same number.
        const unsigned char value = k == 6 ? getOutputSelectNumber(s[6]) : s[k];
        (void)part.param8.set(value, k, false);
    }
}

// ---- The older conversions
// -----------------------------------------------------------------------------------

struct Models
{
    // References to the converter's own models, not copies: the entry points build this struct per
    // call, and whatever is set through it stays in those models afterwards.
    CMA::MultiParameterModel& multi;
    CMA::ArpeggioParameterModel& arpeggio;
};

// Has to run before any setter. Some leaves and arpeggio parts are set only under a condition, and
// the others are written to the target with the values given here.
void initialize(Models& m)
{
    m.multi.initialize(true);
    m.arpeggio.initialize(false, true, false);
}

// Reverb, chorus, A/D insertion, master EQ and master effect of an older performance or multi; the effect
// structures are first converted in place (their result is not used: an unknown type keeps its bytes).
void convertOlderEffects(Models& m, const ForeignStructure& s, Data& target)
{
    // Each effect follows the same order: convert its bytes, set the node from them, append the
    // record. The setters read the very bytes that the conversion rewrites, so setting first would
    // use the unconverted values. The source payload is changed by this.
    EffectConverter effects;
    CMA::MultiParameterModel& multi = m.multi;

    // `at` gives null if the structure is too short, but olderStructure has already asked for at
    // least 787 bytes, and the effects all lie before the parts at 365.
    unsigned char* reverb = s.at(OlderReverb, brindle_reverb_t::Size);
    (void)effects.convert(reverb, reverb + 1, reverb + 2, multi.reverb);
    setModelReverb(multi.reverb, brindle_reverb_t{reverb});
    (void)appendRecord(target, multi.reverb);

    unsigned char* chorus = s.at(OlderChorus, brindle_chorus_t::Size);
    (void)effects.convert(chorus, chorus + 1, chorus + 2, multi.chorus);
    setModelChorus(multi.chorus, brindle_chorus_t{chorus});
    (void)appendRecord(target, multi.chorus);

    unsigned char* a = s.at(OlderInsertionA, brindle_insertion_t::Size);
    unsigned char* b = s.at(OlderInsertionB, brindle_insertion_t::Size);
    // Both blocks belong to one node and go out in one record, so that record is appended only
    // after both are set. A missing block is passed over and the record is still written.
    CMA::BlockNode* blockA = multi.adInsertion.block(0);
    CMA::BlockNode* blockB = multi.adInsertion.block(1);
    if (blockA != nullptr)
        (void)effects.convert(a, a + 1, a + 2, *blockA);
    if (blockB != nullptr)
        (void)effects.convert(b, b + 1, b + 2, *blockB);
    if (blockA != nullptr)
        setModelInsertion(*blockA, brindle_insertion_t{a});
    if (blockB != nullptr)
        setModelInsertion(*blockB, brindle_insertion_t{b});
    (void)appendRecord(target, multi.adInsertion);

    // The equalizer needs no effect conversion; its 20 bytes are only rearranged into leaf order.
    MultiSetters::setOlderMasterEq(multi.masterEq, s.sub(OlderMasterEq, 20));
    (void)appendRecord(target, multi.masterEq);

    unsigned char* effect = s.at(OlderMasterEffect, brindle_master_effect_t::Size);
    (void)effects.convert(effect, effect + 1, effect + 2, multi.masterEffect);
    setModelMasterEffect(multi.masterEffect, brindle_master_effect_t{effect});
    (void)appendRecord(target, multi.masterEffect);
}

// Parts, audio parts and arpeggio settings of an older performance or multi, from the count word on.
// `performance` numbers the parts' receive channels 0-3 in the source and takes each part's own switch.
unsigned int convertOlderParts(Models& m, const ForeignStructure& s, const OlderLayout& layout, Data& target,
                               bool performance, ArpeggioSource arpeggioSource)
{
    // The insertion switches of all parts stand in this one word and not in the parts' own bytes,
    // so it is read once and a bit is handed to each setter.
    const unsigned int w = insertionWord(s);
    if (target.write(static_cast<unsigned int>(layout.partCount)) != 1)
        return ContRes_WriteError;

    // A single part node is refilled for every part and written out each time; after the loop it
    // holds the last part only.
    CMA::MultiParameterModel::PartNode* part = m.multi.part(0);
    for (unsigned short i = 0; i < layout.partCount; ++i)
    {
        const unsigned int at = OlderParts + OlderPartSize * i;
        // Written into the source payload before the setter reads byte 3 as the receive channel.
        // The arpeggio setters below get the same bytes and so see the new numbers too.
        if (performance)
            s.bytes[at + 3] = static_cast<unsigned char>(i);
        const ForeignStructure p = s.sub(at, OlderPartSize);
        // A multi's parts are switched on whatever the flag byte says.
        const bool partSwitch = performance ? p.bit(OlderPartFlags, 0) : true;
        MultiSetters::setOlderMultiPart(*part, p, ((w >> i) & 1) != 0, partSwitch);
        (void)appendRecord(target, *part);
    }

    CMA::MultiParameterModel::AudioInputPartNode* audio = m.multi.audioInputPart(0);
    // The first audio input part has its insertion switch in bit 21; the second has none in the
    // word and is given false. Both use the same node in turn.
    MultiSetters::setOlderMultiAudioPart(*audio, s.sub(layout.adPart, OlderAudioPartSize),
                                         ((w >> 21) & 1) != 0);
    (void)appendRecord(target, *audio);
    MultiSetters::setOlderMultiAudioPart(*audio, s.sub(layout.secondAudioPart, OlderAudioPartSize), false);
    (void)appendRecord(target, *audio);

    // The arpeggio setters take the whole structure and not a slice, and `arpeggioSource` tells
    // them which of the three forms it has.
    const std::span<unsigned char> whole(s.bytes, s.size);
    setModelArpeggioCommon(m.arpeggio.common, whole, arpeggioSource);
    (void)appendRecord(target, m.arpeggio.common);
    // Every part gets an arpeggio record, so the target holds as many as the count written above.
    // A part with flag bit 1 clear is written with its initial values. For part 2 the flag byte is
    // 365 + 116 + 31 = 512.
    for (unsigned short i = 0; i < layout.partCount; ++i)
    {
        CMA::ArpeggioParameterModel::PartNode& arpeggioPart = m.arpeggio.part(i);
        if (s.bit(OlderParts + OlderPartSize * i + OlderPartFlags, 1))
            setModelMultiArpeggioPart(arpeggioPart, whole, getArpeggioTypeNumber);
        (void)appendRecord(target, arpeggioPart);
    }
    return ContRes_Success;
}

// The result has the record sequence of a multi, with a part count of 4: common, effects, parts,
// audio input parts, arpeggio. A source that is too short returns before the models or the target
// change.
unsigned int convertPerformance(Models& m, Data& source, Data& target)
{
    ForeignStructure s;
    if (const unsigned int result = olderStructure(source, performanceLayout.size, s);
        result != ContRes_Success)
        return result;
    // Every model this conversion uses starts from its initial values, so nothing of an earlier import
    // (effect types, arpeggio parts) carries over into this one.
    initialize(m);
    setPerfCommon(m.multi.common, s);
    (void)appendRecord(target, m.multi.common);
    convertOlderEffects(m, s, target);
    return convertOlderParts(m, s, performanceLayout, target, true, ArpeggioSource::BrindlePerformance);
}

// `Wendle` alters just two things: the fixed RB mode in the common leaves and the form named to
// the arpeggio setter. Offsets, effects and parts are handled alike.
template <bool Wendle> unsigned int convertMulti(Models& m, Data& source, Data& target)
{
    ForeignStructure s;
    if (const unsigned int result = olderStructure(source, multiLayout.size, s); result != ContRes_Success)
        return result;
    // The size has been tested by now, so a refused source leaves the models as they were.
    initialize(m);
    setOlderMultiCommon(m.multi.common, s, Wendle);
    (void)appendRecord(target, m.multi.common);
    convertOlderEffects(m, s, target);
    return convertOlderParts(m, s, multiLayout, target, false,
                             Wendle ? ArpeggioSource::WendleMulti : ArpeggioSource::BrindleMulti);
}

} // namespace multi_convert
using multi_convert::convertMulti;
using multi_convert::convertPerformance;
using multi_convert::initialize;
using multi_convert::Models;
using multi_convert::setSiblingMultiAudioPart;
using multi_convert::setSiblingMultiCommon;
using multi_convert::setSiblingMultiPart;
using multi_convert::SiblingAudioPartSize;
using multi_convert::SiblingInsertionPairSize;
using multi_convert::SiblingMasterEffectSize;
using multi_convert::SiblingMasterEqSize;
using multi_convert::SiblingPartMax;
using multi_convert::SiblingPartSize;

// ---- Shared setters
// ------------------------------------------------------------------------------------------

namespace MultiSetters
{

// Brings the 20 source bytes into the leaf order setMasterEqLeaves expects. Leaf 11 comes from
// byte 12 and leaf 14 from byte 16, each skipped byte moving the later ones on by one.
void setOlderMasterEq(CMA::MasterEqNode& eq, const ForeignStructure& s)
{
    // Bytes 11 and 15 (the mid and high-mid shapes) have no leaf.
    static constexpr unsigned char byteOfLeaf[18] = {0, 1,  2,  3,  4,  5,  6,  7,  8,
                                                     9, 10, 12, 13, 14, 16, 17, 18, 19};
    unsigned char bytes[18];
    for (unsigned int leaf = 0; leaf < 18; ++leaf)
        bytes[leaf] = s[byteOfLeaf[leaf]];
    setMasterEqLeaves(eq, bytes);
}

// The sibling record is in leaf order already, so the first 18 of its 20 bytes are taken as they
// stand.
void setSiblingMasterEq(CMA::MasterEqNode& eq, const ForeignStructure& s)
{
    unsigned char bytes[18];
    for (unsigned int leaf = 0; leaf < 18; ++leaf)
        bytes[leaf] = s[leaf];
    setMasterEqLeaves(eq, bytes);
}

// The type goes in first, as two little-endian words at 0 and 2, and the parameter leaves after
// it.
void setSiblingMasterEffect(CMA::MasterEffectNode& effect, const ForeignStructure& s)
{
    (void)effect.param16.set(s.le16(0), CMA::EffectLeaf_Msb, false);
    (void)effect.param16.set(s.le16(2), CMA::EffectLeaf_Lsb, true);
    // Seventeen words from offset 8 to 41 fill consecutive leaves starting at EffectLeaf_Preset.
    // The one 8-bit leaf comes from byte 44.
    for (unsigned short i = 0; i < 17; ++i)
        (void)effect.param16.set(s.le16(8u + 2u * i), static_cast<unsigned short>(CMA::EffectLeaf_Preset + i),
                                 false);
    (void)effect.param8.set(s[44], 0, false);
}

// Turns a 58-byte part into its voice, equalizer and 58 part leaves. The two switches are
// arguments because they depend on data outside the part or on the kind of source.
void setOlderMultiPart(CMA::MultiParameterModel::PartNode& part, const ForeignStructure& s,
                       bool insertionSwitch, bool partSwitch)
{
    for (unsigned short k = 0; k < 3; ++k)
        (void)part.voice.set(s[k], k, false);

    // EQ frequencies: the low 8 bits of (byte a << 7) + (byte a+1 & 127).
    const auto frequency = [&s](unsigned int a)
    { return static_cast<unsigned char>((s[a] << 7) + (s[a + 1] & 127)); };
    (void)part.eq.param8.set(s[48], 1, false);
    (void)part.eq.param8.set(s[52], 3, false);
    (void)part.eq.param8.set(s[53], 4, false);
    (void)part.eq.param8.set(s[56], 6, false);
    (void)part.eq.param8.set(frequency(46), 0, false);
    (void)part.eq.param8.set(frequency(50), 2, false);
    (void)part.eq.param8.set(frequency(54), 5, false);

    // Collected by leaf number first and set in one ascending pass at the end, so the order of the
    // assignments here has no effect.
    unsigned char v[58] = {};
    v[0] = partSwitch ? 1 : 0;
    // Channels 0-15 are kept and any other value becomes 127. In a performance convertOlderParts
    // has already put 0-3 here.
    v[1] = s[3] < 16 ? s[3] : 127;
    v[2] = s[4];
    for (unsigned int k = 3; k <= 12; ++k)
        v[k] = s[k + 2]; // bytes 5-14: velocity and note limits, bend range, velocity sense, volume, pan
    // One value split over two bytes, four low bits in the second: 4 and 5 give 4 * 16 + 5 = 69.
    // The cast keeps the low 8 bits.
    v[13] = static_cast<unsigned char>(s[16] * 16 + (s[17] & 15));
    v[14] = s[18];
    v[15] = s[19];
    v[16] = s[21];
    v[17] = s[22];
    v[18] = 0;
    v[19] = 0;
    v[20] = s[26];
    v[21] = s[27];
    v[22] = s[28];
    v[23] = getOutputSelectNumber(s[30]);
    // Leaf 24 takes bit 2 and leaf 28 bit 6. Bits 0 and 1 of this byte are the part switch and the
    // arpeggio flag, which convertOlderParts tests itself.
    for (unsigned int k = 24; k <= 28; ++k)
        v[k] = s.bit(31, k - 22); // bits 2-6 of byte 31
    v[29] = s.bit(32, 0);
    v[30] = s.bit(32, 1);
    v[31] = s.bit(32, 3);
    v[32] = s.bit(32, 5);
    // The switches of byte 33 follow the leaf order, not the bit order, and bit 7 is not used.
    v[33] = s.bit(33, 2);
    v[34] = s.bit(33, 0);
    v[35] = s.bit(33, 1);
    v[36] = s.bit(33, 3);
    v[37] = s.bit(33, 6);
    v[38] = s.bit(33, 4);
    v[39] = s.bit(33, 5);
    v[40] = 1;
    v[41] = 1;
    // Another stretch where source and leaf order differ: bytes 36, 35, 37, 34 go to leaves 42-45.
    v[42] = s[36];
    v[43] = s[35];
    v[44] = s[37];
    v[45] = s[34];
    v[46] = s[38];
    v[47] = s[40];
    v[48] = s[42];
    v[49] = s[39];
    v[50] = s[43];
    v[51] = s[44];
    v[52] = s[23];
    v[53] = s[24];
    // The last four leaves have no byte in the older part: the switch comes from the insertion
    // word, and the 0, 64, 64 after it match what setSiblingMultiPart sets.
    v[54] = insertionSwitch ? 1 : 0;
    v[55] = 0;
    v[56] = 64;
    v[57] = 64;
    for (unsigned short k = 0; k < 58; ++k)
        (void)part.param8.set(v[k], k, false);
}

void setOlderMultiAudioPart(CMA::MultiParameterModel::AudioInputPartNode& part, const ForeignStructure& s,
                            bool insertionSwitch)
{
    // Leaf 0 is fixed at 2, and bytes 0 and 5 are not read. The output select is byte 7 here,
    // against byte 6 in the sibling form, and the insertion switch is an argument.
    const unsigned char v[8] = {2,
                                s[1],
                                s[2],
                                s[3],
                                s[4],
                                s[6],
                                getOutputSelectNumber(s[7]),
                                static_cast<unsigned char>(insertionSwitch ? 1 : 0)};
    for (unsigned short k = 0; k < 8; ++k)
        (void)part.param8.set(v[k], k, false);
}

} // namespace MultiSetters

// ---- Entry points
// --------------------------------------------------------------------------------------------

unsigned int ContentConverter::convertPerformanceForBrindle(Data& source, Data& target)
{
    // Uses the multi model, as this performance is written out as a four-part multi.
    Models m{*multi_, *arpeggio_};
    return convertPerformance(m, source, target);
}

unsigned int ContentConverter::convertPerformanceForFerrule(Data& source, Data& target)
{
    // Sibling performances are read with the same record sequence as sibling multis; the part
    // count in the source is what tells how many parts follow.
    return convertMultiForFerrule(source, target);
}

unsigned int ContentConverter::convertMultiForBrindle(Data& source, Data& target)
{
    Models m{*multi_, *arpeggio_};
    return convertMulti<false>(m, source, target);
}

unsigned int ContentConverter::convertMultiForWendle(Data& source, Data& target)
{
    Models m{*multi_, *arpeggio_};
    return convertMulti<true>(m, source, target);
}

// Takes one sized record after another, and each must have the expected size. Every record is
// converted and written before the next is read, so the order of the blocks below is the order of
// both streams, and an error leaves the earlier records in the target.
unsigned int ContentConverter::convertMultiForFerrule(Data& source, Data& target)
{
    (void)source.seekPayload(0);
    Models m{*multi_, *arpeggio_};
    // Runs before the first record is read, so unlike the older conversions a source refused at
    // once still resets both models.
    initialize(m);
    CMA::MultiParameterModel& multi = *multi_;
    ForeignStructure s;
    unsigned int result = ContRes_Success;

    if ((result = siblingRecord(source, multi_convert::SiblingCommonSize, s)) != ContRes_Success)
        return result;
    setSiblingMultiCommon(multi.common, s);
    (void)appendRecord(target, multi.common);

    if ((result = siblingRecord(source, _ferrule_reverb_t::Size, s)) != ContRes_Success)
        return result;
    // The view gets a bare pointer without a length; siblingRecord has just made sure that exactly
    // this many bytes stand behind it.
    setModelReverb(multi.reverb, _ferrule_reverb_t{s.bytes});
    (void)appendRecord(target, multi.reverb);
    if ((result = siblingRecord(source, _ferrule_chorus_t::Size, s)) != ContRes_Success)
        return result;
    setModelChorus(multi.chorus, _ferrule_chorus_t{s.bytes});
    (void)appendRecord(target, multi.chorus);

    if ((result = siblingRecord(source, SiblingInsertionPairSize, s)) != ContRes_Success)
        return result;
    // The two blocks are read from one 88-byte record, the second starting one block size in. As
    // in the older form, the joint record is written even if a block is missing.
    if (CMA::BlockNode* a = multi.adInsertion.block(0))
        setModelInsertion(*a, _ferrule_insertion_t{s.bytes});
    if (CMA::BlockNode* b = multi.adInsertion.block(1))
        setModelInsertion(*b, _ferrule_insertion_t{s.bytes + _ferrule_insertion_t::Size});
    (void)appendRecord(target, multi.adInsertion);

    if ((result = siblingRecord(source, SiblingMasterEqSize, s)) != ContRes_Success)
        return result;
    MultiSetters::setSiblingMasterEq(multi.masterEq, s);
    (void)appendRecord(target, multi.masterEq);
    if ((result = siblingRecord(source, SiblingMasterEffectSize, s)) != ContRes_Success)
        return result;
    MultiSetters::setSiblingMasterEffect(multi.masterEffect, s);
    (void)appendRecord(target, multi.masterEffect);

    // The count is a plain word between the records, with no size word before it. Zero is
    // accepted: no parts and no arpeggio parts follow, but the audio input parts and the arpeggio
    // common are still read.
    unsigned int count = 0;
    if (source.read(&count) != 1)
        return ContRes_ReadError;
    // This model has sixteen parts, and an arpeggio part node for each of them only.
    if (count > SiblingPartMax)
        return ContRes_BadFileFormat;
    if (target.write(count) != 1)
        return ContRes_WriteError;

    // One node is reused for all parts; setSiblingMultiPart sets the same leaves every time, so
    // none of them carries over from the part before.
    CMA::MultiParameterModel::PartNode* part = multi.part(0);
    for (unsigned int i = 0; i < count; ++i)
    {
        if ((result = siblingRecord(source, SiblingPartSize, s)) != ContRes_Success)
            return result;
        setSiblingMultiPart(*part, s);
        (void)appendRecord(target, *part);
    }
    CMA::MultiParameterModel::AudioInputPartNode* audio = multi.audioInputPart(0);
    // There are two audio input parts whatever the part count, and both pass through the same
    // node.
    for (int i = 0; i < 2; ++i)
    {
        if ((result = siblingRecord(source, SiblingAudioPartSize, s)) != ContRes_Success)
            return result;
        setSiblingMultiAudioPart(*audio, s);
        (void)appendRecord(target, *audio);
    }

    if ((result = siblingRecord(source, _ferrule_arpeggio_common_t::Size, s)) != ContRes_Success)
        return result;
    setModelMultiArpeggioCommon(*arpeggio_, _ferrule_arpeggio_common_t{s.bytes});
    (void)appendRecord(target, arpeggio_->common);
    // Here each part has its own arpeggio node, chosen by i, which the limit of sixteen keeps in
    // range. Every one is set from its record, with no flag to test as in the older form.
    for (unsigned short i = 0; i < count; ++i)
    {
        if ((result = siblingRecord(source, _ferrule_arpeggio_part_t::Size, s)) != ContRes_Success)
            return result;
        setModelMultiArpeggioPart(*arpeggio_, i, _ferrule_arpeggio_part_t{s.bytes});
        (void)appendRecord(target, arpeggio_->part(i));
    }
    return ContRes_Success;
}

} // namespace ContSrv
