// The load of one multi of an all-data file (.T5A) as the editor takes it, in its four steps: the look at the
// file (what a refusal would say), the list of the file's multis, the check of the chosen one, and the load
// of the file's voices and multis. The file holds four full user banks of voices and 16 multis and, behind
// them, 96 MB standing for the waveforms of a full instrument, which the load leaves where they lie. The
// counters: each step's time, the three against the wire time of the voices and multis the load takes (a bulk
// at 4096 bytes per 100 ms); and in a sanitizer build the most heap a step takes beside the caller's bytes,
// as a share of the file's size (a copy of the file would make it 1 or more).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <list>
#include <span>
#include <string>
#include <vector>

#include "ConsoleBenchSupport.h"
#include "contsrv/Data.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/Server.h"
#include "platform/testsupport/HeapMeter.h"
#include "r7q/R7QAssistant.h"
#include "r7q/StorageAssistant.h"
#include "station/StationServer.h"

namespace ConsoleAllDataBench
{

void loadOneMulti(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    R7QAssistant* product = api ? api->MAPI_getR7QAssistant() : nullptr;
    int filled = product ? ConsoleBench::fillNormalUserBanks(api) : -1;
    if (filled < 0)
    {
        state.SkipWithError("no memory API with a user voice");
        return;
    }
    for (int multi = 0; multi < 16; ++multi)
        filled += product->copySong(0, multi) ? 1 : 0;
    // The file as the content server writes one, then the waveforms' bytes behind its chunks.
    std::vector<ContSrv::_ContentInfo> voices, multis;
    (void)product->stationServer()->getContentInfoList(ContSrv::ContType_Voice, voices);
    (void)product->stationServer()->getContentInfoList(ContSrv::ContType_MultiTemplate, multis);
    ContSrv::Data out;
    unsigned int result = ContSrv::ContRes_Void;
    {
        ContSrv::ProjectFile file(&out, ContSrv::OpenMode_Write, product->stationServer(), 1, result);
        (void)file.saveContentData(ContSrv::ContType_Voice, voices);
        (void)file.saveContentData(ContSrv::ContType_MultiTemplate, multis);
        result = file.writeContainer();
    }
    if (filled != 4 * 128 + 16 || result != ContSrv::ContRes_Success)
    {
        state.SkipWithError("no all-data file");
        return;
    }
    const auto taken = static_cast<double>(out.payloadSize());
    std::vector<unsigned char> bytes(out.payloadBytes(), out.payloadBytes() + out.payloadSize());
    bytes.resize(bytes.size() + (96u << 20), 0x5A);
    const R7QRawData file(bytes.data(), static_cast<int>(bytes.size()));

    double seconds[4] = {};
    long long heap[4] = {-1, -1, -1, -1};
    bool whole = true;
    for (auto _ : state)
    {
        std::list<std::string> names;
        const std::pair<std::size_t, bool (*)(R7QAssistant&, const R7QRawData&, std::list<std::string>&)>
            steps[] = {
                {3,
                 [](R7QAssistant& p, const R7QRawData& f, std::list<std::string>&)
                 {
                     const std::span<const unsigned char> bytes(
                         reinterpret_cast<const unsigned char*>(f.data), static_cast<std::size_t>(f.size));
                     return p.storageAssistant()->inspectAllDataFile(bytes).sound();
                 }},
                {0, [](R7QAssistant& p, const R7QRawData& f, std::list<std::string>& n)
                 { return p.getSongListFromFileData(f, n) && n.size() == 16; }},
                {1, [](R7QAssistant& p, const R7QRawData& f, std::list<std::string>&)
                 { return p.checkAllSongFileData(f, 1); }},
                {2, [](R7QAssistant& p, const R7QRawData& f, std::list<std::string>&)
                 { return p.loadAllSongFileData(f, 1); }},
            };
        for (const auto& [index, step] : steps)
        {
            bool done = false;
            const auto start = std::chrono::steady_clock::now();
            heap[index] = std::max(
                heap[index], TestSupport::HeapMeter::peakOf([&] { done = step(*product, file, names); }));
            seconds[index] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            whole = whole && done;
        }
        if (!whole)
        {
            state.SkipWithError("a step of the load failed");
            break;
        }
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
    {
        const double n = static_cast<double>(state.iterations());
        const char* names[4] = {"list", "check", "load", "look"};
        for (int i = 0; i < 4; ++i)
        {
            state.counters[std::string(names[i]) + "_ms"] = seconds[i] / n * 1000;
            if (heap[i] >= 0)
                state.counters[std::string(names[i]) + "_heap_of_file"] =
                    static_cast<double>(heap[i]) / static_cast<double>(bytes.size());
        }
        state.counters["file_bytes"] = static_cast<double>(bytes.size());
        state.counters["of_wire_time"] =
            (seconds[0] + seconds[1] + seconds[2] + seconds[3]) / n / wireSeconds(taken);
    }
}
BENCHMARK(loadOneMulti)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(roundsOf(3));

} // namespace ConsoleAllDataBench
