#pragma once

#include <pthread.h>
#include <sys/select.h>

#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

class Carrier;
class CarrierManager;
class EventPort;
class PortFinder;

// EventPortManager: the hub of the event service in one process.
//
// Owns one carrier manager per carrier kind the process may use (chosen at construction from the
// behaviour word and the EVTSRV_STOP_* variables, which act by presence), keeps the list of ports
// with the carriers made for each, makes and destroys carriers for them, keeps events back while
// their receiver is held (suspend stack) or while a synchronous send waits (wait-return stack), and
// runs the dispatch loop over the carriers' descriptors. Settings come from the EVTSRV_* variables,
// read once in the constructor.
//
// Made before every port that uses it and destroyed after them; ports still registered at
// destruction are finished. Threads: `mutex` is the owner's lock over the whole event service: every
// thread that uses ports of this manager, or builds and destroys them, holds it (e.g.
// std::lock_guard<std::recursive_mutex> lock(manager.mutex)). It is recursive, because the direct
// carrier runs receivers inside sends made under it and a receiver may call back into the manager.
// None of the manager's own operations takes it; receiveEvent expects it held and lets it go only
// while it sleeps in select. exitSelect and cancelSelect may be called from any thread.
class KRVSYSSRV_EXPORT EventPortManager
{
public:
    struct _CarrierManagerInfo
    {
        CarrierManager* carrierManager;
    };
    struct _EventPortInfo
    {
        EventPort* port;
        std::vector<Carrier*> carriers;
        std::string name;
    };
    // A held-back event: shares the event's buffer, plus the carrier manager that executes it.
    struct StackEvent
    {
        MemoryHolder event;
        CarrierManager* executor;
    };
    using CarrierManagerIterator = std::list<_CarrierManagerInfo>::iterator;

    explicit EventPortManager(unsigned int behave = ConBehave_Default);
    virtual ~EventPortManager();
    EventPortManager(const EventPortManager&) = delete;
    EventPortManager& operator=(const EventPortManager&) = delete;

    // --- carrier managers ---
    void addCarrierManager(CarrierManager* carrierManager);
    void removeCarrierManager(CarrierManager* carrierManager);
    unsigned int getCarrierManagerSum() const;
    CarrierManagerIterator beginCarrierManagerIterator();
    CarrierManager* getCarrierManager(_CarrierKind kind) const;
    void addServerAddress(const char* name, char* address, unsigned short port);

    // --- ports and their carriers ---
    void addPort(EventPort* port, const char* name);
    void removePort(EventPort* port);
    void registerPortInfo(EventPort* port, Carrier* carrier, const char* name);
    void unregisterPortInfo(EventPort* port);
    Carrier* createServerCarrier(CarrierManagerIterator& iterator, EventPort* port, const char* name);
    Carrier* createClientCarrier(EventPort* port, const char* serverName, const char* clientName,
                                 unsigned int behave);
    void destroyServerCarrier(EventPort* port, Carrier* carrier);
    void destroyClientCarrier(EventPort* port, Carrier* carrier);
    EventPort* getServerOrClientPort(const char* name);

    // --- holding and stacked events ---
    void suspend(EventPort* caller);
    void resume();
    void stackSuspendEvent(const MemoryHolder& event, CarrierManager* executor);
    void stackWaitReturnEvent(const MemoryHolder& event, CarrierManager* executor);
    unsigned int executeSuspendEvent();
    unsigned int executeWaitReturnEvent();
    unsigned int getSuspendCount() const { return m_suspendCount; }
    std::size_t getSuspendStackSize() const { return m_suspendStack.size(); }
    std::size_t getWaitReturnStackSize() const { return m_waitReturnStack.size(); }

    // --- dispatch and waits (carriers that use descriptors) ---
    void receiveEvent(int timeout);
    unsigned int waitReturnEvent(MemoryHolder& answer);
    unsigned int waitWriteAvailable(int fd);
    void startSelect(fd_set& readSet, int& maxFd);
    void finishSelect(fd_set& readSet, bool ready);
    void exitSelect();
    void cancelSelect();
    // Interrupts a blocking call in the thread; only meaningful once a carrier that installs the
    // SIGUSR1 handler exists.
    void sendSignal(pthread_t thread);
    virtual void preSendEvent(bool synchronous);
    virtual void postSendEvent(bool synchronous);
    void finishActiveTerm(int elapsed);

    // --- port finder ---
    void setPortFinder(PortFinder* finder);
    void clearPortFinder(PortFinder* finder);
    PortFinder* getPortFinder(_CarrierKind kind);

    // --- holders and settings ---
    MemoryHolder* getDefaultPayloadHolder() { return &m_defaultPayload; }
    MemoryHolder* getDefaultReturnHolder() { return &m_defaultReturn; }
    int getConnectRetryTimes() const { return m_connectRetryTimes; }
    int getConnectRetrySleepTime() const { return m_connectRetrySleepTime; }
    int getSendSyncRetryTimes() const { return m_sendSyncRetryTimes; }
    int getSyncTimeOutTime() const { return m_syncTimeOutTime; }
    int getDispatchEventCount() const { return m_dispatchEventCount; }
    const std::string& getIdentity() const { return m_identity; }
    // The prefix of made-up client names; the launcher gives each of its managers one of its own.
    void setIdentity(const std::string& identity) { m_identity = identity; }
    void setStop(bool stop) { m_stop = stop; }
    bool isStop() const { return m_stop; }
    const std::list<_EventPortInfo>& getPorts() const { return m_ports; }

    // The owner's lock over the event service (see the class comment).
    std::recursive_mutex mutex;

private:
    _EventPortInfo* findFirstEntry(EventPort* port);
    int buildReadSet(fd_set& readSet);
    void readReadyCarriers(fd_set& readSet, MemoryHolder& holder, unsigned int* waitResult,
                           MemoryHolder* answer, bool stackAll, unsigned int& lastReadFailure);

    MemoryHolder m_defaultPayload;
    MemoryHolder m_defaultReturn;
    MemoryHolder m_dispatchHolder;
    MemoryHolder m_waitHolder;
    std::deque<StackEvent*> m_waitReturnStack;
    std::deque<StackEvent*> m_suspendStack;
    // Set by the dispatching thread around its select, read by cancelSelect on any thread.
    std::atomic<bool> m_inSelect{false};
    int m_pipe[2] = {-1, -1};
    int m_connectRetryTimes = 10;
    int m_connectRetrySleepTime = 100;
    int m_sendSyncRetryTimes = 10;
    int m_syncTimeOutTime = 1000;
    int m_dispatchEventCount = 5000;
    std::string m_identity;
    unsigned int m_clientNameCounter = 0;
    std::list<_CarrierManagerInfo> m_carrierManagers;
    bool m_carrierManagersChanged = false;
    std::list<std::unique_ptr<std::string>> m_madeUpNames;
    std::list<_EventPortInfo> m_ports;
    unsigned char m_suspendCount = 0;
    bool m_stop = false;
    PortFinder* m_portFinder = nullptr;
};

} // namespace EvtSrv
