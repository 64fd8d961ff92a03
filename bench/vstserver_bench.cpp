// What a host and its user wait on with the real editor server:
//  - a plug-in instance's start on the test host with the staged plug-in and server: the controller's
//    initialize opens the server (the editor component with its add-ons and the product memory API), calls
//    its initialize and makes the 225 parameters with their observers;
//  - a plug-in's first view: from the host's attached to the main editor's window shown;
//  - a full editor state saved (getSaveData) and loaded (setLoadData), against the wire time of its bytes;
//  - the 225 plug-in parameters all changed as the instrument's data changes them (group id 7, on a thread of
//    the receive side), until the last change has reached the host as a value, against the wire time of the
//    225 parameter changes that carry them (10 bytes each).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "VSTEditorConnect.h"
#include "VSTObserver.h"
#include "platform/paths/InstallPaths.h"
#include "platform/testhost/PluginInstance.h"
#include "platform/testhost/TestHost.h"
#include "platform/testsupport/Environment.h"
#include "r7q/R7QIMemAPI.h"

// The font matching library keeps a pattern of the first text drawn (the main editor's window) until the
// process ends; the leak check of the sanitizer build is told so.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace vstserver_bench
{

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "vstserver_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    editorEnvironment();
    static auto* application = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)application;
    // The test support library points TARNLOW_ROOT at the staged tree when it is unset.
    (void)TestSupport::stagedRoot();
}

// The plug-in's 225 parameters: 14 per part and the edit flag.
std::vector<std::uint32_t> parameterIds()
{
    static const std::pair<int, int> rows[] = {{50, 12}, {50, 13}, {50, 53}, {50, 54}, {50, 44},
                                               {50, 45}, {50, 46}, {50, 47}, {50, 16}, {50, 15},
                                               {15, 1},  {15, 2},  {50, 56}, {50, 57}};
    std::vector<std::uint32_t> ids;
    for (int part = 0; part < 16; ++part)
        for (const auto& [element, index] : rows)
            ids.push_back(std::uint32_t(element * 1000000 + index * 1000 + part));
    ids.push_back(219005000);
    return ids;
}

// A server made as the plug-in makes it, with the editor connected and initialised.
struct Server
{
    Server()
    {
        server = new CVSTEditorConnect;
        ready = server->memApi() && server->initialize() == 0;
    }
    ~Server() { server->release(); }
    CVSTEditorConnect* server;
    bool ready = false;
};

void StartAPlugInWithTheRealServer(benchmark::State& state)
{
    ensureApplication();
    auto host = TestHost::Host::create(TestHost::kNoExtensions);
    TestHost::PluginInstance loaded(*host);
    if (!loaded.load(Platform::Paths::pluginBundle()))
    {
        state.SkipWithError(loaded.error().c_str());
        return;
    }
    for (auto _ : state)
    {
        auto plugin = std::make_unique<TestHost::PluginInstance>(*host);
        plugin->load(Platform::Paths::pluginBundle());
        const Clock::time_point start = Clock::now();
        const bool created = plugin->create();
        state.SetIterationTime(seconds(Clock::now() - start));
        if (!created)
        {
            state.SkipWithError(plugin->error().c_str());
            break;
        }
        plugin->terminate();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(StartAPlugInWithTheRealServer)
    ->UseManualTime()
    ->Iterations(roundsOf(3))
    ->Unit(benchmark::kMillisecond);

// The main editor add-on's window, once shown.
bool mainEditorWindowShown()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (qstrcmp(widget->metaObject()->className(), "MainEditorIEditorExtensions") == 0 &&
            widget->isVisible())
            return true;
    return false;
}

// A plug-in's first view: from the host's `attached` (inside openView) to the main editor's window shown.
void TheFirstViewAttachedToTheMainWindowShown(benchmark::State& state)
{
    ensureApplication();
    auto host = TestHost::Host::create(TestHost::kNoExtensions);
    for (auto _ : state)
    {
        auto plugin = std::make_unique<TestHost::PluginInstance>(*host);
        if (!plugin->load(Platform::Paths::pluginBundle()) || !plugin->create())
        {
            state.SkipWithError(plugin->error().c_str());
            break;
        }
        const Clock::time_point start = Clock::now();
        bool shown = plugin->openView() != nullptr;
        while (shown && !mainEditorWindowShown())
        {
            if (Clock::now() - start > std::chrono::seconds(60))
                shown = false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        if (!shown)
        {
            state.SkipWithError("the view did not show the main editor window");
            break;
        }
        plugin->terminate();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(TheFirstViewAttachedToTheMainWindowShown)
    ->UseManualTime()
    ->Iterations(roundsOf(3))
    ->Unit(benchmark::kMillisecond);

void SaveAndLoadAFullState(benchmark::State& state)
{
    ensureApplication();
    Server made;
    if (!made.ready)
    {
        state.SkipWithError("the server has no memory API");
        return;
    }
    double save = 0;
    double load = 0;
    double bytes = 0;
    int n = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        const VstByteBlock saved = *made.server->getSaveData();
        const double saving = seconds(Clock::now() - start);
        start = Clock::now();
        made.server->setLoadData(saved.data(), static_cast<std::uint32_t>(saved.size()));
        const double loading = seconds(Clock::now() - start);
        state.SetIterationTime(saving + loading);
        save += saving;
        load += loading;
        bytes = double(saved.size());
        ++n;
        if (made.server->lastLoadStatus() != 0)
        {
            state.SkipWithError("the state did not load");
            break;
        }
    }
    if (n > 0)
    {
        state.counters["state_bytes"] = bytes;
        state.counters["save_ms"] = save / n * 1000;
        state.counters["load_ms"] = load / n * 1000;
        state.counters["save_of_wire_time"] = save / n / wireSeconds(bytes);
        state.counters["load_of_wire_time"] = load / n / wireSeconds(bytes);
    }
}
BENCHMARK(SaveAndLoadAFullState)->UseManualTime()->Iterations(roundsOf(5))->Unit(benchmark::kMillisecond);

// Counts the values that reached the host.
struct HostValues
{
    std::atomic<int> count{0};
    static void value(void* self, std::uint32_t, std::int32_t) { ++static_cast<HostValues*>(self)->count; }
};

void All225ParametersFromTheInstrumentToTheHost(benchmark::State& state)
{
    ensureApplication();
    Server made;
    R7QIMemAPI* api = made.server->memApi();
    if (!made.ready || !api)
    {
        state.SkipWithError("the server has no memory API");
        return;
    }
    HostValues values;
    std::vector<CVSTObserver*> observers;
    const std::vector<std::uint32_t> ids = parameterIds();
    for (std::uint32_t id : ids)
    {
        auto* observer = new CVSTObserver(&values, id, std::int32_t(id / 1000000),
                                          std::int32_t(id / 1000 % 1000), std::int32_t(id % 1000),
                                          &HostValues::value, VstIObserver::kAlways, nullptr, nullptr);
        made.server->addObserver(observer);
        observers.push_back(observer);
    }
    made.server->connectSimpleNotifier();
    double total = 0;
    int n = 0;
    for (auto _ : state)
    {
        // Off the clock: the values the changes go to, each different from the one before.
        std::vector<int> next;
        for (std::uint32_t id : ids)
        {
            const int minimum = api->MAPI_getVSTParamMin(id, nullptr);
            const int maximum = api->MAPI_getVSTParamMax(id, nullptr);
            const int now = api->MAPI_getVSTParam(id, nullptr);
            next.push_back(now == maximum ? minimum : now + 1);
        }
        values.count = 0;
        const Clock::time_point start = Clock::now();
        std::thread receiver(
            [&]
            {
                for (std::size_t k = 0; k < ids.size(); ++k)
                    api->MAPI_setIndParam(short(ids[k] / 1000000), short(ids[k] / 1000 % 1000),
                                          short(ids[k] % 1000), next[k], 7, IMemAPI::ePostUpdate);
            });
        receiver.join();
        while (values.count.load() < int(ids.size()))
        {
            if (seconds(Clock::now() - start) > 10)
                break;
            QCoreApplication::processEvents();
        }
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        ++n;
        if (values.count.load() < int(ids.size()))
        {
            state.SkipWithError("not every change reached the host");
            break;
        }
    }
    if (n > 0)
    {
        state.counters["of_wire_time"] = total / n / wireSeconds(10.0 * double(ids.size()));
        state.counters["parameters"] = double(ids.size());
    }
    for (CVSTObserver* observer : observers)
    {
        made.server->removeObserver(observer);
        observer->release();
    }
}
BENCHMARK(All225ParametersFromTheInstrumentToTheHost)
    ->UseManualTime()
    ->Iterations(roundsOf(10))
    ->Unit(benchmark::kMillisecond);

} // namespace vstserver_bench
