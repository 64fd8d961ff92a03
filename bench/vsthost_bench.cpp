// What a user waits on when a host opens the editor's plug-in: loading the staged fixture bundle, making and
// initialising its component and controller, connecting them (their connect messages travel through the
// host's messages), and terminating and unloading again. The MIDI wire time of the same work is nil (no bytes
// reach the instrument), so the time is reported as it is.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

#include "platform/paths/InstallPaths.h"
#include "testhost/Fixture.h"
#include "testhost/PluginInstance.h"

namespace
{

using namespace TestHost;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "vsthost_bench";
    static char* argv[] = {name, nullptr};
    static auto* application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

void LoadInstantiateConnectTerminate(benchmark::State& state)
{
    ensureApplication();
    Steinberg::IPtr<Host> host = Host::create();
    const std::string bundle = ::Platform::Paths::bundle(Fixture::kBundle);
    for (auto _ : state)
    {
        PluginInstance plugin(*host);
        if (!plugin.load(bundle) || !plugin.create() || !plugin.connect())
        {
            state.SkipWithError(plugin.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(plugin.controller());
        plugin.terminate();
        plugin.unload();
    }
}
BENCHMARK(LoadInstantiateConnectTerminate)->Unit(benchmark::kMicrosecond);

// The same with the module kept loaded, as a host does for a second instance.
void InstantiateConnectTerminate(benchmark::State& state)
{
    ensureApplication();
    Steinberg::IPtr<Host> host = Host::create();
    PluginInstance loaded(*host);
    if (!loaded.load(::Platform::Paths::bundle(Fixture::kBundle)))
    {
        state.SkipWithError(loaded.error().c_str());
        return;
    }
    for (auto _ : state)
    {
        PluginInstance plugin(*host);
        plugin.load(::Platform::Paths::bundle(Fixture::kBundle));
        if (!plugin.create() || !plugin.connect())
        {
            state.SkipWithError(plugin.error().c_str());
            break;
        }
        plugin.terminate();
    }
}
BENCHMARK(InstantiateConnectTerminate)->Unit(benchmark::kMicrosecond);

} // namespace
