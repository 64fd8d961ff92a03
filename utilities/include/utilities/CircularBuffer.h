#pragma once

#include <memory>

#include "utilities/utilities_export.h"

// A fixed-size byte ring for exactly one writing thread and one reading thread, without a lock. The MIDI
// transport hands finished SysEx messages from its MIDI read thread to its push thread through one, as one
// 8-byte pointer per message.
//
// The writer alone moves the write position (head), the reader alone the read position (tail); both change
// the count of stored bytes, through atomic adds with full barriers (InterlockedExchangeAdd). The writer
// counts its bytes only after they are copied in and the reader gives them up only after they are copied
// out, so neither side touches bytes the other still uses. Two writers or two readers on one ring are not
// supported. size, avail, space, head and tail may be called from any thread and answer snapshots.
//
// The ring never blocks and never allocates after construction. A negative capacity makes an empty ring that
// holds nothing; a negative length moves nothing.
class UTILITIES_EXPORT CircularBuffer
{
public:
    explicit CircularBuffer(int size);
    ~CircularBuffer();
    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    // The capacity in bytes.
    int size() const { return m_size; }
    // Bytes waiting to be read.
    int avail() const;
    // Bytes that can be written.
    int space() const;
    // The next write and read positions, 0 .. size - 1.
    int head() const;
    int tail() const;

    // Copies up to n bytes in (as many as fit) and answers how many.
    int write(const unsigned char* source, int n);
    // Takes up to n bytes out and answers how many; a null destination discards them.
    int read(unsigned char* destination, int n);
    // The next n readable bytes when they are stored and lie in one piece, else null; consumes nothing.
    unsigned char* contiguous(int n);

private:
    // Reads through an atomic add of 0, so that every access of the counters is a full barrier.
    int load(const int& counter) const;

    int m_head = 0;  // written by the writer only
    int m_tail = 0;  // written by the reader only
    int m_count = 0; // added to by the writer, subtracted from by the reader
    std::unique_ptr<unsigned char[]> m_storage;
    const int m_size;
};
