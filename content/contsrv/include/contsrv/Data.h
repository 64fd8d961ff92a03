#pragma once
// Data records of content files.
//
// ContSrv::Data is the unit in which contents travel: the bytes of one voice, multi, waveform or
// catalogue entry, read from a content file or cut out of a container, handed to the core and
// written back. It is an event payload buffer (32-byte header, then the payload) with one
// read/write offset and an open mode, and its typed accessors use big-endian order only, whatever
// the header's byte-order mark says. Offsets given to seek and returned by getOffset are buffer
// offsets (payload offset + 32), as in the payload buffer.
//
// OpenMode_Read refuses every write; OpenMode_ReadWrite overwrites and extends at the offset;
// OpenMode_Write starts empty and grows. Reads never fail loudly: they answer how many elements
// they read and never read a partial element or past the end.
//
// Ownership: whoever made a record owns it. Copies of the underlying buffer (asHolder) share the
// bytes. One thread at a time.
//
// ContSrv::MemFile is the base of the container: a view on a data record that holds a whole
// container file (not owned), or on the caller's bytes of one for reading (not copied), with its own
// last result and open mode.
#include <cstddef>
#include <span>
#include <string>

#include "contsrv/Constants.h"
#include "contsrv/Result.h"
#include "contsrv/contsrv_export.h"
#include "evtsrv/MemoryHolder.h"

namespace ContSrv
{

class CONTSRV_EXPORT Data : protected EvtSrv::MemoryHolder
{
public:
    // A record for a payload of `size` bytes (capacity and growth step size + 32). Unless `mode` is
    // OpenMode_Write the payload is `size` bytes long at once, to be filled by its maker.
    Data(unsigned int mode, unsigned int size);
    // An empty record in OpenMode_Write.
    Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data() override;

    unsigned int read(unsigned char* to, unsigned int n);
    unsigned int read(unsigned short* to, unsigned int n);
    unsigned int read(unsigned int* to, unsigned int n);
    unsigned int read(unsigned int* to);

    unsigned int write(const unsigned char* from, unsigned int n);
    // n = 0xFFFFFFFF writes the text with its terminating NUL.
    unsigned int write(const char* from, unsigned int n);
    unsigned int write(const unsigned short* from, unsigned int n);
    unsigned int write(const unsigned int* from, unsigned int n);
    unsigned int write(unsigned int value);
    // The value as a variable-length number: 7-bit groups, most significant first, bit 7 set on
    // every byte but the last. Answers the bytes written (1 to 5).
    unsigned int writeVarData(unsigned int value);

    unsigned int getMode() const { return m_mode; }
    void setMode(unsigned int mode) { m_mode = mode; }

    // The payload: its first byte and its length (end - 32). The pointer moves when the record grows.
    unsigned char* payloadBytes() const { return getBuffer() + HeaderSize; }
    unsigned int payloadSize() const { return getPayloadSize(); }
    // Payload offset of the next read or write.
    unsigned int payloadOffset() const { return getOffset() - HeaderSize; }
    // Moves to a payload offset within the payload; false (nothing changes) outside it.
    bool seekPayload(unsigned int offset) { return seek(static_cast<long>(offset) + HeaderSize, 0) == 0; }
    // Cuts the payload to `size` bytes or extends it with zero bytes; the offset is kept within it.
    void resizePayload(unsigned int size);

    using EvtSrv::MemoryHolder::getBuffer;
    using EvtSrv::MemoryHolder::getByteOrderMark;
    using EvtSrv::MemoryHolder::getCapacity;
    using EvtSrv::MemoryHolder::getGrowthStep;
    using EvtSrv::MemoryHolder::getOffset;
    using EvtSrv::MemoryHolder::getPayloadSize;
    using EvtSrv::MemoryHolder::getRemainingSize;
    using EvtSrv::MemoryHolder::getUsedSize;
    using EvtSrv::MemoryHolder::HeaderSize;
    using EvtSrv::MemoryHolder::seek;

    // The record as an event payload buffer, for sending it.
    EvtSrv::MemoryHolder& asHolder() { return *this; }
    const EvtSrv::MemoryHolder& asHolder() const { return *this; }

protected:
    // Reserves n bytes at the offset for writing; null (nothing changes) in OpenMode_Read.
    unsigned char* reserveWrite(unsigned int n);

private:
    unsigned int m_mode;
};

class CONTSRV_EXPORT MemFile
{
public:
    MemFile(Data* data, unsigned int mode);
    // A container read (OpenMode_Read) from the caller's bytes where they lie: nothing of them is copied, and
    // they must stay as they are while the object lives. More bytes than a record can hold are no container.
    explicit MemFile(std::span<const unsigned char> bytes);
    virtual ~MemFile();
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    // Cuts `size` bytes out of the container after seeking it (whence 0: to the container
    // offset `offset`; 1: from the current offset; 2: from the end; offset 0 with whence 1 stays).
    // Null when the seek is refused or fewer bytes are left. The caller owns the result.
    template <class T> T* makeData(unsigned int size, long long offset, int whence);

    // The container's record; null for a container read from the caller's bytes.
    Data* getData() const { return m_data; }
    unsigned int getLastResult() const { return m_lastResult; }
    unsigned int getOpenMode() const { return m_openMode; }

    // The whole container as it lies in its record or in the caller's bytes (null and 0 without one).
    const unsigned char* containerBytes() const;
    unsigned int containerSize() const;

protected:
    bool hasContainer() const { return m_data != nullptr || m_borrowed; }
    bool seekData(long long offset, int whence);
    // Reads at the container's position and moves it on, as Data's reads do: the bytes, or one big-endian
    // 32-bit word, read (0 when fewer are left).
    unsigned int readBytes(unsigned char* to, unsigned int n);
    unsigned int readWord(unsigned int& value);
    // The position from the container's first byte, and the bytes after it.
    unsigned int position() const;
    unsigned int remaining() const;

    Data* m_data;
    unsigned int m_lastResult = ContRes_Success;
    unsigned int m_openMode;

private:
    bool m_borrowed = false;
    const unsigned char* m_bytes = nullptr;
    unsigned int m_size = 0;
    unsigned int m_at = 0;
};

template <class T> T* MemFile::makeData(unsigned int size, long long offset, int whence)
{
    if (!hasContainer() || !seekData(offset, whence))
    {
        m_lastResult = ContRes_SeekError;
        return nullptr;
    }
    if (m_openMode != OpenMode_Write && size > remaining())
    {
        // Too few bytes left: refuse before making room for a length the container cannot hold.
        (void)seekData(0, 2);
        m_lastResult = ContRes_ReadError;
        return nullptr;
    }
    T* made = new T(m_openMode, size);
    if (m_openMode == OpenMode_Write)
        return made;
    // A record that got no buffer has no room to read into.
    if (made->payloadSize() < size || readBytes(made->payloadBytes(), size) != size)
    {
        delete made;
        m_lastResult = ContRes_ReadError;
        return nullptr;
    }
    return made;
}

} // namespace ContSrv
