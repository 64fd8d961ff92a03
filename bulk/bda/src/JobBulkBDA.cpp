/*
 * Lets jobs start a bulk dump by handing a request message directly to the bulk dump assistant. A
 * job's constructor prepares the message; when the job runs, the shared helper fills in the
 * current device number, forces the receive switch on around the assistant's call, and turns the
 * assistant's answer into a job result.
 */
#include "bda/JobBulkBDA.h"

#include "Report.h"
#include "bda/BulkDumpAssistant.h"
#include "cma/MessageModel.h"
#include "message/JobResult.h"

namespace BDA
{

void JobBulkTools::initBulkReq(Request& request)
{
    request = {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7};
}

void JobBulkTools::setBulkRcvSw(bool on)
{
    if (tools == nullptr)
        return;
    // The old value has to be read before the switch is forced on. Calling this twice without
    // resetBulkRcvSw in between would save the forced 1 in place of the user's setting.
    savedBulkReceiveSwitch = Utility::getBulkReceiveSwitch(*tools);
    Utility::setBulkReceiveSwitch(*tools, on ? 1 : 0);
}

void JobBulkTools::resetBulkRcvSw()
{
    if (tools != nullptr)
        Utility::setBulkReceiveSwitch(*tools, savedBulkReceiveSwitch);
}

unsigned int JobBulkTools::sendBulkReqToBDA(Request& request)
{
    if (tools == nullptr || assistant == nullptr)
        return CMA::JOB::Result_UnknownError;
    unsigned char device = 0;
    // With the device number off the request cannot be addressed, so the job fails here, before
    // the receive switch is touched. The notice is set only when the wrapper holds a model.
    if (Utility::getDeviceNumber(*tools, &device) == DeviceNumber_Off)
    {
        if (wrapper != nullptr && wrapper->get() != nullptr)
            (void)wrapper->get()->setId(BulkDumpAssistant::Notice_DeviceOff);
        return CMA::JOB::Result_UnknownError;
    }
    // Byte 2 joins 0x20 with the low four bits of the device number, so device 3 gives 0x23. It is
    // rewritten on every send and therefore follows a changed device number.
    request[2] = static_cast<unsigned char>(0x20 | (device & 0x0F));
    // The engine's own request passes whatever the user's receive switch says.
    setBulkRcvSw(true);
    const std::uint32_t code =
        assistant->receiveBulkDump(request.data(), static_cast<std::uint32_t>(request.size()), 1);
    // Restoring before the answer is judged gives the user's setting back on both the success and
    // the failure path.
    resetBulkRcvSw();
    // A request the engine refused (mode, content load or save) or that failed midway also answers code 1.
    if (code == BulkDumpAssistant::Code_BulkRequest && !isBulkError(assistant->lastBulkResult()))
        return CMA::JOB::Result_Success;
    Detail::report("JobBulkBDA", 125, "Job Bulk Error !!!\n");
    return CMA::JOB::Result_UnknownError;
}

// The message is completed in the constructor, apart from the device number, so the operation only
// has to send it. The tools pointer goes both to the job's base class and to the helper.
#define TARNLOW_BDA_BULK_JOB_BODY(Name, Base, Operation, Mid)                                                \
    Name::Name(BulkDumpAssistant* assistant, CMA::JobTools* tools, MessageModelInterfaceWrapper* wrapper)    \
        : CMA::Base(tools), bulk_{assistant, tools, wrapper, 0}                                              \
    {                                                                                                        \
        JobBulkTools::initBulkReq(request_);                                                                 \
        request_[5] = 0x0E;                                                                                  \
        request_[6] = Mid;                                                                                   \
    }                                                                                                        \
    Name::~Name() = default;                                                                                 \
    unsigned int Name::Operation()                                                                           \
    {                                                                                                        \
        return bulk_.sendBulkReqToBDA(request_);                                                             \
    }

TARNLOW_BDA_BULK_JOB_BODY(JobNormalVoiceBulkBDA, JobNormalVoiceBulkBase, requestNormalVoiceBulk, 0x0F)
TARNLOW_BDA_BULK_JOB_BODY(JobDrumVoiceBulkBDA, JobDrumVoiceBulkBase, requestDrumVoiceBulk, 0x2F)
TARNLOW_BDA_BULK_JOB_BODY(JobPerformanceBulkBDA, JobPerformanceBulkBase, requestPerfBulk, 0x4F)
TARNLOW_BDA_BULK_JOB_BODY(JobMixBulkBDA, JobMixBulkBase, requestMixBulk, 0x5F)
TARNLOW_BDA_BULK_JOB_BODY(JobMasterBulkBDA, JobMasterBulkBase, requestMasterBulk, 0x7F)

#undef TARNLOW_BDA_BULK_JOB_BODY

} // namespace BDA
