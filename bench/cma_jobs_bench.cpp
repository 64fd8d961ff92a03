// The job tool box: creating a temporary set of models, and a 16-part multi block written from one and read
// into another. Each reports its cost as a share of the MIDI wire time of the same bytes (4096 bytes per
// 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "assistant/Assistant.h"
#include "assistant/JobResult.h"
#include "assistant/SendMessageBridge.h"
#include "assistant/TemporaryCoreModel.h"
#include "contsrv/Data.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/JobTools.h"
#include "stmcsrv/StateTypes.h"

namespace
{

double wireSeconds(double bytes)
{
    return bytes / 4096.0 * 0.1;
}

// The editor's event service, without a content server to wait for.
void editorEnvironment()
{
    setenv("EVTSRV_STOP_THREAD", "0", 1);
    setenv("EVTSRV_STOP_FIFO", "0", 1);
    setenv("EVTSRV_STOP_SOCKET", "0", 1);
    setenv("EVTSRV_CONNECT_RETRY_TIMES", "1", 1);
    setenv("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "0", 1);
}

struct Core
{
    Core()
    {
        editorEnvironment();
        manager = std::make_unique<EvtSrv::EventPortManager>();
        assistant =
            std::make_unique<CMA::Assistant>(manager.get(), CMA::editorCoreModelSpec,
                                             new CMA::SendMessageBridge, nullptr, nullptr, nullptr, true);
    }
    CMA::JobTools& tools() { return *assistant->getJobTools(); }

    std::unique_ptr<EvtSrv::EventPortManager> manager;
    std::unique_ptr<CMA::Assistant> assistant;
};

// A temporary set as a job makes it, with the multi and the arpeggio that a multi block needs.
void BM_CreateTemporaryModel(benchmark::State& state)
{
    Core core;
    for (auto _ : state)
    {
        CMA::TemporaryCoreModel* model = core.tools().createTemporaryModel();
        benchmark::DoNotOptimize(core.tools().getTemporaryMultiModel(model));
        benchmark::DoNotOptimize(core.tools().getTemporaryArpeggioModel(model));
        core.tools().destroyTemporaryModel(model);
    }
}
BENCHMARK(BM_CreateTemporaryModel);

// A whole multi (16 parts) written into a block from one temporary set and read into another.
void BM_MultiBlockRoundTrip(benchmark::State& state)
{
    Core core;
    CMA::JobTools& tools = core.tools();
    std::unique_ptr<CMA::TemporaryCoreModel> source(tools.createTemporaryModel());
    std::unique_ptr<CMA::TemporaryCoreModel> target(tools.createTemporaryModel());
    tools.initTemporaryMultiModel(source.get(), StmcSrv::StateTyp_GeneralMulti);
    tools.initTemporaryArpeggioModel(source.get());
    ContSrv::Data block(ContSrv::OpenMode_Write, CMA::JobTools::LocalBlockSize);
    unsigned int bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        block.resizePayload(0);
        (void)block.seek(ContSrv::Data::HeaderSize, 0);
        (void)tools.serializeMultiDataFromTemporaryModel(source.get(), &block, 16);
        unsigned int parts = 0;
        if (tools.deserializeMultiDataToTemporaryModel(target.get(), &block, parts) !=
                CMA::JOB::Result_Success ||
            parts != 16)
        {
            state.SkipWithError("the block did not read back");
            break;
        }
        bytes = block.payloadSize();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["block_bytes"] = bytes;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(bytes);
}
BENCHMARK(BM_MultiBlockRoundTrip);

} // namespace
