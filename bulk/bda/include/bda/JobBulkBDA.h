#pragma once
// The five bulk jobs: each answers its job event by feeding a bulk request for its edit buffer into the
// engine's own receiveBulkDump, as if it had come in from outside, so that header, blocks and footer go out
// through the send bridge. Created and deleted by the bulk dump assistant, which registers them in the core
// assistant's bulk-receiver list; run on the thread that delivers the job event.

#include <array>

#include "bda/bda_export.h"
#include "jobs/BulkJobBases.h"

namespace BDA
{

class BulkDumpAssistant;
class MessageModelInterfaceWrapper;

struct KRVBDA_EXPORT JobBulkTools
{
    using Request = std::array<unsigned char, 9>;

    BulkDumpAssistant* assistant = nullptr;
    CMA::JobTools* tools = nullptr;
    MessageModelInterfaceWrapper* wrapper = nullptr;
    unsigned char savedBulkReceiveSwitch = 0;

    // Runs the request through the engine with the bulk receive switch on; a job result.
    unsigned int sendBulkReqToBDA(Request& request);
    void setBulkRcvSw(bool on);
    void resetBulkRcvSw();
    static void initBulkReq(Request& request);
};

#define TARNLOW_BDA_BULK_JOB(Name, Base, Operation)                                                          \
    class KRVBDA_EXPORT Name : public CMA::Base                                                              \
    {                                                                                                        \
    public:                                                                                                  \
        Name(BulkDumpAssistant* assistant, CMA::JobTools* tools, MessageModelInterfaceWrapper* wrapper);     \
        ~Name() override;                                                                                    \
        unsigned int Operation() override;                                                                   \
        const JobBulkTools::Request& request() const { return request_; }                                    \
                                                                                                             \
    private:                                                                                                 \
        JobBulkTools::Request request_;                                                                      \
        JobBulkTools bulk_;                                                                                  \
    };

TARNLOW_BDA_BULK_JOB(JobNormalVoiceBulkBDA, JobNormalVoiceBulkBase, requestNormalVoiceBulk)
TARNLOW_BDA_BULK_JOB(JobDrumVoiceBulkBDA, JobDrumVoiceBulkBase, requestDrumVoiceBulk)
TARNLOW_BDA_BULK_JOB(JobPerformanceBulkBDA, JobPerformanceBulkBase, requestPerfBulk)
TARNLOW_BDA_BULK_JOB(JobMixBulkBDA, JobMixBulkBase, requestMixBulk)
TARNLOW_BDA_BULK_JOB(JobMasterBulkBDA, JobMasterBulkBase, requestMasterBulk)

#undef TARNLOW_BDA_BULK_JOB

} // namespace BDA
