#pragma once
// Comparing and trying multis: the live multi (for the compare job also the part voices under edit) is
// saved into a buffer ("escape", operation 3), the models are changed or locked, and later the buffer is put
// back ("recall", operation 2). The buffer holds a multi record (the layout of MultiReflectJobs.h),
// optionally followed by one u32: a saved "Mode Edit/Compare".

#include <map>
#include <memory>

#include "cma/cma_export.h"
#include "jobs/MultiReflectJobs.h"
#include "jobs/VoiceCompareJobs.h"
#include "message/EventTypes.h"

namespace ContSrv
{
class Data;
}

namespace CMA
{

// MixRecallCompare (event 0x36, the compare job): operation 1 is the multi reflect; operation 3 saves the
// edit (with the part voices under edit), shows the stored multi and locks the models; operation 2 puts the
// edit back and unlocks them. Neither touches the compare state flag.
class CMA_EXPORT MixRecallCompare : public MultiReflect
{
public:
    explicit MixRecallCompare(JobTools* tools, unsigned int type = EvtTyp_RecallCompareOfMulti);
    ~MixRecallCompare() override;

    // No argument record: JOB::Result_NoneArgumentBufferError; 2 execRecall, 3 execEscape; any other
    // operation JOB::Result_ArgumentError.
    unsigned int execOther(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                           unsigned char operation) override;
    virtual unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply);
    virtual unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply);

    // A saved multi back into the live models, with MIDI output held and the insertion and arpeggio switches
    // off. The compare job puts a part's saved voice back where one was saved; every other part (and every
    // part for the other jobs) reloads its current voice from content.
    unsigned int recallMixContents(ContSrv::Data* data, unsigned int& partCount);
    // The live multi (16 parts) appended to data; the compare job also saves each part's voice under edit
    // into the part's buffer and empties the others.
    unsigned int escapeMixContents(ContSrv::Data* data);
    // Unlocks the models and, when the buffer holds an edit, recalls it (with restoreMode also the saved
    // "Mode Edit/Compare"); with clearAfter the buffer is emptied. JOB::Result_DoNothing for an empty
    // buffer.
    unsigned int recellEditBuffer(bool restoreMode, bool clearAfter);
    // Saves the edit into the buffer (with saveMode its "Mode Edit/Compare" behind it); with reflectAfter
    // the stored version of the multi in use is loaded. The models are locked afterwards in every case.
    unsigned int escapeEditBuffer(bool saveMode, bool reflectAfter);

    // The multi buffer, with reset rewound to its payload.
    ContSrv::Data* getCompareBuffer(bool reset);
    // The part's voice buffer, made on first use.
    ContSrv::Data* getCompareBuffer(unsigned short part, bool reset);
    // Empties the multi buffer.
    void delCompareBuffer();
    // Deletes the part's voice buffer.
    void delCompareBuffer(unsigned short part);
    // The buffer holds nothing behind its header.
    static bool isEmpty(const ContSrv::Data& buffer);

private:
    std::unique_ptr<ContSrv::Data> buffer_;
    std::map<unsigned short, std::unique_ptr<ContSrv::Data>> voiceBuffers_;
};

// JobMixRecall (event 0x91): keeps the multi edit across reflects and mode changes. Operation 3 saves the
// edit (the models stay unlocked); operation 2 recalls it, marks the multi edited and tells the instrument,
// and keeps it for the next operation 2.
class CMA_EXPORT JobMixRecall : public MixRecallCompare
{
public:
    explicit JobMixRecall(JobTools* tools, unsigned int type = EvtTyp_JobMixRecall);
    ~JobMixRecall() override;

    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
};

// MultiTryComparison (event 0x39): operation 3 begins a try (the edit saved in multi state, models locked,
// compare state flag set), operation 1 (u8 multi number) selects a multi through the additional "Program
// Number", operation 2 ends the try (current number restored, the edit back, models unlocked, flag clear).
// Operation 1 while the additional multi's "Try Comparison" is 1 begins the try first.
class CMA_EXPORT MultiTryComparison : public MixRecallCompare
{
public:
    explicit MultiTryComparison(JobTools* tools, unsigned int type = EvtTyp_TryComparisonOfMulti);
    ~MultiTryComparison() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    bool isActive() const { return active_; }

private:
    bool active_ = false;
};

// MultiTryComparisonOfVoiceCtgrySrch (event 0x3F): a voice category search for one multi part (0 to 15;
// any other part is refused before a model is touched). Operation 1: u8 bank MSB, u8 bank LSB, u8 program,
// u16 part: the part plays the voice found. Operations 2 and 3 are the base's; ending without restore keeps
// the voice found and saves no edit.
class CMA_EXPORT MultiTryComparisonOfVoiceCtgrySrch : public VoiceTryComparisonOfCtgrySrch
{
public:
    explicit MultiTryComparisonOfVoiceCtgrySrch(JobTools* tools,
                                                unsigned int type = EvtTyp_TryComparisonOfMultiVceCtgrySrch);
    ~MultiTryComparisonOfVoiceCtgrySrch() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    // The saved bank and program back into the part (reload: with the program change on, so the voice is
    // loaded; otherwise the instrument is told to copy the part's voice) and the saved "Mode
    // Edit/Compare".
    unsigned int recellBankProgramNumber(unsigned short part, bool reload) override;
    unsigned int escapeBankProgramNumber(unsigned short part) override;
    unsigned int enableEscapeEditToRecallBuffer(bool on) override;
    unsigned int copyEditToRecallBuffer(ContSrv::Data* data, unsigned short part) override;

private:
    unsigned char savedMsb_ = 0x3F;
    unsigned char savedLsb_ = 0;
    unsigned char savedProgram_ = 0;
    unsigned char savedMode_ = 0;
};

} // namespace CMA
