#pragma once
// The two buffers in which the core composes what it sends: SysEx and channel messages, and runs of
// tone-generator parameter records.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "cma/TgCodes.h"
#include "cma/cma_export.h"
#include "evtsrv/MemoryHolder.h"

namespace CMA
{

// SysExMessageBuffer: one outgoing MIDI message behind its record slots, in the form the send bridge takes.
//
// From holder offset 32 on: u32 record length (message bytes + 2), u16 kind (8 channel message, 9 common
// message), two reserved bytes, then the message from F0 to F7 at offset 40. A parameter change is composed
// with setHeader, the setData family and a closing F7 (the send tools append it, set the message length and
// call addMIDIData before they hand the buffer on).
//
// The buffer is made with room for its longest message and composes without allocating; a message that
// outgrows it still grows the holder, so no write ever leaves the buffer. Positions are kept as holder
// offsets, so they stay valid when the holder moves.
// Threads: one message at a time; the core's callers serialise their calls.
class CMA_EXPORT SysExMessageBuffer : public EvtSrv::MemoryHolder
{
public:
    static constexpr unsigned int LengthSlot = HeaderSize;   // u32 record length
    static constexpr unsigned int KindSlot = HeaderSize + 4; // u16 kind
    static constexpr unsigned int MessageStart = HeaderSize + 8;

    static constexpr unsigned short Kind_ChannelMessage = 8;
    static constexpr unsigned short Kind_CommonMessage = 9;

    // Room for messageLength message bytes; the format (up to messageLength bytes) seeds the message area.
    // Without a format the area starts with F0 43 1F 7F 0D 00 00.
    SysExMessageBuffer(std::span<const unsigned char> format, unsigned char messageLength);
    ~SysExMessageBuffer() override;

    // A parameter change: F0 43 device 7F 0D ah am al; data follows behind al. The caller forms the device
    // byte (0x10 OR the device nibble for a parameter change).
    void setHeader(unsigned char device, unsigned char high, unsigned char mid, unsigned char low);
    // A bulk header: F0 43 device 7F 0D 00 count ah am al, with room for count data bytes, checksum and F7.
    void setHeader(unsigned char device, unsigned char count, unsigned char high, unsigned char mid,
                   unsigned char low);

    // Appends b unchanged.
    void setData(unsigned char b);
    // Appends (v >> 7) & 7F, v & 7F.
    void setData(unsigned short v);
    // Appends v in `width` 7-bit groups, most significant first; bits above 7 * width are dropped. A width
    // outside 1 to 4 appends nothing.
    void setData(unsigned int v, unsigned char width);
    // Appends b unchanged (the bulk checksum, the closing F7).
    void setReserved(unsigned char b);

    // Record slots: message length + 2 (addMIDIData) or count + 14 (addMIDIDataBulk), and the kind.
    void addMIDIData(unsigned short kind);
    void addMIDIDataBulk(unsigned char count, unsigned short kind);

    // A whole message written straight behind the record slots (universal replies); its length becomes the
    // message length.
    void setMessage(const unsigned char* bytes, unsigned int n);

    unsigned int getMessageLength() const { return messageLength_; }
    void setMessageLength(unsigned int length) { messageLength_ = length; }
    // Bytes written behind the header (data bytes and what was appended after them).
    unsigned int getDataLength() const { return cursor_ - dataStart_; }

    // The message (F0 first) and the record slots as the bridge reads them.
    const unsigned char* message() const { return getBuffer() + MessageStart; }
    unsigned int recordLength() const;
    unsigned short kind() const;

private:
    void put(unsigned char b);
    void reserveSlots(unsigned int messageBytes);
    void writeHead(const unsigned char* bytes, unsigned int n);

    unsigned int messageLength_;
    unsigned int dataStart_ = MessageStart;
    unsigned int cursor_ = MessageStart;
};

// TGInterfaceBuffer: a run of 8-byte tone-generator records (4 code bytes, 4 value bytes) from holder
// offset 32 on, handed to the bridge with one command word and then emptied.
//
// Value encodings: u8 v → 00 00 00 v; u16 v → 00 00 hi lo; u32 v → its four bytes, most significant first;
// four bytes at a pointer → copied; Type2 (u16 v) → 00 00 (v >> 7) & FF, v & 7F; effect (u16 v, flag f) →
// 00 00 ((f << 14 | v) >> 7) & FF, v & 7F; Type3 (u16 v) → v >> 12, (v >> 8) & F, (v >> 4) & F, v & F.
// Threads: one batch at a time; the core's callers serialise their calls.
class CMA_EXPORT TGInterfaceBuffer : public EvtSrv::MemoryHolder
{
public:
    static constexpr unsigned int RecordSize = 8;

    explicit TGInterfaceBuffer(unsigned int size);
    ~TGInterfaceBuffer() override;

    void addParameInterface(const TG::Code* code, const unsigned char* value);
    void addParameInterface(const TG::Code* code, unsigned char value);
    void addParameInterface(const TG::Code* code, unsigned short value);
    void addParameInterface(const TG::Code* code, unsigned int value);
    void addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                            const unsigned char* value);
    // A voice appends a byte record for nearly every leaf it writes: composed here, in the caller.
    void addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                            unsigned char value)
    {
        appendByteRecord(byteRecord(c0, c1, c2, c3, value));
    }
    void addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                            unsigned short value);
    void addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                            unsigned int value);
    void addParameInterfaceType2(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                 unsigned short value);
    void addEffectParameInterface(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                  unsigned short value, bool flag);
    void addParameInterfaceType3(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3,
                                 unsigned short value);

    // A byte record (code c0 c1 c2 c3, value 00 00 00 v) as the eight bytes it is kept as, read as one word
    // of this machine. Records of parts with no byte in common may be ORed together: a caller that appends
    // many records keeps the codes composed and adds the value (and any code byte it knows later) by OR.
    static constexpr std::uint64_t byteRecord(unsigned char c0, unsigned char c1, unsigned char c2,
                                              unsigned char c3, unsigned char value)
    {
        if constexpr (std::endian::native == std::endian::little)
            return std::uint64_t{c0} | std::uint64_t{c1} << 8 | std::uint64_t{c2} << 16 |
                   std::uint64_t{c3} << 24 | std::uint64_t{value} << 56;
        else
            return std::uint64_t{c0} << 56 | std::uint64_t{c1} << 48 | std::uint64_t{c2} << 40 |
                   std::uint64_t{c3} << 32 | std::uint64_t{value};
    }
    // Appends a record composed as byteRecord composes it, as addParameInterface appends it: straight
    // behind the last while the buffer has room, else growing the buffer as every append does.
    void appendByteRecord(std::uint64_t record)
    {
        if (m_buffer == nullptr || std::uint64_t{m_currentOffset} + RecordSize > m_capacity)
        {
            appendGrowing(record);
            return;
        }
        const unsigned int at = m_currentOffset;
        const unsigned int end = at + RecordSize;
        m_currentOffset = end;
        if (m_usedSize < end)
            m_usedSize = end;
        std::memcpy(m_buffer + at, &record, RecordSize);
        lastRecord_ = static_cast<int>((at - HeaderSize) / RecordSize);
    }
    // A run of byte records placed straight behind the last, within the room the buffer has, for a caller
    // that appends many in a row: once the run is closed, the buffer's offset, used size and last record are
    // those its appends would leave. Between opening and closing, nothing else may touch the buffer.
    struct RecordRun
    {
        unsigned char* next = nullptr;
        unsigned char* end = nullptr;
        unsigned char* start = nullptr;
    };
    RecordRun openRun() const
    {
        if (m_buffer == nullptr || m_currentOffset > m_capacity)
            return {};
        unsigned char* next = m_buffer + m_currentOffset;
        return {next, m_buffer + m_capacity, next};
    }
    // Places a record composed as byteRecord composes it; false (nothing placed) when the room is used up.
    static bool putByteRecord(RecordRun& run, std::uint64_t record)
    {
        if (run.end - run.next < static_cast<std::ptrdiff_t>(RecordSize))
            return false;
        std::memcpy(run.next, &record, RecordSize);
        run.next += RecordSize;
        return true;
    }
    void closeRun(const RecordRun& run)
    {
        if (run.next == run.start)
            return;
        const auto end = static_cast<unsigned int>(run.next - m_buffer);
        m_currentOffset = end;
        if (m_usedSize < end)
            m_usedSize = end;
        lastRecord_ = static_cast<int>((end - RecordSize - HeaderSize) / RecordSize);
    }

    // Overwrite the code or the value bytes of record `record` (0 = the first of the batch); a record that
    // does not exist is left alone.
    void setParamCode(unsigned int record, const unsigned char* code);
    void setParamData(unsigned int record, const unsigned char* data);

    // The records of the batch (holder offset 32), their number, the last one appended (or -1).
    unsigned char* records() const { return getBuffer() + HeaderSize; }
    unsigned int recordCount() const { return getPayloadSize() / RecordSize; }
    int lastRecord() const { return lastRecord_; }
    // Starts a new batch: the next record goes to offset 32 again.
    void resetRecords();

private:
    void append(const unsigned char* code, const unsigned char* value);
    // appendByteRecord's road when the buffer has no room left.
    void appendGrowing(std::uint64_t record);

    int lastRecord_ = -1;
};

} // namespace CMA
