// A drag along a strip fader, as a user pulls a level: a vertical fader of 24 x 220 drawn from a strip of
// eleven whole-fader pictures, with a 24 x 20 knob area (200 pixels of travel), bound to a parameter of
// 0 .. 1023 through the recording memory API, whose input filter keeps the undo state as the editor's does.
// One iteration is one press on the knob, 200 moves of one pixel each (the whole travel) and the release;
// every move writes the new value, the fader follows the notification and is repainted at once, as the
// screen shows it.
//
// Counters, per step: step_us; frame_ratio, its share of a 60 Hz frame (16.7 ms); wire_ratio, its share of
// the wire time of the parameter change each step sends (10 bytes at 4096 bytes per 100 ms).

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QWidget>

#include <chrono>

#include "BenchSupport.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/Fader.h"

namespace widgets_fader_bench
{

constexpr int kSteps = 200;
constexpr int kFrames = 11;
constexpr int kWidth = 24;
constexpr int kHeight = 220;
constexpr int kKnob = 20;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kParameterChangeBytes = 10.0;

// Eleven fader pictures side by side, each with a level bar of its own height.
QPixmap levelStrip()
{
    QPixmap strip(kWidth * kFrames, kHeight);
    strip.fill(QColor(0x1b, 0x1f, 0x24));
    QPainter painter(&strip);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        const int level = (kHeight - 4) * frame / (kFrames - 1);
        painter.fillRect(QRect(frame * kWidth + 5, kHeight - 2 - level, kWidth - 10, level),
                         QColor(0x2e, 0xb8, 0x4c));
    }
    return strip;
}

// The widget point whose corrected position (one left, three up) is the travel point.
QPoint at(int x, int y)
{
    return QPoint(x + 1, y + 3);
}

void BM_StripFaderDragStep(benchmark::State& state)
{
    widget_bench::FakeSeams seams;
    widget_bench::RecordingMemAPI api;
    api.addParameter(QStringLiteral("kBench/kLevel"),
                     widget_bench::Parameter{3, 4, 0, 1023, 0, std::nullopt, {}});
    api.sliderMode = 1;

    QWidget page;
    page.resize(200, 300);
    auto* fader = new CFader(&page);
    fader->setGeometry(80, 40, kWidth, kHeight);
    fader->setFlipValues(true);
    fader->setKnobSlider(QRect(0, 0, kWidth, kKnob));
    fader->setStripPixmap(levelStrip());
    fader->setNamedAddress(QStringLiteral("00kBench/kLevel"));
    page.show();
    // The window is exposed before the drag, so every repaint paints.
    widget_bench::drainEvents();
    api.MAPI_assignServer(&page, 0);
    if (!fader->isConnected() || fader->available() != kSteps)
    {
        state.SkipWithError("the fader did not bind with 200 pixels of travel");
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
    fader->installEventFilter(&counter);
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The knob back at the bottom (value 0), off the clock.
        api.setValue(3, 4, 0, 0);
        api.notify(3, 4, 0);
        api.clearRecords();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int grip = kSteps + kKnob / 2;
        widget_bench::press(fader, at(kWidth / 2, grip));
        for (int step = 1; step <= kSteps; ++step)
        {
            widget_bench::move(fader, at(kWidth / 2, grip - step));
            fader->repaint();
        }
        widget_bench::release(fader, at(kWidth / 2, grip - kSteps));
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
    state.counters["last_value"] = fader->value();
}
BENCHMARK(BM_StripFaderDragStep)->Unit(benchmark::kMillisecond);

} // namespace widgets_fader_bench
