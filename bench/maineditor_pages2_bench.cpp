// The part common general and LFO pages as the user meets them. BM_SetPart re-binds the shown page to the
// next part, as a click on a part does (84 widgets on the general page, 109 on the LFO page; the page lays
// itself out again and paints once). BM_TemplateWithUndo presses a user wave template on the shown LFO page
// (one undo step saved, sixteen step values written, the slider bank, fields and graph following) and undoes
// it again. All against the 60 Hz frame (16.7 ms): counters setpart_ms or template_ms and frame_ratio. The
// memory API is offline, so nothing goes to the instrument; a template's sixteen parameter changes would take
// 16 x 10 bytes of the 4096 bytes the wire carries per 100 ms.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <memory>

#include "ConsoleBenchSupport.h"
#include "pages/PartCommonGeneral.h"
#include "pages/PartCommonLFO.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/OnOffButton.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_pages2_bench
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

void BM_TemplateWithUndo(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    {
        auto page = makePage<PartCommonLFO>(api);
        double seconds = 0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            page->templateSawup->click();
            QCoreApplication::sendPostedEvents();
            (void)api->MAPI_performUndoRedo(true); // undo
            QCoreApplication::sendPostedEvents();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["template_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
        api->MAPI_flushUndoBuffers();
    }
    QCoreApplication::processEvents();
}

BENCHMARK_TEMPLATE(BM_SetPart, PartCommonGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SetPart, PartCommonLFO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateWithUndo)->Unit(benchmark::kMillisecond);

} // namespace maineditor_pages2_bench
