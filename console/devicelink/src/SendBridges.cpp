/*
 * Hands outgoing MIDI to the memory API through bridges that each sender object owns. One sender
 * unpacks a SysEx record from the core's memory holder, the other takes plain bytes from the bulk
 * dump assistant. Both end in the same write helper, but only the bulk sender turns a failed write
 * into an error signal.
 */
#include "devicelink/SendBridges.h"

#include <cstring>

#include "evtsrv/MemoryHolder.h"
#include "r7q/BridgeToIMemAPI.h"
#include "r7q/BulkTypes.h"

namespace send_bridges
{

// The record the core puts behind the holder's header: length word, kind, two unused bytes, the SysEx.
constexpr unsigned int kRecordLength = EvtSrv::MemoryHolder::HeaderSize;
constexpr unsigned int kRecordMessage = EvtSrv::MemoryHolder::HeaderSize + 8;

// A write that ends in the memory API; false without one.
bool write(const CBridgeToIMemAPI& bridge, const void* data, int length)
{
    return bridge.memoryApi() != nullptr && bridge.MAPI_writeMIDI(data, length);
}

} // namespace send_bridges
using send_bridges::kRecordLength;
using send_bridges::kRecordMessage;
using send_bridges::write;

// --- CEditorSendMessage ---

CEditorSendMessage::CEditorSendMessage(ModelServiceIMemAPI* api)
    : m_bridge(std::make_unique<CBridgeToIMemAPI>(api))
{
}

CEditorSendMessage::~CEditorSendMessage() = default;

void CEditorSendMessage::sendMIDIChannelMessage(EvtSrv::MemoryHolder&, unsigned short) {}

void CEditorSendMessage::sendMIDICommonMessage(EvtSrv::MemoryHolder& holder)
{
    if (m_bridge->memoryApi() == nullptr || (!m_bridge->isOnline() && !m_bridge->isBulkTransmitting()))
        return;
    // The holder is read where the core wrote it and left as it is.
    const unsigned char* buffer = holder.getBuffer();
    const unsigned int used = holder.getUsedSize();
    // Keeps the unsigned subtraction below from wrapping.
    if (buffer == nullptr || used < kRecordMessage)
        return;
    std::uint32_t recordLength = 0;
    // Copied bytewise because the record need not be aligned for a 32-bit read.
    std::memcpy(&recordLength, buffer + kRecordLength, sizeof recordLength);
    // The length word counts two bytes besides the message: 12 means 10 message bytes, which must
    // fit between kRecordMessage and the used size.
    if (recordLength < 2 || recordLength - 2 > used - kRecordMessage)
        return;
    (void)write(*m_bridge, buffer + kRecordMessage, static_cast<int>(recordLength - 2));
}

void CEditorSendMessage::sendMIDICommonMessage(EvtSrv::MemoryHolder& holder, unsigned short)
{
    sendMIDICommonMessage(holder);
}

// --- CEditorSendBulk ---

CEditorSendBulk::CEditorSendBulk(BDA::BulkDumpAssistant& assistant, ModelServiceIMemAPI* api)
    : BDA::BulkDumpBridge(assistant), m_bridge(std::make_unique<CBridgeToIMemAPI>(api))
{
}

CEditorSendBulk::~CEditorSendBulk() = default;

// Returns 1 or 0 for success, not a byte count.
std::uint32_t CEditorSendBulk::sendBulkDumpFromBDA(const unsigned char* message, std::uint32_t length,
                                                   BDA::DevicePortNum)
{
    return writeMIDI(message, static_cast<int>(length)) ? 1 : 0;
}

bool CEditorSendBulk::writeMIDI(const unsigned char* data, int length)
{
    const bool written = write(*m_bridge, data, length);
    // The flag stays set while the error is emitted, so a write that fails meanwhile returns false
    // without a second report.
    if (!written && !m_reportingError.exchange(true))
    {
        m_bridge->emitBulkError(Bulk::kErrorSync);
        m_reportingError = false;
    }
    return written;
}
