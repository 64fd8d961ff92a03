#pragma once
// Typed, checked reads and writes of the sequence conversion: each answers whether the whole element moved.
#include <string>

#include "contsrv/Data.h"

namespace ContSrv::SequenceIo
{

inline bool put(Data& target, const unsigned char* bytes, unsigned int n)
{
    return n == 0 || target.write(bytes, n) == n;
}

inline bool put8(Data& target, unsigned char value)
{
    return target.write(&value, 1) == 1;
}

inline bool put16(Data& target, unsigned short value)
{
    return target.write(&value, 1) == 1;
}

inline bool put32(Data& target, unsigned int value)
{
    return target.write(value) == 1;
}

inline bool putText(Data& target, const std::string& text)
{
    return put(target, reinterpret_cast<const unsigned char*>(text.data()),
               static_cast<unsigned int>(text.size()));
}

inline bool get(Data& source, unsigned char* bytes, unsigned int n)
{
    return n == 0 || source.read(bytes, n) == n;
}

inline bool get8(Data& source, unsigned char& value)
{
    return source.read(&value, 1) == 1;
}

inline bool get16(Data& source, unsigned short& value)
{
    return source.read(&value, 1) == 1;
}

inline bool get32(Data& source, unsigned int& value)
{
    return source.read(&value, 1) == 1;
}

// One event of the track being written: its delta time from the track's last event, then its bytes.
inline unsigned int writeEvent(Data& target, unsigned int tick, unsigned int& lastTick,
                               const unsigned char* bytes, unsigned int n)
{
    if (target.writeVarData(tick - lastTick) == 0)
        return ContRes_WriteError;
    lastTick = tick;
    return put(target, bytes, n) ? ContRes_Success : ContRes_WriteError;
}

// Writes the chunk id and a size of 0; `sizePosition` is where the size is to be patched.
inline unsigned int beginChunk(Data& target, const char (&id)[5], unsigned int& sizePosition)
{
    if (!put(target, reinterpret_cast<const unsigned char*>(id), 4))
        return ContRes_WriteError;
    sizePosition = target.payloadOffset();
    return put32(target, 0) ? ContRes_Success : ContRes_WriteError;
}

} // namespace ContSrv::SequenceIo
