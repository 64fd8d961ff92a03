/*
 * Supplies empty bodies for the bridge's sends, so calls that end in these versions have no
 * effect; the common-message send without a port passes its holder on with port 0.
 */
#include "message/SendMessageBridge.h"

namespace CMA
{

SendMessageBridge::~SendMessageBridge() = default;

void SendMessageBridge::sendTgCommand(unsigned int, unsigned char*) {}

void SendMessageBridge::sendMIDIChannelMessage(EvtSrv::MemoryHolder&, unsigned short) {}

void SendMessageBridge::sendMIDICommonMessage(EvtSrv::MemoryHolder& holder)
{
    sendMIDICommonMessage(holder, 0);
}

void SendMessageBridge::sendMIDICommonMessage(EvtSrv::MemoryHolder&, unsigned short) {}

void SendMessageBridge::sendBdaMessage(unsigned short) {}

void SendMessageBridge::sendSmpMessage(unsigned short) {}

} // namespace CMA
