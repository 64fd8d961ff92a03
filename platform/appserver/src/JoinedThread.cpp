#include "platform/appserver/JoinedThread.h"

#include <cerrno>
#include <ctime>

namespace joined_thread
{

// A clock time for the deadline (the robust mutex's timed lock counts on the real-time clock).
timespec realTimeOf(QDeadlineTimer deadline)
{
    timespec now{};
    (void)clock_gettime(CLOCK_REALTIME, &now);
    // A wait without end is one of a day: the thread has left run, what remains is its exit.
    const qint64 left = deadline.isForever() ? 24LL * 3600 * 1000 : qMax<qint64>(0, deadline.remainingTime());
    timespec at = now;
    at.tv_sec += static_cast<time_t>(left / 1000);
    at.tv_nsec += static_cast<long>(left % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L)
    {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    return at;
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
    // Mostly the thread has gone already: the try answers at once.
    int taken = pthread_mutex_trylock(&m_mutex);
    if (taken == EBUSY)
    {
        const timespec at = joined_thread::realTimeOf(deadline);
        taken = pthread_mutex_timedlock(&m_mutex, &at);
    }
    if (taken == EOWNERDEAD)
    {
        (void)pthread_mutex_consistent(&m_mutex);
        taken = 0;
    }
    if (taken != 0)
        return false; // the deadline passed, or this is the marked thread itself
    (void)pthread_mutex_unlock(&m_mutex);
    return true;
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
