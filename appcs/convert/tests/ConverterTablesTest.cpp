/*
 * Checks three static lookups of ContentConverter that map older category numbers and sample-rate
 * keys to new values. The table rows hold an input with its expected answer, and the loops print
 * the input key when a row fails. Category answers arrive packed in one number, main category in
 * the low byte and sub category in the high byte, so the tests split them or build them the same
 * way.
 */
#include <gtest/gtest.h>

#include "convert/ContentConverter.h"

namespace converter_tables_test
{

using ContSrv::ContentConverter;

namespace
{

struct VoiceCategoryCase
{
    unsigned char main;
    unsigned char sub;
    unsigned char newMain;
    unsigned char newSub;
};

const VoiceCategoryCase kVoiceCases[] = {
    {1, 0, 0, 5},
    {1, 3, 0, 2},
    {4, 3, 15, 1},
    {5, 0, 4, 4},
    {9, 2, 8, 0},
    {13, 0, 12, 4},
    {16, 2, 14, 4},
    // Unknown pairs and the two rows that map to "no category".
    {16, 0, 17, 0},
    {16, 1, 17, 0},
    {9, 3, 17, 0},
    {0, 0, 17, 0},
    {17, 0, 17, 0},
    {255, 255, 17, 0},
};

// Offsets are the key minus the matched row: key 66/0 is answered by the 48000 Hz row 65/123,
// which gives 1 and -123.
struct TuneCase
{
    unsigned char coarse;
    unsigned char fine;
    unsigned int rate;
    int coarseOffset;
    int fineOffset;
};

const TuneCase kTuneCases[] = {
    {65, 123, 48000, 0, 0},
    {22, 121, 4000, 0, 0},
    {66, 0, 48000, 1, -123},
    // 5512 Hz only by an exact match; its neighbour row answers for a near key.
    {28, 63, 5512, 0, 0},
    {28, 60, 5513, 0, -4},
    {47, 121, 16000, 1, 0},
    // 25 lies 3 from both 28 (5513 Hz) and 22 (4000 Hz): the earlier row wins.
    {25, 64, 5513, -3, 0},
    {0, 0, 4000, -22, -121},
    {127, 127, 48000, 62, 4},
};

} // namespace

TEST(ContentConverterTables, VoiceCategories)
{
    for (const VoiceCategoryCase& c : kVoiceCases)
    {
        const unsigned short packed = ContentConverter::getVoiceCategory(c.main, c.sub);
        EXPECT_EQ(packed & 0xFF, c.newMain) << int(c.main) << "/" << int(c.sub);
        EXPECT_EQ(packed >> 8, c.newSub) << int(c.main) << "/" << int(c.sub);
    }
}

TEST(ContentConverterTables, PerformanceCategories)
{
    EXPECT_EQ(ContentConverter::getPerformanceCategory(0), 7);
    // Main category 5 with sub category 11 packs to 5 + 11 * 256 = 2821.
    EXPECT_EQ(ContentConverter::getPerformanceCategory(2), 5 | (11 << 8));
    EXPECT_EQ(ContentConverter::getPerformanceCategory(14), 5 | (3 << 8));
    EXPECT_EQ(ContentConverter::getPerformanceCategory(16), 7);
    EXPECT_EQ(ContentConverter::getPerformanceCategory(20), 7);
    EXPECT_EQ(ContentConverter::getPerformanceCategory(255), 7);
}

TEST(ContentConverterTables, SampleRateKeys)
{
    for (const TuneCase& c : kTuneCases)
    {
        // 99 is an offset that no row expects, so an output the call leaves unwritten fails the
        // checks below.
        signed char coarse = 99;
        signed char fine = 99;
        EXPECT_EQ(ContentConverter::convertTuneToFs(c.coarse, c.fine, coarse, fine), c.rate)
            << int(c.coarse) << "/" << int(c.fine);
        EXPECT_EQ(coarse, c.coarseOffset) << int(c.coarse) << "/" << int(c.fine);
        EXPECT_EQ(fine, c.fineOffset) << int(c.coarse) << "/" << int(c.fine);
    }
}

} // namespace converter_tables_test
