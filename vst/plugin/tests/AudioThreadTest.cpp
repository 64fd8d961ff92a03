// The audio thread never waits: 1,000 process calls with parameter points, notes and queued output make no
// heap allocation and take no lock, and the server still gets every value in order, on another thread.
//
// This file replaces the global operator new and interposes the pthread locks for the whole program, to
// count what the thread that runs process does; so it is kept out of the unity batches.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "ProcessBlock.h"
#include "testhost/Fixture.h"

namespace audio_thread_test
{

namespace
{

thread_local bool counting = false;

} // namespace

std::atomic<unsigned long> allocations{0};
std::atomic<unsigned long> locks{0};

// The next definition of a symbol after this program's (the sanitizer's or the C library's).
template <typename F> F next(const char* name, std::atomic<void*>& slot)
{
    void* function = slot.load(std::memory_order_acquire);
    if (!function)
    {
        function = dlsym(RTLD_NEXT, name);
        slot.store(function, std::memory_order_release);
    }
    return reinterpret_cast<F>(function);
}

inline void countAllocation()
{
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
}

inline void countLock()
{
    if (counting)
        locks.fetch_add(1, std::memory_order_relaxed);
}

} // namespace audio_thread_test

#define AUDIO_THREAD_TEST_EXPORT __attribute__((visibility("default")))

AUDIO_THREAD_TEST_EXPORT void* operator new(std::size_t size)
{
    audio_thread_test::countAllocation();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

AUDIO_THREAD_TEST_EXPORT void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

AUDIO_THREAD_TEST_EXPORT void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    audio_thread_test::countAllocation();
    return std::malloc(size == 0 ? 1 : size);
}

AUDIO_THREAD_TEST_EXPORT void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

AUDIO_THREAD_TEST_EXPORT void operator delete(void* p) noexcept
{
    std::free(p);
}

AUDIO_THREAD_TEST_EXPORT void operator delete[](void* p) noexcept
{
    std::free(p);
}

AUDIO_THREAD_TEST_EXPORT void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

AUDIO_THREAD_TEST_EXPORT void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

AUDIO_THREAD_TEST_EXPORT void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

AUDIO_THREAD_TEST_EXPORT void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

extern "C" AUDIO_THREAD_TEST_EXPORT int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    static std::atomic<void*> slot{nullptr};
    audio_thread_test::countLock();
    return audio_thread_test::next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock", slot)(mutex);
}

extern "C" AUDIO_THREAD_TEST_EXPORT int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    static std::atomic<void*> slot{nullptr};
    audio_thread_test::countLock();
    return audio_thread_test::next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock", slot)(mutex);
}

extern "C" AUDIO_THREAD_TEST_EXPORT int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    static std::atomic<void*> slot{nullptr};
    audio_thread_test::countLock();
    return audio_thread_test::next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock", slot)(lock);
}

extern "C" AUDIO_THREAD_TEST_EXPORT int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    static std::atomic<void*> slot{nullptr};
    audio_thread_test::countLock();
    return audio_thread_test::next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock", slot)(lock);
}

extern "C" AUDIO_THREAD_TEST_EXPORT int pthread_spin_lock(pthread_spinlock_t* lock)
{
    static std::atomic<void*> slot{nullptr};
    audio_thread_test::countLock();
    return audio_thread_test::next<int (*)(pthread_spinlock_t*)>("pthread_spin_lock", slot)(lock);
}

namespace audio_thread_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugin_test_support;

struct Counts
{
    unsigned long allocations;
    unsigned long locks;
};

// Runs `calls` process calls on a thread of their own, counting what that thread allocates and locks while
// inside process. Before each call, `before` (not counted) prepares the block.
Counts processCounted(IAudioProcessor* processor, process_block::Block& block, int calls,
                      const std::function<void(int)>& before)
{
    allocations = 0;
    locks = 0;
    std::thread audio(
        [&]
        {
            for (int i = 0; i < calls; ++i)
            {
                before(i);
                counting = true;
                processor->process(block.data);
                counting = false;
            }
        });
    audio.join();
    return {allocations.load(), locks.load()};
}

TEST(AudioThread, TheCountersSeeWhatAPlugInThatLocksAndAllocatesDoes)
{
    // The fixture's processor records what it sees under a lock, in a map: the counters must see both.
    IPtr<TestHost::Host> host = TestHost::Host::create();
    TestHost::PluginInstance plugin(*host);
    ASSERT_TRUE(plugin.load(Platform::Paths::bundle(TestHost::Fixture::kBundle))) << plugin.error();
    ASSERT_TRUE(plugin.create() && plugin.connect() && plugin.activate(48000, 512)) << plugin.error();
    IPtr<IAudioProcessor> processor = queryAs<IAudioProcessor>(plugin.component());
    process_block::Block block(512, 2, 2, 0, 50012000);
    const Counts counts = processCounted(processor, block, 10, [&](int i) { block.setValues(i / 100.0, 0); });
    EXPECT_GE(counts.locks, 10u);
    EXPECT_GE(counts.allocations, 1u);
}

TEST(AudioThread, AThousandBlocksAllocateNothingTakeNoLockAndReachTheServerInOrder)
{
    PluginOnTestHost plugin;
    ASSERT_TRUE(plugin.start(scriptWithRanges(), 48000)) << plugin.error();
    IPtr<IAudioProcessor> processor = queryAs<IAudioProcessor>(plugin.plugin.component());
    VstIEffectInterface* effect = plugin.control->effect(0);
    ASSERT_NE(effect, nullptr);
    // Two queues of three points and two notes per block: 4,000 events, which the queue to the forwarding
    // thread holds even if that thread does not run meanwhile.
    constexpr int kCalls = 1000;
    process_block::Block block(512, 2, 3, 2, kVolume);
    // Once before counting, so that whatever is made at a first use is made.
    processor->process(block.data);
    ASSERT_TRUE(waitFor([&] { return callsOf(plugin.control, "sendNoteData").size() == 2; }));
    plugin.control->reset();
    std::thread::id audioThread;
    std::size_t outputs = 0;

    const Counts counts = processCounted(processor, block, kCalls,
                                         [&](int i)
                                         {
                                             audioThread = std::this_thread::get_id();
                                             outputs += std::size_t(block.output.count);
                                             block.clearOutput();
                                             block.setValues((i % 50) / 100.0, int16(i % 100));
                                             const std::uint8_t note[3] = {0x90, std::uint8_t(i % 128), 0x40};
                                             effect->writeMidi(note, 3);
                                         });
    outputs += std::size_t(block.output.count);
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.locks, 0u);
    EXPECT_EQ(outputs, std::size_t(kCalls));

    ASSERT_TRUE(waitFor([&] { return callsOf(plugin.control, "sendNoteData").size() == 2 * kCalls; }));
    ASSERT_TRUE(waitFor([&] { return callsOf(plugin.control, "setVSTValue").size() == 2 * kCalls; }));
    // In the order process took them: per block the two queues' last values, then the two notes.
    Lines expected;
    Lines seen;
    for (int i = 0; i < kCalls; ++i)
    {
        char text[64];
        const double last = (i % 50) / 100.0 + 0.02;
        std::snprintf(text, sizeof text, "setVSTValue %u, %g", kVolume, last);
        expected.push_back(text);
        std::snprintf(text, sizeof text, "setVSTValue %u, %g", kVolume + 1000, last);
        expected.push_back(text);
        for (int n = 0; n < 2; ++n)
        {
            std::snprintf(text, sizeof text, "sendNoteData %d, %d, 127", 0x90 + n, i % 100 + n);
            expected.push_back(text);
        }
    }
    for (const FakeServer::Call& call : plugin.control->calls())
    {
        if (call.operation != "setVSTValue" && call.operation != "sendNoteData")
            continue;
        seen.push_back(call.operation + " " + call.arguments);
        EXPECT_NE(call.thread, audioThread);
        EXPECT_NE(call.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace audio_thread_test
