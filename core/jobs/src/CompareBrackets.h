#pragma once
// The brackets the multi and performance compare jobs share: the copy bracket (an edit saved once, every copy
// started again from it) and the try bracket (an edit saved while other contents are tried, then put back).
// A job is any multi reflect with a compare buffer: getCompareBuffer, delCompareBuffer, isEmpty,
// escapeEditBuffer, recellEditBuffer and changeModelsSetting.

#include "assistant/JobResult.h"
#include "contsrv/Data.h"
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

} // namespace CMA::CompareBrackets
