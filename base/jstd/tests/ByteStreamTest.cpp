/*
 * Checks the byte container behind ByteStream from two sides: the bytes a caller sees, and where
 * they lie inside the storage. The layout tests use Peek to read the begin index, the reserves and
 * the raw storage, and pin down when content slides, when the storage is rebuilt and where the
 * content then begins. Other tests capture stderr and compare the reports exactly. The last ones
 * follow a PartOfByteStream selection into the stream's virtual dump(), which RecordingStream
 * overrides to note its arguments.
 */
#include "jstd/ByteStream.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jstd/DoubleEndedByteVector.h"
#include "jstd/JDebug.h"

namespace byte_stream_test
{

namespace
{

using JSTD::ByteStream;
using JSTD::DoubleEndedByteVector;
using JSTD::PartOfByteStream;

// Looks at the storage layout, which the class keeps to itself and its derivations.
class Peek : public ByteStream
{
public:
    using ByteStream::ByteStream;
    using ByteStream::operator=;
    // Length of the whole storage, with the unused room before and after the content, in contrast
    // to size().
    std::size_t storageLength() const { return m_storage->size(); }
    std::size_t beginIndex() const { return m_beginIndex; }
    std::size_t frontReserve() const { return m_frontReserve; }
    std::size_t backReserve() const { return m_backReserve; }
    // The index counts from the start of the storage, not from the content, so the unused room can
    // be inspected too.
    unsigned char storageAt(std::size_t i) const { return m_storage->at(i); }
    // Copies just the visible bytes, so comparisons do not depend on the layout.
    std::vector<unsigned char> content() const { return {begin(), end()}; }
};

// Takes int so that values such as 0x8E and character literals can stand in one list without
// narrowing errors.
std::vector<unsigned char> bytes(std::initializer_list<int> values)
{
    std::vector<unsigned char> out;
    for (int v : values)
        out.push_back(static_cast<unsigned char>(v));
    return out;
}

class ByteStreamTest : public ::testing::Test
{
protected:
    // JDebug is configured through static calls, so the setting is repeated before each test
    // instead of relying on what an earlier one left.
    void SetUp() override
    {
        JSTD::JDebug::useStdout();
        JSTD::JDebug::setErrorMode(true);
    }
};

// One row of the reserve test: front and back go to the constructor, and the other two are the
// reserves it must end up with. The rows expect 0 to select the defaults, 12 in front and 100
// behind.
struct ReserveCase
{
    const char* name;
    std::size_t front;
    std::size_t back;
    std::size_t expectFront;
    std::size_t expectBack;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// its raw bytes.
void PrintTo(const ReserveCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReserveTest : public ByteStreamTest, public ::testing::WithParamInterface<ReserveCase>
{
};

TEST_P(ReserveTest, NewStorageIsBothReservesOfZeroBytesWithTheContentAfterTheFrontReserve)
{
    const ReserveCase& row = GetParam();
    const Peek vector(row.front, row.back);
    EXPECT_EQ(vector.frontReserve(), row.expectFront);
    EXPECT_EQ(vector.backReserve(), row.expectBack);
    // With no content the storage is just the two reserves: the row with 3 and 5 expects 8 bytes
    // and a begin index of 3.
    EXPECT_EQ(vector.storageLength(), row.expectFront + row.expectBack);
    EXPECT_EQ(vector.beginIndex(), row.expectFront);
    EXPECT_EQ(vector.size(), 0u);
    EXPECT_TRUE(vector.empty());
    // ASSERT ends the loop at the first wrong byte, so one fault does not print a failure for each
    // index.
    for (std::size_t i = 0; i < vector.storageLength(); ++i)
        ASSERT_EQ(vector.storageAt(i), 0) << "at " << i;
}

// The lambda turns each row's name into the test's suffix, so the names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Reserves, ReserveTest,
                         ::testing::Values(ReserveCase{"ZeroMeansDefaults", 0, 0, 12, 100},
                                           ReserveCase{"Given", 3, 5, 3, 5},
                                           ReserveCase{"OnlyBackGiven", 0, 40, 12, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ByteStreamTest, DefaultStreamHas112BytesWithBeginAt12)
{
    const Peek stream;
    // 12 in front plus 100 behind.
    EXPECT_EQ(stream.storageLength(), 112u);
    EXPECT_EQ(stream.beginIndex(), 12u);
    const Peek backOnly(7);
    EXPECT_EQ(backOnly.frontReserve(), 12u);
    EXPECT_EQ(backOnly.backReserve(), 7u);
}

TEST_F(ByteStreamTest, HundredAndFirstPushBackRebuildsTheStorageTo212)
{
    Peek vector;
    for (int i = 0; i < 100; ++i)
        vector.push_back(static_cast<unsigned char>(i + 1));
    // The 100 bytes fill indexes 12 to 111 exactly, so the storage is full at the back but not yet
    // rebuilt.
    EXPECT_EQ(vector.storageLength(), 112u);
    EXPECT_EQ(vector.beginIndex(), 12u);
    EXPECT_EQ(vector.storageAt(12), 1);
    EXPECT_EQ(vector.storageAt(111), 100);

    vector.push_back(0xAB);
    // 12 in front, 100 bytes of old content and a fresh back reserve of 100 make 212; the new byte
    // takes the first place of that reserve.
    EXPECT_EQ(vector.storageLength(), 212u);
    EXPECT_EQ(vector.beginIndex(), 12u);
    EXPECT_EQ(vector.size(), 101u);
    EXPECT_EQ(vector.storageAt(12), 1);
    EXPECT_EQ(vector.storageAt(111), 100);
    EXPECT_EQ(vector.storageAt(112), 0xAB);
    EXPECT_EQ(vector.storageAt(113), 0);
}

TEST_F(ByteStreamTest, PushFrontOf20FillsTheFrontRoomSlidesAndEndsWithBegin4)
{
    Peek vector;
    vector.push_front(0x5A, 20);
    // Twelve of the bytes use up the front room and bring the begin index to 0. Sliding those 12
    // up to index 12 makes room for the other 8, and 12 - 8 = 4.
    EXPECT_EQ(vector.beginIndex(), 4u);
    EXPECT_EQ(vector.size(), 20u);
    EXPECT_EQ(vector.storageLength(), 112u);
    EXPECT_EQ(vector.content(), std::vector<unsigned char>(20, 0x5A));
}

TEST_F(ByteStreamTest, PushFrontKeepsTheOrderOfEarlierContent)
{
    Peek vector;
    vector.push_back(1);
    vector.push_back(2);
    vector.push_front(9, 3);
    EXPECT_EQ(vector.content(), bytes({9, 9, 9, 1, 2}));
    // Three bytes in front move the begin index from 12 to 9, without touching the content behind
    // them.
    EXPECT_EQ(vector.beginIndex(), 9u);
    // A count of 0 must leave the content as it was.
    vector.push_front(7, 0);
    EXPECT_EQ(vector.content(), bytes({9, 9, 9, 1, 2}));
}

TEST_F(ByteStreamTest, PushBackSlidesTowardsTheFrontWhenTheFrontHasMoreRoomThanTheContent)
{
    Peek vector(50, 10);
    for (int i = 0; i < 10; ++i)
        vector.push_back(static_cast<unsigned char>(i));
    // The content now fills indexes 50 to 59, the end of the 60-byte storage, while 50 bytes are
    // free in front.
    EXPECT_EQ(vector.beginIndex(), 50u);
    vector.push_back(10);
    EXPECT_EQ(vector.storageLength(), 60u) << "no rebuild";
    // The 10 bytes of content moved down by their own length, from 50 to 40, and the new byte
    // follows them.
    EXPECT_EQ(vector.beginIndex(), 40u);
    EXPECT_EQ(vector.content(), bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ByteStreamTest, PushBackOnAnEmptyVectorAtTheEndOfItsStorageRestartsBeforeTheBackReserve)
{
    Peek vector(2, 3);
    for (int i = 0; i < 3; ++i)
        vector.push_back(static_cast<unsigned char>(i));
    for (int i = 0; i < 3; ++i)
        vector.pop_front();
    // Popping moves the begin index rather than the bytes: from 2 past three bytes to 5, the end
    // of the storage.
    EXPECT_EQ(vector.beginIndex(), 5u);
    vector.push_back(0x77);
    EXPECT_EQ(vector.storageLength(), 5u);
    // Nothing needs to be kept, so the content restarts at 5 - 3 = 2, with the whole back reserve
    // available again.
    EXPECT_EQ(vector.beginIndex(), 2u);
    EXPECT_EQ(vector.content(), bytes({0x77}));
}

TEST_F(ByteStreamTest, PushFrontRebuildsWhenTheContentCannotSlide)
{
    Peek vector(1, 1);
    vector.push_front(1, 1);
    EXPECT_EQ(vector.beginIndex(), 0u);
    vector.push_front(2, 1);
    // One free byte behind one byte of content is not enough for a slide. The rebuild gives 1 + 1
    // + 1 = 3 bytes, and the pushed byte takes the new front reserve, so the begin index is 0
    // again.
    EXPECT_EQ(vector.storageLength(), 3u);
    EXPECT_EQ(vector.beginIndex(), 0u);
    EXPECT_EQ(vector.content(), bytes({2, 1}));
}

TEST_F(ByteStreamTest, PushFrontOnAnEmptyVectorWithoutFrontRoomStartsAtTheFrontReserve)
{
    Peek vector;
    vector.push_front(3, 12);
    vector.clear();
    // clear() empties the content but does not move the begin index back to the front reserve.
    EXPECT_EQ(vector.beginIndex(), 0u);
    vector.push_front(4, 2);
    // An empty vector can start afresh at the front reserve: 12 - 2 = 10.
    EXPECT_EQ(vector.beginIndex(), 10u);
    EXPECT_EQ(vector.content(), bytes({4, 4}));
}

TEST_F(ByteStreamTest, PopOnAnEmptyVectorChangesNothing)
{
    Peek vector;
    vector.pop_front();
    vector.pop_back();
    // A pop on an empty vector must not move the begin index, or later pushes would start at
    // another place.
    EXPECT_EQ(vector.beginIndex(), 12u);
    EXPECT_EQ(vector.size(), 0u);
    vector.push_back(1);
    vector.push_back(2);
    vector.push_back(3);
    vector.pop_front();
    vector.pop_back();
    EXPECT_EQ(vector.content(), bytes({2}));
    // Only pop_front() shifts the begin index, from 12 to 13; pop_back() just shortens the
    // content.
    EXPECT_EQ(vector.beginIndex(), 13u);
}

TEST_F(ByteStreamTest, IndexAtOrBeyondTheSizeIsReportedAndStaysInsideTheStorage)
{
    Peek vector;
    vector.push_back(0x11);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vector.at(0), 0x11);
    EXPECT_EQ(vector[0], 0x11);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    (void)vector.at(1);
    // Index 1 equals the size and is thus the first invalid one. The returned byte is ignored,
    // since only the report matters here.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ByteStream subscript out of range\n");

    // Far beyond the storage: still a report and no read outside it.
    ::testing::internal::CaptureStderr();
    (void)vector[1000000];
    // The const reference selects the const overload of at(), which must report in the same way.
    const Peek& constant = vector;
    (void)constant.at(5000);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ByteStream subscript out of range\nByteStream subscript out of range\n");
}

TEST_F(ByteStreamTest, FrontAndBackCheckOnlyAgainstTheStorage)
{
    Peek vector;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vector.front(), 0) << "empty, with room in front: the byte at the begin index";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    vector.push_front(1, 12);
    vector.clear();
    // The exception expected next depends on this: with no content and a begin index of 0 there is
    // no byte before the begin for back() to return. ASSERT stops the test if that setup fails.
    ASSERT_EQ(vector.beginIndex(), 0u);
    EXPECT_THROW((void)vector.back(), std::out_of_range);

    vector.push_back(4);
    vector.push_back(5);
    EXPECT_EQ(vector.front(), 4);
    EXPECT_EQ(vector.back(), 5);
}

TEST_F(ByteStreamTest, ResizeSmallerAndBackBringsTheOldBytesBack)
{
    Peek stream;
    stream = "abcdef";
    stream.resize(2);
    EXPECT_EQ(stream.content(), bytes({'a', 'b'}));
    // Shrinking does not wipe the bytes that drop out, so growing again within the storage shows
    // them once more.
    stream.resize(6);
    EXPECT_EQ(stream.content(), bytes({'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST_F(ByteStreamTest, ResizeBeyondTheStorageRebuildsWithZeroesBehindTheContent)
{
    Peek stream(2, 3);
    stream = "xy";
    stream.resize(10);
    // The storage of 5 bytes cannot hold 10 behind the front reserve, so it is rebuilt as 2 + 10 +
    // 3 = 15.
    EXPECT_EQ(stream.storageLength(), 15u);
    EXPECT_EQ(stream.beginIndex(), 2u);
    EXPECT_EQ(stream.content(), bytes({'x', 'y', 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ByteStreamTest, ReallocationRestoresBothReserves)
{
    Peek vector;
    vector.push_front(8, 20);
    vector.reallocation();
    // 12 + 20 + 100: both reserves are whole again around the 20 bytes, wherever the content lay
    // before.
    EXPECT_EQ(vector.storageLength(), 132u);
    EXPECT_EQ(vector.beginIndex(), 12u);
    EXPECT_EQ(vector.content(), std::vector<unsigned char>(20, 8));

    // A shrinking rebuild keeps the leading bytes and writes nothing past the new storage.
    vector.reallocation(3);
    // 12 + 3 + 100, as the argument sets the content length of the new storage.
    EXPECT_EQ(vector.storageLength(), 115u);
    EXPECT_EQ(vector.content(), bytes({8, 8, 8}));
}

TEST_F(ByteStreamTest, EqualityLooksAtTheContentOnly)
{
    Peek a;
    Peek b(40, 7);
    a = "same";
    // Pushed in reverse order, the letters spell the same text as a, but begin at another index.
    b.push_front('e', 1);
    b.push_front('m', 1);
    b.push_front('a', 1);
    b.push_front('s', 1);
    // Makes sure that the layouts really differ; otherwise the equality below would prove little.
    EXPECT_NE(a.beginIndex(), b.beginIndex());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.pop_back();
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
}

TEST_F(ByteStreamTest, CopyAndAssignmentTakeStorageReservesAndContent)
{
    Peek source(5, 6);
    source = "data";
    // Moves the begin index off the front reserve, so the checks can tell a copied index from a
    // recomputed one.
    source.pop_front();

    DoubleEndedByteVector copy(source);
    EXPECT_TRUE(copy == source);

    Peek target;
    // The cast picks the assignment of DoubleEndedByteVector instead of the one in Peek.
    static_cast<DoubleEndedByteVector&>(target) = source;
    EXPECT_EQ(target.frontReserve(), 5u);
    EXPECT_EQ(target.backReserve(), 6u);
    EXPECT_EQ(target.storageLength(), source.storageLength());
    EXPECT_EQ(target.beginIndex(), source.beginIndex());
    EXPECT_EQ(target.content(), bytes({'a', 't', 'a'}));

    // The copy has storage of its own.
    source.at(0) = 'X';
    EXPECT_EQ(target.content(), bytes({'a', 't', 'a'}));
}

TEST_F(ByteStreamTest, SelfAssignmentIsReportedInShiftJisAndChangesNothing)
{
    Peek stream;
    stream = "keep";
    DoubleEndedByteVector& self = stream;
    ::testing::internal::CaptureStderr();
    self = stream;
    const std::string report = ::testing::internal::GetCapturedStderr();
    // Given as byte values so that the check does not depend on the encoding of the source file.
    const std::vector<unsigned char> expected =
        bytes({0x8E, 0xA9, 0x95, 0xAA, 0x82, 0xC9, 0x91, 0xE3, 0x93, 0xFC, 0x82,
               0xCD, 0x82, 0xC5, 0x82, 0xAB, 0x82, 0xC8, 0x82, 0xA2, 0x21, 0x0A});
    EXPECT_EQ(std::vector<unsigned char>(report.begin(), report.end()), expected);
    EXPECT_EQ(stream.content(), bytes({'k', 'e', 'e', 'p'}));
}

TEST_F(ByteStreamTest, TextAndByteAppending)
{
    Peek stream;
    ::testing::internal::CaptureStderr();
    stream = "";
    EXPECT_TRUE(stream.empty());
    // The unsigned char is appended as one byte, not as the digits of its value, and the empty
    // text adds nothing.
    stream << "ab" << static_cast<unsigned char>('c') << ""
           << "de";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(stream.content(), bytes({'a', 'b', 'c', 'd', 'e'}));

    // Assigning text replaces the earlier content instead of appending to it.
    stream = "xyz";
    EXPECT_EQ(stream.content(), bytes({'x', 'y', 'z'}));
}

TEST_F(ByteStreamTest, AppendingPastTheBackReserveKeepsTheContent)
{
    Peek stream(4, 4);
    std::string expected;
    // The numbers 0 to 29 give 10 + 20 * 2 = 50 bytes, far more than the 8 bytes of the first
    // storage, so it has to grow on the way.
    for (int i = 0; i < 30; ++i)
    {
        const std::string piece = std::to_string(i);
        stream << piece.c_str();
        expected += piece;
    }
    EXPECT_EQ(stream.content(), std::vector<unsigned char>(expected.begin(), expected.end()));
}

// Overrides dump() to note its arguments instead of printing, so a test can see what a selection
// passes on.
class RecordingStream : public ByteStream
{
public:
    using ByteStream::operator=;
    void dump(const char* title, std::size_t from, std::size_t length) const override
    {
        calls.push_back({title, from, length});
    }
    struct Call
    {
        std::string title;
        std::size_t from;
        std::size_t length;
        // Lets EXPECT_EQ compare a whole call, title included, in one step.
        bool operator==(const Call&) const = default;
    };
    // Mutable because dump() is const but has to add to the list.
    mutable std::vector<Call> calls;
};

TEST_F(ByteStreamTest, SelectionDumpsItsOffsetAndLengthThroughTheStream)
{
    RecordingStream stream;
    stream = "hello";
    PartOfByteStream part(stream);
    part.dump("all");
    // No selectAll() was called, so a new selection must already cover the whole stream.
    EXPECT_EQ(stream.calls.back(), (RecordingStream::Call{"all", 0, 5}));

    stream << " world";
    // Takes in the 6 appended bytes: 5 + 6 = 11.
    part.selectAll();
    part.dump("grown");
    EXPECT_EQ(stream.calls.back(), (RecordingStream::Call{"grown", 0, 11}));

    PartOfByteStream other(stream);
    stream.pop_front();
    other = part;
    other.selectAll();
    other.dump("after pop");
    // The offset counts from the begin of the content, so it is still 0 after the pop, and the
    // length falls to 10.
    EXPECT_EQ(stream.calls.back(), (RecordingStream::Call{"after pop", 0, 10}));
    EXPECT_EQ(other.first(), stream.begin());
}

TEST_F(ByteStreamTest, PlainStreamDumpWritesNothing)
{
    ByteStream stream;
    stream = "abc";
    PartOfByteStream part(stream);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Reached both through a selection and directly on the stream; both output channels are
    // captured, so text on either one would fail the test.
    part.dump("title");
    stream.dump("title", 0, 3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace

} // namespace byte_stream_test
