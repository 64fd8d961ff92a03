/*
 * Chooses a handler for each of the 128 MIDI control change numbers and lets it act on a value for
 * one part. A handler works from the current state (voice, multi, demo, performance) and, in the
 * part-based states, from the part's receive switches; it then sets a parameter leaf, stores a
 * bank or parameter number, sends a command to the tone generator, or only answers with a result
 * code. Parameter numbers and data entry are linked through the part's registered parameter tool:
 * numbers 98 to 101 fill it, and 6, 38, 96 and 97 act on what it holds, so the selection has to
 * arrive first.
 */
#include "message/ControlChangeHandlers.h"

#include "cma/AdditionalModel.h"
#include "cma/MessageBuffer.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/ManagementTools.h"
#include "message/PhysicalControllers.h"
#include "message/SendMessageTools.h"
#include "message/SysExHolder.h"
#include "modelsrv/ModelDefs.h"

namespace CMA
{

namespace control_change_handlers
{

using ModelSrv::ModelRes_DoNothing;
using ModelSrv::ModelRes_Success;
using ModelSrv::ModelRes_Void;

// Upper bound for the part argument. Handlers that use the part compare against it before they
// index a model or tool, and answer ModelRes_Void when the part is 16 or more.
constexpr unsigned char partCount = 16;

// Multi part leaves.
constexpr unsigned short PitchBendUpper = 7, PitchBendLower = 8, PartMode = 2, ReceiveControlChange = 24,
                         ReceiveBankSelect = 25, ReceiveVolumeExpression = 29, ReceivePan = 30,
                         ReceiveSustain = 31, ReceiveModulation = 32;
// Voice common leaves.
constexpr unsigned short VoicePitchBendUpper = 28, VoicePitchBendLower = 29, VoiceMonoPoly = 25;
// System leaf.
constexpr unsigned short BasicReceiveChannel = 6;
// Sentinel for "no second switch". gateOpen compares against it before reading, so it is never
// used as a leaf index.
constexpr unsigned short noLeaf = 0xFFFF;

// Multi, demo or performance: the states where the parts' receive switches count.
bool partStates(AssistantAccess* assistant)
{
    return assistant->isStateMulti() || assistant->isStateDemo() || assistant->isStatePerformance();
}

// Reads one leaf as a plain value. The result of get is dropped, so a leaf that get does not fill
// reads as 0, which gateOpen then takes as switched off.
unsigned char readLeaf(ModelParams<unsigned char>& leaves, unsigned short leaf)
{
    unsigned char value = 0;
    (void)leaves.get(value, leaf, false);
    return value;
}

// Returns null when there is no multi model, so callers have to check the node or call gateOpen
// first.
MultiParameterModel::PartNode* multiPart(AssistantAccess* assistant, unsigned char part)
{
    MultiParameterModel* multi = assistant->getCoreModel().multi();
    return multi == nullptr ? nullptr : multi->part(part);
}

// Part p receives control changes (and, with a second leaf, that switch is on too).
bool gateOpen(AssistantAccess* assistant, unsigned char part, unsigned short extra = noLeaf)
{
    // A true result also proves that the part node exists. soundParameter and monoPoly rely on
    // this when they dereference multiPart without a check of their own. A switch counts as on
    // only when it is exactly 1.
    MultiParameterModel::PartNode* node = multiPart(assistant, part);
    if (node == nullptr || readLeaf(node->param8, ReceiveControlChange) != 1)
        return false;
    return extra == noLeaf || readLeaf(node->param8, extra) == 1;
}

// Builds a control change with the part as its channel: part 3 gives the status byte 0xB3. The
// fourth byte stays 0.
void sendToTg(AssistantAccess* assistant, unsigned int command, unsigned char part, unsigned char control,
              unsigned char value)
{
    unsigned char bytes[4] = {static_cast<unsigned char>(0xB0 | (part & 0x0F)), control, value, 0x00};
    assistant->getSendTools().sendTgCommand(command, bytes);
}

// --- sound parameters: one leaf of the voice, the multi common or the multi part ---

struct SoundTarget
{
    // Leaf in the voice's common block, used in voice state.
    unsigned short voiceCommon;
    // Leaf in the part's own block, used when neither the voice nor the performance branch
    // applies.
    unsigned short multiPart;
    // Leaf in the multi common block, used in performance state for groups other than
    // GroupId_ProgramSource.
    unsigned short multiCommon;
    // Second receive switch that must be on besides ReceiveControlChange, or noLeaf. It matters
    // only for writes to a part.
    unsigned short extraSwitch;
};

// Writes the value to one of three places, chosen by state and group. Once the part is in range
// the answer is ModelRes_Success, even if a model is missing, a switch is off or the performance
// branch skips the part, so the return value does not tell whether a leaf changed.
unsigned int soundParameter(const SoundTarget& target, unsigned char value, unsigned short groupId,
                            unsigned char part, AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    CoreModelServer& models = assistant->getCoreModel();
    if (assistant->isStateVoice())
    {
        // Voice state does not consult the multi part's receive switches.
        if (VoiceParameterModel* voice = models.voice(part))
            (void)voice->common.param8.set(value, target.voiceCommon, true);
    }
    else if (assistant->isStatePerformance() && groupId != GroupId_ProgramSource)
    {
        // The common block is shared by the whole performance, so only part 0 may change it.
        // Values for parts 1 to 15 are absorbed here and do not fall through to the part's own
        // leaf.
        if (part == 0 && models.multi() != nullptr)
            (void)models.multi()->common.param8.set(value, target.multiCommon, true);
    }
    else if (gateOpen(assistant, part, target.extraSwitch))
    {
        (void)multiPart(assistant, part)->param8.set(value, target.multiPart, true);
    }
    return ModelRes_Success;
}

// Turns a set of leaf numbers into a plain function with the handler signature, so that the table
// can hold it. The arguments follow the field order of SoundTarget: sound<23, 11, 21,
// ReceiveVolumeExpression> means voice leaf 23, part leaf 11, common leaf 21 and that extra
// switch.
template <unsigned short VoiceLeaf, unsigned short PartLeaf, unsigned short CommonLeaf,
          unsigned short Extra = noLeaf>
unsigned int sound(unsigned char value, unsigned short groupId, unsigned char part,
                   AssistantAccess* assistant)
{
    return soundParameter({VoiceLeaf, PartLeaf, CommonLeaf, Extra}, value, groupId, part, assistant);
}

// Absorbs the message: no model is touched and no switch is read.
unsigned int fixedSuccess(unsigned char, unsigned short, unsigned char, AssistantAccess*)
{
    return ModelRes_Success;
}
// Answers as passOn does for an open part, but without checking the part or its switches.
unsigned int fixedDoNothing(unsigned char, unsigned short, unsigned char, AssistantAccess*)
{
    return ModelRes_DoNothing;
}
// Default entry of the table, giving the same answer as an out-of-range part.
unsigned int controlChangeNone(unsigned char, unsigned short, unsigned char, AssistantAccess*)
{
    return ModelRes_Void;
}

// --- bank select: remembered for the next program change ---

template <bool Msb>
unsigned int bankSelect(unsigned char value, unsigned short groupId, unsigned char part,
                        AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    // With the gate closed nothing is stored, so the bank remembered earlier stays in force. This
    // check comes before the performance case, so it covers that one too.
    if (partStates(assistant) && !gateOpen(assistant, part, ReceiveBankSelect))
        return ModelRes_Success;
    // The performance has a single bank pair that does not depend on the part. A value from any
    // part with an open gate overwrites it, and the last one wins.
    if (assistant->isStatePerformance() && groupId != GroupId_ProgramSource)
    {
        if (Msb)
            assistant->setPerfBankSelectMsb(value);
        else
            assistant->setPerfBankSelectLsb(value);
        return ModelRes_Success;
    }
    // In voice state only part 0 may set a bank; other parts are absorbed.
    if (assistant->isStateVoice() && part != 0)
        return ModelRes_Success;
    if (Msb)
        assistant->setPartBankSelectMsb(part, value);
    else
        assistant->setPartBankSelectLsb(part, value);
    return ModelRes_Success;
}

unsigned int controlChangeMsbModulation(unsigned char value, unsigned short, unsigned char part,
                                        AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    if (partStates(assistant) && !gateOpen(assistant, part, ReceiveModulation))
        return ModelRes_DoNothing;
    // The handler sends the message itself, as control 0x01 with the value unchanged, and
    // therefore answers ModelRes_Success instead of ModelRes_DoNothing.
    sendToTg(assistant, tgPhyControllerCommand, part, 0x01, value);
    return ModelRes_Success;
}

// Pass on to the tone generator when the part receives it.
template <unsigned short Extra>
unsigned int passOn(unsigned char, unsigned short, unsigned char part, AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    // With noLeaf as Extra, as for entry 120, only ReceiveControlChange is checked.
    if (partStates(assistant) && !gateOpen(assistant, part, Extra))
        return ModelRes_Success;
    return ModelRes_DoNothing;
}

// --- registered parameters ---

enum class Number
{
    // Names which half of which kind of number a handler stores. It is a template argument, so
    // each table entry is fixed to one case.
    RpnMsb,
    RpnLsb,
    NrpnMsb,
    NrpnLsb
};

template <Number Which>
unsigned int parameterNumber(unsigned char value, unsigned short, unsigned char part,
                             AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    // A closed gate leaves the part's earlier selection as it was.
    if (partStates(assistant) && !gateOpen(assistant, part))
        return ModelRes_Success;
    // Each part has its own tool, so selections on different parts do not disturb each other. Only
    // one half arrives per message; selected reads the combined number later through isRPN.
    RegisterdParameterManagementTool& tool = assistant->getRegisterdParameterTool(part);
    switch (Which)
    {
    case Number::RpnMsb:
        tool.receivedRPNMsb(value);
        break;
    case Number::RpnLsb:
        tool.receivedRPNLsb(value);
        break;
    case Number::NrpnMsb:
        tool.receivedNRPNMsb(value);
        break;
    case Number::NrpnLsb:
        tool.receivedNRPNLsb(value);
        break;
    }
    // The number is kept here and the message still goes on, since data entry for numbers 1 and 2
    // is passed on too and needs its selection.
    return ModelRes_DoNothing;
}

// --- data entry on the pitch-bend range ---

struct BendRange
{
    // Points into the voice or part model and owns nothing. Null means that model does not exist,
    // and callers must test for it before using the leaf numbers.
    ModelParams<unsigned char>* leaves = nullptr;
    unsigned short upper = 0;
    unsigned short lower = 0;
};

// Finds the two range leaves for the current state: 28 and 29 in the voice common block, or 7 and
// 8 in the part. Both pairs use the same encoding around 64, so callers need not know which they
// got.
BendRange bendRange(AssistantAccess* assistant, unsigned char part)
{
    BendRange range;
    if (assistant->isStateVoice())
    {
        if (VoiceParameterModel* voice = assistant->getCoreModel().voice(part))
            range = {&voice->common.param8, VoicePitchBendUpper, VoicePitchBendLower};
    }
    else if (MultiParameterModel::PartNode* node = multiPart(assistant, part))
    {
        range = {&node->param8, PitchBendUpper, PitchBendLower};
    }
    return range;
}

// The selected registered parameter's answer: 0 acts here, 1 and 2 go on, the rest are absorbed.
enum class Selected
{
    // Also covers a registered number above 2, not just the lack of one.
    None,
    BendRange,
    PassOn
};

// Sorts the part's current selection for the data entry handlers: number 0 gives BendRange, 1 or 2
// gives PassOn, and 5, say, gives None. When isRPN returns false, number is not looked at.
Selected selected(AssistantAccess* assistant, unsigned char part)
{
    unsigned short number = 0;
    if (!assistant->getRegisterdParameterTool(part).isRPN(number))
        return Selected::None;
    if (number == 0)
        return Selected::BendRange;
    return number == 1 || number == 2 ? Selected::PassOn : Selected::None;
}

unsigned int controlChangeMsbDataEntry(unsigned char value, unsigned short, unsigned char part,
                                       AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    // Stricter than the other data handlers: every state except voice needs an open gate, not only
    // those named in partStates.
    if (!assistant->isStateVoice() && !gateOpen(assistant, part))
        return ModelRes_Success;
    const Selected which = selected(assistant, part);
    if (which == Selected::PassOn)
        return ModelRes_DoNothing;
    if (which == Selected::None)
        return ModelRes_Success;
    const BendRange range = bendRange(assistant, part);
    if (range.leaves == nullptr)
        return ModelRes_Success;
    // The range is stored symmetrically around 64. A value of 2 gives upper 66 and lower 62, and
    // 24 gives the limits 88 and 40. From 25 on the leaves are held at those limits.
    if (value < 25)
    {
        (void)range.leaves->set(static_cast<unsigned char>(64 + value), range.upper, true);
        (void)range.leaves->set(static_cast<unsigned char>(64 - value), range.lower, true);
    }
    else
    {
        (void)range.leaves->set(88, range.upper, false);
        (void)range.leaves->set(40, range.lower, false);
    }
    return ModelRes_Success;
}

unsigned int controlChangeLsbDataEntry(unsigned char, unsigned short, unsigned char part,
                                       AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    if (partStates(assistant) && !gateOpen(assistant, part))
        return ModelRes_Success;
    // The bend range has no fine part here, so with number 0 selected the low byte is absorbed
    // without a write.
    return selected(assistant, part) == Selected::PassOn ? ModelRes_DoNothing : ModelRes_Success;
}

// Widens or narrows the bend range by one step on both sides. The data value is ignored; each
// message counts as one step.
template <bool Increment>
unsigned int dataStep(unsigned char, unsigned short, unsigned char part, AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    if (partStates(assistant) && !gateOpen(assistant, part))
        return ModelRes_Success;
    const Selected which = selected(assistant, part);
    if (which != Selected::BendRange)
        return which == Selected::PassOn ? ModelRes_DoNothing : ModelRes_Success;
    const BendRange range = bendRange(assistant, part);
    if (range.leaves == nullptr)
        return ModelRes_Success;
    const int u = readLeaf(*range.leaves, range.upper);
    const int l = readLeaf(*range.leaves, range.lower);
    // The upper leaf moves within 64-88, the lower within 40-64: away from 64 or towards it.
    int upper;
    int lower;
    // Incrementing turns 66/62 into 67/61 and stops at 88/40; decrementing turns 66/62 into 65/63
    // and stops at 64/64. A stored value outside its window is pulled to the nearer edge instead
    // of stepped: an upper leaf of 50 becomes 64, a lower leaf of 70 becomes 64.
    if (Increment)
    {
        upper = u <= 63 ? 64 : (u >= 88 ? 88 : u + 1);
        lower = l >= 65 ? 64 : (l <= 40 ? 40 : l - 1);
    }
    else
    {
        upper = u <= 64 ? 64 : (u >= 89 ? 88 : u - 1);
        lower = l >= 64 ? 64 : (l <= 39 ? 40 : l + 1);
    }
    (void)range.leaves->set(static_cast<unsigned char>(upper), range.upper, false);
    (void)range.leaves->set(static_cast<unsigned char>(lower), range.lower, false);
    return ModelRes_Success;
}

// --- channel-mode messages ---

unsigned int controlChangeAllNoteOff(unsigned char, unsigned short groupId, unsigned char part,
                                     AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    if (partStates(assistant) && !gateOpen(assistant, part))
        return ModelRes_Success;
    // Sends control 0x7B (123) with value 0 whatever value came in. The command depends on the
    // group the message came from.
    sendToTg(assistant, assistant->getTgiMidiCommand(groupId), part, 0x7B, 0x00);
    return ModelRes_Success;
}

unsigned int controlChangePortamento(unsigned char value, unsigned short groupId, unsigned char part,
                                     AssistantAccess* assistant)
{
    // Reduces the value to a switch: 0 to 63 is off, 64 and above is on. The part range is checked
    // inside soundParameter.
    return soundParameter({31, 20, 23, noLeaf}, value > 63 ? 1 : 0, groupId, part, assistant);
}

// Resets by running the other handlers with fixed values: portamento off, then 0x7F for both
// halves of both number kinds, which in MIDI is the null number that selects no parameter. Their
// results are ignored, as the part and gate were already checked above.
unsigned int controlChangeResetAllController(unsigned char, unsigned short groupId, unsigned char part,
                                             AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    if (partStates(assistant) && !gateOpen(assistant, part))
        return ModelRes_Success;
    (void)controlChangePortamento(0, groupId, part, assistant);
    (void)parameterNumber<Number::RpnLsb>(0x7F, groupId, part, assistant);
    (void)parameterNumber<Number::RpnMsb>(0x7F, groupId, part, assistant);
    (void)parameterNumber<Number::NrpnLsb>(0x7F, groupId, part, assistant);
    (void)parameterNumber<Number::NrpnMsb>(0x7F, groupId, part, assistant);
    // The additional model and its element for this part may both be absent; the reset then simply
    // skips leaves 5 and 6.
    if (AdditionalParameterModel* additional = assistant->getCoreModel().additional())
    {
        if (auto* node = additional->parts.getElement(part))
        {
            (void)node->param8.set(0, 5, false);
            (void)node->param8.set(0, 6, false);
        }
    }
    // The message still goes on after the local reset.
    return ModelRes_DoNothing;
}

// Channel is the receive channel to store, with 0 standing for the leaf's initial value. Notes are
// switched off first; that step checks the receive switch itself, and its result does not hold
// back the channel change.
template <unsigned char Channel>
unsigned int omni(unsigned char value, unsigned short groupId, unsigned char part, AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    (void)controlChangeAllNoteOff(value, groupId, part, assistant);
    const bool voice = assistant->isStateVoice();
    // The receive channel belongs to the whole instrument, so in performance state only part 0 may
    // change it, and not for GroupId_ProgramSource. In multi and demo state only the notes are
    // switched off.
    const bool performance = assistant->isStatePerformance() && groupId != GroupId_ProgramSource && part == 0;
    SystemParameterModel* system = assistant->getCoreModel().system();
    if ((voice || performance) && system != nullptr)
    {
        auto& leaves = system->system.param8;
        // initial() takes no leaf number, so the leaf must be made current before the call.
        leaves.currentElement = BasicReceiveChannel;
        const unsigned char channel = Channel == 0 ? leaves.initial() : Channel;
        (void)leaves.set(channel, BasicReceiveChannel, true);
    }
    return ModelRes_Success;
}

template <unsigned char Mode>
unsigned int monoPoly(unsigned char value, unsigned short, unsigned char part, AssistantAccess* assistant)
{
    if (part >= partCount)
        return ModelRes_Void;
    // For number 126 the value is a channel count, so anything above 16 is ignored. Number 127
    // takes any value.
    if (Mode == 0 && value > 16)
        return ModelRes_Success;
    if (assistant->isStateVoice())
    {
        if (VoiceParameterModel* voice = assistant->getCoreModel().voice(part))
            (void)voice->common.param8.set(Mode, VoiceMonoPoly, true);
    }
    else if (gateOpen(assistant, part))
    {
        (void)multiPart(assistant, part)->param8.set(Mode, PartMode, true);
    }
    return ModelRes_Success;
}

// Wraps the array in a struct because a function cannot return a bare array.
struct HandlerTable
{
    ControlChangeHandler entries[128];
};

constexpr HandlerTable makeTable()
{
    HandlerTable t{};
    // Fills every entry first, so that a number left out below still has a callable handler and
    // not a null pointer.
    for (auto& entry : t.entries)
        entry = controlChangeNone;
    t.entries[0] = bankSelect<true>;
    t.entries[1] = controlChangeMsbModulation;
    t.entries[5] = sound<32, 21, 22>;
    t.entries[6] = controlChangeMsbDataEntry;
    t.entries[7] = sound<23, 11, 21, ReceiveVolumeExpression>;
    t.entries[8] = fixedSuccess;
    t.entries[10] = sound<5, 12, 3, ReceivePan>;
    t.entries[11] = passOn<ReceiveVolumeExpression>;
    for (int c : {15, 16, 17, 18, 37, 39, 40, 42, 47, 48, 49, 50})
        t.entries[c] = fixedSuccess;
    t.entries[32] = bankSelect<false>;
    t.entries[38] = controlChangeLsbDataEntry;
    t.entries[64] = fixedDoNothing;
    t.entries[65] = controlChangePortamento;
    t.entries[66] = passOn<ReceiveSustain>;
    t.entries[71] = sound<16, 53, 13>;
    t.entries[72] = sound<10, 46, 7>;
    t.entries[73] = sound<7, 43, 4>;
    t.entries[74] = sound<15, 52, 12>;
    t.entries[75] = sound<8, 44, 5>;
    t.entries[84] = fixedDoNothing;
    t.entries[91] = sound<35, 14, 24>;
    t.entries[93] = sound<36, 15, 25>;
    t.entries[96] = dataStep<true>;
    t.entries[97] = dataStep<false>;
    t.entries[98] = parameterNumber<Number::NrpnLsb>;
    t.entries[99] = parameterNumber<Number::NrpnMsb>;
    t.entries[100] = parameterNumber<Number::RpnLsb>;
    t.entries[101] = parameterNumber<Number::RpnMsb>;
    t.entries[120] = passOn<noLeaf>;
    t.entries[121] = controlChangeResetAllController;
    t.entries[123] = controlChangeAllNoteOff;
    t.entries[124] = omni<0>;
    t.entries[125] = omni<16>;
    t.entries[126] = monoPoly<0>;
    t.entries[127] = monoPoly<1>;
    return t;
}

// Computed at compile time, so the exported array below is also constant-initialized and ready
// before any dynamic initialization runs. That array copies the entries in 16 rows of 8; the row
// for 96 takes entries 96 to 103.
constexpr HandlerTable handlerTable = makeTable();

} // namespace control_change_handlers
using control_change_handlers::handlerTable;

// Every number not set above (33, 43, 67, 69, 70, 92, 94, 95, 122 among them) is dropped.
const ControlChangeHandler convertControlChangeToModel[128] = {
#define TARNLOW_CC_ROW(n)                                                                                    \
    handlerTable.entries[n + 0], handlerTable.entries[n + 1], handlerTable.entries[n + 2],                   \
        handlerTable.entries[n + 3], handlerTable.entries[n + 4], handlerTable.entries[n + 5],               \
        handlerTable.entries[n + 6], handlerTable.entries[n + 7]
    TARNLOW_CC_ROW(0),  TARNLOW_CC_ROW(8),   TARNLOW_CC_ROW(16),  TARNLOW_CC_ROW(24),
    TARNLOW_CC_ROW(32), TARNLOW_CC_ROW(40),  TARNLOW_CC_ROW(48),  TARNLOW_CC_ROW(56),
    TARNLOW_CC_ROW(64), TARNLOW_CC_ROW(72),  TARNLOW_CC_ROW(80),  TARNLOW_CC_ROW(88),
    TARNLOW_CC_ROW(96), TARNLOW_CC_ROW(104), TARNLOW_CC_ROW(112), TARNLOW_CC_ROW(120),
#undef TARNLOW_CC_ROW
};

} // namespace CMA
