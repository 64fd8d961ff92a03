/*
 * Writes and reads the basic values of the wire format in a MemoryHolder: integers, raw bytes and
 * strings with their length in front. Writing goes through reserveSlot, which takes a padded slot
 * from the holder; reading 1, 2 or 4 byte values goes through getWire and the holder's own
 * readers. The functions keep no state of their own: the positions live in the holder, so values
 * have to be read in the order they were put.
 */
#include <cstdint>
#include <cstring>

#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelDefs.h"

namespace ModelSrv::Codec
{

namespace modelsrv_codec
{

// Reserves one slot of n bytes (rounded up to 4) and zeroes its padding.
unsigned char* reserveSlot(EvtSrv::MemoryHolder& holder, unsigned int n)
{
    unsigned int offset = holder.getCurrentOffset(n);
    if (offset == EvtSrv::MemoryHolder::InvalidOffset)
        return nullptr;
    unsigned char* slot = holder.getBuffer() + offset;
    // With n = 5 the slot is 8 bytes long and bytes 5 to 7 are cleared; with n = 4 there is
    // nothing to clear. Uncleared padding could carry old buffer content into the written data.
    unsigned int rounded = (n + 3u) & ~3u;
    if (rounded > n)
        std::memset(slot + n, 0, rounded - n);
    return slot;
}

// One overload for each width, so that getWire selects the holder's reader by the type of its
// local value.
bool readWire(EvtSrv::MemoryHolder& holder, std::uint8_t& value)
{
    return holder.readU8(value);
}
bool readWire(EvtSrv::MemoryHolder& holder, std::uint16_t& value)
{
    return holder.readU16(value);
}
bool readWire(EvtSrv::MemoryHolder& holder, std::uint32_t& value)
{
    return holder.readU32(value);
}

// Reads one integer of type Wire (in the holder's byte order) into the sizeof(Wire) bytes at `out`;
// `out` is left untouched when the holder has too few bytes left.
template <class Wire> unsigned int getWire(EvtSrv::MemoryHolder& holder, void* out)
{
    Wire v = 0;
    if (!readWire(holder, v))
        return ModelRes_StructureFailed;
    // Copied as bytes because `out` may be any object of this size, a float for instance, and need
    // not be aligned for Wire.
    std::memcpy(out, &v, sizeof v);
    return ModelRes_Success;
}

} // namespace modelsrv_codec
using modelsrv_codec::getWire;
using modelsrv_codec::reserveSlot;

unsigned int putU8(EvtSrv::MemoryHolder& holder, unsigned char value)
{
    return putValue(holder, &value, 1);
}
unsigned int putU16(EvtSrv::MemoryHolder& holder, unsigned short value)
{
    return putValue(holder, &value, 2);
}
unsigned int putU32(EvtSrv::MemoryHolder& holder, unsigned int value)
{
    return putValue(holder, &value, 4);
}

// Copies the value as it lies in memory, without changing the byte order.
unsigned int putValue(EvtSrv::MemoryHolder& holder, const void* value, unsigned int size)
{
    unsigned char* slot = reserveSlot(holder, size);
    if (!slot)
        return ModelRes_UnknownError;
    std::memcpy(slot, value, size);
    return ModelRes_Success;
}

unsigned int putBytes(EvtSrv::MemoryHolder& holder, const void* bytes, unsigned int count)
{
    if (count == 0)
        return ModelRes_Success;
    unsigned char* slot = reserveSlot(holder, count);
    if (!slot)
        return ModelRes_UnknownError;
    std::memcpy(slot, bytes, count);
    return ModelRes_Success;
}

unsigned int putString(EvtSrv::MemoryHolder& holder, const std::string& text)
{
    const unsigned int start = holder.getOffset();
    const unsigned int used = holder.getUsedSize();
    // The margin of 8 keeps the rounding in reserveSlot from wrapping: the longest text let
    // through, 0xFFFFFFF7 bytes, rounds up to 0xFFFFFFF8.
    if (text.size() > 0xFFFFFFFFu - 8 ||
        putU32(holder, static_cast<unsigned int>(text.size())) != ModelRes_Success)
        return ModelRes_UnknownError;
    if (putBytes(holder, text.data(), static_cast<unsigned int>(text.size())) != ModelRes_Success)
    {
        // The count alone would announce bytes that are not there.
        holder.setCurrentOffset(used);
        (void)holder.seek(static_cast<long>(start), 0);
        return ModelRes_UnknownError;
    }
    return ModelRes_Success;
}

// Answers the first failure in list order. The results are worked out before the call, so a failed
// put does not stop the puts listed after it.
unsigned int allWritten(std::initializer_list<unsigned int> results)
{
    for (const unsigned int r : results)
    {
        if (r != ModelRes_Success)
            return r;
    }
    return ModelRes_Success;
}

unsigned int getU8(EvtSrv::MemoryHolder& holder, unsigned char& value)
{
    return getWire<std::uint8_t>(holder, &value);
}

unsigned int getU16(EvtSrv::MemoryHolder& holder, unsigned short& value)
{
    return getWire<std::uint16_t>(holder, &value);
}

unsigned int getU32(EvtSrv::MemoryHolder& holder, unsigned int& value)
{
    return getWire<std::uint32_t>(holder, &value);
}

// Only sizes 1, 2 and 4 pass through the holder's byte order; any other size, an 8 byte value
// included, is taken as raw bytes.
unsigned int getValue(EvtSrv::MemoryHolder& holder, void* value, unsigned int size)
{
    switch (size)
    {
    case 1:
        return getWire<std::uint8_t>(holder, value);
    case 2:
        return getWire<std::uint16_t>(holder, value);
    case 4:
        return getWire<std::uint32_t>(holder, value);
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
    // Checked before the resize, so a damaged count cannot ask for gigabytes of memory. A count of
    // 10 with 6 bytes left puts the read position back before the count and leaves text as it was.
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
