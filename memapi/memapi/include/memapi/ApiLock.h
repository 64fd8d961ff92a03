#pragma once

#include <QRecursiveMutex>

namespace MemAPI
{

// Holds the API mutex for a scope; does nothing when the mutex does not exist (before initialize, after
// terminate).
class ApiLock
{
public:
    explicit ApiLock(QRecursiveMutex* mutex) : m_mutex(mutex)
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
    QRecursiveMutex* m_mutex;
};

} // namespace MemAPI
