// What the page benchmarks of the main editor share: a page made and bound as the part tree makes it, the
// editor process around a measurement, the time of the measured steps summed over the iterations and given as
// "<name>_ms" with its share of the 60 Hz frame (16.7 ms, "frame_ratio"), and the part re-binding of a shown
// part page. A page benchmark of its own joins with
//
//     using PageBench::BM_SetPart;
//     BENCHMARK_TEMPLATE(BM_SetPart, TheirPage)->Unit(benchmark::kMillisecond);
//
// or measures its own step inside PageBench::withEditor with a PageBench::StepClock. The memory API is
// offline: nothing goes to the instrument.
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>

#include "ConsoleBenchSupport.h"
#include "SharedRig.h"
#include "r7q/R7QIMemAPI.h"

namespace PageBench
{

inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr int kParts = 16;

// Runs body(api) inside the editor's process with its memory API, one for all the benchmarks of the program
// (sharedRig: the program runs them with runBenchmarks as its main); without one the benchmark is skipped.
// The events the page left run after the body.
template <class Body> void withEditor(benchmark::State& state, Body&& body)
{
    R7QIMemAPI* api = sharedRig<ConsoleBench::EditorProcess>().api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    body(api);
    QCoreApplication::processEvents();
}

// The measured steps' time, summed: measure(step) times one step; report sets "<name>_ms" (the mean) and
// "frame_ratio".
class StepClock
{
public:
    template <class Step> void measure(Step&& step)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void report(benchmark::State& state, const std::string& name) const
    {
        const double each = m_seconds / static_cast<double>(state.iterations());
        state.counters[name + "_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
    }

private:
    double m_seconds = 0;
};

// A part page as the part tree makes it: initialised, normal voice, bound to part 1, shown and painted.
template <class Page> std::unique_ptr<Page> makePartPage(R7QIMemAPI* api)
{
    auto page = std::make_unique<Page>(nullptr);
    page->initialize(api);
    page->setVoiceType(false);
    page->setPart(0);
    page->show();
    QCoreApplication::processEvents();
    return page;
}

// Makes a page with make(api) and ends it again per iteration, as a tree does when it is built and torn down:
// counters build_ms and frame_ratio.
template <class Make> void measureBuild(benchmark::State& state, R7QIMemAPI* api, Make&& make)
{
    StepClock clock;
    for (auto _ : state)
        clock.measure(
            [&]
            {
                auto page = make(api);
                page.reset();
                QCoreApplication::sendPostedEvents();
            });
    clock.report(state, "build");
}

// Re-binds the shown part page to the next part per iteration, as a click on a part does (the page lays
// itself out again and paints once): counters setpart_ms and frame_ratio.
template <class Page> void measureSetPart(benchmark::State& state, Page& page)
{
    int part = 0;
    StepClock clock;
    for (auto _ : state)
    {
        part = (part + 1) % kParts;
        clock.measure(
            [&]
            {
                page.setPart(part);
                QCoreApplication::sendPostedEvents();
            });
    }
    if (page.currentPart() != part)
        state.SkipWithError("the page did not follow the part");
    clock.report(state, "setpart");
}

// measureSetPart on a part page made as the part tree makes it.
template <class Page> void BM_SetPart(benchmark::State& state)
{
    withEditor(state, [&state](R7QIMemAPI* api) { measureSetPart(state, *makePartPage<Page>(api)); });
}

} // namespace PageBench
