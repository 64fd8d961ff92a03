/*
 * Forms the public MIDI calls over the process's one MidiSystem, and builds and unpacks packet
 * lists. Calls on clients, ports, connections and sending go to the MidiSystem, which checks them;
 * questions about endpoints go straight to its driver. Whichever call asks for the system first
 * makes it. A packet list is one packed block of bytes that the builder grows in place, and
 * readers step through it with MIDIPacketNext.
 */
#include "platform/midi/MidiServices.h"

#include <cstring>

#include "MidiSystem.h"

using Platform::Midi::MidiSystem;

MIDIPacketListBuilder::MIDIPacketListBuilder()
{
    clear();
}

// Appends 8 bytes of time stamp, 2 of length and the data, then raises the count at the front. A
// refused packet leaves the list as it was. Null data is accepted with length 0.
bool MIDIPacketListBuilder::add(const void* data, std::size_t length, MIDITimeStamp timeStamp)
{
    if (length > kMIDIMaxPacketBytes || (length > 0 && !data))
        return false;
    const std::size_t at = m_storage.size();
    m_storage.resize(at + 10 + length);
    // Taken after the resize, which may move the storage; for the same reason a pointer from
    // list() must not be used after another add.
    std::uint8_t* packet = m_storage.data() + at;
    // The cast keeps the whole length only as long as kMIDIMaxPacketBytes is at most 65535.
    const auto shortLength = static_cast<std::uint16_t>(length);
    // Packets follow each other without padding, so fields can lie at odd offsets and are copied
    // bytewise: after a first packet of 3 bytes the next starts at 4 + 10 + 3 = 17.
    std::memcpy(packet, &timeStamp, 8);
    std::memcpy(packet + 8, &shortLength, 2);
    if (length > 0)
        std::memcpy(packet + 10, data, length);
    std::uint32_t count = packetCount() + 1;
    std::memcpy(m_storage.data(), &count, 4);
    return true;
}

void MIDIPacketListBuilder::clear()
{
    // The four zero bytes are the packet count; they must be there before packetCount or add reads
    // them.
    m_storage.assign(4, 0);
}

// Points into the builder's own storage and lives no longer than it.
const MIDIPacketList* MIDIPacketListBuilder::list() const
{
    return reinterpret_cast<const MIDIPacketList*>(m_storage.data());
}

std::uint32_t MIDIPacketListBuilder::packetCount() const
{
    std::uint32_t count = 0;
    std::memcpy(&count, m_storage.data(), 4);
    return count;
}

std::size_t MIDIPacketListBuilder::size() const
{
    return m_storage.size();
}

// Keeps the packet borders, a packet without data giving an empty vector, but drops the time
// stamps. A null list gives no packets.
std::vector<std::vector<std::uint8_t>> MIDIPacketListContents(const MIDIPacketList* list)
{
    std::vector<std::vector<std::uint8_t>> packets;
    if (!list)
        return packets;
    const MIDIPacket* packet = list->packet;
    for (std::uint32_t i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet))
    {
        const std::uint8_t* data = packet->data;
        packets.emplace_back(data, data + packet->length);
    }
    return packets;
}

// Null when the system has no driver.
const char* MIDIDriverName()
{
    const auto* driver = MidiSystem::instance().driver();
    return driver ? driver->name() : nullptr;
}

OSStatus MIDIClientCreate(const std::string& name, MIDISetupChangedProc setupChanged, void* refCon,
                          MIDIClientRef* client)
{
    return MidiSystem::instance().createClient(name, setupChanged, refCon, client);
}

OSStatus MIDIClientDispose(MIDIClientRef client)
{
    return MidiSystem::instance().disposeClient(client);
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, const std::string& name, MIDIReadProc readProc,
                             void* readProcRefCon, MIDIPortRef* port)
{
    // Without a lostProc, lost input goes unreported on this port.
    return MidiSystem::instance().createPort(client, true, name, readProc, nullptr, readProcRefCon, port);
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, const std::string& name, MIDIReadProc readProc,
                             MIDIInputLostProc lostProc, void* readProcRefCon, MIDIPortRef* port)
{
    return MidiSystem::instance().createPort(client, true, name, readProc, lostProc, readProcRefCon, port);
}

OSStatus MIDIOutputPortCreate(MIDIClientRef client, const std::string& name, MIDIPortRef* port)
{
    // The read procedure may be null only because the port is not an input.
    return MidiSystem::instance().createPort(client, false, name, nullptr, nullptr, nullptr, port);
}

OSStatus MIDIPortDispose(MIDIPortRef port)
{
    return MidiSystem::instance().disposePort(port);
}

namespace midi_services
{

std::vector<MIDIEndpointRef> endpoints(bool destinations)
{
    auto* driver = MidiSystem::instance().driver();
    return driver ? driver->endpoints(destinations) : std::vector<MIDIEndpointRef>{};
}

MIDIEndpointRef endpointAt(bool destinations, long index)
{
    const std::vector<MIDIEndpointRef> all = endpoints(destinations);
    // The sign is tested first, since -1 made unsigned would be a huge index. Each call takes a
    // fresh list, so an index within an earlier count may by now give 0.
    if (index < 0 || static_cast<unsigned long>(index) >= all.size())
        return 0;
    return all[static_cast<std::size_t>(index)];
}

} // namespace midi_services
using midi_services::endpointAt;
using midi_services::endpoints;

int MIDIGetNumberOfSources()
{
    return static_cast<int>(endpoints(false).size());
}

MIDIEndpointRef MIDIGetSource(long index)
{
    return endpointAt(false, index);
}

int MIDIGetNumberOfDestinations()
{
    return static_cast<int>(endpoints(true).size());
}

MIDIEndpointRef MIDIGetDestination(long index)
{
    return endpointAt(true, index);
}

OSStatus MIDIEndpointGetName(MIDIEndpointRef endpoint, std::string* name)
{
    auto* driver = MidiSystem::instance().driver();
    // Tested before the driver, so a null name gives kMIDIInvalidArgument even when there is no
    // driver.
    if (!name)
        return kMIDIInvalidArgument;
    if (!driver)
        return kMIDIDriverUnavailable;
    return driver->endpointName(endpoint, name);
}

OSStatus MIDIEndpointGetDeviceName(MIDIEndpointRef endpoint, std::string* name)
{
    auto* driver = MidiSystem::instance().driver();
    if (!name)
        return kMIDIInvalidArgument;
    if (!driver)
        return kMIDIDriverUnavailable;
    return driver->deviceName(endpoint, name);
}

OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connectionRefCon)
{
    return MidiSystem::instance().connect(port, source, connectionRefCon);
}

OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source)
{
    return MidiSystem::instance().disconnect(port, source);
}

OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list)
{
    return MidiSystem::instance().send(port, destination, list);
}
