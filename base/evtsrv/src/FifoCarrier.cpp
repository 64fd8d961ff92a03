/*
 * Carries framed events between processes over named pipes. A manager owns one pipe, which it
 * reads, and one System V semaphore, which serialises the writers to that pipe; symbolic links
 * named after ports lead other processes to both. Connecting opens a pipe in each direction and
 * exchanges carrier ids and descriptor numbers, which later frames carry in their headers for
 * routing. Incoming frames go from readEvent to execEvent, or to execEventInSync while a reply is
 * awaited, and on to a carrier, which calls its port. Outgoing frames pass through sendEvent,
 * which may hold back async events until a flush.
 */
#include "evtsrv/FifoCarrier.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "CarrierSupport.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

#define EVTSRV_SOURCE_NAME "src/FifoCarrier.cpp"
#include "Report.h"

namespace EvtSrv
{

using CarrierSupport::appendPayload;
using CarrierSupport::isWireKind;
using CarrierSupport::pid;
using CarrierSupport::remainingBytes;

namespace fifo_carrier
{

// The fourth argument of semctl, a union that POSIX leaves to the caller to declare. SETVAL reads
// val, IPC_STAT fills what buf points at.
union SemArgument
{
    int val;
    semid_ds* buf;
    unsigned short* array;
};

// Checks the open descriptor and not the path, so the file examined is the one that will be used
// even if the path changes in between.
bool isOwnFile(int fd, bool fifo)
{
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid())
        return false;
    return fifo ? S_ISFIFO(st.st_mode) : S_ISREG(st.st_mode);
}

// Removes a port link only when it still points at this process's file: a newer link of the same
// name from another process stays.
void removeOwnLink(const std::string& link, const std::string& target)
{
    if (link.empty())
        return;
    char buffer[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
        return;
    buffer[n] = '\0';
    if (target == buffer)
        unlink(link.c_str());
}

} // namespace fifo_carrier
using fifo_carrier::isOwnFile;
using fifo_carrier::removeOwnLink;
using fifo_carrier::SemArgument;

// Shared by the managers of one process, whose files would otherwise get the same names: with pid
// 500 the first two stems end in 500-0 and 500-1.
std::atomic<unsigned int> FifoCarrierManager::unique_id_counter{0};

// --- FifoCarrierManager ---

FifoCarrierManager::FifoCarrierManager(EventPortManager* manager) : CarrierManager(manager)
{
    if (!CarrierSupport::prepareServiceDirectory(m_directory))
    {
        EVTSRV_REPORT("FifoCarrierManager:%s) service directory (%s) unusable %s\n", "dummy",
                      m_directory.c_str(), std::strerror(errno));
        return;
    }
    const unsigned int number = unique_id_counter.fetch_add(1);
    const std::string stem = m_directory + "/" + std::to_string(pid()) + "-" + std::to_string(number);
    m_keyPath = stem + ".key";
    m_pipePath = stem + ".fifo";

    // Files of an earlier process with the same id are ours (the directory is private): replace them.
    unlink(m_keyPath.c_str());
    const int keyFd = open(m_keyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (keyFd < 0)
        EVTSRV_REPORT("FifoCarrierManager:%s) create key file (%s) failed %s\n", "dummy", m_keyPath.c_str(),
                      std::strerror(errno));
    unlink(m_pipePath.c_str());
    if (mkfifo(m_pipePath.c_str(), 0600) != 0)
        EVTSRV_REPORT("FifoCarrierManager:%s) create fifo (%s) failed %s\n", "dummy", m_pipePath.c_str(),
                      std::strerror(errno));

    // Tries 129 consecutive keys, for pid 1000 those from 2235 to 2363. IPC_EXCL refuses a key
    // that already has a semaphore, so the loop moves on until it has created a new one.
    for (int key = pid() + 1235; key <= pid() + 1363; ++key)
    {
        const int id = semget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
        if (id < 0)
            continue;
        SemArgument argument{};
        // Starting at 1 makes the semaphore a mutex: the first semaphore_p takes it to 0 and the
        // next one blocks until semaphore_v.
        argument.val = 1;
        if (semctl(id, 0, SETVAL, argument) != 0)
            EVTSRV_REPORT("FifoCarrierManager:%s) semaphore_create failed! key = %d id = %d\n", "dummy", key,
                          id);
        if (keyFd >= 0 && write(keyFd, &key, sizeof key) != static_cast<ssize_t>(sizeof key))
            EVTSRV_REPORT("FifoCarrierManager:%s) semaphore key write failed! err = %s\n", "dummy",
                          std::strerror(errno));
        m_semKey = key;
        m_semId = id;
        break;
    }
    if (keyFd >= 0)
        close(keyFd);

    // The read end has to come first: a nonblocking open for reading succeeds without a writer,
    // whereas one for writing fails with ENXIO while nobody reads.
    const int readFd = open(m_pipePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (readFd >= 0 && !isOwnFile(readFd, true))
    {
        close(readFd);
        EVTSRV_REPORT("FifoCarrierManager:%s) fifo (%s) is not ours\n", "dummy", m_pipePath.c_str());
        return;
    }
    if (readFd < 0)
    {
        EVTSRV_REPORT("FifoCarrierManager:%s) open fifo (%s) failed %s\n", "dummy", m_pipePath.c_str(),
                      std::strerror(errno));
        return;
    }
    m_readFd = readFd;
    // Our own write end keeps the read end from ever seeing end-of-file while we live.
    const int writeFd = open(m_pipePath.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (writeFd >= 0)
        m_writeFd = writeFd;
}

// Events still held in m_delayed are dropped unsent. The semaphore is a kernel object that
// outlives the process, so it has to be removed explicitly, like the pipe and key files.
FifoCarrierManager::~FifoCarrierManager()
{
    m_delayed.clear();
    if (m_writeFd > Fd_Void)
        close(m_writeFd);
    if (m_readFd > Fd_Void)
        close(m_readFd);
    m_writeFd = m_readFd = Fd_Void;
    if (m_semId != SemId_Void)
    {
        if (semctl(m_semId, 0, IPC_RMID) != 0)
            EVTSRV_REPORT("FifoCarrierManager:%s) semaphore_delete failed! key = %d id = %d\n", "dummy",
                          m_semKey, m_semId);
        m_semKey = m_semId = -1;
    }
    if (!m_pipePath.empty())
        unlink(m_pipePath.c_str());
    if (!m_keyPath.empty())
        unlink(m_keyPath.c_str());
}

_CarrierKind FifoCarrierManager::getCarrierKind()
{
    return CarrierKind_Fifo;
}

Carrier* FifoCarrierManager::createCarrier(EventPort* port, const char* name)
{
    return new FifoCarrier(this, port, name);
}

// Maps a port name to its link, so cam with suffix .fifo becomes cam.fifo in the service
// directory. An empty result is a refusal: there is no directory or the name failed the check.
std::string FifoCarrierManager::linkPath(const char* name, const char* suffix) const
{
    if (m_directory.empty() || !CarrierSupport::isSafePortName(name))
        return {};
    return m_directory + "/" + name + suffix;
}

// stat follows the link to the pipe behind it, so a dangling link left by an ended process counts
// as not connectable.
bool FifoCarrierManager::canConnectCarrier(const char* name, unsigned int behave)
{
    if (behave & ConBehave_DisableOtherProcess)
        return false;
    const std::string path = linkPath(name, ".fifo");
    struct stat st
    {
    };
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == geteuid();
}

int FifoCarrierManager::preSelect(fd_set& readSet)
{
    if (m_readFd <= Fd_Void)
        return 0;
    FD_SET(m_readFd, &readSet);
    return m_readFd;
}

int FifoCarrierManager::postSelect(fd_set& readSet)
{
    return m_readFd > Fd_Void && FD_ISSET(m_readFd, &readSet) ? m_readFd : Fd_Void;
}

bool FifoCarrierManager::canReadMultipleEvent()
{
    return false;
}

// Reads exactly size bytes or reports why not. EvtRes_DoNothing comes back only while nothing has
// been consumed; after the first byte the loop waits for the rest, because leaving midway would
// lose the bytes already taken.
unsigned int FifoCarrierManager::readData(int fd, void* buffer, long size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    long got = 0;
    while (got < size)
    {
        const ssize_t n = read(fd, bytes + got, static_cast<std::size_t>(size - got));
        if (n > 0)
        {
            got += n;
            continue;
        }
        if (n == 0)
        {
            JSTD::JDebug::dumpError(
                "!!! FifoCarrierManager::readData) pid = %d read fifo terminated = EOF.\n", pid());
            close(fd);
            if (fd == m_readFd)
                m_readFd = Fd_Void;
            return EvtRes_IpcPortError;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            if (got == 0)
                return EvtRes_DoNothing;
            // Part of a frame is here: writers put frames in whole, the rest follows.
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, -1);
            continue;
        }
        EVTSRV_REPORT("FifoCarrierManager::%d) read fifo error = %s\n", pid(), std::strerror(errno));
        return EvtRes_IpcPortError;
    }
    return EvtRes_Success;
}

// Consumes a payload that will not be kept, so that the next read starts at a frame header. It
// works in blocks: 10000 bytes go as 4096, 4096 and 1808.
unsigned int FifoCarrierManager::drain(int fd, unsigned int length)
{
    unsigned char discard[4096];
    while (length > 0)
    {
        const unsigned int n = std::min<unsigned int>(length, sizeof discard);
        unsigned int result = readData(fd, discard, n);
        if (result == EvtRes_DoNothing)
        {
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, -1);
            continue;
        }
        if (result != EvtRes_Success)
            return result;
        length -= n;
    }
    return EvtRes_Success;
}

// Takes one frame off the pipe: a fixed-size header, then as many payload bytes as the header
// announces. EvtRes_Discard means a frame was consumed but is not to be executed.
unsigned int FifoCarrierManager::readEvent(int fd, MemoryHolder& holder)
{
    if (fd <= Fd_Void)
        return EvtRes_DoNothing;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN))
        return EvtRes_DoNothing;
    if (!holder.getBuffer() || holder.getCapacity() < MemoryHolder::HeaderSize)
        return EvtRes_UnknownError;
    unsigned int result = readData(fd, holder.getBuffer(), MemoryHolder::HeaderSize);
    if (result != EvtRes_Success)
        return result;

    const unsigned int length = holder.getHeaderU32(MemoryHolder::Header_Length);
    const unsigned short kind = holder.getHeaderU16(MemoryHolder::Header_Command);
    if (length > MaxPayloadLength)
    {
        // Nothing is allocated for it; the stream keeps its framing.
        JSTD::JDebug::dumpError("!!! FifoCarrierManager::readEvent) pid = %d frame of %u bytes dropped.\n",
                                pid(), length);
        result = drain(fd, length);
        return result == EvtRes_Success ? EvtRes_Discard : result;
    }
    if (length != 0)
    {
        // Without room for the payload the bytes are still drained, to keep the stream aligned on
        // frame headers; an error while draining takes precedence over EvtRes_UnknownError.
        const unsigned int at = holder.currentOffset(length);
        if (at == MemoryHolder::InvalidOffset)
        {
            result = drain(fd, length);
            return result == EvtRes_Success ? EvtRes_UnknownError : result;
        }
        result = readData(fd, holder.getBuffer() + at, length);
        holder.seek(MemoryHolder::HeaderSize, 0);
        if (result != EvtRes_Success)
            return result;
    }
    // Tested after the payload has been read, so dropping the frame here leaves the pipe at the
    // next header.
    if (!isWireKind(kind))
    {
        JSTD::JDebug::dumpError("!!! FifoCarrierManager::readEvent) pid = %d frame of kind %d dropped.\n",
                                pid(), static_cast<int>(kind));
        return EvtRes_Discard;
    }
    return EvtRes_Success;
}

FifoCarrier* FifoCarrierManager::findCarrier(std::uint64_t id) const
{
    return CarrierSupport::findById(m_carriers, id);
}

// Client carriers sit in the same map under their own names but have a connected name, so an empty
// one marks a carrier that is not a client.
FifoCarrier* FifoCarrierManager::findServer(const std::string& name) const
{
    for (const auto& [id, carrier] : m_carriers)
        if (name == carrier->getName() && carrier->getConnectedCarrierName()[0] == '\0')
            return carrier;
    return nullptr;
}

bool FifoCarrierManager::isExisting(const char* name) const
{
    return CarrierSupport::hasCarrierNamed(m_carriers, name);
}

// Connect is routed by server name, as the client has no carrier id to address yet; other kinds go
// by the id in Header_Destination. An unknown receiver or unreadable text gives EvtRes_DoNothing.
unsigned int FifoCarrierManager::execEvent(MemoryHolder& event)
{
    const unsigned short kind = event.getHeaderU16(MemoryHolder::Header_Command);
    event.seek(MemoryHolder::HeaderSize, 0);
    if (kind == EvtKind_Connect)
    {
        std::string client;
        std::string server;
        if (!event.readText(client) || !event.readText(server))
            return EvtRes_DoNothing;
        FifoCarrier* carrier = findServer(server);
        const unsigned int result =
            carrier ? carrier->registerCarrier(client.c_str(), event, nullptr) : EvtRes_DoNothing;
        if (result == EvtRes_DoNothing)
        {
            EVTSRV_REPORT("FifoCarrierManager::execEvent:: can't find a sever carrier [ %s -> %s ].\n",
                          client.c_str(), server.c_str());
            return EvtRes_DoNothing;
        }
        return result;
    }
    FifoCarrier* carrier = findCarrier(event.getHeaderU64(MemoryHolder::Header_Destination));
    if (!carrier)
        return EvtRes_DoNothing;
    if (kind == EvtKind_Disconnect)
    {
        std::string client;
        if (!event.readText(client))
            return EvtRes_DoNothing;
        return carrier->unregisterCarrier(client.c_str(), event,
                                          event.getHeaderU64(MemoryHolder::Header_Source));
    }
    return carrier->receive(event);
}

// Handles an event that arrives while this side waits for a return. The port's limit decides: 0
// handles it now, 2 returns EvtRes_Delay so it can run later, and other values discard a
// disconnect or answer a connect with EvtRes_Retry.
unsigned int FifoCarrierManager::execEventInSync(unsigned short kind, MemoryHolder& event)
{
    event.seek(MemoryHolder::HeaderSize, 0);
    FifoCarrier* destination = findCarrier(event.getHeaderU64(MemoryHolder::Header_Destination));
    const std::uint64_t sourceKey = event.getHeaderU64(MemoryHolder::Header_Source);

    if (kind == EvtKind_Disconnect)
    {
        if (!destination)
            return EvtRes_DoNothing;
        const unsigned int limit = destination->getPort()->getDisconnectionLimitInSync();
        if (limit == 2)
        {
            // The new kind leads the event to the matching case of receive when it is executed
            // later; destination and source in the header still identify carrier and client.
            event.setHeaderU16(MemoryHolder::Header_Command, EvtKind_DelayedDisconnect);
            return EvtRes_Delay;
        }
        if (limit == 0)
        {
            std::string client;
            if (!event.readText(client))
                return EvtRes_DoNothing;
            return destination->unregisterCarrier(client.c_str(), event, sourceKey);
        }
        return EvtRes_Discard;
    }

    if (kind == EvtKind_Connect)
    {
        std::string client;
        std::string server;
        if (!event.readText(client) || !event.readText(server))
            return EvtRes_DoNothing;
        FifoCarrier* carrier = findServer(server);
        unsigned int result = EvtRes_DoNothing;
        if (carrier)
        {
            const unsigned int limit = carrier->getPort()->getConnectionLimitInSync();
            if (limit == 2)
            {
                // The same event is both input and deferral: registerCarrier answers the client
                // now and rewrites the event in place for the later run.
                result = carrier->registerCarrier(client.c_str(), event, &event);
                if (result != EvtRes_DoNothing)
                    return EvtRes_Delay;
            }
            else if (limit == 0)
            {
                result = carrier->registerCarrier(client.c_str(), event, nullptr);
            }
            else
            {
                result = sendReturnEvent(carrier->getName(), event, client.c_str(), EvtRes_Retry);
            }
        }
        if (result == EvtRes_DoNothing)
            EVTSRV_REPORT("FifoCarrierManager::execEventInSync:: can't find a sever carrier [ %s -> %s ].\n",
                          client.c_str(), server.c_str());
        return result;
    }

    return CarrierSupport::whileWaiting(
        kind, event.getHeaderU32(MemoryHolder::Header_Behave), destination, event,
        [&](unsigned int result)
        { return sendEmptyReturn(destination->getName(), destination->getCarrierInfo(sourceKey), result); });
}

unsigned int FifoCarrierManager::sendEmptyReturn(const char* senderName, _carrier_info_t peer,
                                                 unsigned int result)
{
    MemoryHolder empty(CarrierSupport::HolderSize);
    return sendEvent(senderName, peer, EvtKind_Return, result, &empty, nullptr, EvtBehave_Void);
}

// Semaphore ids are zero or positive and descriptors map to -2 or lower, for example 7 to -9, so
// the two kinds of key cannot collide and flush can tell them apart by sign.
int FifoCarrierManager::bufferKey(const _carrier_info_t& peer)
{
    // Frames for one process share its semaphore's buffer, which keeps their order; without a
    // semaphore each descriptor has its own.
    return peer.semId != SemId_Void ? peer.semId : -2 - peer.fd;
}

// Stamps the header, then either buffers the frame or writes it under the peer's semaphore. With a
// returnHolder the call also blocks until waitReturnEvent finishes; without one, success means no
// more than that the bytes were written or buffered.
unsigned int FifoCarrierManager::sendEvent(const char* senderName, _carrier_info_t& peer, unsigned short kind,
                                           unsigned int type, MemoryHolder* payload,
                                           MemoryHolder* returnHolder, unsigned int behave)
{
    (void)senderName;
    if (peer.fd <= Fd_Void)
        return EvtRes_DoNothing;
    MemoryHolder empty(0);
    MemoryHolder* frame = payload ? payload : &empty;
    if (!frame->getBuffer())
        return EvtRes_UnknownError;
    CarrierSupport::stampFrame(*frame, 0, kind, behave, peer.destination, peer.source, type);

    const int key = bufferKey(peer);
    if (kind == EvtKind_AsyncEvent && (behave & EvtBehave_CanDelay) == EvtBehave_CanDelay)
    {
        EventBuffer& buffer = m_delayed[key];
        buffer.append(frame->getBuffer(), frame->getUsedSize());
        // Peers that share a semaphore belong to the same manager and therefore the same pipe, so
        // the descriptor used last can carry the whole buffer.
        buffer.fd = peer.fd;
        return EvtRes_Success;
    }
    // Events held back earlier for this process go out first, or this frame would overtake them.
    auto delayed = m_delayed.find(key);
    if (delayed != m_delayed.end())
        flush(key, delayed->second);

    EventPortManager* portManager = getEventPortManager();
    portManager->preSendEvent(returnHolder != nullptr);
    semaphore_p(peer.semId);
    unsigned int result = writeData(peer.fd, frame->getBuffer(), frame->getUsedSize());
    // Released before the wait for a reply; holding it longer would block other writers to that
    // pipe until the peer has answered.
    semaphore_v(peer.semId);
    if (result == EvtRes_Success && returnHolder)
        result = portManager->waitReturnEvent(*returnHolder);
    portManager->postSendEvent(returnHolder != nullptr);
    return result;
}

// Answers a client that has no record here. The pipe is opened for this one frame, and the
// semaphore key, destination and source come from the client's own Connect header.
unsigned int FifoCarrierManager::sendReturnEvent(const char* serverName, const MemoryHolder& request,
                                                 const char* clientName, unsigned int result)
{
    const int fd = openFIFO(serverName, clientName);
    if (fd <= Fd_Void)
        return EvtRes_DoNothing;
    _carrier_info_t peer;
    peer.fd = fd;
    peer.semId =
        semaphore_init(serverName, static_cast<int>(request.getHeaderU32(MemoryHolder::Header_Type)));
    peer.destination = request.getHeaderU64(MemoryHolder::Header_Destination);
    peer.source = request.getHeaderU64(MemoryHolder::Header_Source);
    peer.name = clientName ? clientName : "";
    const unsigned int sent = sendEmptyReturn(serverName, peer, result);
    closeFIFO(serverName, fd);
    return sent;
}

// Writes the whole frame or fails; a short write continues from done. Callers hold the peer's
// semaphore, if there is one, because a frame larger than PIPE_BUF may enter the pipe in pieces
// and another writer's bytes could land between them.
unsigned int FifoCarrierManager::writeData(int fd, const void* bytes, std::size_t count)
{
    // Writing to a pipe without readers raises SIGPIPE, which by default ends the process; with
    // the signal held off, the failure shows up as EPIPE below.
    CarrierSupport::SigpipeGuard guard;
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t n = write(fd, p + done, count - done);
        if (n > 0)
        {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The pipe is full. Part of the frame may be inside already, so the loop has to finish it
        // and not return; the semaphore stays held meanwhile.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // Events that arrive meanwhile are kept for later; once the pipe takes bytes again the
            // frame goes on, whatever the wait read from other descriptors.
            getEventPortManager()->waitWriteAvailable(fd);
            continue;
        }
        if (n < 0 && errno == EPIPE)
        {
            EVTSRV_REPORT("Fifo write buffer broke : fd = %d\n", fd);
            return EvtRes_IpcPortError;
        }
        EVTSRV_REPORT("Fifo write error : fd = %d error = %s\n", fd, std::strerror(n < 0 ? errno : EIO));
        return EvtRes_IpcPortError;
    }
    return EvtRes_Success;
}

unsigned int FifoCarrierManager::flush(int key, EventBuffer& buffer)
{
    if (buffer.empty())
        return EvtRes_Success;
    EventPortManager* portManager = getEventPortManager();
    portManager->preSendEvent(false);
    const int semId = key >= 0 ? key : SemId_Void;
    semaphore_p(semId);
    const unsigned int result = writeData(buffer.fd, buffer.data(), buffer.size());
    // Emptied whether or not the write succeeded, so frames that failed are not tried again.
    buffer.clear();
    semaphore_v(semId);
    portManager->postSendEvent(false);
    return result;
}

void FifoCarrierManager::flush(int)
{
    for (auto& [key, buffer] : m_delayed)
        flush(key, buffer);
}

// Claims the right to write to a peer's pipe. SEM_UNDO has the kernel give the semaphore back if
// this process ends while holding it, which would otherwise block the other writers for good.
// Without a semaphore it succeeds and locks nothing.
bool FifoCarrierManager::semaphore_p(int id)
{
    if (id == SemId_Void)
        return true;
    sembuf operation{0, -1, SEM_UNDO};
    while (semop(id, &operation, 1) != 0)
    {
        if (errno == EINTR)
            continue;
        EVTSRV_REPORT("FifoCarrierManager::%d) semaphore_p failed! id = %d err = %s\n", pid(), id,
                      std::strerror(errno));
        return false;
    }
    return true;
}

bool FifoCarrierManager::semaphore_v(int id)
{
    if (id == SemId_Void)
        return true;
    // SEM_UNDO is needed here as well: the adjustments recorded by semaphore_p and this call, +1
    // and -1, cancel out, so process exit does not change the value again.
    sembuf operation{0, 1, SEM_UNDO};
    while (semop(id, &operation, 1) != 0)
    {
        if (errno == EINTR)
            continue;
        EVTSRV_REPORT("FifoCarrierManager::%d) semaphore_v failed! id = %d err = %s\n", pid(), id,
                      std::strerror(errno));
        return false;
    }
    return true;
}

// Opens a peer's existing semaphore and never creates one, as IPC_CREAT is not passed. A void key
// is no error. Failures are reported and end in SemId_Void, with which semaphore_p and semaphore_v
// do nothing.
int FifoCarrierManager::semaphore_init(const char* callerName, int key)
{
    if (key == SemKey_Void)
        return SemId_Void;
    // The semaphore belongs to the peer that made it; one made by somebody else is not used.
    const int id = semget(key, 1, 0);
    int error = id < 0 ? errno : 0;
    if (id >= 0)
    {
        semid_ds status{};
        SemArgument argument{};
        argument.buf = &status;
        if (semctl(id, 0, IPC_STAT, argument) != 0)
            error = errno;
        else if (status.sem_perm.uid != geteuid())
            error = EPERM;
    }
    if (error)
    {
        EVTSRV_REPORT("FifoCarrierManager:%s) semaphore_init failed! key = %d id = %d err = %s\n",
                      callerName ? callerName : "", key, id, std::strerror(error));
        return SemId_Void;
    }
    return id;
}

// Reads a port's semaphore key through its .key link and opens the semaphore. A failure is
// reported and turned into SemKey_Void, so the caller receives SemId_Void.
int FifoCarrierManager::getSemaphoreID(const char* callerName, const char* portName)
{
    const std::string path = linkPath(portName, ".key");
    int key = SemKey_Void;
    // O_NOFOLLOW would fail here, as the port path is itself a symbolic link; isOwnFile examines
    // the file it led to.
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int error = fd < 0 ? (path.empty() ? EINVAL : errno) : 0;
    if (fd >= 0)
    {
        if (!isOwnFile(fd, false))
            error = EPERM;
        else if (read(fd, &key, sizeof key) != static_cast<ssize_t>(sizeof key))
            error = errno ? errno : EIO;
        close(fd);
    }
    if (error)
    {
        EVTSRV_REPORT("FifoCarrierManager:%s) open key file (%s) failed %s\n", callerName ? callerName : "",
                      path.c_str(), std::strerror(error));
        key = SemKey_Void;
    }
    return semaphore_init(callerName, key);
}

// Opens the write end of the pipe behind a port name, or returns -1. O_NONBLOCK makes the open
// fail at once when no process reads the pipe, and later lets write report EAGAIN on a full pipe,
// which writeData relies on.
int FifoCarrierManager::openFIFO(const char* callerName, const char* portName)
{
    const std::string path = linkPath(portName, ".fifo");
    const int fd = path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    int error = fd < 0 ? (path.empty() ? EINVAL : errno) : 0;
    if (fd >= 0 && !isOwnFile(fd, true))
    {
        close(fd);
        error = EPERM;
    }
    if (error)
    {
        EVTSRV_REPORT("Fifo:%s) open FIFO (%s) failed %s\n", callerName ? callerName : "", path.c_str(),
                      std::strerror(error));
        return -1;
    }
    return fd;
}

void FifoCarrierManager::closeFIFO(const char*, int fd)
{
    if (fd <= Fd_Void)
        return;
    // Frames delayed for this descriptor go out first; the number must not be written to once it
    // may name another file.
    for (auto it = m_delayed.begin(); it != m_delayed.end();)
    {
        if (it->second.fd == fd)
        {
            flush(it->first, it->second);
            it = m_delayed.erase(it);
        }
        else
        {
            ++it;
        }
    }
    close(fd);
}

// Publishes a port name as a link to this manager's pipe and enters the carrier under a new id.
// The id is returned even if linking failed.
std::uint64_t FifoCarrierManager::makeLink(FifoCarrier* carrier, const char* name, bool withKey)
{
    const std::string link = linkPath(name, ".fifo");
    if (link.empty())
        EVTSRV_REPORT("FifoCarrierManager:%s) make symbolic link (%s) failed!\n", name ? name : "", "");
    // A carrier here with the same name already has a link to the same pipe, which is shared. The
    // test must precede the insertion into m_carriers, or the carrier would find itself.
    if (!link.empty() && !isExisting(name))
    {
        unlink(link.c_str());
        if (symlink(m_pipePath.c_str(), link.c_str()) != 0)
            EVTSRV_REPORT("FifoCarrierManager:%s) make symbolic link (%s) failed!\n", name, link.c_str());
    }
    const std::uint64_t id = m_nextId++;
    m_carriers[id] = carrier;
    // A public port also publishes its key so that clients can find the semaphore; a client sends
    // its key in the Connect header instead.
    if (withKey && !link.empty())
    {
        const std::string keyLink = linkPath(name, ".key");
        unlink(keyLink.c_str());
        if (symlink(m_keyPath.c_str(), keyLink.c_str()) != 0)
            EVTSRV_REPORT("FifoCarrierManager:%s) make symbolic link (%s) failed!\n", name, keyLink.c_str());
    }
    return id;
}

// The carrier leaves the map first so that isExisting sees only the others; if one of them still
// uses the name, the .fifo link stays for it.
void FifoCarrierManager::destroyLink(const char* name, std::uint64_t id, bool withKey)
{
    m_carriers.erase(id);
    if (!isExisting(name))
        removeOwnLink(linkPath(name, ".fifo"), m_pipePath);
    if (withKey)
        removeOwnLink(linkPath(name, ".key"), m_keyPath);
}

// --- FifoCarrier ---

FifoCarrier::FifoCarrier(FifoCarrierManager* carrierManager, EventPort* port, const char* name)
    : PeerCarrier(carrierManager, port, name)
{
}

FifoCarrier::~FifoCarrier()
{
    FifoCarrierManager* manager = peerManager();
    // Ports withdraw and disconnect first; a carrier that could not leaves nothing behind that
    // points at it.
    for (auto* list : {&m_registered, &m_debugRegistered})
        for (const _carrier_info_t& record : *list)
            manager->closeFIFO(getName(), record.fd);
    manager->closeFIFO(getName(), m_connected.fd);
    if (m_linked)
        manager->destroyLink(getName(), m_id, m_linkedWithKey);
}

void FifoCarrier::resetConnected()
{
    m_connected = _carrier_info_t{};
}

unsigned int FifoCarrier::makePublic(MemoryHolder*)
{
    m_id = peerManager()->makeLink(this, getName(), true);
    m_linked = true;
    m_linkedWithKey = true;
    return EvtRes_Success;
}

// The link and map entry go first, so that new clients cannot find the name while the present ones
// are being dropped.
unsigned int FifoCarrier::makeLocal(MemoryHolder* payload)
{
    FifoCarrierManager* manager = peerManager();
    if (m_linked)
    {
        manager->destroyLink(getName(), m_id, true);
        m_linked = false;
        m_linkedWithKey = false;
    }
    dropClients(payload);
    return EvtRes_Success;
}

void FifoCarrier::releaseClient(_carrier_info_t& client)
{
    peerManager()->closeFIFO(getName(), client.fd);
}

// Opens the server's pipe, publishes our own name, then sends Connect and waits for the answer. If
// the exchange fails, the pipe is closed and the link withdrawn, so the carrier ends up
// unconnected.
unsigned int FifoCarrier::connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                                  unsigned int)
{
    FifoCarrierManager* manager = peerManager();
    // The server writes back through our own link, so our name must be one the directory can hold.
    if (!CarrierSupport::isSafePortName(getName()))
    {
        EVTSRV_REPORT("Fifo:%s) invalid client name\n", getName());
        return EvtRes_IpcPortError;
    }
    const int fd = manager->openFIFO(getName(), serverName);
    if (fd < 1)
        return EvtRes_IpcPortError;
    m_connected.fd = fd;
    m_connected.name = serverName ? serverName : "";
    m_connected.semId = manager->getSemaphoreID(getName(), serverName);
    // The link has to exist before the request is sent, because registerCarrier on the server
    // opens our pipe by this name.
    m_id = manager->makeLink(this, getName(), false);
    m_linked = true;
    m_linkedWithKey = false;

    // execEvent reads the client's name, then the server's, and leaves the rest for the port, so
    // this order is fixed.
    MemoryHolder request(CarrierSupport::HolderSize);
    request.writeText(getName());
    request.writeText(m_connected.name);
    appendPayload(request, payload);
    // In the request these two fields tell the server how to address us: our carrier id and our
    // descriptor. The answer brings the server's own pair. With our descriptor 7 and the server's
    // 12, our later frames carry source 12 and the server's carry 7, so each side recognises its
    // own number.
    m_connected.destination = m_id;
    m_connected.source = static_cast<std::uint64_t>(fd);

    MemoryHolder localReturn(CarrierSupport::HolderSize);
    MemoryHolder* answer = returnHolder ? returnHolder : &localReturn;
    // The type field of Connect carries our semaphore key, with which the server locks our pipe
    // when it writes back.
    const unsigned int result = CarrierSupport::takeConnectAnswer(
        manager->sendEvent(getName(), m_connected, EvtKind_Connect,
                           static_cast<unsigned int>(manager->getSemaphoreKey()), &request, answer,
                           EvtBehave_Void),
        *answer, m_connected.destination, m_connected.source, EvtRes_IpcPortError);
    if (result != EvtRes_Success)
    {
        manager->closeFIFO(getName(), fd);
        resetConnected();
        manager->destroyLink(getName(), m_id, false);
        m_linked = false;
    }
    return result;
}

// Tells the server first and tears down afterwards, since the message needs the open pipe. If
// sending fails, the connection is left as it was.
unsigned int FifoCarrier::disconnect(MemoryHolder* payload)
{
    if (m_connected.fd <= CarrierManager::Fd_Void)
        return EvtRes_DoNothing;
    FifoCarrierManager* manager = peerManager();
    MemoryHolder message(CarrierSupport::HolderSize);
    message.writeText(getName());
    appendPayload(message, payload);
    const unsigned int result =
        manager->sendEvent(getName(), m_connected, EvtKind_Disconnect, CarrierManager::EvtTyp_Void, &message,
                           nullptr, EvtBehave_Void);
    if (result == EvtRes_Success)
        receiveDisconnectedCarrier();
    return result;
}

void FifoCarrier::receiveDisconnectedCarrier()
{
    FifoCarrierManager* manager = peerManager();
    manager->closeFIFO(getName(), m_connected.fd);
    resetConnected();
    if (m_linked)
    {
        manager->destroyLink(getName(), m_id, false);
        m_linked = false;
    }
}

// Finds the client whose descriptor on this side equals the source number of a frame. With no
// match it returns m_connected, which for a client carrier is its server. The reference may point
// into m_registered, so it must not be kept across changes to that vector.
FifoCarrier::_carrier_info_t& FifoCarrier::getCarrierInfo(std::uint64_t sourceKey)
{
    for (_carrier_info_t& record : m_registered)
        if (record.fd > CarrierManager::Fd_Void && static_cast<std::uint64_t>(record.fd) == sourceKey)
            return record;
    return m_connected;
}

// Accepts a client: opens its pipe, builds its record and sends the return. With a deferral the
// port is not asked yet, and the event is rewritten so that receive can finish the job later. If
// the client's pipe cannot be opened, nothing is recorded.
unsigned int FifoCarrier::registerCarrier(const char* clientName, MemoryHolder& holder,
                                          MemoryHolder* deferral)
{
    FifoCarrierManager* manager = peerManager();
    const std::string client = clientName ? clientName : "";
    const int fd = manager->openFIFO(getName(), client.c_str());
    if (fd <= CarrierManager::Fd_Void)
        return EvtRes_DoNothing;

    _carrier_info_t record;
    record.fd = fd;
    record.semId =
        manager->semaphore_init(getName(), static_cast<int>(holder.getHeaderU32(MemoryHolder::Header_Type)));
    record.destination = holder.getHeaderU64(MemoryHolder::Header_Destination);
    record.source = holder.getHeaderU64(MemoryHolder::Header_Source);
    record.name = client;

    MemoryHolder answer(CarrierSupport::HolderSize);
    answer.writeU64(m_id);
    answer.writeU64(static_cast<std::uint64_t>(fd));

    unsigned int result = EvtRes_Success;
    if (client == DebugPortName)
    {
        m_debugRegistered.push_back(record);
        m_port->receiveDebugConnection();
    }
    else if (deferral)
    {
        // The port hears of the client once the wait has ended; the event keeps what it needs.
        const std::vector<unsigned char> rest = remainingBytes(holder);
        deferral->setHeaderU16(MemoryHolder::Header_Command, EvtKind_DelayedConnect);
        // In the Connect frame this field held the client's id; execEvent needs ours there to find
        // this carrier again.
        deferral->setHeaderU64(MemoryHolder::Header_Destination, m_id);
        // The remaining bytes had to be copied before this call, because execEventInSync passes
        // one event as both holder and deferral.
        deferral->clear();
        deferral->writeU32(static_cast<std::uint32_t>(fd));
        deferral->writeU64(record.destination);
        deferral->writeU64(record.source);
        deferral->writeText(client);
        if (!rest.empty())
            deferral->writeRawBytes(rest.data(), static_cast<unsigned int>(rest.size()));
        deferral->seek(MemoryHolder::HeaderSize, 0);
    }
    else
    {
        m_registered.push_back(record);
        result = m_port->receiveConnection(client.c_str(), &holder, &answer);
    }

    // For a deferred client the result is still EvtRes_Success, so its connect finishes before the
    // port has heard of it.
    const unsigned int sent =
        manager->sendEvent(getName(), record, EvtKind_Return, result, &answer, nullptr, EvtBehave_Void);
    // The refusal itself travels through this pipe, so the record and descriptor are given up only
    // after the return was sent.
    if (result == EvtRes_DenyConnect)
    {
        auto last = std::find_if(m_registered.rbegin(), m_registered.rend(),
                                 [fd](const _carrier_info_t& r) { return r.fd == fd; });
        // std::next(last).base() is the forward iterator to the element found; last.base() would
        // point one past it.
        if (last != m_registered.rend())
            m_registered.erase(std::next(last).base());
        manager->closeFIFO(getName(), fd);
    }
    return sent;
}

// Removes the client whose descriptor here equals sourceKey, after telling the port. Once the
// record is gone, a repeated request returns EvtRes_DoNothing.
unsigned int FifoCarrier::unregisterCarrier(const char* clientName, MemoryHolder& holder,
                                            std::uint64_t sourceKey)
{
    const std::string client = clientName ? clientName : "";
    const bool debug = client == DebugPortName;
    std::vector<_carrier_info_t>& list = debug ? m_debugRegistered : m_registered;
    auto matches = [sourceKey](const _carrier_info_t& r)
    { return r.fd > CarrierManager::Fd_Void && static_cast<std::uint64_t>(r.fd) == sourceKey; };
    auto it = std::find_if(list.begin(), list.end(), matches);
    if (it == list.end())
        return EvtRes_DoNothing;
    // Kept in a local because the callback below may change the list and invalidate the iterator;
    // for the same reason the search is repeated before erasing.
    const int fd = it->fd;
    if (debug)
        m_port->receiveDebugDisconnection();
    else
        m_port->receiveDisconnection(client.c_str(), &holder);
    it = std::find_if(list.begin(), list.end(), matches);
    if (it != list.end())
        list.erase(it);
    peerManager()->closeFIFO(getName(), fd);
    return EvtRes_Success;
}

// Handles a frame addressed to this carrier. Apart from async events, whose result comes from the
// port, it returns EvtRes_Success, even for a frame it ignores.
unsigned int FifoCarrier::receive(MemoryHolder& holder)
{
    FifoCarrierManager* manager = peerManager();
    const unsigned int type = holder.getHeaderU32(MemoryHolder::Header_Type);
    const unsigned int behave = holder.getHeaderU32(MemoryHolder::Header_Behave);
    const std::uint64_t sourceKey = holder.getHeaderU64(MemoryHolder::Header_Source);
    holder.seek(MemoryHolder::HeaderSize, 0);

    switch (holder.getHeaderU16(MemoryHolder::Header_Command))
    {
    case EvtKind_DelayedConnect:
    {
        std::uint32_t fd = 0;
        _carrier_info_t record;
        if (!holder.readU32(fd) || !holder.readU64(record.destination) || !holder.readU64(record.source) ||
            !holder.readText(record.name))
            return EvtRes_Success;
        record.fd = static_cast<int>(fd);
        record.semId = manager->semaphore_init(getName(), static_cast<int>(type));
        m_registered.push_back(record);
        MemoryHolder answer(CarrierSupport::HolderSize);
        // The client got its return when it was deferred, so the port may fill this answer but it
        // is not sent.
        m_port->receiveConnection(record.name.c_str(), &holder, &answer);
        return EvtRes_Success;
    }
    case EvtKind_DelayedDisconnect:
    {
        std::string client;
        if (holder.readText(client))
            unregisterCarrier(client.c_str(), holder, sourceKey);
        return EvtRes_Success;
    }
    case EvtKind_ServerDisconnect:
    {
        // Only the server we are connected to may drop us.
        if (m_connected.fd <= CarrierManager::Fd_Void ||
            sourceKey != static_cast<std::uint64_t>(m_connected.fd))
            return EvtRes_Success;
        const std::string server = m_connected.name;
        m_port->notifyDisconnectionFromServer(server.c_str(), &holder);
        receiveDisconnectedCarrier();
        // Destroys this carrier.
        m_port->destroyClientCarrier(this);
        return EvtRes_Success;
    }
    case EvtKind_SyncEvent:
    {
        // Copies, because the port may change the client list or destroy this carrier during the
        // call.
        const _carrier_info_t peer = getCarrierInfo(sourceKey);
        const std::uint64_t id = m_id;
        const std::string name = m_name;
        MemoryHolder answer(CarrierSupport::HolderSize);
        const unsigned int result = m_port->receive(peer.name.c_str(), type, &holder, &answer, behave);
        if (result == EvtRes_DiscardReturn)
            return EvtRes_Success;
        // The port may have dropped the peer, or withdrawn this carrier, meanwhile: answer only a
        // peer that is still known under the same descriptor.
        if (manager->findCarrier(id) != this)
            return EvtRes_Success;
        // If the client was removed meanwhile, the lookup falls back to m_connected; the
        // comparison of descriptors then keeps the answer from going to the wrong peer.
        _carrier_info_t now = getCarrierInfo(sourceKey);
        if (now.fd != peer.fd)
            return EvtRes_Success;
        manager->sendEvent(name.c_str(), now, EvtKind_Return, result, &answer, nullptr, EvtBehave_Void);
        return EvtRes_Success;
    }
    case EvtKind_AsyncEvent:
    {
        const std::string peer = getCarrierInfo(sourceKey).name;
        return m_port->receive(peer.c_str(), type, &holder, nullptr, behave);
    }
    default:
        return EvtRes_Success;
    }
}

} // namespace EvtSrv

#undef EVTSRV_SOURCE_NAME
