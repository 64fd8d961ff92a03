/*
 * Translates between port events and the calls of a carrier broker. Incoming events reach
 * receiveMain, which decodes the leading fields by event type and hands them, with the payload, to
 * a receiveCgcp method; the versions here do nothing and serve as defaults. In the other
 * direction, the sendCgcp methods build a message of fields followed by payload bytes and send it
 * to the client port at an index. Connects and synchronous events are not answered when
 * receiveMain returns but later, through sendCgcpReturnEvent.
 */
#include "evtsrv/CgcpBrokerServer.h"

#include <string>

#include "evtsrv/CgcpCarrier.h"
#include "evtsrv/MemoryHolder.h"

namespace EvtSrv
{

namespace cgcp_broker_server
{

constexpr unsigned int kHolderSize = 992;

// Copies the used bytes from the given position onwards and leaves the source's offset alone.
// Callers pass either the header size, for the whole payload, or the current offset, for only the
// part not yet read. With 48 bytes used and an offset of 40, the first copies 16 bytes behind a
// 32-byte header and the second copies 8.
void appendFrom(MemoryHolder& to, const MemoryHolder* payload, unsigned int from)
{
    if (payload && payload->getBuffer() && payload->getUsedSize() > from)
        to.writeRawBytes(payload->getBuffer() + from, payload->getUsedSize() - from);
}

} // namespace cgcp_broker_server
using cgcp_broker_server::appendFrom;
using cgcp_broker_server::kHolderSize;

CgcpBrokerServer::CgcpBrokerServer(EventPortManager* manager) : EventPort(manager) {}

CgcpBrokerServer::~CgcpBrokerServer() = default;

unsigned int CgcpBrokerServer::receiveMain(const char* senderName, unsigned int type, MemoryHolder* payload,
                                           MemoryHolder* returnHolder)
{
    if (!payload)
        return EvtRes_DoNothing;
    // Shared by the cases below, each giving the words its own meaning. A payload too short for
    // its fields returns EvtRes_DoNothing before a handler is called, so handlers see only
    // complete sets.
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint32_t third = 0;
    std::uint32_t fourth = 0;
    switch (type)
    {
    case CgcpBroker::EvtTyp_ToStation_MakePublic:
    {
        std::string portName;
        if (!payload->readText(portName) || !payload->readU32(first))
            return EvtRes_DoNothing;
        // Preset so that the answer carries a defined id even when the handler assigns none, as
        // the default one does.
        std::uint32_t newId = CgcpBroker::CarrierId_Void;
        const unsigned int result =
            receiveCgcpMakePublic(senderName, portName.c_str(), payload, first, newId);
        // The handler's result travels as the second word of the answer, behind the id. The event
        // itself counts as a success whatever that word says, so the requester has to read it to
        // learn the outcome.
        if (returnHolder)
        {
            returnHolder->writeU32(newId);
            returnHolder->writeU32(result);
        }
        return EvtRes_Success;
    }
    case CgcpBroker::EvtTyp_ToStation_MakeLocal:
        if (!payload->readU32(first))
            return EvtRes_DoNothing;
        receiveCgcpMakeLocal(first);
        return EvtRes_Success;
    case CgcpBroker::EvtTyp_ToStation_DisconnectRegisteredCarrier:
        if (!payload->readU32(first) || !payload->readU32(second))
            return EvtRes_DoNothing;
        // The payload's offset now stands behind the two words, so the handler can read on from
        // there.
        receiveCgcpDisconnectRegisteredCarrier(first, second, payload);
        return EvtRes_Success;
    case CgcpBroker::EvtTyp_ToStation_Connect:
    {
        std::string clientName;
        std::string serverName;
        if (!payload->readText(clientName) || !payload->readText(serverName) || !payload->readU32(first))
            return EvtRes_DoNothing;
        // The names are passed as pointers into local strings that end with this case. A handler
        // that answers later must copy what it still needs.
        receiveCgcpConnection(senderName, clientName.c_str(), serverName.c_str(), payload, first);
        // Answered later, with sendCgcpReturnEvent.
        return EvtRes_DiscardReturn;
    }
    case CgcpBroker::EvtTyp_ToStation_Disconnect:
        if (!payload->readU32(first) || !payload->readU32(second))
            return EvtRes_DoNothing;
        receiveCgcpDisconnection(first, second, payload);
        return EvtRes_Success;
    case CgcpBroker::EvtTyp_ToStation_RegisterCarrierReturn:
    {
        const unsigned int start = payload->getOffset();
        if (!payload->readU32(first) || !payload->readU32(second) || !payload->readU32(third))
            return EvtRes_DoNothing;
        // Goes back to where the three words began, so the handler gets them as arguments and
        // again in the payload. If they occupy offsets 32 to 44, the offset returns to 32, and
        // handing this payload to sendCgcpReturnEvent sends the words along with the rest.
        payload->seek(start, 0);
        receiveCgcpRegisterCarrierReturn(senderName, first, second, third, payload);
        return EvtRes_Success;
    }
    case CgcpBroker::EvtTyp_ToStation_Event:
    {
        if (!payload->readU32(first) || !payload->readU32(second) || !payload->readU32(third) ||
            !payload->readU32(fourth))
            return EvtRes_DoNothing;
        // A return holder is present only when the sender waits for an answer. In that case the
        // return is withheld here, and the handler has to see to it that sendCgcpReturnEvent is
        // called later.
        const bool synchronous = returnHolder != nullptr;
        receiveCgcpEvent(first, second, third, payload, fourth, synchronous);
        return synchronous ? EvtRes_DiscardReturn : EvtRes_Success;
    }
    case CgcpBroker::EvtTyp_ToStation_EventSyncReturn:
        if (!payload->readU32(first) || !payload->readU32(second) || !payload->readU32(third))
            return EvtRes_DoNothing;
        receiveCgcpEventSyncReturn(first, second, third, payload);
        return EvtRes_Success;
    default:
        return EvtRes_DoNothing;
    }
}

// Leaves the id reference untouched, so receiveMain answers with CarrierId_Void and
// EvtRes_DoNothing.
unsigned int CgcpBrokerServer::receiveCgcpMakePublic(const char*, const char*, MemoryHolder*, std::uint32_t,
                                                     std::uint32_t&)
{
    return EvtRes_DoNothing;
}

void CgcpBrokerServer::receiveCgcpMakeLocal(std::uint32_t) {}

void CgcpBrokerServer::receiveCgcpDisconnectRegisteredCarrier(std::uint32_t, std::uint32_t, MemoryHolder*) {}

void CgcpBrokerServer::receiveCgcpConnection(const char*, const char*, const char*, MemoryHolder*,
                                             std::uint32_t)
{
}

void CgcpBrokerServer::receiveCgcpDisconnection(std::uint32_t, std::uint32_t, MemoryHolder*) {}

void CgcpBrokerServer::receiveCgcpRegisterCarrierReturn(const char*, std::uint32_t, std::uint32_t,
                                                        unsigned int, MemoryHolder*)
{
}

void CgcpBrokerServer::receiveCgcpEvent(std::uint32_t, std::uint32_t, unsigned int, MemoryHolder*,
                                        unsigned int, bool)
{
}

void CgcpBrokerServer::receiveCgcpEventSyncReturn(std::uint32_t, std::uint32_t, unsigned int, MemoryHolder*)
{
}

unsigned int CgcpBrokerServer::sendCgcpDisconnectRegisteredCarrier(unsigned int index, MemoryHolder* payload,
                                                                   std::uint32_t first, std::uint32_t second)
{
    MemoryHolder message(kHolderSize);
    message.writeU32(first);
    message.writeU32(second);
    // Copies from behind the header, regardless of how far the payload has been read.
    appendFrom(message, payload, MemoryHolder::HeaderSize);
    return sendClientPort(index, CgcpBroker::EvtTyp_ToManager_DisconnectRegisteredCarrier, &message, nullptr,
                          EvtBehave_Void);
}

unsigned int CgcpBrokerServer::sendCgcpRegisterCarrier(unsigned int index, const char* clientName,
                                                       MemoryHolder* payload, std::uint32_t client,
                                                       std::uint32_t server)
{
    MemoryHolder message(kHolderSize);
    // A null name is written as empty text, because the field must be present for the two ids
    // behind it to be found.
    message.writeText(clientName ? clientName : "");
    message.writeU32(client);
    message.writeU32(server);
    // Only the unread part follows, so fields already consumed from an incoming request are not
    // repeated.
    if (payload)
        appendFrom(message, payload, payload->getOffset());
    return sendClientPort(index, CgcpBroker::EvtTyp_ToManager_RegisterCarrier, &message, nullptr,
                          EvtBehave_Void);
}

unsigned int CgcpBrokerServer::sendCgcpUnregisterCarrier(unsigned int index, MemoryHolder* payload,
                                                         std::uint32_t first, std::uint32_t second)
{
    MemoryHolder message(kHolderSize);
    message.writeU32(first);
    message.writeU32(second);
    appendFrom(message, payload, MemoryHolder::HeaderSize);
    return sendClientPort(index, CgcpBroker::EvtTyp_ToManager_UnregisterCarrier, &message, nullptr,
                          EvtBehave_Void);
}

// The behave flags are used twice: as the fourth word of the message for the receiver, and as the
// argument that governs this send.
unsigned int CgcpBrokerServer::sendCgcpEvent(unsigned int index, std::uint32_t source,
                                             std::uint32_t destination, unsigned int type,
                                             MemoryHolder* payload, unsigned int behave, bool synchronous)
{
    MemoryHolder message(kHolderSize);
    message.writeU32(source);
    message.writeU32(destination);
    message.writeU32(type);
    message.writeU32(behave);
    if (payload)
        appendFrom(message, payload, payload->getOffset());
    // The synchronous flag selects only the event type. No return holder is given either way, so
    // this call collects no answer; receiveMain has a separate case for returns of synchronous
    // events.
    return sendClientPort(
        index, synchronous ? CgcpBroker::EvtTyp_ToManager_EventSync : CgcpBroker::EvtTyp_ToManager_EventAsync,
        &message, nullptr, behave);
}

unsigned int CgcpBrokerServer::sendCgcpReturnEvent(unsigned int index, unsigned int result,
                                                   MemoryHolder* payload)
{
    // A null payload still sends an answer, an empty one, so the result reaches the waiting client
    // in both cases.
    MemoryHolder answer(kHolderSize);
    if (payload)
        appendFrom(answer, payload, payload->getOffset());
    return sendClientPortReturn(index, result, &answer);
}

} // namespace EvtSrv
