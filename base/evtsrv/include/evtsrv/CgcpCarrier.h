#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "evtsrv/Carrier.h"
#include "evtsrv/EventPort.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

// CgcpBroker: the port through which a carrier manager reaches the broker station ("Port_Cgcps").
//
// It connects to the station as a client over the manager's other carriers and speaks the broker
// protocol: every message is an ordinary event whose type names it and whose payload holds u32
// words (carrier ids handed out by the station, types, behave flags, result codes) and texts,
// followed by the sender's own payload bytes ("rest"). receiveMain decodes the station's messages
// into the receiveCgcp* operations, which do nothing here. Used on its manager's thread.
class KRVSYSSRV_EXPORT CgcpBroker : public EventPort
{
public:
    static constexpr std::uint32_t CarrierId_Void = 0;
    static constexpr char CgcpStationName[] = "Port_Cgcps";

    // Manager to station.
    static constexpr unsigned int EvtTyp_ToStation_MakePublic = 0;
    static constexpr unsigned int EvtTyp_ToStation_MakeLocal = 1;
    static constexpr unsigned int EvtTyp_ToStation_DisconnectRegisteredCarrier = 2;
    static constexpr unsigned int EvtTyp_ToStation_Connect = 10;
    static constexpr unsigned int EvtTyp_ToStation_Disconnect = 11;
    static constexpr unsigned int EvtTyp_ToStation_RegisterCarrierReturn = 21;
    static constexpr unsigned int EvtTyp_ToStation_Event = 30;
    static constexpr unsigned int EvtTyp_ToStation_EventSyncReturn = 33;
    // Station to manager.
    static constexpr unsigned int EvtTyp_ToManager_DisconnectRegisteredCarrier = 3;
    static constexpr unsigned int EvtTyp_ToManager_RegisterCarrier = 20;
    static constexpr unsigned int EvtTyp_ToManager_UnregisterCarrier = 22;
    static constexpr unsigned int EvtTyp_ToManager_EventAsync = 31;
    static constexpr unsigned int EvtTyp_ToManager_EventSync = 32;

    explicit CgcpBroker(EventPortManager* manager);
    ~CgcpBroker() override;

    unsigned int receiveMain(const char* senderName, unsigned int type, MemoryHolder* payload,
                             MemoryHolder* returnHolder) override;

    virtual void receiveCgcpDisconnectRegisteredCarrier(std::uint32_t client, std::uint32_t server,
                                                        MemoryHolder* payload);
    virtual unsigned int receiveCgcpRegisterCarrier(const char* clientName, std::uint32_t client,
                                                    std::uint32_t server, MemoryHolder* payload,
                                                    MemoryHolder* returnHolder);
    virtual void receiveCgcpUnregisterCarrier(std::uint32_t client, std::uint32_t server,
                                              MemoryHolder* payload);
    virtual void receiveCgcpEventAsync(std::uint32_t source, std::uint32_t destination, unsigned int type,
                                       MemoryHolder* payload, unsigned int behave);
    virtual unsigned int receiveCgcpEventSync(std::uint32_t source, std::uint32_t destination,
                                              unsigned int type, MemoryHolder* payload,
                                              MemoryHolder* returnHolder, unsigned int behave);

    unsigned int sendCgcpMakePublic(const char* name, MemoryHolder* payload, std::uint32_t current,
                                    std::uint32_t& newId);
    unsigned int sendCgcpMakeLocal(std::uint32_t id);
    unsigned int sendCgcpDisconnectRegisteredCarrier(std::uint32_t server, std::uint32_t client,
                                                     MemoryHolder* payload);
    // On success the return holder stands at the server port's connection answer.
    unsigned int sendCgcpConnect(const char* clientName, const char* serverName, MemoryHolder* payload,
                                 MemoryHolder* returnHolder, unsigned int behave, std::uint32_t client,
                                 std::uint32_t& newClient, std::uint32_t& server);
    unsigned int sendCgcpDisconnect(std::uint32_t client, std::uint32_t server, MemoryHolder* payload);
    unsigned int sendCgcpEvent(std::uint32_t source, std::uint32_t destination, unsigned int type,
                               MemoryHolder* payload, MemoryHolder* returnHolder, unsigned int behave);
};

class CgcpCarrier;

// CgcpCarrierManager: reaches ports through the broker station. It is itself the broker port
// (connected to the station when it is built; without a station every send of its carriers answers
// EvtRes_DoNothing) and hands the station's messages to the carrier with the right id. It has no
// descriptors of its own. Owned by the port manager; used on its thread.
class KRVSYSSRV_EXPORT CgcpCarrierManager : public CarrierManager, public CgcpBroker
{
public:
    explicit CgcpCarrierManager(EventPortManager* manager);
    ~CgcpCarrierManager() override;

    _CarrierKind getCarrierKind() override;
    Carrier* createCarrier(EventPort* port, const char* name) override;
    // Every name but the station's: the station decides whether it is reachable.
    bool canConnectCarrier(const char* name, unsigned int behave) override;

    unsigned int makePublic(const char* name, MemoryHolder* payload, std::uint32_t id, std::uint32_t& newId);
    unsigned int makeLocal(std::uint32_t id);
    unsigned int connect(const char* clientName, const char* serverName, MemoryHolder* payload,
                         MemoryHolder* returnHolder, unsigned int behave, std::uint32_t id,
                         std::uint32_t& newId, std::uint32_t& server);
    unsigned int disconnect(std::uint32_t client, std::uint32_t server, MemoryHolder* payload);
    void flushBroker(int arg);
    void addCgcpCarrier(CgcpCarrier* carrier, std::uint32_t id);
    void removeCgcpCarrier(std::uint32_t id, CgcpCarrier* carrier);
    CgcpCarrier* findCgcpCarrier(std::uint32_t id) const;

    void receiveCgcpDisconnectRegisteredCarrier(std::uint32_t client, std::uint32_t server,
                                                MemoryHolder* payload) override;
    unsigned int receiveCgcpRegisterCarrier(const char* clientName, std::uint32_t client,
                                            std::uint32_t server, MemoryHolder* payload,
                                            MemoryHolder* returnHolder) override;
    void receiveCgcpUnregisterCarrier(std::uint32_t client, std::uint32_t server,
                                      MemoryHolder* payload) override;
    void receiveCgcpEventAsync(std::uint32_t source, std::uint32_t destination, unsigned int type,
                               MemoryHolder* payload, unsigned int behave) override;
    unsigned int receiveCgcpEventSync(std::uint32_t source, std::uint32_t destination, unsigned int type,
                                      MemoryHolder* payload, MemoryHolder* returnHolder,
                                      unsigned int behave) override;

    using CarrierManager::flush;
    // The broker port's own operations stay reachable beside the carrier operations of the same names.
    using EventPort::connect;
    using EventPort::disconnect;
    using EventPort::makeLocal;
    using EventPort::makePublic;

private:
    std::map<std::uint32_t, CgcpCarrier*> m_carriers;
};

// CgcpCarrier: one end of a connection through the broker, known to the station by the id it
// handed out. Owned by its port; used on its manager's thread.
class KRVSYSSRV_EXPORT CgcpCarrier : public Carrier
{
public:
    CgcpCarrier(CgcpCarrierManager* carrierManager, EventPort* port, const char* name);
    ~CgcpCarrier() override;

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
    void flush(int arg) override;

    unsigned int registerCarrier(const char* clientName, std::uint32_t client, MemoryHolder* payload,
                                 MemoryHolder* returnHolder);
    void unregisterCarrier(std::uint32_t client, MemoryHolder* payload);
    unsigned int receive(std::uint32_t source, unsigned int type, MemoryHolder* payload,
                         MemoryHolder* returnHolder, unsigned int behave);
    // The server dropped this client carrier; destroys it.
    void receiveDisconnectedCarrier(std::uint32_t client, std::uint32_t server, MemoryHolder* payload);

    std::uint32_t getId() const { return m_id; }
    std::uint32_t getConnectedId() const { return m_connectedId; }

private:
    CgcpCarrierManager* cgcpManager() const { return static_cast<CgcpCarrierManager*>(m_carrierManager); }
    void takeId(std::uint32_t id);
    const char* nameOf(std::uint32_t id) const;

    std::uint32_t m_id = CgcpBroker::CarrierId_Void;
    std::uint32_t m_connectedId = CgcpBroker::CarrierId_Void;
    std::vector<std::uint32_t> m_registered;
    std::map<std::uint32_t, std::string> m_names;
};

} // namespace EvtSrv
