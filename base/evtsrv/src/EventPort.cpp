/*
 * Implements a port that publishes itself to clients, connects to servers and passes events both
 * ways through carriers obtained from the manager. m_carriers mixes server-side and client-side
 * carriers, told apart only by whether they have a connected name, and port indexes are worked out
 * by walking that list. Sends pass through sendOneServer or sendOneClient to a carrier; arriving
 * events pass through receive, which checks the hold count before receiveMain. Handlers may change
 * the list during a call, so several loops walk a snapshot. The port must leave the manager, by
 * finish or by destruction, before it is gone.
 */
#include "evtsrv/EventPort.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "evtsrv/Carrier.h"
#include "evtsrv/EventPortManager.h"

#define EVTSRV_SOURCE_NAME "src/EventPort.cpp"
#include "Report.h"

namespace EvtSrv
{

namespace event_port
{

// The fixed pause between two connection attempts (the manager's connect-retry sleep): the carrier to
// connect to may not exist yet, and nothing announces when it comes, so there is no event to wait for.
void sleepMilliseconds(int ms)
{
    // A retry sleep time of zero or less means the next attempt follows at once.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A carrier with an empty connected name is taken to be on the server side; one that names a
// server is on the client side. The name is read without a null check, so the carrier must return
// a real string. The index and disconnect methods all rest on this test.
bool isServerCarrier(Carrier* carrier)
{
    return carrier->getConnectedCarrierName()[0] == '\0';
}

// A null name compares equal to an empty one, so callers can pass optional names without checking
// them first.
bool sameName(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// A null payload means "no payload": the shared default holder is emptied first (clearing un-shares
// it from any event still stacked with it).
MemoryHolder* payloadOrDefault(EventPortManager* manager, MemoryHolder* payload)
{
    if (payload)
        return payload;
    MemoryHolder* holder = manager->getDefaultPayloadHolder();
    holder->clear();
    return holder;
}

} // namespace event_port
using event_port::isServerCarrier;
using event_port::payloadOrDefault;
using event_port::sameName;
using event_port::sleepMilliseconds;

// The port enters the manager's list with an empty name; registerPortInfo fills the name in when a
// carrier is created. Without a manager the port can be built, but makePublic and connect return
// failures.
EventPort::EventPort(EventPortManager* manager) : m_manager(manager)
{
    if (m_manager)
        m_manager->addPort(this, "");
}

EventPort::~EventPort()
{
    if (m_manager)
    {
        // Derived parts are already destroyed here, so virtual handlers called during this
        // teardown are the base versions. A derived class that needs its own handlers to run must
        // have finish called before destruction; m_manager is then null and this block is skipped.
        disconnectServers(nullptr, nullptr);
        makeLocal(nullptr);
        leaveManager();
    }
    m_carriers.clear();
}

// Takes the port out of service while the object is still whole: servers first, then its own
// clients, then the manager's list. A second call returns at once because leaveManager has cleared
// m_manager. The manager's destructor calls this for ports still registered.
void EventPort::finish()
{
    if (!m_manager)
        return;
    disconnect(nullptr, nullptr);
    makeLocal(nullptr);
    leaveManager();
}

void EventPort::leaveManager()
{
    // A port that registered itself a second time (a root serving in process) must not leave an
    // entry behind that points at it once it is gone.
    for (;;)
    {
        // removePort erases one entry per call, so the list is looked at again each round. With
        // two entries for this port, two rounds remove them and the third finds none and ends the
        // loop.
        const auto& ports = m_manager->getPorts();
        if (std::none_of(ports.begin(), ports.end(), [this](const auto& info) { return info.port == this; }))
            break;
        m_manager->removePort(this);
    }
    // From here on a null m_manager marks the port as finished. The other methods test it before
    // they use the manager, so this must come after the last use above.
    m_manager = nullptr;
}

// --- defaults of the virtual interface ---

unsigned int EventPort::getConnectionLimitInSync()
{
    return 1;
}
unsigned int EventPort::getDisconnectionLimitInSync()
{
    return 2;
}
const char* EventPort::getServerPortName()
{
    return "";
}

unsigned int EventPort::receiveMain(const char*, unsigned int, MemoryHolder*, MemoryHolder*)
{
    return EvtRes_Success;
}

// By default every client is accepted; an override decides otherwise through its return code. The
// debug record is only sent while a debug carrier is counted.
unsigned int EventPort::receiveConnection(const char* clientName, MemoryHolder*, MemoryHolder*)
{
    if (m_debugCount > 0)
        sendNameRecord(EvtTyp_Debug_RegisteredPort, clientName, CarrierKind_Direct);
    return EvtRes_Success;
}

void EventPort::receiveDisconnection(const char* clientName, MemoryHolder*)
{
    if (m_debugCount > 0)
        sendNameRecord(EvtTyp_Debug_UnregisteredPort, clientName, CarrierKind_Direct);
}

void EventPort::notifyConnectCarrierKind(_CarrierKind) {}

void EventPort::notifyDisconnectionFromServer(const char* serverName, MemoryHolder*)
{
    if (m_debugCount > 0)
        sendNameRecord(EvtTyp_Debug_DisconnectedClientPort, serverName, CarrierKind_Direct);
}

void EventPort::finishActiveTerm(int) {}

// --- server side ---

unsigned int EventPort::makePublic(const char* name, MemoryHolder* payload)
{
    // A null name falls back on the virtual getServerPortName(), whose default is empty, so a port
    // that does not override it has to be given a name. An empty name is refused before any
    // carrier is created.
    const char* serverName = name ? name : getServerPortName();
    if (!serverName || serverName[0] == '\0')
        return EvtRes_InvalidName;
    if (!m_manager)
        return EvtRes_UnknownError;
    unsigned int result = EvtRes_Success;
    // Publishes once per carrier kind, in the manager's order. createServerCarrier advances the
    // iterator itself, and the loop ends on the first null, which means either the end of the
    // kinds or a kind that made no carrier.
    EventPortManager::CarrierManagerIterator it = m_manager->beginCarrierManagerIterator();
    while (Carrier* carrier = m_manager->createServerCarrier(it, this, serverName))
    {
        // The carrier is listed before it is published, so one whose makePublic fails stays in
        // m_carriers and is later removed by makeLocal like the others. A failure does not stop
        // the remaining kinds; the last failure code is returned.
        m_carriers.push_back(carrier);
        const unsigned int code = carrier->makePublic(payload);
        if (EvtRes_IsFailure(code))
            result = code;
    }
    return result;
}

unsigned int EventPort::makeLocal(MemoryHolder* payload)
{
    if (!m_manager)
        return EvtRes_Success;
    MemoryHolder* holder = payload ? payload : m_manager->getDefaultPayloadHolder();
    unsigned int result = EvtRes_Success;
    // Dropping clients runs their ports' handlers, which may change this list: walk a snapshot.
    const std::vector<Carrier*> snapshot = m_carriers;
    for (Carrier* carrier : snapshot)
    {
        // The membership test has to come first: a handler may have destroyed the carrier since
        // the snapshot was taken, and isServerCarrier would then read freed memory. The find only
        // compares pointers. Client-side carriers are left for disconnectServers.
        if (std::find(m_carriers.begin(), m_carriers.end(), carrier) == m_carriers.end() ||
            !isServerCarrier(carrier))
            continue;
        const unsigned int code = carrier->makeLocal(holder);
        if (EvtRes_IsFailure(code))
            result = code;
        // The pointer leaves m_carriers before the manager deletes the carrier, so nothing that
        // runs during the deletion can find it in the list.
        removeCarrier(carrier);
        m_manager->destroyServerCarrier(this, carrier);
    }
    return result;
}

// Drops the named client, or every client when clientName is null. It only ends registrations; the
// server carriers stay published, unlike in makeLocal.
unsigned int EventPort::disconnectClient(const char* clientName, MemoryHolder* payload)
{
    if (!m_manager)
        return EvtRes_Success;
    MemoryHolder* holder = payload ? payload : m_manager->getDefaultPayloadHolder();
    unsigned int result = EvtRes_Success;
    const std::vector<Carrier*> snapshot = m_carriers;
    for (Carrier* carrier : snapshot)
    {
        if (std::find(m_carriers.begin(), m_carriers.end(), carrier) == m_carriers.end())
            continue;
        // Counts down so that removing entry i leaves the lower indexes in place: with three
        // clients the order is 2, 1, 0. A handler may drop further clients meanwhile, so the index
        // is checked again; if only one is left when i is 1, that round is skipped and i = 0
        // follows.
        for (unsigned int i = carrier->getRegisteredCarriersSum(); i-- > 0;)
        {
            if (i >= carrier->getRegisteredCarriersSum())
                continue;
            if (clientName && !sameName(carrier->getRegisteredCarrierName(i), clientName))
                continue;
            const unsigned int code = carrier->disconnectRegisteredCarrier(i, holder);
            if (EvtRes_IsFailure(code))
                result = code;
            // One match per carrier is enough, but the outer loop goes on, since the same name may
            // be registered with a carrier of another kind.
            if (clientName)
                break;
        }
    }
    return result;
}

// --- client side ---

unsigned int EventPort::connect(const char* serverName, const char* clientName, MemoryHolder* payload,
                                MemoryHolder* returnHolder, unsigned int behave)
{
    const char* name = serverName ? serverName : getServerPortName();
    if (!name || name[0] == '\0')
        return EvtRes_InvalidName;
    if (!m_manager)
        return EvtRes_CanNotConnect;
    // One connection per server name. Server-side carriers have an empty connected name and name
    // is not empty here, so they can't match.
    for (Carrier* carrier : m_carriers)
    {
        if (sameName(carrier->getConnectedCarrierName(), name))
        {
            EVTSRV_REPORT("EventPort::connect:: already connected to [%s].\n", name);
            return EvtRes_AlreadyConnected;
        }
    }

    const int retryTimes = m_manager->getConnectRetryTimes();
    const int retrySleep = m_manager->getConnectRetrySleepTime();
    // One counter covers both phases, finding a carrier and connecting it. With retryTimes = 3, a
    // carrier obtained on attempt 2 leaves one more connect after the first one fails; the failure
    // on attempt 3 is returned. A limit of zero or less still gives one attempt.
    int attempt = 1;
    Carrier* carrier = m_manager->createClientCarrier(this, name, clientName, behave);
    while (!carrier)
    {
        // The pause comes before the limit is tested, so the last unsuccessful search also sleeps
        // once before EvtRes_CanNotConnect is returned.
        sleepMilliseconds(retrySleep);
        if (attempt >= retryTimes)
        {
            EVTSRV_REPORT("EventPort::connect:: can't get a server from [%s] to [%s].\n",
                          clientName ? clientName : "", name);
            return EvtRes_CanNotConnect;
        }
        ++attempt;
        carrier = m_manager->createClientCarrier(this, name, clientName, behave);
    }

    // Told as soon as a carrier is chosen and before connecting, so an override may hear of a kind
    // whose connection then fails.
    notifyConnectCarrierKind(carrier->getCarrierKind());

    MemoryHolder* holder = payloadOrDefault(m_manager, payload);
    MemoryHolder* answer = returnHolder;
    if (!answer)
    {
        answer = m_manager->getDefaultReturnHolder();
        answer->clear();
    }
    unsigned int code = carrier->connect(name, holder, answer, behave);
    // Any code other than success is retried, a refusal by the server included. The same carrier
    // and holders are used again; the search for a carrier is not repeated.
    while (code != EvtRes_Success)
    {
        if (attempt >= retryTimes)
        {
            EVTSRV_REPORT("EventPort::connect:: can't connect to [%s] - %s(%d).\n", name,
                          cvn_get_result_message(code), static_cast<int>(code));
            // The carrier was never put into m_carriers, so only the manager has to forget and
            // delete it.
            m_manager->destroyClientCarrier(this, carrier);
            return code;
        }
        sleepMilliseconds(retrySleep);
        ++attempt;
        code = carrier->connect(name, holder, answer, behave);
    }

    // Only a connected carrier enters the list. An unconnected one with an empty connected name
    // would be taken for a server carrier by isServerCarrier.
    m_carriers.push_back(carrier);
    if (m_debugCount > 0)
        sendNameRecord(EvtTyp_Debug_ConnectedPort, name, carrier->getCarrierKind());
    return EvtRes_Success;
}

unsigned int EventPort::disconnect(const char* serverName, MemoryHolder* payload)
{
    return disconnectServers(serverName, payload);
}

// Leaves one named server, or all of them when serverName is null. finish reaches it through
// disconnect, while the destructor calls it directly.
unsigned int EventPort::disconnectServers(const char* serverName, MemoryHolder* payload)
{
    if (!m_manager)
        return EvtRes_Success;
    MemoryHolder* holder = payload ? payload : m_manager->getDefaultPayloadHolder();
    const int retryTimes = m_manager->getConnectRetryTimes();
    const int retrySleep = m_manager->getConnectRetrySleepTime();
    unsigned int result = EvtRes_Success;
    // The search starts again from the front each round because disconnecting may change
    // m_carriers and invalidate an iterator. The chosen carrier is removed in every round, which
    // is what brings the loop to its end.
    for (;;)
    {
        Carrier* carrier = nullptr;
        for (Carrier* candidate : m_carriers)
        {
            if (!isServerCarrier(candidate) &&
                (!serverName || sameName(candidate->getConnectedCarrierName(), serverName)))
            {
                carrier = candidate;
                break;
            }
        }
        if (!carrier)
            break;
        if (m_debugCount > 0)
            sendNameRecord(EvtTyp_Debug_DisconnectedPort, carrier->getConnectedCarrierName(),
                           carrier->getCarrierKind());
        for (int attempt = 1;; ++attempt)
        {
            const unsigned int code = carrier->disconnect(holder);
            if (code == EvtRes_Success)
                break;
            result = code;
            if (attempt >= retryTimes)
                break;
            sleepMilliseconds(retrySleep);
        }
        // The carrier goes even if all attempts to disconnect have failed: the local side is given
        // up whatever the server answered, and the failure code tells the caller.
        removeCarrier(carrier);
        m_manager->destroyClientCarrier(this, carrier);
        if (serverName)
            break;
    }
    return result;
}

// Deletes the carrier in both branches, through the manager or directly once the port has left it.
// The caller must not use the pointer afterwards.
void EventPort::destroyClientCarrier(Carrier* carrier)
{
    removeCarrier(carrier);
    if (m_manager)
        m_manager->destroyClientCarrier(this, carrier);
    else
        delete carrier;
}

void EventPort::removeCarrier(Carrier* carrier)
{
    auto it = std::find(m_carriers.begin(), m_carriers.end(), carrier);
    if (it != m_carriers.end())
        m_carriers.erase(it);
}

// --- sending ---

Carrier* EventPort::findClientCarrier(unsigned int index)
{
    // Server indexes count client-side carriers only. In a list of server, client, server, client,
    // index 1 is the fourth carrier. Indexes therefore shift when an earlier connection ends.
    unsigned int n = 0;
    for (Carrier* carrier : m_carriers)
    {
        if (isServerCarrier(carrier))
            continue;
        if (n == index)
            return carrier;
        ++n;
    }
    return nullptr;
}

// Client indexes run through all carriers in list order, each taking as many numbers as it has
// registered clients. localIndex is written only when a carrier is found.
Carrier* EventPort::findCarrierOfClient(unsigned int index, unsigned int& localIndex)
{
    unsigned int base = 0;
    for (Carrier* carrier : m_carriers)
    {
        const unsigned int sum = carrier->getRegisteredCarriersSum();
        // With 2, 0 and 3 clients, index 3 fails on the first carrier (3 < 2), on the empty second
        // (1 < 0), and matches the third with base 2 as localIndex 1. The subtraction is unsigned,
        // so index >= base keeps a wrapped value from counting as a match.
        if (index - base < sum && index >= base)
        {
            localIndex = index - base;
            return carrier;
        }
        base += sum;
    }
    return nullptr;
}

// Needs a non-null m_manager, which the public send methods check. EvtRes_Retry is what a held
// receiver answers to an event that wants a return, so only that code is repeated; others go
// straight back to the caller.
unsigned int EventPort::sendOneServer(Carrier* carrier, unsigned int type, MemoryHolder* payload,
                                      MemoryHolder* returnHolder, unsigned int behave)
{
    const int retryTimes = m_manager->getSendSyncRetryTimes();
    // The carrier may go away inside the send; keep what the report needs.
    const std::string serverName = carrier->getConnectedCarrierName();
    unsigned int code = carrier->sendConnectedCarrier(type, payload, returnHolder, behave);
    // The first send is already counted, so a limit of 3 means at most three sends, and a limit of
    // 1 or less means one. There is no pause between them.
    for (int calls = 1; code == EvtRes_Retry && calls < retryTimes; ++calls)
        code = carrier->sendConnectedCarrier(type, payload, returnHolder, behave);
    if (code == EvtRes_Retry)
        EVTSRV_REPORT("EventPort::sendServerPort:: can't send a synchronous event to [%s].\n",
                      serverName.c_str());
    return code;
}

// The client-side twin of sendOneServer. The name is copied first because the client may be gone
// by the time the report is written.
unsigned int EventPort::sendOneClient(Carrier* carrier, unsigned int localIndex, unsigned int type,
                                      MemoryHolder* payload, MemoryHolder* returnHolder, unsigned int behave)
{
    const int retryTimes = m_manager->getSendSyncRetryTimes();
    const std::string clientName = carrier->getRegisteredCarrierName(localIndex);
    unsigned int code = carrier->sendRegisteredCarrier(localIndex, type, payload, returnHolder, behave);
    for (int calls = 1; code == EvtRes_Retry && calls < retryTimes; ++calls)
        code = carrier->sendRegisteredCarrier(localIndex, type, payload, returnHolder, behave);
    if (code == EvtRes_Retry)
        EVTSRV_REPORT("EventPort::sendClientPort:: can't send a synchronous event to [%s].\n",
                      clientName.c_str());
    return code;
}

unsigned int EventPort::sendServerPort(unsigned int index, unsigned int type, MemoryHolder* payload,
                                       MemoryHolder* returnHolder, unsigned int behave)
{
    if (!m_manager)
        return EvtRes_OutOfIndex;
    // The default must be put in place before the debug copy is sent, so debuggers and the
    // receiver are given the same holder.
    payload = payloadOrDefault(m_manager, payload);
    sendDebugPort(EvtTyp_Debug_SendConnectedPort, payload);
    Carrier* carrier = findClientCarrier(index);
    const unsigned int result =
        carrier ? sendOneServer(carrier, type, payload, returnHolder, behave) : EvtRes_OutOfIndex;
    if (m_debugCount > 0)
        sendDebugInfo(EvtTyp_Debug_SendConnectedPortResult, index, type, getServerPortName(index), behave,
                      result, returnHolder);
    return result;
}

unsigned int EventPort::sendServerPort(unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                                       unsigned int behave)
{
    if (!m_manager)
        return EvtRes_DoNothing;
    payload = payloadOrDefault(m_manager, payload);
    sendDebugPort(EvtTyp_Debug_SendConnectedPort, payload);
    // Stays EvtRes_DoNothing when there is no server to send to; otherwise the code of the last
    // send is returned, so an earlier failure can be covered by a later success. The broadcast to
    // clients keeps failures instead.
    unsigned int result = EvtRes_DoNothing;
    const std::vector<Carrier*> snapshot = m_carriers;
    for (Carrier* carrier : snapshot)
    {
        // Membership is tested before the carrier is touched, as a receiver may have disconnected
        // it during an earlier send.
        if (std::find(m_carriers.begin(), m_carriers.end(), carrier) == m_carriers.end() ||
            isServerCarrier(carrier))
            continue;
        result = sendOneServer(carrier, type, payload, returnHolder, behave);
    }
    if (m_debugCount > 0)
        sendDebugInfo(EvtTyp_Debug_SendConnectedPortResult, EvtPortIndex_Max, type, "", behave, result,
                      returnHolder);
    return result;
}

unsigned int EventPort::sendClientPort(unsigned int index, unsigned int type, MemoryHolder* payload,
                                       MemoryHolder* returnHolder, unsigned int behave)
{
    if (!m_manager)
        return EvtRes_OutOfIndex;
    payload = payloadOrDefault(m_manager, payload);
    sendDebugPort(EvtTyp_Debug_SendRegisteredPort, payload);
    unsigned int localIndex = 0;
    Carrier* carrier = findCarrierOfClient(index, localIndex);
    const unsigned int result =
        carrier ? sendOneClient(carrier, localIndex, type, payload, returnHolder, behave) : EvtRes_OutOfIndex;
    if (m_debugCount > 0)
        sendDebugInfo(EvtTyp_Debug_SendRegisteredPortResult, index, type, getClientPortName(index), behave,
                      result, returnHolder);
    return result;
}

unsigned int EventPort::sendClientPort(unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                                       unsigned int behave)
{
    if (!m_manager)
        return EvtRes_Success;
    payload = payloadOrDefault(m_manager, payload);
    sendDebugPort(EvtTyp_Debug_SendRegisteredPort, payload);
    // No clients counts as success, and a failure is kept even if later clients accept the event.
    // Every client gets the same returnHolder.
    unsigned int result = EvtRes_Success;
    const std::vector<Carrier*> snapshot = m_carriers;
    for (Carrier* carrier : snapshot)
    {
        for (unsigned int i = 0;; ++i)
        {
            // A receiver may drop clients or withdraw this port's carriers while we walk.
            if (std::find(m_carriers.begin(), m_carriers.end(), carrier) == m_carriers.end() ||
                i >= carrier->getRegisteredCarriersSum())
                break;
            const unsigned int code = sendOneClient(carrier, i, type, payload, returnHolder, behave);
            if (EvtRes_IsFailure(code))
                result = code;
        }
    }
    if (m_debugCount > 0)
        sendDebugInfo(EvtTyp_Debug_SendRegisteredPortResult, EvtPortIndex_Max, type, "", behave, result,
                      returnHolder);
    return result;
}

unsigned int EventPort::sendClientPortReturn(unsigned int index, unsigned int type, MemoryHolder* holder)
{
    unsigned int localIndex = 0;
    Carrier* carrier = findCarrierOfClient(index, localIndex);
    if (!carrier)
        return EvtRes_OutOfIndex;
    sendDebugPort(EvtTyp_Debug_SendRegisteredPortReturn, holder);
    // Copied before the send, since the carrier's own string may not outlive it and the result
    // record below still needs the name.
    const std::string clientName = carrier->getRegisteredCarrierName(localIndex);
    const unsigned int result = carrier->sendRegisteredCarrierReturn(localIndex, type, holder);
    if (m_debugCount > 0)
        sendDebugInfo(EvtTyp_Debug_SendRegisteredPortReturnResult, index, type, clientName.c_str(),
                      EvtBehave_Void, result, nullptr);
    return result;
}

// --- receiving and holding ---

unsigned int EventPort::receive(const char* senderName, unsigned int type, MemoryHolder* payload,
                                MemoryHolder* returnHolder, unsigned int behave)
{
    sendDebugPort(EvtTyp_Debug_Receive, payload);
    unsigned int result;
    // While the port is held, bypass alone still delivers, but discard wins if both bits are set.
    // Otherwise the answer depends on the sender: one that waits for a return gets EvtRes_Retry
    // and tries again, one that doesn't gets EvtRes_Suspend, on which the manager's receiveEvent
    // stacks the event until resume.
    if (m_holdCount == 0 || (behave & EvtBehave_BypassSuspend && !(behave & EvtBehave_DiscardSuspend)))
        result = receiveMain(senderName, type, payload, returnHolder);
    else if (behave & EvtBehave_DiscardSuspend)
        result = EvtRes_Discard;
    else
        result = returnHolder ? EvtRes_Retry : EvtRes_Suspend;
    if (m_debugCount > 0)
        sendDebugInfo(EvtTyp_Debug_ReceiveResult, EvtPortIndex_Max, type, senderName, behave, result,
                      returnHolder);
    return result;
}

// Holds nest: each one needs its own release before events pass again. The count stops at 255,
// because a wrap to zero would open the port while it is still held.
unsigned int EventPort::holdReceive()
{
    if (m_holdCount < 0xFF)
        ++m_holdCount;
    sendDebugPort(EvtTyp_Debug_Hold, m_manager ? m_manager->getDefaultPayloadHolder() : nullptr);
    return EvtRes_Success;
}

unsigned int EventPort::releaseReceive()
{
    // An extra release stays at zero. EventPortManager::resume relies on this, as it releases
    // every port, including those that suspend skipped.
    if (m_holdCount > 0)
        --m_holdCount;
    sendDebugPort(EvtTyp_Debug_Activate, m_manager ? m_manager->getDefaultPayloadHolder() : nullptr);
    return EvtRes_Success;
}

void EventPort::suspendOther()
{
    if (m_manager)
        m_manager->suspend(this);
}

void EventPort::resume() const
{
    if (m_manager)
        m_manager->resume();
}

// --- queries ---

unsigned int EventPort::getClientPortsSum()
{
    unsigned int sum = 0;
    for (Carrier* carrier : m_carriers)
        sum += carrier->getRegisteredCarriersSum();
    return sum;
}

unsigned int EventPort::getServerPortsSum()
{
    unsigned int sum = 0;
    for (Carrier* carrier : m_carriers)
        if (!isServerCarrier(carrier))
            ++sum;
    return sum;
}

const char* EventPort::getClientPortName(unsigned int index)
{
    unsigned int localIndex = 0;
    Carrier* carrier = findCarrierOfClient(index, localIndex);
    return carrier ? carrier->getRegisteredCarrierName(localIndex) : "";
}

const char* EventPort::getServerPortName(unsigned int index)
{
    Carrier* carrier = findClientCarrier(index);
    return carrier ? carrier->getConnectedCarrierName() : "";
}

// Gives the same combined index that findCarrierOfClient takes apart, or EvtPortIndex_Max when the
// name is unknown.
unsigned int EventPort::getClientPortIndex(const char* name)
{
    unsigned int found = EvtPortIndex_Max;
    unsigned int base = 0;
    for (Carrier* carrier : m_carriers)
    {
        const unsigned int sum = carrier->getRegisteredCarriersSum();
        for (unsigned int i = 0; i < sum; ++i)
        {
            if (sameName(carrier->getRegisteredCarrierName(i), name))
            {
                found = base + i;
                // Leaves this carrier only. Later carriers are still searched, so a name
                // registered on two of them yields the index on the last one.
                break;
            }
        }
        base += sum;
    }
    return found;
}

// Counts as findClientCarrier does, skipping server-side carriers, so the result can be passed to
// sendServerPort. The two must keep the same order.
unsigned int EventPort::getServerPortIndex(const char* name)
{
    unsigned int n = 0;
    for (Carrier* carrier : m_carriers)
    {
        if (isServerCarrier(carrier))
            continue;
        if (sameName(carrier->getConnectedCarrierName(), name))
            return n;
        ++n;
    }
    return EvtPortIndex_Max;
}

void EventPort::flush(int arg)
{
    const std::vector<Carrier*> snapshot = m_carriers;
    for (Carrier* carrier : snapshot)
        carrier->flush(arg);
}

// --- debug support ---

void EventPort::sendNameRecord(unsigned int type, const char* name, _CarrierKind kind)
{
    if (m_debugCount <= 0)
        return;
    const std::string text = name ? name : "";
    MemoryHolder record(992);
    // The length here includes the terminating zero: "abc" is written as 4, the four bytes, then
    // the kind. sendDebugInfo writes its length without the zero, so the two records are read
    // differently.
    record.writeU32(static_cast<std::uint32_t>(text.size() + 1));
    record.writeBytes(text.c_str(), static_cast<unsigned int>(text.size() + 1));
    record.writeU32(kind);
    sendDebugPort(type, &record);
}

// Brings debuggers up to date by replaying the present state as if it had just happened:
// registered clients, connected servers, then whether the port is held. The records go to every
// debug carrier, not only to a new one.
void EventPort::receiveDebugConnection()
{
    int sum = 0;
    for (Carrier* carrier : m_carriers)
        sum += static_cast<int>(carrier->getDebugCarriersSum());
    // Has to be set before the records below, which are dropped while the count is zero. It is
    // kept in a signed char, hence the cap at 127.
    m_debugCount = static_cast<signed char>(std::min(sum, 127));
    for (Carrier* carrier : m_carriers)
        for (unsigned int i = 0; i < carrier->getRegisteredCarriersSum(); ++i)
            sendNameRecord(EvtTyp_Debug_RegisteredPort, carrier->getRegisteredCarrierName(i),
                           carrier->getCarrierKind());
    for (Carrier* carrier : m_carriers)
        if (!isServerCarrier(carrier))
            sendNameRecord(EvtTyp_Debug_ConnectedPort, carrier->getConnectedCarrierName(),
                           carrier->getCarrierKind());
    MemoryHolder empty(992);
    sendDebugPort(m_holdCount ? EvtTyp_Debug_Hold : EvtTyp_Debug_Activate, &empty);
}

void EventPort::receiveDebugDisconnection()
{
    int sum = 0;
    for (Carrier* carrier : m_carriers)
        sum += static_cast<int>(carrier->getDebugCarriersSum());
    // Counts one fewer than the carriers report: a sum of 3 gives 2. A sum of 0 gives -1, which
    // the senders treat like zero because they test for a count above zero.
    m_debugCount = static_cast<signed char>(std::clamp(sum - 1, -1, 127));
}

void EventPort::sendDebugPort(unsigned int type, MemoryHolder* holder)
{
    if (m_debugCount <= 0)
        return;
    for (Carrier* carrier : m_carriers)
        if (carrier->getDebugCarriersSum() != 0)
            carrier->sendDebugCarrier(type, holder);
}

void EventPort::sendDebugInfo(unsigned int reportType, unsigned int index, unsigned int eventType,
                              const char* name, unsigned int behave, unsigned int result,
                              MemoryHolder* returnHolder)
{
    if (m_debugCount <= 0)
        return;
    // A broadcast has no single peer, so its name is left empty. Receive results also carry
    // EvtPortIndex_Max, but there the name is the sender's and is kept.
    const std::string text = (index == EvtPortIndex_Max && reportType != EvtTyp_Debug_ReceiveResult) || !name
                                 ? std::string()
                                 : std::string(name);
    for (Carrier* carrier : m_carriers)
    {
        if (carrier->getDebugCarriersSum() == 0)
            continue;
        MemoryHolder record(992);
        record.writeU32(static_cast<std::uint32_t>(text.size()));
        record.writeBytes(text.data(), static_cast<unsigned int>(text.size()));
        record.writeU32(eventType);
        record.writeU32(behave);
        record.writeU32(result);
        carrier->sendDebugCarrier(reportType, &record);
        // The returned data follows as a second event of its own, straight after the record it
        // belongs to.
        if (returnHolder)
            carrier->sendDebugCarrier(EvtTyp_Debug_PortReturn, returnHolder);
    }
}

} // namespace EvtSrv

#undef EVTSRV_SOURCE_NAME
