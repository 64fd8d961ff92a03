// What a host and its user wait on with the plug-in, on the test host against the fake editor server:
//  - process at 48 kHz with blocks of 512 frames (16 parameter queues of 8 points, 32 notes, 4 notes of the
//    editor waiting for the output bus), against the block's real-time budget of 10.67 ms;
//  - loading the bundle, the controller's initialize with its 225 parameters and observers (every
//    parameter with a range of 0 to 127, so 128 display texts each), and connecting controller and processor.
// No bytes reach the instrument on these roads, so no MIDI wire time is compared.
//  - the preset creator's map form writing the user banks as preset files: 384 normal user voices of 1676
//    bytes and 32 drum user voices of 11296 bytes, against the wire time of the same 1,005,056 bytes.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "BenchSupport.h"
#include "PluginTestSupport.h"
#include "ProcessBlock.h"
#include "platform/testsupport/Environment.h"
#include "vstplugin/VstR7qPresetCreater.h"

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
BENCHMARK(ProcessBlock48k512)->UseManualTime()->Iterations(roundsOf(1000))->Unit(benchmark::kMicrosecond);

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

namespace creator_bench
{

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int kNormalUserVoices = 128;
constexpr std::size_t kNormalBlock = 1676;
constexpr int kDrumUserVoices = 32;
constexpr std::size_t kDrumBlock = 11296;

// The map form over the first three normal user banks (384 voices) and the drum user bank's 32, written
// anew (overwriting) on every iteration into a temporary preset folder.
void PresetCreatorMapOf416UserVoices(benchmark::State& state)
{
    ensureApplication();
    char pattern[] = "/tmp/tarnlow-bench-home-XXXXXX";
    if (!::mkdtemp(pattern))
    {
        state.SkipWithError("no temporary home");
        return;
    }
    const std::string home = pattern;
    TestSupport::ScopedEnvironment homeVariable("HOME", home);
    TestHost::FakeServerRoot root;
    FakeServer::IControl* control = root.control();
    void* library = dlopen(Platform::Paths::serverLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
    auto make = library ? reinterpret_cast<GetVSTEditorConnectObjectFunction>(
                              dlsym(library, kGetVSTEditorConnectObjectName))
                        : nullptr;
    VstIEditorConnect* server = nullptr;
    if (make)
        make(&server);
    if (!control || !server)
    {
        state.SkipWithError("the fake server cannot be loaded");
        if (library)
            dlclose(library);
        std::filesystem::remove_all(home);
        return;
    }

    FakeServer::Script script;
    script.categoryNames = {{5, "Strings"}, {12, "Drum / Percussion"}};
    script.subCategoryNames = {{{5, 0}, "Solo"}, {{12, 0}, "Drums"}};
    VstR7qPresetCreater::VoiceTexts texts;
    std::size_t bytes = 0;
    char name[32];
    for (int bank = VoiceBank::kNormalUser1; bank <= VoiceBank::kNormalUser3; ++bank)
        for (int number = 0; number < kNormalUserVoices; ++number)
        {
            std::snprintf(name, sizeof name, "80:Cello %d-%03d", bank, number);
            texts[VoiceBank::Bank(bank)][number] = name;
            script.voiceData[{bank, number}] = VstByteBlock(kNormalBlock, std::uint8_t(number));
            bytes += kNormalBlock;
        }
    for (int number = 0; number < kDrumUserVoices; ++number)
    {
        std::snprintf(name, sizeof name, "192:Kit %02d", number);
        texts[VoiceBank::kDrumUser][number] = name;
        script.voiceData[{VoiceBank::kDrumUser, number}] = VstByteBlock(kDrumBlock, std::uint8_t(number));
        bytes += kDrumBlock;
    }
    control->setScript(script);

    VstR7qPresetCreater creator(*server);
    for (auto _ : state)
    {
        creator.setVoiceDataInfo(texts, VstR7qPresetCreater::kUserBanks, VstR7qPresetCreater::kUserDir,
                                 nullptr, true);
        state.PauseTiming();
        control->reset();
        control->setScript(script);
        state.ResumeTiming();
    }
    state.counters["voices"] = double(kNormalUserVoices * 3 + kDrumUserVoices);
    state.counters["wire_seconds"] = wireSeconds(double(bytes));
    state.counters["ratio_to_wire"] =
        benchmark::Counter(double(state.iterations()) * wireSeconds(double(bytes)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    server->release();
    dlclose(library);
    std::filesystem::remove_all(home);
}
// Real time: each file is synced to the disk before it replaces the old one.
BENCHMARK(PresetCreatorMapOf416UserVoices)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace creator_bench
