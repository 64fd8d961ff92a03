// The mixer panel as the user meets it.
//
// BM_NoteLampFromWorker: 10,000 note-ons and 10,000 note-offs reach one select button's lamp from a worker
// thread, as the MIDI receive thread delivers them (each on and off alternating, so every call moves the lamp
// or its fade timer; the timer's start and stop are posted to the GUI thread, which runs them after the
// timing). Counters: call_ns, per setNoteOn; wire_ratio, its time against the wire time of one 3-byte note
// message at 4096 bytes per 100 ms (how long the instrument needs to send it).
//
// BM_MultiMixerConstruct and BM_MultiMixerInitialize: the small multi mixer made in the main window (its
// form, 16 strips, 34 select buttons, 32 click zones and the filters), and bound to the product memory API
// offline (every widget of its tree, 16 strips with six notifiers each and the mixer's own five). Counters:
// ms per construction or initialisation; frame_ratio, its share of a 60 Hz frame.
//
// BM_VoiceMixerConstruct and BM_VoiceMixerInitialize, BM_ADzNetMixerConstruct and BM_ADzNetMixerInitialize:
// the same for the small voice mixer (two rows, two select buttons, four filters; seven notifiers and the
// voice display) and the small audio-input mixer (the common row and one strip, two select buttons, four
// filters; the strip bound to the audio-input part and one notifier).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFrame>

#include <chrono>
#include <memory>
#include <thread>

#include "ConsoleBenchSupport.h"
#include "MainWindowBenchSupport.h"
#include "SharedRig.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerADzNetS.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerPartSelect.h"
#include "mixer/MixerVoiceS.h"
#include "r7q/R7QIMemAPI.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_mixer_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kWireBytesPerSecond = 4096.0 / 0.1;
constexpr int kNotes = 10000;
constexpr double kNoteBytes = 3;

void BM_NoteLampFromWorker(benchmark::State& state)
{
    ConsoleBench::EditorProcess process(false);
    QFrame parent;
    parent.resize(805, 522);
    auto* button = new CMixerPartSelect(&parent, nullptr, QStringLiteral("1"),
                                        QStringLiteral(":/img/mixer/frul_nsw_mixr_select_s.png"), 3, 76);
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::thread worker(
            [button]
            {
                for (int note = 0; note < kNotes; ++note)
                {
                    button->setNoteOn(true);
                    button->setNoteOn(false);
                }
            });
        worker.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
    {
        const double each = seconds / static_cast<double>(state.iterations()) / (2.0 * kNotes);
        state.counters["call_ns"] = each * 1e9;
        state.counters["wire_ratio"] = each / (kNoteBytes / kWireBytesPerSecond);
    }
}
BENCHMARK(BM_NoteLampFromWorker)->Unit(benchmark::kMillisecond);

using MainWindowBench::WindowSetup;

// The construction of one small mixer in the main window, timed alone.
template <class Mixer> void constructSmallMixer(benchmark::State& state)
{
    WindowSetup& setup = sharedRig<WindowSetup>();
    if (!setup.window)
    {
        state.SkipWithError("no memory API");
        return;
    }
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
    if (state.iterations() > 0)
    {
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["construct_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
    }
}

// The initialisation of one small mixer with the memory API, timed alone.
template <class Mixer> void initializeSmallMixer(benchmark::State& state)
{
    WindowSetup& setup = sharedRig<WindowSetup>();
    if (!setup.window)
    {
        state.SkipWithError("no memory API");
        return;
    }
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* mixer = new Mixer(setup.window.get(), setup.window.get());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        mixer->initialize(setup.process.api());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        delete mixer;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
    {
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["initialize_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
    }
}

void BM_MultiMixerConstruct(benchmark::State& state)
{
    constructSmallMixer<MixerPartS>(state);
}
BENCHMARK(BM_MultiMixerConstruct)->Unit(benchmark::kMillisecond);

void BM_MultiMixerInitialize(benchmark::State& state)
{
    initializeSmallMixer<MixerPartS>(state);
}
BENCHMARK(BM_MultiMixerInitialize)->Unit(benchmark::kMillisecond);

void BM_VoiceMixerConstruct(benchmark::State& state)
{
    constructSmallMixer<MixerVoiceS>(state);
}
BENCHMARK(BM_VoiceMixerConstruct)->Unit(benchmark::kMillisecond);

void BM_VoiceMixerInitialize(benchmark::State& state)
{
    initializeSmallMixer<MixerVoiceS>(state);
}
BENCHMARK(BM_VoiceMixerInitialize)->Unit(benchmark::kMillisecond);

void BM_ADzNetMixerConstruct(benchmark::State& state)
{
    constructSmallMixer<MixerADzNetS>(state);
}
BENCHMARK(BM_ADzNetMixerConstruct)->Unit(benchmark::kMillisecond);

void BM_ADzNetMixerInitialize(benchmark::State& state)
{
    initializeSmallMixer<MixerADzNetS>(state);
}
BENCHMARK(BM_ADzNetMixerInitialize)->Unit(benchmark::kMillisecond);

} // namespace maineditor_mixer_bench

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
