#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform_export.h"

// The MIDI layer: clients, input and output ports, the machine's MIDI endpoints, connections and sending.
//
// A client owns ports. An input port is connected to any number of sources; each connection carries a
// reference of the caller's (the connection reference) that comes back with every packet list read from that
// source. An output port sends packet lists to a destination. Endpoints (sources and destinations) are
// counted and found by index; a reference of 0 means none. Every function answers a status: kMIDINoError (0)
// or a negative code below.
//
// The layer exists once per process. Its driver is chosen at the first call from the variable
// "TARNLOW_MIDI_DRIVER": "alsa" (also when unset or empty) drives the ALSA sequencer, whose endpoints are the
// sequencer ports of the other clients of the machine, in the order of client and port number, named by port
// and by client (the device); "loopback" is an in-process stand-in that tests script (MidiLoopback.h). Any
// other value is reported once and leaves the layer without a driver: no client can be made, and there are no
// endpoints.
//
// Threads. Read callbacks run on a thread of the layer (one per client with ALSA, one for the process with
// the loopback), never on the caller's; the callbacks of one port never overlap. Once
// MIDIPortDisconnectSource, MIDIPortDispose or MIDIClientDispose has returned, no callback for that
// connection, port or client runs any more, and a callback that is running when such a call comes in
// finishes first (the call waits for it). A callback may itself disconnect or dispose of its own port; it
// must not wait for another thread that does so. Delivering a packet list takes no lock and allocates
// nothing: a port's connections are published as a list that is replaced whole, and a change waits until
// the deliveries that may still see the old list have ended. The setup-changed callback of a client runs on
// the same thread under the client's callback lock, with the same guarantee for MIDIClientDispose. Sending
// runs on the caller's thread; sends through one client are serialised.

using OSStatus = std::int32_t;
using MIDIObjectRef = std::uint32_t;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;
// Nanoseconds of the steady clock; 0 means now. Sends leave at once whatever their time stamps.
using MIDITimeStamp = std::uint64_t;

enum : OSStatus
{
    kMIDINoError = 0,
    kMIDIDriverUnavailable =
        -1, // no driver: unknown TARNLOW_MIDI_DRIVER, or the system's MIDI cannot be opened
    kMIDIInvalidArgument = -2, // a null pointer or list where one is needed
    kMIDIInvalidClient = -3,
    kMIDIInvalidPort = -4,     // no such port, or a port of the wrong direction
    kMIDIUnknownEndpoint = -5, // no such endpoint (never was, or unplugged)
    kMIDINoName = -6,          // the endpoint or its device has no name
    kMIDINotConnected = -7,
    kMIDIMessageTooLong = -8, // more than kMIDIMaxSendBytes in one send
    kMIDIClientFailed = -9,
    kMIDIPortFailed = -10,
    kMIDIConnectFailed = -11,
    kMIDISendFailed = -12,
};

// The most bytes one MIDISend carries (all its packets together), and the most one packet holds.
inline constexpr std::size_t kMIDIMaxSendBytes = 4096;
inline constexpr std::size_t kMIDIMaxPacketBytes = 4096;

#pragma pack(push, 1)
// One packet: its time stamp, its length and that many bytes. Any bytes: whole messages, several messages, or
// a piece of a SysEx message (with or without its F0 or F7). In a list, packets follow each other without
// gaps, each taking 10 + length bytes; the data array is only as long as the length says (MIDIPacketNext).
struct MIDIPacket
{
    MIDITimeStamp timeStamp;
    std::uint16_t length;
    std::uint8_t data[kMIDIMaxPacketBytes];
};

// The number of packets, then the packets. A list on the stack holds one packet of up to kMIDIMaxPacketBytes;
// longer lists are built in a buffer (MIDIPacketListBuilder).
struct MIDIPacketList
{
    std::uint32_t numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)

// The packet after the given one in its list.
inline const MIDIPacket* MIDIPacketNext(const MIDIPacket* packet)
{
    return reinterpret_cast<const MIDIPacket*>(reinterpret_cast<const std::uint8_t*>(packet) + 10 +
                                               packet->length);
}

// Called with each packet list read from a connected source, the port's reference and the connection's.
using MIDIReadProc = void (*)(const MIDIPacketList* list, void* readProcRefCon, void* srcConnRefCon);
// Called on the port's read thread when data its sources sent were lost before they could be read (the
// system's input buffer overflowed), with the port's reference and the connection's; what was lost is
// unknown.
using MIDIInputLostProc = void (*)(void* readProcRefCon, void* srcConnRefCon);
// Called when endpoints appear or go away.
using MIDISetupChangedProc = void (*)(void* refCon);

// Builds a packet list in a buffer of its own.
class PLATFORM_EXPORT MIDIPacketListBuilder
{
public:
    MIDIPacketListBuilder();

    // Appends a packet of length bytes (0 allowed); false, nothing appended, above kMIDIMaxPacketBytes.
    bool add(const void* data, std::size_t length, MIDITimeStamp timeStamp = 0);
    void clear();

    const MIDIPacketList* list() const;
    std::uint32_t packetCount() const;
    // Bytes of the whole list, headers included.
    std::size_t size() const;

private:
    std::vector<std::uint8_t> m_storage;
};

// The bytes of every packet of a list, one vector per packet, in order; empty for a null list.
PLATFORM_EXPORT std::vector<std::vector<std::uint8_t>> MIDIPacketListContents(const MIDIPacketList* list);

// The driver's name ("alsa", "loopback"), or null when the layer has none.
PLATFORM_EXPORT const char* MIDIDriverName();

// A client named name. setupChanged (may be null) is called with refCon when endpoints appear or go away.
PLATFORM_EXPORT OSStatus MIDIClientCreate(const std::string& name, MIDISetupChangedProc setupChanged,
                                          void* refCon, MIDIClientRef* client);
// Disposes of the client and every port it still has.
PLATFORM_EXPORT OSStatus MIDIClientDispose(MIDIClientRef client);

// An input port; readProc (required) receives what its connected sources send, with readProcRefCon.
PLATFORM_EXPORT OSStatus MIDIInputPortCreate(MIDIClientRef client, const std::string& name,
                                             MIDIReadProc readProc, void* readProcRefCon, MIDIPortRef* port);
// The same with lostProc (may be null), called once for every connection of the port when input was lost.
PLATFORM_EXPORT OSStatus MIDIInputPortCreate(MIDIClientRef client, const std::string& name,
                                             MIDIReadProc readProc, MIDIInputLostProc lostProc,
                                             void* readProcRefCon, MIDIPortRef* port);
PLATFORM_EXPORT OSStatus MIDIOutputPortCreate(MIDIClientRef client, const std::string& name,
                                              MIDIPortRef* port);
// Disconnects and disposes of a port.
PLATFORM_EXPORT OSStatus MIDIPortDispose(MIDIPortRef port);

// Endpoint counts, and the endpoint at a 0-based index: 0 for an index outside 0 .. count - 1.
PLATFORM_EXPORT int MIDIGetNumberOfSources();
PLATFORM_EXPORT MIDIEndpointRef MIDIGetSource(long index);
PLATFORM_EXPORT int MIDIGetNumberOfDestinations();
PLATFORM_EXPORT MIDIEndpointRef MIDIGetDestination(long index);

// The endpoint's own name, and the name of the device it belongs to; kMIDINoName when there is none,
// kMIDIUnknownEndpoint for an endpoint that is not present. Names are UTF-8.
PLATFORM_EXPORT OSStatus MIDIEndpointGetName(MIDIEndpointRef endpoint, std::string* name);
PLATFORM_EXPORT OSStatus MIDIEndpointGetDeviceName(MIDIEndpointRef endpoint, std::string* name);

// Connects a source to an input port; what the source sends reaches the port's read callback with
// connectionRefCon. Connecting a connected source again only replaces its reference.
PLATFORM_EXPORT OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source,
                                               void* connectionRefCon);
PLATFORM_EXPORT OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source);

// Sends a packet list through an output port to a destination, at once, on the calling thread. At most
// kMIDIMaxSendBytes in all packets together; longer lists are refused whole (kMIDIMessageTooLong).
PLATFORM_EXPORT OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list);
