// The edit road of voices and multis: a voice element edited in Multi (a record, the part select and the
// parameter change), the multi's common "Volume" (handed on to all sixteen parts, one record each) and a
// voice name (twenty part selects and twenty character messages). Each reports its cost as a share of the
// MIDI wire time of the SysEx it sends (4096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "message/SendMessageBridge.h"
#include "stmcsrv/StateTypes.h"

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

struct Editor
{
    Editor() : bridge(new CountingBridge)
    {
        editorEnvironment();
        assistant = std::make_unique<CMA::Assistant>(&manager, CMA::editorCoreModelSpec, bridge, nullptr,
                                                     nullptr, nullptr, true);
        assistant->getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralMulti);
        bridge->records = bridge->messages = 0;
    }
    EvtSrv::EventPortManager manager;
    CountingBridge* bridge; // owned by the assistant
    std::unique_ptr<CMA::Assistant> assistant;
};

void report(benchmark::State& state, std::chrono::steady_clock::time_point start, double messageBytes)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(messageBytes);
}

void BM_VoiceElementEditInMulti(benchmark::State& state)
{
    Editor editor;
    CMA::ModelParams<unsigned char>& element = editor.assistant->getCoreModel().voice(3)->element(2)->param8;
    unsigned char level = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        level = static_cast<unsigned char>((level + 1) & 0x7F);
        // "Element Level": a record, 0D 00 00 03, then 41 02 20 level.
        benchmark::DoNotOptimize(element.set(level, 33, false));
    }
    benchmark::DoNotOptimize(editor.bridge->bytes);
    if (editor.bridge->messages != 2 * static_cast<std::uint64_t>(state.iterations()) ||
        editor.bridge->records != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("not every change went out");
    report(state, start, 20);
}
BENCHMARK(BM_VoiceElementEditInMulti);

void BM_MultiCommonVolumeToSixteenParts(benchmark::State& state)
{
    Editor editor;
    CMA::ModelParams<unsigned char>& common = editor.assistant->getCoreModel().multi()->common.param8;
    unsigned char volume = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        volume = static_cast<unsigned char>((volume + 1) & 0x7F);
        // Common "Volume": sixteen part records; in Multi no SysEx of its own.
        benchmark::DoNotOptimize(common.set(volume, 21, false));
    }
    if (editor.bridge->records != 16 * static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("not every part heard it");
    // The wire time of sixteen part volume changes as SysEx.
    report(state, start, 16 * 10);
}
BENCHMARK(BM_MultiCommonVolumeToSixteenParts);

void BM_VoiceNameInMulti(benchmark::State& state)
{
    Editor editor;
    auto& name = editor.assistant->getCoreModel().voice(5)->common.name;
    const char* names[] = {"Grand Piano", "Warm Pad Layer"};
    unsigned int n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        n ^= 1;
        benchmark::DoNotOptimize(name.setText(names[n], false));
    }
    if (editor.bridge->messages != 40 * static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("not every character went out");
    report(state, start, 40 * 10);
}
BENCHMARK(BM_VoiceNameInMulti);

} // namespace
