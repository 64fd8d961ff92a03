#pragma once

#include "cma/cma_export.h"

namespace EvtSrv
{
class MemoryHolder;
}

namespace CMA
{

// SendMessageBridge: the core's only outlet. The program that embeds the core implements it; every base
// operation does nothing, except that the common-message form without a port sends on port 0.
//
// The holders handed to the MIDI operations carry one outgoing record (holder offset 32: u32 record length =
// message bytes + 2; 36: u16 kind, 8 channel message or 9 common message; 40: the message). sendTgCommand
// gets a command word and the records or parameters it applies to; a bridge that answers a query writes its
// answer into those bytes. The core reads no result.
// Threads: called synchronously on the thread that changes the model or delivers received MIDI.
class CMA_EXPORT SendMessageBridge
{
public:
    virtual ~SendMessageBridge();
    virtual void sendTgCommand(unsigned int command, unsigned char* data);
    virtual void sendMIDIChannelMessage(EvtSrv::MemoryHolder& holder, unsigned short port);
    virtual void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder);
    virtual void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder, unsigned short port);
    virtual void sendBdaMessage(unsigned short number);
    virtual void sendSmpMessage(unsigned short number);
};

} // namespace CMA
