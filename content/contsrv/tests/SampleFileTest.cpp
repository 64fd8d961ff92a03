// Sample files: WAV and AIFF read from byte images built here, written and read back, bad input
// refused without reading outside the file, and files bound for the disk written there whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SmallAddressSpace.h"
#include "contsrv/AifFile.h"
#include "contsrv/File.h"
#include "contsrv/FileLayer.h"
#include "contsrv/GenericWaveFile.h"
#include "contsrv/Result.h"
#include "contsrv/WavFile.h"

namespace sample_file_test
{

using namespace ContSrv;

namespace
{

// Bytes of a sample file, little- or big-endian by choice.
struct Bytes
{
    // Chosen once per object and applied by n() to each number: false for WAV, true for AIFF. Tags
    // and raw bytes are not affected.
    bool big = false;
    std::vector<std::uint8_t> b;
    Bytes& tag(const char* t)
    {
        // Appends the characters without the terminating zero, so a four-letter tag takes exactly
        // four bytes.
        b.insert(b.end(), t, t + std::strlen(t));
        return *this;
    }
    Bytes& u8(std::uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return n(v, 2); }
    Bytes& u32(std::uint32_t v) { return n(v, 4); }
    // Writes the low `width` bytes of v. For 0x0102 and width 2, big-endian shifts by 8 then 0 and
    // stores 01 02; little-endian shifts by 0 then 8 and stores 02 01.
    Bytes& n(std::uint32_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? width - 1 - i : i))));
        return *this;
    }
    Bytes& raw(std::initializer_list<std::uint8_t> more)
    {
        b.insert(b.end(), more);
        return *this;
    }
    // Consecutive samples differ by 0x0101, so a lost, doubled or unswapped sample shows up: from
    // 0x0102 they run 0x0102, 0x0203, 0x0304. The cast wraps the value at 16 bits.
    Bytes& samples(std::uint32_t count, std::uint16_t first)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            u16(static_cast<std::uint16_t>(first + i * 0x0101));
        return *this;
    }
    // A chunk: identifier, the given size, body.
    Bytes& chunk(const char* id, std::uint32_t size, const Bytes& body)
    {
        // The size is written as given and not compared with the body, which lets the bad-input
        // rows claim sizes that do not fit. No pad byte follows an odd body.
        tag(id).u32(size);
        b.insert(b.end(), body.b.begin(), body.b.end());
        return *this;
    }
    Bytes& chunk(const char* id, const Bytes& body)
    {
        return chunk(id, static_cast<std::uint32_t>(body.b.size()), body);
    }
    Bytes sub() const { return Bytes{big, {}}; }
};

// The size field counts what follows it: the four bytes of "WAVE" plus the chunks, which is the
// file size minus 8.
Bytes riff(const Bytes& chunks)
{
    Bytes f{false, {}};
    f.tag("RIFF").u32(static_cast<std::uint32_t>(chunks.b.size() + 4)).tag("WAVE");
    f.b.insert(f.b.end(), chunks.b.begin(), chunks.b.end());
    return f;
}

// The big-endian counterpart of riff(), with the same rule for the size field.
Bytes form(const Bytes& chunks)
{
    Bytes f{true, {}};
    f.tag("FORM").u32(static_cast<std::uint32_t>(chunks.b.size() + 4)).tag("AIFF");
    f.b.insert(f.b.end(), chunks.b.begin(), chunks.b.end());
    return f;
}

// Yields the 16-byte format body. For stereo at 44100 Hz and 16 bits the byte rate is 44100 * 2 *
// 2 = 176400 and the frame size is 4.
Bytes fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    Bytes c{false, {}};
    c.u16(tag)
        .u16(channels)
        .u32(rate)
        .u32(rate * channels * (bits / 8))
        .u16(static_cast<std::uint16_t>(channels * bits / 8))
        .u16(bits);
    return c;
}

// Seven zero words, the loop count and one more zero word make 36 bytes. With exactly one loop a
// record of six words follows, making 60; other counts are written without records.
Bytes smplBody(std::uint32_t loops, std::uint32_t type, std::uint32_t start, std::uint32_t end)
{
    Bytes c{false, {}};
    for (int i = 0; i < 7; ++i)
        c.u32(0);
    c.u32(loops).u32(0);
    if (loops == 1)
        c.u32(0).u32(type).u32(start).u32(end).u32(0).u32(0);
    return c;
}

// A 80-bit extended rate as stored by common writers (normalised).
Bytes commBody(std::uint16_t channels, std::uint32_t frames, std::uint16_t bits,
               std::initializer_list<std::uint8_t> rate)
{
    // The rate bytes are filled with zeros to the ten of an extended value, so the body is 2 + 4 +
    // 2 + 10 = 18 bytes. For 40 0E AC 44 the exponent is 0x400E - 0x3FFF = 15, which makes the
    // leading mantissa word 0xAC44 the integer 44100.
    Bytes c{true, {}};
    c.u16(channels).u32(frames).u16(bits).raw(rate);
    for (std::size_t i = rate.size(); i < 10; ++i)
        c.u8(0);
    return c;
}

// Builds 20 bytes: eight for note, tuning, ranges and gain, then two loops of three words. The
// first loop names markers 1 and 2, the ids that markBody() hands out, so the two chunks belong
// together.
Bytes instBody(std::uint8_t base, std::int8_t detune, std::int16_t gain, std::uint16_t playMode)
{
    Bytes c{true, {}};
    c.u8(base)
        .u8(static_cast<std::uint8_t>(detune))
        .u8(36)
        .u8(96)
        .u8(1)
        .u8(120)
        .u16(static_cast<std::uint16_t>(gain));
    c.u16(playMode).u16(1).u16(2).u16(0).u16(0).u16(0);
    return c;
}

// Two markers give 2 + 2 * 16 = 34 bytes. Each has an id counted from 1, a position, and a name of
// eight letters behind its length byte.
Bytes markBody(std::uint16_t count, std::uint32_t first, std::uint32_t second)
{
    Bytes c{true, {}};
    c.u16(count);
    const std::uint32_t pos[2] = {first, second};
    for (std::uint16_t i = 0; i < count && i < 2; ++i)
    {
        c.u16(static_cast<std::uint16_t>(i + 1)).u32(pos[i]).u8(8);
        // The closing zero brings the length byte and the name from nine to ten bytes, keeping
        // each marker at an even size.
        c.raw({'l', 'o', 'o', 'p', 'm', 'a', 'r', 'k', 0});
    }
    return c;
}

// Shared fixture. Tests place byte images in the File store under /samples, open them through the
// reader classes, and compare attributes and image bytes.
class SampleFileTest : public ::testing::Test
{
protected:
    // Empties the folder after each test, so that no entry is carried over into the next one.
    void TearDown() override { File::remove("/samples/*"); }

    // Replaces an entry of the same name, which the rate test relies on when it writes one path
    // several times.
    static void put(const std::string& path, const Bytes& bytes)
    {
        File::remove(path.c_str());
        File::setFile(path.c_str(), reinterpret_cast<const char*>(bytes.b.data()), bytes.b.size());
    }
    static std::vector<std::uint8_t> stored(const std::string& path)
    {
        std::vector<std::uint8_t> out;
        EXPECT_EQ(FileLayer::standard().readFile(path.c_str(), out), ContRes_Success);
        return out;
    }
    // Reads the whole image in blocks of `block` bytes in the given order.
    static std::vector<std::uint8_t> image(GenericWaveFile& file, unsigned int block, Endian::Type order)
    {
        // Starts the image from its beginning again, so one open file can be read twice in
        // different byte orders. Without this call readImage delivers nothing.
        file.initImageReadWrite();
        std::vector<std::uint8_t> out;
        std::vector<std::uint8_t> buffer(block);
        for (;;)
        {
            // The size goes in as the buffer's capacity and comes back as the bytes delivered, so
            // it has to be set again for each call. Zero together with success marks the end of
            // the image.
            unsigned int size = block;
            EXPECT_EQ(file.readImage(buffer.data(), size, order), ContRes_Success);
            if (size == 0)
                break;
            // The last block may be shorter than the buffer, so just the delivered part is kept.
            out.insert(out.end(), buffer.begin(), buffer.begin() + size);
        }
        return out;
    }
};

// ---------------------------------------------------------------------------------------------
// Fine tune and byte order

struct CentRow
{
    const char* name;
    int cents;
    int value;
};

class FineTuneFromCent : public ::testing::TestWithParam<CentRow>
{
};

// The range -50 to 50 cents is mapped onto 32 to 95 with 64 as in tune. That is 101 inputs for 64
// values, so neighbours can share one: 0 and 1 cent both give 64. Below the range the result stays
// at 32.
TEST_P(FineTuneFromCent, MapsCentsToValue)
{
    EXPECT_EQ(FineTune::fromCent(static_cast<signed char>(GetParam().cents)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, FineTuneFromCent,
                         ::testing::Values(CentRow{"zero", 0, 64}, CentRow{"one", 1, 64},
                                           CentRow{"minusOne", -1, 63}, CentRow{"fortyNine", 49, 94},
                                           CentRow{"fifty", 50, 95}, CentRow{"belowRange", -51, 32},
                                           CentRow{"minusFifty", -50, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values below 32 or above 95 are clamped to -50 and 50 cents.
TEST(FineTune, ToCentClampsAndRoundTripsEveryValue)
{
    EXPECT_EQ(FineTune::toCent(64), 0);
    EXPECT_EQ(FineTune::toCent(0), -50);
    EXPECT_EQ(FineTune::toCent(200), 50);
    EXPECT_EQ(FineTune::toCent(63), -1);
    EXPECT_EQ(FineTune::toCent(65), 2);
    EXPECT_EQ(FineTune::toCent(94), 48);
    // Exact in this direction only. Starting from cents can lose a step: 1 cent becomes 64, and 64
    // becomes 0 cents.
    for (int v = 32; v <= 95; ++v)
        EXPECT_EQ(FineTune::fromCent(FineTune::toCent(static_cast<unsigned char>(v))), v) << v;
}

// The arguments are the element width in bytes and the number of elements. A width of 3 is refused
// with DoNothing and the bytes stay as they were.
TEST(EndianReverse, SwapsWidthsTwoAndFourAndRefusesOthers)
{
    std::uint8_t two[4] = {1, 2, 3, 4};
    EXPECT_EQ(Endian::reverse(two, 2, 2), ContRes_Success);
    EXPECT_EQ(std::vector<std::uint8_t>(two, two + 4), (std::vector<std::uint8_t>{2, 1, 4, 3}));
    std::uint8_t four[4] = {1, 2, 3, 4};
    EXPECT_EQ(Endian::reverse(four, 4, 1), ContRes_Success);
    EXPECT_EQ(std::vector<std::uint8_t>(four, four + 4), (std::vector<std::uint8_t>{4, 3, 2, 1}));
    std::uint8_t three[3] = {1, 2, 3};
    EXPECT_EQ(Endian::reverse(three, 3, 1), ContRes_DoNothing);
    EXPECT_EQ(std::vector<std::uint8_t>(three, three + 3), (std::vector<std::uint8_t>{1, 2, 3}));
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadRow
{
    // Serves as the test name suffix in both the WAV and the AIFF table, so it must be a valid
    // identifier part.
    const char* name;
    std::uint16_t channels;
    std::uint32_t frames;
    // Compared with the frame count by the reader to decide whether extra wave memory is needed.
    std::uint32_t loopEnd;
    std::uint32_t waveMemory; // image bytes, plus 6 per channel when the loop end is near the end
};

class WavRead : public SampleFileTest, public ::testing::WithParamInterface<ReadRow>
{
};

TEST_P(WavRead, AttributesImageAndWaveMemory)
{
    const ReadRow& row = GetParam();
    Bytes chunks{false, {}};
    Bytes data{false, {}};
    // The count is in single samples, so stereo needs twice the number of frames.
    data.samples(row.frames * row.channels, 0x0102);
    Bytes inst{false, {}};
    inst.u8(62).u8(0xFF).u8(0xFA).u8(36).u8(96).u8(1).u8(120).u8(0); // -1 cent, -6 dB
    // The loop starts at frame 2, and its type 0 is expected back as a forward loop.
    chunks.chunk("fmt ", fmtBody(1, row.channels, 44100, 16))
        .chunk("data", data)
        .chunk("inst", inst)
        .chunk("smpl", smplBody(1, 0, 2, row.loopEnd));
    put("/samples/a.wav", riff(chunks));

    WavFile file("/samples/a.wav", OpenMode_Read, 77);
    ASSERT_EQ(file.getLastResult(), ContRes_Success);
    EXPECT_TRUE(file.isLoadableFormat());
    EXPECT_EQ(file.getRequestId(), 77u);
    EXPECT_EQ(file.getSampleBlockCount(), row.channels);
    EXPECT_EQ(file.getBitsPerSample(), 16);
    EXPECT_EQ(file.getSampleRate(), 44100u);
    EXPECT_EQ(file.getSampleLength(), row.frames);
    // Frames times channels times two bytes: stereo with 10 frames has 40.
    EXPECT_EQ(file.getImageDataSize(), row.frames * row.channels * 2);
    EXPECT_EQ(file.getWaveMemorySize(), row.waveMemory);
    EXPECT_EQ(file.getCenterNote(), 62);
    // The stored -1 cent passes through FineTune::fromCent() and arrives as 63.
    EXPECT_EQ(file.getFineTune(), 63);
    // The gain of -6 dB arrives as 119, eight steps below 127. This fits three quarters of a
    // decibel per volume step.
    EXPECT_EQ(file.getVolume(), 119);
    EXPECT_EQ(file.getNoteLow(), 36);
    EXPECT_EQ(file.getNoteHigh(), 96);
    EXPECT_EQ(file.getVelocityLow(), 1);
    EXPECT_EQ(file.getVelocityHigh(), 120);
    // The chunks built above carry neither pan nor coarse tune, so both answer with their centre
    // value of 64.
    EXPECT_EQ(file.getPan(), 64);
    EXPECT_EQ(file.getCoarseTune(), 64);
    EXPECT_EQ(file.getLoopType(), GenericWaveFile::LoopType_Forward);
    EXPECT_EQ(file.getLoopStartPoint(), 2u);
    EXPECT_EQ(file.getLoopEndPoint(), row.loopEnd);

    // Little-endian order gives the bytes as stored; big-endian swaps each sample.
    EXPECT_EQ(image(file, 6, Endian::Little), data.b);
    std::vector<std::uint8_t> swapped = data.b;
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    // A second pass over the same open file, in another block size; it works because image()
    // starts the image over.
    EXPECT_EQ(image(file, 4, Endian::Big), swapped);
}

// The extra wave memory appears when the loop end is within two frames of the length: 9 and 8 out
// of 10 qualify, 5 does not. It is three 16-bit samples per channel, so 6 bytes for mono and 12
// for stereo.
INSTANTIATE_TEST_SUITE_P(Table, WavRead,
                         ::testing::Values(ReadRow{"mono", 1, 10, 9, 20 + 6}, ReadRow{"stereo", 2, 10, 5, 40},
                                           ReadRow{"stereoLoopEndNearEnd", 2, 10, 8, 40 + 12}),
                         [](const auto& info) { return std::string(info.param.name); });

class AifRead : public SampleFileTest, public ::testing::WithParamInterface<ReadRow>
{
};

TEST_P(AifRead, AttributesImageAndWaveMemory)
{
    const ReadRow& row = GetParam();
    Bytes data{true, {}};
    // A sound chunk begins with two words, offset and block size, before the first sample. They
    // count towards the chunk size but not towards the image.
    data.u32(0).u32(0).samples(row.frames * row.channels, 0x0A0B);
    Bytes chunks{true, {}};
    // COMM, INST and MARK work together here: INST names the loop's markers by id and MARK gives
    // their positions, 3 and the row's loop end.
    chunks.chunk("COMM", commBody(row.channels, row.frames, 16, {0x40, 0x0E, 0xAC, 0x44}))
        .chunk("INST", instBody(61, 49, -6, 1))
        .chunk("MARK", markBody(2, 3, row.loopEnd))
        .chunk("SSND", data);
    put("/samples/a.aif", form(chunks));

    AifFile file("/samples/a.aif", OpenMode_Read, ProjectId_Void);
    ASSERT_EQ(file.getLastResult(), ContRes_Success);
    EXPECT_TRUE(file.isLoadableFormat());
    EXPECT_EQ(file.getSampleBlockCount(), row.channels);
    EXPECT_EQ(file.getSampleRate(), 44100u);
    EXPECT_EQ(file.getSampleLength(), row.frames);
    EXPECT_EQ(file.getWaveMemorySize(), row.waveMemory);
    EXPECT_EQ(file.getCenterNote(), 61);
    // The 49 cents of the instrument chunk become 94, as in the fine tune table above.
    EXPECT_EQ(file.getFineTune(), 94);
    EXPECT_EQ(file.getVolume(), 119);
    EXPECT_EQ(file.getVelocityLow(), 1);
    EXPECT_EQ(file.getLoopType(), GenericWaveFile::LoopType_Forward);
    EXPECT_EQ(file.getLoopStartPoint(), 3u);
    EXPECT_EQ(file.getLoopEndPoint(), row.loopEnd);

    // Skips the offset and block size words, leaving the samples as the image should deliver them.
    const std::vector<std::uint8_t> stored(data.b.begin() + 8, data.b.end());
    EXPECT_EQ(image(file, 6, Endian::Big), stored);
    std::vector<std::uint8_t> swapped = stored;
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    // A block larger than the whole image: the first call delivers everything and the second
    // reports the end with size 0.
    EXPECT_EQ(image(file, 1000, Endian::Little), swapped);
}

INSTANTIATE_TEST_SUITE_P(Table, AifRead,
                         ::testing::Values(ReadRow{"mono", 1, 10, 9, 20 + 6},
                                           ReadRow{"stereo", 2, 10, 5, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The leading bytes of an extended rate, with the integer the reader is expected to answer.
struct RateRow
{
    const char* name;
    std::initializer_list<std::uint8_t> bytes;
    std::uint32_t rate;
};

// One exponent step doubles or halves the rate: 0x400E with 0xAC44 is 44100 and 0x400D with the
// same mantissa is 22050. 0x400F with 0xBB80 stands for 96000, for which the reader answers 0.
TEST_F(SampleFileTest, AifSampleRateFromExtendedValue)
{
    const RateRow rows[] = {
        {"44100", {0x40, 0x0E, 0xAC, 0x44}, 44100},
        {"22050normalised", {0x40, 0x0D, 0xAC, 0x44}, 22050},
        {"96000", {0x40, 0x0F, 0xBB, 0x80}, 0},
    };
    for (const RateRow& row : rows)
    {
        Bytes chunks{true, {}};
        // Zero frames and no sound chunk are enough, since just the rate is examined.
        chunks.chunk("COMM", commBody(1, 0, 16, row.bytes));
        put("/samples/r.aif", form(chunks));
        AifFile file("/samples/r.aif", OpenMode_Read, 0);
        EXPECT_EQ(file.getSampleRate(), row.rate) << row.name;
    }
}

// The sample data comes before the format chunk, so the length in frames cannot be settled until
// the scan has seen both. Of the two format chunks the first one counts.
TEST_F(SampleFileTest, WavChunksInAnyOrderUnknownAndRepeatedSkipped)
{
    Bytes data{false, {}};
    data.samples(4, 0x1111);
    Bytes junk{false, {}};
    // Five bytes, so the next chunk starts at an odd offset directly behind them.
    junk.u32(0xDEADBEEF).u8(1);
    Bytes chunks{false, {}};
    chunks.chunk("LIST", junk)
        .chunk("data", data)
        .chunk("fmt ", fmtBody(1, 2, 8000, 16))
        .chunk("fmt ", fmtBody(1, 1, 22050, 16));
    put("/samples/o.wav", riff(chunks));
    WavFile file("/samples/o.wav", OpenMode_Read, 0);
    EXPECT_EQ(file.getLastResult(), ContRes_Success);
    EXPECT_TRUE(file.isLoadableFormat());
    EXPECT_EQ(file.getSampleBlockCount(), 2);
    EXPECT_EQ(file.getSampleRate(), 8000u);
    // Four samples in the data chunk, divided by the two channels of the first format chunk.
    EXPECT_EQ(file.getSampleLength(), 2u);
    // No instrument or sampler chunk: the defaults.
    EXPECT_EQ(file.getVolume(), 127);
    EXPECT_EQ(file.getCenterNote(), 60);
    EXPECT_EQ(file.getLoopType(), GenericWaveFile::LoopType_Off);
    // Without a sampler chunk the loop end defaults to the sample length.
    EXPECT_EQ(file.getLoopEndPoint(), 2u);
    EXPECT_EQ(image(file, 100, Endian::Little), data.b);
}

// ---------------------------------------------------------------------------------------------
// Bad input

struct BadRow
{
    const char* name;
    bool aif;
    // The complete byte image, header included, with whatever false sizes or cuts the case needs.
    Bytes file;
    // Kept apart from `loadable`, because a file can be scanned successfully and still be in a
    // format that is not accepted.
    bool opens; // last result Success after the scan
    bool loadable;
    std::uint32_t image; // image bytes that the file offers
};

class BadSampleFile : public SampleFileTest, public ::testing::WithParamInterface<BadRow>
{
};

// Opens each damaged file, checks how it is judged, then reads its image and counts the bytes that
// really arrive.
TEST_P(BadSampleFile, RefusedWithoutReadingPastTheEnd)
{
    const BadRow& row = GetParam();
    const std::string path = row.aif ? "/samples/bad.aif" : "/samples/bad.wav";
    put(path, row.file);
    std::unique_ptr<GenericWaveFile> file;
    if (row.aif)
        file = std::make_unique<AifFile>(path.c_str(), OpenMode_Read, 0);
    else
        file = std::make_unique<WavFile>(path.c_str(), OpenMode_Read, 0);
    // Rows state success or failure, not a particular code; the actual code is printed in
    // hexadecimal when the check fails.
    EXPECT_EQ(file->getLastResult() == ContRes_Success, row.opens) << std::hex << file->getLastResult();
    EXPECT_EQ(file->isLoadableFormat(), row.loadable);
    EXPECT_EQ(file->getImageDataSize(), row.image);
    // Whatever the file claims, the image reads stop inside its bytes: a file without the sample
    // size to cut the image into delivers nothing.
    const std::uint32_t delivered = file->getBitsPerSample() >= 8 ? row.image : 0;
    file->initImageReadWrite();
    std::vector<std::uint8_t> buffer(64);
    std::uint32_t total = 0;
    // Bounds the loop, so a reader that kept delivering bytes would fail the total below instead
    // of hanging the test.
    for (int i = 0; i < 100; ++i)
    {
        unsigned int size = static_cast<unsigned int>(buffer.size());
        // Asking for the file's own byte order means that no swapping is wanted; the byte count
        // alone matters here.
        const unsigned int result = file->readImage(buffer.data(), size, file->getEndian());
        total += size;
        // The size is added before this check, so bytes delivered along with an error result are
        // counted too.
        if (size == 0 || result != ContRes_Success)
            break;
    }
    EXPECT_EQ(total, delivered);
}

// Each chunk comes as a name, a claimed size and a body. The claim is independent of the body,
// while the outer RIFF size is computed from the bytes really present.
Bytes wavWith(std::initializer_list<std::pair<const char*, std::pair<std::uint32_t, Bytes>>> chunks)
{
    Bytes all{false, {}};
    for (const auto& c : chunks)
        all.chunk(c.first, c.second.first, c.second.second);
    return riff(all);
}

Bytes le()
{
    return Bytes{false, {}};
}
Bytes be()
{
    return Bytes{true, {}};
}

// Samples 0x0001, 0x0102, 0x0203 and so on, at two bytes each, so four of them are an honest
// 8-byte data chunk.
Bytes samplesLe(std::uint32_t n)
{
    Bytes b = le();
    b.samples(n, 1);
    return b;
}

// With the header words in front, four samples make a 16-byte sound chunk.
Bytes samplesBe(std::uint32_t n, bool withHeader = true)
{
    Bytes b = be();
    if (withHeader)
        b.u32(0).u32(0);
    b.samples(n, 1);
    return b;
}

Bytes aifWith(std::initializer_list<std::pair<const char*, std::pair<std::uint32_t, Bytes>>> chunks)
{
    Bytes all = be();
    for (const auto& c : chunks)
        all.chunk(c.first, c.second.first, c.second.second);
    return form(all);
}

// Removes bytes from the end but leaves the size fields already written, which is how a broken-off
// file looks. The cut must not exceed the number of bytes.
Bytes truncated(Bytes b, std::size_t cut)
{
    b.b.erase(b.b.end() - static_cast<std::ptrdiff_t>(cut), b.b.end());
    return b;
}

// A chunk reaching past the end offers no image: in wavDataCutShort 8 bytes are claimed and 7 are
// there. Elsewhere the image size stands although the file is not loadable, as in wavNoFormat,
// where 8 bytes are offered but none delivered for lack of a sample size. Two damaged files still
// load: wavSamplerDeclaresLoopButShort, whose size 36 has no room for the loop record, and
// wavCutInsideChunkId, where two letters of the last chunk's id remain. In
// aifSoundShorterThanFrames 40 frames would need 80 bytes, but 8 are present.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSampleFile,
    ::testing::Values(
        BadRow{"wavShorterThanHeader", false, le().tag("RIFF").u32(4), false, false, 0},
        BadRow{"wavEmpty", false, le(), false, false, 0},
        BadRow{"wavDataSizePastEnd", false,
               wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 16)}}, {"data", {1000, samplesLe(4)}}}), true,
               false, 0},
        BadRow{"wavDataCutShort", false,
               truncated(wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 16)}}, {"data", {8, samplesLe(4)}}}), 1),
               true, false, 0},
        BadRow{"wavFormatChunkTooShort", false,
               wavWith({{"fmt ", {14, truncated(fmtBody(1, 1, 8000, 16), 2)}}, {"data", {8, samplesLe(4)}}}),
               true, false, 0},
        BadRow{"wavFormatSizeHugeAtEnd", false,
               wavWith({{"data", {8, samplesLe(4)}}, {"fmt ", {0xFFFFFFF0, fmtBody(1, 1, 8000, 16)}}}), true,
               false, 8},
        BadRow{"wavSamplerDeclaresLoopButShort", false,
               wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 16)}},
                        {"data", {8, samplesLe(4)}},
                        {"smpl", {36, smplBody(1, 0, 0, 3)}}}),
               true, true, 8},
        BadRow{"wavFloat", false,
               wavWith({{"fmt ", {16, fmtBody(3, 1, 8000, 32)}}, {"data", {8, samplesLe(4)}}}), true, false,
               8},
        BadRow{"wav24Bit", false,
               wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 24)}}, {"data", {6, samplesLe(3)}}}), true, false,
               6},
        BadRow{"wavNoFormat", false, wavWith({{"data", {8, samplesLe(4)}}}), true, false, 8},
        BadRow{"wavCutInsideChunkId", false,
               truncated(wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 16)}},
                                  {"data", {8, samplesLe(4)}},
                                  {"inst", {8, le().u32(0).u32(0)}}}),
                         14),
               true, true, 8},
        BadRow{"aifSoundSizePastEnd", true,
               aifWith({{"COMM", {18, commBody(1, 4, 16, {0x40, 0x0E, 0x1F, 0x40})}},
                        {"SSND", {5000, samplesBe(4)}}}),
               true, false, 0},
        BadRow{"aifSoundShorterThanFrames", true,
               aifWith({{"COMM", {18, commBody(1, 40, 16, {0x40, 0x0E, 0x1F, 0x40})}},
                        {"SSND", {16, samplesBe(4)}}}),
               true, false, 8},
        BadRow{"aifSoundTooShortForHeader", true,
               aifWith({{"COMM", {18, commBody(1, 0, 16, {0x40, 0x0E, 0x1F, 0x40})}},
                        {"SSND", {4, be().u32(0)}}}),
               true, false, 0},
        BadRow{"aifCommonTooShort", true,
               aifWith({{"COMM", {16, truncated(commBody(1, 4, 16, {0x40, 0x0E, 0x1F, 0x40}), 2)}},
                        {"SSND", {16, samplesBe(4)}}}),
               true, false, 0},
        BadRow{"aif8Bit", true,
               aifWith({{"COMM", {18, commBody(1, 4, 8, {0x40, 0x0E, 0x1F, 0x40})}},
                        {"SSND", {12, be().u32(0).u32(0).u32(0)}}}),
               true, false, 4},
        BadRow{"aifShorterThanHeader", true, be().tag("FORM").u32(4).tag("AI"), false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SampleFileTest, WavDataChunkClaimingTwoGiBIsRefusedWithoutAllocatingIt)
{
    // The data chunk claims 0x80000000 bytes and holds 8. The claim has to be checked against the
    // file before a buffer of that size is requested.
    put("/samples/huge.wav",
        wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 16)}}, {"data", {0x80000000, samplesLe(4)}}}));
    ContSrvTest::expectRefusedInSmallAddressSpace(
        []
        {
            WavFile file("/samples/huge.wav", OpenMode_Read, 0);
            file.initImageReadWrite();
            unsigned char buffer[64];
            unsigned int size = sizeof buffer;
            (void)file.readImage(buffer, size, Endian::host());
            // The refusal has to show in three ways: not loadable, no image offered, and nothing
            // delivered into the buffer.
            return !file.isLoadableFormat() && file.getImageDataSize() == 0 && size == 0;
        });
}

// The instrument chunk names markers 1 and 2, but marker 2 does not exist. The position of marker
// 1 is then not used either, and the loop spans the whole sample, 0 to 4.
TEST_F(SampleFileTest, AifMarkerChunkOfOneMarkerGivesNoLoopPoints)
{
    Bytes chunks = be();
    chunks.chunk("COMM", commBody(1, 4, 16, {0x40, 0x0E, 0x1F, 0x40}))
        .chunk("SSND", samplesBe(4))
        .chunk("INST", instBody(60, -50, 127, 2))
        .chunk("MARK", markBody(1, 2, 0));
    put("/samples/m.aif", form(chunks));
    AifFile file("/samples/m.aif", OpenMode_Read, 0);
    EXPECT_EQ(file.getLoopStartPoint(), 0u);
    EXPECT_EQ(file.getLoopEndPoint(), 4u);
    // Play mode 2 in the instrument chunk stands for the alternating loop, where mode 1 in AifRead
    // gave the forward one.
    EXPECT_EQ(file.getLoopType(), GenericWaveFile::LoopType_Alternate);
    EXPECT_EQ(file.getFineTune(), 32);
    // A positive gain does not raise the volume above its maximum of 127.
    EXPECT_EQ(file.getVolume(), 127);
}

// The object remains usable after a failed open: its methods can be called and the delivered size
// is set to 0.
TEST_F(SampleFileTest, ReadImageOfAMissingFileDeliversNothing)
{
    WavFile file("/samples/none.wav", OpenMode_Read, 0);
    EXPECT_NE(file.getLastResult(), ContRes_Success);
    EXPECT_FALSE(file.isLoadableFormat());
    std::uint8_t buffer[8];
    unsigned int size = sizeof buffer;
    file.initImageReadWrite();
    (void)file.readImage(buffer, size, Endian::Little);
    EXPECT_EQ(size, 0u);
}

// ---------------------------------------------------------------------------------------------
// Writing

// Sets the attributes of one keybank and writes its image in blocks; answers the last result.
unsigned int writeKeybank(GenericWaveFile& file, std::uint16_t channels, std::vector<std::uint8_t> image,
                          unsigned int block, Endian::Type order)
{
    // Channel count and sample size are set before the sample length, because the length is turned
    // into an image size with their help.
    file.setSampleBlockCount(channels);
    file.setBitsPerSample(16);
    file.setSampleRate(22050);
    file.setNoteLow(24);
    file.setNoteHigh(100);
    file.setVelocityLow(10);
    file.setVelocityHigh(110);
    file.setVolume(100);
    file.setCenterNote(48);
    file.setFineTune(70);
    file.setLoopType(GenericWaveFile::LoopType_Forward);
    file.setLoopStartPoint(1);
    file.setLoopEndPoint(3);
    // Converts bytes to frames: 32 bytes of stereo are 32 / 2 / 2 = 8 frames.
    file.setSampleLength(static_cast<std::uint32_t>(image.size() / 2 / channels));
    file.initImageReadWrite();
    unsigned int result = ContRes_Success;
    for (std::size_t at = 0; at < image.size();)
    {
        // The last block is cut to what is left: 16 bytes in blocks of 6 go out as 6, 6 and 4.
        unsigned int size = std::min<unsigned int>(block, static_cast<unsigned int>(image.size() - at));
        // May swap the bytes in place, which is why the image is taken by value and the caller's
        // samples stay intact for later comparison.
        result = file.writeImage(image.data() + at, size, order);
        // Stopping at size 0 matters as well, since `at` would not advance and the loop would go
        // on for ever.
        if (result != ContRes_Success || size == 0)
            break;
        at += size;
    }
    return result;
}

// Builds samples in the byte order of the machine, to go with Endian::host() in the calls that use
// them.
std::vector<std::uint8_t> hostSamples(std::size_t count)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint16_t v = static_cast<std::uint16_t>(0x1234 + 0x0111 * i);
        std::uint8_t bytes[2];
        // Copies the value as it lies in memory, so 0x1234 becomes 34 12 on a little-endian
        // machine and 12 34 on a big-endian one.
        std::memcpy(bytes, &v, 2);
        out.insert(out.end(), bytes, bytes + 2);
    }
    return out;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The casts make the shifts unsigned; a byte of 0x80 or more shifted by 24 would otherwise
    // reach the sign bit of int.
    return b[at] | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

struct WriteRow
{
    const char* name;
    bool aif;
    std::uint16_t channels;
};

class KeybankWrite : public SampleFileTest, public ::testing::WithParamInterface<WriteRow>
{
};

// Writes a keybank, checks the stored bytes at fixed offsets, then opens the file with a fresh
// object and expects the same attributes and image.
TEST_P(KeybankWrite, WrittenFileReadsBack)
{
    const WriteRow& row = GetParam();
    const std::string path = row.aif ? "/samples/out.aif" : "/samples/out.wav";
    // Creates an empty entry in the store first. The disk tests further down leave this out, and
    // their files end up on the disk.
    File::setFile(path.c_str(), nullptr, 0);
    // Eight frames: 8 samples for mono, 16 for stereo.
    const std::vector<std::uint8_t> samples = hostSamples(8 * row.channels);
    {
        std::unique_ptr<GenericWaveFile> file;
        if (row.aif)
            file = std::make_unique<AifFile>(path.c_str(), OpenMode_Write, 5);
        else
            file = std::make_unique<WavFile>(path.c_str(), OpenMode_Write, 5);
        ASSERT_EQ(file->getLastResult(), ContRes_Success);
        std::vector<std::uint8_t> buffer = samples;
        EXPECT_EQ(writeKeybank(*file, row.channels, buffer, 6, Endian::host()), ContRes_Success);
        // The block that delivers the last declared image byte also causes the chunks behind the
        // image to be written, so nothing more has to be called before close().
        EXPECT_TRUE(file->isWriteComplete());
        EXPECT_EQ(file->close(), ContRes_Success);
    }
    const std::vector<std::uint8_t> bytes = stored(path);
    const std::uint32_t imageSize = 16u * row.channels;
    if (row.aif)
    {
        // FORM, COMM (18), SSND (8 + imageSize), INST (20), MARK (34).
        ASSERT_EQ(bytes.size(), 12u + 26 + 16 + imageSize + 28 + 42);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "FORM");
        EXPECT_EQ(be32(bytes, 4), bytes.size() - 8);
        // The sound chunk begins at 38, which is the 12-byte header plus the 8 + 18 bytes of COMM.
        EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 42), "SSND");
        EXPECT_EQ(be32(bytes, 42), imageSize + 8);
        // The frame count lies behind the header (12), the chunk head (8) and the channel count
        // (2), hence offset 22.
        EXPECT_EQ(be32(bytes, 22), 8u); // frames
        // Rate 22050 as 40 0E 56 22 and six zero bytes.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 28, bytes.begin() + 38),
                  (std::vector<std::uint8_t>{0x40, 0x0E, 0x56, 0x22, 0, 0, 0, 0, 0, 0}));
        // The image is stored big-endian: the first sample 0x1234.
        EXPECT_EQ(bytes[54], 0x12);
        EXPECT_EQ(bytes[55], 0x34);
        // The image begins at 54: 38 plus the chunk head and the two sound header words. INST
        // follows directly, and MARK 28 bytes after that.
        EXPECT_EQ(std::string(bytes.begin() + 54 + imageSize, bytes.begin() + 58 + imageSize), "INST");
        EXPECT_EQ(std::string(bytes.begin() + 82 + imageSize, bytes.begin() + 86 + imageSize), "MARK");
    }
    else
    {
        // RIFF, fmt (16), data, inst (8), smpl with one loop (60).
        ASSERT_EQ(bytes.size(), 12u + 24 + 8 + imageSize + 16 + 68);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
        // The data size field is at 12 + 24 + 4 = 40 and the image follows at 44.
        EXPECT_EQ(le32(bytes, 40), imageSize);
        EXPECT_EQ(le32(bytes, 28), 22050u * 2 * row.channels); // byte rate
        EXPECT_EQ(bytes[44], 0x34);
        EXPECT_EQ(bytes[45], 0x12);
        // inst: note 48, fine tune toCent(70) = 10, gain -20, keys, velocities.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 52 + imageSize, bytes.begin() + 60 + imageSize),
                  (std::vector<std::uint8_t>{48, 10, 0xEC, 24, 100, 10, 110, 0}));
        // The sampler chunk starts at 60 + imageSize, so its size field is four bytes later. The
        // 60 is 36 fixed bytes and one loop record of 24.
        EXPECT_EQ(le32(bytes, 64 + imageSize), 60u);
    }

    std::unique_ptr<GenericWaveFile> back;
    if (row.aif)
        back = std::make_unique<AifFile>(path.c_str(), OpenMode_Read, 0);
    else
        back = std::make_unique<WavFile>(path.c_str(), OpenMode_Read, 0);
    ASSERT_EQ(back->getLastResult(), ContRes_Success);
    EXPECT_TRUE(back->isLoadableFormat());
    EXPECT_EQ(back->getSampleBlockCount(), row.channels);
    EXPECT_EQ(back->getSampleLength(), 8u);
    EXPECT_EQ(back->getSampleRate(), 22050u);
    // The loop ends at 3 of 8 frames, too far from the end for the extra copy, so the wave memory
    // equals the image.
    EXPECT_EQ(back->getWaveMemorySize(), imageSize);
    EXPECT_EQ(back->getNoteLow(), 24);
    EXPECT_EQ(back->getNoteHigh(), 100);
    EXPECT_EQ(back->getVelocityLow(), 10);
    EXPECT_EQ(back->getVelocityHigh(), 110);
    EXPECT_EQ(back->getVolume(), 100);
    EXPECT_EQ(back->getCenterNote(), 48);
    // Value 70 is stored as 10 cents and maps back to 70.
    EXPECT_EQ(back->getFineTune(), 70);
    EXPECT_EQ(back->getLoopType(), GenericWaveFile::LoopType_Forward);
    EXPECT_EQ(back->getLoopStartPoint(), 1u);
    EXPECT_EQ(back->getLoopEndPoint(), 3u);
    EXPECT_EQ(image(*back, 10, Endian::host()), samples);
}

INSTANTIATE_TEST_SUITE_P(Table, KeybankWrite,
                         ::testing::Values(WriteRow{"wavMono", false, 1}, WriteRow{"wavStereo", false, 2},
                                           WriteRow{"aifMono", true, 1}, WriteRow{"aifStereo", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The samples are swapped in the caller's own buffer. AIFF is big-endian, so little-endian input
// comes back reversed, and a caller that needs its data again has to keep a copy.
TEST_F(SampleFileTest, WriteImageLeavesCallerBufferInFileOrder)
{
    File::setFile("/samples/o.aif", nullptr, 0);
    AifFile file("/samples/o.aif", OpenMode_Write, 0);
    file.setSampleBlockCount(1);
    file.setBitsPerSample(16);
    file.setCenterNote(60);
    file.setLoopStartPoint(0);
    file.setLoopEndPoint(0);
    file.setSampleLength(1);
    file.initImageReadWrite();
    std::uint8_t buffer[2] = {0x01, 0x02};
    unsigned int size = 2;
    EXPECT_EQ(file.writeImage(buffer, size, Endian::Little), ContRes_Success);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(buffer[0], 0x02);
    EXPECT_EQ(buffer[1], 0x01);
}

// No instrument attribute is set, so there is no instrument chunk to write. The image bytes
// themselves are taken, as the size of 4 shows, but the step that completes the file answers
// DoNothing.
TEST_F(SampleFileTest, WavWithoutInstrumentChunkFailsTheCompletingBlock)
{
    File::setFile("/samples/n.wav", nullptr, 0);
    WavFile file("/samples/n.wav", OpenMode_Write, 0);
    file.setSampleBlockCount(1);
    file.setBitsPerSample(16);
    file.setLoopType(GenericWaveFile::LoopType_Off);
    file.setSampleLength(2);
    file.initImageReadWrite();
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    unsigned int size = 4;
    EXPECT_EQ(file.writeImage(buffer, size, Endian::Little), ContRes_DoNothing);
    EXPECT_EQ(size, 4u);
    EXPECT_FALSE(file.isWriteComplete());
}

// Neither channel count nor sample size is set, so the format chunk is absent and the image is
// refused before its first byte, with the size set to 0.
TEST_F(SampleFileTest, WavWithoutFormatChunkWritesNoImage)
{
    File::setFile("/samples/f.wav", nullptr, 0);
    WavFile file("/samples/f.wav", OpenMode_Write, 0);
    file.setSampleLength(2);
    file.initImageReadWrite();
    std::uint8_t buffer[4] = {};
    unsigned int size = 4;
    EXPECT_EQ(file.writeImage(buffer, size, Endian::Little), ContRes_DoNothing);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(File::filesize("/samples/f.wav"), 12u); // the header, no chunk and no image
}

// The sampler chunk is written without a loop record, so the alternating loop is lost on reading
// back: the type becomes Off and the loop end the sample length.
TEST_F(SampleFileTest, WavAlternateLoopIsStoredWithoutLoop)
{
    File::setFile("/samples/l.wav", nullptr, 0);
    {
        WavFile file("/samples/l.wav", OpenMode_Write, 0);
        file.setSampleBlockCount(1);
        file.setBitsPerSample(16);
        // Provides the instrument chunk; without it the completing block would fail as in the test
        // above.
        file.setCenterNote(60);
        file.setLoopType(GenericWaveFile::LoopType_Alternate);
        file.setSampleLength(2);
        file.initImageReadWrite();
        std::vector<std::uint8_t> samples = hostSamples(2);
        unsigned int size = 4;
        EXPECT_EQ(file.writeImage(samples.data(), size, Endian::host()), ContRes_Success);
    }
    const std::vector<std::uint8_t> bytes = stored("/samples/l.wav");
    ASSERT_EQ(bytes.size(), 12u + 24 + 8 + 4 + 16 + 44);
    // Offset 68 is 12 + 24 + 8 + 4 + 16 for everything in front, plus 4 for the chunk id. A size
    // of 36 means no loop record.
    EXPECT_EQ(le32(bytes, 68), 36u);
    WavFile back("/samples/l.wav", OpenMode_Read, 0);
    EXPECT_EQ(back.getLoopType(), GenericWaveFile::LoopType_Off);
    EXPECT_EQ(back.getLoopEndPoint(), 2u);
}

// The first call to setSampleLength() finds no channel count or sample size and settles on an
// image of 0 bytes. Repeating the call afterwards does not change that, so the order of the
// setters matters.
TEST_F(SampleFileTest, SampleLengthBeforeBitsGivesEmptyDataChunk)
{
    File::setFile("/samples/s.wav", nullptr, 0);
    WavFile file("/samples/s.wav", OpenMode_Write, 0);
    file.setSampleLength(100);
    file.setSampleBlockCount(2);
    file.setBitsPerSample(16);
    file.setSampleLength(100);
    EXPECT_EQ(file.getImageDataSize(), 0u);
}

// The limit lies two frames before the end: with 100 frames, 97 needs no copy and 98 does. The
// image is 100 * 2 * 2 = 400 bytes and the copy adds 6 per channel, giving 412. Without a loop
// there is no copy, wherever the loop end is.
TEST_F(SampleFileTest, AdditionalCopyNearTheLoopEnd)
{
    File::setFile("/samples/c.wav", nullptr, 0);
    WavFile file("/samples/c.wav", OpenMode_Write, 0);
    file.setSampleBlockCount(2);
    file.setBitsPerSample(16);
    file.setSampleLength(100);
    file.setLoopType(GenericWaveFile::LoopType_Forward);
    file.setLoopEndPoint(97);
    EXPECT_FALSE(file.isAdditionalCopy());
    EXPECT_EQ(file.getWaveMemorySize(), 400u);
    file.setLoopEndPoint(98);
    EXPECT_TRUE(file.isAdditionalCopy());
    EXPECT_EQ(file.getWaveMemorySize(), 412u);
    file.setLoopType(GenericWaveFile::LoopType_Off);
    EXPECT_FALSE(file.isAdditionalCopy());
}

// The whole image goes out in one block and completes the file, so finalize() must not append the
// trailing chunks a second time.
TEST_F(SampleFileTest, FinalizeAfterCompletedImageAddsNothing)
{
    File::setFile("/samples/z.wav", nullptr, 0);
    WavFile file("/samples/z.wav", OpenMode_Write, 0);
    ASSERT_EQ(writeKeybank(file, 1, hostSamples(4), 100, Endian::host()), ContRes_Success);
    const std::size_t before = File::filesize("/samples/z.wav");
    EXPECT_EQ(file.finalize(), ContRes_Success);
    EXPECT_EQ(File::filesize("/samples/z.wav"), before);
}

TEST_F(SampleFileTest, WritesToABorrowedFileAreRefused)
{
    // Static, so that the bytes outlive the test body: the entry refers to them until TearDown
    // removes it.
    static const char fixed[] = "RIFF";
    File::setFixedFile("/samples/b.wav", fixed, 4);
    WavFile file("/samples/b.wav", OpenMode_Read, 0);
    std::uint32_t v = 1;
    // The refusal is also kept as the last result, and the four bytes of the file stay as they
    // are.
    EXPECT_EQ(file.writeValues(&v, 4, 1), ContRes_InvalidParameter);
    EXPECT_EQ(file.getLastResult(), ContRes_InvalidParameter);
    EXPECT_EQ(File::filesize("/samples/b.wav"), 4u);
}

// The loop count of 2 still sets the type to forward, but the records are passed over: had one
// been read, the points would be 7 and not 0.
TEST_F(SampleFileTest, WavSamplerWithTwoLoopsReadsNoLoopRecord)
{
    Bytes smpl = le();
    for (int i = 0; i < 7; ++i)
        smpl.u32(0);
    smpl.u32(2).u32(0);
    for (int i = 0; i < 12; ++i)
        smpl.u32(7); // two loop records: not read
    Bytes chunks = le();
    chunks.chunk("fmt ", fmtBody(1, 1, 8000, 16)).chunk("data", samplesLe(10)).chunk("smpl", smpl);
    put("/samples/t.wav", riff(chunks));
    WavFile file("/samples/t.wav", OpenMode_Read, 0);
    EXPECT_EQ(file.getLoopType(), GenericWaveFile::LoopType_Forward);
    EXPECT_EQ(file.getLoopStartPoint(), 0u);
    EXPECT_EQ(file.getLoopEndPoint(), 0u);
    EXPECT_EQ(file.getSampleLength(), 10u);
}

// Volume 127 is 0 dB and each step below takes off three quarters of a decibel, with the fraction
// dropped: 27 steps are 20.25, stored as -20, and 127 steps are 95.25, stored as -95.
TEST_F(SampleFileTest, WavVolumeAndFineTuneAsStored)
{
    File::setFile("/samples/v.wav", nullptr, 0);
    WavFile file("/samples/v.wav", OpenMode_Write, 0);
    file.setVolume(0);
    EXPECT_EQ(file.getInstrumentChunk()->gain, -95);
    file.setVolume(100);
    EXPECT_EQ(file.getInstrumentChunk()->gain, -20);
    file.setVolume(127);
    EXPECT_EQ(file.getInstrumentChunk()->gain, 0);
    file.setFineTune(64);
    EXPECT_EQ(file.getInstrumentChunk()->fineTune, 0);
    file.setFineTune(32);
    EXPECT_EQ(file.getInstrumentChunk()->fineTune, -50);
}

TEST_F(SampleFileTest, AifImageStartsAfterOffsetAndBlockSizeWhateverTheOffset)
{
    Bytes ssnd = be();
    // The offset word says 4, yet the image is expected to start right behind the two header
    // words, so all four sample bytes are delivered.
    ssnd.u32(4).u32(0).u16(0x0102).u16(0x0304);
    Bytes chunks = be();
    chunks.chunk("COMM", commBody(1, 2, 16, {0x40, 0x0E, 0x1F, 0x40})).chunk("SSND", ssnd);
    put("/samples/o.aif", form(chunks));
    AifFile file("/samples/o.aif", OpenMode_Read, 0);
    EXPECT_TRUE(file.isLoadableFormat());
    EXPECT_EQ(file.getSampleRate(), 8000u);
    EXPECT_EQ(image(file, 16, Endian::Big), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(SampleFileTest, SeekImageThenReadForPlay)
{
    Bytes chunks = le();
    chunks.chunk("fmt ", fmtBody(1, 2, 8000, 16)).chunk("data", samplesLe(8));
    put("/samples/p.wav", riff(chunks));
    WavFile file("/samples/p.wav", OpenMode_Read, 0);
    // The position is counted in frames. Eight samples in stereo are 4 frames, so from frame 3 one
    // frame of 4 bytes remains.
    ASSERT_EQ(file.seekImage(3), ContRes_Success);
    EXPECT_EQ(file.getRemainingImageBytes(), 4u);
    std::uint8_t buffer[8] = {};
    unsigned int size = sizeof buffer;
    EXPECT_EQ(file.readImageForPlay(buffer, size, Endian::Little), ContRes_Success);
    ASSERT_EQ(size, 4u);
    // Samples 6 and 7 of the image, each 1 + i * 0x0101 stored little-endian.
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4),
              (std::vector<std::uint8_t>{0x07, 0x06, 0x08, 0x07}));
    // Past the end: cut to the sample length.
    EXPECT_EQ(file.seekImage(100), ContRes_Success);
    EXPECT_EQ(file.getRemainingImageBytes(), 0u);
}

// An open and valid file still delivers nothing until initImageReadWrite() has been called. This
// is reported as success with size 0, just like the end of an image.
TEST_F(SampleFileTest, ReadImageBeforeInitDeliversNothing)
{
    Bytes chunks = le();
    chunks.chunk("fmt ", fmtBody(1, 1, 8000, 16)).chunk("data", samplesLe(4));
    put("/samples/i.wav", riff(chunks));
    WavFile file("/samples/i.wav", OpenMode_Read, 0);
    std::uint8_t buffer[8];
    unsigned int size = sizeof buffer;
    EXPECT_EQ(file.readImage(buffer, size, Endian::Little), ContRes_Success);
    EXPECT_EQ(size, 0u);
}

// With a length of 0 the call writes the header, the format chunk and an empty data chunk, 44
// bytes in all, and takes none of the caller's bytes. The chunks behind the image are not written,
// so the file does not count as complete.
TEST_F(SampleFileTest, EmptyImageWritesOnlyTheChunksBeforeIt)
{
    File::setFile("/samples/e.wav", nullptr, 0);
    WavFile file("/samples/e.wav", OpenMode_Write, 0);
    file.setSampleBlockCount(1);
    file.setBitsPerSample(16);
    file.setCenterNote(60);
    file.setLoopType(GenericWaveFile::LoopType_Off);
    file.setSampleLength(0);
    file.initImageReadWrite();
    std::uint8_t buffer[2] = {};
    unsigned int size = 2;
    EXPECT_EQ(file.writeImage(buffer, size, Endian::Little), ContRes_Success);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(File::filesize("/samples/e.wav"), 12u + 24 + 8);
    EXPECT_FALSE(file.isWriteComplete());
}

struct FinalizeRow
{
    const char* name;
    bool aif;
};

class SampleFinalize : public SampleFileTest, public ::testing::WithParamInterface<FinalizeRow>
{
};

// Three frames are declared but two arrive. finalize() has to correct the sizes written in advance
// and then append the trailing chunks, which the short image has not set off.
TEST_P(SampleFinalize, PatchesSizesAndAppendsTheChunksAfterTheImage)
{
    const bool aif = GetParam().aif;
    const std::string path = aif ? "/samples/fin.aif" : "/samples/fin.wav";
    File::setFile(path.c_str(), nullptr, 0);
    std::unique_ptr<GenericWaveFile> file;
    if (aif)
        file = std::make_unique<AifFile>(path.c_str(), OpenMode_Write, 0);
    else
        file = std::make_unique<WavFile>(path.c_str(), OpenMode_Write, 0);
    file->setSampleBlockCount(1);
    file->setBitsPerSample(16);
    file->setCenterNote(60);
    file->setLoopType(GenericWaveFile::LoopType_Off);
    file->setLoopStartPoint(0);
    file->setLoopEndPoint(0);
    file->setSampleLength(3); // declared; only two samples follow
    file->initImageReadWrite();
    // Writes the part in front of the image as a separate step, with the declared length still in
    // it.
    ASSERT_EQ(file->writeDataBeforeImage(), ContRes_Success);
    std::uint8_t samples[4] = {1, 2, 3, 4};
    unsigned int size = 4;
    // Takes no byte order argument, in contrast to writeImage().
    ASSERT_EQ(file->writeImageData(samples, size), ContRes_Success);
    EXPECT_EQ(file->finalize(), ContRes_Success);
    EXPECT_TRUE(file->isWriteComplete());
    const std::vector<std::uint8_t> bytes = stored(path);
    if (aif)
    {
        ASSERT_EQ(bytes.size(), 12u + 26 + 16 + 4 + 28 + 42);
        EXPECT_EQ(be32(bytes, 4), bytes.size() - 8);
        // Four image bytes plus the eight of the offset and block size words.
        EXPECT_EQ(be32(bytes, 42), 12u);
        // The frame count in COMM is corrected too, from the declared 3 to the 2 that were
        // written.
        EXPECT_EQ(be32(bytes, 22), 2u);
    }
    else
    {
        // The 44 at the end is a sampler chunk without a loop record: 8 for its head and 36 for
        // its body.
        ASSERT_EQ(bytes.size(), 12u + 24 + 8 + 4 + 16 + 44);
        EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(le32(bytes, 40), 4u);
    }
    std::unique_ptr<GenericWaveFile> back;
    if (aif)
        back = std::make_unique<AifFile>(path.c_str(), OpenMode_Read, 0);
    else
        back = std::make_unique<WavFile>(path.c_str(), OpenMode_Read, 0);
    EXPECT_TRUE(back->isLoadableFormat());
    EXPECT_EQ(back->getSampleLength(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, SampleFinalize,
                         ::testing::Values(FinalizeRow{"wav", false}, FinalizeRow{"aif", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Finalizing an unopened file is refused and does not create an entry under its name either.
TEST_F(SampleFileTest, FinalizeOnAFileThatIsNotOpenWritesNothing)
{
    WavFile file("/samples/never.wav", OpenMode_Read, 0);
    EXPECT_EQ(file.finalize(), ContRes_InvalidParameter);
    EXPECT_FALSE(File::exists("/samples/never.wav"));
}

// ---------------------------------------------------------------------------------------------
// Files of the disk

class DiskSampleFile : public SampleFileTest
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the six X in place. Each test thus gets a
        // folder of its own.
        char pattern[] = "/tmp/samplefile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // rmdir removes empty folders only, so the files have to go first. A test that writes
        // under another name must add it to this list.
        for (const char* name : {"/a.wav", "/b.aif", "/keep.wav"})
            std::remove((dir + name).c_str());
        ::rmdir(dir.c_str());
        // This override replaces the base version, so the store is cleaned only if that version is
        // called here.
        SampleFileTest::TearDown();
    }
    // A missing file and an empty one both give an empty vector, so callers cannot tell them apart
    // by this result.
    static std::vector<std::uint8_t> disk(const std::string& path)
    {
        std::vector<std::uint8_t> out;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return out;
        // An int, so that EOF stays distinct from a data byte of 0xFF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
        return out;
    }
    std::string dir;
};

TEST_F(DiskSampleFile, CompletedFileReachesTheDiskAndLeavesTheStore)
{
    const std::string path = dir + "/a.wav";
    // Six samples in two channels: 3 frames and 12 image bytes.
    const std::vector<std::uint8_t> samples = hostSamples(6);
    {
        // Not closed explicitly: the end of this block destroys the object, and that alone must
        // bring the finished file to the disk.
        WavFile file(path.c_str(), OpenMode_Write, 0);
        ASSERT_EQ(file.getLastResult(), ContRes_Success);
        ASSERT_EQ(writeKeybank(file, 2, samples, 4, Endian::host()), ContRes_Success);
        EXPECT_TRUE(disk(path).empty()); // nothing on the disk until the file is closed
    }
    // After the transfer the store keeps no entry, so the reader below has to fetch the file from
    // the disk.
    EXPECT_FALSE(File::exists(path.c_str()));
    const std::vector<std::uint8_t> bytes = disk(path);
    ASSERT_EQ(bytes.size(), 12u + 24 + 8 + 12 + 16 + 68);
    WavFile back(path.c_str(), OpenMode_Read, 0);
    ASSERT_EQ(back.getLastResult(), ContRes_Success);
    EXPECT_TRUE(back.isLoadableFormat());
    EXPECT_EQ(back.getSampleLength(), 3u);
    EXPECT_EQ(image(back, 64, Endian::host()), samples);
}

// An existing file must survive an interrupted save: the new content replaces it on completion and
// not before.
TEST_F(DiskSampleFile, IncompleteFileLeavesTheOldFileUntouched)
{
    const std::string path = dir + "/keep.wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("old", f);
    std::fclose(f);
    {
        AifFile file(path.c_str(), OpenMode_Write, 0);
        file.setSampleBlockCount(1);
        file.setBitsPerSample(16);
        // Declares 8 bytes of image, of which the single writeImage() below supplies 4.
        file.setSampleLength(4);
        file.initImageReadWrite();
        std::vector<std::uint8_t> half = hostSamples(2);
        unsigned int size = 4;
        EXPECT_EQ(file.writeImage(half.data(), size, Endian::host()), ContRes_Success);
        // Closing an incomplete file answers DoNothing, and what was gathered so far is dropped
        // from the store.
        EXPECT_EQ(file.close(), ContRes_DoNothing);
    }
    EXPECT_FALSE(File::exists(path.c_str()));
    EXPECT_EQ(disk(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

// The failure shows in the last result right after construction, before any image data has been
// prepared or handed over.
TEST_F(DiskSampleFile, MissingFolderIsReportedAtOpen)
{
    const std::string path = dir + "/no/such/b.aif";
    AifFile file(path.c_str(), OpenMode_Write, 0);
    EXPECT_NE(file.getLastResult(), ContRes_Success);
    EXPECT_FALSE(File::exists(path.c_str()));
}

} // namespace

} // namespace sample_file_test
