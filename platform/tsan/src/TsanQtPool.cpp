// Linked into every program of the thread sanitizer build (tarnlow_tsan_support).
//
// Qt's global thread pool runs only Qt's own work in this project: Qt Gui converts large images (the skins'
// strips) in segments on it, and no code of this project starts a task there. Its queue, its thread lists and
// its finished tasks change hands under Qt's futex mutexes, which the sanitizer cannot see, in functions of
// Qt Core it cannot name (so no suppression can match them). While an application exists, the pool keeps one
// thread, and the sanitizer leaves that thread's reads and writes unchecked (its synchronisation still
// counts); every thread of this project stays checked. The check is back on before the application's end
// ends the pool's threads.

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace tarnlow_tsan_qt_pool
{
namespace
{
// Runs on the pool's thread and waits for it: with a semaphore, since the pool's own wait would end its
// threads.
template <typename Action> void runOnThePoolsThread(Action action)
{
    QSemaphore done;
    QThreadPool::globalInstance()->start(
        [&done, action]
        {
            action();
            done.release();
        });
    done.acquire();
}

void checkThePoolAgain()
{
    runOnThePoolsThread([] { __tsan_ignore_thread_end(); });
}

// Called as each application is made.
void leaveThePoolUnchecked()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    runOnThePoolsThread([] { __tsan_ignore_thread_begin(); });
    // Post routines run at the start of the application's destructor, before it ends the pool's threads; the
    // list is emptied each time.
    qAddPostRoutine(checkThePoolAgain);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(leaveThePoolUnchecked)
} // namespace tarnlow_tsan_qt_pool
