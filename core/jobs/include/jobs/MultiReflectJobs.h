#pragma once
// The multi jobs' common base and the reflect jobs: loading a stored multi (or one of its blocks) into the
// live multi, arpeggio and part voice models.
//
// Multi record (content types 1 multi, 3 performance, 22 demo, 23 preset multi): after the 32-byte header,
// node records (a big-endian u32 length, then the node's memory image) and one count word, in this order:
//   common, reverb, chorus, A/D insertion, master EQ, master effect, the part count N (a u32 on its own),
//   parts 0 .. N-1, audio-input parts 0 (A/D) and 1, arpeggio common, arpeggio parts 0 .. N-1
// (N is 16 for a multi, 4 for a performance). A record is loaded only whole: every length and count word
// within the bytes left, and every record that is read holding exactly the image of the node it is for.
// Anything else is refused before a single leaf is written. Parts past the models' sixteen are passed over.

#include "cma/cma_export.h"
#include "contsrv/ContentTypes.h"
#include "jobs/VoiceJobs.h"
#include "message/EventTypes.h"

namespace ContSrv
{
class Data;
}

namespace CMA
{

template <typename T> class ModelUpdaterCma;

// MultiRecallBase: moves a multi record between content data and the live models. Reads start at the
// data's current offset.
class CMA_EXPORT MultiRecallBase : public VoiceReflect
{
public:
    MultiRecallBase(JobTools* tools, unsigned int type);
    ~MultiRecallBase() override;

    // The stored record into `into` (a block in write mode), rewound to its payload: JOB::Result_Success.
    // Only types 1, 3 and 23 (any other: JOB::Result_ArgumentError before anything is opened). A content
    // that does not exist, or whose record is not whole, counts as missing: with create, the record of the
    // initial multi for the current state (4 parts for a performance, else 16) and JOB::Result_Success;
    // otherwise JOB::Result_OpenContentsError. Data that cannot be caught: JOB::Result_OpenContentsError.
    unsigned int getMultiData(ContSrv::_ContType type, unsigned int number, ContSrv::Data& into, bool create);

    // A whole record into the live models; partCount receives the parts loaded (at most the model's).
    // JOB::Result_OpenContentsError (nothing written, offset unchanged) for a record that is not whole.
    unsigned int recallMultiData(ContSrv::Data* data, unsigned int& partCount);
    // From the part count on: the parts (each with its program change off), then the two audio-input parts.
    unsigned int recallMultiDataToPartBlock(ContSrv::Data* data, unsigned int& partCount);
    // The six common-block records. keepAudioInput: the name and common leaves 0 to 39 are taken one by one
    // (leaf 40, the A/D insertion's connection, keeps its live value) and the insertion record is passed
    // over.
    unsigned int recallMultiDataToCommonBlock(ContSrv::Data* data, bool keepAudioInput);
    // Appends the live models as a record of partCount parts (at most the model's).
    virtual void escapeMultiData(ContSrv::Data* data, unsigned int partCount);

    // The part copy's operations on a stored (or snapshot) record d, defined beside the copy jobs.
    unsigned int copyCommonToCommon(ContSrv::Data* data);
    unsigned int copyPartToPart(ContSrv::Data* data, unsigned short source, unsigned short destination);
    unsigned int copyADPartToAudioPart(ContSrv::Data* data, unsigned short destination);
    unsigned int copyZNetPartToAudioPart(ContSrv::Data* data, unsigned short destination);
};

// MultiReflect: event u32 content type, u32 content number, u8 full. Loads a whole multi and the part
// voices; a multi that does not exist, or whose record is not whole, leaves the initial multi ("Initialized
// Multi") and answers that initialisation's result.
class CMA_EXPORT MultiReflect : public MultiRecallBase
{
public:
    explicit MultiReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfMulti);
    ~MultiReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    using VoiceReflect::postReflect;
    using VoiceReflect::preReflect;
    // The bracket around every reflect: MIDI output held, insertion, arpeggio, mute and solo switches off;
    // with full, an edited multi (or performance) is first saved into its recall job's buffer.
    virtual unsigned int preReflect(bool full);
    // Each part's "Part Switch" announced afresh to its first updater.
    virtual unsigned int postReflect(bool full);
    // The initial-multi fallback: the whole multi initialised, without GM voices, keeping mixing voices.
    virtual unsigned int initialize();

    // JOB::Result_Success, or JOB::Result_OpenContentsError (not readable, nothing changed).
    unsigned int reflectMultiFile(ContSrv::_ContType type, unsigned int number, unsigned int& partCount);
    unsigned int reflectMultiCommonContents(ContSrv::_ContType type, unsigned int number, bool full);
    unsigned int reflectMultiPartContents(unsigned char part);
    unsigned int reflectMultiContents(ContSrv::_ContType type, unsigned int number, bool full);

    // unlock false: the multi, arpeggio and part voice models and the additional "performance" and "multi"
    // nodes ignore writes (the compare state); true: they take writes again.
    void changeModelsSetting(bool unlock);
    void initConvertUpdater(ModelUpdaterCma<unsigned char>* updater) { convertUpdater_ = updater; }
    ModelUpdaterCma<unsigned char>* getConvertUpdater() const { return convertUpdater_; }

private:
    ModelUpdaterCma<unsigned char>* convertUpdater_ = nullptr;
};

// MultiReflectAtPreStore: event u32 multi number. The instrument's multi, reloaded before a store; the
// models are unlocked meanwhile and no edit flag changes.
class CMA_EXPORT MultiReflectAtPreStore : public MultiReflect
{
public:
    explicit MultiReflectAtPreStore(JobTools* tools, unsigned int type = EvtTyp_ReflectOfMultiAtPreStore);
    ~MultiReflectAtPreStore() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
};

// MultiCommonReflect: event u32 multi number, u8 (not used), u8 full. The common block only; the part
// voices stay.
class CMA_EXPORT MultiCommonReflect : public MultiReflect
{
public:
    explicit MultiCommonReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfMultiCommonBlock);
    ~MultiCommonReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    // In the compare state the models are unlocked for the reflect and locked again; otherwise the multi's
    // edit flag is cleared.
    unsigned int reflect(ContSrv::_ContType type, unsigned int number, bool full);
};

// MultiPartReflect: event u8 part, u8 (not used). Parts 0 to 15 reload the part's voice; 16 means all parts
// are done (the change-multi message, outside the compare state); above: JOB::Result_ArgumentError.
class CMA_EXPORT MultiPartReflect : public MultiReflect
{
public:
    explicit MultiPartReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfMultiPartBlock);
    ~MultiPartReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int reflect(unsigned char part);
};

// DemoCommonReflect: event u32 demo number, u8 full.
class CMA_EXPORT DemoCommonReflect : public MultiCommonReflect
{
public:
    explicit DemoCommonReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfDemoCommonBlock);
    ~DemoCommonReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
};

// DemoPartReflect: event u8 part.
class CMA_EXPORT DemoPartReflect : public MultiPartReflect
{
public:
    explicit DemoPartReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfDemoPartBlock);
    ~DemoPartReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
};

} // namespace CMA
