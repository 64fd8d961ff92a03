/*
 * Content is a window, given by a start index and a size, into one heap block that the object
 * owns. Removing bytes only moves the window's edges, while adding bytes uses the free room beside
 * it and slides or rebuilds when that room is gone. Every rebuild goes through reallocation(),
 * which replaces the block, so pointers and references taken earlier no longer hold. The window
 * must stay within the block, and both reserves stay at least 1, which the growth paths rely on to
 * make room.
 */
#include "jstd/DoubleEndedByteVector.h"

#include <algorithm>
#include <cstring>

#include "jstd/JDebug.h"

namespace JSTD
{

namespace double_ended_byte_vector
{
constexpr std::size_t kDefaultFrontReserve = 12;
constexpr std::size_t kDefaultBackReserve = 100;
} // namespace double_ended_byte_vector
using double_ended_byte_vector::kDefaultBackReserve;
using double_ended_byte_vector::kDefaultFrontReserve;

DoubleEndedByteVector::DoubleEndedByteVector(std::size_t backReserve) : DoubleEndedByteVector(0, backReserve)
{
}

// The block's size is computed from the reserve members, so these must stay declared before
// m_storage.
DoubleEndedByteVector::DoubleEndedByteVector(std::size_t frontReserve, std::size_t backReserve)
    : m_frontReserve(frontReserve ? frontReserve : kDefaultFrontReserve),
      m_backReserve(backReserve ? backReserve : kDefaultBackReserve),
      m_storage(new std::vector<unsigned char>(m_frontReserve + m_backReserve, 0)),
      m_beginIndex(m_frontReserve), m_size(0)
{
}

DoubleEndedByteVector::DoubleEndedByteVector(const DoubleEndedByteVector& other)
    : m_frontReserve(other.m_frontReserve), m_backReserve(other.m_backReserve),
      m_storage(new std::vector<unsigned char>(*other.m_storage)), m_beginIndex(other.m_beginIndex),
      m_size(other.m_size)
{
}

DoubleEndedByteVector& DoubleEndedByteVector::operator=(const DoubleEndedByteVector& other)
{
    if (&other == this)
    {
        // "Cannot assign to oneself!" in Shift_JIS, as the instrument's tools print it.
        JDebug::dumpError(
            "%s", "\x8E\xA9\x95\xAA\x82\xC9\x91\xE3\x93\xFC\x82\xCD\x82\xC5\x82\xAB\x82\xC8\x82\xA2!\n");
        return *this;
    }
    *m_storage = *other.m_storage;
    // The start index fits only the block it came from, so it is taken over together with the
    // storage and reserves.
    m_frontReserve = other.m_frontReserve;
    m_backReserve = other.m_backReserve;
    m_beginIndex = other.m_beginIndex;
    m_size = other.m_size;
    return *this;
}

DoubleEndedByteVector::~DoubleEndedByteVector()
{
    delete m_storage;
}

unsigned char* DoubleEndedByteVector::begin()
{
    return m_storage->data() + m_beginIndex;
}
const unsigned char* DoubleEndedByteVector::begin() const
{
    return m_storage->data() + m_beginIndex;
}
unsigned char* DoubleEndedByteVector::end()
{
    return begin() + m_size;
}
const unsigned char* DoubleEndedByteVector::end() const
{
    return begin() + m_size;
}

unsigned char& DoubleEndedByteVector::front()
{
    // The bounds check is against the whole block, not the content.
    return m_storage->at(m_beginIndex);
}
const unsigned char& DoubleEndedByteVector::front() const
{
    return m_storage->at(m_beginIndex);
}
unsigned char& DoubleEndedByteVector::back()
{
    return m_storage->at(m_beginIndex + m_size - 1);
}
const unsigned char& DoubleEndedByteVector::back() const
{
    return m_storage->at(m_beginIndex + m_size - 1);
}

std::size_t DoubleEndedByteVector::checkedIndex(std::size_t i) const
{
    if (i < m_size)
        return m_beginIndex + i;
    // With 5 bytes at index 12 of a 112-byte block, i = 50 gives storage index 62, while i = 200
    // gives the last one, 111.
    JDebug::dumpError("ByteStream subscript out of range\n");
    // Stay inside the storage, which is never empty (the reserves are at least 1 each).
    return i < m_storage->size() - m_beginIndex ? m_beginIndex + i : m_storage->size() - 1;
}

unsigned char& DoubleEndedByteVector::at(std::size_t i)
{
    return (*m_storage)[checkedIndex(i)];
}
const unsigned char& DoubleEndedByteVector::at(std::size_t i) const
{
    return (*m_storage)[checkedIndex(i)];
}
unsigned char& DoubleEndedByteVector::operator[](std::size_t i)
{
    return (*m_storage)[checkedIndex(i)];
}
const unsigned char& DoubleEndedByteVector::operator[](std::size_t i) const
{
    return (*m_storage)[checkedIndex(i)];
}

void DoubleEndedByteVector::clear()
{
    // The block and the start index stay, so the front room gained or used so far is kept.
    m_size = 0;
}

void DoubleEndedByteVector::resize(std::size_t n)
{
    // Only the room from the start index onwards counts. A new default vector grows in place up to
    // 100 bytes, and 101 rebuilds the block to 12 + 101 + 100 = 213. Growth in place does not zero
    // the added bytes; a rebuild does.
    if (n <= m_storage->size() - m_beginIndex)
        m_size = n;
    else
        reallocation(n);
}

void DoubleEndedByteVector::reallocation(std::size_t n)
{
    // Allocated before anything is changed, so a failed allocation leaves the vector as it was;
    // the old block is still needed as the copy's source.
    auto* storage = new std::vector<unsigned char>(m_frontReserve + n + m_backReserve, 0);
    // A shrinking rebuild keeps only what fits in the new content.
    const std::size_t kept = std::min(m_size, n);
    if (kept)
        std::memcpy(storage->data() + m_frontReserve, m_storage->data() + m_beginIndex, kept);
    delete m_storage;
    m_storage = storage;
    m_beginIndex = m_frontReserve;
    m_size = n;
}

void DoubleEndedByteVector::reallocation()
{
    reallocation(m_size);
}

void DoubleEndedByteVector::push_front(unsigned char value, std::size_t count)
{
    while (count > 0)
    {
        if (m_beginIndex == 0)
        {
            if (m_size > 0)
            {
                // True when the room behind exceeds the content, so sliding by the content's own
                // length fits and opens that much room in front: 10 bytes at index 0 of 112 move
                // to index 10.
                if (m_size < m_storage->size() - m_size)
                {
                    std::memmove(m_storage->data() + m_size, m_storage->data(), m_size);
                    m_beginIndex = m_size;
                }
                else
                {
                    reallocation(m_size);
                }
            }
            else
            {
                m_beginIndex = m_frontReserve;
            }
        }
        if (m_beginIndex >= count)
        {
            m_beginIndex -= count;
            std::memset(m_storage->data() + m_beginIndex, value, count);
            m_size += count;
            return;
        }
        // Fill the room there is and go round again for the rest. Pushing 30 bytes into a new
        // default vector writes 12, slides and writes 12 more, then slides by 24 and writes the
        // last 6, leaving the start at 18.
        const std::size_t room = m_beginIndex;
        std::memset(m_storage->data(), value, room);
        m_size += room;
        m_beginIndex = 0;
        count -= room;
    }
}

void DoubleEndedByteVector::push_back(unsigned char value)
{
    if (m_beginIndex + m_size == m_storage->size())
    {
        if (m_size > 0)
        {
            // Sliding down by the content's length needs more front room than content. With 12
            // bytes at index 100 of 112 they move to 88, which frees 12 bytes behind; otherwise
            // the block is rebuilt.
            if (m_beginIndex <= m_size)
            {
                reallocation(m_size);
            }
            else
            {
                std::memmove(m_storage->data() + m_beginIndex - m_size, m_storage->data() + m_beginIndex,
                             m_size);
                m_beginIndex -= m_size;
            }
        }
        else
        {
            // Empty content can stand at the very end of the block after pop_front() calls; moving
            // the start back frees the back reserve without copying.
            m_beginIndex = m_storage->size() - m_backReserve;
        }
    }
    if (m_beginIndex + m_size == m_storage->size())
        reallocation(m_size);
    (*m_storage)[m_beginIndex + m_size] = value;
    ++m_size;
}

void DoubleEndedByteVector::pop_front()
{
    // Without this check the size would wrap below zero and the start could leave the block.
    if (m_size == 0)
        return;
    ++m_beginIndex;
    --m_size;
}

void DoubleEndedByteVector::pop_back()
{
    if (m_size > 0)
        --m_size;
}

bool DoubleEndedByteVector::operator==(const DoubleEndedByteVector& other) const
{
    // Sizes are compared first because std::equal reads as many bytes from the other side as this
    // one holds. Reserves and start positions play no part.
    return m_size == other.m_size && std::equal(begin(), end(), other.begin());
}

bool DoubleEndedByteVector::operator!=(const DoubleEndedByteVector& other) const
{
    return !(*this == other);
}

void DoubleEndedByteVector::copyBuffer(unsigned char* destination, unsigned char* source, std::size_t n)
{
    // The two ranges may overlap, which memcpy would not allow.
    std::memmove(destination, source, n);
}

} // namespace JSTD
