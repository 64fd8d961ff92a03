#pragma once
// The SysEx address map: the address of every model leaf the editor sends or accepts, and the number of
// data bytes each leaf carries in a parameter change.
//
// An address table belongs to one leaf array in one mode (performance, multi, normal or drum voice, voice
// mode in the system area, system, remote, master, additional); entry i is the address of leaf i or empty
// when leaf i is never sent nor received. The mid byte is that of the block's first instance (part 0,
// element 0, zone 0, micro-tuning table 0, ...); per-state spec interfaces replace it for blocks whose mid
// byte names an instance. A data-size table gives per leaf 0, 1, 2 or 4 data bytes; several address tables
// share one. Both kinds carry their own length, and every lookup is bounded by it.

#include "cma/cma_export.h"

namespace CMA
{

// Three address bytes: high, mid, low.
struct SysExAddress
{
    unsigned char bytes[3];

    constexpr unsigned char high() const { return bytes[0]; }
    constexpr unsigned char mid() const { return bytes[1]; }
    constexpr unsigned char low() const { return bytes[2]; }
    constexpr bool operator==(const SysExAddress&) const = default;
};

// An empty entry; no address starts with FF.
inline constexpr SysExAddress sysExNoAddress{{0xFF, 0xFF, 0xFF}};

struct SysExAddrTable
{
    unsigned short count;
    const SysExAddress* entries;

    // The three address bytes of a leaf, or null for an empty entry and for a leaf past the table.
    const unsigned char* address(unsigned short leaf) const
    {
        if (leaf >= count || entries[leaf] == sysExNoAddress)
            return nullptr;
        return entries[leaf].bytes;
    }
};

struct SysExSpecTable
{
    unsigned short count;
    const unsigned char* sizes;

    // The data bytes of a leaf; 0 past the table.
    unsigned char size(unsigned short leaf) const { return leaf < count ? sizes[leaf] : 0; }
};

// Named addresses. Areas: SYS 00, RMT 01, PRF 30 31 34 35, MST 32 33, MLT 36-39, NML 40-42, DRM 46 47,
// ADD 64 65 70. A constant of a block whose mid byte names an instance carries the first instance's mid.
namespace SX
{
namespace SYS
{
inline constexpr SysExAddress SC_MASTER_VOLUME{{0x00, 0x00, 0x00}};
inline constexpr SysExAddress SC_MASTER_TUNE{{0x00, 0x00, 0x02}};
inline constexpr SysExAddress SC_PANEL_LOCK_SECTION{{0x00, 0x00, 0x1A}};
inline constexpr SysExAddress MT_C{{0x00, 0x00, 0x00}};
inline constexpr SysExAddress MT_B{{0x00, 0x00, 0x16}};
inline constexpr SysExAddress MT_NAME1{{0x00, 0x00, 0x00}};
inline constexpr SysExAddress QS_NAME1{{0x00, 0x00, 0x00}};
inline constexpr SysExAddress MP_AUDIO_INPUT_MODE{{0x00, 0x00, 0x00}};
inline constexpr SysExAddress EA_TYPE{{0x00, 0x03, 0x00}};
inline constexpr SysExAddress EB_TYPE{{0x00, 0x04, 0x00}};
inline constexpr SysExAddress EM_TYPE{{0x00, 0x21, 0x00}};
inline constexpr SysExAddress EM_MASTER_EFFECT_ON_OFF{{0x00, 0x21, 0x23}};
inline constexpr SysExAddress ME_EQ_GAIN1{{0x00, 0x20, 0x00}};
} // namespace SYS
namespace RMT
{
inline constexpr SysExAddress CM_TEMPLATE_NAME1{{0x01, 0x00, 0x00}};
inline constexpr SysExAddress CM_VSTI_NAME1{{0x01, 0x00, 0x0D}};
inline constexpr SysExAddress CT_PARAMETER_ID{{0x01, 0x00, 0x00}};
inline constexpr SysExAddress CT_PARAMETER_NAME1{{0x01, 0x00, 0x09}};
inline constexpr SysExAddress CT_CONTROL_NUMBER{{0x01, 0x00, 0x18}};
inline constexpr SysExAddress SL_CURRENT_TEMPLATE_SELECT{{0x01, 0x20, 0x00}};
inline constexpr SysExAddress ST_CURRENT_TEMPLATE_STORE{{0x01, 0x21, 0x00}};
} // namespace RMT
namespace PRF
{
inline constexpr SysExAddress MC_KNOB_SLIDER_FUNC_SELECT{{0x30, 0x00, 0x1E}};
inline constexpr SysExAddress MC_INSERTION_PART_SW{{0x30, 0x00, 0x4D}};
} // namespace PRF
namespace MST
{
inline constexpr SysExAddress ZN_TRANSMITCH_MIDI_TG_SW{{0x32, 0x00, 0x00}};
inline constexpr SysExAddress ZN_TRANSMIT_1{{0x32, 0x00, 0x0B}};
inline constexpr SysExAddress ZN_TRANSMIT_2{{0x32, 0x00, 0x0C}};
inline constexpr SysExAddress ZN_TRANSMIT_3{{0x32, 0x00, 0x0D}};
inline constexpr SysExAddress CM_NAME1{{0x33, 0x00, 0x00}};
inline constexpr SysExAddress CM_KNOB_SLIDER_FUNC_SELECT{{0x33, 0x00, 0x1E}};
} // namespace MST
namespace MLT
{
inline constexpr SysExAddress MC_KNOB_SLIDER_FUNC_SELECT{{0x36, 0x00, 0x1E}};
inline constexpr SysExAddress MC_INSERTION_PART_SW{{0x36, 0x00, 0x4D}};
inline constexpr SysExAddress MP_DETUNE{{0x37, 0x00, 0x11}};
inline constexpr SysExAddress MP_RECEIVE_SWITCH1{{0x37, 0x00, 0x20}};
inline constexpr SysExAddress MP_RECEIVE_SWITCH2{{0x37, 0x00, 0x21}};
inline constexpr SysExAddress MP_RECEIVE_SWITCH3{{0x37, 0x00, 0x22}};
} // namespace MLT
namespace NML
{
inline constexpr SysExAddress VC_KNOB_FUNCTION_SELECT{{0x40, 0x00, 0x1E}};
inline constexpr SysExAddress VC_SLIDER_FUNCTION_SELECT{{0x40, 0x00, 0x1E}};
inline constexpr SysExAddress VE_PAN{{0x41, 0x00, 0x08}};
inline constexpr SysExAddress VE_CONTROL_BOX_SW{{0x41, 0x00, 0x19}};
inline constexpr SysExAddress VE_LFO_BOX_SW{{0x41, 0x00, 0x1B}};
} // namespace NML
namespace ADD
{
inline constexpr SysExAddress MC_MUTE_SWITCH{{0x64, 0x00, 0x00}};
inline constexpr SysExAddress MC_SOLO_SWITCH{{0x64, 0x01, 0x00}};
inline constexpr SysExAddress MC_SEL_PART{{0x64, 0x03, 0x00}};
inline constexpr SysExAddress MC_PROGRAM_NUMBER{{0x64, 0x04, 0x00}};
inline constexpr SysExAddress MP_BANK_SELECT_MSB{{0x65, 0x00, 0x00}};
inline constexpr SysExAddress MP_BANK_SELECT_LSB{{0x65, 0x00, 0x01}};
inline constexpr SysExAddress MP_PROGRAM_NUMBER{{0x65, 0x00, 0x02}};
inline constexpr SysExAddress FB_SWITCH{{0x70, 0x03, 0x00}};
inline constexpr SysExAddress AF_SWITCH{{0x70, 0x05, 0x00}};
inline constexpr SysExAddress TEMPO_INT_EXT{{0x70, 0x07, 0x00}};
} // namespace ADD
} // namespace SX

// --- address tables ---
// clang-format off
#define TARNLOW_SYSEX_ADDR_TABLES(X)                                                                           \
    X(SystemParam8) X(SystemParam16) X(VoiceAudioPartParam8) X(VoiceMasterEqParam8) X(PerfMasterEqParam8)      \
    X(MultiMasterEqParam8) X(VoiceMasterEffectParam8) X(PerfMasterEffectParam8) X(MultiMasterEffectParam8)     \
    X(SystemQuickSetupParam8) X(SystemSeqSetupParam8) X(SystemRemoteParam8) X(RemoteCommonParam8)              \
    X(RemoteControllerParam8) X(MasterCommonParam8) X(MasterZoneParam8) X(PerfCommonParam8)                    \
    X(MultiCommonParam8) X(PerfPartParam8) X(MultiPartParam8) X(PerfPartVoice) X(MultiPartVoice)               \
    X(PerfAudioPartParam8) X(MultiAudioPartParam8) X(PerfReverbParam8) X(MultiReverbParam8)                    \
    X(NormalVoiceReverbParam8) X(DrumVoiceReverbParam8) X(PerfChorusParam8) X(MultiChorusParam8)               \
    X(NormalVoiceChorusParam8) X(DrumVoiceChorusParam8) X(PerfArpCommonParam8) X(MultiArpCommonParam8)         \
    X(NormalVoiceArpCommonParam8) X(DrumVoiceArpCommonParam8) X(PerfArpCommonParam16) X(MultiArpCommonParam16) \
    X(NormalVoiceArpCommonParam16) X(DrumVoiceArpCommonParam16) X(PerfArpPartParam8) X(MultiArpPartParam8)     \
    X(NormalVoiceArpPartParam8) X(DrumVoiceArpPartParam8) X(PerfArpPartParam16) X(MultiArpPartParam16)         \
    X(NormalVoiceArpPartParam16) X(DrumVoiceArpPartParam16) X(PerfPartEqParam8) X(MultiPartEqParam8)           \
    X(NormalVoicePartEqParam8) X(DrumVoicePartEqParam8) X(NormalVoiceCommonParam8) X(DrumVoiceCommonParam8)    \
    X(NormalVoiceElementParam8) X(DrumVoiceElementParam8) X(NormalVoiceElementParam16)                         \
    X(DrumVoiceElementParam16) X(NormalVoiceInsParam8) X(DrumVoiceInsParam8) X(NormalVoiceAuditionParam8)      \
    X(DrumVoiceAuditionParam8) X(NormalVoiceAuditionParam16) X(DrumVoiceAuditionParam16) X(AddCommonParam8)    \
    X(AddPartParam8) X(AddMultiParam8) X(AddVoiceParam8) X(AddRemoteParam8) X(AddBypassParam8)                 \
    X(AddTempoParam8) X(AddPrfrmParam8) X(AddElementParam8) X(PerfName) X(MultiName) X(NormalVoiceName)        \
    X(DrumVoiceName) X(MasterName) X(MicroTuningName) X(QuickSetupName) X(RemoteTemplateName)                  \
    X(RemoteVstiName) X(ControllerParamName) X(ControllerParamId) X(SystemMicroTuningParam8)                   \
    X(PerfReverbParam16) X(MultiReverbParam16) X(NormalVoiceReverbParam16) X(DrumVoiceReverbParam16)           \
    X(PerfChorusParam16) X(MultiChorusParam16) X(NormalVoiceChorusParam16) X(DrumVoiceChorusParam16)           \
    X(PerfInsAParam16) X(MultiInsAParam16) X(NormalVoiceInsAParam16) X(DrumVoiceInsAParam16) X(ADInsAParam16)  \
    X(PerfInsBParam16) X(MultiInsBParam16) X(NormalVoiceInsBParam16) X(DrumVoiceInsBParam16) X(ADInsBParam16)  \
    X(PerfMasterEffectParam16) X(MultiMasterEffectParam16) X(VoiceMasterEffectParam16)                         \
    X(NormalVoiceInsLParam16) X(DrumVoiceInsLParam16)
// clang-format on

#define TARNLOW_SYSEX_DECLARE_ADDR_TABLE(name) CMA_EXPORT extern const SysExAddrTable sysEx##name##AddrTable;
TARNLOW_SYSEX_ADDR_TABLES(TARNLOW_SYSEX_DECLARE_ADDR_TABLE)
#undef TARNLOW_SYSEX_DECLARE_ADDR_TABLE

// --- data-size tables ---
// clang-format off
#define TARNLOW_SYSEX_SPEC_TABLES(X)                                                                         \
    X(SystemParam8) X(SystemParam16) X(MultiAudioPartParam8) X(MasterEqParam8) X(MasterEffectParam8)         \
    X(QuickSetupParam8) X(SeqSetupParam8) X(RemoteParam8) X(RemoteCommonParam8) X(RemoteControllerParam8)    \
    X(MasterCommonParam8) X(MasterZoneParam8) X(MultiCommonParam8) X(MultiPartParam8) X(MultiPartVoice)      \
    X(MultiReverbParam8) X(MultiChorusParam8) X(ArpCommonParam8) X(ArpCommonParam16) X(ArpPartParam8)        \
    X(ArpPartParam16) X(MultiPartEqParam8) X(VoiceCommonParam8) X(VoiceElementParam8) X(VoiceElementParam16) \
    X(InsParam8) X(VoiceAuditionParam8) X(VoiceAuditionParam16) X(AddCommonParam8) X(AddPartParam8)          \
    X(AddMultiParam8) X(AddVoiceParam8) X(AddRemoteParam8) X(AddBypassParam8) X(AddTempoParam8)              \
    X(AddElementParam8) X(MicroTuningParam8) X(MultiReverbParam16) X(MultiChorusParam16) X(MultiInsAParam16) \
    X(ADInsAParam16) X(MultiInsBParam16) X(ADInsBParam16) X(MasterEffectParam16) X(InsLParam16)
// clang-format on

#define TARNLOW_SYSEX_DECLARE_SPEC_TABLE(name) CMA_EXPORT extern const SysExSpecTable sysEx##name##SpecTable;
TARNLOW_SYSEX_SPEC_TABLES(TARNLOW_SYSEX_DECLARE_SPEC_TABLE)
#undef TARNLOW_SYSEX_DECLARE_SPEC_TABLE

} // namespace CMA
