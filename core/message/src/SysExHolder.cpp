#include "message/SysExHolder.h"

#include "assistant/JobResult.h"

namespace CMA
{

MIDIBase::~MIDIBase() = default;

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

SystemExclusiveHolder::SystemExclusiveHolder(GeneralStateManagementTool* generalState)
    : generalState_(generalState)
{
}

SystemExclusiveHolder::~SystemExclusiveHolder()
{
    for (auto& entry : *this)
        delete entry.second;
    clear();
}

unsigned int SystemExclusiveHolder::receivedParameterChange(Assistant* assistant,
                                                            const unsigned char* address,
                                                            const unsigned char* data,
                                                            unsigned int dataLength)
{
    const auto found = find(address[0]);
    if (found == end() || found->second == nullptr)
        return JOB::Result_DoNothing;
    return found->second->parameterChange(assistant, address, data, dataLength);
}

unsigned int SystemExclusiveHolder::receivedRequest(Assistant* assistant, const unsigned char* address)
{
    const auto found = find(address[0]);
    if (found == end() || found->second == nullptr)
        return JOB::Result_DoNothing;
    return found->second->request(assistant, address);
}

} // namespace CMA
