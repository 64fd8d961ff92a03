/*
 * Fills this model's arpeggio nodes from the arpeggio fields of an older performance or multi
 * structure. The common node receives the switch, the tempo and the selected slot among five
 * arpeggio types, while a part node receives the playing settings and the five types themselves.
 * Values stored as two 7-bit bytes are joined first, and settings that the code does not take from
 * the structure get fixed values. The common setter may write the current type into the first slot
 * of the structure, so a part filled from the same buffer should come after it.
 */
#include "convert/ArpeggioSettings.h"

namespace ContSrv
{

namespace arpeggio_settings
{

// Offsets of the arpeggio settings inside the older performance and multi structures.
enum ArpeggioField : unsigned int
{
    // These are byte offsets from the start of the structure, and several fields are two bytes
    // wide: the current type, the three rates, the tempo and each type slot.
    MidiOutChannel = 17,
    MidiOutSwitch = 18,
    CurrentType = 20,
    Switch = 22,
    Hold = 23, // "Hold" to "Change Timing": 23-31
    QuantizeValue = 32,
    QuantizeStrength = 33,
    VelocityRate = 34,
    GateTimeRate = 36,
    Swing = 38,
    Tempo = 40,
    FirstType = 42, // five type words: 42, 44, 46, 48, 50
};
constexpr unsigned int TypeSlots = 5;
// Ties the size checks in the setters to this table: the last slot occupies bytes 50 and 51, so a
// structure of at least ArpeggioFieldsEnd bytes holds every field read here.
static_assert(FirstType + 2 * TypeSlots == ArpeggioFieldsEnd);

// Common node leaves.
enum CommonLeaf : unsigned short
{
    // Leaf numbers run separately for the 8-bit and the 16-bit leaves, which is why CommonTempo
    // can also be 0.
    CommonSwitch = 0,
    CommonSynchroQuantizeValue = 1,
    CommonQuantizeStrengthOffset = 2,
    CommonGateTimeRateOffset = 3,
    CommonVelocityRateOffset = 4,
    CommonSwingOffset = 5,
    CommonSelect = 6,
    CommonTempo = 0, // 16-bit
};

// Used for the one source whose tempo field is not read, the Brindle multi.
constexpr unsigned short OlderMultiTempo = 90;
constexpr unsigned char NeutralOffset = 128;

// Joins two 7-bit halves, high half first, into 0 to 16383. Bit 7 of both bytes is ignored: the
// bytes 1 and 10 give 138.
unsigned short word(std::span<const unsigned char> s, unsigned int at)
{
    return static_cast<unsigned short>(((s[at] & 127) << 7) | (s[at + 1] & 127));
}

// The older rate values: the low 8 bits of (first << 7) + (second & 127).
unsigned char rate(std::span<const unsigned char> s, unsigned int at)
{
    return static_cast<unsigned char>((s[at] << 7) + (s[at + 1] & 127));
}

// Points the leaves' current element at the index before setting the value. The result is dropped,
// so callers are not told when a value is not taken.
template <class T> void set(ModelSrv::ModelParameters<T>& leaves, unsigned short index, T value)
{
    leaves.currentElement = index;
    (void)leaves.set(value, index, true);
}

} // namespace arpeggio_settings
using arpeggio_settings::CommonGateTimeRateOffset;
using arpeggio_settings::CommonQuantizeStrengthOffset;
using arpeggio_settings::CommonSelect;
using arpeggio_settings::CommonSwingOffset;
using arpeggio_settings::CommonSwitch;
using arpeggio_settings::CommonSynchroQuantizeValue;
using arpeggio_settings::CommonTempo;
using arpeggio_settings::CommonVelocityRateOffset;
using arpeggio_settings::CurrentType;
using arpeggio_settings::FirstType;
using arpeggio_settings::GateTimeRate;
using arpeggio_settings::Hold;
using arpeggio_settings::MidiOutChannel;
using arpeggio_settings::MidiOutSwitch;
using arpeggio_settings::NeutralOffset;
using arpeggio_settings::OlderMultiTempo;
using arpeggio_settings::QuantizeStrength;
using arpeggio_settings::QuantizeValue;
using arpeggio_settings::rate;
using arpeggio_settings::set;
using arpeggio_settings::Swing;
using arpeggio_settings::Switch;
using arpeggio_settings::Tempo;
using arpeggio_settings::TypeSlots;
using arpeggio_settings::VelocityRate;
using arpeggio_settings::word;

// Finds which of the five slots holds the current type and selects it. The structure is not const
// because a current type found in no slot is stored into the first one.
void setModelArpeggioCommon(CMA::ArpeggioParameterModel::CommonNode& common,
                            std::span<unsigned char> structure, ArpeggioSource source)
{
    // A short structure is skipped silently and the node keeps its values.
    if (structure.size() < ArpeggioFieldsEnd)
        return;
    const unsigned short current = word(structure, CurrentType);
    unsigned char select = 0;
    bool found = false;
    // The first match wins: if slots 1 and 3 both hold the current type, slot 1 is selected.
    for (unsigned int slot = 0; slot < TypeSlots && !found; ++slot)
    {
        if (word(structure, FirstType + 2 * slot) == current)
        {
            select = static_cast<unsigned char>(slot);
            found = true;
        }
    }
    if (!found)
    {
        // With no match, select is still 0, so overwriting the first slot makes the selection
        // point at the current type. The type that stood there is lost from the buffer.
        structure[FirstType] = structure[CurrentType];
        structure[FirstType + 1] = structure[CurrentType + 1];
    }
    set<unsigned char>(common.param8, CommonSelect, select);

    set<unsigned char>(common.param8, CommonSwitch, structure[Switch]);
    set<unsigned char>(common.param8, CommonSynchroQuantizeValue, 0);
    set<unsigned char>(common.param8, CommonQuantizeStrengthOffset, NeutralOffset);
    set<unsigned char>(common.param8, CommonGateTimeRateOffset, NeutralOffset);
    set<unsigned char>(common.param8, CommonVelocityRateOffset, NeutralOffset);
    set<unsigned char>(common.param8, CommonSwingOffset, NeutralOffset);

    // Performances and Wendle multis carry a tempo word: the bytes 0 and 120 give 120.
    const unsigned short tempo =
        source == ArpeggioSource::BrindleMulti ? OlderMultiTempo : word(structure, Tempo);
    set<unsigned short>(common.param16, CommonTempo, tempo);
}

// Takes the tempo from the performance itself and may change its first type slot, as described
// above.
void setModelPerfArpeggioCommon(CMA::ArpeggioParameterModel::CommonNode& common,
                                std::span<unsigned char> performance)
{
    setModelArpeggioCommon(common, performance, ArpeggioSource::BrindlePerformance);
}

// The flag only decides the tempo: true reads it from the multi, false gives the fixed 90.
void setModelMultiArpeggioCommon(CMA::ArpeggioParameterModel::CommonNode& common,
                                 std::span<unsigned char> multi, bool wendle)
{
    setModelArpeggioCommon(common, multi,
                           wendle ? ArpeggioSource::WendleMulti : ArpeggioSource::BrindleMulti);
}

// Gathers the 8-bit settings in an array whose index is the leaf number, then writes them in one
// loop, so the order of the entries must match the node. The structure is only read. A structure
// that is too short leaves the part unchanged.
void setModelMultiArpeggioPart(CMA::ArpeggioParameterModel::PartNode& part,
                               std::span<const unsigned char> structure, ArpeggioTypeMap typeMap)
{
    if (structure.size() < ArpeggioFieldsEnd)
        return;
    // The 37 8-bit leaves in their order: "Switch" to "ARP Note Mute".
    unsigned char values[37];
    values[0] = 1;
    // The leaves want the switch before the channel, the reverse of their order in the structure.
    values[1] = structure[MidiOutSwitch];
    values[2] = structure[MidiOutChannel];
    values[3] = 1; // "Loop"
    // Nine neighbouring bytes, 23 to 31, go unchanged to leaves 4 to 12.
    for (unsigned int i = 0; i < 9; ++i)
        values[4 + i] = structure[Hold + i];
    // The quantize value is stored one higher than in the older structure, so 0 becomes 1.
    values[13] = static_cast<unsigned char>(structure[QuantizeValue] + 1);
    values[14] = structure[QuantizeStrength];
    // The rates keep only 8 bits of the joined value: the bytes 1 and 72 give 200, while 2 and 0
    // make 256 and come out as 0.
    values[15] = rate(structure, VelocityRate);
    values[16] = rate(structure, GateTimeRate);
    values[17] = rate(structure, Swing);
    values[18] = 64; // "Octave Range"
    values[19] = 64; // "Output Octave Shift"
    values[20] = 64; // "Accent Velocity Threshold"
    values[21] = 1;  // "Accent Start Quantize"
    values[22] = 0;  // "Trigger Mode"
    values[23] = 1;  // "Random SFX"
    values[24] = 1;  // "Random SFX Key On Control"
    values[25] = 64; // "Random SFX Velocity Offset"
    for (unsigned int i = 26; i < 36; ++i)
        values[i] = NeutralOffset; // velocity and gate time rate offsets of ARP1 to ARP5
    values[36] = 0;                // "ARP Note Mute"
    for (unsigned short i = 0; i < 37; ++i)
        set<unsigned char>(part.param8, i, values[i]);

    for (unsigned short slot = 0; slot < TypeSlots; ++slot)
    {
        const unsigned int at = FirstType + 2u * slot;
        // The map receives the two raw bytes, not the joined word; slot 2, for example, passes
        // bytes 46 and 47. Without a map all five types become 0.
        const unsigned short type = typeMap != nullptr ? typeMap(structure[at], structure[at + 1]) : 0;
        set<unsigned short>(part.param16, slot, type);
    }
}

} // namespace ContSrv
