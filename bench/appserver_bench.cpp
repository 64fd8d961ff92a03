// Calls carried to the GUI thread: 10,000 marshalled calls posted by a worker and run by the GUI thread's
// loop.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <thread>

#include "platform/appserver/AppServer.h"

namespace
{

constexpr int kCalls = 10000;
int g_ran = 0;

void run(QObject*, int)
{
    ++g_ran;
}

void BM_MarshalledCallsFromAWorker(benchmark::State& state)
{
    CAppServer* server = CAppServer::Instance(); // makes an offscreen application when there is none
    for (auto _ : state)
    {
        g_ran = 0;
        std::thread worker(
            []
            {
                for (int i = 0; i < kCalls; ++i)
                    CAppServer::postMarshallEvent(new TMarshallEvent(nullptr, run, i));
            });
        while (g_ran < kCalls)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    // The application made here stays for the process; giving up the use would delete it under later runs.
    (void)server;
}
BENCHMARK(BM_MarshalledCallsFromAWorker)->Unit(benchmark::kMillisecond);

} // namespace
