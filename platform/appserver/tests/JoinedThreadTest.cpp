// A worker's wait returns when its system thread has gone: Qt starts its threads detached and QThread::wait
// returns once run has, while the thread still runs its exit (here a thread-local object's destructor that
// takes a while and marks its end as its last act).
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/appserver/JoinedThread.h"

namespace joined_thread_test
{

// What a worker leaves for its exit: a thread-local object whose destructor runs after run has returned.
struct SlowExit
{
    ~SlowExit()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (done)
            done->store(true);
    }
    std::atomic<bool>* done = nullptr;
};
thread_local SlowExit t_slowExit;

// The thread's exit marks a flag that outlives the worker: it may come after the worker has gone.
template <class Base> class Worker : public Base
{
public:
    explicit Worker(std::atomic<bool>& exitDone) : exitDone(exitDone) {}
    // Set by the thread's exit when its last thread-local object has gone.
    std::atomic<bool>& exitDone;

protected:
    void run() override { t_slowExit.done = &exitDone; }
};

std::atomic<bool> g_joinedExitDone{false};
std::atomic<bool> g_restartedExitDone{false};
std::atomic<bool> g_qtExitDone{false};
std::atomic<bool> g_deadlineExitDone{false};

TEST(JoinedThread, WaitReturnsWhenTheThreadHasRunItsExit)
{
    g_joinedExitDone = false;
    Worker<JoinedThread> worker(g_joinedExitDone);
    worker.start();
    ASSERT_TRUE(worker.wait());
    EXPECT_TRUE(g_joinedExitDone.load());
}

TEST(JoinedThread, StartedAgainAfterItEndedItIsWaitedForAsTheFirstTime)
{
    g_restartedExitDone = false;
    Worker<JoinedThread> worker(g_restartedExitDone);
    worker.start();
    ASSERT_TRUE(worker.wait());
    g_restartedExitDone = false;
    worker.start();
    ASSERT_TRUE(worker.wait());
    EXPECT_TRUE(g_restartedExitDone.load());
}

TEST(JoinedThread, QThreadsOwnWaitReturnsWhileTheThreadStillRunsItsExit)
{
    g_qtExitDone = false;
    Worker<QThread> worker(g_qtExitDone);
    worker.start();
    ASSERT_TRUE(worker.wait());
    EXPECT_FALSE(g_qtExitDone.load()) << "Qt's wait joins now: JoinedThread is no longer needed";
}

TEST(JoinedThread, ADeadlineThatPassesWhileTheThreadLeavesAnswersFalseAndALaterWaitTrue)
{
    g_deadlineExitDone = false;
    Worker<JoinedThread> worker(g_deadlineExitDone);
    worker.start();
    // Qt's wait: run has returned, the thread-local object's destructor runs.
    ASSERT_TRUE(static_cast<QThread&>(worker).wait());
    EXPECT_FALSE(worker.wait(QDeadlineTimer(20)));
    EXPECT_TRUE(worker.wait());
    EXPECT_TRUE(g_deadlineExitDone.load());
}

TEST(JoinedThread, ANeverStartedThreadIsWaitedForAtOnce)
{
    JoinedThread idle;
    EXPECT_TRUE(idle.wait(QDeadlineTimer(0)));
}

} // namespace joined_thread_test
