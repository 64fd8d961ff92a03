// The EQ curves' costs the user feels. BM_EqTablesAtStartUp: computing every curve table from the filter
// prototypes, as the widget library does when it loads (start_ms). BM_EqCurveDragStep: one step of a free
// drag of a 5-band master curve over 571 columns, through the recording memory API: the move writes frequency
// and gain, the notifications mark the curve out of date and its buffer is redrawn, which computes the
// response six times (each band alone and the sum) and draws it. Counters per step: step_us; frame_ratio, its
// share of a 60 Hz frame (16.7 ms); wire_ratio, its share of the wire time of the two parameter changes it
// sends (10 bytes each at 4096 bytes per 100 ms).

#include <benchmark/benchmark.h>

#include <QWidget>

#include <chrono>

#include "BenchSupport.h"
#include "EqCurveBench.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/EqCurveVariants.h"
#include "widgets/EqResponse.h"

namespace widgets_eq_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kParameterChangeBytes = 10.0;
constexpr int kColumns = 571;

void BM_EqTablesAtStartUp(benchmark::State& state)
{
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        NS_EqResponse::computeTables();
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["start_ms"] = seconds / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_EqTablesAtStartUp)->Unit(benchmark::kMillisecond);

void BM_EqCurveDragStep(benchmark::State& state)
{
    widget_bench::FakeSeams seams;
    widget_bench::RecordingMemAPI api;
    widget_bench::addEqParameters(api, 5);
    for (int band = 0; band < 5; ++band)
    {
        api.setValue(widget_bench::kEqElement, widget_bench::eqGain(band), 0, 60 + 2 * band);
        api.setValue(widget_bench::kEqElement, widget_bench::eqQ(band), 0, 20 + 10 * band);
    }
    QWidget page;
    page.resize(kColumns + 40, 200);
    auto* curve = new CMasterEqCurve(&page, "eq");
    widget_bench::configureEqCurve(*curve, 5);
    curve->resize(kColumns + 20, 160);
    curve->setGraphArea(QRect(QPoint(10, 20), QPoint(10 + kColumns - 1, 140)));
    curve->setNamedAddress(widget_bench::masterEqAddresses(5));
    api.MAPI_assignServer(&page, 0);
    curve->ensurePolished();
    curve->flushErasePixmap(true);
    const QPoint handle(curve->FreqMemToXPos(120), curve->GainMemToYPos(64, 2));
    widget_bench::press(curve, widget_bench::eqEventAt(handle));
    if (curve->activeBand() != 2)
    {
        state.SkipWithError("the press missed band 2's handle");
        return;
    }
    int step = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const QPoint to = handle + QPoint(step % 40, -(step % 20));
        ++step;
        const auto start = std::chrono::steady_clock::now();
        widget_bench::move(curve, widget_bench::eqEventAt(to));
        curve->flushErasePixmap(true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    widget_bench::release(curve, widget_bench::eqEventAt(handle));
    const double perStep = seconds / static_cast<double>(state.iterations());
    state.counters["step_us"] = perStep * 1e6;
    state.counters["frame_ratio"] = perStep / kFrameSeconds;
    state.counters["wire_ratio"] = perStep / wireSeconds(2 * kParameterChangeBytes);
}
BENCHMARK(BM_EqCurveDragStep)->Unit(benchmark::kMicrosecond);

} // namespace widgets_eq_bench
