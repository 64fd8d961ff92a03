// The voice jobs: a stored drum voice (73 elements) loaded into a part of the live core, and a whole
// initialisation to the initial drum voice. Each reports its cost as a share of the MIDI wire time of the
// voice record's bytes (4096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "assistant/Assistant.h"
#include "contsrv/Data.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/JobTools.h"
#include "jobs/VoiceJobs.h"
#include "message/JobResult.h"
#include "message/SendMessageBridge.h"
#include "stmcsrv/StateTypes.h"

namespace
{

// The editor's event service, without a content server to wait for.
// The live core in the voice mode, its part 0 a drum voice.
struct Core
{
    Core()
    {
        editorEnvironment();
        manager = std::make_unique<EvtSrv::EventPortManager>();
        assistant =
            std::make_unique<CMA::Assistant>(manager.get(), CMA::editorCoreModelSpec,
                                             new CMA::SendMessageBridge, nullptr, nullptr, nullptr, true);
        assistant->getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralVoice);
        CMA::JobVoiceInitDrum init(&tools());
        (void)init.initialize(0, 1, 1, 1, 1, static_cast<unsigned char>(0));
    }
    CMA::JobTools& tools() { return *assistant->getJobTools(); }

    std::unique_ptr<EvtSrv::EventPortManager> manager;
    std::unique_ptr<CMA::Assistant> assistant;
};

void reportShare(benchmark::State& state, double seconds, unsigned int bytes)
{
    state.counters["record_bytes"] = bytes;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(bytes);
}

// A stored drum voice record recalled into part 1, as a voice load does once the content is open.
void BM_RecallStoredDrumVoice(benchmark::State& state)
{
    Core core;
    CMA::VoiceReflect job(&core.tools());
    ContSrv::Data record(ContSrv::OpenMode_Write, CMA::JobTools::LocalBlockSize);
    job.escapeVoiceData(&record, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        (void)record.seekPayload(0);
        if (job.recallVoiceData(&record, 1) != CMA::JOB::Result_Success)
        {
            state.SkipWithError("the record did not load");
            break;
        }
    }
    reportShare(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                record.payloadSize());
}
BENCHMARK(BM_RecallStoredDrumVoice)->Unit(benchmark::kMicrosecond);

// Part 0 reset to the initial drum voice, every key with its waveform.
void BM_InitDrumVoice(benchmark::State& state)
{
    Core core;
    CMA::JobVoiceInitDrum job(&core.tools());
    ContSrv::Data record(ContSrv::OpenMode_Write, CMA::JobTools::LocalBlockSize);
    job.escapeVoiceData(&record, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(job.initialize(0, 1, 1, 1, 1, static_cast<unsigned char>(0)));
    reportShare(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                record.payloadSize());
}
BENCHMARK(BM_InitDrumVoice)->Unit(benchmark::kMicrosecond);

} // namespace
