#pragma once
// VstR7q, the plug-in's audio processor. It renders no audio: it passes the host's automation and notes to
// the editor server, puts the editor's notes on its MIDI output bus, reports a small latency, and carries the
// plug-in's saved state between the host project and the editor server. The controller hands it the server
// in a connection message; the server reaches it through VstIEffectInterface.
//
// The audio thread never waits: process takes no lock, allocates nothing and never calls the server. What it
// takes from the host goes through a preallocated lock-free queue to the processor's forwarding thread, which
// drains it every 5 ms while blocks come and calls the server in order; process makes no system call but to
// wake that thread after a pause of a second or when a burst fills a quarter of the queue. The editor's notes
// come back through another queue (see AudioQueues.h). After a disconnect message (or terminate) no call
// reaches the old server: the message waits for a call in flight. A state loaded by setState changes the
// editor's values on the host's thread, inside the host's call: the controller tells the host of them only
// after that call has returned (HostCall.h).
//
// Threads: process on the host's audio thread; writeMidi on the editor's threads; everything else on the
// host's threads. The server, the session and the flags are atomics; m_forwardMutex guards the forwarding
// thread's server and session and its busy flag; m_midiOutMutex ("MidiOutNoteFlag") serialises writers of
// the MIDI-out queue, never the reader.

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "vst3lite/ComponentBase.h"
#include "vstapi/EditorConnect.h"

namespace VstR7qModule
{
class HostEventQueue;
class MidiOutQueue;
struct HostEvent;

// The message ids and attribute ids between controller and processor.
inline constexpr const char* kConnectMessage = "VST_CONNECT_MESSAGE_ID";
inline constexpr const char* kConnectBinary = "VST_CONNECT_BINARY_ID";
inline constexpr const char* kUnicodeMessage = "VST_ISUNICODE_HOST_MESSAGE_ID";
inline constexpr const char* kUnicodeBinary = "VST_ISUNICODE_HOST_BINARY_ID";
inline constexpr const char* kDisconnectMessage = "VST_DISCONNECT_MESSAGE_ID";
inline constexpr const char* kDisconnectBinary = "VST_DISCONNECT_BINARY_ID";

// The largest saved-state payload setState accepts: 16 MiB and the frame's 4-byte header.
inline constexpr Steinberg::int64 kMaxStateBytes = 16 * 1024 * 1024 + 4;
} // namespace VstR7qModule

class VstR7q : public Steinberg::Vst::AudioEffect, public VstIEffectInterface
{
public:
    VstR7q();
    ~VstR7q() override;

    // The factory's creation function: a new processor answered as its audio-processor interface.
    static Steinberg::FUnknown* createInstance(void* context);

    // The busses; the forwarding thread starts. Refused (false, with a trace naming the path) when the editor
    // server's library is not installed where the controller will open it: a host then offers no instrument
    // that could never edit, save or restore anything (hosts go on with a controller that refuses).
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    // Lets the server go (as a disconnect message does) and ends the forwarding thread.
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* stream) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* stream) override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    // VstIEffectInterface: queues a note-off (8x) or note-on (9x) of three bytes for the MIDI output bus
    // while the processor is active; anything else is ignored.
    void writeMidi(const void* data, std::int32_t size) override;

    VstIEditorConnect* server() const { return m_server.load(); }
    bool isUnicodeHost() const { return m_unicodeHost.load(); }
    // The host events process found no room for in the queue to the forwarding thread. Any thread.
    std::uint64_t droppedHostEvents() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    void attach(VstIEditorConnect* server);
    void detach();
    void startForwarding();
    void stopForwarding();
    void forwardLoop();
    void wakeForwarding();
    void deliver(const VstR7qModule::HostEvent& event);

    std::atomic<VstIEditorConnect*> m_server{nullptr};
    // Non-zero while a server is held: the number of the connection, with which process tags its events.
    std::atomic<std::uint64_t> m_session{0};
    std::atomic<double> m_sampleRate{0};
    std::atomic<bool> m_unicodeHost{false};
    std::atomic<bool> m_active{false};
    const bool m_startMode = false;

    std::unique_ptr<VstR7qModule::HostEventQueue> m_hostEvents;
    std::unique_ptr<VstR7qModule::MidiOutQueue> m_midiOut;
    std::mutex m_midiOutMutex; // "MidiOutNoteFlag": one writer of m_midiOut at a time

    std::mutex m_forwardMutex; // guards the three below
    VstIEditorConnect* m_forwardServer = nullptr;
    std::uint64_t m_forwardSession = 0;
    bool m_forwardBusy = false;
    std::condition_variable m_forwardIdle;
    std::uint64_t m_nextSession = 0; // host threads only

    // How often the forwarding thread drains the queue while blocks come.
    static constexpr long kForwardPeriodMs = 5;
    sem_t m_wake; // posted without ever blocking, waited on by the forwarding thread
    std::atomic<bool> m_stopForwarding{false};
    std::atomic<bool> m_forwardingParked{false}; // the forwarding thread waits for a post
    std::atomic<std::uint64_t> m_dropped{0};
    std::uint64_t m_droppedReported = 0; // forwarding thread only, as the next
    std::chrono::steady_clock::time_point m_droppedReportedAt{};
    std::thread m_forwarder;
};
