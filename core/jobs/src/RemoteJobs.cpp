/*
 * Loads a stored remote template into the live remote model and stores the live remote as a
 * template. Both directions share one block layout: the common record, a controller count, then
 * one record for each controller. Loading collects the whole list before it applies a record and
 * falls back to initial values on failure. Storing builds the block in local memory, hands it to
 * the tools, and changes the template numbers and the edit flag only after success.
 */
#include "jobs/RemoteJobs.h"

#include <cstdint>
#include <vector>

#include "JobLeaves.h"
#include "cma/AdditionalModel.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"

namespace CMA
{

namespace remote_jobs
{

// Gives null for a remote without controllers; the list functions receive that null as it is.
ModelSrv::ModelPart* firstController(RemoteParameterModel& remote)
{
    return remote.getControllerSum() > 0 ? &remote.controller(0) : nullptr;
}

} // namespace remote_jobs
using CMA::JobLeaf::AddControlTemplateNumber;
using CMA::JobLeaf::AddCurrentTemplateStore;
using remote_jobs::firstController;

// --- RemoteReflect ---

RemoteReflect::RemoteReflect(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
RemoteReflect::~RemoteReflect() = default;

unsigned int RemoteReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t number = 0;
    if (!argument->readU8(number))
        return JOB::Result_ArgumentError;
    return reflectRemoteContents(number);
}

unsigned int RemoteReflect::getRemoteData(unsigned int number, ContSrv::Data& into, bool create)
{
    // The callback fills a block with initial remote values by way of a temporary model, which is
    // destroyed before the result goes back, whether or not serializing worked.
    RemoteParameterModel* remote = getRmtModel();
    if (remote == nullptr)
        return JOB::Result_UnknownError;
    return Block::getListData(
        *jobTools, ContSrv::ContType_Remote, number, into, create, remote->common, firstController(*remote),
        [this](ContSrv::Data& block)
        {
            TemporaryCoreModel* initial = jobTools->createTemporaryModel();
            (void)jobTools->initTemporaryRemoteModel(initial);
            const unsigned int result = jobTools->serializeRemoteDataFromTemporaryModel(initial, &block);
            jobTools->destroyTemporaryModel(initial);
            return result;
        });
}

unsigned int RemoteReflect::reflectRemoteFile(unsigned int number)
{
    return Block::readContent(*jobTools, ContSrv::ContType_Remote, number,
                              [this](ContSrv::Data& data) { return recallRemoteData(&data); });
}

unsigned int RemoteReflect::recallRemoteData(ContSrv::Data* data)
{
    RemoteParameterModel* remote = getRmtModel();
    if (data == nullptr || remote == nullptr)
        return JOB::Result_UnknownError;
    // Collecting comes first, so a block that is not a whole list is refused before the model is
    // touched.
    std::vector<Record::Item> items;
    if (!Block::collectList(*data, remote->common, firstController(*remote), items))
        return JOB::Result_OpenContentsError;
    for (const Record::Item& item : items)
    {
        // Controllers beyond those of the model are skipped, not treated as an error: with 2
        // controllers, repetitions 0 and 1 are loaded and repetition 2 is ignored.
        if (item.step == Record::Step::Record)
            Record::apply(*data, item.image, item.value, remote->common);
        else if (item.step == Record::Step::Repeated && item.repetition < remote->getControllerSum())
            Record::apply(*data, item.image, item.value,
                          remote->controller(static_cast<unsigned short>(item.repetition)));
    }
    return JOB::Result_Success;
}

unsigned int RemoteReflect::reflectRemoteContents(unsigned int number)
{
    RemoteParameterModel* remote = getRmtModel();
    if (remote == nullptr)
        return JOB::Result_UnknownError;
    // The status stays raised for the load, the fallback and the flag reset, and there is no
    // return before it is lowered again.
    jobTools->changeStatusReflectRemoteExecut(true);
    const unsigned int result = reflectRemoteFile(number);
    // A failed load ends in an initialized remote, not in the previous one, and the caller still
    // gets the error code.
    if (result != JOB::Result_Success)
        remote->initialize(true);
    // The edit flag is cleared on both paths, since the remote now holds either stored or initial
    // values.
    if (AdditionalParameterModel* additional = getAddModel())
        Record::set(additional->remote.param8, ADD::ModeEditIndex, static_cast<unsigned char>(0), false);
    jobTools->changeStatusReflectRemoteExecut(false);
    return result;
}

// --- JobRemoteStore ---

JobRemoteStore::JobRemoteStore(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
JobRemoteStore::~JobRemoteStore() = default;

unsigned int JobRemoteStore::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t number = 0;
    std::uint8_t select = 0;
    // The argument is two bytes in this order: the template number, then the select flag.
    if (!argument->readU8(number) || !argument->readU8(select))
        return JOB::Result_ArgumentError;

    const unsigned int result = storeRemoteContents(number);
    AdditionalParameterModel* additional = getAddModel();
    // A failed store leaves the template edited and the template in use where it was.
    if (additional == nullptr || result != JOB::Result_Success)
        return result;
    // Only a nonzero select moves the current template; the control template number below follows
    // every successful store.
    if (select != 0)
        Record::set(additional->remote.param8, AddCurrentTemplateStore, number, true);
    // The live remote is what was just stored: naming it the current template must not load it again.
    jobTools->enableRemoteChangeFromParamUpdate(false);
    // The remote change is held off for this single write, so it has to be enabled again straight
    // after it.
    Record::set(additional->remote.param8, AddControlTemplateNumber, number, false);
    jobTools->enableRemoteChangeFromParamUpdate(true);
    Record::set(additional->remote.param8, ADD::ModeEditIndex, static_cast<unsigned char>(0), false);
    return result;
}

unsigned int JobRemoteStore::storeRemoteFile(unsigned int number)
{
    if (getRmtModel() == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    escapeRemoteData(&local.data);
    return jobTools->storeBlock(ContSrv::ContType_Remote, number, local.data);
}

// Writes the common record, the count and the controllers in the order the loader expects. With 2
// controllers the block holds the common record, the number 2 and two controller records.
void JobRemoteStore::escapeRemoteData(ContSrv::Data* data)
{
    RemoteParameterModel* remote = getRmtModel();
    if (data == nullptr || remote == nullptr)
        return;
    const unsigned short controllers = remote->getControllerSum();
    unsigned int length = 0;
    (void)Record::write(*data, remote->common, length);
    (void)Record::writeCount(*data, controllers);
    for (unsigned short c = 0; c < controllers; ++c)
        (void)Record::write(*data, remote->controller(c), length);
}

unsigned int JobRemoteStore::storeRemoteContents(unsigned int number)
{
    // The content is named only once its block is stored, so a failed store does not touch the
    // name.
    const unsigned int result = storeRemoteFile(number);
    if (result == JOB::Result_Success)
        (void)jobTools->setRemoteContentName(number, nullptr, nullptr);
    return result;
}

} // namespace CMA
