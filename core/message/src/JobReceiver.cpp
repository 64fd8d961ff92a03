/*
 * Supplies the basic behaviour of a tree of job receivers: the exec methods ignore their arguments
 * and return Result_Void, while getSubReceiver() searches the receivers below by event type.
 */
#include "message/JobReceiver.h"

#include "message/JobResult.h"

namespace CMA
{

namespace JOB
{

ArgumentMemory::ArgumentMemory(unsigned int size) : EvtSrv::MemoryHolder(size) {}

ArgumentMemory::~ArgumentMemory() = default;

void ArgumentMemory::rewind()
{
    (void)seek(HeaderSize, 0);
}

} // namespace JOB

JobReceiver::JobReceiver(JobTools* tools, unsigned int type) : jobTools(tools), eventType(type) {}

JobReceiver::~JobReceiver() = default;

unsigned int JobReceiver::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return JOB::Result_Void;
}

unsigned int JobReceiver::execOther(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*, unsigned char)
{
    return JOB::Result_Void;
}

// The search goes depth first: a child is tested before its own descendants, and these before the
// next sibling, so the first match in that order wins. The receiver it is called on is not tested
// itself.
JobReceiver* JobReceiver::getSubReceiver(unsigned int type)
{
    for (JobReceiver* sub : *this)
    {
        if (sub == nullptr)
            continue;
        if (sub->eventType == type)
            return sub;
        if (JobReceiver* found = sub->getSubReceiver(type))
            return found;
    }
    return nullptr;
}

} // namespace CMA
