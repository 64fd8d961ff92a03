// Damaged and random sources: every sequence conversion answers a result code and reads nothing outside
// the source (the sanitizer builds watch the reads).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "SequenceTestSupport.h"
#include "contsrv/Result.h"
#include "convert/SequenceConverter.h"

namespace sequence_robustness_test
{

using ContSrv::SequenceConverter;
using sequence_test_support::Bytes;

namespace
{

using Entry = std::function<unsigned int(ContSrv::Data&, ContSrv::Data&)>;

// The codes a conversion may answer with. Success belongs here because a random change can hit a
// byte that does not affect the conversion.
const std::set<unsigned int> kAnswers = {
    ContSrv::ContRes_Success,    ContSrv::ContRes_ReadError, ContSrv::ContRes_SeekError,
    ContSrv::ContRes_WriteError, ContSrv::ContRes_DoNothing, ContSrv::ContRes_BadFileFormat,
};

// A 32-bit size and a 53-byte header, then four tracks, each behind a 32-bit size. Track 2 has
// size 0 and no bytes, which puts an empty track between full ones. The whole is 4 + 53 + 4 x 4 +
// 3 x 14 = 115 bytes.
Bytes arpeggioSample()
{
    Bytes b;
    sequence_test_support::append32(b, 53);
    Bytes header(53, 0x00);
    header[3] = 'A';
    header[11] = 0x1C;
    header[0x13] = 0x3C;
    header[0x14] = 0xFF;
    b.insert(b.end(), header.begin(), header.end());
    const Bytes track{0x85, 0xC3, 0x3C, 0x64, 0xF6, 0x43, 0x10, 0xF7, 0xFC, 0x01, 0x05, 0x06, 0x07, 0xF2};
    for (int t = 0; t < 4; ++t)
    {
        sequence_test_support::append32(b, t == 2 ? 0 : static_cast<unsigned int>(track.size()));
        if (t != 2)
            b.insert(b.end(), track.begin(), track.end());
    }
    return b;
}

// A table of 16-bit block counts, indexed by phrase number, starts at 0x80. Entries 3 and 200 are
// set to 1, so two blocks of 128 bytes follow from 0x280 in that order, with the events 26 bytes
// into each. The 16 section records of 66 bytes begin 0x258 bytes after the blocks.
Bytes patternSample()
{
    const std::size_t end = 0x280 + 2 * 128;
    Bytes b(end + 0x258 + 66 * 16, 0x00);
    b[0x20] = 'P';
    sequence_test_support::put16(b, 0x80 + 2 * 3, 1);
    sequence_test_support::put16(b, 0x80 + 2 * 200, 1);
    const Bytes events{0x85, 0xC3, 0x3C, 0x64, 0xA1, 0x05, 0xF5, 0x30, 0x09, 0xF3, 0x61, 1, 2, 3, 4, 0xF2};
    std::copy(events.begin(), events.end(), b.begin() + 0x280 + 26);
    std::copy(events.begin(), events.end(), b.begin() + 0x280 + 128 + 26);
    for (int k = 0; k < 16; ++k)
    {
        const std::size_t s = end + 0x258 + 66 * k;
        b[s] = 0x1C;
        b[s + 2] = 0xF8;
        // Sections refer to phrases 3 and 200 in turn, the two that have a block.
        b[s + 18] = k % 2 == 0 ? 3 : 200;
    }
    // The last section's record is read up to its phrase numbers only.
    b.resize(end + 0x258 + 66 * 15 + 34);
    return b;
}

// The header counts blocks of 128 bytes: the tempo track at 0x56, the meter track at 0x58, the
// tracks from 0x5C on. The blocks follow in another order, track 4, then tempo, then meter.
// Changing the order of the inserts would make one stream be read as another.
Bytes songSample()
{
    Bytes b(0x80, 0x00);
    b[0x20] = 'S';
    sequence_test_support::put16(b, 0x56, 1);
    sequence_test_support::put16(b, 0x58, 1);
    sequence_test_support::put16(b, 0x5C + 2 * 4, 1);
    Bytes block(128, 0x00);
    const Bytes events{0x85, 0xC3, 0x3C, 0x64, 0xFB, 0x07, 0x64, 0xF2};
    std::copy(events.begin(), events.end(), block.begin());
    b.insert(b.end(), block.begin(), block.end());
    Bytes tempo(128, 0x00);
    const Bytes tempoEvents{0x83, 0xF5, 0x00, 0x0A, 0xF2};
    std::copy(tempoEvents.begin(), tempoEvents.end(), tempo.begin());
    b.insert(b.end(), tempo.begin(), tempo.end());
    Bytes meter(128, 0x00);
    const Bytes meterEvents{0xF7, 0x0A, 0xC0, 0x02, 0xF7, 0x1C, 0xF2};
    std::copy(meterEvents.begin(), meterEvents.end(), meter.begin());
    b.insert(b.end(), meter.begin(), meter.end());
    b.resize(b.size() + 0x34, 0x00);
    // The tempo takes the first two of the last four bytes. The other two stay 0 but still have to
    // be present, which the truncation test relies on.
    sequence_test_support::put16(b, b.size() - 4, 1200);
    return b;
}

struct Target
{
    const char* name;
    Bytes sample;
    Entry entry;
};

// A new target needs a sample whose last byte is read by its conversion; with unread bytes at the
// end the truncation test would see a success for a shortened source.
std::vector<Target> targets()
{
    return {
        {"arpeggio", arpeggioSample(),
         [](ContSrv::Data& s, ContSrv::Data& t)
         { return SequenceConverter::convertArpeggioForBrindle(s, t); }},
        {"pattern", patternSample(),
         [](ContSrv::Data& s, ContSrv::Data& t)
         { return SequenceConverter::convertPatternForBrindle(s, t); }},
        {"song", songSample(),
         [](ContSrv::Data& s, ContSrv::Data& t) { return SequenceConverter::convertSongForBrindle(s, t); }},
        {"event stream",
         {0x85, 0xC3, 0x3C, 0x64, 0xF6, 0x43, 0x10, 0xF7, 0xFF, 0xFF, 0x01, 0xFF, 0xF2},
         [](ContSrv::Data& s, ContSrv::Data& t) { return SequenceConverter::convertEseq(s, t); }},
    };
}

// A fresh source and target for each call keep the position and output of one conversion out of
// the next. The output is dropped, as these tests look at the result code.
unsigned int run(const Target& target, const Bytes& bytes)
{
    auto from = sequence_test_support::source(bytes);
    ContSrv::Data to;
    return target.entry(*from, to);
}

} // namespace

// Baseline for the tests below: if a whole sample were refused, the truncation test would pass
// without proving anything.
TEST(SequenceRobustness, TheSamplesConvert)
{
    for (const Target& target : targets())
        EXPECT_EQ(run(target, target.sample), ContSrv::ContRes_Success) << target.name;
}

TEST(SequenceRobustness, EveryTruncationIsRefused)
{
    for (const Target& target : targets())
    {
        // Each sample's last byte is read (an end status or the song's second value), so every shorter
        // prefix fails.
        for (std::size_t size = 0; size < target.sample.size(); ++size)
        {
            const unsigned int result =
                run(target, Bytes(target.sample.begin(), target.sample.begin() + size));
            ASSERT_NE(result, ContSrv::ContRes_Success) << target.name << " cut to " << size;
            ASSERT_TRUE(kAnswers.count(result)) << target.name << std::hex << result;
        }
    }
}

TEST(SequenceRobustness, MutatedSourcesAnswerACode)
{
    // The fixed seed makes a failing round repeatable. One generator serves the targets in turn,
    // so adding a target or another random() call changes the bytes of the rounds after it.
    std::mt19937 random(20261214);
    for (const Target& target : targets())
    {
        for (int round = 0; round < 400; ++round)
        {
            Bytes bytes = target.sample;
            const int changes = 1 + static_cast<int>(random() % 6);
            for (int i = 0; i < changes; ++i)
            {
                // There is at least one byte here, because the cut below keeps one; with an empty
                // source this would divide by zero.
                const std::size_t at = random() % bytes.size();
                switch (random() % 4)
                {
                case 0:
                    bytes[at] = static_cast<unsigned char>(random());
                    break;
                case 1:
                    bytes[at] = 0xFF;
                    break;
                case 2:
                    bytes[at] ^= static_cast<unsigned char>(1u << (random() % 8));
                    break;
                default:
                    // The position lies below the current size, so this shortens the source or
                    // leaves a one-byte source as it is.
                    bytes.resize(std::max<std::size_t>(1, at));
                    break;
                }
            }
            const unsigned int result = run(target, bytes);
            ASSERT_TRUE(kAnswers.count(result))
                << target.name << " round " << round << ": " << std::hex << result;
        }
    }
}

TEST(SequenceRobustness, RandomSourcesAnswerACode)
{
    std::mt19937 random(7);
    for (const Target& target : targets())
    {
        for (int round = 0; round < 200; ++round)
        {
            // Sizes run from 0 to the sample size plus 63, so a source can be empty or longer than
            // the sample.
            Bytes bytes(random() % (target.sample.size() + 64));
            for (unsigned char& b : bytes)
                b = static_cast<unsigned char>(random());
            const unsigned int result = run(target, bytes);
            ASSERT_TRUE(kAnswers.count(result))
                << target.name << " round " << round << ": " << std::hex << result;
        }
    }
}

} // namespace sequence_robustness_test
