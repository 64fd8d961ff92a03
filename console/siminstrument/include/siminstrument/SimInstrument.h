#pragma once
// The simulated instrument: a Tarnlow A or B made of our own core (models, receive side, bulk engine) that
// sits on the loopback MIDI driver and answers the editor as the instrument does. Tests drive editor, MIDI,
// instrument and back through it, and the standalone program starts against it when no instrument is attached
// (TARNLOW_SIMULATED_INSTRUMENT, read by the product memory API).
//
// Its core is its own: an event port manager, a station server over the factory content in a root of its
// own, a core assistant with its send bridge and a bulk dump engine with its bridge; nothing is shared with
// an editor in the same process. It plugs the device "KORVEL Tarnlow <model>" with the endpoints "Port1"
// (MIDI port) and "Port4" (editor port) both ways; SysEx is answered on Port4.
//
// What it does with a message from the editor (gathered from the bytes sent to either of its destinations):
// an identity request gets the identity reply; every other SysEx goes first through the bulk engine's check.
// Dumps and requests, and the refused (codes 7 to 11), go to the engine as arriving on the editor port, which
// acknowledges complete units and raises its notices; a request of the active-sense value, a mode message and
// a store-multi request are answered here; other parameter changes and requests go into the core as received
// (group id 7, so the core sends nothing back but the answers to requests), change requests (F0 43 4n, such
// as the editor's voice selection) as edits made on the instrument (group id 18), which the core carries out
// and reports back as parameter changes. Channel messages and foreign makers' messages are ignored. It sends
// a heartbeat at every interval.
//
// The loopback has one responder: the instrument plugged last answers, one at a time.
//
// Threads: the instrument has one thread of its own, which builds the core, does all of the core's work and
// tears it down. The loopback's responder (which runs inside the editor's send) only queues the bytes; the
// answers go out from the instrument's thread. Every public operation may be called from any thread other
// than the instrument's own; run() and panel() wait for the instrument's thread. m_mutex guards the queue,
// the settings and the record of outcomes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/MidiServices.h"
#include "siminstrument/siminstrument_export.h"

namespace CMA
{
class Assistant;
}
namespace BDA
{
class BulkDumpAssistant;
}

namespace SimInstrument
{

using Bytes = std::vector<std::uint8_t>;

// The identity reply of the universal identity request: model Tarnlow, firmware 0.
SIMINSTRUMENT_EXPORT Bytes defaultIdentityReply();

struct Settings
{
    // 'A' or 'B': the model the ports name.
    char model = 'A';
    std::chrono::milliseconds heartbeatInterval{1000};
    Bytes identityReply = defaultIdentityReply();
    // 0 to 15, 16 all, 17 off (the instrument's system setting).
    int deviceNumber = 16;
    bool bulkReceive = true;
};

// What became of one message from the editor: the bulk engine's check code (or -1 for a message the check
// never saw: an identity request, a channel message, a foreign maker's message) and the engine's notice after
// it (0 for none). It is recorded before any answer to the message leaves, so an outcome is there for every
// answer the editor has heard.
struct Outcome
{
    int code;
    unsigned short notice;
    Bytes message;
};

class SIMINSTRUMENT_EXPORT Instrument
{
public:
    // Builds the core on the instrument's thread and plugs the four endpoints; plugged() tells whether the
    // loopback was there to plug into (without it the instrument answers nothing).
    explicit Instrument(Settings settings = {});
    // Unplugs the endpoints, stops the thread (tearing the core down there) and removes the instrument's
    // root whole.
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    bool plugged() const { return m_port4Out != 0; }
    // The device name, "KORVEL Tarnlow A" or "KORVEL Tarnlow B".
    std::string deviceName() const;
    // The endpoints: the editor's port (4) and the MIDI port (1), as sources (what the instrument sends) and
    // destinations (what it receives).
    MIDIEndpointRef source(int port) const { return port == 4 ? m_port4Out : m_port1Out; }
    MIDIEndpointRef destination(int port) const { return port == 4 ? m_port4In : m_port1In; }

    // Runs the work on the instrument's thread with its core and waits for it.
    void run(const std::function<void(CMA::Assistant& core, BDA::BulkDumpAssistant& engine)>& work);
    // A change made on the instrument's panel: the work runs as run() does, under the panel's group id, so
    // the core tells the editor of every leaf it changes.
    void panel(const std::function<void(CMA::Assistant& core)>& work);
    // Waits until every byte queued so far has been answered (and the answers injected).
    void settle();

    // Silenced, it answers nothing and sends no heartbeat; what arrives meanwhile is dropped.
    void silence(bool on);
    void setHeartbeatInterval(std::chrono::milliseconds interval);
    void setIdentityReply(Bytes reply);
    void setDeviceNumber(int number);
    void setBulkReceive(bool on);
    // Sends one heartbeat now (unless silenced).
    void heartbeat();
    // A fault on the line: the next count bulk dumps that arrive have their checksum byte changed.
    void corruptDumps(int count);

    std::vector<Outcome> outcomes() const;
    void clearOutcomes();
    // The number of messages gathered so far and of heartbeats sent.
    std::uint64_t received() const { return m_received.load(); }
    std::uint64_t heartbeats() const { return m_heartbeats.load(); }
    // The instrument's thread.
    std::thread::id thread() const { return m_thread.get_id(); }
    // The root of its content files.
    const std::string& root() const { return m_root; }

    // The core's bridges inject here (the instrument's thread only).
    void sendFromInstrument(const std::uint8_t* bytes, std::size_t length);

private:
    class Core;
    // What the loopback's responder holds instead of the instrument (see the source).
    struct Inbox;
    struct Chunk
    {
        int port; // 1 or 4
        Bytes bytes;
    };
    // A task of run() and its completion.
    struct Task
    {
        std::function<void()> work;
        bool done = false;
    };

    void main();
    void respond(MIDIEndpointRef destination, const Bytes& bytes);
    void take(int port, const Bytes& bytes);
    void handle(int port, const Bytes& message);
    void handleSysEx(const Bytes& message);
    void answerMode(const Bytes& message, int kind);
    void sendHeartbeat();
    std::uint8_t deviceNibble() const;
    void record(int code, unsigned short notice, const Bytes& message);

    const Settings m_initial;
    const std::string m_root;
    MIDIEndpointRef m_port1Out = 0, m_port4Out = 0, m_port1In = 0, m_port4In = 0;
    std::shared_ptr<Inbox> m_inbox;

    mutable std::mutex m_mutex; // guards everything down to m_stop
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Chunk> m_chunks;
    std::deque<Task*> m_tasks;
    bool m_busy = false;
    bool m_ready = false;
    bool m_stop = false;
    bool m_silenced = false;
    bool m_heartbeatNow = false;
    int m_corruptDumps = 0;
    std::chrono::milliseconds m_interval;
    Bytes m_identityReply;
    std::vector<Outcome> m_outcomes;

    std::atomic<std::uint64_t> m_received{0};
    std::atomic<std::uint64_t> m_heartbeats{0};

    // The instrument's thread's own: the core, the SysEx being gathered per port, and the answers to the
    // message being handled, held until its outcome is recorded.
    Core* m_core = nullptr;
    Bytes m_gathering[2];
    bool m_inSysEx[2] = {false, false};
    bool m_holdingAnswers = false;
    std::vector<Bytes> m_heldAnswers;

    std::thread m_thread; // started last, joined by the destructor
};

} // namespace SimInstrument

// The process's instrument, for the product memory API, which loads this library by path and finds these by
// name. start makes it once ("A" or "B"; anything else fails) and answers whether it is plugged; stop ends
// it.
extern "C" SIMINSTRUMENT_EXPORT bool tarnlow_siminstrument_start(const char* model);
extern "C" SIMINSTRUMENT_EXPORT void tarnlow_siminstrument_stop();
