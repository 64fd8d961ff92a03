// Start-up cost of the live parameter models and the cost of turning a voice into a drum voice.
#include <benchmark/benchmark.h>

#include <memory>

#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EventPortManager.h"
#include "modelsrv/ModelParameters.h"

namespace
{

// Measures two costs with Google Benchmark: building and initialising the whole set of live
// parameter models, and re-initialising one voice with the drum argument. Both benchmarks hang
// counting updaters on the leaf arrays of the model trees, so that each update call a model makes
// adds one to a shared local counter. The updaters must be attached before the initialise calls,
// or those updates would be missed. The total is then reported as an average per iteration.
template <typename T> class CountingUpdater : public ModelSrv::ModelUpdater<T>
{
public:
    explicit CountingUpdater(long& counter) : counter_(counter) {}
    void update(ModelSrv::ModelPart*, const T&, unsigned short) override { ++counter_; }

private:
    long& counter_;
};

// Subscribes one updater to every leaf array of a tree, as the message layer does at start-up.
void attachUpdaters(ModelSrv::ModelPart& part, long& counter)
{
    // The leaf types are tried first and return at once; a part that is neither a leaf array nor a
    // node is left without an updater.
    if (auto* leaves8 = dynamic_cast<ModelSrv::ModelParameters<unsigned char>*>(&part))
    {
        (void)leaves8->subscribe(new CountingUpdater<unsigned char>(counter), false);
        return;
    }
    if (auto* leaves16 = dynamic_cast<ModelSrv::ModelParameters<unsigned short>*>(&part))
    {
        (void)leaves16->subscribe(new CountingUpdater<unsigned short>(counter), false);
        return;
    }
    if (auto* node = dynamic_cast<ModelSrv::ModelNode*>(&part))
    {
        for (ModelSrv::ModelPart* child : node->getChildren())
        {
            attachUpdaters(*child, counter);
        }
    }
}

void BM_StartUpLiveModels(benchmark::State& state)
{
    // Declared outside the loop because the updaters keep a reference to it and the total runs on
    // across iterations.
    long updates = 0;
    for (auto _ : state)
    {
        // Built anew in each iteration, so construction and teardown are timed too. Declared
        // before the models that take its address, it is destroyed after them.
        EvtSrv::EventPortManager manager;
        CMA::MultiParameterModel multi(&manager, CMA::MultiModelSpec{16, 2, 2});
        (void)multi.startAsLocalServer("Model_MultiParameter", false);
        multi.insertionSwitchAllOff();

        CMA::VoiceParameterModelMap voices(&manager, CMA::VoiceModelSpec{16, 2, 73}, true);
        voices.startAsLocalServer(CMA::voiceParameterModelsName, false);
        auto* metronome = new CMA::VoiceParameterModel(&manager, 16, CMA::VoiceModelSpec{1, 2, 1});
        (void)metronome->startAsLocalServer("Model_MetronomeParameter", false);
        (void)voices.insertPart(16, metronome);

        CMA::AdditionalParameterModel additional(&manager);
        (void)additional.startAsLocalServer("Model_AdditionalParameter", false);
        CMA::SystemParameterModel system(&manager, CMA::SystemModelSpec{0, 2, 2, 8, 3});
        (void)system.startAsLocalServer("Model_SystemParameter", false);

        attachUpdaters(multi, updates);
        attachUpdaters(additional, updates);
        attachUpdaters(system, updates);
        // The bound is inclusive: parts 0 to 15 plus the metronome inserted at 16, 17 in all.
        for (unsigned short part = 0; part <= 16; ++part)
        {
            attachUpdaters(*voices.parts(part), updates);
        }

        multi.initialize(true);
        additional.initialize(false);
        system.initialize(true);
        for (unsigned short part = 0; part <= 16; ++part)
        {
            voices.parts(part)->initialize(0, true);
        }
        benchmark::DoNotOptimize(updates);
    }
    // kAvgIterations divides the running total by the iteration count: 1500 updates over 3
    // iterations show as 500.
    state.counters["updates/iteration"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartUpLiveModels)->Unit(benchmark::kMillisecond);

void BM_DrumInitialize(benchmark::State& state)
{
    // Set up once outside the loop, so only the initialise call is timed.
    EvtSrv::EventPortManager manager;
    CMA::VoiceParameterModel voice(&manager, 0, CMA::VoiceModelSpec{1, 2, 73});
    (void)voice.startAsLocalServer("", false);
    long updates = 0;
    attachUpdaters(voice, updates);
    for (auto _ : state)
    {
        voice.initialize(1, true);
        benchmark::DoNotOptimize(updates);
    }
    state.counters["updates/iteration"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrumInitialize)->Unit(benchmark::kMicrosecond);

} // namespace
