#pragma once
// The system jobs: loading the stored system settings (the utility mode's global settings) into the live
// system model, and storing the live system model.
//
// System content (type 14, number 0): after the 32-byte header, one record (a big-endian u32 length, then the
// node's memory image) per node, in this order and without count words: "system", the audio-input parts,
// "adInsertion", "masterEq", "masterEffect", the micro tunings, "sequencer", the quick setups, "remote". The
// repeated nodes come as many times as the live model has them. A block is loaded only whole: every record
// within the block and at least as long as its node's image, and the last record ending exactly at the end
// of the block; any other block counts as unreadable and nothing of it is loaded.

#include "cma/cma_export.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"

namespace ContSrv
{
class Data;
}

namespace CMA
{

// SystemReflect (event 0x20): an event of its type answers JOB::Result_Void and does nothing; the load is
// called directly by the core's content work once the content service has loaded a system.
class CMA_EXPORT SystemReflect : public JobReceiver
{
public:
    explicit SystemReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfSystem);
    ~SystemReflect() override;

    // The whole load: the file at `path` into the system model, or the initial system when it cannot be
    // read; "Mode Edit" of the utility cleared; the click voice of the loaded "Click Type" into the
    // metronome part.
    void reflectSystemContents(const char* path);
    // JOB::Result_Success, or JOB::Result_OpenContentsError (reported) with the model untouched.
    unsigned int reflectSystemFile(const char* path);
    // Loads a whole block from its current offset; a block that is not whole answers
    // JOB::Result_OpenContentsError with the model untouched and the offset where it was.
    unsigned int recallSystemData(ContSrv::Data* data);

protected:
    // Loads the click voice `content` into `part`, through a metronome reflect job of its own. Virtual: the
    // tests watch it here.
    virtual void reflectClickVoice(unsigned int content, unsigned short part);
};

// SystemStore (event 0x10, no arguments): stores the live system model; on success "Mode Edit" of the
// utility is cleared and the store is announced to the instrument. Answers the store's result.
class CMA_EXPORT SystemStore : public JobReceiver
{
public:
    explicit SystemStore(JobTools* tools, unsigned int type = EvtTyp_StoreOfSystem);
    ~SystemStore() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    // The old content is replaced only by a complete block: JOB::Result_Success or
    // JOB::Result_OpenContentsError (reported).
    unsigned int storeSystemFile();
    // Appends the live system model's records.
    void escapeSystemData(ContSrv::Data* data);
};

} // namespace CMA
