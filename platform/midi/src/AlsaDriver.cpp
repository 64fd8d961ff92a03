#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "AlsaCoding.h"
#include "MidiSystem.h"
#include "WalkedTable.h"
#include "jstd/JDebug.h"

namespace Platform::Midi
{

namespace alsa_driver
{

// Endpoint references name a sequencer address: 0x10000 | client << 8 | port, never 0.
constexpr MIDIEndpointRef kAddressTag = 0x10000;

MIDIEndpointRef endpointOf(int client, int port)
{
    return kAddressTag | static_cast<MIDIEndpointRef>(client) << 8 | static_cast<MIDIEndpointRef>(port);
}

// ALSA's library prints its own line for every failed open ("ALSA lib seq_hw.c:...") through its default
// error handler; the driver says what failed once, in words, and keeps ALSA quiet meanwhile. The quiet
// handler is this thread's own and for the open only: ALSA's default handler consults it, while a
// process-wide handler the host may have installed is neither replaced nor bypassed.
void quietAlsa(const char*, int, const char*, int, const char*, va_list) {}

// ALSA's header declares the setter outside its C linkage block, so it is looked up by its C name.
int openSequencer(snd_seq_t** sequencer)
{
    using SetLocal = snd_local_error_handler_t (*)(snd_local_error_handler_t);
    static const auto setLocal = reinterpret_cast<SetLocal>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_local"));
    const snd_local_error_handler_t former = setLocal ? setLocal(&quietAlsa) : nullptr;
    const int error = snd_seq_open(sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (setLocal)
        setLocal(former);
    return error;
}

// Said once per process, whichever open fails first.
void reportNoSequencer(int error)
{
    static std::atomic<bool> reported{false};
    if (reported.exchange(true))
        return;
    if (error == -ENOENT)
        JSTD::JDebug::dumpError(
            "MIDI: this machine has no ALSA sequencer (/dev/snd/seq is missing; the kernel "
            "module snd-seq makes it), so no MIDI port is offered and the editor works "
            "without the instrument\n");
    else
        JSTD::JDebug::dumpError(
            "MIDI: the ALSA sequencer cannot be opened (%s), so no MIDI port is offered and "
            "the editor works without the instrument\n",
            snd_strerror(error));
}

bool addressOf(MIDIEndpointRef endpoint, int& client, int& port)
{
    if ((endpoint & 0xFFFF0000u) != kAddressTag)
        return false;
    client = static_cast<int>((endpoint >> 8) & 0xFF);
    port = static_cast<int>(endpoint & 0xFF);
    return true;
}

constexpr unsigned int kSourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned int kDestinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr int kEncoderBuffer = 256;
// Room in the kernel and in the library for SysEx events of several kilobytes.
constexpr int kInputPool = 1000;
constexpr std::size_t kInputBuffer = 65536;

MIDITimeStamp now()
{
    return static_cast<MIDITimeStamp>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// The input ports of a client by their sequencer port. Published whole and never changed, so the reader
// looks a port up without a lock.
struct PortEntry
{
    int port;
    std::weak_ptr<PortState> state;
};
using PortTable = std::vector<PortEntry>;

// The sequencer state of one client: its own sequencer handle with its ports, and the thread that reads it.
struct AlsaClient
{
    snd_seq_t* seq = nullptr;
    int id = -1;
    int setupPort = -1;
    int wake = -1; // eventfd that stops the reader
    MIDIClientRef ref = 0;
    std::thread reader;
    std::unique_ptr<EventReceiver> receiver; // reader thread only

    // The input ports, walked by the reader without a lock; portsMutex serialises the writers.
    WalkedTable<PortTable> ports;
    std::mutex portsMutex;

    // One send through the client at a time, so that the events of two sends never interleave: a send
    // takes the turn (sending) under sendMutex, lets the mutex go while its events leave, and gives the
    // turn back. Closing a port waits for the turn too. The mutex is never held while an event is written
    // or while a send waits for room in the kernel's pool.
    std::mutex sendMutex;
    std::condition_variable sendTurnFree;
    bool sending = false; // guarded by sendMutex

    std::atomic<bool> detached{false}; // the reader was left to end by itself and closes the handle
};

struct AlsaPort
{
    int port = -1;
    snd_midi_event_t* encoder = nullptr; // touched only with the client's send turn
    bool inSysEx = false;                // touched only with the client's send turn
};

// Holds the client's send turn for its life.
class SendTurn
{
public:
    explicit SendTurn(AlsaClient& client) : m_client(client)
    {
        std::unique_lock lock(client.sendMutex);
        client.sendTurnFree.wait(lock, [&] { return !client.sending; });
        client.sending = true;
    }
    ~SendTurn()
    {
        {
            std::lock_guard lock(m_client.sendMutex);
            m_client.sending = false;
        }
        m_client.sendTurnFree.notify_one();
    }
    SendTurn(const SendTurn&) = delete;
    SendTurn& operator=(const SendTurn&) = delete;

private:
    AlsaClient& m_client;
};

// The longest one send waits for room in the kernel's pool, all its events together.
constexpr int kRoomWaitMs = 2000;

class AlsaDriver final : public MidiDriver
{
public:
    explicit AlsaDriver(MidiSystem& system) : m_system(system) {}

    const char* name() const override { return "alsa"; }

    OSStatus openClient(ClientState& client) override
    {
        auto state = std::make_shared<AlsaClient>();
        state->ref = client.ref;
        snd_seq_t* seq = nullptr;
        const int error = openSequencer(&seq);
        if (error < 0)
        {
            reportNoSequencer(error);
            return kMIDIClientFailed;
        }
        state->seq = seq;
        snd_seq_set_client_name(seq, client.name.c_str());
        snd_seq_set_client_pool_input(seq, kInputPool);
        snd_seq_set_input_buffer_size(seq, kInputBuffer);
        state->id = snd_seq_client_id(seq);
        state->wake = eventfd(0, EFD_CLOEXEC);
        state->receiver = std::make_unique<EventReceiver>();
        if (state->id < 0 || state->wake < 0 || !state->receiver->valid())
        {
            release(*state);
            return kMIDIClientFailed;
        }
        if (client.setupChanged)
        {
            // The system's announce port tells of clients and ports that come and go.
            state->setupPort =
                snd_seq_create_simple_port(seq, "Setup", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                           SND_SEQ_PORT_TYPE_APPLICATION);
            if (state->setupPort >= 0)
                snd_seq_connect_from(seq, state->setupPort, SND_SEQ_CLIENT_SYSTEM,
                                     SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        }
        {
            std::lock_guard lock(m_mutex);
            m_ownClients.insert(state->id);
        }
        // The reader keeps the state alive while it runs.
        state->reader = std::thread([this, state] { read(*state); });
        client.driverData = state;
        return kMIDINoError;
    }

    void closeClient(ClientState& client) override
    {
        auto state = std::static_pointer_cast<AlsaClient>(client.driverData);
        if (!state)
            return;
        const std::uint64_t one = 1;
        if (write(state->wake, &one, sizeof one) < 0)
            JSTD::JDebug::dumpError("!!! cannot stop the MIDI reader of client %d\n", state->id);
        {
            std::lock_guard lock(m_mutex);
            m_ownClients.erase(state->id);
        }
        if (state->reader.get_id() == std::this_thread::get_id())
        {
            // Disposed of from its own callback: the reader stops when the callback returns and closes the
            // handle itself.
            state->detached = true;
            state->reader.detach();
            return;
        }
        if (state->reader.joinable())
            state->reader.join();
        release(*state);
    }

    OSStatus openPort(ClientState& client, PortState& port) override
    {
        auto owner = std::static_pointer_cast<AlsaClient>(client.driverData);
        auto state = std::make_shared<AlsaPort>();
        const unsigned int caps = port.input ? kDestinationCaps : kSourceCaps;
        state->port =
            snd_seq_create_simple_port(owner->seq, port.name.c_str(), caps,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (state->port < 0)
            return kMIDIPortFailed;
        if (!port.input && snd_midi_event_new(kEncoderBuffer, &state->encoder) < 0)
        {
            snd_seq_delete_simple_port(owner->seq, state->port);
            return kMIDIPortFailed;
        }
        if (port.input)
        {
            std::lock_guard lock(owner->portsMutex);
            PortTable table = owner->ports.current();
            table.push_back(PortEntry{state->port, port.weak_from_this()});
            owner->ports.publish(std::move(table));
        }
        port.driverData = state;
        return kMIDINoError;
    }

    void closePort(ClientState& client, PortState& port) override
    {
        auto owner = std::static_pointer_cast<AlsaClient>(client.driverData);
        auto state = std::static_pointer_cast<AlsaPort>(port.driverData);
        if (!owner || !state)
            return;
        {
            std::lock_guard lock(owner->portsMutex);
            PortTable table = owner->ports.current();
            std::erase_if(table, [&](const PortEntry& entry) { return entry.port == state->port; });
            owner->ports.publish(std::move(table));
        }
        const SendTurn turn(*owner);
        snd_seq_delete_simple_port(owner->seq, state->port);
        if (state->encoder)
            snd_midi_event_free(state->encoder);
        state->encoder = nullptr;
    }

    std::vector<MIDIEndpointRef> endpoints(bool destinations) override
    {
        std::vector<MIDIEndpointRef> refs;
        std::lock_guard lock(m_mutex);
        snd_seq_t* seq = query();
        if (!seq)
            return refs;
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        snd_seq_client_info_malloc(&client);
        snd_seq_port_info_malloc(&port);
        const unsigned int wanted = destinations ? kDestinationCaps : kSourceCaps;
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(seq, client) >= 0)
        {
            const int id = snd_seq_client_info_get_client(client);
            if (id == SND_SEQ_CLIENT_SYSTEM || m_ownClients.count(id) || id == snd_seq_client_id(seq))
                continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(seq, port) >= 0)
            {
                const unsigned int caps = snd_seq_port_info_get_capability(port);
                if ((caps & wanted) == wanted && !(caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                    refs.push_back(endpointOf(id, snd_seq_port_info_get_port(port)));
            }
        }
        snd_seq_port_info_free(port);
        snd_seq_client_info_free(client);
        std::sort(refs.begin(), refs.end());
        return refs;
    }

    OSStatus endpointName(MIDIEndpointRef endpoint, std::string* name) override
    {
        int client = 0;
        int port = 0;
        if (!addressOf(endpoint, client, port))
            return kMIDIUnknownEndpoint;
        std::lock_guard lock(m_mutex);
        snd_seq_t* seq = query();
        if (!seq)
            return kMIDIUnknownEndpoint;
        snd_seq_port_info_t* info = nullptr;
        snd_seq_port_info_malloc(&info);
        OSStatus status = kMIDIUnknownEndpoint;
        if (snd_seq_get_any_port_info(seq, client, port, info) >= 0)
            status = take(snd_seq_port_info_get_name(info), name);
        snd_seq_port_info_free(info);
        return status;
    }

    OSStatus deviceName(MIDIEndpointRef endpoint, std::string* name) override
    {
        int client = 0;
        int port = 0;
        if (!addressOf(endpoint, client, port))
            return kMIDIUnknownEndpoint;
        std::lock_guard lock(m_mutex);
        snd_seq_t* seq = query();
        if (!seq)
            return kMIDIUnknownEndpoint;
        snd_seq_port_info_t* portInfo = nullptr;
        snd_seq_client_info_t* info = nullptr;
        snd_seq_port_info_malloc(&portInfo);
        snd_seq_client_info_malloc(&info);
        OSStatus status = kMIDIUnknownEndpoint;
        if (snd_seq_get_any_port_info(seq, client, port, portInfo) >= 0 &&
            snd_seq_get_any_client_info(seq, client, info) >= 0)
            status = take(snd_seq_client_info_get_name(info), name);
        snd_seq_client_info_free(info);
        snd_seq_port_info_free(portInfo);
        return status;
    }

    OSStatus connect(PortState& port, MIDIEndpointRef source) override
    {
        int client = 0;
        int sourcePort = 0;
        if (!addressOf(source, client, sourcePort))
            return kMIDIUnknownEndpoint;
        auto owner = std::static_pointer_cast<AlsaClient>(port.client->driverData);
        auto state = std::static_pointer_cast<AlsaPort>(port.driverData);
        return snd_seq_connect_from(owner->seq, state->port, client, sourcePort) < 0 ? kMIDIConnectFailed
                                                                                     : kMIDINoError;
    }

    void disconnect(PortState& port, MIDIEndpointRef source) override
    {
        int client = 0;
        int sourcePort = 0;
        if (!addressOf(source, client, sourcePort))
            return;
        auto owner = std::static_pointer_cast<AlsaClient>(port.client->driverData);
        auto state = std::static_pointer_cast<AlsaPort>(port.driverData);
        // Fails when the source has gone away, which ended the connection already.
        snd_seq_disconnect_from(owner->seq, state->port, client, sourcePort);
    }

    OSStatus send(PortState& port, MIDIEndpointRef destination, const MIDIPacketList& list) override
    {
        int client = 0;
        int destinationPort = 0;
        if (!addressOf(destination, client, destinationPort))
            return kMIDIUnknownEndpoint;
        auto owner = std::static_pointer_cast<AlsaClient>(port.client->driverData);
        auto state = std::static_pointer_cast<AlsaPort>(port.driverData);
        const SendTurn turn(*owner);
        if (!state->encoder)
            return kMIDIInvalidPort;
        const auto roomUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRoomWaitMs);
        const MIDIPacket* packet = list.packet;
        for (std::uint32_t i = 0; i < list.numPackets; ++i, packet = MIDIPacketNext(packet))
        {
            const std::uint8_t* data = packet->data;
            for (const SendRun& run : splitForSending(data, packet->length, state->inSysEx))
            {
                snd_seq_event_t event;
                if (run.sysEx)
                {
                    snd_seq_ev_clear(&event);
                    snd_seq_ev_set_sysex(&event, static_cast<unsigned int>(run.end - run.begin),
                                         const_cast<std::uint8_t*>(data + run.begin));
                    if (!output(*owner, *state, client, destinationPort, event, roomUntil))
                        return kMIDISendFailed;
                    snd_midi_event_reset_encode(state->encoder); // SysEx ends a running status
                    continue;
                }
                for (std::size_t at = run.begin; at < run.end; ++at)
                {
                    snd_seq_ev_clear(&event);
                    if (snd_midi_event_encode_byte(state->encoder, data[at], &event) == 1 &&
                        event.type != SND_SEQ_EVENT_NONE &&
                        !output(*owner, *state, client, destinationPort, event, roomUntil))
                        return kMIDISendFailed;
                }
            }
        }
        return kMIDINoError;
    }

private:
    static OSStatus take(const char* text, std::string* name)
    {
        if (!text || !*text)
            return kMIDINoName;
        *name = text;
        return kMIDINoError;
    }

    // The handle for listing the machine's ports, opened at the first look; m_mutex held.
    snd_seq_t* query()
    {
        if (!m_query && !m_queryFailed)
        {
            const int error = openSequencer(&m_query);
            if (error < 0)
            {
                m_query = nullptr;
                m_queryFailed = true;
                reportNoSequencer(error);
            }
            else
                snd_seq_set_client_name(m_query, "Tarnlow MIDI ports");
        }
        return m_query;
    }

    static void release(AlsaClient& state)
    {
        state.receiver.reset();
        if (state.wake >= 0)
            close(state.wake);
        state.wake = -1;
        if (state.seq)
            snd_seq_close(state.seq);
        state.seq = nullptr;
    }

    // Sends one event directly to the destination. While the kernel's pool is full it waits for room (the
    // sequencer's descriptors turning writable), until the send's deadline at most. With the client's send
    // turn, no lock.
    static bool output(AlsaClient& owner, AlsaPort& port, int client, int destinationPort,
                       snd_seq_event_t& event, std::chrono::steady_clock::time_point deadline)
    {
        snd_seq_ev_set_source(&event, port.port);
        snd_seq_ev_set_dest(&event, client, destinationPort);
        snd_seq_ev_set_direct(&event);
        for (;;)
        {
            const int result = snd_seq_event_output_direct(owner.seq, &event);
            if (result >= 0)
                return true;
            if (result != -EAGAIN)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return false;
            pollfd fds[4];
            const int count = snd_seq_poll_descriptors(owner.seq, fds, 4, POLLOUT);
            if (poll(fds, static_cast<nfds_t>(count), static_cast<int>(left)) < 0 && errno != EINTR)
                return false;
        }
    }

    // The reader of one client: waits on the sequencer and the stop signal, hands every event on.
    void read(AlsaClient& state)
    {
        readEvents(state);
        if (state.detached)
            release(state);
    }

    void readEvents(AlsaClient& state)
    {
        const int count = snd_seq_poll_descriptors_count(state.seq, POLLIN);
        std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
        snd_seq_poll_descriptors(state.seq, fds.data(), static_cast<unsigned int>(count), POLLIN);
        fds[static_cast<std::size_t>(count)] = pollfd{state.wake, POLLIN, 0};
        for (;;)
        {
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            if (fds.back().revents)
                return;
            for (;;)
            {
                snd_seq_event_t* event = nullptr;
                const int result = snd_seq_event_input(state.seq, &event);
                if (result == -ENOSPC)
                {
                    // The kernel dropped events it had no room for: the ports hear of it; read on.
                    lostInput(state);
                    continue;
                }
                if (result < 0)
                    break;
                if (event)
                    handle(state, *event);
            }
        }
    }

    void handle(AlsaClient& state, const snd_seq_event_t& event)
    {
        if (event.source.client == SND_SEQ_CLIENT_SYSTEM && event.source.port == SND_SEQ_PORT_SYSTEM_ANNOUNCE)
        {
            if (event.type >= SND_SEQ_EVENT_CLIENT_START && event.type <= SND_SEQ_EVENT_PORT_CHANGE)
                m_system.notifySetupChanged(state.ref);
            return;
        }
        std::shared_ptr<PortState> port;
        for (const PortEntry& entry : state.ports.beginWalk())
            if (entry.port == event.dest.port)
                port = entry.state.lock();
        state.ports.endWalk();
        if (!port)
            return;
        const MIDIEndpointRef source = endpointOf(event.source.client, event.source.port);
        state.receiver->receive(
            event, now(), [&](const MIDIPacketList& list) { MidiSystem::deliverTo(*port, source, list); });
    }

    static void lostInput(AlsaClient& state)
    {
        // A port disposed of by a callback below leaves the table walked here in place until the walk ends.
        for (const PortEntry& entry : state.ports.beginWalk())
            if (std::shared_ptr<PortState> port = entry.state.lock())
                MidiSystem::reportLost(*port);
        state.ports.endWalk();
    }

    MidiSystem& m_system;
    std::mutex m_mutex; // guards m_query, m_queryFailed and m_ownClients
    snd_seq_t* m_query = nullptr;
    bool m_queryFailed = false;
    std::set<int> m_ownClients;
};

} // namespace alsa_driver
using alsa_driver::AlsaDriver;

std::unique_ptr<MidiDriver> makeAlsaDriver(MidiSystem& system)
{
    return std::make_unique<AlsaDriver>(system);
}

} // namespace Platform::Midi
