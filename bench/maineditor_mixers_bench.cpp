// The six mixers of the main window, as its start-up meets them.
//
// BM_SixMixersConstruct: the six mixers made in the main window in the window's order (small multi, large
// multi, small voice, large voice, small audio-input, large audio-input), with their forms, the 32 part
// strips of the two multi mixers, the two audio-input strips, their select buttons, click zones and filters.
// Counters: construct_ms for all six; frame_ratio, its share of a 60 Hz frame (16.7 ms).
//
// BM_SixMixersInitialize: the six bound to the product memory API offline in the window's order of
// initialisation (every widget of each tree, the notifiers of the strips and mixers, the voice displays, the
// three effect-type lists of each large mixer). Counters: initialize_ms for all six; frame_ratio.
//
// BM_OneMixerConstruct<...>: one mixer made alone (the small multi mixer and the three large mixers), to
// show where the six's time goes. Counters: construct_ms; frame_ratio.
//
// BM_LargeStripsRefresh: refresh() of the large multi mixer, which reads the voice display of its 16 strips
// again (category, bank, program number, voice name). Counters: refresh_ms; frame_ratio.
//
// The counter "mixers" says how many mixers a run covered.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <vector>

#include "ConsoleBenchSupport.h"
#include "MainWindowBenchSupport.h"
#include "SharedRig.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerADzNetL.h"
#include "mixer/MixerADzNetS.h"
#include "mixer/MixerFamily.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerVoiceL.h"
#include "mixer/MixerVoiceS.h"
#include "r7q/R7QIMemAPI.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_mixers_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;

using MainWindowBench::WindowSetup;

// The six mixers, made in the window's order of construction.
struct Mixers
{
    explicit Mixers(MainEditorIEditorExtensions* window)
        : partS(new MixerPartS(window, window)), partL(new MixerPartL(window, window)),
          voiceS(new MixerVoiceS(window, window)), voiceL(new MixerVoiceL(window, window)),
          adS(new MixerADzNetS(window, window)), adL(new MixerADzNetL(window, window))
    {
    }
    ~Mixers()
    {
        for (IMixerFamily* mixer : all())
            delete mixer->mixerWidget();
        QCoreApplication::processEvents();
    }
    // In the window's order of initialisation.
    std::vector<IMixerFamily*> all() const
    {
        std::vector<IMixerFamily*> mixers{partS};
        mixers.push_back(partL);
        for (IMixerFamily* mixer : std::vector<IMixerFamily*>{adS, adL, voiceS, voiceL})
            mixers.push_back(mixer);
        return mixers;
    }
    void initialize(R7QIMemAPI* api) const
    {
        for (IMixerFamily* mixer : all())
            mixer->initialize(api);
    }

    MixerPartS* partS;
    MixerPartL* partL;
    MixerVoiceS* voiceS;
    MixerVoiceL* voiceL;
    MixerADzNetS* adS;
    MixerADzNetL* adL;
};

void report(benchmark::State& state, double seconds, const char* name, size_t mixers)
{
    if (state.iterations() == 0)
        return;
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters[name] = each * 1e3;
    state.counters["frame_ratio"] = each / kFrameSeconds;
    state.counters["mixers"] = static_cast<double>(mixers);
}

void BM_SixMixersConstruct(benchmark::State& state)
{
    WindowSetup& setup = sharedRig<WindowSetup>();
    if (!setup.window)
    {
        state.SkipWithError("no memory API");
        return;
    }
    // The first mixers load the fonts and skin images that every later one shares: made once before timing
    // (not in the smoke run, whose figures are not read).
    if (!smokeRun())
        std::make_unique<Mixers>(setup.window.get()).reset();
    double seconds = 0;
    size_t count = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto mixers = std::make_unique<Mixers>(setup.window.get());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        count = mixers->all().size();
        mixers.reset();
        state.ResumeTiming();
    }
    report(state, seconds, "construct_ms", count);
}
BENCHMARK(BM_SixMixersConstruct)->Unit(benchmark::kMillisecond);

void BM_SixMixersInitialize(benchmark::State& state)
{
    WindowSetup& setup = sharedRig<WindowSetup>();
    if (!setup.window)
    {
        state.SkipWithError("no memory API");
        return;
    }
    double seconds = 0;
    size_t count = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto mixers = std::make_unique<Mixers>(setup.window.get());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        mixers->initialize(setup.process.api());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        count = mixers->all().size();
        mixers.reset();
        state.ResumeTiming();
    }
    report(state, seconds, "initialize_ms", count);
}
BENCHMARK(BM_SixMixersInitialize)->Unit(benchmark::kMillisecond);

// One mixer made alone (after one untimed, left out in the smoke run), to show where the six's time goes.
template <class Mixer> void BM_OneMixerConstruct(benchmark::State& state)
{
    WindowSetup& setup = sharedRig<WindowSetup>();
    if (!setup.window)
    {
        state.SkipWithError("no memory API");
        return;
    }
    if (!smokeRun())
        delete new Mixer(setup.window.get(), setup.window.get());
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto* mixer = new Mixer(setup.window.get(), setup.window.get());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        delete mixer;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, seconds, "construct_ms", 1);
}
BENCHMARK_TEMPLATE(BM_OneMixerConstruct, MixerPartS)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_OneMixerConstruct, MixerPartL)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_OneMixerConstruct, MixerVoiceL)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_OneMixerConstruct, MixerADzNetL)->Unit(benchmark::kMillisecond);

void BM_LargeStripsRefresh(benchmark::State& state)
{
    WindowSetup& setup = sharedRig<WindowSetup>();
    if (!setup.window)
    {
        state.SkipWithError("no memory API");
        return;
    }
    MixerPartL mixer(setup.window.get(), setup.window.get());
    mixer.initialize(setup.process.api());
    QCoreApplication::processEvents();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        mixer.refresh();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds, "refresh_ms", 1);
}
BENCHMARK(BM_LargeStripsRefresh)->Unit(benchmark::kMillisecond);

} // namespace maineditor_mixers_bench

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
