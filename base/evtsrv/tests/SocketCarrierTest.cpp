/*
 * Tests the socket carriers over real sockets of this machine, from the ports they listen on to
 * the events they deliver. Some tests run a server and a client manager on dispatch threads and
 * create, use and destroy their ports through run, on the thread of the manager concerned. Others
 * write frames byte by byte with a plain socket, or stand in for the dispatch loop by selecting
 * and reading themselves. Managers take their addresses and ports from environment settings, so
 * these are set before the manager or the connection that needs them. Port numbers are read back
 * from the adapters, keyed by protocol kind.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CarrierTestSupport.h"
#include "EvtTestSupport.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/SocketCarrier.h"

namespace socket_carrier_test
{

using namespace EvtSrv;
using CarrierTest::Bytes;
using CarrierTest::DispatchThread;
using CarrierTest::EchoPort;
using CarrierTest::payloadOf;
using CarrierTest::readLE;
using CarrierTest::SocketOnly;
using EvtTest::RecordingPort;

namespace
{

// Creating a socket is not proof enough, as a machine can support the family and still have no
// IPv6 loopback address. The bind tests that too; its port is 0, so the system picks one and no
// other program can be in the way.
bool ipv6Available()
{
    const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

// Whether a socket of the type and family can bind the loopback address at the port.
bool portFree(int type, int family, unsigned short port)
{
    const int fd = socket(family, type, 0);
    if (fd < 0)
        return false;
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6)
    {
        const int on = 1;
        // Keeps the IPv6 probe to IPv6 alone, so that its result says nothing about IPv4, which is
        // probed on its own.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        auto& six = reinterpret_cast<sockaddr_in6&>(address);
        six.sin6_family = AF_INET6;
        six.sin6_addr = in6addr_loopback;
        six.sin6_port = htons(port);
        length = sizeof six;
    }
    else
    {
        auto& four = reinterpret_cast<sockaddr_in&>(address);
        four.sin_family = AF_INET;
        four.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        four.sin_port = htons(port);
        length = sizeof four;
    }
    // The length must be that of the family's own structure, not of the larger storage it is kept
    // in. Closing the descriptor afterwards gives the port back, so a true result reserves
    // nothing.
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    close(fd);
    return bound;
}

// The first of `count` ports in a row that TCP and UDP, IPv4 and IPv6 can all bind, starting from a port the
// system hands out; 0 when none is found.
unsigned short freePortRun(unsigned short count)
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        const int first = std::stoi(CarrierTest::freePort());
        // The last port of the run is first + count - 1 and may be 65535 at most. For a run of 4,
        // a first port of 65532 gives 65536 and passes; 65533 does not.
        if (first == 0 || first + count > 0x10000)
            continue;
        // The flag ends the outer loop and, through the short circuit in the innermost line, stops
        // further probes once one has failed.
        bool free = true;
        for (int port = first; free && port < first + count; ++port)
            for (int type : {SOCK_STREAM, SOCK_DGRAM})
                for (int family : {AF_INET6, AF_INET})
                    free = free && portFree(type, family, static_cast<unsigned short>(port));
        if (free)
            return static_cast<unsigned short>(first);
    }
    return 0;
}

// The downcast relies on the manager filing its socket manager under CarrierKind_Socket. The tests
// here build their managers with SocketOnly, so that entry is the one they need.
SocketCarrierManager* socketManager(EventPortManager& manager)
{
    return static_cast<SocketCarrierManager*>(manager.getCarrierManager(CarrierKind_Socket));
}

// The service port of each adapter, by protocol kind.
std::map<unsigned int, unsigned short> adapterPorts(EventPortManager& manager)
{
    std::map<unsigned int, unsigned short> ports;
    // Two adapters of the same kind would overwrite each other here. A kind without an adapter has
    // no entry, so reading it with [] gives port 0, while at() throws.
    for (SocketAdapter* adapter : socketManager(manager)->getAdapters())
        ports[adapter->getProtocolKind()] = adapter->getPort();
    return ports;
}

// The local address of every listening and bound socket of a manager.
std::vector<std::string> boundAddresses(EventPortManager& manager)
{
    std::vector<std::string> addresses;
    for (SocketAdapter* adapter : socketManager(manager)->getAdapters())
    {
        // 0 stands for no descriptor here: an adapter of neither type, or one without an open
        // socket, adds no address to the list.
        int fd = 0;
        if (auto* tcp = dynamic_cast<TcpAdapter*>(adapter))
            fd = tcp->getListenDescriptor();
        else if (auto* udp = dynamic_cast<UdpAdapter*>(adapter))
            fd = udp->getDescriptor();
        sockaddr_storage address{};
        // getsockname overwrites the length with the size it stored, so it is set anew for each
        // adapter.
        socklen_t length = sizeof address;
        if (fd > 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addresses.emplace_back(SocketAdapter::getIpFromSS(address));
    }
    return addresses;
}

// A plain TCP peer that writes frames typed by hand and reads the carrier's answers.
class RawStream
{
public:
    // Connects at once and leaves the outcome in connected, because a fatal gtest assertion cannot
    // be used in a constructor. Tests check the flag before they send.
    explicit RawStream(unsigned short port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        // Without this the kernel may hold back small writes and join them, and the split frames
        // would not arrive in the pieces the test cut.
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const timeval timeout{5, 0};
        // Bounds each blocking recv to 5 seconds, so that a missing answer fails the test and does
        // not hang it.
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        socklen_t length = sizeof address;
        // connect picked the local port, so it can be asked for only now. A connect request has to
        // carry it.
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        localPort = ntohs(address.sin_port);
    }
    ~RawStream() { close(m_fd); }

    // Sends the bytes from one offset up to, but not including, the other. MSG_NOSIGNAL turns a
    // write to a closed connection into an error return; otherwise SIGPIPE would end the test
    // program. The assertion leaves only this method, so the calling test runs on after a failure.
    void send(const std::vector<unsigned char>& bytes, std::size_t from, std::size_t to)
    {
        ASSERT_EQ(::send(m_fd, bytes.data() + from, to - from, MSG_NOSIGNAL),
                  static_cast<ssize_t>(to - from));
    }
    // Sends the bytes in pieces ending at the given offsets, pausing between them so the carrier
    // reads each piece on its own.
    void sendInPieces(const std::vector<unsigned char>& bytes, const std::vector<std::size_t>& ends)
    {
        // The ends must rise and stay within the bytes. For {7, 32, 40} the pieces are 0 to 7, 7
        // to 32, 32 to 40 and 40 to the end, the last one sent after the loop.
        std::size_t from = 0;
        for (std::size_t end : ends)
        {
            send(bytes, from, end);
            from = end;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        send(bytes, from, bytes.size());
    }
    // One whole frame: header, then as many bytes as it announces.
    std::vector<unsigned char> receiveFrame()
    {
        // The payload length stands in the four bytes at offset 24 of the 32-byte header. On a
        // timeout or a closed connection the result is simply shorter, so callers check its size
        // before reading fields.
        std::vector<unsigned char> bytes = receive(32);
        if (bytes.size() == 32)
        {
            const std::vector<unsigned char> payload =
                receive(static_cast<std::size_t>(readLE(bytes, 24, 4)));
            bytes.insert(bytes.end(), payload.begin(), payload.end());
        }
        return bytes;
    }
    // True once the carrier has closed the connection.
    bool closedByPeer()
    {
        char byte = 0;
        // Waits up to the receive timeout. A result of 0 is an orderly close, and a reset counts
        // as closed too. A timeout sets a different error and gives false, as does a byte that
        // arrives, which is consumed.
        const ssize_t n = recv(m_fd, &byte, 1, 0);
        return n == 0 || (n < 0 && (errno == ECONNRESET || errno == EPIPE));
    }

    bool connected = false;
    unsigned short localPort = 0;

private:
    std::vector<unsigned char> receive(std::size_t n)
    {
        std::vector<unsigned char> bytes(n);
        std::size_t got = 0;
        while (got < n)
        {
            // A stream may deliver fewer bytes than asked for, so reading goes on until all have
            // come, the peer closes or the timeout strikes.
            const ssize_t r = recv(m_fd, bytes.data() + got, n - got, 0);
            if (r <= 0)
                break;
            got += static_cast<std::size_t>(r);
        }
        bytes.resize(got);
        return bytes;
    }

    int m_fd = -1;
};

// One sendto makes one datagram, so several frames placed in the same vector arrive together. The
// socket is closed right away, which means an answer could not be received.
void sendDatagram(unsigned short port, const std::vector<unsigned char>& bytes)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
}

// The descriptor of the first socket of the manager that has something to read, within 5 s.
int readySocket(SocketCarrierManager* manager)
{
    // 500 rounds of 10 ms make up the 5 seconds. select overwrites both the descriptor set and, on
    // Linux, the timeout, so the two are built anew in each round.
    for (int i = 0; i < 500; ++i)
    {
        fd_set readSet;
        FD_ZERO(&readSet);
        const int highest = manager->preSelect(readSet);
        timeval timeout{0, 10000};
        if (select(highest + 1, &readSet, nullptr, nullptr, &timeout) > 0)
            return manager->postSelect(readSet);
    }
    return SocketCarrierManager::Socket_Void;
}

} // namespace

// Runs before the test body, so a manager built there already finds these settings. The port comes
// from the system, which keeps the tests off a fixed number; ScopedEnv holds the settings for the
// life of one test.
class SocketCarrierTest : public ::testing::Test
{
protected:
    SocketCarrierTest()
    {
        CarrierTest::carrierEnvironment(env);
        env.set("EVTSRV_SOCKET_PORT", CarrierTest::freePort().c_str());
    }
    EvtTest::ScopedEnv env;
};

// kind is the number an adapter reports and the key into adapterPorts. connectBehave switches off
// the other transport and the other family, so that the connection has to use exactly the protocol
// of the row.
struct ProtocolCase
{
    const char* name;
    unsigned int kind;
    const char* address;
    unsigned int connectBehave;
};

class SocketRoundTrip : public SocketCarrierTest, public ::testing::WithParamInterface<ProtocolCase>
{
};

TEST_P(SocketRoundTrip, ConnectSendAndDisconnectOverLoopback)
{
    const ProtocolCase& row = GetParam();
    if ((row.kind & SocketCarrierManager::ProtocolKind_IPv6) && !ipv6Available())
        GTEST_SKIP() << "no IPv6 on this machine";
    DispatchThread server(SocketOnly);
    // Taken before the server's thread starts. A missing adapter would give 0 here, and the
    // assertion that follows stops the test before it connects to nothing.
    const unsigned short port = adapterPorts(*server.manager)[row.kind];
    ASSERT_NE(port, 0);
    // The client finds the server by the port name at the end of the setting, so address and port
    // must be in place before connect is called.
    env.set("EVTSRV_SOCKET_ADDRESS_SockSrv", row.address);
    env.set("EVTSRV_SOCKET_PORT_SockSrv", std::to_string(port).c_str());
    DispatchThread client(SocketOnly);
    // Nothing listens or is bound beyond the loopback addresses.
    for (EventPortManager* manager : {server.manager.get(), client.manager.get()})
        for (const std::string& address : boundAddresses(*manager))
            EXPECT_TRUE(address == "127.0.0.1" || address == "::1") << address;
    server.start();
    client.start();

    // The pointers live in the test, but the ports are created and destroyed inside run, on the
    // thread that dispatches for their manager.
    std::unique_ptr<EchoPort> echo;
    std::unique_ptr<RecordingPort> peer;
    ASSERT_EQ(server.run(
                  [&]
                  {
                      echo = std::make_unique<EchoPort>(server.manager.get());
                      return echo->makePublic("SockSrv");
                  }),
              EvtRes_Success);
    ASSERT_EQ(client.run(
                  [&]
                  {
                      peer = std::make_unique<RecordingPort>(client.manager.get());
                      return peer->connect("SockSrv", "sock-client", nullptr, nullptr, row.connectBehave);
                  }),
              EvtRes_Success);
    EXPECT_EQ(client.run([&] { return peer->carrierKinds; }), std::vector<_CarrierKind>{CarrierKind_Socket});
    // connect on the client returns only after the server has answered, so the connection is
    // already recorded and can be checked without waiting.
    EXPECT_EQ(server.run([&] { return echo->connections; }), std::vector<std::string>{"sock-client"});

    MemoryHolder answer(64);
    EXPECT_EQ(client.run(
                  [&]
                  {
                      MemoryHolder payload = payloadOf(41);
                      return peer->sendServerPort(7u, &payload, &answer, EvtBehave_Void);
                  }),
              EvtRes_Success);
    // The echo port answers with the number it got plus one, 41 + 1, so the value shows that the
    // answer came from the server and is not the payload returned unchanged.
    EXPECT_EQ(CarrierTest::firstWord(answer), 42u);
    EXPECT_EQ(client.run(
                  [&]
                  {
                      MemoryHolder payload = payloadOf(43);
                      return peer->sendServerPort(8u, &payload, nullptr, EvtBehave_Void);
                  }),
              EvtRes_Success);
    // The second event was sent without an answer holder, so the client's return does not prove
    // that the server has handled it yet. Here the test has to wait.
    ASSERT_TRUE(server.waitFor([&] { return echo->received.size() == 2; }));
    const std::vector<EvtTest::Received> received = server.run([&] { return echo->received; });
    EXPECT_EQ(received[0].sender, "sock-client");
    EXPECT_EQ(received[1].type, 8u);
    EXPECT_EQ(received[1].payload, EvtTest::bytesOfU32(43));

    EXPECT_EQ(client.run([&] { return peer->disconnect("SockSrv", nullptr); }), EvtRes_Success);
    EXPECT_EQ(server.run([&] { return echo->disconnections; }), std::vector<std::string>{"sock-client"});

    // The peer goes first, while the server's port still exists; by this point it has already
    // disconnected.
    client.run([&] { peer.reset(); });
    server.run([&] { echo.reset(); });
}

// The kinds combine transport and family: 9 is 8 + 1 for TCP over IPv4, 5 is 4 + 1 for TCP over
// IPv6, 10 is 8 + 2 for UDP over IPv4 and 6 is 4 + 2 for UDP over IPv6. Each row's flags rule out
// the other three.
INSTANTIATE_TEST_SUITE_P(
    Protocols, SocketRoundTrip,
    ::testing::Values(ProtocolCase{"TcpIPv4", 9, "127.0.0.1", ConBehave_DisableUdp | ConBehave_DisableIPv6},
                      ProtocolCase{"TcpIPv6", 5, "::1", ConBehave_DisableUdp | ConBehave_DisableIPv4},
                      ProtocolCase{"UdpIPv4", 10, "127.0.0.1", ConBehave_DisableTcp | ConBehave_DisableIPv6},
                      ProtocolCase{"UdpIPv6", 6, "::1", ConBehave_DisableTcp | ConBehave_DisableIPv4}),
    [](const ::testing::TestParamInfo<ProtocolCase>& info) { return std::string(info.param.name); });

TEST_F(SocketCarrierTest, StreamFramesSplitAcrossSegmentsAreReadWhole)
{
    DispatchThread server(SocketOnly);
    const unsigned short port = adapterPorts(*server.manager)[9];
    server.start();
    std::unique_ptr<EchoPort> echo;
    ASSERT_EQ(server.run(
                  [&]
                  {
                      echo = std::make_unique<EchoPort>(server.manager.get());
                      return echo->makePublic("SockRaw");
                  }),
              EvtRes_Success);
    RawStream raw(port);
    ASSERT_TRUE(raw.connected);

    // Connect request of a client whose own carrier id is 5, on TCP over IPv4 (kind 9), service port
    // 40000, coming from this connection's local port.
    const std::vector<unsigned char> request = CarrierTest::frame(
        2, 0, 0, 5, 0, 0,
        Bytes().text("raw-client").text("SockRaw").u32(9).u16(40000).u16(0).u16(raw.localPort).u16(0).data);
    // The cuts fall inside the header, exactly at its end, and 8 bytes into the payload, so the
    // reader must keep a part-read header and a part-read payload between reads.
    raw.sendInPieces(request, {7, 32, 40});
    const std::vector<unsigned char> accepted = raw.receiveFrame();
    // A 32-byte header and 16 bytes of payload, two ids of 8 bytes each.
    ASSERT_EQ(accepted.size(), 48u);
    EXPECT_EQ(accepted[0], 2);                       // little-endian sender
    EXPECT_EQ(readLE(accepted, 2, 2), 6u);           // return
    EXPECT_EQ(readLE(accepted, 8, 8), 5u);           // to the client's carrier
    EXPECT_EQ(readLE(accepted, 24, 4), 16u);         // server carrier id and registration id
    EXPECT_EQ(readLE(accepted, 28, 4), 0x00100001u); // accepted
    EXPECT_EQ(readLE(accepted, 32, 8), 0u);          // first carrier made public in its manager
    // The server hands out this id, and the client must put it into the header of the events it
    // sends, as the frame below does.
    const std::uint64_t registration = readLE(accepted, 40, 8);
    EXPECT_EQ(readLE(accepted, 16, 8), registration);
    EXPECT_EQ(server.run([&] { return echo->connections; }), std::vector<std::string>{"raw-client"});

    // A synchronous event whose header and payload each come in two segments.
    const std::vector<unsigned char> event =
        CarrierTest::frame(2, 5, 0, 0, registration, 77, Bytes().u32(41).data);
    // The event is 36 bytes long. The cut at 20 splits the header, and the piece from 20 to 34
    // holds the header's rest together with the first 2 payload bytes, so one segment crosses the
    // border between the two.
    raw.sendInPieces(event, {20, 34});
    const std::vector<unsigned char> answer = raw.receiveFrame();
    ASSERT_EQ(answer.size(), 36u);
    EXPECT_EQ(readLE(answer, 2, 2), 6u);
    EXPECT_EQ(readLE(answer, 8, 8), 5u);
    EXPECT_EQ(readLE(answer, 16, 8), registration);
    EXPECT_EQ(readLE(answer, 28, 4), 0x00100001u);
    EXPECT_EQ(readLE(answer, 32, 4), 42u);
    // The answer has already come back, so the event is certain to be recorded and no wait is
    // needed.
    const std::vector<EvtTest::Received> received = server.run([&] { return echo->received; });
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].sender, "raw-client");
    EXPECT_EQ(received[0].type, 77u);

    testing::internal::CaptureStderr();
    // The raw peer has sent no disconnect and is still connected, so anything printed when the
    // port goes away is kept out of the test's output.
    server.run([&] { echo.reset(); });
    testing::internal::GetCapturedStderr();
}

// No dispatch thread runs here; the test reads the sockets itself, so that it sees the result of
// each single read. The capacity checks show that a length announced by a peer does not decide how
// much memory is taken.
TEST_F(SocketCarrierTest, BadFramesCloseTheirConnectionOrAreDroppedWithoutAllocating)
{
    EventPortManager manager(SocketOnly);
    SocketCarrierManager* sockets = socketManager(manager);
    const std::map<unsigned int, unsigned short> ports = adapterPorts(manager);
    const unsigned int cap = CarrierManager::MaxPayloadLength;
    MemoryHolder holder(0);
    // Plays one round of the dispatch loop: wait for a socket, empty the holder, read one event
    // into it. A timeout gets a result of its own, so that silence is not mistaken for a dropped
    // frame.
    auto readNext = [&]
    {
        const int fd = readySocket(sockets);
        holder.clear();
        return fd == SocketCarrierManager::Socket_Void ? EvtRes_TimeOut : sockets->readEvent(fd, holder);
    };
    testing::internal::CaptureStderr();

    // A stream frame that announces more than the cap closes its connection unread.
    {
        RawStream raw(ports.at(9));
        // TCP completes a connection once the kernel has queued it, so this holds whether or not
        // the manager has accepted yet.
        ASSERT_TRUE(raw.connected);
        // Only the 32 header bytes are sent, although cap + 1 bytes are announced. The carrier
        // must therefore decide on the header alone; if it waited for the payload, the read would
        // not end with this error.
        raw.send(CarrierTest::frame(2, 7, 0, 0, 0, 1, {}, cap + 1), 0, 32);
        EXPECT_EQ(readNext(), EvtRes_NetworkPortError);
        EXPECT_LT(holder.getCapacity(), 4096u);
        EXPECT_TRUE(raw.closedByPeer());
    }
    // Kinds that only a process makes for itself are dropped; the stream goes on behind them.
    {
        RawStream raw(ports.at(9));
        ASSERT_TRUE(raw.connected);
        std::vector<unsigned char> bytes =
            CarrierTest::frame(2, 2, 0, 0, 0, 0, Bytes().u64(0xDEADBEEF).u64(1).u64(2).text("x").data);
        const std::vector<unsigned char> next = CarrierTest::frame(2, 7, 0, 99, 0, 3, Bytes().u32(1).data);
        bytes.insert(bytes.end(), next.begin(), next.end());
        // Both frames go out in one write. The second can be read correctly only if the payload of
        // the dropped one is skipped to its last byte, since a stream has no other mark between
        // frames.
        raw.send(bytes, 0, bytes.size());
        EXPECT_EQ(readNext(), EvtRes_Discard);
        EXPECT_EQ(readNext(), EvtRes_Success);
        EXPECT_EQ(holder.getHeaderU16(MemoryHolder::Header_Command), 7);
        EXPECT_EQ(holder.getHeaderU32(MemoryHolder::Header_Type), 3u);
    }
    // A datagram shorter than its header's length is dropped; one holding two events gives both.
    const unsigned short udp = ports.at(10);
    // The header announces 100 payload bytes, but the datagram carries 10. A datagram gets no
    // later continuation, so the frame can never become whole and is given up at once.
    sendDatagram(udp, CarrierTest::frame(2, 7, 0, 0, 0, 4, std::vector<unsigned char>(10), 100));
    EXPECT_EQ(readNext(), 0x8010003Cu);
    std::vector<unsigned char> two = CarrierTest::frame(2, 7, 0, 0, 0, 5, Bytes().u32(5).data);
    const std::vector<unsigned char> second = CarrierTest::frame(2, 7, 0, 0, 0, 6, Bytes().u32(6).data);
    two.insert(two.end(), second.begin(), second.end());
    // Two frames of 32 + 4 bytes each travel as a single datagram of 72.
    sendDatagram(udp, two);
    EXPECT_EQ(readNext(), EvtRes_Success);
    EXPECT_EQ(holder.getHeaderU32(MemoryHolder::Header_Type), 5u);
    // The second event is read from the same datagram, as the dispatch loop reads on.
    int udpFd = 0;
    for (SocketAdapter* adapter : sockets->getAdapters())
        if (adapter->getProtocolKind() == 10)
            udpFd = static_cast<UdpAdapter*>(adapter)->getDescriptor();
    holder.clear();
    // Reads the descriptor directly, without a select before it, because the event wanted here
    // came with the datagram that select has already reported.
    EXPECT_EQ(sockets->readEvent(udpFd, holder), EvtRes_Success);
    EXPECT_EQ(holder.getHeaderU32(MemoryHolder::Header_Type), 6u);
    holder.clear();
    // A third read finds both events used up and gives the same result as a dropped datagram,
    // which tells the reader that this socket has nothing more for now.
    EXPECT_EQ(sockets->readEvent(udpFd, holder), 0x8010003Cu);
    // A datagram that announces more than the cap is dropped before anything is allocated for it.
    sendDatagram(udp, CarrierTest::frame(2, 7, 0, 0, 0, 7, std::vector<unsigned char>(8), cap + 1));
    EXPECT_EQ(readNext(), 0x8010003Cu);
    EXPECT_LT(holder.getCapacity(), 4096u);
    testing::internal::GetCapturedStderr();
}

// The settings are made after the manager exists and are still found, so a name is looked up when
// it is asked for and not when the manager is built.
TEST_F(SocketCarrierTest, PortNamesResolveThroughTheirSettings)
{
    EventPortManager manager(SocketOnly);
    SocketCarrierManager* sockets = socketManager(manager);
    env.set("EVTSRV_SOCKET_ADDRESS_SockZone", "fe80::1%lo");
    env.set("EVTSRV_SOCKET_ADDRESS_SockBoth", "127.0.0.1");
    env.set("EVTSRV_SOCKET_PORT_SockBoth", "12345");
    env.set("EVTSRV_SOCKET_PORT_SockPortOnly", "12345");

    struct Row
    {
        const char* name;
        bool found;
        const char* address;
        unsigned short port;
        unsigned int scope;
    };
    // The zone behind the percent sign leaves the address and comes back as the interface's index.
    // Without a port setting the port is 10000. A port alone is not enough: with no address the
    // name is not found.
    for (const Row& row :
         {Row{"SockZone", true, "fe80::1", 10000, if_nametoindex("lo")},
          Row{"SockBoth", true, "127.0.0.1", 12345, 0}, Row{"SockPortOnly", false, "", 0, 0}})
    {
        char address[48];
        unsigned short port = 0;
        // Starts at a value no row expects, so that a lookup which leaves the scope untouched
        // fails the comparison with 0.
        unsigned int scope = 99;
        EXPECT_EQ(sockets->getAddress(row.name, address, port, scope), row.found) << row.name;
        if (!row.found)
            continue;
        EXPECT_STREQ(address, row.address) << row.name;
        EXPECT_EQ(port, row.port) << row.name;
        EXPECT_EQ(scope, row.scope) << row.name;
    }
    EXPECT_TRUE(sockets->canConnectCarrier("SockBoth", ConBehave_Void));
    EXPECT_FALSE(sockets->canConnectCarrier("SockPortOnly", ConBehave_Void));
    // With both transports switched off no adapter is left to connect with, and the same holds
    // when both families are switched off, even though the name itself resolves.
    EXPECT_FALSE(sockets->canConnectCarrier("SockBoth", ConBehave_DisableTcp | ConBehave_DisableUdp));
    EXPECT_FALSE(sockets->canConnectCarrier("SockBoth", ConBehave_DisableIPv6 | ConBehave_DisableIPv4));
    EXPECT_FALSE(sockets->canConnectCarrier("SockBoth", ConBehave_DisableOverNetwork));
}

TEST_F(SocketCarrierTest, CarrierIdsCountFromZeroAndAreNotGivenTwice)
{
    EventPortManager manager(SocketOnly);
    // No dispatch thread is running, so the test holds the manager's mutex itself. The ports are
    // declared after the lock and so are destroyed while it is still held.
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingPort first(&manager), second(&manager), third(&manager);
    auto idOf = [](RecordingPort& port)
    { return static_cast<SocketCarrier*>(port.getCarriers().at(0))->getId(); };
    ASSERT_EQ(first.makePublic("SockIdA"), EvtRes_Success);
    ASSERT_EQ(second.makePublic("SockIdB"), EvtRes_Success);
    EXPECT_EQ(idOf(first), 0u);
    EXPECT_EQ(idOf(second), 1u);
    EXPECT_EQ(first.makeLocal(), EvtRes_Success);
    ASSERT_EQ(third.makePublic("SockIdC"), EvtRes_Success);
    // Id 0 is no longer in use once the first port is local, yet the next carrier gets 2. A late
    // frame addressed to id 0 therefore cannot reach a newer carrier.
    EXPECT_EQ(idOf(third), 2u);
}

TEST(SocketLocalAddress, OnlyAddressesOfThisMachineCount)
{
    struct Row
    {
        const char* address;
        bool local;
    };
    // The local rows cover the whole IPv4 loopback range, not just its usual address, and the form
    // of an IPv4 address mapped into IPv6. The foreign ones come from ranges reserved for
    // documentation, so no interface should carry them. Text that is no address counts as foreign.
    for (const Row& row :
         {Row{"127.0.0.1", true}, Row{"127.3.2.1", true}, Row{"::1", true}, Row{"::ffff:127.0.0.1", true},
          Row{"198.51.100.7", false}, Row{"2001:db8::7", false}, Row{"::ffff:198.51.100.7", false},
          Row{"not an address", false}, Row{"", false}})
        EXPECT_EQ(SocketCarrierManager::isLocalAddress(row.address), row.local) << row.address;

    // Any address of one of this machine's interfaces counts as well.
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    for (ifaddrs* it = list; it; it = it->ifa_next)
    {
        // An interface may have no address at all, in which case the pointer is null, and the list
        // also holds entries of other families that have no IP text.
        if (!it->ifa_addr || (it->ifa_addr->sa_family != AF_INET && it->ifa_addr->sa_family != AF_INET6))
            continue;
        sockaddr_storage address{};
        // The entry is only as long as its family's structure, so the copy takes that size;
        // copying a whole sockaddr_storage would read past it.
        std::memcpy(&address, it->ifa_addr,
                    it->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
        const std::string text = SocketAdapter::getIpFromSS(address);
        EXPECT_TRUE(SocketCarrierManager::isLocalAddress(text.c_str())) << text;
    }
    freeifaddrs(list);
}

TEST_F(SocketCarrierTest, DebugPortFromThisMachineGetsCopiesInsteadOfAClientSlot)
{
    DispatchThread server(SocketOnly);
    env.set("EVTSRV_SOCKET_ADDRESS_SockDbg", "127.0.0.1");
    // The port is that of the adapter of kind 9, TCP over IPv4, and the connect below switches off
    // UDP and IPv6 to match it.
    env.set("EVTSRV_SOCKET_PORT_SockDbg", std::to_string(adapterPorts(*server.manager)[9]).c_str());
    DispatchThread client(SocketOnly);
    server.start();
    client.start();
    std::unique_ptr<EchoPort> echo;
    std::unique_ptr<RecordingPort> debug;
    ASSERT_EQ(server.run(
                  [&]
                  {
                      echo = std::make_unique<EchoPort>(server.manager.get());
                      return echo->makePublic("SockDbg");
                  }),
              EvtRes_Success);
    ASSERT_EQ(client.run(
                  [&]
                  {
                      debug = std::make_unique<RecordingPort>(client.manager.get());
                      return debug->connect("SockDbg", DebugPortName, nullptr, nullptr,
                                            ConBehave_DisableUdp | ConBehave_DisableIPv6);
                  }),
              EvtRes_Success);
    // The carrier belongs to the server's manager, so both counts are read in one go on its thread
    // and cannot change in between.
    const auto counts = server.run(
        [&]
        {
            Carrier* carrier = echo->getCarriers().at(0);
            return std::make_pair(carrier->getRegisteredCarriersSum(), carrier->getDebugCarriersSum());
        });
    // Connecting under DebugPortName adds to the debug carriers, 1, and leaves the registered
    // clients at 0.
    EXPECT_EQ(counts, std::make_pair(0u, 1u));
    // The snapshot of the port reaches the debug port.
    EXPECT_TRUE(client.waitFor([&] { return !debug->received.empty(); }));

    testing::internal::CaptureStderr();
    client.run([&] { debug.reset(); });
    server.run([&] { echo.reset(); });
    testing::internal::GetCapturedStderr();
}

TEST_F(SocketCarrierTest, ListenSettingNamesTheInterfaceToListenOn)
{
    std::string interfaceAddress;
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    // Takes the first IPv4 address that is not loopback. Since loopback is the default, only
    // another address can show that the setting had an effect.
    for (ifaddrs* it = list; it && interfaceAddress.empty(); it = it->ifa_next)
    {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || (it->ifa_flags & IFF_LOOPBACK))
            continue;
        sockaddr_storage address{};
        std::memcpy(&address, it->ifa_addr, sizeof(sockaddr_in));
        interfaceAddress = SocketAdapter::getIpFromSS(address);
    }
    freeifaddrs(list);
    if (interfaceAddress.empty())
        GTEST_SKIP() << "no IPv4 interface besides loopback";
    // With IPv6 stopped two sockets are left, one for TCP and one for UDP, which is why the
    // expected lists have two equal entries.
    env.set("EVTSRV_STOP_SOCKET_V6", "1");
    env.set("EVTSRV_SOCKET_LISTEN_ADDRESS_V4", interfaceAddress.c_str());
    {
        // The inner block destroys this manager before the next is built, so its sockets are
        // closed by then and its ports can be bound again.
        EventPortManager manager(SocketOnly);
        EXPECT_EQ(boundAddresses(manager), (std::vector<std::string>{interfaceAddress, interfaceAddress}));
    }
    // A setting that names no address leaves the sockets on loopback.
    env.set("EVTSRV_SOCKET_LISTEN_ADDRESS_V4", "no-such-address");
    // The bad setting is reported while the manager is being constructed, so the capture starts
    // before that.
    testing::internal::CaptureStderr();
    EventPortManager manager(SocketOnly);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boundAddresses(manager), (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
    EXPECT_NE(errors.find("invalid EVTSRV_SOCKET_LISTEN_ADDRESS_V4 = no-such-address"), std::string::npos);
}

// Each manager of a process starts above the ports the one before it took, and the setting moves them. The
// ports come from the system, so two test runs on one machine cannot meet.
TEST(SocketDefaultPorts, EachManagerTakesThePortsAboveTheLastOnesAndTheSettingMovesThem)
{
    if (!ipv6Available())
        GTEST_SKIP() << "no IPv6 on this machine";
    // This test does without the SocketCarrierTest fixture, because that sets EVTSRV_SOCKET_PORT
    // from the start, and the counter could then not be seen at work.
    EvtTest::ScopedEnv env;
    CarrierTest::carrierEnvironment(env);
    const unsigned short base = freePortRun(4);
    ASSERT_NE(base, 0) << "no run of 4 free ports";
    // The counter is static and shared by the managers of the process, so setting it decides where
    // the next one starts.
    SocketCarrierManager::nextPortNumber = base;
    using Ports = std::map<unsigned int, unsigned short>;
    const auto at = [base](int offset) { return static_cast<unsigned short>(base + offset); };
    EventPortManager first(SocketOnly);
    // TCP and UDP share a number, and the two families use neighbouring ones: IPv6 takes the base
    // and IPv4 the base plus 1. A manager thus uses up two numbers, the second starts at base + 2,
    // and four free ports in a row are enough for both.
    EXPECT_EQ(adapterPorts(first), (Ports{{5, at(0)}, {6, at(0)}, {9, at(1)}, {10, at(1)}}));
    EventPortManager second(SocketOnly);
    EXPECT_EQ(adapterPorts(second), (Ports{{5, at(2)}, {6, at(2)}, {9, at(3)}, {10, at(3)}}));
    // The first two managers are still alive, so their ports fail the probe and cannot be chosen
    // again for the third.
    const unsigned short setting = freePortRun(2);
    ASSERT_NE(setting, 0) << "no run of 2 free ports";
    env.set("EVTSRV_SOCKET_PORT", std::to_string(setting).c_str());
    EventPortManager third(SocketOnly);
    const auto plus = [setting](int offset) { return static_cast<unsigned short>(setting + offset); };
    EXPECT_EQ(adapterPorts(third), (Ports{{5, plus(0)}, {6, plus(0)}, {9, plus(1)}, {10, plus(1)}}));
}

} // namespace socket_carrier_test
