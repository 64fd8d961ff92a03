#pragma once

#include <QRecursiveMutex>

namespace ModelService
{

// Holds the API mutex for a scope; does nothing when it does not exist (before initialize, after terminate).
class ServiceLock
{
public:
    explicit ServiceLock(QRecursiveMutex* mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~ServiceLock()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    ServiceLock(const ServiceLock&) = delete;
    ServiceLock& operator=(const ServiceLock&) = delete;

private:
    QRecursiveMutex* m_mutex;
};

} // namespace ModelService
