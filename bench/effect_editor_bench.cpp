// The modelled-effect editors at work, per editor (touch, auto and pedal wah, compressor 376):
//
// - BM_MeterTick: one 30 ms tick of the editor widget while its meter moves: a new meter word from the
//   instrument (meterChanged), the widget's timer tick (the panel's idle pass) and a paint of the widget
//   (idle pass, the panel's update into its image, the image onto the widget). Reported against a 16 ms
//   display frame (share_of_frame).
// - BM_ParameterTick (EQ 501, room and hall reverb): one 30 ms tick after a parameter change from the
//   instrument (the bound slot's notifier reports a new value, the timer tick offers it to the controls,
//   which for a reverb recomputes its envelope graph, and a paint), against a 16 ms frame (share_of_frame).
// - BM_ReverbTimeDragStep (room and hall): one step of a drag of the "Reverb Time" slider on the bound
// widget,
//   the value to the memory API, then the tick and paint that redraw the graph; against the wire time of its
//   parameter change (ratio_to_wire) and a 16 ms frame (share_of_frame), with sent_per_step.
// - BM_KnobDragStep: one step of a knob drag on the bound widget: the mouse move reaches the knob, the new
//   value goes through the wrapper and the host widget to the parameter's notifier and into the memory API
//   (a product memory API double that keeps the values, the instrument's model standing behind it in the
//   product). Reported against the wire time of the parameter change it makes (10 bytes of SysEx,
//   ratio_to_wire), with the number of values the steps sent (sent_per_step, 1 when every step changes the
//   value).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimerEvent>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "BenchSupport.h"
#include "R7QTestSupport.h"
#include "effectframeworkqt/PvxEditorIEditorExtensions.h"
#include "pvxcomp376/PvxComp376Editor.h"
#include "pvxflanger/PvxFlangerEditor.h"
#include "pvxphaser/PvxPhaserEditors.h"
#include "pvxwah/PvxWahEditors.h"

// The font matching library keeps a pattern of the first text drawn until the process ends; the leak check of
// the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace effect_editor_bench
{

constexpr double kFrameSeconds = 0.016;
constexpr double kParameterChangeBytes = 10.0; // F0 43 1n 7F 0D ah am al dd F7
constexpr int kRadius = 10;

void EnsureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "effect_editor_bench";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process, as the other widget benchmarks keep theirs.
    new QApplication(argc, argv);
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Widget> void BM_MeterTick(benchmark::State& state)
{
    EnsureApplication();
    Widget widget(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    QImage screen(widget.size(), QImage::Format_ARGB32_Premultiplied);
    int level = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        level = (level + 5) % 128;
        const int word = level | ((127 - level) << 8);
        QMetaObject::invokeMethod(&widget, "meterChanged", Q_ARG(int, word));
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(&widget, &tick);
        widget.render(&screen);
    }
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(screen.constBits());
    if (state.iterations() > 0)
        state.counters["share_of_frame"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}

void Move(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The bound widget with its knob (the first device parameter's) held in the relative circular knob mode and
// turned a quarter turn back and forth, one quarter a step.
template <class Widget> void BM_KnobDragStep(benchmark::State& state, QPoint knob)
{
    EnsureApplication();
    r7q_test_support::BlockMemAPIHolder api;
    api->addBlock(QStringLiteral("FCkVoiceInsertionBlockParam16"), 100, 3,
                  QStringLiteral("FCkVoiceInsertionBlockMeter"), 101);
    api->knobMode = 1;
    PvxInsertionEditorIEditorExtensionsWithMeter<Widget> widget(nullptr, nullptr, Qt::WindowFlags(),
                                                                PvxEditor::kVoiceInsertion);
    widget.EX_postInitialize(api.api);
    const QPoint right = knob + QPoint(kRadius, 0);
    const QPoint up = knob + QPoint(0, -kRadius);
    Move(widget, QEvent::MouseButtonPress, right, Qt::LeftButton, Qt::LeftButton);
    api->clearLog();

    long steps = 0;
    long sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        Move(widget, QEvent::MouseMove, (steps & 1) ? right : up, Qt::NoButton, Qt::LeftButton);
        ++steps;
        if ((steps & 1023) == 0)
        {
            state.PauseTiming();
            sent += static_cast<long>(api->events("set").size());
            api->clearLog();
            state.ResumeTiming();
        }
    }
    const double seconds = Seconds(start);
    sent += static_cast<long>(api->events("set").size());
    Move(widget, QEvent::MouseButtonRelease, right, Qt::LeftButton, Qt::NoButton);
    if (state.iterations() > 0)
    {
        const double perStep = seconds / static_cast<double>(state.iterations());
        state.counters["ratio_to_wire"] = perStep / wireSeconds(kParameterChangeBytes);
        state.counters["sent_per_step"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
    }
}

BENCHMARK_TEMPLATE(BM_MeterTick, PvxWahTouchEditor)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MeterTick, PvxWahAutoEditor)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MeterTick, PvxWahPedalEditor)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MeterTick, PvxComp376Editor)->Unit(benchmark::kMicrosecond);

// The knob of each editor's first device parameter: "Sens", "Speed", "Over Drive" and "Input".
void BM_KnobDragStep_WahTouch(benchmark::State& state)
{
    BM_KnobDragStep<PvxWahTouchEditor>(state, QPoint(46, 74));
}
void BM_KnobDragStep_WahAuto(benchmark::State& state)
{
    BM_KnobDragStep<PvxWahAutoEditor>(state, QPoint(72, 74));
}
void BM_KnobDragStep_WahPedal(benchmark::State& state)
{
    BM_KnobDragStep<PvxWahPedalEditor>(state, QPoint(150, 74));
}
void BM_KnobDragStep_Comp376(benchmark::State& state)
{
    BM_KnobDragStep<PvxComp376Editor>(state, QPoint(53, 63));
}
BENCHMARK(BM_KnobDragStep_WahTouch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KnobDragStep_WahAuto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KnobDragStep_WahPedal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KnobDragStep_Comp376)->Unit(benchmark::kMicrosecond);

} // namespace effect_editor_bench

// The editors without meter (stereo and mono phaser, flanger): BM_ParameterTick is one 30 ms tick of the
// bound widget after a parameter change from the instrument: the value reaches the widget through its
// notifier (parameterChanged), the timer tick hands it to the panel (which, for a phaser's STAGE, decides
// COLOR's look) and the widget paints. Each step changes the value. Reported against a 16 ms display frame
// (share_of_frame).
namespace effect_editor_bench_modulation
{

template <class Widget> void BM_ParameterTick(benchmark::State& state, int slot, int first, int second)
{
    effect_editor_bench::EnsureApplication();
    r7q_test_support::BlockMemAPIHolder api;
    api->addBlock(QStringLiteral("FCkVoiceInsertionBlockParam16"), 100, 3);
    PvxInsertionEditorIEditorExtensions<Widget> widget(nullptr, nullptr, Qt::WindowFlags(),
                                                       PvxEditor::kVoiceInsertion);
    widget.EX_postInitialize(api.api);
    const QString address = QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter%1").arg(slot + 1);
    QImage screen(widget.size(), QImage::Format_ARGB32_Premultiplied);
    long steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        api->setFromInstrument(address, (steps++ & 1) ? second : first);
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(&widget, &tick);
        widget.render(&screen);
    }
    const double seconds = effect_editor_bench::Seconds(start);
    benchmark::DoNotOptimize(screen.constBits());
    if (state.iterations() > 0)
        state.counters["share_of_frame"] =
            seconds / static_cast<double>(state.iterations()) / effect_editor_bench::kFrameSeconds;
}

// STAGE between "4" and "10" (with MODE "1" COLOR greys and comes back each step); the flanger's SPEED
// between two steps (knob frame and value text).
void BM_ParameterTick_PhaserStereo(benchmark::State& state)
{
    BM_ParameterTick<PvxPhaserStereoEditor>(state, 4, 0, 3);
}
void BM_ParameterTick_PhaserMono(benchmark::State& state)
{
    BM_ParameterTick<PvxPhaserMonoEditor>(state, 4, 0, 3);
}
void BM_ParameterTick_Flanger(benchmark::State& state)
{
    BM_ParameterTick<PvxFlangerEditor>(state, 0, 17, 117);
}
BENCHMARK(BM_ParameterTick_PhaserStereo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParameterTick_PhaserMono)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParameterTick_Flanger)->Unit(benchmark::kMicrosecond);

} // namespace effect_editor_bench_modulation

// The EQ 501 and the reverbs (their headers here, with the benchmarks that use them).
#include <QCursor>

#include "pvxeq501/PvxEq501Editor.h"
#include "pvxreverb/PvxReverbEditors.h"

namespace effect_editor_bench
{

// The bound widget of an editor without meter, and the block its first slot lies in.
template <template <class> class Binding, class Widget> struct BoundEditor
{
    explicit BoundEditor(const char* table, PvxEditor::EAssignBlock block)
        : address(QStringLiteral("%1/kParameter1").arg(QLatin1String(table))),
          widget(nullptr, nullptr, Qt::WindowFlags(), block)
    {
        api->addBlock(QString::fromLatin1(table), 100, 3);
        widget.EX_postInitialize(api.api);
        api->clearLog();
    }
    r7q_test_support::BlockMemAPIHolder api;
    QString address;
    Binding<Widget> widget;
};

template <template <class> class Binding, class Widget>
void BM_ParameterTick(benchmark::State& state, const char* table, PvxEditor::EAssignBlock block)
{
    EnsureApplication();
    BoundEditor<Binding, Widget> editor(table, block);
    QImage screen(editor.widget.size(), QImage::Format_ARGB32_Premultiplied);
    int value = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        value = (value + 37) % 70;
        editor.api->setFromInstrument(editor.address, value);
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(&editor.widget, &tick);
        editor.widget.render(&screen);
    }
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(screen.constBits());
    if (state.iterations() > 0)
        state.counters["share_of_frame"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}

void BM_ParameterTick_Eq501(benchmark::State& state)
{
    BM_ParameterTick<PvxInsertionEditorIEditorExtensions, PvxEq501Editor>(
        state, "FCkVoiceInsertionBlockParam16", PvxEditor::kVoiceInsertion);
}
void BM_ParameterTick_ReverbRoom(benchmark::State& state)
{
    BM_ParameterTick<PvxReverbEditorIEditorExtensions, PvxReverbRoomEditor>(state, "00kMultiReverbParam16",
                                                                            PvxEditor::kReverb);
}
void BM_ParameterTick_ReverbHall(benchmark::State& state)
{
    BM_ParameterTick<PvxReverbEditorIEditorExtensions, PvxReverbHallEditor>(state, "00kMultiReverbParam16",
                                                                            PvxEditor::kReverb);
}
BENCHMARK(BM_ParameterTick_Eq501)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParameterTick_ReverbRoom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParameterTick_ReverbHall)->Unit(benchmark::kMicrosecond);

// The "Reverb Time" slider (95, 83) to (159, 97) held in the jump mode (slider preference 0) and moved
// between two points of its track, a step each; every step is followed by the tick and paint that redraw the
// graph.
template <class Widget> void BM_ReverbTimeDragStep(benchmark::State& state)
{
    EnsureApplication();
    r7q_test_support::BlockMemAPIHolder api;
    api->addBlock(QStringLiteral("00kMultiReverbParam16"), 100, 3);
    api->sliderMode = 0;
    PvxReverbEditorIEditorExtensions<Widget> widget(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kReverb);
    widget.EX_postInitialize(api.api);
    QImage screen(widget.size(), QImage::Format_ARGB32_Premultiplied);
    const QPoint low(105, 90);
    const QPoint high(145, 90);
    QCursor::setPos(widget.mapToGlobal(low));
    Move(widget, QEvent::MouseButtonPress, low, Qt::LeftButton, Qt::LeftButton);
    api->clearLog();

    long steps = 0;
    long sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // The cursor stands where the move leaves it, as the timer's drag step reads it from there.
        const QPoint at = (steps & 1) ? low : high;
        QCursor::setPos(widget.mapToGlobal(at));
        Move(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(&widget, &tick);
        widget.render(&screen);
        ++steps;
        if ((steps & 1023) == 0)
        {
            state.PauseTiming();
            sent += static_cast<long>(api->events("set").size());
            api->clearLog();
            state.ResumeTiming();
        }
    }
    const double seconds = Seconds(start);
    sent += static_cast<long>(api->events("set").size());
    Move(widget, QEvent::MouseButtonRelease, low, Qt::LeftButton, Qt::NoButton);
    benchmark::DoNotOptimize(screen.constBits());
    if (state.iterations() > 0)
    {
        const double perStep = seconds / static_cast<double>(state.iterations());
        state.counters["ratio_to_wire"] = perStep / wireSeconds(kParameterChangeBytes);
        state.counters["share_of_frame"] = perStep / kFrameSeconds;
        state.counters["sent_per_step"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
    }
}

BENCHMARK_TEMPLATE(BM_ReverbTimeDragStep, PvxReverbRoomEditor)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ReverbTimeDragStep, PvxReverbHallEditor)->Unit(benchmark::kMicrosecond);

} // namespace effect_editor_bench
