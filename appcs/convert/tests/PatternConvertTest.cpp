// Older-family patterns into this model's pattern content.
#include <gtest/gtest.h>

#include <map>

#include "SequenceTestSupport.h"
#include "contsrv/Result.h"
#include "convert/SequenceConverter.h"

namespace pattern_convert_test
{

using ContSrv::SequenceConverter;
using sequence_test_support::Bytes;
using sequence_test_support::Chunk;

namespace
{

// The length byte counts measures beyond the first: the placement test expects 0 to give one
// measure and 1 to give two. Modes and phrase numbers are parallel arrays, indexed by track.
struct Section
{
    unsigned char meter = 0x1C;
    unsigned char length = 0;
    unsigned char mode[16] = {};
    unsigned char phrase[16] = {};
};

// One block is 128 bytes and the first 26 bytes of a phrase come before its events, so the events
// must fit in 128 * blocks - 26 bytes; bytes() does not check this.
struct Phrase
{
    unsigned short blocks = 1;
    std::string name;
    Bytes events{0xF2};
};

struct OlderPattern
{
    Bytes name{'P', 'A', 'T', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // The map iterates in ascending phrase number, which fixes the order of the phrase data in the
    // payload and of the NTrk chunks expected from it.
    std::map<unsigned int, Phrase> phrases;
    unsigned short tempo = 1200;
    Section sections[16];

    Bytes bytes() const
    {
        unsigned int blocks = 0;
        for (const auto& [number, phrase] : phrases)
            blocks += phrase.blocks;
        // The phrase area has no fixed size, so all later offsets hang on its end. The 1 + 2 + 1
        // blocks of threePhrases() put it at 0x280 + 512 = 0x480, and the whole payload is 1152 +
        // 600 + 1056 = 2808 bytes.
        const std::size_t end = 0x280 + 128 * blocks;
        Bytes b(end + 0x258 + 66 * 16, 0x00);
        std::copy(name.begin(), name.end(), b.begin() + 0x20);
        std::size_t at = 0x280;
        for (const auto& [number, phrase] : phrases)
        {
            // The table at 0x80 has one 16-bit block count per phrase number. Numbers not in the
            // map keep the count 0, which is how a phrase is absent, and numbers above 255 would
            // run into the phrase data at 0x280.
            sequence_test_support::put16(b, 0x80 + 2 * number, phrase.blocks);
            std::copy(phrase.name.begin(), phrase.name.end(), b.begin() + at);
            std::copy(phrase.events.begin(), phrase.events.end(), b.begin() + at + 26);
            at += 128 * phrase.blocks;
        }
        sequence_test_support::put16(b, end + 0x30, tempo);
        for (unsigned int k = 0; k < 16; ++k)
        {
            const std::size_t s = end + 0x258 + 66 * k;
            b[s] = sections[k].meter;
            b[s + 1] = sections[k].length;
            std::copy(sections[k].mode, sections[k].mode + 16, b.begin() + s + 2);
            // Sixteen phrase numbers from offset 18 end at offset 33, so the remaining 32 bytes of
            // the 66-byte record stay zero.
            std::copy(sections[k].phrase, sections[k].phrase + 16, b.begin() + s + 18);
        }
        return b;
    }
};

unsigned int convert(const Bytes& bytes, ContSrv::Data& to)
{
    auto from = sequence_test_support::source(bytes);
    return SequenceConverter::convertPatternForBrindle(*from, to);
}

unsigned int u32(const Bytes& b, std::size_t at)
{
    // Most significant byte first; the caller must make sure that at + 3 lies inside the body.
    return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// The phrase name of a "PHRa" body and its start tick.
std::pair<std::string, unsigned int> placement(const Chunk& phra)
{
    // The name length sits at offset 4 and the name at 8. One byte after the name is skipped, so
    // the tick is at 9 + length: offset 17 for "005:Bass".
    const unsigned int length = u32(phra.body, 4);
    return {std::string(phra.body.begin() + 8, phra.body.begin() + 8 + length), u32(phra.body, 9 + length)};
}

OlderPattern threePhrases()
{
    OlderPattern older;
    // These bytes spell "AB/CD:" padded with four spaces. The tests expect "AB_CD_", with the
    // slash and colon replaced and the padding dropped.
    older.name = {0x41, 0x42, 0x2F, 0x43, 0x44, 0x3A, 0x20, 0x20, 0x20, 0x20};
    older.phrases[1] = {1, "Intro/1 "};
    older.phrases[5] = {2, "Bass    ", {0x85, 0xC3, 0x3C, 0x64, 0xF2}};
    older.phrases[9] = {1, "Lead"};
    older.sections[0].length = 1;
    older.sections[0].mode[0] = 0xF8, older.sections[0].phrase[0] = 5;
    older.sections[0].mode[3] = 0xF8, older.sections[0].phrase[3] = 9;
    older.sections[0].mode[4] = 0x00, older.sections[0].phrase[4] = 5; // not a phrase track
    older.sections[1].mode[0] = 0xF8, older.sections[1].phrase[0] = 1;
    // Track 2 is a phrase track, but phrase 7 has no blocks, so the track is expected without any
    // placement.
    older.sections[1].mode[2] = 0xF8, older.sections[1].phrase[2] = 7; // an absent phrase
    return older;
}

} // namespace

TEST(PatternConvert, ChunksInTheirOrder)
{
    ContSrv::Data to;
    ASSERT_EQ(convert(threePhrases().bytes(), to), ContSrv::ContRes_Success);
    const auto list = sequence_test_support::chunks(to);
    std::string expected = "PHhd ";
    for (int k = 0; k < 16; ++k)
        expected += "CTrk ";
    expected += "NTrk NTrk NTrk PTNa TRKa ";
    for (int k = 0; k < 16; ++k)
        expected += "PHRa ";
    // Track 0 is placed in sections 0 and 1 and track 3 in section 0. Tracks 2 and 4 stay empty,
    // one for its absent phrase and the other for its mode.
    for (int n = 0; n < 16; ++n)
        expected += n == 0 ? "TRKa PHRa PHRa " : n == 3 ? "TRKa PHRa " : "TRKa ";
    EXPECT_EQ(sequence_test_support::ids(list), expected);
}

TEST(PatternConvert, NamesCountsAndPlacements)
{
    ContSrv::Data to;
    ASSERT_EQ(convert(threePhrases().bytes(), to), ContSrv::ContRes_Success);
    const auto list = sequence_test_support::chunks(to);
    // In order: header, 16 conductor tracks, 3 phrases, PTNa, the conductor's TRKa with 16
    // placements, then 16 TRKa and their 3 placements. The fixed indices below rest on this, for
    // example 17 to 19 for the phrases and 38 for the first phrase track.
    ASSERT_EQ(list.size(), 1 + 16 + 3 + 1 + 1 + 16 + 16 + 3u);

    // 0x0013 is 19 tracks, 16 conductor tracks plus 3 phrases, and 0x01E0 is 480 ticks per quarter
    // note.
    EXPECT_EQ(list[0].body, (Bytes{0x00, 0x01, 0x00, 0x13, 0x01, 0xE0, 0x41, 0x42, 0x5F, 0x43, 0x44, 0x5F}));
    // Section 2's conductor track is named C02: and the pattern's name.
    EXPECT_EQ(Bytes(list[3].body.begin(), list[3].body.begin() + 14),
              (Bytes{0x00, 0xFF, 0x03, 0x0A, 0x43, 0x30, 0x32, 0x3A, 0x41, 0x42, 0x5F, 0x43, 0x44, 0x5F}));

    // Phrase 5 starts two blocks into the phrases (after phrase 1) and its events at its byte 26.
    Bytes bass = sequence_test_support::phraseNameEvent("005:Bass");
    sequence_test_support::append(bass, {0x05, 0x91, 0x3C, 0x64, 0x00, 0x03, 0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(list[18].body, bass);
    EXPECT_EQ(Bytes(list[17].body.begin(), list[17].body.begin() + 15),
              sequence_test_support::phraseNameEvent("001:Intro_1"));
    EXPECT_EQ(Bytes(list[19].body.begin(), list[19].body.begin() + 12),
              sequence_test_support::phraseNameEvent("009:Lead"));

    const Bytes& ptna = list[20].body;
    ASSERT_EQ(ptna.size(), 4 + 6 + 3 + 1 + 16 * 14u);
    EXPECT_EQ(ptna[13], 16);
    // A 4/4 measure is 4 * 480 = 1920 ticks, and one empty measure separates sections. Section 0
    // has two measures and ends at 3840, so section 1 starts at 3840 + 1920 = 5760 and ends one
    // measure later at 7680.
    const unsigned int spans[4][2] = {{0, 3840}, {5760, 7680}, {9600, 11520}, {13440, 15360}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(u32(ptna, 14 + 14 * k + 1), spans[k][0]) << k;
        EXPECT_EQ(u32(ptna, 14 + 14 * k + 8), spans[k][1]) << k;
    }

    EXPECT_EQ(list[21].body, sequence_test_support::trkaBody(0, 0));
    EXPECT_EQ(placement(list[22]), std::make_pair(std::string("C00:AB_CD_"), 0u));
    EXPECT_EQ(placement(list[23]), std::make_pair(std::string("C01:AB_CD_"), 5760u));
    EXPECT_EQ(list[38].body, sequence_test_support::trkaBody(1, 0));
    EXPECT_EQ(placement(list[39]), std::make_pair(std::string("005:Bass"), 0u));
    // The tick is the start of section 1, the same 5760 as in the PTNa spans.
    EXPECT_EQ(placement(list[40]), std::make_pair(std::string("001:Intro_1"), 5760u));
    EXPECT_EQ(list[43].body, sequence_test_support::trkaBody(1, 3));
    EXPECT_EQ(placement(list[44]), std::make_pair(std::string("009:Lead"), 0u));
}

TEST(PatternConvert, TempoOnlyInTheFirstSectionsConductorTrack)
{
    const struct
    {
        // The source counts tenths of a beat per minute: 1200 is 120 BPM, or 0x07A120 = 500000
        // microseconds per quarter note. Tempo 0 is expected as 0x4C4B40 = 5000000, which is 12
        // BPM, so it causes no division by zero.
        unsigned short tempo;
        Bytes event;
    } cases[] = {
        {1200, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {0, {0x00, 0xFF, 0x51, 0x03, 0x4C, 0x4B, 0x40}},
    };
    for (const auto& c : cases)
    {
        OlderPattern older;
        older.tempo = c.tempo;
        // A different meter shows that each section writes its own time signature: 0x0A is
        // expected as 2/8 with 12 clocks, against 4/4 with 24 for the default 0x1C.
        older.sections[1].meter = 0x0A;
        ContSrv::Data to;
        ASSERT_EQ(convert(older.bytes(), to), ContSrv::ContRes_Success);
        const auto list = sequence_test_support::chunks(to);
        ASSERT_GT(list.size(), 2u);
        Bytes first = sequence_test_support::phraseNameEvent("C00:PAT");
        sequence_test_support::append(first, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
        first.insert(first.end(), c.event.begin(), c.event.end());
        sequence_test_support::append(first, {0x00, 0xFF, 0x2F, 0x00});
        EXPECT_EQ(list[1].body, first) << c.tempo;
        Bytes second = sequence_test_support::phraseNameEvent("C01:PAT");
        sequence_test_support::append(
            second, {0x00, 0xFF, 0x58, 0x04, 0x02, 0x03, 0x0C, 0x08, 0x00, 0xFF, 0x2F, 0x00});
        EXPECT_EQ(list[2].body, second) << c.tempo;
    }
}

TEST(PatternConvert, SectionWithoutAMeasureLengthWritesNothing)
{
    for (const unsigned char meter : {0x1B, 0x18, 0x1D})
    {
        OlderPattern older = threePhrases();
        // Section 7 uses no phrase and comes after seven valid sections, so the meters have to be
        // checked for unused sections too, and before the first chunk is written.
        older.sections[7].meter = meter;
        ContSrv::Data to;
        EXPECT_EQ(convert(older.bytes(), to), ContSrv::ContRes_BadFileFormat) << std::hex << int(meter);
        EXPECT_EQ(to.payloadSize(), 0u);
    }
}

TEST(PatternConvert, PayloadShorterThanItsStructureIsRefusedBeforeAnythingIsWritten)
{
    // The last 32 bytes of the last section record are not read.
    const Bytes whole = threePhrases().bytes();
    // The cuts fall in the header, the block table, the phrase area and the last section record.
    // With 33 bytes removed, that record loses just the phrase number of its last track, the final
    // byte that is read.
    for (const std::size_t size : {std::size_t{0}, std::size_t{0x25}, std::size_t{0x100}, std::size_t{0x280},
                                   std::size_t{0x300}, whole.size() - 66, whole.size() - 33})
    {
        ContSrv::Data to;
        const unsigned int result = convert(Bytes(whole.begin(), whole.begin() + size), to);
        // Either code is accepted, because a cut may be noticed while moving to an offset or while
        // reading from it.
        EXPECT_TRUE(result == ContSrv::ContRes_ReadError || result == ContSrv::ContRes_SeekError)
            << size << ": " << std::hex << result;
        EXPECT_EQ(to.payloadSize(), 0u) << size;
    }
}

} // namespace pattern_convert_test
