// A page switch through the part tree, as the user makes it: a mouse press on a tree button to the page
// shown in the main window's page area and bound to the part and element.
//
// BM_PageSwitch: the presses alternate between two element pages of one element (oscillator and pitch, the
// filter type and envelope), both made before the timing, so each press checks the button, swaps the tree's
// pictures, draws the link line, binds the page when its binding is out of date and hands it to the window.
// BM_ElementSwitch: the presses walk the eight element tabs under the filter page: the shown page is bound to
// the next element each time (its widgets re-targeted). BM_GroupSwitch: the part common tab and the element
// tab by turns (General and the filter page). Counters: switch_ms per press; frame_ratio, its share of a 60
// Hz frame (16.7 ms). The memory API is offline, so nothing goes to the instrument.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>

#include <chrono>
#include <memory>

#include "ConsoleBenchSupport.h"
#include "MainWindowBenchSupport.h"
#include "SharedRig.h"
#include "maineditor/Editor.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "panels/TreeAndInfo.h"
#include "panels/Trees.h"
#include "r7q/R7QIMemAPI.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_tree_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;

// The main window on the product memory API, offline, shown with the part tree of part 3: one for all the
// benchmarks (sharedRig), each of which first shows the page it starts from.
struct WindowSetup : MainWindowBench::WindowSetup
{
    WindowSetup()
    {
        if (!window)
            return;
        window->show();
        window->getTreeAndInfo()->setPart(3);
        tree = window->getTreeAndInfo()->partTree();
        QCoreApplication::processEvents();
    }
    TreePart* tree = nullptr;
};

void press(QAbstractButton* button)
{
    const QPoint at = button->rect().center();
    QMouseEvent down(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(button, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(button, &up);
}

// Presses the buttons by turns and times each press to the page shown and bound (posted events run, so the
// queued slide and the page's deferred layout are counted).
template <class Next> void run(benchmark::State& state, WindowSetup& setup, Next next)
{
    double seconds = 0;
    for (auto _ : state)
    {
        QAbstractButton* button = next();
        const auto start = std::chrono::steady_clock::now();
        press(button);
        QCoreApplication::sendPostedEvents();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (!setup.tree->currentEditor() || setup.tree->currentEditor()->parentWidget() == nullptr)
        state.SkipWithError("no page shown");
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["switch_ms"] = each * 1e3;
    state.counters["frame_ratio"] = each / kFrameSeconds;
}

void BM_PageSwitch(benchmark::State& state)
{
    WindowSetup& setup = sharedRig<WindowSetup>();
    if (!setup.tree)
    {
        state.SkipWithError("no memory API");
        return;
    }
    QAbstractButton* pages[2] = {setup.tree->button(TreePart::ButtonOscillatorPitch),
                                 setup.tree->button(TreePart::ButtonFilterTypeFEG)};
    press(setup.tree->elementTab(1));
    for (QAbstractButton* page : pages)
        press(page);
    QCoreApplication::processEvents();
    int turn = 0;
    run(state, setup, [&] { return pages[turn++ % 2]; });
}

void BM_ElementSwitch(benchmark::State& state)
{
    WindowSetup& setup = sharedRig<WindowSetup>();
    if (!setup.tree)
    {
        state.SkipWithError("no memory API");
        return;
    }
    press(setup.tree->button(TreePart::ButtonFilterTypeFEG));
    QCoreApplication::processEvents();
    int element = 0;
    run(state, setup, [&] { return setup.tree->elementTab(++element % 8); });
}

void BM_GroupSwitch(benchmark::State& state)
{
    WindowSetup& setup = sharedRig<WindowSetup>();
    if (!setup.tree)
    {
        state.SkipWithError("no memory API");
        return;
    }
    press(setup.tree->button(TreePart::ButtonFilterTypeFEG));
    press(setup.tree->button(TreePart::ButtonGeneral));
    QCoreApplication::processEvents();
    QAbstractButton* tabs[2] = {setup.tree->elementTab(0), setup.tree->button(TreePart::ButtonGeneral)};
    int turn = 0;
    run(state, setup, [&] { return tabs[turn++ % 2]; });
}

BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupSwitch)->Unit(benchmark::kMillisecond);

} // namespace maineditor_tree_bench

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
