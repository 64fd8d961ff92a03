// The thread sanitizer build of the console tests: its suppressions, and Qt's own event dispatcher in place
// of the GLib one, whose allocator hands memory between threads in ways the sanitizer cannot follow.

#if defined(__SANITIZE_THREAD__)
#include <cstdlib>

namespace ConsoleTest
{
// Before main makes the application, which chooses the dispatcher.
[[maybe_unused]] const int withoutGlib = setenv("QT_NO_GLIB", "1", 1);
} // namespace ConsoleTest

// Qt wakes a finished thread's waiters, and reads the thread object's meta object as the thread ends, inside
// its own (uninstrumented) mutex; the sanitizer cannot see either ordered before the thread object's
// destruction, which waits for the thread.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:QWaitCondition::wakeAll\n"
           "race:ConsoleTest::FakeWatchdog::metaObject\n";
}
#endif
