#include "memapi/ApiLock.h"

#include "jstd/JDebug.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace MemAPI
{

#if defined(__SANITIZE_THREAD__)

ApiMutex::ApiMutex()
{
    __tsan_mutex_create(this, __tsan_mutex_write_reentrant);
}

ApiMutex::~ApiMutex()
{
    __tsan_mutex_destroy(this, 0);
}

void ApiMutex::lock()
{
    if (retired())
        reportLateUse();
    __tsan_mutex_pre_lock(this, 0);
    m_mutex.lock();
    __tsan_mutex_post_lock(this, 0, 0);
}

bool ApiMutex::tryLock(int milliseconds)
{
    // A wait without a limit is a lock, which cannot fail.
    if (milliseconds < 0)
    {
        lock();
        return true;
    }
    if (retired())
        reportLateUse();
    __tsan_mutex_pre_lock(this, __tsan_mutex_try_lock);
    const bool locked = m_mutex.tryLock(milliseconds);
    __tsan_mutex_post_lock(
        this, locked ? __tsan_mutex_try_lock : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed, 0);
    return locked;
}

void ApiMutex::unlock()
{
    __tsan_mutex_pre_unlock(this, 0);
    m_mutex.unlock();
    __tsan_mutex_post_unlock(this, 0);
}

#else

ApiMutex::ApiMutex() = default;

ApiMutex::~ApiMutex() = default;

void ApiMutex::lock()
{
    if (retired())
        reportLateUse();
    m_mutex.lock();
}

bool ApiMutex::tryLock(int milliseconds)
{
    if (retired())
        reportLateUse();
    return m_mutex.tryLock(milliseconds);
}

void ApiMutex::unlock()
{
    m_mutex.unlock();
}

#endif

void ApiMutex::retire()
{
    m_retired = true;
}

void ApiMutex::reportLateUse()
{
    if (!m_reported.exchange(true))
        JSTD::JDebug::dumpError("!!! memory API: its lock was taken after its termination\n");
}

} // namespace MemAPI
