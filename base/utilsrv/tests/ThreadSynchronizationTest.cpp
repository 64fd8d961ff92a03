/*
 * Checks the mutex and the condition wait built on it by looking at them from a second thread. A
 * helper thread tries the lock to show whether it is held, which also proves that a wait returns
 * with the mutex taken again. The signal tests share a handshake: the waiter sets ready under the
 * mutex, the main thread then sets go under it and signals.
 */
#include "utilsrv/ThreadSynchronization.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "utilsrv/ThreadMutex.h"

namespace thread_synchronization_test
{

namespace
{

constexpr unsigned int kSuccess = 1;
constexpr unsigned int kTimeOut = 7;

// The probe needs its own thread, because the question is what threads other than the holder see.
// It unlocks what it took, so the mutex is left as found, and join makes the result readable.
bool tryLockFromOtherThread(UtilSrv::ThreadMutex& mutex)
{
    bool taken = false;
    std::thread other(
        [&]
        {
            taken = mutex.tryLock();
            if (taken)
                mutex.unlock();
        });
    other.join();
    return taken;
}

TEST(ThreadMutexTest, TryLockAnswersFalseWhileAnotherThreadHoldsTheMutex)
{
    UtilSrv::ThreadMutex mutex;
    EXPECT_TRUE(tryLockFromOtherThread(mutex));
    mutex.lock();
    EXPECT_FALSE(tryLockFromOtherThread(mutex));
    mutex.unlock();
    EXPECT_TRUE(mutex.tryLock());
    EXPECT_FALSE(tryLockFromOtherThread(mutex));
    mutex.unlock();
}

TEST(ThreadSynchronizationTest, IsUsedAsAMutex)
{
    UtilSrv::ThreadSynchronization sync;
    ASSERT_TRUE(sync.tryLock());
    EXPECT_FALSE(tryLockFromOtherThread(sync));
    sync.unlock();
    EXPECT_TRUE(tryLockFromOtherThread(sync));
}

TEST(ThreadSynchronizationTest, TimedWaitOfZeroTimesOutAtOnceAndHoldsTheMutexAgain)
{
    UtilSrv::ThreadSynchronization sync;
    sync.lock();
    EXPECT_EQ(sync.timedWait(0), kTimeOut);
    EXPECT_FALSE(tryLockFromOtherThread(sync));
    sync.unlock();
}

TEST(ThreadSynchronizationTest, TimedWaitWithoutSignalTimesOutAfterTheGivenTime)
{
    UtilSrv::ThreadSynchronization sync;
    sync.lock();
    const auto before = std::chrono::steady_clock::now();
    // More than a second, so the deadline's nanoseconds carry into its seconds.
    EXPECT_EQ(sync.timedWait(1500), kTimeOut);
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(tryLockFromOtherThread(sync));
    sync.unlock();
    // The bound lies 100 ms below the requested 1500, which tolerates small clock differences.
    // There is no upper bound, since a busy machine may wake the thread late.
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
}

TEST(ThreadSynchronizationTest, SignalWakesTheWaiter)
{
    UtilSrv::ThreadSynchronization sync;
    bool ready = false;
    bool go = false;
    unsigned int answer = 0;
    std::thread waiter(
        [&]
        {
            sync.lock();
            ready = true;
            // The loop absorbs wakeups that come without go. A lost signal does not hang the test:
            // the wait ends after 60 seconds with 7, go is already true, and the check of answer
            // fails.
            while (!go)
                answer = sync.timedWait(60000);
            sync.unlock();
        });
    // The waiter holds the mutex from setting ready until it waits, so once the mutex is taken here after
    // ready, the waiter is waiting.
    for (;;)
    {
        sync.lock();
        if (ready)
            break;
        sync.unlock();
        std::this_thread::yield();
    }
    // The loop above was left with the mutex held, so go changes before the waiter can wake and
    // test it.
    go = true;
    sync.signal();
    sync.unlock();
    waiter.join();
    EXPECT_EQ(answer, kSuccess);
}

TEST(ThreadSynchronizationTest, WaitReturnsAfterSignalWithTheMutexHeld)
{
    UtilSrv::ThreadSynchronization sync;
    bool ready = false;
    bool go = false;
    std::atomic<bool> heldAfterWait{false};
    std::thread waiter(
        [&]
        {
            sync.lock();
            ready = true;
            while (!go)
                sync.wait();
            heldAfterWait = !tryLockFromOtherThread(sync);
            sync.unlock();
        });
    for (;;)
    {
        sync.lock();
        if (ready)
            break;
        sync.unlock();
        std::this_thread::yield();
    }
    go = true;
    sync.signal();
    sync.unlock();
    waiter.join();
    EXPECT_TRUE(heldAfterWait);
}

} // namespace

} // namespace thread_synchronization_test
