/*
 * Turns changes of voice model leaves into tone generator records and MIDI messages. The owner's
 * constructor makes one updater per kind of leaf array and subscribes that same object to the
 * voice of every part, so an updater works out the part, and for element leaves the element, from
 * the array passed in with each change. In a bulk the element and insertion updaters only add
 * records to the shared tone generator buffer; otherwise the change takes the normal sending path,
 * with a part select in Multi. Several updaters also read other models: system for the knobs,
 * additional for solo, mute and bypass, multi for part parameters. The element arrays also hold a
 * pointer to their updater as record source, which the destructor clears before it releases the
 * updaters.
 */
#include "message/VoiceParameterUpdater.h"

#include <typeinfo>

#include "cma/AdditionalModel.h"
#include "cma/EffectNode.h"
#include "cma/ElementRecords.h"
#include "cma/MessageBuffer.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/BulkSendUpdater.h"
#include "message/CoreModel.h"
#include "message/EffectBlockLeaves.h"
#include "message/GeneralStateManagementTool.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/ManagementTools.h"
#include "message/SendMessageBridge.h"
#include "message/SendMessageTools.h"
#include "message/StateMessageInterfaces.h"
#include "message/SysExHolder.h"
#include "message/VoiceSendUpdaters.h"

namespace CMA
{

namespace voice_parameter_updater
{

// Action flags that make an updater treat a change as part of a bulk. The updaters that write tone
// generator records are built with bulkTg, those that hold only a SysEx buffer with bulkAny.
constexpr unsigned int bulkTg = ActionStatus_Execut_SendTgiBulk;
constexpr unsigned int bulkAny = ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave;

// The select and solo leaves lie in the additional model's array for the part, the mute leaf in
// that of each element. That is why select and mute can both be leaf 0.
constexpr unsigned short additionalSelectElementLeaf = 0;
constexpr unsigned short additionalElementSoloLeaf = 4;
constexpr unsigned short additionalElementMuteLeaf = 0;
constexpr unsigned short bypassInsertionLeaf = 2;

constexpr unsigned char partSelectHigh = 0x0D;

// Voice common leaves that act on the multi part in Voice, and their multi part leaves.
constexpr unsigned short commonToMultiFirst = 5;
// The range and the table below belong together: leaf n maps to entry n - 5, so leaves 5 to 16
// need exactly 12 entries. Leaf 6 gives entry 1, multi leaf 17; leaf 12 gives 48 and leaf 13 gives
// 50. Multi leaf 49 is left out, so a plain offset would not do.
constexpr unsigned short commonToMultiLast = 16;
constexpr unsigned short commonToMultiPart[] = {12, 17, 43, 44, 45, 46, 47, 48, 50, 51, 52, 53};
constexpr unsigned short commonNoteShiftLeaf = 6;
// Sent as the multi part's note shift, whatever the voice holds, when the voice type is not 0.
constexpr unsigned char drumNoteShift = 64;
constexpr unsigned short commonKnob1Leaf = 17;
constexpr unsigned short commonKnob2Leaf = 18;
constexpr unsigned short systemAssign1ControlLeaf = 30;
constexpr unsigned short systemAssign2ControlLeaf = 31;
constexpr unsigned short commonMonoPolyLeaf = 25;

constexpr unsigned short elementSwitchLeaf = 0;
// The six leaves 22 to 27 and the three leaves 28 to 30 are single switches in the model, but the
// tone generator gets each group as one byte with a bit per switch.
constexpr unsigned short controlBoxFirst = 22;
constexpr unsigned short controlBoxLast = 27;
constexpr unsigned short lfoBoxFirst = 28;
constexpr unsigned short lfoBoxLast = 30;
constexpr unsigned short lastSoloElement = 7;

// Also the highest connect type that gets blocks re-sent: 3 selects the L block, 0 to 2 the blocks
// A and B.
constexpr unsigned char connectTypeVocoder = 3;

// Re-sends every enabled leaf of an effect block through its first subscriber, then announces the block
// initialised; its spec interface's init-at-type-change is off meanwhile.
template <class Spec, class Array>
void resendEffectBlock(Spec& spec, Array& array, unsigned short sum, bool everySubscriber = false)
{
    // Has to come before the first leaf is re-sent, as the loop may pass through the type leaves.
    spec.enableInitAtChangeType(false);
    // One bit per leaf, read once before anything is sent. The word has 64 bits, so sum must not
    // exceed 64 or the shift below would be undefined.
    const std::uint64_t sent = effectLeavesSent(spec, sum);
    for (unsigned short k = 0; k < sum; ++k)
    {
        if ((sent >> k) & 1u)
            resendLeaf<unsigned short>(array, k, everySubscriber);
    }
    (void)array.sendInitialize(array.getRoot());
    // Sets the switch to on instead of restoring an earlier state, so a caller that had turned it
    // off finds it on afterwards.
    spec.enableInitAtChangeType(true);
}

} // namespace voice_parameter_updater
using voice_parameter_updater::partSelectHigh;

// --- voice part helpers ---

unsigned short voicePartNumber(ModelSrv::ModelPart* part)
{
    // A null part and an array outside a voice model both give 0, which is also the number of the
    // first part; callers cannot tell these cases apart.
    auto* voice = part != nullptr ? dynamic_cast<VoiceParameterModel*>(part->getRoot()) : nullptr;
    return voice != nullptr ? voice->getPartNumber() : 0;
}

// Tells the receiver, in Multi only, which part the message that follows is meant for. It fills
// the buffer passed in, so an updater sharing that buffer has to compose its own message after
// this call.
void sendVoicePartSelect(AssistantAccess* assistant, SysExMessageBuffer* sysEx, unsigned short part,
                         unsigned char device, unsigned char bridgeArgument)
{
    if (!assistant->isStateMulti())
        return;
    sysEx->setHeader(device, partSelectHigh, 0x00, 0x00);
    sysEx->setData(static_cast<unsigned char>(part));
    // 0xF7 is the MIDI byte that ends a System Exclusive message.
    sysEx->setReserved(0xF7);
    // The total is the data length plus 8 fixed bytes, so the data has to be set before this line.
    sysEx->setMessageLength(sysEx->getDataLength() + 8);
    sysEx->addMIDIData(SysExMessageBuffer::Kind_CommonMessage);
    // Without a bridge the message is composed but goes nowhere.
    if (SendMessageBridge* bridge = assistant->getBridge())
        bridge->sendMIDICommonMessage(*sysEx, bridgeArgument);
}

// Sets the part's edit compare leaf in the additional model to 1. A part number without a node
// there leaves no mark.
void markVoicePartEdited(AssistantAccess* assistant, unsigned short part)
{
    if (AdditionalParameterModel::PartNode* node = assistant->getCoreModel().additional()->part(part))
        (void)node->param8.set(1, ADD::ModeEditCompareIndex, false);
}

// Plays a knob value as the control change whose number the system model assigns to that knob.
// With knob 1, a system leaf holding 74 and a value of 100, the part receives control change 74
// with value 100.
void playAssignableKnob(AssistantAccess* assistant, unsigned short part, unsigned char value,
                        unsigned short systemLeaf, bool fromVoice)
{
    // While this action flag is set, the knob value is stored and sent as usual but not played as
    // a control change.
    if (assistant->getActionStateTool().check(ActionStatus_Execut_AsgnValFromCC))
        return;
    // A knob of a voice counts only in Voice, and a knob from elsewhere only outside it, so one
    // turn is not played from both sources.
    if (fromVoice != assistant->isStateVoice())
        return;
    // Outside Voice the knob is played in Performance, Multi and Demo; other states end here.
    if (!fromVoice && !assistant->isStatePerformance() && !assistant->isStateMulti() &&
        !assistant->isStateDemo())
        return;
    const unsigned char control =
        sendLeafValue<unsigned char>(&assistant->getCoreModel().system()->system.param8, systemLeaf);
    // Number 0 means that no controller is assigned to the knob.
    if (control == 0)
        return;
    (void)assistant->receiveControlChange(control, value, GroupId_Edit, part);
}

// --- updaters ---

namespace voice_parameter_updater
{

// The part select, the part's edit mark and the part number in the command word, shared by every voice
// updater but the type updater.
template <class Base> class VoicePart : public Base
{
public:
    using Base::Base;

    // IntroValue has to match the value type of the base's virtual method, or override would not
    // compile. The value and index are not needed, since a part select depends on the part alone.
    void sendMidiMessageIntroduction(ModelSrv::ModelPart* part, typename Base::IntroValue value,
                                     unsigned short index, unsigned char device) override
    {
        (void)value, (void)index;
        sendVoicePartSelect(this->assistant_, this->sysEx_, getPartNumber(part), device,
                            this->bridgeArgument_);
    }
    void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) override
    {
        (void)index;
        markVoicePartEdited(this->assistant_, getPartNumber(part));
    }
    unsigned short getPartNumber(ModelSrv::ModelPart* part) { return voicePartNumber(part); }
};

// Gives the base a member type IntroValue, which VoicePart needs for the signature of its
// introduction hook.
template <typename T> struct WithIntroValue : UpdaterToSendMIDIMeassage<T>
{
    using IntroValue = T;
    using UpdaterToSendMIDIMeassage<T>::UpdaterToSendMIDIMeassage;
};

// The subscribed value is a char*, but a name goes out character by character, so the introduction
// hook takes an unsigned char.
struct NameBase : StringUpdaterToSendMIDIMeassage<unsigned char>
{
    using IntroValue = unsigned char;
    using StringUpdaterToSendMIDIMeassage<unsigned char>::StringUpdaterToSendMIDIMeassage;
};

template <typename T, unsigned short N> struct BulkBase : UpdaterToSendBulkMeassage<T, N>
{
    using IntroValue = T;
    using UpdaterToSendBulkMeassage<T, N>::UpdaterToSendBulkMeassage;
    // Calls the free function because VoicePart is derived from this class, which puts its
    // getPartNumber out of reach here.
    unsigned short tgCommandOption(ModelSrv::ModelPart* part) override { return voicePartNumber(part); }
};

template <typename T, unsigned short N> struct EffectBulkBase : EffectUpdaterToSendBulkMeassage<T, N>
{
    using IntroValue = T;
    using EffectUpdaterToSendBulkMeassage<T, N>::EffectUpdaterToSendBulkMeassage;
    unsigned short tgCommandOption(ModelSrv::ModelPart* part) override { return voicePartNumber(part); }
};

class VoiceCommonNameConvertUpdater : public VoicePart<NameBase>
{
public:
    using VoicePart::VoicePart;
};

// A type change makes the tone generator load the part's voice afresh: bank 63 / 0 (normal) or 127 (drum).
class VoiceCommonTypeConvertUpdater : public ModelUpdaterCma<unsigned char>
{
public:
    // Takes ActionStatus_Void and no buffers: this updater composes nothing itself and leaves the
    // sending to the tools.
    VoiceCommonTypeConvertUpdater(AssistantAccess* assistant, SendMessageTools* tools)
        : ModelUpdaterCma<unsigned char>(assistant, ActionStatus_Void, 0), tools_(tools)
    {
    }
    // Overrides update itself, so neither the enabled flag nor a bulk check stands before the
    // trigger, and this method sets no edit mark.
    void update(ModelSrv::ModelPart* part, const unsigned char& type, unsigned short index) override
    {
        (void)index;
        const unsigned short number = voicePartNumber(part);
        // Only type 0 counts as normal; any other value takes the drum branch.
        if (type == 0)
            tools_->sendBulkTriggerToNormalVoice(number);
        else
            tools_->sendBulkTriggerToDrumVoice(number);
    }

private:
    SendMessageTools* tools_;
};

// Routes each common leaf one of three ways: to the multi part's parameter, into the bulk buffer,
// or to the tone generator at once. The two knob leaves are played as control changes on top of
// that.
class VoiceCommonParam8ConvertUpdater : public VoicePart<BulkBase<unsigned char, 93>>
{
public:
    using VoicePart::VoicePart;

    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        // Read once, so that the routing and the message tail below go by the same answer.
        const bool bulk = isBulk();
        // Leaves 5 to 16 get no voice record of their own. They act through the multi part's
        // updater, in a bulk as well as outside one.
        if (index >= commonToMultiFirst && index <= commonToMultiLast)
        {
            updateToMultiPartParameter(part, value, commonToMultiPart[index - commonToMultiFirst]);
        }
        else if (bulk)
        {
            // Leaves without an entry in the code table have no tone generator parameter and are
            // passed over.
            if (tgFlag_ != 0 && table_.code(index) != nullptr)
                (void)drawUpTgIParameterCode(part, value, index);
        }
        else if (isTgAllowed())
        {
            sendTgInterface(part, value, index);
        }
        // The mapped leaves get the tail too, so a change of one still goes through the usual
        // messages even though its sound parameter went through the multi part.
        if (!bulk)
            sendMessageTail(part, value, index);
        // Runs in a bulk too, so a voice written as a whole also plays its two knob values.
        if (index == commonKnob1Leaf)
            playAssignableKnob(assistant_, getPartNumber(part), value, systemAssign1ControlLeaf, true);
        else if (index == commonKnob2Leaf)
            playAssignableKnob(assistant_, getPartNumber(part), value, systemAssign2ControlLeaf, true);
    }

    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        // The tone generator counts this switch the other way round: 0 goes out as 1 and anything
        // else as 0. Only the by-value argument changes, so the model and the MIDI message keep
        // the voice's own value.
        if (index == commonMonoPolyLeaf)
            value = value == 0 ? 1 : 0;
        return VoicePart::drawUpTgIParameterCode(part, value, index);
    }

    // In Voice the multi part's tone-generator parameter follows the voice's value; the multi model keeps
    // its own.
    void updateToMultiPartParameter(ModelSrv::ModelPart* part, unsigned char value, unsigned short multiIndex)
    {
        if (!assistant_->isStateVoice())
            return;
        // The table entry for leaf 6 is 17, so this compares with the multi part's note shift
        // leaf. Any type other than 0 sends 64 in place of the voice's value.
        if (multiIndex == commonToMultiPart[commonNoteShiftLeaf - commonToMultiFirst] &&
            sendVoiceTypeOfRoot(part) != 0)
            value = drumNoteShift;
        MultiParameterModel::PartNode* multiPart =
            assistant_->getCoreModel().multi()->part(getPartNumber(part));
        // Every early return stands before the group id is set up, so that setup and returns stay
        // paired.
        if (multiPart == nullptr)
            return;
        GroupIdManagementTool& groupIds = assistant_->getGroupIdTool();
        groupIds.setup(GroupId_Transition);
        ModelParams<unsigned char>& array = multiPart->param8;
        // Nothing is written to the multi array. Its updater is called by hand, so the current
        // leaf has to be set here, as no write has done it.
        array.currentElement = multiIndex;
        // Only the first subscriber gets the value, so the order in which updaters subscribe to
        // the multi part's array matters here.
        const auto* list = array.getUpdaters();
        if (list != nullptr && !list->empty())
            list->front()->update(&array, value, multiIndex);
        groupIds.returns();
    }
};

template <typename T> class VoiceAuditionConvertUpdater : public VoicePart<WithIntroValue<T>>
{
public:
    using VoicePart<WithIntroValue<T>>::VoicePart;
};

// Every leaf a voice element writes passes here, some 140 per element: the update reaches the record without
// a second virtual call, and the bulk flag, the element number and the record are read and composed in place.
// An element written as a whole in a bulk takes the plain records from the sink instead
// (cma/ElementRecords.h): the sink's leaf table says, leaf by leaf, what the bulk branch of execUpdate does
// with it.
class VoiceElementParam8ConvertUpdater final : public VoicePart<BulkBase<unsigned char, 137>>,
                                               public ElementRecordSource
{
public:
    // Has to agree with the 137 in the base class and in the element's spec table, since it sizes
    // the sink's leaf table too.
    static constexpr unsigned short LeafSum = 137;

    // Works out once, leaf by leaf, what a bulk does with it, so the sink need not ask again. A
    // change to the bulk branch of execUpdate has to be repeated here, or the two ways of writing
    // an element would differ.
    template <typename... Args>
    explicit VoiceElementParam8ConvertUpdater(Args&&... args) : VoicePart(static_cast<Args&&>(args)...)
    {
        for (unsigned short i = 0; i < LeafSum; ++i)
        {
            ElementRecordSink::Leaf& leaf = sinkLeaves_[i];
            const TG::Code* code = table_.code(i);
            // The default sends nothing. It stays for box leaves before the last one and for
            // leaves without a code.
            leaf = {0, ElementRecordSink::Kind_None};
            if (isSkippedBoxLeaf(i) || code == nullptr)
                continue;
            // The values of leaves 0, 27 and 30 depend on other leaves or on the additional model,
            // so no fixed record can stand for them and the sink has to call the updater.
            if (i == elementSwitchLeaf || i == controlBoxLast || i == lfoBoxLast)
            {
                leaf.kind = ElementRecordSink::Kind_Updater;
                continue;
            }
            // The element and value bytes are left 0 because they are not known yet. The code's
            // own second byte is dropped, since the element number takes its place.
            leaf = {TGInterfaceBuffer::byteRecord(code->bytes[0], 0, code->bytes[2], code->bytes[3], 0),
                    ElementRecordSink::Kind_Record};
        }
    }

    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        // A cleared enabled flag drops the change before anything is read. As the class is final,
        // the call to execUpdate can be bound directly.
        if (enabled_ != 0)
            execUpdate(part, value, index);
    }
    using VoicePart::update;

    ModelSrv::ModelUpdater<unsigned char>* recordUpdater() override { return this; }
    // Fills the sink for one element array. The leaf table is the same for all elements; only the
    // element word differs.
    bool recordSink(ModelSrv::ModelPart* array, ElementRecordSink& sink) override
    {
        sink.actionFlags = assistant_->getActionStateTool().flagWord();
        sink.bulkMask = bulkMask_;
        // Handed over as addresses, like the flag below, so a change made after the sink was
        // filled is still seen. The updater therefore has to outlive the sink.
        sink.enabled = &enabled_;
        sink.tgFlag = &tgFlag_;
        sink.buffer = tg_;
        sink.leaves = sinkLeaves_;
        sink.leafCount = LeafSum;
        // The element number in the same byte layout as the prepared records, where that byte was
        // left 0.
        sink.element =
            TGInterfaceBuffer::byteRecord(0, static_cast<unsigned char>(getElementNumber(array)), 0, 0, 0);
        return true;
    }

    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        if (assistant_->getActionStateTool().check(bulkMask_))
        {
            // Returns before the box byte is worked out. The last leaf of the group will carry all
            // of its switches.
            if (isSkippedBoxLeaf(index))
                return;
            // Tested first because sentValue may read several leaves and the additional model,
            // which would be wasted on a leaf that gives no record.
            if (tgFlag_ != 0 && table_.code(index) != nullptr)
                (void)drawUpTgIParameterCode(part, sentValue(part, value, index), index);
            return;
        }
        // Outside a bulk any switch of a box sends the whole byte: a change of leaf 24 alone sends
        // the state of leaves 22 to 27.
        sendMessageToNormal(part, sentValue(part, value, index), index);
    }

    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        const TG::Code* code = table_.code(index);
        if (code == nullptr)
            return false;
        // The number of the element replaces the second byte of the table's code, so one table
        // serves all elements.
        tg_->addParameInterface(code->bytes[0], static_cast<unsigned char>(getElementNumber(part)),
                                code->bytes[2], code->bytes[3], value);
        return true;
    }

    // Bit k: element leaf first + k is not 0. An element array in a tree answers an unforced get from its
    // memory: the box is read there at once.
    static unsigned char boxByte(ModelSrv::ModelPart* part, unsigned short first, unsigned short last)
    {
        // A cast without a check: the caller has to pass an array of unsigned char leaves. Null
        // stays null and is not dereferenced here.
        auto* leaves = static_cast<ModelSrv::ModelLeavesBase<unsigned char>*>(part);
        const unsigned char* bytes = nullptr;
        // Testing the last leaf covers the whole range, as the lower ones lie before it. If any
        // condition fails, or there is no memory, the loop reads leaf by leaf instead.
        if (part != nullptr && leaves->isElement(last) && part->getRoot() != nullptr)
            bytes = static_cast<const unsigned char*>(leaves->getMemory(ModelSrv::ModelPartIndex_All));
        unsigned char bits = 0;
        for (unsigned short k = first; k <= last; ++k)
        {
            const unsigned char value = bytes != nullptr ? bytes[k] : sendLeafValue<unsigned char>(part, k);
            // With first 22 and only leaves 22 and 25 set, bits 0 and 3 are set and the byte is 9.
            if (value != 0)
                bits = static_cast<unsigned char>(bits | (1u << (k - first)));
        }
        return bits;
    }
    unsigned char getDataExceptionalControlBoxSw(ModelSrv::ModelPart* part)
    {
        return boxByte(part, controlBoxFirst, controlBoxLast);
    }
    static unsigned short getElementNumber(ModelSrv::ModelPart* part)
    {
        // The id of the node above the array is the element number. An array without a parent
        // gives 0, the same as the first element.
        const ModelSrv::ModelNode* node = part != nullptr ? part->getParentNode() : nullptr;
        return node != nullptr ? node->getId() : 0;
    }

private:
    // In a bulk the box switches go out once, as the byte of their last leaf.
    static bool isSkippedBoxLeaf(unsigned short index)
    {
        return (index >= controlBoxFirst && index < controlBoxLast) ||
               (index >= lfoBoxFirst && index < lfoBoxLast);
    }

    unsigned char sentValue(ModelSrv::ModelPart* part, unsigned char value, unsigned short index)
    {
        // For a box leaf the value argument is dropped and the byte is read from the array, so the
        // new value has to be stored there before the update runs.
        if (index >= controlBoxFirst && index <= controlBoxLast)
            return getDataExceptionalControlBoxSw(part);
        if (index >= lfoBoxFirst && index <= lfoBoxLast)
            return boxByte(part, lfoBoxFirst, lfoBoxLast);
        if (index == elementSwitchLeaf)
            return soundingSwitch(part, value);
        return value;
    }

    // The element switch as the editor's element solo and mute leave it sounding (normal voices, elements 0
    // to 7).
    unsigned char soundingSwitch(ModelSrv::ModelPart* part, unsigned char value)
    {
        const unsigned short element = getElementNumber(part);
        // Elements from 8 on have no solo or mute here and send their switch as it is.
        if (element > lastSoloElement)
            return value;
        // The voice the element stands in, its type and its part, as sendVoiceTypeOfRoot and getPartNumber
        // tell them.
        VoiceParameterModel* voice = voiceOfElement(part);
        // 0xFF stands for no voice found. It is not 1, so the checks below still run, with part 0.
        unsigned char type = 0xFF;
        if (voice != nullptr)
        {
            // Set to 0 before the read, whose result is not looked at: if the read stores nothing,
            // the voice counts as normal.
            type = 0;
            (void)voice->common.type.get(type, false);
        }
        // For type 1 the editor's solo and mute do not touch the switch.
        if (type == 1)
            return value;
        AdditionalParameterModel::PartNode* node =
            assistant_->getCoreModel().additional()->part(voice != nullptr ? voice->getPartNumber() : 0);
        if (node == nullptr)
            return value;
        // Solo wins over mute. With solo on and element 2 selected, element 2 sends its own switch
        // even if it is muted, and element 5 sends 0 without its mute being read.
        if (sendLeafValue<unsigned char>(&node->param8, additionalElementSoloLeaf) == 1)
            return sendLeafValue<unsigned char>(&node->param8, additionalSelectElementLeaf) == element ? value
                                                                                                       : 0;
        AdditionalParameterModel::PartNode::ElementNode* mute = node->elements.getElement(element);
        // A missing mute node counts as not muted. The 0 goes only into what is sent; the model
        // keeps the switch.
        if (mute != nullptr && sendLeafValue<unsigned char>(&mute->param8, additionalElementMuteLeaf) == 1)
            return 0;
        return value;
    }

    // The voice model an element array stands in (null: none), as a dynamic cast of its root finds it: the
    // element arrays' tree is a voice model itself, told without one.
    static VoiceParameterModel* voiceOfElement(ModelSrv::ModelPart* part)
    {
        ModelSrv::ModelRoot* root = part != nullptr ? part->getRoot() : nullptr;
        // The exact type match settles the usual case without a dynamic cast; a class derived from
        // the voice model falls through to the cast below. The null test has to come first, since
        // typeid on a null pointer's target throws.
        if (root != nullptr && typeid(*root) == typeid(VoiceParameterModel))
            return static_cast<VoiceParameterModel*>(root);
        return root != nullptr ? dynamic_cast<VoiceParameterModel*>(root) : nullptr;
    }

    // Sinks point straight into this table, so it stays unchanged after the constructor and has to
    // live as long as they do.
    ElementRecordSink::Leaf sinkLeaves_[LeafSum];
};

// Differs from the plain bulk updater only in its record, where the element number replaces the
// second byte of the table's code.
class VoiceElementParam16ConvertUpdater : public VoicePart<BulkBase<unsigned short, 1>>
{
public:
    using VoicePart::VoicePart;

    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned short value,
                                unsigned short index) override
    {
        const TG::Code* code = table_.code(index);
        if (code == nullptr)
            return false;
        tg_->addParameInterface(code->bytes[0], static_cast<unsigned char>(getElementNumber(part)),
                                code->bytes[2], code->bytes[3], value);
        return true;
    }
    unsigned short getElementNumber(ModelSrv::ModelPart* part) { return sendNodeId(part); }
};

// Handles the insertion connect type. After the leaf itself has gone out, the effect blocks that
// this type uses are sent again.
class EffectInsertionParam8ConvertUpdater : public VoicePart<BulkBase<unsigned char, 1>>
{
public:
    template <typename... Args>
    EffectInsertionParam8ConvertUpdater(InsertionUnitManagementTool* units, Args&&... args)
        : VoicePart(static_cast<Args&&>(args)...), units_(units)
    {
    }

    // A bulk adds the record for this leaf and stops there, without re-sending any blocks.
    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        if (isBulk())
        {
            if (tgFlag_ != 0 && table_.code(index) != nullptr)
                (void)drawUpTgIParameterCode(part, value, index);
            return;
        }
        // The connect type goes out before the blocks that depend on it.
        sendMessageToNormal(part, value, index);
        updateToConnectType(part, value);
    }

    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        const TG::Code* code = table_.code(index);
        unsigned char unit = 0;
        // seekUsed looks up the insertion unit that serves the part and stores it in unit. A part
        // without one gets no record.
        if (code == nullptr || units_ == nullptr || !units_->seekUsed(getPartNumber(part), unit))
            return false;
        tg_->addParameInterface(code->bytes[0], units_->tgiParameterCode(unit), code->bytes[2],
                                code->bytes[3], value);
        return true;
    }

    // Under group id 40 the blocks that the connect type uses reach the tone generator again.
    void updateToConnectType(ModelSrv::ModelPart* part, unsigned char value)
    {
        VoiceParameterModel* voice = assistant_->getCoreModel().voice(getPartNumber(part));
        // Returns before the group id is set up; connect types above 3 re-send nothing.
        if (voice == nullptr || value > connectTypeVocoder)
            return;
        GroupIdManagementTool& groupIds = assistant_->getGroupIdTool();
        groupIds.setup(GroupId_Transition);
        if (value == connectTypeVocoder)
        {
            // The array's first subscriber is the one called, so the leaves pass through whichever
            // updater was subscribed to it first.
            resendEffectBlock(voice->insertion.spec16, voice->insertion.param16, EffectLeaf_InsertionLSum);
        }
        else
        {
            for (unsigned short b = 0; b < 2; ++b)
            {
                // A block the voice does not have is skipped, and the other one is still sent.
                if (BlockNode* block = voice->insertion.block(b))
                    resendEffectBlock(block->spec, block->param16, EffectLeaf_Sum);
            }
        }
        groupIds.returns();
    }

private:
    InsertionUnitManagementTool* units_;
};

// The insertion blocks L, A and B of a part's voice: their records address the part's insertion unit (none:
// no record; the L block only on a unit whose parameter code is 0); a bypassed insertion effect sends the
// type word 0.
template <unsigned short N>
class EffectInsertionParam16ConvertUpdater : public VoicePart<EffectBulkBase<unsigned short, N>>
{
public:
    using Base = VoicePart<EffectBulkBase<unsigned short, N>>;

    // Takes its own two arguments first and forwards the rest to the base constructor unchanged.
    template <typename... Args>
    EffectInsertionParam16ConvertUpdater(bool lBlock, InsertionUnitManagementTool* units, Args&&... args)
        : Base(static_cast<Args&&>(args)...), units_(units), lBlock_(lBlock)
    {
    }

    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned short value,
                                unsigned short index) override
    {
        unsigned char unit = 0;
        if (units_ == nullptr || !units_->seekUsed(this->getPartNumber(part), unit))
            return false;
        // Kept in a member because tgiParamCode2 gets only the leaf index. It has to be set before
        // the base call below, which draws up the record.
        unit_ = unit;
        if (lBlock_ && units_->tgiParameterCode(unit) != 0)
            return false;
        return Base::drawUpTgIParameterCode(part, value, index);
    }
    unsigned char tgiParamCode2(unsigned short index) override
    {
        (void)index;
        // Relies on unit_ as drawUpTgIParameterCode stored it for the part at hand; the updater is
        // shared by all parts, so an older value may belong to another one.
        return units_->tgiParameterCode(unit_);
    }
    unsigned short tgiFxTypeData(ModelSrv::ModelPart* part) override
    {
        // The bypass is one switch in the additional model, not one per part, so it applies to the
        // insertion blocks of every part.
        if (sendLeafValue<unsigned char>(&this->assistant_->getCoreModel().additional()->bypass.param8,
                                         bypassInsertionLeaf) == 1)
            return 0;
        // Leaf 0 is the high byte and leaf 1 the low byte of the type word: 2 and 5 give 0x0205,
        // which is 517.
        return static_cast<unsigned short>((sendLeafValue<unsigned short>(part, 0) << 8) +
                                           sendLeafValue<unsigned short>(part, 1));
    }
    void sendMidiMessage(ModelSrv::ModelPart* part, unsigned short value, unsigned short index) override
    {
        // Leaves 0, 2 and 3 send no MIDI message from here; leaf 1 and those from 4 on go to the
        // base. The tone generator record is not affected by this.
        if (index != 0 && index != 2 && index != 3)
            Base::sendMidiMessage(part, value, index);
    }

private:
    InsertionUnitManagementTool* units_;
    unsigned char unit_ = 0;
    bool lBlock_;
};

class EffectInsertionLParam16ConvertUpdater : public EffectInsertionParam16ConvertUpdater<37>
{
public:
    using EffectInsertionParam16ConvertUpdater::EffectInsertionParam16ConvertUpdater;
};

// A and B are built from the same template instance. What tells them apart is the spec and the
// code table given to them by the owner.
class EffectInsertionAParam16ConvertUpdater : public EffectInsertionParam16ConvertUpdater<21>
{
public:
    using EffectInsertionParam16ConvertUpdater::EffectInsertionParam16ConvertUpdater;
};

class EffectInsertionBParam16ConvertUpdater : public EffectInsertionParam16ConvertUpdater<21>
{
public:
    using EffectInsertionParam16ConvertUpdater::EffectInsertionParam16ConvertUpdater;
};

} // namespace voice_parameter_updater
using voice_parameter_updater::EffectInsertionAParam16ConvertUpdater;
using voice_parameter_updater::EffectInsertionBParam16ConvertUpdater;
using voice_parameter_updater::EffectInsertionLParam16ConvertUpdater;
using voice_parameter_updater::EffectInsertionParam8ConvertUpdater;
using voice_parameter_updater::VoiceAuditionConvertUpdater;
using voice_parameter_updater::VoiceCommonNameConvertUpdater;
using voice_parameter_updater::VoiceCommonParam8ConvertUpdater;
using voice_parameter_updater::VoiceCommonTypeConvertUpdater;
using voice_parameter_updater::VoiceElementParam16ConvertUpdater;
using voice_parameter_updater::VoiceElementParam8ConvertUpdater;

// --- owner ---

struct VoiceParameterUpdater::Parts
{
    CommonNameSysExSpecIFaceTableForVoiceMode nameSpec;
    VoiceCommonParam8SysExSpecInterfaceTable commonSpec;
    CommonParamsSysExSpecIFaceTableForVoiceMode<unsigned char> audition8Spec{
        sysExNormalVoiceAuditionParam8AddrTable, sysExDrumVoiceAuditionParam8AddrTable,
        sysExVoiceAuditionParam8SpecTable, 2};
    CommonParamsSysExSpecIFaceTableForVoiceMode<unsigned short> audition16Spec{
        sysExNormalVoiceAuditionParam16AddrTable, sysExDrumVoiceAuditionParam16AddrTable,
        sysExVoiceAuditionParam16SpecTable, 1};
    // The count of 137 has to match LeafSum of the element updater that uses this spec.
    ElementParamsSysExSpecIFaceTableForVoiceMode<unsigned char> element8Spec{
        sysExNormalVoiceElementParam8AddrTable, sysExDrumVoiceElementParam8AddrTable,
        sysExVoiceElementParam8SpecTable, 137};
    ElementParamsSysExSpecIFaceTableForVoiceMode<unsigned short> element16Spec{
        sysExNormalVoiceElementParam16AddrTable, sysExDrumVoiceElementParam16AddrTable,
        sysExVoiceElementParam16SpecTable, 1};
    CommonParamsSysExSpecIFaceTableForVoiceMode<unsigned char> insertion8Spec{
        sysExNormalVoiceInsParam8AddrTable, sysExDrumVoiceInsParam8AddrTable, sysExInsParam8SpecTable, 1};
    InsLParamsSysExSpecIFaceTableForVoiceMode<unsigned short> insertionLSpec{
        sysExNormalVoiceInsLParam16AddrTable, sysExDrumVoiceInsLParam16AddrTable, sysExInsLParam16SpecTable,
        21};
    InsParamsSysExSpecIFaceTableForVoiceMode<unsigned short> insertionASpec{
        sysExNormalVoiceInsAParam16AddrTable, sysExDrumVoiceInsAParam16AddrTable,
        sysExMultiInsAParam16SpecTable, 21};
    InsParamsSysExSpecIFaceTableForVoiceMode<unsigned short> insertionBSpec{
        sysExNormalVoiceInsBParam16AddrTable, sysExDrumVoiceInsBParam16AddrTable,
        sysExMultiInsBParam16SpecTable, 21};
    // Not owned: it belongs to the core model and is kept so that the destructor can find the
    // element arrays again. The core model has to outlive this object.
    VoiceParameterModelMap* map = nullptr;
    // Declared last so that it is destroyed first, while the spec tables handed to the updaters
    // still exist.
    UpdaterSubscriptions updaters;
};

VoiceParameterUpdater::VoiceParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                             SysExMessageBuffer* sysEx)
    : parts_(std::make_unique<Parts>())
{
    Parts& p = *parts_;
    CoreModelServer& core = assistant->getCoreModel();
    p.map = core.voice();
    // Only the specs of blocks A and B take the assistant. They get it before any updater is
    // subscribed, so no change can reach them without it.
    p.insertionASpec.initAssistant(assistant);
    p.insertionBSpec.initAssistant(assistant);
    InsertionUnitManagementTool* units = core.insUnitTool();
    // Takes ownership of every updater created below; the local pointers serve only for
    // subscribing.
    UpdaterSubscriptions& u = p.updaters;

    auto* name = u.own(
        new VoiceCommonNameConvertUpdater(assistant, voice_parameter_updater::bulkAny, 0, p.nameSpec, sysEx));
    auto* type = u.own(new VoiceCommonTypeConvertUpdater(assistant, &assistant->getSendTools()));
    auto* common = u.own(new VoiceCommonParam8ConvertUpdater(
        assistant, voice_parameter_updater::bulkTg, 0, p.commonSpec, tgiVoiceCommonParam8Table, tg, sysEx));
    auto* audition8 = u.own(new VoiceAuditionConvertUpdater<unsigned char>(
        assistant, voice_parameter_updater::bulkAny, 0, p.audition8Spec, sysEx));
    auto* audition16 = u.own(new VoiceAuditionConvertUpdater<unsigned short>(
        assistant, voice_parameter_updater::bulkAny, 0, p.audition16Spec, sysEx));
    auto* element8 =
        u.own(new VoiceElementParam8ConvertUpdater(assistant, voice_parameter_updater::bulkTg, 0,
                                                   p.element8Spec, tgiVoiceElementParam8Table, tg, sysEx));
    auto* element16 =
        u.own(new VoiceElementParam16ConvertUpdater(assistant, voice_parameter_updater::bulkTg, 0,
                                                    p.element16Spec, tgiVoiceElementParam16Table, tg, sysEx));
    auto* connectType = u.own(
        new EffectInsertionParam8ConvertUpdater(units, assistant, voice_parameter_updater::bulkTg, 0,
                                                p.insertion8Spec, tgiEffectInsertionParam8Table, tg, sysEx));
    // The first argument marks the L block, which gives a record only on a unit whose parameter
    // code is 0.
    auto* insL = u.own(new EffectInsertionLParam16ConvertUpdater(
        true, units, assistant, voice_parameter_updater::bulkTg, 0, p.insertionLSpec,
        tgiEffectInsertionLParam16Table, tg, sysEx));
    auto* insA = u.own(new EffectInsertionAParam16ConvertUpdater(
        false, units, assistant, voice_parameter_updater::bulkTg, 0, p.insertionASpec,
        tgiEffectInsertionAParam16Table, tg, sysEx));
    auto* insB = u.own(new EffectInsertionBParam16ConvertUpdater(
        false, units, assistant, voice_parameter_updater::bulkTg, 0, p.insertionBSpec,
        tgiEffectInsertionBParam16Table, tg, sysEx));

    // Each updater is subscribed once per part. Nothing about a part is stored in this step, which
    // is why the updaters look the part up from the array at each change.
    for (unsigned short part = 0; part < p.map->getPartSum(); ++part)
    {
        VoiceParameterModel* voice = p.map->parts(part);
        // A part without a voice model is left out; the destructor makes the same test.
        if (voice == nullptr)
            continue;
        u.subscribe<char*>(voice->common.name, name);
        u.subscribe<unsigned char>(voice->common.type, type);
        u.subscribe<unsigned char>(voice->common.param8, common);
        u.subscribe<unsigned char>(voice->insertion.param8, connectType);
        u.subscribe<unsigned short>(voice->insertion.param16, insL);
        if (BlockNode* block = voice->insertion.block(0))
            u.subscribe<unsigned short>(block->param16, insA);
        if (BlockNode* block = voice->insertion.block(1))
            u.subscribe<unsigned short>(block->param16, insB);
        u.subscribe<unsigned char>(voice->audition.param8, audition8);
        u.subscribe<unsigned short>(voice->audition.param16, audition16);
        for (unsigned short e = 0; e < voice->elements.getElementCount(); ++e)
        {
            VoiceParameterModel::ElementNode* element = voice->element(e);
            u.subscribe<unsigned char>(element->param8, element8);
            // Besides the subscription for single changes, the array learns where a bulk can get
            // its ready-made records. This is a plain pointer, so it has to be cleared before the
            // updater goes.
            element->param8.setRecordSource(element8);
            u.subscribe<unsigned short>(element->param16, element16);
        }
    }
}

VoiceParameterUpdater::~VoiceParameterUpdater()
{
    VoiceParameterModelMap* map = parts_->map;
    // Walks the same parts and elements as the constructor. The map is tested in the loop
    // condition, so a null map skips the walk but not the release below.
    for (unsigned short part = 0; map != nullptr && part < map->getPartSum(); ++part)
    {
        VoiceParameterModel* voice = map->parts(part);
        for (unsigned short e = 0; voice != nullptr && e < voice->elements.getElementCount(); ++e)
            voice->element(e)->param8.setRecordSource(nullptr);
    }
    // Comes after the loop because the record sources point at an updater owned here; released
    // first, they would be left dangling.
    parts_->updaters.release();
}

} // namespace CMA
