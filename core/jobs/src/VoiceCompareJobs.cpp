// Voice comparisons, the category search of the voice mode and the edit recall.
#include "jobs/VoiceCompareJobs.h"

#include <cstdint>

#include "VoiceLeaves.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "contsrv/Data.h"
#include "jobs/CompareDispatch.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/NodeRecord.h"
#include "message/JobResult.h"

namespace CMA
{

namespace voice_compare_jobs
{

// Null stands for a missing model as well as a part out of range, so callers have to check the
// result.
AdditionalParameterModel::PartNode* additionalPart(JobReceiver& job, unsigned short part)
{
    AdditionalParameterModel* additional = job.getAddModel();
    return additional != nullptr && part < AdditionalParameterModel::partSum ? additional->part(part)
                                                                             : nullptr;
}

unsigned char voiceTypeOf(JobReceiver& job, unsigned short part)
{
    VoiceParameterModel* voice = job.getVceModel(part);
    // A missing voice gives 0, which cannot be told apart from a voice of type 0.
    return voice != nullptr ? voice->voiceType() : 0;
}

// An escape leaves nothing of an older, longer record behind it.
void endHere(ContSrv::Data& data)
{
    // Cuts the payload at the write position: if 300 bytes were just written over an older 500,
    // the last 200 go. It has to be called while the position is still at the end of the new data.
    data.resizePayload(data.payloadOffset());
}

} // namespace voice_compare_jobs
using voice_compare_jobs::additionalPart;
using voice_compare_jobs::endHere;
using voice_compare_jobs::voiceTypeOf;

// --- VoiceRecallCompare ---

VoiceRecallCompare::VoiceRecallCompare(JobTools* tools, unsigned int type) : VoiceReflect(tools, type) {}
VoiceRecallCompare::~VoiceRecallCompare() = default;

bool VoiceRecallCompare::readPart(EvtSrv::MemoryHolder& argument, unsigned short& part)
{
    std::uint16_t value = 0;
    // The part is a 16-bit value and must lie below partSum; on failure the caller's variable
    // keeps its value.
    if (!argument.readU16(value) || value >= AdditionalParameterModel::partSum)
        return false;
    part = value;
    return true;
}

bool VoiceRecallCompare::isEmpty(const ContSrv::Data& buffer)
{
    // An empty payload is the sign that nothing has been saved, which the recall methods use to
    // decide whether there is anything to load.
    return buffer.payloadSize() == 0;
}

// Finds or makes the buffer for a key. The key is a part in the comparison classes but a voice
// type in JobVoiceRecall. Rewinding moves only the position and keeps the old payload, so a recall
// can read it, while an escape has to cut it with endHere after writing. The object keeps
// ownership of the returned buffer.
ContSrv::Data* VoiceRecallCompare::getCompareBuffer(unsigned short key, bool rewind)
{
    std::unique_ptr<ContSrv::Data>& buffer = buffers_[key];
    if (!buffer)
    {
        buffer = std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Write, JobTools::LocalBlockSize);
        // Set once at creation, so what is written at escape is read back in the same byte order.
        buffer->asHolder().setByteOrderMark(EvtSrv::MemoryHolder::ByteOrder_Little);
    }
    if (rewind)
        (void)buffer->seekPayload(0);
    return buffer.get();
}

void VoiceRecallCompare::delCompareBuffer(unsigned short key)
{
    auto it = buffers_.find(key);
    // The entry stays in the map with a null pointer; getCompareBuffer treats that like a missing
    // one and makes a new, empty buffer.
    if (it != buffers_.end())
        it->second.reset();
}

unsigned int VoiceRecallCompare::execOther(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                                           unsigned char operation)
{
    return CompareDispatch::other(*this, argument, reply, operation);
}

unsigned int VoiceRecallCompare::execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    unsigned short part = 0;
    if (argument == nullptr || !readPart(*argument, part))
        return JOB::Result_ArgumentError;
    // The edited voice has to be saved before the next step, because loading the stored content of
    // the current voice number overwrites the part.
    ContSrv::Data* buffer = getCompareBuffer(part, true);
    escapeVoiceData(buffer, part);
    endHere(*buffer);
    const unsigned int result = reflectVoiceContents(getCurrentVoiceContentNumber(part), part, true);
    // Updates are enabled even if the stored voice could not be loaded; the result of that load is
    // what the caller gets.
    changeModelsSetting(true, part);
    return result;
}

unsigned int VoiceRecallCompare::execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    unsigned short part = 0;
    if (argument == nullptr || !readPart(*argument, part))
        return JOB::Result_ArgumentError;
    ContSrv::Data* buffer = getCompareBuffer(part, true);
    // Updates are switched on before the saved voice is loaded, since a comparison may have left
    // them off.
    changeModelsSetting(true, part);
    if (!isEmpty(*buffer))
        (void)recallVoiceContents(buffer, part);
    // The buffer is dropped whether or not the recall worked, so a second recall finds nothing and
    // still reports success.
    delCompareBuffer(part);
    return JOB::Result_Success;
}

// The two directions are not symmetrical. Enabling switches on the part's voice, the multi, the
// arpeggio and the voice node of the additional model, whatever the state. Disabling does the same
// only in the voice state; in another state it stops the part's voice and that part's voice node
// in the multi, leaving the rest of the multi, the arpeggio and the additional model as they are.
void VoiceRecallCompare::changeModelsSetting(bool enable, unsigned short part)
{
    if (VoiceParameterModel* voice = getVceModel(part))
        voice->enableUpdate(enable);
    MultiParameterModel* multi = getMltModel();
    ArpeggioParameterModel* arpeggio = getArpModel();
    AdditionalParameterModel* additional = getAddModel();
    if (enable || isStateVoice())
    {
        if (multi != nullptr)
            multi->enableUpdate(enable);
        if (arpeggio != nullptr)
            arpeggio->enableUpdate(enable);
        if (additional != nullptr)
            additional->voice.enableUpdate(enable);
        return;
    }
    if (multi != nullptr && part < multi->getPartSum())
        multi->part(part)->voice.setUpdate(false);
}

unsigned int VoiceRecallCompare::recallVoiceContents(ContSrv::Data* data, unsigned short part)
{
    if (jobTools == nullptr)
        return JOB::Result_UnknownError;
    // Status and MIDI output are set up as a pair around the load and undone in reverse order,
    // with no return in between.
    jobTools->changeStatusReflectVoiceExecut(true);
    jobTools->suspendOutputMidi(40);
    // Waveform files follow only after the voice itself has loaded.
    const unsigned int result = recallVoiceData(data, part);
    if (result == JOB::Result_Success)
        reflectWaveformFiles(part);
    jobTools->resumeOutputMidi();
    jobTools->changeStatusReflectVoiceExecut(false);
    return result;
}

// --- VoiceTryComparison ---

VoiceTryComparison::VoiceTryComparison(JobTools* tools, unsigned int type) : VoiceRecallCompare(tools, type)
{
}
VoiceTryComparison::~VoiceTryComparison() = default;

unsigned int VoiceTryComparison::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t msb = 0;
    std::uint8_t lsb = 0;
    std::uint8_t program = 0;
    unsigned short part = 0;
    // The argument holds the bank MSB, the bank LSB and the program as single bytes, then the part
    // as a 16-bit value.
    if (!argument->readU8(msb) || !argument->readU8(lsb) || !argument->readU8(program) ||
        !readPart(*argument, part))
        return JOB::Result_ArgumentError;
    // Updates are opened just for the load of the candidate and closed again afterwards, also when
    // the load fails. They stay closed until the next try or the recall.
    changeModelsSetting(true, part);
    const unsigned int result =
        reflectVoiceContents(JobTools::getVoiceContentNumber(msb, lsb, program), part, true);
    changeModelsSetting(false, part);
    return result;
}

unsigned int VoiceTryComparison::execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    unsigned short part = 0;
    if (argument == nullptr || !readPart(*argument, part))
        return JOB::Result_ArgumentError;
    ContSrv::Data* buffer = getCompareBuffer(part, true);
    escapeVoiceData(buffer, part);
    AdditionalParameterModel::PartNode* node = additionalPart(*this, part);
    // The edit flag is written directly behind the voice data, as 0 when the part has no node, so
    // that execRecall can restore it after the voice.
    const unsigned int mode = node != nullptr ? Record::get(node->param8, ADD::ModeEditCompareIndex) : 0;
    (void)buffer->write(mode);
    endHere(*buffer);
    // Closed only after the edit has been saved; the comparison then runs with updates off until
    // execRecall opens them.
    changeModelsSetting(false, part);
    if (jobTools != nullptr)
        (void)jobTools->setCompareStateFlag(true);
    return JOB::Result_Success;
}

unsigned int VoiceTryComparison::execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    unsigned short part = 0;
    if (argument == nullptr || !readPart(*argument, part))
        return JOB::Result_ArgumentError;
    ContSrv::Data* buffer = getCompareBuffer(part, true);
    changeModelsSetting(true, part);
    // The order matters: loading the voice leaves the position behind its data, which is where the
    // edit flag was written.
    if (!isEmpty(*buffer) && recallVoiceContents(buffer, part) == JOB::Result_Success)
    {
        unsigned int mode = 0;
        AdditionalParameterModel::PartNode* node = additionalPart(*this, part);
        // The flag is restored only if it could be read; otherwise the part keeps the value it has
        // now.
        if (buffer->read(&mode) == 1 && node != nullptr)
            Record::set(node->param8, ADD::ModeEditCompareIndex, static_cast<unsigned char>(mode), false);
    }
    // The comparison ends here in any case: buffer and compare state are cleared even when nothing
    // was saved or the load failed.
    delCompareBuffer(part);
    if (jobTools != nullptr)
        (void)jobTools->setCompareStateFlag(false);
    return JOB::Result_Success;
}

// --- VoiceTryComparisonOfCtgrySrch ---

VoiceTryComparisonOfCtgrySrch::VoiceTryComparisonOfCtgrySrch(JobTools* tools, unsigned int type)
    : VoiceRecallCompare(tools, type)
{
}
VoiceTryComparisonOfCtgrySrch::~VoiceTryComparisonOfCtgrySrch() = default;

unsigned int VoiceTryComparisonOfCtgrySrch::execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    unsigned short part = 0;
    std::uint8_t flag = 0;
    // The part is followed by one byte that says whether the current edit and voice type are to be
    // saved. Bank and program are saved either way.
    if (argument == nullptr || !readPart(*argument, part) || !argument->readU8(flag))
        return JOB::Result_ArgumentError;
    ContSrv::Data* buffer = getCompareBuffer(part, true);
    if (flag != 0)
    {
        AdditionalParameterModel::PartNode* node = additionalPart(*this, part);
        // Only a voice marked as edited is copied. For an unedited one the bank and program
        // numbers are enough to bring it back.
        if (node != nullptr && Record::get(node->param8, ADD::ModeEditCompareIndex) == 1)
        {
            escapeVoiceData(buffer, part);
            endHere(*buffer);
        }
        // Taken now because the search may put a voice of another type into the part;
        // copyEditToRecallBuffer later uses this type as its key.
        savedType_ = voiceTypeOf(*this, part);
    }
    (void)escapeBankProgramNumber(part);
    (void)enableEscapeEditToRecallBuffer(false);
    return JOB::Result_Success;
}

// Ends the search in one of three ways. With a and b nonzero and an edit saved, the old numbers
// return without a load and the edit comes from the buffer. With a nonzero otherwise, the old
// numbers return and are allowed to load their voice. With a zero, the part is left as it is and a
// saved edit moves to the recall buffer; without one, nothing is restored. Each way then enables
// the recall again and drops the buffer.
unsigned int VoiceTryComparisonOfCtgrySrch::execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    unsigned short part = 0;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    if (argument == nullptr || !readPart(*argument, part) || !argument->readU8(a) || !argument->readU8(b))
        return JOB::Result_ArgumentError;
    ContSrv::Data* buffer = getCompareBuffer(part, true);
    if (a != 0 && b != 0 && !isEmpty(*buffer))
    {
        (void)recellBankProgramNumber(part, false);
        (void)recallVoiceContents(buffer, part);
        // The voice just loaded is an edit that has not been stored, so it is marked as edited
        // again.
        if (jobTools != nullptr)
            jobTools->setEditFlagToVoice(part);
    }
    else if (a != 0)
    {
        (void)recellBankProgramNumber(part, true);
    }
    else if (!isEmpty(*buffer))
    {
        (void)copyEditToRecallBuffer(buffer, part);
    }
    (void)enableEscapeEditToRecallBuffer(true);
    delCompareBuffer(part);
    return JOB::Result_Success;
}

unsigned int VoiceTryComparisonOfCtgrySrch::recellBankProgramNumber(unsigned short part, bool load)
{
    AdditionalParameterModel* additional = getAddModel();
    if (jobTools == nullptr || additional == nullptr)
        return JOB::Result_UnknownError;
    // With load false, writing the three numbers must not act as a program change, because the
    // caller loads the edited voice itself straight afterwards.
    jobTools->enableProgramChangeFromParamUpdate(part, load);
    jobTools->suspendOutputMidi(41);
    Record::set(additional->voice.param8, ADD::BankLeaf::Msb, savedMsb_, true);
    Record::set(additional->voice.param8, ADD::BankLeaf::Lsb, savedLsb_, true);
    Record::set(additional->voice.param8, ADD::BankLeaf::Program, savedNumber_, true);
    // No program change follows in this case, so the change of voice is announced explicitly.
    if (!load)
        (void)jobTools->sendSysExGeneralOperateChangeVoice();
    jobTools->resumeOutputMidi();
    // Always switched back on, whatever load was, so that later program changes work again.
    jobTools->enableProgramChangeFromParamUpdate(part, true);
    return JOB::Result_Success;
}

unsigned int VoiceTryComparisonOfCtgrySrch::escapeBankProgramNumber(unsigned short)
{
    // Without the additional model the earlier saved numbers stay in place and success is still
    // returned.
    if (AdditionalParameterModel* additional = getAddModel())
    {
        savedMsb_ = Record::get(additional->voice.param8, ADD::BankLeaf::Msb);
        savedLsb_ = Record::get(additional->voice.param8, ADD::BankLeaf::Lsb);
        savedNumber_ = Record::get(additional->voice.param8, ADD::BankLeaf::Current);
    }
    return JOB::Result_Success;
}

unsigned int VoiceTryComparisonOfCtgrySrch::enableEscapeEditToRecallBuffer(bool on)
{
    // execEscape passes false and execRecall passes true, so a search that is begun must also be
    // ended, or the recall stays switched off.
    CompareDispatch::switchRecall(getSubReceiver(EvtTyp_JobVoiceRecall), on);
    return JOB::Result_Success;
}

unsigned int VoiceTryComparisonOfCtgrySrch::copyEditToRecallBuffer(ContSrv::Data* data, unsigned short)
{
    // If the receiver is missing or of another type, the cast gives null and the edit is not kept;
    // the result is success all the same.
    if (auto* recall = dynamic_cast<JobVoiceRecall*>(getSubReceiver(EvtTyp_JobVoiceRecall)))
        (void)recall->setRecallBuffer(savedType_, data);
    return JOB::Result_Success;
}

// --- JobVoiceRecall ---

JobVoiceRecall::JobVoiceRecall(JobTools* tools, unsigned int type) : VoiceRecallCompare(tools, type) {}
JobVoiceRecall::~JobVoiceRecall() = default;

// The plain recall works on part 0 and reads nothing from the argument; JobMixVoiceRecall
// overrides this to take the part from it.
bool JobVoiceRecall::recallPart(EvtSrv::MemoryHolder&, unsigned short& part)
{
    part = 0;
    return true;
}

unsigned int JobVoiceRecall::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    // The switch can be changed only in the voice state; in another state the job fails before
    // reading its argument.
    if (!isStateVoice())
        return JOB::Result_CurrentStateError;
    std::uint8_t on = 0;
    if (!argument->readU8(on))
        return JOB::Result_ArgumentError;
    // Both execEscape and execRecall refuse to work while this is false.
    enabled_ = on != 0;
    return JOB::Result_Success;
}

unsigned int JobVoiceRecall::execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (!enabled_)
        return JOB::Result_CurrentStateError;
    unsigned short part = 0;
    if (argument == nullptr || !recallPart(*argument, part))
        return JOB::Result_ArgumentError;
    // The key is the type of the voice now in the part, so one edit is kept for each type: saving
    // a second voice of the same type replaces the first, while edits of other types remain.
    ContSrv::Data* buffer = getCompareBuffer(voiceTypeOf(*this, part), true);
    escapeVoiceData(buffer, part);
    endHere(*buffer);
    return JOB::Result_Success;
}

unsigned int JobVoiceRecall::execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (!enabled_)
        return JOB::Result_CurrentStateError;
    unsigned short part = 0;
    if (argument == nullptr || !recallPart(*argument, part))
        return JOB::Result_ArgumentError;
    // The lookup uses the type of the voice currently in the part, so an edit saved from a voice
    // of another type is not found. Unlike the comparisons, the buffer is not dropped afterwards,
    // and the same edit can be recalled again.
    ContSrv::Data* buffer = getCompareBuffer(voiceTypeOf(*this, part), true);
    // Nothing saved for this type is not an error.
    if (isEmpty(*buffer))
        return JOB::Result_Success;
    // The edit mark and the message about the changed voice follow only a load that worked; the
    // job itself reports success either way.
    if (recallVoiceContents(buffer, part) == JOB::Result_Success && jobTools != nullptr)
    {
        jobTools->setEditFlagToVoice(part);
        (void)jobTools->sendSysExGeneralOperateChangeVoice();
    }
    return JOB::Result_Success;
}

// Lets the category search hand over the edit it saved. The key is a voice type, as in execEscape,
// and the data replaces what was kept for that type.
unsigned int JobVoiceRecall::setRecallBuffer(unsigned short key, ContSrv::Data* data)
{
    if (data == nullptr)
        return JOB::Result_UnknownError;
    ContSrv::Data* buffer = getCompareBuffer(key, true);
    (void)Block::copy(*buffer, *data);
    return JOB::Result_Success;
}

// --- JobMixVoiceRecall ---

JobMixVoiceRecall::JobMixVoiceRecall(JobTools* tools, unsigned int type) : JobVoiceRecall(tools, type) {}
JobMixVoiceRecall::~JobMixVoiceRecall() = default;

// Here the argument must carry a valid part; without one, escape and recall return an argument
// error.
bool JobMixVoiceRecall::recallPart(EvtSrv::MemoryHolder& argument, unsigned short& part)
{
    return readPart(argument, part);
}

} // namespace CMA
