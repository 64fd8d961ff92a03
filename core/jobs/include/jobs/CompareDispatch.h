#pragma once
// The choice every compare job makes of its "other" operation, and how a category search switches its edit
// recall job.

#include <cstdint>

#include "evtsrv/MemoryHolder.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"

namespace CMA::CompareDispatch
{

// No argument record: JOB::Result_NoneArgumentBufferError; recall and escape go to the job's own;
// any other operation is an argument error.
template <class Job>
unsigned int other(Job& job, EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                   unsigned char operation)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    if (operation == JOB::Operation_Recall)
        return job.execRecall(argument, reply);
    if (operation == JOB::Operation_Escape)
        return job.execEscape(argument, reply);
    return JOB::Result_ArgumentError;
}

// Switches an edit recall job (none: nothing) on or off, as its execute operation with u8 on does.
inline void switchRecall(JobReceiver* recall, bool on)
{
    if (recall == nullptr)
        return;
    JOB::ArgumentMemory arguments;
    (void)arguments.writeU8(JOB::Operation_Execute);
    (void)arguments.writeU8(on ? 1 : 0);
    arguments.rewind();
    std::uint8_t operation = 0;
    (void)arguments.readU8(operation);
    JOB::ArgumentMemory reply;
    (void)recall->execEvent(&arguments, &reply);
}

} // namespace CMA::CompareDispatch
