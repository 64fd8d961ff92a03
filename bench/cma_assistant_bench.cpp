// The assembled assistant: building the whole core as the editor does at start-up (models, updaters, job
// receivers, controllers, monitors, the sixteen initial voices), and the mode change from Multi to Voice.
// Each reports what the bridge received: the SysEx bytes that go on the MIDI wire, with their wire time
// (4096 bytes per 100 ms) and the cost as a share of it, and the tone-generator commands composed
// meanwhile (which the editor's bridge drops).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "CoreBenchSupport.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "assistant/Assistant.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "message/SendMessageBridge.h"
#include "stmcsrv/StateTypes.h"

namespace
{

// Counts the SysEx bytes and the tone-generator commands the core hands over.
class CountingBridge : public CMA::SendMessageBridge
{
public:
    void sendTgCommand(unsigned int, unsigned char*) override { ++tgCommands; }
    void sendMIDIChannelMessage(EvtSrv::MemoryHolder& holder, unsigned short) override { count(holder); }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder) override { count(holder); }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder, unsigned short) override { count(holder); }

    void clear()
    {
        wireBytes = 0;
        tgCommands = 0;
    }

    std::uint64_t wireBytes = 0;
    std::uint64_t tgCommands = 0;

private:
    void count(EvtSrv::MemoryHolder& holder) { wireBytes += holderMessageBytes(holder); }
};

// The editor's process: its event server settings, a content server, and the port manager's mutex held
// while the assistant is built and used.
struct EditorProcess : ContentProcess
{
    EditorProcess() : ContentProcess("/bench-assistant", 512) {}

    std::unique_ptr<CMA::Assistant> build(CountingBridge*& bridge)
    {
        bridge = new CountingBridge;
        return std::make_unique<CMA::Assistant>(manager.get(), CMA::editorCoreModelSpec, bridge, nullptr,
                                                nullptr, nullptr, true);
    }
};

void report(benchmark::State& state, const CountingBridge& bridge, double seconds)
{
    const auto bytes = static_cast<double>(bridge.wireBytes);
    state.counters["sysex_bytes"] = bytes;
    state.counters["tg_commands"] = static_cast<double>(bridge.tgCommands);
    state.counters["wire_ms"] = wireSeconds(bytes) * 1000.0;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(bytes);
}

// Start-up: the whole assistant built; its destruction is not timed.
void BM_BuildAssistant(benchmark::State& state)
{
    EditorProcess process;
    CountingBridge last;
    double seconds = 0.0;
    for (auto _ : state)
    {
        CountingBridge* bridge = nullptr;
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CMA::Assistant> assistant = process.build(bridge);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(assistant.get());
        last.wireBytes = bridge->wireBytes;
        last.tgCommands = bridge->tgCommands;
        state.PauseTiming();
        assistant.reset();
        state.ResumeTiming();
    }
    report(state, last, seconds);
}
BENCHMARK(BM_BuildAssistant)->Unit(benchmark::kMillisecond);

// The mode change Multi -> Voice: exit Multi (edits ended, comparisons off, names cleared), the mode
// change for the instrument, enter Voice (parts damped, the system effects re-sent, the voice reflected).
// Going back to Multi between two rounds is not timed.
void BM_ChangeStateMultiToVoice(benchmark::State& state)
{
    EditorProcess process;
    CountingBridge* bridge = nullptr;
    std::unique_ptr<CMA::Assistant> assistant = process.build(bridge);
    CountingBridge last;
    double seconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        assistant->changeState(StmcSrv::StateTyp_GeneralMulti, 0);
        bridge->clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        assistant->changeState(StmcSrv::StateTyp_GeneralVoice, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        last.wireBytes = bridge->wireBytes;
        last.tgCommands = bridge->tgCommands;
    }
    if (!assistant->isStateVoice())
        state.SkipWithError("the assistant did not reach Voice");
    report(state, last, seconds);
}
BENCHMARK(BM_ChangeStateMultiToVoice)->Unit(benchmark::kMicrosecond);

} // namespace
