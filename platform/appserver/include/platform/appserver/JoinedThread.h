#pragma once

#include <QDeadlineTimer>
#include <QThread>

#include <pthread.h>

#include "platform/qtoptserver_export.h"

// The end of a thread as a join sees it. Qt starts its threads detached: QThread::wait returns once run has
// returned, while the system thread still runs its exit (Qt's thread data, the thread-local destructors,
// the C library's end) and can still be there when the program exits. The mark is a robust mutex that the
// thread takes when it begins and never gives back: the kernel frees it as the thread leaves, at the moment a
// join would return, and the one who waits takes it then.
//
// Threads: begins on the thread that is marked; waitEnded on any other (on the marked thread itself it
// answers false at once). The mutex is the mark's own state.
class QTOPTSERVER_EXPORT ThreadEndMark
{
public:
    ThreadEndMark();
    ~ThreadEndMark();
    ThreadEndMark(const ThreadEndMark&) = delete;
    ThreadEndMark& operator=(const ThreadEndMark&) = delete;

    // On the thread, first thing: the mark is the thread's until it has gone. A thread before it that was
    // never waited for is waited for here.
    void begins();
    // Waits until the thread that took the mark has gone, at most the deadline; true when it has (or no
    // thread took it).
    bool waitEnded(QDeadlineTimer deadline);

private:
    pthread_mutex_t m_mutex;
};

// A QThread whose wait returns when the system thread has gone, not only run: every worker that the program
// owns and ends derives from it, so that no worker is still leaving when the program exits. The mark is
// taken on the thread before run (the started signal, connected directly).
//
// Threads: as QThread. wait hides QThread's own (a caller holding a QThread pointer waits as QThread does;
// the destructor waits again). The destructor of a derived class stops its run and calls wait.
class QTOPTSERVER_EXPORT JoinedThread : public QThread
{
public:
    // How long the destructor waits for a thread that has left run to be gone.
    static constexpr int kEndLimitMs = 5000;

    explicit JoinedThread(QObject* parent = nullptr);
    ~JoinedThread() override;

    // QThread::wait, then the wait for the system thread's end, within the same deadline.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    bool wait(unsigned long milliseconds) { return wait(QDeadlineTimer(milliseconds)); }

private:
    ThreadEndMark m_end;
};
