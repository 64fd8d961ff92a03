// The performance jobs: a stored performance reflected into the live core (four parts with their voices,
// loaded from stored user voices), and a part copy inside a comparison (the saved performance recalled
// before the copy, as every copy in a comparison does). Each reports its cost as a share of the MIDI wire
// time of the bytes the bridge received (4096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "CoreBenchSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "assistant/Assistant.h"
#include "assistant/PerformanceJobs.h"
#include "cma/MultiModel.h"
#include "contsrv/Data.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/JobTools.h"
#include "jobs/VoiceJobs.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobResult.h"
#include "message/SendMessageBridge.h"
#include "message/SendMessageTools.h"
#include "stmcsrv/StateTypes.h"

namespace
{

// The live core in the Performance state over a content server in the process's own file store: four
// stored normal voices (user bank 3F/08, programs 0 to 3) and user performance 3F/40/0 playing them.
struct StoredPerformanceCore : ContentProcess
{
    StoredPerformanceCore() : ContentProcess("/bench-perf", 512)
    {
        bridge = new ByteCountingBridge;
        assistant = std::make_unique<CMA::Assistant>(manager.get(), CMA::editorCoreModelSpec, bridge, nullptr,
                                                     nullptr, nullptr, true);
        bridge->watch(assistant->getSendTools());
        assistant->getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralPerformance);
        CMA::JobTools& tools = *assistant->getJobTools();
        CMA::VoiceReflect voices(&tools);
        CMA::MultiParameterModel* multi = assistant->getCoreModel().multi();
        for (unsigned char part = 0; part < 4; ++part)
        {
            ContSrv::Data record(ContSrv::OpenMode_Write, CMA::JobTools::LocalBlockSize);
            voices.escapeVoiceData(&record, 0);
            (void)record.seekPayload(0);
            stored = stored && tools.storeBlock(ContSrv::ContType_Voice,
                                                CMA::JobTools::getVoiceContentNumber(0x3F, 0x08, part),
                                                record) == CMA::JOB::Result_Success;
            ModelSrv::ModelParameters<unsigned char>& voice = multi->part(part)->voice;
            const unsigned char cells[3] = {0x3F, 0x08, part};
            for (unsigned short leaf = 0; leaf < 3; ++leaf)
            {
                voice.currentElement = leaf;
                (void)voice.set(cells[leaf], leaf, true);
            }
        }
        CMA::JobPerformanceStore store(&tools);
        stored =
            stored && store.storeMultiFile(ContSrv::ContType_Performance, 0, 4) == CMA::JOB::Result_Success;
        for (CMA::JobReceiver* receiver : assistant->getReflectReceiveHolder())
        {
            if (receiver->getEventType() == CMA::EvtTyp_ReflectOfPerf)
                reflect = dynamic_cast<CMA::PerformanceReflect*>(receiver);
        }
        for (CMA::JobReceiver* receiver : assistant->getJobReceiveHolder())
        {
            if (receiver->getEventType() == CMA::EvtTyp_JobPerfCopy_Part)
                copy = dynamic_cast<CMA::JobPerformanceCopyPart*>(receiver);
        }
    }
    ByteCountingBridge* bridge = nullptr;
    std::unique_ptr<CMA::Assistant> assistant;
    CMA::PerformanceReflect* reflect = nullptr;
    CMA::JobPerformanceCopyPart* copy = nullptr;
    bool stored = true;
};

void report(benchmark::State& state, std::uint64_t bytes, double seconds)
{
    state.counters["bridge_bytes"] = static_cast<double>(bytes);
    state.counters["wire_ms"] = wireSeconds(static_cast<double>(bytes)) * 1000.0;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(static_cast<double>(bytes));
}

// The assistant's own performance reflect of a stored performance: the performance file and the four part
// voices loaded from their files.
void BM_ReflectStoredPerformance(benchmark::State& state)
{
    StoredPerformanceCore core;
    if (!core.stored || core.reflect == nullptr)
    {
        state.SkipWithError("the performance or its voices could not be stored");
        return;
    }
    std::uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        core.bridge->bytes = 0;
        if (core.reflect->reflectMultiContents(ContSrv::ContType_Performance, 0, true) !=
            CMA::JOB::Result_Success)
        {
            state.SkipWithError("the performance did not load");
            break;
        }
        bytes = core.bridge->bytes;
    }
    report(state, bytes, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_ReflectStoredPerformance)->Unit(benchmark::kMillisecond);

// A copy of part 1 of the stored performance onto part 2 inside a comparison: each copy recalls the
// performance saved at the begin (four parts and their voices) and then copies.
void BM_CopyPartInComparison(benchmark::State& state)
{
    StoredPerformanceCore core;
    if (!core.stored || core.copy == nullptr)
    {
        state.SkipWithError("the performance or its voices could not be stored");
        return;
    }
    CMA::JOB::ArgumentMemory begin;
    (void)begin.writeU8(CMA::JOB::Operation_Escape);
    begin.rewind();
    std::uint8_t operation = 0;
    (void)begin.readU8(operation);
    if (core.copy->execOther(&begin, nullptr, CMA::JOB::Operation_Escape) != CMA::JOB::Result_Success)
    {
        state.SkipWithError("the comparison did not begin");
        return;
    }
    std::uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        CMA::JOB::ArgumentMemory cells;
        for (const std::uint8_t cell : {0, 0x3F, 0x40, 0, 2, 3})
            (void)cells.writeU8(cell);
        cells.rewind();
        core.bridge->bytes = 0;
        if (core.copy->execEvent(&cells, nullptr) != CMA::JOB::Result_Success)
        {
            state.SkipWithError("the copy failed");
            break;
        }
        bytes = core.bridge->bytes;
    }
    report(state, bytes, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_CopyPartInComparison)->Unit(benchmark::kMillisecond);

} // namespace
