#pragma once

namespace UtilSrv
{

// Answers of the thread primitives: small plain numbers, not the services' 32-bit result codes.
enum ThreadResult : unsigned int
{
    ThreadRes_Success = 1,      // done
    ThreadRes_Error = 2,        // the platform refused for another reason
    ThreadRes_NoSuchThread = 3, // the thread no longer exists (join)
    ThreadRes_InvalidValue = 4, // the thread cannot be joined (join)
    ThreadRes_DeadLock = 5,     // joining would deadlock (join)
    ThreadRes_NotAttached = 6,  // the handle stands for no thread
    ThreadRes_TimeOut = 7       // the timed wait ran out
};

} // namespace UtilSrv
