#pragma once

#include <QRecursiveMutex>

#include <atomic>

#include "memapi/memapi_export.h"

namespace MemAPI
{

// The memory API's mutex: a recursive Qt mutex that also tells the thread sanitizer what it does. Qt takes a
// recursive mutex inside its own library, which the sanitizer does not see, so without the telling every
// datum the mutex guards looks unguarded in the sanitizer build. Outside that build it is the Qt mutex alone.
class MEMAPI_EXPORT ApiMutex
{
public:
    ApiMutex();
    ~ApiMutex();
    ApiMutex(const ApiMutex&) = delete;
    ApiMutex& operator=(const ApiMutex&) = delete;

    void lock();
    // Waits at most that long (0: not at all, negative: without a limit); true with the mutex held.
    bool tryLock(int milliseconds = 0);
    void unlock();

    // The memory API has been terminated: the mutex still locks, but a lock taken from now on is a fault of
    // its caller (a thread still inside a memory API that is going), reported once.
    void retire();
    bool retired() const { return m_retired.load(std::memory_order_relaxed); }

private:
    void reportLateUse();

    QRecursiveMutex m_mutex;
    std::atomic<bool> m_retired{false};
    std::atomic<bool> m_reported{false};
};

// Holds the API mutex for a scope; does nothing when the mutex does not exist (before initialize, when only
// the constructing thread knows the memory API).
class ApiLock
{
public:
    explicit ApiLock(ApiMutex* mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~ApiLock()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    ApiLock(const ApiLock&) = delete;
    ApiLock& operator=(const ApiLock&) = delete;

private:
    ApiMutex* m_mutex;
};

} // namespace MemAPI
