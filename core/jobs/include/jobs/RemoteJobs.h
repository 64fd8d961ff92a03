#pragma once
// The remote jobs: recalling a stored control template and storing the live one.

#include "cma/cma_export.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"

namespace ContSrv
{
class Data;
}

namespace CMA
{

// RemoteReflect: argument u8 template number; any mode. Loads the stored template into the live remote
// model and clears the remote's "Mode Edit". A template that cannot be read, or whose data is not one whole
// block, leaves the remote model initialised and answers JOB::Result_OpenContentsError. Controller records
// past the live model's controllers are passed over.
class CMA_EXPORT RemoteReflect : public JobReceiver
{
public:
    explicit RemoteReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfRemote);
    ~RemoteReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    // As MasterReflect::getMasterData, for a remote template.
    unsigned int getRemoteData(unsigned int number, ContSrv::Data& into, bool create);
    unsigned int reflectRemoteFile(unsigned int number);
    // Loads a remote block from its current offset into the live model; a block that is not whole is
    // refused (JOB::Result_OpenContentsError) before anything is loaded.
    unsigned int recallRemoteData(ContSrv::Data* data);
    unsigned int reflectRemoteContents(unsigned int number);
};

// JobRemoteStore: arguments u8 template number, u8 select after store; any mode. Stores the live remote and
// names the content after it; with select, "Current Template Store" becomes the number; the number becomes
// the "Control Template Number" (with the remote change switched off, so that nothing is reloaded) and
// "Mode Edit" is cleared. A store that fails changes none of them. Answers the store's result.
class CMA_EXPORT JobRemoteStore : public JobReceiver
{
public:
    explicit JobRemoteStore(JobTools* tools, unsigned int type = EvtTyp_StoreOfRemote);
    ~JobRemoteStore() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    unsigned int storeRemoteFile(unsigned int number);
    // The common record, the live controller count and the records of those controllers.
    void escapeRemoteData(ContSrv::Data* data);
    unsigned int storeRemoteContents(unsigned int number);
};

} // namespace CMA
