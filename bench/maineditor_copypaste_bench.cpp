// Page copy and paste of the part tree as the user meets it: a whole element copied from element 2 of part 3
// and pasted onto element 5 of part 9 through the tree of the main window, with the product memory API,
// offline. Of its six pages only the oscillator page exists (the one the element tab shows); the other five
// are made, bound, read or written and deleted inside each call. The paste writes under the batch guard,
// switches the element's correction off and on and empties the undo history; offline the guard's end sends
// nothing (online it starts the one bulk of the edit buffer, which goes to the instrument afterwards).
// The argument 1 runs the same with all six pages opened before (none is made inside the calls). Counters,
// per call: copy_ms and paste_ms, payload_bytes, and each one's share of a 60 Hz frame (copy_frame_ratio,
// paste_frame_ratio).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>
#include <QPushButton>

#include <chrono>
#include <memory>

#include "ConsoleBenchSupport.h"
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

namespace maineditor_copypaste_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;
const char* const kElementType = "application/x-korvel-vst_tarnlow-part-element";

void BM_WholeElementCopyPaste(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    auto window = std::make_unique<MainEditorIEditorExtensions>(false, nullptr, nullptr, nullptr, nullptr,
                                                                Qt::WindowFlags());
    window->EX_postInitialize(api);
    TreeAndInfo* panel = window->getTreeAndInfo();
    TreePart* tree = panel ? panel->partTree() : nullptr;
    if (!tree)
    {
        state.SkipWithError("no part tree");
        return;
    }
    // With argument 1 every element page was opened once before: no page is made inside the calls.
    if (state.range(0) == 1)
    {
        panel->setPart(3);
        for (const TreePart::Button button :
             {TreePart::ButtonOscillatorPitch, TreePart::ButtonFilterTypeFEG, TreePart::ButtonFilterScale,
              TreePart::ButtonAmplitudeLevelPanAEG, TreePart::ButtonAmplitudeScale, TreePart::ButtonLFOEQ})
            tree->button(button)->click();
    }
    QCoreApplication::processEvents();

    double copySeconds = 0;
    double pasteSeconds = 0;
    qsizetype bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        panel->setPart(3);
        tree->elementTab(2)->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        tree->doCopy();
        copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        bytes = data ? data->data(QLatin1String(kElementType)).size() : 0;
        panel->setPart(9);
        tree->elementTab(5)->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        tree->doPaste();
        pasteSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (bytes == 0)
        state.SkipWithError("the copy put no element on the clipboard");
    if (state.range(0) == 0 && tree->page(TreePart::PageFilterScale))
        state.SkipWithError("a page made for the call was kept");
    window.reset();
    QCoreApplication::processEvents();
    if (state.iterations() > 0)
    {
        const double copy = copySeconds / static_cast<double>(state.iterations());
        const double paste = pasteSeconds / static_cast<double>(state.iterations());
        state.counters["copy_ms"] = copy * 1e3;
        state.counters["paste_ms"] = paste * 1e3;
        state.counters["payload_bytes"] = static_cast<double>(bytes);
        state.counters["copy_frame_ratio"] = copy / kFrameSeconds;
        state.counters["paste_frame_ratio"] = paste / kFrameSeconds;
    }
}
BENCHMARK(BM_WholeElementCopyPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace maineditor_copypaste_bench
