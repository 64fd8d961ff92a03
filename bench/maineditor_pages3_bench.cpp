// The part common pages of the third set as the user meets them. BM_SetPart re-binds the shown page to the
// next part, as a click on a part does: on the control set page 86 widgets and 12 notifiers are re-targeted,
// the six scales are drawn, the depth graphs take their depths and the page lays itself out again and paints
// once. Against the 60 Hz frame (16.7 ms): counters setpart_ms and frame_ratio. The memory API is offline, so
// nothing goes to the instrument.
//
// A page joins with one line at the end: BENCHMARK_TEMPLATE(BM_SetPart, TheirPage) (PageBenchSupport.h).

#include <benchmark/benchmark.h>

#include "PageBenchSupport.h"
#include "pages/PartCommonArpeggiator.h"
#include "pages/PartCommonControlSet.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_pages3_bench
{

using PageBench::BM_SetPart;

BENCHMARK_TEMPLATE(BM_SetPart, PartCommonControlSet)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SetPart, PartCommonArpeggiator)->Unit(benchmark::kMillisecond);

} // namespace maineditor_pages3_bench

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
