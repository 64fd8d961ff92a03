#pragma once

#include <pthread.h>

#include "krvsyssrv_export.h"
#include "utilsrv/ThreadResult.h"

namespace UtilSrv
{

// Thread: a handle of one POSIX thread with a scheduling policy and a priority class.
//
// A handle is attached while it stands for a live thread that it may cancel, join or change: after a
// successful start, or after attach() binds it to the calling thread. detach(), cancel() and join() leave it
// not attached, whatever their answer. Destroying a handle that is still attached cancels its thread, so
// owners that want a thread to finish cleanly stop it by other means and join() it; a handle attached to a
// thread it must not cancel (usually the calling one) is detach()ed before it is destroyed.
//
// A thread the handle started is joined by the handle or by nobody: cancel(), detach() and the destructor
// hand it to the system (pthread_detach), so that its stack is freed when it ends. A thread bound with
// attach() belongs to whoever started it; letting go of it never detaches it.
//
// Priorities are given as a class (lowest .. highest, each a quarter of the policy's priority range) plus an
// offset from the base of the class. Answers are ThreadResult numbers; failures are also written to the error
// stream. A handle is used from one thread at a time and holds no lock.
class KRVSYSSRV_EXPORT Thread
{
public:
    using enum ThreadResult;

    enum _PolicyType : int
    {
        PolicyFifo = 0,       // SCHED_FIFO
        PolicyRoundRobin = 1, // SCHED_RR
        PolicyOther = 2       // SCHED_OTHER, and every other value
    };

    enum _PriorityType : int
    {
        PriorityLowest = 1,
        PriorityLow = 2,
        PriorityNormal = 3, // also every value outside 1-5
        PriorityHigh = 4,
        PriorityHighest = 5
    };

    using StartRoutine = void* (*)(void*);

    // Lowest and highest priority that the platform allows for a policy.
    struct PriorityRange
    {
        int min;
        int max;
    };
    using PriorityRangeQuery = PriorityRange (*)(int platformPolicy);

    // A handle of no thread: policy other, class normal, offset 0, not attached.
    Thread();
    // Starts a thread that inherits the creator's scheduling, and reads the new thread's scheduling back.
    Thread(StartRoutine start, void* argument);
    // Starts a thread with explicit scheduling: the policy and the priority of the class and offset.
    Thread(StartRoutine start, void* argument, _PolicyType policy, _PriorityType priority, int offset);
    // Cancels the thread when still attached.
    ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    unsigned int cancel();
    void attach();
    void detach();
    unsigned int change(_PolicyType policy, _PriorityType priority, int offset);
    // Waits for the thread's end; on success stores its exit value when exitValue is not null.
    unsigned int join(unsigned int* exitValue = nullptr);

    // Ends the calling thread with the value as its exit value.
    [[noreturn]] static void exit(unsigned int value);

    static int getThreadPolicy(_PolicyType policy);
    static _PolicyType getPolicy(int platformPolicy);
    static int getThreadPriority(int platformPolicy, _PriorityType priority, int offset);
    static _PriorityType getPriority(int platformPolicy, int platformPriority, int& offset);

    // Replaces the query of the platform's priority range (null restores the platform's own); returns the
    // previous query. Lets the class mapping be exercised on ranges the machine does not offer.
    static PriorityRangeQuery setPriorityRangeQuery(PriorityRangeQuery query);

    _PolicyType getPolicyType() const { return m_policy; }
    _PriorityType getPriorityType() const { return m_priority; }
    int getPriorityOffset() const { return m_offset; }
    bool isAttached() const { return m_attached; }

private:
    void readBackScheduling();
    // Detaches a thread the handle started; nothing for one it was attached to.
    void release();

    _PolicyType m_policy;
    _PriorityType m_priority;
    int m_offset;
    bool m_attached;
    // The handle started the thread and so holds the right to join or detach it.
    bool m_started = false;
    pthread_t m_thread;
};

} // namespace UtilSrv
