/*
 * Checks how CircularBuffer counts, wraps and hands back bytes, using its public calls alone. The
 * single-threaded cases fill a ring of known size, drain part of it so that the next write crosses
 * the end, and compare head, tail, avail and space with positions worked out by hand. A full or
 * empty ring is expected to answer with a short count, not an error. The last case runs one writer
 * thread against the test's own thread and checks that pieces arrive whole and in order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "utilities/CircularBuffer.h"

namespace circular_buffer_test
{

namespace
{

// Gives n bytes with the values first, first + 1 and so on, so that a byte's value tells its place
// in the stream. n must not be negative, since the cast to size_t would ask for a huge vector.
std::vector<unsigned char> counting(int n, int first = 0)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(first + i);
    return bytes;
}

TEST(CircularBuffer, HoldsExactly2048EightBytePiecesOf16384Bytes)
{
    CircularBuffer ring(16384);
    const std::array<unsigned char, 8> piece = {1, 2, 3, 4, 5, 6, 7, 8};
    // 2048 * 8 = 16384, so the last piece fills the ring to its final byte; no slot is held back
    // to tell full from empty.
    for (int i = 0; i < 2048; ++i)
    {
        ASSERT_EQ(ring.write(piece.data(), 8), 8) << "piece " << i + 1;
        ASSERT_EQ(ring.space() % 8, 0);
    }
    EXPECT_EQ(ring.avail(), 16384);
    EXPECT_EQ(ring.space(), 0);
    // head has come round to the same index as tail, so the two indices alone cannot tell this
    // full ring from an empty one.
    EXPECT_EQ(ring.head(), 0);

    EXPECT_EQ(ring.write(piece.data(), 8), 0);
    EXPECT_EQ(ring.avail(), 16384);
    EXPECT_EQ(ring.head(), 0);
    EXPECT_EQ(ring.tail(), 0);
}

TEST(CircularBuffer, AWriteLongerThanTheSpaceCopiesWhatFits)
{
    CircularBuffer ring(10);
    const auto bytes = counting(14);
    EXPECT_EQ(ring.write(bytes.data(), 14), 10);
    EXPECT_EQ(ring.avail(), 10);
    std::array<unsigned char, 10> out{};
    // Asks for 20 bytes into an array of 10, which relies on read stopping at the 10 that are
    // stored.
    EXPECT_EQ(ring.read(out.data(), 20), 10);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data(), 10), 0);
}

TEST(CircularBuffer, AWriteAcrossTheEndReadsBackInOrder)
{
    CircularBuffer ring(16);
    const auto first = counting(12);
    ASSERT_EQ(ring.write(first.data(), 12), 12);
    std::array<unsigned char, 12> drop{};
    // Leaves 10 and 11 stored at the last read position, so the read further down must cross the
    // end as well: 6 bytes from 10..15, then 5 from 0..4.
    ASSERT_EQ(ring.read(drop.data(), 10), 10);
    ASSERT_EQ(ring.tail(), 10);

    const auto second = counting(9, 100); // 4 bytes to the end, 5 from the start
    ASSERT_EQ(ring.write(second.data(), 9), 9);
    EXPECT_EQ(ring.head(), 5);
    EXPECT_EQ(ring.avail(), 11);

    std::array<unsigned char, 11> out{};
    ASSERT_EQ(ring.read(out.data(), 11), 11);
    const std::array<unsigned char, 11> expected = {10, 11, 100, 101, 102, 103, 104, 105, 106, 107, 108};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(ring.tail(), 5);
}

TEST(CircularBuffer, AWriteEndingAtTheEndLeavesHeadAtZero)
{
    CircularBuffer ring(8);
    const auto bytes = counting(8);
    ASSERT_EQ(ring.write(bytes.data(), 5), 5);
    ASSERT_EQ(ring.read(nullptr, 5), 5);
    // 5 + 3 = 8 is exactly the size, so head must become 0 and not 8, or the next byte would land
    // past the end.
    ASSERT_EQ(ring.write(bytes.data(), 3), 3);
    EXPECT_EQ(ring.head(), 0);
    const unsigned char next = 0xEE;
    ASSERT_EQ(ring.write(&next, 1), 1);
    EXPECT_EQ(ring.head(), 1);
    ASSERT_EQ(ring.read(nullptr, 3), 3);
    EXPECT_EQ(ring.tail(), 0);
    unsigned char out = 0;
    ASSERT_EQ(ring.read(&out, 1), 1);
    EXPECT_EQ(out, 0xEE);
}

TEST(CircularBuffer, ContiguousIsNullWhileTheBytesWrap)
{
    CircularBuffer ring(16);
    const auto bytes = counting(16);
    ASSERT_EQ(ring.write(bytes.data(), 12), 12);
    ASSERT_EQ(ring.read(nullptr, 12), 12);
    EXPECT_EQ(ring.contiguous(8), nullptr); // nothing stored

    ASSERT_EQ(ring.write(bytes.data(), 8), 8); // 4 bytes at 12..15, 4 at 0..3
    EXPECT_EQ(ring.contiguous(8), nullptr);
    // The first 4 bytes lie at 12..15 without a break, so this shorter request succeeds where 8
    // did not.
    unsigned char* four = ring.contiguous(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four[0], 0);
    EXPECT_EQ(four[3], 3);
    EXPECT_EQ(ring.avail(), 8); // consumed nothing

    // Tail goes from 12 to 0, so the remaining bytes 4..7 now lie in one run at the start.
    ASSERT_EQ(ring.read(nullptr, 4), 4);
    unsigned char* rest = ring.contiguous(4);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest[0], 4);
}

TEST(CircularBuffer, ReadsFromAnEmptyRingAndDiscardsWithoutADestination)
{
    CircularBuffer ring(8);
    unsigned char out[4] = {};
    EXPECT_EQ(ring.read(out, 4), 0);
    const auto bytes = counting(6);
    ASSERT_EQ(ring.write(bytes.data(), 6), 6);
    EXPECT_EQ(ring.read(nullptr, 4), 4);
    EXPECT_EQ(ring.avail(), 2);
    ASSERT_EQ(ring.read(out, 4), 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
}

TEST(CircularBuffer, NegativeLengthsAndCapacityMoveNothing)
{
    CircularBuffer ring(8);
    const auto bytes = counting(8);
    ASSERT_EQ(ring.write(bytes.data(), 3), 3);
    // A negative length must count as nothing to do; added as it stands, it would take head from 3
    // back to 1.
    EXPECT_EQ(ring.write(bytes.data(), -2), 0);
    EXPECT_EQ(ring.read(nullptr, -2), 0);
    EXPECT_EQ(ring.avail(), 3);
    EXPECT_EQ(ring.space(), 5);
    EXPECT_EQ(ring.head(), 3);
    EXPECT_EQ(ring.tail(), 0);

    CircularBuffer none(-16);
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(none.write(bytes.data(), 4), 0);
    EXPECT_EQ(none.read(nullptr, 4), 0);
    EXPECT_EQ(none.contiguous(0), nullptr);
    EXPECT_EQ(none.avail(), 0);
}

// The MIDI transport's use: the read thread writes 8-byte pieces (pointers), the push thread reads them.
TEST(CircularBuffer, AWriterAndAReaderThreadPassAMillionPiecesInOrder)
{
    constexpr std::uint64_t kPieces = 1000000;
    CircularBuffer ring(16384);
    std::thread writer(
        [&ring]
        {
            // i moves on only after a whole piece went in, so a full ring makes the writer offer
            // the same value again.
            for (std::uint64_t i = 0; i < kPieces;)
            {
                unsigned char piece[8];
                std::memcpy(piece, &i, 8);
                if (ring.write(piece, 8) == 8)
                    ++i;
                else
                    std::this_thread::yield();
            }
        });
    std::uint64_t expected = 0;
    std::uint64_t outOfOrder = 0;
    while (expected < kPieces)
    {
        // Waits for a whole piece, since a short read would use up part of one and shift the
        // values after it.
        if (ring.avail() < 8)
        {
            std::this_thread::yield();
            continue;
        }
        unsigned char piece[8] = {};
        const int got = ring.read(piece, 8);
        std::uint64_t value = 0;
        std::memcpy(&value, piece, 8);
        // Counted, not asserted: a fatal assertion would leave the test while the writer is still
        // joinable, and destroying such a thread ends the program.
        if (got != 8 || value != expected)
            ++outOfOrder;
        // Moves on after a mismatch too, so the loop ends and the ring keeps draining, which the
        // writer needs to finish before join.
        ++expected;
    }
    writer.join();
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_EQ(ring.avail(), 0);
}

} // namespace

} // namespace circular_buffer_test
