/*
 * Text and single bytes go in at the back of the inherited byte vector, whose size and content
 * pointers alone keep the state; the stream adds no fields. Text is measured first, then the
 * content is resized, then the characters are copied in. A selection keeps a pointer to the stream
 * and two raw marks taken from it, and hands them to the stream's dump as offset and length.
 */
#include "jstd/ByteStream.h"

#include <cstdint>
#include <cstring>

namespace JSTD
{

// Zero selects the base's default reserves, so a new stream has 112 bytes of storage with its
// empty content at index 12.
ByteStream::ByteStream() : DoubleEndedByteVector(0, 0) {}

ByteStream::ByteStream(std::size_t backReserve) : DoubleEndedByteVector(backReserve) {}

ByteStream::ByteStream(std::size_t frontReserve, std::size_t backReserve)
    : DoubleEndedByteVector(frontReserve, backReserve)
{
}

ByteStream::~ByteStream() = default;

void ByteStream::clear()
{
    DoubleEndedByteVector::clear();
}
void ByteStream::pop_front()
{
    DoubleEndedByteVector::pop_front();
}
void ByteStream::pop_back()
{
    DoubleEndedByteVector::pop_back();
}

ByteStream& ByteStream::operator=(const char* text)
{
    const std::size_t length = std::strlen(text);
    resize(length);
    if (length)
        std::memcpy(begin(), text, length);
    return *this;
}

ByteStream& ByteStream::operator<<(const char* text)
{
    const std::size_t length = std::strlen(text);
    // Taken before resize() changes it: adding 3 characters to 2 stored bytes copies them to
    // offset 2 of the new content.
    const std::size_t oldSize = size();
    resize(oldSize + length);
    if (length)
        std::memcpy(begin() + oldSize, text, length);
    return *this;
}

ByteStream& ByteStream::operator<<(unsigned char byte)
{
    push_back(byte);
    return *this;
}

void ByteStream::dump(const char* /*title*/, std::size_t /*from*/, std::size_t /*length*/) const {}

PartOfByteStream::PartOfByteStream(ByteStream& stream)
    : m_stream(&stream), m_first(stream.begin()), m_end(stream.end())
{
}

PartOfByteStream& PartOfByteStream::operator=(const PartOfByteStream& other)
{
    m_stream = other.m_stream;
    m_first = other.m_first;
    m_end = other.m_end;
    return *this;
}

PartOfByteStream::~PartOfByteStream() = default;

void PartOfByteStream::selectAll()
{
    m_first = m_stream->begin();
    m_end = m_stream->end();
}

void PartOfByteStream::dump(const char* title) const
{
    // The marks may point into storage the stream has since replaced, so they are compared as numbers.
    const auto first = reinterpret_cast<std::uintptr_t>(m_first);
    const auto end = reinterpret_cast<std::uintptr_t>(m_end);
    const auto content = reinterpret_cast<std::uintptr_t>(m_stream->begin());
    // The offset counts from where the content begins now: select 5 bytes, push 2 in front within
    // the free room, and this passes 2 and 5.
    m_stream->dump(title, first - content, end - first);
}

} // namespace JSTD
