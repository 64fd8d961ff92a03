#include "MidiSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "jstd/JDebug.h"

namespace Platform::Midi
{

MidiSystem& MidiSystem::instance()
{
    static MidiSystem* system = new MidiSystem;
    return *system;
}

MidiSystem::MidiSystem()
{
    const char* choice = std::getenv("TARNLOW_MIDI_DRIVER");
    if (!choice || !*choice || std::strcmp(choice, "alsa") == 0)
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
        state->ref = m_nextRef++;
    }
    const OSStatus status = m_driver->openClient(*state);
    if (status != kMIDINoError)
        return status;
    {
        std::lock_guard lock(m_mutex);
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
                                MIDIReadProc readProc, void* refCon, MIDIPortRef* port)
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
    state->readRefCon = refCon;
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
    std::vector<std::pair<MIDIEndpointRef, void*>> connections;
    {
        // Waits for a running callback; none starts afterwards.
        std::lock_guard callbacks(state->callbackLock);
        state->alive = false;
        connections.swap(state->connections);
    }
    {
        std::lock_guard lock(m_mutex);
        m_ports.erase(port);
    }
    for (const auto& connection : connections)
        m_driver->disconnect(*state, connection.first);
    m_driver->closePort(*state->client, *state);
    return kMIDINoError;
}

OSStatus MidiSystem::connect(MIDIPortRef port, MIDIEndpointRef source, void* refCon)
{
    std::shared_ptr<PortState> state = findPort(port);
    if (!state || !state->input || !m_driver)
        return kMIDIInvalidPort;
    if (source == 0)
        return kMIDIUnknownEndpoint;
    {
        std::lock_guard callbacks(state->callbackLock);
        const auto it = std::find_if(state->connections.begin(), state->connections.end(),
                                     [source](const auto& connection) { return connection.first == source; });
        if (it != state->connections.end())
        {
            it->second = refCon;
            return kMIDINoError;
        }
    }
    const OSStatus status = m_driver->connect(*state, source);
    if (status != kMIDINoError)
        return status;
    std::lock_guard callbacks(state->callbackLock);
    if (!state->alive)
        return kMIDIInvalidPort;
    state->connections.emplace_back(source, refCon);
    return kMIDINoError;
}

OSStatus MidiSystem::disconnect(MIDIPortRef port, MIDIEndpointRef source)
{
    std::shared_ptr<PortState> state = findPort(port);
    if (!state || !state->input || !m_driver)
        return kMIDIInvalidPort;
    {
        // Waits for a running callback of this port; none runs for this source afterwards.
        std::lock_guard callbacks(state->callbackLock);
        const auto it = std::find_if(state->connections.begin(), state->connections.end(),
                                     [source](const auto& connection) { return connection.first == source; });
        if (it == state->connections.end())
            return kMIDINotConnected;
        state->connections.erase(it);
    }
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

void MidiSystem::deliverTo(PortState& port, MIDIEndpointRef source, const MIDIPacketList& list)
{
    // The lock stays held across the callback: that is what keeps a disconnect from returning while a
    // callback for the connection still runs, and keeps the callbacks of one port from overlapping.
    std::lock_guard callbacks(port.callbackLock);
    if (!port.alive)
        return;
    const auto it = std::find_if(port.connections.begin(), port.connections.end(),
                                 [source](const auto& connection) { return connection.first == source; });
    if (it == port.connections.end())
        return;
    port.readProc(&list, port.readRefCon, it->second);
}

void MidiSystem::deliver(MIDIPortRef port, MIDIEndpointRef source, const MIDIPacketList& list)
{
    if (std::shared_ptr<PortState> state = findPort(port))
        deliverTo(*state, source, list);
}

void MidiSystem::deliverFromSource(MIDIEndpointRef source, const MIDIPacketList& list)
{
    std::vector<std::shared_ptr<PortState>> ports;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [ref, port] : m_ports)
            if (port->input)
                ports.push_back(port);
    }
    for (const auto& port : ports)
        deliverTo(*port, source, list);
}

void MidiSystem::notify(ClientState& client)
{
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
