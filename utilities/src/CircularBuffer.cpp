/*
 * Keeps bytes in a fixed ring. Writing copies in at the head and raises the count; reading copies
 * out at the tail and lowers it. Only the count is changed by both sides, which suits one writer
 * beside one reader.
 */
#include "utilities/CircularBuffer.h"

#include <algorithm>
#include <cstring>

#include "utilities/Helpers.h"

CircularBuffer::CircularBuffer(int size)
    : m_storage(std::make_unique<unsigned char[]>(std::max(size, 0))), m_size(std::max(size, 0))
{
}

CircularBuffer::~CircularBuffer() = default;

int CircularBuffer::load(const int& counter) const
{
    // Adding 0 reads the value atomically and leaves it unchanged, hence the const_cast.
    return InterlockedExchangeAdd(const_cast<int*>(&counter), 0);
}

int CircularBuffer::avail() const
{
    return load(m_count);
}

int CircularBuffer::space() const
{
    return m_size - load(m_count);
}

int CircularBuffer::head() const
{
    return load(m_head);
}

int CircularBuffer::tail() const
{
    return load(m_tail);
}

int CircularBuffer::write(const unsigned char* source, int n)
{
    if (n <= 0)
        return 0;
    const int m = std::min(n, m_size - load(m_count));
    // At most two passes: with size 8, head 6 and 5 bytes, 2 go to the end and 3 to the start.
    for (int left = m; left > 0;)
    {
        const int position = load(m_head);
        const int chunk = std::min(m_size - position, left);
        std::memcpy(m_storage.get() + position, source, static_cast<size_t>(chunk));
        left -= chunk;
        source += chunk;
        if (InterlockedExchangeAdd(&m_head, chunk) + chunk == m_size)
            InterlockedExchangeAdd(&m_head, -m_size);
    }
    // Counted only after copying, so a reader is not offered unwritten bytes.
    if (m > 0)
        InterlockedExchangeAdd(&m_count, m);
    return std::max(m, 0);
}

int CircularBuffer::read(unsigned char* destination, int n)
{
    if (n <= 0)
        return 0;
    const int m = std::min(n, load(m_count));
    for (int left = m; left > 0;)
    {
        const int position = load(m_tail);
        const int chunk = std::min(m_size - position, left);
        // A null destination discards the bytes.
        if (destination)
        {
            std::memcpy(destination, m_storage.get() + position, static_cast<size_t>(chunk));
            destination += chunk;
        }
        left -= chunk;
        if (InterlockedExchangeAdd(&m_tail, chunk) + chunk == m_size)
            InterlockedExchangeAdd(&m_tail, -m_size);
    }
    // Space is released only after copying out, before which a writer could overwrite it.
    if (m > 0)
        InterlockedExchangeAdd(&m_count, -m);
    return std::max(m, 0);
}

unsigned char* CircularBuffer::contiguous(int n)
{
    const int position = load(m_tail);
    // Bytes that wrap give null even when stored: size 8, tail 6, n 3.
    if (m_size == 0 || load(m_count) < n || m_size - position < n)
        return nullptr;
    return m_storage.get() + position;
}
