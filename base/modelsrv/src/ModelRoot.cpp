/*
 * Implements the root of a model tree, which is also the event port that links a server's tree
 * with those of its clients. A start method sets the role, provides a memory pool and spreads it
 * over the parts; stop undoes this. Client methods write a part's path and arguments into a
 * request, and receiveMain at the other end reads the same cells in the same order, finds the part
 * and acts on it. Changes on the server travel back to subscribed clients through the send
 * methods. The map of ports, keyed by client id, must follow connections, since port indexes
 * shift.
 */
#include "modelsrv/ModelRoot.h"

#include <cstdlib>
#include <cstring>

#include "evtsrv/EventPortManager.h"
#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"
#include "evtsrv/MemoryPool.h"
#include "modelsrv/ModelCodec.h"
// MODELSRV_REPORT expands this name at each place of use, so it has to stay defined until the last
// report in the file.
#define MODELSRV_SOURCE_NAME "ModelRoot.cpp"
#include "ModelReport.h"

namespace ModelSrv
{

using EvtSrv::MemoryHolder;

namespace model_root
{

// The size given to the request, reply and notice holders created here; upload and download in
// ModelPart pass the same number.
constexpr unsigned int RequestCapacity = 992;

// The ranges have gaps: 17 and 20 are known, 18 and 19 are not. A new event type needs its number
// here as well as a case in receiveMain, or it is turned away before the switch.
bool isKnownEventType(unsigned int type)
{
    return (type >= 10 && type <= 17) || (type >= 20 && type <= 23) || (type >= 30 && type <= 36) ||
           (type >= 40 && type <= 44);
}

// The events a server sends to its clients; DeserializeFromHolder goes both ways.
bool isEventToClient(unsigned int type)
{
    switch (type)
    {
    case ModelRoot::EvtTyp_Model_CompleteSubscribe:
    case ModelRoot::EvtTyp_Model_Update:
    case ModelRoot::EvtTyp_Model_Initialize:
    case ModelRoot::EvtTyp_Model_IncreaseToClient:
    case ModelRoot::EvtTyp_Model_DecreaseToClient:
    case ModelRoot::EvtTyp_Model_DeserializeFromHolder:
        return true;
    default:
        return false;
    }
}

// Whatever is not sent to clients counts as meant for the server, even an unknown number.
// receiveMain therefore asks isKnownEventType first.
bool isEventToServer(unsigned int type)
{
    return type == ModelRoot::EvtTyp_Model_DeserializeFromHolder || !isEventToClient(type);
}

// Reads a text list reply: u32 count, then count texts.
unsigned int readNames(MemoryHolder& reply, std::vector<std::string>& names)
{
    unsigned int count = 0;
    if (Codec::getU32(reply, count) != ModelRes_Success)
        return ModelRes_StructureFailed;
    // Every text takes at least its 4-byte count: a larger count cannot be in the reply.
    if (count > Codec::remaining(reply) / 4)
        return ModelRes_StructureFailed;
    names.resize(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        if (Codec::getString(reply, names[i]) != ModelRes_Success)
            return ModelRes_StructureFailed;
    }
    return ModelRes_Success;
}

// The counterpart of readNames: a count, then the texts, stopping at the first failed write. A
// sender that wants no reply gets success without any work.
unsigned int writeNames(MemoryHolder* reply, const std::vector<std::string>& names)
{
    if (!reply)
        return ModelRes_Success;
    unsigned int r = Codec::putU32(*reply, static_cast<unsigned int>(names.size()));
    for (auto it = names.begin(); it != names.end() && r == ModelRes_Success; ++it)
        r = Codec::putString(*reply, *it);
    return r;
}

// Sends the request `build` writes and hands the answer, read from its first cell, to `read`; a failed build
// or send answers its own code and reads nothing. A root that does not send to its server answers
// ModelRes_DoNothing.
template <class Build, class Read>
unsigned int askServer(ModelRoot& root, unsigned int type, Build build, Read read)
{
    MemoryHolder request(RequestCapacity);
    MemoryHolder reply(RequestCapacity);
    unsigned int r = build(request);
    if (r != ModelRes_Success)
        return r;
    r = root.sendEventToServer(type, &request, &reply, EvtSrv::EvtBehave_Void);
    if (r != ModelRes_Success)
        return r;
    Codec::seekTo(reply, MemoryHolder::HeaderSize);
    return read(reply);
}

// Asks the server for a text list about a part (its child names or its element names).
unsigned int askNames(ModelRoot& root, ModelPart* part, unsigned int type, std::vector<std::string>& names)
{
    return askServer(
        root, type, [&](MemoryHolder& request) { return root.setChildPart(part, request); },
        [&](MemoryHolder& reply) { return readNames(reply, names); });
}

// Hands one message to every subscriber of a list but `skipped` (SubscriberId_Void skips nobody:
// no client holds that id). Receivers may subscribe or unsubscribe while they are told, so a copy
// of the list is walked. Answers the result of the last send.
template <class Send>
unsigned int sendToEach(const std::vector<unsigned short>& subscribers, unsigned short skipped, Send send)
{
    const std::vector<unsigned short> targets = subscribers;
    unsigned int r = ModelRes_Success;
    for (unsigned short target : targets)
    {
        if (target != skipped)
            r = send(target);
    }
    return r;
}

} // namespace model_root
using model_root::askNames;
using model_root::askServer;
using model_root::isEventToClient;
using model_root::isEventToServer;
using model_root::isKnownEventType;
using model_root::RequestCapacity;
using model_root::sendToEach;
using model_root::writeNames;

// The root has neither parent nor name; the missing parent is what ends the walk in
// ModelPart::findRoot.
ModelRoot::ModelRoot(EvtSrv::EventPortManager* manager)
    : ModelNode(nullptr, nullptr), EvtSrv::EventPort(manager)
{
}

ModelRoot::~ModelRoot()
{
    // On a root that is not started, stop returns before it reaches the ports and the pool, which
    // is why both are handled again below.
    stop(true);
    ports.clear();
    if (pool)
    {
        // A pool kept by an earlier stop(false) goes with the root.
        ModelNode::fin();
        delete pool;
        pool = nullptr;
    }
}

unsigned char ModelRoot::getClass() const
{
    return ModelPartClass_Root;
}

unsigned int ModelRoot::getMemorySize(unsigned short index)
{
    return ModelNode::getMemorySize(index);
}

// Looks the root up by its port name and counts one more user. Each root obtained here must be
// given back with releaseModel; null means that no such port exists or that it is no model root,
// and then nothing was counted.
ModelRoot* ModelRoot::getModelClientProxy(EvtSrv::EventPortManager* manager, const char* name)
{
    if (!manager || !name)
        return nullptr;
    // Other kinds of port may be registered under a name: only a model root is shared.
    ModelRoot* root = dynamic_cast<ModelRoot*>(manager->getServerOrClientPort(name));
    if (!root)
        return nullptr;
    ++root->useCount;
    return root;
}

void ModelRoot::releaseModel(ModelRoot* root)
{
    if (!root)
        return;
    // Compares the count before lowering it: with 2 users the first call leaves 1 and keeps the
    // root, the next one sees 1 and deletes it. The pointer must not be used after a release.
    if (root->useCount-- <= 1)
    {
        root->stop(true);
        delete root;
    }
}

// Allocates one block for the whole tree and lets init share it out among the parts. The size is
// taken at this moment, so the members that are to live in the block must already have been added.
void ModelRoot::makePool(EvtSrv::MemoryAdapter* adapter, bool master, bool dynamic)
{
    const unsigned long size = getMemorySize(ModelPartIndex_All);
    if (dynamic)
    {
        pool = new EvtSrv::DynamicMemoryPool(adapter, size, master, true, 0);
    }
    else
    {
        pool = new EvtSrv::StaticMemoryPool(adapter, size, master, false, 0);
    }
    ModelNode::init(pool->allocMemory(size, 0));
}

unsigned int ModelRoot::startAsServer(const char* serverName, bool dynamic, EvtSrv::MemoryAdapter* adapter)
{
    stop(true);
    const unsigned int r = makePublic(serverName, nullptr);
    portName = serverName ? serverName : getServerPortName();
    dynamicPool = dynamic;
    if (!pool)
    {
        makePool(adapter ? adapter : EvtSrv::MemoryPool::SharedMemory(), true, dynamic);
    }
    else if (adapter)
    {
        delete adapter;
    }
    role |= RootRole_Server;
    return r;
}

// Registers the port with the manager under its name and uses heap memory, without the makePublic
// call of startAsServer. getModelClientProxy can then find the root by that name in the same
// manager.
unsigned int ModelRoot::startAsLocalServer(const char* serverName, bool dynamic)
{
    stop(true);
    if (!serverName)
        serverName = getServerPortName();
    portName = serverName ? serverName : "";
    if (EvtSrv::EventPortManager* manager = getManager())
        manager->addPort(this, serverName);
    dynamicPool = dynamic;
    if (!pool)
        makePool(EvtSrv::MemoryPool::HeapMemory(), true, dynamic);
    role |= RootRole_Server | RootRole_Local;
    return ModelRes_Success;
}

// A root that already owns its memory keeps the pool, and with it the values, across the restart.
// Otherwise the old pool is freed and a heap pool is created. RootRole_OwnMemory later makes
// receiveMain store incoming values itself.
unsigned int ModelRoot::startAsLocalClient(bool dynamic)
{
    stop(!(role & RootRole_OwnMemory));
    dynamicPool = dynamic;
    if (!pool)
        makePool(EvtSrv::MemoryPool::HeapMemory(), true, dynamic);
    role |= RootRole_Client | RootRole_Local | RootRole_OwnMemory;
    return ModelRes_Success;
}

// Connects in one of two ways. A root with its own memory, left by startAsLocalClient, asks for
// copies at the given cache period and stores them itself. Any other sends CachePeriod_Stop and
// takes the description of the server's memory from the reply. The client role is set only after
// the connection succeeded; a failure leaves the root stopped.
unsigned int ModelRoot::startAsClient(const char* serverName, unsigned int cachePeriod,
                                      unsigned int connectBehave)
{
    stop(!(role & RootRole_OwnMemory));
    MemoryHolder request(RequestCapacity);
    MemoryHolder reply(RequestCapacity);
    // The last id received is proposed again, so a returning client can keep its id if nobody else
    // took it meanwhile. receiveConnection reads the two cells in this order.
    const unsigned int built = Codec::allWritten(
        {Codec::putU16(request, lastClientId),
         Codec::putU32(request, (role & RootRole_OwnMemory) ? cachePeriod : CachePeriod_Stop)});
    if (built != ModelRes_Success)
        return built;
    // The server tells a connecting client of its children before the connection completes.
    connectingServer = serverName ? serverName : "";
    const unsigned int r = EvtSrv::EventPort::connect(serverName, nullptr, &request, &reply, connectBehave);
    connectingServer.clear();
    if (r != ModelRes_Success)
        return r;
    portName = serverName ? serverName : getServerPortName();
    // The server's entry has no client port index. EvtPortIndex_Max marks that, and
    // receiveDisconnection leaves an entry with this mark alone.
    ports[SubscriberId_Server] = PortInfo{EvtSrv::EvtPortIndex_Max, CachePeriod_Stop, 0};

    if (!(role & RootRole_OwnMemory))
    {
        // Over these carriers the parts are given no memory. An unforced read then finds no local
        // image and goes to the server.
        if (carrierKind > EvtSrv::CarrierKind_Fifo)
        {
            ModelNode::init(nullptr);
        }
        else if (!pool)
        {
            // receiveConnection writes the dynamic flag, the client id and then the pool
            // description. The first two must be read in this order, since DeserializeMemory goes
            // on from where they end.
            Codec::seekTo(reply, MemoryHolder::HeaderSize);
            unsigned int dynamic = 0;
            unsigned short clientId = 0;
            if (Codec::getU32(reply, dynamic) == ModelRes_Success &&
                Codec::getU16(reply, clientId) == ModelRes_Success)
            {
                dynamicPool = dynamic != 0;
                lastClientId = clientId;
                makePool(EvtSrv::MemoryPool::DeserializeMemory(reply), false, dynamicPool);
            }
            else
            {
                // A reply without the server's memory: keep no images, every read goes to the server.
                ModelNode::init(nullptr);
            }
        }
    }
    // Set before the parts are connected, so whatever asks for the role while connecting already
    // finds a client.
    role |= RootRole_Client;
    ModelNode::connect(this);
    return r;
}

// Ends the current role and forgets the peers. With freeMemory false the pool, its values and
// RootRole_OwnMemory stay for the next start. The result is that of closing the port, or
// ModelRes_DoNothing for a root that was not started.
unsigned int ModelRoot::stop(bool freeMemory)
{
    unsigned int r = ModelRes_Success;
    if (role & RootRole_Server)
    {
        if (role & RootRole_Local)
        {
            // A manager destroyed first has already let go of its ports.
            if (EvtSrv::EventPortManager* manager = getManager())
                manager->removePort(this);
            role &= ~RootRole_Local;
        }
        else
        {
            r = makeLocal(nullptr);
        }
        role &= ~RootRole_Server;
    }
    else if (role & RootRole_Client)
    {
        if (role & RootRole_Local)
        {
            role &= ~RootRole_Local;
        }
        else
        {
            // The parts are disconnected first, while the connection to the server still stands.
            ModelNode::disconnect(this);
            r = EvtSrv::EventPort::disconnect(nullptr, nullptr);
        }
        role &= ~RootRole_Client;
    }
    else
    {
        // Leaves before the pool is looked at, so stop(true) on an idle root does not free a pool
        // kept earlier; the destructor does.
        return ModelRes_DoNothing;
    }
    ports.clear();
    if (freeMemory && pool)
    {
        ModelNode::fin();
        delete pool;
        pool = nullptr;
        role &= ~RootRole_OwnMemory;
    }
    return r;
}

// Tells whether enough time has passed since the last unsubscribe. finishActiveTerm adds up the
// time: three terms of 400 give 1200, enough for a carrier below CarrierKind_Socket, which needs
// more than 1000, but not for the others, which need more than 3000.
bool ModelRoot::isCompletedUnsubscribe() const
{
    return carrierKind < EvtSrv::CarrierKind_Socket ? unsubscribeTime > 1000u : unsubscribeTime > 3000u;
}

ModelRoot::PortInfo* ModelRoot::getPortInfo(unsigned short clientId)
{
    auto it = ports.find(clientId);
    return it == ports.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Part paths.

unsigned int ModelRoot::setChildPart(ModelPart* part, MemoryHolder& holder)
{
    std::vector<unsigned short> ids;
    // Only reserves room for the usual depth; deeper trees make the list grow.
    ids.reserve(standardMaxNodeDepth);
    ModelPart* current = part;
    while (current && current != this)
    {
        ids.push_back(current->getId());
        ModelPart* up = current->getParentNode();
        if (!up)
        {
            MODELSRV_REPORT("ModelRoot::setChildPart:: can't get parent part!\n");
            break;
        }
        current = up;
    }
    unsigned int r = ModelRes_Success;
    for (auto it = ids.rbegin(); it != ids.rend() && r == ModelRes_Success; ++it)
        r = Codec::putU16(holder, *it);
    return r == ModelRes_Success ? Codec::putU16(holder, ModelPartId_Void) : r;
}

// Follows the ids that setChildPart wrote and leaves the holder just behind the end mark, where
// the arguments of the event begin. A path that breaks off or names an unknown child gives null.
ModelPart* ModelRoot::getChildPart(MemoryHolder& holder)
{
    ModelPart* current = this;
    while (true)
    {
        unsigned short childId = 0;
        if (Codec::getU16(holder, childId) != ModelRes_Success)
            return nullptr;
        if (childId == ModelPartId_Void)
            return current;
        current = current->getChildPart(childId);
        if (!current)
            return nullptr;
    }
}

// Compares the server's current value with the copy a client sent in the holder, which is
// consumed. A missing value or a copy that cannot be decoded counts as different, so the caller
// sends the current value rather than leave the client with a doubtful one.
bool ModelRoot::isEqualMemory(ModelPart* part, unsigned short index, MemoryHolder* holder, void*)
{
    if (!part || !holder)
        return false;
    const unsigned int n = part->getMemorySize(index);
    if (n == 0)
        return false;
    ScratchImage current(n);
    if (!part->gatherImage(current.data(), index))
        return false;
    ScratchImage scratch(n);
    if (part->decode(*holder, scratch.data(), index) != ModelRes_Success)
        return false;
    return part->isEqualMemory(current.data(), scratch.data(), index);
}

unsigned int ModelRoot::sendEventToClient(unsigned int portIndex, unsigned int type, MemoryHolder* payload,
                                          MemoryHolder* reply, unsigned int behave)
{
    // sendToClients is a switch for outgoing traffic: when it is off, a change on the server still
    // takes effect locally but is not sent. sendToServer does the same for requests in the other
    // direction.
    if (!sendToClients)
        return ModelRes_DoNothing;
    return sendClientPort(portIndex, type, payload, reply, behave);
}

unsigned int ModelRoot::sendEventToServer(unsigned int type, MemoryHolder* payload, MemoryHolder* reply,
                                          unsigned int behave)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    return sendServerPort(type, payload, reply, behave);
}

// ---------------------------------------------------------------------------------------------
// Client side of the protocol.

unsigned int ModelRoot::setToServer(ModelPart* part, const void* image, unsigned short index, bool force)
{
    // A local client has no server to ask. It stores the value in its own memory, and the reader
    // announces it to the local updaters as a server would. Success is reported even if the part
    // refused the value.
    if (role & RootRole_Local)
    {
        if (!(role & RootRole_OwnMemory))
            return ModelRes_DoNothing;
        part->deserialize(image, index, this, force);
        return ModelRes_Success;
    }
    if (!sendToServer)
        return ModelRes_DoNothing;
    MemoryHolder request(RequestCapacity);
    const unsigned int built =
        Codec::allWritten({setChildPart(part, request), Codec::putU16(request, index),
                           Codec::putU8(request, force ? 1 : 0), part->encode(request, image, index)});
    if (built != ModelRes_Success)
        return built;
    return sendServerPort(EvtTyp_Model_Set, &request, nullptr, EvtSrv::EvtBehave_CanDelay);
}

unsigned int ModelRoot::getFromServer(ModelPart* part, void* image, unsigned short index)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    return askServer(
        *this, EvtTyp_Model_Get,
        [&](MemoryHolder& request) {
            return Codec::allWritten({setChildPart(part, request), Codec::putU16(request, index)});
        },
        [&](MemoryHolder& reply)
        {
            const unsigned int r = part->decode(reply, image, index);
            if (r != ModelRes_Success)
                return r;
            // A root with its own memory also keeps the fetched value, so that a later unforced
            // read can be answered without the server. It is stored without an announcement.
            if (role & RootRole_OwnMemory)
                part->scatterImage(image, index);
            return ModelRes_Success;
        });
}

unsigned int ModelRoot::subscribeToServer(ModelPart* part, unsigned char behave, void* copy,
                                          unsigned short index)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    // With this bit set the server expects an index and an encoded copy behind the behave byte.
    // Without a copy they are not sent, so the bit must go as well.
    if (!copy)
        behave = static_cast<unsigned char>(behave & ~SubscribeBehave_CheckUpdate);
    MemoryHolder request(RequestCapacity);
    unsigned int built = Codec::allWritten({setChildPart(part, request), Codec::putU8(request, behave)});
    if (built == ModelRes_Success && (behave & SubscribeBehave_CheckUpdate))
        built = Codec::allWritten({Codec::putU16(request, index), part->encode(request, copy, index)});
    if (built != ModelRes_Success)
        return built;
    return sendServerPort(EvtTyp_Model_Subscribe, &request, nullptr, EvtSrv::EvtBehave_CanDelay);
}

unsigned int ModelRoot::unsubscribeToServer(ModelPart* part)
{
    // Restarts the waiting time that isCompletedUnsubscribe measures, even when requests to the
    // server are switched off.
    unsubscribeTime = 0;
    if (!sendToServer)
        return ModelRes_DoNothing;
    MemoryHolder request(RequestCapacity);
    const unsigned int built = setChildPart(part, request);
    if (built != ModelRes_Success)
        return built;
    return sendServerPort(EvtTyp_Model_Unsubscribe, &request, nullptr, EvtSrv::EvtBehave_CanDelay);
}

unsigned int ModelRoot::requestUpdateToServer(ModelPart* part, unsigned short index, bool toAll, void* copy)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    MemoryHolder request(RequestCapacity);
    unsigned int built =
        Codec::allWritten({setChildPart(part, request), Codec::putU16(request, index),
                           Codec::putU8(request, toAll ? 1 : 0), Codec::putU8(request, copy ? 1 : 0)});
    if (built == ModelRes_Success && copy)
        built = part->encode(request, copy, index);
    if (built != ModelRes_Success)
        return built;
    return sendServerPort(EvtTyp_Model_RequestUpdate, &request, nullptr, EvtSrv::EvtBehave_CanDelay);
}

// Asks the server to add a child to the part and returns the new child's id and offset. The offset
// travels as 32 bits.
unsigned int ModelRoot::increaseToServer(ModelPart* part, unsigned short& childId, unsigned long& offset)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    return askServer(
        *this, EvtTyp_Model_IncreaseToServer,
        [&](MemoryHolder& request) { return setChildPart(part, request); },
        [&](MemoryHolder& reply)
        {
            unsigned short newId = 0;
            unsigned int newOffset = 0;
            if (Codec::getU16(reply, newId) != ModelRes_Success ||
                Codec::getU32(reply, newOffset) != ModelRes_Success)
                return ModelRes_StructureFailed;
            // Both cells are read before either result is set, so a reply that is cut short leaves
            // the caller's values as they were.
            childId = newId;
            offset = newOffset;
            return ModelRes_Success;
        });
}

unsigned int ModelRoot::decreaseToServer(ModelPart* part, unsigned short childId)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    MemoryHolder request(RequestCapacity);
    const unsigned int built =
        Codec::allWritten({setChildPart(part, request), Codec::putU16(request, childId)});
    if (built != ModelRes_Success)
        return built;
    return sendServerPort(EvtTyp_Model_DecreaseToServer, &request, nullptr, EvtSrv::EvtBehave_Void);
}

// Fetches the raw image into a buffer grown with realloc, so the buffer must be null or come from
// the malloc family, and the caller frees it.
unsigned int ModelRoot::serializeFromServer(ModelPart* part, void*& buffer, unsigned int& size,
                                            unsigned short index)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    return askServer(
        *this, EvtTyp_Model_SerializeToMemory,
        [&](MemoryHolder& request) {
            return Codec::allWritten({setChildPart(part, request), Codec::putU16(request, index)});
        },
        [&](MemoryHolder& reply)
        {
            unsigned int n = 0;
            // A count larger than the bytes that are left is refused before memory is requested
            // for it.
            if (Codec::getU32(reply, n) != ModelRes_Success || n > Codec::remaining(reply))
                return ModelRes_StructureFailed;
            void* grown = std::realloc(buffer, n ? n : 1);
            if (!grown)
                return ModelRes_UnknownError;
            // Handed back at once because realloc may have moved the block. Should reading fail
            // next, the caller still holds a pointer it can free, while size keeps its old value.
            buffer = grown;
            if (Codec::getBytes(reply, buffer, n) != ModelRes_Success)
                return ModelRes_StructureFailed;
            size = n;
            return ModelRes_Success;
        });
}

// The caller's holder serves as the reply itself, so the encoded value needs no copying. It is not
// rewound here: whoever reads it goes to the first cell first, as ModelPart::download does.
unsigned int ModelRoot::serializeFromServer(ModelPart* part, MemoryHolder& out, unsigned short index)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    MemoryHolder request(RequestCapacity);
    const unsigned int built =
        Codec::allWritten({setChildPart(part, request), Codec::putU16(request, index)});
    if (built != ModelRes_Success)
        return built;
    return sendServerPort(EvtTyp_Model_SerializeToHolder, &request, &out, EvtSrv::EvtBehave_Void);
}

unsigned int ModelRoot::serializeFromServer(ModelPart* part, std::ostringstream& out, unsigned short index)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    return askServer(
        *this, EvtTyp_Model_SerializeToString,
        [&](MemoryHolder& request) {
            return Codec::allWritten({setChildPart(part, request), Codec::putU16(request, index)});
        },
        [&](MemoryHolder& reply)
        {
            std::string text;
            if (Codec::getString(reply, text) != ModelRes_Success)
                return ModelRes_StructureFailed;
            out << text;
            return ModelRes_Success;
        });
}

// The server accepts the image only if size is exactly that of the part for this index; any other
// size is answered with ModelRes_StructureFailed and changes nothing.
unsigned int ModelRoot::deserializeToServer(ModelPart* part, void* buffer, unsigned int size,
                                            unsigned short index, bool force)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    MemoryHolder request(RequestCapacity);
    const unsigned int built = Codec::allWritten(
        {setChildPart(part, request), Codec::putU32(request, size), Codec::putU16(request, index),
         Codec::putU8(request, force ? 1 : 0), Codec::putBytes(request, buffer, size)});
    if (built != ModelRes_Success)
        return built;
    return sendServerPort(EvtTyp_Model_DeserializeFromMemory, &request, nullptr, EvtSrv::EvtBehave_Void);
}

unsigned int ModelRoot::deserializeToServer(ModelPart* part, const MemoryHolder& in, unsigned short index,
                                            bool force)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    MemoryHolder request(RequestCapacity);
    const unsigned int built = Codec::allWritten(
        {setChildPart(part, request), Codec::putU16(request, index), Codec::putU8(request, force ? 1 : 0)});
    if (built != ModelRes_Success)
        return built;
    // What lies behind the header is already encoded and is appended as it stands. A holder with
    // nothing behind its header adds nothing, and the server then finds no value after the flag.
    const unsigned int n =
        in.getUsedSize() > MemoryHolder::HeaderSize ? in.getUsedSize() - MemoryHolder::HeaderSize : 0u;
    if (n)
    {
        // Reserves n bytes behind the cells written so far. The buffer address is asked for
        // afterwards, so the copy stays right even if reserving moved the buffer.
        const unsigned int at = request.currentOffset(n);
        if (at == MemoryHolder::InvalidOffset)
            return ModelRes_UnknownError;
        std::memcpy(request.getBuffer() + at, in.getBuffer() + MemoryHolder::HeaderSize, n);
    }
    return sendServerPort(EvtTyp_Model_DeserializeFromHolder, &request, nullptr, EvtSrv::EvtBehave_Void);
}

// Sends the whole text of the stream, wherever its read position stands, and does not move that
// position.
unsigned int ModelRoot::deserializeToServer(ModelPart* part, const std::istringstream& in,
                                            unsigned short index, bool force)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    MemoryHolder request(RequestCapacity);
    const unsigned int built =
        Codec::allWritten({setChildPart(part, request), Codec::putU16(request, index),
                           Codec::putU8(request, force ? 1 : 0), Codec::putString(request, in.str())});
    if (built != ModelRes_Success)
        return built;
    return sendServerPort(EvtTyp_Model_DeserializeFromString, &request, nullptr, EvtSrv::EvtBehave_Void);
}

// Success means only that the request went out. The server answers with a DeserializeFromHolder
// event of its own, which carries the force flag back so that receiveMain can apply it when the
// value arrives.
unsigned int ModelRoot::requestDeserializeFromServer(ModelPart* part, unsigned short index, bool force)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    MemoryHolder request(RequestCapacity);
    const unsigned int built = Codec::allWritten(
        {setChildPart(part, request), Codec::putU16(request, index), Codec::putU8(request, force ? 1 : 0)});
    if (built != ModelRes_Success)
        return built;
    return sendServerPort(EvtTyp_Model_RequestDeserializeFromHolder, &request, nullptr,
                          EvtSrv::EvtBehave_Void);
}

// The reply has no count; the ids run up to ModelPartId_Void, and a reply that ends early ends the
// list too. They are appended, so ids already in the vector stay.
unsigned int ModelRoot::getChildIdsFromServer(ModelPart* part, std::vector<unsigned short>& ids)
{
    if (!sendToServer)
        return ModelRes_DoNothing;
    return askServer(
        *this, EvtTyp_Model_ChildIds, [&](MemoryHolder& request) { return setChildPart(part, request); },
        [&](MemoryHolder& reply)
        {
            unsigned short childId = 0;
            while (Codec::getU16(reply, childId) == ModelRes_Success && childId != ModelPartId_Void)
                ids.push_back(childId);
            return ModelRes_Success;
        });
}

unsigned int ModelRoot::getChildNamesFromServer(ModelPart* part, std::vector<std::string>& names)
{
    return askNames(*this, part, EvtTyp_Model_ChildNames, names);
}

// The answer is a plain size without an error code: 0 stands for a failed request as well as for a
// part without size. getElementSumFromServer works the same way.
unsigned int ModelRoot::getMemorySizeFromServer(ModelPart* part, unsigned short index)
{
    if (!sendToServer)
        return 0;
    unsigned int size = 0;
    const unsigned int r = askServer(
        *this, EvtTyp_Model_MemorySize,
        [&](MemoryHolder& request) {
            return Codec::allWritten({setChildPart(part, request), Codec::putU16(request, index)});
        },
        [&](MemoryHolder& reply) { return Codec::getU32(reply, size); });
    return r == ModelRes_Success ? size : 0u;
}

unsigned short ModelRoot::getElementSumFromServer(ModelPart* part)
{
    if (!sendToServer)
        return 0;
    unsigned short sum = 0;
    const unsigned int r = askServer(
        *this, EvtTyp_Model_ElementSum, [&](MemoryHolder& request) { return setChildPart(part, request); },
        [&](MemoryHolder& reply) { return Codec::getU16(reply, sum); });
    return r == ModelRes_Success ? sum : static_cast<unsigned short>(0);
}

unsigned int ModelRoot::getElementNamesFromServer(ModelPart* part, std::vector<std::string>& names)
{
    return askNames(*this, part, EvtTyp_Model_ElementNames, names);
}

// ---------------------------------------------------------------------------------------------
// Server side of the protocol.

unsigned int ModelRoot::sendToOneClient(unsigned short clientId, unsigned int type, MemoryHolder& payload,
                                        unsigned int behave)
{
    // Subscriber lists hold client ids, which stay fixed, while a port index shifts as clients
    // come and go. The index is therefore looked up at the moment of sending; an id that has left
    // gives ModelRes_UnknownError.
    auto it = ports.find(clientId);
    if (it == ports.end())
        return ModelRes_UnknownError;
    return sendEventToClient(it->second.portIndex, type, &payload, nullptr, behave);
}

// Sends a value to one client or to the whole subscriber list. The payload is built once and used
// for every receiver. A client named directly gets the value even if it is not in the list.
unsigned int ModelRoot::sendUpdateToClient(ModelPart* part, void* image, unsigned short index,
                                           unsigned short subscriberId)
{
    const std::vector<unsigned short>* list = part->getSubscribers();
    if (subscriberId == SubscriberId_Void && !list)
        return ModelRes_Success;
    MemoryHolder payload(RequestCapacity);
    const unsigned int built = Codec::allWritten(
        {setChildPart(part, payload), Codec::putU16(payload, index), part->encode(payload, image, index)});
    if (built != ModelRes_Success)
        return built;
    if (subscriberId != SubscriberId_Void)
    {
        return sendToOneClient(subscriberId, EvtTyp_Model_Update, payload, EvtSrv::EvtBehave_CanDelay);
    }
    return sendToEach(
        *list, SubscriberId_Server,
        [&](unsigned short target)
        { return sendToOneClient(target, EvtTyp_Model_Update, payload, EvtSrv::EvtBehave_CanDelay); });
}

// The event number itself becomes the message type, and the payload holds just the part's path. A
// client drops numbers that isEventToClient does not name, and of the others receiveMain hands
// EvtTyp_Model_Initialize to the part's handleEvent.
unsigned int ModelRoot::sendEventToClient(ModelPart* part, unsigned int event)
{
    const std::vector<unsigned short>* list = part->getSubscribers();
    if (!list)
        return ModelRes_Success;
    MemoryHolder payload(RequestCapacity);
    const unsigned int built = setChildPart(part, payload);
    if (built != ModelRes_Success)
        return built;
    return sendToEach(*list, SubscriberId_Server,
                      [&](unsigned short target)
                      { return sendToOneClient(target, event, payload, EvtSrv::EvtBehave_CanDelay); });
}

unsigned int ModelRoot::increaseToClient(ModelPart* part, unsigned short childId, unsigned long offset,
                                         unsigned short subscriberId, unsigned short excludedId)
{
    // A child nobody is told of needs no event: a list filled by a load adds thousands of them.
    const std::vector<unsigned short>* list = part->getSubscribers();
    if (subscriberId == SubscriberId_Void && !list)
        return ModelRes_Success;
    MemoryHolder payload(RequestCapacity);
    const unsigned int built =
        Codec::allWritten({setChildPart(part, payload), Codec::putU16(payload, childId),
                           Codec::putU32(payload, static_cast<unsigned int>(offset))});
    if (built != ModelRes_Success)
        return built;
    // One client is meant, so the list and excludedId play no part here.
    if (subscriberId != SubscriberId_Void)
    {
        return sendToOneClient(subscriberId, EvtTyp_Model_IncreaseToClient, payload, EvtSrv::EvtBehave_Void);
    }
    // excludedId is left out of the round; with SubscriberId_Void nobody is.
    return sendToEach(
        *list, excludedId,
        [&](unsigned short target)
        { return sendToOneClient(target, EvtTyp_Model_IncreaseToClient, payload, EvtSrv::EvtBehave_Void); });
}

// Tells the subscribers that a child has gone. A part that has never had a subscriber has no list,
// and the call ends before a payload is built.
unsigned int ModelRoot::decreaseToClient(ModelPart* part, unsigned short childId)
{
    const std::vector<unsigned short>* list = part->getSubscribers();
    if (!list)
        return ModelRes_Success;
    MemoryHolder payload(RequestCapacity);
    const unsigned int built =
        Codec::allWritten({setChildPart(part, payload), Codec::putU16(payload, childId)});
    if (built != ModelRes_Success)
        return built;
    return sendToEach(
        *list, SubscriberId_Void,
        [&](unsigned short target)
        { return sendToOneClient(target, EvtTyp_Model_DecreaseToClient, payload, EvtSrv::EvtBehave_Void); });
}

// ---------------------------------------------------------------------------------------------
// Event port hooks.

unsigned short ModelRoot::clientIdOfSender(const char* senderName, bool& known)
{
    known = false;
    const unsigned int portIndex = getClientPortIndex(senderName);
    if (portIndex == EvtSrv::EvtPortIndex_Max)
        return SubscriberId_Void;
    for (const auto& [clientId, info] : ports)
    {
        if (info.portIndex == portIndex)
        {
            known = true;
            return clientId;
        }
    }
    return SubscriberId_Void;
}

bool ModelRoot::acceptsFrom(const char* senderName, unsigned int type)
{
    if (!senderName)
        return false;
    if (isServer())
    {
        bool known = false;
        (void)clientIdOfSender(senderName, known);
        return known && isEventToServer(type);
    }
    if (role & RootRole_Client)
        return getServerPortIndex(senderName) != EvtSrv::EvtPortIndex_Max && isEventToClient(type);
    // Here the root has no role yet but is inside startAsClient: events from the server it is just
    // connecting to are let in, so that the children can arrive before the connection is complete.
    return !connectingServer.empty() && connectingServer == senderName && isEventToClient(type);
}

// Registers a new client: it makes room for its port index, settles its client id, answers with
// the memory description if the client keeps no copies of its own, and finally tells the parts.
unsigned int ModelRoot::receiveConnection(const char* clientName, MemoryHolder* payload, MemoryHolder* reply)
{
    const unsigned int r = EvtSrv::EventPort::receiveConnection(clientName, payload, reply);
    const unsigned int portIndex = getClientPortIndex(clientName);
    if (portIndex == EvtSrv::EvtPortIndex_Max)
        return r;
    // The new port takes its place among the existing indexes and pushes those from there on up by
    // one: if a client arrives at 1, the old 1 and 2 become 2 and 3. This must happen before the
    // new entry is added, or that entry would be moved too.
    for (auto& entry : ports)
    {
        if (entry.second.portIndex >= portIndex)
            ++entry.second.portIndex;
    }

    unsigned short proposed = 0;
    unsigned int period = CachePeriod_Stop;
    if (payload)
    {
        // Without readable cells the defaults apply: a proposal of 0 makes the server choose an
        // id, and CachePeriod_Stop means no periodic copies.
        if (Codec::getU16(*payload, proposed) != ModelRes_Success)
            proposed = 0;
        if (Codec::getU32(*payload, period) != ModelRes_Success)
            period = CachePeriod_Stop;
    }

    unsigned short clientId = proposed;
    // A proposed id is taken only when no other client holds it (and it is not a reserved value).
    if (proposed == 0 || proposed >= SubscriberId_Server || ports.count(proposed))
    {
        // Tries the ids after the last one given out: after 7 comes 8, or 9 if 8 is in use. Past
        // 65535 the 16-bit value returns to 0, which is noted in clientIdWrapped and skipped, as
        // are the values from SubscriberId_Server up. The limit of 0x10000 steps lets each 16-bit
        // value come up once.
        unsigned short candidate = lastClientId;
        for (unsigned int attempts = 0; attempts < 0x10000; ++attempts)
        {
            candidate = static_cast<unsigned short>(candidate + 1);
            if (candidate == 0)
                clientIdWrapped = true;
            if (candidate == 0 || candidate >= SubscriberId_Server)
                continue;
            if (!ports.count(candidate))
                break;
        }
        lastClientId = candidate;
        clientId = candidate;
    }

    if (period != CachePeriod_Stop)
    {
        ++cachedClientCount;
        // Restarts the time of the clients already there, so their next copies are counted from
        // the same moment as those of the new one.
        for (auto& entry : ports)
            entry.second.elapsed = 0;
    }
    else if (reply)
    {
        // A reply cut short leaves the client without the memory description: it then keeps no images
        // and asks the server for every value.
        if (Codec::allWritten({Codec::putU32(*reply, dynamicPool ? 1u : 0u),
                               Codec::putU16(*reply, clientId)}) == ModelRes_Success)
        {
            if (pool)
                EvtSrv::MemoryPool::SerializeMemory(pool, *reply);
            else
                (void)Codec::putU32(*reply, 0);
        }
    }
    // The entry has to exist before the parts are told, because a part that sends something to the
    // new client is looked up by id in this map.
    ports.try_emplace(clientId, PortInfo{portIndex, period, 0});
    ModelNode::notifyConnectionFromClient(clientId);
    return r;
}

// Undoes receiveConnection. The entry is erased before the parts hear of it, so whatever they
// still send to this id while cleaning up ends in sendToOneClient without reaching another client.
void ModelRoot::receiveDisconnection(const char* clientName, MemoryHolder* payload)
{
    EvtSrv::EventPort::receiveDisconnection(clientName, payload);
    const unsigned int portIndex = getClientPortIndex(clientName);
    if (portIndex == EvtSrv::EvtPortIndex_Max)
        return;
    unsigned short clientId = SubscriberId_Void;
    for (auto it = ports.begin(); it != ports.end(); ++it)
    {
        if (it->second.portIndex == portIndex)
        {
            if (it->second.cachePeriod != CachePeriod_Stop)
                --cachedClientCount;
            clientId = it->first;
            ports.erase(it);
            break;
        }
    }
    // Closes the gap in the indexes: when the client at 1 leaves, 2 becomes 1. Without this,
    // messages would go to the wrong ports from then on.
    for (auto& entry : ports)
    {
        if (entry.second.portIndex != EvtSrv::EvtPortIndex_Max && entry.second.portIndex > portIndex)
        {
            --entry.second.portIndex;
        }
    }
    ModelNode::notifyDisconnectionFromClient(clientId);
}

void ModelRoot::notifyConnectCarrierKind(EvtSrv::_CarrierKind kind)
{
    carrierKind = kind;
}

// Called with the time that has passed. It advances the unsubscribe time in every case, then sends
// a full copy of the model to the clients whose cache period has run out.
void ModelRoot::finishActiveTerm(int elapsed)
{
    unsubscribeTime += static_cast<unsigned int>(elapsed);
    if (cachedClientCount <= 0 || ports.empty())
        return;
    std::vector<PortInfo*> due;
    for (auto& entry : ports)
    {
        PortInfo& info = entry.second;
        if (info.cachePeriod == CachePeriod_Stop)
            continue;
        info.elapsed += static_cast<unsigned int>(elapsed);
        // With a period of 500 and terms of 200 a client is due at the third call, at 600. The
        // time then starts again from 0, so the extra 100 is not carried over.
        if (info.elapsed >= info.cachePeriod)
            due.push_back(&info);
    }
    if (due.empty())
        return;
    MemoryHolder payload(RequestCapacity);
    const bool built =
        Codec::allWritten({setChildPart(this, payload), Codec::putU16(payload, ModelPartIndex_All),
                           Codec::putU8(payload, 0), ModelNode::serialize(payload, ModelPartIndex_All)}) ==
        ModelRes_Success;
    for (PortInfo* info : due)
    {
        info->elapsed = 0;
        // A copy cut short would make the clients drop what it leaves out: none goes out this time.
        if (sendToClients && built)
        {
            sendClientPort(info->portIndex, EvtTyp_Model_DeserializeFromHolder, &payload, nullptr,
                           EvtSrv::EvtBehave_Void);
        }
    }
}

// The single entry for events of both directions. Each event starts with a part's path, and what
// follows is read in the order in which the matching send method wrote it. A missing payload, a
// bad path, an unknown type or a wrong sender ends the call before a part is changed.
unsigned int ModelRoot::receiveMain(const char* senderName, unsigned int type, MemoryHolder* payload,
                                    MemoryHolder* reply)
{
    if (!payload)
        return ModelRes_StructureFailed;
    // Moves the payload past the path, so each case below begins with its own first cell.
    ModelPart* part = getChildPart(*payload);
    if (!part)
    {
        MODELSRV_REPORT("ModelRoot::receiveMain:: can't get child part! / event[%d]:[%s]->[%s]\n",
                        static_cast<int>(type), senderName ? senderName : "", portName.c_str());
        return ModelRes_StructureFailed;
    }
    if (!isKnownEventType(type))
        return EvtSrv::EvtRes_UnknownError;
    // A root takes only the events of its role, and only from its peers: a server from the clients
    // connected to it, a client from the servers it connected to. Anything else changes nothing.
    if (!acceptsFrom(senderName, type))
    {
        MODELSRV_REPORT("ModelRoot::receiveMain:: refused event! / event[%d]:[%s]->[%s]\n",
                        static_cast<int>(type), senderName ? senderName : "", portName.c_str());
        return EvtSrv::EvtRes_UnknownError;
    }

    unsigned short index = ModelPartIndex_All;
    unsigned char flag = 0;
    bool known = false;

    switch (type)
    {
    case EvtTyp_Model_Set:
    case EvtTyp_Model_DeserializeFromHolder:
    {
        if (Codec::getU16(*payload, index) != ModelRes_Success ||
            Codec::getU8(*payload, flag) != ModelRes_Success)
        {
            return ModelRes_StructureFailed;
        }
        // Nodes check their whole payload themselves; other parts are checked here so that a bad
        // payload stores nothing.
        if (part->getClass() == ModelPartClass_Part)
        {
            // The path, index and flag are already behind the cursor, so the reader has to return
            // to this spot and not to the start of the holder.
            const unsigned int start = Codec::tell(*payload);
            const unsigned int r = part->validate(*payload, index);
            Codec::seekTo(*payload, start);
            if (r != ModelRes_Success)
                return r;
        }
        return part->deserialize(*payload, index, this, flag != 0);
    }
    case EvtTyp_Model_Get:
    case EvtTyp_Model_SerializeToHolder:
    {
        if (Codec::getU16(*payload, index) != ModelRes_Success)
            return ModelRes_StructureFailed;
        if (!reply)
            return ModelRes_DoNothing;
        // The value goes into the reply in its encoded form. For Get the client decodes it; for
        // SerializeToHolder it gets the cells as they are.
        return part->serialize(*reply, index);
    }
    case EvtTyp_Model_Subscribe:
    {
        const unsigned short clientId = clientIdOfSender(senderName, known);
        if (!known)
            return ModelRes_Success;
        part->addSubscriber(clientId);
        unsigned char behave = 0;
        if (Codec::getU8(*payload, behave) != ModelRes_Success)
            return ModelRes_StructureFailed;
        unsigned int r = ModelRes_Success;
        if (behave & SubscribeBehave_NotifyComplete)
        {
            MemoryHolder notice(RequestCapacity);
            r = setChildPart(part, notice);
            if (r == ModelRes_Success)
                r = sendToOneClient(clientId, EvtTyp_Model_CompleteSubscribe, notice,
                                    EvtSrv::EvtBehave_CanDelay);
        }
        if (behave & SubscribeBehave_CheckUpdate)
        {
            if (Codec::getU16(*payload, index) != ModelRes_Success)
                return ModelRes_StructureFailed;
            // Sends the current value to this one client if its copy is out of date. A client
            // whose copy still matches receives nothing.
            if (!isEqualMemory(part, index, payload, nullptr))
            {
                ScratchImage current(part->getMemorySize(index));
                if (part->gatherImage(current.data(), index))
                    part->sendUpdate(current.data(), index, this, clientId);
            }
        }
        return r;
    }
    case EvtTyp_Model_CompleteSubscribe:
    {
        // Several subscriptions may be waiting for their confirmation. With 2 pending, the first
        // one lowers the count to 1; the second sets it to 0 and ends the unsubscribing state,
        // provided that the part still has updaters. Ending it earlier would ignore the request
        // still on its way.
        if (part->pendingCompleteCount >= 2)
        {
            --part->pendingCompleteCount;
        }
        else
        {
            part->pendingCompleteCount = 0;
            if (part->getUpdaterSum() != 0)
                part->clearStatus(ModelPartStatus_InProcessUnsubscribe);
        }
        return ModelRes_Success;
    }
    case EvtTyp_Model_Unsubscribe:
    {
        const unsigned short clientId = clientIdOfSender(senderName, known);
        if (known)
            part->removeSubscriber(clientId);
        return ModelRes_Success;
    }
    case EvtTyp_Model_RequestUpdate:
    {
        unsigned char toAll = 0;
        unsigned char hasCopy = 0;
        if (Codec::getU16(*payload, index) != ModelRes_Success ||
            Codec::getU8(*payload, toAll) != ModelRes_Success ||
            Codec::getU8(*payload, hasCopy) != ModelRes_Success)
        {
            return ModelRes_StructureFailed;
        }
        const unsigned short clientId = clientIdOfSender(senderName, known);
        // SubscriberId_Void makes sendUpdate run the server's own update and tell all subscribers;
        // otherwise only the asking client is answered.
        const unsigned short target = (toAll || !known) ? SubscriberId_Void : clientId;
        if (hasCopy && isEqualMemory(part, index, payload, nullptr))
            return ModelRes_Success;
        ScratchImage current(part->getMemorySize(index));
        if (part->gatherImage(current.data(), index))
            part->sendUpdate(current.data(), index, this, target);
        return ModelRes_Success;
    }
    case EvtTyp_Model_Update:
    {
        if (Codec::getU16(*payload, index) != ModelRes_Success)
            return ModelRes_StructureFailed;
        const unsigned int n = part->getMemorySize(index);
        if (n == 0)
            return ModelRes_Success;
        ScratchImage scratch(n);
        const unsigned int r = part->decode(*payload, scratch.data(), index);
        if (r != ModelRes_Success)
            return r;
        // A client with its own memory has to store the value itself. Others are only told through
        // update. The value comes from the server, so it is stored without being corrected or
        // announced again.
        if (role & RootRole_OwnMemory)
            part->scatterImage(scratch.data(), index);
        part->update(scratch.data(), index);
        return ModelRes_Success;
    }
    case EvtTyp_Model_Initialize:
        part->handleEvent(EvtTyp_Model_Initialize);
        return ModelRes_Success;
    case EvtTyp_Model_IncreaseToServer:
    {
        const unsigned short clientId = clientIdOfSender(senderName, known);
        if (!known)
            return ModelRes_Success;
        // These values go back when the part assigns no child, so the reply has both cells the
        // client expects even if nothing was added.
        unsigned short newId = ModelPartId_Void;
        unsigned long offset = 0xFFFFFFFFul;
        const unsigned int r = part->notifyIncreaseFromClient(clientId, newId, offset);
        if (reply)
        {
            const unsigned int written = Codec::allWritten(
                {Codec::putU16(*reply, newId), Codec::putU32(*reply, static_cast<unsigned int>(offset))});
            if (written != ModelRes_Success)
                return written;
        }
        return r;
    }
    case EvtTyp_Model_IncreaseToClient:
    {
        unsigned short childId = 0;
        unsigned int offset = 0;
        if (Codec::getU16(*payload, childId) != ModelRes_Success ||
            Codec::getU32(*payload, offset) != ModelRes_Success)
        {
            return ModelRes_StructureFailed;
        }
        const unsigned int r = part->notifyIncreaseFromServer(childId, offset);
        // A part that is no node vector does nothing with it, as before.
        return r == ModelRes_DoNothing ? ModelRes_Success : r;
    }
    case EvtTyp_Model_DecreaseToServer:
    case EvtTyp_Model_DecreaseToClient:
    {
        unsigned short childId = 0;
        if (Codec::getU16(*payload, childId) != ModelRes_Success)
            return ModelRes_StructureFailed;
        // The direction decides which side of the part is told: the server acts on a client's
        // wish, a client follows what the server did. The part's own result is not passed on.
        if (type == EvtTyp_Model_DecreaseToServer)
        {
            part->notifyDecreaseFromClient(childId);
        }
        else
        {
            part->notifyDecreaseFromServer(childId);
        }
        return ModelRes_Success;
    }
    case EvtTyp_Model_SerializeToMemory:
    {
        if (Codec::getU16(*payload, index) != ModelRes_Success)
            return ModelRes_StructureFailed;
        const unsigned int n = part->getMemorySize(index);
        if (!reply)
            return ModelRes_Success;
        ScratchImage scratch(n);
        if (n)
            part->serialize(static_cast<void*>(scratch.data()), index);
        // The count goes first so that the client can size its buffer. A part without size answers
        // 0 and no bytes.
        return Codec::allWritten({Codec::putU32(*reply, n), Codec::putBytes(*reply, scratch.data(), n)});
    }
    case EvtTyp_Model_SerializeToString:
    {
        if (Codec::getU16(*payload, index) != ModelRes_Success)
            return ModelRes_StructureFailed;
        std::ostringstream text;
        const unsigned int r = part->serialize(text, index);
        if (r == ModelRes_Success && reply)
            return Codec::putString(*reply, text.str());
        return r;
    }
    case EvtTyp_Model_DeserializeFromMemory:
    {
        unsigned int n = 0;
        if (Codec::getU32(*payload, n) != ModelRes_Success ||
            Codec::getU16(*payload, index) != ModelRes_Success ||
            Codec::getU8(*payload, flag) != ModelRes_Success)
        {
            return ModelRes_StructureFailed;
        }
        // The raw reader takes the part's whole size: the count must be exactly that and be present.
        if (n == 0 || n != part->getMemorySize(index) || n > Codec::remaining(*payload))
        {
            return ModelRes_StructureFailed;
        }
        ScratchImage scratch(n);
        if (Codec::getBytes(*payload, scratch.data(), n) != ModelRes_Success)
            return ModelRes_StructureFailed;
        // Success means that the image was well formed and handed over. Whether the part accepted
        // the value is not reported.
        part->deserialize(static_cast<const void*>(scratch.data()), index, this, flag != 0);
        return ModelRes_Success;
    }
    case EvtTyp_Model_DeserializeFromString:
    {
        std::string text;
        if (Codec::getU16(*payload, index) != ModelRes_Success ||
            Codec::getU8(*payload, flag) != ModelRes_Success ||
            Codec::getString(*payload, text) != ModelRes_Success)
        {
            return ModelRes_StructureFailed;
        }
        std::istringstream stream(text);
        if (part->getClass() == ModelPartClass_Part)
        {
            const unsigned int r = part->validate(stream, index);
            // The check may have read to the end of the text, so the error flags are cleared
            // before the rewind. The stream was made from the text just received, so its value
            // starts at 0.
            stream.clear();
            stream.seekg(0);
            if (r != ModelRes_Success)
                return r;
        }
        return part->deserialize(stream, index, this, flag != 0);
    }
    case EvtTyp_Model_RequestDeserializeFromHolder:
    {
        if (Codec::getU16(*payload, index) != ModelRes_Success ||
            Codec::getU8(*payload, flag) != ModelRes_Success)
        {
            return ModelRes_StructureFailed;
        }
        // The answer goes straight to the sender's port index and needs no client id or
        // subscription.
        const unsigned int portIndex = getClientPortIndex(senderName);
        if (portIndex == EvtSrv::EvtPortIndex_Max)
            return ModelRes_Success;
        MemoryHolder answer(RequestCapacity);
        const unsigned int built =
            Codec::allWritten({setChildPart(part, answer), Codec::putU16(answer, index),
                               Codec::putU8(answer, flag), part->serialize(answer, index)});
        if (built != ModelRes_Success)
            return built;
        return sendEventToClient(portIndex, EvtTyp_Model_DeserializeFromHolder, &answer, nullptr,
                                 EvtSrv::EvtBehave_Void);
    }
    case EvtTyp_Model_ChildIds:
    {
        std::vector<unsigned short> ids;
        part->getChildIds(ids);
        unsigned int r = ModelRes_Success;
        if (reply)
        {
            // No count is written; ModelPartId_Void ends the list, and getChildIdsFromServer stops
            // there. A part without children answers with the end mark alone.
            for (auto it = ids.begin(); it != ids.end() && r == ModelRes_Success; ++it)
                r = Codec::putU16(*reply, *it);
            if (r == ModelRes_Success)
                r = Codec::putU16(*reply, ModelPartId_Void);
        }
        return r;
    }
    case EvtTyp_Model_ChildNames:
    case EvtTyp_Model_ElementNames:
    {
        std::vector<std::string> names;
        if (type == EvtTyp_Model_ChildNames)
        {
            part->getChildNames(names);
        }
        else
        {
            part->getElementNames(names);
        }
        // Names are gathered even if no reply is wanted; writeNames then answers success.
        return writeNames(reply, names);
    }
    case EvtTyp_Model_MemorySize:
    {
        if (Codec::getU16(*payload, index) != ModelRes_Success)
            return ModelRes_StructureFailed;
        return reply ? Codec::putU32(*reply, part->getMemorySize(index)) : ModelRes_Success;
    }
    case EvtTyp_Model_ElementSum:
        return reply ? Codec::putU16(*reply, part->getElementSum()) : ModelRes_Success;
    default:
        return EvtSrv::EvtRes_UnknownError;
    }
}

} // namespace ModelSrv

#undef MODELSRV_SOURCE_NAME
