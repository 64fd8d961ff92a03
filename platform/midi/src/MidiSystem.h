#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/midi/MidiServices.h"

namespace Platform::Midi
{

// A client of the layer. The driver keeps its own state in driverData.
struct ClientState
{
    MIDIClientRef ref = 0;
    std::string name;
    MIDISetupChangedProc setupChanged = nullptr;
    void* setupRefCon = nullptr;
    std::shared_ptr<void> driverData;

    // Held while the setup-changed callback runs and while the client is disposed of; guards alive.
    std::recursive_mutex callbackLock;
    bool alive = true;
};

// A port of a client. The driver keeps its own state in driverData.
struct PortState
{
    MIDIPortRef ref = 0;
    std::shared_ptr<ClientState> client;
    bool input = false;
    std::string name;
    MIDIReadProc readProc = nullptr;
    void* readRefCon = nullptr;
    std::shared_ptr<void> driverData;

    // Held while the read callback runs and while connections change; guards alive and connections.
    std::recursive_mutex callbackLock;
    bool alive = true;
    std::vector<std::pair<MIDIEndpointRef, void*>> connections;
};

// What a driver does for the layer. Calls come from the layer's functions on the callers' threads; the layer
// has checked the references and the arguments before. A driver hands received data to MidiSystem::deliver.
class MidiDriver
{
public:
    virtual ~MidiDriver() = default;

    virtual const char* name() const = 0;
    virtual OSStatus openClient(ClientState& client) = 0;
    virtual void closeClient(ClientState& client) = 0;
    virtual OSStatus openPort(ClientState& client, PortState& port) = 0;
    virtual void closePort(ClientState& client, PortState& port) = 0;

    virtual std::vector<MIDIEndpointRef> endpoints(bool destinations) = 0;
    virtual OSStatus endpointName(MIDIEndpointRef endpoint, std::string* name) = 0;
    virtual OSStatus deviceName(MIDIEndpointRef endpoint, std::string* name) = 0;

    virtual OSStatus connect(PortState& port, MIDIEndpointRef source) = 0;
    virtual void disconnect(PortState& port, MIDIEndpointRef source) = 0;
    virtual OSStatus send(PortState& port, MIDIEndpointRef destination, const MIDIPacketList& list) = 0;
};

// The process's MIDI layer: the driver and the registry of clients and ports.
class MidiSystem
{
public:
    // Created at the first call, never destroyed (threads of the drivers may outlive static destruction).
    static MidiSystem& instance();

    MidiDriver* driver() const { return m_driver.get(); }

    OSStatus createClient(const std::string& name, MIDISetupChangedProc setupChanged, void* refCon,
                          MIDIClientRef* client);
    OSStatus disposeClient(MIDIClientRef client);
    OSStatus createPort(MIDIClientRef client, bool input, const std::string& name, MIDIReadProc readProc,
                        void* refCon, MIDIPortRef* port);
    OSStatus disposePort(MIDIPortRef port);
    OSStatus connect(MIDIPortRef port, MIDIEndpointRef source, void* refCon);
    OSStatus disconnect(MIDIPortRef port, MIDIEndpointRef source);
    OSStatus send(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list);

    // For the drivers, on their delivery threads: hands a list from a source to one input port, or to every
    // input port connected to the source; runs the read callback under the port's callback lock, only while
    // the port lives and is connected to that source.
    void deliver(MIDIPortRef port, MIDIEndpointRef source, const MIDIPacketList& list);
    void deliverFromSource(MIDIEndpointRef source, const MIDIPacketList& list);
    // Runs the setup-changed callback of one client, or of every client.
    void notifySetupChanged(MIDIClientRef client);
    void notifySetupChangedAll();

private:
    MidiSystem();

    std::shared_ptr<ClientState> findClient(MIDIClientRef client);
    std::shared_ptr<PortState> findPort(MIDIPortRef port);
    void notify(ClientState& client);
    static void deliverTo(PortState& port, MIDIEndpointRef source, const MIDIPacketList& list);

    std::unique_ptr<MidiDriver> m_driver;

    std::mutex m_mutex; // guards the two maps and the reference counter
    std::map<MIDIClientRef, std::shared_ptr<ClientState>> m_clients;
    std::map<MIDIPortRef, std::shared_ptr<PortState>> m_ports;
    MIDIObjectRef m_nextRef = 0x40000001;
};

std::unique_ptr<MidiDriver> makeAlsaDriver(MidiSystem& system);
std::unique_ptr<MidiDriver> makeLoopbackDriver(MidiSystem& system);

// The loopback driver of the process, null when the driver is another.
class LoopbackDriver;
LoopbackDriver* loopbackDriver();

} // namespace Platform::Midi
