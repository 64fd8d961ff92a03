#include "jobs/BulkJobBases.h"

#include "assistant/JobResult.h"

namespace CMA
{

JobNormalVoiceBulkBase::JobNormalVoiceBulkBase(JobTools* tools)
    : JobReceiver(tools, EvtTyp_JobNormalVoiceBulk)
{
}
JobNormalVoiceBulkBase::~JobNormalVoiceBulkBase() = default;
unsigned int JobNormalVoiceBulkBase::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return requestNormalVoiceBulk();
}
unsigned int JobNormalVoiceBulkBase::requestNormalVoiceBulk()
{
    return JOB::Result_Void;
}

JobDrumVoiceBulkBase::JobDrumVoiceBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobDrumVoiceBulk) {}
JobDrumVoiceBulkBase::~JobDrumVoiceBulkBase() = default;
unsigned int JobDrumVoiceBulkBase::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return requestDrumVoiceBulk();
}
unsigned int JobDrumVoiceBulkBase::requestDrumVoiceBulk()
{
    return JOB::Result_Void;
}

JobMixBulkBase::JobMixBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobMixBulk) {}
JobMixBulkBase::~JobMixBulkBase() = default;
unsigned int JobMixBulkBase::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return requestMixBulk();
}
unsigned int JobMixBulkBase::requestMixBulk()
{
    return JOB::Result_Void;
}

JobPerformanceBulkBase::JobPerformanceBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobPerfBulk) {}
JobPerformanceBulkBase::~JobPerformanceBulkBase() = default;
unsigned int JobPerformanceBulkBase::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return requestPerfBulk();
}
unsigned int JobPerformanceBulkBase::requestPerfBulk()
{
    return JOB::Result_Void;
}

JobSystemBulkBase::JobSystemBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobSystemBulk) {}
JobSystemBulkBase::~JobSystemBulkBase() = default;
unsigned int JobSystemBulkBase::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return requestSystemBulk();
}
unsigned int JobSystemBulkBase::requestSystemBulk()
{
    return JOB::Result_Void;
}

JobMasterBulkBase::JobMasterBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobMasterBulk) {}
JobMasterBulkBase::~JobMasterBulkBase() = default;
unsigned int JobMasterBulkBase::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return requestMasterBulk();
}
unsigned int JobMasterBulkBase::requestMasterBulk()
{
    return JOB::Result_Void;
}

JobRemoteBulkBase::JobRemoteBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobRemoteBulk) {}
JobRemoteBulkBase::~JobRemoteBulkBase() = default;
unsigned int JobRemoteBulkBase::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return requestRemoteBulk();
}
unsigned int JobRemoteBulkBase::requestRemoteBulk()
{
    return JOB::Result_Void;
}

JobAllBulkBase::JobAllBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobAllBulk) {}
JobAllBulkBase::~JobAllBulkBase() = default;
unsigned int JobAllBulkBase::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return requestAllBulk();
}
unsigned int JobAllBulkBase::requestAllBulk()
{
    return JOB::Result_Void;
}

} // namespace CMA
