#pragma once

#include <cstddef>

#include "jstd/DoubleEndedByteVector.h"
#include "jstd/jstd_export.h"

namespace JSTD
{

// ByteStream: a double-ended byte vector with text and byte appending and a dump hook. Texts are taken
// without their terminating zero. A stream belongs to one thread at a time.
class JSTD_EXPORT ByteStream : public DoubleEndedByteVector
{
public:
    ByteStream();
    explicit ByteStream(std::size_t backReserve);
    ByteStream(std::size_t frontReserve, std::size_t backReserve);
    ~ByteStream() override;

    void clear();
    void pop_front();
    void pop_back();

    ByteStream& operator=(const char* text);
    ByteStream& operator<<(const char* text);
    ByteStream& operator<<(unsigned char byte);

    // Hook for a hex dump of a stretch of the content; writes nothing.
    virtual void dump(const char* title, std::size_t from, std::size_t length) const;
};

// PartOfByteStream: marks a stretch of a byte stream, which it does not own. The marks are positions in the
// stream's storage as it was when they were taken: after the stream changes, selectAll() takes them anew.
class JSTD_EXPORT PartOfByteStream
{
public:
    explicit PartOfByteStream(ByteStream& stream);
    PartOfByteStream(const PartOfByteStream& other) = default;
    PartOfByteStream& operator=(const PartOfByteStream& other);
    virtual ~PartOfByteStream();

    void selectAll();
    // Calls the stream's dump with the title, the selection's offset in the content and its length.
    virtual void dump(const char* title) const;

    const unsigned char* first() const { return m_first; }
    const unsigned char* last() const { return m_end; }

private:
    ByteStream* m_stream;
    unsigned char* m_first;
    unsigned char* m_end;
};

} // namespace JSTD
