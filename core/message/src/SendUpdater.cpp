/*
 * Supplies the shared steps behind sending parameter changes: node id lookup, state queries, the
 * device byte, message finishing and delivery to a bridge. SendUpdaterCore takes its collaborators
 * from one AssistantAccess and completes a filled buffer before routing it as a channel or a
 * common message. EditFlag marks a model leaf, NameSysExSpecInterface looks up name addresses, and
 * UpdaterSubscriptions owns updaters together with the callbacks that must run before they are
 * destroyed.
 */
#include "message/SendUpdater.h"

#include "cma/MessageBuffer.h"
#include "cma/SysExFormat.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/ManagementTools.h"
#include "message/SendMessageBridge.h"
#include "message/SendMessageTools.h"
#include "message/SysExCheck.h"
#include "message/SysExHolder.h"
#include "modelsrv/ModelNode.h"

namespace CMA
{

// Gives 0 for a missing part or parent as well as for a parent whose id is 0, so a caller can't
// tell these apart.
unsigned short sendNodeId(ModelSrv::ModelPart* part)
{
    if (part == nullptr)
        return 0;
    ModelSrv::ModelNode* node = part->getParentNode();
    return node != nullptr ? node->getId() : 0;
}

// A null assistant leaves the bridge and both tools null, but the state queries and deviceByte
// dereference assistant_ and need a real one.
SendUpdaterCore::SendUpdaterCore(AssistantAccess* assistant, unsigned int bulkMask,
                                 unsigned char bridgeArgument)
    : assistant_(assistant), bulkMask_(bulkMask),
      bridge_(assistant != nullptr ? assistant->getBridge() : nullptr), bridgeArgument_(bridgeArgument),
      actions_(assistant != nullptr ? &assistant->getActionStateTool() : nullptr),
      groups_(assistant != nullptr ? &assistant->getGroupIdTool() : nullptr)
{
}

SendUpdaterCore::~SendUpdaterCore() = default;

unsigned int SendUpdaterCore::currentState() const
{
    return assistant_->currentState();
}

bool SendUpdaterCore::isStateVoice() const
{
    return assistant_->isStateVoice();
}

// On false, device keeps its old value.
bool SendUpdaterCore::deviceByte(unsigned char& device) const
{
    if (!assistant_->checkDeviceId())
        return false;
    device = static_cast<unsigned char>(SysEx_ParameterChange | assistant_->getDeviceId());
    return true;
}

void SendUpdaterCore::sendSysExMessage(SysExMessageBuffer* buffer) const
{
    buffer->setReserved(SysEx_End);
    buffer->setMessageLength(buffer->getDataLength() + SysEx_ParameterHeaderSize);
    unsigned char part = 0xFF;
    // A message that names a part takes the channel route, the rest the common one. MIDI data is
    // added on both routes even without a bridge.
    if (checkSysExPartIndx(buffer->message(), part))
    {
        buffer->addMIDIData(SysExMessageBuffer::Kind_ChannelMessage);
        if (bridge_ != nullptr)
            bridge_->sendMIDIChannelMessage(*buffer, part);
        return;
    }
    buffer->addMIDIData(SysExMessageBuffer::Kind_CommonMessage);
    if (bridge_ != nullptr)
        bridge_->sendMIDICommonMessage(*buffer, bridgeArgument_);
}

void SendUpdaterCore::sendTgRecords(TGInterfaceBuffer* buffer, unsigned int command) const
{
    if (bridge_ != nullptr)
        bridge_->sendTgCommand(command, buffer->records());
    // Cleared even without a bridge, so old records can't join the next command.
    buffer->resetRecords();
}

void EditFlag::mark() const
{
    if (array == nullptr)
        return;
    if (prohibitingLeaf != NoLeaf)
    {
        unsigned char prohibited = 0;
        (void)array->get(prohibited, prohibitingLeaf, false);
        if (prohibited != 0)
            return;
    }
    (void)array->set(1, leaf, false);
}

NameSysExSpecInterface::~NameSysExSpecInterface() = default;

UpdaterSubscriptions::UpdaterSubscriptions() = default;

UpdaterSubscriptions::~UpdaterSubscriptions()
{
    release();
}

void UpdaterSubscriptions::release()
{
    // The callbacks run while the updaters still exist; destroying owned_ first could leave a
    // callback reaching a dead object.
    for (auto& unsubscribe : unsubscribe_)
        unsubscribe();
    unsubscribe_.clear();
    for (auto& updater : owned_)
        updater.reset();
    owned_.clear();
}

bool NameSysExSpecInterface::isCommandToParameterExists(unsigned int state, unsigned short index)
{
    return isCommandToModeExists(state) && table_.address(index) != nullptr;
}

const unsigned char* NameSysExSpecInterface::address(unsigned int state, unsigned short index)
{
    (void)state;
    return table_.address(index);
}

void NameSysExSpecInterface::setValue(unsigned int state, unsigned short index, SysExMessageBuffer* buffer,
                                      unsigned int value)
{
    (void)state, (void)index;
    // Keeps the low eight bits: 0x141 is stored as 0x41.
    buffer->setData(static_cast<unsigned char>(value));
}

} // namespace CMA
