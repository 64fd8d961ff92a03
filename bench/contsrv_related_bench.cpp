// Registering the related files of one content in the shared content model, as a load does for each user
// voice of a file (Interface::setRelatedFiles on a content that had none), on a server the size of the
// editor's. A drum voice names at most 73 waveforms and a file's entry may name 256; the rows past that show
// that the cost per name stays the same however many there are (Google Benchmark's fit says the order). The
// counter of_wire_time is the time over the MIDI wire time of the entry's names as a file holds them (each
// with its NUL).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "contsrv/ContentModel.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPortManager.h"

namespace
{

using namespace ContSrv;

struct Bench
{
    Bench()
    {
        editorEnvironment();
        setenv("JSTD_ERROR", "0", 1);
        char pattern[] = "/tmp/contsrv-related-bench-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp";
        server = startServer<Server>(&manager, 128, 128, 512, 512, 32, 256, 0, 1, 256, 0, 0, 30,
                                     (root + "/preset").c_str(), (root + "/user").c_str(), true);
    }
    ~Bench()
    {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::string root;
    ServerHandle<Server> server;
};

void registerRelatedFiles(benchmark::State& state)
{
    Bench bench;
    if (!bench.server || !bench.server->getModel())
    {
        state.SkipWithError("no content server");
        return;
    }
    Content& voice = (*bench.server->getModel()->getUserTable(ContType_Voice))[0];
    const auto count = static_cast<std::size_t>(state.range(0));
    // Names as a voice's waveforms have them, all different.
    std::vector<std::string> names;
    double bytes = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        names.push_back(std::to_string(10000 + i).substr(1) + "-Waveform.wfm");
        bytes += static_cast<double>(names.back().size() + 1);
    }
    std::vector<std::string> stored;
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (bench.server->setRelatedFiles(voice, {}) != ContRes_Success)
        {
            state.SkipWithError("the names did not go");
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const unsigned int registered = bench.server->setRelatedFiles(voice, names);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (registered != ContRes_Success)
        {
            state.SkipWithError("the names were not registered");
            break;
        }
    }
    bench.server->getRelatedFiles(voice, stored);
    if (stored.size() != count)
        state.SkipWithError("not every name was registered");
    state.SetComplexityN(state.range(0));
    if (state.iterations() > 0)
    {
        const double once = seconds / static_cast<double>(state.iterations());
        state.counters["names"] = static_cast<double>(count);
        state.counters["per_name_us"] = once / static_cast<double>(count) * 1e6;
        state.counters["of_wire_time"] = once / wireSeconds(bytes);
    }
}
BENCHMARK(registerRelatedFiles)
    ->Arg(73)
    ->Arg(256)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace
