// System settings (the utility block) of the older family, the Sennet line, the older single model and the
// sibling family. What the foreign models have no counterpart for keeps fixed or initial values.
#include <cstring>

#include "ForeignStructure.h"
#include "MultiSetters.h"
#include "VoiceRecords.h"
#include "cma/SystemModel.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "convert/BrindleStructures.h"
#include "convert/ContentConverter.h"
#include "convert/EffectConverter.h"
#include "convert/FerruleStructures.h"

namespace ContSrv
{

using VoiceRecords::appendRecord;

namespace system_convert
{

// Where the sub-structures of an older utility block lie.
struct OlderLayout
{
    // Size of the whole utility block; the other fields are byte offsets into it. The remote byte
    // is the last one in each of the three layouts.
    unsigned int size;
    unsigned int masterEq;
    unsigned int masterEffect;
    unsigned int device;
    unsigned int sequencer;
    unsigned int remote;
};
// The setting has the same place in the three layouts, so it is not part of OlderLayout. It covers
// bytes 96 to 155, and in sennetLayout the master EQ starts right behind it.
constexpr unsigned int OlderSetting = 96;
constexpr unsigned int OlderSettingSize = 60;
constexpr unsigned int OlderSequencerSize = 15;
constexpr OlderLayout brindleLayout{1556, 204, 224, 1222, 1241, 1555};
constexpr OlderLayout sennetLayout{545, 156, 176, 243, 262, 544};
constexpr OlderLayout wendleLayout{593, 204, 224, 291, 310, 592};

// The sibling records.
constexpr unsigned int SiblingSettingSize = 348;
// A leading part of 4 bytes, whose first is the connection type, and two insertion blocks of 44
// bytes at 4 and 48.
constexpr unsigned int SiblingAdSize = 92;
constexpr unsigned int SiblingAudioPartSize = 8;
// Either size is accepted for the record that the conversion passes over.
constexpr unsigned int SiblingSkippedSizes[] = {144, 168};
// 20 bytes of master EQ followed by 48 bytes of master effect.
constexpr unsigned int SiblingMasterSize = 68;
constexpr unsigned int SiblingTuningSize = 36;
constexpr unsigned int SiblingSequencerSize = 36;
constexpr unsigned int TuningCount = 8;
constexpr unsigned int QuickSetupCount = 3;

// "System" leaves that the foreign models do not hold, as (leaf, value): both forms.
struct Fixed
{
    unsigned short leaf;
    unsigned char value;
};
// Together with the other sources of its form, this table has to cover the 53 "system" leaves; a
// leaf named nowhere would be written as 0.
constexpr Fixed commonFixed[] = {
    {15, 0},
    {16, 1},
    {17, 0},
    {18, 0},
    {19, 1},
    {20, 2},
    {24, 0},
    {51, 0},
    {52, 2},
    // The performance creator.
    {38, 0},
    {39, 3},
    {40, 44},
    {41, 0},
    {42, 2},
    {43, 57},
    {44, 1},
    {45, 0},
    {46, 12},
    {47, 0},
};
// The older forms only.
constexpr Fixed olderFixed[] = {{21, 0}, {23, 0}, {25, 1}, {35, 86}, {36, 87}, {50, 0}};

// Older setting bytes onto "system" leaves, as (leaf, byte).
struct Copy
{
    unsigned short leaf;
    unsigned short at;
};
// Leaf first, source byte second, the byte counted from the start of the setting. Bytes 2 to 5 are
// absent because they hold the tuning, and 31 and 49 because they need a range check.
constexpr Copy olderSettingCopies[] = {
    {0, 0},   {1, 1},   {2, 6},   {3, 7},   {4, 8},   {5, 9},   {6, 10},  {7, 11},
    {8, 14},  {9, 15},  {10, 18}, {11, 19}, {12, 21}, {13, 22}, {14, 25}, {28, 48},
    {26, 52}, {27, 53}, {30, 54}, {31, 55}, {32, 56}, {34, 57}, {33, 58}, {37, 59},
};
constexpr unsigned int OlderPowerOnMode = 31;
constexpr unsigned int OlderFsAssign = 49;

// The array reference fixes the length at 53, so a caller with a different size does not compile.
void setSystemLeaves(CMA::SystemParameterModel::SystemNode& node, const unsigned char (&v)[53])
{
    for (unsigned short leaf = 0; leaf < 53; ++leaf)
        (void)node.param8.set(v[leaf], leaf, false);
}

// The older setting and the device bytes (leaves 48 and 49).
void setOlderSystemSetting(CMA::SystemParameterModel::SystemNode& node, const ForeignStructure& s,
                           const ForeignStructure& device)
{
    // Fixed values go in first and source bytes after them, so where a leaf appeared in both, the
    // source would win.
    unsigned char v[53] = {};
    for (const Fixed& f : commonFixed)
        v[f.leaf] = f.value;
    for (const Fixed& f : olderFixed)
        v[f.leaf] = f.value;
    for (const Copy& c : olderSettingCopies)
        v[c.leaf] = s[c.at];
    // Modes 0 to 3 pass and others become 0. Below, an assignment of 96 or more becomes 88.
    v[22] = s[OlderPowerOnMode] <= 3 ? s[OlderPowerOnMode] : 0;
    v[29] = s[OlderFsAssign] < 96 ? s[OlderFsAssign] : 88;
    v[48] = device[0];
    v[49] = device[1];
    setSystemLeaves(node, v);
    // Four bytes carry four bits each, highest first: 0, 4, 0, 0 give 0x0400, which is 1024.
    // Masking keeps upper bits of one byte from spilling into its neighbour's place.
    const unsigned short tune = static_cast<unsigned short>(((s[2] & 15) << 12) | ((s[3] & 15) << 8) |
                                                            ((s[4] & 15) << 4) | (s[5] & 15));
    (void)node.param16.set(tune, 0, false);
}

void setSiblingSystemSetting(CMA::SystemParameterModel::SystemNode& node, const ForeignStructure& s,
                             unsigned char adConnectType)
{
    // One more than the 256 stored characters at bytes 32 to 287, so a path that fills its field
    // still ends in a zero.
    char path[257] = {};
    for (unsigned int i = 0; i < 256; ++i)
    {
        const unsigned char c = s[32 + i];
        if (c == 0)
            break;
        path[i] = static_cast<char>(c);
    }
    (void)node.autoloadPath.setText(path, false);

    unsigned char v[53] = {};
    for (const Fixed& f : commonFixed)
        v[f.leaf] = f.value;
    // The setting record is not one straight copy. Leaves 0 to 9 start at byte 292, while 10 to 13
    // and 26 to 37 are 299 ahead; the bytes between these runs are either picked singly or not
    // used here.
    for (unsigned int k = 0; k <= 9; ++k)
        v[k] = s[292 + k];
    for (unsigned int k = 10; k <= 13; ++k)
        v[k] = s[299 + k]; // 309-312
    v[14] = s[314];
    v[21] = s[318];
    v[22] = s[319];
    v[23] = s[320];
    // Comes from the A/D record and not from the setting, which is why the caller reads both
    // records before calling.
    v[25] = adConnectType;
    for (unsigned int k = 26; k <= 37; ++k)
        v[k] = s[299 + k]; // 325-336
    v[48] = s[337];
    v[49] = s[338];
    v[50] = s[340];
    setSystemLeaves(node, v);
    (void)node.param16.set(s.le16(344), 0, false);
}

// "Click Switch" 0 and "Click Output Select" 1; the rest from the structure's bytes.
void setSequencer(CMA::SystemParameterModel::SequencerNode& node, const ForeignStructure& s,
                  unsigned int volume, unsigned int sync)
{
    // The offsets exist because the two forms place the same values differently. The older form
    // passes 3 and 12 and so uses bytes 3, 4 and 12 to 14; the sibling passes 2 and 11 and uses 2,
    // 3 and 11 to 13.
    const unsigned char v[7] = {0, 1, s[volume], s[volume + 1], s[sync], s[sync + 1], s[sync + 2]};
    for (unsigned short k = 0; k < 7; ++k)
        (void)node.param8.set(v[k], k, false);
}

void setRemote(CMA::SystemParameterModel::RemoteNode& node, unsigned char dawSelect)
{
    // Only leaf 0 depends on the source; the caller must already have translated it to this
    // model's numbering.
    const unsigned char v[5] = {dawSelect, 0, 2, 0, 1};
    for (unsigned short k = 0; k < 5; ++k)
        (void)node.param8.set(v[k], k, false);
}

void setSiblingAudioPart(CMA::SystemParameterModel::AudioInputPartNode& part, const ForeignStructure& s)
{
    // Byte 0 is replaced by the fixed 2, and byte 6 needs translating to this model's output
    // numbers. The other five are copied as they are.
    const unsigned char v[7] = {2, s[1], s[2], s[3], s[4], s[5], getOutputSelectNumber(s[6])};
    for (unsigned short k = 0; k < 7; ++k)
        (void)part.param8.set(v[k], k, false);
}

void setSiblingTuning(CMA::SystemParameterModel::MicroTuningNode& tuning, const ForeignStructure& s)
{
    // Room for 20 characters and the terminator. The twelve tuning values start at byte 24, which
    // leaves bytes 20 to 23 unread.
    char name[21];
    s.name(0, 20, name);
    (void)tuning.name.setText(name, false);
    for (unsigned short k = 0; k < 12; ++k)
        (void)tuning.param8.set(s[24u + k], k, false);
}

// Neither form sets these nodes from the source, so the initial values from the initialize call
// are what gets appended.
void appendQuickSetups(CMA::SystemParameterModel& system, Data& target)
{
    for (unsigned short i = 0; i < QuickSetupCount; ++i)
    {
        if (CMA::SystemParameterModel::QuickSetupNode* quick = system.quickSetup(i))
            (void)appendRecord(target, *quick);
    }
}

// Converts the three older forms, which differ only in the layout passed in. Records are appended
// in the same order as in convertSystemForFerrule, and that order must stay the same in both.
unsigned int convertSystem(CMA::SystemParameterModel& system, Data& source, Data& target,
                           const OlderLayout& layout)
{
    ForeignStructure u;
    if (const unsigned int result = olderStructure(source, layout.size, u); result != ContRes_Success)
        return result;
    // Runs after the source has been accepted, so a rejected block leaves the model as it was.
    // Audio input, A/D insertion and quick setups are then appended with these initial values.
    system.initialize(true);

    setOlderSystemSetting(system.system, u.sub(OlderSetting, OlderSettingSize), u.sub(layout.device, 2));
    (void)appendRecord(target, system.system);
    // The one initial part is written twice, for the two audio input records that the sibling
    // conversion also writes.
    if (CMA::SystemParameterModel::AudioInputPartNode* audio = system.audioInputPart(0))
    {
        (void)appendRecord(target, *audio);
        (void)appendRecord(target, *audio);
    }
    (void)appendRecord(target, system.adInsertion);

    MultiSetters::setOlderMasterEq(system.masterEq, u.sub(layout.masterEq, 20));
    (void)appendRecord(target, system.masterEq);
    // A pointer into the block itself, not a copy. The effect converter gets its first three bytes
    // by address, and setModelMasterEffect reads the structure afterwards; keep that order, so
    // that it sees them as the converter left them.
    unsigned char* effect = u.at(layout.masterEffect, brindle_master_effect_t::Size);
    EffectConverter effects;
    (void)effects.convert(effect, effect + 1, effect + 2, system.masterEffect);
    setModelMasterEffect(system.masterEffect, brindle_master_effect_t{effect});
    (void)appendRecord(target, system.masterEffect);

    // The older models hold no micro tunings: eight copies of the initial one, named "Init Tuning 1" to 8.
    if (CMA::SystemParameterModel::MicroTuningNode* tuning = system.microTuning(0))
    {
        // The name is changed in the exported image, not in the node, so the model keeps its
        // initial tuning. The image is owned here until destroyMemoryImage.
        unsigned int size = 0;
        void* image = tuning->createMemoryImage(size, nullptr, ModelSrv::ModelPartIndex_All);
        unsigned char* bytes = static_cast<unsigned char*>(image);
        unsigned int result = ContRes_Success;
        // Errors end the loop through its condition instead of returning at once, as a direct
        // return would leave the image unreleased.
        for (unsigned int i = 0; i < TuningCount && result == ContRes_Success; ++i)
        {
            if (target.write(size) != 1)
                result = ContRes_WriteError;
            else if (bytes != nullptr && size > 0)
            {
                (void)target.write(bytes, size);
                // Byte 12 is the digit of "Init Tuning 1", counting from 0. Raising it after each
                // write gives 1 for the first copy and 8 for the last; the size test keeps the
                // index within the image.
                if (size > 12)
                    ++bytes[12];
            }
        }
        ModelSrv::ModelPart::destroyMemoryImage(image);
        if (result != ContRes_Success)
            return result;
    }

    setSequencer(system.sequencer, u.sub(layout.sequencer, OlderSequencerSize), 3, 12);
    (void)appendRecord(target, system.sequencer);
    appendQuickSetups(system, target);
    // The older code 2 maps to 1 and other codes to 0. The sibling form uses the dawSelect table
    // instead.
    setRemote(system.remote, u[layout.remote] == 2 ? 1 : 0);
    (void)appendRecord(target, system.remote);
    return ContRes_Success;
}

unsigned char dawSelect(unsigned char code)
{
    // Codes 2 and 3 trade places, 0 and 1 stay, and codes from 4 up become 0.
    static constexpr unsigned char map[4] = {0, 1, 3, 2};
    return code < 4 ? map[code] : 0;
}

} // namespace system_convert
using system_convert::appendQuickSetups;
using system_convert::brindleLayout;
using system_convert::convertSystem;
using system_convert::dawSelect;
using system_convert::sennetLayout;
using system_convert::setRemote;
using system_convert::setSequencer;
using system_convert::setSiblingAudioPart;
using system_convert::setSiblingSystemSetting;
using system_convert::setSiblingTuning;
using system_convert::SiblingAdSize;
using system_convert::SiblingAudioPartSize;
using system_convert::SiblingMasterSize;
using system_convert::SiblingSequencerSize;
using system_convert::SiblingSettingSize;
using system_convert::SiblingSkippedSizes;
using system_convert::SiblingTuningSize;
using system_convert::TuningCount;
using system_convert::wendleLayout;

// The entry points for the older forms share system_ and differ only in the layout, so a change to
// convertSystem affects all three.
unsigned int ContentConverter::convertSystemForBrindle(Data& source, Data& target)
{
    return convertSystem(*system_, source, target, brindleLayout);
}

unsigned int ContentConverter::convertSystemForSennet(Data& source, Data& target)
{
    return convertSystem(*system_, source, target, sennetLayout);
}

unsigned int ContentConverter::convertSystemForWendle(Data& source, Data& target)
{
    return convertSystem(*system_, source, target, wendleLayout);
}

unsigned int ContentConverter::convertSystemForFerrule(Data& source, Data& target)
{
    CMA::SystemParameterModel& system = *system_;
    (void)source.seekPayload(0);
    system.initialize(true);
    // setting and ad keep their own variables because they are needed again after later records
    // have been read: ad for the insertions, setting for the remote byte at the very end. s is
    // reused for the rest.
    ForeignStructure setting;
    ForeignStructure ad;
    ForeignStructure s;
    unsigned int result = ContRes_Success;

    if ((result = siblingRecord(source, SiblingSettingSize, setting)) != ContRes_Success)
        return result;
    // Read ahead of the first append, since the connection type in its first byte belongs to the
    // "system" record.
    if ((result = siblingRecord(source, SiblingAdSize, ad)) != ContRes_Success)
        return result;
    setSiblingSystemSetting(system.system, setting, ad[0]);
    (void)appendRecord(target, system.system);

    CMA::SystemParameterModel::AudioInputPartNode* audio = system.audioInputPart(0);
    for (int i = 0; i < 2; ++i)
    {
        // The record is read even when there is no node to receive it, so that the source stays in
        // step with the records that follow.
        if ((result = siblingRecord(source, SiblingAudioPartSize, s)) != ContRes_Success)
            return result;
        if (audio != nullptr)
        {
            setSiblingAudioPart(*audio, s);
            (void)appendRecord(target, *audio);
        }
    }

    // The insertions were read before the audio parts but are appended after them, as the target
    // order requires.
    if (CMA::BlockNode* a = system.adInsertion.block(0))
        setModelInsertion(*a, _ferrule_insertion_t{ad.bytes + 4});
    if (CMA::BlockNode* b = system.adInsertion.block(1))
        setModelInsertion(*b, _ferrule_insertion_t{ad.bytes + 48});
    (void)appendRecord(target, system.adInsertion);

    // A record this model has no counterpart for: only its size is checked.
    unsigned int skipped = 0;
    if (source.read(&skipped) != 1)
        return ContRes_ReadError;
    if (skipped != SiblingSkippedSizes[0] && skipped != SiblingSkippedSizes[1])
        return ContRes_BadFileFormat;
    // The size has been consumed, so the offset already points at the content and moving by
    // `skipped` lands on the master record. A record longer than the remaining data ends in a seek
    // error.
    if (VoiceRecords::bytesLeft(source) < skipped || !source.seekPayload(source.payloadOffset() + skipped))
        return ContRes_SeekError;

    if ((result = siblingRecord(source, SiblingMasterSize, s)) != ContRes_Success)
        return result;
    // Both parts come from the one 68-byte record but are appended as two.
    MultiSetters::setSiblingMasterEq(system.masterEq, s.sub(0, 20));
    MultiSetters::setSiblingMasterEffect(system.masterEffect, s.sub(20, 48));
    (void)appendRecord(target, system.masterEq);
    (void)appendRecord(target, system.masterEffect);

    // One node takes the eight tunings in turn. It needs no reset in between because the name and
    // all twelve values are overwritten each time.
    CMA::SystemParameterModel::MicroTuningNode* tuning = system.microTuning(0);
    for (unsigned int i = 0; i < TuningCount; ++i)
    {
        if ((result = siblingRecord(source, SiblingTuningSize, s)) != ContRes_Success)
            return result;
        if (tuning != nullptr)
        {
            setSiblingTuning(*tuning, s);
            (void)appendRecord(target, *tuning);
        }
    }

    if ((result = siblingRecord(source, SiblingSequencerSize, s)) != ContRes_Success)
        return result;
    setSequencer(system.sequencer, s, 2, 11);
    (void)appendRecord(target, system.sequencer);
    appendQuickSetups(system, target);
    // Byte 339 of the setting is the one byte of that record which does not go to the "system"
    // node.
    setRemote(system.remote, dawSelect(setting[339]));
    (void)appendRecord(target, system.remote);
    return ContRes_Success;
}

} // namespace ContSrv
