// The content of the receive tree: which receiver stands under each address the editor accepts, built from
// the address and data-size tables.

#include "Receivers.h"
#include "message/SysExAddressTables.h"
#include "message/SysExHolder.h"

namespace CMA
{

namespace sys_ex_tree_builder
{

// One address table and the receiver class its entries get.
struct TableReceiver
{
    // Null in the slots a Handler leaves out of its initialiser; registerHandler stops at the
    // first such slot.
    const SysExAddrTable* table;
    ReceiverFactory make;
};

// A registration handler: for each index below `count`, for each of its tables in order, an entry under the
// block's (high, mid) whose low byte is still free gets a receiver with that index and the data size of the
// size table at that index (or `fixedSize`).
struct Handler
{
    // Number of leading indexes to walk. Address tables and size table are read with the same
    // index, so row 5 of one belongs to row 5 of the other, and each table must have rows for the
    // whole count.
    unsigned short count;
    const SysExSpecTable* sizes;
    // Read only when sizes is null. Handlers with a size table set it to 0 just to reach the
    // tables field in the initialiser.
    unsigned char fixedSize;
    // Filled from the front without gaps, since the walk ends at the first null table.
    // Initialisers with fewer than four entries leave the rest null; a handler with four entries
    // has no terminator and ends by the array length.
    TableReceiver tables[4];
};

// Fills one mid node with receivers keyed by the low address byte. The table rows are matched
// against high and mid; mid need not be the key the node later stands under, because instance
// blocks are matched by their first instance. build() calls it several times on one node, and a
// low byte taken by an earlier call keeps its first receiver.
void registerHandler(MIDIBase* node, unsigned char high, unsigned char mid, const Handler& handler)
{
    // The index is the outer loop, so on a clash of low bytes a lower index in a later table wins
    // over a higher index in an earlier one; table order decides only between entries of equal
    // index.
    for (unsigned short i = 0; i < handler.count; ++i)
    {
        for (const TableReceiver& entry : handler.tables)
        {
            if (entry.table == nullptr)
                break;
            // A handler may list tables of several areas. Rows that belong to another high or mid
            // byte are passed over here, which lets one handler serve the normal voice, drum
            // voice, performance and multi areas.
            if (!SystemExclusiveHolder::checkSysExTable(node, high, mid, *entry.table, i))
                continue;
            // The size follows the index and not the table, so all tables of a handler share one
            // size layout. Example: index 3 of a name handler has no size table to consult and
            // gets fixedSize 1.
            const unsigned char size = handler.sizes != nullptr ? handler.sizes->size(i) : handler.fixedSize;
            // Byte 2 of the address is the low byte, the key within the mid node; the high and mid
            // bytes were matched by the check above.
            node->add(entry.table->address(i)[2], entry.make(i, size));
        }
    }
}

// clang-format off
const Handler syspmCommonParam8{53, &sysExSystemParam8SpecTable, 0, {{&sysExSystemParam8AddrTable, newRecevedSystemParam8}}};
const Handler syspmCommonParam16{1, &sysExSystemParam16SpecTable, 0, {{&sysExSystemParam16AddrTable, newRecevedSystemParam16}}};
// Addresses come from the system area's table but sizes from the multi table, which
// mltpmPartAudioInParam8 reads as well, so a change to those sizes reaches both blocks.
const Handler syspmAdPartParam8{8, &sysExMultiAudioPartParam8SpecTable, 0, {{&sysExVoiceAudioPartParam8AddrTable, newRecevedSystemAudioInPartParam8}}};
const Handler syspmAdInsAParam16{21, &sysExADInsAParam16SpecTable, 0, {{&sysExADInsAParam16AddrTable, newRecevedSystemInsertionAParam16}}};
const Handler syspmAfInsBParam16{21, &sysExADInsBParam16SpecTable, 0, {{&sysExADInsBParam16AddrTable, newRecevedSystemInsertionBParam16}}};
const Handler syspmMasterEqParam8{18, &sysExMasterEqParam8SpecTable, 0, {{&sysExVoiceMasterEqParam8AddrTable, newRecevedSystemMasterEqParam8}}};
const Handler syspmMasterEffParam16{21, &sysExMasterEffectParam16SpecTable, 0, {{&sysExVoiceMasterEffectParam16AddrTable, newRecevedSystemMasterEffParam16}}};
const Handler syspmMasterEffParam8{1, &sysExMasterEffectParam8SpecTable, 0, {{&sysExVoiceMasterEffectParam8AddrTable, newRecevedSystemMasterEffParam8}}};
// Twelve entries describe one tuning table. The resulting node is placed under eight mid keys,
// 0x30 to 0x37, so the index gives the entry within a table but not which table was addressed.
const Handler syspmMicroTuningParam8{12, &sysExMicroTuningParam8SpecTable, 0, {{&sysExSystemMicroTuningParam8AddrTable, newRecevedSystemMicroTuningParam8}}};
// Twenty entries of one byte each: each byte of the name has its own address and its own receiver,
// so no size table is needed.
const Handler syspmMicroTuningName{20, nullptr, 1, {{&sysExMicroTuningNameAddrTable, newRecevedMicroTuningName}}};
const Handler syspmQuickSetupName{8, nullptr, 1, {{&sysExQuickSetupNameAddrTable, newRecevedQuickSetupName}}};
const Handler syspmQuickSetupParam8{4, &sysExQuickSetupParam8SpecTable, 0, {{&sysExSystemQuickSetupParam8AddrTable, newRecevedSystemQuickSetupParam8}}};
const Handler syspmSeqSetupParam8{7, &sysExSeqSetupParam8SpecTable, 0, {{&sysExSystemSeqSetupParam8AddrTable, newRecevedSystemSeqSetupParam8}}};
const Handler syspmRemoteParam8{5, &sysExRemoteParam8SpecTable, 0, {{&sysExSystemRemoteParam8AddrTable, newRecevedSystemRemoteParam8}}};
const Handler mstpmCommonName{20, nullptr, 1, {{&sysExMasterNameAddrTable, newRecevedMasterCommonName}}};
const Handler mstpmCommonParam8{8, &sysExMasterCommonParam8SpecTable, 0, {{&sysExMasterCommonParam8AddrTable, newRecevedMasterCommonParam8}}};
const Handler mstpmZoneParam8{33, &sysExMasterZoneParam8SpecTable, 0, {{&sysExMasterZoneParam8AddrTable, newRecevedMasterZoneParam8}}};
const Handler rmtpmTemplateName{13, nullptr, 1, {{&sysExRemoteTemplateNameAddrTable, newRecevedRemoteCommonTemplateName}}};
const Handler rmtpmVSTiName{12, nullptr, 1, {{&sysExRemoteVstiNameAddrTable, newRecevedRemoteCommonVSTiName}}};
const Handler rmtpmCommonParam8{2, &sysExRemoteCommonParam8SpecTable, 0, {{&sysExRemoteCommonParam8AddrTable, newRecevedRemoteCommonParam8}}};
const Handler rmtpmControllerName{15, nullptr, 1, {{&sysExControllerParamNameAddrTable, newRecevedRemoteControllerParameterName}}};
// One entry of nine data bytes: the whole field arrives at a single address and a single receiver,
// unlike the names, which take one receiver for each byte.
const Handler rmtpmControllerId{1, nullptr, 9, {{&sysExControllerParamIdAddrTable, newRecevedRemoteControllerParameterId}}};
const Handler rmtpmControllerParam8{2, &sysExRemoteControllerParam8SpecTable, 0, {{&sysExRemoteControllerParam8AddrTable, newRecevedRemoteControllerParam8}}};
// Normal and drum voice tables lead to the same factory. Only rows under the area being built
// match, so areas 0x40 and 0x46 draw on different tables.
const Handler vcepmCommonName{20, nullptr, 1, {{&sysExNormalVoiceNameAddrTable, newRecevedVoiceCommonName}, {&sysExDrumVoiceNameAddrTable, newRecevedVoiceCommonName}}};
// Registered twice in each voice area, at mid 0x00 and at the extra common mid (0x06 normal, 0x08
// drum). The 93 entries can thus be spread over two mid nodes, while each receiver keeps its index
// in the full table.
const Handler vcepmCommonParam8{93, &sysExVoiceCommonParam8SpecTable, 0, {{&sysExNormalVoiceCommonParam8AddrTable, newRecevedVoiceCommonParam8}, {&sysExDrumVoiceCommonParam8AddrTable, newRecevedVoiceCommonParam8}}};
const Handler vcepmInsEfParam8{1, &sysExInsParam8SpecTable, 0, {{&sysExNormalVoiceInsParam8AddrTable, newRecevedVoiceInsertionParam8}, {&sysExDrumVoiceInsParam8AddrTable, newRecevedVoiceInsertionParam8}}};
const Handler vcepmInsAParam16{21, &sysExMultiInsAParam16SpecTable, 0, {{&sysExNormalVoiceInsAParam16AddrTable, newRecevedVoiceInsertionAParam16}, {&sysExDrumVoiceInsAParam16AddrTable, newRecevedVoiceInsertionAParam16}}};
const Handler vcepmInsBParam16{21, &sysExMultiInsBParam16SpecTable, 0, {{&sysExNormalVoiceInsBParam16AddrTable, newRecevedVoiceInsertionBParam16}, {&sysExDrumVoiceInsBParam16AddrTable, newRecevedVoiceInsertionBParam16}}};
const Handler vcepmInsEfParam16{37, &sysExInsLParam16SpecTable, 0, {{&sysExNormalVoiceInsLParam16AddrTable, newRecevedVoiceInsertionParam16}, {&sysExDrumVoiceInsLParam16AddrTable, newRecevedVoiceInsertionParam16}}};
const Handler vcepmAuditionParam8{2, &sysExVoiceAuditionParam8SpecTable, 0, {{&sysExNormalVoiceAuditionParam8AddrTable, newRecevedVoiceAuditionParam8}, {&sysExDrumVoiceAuditionParam8AddrTable, newRecevedVoiceAuditionParam8}}};
const Handler vcepmAuditionParam16{1, &sysExVoiceAuditionParam16SpecTable, 0, {{&sysExNormalVoiceAuditionParam16AddrTable, newRecevedVoiceAuditionParam16}, {&sysExDrumVoiceAuditionParam16AddrTable, newRecevedVoiceAuditionParam16}}};
const Handler vcepmElementParam8{137, &sysExVoiceElementParam8SpecTable, 0, {{&sysExNormalVoiceElementParam8AddrTable, newRecevedVoiceElementParam8}, {&sysExDrumVoiceElementParam8AddrTable, newRecevedVoiceElementParam8}}};
const Handler vcepmElementParam16{1, &sysExVoiceElementParam16SpecTable, 0, {{&sysExNormalVoiceElementParam16AddrTable, newRecevedVoiceElementParam16}, {&sysExDrumVoiceElementParam16AddrTable, newRecevedVoiceElementParam16}}};
// The two voice tables use the ForVoiceMode factory and the performance and multi tables the plain
// one, so the class of receiver depends on the area that matches. The other four-table handlers
// keep the same order and the same split.
const Handler mltpmPartEqParam8{7, &sysExMultiPartEqParam8SpecTable, 0, {{&sysExNormalVoicePartEqParam8AddrTable, newRecevedMultiPartEqParam8ForVoiceMode}, {&sysExDrumVoicePartEqParam8AddrTable, newRecevedMultiPartEqParam8ForVoiceMode}, {&sysExPerfPartEqParam8AddrTable, newRecevedMultiPartEqParam8}, {&sysExMultiPartEqParam8AddrTable, newRecevedMultiPartEqParam8}}};
const Handler mltpmReverbParam8{2, &sysExMultiReverbParam8SpecTable, 0, {{&sysExNormalVoiceReverbParam8AddrTable, newRecevedMultiReverbParam8ForVoiceMode}, {&sysExDrumVoiceReverbParam8AddrTable, newRecevedMultiReverbParam8ForVoiceMode}, {&sysExPerfReverbParam8AddrTable, newRecevedMultiReverbParam8}, {&sysExMultiReverbParam8AddrTable, newRecevedMultiReverbParam8}}};
const Handler mltpmReverbParam16{21, &sysExMultiReverbParam16SpecTable, 0, {{&sysExNormalVoiceReverbParam16AddrTable, newRecevedMultiReverbParam16ForVoiceMode}, {&sysExDrumVoiceReverbParam16AddrTable, newRecevedMultiReverbParam16ForVoiceMode}, {&sysExPerfReverbParam16AddrTable, newRecevedMultiReverbParam16}, {&sysExMultiReverbParam16AddrTable, newRecevedMultiReverbParam16}}};
const Handler mltpmChorusParam8{3, &sysExMultiChorusParam8SpecTable, 0, {{&sysExNormalVoiceChorusParam8AddrTable, newRecevedMultiChorusParam8ForVoiceMode}, {&sysExDrumVoiceChorusParam8AddrTable, newRecevedMultiChorusParam8ForVoiceMode}, {&sysExPerfChorusParam8AddrTable, newRecevedMultiChorusParam8}, {&sysExMultiChorusParam8AddrTable, newRecevedMultiChorusParam8}}};
const Handler mltpmChorusParam16{21, &sysExMultiChorusParam16SpecTable, 0, {{&sysExNormalVoiceChorusParam16AddrTable, newRecevedMultiChorusParam16ForVoiceMode}, {&sysExDrumVoiceChorusParam16AddrTable, newRecevedMultiChorusParam16ForVoiceMode}, {&sysExPerfChorusParam16AddrTable, newRecevedMultiChorusParam16}, {&sysExMultiChorusParam16AddrTable, newRecevedMultiChorusParam16}}};
const Handler arppmCommonParam8{7, &sysExArpCommonParam8SpecTable, 0, {{&sysExNormalVoiceArpCommonParam8AddrTable, newRecevedArpeggioCommonParam8ForVoiceMode}, {&sysExDrumVoiceArpCommonParam8AddrTable, newRecevedArpeggioCommonParam8ForVoiceMode}, {&sysExPerfArpCommonParam8AddrTable, newRecevedArpeggioCommonParam8}, {&sysExMultiArpCommonParam8AddrTable, newRecevedArpeggioCommonParam8}}};
const Handler arppmCommonParam16{1, &sysExArpCommonParam16SpecTable, 0, {{&sysExNormalVoiceArpCommonParam16AddrTable, newRecevedArpeggioCommonParam16ForVoiceMode}, {&sysExDrumVoiceArpCommonParam16AddrTable, newRecevedArpeggioCommonParam16ForVoiceMode}, {&sysExPerfArpCommonParam16AddrTable, newRecevedArpeggioCommonParam16}, {&sysExMultiArpCommonParam16AddrTable, newRecevedArpeggioCommonParam16}}};
const Handler arppmPartParam8{37, &sysExArpPartParam8SpecTable, 0, {{&sysExNormalVoiceArpPartParam8AddrTable, newRecevedArpeggioPartParam8ForVoiceMode}, {&sysExDrumVoiceArpPartParam8AddrTable, newRecevedArpeggioPartParam8ForVoiceMode}, {&sysExPerfArpPartParam8AddrTable, newRecevedArpeggioPartParam8}, {&sysExMultiArpPartParam8AddrTable, newRecevedArpeggioPartParam8}}};
const Handler arppmPartParam16{5, &sysExArpPartParam16SpecTable, 0, {{&sysExNormalVoiceArpPartParam16AddrTable, newRecevedArpeggioPartParam16ForVoiceMode}, {&sysExDrumVoiceArpPartParam16AddrTable, newRecevedArpeggioPartParam16ForVoiceMode}, {&sysExPerfArpPartParam16AddrTable, newRecevedArpeggioPartParam16}, {&sysExMultiArpPartParam16AddrTable, newRecevedArpeggioPartParam16}}};
const Handler mltpmCommonName{20, nullptr, 1, {{&sysExPerfNameAddrTable, newRecevedMultiCommonName}, {&sysExMultiNameAddrTable, newRecevedMultiCommonName}}};
const Handler mltpmCommonParam8{41, &sysExMultiCommonParam8SpecTable, 0, {{&sysExPerfCommonParam8AddrTable, newRecevedMultiCommonParam8}, {&sysExMultiCommonParam8AddrTable, newRecevedMultiCommonParam8}}};
// Used at mid 0x00 in two kinds of area, the common ones (0x30, 0x36) and the part ones (0x31,
// 0x37). The high byte in the table decides which of the 58 entries land where.
const Handler mltpmPartParam8{58, &sysExMultiPartParam8SpecTable, 0, {{&sysExPerfPartParam8AddrTable, newRecevedMultiPartParam8}, {&sysExMultiPartParam8AddrTable, newRecevedMultiPartParam8}}};
const Handler mltpmInsAParam16{21, &sysExADInsAParam16SpecTable, 0, {{&sysExPerfInsAParam16AddrTable, newRecevedMultiInsertionAParam16}, {&sysExMultiInsAParam16AddrTable, newRecevedMultiInsertionAParam16}}};
const Handler mltpmInsBParam16{21, &sysExADInsBParam16SpecTable, 0, {{&sysExPerfInsBParam16AddrTable, newRecevedMultiInsertionBParam16}, {&sysExMultiInsBParam16AddrTable, newRecevedMultiInsertionBParam16}}};
const Handler mltpmMasterEqParam8{18, &sysExMasterEqParam8SpecTable, 0, {{&sysExPerfMasterEqParam8AddrTable, newRecevedMultiMasterEqParam8}, {&sysExMultiMasterEqParam8AddrTable, newRecevedMultiMasterEqParam8}}};
const Handler mltpmMasterEffParam8{1, &sysExMasterEffectParam8SpecTable, 0, {{&sysExPerfMasterEffectParam8AddrTable, newRecevedMultiMasterEffParam8}, {&sysExMultiMasterEffectParam8AddrTable, newRecevedMultiMasterEffParam8}}};
const Handler mltpmMasterEffParam16{21, &sysExMasterEffectParam16SpecTable, 0, {{&sysExPerfMasterEffectParam16AddrTable, newRecevedMultiMasterEffParam16}, {&sysExMultiMasterEffectParam16AddrTable, newRecevedMultiMasterEffParam16}}};
const Handler mltpmPartVoice{3, &sysExMultiPartVoiceSpecTable, 0, {{&sysExPerfPartVoiceAddrTable, newRecevedMultiPartVoice}, {&sysExMultiPartVoiceAddrTable, newRecevedMultiPartVoice}}};
const Handler mltpmPartAudioInParam8{8, &sysExMultiAudioPartParam8SpecTable, 0, {{&sysExPerfAudioPartParam8AddrTable, newRecevedMultiAudioInPartParam8}, {&sysExMultiAudioPartParam8AddrTable, newRecevedMultiAudioInPartParam8}}};
// clang-format on

struct Registration
{
    const Handler* handler;
    unsigned char mid; // the mid byte the handler matches (the first instance's for instance blocks)
};

// One block node standing under the mid keys first to last of its area.
struct Block
{
    // Both ends are inclusive: 0x60 to 0x62 means three keys, and a block with one key repeats the
    // value.
    unsigned char first;
    unsigned char last;
    // Registered in this order, and the first receiver on a low byte stays, so the order matters
    // wherever two handlers name the same low byte.
    Registration registrations[4];
};

struct Area
{
    unsigned char high;
    // A plain function pointer, so the constant table can name a node class while the node itself
    // is created only when build() runs.
    SysExHighBase* (*make)();
    // The backing array lives as long as the areas table, because the list is initialised in place
    // there. Copying an Area does not copy the blocks, so such a copy must not outlive the table.
    std::initializer_list<Block> blocks;
};

// One instantiation for each node class gives the table a single function type to store. The
// caller receives a new object through the base pointer, so Node must derive from SysExHighBase.
template <class Node> SysExHighBase* newArea()
{
    return new Node;
}

// The blocks shared by the performance (30), the multi (36) and the voice areas (40, 46).
#define TARNLOW_EFFECT_BLOCKS                                                                                \
    {0x01, 0x01, {{&mltpmReverbParam8, 0x01}, {&mltpmReverbParam16, 0x01}}},                                 \
    {                                                                                                        \
        0x02, 0x02,                                                                                          \
        {                                                                                                    \
            {&mltpmChorusParam8, 0x02},                                                                      \
            {                                                                                                \
                &mltpmChorusParam16, 0x02                                                                    \
            }                                                                                                \
        }                                                                                                    \
    }
// All four registration slots are taken here, so a fifth handler for this block needs a larger
// Block::registrations.
#define TARNLOW_ARPEGGIO_BLOCK                                                                               \
    {                                                                                                        \
        0x30, 0x30,                                                                                          \
        {                                                                                                    \
            {&arppmCommonParam8, 0x30}, {&arppmCommonParam16, 0x30}, {&arppmPartParam8, 0x30},               \
            {                                                                                                \
                &arppmPartParam16, 0x30                                                                      \
            }                                                                                                \
        }                                                                                                    \
    }
// Expands to a comma-separated run of blocks without a trailing comma, to fill an initialiser
// list. The macros inside are expanded only where this one is used, so they must still be defined
// there; the #undef lines therefore follow the areas table.
#define TARNLOW_MULTI_COMMON_BLOCKS                                                                          \
    {0x00, 0x00, {{&mltpmCommonName, 0x00}, {&mltpmCommonParam8, 0x00}, {&mltpmPartParam8, 0x00}}},          \
        TARNLOW_EFFECT_BLOCKS, {0x03, 0x03, {{&mltpmInsAParam16, 0x03}}},                                    \
        {0x04, 0x04, {{&mltpmInsBParam16, 0x04}}}, {0x10, 0x10, {{&mltpmMasterEqParam8, 0x10}}},             \
        {0x11, 0x11, {{&mltpmMasterEffParam8, 0x11}, {&mltpmMasterEffParam16, 0x11}}},                       \
        TARNLOW_ARPEGGIO_BLOCK
// commonMid becomes the first key, the last key and the matched mid of an extra common block. With
// 0x06, that block stands under key 0x06 and vcepmCommonParam8 picks its rows at mid 0x06.
#define TARNLOW_VOICE_COMMON_BLOCKS(commonMid)                                                               \
    {0x00,                                                                                                   \
     0x00,                                                                                                   \
     {{&vcepmCommonName, 0x00},                                                                              \
      {&vcepmCommonParam8, 0x00},                                                                            \
      {&vcepmInsEfParam8, 0x00},                                                                             \
      {&mltpmPartEqParam8, 0x00}}},                                                                          \
        TARNLOW_EFFECT_BLOCKS, {0x03, 0x03, {{&vcepmInsAParam16, 0x03}}},                                    \
        {0x04, 0x04, {{&vcepmInsBParam16, 0x04}}}, {0x05, 0x05, {{&vcepmInsEfParam16, 0x05}}},               \
        {commonMid, commonMid, {{&vcepmCommonParam8, commonMid}}}, TARNLOW_ARPEGGIO_BLOCK,                   \
    {                                                                                                        \
        0x07, 0x07,                                                                                          \
        {                                                                                                    \
            {&vcepmAuditionParam8, 0x07},                                                                    \
            {                                                                                                \
                &vcepmAuditionParam16, 0x07                                                                  \
            }                                                                                                \
        }                                                                                                    \
    }

// A registration's mid is the value matched in the address tables; first and last are the keys the
// node stands under. Micro tuning rows are matched at mid 0x00, yet their node stands under 0x30
// to 0x37; the A/D part is matched at 0x00 and stands under 0x40. High bytes are distinct and key
// ranges within an area do not overlap; keep it so, because build() uses both as keys. Ranges that
// start at 0x00 have last + 1 keys: 0x0F gives 16, 0x03 gives 4 and 0x48 gives 73.
const Area areas[] = {
    {0x00,
     newArea<SysExHigh>,
     {{0x00, 0x00, {{&syspmCommonParam8, 0x00}, {&syspmCommonParam16, 0x00}}},
      {0x40, 0x40, {{&syspmAdPartParam8, 0x00}}},
      {0x03, 0x03, {{&syspmAdInsAParam16, 0x03}}},
      {0x04, 0x04, {{&syspmAfInsBParam16, 0x04}}},
      {0x20, 0x20, {{&syspmMasterEqParam8, 0x20}}},
      {0x21, 0x21, {{&syspmMasterEffParam16, 0x21}, {&syspmMasterEffParam8, 0x21}}},
      {0x30, 0x37, {{&syspmMicroTuningParam8, 0x00}}},
      {0x50, 0x57, {{&syspmMicroTuningName, 0x00}}},
      {0x60, 0x62, {{&syspmQuickSetupName, 0x00}, {&syspmQuickSetupParam8, 0x00}}},
      {0x05, 0x05, {{&syspmSeqSetupParam8, 0x05}}},
      {0x06, 0x06, {{&syspmRemoteParam8, 0x06}}}}},
    {0x33, newArea<SysExHighMaster>, {{0x00, 0x00, {{&mstpmCommonName, 0x00}, {&mstpmCommonParam8, 0x00}}}}},
    {0x32, newArea<SysExHighMaster>, {{0x00, 0x03, {{&mstpmZoneParam8, 0x00}}}}},
    {0x01,
     newArea<SysExHighRemote>,
     {{0x00, 0x00, {{&rmtpmTemplateName, 0x00}, {&rmtpmVSTiName, 0x00}, {&rmtpmCommonParam8, 0x00}}},
      {0x10,
       0x1B,
       {{&rmtpmControllerName, 0x00}, {&rmtpmControllerId, 0x00}, {&rmtpmControllerParam8, 0x00}}}}},
    {0x30, newArea<SysExHighPerformance>, {TARNLOW_MULTI_COMMON_BLOCKS}},
    {0x31,
     newArea<SysExHighPerformance>,
     {{0x00, 0x03, {{&mltpmPartVoice, 0x00}, {&mltpmPartParam8, 0x00}, {&mltpmPartEqParam8, 0x00}}}}},
    {0x34,
     newArea<SysExHighPerformance>,
     {{0x00, 0x03, {{&arppmPartParam8, 0x00}, {&arppmPartParam16, 0x00}}}}},
    {0x35, newArea<SysExHighPerformance>, {{0x40, 0x41, {{&mltpmPartAudioInParam8, 0x00}}}}},
    {0x40, newArea<SysExHighNormalVoice>, {TARNLOW_VOICE_COMMON_BLOCKS(0x06)}},
    {0x41,
     newArea<SysExHighNormalVoice>,
     {{0x00, 0x07, {{&vcepmElementParam8, 0x00}, {&vcepmElementParam16, 0x00}}}}},
    {0x42,
     newArea<SysExHighNormalVoice>,
     {{0x00, 0x07, {{&vcepmElementParam8, 0x00}, {&vcepmElementParam16, 0x00}}}}},
    {0x46, newArea<SysExHighDrumVoice>, {TARNLOW_VOICE_COMMON_BLOCKS(0x08)}},
    {0x47,
     newArea<SysExHighDrumVoice>,
     {{0x00, 0x48, {{&vcepmElementParam8, 0x00}, {&vcepmElementParam16, 0x00}}}}},
    {0x36, newArea<SysExHighMulti>, {TARNLOW_MULTI_COMMON_BLOCKS}},
    {0x37,
     newArea<SysExHighMulti>,
     {{0x00, 0x0F, {{&mltpmPartVoice, 0x00}, {&mltpmPartParam8, 0x00}, {&mltpmPartEqParam8, 0x00}}}}},
    {0x38, newArea<SysExHighMulti>, {{0x00, 0x0F, {{&arppmPartParam8, 0x00}, {&arppmPartParam16, 0x00}}}}},
    {0x39, newArea<SysExHighMulti>, {{0x40, 0x40, {{&mltpmPartAudioInParam8, 0x00}}}}},
};

#undef TARNLOW_EFFECT_BLOCKS
#undef TARNLOW_ARPEGGIO_BLOCK
#undef TARNLOW_MULTI_COMMON_BLOCKS
#undef TARNLOW_VOICE_COMMON_BLOCKS

} // namespace sys_ex_tree_builder
using sys_ex_tree_builder::Area;
using sys_ex_tree_builder::areas;
using sys_ex_tree_builder::Block;
using sys_ex_tree_builder::registerHandler;
using sys_ex_tree_builder::Registration;

// Makes a three-level tree: high node, mid node, receiver by low byte. A mid node is filled before
// it is placed under its keys, and an area node is complete before it goes into the holder.
// Example: high 0x37 with mid 0x05 leads to the node that was matched at mid 0x00 and stands under
// 0x00 to 0x0F.
void SystemExclusiveHolder::build()
{
    for (const Area& area : areas)
    {
        SysExHighBase* node = area.make();
        for (const Block& block : area.blocks)
        {
            // One node for the whole key range, not one for each key. Its receivers are made with
            // the table index only, so the instance has to come from the key. Up to 73 keys hold
            // the same pointer, so it must be freed once and not once for each key.
            auto* mid = new SysExMidBase;
            for (const Registration& registration : block.registrations)
            {
                // Empty slots are skipped and do not end the walk, in contrast to the table list
                // inside a handler. The mid passed on is the registration's and not the block key,
                // as the two may differ.
                if (registration.handler != nullptr)
                    registerHandler(mid, area.high, registration.mid, *registration.handler);
            }
            // The counter is wider than a byte so that a range up to 0xFF would still end; an
            // unsigned char would wrap to 0 and never exceed last.
            for (unsigned int key = block.first; key <= block.last; ++key)
                node->add(static_cast<unsigned char>(key), mid);
        }
        emplace(area.high, node);
    }
    buildEditorCommunication();
}

} // namespace CMA
