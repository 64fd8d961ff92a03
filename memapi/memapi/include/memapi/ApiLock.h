#pragma once

#include <QRecursiveMutex>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "memapi/memapi_export.h"

namespace MemAPI
{

// The memory API's mutex: a recursive Qt mutex that also tells the thread sanitizer what it does. Qt takes a
// recursive mutex inside its own library, which the sanitizer does not see, so without the telling every
// datum the mutex guards looks unguarded in the sanitizer build. Outside that build it is the Qt mutex alone.
//
// The GUI thread goes first: Qt's mutex is not fair, and a thread that lets it go and takes it again at once
// (the receive thread telling a bulk's leaves, a few at a time) would have it again before the GUI thread,
// woken, gets to it. Another thread that comes for the mutex once the GUI thread has waited for it
// kGuiPatienceUs lets the GUI thread have it first (waiting at most kTurnWaitMs for that).
class MEMAPI_EXPORT ApiMutex
{
public:
    // turnWaitMs: how long another thread gives the waiting GUI thread its turn at most.
    explicit ApiMutex(int turnWaitMs = kTurnWaitMs);
    ~ApiMutex();
    ApiMutex(const ApiMutex&) = delete;
    ApiMutex& operator=(const ApiMutex&) = delete;

    void lock();
    // Waits at most that long (0: not at all, negative: without a limit); true with the mutex held.
    bool tryLock(int milliseconds = 0);
    void unlock();

    static constexpr int kTurnWaitMs = 2;
    static constexpr int kGuiPatienceUs = 200;
    // Whether the GUI thread waits for the mutex now.
    bool guiWaiting() const { return m_guiWaiting.load() > 0; }

    // The memory API has been terminated: the mutex still locks, but a lock taken from now on is a fault of
    // its caller (a thread still inside a memory API that is going), reported once.
    void retire();
    bool retired() const { return m_retired.load(std::memory_order_relaxed); }

private:
    void reportLateUse();
    // Before a lock (milliseconds as tryLock's): a thread other than the GUI thread, not holding the mutex,
    // waits while the GUI thread has waited for it kGuiPatienceUs or longer, until the GUI thread has had it
    // or kTurnWaitMs have passed.
    void giveTurn(int milliseconds);
    // The lock itself, without the sanitizer's telling: a recursive one at once; the GUI thread counted among
    // the waiters while it waits (guiWaited), which then tells that it no longer waits (gaveUp).
    bool take(int milliseconds, bool& guiWaited);
    void gaveUp();
    bool held() const;

    QRecursiveMutex m_mutex;
    const int m_turnWaitMs;
    // The holder and how often it holds it (m_depth is the holder's, under the mutex).
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;
    // Whether the GUI thread waits for the mutex, and the times it has stopped waiting (guarded by
    // m_turnMutex, told by m_turnTaken).
    std::atomic<int> m_guiWaiting{0};
    // When the GUI thread began its wait (the steady clock's count).
    std::atomic<std::chrono::steady_clock::rep> m_guiWaitingSince{0};
    std::mutex m_turnMutex;
    std::condition_variable m_turnTaken;
    unsigned long m_turns = 0;
    std::atomic<bool> m_retired{false};
    std::atomic<bool> m_reported{false};
};

// Holds the API mutex for a scope; does nothing when the mutex does not exist (before initialize, when only
// the constructing thread knows the memory API).
class ApiLock
{
public:
    explicit ApiLock(ApiMutex* mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~ApiLock()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    ApiLock(const ApiLock&) = delete;
    ApiLock& operator=(const ApiLock&) = delete;

private:
    ApiMutex* m_mutex;
};

} // namespace MemAPI
