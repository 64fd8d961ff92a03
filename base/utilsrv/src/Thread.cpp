/*
 * Wraps a POSIX thread with its own policy and priority levels. Two flags carry the state:
 * m_attached says that the object refers to a thread, m_started that it still owes that thread a
 * join or a detach. The starting constructors go through runThread, which frees the request and
 * lets cancellation unwind; join(), cancel() and detach() let go of the thread, and the destructor
 * cancels one that is still attached. getThreadPriority() and getPriority() translate between a
 * level with an offset and the platform's number.
 */
#include "utilsrv/Thread.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sched.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "jstd/JDebug.h"

namespace UtilSrv
{

namespace utilsrv_thread
{

constexpr const char* kSourcePath = "utilsrv/Thread.cpp";

Thread::PriorityRange platformPriorityRange(int platformPolicy)
{
    return {sched_get_priority_min(platformPolicy), sched_get_priority_max(platformPolicy)};
}

// Both priority translations ask through this pointer, so a replaced query changes them together;
// swap it while no other thread is translating.
Thread::PriorityRangeQuery gPriorityRange = &platformPriorityRange;

void reportPosition(int line)
{
    JSTD::JDebug::dumpError("%s:%d [%s] ", kSourcePath, line, "");
}

// Lives on the heap because the creating call may return before the new thread reads it.
struct StartRequest
{
    Thread::StartRoutine start;
    void* argument;
};

// Cancellation and Thread::exit end a thread by unwinding its frames, which the address sanitizer does not
// see: the red zones of the unwound frames would stay marked and later code of the ending thread (the
// sanitizer's own included) would be reported as overflowing them. Nothing of this in an ordinary build.
void forgetUnwoundFrames()
{
#if defined(__SANITIZE_ADDRESS__)
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* lowest = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    // On a stack that grows downwards, whatever lies between the lowest address and this frame
    // belongs to calls that are gone.
    char* here = static_cast<char*>(__builtin_frame_address(0));
    if (known && here > static_cast<char*>(lowest))
        __asan_unpoison_memory_region(lowest, static_cast<std::size_t>(here - static_cast<char*>(lowest)));
#endif
}

void* runThread(void* pending)
{
    // Copied and freed before the routine runs, so nothing is left over when the routine ends the
    // thread by unwinding.
    const StartRequest request = *static_cast<StartRequest*>(pending);
    delete static_cast<StartRequest*>(pending);
    try
    {
        return request.start(request.argument);
    }
    catch (...)
    {
        // Cancellation and exit unwind as a foreign exception that must go on to the end of the thread:
        // swallowing it would abort the process.
        forgetUnwoundFrames();
        throw;
    }
}

// Starts the thread on runThread; false when the platform refused.
bool startThread(pthread_t& thread, const pthread_attr_t& attributes, Thread::StartRoutine start,
                 void* argument)
{
    auto* request = new StartRequest{start, argument};
    if (pthread_create(&thread, &attributes, &runThread, request) == 0)
        return true;
    // After a successful start the new thread owns the request and frees it; only a refused start
    // leaves it to be deleted here.
    delete request;
    return false;
}

} // namespace utilsrv_thread
using utilsrv_thread::gPriorityRange;
using utilsrv_thread::platformPriorityRange;
using utilsrv_thread::reportPosition;
using utilsrv_thread::startThread;

// Null brings the platform's own query back. The previous query is returned so that a caller can
// restore it.
Thread::PriorityRangeQuery Thread::setPriorityRangeQuery(PriorityRangeQuery query)
{
    PriorityRangeQuery previous = gPriorityRange;
    gPriorityRange = query ? query : &platformPriorityRange;
    return previous;
}

Thread::Thread()
    : m_policy(PolicyOther), m_priority(PriorityNormal), m_offset(0), m_attached(false), m_thread()
{
}

Thread::Thread(StartRoutine start, void* argument) : Thread()
{
    pthread_attr_t attributes;
    bool created = pthread_attr_init(&attributes) == 0;
    if (created)
    {
        // The thread takes its creator's scheduling, which readBackScheduling() afterwards turns
        // into the fields.
        created = pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED) == 0 &&
                  startThread(m_thread, attributes, start, argument);
        pthread_attr_destroy(&attributes);
    }
    if (!created)
    {
        reportPosition(245);
        JSTD::JDebug::dumpError("pthread_create failed.\n");
        return;
    }
    m_attached = true;
    m_started = true;
    readBackScheduling();
}

Thread::Thread(StartRoutine start, void* argument, _PolicyType policy, _PriorityType priority, int offset)
    : m_policy(policy), m_priority(priority), m_offset(offset), m_attached(false), m_thread()
{
    const int platformPolicy = getThreadPolicy(policy);
    sched_param parameters{};
    parameters.sched_priority = getThreadPriority(platformPolicy, priority, offset);

    pthread_attr_t attributes;
    bool created = pthread_attr_init(&attributes) == 0;
    if (created)
    {
        // Without PTHREAD_EXPLICIT_SCHED the policy and priority set next would be ignored in
        // favour of the creator's. If the system refuses them, no thread starts and the object
        // stays unattached.
        created = pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) == 0 &&
                  pthread_attr_setschedpolicy(&attributes, platformPolicy) == 0 &&
                  pthread_attr_setschedparam(&attributes, &parameters) == 0 &&
                  startThread(m_thread, attributes, start, argument);
        pthread_attr_destroy(&attributes);
    }
    if (!created)
    {
        reportPosition(206);
        JSTD::JDebug::dumpError("pthread_create failed.\n");
        return;
    }
    m_attached = true;
    m_started = true;
}

Thread::~Thread()
{
    if (!m_attached)
        return;
    // pthread_cancel only asks and the destructor does not wait, so the routine may go on running
    // after this object is gone. ESRCH means that the thread has already ended and is not
    // reported.
    const int answer = pthread_cancel(m_thread);
    if (answer != 0 && answer != ESRCH)
        JSTD::JDebug::dumpError("Unknown Error\n");
    m_attached = false;
    if (answer == 0)
        release();
}

// A thread taken by attach() has m_started false and is not detached here, since this object did
// not start it.
void Thread::release()
{
    // Nobody joins a thread after its handle let go of it: the system frees it when it ends.
    if (m_started)
        (void)pthread_detach(m_thread);
    m_started = false;
}

unsigned int Thread::cancel()
{
    if (!m_attached)
        return ThreadRes_NotAttached;
    // Whatever the answer, the object lets go: a later join() gives ThreadRes_NotAttached.
    m_attached = false;
    const int answer = pthread_cancel(m_thread);
    if (answer == 0)
        release();
    else
        m_started = false;
    if (answer == 0)
        return ThreadRes_Success;
    if (answer == ESRCH)
        return ThreadRes_NotAttached;
    JSTD::JDebug::dumpError("Unknown Error\n");
    return ThreadRes_Error;
}

// Makes the object stand for the calling thread. Call detach() before the object goes, or its
// destructor asks for that thread's cancellation.
void Thread::attach()
{
    if (m_attached)
        release();
    m_thread = pthread_self();
    m_started = false;
    readBackScheduling();
    m_attached = true;
}

void Thread::detach()
{
    if (m_attached)
        release();
    m_attached = false;
}

unsigned int Thread::change(_PolicyType policy, _PriorityType priority, int offset)
{
    if (!m_attached)
        return ThreadRes_NotAttached;
    m_policy = policy;
    m_priority = priority;
    m_offset = offset;
    const int platformPolicy = getThreadPolicy(policy);
    sched_param parameters{};
    parameters.sched_priority = getThreadPriority(platformPolicy, priority, offset);
    if (pthread_setschedparam(m_thread, platformPolicy, &parameters) != 0)
    {
        reportPosition(374);
        JSTD::JDebug::dumpError("pthread_setschedparam failed.\n");
        return ThreadRes_Error;
    }
    return ThreadRes_Success;
}

unsigned int Thread::join(unsigned int* exitValue)
{
    if (!m_attached)
        return ThreadRes_NotAttached;
    m_attached = false;
    // Whatever the answer, the join right is spent: a thread joined elsewhere is gone, one that cannot be
    // joined was never ours to detach.
    m_started = false;
    void* result = nullptr;
    switch (pthread_join(m_thread, &result))
    {
    case 0:
        // The pointer carries a number rather than an address: a thread ended by exit(7) gives 7
        // here. exitValue is written on success only.
        if (exitValue)
            *exitValue = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(result));
        return ThreadRes_Success;
    case EINVAL:
        JSTD::JDebug::dumpError("InvalidValue\n");
        return ThreadRes_InvalidValue;
    case EDEADLK:
        JSTD::JDebug::dumpError("Dead Lock\n");
        return ThreadRes_DeadLock;
    case ESRCH:
        return ThreadRes_NoSuchThread;
    default:
        JSTD::JDebug::dumpError("Unknown Error\n");
        return ThreadRes_Error;
    }
}

void Thread::exit(unsigned int value)
{
    // Ends the calling thread by unwinding, so the code after a call to exit() is not reached.
    pthread_exit(reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)));
}

int Thread::getThreadPolicy(_PolicyType policy)
{
    switch (policy)
    {
    case PolicyFifo:
        return SCHED_FIFO;
    case PolicyRoundRobin:
        return SCHED_RR;
    default:
        return SCHED_OTHER;
    }
}

// Platform policies without a counterpart come back as PolicyOther, so the translation is not
// always reversible.
Thread::_PolicyType Thread::getPolicy(int platformPolicy)
{
    switch (platformPolicy)
    {
    case SCHED_FIFO:
        return PolicyFifo;
    case SCHED_RR:
        return PolicyRoundRobin;
    default:
        return PolicyOther;
    }
}

int Thread::getThreadPriority(int platformPolicy, _PriorityType priority, int offset)
{
    const PriorityRange range = gPriorityRange(platformPolicy);
    const std::int64_t quarter = (static_cast<std::int64_t>(range.max) - range.min) / 4;
    std::int64_t base;
    switch (priority)
    {
    case PriorityLowest:
        base = 0;
        break;
    case PriorityLow:
        base = quarter;
        break;
    case PriorityHigh:
        base = 3 * quarter;
        break;
    case PriorityHighest:
        base = 4 * quarter;
        break;
    default:
        base = 2 * quarter;
        break;
    }
    // With a range of 1 to 99 a quarter is 98 / 4 = 24: PriorityHigh gives 1 + 72 = 73, and
    // PriorityHighest with offset 5 gives 102, cut to 99. A range of 0 to 0 yields 0 for every
    // level. The 64-bit sum keeps an extreme offset from overflowing before the cut.
    const std::int64_t value = range.min + base + offset;
    return static_cast<int>(std::clamp<std::int64_t>(value, range.min, range.max));
}

Thread::_PriorityType Thread::getPriority(int platformPolicy, int platformPriority, int& offset)
{
    const PriorityRange range = gPriorityRange(platformPolicy);
    const std::int64_t quarter = (static_cast<std::int64_t>(range.max) - range.min) / 4;
    const std::int64_t relative = static_cast<std::int64_t>(platformPriority) - range.min;
    _PriorityType priority;
    std::int64_t base;
    // A value between two levels goes to the upper one with a negative offset. In a range of 1 to
    // 99, 73 is relative 72 and gives PriorityHigh with offset 0; 74 is relative 73, above 72, and
    // gives PriorityHighest with 73 - 96 = -23. Past the top level the offset is positive: 99
    // gives 98 - 96 = 2.
    if (relative > 3 * quarter)
    {
        priority = PriorityHighest;
        base = 4 * quarter;
    }
    else if (relative > 2 * quarter)
    {
        priority = PriorityHigh;
        base = 3 * quarter;
    }
    else if (relative > quarter)
    {
        priority = PriorityNormal;
        base = 2 * quarter;
    }
    else if (relative > 0)
    {
        priority = PriorityLow;
        base = quarter;
    }
    else
    {
        // A range of 0 to 0 has a quarter of 0, so its single value lands here and not on
        // PriorityNormal.
        priority = PriorityLowest;
        base = 0;
    }
    offset = static_cast<int>(relative - base);
    return priority;
}

// If both queries fail, the fields keep the values they had.
void Thread::readBackScheduling()
{
    int platformPolicy = SCHED_OTHER;
    sched_param parameters{};
    // A thread that has already run to its end may no longer answer; it inherited the creator's scheduling,
    // so the creator's is what it ran with.
    if (pthread_getschedparam(m_thread, &platformPolicy, &parameters) != 0 &&
        pthread_getschedparam(pthread_self(), &platformPolicy, &parameters) != 0)
        return;
    m_policy = getPolicy(platformPolicy);
    m_priority = getPriority(platformPolicy, parameters.sched_priority, m_offset);
}

} // namespace UtilSrv
