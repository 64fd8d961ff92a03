/*
 * Carries events between processes over TCP and UDP, on IPv6 and IPv4. The manager holds the
 * adapters and a table of socket entries that carriers share by reference count. Reading goes from
 * preSelect and postSelect through findEntry and readEvent to execEvent, or to execEventInSync
 * while a return is awaited, which pick a carrier by id or server name. Sending goes through
 * sendEvent, which stamps the frame, writes what is queued on the entry and may wait for the
 * answer. A carrier is a client through m_connected or a server through its registered lists, and
 * each record there stands for one counted reference.
 */
#include "evtsrv/SocketCarrier.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "CarrierSupport.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "evtsrv/PortFinder.h"

#define EVTSRV_SOURCE_NAME "src/SocketCarrier.cpp"
#include "Report.h"

namespace EvtSrv
{

using CarrierSupport::appendPayload;
using CarrierSupport::isWireKind;

namespace socket_carrier
{

using CarrierSupport::pid;
constexpr unsigned short kDefaultPort = 10000;

// True when each bit of kind is also in mask. An adapter kind joins a transport bit with a family
// bit, so clearing either one in the mask rules the adapter out: kind 5 fits mask 13 (5 & 13 = 5)
// but not mask 14 (5 & 14 = 4).
bool fits(unsigned int kind, unsigned int mask)
{
    return (kind & mask) == kind;
}

// The target needs at least 47 bytes: up to 46 characters are copied and index 46 always gets the
// terminator, because strncpy adds none when the source fills the limit. Null is copied as empty
// text.
void copyAddress(char* to, const char* from)
{
    std::strncpy(to, from ? from : "", 46);
    to[46] = '\0';
}

// Keeps the low 16 bits of the parsed number, so "70000" gives 4464 (70000 - 65536). Text that
// does not start with a number gives 0.
unsigned short readPortNumber(const char* text)
{
    return static_cast<unsigned short>(std::strtoul(text, nullptr, 10) & 0xFFFF);
}

// Compares the bare address bytes and ignores port and scope. Interfaces without an address have a
// null pointer in the getifaddrs list, hence the first test. A family other than AF_INET is read
// as IPv6, so callers pass AF_INET or AF_INET6 with bytes of the matching size.
bool sameAddress(const sockaddr* a, int family, const void* bytes)
{
    if (!a || a->sa_family != family)
        return false;
    if (family == AF_INET)
        return std::memcmp(&reinterpret_cast<const sockaddr_in*>(a)->sin_addr, bytes, sizeof(in_addr)) == 0;
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, bytes, sizeof(in6_addr)) == 0;
}

// Walks the interfaces of this machine until one has the address. If the list cannot be read the
// answer is false, so the address then counts as not local.
bool isInterfaceAddress(int family, const void* bytes)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* it = list; it && !found; it = it->ifa_next)
        found = sameAddress(it->ifa_addr, family, bytes);
    freeifaddrs(list);
    return found;
}

} // namespace socket_carrier
using socket_carrier::fits;
using socket_carrier::isInterfaceAddress;
using socket_carrier::kDefaultPort;
using socket_carrier::readPortNumber;

// Shared by the managers of the process and changed without a lock, hence atomic. It holds the
// base port for the next manager that is made without an explicit one.
std::atomic<unsigned short> SocketCarrierManager::nextPortNumber{kDefaultPort};
// Counts registrations across the carriers of the process, not per carrier, so two servers here do
// not give out the same registration id.
std::atomic<std::uint64_t> SocketCarrier::registeredCarrierIdMax{0};

// The decoded form of a connect frame. The fields from client to connectionPort stand in the order
// in which connectBySockInfo writes them. The sender block does not come from the client's text:
// readEvent puts it behind the payload from what the adapter reported.
struct SocketCarrierManager::ConnectRequest
{
    std::string client;
    std::string server;
    std::uint32_t kind = 0;
    std::uint16_t servicePort = 0;
    std::uint16_t connectionPort = 0;
    read_ext_info_t sender{};
};

// --- SocketCarrierManager ---

SocketCarrierManager::SocketCarrierManager(EventPortManager* manager, unsigned int behave)
    : CarrierManager(manager), m_behave(behave)
{
    initSocket(nextPortNumber.load());
    // The next manager of the process starts above every port this one took.
    unsigned int highest = 0;
    for (SocketAdapter* adapter : m_adapters)
        highest = std::max<unsigned int>(highest, adapter->getPort());
    if (!m_adapters.empty() && highest < 0xFFFF)
    {
        // Raises the shared number and never lowers it. When another thread changes it first, the
        // failed exchange reloads current and the loop tests again, so a higher value set
        // meanwhile stays. With adapters on 10000 and 10001 the next manager starts at 10002. The
        // check for 0xFFFF above keeps highest + 1 from wrapping to 0.
        unsigned short current = nextPortNumber.load();
        while (current <= highest &&
               !nextPortNumber.compare_exchange_weak(current, static_cast<unsigned short>(highest + 1)))
        {
        }
    }
}

// With an explicit base port the shared nextPortNumber is neither read nor raised.
// EVTSRV_SOCKET_PORT still takes precedence over the given port, because initSocket reads it last.
SocketCarrierManager::SocketCarrierManager(EventPortManager* manager, unsigned int behave,
                                           unsigned short basePort)
    : CarrierManager(manager), m_behave(behave)
{
    initSocket(basePort);
}

// The order matters: cleanupSocket still calls into the accepter and the adapters, and the
// accepter was given pointers to the TCP adapters, so it goes before they are deleted. The manager
// owns the adapters that are still in m_adapters.
SocketCarrierManager::~SocketCarrierManager()
{
    cleanupSocket();
    m_accepter.reset();
    for (SocketAdapter* adapter : m_adapters)
        delete adapter;
    m_adapters.clear();
}

// Creates the adapters that the flags and the environment leave enabled, then opens them. TCP and
// UDP use the same numbers; when both families are on, IPv6 gets the port and IPv4 the one after
// it, for example 10000 and 10001. With one family alone, that family gets the port itself.
void SocketCarrierManager::initSocket(unsigned short basePort)
{
    auto present = [](const char* variable) { return std::getenv(variable) != nullptr; };
    const bool six = !(m_behave & ConBehave_DisableIPv6) && !present("EVTSRV_STOP_SOCKET_V6");
    // What the environment switches off is written back into m_behave, since canConnectCarrier
    // later looks at the flags and not at the environment.
    if (!six)
        m_behave |= ConBehave_DisableIPv6;
    const bool four = !(m_behave & ConBehave_DisableIPv4) && !present("EVTSRV_STOP_SOCKET_V4");
    if (!four)
        m_behave |= ConBehave_DisableIPv4;
    unsigned short port = basePort;
    if (const char* setting = std::getenv("EVTSRV_SOCKET_PORT"))
        port = readPortNumber(setting);

    if (!(m_behave & ConBehave_DisableTcp) && !present("EVTSRV_STOP_SOCKET_TCP"))
    {
        m_accepter = std::make_unique<TcpConnectionAccepter>(this);
        TcpAdapter* sixAdapter = nullptr;
        if (six)
        {
            sixAdapter = new TcpAdapter(this, ProtocolKind_IPv6, port);
            addSocketAdapter(sixAdapter);
            m_accepter->addAdapter(sixAdapter);
        }
        if (four)
        {
            auto* fourAdapter = new TcpAdapter(this, ProtocolKind_IPv4,
                                               sixAdapter ? static_cast<unsigned short>(port + 1) : port);
            addSocketAdapter(fourAdapter);
            m_accepter->addAdapter(fourAdapter);
        }
    }
    else
    {
        m_behave |= ConBehave_DisableTcp;
    }

    if (!(m_behave & ConBehave_DisableUdp) && !present("EVTSRV_STOP_SOCKET_UDP"))
    {
        bool sixMade = false;
        if (six)
        {
            addSocketAdapter(new UdpAdapter(this, ProtocolKind_IPv6, port));
            sixMade = true;
        }
        if (four)
            addSocketAdapter(new UdpAdapter(this, ProtocolKind_IPv4,
                                            sixMade ? static_cast<unsigned short>(port + 1) : port));
    }
    else
    {
        m_behave |= ConBehave_DisableUdp;
    }

    // Sockets are opened once the adapters exist, and the accepter starts last because it works on
    // the TCP adapters prepared here.
    for (SocketAdapter* adapter : m_adapters)
        adapter->initSocket();
    getEventPortManager()->cancelSelect();
    if (m_accepter)
        m_accepter->init();
}

// Stops the accepter before the adapters it draws on, then closes the descriptors that the entries
// own. Clearing the table makes earlier entry pointers invalid, so m_readyEntry is reset too;
// pointers held by carriers are caught later by isSocketEntry.
void SocketCarrierManager::cleanupSocket()
{
    if (m_accepter)
        m_accepter->cleanup();
    for (SocketAdapter* adapter : m_adapters)
        adapter->cleanupSocket();
    for (_sockaddr_info_t& entry : m_table)
        closeSocket(&entry);
    m_table.clear();
    m_readyEntry = nullptr;
}

_CarrierKind SocketCarrierManager::getCarrierKind()
{
    return CarrierKind_Socket;
}

Carrier* SocketCarrierManager::createCarrier(EventPort* port, const char* name)
{
    return new SocketCarrier(this, port, name);
}

// Says whether a connection could be tried, without opening one. The caller's flags and the
// manager's are joined, and at least one transport and one address family must remain. For
// instance, TCP disabled by the caller and UDP disabled by the manager leaves nothing to use.
bool SocketCarrierManager::canConnectCarrier(const char* name, unsigned int behave)
{
    if (behave & ConBehave_DisableOverNetwork)
        return false;
    const unsigned int all = behave | m_behave;
    if (((all & ConBehave_DisableTcp) && (all & ConBehave_DisableUdp)) ||
        ((all & ConBehave_DisableIPv6) && (all & ConBehave_DisableIPv4)))
        return false;
    char address[48];
    unsigned short port = 0;
    unsigned int scope = 0;
    if (getAddress(name, address, port, scope))
        return true;
    PortFinder* finder = getEventPortManager()->getPortFinder(CarrierKind_Socket);
    return finder && finder->canConnect(name);
}

// Resolves a service name to address, port and interface scope. The address buffer must hold at
// least 47 bytes. An address in the environment wins over the port finder; the port starts at the
// default and may be replaced by the environment variable or, on the finder path, by the finder.
bool SocketCarrierManager::getAddress(const char* name, char* address, unsigned short& port,
                                      unsigned int& scope)
{
    port = kDefaultPort;
    scope = 0;
    address[0] = '\0';
    // The variable names are built in a 256-byte area.
    if (!name || std::strlen(name) > 233)
        return false;
    char variable[256];
    bool fromEnvironment = false;
    std::snprintf(variable, sizeof variable, "EVTSRV_SOCKET_ADDRESS_%s", name);
    if (const char* setting = std::getenv(variable))
    {
        socket_carrier::copyAddress(address, setting);
        fromEnvironment = true;
    }
    std::snprintf(variable, sizeof variable, "EVTSRV_SOCKET_PORT_%s", name);
    if (const char* setting = std::getenv(variable))
        port = readPortNumber(setting);
    if (!fromEnvironment)
    {
        PortFinder* finder = getEventPortManager()->getPortFinder(CarrierKind_Socket);
        if (!finder || !finder->getAddress(name, address, port))
            return false;
        address[46] = '\0';
    }
    // The zone is taken off the address, as later comparisons and parsing work on the bare text.
    // It is first looked up as an interface name; if_nametoindex gives 0 for an unknown one, and
    // then the zone is read as a number, so "3" gives scope 3.
    if (char* zone = SocketAdapter::removeIfIndex(address))
    {
        scope = if_nametoindex(zone);
        if (scope == 0)
            scope = static_cast<unsigned int>(std::strtoul(zone, nullptr, 10));
    }
    return true;
}

// Publishes the address through the environment of this process, under the same names that
// getAddress reads, and replaces earlier values. The name limit is the same as there, so whatever
// can be stored can also be looked up.
bool SocketCarrierManager::addAddress(const char* name, char* address, unsigned short port)
{
    if (!name || std::strlen(name) > 233)
        return false;
    char variable[256];
    std::snprintf(variable, sizeof variable, "EVTSRV_SOCKET_ADDRESS_%s", name);
    setenv(variable, address ? address : "", 1);
    std::snprintf(variable, sizeof variable, "EVTSRV_SOCKET_PORT_%s", name);
    setenv(variable, std::to_string(port).c_str(), 1);
    return true;
}

void SocketCarrierManager::addSocketAdapter(SocketAdapter* adapter)
{
    m_adapters.push_back(adapter);
}

// Takes the adapter out of the list without deleting it. The destructor then no longer reaches it,
// so the caller is left with the object.
void SocketCarrierManager::removeSocketAdapter(SocketAdapter* adapter)
{
    auto it = std::find(m_adapters.begin(), m_adapters.end(), adapter);
    if (it != m_adapters.end())
        m_adapters.erase(it);
}

// Hands out rising ids and enters the carrier under the new one. While the counter has not passed
// its maximum a number cannot repeat, so no search is needed. After the maximum has been given
// out, id + 1 wraps to 0 and m_wrapped makes later calls skip ids still in use.
std::uint64_t SocketCarrierManager::getSocketCarrierId(SocketCarrier* carrier)
{
    if (m_wrapped)
        while (m_carriers.count(m_nextCarrierId))
            ++m_nextCarrierId;
    const std::uint64_t id = m_nextCarrierId;
    m_carriers[id] = carrier;
    if (id == std::numeric_limits<std::uint64_t>::max())
        m_wrapped = true;
    m_nextCarrierId = id + 1;
    return id;
}

void SocketCarrierManager::releaseSocketCarrierId(std::uint64_t id)
{
    m_carriers.erase(id);
}

SocketCarrier* SocketCarrierManager::findCarrier(std::uint64_t id) const
{
    return CarrierSupport::findById(m_carriers, id);
}

// A carrier with a connected socket is the client side of some connection and may bear the same
// name as a server, so it is passed over. Only carriers that hold an id are in the map, which
// keeps those not made public out of reach.
SocketCarrier* SocketCarrierManager::findServer(const std::string& name) const
{
    for (const auto& [id, carrier] : m_carriers)
        if (name == carrier->getName() && !carrier->getConnectedInfo().socket)
            return carrier;
    return nullptr;
}

bool SocketCarrierManager::isExisting(const char* name) const
{
    return CarrierSupport::hasCarrierNamed(m_carriers, name);
}

// Links the name to the port of each adapter that has one. It does nothing if a carrier of that
// name is already in the map, so makePublic must call it before taking the id; afterwards the
// carrier would find itself and no link would be made.
void SocketCarrierManager::makeLink(const char* name)
{
    if (isExisting(name))
        return;
    if (PortFinder* finder = getEventPortManager()->getPortFinder(CarrierKind_Socket))
        for (SocketAdapter* adapter : m_adapters)
            if (adapter->getPort() != 0)
                finder->makeLink(name, adapter->getPort());
}

// The counterpart of makeLink, with the opposite condition: the name must still be in the map.
// That is why makeLocal calls it before giving the id back.
void SocketCarrierManager::destroyLink(const char* name)
{
    if (!isExisting(name))
        return;
    if (PortFinder* finder = getEventPortManager()->getPortFinder(CarrierKind_Socket))
        for (SocketAdapter* adapter : m_adapters)
            if (adapter->getPort() != 0)
                finder->destroyLink(name, adapter->getPort());
}

// Appends an entry and returns a pointer that stays valid while other entries come and go, since
// the table is a linked list; carriers rely on this. The reference is not counted here: useSocket,
// openSocket and findRequestSocket do that when they hand an entry to a record.
SocketCarrierManager::_sockaddr_info_t*
SocketCarrierManager::addSocketEntry(SocketAdapter* adapter, bool shared, int descriptor, const char* address,
                                     unsigned short port, unsigned short connectionPort, unsigned int scope)
{
    _sockaddr_info_t& entry = m_table.emplace_back();
    entry.adapter = adapter;
    entry.shared = shared;
    entry.descriptor = descriptor;
    socket_carrier::copyAddress(entry.address, address);
    entry.port = port;
    entry.connectionPort = connectionPort;
    entry.scope = scope;
    return &entry;
}

// Compares addresses and does not look through the given pointer, so it can be asked about an
// entry that was already removed. Null gives false. The functions that take an entry from a record
// use it as their first test.
bool SocketCarrierManager::isSocketEntry(const _sockaddr_info_t* entry) const
{
    return entry && std::any_of(m_table.begin(), m_table.end(),
                                [entry](const _sockaddr_info_t& e) { return &e == entry; });
}

// Drops the entry but does not close its descriptor; callers run closeSocket first. The remembered
// ready entry is cleared, as findEntry would otherwise read freed memory.
void SocketCarrierManager::removeEntry(_sockaddr_info_t* entry)
{
    if (m_readyEntry == entry)
        m_readyEntry = nullptr;
    m_table.remove_if([entry](const _sockaddr_info_t& e) { return &e == entry; });
}

// Looks for an open connection to the same peer and counts one more user on it. With exclusive
// set, shared entries are passed over.
SocketCarrierManager::_sockaddr_info_t*
SocketCarrierManager::useSocket(unsigned int mask, const char* address, unsigned short port,
                                unsigned short connectionPort, bool exclusive)
{
    for (_sockaddr_info_t& entry : m_table)
    {
        if (!fits(entry.adapter->getProtocolKind(), mask) ||
            std::strcmp(entry.address, address ? address : "") != 0 || entry.terminated ||
            (exclusive && entry.shared))
            continue;
        if (entry.port != Port_Unknown)
        {
            if (entry.port != port || entry.descriptor == Socket_Void)
                continue;
        }
        else
        {
            if (entry.connectionPort != connectionPort)
                continue;
            // An accepted connection does not know the service port of its peer yet. It is matched
            // by connection port, and from here on it is bound to the service port, so later
            // searches find it by that.
            entry.port = port;
        }
        ++entry.referenceCount;
        return &entry;
    }
    return nullptr;
}

// Asks the fitting adapters in the order initSocket added them, and the first that succeeds wins.
// TCP is therefore tried before UDP, and IPv6 before IPv4 within each.
SocketCarrierManager::_sockaddr_info_t* SocketCarrierManager::openSocket(unsigned int mask,
                                                                         const char* address,
                                                                         unsigned short port,
                                                                         unsigned int scope, bool ipv6Only)
{
    for (SocketAdapter* adapter : m_adapters)
    {
        if (!fits(adapter->getProtocolKind(), mask))
            continue;
        if (_sockaddr_info_t* entry = adapter->openSocket(address, port, scope, ipv6Only))
        {
            ++entry->referenceCount;
            return entry;
        }
    }
    return nullptr;
}

// Gives up one reference and closes the socket with the last one: a count of 2 drops to 1 and the
// entry stays, a count of 1 drops to 0 and it is closed and removed. An entry no longer in the
// table is ignored.
void SocketCarrierManager::releaseSocket(_sockaddr_info_t* entry)
{
    if (!isSocketEntry(entry))
        return;
    if (entry->referenceCount-- > 1)
        return;
    closeSocket(entry);
    removeEntry(entry);
}

// A shared descriptor does not belong to the entry and stays open. Setting Socket_Void makes a
// second call harmless and keeps the entry from matching a descriptor number that the system hands
// out again.
void SocketCarrierManager::closeSocket(_sockaddr_info_t* entry)
{
    if (!entry->shared && entry->descriptor != Socket_Void)
        close(entry->descriptor);
    entry->descriptor = Socket_Void;
}

// Gives up one reference but, unlike releaseSocket, leaves an unused connection open for later
// carriers. It is closed here only if terminateSocket marked it while it was still in use.
void SocketCarrierManager::unuseSocket(_sockaddr_info_t* entry)
{
    if (!isSocketEntry(entry))
        return;
    --entry->referenceCount;
    if (entry->referenceCount <= 0 && entry->terminated)
    {
        closeSocket(entry);
        removeEntry(entry);
    }
}

// Ends a connection that can no longer be used and drops its half-read bytes. With users left it
// is shut down but not closed, because closing would free the descriptor number for another socket
// while records still refer to this entry. Shared entries are left alone.
void SocketCarrierManager::terminateSocket(_sockaddr_info_t* entry)
{
    if (!isSocketEntry(entry) || entry->shared)
        return;
    entry->terminated = true;
    entry->partial.clear();
    if (entry->descriptor != Socket_Void)
        shutdown(entry->descriptor, SHUT_RDWR);
    // Records that still use the entry keep it (closed to reads and writes) until they let go.
    if (entry->referenceCount <= 0)
    {
        closeSocket(entry);
        removeEntry(entry);
    }
}

// Moves the connections collected by the accepter into the table. The peer's service port is
// unknown at this point, so its connection port is kept instead and findRequestSocket uses it to
// pair the connection with the connect request.
void SocketCarrierManager::adoptAccepted()
{
    if (!m_accepter)
        return;
    for (const TcpConnectionAccepter::Accepted& accepted : m_accepter->takeAccepted())
        addSocketEntry(accepted.adapter, false, accepted.descriptor, accepted.address, Port_Unknown,
                       accepted.port, accepted.scope);
}

// Adds the descriptors owned by entries to the set and returns the highest, or 0 if there is none.
// Accepted connections are taken in first, so they are watched in this same round. Terminated
// entries are left out, as a shut down socket would keep reporting itself readable.
int SocketCarrierManager::preSelect(fd_set& readSet)
{
    adoptAccepted();
    int highest = 0;
    for (_sockaddr_info_t& entry : m_table)
    {
        if (entry.shared || entry.descriptor == Socket_Void || entry.terminated)
            continue;
        FD_SET(entry.descriptor, &readSet);
        highest = std::max(highest, entry.descriptor);
    }
    return highest;
}

// Reports one ready descriptor per call, the first in table order, and remembers its entry so that
// the read that follows need not search. Others that are ready are not reported by this call.
int SocketCarrierManager::postSelect(fd_set& readSet)
{
    for (_sockaddr_info_t& entry : m_table)
    {
        if (entry.shared || entry.descriptor == Socket_Void || entry.terminated)
            continue;
        if (FD_ISSET(entry.descriptor, &readSet))
        {
            m_readyEntry = &entry;
            return entry.descriptor;
        }
    }
    return Socket_Void;
}

// The remembered entry is used only if it still has this descriptor and was not terminated;
// otherwise the table is searched. Socket_Void is refused at once because closed entries carry
// that value.
SocketCarrierManager::_sockaddr_info_t* SocketCarrierManager::findEntry(int fd)
{
    if (fd == Socket_Void)
        return nullptr;
    if (m_readyEntry && m_readyEntry->descriptor == fd && !m_readyEntry->terminated)
        return m_readyEntry;
    for (_sockaddr_info_t& entry : m_table)
        if (!entry.shared && entry.descriptor == fd && !entry.terminated)
            return &entry;
    return nullptr;
}

unsigned int SocketCarrierManager::readData(int fd, void* buffer, long length, read_ext_info_t* info)
{
    _sockaddr_info_t* entry = findEntry(fd);
    return entry ? entry->adapter->readData(entry, buffer, length, info) : EvtRes_DoNothing;
}

// Reads one frame in two steps, first the fixed header and then the payload whose length the
// header gives. TCP and UDP differ on errors: a stream that lost its frame boundary is ended,
// while for a datagram the pending data is dropped and the socket goes on.
unsigned int SocketCarrierManager::readEvent(int fd, MemoryHolder& holder)
{
    _sockaddr_info_t* entry = findEntry(fd);
    if (!entry)
        return EvtRes_DoNothing;
    if (!holder.getBuffer() || holder.getCapacity() < MemoryHolder::HeaderSize)
        return EvtRes_UnknownError;
    SocketAdapter* adapter = entry->adapter;
    const bool stream = (adapter->getProtocolKind() & ProtocolKind_Tcp) != 0;
    // A failed read may have removed the entry: it is not touched afterwards.
    unsigned int result = adapter->readData(entry, holder.getBuffer(), MemoryHolder::HeaderSize, nullptr);
    if (result != EvtRes_Success)
        return result;

    const unsigned int length = holder.getHeaderU32(MemoryHolder::Header_Length);
    const unsigned short kind = holder.getHeaderU16(MemoryHolder::Header_Command);
    // Tested before room is asked for, so a length taken from the wire cannot demand more than
    // MaxPayloadLength bytes.
    if (length > MaxPayloadLength)
    {
        JSTD::JDebug::dumpError(
            "!!! SocketCarrierManager::readEvent) pid = %d frame of %u bytes refused ( address = %s ).\n",
            CarrierSupport::pid(), length, entry->address);
        if (stream)
        {
            // The stream cannot find the next frame any more.
            terminateSocket(entry);
            return EvtRes_NetworkPortError;
        }
        adapter->discardPending(entry);
        return EvtRes_ContinuousReceive;
    }
    if (length != 0)
    {
        // A connect frame gets room behind its payload for the sender's address data, which
        // readConnectRequest later takes from there. The length in the header still covers the
        // payload alone.
        const unsigned int extra = kind == EvtKind_Connect ? sizeof(read_ext_info_t) : 0;
        const unsigned int at = holder.currentOffset(length + extra);
        if (at == MemoryHolder::InvalidOffset)
        {
            if (stream)
                terminateSocket(entry);
            else
                adapter->discardPending(entry);
            return EvtRes_UnknownError;
        }
        read_ext_info_t sender{};
        result = adapter->readData(entry, holder.getBuffer() + at, length, extra ? &sender : nullptr);
        if (result != EvtRes_Success)
        {
            // A header whose payload has not come whole waits with it for the rest.
            if (result == EvtRes_DoNothing && stream && isSocketEntry(entry))
                static_cast<TcpAdapter*>(adapter)->unread(entry, holder.getBuffer(),
                                                          MemoryHolder::HeaderSize);
            return result;
        }
        if (extra)
        {
            sender.address[sizeof sender.address - 1] = '\0';
            std::memcpy(holder.getBuffer() + at + length, &sender, sizeof sender);
        }
        holder.seek(MemoryHolder::HeaderSize, 0);
    }
    // The kind is checked after the payload has been read, so an unknown frame is consumed whole
    // and the next read starts at a frame boundary.
    if (!isWireKind(kind))
    {
        JSTD::JDebug::dumpError("!!! SocketCarrierManager::readEvent) pid = %d frame of kind %d dropped.\n",
                                CarrierSupport::pid(), static_cast<int>(kind));
        return EvtRes_Discard;
    }
    return EvtRes_Success;
}

// Takes a connect frame apart. On success the read position is left just behind the connection
// port, where the client's own payload starts; registerCarrier and the port continue from there.
bool SocketCarrierManager::readConnectRequest(MemoryHolder& holder, ConnectRequest& request)
{
    holder.seek(MemoryHolder::HeaderSize, 0);
    const unsigned int length = holder.getHeaderU32(MemoryHolder::Header_Length);
    // Added in 64 bits, because a length near the 32-bit limit would wrap and pass the size check
    // that follows.
    const std::uint64_t end = std::uint64_t{MemoryHolder::HeaderSize} + length;
    if (end + sizeof(read_ext_info_t) > holder.getUsedSize())
        return false;
    std::memcpy(&request.sender, holder.getBuffer() + end, sizeof request.sender);
    request.sender.address[sizeof request.sender.address - 1] = '\0';
    // The port sees the connect payload without the sender information behind it.
    holder.setCurrentOffset(static_cast<unsigned int>(end));
    holder.seek(MemoryHolder::HeaderSize, 0);
    return holder.readText(request.client) && holder.readText(request.server) &&
           holder.readU32(request.kind) && holder.readU16(request.servicePort) &&
           holder.readU16(request.connectionPort);
}

// Finds the socket on which to answer a client and counts a reference for the new registration. An
// accepted connection is recognised by the connection port named in the request and is then bound
// to the client's service port; an entry already bound is matched by that port. If neither is
// found, a new connection is opened towards the sender.
SocketCarrierManager::_sockaddr_info_t* SocketCarrierManager::findRequestSocket(const ConnectRequest& request)
{
    for (_sockaddr_info_t& entry : m_table)
    {
        if (!fits(entry.adapter->getProtocolKind(), request.kind) || entry.terminated ||
            std::strcmp(entry.address, request.sender.address) != 0)
            continue;
        if (entry.port == Port_Unknown && entry.connectionPort == request.connectionPort)
        {
            entry.port = request.servicePort;
            ++entry.referenceCount;
            return &entry;
        }
        if (entry.port == request.servicePort && entry.descriptor != Socket_Void)
        {
            ++entry.referenceCount;
            return &entry;
        }
    }
    for (SocketAdapter* adapter : m_adapters)
    {
        if (!fits(adapter->getProtocolKind(), request.kind))
            continue;
        if (_sockaddr_info_t* entry =
                adapter->openSocket(request.sender.address, request.servicePort, request.sender.scope, false))
        {
            ++entry->referenceCount;
            return entry;
        }
    }
    return nullptr;
}

// Handles a frame that came while nobody was waiting. Connect requests go by server name, since
// the client does not know the server's id yet; other kinds go by the destination id in the
// header. What cannot be matched is dropped with EvtRes_DoNothing.
unsigned int SocketCarrierManager::execEvent(MemoryHolder& event)
{
    const unsigned short kind = event.getHeaderU16(MemoryHolder::Header_Command);
    event.seek(MemoryHolder::HeaderSize, 0);
    if (kind == EvtKind_Connect)
    {
        ConnectRequest request;
        if (!readConnectRequest(event, request))
            return EvtRes_DoNothing;
        _sockaddr_info_t* entry = findRequestSocket(request);
        if (!entry)
            return EvtRes_DoNothing;
        SocketCarrier* carrier = findServer(request.server);
        if (!carrier)
        {
            // findRequestSocket has already counted a reference. Where a server is found,
            // registerCarrier takes it over; without one it has to be given back here.
            unuseSocket(entry);
            JSTD::JDebug::dumpError(
                "!!! SocketCarrierManager::execEvent:: can't find a server carrier [ %s -> %s ].\n",
                request.client.c_str(), request.server.c_str());
            return EvtRes_DoNothing;
        }
        return carrier->registerCarrier(entry, request.client.c_str(), event, nullptr);
    }
    SocketCarrier* carrier = findCarrier(event.getHeaderU64(MemoryHolder::Header_Destination));
    if (!carrier)
        return EvtRes_DoNothing;
    if (kind == EvtKind_Disconnect)
    {
        std::string client;
        if (!event.readText(client))
            return EvtRes_DoNothing;
        return carrier->unregisterCarrier(client.c_str(), event,
                                          event.getHeaderU64(MemoryHolder::Header_Source), nullptr);
    }
    return carrier->receive(event);
}

// Takes the record by value, so the caller's registration cannot be affected while the answer is
// on its way. It passes no return holder, so it does not wait for a reply.
unsigned int SocketCarrierManager::sendEmptyReturn(const char* senderName, carrier_info_t record,
                                                   unsigned int result)
{
    MemoryHolder empty(CarrierSupport::HolderSize);
    return sendEvent(senderName, record, EvtKind_Return, result, &empty, nullptr, EvtBehave_Void);
}

// Handles a frame that comes in while this side waits for a return. For connects and disconnects
// the port's limit decides: 0 handles it now, 2 answers now and rewrites the event into its
// delayed form for later, and other values tell the peer to retry.
unsigned int SocketCarrierManager::execEventInSync(unsigned short kind, MemoryHolder& event)
{
    event.seek(MemoryHolder::HeaderSize, 0);
    SocketCarrier* destination = findCarrier(event.getHeaderU64(MemoryHolder::Header_Destination));
    const std::uint64_t regId = event.getHeaderU64(MemoryHolder::Header_Source);

    if (kind == EvtKind_Disconnect)
    {
        if (!destination)
            return EvtRes_DoNothing;
        std::string client;
        if (!event.readText(client))
            return EvtRes_DoNothing;
        const unsigned int limit = destination->getPort()->getDisconnectionLimitInSync();
        if (limit == 2)
        {
            // The event is passed both as the source and as the deferral, so it is overwritten in
            // place. EvtRes_Delay tells the caller that the holder now contains the delayed event.
            destination->unregisterCarrier(client.c_str(), event, regId, &event);
            return EvtRes_Delay;
        }
        if (limit == 0)
            return destination->unregisterCarrier(client.c_str(), event, regId, nullptr);
        return sendEmptyReturn(destination->getName(), destination->getCarrierInfo(regId), EvtRes_Retry);
    }

    if (kind == EvtKind_Connect)
    {
        ConnectRequest request;
        if (!readConnectRequest(event, request))
            return EvtRes_DoNothing;
        SocketCarrier* carrier = findServer(request.server);
        // The socket is looked up only once the server is known, so the failure path below has no
        // reference to give back.
        _sockaddr_info_t* entry = carrier ? findRequestSocket(request) : nullptr;
        if (!carrier || !entry)
        {
            JSTD::JDebug::dumpError(
                "!!! SocketCarrierManager::execEventInSync:: can't find a server carrier [ %s -> %s ].\n",
                request.client.c_str(), request.server.c_str());
            return EvtRes_DoNothing;
        }
        const unsigned int limit = carrier->getPort()->getConnectionLimitInSync();
        if (limit == 2)
        {
            carrier->registerCarrier(entry, request.client.c_str(), event, &event);
            return EvtRes_Delay;
        }
        if (limit == 0)
            return carrier->registerCarrier(entry, request.client.c_str(), event, nullptr);
        // The client is turned away without being registered. A temporary record carries the
        // socket for the answer, and the reference counted by findRequestSocket is returned right
        // after sending.
        carrier_info_t record;
        record.socket = entry;
        const unsigned int result = sendEmptyReturn(carrier->getName(), record, EvtRes_Retry);
        unuseSocket(entry);
        return result;
    }

    return CarrierSupport::whileWaiting(
        kind, event.getHeaderU32(MemoryHolder::Header_Behave), destination, event,
        [&](unsigned int result)
        { return sendEmptyReturn(destination->getName(), destination->getCarrierInfo(regId), result); });
}

// Stamps and writes one frame. The peer finds its carrier by the record's peerId and the
// registration by its regId. With a return holder the call blocks until the answer is there;
// without one it ends after the write.
unsigned int SocketCarrierManager::sendEvent(const char* senderName, carrier_info_t& record,
                                             unsigned short kind, unsigned int type, MemoryHolder* payload,
                                             MemoryHolder* returnHolder, unsigned int behave)
{
    _sockaddr_info_t* entry = record.socket;
    if (!entry || !isSocketEntry(entry))
        return EvtRes_DoNothing;
    MemoryHolder empty(0);
    MemoryHolder* frame = payload ? payload : &empty;
    if (!frame->getBuffer())
        return EvtRes_UnknownError;
    CarrierSupport::stampFrame(*frame, MemoryHolder::hostByteOrder(), kind, behave, record.peerId,
                               record.regId, type);

    // The flag may consist of several bits, so it is compared as a whole. Such a frame is only
    // copied to the entry's queue; success here means queued, not sent, and a later write error
    // does not reach this caller.
    if (kind == EvtKind_AsyncEvent && (behave & EvtBehave_CanDelay) == EvtBehave_CanDelay)
    {
        entry->pending.append(frame->getBuffer(), frame->getUsedSize());
        return EvtRes_Success;
    }
    EventPortManager* portManager = getEventPortManager();
    // Queued frames go out before the new one, so the peer gets events in the order in which they
    // were sent. A failed flush is reported and the queue emptied, and the new frame is still
    // tried.
    if (!entry->pending.empty())
    {
        portManager->preSendEvent(false);
        const unsigned int flushed =
            entry->adapter->writeData(entry, entry->pending.data(), static_cast<long>(entry->pending.size()));
        entry->pending.clear();
        portManager->postSendEvent(false);
        if (flushed != EvtRes_Success)
            JSTD::JDebug::dumpError("!!! SocketCarrierManager::sendEvent) pid = %d fail to flush! [%s->%s]\n",
                                    CarrierSupport::pid(), senderName ? senderName : "", record.name.c_str());
    }
    // The same flag must go to preSendEvent and postSendEvent, which bracket the write and the
    // wait. Waiting happens only after a successful write, as no answer can come for a frame that
    // was not sent.
    portManager->preSendEvent(returnHolder != nullptr);
    unsigned int result = entry->adapter->writeData(entry, frame->getBuffer(), frame->getUsedSize());
    if (result != EvtRes_Success)
        JSTD::JDebug::dumpError("!!! SocketCarrierManager::sendEvent) pid = %d fail to send! [%s->%s]\n",
                                CarrierSupport::pid(), senderName ? senderName : "", record.name.c_str());
    else if (returnHolder)
        result = portManager->waitReturnEvent(*returnHolder);
    portManager->postSendEvent(returnHolder != nullptr);
    return result;
}

// Nothing queued, or an entry that is gone, counts as success. The queue is emptied even when the
// write fails, so those frames are not sent a second time.
unsigned int SocketCarrierManager::flush(_sockaddr_info_t* entry)
{
    if (!isSocketEntry(entry) || entry->pending.empty())
        return EvtRes_Success;
    EventPortManager* portManager = getEventPortManager();
    portManager->preSendEvent(false);
    const unsigned int result =
        entry->adapter->writeData(entry, entry->pending.data(), static_cast<long>(entry->pending.size()));
    entry->pending.clear();
    portManager->postSendEvent(false);
    return result;
}

void SocketCarrierManager::flush(int)
{
    // Writes may wait and read meanwhile, which can remove entries: walk a list of them.
    std::vector<_sockaddr_info_t*> entries;
    for (_sockaddr_info_t& entry : m_table)
        if (!entry.pending.empty())
            entries.push_back(&entry);
    // A collected pointer may be stale by the time its turn comes; flush(entry) checks it against
    // the table before using it.
    for (_sockaddr_info_t* entry : entries)
        if (flush(entry) != EvtRes_Success)
            JSTD::JDebug::dumpError("!!! SocketCarrierManager::flush) pid = %d fail to flush!\n",
                                    CarrierSupport::pid());
}

// Decides whether an address text means this machine: loopback, or an address of one of its
// interfaces. A copy is used because removeIfIndex cuts the text in place, and inet_pton does not
// accept a zone. Null or text that cannot be parsed is not local.
bool SocketCarrierManager::isLocalAddress(const char* address)
{
    if (!address)
        return false;
    char text[64];
    std::strncpy(text, address, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    SocketAdapter::removeIfIndex(text);
    in_addr four{};
    in6_addr six{};
    if (inet_pton(AF_INET, text, &four) == 1)
        return (ntohl(four.s_addr) >> 24) == 127 || isInterfaceAddress(AF_INET, &four);
    if (inet_pton(AF_INET6, text, &six) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&six))
        return true;
    if (IN6_IS_ADDR_V4MAPPED(&six))
    {
        std::memcpy(&four, &six.s6_addr[12], sizeof four);
        return (ntohl(four.s_addr) >> 24) == 127 || isInterfaceAddress(AF_INET, &four);
    }
    return isInterfaceAddress(AF_INET6, &six);
}

// --- SocketCarrier ---

SocketCarrier::SocketCarrier(SocketCarrierManager* carrierManager, EventPort* port, const char* name)
    : PeerCarrier(carrierManager, port, name)
{
}

SocketCarrier::~SocketCarrier()
{
    // Ports withdraw and disconnect first; a carrier that could not leaves no id and no reference
    // behind that point at it.
    SocketCarrierManager* manager = peerManager();
    giveIdBack();
    // The client connection is released and closed with its last user, while the sockets of
    // registered clients are only uncounted and may stay open for others.
    if (m_connected.socket)
        manager->releaseSocket(m_connected.socket);
    for (auto* list : {&m_registered, &m_debugRegistered})
        for (const carrier_info_t& record : *list)
            manager->unuseSocket(record.socket);
}

// Gives an earlier id back first, so that a carrier has no more than one entry in the manager's
// map.
void SocketCarrier::takeId()
{
    giveIdBack();
    m_id = peerManager()->getSocketCarrierId(this);
    m_hasId = true;
}

// The id is freed only if it still leads to this carrier, so an entry that belongs to another one
// is left in place. Calling it without an id does nothing.
void SocketCarrier::giveIdBack()
{
    if (m_hasId && peerManager()->findCarrier(m_id) == this)
        peerManager()->releaseSocketCarrierId(m_id);
    m_hasId = false;
}

unsigned int SocketCarrier::makePublic(MemoryHolder*)
{
    peerManager()->makeLink(getName());
    takeId();
    return EvtRes_Success;
}

// The link goes while the name is still registered, then the id, after which the manager no longer
// finds this carrier for incoming frames. The clients are dropped last, with the payload passed
// along.
unsigned int SocketCarrier::makeLocal(MemoryHolder* payload)
{
    peerManager()->destroyLink(getName());
    giveIdBack();
    dropClients(payload);
    return EvtRes_Success;
}

void SocketCarrier::releaseClient(carrier_info_t& client)
{
    // The connection stays for other carriers; this record no longer counts.
    peerManager()->unuseSocket(client.socket);
}

// Resolves the server, then takes an existing connection to it or opens a new one, and sends the
// connect request over it. The flags narrow the transports and families that may be used.
unsigned int SocketCarrier::connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                                    unsigned int behave)
{
    SocketCarrierManager* manager = peerManager();
    unsigned int mask = SocketCarrierManager::ProtocolKind_Tcp | SocketCarrierManager::ProtocolKind_Udp |
                        SocketCarrierManager::ProtocolKind_IPv6 | SocketCarrierManager::ProtocolKind_IPv4;
    if (behave & ConBehave_DisableUdp)
        mask = 13;
    if (behave & ConBehave_DisableTcp)
        mask = (behave & ConBehave_DisableUdp) ? 12 : 14;
    if (behave & ConBehave_DisableIPv6)
        mask &= ~SocketCarrierManager::ProtocolKind_IPv6;
    if (behave & ConBehave_DisableIPv4)
        mask &= ~SocketCarrierManager::ProtocolKind_IPv4;

    char address[48];
    unsigned short port = 0;
    unsigned int scope = 0;
    if (!manager->getAddress(serverName, address, port, scope))
    {
        JSTD::JDebug::dumpError("!!! SocketCarrier::connect) pid = %d can't get address ( name = %s ).\n",
                                CarrierSupport::pid(), serverName ? serverName : "");
        return EvtRes_CanNotConnect;
    }
    _sockaddr_info_t* entry =
        manager->useSocket(mask, address, port, SocketCarrierManager::Port_Unknown, false);
    if (!entry)
        entry = manager->openSocket(mask, address, port, scope, false);
    if (!entry)
        return EvtRes_NetworkPortError;
    // From here the counted reference belongs to m_connected. If the request fails, clearCarrier
    // gives it back and closes the connection if nobody else uses it.
    m_connected.socket = entry;
    const unsigned int result = connectBySockInfo(serverName, payload, returnHolder);
    if (result != EvtRes_Success)
        clearCarrier(m_connected);
    return result;
}

// Sends the connect request over the socket already set in m_connected. The id is taken first
// because the request carries it. The fields must be written in the order in which
// readConnectRequest reads them, with the caller's payload last.
unsigned int SocketCarrier::connectBySockInfo(const char* serverName, MemoryHolder* payload,
                                              MemoryHolder* returnHolder)
{
    SocketCarrierManager* manager = peerManager();
    takeId();
    _sockaddr_info_t* entry = m_connected.socket;
    MemoryHolder request(CarrierSupport::HolderSize);
    request.writeText(getName());
    request.writeText(serverName ? serverName : "");
    request.writeU32(entry->adapter->getProtocolKind());
    request.writeU16(entry->adapter->getPort());
    request.writeU16(entry->connectionPort);
    appendPayload(request, payload);

    m_connected.name = serverName ? serverName : "";
    // The server's id is not known yet, so the client's own id travels in the destination field;
    // registerCarrier stores it as its peerId. The answer then replaces peerId and regId with the
    // server's id and the registration id.
    m_connected.peerId = m_id;
    m_connected.regId = 0;
    MemoryHolder localReturn(CarrierSupport::HolderSize);
    // sendEvent waits only if it gets a holder, and the answer is needed for the ids, so a local
    // one stands in when the caller passes none.
    MemoryHolder* answer = returnHolder ? returnHolder : &localReturn;
    const unsigned int result = CarrierSupport::takeConnectAnswer(
        manager->sendEvent(getName(), m_connected, EvtKind_Connect, 0, &request, answer, 0), *answer,
        m_connected.peerId, m_connected.regId, EvtRes_NetworkPortError);
    if (result != EvtRes_Success)
        giveIdBack();
    return result;
}

// Tells the server and waits for its answer. The id and the socket are given up only on success;
// after a failure the carrier is still connected and the call can be repeated.
unsigned int SocketCarrier::disconnect(MemoryHolder* payload)
{
    if (!m_connected.socket)
        return EvtRes_DoNothing;
    MemoryHolder message(CarrierSupport::HolderSize);
    message.writeText(getName());
    appendPayload(message, payload);
    MemoryHolder answer(CarrierSupport::HolderSize);
    const unsigned int result =
        peerManager()->sendEvent(getName(), m_connected, EvtKind_Disconnect, 0, &message, &answer, 0);
    if (result == EvtRes_Success)
    {
        giveIdBack();
        clearCarrier(m_connected);
    }
    return result;
}

// Falls back to m_connected when no registration has the id, so the result need not belong to
// regId. Callers that depend on it must compare the ids, as knownPeer in receive does. Debug
// registrations are not searched.
SocketCarrier::carrier_info_t& SocketCarrier::getCarrierInfo(std::uint64_t regId)
{
    for (carrier_info_t& record : m_registered)
        if (record.regId == regId)
            return record;
    return m_connected;
}

void SocketCarrier::clearCarrier(carrier_info_t& record)
{
    if (record.socket)
        peerManager()->releaseSocket(record.socket);
    record = carrier_info_t{};
}

// Accepts a client and answers it. The reference that the caller counted on entry passes to the
// new record; when the connection is denied it is given back here. The return value tells whether
// the answer was sent, not whether the client was accepted.
unsigned int SocketCarrier::registerCarrier(_sockaddr_info_t* entry, const char* clientName,
                                            MemoryHolder& holder, MemoryHolder* deferral)
{
    SocketCarrierManager* manager = peerManager();
    const std::string client = clientName ? clientName : "";
    carrier_info_t record;
    record.socket = entry;
    record.peerId = holder.getHeaderU64(MemoryHolder::Header_Destination);
    record.regId = registeredCarrierIdMax.fetch_add(1);
    record.name = client;

    MemoryHolder answer(CarrierSupport::HolderSize);
    // The order is fixed by the other side, which takes the first number as the id to address and
    // the second as its registration id.
    answer.writeU64(m_id);
    answer.writeU64(record.regId);

    unsigned int result = EvtRes_Success;
    bool appended = false;
    if (client == DebugPortName)
    {
        // Copies of all traffic go only to a debug port on this machine.
        if (!SocketCarrierManager::isLocalAddress(entry->address))
        {
            JSTD::JDebug::dumpError(
                "!!! SocketCarrier::registerCarrier) pid = %d debug port refused from %s.\n",
                CarrierSupport::pid(), entry->address);
            result = EvtRes_DenyConnect;
        }
        else
        {
            m_debugRegistered.push_back(record);
            m_port->receiveDebugConnection();
        }
    }
    else if (deferral)
    {
        // Copied out first because deferral and holder are the same object when called from
        // execEventInSync, and clear would destroy the unread payload.
        const std::vector<unsigned char> rest = CarrierSupport::remainingBytes(holder);
        deferral->setHeaderU16(MemoryHolder::Header_Command, EvtKind_DelayedConnect);
        deferral->setHeaderU64(MemoryHolder::Header_Destination, m_id);
        deferral->setHeaderU64(MemoryHolder::Header_Source, record.regId);
        deferral->clear();
        // The entry travels as a plain number, which has meaning only inside this process. The
        // delayed handling in receive checks it against the table before use. Until then the
        // client has its answer but is not in m_registered.
        deferral->writeU64(reinterpret_cast<std::uintptr_t>(entry));
        deferral->writeU64(record.peerId);
        deferral->writeU64(record.regId);
        deferral->writeText(client);
        if (!rest.empty())
            deferral->writeRawBytes(rest.data(), static_cast<unsigned int>(rest.size()));
        deferral->seek(MemoryHolder::HeaderSize, 0);
    }
    else
    {
        // Registered before the port is told, so that the port can already find the client during
        // the callback.
        m_registered.push_back(record);
        appended = true;
        result = m_port->receiveConnection(client.c_str(), &holder, &answer);
    }

    const unsigned int sent =
        manager->sendEvent(getName(), record, EvtKind_Return, result, &answer, nullptr, 0);
    if (result == EvtRes_DenyConnect)
    {
        if (appended)
        {
            const std::uint64_t regId = record.regId;
            // Searched again by id, because the callback may have changed the list and made
            // earlier positions invalid.
            auto it = std::find_if(m_registered.begin(), m_registered.end(),
                                   [regId](const carrier_info_t& r) { return r.regId == regId; });
            if (it != m_registered.end())
                m_registered.erase(it);
        }
        manager->unuseSocket(entry);
    }
    return sent;
}

// Removes a client at its own request. It is answered first, while the record still has its
// socket; then the port is told, and last the reference is given back. An unknown registration
// gets no answer.
unsigned int SocketCarrier::unregisterCarrier(const char* clientName, MemoryHolder& holder,
                                              std::uint64_t regId, MemoryHolder* deferral)
{
    SocketCarrierManager* manager = peerManager();
    const std::string client = clientName ? clientName : "";
    const bool debug = client == DebugPortName;
    std::vector<carrier_info_t>& list = debug ? m_debugRegistered : m_registered;
    auto matches = [regId](const carrier_info_t& r) { return r.regId == regId; };
    auto it = std::find_if(list.begin(), list.end(), matches);
    if (it == list.end())
        return EvtRes_DoNothing;
    carrier_info_t record = *it;
    MemoryHolder empty(CarrierSupport::HolderSize);
    const unsigned int sent =
        manager->sendEvent(getName(), record, EvtKind_Return, EvtRes_Success, &empty, nullptr, 0);
    if (!debug && deferral)
    {
        // Only the command is changed; destination and source stay as they came, so the delayed
        // event reaches this carrier and the same registration. The record stays in the list until
        // then.
        deferral->setHeaderU16(MemoryHolder::Header_Command, EvtKind_DelayedDisconnect);
        deferral->clear();
        deferral->writeText(client);
        deferral->seek(MemoryHolder::HeaderSize, 0);
        return sent;
    }
    if (debug)
        m_port->receiveDebugDisconnection();
    else
        m_port->receiveDisconnection(client.c_str(), &holder);
    // The port may have changed the list during its callback, so the old iterator is not used
    // again. If the record is already gone, its reference is not given back twice.
    it = std::find_if(list.begin(), list.end(), matches);
    if (it != list.end())
    {
        manager->unuseSocket(it->socket);
        list.erase(it);
    }
    return sent;
}

// Handles the frames addressed to this carrier. Delayed connects and disconnects finish what
// execEventInSync put off; events are passed to the port, and frames that are malformed or come
// from an unknown registration are dropped without an answer.
unsigned int SocketCarrier::receive(MemoryHolder& holder)
{
    SocketCarrierManager* manager = peerManager();
    const unsigned int type = holder.getHeaderU32(MemoryHolder::Header_Type);
    const unsigned int behave = holder.getHeaderU32(MemoryHolder::Header_Behave);
    const std::uint64_t regId = holder.getHeaderU64(MemoryHolder::Header_Source);
    holder.seek(MemoryHolder::HeaderSize, 0);
    // Events only from a registration of this carrier, or from the server it is connected to.
    auto knownPeer = [this, regId]() -> carrier_info_t*
    {
        // getCarrierInfo may fall back to m_connected, so that record counts only if its
        // registration id matches as well.
        carrier_info_t& record = getCarrierInfo(regId);
        if (!record.socket || (&record == &m_connected && m_connected.regId != regId))
            return nullptr;
        return &record;
    };

    switch (holder.getHeaderU16(MemoryHolder::Header_Command))
    {
    case EvtKind_DelayedConnect:
    {
        std::uint64_t reference = 0;
        carrier_info_t record;
        if (!holder.readU64(reference) || !holder.readU64(record.peerId) || !holder.readU64(record.regId) ||
            !holder.readText(record.name))
            return EvtRes_Success;
        record.socket = reinterpret_cast<_sockaddr_info_t*>(static_cast<std::uintptr_t>(reference));
        // The connection may have ended between the request and this point. If its entry has left
        // the table, the client is not registered.
        if (!manager->isSocketEntry(record.socket))
            return EvtRes_Success;
        m_registered.push_back(record);
        MemoryHolder answer(CarrierSupport::HolderSize);
        // The client was answered when its request arrived.
        m_port->receiveConnection(record.name.c_str(), &holder, &answer);
        return EvtRes_Success;
    }
    case EvtKind_DelayedDisconnect:
    {
        std::string client;
        if (!holder.readText(client))
            return EvtRes_Success;
        auto it = std::find_if(m_registered.begin(), m_registered.end(),
                               [regId](const carrier_info_t& r) { return r.regId == regId; });
        if (it == m_registered.end())
            return EvtRes_Success;
        m_port->receiveDisconnection(client.c_str(), &holder);
        // The port's callback can change the list, so the record is looked up again before its
        // reference is given back.
        it = std::find_if(m_registered.begin(), m_registered.end(),
                          [regId](const carrier_info_t& r) { return r.regId == regId; });
        if (it != m_registered.end())
        {
            manager->unuseSocket(it->socket);
            m_registered.erase(it);
        }
        return EvtRes_Success;
    }
    case EvtKind_ServerDisconnect:
    {
        if (!m_connected.socket || m_connected.regId != regId)
            return EvtRes_Success;
        // The name is copied because clearCarrier resets the record it comes from. The port is
        // notified while the connection is still recorded; the id and the socket go before the
        // carrier itself is destroyed.
        const std::string server = m_connected.name;
        m_port->notifyDisconnectionFromServer(server.c_str(), &holder);
        giveIdBack();
        clearCarrier(m_connected);
        // Destroys this carrier.
        m_port->destroyClientCarrier(this);
        return EvtRes_Success;
    }
    case EvtKind_SyncEvent:
    {
        const carrier_info_t* found = knownPeer();
        if (!found)
            return EvtRes_Success;
        // Copies of the peer, the id and the name outlive the callback, during which the list may
        // change or this carrier may be destroyed.
        const carrier_info_t peer = *found;
        const std::uint64_t id = m_id;
        const std::string name = m_name;
        MemoryHolder answer(CarrierSupport::HolderSize);
        const unsigned int result = m_port->receive(peer.name.c_str(), type, &holder, &answer, behave);
        if (result == EvtRes_DiscardReturn)
            return EvtRes_Success;
        // The port may have dropped the peer, or this carrier, meanwhile.
        if (manager->findCarrier(id) != this)
            return EvtRes_Success;
        carrier_info_t* now = knownPeer();
        // The answer is sent only if the registration still exists on the same socket as before
        // the callback.
        if (!now || now->socket != peer.socket)
            return EvtRes_Success;
        carrier_info_t record = *now;
        manager->sendEvent(name.c_str(), record, EvtKind_Return, result, &answer, nullptr, 0);
        return EvtRes_Success;
    }
    case EvtKind_AsyncEvent:
    {
        const carrier_info_t* found = knownPeer();
        if (!found)
            return EvtRes_Success;
        // The name is copied, as the record it belongs to may be removed while the port handles
        // the event. There is no answer holder, since an asynchronous sender does not wait.
        const std::string peer = found->name;
        return m_port->receive(peer.c_str(), type, &holder, nullptr, behave);
    }
    default:
        return EvtRes_Success;
    }
}

} // namespace EvtSrv

#undef EVTSRV_SOURCE_NAME
