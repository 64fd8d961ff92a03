// The SysEx message buffer and the tone-generator record buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cma/MessageBuffer.h"
#include "cma/SysExFormat.h"
#include "cma/TgCodes.h"

namespace message_buffer_test
{

namespace
{

using Bytes = std::vector<unsigned char>;

// Copies exactly the length last given to setMessageLength, so call close() first. The slot bytes
// that recordLength() counts on top stay out of the result.
Bytes messageOf(const CMA::SysExMessageBuffer& buffer)
{
    const unsigned char* start = buffer.message();
    return Bytes(start, start + buffer.getMessageLength());
}

// Closes a composed parameter change as the send tools do: F7, message length, record slots.
void close(CMA::SysExMessageBuffer& buffer)
{
    // F7 has to go in before the length is taken because it counts as data. One data byte plus F7
    // gives a data length of 2, and the 8 header bytes (F0 to the third address byte) bring the
    // message to 10.
    buffer.setReserved(0xF7);
    buffer.setMessageLength(buffer.getDataLength() + 8);
    // Needs the finished message length: the record comes out two bytes longer than the message,
    // such as 12 for 10.
    buffer.addMIDIData(CMA::SysExMessageBuffer::Kind_CommonMessage);
}

// A record is 8 bytes: four code bytes, then four value bytes with the value at the right end.
// Nothing here checks the index, so tests assert recordCount() before they read.
Bytes recordAt(const CMA::TGInterfaceBuffer& buffer, unsigned int record)
{
    const unsigned char* start = buffer.records() + record * 8;
    return Bytes(start, start + 8);
}

struct WidthCase
{
    const char* name;
    unsigned int value;
    // Number of seven-bit data bytes asked for; 1 to 4 write data, while 0 and 5 write none.
    unsigned char width;
    // Bytes expected between the address and F7; empty where the width is refused.
    Bytes data;
};

class SetDataWidth : public ::testing::TestWithParam<WidthCase>
{
};

// Builds one parameter change per case and compares the whole message, so a wrong width also shows
// up as a misplaced F7.
TEST_P(SetDataWidth, SplitsIntoSevenBitGroupsMostSignificantFirst)
{
    const WidthCase& c = GetParam();
    CMA::SysExMessageBuffer buffer(CMA::sysExHeaderFormat, 32);
    // The first argument becomes the third message byte and the other three the address. F0 43 and
    // 7F 0D come from the buffer itself.
    buffer.setHeader(0x10, 0x30, 0x00, 0x41);
    buffer.setData(c.value, c.width);
    close(buffer);

    Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41};
    expected.insert(expected.end(), c.data.begin(), c.data.end());
    expected.push_back(0xF7);
    EXPECT_EQ(messageOf(buffer), expected);
}

// Each byte carries seven bits, highest group first. 0x12345 splits into 4, 0x46 and 0x45, since 4
// * 16384 + 70 * 128 + 69 = 74565. Two groups hold bits 0 to 13, so 0x4000 leaves 00 00, and 300
// in one byte keeps 300 - 256 = 44 = 0x2C.
INSTANTIATE_TEST_SUITE_P(Widths, SetDataWidth,
                         ::testing::Values(WidthCase{"Max14Bits", 0x3FFF, 2, {0x7F, 0x7F}},
                                           WidthCase{"Bit14IsDropped", 0x4000, 2, {0x00, 0x00}},
                                           WidthCase{"OneByteKeepsSevenBits", 300, 1, {0x2C}},
                                           WidthCase{"ThreeGroups", 0x12345, 3, {0x04, 0x46, 0x45}},
                                           WidthCase{
                                               "TwentyEightBits", 0x0FFFFFFF, 4, {0x7F, 0x7F, 0x7F, 0x7F}},
                                           WidthCase{"WidthZeroWritesNothing", 0x55, 0, {}},
                                           WidthCase{"WidthFiveWritesNothing", 0x55, 5, {}}),
                         [](const ::testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

TEST(SysExMessageBuffer, OneDataByteMakesTenMessageBytesAndATwelveByteRecord)
{
    CMA::SysExMessageBuffer buffer(CMA::sysExHeaderFormatBulkDump, 128);
    buffer.setHeader(0x15, 0x30, 0x00, 0x41);
    // The cast picks the overload that writes a single data byte; an unsigned short goes out as
    // two.
    buffer.setData(static_cast<unsigned char>(0x05));
    close(buffer);

    EXPECT_EQ(messageOf(buffer), (Bytes{0xF0, 0x43, 0x15, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x05, 0xF7}));
    EXPECT_EQ(buffer.getMessageLength(), 10u);
    // 10 message bytes and 2 more for the record.
    EXPECT_EQ(buffer.recordLength(), 12u);
    // The kind that close() handed to addMIDIData, read back as its number.
    EXPECT_EQ(buffer.kind(), 9);

    // The next message starts afresh behind the record slots.
    buffer.setHeader(0x10, 0x70, 0x00, 0x05);
    // No data was set, so only F7 counts: 1 + 8 = 9 message bytes and a record of 11. A header
    // that failed to reset the data length would carry over the 2 bytes of the message before.
    close(buffer);
    EXPECT_EQ(messageOf(buffer), (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x05, 0xF7}));
    EXPECT_EQ(buffer.recordLength(), 11u);
}

TEST(SysExMessageBuffer, SixteenBitValueAndBulkHeader)
{
    CMA::SysExMessageBuffer buffer(CMA::sysExHeaderFormat, 32);
    buffer.setHeader(0x10, 0x00, 0x00, 0x00);
    buffer.setData(static_cast<unsigned short>(0x1234));
    close(buffer);
    // 0x1234 is 36 * 128 + 52, hence 24 34: the 16-bit overload also splits into seven-bit groups.
    EXPECT_EQ(messageOf(buffer), (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x24, 0x34, 0xF7}));

    // The five-argument header puts a byte count, sent as 00 02, ahead of the three address bytes,
    // which makes the header 10 bytes long instead of 8.
    buffer.setHeader(0x10, 2, 0x40, 0x7F, 0x7F);
    buffer.setData(static_cast<unsigned char>(0x7F));
    buffer.setData(static_cast<unsigned char>(0x7F));
    // The caller works out this byte and the buffer just stores it. The bytes from 00 02 up to and
    // including it add up to 640, a multiple of 128, so the low seven bits of the sum are zero.
    buffer.setReserved(0x42);
    buffer.setReserved(0xF7);
    // The count matches the one in the header: 2 data bytes, without the 0x42 and F7 behind them.
    buffer.addMIDIDataBulk(2, CMA::SysExMessageBuffer::Kind_CommonMessage);
    EXPECT_EQ(buffer.recordLength(), 16u);
    const Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x02,
                            0x40, 0x7F, 0x7F, 0x7F, 0x7F, 0x42, 0xF7};
    // This message is closed without setMessageLength, so its size is taken from the record: 16 -
    // 2 = 14 bytes.
    EXPECT_EQ(Bytes(buffer.message(), buffer.message() + buffer.recordLength() - 2), expected);
}

// The third byte reads 1F until setHeader replaces it, for example with 10.
TEST(SysExMessageBuffer, FormatSeedsTheMessageAreaUntilAHeaderIsSet)
{
    CMA::SysExMessageBuffer seeded(CMA::sysExHeaderFormat, 32);
    EXPECT_EQ(Bytes(seeded.message(), seeded.message() + 9),
              (Bytes{0xF0, 0x43, 0x1F, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x00}));
    // An empty format still gives the same five leading bytes, so they do not depend on what the
    // format holds.
    CMA::SysExMessageBuffer plain({}, 16);
    EXPECT_EQ(Bytes(plain.message(), plain.message() + 7), (Bytes{0xF0, 0x43, 0x1F, 0x7F, 0x0D, 0x00, 0x00}));
}

// A message longer than the buffer was made for grows the holder instead of writing past it.
TEST(SysExMessageBuffer, ALongerMessageGrowsTheBuffer)
{
    // Made for 12 bytes but given 109, so it has to grow while data is being added. The full
    // comparison below also shows that the header survives the move.
    CMA::SysExMessageBuffer buffer(CMA::sysExHeaderFormat, 12);
    buffer.setHeader(0x10, 0x01, 0x10, 0x00);
    Bytes expected = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x01, 0x10, 0x00};
    // Stops at 99, below 0x80, so each value fits in one seven-bit byte unchanged.
    for (unsigned char c = 0; c < 100; ++c)
    {
        buffer.setData(c);
        expected.push_back(c);
    }
    expected.push_back(0xF7);
    close(buffer);
    EXPECT_EQ(messageOf(buffer), expected);
    // 8 header bytes + 100 data bytes + F7 = 109, and 2 more for the record.
    EXPECT_EQ(buffer.recordLength(), 111u);
}

// Appends one record through each encoding, then checks them by position. The room asked for is
// less than two records, so the eight appends also grow the buffer.
TEST(TGInterfaceBuffer, ValueEncodings)
{
    CMA::TGInterfaceBuffer buffer(12);
    // A 16-bit value is stored as it is, high byte first: 12 34.
    buffer.addParameInterface(0x01, 0x02, 0x03, 0x04, static_cast<unsigned short>(0x1234));
    // Type 2 splits the value into seven-bit groups: 0x1234 becomes 24 34.
    buffer.addParameInterfaceType2(0, 0, 0, 0, 0x1234);
    // Type 3 spreads the value over four bytes, one hex digit in each: 01 02 03 04.
    buffer.addParameInterfaceType3(0, 0, 0, 0, 0x1234);
    // With true the value is marked by 0x80 in the byte before the last, giving 80 05. With false
    // it is split into seven-bit groups: 0x0105 = 2 * 128 + 5 gives 02 05.
    buffer.addEffectParameInterface(0, 0, 0, 0, 0x0005, true);
    buffer.addEffectParameInterface(0, 0, 0, 0, 0x0105, false);
    // Here the four code bytes come from a constant passed by address instead of from four
    // arguments.
    buffer.addParameInterface(&TG::VS_DRUM, static_cast<unsigned char>(100));
    buffer.addParameInterface(&TG::SQ_OUTPUT_SELECT, 0x01020304u);
    const unsigned char raw[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    // Four raw bytes are copied in the order given, with no encoding.
    buffer.addParameInterface(&TG::WS_COMMAND, raw);

    // Asserted rather than expected, because recordAt() below would read past the records if some
    // were missing.
    ASSERT_EQ(buffer.recordCount(), 8u);
    EXPECT_EQ(recordAt(buffer, 0), (Bytes{0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x12, 0x34}));
    EXPECT_EQ(recordAt(buffer, 1), (Bytes{0, 0, 0, 0, 0x00, 0x00, 0x24, 0x34}));
    EXPECT_EQ(recordAt(buffer, 2), (Bytes{0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(recordAt(buffer, 3), (Bytes{0, 0, 0, 0, 0x00, 0x00, 0x80, 0x05}));
    EXPECT_EQ(recordAt(buffer, 4), (Bytes{0, 0, 0, 0, 0x00, 0x00, 0x02, 0x05}));
    EXPECT_EQ(recordAt(buffer, 5), (Bytes{0x2F, 0, 0, 0, 0x00, 0x00, 0x00, 0x64}));
    EXPECT_EQ(recordAt(buffer, 6), (Bytes{0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(recordAt(buffer, 7), (Bytes{0x7F, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(buffer.lastRecord(), 7);
}

TEST(TGInterfaceBuffer, RecordsFollowEachOtherAndAResetStartsANewBatch)
{
    CMA::TGInterfaceBuffer buffer(12);
    buffer.addParameInterface(1, 2, 3, 4, static_cast<unsigned char>(5));
    buffer.addParameInterface(6, 7, 8, 9, static_cast<unsigned char>(10));
    // The records start 32 bytes into the buffer, which is why the offsets in these tests are 32
    // plus 8 per record.
    EXPECT_EQ(buffer.records(), buffer.getBuffer() + 32);
    EXPECT_EQ(Bytes(buffer.records(), buffer.records() + 16),
              (Bytes{1, 2, 3, 4, 0, 0, 0, 5, 6, 7, 8, 9, 0, 0, 0, 10}));

    const unsigned char code[4] = {0x11, 0x12, 0x13, 0x14};
    const unsigned char data[4] = {0x21, 0x22, 0x23, 0x24};
    // Replaces the four code bytes and leaves the value; setParamData replaces the four value
    // bytes and leaves the code.
    buffer.setParamCode(0, code);
    buffer.setParamData(1, data);
    buffer.setParamData(2, data); // no third record: nothing changes
    EXPECT_EQ(Bytes(buffer.records(), buffer.records() + 16),
              (Bytes{0x11, 0x12, 0x13, 0x14, 0, 0, 0, 5, 6, 7, 8, 9, 0x21, 0x22, 0x23, 0x24}));

    buffer.resetRecords();
    EXPECT_EQ(buffer.recordCount(), 0u);
    // -1 stands for no record, since 0 is a valid index.
    EXPECT_EQ(buffer.lastRecord(), -1);
    buffer.addParameInterface(9, 9, 9, 9, static_cast<unsigned char>(1));
    // 32 + 8: the reset moved the write position back to the first record, so the new one
    // overwrites the old.
    EXPECT_EQ(buffer.getOffset(), 40u);
    EXPECT_EQ(recordAt(buffer, 0), (Bytes{9, 9, 9, 9, 0, 0, 0, 1}));
}

// A voice writes a byte record per leaf, far more than the buffer was made for: each lands behind the last,
// through every growth of the buffer.
TEST(TGInterfaceBuffer, ByteRecordsKeepTheirPlacesWhileTheBufferGrows)
{
    CMA::TGInterfaceBuffer buffer(16);
    // The index is spread over two code bytes so that each record is distinct: 299 gives 01 2B.
    // The value wraps at 256: 299 * 3 = 897 leaves 129 = 0x81.
    for (unsigned int i = 0; i < 300; ++i)
        buffer.addParameInterface(0x41, static_cast<unsigned char>(i / 256), static_cast<unsigned char>(i),
                                  0x07, static_cast<unsigned char>(i * 3));
    ASSERT_EQ(buffer.recordCount(), 300u);
    EXPECT_EQ(buffer.lastRecord(), 299);
    EXPECT_EQ(buffer.getOffset(), 32u + 300u * 8u);
    EXPECT_EQ(recordAt(buffer, 0), (Bytes{0x41, 0x00, 0x00, 0x07, 0, 0, 0, 0x00}));
    EXPECT_EQ(recordAt(buffer, 1), (Bytes{0x41, 0x00, 0x01, 0x07, 0, 0, 0, 0x03}));
    EXPECT_EQ(recordAt(buffer, 100), (Bytes{0x41, 0x00, 0x64, 0x07, 0, 0, 0, 0x2C}));
    EXPECT_EQ(recordAt(buffer, 299), (Bytes{0x41, 0x01, 0x2B, 0x07, 0, 0, 0, 0x81}));
}

// Records composed once from their parts (code without the element byte, the element byte, the value) and
// appended whole land as the byte records they stand for, between records appended the usual way and
// through a growth of the buffer.
TEST(TGInterfaceBuffer, RecordsComposedFromTheirPartsLandAsByteRecords)
{
    using Buffer = CMA::TGInterfaceBuffer;
    CMA::TGInterfaceBuffer buffer(16);
    // The element byte is left at zero here and is the only one set in the next part. The parts
    // can be joined with a bitwise or because no byte is filled by two of them.
    const std::uint64_t code = Buffer::byteRecord(0x41, 0x00, 0x2C, 0x05, 0x00);
    const std::uint64_t element = Buffer::byteRecord(0x00, 0x03, 0x00, 0x00, 0x00);
    buffer.appendByteRecord(code | element | Buffer::byteRecord(0, 0, 0, 0, 0x7F));
    // 0x0100 is 2 * 128 + 0, so its type 2 form ends in 02 00.
    buffer.addParameInterfaceType2(0x01, 0x02, 0x03, 0x04, 0x0100);
    for (unsigned char v = 0; v < 5; ++v)
        buffer.appendByteRecord(code | element |
                                Buffer::byteRecord(0, 0, 0, 0, static_cast<unsigned char>(v + 1)));

    ASSERT_EQ(buffer.recordCount(), 7u);
    EXPECT_EQ(buffer.lastRecord(), 6);
    EXPECT_EQ(buffer.getOffset(), 32u + 7u * 8u);
    // Equal to the offset because nothing was sought back; after a seek back the two differ.
    EXPECT_EQ(buffer.getUsedSize(), 32u + 7u * 8u);
    EXPECT_EQ(recordAt(buffer, 0), (Bytes{0x41, 0x03, 0x2C, 0x05, 0, 0, 0, 0x7F}));
    EXPECT_EQ(recordAt(buffer, 1), (Bytes{0x01, 0x02, 0x03, 0x04, 0, 0, 0x02, 0x00}));
    EXPECT_EQ(recordAt(buffer, 2), (Bytes{0x41, 0x03, 0x2C, 0x05, 0, 0, 0, 0x01}));
    EXPECT_EQ(recordAt(buffer, 6), (Bytes{0x41, 0x03, 0x2C, 0x05, 0, 0, 0, 0x05}));
}

// Appending behind a seek back overwrites in place: the used size stays, the last record is the one written.
TEST(TGInterfaceBuffer, AByteRecordBehindASeekBackKeepsTheUsedSize)
{
    CMA::TGInterfaceBuffer buffer(64);
    for (unsigned char i = 0; i < 4; ++i)
        buffer.addParameInterface(0x10, i, 0x00, 0x00, i);
    // 32 + 8 is the start of record 1, counted from the beginning of the buffer.
    ASSERT_EQ(buffer.seek(32 + 8, 0), 0);
    buffer.appendByteRecord(CMA::TGInterfaceBuffer::byteRecord(0x20, 0x21, 0x22, 0x23, 0x24));
    EXPECT_EQ(buffer.recordCount(), 4u);
    // The last record follows the write position and not the count, so it can be less than
    // recordCount() - 1.
    EXPECT_EQ(buffer.lastRecord(), 1);
    EXPECT_EQ(buffer.getOffset(), 32u + 16u);
    EXPECT_EQ(recordAt(buffer, 1), (Bytes{0x20, 0x21, 0x22, 0x23, 0, 0, 0, 0x24}));
    EXPECT_EQ(recordAt(buffer, 2), (Bytes{0x10, 0x02, 0x00, 0x00, 0, 0, 0, 0x02}));
}

// A run places records within the buffer's present room (a buffer made for 16 payload bytes takes two) and
// leaves offset, used size and last record as appending them one by one would; an empty run changes nothing.
TEST(TGInterfaceBuffer, ARunPlacesRecordsWithinTheRoomAndClosesAsItsAppendsWould)
{
    using Buffer = CMA::TGInterfaceBuffer;
    Buffer buffer(16);
    // A run keeps its own write position. putByteRecord is static and is handed only the run, so
    // it cannot grow the buffer, and the records do not count until closeRun.
    Buffer::RecordRun run = buffer.openRun();
    EXPECT_TRUE(Buffer::putByteRecord(run, Buffer::byteRecord(1, 2, 3, 4, 5)));
    EXPECT_TRUE(Buffer::putByteRecord(run, Buffer::byteRecord(6, 7, 8, 9, 10)));
    // The third record finds no room and is refused. The caller then has to close the run and
    // append the record the ordinary way, which grows the buffer, as done below.
    EXPECT_FALSE(Buffer::putByteRecord(run, Buffer::byteRecord(0xEE, 0xEE, 0xEE, 0xEE, 0xEE)));
    EXPECT_EQ(buffer.recordCount(), 0u); // not closed yet
    buffer.closeRun(run);
    EXPECT_EQ(buffer.recordCount(), 2u);
    EXPECT_EQ(buffer.lastRecord(), 1);
    EXPECT_EQ(buffer.getOffset(), 48u);

    buffer.appendByteRecord(Buffer::byteRecord(11, 12, 13, 14, 15)); // grows
    // A run must be opened anew after an append: the old one knows neither the new offset nor the
    // larger buffer.
    run = buffer.openRun();
    EXPECT_TRUE(Buffer::putByteRecord(run, Buffer::byteRecord(16, 17, 18, 19, 20)));
    buffer.closeRun(run);
    ASSERT_EQ(buffer.recordCount(), 4u);
    EXPECT_EQ(buffer.lastRecord(), 3);
    EXPECT_EQ(Bytes(buffer.records(), buffer.records() + 32),
              (Bytes{1,  2,  3,  4,  0, 0, 0, 5,  6,  7,  8,  9,  0, 0, 0, 10,
                     11, 12, 13, 14, 0, 0, 0, 15, 16, 17, 18, 19, 0, 0, 0, 20}));

    // Behind a seek back: the used size stays, the last record is the run's last.
    ASSERT_EQ(buffer.seek(32 + 8, 0), 0);
    run = buffer.openRun();
    EXPECT_TRUE(Buffer::putByteRecord(run, Buffer::byteRecord(0x20, 0x21, 0x22, 0x23, 0x24)));
    buffer.closeRun(run);
    EXPECT_EQ(buffer.recordCount(), 4u);
    EXPECT_EQ(buffer.lastRecord(), 1);
    EXPECT_EQ(buffer.getOffset(), 48u);
    EXPECT_EQ(recordAt(buffer, 1), (Bytes{0x20, 0x21, 0x22, 0x23, 0, 0, 0, 0x24}));

    // An empty run has to leave the last record at 1 instead of resetting it or counting one back.
    buffer.closeRun(buffer.openRun());
    EXPECT_EQ(buffer.lastRecord(), 1);
    EXPECT_EQ(buffer.getOffset(), 48u);
}

} // namespace

} // namespace message_buffer_test
