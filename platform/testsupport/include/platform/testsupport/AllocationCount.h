#pragma once

// Counts the allocations of the whole process, every thread, between start and stop: through the
// sanitizers' allocation hook in a sanitizer build (which sees malloc as well as operator new, in every
// library), else through a replaced global operator new.
//
// Defines the replacement operators in the builds without a sanitizer, so a test program includes this
// header in exactly one file, and that file is kept out of the unity batches.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace TestSupport::AllocationCount
{

inline std::atomic<bool> counting{false};
inline std::atomic<unsigned long> allocations{0};

inline void count()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

} // namespace TestSupport::AllocationCount

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace TestSupport::AllocationCount
{

inline void installHook()
{
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks([](const volatile void*, std::size_t) { count(); },
                                                  [](const volatile void*) {}) != 0;
    (void)installed;
}

#else

inline void installHook() {}

#endif

// Starts counting from 0.
inline void start()
{
    installHook();
    allocations = 0;
    counting = true;
}

// Stops counting and answers the allocations counted.
inline unsigned long stop()
{
    counting = false;
    return allocations.load();
}

} // namespace TestSupport::AllocationCount

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

void* operator new(std::size_t size)
{
    TestSupport::AllocationCount::count();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    TestSupport::AllocationCount::count();
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

#endif
