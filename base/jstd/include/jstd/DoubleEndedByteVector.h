#pragma once

#include <cstddef>
#include <vector>

#include "jstd/jstd_export.h"

namespace JSTD
{

// DoubleEndedByteVector: a byte sequence that grows cheaply at both ends.
//
// The content sits inside a larger storage block with free room in front of it and behind it. Adding at an
// end moves the content only when the room on that side is used up: first by sliding the content over by its
// own length when the other side has room for that, otherwise by rebuilding the storage with the front
// reserve in front, the content, and the back reserve behind (defaults 12 and 100). A bad index is reported
// on the error stream rather than thrown; only front() and back() throw std::out_of_range, for a position
// outside the storage. A vector belongs to one thread at a time.
class JSTD_EXPORT DoubleEndedByteVector
{
public:
    explicit DoubleEndedByteVector(std::size_t backReserve);
    DoubleEndedByteVector(std::size_t frontReserve, std::size_t backReserve);
    DoubleEndedByteVector(const DoubleEndedByteVector& other);
    // Assigning an object to itself is reported and changes nothing.
    DoubleEndedByteVector& operator=(const DoubleEndedByteVector& other);
    virtual ~DoubleEndedByteVector();

    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }

    unsigned char* begin();
    const unsigned char* begin() const;
    unsigned char* end();
    const unsigned char* end() const;

    unsigned char& front();
    const unsigned char& front() const;
    unsigned char& back();
    const unsigned char& back() const;

    // Content byte i. For i >= size the error is reported and a byte of the storage outside the content is
    // returned; the result never reaches outside the storage.
    unsigned char& at(std::size_t i);
    const unsigned char& at(std::size_t i) const;
    unsigned char& operator[](std::size_t i);
    const unsigned char& operator[](std::size_t i) const;

    void clear();
    void resize(std::size_t n);
    void reallocation(std::size_t n);
    void reallocation();
    void push_front(unsigned char value, std::size_t count);
    void push_back(unsigned char value);
    void pop_front();
    void pop_back();

    bool operator==(const DoubleEndedByteVector& other) const;
    bool operator!=(const DoubleEndedByteVector& other) const;

    void copyBuffer(unsigned char* destination, unsigned char* source, std::size_t n);

protected:
    std::size_t m_frontReserve;
    std::size_t m_backReserve;
    std::vector<unsigned char>* m_storage;
    std::size_t m_beginIndex;
    std::size_t m_size;

private:
    std::size_t checkedIndex(std::size_t i) const;
};

} // namespace JSTD
