#pragma once
// Shared pieces of the content-server tests: an event-service environment with the in-process
// carrier only, unique work trees in the in-memory file store, and a recording client port.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contsrv/RequestQueue.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "server/ServerWorker.h"

namespace ContSrvTest
{

// Only the direct carrier, and a failed connect gives up at once.
inline void prepareEventService()
{
    setenv("EVTSRV_STOP_THREAD", "0", 1);
    setenv("EVTSRV_STOP_FIFO", "0", 1);
    setenv("EVTSRV_STOP_SOCKET", "0", 1);
    setenv("EVTSRV_STOP_CGCP", "0", 1);
    setenv("EVTSRV_CONNECT_RETRY_TIMES", "1", 1);
    setenv("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "0", 1);
}

// A root of its own for every test, so that the process-wide file store never mixes them.
inline std::string uniqueRoot(const char* tag, const char* base = "/csrv-test/")
{
    static std::atomic<int> counter{0};
    return std::string(base) + tag + "-" + std::to_string(counter.fetch_add(1));
}

struct Received
{
    std::string sender;
    unsigned int type;
    std::vector<std::uint32_t> words; // the payload read as 32-bit slots
    std::vector<unsigned char> bytes; // the raw payload
};

// A client port that records every event it receives.
class RecordingClient : public EvtSrv::EventPort
{
public:
    explicit RecordingClient(EvtSrv::EventPortManager* manager) : EvtSrv::EventPort(manager) {}
    // Destroy it under the port manager's mutex while a server's worker may still send to it.
    ~RecordingClient() override { finish(); }

    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder*) override
    {
        Received r{senderName ? senderName : "", type, {}, {}};
        if (payload != nullptr)
        {
            const unsigned char* b = payload->getBuffer() + EvtSrv::MemoryHolder::HeaderSize;
            r.bytes.assign(b, b + payload->getPayloadSize());
            std::uint32_t word = 0;
            while (payload->readU32(word))
                r.words.push_back(word);
        }
        // React first: once the event is recorded, a waiting test may go on and destroy this port.
        if (onReceive)
            onReceive(type);
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(std::move(r));
        }
        changed.notify_all();
        return EvtSrv::EvtRes_Success;
    }

    std::vector<Received> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.clear();
    }
    // Waits until `predicate` holds for the recorded events (or 30 s pass: a bound for a loaded machine,
    // not a measure of speed).
    template <class Predicate> bool waitFor(Predicate predicate)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return predicate(events); });
    }

    std::function<void(unsigned int)> onReceive;

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Received> events;
};

// The product's capacities: 128 templates, 128 masters, 512 performances, 512 normal, 32 drum,
// 256 mixing and 0 sample voices, 1 waveform, 256 arpeggios, 0 patterns, 0 songs, 30 remotes.
inline ContSrv::ServerHandle<ContSrv::Server> makeProductServer(EvtSrv::EventPortManager& manager,
                                                                const std::string& root)
{
    return ContSrv::startServer<ContSrv::Server>(&manager, 128, 128, 512, 512, 32, 256, 0, 1, 256, 0, 0, 30,
                                                 (root + "/preset").c_str(), (root + "/user").c_str(), true);
}

} // namespace ContSrvTest
