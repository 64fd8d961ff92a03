// Temporary masters and remotes: reflected into the live models through the master and remote jobs, and
// loaded from stored content.
#include "JobLeaves.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/MasterJobs.h"
#include "jobs/RemoteJobs.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"

namespace CMA
{

// The temporary master is first turned into a data block, and the job then recalls that block into
// the live model. coreModel_ must be set, since only the master inside it is tested for null.
unsigned int JobTools::reflectMasterFromTemporaryModel(TemporaryCoreModel* model)
{
    MasterParameterModel* master = coreModel_->master();
    if (model == nullptr || master == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    (void)serializeMasterDataFromTemporaryModel(model, &local.data);
    MasterReflect job(this, EvtTyp_ReflectOfMaster);
    // The old mode value has to be read before the recall, which may replace it; takeEffect needs
    // it next to the new state.
    const unsigned char old = Record::get(master->common.param8, JobLeaf::ModeChange);
    const unsigned int result = job.recallMasterData(&local.data);
    JobLeaf::takeEffect(*master, old);
    // The edit flag is set whatever the recall returned, and the caller still gets the recall's
    // result.
    setEditFlagToMaster();
    return result;
}

// Works like the master reflect but has no mode value to carry across the recall, so nothing is
// read beforehand.
unsigned int JobTools::reflectRemoteFromTemporaryModel(TemporaryCoreModel* model)
{
    if (model == nullptr || coreModel_->remote() == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    (void)serializeRemoteDataFromTemporaryModel(model, &local.data);
    RemoteReflect job(this, EvtTyp_ReflectOfRemote);
    const unsigned int result = job.recallRemoteData(&local.data);
    setEditFlagToRemote();
    return result;
}

// Despite the name, data moves into the temporary model: the stored master is fetched as a block
// and deserialized there.
unsigned int JobTools::loadMasterFromTemporaryModel(TemporaryCoreModel* model, unsigned int number)
{
    if (model == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    MasterReflect job(this, EvtTyp_ReflectOfMaster);
    (void)job.getMasterData(number, local.data, true);
    return deserializeMasterDataToTemporaryModel(model, &local.data);
}

unsigned int JobTools::loadRemoteFromTemporaryModel(TemporaryCoreModel* model, unsigned int number)
{
    if (model == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    // The job serves only to fetch the data; no recall is run on it and no edit flag is set.
    RemoteReflect job(this, EvtTyp_ReflectOfRemote);
    (void)job.getRemoteData(number, local.data, true);
    return deserializeRemoteDataToTemporaryModel(model, &local.data);
}

} // namespace CMA
