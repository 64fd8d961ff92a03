// The main of the Qt test programs: the process's QApplication exists before the first test, as in the
// standalone program, so the application server adopts it. A child process started with
// TARNLOW_TEST_NO_APPLICATION set runs without one (for the tests of what happens then).
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#include <QSemaphore>
#include <QThreadPool>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace
{
// Qt's global thread pool runs only Qt's own work here: Qt Gui converts large images (the skins' strips) in
// segments on it, and no code of this project starts a task there. Its queue, its thread lists and its
// finished tasks change hands under Qt's futex mutexes, which the thread sanitizer cannot see, in functions
// of Qt Core it cannot name (so no suppression can match them). In the sanitizer build the pool keeps one
// thread for the whole run, and the sanitizer leaves that thread's reads and writes unchecked (its
// synchronisation still counts); every thread of this project stays checked. The check is back on before the
// thread ends with the pool, after the tests.
void keepQtsPoolOutOfTheSanitizersSight()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    // Waited for with a semaphore: the pool's own wait would also end its threads.
    QSemaphore begun;
    pool->start(
        [&begun]
        {
            __tsan_ignore_thread_begin();
            begun.release();
        });
    begun.acquire();
}

void checkQtsPoolAgain()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore ended;
    pool->start(
        [&ended]
        {
            __tsan_ignore_thread_end();
            ended.release();
        });
    ended.acquire();
}
} // namespace
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A child without an application makes and deletes its own, whose end also ends the pool's threads: its
    // pool stays as Qt made it.
    const bool withApplication = !std::getenv("TARNLOW_TEST_NO_APPLICATION");
#if defined(__SANITIZE_THREAD__)
    if (withApplication)
        keepQtsPoolOutOfTheSanitizersSight();
#endif
    std::unique_ptr<QApplication> application;
    if (withApplication)
        application = std::make_unique<QApplication>(argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_THREAD__)
    if (withApplication)
        checkQtsPoolAgain();
#endif
    application.reset();
    return result;
}
