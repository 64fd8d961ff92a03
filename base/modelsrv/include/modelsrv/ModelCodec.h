#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "krvsyssrv_export.h"

namespace EvtSrv
{
class MemoryHolder;
}

namespace ModelSrv
{

// Payload codec of the model service: every item in its own slot rounded up to 4 bytes, numbers
// in the writer's byte order, read according to the holder's byte-order mark (1 = big endian).
// Readers never read past the holder's used size: a short payload answers
// ModelRes_StructureFailed and the value is left as it was.
namespace Codec
{

// Writers answer ModelRes_Success, or ModelRes_UnknownError when the holder cannot take the item
// (memory ran out, or the payload would pass 4 GiB); the holder then has nothing of the item.
[[nodiscard]] KRVSYSSRV_EXPORT unsigned int putU8(EvtSrv::MemoryHolder& holder, unsigned char value);
[[nodiscard]] KRVSYSSRV_EXPORT unsigned int putU16(EvtSrv::MemoryHolder& holder, unsigned short value);
[[nodiscard]] KRVSYSSRV_EXPORT unsigned int putU32(EvtSrv::MemoryHolder& holder, unsigned int value);
// One value of 1, 2 or 4 bytes in one slot (other sizes: the bytes as they are).
[[nodiscard]] KRVSYSSRV_EXPORT unsigned int putValue(EvtSrv::MemoryHolder& holder, const void* value,
                                                     unsigned int size);
// Raw bytes, the reservation raised to a multiple of 4.
[[nodiscard]] KRVSYSSRV_EXPORT unsigned int putBytes(EvtSrv::MemoryHolder& holder, const void* bytes,
                                                     unsigned int count);
// A text: u32 byte count, then the bytes without terminator. On failure the holder keeps what it
// had before the text.
[[nodiscard]] KRVSYSSRV_EXPORT unsigned int putString(EvtSrv::MemoryHolder& holder, const std::string& text);

// The first failure among results taken in order, or ModelRes_Success: for a request written item
// by item, `allWritten({put..., put...})`.
[[nodiscard]] KRVSYSSRV_EXPORT unsigned int allWritten(std::initializer_list<unsigned int> results);

KRVSYSSRV_EXPORT unsigned int getU8(EvtSrv::MemoryHolder& holder, unsigned char& value);
KRVSYSSRV_EXPORT unsigned int getU16(EvtSrv::MemoryHolder& holder, unsigned short& value);
KRVSYSSRV_EXPORT unsigned int getU32(EvtSrv::MemoryHolder& holder, unsigned int& value);
KRVSYSSRV_EXPORT unsigned int getValue(EvtSrv::MemoryHolder& holder, void* value, unsigned int size);
KRVSYSSRV_EXPORT unsigned int getBytes(EvtSrv::MemoryHolder& holder, void* bytes, unsigned int count);
KRVSYSSRV_EXPORT unsigned int getString(EvtSrv::MemoryHolder& holder, std::string& text);

// Read position and unread bytes of a holder.
KRVSYSSRV_EXPORT unsigned int tell(EvtSrv::MemoryHolder& holder);
KRVSYSSRV_EXPORT void seekTo(EvtSrv::MemoryHolder& holder, unsigned int offset);
KRVSYSSRV_EXPORT unsigned int remaining(EvtSrv::MemoryHolder& holder);
// True when the holder's unread data is the end of the payload (nothing, or only padding).
KRVSYSSRV_EXPORT bool atEnd(EvtSrv::MemoryHolder& holder);

} // namespace Codec

// Scratch image of a store: on the stack for the usual small values, on the heap beyond; zeroed.
class ScratchImage
{
public:
    explicit ScratchImage(unsigned int size)
    {
        if (size > sizeof(local))
        {
            heap.reset(new unsigned char[size]());
        }
        else
        {
            std::memset(local, 0, size);
        }
    }
    ScratchImage(const ScratchImage&) = delete;
    ScratchImage& operator=(const ScratchImage&) = delete;
    unsigned char* data() { return heap ? heap.get() : local; }

private:
    alignas(8) unsigned char local[256];
    std::unique_ptr<unsigned char[]> heap;
};

} // namespace ModelSrv
