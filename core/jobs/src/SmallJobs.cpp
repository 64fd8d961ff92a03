/*
 * Small jobs that need little more than one call into a model or the tools. The information jobs
 * share one execEvent, which asks the derived class for up to three counts and writes them to the
 * reply as 16-bit values; the requester has to know how many to expect, because the number of
 * values is not sent. The other jobs lock the master model against updates or switch off the
 * insertion effects or the arpeggios.
 */
#include "jobs/SmallJobs.h"

#include <cstdint>

#include "cma/AdditionalModel.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/JobTools.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"

namespace CMA
{

// --- model information ---

GetModelInfoBase::GetModelInfoBase(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
GetModelInfoBase::~GetModelInfoBase() = default;

unsigned int GetModelInfoBase::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder* reply)
{
    // Without a reply there is nowhere to put the counts, so this is an error; the argument is not
    // looked at.
    if (reply == nullptr)
        return JOB::Result_UnknownError;
    unsigned short values[3] = {};
    const unsigned int count = counts(values);
    // A count of 0 is how a derived class says that its model is missing, and nothing has been
    // written by then.
    if (count == 0)
        return JOB::Result_UnknownError;
    for (unsigned int i = 0; i < count; ++i)
    {
        // A failed write ends the job, but the values written before it remain in the reply.
        if (!reply->writeU16(values[i]))
            return JOB::Result_UnknownError;
    }
    return JOB::Result_Success;
}

GetSystemModelInfo::GetSystemModelInfo(JobTools* tools, unsigned int type) : GetModelInfoBase(tools, type) {}
GetSystemModelInfo::~GetSystemModelInfo() = default;
// Reply order is audio input parts, micro tunings, quick setups. The return value must match the
// number of entries filled and may not exceed 3, the size of the array.
unsigned int GetSystemModelInfo::counts(unsigned short (&values)[3]) const
{
    SystemParameterModel* system = getSysModel();
    if (system == nullptr)
        return 0;
    values[0] = system->getAudioInputPartSum();
    values[1] = system->getMicroTuningSum();
    values[2] = system->getQuickSetupSum();
    return 3;
}

GetMasterModelInfo::GetMasterModelInfo(JobTools* tools, unsigned int type) : GetModelInfoBase(tools, type) {}
GetMasterModelInfo::~GetMasterModelInfo() = default;
unsigned int GetMasterModelInfo::counts(unsigned short (&values)[3]) const
{
    MasterParameterModel* master = getMstModel();
    if (master == nullptr)
        return 0;
    // Only the first entry is filled, so returning 1 keeps the two unused zeros out of the reply.
    values[0] = master->getZoneSum();
    return 1;
}

GetRemoteModelInfo::GetRemoteModelInfo(JobTools* tools, unsigned int type) : GetModelInfoBase(tools, type) {}
GetRemoteModelInfo::~GetRemoteModelInfo() = default;
unsigned int GetRemoteModelInfo::counts(unsigned short (&values)[3]) const
{
    RemoteParameterModel* remote = getRmtModel();
    if (remote == nullptr)
        return 0;
    values[0] = remote->getControllerSum();
    return 1;
}

GetMultiModelInfo::GetMultiModelInfo(JobTools* tools, unsigned int type) : GetModelInfoBase(tools, type) {}
GetMultiModelInfo::~GetMultiModelInfo() = default;
unsigned int GetMultiModelInfo::counts(unsigned short (&values)[3]) const
{
    MultiParameterModel* multi = getMltModel();
    if (multi == nullptr)
        return 0;
    // The order is fixed for the reader: parts, audio input parts, audio input insertion blocks.
    values[0] = multi->getPartSum();
    values[1] = multi->getAudioInputPartSum();
    values[2] = multi->getAudioInputInsertionBlockSum();
    return 3;
}

GetVoiceModelInfo::GetVoiceModelInfo(JobTools* tools, unsigned int type) : GetModelInfoBase(tools, type) {}
GetVoiceModelInfo::~GetVoiceModelInfo() = default;
unsigned int GetVoiceModelInfo::counts(unsigned short (&values)[3]) const
{
    // The voices are reached through the core model, so the tools are checked here first; the
    // counts are those of the map, not of one voice.
    VoiceParameterModelMap* voices = jobTools != nullptr ? jobTools->getCoreModel()->voice() : nullptr;
    if (voices == nullptr)
        return 0;
    values[0] = voices->getPartSum();
    values[1] = voices->getElementSum();
    values[2] = voices->getInsBlockSum();
    return 3;
}

GetWaveModelInfo::GetWaveModelInfo(JobTools* tools, unsigned int type) : GetModelInfoBase(tools, type) {}
GetWaveModelInfo::~GetWaveModelInfo() = default;
unsigned int GetWaveModelInfo::counts(unsigned short (&values)[3]) const
{
    WaveParameterModel* waveform = getWvfModel();
    if (waveform == nullptr)
        return 0;
    // Parts, elements and keybanks, in that order.
    values[0] = waveform->getPartSum();
    values[1] = waveform->getElementSum();
    values[2] = waveform->getKeybankSum();
    return 3;
}

// --- master lock ---

LockStateOfMasterModel::LockStateOfMasterModel(JobTools* tools, unsigned int type) : JobReceiver(tools, type)
{
}
LockStateOfMasterModel::~LockStateOfMasterModel() = default;

unsigned int LockStateOfMasterModel::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t lock = 0;
    // One byte is read, and any nonzero value locks.
    if (!argument->readU8(lock))
        return JOB::Result_ArgumentError;
    return changeLockState(lock != 0);
}

// Locking means disabling updates, so the flag is inverted: lock true calls enableUpdate(false) on
// the master node of the additional model and on the master model itself. A missing model is
// skipped and the result is still success.
unsigned int LockStateOfMasterModel::changeLockState(bool lock)
{
    if (AdditionalParameterModel* additional = getAddModel())
        additional->master.enableUpdate(!lock);
    if (MasterParameterModel* master = getMstModel())
        master->enableUpdate(!lock);
    return JOB::Result_Success;
}

// --- switches off ---

ExecInsEffAllOff::ExecInsEffAllOff(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
ExecInsEffAllOff::~ExecInsEffAllOff() = default;
unsigned int ExecInsEffAllOff::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    // Both switch-off jobs ignore their argument and report success even when there are no tools
    // to act on.
    if (jobTools != nullptr)
        jobTools->turnoffAllInsertionSwitch();
    return JOB::Result_Success;
}

ExecArpSwAllOff::ExecArpSwAllOff(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
ExecArpSwAllOff::~ExecArpSwAllOff() = default;
unsigned int ExecArpSwAllOff::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    if (jobTools != nullptr)
        jobTools->turnoffAllArpeggioSwitch();
    return JOB::Result_Success;
}

} // namespace CMA
