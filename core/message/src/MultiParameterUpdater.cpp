/*
 * Connects the multi model to the tone generator and to SysEx: one updater for each kind of
 * parameter array, all created, owned and subscribed by MultiParameterUpdater. A changed leaf
 * arrives in its updater's execUpdate(), which works out the tone generator's value, sends the
 * SysEx message and sets an edit mark, each as the current state allows. Common leaves act through
 * the parts: the common updater resends the matching part leaves, and the part updaters combine
 * their own value with the common one. Insertion switches share one unit tool, where parts and the
 * A/D input compete for units.
 */
#include "message/MultiParameterUpdater.h"

#include "cma/AdditionalModel.h"
#include "cma/MessageBuffer.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/ManagementTools.h"
#include "message/MultiInsertionUpdaters.h"
#include "message/SendMessageTools.h"
#include "message/StateMessageInterfaces.h"
#include "message/SysExHolder.h"
#include "message/VoiceSendUpdaters.h"

namespace CMA
{

namespace multi_parameter_updater
{

// Both are handed to the updaters as their bulk mask. The name updater takes the wider one, the
// others bulkTg.
constexpr unsigned int bulkTg = ActionStatus_Execut_SendTgiBulk;
constexpr unsigned int bulkAny = ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave;

constexpr unsigned short bypassReverbLeaf = 0;
constexpr unsigned short bypassChorusLeaf = 1;
constexpr unsigned short bypassMasterEqLeaf = 3;
constexpr unsigned short addSelectPartLeaf = 0;
// Solo and mute have the same number but live in different arrays: solo in the additional model's
// common array, mute in the array of each additional part.
constexpr unsigned short addPartSoloLeaf = 3;
constexpr unsigned short addPartMuteLeaf = 3;

constexpr unsigned char neutralOffset = 64;
// In Performance a common change is handed on to the first four parts at most, even if the model
// has more.
constexpr unsigned short performancePartSum = 4;

// Multi common leaves handed on to the parts: common leaf, part leaf, the EQ array (true) or "param8", and
// whether every subscriber hears it in Performance.
struct CommonTarget
{
    unsigned short common;
    unsigned short part;
    bool eq;
    bool everyInPerformance;
};
// Each row mirrors a read in a part updater: {4, 43} pairs with signedCommon(43) returning 4, and
// {14, 0, true} with commonEqFirst + 0 in the part EQ. Change both sides together, or a common
// change resends a part leaf that does not depend on it. A common leaf may have one row only, as
// the search stops at the first match.
constexpr CommonTarget commonTargets[] = {
    {3, 12, false, false},  {4, 43, false, false},  {5, 44, false, false},  {6, 45, false, false},
    {7, 46, false, false},  {8, 47, false, false},  {9, 48, false, false},  {10, 50, false, false},
    {11, 51, false, false}, {12, 52, false, false}, {13, 53, false, false}, {14, 0, true, false},
    {15, 1, true, false},   {16, 2, true, false},   {17, 3, true, false},   {18, 4, true, false},
    {19, 5, true, false},   {20, 6, true, false},   {21, 11, false, false}, {22, 21, false, false},
    {23, 20, false, false}, {24, 14, false, true},  {25, 15, false, true},
};
constexpr unsigned short commonConnectTypeLeaf = 40;
constexpr unsigned short commonEqFirst = 14;

// Leaf 0 is the upper byte and leaf 1 the lower, so 1 and 16 give 0x0110, or 272.
unsigned short effectType(ModelSrv::ModelPart* part)
{
    return static_cast<unsigned short>((sendLeafValue<unsigned short>(part, 0) << 8) +
                                       sendLeafValue<unsigned short>(part, 1));
}

bool isEffectSysExLeaf(unsigned short index)
{
    return index != 0 && index != 2 && index != 3;
}

// The edit marks of the multi: the multi one (additional common), or in Voice the voice one (part 0) or none.
struct MultiEditFlags
{
    // mark() uses the multi flag in any state but Voice. In Voice the caller's voiceInVoice
    // decides between the voice flag and no mark at all.
    EditFlag multi;
    EditFlag voice;

    void mark(AssistantAccess* assistant, bool voiceInVoice) const
    {
        if (!assistant->isStateVoice())
            multi.mark();
        else if (voiceInVoice)
            voice.mark();
    }
};

// Puts the choice of edit mark on top of any updater class, so that the classes below need not
// override execEditFlag() themselves.
template <class Base> class MultiMarked : public Base
{
public:
    // Keeps the first two arguments and forwards the rest unchanged to Base, whose constructor
    // therefore sets the order of what follows them.
    template <typename... Args>
    MultiMarked(const MultiEditFlags& flags, bool voiceInVoice, Args&&... args)
        : Base(static_cast<Args&&>(args)...), flags_(flags), voiceInVoice_(voiceInVoice)
    {
    }
    void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) override
    {
        (void)part, (void)index;
        // The this-> is needed because assistant_ belongs to a base that depends on the template
        // parameter.
        flags_.mark(this->assistant_, voiceInVoice_);
    }

protected:
    MultiEditFlags flags_;
    bool voiceInVoice_;
};

// The name has no tone generator side: its updater is built without a record table or a record
// buffer.
class MultiCommonNameConvertUpdater : public MultiMarked<StringUpdaterToSendMIDIMeassage<>>
{
public:
    using MultiMarked::MultiMarked;
};

// Updates the common leaves. Apart from the connect type, a common value is not sent to the tone
// generator itself; it shows up there in the part values that handOn() has recomputed.
class MultiCommonParam8ConvertUpdater : public MultiMarked<UpdaterToSendMeassage<unsigned char, 41>>
{
public:
    template <typename... Args>
    MultiCommonParam8ConvertUpdater(InsertionUnitManagementTool* units, Args&&... args)
        : MultiMarked(static_cast<Args&&>(args)...), units_(units), connectBuffer_(12)
    {
    }

    // Handing on and the connect type come before the bulk test, so the parts are brought up to
    // date in a bulk too. SysEx and the edit mark are left out then.
    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        for (const CommonTarget& target : commonTargets)
        {
            if (target.common == index)
            {
                handOn(part, target);
                break;
            }
        }
        if (index == commonConnectTypeLeaf)
            sendConnectType(value);
        if (isBulk())
            return;
        if (isSysExAllowed())
            sendMidiMessage(part, value, index);
        if (isEditFlagAllowed())
            execEditFlag(part, index);
    }

private:
    // Under group id 40 every part's send updater recombines its value with the new common value.
    void handOn(ModelSrv::ModelPart* part, const CommonTarget& target)
    {
        MultiParameterModel* multi = sendMultiOfRoot(part);
        if (multi == nullptr)
            return;
        const bool performance = assistant_->isStatePerformance();
        unsigned short count = multi->getPartSum();
        // Caps the count and does not raise it: a model with two parts still hands on to two.
        if (performance && count > performancePartSum)
            count = performancePartSum;
        GroupIdManagementTool& groupIds = assistant_->getGroupIdTool();
        groupIds.setup(GroupId_Transition);
        for (unsigned short k = 0; k < count; ++k)
        {
            MultiParameterModel::PartNode* node = multi->part(k);
            // Leaves the loop rather than the method, so that groupIds.returns() below still
            // undoes the setup.
            if (node == nullptr)
                break;
            // The EQ branch ignores everyInPerformance, which is false in all EQ rows of the
            // table.
            if (target.eq)
                resendLeaf<unsigned char>(node->eq.param8, target.part);
            else
                resendLeaf<unsigned char>(node->param8, target.part,
                                          target.everyInPerformance && performance);
        }
        groupIds.returns();
    }

    // The A/D input's insertion connect type, to the unit the A/D input part holds.
    void sendConnectType(unsigned char value)
    {
        // While the A/D input holds no unit the value is not sent. It is made up for when the
        // input's switch goes on, since resendInsertionSettings() then resends this same leaf 40.
        if (drawConnectTypeRecord(units_, connectBuffer_, value))
            sendTableRecords(&connectBuffer_, tgiEffectInsertionParam8Table, InsertionOwner_AdInput);
    }

    InsertionUnitManagementTool* units_;
    // A buffer of its own keeps this record apart from those drawn into the shared one.
    TGInterfaceBuffer connectBuffer_;
};

// Reverb and chorus: the type word is 0 while the effect is bypassed.
class EffectParam16ConvertUpdater : public MultiMarked<EffectUpdaterToSendMeassage<unsigned short, 21>>
{
public:
    // The bypass leaf comes first, ahead of the flags that MultiMarked expects. EditFlag::NoLeaf
    // stands for an effect without a bypass.
    template <typename... Args>
    EffectParam16ConvertUpdater(unsigned short bypassLeaf, Args&&... args)
        : MultiMarked(static_cast<Args&&>(args)...), bypassLeaf_(bypassLeaf)
    {
    }
    void sendMidiMessage(ModelSrv::ModelPart* part, unsigned short value, unsigned short index) override
    {
        if (isEffectSysExLeaf(index))
            MultiMarked::sendMidiMessage(part, value, index);
    }
    unsigned short tgiFxTypeData(ModelSrv::ModelPart* part) override
    {
        // Only the value 1 bypasses an effect here, whereas the master EQ below treats any value
        // but 0 as bypassed.
        if (bypassLeaf_ != EditFlag::NoLeaf &&
            sendLeafValue<unsigned char>(&assistant_->getCoreModel().additional()->bypass.param8,
                                         bypassLeaf_) == 1)
            return 0;
        return effectType(part);
    }

private:
    unsigned short bypassLeaf_;
};

// Adds nothing to its base. Reverb, chorus and master effect differ in the bypass leaf, spec and
// record table given to the constructor.
class EffectReverbParam16ConvertUpdater : public EffectParam16ConvertUpdater
{
public:
    using EffectParam16ConvertUpdater::EffectParam16ConvertUpdater;
};

class EffectChorusParam16ConvertUpdater : public EffectParam16ConvertUpdater
{
public:
    using EffectParam16ConvertUpdater::EffectParam16ConvertUpdater;
};

class MultiMasterEffectParam16ConvertUpdater : public EffectParam16ConvertUpdater
{
public:
    using EffectParam16ConvertUpdater::EffectParam16ConvertUpdater;
};

// N is the number of leaves in the array: 2 for reverb, 3 for chorus and 1 for the master effect,
// the same numbers that end their specs in Parts.
template <unsigned short N>
class EffectParam8ConvertUpdater : public MultiMarked<UpdaterToSendMeassage<unsigned char, N>>
{
public:
    using MultiMarked<UpdaterToSendMeassage<unsigned char, N>>::MultiMarked;
};

// A bypassed master EQ reaches the tone generator flat: each leaf's initial value.
class MasterEqParam8ConvertUpdater : public MultiMarked<UpdaterToSendMeassage<unsigned char, 18>>
{
public:
    using MultiMarked::MultiMarked;
    // Replaces the value on the way to the tone generator only, so the bypass changes neither the
    // stored leaf nor what the SysEx path is given.
    void sendTgInterface(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        if (sendLeafValue<unsigned char>(&assistant_->getCoreModel().additional()->bypass.param8,
                                         bypassMasterEqLeaf) != 0 &&
            part != nullptr)
        {
            // The cast holds because this updater is subscribed to the master EQ's byte array and
            // to nothing else.
            auto* array = static_cast<ModelSrv::ModelParameters<unsigned char>*>(part);
            // initial() takes no index and answers for the current element, which has to be set
            // first.
            array->currentElement = index;
            value = array->initial();
        }
        MultiMarked::sendTgInterface(part, value, index);
    }
};

class MultiAdInsConvertUpdater : public MultiAdInsParam16ConvertUpdater
{
public:
    using MultiAdInsParam16ConvertUpdater::MultiAdInsParam16ConvertUpdater;
};

// --- parts ---

template <unsigned short N>
class PartUpdaterBase : public MultiMarked<UpdaterToSendMeassage<unsigned char, N>>
{
public:
    using MultiMarked<UpdaterToSendMeassage<unsigned char, N>>::MultiMarked;
    // The node id is the part number, which is how one updater object can serve all parts.
    unsigned short tgCommandOption(ModelSrv::ModelPart* part) override { return sendNodeId(part); }
};

// A part's voice selection makes no tone generator record here. It goes out as SysEx and sets the
// edit mark, and in a bulk nothing happens at all.
class MultiPartVoiceConvertUpdater : public PartUpdaterBase<3>
{
public:
    using PartUpdaterBase::PartUpdaterBase;
    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        if (isBulk())
            return;
        if (isSysExAllowed())
            sendMidiMessage(part, value, index);
        if (isEditFlagAllowed())
            execEditFlag(part, index);
    }
};

// Outside Voice, sends a part's EQ leaf combined with the matching common EQ offset. The common
// leaves 14 to 20 line up with the EQ leaves 0 to 6.
class MultiPartEqParam8ConvertUpdater : public PartUpdaterBase<7>
{
public:
    // Reads the upper limits of leaves 0, 2 and 5 once, from part 0, and applies them to all
    // parts. Without a part 0 they stay at 127.
    template <typename... Args>
    MultiPartEqParam8ConvertUpdater(MultiParameterModel* multi, Args&&... args)
        : PartUpdaterBase(static_cast<Args&&>(args)...), multi_(multi)
    {
        MultiParameterModel::PartNode* first = multi != nullptr ? multi->part(0) : nullptr;
        if (first == nullptr)
            return;
        const unsigned short limited[] = {0, 2, 5};
        for (unsigned short i = 0; i < 3; ++i)
        {
            // The current element is set along with the index given to maximum(), so both name the
            // same leaf.
            first->eq.param8.currentElement = limited[i];
            limits_[i] = first->eq.param8.getSpec().maximum(limited[i]);
        }
    }

    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        // In Voice there is no common offset to apply, and a leaf above 6 has no common partner.
        if (isStateVoice() || index > 6)
        {
            sendMessageToNormal(part, value, index);
            return;
        }
        // EQ leaf 3, for example, takes its offset from common leaf 17.
        const unsigned char offset = sendLeafValue<unsigned char>(
            &multi_->common.param8, static_cast<unsigned short>(commonEqFirst + index));
        const unsigned int sum = static_cast<unsigned int>(value) + offset;
        unsigned int top = 127;
        if (index == 0)
            top = limits_[0];
        else if (index == 2)
            top = limits_[1];
        else if (index == 5)
            top = limits_[2];
        // The offset is centred on 64 and the result is clipped at both ends. Value 70 with offset
        // 60 gives 130 - 64 = 66; 20 with 30 gives 50, which is below 64 and becomes 0. For leaves
        // 0, 2 and 5 the upper end is the limit read in the constructor. Testing the sum before
        // subtracting keeps the unsigned value from wrapping.
        const unsigned char sent = sum < 64 ? 0 : static_cast<unsigned char>(sum - 64 < top ? sum - 64 : top);
        sendMessageToNormal(part, sent, index);
    }
    // The part of an EQ array is its EQ node's parent.
    unsigned short tgCommandOption(ModelSrv::ModelPart* part) override
    {
        ModelSrv::ModelPart* node = part != nullptr ? part->getParentNode() : nullptr;
        return sendNodeId(node);
    }

private:
    MultiParameterModel* multi_;
    unsigned char limits_[3] = {127, 127, 127};
};

// Updates a part's byte leaves. Many of them reach the tone generator as a value combined with a
// common leaf, while the SysEx message carries the part's own value.
class MultiPartParam8ConvertUpdater : public PartUpdaterBase<58>
{
public:
    template <typename... Args>
    MultiPartParam8ConvertUpdater(InsertionUnitManagementTool* units, Args&&... args)
        : PartUpdaterBase(static_cast<Args&&>(args)...), units_(units), switchBuffer_(12)
    {
    }

    // Picks the rule for each leaf. The common leaf numbers used here have to agree with
    // commonTargets, which decides when a part leaf is resent.
    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        switch (index)
        {
        case 0:
            partSwitch(part, value, index);
            break;
        case 11:
        case 14:
        case 15:
            updateToSendMessage(part, value, index, shared(part, value, index));
            break;
        case 12:
            updateToSendMessage(part, value, index, offsetResult(value, common(part, 3)));
            break;
        // On only if both the part's and the common switch are on: 1 & 0 gives 0. Outside
        // Performance the common side counts as 1.
        case 20:
        {
            const unsigned char s = assistant_->isStatePerformance() ? common(part, 23) : 1;
            updateToSendMessage(part, value, index, static_cast<unsigned char>(value & s));
            break;
        }
        case 21:
            updateToSendMessage(part, value, index, offsetResult(value, common(part, 22)));
            break;
        case 43:
        case 45:
        case 46:
        case 47:
        case 50:
        case 51:
            updateToSendMessage(part, value, index, signedResult(value, common(part, signedCommon(index))));
            break;
        case 44:
            decayTime(part, value, index, common(part, 5), tgiPartPartAegDecay2TimeTable);
            break;
        case 48:
            decayTime(part, value, index, common(part, 9), tgiPartPartFegDecay2TimeTable);
            break;
        // Has no common partner. The value becomes a signed byte around 64: 64 gives 0, 0 gives
        // 0xC0 and 127 gives 0x3F, the same form signedResult() produces.
        case 49:
            updateToSendMessage(part, value, index, static_cast<unsigned char>((value - 64) & 0xFF));
            break;
        case 52:
        case 53:
            updateToSendMessage(part, value, index, offsetResult(value, common(part, index == 52 ? 12 : 13)));
            break;
        case 54:
            updateToInsSwitch(part, value, index);
            break;
        default:
            if (index >= 24 && index <= 41)
                receiveSwitch(part, value, index);
            else
                sendMessageToNormal(part, value, index);
            break;
        }
        // Comes on top of the normal message, which the default branch has already handled for
        // both leaves.
        if (index == 56 || index == 57)
            playAssignableKnob(assistant_, sendNodeId(part), value, index == 56 ? 30 : 31, false);
    }

    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        (void)part;
        const TG::Code* code = table_.code(index);
        if (code == nullptr)
            return false;
        // Leaf 13 is sent as two half bytes, the upper one moved into the high byte: 0x5A becomes
        // 0x050A.
        if (index == 13)
            tg_->addParameInterface(code,
                                    static_cast<unsigned short>(((value << 4) & 0xF0F) | (value & 0x0F)));
        else
            tg_->addParameInterface(code, value);
        return true;
    }

    // Record with the tone-generator value, SysEx with the raw one, edit mark.
    void updateToSendMessage(ModelSrv::ModelPart* part, unsigned char raw, unsigned short index,
                             unsigned char tg)
    {
        lastValue_ = tg;
        if (isTgAllowed())
            sendTgInterface(part, tg, index);
        if (isSysExAllowed())
            sendMidiMessage(part, raw, index);
        if (isEditFlagAllowed())
            execEditFlag(part, index);
    }

private:
    // The inverse of the commonTargets rows for the leaves sent as signed values. The default
    // serves leaf 51, the one remaining caller's case.
    static unsigned short signedCommon(unsigned short index)
    {
        switch (index)
        {
        case 43:
            return 4;
        case 45:
            return 6;
        case 46:
            return 7;
        case 47:
            return 8;
        case 50:
            return 10;
        default:
            return 11;
        }
    }

    // A common offset; 64 (no change) outside Performance.
    unsigned char common(ModelSrv::ModelPart* part, unsigned short leaf)
    {
        // The combining formulas subtract 64 after adding, so returning 64 cancels out.
        if (!assistant_->isStatePerformance())
            return neutralOffset;
        MultiParameterModel* multi = sendMultiOfRoot(part);
        return multi != nullptr ? sendLeafValue<unsigned char>(&multi->common.param8, leaf) : neutralOffset;
    }

    // value * share / maximum; outside Performance the share is the maximum.
    unsigned char shared(ModelSrv::ModelPart* part, unsigned char value, unsigned short index)
    {
        auto* array = static_cast<ModelSrv::ModelParameters<unsigned char>*>(part);
        const unsigned int top = array->getSpec().maximum(index);
        // The test for 0 also protects the division below.
        if (!assistant_->isStatePerformance() || top == 0)
            return value;
        // Part leaves 11, 14 and 15 take their share from common leaves 21, 24 and 25.
        const unsigned short shareLeaf = index == 11 ? 21 : (index == 14 ? 24 : 25);
        MultiParameterModel* multi = sendMultiOfRoot(part);
        const unsigned int share =
            multi != nullptr ? sendLeafValue<unsigned char>(&multi->common.param8, shareLeaf) : top;
        // With value 100, share 64 and maximum 127 this is 6400 / 127, rounded down to 50. A share
        // equal to the maximum leaves the value as it is.
        return static_cast<unsigned char>(value * share / top);
    }

    // Adds an offset centred on 64 and clips to 0 to 127: 100 with 80 gives 116, 120 with 100
    // would give 156 and becomes 127, and 20 with 30 becomes 0.
    static unsigned char offsetResult(unsigned char value, unsigned char common)
    {
        const unsigned int s = static_cast<unsigned int>(value) + common;
        if (s < 64)
            return 0;
        return static_cast<unsigned char>(s - 64 < 127 ? s - 64 : 127);
    }

    // The same sum as offsetResult(), but returned as a signed byte from -64 (0xC0) to 63 (0x3F).
    // Value and offset both at 64 give 0; 100 with 70 gives 106 - 64 = 42, or 0x2A.
    static unsigned char signedResult(unsigned char value, unsigned char common)
    {
        const unsigned int s = static_cast<unsigned int>(value) + common;
        if (s < 64)
            return 0xC0;
        if (s - 64 > 127)
            return 0x3F;
        // Adding 0xC0 and keeping the low byte is the same as subtracting 64: 64 + 0xC0 is 0x100,
        // which leaves 0.
        return static_cast<unsigned char>((s - 64 + 0xC0) & 0xFF);
    }

    // The tone generator's part switch follows solo and mute; a silent part is damped.
    void partSwitch(ModelSrv::ModelPart* part, unsigned char value, unsigned short index)
    {
        unsigned char tg = value;
        // In Voice neither solo nor mute applies, and the value goes on as it is.
        if (!isStateVoice())
        {
            const unsigned short p = sendNodeId(part);
            AdditionalParameterModel* additional = assistant_->getCoreModel().additional();
            bool sounds = true;
            // Solo overrides mute: while it is on, the selected part sounds even if muted and all
            // others are silent. Mute is read only with solo off, and a part without an additional
            // node counts as sounding.
            if (sendLeafValue<unsigned char>(&additional->common.param8, addPartSoloLeaf) == 1)
                sounds = sendLeafValue<unsigned char>(&additional->common.param8, addSelectPartLeaf) == p;
            else if (AdditionalParameterModel::PartNode* node = additional->part(p))
                sounds = sendLeafValue<unsigned char>(&node->param8, addPartMuteLeaf) != 1;
            if (!sounds || value == 0)
            {
                // A part switched off is damped as well as one silenced by solo or mute. The damp
                // goes out ahead of the switch record.
                assistant_->getSendTools().sendDamp(static_cast<unsigned char>(p));
                // Only the tone generator sees the 0; the SysEx message still carries the part's
                // own switch value.
                tg = 0;
            }
        }
        updateToSendMessage(part, value, index, tg);
    }

    // The bit of a receive switch in its group's byte.
    static unsigned char receiveSwitchBit(unsigned short leaf)
    {
        // The leaves form three groups, one byte each. 24 to 28 use bits 2 to 6; 29 to 32 use bits
        // 0 to 3 and 33 to 34 bits 5 and 6, leaving bit 4 unused; 35 to 41 use bits 0 to 6.
        if (leaf <= 28)
            return static_cast<unsigned char>(leaf - 24 + 2);
        if (leaf <= 32)
            return static_cast<unsigned char>(leaf - 29);
        if (leaf <= 34)
            return static_cast<unsigned char>(leaf - 33 + 5);
        return static_cast<unsigned char>(leaf - 35);
    }

    // The two outputs differ in form: the tone generator gets the changed switch alone, while
    // SysEx gets the byte of the switch's whole group.
    void receiveSwitch(ModelSrv::ModelPart* part, unsigned char value, unsigned short index)
    {
        if (isTgAllowed())
        {
            sendTgInterface(part, value, index);
            const TG::Code* second = tgiMultiPartReceiveSwitchTable.code(index);
            // Leaf 29 gets its second record in Multi and Demo only; the other receive switches
            // get theirs in any state.
            const bool volumeOutsideMulti =
                index == 29 && !assistant_->isStateMulti() && !assistant_->isStateDemo();
            if (second != nullptr && !volumeOutsideMulti)
            {
                tg_->addParameInterface(second, value);
                // The part number is combined into the table's command, as this record does not
                // pass through tgCommandOption().
                sendTgRecords(tg_, tgiMultiPartReceiveSwitchTable.command | sendNodeId(part));
            }
        }
        // The group's byte is read from the array only for a SysEx message that carries it: straight from the
        // part's array where its own read would do the same (a stored array of a model that has its root),
        // otherwise through that read.
        if (isSysExAllowed())
        {
            // The group's bounds follow from the changed leaf, so index 30 collects leaves 29 to
            // 34. They must match the groups in receiveSwitchBit().
            const unsigned short first = index <= 28 ? 24 : (index <= 34 ? 29 : 35);
            const unsigned short last = index <= 28 ? 28 : (index <= 34 ? 34 : 41);
            auto* array = static_cast<ModelParams<unsigned char>*>(part);
            // The element count has to exceed the group's last leaf, or the loop would read past
            // the stored array.
            const auto* stored =
                array != nullptr && array->elementCount > last && array->getRoot() != nullptr
                    ? static_cast<const unsigned char*>(array->getMemory(ModelSrv::ModelPartIndex_All))
                    : nullptr;
            unsigned char bits = 0;
            for (unsigned short leaf = first; leaf <= last; ++leaf)
            {
                const unsigned char on =
                    stored != nullptr ? stored[leaf] : sendLeafValue<unsigned char>(part, leaf);
                // A leaf counts as on only at 1. With leaves 24 and 26 on and the rest of their
                // group off, bits 2 and 4 give 0x14.
                if (on == 1)
                    bits = static_cast<unsigned char>(bits | (1u << receiveSwitchBit(leaf)));
            }
            // The message is sent under the changed leaf's index although its value covers the
            // group.
            sendMidiMessage(part, bits, index);
        }
        if (isEditFlagAllowed())
            execEditFlag(part, index);
    }

    // One decay time feeds two tone generator parameters: the leaf's own code first, then the
    // single entry of the decay2 table with the same result.
    void decayTime(ModelSrv::ModelPart* part, unsigned char value, unsigned short index, unsigned char c,
                   const TgTable& decay2)
    {
        const unsigned char result = signedResult(value, c);
        updateToSendMessage(part, value, index, result);
        const TG::Code* code = decay2.code(0);
        if (code == nullptr)
            return;
        // Clears the shared buffer so that the second message holds this record alone.
        tg_->resetRecords();
        tg_->addParameInterface(code, result);
        sendTgRecords(tg_, decay2.command | sendNodeId(part));
    }

    // The insertion switch allots or releases one of the tone generator's insertion units.
    void updateToInsSwitch(ModelSrv::ModelPart* part, unsigned char value, unsigned short index)
    {
        const unsigned short owner = sendNodeId(part);
        const TG::Code* code = table_.code(index);
        if (units_ != nullptr && code != nullptr)
        {
            unsigned char unit = 0;
            const bool holds = units_->seekUsed(owner, unit);
            if (value != 1)
            {
                if (holds)
                {
                    // The off record names the unit being given up, so it is sent while the part
                    // still owns it; only then is the unit marked free.
                    sendSwitch(code, units_->tgiSwitchCode(unit), 127, false);
                    units_->use(unit, units_->freeMarker());
                }
            }
            else
            {
                bool allotted = holds;
                // A part that already holds a unit keeps it. With no unit free the switch-on stays
                // without effect on the tone generator, even for part 0.
                if (!allotted && units_->seekUnUsed(unit))
                {
                    allotted = true;
                    // Part 0 must end up on unit 0. If the free unit found is another one, it is
                    // left for the present holder of unit 0 and takeUnitZero() does the exchange.
                    if (owner != 0 || unit == 0)
                        units_->use(unit, owner);
                    else
                        unit = takeUnitZero(part);
                }
                if (allotted)
                {
                    // For an on record the value is the owner, which ties the unit to the part;
                    // 127 in the same place means off.
                    sendSwitch(code, units_->tgiSwitchCode(unit), owner, true);
                    // While a multi is being reflected the connect type is not resent from here.
                    if (!assistant_->getActionStateTool().check(ActionStatus_Execut_ReflectMulti))
                        resendConnectType(owner);
                }
            }
        }
        if (isBulk())
            return;
        if (isSysExAllowed())
            sendMidiMessage(part, value, index);
        if (isEditFlagAllowed())
            execEditFlag(part, index);
    }

    // Part 0 always works on unit 0: its holder lets it go and takes the free unit instead.
    unsigned char takeUnitZero(ModelSrv::ModelPart* part)
    {
        GroupIdManagementTool& groupIds = assistant_->getGroupIdTool();
        groupIds.setup(GroupId_Transition);
        const unsigned short holder = units_->seekPart(0);
        if (holder == units_->freeMarker())
        {
            units_->use(0, 0);
        }
        else
        {
            MultiParameterModel* multi = sendMultiOfRoot(part);
            ModelSrv::ModelLeavesBase<unsigned char>* holderSwitch = nullptr;
            unsigned short leaf = 54;
            // Owner numbers from InsertionOwner_AdInput up belong to audio-input parts, whose
            // insertion switch is leaf 7; below that the owner is a part number and the switch is
            // leaf 54.
            if (multi != nullptr && holder >= InsertionOwner_AdInput)
            {
                if (MultiParameterModel::AudioInputPartNode* audio =
                        multi->audioInputPart(static_cast<unsigned short>(holder - InsertionOwner_AdInput)))
                    holderSwitch = &audio->param8;
                leaf = 7;
            }
            else if (multi != nullptr)
            {
                if (MultiParameterModel::PartNode* node = multi->part(holder))
                    holderSwitch = &node->param8;
            }
            // Without a switch to work on, the old holder is simply replaced in the tool.
            if (holderSwitch != nullptr)
                (void)holderSwitch->set(0, leaf, false);
            // Has to stand between the two set() calls. If the holder were switched on again
            // first, it could be given unit 0 back.
            units_->use(0, 0);
            if (holderSwitch != nullptr)
                (void)holderSwitch->set(1, leaf, false);
        }
        groupIds.returns();
        return 0;
    }

    // The cast in the narrow form gives the value a different argument type, so an on record
    // passes an unsigned short and an off record a single byte.
    void sendSwitch(const TG::Code* code, unsigned char switchCode, unsigned short value, bool wide)
    {
        switchBuffer_.resetRecords();
        if (wide)
            switchBuffer_.addParameInterface(code->bytes[0], code->bytes[1], switchCode, code->bytes[3],
                                             value);
        else
            switchBuffer_.addParameInterface(code->bytes[0], code->bytes[1], switchCode, code->bytes[3],
                                             static_cast<unsigned char>(value));
        sendTgRecords(&switchBuffer_, tgCommand_InsertionSwitch);
    }

    // Under group id 40: the connect type of the part's voice configures the unit.
    void resendConnectType(unsigned short part)
    {
        // A part without a voice model has no connect type to send, and its unit stays allotted.
        VoiceParameterModel* voice = assistant_->getCoreModel().voice(part);
        if (voice == nullptr)
            return;
        GroupIdManagementTool& groupIds = assistant_->getGroupIdTool();
        groupIds.setup(GroupId_Transition);
        resendLeaf<unsigned char>(voice->insertion.param8, 0);
        groupIds.returns();
    }

    InsertionUnitManagementTool* units_;
    TGInterfaceBuffer switchBuffer_;
    unsigned char lastValue_ = 0;
};

class MultiAudioInputPartConvertUpdater : public MultiAudioInputPartParam8ConvertUpdater
{
public:
    using MultiAudioInputPartParam8ConvertUpdater::MultiAudioInputPartParam8ConvertUpdater;
};

} // namespace multi_parameter_updater
using multi_parameter_updater::EffectChorusParam16ConvertUpdater;
using multi_parameter_updater::EffectParam8ConvertUpdater;
using multi_parameter_updater::EffectReverbParam16ConvertUpdater;
using multi_parameter_updater::MasterEqParam8ConvertUpdater;
using multi_parameter_updater::MultiAudioInputPartConvertUpdater;
using multi_parameter_updater::MultiCommonNameConvertUpdater;
using multi_parameter_updater::MultiCommonParam8ConvertUpdater;
using multi_parameter_updater::MultiEditFlags;
using multi_parameter_updater::MultiMasterEffectParam16ConvertUpdater;
using multi_parameter_updater::MultiPartEqParam8ConvertUpdater;
using multi_parameter_updater::MultiPartParam8ConvertUpdater;
using multi_parameter_updater::MultiPartVoiceConvertUpdater;

// Holds what has to live as long as the subscriptions. The updaters keep references to the specs,
// so updaters stands last: members are destroyed in reverse order, and the specs outlive it.
struct MultiParameterUpdater::Parts
{
    CommonNameSysExSpecIFaceTableForPerfMode nameSpec;
    MultiCommonParam8SysExSpecInterfaceTable commonSpec;
    PartParamsSysExSpecIFaceTableForMultiMode partVoiceSpec;
    PartParam8SysExSpecIFaceTableForMultiMode partSpec;
    AudioPartParam8SysExSpecIFaceTableForMultiMode audioPartSpec;
    // The address tables come in the order Performance, Multi, normal voice, drum voice, followed
    // by the spec table they share and the number of leaves.
    CommonParamsSysExSpecIFaceTableForAllMode<unsigned char> reverb8Spec{
        sysExPerfReverbParam8AddrTable,        sysExMultiReverbParam8AddrTable,
        sysExNormalVoiceReverbParam8AddrTable, sysExDrumVoiceReverbParam8AddrTable,
        sysExMultiReverbParam8SpecTable,       2};
    EffectParamsSysExSpecIFaceTableForAllMode reverb16Spec{
        sysExPerfReverbParam16AddrTable,        sysExMultiReverbParam16AddrTable,
        sysExNormalVoiceReverbParam16AddrTable, sysExDrumVoiceReverbParam16AddrTable,
        sysExMultiReverbParam16SpecTable,       21};
    CommonParamsSysExSpecIFaceTableForAllMode<unsigned char> chorus8Spec{
        sysExPerfChorusParam8AddrTable,        sysExMultiChorusParam8AddrTable,
        sysExNormalVoiceChorusParam8AddrTable, sysExDrumVoiceChorusParam8AddrTable,
        sysExMultiChorusParam8SpecTable,       3};
    EffectParamsSysExSpecIFaceTableForAllMode chorus16Spec{
        sysExPerfChorusParam16AddrTable,        sysExMultiChorusParam16AddrTable,
        sysExNormalVoiceChorusParam16AddrTable, sysExDrumVoiceChorusParam16AddrTable,
        sysExMultiChorusParam16SpecTable,       21};
    // The A/D insertion has one address table for Voice, given for both normal and drum voices.
    EffectParamsSysExSpecIFaceTableForAllMode insASpec{
        sysExPerfInsAParam16AddrTable, sysExMultiInsAParam16AddrTable, sysExADInsAParam16AddrTable,
        sysExADInsAParam16AddrTable,   sysExMultiInsAParam16SpecTable, 21};
    EffectParamsSysExSpecIFaceTableForAllMode insBSpec{
        sysExPerfInsBParam16AddrTable, sysExMultiInsBParam16AddrTable, sysExADInsBParam16AddrTable,
        sysExADInsBParam16AddrTable,   sysExMultiInsBParam16SpecTable, 21};
    // Master EQ and master effect have addresses for Performance and Multi only.
    CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char> masterEqSpec{sysExPerfMasterEqParam8AddrTable,
                                                                            sysExMultiMasterEqParam8AddrTable,
                                                                            sysExMasterEqParam8SpecTable, 41};
    CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char> masterEffect8Spec{
        sysExPerfMasterEffectParam8AddrTable, sysExMultiMasterEffectParam8AddrTable,
        sysExMasterEffectParam8SpecTable, 1};
    MasterEffectParamsSysExSpecIFaceTableForMultiMode masterEffect16Spec;
    PartParamsSysExSpecIFaceTableForAllMode<unsigned char> partEqSpec{1,
                                                                      sysExPerfPartEqParam8AddrTable,
                                                                      sysExMultiPartEqParam8AddrTable,
                                                                      sysExNormalVoicePartEqParam8AddrTable,
                                                                      sysExDrumVoicePartEqParam8AddrTable,
                                                                      sysExMultiPartEqParam8SpecTable,
                                                                      static_cast<unsigned short>(7)};
    MultiParameterModel* model = nullptr;
    // Points at an updater owned by updaters; it is kept for getPartVoiceUpdater().
    ModelUpdaterCma<unsigned char>* partVoice = nullptr;
    UpdaterSubscriptions updaters;
};

// Works in three steps: give the specs their assistant, create the updaters, then subscribe them
// to the model. Subscribing last means that no change can arrive at an updater that is only half
// set up.
MultiParameterUpdater::MultiParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                             TGInterfaceBuffer* voiceTg, SysExMessageBuffer* sysEx)
    : parts_(std::make_unique<Parts>())
{
    (void)voiceTg;
    Parts& p = *parts_;
    // The casts give the list one element type, as the specs are of different classes and share
    // only this base.
    for (MeassageSpecInterface<unsigned short>* spec :
         {static_cast<MeassageSpecInterface<unsigned short>*>(&p.reverb16Spec),
          static_cast<MeassageSpecInterface<unsigned short>*>(&p.chorus16Spec),
          static_cast<MeassageSpecInterface<unsigned short>*>(&p.insASpec),
          static_cast<MeassageSpecInterface<unsigned short>*>(&p.insBSpec)})
        spec->initAssistant(assistant);
    p.reverb8Spec.initAssistant(assistant);
    p.chorus8Spec.initAssistant(assistant);
    p.partVoiceSpec.initAssistant(assistant);
    p.partEqSpec.initAssistant(assistant);

    CoreModelServer& core = assistant->getCoreModel();
    p.model = core.multi();
    MultiParameterModel& multi = *p.model;
    AdditionalParameterModel* additional = core.additional();
    InsertionUnitManagementTool* units = core.insUnitTool();
    // The multi's mark sits in the additional model's common array, the voice's mark in the array
    // of its part 0. That part has to exist here, as the pointer is used unchecked.
    const EditFlag multiFlag{&additional->common.param8, ADD::ModeEditCompareIndex};
    const EditFlag voiceFlag{&additional->part(0)->param8, ADD::ModeEditCompareIndex};
    const MultiEditFlags flags{multiFlag, voiceFlag};
    UpdaterSubscriptions& u = p.updaters;

    // The bool after flags is voiceInVoice: true for reverb, chorus and part EQ, which mark the
    // voice as edited in Voice, and false for the others built on MultiMarked.
    auto* name = u.own(new MultiCommonNameConvertUpdater(
        flags, false, assistant, multi_parameter_updater::bulkAny, 0, p.nameSpec, sysEx));
    auto* common = u.own(new MultiCommonParam8ConvertUpdater(units, flags, false, assistant,
                                                             multi_parameter_updater::bulkTg, 0, p.commonSpec,
                                                             tgiMultiCommonParam8Table, tg, sysEx));
    auto* reverb16 = u.own(new EffectReverbParam16ConvertUpdater(
        multi_parameter_updater::bypassReverbLeaf, flags, true, assistant, multi_parameter_updater::bulkTg, 0,
        p.reverb16Spec, tgiVoiceEffectReverbParam16Table, tg, sysEx));
    auto* reverb8 =
        u.own(new EffectParam8ConvertUpdater<2>(flags, true, assistant, multi_parameter_updater::bulkTg, 0,
                                                p.reverb8Spec, tgiVoiceEffectReverbParam8Table, tg, sysEx));
    auto* chorus16 = u.own(new EffectChorusParam16ConvertUpdater(
        multi_parameter_updater::bypassChorusLeaf, flags, true, assistant, multi_parameter_updater::bulkTg, 0,
        p.chorus16Spec, tgiVoiceEffectChorusParam16Table, tg, sysEx));
    auto* chorus8 =
        u.own(new EffectParam8ConvertUpdater<3>(flags, true, assistant, multi_parameter_updater::bulkTg, 0,
                                                p.chorus8Spec, tgiVoiceEffectChorusParam8Table, tg, sysEx));
    // The A/D insertion updaters take the multi flag directly and set no mark in Voice.
    auto* insA = u.own(new MultiAdInsAParam16ConvertUpdater(assistant, multi_parameter_updater::bulkTg,
                                                            p.insASpec, tgiEffectInsertionAParam16Table, tg,
                                                            sysEx, multiFlag, units));
    auto* insB = u.own(new MultiAdInsBParam16ConvertUpdater(assistant, multi_parameter_updater::bulkTg,
                                                            p.insBSpec, tgiEffectInsertionBParam16Table, tg,
                                                            sysEx, multiFlag, units));
    auto* masterEq =
        u.own(new MasterEqParam8ConvertUpdater(flags, false, assistant, multi_parameter_updater::bulkTg, 0,
                                               p.masterEqSpec, tgiMasterEqParam8Table, tg, sysEx));
    auto* masterEffect8 =
        u.own(new EffectParam8ConvertUpdater<1>(flags, false, assistant, multi_parameter_updater::bulkTg, 0,
                                                p.masterEffect8Spec, tgiMasterEffectParam8Table, tg, sysEx));
    // With NoLeaf the type word is sent without looking at any bypass.
    auto* masterEffect16 = u.own(new MultiMasterEffectParam16ConvertUpdater(
        EditFlag::NoLeaf, flags, false, assistant, multi_parameter_updater::bulkTg, 0, p.masterEffect16Spec,
        tgiMasterEffectParam16Table, tg, sysEx));
    auto* partVoice =
        u.own(new MultiPartVoiceConvertUpdater(flags, false, assistant, multi_parameter_updater::bulkTg, 0,
                                               p.partVoiceSpec, tgiMultiPartVoiceTable, tg, sysEx));
    // Reads its limits from part 0 of the model while being built, so the model must already have
    // its parts.
    auto* partEq = u.own(new MultiPartEqParam8ConvertUpdater(&multi, flags, true, assistant,
                                                             multi_parameter_updater::bulkTg, 0, p.partEqSpec,
                                                             tgiMultiPartEqParam8Table, tg, sysEx));
    auto* part8 = u.own(new MultiPartParam8ConvertUpdater(units, flags, false, assistant,
                                                          multi_parameter_updater::bulkTg, 0, p.partSpec,
                                                          tgiMultiPartParam8Table, tg, sysEx));
    auto* audioPart = u.own(
        new MultiAudioInputPartConvertUpdater(assistant, multi_parameter_updater::bulkTg, p.audioPartSpec,
                                              tgiAudioInputPartParam8Table, tg, sysEx, multiFlag, units));
    p.partVoice = partVoice;

    u.subscribe<char*>(multi.common.name, name);
    u.subscribe<unsigned char>(multi.common.param8, common);
    u.subscribe<unsigned short>(multi.reverb.param16, reverb16);
    u.subscribe<unsigned char>(multi.reverb.param8, reverb8);
    u.subscribe<unsigned short>(multi.chorus.param16, chorus16);
    u.subscribe<unsigned char>(multi.chorus.param8, chorus8);
    // A missing block just leaves its updater without a subscription.
    if (BlockNode* block = multi.adInsertion.block(0))
        u.subscribe<unsigned short>(block->param16, insA);
    if (BlockNode* block = multi.adInsertion.block(1))
        u.subscribe<unsigned short>(block->param16, insB);
    u.subscribe<unsigned char>(multi.masterEq.param8, masterEq);
    u.subscribe<unsigned char>(multi.masterEffect.param8, masterEffect8);
    u.subscribe<unsigned short>(multi.masterEffect.param16, masterEffect16);
    // The same three updater objects are subscribed to all parts and tell them apart by node id,
    // so they must not keep a part's state between calls. The loop ends at the first missing part.
    for (unsigned short i = 0; i < multi.getPartSum(); ++i)
    {
        MultiParameterModel::PartNode* part = multi.part(i);
        if (part == nullptr)
            break;
        u.subscribe<unsigned char>(part->voice, partVoice);
        u.subscribe<unsigned char>(part->eq.param8, partEq);
        u.subscribe<unsigned char>(part->param8, part8);
    }
    // Only audio-input part 0 is subscribed, the one whose switch can own an insertion unit.
    if (MultiParameterModel::AudioInputPartNode* audio = multi.audioInputPart(0))
        u.subscribe<unsigned char>(audio->param8, audioPart);
}

MultiParameterUpdater::~MultiParameterUpdater()
{
    // Lets the subscriptions go while the specs and the rest of Parts still exist.
    parts_->updaters.release();
}

// The pointer stays owned by this object and must not be used after it is gone.
ModelUpdaterCma<unsigned char>* MultiParameterUpdater::getPartVoiceUpdater()
{
    return parts_->partVoice;
}

} // namespace CMA
