/*
 * Routes parameter changes and requests through a tree keyed by the address bytes. The holder
 * picks a node by the first byte, that node checks the current state and picks a child by the
 * second, and the mid node picks the handler by the third after testing for the closing F7. An
 * address with no node gives Result_DoNothing, while a wrong state gives an error before the lower
 * bytes are looked at. Parents own their children and delete them.
 */
#include "message/SysExHolder.h"

#include "cma/MessageBuffer.h"
#include "cma/SysExFormat.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "message/SysExAddressTables.h"

namespace CMA
{

MIDIBase::~MIDIBase() = default;

// Accepts everything by default, so a node that needs its data length checked must override this.
bool MIDIBase::checkEndStatus(const unsigned char*, unsigned int)
{
    return true;
}

void MIDIBase::add(unsigned char, MIDIBase*) {}

bool MIDIBase::isNext(unsigned char)
{
    return false;
}

unsigned int MIDIBase::nextSize()
{
    return 0;
}

MIDIBase* MIDIBase::next(unsigned char)
{
    return nullptr;
}

SysExLowBase::~SysExLowBase() = default;

bool SysExLowBase::checkEndStatus(const unsigned char* data, unsigned int dataLength)
{
    // The size test comes first so that the read at dataSize_ stays inside the data. With
    // dataSize_ 2, at least three bytes are needed and the third must be F7.
    return data != nullptr && dataSize_ < dataLength && data[dataSize_] == 0xF7;
}

unsigned char SysExLowBase::getPartSetControl(AssistantAccess* assistant)
{
    // The voice state uses part 0 whatever part the assistant has selected.
    return assistant->isStateVoice() ? 0 : assistant->getPartSetControl();
}

SysExMidBase::SysExMidBase() = default;

SysExMidBase::~SysExMidBase()
{
    const MIDIBase* last = nullptr;
    for (MIDIBase*& child : children_)
    {
        // One child may fill several keys, and comparing with the last one deleted frees it once.
        // This works only if no other child's key lies between the keys of a shared child; empty
        // slots between them do no harm.
        if (child != nullptr && child != last)
        {
            last = child;
            delete child;
        }
        child = nullptr;
    }
    size_ = 0;
}

unsigned int SysExMidBase::parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                           const unsigned char* data, unsigned int dataLength)
{
    MIDIBase* child = children_[address[2]];
    // The end check runs before the handler, so data of the wrong length changes nothing.
    if (child == nullptr || !child->checkEndStatus(data, dataLength))
        return JOB::Result_DoNothing;
    return child->parameterChange(assistant, address, data, dataLength);
}

unsigned int SysExMidBase::request(AssistantAccess* assistant, const unsigned char* address)
{
    MIDIBase* child = children_[address[2]];
    // A request carries no data, so F7 must directly follow the three address bytes; the caller
    // must supply at least four readable bytes.
    if (child == nullptr || address[3] != 0xF7)
        return JOB::Result_DoNothing;
    return child->request(assistant, address);
}

void SysExMidBase::add(unsigned char key, MIDIBase* child)
{
    // The first child registered for a key stays. A rejected child is neither stored nor deleted,
    // so it still belongs to the caller.
    if (child == nullptr || children_[key] != nullptr)
        return;
    children_[key] = child;
    // Counts filled keys, not distinct children: one child added under three keys adds three.
    ++size_;
}

SysExHighBase::~SysExHighBase() = default;

unsigned int SysExHighBase::parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                            const unsigned char* data, unsigned int dataLength)
{
    // checkState is the hook by which each area limits when it may be reached; subclasses supply
    // only that test and share this dispatch.
    if (checkState(assistant) != JOB::Result_Success)
        return JOB::Result_CurrentStateError;
    MIDIBase* child = next(address[1]);
    if (child == nullptr)
        return JOB::Result_DoNothing;
    return child->parameterChange(assistant, address, data, dataLength);
}

unsigned int SysExHighBase::request(AssistantAccess* assistant, const unsigned char* address)
{
    if (checkState(assistant) != JOB::Result_Success)
        return JOB::Result_CurrentStateError;
    MIDIBase* child = next(address[1]);
    if (child == nullptr)
        return JOB::Result_DoNothing;
    return child->request(assistant, address);
}

unsigned int SysExHigh::checkState(AssistantAccess*)
{
    return JOB::Result_Success;
}

unsigned int SysExHighRemote::checkState(AssistantAccess*)
{
    return JOB::Result_Success;
}

unsigned int SysExHighMaster::checkState(AssistantAccess* assistant)
{
    return assistant->isStateMaster() ? JOB::Result_Success : JOB::Result_CurrentStateError;
}

unsigned int SysExHighPerformance::checkState(AssistantAccess* assistant)
{
    return assistant->isStatePerformance() ? JOB::Result_Success : JOB::Result_CurrentStateError;
}

unsigned int SysExHighMulti::checkState(AssistantAccess* assistant)
{
    return assistant->isStateMulti() ? JOB::Result_Success : JOB::Result_CurrentStateError;
}

unsigned int SysExHighVoice::checkState(AssistantAccess* assistant)
{
    return assistant->isStateVoice() ? JOB::Result_Success : JOB::Result_CurrentStateError;
}

namespace sys_ex_holder
{

// The voice area is open in the voice and multi states when the edited part holds a voice of that type.
unsigned int checkVoiceType(AssistantAccess* assistant, unsigned char type)
{
    if (!assistant->isStateVoice() && !assistant->isStateMulti())
        return JOB::Result_CurrentStateError;
    // In the multi state this is the assistant's selected part, in the voice state part 0. A
    // missing voice is reported as a type error, the same as a voice of the other type.
    VoiceParameterModel* voice = assistant->getCoreModel().voice(SysExLowBase::getPartSetControl(assistant));
    if (voice == nullptr || voice->voiceType() != type)
        return JOB::Result_VoiceTypeError;
    return JOB::Result_Success;
}

} // namespace sys_ex_holder
using sys_ex_holder::checkVoiceType;

unsigned int SysExHighNormalVoice::checkState(AssistantAccess* assistant)
{
    return checkVoiceType(assistant, 0);
}

unsigned int SysExHighDrumVoice::checkState(AssistantAccess* assistant)
{
    return checkVoiceType(assistant, 1);
}

SystemExclusiveHolder::SystemExclusiveHolder(GeneralStateManagementTool* generalState)
    : generalState_(generalState)
{
    // Runs after generalState_ is set, so the member is already valid while the tree is built.
    build();
}

bool SystemExclusiveHolder::checkSysExTable(MIDIBase* node, unsigned char high, unsigned char mid,
                                            const SysExAddrTable& table, unsigned short index)
{
    const unsigned char* e = table.address(index);
    // True only for a table entry under this high and mid address whose low byte the node does not
    // yet report through isNext. A null entry gives false, but node itself must not be null.
    return e != nullptr && e[0] == high && e[1] == mid && !node->isNext(e[2]);
}

SystemExclusiveHolder::~SystemExclusiveHolder()
{
    // Each node must be stored under one key only, since unlike the mid level there is no test for
    // repeats here.
    for (auto& entry : *this)
        delete entry.second;
    clear();
}

unsigned int SystemExclusiveHolder::receivedParameterChange(AssistantAccess* assistant,
                                                            const unsigned char* address,
                                                            const unsigned char* data,
                                                            unsigned int dataLength)
{
    // Uses find so that an unknown address does not insert an empty entry.
    const auto found = find(address[0]);
    if (found == end() || found->second == nullptr)
        return JOB::Result_DoNothing;
    return found->second->parameterChange(assistant, address, data, dataLength);
}

unsigned int SystemExclusiveHolder::receivedRequest(AssistantAccess* assistant, const unsigned char* address)
{
    const auto found = find(address[0]);
    if (found == end() || found->second == nullptr)
        return JOB::Result_DoNothing;
    return found->second->request(assistant, address);
}

} // namespace CMA
