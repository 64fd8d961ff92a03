/*
 * Turns changes of the system parameters into output, as records for the tone generator, system
 * exclusive messages or both, and marks the system as edited. The constructor builds the updaters,
 * gives those that send a spec with addresses and value conversions, and subscribes them to the
 * matching nodes of the system model. From then on a changed leaf reaches its updater, which may
 * merge, invert or hold back values before its base classes pass them on. Specs and updaters live
 * together in Parts, and the subscriptions are released before Parts goes away.
 */
#include "message/SystemParameterUpdater.h"

#include "cma/AdditionalModel.h"
#include "cma/MessageBuffer.h"
#include "cma/SystemModel.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/ManagementTools.h"
#include "message/MultiInsertionUpdaters.h"
#include "message/SendMessageTools.h"
#include "message/SendUpdater.h"
#include "message/SysExHolder.h"

namespace CMA
{

namespace system_parameter_updater
{

constexpr unsigned int bulkNone = ActionStatus_Void;
constexpr unsigned int bulkTg = ActionStatus_Execut_SendTgiBulk;
// Given to the updaters built without a tone generator buffer, which are those for names, quick
// setup and remote; the ones with a buffer get bulkTg.
constexpr unsigned int bulkAny = ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave;

constexpr unsigned short utilityModeEditLeaf = 0;
constexpr unsigned short bypassMasterEqLeaf = 3;

// System "param8" leaves with a behaviour of their own.
constexpr unsigned short panelLockAllLeaf = 16;
// Ends the run 16 to 18. panelLock() reads the three leaves as panelLockAllLeaf + k, so they must
// stay adjacent.
constexpr unsigned short panelLockNumberLeaf = 18;
constexpr unsigned short connectTypeLeaf = 25;
constexpr unsigned short sustainPedalSelectLeaf = 37;
// Leaves whose value is a controller number. A 64 written to one of them, the sustain pedal in
// MIDI, triggers releaseSustain().
constexpr unsigned short controlNumberLeaves[] = {28, 30, 31, 32, 35, 36};
constexpr unsigned char sustainReleaseValue = 64;
constexpr unsigned short sustainPedalArgument = 10;

constexpr unsigned short seqSetupCommandOption = 16;

} // namespace system_parameter_updater
using system_parameter_updater::bulkNone;
using system_parameter_updater::connectTypeLeaf;
using system_parameter_updater::controlNumberLeaves;
using system_parameter_updater::panelLockAllLeaf;
using system_parameter_updater::panelLockNumberLeaf;
using system_parameter_updater::seqSetupCommandOption;
using system_parameter_updater::sustainPedalArgument;
using system_parameter_updater::sustainPedalSelectLeaf;
using system_parameter_updater::sustainReleaseValue;
using system_parameter_updater::utilityModeEditLeaf;

// --- specs ---

// "Master Tune": its four 4-bit nibbles, one to a data byte.
class SystemParam16SysExSpecInterfaceTable : public MIDIMeassageSpecInterface<unsigned short>
{
public:
    SystemParam16SysExSpecInterfaceTable()
        : MIDIMeassageSpecInterface<unsigned short>(sysExSystemParam16AddrTable, sysExSystemParam16SpecTable,
                                                    1)
    {
    }
    // Spreads a 16-bit value over four 7-bit groups. For 0x1234 the nibbles 1, 2, 3 and 4 move to
    // bits 21, 14, 7 and 0, which gives 0x208184; cut into 7-bit groups it reads 01 02 03 04.
    // Indexes other than 0 pass through unchanged.
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned short value) override
    {
        (void)part, (void)state;
        if (index != 0)
            return value;
        return (((value >> 12) & 0xFu) << 21) | (((value >> 8) & 0xFu) << 14) | (((value >> 4) & 0xFu) << 7) |
               (value & 0xFu);
    }
};

// The voice-mode master blocks: every leaf with an address is sent, whatever count was declared.
class SystemMasterSyeExSpecinterfaceTable : public MIDIMeassageSpecInterface<unsigned char>
{
public:
    using MIDIMeassageSpecInterface<unsigned char>::MIDIMeassageSpecInterface;
    // The index is checked against the address table alone: a null address means there is nothing
    // to send for that leaf, and the device state plays no part.
    bool isCommandToParameterExists(unsigned int state, unsigned short index) override
    {
        (void)state;
        return table_.address(index) != nullptr;
    }
};

// The voice-mode effect blocks: the type goes out as category * 128 + type.
class SystemEffectSyeExSpecinterfaceTable : public MIDIMeassageSpecInterface<unsigned short>
{
public:
    using MIDIMeassageSpecInterface<unsigned short>::MIDIMeassageSpecInterface;
    bool isCommandToParameterExists(unsigned int state, unsigned short index) override
    {
        (void)state;
        return table_.address(index) != nullptr;
    }
    // Category and type are two leaves but one number in the message, so either leaf is converted
    // to the pair. With category 2 and type 5 both cases give 2 * 128 + 5 = 261. The changed half
    // comes from value and the other half is read from the part. A type below 128 keeps the halves
    // in separate 7-bit groups.
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned short value) override
    {
        (void)state;
        if (index == 1)
            return sendLeafValue<unsigned short>(part, 0) * 128u + value;
        if (index == 0)
            return value * 128u + sendLeafValue<unsigned short>(part, 1);
        return value;
    }
};

class SystemAudioInputPartSyeExSpecinterfaceTable
    : public InstanceMidSpec<MIDIMeassageSpecInterface<unsigned char>>
{
public:
    // 0x40 is also the mid key under which the receive tree places the A/D part in area 0x00, so
    // the two numbers belong together and should change together.
    SystemAudioInputPartSyeExSpecinterfaceTable()
        : InstanceMidSpec(0x40, sysExVoiceAudioPartParam8AddrTable, sysExMultiAudioPartParam8SpecTable)
    {
    }
};

class SystemMicroTuningSyeExSpecinterfaceTable
    : public InstanceMidSpec<MIDIMeassageSpecInterface<unsigned char>>
{
public:
    // 0x30 is the first of the eight micro tuning keys, 0x30 to 0x37, in the receive tree; the
    // names start at 0x50 and the quick setups at 0x60 in the same way.
    SystemMicroTuningSyeExSpecinterfaceTable()
        : InstanceMidSpec(0x30, sysExSystemMicroTuningParam8AddrTable, sysExMicroTuningParam8SpecTable)
    {
    }
};

class MicroTuningNameSysExSpecIFaceTable : public InstanceMidSpec<NameSysExSpecInterface>
{
public:
    MicroTuningNameSysExSpecIFaceTable() : InstanceMidSpec(0x50, sysExMicroTuningNameAddrTable, 20) {}
};

class QuickSetupNameSysExSpecIFaceTable : public InstanceMidSpec<NameSysExSpecInterface>
{
public:
    QuickSetupNameSysExSpecIFaceTable() : InstanceMidSpec(0x60, sysExQuickSetupNameAddrTable, 8) {}
};

class SystemQuickSetupSyeExSpecinterfaceTable
    : public InstanceMidSpec<MIDIMeassageSpecInterface<unsigned char>>
{
public:
    SystemQuickSetupSyeExSpecinterfaceTable()
        : InstanceMidSpec(0x60, sysExSystemQuickSetupParam8AddrTable, sysExQuickSetupParam8SpecTable)
    {
    }
};

// --- updaters ---

// The autoload path is not sent; its change only marks the system edited.
class SystemAutoloadPathConvertUpdater : public ModelUpdaterCma<char*>
{
public:
    SystemAutoloadPathConvertUpdater(AssistantAccess* assistant, const EditFlag& flag)
        : ModelUpdaterCma<char*>(assistant, bulkNone, 0), flag_(flag)
    {
    }
    void execCharUpdate(ModelSrv::ModelPart* part, const char* text, unsigned short index) override
    {
        (void)part, (void)text, (void)index;
        if (isEditFlagAllowed())
            flag_.mark();
    }

private:
    EditFlag flag_;
};

class MicroTuningNameConvertUpdater : public EditMarking<StringUpdaterToSendMIDIMeassage<>>
{
public:
    using EditMarking::EditMarking;
};

class QuickSetupNameConvertUpdater : public EditMarking<StringUpdaterToSendMIDIMeassage<>>
{
public:
    using EditMarking::EditMarking;
};

// Adds three special cases to the leaf update: a sustain release when a controller number becomes
// 64, one merged byte for the panel locks, and an extra record for the connect type. The remaining
// leaves go straight to sendMessageToNormal().
class SystemParam8ConvertUpdater : public EditMarking<UpdaterToSendMeassage<unsigned char, 53>>
{
public:
    SystemParam8ConvertUpdater(const EditFlag& flag, AssistantAccess* assistant,
                               MeassageSpecInterface<unsigned char>& spec, TGInterfaceBuffer* tg,
                               SysExMessageBuffer* sysEx, InsertionUnitManagementTool* units,
                               SendMessageTools* tools)
        : EditMarking(flag, assistant, system_parameter_updater::bulkTg, 0, spec, tgiSystemParam8Table, tg,
                      sysEx),
          units_(units), connectBuffer_(12), tools_(tools)
    {
    }

    // The sustain check comes first and does not end the method, so the leaf itself is still sent
    // after the release. The panel-lock case returns early because its merged byte replaces the
    // single value, sent under whichever index changed. The connect type falls through and is sent
    // as an ordinary leaf too.
    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override
    {
        if (value == sustainReleaseValue && isControlNumber(index))
            releaseSustain();
        if (index >= panelLockAllLeaf && index <= panelLockNumberLeaf)
        {
            sendMessageToNormal(part, panelLock(part), index);
            return;
        }
        if (index == connectTypeLeaf)
            sendConnectType(value);
        sendMessageToNormal(part, value, index);
    }

    // Inverts the pedal selection for the tone generator record: 0 becomes 1 and any other value
    // becomes 0. Only the local copy changes, so the model keeps the value as edited.
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        if (index == sustainPedalSelectLeaf)
            value = value == 0 ? 1 : 0;
        return EditMarking::drawUpTgIParameterCode(part, value, index);
    }

private:
    static bool isControlNumber(unsigned short index)
    {
        for (unsigned short leaf : controlNumberLeaves)
        {
            if (leaf == index)
                return true;
        }
        return false;
    }

    // A controller that takes over number 64 must not leave a sustain hanging on the channels played.
    void releaseSustain()
    {
        // Stays 0 in a device state other than the three below, and then nothing is sent.
        unsigned char channels = 0;
        if (assistant_->isStateVoice())
            channels = 1;
        else if (assistant_->isStatePerformance())
            channels = 4;
        else if (assistant_->isStateMulti())
            channels = 16;
        // Channels are counted from 0, so multi covers 0 to 15. Testing tools_ in the loop
        // condition makes a null pointer skip the release altogether.
        for (unsigned char channel = 0; channel < channels && tools_ != nullptr; ++channel)
            tools_->sendControlChangeSosutenutoPedal(channel, sustainPedalArgument);
    }

    // The three panel-lock switches share one byte: bit 0 all, bit 1 transpose, bit 2 number.
    static unsigned char panelLock(ModelSrv::ModelPart* part)
    {
        // Example: all on, transpose off and number on gives 1 + 4 = 5. The leaves are read from
        // the part and the new value is not passed in, so the part must already hold the change
        // when execUpdate() calls this.
        unsigned char bits = 0;
        for (unsigned short k = 0; k < 3; ++k)
        {
            if (sendLeafValue<unsigned char>(part, static_cast<unsigned short>(panelLockAllLeaf + k)) != 0)
                bits = static_cast<unsigned char>(bits | (1u << k));
        }
        return bits;
    }

    // The connect type of the unit the A/D input part holds. It goes out in every device state.
    void sendConnectType(unsigned char value)
    {
        // The record is sent only if drawConnectTypeRecord() returns true; in either case
        // execUpdate() goes on to send the leaf itself.
        if (drawConnectTypeRecord(units_, connectBuffer_, value))
            sendTableRecords(&connectBuffer_, tgiEffectInsertionParam8Table, InsertionOwner_AdInput);
    }

    InsertionUnitManagementTool* units_;
    // Separate from the buffer handed to the base, so the insertion record is not mixed with the
    // system records drawn up there.
    TGInterfaceBuffer connectBuffer_;
    SendMessageTools* tools_;
};

class SystemParam16ConvertUpdater : public EditMarking<UpdaterToSendMeassage<unsigned short, 1>>
{
public:
    using EditMarking::EditMarking;
    // Uses the type 3 record, which is given the whole 16-bit value along with all four code
    // bytes. A leaf without a code returns false and adds no record.
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned short value,
                                unsigned short index) override
    {
        (void)part;
        const TG::Code* code = table_.code(index);
        if (code == nullptr)
            return false;
        tg_->addParameInterfaceType3(code->bytes[0], code->bytes[1], code->bytes[2], code->bytes[3], value);
        return true;
    }
};

class SystemMasterEqParam8ConvertUpdater
    : public VoiceModeRecords<EditMarking<UpdaterToSendMeassage<unsigned char, 18>>>
{
public:
    using VoiceModeRecords::VoiceModeRecords;
    // A bypassed EQ reaches the tone generator flat: the leaf's initial value instead of the edited one.
    void sendTgInterface(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        unsigned char bypassed = 0;
        (void)assistant_->getCoreModel().additional()->bypass.param8.get(
            bypassed, system_parameter_updater::bypassMasterEqLeaf, false);
        if (bypassed != 0 && part != nullptr)
        {
            // The cast is valid because this updater is subscribed only to masterEq.param8, whose
            // leaves are unsigned char; subscribing it to another kind of node would break it.
            auto* array = static_cast<ModelSrv::ModelParameters<unsigned char>*>(part);
            // initial() takes no index, so the element has to be selected first. It stays selected
            // afterwards.
            array->currentElement = index;
            value = array->initial();
        }
        VoiceModeRecords::sendTgInterface(part, value, index);
    }
};

class SystemMasterEffectParam8ConvertUpdater
    : public VoiceModeRecords<EditMarking<UpdaterToSendMeassage<unsigned char, 1>>>
{
public:
    using VoiceModeRecords::VoiceModeRecords;
};

class SystemMasterEffectParam16ConvertUpdater
    : public VoiceModeRecords<EditMarking<EffectUpdaterToSendMeassage<unsigned short, 21>>>
{
public:
    using VoiceModeRecords::VoiceModeRecords;
    // The tone generator value uses a factor of 256 where the MIDI message uses 128: category 2
    // and type 5 give 517 here and 261 in SystemEffectSyeExSpecinterfaceTable.
    unsigned short tgiFxTypeData(ModelSrv::ModelPart* part) override
    {
        return static_cast<unsigned short>(sendLeafValue<unsigned short>(part, 0) * 256u +
                                           sendLeafValue<unsigned short>(part, 1));
    }
    // Leaves 0, 2 and 3 send no MIDI message from here. The category in leaf 0 is still part of
    // the message for leaf 1, because the spec's convertValue() combines the two.
    void sendMidiMessage(ModelSrv::ModelPart* part, unsigned short value, unsigned short index) override
    {
        if (index != 0 && index != 2 && index != 3)
            VoiceModeRecords::sendMidiMessage(part, value, index);
    }
};

// The voice-mode A/D insertion blocks and audio-input part: the multi behaviour with the system area's
// addresses, marking the system edited in every device state.
template <class Base> class SystemEdited : public VoiceModeRecords<Base>
{
public:
    using VoiceModeRecords<Base>::VoiceModeRecords;
    void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) override
    {
        (void)part, (void)index;
        // Marks without asking isEditFlagAllowed(), unlike the autoload path updater. The this->
        // is needed because editFlag_ belongs to a base that depends on the template parameter.
        this->editFlag_.mark();
    }
};

class SystemAdInsAParam16ConvertUpdater : public SystemEdited<MultiAdInsAParam16ConvertUpdater>
{
public:
    using SystemEdited::SystemEdited;
};

class SystemAdInsBParam16ConvertUpdater : public SystemEdited<MultiAdInsBParam16ConvertUpdater>
{
public:
    using SystemEdited::SystemEdited;
};

class SystemAudioInputPartParam8ConvertUpdater : public SystemEdited<MultiAudioInputPartParam8ConvertUpdater>
{
public:
    using SystemEdited::SystemEdited;
};

class SystemMicroTuningParam8ConvertUpdater : public EditMarking<UpdaterToSendMeassage<unsigned char, 12>>
{
public:
    using EditMarking::EditMarking;
    // The record addresses the user scale of the changed table; the tone generator counts from 128.
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned char value, unsigned short index) override
    {
        const TG::Code* code = table_.code(index);
        const unsigned short table = sendNodeId(part);
        // sizeof counts bytes, so it equals the number of scales only while the entries are one
        // byte wide. A table number past the end adds no record.
        if (code == nullptr || table >= sizeof tgiMicroTuningUserScaleTable)
            return false;
        // The third byte of the code is replaced by the user scale of the changed table, so one
        // code serves all tables. Flipping bit 7 adds 128 to values up to 127: 0 becomes 128 and
        // 64 becomes 192.
        tg_->addParameInterface(code->bytes[0], code->bytes[1], tgiMicroTuningUserScaleTable[table],
                                code->bytes[3], static_cast<unsigned char>(value ^ 0x80));
        return true;
    }
};

class SystemQuickSetupParam8ConvertUpdater : public EditMarking<UpdaterToSendMIDIMeassage<unsigned char>>
{
public:
    using EditMarking::EditMarking;
};

class SystemSeqSetupParam8ConvertUpdater : public EditMarking<UpdaterToSendMeassage<unsigned char, 7>>
{
public:
    using EditMarking::EditMarking;
    unsigned short tgCommandOption(ModelSrv::ModelPart* part) override
    {
        (void)part;
        return seqSetupCommandOption;
    }
};

class SystemRemoteParam8ConvertUpdater : public EditMarking<UpdaterToSendMIDIMeassage<unsigned char>>
{
public:
    using EditMarking::EditMarking;
};

// --- owner ---

struct SystemParameterUpdater::Parts
{
    MIDIMeassageSpecInterface<unsigned char> param8Spec{sysExSystemParam8AddrTable,
                                                        sysExSystemParam8SpecTable, 53};
    SystemParam16SysExSpecInterfaceTable param16Spec;
    // The declared 41 does not limit what is sent, because this spec goes by the address table;
    // the updater for the block is instantiated for 18 leaves.
    SystemMasterSyeExSpecinterfaceTable masterEqSpec{sysExVoiceMasterEqParam8AddrTable,
                                                     sysExMasterEqParam8SpecTable, 41};
    SystemMasterSyeExSpecinterfaceTable masterEffect8Spec{sysExVoiceMasterEffectParam8AddrTable,
                                                          sysExMasterEffectParam8SpecTable, 1};
    SystemEffectSyeExSpecinterfaceTable masterEffect16Spec{sysExVoiceMasterEffectParam16AddrTable,
                                                           sysExMasterEffectParam16SpecTable, 21};
    SystemEffectSyeExSpecinterfaceTable insASpec{sysExADInsAParam16AddrTable, sysExADInsAParam16SpecTable,
                                                 21};
    SystemEffectSyeExSpecinterfaceTable insBSpec{sysExADInsBParam16AddrTable, sysExADInsBParam16SpecTable,
                                                 21};
    SystemAudioInputPartSyeExSpecinterfaceTable audioPartSpec;
    SystemMicroTuningSyeExSpecinterfaceTable microTuningSpec;
    MicroTuningNameSysExSpecIFaceTable microTuningNameSpec;
    QuickSetupNameSysExSpecIFaceTable quickSetupNameSpec;
    SystemQuickSetupSyeExSpecinterfaceTable quickSetupSpec;
    MIDIMeassageSpecInterface<unsigned char> seqSetupSpec{sysExSystemSeqSetupParam8AddrTable,
                                                          sysExSeqSetupParam8SpecTable, 7};
    MIDIMeassageSpecInterface<unsigned char> remoteSpec{sysExSystemRemoteParam8AddrTable,
                                                        sysExRemoteParam8SpecTable, 5};
    SystemParameterModel* model = nullptr;
    // Must stay the last member. Members are destroyed in reverse order, so the updaters go before
    // the specs they were given by reference.
    UpdaterSubscriptions updaters;
};

// Creates all updaters first and subscribes them afterwards, so a node is never attached to a
// half-built set. The assistant, both buffers and the tools come in as raw pointers that the
// updaters go on using, so they must outlive this object.
SystemParameterUpdater::SystemParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                               SysExMessageBuffer* sysEx, SendMessageTools* tools)
    : parts_(std::make_unique<Parts>())
{
    Parts& p = *parts_;
    CoreModelServer& core = assistant->getCoreModel();
    p.model = core.system();
    SystemParameterModel& system = *p.model;
    InsertionUnitManagementTool* units = core.insUnitTool();
    // One flag for all updaters: it points at a utility leaf in the additional model, so a change
    // in any system block marks the same switch.
    const EditFlag flag{&core.additional()->utility.param8, utilityModeEditLeaf};
    UpdaterSubscriptions& u = p.updaters;

    auto* autoload = u.own(new SystemAutoloadPathConvertUpdater(assistant, flag));
    auto* microTuningName = u.own(new MicroTuningNameConvertUpdater(
        flag, assistant, system_parameter_updater::bulkAny, 0, p.microTuningNameSpec, sysEx));
    auto* quickSetupName = u.own(new QuickSetupNameConvertUpdater(
        flag, assistant, system_parameter_updater::bulkAny, 0, p.quickSetupNameSpec, sysEx));
    auto* param8 =
        u.own(new SystemParam8ConvertUpdater(flag, assistant, p.param8Spec, tg, sysEx, units, tools));
    auto* param16 =
        u.own(new SystemParam16ConvertUpdater(flag, assistant, system_parameter_updater::bulkTg, 0,
                                              p.param16Spec, tgiSystemParam16Table, tg, sysEx));
    auto* masterEq =
        u.own(new SystemMasterEqParam8ConvertUpdater(flag, assistant, system_parameter_updater::bulkTg, 0,
                                                     p.masterEqSpec, tgiMasterEqParam8Table, tg, sysEx));
    auto* masterEffect8 = u.own(new SystemMasterEffectParam8ConvertUpdater(
        flag, assistant, system_parameter_updater::bulkTg, 0, p.masterEffect8Spec, tgiMasterEffectParam8Table,
        tg, sysEx));
    auto* masterEffect16 = u.own(new SystemMasterEffectParam16ConvertUpdater(
        flag, assistant, system_parameter_updater::bulkTg, 0, p.masterEffect16Spec,
        tgiMasterEffectParam16Table, tg, sysEx));
    // The A/D updaters take the assistant first and the flag late, unlike the others, because
    // their constructors are inherited from the multi classes.
    auto* insA =
        u.own(new SystemAdInsAParam16ConvertUpdater(assistant, system_parameter_updater::bulkTg, p.insASpec,
                                                    tgiEffectInsertionAParam16Table, tg, sysEx, flag, units));
    auto* insB =
        u.own(new SystemAdInsBParam16ConvertUpdater(assistant, system_parameter_updater::bulkTg, p.insBSpec,
                                                    tgiEffectInsertionBParam16Table, tg, sysEx, flag, units));
    auto* audioPart = u.own(new SystemAudioInputPartParam8ConvertUpdater(
        assistant, system_parameter_updater::bulkTg, p.audioPartSpec, tgiAudioInputPartParam8Table, tg, sysEx,
        flag, units));
    auto* microTuning = u.own(new SystemMicroTuningParam8ConvertUpdater(
        flag, assistant, system_parameter_updater::bulkTg, 0, p.microTuningSpec,
        tgiSystemMicroTuningParam8Table, tg, sysEx));
    auto* quickSetup = u.own(new SystemQuickSetupParam8ConvertUpdater(
        flag, assistant, system_parameter_updater::bulkAny, 0, p.quickSetupSpec, sysEx));
    auto* seqSetup = u.own(
        new SystemSeqSetupParam8ConvertUpdater(flag, assistant, system_parameter_updater::bulkTg, 0,
                                               p.seqSetupSpec, tgiSystemSequencerParam8Table, tg, sysEx));
    auto* remote = u.own(new SystemRemoteParam8ConvertUpdater(
        flag, assistant, system_parameter_updater::bulkAny, 0, p.remoteSpec, sysEx));

    u.subscribe<char*>(system.system.autoloadPath, autoload);
    u.subscribe<unsigned char>(system.system.param8, param8);
    u.subscribe<unsigned short>(system.system.param16, param16);
    // Only instance 0 is subscribed; if the model returns null for it, the subscription is left
    // out.
    if (SystemParameterModel::AudioInputPartNode* part = system.audioInputPart(0))
        u.subscribe<unsigned char>(part->param8, audioPart);
    u.subscribe<unsigned char>(system.masterEq.param8, masterEq);
    u.subscribe<unsigned short>(system.masterEffect.param16, masterEffect16);
    u.subscribe<unsigned char>(system.masterEffect.param8, masterEffect8);
    // Block 0 belongs to the A updater and block 1 to the B updater. Each has its own spec and
    // code table, so swapping them would send changes to the other block's addresses.
    if (BlockNode* block = system.adInsertion.block(0))
        u.subscribe<unsigned short>(block->param16, insA);
    if (BlockNode* block = system.adInsertion.block(1))
        u.subscribe<unsigned short>(block->param16, insB);
    // One name updater and one param8 updater serve all micro tuning tables. The param8 updater
    // tells the tables apart by the node id of the part it is called with.
    for (unsigned short t = 0; t < system.getMicroTuningSum(); ++t)
    {
        SystemParameterModel::MicroTuningNode* table = system.microTuning(t);
        u.subscribe<char*>(table->name, microTuningName);
        u.subscribe<unsigned char>(table->param8, microTuning);
    }
    // Shared updaters again: one for the names and one for the values, whatever the number of
    // setups.
    for (unsigned short q = 0; q < system.getQuickSetupSum(); ++q)
    {
        SystemParameterModel::QuickSetupNode* setup = system.quickSetup(q);
        u.subscribe<char*>(setup->name, quickSetupName);
        u.subscribe<unsigned char>(setup->param8, quickSetup);
    }
    u.subscribe<unsigned char>(system.sequencer.param8, seqSetup);
    u.subscribe<unsigned char>(system.remote.param8, remote);
}

// Has to be defined where Parts is a complete type, because unique_ptr needs that to delete it.
// The explicit release ends the subscriptions while the specs in Parts still exist.
SystemParameterUpdater::~SystemParameterUpdater()
{
    parts_->updaters.release();
}

} // namespace CMA
