// Edit road and whole-tree serialisation of the model framework.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelParameters.h"
#include "modelsrv/ModelRoot.h"
#include "modelsrv/ModelUpdater.h"

namespace
{

using namespace ModelSrv;

// A plain table: count parameters of 0..127, no names, no types.
class TableSpec : public ParameterSpecInterface<unsigned char>
{
public:
    // The count is all that varies between specs; parameterSum() answers it, while the
    // per-parameter answers below ignore the index they are given.
    explicit TableSpec(unsigned short n) : count(n) {}
    void init(ModelParameters<unsigned char>*) override {}
    // The table has one fixed layout: this answers false, no parameter is a trigger and the type
    // counts are 0.
    bool changeType(unsigned char&, unsigned short, ModelParameters<unsigned char>*) override
    {
        return false;
    }
    unsigned short changeTypeParameterSum() override { return 0; }
    bool isChangeTypeTriggerParameter(unsigned short) override { return false; }
    void enableInitAtChangeType(bool) override {}
    unsigned int currentType() override { return 0; }
    unsigned int typeSum() override { return 0; }
    const char* typeName(unsigned short, unsigned char) override { return ""; }
    unsigned int currentInitial() override { return 0; }
    unsigned int initialSum() override { return 0; }
    const char* initialName(unsigned short, unsigned char) override { return ""; }
    unsigned short parameterSum() override { return count; }
    const char* parameterName(unsigned short, unsigned char) override { return "p"; }
    // The four limits must agree: minimum 0 and maximum 127 give 128 values, and the initial value
    // 64 lies inside them.
    unsigned int sum(unsigned short) override { return 128; }
    unsigned char initial(unsigned short) override { return 64; }
    unsigned char maximum(unsigned short) override { return 127; }
    unsigned char minimum(unsigned short) override { return 0; }
    unsigned char center(unsigned short) override { return 64; }
    bool isNeedConvertName(unsigned short) override { return false; }
    const char* nameFromIndex(unsigned short, unsigned char, unsigned char, unsigned int) override
    {
        return nullptr;
    }
    const char* nameFromValue(unsigned short, unsigned char, unsigned char, const unsigned char&) override
    {
        return nullptr;
    }
    bool isEnableUpdate(unsigned short) override { return true; }
    // Index and value are the same number because the range starts at 0 and rises by 1: value 64
    // has index 64, and valueFromIndex turns it back into 64.
    unsigned int indexFromValue(unsigned short, const unsigned char& v) override { return v; }
    unsigned char valueFromIndex(unsigned short, unsigned int p) override
    {
        return static_cast<unsigned char>(p);
    }

private:
    unsigned short count;
};

class CountingUpdater : public ModelUpdater<unsigned char>
{
public:
    // Does as little as it can, so the time measured is mostly the model's own. The sum uses each
    // value, and the benchmark reads it afterwards so that the additions cannot be dropped.
    void update(ModelPart*, const unsigned char& value, unsigned short) override
    {
        sum += value;
        ++calls;
    }
    unsigned long sum = 0;
    unsigned long calls = 0;
};

// One parameter block of 128 values per node, like a part of the instrument's memory.
class BlockNode : public ModelNode
{
public:
    // The spec comes by reference and one object serves all the nodes of a tree, so it has to
    // outlive them.
    BlockNode(ModelPart* parent, const char* name, TableSpec& spec)
        : ModelNode(parent, name), block(spec, this, "param8")
    {
    }
    ModelParameters<unsigned char> block;
};

class BenchRoot : public ModelRoot
{
public:
    // The spec member is ready before the body runs and hands it to the nodes. With 128 parameters
    // a node, 64 nodes make 8192 parameters and 256 make 32,768.
    BenchRoot(EvtSrv::EventPortManager* manager, int nodes) : ModelRoot(manager), spec(128)
    {
        for (int i = 0; i < nodes; ++i)
            children_.push_back(std::make_unique<BlockNode>(this, nullptr, spec));
    }
    ~BenchRoot() override
    {
        // Takes the nodes down last to first while the root and the spec still exist; the vector's
        // own destructor promises no such order.
        while (!children_.empty())
            children_.pop_back();
    }
    // Declared before children_, so it is built before the nodes and destroyed after them.
    TableSpec spec;
    std::vector<std::unique_ptr<BlockNode>> children_;
};

EvtSrv::EventPortManager& manager()
{
    // The lambda runs once, at the first call, and sets the variables before the manager is
    // constructed. The last argument 0 of setenv leaves a value already in the environment alone.
    static EvtSrv::EventPortManager* instance = []
    {
        ::setenv("EVTSRV_STOP_FIFO", "0", 0);
        ::setenv("EVTSRV_STOP_SOCKET", "0", 0);
        ::setenv("EVTSRV_STOP_THREAD", "0", 0);
        return new EvtSrv::EventPortManager(EvtSrv::ConBehave_Default);
    }();
    return *instance;
}

// The edit road: every knob movement stores one parameter and runs its updater. Each visit of a
// parameter stores a value other than the one it holds (the k-th pass over the block adds k), so
// every set is a change and reaches the updater; the counter "updated" shows the share that did.
void BM_ParameterSetWithOneUpdater(benchmark::State& state)
{
    BenchRoot root(&manager(), 4);
    root.startAsLocalServer("Bench_Edit", false);
    ModelParameters<unsigned char>& block = root.children_[2]->block;
    auto* updater = new CountingUpdater;
    block.subscribe(updater, false);
    // Taken after subscribing, so a call made by the subscription itself would not count as an
    // update.
    const unsigned long before = updater->calls;
    unsigned int i = 0;
    for (auto _ : state)
    {
        const unsigned int index = i % 128;
        // At i = 2 parameter 2 gets 2 + 0 + 1 = 3; one pass later, at i = 130, it gets 2 + 1 + 1 =
        // 4. The mask keeps the range: parameter 127 gets 128 & 0x7F = 0 in the first pass.
        const unsigned char value = static_cast<unsigned char>((index + i / 128 + 1) & 0x7F);
        benchmark::DoNotOptimize(block.set(value, static_cast<unsigned short>(index), false));
        ++i;
    }
    benchmark::DoNotOptimize(updater->sum);
    state.SetItemsProcessed(state.iterations());
    // The share is 1.0 when each set ran the updater once; the maximum with 1 avoids a division by
    // zero.
    state.counters["updated"] = static_cast<double>(updater->calls - before) /
                                static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ParameterSetWithOneUpdater);

void BM_SerializePayloadOfALargeRoot(benchmark::State& state)
{
    BenchRoot root(&manager(), static_cast<int>(state.range(0)));
    root.startAsLocalServer("Bench_Payload", false);
    EvtSrv::MemoryHolder holder(64 * 1024);
    for (auto _ : state)
    {
        // Empties the one holder before each pass, so that the size read after the loop is that of
        // a single save.
        holder.clear();
        benchmark::DoNotOptimize(root.save(holder));
    }
    // The tree does not change between passes, so the last payload's size stands for them all.
    state.SetBytesProcessed(static_cast<long>(state.iterations()) * holder.getPayloadSize());
}
BENCHMARK(BM_SerializePayloadOfALargeRoot)->Arg(64)->Arg(256);

void BM_DeserializePayloadOfALargeRoot(benchmark::State& state)
{
    BenchRoot root(&manager(), static_cast<int>(state.range(0)));
    root.startAsLocalServer("Bench_PayloadIn", false);
    EvtSrv::MemoryHolder holder(64 * 1024);
    // Filled once, outside the timed loop, from the same root that loads it, so payload and tree
    // have the same shape.
    root.save(holder);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(root.load(holder, true));
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations()) * holder.getPayloadSize());
}
BENCHMARK(BM_DeserializePayloadOfALargeRoot)->Arg(64);

void BM_SerializeTextOfALargeRoot(benchmark::State& state)
{
    BenchRoot root(&manager(), static_cast<int>(state.range(0)));
    root.startAsLocalServer("Bench_Text", false);
    std::size_t size = 0;
    for (auto _ : state)
    {
        // A new stream for each pass starts empty; building it and copying its text out to measure
        // the size are part of the time.
        std::ostringstream out;
        benchmark::DoNotOptimize(root.save(out));
        size = out.str().size();
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * size));
}
BENCHMARK(BM_SerializeTextOfALargeRoot)->Arg(64)->Arg(256);

} // namespace
