/*
 * Keeps the carrier managers, the registered ports with their carriers, and the events that could
 * not run yet, and drives them all from one select loop. receiveEvent reads ready carriers and
 * executes their events; waitReturnEvent and waitWriteAvailable run the same select while a send
 * is pending and put off what must not run then. Put-off events rest in two queues:
 * m_waitReturnStack, emptied by receiveEvent, and m_suspendStack, emptied by resume once no port
 * is held. A pipe lets exitSelect wake a blocked select. The order of the carrier managers decides
 * which kind connects.
 */
#include "evtsrv/EventPortManager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "evtsrv/Carrier.h"
#include "evtsrv/CgcpCarrier.h"
#include "evtsrv/DirectCarrier.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/FifoCarrier.h"
#include "evtsrv/PortFinder.h"
#include "evtsrv/SocketCarrier.h"
#include "evtsrv/ThreadCarrier.h"

#define EVTSRV_SOURCE_NAME "src/EventPortManager.cpp"
#include "Report.h"

namespace EvtSrv
{

namespace event_port_manager
{

constexpr unsigned int kHolderSize = 992;

void emptySignalHandler(int) {}

// The interrupt signal of carriers that block in system calls gets an empty handler, once per
// process, and only when such a carrier is built: a host program's own SIGUSR1 use is left alone
// otherwise.
void installInterruptHandler()
{
    // The initializer of a function-local static runs once even if several threads build managers
    // at the same time.
    static const bool installed = []
    {
        // The structure starts zeroed, so SA_RESTART is not set: a blocking call hit by the signal
        // returns with EINTR instead of being resumed, which is the point of sending it.
        struct sigaction action
        {
        };
        action.sa_handler = emptySignalHandler;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGUSR1, &action, nullptr) == 0;
    }();
    (void)installed;
}

// Read by sendSignal. It stays false while only kinds that need no signal have been built, and
// then no signal is sent.
bool interruptHandlerInstalled = false;

using CarrierFactory = CarrierManager* (*)(EventPortManager* manager, unsigned int behave);

CarrierManager* makeDirect(EventPortManager* manager, unsigned int)
{
    return new DirectCarrierManager(manager);
}

CarrierManager* makeThread(EventPortManager* manager, unsigned int)
{
    return new ThreadCarrierManager(manager);
}

CarrierManager* makeFifo(EventPortManager* manager, unsigned int)
{
    return new FifoCarrierManager(manager);
}

CarrierManager* makeSocket(EventPortManager* manager, unsigned int behave)
{
    return new SocketCarrierManager(manager, behave);
}

// The broker carrier manager is also the broker port: built last, it reaches the station through
// the kinds built before it.
CarrierManager* makeCgcp(EventPortManager* manager, unsigned int)
{
    return new CgcpCarrierManager(manager);
}

// The carrier kinds in the order in which servers publish and clients look for a way to connect,
// so the cheapest reachable kind wins. A kind is left out when its bit is set in the behaviour word
// or its variable is present in the environment (whatever its value).
struct CarrierKindRow
{
    // One row per carrier kind. needsInterruptSignal makes the constructor install the SIGUSR1
    // handler before the factory runs.
    _CarrierKind kind;
    unsigned int disableBit;
    const char* stopVariable;
    CarrierFactory factory;
    bool needsInterruptSignal;
};

constexpr CarrierKindRow kCarrierKinds[] = {
    {CarrierKind_Direct, ConBehave_DisableSameAddressArea, "EVTSRV_STOP_DIRECT", makeDirect, false},
    {CarrierKind_Thread, ConBehave_DisableOtherThread, "EVTSRV_STOP_THREAD", makeThread, true},
    {CarrierKind_Fifo, ConBehave_DisableOtherProcess, "EVTSRV_STOP_FIFO", makeFifo, true},
    {CarrierKind_Socket, ConBehave_DisableOverNetwork, "EVTSRV_STOP_SOCKET", makeSocket, true},
    {CarrierKind_Cgcp, ConBehave_DisableCgcp, "EVTSRV_STOP_CGCP", makeCgcp, true},
};

// An absent variable leaves the built-in default. Text that isn't a number becomes 0 through atoi,
// which for the retry limits still means one attempt.
void readSetting(const char* variable, int& value)
{
    if (const char* text = std::getenv(variable))
        value = std::atoi(text);
}

// Cut to 32 bits, so the value wraps about every 71 minutes. Only differences are useful, and they
// stay right across one wrap when taken as unsigned: from 4294967290 to 10 gives 16.
unsigned int nowMicroseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<unsigned int>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

} // namespace event_port_manager
using event_port_manager::CarrierKindRow;
using event_port_manager::installInterruptHandler;
using event_port_manager::interruptHandlerInstalled;
using event_port_manager::kCarrierKinds;
using event_port_manager::nowMicroseconds;
using event_port_manager::readSetting;

EventPortManager::EventPortManager(unsigned int behave)
    : m_defaultPayload(event_port_manager::kHolderSize), m_defaultReturn(event_port_manager::kHolderSize),
      m_dispatchHolder(event_port_manager::kHolderSize), m_waitHolder(event_port_manager::kHolderSize)
{
    readSetting("EVTSRV_CONNECT_RETRY_TIMES", m_connectRetryTimes);
    readSetting("EVTSRV_CONNECT_RETRY_SLEEP_TIME", m_connectRetrySleepTime);
    readSetting("EVTSRV_SEND_SYNC_RETRY_TIMES", m_sendSyncRetryTimes);
    readSetting("EVTSRV_SYNC_TIME_OUT_TIME", m_syncTimeOutTime);
    readSetting("EVTSRV_DISPATCH_EVENT_COUNT", m_dispatchEventCount);

    char host[32];
    if (gethostname(host, sizeof host) == 0)
    {
        // A name that fills the buffer is not terminated by the system.
        host[sizeof host - 1] = '\0';
        m_identity = host;
        m_identity += '-';
    }
    // The identity is host, process id and a dash, such as "box-412-". createClientCarrier appends
    // a counter to it, giving "box-412-0", "box-412-1" and so on; without a host name it starts
    // with the process id.
    m_identity += std::to_string(getpid());
    m_identity += '-';

    if (pipe(m_pipe) != 0)
    {
        JSTD::JDebug::dumpError("!!! EventPortManager:EventPortManager) pid = %d pipe error = %s.\n",
                                static_cast<int>(getpid()), std::strerror(errno));
        // With both ends at -1 the manager still works, but exitSelect can't wake a select;
        // startSelect and finishSelect skip the pipe.
        m_pipe[0] = m_pipe[1] = -1;
    }
    else
    {
        for (int fd : m_pipe)
        {
            // Non-blocking matters at both ends: finishSelect reads until nothing is left, and
            // exitSelect must not hang on a full pipe. Close-on-exec keeps the descriptors out of
            // programs this process starts.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }

    // Each manager is added before the next factory runs, so a later kind can already use the
    // earlier ones. The table order becomes the order of m_carrierManagers and with it the order
    // of preference in createClientCarrier.
    for (const CarrierKindRow& row : kCarrierKinds)
    {
        if ((behave & row.disableBit) || std::getenv(row.stopVariable) || !row.factory)
            continue;
        if (row.needsInterruptSignal)
        {
            installInterruptHandler();
            interruptHandlerInstalled = true;
        }
        addCarrierManager(row.factory(this, behave));
    }
}

// The order matters. Stacked events are thrown away unexecuted, then ports finish while their
// carrier managers still exist to disconnect through, then the managers are deleted, and the pipe
// is closed last.
EventPortManager::~EventPortManager()
{
    const int pid = static_cast<int>(getpid());
    while (!m_waitReturnStack.empty())
    {
        delete m_waitReturnStack.front();
        m_waitReturnStack.pop_front();
        JSTD::JDebug::dumpError(
            "!!! EventPortManager:~EventPortManager) pid = %d left a wait return stack event.\n", pid);
    }
    while (!m_suspendStack.empty())
    {
        delete m_suspendStack.front();
        m_suspendStack.pop_front();
        JSTD::JDebug::dumpError(
            "!!! EventPortManager:~EventPortManager) pid = %d left a suspend stack event.\n", pid);
    }
    while (!m_ports.empty())
    {
        EventPort* port = m_ports.front().port;
        // finish disconnects the port but doesn't delete it; the port object belongs to someone
        // else. The removal that follows makes sure the loop moves on even if finish returned
        // early.
        port->finish();
        // A port registered twice (a root serving in process) keeps its second entry after finish.
        m_ports.remove_if([port](const _EventPortInfo& info) { return info.port == port; });
    }
    for (_CarrierManagerInfo& info : m_carrierManagers)
        delete info.carrierManager;
    m_carrierManagers.clear();
    for (int fd : m_pipe)
        if (fd >= 0)
            close(fd);
}

// --- carrier managers ---

void EventPortManager::addCarrierManager(CarrierManager* carrierManager)
{
    if (carrierManager)
        m_carrierManagers.push_back({carrierManager});
}

// Forgets the manager without deleting it. The flag tells a running receiveEvent that its iterator
// may point at the erased entry, so it starts again from the front.
void EventPortManager::removeCarrierManager(CarrierManager* carrierManager)
{
    auto it = std::find_if(m_carrierManagers.begin(), m_carrierManagers.end(),
                           [carrierManager](const _CarrierManagerInfo& info)
                           { return info.carrierManager == carrierManager; });
    if (it != m_carrierManagers.end())
        m_carrierManagers.erase(it);
    m_carrierManagersChanged = true;
}

unsigned int EventPortManager::getCarrierManagerSum() const
{
    return static_cast<unsigned int>(m_carrierManagers.size());
}

EventPortManager::CarrierManagerIterator EventPortManager::beginCarrierManagerIterator()
{
    return m_carrierManagers.begin();
}

CarrierManager* EventPortManager::getCarrierManager(_CarrierKind kind) const
{
    for (const _CarrierManagerInfo& info : m_carrierManagers)
        if (info.carrierManager->getCarrierKind() == kind)
            return info.carrierManager;
    return nullptr;
}

// Offered to the managers in order; the first that accepts the address ends the search.
void EventPortManager::addServerAddress(const char* name, char* address, unsigned short port)
{
    for (_CarrierManagerInfo& info : m_carrierManagers)
        if (info.carrierManager->addAddress(name, address, port))
            return;
}

// --- ports and their carriers ---

EventPortManager::_EventPortInfo* EventPortManager::findFirstEntry(EventPort* port)
{
    // A port may have several entries. Carriers and names are kept on the first one only, so all
    // bookkeeping must go through this lookup.
    for (_EventPortInfo& info : m_ports)
        if (info.port == port)
            return &info;
    return nullptr;
}

void EventPortManager::addPort(EventPort* port, const char* name)
{
    // Duplicates are not checked: each call adds an entry, and each needs its own removePort.
    m_ports.push_back({port, {}, name ? name : ""});
}

void EventPortManager::removePort(EventPort* port)
{
    auto it = std::find_if(m_ports.begin(), m_ports.end(),
                           [port](const _EventPortInfo& info) { return info.port == port; });
    if (it != m_ports.end())
        m_ports.erase(it);
}

void EventPortManager::registerPortInfo(EventPort* port, Carrier* carrier, const char* name)
{
    if (_EventPortInfo* info = findFirstEntry(port))
    {
        info->carriers.push_back(carrier);
        // The entry keeps one name, the latest: the public name after createServerCarrier, the
        // server's name after createClientCarrier. getServerOrClientPort therefore finds a port by
        // either sort of name.
        info->name = name ? name : "";
    }
}

void EventPortManager::unregisterPortInfo(EventPort* port)
{
    removePort(port);
}

// Makes the carrier for the kind at the iterator and moves the iterator on, also when no carrier
// came of it. The caller repeats the call until it gets null, as EventPort::makePublic does.
Carrier* EventPortManager::createServerCarrier(CarrierManagerIterator& iterator, EventPort* port,
                                               const char* name)
{
    if (iterator == m_carrierManagers.end())
        return nullptr;
    Carrier* carrier = iterator->carrierManager->createCarrier(port, name);
    if (carrier)
        registerPortInfo(port, carrier, name);
    ++iterator;
    return carrier;
}

Carrier* EventPortManager::createClientCarrier(EventPort* port, const char* serverName,
                                               const char* clientName, unsigned int behave)
{
    if (!clientName)
    {
        // Each string is allocated on its own, so its text keeps its address when m_madeUpNames
        // grows, and it lives as long as the list holds it. A retry with a null clientName calls
        // this again and uses up another number.
        auto madeUp = std::make_unique<std::string>(m_identity + std::to_string(m_clientNameCounter++));
        clientName = madeUp->c_str();
        m_madeUpNames.push_back(std::move(madeUp));
    }
    for (_CarrierManagerInfo& info : m_carrierManagers)
    {
        // The first kind that can reach the server decides. If its createCarrier then returns
        // null, the later kinds are not tried and the caller has to retry.
        if (!info.carrierManager->canConnectCarrier(serverName, behave))
            continue;
        Carrier* carrier = info.carrierManager->createCarrier(port, clientName);
        if (carrier)
            registerPortInfo(port, carrier, serverName);
        return carrier;
    }
    return nullptr;
}

void EventPortManager::destroyServerCarrier(EventPort* port, Carrier* carrier)
{
    destroyClientCarrier(port, carrier);
}

// Unlists the carrier and deletes it. The deletion happens even when the port has no entry any
// more, so the pointer is dead after the call in every case.
void EventPortManager::destroyClientCarrier(EventPort* port, Carrier* carrier)
{
    if (_EventPortInfo* info = findFirstEntry(port))
    {
        auto it = std::find(info->carriers.begin(), info->carriers.end(), carrier);
        if (it != info->carriers.end())
            info->carriers.erase(it);
    }
    delete carrier;
}

EventPort* EventPortManager::getServerOrClientPort(const char* name)
{
    // A null name is looked up as an empty one and so finds the first port that has not been named
    // yet.
    const char* wanted = name ? name : "";
    for (_EventPortInfo& info : m_ports)
        if (info.name == wanted)
            return info.port;
    return nullptr;
}

// --- holding and stacked events ---

void EventPortManager::suspend(EventPort* caller)
{
    if (m_suspendCount < 0xFF)
        ++m_suspendCount;
    for (_EventPortInfo& info : m_ports)
        if (info.port != caller && info.port->isSuspendable())
            info.port->holdReceive();
}

void EventPortManager::resume()
{
    if (m_suspendCount > 0)
        --m_suspendCount;
    // Releases every port, not only those suspend held; a count already at zero stays there.
    for (_EventPortInfo& info : m_ports)
        info.port->releaseReceive();
    // Nested suspends or a port's own hold may leave a count above zero. The stacked events then
    // wait for a later resume, since running them now could get EvtRes_Suspend again and lose
    // them.
    for (_EventPortInfo& info : m_ports)
        if (info.port->getHoldCount() > 0)
            return;
    executeSuspendEvent();
}

void EventPortManager::stackSuspendEvent(const MemoryHolder& event, CarrierManager* executor)
{
    m_suspendStack.push_back(new StackEvent{event, executor});
}

void EventPortManager::stackWaitReturnEvent(const MemoryHolder& event, CarrierManager* executor)
{
    m_waitReturnStack.push_back(new StackEvent{event, executor});
}

unsigned int EventPortManager::executeSuspendEvent()
{
    while (!m_suspendStack.empty())
    {
        StackEvent* stacked = m_suspendStack.front();
        // The entry is taken out before it runs. Its handler may come back here through resume and
        // must not meet the same event again.
        m_suspendStack.pop_front();
        const unsigned int code = stacked->executor->execEvent(stacked->event);
        if (code == EvtRes_Suspend)
            JSTD::JDebug::dumpError(
                "!!! EventPortManager:executeSuspendEvent) pid = %d can't execute while suspend.\n",
                static_cast<int>(getpid()));
        // An event that is refused again is reported and dropped. Putting it back would keep this
        // loop from ending while a port is held.
        delete stacked;
    }
    return EvtRes_Success;
}

unsigned int EventPortManager::executeWaitReturnEvent()
{
    while (!m_waitReturnStack.empty())
    {
        StackEvent* stacked = m_waitReturnStack.front();
        m_waitReturnStack.pop_front();
        const unsigned int code = stacked->executor->execEvent(stacked->event);
        if (code == EvtRes_Suspend)
            m_suspendStack.push_back(stacked);
        else
            delete stacked;
    }
    return EvtRes_Success;
}

// --- dispatch and waits ---

int EventPortManager::buildReadSet(fd_set& readSet)
{
    // select overwrites the set it is given, so it is built anew before each wait. Each call also
    // marks the manager as being in select, and finishSelect has to clear that mark afterwards.
    FD_ZERO(&readSet);
    int maxFd = -1;
    for (_CarrierManagerInfo& info : m_carrierManagers)
        maxFd = std::max(maxFd, info.carrierManager->preSelect(readSet));
    startSelect(readSet, maxFd);
    return maxFd;
}

void EventPortManager::startSelect(fd_set& readSet, int& maxFd)
{
    if (m_pipe[0] >= 0)
    {
        FD_SET(m_pipe[0], &readSet);
        maxFd = std::max(maxFd, m_pipe[0]);
    }
    // Set while the set is being prepared, before select blocks. A wake-up in that gap isn't lost:
    // the byte stays in the pipe and select returns at once.
    m_inSelect = true;
}

void EventPortManager::finishSelect(fd_set& readSet, bool ready)
{
    m_inSelect = false;
    if (!ready || m_pipe[0] < 0 || !FD_ISSET(m_pipe[0], &readSet))
        return;
    JSTD::JDebug::dumpError("!!! EventPortManager:finishSelect) pid = %d ", static_cast<int>(getpid()));
    char data[16];
    for (;;)
    {
        const ssize_t n = read(m_pipe[0], data, sizeof data);
        if (n < 0)
        {
            JSTD::JDebug::dumpError("read select exit data error = %s.\n", std::strerror(errno));
            break;
        }
        // A short read means the pipe is empty. After exactly 16 bytes the loop reads once more,
        // and the non-blocking pipe then ends it with an error that is only logged.
        if (n < static_cast<ssize_t>(sizeof data))
            break;
    }
}

void EventPortManager::exitSelect()
{
    const char zero = 0;
    const ssize_t n = m_pipe[1] >= 0 ? write(m_pipe[1], &zero, 1) : -1;
    if (n == 1)
        return;
    // Saved before the first dumpError, which may itself change errno.
    const int error = m_pipe[1] >= 0 ? errno : EBADF;
    JSTD::JDebug::dumpError("!!! EventPortManager:exitSelect) pid = %d ", static_cast<int>(getpid()));
    if (n < 0)
        JSTD::JDebug::dumpError("write select exit data error = %s.\n", std::strerror(error));
    else
        JSTD::JDebug::dumpError("can't write select exit data.\n");
}

void EventPortManager::cancelSelect()
{
    // Writes only when a select is under way; otherwise the byte would stay behind and wake the
    // next wait for nothing.
    if (m_inSelect)
        exitSelect();
}

void EventPortManager::sendSignal(pthread_t thread)
{
    // Without the empty handler the signal would end the process.
    if (interruptHandlerInstalled)
        pthread_kill(thread, SIGUSR1);
}

void EventPortManager::preSendEvent(bool) {}
void EventPortManager::postSendEvent(bool) {}

// Handles events for up to timeout milliseconds. The caller must hold mutex; it is released only
// around select, so handlers run with it locked and other threads get in while this one waits.
void EventPortManager::receiveEvent(int timeout)
{
    const unsigned int start = nowMicroseconds();
    const long long limit = static_cast<long long>(timeout) * 1000;
    int executed = 0;
    for (;;)
    {
        // Events put off during a wait for an answer are older than anything still unread, so they
        // go first. Nothing on the descriptors would announce them, and select could sleep while
        // they lie there.
        executeWaitReturnEvent();
        const long long elapsed = static_cast<unsigned int>(nowMicroseconds() - start);
        // Once the time is used up this stays at zero, so select only polls: events that are
        // already there are still handled, and the first empty poll ends the call.
        const long long remaining = std::max(0LL, limit - elapsed);
        fd_set readSet;
        const int maxFd = buildReadSet(readSet);
        timeval tv{static_cast<time_t>(remaining / 1000000), static_cast<suseconds_t>(remaining % 1000000)};
        mutex.unlock();
        const int ready = select(maxFd + 1, &readSet, nullptr, nullptr, &tv);
        mutex.lock();
        finishSelect(readSet, ready > 0);
        // A timeout and an error end the call alike, so an interrupting signal also brings the
        // thread back to its caller.
        if (ready <= 0)
            return;

        m_carrierManagersChanged = false;
        auto it = m_carrierManagers.begin();
        while (it != m_carrierManagers.end())
        {
            CarrierManager* carrierManager = it->carrierManager;
            const int fd = carrierManager->postSelect(readSet);
            if (fd == CarrierManager::Fd_Void)
            {
                ++it;
                continue;
            }
            bool restart = false;
            for (;;)
            {
                executeWaitReturnEvent();
                m_dispatchHolder.clear();
                if (carrierManager->readEvent(fd, m_dispatchHolder) != EvtRes_Success)
                    break;
                if (carrierManager->execEvent(m_dispatchHolder) == EvtRes_Suspend)
                    stackSuspendEvent(m_dispatchHolder, carrierManager);
                // Tested after execution and before counting. With a limit of 10, the twelfth
                // event finds executed at 11 and returns, so a steady stream of events can't keep
                // the caller here for ever.
                if (executed > m_dispatchEventCount)
                {
                    JSTD::JDebug::dumpError(
                        "EventPortManager::receiveEvent) pthread_id = %d read events over %d.\n",
                        static_cast<int>(pthread_self()), m_dispatchEventCount);
                    return;
                }
                if (m_stop)
                    return;
                ++executed;
                if (m_carrierManagersChanged)
                {
                    m_carrierManagersChanged = false;
                    // The handler removed a carrier manager, so neither the iterator nor
                    // carrierManager may be used again. The walk starts over with the same read
                    // set.
                    restart = true;
                    break;
                }
                if (!carrierManager->canReadMultipleEvent())
                    break;
            }
            if (restart)
                it = m_carrierManagers.begin();
            else
                ++it;
        }
    }
}

// Shared by the two waits. With stackAll every event is queued unexecuted, and waitResult and
// answer may be null; without it the first Return event is handed back and ends the walk, and
// other events are executed on the spot.
void EventPortManager::readReadyCarriers(fd_set& readSet, MemoryHolder& holder, unsigned int* waitResult,
                                         MemoryHolder* answer, bool stackAll, unsigned int& lastReadFailure)
{
    for (_CarrierManagerInfo& info : m_carrierManagers)
    {
        CarrierManager* carrierManager = info.carrierManager;
        const int fd = carrierManager->postSelect(readSet);
        if (fd == CarrierManager::Fd_Void)
            continue;
        for (;;)
        {
            holder.clear();
            const unsigned int code = carrierManager->readEvent(fd, holder);
            if (code != EvtRes_Success)
            {
                lastReadFailure = code;
                break;
            }
            const unsigned short command = holder.getHeaderU16(MemoryHolder::Header_Command);
            if (stackAll)
            {
                stackWaitReturnEvent(holder, carrierManager);
            }
            else if (command == MemoryHolder::Command_Return)
            {
                *waitResult = holder.getHeaderU32(MemoryHolder::Header_Type);
                *answer = holder;
                return;
            }
            else
            {
                const unsigned int answerCode = carrierManager->execEventInSync(command, holder);
                // What can't run during the wait is queued for receiveEvent, which executes it
                // after the synchronous call is over.
                if (answerCode == EvtRes_Delay || answerCode == EvtRes_Suspend)
                    stackWaitReturnEvent(holder, carrierManager);
            }
            if (!carrierManager->canReadMultipleEvent())
                break;
        }
    }
}

// Blocks until a Return event arrives and gives back the value in its type field. Unlike
// receiveEvent it does not release mutex around select.
unsigned int EventPortManager::waitReturnEvent(MemoryHolder& answer)
{
    using Clock = std::chrono::steady_clock;
    const bool hasDeadline = m_syncTimeOutTime >= 0;
    // The deadline is fixed once, so unrelated events can't extend it. With 3000 ms allowed and
    // 1500 spent, the next select gets 1 s and 500000 µs. A negative setting waits without limit.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(hasDeadline ? m_syncTimeOutTime : 0);
    for (;;)
    {
        fd_set readSet;
        const int maxFd = buildReadSet(readSet);
        timeval tv{};
        if (hasDeadline)
        {
            const auto left = std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count());
            tv.tv_sec = static_cast<time_t>(left / 1000000);
            tv.tv_usec = static_cast<suseconds_t>(left % 1000000);
        }
        const int ready = select(maxFd + 1, &readSet, nullptr, nullptr, hasDeadline ? &tv : nullptr);
        finishSelect(readSet, ready > 0);
        if (ready == 0)
            return EvtRes_TimeOut;
        if (ready < 0)
        {
            // A select that keeps failing must not turn a bounded wait into an endless one.
            if (hasDeadline && Clock::now() >= deadline)
                return EvtRes_TimeOut;
            continue;
        }
        unsigned int result = EvtRes_Void;
        unsigned int lastReadFailure = EvtRes_Success;
        readReadyCarriers(readSet, m_waitHolder, &result, &answer, false, lastReadFailure);
        // EvtRes_Void stands for "no answer yet": the events just read were something else, and
        // the wait goes on for the time left.
        if (result != EvtRes_Void)
        {
            answer.seek(MemoryHolder::HeaderSize, 0);
            return result;
        }
    }
}

// Waits without a time limit until fd can be written. Incoming events are read and queued
// meanwhile but not executed, so no handler runs in the middle of a write, while peers blocked on
// sending to this process can go on.
unsigned int EventPortManager::waitWriteAvailable(int fd)
{
    unsigned int lastReadFailure = EvtRes_Success;
    // A holder of its own leaves m_waitHolder untouched for waitReturnEvent.
    MemoryHolder holder(event_port_manager::kHolderSize);
    for (;;)
    {
        fd_set readSet;
        fd_set writeSet;
        int ready;
        do
        {
            int maxFd = buildReadSet(readSet);
            FD_ZERO(&writeSet);
            FD_SET(fd, &writeSet);
            maxFd = std::max(maxFd, fd);
            // A failed select leaves the sets undefined, so both are rebuilt before the next try.
            ready = select(maxFd + 1, &readSet, &writeSet, nullptr, nullptr);
        } while (ready < 0);
        finishSelect(readSet, ready > 0);
        if (FD_ISSET(fd, &writeSet))
        {
            JSTD::JDebug::dumpError("!!! EventPortManager::waitWriteAvailable) pid = %d write ok!\n",
                                    static_cast<int>(getpid()));
            return lastReadFailure;
        }
        readReadyCarriers(readSet, holder, nullptr, nullptr, true, lastReadFailure);
    }
}

void EventPortManager::finishActiveTerm(int elapsed)
{
    for (_CarrierManagerInfo& info : m_carrierManagers)
        info.carrierManager->flush(elapsed);
    // The ports are copied out first, because a port's handler may add or remove entries in
    // m_ports and upset a direct walk.
    const std::vector<EventPort*> ports = [this]
    {
        std::vector<EventPort*> list;
        for (_EventPortInfo& info : m_ports)
            list.push_back(info.port);
        return list;
    }();
    for (EventPort* port : ports)
        port->finishActiveTerm(elapsed);
}

// --- port finder ---

void EventPortManager::setPortFinder(PortFinder* finder)
{
    // The finder is only pointed to, not owned, so it has to be cleared before it is destroyed.
    m_portFinder = finder;
}

void EventPortManager::clearPortFinder(PortFinder* finder)
{
    // Clears only the finder that is set now, so an older one that leaves late doesn't take its
    // successor away.
    if (m_portFinder == finder)
        m_portFinder = nullptr;
}

PortFinder* EventPortManager::getPortFinder(_CarrierKind kind)
{
    // There is one finder at a time, and it is handed out only to the carrier kind it serves;
    // other kinds get null.
    return m_portFinder && m_portFinder->getCarrierKind() == kind ? m_portFinder : nullptr;
}

} // namespace EvtSrv

#undef EVTSRV_SOURCE_NAME
