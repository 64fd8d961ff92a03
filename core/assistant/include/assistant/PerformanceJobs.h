#pragma once
// The performance jobs: a performance is a multi of four parts stored as content of type 3 in the user banks
// 3F/40 to 3F/43 (content number ((LSB - 0x40) << 7) + number). The jobs load, initialise and store it, bring
// back the edits a load went over, copy parts and effect settings into it, try other performances against
// it, and drop voices found by category into its parts.
//
// The compare buffers hold a multi record of four parts (the layout of jobs/MultiReflectJobs.h), for some
// jobs followed by one u32: the saved additional "Mode Edit/Compare".
//
// Threads: none of their own; they run on the assistant's job thread, one event at a time.

#include <map>
#include <memory>
#include <string>

#include "cma/MultiModel.h"
#include "cma/cma_export.h"
#include "contsrv/ContentTypes.h"
#include "jobs/MultiReflectJobs.h"
#include "jobs/MultiStoreJobs.h"
#include "message/EventTypes.h"
#include "modelsrv/ModelUpdater.h"

namespace ContSrv
{
class Data;
}

namespace CMA
{

// PerformanceReflect (0x24): u8 bank MSB, u8 bank LSB, u8 number; Performance only. A performance that
// cannot be opened leaves the initial one ("InitializedPerform"). The load saves no edits and turns no
// switch off.
class CMA_EXPORT PerformanceReflect : public MultiReflect
{
public:
    explicit PerformanceReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfPerf);
    ~PerformanceReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    using MultiReflect::postReflect;
    using MultiReflect::preReflect;
    unsigned int preReflect(bool full) override;
    unsigned int postReflect(bool full) override;
    unsigned int initialize() override;
};

// PerformanceCommonReflect (0x30): u8 MSB, u8 LSB, u8 number, u8 (not used). The common block only.
class CMA_EXPORT PerformanceCommonReflect : public MultiReflect
{
public:
    explicit PerformanceCommonReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfPerfCommonBlock);
    ~PerformanceCommonReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int initialize() override;
    unsigned int reflect(ContSrv::_ContType type, unsigned int number, bool full);
};

// PerformancePartReflect (0x31): u8 part, u8 (not used). Parts 0 to 3 reload the part's voice; 16 releases
// a held-back mode change to Performance (outside a comparison); any other: JOB::Result_ArgumentError.
class CMA_EXPORT PerformancePartReflect : public MultiReflect
{
public:
    explicit PerformancePartReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfPerfPartBlock);
    ~PerformancePartReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int reflect(unsigned char part);
};

// JobPerformanceInit (0xA0): seven u8 flags: all, common, parts 1 to 4, audio.
class CMA_EXPORT JobPerformanceInit : public MultiInitBase
{
public:
    explicit JobPerformanceInit(JobTools* tools, unsigned int type = EvtTyp_JobPerfInit);
    ~JobPerformanceInit() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int initPerformance(bool all, bool common, bool part1, bool part2, bool part3, bool part4,
                                 bool audio);
    // Leaves 0 to 57 at their initial values, but "Part Switch" is on for part 0 only.
    void initPartBlockParam8(unsigned short part, MultiParameterModel::PartNode& node, bool force) override;
    // "InitializedPerform".
    std::string getCommonDefaultName() override;
};

// JobPerformanceStore (0x13): u8 MSB, u8 LSB, u8 number, u8 select. Stores the live performance into a user
// bank; on success the edit flag is cleared and the performance node follows the stored number (with select
// also "Program Number"). A failed store changes neither.
class CMA_EXPORT JobPerformanceStore : public MultiStoreBase
{
public:
    explicit JobPerformanceStore(JobTools* tools, unsigned int type = EvtTyp_JobPerformanceStore);
    ~JobPerformanceStore() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
};

// PerformanceRecallCompare (0x38): the compare buffer and its operations; operation 3 saves the edit and
// shows the stored performance, operation 2 brings the edit back.
class CMA_EXPORT PerformanceRecallCompare : public PerformanceReflect
{
public:
    explicit PerformanceRecallCompare(JobTools* tools, unsigned int type = EvtTyp_RecallCompareOfPerf);
    ~PerformanceRecallCompare() override;

    unsigned int execOther(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                           unsigned char operation) override;
    virtual unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply);
    virtual unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply);

    // Saves the live performance (withMode: and its "Mode Edit/Compare"); with reflectStored the stored
    // version of the current user performance is loaded. The models are locked afterwards.
    unsigned int escapeEditBuffer(bool withMode, bool reflectStored);
    // Unlocks the models and recalls the saved performance (withMode: and its "Mode Edit/Compare");
    // JOB::Result_DoNothing for an empty buffer. With clear the buffer is emptied.
    unsigned int recellEditBuffer(bool withMode, bool clear);
    // A saved record into the live performance and each loaded part's voice reloaded.
    unsigned int recallPerformanceContents(ContSrv::Data* data);
    unsigned int recallPerformanceContents(ContSrv::Data* data, unsigned int& partCount);
    unsigned int escapePerformanceContents(ContSrv::Data* data);

    ContSrv::Data* getCompareBuffer(bool rewind);
    void delCompareBuffer();
    static bool isEmpty(const ContSrv::Data& buffer);

private:
    std::unique_ptr<ContSrv::Data> buffer_;
};

// JobPerformanceRecall (0xA1): the edit recall of performances. Operation 1 (u8 on, Performance only)
// enables it; operation 3 saves the edit, operation 2 recalls it (and keeps it).
class CMA_EXPORT JobPerformanceRecall : public PerformanceRecallCompare
{
public:
    explicit JobPerformanceRecall(JobTools* tools, unsigned int type = EvtTyp_JobPerfRecall);
    ~JobPerformanceRecall() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    void setRecallBuffer(const ContSrv::Data& data);
    ContSrv::Data* getRecallBuffer(bool rewind) { return getCompareBuffer(rewind); }
    bool isEnabled() const { return enabled_; }

private:
    bool enabled_ = true;
};

// The bracket the two performance copy jobs share: operation 3 saves the performance and locks the models,
// every copy starts again from the saved performance, operation 2 brings it back.
class CMA_EXPORT PerformanceCopyBase : public PerformanceRecallCompare
{
public:
    PerformanceCopyBase(JobTools* tools, unsigned int type);
    ~PerformanceCopyBase() override;

    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    bool isCompareActive() const { return compareActive_; }

protected:
    template <class Copy> unsigned int inBracket(Copy copy);

private:
    bool compareActive_ = false;
};

// JobPerformanceCopyPart (0xA2): u8 from current, u8 MSB, u8 LSB, u8 number, u8 source, u8 destination.
// Codes: 0 the common block, 1 to 4 parts 0 to 3, 5 the A/D input part, 6 the second input part.
class CMA_EXPORT JobPerformanceCopyPart : public PerformanceCopyBase
{
public:
    explicit JobPerformanceCopyPart(JobTools* tools, unsigned int type = EvtTyp_JobPerfCopy_Part);
    ~JobPerformanceCopyPart() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execCopyPart(bool fromCurrent, unsigned char msb, unsigned char lsb, unsigned char number,
                              unsigned char source, unsigned char destination);
};

// JobPerformanceCopyVoice (0xA3): u8 MSB, u8 LSB, u8 program, then the flags chorus, reverb, master effect,
// master EQ. A stored voice's reverb and chorus, the system's master EQ and master effect.
class CMA_EXPORT JobPerformanceCopyVoice : public PerformanceCopyBase
{
public:
    explicit JobPerformanceCopyVoice(JobTools* tools, unsigned int type = EvtTyp_JobPerfCopy_Voice);
    ~JobPerformanceCopyVoice() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execCopyVoice(unsigned char msb, unsigned char lsb, unsigned char program, bool chorus,
                               bool reverb, bool masterEffect, bool masterEq);
};

// PerfTryComparison (0x3B): operation 3 begins a try (the edited performance and its numbers saved, models
// locked, compare state flag set), operation 1 (u8 MSB, u8 LSB, u8 number) selects a performance, operation
// 2 ends the try.
class CMA_EXPORT PerfTryComparison : public PerformanceRecallCompare
{
public:
    explicit PerfTryComparison(JobTools* tools, unsigned int type = EvtTyp_TryComparisonOfPerf);
    ~PerfTryComparison() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int recellBankProgramNumber(bool load);
    virtual unsigned int escapeBankProgramNumber();

    bool isActive() const { return active_; }

private:
    bool active_ = false;
    unsigned char savedMsb_ = 0xFF;
    unsigned char savedLsb_ = 0xFF;
    unsigned char savedNumber_ = 0xFF;
};

// PerfTryComparisonOfCtgrySrch (0x3D): brackets a performance category search. Begin: u8 flag (save an
// edited performance); end: u8 a, u8 b. Its sub-receiver is the registered JobPerformanceRecall.
class CMA_EXPORT PerfTryComparisonOfCtgrySrch : public PerformanceRecallCompare
{
public:
    explicit PerfTryComparisonOfCtgrySrch(JobTools* tools,
                                          unsigned int type = EvtTyp_TryComparisonOfPerfCtgrySrch);
    ~PerfTryComparisonOfCtgrySrch() override;

    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int recellBankProgramNumber(bool load);
    virtual unsigned int escapeBankProgramNumber();
    virtual unsigned int enableEscapeEditToRecallBuffer(bool on);
    virtual unsigned int copyEditToRecallBuffer(ContSrv::Data* data);

private:
    unsigned char savedMsb_ = 0x3F;
    unsigned char savedLsb_ = 0x40;
    unsigned char savedNumber_ = 0;
};

// PerfTryComparisonOfVoiceCtgrySrch (0x3E): a voice category search into a performance part. Search types:
// 0 replace, 1 layer, 2 split, 3 drum assign; origins: 1 Voice, 2 Performance. Begin (operation 3): u8
// flag, u8 part, u8 type, u8 origin, u8 target; try (operation 1): u8 MSB, u8 LSB, u8 program, u8 split
// point, u8 split side; end (operation 2): u8 a (1 cancels), u8 b (restore). Performance only; the end
// removes the split updater before it looks at the state.
class CMA_EXPORT PerfTryComparisonOfVoiceCtgrySrch : public PerformanceRecallCompare
{
public:
    // Keeps the partner of a split on the side opposite the target's "Split Hi/Lo".
    class CMA_EXPORT SplitHiLoUpdater : public ModelSrv::ModelUpdater<unsigned char>
    {
    public:
        SplitHiLoUpdater(ModelSrv::ModelParameters<unsigned char>* partner, JobTools* tools);
        ~SplitHiLoUpdater() override;
        void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
        using ModelSrv::ModelUpdater<unsigned char>::update;

    private:
        ModelSrv::ModelParameters<unsigned char>* partner_;
        JobTools* tools_;
    };

    explicit PerfTryComparisonOfVoiceCtgrySrch(JobTools* tools,
                                               unsigned int type = EvtTyp_TryComparisonOfPerfVceCtgrySrch);
    ~PerfTryComparisonOfVoiceCtgrySrch() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    virtual unsigned int recellBankProgramNumber(unsigned short part, bool load);
    virtual unsigned int escapeBankProgramNumber(unsigned short part);

    using PerformanceRecallCompare::delCompareBuffer;
    using PerformanceRecallCompare::getCompareBuffer;
    // The part's voice buffer, made on first use.
    ContSrv::Data* getCompareBuffer(unsigned short part, bool rewind);
    void delCompareBuffer(unsigned short part);
    unsigned int recallVoiceContents(ContSrv::Data* data, unsigned short part);
    void escapeVoiceContents(ContSrv::Data* data, unsigned short part) { escapeVoiceData(data, part); }

    unsigned char getTargetPart() const { return target_; }
    unsigned char getSearchType() const { return searchType_; }
    bool hasSplitUpdater() const { return splitUpdater_ != nullptr; }

private:
    void initTypeLayerFromStatePerf();
    void initTypeSplitFromStatePerf(unsigned char& partner);
    void initTypeAutoDrumFromStatePerf();
    void initTypeLayerFromStateVoice();
    void initTypeSplitFromStateVoice(unsigned char& partner);
    void initTypeAutoDrumFromStateVoice();
    // The free part of the Performance-state initialisers; answers whether the part's own switch was on.
    void initFromStatePerf(bool drum, bool split, unsigned char* partner);
    void initFromStateVoice(bool drum);
    void removeSplitUpdater();

    unsigned char savedPerfMsb_ = 0x3F;
    unsigned char savedPerfLsb_ = 0x40;
    unsigned char savedPerfNumber_ = 0;
    unsigned char savedVoiceMsb_ = 0x3F;
    unsigned char savedVoiceLsb_ = 0;
    unsigned char savedVoiceProgram_ = 0;
    unsigned char part_ = 0;
    unsigned char target_ = 0;
    unsigned char searchType_ = 0;
    unsigned char origin_ = 0;
    // Subscribed to the target part's leaves between a split begin and the end; owned here.
    SplitHiLoUpdater* splitUpdater_ = nullptr;
    ModelSrv::ModelParameters<unsigned char>* splitWatched_ = nullptr;
    std::map<unsigned short, std::unique_ptr<ContSrv::Data>> voiceBuffers_;
};

} // namespace CMA
