#include "devicelink/TimerThread.h"

#include <QMutexLocker>

// --- CTimerThread ---

CTimerThread::CTimerThread(int interval) : m_interval(interval) {}

CTimerThread::~CTimerThread()
{
    if (isRunning())
    {
        {
            // Under the mutex the wake-up cannot fall between the thread's test of the quit flag and its
            // wait.
            QMutexLocker lock(&m_mutex);
            m_quit = true;
            m_condition.wakeOne();
        }
        wait();
    }
}

void CTimerThread::startTimer()
{
    m_armed = true;
    m_rearmed = true;
}

void CTimerThread::stopTimer()
{
    m_armed = false;
}

void CTimerThread::run()
{
    // The quit flag is not cleared here: a destructor that ran before this line would otherwise wait forever.
    QMutexLocker lock(&m_mutex);
    while (!m_quit)
    {
        m_rearmed = false;
        m_condition.wait(&m_mutex, static_cast<unsigned long>(m_interval > 0 ? m_interval : 0));
        if (!m_quit && m_armed && !m_rearmed)
        {
            m_armed = false;
            emit timeOut();
        }
    }
}

// --- CTimer ---

CTimer::CTimer(QObject* parent, QThread::Priority priority) : QThread(parent)
{
    QThread::start(QThread::InheritPriority);
    if (priority != QThread::InheritPriority)
        setPriority(priority);
}

CTimer::~CTimer()
{
    if (isRunning())
    {
        {
            QMutexLocker lock(&m_waitMutex);
            m_quit = true;
            m_condition.wakeOne();
        }
        wait();
    }
}

void CTimer::setInterval(int msec)
{
    QMutexLocker lock(&m_stateLock);
    m_interval = msec;
}

void CTimer::setSingleShot(bool singleShot)
{
    QMutexLocker lock(&m_stateLock);
    m_singleShot = singleShot;
}

void CTimer::setTimeoutCallback(Callback callback, QObject* object)
{
    QMutexLocker lock(&m_stateLock);
    m_callback = callback;
    m_callbackObject = object;
}

void CTimer::start(int msec)
{
    request(Request::StartWithInterval, msec);
}

void CTimer::start()
{
    request(Request::Start, 0);
}

void CTimer::stop()
{
    request(Request::Stop, 0);
}

void CTimer::expire()
{
    request(Request::Expire, 0);
}

void CTimer::request(Request what, int msec)
{
    const bool ownThread = QThread::currentThread() == this;
    // From another thread the wait mutex is free only while the timer thread waits (or has not begun).
    QMutexLocker waitLock(ownThread ? nullptr : &m_waitMutex);
    QMutexLocker stateLock(&m_stateLock);
    bool wake = true;
    switch (what)
    {
    case Request::StartWithInterval:
        m_interval = msec;
        [[fallthrough]];
    case Request::Start:
        m_active = true;
        m_state = StartRequested;
        break;
    case Request::Stop:
        m_active = false;
        m_state = StopRequested;
        break;
    case Request::Expire:
        wake = m_state == Running;
        break;
    }
    if (!wake || !isRunning())
        return;
    if (ownThread)
        m_again = true;
    else
        m_condition.wakeOne();
}

void CTimer::run()
{
    // Wait mutex before state lock, as every caller takes them. The quit flag is not cleared here: a
    // destructor that ran before this line would otherwise wait forever.
    QMutexLocker waitLock(&m_waitMutex);
    QMutexLocker stateLock(&m_stateLock);
    while (!m_quit)
    {
        if (m_state == Running || m_state == Stopped)
        {
            const bool running = m_state == Running;
            const int interval = m_interval > 0 ? m_interval : 0;
            stateLock.unlock();
            if (running)
                m_condition.wait(&m_waitMutex, static_cast<unsigned long>(interval));
            else
                m_condition.wait(&m_waitMutex);
            stateLock.relock();
        }
        if (m_quit)
            break;
        do
        {
            m_again = false;
            if (m_state != Running)
            {
                if (m_state == StartRequested)
                    m_state = Running;
                else if (m_state == StopRequested)
                    m_state = Stopped;
                break;
            }
            if (m_active)
            {
                if (m_singleShot)
                {
                    m_active = false;
                    m_state = Stopped;
                }
                if (m_callback != nullptr)
                    m_callback(m_callbackObject);
                emit timeout();
            }
        } while (m_again);
    }
}
