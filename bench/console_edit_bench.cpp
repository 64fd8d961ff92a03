// The edit road of the editor's memory API, which the user waits on with every turn of a knob: from
// MAPI_setIndParam through the core's SysEx updater and the send bridge to the bytes handed to the device
// proxy, set against the time the 10 bytes of that parameter change take on the MIDI wire (0.24 ms at 4096
// bytes per 100 ms). And the GUI thread while a 64 KB bulk leaves through the transport at the wire's pace
// (16 pieces 100 ms apart, loopback driver), written by another thread the way the bulk step writes (holding
// the memory API's lock around its write): what a value read (every repaint) and a knob edit (sent online)
// cost the GUI thread then, at the 99th percentile, against a 16 ms frame, beside the bulk's wire time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ConsoleBenchSupport.h"
#include "memapi/HostInterfaces.h"
#include "platform/midi/MidiLoopback.h"
#include "transport/MacMIDI.h"

namespace ConsoleEditBench
{

namespace Loopback = Platform::MidiLoopback;

// The device proxy: counts what the memory API hands it.
class DeviceProxy final : public TMIDIProxyInOut
{
public:
    int read(int, const void*, bool, bool) override { return 0; }
    bool write(int length, const void*) override
    {
        written.fetch_add(length, std::memory_order_relaxed);
        return true;
    }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    std::atomic<int> written{0};
};

// Sends the bytes themselves through the transport.
class SendingProxy final : public TMIDIProxyInOut
{
public:
    int read(int, const void*, bool, bool) override { return 0; }
    bool write(int length, const void* data) override { return transport->outputData(length, data); }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    TMIDITransport* transport = nullptr;
};

void editToSysEx(benchmark::State& state)
{
    DeviceProxy proxy;
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api || api->MAPI_associate(&proxy, nullptr, 1, nullptr) != 0)
    {
        state.SkipWithError("no memory API");
        return;
    }
    (void)api->MAPI_setIndParam(220, 4, 0, 2, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    int value = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const int before = proxy.written.load();
        value = value == 90 ? 91 : 90;
        const auto start = std::chrono::steady_clock::now();
        (void)api->MAPI_setIndParam(50, 12, 3, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (proxy.written.load() - before != 10)
        {
            state.SkipWithError("the edit did not reach the device proxy as one 10-byte message");
            break;
        }
    }
    // Per edit, as a share of the wire time of its 10 bytes.
    if (state.iterations() > 0)
        state.counters["of_wire_time"] = seconds / static_cast<double>(state.iterations()) / wireSeconds(10);
}
BENCHMARK(editToSysEx)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The value below which the share of the samples lies (the 99th percentile for 0.99).
double percentile(std::vector<double> samples, double share)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

// Counts, on the sending thread, the bulk's pieces and the edits that reach the loopback's wire, and when
// the bulk's first and last pieces left.
struct Wire
{
    std::atomic<int> pieces{0};
    std::atomic<int> edits{0};
    std::atomic<std::int64_t> firstPieceNs{0};
    std::atomic<std::int64_t> lastPieceNs{0};

    void clear()
    {
        pieces = 0;
        edits = 0;
        firstPieceNs = 0;
        lastPieceNs = 0;
    }
    void sent(const std::vector<std::uint8_t>& bytes)
    {
        if (bytes.size() == 10)
        {
            ++edits;
            return;
        }
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        std::int64_t none = 0;
        (void)firstPieceNs.compare_exchange_strong(none, now);
        lastPieceNs = now;
        ++pieces;
    }
};

void guiLatencyWhileA64KBulkLeaves(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    setenv("TARNLOW_MIDI_DRIVER", "loopback", 1);
    Loopback::reset();
    const MIDIEndpointRef destination = Loopback::addDestination("Synth", "Port4");
    Wire wire;
    Loopback::setResponder([&wire](MIDIEndpointRef, const std::vector<std::uint8_t>& bytes)
                           { wire.sent(bytes); });
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    TMIDITransport* transport = MIDITransportInstance(nullptr);
    // Associated last (below): the memory API is ended before the proxy and the transport it writes to.
    SendingProxy proxy;
    proxy.transport = transport;
    if (!api || destination == 0 || transport->openOutput(1) == 0 ||
        api->MAPI_associate(&proxy, nullptr, 1, nullptr) != 0)
    {
        state.SkipWithError("no loopback MIDI or memory API");
        return;
    }
    // Online, so that every knob edit is sent.
    (void)api->MAPI_setIndParam(220, 4, 0, 2, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    constexpr std::size_t kBulkBytes = 65536;
    constexpr int kPieces = static_cast<int>(kBulkBytes / 4096);
    std::vector<unsigned char> bulk(kBulkBytes, 0x11);
    bulk.front() = 0xF0;
    bulk[1] = 0x43;
    bulk.back() = 0xF7;
    std::vector<double> reads;
    std::vector<double> edits;
    double wireSecondsSeen = 0;
    int value = 90;
    for (auto _ : state)
    {
        wire.clear();
        int editsMade = 0;
        std::thread bulkStep(
            [&]
            {
                (void)api->MAPI_lock(true);
                (void)api->MAPI_writeMIDI(bulk.data(), static_cast<int>(kBulkBytes));
                (void)api->MAPI_lock(false);
            });
        while (wire.pieces.load() == 0)
            std::this_thread::yield();
        const Clock::time_point started = Clock::now();
        // The GUI thread's rounds while the bulk is on the wire, about one a millisecond (as mouse moves
        // come).
        while (wire.pieces.load() < kPieces && Clock::now() - started < std::chrono::seconds(30))
        {
            const Clock::time_point before = Clock::now();
            (void)api->MAPI_getIndParam(50, 12, 3, false, nullptr);
            const Clock::time_point read = Clock::now();
            value = value == 90 ? 91 : 90;
            (void)api->MAPI_setIndParam(50, 12, 3, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
            const Clock::time_point edited = Clock::now();
            ++editsMade;
            reads.push_back(std::chrono::duration<double, std::milli>(read - before).count());
            edits.push_back(std::chrono::duration<double, std::milli>(edited - read).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bulkStep.join();
        // Every edit leaves too, after the bulk.
        const Clock::time_point waited = Clock::now();
        while (wire.edits.load() < editsMade && Clock::now() - waited < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (wire.pieces.load() != kPieces || wire.edits.load() != editsMade)
        {
            state.SkipWithError("the bulk or an edit did not reach the wire");
            break;
        }
        wireSecondsSeen += static_cast<double>(wire.lastPieceNs.load() - wire.firstPieceNs.load()) / 1e9;
    }
    if (state.iterations() > 0)
    {
        state.counters["read_p99_ms"] = percentile(reads, 0.99);
        state.counters["edit_p99_ms"] = percentile(edits, 0.99);
        state.counters["read_p99_of_frame"] = percentile(reads, 0.99) / 16.0;
        state.counters["edit_p99_of_frame"] = percentile(edits, 0.99) / 16.0;
        state.counters["bulk_wire_ms"] = wireSecondsSeen * 1000 / static_cast<double>(state.iterations());
        state.counters["rounds"] = static_cast<double>(reads.size());
    }
    process.releaseApi();
    transport->Release();
    Loopback::reset();
}
BENCHMARK(guiLatencyWhileA64KBulkLeaves)
    ->Iterations(roundsOf(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace ConsoleEditBench
