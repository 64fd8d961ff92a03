/*
 * Keeps a byte buffer that starts with a fixed header and grows as items are appended. Writers
 * reserve room through ensureCapacity and then copy; readers check against m_usedSize. Both move
 * the same cursor, so a holder just written must be repositioned with seek before its items can be
 * read back. Copied holders share one counted buffer but keep their own cursor and sizes, and
 * growing or clearing a shared holder moves it to a buffer of its own. Items are stored in host
 * byte order, and the mark in the first header byte tells readers whether to swap.
 */
#include "evtsrv/MemoryHolder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace EvtSrv
{

namespace memory_holder
{

// Offsets and capacities are stored as unsigned int, so ends are computed in 64 bits and compared
// with this limit before they are narrowed.
constexpr std::uint64_t kMaxSize = std::numeric_limits<unsigned int>::max();

// Gives 0 for 0, 8 for 5 and 8 for 8. In 64 bits, 4294967295 becomes 4294967296 instead of
// wrapping to 0, and ensureCapacity can then reject it.
constexpr std::uint64_t roundUp4(std::uint64_t n)
{
    return (n + 3) & ~std::uint64_t{3};
}

// Reverses the bytes by width, so a 16-bit 0x1234 becomes 0x3412. The casts to unsigned let signed
// types through as well.
template <typename T> T byteSwap(T value)
{
    if constexpr (sizeof(T) == 1)
        return value;
    else if constexpr (sizeof(T) == 2)
        return static_cast<T>(__builtin_bswap16(static_cast<std::uint16_t>(value)));
    else if constexpr (sizeof(T) == 4)
        return static_cast<T>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
    else
        return static_cast<T>(__builtin_bswap64(static_cast<std::uint64_t>(value)));
}

} // namespace memory_holder
using memory_holder::kMaxSize;
using memory_holder::roundUp4;

unsigned char MemoryHolder::hostByteOrder()
{
    return std::endian::native == std::endian::big ? ByteOrder_Big : ByteOrder_Little;
}

MemoryHolder::MemoryHolder(unsigned int size) : MemoryHolder(hostByteOrder(), size) {}

// The size excludes the header, which is added here, and the sum is capped at kMaxSize. The first
// capacity also becomes the growth step. If malloc fails, the capacity drops to 0 but the step
// stays, so a later write can try to allocate again.
MemoryHolder::MemoryHolder(unsigned char byteOrderMark, unsigned int size)
{
    const std::uint64_t capacity = std::min<std::uint64_t>(std::uint64_t{size} + HeaderSize, kMaxSize);
    m_capacity = static_cast<unsigned int>(capacity);
    m_growthStep = m_capacity;
    m_buffer = static_cast<unsigned char*>(std::malloc(m_capacity));
    if (m_buffer)
    {
        // Header fields a carrier does not fill stay defined rather than holding stale heap bytes.
        std::memset(m_buffer, 0, HeaderSize);
        m_buffer[0] = byteOrderMark;
    }
    else
    {
        m_capacity = 0;
    }
    m_shareCount = new std::atomic<unsigned int>(1);
}

// Allocates nothing, because duplicate fills in the buffer, sizes and count itself.
MemoryHolder::MemoryHolder(NoBuffer) {}

// Shares the buffer instead of copying it. The new holder starts at the first item, wherever the
// cursor of the other one stands.
MemoryHolder::MemoryHolder(const MemoryHolder& other)
    : m_buffer(other.m_buffer), m_currentOffset(HeaderSize), m_usedSize(other.m_usedSize),
      m_capacity(other.m_capacity), m_growthStep(other.m_growthStep), m_shareCount(other.m_shareCount)
{
    // Relaxed order is enough, since the source holder already keeps the buffer alive.
    if (m_shareCount)
        m_shareCount->fetch_add(1, std::memory_order_relaxed);
}

MemoryHolder& MemoryHolder::operator=(const MemoryHolder& other)
{
    // On self-assignment, release would null the very pointers that are copied afterwards, and the
    // buffer would be lost.
    if (this == &other)
        return *this;
    if (other.m_shareCount)
        other.m_shareCount->fetch_add(1, std::memory_order_relaxed);
    release();
    m_buffer = other.m_buffer;
    m_shareCount = other.m_shareCount;
    m_usedSize = other.m_usedSize;
    m_capacity = other.m_capacity;
    m_growthStep = other.m_growthStep;
    m_currentOffset = HeaderSize;
    return *this;
}

MemoryHolder::~MemoryHolder()
{
    release();
}

// Drops this holder's reference and frees the buffer with the last one. Clearing the pointers
// makes a second call harmless, but the sizes are left as they were, so callers that go on using
// the holder set them again.
void MemoryHolder::release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
    // acquire-release order makes other holders' earlier writes complete before the free.
    if (m_shareCount && m_shareCount->fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        std::free(m_buffer);
        delete m_shareCount;
    }
    m_buffer = nullptr;
    m_shareCount = nullptr;
}

unsigned int MemoryHolder::getShareCount() const
{
    return m_shareCount ? m_shareCount->load(std::memory_order_relaxed) : 0;
}

// Makes a deep copy that the caller must delete. Its capacity is trimmed to the bytes in use, and
// its cursor starts at the first item. If malloc fails, the result is still a holder, but without
// a buffer, so reads from it fail.
MemoryHolder* MemoryHolder::duplicate() const
{
    auto* copy = new MemoryHolder(NoBuffer{});
    const unsigned int used = std::max(m_usedSize, HeaderSize);
    copy->m_capacity = used;
    copy->m_growthStep = used;
    copy->m_usedSize = used;
    copy->m_currentOffset = HeaderSize;
    copy->m_buffer = static_cast<unsigned char*>(std::malloc(used));
    if (copy->m_buffer)
    {
        // Bounded by the source's capacity too, so the copy cannot read past the end of its
        // buffer.
        if (m_buffer)
            std::memcpy(copy->m_buffer, m_buffer, std::min(used, m_capacity));
        else
            std::memset(copy->m_buffer, 0, HeaderSize);
    }
    else
    {
        copy->m_capacity = 0;
    }
    copy->m_shareCount = new std::atomic<unsigned int>(1);
    return copy;
}

// Gives up the current buffer, shared or not, for a new one with a zeroed header and the host's
// mark. Other sharers keep the old one.
void MemoryHolder::allocProperties()
{
    release();
    m_capacity = std::max(m_capacity, HeaderSize);
    m_buffer = static_cast<unsigned char*>(std::malloc(m_capacity));
    if (m_buffer)
    {
        std::memset(m_buffer, 0, HeaderSize);
        m_buffer[0] = hostByteOrder();
    }
    else
    {
        m_capacity = 0;
    }
    m_shareCount = new std::atomic<unsigned int>(1);
    // The used size is clamped first because it is the upper bound for the cursor. The inner max
    // keeps the bounds in order when the capacity is 0, as std::clamp requires.
    m_usedSize = std::clamp(m_usedSize, HeaderSize, std::max(m_capacity, HeaderSize));
    m_currentOffset = std::clamp(m_currentOffset, HeaderSize, m_usedSize);
}

// Rewinds to an empty holder. A sole owner keeps its buffer and capacity, while a sharer moves to
// a new buffer so that the others keep their items.
void MemoryHolder::clear()
{
    if (m_shareCount && m_shareCount->load(std::memory_order_acquire) >= 2)
    {
        const unsigned int capacity = std::max(m_growthStep, HeaderSize);
        auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
        if (buffer)
        {
            // The fresh buffer keeps the header, so readers still see the writer's byte-order mark.
            if (m_buffer)
                std::memcpy(buffer, m_buffer, HeaderSize);
            else
                std::memset(buffer, 0, HeaderSize);
            release();
            m_buffer = buffer;
            m_capacity = capacity;
            m_shareCount = new std::atomic<unsigned int>(1);
        }
        else
        {
            // Out of memory: leave the shared buffer alone rather than writing into it later.
            release();
            // With pointer and capacity both cleared, the next write makes ensureCapacity allocate
            // from scratch.
            m_capacity = 0;
        }
    }
    m_currentOffset = HeaderSize;
    m_usedSize = HeaderSize;
}

// Makes room for end bytes counted from the start of the buffer, header included. On false the
// buffer and sizes are unchanged. On true m_buffer may have moved, so pointers into it taken
// earlier must not be used.
bool MemoryHolder::ensureCapacity(std::uint64_t end)
{
    if (end > kMaxSize)
        return false;
    if (end <= m_capacity && m_buffer)
        return true;
    const std::uint64_t capacity = m_buffer ? m_capacity : 0;
    // The fallback avoids a division by zero below.
    const std::uint64_t step = m_growthStep ? m_growthStep : HeaderSize;
    // With capacity 100, step 100 and end 250, two steps are needed and the result is 300. From
    // 300 with end 310, one step gives 400, but doubling wins with 600.
    const std::uint64_t steps = end > capacity ? (end - capacity + step - 1) / step : 0;
    // The growth step alone makes long writes copy quadratically; doubling keeps them linear and
    // gives the same sizes for the first steps.
    std::uint64_t newCapacity = std::max({capacity + steps * step, capacity * 2, end});
    // Still at least end, because larger ends were rejected at the top.
    newCapacity = std::min(newCapacity, kMaxSize);
    if (m_shareCount && m_shareCount->load(std::memory_order_acquire) >= 2)
    {
        // Moving a shared buffer would pull it from under the other sharers: grow into a copy instead.
        auto* copy = static_cast<unsigned char*>(std::malloc(newCapacity));
        if (!copy)
            return false;
        std::memcpy(copy, m_buffer, std::min(m_usedSize, m_capacity));
        release();
        m_buffer = copy;
        m_capacity = static_cast<unsigned int>(newCapacity);
        m_shareCount = new std::atomic<unsigned int>(1);
        return true;
    }
    // With a null buffer realloc acts as malloc, and the new header is then initialised below.
    auto* buffer = static_cast<unsigned char*>(std::realloc(m_buffer, newCapacity));
    // A failed realloc leaves the old block valid, so m_buffer is replaced after this check.
    if (!buffer)
        return false;
    if (!m_buffer)
    {
        std::memset(buffer, 0, HeaderSize);
        buffer[0] = hostByteOrder();
    }
    m_buffer = buffer;
    m_capacity = static_cast<unsigned int>(newCapacity);
    if (!m_shareCount)
        m_shareCount = new std::atomic<unsigned int>(1);
    return true;
}

// Reserves n bytes rounded up to a multiple of four and returns where they start. With the cursor
// at 20, n = 5 returns 20 and moves the cursor to 28. Each call advances, so it cannot be used
// just to look up the position.
unsigned int MemoryHolder::getCurrentOffset(unsigned int n)
{
    const std::uint64_t end = std::uint64_t{m_currentOffset} + roundUp4(n);
    if (!ensureCapacity(end))
        return InvalidOffset;
    const unsigned int start = m_currentOffset;
    m_currentOffset = static_cast<unsigned int>(end);
    m_usedSize = std::max(m_usedSize, m_currentOffset);
    return start;
}

// Reserves exactly n bytes: from 20, n = 5 leaves the cursor at 25, so the next item may start
// unaligned.
unsigned int MemoryHolder::currentOffset(unsigned int n)
{
    const std::uint64_t end = std::uint64_t{m_currentOffset} + n;
    if (!ensureCapacity(end))
        return InvalidOffset;
    const unsigned int start = m_currentOffset;
    m_currentOffset = static_cast<unsigned int>(end);
    m_usedSize = std::max(m_usedSize, m_currentOffset);
    return start;
}

// Reading counterpart of getCurrentOffset. The bounds test uses the unrounded n, and the advance
// is capped at the used size, so a last item without its padding can still be read: with 25 bytes
// used and the cursor at 20, n = 5 succeeds and stops at 25. On failure the cursor stays put.
unsigned int MemoryHolder::getReadOffset(unsigned int n)
{
    if (!m_buffer || std::uint64_t{m_currentOffset} + n > m_usedSize)
        return InvalidOffset;
    const unsigned int start = m_currentOffset;
    m_currentOffset = static_cast<unsigned int>(std::min<std::uint64_t>(start + roundUp4(n), m_usedSize));
    return start;
}

unsigned int MemoryHolder::readOffset(unsigned int n)
{
    if (!m_buffer || std::uint64_t{m_currentOffset} + n > m_usedSize)
        return InvalidOffset;
    const unsigned int start = m_currentOffset;
    m_currentOffset = start + n;
    return start;
}

// Truncates as well as moves, since whatever lies after n no longer counts as used. A value
// outside the header end and used size is ignored, and the returned cursor shows which happened.
// Use seek to move without dropping data.
unsigned int MemoryHolder::setCurrentOffset(unsigned int n)
{
    if (n >= HeaderSize && n <= m_usedSize)
    {
        m_currentOffset = n;
        m_usedSize = n;
    }
    return m_currentOffset;
}

// Whence follows the usual 0 start, 1 current, 2 end. Positions count from the start of the
// buffer, so the first item is at HeaderSize, and a target inside the header or past the used size
// returns -1 without moving the cursor.
int MemoryHolder::seek(long offset, int whence)
{
    long base;
    switch (whence)
    {
    case 0:
        base = 0;
        break;
    case 1:
        base = m_currentOffset;
        break;
    case 2:
        base = m_usedSize;
        break;
    default:
        return -1;
    }
    long position;
    // Catches offsets so large that the sum would overflow, which is undefined for signed values.
    if (__builtin_add_overflow(base, offset, &position))
        return -1;
    if (position < static_cast<long>(HeaderSize) || position > static_cast<long>(m_usedSize))
        return -1;
    m_currentOffset = static_cast<unsigned int>(position);
    return 0;
}

void MemoryHolder::setByteOrderMark(unsigned char mark)
{
    if (m_buffer)
        m_buffer[0] = mark;
}

bool MemoryHolder::needsSwap() const
{
    return getByteOrderMark() == ByteOrder_Big && hostByteOrder() != ByteOrder_Big;
}

namespace memory_holder
{

template <typename T> T loadAt(const unsigned char* p, bool swap)
{
    // Copied bytewise because raw writes can leave p at an address not aligned for T.
    T value;
    std::memcpy(&value, p, sizeof(T));
    return swap ? byteSwap(value) : value;
}

} // namespace memory_holder
using memory_holder::kMaxSize;
using memory_holder::loadAt;

// The offset counts from the start of the buffer, and the limit keeps the whole value inside the
// header. A missing buffer or a bad offset yields 0, which looks the same as a stored zero.
unsigned short MemoryHolder::getHeaderU16(unsigned int offset) const
{
    if (!m_buffer || offset > HeaderSize - 2)
        return 0;
    return loadAt<unsigned short>(m_buffer + offset, needsSwap());
}

unsigned int MemoryHolder::getHeaderU32(unsigned int offset) const
{
    if (!m_buffer || offset > HeaderSize - 4)
        return 0;
    return loadAt<unsigned int>(m_buffer + offset, needsSwap());
}

std::uint64_t MemoryHolder::getHeaderU64(unsigned int offset) const
{
    if (!m_buffer || offset > HeaderSize - 8)
        return 0;
    return loadAt<std::uint64_t>(m_buffer + offset, needsSwap());
}

// Stores the value in host order without consulting the mark. An offset that does not fit in the
// header is silently ignored, as in the wider setters below.
void MemoryHolder::setHeaderU16(unsigned int offset, unsigned short value)
{
    if (m_buffer && offset <= HeaderSize - 2)
        std::memcpy(m_buffer + offset, &value, sizeof value);
}

void MemoryHolder::setHeaderU32(unsigned int offset, unsigned int value)
{
    if (m_buffer && offset <= HeaderSize - 4)
        std::memcpy(m_buffer + offset, &value, sizeof value);
}

void MemoryHolder::setHeaderU64(unsigned int offset, std::uint64_t value)
{
    if (m_buffer && offset <= HeaderSize - 8)
        std::memcpy(m_buffer + offset, &value, sizeof value);
}

bool MemoryHolder::writeBytes(const void* data, unsigned int n)
{
    // Must come before m_buffer is used, since reserving may move the buffer.
    const unsigned int at = getCurrentOffset(n);
    if (at == InvalidOffset)
        return false;
    // A zero-length write succeeds, and skipping memcpy lets data be null in that case.
    if (n)
        std::memcpy(m_buffer + at, data, n);
    return true;
}

bool MemoryHolder::writeRawBytes(const void* data, unsigned int n)
{
    const unsigned int at = currentOffset(n);
    if (at == InvalidOffset)
        return false;
    if (n)
        std::memcpy(m_buffer + at, data, n);
    return true;
}

// Occupies four bytes in the buffer, because writeBytes pads; a 16-bit value does too, and a
// 64-bit one takes eight.
bool MemoryHolder::writeU8(std::uint8_t value)
{
    return writeBytes(&value, sizeof value);
}
bool MemoryHolder::writeU16(std::uint16_t value)
{
    return writeBytes(&value, sizeof value);
}
bool MemoryHolder::writeU32(std::uint32_t value)
{
    return writeBytes(&value, sizeof value);
}
bool MemoryHolder::writeU64(std::uint64_t value)
{
    return writeBytes(&value, sizeof value);
}

// Stores a 32-bit length, then the characters padded to four bytes, with no terminator. The text
// hello takes 4 + 8 = 12 bytes.
bool MemoryHolder::writeText(std::string_view text)
{
    if (text.size() > kMaxSize)
        return false;
    const unsigned int start = m_currentOffset;
    const unsigned int used = m_usedSize;
    if (writeU32(static_cast<std::uint32_t>(text.size())) &&
        writeBytes(text.data(), static_cast<unsigned int>(text.size())))
        return true;
    // The length may already be in place when the characters fail, so both offsets go back and no
    // half-written text remains in the used range.
    m_currentOffset = start;
    m_usedSize = used;
    return false;
}

// Writes the texts one after another and closes the list with an empty text, so no count is
// stored. The list ab, c takes 8 + 8 + 4 = 20 bytes. If any part fails, the offsets return to
// where the list began.
bool MemoryHolder::writeTextList(const std::vector<std::string>& texts)
{
    const unsigned int start = m_currentOffset;
    const unsigned int used = m_usedSize;
    for (const std::string& text : texts)
    {
        if (!writeText(text))
        {
            m_currentOffset = start;
            m_usedSize = used;
            return false;
        }
    }
    if (writeText({}))
        return true;
    m_currentOffset = start;
    m_usedSize = used;
    return false;
}

// Consumes the padding that writeBytes added, so the two must be paired, as must the raw versions.
// On failure neither data nor the cursor changes.
bool MemoryHolder::readBytes(void* data, unsigned int n)
{
    const unsigned int at = getReadOffset(n);
    if (at == InvalidOffset)
        return false;
    if (n)
        std::memcpy(data, m_buffer + at, n);
    return true;
}

bool MemoryHolder::readRawBytes(void* data, unsigned int n)
{
    const unsigned int at = readOffset(n);
    if (at == InvalidOffset)
        return false;
    if (n)
        std::memcpy(data, m_buffer + at, n);
    return true;
}

namespace memory_holder
{

// Reads one value in the padded layout of writeBytes and converts it to host order if needed. On
// failure the value is left untouched.
template <typename T> bool readItem(MemoryHolder& holder, T& value)
{
    const unsigned int at = holder.getReadOffset(sizeof(T));
    if (at == MemoryHolder::InvalidOffset)
        return false;
    value = loadAt<T>(holder.getBuffer() + at, holder.needsSwap());
    return true;
}

} // namespace memory_holder
using memory_holder::readItem;

bool MemoryHolder::readU8(std::uint8_t& value)
{
    return readItem(*this, value);
}
bool MemoryHolder::readU16(std::uint16_t& value)
{
    return readItem(*this, value);
}
bool MemoryHolder::readU32(std::uint32_t& value)
{
    return readItem(*this, value);
}
bool MemoryHolder::readU64(std::uint64_t& value)
{
    return readItem(*this, value);
}

bool MemoryHolder::readText(std::string& text)
{
    const unsigned int start = m_currentOffset;
    std::uint32_t length = 0;
    if (!readU32(length))
        return false;
    // Checks the stored length against the used size before any string memory is allocated, so a
    // corrupt length just fails the read.
    const unsigned int at = getReadOffset(length);
    if (at == InvalidOffset)
    {
        m_currentOffset = start;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(m_buffer + at), length);
    return true;
}

// Reads until the empty text that closes the list. If the data ends before it, the call fails, the
// cursor goes back and texts is unchanged, because entries are gathered in a local vector first.
bool MemoryHolder::readTextList(std::vector<std::string>& texts)
{
    const unsigned int start = m_currentOffset;
    std::vector<std::string> read;
    for (;;)
    {
        std::string text;
        if (!readText(text))
        {
            m_currentOffset = start;
            return false;
        }
        if (text.empty())
            break;
        read.push_back(std::move(text));
    }
    // Appends to what the caller already has in texts instead of replacing it.
    texts.insert(texts.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return true;
}

} // namespace EvtSrv
