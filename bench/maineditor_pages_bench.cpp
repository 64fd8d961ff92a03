// The element pages as the user meets them. BM_PageBuild makes a page as the part tree does when it is built
// (the page with its form, its memory API, its voice type and its binding to part 1, element 1) and ends it
// again; BM_PageRebind re-binds the page on show to the next element, as a click on an element tab does (the
// page paints itself once at the end). Both against the 60 Hz frame (16.7 ms) the user sees them in: counters
// build_ms or rebind_ms and frame_ratio. Neither sends anything to the instrument (a binding only reads), so
// there is no wire time to set them against.
//
// Every element page is one line of the table at the end.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <memory>

#include "ConsoleBenchSupport.h"
#include "pages/ElementFilterScale.h"
#include "pages/ElementOscillatorPitch.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_pages_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kElements = 8;

template <class Page> std::unique_ptr<Page> makePage(R7QIMemAPI* api)
{
    auto page = std::make_unique<Page>(nullptr);
    page->initialize(api);
    page->setVoiceType(false);
    page->setPartElement(0, 0);
    return page;
}

template <class Page> void BM_PageBuild(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto page = makePage<Page>(api);
        page.reset();
        QCoreApplication::sendPostedEvents();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["build_ms"] = each * 1e3;
    state.counters["frame_ratio"] = each / kFrameSeconds;
}

template <class Page> void BM_PageRebind(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    {
        auto page = makePage<Page>(api);
        page->show();
        QCoreApplication::processEvents();
        int element = 0;
        double seconds = 0;
        for (auto _ : state)
        {
            element = (element + 1) % kElements;
            const auto start = std::chrono::steady_clock::now();
            // The page repaints itself once when its layout rules end.
            page->setPartElement(0, element);
            QCoreApplication::sendPostedEvents();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (page->currentElement() != element)
            state.SkipWithError("the page did not follow the element");
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["rebind_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
    }
    QCoreApplication::processEvents();
}

// --- the pages --------------------------------------------------------------------------------------------
BENCHMARK_TEMPLATE(BM_PageBuild, ElementOscillatorPitch)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageRebind, ElementOscillatorPitch)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageBuild, ElementFilterScale)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageRebind, ElementFilterScale)->Unit(benchmark::kMillisecond);

} // namespace maineditor_pages_bench
