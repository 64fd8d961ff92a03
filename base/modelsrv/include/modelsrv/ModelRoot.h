#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "evtsrv/EventPort.h"
#include "krvsyssrv_export.h"
#include "modelsrv/ModelNode.h"

namespace EvtSrv
{
class EventPortManager;
class MemoryAdapter;
class MemoryHolder;
class MemoryPool;
} // namespace EvtSrv

namespace ModelSrv
{

// ModelRoot: the top node of a model tree and the event port through which the tree is served.
//
// The root owns the memory pool that holds the value images of the whole tree and plays one of
// four roles: server (published port), local server (registered by name in its own port manager
// only; the form every tree takes in the editor), client (connected to a named server, mirroring
// its tree) or local client (a private heap copy). Clients in the same process share a root
// through getModelClientProxy / releaseModel and its use count.
//
// The model-service protocol (EvtTyp_Model_*) runs over the port: the *ToServer operations build
// the client's requests, the *ToClient operations the server's notices, and receiveMain handles
// both. Every request starts with the part path of the target part. A root handles only the events
// of its role and only from its peers (a server: its connected clients; a client: the servers it
// connected to); others are refused with EvtRes_UnknownError and change nothing.
//
// Ownership: the root owns its pool; it does not own its children (members of derived roots).
// Threads: no lock; the start, stop and use-count operations must not run concurrently with the
// port's hooks, which run on the thread that dispatches the port's events (in the editor: the
// sender's thread). Failures are result codes.
class KRVSYSSRV_EXPORT ModelRoot : public ModelNode, public EvtSrv::EventPort
{
public:
    // Role bits.
    static constexpr unsigned int RootRole_Server = 1;
    static constexpr unsigned int RootRole_Client = 2;
    static constexpr unsigned int RootRole_Local = 4;
    static constexpr unsigned int RootRole_OwnMemory = 8;

    // A client's cache period when it wants no periodic copy of the tree.
    static constexpr unsigned int CachePeriod_Stop = 0xFFFFFFFF;

    // Event types of the model-service protocol.
    static constexpr unsigned int EvtTyp_Model_Void = 0;
    static constexpr unsigned int EvtTyp_Model_Set = 10;
    static constexpr unsigned int EvtTyp_Model_Get = 11;
    static constexpr unsigned int EvtTyp_Model_Subscribe = 12;
    static constexpr unsigned int EvtTyp_Model_CompleteSubscribe = 13;
    static constexpr unsigned int EvtTyp_Model_Unsubscribe = 14;
    static constexpr unsigned int EvtTyp_Model_RequestUpdate = 15;
    static constexpr unsigned int EvtTyp_Model_Update = 16;
    static constexpr unsigned int EvtTyp_Model_Initialize = 17;
    static constexpr unsigned int EvtTyp_Model_IncreaseToServer = 20;
    static constexpr unsigned int EvtTyp_Model_IncreaseToClient = 21;
    static constexpr unsigned int EvtTyp_Model_DecreaseToServer = 22;
    static constexpr unsigned int EvtTyp_Model_DecreaseToClient = 23;
    static constexpr unsigned int EvtTyp_Model_SerializeToMemory = 30;
    static constexpr unsigned int EvtTyp_Model_SerializeToHolder = 31;
    static constexpr unsigned int EvtTyp_Model_SerializeToString = 32;
    static constexpr unsigned int EvtTyp_Model_DeserializeFromMemory = 33;
    static constexpr unsigned int EvtTyp_Model_DeserializeFromHolder = 34;
    static constexpr unsigned int EvtTyp_Model_DeserializeFromString = 35;
    static constexpr unsigned int EvtTyp_Model_RequestDeserializeFromHolder = 36;
    static constexpr unsigned int EvtTyp_Model_ChildIds = 40;
    static constexpr unsigned int EvtTyp_Model_ChildNames = 41;
    static constexpr unsigned int EvtTyp_Model_MemorySize = 42;
    static constexpr unsigned int EvtTyp_Model_ElementSum = 43;
    static constexpr unsigned int EvtTyp_Model_ElementNames = 44;

    // What the root keeps per connected client (a client root: one entry for its server).
    struct PortInfo
    {
        unsigned int portIndex;
        unsigned int cachePeriod;
        unsigned int elapsed;
    };

    explicit ModelRoot(EvtSrv::EventPortManager* manager);
    ~ModelRoot() override;

    // Sharing a root inside one process.
    static ModelRoot* getModelClientProxy(EvtSrv::EventPortManager* manager, const char* name);
    static void releaseModel(ModelRoot* root);

    // Roles.
    unsigned int startAsServer(const char* name, bool dynamic, EvtSrv::MemoryAdapter* adapter);
    unsigned int startAsLocalServer(const char* name, bool dynamic);
    unsigned int startAsLocalClient(bool dynamic);
    unsigned int startAsClient(const char* serverName, unsigned int cachePeriod, unsigned int connectBehave);
    unsigned int stop(bool freeMemory);
    bool isServer() const { return (role & RootRole_Server) != 0; }
    bool isCompletedUnsubscribe() const;
    PortInfo* getPortInfo(unsigned short clientId);

    // Part paths. Writing one answers ModelRes_UnknownError when the holder cannot take it.
    unsigned int setChildPart(ModelPart* part, EvtSrv::MemoryHolder& holder);
    ModelPart* getChildPart(EvtSrv::MemoryHolder& holder);
    using ModelNode::getChildPart;

    bool isEqualMemory(ModelPart* part, unsigned short index, EvtSrv::MemoryHolder* holder, void* unused);
    using ModelNode::isEqualMemory;

    unsigned int sendEventToClient(unsigned int portIndex, unsigned int type, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply, unsigned int behave);
    unsigned int sendEventToServer(unsigned int type, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply, unsigned int behave);

    // Client side of the protocol.
    unsigned int setToServer(ModelPart* part, const void* image, unsigned short index, bool force);
    unsigned int getFromServer(ModelPart* part, void* image, unsigned short index);
    unsigned int subscribeToServer(ModelPart* part, unsigned char behave, void* copy, unsigned short index);
    unsigned int unsubscribeToServer(ModelPart* part);
    unsigned int requestUpdateToServer(ModelPart* part, unsigned short index, bool toAll, void* copy);
    unsigned int increaseToServer(ModelPart* part, unsigned short& id, unsigned long& offset);
    unsigned int decreaseToServer(ModelPart* part, unsigned short id);
    unsigned int serializeFromServer(ModelPart* part, void*& buffer, unsigned int& size,
                                     unsigned short index);
    unsigned int serializeFromServer(ModelPart* part, EvtSrv::MemoryHolder& out, unsigned short index);
    unsigned int serializeFromServer(ModelPart* part, std::ostringstream& out, unsigned short index);
    unsigned int deserializeToServer(ModelPart* part, void* buffer, unsigned int size, unsigned short index,
                                     bool force);
    unsigned int deserializeToServer(ModelPart* part, const EvtSrv::MemoryHolder& in, unsigned short index,
                                     bool force);
    unsigned int deserializeToServer(ModelPart* part, const std::istringstream& in, unsigned short index,
                                     bool force);
    unsigned int requestDeserializeFromServer(ModelPart* part, unsigned short index, bool force);
    unsigned int getChildIdsFromServer(ModelPart* part, std::vector<unsigned short>& ids);
    unsigned int getChildNamesFromServer(ModelPart* part, std::vector<std::string>& names);
    unsigned int getMemorySizeFromServer(ModelPart* part, unsigned short index);
    unsigned short getElementSumFromServer(ModelPart* part);
    unsigned int getElementNamesFromServer(ModelPart* part, std::vector<std::string>& names);
    using ModelPart::getFromServer;
    using ModelPart::requestUpdateToServer;
    using ModelPart::setToServer;
    using ModelPart::subscribeToServer;
    using ModelPart::unsubscribeToServer;

    // Server side of the protocol.
    unsigned int sendUpdateToClient(ModelPart* part, void* image, unsigned short index,
                                    unsigned short subscriberId);
    unsigned int sendEventToClient(ModelPart* part, unsigned int event);
    unsigned int increaseToClient(ModelPart* part, unsigned short id, unsigned long offset,
                                  unsigned short subscriberId, unsigned short excludedId);
    unsigned int decreaseToClient(ModelPart* part, unsigned short id);

    // Node overrides.
    unsigned char getClass() const override;
    unsigned int getMemorySize(unsigned short index) override;
    using EvtSrv::EventPort::connect;
    using EvtSrv::EventPort::disconnect;
    using ModelNode::connect;
    using ModelNode::disconnect;

    // Event port hooks.
    unsigned int receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply) override;
    void receiveDisconnection(const char* clientName, EvtSrv::MemoryHolder* payload) override;
    void notifyConnectCarrierKind(EvtSrv::_CarrierKind kind) override;
    void finishActiveTerm(int elapsed) override;
    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override;

    // Accessors.
    unsigned int getRole() const { return role; }
    EvtSrv::MemoryPool* getMemoryPool() const { return pool; }
    int getUseCount() const { return useCount; }
    unsigned short getLastClientId() const { return lastClientId; }
    unsigned int getUnsubscribeTime() const { return unsubscribeTime; }
    int getCachedClientCount() const { return cachedClientCount; }
    EvtSrv::_CarrierKind getCarrierKind() const { return carrierKind; }
    bool isDynamicPool() const { return dynamicPool; }
    const std::map<unsigned short, PortInfo>& getPorts() const { return ports; }

private:
    void makePool(EvtSrv::MemoryAdapter* adapter, bool master, bool dynamic);
    unsigned short clientIdOfSender(const char* senderName, bool& known);
    // Whether an event of this type from this sender is one of this root's role from one of its peers.
    bool acceptsFrom(const char* senderName, unsigned int type);
    unsigned int sendToOneClient(unsigned short clientId, unsigned int type, EvtSrv::MemoryHolder& payload,
                                 unsigned int behave);

    int useCount = 1;
    EvtSrv::MemoryPool* pool = nullptr;
    unsigned int role = 0;
    EvtSrv::_CarrierKind carrierKind{};
    bool dynamicPool = false;
    unsigned short lastClientId = 0;
    bool clientIdWrapped = false;
    bool sendToClients = true;
    bool sendToServer = true;
    int cachedClientCount = 0;
    std::map<unsigned short, PortInfo> ports;
    unsigned int unsubscribeTime = 0;
    std::string portName;         // the name served or connected to, for reports
    std::string connectingServer; // while startAsClient connects: the server it connects to
};

} // namespace ModelSrv
