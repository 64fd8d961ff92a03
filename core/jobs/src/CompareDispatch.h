#pragma once
// The choice every compare job makes of its "other" operation.

#include "assistant/JobResult.h"
#include "evtsrv/MemoryHolder.h"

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

} // namespace CMA::CompareDispatch
