// What a host and its user wait on with the plug-in, on the test host against the fake editor server:
//  - process at 48 kHz with blocks of 512 frames (16 parameter queues of 8 points, 32 notes, 4 notes of the
//    editor waiting for the output bus), against the block's real-time budget of 10.67 ms;
//  - loading the bundle, the controller's initialize with its 225 parameters and observers (every
//    parameter with a range of 0 to 127, so 128 display texts each), and connecting controller and processor.
// No bytes reach the instrument on these roads, so no MIDI wire time is compared.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>

#include "PluginTestSupport.h"
#include "ProcessBlock.h"
#include "platform/testsupport/Environment.h"

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;

constexpr double kBlockSeconds = 512.0 / 48000.0;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "vstplugin_bench";
    static char* argv[] = {name, nullptr};
    static auto* application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
    // The test support library points TARNLOW_ROOT at the staged tree when it is unset.
    (void)TestSupport::stagedRoot();
}

// Every parameter of the plug-in with the range 0 to 127.
FakeServer::Script fullScript()
{
    FakeServer::Script script;
    const std::pair<int, int> rows[] = {{50, 12}, {50, 13}, {50, 53}, {50, 54}, {50, 44}, {50, 45}, {50, 46},
                                        {50, 47}, {50, 16}, {50, 15}, {15, 1},  {15, 2},  {50, 56}, {50, 57}};
    for (int part = 0; part < 16; ++part)
        for (const auto& [element, index] : rows)
            script.ranges[std::uint32_t(element * 1000000 + index * 1000 + part)] = {0, 127};
    script.ranges[219005000] = {0, 1};
    return script;
}

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void ProcessBlock48k512(benchmark::State& state)
{
    ensureApplication();
    plugin_test_support::PluginOnTestHost plugin;
    if (!plugin.start(fullScript(), 48000))
    {
        state.SkipWithError(plugin.error().c_str());
        return;
    }
    const FakeServer::Script script = plugin.control->script();
    IPtr<IAudioProcessor> processor = queryAs<IAudioProcessor>(plugin.plugin.component());
    VstIEffectInterface* effect = plugin.control->effect(0);
    process_block::Block block(512, 16, 8, 32, 50012000);
    std::int64_t calls = 0;
    double total = 0;
    for (auto _ : state)
    {
        // Off the clock: the fake's records emptied, the block's values changed, the editor's notes queued.
        plugin.control->reset();
        plugin.control->setScript(script);
        block.clearOutput();
        block.setValues((calls % 50) / 100.0, int16(calls % 64));
        for (int n = 0; n < 4; ++n)
        {
            const std::uint8_t note[3] = {0x90, std::uint8_t(60 + n), 0x40};
            effect->writeMidi(note, 3);
        }
        const Clock::time_point start = Clock::now();
        processor->process(block.data);
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        ++calls;
        // As in a host, where a block lasts 10.67 ms, the forwarding thread (which drains every 5 ms) has
        // passed the block's 48 events on before the next block comes.
        while (plugin.control->calls().size() < 48)
            std::this_thread::yield();
    }
    state.counters["share_of_block"] = calls > 0 ? total / double(calls) / kBlockSeconds : 0;
}
// Each block waits for the forwarding thread off the clock: a fixed count keeps the run short.
BENCHMARK(ProcessBlock48k512)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

void LoadAndUnloadTheBundle(benchmark::State& state)
{
    ensureApplication();
    IPtr<TestHost::Host> host = TestHost::Host::create();
    for (auto _ : state)
    {
        TestHost::PluginInstance plugin(*host);
        if (!plugin.load(Platform::Paths::pluginBundle()))
        {
            state.SkipWithError(plugin.error().c_str());
            break;
        }
        plugin.unload();
    }
}
BENCHMARK(LoadAndUnloadTheBundle)->Unit(benchmark::kMicrosecond);

// The bundle kept loaded (as a host keeps it for its next instance) against the fake server.
class LoadedBundle
{
public:
    LoadedBundle() : m_control(m_root.control()), m_host(TestHost::Host::create()), m_loaded(*m_host)
    {
        m_ready = m_control && m_loaded.load(Platform::Paths::pluginBundle());
    }
    bool ready() const { return m_ready; }

    // A new instance of the bundle, the fake's records emptied and every parameter's range scripted.
    std::unique_ptr<TestHost::PluginInstance> instance()
    {
        m_control->reset();
        m_control->setScript(m_script);
        auto plugin = std::make_unique<TestHost::PluginInstance>(*m_host);
        plugin->load(Platform::Paths::pluginBundle());
        return plugin;
    }

private:
    TestHost::FakeServerRoot m_root;
    FakeServer::IControl* m_control;
    IPtr<TestHost::Host> m_host;
    TestHost::PluginInstance m_loaded;
    const FakeServer::Script m_script = fullScript();
    bool m_ready = false;
};

// Times one step of a new instance per iteration, after `before` (off the clock); both answer success.
void timeInstanceStep(benchmark::State& state, bool (*before)(TestHost::PluginInstance&),
                      bool (*step)(TestHost::PluginInstance&))
{
    ensureApplication();
    LoadedBundle bundle;
    if (!bundle.ready())
    {
        state.SkipWithError("the plug-in or the fake server cannot be loaded");
        return;
    }
    for (auto _ : state)
    {
        std::unique_ptr<TestHost::PluginInstance> plugin = bundle.instance();
        bool done = before(*plugin);
        const Clock::time_point start = Clock::now();
        done = done && step(*plugin);
        state.SetIterationTime(seconds(Clock::now() - start));
        if (!done)
        {
            state.SkipWithError(plugin->error().c_str());
            break;
        }
    }
}

// Creating component and controller: the controller's initialize obtains the server and makes the 225
// parameters with their observers.
void InitializeWith225Observers(benchmark::State& state)
{
    timeInstanceStep(
        state, [](TestHost::PluginInstance&) { return true; },
        [](TestHost::PluginInstance& plugin) { return plugin.create(); });
}
BENCHMARK(InitializeWith225Observers)->UseManualTime()->Unit(benchmark::kMillisecond);

// Connecting controller and processor: the connection messages, the refresh of the 225 parameters from the
// server and the server's notifier.
void ConnectControllerAndProcessor(benchmark::State& state)
{
    timeInstanceStep(
        state, [](TestHost::PluginInstance& plugin) { return plugin.create(); },
        [](TestHost::PluginInstance& plugin) { return plugin.connect(); });
}
BENCHMARK(ConnectControllerAndProcessor)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
