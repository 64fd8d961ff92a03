#pragma once

#include "cma/cma_export.h"
#include "modelsrv/ModelRoot.h"

namespace CMA
{

// CustomModelRoot: the base of the parameter model roots (wave, voice, multi, arpeggio, system,
// master, remote, additional). It answers the model events exactly as a framework root does; the
// derived models add their nodes after the root is built and are then started by their owner.
//
// Ownership and threads as ModelSrv::ModelRoot: the models take no lock of their own, so a model
// must not be changed from two threads at once.
class CMA_EXPORT CustomModelRoot : public ModelSrv::ModelRoot
{
public:
    explicit CustomModelRoot(EvtSrv::EventPortManager* manager);
    ~CustomModelRoot() override;

    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override;
};

} // namespace CMA
