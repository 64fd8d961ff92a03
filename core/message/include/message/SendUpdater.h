#pragma once
// The send updaters: subscribed first to a model's leaf arrays, they turn each change into a tone-generator
// record, a SysEx parameter change, the edit mark, or nothing, by the current message-group id and action
// flags of the assistant.
//
// Gates, on the current message-group id g:
//   SysEx:        MIDI flag on, no reflect action running, g >= 37, g != 39, g != 40;
//   record:       tone-generator flag on, g != 41;
//   edit mark:    no reflect action running, g != 40, g != 41.
// While an action of its bulk mask runs, a SysEx-only updater does nothing and a tone-generator-only updater
// only appends its record to its buffer; an updater sending both behaves as at any other time.
//
// Addresses come from a spec interface over the address and data-size tables; every lookup is bounded by
// the table's own length, whatever count its spec interface declares. All updaters compose into the
// assistant's one SysEx buffer, one whole message at a time.
//
// Ownership: an updater keeps pointers to the assistant, its buffers, its spec and its tables and owns none
// of them; the owner object of a memory area subscribes, unsubscribes (without the update manager's delete)
// and deletes its updaters. Threads: updaters run on the thread that changes the model, one change at a
// time; they hold no lock.

#include <functional>
#include <memory>
#include <vector>

#include "cma/MessageBuffer.h"
#include "cma/cma_export.h"
#include "message/ManagementTools.h"
#include "message/SysExAddressTables.h"
#include "message/TgTables.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelUpdater.h"

namespace CMA
{

class AssistantAccess;
class SendMessageBridge;
template <typename T> class MeassageSpecInterface;

template <typename T> class CollectInfoFromModelPart
{
public:
    virtual ~CollectInfoFromModelPart() = default;
};

// The id of the node that holds a changed leaf array (its part, zone, controller, table ...); 0 without one.
CMA_EXPORT unsigned short sendNodeId(ModelSrv::ModelPart* part);

// The value of leaf `index` of the array `part`.
template <typename T> T sendLeafValue(ModelSrv::ModelPart* part, unsigned short index)
{
    T value{};
    if (part != nullptr)
        (void)static_cast<ModelSrv::ModelLeavesBase<T>*>(part)->get(value, index, false);
    return value;
}

// Re-sends leaf `index` of an array to its send updater (the first subscriber), or to every subscriber.
template <typename T>
void resendLeaf(ModelSrv::ModelLeavesBase<T>& array, unsigned short index, bool everySubscriber = false)
{
    array.currentElement = index;
    const auto* list = array.getUpdaters();
    if (list == nullptr || list->empty())
        return;
    T value{};
    (void)array.get(value, index, false);
    if (!everySubscriber)
    {
        list->front()->update(&array, value, index);
        return;
    }
    const auto updaters = *list; // a subscriber may subscribe or leave while it runs
    for (ModelSrv::ModelUpdater<T>* updater : updaters)
        updater->update(&array, value, index);
}

// SendUpdaterCore: the fields every send updater begins with and the gates and outlets they share. Not a
// template, so the send road is compiled once.
class CMA_EXPORT SendUpdaterCore
{
public:
    static constexpr unsigned int ReflectMask = 0x7C;

    SendUpdaterCore(AssistantAccess* assistant, unsigned int bulkMask, unsigned char bridgeArgument);
    virtual ~SendUpdaterCore();

    void setEnabled(bool on) { enabled_ = on ? 1 : 0; }
    bool isEnabled() const { return enabled_ != 0; }
    void setTgFlag(bool on) { tgFlag_ = on ? 1 : 0; }
    bool tgFlag() const { return tgFlag_ != 0; }
    void setMidiFlag(bool on) { midiFlag_ = on ? 1 : 0; }
    bool midiFlag() const { return midiFlag_ != 0; }
    unsigned int bulkMask() const { return bulkMask_; }
    unsigned char bridgeArgument() const { return bridgeArgument_; }

protected:
    // The gates run for every record of every leaf: they read the assistant's action flags and group id
    // through the pointers taken at construction, without a call.
    bool isBulk() const { return actions_->check(bulkMask_); }
    bool isReflect() const { return actions_->check(reflectMask_); }
    unsigned short groupId() const { return groups_->current(); }
    bool isSysExAllowed() const
    {
        const unsigned short g = groupId();
        return midiFlag_ != 0 && !isReflect() && g >= GroupId_SysExFloor && g != GroupId_NoSysEx &&
               g != GroupId_Transition;
    }
    bool isTgAllowed() const { return tgFlag_ != 0 && groupId() != GroupId_Request; }
    bool isEditFlagAllowed() const
    {
        const unsigned short g = groupId();
        return !isReflect() && g != GroupId_Transition && g != GroupId_Request;
    }
    unsigned int currentState() const;
    bool isStateVoice() const;
    // The device byte of a parameter change (0x10 OR the device nibble); false while the device is "off".
    bool deviceByte(unsigned char& device) const;
    // Closes the message composed behind the header (F7, length), asks the part index and hands it to the
    // bridge: as a channel message for a part, else as a common message with the bridge argument.
    void sendSysExMessage(SysExMessageBuffer* buffer) const;
    // Hands the buffer's records to the bridge with the command word and starts the next batch.
    void sendTgRecords(TGInterfaceBuffer* buffer, unsigned int command) const;
    // Hands the buffer's records on with the table's command word, its low half ORed with `option`.
    void sendTableRecords(TGInterfaceBuffer* buffer, const TgTable& table, unsigned short option) const
    {
        sendTgRecords(buffer, table.command | (option & 0xFFFFu));
    }
    // Appends the record of leaf `index` of the table to the buffer; false when the leaf has none.
    template <typename V>
    static bool appendRecord(const TgTable& table, TGInterfaceBuffer* buffer, unsigned short index, V value)
    {
        const TG::Code* code = table.code(index);
        if (code == nullptr)
            return false;
        buffer->addParameInterface(code, value);
        return true;
    }
    // Composes the parameter change of leaf `index` (header, data in the leaf's size) and sends it. The
    // caller has read the device byte and set `spec` up for `state`.
    template <typename V>
    void sendParameterChange(MeassageSpecInterface<V>& spec, SysExMessageBuffer* buffer,
                             ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                             unsigned char device, V value) const
    {
        buffer->setHeader(device, spec.addressHigh(state, index), spec.addressMid(state, index),
                          spec.addressLow(state, index));
        spec.setValue(state, index, buffer, spec.convertValue(part, state, index, value));
        sendSysExMessage(buffer);
    }

    AssistantAccess* assistant_;
    unsigned char enabled_ = 1;
    unsigned char tgFlag_ = 1;
    unsigned char midiFlag_ = 1;
    unsigned int reflectMask_ = ReflectMask;
    unsigned int bulkMask_;
    SendMessageBridge* bridge_;
    unsigned char bridgeArgument_;
    // The assistant's action flags and message-group id (members of the assistant, which outlives us).
    const ActionStateManagementTool* actions_;
    const GroupIdManagementTool* groups_;
};

// ModelUpdaterCma: the update entry of a send updater; a disabled updater ignores every change.
template <typename T>
class ModelUpdaterCma : public ModelSrv::ModelUpdater<T>,
                        public CollectInfoFromModelPart<T>,
                        public SendUpdaterCore
{
public:
    using Value = T;

    ModelUpdaterCma(AssistantAccess* assistant, unsigned int bulkMask, unsigned char bridgeArgument)
        : SendUpdaterCore(assistant, bulkMask, bridgeArgument)
    {
    }
    ~ModelUpdaterCma() override = default;

    void update(ModelSrv::ModelPart* part, const T& value, unsigned short index) override
    {
        if (enabled_ != 0)
            execUpdate(part, value, index);
    }
    void update(ModelSrv::ModelPart* part, const char* text, unsigned short index) override
    {
        if (enabled_ != 0)
            execCharUpdate(part, text, index);
    }
    virtual void execUpdate(ModelSrv::ModelPart* part, const T& value, unsigned short index)
    {
        (void)part, (void)value, (void)index;
    }
    virtual void execCharUpdate(ModelSrv::ModelPart* part, const char* text, unsigned short index)
    {
        (void)part, (void)text, (void)index;
    }
};

// MeassageSpecInterface: maps a leaf of one array to its address, data size and value to send.
template <typename T> class MeassageSpecInterface : public CollectInfoFromModelPart<T>
{
public:
    ~MeassageSpecInterface() override = default;

    // Leaves (characters of a name) this spec interface serves.
    virtual unsigned short parameterSum() = 0;
    virtual void initAssistant(AssistantAccess* assistant) { (void)assistant; }
    // Called before every message with the changed array, so this spec interface can read its instance.
    virtual void init(ModelSrv::ModelPart* part, unsigned int state) { (void)part, (void)state; }
    virtual bool isCommandToModeExists(unsigned int state)
    {
        (void)state;
        return true;
    }
    virtual bool isCommandToParameterExists(unsigned int state, unsigned short index) = 0;
    // The three address bytes, or null when the leaf has none.
    virtual const unsigned char* address(unsigned int state, unsigned short index) = 0;
    virtual unsigned char addressHigh(unsigned int state, unsigned short index)
    {
        const unsigned char* a = address(state, index);
        return a != nullptr ? a[0] : 0;
    }
    virtual unsigned char addressMid(unsigned int state, unsigned short index)
    {
        const unsigned char* a = address(state, index);
        return a != nullptr ? a[1] : 0;
    }
    virtual unsigned char addressLow(unsigned int state, unsigned short index)
    {
        const unsigned char* a = address(state, index);
        return a != nullptr ? a[2] : 0;
    }
    virtual void offset(unsigned short index) { (void)index; }
    // Writes the value behind the header with the leaf's data size.
    virtual void setValue(unsigned int state, unsigned short index, SysExMessageBuffer* buffer,
                          unsigned int value) = 0;
    virtual unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                                      T value)
    {
        (void)part, (void)state, (void)index;
        return static_cast<unsigned int>(value);
    }
};

// MIDIMeassageSpecInterface: a spec interface over one address table and its data-size table, the same in
// every device state. The declared count may differ from the table's; lookups stop at the table's end.
template <typename T> class MIDIMeassageSpecInterface : public MeassageSpecInterface<T>
{
public:
    MIDIMeassageSpecInterface(const SysExAddrTable& table, const SysExSpecTable& sizes, unsigned short sum)
        : table_(table), sizes_(sizes), sum_(sum)
    {
    }
    MIDIMeassageSpecInterface(const SysExAddrTable& table, const SysExSpecTable& sizes)
        : MIDIMeassageSpecInterface(table, sizes, table.count)
    {
    }

    unsigned short parameterSum() override { return sum_; }
    bool isCommandToParameterExists(unsigned int state, unsigned short index) override
    {
        (void)state;
        return index < sum_ && table_.address(index) != nullptr;
    }
    const unsigned char* address(unsigned int state, unsigned short index) override
    {
        (void)state;
        return table_.address(index);
    }
    void setValue(unsigned int state, unsigned short index, SysExMessageBuffer* buffer,
                  unsigned int value) override
    {
        (void)state;
        buffer->setData(value, sizes_.size(index));
    }

protected:
    const SysExAddrTable& table_;
    const SysExSpecTable& sizes_;
    unsigned short sum_;
};

// A name: character i at entry i of the name table, one data byte each.
class CMA_EXPORT NameSysExSpecInterface : public MeassageSpecInterface<unsigned char>
{
public:
    NameSysExSpecInterface(const SysExAddrTable& table, unsigned short sum) : table_(table), sum_(sum) {}
    ~NameSysExSpecInterface() override;

    unsigned short parameterSum() override { return sum_; }
    bool isCommandToParameterExists(unsigned int state, unsigned short index) override;
    const unsigned char* address(unsigned int state, unsigned short index) override;
    void setValue(unsigned int state, unsigned short index, SysExMessageBuffer* buffer,
                  unsigned int value) override;

protected:
    const SysExAddrTable& table_;
    unsigned short sum_;
};

// A spec whose mid byte names the instance of the changed array: first + the id of its node, read in init.
template <class Base> class InstanceMidSpec : public Base
{
public:
    template <typename... Args>
    InstanceMidSpec(unsigned char first, Args&&... args) : Base(static_cast<Args&&>(args)...), first_(first)
    {
    }

    void init(ModelSrv::ModelPart* part, unsigned int state) override
    {
        Base::init(part, state);
        id_ = sendNodeId(part);
    }
    unsigned char addressMid(unsigned int state, unsigned short index) override
    {
        (void)state, (void)index;
        return static_cast<unsigned char>(first_ + id_);
    }
    unsigned short instance() const { return id_; }

private:
    unsigned char first_;
    unsigned short id_ = 0;
};

// UpdaterToSendMIDIMeassage: SysEx only. Every parameter change passes an introduction hook first, which
// the voice updaters use to select the part on the instrument.
template <typename T> class UpdaterToSendMIDIMeassage : public ModelUpdaterCma<T>
{
public:
    UpdaterToSendMIDIMeassage(AssistantAccess* assistant, unsigned int bulkMask, unsigned char bridgeArgument,
                              MeassageSpecInterface<T>& spec, SysExMessageBuffer* sysEx)
        : ModelUpdaterCma<T>(assistant, bulkMask, bridgeArgument), spec_(spec), sysEx_(sysEx)
    {
    }

    void execUpdate(ModelSrv::ModelPart* part, const T& value, unsigned short index) override
    {
        if (this->isBulk())
        {
            sendMessageToBulk(part, value, index);
            return;
        }
        sendMessageTail(part, value, index);
    }

    virtual void sendMessageToBulk(ModelSrv::ModelPart* part, const T& value, unsigned short index)
    {
        (void)part, (void)value, (void)index;
    }
    virtual void sendMidiMessageIntroduction(ModelSrv::ModelPart* part, T value, unsigned short index,
                                             unsigned char device)
    {
        (void)part, (void)value, (void)index, (void)device;
    }
    virtual void sendMidiMessage(ModelSrv::ModelPart* part, T value, unsigned short index)
    {
        unsigned char device = 0;
        if (!this->deviceByte(device))
            return;
        const unsigned int state = this->currentState();
        spec_.init(part, state);
        if (!spec_.isCommandToParameterExists(state, index))
            return;
        sendMidiMessageIntroduction(part, value, index, device);
        this->sendParameterChange(spec_, sysEx_, part, state, index, device, value);
    }
    virtual void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) { (void)part, (void)index; }

protected:
    // SysEx and edit mark, each behind its gate.
    void sendMessageTail(ModelSrv::ModelPart* part, const T& value, unsigned short index)
    {
        if (this->isSysExAllowed())
            sendMidiMessage(part, value, index);
        if (this->isEditFlagAllowed())
            execEditFlag(part, index);
    }

    MeassageSpecInterface<T>& spec_;
    SysExMessageBuffer* sysEx_;
};

// StringUpdaterToSendMIDIMeassage: SysEx for a text leaf; every change sends the whole name, one message per
// character, 00 past the end of the text.
template <typename T = unsigned char> class StringUpdaterToSendMIDIMeassage : public ModelUpdaterCma<char*>
{
public:
    StringUpdaterToSendMIDIMeassage(AssistantAccess* assistant, unsigned int bulkMask,
                                    unsigned char bridgeArgument, MeassageSpecInterface<T>& spec,
                                    SysExMessageBuffer* sysEx)
        : ModelUpdaterCma<char*>(assistant, bulkMask, bridgeArgument), spec_(spec), sysEx_(sysEx)
    {
    }

    void execCharUpdate(ModelSrv::ModelPart* part, const char* text, unsigned short index) override
    {
        if (isBulk())
        {
            sendMessageToBulk(part, text, index);
            return;
        }
        if (isSysExAllowed())
            sendMidiMessage(part, text, index);
        if (isEditFlagAllowed())
            execEditFlag(part, index);
    }

    virtual void sendMessageToBulk(ModelSrv::ModelPart* part, const char* text, unsigned short index)
    {
        (void)part, (void)text, (void)index;
    }
    virtual void sendMidiMessageIntroduction(ModelSrv::ModelPart* part, T character, unsigned short index,
                                             unsigned char device)
    {
        (void)part, (void)character, (void)index, (void)device;
    }
    virtual void sendMidiMessage(ModelSrv::ModelPart* part, const char* text, unsigned short index)
    {
        unsigned char device = 0;
        if (!deviceByte(device))
            return;
        const unsigned int state = currentState();
        spec_.init(part, state);
        if (!spec_.isCommandToModeExists(state))
            return;
        bool ended = text == nullptr;
        const unsigned short sum = spec_.parameterSum();
        for (unsigned short i = 0; i < sum; ++i)
        {
            T character = 0;
            if (!ended)
            {
                character = static_cast<T>(text[i]);
                ended = character == 0;
            }
            // A character past the name table's end has no address: nothing goes out for it.
            if (!spec_.isCommandToParameterExists(state, i))
                continue;
            sendMidiMessageIntroduction(part, character, index, device);
            sendParameterChange(spec_, sysEx_, part, state, i, device, character);
        }
    }
    virtual void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) { (void)part, (void)index; }

protected:
    MeassageSpecInterface<T>& spec_;
    SysExMessageBuffer* sysEx_;
};

// UpdaterToSendMeassage: tone-generator record and SysEx; N is the leaf count of the array it serves.
template <typename T, unsigned short N> class UpdaterToSendMeassage : public UpdaterToSendMIDIMeassage<T>
{
public:
    UpdaterToSendMeassage(AssistantAccess* assistant, unsigned int bulkMask, unsigned char bridgeArgument,
                          MeassageSpecInterface<T>& spec, const TgTable& table, TGInterfaceBuffer* tg,
                          SysExMessageBuffer* sysEx)
        : UpdaterToSendMIDIMeassage<T>(assistant, bulkMask, bridgeArgument, spec, sysEx), table_(table),
          tg_(tg)
    {
    }

    void execUpdate(ModelSrv::ModelPart* part, const T& value, unsigned short index) override
    {
        sendMessageToNormal(part, value, index);
    }

    // Appends the leaf's record; false when none was drawn.
    virtual bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, T value, unsigned short index)
    {
        (void)part;
        return this->appendRecord(table_, tg_, index, value);
    }
    virtual void sendTgInterface(ModelSrv::ModelPart* part, T value, unsigned short index)
    {
        if (table_.code(index) == nullptr)
            return;
        if (!drawUpTgIParameterCode(part, value, index))
            return;
        this->sendTableRecords(tg_, table_, tgCommandOption(part));
    }
    virtual unsigned short tgCommandOption(ModelSrv::ModelPart* part)
    {
        (void)part;
        return 0;
    }

    // The normal sequence: record, SysEx, edit mark, each behind its gate.
    void sendMessageToNormal(ModelSrv::ModelPart* part, const T& value, unsigned short index)
    {
        if (this->isTgAllowed())
            sendTgInterface(part, value, index);
        this->sendMessageTail(part, value, index);
    }

protected:
    const TgTable& table_;
    TGInterfaceBuffer* tg_;
};

// EffectRecords: the records of an effect block over a record-sending updater. The template (leaf 4) goes
// out as the effect-type word; while `marksPreset()` holds it carries the preset marker 0x8000, and from then
// on every parameter record carries the preset flag until the block's next initialize, which repeats the
// template record once. Leaves 0 to 3 make no record.
template <class Base> class EffectRecords : public Base
{
public:
    static constexpr unsigned short TemplateLeaf = 4;

    using Base::Base;

    void initialize(ModelSrv::ModelPart* part) override
    {
        if (presetChange_ == 1)
            this->sendTgInterface(part, sendLeafValue<typename Base::Value>(part, TemplateLeaf),
                                  TemplateLeaf);
        presetChange_ = 0;
    }
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, typename Base::Value value,
                                unsigned short index) override
    {
        if (index < TemplateLeaf)
            return false;
        if (index == TemplateLeaf)
        {
            unsigned short word = tgiFxTypeData(part);
            const bool preset = marksPreset();
            if (preset)
                word = static_cast<unsigned short>(word | 0x8000);
            const TG::Code row = codeRow(index);
            this->tg_->addParameInterface(row.bytes[0], row.bytes[1], row.bytes[2], row.bytes[3], word);
            if (preset)
                presetChange_ = 1;
            return true;
        }
        const TG::Code row = codeRow(index);
        this->tg_->addEffectParameInterface(row.bytes[0], row.bytes[1], row.bytes[2], row.bytes[3],
                                            static_cast<unsigned short>(value), isPresetChange());
        return true;
    }

    // The effect category and type of the block.
    virtual unsigned short tgiFxTypeData(ModelSrv::ModelPart* part)
    {
        (void)part;
        return 0;
    }
    unsigned char tgiParamCode1(unsigned short index) const { return codeByte(index, 0); }
    // The second code byte names the tone-generator block; a block that moves between units answers it.
    virtual unsigned char tgiParamCode2(unsigned short index) { return codeByte(index, 1); }
    unsigned char tgiParamCode3(unsigned short index) const { return codeByte(index, 2); }
    unsigned char tgiParamCode4(unsigned short index) const { return codeByte(index, 3); }
    virtual bool isPresetChange() { return presetChange_ == 1; }

protected:
    // The leaf's code row read once (zeros without a code), its second byte from tgiParamCode2.
    TG::Code codeRow(unsigned short index)
    {
        TG::Code row{};
        if (const TG::Code* code = this->table_.code(index))
            row = *code;
        row.bytes[1] = tgiParamCode2(index);
        return row;
    }

    // Whether a template record now carries the preset marker.
    virtual bool marksPreset() { return true; }

    unsigned char codeByte(unsigned short index, unsigned int byte) const
    {
        const TG::Code* code = this->table_.code(index);
        return code != nullptr ? code->bytes[byte] : 0;
    }

    unsigned char presetChange_ = 0;
};

// EffectUpdaterToSendMeassage: an effect block whose template record always carries the preset marker.
template <typename T, unsigned short N>
class EffectUpdaterToSendMeassage : public EffectRecords<UpdaterToSendMeassage<T, N>>
{
public:
    using EffectRecords<UpdaterToSendMeassage<T, N>>::EffectRecords;
};

// UpdaterToSendTGInterface: tone-generator records only. During an action of its bulk mask the record is
// collected in the buffer and not sent.
template <typename T, unsigned short N> class UpdaterToSendTGInterface : public ModelUpdaterCma<T>
{
public:
    UpdaterToSendTGInterface(AssistantAccess* assistant, unsigned int bulkMask, unsigned char bridgeArgument,
                             const TgTable& table, TGInterfaceBuffer* tg)
        : ModelUpdaterCma<T>(assistant, bulkMask, bridgeArgument), table_(table), tg_(tg)
    {
    }

    void execUpdate(ModelSrv::ModelPart* part, const T& value, unsigned short index) override
    {
        if (this->isBulk())
        {
            if (this->tgFlag_ != 0 && table_.code(index) != nullptr)
                (void)drawUpTgIParameterCode(part, value, index);
            return;
        }
        sendMessageToNormal(part, value, index);
    }

    virtual bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, T value, unsigned short index)
    {
        (void)part;
        return this->appendRecord(table_, tg_, index, value);
    }
    virtual unsigned short tgCommandOption(ModelSrv::ModelPart* part)
    {
        (void)part;
        return 0;
    }
    virtual void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) { (void)part, (void)index; }

    void sendMessageToNormal(ModelSrv::ModelPart* part, const T& value, unsigned short index)
    {
        if (this->isTgAllowed() && table_.code(index) != nullptr &&
            drawUpTgIParameterCode(part, value, index))
            this->sendTableRecords(tg_, table_, tgCommandOption(part));
        if (this->isEditFlagAllowed())
            execEditFlag(part, index);
    }

protected:
    const TgTable& table_;
    TGInterfaceBuffer* tg_;
};

// The edit mark of a memory area: leaf `leaf` of an additional-model array is set to 1 (without force).
// With a prohibiting leaf, nothing is marked while that leaf is not 0.
struct CMA_EXPORT EditFlag
{
    static constexpr unsigned short NoLeaf = 0xFFFF;

    ModelSrv::ModelLeavesBase<unsigned char>* array = nullptr;
    unsigned short leaf = 0;
    unsigned short prohibitingLeaf = NoLeaf;

    void mark() const;
};

// A send updater that marks its area edited.
template <class Base> class EditMarking : public Base
{
public:
    template <typename... Args>
    explicit EditMarking(const EditFlag& flag, Args&&... args)
        : Base(static_cast<Args&&>(args)...), flag_(flag)
    {
    }
    void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) override
    {
        (void)part, (void)index;
        flag_.mark();
    }

protected:
    EditFlag flag_;
};

// A send updater whose tone-generator records go out in device state Voice only; SysEx and edit mark are
// not affected.
template <class Base> class VoiceModeRecords : public Base
{
public:
    using Base::Base;
    void execUpdate(ModelSrv::ModelPart* part, const typename Base::Value& value,
                    unsigned short index) override
    {
        this->setTgFlag(this->isStateVoice());
        Base::execUpdate(part, value, index);
        this->setTgFlag(true);
    }
};

// UpdaterSubscriptions: how an owner object holds its send updaters. It subscribes them (no initial
// delivery, all leaves), and on release unsubscribes them in the order they were subscribed, without the
// update manager's delete, then deletes each updater once, in the order it was created.
class CMA_EXPORT UpdaterSubscriptions
{
public:
    UpdaterSubscriptions();
    ~UpdaterSubscriptions();
    UpdaterSubscriptions(const UpdaterSubscriptions&) = delete;
    UpdaterSubscriptions& operator=(const UpdaterSubscriptions&) = delete;

    template <class U> U* own(U* updater)
    {
        owned_.emplace_back(updater);
        return updater;
    }
    template <typename T>
    void subscribe(ModelSrv::ModelUpdateManager<ModelSrv::ModelPart, T>& array,
                   ModelSrv::ModelUpdater<T>* updater)
    {
        (void)array.subscribe(updater, false, ModelSrv::ModelPartIndex_All);
        auto* at = &array;
        unsubscribe_.emplace_back([at, updater] { (void)at->unsubscribe(updater, false); });
    }
    void release();

private:
    std::vector<std::function<void()>> unsubscribe_;
    std::vector<std::unique_ptr<SendUpdaterCore>> owned_;
};

} // namespace CMA
