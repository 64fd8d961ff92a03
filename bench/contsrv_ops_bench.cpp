// Saving the whole user memory of a content server into an all-data container and loading it back
// ("all"), through the request protocol and the server's worker. The platform's sync is replaced
// by a counter, so the figures are the server's own work.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "contsrv/File.h"
#include "contsrv/FileSystemSync.h"
#include "contsrv/PayloadText.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace
{

using namespace ContSrv;

int syncs = 0;
void countSync()
{
    ++syncs;
}

// A requester that waits for the end progress of its requests.
class Requester : public EvtSrv::EventPort
{
public:
    explicit Requester(EvtSrv::EventPortManager* manager) : EvtSrv::EventPort(manager) {}
    ~Requester() override { finish(); }
    unsigned int receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder*) override
    {
        if ((type == EvtTyp_ProgressLoad || type == EvtTyp_ProgressSave) && payload != nullptr)
        {
            std::uint32_t id = 0, progress = 0;
            if (payload->readU32(id) && payload->readU32(progress) &&
                (progress == ProgressValue_End || progress == ProgressValue_ErrorEnd ||
                 progress == ProgressValue_CancelEnd))
            {
                std::lock_guard<std::mutex> lock(mutex);
                ended = id;
                endValue = progress;
                changed.notify_all();
            }
        }
        return EvtSrv::EvtRes_Success;
    }
    std::vector<std::uint32_t> request(EvtSrv::EventPortManager& manager, unsigned int type,
                                       EvtSrv::MemoryHolder& payload)
    {
        EvtSrv::MemoryHolder reply(64);
        {
            std::lock_guard<std::mutex> reset(mutex);
            ended = 0xFFFFFFFF;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            (void)sendServerPort(0, type, &payload, &reply, EvtSrv::EvtBehave_Void);
        }
        std::vector<std::uint32_t> words;
        std::uint32_t word = 0;
        while (reply.readU32(word))
            words.push_back(word);
        return words;
    }
    bool waitEnd(std::uint32_t id)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return ended == id; }) &&
               endValue == ProgressValue_End;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::uint32_t ended = 0xFFFFFFFF;
    std::uint32_t endValue = 0;
};

struct Bench
{
    Bench()
    {
        setenv("EVTSRV_STOP_THREAD", "0", 1);
        setenv("EVTSRV_STOP_FIFO", "0", 1);
        setenv("EVTSRV_STOP_SOCKET", "0", 1);
        setenv("EVTSRV_STOP_CGCP", "0", 1);
        setenv("JSTD_ERROR", "0", 1);
        (void)setSyncFunction(&countSync);
        char pattern[] = "/tmp/contsrv-ops-bench-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp";
        server = std::make_unique<Server>(&manager, 128, 128, 512, 512, 32, 256, 0, 1, 256, 64, 64, 30,
                                          (root + "/preset").c_str(), (root + "/user").c_str(), true);
        requester = std::make_unique<Requester>(&manager);
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            (void)requester->connect(ContentsServicePortName, "Port_BenchRequester", nullptr, nullptr, 0);
        }
        // Every multi template, master and arpeggio and half of the performances, 2 KiB each.
        const std::string data(2048, 'd');
        auto fill = [&](_ContType type, std::uint32_t count)
        {
            for (std::uint32_t n = 0; n < count; ++n)
            {
                _ContentInfo info;
                info.contentNumber = n;
                info.contentName = "Bench " + std::to_string(n);
                unsigned int result = ContRes_Void;
                (void)server->addContentInformation(type, info, result);
                const std::string path =
                    server->getWorkDirectoryPath() + Interface::getSubDirectoryName(type) + info.fileName;
                File::setFile(path.c_str(), data.data(), data.size());
            }
        };
        fill(ContType_MultiTemplate, 128);
        fill(ContType_Master, 128);
        fill(ContType_Performance, 256);
        fill(ContType_Arpeggio, 256);
        container = root + "/bench.T5A";
    }
    ~Bench()
    {
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            requester.reset();
        }
        server.reset();
        (void)File::remove((root + "*").c_str());
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        (void)setSyncFunction(nullptr);
    }
    bool save()
    {
        EvtSrv::MemoryHolder payload(256);
        encodeText(payload, container);
        payload.writeU32(1);
        const auto reply = requester->request(manager, EvtTyp_SaveContent, payload);
        return reply.size() == 2 && reply[0] == ContRes_Success && requester->waitEnd(reply[1]);
    }

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::string root;
    std::string container;
    std::unique_ptr<Server> server;
    std::unique_ptr<Requester> requester;
};

void BM_SaveAll(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state)
    {
        if (!bench.save())
        {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(bench.container));
}
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMillisecond);

void BM_LoadAll(benchmark::State& state)
{
    Bench bench;
    if (!bench.save())
    {
        state.SkipWithError("save failed");
        return;
    }
    EvtSrv::MemoryHolder open(256);
    encodeText(open, bench.container);
    const auto opened = bench.requester->request(bench.manager, EvtTyp_OpenProject, open);
    if (opened.size() != 2 || opened[0] != ContRes_Success)
    {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state)
    {
        EvtSrv::MemoryHolder load(64);
        load.writeU32(opened[1]);
        load.writeU32(10);
        load.writeU32(ContentNumber_All);
        load.writeU32(ContentNumber_All);
        const auto reply = bench.requester->request(bench.manager, EvtTyp_LoadContent, load);
        if (reply.empty() || reply[0] != ContRes_Success || !bench.requester->waitEnd(opened[1]))
        {
            state.SkipWithError("load failed");
            break;
        }
    }
}
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
