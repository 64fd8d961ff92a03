/*
 * Carries events over TCP and UDP sockets and accepts incoming TCP connections on a thread of its
 * own. Sockets are non-blocking and are registered as entries with the SocketCarrierManager; reads
 * answer an EvtRes code, and writes wait through the event port manager when the system's buffer
 * is full. TCP keeps incomplete input in each entry, whereas UDP shares one socket and one held
 * datagram among its peers. The accept thread only queues new connections under a mutex and wakes
 * the dispatch loop, which collects them with takeAccepted.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "evtsrv/EventPortManager.h"
#include "evtsrv/SocketCarrier.h"
#include "utilsrv/Thread.h"

#define EVTSRV_SOURCE_NAME "src/SocketAdapter.cpp"
#include "Report.h"

namespace EvtSrv
{

namespace socket_adapter
{

int pid()
{
    return static_cast<int>(getpid());
}

// The target must have room for 47 bytes: up to 46 characters and the terminator. A null source
// gives an empty text.
void copyAddress(char* to, const char* from)
{
    std::strncpy(to, from ? from : "", 46);
    to[46] = '\0';
}

// The port sits in a different structure for each family; an address of another family is left as
// it is.
void setPort(sockaddr_storage& address, unsigned short port)
{
    if (address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
    else if (address.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
}

// Asks the system for the local port, which is the only way to learn it when the system chose it.
// A failed query gives 0.
unsigned short boundPort(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return SocketAdapter::getPortNumFromSS(address);
}

// Binds to the address, moving the port up while it is busy. Answers 0 or the errno of the failure.
int bindMovingUp(int fd, sockaddr_storage& address, socklen_t length, unsigned short& port)
{
    for (;;)
    {
        setPort(address, port);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0)
        {
            // Port 0 lets the system pick a free port, so the real number is read back for the
            // caller.
            if (port == 0)
                port = boundPort(fd);
            return 0;
        }
        // Only a busy port is worth another try. The upper limit keeps the increment from wrapping
        // to 0, which would ask for an arbitrary port. If 7000 and 7001 are busy, the caller's
        // port ends up as 7002.
        if (errno != EADDRINUSE || port >= 0xFFFF)
            return errno;
        ++port;
    }
}

// Takes a zone as an interface name first and as a decimal index second, so "eth0" gives that
// interface's index and "3" normally gives 3. Null, empty or unusable text gives 0, meaning no
// scope.
unsigned int scopeOfZone(const char* zone)
{
    if (!zone || !*zone)
        return 0;
    if (const unsigned int index = if_nametoindex(zone))
        return index;
    return static_cast<unsigned int>(std::strtoul(zone, nullptr, 10));
}

// Runs on the accept thread. The accepter must outlive it, which cleanup ensures by joining.
void* acceptThreadBody(void* accepter)
{
    static_cast<TcpConnectionAccepter*>(accepter)->acceptConnection();
    return nullptr;
}

} // namespace socket_adapter
using socket_adapter::acceptThreadBody;
using socket_adapter::bindMovingUp;
using socket_adapter::boundPort;
using socket_adapter::copyAddress;
using socket_adapter::scopeOfZone;

// --- SocketAdapter ---

SocketAdapter::SocketAdapter(SocketCarrierManager* manager, unsigned int kind, unsigned short port)
    : m_manager(manager), m_kind(kind), m_port(port)
{
}

SocketAdapter::~SocketAdapter() = default;

// UdpAdapter has its own versions of these three, since it keeps a shared socket and a held
// datagram.
void SocketAdapter::initSocket() {}
void SocketAdapter::cleanupSocket() {}
void SocketAdapter::discardPending(_sockaddr_info_t*) {}

int SocketAdapter::getAddrFamily() const
{
    return (m_kind & SocketCarrierManager::ProtocolKind_IPv6) ? AF_INET6 : AF_INET;
}

void SocketAdapter::setSocketOption(int fd)
{
    // Non-blocking rather than a tiny receive time-out, which the system rounds up to a scheduler tick.
    const int flags = fcntl(fd, F_GETFL);
    // The flags already set are read first and kept. A failure is only reported, and the socket
    // goes on being used.
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        JSTD::JDebug::dumpError("!!! SocketAdapter::setSocketOption) can't set non-blocking mode.\n");
}

// Cuts the text in place at the last '%' and answers the part behind it: "fe80::1%eth0" becomes
// "fe80::1" and the result is "eth0". The result points into the same buffer, so it lives only as
// long as that does. Null means there was no zone.
char* SocketAdapter::removeIfIndex(char* text)
{
    char* percent = text ? std::strrchr(text, '%') : nullptr;
    if (!percent)
        return nullptr;
    *percent = '\0';
    return percent + 1;
}

// The text lies in one buffer per thread: the accept thread and the dispatch thread do not disturb
// each other, but the next call on the same thread overwrites it. Copy it to keep it.
const char* SocketAdapter::getIpFromSS(const sockaddr_storage& address)
{
    thread_local char text[INET6_ADDRSTRLEN];
    if (address.ss_family == AF_INET6)
        return inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
                         sizeof text)
                   ? text
                   : "";
    if (address.ss_family == AF_INET)
        return inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text)
                   ? text
                   : "";
    return "";
}

// Answers in host byte order; 65535 stands for an address that is neither IPv4 nor IPv6.
unsigned short SocketAdapter::getPortNumFromSS(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    return 65535;
}

// Only IPv6 addresses carry a scope, so anything else gives 0.
unsigned int SocketAdapter::getIfIndexFromSS(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET6)
        return reinterpret_cast<const sockaddr_in6&>(address).sin6_scope_id;
    return 0;
}

// Accepts numeric addresses only and looks up no host names. Text of the other IP version does not
// parse and gives false, which UdpAdapter::openSocket uses to turn down a peer. The length is set
// only on success.
bool SocketAdapter::makeSocketAddress(int family, const char* text, unsigned short port, unsigned int scope,
                                      sockaddr_storage& address, socklen_t& length)
{
    // Cleared first, and the family is filled in only after the text has parsed, so a failed call
    // leaves an address without a family, for which getIpFromSS gives an empty text.
    address = sockaddr_storage{};
    if (!text)
        return false;
    if (family == AF_INET6)
    {
        auto& six = reinterpret_cast<sockaddr_in6&>(address);
        if (inet_pton(AF_INET6, text, &six.sin6_addr) != 1)
            return false;
        six.sin6_family = AF_INET6;
        six.sin6_port = htons(port);
        six.sin6_scope_id = scope;
        length = sizeof six;
        return true;
    }
    if (family == AF_INET)
    {
        auto& four = reinterpret_cast<sockaddr_in&>(address);
        if (inet_pton(AF_INET, text, &four.sin_addr) != 1)
            return false;
        four.sin_family = AF_INET;
        four.sin_port = htons(port);
        length = sizeof four;
        return true;
    }
    return false;
}

// The environment variable for the adapter's IP version chooses the interface; when it is unset or
// does not parse, only the loopback address is used. The port comes from m_port in either case.
bool SocketAdapter::getBindAddress(sockaddr_storage& address, socklen_t& length) const
{
    const int family = getAddrFamily();
    const char* variable =
        family == AF_INET6 ? "EVTSRV_SOCKET_LISTEN_ADDRESS_V6" : "EVTSRV_SOCKET_LISTEN_ADDRESS_V4";
    if (const char* setting = std::getenv(variable))
    {
        char text[64];
        // Works on a copy, because removeIfIndex writes into the text and the environment's own
        // string must stay unchanged.
        std::strncpy(text, setting, sizeof text - 1);
        text[sizeof text - 1] = '\0';
        const unsigned int scope = scopeOfZone(removeIfIndex(text));
        if (makeSocketAddress(family, text, m_port, scope, address, length))
            return true;
        JSTD::JDebug::dumpError(
            "!!! SocketAdapter::getBindAddress) pid = %d invalid %s = %s, loopback used.\n",
            socket_adapter::pid(), variable, setting);
    }
    return makeSocketAddress(family, family == AF_INET6 ? "::1" : "127.0.0.1", m_port, 0, address, length);
}

// --- TcpAdapter ---

TcpAdapter::TcpAdapter(SocketCarrierManager* manager, unsigned int kind, unsigned short port)
    : SocketAdapter(manager, kind | SocketCarrierManager::ProtocolKind_Tcp, port)
{
}

TcpAdapter::~TcpAdapter()
{
    // A descriptor of 0 stands for no listener. The accepter's cleanup resets it after closing, so
    // the same descriptor is not closed twice.
    if (m_listenFd > 0)
        close(m_listenFd);
}

// Used for outgoing, listening and accepted sockets alike. The last two steps differ by caller:
// ipv6Only is false for accepted sockets, which are already bound, when the option can no longer
// be changed.
void TcpAdapter::setSocketOption(int fd, bool ipv6Only)
{
    const int on = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        JSTD::JDebug::dumpError(
            "!!! TcpAdapter::setSocketOption) can't disable the nagle (TCP no delay) algorithm!\n");
    // Lingering switched on with a time of 0 makes close drop unsent data and reset the connection
    // at once instead of finishing it in the background.
    const linger noLinger{1, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger) != 0)
        JSTD::JDebug::dumpError("!!! TcpAdapter::setSocketOption) can't set linger.\n");
    SocketAdapter::setSocketOption(fd);
    if (ipv6Only && getAddrFamily() == AF_INET6 &&
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0)
        JSTD::JDebug::dumpError("!!! SocketAdapter::setSocketOption) can't set IPv6 only.\n");
}

// Opens a connection to a peer and registers it with the manager. The call waits for the
// connection to be made, and on failure closes the socket and answers null.
SocketAdapter::_sockaddr_info_t* TcpAdapter::openSocket(const char* address, unsigned short port,
                                                        unsigned int scope, bool)
{
    const int fd = socket(getAddrFamily(), SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        JSTD::JDebug::dumpError("!!! TcpAdapter::openSocket) pid = %d socket error = %s.\n",
                                socket_adapter::pid(), std::strerror(errno));
        return nullptr;
    }
    // Has to come before connect: a non-blocking socket makes connect return EINPROGRESS, so that
    // the wait below can be limited.
    setSocketOption(fd, true);

    int error = 0;
    sockaddr_storage peer{};
    socklen_t length = 0;
    if (!makeSocketAddress(getAddrFamily(), address, port, scope, peer, length))
        error = EINVAL;
    else if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), length) != 0)
        error = errno;
    if (error == EINPROGRESS)
    {
        // Bounded by the sync time-out, so an unreachable host cannot hold the event service for minutes.
        const int syncTimeOut = m_manager->getEventPortManager()->getSyncTimeOutTime();
        // A negative setting waits without limit, and others are raised to at least one second:
        // 200 becomes 1000, 5000 stays 5000.
        const int timeout = syncTimeOut < 0 ? -1 : std::max(syncTimeOut, 1000);
        pollfd wait{fd, POLLOUT, 0};
        int ready;
        // A signal starts the wait again with the full time-out.
        while ((ready = poll(&wait, 1, timeout)) < 0 && errno == EINTR)
        {
        }
        socklen_t size = sizeof error;
        if (ready == 0)
            error = ETIMEDOUT;
        else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
    }
    if (error)
    {
        JSTD::JDebug::dumpError("!!! TcpAdapter::openSocket) pid = %d connect error = %s ( peer address = %s "
                                "port = %d scope = %d ).\n",
                                socket_adapter::pid(), std::strerror(error), address ? address : "", port,
                                static_cast<int>(scope));
        close(fd);
        return nullptr;
    }
    // The last port is the local one, which the system chose during connect.
    return m_manager->addSocketEntry(this, false, fd, address, port, boundPort(fd), scope);
}

// Delivers exactly length bytes or none. If 100 are wanted and 60 have come, the 60 stay in
// entry->partial and the answer is EvtRes_DoNothing; a later call with the same length reads the
// other 40 and hands over all 100. The sender's address is filled into info on each way out.
unsigned int TcpAdapter::readData(_sockaddr_info_t* entry, void* buffer, long length, read_ext_info_t* info)
{
    auto fill = [entry, info]
    {
        if (info)
        {
            std::memcpy(info->address, entry->address, sizeof info->address);
            info->scope = entry->scope;
        }
    };
    if (entry->descriptor == SocketCarrierManager::Socket_Void || entry->terminated)
    {
        JSTD::JDebug::dumpError("!!! TcpAdapter::readData %d) fd is void.\n", socket_adapter::pid());
        fill();
        return EvtRes_NetworkPortError;
    }
    if (length <= 0)
    {
        fill();
        return EvtRes_Success;
    }
    std::vector<unsigned char>& partial = entry->partial;
    const std::size_t wanted = static_cast<std::size_t>(length);
    // Bytes put back by unread may already be enough, in which case the socket is not read at all.
    while (partial.size() < wanted)
    {
        const std::size_t have = partial.size();
        partial.resize(wanted);
        // Only what this read needs: the rest stays in the socket, which keeps it readable for select.
        const ssize_t n = recv(entry->descriptor, partial.data() + have, wanted - have, 0);
        // Shrinks to what really arrived; an error result of -1 counts as 0, so no unfilled bytes
        // are left behind in partial.
        partial.resize(have + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0)
            continue;
        // Zero from recv means that the peer has closed its side. Whatever was collected for this
        // read will not be completed.
        if (n == 0)
        {
            fill();
            JSTD::JDebug::dumpError("!!! TcpAdapter::readData) pid = %d read socket terminated = EOF fd = %d "
                                    "reference counter = %d\n",
                                    socket_adapter::pid(), entry->descriptor, entry->referenceCount);
            m_manager->terminateSocket(entry);
            return EvtRes_Terminated;
        }
        if (errno == EINTR)
            continue;
        // The address is copied out before a possible terminateSocket, so info does not depend on
        // what that call does to the entry.
        fill();
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return EvtRes_DoNothing; // what came so far waits for the rest
        JSTD::JDebug::dumpError("!!! TcpAdapter::readData) pid = %d read socket error = %s fd = %d\n",
                                socket_adapter::pid(), std::strerror(errno), entry->descriptor);
        // A broken connection stays readable for select: it is read no more.
        m_manager->terminateSocket(entry);
        return EvtRes_NetworkPortError;
    }
    std::memcpy(buffer, partial.data(), wanted);
    // Removes only the bytes handed over; any surplus put back by unread stays for the next read.
    partial.erase(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(wanted));
    fill();
    return EvtRes_Success;
}

// Puts bytes back in front of those already waiting, so the next readData sees them first. The
// bytes must not lie inside entry->partial itself, since the insertion moves its contents.
void TcpAdapter::unread(_sockaddr_info_t* entry, const void* bytes, std::size_t n)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    entry->partial.insert(entry->partial.begin(), p, p + n);
}

// Returns success only when the whole length has been handed to the system. A length of 0 or less
// sends nothing and succeeds.
unsigned int TcpAdapter::writeData(_sockaddr_info_t* entry, const void* buffer, long length)
{
    if (entry->descriptor == SocketCarrierManager::Socket_Void || entry->terminated)
    {
        JSTD::JDebug::dumpError("!!! TcpAdapter::writeData %d) fd is void.\n", socket_adapter::pid());
        return EvtRes_NetworkPortError;
    }
    const int fd = entry->descriptor;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    long done = 0;
    while (done < length)
    {
        // May take only part of the data: if 600 of 1000 bytes go out, the next round starts at
        // 600 and offers 400. MSG_NOSIGNAL turns a closed peer into EPIPE, where otherwise SIGPIPE
        // could end the process.
        const ssize_t n = send(fd, bytes + done, static_cast<std::size_t>(length - done), MSG_NOSIGNAL);
        if (n > 0)
        {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // Keeps reading (and holding back) events meanwhile, so two peers writing to each other
            // cannot block for good. The connection may have ended during the wait.
            m_manager->getEventPortManager()->waitWriteAvailable(fd);
            // isSocketEntry must come first: if the entry was removed during the wait, the other
            // two tests may not touch it. Comparing the descriptor catches an entry whose socket
            // has changed meanwhile.
            if (!m_manager->isSocketEntry(entry) || entry->terminated || entry->descriptor != fd)
                return EvtRes_NetworkPortError;
            continue;
        }
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
            JSTD::JDebug::dumpError("!!! TcpAdapter::writeData) write buffer broken!\n");
        else
            JSTD::JDebug::dumpError("!!! TcpAdapter::writeData) write error = %s!\n",
                                    std::strerror(n < 0 ? errno : EIO));
        // Part of the data may already have gone out at this point; the caller is not told how
        // much.
        return EvtRes_NetworkPortError;
    }
    return EvtRes_Success;
}

// --- UdpAdapter ---

UdpAdapter::ReceiveBuffer::~ReceiveBuffer()
{
    release();
}

// A null data pointer is how readData sees that no datagram is held, so it is reset together with
// the counters. Releasing twice does no harm.
void UdpAdapter::ReceiveBuffer::release()
{
    delete[] data;
    data = nullptr;
    size = 0;
    position = 0;
}

UdpAdapter::UdpAdapter(SocketCarrierManager* manager, unsigned int kind, unsigned short port)
    : SocketAdapter(manager, kind | SocketCarrierManager::ProtocolKind_Udp, port)
{
}

UdpAdapter::~UdpAdapter()
{
    m_receive.release();
}

// IPv6 only is set before binding, so that an IPv4 socket can use the same port number beside this
// one.
void UdpAdapter::setSocketOption(int fd)
{
    SocketAdapter::setSocketOption(fd);
    const int on = 1;
    if (getAddrFamily() == AF_INET6 && setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0)
        JSTD::JDebug::dumpError("!!! SocketAdapter::setSocketOption) can't set IPv6 only.\n");
}

// Opens the one socket through which this adapter receives from and sends to its peers. If it
// fails, m_fd is 0, and later opens, reads and entry writes are refused because of it.
void UdpAdapter::initSocket()
{
    const int fd = socket(getAddrFamily(), SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        m_fd = 0;
        JSTD::JDebug::dumpError("!!! UdpAdapter::initSocket) pid = %d socket error = %s.\n",
                                socket_adapter::pid(), std::strerror(errno));
        return;
    }
    setSocketOption(fd);
    sockaddr_storage address{};
    socklen_t length = 0;
    // m_port is passed by reference and may come back higher if the wanted port was busy.
    const int error = getBindAddress(address, length) ? bindMovingUp(fd, address, length, m_port) : EINVAL;
    if (error)
    {
        JSTD::JDebug::dumpError(
            "!!! UdpAdapter::initSocket) pid = %d bind error = %s ( address = * port = %d ).\n",
            socket_adapter::pid(), std::strerror(error), m_port);
        close(fd);
        m_fd = 0;
        return;
    }
    m_fd = fd;
    // Registered with the port really bound and no peer address, since datagrams from any sender
    // arrive here.
    m_manager->addSocketEntry(this, false, fd, "", m_port, SocketCarrierManager::Port_Unknown, 0);
}

void UdpAdapter::cleanupSocket()
{
    m_receive.release();
}

// The held datagram belongs to the shared socket and not to one peer, so the entry plays no part.
void UdpAdapter::discardPending(_sockaddr_info_t*)
{
    m_receive.release();
}

// Sends nothing: the new entry merely joins the shared socket with the peer's address, which
// writeData uses as the destination.
SocketAdapter::_sockaddr_info_t* UdpAdapter::openSocket(const char* address, unsigned short port,
                                                        unsigned int scope, bool)
{
    if (m_fd <= 0)
    {
        JSTD::JDebug::dumpError("!!! UdpAdapter::openSocket) pid = %d invalid fd = %d.\n",
                                socket_adapter::pid(), m_fd);
        return nullptr;
    }
    // A peer of the other IP version is left to the other adapter.
    sockaddr_storage peer{};
    socklen_t length = 0;
    if (!makeSocketAddress(getAddrFamily(), address, port, scope, peer, length))
        return nullptr;
    return m_manager->addSocketEntry(this, true, m_fd, address, port, SocketCarrierManager::Port_Unknown,
                                     scope);
}

// Serves successive reads from one datagram, which is taken from the socket whole and held in
// m_receive. Reads of 20 and then 100 bytes use up a datagram of 120, and the second one releases
// it. The sender's address stays available for both.
unsigned int UdpAdapter::readData(_sockaddr_info_t* entry, void* buffer, long length, read_ext_info_t* info)
{
    if (entry->descriptor != m_fd || m_fd <= 0)
    {
        JSTD::JDebug::dumpError("!!! UdpAdapter::readData) pid = %d invalid fd = %d.\n",
                                socket_adapter::pid(), entry->descriptor);
        return EvtRes_DoNothing;
    }
    // Reports the sender of the held datagram and not entry->address, because the entry stands for
    // the shared socket.
    auto answer = [this, info](unsigned int code)
    {
        if (info)
        {
            std::memcpy(info->address, m_receive.address, sizeof info->address);
            info->scope = m_receive.scope;
        }
        return code;
    };
    if (length <= 0)
        return answer(EvtRes_Success);

    auto* out = static_cast<unsigned char*>(buffer);
    long copied = 0;
    for (;;)
    {
        if (m_receive.data)
        {
            const long take = std::min<long>(m_receive.size - m_receive.position, length - copied);
            std::memcpy(out + copied, m_receive.data + m_receive.position, static_cast<std::size_t>(take));
            m_receive.position += static_cast<int>(take);
            copied += take;
            if (copied == length)
            {
                // A datagram that is used up is released at once, so the next read fetches a new
                // one. A remainder stays for the following read.
                if (m_receive.position >= m_receive.size)
                    m_receive.release();
                return answer(EvtRes_Success);
            }
            // A datagram shorter than the event it announces is dropped.
            m_receive.release();
            return answer(EvtRes_ContinuousReceive);
        }
        // The buffer must hold the complete next datagram, since recvfrom throws away whatever
        // does not fit.
        int waiting = 0;
        if (ioctl(m_fd, FIONREAD, &waiting) != 0)
        {
            JSTD::JDebug::dumpError("!!! UdpAdapter::readData) pid = %d ioctlsocket error = %s.\n",
                                    socket_adapter::pid(), std::strerror(errno));
            return answer(EvtRes_NetworkPortError);
        }
        // An empty datagram also reads as 0: it is taken off (into one byte) so that it does not keep
        // the socket readable for ever.
        const int size = std::max(waiting, 1);
        auto* area = new unsigned char[static_cast<std::size_t>(size)];
        int received = 0;
        // No datagram is held at this point, so the sender's address can be written straight into
        // m_receive.
        const unsigned int result =
            receiveFrom(area, size, received, m_receive.address, nullptr, &m_receive.scope);
        if (result != EvtRes_Success)
        {
            // m_receive takes over the buffer only after a successful receive; until then it has
            // to be freed here.
            delete[] area;
            // Nothing could be taken off the socket. The answer is EvtRes_DoNothing if bytes had
            // been announced, and EvtRes_ContinuousReceive if none had.
            if (result == EvtRes_DoNothing)
                return answer(copied == 0 && waiting > 0 ? EvtRes_DoNothing : EvtRes_ContinuousReceive);
            return answer(result);
        }
        // The next round of the loop finds this data and copies from it.
        m_receive.data = area;
        m_receive.size = received;
        m_receive.position = 0;
    }
}

// Takes one datagram off the socket. The address, port and scope may each be null if not wanted; a
// given address needs room for 47 bytes. None of the outputs is written unless the call succeeds.
unsigned int UdpAdapter::receiveFrom(void* area, int size, int& received, char* address, unsigned short* port,
                                     unsigned int* scope)
{
    for (;;)
    {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(m_fd, area, static_cast<std::size_t>(size), 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
        if (n >= 0)
        {
            // Zero is a valid result here: unlike in TCP it means an empty datagram, not the end
            // of a connection.
            received = static_cast<int>(n);
            if (address)
                copyAddress(address, getIpFromSS(from));
            if (port)
                *port = getPortNumFromSS(from);
            if (scope)
                *scope = getIfIndexFromSS(from);
            return EvtRes_Success;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return EvtRes_DoNothing;
        JSTD::JDebug::dumpError("!!! UdpAdapter::receiveFrom) pid = %d read socket error = %s\n",
                                socket_adapter::pid(), std::strerror(errno));
        return EvtRes_NetworkPortError;
    }
}

// The destination comes from the entry, as all entries of this adapter share one descriptor.
unsigned int UdpAdapter::writeData(_sockaddr_info_t* entry, const void* buffer, long length)
{
    if (entry->descriptor != m_fd || m_fd <= 0)
    {
        JSTD::JDebug::dumpError("!!! UdpAdapter::writeData) pid = %d invalid fd = %d.\n",
                                socket_adapter::pid(), entry->descriptor);
        return EvtRes_DoNothing;
    }
    return sendTo(buffer, length, entry->address, entry->port, entry->scope);
}

// Sends the bytes as a single datagram, so there is no remainder to track as in
// TcpAdapter::writeData. The address must be numeric and of this adapter's IP version.
unsigned int UdpAdapter::sendTo(const void* bytes, long length, const char* address, unsigned short port,
                                unsigned int scope)
{
    sockaddr_storage peer{};
    socklen_t peerLength = 0;
    if (!makeSocketAddress(getAddrFamily(), address, port, scope, peer, peerLength))
    {
        JSTD::JDebug::dumpError("!!! UdpAdapter::wrietData) pid = %d invalid hostname = %s.\n",
                                socket_adapter::pid(), address ? address : "");
        return EvtRes_NetworkPortError;
    }
    for (;;)
    {
        const ssize_t n = sendto(m_fd, bytes, static_cast<std::size_t>(length), MSG_NOSIGNAL,
                                 reinterpret_cast<sockaddr*>(&peer), peerLength);
        if (n >= 0)
            return EvtRes_Success;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            // The same datagram is tried again after the wait, since a refused sendto has sent
            // none of it.
            m_manager->getEventPortManager()->waitWriteAvailable(m_fd);
            continue;
        }
        if (errno == EPIPE)
            JSTD::JDebug::dumpError("!!! UdpAdapter::wrietData) pid = %d write buffer broken = %s.\n",
                                    socket_adapter::pid(), std::strerror(errno));
        else
            JSTD::JDebug::dumpError("!!! UdpAdapter::wrietData) pid = %d write error = %s.\n",
                                    socket_adapter::pid(), std::strerror(errno));
        return EvtRes_NetworkPortError;
    }
}

// --- TcpConnectionAccepter ---

TcpConnectionAccepter::TcpConnectionAccepter(SocketCarrierManager* manager) : m_manager(manager)
{
    // A byte written to this pipe ends the select of the accept thread. If the pipe cannot be
    // made, both ends are -1 and init refuses to start.
    if (pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        m_stopPipe[0] = m_stopPipe[1] = -1;
}

TcpConnectionAccepter::~TcpConnectionAccepter()
{
    // The thread has to be joined before the pipe it waits on is closed. After that nothing can be
    // queued any more, and connections nobody collected are closed last.
    cleanup();
    for (int fd : m_stopPipe)
        if (fd >= 0)
            close(fd);
    for (const Accepted& accepted : takeAccepted())
        close(accepted.descriptor);
}

// The accept thread walks this list without a lock, so adapters must be added before init.
void TcpConnectionAccepter::addAdapter(TcpAdapter* adapter)
{
    m_adapters.push_back(adapter);
}

// The listening sockets must be ready before the thread starts, because it reads their descriptors
// without a lock.
bool TcpConnectionAccepter::init()
{
    if (m_adapters.empty() || m_stopPipe[0] < 0 || !initAcceptConnection())
        return false;
    m_thread = std::make_unique<UtilSrv::Thread>(acceptThreadBody, this);
    if (!m_thread->isAttached())
    {
        JSTD::JDebug::dumpError("!!! TcpConnectionAccepter:init) pid = %d pthread create failure.\n",
                                socket_adapter::pid());
        // A thread object that never started is dropped, so that cleanup does not try to join it.
        m_thread.reset();
        return false;
    }
    return true;
}

// A socket that cannot be created ends the whole setup, whereas a failed bind or listen only
// leaves that adapter without a listener. True therefore does not mean that each adapter is
// listening.
bool TcpConnectionAccepter::initAcceptConnection()
{
    for (TcpAdapter* adapter : m_adapters)
    {
        const int fd = socket(adapter->getAddrFamily(), SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
        {
            adapter->m_listenFd = 0;
            JSTD::JDebug::dumpError("!!! TcpConnectionAccepter::acceptConnection) pid = %d socket error.\n",
                                    socket_adapter::pid());
            return false;
        }
        const int on = 1;
        // Lets a restarted service bind its port while connections of the previous run are still
        // in TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // The listener must be non-blocking: a connection can vanish between select and accept4,
        // which would then hang the thread and keep it from seeing the stop signal.
        adapter->setSocketOption(fd, true);
        sockaddr_storage address{};
        socklen_t length = 0;
        const int error = adapter->getBindAddress(address, length)
                              ? bindMovingUp(fd, address, length, adapter->m_port)
                              : EINVAL;
        if (error)
        {
            JSTD::JDebug::dumpError("!!! TcpConnectionAccepter::acceptConnection) pid = %d bind error = %s ( "
                                    "address = %s port = %d ).\n",
                                    socket_adapter::pid(), std::strerror(error),
                                    SocketAdapter::getIpFromSS(address), adapter->m_port);
            // Listening unbound would take every interface: this adapter stays without a listener.
            close(fd);
            continue;
        }
        if (listen(fd, 128) != 0)
        {
            JSTD::JDebug::dumpError(
                "!!! TcpConnectionAccepter::acceptConnection) pid = %d listen error = %s.\n",
                socket_adapter::pid(), std::strerror(errno));
            close(fd);
            continue;
        }
        adapter->m_listenFd = fd;
    }
    return true;
}

// Body of the accept thread. It ends when the stop pipe becomes readable or select fails for a
// reason other than a signal.
void TcpConnectionAccepter::acceptConnection()
{
    for (;;)
    {
        // select overwrites the set with its result, so it is built anew for each wait.
        fd_set readSet;
        FD_ZERO(&readSet);
        FD_SET(m_stopPipe[0], &readSet);
        int maxFd = m_stopPipe[0];
        for (TcpAdapter* adapter : m_adapters)
        {
            if (adapter->m_listenFd > 0)
            {
                FD_SET(adapter->m_listenFd, &readSet);
                maxFd = std::max(maxFd, adapter->m_listenFd);
            }
        }
        const int ready = select(maxFd + 1, &readSet, nullptr, nullptr, nullptr);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the listeners, so a stop request wins over waiting connections. The byte
        // is never read, which leaves the pipe readable.
        if (FD_ISSET(m_stopPipe[0], &readSet))
            return;
        // Handles at most one listener per round. Others that are ready lose nothing, as the next
        // select reports them again.
        for (TcpAdapter* adapter : m_adapters)
        {
            if (adapter->m_listenFd <= 0 || !FD_ISSET(adapter->m_listenFd, &readSet))
                continue;
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            // Both flags are set as the descriptor is created, so a process started at the same
            // moment cannot inherit it.
            const int fd = accept4(adapter->m_listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                                   SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
            {
                // These errors are normal when a connection goes away early or a signal comes in,
                // and are not reported.
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                    JSTD::JDebug::dumpError(
                        "!!! TcpConnectionAccepter::acceptConnection) pid = %d accept error = %s.\n",
                        socket_adapter::pid(), std::strerror(errno));
                break;
            }
            adapter->setSocketOption(fd, false);
            Accepted accepted{adapter,
                              fd,
                              {},
                              SocketAdapter::getPortNumFromSS(peer),
                              SocketAdapter::getIfIndexFromSS(peer)};
            copyAddress(accepted.address, SocketAdapter::getIpFromSS(peer));
            {
                // The lock covers only the insertion and is released before the wake-up, so the
                // dispatch thread does not run into it. Queuing comes first, otherwise the woken
                // loop could find nothing.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_accepted.push_back(accepted);
            }
            // The dispatch loop adds the connection to its table before its next wait.
            m_manager->getEventPortManager()->exitSelect();
            break;
        }
    }
}

// Can be called more than once, since a finished thread and closed listeners are reset. init may
// have failed halfway, so the listeners are closed even when there is no thread.
void TcpConnectionAccepter::cleanup()
{
    if (m_thread)
    {
        const char stop = 1;
        if (write(m_stopPipe[1], &stop, 1) != 1)
            JSTD::JDebug::dumpError(
                "!!! TcpConnectionAccepter:cleanup) pid = %d can't stop the accept thread.\n",
                socket_adapter::pid());
        // The thread uses the listening descriptors in select, so they may be closed only after it
        // has ended.
        m_thread->join();
        m_thread.reset();
    }
    for (TcpAdapter* adapter : m_adapters)
    {
        if (adapter->m_listenFd > 0)
            close(adapter->m_listenFd);
        adapter->m_listenFd = 0;
    }
}

// Empties the queue by a swap, which keeps the lock short. The caller becomes responsible for the
// descriptors, which are closed by nobody else once taken.
std::vector<TcpConnectionAccepter::Accepted> TcpConnectionAccepter::takeAccepted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Accepted> taken;
    taken.swap(m_accepted);
    return taken;
}

} // namespace EvtSrv

#undef EVTSRV_SOURCE_NAME
