#pragma once
// Voice comparisons, category search and edit recall: each parks a voice record in a buffer of its own and
// restores it later. Operation 3 (escape) begins, operation 2 (recall) ends; operation 1 is the job's event.

#include <map>
#include <memory>

#include "jobs/VoiceJobs.h"
#include "message/EventTypes.h"

namespace CMA
{

// VoiceRecallCompare (event 0x37): buffers keyed by part. Begin escapes the part's voice and loads its stored
// version; end restores the escaped voice. The part is 0 to 15: any other answers JOB::Result_ArgumentError.
class CMA_EXPORT VoiceRecallCompare : public VoiceReflect
{
public:
    explicit VoiceRecallCompare(JobTools* tools, unsigned int type = EvtTyp_RecallCompareOfVoice);
    ~VoiceRecallCompare() override;

    unsigned int execOther(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                           unsigned char operation) override;
    virtual unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply);
    virtual unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply);
    // On: the part's voice, the multi, the arpeggio and the additional voice node take writes again. Off: in
    // Voice the voice, the additional voice node, the multi and the arpeggio drop writes; elsewhere the voice
    // and the part's three voice-select leaves of the multi.
    virtual void changeModelsSetting(bool enable, unsigned short part);

    // The key's buffer (capacity 992, write mode, byte-order mark 2), made when missing; with rewind its
    // offset goes to the start of its payload.
    ContSrv::Data* getCompareBuffer(unsigned short key, bool rewind);
    void delCompareBuffer(unsigned short key);
    static bool isEmpty(const ContSrv::Data& buffer);

    // Restores a record into the part under group id 40, with its waveforms.
    unsigned int recallVoiceContents(ContSrv::Data* data, unsigned short part);
    void escapeVoiceContents(ContSrv::Data* data, unsigned short part) { escapeVoiceData(data, part); }

protected:
    // A u16 part cell, 0 to 15.
    static bool readPart(EvtSrv::MemoryHolder& argument, unsigned short& part);

private:
    std::map<unsigned short, std::unique_ptr<ContSrv::Data>> buffers_;
};

// VoiceTryComparison (event 0x3A): begin parks the part's voice and its "Mode Edit/Compare" and switches the
// part's models off; the event auditions another voice; end restores both.
class CMA_EXPORT VoiceTryComparison : public VoiceRecallCompare
{
public:
    explicit VoiceTryComparison(JobTools* tools, unsigned int type = EvtTyp_TryComparisonOfVoice);
    ~VoiceTryComparison() override;

    // u8 MSB, u8 LSB, u8 program, u16 part.
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
};

// VoiceTryComparisonOfCtgrySrch (event 0x3C): brackets a category search in the voice mode.
class CMA_EXPORT VoiceTryComparisonOfCtgrySrch : public VoiceRecallCompare
{
public:
    explicit VoiceTryComparisonOfCtgrySrch(JobTools* tools,
                                           unsigned int type = EvtTyp_TryComparisonOfVoiceCtgrySrch);
    ~VoiceTryComparisonOfCtgrySrch() override;

    // End: u16 part, u8 a, u8 b. a and b set with an edited voice saved: back to it; a alone: back to the
    // stored voice (a program change); a 0: the found voice stays and the saved edits go to the edit recall.
    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    // Begin: u16 part, u8 flag (save an edited voice).
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    virtual unsigned int recellBankProgramNumber(unsigned short part, bool load);
    virtual unsigned int escapeBankProgramNumber(unsigned short part);
    virtual unsigned int enableEscapeEditToRecallBuffer(bool on);
    virtual unsigned int copyEditToRecallBuffer(ContSrv::Data* data, unsigned short part);

private:
    unsigned char savedMsb_ = 0x3F;
    unsigned char savedLsb_ = 0;
    unsigned char savedNumber_ = 0;
    unsigned char savedType_ = 0;
};

// JobVoiceRecall (event 0x82): the edits a voice load went over, one buffer per voice type of part 0.
class CMA_EXPORT JobVoiceRecall : public VoiceRecallCompare
{
public:
    explicit JobVoiceRecall(JobTools* tools, unsigned int type = EvtTyp_JobVoiceRecall);
    ~JobVoiceRecall() override;

    // u8 on: enables the escape and the recall (Voice state only).
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    ContSrv::Data* getRecallBuffer(unsigned short key, bool rewind) { return getCompareBuffer(key, rewind); }
    unsigned int setRecallBuffer(unsigned short key, ContSrv::Data* data);
    bool isEnabled() const { return enabled_; }

protected:
    // The part the escape and the recall work on (part 0 here; read from the record by the multi form).
    virtual bool recallPart(EvtSrv::MemoryHolder& argument, unsigned short& part);

private:
    bool enabled_ = true;
};

// JobMixVoiceRecall: the same for a part named in the record (u16 part behind the operation).
class CMA_EXPORT JobMixVoiceRecall : public JobVoiceRecall
{
public:
    JobMixVoiceRecall(JobTools* tools, unsigned int type);
    ~JobMixVoiceRecall() override;

protected:
    bool recallPart(EvtSrv::MemoryHolder& argument, unsigned short& part) override;
};

} // namespace CMA
