#pragma once
// Copying pieces of stored content into the live multi: a block of a stored multi (or of the live multi
// itself), the effect settings of a stored voice, and a whole performance into chosen parts. Each copy can
// run inside a compare bracket: operation 3 saves the edit and locks the models, every copy (operation 1)
// starts again from the saved edit, operation 2 puts the saved edit back.

#include "cma/cma_export.h"
#include "contsrv/ContentTypes.h"
#include "jobs/MultiCompareJobs.h"
#include "jobs/MultiReflectJobs.h"
#include "message/EventTypes.h"

namespace ContSrv
{
class Data;
}

namespace CMA
{

// The bracket the three copy jobs share.
class CMA_EXPORT MixCopyBase : public MixRecallCompare
{
public:
    MixCopyBase(JobTools* tools, unsigned int type);
    ~MixCopyBase() override;

    // Opens the bracket: the live multi and its "Mode Edit/Compare" saved, the models locked, the compare
    // state flag set. Answers the save's result.
    unsigned int execEscape(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    // Closes it: the saved edit and its "Mode Edit/Compare" back, the buffer emptied, the flag cleared.
    // JOB::Result_DoNothing when nothing was saved.
    unsigned int execRecall(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    bool isInCompare() const { return inCompare_; }

protected:
    // Runs a copy: inside an open bracket the saved edit comes back first and the models are locked again
    // after the copy.
    template <class Copy> unsigned int inBracket(Copy copy);

private:
    bool inCompare_ = false;
};

// JobMixCopyPart (event 0x93): u8 from stored, u8 multi number, u8 source code, u8 destination code; multi
// state only. Codes: 0 the common block, 1 to 16 parts 0 to 15, 17 the A/D audio-input part, 18 the second
// audio-input part. Allowed pairs: 0 to 0, a part to a part, 17 or 18 to 17 or 18; any other pair, and a
// live block onto itself, is JOB::Result_ArgumentError. The change-multi message goes out whatever the
// copy's result, once the source has been read.
class CMA_EXPORT JobMixCopyPart : public MixCopyBase
{
public:
    explicit JobMixCopyPart(JobTools* tools, unsigned int type = EvtTyp_JobMixCopy_Part);
    ~JobMixCopyPart() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execCopyPart(unsigned char fromStored, unsigned char number, unsigned char source,
                              unsigned char destination, ContSrv::_ContType type);
    unsigned int execCopyPart(ContSrv::Data* data, unsigned char source, unsigned char destination);
};

// JobMixCopyVoice (event 0x94): u8 bank index, u8 program, then five flags: chorus, reverb, master effect,
// master EQ; multi state only. The reverb and chorus of a stored voice, and the system's master EQ and
// master effect, into the live multi.
class CMA_EXPORT JobMixCopyVoice : public MixCopyBase
{
public:
    explicit JobMixCopyVoice(JobTools* tools, unsigned int type = EvtTyp_JobMixCopy_Voice);
    ~JobMixCopyVoice() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execCopyVoice(unsigned char bankIndex, unsigned char program, bool chorus, bool reverb,
                               bool masterEffect, bool masterEq);
};

// JobMixCopyPerf (event 0x95): u8 bank index, u8 program, flags chorus, reverb, master effect, master EQ,
// insertion, insertion switch (u8 each), u16 first destination part; multi state only. A stored
// performance's common settings and its parts into the live parts from the first destination on. A copy
// whose parts would run past part 15 is refused before anything is written.
class CMA_EXPORT JobMixCopyPerf : public MixCopyBase
{
public:
    explicit JobMixCopyPerf(JobTools* tools, unsigned int type = EvtTyp_JobMixCopy_Perf);
    ~JobMixCopyPerf() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int execCopyPerf(unsigned char bankIndex, unsigned char program, bool chorus, bool reverb,
                              bool masterEffect, bool masterEq, bool insertion, bool insertionSwitch,
                              unsigned short start);
};

// GetVceContNumberFromMltCont (event 0x40): u32 content type, u32 content number, u16 part; the reply gets
// the voice content number the stored part plays (0xFFFFFFFF when it cannot be told) behind the result.
class CMA_EXPORT GetVceContNumberFromMltCont : public MultiRecallBase
{
public:
    explicit GetVceContNumberFromMltCont(JobTools* tools,
                                         unsigned int type = EvtTyp_GetProgramNumberForAppointPart);
    ~GetVceContNumberFromMltCont() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int getContentsNumberFromContents(ContSrv::_ContType type, unsigned int number,
                                               unsigned short part, unsigned int& voiceNumber);
};

} // namespace CMA
