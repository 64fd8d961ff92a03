#pragma once

#include <pthread.h>

#include "krvsyssrv_export.h"

namespace UtilSrv
{

// ThreadMutex: a plain (not recursive) POSIX mutex with default attributes. Taking it twice in one thread is
// not allowed. Any thread may call any operation.
class KRVSYSSRV_EXPORT ThreadMutex
{
public:
    ThreadMutex();
    ~ThreadMutex();

    ThreadMutex(const ThreadMutex&) = delete;
    ThreadMutex& operator=(const ThreadMutex&) = delete;

    // Takes the mutex when it is free and answers true; answers false at once when another holder has it.
    [[nodiscard]] bool tryLock();
    void lock();
    void unlock();

protected:
    pthread_mutex_t m_mutex;
};

} // namespace UtilSrv
