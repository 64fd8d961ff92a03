/*
 * Changes in the additional model's leaf arrays leave the core here as SysEx messages,
 * tone-generator re-sends, compare jobs or send-tool commands. The constructor at the end builds
 * the specs, hands them to the updaters and subscribes the updaters to the model; from then on
 * each leaf change enters through an updater's execUpdate or update. Where a switch also affects
 * the tone generator, the leaves that depend on it are sent again under a temporary group id, and
 * the SysEx message follows under the caller's own id. The two compare handlers remember the last
 * value they saw, because they act on the step between two values and not on a value alone. They
 * also switch off the notification of the models during a compare, so beginning and end must stay
 * paired.
 */
#include "message/AdditionalParameterUpdater.h"

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/EffectNode.h"
#include "cma/MessageBuffer.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/EffectBlockLeaves.h"
#include "message/EventTypes.h"
#include "message/GeneralStateManagementTool.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"
#include "message/MultiInsertionUpdaters.h"
#include "message/SendMessageTools.h"
#include "message/StateMessageInterfaces.h"
#include "message/SysExHolder.h"
#include "stmcsrv/StateTypes.h"

namespace CMA
{

namespace additional_parameter_updater
{

// Masks of action states handed to the updaters below: the panel's voice updater gets the first,
// the other updaters with a spec get the second, which adds the waveform bulk.
constexpr unsigned int bulkTg = ActionStatus_Execut_SendTgiBulk;
constexpr unsigned int bulkAny = ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave;

// Common leaves.
constexpr unsigned short selectPartLeaf = 0;
constexpr unsigned short partSoloLeaf = 3;
constexpr unsigned short compareStateLeaf = 6;
// Part leaves.
constexpr unsigned short selectElementLeaf = 0;
constexpr unsigned short partMuteLeaf = 3;
constexpr unsigned short elementSoloLeaf = 4;
constexpr unsigned short assignableSwitch1Leaf = 5;
constexpr unsigned short assignableSwitch2Leaf = 6;
// Element leaves.
constexpr unsigned short elementMuteLeaf = 0;
// Bypass leaves.
constexpr unsigned short bypassReverbLeaf = 0;
constexpr unsigned short bypassChorusLeaf = 1;
constexpr unsigned short bypassInsertionLeaf = 2;
constexpr unsigned short bypassMasterEqLeaf = 3;

constexpr unsigned short soloElementSum = 8;
// The operation byte that opens a compare job's argument: 3 on the step from 1 to 2 of the
// edit/compare leaf, 2 on the step back from 2 to 1.
constexpr unsigned char compareBegins = 3;
constexpr unsigned char compareEnds = 2;
constexpr unsigned short masterEqLeafSum = 18;
// Value of a voice's first insertion leaf at which the one large insertion block is re-sent
// instead of the two separate blocks.
constexpr unsigned char connectTypeVocoder = 3;

// Under group id 40 (only the tone generator hears what is re-sent); the previous id comes back.
class TransitionGroup
{
public:
    // The id is switched here and given back by the destructor, so the scope of the object decides
    // which sends run under it. Callers close that scope before they send their own SysEx message.
    explicit TransitionGroup(AssistantAccess* assistant) : groupIds_(assistant->getGroupIdTool())
    {
        groupIds_.setup(GroupId_Transition);
    }
    ~TransitionGroup() { groupIds_.returns(); }
    // A copy would give the id back a second time when it is destroyed.
    TransitionGroup(const TransitionGroup&) = delete;
    TransitionGroup& operator=(const TransitionGroup&) = delete;

private:
    GroupIdManagementTool& groupIds_;
};

// Sends an effect block again with the values it already holds. The leaves go out one by one, then
// sendInitialize is called on the array. With testType set, a block whose leaf 2 is 0 is skipped
// as a whole.
template <class Spec, class Array>
void resendEffectBlock(Spec& spec, Array& array, unsigned short sum, bool testType)
{
    // Leaf 2, the type, may be among the leaves re-sent below. The switch is off meanwhile so that
    // sending it again is not handled as a change of type.
    spec.enableInitAtChangeType(false);
    if (!testType || sendLeafValue<unsigned short>(static_cast<ModelSrv::ModelPart*>(&array), 2) != 0)
    {
        // Bit k of the mask stands for leaf k: a mask of binary 101 with a sum of 3 re-sends
        // leaves 0 and 2 and passes over leaf 1. The sum must not exceed 64, since a wider shift
        // of the 64-bit mask is undefined.
        const std::uint64_t sent = effectLeavesSent(spec, sum);
        for (unsigned short k = 0; k < sum; ++k)
        {
            if ((sent >> k) & 1u)
                resendLeaf<unsigned short>(array, k);
        }
        (void)array.sendInitialize(array.getRoot());
    }
    // Reached on both paths, also when the block was skipped. The earlier setting is not kept: the
    // switch is on after each call.
    spec.enableInitAtChangeType(true);
}

// Runs a compare job with its operation (and part) and no reply.
void runCompare(AssistantAccess* assistant, unsigned int type, unsigned char operation, bool withPart,
                unsigned short part)
{
    // The order of writing is the layout the job reads: one operation byte, then the 16-bit part
    // number for a voice compare only.
    JOB::ArgumentMemory argument;
    (void)argument.writeU8(operation);
    if (withPart)
        (void)argument.writeU16(part);
    // Back to the start, because writing has moved the position behind the last value and the job
    // would begin to read there.
    argument.rewind();
    (void)assistant->receiveMain("", type, &argument, nullptr);
}

// --- specs ---

// Assignable switches 1 and 2 share one two-byte value: the switch bits, then the part.
class AdditionalPartParam8MIDIMeassageSpecInterface : public MIDIMeassageSpecInterface<unsigned char>
{
public:
    AdditionalPartParam8MIDIMeassageSpecInterface()
        : MIDIMeassageSpecInterface<unsigned char>(sysExAddPartParam8AddrTable, sysExAddPartParam8SpecTable,
                                                   9)
    {
    }
    // For the two switch leaves the value is the byte packed by updateToAssignableSwitch: switch
    // bits in the high half, part in the low half. The high half moves up to bit 7, so that it
    // falls into the upper of two seven-bit data bytes. With both switches on and part 5, 35 hex
    // becomes 185 hex, which splits into 03 and 05. Other leaves pass unchanged.
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned char value) override
    {
        (void)part, (void)state;
        if (index == assignableSwitch1Leaf || index == assignableSwitch2Leaf)
            return (value & 0x0Fu) | ((static_cast<unsigned int>(value) << 3) & 0x780u);
        return value;
    }
};

// The panel's voice selection: in Voice and Multi, while part 0's voice is normal or drum.
class AdditionalVoiceParam8MIDIMeassageSpecInterface
    : public CommonParamsSysExSpecIFaceTableForVoiceMode<unsigned char>
{
public:
    // Both address slots get the same table, so the address is the same whichever of them the base
    // picks; multiSpec further down fills them with two different tables.
    AdditionalVoiceParam8MIDIMeassageSpecInterface()
        : CommonParamsSysExSpecIFaceTableForVoiceMode<unsigned char>(
              sysExAddVoiceParam8AddrTable, sysExAddVoiceParam8AddrTable, sysExAddVoiceParam8SpecTable, 7)
    {
    }
    // Has to run before the first change arrives, as init can read the voice type only through the
    // assistant. The constructor of AdditionalParameterUpdater calls it ahead of all
    // subscriptions.
    void initAssistant(AssistantAccess* assistant) override { assistant_ = assistant; }
    // Reads the type of part 0's voice afresh each time, as the voice may have changed since the
    // last message. Without an assistant the type is set to FF. The array and the state passed in
    // play no role.
    void init(ModelSrv::ModelPart* part, unsigned int state) override
    {
        (void)part, (void)state;
        voiceType_ = assistant_ != nullptr ? sendVoiceTypeOfPart(assistant_, 0) : 0xFF;
    }

private:
    // Not owned; null until initAssistant has run.
    AssistantAccess* assistant_ = nullptr;
};

// --- updaters ---

class AdditionalCommonParam8Updater : public UpdaterToSendMIDIMeassage<unsigned char>
{
public:
    using UpdaterToSendMIDIMeassage::UpdaterToSendMIDIMeassage;

    // Takes over the base's sending for this array. Only four leaves act, and the edit/compare
    // leaf sends no SysEx of its own but runs a job; a leaf not listed is ignored.
    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        auto& array = *static_cast<ModelSrv::ModelLeavesBase<unsigned char>*>(part);
        switch (index)
        {
        case selectPartLeaf:
            sendMessageTail(part, value, index);
            // The solo message carries the selected part, so with the solo on a new selection must
            // send it again, or the receiver would keep the old part soloed. The selection itself
            // goes out first.
            if (sendLeafValue<unsigned char>(&array, partSoloLeaf) == 1)
                updateToSoloSwitch(array, 1);
            break;
        case ADD::ModeEditCompareIndex:
            updateToModeEditCompare(value);
            break;
        case partSoloLeaf:
            updateToSoloSwitch(array, value);
            break;
        case compareStateLeaf:
            // A repeated value sends nothing. The value is remembered before the state is tested,
            // so a change in a state other than Voice, Multi and Demo counts as seen although no
            // message left.
            if (value != compareState_)
            {
                compareState_ = value;
                if (assistant_->isStateVoice() || assistant_->isStateMulti() || assistant_->isStateDemo())
                    assistant_->getSendTools().sendSysExCompareMode(value);
            }
            break;
        default:
            break;
        }
    }

private:
    // The tone generator's part switches follow the solo; then 64 01 00 carries the solo and the part.
    void updateToSoloSwitch(ModelSrv::ModelLeavesBase<unsigned char>& array, unsigned char solo)
    {
        // Stays 0 in a state not listed below: the loop then re-sends nothing, but the solo
        // message still goes out.
        unsigned short count = 0;
        if (assistant_->isStatePerformance())
            count = 4;
        else if (assistant_->isStateMulti() || assistant_->isStateDemo())
            count = 16;
        else if (assistant_->isStateVoice())
            count = 1;
        {
            // The braces end the temporary group id before the message at the bottom, which must
            // go out under the caller's own id.
            TransitionGroup transition(assistant_);
            MultiParameterModel* multi = assistant_->getCoreModel().multi();
            for (unsigned short k = 0; k < count; ++k)
            {
                if (MultiParameterModel::PartNode* node = multi->part(k))
                    resendLeaf<unsigned char>(node->param8, 0);
            }
        }
        // Bit 7 holds the solo, the bits below it the part: solo on with part 5 gives 133, solo
        // off gives 5. This needs a solo of 0 or 1 and a part below 128.
        const auto value =
            static_cast<unsigned char>(solo * 128 + sendLeafValue<unsigned char>(&array, selectPartLeaf));
        // The index is given explicitly as the solo leaf, because this method also runs when the
        // selected part has changed and the message must still carry the solo's address.
        sendMessageTail(&array, value, partSoloLeaf);
    }

    // Acts on two steps only: 1 to 2 begins a compare and 2 to 1 ends it. Any other step, such as
    // 0 to 1 or a repeated value, just updates the remembered value.
    void updateToModeEditCompare(unsigned char value)
    {
        const unsigned char was = modeEditCompare_;
        modeEditCompare_ = value;
        CoreModelServer& core = assistant_->getCoreModel();
        AdditionalParameterModel* additional = core.additional();
        // Performance, Multi and Demo each have a job to run. In another state, such as Voice, no
        // job runs here, but the models are still switched and the compare flag is still set or
        // cleared.
        const bool performance = assistant_->isStatePerformance();
        const bool multiOrDemo = assistant_->isStateMulti() || assistant_->isStateDemo();
        if (was == 1 && value == 2)
        {
            // The job is handed over before the models fall silent, so leaf changes it makes
            // during the call still reach the subscribers. Switching the models off first would
            // hide them.
            if (performance)
            {
                runCompare(assistant_, EvtTyp_RecallCompareOfPerf, compareBegins, false, 0);
                additional->performance.enableUpdate(false);
            }
            else if (multiOrDemo)
            {
                runCompare(assistant_, EvtTyp_RecallCompareOfMulti, compareBegins, false, 0);
                additional->multi.enableUpdate(false);
                additional->demo.enableUpdate(false);
            }
            enableModels(false);
            assistant_->setCompareStateFlag(true);
        }
        else if (was == 2 && value == 1)
        {
            // The reverse of the beginning: the models must notify again before the job runs, or
            // the values it brings back would change the leaves without being sent.
            enableModels(true);
            // All three nodes are switched on whatever the state is now, so none stays silent if
            // the state changed during the compare.
            additional->performance.enableUpdate(true);
            additional->multi.enableUpdate(true);
            additional->demo.enableUpdate(true);
            if (performance)
                runCompare(assistant_, EvtTyp_RecallCompareOfPerf, compareEnds, false, 0);
            else if (multiOrDemo)
                runCompare(assistant_, EvtTyp_RecallCompareOfMulti, compareEnds, false, 0);
            // Cleared last, so the flag still stands while the closing job is handed over.
            assistant_->setCompareStateFlag(false);
        }
    }

    // The multi, the sixteen part voices and the arpeggio notify their subscribers or not.
    void enableModels(bool on)
    {
        CoreModelServer& core = assistant_->getCoreModel();
        if (on)
        {
            core.arpeggio()->enableUpdate(true);
            for (unsigned short p = 0; p < AdditionalParameterModel::partSum; ++p)
                core.voice(p)->enableUpdate(true);
            core.multi()->enableUpdate(true);
            return;
        }
        // Switching off runs in the opposite order to switching on: multi, voices, arpeggio here,
        // against arpeggio, voices, multi above.
        core.multi()->enableUpdate(false);
        for (unsigned short p = 0; p < AdditionalParameterModel::partSum; ++p)
            core.voice(p)->enableUpdate(false);
        core.arpeggio()->enableUpdate(false);
    }

    // The value before the current one. It starts at 0, so a first change straight to 2 does not
    // begin a compare.
    unsigned char modeEditCompare_ = 0;
    // The last compare state seen, used to drop repeated values; it starts at 0, so a first change
    // to 0 sends nothing.
    unsigned char compareState_ = 0;
};

// One object serves the arrays of all parts. The part number is therefore taken from the changed
// array each time, and what has to be remembered is kept per part.
class AdditionalPartParam8Updater : public UpdaterToSendMIDIMeassage<unsigned char>
{
public:
    using UpdaterToSendMIDIMeassage::UpdaterToSendMIDIMeassage;

    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        auto& array = *static_cast<ModelSrv::ModelLeavesBase<unsigned char>*>(part);
        const unsigned short p = sendNodeId(part);
        switch (index)
        {
        // With the element solo on, another selected element changes which elements sound, so
        // their switches are sent again. With the solo off the selection has no effect here.
        case selectElementLeaf:
            if (sendLeafValue<unsigned char>(&array, elementSoloLeaf) == 1)
                updateToSoloSwitch(p);
            break;
        case ADD::ModeEditCompareIndex:
            updateToModeEditCompare(p, value);
            break;
        case partMuteLeaf:
            updateToMuteSwitch(array, p, value, index);
            break;
        case elementSoloLeaf:
            updateToSoloSwitch(p);
            break;
        // Either switch leads to the same method, since one message carries both; the index only
        // tells which leaf's address to use.
        case assignableSwitch1Leaf:
        case assignableSwitch2Leaf:
            updateToAssignableSwitch(array, p, index);
            break;
        default:
            break;
        }
    }

private:
    // The element switches of the part's voice follow the element solo; no SysEx.
    void updateToSoloSwitch(unsigned short p)
    {
        VoiceParameterModel* voice = assistant_->getCoreModel().voice(p);
        if (voice == nullptr)
            return;
        TransitionGroup transition(assistant_);
        // Element leaf 0 is sent again for each of the eight elements with its stored value.
        // Elements the voice does not have are passed over.
        for (unsigned short e = 0; e < soloElementSum; ++e)
        {
            if (VoiceParameterModel::ElementNode* element = voice->element(e))
                resendLeaf<unsigned char>(element->param8, 0);
        }
    }

    void updateToMuteSwitch(ModelSrv::ModelLeavesBase<unsigned char>& array, unsigned short p,
                            unsigned char mute, unsigned short index)
    {
        {
            TransitionGroup transition(assistant_);
            MultiParameterModel* multi = assistant_->getCoreModel().multi();
            // A part number past the multi's own parts has no switch to re-send, but its mute
            // message below still goes out.
            if (p < multi->getPartSum())
            {
                if (MultiParameterModel::PartNode* node = multi->part(p))
                    resendLeaf<unsigned char>(node->param8, 0);
            }
        }
        // Packed like the part solo: mute on for part 3 gives 131, mute off gives 3. The group id
        // of the re-send has already been given back at this point.
        sendMessageTail(&array, static_cast<unsigned char>(mute * 128 + p), index);
    }

    // Both switches are read from the array and not taken from the change, so the message states
    // the pair whichever one moved. Only a value of exactly 1 counts as on.
    void updateToAssignableSwitch(ModelSrv::ModelLeavesBase<unsigned char>& array, unsigned short p,
                                  unsigned short index)
    {
        unsigned char bits = 0;
        if (sendLeafValue<unsigned char>(&array, assignableSwitch1Leaf) == 1)
            bits |= 1;
        if (sendLeafValue<unsigned char>(&array, assignableSwitch2Leaf) == 1)
            bits |= 2;
        // Switch bits go into the high half, the part into the low half, which leaves room for
        // parts 0 to 15. Both switches on for part 5 give 35 hex; convertValue of the part spec
        // then spreads this over two data bytes.
        const auto data = static_cast<unsigned char>((bits << 4) | (p & 0x0F));
        if (isBulk())
            return;
        sendMessageTail(&array, data, index);
    }

    // The per-part counterpart of the common compare: 1 to 2 begins, 2 to 1 ends, other steps are
    // only remembered. The value is stored before the voice is looked up, so the memory stays
    // current even for a part without a voice model.
    void updateToModeEditCompare(unsigned short p, unsigned char value)
    {
        // Keeps the part number inside remembered_ as well as inside the model.
        if (p >= AdditionalParameterModel::partSum)
            return;
        const unsigned char was = remembered_[p];
        remembered_[p] = value;
        CoreModelServer& core = assistant_->getCoreModel();
        VoiceParameterModel* voice = core.voice(p);
        if (voice == nullptr)
            return;
        if (was == 1 && value == 2)
        {
            // The job comes before the models are silenced, as in the common compare, and its
            // argument also names the part.
            runCompare(assistant_, EvtTyp_RecallCompareOfVoice, compareBegins, true, p);
            // In Voice the multi and the arpeggio belong to the edited voice, so they fall silent
            // as a whole. In another state the other parts play on, and only this part's voice
            // node in the multi is switched.
            if (assistant_->isStateVoice())
            {
                core.additional()->voice.enableUpdate(false);
                core.multi()->enableUpdate(false);
                core.arpeggio()->enableUpdate(false);
            }
            else if (MultiParameterModel::PartNode* node = core.multi()->part(p))
            {
                node->voice.setUpdate(false);
            }
            voice->enableUpdate(false);
            assistant_->setCompareStateFlag(true);
        }
        else if (was == 2 && value == 1)
        {
            // No state is asked for at the end. The models must notify again before the closing
            // job runs, so that the values it restores are sent.
            voice->enableUpdate(true);
            core.arpeggio()->enableUpdate(true);
            core.multi()->enableUpdate(true);
            core.additional()->voice.enableUpdate(true);
            runCompare(assistant_, EvtTyp_RecallCompareOfVoice, compareEnds, true, p);
            assistant_->setCompareStateFlag(false);
        }
    }

    // Last edit/compare value of each part, 0 at first. The guard tests against partSum, so the
    // array must never be shorter than that.
    unsigned char remembered_[32] = {};
};

// "Element Mute Switch": the element's switch reaches the tone generator again; no SysEx.
class AdditionalElementParam8Updater : public UpdaterToSendMIDIMeassage<unsigned char>
{
public:
    using UpdaterToSendMIDIMeassage::UpdaterToSendMIDIMeassage;

    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        (void)value;
        if (index != elementMuteLeaf || part == nullptr)
            return;
        // One updater serves the elements of all parts, so both numbers come from the tree: the
        // element from the changed array, the part from the node above the element. Moving the
        // array to another level of the model would break this.
        ModelSrv::ModelNode* elementNode = part->getParentNode();
        const unsigned short e = sendNodeId(part);
        ModelSrv::ModelNode* array = elementNode != nullptr ? elementNode->getParentNode() : nullptr;
        const unsigned short p = sendNodeId(array);
        VoiceParameterModel* voice = assistant_->getCoreModel().voice(p);
        if (voice == nullptr)
            return;
        VoiceParameterModel::ElementNode* element = voice->element(e);
        if (element == nullptr)
            return;
        TransitionGroup transition(assistant_);
        // The mute value itself is not passed on. Sending the voice element's leaf 0 again lets
        // that leaf's own updater work out the switch.
        resendLeaf<unsigned char>(element->param8, 0);
    }
};

// Replaces the base's sending by the SysEx message and the edit mark alone; no tone-generator
// record is sent from here, although the base takes a table and a buffer for it.
class AdditionaVoiceParam8Updater : public UpdaterToSendMeassage<unsigned char, 7>
{
public:
    using UpdaterToSendMeassage::UpdaterToSendMeassage;
    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        if (isBulk())
            return;
        // The two permissions are tested separately: a change whose SysEx is held back can still
        // mark the edit. A running bulk has already stopped both.
        if (isSysExAllowed())
            sendMidiMessage(part, value, index);
        if (isEditFlagAllowed())
            execEditFlag(part, index);
    }
};

// This updater and the two after it add no rule of their own; the spec each one is built with
// decides what its leaves send.
class AdditionaMultiParam8Updater : public UpdaterToSendMIDIMeassage<unsigned char>
{
public:
    using UpdaterToSendMIDIMeassage::UpdaterToSendMIDIMeassage;
};

class AdditionalTempoParam8Updater : public UpdaterToSendMIDIMeassage<unsigned char>
{
public:
    using UpdaterToSendMIDIMeassage::UpdaterToSendMIDIMeassage;
};

class AdditionalRemoteParam8Updater : public UpdaterToSendMIDIMeassage<unsigned char>
{
public:
    using UpdaterToSendMIDIMeassage::UpdaterToSendMIDIMeassage;
};

// A switch takes effect at once: what depends on it reaches the tone generator again, then 70 03 00 tells
// the instrument all four switches.
class AdditionalBypassParam8Updater : public UpdaterToSendMIDIMeassage<unsigned char>
{
public:
    // The two pointers come first and the remaining arguments go on to the base unchanged. Neither
    // pointer is owned, and both are tested for null before use.
    template <typename... Args>
    AdditionalBypassParam8Updater(InsertionUnitManagementTool* units, SendMessageTools* tools, Args&&... args)
        : UpdaterToSendMIDIMeassage(static_cast<Args&&>(args)...), units_(units), tools_(tools)
    {
    }

    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        (void)value;
        // Leaves past 3 are dropped here, so the default case of the switch below can only be the
        // master EQ.
        if (index > bypassMasterEqLeaf)
            return;
        {
            TransitionGroup transition(assistant_);
            switch (index)
            {
            case bypassReverbLeaf:
            {
                MultiParameterModel* multi = assistant_->getCoreModel().multi();
                // The last argument is false, so the block is sent even when its type leaf is 0;
                // the pairs of insertion blocks further down pass true and skip such a block.
                resendEffectBlock(multi->reverb.spec, multi->reverb.param16, EffectLeaf_Sum, false);
                break;
            }
            case bypassChorusLeaf:
            {
                MultiParameterModel* multi = assistant_->getCoreModel().multi();
                resendEffectBlock(multi->chorus.spec, multi->chorus.param16, EffectLeaf_Sum, false);
                break;
            }
            case bypassInsertionLeaf:
                updateToInsertionBypassSwitch();
                break;
            default:
                updateToMasterEqBypassSwitch();
                break;
            }
        }
        // Sent after the temporary group id has ended. The changed value is not used: the byte is
        // built from all four leaves.
        sendMessageTail(part, bypassByte(*static_cast<ModelSrv::ModelLeavesBase<unsigned char>*>(part)),
                        index);
    }

    // Sends a part's insertion effects again and then the part's set box control value. The
    // connect type decides what is sent: the one large block, or the two separate blocks, each
    // only with a type other than 0.
    void partInsertionBypassSwitch(unsigned short p)
    {
        VoiceParameterModel* voice = assistant_->getCoreModel().voice(p);
        if (voice == nullptr)
            return;
        if (sendLeafValue<unsigned char>(&voice->insertion.param8, 0) == connectTypeVocoder)
        {
            resendEffectBlock(voice->insertion.spec16, voice->insertion.param16, EffectLeaf_InsertionLSum,
                              false);
        }
        else
        {
            for (unsigned short b = 0; b < 2; ++b)
            {
                if (BlockNode* block = voice->insertion.block(b))
                    resendEffectBlock(block->spec, block->param16, EffectLeaf_Sum, true);
            }
        }
        if (tools_ != nullptr)
            tools_->sendSetBoxControlValue(static_cast<unsigned char>(p));
    }

    void adInsertionBypassSwitch()
    {
        CoreModelServer& core = assistant_->getCoreModel();
        // In Voice the A/D insertion belongs to the system model, in the other states to the
        // multi. Re-sending the wrong node would load effect values that are not in use.
        ADInsertionNode& node =
            assistant_->isStateVoice() ? core.system()->adInsertion : core.multi()->adInsertion;
        for (unsigned short b = 0; b < 2; ++b)
        {
            if (BlockNode* block = node.block(b))
                resendEffectBlock(block->spec, block->param16, EffectLeaf_Sum, true);
        }
        // The A/D input has no part number, so its owner number takes that place.
        if (tools_ != nullptr)
            tools_->sendSetBoxControlValue(static_cast<unsigned char>(InsertionOwner_AdInput));
    }

private:
    // Each switch that is exactly 1 sets its own bit. Reverb and master EQ bypassed together give
    // 04 plus 10, which is 14 hex; with all four on the byte is 1D hex.
    static unsigned char bypassByte(ModelSrv::ModelLeavesBase<unsigned char>& array)
    {
        unsigned char bits = 0;
        if (sendLeafValue<unsigned char>(&array, bypassInsertionLeaf) == 1)
            bits |= 0x01;
        if (sendLeafValue<unsigned char>(&array, bypassReverbLeaf) == 1)
            bits |= 0x04;
        if (sendLeafValue<unsigned char>(&array, bypassChorusLeaf) == 1)
            bits |= 0x08;
        if (sendLeafValue<unsigned char>(&array, bypassMasterEqLeaf) == 1)
            bits |= 0x10;
        return bits;
    }

    void updateToInsertionBypassSwitch()
    {
        // Without the unit tool no insertion is re-sent, but execUpdate still sends the bypass
        // message.
        if (units_ == nullptr)
            return;
        unsigned char unit = 0;
        for (unsigned short p = 0; p < AdditionalParameterModel::partSum; ++p)
        {
            // Only owners that hold an insertion unit are sent again; the others have nothing in
            // the tone generator to update. The unit number is filled in by the call but not
            // needed here.
            if (units_->seekUsed(p, unit))
                partInsertionBypassSwitch(p);
        }
        if (units_->seekUsed(InsertionOwner_AdInput, unit))
            adInsertionBypassSwitch();
    }

    void updateToMasterEqBypassSwitch()
    {
        CoreModelServer& core = assistant_->getCoreModel();
        ModelSrv::ModelLeavesBase<unsigned char>* eq = nullptr;
        // Voice uses the master EQ of the system model, Multi and Performance that of the multi.
        // In other states the pointer stays null and nothing is re-sent.
        if (assistant_->isStateVoice())
            eq = &core.system()->masterEq.param8;
        else if (assistant_->isStateMulti() || assistant_->isStatePerformance())
            eq = &core.multi()->masterEq.param8;
        if (eq == nullptr)
            return;
        for (unsigned short k = 0; k < masterEqLeafSum; ++k)
            resendLeaf<unsigned char>(*eq, k);
    }

    InsertionUnitManagementTool* units_;
    SendMessageTools* tools_;
};

// The plain updaters: a leaf becomes a send-tool command, whatever the group id and the action state.
class AdditionalSendToolUpdater : public ModelUpdaterCma<unsigned char>
{
public:
    AdditionalSendToolUpdater(AssistantAccess* assistant, SendMessageTools* tools)
        : ModelUpdaterCma<unsigned char>(assistant, ActionStatus_Void, 0), tools_(tools)
    {
    }

protected:
    // Not owned, and used by the subclasses without a null test, so a valid pointer must be passed
    // in.
    SendMessageTools* tools_;
};

class AdditionalSystemParam8Updater : public AdditionalSendToolUpdater
{
public:
    using AdditionalSendToolUpdater::AdditionalSendToolUpdater;
    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        (void)part;
        // Three leaves have a command: 8 and 13 are the mutes for numbers 0 and 1, 12 is the
        // volume for number 1. Changes of other leaves send nothing.
        if (index == 8)
            tools_->sendAudioInputPartMute(0, value);
        else if (index == 12)
            tools_->sendAudioInputVolumeDb(1, value);
        else if (index == 13)
            tools_->sendAudioInputPartMute(1, value);
    }
};

class AdditionalUtilityParam8Updater : public AdditionalSendToolUpdater
{
public:
    using AdditionalSendToolUpdater::AdditionalSendToolUpdater;
    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        (void)part;
        if (index == 1)
            tools_->sendSysExQuickSetupNumber(value);
    }
};

class AdditionalFavoriteParam8Updater : public AdditionalSendToolUpdater
{
public:
    using AdditionalSendToolUpdater::AdditionalSendToolUpdater;
    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        // Leaf 3 is the trigger: the command goes out when it changes and takes leaves 0 to 2 as
        // they stand. These three must therefore be set first; setting them alone sends nothing.
        if (index != 3)
            return;
        auto* array = static_cast<ModelSrv::ModelLeavesBase<unsigned char>*>(part);
        tools_->sendSysExFavoriteOperateFavoriteFlag(sendLeafValue<unsigned char>(&*array, 0),
                                                     sendLeafValue<unsigned char>(&*array, 1),
                                                     sendLeafValue<unsigned char>(&*array, 2), value);
    }
};

class AdditionalTempoParam16Updater : public ModelUpdaterCma<unsigned short>
{
public:
    AdditionalTempoParam16Updater(AssistantAccess* assistant, SendMessageTools* tools)
        : ModelUpdaterCma<unsigned short>(assistant, ActionStatus_Void, 0), tools_(tools)
    {
    }
    void update(ModelSrv::ModelPart* part, const unsigned short& value, unsigned short index) override
    {
        (void)part;
        if (index == 0)
            tools_->sendSetTempo(value);
    }

private:
    // Not owned and used without a null test.
    SendMessageTools* tools_;
};

} // namespace additional_parameter_updater
using additional_parameter_updater::AdditionalBypassParam8Updater;
using additional_parameter_updater::AdditionalCommonParam8Updater;
using additional_parameter_updater::AdditionalElementParam8Updater;
using additional_parameter_updater::AdditionalFavoriteParam8Updater;
using additional_parameter_updater::AdditionalPartParam8MIDIMeassageSpecInterface;
using additional_parameter_updater::AdditionalPartParam8Updater;
using additional_parameter_updater::AdditionalRemoteParam8Updater;
using additional_parameter_updater::AdditionalSystemParam8Updater;
using additional_parameter_updater::AdditionalTempoParam16Updater;
using additional_parameter_updater::AdditionalTempoParam8Updater;
using additional_parameter_updater::AdditionalUtilityParam8Updater;
using additional_parameter_updater::AdditionalVoiceParam8MIDIMeassageSpecInterface;
using additional_parameter_updater::AdditionaMultiParam8Updater;
using additional_parameter_updater::AdditionaVoiceParam8Updater;
using additional_parameter_updater::bulkAny;
using additional_parameter_updater::bulkTg;

// The specs are declared before the updaters that work with them. Members are destroyed in reverse
// order, so a spec outlives its users; a new spec belongs above the updaters member too.
struct AdditionalParameterUpdater::Parts
{
    MIDIMeassageSpecInterface<unsigned char> commonSpec{sysExAddCommonParam8AddrTable,
                                                        sysExAddCommonParam8SpecTable, 7};
    AdditionalPartParam8MIDIMeassageSpecInterface partSpec;
    MIDIMeassageSpecInterface<unsigned char> elementSpec{sysExAddElementParam8AddrTable,
                                                         sysExAddElementParam8SpecTable, 7};
    AdditionalVoiceParam8MIDIMeassageSpecInterface voiceSpec;
    // Here the two address slots differ: the first holds the table for Performance, the second the
    // one for Multi.
    CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char> multiSpec{
        sysExAddPrfrmParam8AddrTable, sysExAddMultiParam8AddrTable, sysExAddMultiParam8SpecTable, 7};
    MIDIMeassageSpecInterface<unsigned char> bypassSpec{sysExAddBypassParam8AddrTable,
                                                        sysExAddBypassParam8SpecTable, 4};
    MIDIMeassageSpecInterface<unsigned char> tempoSpec{sysExAddTempoParam8AddrTable,
                                                       sysExAddTempoParam8SpecTable, 1};
    MIDIMeassageSpecInterface<unsigned char> remoteSpec{sysExAddRemoteParam8AddrTable,
                                                        sysExAddRemoteParam8SpecTable, 4};
    AdditionalParameterModel* model = nullptr;
    UpdaterSubscriptions updaters;
};

// Works in three steps whose order matters: give the voice spec its assistant, create the
// updaters, then subscribe them. Once subscribed, an updater can be called by the next leaf
// change, so all it uses must be ready by then.
AdditionalParameterUpdater::AdditionalParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                                       SysExMessageBuffer* sysEx, SendMessageTools* tools)
    : parts_(std::make_unique<Parts>())
{
    Parts& p = *parts_;
    p.voiceSpec.initAssistant(assistant);
    CoreModelServer& core = assistant->getCoreModel();
    p.model = core.additional();
    AdditionalParameterModel& model = *p.model;
    UpdaterSubscriptions& u = p.updaters;

    auto* voice = u.own(new AdditionaVoiceParam8Updater(assistant, bulkTg, 0, p.voiceSpec,
                                                        tgiAdditionalVoiceTable, tg, sysEx));
    auto* common = u.own(new AdditionalCommonParam8Updater(assistant, bulkAny, 0, p.commonSpec, sysEx));
    auto* part = u.own(new AdditionalPartParam8Updater(assistant, bulkAny, 0, p.partSpec, sysEx));
    auto* element = u.own(new AdditionalElementParam8Updater(assistant, bulkAny, 0, p.elementSpec, sysEx));
    auto* multi = u.own(new AdditionaMultiParam8Updater(assistant, bulkAny, 0, p.multiSpec, sysEx));
    // The bypass updater takes its send tools from the assistant, not from the tools argument that
    // the plain updaters below receive.
    auto* bypass = u.own(new AdditionalBypassParam8Updater(core.insUnitTool(), &assistant->getSendTools(),
                                                           assistant, bulkAny, 0, p.bypassSpec, sysEx));
    auto* tempo8 = u.own(new AdditionalTempoParam8Updater(assistant, bulkAny, 0, p.tempoSpec, sysEx));
    auto* remote = u.own(new AdditionalRemoteParam8Updater(assistant, bulkAny, 1, p.remoteSpec, sysEx));
    auto* system = u.own(new AdditionalSystemParam8Updater(assistant, tools));
    auto* utility = u.own(new AdditionalUtilityParam8Updater(assistant, tools));
    auto* tempo16 = u.own(new AdditionalTempoParam16Updater(assistant, tools));
    auto* favorite = u.own(new AdditionalFavoriteParam8Updater(assistant, tools));

    u.subscribe<unsigned char>(model.common.param8, common);
    // The same two objects are subscribed many times: the part updater once per part, the element
    // updater once per element of each part. Neither may keep anything that belongs to a single
    // array, unless it is indexed by part.
    for (unsigned short i = 0; i < AdditionalParameterModel::partSum; ++i)
    {
        AdditionalParameterModel::PartNode* node = model.part(i);
        u.subscribe<unsigned char>(node->param8, part);
        for (unsigned short e = 0; e < AdditionalParameterModel::elementSum; ++e)
            u.subscribe<unsigned char>(node->elements[e].param8, element);
    }
    u.subscribe<unsigned char>(model.voice.param8, voice);
    u.subscribe<unsigned char>(model.multi.param8, multi);
    u.subscribe<unsigned char>(model.bypass.param8, bypass);
    u.subscribe<unsigned char>(model.tempo.param8, tempo8);
    u.subscribe<unsigned char>(model.system.param8, system);
    u.subscribe<unsigned char>(model.utility.param8, utility);
    u.subscribe<unsigned short>(model.tempo.param16, tempo16);
    u.subscribe<unsigned char>(model.favorite.param8, favorite);
    u.subscribe<unsigned char>(model.remote.param8, remote);
}

AdditionalParameterUpdater::~AdditionalParameterUpdater()
{
    // Done explicitly while the specs and the model still exist, so that no leaf change can reach
    // an updater whose spec is already gone.
    parts_->updaters.release();
}

} // namespace CMA
