// A drag over an open popup dial, as a user turns the knob the pages use most: a 121-position strip of
// 95 x 95 cells (the small dial 23 x 23), bound to a parameter of 0 .. 120 through the recording memory API,
// whose input filter keeps the undo state as the editor's does. One iteration is one press, 60 moves of
// 5 degrees each (the whole 300-degree arc, two values a step) and the release; every move writes the new
// value, both dials follow the notification, and the popup is repainted at once, as the screen shows it.
//
// Counters, per step: step_us; frame_ratio, its share of a 60 Hz frame (16.7 ms); wire_ratio, its share of
// the wire time of the parameter change each step sends (10 bytes at 4096 bytes per 100 ms).

#include <benchmark/benchmark.h>

#include <QWidget>

#include <chrono>
#include <cmath>
#include <numbers>

#include "BenchSupport.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/PopupDial.h"

namespace widgets_dial_bench
{

constexpr int kSteps = 60;
constexpr int kPositions = 121;
constexpr int kCell = 95;
constexpr int kDial = 23;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kParameterChangeBytes = 10.0;

// A point of the popup at an angle clockwise from straight up, 40 pixels from its centre.
QPoint onArc(double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return QPoint(kCell / 2 + static_cast<int>(std::lround(40.0 * std::sin(radians))),
                  kCell / 2 - static_cast<int>(std::lround(40.0 * std::cos(radians))));
}

void BM_PopupDialDragStep(benchmark::State& state)
{
    widget_bench::FakeSeams seams;
    widget_bench::RecordingMemAPI api;
    api.addParameter(QStringLiteral("kBench/kCutoff"),
                     widget_bench::Parameter{3, 4, 0, kPositions - 1, 60, std::nullopt, {}});
    api.guideMode = 1;
    api.knobMode = 0;

    QWidget page;
    page.resize(400, 300);
    auto* dial = new CPopupDial(&page);
    dial->setGeometry(180, 130, kDial, kDial);
    dial->setnSubImages(kPositions);
    dial->setCombinedImage(widget_bench::solidStrip(QSize(kDial, kDial), 1, kPositions,
                                                    [](int, int row) { return QColor(row, 255 - row, 90); }));
    dial->setPopupImage(widget_bench::solidStrip(QSize(kCell, kCell), 1, kPositions,
                                                 [](int, int row) { return QColor(255 - row, row, 160); }));
    dial->setPopupLabelRect(QRect(10, kCell - 20, kCell - 20, 14));
    dial->setNamedAddress(QStringLiteral("00kBench/kCutoff"));
    page.show();
    // The window is exposed before the drag, so every repaint paints.
    widget_bench::drainEvents();
    api.MAPI_assignServer(&page, 0);
    dial->popupAction(true);
    seams.timers.advance(210);
    CPopupDialChildPopup* popup = dial->popupWidget();
    if (!popup || !popup->isConnected())
    {
        state.SkipWithError("the popup did not open bound");
        return;
    }

    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    popup->installEventFilter(&counter);
    double seconds = 0;
    for (auto _ : state)
    {
        api.clearRecords();
        const auto start = std::chrono::steady_clock::now();
        widget_bench::press(popup, onArc(-150.0));
        for (int step = 1; step <= kSteps; ++step)
        {
            widget_bench::move(popup, onArc(-150.0 + 5.0 * step));
            popup->repaint();
        }
        widget_bench::release(popup, onArc(150.0));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perStep = seconds / static_cast<double>(state.iterations()) / kSteps;
    state.SetItemsProcessed(state.iterations() * kSteps);
    state.counters["step_us"] = perStep * 1e6;
    state.counters["frame_ratio"] = perStep / kFrameSeconds;
    state.counters["wire_ratio"] = perStep / wireSeconds(kParameterChangeBytes);
    state.counters["writes_per_drag"] = static_cast<double>(api.writes().size());
    state.counters["paints_per_drag"] =
        static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PopupDialDragStep)->Unit(benchmark::kMillisecond);

} // namespace widgets_dial_bench
