// Importing an older-family all-data file as the editor does: the file is read from memory by the
// older-family reader of the station server (catalogue, entry and data chunks, category names), then every
// voice is extracted: converted through the station server's conversion slot and written as a content data
// file of the work tree. The file holds 512 voices: 256 normal voices (948 bytes each), 32 drum voices (3,915
// bytes) and 224 mixing voices (948 bytes), as the older instrument's user memory does. The counter
// wire_ratio is the time of one pass over the MIDI wire time of the file's bytes (4,096 bytes per 100 ms);
// converted counts the voices whose conversion succeeded.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "OlderFileBuilder.h"
#include "cma/SystemModel.h"
#include "contsrv/Data.h"
#include "convert/ContentConverter.h"
#include "evtsrv/EventPortManager.h"
#include "station/BrindleProjectFile.h"
#include "station/StationServer.h"

namespace
{

using namespace ContSrv;
using namespace StationTest;

constexpr int kNormalVoices = 256;
constexpr int kDrumVoices = 32;
constexpr int kMixingVoices = 224;
// 256 + 32 + 224 = 512, the length the benchmarks expect of the voice list, so all three groups
// must be listed as voices.
constexpr int kVoices = kNormalVoices + kDrumVoices + kMixingVoices;

// Repeatable filler of 7-bit values that differs from voice to voice; size must be at least 14 for
// the two bytes set below. For i = 1, byte 20 is (140 + 1) & 0x7F = 13. The pattern repeats when i
// grows by 128, but byte 12 then still differs, so no two voices of one group are equal.
Bytes voiceBytes(std::size_t size, int i)
{
    Bytes b(size);
    for (std::size_t k = 0; k < size; ++k)
        b[k] = static_cast<std::uint8_t>((k * 7 + static_cast<std::size_t>(i)) & 0x7F);
    // Stays within 1 to 15 and is not 0: i = 14 gives 15, and i = 15 gives 1 again.
    b[12] = static_cast<std::uint8_t>(1 + i % 15);
    b[13] = static_cast<std::uint8_t>(i % 4);
    return b;
}

// Builds the file's three groups in memory. The fourth value of the entries runs from 1, 1000 and
// 2000 in the three groups, so it does not repeat across them.
Bytes olderAllData()
{
    OlderFileBuilder file;
    std::vector<OlderEntry> normal;
    for (int i = 0; i < kNormalVoices; ++i)
    {
        // Two blocks of 128: entry 127 gets 0x8007F, entry 128 gets 0x90000 and entry 200 gets
        // 0x90048.
        const std::uint32_t raw = (i < 128 ? 0x80000u : 0x90000u) + static_cast<std::uint32_t>(i % 128);
        normal.push_back(
            {"Voice " + std::to_string(i), raw, voiceBytes(948, i), static_cast<std::uint32_t>(i + 1), {}});
    }
    std::vector<OlderEntry> drum;
    for (int i = 0; i < kDrumVoices; ++i)
        drum.push_back({"Drum " + std::to_string(i),
                        static_cast<std::uint32_t>(i),
                        voiceBytes(3915, i),
                        static_cast<std::uint32_t>(1000 + i),
                        {}});
    std::vector<OlderEntry> mixing;
    // The number packs i / 16 into the second byte and i % 16 into the lowest: entry 35 gets
    // 0x203, and the last, 223, gets 0xD0F.
    for (int i = 0; i < kMixingVoices; ++i)
        mixing.push_back({"Mix " + std::to_string(i),
                          static_cast<std::uint32_t>(((i / 16) << 8) | (i % 16)),
                          voiceBytes(948, i),
                          static_cast<std::uint32_t>(2000 + i),
                          {}});
    file.add("NVC", std::move(normal));
    file.add("DVC", std::move(drum));
    file.add("MXV", std::move(mixing));
    return file.build();
}

// Takes the seconds summed over all iterations and divides by their count before comparing with
// the wire. 4096 bytes take 0.1 s, so two passes of 0.02 s in total give 0.01 / 0.1 = 0.1. Without
// iterations or bytes no counter is set, which avoids a division by zero.
void reportWireRatio(benchmark::State& state, double seconds, std::size_t bytes)
{
    const double wire = static_cast<double>(bytes) / 4096.0 * 0.1;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["wire_ratio"] = seconds / static_cast<double>(state.iterations()) / wire;
}

struct Station
{
    Station()
    {
        // The settings are in place before the server starts; the last argument of 1 replaces
        // values already in the environment.
        setenv("EVTSRV_STOP_THREAD", "0", 1);
        setenv("EVTSRV_STOP_FIFO", "0", 1);
        setenv("EVTSRV_STOP_SOCKET", "0", 1);
        setenv("EVTSRV_STOP_CGCP", "0", 1);
        server =
            startServer<StationServer>(&manager, StationSizes{}, "/appcs-bench/preset", "/appcs-bench/user");
    }
    // Declared before the server handle, so that it is destroyed after it: the server is started
    // on this manager.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ServerHandle<StationServer> server;
};

// Copies the bytes into a new Data of exactly their size, which the caller owns. The benchmarks
// call it inside the timed part, so the copy counts as part of the cost.
std::unique_ptr<Data> asData(const Bytes& bytes)
{
    auto data = std::make_unique<Data>(OpenMode_Read, static_cast<unsigned int>(bytes.size()));
    std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
    return data;
}

// Times the reading alone; the extracting benchmark below repeats these steps, so the difference
// between the two is the cost of extraction.
void BM_ReadOlderAllData(benchmark::State& state)
{
    Station station;
    const Bytes bytes = olderAllData();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto data = asData(bytes);
        unsigned int result = ContRes_Void;
        // The reader gets plain pointers to the data and the server. It is declared after the data
        // and so is destroyed before it.
        BrindleProjectFile file(data.get(), OpenMode_Read, station.server.get(), 1, result);
        std::vector<ProjectFile::EntryElement> voices;
        (void)file.getEntryList(voices, ContType_Voice, ContentNumber_All);
        // The return value of getEntryList is dropped above; the count check catches a list that
        // came out short.
        if (result != ContRes_Success || voices.size() != static_cast<std::size_t>(kVoices))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(voices.data());
        // The sum is taken before the list, the reader and the data are destroyed, so wire_ratio
        // leaves their teardown out, while the benchmark's own time includes it.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    reportWireRatio(state, seconds, bytes.size());
}
BENCHMARK(BM_ReadOlderAllData)->Unit(benchmark::kMillisecond);

void BM_ReadAndExtractOlderVoices(benchmark::State& state)
{
    Station station;
    const Bytes bytes = olderAllData();
    double seconds = 0;
    int converted = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto data = asData(bytes);
        unsigned int result = ContRes_Void;
        BrindleProjectFile file(data.get(), OpenMode_Read, station.server.get(), 1, result);
        std::vector<ProjectFile::EntryElement> voices;
        (void)file.getEntryList(voices, ContType_Voice, ContentNumber_All);
        if (result != ContRes_Success || voices.size() != static_cast<std::size_t>(kVoices))
            state.SkipWithError("read failed");
        // Reset in each pass, so the counter gives the voices of the last pass, at most 512, and
        // not a sum over the iterations.
        converted = 0;
        // A voice that fails adds 0 and the loop goes on; failures show only as a lower converted
        // counter and do not skip the benchmark.
        for (ProjectFile::EntryElement& voice : voices)
            converted += file.extractVoice(voice, {}) == ContRes_Success ? 1 : 0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["converted"] = converted;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    reportWireRatio(state, seconds, bytes.size());
}
BENCHMARK(BM_ReadAndExtractOlderVoices)->Unit(benchmark::kMillisecond);

// An older all-data file's 32 multis and its system settings, converted one after the other as an import
// does; wire_ratio against the bytes of the 32 multi and one system structures.
constexpr int kMultis = 32;

// Converts without a project file: the sources are built before the loop, and only their copying
// into Data and the conversions are timed.
void BM_ConvertOlderMultisAndSystem(benchmark::State& state)
{
    Station station;
    ContentConverter converter(&station.manager, nullptr, CMA::SystemModelSpec{0, 2, 2, 8, 3});
    std::vector<Bytes> multis;
    for (int i = 0; i < kMultis; ++i)
    {
        Bytes b = voiceBytes(1483, i);
        // One byte in each of 16 part blocks of 58 bytes that start at 365: part 0 sets byte 396
        // and part 15 byte 1266, inside the 1483. Even parts get 3 and odd parts 1.
        for (int part = 0; part < 16; ++part)
            b[365 + 58 * part + 31] =
                static_cast<std::uint8_t>(part % 2 == 0 ? 3 : 1); // half use the arpeggio
        multis.push_back(std::move(b));
    }
    const Bytes system = voiceBytes(1556, 7);
    // 32 * 1483 + 1556 = 49,012 bytes, about 1.2 s on the wire.
    const std::size_t bytes = kMultis * 1483 + system.size();
    double seconds = 0;
    int converted = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        converted = 0;
        for (const Bytes& multi : multis)
        {
            auto source = asData(multi);
            // A new target for each multi, so that no conversion starts from the result of the one
            // before.
            Data target;
            converted += converter.convertMultiForBrindle(*source, target) == ContRes_Success ? 1 : 0;
            benchmark::DoNotOptimize(target.payloadBytes());
        }
        auto source = asData(system);
        Data target;
        converted += converter.convertSystemForBrindle(*source, target) == ContRes_Success ? 1 : 0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The 32 multis and the system must all succeed. Since the count starts again in each pass,
    // this looks at the last pass.
    if (converted != kMultis + 1)
        state.SkipWithError("conversion failed");
    state.counters["converted"] = converted;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    reportWireRatio(state, seconds, bytes);
}
BENCHMARK(BM_ConvertOlderMultisAndSystem)->Unit(benchmark::kMillisecond);

} // namespace
