// The core's entry points: a job event round trip through the assistant's port, and a received parameter
// change through the SysEx entry. Each reports its cost as a share of the MIDI wire time of the same bytes
// (4096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assistant/Assistant.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"
#include "message/SendMessageBridge.h"
#include "message/SysExHolder.h"

namespace
{

// The editor's event service, without a content server to wait for.
// A job that reads its arguments (a content number and a part) and succeeds.
class ReadingJob : public CMA::JobReceiver
{
public:
    using CMA::JobReceiver::JobReceiver;
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*) override
    {
        std::uint32_t content = 0;
        std::uint16_t part = 0;
        if (argument == nullptr || !argument->readU32(content) || !argument->readU16(part))
            return CMA::JOB::Result_ArgumentError;
        sum += content + part;
        return CMA::JOB::Result_Success;
    }
    std::uint64_t sum = 0;
};

// An area node that takes every parameter change.
class CountingArea : public CMA::MIDIBase
{
public:
    unsigned int parameterChange(CMA::AssistantAccess*, const unsigned char*, const unsigned char* data,
                                 unsigned int) override
    {
        sum += data[0];
        return CMA::JOB::Result_Success;
    }
    unsigned int request(CMA::AssistantAccess*, const unsigned char*) override
    {
        return CMA::JOB::Result_Success;
    }
    std::uint64_t sum = 0;
};

void BM_JobEventRoundTrip(benchmark::State& state)
{
    editorEnvironment();
    EvtSrv::EventPortManager manager;
    CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, new CMA::SendMessageBridge, nullptr, nullptr,
                             nullptr, true);
    // The assistant has a store job of its own, which needs a content server: this one answers first.
    auto* job = new ReadingJob(nullptr, CMA::EvtTyp_StoreOfVoice);
    std::vector<CMA::JobReceiver*>& jobs = assistant.getJobReceiveHolder();
    jobs.insert(jobs.begin(), job);
    EvtSrv::EventPort client(&manager);
    if (client.connect(CMA::CmaEventPortName, "bench-client", nullptr, nullptr, EvtSrv::ConBehave_Void) !=
        EvtSrv::EvtRes_Success)
    {
        state.SkipWithError("cannot connect");
        return;
    }
    CMA::JOB::ArgumentMemory argument;
    EvtSrv::MemoryHolder reply(992);
    std::uint32_t content = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        argument.clear();
        (void)argument.writeU8(CMA::JOB::Operation_Execute);
        (void)argument.writeU32(++content);
        (void)argument.writeU16(3);
        argument.rewind();
        std::uint32_t result = 0;
        if (client.sendServerPort(CMA::EvtTyp_StoreOfVoice, &argument, &reply, EvtSrv::EvtBehave_Void) !=
                EvtSrv::EvtRes_Success ||
            !reply.readU32(result) || result != CMA::JOB::Result_Success)
        {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(job->sum);
    state.SetLabel("job event and answer through the assistant's port, 7 argument bytes");
    const double bytes = argument.getPayloadSize() + 4.0; // the arguments and the result cell
    if (state.iterations() > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(bytes);
}
BENCHMARK(BM_JobEventRoundTrip);

void BM_ReceiveParameterChange(benchmark::State& state)
{
    editorEnvironment();
    EvtSrv::EventPortManager manager;
    CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, new CMA::SendMessageBridge, nullptr, nullptr,
                             nullptr, true);
    // The counting area takes the place of the holder's own area of this high byte, which goes.
    auto* area = new CountingArea;
    auto& slot = assistant.getSysExHolder()[0x30];
    delete slot;
    slot = area;
    unsigned char message[] = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x00, 0xF7};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        message[8] = static_cast<unsigned char>((message[8] + 1) & 0x7F);
        benchmark::DoNotOptimize(assistant.receiveSystemExclusive(sizeof message, message, 7, 0));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(area->sum);
    if (state.iterations() > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(sizeof message);
}
BENCHMARK(BM_ReceiveParameterChange);

} // namespace
