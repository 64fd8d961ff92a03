#pragma once

#include <atomic>
#include <pthread.h>

#include "jstd/jstd_export.h"

namespace JSTD
{

// JThreadMutex: the runtime library's recursive lock, answering result codes instead of throwing.
//
// The same thread may lock it several times and must unlock it as often. The object owns a separately
// allocated POSIX mutex; when that allocation fails the object reports it once and answers 0x80000009 to
// every operation. Only a lock the system really granted is counted, and only an unlock the system accepted
// is uncounted, so an unlock by a thread that does not hold the mutex fails and leaves the count alone. Any
// thread may call any operation.
class JSTD_EXPORT JThreadMutex
{
public:
    enum : unsigned int
    {
        Result_Success = 0,
        Result_Busy = 0x10100,      // tryLock: held by another thread; not a failure
        Result_Invalid = 0x80000009 // no mutex, or the system refused the operation
    };

    // The flag is kept and has no effect on behaviour.
    explicit JThreadMutex(bool flag);
    virtual ~JThreadMutex();

    JThreadMutex(const JThreadMutex&) = delete;
    JThreadMutex& operator=(const JThreadMutex&) = delete;

    unsigned int lock();
    unsigned int unlock();
    [[nodiscard]] unsigned int tryLock();

    // Number of holds currently counted (successful locks and try-locks minus successful unlocks).
    int getHoldCount() const { return m_holdCount.load(std::memory_order_relaxed); }
    bool getFlag() const { return m_flag; }

private:
    pthread_mutex_t* m_mutex;
    std::atomic<int> m_holdCount;
    bool m_flag;
};

} // namespace JSTD
