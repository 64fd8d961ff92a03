// The transport's receive road, from injection on the loopback to the observer: a bulk of 1 MiB of SysEx in
// 256-byte packets (gathered, handed to the push thread and delivered) and 10,000 channel messages (cut and
// delivered on the read thread). Each is set against the time its bytes take on the MIDI wire (4096 bytes per
// 100 ms, as the editor paces them).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/midi/MidiLoopback.h"
#include "transport/MacMIDI.h"

namespace
{

namespace Loopback = Platform::MidiLoopback;

constexpr std::size_t kBulkBytes = 1 << 20;
constexpr std::size_t kPacketBytes = 256;
// A bulk dump block: header, address, data and checksum of one memory block.
constexpr std::size_t kMessageBytes = 1024;
constexpr int kChannelMessages = 10000;
constexpr double kWireSecondsPerByte = 0.1 / 4096;

class Counter final : public TMIDIReaderRefConInterface
{
public:
    int read(int length, const void*, bool, bool) override
    {
        bytes.fetch_add(std::size_t(length), std::memory_order_relaxed);
        messages.fetch_add(1, std::memory_order_release);
        return length;
    }

    std::atomic<std::size_t> bytes{0};
    std::atomic<std::size_t> messages{0};
};

struct Rig
{
    Rig()
    {
        setenv("TARNLOW_MIDI_DRIVER", "loopback", 1);
        Loopback::reset();
        source = Loopback::addSource("Synth", "Port1");
        transport = MIDITransportInstance(nullptr);
        transport->registerMIDIobserver(&counter);
        ok = transport->openInput(1) != 0;
    }
    ~Rig()
    {
        transport->Release();
        Loopback::reset();
    }

    MIDIEndpointRef source = 0;
    TMIDITransport* transport = nullptr;
    Counter counter;
    bool ok = false;
};

void report(benchmark::State& state, double seconds, std::size_t bytesPerRun)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerRun));
    // The time taken as a share of the time the same bytes spend on the wire.
    state.counters["of_wire_time"] =
        seconds / (static_cast<double>(state.iterations()) * double(bytesPerRun) * kWireSecondsPerByte);
}

void BM_TransportBulkSysEx(benchmark::State& state)
{
    Rig rig;
    if (!rig.ok)
    {
        state.SkipWithError("no loopback MIDI");
        return;
    }
    // The bulk as the instrument sends it: blocks of F0 ... F7, cut into packets without regard to them.
    std::vector<std::uint8_t> bulk(kBulkBytes, 0x11);
    for (std::size_t at = 0; at < kBulkBytes; at += kMessageBytes)
    {
        bulk[at] = 0xF0;
        bulk[at + kMessageBytes - 1] = 0xF7;
    }
    std::vector<std::vector<std::uint8_t>> packets;
    for (std::size_t at = 0; at < kBulkBytes; at += kPacketBytes)
        packets.emplace_back(bulk.begin() + long(at), bulk.begin() + long(at + kPacketBytes));

    double seconds = 0;
    for (auto _ : state)
    {
        rig.counter.bytes = 0;
        rig.counter.messages = 0;
        const auto start = std::chrono::steady_clock::now();
        Loopback::inject(rig.source, packets);
        while (rig.counter.messages.load(std::memory_order_acquire) < kBulkBytes / kMessageBytes)
            std::this_thread::yield();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rig.counter.bytes != kBulkBytes)
            state.SkipWithError("bytes lost");
    }
    report(state, seconds, kBulkBytes);
}
BENCHMARK(BM_TransportBulkSysEx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransportChannelMessages(benchmark::State& state)
{
    Rig rig;
    if (!rig.ok)
    {
        state.SkipWithError("no loopback MIDI");
        return;
    }
    // Notes and controllers, one message per packet as a keyboard sends them.
    std::vector<std::vector<std::uint8_t>> packets;
    std::size_t bytes = 0;
    for (int i = 0; i < kChannelMessages; ++i)
    {
        if (i % 2)
            packets.push_back({0xB0, 0x07, std::uint8_t(i % 128)});
        else
            packets.push_back({0x90, std::uint8_t(i % 128), 0x64});
        bytes += packets.back().size();
    }

    double seconds = 0;
    for (auto _ : state)
    {
        rig.counter.messages = 0;
        const auto start = std::chrono::steady_clock::now();
        Loopback::inject(rig.source, packets);
        Loopback::waitUntilDelivered();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rig.counter.messages != std::size_t(kChannelMessages))
            state.SkipWithError("messages lost");
    }
    report(state, seconds, bytes);
}
BENCHMARK(BM_TransportChannelMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
