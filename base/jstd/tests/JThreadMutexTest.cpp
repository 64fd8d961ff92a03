/*
 * Checks that JThreadMutex is recursive: one thread may lock it repeatedly, the hold count
 * follows, and another thread gets in only after the last unlock. Refused operations are
 * recognised by their answer codes and must leave the count unchanged. A program-wide replacement
 * of the non-throwing new, steered by gFailNothrowNew, lets one test construct a mutex whose
 * allocation fails.
 */
#include "jstd/JThreadMutex.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "jstd/JDebug.h"

namespace
{
// Atomic because the replaced operator can be called from any thread of the test program.
std::atomic<bool> gFailNothrowNew{false};
} // namespace

// The mutex is allocated with the non-throwing new; this replacement lets a test make that allocation fail.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (gFailNothrowNew.load())
        return nullptr;
    try
    {
        // Using the ordinary new keeps the memory fit for the ordinary delete. Its exception has
        // to be caught here, since leaving a noexcept function by exception ends the program.
        return ::operator new(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

namespace
{

using JSTD::JThreadMutex;

constexpr unsigned int kDone = 0;
constexpr unsigned int kBusy = 0x10100;
constexpr unsigned int kInvalid = 0x80000009;

// The attempt needs a second thread, because the holder itself would simply succeed again.
unsigned int tryLockFromOtherThread(JThreadMutex& mutex)
{
    // A start value unlike the three expected codes. Reading the result after join also keeps the
    // two threads from touching it at once.
    unsigned int answer = 0xDEAD;
    std::thread other(
        [&]
        {
            answer = mutex.tryLock();
            // A lock that was obtained must be released by the same thread, before it ends, so the
            // mutex is left as it was found.
            if (answer == kDone)
                (void)mutex.unlock();
        });
    other.join();
    return answer;
}

TEST(JThreadMutexTest, SameThreadLocksTwiceAndOthersAreKeptOutUntilBothHoldsAreReleased)
{
    JThreadMutex mutex(false);
    EXPECT_EQ(mutex.lock(), kDone);
    EXPECT_EQ(mutex.lock(), kDone);
    EXPECT_EQ(mutex.getHoldCount(), 2);

    EXPECT_EQ(tryLockFromOtherThread(mutex), kBusy);
    EXPECT_EQ(mutex.unlock(), kDone);
    EXPECT_EQ(mutex.getHoldCount(), 1);
    // One of two holds is gone, and that must not be enough to let another thread in.
    EXPECT_EQ(tryLockFromOtherThread(mutex), kBusy);
    EXPECT_EQ(mutex.unlock(), kDone);
    EXPECT_EQ(mutex.getHoldCount(), 0);
    EXPECT_EQ(tryLockFromOtherThread(mutex), kDone);
}

TEST(JThreadMutexTest, TryLockCountsAHoldAndIsRecursive)
{
    JThreadMutex mutex(true);
    EXPECT_TRUE(mutex.getFlag());
    EXPECT_EQ(mutex.tryLock(), kDone);
    EXPECT_EQ(mutex.tryLock(), kDone);
    EXPECT_EQ(mutex.getHoldCount(), 2);
    EXPECT_EQ(mutex.unlock(), kDone);
    EXPECT_EQ(mutex.unlock(), kDone);
    EXPECT_EQ(mutex.getHoldCount(), 0);
}

TEST(JThreadMutexTest, UnlockByAThreadThatDoesNotHoldTheMutexFailsAndKeepsTheCount)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer reports every refused unlock, which is what this test makes";
#endif
    JThreadMutex mutex(false);
    ASSERT_EQ(mutex.lock(), kDone);
    ASSERT_EQ(mutex.lock(), kDone);

    unsigned int answer = 0xDEAD;
    // The call comes from a thread without a hold; the main thread keeps its two, which the checks
    // below confirm.
    std::thread stranger([&] { answer = mutex.unlock(); });
    stranger.join();

    EXPECT_EQ(answer, kInvalid);
    EXPECT_EQ(mutex.getHoldCount(), 2);
    EXPECT_EQ(tryLockFromOtherThread(mutex), kBusy);
    EXPECT_EQ(mutex.unlock(), kDone);
    EXPECT_EQ(mutex.unlock(), kDone);
}

TEST(JThreadMutexTest, UnlockOfAFreeMutexFailsAndKeepsTheCountAtZero)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer reports every refused unlock, which is what this test makes";
#endif
    JThreadMutex mutex(false);
    // A refused unlock must not take the count to -1, or the next lock would leave it at 0 instead
    // of 1.
    EXPECT_EQ(mutex.unlock(), kInvalid);
    EXPECT_EQ(mutex.getHoldCount(), 0);
    EXPECT_EQ(mutex.lock(), kDone);
    EXPECT_EQ(mutex.getHoldCount(), 1);
    EXPECT_EQ(mutex.unlock(), kDone);
}

TEST(JThreadMutexTest, FailedAllocationIsReportedAndEveryOperationAnswersInvalid)
{
    JSTD::JDebug::useStdout();
    JSTD::JDebug::setErrorMode(true);
    ::testing::internal::CaptureStderr();
    // The switch affects each non-throwing allocation in the program, so it is on only while the
    // constructor runs.
    gFailNothrowNew = true;
    JThreadMutex mutex(false);
    gFailNothrowNew = false;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "src/JThreadMutex/JThreadMutex.cpp:121 [] NEW - Failed!\n");

    EXPECT_EQ(mutex.lock(), kInvalid);
    EXPECT_EQ(mutex.tryLock(), kInvalid);
    EXPECT_EQ(mutex.unlock(), kInvalid);
    EXPECT_EQ(mutex.getHoldCount(), 0);
}

} // namespace
