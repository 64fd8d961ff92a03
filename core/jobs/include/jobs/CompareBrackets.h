#pragma once
// The brackets the multi and performance jobs share around the compare state: the reflect bracket, the copy
// bracket (an edit saved once, every copy started again from it) and the try bracket (an edit saved while
// other contents are tried, then put back). A job is any multi reflect; the copy and try brackets also want
// its compare buffer: getCompareBuffer, delCompareBuffer, isEmpty, escapeEditBuffer and recellEditBuffer.

#include "contsrv/Data.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/JobTools.h"
#include "message/JobResult.h"

namespace CMA::CompareBrackets
{

// Opens the copy bracket: the live edit and its "Mode Edit/Compare" saved, the models locked, the compare
// state flag set. Answers the save's result.
template <class Job> unsigned int openCopy(Job& job, bool& open)
{
    open = true;
    const unsigned int result = job.escapeEditBuffer(true, false);
    (void)job.getJobTools()->setCompareStateFlag(true);
    return result;
}

// Closes it: the saved edit and its "Mode Edit/Compare" back, the buffer emptied, the flag cleared.
template <class Job> unsigned int closeCopy(Job& job, bool& open)
{
    open = false;
    const unsigned int result = job.recellEditBuffer(true, true);
    (void)job.getJobTools()->setCompareStateFlag(false);
    return result;
}

// Runs a copy: inside an open bracket the saved edit comes back first and the models are locked again after
// the copy.
template <class Job, class Copy> unsigned int copyInBracket(Job& job, bool open, Copy copy)
{
    if (!open)
        return copy();
    (void)job.recellEditBuffer(true, false);
    const unsigned int result = copy();
    job.changeModelsSetting(false);
    return result;
}

// Runs a reflect; in the compare state the models are unlocked for it and locked again after it, outside it
// `clear` drops the edit flag it leaves.
template <class Job, class Reflect, class Clear>
unsigned int reflectBracketed(Job& job, Reflect reflect, Clear clear)
{
    const bool compare = job.isStateCompare();
    if (compare)
        job.changeModelsSetting(true);
    const unsigned int result = reflect();
    if (compare)
        job.changeModelsSetting(false);
    else
        clear();
    return result;
}

// The part reflect of a multi or a performance: parts below `partSum` reload the part's voice (bracketed as
// above, the part's edit flag dropped); `lastDone` means every part is done and runs `done` outside the
// compare state; any other part is JOB::Result_ArgumentError.
template <class Job, class Done>
unsigned int reflectPartOrDone(Job& job, unsigned char part, unsigned short partSum, unsigned short lastDone,
                               Done done)
{
    if (part < partSum)
    {
        return reflectBracketed(
            job, [&] { return job.reflectMultiPartContents(part); },
            [&] { job.getJobTools()->clearEditFlagToVoice(part); });
    }
    if (part == lastDone)
    {
        if (!job.isStateCompare())
            done();
        return JOB::Result_Success;
    }
    return JOB::Result_ArgumentError;
}

// Begins a try unless one is under way: `save` keeps what the try goes over (given the rewound compare
// buffer), then the models are locked and the compare state flag set. Answers what `save` answered.
template <class Job, class Save> unsigned int beginTry(Job& job, bool& active, Save save)
{
    ContSrv::Data* buffer = job.getCompareBuffer(true);
    if (active)
        return JOB::Result_Success;
    active = true;
    const unsigned int result = save(*buffer);
    job.changeModelsSetting(false);
    (void)job.getJobTools()->setCompareStateFlag(true);
    return result;
}

// Ends a try under way: the models unlocked, `restore` brings back what was kept (given the rewound compare
// buffer), the buffer emptied, the compare state flag cleared. Answers what `restore` answered.
template <class Job, class Restore> unsigned int endTry(Job& job, bool& active, Restore restore)
{
    ContSrv::Data* buffer = job.getCompareBuffer(true);
    if (!active)
        return JOB::Result_Success;
    active = false;
    job.changeModelsSetting(true);
    const unsigned int result = restore(*buffer);
    job.delCompareBuffer();
    (void)job.getJobTools()->setCompareStateFlag(false);
    return result;
}

// Selects another content during a try: the try begins first when the additional node's "Try Comparison" is
// 1 and none is under way; `select` writes the selection with the current-number correction off, through
// the models' lock while a try is under way.
template <class Job, class Select>
unsigned int trySelect(Job& job, const bool& active, unsigned char trying, EvtSrv::MemoryHolder* argument,
                       EvtSrv::MemoryHolder* reply, Select select)
{
    if (trying == 1 && !active)
        (void)job.execEscape(argument, reply);
    JobTools* tools = job.getJobTools();
    tools->enableCurrentNumberParamCorrect(false);
    if (active)
        job.changeModelsSetting(true);
    select();
    if (active)
        job.changeModelsSetting(false);
    tools->enableCurrentNumberParamCorrect(true);
    return JOB::Result_Success;
}

} // namespace CMA::CompareBrackets
