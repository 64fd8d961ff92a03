// The chunk writers and event writers of this model's sequence content.
#include <gtest/gtest.h>

#include "SequenceTestSupport.h"
#include "contsrv/Result.h"
#include "convert/SequenceConverter.h"

namespace sequence_chunks_test
{

using ContSrv::SequenceConverter;
using sequence_test_support::Bytes;
using sequence_test_support::payload;

namespace
{

// One meter code with the time signature event and the measure length expected for it. The event
// bytes leave out the delta, which the test puts in front.
struct MeterCase
{
    unsigned char meter;
    Bytes event;
    unsigned int measure;
};

// In these rows the bits above the low three hold the numerator minus one, and the low three pick
// the denominator: 4 gives quarters, 2 eighths, 1 sixteenths. 0x39 splits into 7 and 1, so 8/16,
// and its measure is 8 x 120 = 960 ticks at 480 a quarter. The fifth event byte is the denominator
// as a power of two, the sixth the MIDI clocks in one such note: 24 for a quarter, 6 for a
// sixteenth.
const MeterCase kMeterCases[] = {
    {0x1C, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}, 1920}, // 4/4
    {0x0A, {0xFF, 0x58, 0x04, 0x02, 0x03, 0x0C, 0x08}, 480},  // 2/8
    {0x39, {0xFF, 0x58, 0x04, 0x08, 0x04, 0x06, 0x08}, 960},  // 8/16
    {0x04, {0xFF, 0x58, 0x04, 0x01, 0x02, 0x18, 0x08}, 480},  // 1/4
    {0x7C, {0xFF, 0x58, 0x04, 0x10, 0x02, 0x18, 0x08}, 7680}, // 16/4
    // Codes without a denominator: no measure; the event falls back to quarters.
    {0x1B, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}, 0},
    {0x18, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}, 0},
};

} // namespace

TEST(SequenceEvents, MeterEventAndMeasureLength)
{
    for (const MeterCase& c : kMeterCases)
    {
        ContSrv::Data to;
        unsigned int last = 0;
        ASSERT_EQ(SequenceConverter::writeMeterData(to, c.meter, 0, last), ContSrv::ContRes_Success);
        Bytes expected{0x00};
        expected.insert(expected.end(), c.event.begin(), c.event.end());
        EXPECT_EQ(payload(to), expected) << std::hex << int(c.meter);
        EXPECT_EQ(SequenceConverter::getOneMeasure(c.meter), c.measure) << std::hex << int(c.meter);
    }
}

// The tempo counts tenths of a beat per minute, so the event holds 600000000 / tempo: 600000000 /
// 1248 = 480769 with the fraction dropped. Zero is taken as 120 of these tenths, which is 12 beats
// per minute and not 120. A result above 0xFFFFFF is held at that limit, as the event has three
// data bytes.
TEST(SequenceEvents, TempoEventInMicrosecondsPerQuarter)
{
    const struct
    {
        unsigned int tempo;
        Bytes bytes;
    } cases[] = {
        {0, {0x4C, 0x4B, 0x40}},    // counts as 120: 5000000
        {1200, {0x07, 0xA1, 0x20}}, // 500000
        {1248, {0x07, 0x56, 0x01}}, // 480769
        {30, {0xFF, 0xFF, 0xFF}},   // 20000000 is more than 24 bits hold
    };
    for (const auto& c : cases)
    {
        ContSrv::Data to;
        unsigned int last = 0;
        ASSERT_EQ(SequenceConverter::writeTempoData(to, c.tempo, 0, last), ContSrv::ContRes_Success);
        EXPECT_EQ(payload(to), (Bytes{0x00, 0xFF, 0x51, 0x03, c.bytes[0], c.bytes[1], c.bytes[2]}))
            << c.tempo;
    }
}

TEST(SequenceEvents, DeltaCountsFromTheLastWrittenTick)
{
    ContSrv::Data to;
    unsigned int last = 0;
    ASSERT_EQ(SequenceConverter::writePhraseName(to, "000:", 0, last), ContSrv::ContRes_Success);
    // As a variable-length number 960 = 7 x 128 + 64 takes two bytes, 0x87 0x40. The writer also
    // moves last on to 960, so a following event would count from there.
    ASSERT_EQ(SequenceConverter::writeEotData(to, 960, last), ContSrv::ContRes_Success);
    EXPECT_EQ(last, 960u);
    EXPECT_EQ(payload(to), (Bytes{0x00, 0xFF, 0x03, 0x04, '0', '0', '0', ':', 0x87, 0x40, 0xFF, 0x2F, 0x00}));
}

TEST(SequenceChunks, PhraseEntry)
{
    ContSrv::Data to;
    ASSERT_EQ(SequenceConverter::writePHRaChunk(to, "001:", 1920), ContSrv::ContRes_Success);
    // The size 0x13 = 19 covers four zero bytes, four of name length, four of name, one byte 0x01,
    // the tick 1920 = 0x0780 in four bytes and 480 = 0x01E0 in two.
    EXPECT_EQ(payload(to),
              (Bytes{'P',  'H',  'R',  'a',  0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x04, 0x30, 0x30, 0x31, 0x3A, 0x01, 0x00, 0x00, 0x07, 0x80, 0x01, 0xE0}));
}

TEST(SequenceChunks, HeaderAndTrackEntry)
{
    ContSrv::Data to;
    ASSERT_EQ(SequenceConverter::writePHhdChunk(to, "AB", 19), ContSrv::ContRes_Success);
    ASSERT_EQ(SequenceConverter::writeTRKaChunk(to, 3, 7), ContSrv::ContRes_Success);
    // The header stores its name without a length, so the name's size follows from the chunk size:
    // 8 - 6 = 2 characters.
    EXPECT_EQ(payload(to),
              (Bytes{'P',  'H',  'h',  'd',  0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x00, 0x13, 0x01, 0xE0,
                     'A',  'B',  'T',  'R',  'K',  'a',  0x00, 0x00, 0x00, 0x10, 0x03, 0x01, 0x01, 0x07,
                     0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00, 0x64, 0x00, 0x64, 0x64, 0x00}));
}

TEST(SequenceChunks, PatternSongAndArpeggioDescriptions)
{
    SequenceConverter::_pattern_info_t pattern;
    pattern.name = "P";
    // The gap between 3840 and 5760 shows that a start is stored as given and not taken from the
    // previous end. The section names do not appear in the PTNa body.
    pattern.sections = {{0, 3840, "C00:P"}, {5760, 7680, "C01:P"}};
    SequenceConverter::_song_info_t song;
    song.name = "SG";
    SequenceConverter::_arpeggio_info_t arpeggio;
    arpeggio.name = "A";
    arpeggio.length = 1920;
    const unsigned char meter[4] = {4, 3, 12, 8};
    std::copy(meter, meter + 4, arpeggio.meter);

    ContSrv::Data to;
    ASSERT_EQ(SequenceConverter::writePTNaChunk(to, pattern), ContSrv::ContRes_Success);
    ASSERT_EQ(SequenceConverter::writeSNGaChunk(to, song), ContSrv::ContRes_Success);
    ASSERT_EQ(SequenceConverter::writeARPaChunk(to, arpeggio), ContSrv::ContRes_Success);
    const auto list = sequence_test_support::chunks(to);
    ASSERT_EQ(sequence_test_support::ids(list), "PTNa SNGa ARPa ");
    EXPECT_EQ(list[0].body, (Bytes{0x00, 0x00, 0x00, 0x01, 'P',  0x00, 0x00, 0x00, 0x02, // name, count 2
                                   0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xE0,             // start 0
                                   0x01, 0x00, 0x00, 0x0F, 0x00, 0x01, 0xE0,             // end 3840
                                   0x01, 0x00, 0x00, 0x16, 0x80, 0x01, 0xE0,             // start 5760
                                   0x01, 0x00, 0x00, 0x1E, 0x00, 0x01, 0xE0}));          // end 7680
    EXPECT_EQ(list[1].body, (Bytes{0x00, 0x00, 0x00, 0x02, 'S', 'G', 0x00, 0x00, 0x00}));
    EXPECT_EQ(list[2].body, (Bytes{0x00, 0x00, 0x00, 0x01, 'A',  0x00, 0x00, 0x00, 0x01, // name
                                   0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xE0,             // from 0
                                   0x01, 0x00, 0x00, 0x07, 0x80, 0x01, 0xE0,             // to 1920
                                   0x04, 0x03, 0x0C, 0x08, 0xFF, 0xFF, 0xFF, 0x03, 0x00}));
}

// 0x85 is a step of 5 ticks and becomes the delta 0x05 before the note. The low 3 of 0xC3 comes
// back in the 0x03 behind the note bytes.
TEST(SequenceChunks, NoteTrackOfAPhrase)
{
    auto from = sequence_test_support::source({0x85, 0xC3, 0x3C, 0x64, 0xF2});
    ContSrv::Data to;
    unsigned int end = 0;
    ASSERT_EQ(SequenceConverter::writeNTrkChunk(*from, to, "005:Bass", &end), ContSrv::ContRes_Success);
    // The end tick counts steps, not note lengths: the note starts at 5 and the end stays at 5.
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(payload(to),
              (Bytes{'N', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x16, 0x00, 0xFF, 0x03, 0x08, '0',  '0',  '5',
                     ':', 'B', 'a', 's', 's',  0x05, 0x91, 0x3C, 0x64, 0x00, 0x03, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST(SequenceChunks, ATargetThatRefusesWritesGivesWriteError)
{
    ContSrv::Data to(ContSrv::OpenMode_Read, 0);
    EXPECT_EQ(SequenceConverter::writePHhdChunk(to, "AB", 1), ContSrv::ContRes_WriteError);
    EXPECT_EQ(SequenceConverter::writePHRaChunk(to, "AB", 1), ContSrv::ContRes_WriteError);
    EXPECT_EQ(SequenceConverter::writeTRKaChunk(to, 1, 1), ContSrv::ContRes_WriteError);
    unsigned int last = 0;
    EXPECT_EQ(SequenceConverter::writeTempoData(to, 0, 5, last), ContSrv::ContRes_WriteError);
    // A failed write has to leave last alone. Had it moved to 5, the delta of a later event would
    // come out 5 ticks short.
    EXPECT_EQ(last, 0u);
}

TEST(SequenceChunks, ChunkSizeOfAPositionPastTheEndIsASeekError)
{
    ContSrv::Data to;
    const unsigned char bytes[4] = {1, 2, 3, 4};
    ASSERT_EQ(to.write(bytes, 4), 4u);
    EXPECT_EQ(SequenceConverter::writeChunkSize(to, 8), ContSrv::ContRes_SeekError);
    // The size counts the bytes behind its own four-byte field. With a payload of four bytes and
    // the field at 0 that is 4 - 0 - 4 = 0, which overwrites 1, 2, 3, 4.
    EXPECT_EQ(SequenceConverter::writeChunkSize(to, 0), ContSrv::ContRes_Success);
    EXPECT_EQ(payload(to), (Bytes{0, 0, 0, 0}));
}

// The text stops at the first zero byte, a slash or colon becomes an underscore, trailing spaces
// go, and leading or inner spaces stay. Blanks alone give an empty name.
TEST(SequenceNames, OlderNameRule)
{
    const struct
    {
        Bytes bytes;
        std::string name;
    } cases[] = {
        {{0x41, 0x42, 0x2F, 0x43, 0x44, 0x3A, 0x20, 0x20, 0x20, 0x20}, "AB_CD_"},
        {{'B', 'a', 's', 's', ' ', ' ', ' ', ' '}, "Bass"},
        {{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, ""},
        {{'A', 0, ' ', 0}, "A"},
        {{' ', 'A', ' ', 'B', 0, 0}, " A B"},
        {{'A', 0, 'B', ' '}, "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SequenceConverter::convertName(c.bytes.data(), static_cast<unsigned int>(c.bytes.size())),
                  c.name);
}

} // namespace sequence_chunks_test
