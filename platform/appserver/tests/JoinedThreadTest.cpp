// A worker's wait returns when its system thread has gone: Qt starts its threads detached and QThread::wait
// returns once run has, while the thread still runs its exit (here a thread-local object's destructor that
// takes a while).
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/appserver/JoinedThread.h"

namespace joined_thread_test
{

// Whether the process still has the thread of that id.
bool threadPresent(long id)
{
    struct stat entry
    {
    };
    return stat(("/proc/self/task/" + std::to_string(id)).c_str(), &entry) == 0;
}

// What a worker leaves for its exit: a thread-local object whose destructor runs after run has returned.
struct SlowExit
{
    ~SlowExit() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
    void touch() {}
};
thread_local SlowExit t_slowExit;

template <class Base> class Worker : public Base
{
public:
    std::atomic<long> id{0};

protected:
    void run() override
    {
        t_slowExit.touch();
        id = static_cast<long>(syscall(SYS_gettid));
    }
};

TEST(JoinedThread, WaitReturnsWhenTheSystemThreadHasGone)
{
    Worker<JoinedThread> worker;
    worker.start();
    ASSERT_TRUE(worker.wait());
    ASSERT_NE(worker.id.load(), 0);
    EXPECT_FALSE(threadPresent(worker.id.load()));

    // Started again after it ended, it is waited for as the first time.
    worker.start();
    ASSERT_TRUE(worker.wait());
    EXPECT_FALSE(threadPresent(worker.id.load()));
}

TEST(JoinedThread, QThreadsOwnWaitReturnsWhileTheThreadStillLeaves)
{
    Worker<QThread> worker;
    worker.start();
    ASSERT_TRUE(worker.wait());
    EXPECT_TRUE(threadPresent(worker.id.load())) << "Qt's wait joins now: JoinedThread is no longer needed";
}

TEST(JoinedThread, ADeadlineThatPassesWhileTheThreadLeavesAnswersFalseAndALaterWaitTrue)
{
    Worker<JoinedThread> worker;
    worker.start();
    // Qt's wait: run has returned, the thread-local object's destructor runs.
    ASSERT_TRUE(static_cast<QThread&>(worker).wait());
    EXPECT_FALSE(worker.wait(QDeadlineTimer(20)));
    EXPECT_TRUE(worker.wait());
    EXPECT_FALSE(threadPresent(worker.id.load()));
}

TEST(JoinedThread, ANeverStartedThreadIsWaitedForAtOnce)
{
    JoinedThread idle;
    EXPECT_TRUE(idle.wait(QDeadlineTimer(0)));
}

} // namespace joined_thread_test
