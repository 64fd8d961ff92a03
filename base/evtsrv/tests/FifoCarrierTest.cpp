/*
 * Exercises the FIFO carrier between two real processes and against raw frames written straight
 * into its pipe. ChildProcess forks a server that reports over one pipe when it is ready and runs
 * until the other is closed, while the test acts as client in the parent. The parent holds its
 * manager's mutex and has to dispatch events itself, through dispatchUntil, before notices from
 * the child show up in its ports. The child must be forked before the parent builds its own
 * manager, so that it starts without a copy of one.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CarrierTestSupport.h"
#include "EvtTestSupport.h"
#include "evtsrv/Carrier.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/FifoCarrier.h"

namespace fifo_carrier_test
{

using namespace EvtSrv;
using CarrierTest::FifoOnly;
using CarrierTest::payloadOf;
using EvtTest::RecordingPort;

// The constructor body runs after both members exist, so the carrier settings are applied once the
// directory object is built. On teardown the directory goes first and the environment is restored
// last.
class FifoCarrierTest : public ::testing::Test
{
protected:
    FifoCarrierTest() { CarrierTest::carrierEnvironment(env); }
    EvtTest::ScopedEnv env;
    CarrierTest::ServiceDirectory directory;
};

namespace
{

// What the server in the other process understands.
constexpr unsigned int Echo = 1;     // answers the u32 plus one, then the sender's name
constexpr unsigned int Query = 2;    // answers its client count and its debug-port count
constexpr unsigned int Withdraw = 3; // makes the server local after the event

class ChildServer : public EventPort
{
public:
    using EventPort::EventPort;

    unsigned int receiveMain(const char* senderName, unsigned int type, MemoryHolder* payload,
                             MemoryHolder* answer) override
    {
        // Without an answer holder, Echo and Query fall through to the plain success at the end. A
        // payload that is null or can't be read leaves the value at 0, so Echo then answers 1.
        if (type == Echo && answer)
        {
            std::uint32_t value = 0;
            if (payload)
                (void)payload->readU32(value);
            answer->writeU32(value + 1);
            answer->writeText(senderName ? senderName : "");
        }
        else if (type == Query && answer)
        {
            unsigned int debugPorts = 0;
            // The debug ports are counted per carrier, so the sum runs over the carriers of this
            // server.
            for (Carrier* carrier : getCarriers())
                debugPorts += carrier->getDebugCarriersSum();
            answer->writeU32(getClientPortsSum());
            answer->writeU32(debugPorts);
        }
        else if (type == Withdraw)
        {
            withdraw = true;
        }
        return EvtRes_Success;
    }

    // Only noted while the event is being handled; serve acts on it after receiveEvent has
    // returned, so the server isn't made local in the middle of its own dispatch.
    bool withdraw = false;
};

// A FIFO-only port manager with one published server in a child process. The child runs until the
// test closes its end of the control pipe (or 30 s pass) and then destroys its manager as a
// process that ends would.
class ChildProcess
{
public:
    explicit ChildProcess(const char* serverName)
    {
        int ready[2];
        int control[2];
        // On failure the pid stays -1 and ready() stays false, so a test stops at its first
        // assertion and finish() has nothing to wait for.
        if (pipe(ready) != 0 || pipe(control) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            // The child must drop its copy of the control pipe's write end. While it held one, the
            // parent's close would never show up as a hang-up and the child would run into its
            // deadline.
            close(ready[0]);
            close(control[1]);
            // serve has already destroyed its manager when it returns. _exit then skips the exit
            // handlers and the buffered output inherited from the test program, which would
            // otherwise run and be written a second time.
            _exit(serve(serverName, ready[1], control[0]));
        }
        // With the parent's copy of the write end closed, a child that dies early ends the wait
        // below at once: the poll reports the hang-up and the read returns 0 bytes.
        close(ready[1]);
        close(control[0]);
        m_control = control[1];
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        // The checks run left to right: the fork worked, something arrived within 10 seconds, and
        // it is the byte R. The child sends R even if publishing failed, so that failure shows in
        // the exit status and not here.
        m_ready = m_pid > 0 && poll(&wait, 1, 10000) == 1 && read(ready[0], &byte, 1) == 1 && byte == 'R';
        close(ready[0]);
    }
    ~ChildProcess() { finish(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool ready() const { return m_ready; }

    // Ends the child; answers its exit status (0: it ran as planned).
    int finish()
    {
        // The pid is reset below once the child is reaped, so a second call, such as the one from
        // the destructor, returns the stored status without waiting again.
        if (m_pid <= 0)
            return m_status;
        // Nothing is ever written to this pipe; closing its last write end is the signal that
        // makes the child leave its loop.
        close(m_control);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        // A child ended by a signal gives -1. Otherwise the value comes from serve: 0 as planned,
        // 2 if publishing or the ready byte failed, 3 if the deadline passed.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }

private:
    static int serve(const char* serverName, int readyFd, int controlFd)
    {
        int status = 0;
        // Declared outside the inner block so that the server is destroyed before the manager it
        // was built on.
        EventPortManager manager(FifoOnly);
        {
            ChildServer server(&manager);
            if (server.makePublic(serverName) != EvtRes_Success)
                status = 2;
            const char ready = 'R';
            if (write(readyFd, &ready, 1) != 1)
                status = 2;
            close(readyFd);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            for (;;)
            {
                pollfd control{controlFd, POLLIN, 0};
                // A timeout of 0 only looks and doesn't wait. As no byte is ever sent, a result of
                // 1 means that the parent closed its end or has ended.
                if (poll(&control, 1, 0) == 1)
                    break;
                // Bounds the child's life if the parent hangs with the control pipe still open.
                if (std::chrono::steady_clock::now() > deadline)
                {
                    status = 3;
                    break;
                }
                // Taken anew on each pass and released at its end, so the mutex is free between
                // two rounds of dispatching.
                std::lock_guard<std::recursive_mutex> lock(manager.mutex);
                manager.receiveEvent(10);
                if (server.withdraw)
                {
                    server.withdraw = false;
                    server.makeLocal();
                }
            }
        }
        return status;
    }

    pid_t m_pid = -1;
    int m_control = -1;
    bool m_ready = false;
    int m_status = -1;
};

// Dispatches until the condition holds or five seconds pass.
bool dispatchUntil(EventPortManager& manager, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the first dispatch, so one that already holds costs nothing
    // and leaves waiting events where they are.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        manager.receiveEvent(10);
    }
    return true;
}

// Uses lstat, so a link whose target is gone still counts as existing. The tests need this to
// prove that the links themselves were removed.
bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return lstat(path.c_str(), &st) == 0;
}

bool isLink(const std::string& path)
{
    struct stat st
    {
    };
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The semaphore of a key file (through its link): its owner and permission bits, or -1.
int semaphoreMode(const std::string& keyPath)
{
    int key = -1;
    const int fd = open(keyPath.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    // The file holds the key as a raw int in host byte order; a shorter file counts as having no
    // key.
    const bool read4 = read(fd, &key, sizeof key) == static_cast<ssize_t>(sizeof key);
    close(fd);
    // Without IPC_CREAT the call finds an existing semaphore and never makes one, so a missing
    // semaphore gives -1 instead of being hidden by the check itself.
    const int id = read4 ? semget(key, 1, 0) : -1;
    semid_ds status{};
    if (id < 0 || semctl(id, 0, IPC_STAT, &status) != 0 || status.sem_perm.uid != geteuid())
        return -1;
    return static_cast<int>(status.sem_perm.mode & 0777);
}

std::vector<unsigned int> typesOf(const RecordingPort& port)
{
    std::vector<unsigned int> types;
    for (const EvtTest::Received& r : port.received)
        types.push_back(r.type);
    return types;
}

} // namespace

TEST_F(FifoCarrierTest, TwoProcessesReachAPublishedNameWhoseLinksGoWithIt)
{
    ChildProcess child("FifoSrv");
    ASSERT_TRUE(child.ready());
    EventPortManager manager(FifoOnly);
    // The mutex is recursive, so calls made below may lock it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingPort client(&manager);
    ASSERT_EQ(client.connect("FifoSrv", "fifo-client", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    // The port was told of exactly one carrier kind, which shows that the connection really went
    // through the FIFO.
    EXPECT_EQ(client.carrierKinds, std::vector<_CarrierKind>{CarrierKind_Fifo});

    // The child adds one to the 41, so the 42 below proves that the payload went over and the
    // answer came back.
    MemoryHolder payload = payloadOf(41);
    MemoryHolder answer(64);
    ASSERT_EQ(client.sendServerPort(Echo, &payload, &answer, EvtBehave_Void), EvtRes_Success);
    std::uint32_t value = 0;
    std::string sender;
    ASSERT_TRUE(answer.readU32(value) && answer.readText(sender));
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(sender, "fifo-client");

    // The links point into the private directory; every file there is this user's and nobody else's.
    EXPECT_TRUE(isLink(directory.file("FifoSrv.fifo")));
    EXPECT_TRUE(isLink(directory.file("FifoSrv.key")));
    EXPECT_TRUE(isLink(directory.file("fifo-client.fifo")));
    struct stat st
    {
    };
    ASSERT_EQ(lstat(directory.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    int pipes = 0;
    int keyFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path))
    {
        const std::string path = entry.path().string();
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_uid, geteuid()) << path;
        // Links are checked for their owner but not for their mode, as the permission bits of a
        // link don't protect anything on Linux.
        if (S_ISLNK(st.st_mode))
            continue;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
        if (path.ends_with(".fifo"))
        {
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << path;
            ++pipes;
        }
        else if (path.ends_with(".key"))
        {
            EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
            ++keyFiles;
        }
    }
    // Two managers share the directory, one in the child and one here, and each has one pipe and
    // one key file. The named links were skipped above, so they don't add to these counts.
    EXPECT_EQ(pipes, 2);
    EXPECT_EQ(keyFiles, 2);
    EXPECT_EQ(semaphoreMode(directory.file("FifoSrv.key")), 0600);
    auto* fifo = static_cast<FifoCarrierManager*>(manager.getCarrierManager(CarrierKind_Fifo));
    EXPECT_EQ(semaphoreMode(fifo->getKeyPath()), 0600);

    // Withdrawn, the server drops its client; no carrier of either name is left, so are no links.
    ASSERT_EQ(client.sendServerPort(Withdraw, nullptr, nullptr, EvtBehave_Void), EvtRes_Success);
    // The child turns local only after its dispatch has returned, so the send above may finish
    // first. The notice reaches this client when the parent dispatches.
    ASSERT_TRUE(dispatchUntil(manager, [&] { return client.getServerPortsSum() == 0; }));
    EXPECT_EQ(client.droppedBy, std::vector<std::string>{"FifoSrv"});
    EXPECT_FALSE(exists(directory.file("FifoSrv.fifo")));
    EXPECT_FALSE(exists(directory.file("FifoSrv.key")));
    EXPECT_FALSE(exists(directory.file("fifo-client.fifo")));
    // Status 0 also shows that the child was stopped through the control pipe and not by its
    // deadline.
    EXPECT_EQ(child.finish(), 0);
}

TEST_F(FifoCarrierTest, ClientNamedDebugPortGetsCopiesInsteadOfAClientSlot)
{
    ChildProcess child("FifoDbg");
    ASSERT_TRUE(child.ready());
    EventPortManager manager(FifoOnly);
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingPort client(&manager);
    RecordingPort debug(&manager);
    ASSERT_EQ(client.connect("FifoDbg", "fifo-client", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    // The same call as for the ordinary client; the special client name alone decides where the
    // server files this port.
    ASSERT_EQ(debug.connect("FifoDbg", DebugPortName, nullptr, nullptr, ConBehave_Void), EvtRes_Success);

    MemoryHolder answer(64);
    ASSERT_EQ(client.sendServerPort(Query, nullptr, &answer, EvtBehave_Void), EvtRes_Success);
    std::uint32_t clients = 0;
    std::uint32_t debugPorts = 0;
    ASSERT_TRUE(answer.readU32(clients) && answer.readU32(debugPorts));
    // One client and one debug port, although two ports connected: the debug port doesn't raise
    // the client count.
    EXPECT_EQ(clients, 1u);
    EXPECT_EQ(debugPorts, 1u);

    // The snapshot names the client and closes with the port's state; traffic follows.
    MemoryHolder payload = payloadOf(1);
    ASSERT_EQ(client.sendServerPort(Echo, &payload, &answer, EvtBehave_Void), EvtRes_Success);
    // Copies reach the debug port through this manager's own dispatch. Waiting for the result copy
    // means that the copy of the received event can be looked for as well.
    ASSERT_TRUE(dispatchUntil(manager,
                              [&]
                              {
                                  const auto types = typesOf(debug);
                                  return std::find(types.begin(), types.end(), EvtTyp_Debug_ReceiveResult) !=
                                         types.end();
                              }));
    const std::vector<unsigned int> types = typesOf(debug);
    // Must come before the indexing below, since a shorter list would be read past its end.
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], EvtTyp_Debug_RegisteredPort);
    EXPECT_EQ(types[1], EvtTyp_Debug_Activate);
    EXPECT_NE(std::find(types.begin(), types.end(), EvtTyp_Debug_Receive), types.end());
    // Both ports disconnect while the child still runs, so that there is a server at the other end
    // to take leave of.
    EXPECT_EQ(debug.disconnect(nullptr, nullptr), EvtRes_Success);
    EXPECT_EQ(client.disconnect(nullptr, nullptr), EvtRes_Success);
    EXPECT_EQ(child.finish(), 0);
}

TEST_F(FifoCarrierTest, WriteToAReaderThatHasGoneFailsWithoutEndingTheProcess)
{
    ChildProcess child("FifoGone");
    ASSERT_TRUE(child.ready());
    EventPortManager manager(FifoOnly);
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingPort client(&manager);
    ASSERT_EQ(client.connect("FifoGone", "fifo-client", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    // Ends the server process and waits for it, so its reading end is surely closed before the
    // write below, while this client still counts itself connected.
    ASSERT_EQ(child.finish(), 0);

    testing::internal::CaptureStderr();
    MemoryHolder payload = payloadOf(7);
    const unsigned int result = client.sendServerPort(Echo, &payload, nullptr, EvtBehave_Void);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The code that the result table names IpcPortError. Getting here at all shows that the broken
    // pipe didn't end this process through SIGPIPE.
    EXPECT_EQ(result, 0x80100016u);
    EXPECT_NE(errors.find("Fifo write buffer broke : fd = "), std::string::npos) << errors;
    // Keeps whatever the disconnect from a dead server prints out of the test output; neither the
    // text nor the result is checked.
    testing::internal::CaptureStderr();
    client.disconnect(nullptr, nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(FifoCarrierTest, OversizedAndLocalOnlyFramesAreDroppedAndTheStreamGoesOn)
{
    EventPortManager manager(FifoOnly);
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingPort sink(&manager);
    ASSERT_EQ(sink.makePublic("FifoSink"), EvtRes_Success);
    auto* fifo = static_cast<FifoCarrierManager*>(manager.getCarrierManager(CarrierKind_Fifo));
    ASSERT_NE(fifo, nullptr);
    // The frames below carry this id as their target, so the valid one finds the sink's carrier.
    const std::uint64_t id = static_cast<FifoCarrier*>(sink.getCarriers().at(0))->getId();

    // Without O_NONBLOCK the open waits for a reader, so it returns here only because the manager
    // already holds the reading end of its own pipe.
    const int writer = open(fifo->getPipePath().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // A thread is needed because a pipe holds far less than the 16 MiB sent. Writing from the
    // test's own thread would block for good, with nobody left to read.
    std::thread feed(
        [writer, id]
        {
            auto put = [writer](const std::vector<unsigned char>& bytes)
            {
                std::size_t done = 0;
                // write may take just a part of a large block, so the loop goes on from what was
                // accepted. On an error it gives up, and the reads below then fail the test.
                while (done < bytes.size())
                {
                    const ssize_t n = write(writer, bytes.data() + done, bytes.size() - done);
                    if (n <= 0)
                        return;
                    done += static_cast<std::size_t>(n);
                }
            };
            // Announces one byte more than a carrier accepts, and sends it all.
            put(CarrierTest::frame(0, EvtKind_AsyncEvent, 0, id, 0, 5, {},
                                   CarrierManager::MaxPayloadLength + 1));
            const std::vector<unsigned char> chunk(1 << 16);
            // 16777217 bytes go out as 256 chunks of 65536 and a last one of a single byte.
            for (unsigned int left = CarrierManager::MaxPayloadLength + 1; left > 0;)
            {
                const unsigned int n = std::min<unsigned int>(left, chunk.size());
                put(std::vector<unsigned char>(chunk.begin(), chunk.begin() + n));
                left -= n;
            }
            // A deferred connect is made inside a process only; from a pipe it names a descriptor.
            put(CarrierTest::frame(0, EvtKind_DelayedConnect, 0, id, 0, 6,
                                   CarrierTest::Bytes()
                                       .u32(static_cast<std::uint32_t>(writer))
                                       .u64(1)
                                       .u64(2)
                                       .text("intruder")
                                       .data));
            // An ordinary frame at the end: it arrives intact only if the two before it were
            // consumed to their exact length.
            put(CarrierTest::frame(0, EvtKind_AsyncEvent, 0, id, 0, 7,
                                   CarrierTest::Bytes().u32(0x01020304).data));
        });

    fd_set readSet;
    FD_ZERO(&readSet);
    const int fd = fifo->preSelect(readSet);
    // Starts with room for the header alone, so the capacity check below shows that the announced
    // 16 MiB were never allocated.
    MemoryHolder holder(0);
    // Takes one frame per call. The wait is bounded to 5 seconds, and clearing the holder first
    // keeps bytes of the previous frame out of the next one.
    auto readOne = [&]
    {
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 5000);
        holder.clear();
        return fifo->readEvent(fd, holder);
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(readOne(), EvtRes_Discard);
    EXPECT_LT(holder.getCapacity(), 4096u);
    EXPECT_EQ(readOne(), EvtRes_Discard);
    EXPECT_EQ(readOne(), EvtRes_Success);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The writer thread still uses the descriptor, so it has to end before the descriptor is
    // closed.
    feed.join();
    close(writer);
    EXPECT_NE(errors.find("frame of 16777217 bytes dropped"), std::string::npos);
    EXPECT_NE(errors.find("frame of kind 2 dropped"), std::string::npos);

    EXPECT_EQ(holder.getHeaderU16(MemoryHolder::Header_Command), EvtKind_AsyncEvent);
    // readEvent only fills the holder; the sink sees the event when execEvent delivers it.
    EXPECT_EQ(fifo->execEvent(holder), EvtRes_Success);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received[0].type, 7u);
    // The value 0x01020304 in little-endian order, as it was laid down in the frame.
    EXPECT_EQ(sink.received[0].payload, (std::vector<unsigned char>{0x04, 0x03, 0x02, 0x01}));
    // The dropped connect frame left no client behind.
    EXPECT_EQ(sink.getClientPortsSum(), 0u);
}

TEST_F(FifoCarrierTest, FilesLeftWhereTheManagerGoesAreReplacedNotFollowed)
{
    // Links a former process of the same id could have left at the next manager's paths.
    const std::string stem = directory.file(std::to_string(getpid()) + "-" +
                                            std::to_string(FifoCarrierManager::unique_id_counter.load()));
    // The counter was read for the stem just above, so no other manager may be created before the
    // one under test. Process 1234 with a counter of 5 gives the stem 1234-5.
    const std::string victim = directory.file("victim");
    {
        const int fd = open(victim.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "keep", 4), 4);
        close(fd);
    }
    // Both planned paths now lead to the victim file. A manager that opened them without removing
    // the links would write into it or change its mode.
    ASSERT_EQ(symlink(victim.c_str(), (stem + ".fifo").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), (stem + ".key").c_str()), 0);

    EventPortManager manager(FifoOnly);
    auto* fifo = static_cast<FifoCarrierManager*>(manager.getCarrierManager(CarrierKind_Fifo));
    // Confirms that the predicted stem is the one in use; otherwise the planted links would never
    // have been met and the checks below would prove nothing.
    ASSERT_EQ(fifo->getPipePath(), stem + ".fifo");
    struct stat st
    {
    };
    // lstat looks at the path itself, so a link that had been kept would show as a link and not as
    // a pipe.
    ASSERT_EQ(lstat((stem + ".fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(lstat((stem + ".key").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(lstat(victim.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Zero-filled and longer than the four bytes read, so the text is terminated for the
    // comparison below.
    char content[8] = {};
    const int fd = open(victim.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read(fd, content, sizeof content), 4);
    close(fd);
    EXPECT_STREQ(content, "keep");
}

} // namespace fifo_carrier_test
