// Older-family user arpeggios into this model's arpeggio content.
#include <gtest/gtest.h>

#include <array>

#include "SequenceTestSupport.h"
#include "contsrv/Result.h"
#include "convert/SequenceConverter.h"

namespace arpeggio_convert_test
{

using ContSrv::SequenceConverter;
using sequence_test_support::Bytes;

namespace
{

// Builds older-family arpeggio bytes, runs them through the converter and checks the chunks that
// come out. A default OlderArpeggio has a valid header but no track data. Each test changes header
// bytes or fills tracks, bytes() serializes the result, and convert() feeds it to the converter.
// The chunk list is then compared by id before single bodies are indexed, because the number of
// ATrk and PHRa chunks follows the number of non-empty tracks.
struct OlderArpeggio
{
    Bytes header = Bytes(53, 0x00);
    std::array<Bytes, 4> tracks;
    // Kept apart from header.size() so that a test can write a false size word while 53 header
    // bytes still follow it.
    unsigned int headerSize = 53;

    OlderArpeggio()
    {
        const unsigned char name[8] = {'A', 'B', '/', 'C', ':', ' ', ' ', ' '};
        // The name fills bytes 3 to 10, ending just before the meter byte. Its slash, colon and
        // trailing spaces exercise name cleaning: "AB/C:" padded to eight characters comes out as
        // "AB_C_".
        std::copy(name, name + 8, header.begin() + 3);
        header[11] = 0x1A; // 4/8
        header[12] = 1;    // two measures
        header[0x0D] = 2;  // search mode of track 0
        // Stored as one less than the measure count, so 0 stands for one measure.
        header[0x12] = 3;
        header[0x34] = 4;
        // Two parallel lists, from 0x13 and from 0x23, come out interleaved as 30 40 31 41. The
        // 0xFF in the first list ends both after two entries.
        header[0x13] = 0x30, header[0x14] = 0x31, header[0x15] = 0xFF;
        header[0x23] = 0x40, header[0x24] = 0x41;
        header[0x33] = 0x02;
    }

    Bytes bytes() const
    {
        Bytes b;
        sequence_test_support::append32(b, headerSize);
        b.insert(b.end(), header.begin(), header.end());
        // All four size words are written even for empty tracks: an empty one is four zero bytes,
        // which keeps the later tracks at their places.
        for (const Bytes& track : tracks)
        {
            sequence_test_support::append32(b, static_cast<unsigned int>(track.size()));
            b.insert(b.end(), track.begin(), track.end());
        }
        return b;
    }
};

unsigned int convert(const Bytes& bytes, ContSrv::Data& to)
{
    auto from = sequence_test_support::source(bytes);
    return SequenceConverter::convertArpeggioForBrindle(*from, to);
}

} // namespace

TEST(ArpeggioConvert, TwoTracksBecomeAPhraseOfTwoArpeggioTracks)
{
    OlderArpeggio older;
    // 0x85 becomes a delta of 5 ticks, the low bits of 0xC3 return as the 3 after the velocity,
    // and 0xF2 becomes the end event FF 2F 00. The two padding bytes must leave no trace in the
    // output.
    older.tracks[0] = {0x85, 0xC3, 0x3C, 0x64, 0xF2, 0x00, 0x00}; // padded after its end
    // Tracks 1 and 3 stay empty, so this one is second in the output but keeps its source number,
    // as in the phrase name "A02:AB_C_".
    older.tracks[2] = {0x81, 0xF2};
    ContSrv::Data to;
    ASSERT_EQ(convert(older.bytes(), to), ContSrv::ContRes_Success);
    const auto list = sequence_test_support::chunks(to);
    ASSERT_EQ(sequence_test_support::ids(list), "PHhd ATrk ATrk ARPa TRKa PHRa PHRa ");

    // The words are 1, the track count 2 and 0x01E0, which is 480 ticks per quarter note.
    EXPECT_EQ(list[0].body, (Bytes{0x00, 0x01, 0x00, 0x02, 0x01, 0xE0, 'A', 'B', '_', 'C', '_'}));
    Bytes track0{0x00, 0x00, 0x00, 0x1F, // header size 27 + 2 * 2
                 0x00, 0x07, 0x01, 0x80, 0x06, 0xFF, 0x00, 0xFF, 0x0F, 0xFF, 0x07, 0xFF, 0xFF, 0xFF, 0xFF,
                 0x00, 0x00, 0x03, 0x00, 0x00, 0x06, 0x00, 0x7F, 0x00, // fixed part: x = 3 + 4,
                                                                       // search mode 2 -> 06
                 0x02, 0x02, 0x30, 0x40, 0x31, 0x41, 0x00};            // octave, two notes, end
    const Bytes name0 = sequence_test_support::phraseNameEvent("A00:AB_C_");
    track0.insert(track0.end(), name0.begin(), name0.end());
    sequence_test_support::append(track0, {0x05, 0x91, 0x3C, 0x64, 0x00, 0x03, 0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(list[1].body, track0);
    // Track 2: search mode 2 + 2 -> 09; its event track is only the end, one tick in.
    EXPECT_EQ(list[2].body[8], 0x09);
    const Bytes tail2{0x01, 0xFF, 0x2F, 0x00};
    EXPECT_TRUE(std::equal(tail2.begin(), tail2.end(), list[2].body.end() - 4));

    // Starts with the name's length, 5, and the name, so later offsets depend on the name. Bytes
    // 21 to 24 hold the length 0x780 = 1920 ticks, and bytes 27 to 30 the time signature.
    EXPECT_EQ(list[3].body, (Bytes{0x00, 0x00, 0x00, 0x05, 'A',  'B',  '_',  'C',  '_',  0x00, 0x00, 0x00,
                                   0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xE0, 0x01, 0x00, 0x00, 0x07,
                                   0x80, 0x01, 0xE0, 0x04, 0x03, 0x0C, 0x08, 0xFF, 0xFF, 0xFF, 0x03, 0x00}));
    EXPECT_EQ(list[4].body, sequence_test_support::trkaBody(3, 0));
    EXPECT_EQ(list[5].body, sequence_test_support::phraBody("A00:AB_C_", 0));
    EXPECT_EQ(list[6].body, sequence_test_support::phraBody("A02:AB_C_", 0));
}

TEST(ArpeggioConvert, TrackAssignmentAndTheLastCountedTrack)
{
    // Only flag 1 gives the tracks separate numbers, 1 and 2; flag 2 must act like 0. With flag 1,
    // just the last converted track carries 0x80 in the second byte, while otherwise both do.
    const struct
    {
        unsigned char flag;
        unsigned char track0[2];
        unsigned char track1[2];
    } cases[] = {
        {1, {1, 1}, {2, 0x80}},
        {0, {1, 0x80}, {1, 0x80}},
        {2, {1, 0x80}, {1, 0x80}},
    };
    for (const auto& c : cases)
    {
        OlderArpeggio older;
        older.header[17] = c.flag;
        older.tracks[0] = {0xF2};
        older.tracks[1] = {0xF2};
        ContSrv::Data to;
        ASSERT_EQ(convert(older.bytes(), to), ContSrv::ContRes_Success);
        const auto list = sequence_test_support::chunks(to);
        ASSERT_EQ(sequence_test_support::ids(list), "PHhd ATrk ATrk ARPa TRKa PHRa PHRa ");
        EXPECT_EQ(list[1].body[6], c.track0[0]) << int(c.flag);
        EXPECT_EQ(list[1].body[7], c.track0[1]) << int(c.flag);
        EXPECT_EQ(list[2].body[6], c.track1[0]) << int(c.flag);
        EXPECT_EQ(list[2].body[7], c.track1[1]) << int(c.flag);
    }
}

TEST(ArpeggioConvert, MeterAndLength)
{
    // The meter byte holds the numerator minus one above a three-bit denominator code. 0x1A is 3
    // and 2, giving 4/8; 0x09 is 1 and 1, giving 2/16. The second time signature byte is the
    // denominator's power of two, and lengths count 480 ticks per quarter note.
    const struct
    {
        unsigned char meter;
        unsigned char measures;
        Bytes timeSignature;
        unsigned int length;
    } cases[] = {
        {0x1A, 1, {4, 3, 12, 8}, 1920}, // 4/8, two measures of 4 x 240
        {0x1C, 0, {4, 2, 24, 8}, 1920}, // 4/4, one measure
        {0x09, 3, {2, 4, 6, 8}, 960},   // 2/16, four measures of 2 x 120
    };
    for (const auto& c : cases)
    {
        OlderArpeggio older;
        older.header[11] = c.meter;
        older.header[12] = c.measures;
        // A single track is enough for a conversion, and using the last one shows that the empty
        // tracks before it are skipped. It also puts ARPa at index 2.
        older.tracks[3] = {0xF2};
        ContSrv::Data to;
        ASSERT_EQ(convert(older.bytes(), to), ContSrv::ContRes_Success);
        const auto list = sequence_test_support::chunks(to);
        ASSERT_EQ(sequence_test_support::ids(list), "PHhd ATrk ARPa TRKa PHRa ");
        const Bytes& arpa = list[2].body;
        EXPECT_EQ(Bytes(arpa.begin() + 27, arpa.begin() + 31), c.timeSignature) << std::hex << int(c.meter);
        // Offsets 21 and 27 hold only because every case keeps the five-character name "AB_C_".
        const unsigned int length = (arpa[21] << 24) | (arpa[22] << 16) | (arpa[23] << 8) | arpa[24];
        EXPECT_EQ(length, c.length) << std::hex << int(c.meter);
    }
}

TEST(ArpeggioConvert, RefusedSourcesWriteNothing)
{
    OlderArpeggio good;
    // The variants copied from this one each spoil a single thing, so the expected result can be
    // tied to that change.
    good.tracks[1] = {0x85, 0xF2};
    const Bytes whole = good.bytes();

    OlderArpeggio empty;
    OlderArpeggio headerSize52 = good;
    headerSize52.headerSize = 52;
    OlderArpeggio headerSize0 = good;
    headerSize0.headerSize = 0;
    OlderArpeggio noDenominator = good;
    noDenominator.header[11] = 0x1B;
    OlderArpeggio codeZero = good;
    codeZero.header[11] = 0x18;
    Bytes sizePastTheEnd = whole;
    // The index skips the header's size word, the header and track 0's size word, then lands on
    // the low byte of track 1's big-endian size. Only two bytes of that track are really there.
    sizePastTheEnd[4 + 53 + 4 + 3] = 0x40; // track 1 claims 64 bytes

    // The result codes tell the failures apart: values that were read but are not accepted give
    // BadFileFormat, data ending inside the header or a size word gives ReadError, and a track
    // size beyond the data gives SeekError. The cut for the third track size leaves two of its
    // four bytes.
    const struct
    {
        const char* name;
        Bytes bytes;
        unsigned int result;
    } cases[] = {
        {"four empty tracks", empty.bytes(), ContSrv::ContRes_BadFileFormat},
        {"header size 52", headerSize52.bytes(), ContSrv::ContRes_BadFileFormat},
        {"header size 0", headerSize0.bytes(), ContSrv::ContRes_BadFileFormat},
        {"meter code 3", noDenominator.bytes(), ContSrv::ContRes_BadFileFormat},
        {"meter code 0", codeZero.bytes(), ContSrv::ContRes_BadFileFormat},
        {"no header size", Bytes(whole.begin(), whole.begin() + 3), ContSrv::ContRes_ReadError},
        {"short header", Bytes(whole.begin(), whole.begin() + 40), ContSrv::ContRes_ReadError},
        {"no third track size", Bytes(whole.begin(), whole.begin() + 4 + 53 + 4 + 4 + 2 + 2),
         ContSrv::ContRes_ReadError},
        {"track past the end", sizePastTheEnd, ContSrv::ContRes_SeekError},
        {"empty", {}, ContSrv::ContRes_ReadError},
    };
    for (const auto& c : cases)
    {
        ContSrv::Data to;
        EXPECT_EQ(convert(c.bytes, to), c.result) << c.name;
        // Holds for late failures too: a bad size after the header and earlier tracks were read
        // must still leave the target empty.
        EXPECT_EQ(to.payloadSize(), 0u) << c.name;
    }
}

TEST(ArpeggioConvert, SearchModeBeyondTheTableIsZero)
{
    OlderArpeggio older;
    // The track number is added to this byte before the table lookup, so tracks 0, 1 and 2 look up
    // 30, 31 and 32. That covers both sides of the end of a 32-entry table.
    older.header[0x0D] = 30;
    older.tracks[0] = {0xF2};
    older.tracks[1] = {0xF2};
    older.tracks[2] = {0xF2};
    ContSrv::Data to;
    ASSERT_EQ(convert(older.bytes(), to), ContSrv::ContRes_Success);
    const auto list = sequence_test_support::chunks(to);
    ASSERT_EQ(sequence_test_support::ids(list), "PHhd ATrk ATrk ATrk ARPa TRKa PHRa PHRa PHRa ");
    EXPECT_EQ(list[1].body[8], 0x00); // 30: one of the table's closing zeros
    EXPECT_EQ(list[2].body[8], 0x00); // 31
    EXPECT_EQ(list[3].body[8], 0x00); // 32: past the table
}

} // namespace arpeggio_convert_test
