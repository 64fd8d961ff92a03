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

#include <memory>

#include "PageBenchSupport.h"
#include "pages/ElementAll.h"
#include "pages/ElementFilterScale.h"
#include "pages/ElementLFOEQ.h"
#include "pages/ElementOscillatorPitch.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_pages_bench
{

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
    PageBench::withEditor(state, [&state](R7QIMemAPI* api)
                          { PageBench::measureBuild(state, api, &makePage<Page>); });
}

template <class Page> void BM_PageRebind(benchmark::State& state)
{
    PageBench::withEditor(state,
                          [&state](R7QIMemAPI* api)
                          {
                              auto page = makePage<Page>(api);
                              page->show();
                              QCoreApplication::processEvents();
                              int element = 0;
                              PageBench::StepClock clock;
                              for (auto _ : state)
                              {
                                  element = (element + 1) % kElements;
                                  clock.measure(
                                      [&]
                                      {
                                          // The page repaints itself once when its layout rules end.
                                          page->setPartElement(0, element);
                                          QCoreApplication::sendPostedEvents();
                                      });
                              }
                              if (page->currentElement() != element)
                                  state.SkipWithError("the page did not follow the element");
                              clock.report(state, "rebind");
                          });
}

// The all-elements page, a part page: built, initialised and bound to part 0 (eight rows of nineteen bound
// widgets, the switch column and the pan notifier); and re-bound on show to the next part, as a click on a
// part does.
std::unique_ptr<ElementAll> makeAllElements(R7QIMemAPI* api)
{
    auto page = std::make_unique<ElementAll>(nullptr);
    page->initialize(api);
    page->setPart(0);
    return page;
}

void BM_AllElementsBuild(benchmark::State& state)
{
    PageBench::withEditor(state, [&state](R7QIMemAPI* api)
                          { PageBench::measureBuild(state, api, &makeAllElements); });
}

void BM_AllElementsSetPart(benchmark::State& state)
{
    PageBench::withEditor(state,
                          [&state](R7QIMemAPI* api)
                          {
                              auto page = makeAllElements(api);
                              page->show();
                              QCoreApplication::processEvents();
                              PageBench::measureSetPart(state, *page);
                          });
}

// --- the pages --------------------------------------------------------------------------------------------
BENCHMARK_TEMPLATE(BM_PageBuild, ElementOscillatorPitch)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageRebind, ElementOscillatorPitch)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageBuild, ElementFilterScale)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageRebind, ElementFilterScale)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageBuild, ElementLFOEQ)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageRebind, ElementLFOEQ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllElementsBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllElementsSetPart)->Unit(benchmark::kMillisecond);

} // namespace maineditor_pages_bench

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
