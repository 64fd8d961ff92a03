// Trying other performances against the one being edited, and the bracket of a performance category search.
#include <cstdint>

#include "PerformanceLeaves.h"
#include "assistant/PerformanceJobs.h"
#include "cma/AdditionalModel.h"
#include "contsrv/Data.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/CompareBrackets.h"
#include "jobs/CompareDispatch.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/MultiLeaves.h"
#include "jobs/NodeRecord.h"
#include "message/JobResult.h"

namespace CMA
{

namespace performance_compare_jobs
{

void setPerf(AdditionalParameterModel& additional, unsigned short leaf, unsigned char value, bool force)
{
    Record::set(additional.performance.param8, leaf, value, force);
}

unsigned char getPerf(AdditionalParameterModel& additional, unsigned short leaf)
{
    return Record::get(additional.performance.param8, leaf);
}

// The performance's bank and current number, kept while others are tried.
unsigned int saveNumbers(AdditionalParameterModel* additional, unsigned char& msb, unsigned char& lsb,
                         unsigned char& number)
{
    // With no model the three outputs stay untouched, so a caller that drops the result keeps the
    // numbers it saved earlier.
    if (additional == nullptr)
        return JOB::Result_UnknownError;
    msb = getPerf(*additional, ADD::BankLeaf::Msb);
    lsb = getPerf(*additional, ADD::BankLeaf::Lsb);
    // The number comes from Current, not from Program. The recall later writes it to either leaf,
    // depending on whether the performance is to be loaded again.
    number = getPerf(*additional, ADD::BankLeaf::Current);
    return JOB::Result_Success;
}

} // namespace performance_compare_jobs

// --- PerfTryComparison ---

PerfTryComparison::PerfTryComparison(JobTools* tools, unsigned int type)
    : PerformanceRecallCompare(tools, type)
{
}
PerfTryComparison::~PerfTryComparison() = default;

// Tries the performance named by three bytes: bank msb, bank lsb and number. The model writes are
// passed to the bracket as a callback, so they happen only when CompareBrackets::trySelect calls
// it.
unsigned int PerfTryComparison::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t msb = 0;
    std::uint8_t lsb = 0;
    std::uint8_t number = 0;
    // All three bytes are read before the model is touched, so a short argument leaves bank and
    // program as they were.
    if (!argument->readU8(msb) || !argument->readU8(lsb) || !argument->readU8(number))
        return JOB::Result_ArgumentError;
    AdditionalParameterModel* additional = getAddModel();
    if (additional == nullptr)
        return JOB::Result_UnknownError;
    // The result of get is dropped, so this 0 is what the bracket receives if get does not write a
    // value.
    unsigned char trying = 0;
    (void)additional->performance.tryComparison.get(trying, false);
    return CompareBrackets::trySelect(
        *this, active_, trying, argument, reply,
        [&]
        {
            // The bank goes in before the program, so whatever reacts to Program finds the new
            // bank already in place.
            performance_compare_jobs::setPerf(*additional, ADD::BankLeaf::Msb, msb, true);
            performance_compare_jobs::setPerf(*additional, ADD::BankLeaf::Lsb, lsb, true);
            performance_compare_jobs::setPerf(*additional, ADD::BankLeaf::Program, number, true);
        });
}

// Opens the try. The contents are saved only in the performance state and only into an empty
// buffer, while the bank and number are saved whenever the callback runs. An edit saved by an
// earlier escape therefore survives, although savedNumber_ may be refreshed.
unsigned int PerfTryComparison::execEscape(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return CompareBrackets::beginTry(*this, active_,
                                     [this](ContSrv::Data& buffer)
                                     {
                                         // A buffer that still holds an edit keeps it.
                                         if (isStatePerformance() && isEmpty(buffer))
                                             escapeMultiData(&buffer, PerfLeaf::PerformancePartSum);
                                         (void)escapeBankProgramNumber();
                                         return JOB::Result_Success;
                                     });
}

// Closes the try in one of two ways. With an empty buffer no edit was saved, so the performance is
// loaded again through its number. With a filled buffer such a load would get in the way of the
// edit, so only the numbers go back and the buffer supplies the contents.
unsigned int PerfTryComparison::execRecall(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return CompareBrackets::endTry(
        *this, active_,
        [this](ContSrv::Data& buffer)
        {
            AdditionalParameterModel* additional = getAddModel();
            // Current is read for setCurrentMultiNumber before recellBankProgramNumber can
            // overwrite it, so keep that order.
            if (!isStatePerformance() || additional == nullptr)
                return JOB::Result_Success;
            (void)jobTools->setCurrentMultiNumber(
                performance_compare_jobs::getPerf(*additional, ADD::BankLeaf::Current));
            if (isEmpty(buffer))
            {
                (void)recellBankProgramNumber(true);
                return JOB::Result_Success;
            }
            (void)recellBankProgramNumber(false);
            // Only this path can make the callback report something other than success, for
            // example when the saved record is refused.
            return recallPerformanceContents(&buffer);
        });
}

// Writes the saved bank and number back. With savedNumber_ at 5, load true puts 5 into Program
// with performance changes enabled, and load false puts 5 into Current with them held off.
unsigned int PerfTryComparison::recellBankProgramNumber(bool load)
{
    AdditionalParameterModel* additional = getAddModel();
    if (additional == nullptr)
        return JOB::Result_UnknownError;
    // Both switches are set before the first write and end as true whatever they were before. A
    // return added in between would leave the number correction off, and a caller that holds
    // either switch off loses that here.
    jobTools->enableCurrentNumberParamCorrect(false);
    jobTools->enablePerfChangeFromParamUpdate(load);
    performance_compare_jobs::setPerf(*additional, ADD::BankLeaf::Msb, savedMsb_, true);
    performance_compare_jobs::setPerf(*additional, ADD::BankLeaf::Lsb, savedLsb_, true);
    if (load)
        performance_compare_jobs::setPerf(*additional, ADD::BankLeaf::Program, savedNumber_, true);
    else
        performance_compare_jobs::setPerf(*additional, ADD::BankLeaf::Current, savedNumber_, false);
    jobTools->enablePerfChangeFromParamUpdate(true);
    jobTools->enableCurrentNumberParamCorrect(true);
    return JOB::Result_Success;
}

unsigned int PerfTryComparison::escapeBankProgramNumber()
{
    return performance_compare_jobs::saveNumbers(getAddModel(), savedMsb_, savedLsb_, savedNumber_);
}

// --- PerfTryComparisonOfCtgrySrch ---

PerfTryComparisonOfCtgrySrch::PerfTryComparisonOfCtgrySrch(JobTools* tools, unsigned int type)
    : PerformanceRecallCompare(tools, type)
{
}
PerfTryComparisonOfCtgrySrch::~PerfTryComparisonOfCtgrySrch() = default;

// Opens the search bracket. The edit is saved only if the flag byte is nonzero and
// ModeEditCompareIndex is 1. The numbers are saved either way, and the edit recall is asked to
// switch off until execRecall.
unsigned int PerfTryComparisonOfCtgrySrch::execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    ContSrv::Data* buffer = getCompareBuffer(true);
    std::uint8_t flag = 0;
    if (!argument->readU8(flag))
        return JOB::Result_ArgumentError;
    AdditionalParameterModel* additional = getAddModel();
    if (flag != 0 && additional != nullptr &&
        Record::get(additional->common.param8, ADD::ModeEditCompareIndex) == 1)
    {
        // Getting the buffer only rewinds it, so old contents must be cleared before the new save.
        Block::clear(*buffer);
        escapeMultiData(buffer, PerfLeaf::PerformancePartSum);
    }
    (void)escapeBankProgramNumber();
    (void)enableEscapeEditToRecallBuffer(false);
    return JOB::Result_Success;
}

// Closes the search by two bytes. With a at 0 the performance found stays. With a and b both
// nonzero and an edit saved, that edit comes back. In the other cases, such as a 1 and b 0, the
// saved performance is loaded by number and any saved edit is dropped.
unsigned int PerfTryComparisonOfCtgrySrch::execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    ContSrv::Data* buffer = getCompareBuffer(true);
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    if (!argument->readU8(a) || !argument->readU8(b))
        return JOB::Result_ArgumentError;
    if (a == 0)
    {
        // The performance found stays; the saved edit goes to the edit recall.
        if (!isEmpty(*buffer))
            (void)copyEditToRecallBuffer(buffer);
    }
    else if (b != 0 && !isEmpty(*buffer))
    {
        (void)recellBankProgramNumber(false);
        (void)recallPerformanceContents(buffer);
        // The restored contents are an unsaved edit, so the edit flag is raised again. The reload
        // below has no edit to mark.
        jobTools->setEditFlagToMulti();
    }
    else
    {
        (void)recellBankProgramNumber(true);
    }
    (void)enableEscapeEditToRecallBuffer(true);
    // Emptied only after the branches have used it. The next escape may save no edit and would
    // then leave old contents in place for its recall to find.
    delCompareBuffer();
    return JOB::Result_Success;
}

// Works like the method of the same name in PerfTryComparison, but leaves the number correction
// alone and also forces the write to Current.
unsigned int PerfTryComparisonOfCtgrySrch::recellBankProgramNumber(bool load)
{
    AdditionalParameterModel* additional = getAddModel();
    if (additional == nullptr)
        return JOB::Result_UnknownError;
    jobTools->enablePerfChangeFromParamUpdate(load);
    performance_compare_jobs::setPerf(*additional, ADD::BankLeaf::Msb, savedMsb_, true);
    performance_compare_jobs::setPerf(*additional, ADD::BankLeaf::Lsb, savedLsb_, true);
    performance_compare_jobs::setPerf(*additional, load ? ADD::BankLeaf::Program : ADD::BankLeaf::Current,
                                      savedNumber_, true);
    jobTools->enablePerfChangeFromParamUpdate(true);
    return JOB::Result_Success;
}

unsigned int PerfTryComparisonOfCtgrySrch::escapeBankProgramNumber()
{
    return performance_compare_jobs::saveNumbers(getAddModel(), savedMsb_, savedLsb_, savedNumber_);
}

// While its enabled_ is false, JobPerformanceRecall refuses both escape and recall, which keeps
// its saved edit unchanged by those two calls.
unsigned int PerfTryComparisonOfCtgrySrch::enableEscapeEditToRecallBuffer(bool on)
{
    CompareDispatch::switchRecall(getSubReceiver(EvtTyp_JobPerfRecall), on);
    return JOB::Result_Success;
}

// setRecallBuffer copies the data, so execRecall may empty its own buffer afterwards. If the
// receiver is absent or of another type the cast gives null, nothing is copied, and the answer is
// still success.
unsigned int PerfTryComparisonOfCtgrySrch::copyEditToRecallBuffer(ContSrv::Data* data)
{
    auto* recall = dynamic_cast<JobPerformanceRecall*>(getSubReceiver(EvtTyp_JobPerfRecall));
    if (recall != nullptr && data != nullptr)
        recall->setRecallBuffer(*data);
    return JOB::Result_Success;
}

} // namespace CMA
