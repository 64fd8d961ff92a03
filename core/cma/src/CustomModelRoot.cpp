/*
 * Passes incoming messages unchanged to the ModelRoot base, so models derived from this class
 * share one place where message handling can be extended.
 */
#include "cma/CustomModelRoot.h"

namespace CMA
{

CustomModelRoot::CustomModelRoot(EvtSrv::EventPortManager* manager) : ModelSrv::ModelRoot(manager) {}

CustomModelRoot::~CustomModelRoot() = default;

unsigned int CustomModelRoot::receiveMain(const char* senderName, unsigned int type,
                                          EvtSrv::MemoryHolder* payload, EvtSrv::MemoryHolder* reply)
{
    return ModelSrv::ModelRoot::receiveMain(senderName, type, payload, reply);
}

} // namespace CMA
