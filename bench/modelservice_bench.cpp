// The memory API over model trees under a bulk: every leaf of a large tree changes once on a receive worker,
// and the GUI thread commits the batch; and one edit on the GUI thread with its delivery to a bound widget.
// The wire time counter is what the same changes take on the MIDI wire as bulk data (one byte per
// parameter, 4096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "evtsrv/EventPortManager.h"
#include "memapi/MemProxy.h"
#include "modelservice/ModelServiceAssistant.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "modelservice/ModelServiceQObject.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelRoot.h"
#include "platform/appserver/AppServer.h"

namespace
{

constexpr int kBlocks = 73;
constexpr unsigned short kParams = 137;

class BenchAssistant : public ModelServiceAssistant
{
public:
    using ModelServiceAssistant::ModelServiceAssistant;
    void initialize() override {}
};

class BenchMemAPI : public ModelServiceIMemAPI
{
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int MAPI_incDecMode() const override { return 0; }
    using StdIMemAPI::setQself;
};

using Block = ModelSrv::ModelLeaves<unsigned char, kParams>;

// A tree of parts x 73 blocks x 137 parameters, every leaf mapped to (block, param, part).
struct BulkSetup
{
    explicit BulkSetup(int parts)
    {
        ::setenv("EVTSRV_STOP_FIFO", "0", 0);
        ::setenv("EVTSRV_STOP_SOCKET", "0", 0);
        ::setenv("EVTSRV_STOP_THREAD", "0", 0);
        server = CAppServer::Instance();
        manager = std::make_unique<EvtSrv::EventPortManager>(EvtSrv::ConBehave_Default);
        root = std::make_unique<ModelSrv::ModelRoot>(manager.get());
        for (int i = 0; i < parts * kBlocks; ++i)
            blocks.push_back(std::make_unique<Block>(root.get(), "block"));
        root->startAsLocalServer("Model_ServiceBench", true);
        api.initialize();
        api.setAssistant(new BenchAssistant(&api));
        api.setQself(new ModelServiceQObject(&api));
        std::vector<std::string> params;
        for (unsigned short p = 0; p < kParams; ++p)
            params.push_back("kParam" + std::to_string(p));
        for (int part = 0; part < parts; ++part)
        {
            for (int b = 0; b < kBlocks; ++b)
            {
                const std::string block = "kBlock" + std::to_string(b);
                for (unsigned short p = 0; p < kParams; ++p)
                    addAssistantMap(&api, block.c_str(), params[p].c_str(), b, p, part,
                                    blocks[static_cast<std::size_t>(part * kBlocks + b)].get(), p);
            }
        }
    }
    ~BulkSetup()
    {
        api.MAPI_closingDown(true);
        api.terminate();
        blocks.clear();
        root.reset();
        manager.reset();
        server->release();
    }

    CAppServer* server;
    std::unique_ptr<EvtSrv::EventPortManager> manager;
    std::unique_ptr<ModelSrv::ModelRoot> root;
    std::vector<std::unique_ptr<Block>> blocks;
    BenchMemAPI api;
};

void BM_BulkReceiveAndCommit(benchmark::State& state)
{
    const int parts = static_cast<int>(state.range(0));
    BulkSetup setup(parts);
    unsigned char value = 0;
    for (auto _ : state)
    {
        ++value;
        std::thread worker(
            [&]
            {
                for (auto& block : setup.blocks)
                {
                    for (unsigned short p = 0; p < kParams; ++p)
                        block->set(value, p, false);
                }
            });
        worker.join();
        while (setup.api.pendingUpdateCount() > 0)
            QCoreApplication::processEvents();
    }
    const double leaves = static_cast<double>(parts) * kBlocks * kParams;
    state.SetComplexityN(static_cast<benchmark::IterationCount>(leaves));
    state.counters["leaves"] = leaves;
    state.counters["wire_ms"] = leaves / 4096.0 * 100.0;
}
BENCHMARK(BM_BulkReceiveAndCommit)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A bound widget's proxy: counts the changes it hears.
class Probe : public QObject, public TMemProxy
{
    Q_OBJECT

public:
    int connectMemAPI() override
    {
        if (m_memAPI)
            m_memAPI->MAPI_registerObserver(this, observerId(), nullptr);
        return 0;
    }
    int heard = 0;

public slots:
    int process(const Q_UINT8*, int, Q_UINT32) override
    {
        ++heard;
        return 0;
    }
};

void BM_GuiWriteWithDelivery(benchmark::State& state)
{
    BulkSetup setup(1);
    Probe probe;
    probe.setMemAPI(&setup.api);
    probe.element = 5;
    probe.param = 7;
    probe.channel = 0;
    probe.connectMemAPI();
    int value = 0;
    for (auto _ : state)
    {
        value = (value + 1) & 0x7F;
        setup.api.MAPI_setIndParam(5, 7, 0, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    }
    if (probe.heard != static_cast<int>(state.iterations()))
        state.SkipWithError("a write was not delivered");
    // One parameter change message of about 10 bytes on the wire.
    state.counters["wire_ms"] = 10.0 / 4096.0 * 100.0;
}
BENCHMARK(BM_GuiWriteWithDelivery)->Unit(benchmark::kMicrosecond);

} // namespace

#include "modelservice_bench.moc"
