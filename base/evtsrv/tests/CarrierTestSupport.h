#pragma once

// Helpers of the carrier tests: port managers that dispatch on threads of their own, a private service
// directory per test, and frames written byte by byte.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EvtTestSupport.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "evtsrv/MemoryPool.h"
#include "utilsrv/Thread.h"

namespace CarrierTest
{

// Behaviour words that leave one carrier kind (with the broker where asked).
inline constexpr unsigned int ThreadOnly =
    EvtSrv::ConBehave_UseNothing & ~EvtSrv::ConBehave_DisableOtherThread;
inline constexpr unsigned int FifoOnly =
    EvtSrv::ConBehave_UseNothing & ~EvtSrv::ConBehave_DisableOtherProcess;
inline constexpr unsigned int SocketOnly = EvtSrv::ConBehave_UseOverNetwork;

// Every carrier kind allowed by the environment, quick connect retries, default waits.
inline void carrierEnvironment(EvtTest::ScopedEnv& env, const char* retryTimes = "3")
{
    for (const char* variable :
         {"EVTSRV_STOP_DIRECT", "EVTSRV_STOP_THREAD", "EVTSRV_STOP_FIFO", "EVTSRV_STOP_SOCKET",
          "EVTSRV_STOP_CGCP", "EVTSRV_STOP_SOCKET_V4", "EVTSRV_STOP_SOCKET_V6", "EVTSRV_STOP_SOCKET_TCP",
          "EVTSRV_STOP_SOCKET_UDP", "EVTSRV_SOCKET_PORT", "EVTSRV_SOCKET_LISTEN_ADDRESS_V4",
          "EVTSRV_SOCKET_LISTEN_ADDRESS_V6", "EVTSRV_SEND_SYNC_RETRY_TIMES", "EVTSRV_SYNC_TIME_OUT_TIME",
          "EVTSRV_DISPATCH_EVENT_COUNT"})
        env.set(variable, nullptr);
    env.set("EVTSRV_CONNECT_RETRY_TIMES", retryTimes);
    env.set("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "10");
}

// A port manager whose dispatch loop runs on a UtilSrv::Thread of its own. Work on its ports goes
// through run(), which executes on that thread under the manager's mutex and hands the result back.
class DispatchThread
{
public:
    explicit DispatchThread(unsigned int behave) : manager(std::make_unique<EvtSrv::EventPortManager>(behave))
    {
    }
    ~DispatchThread() { stop(); }
    DispatchThread(const DispatchThread&) = delete;
    DispatchThread& operator=(const DispatchThread&) = delete;

    void start()
    {
        m_stop = false;
        m_thread = std::make_unique<UtilSrv::Thread>(&DispatchThread::body, this);
    }

    void stop()
    {
        if (!m_thread)
            return;
        m_stop = true;
        manager->exitSelect();
        m_thread->join();
        m_thread.reset();
    }

    // Runs f on the dispatch thread (or here, under the mutex, before the thread is started).
    template <typename F> auto run(F f) -> decltype(f()) { return post(std::move(f)).get(); }

    template <typename F> auto post(F f) -> std::future<decltype(f())>
    {
        using Result = decltype(f());
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(f));
        std::future<Result> future = task->get_future();
        if (!m_thread)
        {
            std::lock_guard<std::recursive_mutex> lock(manager->mutex);
            (*task)();
            return future;
        }
        {
            std::lock_guard<std::mutex> lock(m_tasksMutex);
            m_tasks.push_back([task] { (*task)(); });
        }
        manager->exitSelect();
        return future;
    }

    // Polls a condition on the dispatch thread until it holds or the time runs out.
    bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!run(condition))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::unique_ptr<EvtSrv::EventPortManager> manager;

private:
    static void* body(void* self)
    {
        static_cast<DispatchThread*>(self)->loop();
        return nullptr;
    }

    void loop()
    {
        while (!m_stop)
        {
            std::lock_guard<std::recursive_mutex> lock(manager->mutex);
            std::vector<std::function<void()>> tasks;
            {
                std::lock_guard<std::mutex> taskLock(m_tasksMutex);
                tasks.swap(m_tasks);
            }
            for (auto& task : tasks)
                task();
            manager->receiveEvent(5);
        }
    }

    std::unique_ptr<UtilSrv::Thread> m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_tasksMutex;
    std::vector<std::function<void()>> m_tasks; // guarded by m_tasksMutex
};

// A fresh directory (mkdtemp) as the service directory of this test; removed with everything in it.
class ServiceDirectory
{
public:
    ServiceDirectory()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/evtsrv-test-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
        m_previous = EvtSrv::MappedMemoryAdapter::getServiceDirectory();
        EvtSrv::MappedMemoryAdapter::setServiceDirectory(path);
    }
    ~ServiceDirectory()
    {
        EvtSrv::MappedMemoryAdapter::setServiceDirectory(m_previous);
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    ServiceDirectory(const ServiceDirectory&) = delete;
    ServiceDirectory& operator=(const ServiceDirectory&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;

private:
    std::string m_previous;
};

// A port that answers a synchronous event carrying a u32 with that value plus one.
class EchoPort : public EvtTest::RecordingPort
{
public:
    explicit EchoPort(EvtSrv::EventPortManager* manager) : RecordingPort(manager)
    {
        onReceive = [](const char*, unsigned int, EvtSrv::MemoryHolder* payload, EvtSrv::MemoryHolder* answer)
        {
            std::uint32_t value = 0;
            if (answer && payload && payload->readU32(value))
                answer->writeU32(value + 1);
            return EvtSrv::EvtRes_Success;
        };
    }
};

inline EvtSrv::MemoryHolder payloadOf(std::uint32_t value)
{
    EvtSrv::MemoryHolder holder(64);
    holder.writeU32(value);
    return holder;
}

// The u32 at the start of an answer, or a marker when there is none.
inline std::uint32_t firstWord(EvtSrv::MemoryHolder& answer)
{
    std::uint32_t value = 0xDEADBEEF;
    answer.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    return answer.readU32(value) ? value : 0xDEADBEEF;
}

// A port the system handed out a moment ago, as a base for the adapters of a test (busy ones are
// skipped by the adapters themselves).
inline std::string freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return std::to_string(ntohs(address.sin_port));
}

// Little-endian byte writer for frames typed by hand.
class Bytes
{
public:
    Bytes& u8(std::uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return put(v, 2); }
    Bytes& u32(std::uint32_t v) { return put(v, 4); }
    Bytes& u64(std::uint64_t v) { return put(v, 8); }
    // A text item: u32 length, the bytes, padding to a multiple of 4.
    Bytes& text(const std::string& s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        while (data.size() % 4)
            data.push_back(0);
        return *this;
    }
    Bytes& raw(const std::vector<unsigned char>& bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }

    std::vector<unsigned char> data;

private:
    Bytes& put(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            data.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
};

// A 32-byte event header as the framing carriers write it, then the payload.
inline std::vector<unsigned char> frame(std::uint8_t mark, std::uint16_t kind, std::uint32_t behave,
                                        std::uint64_t destination, std::uint64_t source, std::uint32_t type,
                                        const std::vector<unsigned char>& payload, std::uint32_t length)
{
    Bytes bytes;
    bytes.u8(mark)
        .u8(0)
        .u16(kind)
        .u32(behave)
        .u64(destination)
        .u64(source)
        .u32(length)
        .u32(type)
        .raw(payload);
    return bytes.data;
}

inline std::vector<unsigned char> frame(std::uint8_t mark, std::uint16_t kind, std::uint32_t behave,
                                        std::uint64_t destination, std::uint64_t source, std::uint32_t type,
                                        const std::vector<unsigned char>& payload)
{
    return frame(mark, kind, behave, destination, source, type, payload,
                 static_cast<std::uint32_t>(payload.size()));
}

inline std::uint64_t readLE(const std::vector<unsigned char>& bytes, std::size_t at, int n)
{
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | bytes.at(at + static_cast<std::size_t>(i));
    return v;
}

} // namespace CarrierTest
