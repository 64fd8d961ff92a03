// Linked into the thread sanitizer build's test programs and benchmarks: Qt's own event dispatcher in place
// of the GLib one, whose allocator hands memory between threads in ways the sanitizer cannot follow (set
// before main makes the application, unless already set).

#include <cstdlib>

namespace tarnlow_tsan_without_glib
{
[[maybe_unused]] const int withoutGlib = setenv("QT_NO_GLIB", "1", 0);
} // namespace tarnlow_tsan_without_glib
