/*
 * Measures the heap use of a callback in one of two ways, chosen when compiling. With the
 * sanitizer's hooks, measured resets thread-local counters, runs the work in place and answers the
 * peak. Without them, peakOf merely runs the work, and staysWithin forks a child, bounds its
 * address space and reads the verdict from its exit status.
 */
#include "platform/testsupport/HeapMeter.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAP_METER_HOOKS 1
// The sanitizer runtime's allocation hooks (its public interface).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace TestSupport::HeapMeter
{

namespace heap_meter
{

#ifdef HEAP_METER_HOOKS
// The counts of the thread being measured; only that thread writes them.
thread_local bool t_measuring = false;
thread_local std::int64_t t_current = 0;
thread_local std::int64_t t_peak = 0;

void onAllocation(const volatile void*, std::size_t size)
{
    if (!t_measuring)
        return;
    // Allocating 100 bytes, releasing 60 and allocating 30 takes t_current through 100, 40 and 70,
    // and t_peak stays 100.
    t_current += static_cast<std::int64_t>(size);
    t_peak = std::max(t_peak, t_current);
}

void onRelease(const volatile void* pointer)
{
    // Releasing a block held since before the work takes t_current below 0, so later allocations
    // first make up for it. The hook is not told the size and has to ask for it.
    if (t_measuring && pointer)
        t_current -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer));
}

bool hooksInstalled()
{
    // A static local, so the hooks are installed once however many measurements follow.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onAllocation, &onRelease) != 0;
    return installed;
}

std::int64_t measured(const std::function<void()>& work)
{
    t_current = 0;
    t_peak = 0;
    // Switched on last and off right after the work, so the caller's own allocations stay out of
    // the count.
    t_measuring = true;
    work();
    t_measuring = false;
    return t_peak;
}
#else
// The process's address space now, in bytes (VmSize of /proc/self/status).
std::size_t addressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmSize:")
        {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        // Skips the rest of a line with another key, so the next word read is a key again.
        std::getline(status, key);
    }
    return 0;
}

// What the allocator may map for itself beside the work's own bytes.
constexpr std::size_t kAllocatorSlack = 8u << 20;
#endif

} // namespace heap_meter

long long peakOf(const std::function<void()>& work)
{
#ifdef HEAP_METER_HOOKS
    if (heap_meter::hooksInstalled())
        return heap_meter::measured(work);
#endif
    work();
    return -1;
}

bool staysWithin(std::size_t limit, const std::function<bool()>& work, std::string& how)
{
#ifdef HEAP_METER_HOOKS
    if (!heap_meter::hooksInstalled())
    {
        how = "the sanitizer's allocation hooks could not be installed";
        return false;
    }
    bool succeeded = false;
    // The work's answer comes out through the captured flag, since measured takes a callback
    // without a result.
    const std::int64_t peak = heap_meter::measured([&] { succeeded = work(); });
    how = std::string(succeeded ? "the work ran" : "the work failed") + "; the heap grew by " +
          std::to_string(peak) + " bytes at most (limit " + std::to_string(limit) + ")";
    return succeeded && peak <= static_cast<std::int64_t>(limit);
#else
    using heap_meter::addressSpace;
    using heap_meter::kAllocatorSlack;
    const pid_t child = fork();
    if (child < 0)
    {
        how = "no child process to measure in";
        return false;
    }
    if (child == 0)
    {
        // RLIMIT_AS bounds the whole address space, so what is already mapped has to be added:
        // with 100 MiB mapped and a limit of 1 MiB, the child may reach 109 MiB.
        const rlim_t allowed = addressSpace() + limit + kAllocatorSlack;
        const rlimit bound{allowed, allowed};
        if (setrlimit(RLIMIT_AS, &bound) != 0)
            _exit(3);
        try
        {
            // _exit skips the exit handlers and stream buffers inherited from the parent, which
            // would otherwise run or be flushed twice. The codes keep the outcomes apart: 0
            // success, 4 the work answered false, 2 out of memory, 3 no bound set.
            _exit(work() ? 0 : 4);
        }
        catch (const std::bad_alloc&)
        {
            _exit(2);
        }
    }
    int status = 0;
    // A status of -1 does not count as a normal exit, so a failed wait is reported as not within
    // the limit.
    if (waitpid(child, &status, 0) != child)
        status = -1;
    const bool within = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The raw wait status is printed, not the exit code: a child that ran out of memory and left
    // with 2 shows as 512.
    how = std::string(within ? "the work ran" : "the work failed") + " with its address space bounded by " +
          std::to_string(limit) + " bytes and " + std::to_string(kAllocatorSlack) +
          " for the allocator (status " + std::to_string(status) + ")";
    return within;
#endif
}

} // namespace TestSupport::HeapMeter
