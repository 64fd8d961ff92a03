/*
 * Exercises the thread handle: how scheduling classes map to numeric priorities and back, and what
 * attaching, joining, cancelling, changing and dropping a handle do to the thread behind it. The
 * mapping tests are tables run over a replaceable priority range, which is static state and is
 * reset after each test. The lifetime tests start small worker functions that report through
 * atomics or a promise held by the test, so the test has to wait for the worker's last write
 * before that state goes away. Where an operation detaches the worker, a flag set during unwinding
 * takes the place of join.
 */
#include "utilsrv/Thread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "jstd/JDebug.h"
#include "utilsrv/ThreadSynchronization.h"

namespace thread_test
{

namespace
{

using UtilSrv::Thread;

constexpr unsigned int kSuccess = 1;
constexpr unsigned int kError = 2;
constexpr unsigned int kInvalidValue = 4;
constexpr unsigned int kDeadLock = 5;
constexpr unsigned int kNotAttached = 6;
// What a cancelled thread hands to its joiner, cut to the 32 bits of an exit value.
constexpr unsigned int kCancelledExitValue = 0xFFFFFFFF;

// Takes a plain int so that the tables can also pass values outside the five classes, such as 0
// and 9.
Thread::_PriorityType priorityClass(int value)
{
    return static_cast<Thread::_PriorityType>(value);
}

// The replacement ranges ignore the policy they are asked for. This one spans 32 priorities, so a
// quarter step is exactly 8.
Thread::PriorityRange range10To42(int)
{
    return {10, 42};
}
// Spans 98, which four does not divide, to show the truncated step.
Thread::PriorityRange range1To99(int)
{
    return {1, 99};
}
Thread::PriorityRange rangeMinus8To24(int)
{
    return {-8, 24};
}
Thread::PriorityRange range0To1000(int)
{
    return {0, 1000};
}

// Polls without a time limit, so a flag that is never set hangs the test.
void waitFor(const std::atomic<bool>& flag)
{
    while (!flag.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class ThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JSTD::JDebug::useStdout();
        JSTD::JDebug::setErrorMode(true);
    }
    // The range query is shared by all handles, so a range set by one test would otherwise reach
    // the next.
    void TearDown() override { Thread::setPriorityRangeQuery(nullptr); }
};

struct ClassToPriorityCase
{
    const char* name;
    Thread::PriorityRangeQuery range;
    int priorityClass;
    int offset;
    int priority;
};

// GoogleTest finds this overload by argument type and prints the row's name instead of its raw
// bytes.
void PrintTo(const ClassToPriorityCase& row, std::ostream* out)
{
    *out << row.name;
}

class ClassToPriorityTest : public ThreadTest, public ::testing::WithParamInterface<ClassToPriorityCase>
{
};

// The expected value is min + (class - 1) * ((max - min) / 4) + offset, clamped to the range. For
// 10 to 42, class 2 with offset -2 gives 10 + 8 - 2 = 16.
TEST_P(ClassToPriorityTest, ClassBaseIsAQuarterStepPlusOffsetClampedToTheRange)
{
    const ClassToPriorityCase& row = GetParam();
    Thread::setPriorityRangeQuery(row.range);
    EXPECT_EQ(Thread::getThreadPriority(SCHED_FIFO, priorityClass(row.priorityClass), row.offset),
              row.priority);
}

// The step is truncated before it is multiplied, so the highest class of 1 to 99 gives 1 + 4 * 24
// = 97 and not 99. The huge offset added to base 26 exceeds an int, yet the answer has to be the
// maximum and not a wrapped negative sum. Row names become test names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Range32, ClassToPriorityTest,
    ::testing::Values(ClassToPriorityCase{"Lowest", &range10To42, 1, 0, 10},
                      ClassToPriorityCase{"Low", &range10To42, 2, 0, 18},
                      ClassToPriorityCase{"Normal", &range10To42, 3, 0, 26},
                      ClassToPriorityCase{"High", &range10To42, 4, 0, 34},
                      ClassToPriorityCase{"Highest", &range10To42, 5, 0, 42},
                      ClassToPriorityCase{"HighestPositiveOffsetClampsToMax", &range10To42, 5, 3, 42},
                      ClassToPriorityCase{"LowestNegativeOffsetClampsToMin", &range10To42, 1, -3, 10},
                      ClassToPriorityCase{"ClassOutsideTableIsNormal", &range10To42, 9, 0, 26},
                      ClassToPriorityCase{"ClassZeroIsNormal", &range10To42, 0, 0, 26},
                      ClassToPriorityCase{"NormalPlusOne", &range10To42, 3, 1, 27},
                      ClassToPriorityCase{"LowMinusTwo", &range10To42, 2, -2, 16},
                      ClassToPriorityCase{"HugeOffsetClampsToMax", &range10To42, 3, 2147483647, 42},
                      // 98 / 4 truncates to 24.
                      ClassToPriorityCase{"Range98Low", &range1To99, 2, 0, 25},
                      ClassToPriorityCase{"Range98High", &range1To99, 4, 0, 73},
                      ClassToPriorityCase{"Range98Highest", &range1To99, 5, 0, 97}),
    [](const auto& info) { return std::string(info.param.name); });

struct PriorityToClassCase
{
    const char* name;
    Thread::PriorityRangeQuery range;
    int priority;
    int priorityClass;
    int offset;
};

void PrintTo(const PriorityToClassCase& row, std::ostream* out)
{
    *out << row.name;
}

class PriorityToClassTest : public ThreadTest, public ::testing::WithParamInterface<PriorityToClassCase>
{
};

TEST_P(PriorityToClassTest, ClassIsTheQuarterAboveWhichThePriorityLies)
{
    const PriorityToClassCase& row = GetParam();
    Thread::setPriorityRangeQuery(row.range);
    // Starts with a value no row expects, so a call that leaves the offset unwritten fails.
    int offset = 12345;
    EXPECT_EQ(Thread::getPriority(SCHED_RR, row.priority, offset), row.priorityClass);
    EXPECT_EQ(offset, row.offset);
}

// A priority between two class bases is counted to the upper one, with a negative offset back
// down: 19 lies above base 18, so it is class 3 with 19 - 26 = -7. Below the minimum the offset is
// not clamped: 5 gives class 1 and 5 - 10 = -5.
INSTANTIATE_TEST_SUITE_P(Range32, PriorityToClassTest,
                         ::testing::Values(PriorityToClassCase{"Min", &range10To42, 10, 1, 0},
                                           PriorityToClassCase{"JustAboveMin", &range10To42, 11, 2, -7},
                                           PriorityToClassCase{"LowBase", &range10To42, 18, 2, 0},
                                           PriorityToClassCase{"JustAboveLowBase", &range10To42, 19, 3, -7},
                                           PriorityToClassCase{"NormalBase", &range10To42, 26, 3, 0},
                                           // Class 3 with offset +1 does not read back as class 3.
                                           PriorityToClassCase{"JustAboveNormalBase", &range10To42, 27, 4,
                                                               -7},
                                           PriorityToClassCase{"HighBase", &range10To42, 34, 4, 0},
                                           PriorityToClassCase{"JustAboveHighBase", &range10To42, 35, 5, -7},
                                           PriorityToClassCase{"Max", &range10To42, 42, 5, 0},
                                           PriorityToClassCase{"BelowMin", &range10To42, 5, 1, -5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unknown values fall back to the ordinary policy in both directions, so the mapping loses
// information: SCHED_BATCH becomes PolicyOther, which maps back to SCHED_OTHER.
TEST_F(ThreadTest, PolicyTypesMapToPlatformPoliciesAndBack)
{
    EXPECT_EQ(Thread::getThreadPolicy(Thread::PolicyFifo), SCHED_FIFO);
    EXPECT_EQ(Thread::getThreadPolicy(Thread::PolicyRoundRobin), SCHED_RR);
    EXPECT_EQ(Thread::getThreadPolicy(Thread::PolicyOther), SCHED_OTHER);
    EXPECT_EQ(Thread::getThreadPolicy(static_cast<Thread::_PolicyType>(7)), SCHED_OTHER);
    EXPECT_EQ(Thread::getPolicy(SCHED_FIFO), Thread::PolicyFifo);
    EXPECT_EQ(Thread::getPolicy(SCHED_RR), Thread::PolicyRoundRobin);
    EXPECT_EQ(Thread::getPolicy(SCHED_OTHER), Thread::PolicyOther);
    EXPECT_EQ(Thread::getPolicy(SCHED_BATCH), Thread::PolicyOther);
}

TEST_F(ThreadTest, HandleOfNoThreadAnswersNotAttachedAndTouchesNothing)
{
    Thread handle;
    EXPECT_FALSE(handle.isAttached());
    EXPECT_EQ(handle.getPolicyType(), Thread::PolicyOther);
    EXPECT_EQ(handle.getPriorityType(), Thread::PriorityNormal);
    EXPECT_EQ(handle.getPriorityOffset(), 0);
    EXPECT_EQ(handle.cancel(), kNotAttached);
    EXPECT_EQ(handle.change(Thread::PolicyOther, Thread::PriorityNormal, 0), kNotAttached);
    // The 99 shows that a refused join leaves the caller's location untouched.
    unsigned int exitValue = 99;
    EXPECT_EQ(handle.join(&exitValue), kNotAttached);
    EXPECT_EQ(exitValue, 99u);
}

void* exitWithSeven(void*)
{
    Thread::exit(7);
}
// The number itself is carried in the pointer, which is never dereferenced; join hands it back as
// the exit value.
void* returnNine(void*)
{
    return reinterpret_cast<void*>(std::uintptr_t{9});
}

// A successful join releases the handle, so a second join finds no thread. The exit value arrives
// the same way from Thread::exit and from a plain return, and the location may be left out.
TEST_F(ThreadTest, JoinGivesTheExitValueOfTheThread)
{
    Thread exiting(&exitWithSeven, nullptr);
    ASSERT_TRUE(exiting.isAttached());
    unsigned int exitValue = 0;
    EXPECT_EQ(exiting.join(&exitValue), kSuccess);
    EXPECT_EQ(exitValue, 7u);
    EXPECT_FALSE(exiting.isAttached());
    EXPECT_EQ(exiting.join(&exitValue), kNotAttached);

    Thread returning(&returnNine, nullptr);
    EXPECT_EQ(returning.join(&exitValue), kSuccess);
    EXPECT_EQ(exitValue, 9u);

    Thread withoutLocation(&exitWithSeven, nullptr);
    EXPECT_EQ(withoutLocation.join(), kSuccess);
}

TEST_F(ThreadTest, InheritedSchedulingIsReadBackThroughTheClassMapping)
{
    int policy = 0;
    sched_param parameters{};
    // A thread started without explicit scheduling inherits that of its creator, so the
    // expectations below hold only if this thread runs with the ordinary policy at priority 0.
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &parameters), 0);
    if (policy != SCHED_OTHER || parameters.sched_priority != 0)
        GTEST_SKIP() << "the test process does not run with ordinary time-sharing scheduling";

    Thread plain(&returnNine, nullptr);
    EXPECT_EQ(plain.getPolicyType(), Thread::PolicyOther);
    EXPECT_EQ(plain.getPriorityType(), Thread::PriorityLowest) << "a range of one priority has only class 1";
    EXPECT_EQ(plain.getPriorityOffset(), 0);
    EXPECT_EQ(plain.join(), kSuccess);

    // Priority 0 in a range of -8 .. 24 lies one quarter above the minimum: class 2, offset 0.
    Thread::setPriorityRangeQuery(&rangeMinus8To24);
    Thread mapped(&returnNine, nullptr);
    EXPECT_EQ(mapped.getPriorityType(), Thread::PriorityLow);
    EXPECT_EQ(mapped.getPriorityOffset(), 0);
    EXPECT_EQ(mapped.join(), kSuccess);
}

TEST_F(ThreadTest, ExplicitSchedulingKeepsTheRequestedValues)
{
    // On Linux SCHED_OTHER has the single priority 0, so High plus 5 is clamped to 0. The handle
    // still answers with class and offset as requested, so they are not read back from the thread.
    Thread thread(&returnNine, nullptr, Thread::PolicyOther, Thread::PriorityHigh, 5);
    EXPECT_TRUE(thread.isAttached());
    EXPECT_EQ(thread.getPolicyType(), Thread::PolicyOther);
    EXPECT_EQ(thread.getPriorityType(), Thread::PriorityHigh);
    EXPECT_EQ(thread.getPriorityOffset(), 5);
    unsigned int exitValue = 0;
    EXPECT_EQ(thread.join(&exitValue), kSuccess);
    EXPECT_EQ(exitValue, 9u);
}

TEST_F(ThreadTest, RefusedCreationIsReportedAndLeavesTheHandleNotAttached)
{
    // The range claims priorities the platform refuses for ordinary scheduling.
    Thread::setPriorityRangeQuery(&range0To1000);
    ::testing::internal::CaptureStderr();
    {
        // Highest in 0 to 1000 is 0 + 4 * 250 = 1000, while SCHED_OTHER accepts only 0, so
        // creation fails. The handle keeps the requested class but has no thread to join or
        // cancel.
        Thread thread(&returnNine, nullptr, Thread::PolicyOther, Thread::PriorityHighest, 0);
        EXPECT_FALSE(thread.isAttached());
        EXPECT_EQ(thread.getPriorityType(), Thread::PriorityHighest);
        EXPECT_EQ(thread.join(), kNotAttached);
        EXPECT_EQ(thread.cancel(), kNotAttached);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "utilsrv/Thread.cpp:206 [] pthread_create failed.\n");
}

TEST_F(ThreadTest, ChangeAppliesSchedulingOrReportsAndKeepsTheNewValues)
{
    Thread self;
    self.attach();
    ASSERT_TRUE(self.isAttached());
    EXPECT_EQ(self.change(Thread::PolicyOther, Thread::PriorityNormal, 0), kSuccess);

    Thread::setPriorityRangeQuery(&range0To1000);
    ::testing::internal::CaptureStderr();
    // Class 5 plus 3 is clamped to 1000 and refused. The handle nevertheless takes over the new
    // class and offset and stays attached, so after an error its values differ from the thread's
    // real scheduling.
    EXPECT_EQ(self.change(Thread::PolicyOther, Thread::PriorityHighest, 3), kError);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "utilsrv/Thread.cpp:374 [] pthread_setschedparam failed.\n");
    EXPECT_EQ(self.getPolicyType(), Thread::PolicyOther);
    EXPECT_EQ(self.getPriorityType(), Thread::PriorityHighest);
    EXPECT_EQ(self.getPriorityOffset(), 3);
    EXPECT_TRUE(self.isAttached());
    // Needed before the handle goes out of scope: the destructor of an attached handle cancels its
    // thread, which here is the one running the tests.
    self.detach();
    EXPECT_FALSE(self.isAttached());
}

// Both start with values the test does not expect, so a worker that never wrote them is noticed.
struct SelfJoin
{
    unsigned int answer = 0;
    bool attachedAfter = true;
};

// The failed join also lets go of the handle. Its destructor therefore has nothing to cancel, and
// the worker returns normally.
void* joinSelf(void* argument)
{
    auto* result = static_cast<SelfJoin*>(argument);
    Thread self;
    self.attach();
    result->answer = self.join();
    result->attachedAfter = self.isAttached();
    return nullptr;
}

TEST_F(ThreadTest, JoiningTheCallingThreadIsADeadlock)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer's runtime stops when a thread joins itself";
#endif
    SelfJoin result;
    ::testing::internal::CaptureStderr();
    Thread thread(&joinSelf, &result);
    // The worker's failed attempt does not use up the thread, so this join still succeeds. It also
    // makes result complete before it is read.
    EXPECT_EQ(thread.join(), kSuccess);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Dead Lock\n");
    EXPECT_EQ(result.answer, kDeadLock);
    EXPECT_FALSE(result.attachedAfter);
}

void* joinSelfDetached(void* argument)
{
    auto* promise = static_cast<std::promise<unsigned int>*>(argument);
    Thread self;
    self.attach();
    // join runs before set_value, so its message is already on stderr when the test's future
    // becomes ready.
    promise->set_value(self.join());
    return nullptr;
}

// The worker joins itself as in the deadlock test, but being detached decides the answer: 4
// instead of 5. Nobody can join a detached thread, so the answer comes through a promise.
TEST_F(ThreadTest, JoiningADetachedThreadIsAnInvalidValue)
{
    std::promise<unsigned int> promise;
    auto answer = promise.get_future();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t raw;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(pthread_create(&raw, &attributes, &joinSelfDetached, &promise), 0);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(answer.get(), kInvalidValue);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "InvalidValue\n");
}

// A thread that blocks at a cancellation point until it is cancelled, and shows that it unwound.
struct Blocked
{
    std::atomic<bool> started{false};
    std::atomic<bool> unwound{false};
    pthread_t id{};
};

// On Linux with glibc, cancelling a thread unwinds its stack and runs destructors, so the flag is
// set on cancellation as well as on a normal return. It refers to the test's state, which must
// outlive the thread.
struct UnwindSentinel
{
    std::atomic<bool>& flag;
    ~UnwindSentinel() { flag = true; }
};

void* blockUntilCancelled(void* argument)
{
    auto* state = static_cast<Blocked*>(argument);
    UnwindSentinel sentinel{state->unwound};
    // Stored before started is set, so whoever has seen started may read id, although it is not
    // atomic.
    state->id = pthread_self();
    state->started = true;
    for (;;)
        pause();
}

// A thread that cannot be cancelled until the test releases it, so that its state can be looked at
// while it surely lives; then it reaches a cancellation point and returns.
struct Held
{
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> returned{false};
    pthread_t id{};
};

void* holdUntilReleased(void* argument)
{
    auto* state = static_cast<Held*>(argument);
    int previous = 0;
    // Disabled before started is set: a cancel request sent while the test looks at the thread
    // then stays pending instead of ending it, even though waitFor sleeps.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    UnwindSentinel sentinel{state->finished};
    state->id = pthread_self();
    state->started = true;
    waitFor(state->released);
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &previous);
    // A pending cancel request takes effect here and unwinds the stack, so returned stays false.
    pthread_testcancel();
    // Set before the sentinel's destructor sets finished, so a test that has seen finished can
    // rely on the value of returned.
    state->returned = true;
    return nullptr;
}

// Asks the system about a thread that must still exist, which is why callers keep it held. A
// failed query counts as not detached.
bool isDetached(pthread_t thread)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(thread, &attributes) != 0)
        return false;
    int state = PTHREAD_CREATE_JOINABLE;
    pthread_attr_getdetachstate(&attributes, &state);
    pthread_attr_destroy(&attributes);
    return state == PTHREAD_CREATE_DETACHED;
}

struct LetGoCase
{
    const char* name;
    // Takes the owning pointer and not the handle, so that a row can also destroy the handle.
    void (*letGo)(std::unique_ptr<Thread>& handle);
    bool cancelled;
};

void PrintTo(const LetGoCase& row, std::ostream* out)
{
    *out << row.name;
}

class ThreadLetGo : public ThreadTest, public ::testing::WithParamInterface<LetGoCase>
{
};

// A started thread that its handle lets go of is detached, so the system frees it when it ends; one that
// was cancelled unwinds instead of returning.
TEST_P(ThreadLetGo, StartedThreadIsDetachedAndEnds)
{
    Held state;
    auto handle = std::make_unique<Thread>(&holdUntilReleased, &state);
    ASSERT_TRUE(handle->isAttached());
    waitFor(state.started);
    EXPECT_FALSE(isDetached(state.id));
    GetParam().letGo(handle);
    // The worker has not been released yet, so it still exists and its id is valid even though it
    // is now detached.
    EXPECT_TRUE(isDetached(state.id));
    state.released = true;
    // A detached thread cannot be joined. Waiting for its last write keeps state, which lives on
    // this stack, alive long enough.
    waitFor(state.finished);
    EXPECT_EQ(state.returned.load(), !GetParam().cancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ThreadLetGo,
    ::testing::Values(LetGoCase{"Cancel",
                                [](std::unique_ptr<Thread>& h) { EXPECT_EQ(h->cancel(), kSuccess); }, true},
                      LetGoCase{"Destroy", [](std::unique_ptr<Thread>& h) { h.reset(); }, true},
                      LetGoCase{"Detach", [](std::unique_ptr<Thread>& h) { h->detach(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// cancel lets go of the thread at once, so a later cancel or join finds none. The unwound flag is
// what shows that the thread really stopped.
TEST_F(ThreadTest, CancelStopsTheThreadAndLeavesTheHandleNotAttached)
{
    Blocked state;
    Thread thread(&blockUntilCancelled, &state);
    waitFor(state.started);
    EXPECT_EQ(thread.cancel(), kSuccess);
    EXPECT_FALSE(thread.isAttached());
    EXPECT_EQ(thread.cancel(), kNotAttached);
    EXPECT_EQ(thread.join(), kNotAttached);
    waitFor(state.unwound);
}

// A worker that binds a handle to itself, lets it go, and then reaches a cancellation point.
void* dropOwnHandle(void* detachFirst)
{
    {
        Thread self;
        self.attach();
        if (detachFirst)
            self.detach();
    }
    // The destructor of a handle that is still attached only requests cancellation; the request
    // takes effect here. After a detach there is no request and the function returns 5.
    pthread_testcancel();
    return reinterpret_cast<void*>(std::uintptr_t{5});
}

// A handle bound with attach leaves the thread joinable when it lets go, unlike one that started
// the thread: the outer join succeeds in both cases. The cancelled worker yields the system's
// marker for cancelled threads, (void*)-1, cut to 32 bits.
TEST_F(ThreadTest, HandleDestroyedOnItsOwnThreadCancelsItUnlessDetached)
{
    int detachFirst = 1;
    Thread keeps(&dropOwnHandle, &detachFirst);
    unsigned int exitValue = 0;
    EXPECT_EQ(keeps.join(&exitValue), kSuccess);
    EXPECT_EQ(exitValue, 5u);

    Thread cancelsItself(&dropOwnHandle, nullptr);
    EXPECT_EQ(cancelsItself.join(&exitValue), kSuccess);
    EXPECT_EQ(exitValue, kCancelledExitValue);
}

struct Waiting
{
    UtilSrv::ThreadSynchronization sync;
    std::atomic<bool> started{false};
    std::atomic<bool> unwound{false};
};

void* waitForever(void* argument)
{
    auto* state = static_cast<Waiting*>(argument);
    UnwindSentinel sentinel{state->unwound};
    state->sync.lock();
    // Set with the mutex held, which is only given up inside wait. That is what lets the test use
    // the mutex to tell that the worker is waiting.
    state->started = true;
    for (;;)
        state->sync.wait();
}

TEST_F(ThreadTest, ThreadCancelledWhileWaitingReleasesTheMutex)
{
    Waiting state;
    Thread thread(&waitForever, &state);
    waitFor(state.started);
    // Taking the mutex proves the worker is inside its wait.
    state.sync.lock();
    state.sync.unlock();
    EXPECT_EQ(thread.cancel(), kSuccess);
    waitFor(state.unwound);
    // The worker never unlocks by itself, so the release has to come from unwinding wait. Inner
    // frames unwind before the sentinel in the outer one, so the mutex is already free once
    // unwound is seen.
    EXPECT_TRUE(state.sync.tryLock()) << "the cancelled waiter must not keep the mutex";
    state.sync.unlock();
}

} // namespace

} // namespace thread_test
