#pragma once
// Typed, checked reads and writes of the sequence conversion: each answers whether the whole element moved.
#include <string>

#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "convert/SequenceConverter.h"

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

// A whole chunk: its id, the body `body()` writes (answering a result), then its size patched in.
template <typename Body> unsigned int writeChunk(Data& target, const char (&id)[5], Body body)
{
    unsigned int sizePosition = 0;
    unsigned int result = beginChunk(target, id, sizePosition);
    if (result != ContRes_Success)
        return result;
    result = body();
    if (result != ContRes_Success)
        return result;
    return SequenceConverter::writeChunkSize(target, sizePosition);
}

// Moves the source's read position; positions past 32 bits or past the payload are a seek error.
inline unsigned int seekTo(Data& source, unsigned long long position)
{
    return position <= 0xFFFFFFFFull && source.seekPayload(static_cast<unsigned int>(position))
               ? ContRes_Success
               : ContRes_SeekError;
}

// The name that older patterns and songs both carry: 10 characters at payload position 0x20.
inline unsigned int readSequenceName(Data& source, std::string& name)
{
    constexpr unsigned int NamePosition = 0x20;
    constexpr unsigned int NameSize = 10;
    unsigned char bytes[NameSize];
    const unsigned int result = seekTo(source, NamePosition);
    if (result != ContRes_Success)
        return result;
    if (!get(source, bytes, NameSize))
        return ContRes_ReadError;
    name = SequenceConverter::convertName(bytes, NameSize);
    return ContRes_Success;
}

} // namespace ContSrv::SequenceIo
