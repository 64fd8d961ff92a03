#include "devicelink/TimerThread.h"

#include <chrono>

// --- CTimerThread ---

CTimerThread::CTimerThread(int interval) : m_interval(interval) {}

CTimerThread::~CTimerThread()
{
    {
        // Under the mutex the wake-up cannot fall between the thread's test of the quit flag and its wait.
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_condition.notify_one();
    }
    // Also after run has returned: its system thread may still be leaving.
    wait();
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

CTimer::CTimer(QObject* parent, QThread::Priority priority) : JoinedThread(parent)
{
    QThread::start(QThread::InheritPriority);
    if (priority != QThread::InheritPriority)
        setPriority(priority);
}

CTimer::~CTimer()
{
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
        m_condition.notify_one();
    }
    wait();
    // As in CTimerThread: run's last act is to give up the lock.
    std::lock_guard lock(m_lock);
}

void CTimer::setInterval(int msec)
{
    std::lock_guard lock(m_lock);
    m_interval = msec;
}

void CTimer::setSingleShot(bool singleShot)
{
    std::lock_guard lock(m_lock);
    m_singleShot = singleShot;
}

void CTimer::setTimeoutCallback(Callback callback, QObject* object)
{
    std::lock_guard lock(m_lock);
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
    std::lock_guard lock(m_lock);
    bool evaluate = true;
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
        evaluate = m_state == Running;
        break;
    }
    if (!evaluate || !isRunning())
        return;
    // The thread evaluates the state again at once: it leaves its wait, or, when the request comes while it
    // calls out (from the callback itself or from another thread), it evaluates again before it waits.
    m_again = true;
    m_condition.notify_one();
}

void CTimer::run()
{
    // The quit flag is not cleared here: a destructor that ran before this line would otherwise wait forever.
    std::unique_lock lock(m_lock);
    while (!m_quit)
    {
        if (!m_again && (m_state == Running || m_state == Stopped))
        {
            const auto woken = [this] { return m_quit || m_again; };
            if (m_state == Running)
                m_condition.wait_for(lock, std::chrono::milliseconds(m_interval > 0 ? m_interval : 0), woken);
            else
                m_condition.wait(lock, woken);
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
            if (!m_active)
                break;
            if (m_singleShot)
            {
                m_active = false;
                m_state = Stopped;
            }
            // The callback and the signal run without the lock: either may change this timer, and a slot
            // may wait for a thread that is changing it.
            const Callback callback = m_callback;
            QObject* const object = m_callbackObject;
            lock.unlock();
            if (callback != nullptr)
                callback(object);
            emit timeout();
            lock.lock();
        } while (m_again && !m_quit);
    }
}
