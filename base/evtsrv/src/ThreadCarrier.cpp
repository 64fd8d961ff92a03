/*
 * Carries events between threads of one process: a sender duplicates its payload, fills in the
 * header, appends the event to the destination manager's queue and writes a byte into that
 * manager's pipe to end its select. The receiving thread takes one event per readEvent(), and
 * execEvent() or execEventInSync() passes it to the carrier whose id the header names, which then
 * calls its port. Names and ids are resolved through a process-wide registry under one mutex,
 * while each queue has a mutex of its own. Peers are remembered as id, name and shared mailbox
 * instead of as pointers, so such a record stays usable after the peer's destruction. A
 * synchronous send waits for a return event that comes back by the same route.
 */
#include "evtsrv/ThreadCarrier.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>

#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

#define EVTSRV_SOURCE_NAME "src/ThreadCarrier.cpp"
#include "Report.h"

namespace EvtSrv
{

// The part of a manager that other threads write into. The pipe is closed, and the queue emptied,
// when the manager goes; records that still point here then find it closed.
class ThreadCarrierManager::Mailbox
{
public:
    Mailbox()
    {
        int fds[2];
        // On failure both descriptors stay -1: events can still be queued, but wake() does nothing
        // and preSelect() adds no descriptor.
        if (pipe(fds) != 0)
        {
            JSTD::JDebug::dumpError(
                "!!! ThreadCarrierManager:ThreadCarrierManager) pid = %d pipe error = %s.\n",
                static_cast<int>(getpid()), std::strerror(errno));
            return;
        }
        for (int fd : fds)
        {
            // Both ends are used while the mutex is held, so a blocking read of an empty pipe or a
            // blocking write to a full one would stall everyone who needs the mailbox.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            // Keeps the pipe from being inherited by programs started with exec.
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        readFd = fds[0];
        writeFd = fds[1];
    }

    // Answers the queue length after the append, or 0 when the owner has gone (the event is freed).
    std::size_t push(MemoryHolder* event)
    {
        // Ownership of the event passes to the mailbox in either case. Checking closed under the
        // lock that close() also takes means an event is either queued before the final clean-up
        // or freed here.
        std::lock_guard<std::mutex> lock(mutex);
        if (closed)
        {
            delete event;
            return 0;
        }
        queue.push_back(event);
        // At least 1 after the append, which keeps 0 free to mean a closed mailbox.
        return queue.size();
    }

    // Takes the oldest event; with none, empties the pipe in the same hold of the lock, so a sender
    // that queues after the check also writes its byte after the drain and the wake-up stands.
    MemoryHolder* pop()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!queue.empty())
        {
            MemoryHolder* event = queue.front();
            queue.pop_front();
            // Waiting senders need a length below QueueWarnLength, so they are signalled from the
            // removal that leaves QueueWarnLength - 1 events; waking them earlier would only send
            // them back to sleep. All are notified because several senders may wait on one queue.
            if (roomWaiters > 0 && queue.size() < QueueWarnLength)
                room.notify_all();
            return event;
        }
        char discard[256];
        while (readFd >= 0)
        {
            const ssize_t n = read(readFd, discard, sizeof discard);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                JSTD::JDebug::dumpError(
                    "!!! ThreadCarrierManager::readEvent:: can't read a data to exit select / error = %s.\n",
                    std::strerror(errno));
                break;
            }
            // A short read, say 3 bytes of 256, means the pipe was emptied; a full 256 may have
            // left more behind, so the loop reads again.
            if (n < static_cast<ssize_t>(sizeof discard))
                break;
        }
        return nullptr;
    }

    // Makes the pipe readable so that the owner's select returns. The lock is held across the
    // write because close() could otherwise close the descriptor after the check, and its number
    // might by then belong to another file.
    void wake()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed || writeFd < 0)
            return;
        // The byte's value carries nothing, since pop() discards whatever it reads.
        const char zero = 0;
        const ssize_t n = write(writeFd, &zero, 1);
        if (n == 0)
            JSTD::JDebug::dumpError(
                "!!! ThreadCarrierManager::exitSelect:: can't write a data to exit select.\n");
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            JSTD::JDebug::dumpError(
                "!!! ThreadCarrierManager::exitSelect:: can't write a data to exit select / error = %s.\n",
                std::strerror(errno));
        // A full pipe is no failure: the destination is awake anyway.
    }

    // A snapshot: other threads may change the length as soon as the lock is released.
    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return queue.size();
    }

    // Back-pressure: waits until the owner has taken enough events for the queue to be shorter than
    // the warning length, until the owner has gone, or for the timeout at most. True when there is
    // room (or nothing to wait for any more).
    bool waitForRoom(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Counted under the lock before the wait begins, so pop() can't miss a waiter; wait_for
        // then releases the mutex and lets the owner take events.
        ++roomWaiters;
        const bool roomMade =
            room.wait_for(lock, timeout, [this] { return closed || queue.size() < QueueWarnLength; });
        --roomWaiters;
        return roomMade;
    }

    // Ends delivery for good. Undelivered events are freed here, and a later push() frees its own.
    // A second call finds an empty queue and descriptors of -1 and changes nothing.
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        // The waiters need the mutex to go on, so they see the finished state, and closed in their
        // condition releases them without waiting out the timeout.
        room.notify_all();
        for (MemoryHolder* event : queue)
            delete event;
        queue.clear();
        for (int* fd : {&readFd, &writeFd})
        {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    // Once true it stays true, so a caller may act on that answer after the lock is released;
    // false may be outdated at once.
    bool isClosed()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return closed;
    }

    // The read end is set before the manager is shared and cleared only by its owner.
    int readEnd() const { return readFd; }

private:
    // No method here takes the registry's mutex while holding this one, and the managers release
    // the registry before they use a mailbox. Keeping the two apart rules out a deadlock between
    // them.
    std::mutex mutex;
    std::deque<MemoryHolder*> queue; // guarded by mutex
    // Senders held by a full queue wait here; signalled when the queue drops below the warning
    // length and when the mailbox closes.
    std::condition_variable room;
    // Lets pop() skip the notification when no sender is waiting.
    int roomWaiters = 0; // guarded by mutex
    // -1 stands for no pipe, either because it couldn't be created or because the mailbox has
    // closed.
    int readFd = -1;
    int writeFd = -1;    // guarded by mutex once shared
    bool closed = false; // guarded by mutex
};

namespace thread_carrier
{

// Size passed to the holders that carry answers and empty returns.
constexpr unsigned int kHolderSize = 992;

// Keeps its own copy of the name and a share of the mailbox, so what lookupCarrier() hands out
// doesn't depend on the carrier still existing.
struct DirectoryEntry
{
    ThreadCarrier* carrier;
    std::string name;
    std::shared_ptr<ThreadCarrierManager::Mailbox> mailbox;
};

// Every thread carrier manager of the process in construction order, and every thread carrier by id.
struct Registry
{
    // Also held for every change to a manager's m_publicCarriers and for searches of those lists
    // by other threads.
    std::mutex mutex;
    // The order matters: when two managers publish the same name, a search by name finds the one
    // constructed first.
    std::list<ThreadCarrierManager*> managers;        // guarded by mutex
    std::map<std::uint64_t, DirectoryEntry> carriers; // guarded by mutex
};

// Lives as long as the process: managers may be destroyed from static destructors.
Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

// Starts at 1 because send() uses 0 for an event without a source carrier. Ids are counted up and
// not handed out again, so an event for a destroyed carrier can't reach a newer one by mistake.
std::atomic<std::uint64_t> nextCarrierId{1};

std::uint64_t sourceOf(const MemoryHolder& event)
{
    return event.getHeaderU64(MemoryHolder::Header_Source);
}

} // namespace thread_carrier
using thread_carrier::DirectoryEntry;
using thread_carrier::kHolderSize;
using thread_carrier::nextCarrierId;
using thread_carrier::Registry;
using thread_carrier::registry;
using thread_carrier::sourceOf;

// --- ThreadCarrierManager ---

ThreadCarrierManager::ThreadCarrierManager(EventPortManager* manager)
    : CarrierManager(manager), m_mailbox(std::make_shared<Mailbox>())
{
    Registry& reg = registry();
    // The mailbox was made in the initialiser list, so a thread that finds this manager in the
    // registry can already queue events for it.
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.managers.push_back(this);
}

// Leaves the registry first and closes the mailbox afterwards, so a search by name can't find this
// manager once its mailbox is closed. Senders that copied the mailbox earlier get 0 from push().
ThreadCarrierManager::~ThreadCarrierManager()
{
    {
        Registry& reg = registry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto it = std::find(reg.managers.begin(), reg.managers.end(), this);
        if (it != reg.managers.end())
            reg.managers.erase(it);
        m_publicCarriers.clear();
    }
    m_mailbox->close();
}

_CarrierKind ThreadCarrierManager::getCarrierKind()
{
    return CarrierKind_Thread;
}

// The new carrier can be looked up by id at once, but events are dispatched to it only after
// makePublic() or connect() has entered it in m_receivingCarriers.
Carrier* ThreadCarrierManager::createCarrier(EventPort* port, const char* name)
{
    return new ThreadCarrier(this, port, name);
}

// Tells whether a connect could succeed at this moment. Nothing is reserved: connect() searches
// again, and the server may have gone by then.
bool ThreadCarrierManager::canConnectCarrier(const char* name, unsigned int behave)
{
    if (behave & ConBehave_DisableOtherThread)
        return false;
    _ThreadCarrierInfo peer;
    return getConnectEnableCarrier(name, peer);
}

// Searches the public carriers of all managers, this one included, and takes the first match. On
// failure peer is left untouched.
bool ThreadCarrierManager::getConnectEnableCarrier(const char* name, _ThreadCarrierInfo& peer)
{
    // strcmp must not be given a null pointer, so a null name is searched for as an empty one.
    const char* wanted = name ? name : "";
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    for (ThreadCarrierManager* manager : reg.managers)
    {
        for (ThreadCarrier* carrier : manager->m_publicCarriers)
        {
            if (std::strcmp(carrier->getName(), wanted) == 0)
            {
                // Copied while the lock is held: the carrier's destructor needs the same mutex to
                // unregister, so the carrier can't disappear during the copy.
                peer.peer = carrier->getId();
                peer.name = carrier->getName();
                peer.mailbox = manager->m_mailbox;
                return true;
            }
        }
    }
    return false;
}

// Looks among this manager's own carriers, unlike getConnectEnableCarrier(). The lock covers the
// search alone and nothing keeps the returned carrier alive, so the caller must rule out its
// destruction meanwhile.
ThreadCarrier* ThreadCarrierManager::getPublicCarrier(const char* name)
{
    const char* wanted = name ? name : "";
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (ThreadCarrier* carrier : m_publicCarriers)
        if (std::strcmp(carrier->getName(), wanted) == 0)
            return carrier;
    return nullptr;
}

// Publishes the carrier under its name, which stays unique within one manager but not across the
// process.
unsigned int ThreadCarrierManager::makePublic(ThreadCarrier* carrier)
{
    unsigned int result = EvtRes_Success;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        // The match is by name, so publishing the same carrier twice finds the carrier itself: it
        // is taken out, added again at the end, and the answer is EvtRes_AlreadyPublic.
        auto older = std::find_if(m_publicCarriers.begin(), m_publicCarriers.end(),
                                  [carrier](ThreadCarrier* c)
                                  { return std::strcmp(c->getName(), carrier->getName()) == 0; });
        if (older != m_publicCarriers.end())
        {
            // The newer carrier takes the name; events still addressed to the older one are dropped.
            m_receivingCarriers.erase((*older)->getId());
            m_publicCarriers.erase(older);
            // Reports the replacement and is no refusal; the new carrier is public in both cases.
            result = EvtRes_AlreadyPublic;
        }
        m_publicCarriers.push_back(carrier);
    }
    if (result == EvtRes_AlreadyPublic)
        EVTSRV_REPORT("ThreadCarrierManager::already public [ %s ].\n", carrier->getName());
    addReceiveCarrier(carrier);
    return result;
}

unsigned int ThreadCarrierManager::makeLocal(ThreadCarrier* carrier)
{
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        // Compares pointers, not names: a carrier whose name was taken over by a newer one must
        // not withdraw its successor.
        auto it = std::find(m_publicCarriers.begin(), m_publicCarriers.end(), carrier);
        if (it != m_publicCarriers.end())
        {
            m_publicCarriers.erase(it);
            found = true;
        }
    }
    // Returns before touching m_receivingCarriers, so a carrier that was not public but is
    // connected to a server keeps receiving.
    if (!found)
    {
        EVTSRV_REPORT("ThreadCarrierManager::already local [ %s ].\n", carrier->getName());
        return EvtRes_AlreadyLocal;
    }
    removeReceiveCarrier(carrier);
    return EvtRes_Success;
}

void ThreadCarrierManager::addReceiveCarrier(ThreadCarrier* carrier)
{
    // No lock is taken for this map, so callers must not run at the same time as the dispatch that
    // reads it. Adding a carrier twice has no further effect.
    m_receivingCarriers[carrier->getId()] = carrier;
}

void ThreadCarrierManager::removeReceiveCarrier(ThreadCarrier* carrier)
{
    auto it = m_receivingCarriers.find(carrier->getId());
    // A missing entry is no error, which lets the destructor call this even after makeLocal() or
    // disconnect() has removed it.
    if (it != m_receivingCarriers.end() && it->second == carrier)
        m_receivingCarriers.erase(it);
}

ThreadCarrier* ThreadCarrierManager::isReceiveCarrier(std::uint64_t id) const
{
    auto it = m_receivingCarriers.find(id);
    return it != m_receivingCarriers.end() ? it->second : nullptr;
}

void ThreadCarrierManager::registerCarrier(ThreadCarrier* carrier, const std::shared_ptr<Mailbox>& mailbox)
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    // Stores the name as it is now; lookupCarrier() gives out this copy without touching the
    // carrier.
    reg.carriers[carrier->getId()] = DirectoryEntry{carrier, carrier->getName(), mailbox};
}

// Makes the carrier unfindable, by id and by name, in one hold of the lock. Records that peers
// have already copied remain, and events sent through them are dropped at dispatch.
void ThreadCarrierManager::unregisterCarrier(ThreadCarrier* carrier)
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.carriers.erase(carrier->getId());
    // A carrier destroyed while public leaves no dangling entry behind.
    for (ThreadCarrierManager* manager : reg.managers)
    {
        auto& list = manager->m_publicCarriers;
        list.erase(std::remove(list.begin(), list.end(), carrier), list.end());
    }
}

// Success describes one moment. If the peer goes afterwards, either push() answers 0 because its
// manager has closed, or its manager finds no receiving carrier for the id.
bool ThreadCarrierManager::lookupCarrier(std::uint64_t id, _ThreadCarrierInfo& info)
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.carriers.find(id);
    if (it == reg.carriers.end())
        return false;
    info.peer = id;
    info.name = it->second.name;
    info.mailbox = it->second.mailbox;
    return true;
}

// Returns the descriptor it added, or 0 without a pipe, in which case the set is unchanged.
int ThreadCarrierManager::preSelect(fd_set& readSet)
{
    const int fd = m_mailbox->readEnd();
    if (fd < 0)
        return 0;
    FD_SET(fd, &readSet);
    return fd;
}

int ThreadCarrierManager::postSelect(fd_set& readSet)
{
    const int fd = m_mailbox->readEnd();
    // The pipe stays readable until pop() finds the queue empty, so one byte is enough for many
    // events. With 5 events and one byte, five calls of readEvent() return events and the sixth
    // drains the pipe.
    return fd >= 0 && FD_ISSET(fd, &readSet) ? fd : Fd_Void;
}

// Wakes the owner without queuing an event; if the queue is empty, the next readEvent() drains the
// byte and answers EvtRes_DoNothing.
void ThreadCarrierManager::exitSelect()
{
    m_mailbox->wake();
}

std::size_t ThreadCarrierManager::getQueueLength() const
{
    return m_mailbox->size();
}

unsigned int ThreadCarrierManager::readEvent(int, MemoryHolder& holder)
{
    MemoryHolder* event = m_mailbox->pop();
    if (!event)
        return EvtRes_DoNothing;
    // The dispatcher's holder takes the queued buffer over; nothing is copied.
    holder = *event;
    delete event;
    return EvtRes_Success;
}

// Reduces the source to id and name, with 0 and an empty name for none. send() itself needs no
// carrier object, so receive() can still answer after its carrier has been destroyed.
unsigned int ThreadCarrierManager::sendEvent(ThreadCarrier* source, const _ThreadCarrierInfo& destination,
                                             unsigned short kind, unsigned int type, MemoryHolder* payload,
                                             MemoryHolder* returnHolder, unsigned int behave)
{
    return send(source ? source->getId() : 0, source ? source->getName() : "", destination, kind, type,
                payload, returnHolder, behave);
}

// Queues a copy of the payload with a complete header and wakes the destination, at once or at the
// next flush. The caller keeps both payload and returnHolder; a returnHolder makes the call wait
// for the answer.
unsigned int ThreadCarrierManager::send(std::uint64_t sourceId, const char* sourceName,
                                        const _ThreadCarrierInfo& destination, unsigned short kind,
                                        unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                                        unsigned int behave)
{
    EventPortManager* portManager = getEventPortManager();
    portManager->preSendEvent(returnHolder != nullptr);
    if (!destination.mailbox)
    {
        portManager->postSendEvent(returnHolder != nullptr);
        return EvtRes_ThreadPortError;
    }

    MemoryHolder empty(0);
    // The header is written into a duplicate, so the caller's holder stays unchanged and one
    // payload can go to several clients, as makeLocal() does.
    MemoryHolder* event = (payload ? payload : &empty)->duplicate();
    event->setByteOrderMark(0);
    event->setHeaderU16(MemoryHolder::Header_Command, kind);
    event->setHeaderU32(MemoryHolder::Header_Behave, behave);
    event->setHeaderU64(MemoryHolder::Header_Destination, destination.peer);
    event->setHeaderU64(MemoryHolder::Header_Source, sourceId);
    // Counts the payload without the header: a holder used up to HeaderSize + 8 bytes gives 8.
    event->setHeaderU32(MemoryHolder::Header_Length, event->getUsedSize() - MemoryHolder::HeaderSize);
    event->setHeaderU32(MemoryHolder::Header_Type, type);

    // From here on the event belongs to the mailbox, and the receiver may take and delete it at
    // any moment. The header must be complete before this line, and the pointer must not be used
    // after it.
    const std::size_t length = destination.mailbox->push(event);
    if (length == 0)
    {
        // The destination's manager has gone with its thread.
        portManager->postSendEvent(returnHolder != nullptr);
        return EvtRes_ThreadPortError;
    }
    // The length includes the event just added, so the report and the wait begin with the one that
    // brings the queue up to QueueWarnLength.
    if (length >= QueueWarnLength)
    {
        EVTSRV_REPORT("ThreadCarrierManager::sendEvent:: write buffer full / count = %d [ %s -> %s ].\n",
                      static_cast<int>(length), sourceName, destination.name.c_str());
        // Back-pressure instead of loss: the event stays queued, and the sender waits until the
        // destination has taken some (or has gone), 100 ms at most by default, so that two threads flooding
        // each other cannot hold each other up for good. The destination is woken first: it can only
        // make room once it reads. A sender's own queue is drained only by the thread that holds its
        // port manager's mutex, which the sender holds itself: waiting for it would only stall.
        if (destination.mailbox != m_mailbox)
        {
            destination.mailbox->wake();
            (void)destination.mailbox->waitForRoom(m_fullQueueWait);
        }
    }

    // An asynchronous event may lie queued without a wake-up of its own. Three such events raise
    // the count to 1, 2 and 3; an ordinary fourth one sets it to 0, and its single byte covers all
    // four. A synchronous event is excluded because its sender is about to wait for the answer.
    if (kind == EvtKind_AsyncEvent && (behave & EvtBehave_CanDelay) == EvtBehave_CanDelay)
    {
        ++m_delayedWakeUps[destination.mailbox];
        return EvtRes_Success;
    }
    // The wake-up below serves the delayed events as well, so flush() has nothing left to do for
    // this mailbox.
    auto delayed = m_delayedWakeUps.find(destination.mailbox);
    if (delayed != m_delayedWakeUps.end())
        delayed->second = 0;
    destination.mailbox->wake();

    unsigned int result = EvtRes_Success;
    // Must follow the wake-up, or the destination might sleep on while this thread waits for its
    // answer. The result is then the outcome of that wait instead of the mere queuing.
    if (returnHolder)
        result = portManager->waitReturnEvent(*returnHolder);
    portManager->postSendEvent(returnHolder != nullptr);
    return result;
}

// Answers a waiting peer without data; the result code travels in the event's type field. The
// return value tells how the sending went and is EvtRes_DoNothing when the peer has gone.
unsigned int ThreadCarrierManager::sendEmptyReturn(ThreadCarrier* source, std::uint64_t peer,
                                                   unsigned int result)
{
    _ThreadCarrierInfo destination;
    if (!lookupCarrier(peer, destination))
        return EvtRes_DoNothing;
    MemoryHolder empty(kHolderSize);
    return sendEvent(source, destination, EvtKind_Return, result, &empty, nullptr, EvtBehave_Void);
}

void ThreadCarrierManager::flush(int)
{
    // One byte per mailbox is enough however many events were delayed, because the receiver reads
    // until its queue is empty.
    for (auto& [mailbox, count] : m_delayedWakeUps)
    {
        if (count > 0)
        {
            count = 0;
            mailbox->wake();
        }
    }
    // Entries of managers that have gone are no use any more.
    std::erase_if(m_delayedWakeUps, [](const auto& entry) { return entry.first->isClosed(); });
}

// Dispatches an event by its command. Events for carriers that have since disconnected, been
// replaced or been destroyed find no destination and are dropped here.
unsigned int ThreadCarrierManager::execEvent(MemoryHolder& event)
{
    ThreadCarrier* destination = isReceiveCarrier(event.getHeaderU64(MemoryHolder::Header_Destination));
    if (!destination)
        return EvtRes_DoNothing;
    switch (event.getHeaderU16(MemoryHolder::Header_Command))
    {
    case EvtKind_Disconnect:
        return destination->unregisterCarrier(sourceOf(event), event);
    case EvtKind_Connect:
        return destination->registerCarrier(sourceOf(event), event, nullptr);
    default:
        return destination->receive(sourceOf(event), event);
    }
}

// Decides about an event that arrives while a synchronous call is under way: handle it now, turn
// it down with EvtRes_Retry or EvtRes_Discard, or return EvtRes_Delay for later dispatch. The
// port's limits decide for connects and disconnects, the event's behaviour flags for the rest.
unsigned int ThreadCarrierManager::execEventInSync(unsigned short kind, MemoryHolder& event)
{
    ThreadCarrier* destination = isReceiveCarrier(event.getHeaderU64(MemoryHolder::Header_Destination));
    if (!destination)
        return EvtRes_DoNothing;
    const std::uint64_t source = sourceOf(event);

    if (kind == EvtKind_Disconnect)
    {
        // A limit of 2 postpones the disconnect, 0 carries it out now and other values discard it.
        const unsigned int limit = destination->getPort()->getDisconnectionLimitInSync();
        if (limit == 2)
        {
            // The changed command leads a later execEvent() into receive(), which unregisters the
            // client then.
            event.setHeaderU16(MemoryHolder::Header_Command, EvtKind_DelayedDisconnect);
            return EvtRes_Delay;
        }
        if (limit == 0)
            return destination->unregisterCarrier(source, event);
        return EvtRes_Discard;
    }

    if (kind == EvtKind_Connect)
    {
        _ThreadCarrierInfo client;
        const bool known = lookupCarrier(source, client);
        // Having been found as a receiver is not enough: carriers connected as clients are in that
        // map too, and connections are accepted by public ones alone.
        if (std::find(m_publicCarriers.begin(), m_publicCarriers.end(), destination) ==
            m_publicCarriers.end())
        {
            EVTSRV_REPORT(
                "ThreadCarrierManager::execEventInSync:: can't find a sever carrier [ %s -> %s ].\n",
                known ? client.name.c_str() : "", destination->getName());
            return EvtRes_DoNothing;
        }
        const unsigned int limit = destination->getPort()->getConnectionLimitInSync();
        if (limit == 2)
        {
            // Passing the header makes registerCarrier() answer the client with success right away
            // and mark the event as a delayed connect; the port is asked when that event reaches
            // receive().
            destination->registerCarrier(source, event, &event);
            return EvtRes_Delay;
        }
        if (limit == 0)
            return destination->registerCarrier(source, event, nullptr);
        // With limits other than 0 and 2 the client gets EvtRes_Retry as its answer, so its wait
        // ends although nothing was registered.
        const unsigned int result = sendEmptyReturn(destination, source, EvtRes_Retry);
        EVTSRV_REPORT("ThreadCarrierManager::execEventInSync:: can't connect [ %s -> %s ].\n",
                      known ? client.name.c_str() : "", destination->getName());
        return result;
    }

    const unsigned int behave = event.getHeaderU32(MemoryHolder::Header_Behave);
    // Tested before the bypass flag, so discarding wins when both are set. The sender of a
    // synchronous event is waiting and must be told; an asynchronous event can be dropped
    // silently.
    if (behave & EvtBehave_DiscardSync)
    {
        if (kind == EvtKind_SyncEvent)
            return sendEmptyReturn(destination, source, EvtRes_Discard);
        return EvtRes_Discard;
    }
    if (behave & EvtBehave_BypassSync)
        return destination->receive(source, event);
    // Delaying would leave the sender waiting. If threads A and B send to each other
    // synchronously, each is told to retry instead of both standing still; asynchronous events
    // have no waiting sender and can be delayed.
    if (kind == EvtKind_SyncEvent)
        return sendEmptyReturn(destination, source, EvtRes_Retry);
    return EvtRes_Delay;
}

// --- ThreadCarrier ---

ThreadCarrier::ThreadCarrier(ThreadCarrierManager* carrierManager, EventPort* port, const char* name)
    : Carrier(carrierManager, port, name), m_id(nextCarrierId.fetch_add(1))
{
    // From here on other threads can find this carrier by its id.
    ThreadCarrierManager::registerCarrier(this, carrierManager->getMailbox());
}

ThreadCarrier::~ThreadCarrier()
{
    // Stops dispatch to this carrier before its directory entry goes. No event is sent to peers
    // from here.
    threadManager()->removeReceiveCarrier(this);
    ThreadCarrierManager::unregisterCarrier(this);
}

_CarrierKind ThreadCarrier::getCarrierKind()
{
    return m_carrierManager->getCarrierKind();
}

unsigned int ThreadCarrier::makePublic(MemoryHolder*)
{
    return threadManager()->makePublic(this);
}

// Tells every registered client that the server is going, then withdraws the carrier. A failed
// send doesn't stop the loop, so one vanished client can't keep the others from being told.
unsigned int ThreadCarrier::makeLocal(MemoryHolder* payload)
{
    // The list is taken over and left empty before the first send, so the clients no longer count
    // as registered while they are being told.
    const std::vector<_ThreadCarrierInfo> clients = std::move(m_registered);
    m_registered.clear();
    for (const _ThreadCarrierInfo& client : clients)
        threadManager()->sendEvent(this, client, EvtKind_ServerDisconnect, CarrierManager::EvtTyp_Void,
                                   payload, nullptr, EvtBehave_Void);
    return threadManager()->makeLocal(this);
}

unsigned int ThreadCarrier::disconnectRegisteredCarrier(unsigned int index, MemoryHolder* payload)
{
    if (index >= m_registered.size())
        return EvtRes_OutOfIndex;
    // Copied because the erase destroys the element. Later clients move down by one: after
    // removing index 0 of three, the former index 1 is 0. The client stays removed even if the
    // send fails.
    const _ThreadCarrierInfo client = m_registered[index];
    m_registered.erase(m_registered.begin() + index);
    return threadManager()->sendEvent(this, client, EvtKind_ServerDisconnect, CarrierManager::EvtTyp_Void,
                                      payload, nullptr, EvtBehave_Void);
}

unsigned int ThreadCarrier::connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                                    unsigned int)
{
    ThreadCarrierManager* manager = threadManager();
    _ThreadCarrierInfo server;
    if (!manager->getConnectEnableCarrier(serverName, server))
        return EvtRes_ThreadPortError;
    // The connection and the receiving entry are set up before the request goes out, because the
    // server may send as soon as it has accepted, and receive() ignores events from unknown peers.
    m_connected = server;
    manager->addReceiveCarrier(this);
    const unsigned int result =
        manager->sendEvent(this, m_connected, EvtKind_Connect, CarrierManager::EvtTyp_Void, payload,
                           returnHolder, EvtBehave_Void);
    // Undoes that preparation when the request could not be delivered or the answer was a refusal.
    // Without a returnHolder, success means just that the request was queued.
    if (result != EvtRes_Success)
    {
        manager->removeReceiveCarrier(this);
        m_connected = _ThreadCarrierInfo{};
    }
    return result;
}

unsigned int ThreadCarrier::disconnect(MemoryHolder* payload)
{
    if (!isConnected())
        return EvtRes_DoNothing;
    const unsigned int result = threadManager()->sendEvent(
        this, m_connected, EvtKind_Disconnect, CarrierManager::EvtTyp_Void, payload, nullptr, EvtBehave_Void);
    // The connection is given up once the event has been queued; the server's reaction is not
    // awaited.
    if (result == EvtRes_Success)
    {
        m_connected = _ThreadCarrierInfo{};
        threadManager()->removeReceiveCarrier(this);
    }
    return result;
}

unsigned int ThreadCarrier::getRegisteredCarriersSum()
{
    return static_cast<unsigned int>(m_registered.size());
}

const char* ThreadCarrier::getRegisteredCarrierName(unsigned int index)
{
    // The pointer leads into the list and is valid until m_registered changes; an index out of
    // range gives an empty name.
    return index < m_registered.size() ? m_registered[index].name.c_str() : "";
}

const char* ThreadCarrier::getConnectedCarrierName()
{
    return isConnected() ? m_connected.name.c_str() : "";
}

unsigned int ThreadCarrier::sendRegisteredCarrier(unsigned int index, unsigned int type,
                                                  MemoryHolder* payload, MemoryHolder* returnHolder,
                                                  unsigned int behave)
{
    if (index >= m_registered.size())
        return EvtRes_OutOfIndex;
    // A copy, because connects and disconnects handled by execEventInSync() during the wait for
    // the answer can change m_registered.
    const _ThreadCarrierInfo client = m_registered[index];
    return threadManager()->sendEvent(this, client, returnHolder ? EvtKind_SyncEvent : EvtKind_AsyncEvent,
                                      type, payload, returnHolder, behave);
}

unsigned int ThreadCarrier::sendRegisteredCarrierReturn(unsigned int index, unsigned int type,
                                                        MemoryHolder* holder)
{
    if (index >= m_registered.size())
        return EvtRes_OutOfIndex;
    const _ThreadCarrierInfo client = m_registered[index];
    return threadManager()->sendEvent(this, client, EvtKind_Return, type, holder, nullptr, EvtBehave_Void);
}

unsigned int ThreadCarrier::sendConnectedCarrier(unsigned int type, MemoryHolder* payload,
                                                 MemoryHolder* returnHolder, unsigned int behave)
{
    if (!isConnected())
        return EvtRes_ThreadPortError;
    const _ThreadCarrierInfo server = m_connected;
    return threadManager()->sendEvent(this, server, returnHolder ? EvtKind_SyncEvent : EvtKind_AsyncEvent,
                                      type, payload, returnHolder, behave);
}

void ThreadCarrier::flush(int arg)
{
    threadManager()->flush(arg);
}

// Finds a peer by id, the connected server first and then the clients. Null marks a stranger,
// whose events receive() ignores. The pointer is valid until the connection or the list changes.
const ThreadCarrier::_ThreadCarrierInfo* ThreadCarrier::getCarrierInfo(std::uint64_t peer) const
{
    if (isConnected() && m_connected.peer == peer)
        return &m_connected;
    for (const _ThreadCarrierInfo& info : m_registered)
        if (info.peer == peer)
            return &info;
    return nullptr;
}

const char* ThreadCarrier::getCarrierNameFromCarrierInfo(std::uint64_t peer) const
{
    const _ThreadCarrierInfo* info = getCarrierInfo(peer);
    return info ? info->name.c_str() : "";
}

const char* ThreadCarrier::setRegisteredCarrierInfo(const _ThreadCarrierInfo& peer)
{
    // Duplicates are not filtered: a client that connects twice has two entries, and each
    // disconnect removes one. The returned name is valid until the list changes, so the callers
    // copy it.
    m_registered.push_back(peer);
    return m_registered.back().name.c_str();
}

// Registers a client and answers its connect. Without a header the port decides at once; with one
// the client is told success, and the event is marked so that the port is asked later.
unsigned int ThreadCarrier::registerCarrier(std::uint64_t source, MemoryHolder& holder, MemoryHolder* header)
{
    ThreadCarrierManager* manager = threadManager();
    _ThreadCarrierInfo client;
    // A client that has gone again cannot be answered; nothing is registered for it.
    if (!ThreadCarrierManager::lookupCarrier(source, client))
        return EvtRes_DoNothing;

    MemoryHolder answer(kHolderSize);
    unsigned int result = EvtRes_Success;
    if (header)
    {
        header->setHeaderU16(MemoryHolder::Header_Command, EvtKind_DelayedConnect);
    }
    else
    {
        // The client is entered before the port is asked, so the port already sees it among the
        // registered carriers.
        const std::string name = setRegisteredCarrierInfo(client);
        result = m_port->receiveConnection(name.c_str(), &holder, &answer);
        if (result == EvtRes_DenyConnect)
        {
            // Searches from the back to remove the newest entry and keep an earlier connection of
            // the same client. In the list A, B, A, a refused second A is found at index 2, and
            // next().base() turns the reverse iterator into index 2 for the erase.
            auto last =
                std::find_if(m_registered.rbegin(), m_registered.rend(),
                             [source](const _ThreadCarrierInfo& info) { return info.peer == source; });
            if (last != m_registered.rend())
                m_registered.erase(std::next(last).base());
        }
    }
    return manager->sendEvent(this, client, EvtKind_Return, result, &answer, nullptr, EvtBehave_Void);
}

unsigned int ThreadCarrier::unregisterCarrier(std::uint64_t source, MemoryHolder& holder)
{
    auto it = std::find_if(m_registered.begin(), m_registered.end(),
                           [source](const _ThreadCarrierInfo& info) { return info.peer == source; });
    if (it == m_registered.end())
        return EvtRes_DoNothing;
    // Copied because the port may change the list during the call, which would leave a pointer to
    // the name dangling.
    const std::string name = it->name;
    m_port->receiveDisconnection(name.c_str(), &holder);
    // The port may have changed the list meanwhile: remove the first registration of the source.
    it = std::find_if(m_registered.begin(), m_registered.end(),
                      [source](const _ThreadCarrierInfo& info) { return info.peer == source; });
    if (it != m_registered.end())
        m_registered.erase(it);
    return EvtRes_Success;
}

unsigned int ThreadCarrier::receive(std::uint64_t source, MemoryHolder& holder)
{
    // Held in a local because a synchronous event is answered through it even when the port has
    // destroyed this carrier meanwhile.
    ThreadCarrierManager* manager = threadManager();
    const unsigned int type = holder.getHeaderU32(MemoryHolder::Header_Type);
    const unsigned int behave = holder.getHeaderU32(MemoryHolder::Header_Behave);
    // Skips the header so that the port starts reading at the payload.
    holder.seek(MemoryHolder::HeaderSize, 0);

    switch (holder.getHeaderU16(MemoryHolder::Header_Command))
    {
    case EvtKind_DelayedConnect:
    {
        _ThreadCarrierInfo client;
        if (!ThreadCarrierManager::lookupCarrier(source, client))
            return EvtRes_Success;
        const std::string name = setRegisteredCarrierInfo(client);
        MemoryHolder answer(kHolderSize);
        // The client was answered when the connect arrived.
        m_port->receiveConnection(name.c_str(), &holder, &answer);
        return EvtRes_Success;
    }
    case EvtKind_DelayedDisconnect:
        unregisterCarrier(source, holder);
        return EvtRes_Success;
    case EvtKind_ServerDisconnect:
    {
        // A notice from a server this carrier is no longer connected to must not end the present
        // connection.
        if (!isConnected() || m_connected.peer != source)
            return EvtRes_Success;
        const std::string server = m_connected.name;
        m_port->notifyDisconnectionFromServer(server.c_str(), &holder);
        m_connected = _ThreadCarrierInfo{};
        // The connection and the receiving entry are cleared first, because no member may be
        // touched once the port has destroyed the carrier.
        manager->removeReceiveCarrier(this);
        // Destroys this carrier.
        m_port->destroyClientCarrier(this);
        return EvtRes_Success;
    }
    case EvtKind_SyncEvent:
    {
        const _ThreadCarrierInfo* found = getCarrierInfo(source);
        if (!found)
            return EvtRes_Success;
        // The port may drop the peer, or this carrier, while it handles the event.
        const _ThreadCarrierInfo peer = *found;
        const std::uint64_t id = m_id;
        const std::string name = m_name;
        MemoryHolder answer(kHolderSize);
        const unsigned int result = m_port->receive(peer.name.c_str(), type, &holder, &answer, behave);
        // The port can suppress the answer with EvtRes_DiscardReturn; any other result is sent
        // back as the type of the return event. Only local copies are used here, since the carrier
        // may be gone.
        if (result != EvtRes_DiscardReturn)
            manager->send(id, name.c_str(), peer, EvtKind_Return, result, &answer, nullptr, EvtBehave_Void);
        return EvtRes_Success;
    }
    case EvtKind_AsyncEvent:
    {
        const _ThreadCarrierInfo* found = getCarrierInfo(source);
        if (!found)
            return EvtRes_Success;
        // Copied because found points into this carrier's own records, which the port may change
        // while it handles the event.
        const std::string name = found->name;
        return m_port->receive(name.c_str(), type, &holder, nullptr, behave);
    }
    default:
        // A return that nobody waits for.
        return EvtRes_Success;
    }
}

} // namespace EvtSrv

#undef EVTSRV_SOURCE_NAME
