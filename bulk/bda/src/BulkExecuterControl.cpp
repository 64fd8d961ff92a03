/*
 * Runs the two blocks that bracket a bulk group. On a dump the header executer initialises the
 * temporary model for the group's type, and the footer executer stores that model at the address
 * it carries. On a request the header either selects the server model or loads stored content into
 * the temporary model, and both then emit messages with an empty body. The temporary model is
 * shared through the executer context, so the header has to run before the data blocks and the
 * footer after them.
 */
#include "Report.h"
#include "bda/BulkExecuter.h"
#include "cma/VoiceModel.h"
#include "jobs/JobTools.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"
#include "stmcsrv/StateTypes.h"

namespace BDA
{

namespace bulk_executer_control
{

constexpr const char* File = "BulkExecuterControl";

// Picks the header types whose request selects the server model with no load. Types 1 to 3, by
// contrast, go through loadForReceivedSysExBulk with the mid and low address bytes.
bool isEditBufferHeader(BulkBlockType type)
{
    return type == 4 || type == 8 || type == 9 || type == 11 || type == 13 || type == 15 || type == 17;
}

} // namespace bulk_executer_control
using bulk_executer_control::isEditBufferHeader;

// --- header ---

BulkExecuterHeader::BulkExecuterHeader(const BulkExecuterContext& context) : BulkExecuter(context, 0) {}

BulkExecuterHeader::~BulkExecuterHeader() = default;

// Initialises just the sub-models that belong to this header type. The results of the init calls
// are discarded, so the failures reported are an unknown type and an unusable voice type.
std::uint32_t BulkExecuterHeader::prepareReceived()
{
    CMA::JobTools* tools = getJobTools();
    CMA::TemporaryCoreModel* temporary = getTemporaryModel();
    const BulkBlockType type = getBulkBlockType();
    if ((type >= 1 && type <= 8) || type == 10)
    {
        // Types 1 to 4 and 10 start a normal voice and types 5 to 8 a drum voice, matching the
        // voice blocks that BulkTable accepts under each header.
        const bool normal = type <= 4 || type == 10;
        (void)tools->initTemporaryVoiceModel(temporary, 0, normal);
        (void)tools->initTemporaryMultiModel(temporary, StmcSrv::StateTyp_Void);
        (void)tools->initTemporaryArpeggioModel(temporary, true, 0, true);
    }
    else if (type == 9)
    {
        const unsigned short part = getVoicePartNum();
        CMA::CoreModel* core = tools->getCoreModel();
        CMA::VoiceParameterModel* live = core != nullptr ? core->voice(part) : nullptr;
        // 0xFF stands for a missing core model or part and ends in the error below, like any other
        // value above 1.
        const unsigned char voiceType = live != nullptr ? live->voiceType() : 0xFF;
        if (voiceType > 1)
        {
            Detail::report(bulk_executer_control::File, __LINE__, "Voice Type Error !!!\n");
            return BDA_ERROR_ALL;
        }
        (void)tools->initTemporaryVoiceModel(temporary, part, voiceType == 0);
        (void)tools->initTemporaryMultiModel(temporary, StmcSrv::StateTyp_Void);
        (void)tools->initTemporaryArpeggioModel(temporary, false, 0, true);
    }
    else if (type >= 11 && type <= 13)
    {
        (void)tools->initTemporaryMultiModel(temporary, StmcSrv::StateTyp_Void);
        (void)tools->initTemporaryArpeggioModel(temporary, false, 0, true);
    }
    else if (type == 14 || type == 15)
    {
        (void)tools->initTemporaryMasterModel(temporary);
    }
    else if (type == 16 || type == 17)
    {
        (void)tools->initTemporaryRemoteModel(temporary);
    }
    else
    {
        Detail::report(bulk_executer_control::File, __LINE__, "error : model init failure!\n");
        return BDA_ERROR_ALL;
    }
    // A received group always goes into the temporary model.
    setServerModel(false);
    return BDA_SUCCESS;
}

std::uint32_t BulkExecuterHeader::execBulkBlock(unsigned char*, std::uint32_t, bool direction)
{
    // Has to precede prepareReceived, which reads the part back to find the live voice. For type 9
    // the low address byte is the part, so low byte 3 selects part 3; other types use 0.
    setVoicePartNum(getBulkBlockType() == 9 ? getAddressLo() : 0);
    if (getJobTools() == nullptr)
        return BDA_ERROR_ALL;
    if (direction == IS_BULK_DUMP)
        return prepareReceived();
    if (isEditBufferHeader(getBulkBlockType()))
    {
        setServerModel(true);
        return BDA_SUCCESS;
    }
    const std::uint32_t result = getJobTools()->loadForReceivedSysExBulk(
        getTemporaryModel(), getAddress().getMid(), getAddress().getLo());
    if (result != CMA::JOB::Result_Success)
    {
        Detail::report(bulk_executer_control::File, __LINE__,
                       "error : jobTools->loadForReceivedSysExBulk()! [ ret = %d]\n",
                       static_cast<int>(result));
        return BDA_ERROR_ALL;
    }
    setServerModel(false);
    return BDA_SUCCESS;
}

std::uint32_t BulkExecuterHeader::getBulkDumpMessageImplement(BulkMessage& message)
{
    message.clear();
    message.reserve(BULK_DUMP_LENGTH_MIN);
    // The model is chosen and loaded first, so a failed load returns before the status is built.
    const std::uint32_t result = execBulkBlock(nullptr, 0, IS_BULK_REQ);
    if (isBulkError(result))
        return result;
    const std::uint32_t status = setBulkDumpStatus(message);
    if (isBulkError(status))
        return status;
    appendBody(message, nullptr, 0);
    return BDA_SUCCESS;
}

// --- footer ---

BulkExecuterFooter::BulkExecuterFooter(const BulkExecuterContext& context) : BulkExecuter(context, 0) {}

BulkExecuterFooter::~BulkExecuterFooter() = default;

std::uint32_t BulkExecuterFooter::execBulkBlock(unsigned char*, std::uint32_t, bool direction)
{
    // Storing is for received footers. A request is answered by getBulkDumpMessageImplement, which
    // does not come through here.
    if (direction != IS_BULK_DUMP || getJobTools() == nullptr)
    {
        Detail::report(bulk_executer_control::File, __LINE__, "error : wrong bulk type!\n");
        return BDA_ERROR_ALL;
    }
    const std::uint32_t result = getJobTools()->storeForReceivedSysExBulk(
        getTemporaryModel(), getAddress().getMid(), getAddress().getLo());
    if (result != CMA::JOB::Result_Success)
    {
        Detail::report(bulk_executer_control::File, __LINE__,
                       "error : jobTools->storeForReceivedSysExBulk()! [ret = %d]\n",
                       static_cast<int>(result));
        return BDA_ERROR_ALL;
    }
    return BDA_SUCCESS_RECEIVED_FOOTER;
}

std::uint32_t BulkExecuterFooter::getBulkDumpMessageImplement(BulkMessage& message)
{
    message.clear();
    message.reserve(BULK_DUMP_LENGTH_MIN);
    // The footer flag stays in the returned value whether or not setting the status failed.
    const std::uint32_t result = setBulkDumpStatus(message) | BDA_SUCCESS_RECEIVED_FOOTER;
    if (isBulkError(result))
        return result;
    appendBody(message, nullptr, 0);
    return result;
}

} // namespace BDA
