#pragma once

#include <cstdint>

#include "evtsrv/EventPort.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

// CgcpBrokerServer: the station side of the broker protocol, meant to be published under
// "Port_Cgcps". receiveMain decodes every message a broker port sends into a receiveCgcp* hook, which
// does nothing here; the send operations build the messages the managers expect, and
// sendCgcpReturnEvent completes a manager's pending synchronous send. The routing (which id belongs
// to which port and which broker port holds it) is the business of a derived class. A truncated
// message is dropped (EvtRes_DoNothing). Used on its manager's thread.
class KRVSYSSRV_EXPORT CgcpBrokerServer : public EventPort
{
public:
    explicit CgcpBrokerServer(EventPortManager* manager);
    ~CgcpBrokerServer() override;

    unsigned int receiveMain(const char* senderName, unsigned int type, MemoryHolder* payload,
                             MemoryHolder* returnHolder) override;

    // The payload stands at the sender's rest unless said otherwise.
    virtual unsigned int receiveCgcpMakePublic(const char* senderName, const char* portName,
                                               MemoryHolder* payload, std::uint32_t current,
                                               std::uint32_t& newId);
    virtual void receiveCgcpMakeLocal(std::uint32_t id);
    virtual void receiveCgcpDisconnectRegisteredCarrier(std::uint32_t server, std::uint32_t client,
                                                        MemoryHolder* payload);
    virtual void receiveCgcpConnection(const char* senderName, const char* clientName, const char* serverName,
                                       MemoryHolder* payload, std::uint32_t client);
    virtual void receiveCgcpDisconnection(std::uint32_t client, std::uint32_t server, MemoryHolder* payload);
    // The payload stands at the server id, so the whole reply can be forwarded.
    virtual void receiveCgcpRegisterCarrierReturn(const char* senderName, std::uint32_t server,
                                                  std::uint32_t client, unsigned int result,
                                                  MemoryHolder* payload);
    virtual void receiveCgcpEvent(std::uint32_t source, std::uint32_t destination, unsigned int type,
                                  MemoryHolder* payload, unsigned int behave, bool synchronous);
    // The payload stands at the return data.
    virtual void receiveCgcpEventSyncReturn(std::uint32_t destination, std::uint32_t source,
                                            unsigned int result, MemoryHolder* payload);

    unsigned int sendCgcpDisconnectRegisteredCarrier(unsigned int index, MemoryHolder* payload,
                                                     std::uint32_t first, std::uint32_t second);
    unsigned int sendCgcpRegisterCarrier(unsigned int index, const char* clientName, MemoryHolder* payload,
                                         std::uint32_t client, std::uint32_t server);
    unsigned int sendCgcpUnregisterCarrier(unsigned int index, MemoryHolder* payload, std::uint32_t first,
                                           std::uint32_t second);
    unsigned int sendCgcpEvent(unsigned int index, std::uint32_t source, std::uint32_t destination,
                               unsigned int type, MemoryHolder* payload, unsigned int behave,
                               bool synchronous);
    unsigned int sendCgcpReturnEvent(unsigned int index, unsigned int result, MemoryHolder* payload);
};

} // namespace EvtSrv
