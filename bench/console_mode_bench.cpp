// The mode switch the user waits on when going from the multi to the voice mode and back: the sixteen part
// voices, the multi and the arpeggio blocks become the multi mode's snapshot, voice mode starts (or comes
// back from its snapshot), and on the way back the snapshot is written into the model again. Measured against
// the wire time of the bytes the snapshot keeps, which is what fetching the same data from the instrument as
// a bulk would take at 4096 bytes per 100 ms.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>

#include <chrono>

#include "ConsoleBenchSupport.h"

namespace ConsoleModeBench
{

void multiToVoiceAndBack(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    // Sixteen voices that differ from each other: each part's AEG attack (62/5) and portamento time (50/22).
    for (short part = 0; part < 16; ++part)
    {
        (void)api->MAPI_setIndParam(62, 5, part, 10 + part, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        (void)api->MAPI_setIndParam(50, 22, part, 20 + part, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    }
    QByteArray block;
    double bytes = 0;
    (void)api->MAPI_getMultiParam(block);
    bytes += block.size();
    (void)api->MAPI_getArpeggioParam(block);
    bytes += block.size();
    for (int part = 0; part < 16; ++part)
    {
        (void)api->MAPI_getVoiceParam(block, part);
        bytes += block.size();
    }

    double toVoice = 0;
    double toMulti = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool voice = api->changeMode(Mode::kVoice);
        const auto middle = std::chrono::steady_clock::now();
        const bool multi = api->changeMode(Mode::kMulti);
        const auto end = std::chrono::steady_clock::now();
        if (!voice || !multi)
        {
            state.SkipWithError("the mode did not change");
            break;
        }
        toVoice += std::chrono::duration<double>(middle - start).count();
        toMulti += std::chrono::duration<double>(end - middle).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["to_voice_ms"] = toVoice / n * 1000;
        state.counters["to_multi_ms"] = toMulti / n * 1000;
        state.counters["snapshot_bytes"] = bytes;
        state.counters["of_wire_time"] = (toVoice + toMulti) / n / wireSeconds(bytes);
    }
}
BENCHMARK(multiToVoiceAndBack)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace ConsoleModeBench
