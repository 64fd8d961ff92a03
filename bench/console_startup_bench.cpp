// Start-up of the editor's memory API: the component host makes one memory API per plug-in instance, and the
// user waits for it when the plug-in's editor opens. One start-up registers the factory content as in-memory
// files, builds the core with its content server and fills the named-address table. Measured for one and for
// four memory APIs living at once (four plug-in instances), with the resident memory they add.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>
#include <vector>

#include "ConsoleBenchSupport.h"

namespace
{

// The process's resident memory in MiB.
double residentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void startUp(benchmark::State& state)
{
    ConsoleBench::EditorProcess process(false);
    const int instances = static_cast<int>(state.range(0));
    // Later iterations reuse what the allocator kept of the earlier ones: the first shows what a start-up
    // adds.
    double added = -1;
    for (auto _ : state)
    {
        const double before = residentMiB();
        std::vector<R7QIMemAPI*> apis;
        for (int i = 0; i < instances; ++i)
            apis.push_back(ConsoleBench::makeMemoryApi());
        state.PauseTiming();
        if (added < 0)
            added = residentMiB() - before;
        for (R7QIMemAPI* api : apis)
        {
            if (api)
                api->Release();
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["resident_MiB_first"] = added;
    state.counters["instances"] = instances;
}

} // namespace

BENCHMARK(startUp)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
