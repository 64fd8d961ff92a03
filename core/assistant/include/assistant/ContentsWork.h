#pragma once

#include "cma/cma_export.h"
#include "contsrv/Work.h"

namespace CMA
{

class CoreModel;
class GeneralStateManagementTool;
class JobReceiver;

// ContentsWork: the core's client of the content service, the port "Port_CmsWork". It stores and loads the
// instrument's contents for the jobs. The objects it serves the content service's notices with (the
// general state tool, the core model and three jobs) are not owned and start null.
// Threads: as ContSrv::Work.
class CMA_EXPORT ContentsWork : public ContSrv::Work
{
public:
    explicit ContentsWork(EvtSrv::EventPortManager* manager);
    ~ContentsWork() override;

    GeneralStateManagementTool* generalStateTool() const { return generalState_; }
    CoreModel* coreModel() const { return coreModel_; }

protected:
    GeneralStateManagementTool* generalState_ = nullptr;
    CoreModel* coreModel_ = nullptr;
    JobReceiver* systemReflect_ = nullptr;
    JobReceiver* userWaveformReload_ = nullptr;
    JobReceiver* mixStore_ = nullptr;
};

} // namespace CMA
