// The 7-in-8 coding of file dumps and its 14-bit counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bda/FileDumpCoding.h"

namespace file_dump_coding_test
{

namespace
{

using Bytes = std::vector<unsigned char>;
namespace Coding = BDA::FileDumpCoding;

// Starts from an empty vector, so the result can be compared whole with the expected coded bytes.
Bytes encoded(const Bytes& in)
{
    Bytes out;
    Coding::encode(in.data(), in.size(), out);
    return out;
}

} // namespace

TEST(FileDumpCoding, KnownGroupsEncodeAndDecode)
{
    struct Case
    {
        Bytes plain;
        Bytes coded;
    };
    // Each coded group opens with a byte that collects the top bits of the bytes after it, the
    // first one in bit 6. In the first case 0x80 and 0xFF have theirs set, so bits 6 and 0 give
    // 0x41; three 0xFF bytes set bits 6, 5 and 4, which is 0x70.
    const Case cases[] = {
        {{0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0xFF}, {0x41, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x7F}},
        {{0xFF, 0xFF, 0xFF}, {0x70, 0x7F, 0x7F, 0x7F}},
        {{0x12}, {0x00, 0x12}},
        {{}, {}},
        // Eight bytes: a full group, then a group of one whose top bit lands in bit 6.
        {{0, 0, 0, 0, 0, 0, 0x81, 0xC0}, {0x01, 0, 0, 0, 0, 0, 0, 0x01, 0x40, 0x40}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(encoded(c.plain), c.coded);
        EXPECT_EQ(Coding::encodedSize(c.plain.size()), c.coded.size());
        Bytes back{0xAA}; // decoding appends
        ASSERT_TRUE(Coding::decode(c.coded.data(), c.coded.size(), back));
        Bytes expected{0xAA};
        expected.insert(expected.end(), c.plain.begin(), c.plain.end());
        EXPECT_EQ(back, expected);
    }
}

TEST(FileDumpCoding, ATrailingGroupOfOneByteIsALengthError)
{
    // These sizes leave a remainder of 1 modulo 8: a collecting byte with no data after it. At 9
    // and 17 complete groups come first, yet out must stay as it was, so a refusal may not leave a
    // partial result behind.
    for (const std::size_t size : {std::size_t{1}, std::size_t{9}, std::size_t{17}})
    {
        const Bytes coded(size, 0x11);
        Bytes out{0x01, 0x02};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Coding::decode(coded.data(), coded.size(), out)) << size;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Length Error !!!"), std::string::npos);
        EXPECT_EQ(out, (Bytes{0x01, 0x02})) << "nothing appended";
    }
}

TEST(FileDumpCoding, SingleGroupsRefuseWrongSizes)
{
    // 0x7F sets the top bit of all seven bytes after it, turning 1 to 7 into 0x81 to 0x87. The
    // ninth byte keeps the call with size 9 within the array.
    unsigned char in[9] = {0x7F, 1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char out[9] = {};
    EXPECT_FALSE(Coding::encode7byteTo8byte(in, 0, out));
    EXPECT_FALSE(Coding::encode7byteTo8byte(in, 8, out));
    EXPECT_FALSE(Coding::decode8byteTo7byte(in, 1, out));
    EXPECT_FALSE(Coding::decode8byteTo7byte(in, 9, out));
    ASSERT_TRUE(Coding::decode8byteTo7byte(in, 8, out));
    EXPECT_EQ(Bytes(out, out + 7), (Bytes{0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}));
}

TEST(FileDumpCoding, CountsAreFourteenBitsHighFirst)
{
    unsigned char high = 0, low = 0;
    Coding::setByteCount(0x3FFF, high, low);
    EXPECT_EQ(high, 0x7F);
    EXPECT_EQ(low, 0x7F);
    // 0x0123 is 291, or 2 * 128 + 35, hence 0x02 and 0x23.
    Coding::setByteCount(0x0123, high, low);
    EXPECT_EQ(high, 0x02);
    EXPECT_EQ(low, 0x23);
    EXPECT_EQ(Coding::getByteCount(0x02, 0x23), 0x0123u);
    EXPECT_EQ(Coding::getByteCount(0x00, 0x04), 4u);
}

// Random coded input of random length: decoding either refuses a trailing single byte or yields one byte
// fewer per group, and coding the result again gives the input with its unused bits cleared. Random plain
// bytes survive a round trip.
TEST(FileDumpCoding, SeededRandomInputDecodesCleanly)
{
    std::mt19937 random(0x7E8u);
    for (int round = 0; round < 2000; ++round)
    {
        const std::size_t size = random() % 200;
        Bytes in(size);
        for (unsigned char& b : in)
            b = static_cast<unsigned char>(random());

        Bytes plain;
        // Refused lengths print an error, which is captured here and dropped.
        testing::internal::CaptureStderr();
        const bool ok = Coding::decode(in.data(), in.size(), plain);
        (void)testing::internal::GetCapturedStderr();
        if (size % 8 == 1)
        {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(plain.empty());
            continue;
        }
        ASSERT_TRUE(ok) << size;
        // One collecting byte goes per started group of eight: size 10 has two groups and yields 8
        // bytes.
        ASSERT_EQ(plain.size(), size - (size + 7) / 8);
        Bytes normal = in;
        for (std::size_t pos = 0; pos < normal.size(); pos += 8)
        {
            // A lone trailing byte was skipped above, so n is at least 1.
            const std::size_t n = std::min<std::size_t>(8, normal.size() - pos) - 1;
            // With n data bytes, the upper n of the seven collecting bits count. For n = 3 the
            // mask is 0x7F & ~0x0F = 0x70; for n = 7 it is 0x7F.
            normal[pos] &= static_cast<unsigned char>(0x7F & ~((1u << (7 - n)) - 1));
            for (std::size_t k = 1; k <= n; ++k)
                normal[pos + k] &= 0x7F;
        }
        EXPECT_EQ(encoded(plain), normal) << "round " << round;

        Bytes again;
        // The temporary vector lives until decode has returned. Taking the length from encodedSize
        // also checks that it agrees with encode.
        ASSERT_TRUE(Coding::decode(encoded(in).data(), Coding::encodedSize(size), again));
        EXPECT_EQ(again, in);
    }
}

} // namespace file_dump_coding_test
