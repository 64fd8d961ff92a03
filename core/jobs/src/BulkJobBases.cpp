/*
 * Gives the bulk request interfaces their destructors and a do-nothing operation each, which
 * answers JOB::Result_Void.
 */
#include "jobs/BulkJobBases.h"

#include "message/JobResult.h"

namespace CMA
{

#define TARNLOW_CMA_BULK_REQUEST(Interface, Operation)                                                       \
    Interface::~Interface() = default;                                                                       \
    unsigned int Interface::Operation()                                                                      \
    {                                                                                                        \
        return JOB::Result_Void;                                                                             \
    }

// The list runs the macro above once per entry, so an added interface and operation pair gets both
// bodies without further code.
TARNLOW_CMA_BULK_REQUESTS(TARNLOW_CMA_BULK_REQUEST)

#undef TARNLOW_CMA_BULK_REQUEST

} // namespace CMA
