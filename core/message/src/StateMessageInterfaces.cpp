/*
 * Supplies the state-dependent side of SysEx parameter sending: which leaves have a command in
 * voice, performance or multi state, which mid byte their address carries, and which number is
 * sent. Constructors bind address tables to a leaf count, and convertValue merges values where
 * several leaves share one device field. For the part and audio part tables init must run first,
 * because it stores the id that addressMid later uses. Merging reads sibling leaves from the
 * model, so the result depends on what the model holds at that moment.
 */
#include "message/StateMessageInterfaces.h"

#include "cma/MessageBuffer.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "message/SysExHolder.h"
#include "modelsrv/ModelNode.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace state_message_interfaces
{

// Leaves 3 and 4 have the same low byte, 1E, in the normal and drum voice common tables, which is
// why they are sent as one combined byte.
constexpr unsigned short voiceSliderSelectLeaf = 3;
constexpr unsigned short voiceKnobSelectLeaf = 4;
// The same sharing in the performance and multi common tables: leaves 2 and 33 both stand at low
// byte 1E.
constexpr unsigned short multiKnobSelectLeaf = 2;
constexpr unsigned short multiSliderSelectLeaf = 33;
constexpr unsigned short partDetuneLeaf = 13;
// Leaf 54 of a part and leaf 7 of an audio part both lead to low byte 4D of the common block, a
// four-byte field for the switches of all parts together.
constexpr unsigned short partInsertionSwitchLeaf = 54;
constexpr unsigned short audioInsertionSwitchLeaf = 7;
constexpr unsigned short insertionSwitchParts = 16;
// The sixteen parts take bits 0 to 15 and the audio input takes bit 19; bits 16 to 18 stay clear.
constexpr unsigned int audioInsertionSwitchBit = 19;
constexpr unsigned char audioPartMidBase = 0x40;

// The effect type leaf (1) carries the category (leaf 0) in its high group.
unsigned int effectTypeValue(ModelSrv::ModelPart* part, unsigned short index, unsigned short value)
{
    // The type is the changed value and the category comes from the model. Type 5 in category 3
    // gives 5 + (3 << 7) = 389. A type of 128 or more would carry into the category.
    if (index == 1)
        return value + (static_cast<unsigned int>(sendLeafValue<unsigned short>(part, 0)) << 7);
    // The mirror case: the category is the new value and the type is read back, so a change of
    // either leaf yields the same combined number.
    if (index == 0)
        return sendLeafValue<unsigned short>(part, 1) + (static_cast<unsigned int>(value) << 7);
    return value;
}

// A knob select and a slider select share one byte: the slider in the high nibble, the knob in the low one.
unsigned int knobSliderValue(ModelSrv::ModelPart* part, unsigned short index, unsigned char value,
                             unsigned short sliderLeaf, unsigned short knobLeaf)
{
    // Slider 3 with a stored knob 5 gives 0x30 | 0x05 = 0x35. The 0xFF mask drops the bits that
    // the shift pushes out of the byte.
    if (index == sliderLeaf)
        return ((value << 4) & 0xFFu) | (sendLeafValue<unsigned char>(part, knobLeaf) & 0x0Fu);
    // Here the knob is the new value and the slider is read from the model; both are cut to four
    // bits before they are joined.
    if (index == knobLeaf)
        return ((sendLeafValue<unsigned char>(part, sliderLeaf) & 0x0Fu) << 4) | (value & 0x0Fu);
    return value;
}

// The voice type of a voice model, 0xFF without one.
unsigned char voiceTypeOf(VoiceParameterModel* voice)
{
    if (voice == nullptr)
        return 0xFF;
    // Starts at 0, since the result of get is ignored and type is returned whatever happened.
    unsigned char type = 0;
    (void)voice->common.type.get(type, false);
    return type;
}

} // namespace state_message_interfaces
using state_message_interfaces::audioInsertionSwitchBit;
using state_message_interfaces::audioInsertionSwitchLeaf;
using state_message_interfaces::audioPartMidBase;
using state_message_interfaces::effectTypeValue;
using state_message_interfaces::insertionSwitchParts;
using state_message_interfaces::knobSliderValue;
using state_message_interfaces::multiKnobSelectLeaf;
using state_message_interfaces::multiSliderSelectLeaf;
using state_message_interfaces::partDetuneLeaf;
using state_message_interfaces::partInsertionSwitchLeaf;
using state_message_interfaces::voiceKnobSelectLeaf;
using state_message_interfaces::voiceSliderSelectLeaf;
using state_message_interfaces::voiceTypeOf;

// The cast gives null when the root is some other model, so a part outside a voice yields 0xFF,
// just as a null part does.
unsigned char sendVoiceTypeOfRoot(ModelSrv::ModelPart* part)
{
    return voiceTypeOf(part != nullptr ? dynamic_cast<VoiceParameterModel*>(part->getRoot()) : nullptr);
}

// Looks the voice up by part number in the core model instead of climbing from a node, with the
// same 0xFF when there is none.
unsigned char sendVoiceTypeOfPart(AssistantAccess* assistant, unsigned short part)
{
    return voiceTypeOf(assistant->getCoreModel().voice(part));
}

bool sendIsStateVoice(unsigned int state)
{
    return state == StmcSrv::StateTyp_GeneralVoice;
}

bool sendIsStateMulti(unsigned int state)
{
    return state == StmcSrv::StateTyp_GeneralMulti;
}

bool sendIsStatePerformance(unsigned int state)
{
    return state == StmcSrv::StateTyp_GeneralPerformance;
}

// Null for a null part or for a root that isn't a multi; sendInsertionSwitchSet accepts that null
// and answers 0.
MultiParameterModel* sendMultiOfRoot(ModelSrv::ModelPart* part)
{
    return part != nullptr ? dynamic_cast<MultiParameterModel*>(part->getRoot()) : nullptr;
}

// Builds the whole switch set from the model, one bit per part. With parts 0 and 2 and the audio
// input switched on, the result is 0x1 + 0x4 + 0x80000 = 0x80005.
unsigned int sendInsertionSwitchSet(MultiParameterModel* multi)
{
    if (multi == nullptr)
        return 0;
    unsigned int bits = 0;
    for (unsigned short k = 0; k < insertionSwitchParts; ++k)
    {
        MultiParameterModel::PartNode* part = multi->part(k);
        // The first missing part ends the scan, so parts must be present without gaps for the
        // later ones to count.
        if (part == nullptr)
            break;
        unsigned char on = 0;
        (void)part->param8.get(on, partInsertionSwitchLeaf, false);
        // Only the exact value 1 counts as on; any other nonzero value leaves the bit clear.
        if (on == 1)
            bits |= 1u << k;
    }
    if (MultiParameterModel::AudioInputPartNode* audio = multi->audioInputPart(0))
    {
        unsigned char on = 0;
        (void)audio->param8.get(on, audioInsertionSwitchLeaf, false);
        if (on == 1)
            bits |= 1u << audioInsertionSwitchBit;
    }
    return bits;
}

// --- voice mode ---

CommonNameSysExSpecIFaceTableForVoiceMode::CommonNameSysExSpecIFaceTableForVoiceMode()
    : CommonParamsSysExSpecIFaceTableForVoiceMode<unsigned char>(
          sysExNormalVoiceNameAddrTable, sysExDrumVoiceNameAddrTable, sysExVoiceCommonParam8SpecTable, 20)
{
}

CommonNameSysExSpecIFaceTableForVoiceMode::~CommonNameSysExSpecIFaceTableForVoiceMode() = default;

// Writes a single character byte and never looks at the size table given to the constructor. That
// matters because those sizes belong to the voice common leaves, where leaf 2 has size 0.
void CommonNameSysExSpecIFaceTableForVoiceMode::setValue(unsigned int state, unsigned short index,
                                                         SysExMessageBuffer* buffer, unsigned int value)
{
    (void)state, (void)index;
    buffer->setData(static_cast<unsigned char>(value));
}

// 93 is the entry count of the normal table, the drum table and the size table alike; the four
// arguments must change together.
VoiceCommonParam8SysExSpecInterfaceTable::VoiceCommonParam8SysExSpecInterfaceTable()
    : CommonParamsSysExSpecIFaceTableForVoiceMode<unsigned char>(sysExNormalVoiceCommonParam8AddrTable,
                                                                 sysExDrumVoiceCommonParam8AddrTable,
                                                                 sysExVoiceCommonParam8SpecTable, 93)
{
}

VoiceCommonParam8SysExSpecInterfaceTable::~VoiceCommonParam8SysExSpecInterfaceTable() = default;

unsigned int VoiceCommonParam8SysExSpecInterfaceTable::convertValue(ModelSrv::ModelPart* part,
                                                                    unsigned int state, unsigned short index,
                                                                    unsigned char value)
{
    (void)state;
    // Leaves other than 3 and 4 pass through unchanged.
    return knobSliderValue(part, index, value, voiceSliderSelectLeaf, voiceKnobSelectLeaf);
}

// --- per state ---

EffectParamsSysExSpecIFaceTableForAllMode::~EffectParamsSysExSpecIFaceTableForAllMode() = default;

unsigned int EffectParamsSysExSpecIFaceTableForAllMode::convertValue(ModelSrv::ModelPart* part,
                                                                     unsigned int state, unsigned short index,
                                                                     unsigned short value)
{
    (void)state;
    // State plays no part here, because the category and type are packed the same way in all
    // modes.
    return effectTypeValue(part, index, value);
}

// The performance table comes before the multi table. Both have the same type, so swapping them
// would compile and send to the wrong block.
MasterEffectParamsSysExSpecIFaceTableForMultiMode::MasterEffectParamsSysExSpecIFaceTableForMultiMode()
    : CommonParamsSysExSpecIFaceTableForMultiMode<unsigned short>(sysExPerfMasterEffectParam16AddrTable,
                                                                  sysExMultiMasterEffectParam16AddrTable,
                                                                  sysExMasterEffectParam16SpecTable, 21)
{
}

MasterEffectParamsSysExSpecIFaceTableForMultiMode::~MasterEffectParamsSysExSpecIFaceTableForMultiMode() =
    default;

unsigned int MasterEffectParamsSysExSpecIFaceTableForMultiMode::convertValue(ModelSrv::ModelPart* part,
                                                                             unsigned int state,
                                                                             unsigned short index,
                                                                             unsigned short value)
{
    (void)state;
    return effectTypeValue(part, index, value);
}

// Binds the multi name table with its 20 characters; the performance name table isn't used here.
CommonNameSysExSpecIFaceTableForPerfMode::CommonNameSysExSpecIFaceTableForPerfMode()
    : NameSysExSpecInterface(sysExMultiNameAddrTable, 20)
{
}

CommonNameSysExSpecIFaceTableForPerfMode::~CommonNameSysExSpecIFaceTableForPerfMode() = default;

// Despite the class name, this is true in multi state alone, which fits the table bound above. In
// performance state the inherited parameter check therefore fails as well.
bool CommonNameSysExSpecIFaceTableForPerfMode::isCommandToModeExists(unsigned int state)
{
    return sendIsStateMulti(state);
}

MultiCommonParam8SysExSpecInterfaceTable::MultiCommonParam8SysExSpecInterfaceTable()
    : CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char>(sysExPerfCommonParam8AddrTable,
                                                                 sysExMultiCommonParam8AddrTable,
                                                                 sysExMultiCommonParam8SpecTable, 41)
{
}

MultiCommonParam8SysExSpecInterfaceTable::~MultiCommonParam8SysExSpecInterfaceTable() = default;

// Slider leaf 33 and knob leaf 2 are far apart in leaf order but share a byte, so either change
// must send both halves.
unsigned int MultiCommonParam8SysExSpecInterfaceTable::convertValue(ModelSrv::ModelPart* part,
                                                                    unsigned int state, unsigned short index,
                                                                    unsigned char value)
{
    (void)state;
    return knobSliderValue(part, index, value, multiSliderSelectLeaf, multiKnobSelectLeaf);
}

PartParamsSysExSpecIFaceTableForMultiMode::PartParamsSysExSpecIFaceTableForMultiMode()
    : PartParamsSysExSpecIFaceTableForMultiMode(sysExPerfPartVoiceAddrTable, sysExMultiPartVoiceAddrTable,
                                                sysExMultiPartVoiceSpecTable, 3)
{
}

// Lets a derived class bring its own tables and leaf count while keeping init and the part id
// handling.
PartParamsSysExSpecIFaceTableForMultiMode::PartParamsSysExSpecIFaceTableForMultiMode(
    const SysExAddrTable& performance, const SysExAddrTable& multi, const SysExSpecTable& sizes,
    unsigned short sum)
    : CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char>(performance, multi, sizes, sum)
{
}

PartParamsSysExSpecIFaceTableForMultiMode::~PartParamsSysExSpecIFaceTableForMultiMode() = default;

// Must run before addressMid for the part being sent, otherwise part_ still names the previous
// one. The id is narrowed to one byte.
void PartParamsSysExSpecIFaceTableForMultiMode::init(ModelSrv::ModelPart* part, unsigned int state)
{
    (void)state;
    part_ = static_cast<unsigned char>(sendNodeId(part));
}

// The part tables carry 00 as their mid byte; the part id is returned here in its place.
unsigned char PartParamsSysExSpecIFaceTableForMultiMode::addressMid(unsigned int state, unsigned short index)
{
    (void)state, (void)index;
    return part_;
}

PartParam8SysExSpecIFaceTableForMultiMode::PartParam8SysExSpecIFaceTableForMultiMode()
    : PartParamsSysExSpecIFaceTableForMultiMode(sysExPerfPartParam8AddrTable, sysExMultiPartParam8AddrTable,
                                                sysExMultiPartParam8SpecTable, 58)
{
}

PartParam8SysExSpecIFaceTableForMultiMode::~PartParam8SysExSpecIFaceTableForMultiMode() = default;

// The insertion switch lies in the common block and not in a part block, so its mid byte comes
// from the base class. Using part_ would aim the message at a different address for each part.
unsigned char PartParam8SysExSpecIFaceTableForMultiMode::addressMid(unsigned int state, unsigned short index)
{
    if (index == partInsertionSwitchLeaf)
        return CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char>::addressMid(state, index);
    return part_;
}

unsigned int PartParam8SysExSpecIFaceTableForMultiMode::convertValue(ModelSrv::ModelPart* part,
                                                                     unsigned int state, unsigned short index,
                                                                     unsigned char value)
{
    (void)state;
    // Splits the byte into nibbles seven bits apart, matching the two-byte size of this leaf. For
    // 0x5A the low nibble gives 0x00A and the shifted high nibble 0x280, together 0x28A.
    if (index == partDetuneLeaf)
        return (value & 0x0Fu) | ((static_cast<unsigned int>(value & 0xFFu) << 3) & 0x780u);
    // The passed value is ignored and the full set is read from the model, so the model must
    // already hold the new switch before this is called.
    if (index == partInsertionSwitchLeaf)
        return sendInsertionSwitchSet(sendMultiOfRoot(part));
    return value;
}

AudioPartParam8SysExSpecIFaceTableForMultiMode::AudioPartParam8SysExSpecIFaceTableForMultiMode()
    : CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char>(sysExPerfAudioPartParam8AddrTable,
                                                                 sysExMultiAudioPartParam8AddrTable,
                                                                 sysExMultiAudioPartParam8SpecTable, 8)
{
}

AudioPartParam8SysExSpecIFaceTableForMultiMode::~AudioPartParam8SysExSpecIFaceTableForMultiMode() = default;

// Records which audio part is meant; the parameter check and addressMid both depend on it.
void AudioPartParam8SysExSpecIFaceTableForMultiMode::init(ModelSrv::ModelPart* part, unsigned int state)
{
    (void)state;
    audioPart_ = static_cast<unsigned char>(sendNodeId(part));
}

// Voice state is accepted too, because address has a separate table for it.
bool AudioPartParam8SysExSpecIFaceTableForMultiMode::isCommandToModeExists(unsigned int state)
{
    return sendIsStateVoice(state) || sendIsStatePerformance(state) || sendIsStateMulti(state);
}

bool AudioPartParam8SysExSpecIFaceTableForMultiMode::isCommandToParameterExists(unsigned int state,
                                                                                unsigned short index)
{
    // The switch set reads audio input part 0 alone, so this leaf has no command for the other
    // audio parts.
    if (index == audioInsertionSwitchLeaf && audioPart_ != 0)
        return false;
    return isCommandToModeExists(state) && address(state, index) != nullptr;
}

const unsigned char* AudioPartParam8SysExSpecIFaceTableForMultiMode::address(unsigned int state,
                                                                             unsigned short index)
{
    // In this table leaf 7 is an empty entry, while the performance and multi tables give it an
    // address.
    if (sendIsStateVoice(state))
        return sysExVoiceAudioPartParam8AddrTable.address(index);
    return CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char>::address(state, index);
}

unsigned char AudioPartParam8SysExSpecIFaceTableForMultiMode::addressMid(unsigned int state,
                                                                         unsigned short index)
{
    (void)state;
    // The shared switch field sits at mid 00 of the common block. Other leaves count up from 0x40,
    // so audio part 1 gives 0x41.
    if (index == audioInsertionSwitchLeaf)
        return 0;
    return static_cast<unsigned char>(audioPartMidBase + audioPart_);
}

unsigned int AudioPartParam8SysExSpecIFaceTableForMultiMode::convertValue(ModelSrv::ModelPart* part,
                                                                          unsigned int state,
                                                                          unsigned short index,
                                                                          unsigned char value)
{
    (void)state;
    // Sends the same set as leaf 54 of an ordinary part, so whichever switch changes, the field is
    // written whole and no other part's bit is lost.
    if (index == audioInsertionSwitchLeaf)
        return sendInsertionSwitchSet(sendMultiOfRoot(part));
    return value;
}

} // namespace CMA
