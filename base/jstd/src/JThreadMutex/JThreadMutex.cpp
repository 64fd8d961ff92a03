/*
 * Wraps a recursive pthread mutex that lives on the heap and counts the holds taken on it. The
 * constructor creates the mutex; lock(), tryLock() and unlock() then adjust m_holdCount after each
 * successful system call. A null m_mutex, left by a failed allocation or set by the destructor,
 * makes these three return Result_Invalid.
 */
#include "jstd/JThreadMutex.h"

#include <cerrno>
#include <new>

#include "jstd/JDebug.h"

namespace JSTD
{

namespace j_thread_mutex
{
constexpr const char* kSourcePath = "src/JThreadMutex/JThreadMutex.cpp";
} // namespace j_thread_mutex
using j_thread_mutex::kSourcePath;

JThreadMutex::JThreadMutex(bool flag)
    : m_mutex(new (std::nothrow) pthread_mutex_t), m_holdCount(0), m_flag(flag)
{
    if (!m_mutex)
    {
        JDebug::dumpError("%s:%d [%s] ", kSourcePath, 121, "");
        JDebug::dumpError("NEW - Failed!\n");
        return;
    }
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    if (pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) != 0)
    {
        JDebug::dumpError("%s:%d [%s] ", kSourcePath, 137, "");
        JDebug::dumpError("This platform doesn't support [RECURSIVE MUTEX].\n"
                          "Please note that behavior of this mutex is different from windows' mutex!\n");
    }
    pthread_mutex_init(m_mutex, &attributes);
    // An initialised mutex no longer depends on the attributes object, so it can be released at
    // once.
    pthread_mutexattr_destroy(&attributes);
}

JThreadMutex::~JThreadMutex()
{
    if (m_mutex)
    {
        pthread_mutex_t* mutex = m_mutex;
        // Reports made after this point (while the library unloads) go out unguarded instead of touching
        // freed memory.
        m_mutex = nullptr;
        pthread_mutex_destroy(mutex);
        delete mutex;
    }
}

unsigned int JThreadMutex::lock()
{
    if (!m_mutex)
        return Result_Invalid;
    if (pthread_mutex_lock(m_mutex) != 0)
        return Result_Invalid;
    m_holdCount.fetch_add(1, std::memory_order_relaxed);
    return Result_Success;
}

unsigned int JThreadMutex::unlock()
{
    if (!m_mutex)
        return Result_Invalid;
    // A thread that does not hold the mutex is refused by the system and must not uncount the holder's hold.
    if (pthread_mutex_unlock(m_mutex) != 0)
        return Result_Invalid;
    // Runs after the release, when another thread may already be counting its own hold; the atomic
    // counter keeps both updates.
    m_holdCount.fetch_sub(1, std::memory_order_relaxed);
    return Result_Success;
}

unsigned int JThreadMutex::tryLock()
{
    if (!m_mutex)
        return Result_Invalid;
    const int answer = pthread_mutex_trylock(m_mutex);
    // EBUSY means that another thread holds the mutex; with a recursive mutex the holder itself
    // gets one more hold instead.
    if (answer == EBUSY)
        return Result_Busy;
    if (answer != 0)
        return Result_Invalid;
    m_holdCount.fetch_add(1, std::memory_order_relaxed);
    return Result_Success;
}

} // namespace JSTD
