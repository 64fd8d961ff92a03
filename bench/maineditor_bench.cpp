// The main editor as the user meets it at start-up: BM_CreateMainWindow makes the main window as the
// component does (the add-on's GP_create (1), then its post-initialisation with the product memory API) and
// paints it once; counters: create_ms per window and frame_ratio, its share of a 60 Hz frame. Start-up sends
// nothing to the instrument, so there is no wire time to set it against.
//
// The main window's info area, as the user meets it while the pointer rests on a control: the text of a
// control over the 16 parts' volumes (16 addresses, 16 paths, names and value texts from the product memory
// API) is composed again, as every change of one of its values makes it do, and set on the "info" label.
// BM_InfoRecompose16 recomposes with the notifiers in place (a value change); BM_InfoEnter16 also makes the
// 16 notifiers afresh (the pointer entering the control).
//
// Counters, per recompose: recompose_us; frame_ratio, its share of a 60 Hz frame (16.7 ms); wire_ratio, its
// share of the wire time of the one parameter change that triggers it (10 bytes at 4096 bytes per 100 ms).

#include <benchmark/benchmark.h>

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <memory>
#include <vector>

#include "ConsoleBenchSupport.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorAddOn.h"
#include "maineditor/MainEditorHosts.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/HostInterfaces.h"
#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "widgets/LabelDisplay.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_bench
{

constexpr int kParts = 16;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kParameterChangeBytes = 10.0;

// The main window as the info area sees it: a window of its size with the "info" label, multi mode, part 1.
class InfoHost : public MainEditorInfoHost
{
public:
    InfoHost() : window(std::make_unique<QWidget>())
    {
        window->resize(1014, 655);
        label = new CLabelDisplay(window.get(), "info");
        label->setGeometry(21, 453, 173, 77);
    }
    QWidget* infoWindow() override { return window.get(); }
    CLabelDisplay* infoLabel() const override { return label; }
    int infoSelectedPart() const override { return 0; }
    bool infoVoiceMode() const override { return false; }
    IClientServices* infoClientServices() const override { return nullptr; }
    void enablePanelUpdates() override {}

    std::unique_ptr<QWidget> window;
    CLabelDisplay* label;
};

// A control over several parameters (as a mixer's volume row), bound by number.
class RowControl : public QObject, public TMemProxy
{
public:
    RowControl(IMemAPI* api, std::vector<IMemAPI::TSingleAddress> addresses)
        : m_addresses(std::move(addresses))
    {
        setMemAPI(api);
        setConnected(true);
    }
    int connectMemAPI() override { return 0; }
    int process(const Q_UINT8*, int, Q_UINT32) override { return 0; }
    QList<IMemAPI::TSingleAddress*> getAddressList() override
    {
        QList<IMemAPI::TSingleAddress*> list;
        for (IMemAPI::TSingleAddress& entry : m_addresses)
            list.append(&entry);
        return list;
    }

private:
    std::vector<IMemAPI::TSingleAddress> m_addresses;
};

// The volumes of the 16 parts, as the memory API binds them.
std::vector<IMemAPI::TSingleAddress> partVolumes(R7QIMemAPI& api)
{
    std::vector<IMemAPI::TSingleAddress> addresses;
    QObject owner;
    for (int part = 0; part < kParts; ++part)
    {
        CSimpleNotifier* notifier =
            CSimpleNotifier::Create(api, &owner, QStringLiteral("FEkMultiPartParam8/kVolume"), part, nullptr);
        IMemAPI::TSingleAddress address;
        address.element = notifier->element;
        address.param = notifier->param;
        address.channel = notifier->channel;
        addresses.push_back(address);
    }
    return addresses;
}

void recompose(benchmark::State& state, bool enter)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    {
        InfoHost host;
        MainEditorInfoArea area(&host, nullptr);
        area.initialize(api);
        RowControl row(api, partVolumes(*api));
        area.showInfoParam(&row);
        if (area.infoNotifierCount() != kParts || host.label->text().count(QLatin1Char('\n')) < 2 * kParts)
        {
            state.SkipWithError("the control's 16 parameters are not shown");
            return;
        }
        double seconds = 0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            area.updateInfo(enter);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(host.label->text().size());
        }
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["recompose_us"] = each * 1e6;
        state.counters["frame_ratio"] = each / kFrameSeconds;
        state.counters["wire_ratio"] = each / wireSeconds(kParameterChangeBytes);
        area.hideInfo();
    }
}

void BM_InfoRecompose16(benchmark::State& state)
{
    recompose(state, false);
}
BENCHMARK(BM_InfoRecompose16)->Unit(benchmark::kMicrosecond);

void BM_InfoEnter16(benchmark::State& state)
{
    recompose(state, true);
}
BENCHMARK(BM_InfoEnter16)->Unit(benchmark::kMicrosecond);

// The component's client services as the add-on needs them to make its window: present, asked for nothing.
class IdleServices : public IClientServices
{
public:
    static constexpr int kFailed = static_cast<int>(0x80000008u);
    int CS_mainWidget(QWidget**) override { return kFailed; }
    int CS_modulePath(IUnknown*, QString&) override { return kFailed; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return kFailed; }
    int CS_isEditorOpened(const QUuid&, int, QWidget**) override { return kFailed; }
    int CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return kFailed; }
    int CS_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return kFailed; }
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

void BM_CreateMainWindow(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    IdleServices services;
    auto* addOn = new mainEditorAddOn;
    addOn->GP_initialize(api, &services);
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        QWidget* window = addOn->GP_create(1, nullptr);
        auto* extensions = addOn->GP_extension(window, nullptr);
        if (!window || !extensions)
        {
            state.SkipWithError("entry 1 made no window");
            break;
        }
        extensions->EX_postInitialize(api);
        const QPixmap painted = window->grab();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(painted.width());
        state.PauseTiming();
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    addOn->Release();
    if (state.iterations() > 0)
    {
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["create_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
    }
}
BENCHMARK(BM_CreateMainWindow)->Unit(benchmark::kMillisecond);

} // namespace maineditor_bench
