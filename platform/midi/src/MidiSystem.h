#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// A connection of an input port: the source and the caller's reference that comes with its data.
struct Connection
{
    MIDIEndpointRef source;
    void* refCon;
};
using ConnectionList = std::vector<Connection>;

// A port of a client. The driver keeps its own state in driverData.
//
// Delivery takes no lock: it counts itself in (entered), reads alive and the published connection list, runs
// the callback and counts itself out (finished). A change (connect, disconnect, disposal) publishes a new
// list (or clears alive) and then waits until every delivery counted in before it has been counted out; the
// counts and the published list are sequentially consistent atomics, so a delivery either was counted before
// the change looked, and is waited for, or sees the change. A change made by a callback of the port itself
// does not wait for its own delivery. Lists replaced stay until a change has waited past them.
struct PortState : std::enable_shared_from_this<PortState>
{
    MIDIPortRef ref = 0;
    std::shared_ptr<ClientState> client;
    bool input = false;
    std::string name;
    MIDIReadProc readProc = nullptr;
    MIDIInputLostProc lostProc = nullptr;
    void* readRefCon = nullptr;
    std::shared_ptr<void> driverData;

    std::atomic<bool> alive{true};
    std::atomic<const ConnectionList*> connections{nullptr};
    std::atomic<std::uint32_t> entered{0};
    std::atomic<std::uint32_t> finished{0};
    std::atomic<std::thread::id> deliveringThread{}; // the thread running a callback of the port, if any

    // Serialises the changes; never taken by delivery, never held while a change waits.
    std::recursive_mutex changeLock;
    // Every list published and not yet freed, with its generation; the last one is the current list.
    std::vector<std::pair<std::uint64_t, std::unique_ptr<const ConnectionList>>> lists; // changeLock
    std::uint64_t generation = 0;                                                       // changeLock
};

// What a driver does for the layer. Calls come from the layer's functions on the callers' threads; the layer
// has checked the references and the arguments before. A driver hands received data to MidiSystem::deliver.
class MidiDriver
{
public:
    virtual ~MidiDriver() = default;

    virtual const char* name() const = 0;
    // As the process exits: a thread the driver keeps for the layer's whole life ends (the layer itself is
    // never destroyed). Nothing is delivered after it.
    virtual void endThreads() {}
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
    // Created at the first call, never destroyed (threads of the drivers may outlive static destruction);
    // the threads its driver keeps end as the process exits (or the library is unloaded), in an exit handler
    // registered when the layer is made.
    static MidiSystem& instance();

    MidiDriver* driver() const { return m_driver.get(); }

    // While the layer is not made yet, makes it choose the loopback unless TARNLOW_MIDI_DRIVER names a
    // driver; answers whether the loopback is the driver (and makes the layer).
    static bool wishLoopback();

    OSStatus createClient(const std::string& name, MIDISetupChangedProc setupChanged, void* refCon,
                          MIDIClientRef* client);
    OSStatus disposeClient(MIDIClientRef client);
    OSStatus createPort(MIDIClientRef client, bool input, const std::string& name, MIDIReadProc readProc,
                        MIDIInputLostProc lostProc, void* refCon, MIDIPortRef* port);
    OSStatus disposePort(MIDIPortRef port);
    OSStatus connect(MIDIPortRef port, MIDIEndpointRef source, void* refCon);
    OSStatus disconnect(MIDIPortRef port, MIDIEndpointRef source);
    OSStatus send(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list);

    // For the drivers, on their delivery threads: hands a list from a source to one input port, or to every
    // input port connected to the source; runs the read callback only while the port lives and is connected
    // to that source. deliverTo takes no lock and allocates nothing.
    static void deliverTo(PortState& port, MIDIEndpointRef source, const MIDIPacketList& list);
    void deliverFromSource(MIDIEndpointRef source, const MIDIPacketList& list);
    // Tells every connection of a port, or every input port connected to a source, that input was lost.
    static void reportLost(PortState& port);
    void reportLostFromSource(MIDIEndpointRef source);
    // Runs the setup-changed callback of one client, or of every client.
    void notifySetupChanged(MIDIClientRef client);
    void notifySetupChangedAll();

private:
    explicit MidiSystem(bool loopbackWished);

    std::shared_ptr<ClientState> findClient(MIDIClientRef client);
    std::shared_ptr<PortState> findPort(MIDIPortRef port);
    void notify(ClientState& client);
    std::vector<std::shared_ptr<PortState>> inputPorts();
    // Publishes a new connection list (the port's changeLock held) and answers its generation.
    static std::uint64_t install(PortState& port, ConnectionList connections);
    // Waits (without the changeLock) until no delivery may still read a list older than generation, and
    // frees those lists; a callback of the port itself does not wait.
    static void settle(PortState& port, std::uint64_t generation);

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
