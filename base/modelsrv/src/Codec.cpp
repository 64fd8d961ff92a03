#include <cstring>

#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelDefs.h"

namespace ModelSrv::Codec
{

namespace
{

// Reserves one slot of n bytes (rounded up to 4) and zeroes its padding.
unsigned char* reserveSlot(EvtSrv::MemoryHolder& holder, unsigned int n)
{
    unsigned int offset = holder.getCurrentOffset(n);
    if (offset == EvtSrv::MemoryHolder::InvalidOffset)
        return nullptr;
    unsigned char* slot = holder.getBuffer() + offset;
    unsigned int rounded = (n + 3u) & ~3u;
    if (rounded > n)
        std::memset(slot + n, 0, rounded - n);
    return slot;
}

} // namespace

void putU8(EvtSrv::MemoryHolder& holder, unsigned char value)
{
    putValue(holder, &value, 1);
}
void putU16(EvtSrv::MemoryHolder& holder, unsigned short value)
{
    putValue(holder, &value, 2);
}
void putU32(EvtSrv::MemoryHolder& holder, unsigned int value)
{
    putValue(holder, &value, 4);
}

void putValue(EvtSrv::MemoryHolder& holder, const void* value, unsigned int size)
{
    if (unsigned char* slot = reserveSlot(holder, size))
        std::memcpy(slot, value, size);
}

void putBytes(EvtSrv::MemoryHolder& holder, const void* bytes, unsigned int count)
{
    if (count == 0)
        return;
    if (unsigned char* slot = reserveSlot(holder, count))
        std::memcpy(slot, bytes, count);
}

void putString(EvtSrv::MemoryHolder& holder, const std::string& text)
{
    putU32(holder, static_cast<unsigned int>(text.size()));
    putBytes(holder, text.data(), static_cast<unsigned int>(text.size()));
}

unsigned int getU8(EvtSrv::MemoryHolder& holder, unsigned char& value)
{
    std::uint8_t v = 0;
    if (!holder.readU8(v))
        return ModelRes_StructureFailed;
    value = v;
    return ModelRes_Success;
}

unsigned int getU16(EvtSrv::MemoryHolder& holder, unsigned short& value)
{
    std::uint16_t v = 0;
    if (!holder.readU16(v))
        return ModelRes_StructureFailed;
    value = v;
    return ModelRes_Success;
}

unsigned int getU32(EvtSrv::MemoryHolder& holder, unsigned int& value)
{
    std::uint32_t v = 0;
    if (!holder.readU32(v))
        return ModelRes_StructureFailed;
    value = v;
    return ModelRes_Success;
}

unsigned int getValue(EvtSrv::MemoryHolder& holder, void* value, unsigned int size)
{
    switch (size)
    {
    case 1:
    {
        std::uint8_t v = 0;
        if (!holder.readU8(v))
            return ModelRes_StructureFailed;
        std::memcpy(value, &v, 1);
        return ModelRes_Success;
    }
    case 2:
    {
        std::uint16_t v = 0;
        if (!holder.readU16(v))
            return ModelRes_StructureFailed;
        std::memcpy(value, &v, 2);
        return ModelRes_Success;
    }
    case 4:
    {
        std::uint32_t v = 0;
        if (!holder.readU32(v))
            return ModelRes_StructureFailed;
        std::memcpy(value, &v, 4);
        return ModelRes_Success;
    }
    default:
        return getBytes(holder, value, size);
    }
}

unsigned int getBytes(EvtSrv::MemoryHolder& holder, void* bytes, unsigned int count)
{
    if (count == 0)
        return ModelRes_Success;
    if (!holder.readBytes(bytes, count))
        return ModelRes_StructureFailed;
    return ModelRes_Success;
}

unsigned int getString(EvtSrv::MemoryHolder& holder, std::string& text)
{
    unsigned int start = holder.getOffset();
    unsigned int length = 0;
    if (getU32(holder, length) != ModelRes_Success)
        return ModelRes_StructureFailed;
    if (length > holder.getRemainingSize())
    {
        seekTo(holder, start);
        return ModelRes_StructureFailed;
    }
    text.resize(length);
    if (getBytes(holder, text.data(), length) != ModelRes_Success)
    {
        seekTo(holder, start);
        return ModelRes_StructureFailed;
    }
    return ModelRes_Success;
}

unsigned int tell(EvtSrv::MemoryHolder& holder)
{
    return holder.getOffset();
}

void seekTo(EvtSrv::MemoryHolder& holder, unsigned int offset)
{
    (void)holder.seek(static_cast<long>(offset), 0);
}

unsigned int remaining(EvtSrv::MemoryHolder& holder)
{
    return holder.getRemainingSize();
}

bool atEnd(EvtSrv::MemoryHolder& holder)
{
    return holder.getRemainingSize() == 0;
}

} // namespace ModelSrv::Codec
