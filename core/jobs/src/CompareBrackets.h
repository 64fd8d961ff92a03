#pragma once
// The brackets the multi and performance compare jobs share: the copy bracket (an edit saved once, every copy
// started again from it) and the try bracket (an edit saved while other contents are tried, then put back).
// A job is any multi reflect with a compare buffer: getCompareBuffer, delCompareBuffer, isEmpty,
// escapeEditBuffer, recellEditBuffer and changeModelsSetting.

#include "assistant/JobResult.h"
#include "contsrv/Data.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/JobTools.h"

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
