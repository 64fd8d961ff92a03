#pragma once

#include <vector>

#include "cma/cma_export.h"

namespace EvtSrv
{
class MemoryHolder;
}

namespace CMA
{

class JobTools;

// JobReceiver: the base of every job. It is itself a list of further receivers (its sub-receivers), which it
// does not own: they belong to the assistant's lists that hold them.
//
// execEvent runs the job's main operation with the arguments read from the holder (null: no arguments) and
// answers a job result; execOther runs one of its other operations (2 recall, 3 escape). Both answer
// JOB::Result_Void here. The reply holder's first cell receives the result from the dispatcher.
// Threads: jobs run on the thread that sends their event; the core takes no lock.
class CMA_EXPORT JobReceiver : public std::vector<JobReceiver*>
{
public:
    JobReceiver(JobTools* tools, unsigned int eventType);
    virtual ~JobReceiver();
    JobReceiver(const JobReceiver&) = delete;
    JobReceiver& operator=(const JobReceiver&) = delete;

    virtual unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply);
    virtual unsigned int execOther(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                                   unsigned char operation);

    // Depth first over the sub-receivers (each one's own type, then its own sub-receivers): the first
    // receiver of the type, or null.
    JobReceiver* getSubReceiver(unsigned int type);

    unsigned int getEventType() const { return eventType; }
    JobTools* getJobTools() const { return jobTools; }

protected:
    JobTools* jobTools;
    unsigned int eventType;
};

} // namespace CMA
