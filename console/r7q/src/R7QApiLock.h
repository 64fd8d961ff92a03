#pragma once
// The memory API's recursive mutex for one scope, when it exists (it does not before initialize and after
// terminate).

#include <QRecursiveMutex>

namespace R7QLock
{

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

} // namespace R7QLock
