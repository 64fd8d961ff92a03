// The editor file (.T5E) the user waits on at Save and Open: the whole container built from the running core
// (models, user voices, editor data, favourites) and read back into it. Measured against the wire time of the
// same bytes as a bulk at 4096 bytes per 100 ms.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>

#include <chrono>

#include "BenchSupport.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QIMemAPI.h"

namespace ConsoleEditorFileBench
{

R7QIMemAPI* makeMemoryApi()
{
    R7QFactory* factory = MemAPI_Factory();
    void* out = nullptr;
    (void)factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    return dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out));
}

void saveAndLoad(benchmark::State& state)
{
    editorEnvironment();
    CAppServer* server = CAppServer::Instance();
    R7QIMemAPI* api = makeMemoryApi();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    for (short part = 0; part < 16; ++part)
        (void)api->MAPI_setIndParam(62, 5, part, 10 + part, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    double save = 0;
    double load = 0;
    double bytes = 0;
    for (auto _ : state)
    {
        QByteArray file;
        const auto start = std::chrono::steady_clock::now();
        const bool saved = api->getR7QEditorFileData(file);
        const auto middle = std::chrono::steady_clock::now();
        const bool loaded = saved && api->setR7QEditorFileData(file);
        const auto end = std::chrono::steady_clock::now();
        if (!loaded)
        {
            state.SkipWithError("the editor file did not go through");
            break;
        }
        bytes = static_cast<double>(file.size());
        save += std::chrono::duration<double>(middle - start).count();
        load += std::chrono::duration<double>(end - middle).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["save_ms"] = save / n * 1000;
        state.counters["load_ms"] = load / n * 1000;
        state.counters["file_bytes"] = bytes;
        state.counters["of_wire_time"] = (save + load) / n / wireSeconds(bytes);
    }
    api->Release();
    QCoreApplication::processEvents();
    server->release();
}
BENCHMARK(saveAndLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace ConsoleEditorFileBench
