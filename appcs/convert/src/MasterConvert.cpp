// Masters of the older family, its single model and the sibling family: a name, a startup mode and program,
// and four keyboard zones.
#include "ForeignStructure.h"
#include "VoiceRecords.h"
#include "cma/MasterParameterModel.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "convert/BrindleStructures.h"
#include "convert/ContentConverter.h"
#include "convert/FerruleStructures.h"

namespace ContSrv
{

using VoiceRecords::appendRecord;

namespace master_convert
{

// The 83 bytes are 19 common bytes and four 16-byte zones, so zones start at 19, 35, 51 and 67.
// The assertion below ties these constants together: changing one alone stops the build.
constexpr unsigned int OlderMasterSize = 83;
constexpr unsigned int OlderCommonSize = 19;
constexpr unsigned int OlderZones = 19;
constexpr unsigned int OlderZoneSize = 16;
constexpr unsigned short ZoneCount = 4;
// A sibling record's size word must match these sizes exactly, or siblingRecord refuses it. Only
// bytes 0-29 of the common record and 0-31 of a zone record are used.
constexpr unsigned int SiblingCommonSize = 32;
constexpr unsigned int SiblingZoneSize = 36;
static_assert(OlderZones + ZoneCount * OlderZoneSize == OlderMasterSize);

// Where the common fields lie in either form.
struct CommonLayout
{
    unsigned int nameLimit;
    // Offset of the first of four consecutive bytes: the mode, the two bytes after it that
    // setMasterCommon may replace, and a fourth that is copied unchanged.
    unsigned int mode;
    unsigned int zoneSwitch;
    unsigned int knob;
    unsigned char (*knobMap)(unsigned char);
};
// The older offsets end at 18, the last of the 19 common bytes. The sibling form holds a longer
// name, which moves every later field.
constexpr CommonLayout olderCommon{10, 13, 17, 18, getBrindleKnobFunctionNumber};
constexpr CommonLayout siblingCommon{20, 24, 28, 29, getFerruleKnobFunctionNumber};

// The knob whose function code means "the zones' own knobs".
constexpr unsigned char ZoneKnobFunction = 6;

// Serves both families: the layout supplies the offsets and the knob mapping, so the rules for the
// mode and the zone knobs stand in one place.
void setMasterCommon(CMA::MasterParameterModel::CommonNode& common, const ForeignStructure& s,
                     const CommonLayout& layout)
{
    char name[21];
    s.name(0, layout.nameLimit, name);
    (void)common.nameLeaf.setText(name, false);

    unsigned char mode = s[layout.mode];
    unsigned char msb = s[layout.mode + 1];
    unsigned char lsb = s[layout.mode + 2];
    // Modes 2 and 3 both become mode 3, and their own bank bytes are dropped for the fixed pair
    // 63/68. Other modes keep the three bytes they came with.
    if (mode == 2 || mode == 3)
    {
        mode = 3;
        msb = 63;
        lsb = 68;
    }
    const unsigned char zoneSwitch = s[layout.zoneSwitch];
    const unsigned char knob = s[layout.knob];
    // The position in this array is the leaf number. Leaf 7 tests the raw knob code, not the
    // mapped one: switch 1 with knob 6 gives 1, switch 1 with knob 3 gives 0, and switch 0 gives 1
    // whatever the knob.
    const unsigned char v[8] = {
        mode,       msb,
        lsb,        s[layout.mode + 3],
        zoneSwitch, layout.knobMap(knob),
        0,          static_cast<unsigned char>(zoneSwitch == 0 || knob == ZoneKnobFunction ? 1 : 0)};
    for (unsigned short k = 0; k < 8; ++k)
        (void)common.param8.set(v[k], k, false);
}

// Unpacks one 16-byte zone into 33 leaves. Bytes 0, 5, 12 and 13 are bit fields, and byte 6 is not
// read. `wendle` replaces two source values, leaves 16 and 32, with constants.
void setOlderZone(CMA::MasterParameterModel::ZoneNode& zone, const ForeignStructure& s, bool wendle)
{
    unsigned char v[33] = {};
    // Byte 0 holds three leaves: 0x35 gives 5 for leaf 0 and 1 for both leaf 1 and leaf 2.
    v[0] = s[0] & 15;
    v[1] = s.bit(0, 4);
    v[2] = s.bit(0, 5);
    v[3] = s[1];
    v[4] = s[2];
    v[5] = s[3];
    v[6] = s[4];
    v[7] = s[7];
    v[8] = s[8];
    v[9] = s[9];
    v[10] = s[10];
    v[11] = s[11];
    v[12] = s.bit(5, 0);
    v[13] = s.bit(5, 1);
    v[14] = s.bit(12, 3);
    // The bits of byte 12 are not in leaf order: bits 3 and 4 come here, bits 0-2 go to leaves
    // 17-19, and bits 5 and 6 to leaves 22 and 23.
    v[15] = s.bit(12, 4);
    v[16] = wendle ? 0 : s.bit(5, 2);
    v[17] = s.bit(12, 0);
    v[18] = s.bit(12, 1);
    v[19] = s.bit(12, 2);
    v[20] = 0;
    v[21] = 0;
    v[22] = s.bit(12, 5);
    v[23] = s.bit(12, 6);
    // Leaf 24 takes bit 0 of byte 13 and leaf 30 takes bit 6; bit 7 is ignored.
    for (unsigned int k = 24; k <= 30; ++k)
        v[k] = s.bit(13, k - 24);
    v[31] = s[14];
    v[32] = wendle ? 10 : s[15];
    for (unsigned short k = 0; k < 33; ++k)
        (void)zone.param8.set(v[k], k, false);
}

// Leaf 32 ("Control knob Control Number") has no sibling byte and keeps its value.
void setSiblingZone(CMA::MasterParameterModel::ZoneNode& zone, const ForeignStructure& s)
{
    for (unsigned short k = 0; k < 32; ++k)
        (void)zone.param8.set(s[k], k, false);
}

// Writes the common record, the zone count and four zone records. The length is tested first, so a
// short source is refused before the model or the target is touched.
template <bool Wendle>
unsigned int convertMaster(CMA::MasterParameterModel& master, Data& source, Data& target)
{
    ForeignStructure s;
    if (const unsigned int result = olderStructure(source, OlderMasterSize, s); result != ContRes_Success)
        return result;
    // Every leaf is set below; the initialisation keeps anything an earlier import left out of the image.
    master.initialize(true);
    setMasterCommon(master.common, s.sub(0, OlderCommonSize), olderCommon);
    (void)appendRecord(target, master.common);
    if (target.write(static_cast<unsigned int>(ZoneCount)) != 1)
        return ContRes_WriteError;
    // One zone node serves as the buffer for all four records. That works because setOlderZone
    // sets all 33 leaves each time, so no value of the previous zone reaches the next record.
    CMA::MasterParameterModel::ZoneNode& zone = master.zoneNode(0);
    for (unsigned int i = 0; i < ZoneCount; ++i)
    {
        setOlderZone(zone, s.sub(OlderZones + OlderZoneSize * i, OlderZoneSize), Wendle);
        (void)appendRecord(target, zone);
    }
    return ContRes_Success;
}

} // namespace master_convert
using master_convert::convertMaster;
using master_convert::setMasterCommon;
using master_convert::setSiblingZone;
using master_convert::siblingCommon;
using master_convert::SiblingCommonSize;
using master_convert::SiblingZoneSize;
using master_convert::ZoneCount;

unsigned int ContentConverter::convertMasterForBrindle(Data& source, Data& target)
{
    return convertMaster<false>(*master_, source, target);
}

unsigned int ContentConverter::convertMasterForWendle(Data& source, Data& target)
{
    return convertMaster<true>(*master_, source, target);
}

// Reads sized records in a fixed order and writes each one before taking the next, so an error
// part-way leaves the earlier records in the target.
unsigned int ContentConverter::convertMasterForFerrule(Data& source, Data& target)
{
    CMA::MasterParameterModel& master = *master_;
    (void)source.seekPayload(0);
    // Initialising also decides what leaf 32 holds in every zone record, since setSiblingZone does
    // not set it.
    master.initialize(true);
    ForeignStructure s;
    unsigned int result = ContRes_Success;
    if ((result = siblingRecord(source, SiblingCommonSize, s)) != ContRes_Success)
        return result;
    setMasterCommon(master.common, s, siblingCommon);
    (void)appendRecord(target, master.common);
    if (target.write(static_cast<unsigned int>(ZoneCount)) != 1)
        return ContRes_WriteError;
    // The source's own count word is skipped: exactly four zone records follow it.
    if (VoiceRecords::bytesLeft(source) < 4 || !source.seekPayload(source.payloadOffset() + 4))
        return ContRes_SeekError;
    CMA::MasterParameterModel::ZoneNode& zone = master.zoneNode(0);
    for (unsigned int i = 0; i < ZoneCount; ++i)
    {
        if ((result = siblingRecord(source, SiblingZoneSize, s)) != ContRes_Success)
            return result;
        setSiblingZone(zone, s);
        (void)appendRecord(target, zone);
    }
    return ContRes_Success;
}

} // namespace ContSrv
