// The idle cost of the plug-in with its editor open on a host that answers every restart by taking the state
// and setting it again (as some Linux hosts do), after the host has loaded a project that changed a value it
// holds: the staged plug-in with the real editor server on the test host, the host's run loop ticking in real
// time (the controller's 50 ms timer on it) and Qt's events served between the ticks, as a host's GUI thread
// serves them. The figure is the process's CPU time over the wall time, as a share of one core (at most
// 2 %), with the reloads the host made per second beside it. No audio blocks run: the processor's cost is
// the same with the editor closed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <chrono>
#include <memory>
#include <optional>

#include "BenchSupport.h"
#include "StagedBenchSupport.h"
#include "memapi/MemProxy.h"
#include "platform/paths/InstallPaths.h"
#include "platform/testsupport/Environment.h"
#include "r7q/R7QIMemAPI.h"
#include "testhost/PluginInstance.h"
#include "testhost/TestHost.h"

// The font matching library keeps a pattern of the first text drawn (the main editor's window) until the
// process ends; the leak check of the sanitizer build is told so.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace vstserver_reload_bench
{

using Clock = std::chrono::steady_clock;

void ensureApplication()
{
    ensureStagedApplication("vstserver_reload_bench");
}

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Serves Qt's events until the time, waiting for them in between.
void serveEventsUntil(Clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0)
    {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(int(left), &loop, &QEventLoop::quit);
    loop.exec();
}

// The host's run loop in real time: a tick of the host's clock every 50 ms, Qt's events between them.
void runFor(TestHost::Host& host, std::chrono::milliseconds span)
{
    const Clock::time_point end = Clock::now() + span;
    Clock::time_point next = Clock::now();
    while (next < end)
    {
        next += std::chrono::milliseconds(50);
        host.pump(50);
        serveEventsUntil(next);
    }
}

// The memory API of the editor shown in the view, found through a widget bound to it.
R7QIMemAPI* shownMemoryApi(QWidget* inside)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* proxy = dynamic_cast<TMemProxy*>(widget);
            proxy && proxy->memAPI() && inside && inside->isAncestorOf(widget))
            if (auto* api = dynamic_cast<R7QIMemAPI*>(proxy->memAPI()))
                return api;
    return nullptr;
}

void IdleWithTheEditorOpenOnAHostThatReloadsOnEveryRestart(benchmark::State& state)
{
    ensureApplication();
    auto host = TestHost::Host::create(TestHost::kAllExtensions);
    TestHost::PluginInstance plugin(*host);
    if (!plugin.load(Platform::Paths::pluginBundle()) || !plugin.create() || !plugin.connect() ||
        !plugin.setComponentHandler())
    {
        state.SkipWithError(plugin.error().c_str());
        return;
    }
    if (plugin.openView() == nullptr)
    {
        state.SkipWithError("the view did not open");
        return;
    }
    R7QIMemAPI* api = nullptr;
    for (const Clock::time_point start = Clock::now();
         !api && Clock::now() - start < std::chrono::seconds(60);)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        api = shownMemoryApi(plugin.viewWindow());
    }
    if (!api)
    {
        state.SkipWithError("the view did not show the editor");
        return;
    }
    // The project the host loads holds another part 1 volume than the editor: its load changes a value the
    // host holds, after which the controller asks the host to read the values again.
    (void)api->MAPI_setIndParam(50, 12, 0, 20, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    runFor(*host, std::chrono::milliseconds(500));
    const std::optional<TestHost::PluginState> project = plugin.getState();
    (void)api->MAPI_setIndParam(50, 12, 0, 100, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    runFor(*host, std::chrono::milliseconds(500));
    plugin.reloadOnEveryRestart(true);
    if (!project || !plugin.setState(*project))
    {
        state.SkipWithError("the host could not load the project");
        return;
    }
    runFor(*host, std::chrono::milliseconds(1000));
    state.counters["reloads_after_the_load"] = double(plugin.reloads());

    const int reloadsBefore = plugin.reloads();
    double busy = 0;
    double wall = 0;
    for (auto _ : state)
    {
        const double cpuStart = processSeconds();
        const Clock::time_point start = Clock::now();
        runFor(*host, std::chrono::milliseconds(1000));
        const double cpu = processSeconds() - cpuStart;
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(cpu);
        busy += cpu;
        wall += took;
    }
    if (wall > 0)
    {
        state.counters["share_of_a_core"] = busy / wall;
        state.counters["reloads_per_second"] = double(plugin.reloads() - reloadsBefore) / wall;
    }
    plugin.reloadOnEveryRestart(false);
    plugin.terminate();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(IdleWithTheEditorOpenOnAHostThatReloadsOnEveryRestart)
    ->UseManualTime()
    ->Iterations(roundsOf(5))
    ->Unit(benchmark::kMillisecond);

} // namespace vstserver_reload_bench
