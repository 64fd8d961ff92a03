// What the benchmarks of the core share: the MIDI bytes in a message holder that the core hands its bridge.
#pragma once

#include <cstdint>
#include <cstring>

#include "evtsrv/MemoryHolder.h"

// The record length (u32 at offset 32: the message plus two bytes) stands before the message.
inline std::uint32_t holderMessageBytes(EvtSrv::MemoryHolder& holder)
{
    const unsigned char* buffer = holder.getBuffer();
    std::uint32_t length = 0;
    if (buffer != nullptr && holder.getUsedSize() >= 40)
        std::memcpy(&length, buffer + 32, 4);
    return length >= 2 ? length - 2 : 0;
}
