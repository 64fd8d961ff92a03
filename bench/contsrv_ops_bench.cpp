// Saving the whole user memory of a content server into an all-data container and loading it back
// ("all"), through the request protocol and the server's worker: full 2,052-byte voices (normal and
// drum), performances, masters, arpeggios and waveforms with keybanks whose images come from and go
// to a wave memory held here. The work runs on the server's own thread, so the figures are real time,
// and they include the flush of the written container and its directory: that is what the user waits for.
// The counter wire_ratio is the time of one save or load over the MIDI wire time of the same bytes
// (4,096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contsrv/File.h"
#include "contsrv/PayloadText.h"
#include "contsrv/Server.h"
#include "contsrv/WaveformData.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace
{

using namespace ContSrv;

// Times a content server saving its user memory to a container on disk and loading it back, driven
// by port messages as a client would do it. Bench starts the server, registers the content and
// writes the work files; Requester sends a request and blocks until the matching end progress
// arrives from the server. BenchServer stands in for the wave memory, with images shared between
// threads under one mutex. A load needs a saved container and an opened project first, and each
// request clears the previous end state before it is sent.
constexpr unsigned int kVoiceSize = 2052;
constexpr std::uint16_t kNormalVoices = 512;
constexpr std::uint16_t kDrumVoices = 32;
constexpr std::uint16_t kWaveforms = 16;
constexpr unsigned short kKeybanksPerWaveform = 8;
// 16 waveforms of 8 keybanks make 128 images, 2 MiB of samples in all.
constexpr unsigned int kImageBytes = 16384; // one keybank's sample image

// The wire time of n bytes in seconds: 4,096 bytes per 100 ms.
// The product server's wave memory, reduced to images kept by wave id.
class BenchServer : public Server
{
public:
    using Server::Server;
    unsigned int getDimmSize() override { return 0x40000000; }
    // Equal to the total size and constant: it does not shrink as getWaveId hands out images.
    unsigned int getUnusedDimmSize() override { return 0x40000000; }
    // Ids count up from 1 and are not used again after releaseWaveId. The image exists at its full
    // size from here on, filled with the low byte of its id, so id 257 is filled with 0x01.
    unsigned int getWaveId(unsigned int size) override
    {
        std::lock_guard<std::mutex> lock(waveMutex);
        const unsigned int id = nextWaveId++;
        images[id].assign(size, static_cast<unsigned char>(id));
        return id;
    }
    // Computed from the id alone, so it needs no lock: id 3 gives 0x10003. The image functions
    // look images up by id, not by this address.
    unsigned int getWaveAddress(unsigned int waveId) override { return 0x10000u + waveId; }
    void releaseWaveId(unsigned int waveId) override
    {
        std::lock_guard<std::mutex> lock(waveMutex);
        images.erase(waveId);
    }
    // Appends one entry per keybank, in keybank order. The wave id is taken from
    // waveStartAddressL, where the Bench constructor and setWaveInfoToKeybank put it. A keybank
    // that cannot be read ends the walk, leaving the entries already appended in the list.
    unsigned int getWaveInfoFromKeybank(WaveformData& waveform,
                                        std::vector<ProjectFile::_WaveInfo>& list) override
    {
        for (unsigned short i = 0; i < waveform.getKeybankSum(); ++i)
        {
            WaveformData::Keybank keybank;
            if (waveform.getKeybank(keybank, i) != ContRes_Success)
                return ContRes_BadFileFormat;
            list.push_back({keybank.sampleLength, keybank.waveStartAddressL, 0});
        }
        return ContRes_Success;
    }
    // The counterpart of getWaveInfoFromKeybank: entry i belongs to keybank i, so the order of the
    // list must be kept. Each keybank is read, given its new id and written back, which preserves
    // its other fields. Keybanks beyond the end of a shorter list keep their old id.
    unsigned int setWaveInfoToKeybank(WaveformData& waveform,
                                      const std::vector<ProjectFile::_WaveInfo>& list) override
    {
        for (unsigned short i = 0; i < waveform.getKeybankSum() && i < list.size(); ++i)
        {
            WaveformData::Keybank keybank;
            (void)waveform.getKeybank(keybank, i);
            keybank.waveStartAddressL = list[i].waveId;
            (void)waveform.setKeybank(keybank, i);
        }
        return ContRes_Success;
    }
    unsigned int receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length, unsigned int waveId,
                                            unsigned int offset) override
    {
        std::lock_guard<std::mutex> lock(waveMutex);
        const auto& image = images[waveId];
        // The range must lie inside the image: with 16,384 bytes, offset 16,000 and length 1,000
        // end at 17,000 and give ContRes_WmdReadError. An unknown id gets an empty image from the
        // map lookup, so any ordinary read of it fails here too.
        if (offset + length > image.size())
            return ContRes_WmdReadError;
        std::copy(image.begin() + offset, image.begin() + offset + length, buffer);
        return ContRes_Success;
    }
    unsigned int sendWaveImageToMemory(const unsigned char* buffer, unsigned int length, unsigned int waveId,
                                       unsigned int offset) override
    {
        std::lock_guard<std::mutex> lock(waveMutex);
        auto& image = images[waveId];
        // The image grows to the end of the piece being written, so pieces need not arrive in
        // order; a gap left between them is filled with zeros until its own piece comes.
        if (offset + length > image.size())
            image.resize(offset + length);
        std::copy(buffer, buffer + length, image.begin() + offset);
        return ContRes_Success;
    }
    // Voice data stays as it is: the core renumbers waveforms in the product server.
    unsigned int exchangeWaveformNumber(Data&, const std::map<unsigned int, unsigned int>&) override
    {
        return ContRes_Success;
    }

private:
    // Guards nextWaveId and images, because ids are taken on the benchmark's thread during set-up
    // while the server's worker moves the image data.
    std::mutex waveMutex;
    unsigned int nextWaveId = 1;
    std::map<unsigned int, std::vector<unsigned char>> images;
};

// A requester that waits for the end progress of its requests.
class Requester : public EvtSrv::EventPort
{
public:
    explicit Requester(EvtSrv::EventPortManager* manager) : EvtSrv::EventPort(manager) {}
    // finish() is called here, while the mutex, the condition variable and this class's
    // receiveMain still exist; by the time the base destructor runs they are gone.
    ~Requester() override { finish(); }
    // The payload is read as the request's id and then its progress value. Values other than the
    // three end values are ignored, so a waiter is woken only when a request is over, whether it
    // went well, failed or was cancelled.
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
            // The old end has to be cleared before sending, since the new one may arrive before
            // the send returns. BM_LoadAll waits on the same id in each pass, so an end left from
            // the last pass would pass for the new one. The scope releases this mutex before the
            // manager's is taken, so the two are not held together here.
            std::lock_guard<std::mutex> reset(mutex);
            ended = 0xFFFFFFFF;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            (void)sendServerPort(0, type, &payload, &reply, EvtSrv::EvtBehave_Void);
        }
        std::vector<std::uint32_t> words;
        std::uint32_t word = 0;
        // Reads words until the reply runs out; an empty result means the server wrote no answer.
        while (reply.readU32(word))
            words.push_back(word);
        return words;
    }
    // The condition is tested before sleeping, so an end that came before this call is not missed.
    // After 30 seconds without a matching id it returns false, as it does for an error or cancel
    // end.
    bool waitEnd(std::uint32_t id)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return ended == id; }) &&
               endValue == ProgressValue_End;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    // Marks that no end has been seen since the last request, so it must not equal an id that is
    // waited for.
    std::uint32_t ended = 0xFFFFFFFF;
    std::uint32_t endValue = 0;
};

struct Bench
{
    Bench()
    {
        // The variables are set before the server is started; the final 1 replaces values
        // inherited from the shell.
        setenv("EVTSRV_STOP_THREAD", "0", 1);
        setenv("EVTSRV_STOP_FIFO", "0", 1);
        setenv("EVTSRV_STOP_SOCKET", "0", 1);
        setenv("EVTSRV_STOP_CGCP", "0", 1);
        setenv("JSTD_ERROR", "0", 1);
        char pattern[] = "/tmp/contsrv-ops-bench-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp";
        server = ContSrv::startServer<BenchServer>(&manager, 128, 128, 512, kNormalVoices, kDrumVoices, 256,
                                                   0, kWaveforms, 256, 64, 64, 30, (root + "/preset").c_str(),
                                                   (root + "/user").c_str(), true);
        requester = std::make_unique<Requester>(&manager);
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            (void)requester->connect(ContentsServicePortName, "Port_BenchRequester", nullptr, nullptr, 0);
        }
        // Registers one content and then writes its work file. The order matters: info.fileName is
        // left unset here and is read back after addContentInformation, then used for the path and
        // returned, so that voices can name their waveforms. Only the low 16 bits go into the
        // content name: 0x3F0800 becomes "Bench 2048".
        auto add = [&](_ContType type, std::uint32_t number, const std::string& data,
                       std::vector<std::string> related = {})
        {
            _ContentInfo info;
            info.contentNumber = number;
            info.contentName = "Bench " + std::to_string(number & 0xFFFF);
            info.relatedFiles = std::move(related);
            unsigned int result = ContRes_Void;
            (void)server->addContentInformation(type, info, result);
            const std::string path =
                server->getWorkDirectoryPath() + Interface::getSubDirectoryName(type) + info.fileName;
            File::setFile(path.c_str(), data.data(), data.size());
            return info.fileName;
        };
        // Waveforms: keybanks whose images lie in the wave memory.
        std::vector<std::string> waveformFiles;
        for (std::uint32_t n = 0; n < kWaveforms; ++n)
        {
            WaveformData waveform;
            for (unsigned short k = 0; k < kKeybanksPerWaveform; ++k)
            {
                WaveformData::Keybank keybank;
                keybank.sampleBlockCount = 1;
                keybank.sampleLength = kImageBytes;
                // The address field carries the wave id, which is what getWaveInfoFromKeybank
                // expects to find there.
                keybank.waveStartAddressL = server->getWaveId(kImageBytes);
                (void)waveform.addKeybank(keybank);
            }
            waveformFiles.push_back(add(
                ContType_Waveform, n,
                std::string(reinterpret_cast<const char*>(waveform.payloadBytes()), waveform.payloadSize())));
        }
        // Every user voice at its full size, normal and drum; each uses a waveform.
        const std::string voice(kVoiceSize, 'v');
        // The waveform files must exist by now, as their names are handed out in turn: voice 17
        // uses waveform 17 % 16 = 1. Each waveform ends up shared by 32 normal and 2 drum voices.
        for (std::uint32_t n = 0; n < kNormalVoices; ++n)
            add(ContType_Voice, 0x3F0800 + n, voice, {waveformFiles[n % kWaveforms]});
        for (std::uint32_t n = 0; n < kDrumVoices; ++n)
            add(ContType_Voice, 0x3F2800 + n, voice, {waveformFiles[n % kWaveforms]});
        // Every multi template, master and arpeggio and half of the performances, 2 KiB each.
        const std::string data(2048, 'd');
        for (std::uint32_t n = 0; n < 128; ++n)
        {
            add(ContType_MultiTemplate, n, data);
            add(ContType_Master, n, data);
        }
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            add(ContType_Performance, n, data);
            add(ContType_Arpeggio, n, data);
        }
        container = root + "/bench.T5A";
    }
    ~Bench()
    {
        {
            // The port is taken down under the manager's lock, as it was connected, and before the
            // server goes. The scope then drops the lock, so the server is shut down without this
            // thread holding it.
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            requester.reset();
        }
        server.reset();
        (void)File::remove((root + "*").c_str());
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // The request carries the container's path and one word. A good reply has exactly two words,
    // the result and the id whose end progress to wait for; a refused request returns false
    // without waiting.
    bool save()
    {
        EvtSrv::MemoryHolder payload(256);
        encodeText(payload, container);
        payload.writeU32(1);
        const auto reply = requester->request(manager, EvtTyp_SaveContent, payload);
        return reply.size() == 2 && reply[0] == ContRes_Success && requester->waitEnd(reply[1]);
    }
    // seconds is the total over all iterations. The byte count is the size of the container file
    // on disk, so a save must have produced it before this is called.
    void reportWireRatio(benchmark::State& state, double seconds) const
    {
        const double bytes = static_cast<double>(std::filesystem::file_size(container));
        state.counters["bytes"] = bytes;
        if (state.iterations() > 0)
            state.counters["wire_ratio"] =
                seconds / static_cast<double>(state.iterations()) / wireSeconds(bytes);
    }

    // Members are destroyed in reverse order, so being declared first keeps the manager alive for
    // the server and the requester, which both hold its address.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::string root;
    std::string container;
    ContSrv::ServerHandle<BenchServer> server;
    std::unique_ptr<Requester> requester;
};

using Clock = std::chrono::steady_clock;

void BM_SaveAllWithDiskSync(benchmark::State& state)
{
    // One Bench serves all passes, so filling the server is not timed, and each pass saves to the
    // same path.
    Bench bench;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        const bool saved = bench.save();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!saved)
        {
            state.SkipWithError("save failed");
            break;
        }
    }
    bench.reportWireRatio(state, seconds);
}
BENCHMARK(BM_SaveAllWithDiskSync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAll(benchmark::State& state)
{
    // Saving the container and opening it as a project happen once, ahead of the loop; only the
    // load requests are timed.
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
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        EvtSrv::MemoryHolder load(64);
        // The second word of the open reply names the project: it leads each load request, and the
        // load's end progress is awaited under the same id.
        load.writeU32(opened[1]);
        load.writeU32(10);
        load.writeU32(ContentNumber_All);
        load.writeU32(ContentNumber_All);
        const auto reply = bench.requester->request(bench.manager, EvtTyp_LoadContent, load);
        // The id is already known from opening, so one result word is enough here, where save()
        // needs two.
        const bool loaded =
            !reply.empty() && reply[0] == ContRes_Success && bench.requester->waitEnd(opened[1]);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!loaded)
        {
            state.SkipWithError("load failed");
            break;
        }
    }
    bench.reportWireRatio(state, seconds);
}
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Defines main for the whole program, so only one of the sources linked together may contain it;
// benchmarks registered in the others run from here as well.
BENCHMARK_MAIN();
