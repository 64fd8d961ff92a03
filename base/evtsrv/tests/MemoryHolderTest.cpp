/*
 * Pins down how MemoryHolder manages its buffer: a 32-byte header, a current offset, a used size
 * and a capacity that grows in steps. Holders can share one counted buffer, and the tests follow
 * what copying, clearing, growing and destroying one sharer does to the other. Further tests cover
 * reading by the byte-order mark and refusing lengths that run past the used size or wrap around.
 * Most expected numbers are absolute offsets, so the first payload byte is at 32. The last suite
 * checks the names of the result codes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "evtsrv/EvtResult.h"
#include "evtsrv/MemoryHolder.h"

namespace memory_holder_test
{

using EvtSrv::MemoryHolder;

namespace
{

// Reads straight from the buffer in host order, ignoring the current offset and the byte-order
// mark, so a check doesn't disturb the holder. The offset must lie within the buffer.
std::uint32_t u32At(const MemoryHolder& holder, unsigned int offset)
{
    std::uint32_t value;
    std::memcpy(&value, holder.getBuffer() + offset, sizeof value);
    return value;
}

// Reserves first and asks for the buffer afterwards, since the reservation may grow the holder and
// move it. The value goes in as host bytes whatever the mark says. A failed assertion here leaves
// this helper only, not the calling test.
void putU32(MemoryHolder& holder, std::uint32_t value)
{
    const unsigned int at = holder.getCurrentOffset(4);
    ASSERT_NE(at, MemoryHolder::InvalidOffset);
    std::memcpy(holder.getBuffer() + at, &value, sizeof value);
}

} // namespace

TEST(MemoryHolder, FreshHolderHasHeaderOnlyAndHostByteOrder)
{
    MemoryHolder holder(0);
    EXPECT_EQ(holder.getCapacity(), 32u);
    // The growth step equals the starting capacity, header included.
    EXPECT_EQ(holder.getGrowthStep(), 32u);
    EXPECT_EQ(holder.getOffset(), 32u);
    EXPECT_EQ(holder.getUsedSize(), 32u);
    EXPECT_EQ(holder.getShareCount(), 1u);
    // A default holder carries the mark of the machine, and 2 stands for little-endian, so this
    // expects a little-endian host. The constructor with two arguments takes the mark first: 32 +
    // 8 gives a capacity of 40.
    EXPECT_EQ(holder.getByteOrderMark(), 2);
    EXPECT_EQ(MemoryHolder(1, 8).getByteOrderMark(), 1);
    EXPECT_EQ(MemoryHolder(1, 8).getCapacity(), 40u);
}

TEST(MemoryHolder, FirstReservationInEmptyHolderGrowsByOneStep)
{
    MemoryHolder holder(0);
    // A reservation returns the offset before it, here 32, and moves both the offset and the used
    // size to 36. The 36 bytes don't fit into 32, so one step of 32 is added.
    EXPECT_EQ(holder.getCurrentOffset(4), 32u);
    EXPECT_EQ(holder.getCapacity(), 64u);
    EXPECT_EQ(holder.getOffset(), 36u);
    EXPECT_EQ(holder.getUsedSize(), 36u);
}

TEST(MemoryHolder, ItemReservationRoundsToFourRawReservationDoesNot)
{
    MemoryHolder holder(64);
    // Five bytes are rounded up to eight, from 32 to 40. The raw call below takes exactly five,
    // from 40 to 45, and a raw reservation of 0 just reports the position.
    EXPECT_EQ(holder.getCurrentOffset(5), 32u);
    EXPECT_EQ(holder.getOffset(), 40u);
    EXPECT_EQ(holder.currentOffset(5), 40u);
    EXPECT_EQ(holder.getOffset(), 45u);
    EXPECT_EQ(holder.currentOffset(0), 45u);
    EXPECT_EQ(holder.getUsedSize(), 45u);
}

TEST(MemoryHolder, LargeReservationAddsTheStepAsOftenAsNeeded)
{
    MemoryHolder holder(32); // capacity 64, growth step 64
    ASSERT_EQ(holder.getCapacity(), 64u);
    // The reservation ends at 132. One step gives 128, still too small, so a second one brings the
    // capacity to 192.
    EXPECT_EQ(holder.getCurrentOffset(100), 32u);
    EXPECT_EQ(holder.getCapacity(), 192u);
}

TEST(MemoryHolder, GrowthKeepsExistingBytes)
{
    MemoryHolder holder(0);
    // Fills 4000 bytes from a capacity of 32, so the buffer grows many times. The values differ
    // per slot, so a lost or shifted block would show in the second loop.
    for (std::uint32_t i = 0; i < 1000; ++i)
        putU32(holder, i * 7);
    for (std::uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(u32At(holder, 32 + 4 * i), i * 7);
}

// One call of seek: whence 0 counts from the buffer's start, 1 from the current offset and 2 from
// the used size. A refused call answers -1 and must leave the offset at 40, where the test put it.
struct SeekCase
{
    const char* name;
    long offset;
    int whence;
    int expected;
    unsigned int offsetAfter;
};

class MemoryHolderSeek : public ::testing::TestWithParam<SeekCase>
{
};

TEST_P(MemoryHolderSeek, MovesOnlyInsideHeaderToUsedSize)
{
    // used size 48, current offset 40
    MemoryHolder holder(64);
    // Reserving 16 bytes sets the used size to 48; seeking back to 40 then moves the offset alone.
    holder.getCurrentOffset(16);
    ASSERT_EQ(holder.seek(40, 0), 0);
    const SeekCase& c = GetParam();
    EXPECT_EQ(holder.seek(c.offset, c.whence), c.expected);
    EXPECT_EQ(holder.getOffset(), c.offsetAfter);
    EXPECT_EQ(holder.getUsedSize(), 48u);
}

// The accepted range is 32 to 48 with both ends included. From offset 40, a step of -8 lands on 32
// and is taken, while -9 gives 31 and is refused. The LONG_MAX and LONG_MIN rows make sure that
// the sum is not formed in a type where it would wrap back into the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryHolderSeek,
    ::testing::Values(SeekCase{"StartBelowHeader", 31, 0, -1, 40}, SeekCase{"StartAtHeader", 32, 0, 0, 32},
                      SeekCase{"StartAtUsedSize", 48, 0, 0, 48}, SeekCase{"StartPastUsedSize", 49, 0, -1, 40},
                      SeekCase{"CurrentBack", -8, 1, 0, 32}, SeekCase{"CurrentBelowHeader", -9, 1, -1, 40},
                      SeekCase{"CurrentForward", 8, 1, 0, 48}, SeekCase{"EndZero", 0, 2, 0, 48},
                      SeekCase{"EndForward", 1, 2, -1, 40}, SeekCase{"EndBack", -16, 2, 0, 32},
                      SeekCase{"BadWhence", 32, 3, -1, 40}, SeekCase{"NegativeWhence", 32, -1, -1, 40},
                      SeekCase{"HugeOffsetDoesNotWrap", LONG_MAX, 1, -1, 40},
                      SeekCase{"HugeNegativeDoesNotWrap", LONG_MIN, 2, -1, 40}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

TEST(MemoryHolder, SetCurrentOffsetTruncatesWithinUsedSizeOnly)
{
    MemoryHolder holder(64);
    holder.getCurrentOffset(16);
    // Unlike seek, this call also cuts the used size. Targets outside 32 to 48 change nothing and
    // return the present 48, whereas 36 discards the last 12 bytes.
    EXPECT_EQ(holder.setCurrentOffset(49), 48u);
    EXPECT_EQ(holder.getUsedSize(), 48u);
    EXPECT_EQ(holder.setCurrentOffset(31), 48u);
    EXPECT_EQ(holder.setCurrentOffset(36), 36u);
    EXPECT_EQ(holder.getUsedSize(), 36u);
}

TEST(MemoryHolder, CopySharesBufferAndStartsReadingAtPayload)
{
    // Held by pointer so that the original can be destroyed while the copy lives on.
    auto first = std::make_unique<MemoryHolder>(64);
    putU32(*first, 0xCAFEF00D);
    putU32(*first, 0x12345678);
    // Moves the original's offset away from 32, which shows below that a copy starts at the
    // payload and doesn't inherit the position.
    ASSERT_EQ(first->seek(36, 0), 0);

    MemoryHolder copy(*first);
    EXPECT_EQ(copy.getBuffer(), first->getBuffer());
    EXPECT_EQ(copy.getOffset(), 32u);
    EXPECT_EQ(copy.getUsedSize(), 40u);
    EXPECT_EQ(first->getShareCount(), 2u);

    // The buffer must outlive its first owner: the count drops to 1 and the copy still reads the
    // first value.
    first.reset();
    EXPECT_EQ(copy.getShareCount(), 1u);
    std::uint32_t value = 0;
    ASSERT_TRUE(copy.readU32(value));
    EXPECT_EQ(value, 0xCAFEF00Du);
}

TEST(MemoryHolder, AssignmentReleasesOwnBufferAndShares)
{
    MemoryHolder a(16);
    putU32(a, 1);
    MemoryHolder b(16);
    putU32(b, 2);
    b = a;
    EXPECT_EQ(b.getBuffer(), a.getBuffer());
    EXPECT_EQ(a.getShareCount(), 2u);
    // Assigning a holder to itself must neither raise the count nor release the buffer before
    // taking it again.
    b = b;
    EXPECT_EQ(a.getShareCount(), 2u);
    std::uint32_t value = 0;
    ASSERT_TRUE(b.readU32(value));
    EXPECT_EQ(value, 1u);
}

TEST(MemoryHolder, ClearOnSharedHolderLeavesTheOtherUntouched)
{
    MemoryHolder writer(1, 16); // big-endian mark: must survive the un-sharing
    putU32(writer, 0x01020304);
    MemoryHolder keeper(writer);
    // The buffer has a second user, so clearing can't reset it in place. The writer moves to a new
    // one with a capacity of one growth step, and the keeper becomes sole owner of the old.
    writer.clear();
    EXPECT_NE(writer.getBuffer(), keeper.getBuffer());
    EXPECT_EQ(writer.getShareCount(), 1u);
    EXPECT_EQ(keeper.getShareCount(), 1u);
    EXPECT_EQ(writer.getCapacity(), writer.getGrowthStep());
    EXPECT_EQ(writer.getUsedSize(), 32u);
    EXPECT_EQ(writer.getByteOrderMark(), 1);
    // Writes to the same offset as the first value; with a buffer still shared, the keeper's bytes
    // would change.
    putU32(writer, 0xFFFFFFFF);
    EXPECT_EQ(u32At(keeper, 32), 0x01020304u);
}

TEST(MemoryHolder, GrowingASharedBufferLeavesTheOtherSharerIntact)
{
    MemoryHolder writer(0);
    putU32(writer, 0x0A0B0C0D);
    MemoryHolder keeper(writer);
    const unsigned char* kept = keeper.getBuffer();
    // The 64 further values need 32 + 65 * 4 = 292 bytes, more than the 64 available, so the
    // writer has to grow while the buffer is shared. It must move to a copy of its own, as the
    // keeper still points at the old memory.
    for (int i = 0; i < 64; ++i)
        putU32(writer, 0xEEEEEEEE);
    EXPECT_EQ(keeper.getBuffer(), kept);
    EXPECT_EQ(keeper.getShareCount(), 1u);
    EXPECT_EQ(writer.getShareCount(), 1u);
    EXPECT_EQ(u32At(keeper, 32), 0x0A0B0C0Du);
    EXPECT_EQ(u32At(writer, 32), 0x0A0B0C0Du);
    EXPECT_EQ(u32At(writer, 36), 0xEEEEEEEEu);
}

TEST(MemoryHolder, ClearOnPrivateHolderKeepsCapacity)
{
    MemoryHolder holder(0);
    // Needs 132 bytes, reached by four steps of 32 for a capacity of 160. Clearing an unshared
    // holder resets offset and used size but keeps that memory for the next use.
    holder.getCurrentOffset(100);
    const unsigned int capacity = holder.getCapacity();
    const unsigned char* buffer = holder.getBuffer();
    holder.clear();
    EXPECT_EQ(holder.getCapacity(), capacity);
    EXPECT_EQ(holder.getBuffer(), buffer);
    EXPECT_EQ(holder.getOffset(), 32u);
    EXPECT_EQ(holder.getUsedSize(), 32u);
}

TEST(MemoryHolder, DuplicateIsPrivateCopyOfUsedBytesWithHeader)
{
    MemoryHolder original(1, 256);
    original.setHeaderU32(MemoryHolder::Header_Type, 77);
    putU32(original, 0xAABBCCDD);
    // The caller owns the returned holder, so it goes straight into a unique_ptr.
    std::unique_ptr<MemoryHolder> copy(original.duplicate());
    EXPECT_NE(copy->getBuffer(), original.getBuffer());
    // Sized to the used 36 bytes, 32 of header and 4 of payload; the 256 spare bytes of the
    // original aren't carried over.
    EXPECT_EQ(copy->getCapacity(), 36u);
    EXPECT_EQ(copy->getGrowthStep(), 36u);
    EXPECT_EQ(copy->getUsedSize(), 36u);
    EXPECT_EQ(copy->getOffset(), 32u);
    EXPECT_EQ(copy->getShareCount(), 1u);
    EXPECT_EQ(copy->getByteOrderMark(), 1);
    EXPECT_EQ(std::memcmp(copy->getBuffer(), original.getBuffer(), 36), 0);
}

TEST(MemoryHolder, BigEndianWriterIsReadCorrectlyOnThisMachine)
{
    MemoryHolder holder(1, 64);
    // The u16 takes up four bytes like any small item, hence the two zeros behind AB CD. The u64
    // therefore starts at offset 40.
    const unsigned char bytes[] = {0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    holder.writeRawBytes(bytes, sizeof bytes);
    // Writing left the offset behind the data, so it has to go back to the payload before reading.
    holder.seek(32, 0);
    std::uint32_t u32 = 0;
    std::uint16_t u16 = 0;
    std::uint64_t u64 = 0;
    ASSERT_TRUE(holder.readU32(u32));
    ASSERT_TRUE(holder.readU16(u16));
    ASSERT_TRUE(holder.readU64(u64));
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(u16, 0xABCDu);
    EXPECT_EQ(u64, 0x0102030405060708ull);
}

TEST(MemoryHolder, LittleEndianMarkIsReadNatively)
{
    MemoryHolder holder(2, 16);
    const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12};
    holder.writeRawBytes(bytes, sizeof bytes);
    holder.seek(32, 0);
    std::uint32_t value = 0;
    ASSERT_TRUE(holder.readU32(value));
    EXPECT_EQ(value, 0x12345678u);
}

TEST(MemoryHolder, HeaderFieldsFollowTheMark)
{
    MemoryHolder big(1, 0);
    const unsigned char command[] = {0x00, 0x06};
    // Puts the bytes in directly, as a big-endian sender would have laid them down, so the getter
    // has to swap them to obtain 6.
    std::memcpy(big.getBuffer() + MemoryHolder::Header_Command, command, 2);
    EXPECT_EQ(big.getHeaderU16(MemoryHolder::Header_Command), 6);
    MemoryHolder native(0);
    native.setHeaderU64(MemoryHolder::Header_Source, 0x1122334455667788ull);
    EXPECT_EQ(native.getHeaderU64(MemoryHolder::Header_Source), 0x1122334455667788ull);
    // Bytes 30 to 33 would cross the end of the 32-byte header, so the getter answers 0 instead of
    // reading payload.
    EXPECT_EQ(native.getHeaderU32(30), 0u); // would run past the header
}

TEST(MemoryHolder, ItemsAndTextsRoundTrip)
{
    MemoryHolder holder(0);
    ASSERT_TRUE(holder.writeU8(0x7F));
    ASSERT_TRUE(holder.writeU16(0xBEEF));
    ASSERT_TRUE(holder.writeText("abc"));
    ASSERT_TRUE(holder.writeTextList({"one", "", "three"}));
    ASSERT_TRUE(holder.writeU64(42));
    // u8, u16: 4 each; "abc": 4 + 4; list: "one" 8, "" stops the list early, "three" 12, end 4
    EXPECT_EQ(holder.getUsedSize(), 32u + 4 + 4 + 8 + 8 + 4 + 12 + 4 + 8);

    // A copy starts at offset 32, so no seek is needed, and the writer's own position stays as it
    // is.
    MemoryHolder reader(holder);
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::string text;
    std::vector<std::string> list;
    ASSERT_TRUE(reader.readU8(u8));
    ASSERT_TRUE(reader.readU16(u16));
    ASSERT_TRUE(reader.readText(text));
    ASSERT_TRUE(reader.readTextList(list));
    EXPECT_EQ(u8, 0x7F);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(text, "abc");
    // The empty text doubles as the end mark of a list. The writer still stores "three" behind it,
    // but the reader stops there, so a list can't carry empty entries.
    EXPECT_EQ(list, std::vector<std::string>{"one"});
}

TEST(MemoryHolder, ReadPastUsedSizeFailsWithoutGrowing)
{
    MemoryHolder holder(64);
    putU32(holder, 5);
    holder.seek(32, 0);
    const unsigned int capacity = holder.getCapacity();
    // Four bytes are left. Asking for an item of 8 or for 5 raw bytes fails, and a failed read
    // moves nothing and, unlike a reservation, never enlarges the holder.
    EXPECT_EQ(holder.getReadOffset(8), MemoryHolder::InvalidOffset);
    EXPECT_EQ(holder.readOffset(5), MemoryHolder::InvalidOffset);
    EXPECT_EQ(holder.getOffset(), 32u);
    EXPECT_EQ(holder.getUsedSize(), 36u);
    EXPECT_EQ(holder.getCapacity(), capacity);
    EXPECT_EQ(holder.readOffset(4), 32u);
    std::uint32_t value;
    // The read of four bytes above used up the rest, so nothing is left for this one.
    EXPECT_FALSE(holder.readU32(value));
}

TEST(MemoryHolder, LengthsThatWrapAreRefused)
{
    MemoryHolder holder(16);
    putU32(holder, 1);
    holder.seek(32, 0);
    // These lengths are chosen to overflow 32 bits: rounding 0xFFFFFFFF up to a multiple of four
    // gives 0, 32 + 0xFFFFFFF0 gives 16 and 32 + 0xFFFFFFE0 gives 0. A bounds check on the wrapped
    // result would accept them.
    EXPECT_EQ(holder.getReadOffset(0xFFFFFFFFu), MemoryHolder::InvalidOffset);
    EXPECT_EQ(holder.readOffset(0xFFFFFFF0u), MemoryHolder::InvalidOffset);
    EXPECT_EQ(holder.getCurrentOffset(0xFFFFFFF0u), MemoryHolder::InvalidOffset);
    EXPECT_EQ(holder.currentOffset(0xFFFFFFE0u), MemoryHolder::InvalidOffset);
    EXPECT_EQ(holder.getOffset(), 32u);
    EXPECT_EQ(holder.getUsedSize(), 36u);
}

TEST(MemoryHolder, TruncatedTextFromAPeerIsRefused)
{
    MemoryHolder holder(32);
    putU32(holder, 1000); // claims 1000 bytes, carries 4
    putU32(holder, 0x41414141);
    holder.seek(32, 0);
    std::string text = "unchanged";
    // The length is checked against the used size before anything is taken: the output text keeps
    // its value and the offset returns to the length field.
    EXPECT_FALSE(holder.readText(text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(holder.getOffset(), 32u);

    MemoryHolder list(32);
    putU32(list, 1);
    putU32(list, 0x42); // a text with no empty text after it
    list.seek(32, 0);
    std::vector<std::string> texts;
    // The one text in the list is complete, but the end mark is missing. The whole list is refused
    // and the output stays empty rather than half filled.
    EXPECT_FALSE(list.readTextList(texts));
    EXPECT_TRUE(texts.empty());
}

TEST(MemoryHolder, ShareCountSurvivesConcurrentCopies)
{
    MemoryHolder holder(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&holder]
            {
                // Every pass raises the shared count and lowers it again. With 8 threads doing
                // this 20000 times, a count that wasn't atomic would be likely to lose updates and
                // not come back to 1.
                for (int i = 0; i < 20000; ++i)
                {
                    MemoryHolder copy(holder);
                    (void)copy;
                }
            });
    }
    // The count is read only after the threads have ended, when none of their copies can be left.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(holder.getShareCount(), 1u);
}

struct ResultNameCase
{
    unsigned int code;
    const char* name;
};

class ResultName : public ::testing::TestWithParam<ResultNameCase>
{
};

TEST_P(ResultName, MapsCodeToItsName)
{
    // Compares text, not pointers, and tells an empty name from a null one, so an unknown code
    // must yield an empty string.
    EXPECT_STREQ(EvtSrv::cvn_get_result_message(GetParam().code), GetParam().name);
}

// The last three rows are codes without a name, among them 0x80100001, which differs from Success
// only in its top bits.
INSTANTIATE_TEST_SUITE_P(
    AllRows, ResultName,
    ::testing::Values(
        ResultNameCase{0x00100000, "Void"}, ResultNameCase{0x00100001, "Success"},
        ResultNameCase{0x80100000, "UnknownError"}, ResultNameCase{0x8010000A, "CanNotConnect"},
        ResultNameCase{0x8010000B, "DenyConnect"}, ResultNameCase{0x8010000C, "AlreadyConnected"},
        ResultNameCase{0x8010000D, "AlreadyDisconnected"}, ResultNameCase{0x8010000E, "AlreadyPublic"},
        ResultNameCase{0x8010000F, "AlreadyLocal"}, ResultNameCase{0x80100014, "LpcPortError"},
        ResultNameCase{0x80100015, "ThreadPortError"}, ResultNameCase{0x80100016, "IpcPortError"},
        ResultNameCase{0x80100017, "NetworkPortError"}, ResultNameCase{0x80100018, "CgcpPortError"},
        ResultNameCase{0x8010001E, "TimeOut"}, ResultNameCase{0x80100028, "OutOfIndex"},
        ResultNameCase{0x80100029, "InvalidName"}, ResultNameCase{0x80100032, "DoNothing"},
        ResultNameCase{0x80100033, "InProgress"}, ResultNameCase{0x80100034, "Suspend"},
        ResultNameCase{0x80100035, "Discard"}, ResultNameCase{0x80100036, "Delay"},
        ResultNameCase{0x80100037, "Retry"}, ResultNameCase{0x80100038, "DiscardReturn"},
        ResultNameCase{0x8010003C, "ContinuousReceive"}, ResultNameCase{0x80100046, "Terminated"},
        ResultNameCase{0x80110001, ""}, ResultNameCase{0x00000000, ""}, ResultNameCase{0x80100001, ""}),
    [](const ::testing::TestParamInfo<ResultNameCase>& info) {
        // Test names must be unique and not empty. The index keeps the nameless rows apart, as
        // Unknown_26 to Unknown_28.
        return std::string(*info.param.name ? info.param.name : "Unknown") + "_" + std::to_string(info.index);
    });

} // namespace memory_holder_test
