#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "MidiSystem.h"
#include "platform/midi/MidiLoopback.h"

namespace Platform::Midi
{

// The in-process driver the tests run on; scripted through MidiLoopback.h.
class LoopbackDriver final : public MidiDriver
{
public:
    explicit LoopbackDriver(MidiSystem& system);
    ~LoopbackDriver() override;

    const char* name() const override { return "loopback"; }
    // Stops and joins the delivery thread; what is queued then is not delivered.
    void endThreads() override;
    OSStatus openClient(ClientState& client) override;
    void closeClient(ClientState& client) override;
    OSStatus openPort(ClientState& client, PortState& port) override;
    void closePort(ClientState& client, PortState& port) override;
    std::vector<MIDIEndpointRef> endpoints(bool destinations) override;
    OSStatus endpointName(MIDIEndpointRef endpoint, std::string* name) override;
    OSStatus deviceName(MIDIEndpointRef endpoint, std::string* name) override;
    OSStatus connect(PortState& port, MIDIEndpointRef source) override;
    void disconnect(PortState& port, MIDIEndpointRef source) override;
    OSStatus send(PortState& port, MIDIEndpointRef destination, const MIDIPacketList& list) override;

    // The script (MidiLoopback.h).
    MIDIEndpointRef plug(bool destination, std::optional<std::string> device,
                         std::optional<std::string> name);
    bool unplug(MIDIEndpointRef endpoint);
    bool inject(MIDIEndpointRef source, const MIDIPacketList& list);
    bool injectOverflow(MIDIEndpointRef source);
    void waitUntilDelivered();
    std::thread::id deliveryThread() const { return m_threadId; }
    std::vector<MidiLoopback::Send> sends();
    void clearSends();
    void setResponder(MidiLoopback::Responder responder);
    void failClientCreate(bool on);
    void failPortCreate(bool on);
    void failConnect(bool on);
    void failSend(int nth);
    void reset();

private:
    struct Endpoint
    {
        MIDIEndpointRef ref;
        bool destination;
        std::optional<std::string> device;
        std::optional<std::string> name;
    };

    // A queued delivery: a packet list from a source, a loss of input from a source, or (source 0) a setup
    // change.
    struct Job
    {
        MIDIEndpointRef source;
        std::vector<std::uint8_t> list;
        bool lost = false;
    };

    const Endpoint* find(MIDIEndpointRef endpoint) const;
    void queue(Job job);
    void run();

    MidiSystem& m_system;

    mutable std::mutex m_mutex; // guards everything below (the thread's id is set under it, read without it)
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<Endpoint> m_endpoints;
    MIDIEndpointRef m_nextEndpoint = 0x20000001;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    std::vector<MidiLoopback::Send> m_sends;
    MidiLoopback::Responder m_responder;
    bool m_failClient = false;
    bool m_failPort = false;
    bool m_failConnect = false;
    int m_failSendAt = 0; // counts down to the failing send; 0 when off

    std::thread m_thread;       // the delivery thread; started last, taken and joined by endThreads
    std::thread::id m_threadId; // its id, set with it and not changed after
};

} // namespace Platform::Midi
