/*
 * Gives the event service tests a controlled environment and a port that logs its traffic. A test
 * keeps a ScopedEnv alive while it runs, fills it by hand or through editorEnvironment, and gets
 * the old variables back when it is destroyed. RecordingPort stands in for a real port: its
 * overrides append what arrives to public vectors, and the test reads these after dispatching and
 * steers the answers through public fields. Nothing here locks, so the vectors belong to the
 * thread that dispatches.
 */
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace EvtTest
{

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv
{
public:
    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values)
            set(name, value);
    }
    ~ScopedEnv()
    {
        // Undoing in reverse order matters when a variable was set twice. With X unset at first,
        // set to 1 and then to 2, the saved entries are (X, none) and (X, 1); going backwards puts
        // 1 back and then unsets X.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // A null value unsets the variable.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied into a string before the change below, because setenv and
        // unsetenv may invalidate the pointer that getenv returned.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The editor's settings: only the in-process carrier, quick retries.
inline void editorEnvironment(ScopedEnv& env, const char* retryTimes = "3", const char* retrySleep = "0")
{
    // A null value removes a setting inherited from the shell that started the tests, so the
    // result doesn't depend on it.
    env.set("EVTSRV_STOP_DIRECT", nullptr);
    env.set("EVTSRV_STOP_THREAD", "0");
    env.set("EVTSRV_STOP_FIFO", "0");
    env.set("EVTSRV_STOP_SOCKET", "0");
    env.set("EVTSRV_CONNECT_RETRY_TIMES", retryTimes);
    env.set("EVTSRV_CONNECT_RETRY_SLEEP_TIME", retrySleep);
    env.set("EVTSRV_SEND_SYNC_RETRY_TIMES", nullptr);
    env.set("EVTSRV_SYNC_TIME_OUT_TIME", nullptr);
    env.set("EVTSRV_DISPATCH_EVENT_COUNT", nullptr);
}

struct Received
{
    std::string sender;
    unsigned int type;
    std::vector<unsigned char> payload; // bytes from offset 32 to the used size
    // True when the caller passed a return holder, so it expects an answer.
    bool synchronous;
};

// A port that records what reaches it and answers as a test tells it to.
class RecordingPort : public EvtSrv::EventPort
{
public:
    explicit RecordingPort(EvtSrv::EventPortManager* manager) : EventPort(manager) {}

    unsigned int receive(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                         EvtSrv::MemoryHolder* returnHolder, unsigned int behave) override
    {
        // Counted before the base class runs, so the count doesn't depend on whether the event
        // gets as far as receiveMain.
        ++receiveCalls;
        return EventPort::receive(senderName, type, payload, returnHolder, behave);
    }

    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* returnHolder) override
    {
        // The record is stored before onReceive runs, so a callback finds its own event as the
        // last entry of received. A callback that is set decides the result, and answer is then
        // ignored.
        Received r{senderName ? senderName : "", type, {}, returnHolder != nullptr};
        // Copies from the payload's current offset without moving it, so a callback can still read
        // the payload from the same place. A null or fully read payload leaves the recorded bytes
        // empty.
        if (payload && payload->getUsedSize() > payload->getOffset())
            r.payload.assign(payload->getBuffer() + payload->getOffset(),
                             payload->getBuffer() + payload->getUsedSize());
        received.push_back(r);
        if (onReceive)
            return onReceive(senderName, type, payload, returnHolder);
        return answer;
    }

    unsigned int receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* returnHolder) override
    {
        connections.emplace_back(clientName ? clientName : "");
        // The base still does its part, but its result is dropped: connectionAnswer alone is
        // returned, which lets a test refuse a client.
        EventPort::receiveConnection(clientName, payload, returnHolder);
        return connectionAnswer;
    }

    void receiveDisconnection(const char* clientName, EvtSrv::MemoryHolder* payload) override
    {
        disconnections.emplace_back(clientName ? clientName : "");
        EventPort::receiveDisconnection(clientName, payload);
    }

    void notifyConnectCarrierKind(EvtSrv::_CarrierKind kind) override { carrierKinds.push_back(kind); }

    void notifyDisconnectionFromServer(const char* serverName, EvtSrv::MemoryHolder* payload) override
    {
        droppedBy.emplace_back(serverName ? serverName : "");
        EventPort::notifyDisconnectionFromServer(serverName, payload);
    }

    // Declaring this override hides the base's overloads of the same name; the using declaration
    // below makes them callable again.
    const char* getServerPortName() override { return defaultServerName; }
    using EventPort::getServerPortName;

    unsigned int answer = EvtSrv::EvtRes_Success;
    unsigned int connectionAnswer = EvtSrv::EvtRes_Success;
    std::function<unsigned int(const char*, unsigned int, EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)>
        onReceive;
    // The pointer is handed out as it is, so a test must point it at text that outlives the port.
    const char* defaultServerName = "";
    int receiveCalls = 0;
    std::vector<Received> received;
    std::vector<std::string> connections;
    std::vector<std::string> disconnections;
    std::vector<std::string> droppedBy;
    std::vector<EvtSrv::_CarrierKind> carrierKinds;
};

// Counts matches that don't overlap, since the search resumes behind each match: "aa" occurs twice
// in "aaaa". The text looked for must not be empty, or the position would never advance.
inline int countOccurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Gives the bytes in host order: on a little-endian machine 0x01020304 becomes 04 03 02 01.
inline std::vector<unsigned char> bytesOfU32(std::uint32_t value)
{
    std::vector<unsigned char> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

} // namespace EvtTest
