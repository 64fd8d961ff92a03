// The graph editors' work per change, as a user drags: the filter response of a 300-pixel graph per
// parameter change (the response alone, and the whole repaint of the graph's picture), and one build of an
// LFO wave with its envelope on a 262-pixel graph.
//
// Counters: us per change or build; frame_ratio, its share of a 60 Hz frame (16.7 ms); wire_ratio, its share
// of the wire time of the parameter change that caused it (10 bytes at 4096 bytes per 100 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdlib>

#include "BenchSupport.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/CommonLFO.h"
#include "widgets/FilterEdit.h"

namespace widgets_graph_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kParameterChangeBytes = 10.0;
constexpr int kFilterWidth = 300;

void ensureApplication()
{
    if (QApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "widgets_graph_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void report(benchmark::State& state, double seconds)
{
    const double each = seconds / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["us"] = each * 1e6;
    state.counters["frame_ratio"] = each / kFrameSeconds;
    state.counters["wire_ratio"] = each / wireSeconds(kParameterChangeBytes);
}

// The response alone, for each filter type in turn, the cutoff moving as under a drag.
void BM_FilterResponse(benchmark::State& state)
{
    T_GAINGRAPH_AREA_R7Q area;
    area.gains.assign(kFilterWidth + 1, 0);
    int step = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        CFilterEdit::Calc_EQGain_R7Q(area, step % 18, 40 + step % 200, 100, 170);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(area.gains.data());
        ++step;
    }
    report(state, seconds);
}
BENCHMARK(BM_FilterResponse)->Unit(benchmark::kMicrosecond);

// A cutoff change of a bound filter graph: the notifier's change, the handle, the response and the picture.
void BM_FilterParameterChange(benchmark::State& state)
{
    ensureApplication();
    widget_bench::FakeSeams seams;
    widget_bench::RecordingMemAPI api;
    api.addParameter(QStringLiteral("kBench/kReso"),
                     widget_bench::Parameter{5, 0, 0, 127, 0, std::nullopt, {}});
    api.addParameter(QStringLiteral("kBench/kCutoff"),
                     widget_bench::Parameter{5, 1, 0, 255, 0, std::nullopt, {}});
    api.addParameter(QStringLiteral("kBench/kDistance"),
                     widget_bench::Parameter{5, 2, 0, 255, 0, std::nullopt, {}});
    api.setValue(5, 0, 0, 100);
    QWidget page;
    auto* filter = new CFilterEdit(&page);
    filter->resize(kFilterWidth, 120);
    filter->setGraphRect(QRect(0, 0, kFilterWidth, 120));
    filter->setShowHideHandle(true);
    filter->setNamedAddress(QStringLiteral("00kBench/kReso;00kBench/kCutoff;00kBench/kDistance"));
    api.MAPI_assignServer(&page, 0);
    filter->setType(CFilterEdit::kDualLPF);
    filter->ensurePolished();
    int cutoff = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        cutoff = (cutoff + 7) % 256;
        const auto start = std::chrono::steady_clock::now();
        api.setValue(5, 1, 0, cutoff);
        api.notify(5, 1, 0);
        filter->flushErasePixmap(true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds);
}
BENCHMARK(BM_FilterParameterChange)->Unit(benchmark::kMicrosecond);

// One wave build of a four-handle LFO graph, the wave kind and speed changing as the page changes them.
void BM_LfoWaveBuild(benchmark::State& state)
{
    ensureApplication();
    widget_bench::FakeSeams seams;
    widget_bench::RecordingMemAPI api;
    const char* names[] = {"kDelay", "kFadeIn", "kHold", "kFadeOut"};
    const int values[] = {10, 40, 60, 50};
    QStringList addresses;
    for (int i = 0; i < 4; ++i)
    {
        api.addParameter(QStringLiteral("kBench/") + QLatin1String(names[i]),
                         widget_bench::Parameter{6, i, 0, 127, 0, std::nullopt, {}});
        api.setValue(6, i, 0, values[i]);
        addresses.append(QStringLiteral("00kBench/") + QLatin1String(names[i]));
    }
    QWidget page;
    auto* lfo = new CCommonLFO(&page);
    lfo->resize(262, 60);
    lfo->setNamedAddress(addresses.join(QLatin1Char(';')));
    api.MAPI_assignServer(&page, 0);
    lfo->ensurePolished();
    int step = 0;
    qsizetype points = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        lfo->changeWave(step % 15);
        lfo->changeTempoSpeed(5 + step % 20);
        const auto start = std::chrono::steady_clock::now();
        const QPolygon line = lfo->waveLine();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        points += line.size();
        ++step;
    }
    report(state, seconds);
    state.counters["points"] = static_cast<double>(points) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LfoWaveBuild)->Unit(benchmark::kMicrosecond);

} // namespace widgets_graph_bench
