// Linked into every program of the thread sanitizer build (tarnlow_tsan_support).
//
// Some of Qt's threads run only Qt's own code in this project:
//  - the file dialog lists folders on one (QFileInfoGatherer; this project gives the dialog no icon provider
//  or
//    model of its own) and hands its results to the GUI thread as queued signals: it inserts them into the
//    GUI thread's list of posted events while the GUI thread inserts its own, and drops its copies of the
//    file information the GUI thread has read;
//  - Qt's D-Bus connection runs on one (QDBusConnectionManager, started by the platform theme), whose objects
//  the
//    GUI thread deletes as the application ends.
// Each hand-over happens under Qt's futex mutexes and atomic counts, which the sanitizer cannot see, in
// functions of Qt Core it cannot name (so no suppression can match them without matching this project's code
// as well). The sanitizer leaves those threads' reads and writes unchecked (their synchronisation still
// counts); every other thread stays checked, and what the GUI thread does with their results is checked
// there.
//
// Qt names each of its threads after its class, on the thread itself, as the thread starts (prctl
// PR_SET_NAME); this program's prctl sees that name and passes the call on to the sanitizer's, which passes
// it to the C library's.

#include <dlfcn.h>
#include <sys/prctl.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <string_view>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace tarnlow_tsan_qt_own_threads
{
namespace
{
// The classes of Qt's threads that run only Qt's code.
constexpr std::array<std::string_view, 2> kQtOwnThreadClasses{"QFileInfoGatherer", "QDBusConnectionManager"};

bool isQtOwnThread(const char* name)
{
    return std::find(kQtOwnThreadClasses.begin(), kQtOwnThreadClasses.end(), std::string_view(name)) !=
           kQtOwnThreadClasses.end();
}

// The sanitizer ends a program whose thread finishes with its checks off: the check goes back on in this
// thread-local object's destructor, which the C library runs as the thread ends, after Qt's own end of the
// thread and before the sanitizer's.
struct UncheckedUntilTheThreadEnds
{
    UncheckedUntilTheThreadEnds() { __tsan_ignore_thread_begin(); }
    ~UncheckedUntilTheThreadEnds() { __tsan_ignore_thread_end(); }
    UncheckedUntilTheThreadEnds(const UncheckedUntilTheThreadEnds&) = delete;
    UncheckedUntilTheThreadEnds& operator=(const UncheckedUntilTheThreadEnds&) = delete;
};

void leaveThisThreadUnchecked()
{
    thread_local UncheckedUntilTheThreadEnds unchecked;
    (void)unchecked;
}

using Prctl = int (*)(int, ...);
} // namespace
} // namespace tarnlow_tsan_qt_own_threads

extern "C" __attribute__((visibility("default"))) int prctl(int option, ...) noexcept
{
    using namespace tarnlow_tsan_qt_own_threads;
    va_list arguments;
    va_start(arguments, option);
    const unsigned long second = va_arg(arguments, unsigned long);
    const unsigned long third = va_arg(arguments, unsigned long);
    const unsigned long fourth = va_arg(arguments, unsigned long);
    const unsigned long fifth = va_arg(arguments, unsigned long);
    va_end(arguments);

    if (option == PR_SET_NAME && second != 0 && isQtOwnThread(reinterpret_cast<const char*>(second)))
        leaveThisThreadUnchecked();

    static const auto next = reinterpret_cast<Prctl>(dlsym(RTLD_NEXT, "prctl"));
    return next(option, second, third, fourth, fifth);
}
