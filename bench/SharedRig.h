// A rig that the benchmarks of one program share (a main window on the memory API, say): made by the first
// benchmark that asks for it and ended after the last benchmark has run, before the program's end, when Qt's
// own objects are gone already. A program that shares rigs runs its benchmarks with runBenchmarks as its
// main. GUI thread only.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace SharedRigDetail
{

// The ends of the rigs made so far, in the order they were made.
inline std::vector<std::function<void()>>& ends()
{
    static std::vector<std::function<void()>> all;
    return all;
}

} // namespace SharedRigDetail

template <class Rig> Rig& sharedRig()
{
    static Rig* rig = nullptr;
    if (!rig)
    {
        rig = new Rig;
        SharedRigDetail::ends().push_back(
            []
            {
                delete rig;
                rig = nullptr;
            });
    }
    return *rig;
}

// Ends the shared rigs, the last made first.
inline void endSharedRigs()
{
    std::vector<std::function<void()>>& ends = SharedRigDetail::ends();
    while (!ends.empty())
    {
        const std::function<void()> end = ends.back();
        ends.pop_back();
        end();
    }
}

// Google Benchmark's own main, with the shared rigs ended after the benchmarks.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    endSharedRigs();
    benchmark::Shutdown();
    return 0;
}
