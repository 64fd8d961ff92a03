/*
 * Implements a recursive mutex that lets a waiting GUI thread get ahead of other threads. A lock
 * or try first passes giveTurn, where a worker may pause, then take, which gets the mutex and
 * records its owner, and at last gaveUp if the GUI thread had to wait. Both builds follow these
 * steps; the first also reports them to ThreadSanitizer.
 */
#include "memapi/ApiLock.h"

#include "jstd/JDebug.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace MemAPI
{

namespace api_lock
{
bool onGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}
} // namespace api_lock

#if defined(__SANITIZE_THREAD__)

ApiMutex::ApiMutex(int turnWaitMs) : m_turnWaitMs(turnWaitMs)
{
    __tsan_mutex_create(this, __tsan_mutex_write_reentrant);
}

ApiMutex::~ApiMutex()
{
    __tsan_mutex_destroy(this, 0);
}

void ApiMutex::lock()
{
    if (retired())
        reportLateUse();
    giveTurn(-1);
    bool guiWaited = false;
    __tsan_mutex_pre_lock(this, 0);
    (void)take(-1, guiWaited);
    __tsan_mutex_post_lock(this, 0, 0);
    ++m_depth;
    if (guiWaited)
        gaveUp();
}

bool ApiMutex::tryLock(int milliseconds)
{
    // A wait without a limit is a lock, which cannot fail.
    if (milliseconds < 0)
    {
        lock();
        return true;
    }
    if (retired())
        reportLateUse();
    giveTurn(milliseconds);
    bool guiWaited = false;
    __tsan_mutex_pre_lock(this, __tsan_mutex_try_lock);
    const bool locked = take(milliseconds, guiWaited);
    // A failed try carries the failed flag; without it ThreadSanitizer would count the mutex as
    // held by this thread.
    __tsan_mutex_post_lock(
        this, locked ? __tsan_mutex_try_lock : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed, 0);
    if (locked)
        ++m_depth;
    if (guiWaited)
        gaveUp();
    return locked;
}

void ApiMutex::unlock()
{
    if (--m_depth == 0)
        m_owner.store(std::thread::id());
    __tsan_mutex_pre_unlock(this, 0);
    m_mutex.unlock();
    __tsan_mutex_post_unlock(this, 0);
}

#else

ApiMutex::ApiMutex(int turnWaitMs) : m_turnWaitMs(turnWaitMs) {}

ApiMutex::~ApiMutex() = default;

void ApiMutex::lock()
{
    if (retired())
        reportLateUse();
    giveTurn(-1);
    bool guiWaited = false;
    (void)take(-1, guiWaited);
    ++m_depth;
    if (guiWaited)
        gaveUp();
}

bool ApiMutex::tryLock(int milliseconds)
{
    if (retired())
        reportLateUse();
    giveTurn(milliseconds);
    bool guiWaited = false;
    const bool locked = take(milliseconds, guiWaited);
    if (locked)
        ++m_depth;
    if (guiWaited)
        gaveUp();
    return locked;
}

void ApiMutex::unlock()
{
    // Two nested locks need two unlocks before the owner is cleared. That happens while the mutex
    // is still held; done later, it could erase the id the next holder had just stored.
    if (--m_depth == 0)
        m_owner.store(std::thread::id());
    m_mutex.unlock();
}

#endif

bool ApiMutex::held() const
{
    return m_owner.load() == std::this_thread::get_id();
}

bool ApiMutex::take(int milliseconds, bool& guiWaited)
{
    guiWaited = false;
    if (held())
    {
        m_mutex.lock();
        return true;
    }
    bool locked = m_mutex.tryLock();
    if (!locked && milliseconds != 0)
    {
        guiWaited = api_lock::onGuiThread();
        if (guiWaited)
        {
            // The start time is stored before the count rises, so that giveTurn, on seeing a
            // nonzero count, does not measure from an older wait.
            m_guiWaitingSince.store(std::chrono::steady_clock::now().time_since_epoch().count());
            m_guiWaiting.fetch_add(1);
        }
        if (milliseconds < 0)
        {
            m_mutex.lock();
            locked = true;
        }
        else
        {
            locked = m_mutex.tryLock(milliseconds);
        }
    }
    if (locked)
        m_owner.store(std::this_thread::get_id());
    return locked;
}

void ApiMutex::gaveUp()
{
    {
        // The count and the turn number change under the turn mutex, so a worker cannot miss the
        // wake-up between testing its condition and going to sleep.
        std::lock_guard turn(m_turnMutex);
        m_guiWaiting.fetch_sub(1);
        ++m_turns;
    }
    m_turnTaken.notify_all();
}

void ApiMutex::giveTurn(int milliseconds)
{
    // A try that does not wait, the holder's own lock and the GUI thread's do not give way; nor any lock
    // while the GUI thread has waited less than kGuiPatienceUs (a short wait costs it less than a turn given
    // at every lock would cost the others).
    if (milliseconds == 0 || m_guiWaiting.load() == 0 || held() || api_lock::onGuiThread())
        return;
    const auto waitedSince = std::chrono::steady_clock::duration(m_guiWaitingSince.load());
    if (std::chrono::steady_clock::now().time_since_epoch() - waitedSince <
        std::chrono::microseconds(kGuiPatienceUs))
        return;
    std::unique_lock turn(m_turnMutex);
    // The turn number frees a worker even when the GUI thread is already waiting again: with seen
    // at 5, gaveUp makes it 6 and the wait ends although the count is back at 1. After
    // m_turnWaitMs the worker goes on regardless.
    const unsigned long seen = m_turns;
    (void)m_turnTaken.wait_for(turn, std::chrono::milliseconds(m_turnWaitMs),
                               [&] { return m_turns != seen || m_guiWaiting.load() == 0; });
}

void ApiMutex::retire()
{
    m_retired = true;
}

void ApiMutex::reportLateUse()
{
    // The exchange lets one caller through, so repeated late locks give a single message.
    if (!m_reported.exchange(true))
        JSTD::JDebug::dumpError("!!! memory API: its lock was taken after its termination\n");
}

} // namespace MemAPI
