// Older-family songs into this model's song content.
#include <gtest/gtest.h>

#include <array>

#include "SequenceTestSupport.h"
#include "contsrv/Result.h"
#include "convert/SequenceConverter.h"

namespace song_convert_test
{

using ContSrv::SequenceConverter;
using sequence_test_support::Bytes;

namespace
{

// Pads a stream to whole 128-byte blocks.
Bytes blocks(Bytes stream)
{
    // Rounds up to a multiple of 128: 131 bytes become 256, 128 stay 128, and an empty stream
    // stays empty.
    stream.resize((stream.size() + 127) / 128 * 128, 0x00);
    return stream;
}

// Builds a song source from its parts. A test sets the streams and leaves the block counts to
// bytes(). Streams bring their own end status 0xF2, since the padding adds nothing but zeros.
struct OlderSong
{
    Bytes name{'S', 'O', 'N', 'G', ' ', ' ', ' ', ' ', ' ', ' '};
    std::array<Bytes, 16> tracks; // empty: absent
    Bytes tempoTrack;
    Bytes meterTrack;
    unsigned short tempo = 1200;

    // The header's counts are in blocks, not bytes, and stand in the order tempo, meter, tracks,
    // while the blocks themselves go tracks, tempo, meter. The layout built here holds no offsets,
    // so the counts and this order are what locate a stream.
    Bytes bytes() const
    {
        Bytes b(0x80, 0x00);
        std::copy(name.begin(), name.end(), b.begin() + 0x20);
        const Bytes tempoBlocks = tempoTrack.empty() ? Bytes{} : blocks(tempoTrack);
        const Bytes meterBlocks = meterTrack.empty() ? Bytes{} : blocks(meterTrack);
        sequence_test_support::put16(b, 0x56, static_cast<unsigned int>(tempoBlocks.size() / 128));
        sequence_test_support::put16(b, 0x58, static_cast<unsigned int>(meterBlocks.size() / 128));
        for (unsigned int i = 0; i < 16; ++i)
        {
            // An absent track keeps the count 0 of the zeroed header and adds no block.
            if (tracks[i].empty())
                continue;
            const Bytes padded = blocks(tracks[i]);
            sequence_test_support::put16(b, 0x5C + 2 * i, static_cast<unsigned int>(padded.size() / 128));
            b.insert(b.end(), padded.begin(), padded.end());
        }
        b.insert(b.end(), tempoBlocks.begin(), tempoBlocks.end());
        b.insert(b.end(), meterBlocks.begin(), meterBlocks.end());
        const std::size_t end = b.size();
        // The closing 0x34 bytes hold the song's tempo at 0x30 and one more 16-bit value at 0x32.
        b.resize(end + 0x34, 0x00);
        sequence_test_support::put16(b, end + 0x30, tempo);
        sequence_test_support::put16(b, end + 0x32, 0x7F7F);
        return b;
    }
};

unsigned int convert(const Bytes& bytes, ContSrv::Data& to)
{
    auto from = sequence_test_support::source(bytes);
    return SequenceConverter::convertSongForBrindle(*from, to);
}

} // namespace

TEST(SongConvert, PresentTracksBecomeNoteTracksAtTickZero)
{
    OlderSong older;
    // With the end status the stream has 131 bytes and needs a second block, so it has to be read
    // on past the first 128.
    older.tracks[0] = Bytes(130, 0x81); // two blocks of steps
    older.tracks[0].push_back(0xF2);
    older.tracks[3] = {0x85, 0xC3, 0x3C, 0x64, 0xF2};
    ContSrv::Data to;
    ASSERT_EQ(convert(older.bytes(), to), ContSrv::ContRes_Success);
    const auto list = sequence_test_support::chunks(to);
    std::string expected = "PHhd CTrk NTrk NTrk SNGa TRKa PHRa ";
    for (int n = 0; n < 16; ++n)
        expected += n == 0 || n == 3 ? "TRKa PHRa " : "TRKa ";
    ASSERT_EQ(sequence_test_support::ids(list), expected);

    // The count 3 is the conductor track plus two note tracks, not the 16 track entries.
    EXPECT_EQ(list[0].body, (Bytes{0x00, 0x01, 0x00, 0x03, 0x01, 0xE0, 'S', 'O', 'N', 'G'}));
    Bytes track0 = sequence_test_support::phraseNameEvent("000:");
    // 130 = 1 x 128 + 2, hence the delta 0x81 0x02 ahead of the end event.
    sequence_test_support::append(track0, {0x81, 0x02, 0xFF, 0x2F, 0x00}); // 130 ticks
    EXPECT_EQ(list[2].body, track0);
    Bytes track3 = sequence_test_support::phraseNameEvent("003:");
    sequence_test_support::append(track3, {0x05, 0x91, 0x3C, 0x64, 0x00, 0x03, 0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(list[3].body, track3);
    EXPECT_EQ(list[4].body, (Bytes{0x00, 0x00, 0x00, 0x04, 'S', 'O', 'N', 'G', 0x00, 0x00, 0x00}));
    EXPECT_EQ(list[5].body, sequence_test_support::trkaBody(0, 0));
    EXPECT_EQ(list[6].body, sequence_test_support::phraBody("C00:SONG", 0));
    EXPECT_EQ(list[7].body, sequence_test_support::trkaBody(1, 0));
    EXPECT_EQ(list[8].body, sequence_test_support::phraBody("000:", 0));
    // Tracks 1 and 2 have an entry without a phrase, at 9 and 10, which puts the pair of track 3
    // at 11 and 12.
    EXPECT_EQ(list[11].body, sequence_test_support::trkaBody(1, 3));
    EXPECT_EQ(list[12].body, sequence_test_support::phraBody("003:", 0));
}

TEST(SongConvert, ConductorTrackFromTheTempoAndMeterTracks)
{
    const Bytes meter44{0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};
    // A delta counts from the previous event, whichever track that came from. With both tracks,
    // the tempo at tick 3 leaves 960 - 3 = 957 = 7 x 128 + 61 before the meter, so 0x87 0x3D. With
    // the long steps, 1920 - 133 = 1787 = 13 x 128 + 123 gives 0x8D 0x7B. At tick 0 the meter
    // stands ahead of the tempo.
    const struct
    {
        const char* name;
        unsigned short tempo;
        Bytes tempoTrack;
        Bytes meterTrack;
        Bytes events; // after the phrase name
    } cases[] = {
        {"no tracks",
         1200,
         {},
         {},
         {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00,
          0xFF, 0x2F, 0x00}},
        {"tempo 0 writes no tempo",
         0,
         {},
         {},
         {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00}},
        // 9 x 128 + 96 = 1248: 480769 us replaces the song's tempo.
        {"tempo track",
         1200,
         {0xF5, 0x60, 0x09, 0xF2},
         {},
         {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0x56, 0x01, 0x00,
          0xFF, 0x2F, 0x00}},
        // 2/8 replaces 4/4 at 0; two measures of 480 later 4/4 at 960.
        {"meter track",
         1200,
         {},
         {0xF7, 0x0A, 0xC0, 0x02, 0xF7, 0x1C, 0xF2},
         {0x00, 0xFF, 0x58, 0x04, 0x02, 0x03, 0x0C, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
          0x20, 0x87, 0x40, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00}},
        // Tempo 1280 at tick 3 (468750 us) between them; F0 skips a byte.
        {"both tracks",
         1200,
         {0x83, 0xF0, 0x55, 0xF5, 0x00, 0x0A, 0xF2},
         {0xF7, 0x0A, 0xC0, 0x02, 0xF7, 0x1C, 0xF2},
         {0x00, 0xFF, 0x58, 0x04, 0x02, 0x03, 0x0C, 0x08, 0x00, 0xFF, 0x51, 0x03,
          0x07, 0xA1, 0x20, 0x03, 0xFF, 0x51, 0x03, 0x07, 0x27, 0x0E, 0x87, 0x3D,
          0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00}},
        // A long step of (1 << 7) + 5 = 133 ticks; the meter track counts measures of 4/4 (1920) before any
        // F7.
        {"long steps",
         1200,
         {0xA1, 0x05, 0xF5, 0x00, 0x0A, 0xF2},
         {0xC0, 0x01, 0xF7, 0x0A, 0xF2},
         {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03,
          0x07, 0xA1, 0x20, 0x81, 0x05, 0xFF, 0x51, 0x03, 0x07, 0x27, 0x0E, 0x8D,
          0x7B, 0xFF, 0x58, 0x04, 0x02, 0x03, 0x0C, 0x08, 0x00, 0xFF, 0x2F, 0x00}},
    };
    for (const auto& c : cases)
    {
        OlderSong older;
        older.tempo = c.tempo;
        older.tempoTrack = c.tempoTrack;
        older.meterTrack = c.meterTrack;
        // The end status alone makes track 1 present without adding events to it; the checks look
        // at the CTrk chunk.
        older.tracks[1] = {0xF2};
        ContSrv::Data to;
        ASSERT_EQ(convert(older.bytes(), to), ContSrv::ContRes_Success) << c.name;
        const auto list = sequence_test_support::chunks(to);
        ASSERT_GT(list.size(), 1u);
        ASSERT_EQ(list[1].id, "CTrk");
        Bytes expected = sequence_test_support::phraseNameEvent("C00:SONG");
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(list[1].body, expected) << c.name;
    }
}

// The two meter codes are ones for which writeMeterData falls back to quarters. In a song's meter
// track they are refused instead. A status that fits one of the two tracks is an error in the
// other.
TEST(SongConvert, BadTempoOrMeterTrackIsABadFormat)
{
    const struct
    {
        const char* name;
        Bytes tempoTrack;
        Bytes meterTrack;
    } cases[] = {
        {"note in the tempo track", {0xC3, 0x3C, 0x64, 0xF2}, {}},
        {"meter status in the tempo track", {0xF7, 0x1C, 0xF2}, {}},
        {"tempo status in the meter track", {}, {0xF5, 0x00, 0x0A, 0xF2}},
        {"meter code 3", {}, {0xF7, 0x1B, 0xF2}},
        {"meter code 0", {}, {0xF7, 0x18, 0xF2}},
    };
    for (const auto& c : cases)
    {
        OlderSong older;
        older.tempoTrack = c.tempoTrack;
        older.meterTrack = c.meterTrack;
        ContSrv::Data to;
        EXPECT_EQ(convert(older.bytes(), to), ContSrv::ContRes_BadFileFormat) << c.name;
    }
}

TEST(SongConvert, PayloadShorterThanItsStructureIsRefusedBeforeAnythingIsWritten)
{
    OlderSong older;
    older.tracks[2] = {0x85, 0xF2};
    older.tempoTrack = {0xF5, 0x60, 0x09, 0xF2};
    const Bytes whole = older.bytes();
    // The cuts fall inside the name (0x25), before the meter track's count (0x58), among the track
    // counts (0x70), behind the header (0x80), before the song's tempo (size - 4) and between its
    // two bytes (size - 3).
    for (const std::size_t size : {std::size_t{0}, std::size_t{0x25}, std::size_t{0x58}, std::size_t{0x70},
                                   std::size_t{0x80}, whole.size() - 4, whole.size() - 3})
    {
        ContSrv::Data to;
        const unsigned int result = convert(Bytes(whole.begin(), whole.begin() + size), to);
        EXPECT_TRUE(result == ContSrv::ContRes_ReadError || result == ContSrv::ContRes_SeekError)
            << size << ": " << std::hex << result;
        // The empty target shows that the length is checked ahead of the first write, so a refused
        // song leaves no partial content behind.
        EXPECT_EQ(to.payloadSize(), 0u) << size;
    }
}

} // namespace song_convert_test
