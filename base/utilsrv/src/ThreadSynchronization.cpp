/*
 * Blocks threads on a condition variable paired with m_mutex, which the caller must hold when it
 * waits. The timed wait turns a relative interval into the absolute deadline that pthreads wants
 * and maps the answer to a result code.
 */
#include "utilsrv/ThreadSynchronization.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "jstd/JDebug.h"

namespace UtilSrv
{

namespace thread_synchronization
{

// A thread cancelled inside a wait owns the mutex again when it unwinds; it must not leave it locked for
// good.
void releaseMutex(void* mutex)
{
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex));
}

} // namespace thread_synchronization
using thread_synchronization::releaseMutex;

ThreadSynchronization::ThreadSynchronization()
{
    pthread_cond_init(&m_condition, nullptr);
}

ThreadSynchronization::~ThreadSynchronization()
{
    pthread_cond_destroy(&m_condition);
}

void ThreadSynchronization::wait()
{
    pthread_cleanup_push(releaseMutex, &m_mutex);
    pthread_cond_wait(&m_condition, &m_mutex);
    // Popping with 0 drops the handler without running it: after a normal return the caller still
    // owns the mutex.
    pthread_cleanup_pop(0);
}

void ThreadSynchronization::signal()
{
    pthread_cond_signal(&m_condition);
}

unsigned int ThreadSynchronization::timedWait(int milliseconds)
{
    struct timeval now
    {
    };
    // The condition has default attributes, so its deadline is measured on the same wall clock
    // that is read here.
    gettimeofday(&now, nullptr);
    constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
    std::int64_t nanoseconds = static_cast<std::int64_t>(now.tv_usec) * 1000 +
                               static_cast<std::int64_t>(milliseconds % 1000) * 1000000;
    std::int64_t seconds = static_cast<std::int64_t>(now.tv_sec) + milliseconds / 1000;
    // Carries whole seconds over: 0.9 s past the second plus 1250 ms gives 1150000000 ns, thus two
    // seconds on and 150000000 ns.
    seconds += nanoseconds / kNanosecondsPerSecond;
    nanoseconds %= kNanosecondsPerSecond;
    // Only a negative interval gets here: -300000000 ns becomes 700000000 with one second less.
    if (nanoseconds < 0)
    {
        nanoseconds += kNanosecondsPerSecond;
        --seconds;
    }
    const timespec deadline{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};

    int answer;
    pthread_cleanup_push(releaseMutex, &m_mutex);
    answer = pthread_cond_timedwait(&m_condition, &m_mutex, &deadline);
    pthread_cleanup_pop(0);

    // Pthreads may also wake without a signal, so success does not prove that the awaited state
    // has come.
    if (answer == 0)
        return ThreadRes_Success;
    if (answer == ETIMEDOUT)
        return ThreadRes_TimeOut;
    JSTD::JDebug::dumpError("pthread_cond_timedwait error = %s.\n", std::strerror(answer));
    return ThreadRes_Error;
}

} // namespace UtilSrv
