#pragma once

#include <list>
#include <string>
#include <vector>

#include "evtsrv/Carrier.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

class DirectCarrier;

// DirectCarrierManager: the carrier kind that connects ports of one process by plain calls.
//
// Keeps a registry of every direct carrier of the process (server and client alike) in creation
// order, each with an owned copy of its name, a never-reused id and a public flag. When several ports
// publish one name, the oldest public carrier receives the connections. Owned by the port manager;
// it does not own the carriers (their ports do). Used under the port manager's mutex.
class KRVSYSSRV_EXPORT DirectCarrierManager : public CarrierManager
{
public:
    struct _CarrierInfo
    {
        std::string name;
        DirectCarrier* carrier;
        unsigned long id;
        bool isPublic;
    };

    explicit DirectCarrierManager(EventPortManager* manager) : CarrierManager(manager) {}
    ~DirectCarrierManager() override;

    _CarrierKind getCarrierKind() override;
    Carrier* createCarrier(EventPort* port, const char* name) override;
    bool canConnectCarrier(const char* name, unsigned int behave) override;
    unsigned int execEvent(MemoryHolder& event) override;

    void addCarrier(DirectCarrier* carrier, const char* name);
    void removeCarrier(DirectCarrier* carrier);
    unsigned int makePublicCarrier(DirectCarrier* carrier);
    unsigned int makeLocalCarrier(DirectCarrier* carrier);
    DirectCarrier* findPublicCarrier(const char* name);
    unsigned long getCarrierId(DirectCarrier* carrier);
    const char* getCarrierName(DirectCarrier* carrier);
    const _CarrierInfo* findCarrierInfo(unsigned long id);
    // Writes the addressing into the payload's header and puts the event on the port manager's
    // suspend stack (sharing the payload's buffer).
    void stackSuspendEvent(DirectCarrier* source, DirectCarrier* destination, unsigned int type,
                           MemoryHolder* payload, unsigned int behave);
    std::size_t getRegistrySize() const { return m_registry.size(); }

private:
    _CarrierInfo* findInfo(DirectCarrier* carrier);

    std::list<_CarrierInfo> m_registry;
    unsigned long m_nextId = 1;
};

// DirectCarrier: one end of an in-process connection. A send runs the receiving port's receive on
// the sender's thread; a synchronous answer is in the return holder when the send returns. Every
// delivery rewinds the payload to offset 32 before the call and the return holder after it.
class KRVSYSSRV_EXPORT DirectCarrier : public Carrier
{
public:
    DirectCarrier(DirectCarrierManager* carrierManager, EventPort* port, const char* name);
    ~DirectCarrier() override;

    _CarrierKind getCarrierKind() override;
    unsigned int makePublic(MemoryHolder* payload) override;
    unsigned int makeLocal(MemoryHolder* payload) override;
    unsigned int disconnectRegisteredCarrier(unsigned int index, MemoryHolder* payload) override;
    unsigned int connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                         unsigned int behave) override;
    unsigned int disconnect(MemoryHolder* payload) override;
    unsigned int getRegisteredCarriersSum() override;
    const char* getRegisteredCarrierName(unsigned int index) override;
    const char* getConnectedCarrierName() override;
    unsigned int sendRegisteredCarrier(unsigned int index, unsigned int type, MemoryHolder* payload,
                                       MemoryHolder* returnHolder, unsigned int behave) override;
    unsigned int sendConnectedCarrier(unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                                      unsigned int behave) override;

    unsigned int registerCarrier(const char* name, DirectCarrier* client, MemoryHolder* payload,
                                 MemoryHolder* returnHolder);
    unsigned int unregisterCarrier(const char* name, DirectCarrier* client, MemoryHolder* payload);
    unsigned int receiveDisconnectedCarrier(const char* serverName, MemoryHolder* payload);
    unsigned int receiveData(DirectCarrier* receiver, const char* senderName, unsigned int type,
                             MemoryHolder* payload, MemoryHolder* returnHolder, unsigned int behave);

    DirectCarrier* getServerCarrier() const { return m_server; }

private:
    DirectCarrierManager* directManager() const
    {
        return static_cast<DirectCarrierManager*>(m_carrierManager);
    }
    unsigned int deliver(DirectCarrier* peer, unsigned int type, MemoryHolder* payload,
                         MemoryHolder* returnHolder, unsigned int behave);
    void dropClient(DirectCarrier* client, MemoryHolder* payload);

    std::vector<DirectCarrier*> m_clients;
    DirectCarrier* m_server = nullptr;
};

} // namespace EvtSrv
