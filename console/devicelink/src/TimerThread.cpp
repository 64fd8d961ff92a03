#include "devicelink/TimerThread.h"

#include <chrono>

// --- CTimerThread ---

CTimerThread::CTimerThread(int interval) : m_interval(interval) {}

CTimerThread::~CTimerThread()
{
    if (isRunning())
    {
        {
            // Under the mutex the wake-up cannot fall between the thread's test of the quit flag and its
            // wait.
            std::lock_guard lock(m_mutex);
            m_quit = true;
            m_condition.notify_one();
        }
        wait();
    }
    // Everything run did happens before the watchdog's memory goes: run's last act is to give up m_mutex, and
    // taking it here orders that before the destruction where QThread's own join is not seen.
    std::lock_guard lock(m_mutex);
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
    std::unique_lock lock(m_mutex);
    while (!m_quit)
    {
        m_rearmed = false;
        // A wake-up counts as a completed wait.
        m_condition.wait_for(lock, std::chrono::milliseconds(m_interval > 0 ? m_interval : 0));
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
            std::lock_guard lock(m_waitMutex);
            m_quit = true;
            m_condition.notify_one();
        }
        wait();
    }
    // As in CTimerThread: run's last act is to give up the wait mutex.
    std::lock_guard lock(m_waitMutex);
}

void CTimer::setInterval(int msec)
{
    std::lock_guard lock(m_stateLock);
    m_interval = msec;
}

void CTimer::setSingleShot(bool singleShot)
{
    std::lock_guard lock(m_stateLock);
    m_singleShot = singleShot;
}

void CTimer::setTimeoutCallback(Callback callback, QObject* object)
{
    std::lock_guard lock(m_stateLock);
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
    // From another thread the wait mutex is free only while the timer thread waits (or has not begun); the
    // timer's own thread holds both locks already.
    std::unique_lock waitLock(m_waitMutex, std::defer_lock);
    if (!ownThread)
        waitLock.lock();
    std::lock_guard stateLock(m_stateLock);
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
        m_condition.notify_one();
}

void CTimer::run()
{
    // Wait mutex before state lock, as every caller takes them. The quit flag is not cleared here: a
    // destructor that ran before this line would otherwise wait forever.
    std::unique_lock waitLock(m_waitMutex);
    std::unique_lock stateLock(m_stateLock);
    while (!m_quit)
    {
        if (m_state == Running || m_state == Stopped)
        {
            const bool running = m_state == Running;
            const int interval = m_interval > 0 ? m_interval : 0;
            stateLock.unlock();
            if (running)
                m_condition.wait_for(waitLock, std::chrono::milliseconds(interval));
            else
                m_condition.wait(waitLock);
            stateLock.lock();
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
