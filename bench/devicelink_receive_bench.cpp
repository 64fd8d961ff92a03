// The receive road as the instrument loads it: every message is queued to the pre-worker and the main worker
// (as the memory API does on the transport's thread), the workers hand it to the receive dispatcher, and the
// dispatcher hands what it does not handle itself to the core's entries of the memory API, which here only
// count (the core's own cost is measured by cma_receive_bench). Two loads:
// - a burst of 10,000 part-volume changes (37 pp 0E vv, 10 bytes each, the sixteen parts in turn), queued at
//   once: the main worker thins the run of part-volume changes while it works the queue off;
// - four user banks of normal voices received as bulk dumps (4 x 128 file dumps 0C 0m vv of 1950 bytes, the
//   size the bulk dump engine makes of a normal voice), counted by the pre-worker as replies and passed by
//   the main worker to the bulk machinery, each followed by the dispatcher's store to flash.
// Each iteration ends when the main worker has dispatched a last message queued behind the load. Reported:
// the time per message and its share of the wire time of the same bytes (4096 bytes per 100 ms).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "BenchSupport.h"
#include "DeviceLinkTestSupport.h"
#include "devicelink/MidiReceive.h"
#include "devicelink/MidiReceiveThread.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace devicelink_receive_bench
{

using Bytes = std::vector<std::uint8_t>;

// The last message of an iteration: a change of the master volume, which nothing thins.
const Bytes kSentinel{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x55, 0xF7};

// The memory API with the instrument online: the core's entries count and report the sentinel.
class BenchMemAPI final : public R7QIMemAPI
{
public:
    BenchMemAPI() : R7QIMemAPI(Bare{})
    {
        R7QDeviceLinkFactory* previous = R7QDeviceLinkFactory::install(nullptr);
        editor = new R7QQObject(this);
        R7QDeviceLinkFactory::install(previous);
        prefs.values[0] = 0;
    }
    ~BenchMemAPI() override { delete editor; }

    int MAPI_getIndParam(short element, short param, short, bool, int*) const override
    {
        return element == 220 && param == 4 ? 2 : 0;
    }
    int MAPI_setIndParam(short, short, short, int, unsigned int, EPostAction) override { return 0; }
    int MAPI_lock(bool lock) const override
    {
        if (lock)
            m_apiMutex.lock();
        else
            m_apiMutex.unlock();
        return 0;
    }
    QObject* MAPI_qself() const override { return editor; }
    IPrefsQuery* MAPI_prefs() const override { return &prefs; }
    int MAPI_setUpdatesEnabled(bool) override { return 0; }
    bool MAPI_isUpdatesEnabled() const override { return true; }
    int MAPI_requestNextBulk() override { return 0; }
    int MAPI_receiveBulk(int, const void*) override
    {
        ++bulks;
        return 0;
    }
    int MAPI_receiveMIDI(int length, const void* data) override
    {
        ++changes;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (length == static_cast<int>(kSentinel.size()) && Bytes(bytes, bytes + length) == kSentinel)
        {
            std::lock_guard lock(m_doneMutex);
            m_done = true;
            m_doneCondition.notify_all();
        }
        return 0;
    }
    void waitDone()
    {
        std::unique_lock lock(m_doneMutex);
        m_doneCondition.wait(lock, [this] { return m_done; });
        m_done = false;
    }

    R7QQObject* editor = nullptr;
    mutable device_link_test_support::FakePrefs prefs;
    std::atomic<long> changes{0};
    std::atomic<long> bulks{0};

private:
    mutable QRecursiveMutex m_apiMutex;
    std::mutex m_doneMutex;
    std::condition_variable m_doneCondition;
    bool m_done = false;
};

Bytes fileDump(std::uint8_t bank, std::uint8_t voice)
{
    constexpr int kData = 1938; // 1950 bytes in all
    Bytes bytes{0xF0, 0x43, 0x00, 0x7F, 0x0D, kData >> 7, kData & 0x7F, 0x0C, bank, voice};
    for (int i = 0; i < kData; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i * 7 + voice) & 0x7F));
    int sum = 0;
    for (std::size_t i = 5; i < bytes.size(); ++i)
        sum += bytes[i];
    bytes.push_back(static_cast<std::uint8_t>((0 - sum) & 0x7F));
    bytes.push_back(0xF7);
    return bytes;
}

// Queues the load to both workers as the memory API does, then the sentinel, and waits for the sentinel.
void runLoad(benchmark::State& state, const std::vector<Bytes>& load)
{
    int argc = 0;
    QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr);
    auto* api = new BenchMemAPI;
    {
        CMidiReceive receive(api, api->editor);
        CPreMidiReceiveThread pre(&receive);
        CMidiReceiveThread main(&receive);
        double bytes = 0;
        for (const Bytes& message : load)
            bytes += static_cast<double>(message.size());
        for (auto _ : state)
        {
            receive.setExpectedReplyNum(static_cast<int>(load.size()));
            for (const Bytes& message : load)
            {
                pre.enqueue(message.data(), static_cast<int>(message.size()));
                main.enqueue(message.data(), static_cast<int>(message.size()));
            }
            pre.enqueue(kSentinel.data(), static_cast<int>(kSentinel.size()));
            main.enqueue(kSentinel.data(), static_cast<int>(kSentinel.size()));
            api->waitDone();
        }
        const auto iterations = static_cast<double>(state.iterations());
        state.counters["messages"] = static_cast<double>(load.size());
        state.counters["per_message"] =
            benchmark::Counter(iterations * static_cast<double>(load.size()),
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["wire_seconds"] = wireSeconds(bytes);
        state.counters["applied_per_iteration"] = static_cast<double>(api->changes.load()) / iterations;
        state.counters["bulks_per_iteration"] = static_cast<double>(api->bulks.load()) / iterations;
        state.SetBytesProcessed(static_cast<std::int64_t>(bytes * iterations));
        state.counters["share_of_wire_time"] = benchmark::Counter(
            wireSeconds(bytes) * iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    api->Release();
    delete app;
}

void BM_PartVolumeBurst(benchmark::State& state)
{
    std::vector<Bytes> load;
    for (int i = 0; i < 10000; ++i)
        load.push_back(Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, static_cast<std::uint8_t>(i % 16), 0x0E,
                             static_cast<std::uint8_t>(i % 128), 0xF7});
    runLoad(state, load);
}
BENCHMARK(BM_PartVolumeBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourUserBanksOfBulkDumps(benchmark::State& state)
{
    std::vector<Bytes> load;
    for (std::uint8_t bank = 0x0A; bank <= 0x0D; ++bank)
        for (int voice = 0; voice < 128; ++voice)
            load.push_back(fileDump(bank, static_cast<std::uint8_t>(voice)));
    runLoad(state, load);
}
BENCHMARK(BM_FourUserBanksOfBulkDumps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace devicelink_receive_bench
