// The MIDI layer's receive road: a bulk of 1 MiB arriving in 256-byte packets, from injection on the loopback
// to the read callback, against the time the same bytes take on the MIDI wire (4096 bytes per 100 ms, as the
// editor paces them).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/midi/MidiLoopback.h"
#include "platform/midi/MidiServices.h"

namespace
{

namespace Loopback = Platform::MidiLoopback;

constexpr std::size_t kBulkBytes = 1 << 20;
constexpr std::size_t kPacketBytes = 256;
constexpr double kWireSecondsPerByte = 0.1 / 4096;

std::atomic<std::size_t> g_received{0};

void count(const MIDIPacketList* list, void*, void*)
{
    const MIDIPacket* packet = list->packet;
    for (std::uint32_t i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet))
        g_received += packet->length;
}

void BM_LoopbackBulkReceive(benchmark::State& state)
{
    setenv("TARNLOW_MIDI_DRIVER", "loopback", 1);
    Loopback::reset();
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    MIDIClientRef client = 0;
    MIDIPortRef input = 0;
    if (MIDIClientCreate("MIDI Client", nullptr, nullptr, &client) ||
        MIDIInputPortCreate(client, "Input port", count, nullptr, &input) ||
        MIDIPortConnectSource(input, source, nullptr))
    {
        state.SkipWithError("no loopback MIDI");
        return;
    }
    MIDIPacketListBuilder packet;
    std::vector<std::uint8_t> bytes(kPacketBytes, 0x11);
    packet.add(bytes.data(), bytes.size());

    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        g_received = 0;
        for (std::size_t sent = 0; sent < kBulkBytes; sent += kPacketBytes)
            Loopback::inject(source, packet.list());
        Loopback::waitUntilDelivered();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (g_received != kBulkBytes)
            state.SkipWithError("bytes lost");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBulkBytes));
    // The time taken as a share of the time the same bytes spend on the wire.
    state.counters["of_wire_time"] =
        seconds / (static_cast<double>(state.iterations()) * kBulkBytes * kWireSecondsPerByte);
    MIDIClientDispose(client);
    Loopback::reset();
}
BENCHMARK(BM_LoopbackBulkReceive)->Unit(benchmark::kMillisecond);

} // namespace
