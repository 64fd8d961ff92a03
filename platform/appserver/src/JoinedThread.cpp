#include "platform/appserver/JoinedThread.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace joined_thread
{

// The lock word of the mark's mutex: a robust mutex keeps the kernel's robust futex word (the holder's
// thread id, the waiters bit, the owner-died bit), which the kernel marks and wakes as the holder dies.
std::atomic<std::uint32_t>& lockWord(pthread_mutex_t& mutex)
{
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(mutex.__data.__lock));
    return *reinterpret_cast<std::atomic<std::uint32_t>*>(&mutex.__data.__lock);
}

} // namespace joined_thread

ThreadEndMark::ThreadEndMark()
{
    pthread_mutexattr_t attributes;
    (void)pthread_mutexattr_init(&attributes);
    (void)pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
    (void)pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    (void)pthread_mutex_init(&m_mutex, &attributes);
    (void)pthread_mutexattr_destroy(&attributes);
}

ThreadEndMark::~ThreadEndMark()
{
    (void)pthread_mutex_destroy(&m_mutex);
}

void ThreadEndMark::begins()
{
    if (pthread_mutex_lock(&m_mutex) == EOWNERDEAD)
        (void)pthread_mutex_consistent(&m_mutex);
}

bool ThreadEndMark::waitEnded(QDeadlineTimer deadline)
{
    // Only tries to take the mutex (the thread sanitizer follows a try that finds the holder dead, not a
    // timed lock); the wait between the tries is on the lock word, which the kernel wakes as the holder
    // dies. Robust mutexes wait and are woken as shared futexes.
    std::atomic<std::uint32_t>& word = joined_thread::lockWord(m_mutex);
    for (;;)
    {
        int taken = pthread_mutex_trylock(&m_mutex);
        if (taken == EOWNERDEAD)
        {
            (void)pthread_mutex_consistent(&m_mutex);
            taken = 0;
        }
        if (taken == 0)
        {
            (void)pthread_mutex_unlock(&m_mutex);
            return true;
        }
        if (taken != EBUSY)
            return false; // this is the marked thread itself
        std::uint32_t value = word.load();
        if ((value & FUTEX_TID_MASK) == 0 || (value & FUTEX_OWNER_DIED) != 0)
            continue;
        if ((value & FUTEX_WAITERS) == 0)
        {
            if (!word.compare_exchange_strong(value, value | FUTEX_WAITERS))
                continue;
            value |= FUTEX_WAITERS;
        }
        timespec left{};
        if (!deadline.isForever())
        {
            const qint64 nanoseconds = deadline.remainingTimeNSecs();
            if (nanoseconds <= 0)
                return false;
            left.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
            left.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
        }
        (void)syscall(SYS_futex, &word, FUTEX_WAIT, value, deadline.isForever() ? nullptr : &left, nullptr,
                      0);
    }
}

JoinedThread::JoinedThread(QObject* parent) : QThread(parent)
{
    connect(
        this, &QThread::started, this, [this] { m_end.begins(); }, Qt::DirectConnection);
}

JoinedThread::~JoinedThread()
{
    // The derived class has stopped and waited for its run; a thread that leaves only now is waited for
    // a while (a run still going would be QThread's fault to report).
    if (!isRunning() && QThread::currentThread() != this)
        (void)m_end.waitEnded(QDeadlineTimer(kEndLimitMs));
}

bool JoinedThread::wait(QDeadlineTimer deadline)
{
    if (QThread::currentThread() == this)
        return false;
    return QThread::wait(deadline) && m_end.waitEnded(deadline);
}
