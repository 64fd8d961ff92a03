/*
 * Builds two kinds of binary record on top of a shared memory holder. The first buffer holds one
 * MIDI message behind a small head of length and kind: a header or a ready message goes in first,
 * data bytes follow at a cursor, and the addMIDIData calls then fill in the head. The second
 * collects fixed-size records of a four-byte code and a four-byte value, and its many overloads
 * differ in how they pack the value before append places it. Running out of memory is not
 * reported; the write is dropped.
 */
#include "cma/MessageBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cma/SysExFormat.h"

namespace CMA
{

namespace message_buffer
{

// The message area starts like a parameter change from device "all" until a header is set.
constexpr unsigned char defaultFormat[7] = {0xF0, 0x43, 0x1F, 0x7F, 0x0D, 0x00, 0x00};

} // namespace message_buffer
using message_buffer::defaultFormat;

// The 8 extra bytes make room for the length, kind and reserved bytes in front of the message. The
// cursor starts at the first message byte, so data put without a header overwrites the seed.
SysExMessageBuffer::SysExMessageBuffer(std::span<const unsigned char> format, unsigned char messageLength)
    : EvtSrv::MemoryHolder(static_cast<unsigned int>(messageLength) + 8), messageLength_(messageLength)
{
    reserveSlots(messageLength);
    const std::span<const unsigned char> seed =
        format.empty() ? std::span<const unsigned char>(defaultFormat) : format;
    // The seed is cut to the message length: a length of 3 takes only F0 43 1F from the default.
    writeHead(seed.data(), static_cast<unsigned int>(std::min<std::size_t>(seed.size(), messageLength)));
    dataStart_ = cursor_ = MessageStart;
}

SysExMessageBuffer::~SysExMessageBuffer() = default;

// Drops the old content and reserves the slots in the order in which the fixed offsets expect
// them. Results are ignored here because writeHead checks the used size before it copies.
void SysExMessageBuffer::reserveSlots(unsigned int messageBytes)
{
    clear();
    (void)getCurrentOffset(4); // record length
    (void)getCurrentOffset(2); // kind and two reserved bytes
    (void)getCurrentOffset(messageBytes);
}

void SysExMessageBuffer::writeHead(const unsigned char* bytes, unsigned int n)
{
    if (getBuffer() == nullptr || getUsedSize() < MessageStart + n)
        return;
    std::memcpy(getBuffer() + MessageStart, bytes, n);
}

// Starts a new parameter change and discards what was there. Only the header is reserved, so each
// data byte put afterwards grows the used area. messageLength_ stays as it was, and addMIDIData
// will store that value.
void SysExMessageBuffer::setHeader(unsigned char device, unsigned char high, unsigned char mid,
                                   unsigned char low)
{
    reserveSlots(SysEx_ParameterHeaderSize);
    const unsigned char head[SysEx_ParameterHeaderSize] = {0xF0, 0x43, device, 0x7F, 0x0D, high, mid, low};
    writeHead(head, SysEx_ParameterHeaderSize);
    dataStart_ = cursor_ = MessageStart + SysEx_ParameterHeaderSize;
}

// Starts a bulk message. Unlike the parameter form it reserves the count data bytes and two more
// in advance, so put can fill them without growing.
void SysExMessageBuffer::setHeader(unsigned char device, unsigned char count, unsigned char high,
                                   unsigned char mid, unsigned char low)
{
    reserveSlots(static_cast<unsigned int>(count) + SysEx_BulkHeaderSize + 2);
    const unsigned char head[SysEx_BulkHeaderSize] = {0xF0, 0x43,  device, 0x7F, 0x0D,
                                                      0x00, count, high,   mid,  low};
    writeHead(head, SysEx_BulkHeaderSize);
    dataStart_ = cursor_ = MessageStart + SysEx_BulkHeaderSize;
}

// Writes one byte at the cursor, which moves only when the byte was stored.
void SysExMessageBuffer::put(unsigned char b)
{
    if (getBuffer() == nullptr)
        return;
    if (cursor_ >= getUsedSize())
    {
        // Beyond what was reserved: reserve at the end of the used bytes, where the cursor stands.
        (void)seek(0, 2);
        // Asks for just the missing bytes: with the cursor at the used size, that is 1.
        if (currentOffset(cursor_ + 1 - getUsedSize()) == InvalidOffset)
            return;
    }
    // The buffer address is fetched after the reservation, because growing may move the memory.
    getBuffer()[cursor_++] = b;
}

void SysExMessageBuffer::setData(unsigned char b)
{
    put(b);
}

// Splits the value into two 7-bit bytes, high part first, since MIDI data bytes must keep their
// top bit clear. 300 becomes 2 and 44; bits 14 and 15 are lost.
void SysExMessageBuffer::setData(unsigned short v)
{
    put(static_cast<unsigned char>((v >> 7) & 0x7F));
    put(static_cast<unsigned char>(v & 0x7F));
}

// Writes width groups of 7 bits, highest first. 20000 with width 3 gives 1, 28, 32. Other widths
// than 1 to 4 write nothing, and bits above the chosen groups are dropped.
void SysExMessageBuffer::setData(unsigned int v, unsigned char width)
{
    if (width < 1 || width > 4)
        return;
    for (int group = width - 1; group >= 0; --group)
        put(static_cast<unsigned char>((v >> (7 * group)) & 0x7F));
}

void SysExMessageBuffer::setReserved(unsigned char b)
{
    put(b);
}

// Fills in the head without touching the cursor or the message. The length comes from the
// constructor or setMessage, not from the bytes actually put, so it has to be right from the
// start.
void SysExMessageBuffer::addMIDIData(unsigned short kind)
{
    if (getBuffer() == nullptr || getUsedSize() < MessageStart)
        return;
    const unsigned int length = messageLength_ + 2;
    // Head fields are copied in the machine's own byte order, unlike the 7-bit data; recordLength
    // and kind read them back the same way.
    std::memcpy(getBuffer() + LengthSlot, &length, sizeof length);
    std::memcpy(getBuffer() + KindSlot, &kind, sizeof kind);
}

void SysExMessageBuffer::addMIDIDataBulk(unsigned char count, unsigned short kind)
{
    if (getBuffer() == nullptr || getUsedSize() < MessageStart)
        return;
    // Ten header bytes and the two extra bytes reserved by the bulk setHeader, plus the 2 that
    // addMIDIData adds as well. A count of 16 stores 30.
    const unsigned int length = static_cast<unsigned int>(count) + 14;
    std::memcpy(getBuffer() + LengthSlot, &length, sizeof length);
    std::memcpy(getBuffer() + KindSlot, &kind, sizeof kind);
}

// Takes over a complete message and leaves the cursor behind it. The old content is cleared before
// the copy, so bytes must not point into this buffer.
void SysExMessageBuffer::setMessage(const unsigned char* bytes, unsigned int n)
{
    reserveSlots(n);
    writeHead(bytes, n);
    messageLength_ = n;
    dataStart_ = cursor_ = MessageStart + n;
}

// Gives 0 while the length slot has not been reserved.
unsigned int SysExMessageBuffer::recordLength() const
{
    unsigned int length = 0;
    if (getBuffer() != nullptr && getUsedSize() >= KindSlot)
        std::memcpy(&length, getBuffer() + LengthSlot, sizeof length);
    return length;
}

unsigned short SysExMessageBuffer::kind() const
{
    unsigned short value = 0;
    if (getBuffer() != nullptr && getUsedSize() >= MessageStart)
        std::memcpy(&value, getBuffer() + KindSlot, sizeof value);
    return value;
}

// --- TGInterfaceBuffer ---

TGInterfaceBuffer::TGInterfaceBuffer(unsigned int size) : EvtSrv::MemoryHolder(size) {}

TGInterfaceBuffer::~TGInterfaceBuffer() = default;

void TGInterfaceBuffer::append(const unsigned char* code, const unsigned char* value)
{
    // A voice appends a record for nearly every leaf: while the buffer has room the record is placed here, as
    // the holder's reservation places it; only a growing buffer takes the holder's road.
    unsigned int at = m_currentOffset;
    // The sum is made in 64 bits so that an offset near the 32-bit limit cannot wrap and seem to
    // fit.
    if (m_buffer != nullptr && std::uint64_t{at} + RecordSize <= m_capacity)
    {
        m_currentOffset = at + RecordSize;
        // After resetRecords the offset lies below the used size, which must not shrink when old
        // records are overwritten.
        m_usedSize = std::max(m_usedSize, m_currentOffset);
    }
    else
    {
        at = getCurrentOffset(RecordSize);
    }
    if (at == InvalidOffset)
        return;
    std::memcpy(getBuffer() + at, code, 4);
    std::memcpy(getBuffer() + at + 4, value, 4);
    // The index counts from the end of the header; a failed append leaves the previous index in
    // place.
    lastRecord_ = static_cast<int>((at - HeaderSize) / RecordSize);
}

// Takes code and value packed in one integer and splits them by memory order: on a little-endian
// machine the low 32 bits are the code.
void TGInterfaceBuffer::appendGrowing(std::uint64_t record)
{
    unsigned char bytes[RecordSize];
    std::memcpy(bytes, &record, RecordSize);
    append(bytes, bytes + 4);
}

namespace message_buffer
{

// Puts the highest byte first whatever the machine's byte order: 0x00012345 becomes 00 01 23 45.
void bytesOf(unsigned int v, unsigned char (&out)[4])
{
    out[0] = static_cast<unsigned char>((v >> 24) & 0xFF);
    out[1] = static_cast<unsigned char>((v >> 16) & 0xFF);
    out[2] = static_cast<unsigned char>((v >> 8) & 0xFF);
    out[3] = static_cast<unsigned char>(v & 0xFF);
}

} // namespace message_buffer
using message_buffer::bytesOf;

void TGInterfaceBuffer::addParameInterface(const TG::Code* code, const unsigned char* value)
{
    append(code->bytes, value);
}

void TGInterfaceBuffer::addParameInterface(const TG::Code* code, unsigned char value)
{
    addParameInterface(code->bytes[0], code->bytes[1], code->bytes[2], code->bytes[3], value);
}

void TGInterfaceBuffer::addParameInterface(const TG::Code* code, unsigned short value)
{
    addParameInterface(code->bytes[0], code->bytes[1], code->bytes[2], code->bytes[3], value);
}

void TGInterfaceBuffer::addParameInterface(const TG::Code* code, unsigned int value)
{
    addParameInterface(code->bytes[0], code->bytes[1], code->bytes[2], code->bytes[3], value);
}

void TGInterfaceBuffer::addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2,
                                           unsigned char c3, const unsigned char* value)
{
    const unsigned char code[4] = {c0, c1, c2, c3};
    append(code, value);
}

void TGInterfaceBuffer::addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2,
                                           unsigned char c3, unsigned short value)
{
    addParameInterface(c0, c1, c2, c3, static_cast<unsigned int>(value));
}

void TGInterfaceBuffer::addParameInterface(unsigned char c0, unsigned char c1, unsigned char c2,
                                           unsigned char c3, unsigned int value)
{
    unsigned char bytes[4];
    bytesOf(value, bytes);
    addParameInterface(c0, c1, c2, c3, bytes);
}

// Packs the value as 7-bit parts into the last two bytes: 300 becomes 0, 0, 2, 44.
void TGInterfaceBuffer::addParameInterfaceType2(unsigned char c0, unsigned char c1, unsigned char c2,
                                                unsigned char c3, unsigned short value)
{
    const unsigned char bytes[4] = {0, 0, static_cast<unsigned char>((value >> 7) & 0xFF),
                                    static_cast<unsigned char>(value & 0x7F)};
    addParameInterface(c0, c1, c2, c3, bytes);
}

// Packs like type 2 but carries the flag in bit 14, which lands in the top bit of the third byte.
// 300 with the flag gives 0, 0, 0x82, 44. A value that already has bit 14 set looks flagged.
void TGInterfaceBuffer::addEffectParameInterface(unsigned char c0, unsigned char c1, unsigned char c2,
                                                 unsigned char c3, unsigned short value, bool flag)
{
    const unsigned int flagged = (flag ? 0x4000u : 0u) | value;
    const unsigned char bytes[4] = {0, 0, static_cast<unsigned char>((flagged >> 7) & 0xFF),
                                    static_cast<unsigned char>(value & 0x7F)};
    addParameInterface(c0, c1, c2, c3, bytes);
}

// Spreads the value over four bytes of 4 bits each, highest first: 0x1234 becomes 1, 2, 3, 4.
void TGInterfaceBuffer::addParameInterfaceType3(unsigned char c0, unsigned char c1, unsigned char c2,
                                                unsigned char c3, unsigned short value)
{
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 12), static_cast<unsigned char>((value >> 8) & 0x0F),
        static_cast<unsigned char>((value >> 4) & 0x0F), static_cast<unsigned char>(value & 0x0F)};
    addParameInterface(c0, c1, c2, c3, bytes);
}

// Replaces the code of an existing record and keeps its value. An index past the last record is
// ignored.
void TGInterfaceBuffer::setParamCode(unsigned int record, const unsigned char* code)
{
    if (record >= recordCount())
        return;
    std::memcpy(records() + record * RecordSize, code, 4);
}

void TGInterfaceBuffer::setParamData(unsigned int record, const unsigned char* data)
{
    if (record >= recordCount())
        return;
    std::memcpy(records() + record * RecordSize + 4, data, 4);
}

// Moves the write position back behind the header so that the next append overwrites the first
// record; -1 means no record has been appended since.
void TGInterfaceBuffer::resetRecords()
{
    (void)setCurrentOffset(HeaderSize);
    lastRecord_ = -1;
}

} // namespace CMA
