// Event service hot paths: an in-process synchronous round trip and payload growth.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace
{

using namespace EvtSrv;

class EchoServer : public EventPort
{
public:
    using EventPort::EventPort;
    // Reads just the first word of the payload and answers with it plus one; a payload too short
    // for a word returns an error before the answer is touched.
    unsigned int receiveMain(const char*, unsigned int, MemoryHolder* payload, MemoryHolder* answer) override
    {
        std::uint32_t value = 0;
        if (!payload->readU32(value))
            return EvtRes_UnknownError;
        answer->clear();
        answer->writeU32(value + 1);
        return EvtRes_Success;
    }
};

void BM_DirectSyncRoundTrip(benchmark::State& state)
{
    // The last argument, 1, replaces any value inherited from the environment, so the caller's
    // shell cannot change what is measured.
    setenv("EVTSRV_STOP_THREAD", "0", 1);
    setenv("EVTSRV_STOP_FIFO", "0", 1);
    setenv("EVTSRV_STOP_SOCKET", "0", 1);
    EventPortManager manager(ConBehave_Default);
    EchoServer server(&manager);
    EventPort client(&manager);
    // The name must be public before the client connects to it; the short-circuit keeps that order
    // and skips the connect if publishing fails.
    if (server.makePublic("Bench") != EvtRes_Success ||
        client.connect("Bench", "bench-client", nullptr, nullptr, ConBehave_Void) != EvtRes_Success)
    {
        state.SkipWithError("cannot connect");
        return;
    }
    MemoryHolder payload(64);
    MemoryHolder answer(64);
    std::uint32_t value = 0;
    for (auto _ : state)
    {
        payload.clear();
        payload.writeU32(value);
        payload.writeU32(0xA5A5A5A5); // a small payload: two words
        // The answer lands in value, which the next pass sends, so passes chain: 0 comes back as
        // 1, then 1 as 2. It is read only after a successful send.
        if (client.sendServerPort(0, 1, &payload, &answer, EvtBehave_Void) != EvtRes_Success ||
            !answer.readU32(value))
        {
            state.SkipWithError("round trip failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectSyncRoundTrip);

// Writes 4 MiB in slots of the given size into a holder that starts at the usual 992 bytes.
void BM_MemoryHolderGrowthTo4MiB(benchmark::State& state)
{
    // A slot may not exceed the 4096 bytes of data, and should divide the total: 64 gives 65536
    // writes, 4096 gives 1024.
    const unsigned int slot = static_cast<unsigned int>(state.range(0));
    constexpr unsigned int total = 4u << 20;
    unsigned char data[4096];
    std::memset(data, 0x5A, sizeof data);
    for (auto _ : state)
    {
        // A new holder each pass makes every pass pay for the growth again.
        MemoryHolder holder(992);
        for (unsigned int written = 0; written < total; written += slot)
            holder.writeRawBytes(data, slot);
        benchmark::DoNotOptimize(holder.getBuffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total);
}
BENCHMARK(BM_MemoryHolderGrowthTo4MiB)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
