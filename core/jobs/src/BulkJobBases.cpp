#include "jobs/BulkJobBases.h"

#include "assistant/JobResult.h"

namespace CMA
{

#define TARNLOW_CMA_BULK_REQUEST(Interface, Operation)                                                       \
    Interface::~Interface() = default;                                                                       \
    unsigned int Interface::Operation()                                                                      \
    {                                                                                                        \
        return JOB::Result_Void;                                                                             \
    }

TARNLOW_CMA_BULK_REQUEST(NormalVoiceBulkRequest, requestNormalVoiceBulk)
TARNLOW_CMA_BULK_REQUEST(DrumVoiceBulkRequest, requestDrumVoiceBulk)
TARNLOW_CMA_BULK_REQUEST(MixBulkRequest, requestMixBulk)
TARNLOW_CMA_BULK_REQUEST(PerformanceBulkRequest, requestPerfBulk)
TARNLOW_CMA_BULK_REQUEST(SystemBulkRequest, requestSystemBulk)
TARNLOW_CMA_BULK_REQUEST(MasterBulkRequest, requestMasterBulk)
TARNLOW_CMA_BULK_REQUEST(RemoteBulkRequest, requestRemoteBulk)
TARNLOW_CMA_BULK_REQUEST(AllBulkRequest, requestAllBulk)

#undef TARNLOW_CMA_BULK_REQUEST

} // namespace CMA
