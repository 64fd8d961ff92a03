// Comparing and trying multis, and the multi form of the voice category search.
#include "jobs/MultiCompareJobs.h"

#include <cstdint>

#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "contsrv/Constants.h"
#include "contsrv/Data.h"
#include "jobs/CompareBrackets.h"
#include "jobs/CompareDispatch.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/MultiLeaves.h"
#include "jobs/NodeRecord.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"

namespace CMA
{

namespace multi_compare_jobs
{

using MultiJobLeaf::MultiCurrentNumber;

// The byte order is set once at creation, so the edit mode word that escapeEditBuffer appends is
// read back the same way by recellEditBuffer.
std::unique_ptr<ContSrv::Data> newBuffer()
{
    auto buffer = std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Write, JobTools::LocalBlockSize);
    buffer->asHolder().setByteOrderMark(EvtSrv::MemoryHolder::ByteOrder_Little);
    return buffer;
}

// Without an additional model the answer is 0, which the tests for 1 in this file take as not
// edited.
unsigned char modeEditCompare(AdditionalParameterModel* additional)
{
    return additional != nullptr ? Record::get(additional->common.param8, ADD::ModeEditCompareIndex) : 0;
}

// Does nothing when there is no additional model, so callers can pass the result of getAddModel
// unchecked.
void setModeEditCompare(AdditionalParameterModel* additional, unsigned char mode)
{
    if (additional != nullptr)
        Record::set(additional->common.param8, ADD::ModeEditCompareIndex, mode, false);
}

// Falls back to number 0 when there is no additional model.
unsigned char currentMultiNumber(AdditionalParameterModel* additional)
{
    return additional != nullptr ? Record::get(additional->multi.param8, MultiCurrentNumber) : 0;
}

} // namespace multi_compare_jobs
using CMA::MultiJobLeaf::MultiProgramNumber;
using CMA::MultiJobLeaf::PartLimit;
using CMA::MultiJobLeaf::PartProgram;
using multi_compare_jobs::currentMultiNumber;
using multi_compare_jobs::modeEditCompare;
using multi_compare_jobs::newBuffer;
using multi_compare_jobs::setModeEditCompare;

// --- MixRecallCompare ---

MixRecallCompare::MixRecallCompare(JobTools* tools, unsigned int type)
    : MultiReflect(tools, type), buffer_(newBuffer())
{
}

MixRecallCompare::~MixRecallCompare()
{
    voiceBuffers_.clear();
    delCompareBuffer();
}

unsigned int MixRecallCompare::execOther(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                                         unsigned char operation)
{
    return CompareDispatch::other(*this, argument, reply, operation);
}

// Restores the edit and empties the buffer. The edit mode is not restored here, which matches
// execEscape: that call does not append a mode, so there is none to read.
unsigned int MixRecallCompare::execRecall(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return recellEditBuffer(false, true);
}

// Saves the edit without its mode and then loads the stored multi over the live one. A change to
// the first flag needs the same change in execRecall.
unsigned int MixRecallCompare::execEscape(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return escapeEditBuffer(false, true);
}

// Brings back a saved multi and then the voice of every part it holds. On success partCount tells
// how many parts were recalled, and the buffer is left positioned for the caller to read on.
unsigned int MixRecallCompare::recallMixContents(ContSrv::Data* data, unsigned int& partCount)
{
    if (data == nullptr || jobTools == nullptr)
        return JOB::Result_UnknownError;
    // The status is raised, MIDI output suspended, and the insertion and arpeggio switches turned
    // off before the new data arrives. The first two are undone at the end on both outcomes, so do
    // not return in between.
    jobTools->changeStatusReflectMultiExecut(true);
    jobTools->suspendOutputMidi(GroupId_Transition);
    jobTools->turnoffAllInsertionSwitch();
    jobTools->turnoffAllArpeggioSwitch();

    partCount = 0;
    const unsigned int result = recallMultiData(data, partCount);
    if (result == JOB::Result_Success)
    {
        // Just the compare job keeps voices of its own. For another event type the voice buffers
        // are not looked at and the voices come from stored content.
        const bool compareJob = eventType == EvtTyp_RecallCompareOfMulti;
        for (unsigned short part = 0; part < partCount; ++part)
        {
            ContSrv::Data* voice = compareJob ? getCompareBuffer(part, true) : nullptr;
            // The conditions run from left to right: there must be a buffer, it must hold
            // something, and its recall must succeed. If one fails, the part falls back to the
            // stored voice that its current bank and program name.
            if (voice != nullptr && !isEmpty(*voice) && recallVoiceData(voice, part) == JOB::Result_Success)
            {
                reflectWaveformFiles(part);
                // A voice taken from the buffer was an edited one when it was saved, so its edit
                // flag is set again.
                jobTools->setEditFlagToVoice(part);
            }
            else
            {
                (void)reflectVoiceContents(getCurrentVoiceContentNumber(part), part, false);
            }
        }
    }

    jobTools->resumeOutputMidi();
    jobTools->changeStatusReflectMultiExecut(false);
    return result;
}

// Writes the multi into data and, for the compare job, each edited voice into the buffer of its
// part. The caller provides an emptied block, since this method does not clear data itself.
unsigned int MixRecallCompare::escapeMixContents(ContSrv::Data* data)
{
    if (data == nullptr)
        return JOB::Result_UnknownError;
    escapeMultiData(data, PartLimit);
    if (eventType != EvtTyp_RecallCompareOfMulti)
        return JOB::Result_Success;
    AdditionalParameterModel* additional = getAddModel();
    for (unsigned short part = 0; part < PartLimit; ++part)
    {
        // The part's buffer is emptied before the test, so a part that is not edited ends up with
        // an empty buffer. Otherwise the edit of an earlier comparison would come back in
        // recallMixContents.
        ContSrv::Data* voice = getCompareBuffer(part, true);
        Block::clear(*voice);
        AdditionalParameterModel::PartNode* node = additional != nullptr ? additional->part(part) : nullptr;
        if (node != nullptr && Record::get(node->param8, ADD::ModeEditCompareIndex) == 1)
            escapeVoiceData(voice, part);
    }
    return JOB::Result_Success;
}

// Counterpart of escapeEditBuffer. It raises the models setting that the escape lowered, and
// returns Result_DoNothing when there is no saved edit.
unsigned int MixRecallCompare::recellEditBuffer(bool restoreMode, bool clearAfter)
{
    changeModelsSetting(true);
    ContSrv::Data* buffer = getCompareBuffer(true);
    jobTools->sendMmsEventPortStopArpeggio(true, nullptr);
    unsigned int result = JOB::Result_DoNothing;
    if (!isEmpty(*buffer))
    {
        unsigned int parts = 0;
        result = recallMixContents(buffer, parts);
        unsigned int mode = 0;
        // The mode lies directly behind the multi data, so it can be read just after a successful
        // recall has moved the position there. If no word can be read, the mode stays as it is.
        if (restoreMode && result == JOB::Result_Success && buffer->read(&mode) == 1)
            setModeEditCompare(getAddModel(), static_cast<unsigned char>(mode));
    }
    // The buffer is emptied after a failed recall as well, so a second recall then finds nothing
    // to do.
    if (clearAfter)
        delCompareBuffer();
    return result;
}

// Saves the edit in the order multi, then mode, which is the order recellEditBuffer reads in.
unsigned int MixRecallCompare::escapeEditBuffer(bool saveMode, bool reflectAfter)
{
    ContSrv::Data* buffer = getCompareBuffer(true);
    // Removes what an earlier escape left, so that the new data starts in an empty block.
    Block::clear(*buffer);
    jobTools->sendMmsEventPortStopArpeggio(true, nullptr);
    unsigned int result = escapeMixContents(buffer);
    if (saveMode)
        (void)buffer->write(static_cast<unsigned int>(modeEditCompare(getAddModel())));
    // The stored multi replaces the live one just when the edit was saved; after a failed save the
    // live edit is not overwritten.
    if (result == JOB::Result_Success && reflectAfter)
        result =
            reflectMultiContents(ContSrv::ContType_MultiTemplate, currentMultiNumber(getAddModel()), false);
    changeModelsSetting(false);
    return result;
}

// With reset the position goes back to the start of the payload. Without it the caller continues
// where the last access ended. The buffer stays owned by this object.
ContSrv::Data* MixRecallCompare::getCompareBuffer(bool reset)
{
    if (reset)
        (void)buffer_->seekPayload(0);
    return buffer_.get();
}

ContSrv::Data* MixRecallCompare::getCompareBuffer(unsigned short part, bool reset)
{
    // The lookup adds an empty entry for a part not seen before, and delCompareBuffer leaves such
    // an entry behind. Both cases get a new buffer here, so the pointer returned is not null.
    std::unique_ptr<ContSrv::Data>& buffer = voiceBuffers_[part];
    if (!buffer)
        buffer = newBuffer();
    if (reset)
        (void)buffer->seekPayload(0);
    return buffer.get();
}

// Empties the multi buffer but keeps the object, so pointers from getCompareBuffer stay usable.
void MixRecallCompare::delCompareBuffer()
{
    Block::clear(*buffer_);
}

// Releases the part's buffer, unlike the multi form, so pointers to it end here. The next
// getCompareBuffer for the part creates a new one.
void MixRecallCompare::delCompareBuffer(unsigned short part)
{
    auto it = voiceBuffers_.find(part);
    if (it != voiceBuffers_.end())
        it->second.reset();
}

bool MixRecallCompare::isEmpty(const ContSrv::Data& buffer)
{
    return buffer.payloadSize() == 0;
}

// --- JobMixRecall ---

JobMixRecall::JobMixRecall(JobTools* tools, unsigned int type) : MixRecallCompare(tools, type) {}
JobMixRecall::~JobMixRecall() = default;

// Takes a copy of the multi and leaves the live one in place, where the base class would load the
// stored multi over it.
unsigned int JobMixRecall::execEscape(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    ContSrv::Data* buffer = getCompareBuffer(true);
    Block::clear(*buffer);
    (void)escapeMixContents(buffer);
    return JOB::Result_Success;
}

// An empty buffer is not an error: nothing changes and success is returned. After a recall the
// buffer is not emptied here, unlike in the base class.
unsigned int JobMixRecall::execRecall(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    ContSrv::Data* buffer = getCompareBuffer(true);
    if (isEmpty(*buffer))
        return JOB::Result_Success;
    unsigned int parts = 0;
    (void)recallMixContents(buffer, parts);
    // The recalled data differs from a plain load of stored content, so the multi is marked as
    // edited before the change message is sent.
    jobTools->setEditFlagToMulti();
    (void)jobTools->sendSysExGeneralOperateChangeMulti();
    return JOB::Result_Success;
}

// --- MultiTryComparison ---

MultiTryComparison::MultiTryComparison(JobTools* tools, unsigned int type) : MixRecallCompare(tools, type) {}
MultiTryComparison::~MultiTryComparison() = default;

// Reads the number of the multi to try and hands the selection on as a function. The state of the
// try comparison is read from the model first, because trySelect needs it along with active_.
unsigned int MultiTryComparison::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t number = 0;
    if (!argument->readU8(number))
        return JOB::Result_ArgumentError;
    AdditionalParameterModel* additional = getAddModel();
    if (additional == nullptr)
        return JOB::Result_UnknownError;
    unsigned char trying = 0;
    (void)additional->multi.tryComparison.get(trying, false);
    return CompareBrackets::trySelect(*this, active_, trying, argument, reply,
                                      [&] {
                                          // The number goes into the program number cell; the
                                          // current number is not touched here, so endTry can
                                          // return to it.
                                          Record::set(additional->multi.param8, MultiProgramNumber,
                                                      static_cast<unsigned char>(number), true);
                                      });
}

// Saves the live multi when a try begins. Outside the multi state there is nothing to save and
// success is returned.
unsigned int MultiTryComparison::execEscape(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return CompareBrackets::beginTry(*this, active_,
                                     [this](ContSrv::Data& buffer)
                                     {
                                         // A buffer that still holds an edit keeps it.
                                         if (isStateMulti() && isEmpty(buffer))
                                             return escapeMixContents(&buffer);
                                         return JOB::Result_Success;
                                     });
}

// Ends a try by going back to the current multi, then laying the saved edit over it. The order
// matters, since the number would otherwise be set after the edit is back. With an empty buffer
// just the number is restored.
unsigned int MultiTryComparison::execRecall(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return CompareBrackets::endTry(*this, active_,
                                   [this](ContSrv::Data& buffer)
                                   {
                                       unsigned int result = JOB::Result_Success;
                                       if (isStateMulti())
                                       {
                                           (void)jobTools->setCurrentMultiNumber(
                                               currentMultiNumber(getAddModel()));
                                           if (!isEmpty(buffer))
                                           {
                                               unsigned int parts = 0;
                                               result = recallMixContents(&buffer, parts);
                                           }
                                       }
                                       return result;
                                   });
}

// --- MultiTryComparisonOfVoiceCtgrySrch ---

MultiTryComparisonOfVoiceCtgrySrch::MultiTryComparisonOfVoiceCtgrySrch(JobTools* tools, unsigned int type)
    : VoiceTryComparisonOfCtgrySrch(tools, type)
{
}
MultiTryComparisonOfVoiceCtgrySrch::~MultiTryComparisonOfVoiceCtgrySrch() = default;

// Sets a part to a voice found by the search and loads that voice. The argument holds MSB, LSB and
// program as bytes and then the part as 16 bits; part 15 is accepted and 16 is refused.
unsigned int MultiTryComparisonOfVoiceCtgrySrch::execEvent(EvtSrv::MemoryHolder* argument,
                                                           EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t msb = 0;
    std::uint8_t lsb = 0;
    std::uint8_t program = 0;
    std::uint16_t part = 0;
    // A part past the multi's sixteen is refused before any model is touched.
    if (!argument->readU8(msb) || !argument->readU8(lsb) || !argument->readU8(program) ||
        !argument->readU16(part) || part >= PartLimit)
        return JOB::Result_ArgumentError;
    MultiParameterModel::PartNode* node = Nodes::multiPart(getMltModel(), part);
    if (node == nullptr || jobTools == nullptr)
        return JOB::Result_ArgumentError;
    // Three cells change one after another, and a reaction to each would see a mixed bank and
    // program. Program changes are therefore off for the part until the writes are done, and the
    // one load is asked for explicitly at the end.
    jobTools->enableProgramChangeFromParamUpdate(part, false);
    jobTools->suspendOutputMidi(GroupId_Request);
    Record::set(node->voice, MultiJobLeaf::PartBankMsb, static_cast<unsigned char>(msb), true);
    Record::set(node->voice, MultiJobLeaf::PartBankLsb, static_cast<unsigned char>(lsb), true);
    Record::set(node->voice, PartProgram, static_cast<unsigned char>(program), true);
    jobTools->setEditFlagToMulti();
    jobTools->resumeOutputMidi();
    // Switched on again after MIDI output resumes and before the voice is loaded.
    jobTools->enableProgramChangeFromParamUpdate(part, true);
    return reflectVoiceContents(JobTools::getVoiceContentNumber(msb, lsb, program), part, true);
}

// Remembers the part's bank, program and the edit mode in members. There is one set of them, so a
// second call for another part replaces the first, and recellBankProgramNumber relies on this call
// having come before.
unsigned int MultiTryComparisonOfVoiceCtgrySrch::escapeBankProgramNumber(unsigned short part)
{
    MultiParameterModel::PartNode* node = part < PartLimit ? Nodes::multiPart(getMltModel(), part) : nullptr;
    if (node == nullptr)
        return JOB::Result_ArgumentError;
    savedMsb_ = Record::get(node->voice, MultiJobLeaf::PartBankMsb);
    savedLsb_ = Record::get(node->voice, MultiJobLeaf::PartBankLsb);
    savedProgram_ = Record::get(node->voice, PartProgram);
    savedMode_ = modeEditCompare(getAddModel());
    return JOB::Result_Success;
}

// Writes the remembered bank and program back. With reload true the part reacts to these writes as
// to a program change; with false the reaction is off and a copy message is sent for the part
// instead.
unsigned int MultiTryComparisonOfVoiceCtgrySrch::recellBankProgramNumber(unsigned short part, bool reload)
{
    MultiParameterModel::PartNode* node = part < PartLimit ? Nodes::multiPart(getMltModel(), part) : nullptr;
    if (node == nullptr || jobTools == nullptr)
        return JOB::Result_ArgumentError;
    // The flag is used directly as the switch, and the part is always switched on again below.
    jobTools->enableProgramChangeFromParamUpdate(part, reload);
    jobTools->suspendOutputMidi(isStateMulti() ? GroupId_Request : GroupId_Job);
    Record::set(node->voice, MultiJobLeaf::PartBankMsb, savedMsb_, true);
    Record::set(node->voice, MultiJobLeaf::PartBankLsb, savedLsb_, true);
    Record::set(node->voice, PartProgram, savedProgram_, true);
    if (!reload)
        (void)jobTools->sendSysExGeneralOperateCopyMixVoice(static_cast<unsigned char>(part));
    jobTools->resumeOutputMidi();
    jobTools->enableProgramChangeFromParamUpdate(part, true);
    // The edit mode is restored last, so it ends with the remembered value even if the writes
    // above affected it.
    setModeEditCompare(getAddModel(), savedMode_);
    return JOB::Result_Success;
}

// Reports success without doing anything: this class keeps the bank and program numbers, not a
// copy of the edit.
unsigned int MultiTryComparisonOfVoiceCtgrySrch::enableEscapeEditToRecallBuffer(bool)
{
    return JOB::Result_Success;
}

// Leaves the given block untouched, so callers must not expect voice data in it after the success
// returned here.
unsigned int MultiTryComparisonOfVoiceCtgrySrch::copyEditToRecallBuffer(ContSrv::Data*, unsigned short)
{
    return JOB::Result_Success;
}

} // namespace CMA
