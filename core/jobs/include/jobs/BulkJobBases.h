#pragma once
// The bulk-job bases: the jobs by which a client asks for an edit buffer to go out as a bulk dump. The core
// cannot build bulk data itself; each base turns its event into one request operation, which the bulk dump
// engine overrides in the jobs it registers in the assistant's bulk list. The bases themselves answer
// JOB::Result_Void and send nothing; they read neither arguments nor reply.
//
// All eight are one template, JobBulkBase, over the event type and the request operation; each request
// operation keeps its own name (the engine's jobs and the tests override it by that name), declared by a
// small interface of its own.

#include "cma/cma_export.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"

namespace CMA
{

// The request operations with the interfaces that declare them; every one answers JOB::Result_Void in the
// base.
#define TARNLOW_CMA_BULK_REQUESTS(X)                                                                         \
    X(NormalVoiceBulkRequest, requestNormalVoiceBulk)                                                        \
    X(DrumVoiceBulkRequest, requestDrumVoiceBulk)                                                            \
    X(MixBulkRequest, requestMixBulk)                                                                        \
    X(PerformanceBulkRequest, requestPerfBulk)                                                               \
    X(SystemBulkRequest, requestSystemBulk)                                                                  \
    X(MasterBulkRequest, requestMasterBulk)                                                                  \
    X(RemoteBulkRequest, requestRemoteBulk)                                                                  \
    X(AllBulkRequest, requestAllBulk)

#define TARNLOW_CMA_BULK_REQUEST(Interface, Operation)                                                       \
    class CMA_EXPORT Interface                                                                               \
    {                                                                                                        \
    public:                                                                                                  \
        virtual ~Interface();                                                                                \
        virtual unsigned int Operation();                                                                    \
    };
TARNLOW_CMA_BULK_REQUESTS(TARNLOW_CMA_BULK_REQUEST)
#undef TARNLOW_CMA_BULK_REQUEST

// A bulk-job base: a job receiver of event `Event` whose event runs the request operation `Operation` of
// the interface `Request` and answers its result.
template <unsigned int Event, class Request, unsigned int (Request::*Operation)()>
class CMA_EXPORT JobBulkBase : public JobReceiver, public Request
{
public:
    explicit JobBulkBase(JobTools* tools) : JobReceiver(tools, Event) {}
    ~JobBulkBase() override = default;
    unsigned int execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*) override
    {
        return (this->*Operation)();
    }
};

using JobNormalVoiceBulkBase = JobBulkBase<EvtTyp_JobNormalVoiceBulk, NormalVoiceBulkRequest,
                                           &NormalVoiceBulkRequest::requestNormalVoiceBulk>;
using JobDrumVoiceBulkBase =
    JobBulkBase<EvtTyp_JobDrumVoiceBulk, DrumVoiceBulkRequest, &DrumVoiceBulkRequest::requestDrumVoiceBulk>;
using JobMixBulkBase = JobBulkBase<EvtTyp_JobMixBulk, MixBulkRequest, &MixBulkRequest::requestMixBulk>;
using JobPerformanceBulkBase =
    JobBulkBase<EvtTyp_JobPerfBulk, PerformanceBulkRequest, &PerformanceBulkRequest::requestPerfBulk>;
using JobSystemBulkBase =
    JobBulkBase<EvtTyp_JobSystemBulk, SystemBulkRequest, &SystemBulkRequest::requestSystemBulk>;
using JobMasterBulkBase =
    JobBulkBase<EvtTyp_JobMasterBulk, MasterBulkRequest, &MasterBulkRequest::requestMasterBulk>;
using JobRemoteBulkBase =
    JobBulkBase<EvtTyp_JobRemoteBulk, RemoteBulkRequest, &RemoteBulkRequest::requestRemoteBulk>;
using JobAllBulkBase = JobBulkBase<EvtTyp_JobAllBulk, AllBulkRequest, &AllBulkRequest::requestAllBulk>;

} // namespace CMA
