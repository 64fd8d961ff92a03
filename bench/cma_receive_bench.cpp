// The receive road: SysEx from the instrument (or the editor's own requests) through the receive tree to the
// model and, for requests, back out through the send updaters. The sync sweep requests every address the tree
// accepts; the parameter change writes one multi part value. Each reports its cost as a share of the MIDI
// wire time of the bytes involved (4096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "CoreBenchSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assistant/Assistant.h"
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
        count(holder, port);
    }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder) override { count(holder, 0); }
    std::uint64_t records = 0;
    std::uint64_t messages = 0;
    std::uint64_t bytes = 0;

private:
    void count(EvtSrv::MemoryHolder& holder, unsigned short)
    {
        bytes += holderMessageBytes(holder);
        ++messages;
    }
};

// Every (high, mid, low) the receive tree accepts.
std::vector<unsigned char> everyAddress(CMA::Assistant& assistant)
{
    std::vector<unsigned char> out;
    for (auto& [high, area] : assistant.getSysExHolder())
    {
        for (unsigned int mid = 0; mid < 128; ++mid)
        {
            CMA::MIDIBase* block = area->next(static_cast<unsigned char>(mid));
            if (block == nullptr)
                continue;
            for (unsigned int low = 0; low < 128; ++low)
            {
                if (!block->isNext(static_cast<unsigned char>(low)))
                    continue;
                out.insert(out.end(),
                           {high, static_cast<unsigned char>(mid), static_cast<unsigned char>(low)});
            }
        }
    }
    return out;
}

void BM_SyncSweepRequests(benchmark::State& state)
{
    editorEnvironment();
    EvtSrv::EventPortManager manager;
    auto* bridge = new CountingBridge;
    CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, bridge, nullptr, nullptr, nullptr, true);
    assistant.getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralMulti);
    assistant.getGeneralStateTool().changeStateMaster(StmcSrv::StateTyp_MasterOn);
    const std::vector<unsigned char> addresses = everyAddress(assistant);
    std::vector<unsigned char> requests;
    for (std::size_t i = 0; i < addresses.size(); i += 3)
        requests.insert(requests.end(), {0xF0, 0x43, 0x30, 0x7F, 0x0D, addresses[i], addresses[i + 1],
                                         addresses[i + 2], 0xF7});
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < requests.size(); i += 9)
            benchmark::DoNotOptimize(assistant.receiveSystemExclusive(9, &requests[i], 38, 0));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double iterations = static_cast<double>(state.iterations());
    if (iterations > 0)
    {
        // Wire time of the requests and of every answer they drew.
        const double perSweep =
            static_cast<double>(requests.size()) + static_cast<double>(bridge->bytes) / iterations;
        state.counters["addresses"] = static_cast<double>(addresses.size() / 3);
        state.counters["answers_per_sweep"] = static_cast<double>(bridge->messages) / iterations;
        state.counters["share_of_wire_time"] = seconds / iterations / wireSeconds(perSweep);
    }
}
BENCHMARK(BM_SyncSweepRequests)->Unit(benchmark::kMillisecond);

void BM_MultiPartParameterChange(benchmark::State& state)
{
    editorEnvironment();
    EvtSrv::EventPortManager manager;
    auto* bridge = new CountingBridge;
    CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, bridge, nullptr, nullptr, nullptr, true);
    assistant.getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralMulti);
    // A part 5 parameter: F0 43 10 7F 0D 37 05 0E vv F7.
    unsigned char message[] = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x05, 0x0E, 0x00, 0xF7};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        message[8] = static_cast<unsigned char>((message[8] + 1) & 0x7F);
        benchmark::DoNotOptimize(assistant.receiveSystemExclusive(sizeof message, message, 12, 0));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(sizeof message);
}
BENCHMARK(BM_MultiPartParameterChange);

} // namespace
