// The edit road: a model leaf changed on screen, through its send updater, to the bridge. A system setting
// (one tone-generator record and one parameter change) and a master zone switch (a packed byte built from
// the zone's leaves). Each reports its cost as a share of the MIDI wire time of the SysEx it sends (4096
// bytes per 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assistant/Assistant.h"
#include "cma/MasterParameterModel.h"
#include "cma/SystemModel.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "message/SendMessageBridge.h"

namespace
{

// A bridge that only counts what reaches it, as a device link that queues the bytes would.
class CountingBridge : public CMA::SendMessageBridge
{
public:
    void sendTgCommand(unsigned int command, unsigned char* data) override
    {
        records += command != 0 && data != nullptr ? 1 : 0;
    }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder, unsigned short port) override
    {
        bytes += holder.getBuffer()[40 + 7] + port; // the low address byte: touch the message
        ++messages;
    }
    std::uint64_t records = 0;
    std::uint64_t messages = 0;
    std::uint64_t bytes = 0;
};

void report(benchmark::State& state, std::chrono::steady_clock::time_point start, double messageBytes)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(messageBytes);
}

void BM_SystemLeafToBridge(benchmark::State& state)
{
    editorEnvironment();
    EvtSrv::EventPortManager manager;
    auto* bridge = new CountingBridge;
    CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, bridge, nullptr, nullptr, nullptr, true);
    CMA::ModelParams<unsigned char>& param8 = assistant.getCoreModel().system()->system.param8;
    // Only what the changes send counts, not what the assistant sent while it started.
    bridge->records = 0;
    bridge->messages = 0;
    unsigned char volume = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        volume = static_cast<unsigned char>((volume + 1) & 0x7F);
        // "Master Volume": a record and F0 43 10 7F 0D 00 00 00 vv F7.
        benchmark::DoNotOptimize(param8.set(volume, 0, false));
    }
    benchmark::DoNotOptimize(bridge->bytes);
    if (bridge->messages != static_cast<std::uint64_t>(state.iterations()) ||
        bridge->records != bridge->messages)
    {
        const std::string counts = std::to_string(state.iterations()) + " changes, " +
                                   std::to_string(bridge->messages) + " messages, " +
                                   std::to_string(bridge->records) + " records";
        state.SkipWithError(("not every change went out: " + counts).c_str());
    }
    state.SetLabel("Master Volume: one tone-generator record and one 10-byte SysEx per change");
    report(state, start, 10);
}
BENCHMARK(BM_SystemLeafToBridge);

void BM_MasterZoneSwitchToBridge(benchmark::State& state)
{
    editorEnvironment();
    EvtSrv::EventPortManager manager;
    auto* bridge = new CountingBridge;
    CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, bridge, nullptr, nullptr, nullptr, true);
    CMA::ModelParams<unsigned char>& zone = assistant.getCoreModel().master()->zoneNode(2).param8;
    unsigned char on = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        on ^= 1;
        // "Transmit Bank Select for TG": 32 02 0B with the byte of five transmit switches.
        benchmark::DoNotOptimize(zone.set(on, 12, false));
    }
    benchmark::DoNotOptimize(bridge->bytes);
    if (bridge->messages != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("not every change went out");
    report(state, start, 10);
}
BENCHMARK(BM_MasterZoneSwitchToBridge);

} // namespace
