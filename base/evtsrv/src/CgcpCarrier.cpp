/*
 * Links ports over a station that the manager reaches through a port connection of its own.
 * Outgoing calls run from a CgcpCarrier through CgcpCarrierManager to a send method of CgcpBroker,
 * which packs ids, text and payload bytes into one message. Incoming messages are decoded in
 * receiveMain, passed to the manager's handlers and routed by id to a carrier, which calls its
 * port. Routing rests on the manager's id map, so a carrier is found only after makePublic or
 * connect has given it an id. The map holds plain pointers that carriers remove on destruction, so
 * the manager must outlive them.
 */
#include "evtsrv/CgcpCarrier.h"

#include <algorithm>
#include <cstring>

#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace EvtSrv
{

namespace cgcp_carrier
{

constexpr unsigned int kHolderSize = 992;

// The sender's own payload bytes, from the payload start to the used size.
void appendRest(MemoryHolder& to, const MemoryHolder* payload)
{
    // A used size equal to HeaderSize means an empty body. The strict comparison skips that case
    // and keeps the unsigned subtraction from wrapping. With a used size of HeaderSize + 12, 12
    // bytes are copied, wherever the payload's read position stands.
    if (payload && payload->getBuffer() && payload->getUsedSize() > MemoryHolder::HeaderSize)
        to.writeRawBytes(payload->getBuffer() + MemoryHolder::HeaderSize,
                         payload->getUsedSize() - MemoryHolder::HeaderSize);
}

// Writes a result into the word reserved at the offset (the buffer may have moved since).
void patchWord(MemoryHolder& holder, unsigned int at, std::uint32_t value)
{
    // InvalidOffset means no word was reserved, so the value is dropped. The copy goes through
    // memcpy because the offset need not be aligned for a 32-bit write.
    if (at != MemoryHolder::InvalidOffset && holder.getBuffer())
        std::memcpy(holder.getBuffer() + at, &value, sizeof value);
}

} // namespace cgcp_carrier
using cgcp_carrier::appendRest;
using cgcp_carrier::patchWord;

// --- CgcpBroker ---

CgcpBroker::CgcpBroker(EventPortManager* manager) : EventPort(manager) {}

CgcpBroker::~CgcpBroker() = default;

// Reads the leading fields of a station message and calls the matching handler, which gets the
// payload with its read position just past those fields. A missing or short message gives
// EvtRes_DoNothing and no handler runs. EvtRes_Success only means that the message was decoded and
// handled: a handler's own result travels in a separate reply message.
unsigned int CgcpBroker::receiveMain(const char*, unsigned int type, MemoryHolder* payload, MemoryHolder*)
{
    if (!payload)
        return EvtRes_DoNothing;
    // The two ids depend on the type: client then server for the registration and disconnection
    // messages, source then destination for the events.
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint32_t eventType = 0;
    std::uint32_t behave = 0;
    switch (type)
    {
    case EvtTyp_ToManager_DisconnectRegisteredCarrier:
        if (!payload->readU32(first) || !payload->readU32(second))
            return EvtRes_DoNothing;
        receiveCgcpDisconnectRegisteredCarrier(first, second, payload);
        return EvtRes_Success;
    // The name comes before the ids here, and the reads must keep that order.
    case EvtTyp_ToManager_RegisterCarrier:
    {
        std::string clientName;
        if (!payload->readText(clientName) || !payload->readU32(first) || !payload->readU32(second))
            return EvtRes_DoNothing;
        // The reply names the ids in reverse order, then the result, then whatever the handler
        // writes. A request from client 7 to server 3 is answered with 3, 7, result, data.
        MemoryHolder reply(cgcp_carrier::kHolderSize);
        reply.writeU32(second);
        reply.writeU32(first);
        // The result must stand before the handler's data but is known only after the handler has
        // run, so its four bytes are reserved now and filled in later.
        const unsigned int resultAt = reply.getCurrentOffset(4);
        patchWord(reply, resultAt, EvtRes_Success);
        const unsigned int result =
            receiveCgcpRegisterCarrier(clientName.c_str(), first, second, payload, &reply);
        patchWord(reply, resultAt, result);
        // Sent whatever the handler answered, so a refusal or an unknown server id also reaches
        // the station.
        sendServerPort(EvtTyp_ToStation_RegisterCarrierReturn, &reply, nullptr, EvtBehave_Void);
        return EvtRes_Success;
    }
    case EvtTyp_ToManager_UnregisterCarrier:
        if (!payload->readU32(first) || !payload->readU32(second))
            return EvtRes_DoNothing;
        receiveCgcpUnregisterCarrier(first, second, payload);
        return EvtRes_Success;
    // One-way event: the handler has no return holder and no reply is sent. The words are read in
    // the order in which sendCgcpEvent writes them, and behave comes from the message, not from
    // this call.
    case EvtTyp_ToManager_EventAsync:
        if (!payload->readU32(first) || !payload->readU32(second) || !payload->readU32(eventType) ||
            !payload->readU32(behave))
            return EvtRes_DoNothing;
        receiveCgcpEventAsync(first, second, eventType, payload, behave);
        return EvtRes_Success;
    case EvtTyp_ToManager_EventSync:
    {
        if (!payload->readU32(first) || !payload->readU32(second) || !payload->readU32(eventType) ||
            !payload->readU32(behave))
            return EvtRes_DoNothing;
        // Same layout as the registration reply: destination, source, result, then the data the
        // receiver writes.
        MemoryHolder reply(cgcp_carrier::kHolderSize);
        reply.writeU32(second);
        reply.writeU32(first);
        const unsigned int resultAt = reply.getCurrentOffset(4);
        patchWord(reply, resultAt, EvtRes_Success);
        // The receiver gets the reply itself as its return holder, so its data lands right behind
        // the reserved result word.
        const unsigned int result = receiveCgcpEventSync(first, second, eventType, payload, &reply, behave);
        patchWord(reply, resultAt, result);
        sendServerPort(EvtTyp_ToStation_EventSyncReturn, &reply, nullptr, EvtBehave_Void);
        return EvtRes_Success;
    }
    default:
        return EvtRes_DoNothing;
    }
}

void CgcpBroker::receiveCgcpDisconnectRegisteredCarrier(std::uint32_t, std::uint32_t, MemoryHolder*) {}

// The default accepts no client. receiveMain still puts this result into the reply, so the station
// is answered even without a handler of substance.
unsigned int CgcpBroker::receiveCgcpRegisterCarrier(const char*, std::uint32_t, std::uint32_t, MemoryHolder*,
                                                    MemoryHolder*)
{
    return EvtRes_DoNothing;
}

void CgcpBroker::receiveCgcpUnregisterCarrier(std::uint32_t, std::uint32_t, MemoryHolder*) {}

void CgcpBroker::receiveCgcpEventAsync(std::uint32_t, std::uint32_t, unsigned int, MemoryHolder*,
                                       unsigned int)
{
}

unsigned int CgcpBroker::receiveCgcpEventSync(std::uint32_t, std::uint32_t, unsigned int, MemoryHolder*,
                                              MemoryHolder*, unsigned int)
{
    return EvtRes_DoNothing;
}

// Sends name, current id and payload body, and expects an id and a result word back. newId is
// written once both words are read, even if the station's result is a failure, so callers must
// check the return value before they use it.
unsigned int CgcpBroker::sendCgcpMakePublic(const char* name, MemoryHolder* payload, std::uint32_t current,
                                            std::uint32_t& newId)
{
    MemoryHolder message(cgcp_carrier::kHolderSize);
    message.writeText(name ? name : "");
    message.writeU32(current);
    appendRest(message, payload);
    MemoryHolder answer(cgcp_carrier::kHolderSize);
    const unsigned int result =
        sendServerPort(EvtTyp_ToStation_MakePublic, &message, &answer, EvtBehave_Void);
    // This result covers the sending only. The station's own verdict is the second word of the
    // answer.
    if (result != EvtRes_Success)
        return result;
    std::uint32_t id = CarrierId_Void;
    std::uint32_t stationResult = EvtRes_UnknownError;
    // An answer too short for both words is reported as a port error, and newId keeps its old
    // value.
    if (!answer.readU32(id) || !answer.readU32(stationResult))
        return EvtRes_CgcpPortError;
    newId = id;
    return stationResult;
}

unsigned int CgcpBroker::sendCgcpMakeLocal(std::uint32_t id)
{
    MemoryHolder message(cgcp_carrier::kHolderSize);
    message.writeU32(id);
    return sendServerPort(EvtTyp_ToStation_MakeLocal, &message, nullptr, EvtBehave_Void);
}

// The sender's id goes first, here the server's. sendCgcpDisconnect follows the same rule from the
// other end and so puts the client first.
unsigned int CgcpBroker::sendCgcpDisconnectRegisteredCarrier(std::uint32_t server, std::uint32_t client,
                                                             MemoryHolder* payload)
{
    MemoryHolder message(cgcp_carrier::kHolderSize);
    message.writeU32(server);
    message.writeU32(client);
    appendRest(message, payload);
    return sendServerPort(EvtTyp_ToStation_DisconnectRegisteredCarrier, &message, nullptr, EvtBehave_Void);
}

// Sends both names, the client's current id and the payload body. The answer starts with server
// id, client id and a result word. The output ids are written only after all three have been read,
// so on an error return the caller's values are unchanged.
unsigned int CgcpBroker::sendCgcpConnect(const char* clientName, const char* serverName,
                                         MemoryHolder* payload, MemoryHolder* returnHolder, unsigned int,
                                         std::uint32_t client, std::uint32_t& newClient,
                                         std::uint32_t& server)
{
    MemoryHolder message(cgcp_carrier::kHolderSize);
    message.writeText(clientName ? clientName : "");
    message.writeText(serverName ? serverName : "");
    message.writeU32(client);
    appendRest(message, payload);
    // The ids come back in the answer, so a holder is needed even when the caller passes none.
    // With the caller's own holder, the read position ends up just behind the three words.
    MemoryHolder localReturn(cgcp_carrier::kHolderSize);
    MemoryHolder* answer = returnHolder ? returnHolder : &localReturn;
    const unsigned int result = sendServerPort(EvtTyp_ToStation_Connect, &message, answer, EvtBehave_Void);
    if (result != EvtRes_Success)
        return result;
    std::uint32_t serverId = CarrierId_Void;
    std::uint32_t clientId = CarrierId_Void;
    std::uint32_t resultWord = 0;
    if (!answer->readU32(serverId) || !answer->readU32(clientId) || !answer->readU32(resultWord))
        return EvtRes_CgcpPortError;
    server = serverId;
    newClient = clientId;
    return result;
}

unsigned int CgcpBroker::sendCgcpDisconnect(std::uint32_t client, std::uint32_t server, MemoryHolder* payload)
{
    MemoryHolder message(cgcp_carrier::kHolderSize);
    message.writeU32(client);
    message.writeU32(server);
    appendRest(message, payload);
    return sendServerPort(EvtTyp_ToStation_Disconnect, &message, nullptr, EvtBehave_Void);
}

// behave is used twice: as a word in the message, for the receiving side, and as an argument of
// the sending call. returnHolder is passed through unread, so whatever the station answers is left
// for the caller to decode.
unsigned int CgcpBroker::sendCgcpEvent(std::uint32_t source, std::uint32_t destination, unsigned int type,
                                       MemoryHolder* payload, MemoryHolder* returnHolder, unsigned int behave)
{
    MemoryHolder message(cgcp_carrier::kHolderSize);
    message.writeU32(source);
    message.writeU32(destination);
    message.writeU32(type);
    message.writeU32(behave);
    appendRest(message, payload);
    return sendServerPort(EvtTyp_ToStation_Event, &message, returnHolder, behave);
}

// --- CgcpCarrierManager ---

CgcpCarrierManager::CgcpCarrierManager(EventPortManager* manager)
    : CarrierManager(manager), CgcpBroker(manager)
{
    // Without a station the carriers of this kind answer EvtRes_DoNothing; nothing is retried here.
    EventPort::connect(CgcpStationName, nullptr, nullptr, nullptr, ConBehave_Void);
}

CgcpCarrierManager::~CgcpCarrierManager()
{
    // Qualified because the manager's own disconnect ends the link of one carrier, while this one
    // closes the port's connection to the station. The carriers in the map are not deleted here.
    EventPort::disconnect(nullptr, nullptr);
    m_carriers.clear();
}

_CarrierKind CgcpCarrierManager::getCarrierKind()
{
    return CarrierKind_Cgcp;
}

// The new carrier is not in the id map yet. It enters through takeId once the station has given it
// an id.
Carrier* CgcpCarrierManager::createCarrier(EventPort* port, const char* name)
{
    return new CgcpCarrier(this, port, name);
}

bool CgcpCarrierManager::canConnectCarrier(const char* name, unsigned int behave)
{
    if (behave & ConBehave_DisableCgcp)
        return false;
    // The station's own name is refused: a connection to the station cannot run over carriers that
    // need that connection to exist. A null name is accepted.
    return !name || std::strcmp(name, CgcpStationName) != 0;
}

unsigned int CgcpCarrierManager::makePublic(const char* name, MemoryHolder* payload, std::uint32_t id,
                                            std::uint32_t& newId)
{
    return sendCgcpMakePublic(name, payload, id, newId);
}

unsigned int CgcpCarrierManager::makeLocal(std::uint32_t id)
{
    return sendCgcpMakeLocal(id);
}

unsigned int CgcpCarrierManager::connect(const char* clientName, const char* serverName,
                                         MemoryHolder* payload, MemoryHolder* returnHolder,
                                         unsigned int behave, std::uint32_t id, std::uint32_t& newId,
                                         std::uint32_t& server)
{
    if (payload)
        payload->seek(MemoryHolder::HeaderSize, 0);
    return sendCgcpConnect(clientName, serverName, payload, returnHolder, behave, id, newId, server);
}

unsigned int CgcpCarrierManager::disconnect(std::uint32_t client, std::uint32_t server, MemoryHolder* payload)
{
    return sendCgcpDisconnect(client, server, payload);
}

void CgcpCarrierManager::flushBroker(int arg)
{
    EventPort::flush(arg);
}

// One id leads to one carrier, so adding a second carrier under the same id replaces the first.
void CgcpCarrierManager::addCgcpCarrier(CgcpCarrier* carrier, std::uint32_t id)
{
    m_carriers[id] = carrier;
}

void CgcpCarrierManager::removeCgcpCarrier(std::uint32_t id, CgcpCarrier* carrier)
{
    auto it = m_carriers.find(id);
    // A given carrier removes only its own entry. If A was stored under id 5 and B has since
    // replaced it, removing A leaves B in place. A null carrier removes whatever the id leads to,
    // and an unknown id changes nothing.
    if (it != m_carriers.end() && (!carrier || it->second == carrier))
        m_carriers.erase(it);
}

CgcpCarrier* CgcpCarrierManager::findCgcpCarrier(std::uint32_t id) const
{
    auto it = m_carriers.find(id);
    return it != m_carriers.end() ? it->second : nullptr;
}

// Here the local carrier is the client, so the first id is looked up. The handlers below serve the
// receiving end and look up the second id.
void CgcpCarrierManager::receiveCgcpDisconnectRegisteredCarrier(std::uint32_t client, std::uint32_t server,
                                                                MemoryHolder* payload)
{
    if (CgcpCarrier* carrier = findCgcpCarrier(client))
        carrier->receiveDisconnectedCarrier(client, server, payload);
}

// Without a carrier for the server id the answer is EvtRes_DoNothing, which receiveMain sends back
// in the reply.
unsigned int CgcpCarrierManager::receiveCgcpRegisterCarrier(const char* clientName, std::uint32_t client,
                                                            std::uint32_t server, MemoryHolder* payload,
                                                            MemoryHolder* returnHolder)
{
    CgcpCarrier* carrier = findCgcpCarrier(server);
    return carrier ? carrier->registerCarrier(clientName, client, payload, returnHolder) : EvtRes_DoNothing;
}

void CgcpCarrierManager::receiveCgcpUnregisterCarrier(std::uint32_t client, std::uint32_t server,
                                                      MemoryHolder* payload)
{
    if (CgcpCarrier* carrier = findCgcpCarrier(server))
        carrier->unregisterCarrier(client, payload);
}

void CgcpCarrierManager::receiveCgcpEventAsync(std::uint32_t source, std::uint32_t destination,
                                               unsigned int type, MemoryHolder* payload, unsigned int behave)
{
    // The result is dropped because an asynchronous sender is not waiting for one. An event for an
    // unknown id simply ends here.
    if (CgcpCarrier* carrier = findCgcpCarrier(destination))
        carrier->receive(source, type, payload, nullptr, behave);
}

unsigned int CgcpCarrierManager::receiveCgcpEventSync(std::uint32_t source, std::uint32_t destination,
                                                      unsigned int type, MemoryHolder* payload,
                                                      MemoryHolder* returnHolder, unsigned int behave)
{
    CgcpCarrier* carrier = findCgcpCarrier(destination);
    return carrier ? carrier->receive(source, type, payload, returnHolder, behave) : EvtRes_DoNothing;
}

// --- CgcpCarrier ---

CgcpCarrier::CgcpCarrier(CgcpCarrierManager* carrierManager, EventPort* port, const char* name)
    : Carrier(carrierManager, port, name)
{
}

CgcpCarrier::~CgcpCarrier()
{
    // No message may reach a carrier that has gone.
    if (m_id != CgcpBroker::CarrierId_Void)
        cgcpManager()->removeCgcpCarrier(m_id, this);
}

_CarrierKind CgcpCarrier::getCarrierKind()
{
    return m_carrierManager->getCarrierKind();
}

// Moves the carrier to another id and keeps m_id and the manager's map in step. Going from 4 to 9
// removes entry 4, sets m_id and adds entry 9. Going from 4 to CarrierId_Void only removes, as the
// void id is not stored in the map.
void CgcpCarrier::takeId(std::uint32_t id)
{
    if (id == m_id)
        return;
    if (m_id != CgcpBroker::CarrierId_Void)
        cgcpManager()->removeCgcpCarrier(m_id, this);
    m_id = id;
    if (m_id != CgcpBroker::CarrierId_Void)
        cgcpManager()->addCgcpCarrier(this, m_id);
}

// Null means an unknown id, while a known peer without a name gives an empty string; receive
// depends on that difference. The pointer belongs to m_names and is good only until that entry
// changes or goes, so methods that call the port copy the text first.
const char* CgcpCarrier::nameOf(std::uint32_t id) const
{
    auto it = m_names.find(id);
    return it != m_names.end() ? it->second.c_str() : nullptr;
}

unsigned int CgcpCarrier::makePublic(MemoryHolder* payload)
{
    std::uint32_t id = m_id;
    const unsigned int result = cgcpManager()->makePublic(getName(), payload, m_id, id);
    // The station can refuse and still send an id, so the id is taken over only after success.
    if (result != EvtRes_Success)
        return result;
    takeId(id);
    return result;
}

unsigned int CgcpCarrier::makeLocal(MemoryHolder* payload)
{
    CgcpCarrierManager* manager = cgcpManager();
    // The list is emptied before the first message goes out, so a call that comes back in
    // meanwhile finds no registered clients. The clear call is needed because a moved-from vector
    // has no guaranteed content.
    const std::vector<std::uint32_t> clients = std::move(m_registered);
    m_registered.clear();
    for (std::uint32_t client : clients)
    {
        // The result of each notice is ignored, so one failure does not keep the remaining clients
        // from being told.
        manager->sendCgcpDisconnectRegisteredCarrier(m_id, client, payload);
        m_names.erase(client);
    }
    return manager->makeLocal(m_id);
}

unsigned int CgcpCarrier::disconnectRegisteredCarrier(unsigned int index, MemoryHolder* payload)
{
    if (index >= m_registered.size())
        return EvtRes_OutOfIndex;
    const std::uint32_t client = m_registered[index];
    const unsigned int result = cgcpManager()->sendCgcpDisconnectRegisteredCarrier(m_id, client, payload);
    // The entry goes whatever the sending returned. Later clients move down one index, so a caller
    // who removes several should work from the end or keep using index 0.
    m_registered.erase(m_registered.begin() + index);
    // A client can be listed more than once, and its name must last as long as any entry. With {5,
    // 8, 5}, removing index 0 leaves {8, 5} and keeps the name of 5; removing index 1 then drops
    // it.
    if (std::find(m_registered.begin(), m_registered.end(), client) == m_registered.end())
        m_names.erase(client);
    return result;
}

unsigned int CgcpCarrier::connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                                  unsigned int behave)
{
    std::uint32_t id = m_id;
    std::uint32_t server = CgcpBroker::CarrierId_Void;
    const unsigned int result =
        cgcpManager()->connect(getName(), serverName, payload, returnHolder, behave, m_id, id, server);
    if (result != EvtRes_Success)
    {
        // After a failure the carrier counts as unconnected, so disconnect and
        // sendConnectedCarrier answer EvtRes_DoNothing.
        m_connectedId = CgcpBroker::CarrierId_Void;
        return result;
    }
    // Messages from the station are addressed to the new id, so the map must know it before any of
    // them can reach this carrier.
    takeId(id);
    m_connectedId = server;
    // receive drops events from ids without a name entry, so the server is entered even when its
    // name is empty.
    m_names[server] = serverName ? serverName : "";
    return result;
}

unsigned int CgcpCarrier::disconnect(MemoryHolder* payload)
{
    if (m_connectedId == CgcpBroker::CarrierId_Void)
        return EvtRes_DoNothing;
    const unsigned int result = cgcpManager()->disconnect(m_id, m_connectedId, payload);
    // The link is forgotten only when the message went out. After a failure both fields stay, and
    // the call can be repeated.
    if (result == EvtRes_Success)
    {
        m_names.erase(m_connectedId);
        m_connectedId = CgcpBroker::CarrierId_Void;
    }
    return result;
}

unsigned int CgcpCarrier::getRegisteredCarriersSum()
{
    return static_cast<unsigned int>(m_registered.size());
}

// Gives an empty string, not null, for an index out of range or a client without a name entry.
// Otherwise the text belongs to m_names and must be copied if it has to outlast the client.
const char* CgcpCarrier::getRegisteredCarrierName(unsigned int index)
{
    if (index >= m_registered.size())
        return "";
    const char* name = nameOf(m_registered[index]);
    return name ? name : "";
}

const char* CgcpCarrier::getConnectedCarrierName()
{
    if (m_connectedId == CgcpBroker::CarrierId_Void)
        return "";
    const char* name = nameOf(m_connectedId);
    return name ? name : "";
}

unsigned int CgcpCarrier::sendRegisteredCarrier(unsigned int index, unsigned int type, MemoryHolder* payload,
                                                MemoryHolder* returnHolder, unsigned int behave)
{
    // An index out of range gives EvtRes_DoNothing here, whereas disconnectRegisteredCarrier
    // answers EvtRes_OutOfIndex.
    if (index >= m_registered.size())
        return EvtRes_DoNothing;
    if (payload)
        payload->seek(MemoryHolder::HeaderSize, 0);
    return cgcpManager()->sendCgcpEvent(m_id, m_registered[index], type, payload, returnHolder, behave);
}

unsigned int CgcpCarrier::sendConnectedCarrier(unsigned int type, MemoryHolder* payload,
                                               MemoryHolder* returnHolder, unsigned int behave)
{
    if (m_connectedId == CgcpBroker::CarrierId_Void)
        return EvtRes_DoNothing;
    if (payload)
        payload->seek(MemoryHolder::HeaderSize, 0);
    return cgcpManager()->sendCgcpEvent(m_id, m_connectedId, type, payload, returnHolder, behave);
}

void CgcpCarrier::flush(int arg)
{
    cgcpManager()->flushBroker(arg);
}

// Enters the client before asking the port, so the connection handler can already count it, read
// its name and send to it. Only EvtRes_DenyConnect takes the entry back; with any other result the
// client stays registered.
unsigned int CgcpCarrier::registerCarrier(const char* clientName, std::uint32_t client, MemoryHolder* payload,
                                          MemoryHolder* returnHolder)
{
    const std::string name = clientName ? clientName : "";
    m_registered.push_back(client);
    m_names[client] = name;
    const unsigned int result = m_port->receiveConnection(name.c_str(), payload, returnHolder);
    if (result == EvtRes_DenyConnect)
    {
        // Searches from the back to undo the entry just added and not an older one of the same
        // client. A reverse iterator's base lies one past its element, hence the std::next. With
        // {5, 8, 5} the last 5 goes, {5, 8} remains and the name is kept.
        auto last = std::find(m_registered.rbegin(), m_registered.rend(), client);
        if (last != m_registered.rend())
            m_registered.erase(std::next(last).base());
        if (std::find(m_registered.begin(), m_registered.end(), client) == m_registered.end())
            m_names.erase(client);
    }
    return result;
}

void CgcpCarrier::unregisterCarrier(std::uint32_t client, MemoryHolder* payload)
{
    // A client already removed by makeLocal or disconnectRegisteredCarrier is ignored, so the port
    // hears nothing about it here.
    if (std::find(m_registered.begin(), m_registered.end(), client) == m_registered.end())
        return;
    const char* known = nameOf(client);
    // Copied because the handler may change m_names while it is still using the text.
    const std::string name = known ? known : "";
    m_port->receiveDisconnection(name.c_str(), payload);
    // Looked up only now, since the handler may have changed the list and made an earlier iterator
    // invalid. The client stays listed while the handler runs.
    auto it = std::find(m_registered.begin(), m_registered.end(), client);
    if (it != m_registered.end())
        m_registered.erase(it);
    m_names.erase(client);
}

unsigned int CgcpCarrier::receive(std::uint32_t source, unsigned int type, MemoryHolder* payload,
                                  MemoryHolder* returnHolder, unsigned int behave)
{
    const char* known = nameOf(source);
    // Only the connected server and registered clients have a name entry, so events from other ids
    // do not reach the port.
    if (!known)
        return EvtRes_DoNothing;
    const std::string name = known;
    return m_port->receive(name.c_str(), type, payload, returnHolder, behave);
}

void CgcpCarrier::receiveDisconnectedCarrier(std::uint32_t client, std::uint32_t server,
                                             MemoryHolder* payload)
{
    // Both ids must fit the present link, so a late notice about an earlier server is ignored. The
    // void test covers an unconnected carrier, for which a void server id would otherwise match.
    if (client != m_id || server != m_connectedId || m_connectedId == CgcpBroker::CarrierId_Void)
        return;
    const char* known = nameOf(server);
    const std::string name = known ? known : "";
    // The link is still recorded during this call, so the handler can ask for the server's name.
    // It is cleared before the carrier is destroyed, as no member may be touched after that.
    m_port->notifyDisconnectionFromServer(name.c_str(), payload);
    m_names.erase(server);
    m_connectedId = CgcpBroker::CarrierId_Void;
    // Destroys this carrier.
    m_port->destroyClientCarrier(this);
}

} // namespace EvtSrv
