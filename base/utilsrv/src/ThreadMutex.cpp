/*
 * Wraps one pthread mutex with default attributes for the object's lifetime; tryLock answers false
 * at once where lock would wait.
 */
#include "utilsrv/ThreadMutex.h"

namespace UtilSrv
{

ThreadMutex::ThreadMutex()
{
    pthread_mutex_init(&m_mutex, nullptr);
}

ThreadMutex::~ThreadMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

bool ThreadMutex::tryLock()
{
    return pthread_mutex_trylock(&m_mutex) == 0;
}

void ThreadMutex::lock()
{
    pthread_mutex_lock(&m_mutex);
}

void ThreadMutex::unlock()
{
    pthread_mutex_unlock(&m_mutex);
}

} // namespace UtilSrv
