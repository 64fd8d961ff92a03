// One effect retype: the LSB write of an insertion block with its forced writes of Type, Category,
// Preset and the 16 template parameters and the initialise event, with a counting updater attached
// (the road every received or edited effect type takes).

#include <benchmark/benchmark.h>

#include "cma/CustomModelRoot.h"
#include "cma/EffectNode.h"
#include "evtsrv/EventPortManager.h"
#include "modelsrv/ModelUpdater.h"

namespace
{

class CountingUpdater : public ModelSrv::ModelUpdater<unsigned short>
{
public:
    explicit CountingUpdater(long& target) : count(target) {}
    void update(ModelSrv::ModelPart*, const unsigned short&, unsigned short) override { ++count; }
    void initialize(ModelSrv::ModelPart*) override { ++count; }

private:
    long& count;
};

class BlockModel : public CMA::CustomModelRoot
{
public:
    explicit BlockModel(EvtSrv::EventPortManager* manager)
        : CMA::CustomModelRoot(manager), block(this, "block")
    {
    }
    ~BlockModel() override { stop(true); }
    CMA::BlockNode block;
};

void EffectRetype(benchmark::State& state)
{
    EvtSrv::EventPortManager manager;
    BlockModel model(&manager);
    if (model.startAsLocalServer("", true) != ModelSrv::ModelRes_Success)
    {
        state.SkipWithError("the model could not be started");
        return;
    }
    long updates = 0;
    model.block.param16.subscribe(new CountingUpdater(updates), false);
    model.block.initialize(true);
    (void)model.block.param16.set(0x01, CMA::EffectLeaf_Msb, false);

    // Alternate between two reverbs with the same MSB so that every LSB write retypes the block.
    unsigned short lsb = 0x02;
    for (auto _ : state)
    {
        lsb = lsb == 0x02 ? 0x12 : 0x02;
        benchmark::DoNotOptimize(model.block.param16.set(lsb, CMA::EffectLeaf_Lsb, false));
    }
    state.counters["updates/retype"] = benchmark::Counter(
        static_cast<double>(updates) / static_cast<double>(state.iterations() ? state.iterations() : 1));
}
BENCHMARK(EffectRetype);

} // namespace
