#pragma once
// The small jobs: what the models were built with, the master-model lock, and the insertion and arpeggio
// switches off at once.

#include "cma/cma_export.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"

namespace CMA
{

// GetModelInfoBase: a model-information job. The client asks for the counts a model was built with before
// it builds its own copies of the models; the job answers them behind the result cell, one u16 per cell, and
// JOB::Result_Success. Without a reply holder (or a model) it answers JOB::Result_UnknownError. It reads no
// arguments.
class CMA_EXPORT GetModelInfoBase : public JobReceiver
{
public:
    ~GetModelInfoBase() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

protected:
    GetModelInfoBase(JobTools* tools, unsigned int type);
    // Fills the counts in reply order and answers how many there are; 0 when the model is missing.
    virtual unsigned int counts(unsigned short (&values)[3]) const = 0;
};

// Audio-input parts, micro tunings and quick setups of the system model.
class CMA_EXPORT GetSystemModelInfo : public GetModelInfoBase
{
public:
    explicit GetSystemModelInfo(JobTools* tools, unsigned int type = EvtTyp_GetInfoFromSystemModel);
    ~GetSystemModelInfo() override;

protected:
    unsigned int counts(unsigned short (&values)[3]) const override;
};

// Zones of the master model.
class CMA_EXPORT GetMasterModelInfo : public GetModelInfoBase
{
public:
    explicit GetMasterModelInfo(JobTools* tools, unsigned int type = EvtTyp_GetInfoFromMasterModel);
    ~GetMasterModelInfo() override;

protected:
    unsigned int counts(unsigned short (&values)[3]) const override;
};

// Controllers of the remote model.
class CMA_EXPORT GetRemoteModelInfo : public GetModelInfoBase
{
public:
    explicit GetRemoteModelInfo(JobTools* tools, unsigned int type = EvtTyp_GetInfoFromRemoteModel);
    ~GetRemoteModelInfo() override;

protected:
    unsigned int counts(unsigned short (&values)[3]) const override;
};

// Parts, audio-input parts and A/D insertion blocks of the multi model.
class CMA_EXPORT GetMultiModelInfo : public GetModelInfoBase
{
public:
    explicit GetMultiModelInfo(JobTools* tools, unsigned int type = EvtTyp_GetInfoFromMultiModel);
    ~GetMultiModelInfo() override;

protected:
    unsigned int counts(unsigned short (&values)[3]) const override;
};

// Parts, elements and insertion blocks of the voice models.
class CMA_EXPORT GetVoiceModelInfo : public GetModelInfoBase
{
public:
    explicit GetVoiceModelInfo(JobTools* tools, unsigned int type = EvtTyp_GetInfoFromVoiceModel);
    ~GetVoiceModelInfo() override;

protected:
    unsigned int counts(unsigned short (&values)[3]) const override;
};

// Parts, elements and key banks of the waveform model.
class CMA_EXPORT GetWaveModelInfo : public GetModelInfoBase
{
public:
    explicit GetWaveModelInfo(JobTools* tools, unsigned int type = EvtTyp_GetInfoFromWaveModel);
    ~GetWaveModelInfo() override;

protected:
    unsigned int counts(unsigned short (&values)[3]) const override;
};

// LockStateOfMasterModel: argument u8 lock (0 unlocks, anything else locks). A locked master model, and the
// additional model's master node with it, ignore every write until they are unlocked.
class CMA_EXPORT LockStateOfMasterModel : public JobReceiver
{
public:
    explicit LockStateOfMasterModel(JobTools* tools, unsigned int type = EvtTyp_ChangeLockStateOfMasterModel);
    ~LockStateOfMasterModel() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    // The same change, called directly; always JOB::Result_Success.
    unsigned int changeLockState(bool lock);
};

// ExecInsEffAllOff: every part's and audio-input part's insertion switch off.
class CMA_EXPORT ExecInsEffAllOff : public JobReceiver
{
public:
    explicit ExecInsEffAllOff(JobTools* tools, unsigned int type = EvtTyp_ExecInsEffAllOff);
    ~ExecInsEffAllOff() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
};

// ExecArpSwAllOff: the arpeggio switch of every part off.
class CMA_EXPORT ExecArpSwAllOff : public JobReceiver
{
public:
    explicit ExecArpSwAllOff(JobTools* tools, unsigned int type = EvtTyp_ExecArpSwAllOff);
    ~ExecArpSwAllOff() override;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
};

} // namespace CMA
