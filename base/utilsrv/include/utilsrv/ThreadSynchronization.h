#pragma once

#include <pthread.h>

#include "krvsyssrv_export.h"
#include "utilsrv/ThreadMutex.h"
#include "utilsrv/ThreadResult.h"

namespace UtilSrv
{

// ThreadSynchronization: a ThreadMutex with one condition variable, for waking a waiting worker.
//
// wait() and timedWait() expect the caller to hold the mutex and hold it again when they return. A waker
// takes the mutex, changes the shared state, signals and releases it. Wake-ups may be spurious: waiters
// re-check their state. A thread cancelled while waiting releases the mutex on its way out, so other threads
// are not locked out.
class KRVSYSSRV_EXPORT ThreadSynchronization : public ThreadMutex
{
public:
    ThreadSynchronization();
    ~ThreadSynchronization();

    void wait();
    void signal();
    // Waits until signalled (ThreadRes_Success) or until the given number of milliseconds has passed
    // (ThreadRes_TimeOut); any other failure answers ThreadRes_Error.
    unsigned int timedWait(int milliseconds);

private:
    pthread_cond_t m_condition;
};

} // namespace UtilSrv
