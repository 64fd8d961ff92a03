// The part common effect page as the user meets it: BM_SetPart switches the page between two parts (every
// panel and watcher re-bound: the element outputs, the drum key's panel, the insertion panel, the insertion
// parameter panel with its knobs named again, the vocoder panel, the twenty watchers; the show/hide rules run
// again, the two type lists filled again), BM_DrumKeyChange moves the selected drum key of a drum part (the
// key named through the model, the key panel and its three watchers re-bound, the rules run again). Both
// against the 60 Hz frame (16.7 ms): counters each_ms and frame_ratio. The memory API is offline, the page in
// multi mode; no modelled editor is installed, so the knobs are named. BM_TypeLists times the share of
// setPart that fills the two insertion type lists.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>

#include "ConsoleBenchSupport.h"
#include "effects/EffectPartInsertion.h"
#include "effects/PartCommonEffect.h"
#include "maineditor/MainEditorHosts.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_part_effect_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;

class QuietHost : public MainEditorPageHost
{
public:
    int currentCompareKind() const override { return kNoCompare; }
    void disableKeyEvent(QWidget*, bool, const QRect&) override {}
};

// Writes a value at a named address of the part (index: element), as the model delivers it.
void write(R7QIMemAPI* api, const QString& address, int part, int index, int value)
{
    QObject holder;
    CSimpleNotifier* probe = CSimpleNotifier::Create(*api, &holder, address, -1, nullptr);
    if (!probe)
        return;
    (void)api->MAPI_assignServerPartElement(&holder, part, index);
    (void)api->MAPI_setIndParam(probe->element, probe->param, probe->channel, value,
                                api->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
    QCoreApplication::sendPostedEvents();
}

template <typename Step> void run(benchmark::State& state, bool drum, Step step)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    {
        QuietHost host;
        write(api, QStringLiteral("00kEditorState/kMode"), 0, 0, 5);
        auto page = std::make_unique<PartCommonEffect>(&host);
        page->initialize(api);
        page->setVoiceType(drum);
        page->setPart(0);
        page->show();
        QCoreApplication::processEvents();
        double seconds = 0;
        int round = 0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            step(*page, round++);
            QCoreApplication::sendPostedEvents();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["each_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
    }
    QCoreApplication::processEvents();
}

void BM_SetPart(benchmark::State& state)
{
    run(state, false, [](PartCommonEffect& page, int round) { page.setPart(round % 2 == 0 ? 5 : 0); });
}

void BM_DrumKeyChange(benchmark::State& state)
{
    run(state, true,
        [](PartCommonEffect& page, int round) { page.drumKeyChanged(round % 2 == 0 ? 38 : 36); });
}

// The share of setPart that fills the two insertion type lists (one label per effect type, from the model).
void BM_TypeLists(benchmark::State& state)
{
    run(state, false,
        [](PartCommonEffect& page, int round)
        {
            const int part = round % 2 == 0 ? 5 : 0;
            MainEditorIEditorExtensions::setEffectCategoryTypeList(page.partInsertion->insertionEffectAType,
                                                                   page.memoryAPI(), part);
            MainEditorIEditorExtensions::setEffectCategoryTypeList(page.partInsertion->insertionEffectBType,
                                                                   page.memoryAPI(), part);
        });
}

BENCHMARK(BM_SetPart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrumKeyChange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypeLists)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace maineditor_part_effect_bench
