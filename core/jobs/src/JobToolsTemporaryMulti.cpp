// Multis and voices between temporary models and the live models or stored content, through the multi and
// voice jobs' own record operations.
#include <algorithm>

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/MultiLeaves.h"
#include "jobs/MultiReflectJobs.h"
#include "jobs/NodeRecord.h"
#include "jobs/TemporaryCoreModel.h"
#include "jobs/VoiceJobs.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"

namespace CMA
{

namespace job_tools_temporary_multi
{

// "Mode Edit/Compare" becomes 1 unless it already is.
void markEdited(ModelSrv::ModelParameters<unsigned char>& leaves)
{
    if (Record::get(leaves, ADD::ModeEditCompareIndex) != 1)
        Record::set(leaves, ADD::ModeEditCompareIndex, static_cast<unsigned char>(1), false);
}

} // namespace job_tools_temporary_multi
using CMA::MultiJobLeaf::ArpeggioSwitch;
using CMA::MultiJobLeaf::PartBankLsb;
using CMA::MultiJobLeaf::PartBankMsb;
using CMA::MultiJobLeaf::PartProgram;
using job_tools_temporary_multi::markEdited;

// The temporary model is written into a local block and then played into the live multi by
// MultiReflect. A null model, or a missing live multi or arpeggio model, ends with
// Result_UnknownError before the arpeggio is stopped or a live value is written.
unsigned int JobTools::reflectMultiFromTemporaryModel(TemporaryCoreModel* model, unsigned int partCount)
{
    MultiParameterModel* multi = coreModel_->multi();
    ArpeggioParameterModel* arpeggio = coreModel_->arpeggio();
    if (model == nullptr || multi == nullptr || arpeggio == nullptr)
        return JOB::Result_UnknownError;
    sendMmsEventPortStopArpeggio(false, nullptr);
    Block::Local local;
    (void)serializeMultiDataFromTemporaryModel(model, &local.data, partCount);

    MultiReflect job(this, EvtTyp_ReflectOfMulti);
    // From here to the matching call with false there is no early return, so the status is taken
    // back on failure too. Keep it that way when adding checks.
    changeStatusReflectMultiExecut(true);
    multi->insertionSwitchAllOff();
    // The smaller count bounds the loop because the switches live in the arpeggio model while the
    // number of parts comes from the multi.
    const unsigned short liveParts =
        std::min<unsigned short>(multi->getPartSum(), ArpeggioParameterModel::partSum);
    for (unsigned short part = 0; part < liveParts; ++part)
        Record::set(arpeggio->part(part).param8, ArpeggioSwitch, static_cast<unsigned char>(0), false);
    unsigned int loaded = 0;
    const unsigned int result = job.recallMultiData(&local.data, loaded);
    // The result is tested in the loop condition, so a failed recall loads no voices. With loaded
    // at 4, parts 0 to 3 are visited. A voice that cannot be loaded is passed over and does not
    // change the result returned.
    for (unsigned short part = 0; result == JOB::Result_Success && part < loaded; ++part)
    {
        // Bank and program are read after the recall, so they name the voices of the multi that
        // has just arrived.
        MultiParameterModel::PartNode* node = multi->part(part);
        const unsigned int content = getVoiceContentNumber(Record::get(node->voice, PartBankMsb),
                                                           Record::get(node->voice, PartBankLsb),
                                                           Record::get(node->voice, PartProgram));
        (void)job.reflectVoiceContents(content, part, false);
    }
    changeStatusReflectMultiExecut(false);
    if (AdditionalParameterModel* additional = coreModel_->additional())
        markEdited(additional->common.param8);
    return result;
}

// Takes the same route as the multi form for a single part: serialize into a local block, then
// recall from it. The part number selects both the source voice in the temporary model and the
// live part that receives it.
unsigned int JobTools::reflectVoiceFromTemporaryModel(TemporaryCoreModel* model, unsigned short part)
{
    if (getTemporaryVoiceModel(model, part) == nullptr)
        return JOB::Result_UnknownError;
    // The state is read once and kept, so that the calls before and after the recall take the same
    // branch.
    const bool voiceState = isStateVoice();
    if (voiceState)
        sendMmsEventPortStopArpeggio(true, nullptr);
    Block::Local local;
    (void)serializeVoiceDataFromTemporaryModel(model, &local.data, part);

    VoiceReflect job(this, EvtTyp_ReflectOfVoice);
    // Outside the voice state the multi status is put around the voice status. The two are closed
    // in reverse order: voice off first, then multi.
    if (!voiceState)
        changeStatusReflectMultiExecut(true);
    changeStatusReflectVoiceExecut(true);
    const unsigned int result = job.recallVoiceData(&local.data, part);
    if (result == JOB::Result_Success)
        job.reflectWaveformFiles(part);
    changeStatusReflectVoiceExecut(false);
    if (!voiceState)
        changeStatusReflectMultiExecut(false);
    AdditionalParameterModel* additional = coreModel_->additional();
    // Both the additional model and its part node may be absent; the edit mark is then left out
    // and the result stays as the recall gave it.
    if (AdditionalParameterModel::PartNode* node = additional != nullptr ? additional->part(part) : nullptr)
        markEdited(node->param8);
    return result;
}

// Fills the temporary model from the stored multi that type and number select. The job object
// serves here just to read the content into the local block, and a failed read returns its own
// code before the temporary model is written.
unsigned int JobTools::loadMultiFromTemporaryModel(TemporaryCoreModel* model, ContSrv::_ContType type,
                                                   unsigned int number)
{
    if (model == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    MultiRecallBase job(this, EvtTyp_ReflectOfMulti);
    const unsigned int got = job.getMultiData(type, number, local.data, true);
    if (got != JOB::Result_Success)
        return got;
    // Receives the part count that the deserializer needs a place for; the caller is not told it.
    unsigned int parts = 0;
    return deserializeMultiDataToTemporaryModel(model, &local.data, parts);
}

// Voice counterpart of loadMultiFromTemporaryModel. The last parameter has no name because it is
// ignored: the caller's part does not influence where the voice lands.
unsigned int JobTools::loadVoiceFromTemporaryModel(TemporaryCoreModel* model, unsigned int number,
                                                   unsigned short)
{
    if (model == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    VoiceReflect job(this, EvtTyp_ReflectOfVoice);
    const unsigned int got = job.getVoiceData(number, local.data, true);
    if (got != JOB::Result_Success)
        return got;
    // A voice always lands in part 0.
    return deserializeVoiceDataToTemporaryModel(model, &local.data, 0);
}

} // namespace CMA
