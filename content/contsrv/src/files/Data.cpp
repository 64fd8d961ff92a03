/*
 * Holds a growable record whose payload follows a header of HeaderSize bytes, and gives file-like
 * reading over it. Data moves 16-bit and 32-bit values high byte first by assembling the bytes
 * itself; its typed writes reach the buffer through reserveWrite, and reads advance the same
 * position. MemFile offers one reading interface over either a Data or a span of borrowed bytes,
 * branching on m_data in each access. MemFile positions count from the first payload byte, Data
 * positions from the start of the header.
 */
#include "contsrv/Data.h"

#include <algorithm>
#include <cstring>

namespace ContSrv
{

Data::Data(unsigned int mode, unsigned int size)
    : EvtSrv::MemoryHolder(EvtSrv::MemoryHolder::ByteOrder_Little, size), m_mode(mode)
{
    if (mode != OpenMode_Write && size)
    {
        // The maker fills the payload in; make it readable at once.
        currentOffset(size);
        seek(HeaderSize, 0);
    }
}

Data::Data() : Data(OpenMode_Write, 0) {}

Data::~Data() = default;

// Hands out room for n bytes at the current position, or null in read mode or when the space can't
// be had, which callers turn into a count of 0. When a write passes the capacity, the growth step
// rises to at least that capacity, up to 0x40000000: a full 4096-byte buffer gets a step of 4096
// or more.
unsigned char* Data::reserveWrite(unsigned int n)
{
    if (m_mode == OpenMode_Read)
        return nullptr;
    // Grow geometrically: records are appended to in many small writes.
    if (static_cast<unsigned long long>(getOffset()) + n > getCapacity())
        m_growthStep = std::max(m_growthStep, std::min(m_capacity, 0x40000000u));
    const unsigned int at = currentOffset(n);
    if (at == InvalidOffset)
        return nullptr;
    return getBuffer() + at;
}

// Cuts or zero-extends the payload while keeping the position where possible. With the position 80
// bytes into a 100-byte payload, resizing to 50 moves it to byte 50, while resizing to 150 leaves
// it at 80.
void Data::resizePayload(unsigned int size)
{
    const unsigned int current = getPayloadSize();
    if (size <= current)
    {
        const unsigned int offset = std::min(getOffset(), HeaderSize + size);
        setCurrentOffset(HeaderSize + size);
        seek(offset, 0);
        return;
    }
    const unsigned int offset = getOffset();
    seek(0, 2);
    const unsigned int at = currentOffset(size - current);
    // If the reservation fails nothing is cleared, and the position is still restored below.
    if (at != InvalidOffset)
        std::memset(getBuffer() + at, 0, size - current);
    seek(offset, 0);
}

unsigned int Data::read(unsigned char* to, unsigned int n)
{
    const unsigned int count = std::min(n, getRemainingSize());
    if (count == 0)
        return 0;
    const unsigned int at = readOffset(count);
    if (at == InvalidOffset)
        return 0;
    std::memcpy(to, getBuffer() + at, count);
    return count;
}

unsigned int Data::read(unsigned short* to, unsigned int n)
{
    // Only whole values are taken: with 7 bytes left at most 3 are read and the odd byte stays
    // unread. The return value counts values, not bytes.
    const unsigned int count = std::min(n, getRemainingSize() / 2);
    if (count == 0)
        return 0;
    const unsigned int at = readOffset(count * 2);
    if (at == InvalidOffset)
        return 0;
    const unsigned char* p = getBuffer() + at;
    for (unsigned int i = 0; i < count; ++i, p += 2)
        to[i] = static_cast<unsigned short>((p[0] << 8) | p[1]);
    return count;
}

unsigned int Data::read(unsigned int* to, unsigned int n)
{
    const unsigned int count = std::min(n, getRemainingSize() / 4);
    if (count == 0)
        return 0;
    const unsigned int at = readOffset(count * 4);
    if (at == InvalidOffset)
        return 0;
    const unsigned char* p = getBuffer() + at;
    // Each byte is widened to unsigned before shifting, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    for (unsigned int i = 0; i < count; ++i, p += 4)
        to[i] = (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
                (static_cast<unsigned int>(p[2]) << 8) | p[3];
    return count;
}

unsigned int Data::read(unsigned int* to)
{
    return read(to, 1);
}

unsigned int Data::write(const unsigned char* from, unsigned int n)
{
    if (n == 0 || !from)
        return 0;
    unsigned char* p = reserveWrite(n);
    if (!p)
        return 0;
    std::memcpy(p, from, n);
    return n;
}

unsigned int Data::write(const char* from, unsigned int n)
{
    if (!from)
        return 0;
    // A length of 0xFFFFFFFF means a terminated string, written with its terminator, so "abc"
    // takes 4 bytes.
    if (n == 0xFFFFFFFF)
        n = static_cast<unsigned int>(std::strlen(from)) + 1;
    return write(reinterpret_cast<const unsigned char*>(from), n);
}

unsigned int Data::write(const unsigned short* from, unsigned int n)
{
    if (n == 0 || !from || n > 0x7FFFFFFF)
        return 0;
    unsigned char* p = reserveWrite(n * 2);
    if (!p)
        return 0;
    for (unsigned int i = 0; i < n; ++i)
    {
        *p++ = static_cast<unsigned char>(from[i] >> 8);
        *p++ = static_cast<unsigned char>(from[i]);
    }
    return n;
}

unsigned int Data::write(const unsigned int* from, unsigned int n)
{
    // The bound keeps n * 4 within 32 bits; a wrapped product would reserve too little for the
    // loop below.
    if (n == 0 || !from || n > 0x3FFFFFFF)
        return 0;
    unsigned char* p = reserveWrite(n * 4);
    if (!p)
        return 0;
    for (unsigned int i = 0; i < n; ++i)
    {
        *p++ = static_cast<unsigned char>(from[i] >> 24);
        *p++ = static_cast<unsigned char>(from[i] >> 16);
        *p++ = static_cast<unsigned char>(from[i] >> 8);
        *p++ = static_cast<unsigned char>(from[i]);
    }
    return n;
}

unsigned int Data::write(unsigned int value)
{
    return write(&value, 1);
}

// Writes the value in groups of 7 bits, highest first, with 0x80 set on every byte but the last.
// 200 splits into 0x48 and 0x01 and is written as 0x81 0x48. The loop runs at least once, so 0
// still yields one byte, and five groups cover 32 bits.
unsigned int Data::writeVarData(unsigned int value)
{
    unsigned char groups[5];
    unsigned int count = 0;
    do
    {
        groups[count++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    unsigned char bytes[5];
    for (unsigned int i = 0; i < count; ++i)
        bytes[i] = groups[count - 1 - i] | (i + 1 < count ? 0x80 : 0x00);
    return write(bytes, count);
}

MemFile::MemFile(Data* data, unsigned int mode) : m_data(data), m_openMode(mode) {}

// The bytes are not copied, so they must outlive this object. A span too long to be addressed in
// 32 bits together with a header is not taken at all.
MemFile::MemFile(std::span<const unsigned char> bytes) : m_data(nullptr), m_openMode(OpenMode_Read)
{
    if (bytes.size() > 0xFFFFFFFFu - Data::HeaderSize)
        return;
    m_borrowed = true;
    m_bytes = bytes.data();
    m_size = static_cast<unsigned int>(bytes.size());
}

MemFile::~MemFile() = default;

const unsigned char* MemFile::containerBytes() const
{
    return m_data ? m_data->payloadBytes() : m_bytes;
}

unsigned int MemFile::containerSize() const
{
    return m_data ? m_data->payloadSize() : m_size;
}

unsigned int MemFile::position() const
{
    return m_data ? m_data->payloadOffset() : m_at;
}

unsigned int MemFile::remaining() const
{
    return m_data ? m_data->getRemainingSize() : m_size - m_at;
}

unsigned int MemFile::readBytes(unsigned char* to, unsigned int n)
{
    if (m_data)
        return m_data->read(to, n);
    const unsigned int count = std::min(n, m_size - m_at);
    if (count == 0)
        return 0;
    std::memcpy(to, m_bytes + m_at, count);
    m_at += count;
    return count;
}

// Returns 1 when a value was read and 0 when fewer than four bytes remain, in which case value and
// position stay as they were.
unsigned int MemFile::readWord(unsigned int& value)
{
    if (m_data)
        return m_data->read(&value);
    if (m_size - m_at < 4)
        return 0;
    const unsigned char* p = m_bytes + m_at;
    value = (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
            (static_cast<unsigned int>(p[2]) << 8) | p[3];
    m_at += 4;
    return 1;
}

bool MemFile::seekData(long long offset, int whence)
{
    if (!hasContainer())
        return false;
    if (offset == 0 && whence == 1)
        return true;
    // From here on positions count from the container's first byte.
    long long target;
    switch (whence)
    {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<long long>(position()) + offset;
        break;
    case 2:
        target = static_cast<long long>(containerSize()) + offset;
        break;
    default:
        return false;
    }
    // The end itself is a valid target. In a container of 100 bytes, offset -4 with whence 2 gives
    // 96, while 101 from the start is refused and the position stays put.
    if (target < 0 || target > containerSize())
        return false;
    if (!m_data)
    {
        m_at = static_cast<unsigned int>(target);
        return true;
    }
    return m_data->seek(static_cast<long>(target + Data::HeaderSize), 0) == 0;
}

} // namespace ContSrv
