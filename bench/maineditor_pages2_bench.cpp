// The part common general and LFO pages as the user meets them. BM_SetPart re-binds the shown page to the
// next part, as a click on a part does (84 widgets on the general page, 109 on the LFO page; the page lays
// itself out again and paints once). BM_TemplateWithUndo presses a user wave template on the shown LFO page
// (one undo step saved, sixteen step values written, the slider bank, fields and graph following) and undoes
// it again. All against the 60 Hz frame (16.7 ms): counters setpart_ms or template_ms and frame_ratio. The
// memory API is offline, so nothing goes to the instrument; a template's sixteen parameter changes would take
// 16 x 10 bytes of the 4096 bytes the wire carries per 100 ms.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "PageBenchSupport.h"
#include "pages/PartCommonGeneral.h"
#include "pages/PartCommonLFO.h"
#include "widgets/OnOffButton.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_pages2_bench
{

using PageBench::BM_SetPart;

void BM_TemplateWithUndo(benchmark::State& state)
{
    PageBench::withEditor(state,
                          [&state](R7QIMemAPI* api)
                          {
                              auto page = PageBench::makePartPage<PartCommonLFO>(api);
                              PageBench::StepClock clock;
                              for (auto _ : state)
                                  clock.measure(
                                      [&]
                                      {
                                          page->templateSawup->click();
                                          QCoreApplication::sendPostedEvents();
                                          (void)api->MAPI_performUndoRedo(true); // undo
                                          QCoreApplication::sendPostedEvents();
                                      });
                              clock.report(state, "template");
                              api->MAPI_flushUndoBuffers();
                          });
}

BENCHMARK_TEMPLATE(BM_SetPart, PartCommonGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SetPart, PartCommonLFO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateWithUndo)->Unit(benchmark::kMillisecond);

} // namespace maineditor_pages2_bench

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
