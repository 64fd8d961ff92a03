// The part common pages of the third set as the user meets them. BM_SetPart re-binds the shown page to the
// next part, as a click on a part does: on the control set page 86 widgets and 12 notifiers are re-targeted,
// the six scales are drawn, the depth graphs take their depths and the page lays itself out again and paints
// once. Against the 60 Hz frame (16.7 ms): counters setpart_ms and frame_ratio. The memory API is offline, so
// nothing goes to the instrument.
//
// A page joins with one line at the end: BENCHMARK_TEMPLATE(BM_SetPart, TheirPage).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <memory>

#include "ConsoleBenchSupport.h"
#include "pages/PartCommonArpeggiator.h"
#include "pages/PartCommonControlSet.h"
#include "r7q/R7QIMemAPI.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_pages3_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kParts = 16;

template <class Page> std::unique_ptr<Page> makePage(R7QIMemAPI* api)
{
    auto page = std::make_unique<Page>(nullptr);
    page->initialize(api);
    page->setVoiceType(false);
    page->setPart(0);
    page->show();
    QCoreApplication::processEvents();
    return page;
}

template <class Page> void BM_SetPart(benchmark::State& state)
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
        int part = 0;
        double seconds = 0;
        for (auto _ : state)
        {
            part = (part + 1) % kParts;
            const auto start = std::chrono::steady_clock::now();
            page->setPart(part);
            QCoreApplication::sendPostedEvents();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (page->currentPart() != part)
            state.SkipWithError("the page did not follow the part");
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["setpart_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
    }
    QCoreApplication::processEvents();
}

BENCHMARK_TEMPLATE(BM_SetPart, PartCommonControlSet)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SetPart, PartCommonArpeggiator)->Unit(benchmark::kMillisecond);

} // namespace maineditor_pages3_bench
