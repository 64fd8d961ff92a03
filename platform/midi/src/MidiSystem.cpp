/*
 * Keeps the process's MIDI clients and ports and carries input from the driver to their callbacks.
 * Both are held by ref in maps under m_mutex, as shared pointers, so that a state found there
 * outlives its removal. A port's connections are an immutable list behind an atomic pointer:
 * deliveries read it without a lock, counting themselves in and out, while a change installs a new
 * list under changeLock and then settles, which waits for the deliveries already begun before
 * freeing older lists. Setup callbacks run under the client's callbackLock instead.
 */
#include "MidiSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "jstd/JDebug.h"

namespace Platform::Midi
{

namespace midi_system
{

// The process's layer, made at the first call and never destroyed; creationMutex serialises its making with
// a wish for the loopback, which only a layer not yet made can follow.
std::atomic<MidiSystem*> theSystem{nullptr};
std::mutex creationMutex;
bool loopbackWished = false; // creationMutex

} // namespace midi_system
using midi_system::creationMutex;
using midi_system::loopbackWished;
using midi_system::theSystem;

MidiSystem& MidiSystem::instance()
{
    // The acquire pairs with the release store below, so whoever sees the pointer also sees the
    // finished layer.
    if (MidiSystem* system = theSystem.load(std::memory_order_acquire))
        return *system;
    std::lock_guard lock(creationMutex);
    // Looked at again under the lock, as another thread may have made the layer since the first
    // look.
    if (!theSystem.load(std::memory_order_relaxed))
    {
        // The constructor runs with creationMutex held, so neither it nor a driver being made may
        // call instance(); the driver is handed the system instead.
        theSystem.store(new MidiSystem(loopbackWished), std::memory_order_release);
        // What is destroyed after this handler (made before the layer) may still use the layer, but no
        // delivery: a program's end waits for no thread of the driver.
        (void)std::atexit(
            []
            {
                if (MidiSystem* system = theSystem.load(std::memory_order_acquire);
                    system && system->driver())
                    system->driver()->endThreads();
            });
    }
    return *theSystem.load(std::memory_order_relaxed);
}

bool MidiSystem::wishLoopback()
{
    {
        std::lock_guard lock(creationMutex);
        if (!theSystem.load(std::memory_order_relaxed))
            loopbackWished = true;
    }
    // Outside the block, because this may make the layer and so take creationMutex itself. The
    // answer tells what is in use, not whether the wish was noted.
    return loopbackDriver() != nullptr;
}

// With the variable unset or empty, the wish picks loopback and its absence alsa. Set to "alsa" it
// gives alsa even against a wish. The comparison is exact, so "ALSA" leaves m_driver null and
// creating a client then fails with kMIDIDriverUnavailable.
MidiSystem::MidiSystem(bool loopbackWished)
{
    const char* choice = std::getenv("TARNLOW_MIDI_DRIVER");
    // A driver named by the user stands; without one the wish for the loopback decides.
    if ((!choice || !*choice) && loopbackWished)
        m_driver = makeLoopbackDriver(*this);
    else if (!choice || !*choice || std::strcmp(choice, "alsa") == 0)
        m_driver = makeAlsaDriver(*this);
    else if (std::strcmp(choice, "loopback") == 0)
        m_driver = makeLoopbackDriver(*this);
    else
        JSTD::JDebug::dumpError(
            "!!! TARNLOW_MIDI_DRIVER \"%s\" names no MIDI driver (alsa, loopback); MIDI is off\n", choice);
}

std::shared_ptr<ClientState> MidiSystem::findClient(MIDIClientRef client)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_clients.find(client);
    return it == m_clients.end() ? nullptr : it->second;
}

std::shared_ptr<PortState> MidiSystem::findPort(MIDIPortRef port)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_ports.find(port);
    return it == m_ports.end() ? nullptr : it->second;
}

OSStatus MidiSystem::createClient(const std::string& name, MIDISetupChangedProc setupChanged, void* refCon,
                                  MIDIClientRef* client)
{
    if (!client)
        return kMIDIInvalidArgument;
    *client = 0;
    if (!m_driver)
        return kMIDIDriverUnavailable;
    auto state = std::make_shared<ClientState>();
    state->name = name;
    state->setupChanged = setupChanged;
    state->setupRefCon = refCon;
    {
        std::lock_guard lock(m_mutex);
        // Clients and ports draw from one counter, so a client's ref is not also a port's. A
        // failed open uses up its number.
        state->ref = m_nextRef++;
    }
    const OSStatus status = m_driver->openClient(*state);
    if (status != kMIDINoError)
        return status;
    {
        std::lock_guard lock(m_mutex);
        // Entered only after the driver has opened it, so no setup change reaches a client that is
        // half made.
        m_clients[state->ref] = state;
    }
    *client = state->ref;
    return kMIDINoError;
}

OSStatus MidiSystem::disposeClient(MIDIClientRef client)
{
    std::shared_ptr<ClientState> state = findClient(client);
    if (!state || !m_driver)
        return kMIDIInvalidClient;
    // The refs are gathered first because disposePort takes m_mutex and erases from the map being
    // walked.
    std::vector<MIDIPortRef> ports;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [ref, port] : m_ports)
            if (port->client == state)
                ports.push_back(ref);
    }
    for (MIDIPortRef port : ports)
        disposePort(port);
    {
        // Waits for a setup callback running on another thread; a later one finds alive false
        // under the same lock and is skipped.
        std::lock_guard callbacks(state->callbackLock);
        state->alive = false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_clients.erase(client);
    }
    m_driver->closeClient(*state);
    return kMIDINoError;
}

OSStatus MidiSystem::createPort(MIDIClientRef client, bool input, const std::string& name,
                                MIDIReadProc readProc, MIDIInputLostProc lostProc, void* refCon,
                                MIDIPortRef* port)
{
    if (!port)
        return kMIDIInvalidArgument;
    *port = 0;
    if (input && !readProc)
        return kMIDIInvalidArgument;
    std::shared_ptr<ClientState> owner = findClient(client);
    if (!owner || !m_driver)
        return kMIDIInvalidClient;
    auto state = std::make_shared<PortState>();
    state->client = owner;
    state->input = input;
    state->name = name;
    state->readProc = readProc;
    state->lostProc = lostProc;
    state->readRefCon = refCon;
    // An empty list from the start lets connect and disconnect read through the pointer without a
    // null test. No changeLock is needed while nobody else knows the port.
    install(*state, {});
    {
        std::lock_guard lock(m_mutex);
        state->ref = m_nextRef++;
    }
    const OSStatus status = m_driver->openPort(*owner, *state);
    if (status != kMIDINoError)
        return status;
    {
        std::lock_guard lock(m_mutex);
        m_ports[state->ref] = state;
    }
    *port = state->ref;
    return kMIDINoError;
}

OSStatus MidiSystem::disposePort(MIDIPortRef port)
{
    std::shared_ptr<PortState> state = findPort(port);
    if (!state || !m_driver)
        return kMIDIInvalidPort;
    ConnectionList connections;
    std::uint64_t generation = 0;
    {
        // Marking the port dead and emptying its list under one lock keeps a connect in progress
        // from adding to it afterwards: connect tests alive under the same lock.
        std::lock_guard changes(state->changeLock);
        state->alive = false;
        // Saved before the empty list replaces them, since the driver must still be told of each
        // below.
        connections = *state->connections.load();
        generation = install(*state, {});
    }
    // Waits for a running callback; none starts afterwards.
    settle(*state, generation);
    {
        std::lock_guard lock(m_mutex);
        m_ports.erase(port);
    }
    for (const Connection& connection : connections)
        m_driver->disconnect(*state, connection.source);
    m_driver->closePort(*state->client, *state);
    return kMIDINoError;
}

namespace midi_system
{

ConnectionList::iterator findConnection(ConnectionList& connections, MIDIEndpointRef source)
{
    return std::find_if(connections.begin(), connections.end(),
                        [source](const Connection& connection) { return connection.source == source; });
}

// Runs call with the port's connections as a delivery, unless the port has gone.
template <class Call> void asDelivery(PortState& port, Call&& call)
{
    // Counted in before the list is read. A changer publishes its list before it reads this count,
    // so it either waits for this delivery or the delivery sees the new list.
    port.entered.fetch_add(1);
    if (port.alive.load())
    {
        if (const ConnectionList* connections = port.connections.load())
        {
            // Lets settle recognise a callback that changes its own port.
            port.deliveringThread.store(std::this_thread::get_id());
            call(*connections);
            port.deliveringThread.store(std::thread::id{});
        }
    }
    // Counted out even when the port was dead, otherwise settle would wait for a delivery that has
    // already ended.
    port.finished.fetch_add(1);
    port.finished.notify_all();
}

} // namespace midi_system
using midi_system::asDelivery;
using midi_system::findConnection;

OSStatus MidiSystem::connect(MIDIPortRef port, MIDIEndpointRef source, void* refCon)
{
    std::shared_ptr<PortState> state = findPort(port);
    if (!state || !state->input || !m_driver)
        return kMIDIInvalidPort;
    if (source == 0)
        return kMIDIUnknownEndpoint;
    // Stays 0 if the source is not connected yet; this relies on install not returning 0.
    std::uint64_t generation = 0;
    {
        std::lock_guard changes(state->changeLock);
        ConnectionList connections = *state->connections.load();
        const auto it = findConnection(connections, source);
        if (it != connections.end())
        {
            // Connecting a source again only swaps its refCon; the driver is not asked a second
            // time.
            it->refCon = refCon;
            generation = install(*state, std::move(connections));
        }
    }
    if (generation)
    {
        settle(*state, generation);
        return kMIDINoError;
    }
    const OSStatus status = m_driver->connect(*state, source);
    if (status != kMIDINoError)
        return status;
    {
        std::lock_guard changes(state->changeLock);
        // The driver was called without the lock, so the port may have been disposed of in the
        // meantime.
        if (!state->alive)
            return kMIDIInvalidPort;
        ConnectionList connections = *state->connections.load();
        connections.push_back(Connection{source, refCon});
        generation = install(*state, std::move(connections));
    }
    settle(*state, generation);
    return kMIDINoError;
}

OSStatus MidiSystem::disconnect(MIDIPortRef port, MIDIEndpointRef source)
{
    std::shared_ptr<PortState> state = findPort(port);
    if (!state || !state->input || !m_driver)
        return kMIDIInvalidPort;
    std::uint64_t generation = 0;
    {
        std::lock_guard changes(state->changeLock);
        ConnectionList connections = *state->connections.load();
        const auto it = findConnection(connections, source);
        if (it == connections.end())
            return kMIDINotConnected;
        connections.erase(it);
        generation = install(*state, std::move(connections));
    }
    // Waits for a running callback of this port; none runs for this source afterwards.
    settle(*state, generation);
    // The driver is told last, when no delivery can find the source in the list any more.
    m_driver->disconnect(*state, source);
    return kMIDINoError;
}

OSStatus MidiSystem::send(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list)
{
    if (!list)
        return kMIDIInvalidArgument;
    std::shared_ptr<PortState> state = findPort(port);
    if (!state || state->input || !m_driver)
        return kMIDIInvalidPort;
    if (destination == 0)
        return kMIDIUnknownEndpoint;
    // The limit applies to the data of all packets together, without their headers; a sum of
    // exactly kMIDIMaxSendBytes still passes.
    std::size_t total = 0;
    const MIDIPacket* packet = list->packet;
    for (std::uint32_t i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet))
    {
        total += packet->length;
        if (total > kMIDIMaxSendBytes)
            return kMIDIMessageTooLong;
    }
    return m_driver->send(*state, destination, *list);
}

// Publishes a new list and returns its number for settle. Call with changeLock held once the port
// is shared. The older lists stay in port.lists, as a delivery may still be reading one.
std::uint64_t MidiSystem::install(PortState& port, ConnectionList connections)
{
    auto list = std::make_unique<const ConnectionList>(std::move(connections));
    const ConnectionList* published = list.get();
    port.lists.emplace_back(++port.generation, std::move(list));
    port.connections.store(published);
    return port.generation;
}

// Must be called without changeLock: a callback being waited for may want that lock to change its
// port, and it is taken again below.
void MidiSystem::settle(PortState& port, std::uint64_t generation)
{
    // A callback of the port changing it: its own delivery cannot end first, and the lists it may still
    // read stay until a later change has waited past them.
    if (port.deliveringThread.load() == std::this_thread::get_id())
        return;
    const std::uint32_t begun = port.entered.load();
    // The signed difference keeps the order right when the counters wrap. With begun 2 and done
    // 0xFFFFFFFF it is -3, so the wait goes on; at done 2 it is 0 and ends.
    for (std::uint32_t done = port.finished.load(); static_cast<std::int32_t>(done - begun) < 0;
         done = port.finished.load())
        port.finished.wait(done);
    std::lock_guard changes(port.changeLock);
    // With lists 3, 4 and 5 present, settling 4 frees only 3; the later change settles its own.
    std::erase_if(port.lists, [generation](const auto& list) { return list.first < generation; });
}

void MidiSystem::deliverTo(PortState& port, MIDIEndpointRef source, const MIDIPacketList& list)
{
    asDelivery(port,
               [&](const ConnectionList& connections)
               {
                   for (const Connection& connection : connections)
                   {
                       if (connection.source == source)
                       {
                           port.readProc(&list, port.readRefCon, connection.refCon);
                           // Leaves only the lambda, so asDelivery still counts the delivery out.
                           // A port gets a packet list at most once.
                           return;
                       }
                   }
               });
}

// For a loss that cannot be laid to one source: each connection of the port is told, with its own
// refCon.
void MidiSystem::reportLost(PortState& port)
{
    if (!port.lostProc)
        return;
    asDelivery(port,
               [&](const ConnectionList& connections)
               {
                   for (const Connection& connection : connections)
                       port.lostProc(port.readRefCon, connection.refCon);
               });
}

// A snapshot, so that callbacks run without m_mutex and may use the MIDI calls. A port disposed of
// after it was taken is passed over by asDelivery's test of alive.
std::vector<std::shared_ptr<PortState>> MidiSystem::inputPorts()
{
    std::vector<std::shared_ptr<PortState>> ports;
    std::lock_guard lock(m_mutex);
    for (const auto& [ref, port] : m_ports)
        if (port->input)
            ports.push_back(port);
    return ports;
}

void MidiSystem::deliverFromSource(MIDIEndpointRef source, const MIDIPacketList& list)
{
    for (const auto& port : inputPorts())
        deliverTo(*port, source, list);
}

void MidiSystem::reportLostFromSource(MIDIEndpointRef source)
{
    for (const auto& port : inputPorts())
    {
        if (!port->lostProc)
            continue;
        asDelivery(*port,
                   [&](const ConnectionList& connections)
                   {
                       // Unlike reportLost, tells only the connection to this source.
                       for (const Connection& connection : connections)
                           if (connection.source == source)
                               port->lostProc(port->readRefCon, connection.refCon);
                   });
    }
}

void MidiSystem::notify(ClientState& client)
{
    // Held during the callback itself; that is what lets disposeClient wait for it.
    std::lock_guard callbacks(client.callbackLock);
    if (client.alive && client.setupChanged)
        client.setupChanged(client.setupRefCon);
}

void MidiSystem::notifySetupChanged(MIDIClientRef client)
{
    if (std::shared_ptr<ClientState> state = findClient(client))
        notify(*state);
}

void MidiSystem::notifySetupChangedAll()
{
    // Copied so that m_mutex is free during the callbacks, which may want to create a port or look
    // one up.
    std::vector<std::shared_ptr<ClientState>> clients;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [ref, client] : m_clients)
            clients.push_back(client);
    }
    for (const auto& client : clients)
        notify(*client);
}

} // namespace Platform::Midi
