#pragma once
// The bulk-job bases: the jobs by which a client asks for an edit buffer to go out as a bulk dump. The core
// cannot build bulk data itself; each base turns its event into one request operation, which the bulk dump
// engine overrides in the jobs it registers in the assistant's bulk list. The bases themselves answer
// JOB::Result_Void and send nothing; they read neither arguments nor reply.

#include "assistant/EventTypes.h"
#include "assistant/JobReceiver.h"
#include "cma/cma_export.h"

namespace CMA
{

class CMA_EXPORT JobNormalVoiceBulkBase : public JobReceiver
{
public:
    explicit JobNormalVoiceBulkBase(JobTools* tools);
    ~JobNormalVoiceBulkBase() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int requestNormalVoiceBulk();
};

class CMA_EXPORT JobDrumVoiceBulkBase : public JobReceiver
{
public:
    explicit JobDrumVoiceBulkBase(JobTools* tools);
    ~JobDrumVoiceBulkBase() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int requestDrumVoiceBulk();
};

class CMA_EXPORT JobMixBulkBase : public JobReceiver
{
public:
    explicit JobMixBulkBase(JobTools* tools);
    ~JobMixBulkBase() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int requestMixBulk();
};

class CMA_EXPORT JobPerformanceBulkBase : public JobReceiver
{
public:
    explicit JobPerformanceBulkBase(JobTools* tools);
    ~JobPerformanceBulkBase() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int requestPerfBulk();
};

class CMA_EXPORT JobSystemBulkBase : public JobReceiver
{
public:
    explicit JobSystemBulkBase(JobTools* tools);
    ~JobSystemBulkBase() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int requestSystemBulk();
};

class CMA_EXPORT JobMasterBulkBase : public JobReceiver
{
public:
    explicit JobMasterBulkBase(JobTools* tools);
    ~JobMasterBulkBase() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int requestMasterBulk();
};

class CMA_EXPORT JobRemoteBulkBase : public JobReceiver
{
public:
    explicit JobRemoteBulkBase(JobTools* tools);
    ~JobRemoteBulkBase() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int requestRemoteBulk();
};

class CMA_EXPORT JobAllBulkBase : public JobReceiver
{
public:
    explicit JobAllBulkBase(JobTools* tools);
    ~JobAllBulkBase() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int requestAllBulk();
};

} // namespace CMA
