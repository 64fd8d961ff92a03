// The chorus parameter panel as the user meets it when the chorus type changes: the work that runs once the
// 10 ms coalescing of type changes has run out (the panel's typeChange). BM_TypeChangeToEditor goes from
// knob mode to a type with a modelled editor: the component host is asked by class id and sub-id, hands over
// a new editor widget (here a plain 185 x 100 widget, as the tests' fixture add-ons make it), which is
// embedded, placed and bound. BM_TypeChangeToKnobs goes from the embedded editor back to a plain type: the
// editor is deleted and the sixteen parameters are named again from the model, their dials and fields read
// again and shown; BM_TypeChangeBetweenKnobs does the same between two plain types, without an editor. All
// against the 60 Hz frame (16.7 ms): counters typechange_ms and frame_ratio. The 10 ms
// pause itself is not counted: it is the wait that folds a burst of changes into one. The memory API is
// offline; a real add-on's editor costs what its own construction costs on top.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

#include "ConsoleBenchSupport.h"
#include "effects/EffectAddOnIds.h"
#include "effects/EffectParamSystem.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/ValuePopup.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_effects_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kFlangerType = 16;
constexpr int kPlainType = 1;
constexpr int kFailed = static_cast<int>(0x80000008u);

// The client services of a component with the flanger add-on loaded: each request makes a new plain editor.
class FlangerHost : public IClientServices
{
public:
    int CS_openEditor(const QUuid& classId, int subId, QWidget** widget, const QRect*, bool) override
    {
        if (!widget)
            return kFailed;
        *widget = nullptr;
        if (classId != EffectAddOnIds::flanger() || subId != EffectAddOnIds::kChorusEditor)
            return kFailed;
        auto* editor = new QWidget;
        editor->resize(185, 100);
        editor->show();
        *widget = editor;
        return 0;
    }
    int CS_reparent(QWidget* widget, QWidget* parent, const QPoint& position, bool show) override
    {
        if (!widget)
            return kFailed;
        widget->setParent(parent, widget->windowFlags() & ~Qt::WindowType_Mask);
        widget->move(position);
        if (show)
            widget->show();
        return 0;
    }
    int CS_mainWidget(QWidget**) override { return kFailed; }
    int CS_modulePath(IUnknown*, QString&) override { return kFailed; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return kFailed; }
    int CS_isEditorOpened(const QUuid&, int, QWidget**) override { return kFailed; }
    int CS_closeEditor(QWidget*) override { return kFailed; }
    int CS_reopenDefaultEditors(bool) override { return kFailed; }
    int CS_menuObject(const QString&, QMenu**) override { return kFailed; }
    int CS_menuObjectFromID(int, QMenu**) override { return kFailed; }
    int CS_activeWindow(QWidget**) override { return kFailed; }
    int CS_updatePortInformation() override { return kFailed; }
    int CS_closeParent() override { return kFailed; }
    int CS_showHelp(const QString&) override { return kFailed; }
    int CS_saveViaStream(QDataStream&) override { return kFailed; }
    int CS_loadViaStream(QDataStream&) override { return kFailed; }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }
};

// The chorus type written as the model delivers it, the requests it starts left pending.
void writeType(R7QIMemAPI* api, EffectParamChorus& panel, int type)
{
    (void)api->MAPI_setIndParam(panel.effectType->element, panel.effectType->param, panel.effectType->channel,
                                type, api->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
    QCoreApplication::sendPostedEvents();
}

// From the type `from` (settled) to the type `to`: the time of the typeChange that ends the coalescing.
void run(benchmark::State& state, int from, int to, bool editorAfter)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    {
        static FlangerHost host; // memory APIs keep the services they were given
        (void)api->MAPI_associate(nullptr, nullptr, 99, &host);
        auto panel = std::make_unique<EffectParamChorus>(nullptr);
        panel->initialize(api);
        panel->show();
        QCoreApplication::processEvents();
        double seconds = 0;
        bool right = true;
        for (auto _ : state)
        {
            writeType(api, *panel, from);
            panel->typeChange();
            writeType(api, *panel, to);
            const auto start = std::chrono::steady_clock::now();
            panel->typeChange();
            QCoreApplication::sendPostedEvents();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            right = right && (panel->addOnEditorWidget() != nullptr) == editorAfter;
        }
        if (!right)
            state.SkipWithError("the panel did not reach the expected mode");
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["typechange_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
    }
    QCoreApplication::processEvents();
}

void BM_TypeChangeToEditor(benchmark::State& state)
{
    run(state, kPlainType, kFlangerType, true);
}

void BM_TypeChangeToKnobs(benchmark::State& state)
{
    run(state, kFlangerType, kPlainType, false);
}

// Between two plain types: the sixteen parameters named and read again, no editor involved.
void BM_TypeChangeBetweenKnobs(benchmark::State& state)
{
    run(state, kPlainType + 1, kPlainType, false);
}

BENCHMARK(BM_TypeChangeToEditor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypeChangeToKnobs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypeChangeBetweenKnobs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace maineditor_effects_bench
