/*
 * Carries changes of the A/D input's insertion blocks and of the audio-input part to the tone
 * generator and out as SysEx. The two sides meet in the insertion unit tool: the part's insertion
 * switch allots or releases a unit for the owner InsertionOwner_AdInput, and the block updaters
 * draw records only while that owner holds one. Values changed without a unit therefore do not
 * reach the tone generator at once. Switching on makes up for this by resending the connect type
 * and, outside Voice, the leaves of both blocks.
 */
#include "message/MultiInsertionUpdaters.h"

#include "cma/AdditionalModel.h"
#include "cma/EffectNode.h"
#include "cma/MessageBuffer.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/EffectBlockLeaves.h"
#include "message/GeneralStateManagementTool.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "message/SysExHolder.h"

namespace CMA
{

namespace multi_insertion_updaters
{

constexpr unsigned short bypassInsertionLeaf = 2;
constexpr unsigned short effectCategoryLeaf = 0;
constexpr unsigned short effectTypeLeaf = 1;
constexpr unsigned short systemConnectTypeLeaf = 25;
constexpr unsigned short multiConnectTypeLeaf = 40;
constexpr unsigned char switchOffValue = 127;

bool isSysExLeaf(unsigned short index)
{
    // Leaf 0 is the upper byte of the type word and is held back here, while leaf 1, the lower
    // byte, does go out.
    return index != 0 && index != 2 && index != 3;
}

} // namespace multi_insertion_updaters
using multi_insertion_updaters::effectCategoryLeaf;
using multi_insertion_updaters::effectTypeLeaf;
using multi_insertion_updaters::isSysExLeaf;
using multi_insertion_updaters::multiConnectTypeLeaf;
using multi_insertion_updaters::switchOffValue;
using multi_insertion_updaters::systemConnectTypeLeaf;

// Draws the connect type into the caller's buffer, with the table's second code byte replaced by
// the parameter code of the unit the A/D input holds. On false the buffer is left as it was and
// there is nothing to send.
bool drawConnectTypeRecord(InsertionUnitManagementTool* units, TGInterfaceBuffer& buffer, unsigned char value)
{
    unsigned char unit = 0;
    const TG::Code* code = tgiEffectInsertionParam8Table.code(0);
    if (units == nullptr || code == nullptr || !units->seekUsed(InsertionOwner_AdInput, unit))
        return false;
    buffer.resetRecords();
    buffer.addParameInterface(code->bytes[0], units->tgiParameterCode(unit), code->bytes[2], code->bytes[3],
                              value);
    return true;
}

// --- A/D insertion blocks ---

MultiAdInsParam16ConvertUpdater::MultiAdInsParam16ConvertUpdater(
    AssistantAccess* assistant, unsigned int bulkMask, MeassageSpecInterface<unsigned short>& spec,
    const TgTable& table, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx, const EditFlag& editFlag,
    InsertionUnitManagementTool* units)
    : EffectUpdaterToSendMeassage<unsigned short, 21>(assistant, bulkMask, 0, spec, table, tg, sysEx),
      editFlag_(editFlag), units_(units)
{
}

MultiAdInsParam16ConvertUpdater::~MultiAdInsParam16ConvertUpdater() = default;
MultiAdInsAParam16ConvertUpdater::~MultiAdInsAParam16ConvertUpdater() = default;
MultiAdInsBParam16ConvertUpdater::~MultiAdInsBParam16ConvertUpdater() = default;

bool MultiAdInsParam16ConvertUpdater::drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned short value,
                                                             unsigned short index)
{
    unsigned char unit = 0;
    if (units_ == nullptr || !units_->seekUsed(InsertionOwner_AdInput, unit))
        return false;
    // tgiParamCode2() reads unit_, so the unit found now is stored before the base method draws
    // the record.
    unit_ = unit;
    return EffectUpdaterToSendMeassage<unsigned short, 21>::drawUpTgIParameterCode(part, value, index);
}

void MultiAdInsParam16ConvertUpdater::sendMidiMessage(ModelSrv::ModelPart* part, unsigned short value,
                                                      unsigned short index)
{
    if (isSysExLeaf(index))
        EffectUpdaterToSendMeassage<unsigned short, 21>::sendMidiMessage(part, value, index);
}

unsigned short MultiAdInsParam16ConvertUpdater::tgCommandOption(ModelSrv::ModelPart* part)
{
    (void)part;
    // The blocks are addressed by their owner number, whichever node the change came from.
    return InsertionOwner_AdInput;
}

void MultiAdInsParam16ConvertUpdater::execEditFlag(ModelSrv::ModelPart* part, unsigned short index)
{
    (void)part, (void)index;
    if (!isStateVoice())
        editFlag_.mark();
}

unsigned short MultiAdInsParam16ConvertUpdater::tgiFxTypeData(ModelSrv::ModelPart* part)
{
    // Starting at 0 makes a read that delivers nothing count as not bypassed.
    unsigned char bypassed = 0;
    (void)assistant_->getCoreModel().additional()->bypass.param8.get(
        bypassed, multi_insertion_updaters::bypassInsertionLeaf, false);
    if (bypassed == 1)
        return 0;
    // Category in the upper byte, type in the lower: category 3 with type 5 gives 0x0305, or 773.
    return static_cast<unsigned short>((sendLeafValue<unsigned short>(part, effectCategoryLeaf) << 8) +
                                       sendLeafValue<unsigned short>(part, effectTypeLeaf));
}

unsigned char MultiAdInsParam16ConvertUpdater::tgiParamCode2(unsigned short index)
{
    (void)index;
    return units_ != nullptr ? units_->tgiParameterCode(unit_) : 0;
}

// --- audio-input part ---

MultiAudioInputPartParam8ConvertUpdater::MultiAudioInputPartParam8ConvertUpdater(
    AssistantAccess* assistant, unsigned int bulkMask, MeassageSpecInterface<unsigned char>& spec,
    const TgTable& table, TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx, const EditFlag& editFlag,
    InsertionUnitManagementTool* units)
    : UpdaterToSendMeassage<unsigned char, 8>(assistant, bulkMask, 0, spec, table, tg, sysEx),
      editFlag_(editFlag), units_(units), switchBuffer_(12)
{
}

MultiAudioInputPartParam8ConvertUpdater::~MultiAudioInputPartParam8ConvertUpdater() = default;

// The insertion switch takes its own path because what the tone generator gets is a unit and an
// owner, not the leaf's value.
void MultiAudioInputPartParam8ConvertUpdater::execUpdate(ModelSrv::ModelPart* part,
                                                         const unsigned char& value, unsigned short index)
{
    if (index == InsertionSwitchLeaf)
        updateToInsSwitch(part, value, index);
    else
        sendMessageToNormal(part, value, index);
}

unsigned short MultiAudioInputPartParam8ConvertUpdater::tgCommandOption(ModelSrv::ModelPart* part)
{
    return sendNodeId(part);
}

void MultiAudioInputPartParam8ConvertUpdater::execEditFlag(ModelSrv::ModelPart* part, unsigned short index)
{
    (void)part, (void)index;
    if (!isStateVoice())
        editFlag_.mark();
}

// Allotment and its records come before the bulk test, so they also happen in a bulk; the SysEx
// message and the edit mark do not. Any value other than 1 counts as off.
void MultiAudioInputPartParam8ConvertUpdater::updateToInsSwitch(ModelSrv::ModelPart* part,
                                                                unsigned char value, unsigned short index)
{
    const unsigned short audioPart = sendNodeId(part);
    const TG::Code* code = table_.code(index);
    // Only audio-input part 0 can own a unit. For another one the switch still reaches the SysEx
    // and edit mark steps below.
    if (audioPart == 0 && units_ != nullptr && code != nullptr)
    {
        const unsigned short owner = InsertionOwner_AdInput + audioPart;
        unsigned char unit = 0;
        const bool holds = units_->seekUsed(owner, unit);
        if (value != 1)
        {
            // Switching off without a unit sends no record, as there is no unit to name in it.
            if (holds)
            {
                switchBuffer_.resetRecords();
                switchBuffer_.addParameInterface(code->bytes[0], code->bytes[1], units_->tgiSwitchCode(unit),
                                                 code->bytes[3], switchOffValue);
                sendTgRecords(&switchBuffer_, tgCommand_InsertionSwitch);
                units_->use(unit, units_->freeMarker());
            }
        }
        else
        {
            bool allotted = holds;
            // A unit already held is kept, so a repeated switch-on sends the record again without
            // using up a second unit.
            if (!allotted && units_->seekUnUsed(unit))
            {
                units_->use(unit, owner);
                allotted = true;
            }
            // With every unit taken nothing is allotted and the tone generator is not told.
            if (allotted)
            {
                switchBuffer_.resetRecords();
                switchBuffer_.addParameInterface(code->bytes[0], code->bytes[1], units_->tgiSwitchCode(unit),
                                                 code->bytes[3], owner);
                sendTgRecords(&switchBuffer_, tgCommand_InsertionSwitch);
                GroupIdManagementTool& groupIds = assistant_->getGroupIdTool();
                // The group id set here holds for the resend only and has to be given back by
                // returns() afterwards.
                groupIds.setup(GroupId_Transition);
                resendInsertionSettings();
                groupIds.returns();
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

// Brings a newly allotted unit up to date. It must run after units_->use(), since the block and
// connect type records look up the unit by its owner.
void MultiAudioInputPartParam8ConvertUpdater::resendInsertionSettings()
{
    CoreModelServer& core = assistant_->getCoreModel();
    if (isStateVoice())
    {
        resendLeaf<unsigned char>(core.system()->system.param8, systemConnectTypeLeaf);
        return;
    }
    MultiParameterModel* multi = core.multi();
    resendLeaf<unsigned char>(multi->common.param8, multiConnectTypeLeaf);
    for (unsigned short b = 0; b < 2; ++b)
    {
        BlockNode* block = multi->adInsertion.block(b);
        if (block == nullptr)
            continue;
        // Initializing at a type change is held off while the block's stored values are resent,
        // type leaves included, and is switched on again once the block is done.
        block->spec.enableInitAtChangeType(false);
        // Bit k stands for leaf k, so a mask of binary 101 resends leaves 0 and 2. The mask is
        // taken once, before the first leaf goes out.
        const std::uint64_t sent = effectLeavesSent(block->spec, EffectLeaf_Sum);
        for (unsigned short k = 0; k < EffectLeaf_Sum; ++k)
        {
            if ((sent >> k) & 1u)
                resendLeaf<unsigned short>(block->param16, k, true);
        }
        (void)block->param16.sendInitialize(block->getRoot());
        block->spec.enableInitAtChangeType(true);
    }
}

} // namespace CMA
