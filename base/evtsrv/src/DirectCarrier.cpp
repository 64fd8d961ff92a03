/*
 * Links ports within one process by direct calls, handing the sender's holders to the receiver.
 * DirectCarrierManager keeps a registry of carriers with name, id and public flag; connect finds a
 * public name there and links both ends, through m_clients at the server and m_server at the
 * client. Events go straight to the peer's port. If that port answers EvtRes_Suspend, the event is
 * stamped with its routing and stacked, and execEvent later finds both carriers by id. The links
 * are plain pointers, so code that ends a link or a carrier must keep both sides in step.
 */
#include "evtsrv/DirectCarrier.h"

#include <algorithm>
#include <cstring>

#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace EvtSrv
{

namespace direct_carrier
{

// Sets the position to the first byte behind the header. Writer and reader share one holder, so
// without this the reader would start where the writer stopped.
void rewind(MemoryHolder* holder)
{
    if (holder)
        holder->seek(MemoryHolder::HeaderSize, 0);
}

// Header fields of a stacked event are written by this carrier in host order, whatever byte order
// the payload's writer used.
template <typename T> T rawHeader(const MemoryHolder& event, unsigned int offset)
{
    // Stays zero when the holder is too small for a whole header. One size check then serves every
    // header field, and memcpy copes with unaligned offsets.
    T value{};
    if (event.getBuffer() && event.getCapacity() >= MemoryHolder::HeaderSize)
        std::memcpy(&value, event.getBuffer() + offset, sizeof(T));
    return value;
}

template <typename T> void setRawHeader(MemoryHolder* event, unsigned int offset, T value)
{
    if (event->getBuffer() && event->getCapacity() >= MemoryHolder::HeaderSize)
        std::memcpy(event->getBuffer() + offset, &value, sizeof(T));
}

} // namespace direct_carrier
using direct_carrier::rawHeader;
using direct_carrier::rewind;
using direct_carrier::setRawHeader;

// --- DirectCarrierManager ---

DirectCarrierManager::~DirectCarrierManager() = default;

_CarrierKind DirectCarrierManager::getCarrierKind()
{
    return CarrierKind_Direct;
}

Carrier* DirectCarrierManager::createCarrier(EventPort* port, const char* name)
{
    return new DirectCarrier(this, port, name);
}

bool DirectCarrierManager::canConnectCarrier(const char* name, unsigned int behave)
{
    if (behave & ConBehave_DisableSameAddressArea)
        return false;
    // The answer holds only for the moment: it turns false again once the named carrier is made
    // local or destroyed.
    return findPublicCarrier(name) != nullptr;
}

void DirectCarrierManager::addCarrier(DirectCarrier* carrier, const char* name)
{
    // A new entry starts as local and cannot be found by name until makePublicCarrier is called.
    // Ids count upwards and are not handed back on removal, so a stacked event for a carrier that
    // has gone does not reach a newer one.
    m_registry.push_back({name ? name : "", carrier, m_nextId++, false});
}

void DirectCarrierManager::removeCarrier(DirectCarrier* carrier)
{
    m_registry.remove_if([carrier](const _CarrierInfo& info) { return info.carrier == carrier; });
}

// The pointer leads into the registry list. List nodes do not move, so it stays good until that
// carrier's own entry is removed.
DirectCarrierManager::_CarrierInfo* DirectCarrierManager::findInfo(DirectCarrier* carrier)
{
    if (!carrier)
        return nullptr;
    for (_CarrierInfo& info : m_registry)
        if (info.carrier == carrier)
            return &info;
    return nullptr;
}

unsigned int DirectCarrierManager::makePublicCarrier(DirectCarrier* carrier)
{
    _CarrierInfo* info = findInfo(carrier);
    if (!info)
        return EvtRes_LpcPortError;
    info->isPublic = true;
    return EvtRes_Success;
}

unsigned int DirectCarrierManager::makeLocalCarrier(DirectCarrier* carrier)
{
    _CarrierInfo* info = findInfo(carrier);
    if (!info)
        return EvtRes_LpcPortError;
    info->isPublic = false;
    return EvtRes_Success;
}

// A null name is treated as the empty name. If several public carriers share a name, the one
// registered first is found.
DirectCarrier* DirectCarrierManager::findPublicCarrier(const char* name)
{
    const char* wanted = name ? name : "";
    for (_CarrierInfo& info : m_registry)
        if (info.isPublic && info.name == wanted)
            return info.carrier;
    return nullptr;
}

unsigned long DirectCarrierManager::getCarrierId(DirectCarrier* carrier)
{
    _CarrierInfo* info = findInfo(carrier);
    return info ? info->id : RegId_Void;
}

// The text belongs to the registry entry and goes with removeCarrier. An unknown or null carrier
// gives an empty string.
const char* DirectCarrierManager::getCarrierName(DirectCarrier* carrier)
{
    _CarrierInfo* info = findInfo(carrier);
    return info ? info->name.c_str() : "";
}

const DirectCarrierManager::_CarrierInfo* DirectCarrierManager::findCarrierInfo(unsigned long id)
{
    if (id == RegId_Void)
        return nullptr;
    for (_CarrierInfo& info : m_registry)
        if (info.id == id)
            return &info;
    return nullptr;
}

// Writes the routing into the payload's own header. Ids are stored, not pointers, because either
// carrier may be gone by the time the event is run.
void DirectCarrierManager::stackSuspendEvent(DirectCarrier* source, DirectCarrier* destination,
                                             unsigned int type, MemoryHolder* payload, unsigned int behave)
{
    if (!payload)
        return;
    setRawHeader<std::uint32_t>(payload, MemoryHolder::Header_Behave, behave);
    setRawHeader<std::uint64_t>(payload, MemoryHolder::Header_Destination, getCarrierId(destination));
    setRawHeader<std::uint64_t>(payload, MemoryHolder::Header_Source, getCarrierId(source));
    setRawHeader<std::uint32_t>(payload, MemoryHolder::Header_Type, type);
    getEventPortManager()->stackSuspendEvent(*payload, this);
}

unsigned int DirectCarrierManager::execEvent(MemoryHolder& event)
{
    const _CarrierInfo* destination = findCarrierInfo(
        static_cast<unsigned long>(rawHeader<std::uint64_t>(event, MemoryHolder::Header_Destination)));
    const _CarrierInfo* source = findCarrierInfo(
        static_cast<unsigned long>(rawHeader<std::uint64_t>(event, MemoryHolder::Header_Source)));
    // Both ends must still be registered, otherwise the event is dropped.
    if (!destination || !source)
        return EvtRes_DoNothing;
    // The sender's name may go with its carrier while the receiver runs: keep a copy.
    const std::string senderName = source->name;
    // There is no return holder, because the sender was answered when the event was stacked.
    // receiveData does not stack again, so another EvtRes_Suspend goes back to the caller of
    // execEvent.
    return source->carrier->receiveData(
        destination->carrier, senderName.c_str(), rawHeader<std::uint32_t>(event, MemoryHolder::Header_Type),
        &event, nullptr, rawHeader<std::uint32_t>(event, MemoryHolder::Header_Behave));
}

// --- DirectCarrier ---

DirectCarrier::DirectCarrier(DirectCarrierManager* carrierManager, EventPort* port, const char* name)
    : Carrier(carrierManager, port, name)
{
    carrierManager->addCarrier(this, name);
}

DirectCarrier::~DirectCarrier()
{
    // Ports withdraw and disconnect their carriers before destroying them; should one go while still
    // linked, no peer is left pointing at it.
    if (m_server)
    {
        auto& clients = m_server->m_clients;
        clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
    }
    // The test on m_server leaves a client alone if it has since been linked to another server.
    for (DirectCarrier* client : m_clients)
        if (client && client->m_server == this)
            client->m_server = nullptr;
    directManager()->makeLocalCarrier(this);
    // From here on the id leads nowhere, so execEvent drops events still stacked for this carrier.
    directManager()->removeCarrier(this);
}

_CarrierKind DirectCarrier::getCarrierKind()
{
    return m_carrierManager->getCarrierKind();
}

unsigned int DirectCarrier::makePublic(MemoryHolder*)
{
    return directManager()->makePublicCarrier(this);
}

// Tells the client's port that the server has gone, then has that port destroy the client carrier.
// Callers take the client out of m_clients first.
void DirectCarrier::dropClient(DirectCarrier* client, MemoryHolder* payload)
{
    // The client's port destroys the client carrier; take what is needed first.
    EventPort* clientPort = client->m_port;
    clientPort->notifyDisconnectionFromServer(getName(), payload);
    // Cleared before the destruction, so the client's destructor does not reach back into this
    // carrier's m_clients.
    client->m_server = nullptr;
    clientPort->destroyClientCarrier(client);
}

unsigned int DirectCarrier::makeLocal(MemoryHolder* payload)
{
    // The loop runs over a copy and the member is emptied first, since the ports called by
    // dropClient may come back and use the list.
    const std::vector<DirectCarrier*> clients = m_clients;
    m_clients.clear();
    for (DirectCarrier* client : clients)
    {
        // A client that no longer links to a server of this name is passed over without a notice.
        if (client && client->m_server &&
            std::strcmp(directManager()->getCarrierName(client->m_server), getName()) == 0)
            dropClient(client, payload);
    }
    return directManager()->makeLocalCarrier(this);
}

unsigned int DirectCarrier::disconnectRegisteredCarrier(unsigned int index, MemoryHolder* payload)
{
    if (index >= m_clients.size())
        return EvtRes_OutOfIndex;
    DirectCarrier* client = m_clients[index];
    // Removed before dropClient runs port code that may use the list. The entry also goes when the
    // client proves to be linked elsewhere and EvtRes_LpcPortError is returned.
    m_clients.erase(m_clients.begin() + index);
    if (client && client->m_server &&
        std::strcmp(directManager()->getCarrierName(client->m_server), getName()) == 0)
    {
        dropClient(client, payload);
        return EvtRes_Success;
    }
    return EvtRes_LpcPortError;
}

unsigned int DirectCarrier::connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                                    unsigned int)
{
    DirectCarrier* server = directManager()->findPublicCarrier(serverName);
    if (!server)
        return EvtRes_LpcPortError;
    const unsigned int result = server->registerCarrier(getName(), this, payload, returnHolder);
    // Set only once the server has accepted. While the server's connection handler runs, this
    // carrier still counts as unconnected.
    if (result == EvtRes_Success)
        m_server = server;
    return result;
}

// Lists the client before asking the port, so the handler already sees it in the count and by
// name. Any result other than EvtRes_Success takes it out again.
unsigned int DirectCarrier::registerCarrier(const char* name, DirectCarrier* client, MemoryHolder* payload,
                                            MemoryHolder* returnHolder)
{
    m_clients.push_back(client);
    rewind(payload);
    const unsigned int result = m_port->receiveConnection(name, payload, returnHolder);
    // The server has just written here, and the client will read from the start.
    rewind(returnHolder);
    if (result != EvtRes_Success)
    {
        // Searched afresh because the handler may have changed the list.
        auto it = std::find(m_clients.begin(), m_clients.end(), client);
        if (it != m_clients.end())
            m_clients.erase(it);
    }
    return result;
}

unsigned int DirectCarrier::disconnect(MemoryHolder* payload)
{
    if (!m_server)
        return EvtRes_LpcPortError;
    DirectCarrier* server = m_server;
    // Cleared before the server is told, so code called back from its handler sees this carrier as
    // unconnected. The link counts as ended even if the server no longer lists this client.
    m_server = nullptr;
    server->unregisterCarrier(getName(), this, payload);
    return EvtRes_Success;
}

// The port is told while the client is still listed, so its handler can look it up. A client that
// is not listed gives EvtRes_LpcPortError and no notice.
unsigned int DirectCarrier::unregisterCarrier(const char* name, DirectCarrier* client, MemoryHolder* payload)
{
    auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it == m_clients.end())
        return EvtRes_LpcPortError;
    rewind(payload);
    m_port->receiveDisconnection(name, payload);
    // The handler may have changed the list.
    it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it != m_clients.end())
        m_clients.erase(it);
    return EvtRes_Success;
}

unsigned int DirectCarrier::receiveDisconnectedCarrier(const char* serverName, MemoryHolder* payload)
{
    // Only a notice that names the present server is accepted; a null name is compared as an empty
    // one.
    if (!m_server ||
        std::strcmp(directManager()->getCarrierName(m_server), serverName ? serverName : "") != 0)
        return EvtRes_LpcPortError;
    EventPort* port = m_port;
    port->notifyDisconnectionFromServer(serverName, payload);
    // Must come before the destruction, because the destructor follows m_server when it is set.
    m_server = nullptr;
    port->destroyClientCarrier(this);
    return EvtRes_Success;
}

unsigned int DirectCarrier::getRegisteredCarriersSum()
{
    return static_cast<unsigned int>(m_clients.size());
}

const char* DirectCarrier::getRegisteredCarrierName(unsigned int index)
{
    if (index >= m_clients.size())
        return "";
    return directManager()->getCarrierName(m_clients[index]);
}

const char* DirectCarrier::getConnectedCarrierName()
{
    return m_server ? directManager()->getCarrierName(m_server) : "";
}

// Runs the receiver's port inside the sender's call, so the result is the receiver's own, with one
// exception: EvtRes_Suspend becomes a stacked event. Both holders are rewound, the payload for the
// receiver and the return holder for the sender.
unsigned int DirectCarrier::deliver(DirectCarrier* peer, unsigned int type, MemoryHolder* payload,
                                    MemoryHolder* returnHolder, unsigned int behave)
{
    DirectCarrierManager* manager = directManager();
    rewind(payload);
    const unsigned int result = peer->m_port->receive(getName(), type, payload, returnHolder, behave);
    rewind(returnHolder);
    if (result == EvtRes_Suspend)
    {
        // The receiver is held and did not run: keep the event until the holds end.
        manager->stackSuspendEvent(this, peer, type, payload, behave);
        // The sender sees a stacked event as sent; the receiver's later result does not come back
        // to it.
        return EvtRes_Success;
    }
    return result;
}

unsigned int DirectCarrier::sendRegisteredCarrier(unsigned int index, unsigned int type,
                                                  MemoryHolder* payload, MemoryHolder* returnHolder,
                                                  unsigned int behave)
{
    // A wrong index and an empty slot give different results: EvtRes_OutOfIndex here,
    // EvtRes_LpcPortError for a null peer.
    if (index >= m_clients.size())
        return EvtRes_OutOfIndex;
    DirectCarrier* peer = m_clients[index];
    if (!peer)
        return EvtRes_LpcPortError;
    return deliver(peer, type, payload, returnHolder, behave);
}

unsigned int DirectCarrier::sendConnectedCarrier(unsigned int type, MemoryHolder* payload,
                                                 MemoryHolder* returnHolder, unsigned int behave)
{
    if (!m_server)
        return EvtRes_LpcPortError;
    return deliver(m_server, type, payload, returnHolder, behave);
}

// Does the work of deliver for an event taken from the stack, with the sender's name supplied by
// the caller. It uses no member of this carrier, so it can finish even if the receiver's handler
// destroys the sender.
unsigned int DirectCarrier::receiveData(DirectCarrier* receiver, const char* senderName, unsigned int type,
                                        MemoryHolder* payload, MemoryHolder* returnHolder,
                                        unsigned int behave)
{
    rewind(payload);
    const unsigned int result = receiver->m_port->receive(senderName, type, payload, returnHolder, behave);
    rewind(returnHolder);
    return result;
}

} // namespace EvtSrv
