#pragma once

#include <vector>

#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

class Carrier;
class EventPortManager;

// EventPort: a named endpoint of the event service; base of model roots, content-service
// interfaces, state machines and stream ports.
//
// A port belongs to one EventPortManager, which must outlive it. It publishes itself as a server
// (makePublic) and/or connects as a client to any number of servers (connect); it owns the carriers
// of both roles. It sends typed events to its servers (sendServerPort) or clients (sendClientPort),
// one by index or all; an event with a return holder is synchronous and comes back with the
// receiver's answer in that holder and its result code. Derived classes implement receiveMain.
//
// Threads: a port has no lock of its own. Callers that use ports from several threads hold the
// manager's mutex around the event service; with the direct carrier, receive runs on the sender's
// thread, nested inside the send. Failures are result codes; the reports go through JSTD::JDebug.
class KRVSYSSRV_EXPORT EventPort
{
public:
    explicit EventPort(EventPortManager* manager);
    virtual ~EventPort();
    EventPort(const EventPort&) = delete;
    EventPort& operator=(const EventPort&) = delete;

    // --- virtual interface, in slot order ---
    virtual unsigned int connect(const char* serverName, const char* clientName, MemoryHolder* payload,
                                 MemoryHolder* returnHolder, unsigned int behave);
    virtual unsigned int disconnect(const char* serverName, MemoryHolder* payload);
    virtual unsigned int getConnectionLimitInSync();
    virtual unsigned int getDisconnectionLimitInSync();
    // The name used by makePublic and connect when they are given none.
    virtual const char* getServerPortName();
    virtual unsigned int receive(const char* senderName, unsigned int type, MemoryHolder* payload,
                                 MemoryHolder* returnHolder, unsigned int behave);
    virtual unsigned int receiveMain(const char* senderName, unsigned int type, MemoryHolder* payload,
                                     MemoryHolder* returnHolder);
    // Answer EvtRes_DenyConnect to refuse a client.
    virtual unsigned int receiveConnection(const char* clientName, MemoryHolder* payload,
                                           MemoryHolder* returnHolder);
    virtual void receiveDisconnection(const char* clientName, MemoryHolder* payload);
    virtual void notifyConnectCarrierKind(_CarrierKind kind);
    virtual void notifyDisconnectionFromServer(const char* serverName, MemoryHolder* payload);
    virtual void finishActiveTerm(int elapsed);

    // Disconnects from every server, withdraws the server carriers and leaves the manager.
    void finish();

    // --- server side ---
    unsigned int makePublic(const char* name, MemoryHolder* payload = nullptr);
    unsigned int makeLocal(MemoryHolder* payload = nullptr);
    unsigned int disconnectClient(const char* clientName, MemoryHolder* payload = nullptr);

    // --- client side ---
    // Called by carriers when a server drops this port.
    void destroyClientCarrier(Carrier* carrier);

    // --- sending (null payload: the manager's default holder; null return holder: asynchronous) ---
    unsigned int sendServerPort(unsigned int index, unsigned int type, MemoryHolder* payload,
                                MemoryHolder* returnHolder, unsigned int behave);
    unsigned int sendServerPort(unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                                unsigned int behave);
    unsigned int sendClientPort(unsigned int index, unsigned int type, MemoryHolder* payload,
                                MemoryHolder* returnHolder, unsigned int behave);
    unsigned int sendClientPort(unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                                unsigned int behave);
    unsigned int sendClientPortReturn(unsigned int index, unsigned int type, MemoryHolder* holder);

    // --- holding ---
    unsigned int holdReceive();
    unsigned int releaseReceive();
    void suspendOther();
    void resume() const;

    // --- queries ---
    unsigned int getClientPortsSum();
    unsigned int getServerPortsSum();
    const char* getClientPortName(unsigned int index);
    const char* getServerPortName(unsigned int index);
    unsigned int getClientPortIndex(const char* name);
    unsigned int getServerPortIndex(const char* name);
    void flush(int arg);

    EventPortManager* getManager() const { return m_manager; }
    const std::vector<Carrier*>& getCarriers() const { return m_carriers; }
    bool isSuspendable() const { return m_suspendable != 0; }
    void setSuspendable(bool suspendable) { m_suspendable = suspendable ? 1 : 0; }
    unsigned int getHoldCount() const { return m_holdCount; }
    int getDebugCount() const { return m_debugCount; }

    // --- debug support (carriers with debug ports) ---
    void receiveDebugConnection();
    void receiveDebugDisconnection();
    void sendDebugPort(unsigned int type, MemoryHolder* holder);
    void sendDebugInfo(unsigned int reportType, unsigned int index, unsigned int eventType, const char* name,
                       unsigned int behave, unsigned int result, MemoryHolder* returnHolder);

protected:
    EventPortManager* m_manager;
    std::vector<Carrier*> m_carriers;
    unsigned char m_suspendable = 1;
    unsigned char m_holdCount = 0;
    signed char m_debugCount = 0;

private:
    void leaveManager();
    unsigned int disconnectServers(const char* serverName, MemoryHolder* payload);
    void sendNameRecord(unsigned int type, const char* name, _CarrierKind kind);
    Carrier* findClientCarrier(unsigned int index);
    Carrier* findCarrierOfClient(unsigned int index, unsigned int& localIndex);
    unsigned int sendOneServer(Carrier* carrier, unsigned int type, MemoryHolder* payload,
                               MemoryHolder* returnHolder, unsigned int behave);
    unsigned int sendOneClient(Carrier* carrier, unsigned int localIndex, unsigned int type,
                               MemoryHolder* payload, MemoryHolder* returnHolder, unsigned int behave);
    void removeCarrier(Carrier* carrier);
};

} // namespace EvtSrv
