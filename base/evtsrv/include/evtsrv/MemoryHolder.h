#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "evtsrv/EvtResult.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

// MemoryHolder: the payload of every event, and the base of other libraries' message buffers.
//
// A growable byte buffer that starts with a 32-byte header (byte 0: byte-order mark, 1 = big-endian,
// 2 = little-endian; bytes 2-31: fields the carriers fill in, see Header_*), followed by the payload.
// One current offset serves writing and reading. Writers reserve room with getCurrentOffset (items,
// each in its own slot rounded up to 4 bytes) or currentOffset (raw byte runs) and store at the
// returned buffer offset; the buffer may move at every reservation, so fetch getBuffer() again after
// each one. Readers of payloads that come from files or peers use the bounds-checked reservations
// (getReadOffset / readOffset, or the typed read helpers), which fail instead of growing the buffer.
//
// Ownership: copies (copy construction, assignment) share one buffer and its share count and start
// reading at offset 32; the buffer is freed when the last sharer goes. The share count is atomic, so
// sharers may be released from different threads, but a holder and everything sharing its buffer is
// otherwise used by one thread at a time. Writes into a shared buffer are seen by every sharer;
// a reservation that must grow a shared buffer grows a private copy instead, so the other sharers
// keep theirs.
//
// Failure: reservations answer InvalidOffset, and the typed helpers false, when the request cannot be
// served (reads past the used size, sizes that wrap 32 bits, allocation failure); nothing changes then.
class KRVSYSSRV_EXPORT MemoryHolder
{
public:
    static constexpr unsigned int HeaderSize = 32;
    static constexpr unsigned int InvalidOffset = 0xFFFFFFFFu;

    static constexpr unsigned char ByteOrder_Big = 1;
    static constexpr unsigned char ByteOrder_Little = 2;

    // Header fields (buffer offsets).
    static constexpr unsigned int Header_ByteOrder = 0;   // u8
    static constexpr unsigned int Header_Command = 2;     // u16: carrier message kind
    static constexpr unsigned int Header_Behave = 4;      // u32: behaviour word of the send
    static constexpr unsigned int Header_Destination = 8; // u64: destination carrier id
    static constexpr unsigned int Header_Source = 16;     // u64: source carrier id
    static constexpr unsigned int Header_Length = 24;     // u32: payload bytes after the header
    static constexpr unsigned int Header_Type = 28;       // u32: event type, or result of a return
    static constexpr unsigned short Command_Return = 6;   // header command of a synchronous return

    // The byte-order mark of this machine (2 on the little-endian hosts the system runs on).
    static unsigned char hostByteOrder();

    // A buffer of size + 32 bytes; capacity and growth step size + 32; offset and used size 32.
    explicit MemoryHolder(unsigned int size = 0);
    // The same with byte 0 set to the given mark.
    MemoryHolder(unsigned char byteOrderMark, unsigned int size);
    MemoryHolder(const MemoryHolder& other);
    MemoryHolder& operator=(const MemoryHolder& other);
    virtual ~MemoryHolder();

    // A private copy of the used bytes (header included); capacity and growth step = used size,
    // offset 32. The caller owns it.
    MemoryHolder* duplicate() const;
    // For derived classes that set the sizes themselves: allocates a buffer of the current capacity
    // (at least the header) with a share count of 1; any previous share is released first.
    void allocProperties();
    // Offset and used size back to 32. A shared buffer is first replaced by a private one of one
    // growth step (keeping the header); an unshared buffer keeps its contents and capacity.
    void clear();

    // Writer reservations: n bytes raised to a multiple of 4 (getCurrentOffset) or exactly n
    // (currentOffset) at the current offset, growing the buffer as needed. Answers where they start,
    // or InvalidOffset when the size wraps or memory runs out.
    unsigned int getCurrentOffset(unsigned int n);
    unsigned int currentOffset(unsigned int n);

    // Reader reservations: as above, but only within the used size; InvalidOffset (nothing changes)
    // when fewer than n bytes remain. getReadOffset skips the slot padding up to the used size.
    [[nodiscard]] unsigned int getReadOffset(unsigned int n);
    [[nodiscard]] unsigned int readOffset(unsigned int n);

    // When 32 <= n <= used size, offset and used size both become n. Answers the current offset.
    unsigned int setCurrentOffset(unsigned int n);
    // whence 0: from the buffer start, 1: from the current offset, 2: from the used size.
    // 0 on success; -1 (nothing changes) for another whence or a target outside [32, used size].
    int seek(long offset, int whence);

    unsigned char* getBuffer() const { return m_buffer; }
    unsigned int getOffset() const { return m_currentOffset; }
    unsigned int getUsedSize() const { return m_usedSize; }
    unsigned int getPayloadSize() const { return m_usedSize - HeaderSize; }
    unsigned int getRemainingSize() const
    {
        return m_usedSize > m_currentOffset ? m_usedSize - m_currentOffset : 0;
    }
    unsigned int getCapacity() const { return m_capacity; }
    unsigned int getGrowthStep() const { return m_growthStep; }
    unsigned int getShareCount() const;
    bool isShared() const { return getShareCount() > 1; }
    unsigned char getByteOrderMark() const { return m_buffer ? m_buffer[0] : 0; }
    void setByteOrderMark(unsigned char mark);
    // True when multi-byte items must be assembled most significant byte first (mark 1 on a
    // little-endian reader).
    bool needsSwap() const;

    // Header fields, read by the byte-order mark, written in host order. Offsets outside the header
    // read 0 and write nothing.
    unsigned short getHeaderU16(unsigned int offset) const;
    unsigned int getHeaderU32(unsigned int offset) const;
    std::uint64_t getHeaderU64(unsigned int offset) const;
    void setHeaderU16(unsigned int offset, unsigned short value);
    void setHeaderU32(unsigned int offset, unsigned int value);
    void setHeaderU64(unsigned int offset, std::uint64_t value);

    // Typed payload items, each in its own slot rounded up to 4 bytes, written in host order and read
    // by the mark. A text is a u32 byte count followed by its bytes without terminator; a text list
    // is its texts followed by an empty text. Reads fail (false, offset unchanged) on truncated data.
    bool writeU8(std::uint8_t value);
    bool writeU16(std::uint16_t value);
    bool writeU32(std::uint32_t value);
    bool writeU64(std::uint64_t value);
    bool writeBytes(const void* data, unsigned int n);    // one slot, rounded up to 4
    bool writeRawBytes(const void* data, unsigned int n); // exactly n bytes, no padding
    bool writeText(std::string_view text);
    bool writeTextList(const std::vector<std::string>& texts);

    [[nodiscard]] bool readU8(std::uint8_t& value);
    [[nodiscard]] bool readU16(std::uint16_t& value);
    [[nodiscard]] bool readU32(std::uint32_t& value);
    [[nodiscard]] bool readU64(std::uint64_t& value);
    [[nodiscard]] bool readBytes(void* data, unsigned int n);
    [[nodiscard]] bool readRawBytes(void* data, unsigned int n);
    [[nodiscard]] bool readText(std::string& text);
    [[nodiscard]] bool readTextList(std::vector<std::string>& texts);

protected:
    struct NoBuffer
    {
    };
    // For derived classes that size the buffer themselves and then call allocProperties.
    explicit MemoryHolder(NoBuffer);

    // Makes room for end bytes; false when it cannot.
    bool ensureCapacity(std::uint64_t end);
    void release();

    unsigned char* m_buffer = nullptr;
    unsigned int m_currentOffset = HeaderSize;
    unsigned int m_usedSize = HeaderSize;
    unsigned int m_capacity = 0;
    unsigned int m_growthStep = 0;
    std::atomic<unsigned int>* m_shareCount = nullptr;
};

} // namespace EvtSrv
