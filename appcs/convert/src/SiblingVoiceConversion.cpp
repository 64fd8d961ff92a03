// Voices of the sibling family (Ferrule) and its rack model (Ferrule Module).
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
#include "convert/FerruleStructures.h"

namespace ContSrv
{

using VoiceRecords::appendRecord;
using VoiceRecords::le16;
using VoiceRecords::takeRecord;

namespace sibling_voice_conversion
{

// Leaf constants index the model's parameter tables, while Offset constants index the source
// bytes. In the common record the two differ by 28 over the copied range, so leaf 5 comes from
// byte 33 and leaf 92 from byte 120.
constexpr unsigned short CommonLeaf_Category = 0;
constexpr unsigned short CommonLeaf_SubCategory = 1;
constexpr unsigned short CommonLeaf_Slider = 3;
constexpr unsigned short CommonLeaf_Knob = 4;
constexpr unsigned short CommonLeaf_FirstValue = 5;
constexpr unsigned short CommonLeaf_LastValue = 92;
constexpr unsigned short CommonOffset_ElementCount = 50;
constexpr unsigned short ElementLeaf_Switch = 0;
constexpr unsigned short ElementLeaf_WaveSelect = 1;
constexpr unsigned short ElementLeaf_OutputSelect = 21;
constexpr unsigned short ElementLeaf_TimeKeyFollowAdjustment = 50;
constexpr unsigned short ElementLeaf_Last = 136;
// A leaf of the element's param16 table. Its 0 does not clash with ElementLeaf_Switch, which is
// leaf 0 of param8.
constexpr unsigned short Element16_WaveNumber = 0;
constexpr unsigned int DrumElementMax = 73;
// Has two uses: it caps the element count of a normal voice, and it is the threshold above which
// the common record is taken for a drum voice.
constexpr unsigned int NormalElementMax = 8;

// Leaves that a drum voice does not have: left at their initial values.
bool isDrumCommonGap(unsigned short leaf)
{
    // What remains for a drum voice is leaf 5, 7, 8, 15 to 23, 28, 29 and 35 to 56. Leaves 0 to 4
    // are set outside the loop that asks this, so they do not matter here.
    return leaf == 6 || (leaf >= 9 && leaf <= 14) || (leaf >= 24 && leaf <= 27) ||
           (leaf >= 30 && leaf <= 34) || leaf >= 57;
}

bool isDrumElementGap(unsigned short leaf)
{
    // A drum element therefore receives 3 to 8, 18 to 21, 33, 34, 37 to 39, 44, 60 to 62, 85 to
    // 87, 89 and 119 to 124. The gaps cover leaf 50 and both break point ranges, so the special
    // handling of those in setModelVoiceElement takes effect for normal voices only.
    return leaf == 2 || (leaf >= 9 && leaf <= 17) || (leaf >= 22 && leaf <= 32) || leaf == 35 || leaf == 36 ||
           (leaf >= 40 && leaf <= 43) || (leaf >= 45 && leaf <= 59) || (leaf >= 63 && leaf <= 84) ||
           leaf == 88 || (leaf >= 90 && leaf <= 118) || leaf >= 125;
}

// Break points keep their stored order: the element's neighbour correction is off while they are set.
bool isBreakPoint(unsigned short leaf)
{
    return (leaf >= 51 && leaf <= 54) || (leaf >= 109 && leaf <= 112);
}

// The heading and the parameters of an effect node from a sibling effect structure's first 44 bytes:
// "MSB", "LSB" (forced), then `count` 16-bit values from offset `from` onto the leaves from "Preset" on.
template <class Params>
void setEffect(Params& params, const unsigned char* s, unsigned short msbAt, unsigned short from,
               unsigned short count)
{
    (void)params.set(le16(s + msbAt), CMA::EffectLeaf_Msb, false);
    (void)params.set(le16(s + msbAt + 2), CMA::EffectLeaf_Lsb, true);
    // The caller must keep from + 2 * count inside its structure. With from 8 and count 17 the
    // last value is bytes 40 and 41 of the 44; the voice insertion's 12 and 33 end at byte 77,
    // just before its first block at 80.
    for (unsigned short i = 0; i < count; ++i)
        (void)params.set(le16(s + from + 2 * i), static_cast<unsigned short>(CMA::EffectLeaf_Preset + i),
                         false);
}

} // namespace sibling_voice_conversion
using sibling_voice_conversion::CommonLeaf_Category;
using sibling_voice_conversion::CommonLeaf_FirstValue;
using sibling_voice_conversion::CommonLeaf_Knob;
using sibling_voice_conversion::CommonLeaf_LastValue;
using sibling_voice_conversion::CommonLeaf_Slider;
using sibling_voice_conversion::CommonLeaf_SubCategory;
using sibling_voice_conversion::CommonOffset_ElementCount;
using sibling_voice_conversion::DrumElementMax;
using sibling_voice_conversion::ElementLeaf_Last;
using sibling_voice_conversion::ElementLeaf_OutputSelect;
using sibling_voice_conversion::ElementLeaf_Switch;
using sibling_voice_conversion::ElementLeaf_TimeKeyFollowAdjustment;
using sibling_voice_conversion::ElementLeaf_WaveSelect;
using sibling_voice_conversion::isDrumCommonGap;
using sibling_voice_conversion::isDrumElementGap;
using sibling_voice_conversion::NormalElementMax;
using sibling_voice_conversion::setEffect;

unsigned char getFerruleKnobFunctionNumber(unsigned char code)
{
    // Several codes share a function: 0, 2 and 5 give 0, 3 and 4 both give 3, 1 gives 2 and 6
    // gives 1. Codes from 7 up fall back to 0 instead of reading past the table.
    static constexpr unsigned char knob[7] = {0, 2, 0, 3, 3, 0, 1};
    return code < 7 ? knob[code] : 0;
}

// Fills the common node and reports through isDrum which kind of voice it found. The caller needs
// that result afterwards, both to limit the element count and to choose the element leaves to
// copy.
void setModelVoiceCommon(CMA::VoiceParameterModel& voice, _ferrule_voice_common_t common,
                         unsigned char& isDrum)
{
    const unsigned char* s = common.bytes;
    auto& params = voice.common.param8;
    // A count byte of 8 still means a normal voice; 9 or more means a drum voice.
    isDrum = s[CommonOffset_ElementCount] > NormalElementMax ? 1 : 0;
    (void)voice.common.type.set(isDrum, false);

    char name[21] = {};
    // The stored name may use its full 20 bytes with no terminator. Bounding the length at 20 and
    // zeroing 21 bytes beforehand keeps the text terminated in both cases.
    std::memcpy(name, s, strnlen(reinterpret_cast<const char*>(s), 20));
    (void)voice.common.name.setText(name, false);

    unsigned char main = s[28];
    unsigned char sub = s[29];
    // Main categories 0 to 15 are used directly. From 16 up the first pair is dropped for the
    // second one at bytes 30 and 31. If that is above 15 as well, its main number moves up by one
    // and the sub category is cleared: first main 16 and second pair (16, 3) end as (17, 0).
    if (main >= 16)
    {
        main = s[30];
        sub = s[31];
        if (main > 15)
        {
            main = static_cast<unsigned char>(main + 1);
            sub = 0;
        }
    }
    (void)params.set(main, CommonLeaf_Category, false);
    (void)params.set(sub, CommonLeaf_SubCategory, false);
    (void)params.set(0, CommonLeaf_Slider, false);
    (void)params.set(getFerruleKnobFunctionNumber(s[32]), CommonLeaf_Knob, false);
    // Starts at 5 because leaves 0, 1, 3 and 4 have just been set from other bytes or fixed
    // values.
    for (unsigned short leaf = CommonLeaf_FirstValue; leaf <= CommonLeaf_LastValue; ++leaf)
    {
        // Skipping relies on the caller having initialized the voice; otherwise values of an
        // earlier conversion would remain in these leaves.
        if (isDrum != 0 && isDrumCommonGap(leaf))
            continue;
        (void)params.set(s[leaf + 28], leaf, false);
    }
}

void setModelInsertion(CMA::BlockNode& block, _ferrule_insertion_t insertion)
{
    // Heading at byte 0, parameters from byte 8. The same 44-byte block is used for voice
    // insertions and, in the system conversion, for the A/D insertion.
    setEffect(block.param16, insertion.bytes, 0, 8, 17);
}

void setModelVoiceInsertion(CMA::VoiceParameterModel& voice, _ferrule_voice_insertion_t insertion)
{
    const unsigned char* s = insertion.bytes;
    (void)voice.insertion.param8.set(s[0], 0, false);
    // The node's own effect has its heading at byte 4 and 33 values from byte 12. Two blocks of 44
    // bytes follow at 80 and 124, so the reads stay within the first 168 bytes.
    setEffect(voice.insertion.param16, s, 4, 12, 33);
    if (CMA::BlockNode* a = voice.insertion.block(0))
        setModelInsertion(*a, _ferrule_insertion_t{s + 80});
    if (CMA::BlockNode* b = voice.insertion.block(1))
        setModelInsertion(*b, _ferrule_insertion_t{s + 124});
}

void setModelReverb(CMA::ReverbNode& reverb, _ferrule_reverb_t structure)
{
    // The effect part uses the first 44 bytes; the 8-bit leaves come from the bytes right behind
    // it.
    setEffect(reverb.param16, structure.bytes, 0, 8, 17);
    (void)reverb.param8.set(structure.bytes[44], 0, false);
    (void)reverb.param8.set(structure.bytes[45], 1, false);
}

void setModelChorus(CMA::ChorusNode& chorus, _ferrule_chorus_t structure)
{
    setEffect(chorus.param16, structure.bytes, 0, 8, 17);
    (void)chorus.param8.set(structure.bytes[44], 0, false);
    (void)chorus.param8.set(structure.bytes[45], 1, false);
    (void)chorus.param8.set(structure.bytes[46], 2, false);
}

// Sets one element from one record. The element must have been initialized before, since drum
// voices skip many leaves, and an element index without a node is ignored.
void setModelVoiceElement(CMA::VoiceParameterModel& voice, unsigned short element, unsigned char isDrum,
                          _ferrule_voice_element_t structure, unsigned short userWaveformSum)
{
    CMA::VoiceParameterModel::ElementNode* node = voice.element(element);
    if (node == nullptr)
        return;
    const unsigned char* s = structure.bytes;
    auto& params = node->param8;
    if (s[1] != 0 && userWaveformSum < 2)
    {
        // This system cannot hold the user waveform: the element goes silent on the first preset.
        (void)node->param16.set(1, sibling_voice_conversion::Element16_WaveNumber, false);
        (void)params.set(0, ElementLeaf_Switch, false);
    }
    else
    {
        (void)node->param16.set(le16(s + 136), sibling_voice_conversion::Element16_WaveNumber, false);
        (void)params.set(s[0], ElementLeaf_Switch, false);
    }
    (void)params.set(0, ElementLeaf_WaveSelect, false);

    // Leaves 0 and 1 were settled above, so the copy starts at 2. Its last source byte is 135,
    // directly before the 16-bit wave number at 136.
    for (unsigned short leaf = 2; leaf <= ElementLeaf_Last; ++leaf)
    {
        if (isDrum != 0 && isDrumElementGap(leaf))
            continue;
        // The record has no byte for leaf 50, which gets 64, so the source runs one behind from
        // there on: leaf 49 reads byte 49, leaf 51 reads byte 50 and leaf 136 reads byte 135.
        unsigned char value;
        if (leaf == ElementLeaf_TimeKeyFollowAdjustment)
            value = 64;
        else if (leaf == ElementLeaf_OutputSelect)
            value = getOutputSelectNumber(s[leaf]);
        else
            value = leaf < ElementLeaf_TimeKeyFollowAdjustment ? s[leaf] : s[leaf - 1];
        const bool breakPoint = sibling_voice_conversion::isBreakPoint(leaf);
        if (breakPoint)
            params.changeCorrectType(false);
        (void)params.set(value, leaf, false);
        // Correction must come back on after the write, as the leaves that follow are set with it
        // enabled.
        if (breakPoint)
            params.changeCorrectType(true);
    }
}

void setModelVoicePartEq(CMA::MultiParameterModel& multi, unsigned short part, _ferrule_multi_part_eq_t eq)
{
    // Bytes and leaves share their numbers here. The order of the list is the order of writing, so
    // do not turn it into a plain 0 to 6 loop.
    CMA::MultiParameterModel::PartNode* node = multi.part(part);
    if (node == nullptr)
        return;
    // Gains and Q before the frequencies.
    for (unsigned short leaf : {1, 3, 4, 6, 0, 2, 5})
        (void)node->eq.param8.set(eq.bytes[leaf], leaf, false);
}

void setModelMultiArpeggioCommon(CMA::ArpeggioParameterModel& arpeggio, _ferrule_arpeggio_common_t common)
{
    // Leaf 6 is written ahead of 0 to 5, again on purpose in the list. The 16-bit value sits at
    // bytes 8 and 9, with byte 7 left unread.
    for (unsigned short leaf : {6, 0, 1, 2, 3, 4, 5})
        (void)arpeggio.common.param8.set(common.bytes[leaf], leaf, false);
    (void)arpeggio.common.param16.set(le16(common.bytes + 8), 0, false);
}

void setModelMultiArpeggioPart(CMA::ArpeggioParameterModel& arpeggio, unsigned short part,
                               _ferrule_arpeggio_part_t structure)
{
    // part() hands back a reference, so a bad index cannot show up as null and has to be refused
    // beforehand.
    if (part >= CMA::ArpeggioParameterModel::partSum)
        return;
    CMA::ArpeggioParameterModel::PartNode& node = arpeggio.part(part);
    // The 8-bit values lie behind the 16-bit ones: leaves 0 to 35 are bytes 12 to 47. Leaf 36 has
    // no source byte and is set to 0.
    for (unsigned short leaf = 0; leaf <= 35; ++leaf)
        (void)node.param8.set(structure.bytes[12 + leaf], leaf, false);
    (void)node.param8.set(0, 36, false);
    // Five values from bytes 0 to 9; bytes 10 and 11 are not read.
    for (unsigned short leaf = 0; leaf < 5; ++leaf)
        (void)node.param16.set(le16(structure.bytes + 2 * leaf), leaf, false);
}

// Goes through the source records strictly in sequence and appends the matching model record after
// each, so the order of the blocks below is the file order on both sides. On an error the records
// already appended stay in the target.
unsigned int ContentConverter::convertVoiceForFerrule(Data& source, Data& target)
{
    (void)source.seekPayload(0);
    // The models are members that outlive one call. Initializing them first gives leaves without a
    // source their initial values instead of those of the previous voice.
    voice_->initialize(0, true);
    multi_->initialize(true);
    arpeggio_->initialize(false, true, false);

    const unsigned char* s = nullptr;
    // The pointer s is reused for every record, so each setter has to run before the next
    // takeRecord replaces it.
    unsigned int result = takeRecord(source, _ferrule_voice_common_t::Size, s);
    if (result != ContRes_Success)
        return result;
    unsigned char isDrum = 0;
    setModelVoiceCommon(*voice_, _ferrule_voice_common_t{s}, isDrum);
    (void)appendRecord(target, voice_->common);

    if ((result = takeRecord(source, _ferrule_voice_insertion_t::Size, s)) != ContRes_Success)
        return result;
    setModelVoiceInsertion(*voice_, _ferrule_voice_insertion_t{s});
    (void)appendRecord(target, voice_->insertion);

    if ((result = takeRecord(source, _ferrule_reverb_t::Size, s)) != ContRes_Success)
        return result;
    setModelReverb(multi_->reverb, _ferrule_reverb_t{s});
    (void)appendRecord(target, multi_->reverb);

    if ((result = takeRecord(source, _ferrule_chorus_t::Size, s)) != ContRes_Success)
        return result;
    setModelChorus(multi_->chorus, _ferrule_chorus_t{s});
    (void)appendRecord(target, multi_->chorus);

    // The count is checked before it is written, so a rejected value does not reach the target.
    // Zero passes: the count is written and no element follows.
    unsigned int count = 0;
    if (source.read(&count) != 1)
        return ContRes_ReadError;
    // A drum voice has one element per key, a normal voice at most eight.
    if (count > (isDrum != 0 ? DrumElementMax : NormalElementMax))
        return ContRes_BadFileFormat;
    if (target.write(count) != 1)
        return ContRes_WriteError;
    // Fetched once, since the answer applies to the whole voice and not to a single element.
    const unsigned short waveforms = VoiceRecords::userWaveformSum(server_);
    for (unsigned int i = 0; i < count; ++i)
    {
        if ((result = takeRecord(source, _ferrule_voice_element_t::Size, s)) != ContRes_Success)
            return result;
        // Element 0 serves as a work slot for all elements, each being appended before the next
        // one overwrites it. Without the fresh initialize, leaves that a drum element skips would
        // carry over from the element before.
        CMA::VoiceParameterModel::ElementNode* element = voice_->element(0);
        element->initialize(true);
        setModelVoiceElement(*voice_, 0, isDrum, _ferrule_voice_element_t{s}, waveforms);
        (void)appendRecord(target, *element);
    }

    if ((result = takeRecord(source, _ferrule_multi_part_eq_t::Size, s)) != ContRes_Success)
        return result;
    setModelVoicePartEq(*multi_, 0, _ferrule_multi_part_eq_t{s});
    (void)appendRecord(target, multi_->part(0)->eq);

    if ((result = takeRecord(source, _ferrule_arpeggio_common_t::Size, s)) != ContRes_Success)
        return result;
    setModelMultiArpeggioCommon(*arpeggio_, _ferrule_arpeggio_common_t{s});
    (void)appendRecord(target, arpeggio_->common);

    if ((result = takeRecord(source, _ferrule_arpeggio_part_t::Size, s)) != ContRes_Success)
        return result;
    setModelMultiArpeggioPart(*arpeggio_, 0, _ferrule_arpeggio_part_t{s});
    (void)appendRecord(target, arpeggio_->part(0));
    return ContRes_Success;
}

// Adapts one byte and then hands over to the keyboard model's conversion, which handles the rest
// of the file.
unsigned int ContentConverter::convertVoiceForFerruleModule(Data& source, Data& target)
{
    (void)source.seekPayload(0);
    unsigned int size = 0;
    if (source.read(&size) != 1)
        return ContRes_ReadError;
    // The check on the remaining bytes guarantees that byte 32 of the record exists before it is
    // written to.
    if (size != _ferrule_voice_common_t::Size || VoiceRecords::bytesLeft(source) < size)
        return ContRes_BadFileFormat;
    // The rack model numbers its knob functions otherwise: rewrite the code in the source to the keyboard
    // model's before the common conversion reads it.
    unsigned char& knob = source.payloadBytes()[source.payloadOffset() + 32];
    // After both steps rack code 1 becomes 6 and gives function 1, code 2 becomes 1 and gives
    // function 2, and 0 and 3 give 0. The change is made in the source's own bytes and must not be
    // repeated: a 2 turned into 1 would become 6 on a second pass.
    switch (knob)
    {
    case 1:
        knob = 6;
        break;
    case 2:
        knob = 1;
        break;
    case 0:
    case 3:
        knob = 0;
        break;
    default:
        break;
    }
    // The size was already consumed above, which does no harm because the conversion seeks back to
    // payload position 0.
    return convertVoiceForFerrule(source, target);
}

} // namespace ContSrv
