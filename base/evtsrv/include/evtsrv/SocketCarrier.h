#pragma once

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "evtsrv/Carrier.h"
#include "evtsrv/PeerCarrier.h"
#include "krvsyssrv_export.h"

namespace UtilSrv
{
class Thread;
}

namespace EvtSrv
{

class SocketAdapter;
class SocketCarrier;
class TcpConnectionAccepter;

// SocketCarrierManager: carries events between ports on different hosts (or processes) over TCP or
// UDP, on IPv6 or IPv4.
//
// The manager owns up to four adapters (TCP and UDP, each on IPv6 and IPv4, each with its own service
// port: "EVTSRV_SOCKET_PORT" or the process-wide nextPortNumber, IPv6 first) and a thread that accepts
// TCP connections. Listening and bound sockets are on the loopback address of their family unless
// "EVTSRV_SOCKET_LISTEN_ADDRESS_V4" / "EVTSRV_SOCKET_LISTEN_ADDRESS_V6" names another interface. Every
// socket in use stands in the socket table, which the port manager's select loop watches. An event
// travels as its 32-byte header (byte-order mark, kind, behave flags, destination carrier id,
// registration id, payload length, type) followed by its payload, in the sender's byte order. A port
// name becomes an address through "EVTSRV_SOCKET_ADDRESS_<name>" and "EVTSRV_SOCKET_PORT_<name>", or
// the installed port finder.
//
// Input from the network is checked: a frame longer than MaxPayloadLength closes its connection
// (a datagram is dropped) before anything is allocated, a stream keeps a frame that has not arrived
// whole until the rest comes, frames of kinds that only this process makes are dropped, events from a
// registration this carrier does not know are dropped, and a debug port is accepted only from an
// address of this machine. Reads never block; writes never raise SIGPIPE.
//
// Threads: everything runs on the thread that holds the port manager's mutex, except the accept
// thread, which hands new connections over under a lock of its own and wakes the dispatch loop.
class KRVSYSSRV_EXPORT SocketCarrierManager : public CarrierManager
{
public:
    static constexpr unsigned int ProtocolKind_Void = 0;
    static constexpr unsigned int ProtocolKind_Tcp = 1;
    static constexpr unsigned int ProtocolKind_Udp = 2;
    static constexpr unsigned int ProtocolKind_IPv6 = 4;
    static constexpr unsigned int ProtocolKind_IPv4 = 8;
    static constexpr int Socket_Void = Fd_Void;
    static constexpr unsigned short Port_Unknown = 0xFFFF;

    // Base service port of the next manager built in the process.
    static std::atomic<unsigned short> nextPortNumber;

    class EventBuffer : public DataBuffer
    {
    };

    // One socket in use: a TCP connection, a UDP adapter's socket, or a UDP peer reached through it
    // (shared: it uses the adapter's socket and never closes it). Counted by the carrier records
    // that use it; an entry whose connection has ended stays (closed) until its last record lets go.
    struct _sockaddr_info_t
    {
        SocketAdapter* adapter = nullptr;
        bool shared = false;
        int descriptor = Socket_Void;
        char address[48] = {};
        unsigned short port = Port_Unknown;
        unsigned short connectionPort = Port_Unknown;
        unsigned int scope = 0;
        int referenceCount = 0;
        EventBuffer pending;
        // Bytes of a stream frame that has not arrived whole yet.
        std::vector<unsigned char> partial;
        // The peer ended the connection, or it was closed for bad input: nothing more is read or written.
        bool terminated = false;
    };

    // Where a carrier sends to.
    struct carrier_info_t
    {
        _sockaddr_info_t* socket = nullptr;
        std::uint64_t peerId = 0;
        std::uint64_t regId = 0;
        std::string name;
    };

    // The sender of a connect request, added behind its payload by the read (52 bytes).
    struct read_ext_info_t
    {
        char address[48];
        std::uint32_t scope;
    };

    SocketCarrierManager(EventPortManager* manager, unsigned int behave);
    SocketCarrierManager(EventPortManager* manager, unsigned int behave, unsigned short basePort);
    ~SocketCarrierManager() override;

    void initSocket(unsigned short basePort);
    void cleanupSocket();

    _CarrierKind getCarrierKind() override;
    Carrier* createCarrier(EventPort* port, const char* name) override;
    bool canConnectCarrier(const char* name, unsigned int behave) override;
    bool addAddress(const char* name, char* address, unsigned short port) override;
    int preSelect(fd_set& readSet) override;
    int postSelect(fd_set& readSet) override;
    using CarrierManager::readData;
    virtual unsigned int readData(int fd, void* buffer, long length, read_ext_info_t* info);
    unsigned int readEvent(int fd, MemoryHolder& holder) override;
    unsigned int execEvent(MemoryHolder& event) override;
    unsigned int execEventInSync(unsigned short kind, MemoryHolder& event) override;
    void flush(int arg) override;
    unsigned int flush(_sockaddr_info_t* entry);

    // The address, port and IPv6 scope of a port name; false when none is known.
    bool getAddress(const char* name, char* address, unsigned short& port, unsigned int& scope);
    void addSocketAdapter(SocketAdapter* adapter);
    void removeSocketAdapter(SocketAdapter* adapter);
    std::uint64_t getSocketCarrierId(SocketCarrier* carrier);
    void releaseSocketCarrierId(std::uint64_t id);
    bool isExisting(const char* name) const;
    void makeLink(const char* name);
    void destroyLink(const char* name);

    _sockaddr_info_t* useSocket(unsigned int mask, const char* address, unsigned short port,
                                unsigned short connectionPort, bool exclusive);
    _sockaddr_info_t* openSocket(unsigned int mask, const char* address, unsigned short port,
                                 unsigned int scope, bool ipv6Only);
    // One user fewer; the last one closes the socket and removes the entry.
    void releaseSocket(_sockaddr_info_t* entry);
    void closeSocket(_sockaddr_info_t* entry);
    // A server-side record stops using the entry: the connection stays open for reuse unless it has
    // ended, in which case the entry goes with its last user.
    void unuseSocket(_sockaddr_info_t* entry);
    // The connection ended or broke its framing: it is shut and read no more; the entry goes once no
    // record uses it.
    void terminateSocket(_sockaddr_info_t* entry);
    _sockaddr_info_t* addSocketEntry(SocketAdapter* adapter, bool shared, int descriptor, const char* address,
                                     unsigned short port, unsigned short connectionPort, unsigned int scope);
    bool isSocketEntry(const _sockaddr_info_t* entry) const;

    unsigned int sendEvent(const char* senderName, carrier_info_t& record, unsigned short kind,
                           unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                           unsigned int behave);

    unsigned int getBehave() const { return m_behave; }
    const std::vector<SocketAdapter*>& getAdapters() const { return m_adapters; }
    const std::list<_sockaddr_info_t>& getSocketTable() const { return m_table; }
    SocketCarrier* findCarrier(std::uint64_t id) const;
    TcpConnectionAccepter* getAccepter() const { return m_accepter.get(); }

    // True for a loopback address or an address of one of this machine's interfaces.
    static bool isLocalAddress(const char* address);

private:
    struct ConnectRequest;
    bool readConnectRequest(MemoryHolder& holder, ConnectRequest& request);
    _sockaddr_info_t* findRequestSocket(const ConnectRequest& request);
    SocketCarrier* findServer(const std::string& name) const;
    _sockaddr_info_t* findEntry(int fd);
    void removeEntry(_sockaddr_info_t* entry);
    void adoptAccepted();
    unsigned int sendEmptyReturn(const char* senderName, carrier_info_t record, unsigned int result);

    unsigned int m_behave;
    std::vector<SocketAdapter*> m_adapters;
    std::unique_ptr<TcpConnectionAccepter> m_accepter;
    std::map<std::uint64_t, SocketCarrier*> m_carriers;
    std::list<_sockaddr_info_t> m_table;
    std::uint64_t m_nextCarrierId = 0;
    bool m_wrapped = false;
    _sockaddr_info_t* m_readyEntry = nullptr;
};

// SocketCarrier: one end of a connection over the network: the records of PeerCarrier, each with the socket
// entry it uses and the peer's ids. Owned by its port; used on its manager's thread.
class KRVSYSSRV_EXPORT SocketCarrier
    : public PeerCarrier<SocketCarrierManager, SocketCarrierManager::carrier_info_t>
{
public:
    using carrier_info_t = SocketCarrierManager::carrier_info_t;
    using _sockaddr_info_t = SocketCarrierManager::_sockaddr_info_t;

    // Registration ids of the process, taken by every accepted client.
    static std::atomic<std::uint64_t> registeredCarrierIdMax;

    SocketCarrier(SocketCarrierManager* carrierManager, EventPort* port, const char* name);
    ~SocketCarrier() override;

    unsigned int makePublic(MemoryHolder* payload) override;
    unsigned int makeLocal(MemoryHolder* payload) override;
    unsigned int connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                         unsigned int behave) override;
    unsigned int disconnect(MemoryHolder* payload) override;

    // Server side of a connect request that came on the entry (whose count the caller raised); the
    // holder stands behind the request's fields. With a deferral holder the client is answered at
    // once and the event is rewritten for later (EvtKind_DelayedConnect).
    virtual unsigned int registerCarrier(_sockaddr_info_t* entry, const char* clientName,
                                         MemoryHolder& holder, MemoryHolder* deferral);
    unsigned int connectBySockInfo(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder);
    unsigned int unregisterCarrier(const char* clientName, MemoryHolder& holder, std::uint64_t regId,
                                   MemoryHolder* deferral);
    // Executes one event addressed to this carrier. A server disconnect destroys this carrier.
    unsigned int receive(MemoryHolder& holder);
    // The first registration with that id, else the connected record.
    carrier_info_t& getCarrierInfo(std::uint64_t regId);
    void clearCarrier(carrier_info_t& record);

    std::uint64_t getId() const { return m_id; }
    bool hasId() const { return m_hasId; }
    const carrier_info_t& getConnectedInfo() const { return m_connected; }

private:
    // A server-side record stops using its connection, which stays open for reuse.
    void releaseClient(carrier_info_t& client) override;
    void takeId();
    void giveIdBack();

    std::uint64_t m_id = 0;
    bool m_hasId = false;
};

// SocketAdapter: the sockets of one protocol and IP version, with its own service port (which moves
// up when the planned one is busy). Opens sockets to peers as entries of the manager's table, and
// reads and writes the bytes of events on them. Used on the manager's thread.
class KRVSYSSRV_EXPORT SocketAdapter
{
public:
    using _sockaddr_info_t = SocketCarrierManager::_sockaddr_info_t;
    using read_ext_info_t = SocketCarrierManager::read_ext_info_t;

    SocketAdapter(SocketCarrierManager* manager, unsigned int kind, unsigned short port);
    virtual ~SocketAdapter();
    SocketAdapter(const SocketAdapter&) = delete;
    SocketAdapter& operator=(const SocketAdapter&) = delete;

    virtual void initSocket();
    virtual void cleanupSocket();
    virtual _sockaddr_info_t* openSocket(const char* address, unsigned short port, unsigned int scope,
                                         bool ipv6Only) = 0;
    virtual unsigned int readData(_sockaddr_info_t* entry, void* buffer, long length,
                                  read_ext_info_t* info) = 0;
    virtual unsigned int writeData(_sockaddr_info_t* entry, const void* buffer, long length) = 0;
    // Drops what the adapter holds of an event that will not be read whole (a datagram).
    virtual void discardPending(_sockaddr_info_t* entry);

    int getAddrFamily() const;
    // Reads return at once when nothing is waiting.
    void setSocketOption(int fd);
    // Cuts the text at its last "%" and answers the zone name behind it, or null.
    static char* removeIfIndex(char* text);
    // The numeric address as text ("" for another family); valid until the next call in the thread.
    static const char* getIpFromSS(const sockaddr_storage& address);
    static unsigned short getPortNumFromSS(const sockaddr_storage& address);
    static unsigned int getIfIndexFromSS(const sockaddr_storage& address);
    // A socket address of the family from a numeric text; false when the text is not one.
    static bool makeSocketAddress(int family, const char* text, unsigned short port, unsigned int scope,
                                  sockaddr_storage& address, socklen_t& length);
    // Where this adapter's listening or bound socket goes: the loopback address of its family, or
    // the address the listen setting of its family names.
    bool getBindAddress(sockaddr_storage& address, socklen_t& length) const;

    unsigned int getProtocolKind() const { return m_kind; }
    unsigned short getPort() const { return m_port; }
    SocketCarrierManager* getManager() const { return m_manager; }

protected:
    SocketCarrierManager* m_manager;
    unsigned int m_kind;
    unsigned short m_port;
};

class KRVSYSSRV_EXPORT TcpAdapter : public SocketAdapter
{
public:
    TcpAdapter(SocketCarrierManager* manager, unsigned int kind, unsigned short port);
    ~TcpAdapter() override;

    _sockaddr_info_t* openSocket(const char* address, unsigned short port, unsigned int scope,
                                 bool ipv6Only) override;
    unsigned int readData(_sockaddr_info_t* entry, void* buffer, long length, read_ext_info_t* info) override;
    unsigned int writeData(_sockaddr_info_t* entry, const void* buffer, long length) override;

    void setSocketOption(int fd, bool ipv6Only);
    // Gives back bytes a read took, so that the next read starts with them (a header whose payload
    // has not arrived yet).
    void unread(_sockaddr_info_t* entry, const void* bytes, std::size_t n);

    int getListenDescriptor() const { return m_listenFd; }

private:
    friend class TcpConnectionAccepter;
    int m_listenFd = 0;
};

class KRVSYSSRV_EXPORT UdpAdapter : public SocketAdapter
{
public:
    // The last datagram received and what of it has been read.
    class ReceiveBuffer
    {
    public:
        virtual ~ReceiveBuffer();
        void release();

        char address[48] = {};
        unsigned int scope = 0;
        unsigned char* data = nullptr;
        int size = 0;
        int position = 0;
    };

    UdpAdapter(SocketCarrierManager* manager, unsigned int kind, unsigned short port);
    ~UdpAdapter() override;

    void initSocket() override;
    void cleanupSocket() override;
    _sockaddr_info_t* openSocket(const char* address, unsigned short port, unsigned int scope,
                                 bool ipv6Only) override;
    unsigned int readData(_sockaddr_info_t* entry, void* buffer, long length, read_ext_info_t* info) override;
    unsigned int writeData(_sockaddr_info_t* entry, const void* buffer, long length) override;
    void discardPending(_sockaddr_info_t* entry) override;

    void setSocketOption(int fd);
    unsigned int receiveFrom(void* area, int size, int& received, char* address, unsigned short* port,
                             unsigned int* scope);
    unsigned int sendTo(const void* bytes, long length, const char* address, unsigned short port,
                        unsigned int scope);

    int getDescriptor() const { return m_fd; }

private:
    ReceiveBuffer m_receive;
    int m_fd = 0;
};

// TcpConnectionAccepter: a thread that accepts TCP connections on the listening sockets of the TCP
// adapters and hands each to its manager, which adds it to the socket table on its own thread.
class KRVSYSSRV_EXPORT TcpConnectionAccepter
{
public:
    struct Accepted
    {
        TcpAdapter* adapter;
        int descriptor;
        char address[48];
        unsigned short port;
        unsigned int scope;
    };

    explicit TcpConnectionAccepter(SocketCarrierManager* manager);
    ~TcpConnectionAccepter();
    TcpConnectionAccepter(const TcpConnectionAccepter&) = delete;
    TcpConnectionAccepter& operator=(const TcpConnectionAccepter&) = delete;

    void addAdapter(TcpAdapter* adapter);
    bool init();
    bool initAcceptConnection();
    // The thread body.
    void acceptConnection();
    void cleanup();
    // The connections accepted since the last call (the caller owns their descriptors).
    std::vector<Accepted> takeAccepted();

private:
    SocketCarrierManager* m_manager;
    std::vector<TcpAdapter*> m_adapters;
    std::unique_ptr<UtilSrv::Thread> m_thread;
    int m_stopPipe[2] = {-1, -1};
    std::mutex m_mutex;
    std::vector<Accepted> m_accepted; // guarded by m_mutex
};

} // namespace EvtSrv
