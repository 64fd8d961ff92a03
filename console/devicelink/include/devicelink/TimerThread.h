#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "console/console_export.h"
#include "platform/appserver/JoinedThread.h"

// Two timers that each run a thread of their own instead of an event loop, so that a time-out is noticed
// while the GUI thread is blocked in a long job or kept busy by the host.

// CTimerThread: the device link's watchdog. Its owner arms it whenever something proves progress (a
// heartbeat, an answered bulk block, a sent identity request); when nothing arms it for one whole interval it
// emits timeOut once.
//
// The thread wakes once per interval whether armed or not; an arming during a wait lets that wait pass
// without firing. So timeOut follows the last arming after more than one and at most two intervals, or after
// exactly one when the owner armed before starting the thread. Arming costs two atomic stores and may happen
// on any thread, any number of times.
//
// Threads: the owner connects timeOut, then starts the thread (QThread::start). timeOut is emitted on the
// timer's thread with m_mutex held; a slot run directly there must not delete the watchdog. The destructor
// wakes the thread and waits for it.
class CONSOLE_EXPORT CTimerThread : public JoinedThread
{
    Q_OBJECT

public:
    explicit CTimerThread(int interval);
    ~CTimerThread() override;

    // Arms and postpones a pending time-out. Takes no lock and wakes nothing.
    void startTimer();
    // Disarms: no time-out until the next startTimer.
    void stopTimer();

    int interval() const { return m_interval; }

signals:
    void timeOut();

protected:
    void run() override;

private:
    std::condition_variable m_condition;
    std::mutex m_mutex; // taken by the thread except while it waits, and by the destructor to wake it
    // The flags are written by any thread without a lock.
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_rearmed{false};
    const int m_interval;
};

// CTimer: a periodic or single-shot timer on its own thread that calls a plain callback and emits timeout.
//
// start(msec) sets the interval and starts; start() starts with the interval as it is; both restart the
// period from the moment of the call. stop() stops; expire() makes a running timer fire at once and go on
// with a fresh interval, and does nothing to a stopped one.
//
// Threads: the setters and the four slots work from any thread, the timer's own included (the callback, or a
// slot it runs, may change its own timer). m_lock guards every setting and the state; the timer thread holds
// it except while it waits and while it calls out. The callback and timeout run on the timer thread with no
// lock of the timer held; the callback must not wait for the timer's destruction.
class CONSOLE_EXPORT CTimer : public JoinedThread
{
    Q_OBJECT

public:
    using Callback = void (*)(QObject* object);

    // Starts the thread at once (stopped until start), then gives it the priority.
    CTimer(QObject* parent = nullptr, QThread::Priority priority = QThread::InheritPriority);
    ~CTimer() override;

    void setInterval(int msec);
    void setSingleShot(bool singleShot);
    void setTimeoutCallback(Callback callback, QObject* object);

public slots:
    void start(int msec);
    void start();
    void stop();
    void expire();

signals:
    void timeout();

protected:
    void run() override;

private:
    enum State : int
    {
        StartRequested = 0,
        StopRequested = 1,
        Running = 2,
        Stopped = 3,
    };

    enum class Request
    {
        StartWithInterval,
        Start,
        Stop,
        Expire,
    };

    void request(Request what, int msec);

    std::mutex m_lock; // guards every field below but m_quit
    std::condition_variable m_condition;
    int m_state = Stopped;
    bool m_again = false;
    int m_interval = 0;
    bool m_active = false;
    bool m_singleShot = false;
    Callback m_callback = nullptr;
    QObject* m_callbackObject = nullptr;
    std::atomic<bool> m_quit{false};
};
