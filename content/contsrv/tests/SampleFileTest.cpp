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

#include "contsrv/AifFile.h"
#include "contsrv/File.h"
#include "contsrv/FileLayer.h"
#include "contsrv/GenericWaveFile.h"
#include "contsrv/Result.h"
#include "contsrv/WavFile.h"

using namespace ContSrv;

namespace {

// Bytes of a sample file, little- or big-endian by choice.
struct Bytes {
    bool big = false;
    std::vector<std::uint8_t> b;
    Bytes& tag(const char* t)
    {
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
    Bytes& samples(std::uint32_t count, std::uint16_t first)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            u16(static_cast<std::uint16_t>(first + i * 0x0101));
        return *this;
    }
    // A chunk: identifier, the given size, body.
    Bytes& chunk(const char* id, std::uint32_t size, const Bytes& body)
    {
        tag(id).u32(size);
        b.insert(b.end(), body.b.begin(), body.b.end());
        return *this;
    }
    Bytes& chunk(const char* id, const Bytes& body) { return chunk(id, static_cast<std::uint32_t>(body.b.size()), body); }
    Bytes sub() const { return Bytes{big, {}}; }
};

Bytes riff(const Bytes& chunks)
{
    Bytes f{false, {}};
    f.tag("RIFF").u32(static_cast<std::uint32_t>(chunks.b.size() + 4)).tag("WAVE");
    f.b.insert(f.b.end(), chunks.b.begin(), chunks.b.end());
    return f;
}

Bytes form(const Bytes& chunks)
{
    Bytes f{true, {}};
    f.tag("FORM").u32(static_cast<std::uint32_t>(chunks.b.size() + 4)).tag("AIFF");
    f.b.insert(f.b.end(), chunks.b.begin(), chunks.b.end());
    return f;
}

Bytes fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    Bytes c{false, {}};
    c.u16(tag).u16(channels).u32(rate).u32(rate * channels * (bits / 8)).u16(static_cast<std::uint16_t>(channels * bits / 8)).u16(bits);
    return c;
}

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
Bytes commBody(std::uint16_t channels, std::uint32_t frames, std::uint16_t bits, std::initializer_list<std::uint8_t> rate)
{
    Bytes c{true, {}};
    c.u16(channels).u32(frames).u16(bits).raw(rate);
    for (std::size_t i = rate.size(); i < 10; ++i)
        c.u8(0);
    return c;
}

Bytes instBody(std::uint8_t base, std::int8_t detune, std::int16_t gain, std::uint16_t playMode)
{
    Bytes c{true, {}};
    c.u8(base).u8(static_cast<std::uint8_t>(detune)).u8(36).u8(96).u8(1).u8(120).u16(static_cast<std::uint16_t>(gain));
    c.u16(playMode).u16(1).u16(2).u16(0).u16(0).u16(0);
    return c;
}

Bytes markBody(std::uint16_t count, std::uint32_t first, std::uint32_t second)
{
    Bytes c{true, {}};
    c.u16(count);
    const std::uint32_t pos[2] = {first, second};
    for (std::uint16_t i = 0; i < count && i < 2; ++i) {
        c.u16(static_cast<std::uint16_t>(i + 1)).u32(pos[i]).u8(8);
        c.raw({'l', 'o', 'o', 'p', 'm', 'a', 'r', 'k', 0});
    }
    return c;
}

class SampleFileTest : public ::testing::Test {
protected:
    void TearDown() override { File::remove("/samples/*"); }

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
        file.initImageReadWrite();
        std::vector<std::uint8_t> out;
        std::vector<std::uint8_t> buffer(block);
        for (;;) {
            unsigned int size = block;
            EXPECT_EQ(file.readImage(buffer.data(), size, order), ContRes_Success);
            if (size == 0)
                break;
            out.insert(out.end(), buffer.begin(), buffer.begin() + size);
        }
        return out;
    }
};

// ---------------------------------------------------------------------------------------------
// Fine tune and byte order

struct CentRow {
    const char* name;
    int cents;
    int value;
};

class FineTuneFromCent : public ::testing::TestWithParam<CentRow> {};

TEST_P(FineTuneFromCent, MapsCentsToValue)
{
    EXPECT_EQ(FineTune::fromCent(static_cast<signed char>(GetParam().cents)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, FineTuneFromCent,
    ::testing::Values(CentRow{"zero", 0, 64}, CentRow{"one", 1, 64}, CentRow{"minusOne", -1, 63},
        CentRow{"fortyNine", 49, 94}, CentRow{"fifty", 50, 95}, CentRow{"belowRange", -51, 32},
        CentRow{"minusFifty", -50, 32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FineTune, ToCentClampsAndRoundTripsEveryValue)
{
    EXPECT_EQ(FineTune::toCent(64), 0);
    EXPECT_EQ(FineTune::toCent(0), -50);
    EXPECT_EQ(FineTune::toCent(200), 50);
    EXPECT_EQ(FineTune::toCent(63), -1);
    EXPECT_EQ(FineTune::toCent(65), 2);
    EXPECT_EQ(FineTune::toCent(94), 48);
    for (int v = 32; v <= 95; ++v)
        EXPECT_EQ(FineTune::fromCent(FineTune::toCent(static_cast<unsigned char>(v))), v) << v;
}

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

struct ReadRow {
    const char* name;
    std::uint16_t channels;
    std::uint32_t frames;
    std::uint32_t loopEnd;
    std::uint32_t waveMemory; // image bytes, plus 6 per channel when the loop end is near the end
};

class WavRead : public SampleFileTest, public ::testing::WithParamInterface<ReadRow> {};

TEST_P(WavRead, AttributesImageAndWaveMemory)
{
    const ReadRow& row = GetParam();
    Bytes chunks{false, {}};
    Bytes data{false, {}};
    data.samples(row.frames * row.channels, 0x0102);
    Bytes inst{false, {}};
    inst.u8(62).u8(0xFF).u8(0xFA).u8(36).u8(96).u8(1).u8(120).u8(0); // -1 cent, -6 dB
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
    EXPECT_EQ(file.getImageDataSize(), row.frames * row.channels * 2);
    EXPECT_EQ(file.getWaveMemorySize(), row.waveMemory);
    EXPECT_EQ(file.getCenterNote(), 62);
    EXPECT_EQ(file.getFineTune(), 63);
    EXPECT_EQ(file.getVolume(), 119);
    EXPECT_EQ(file.getNoteLow(), 36);
    EXPECT_EQ(file.getNoteHigh(), 96);
    EXPECT_EQ(file.getVelocityLow(), 1);
    EXPECT_EQ(file.getVelocityHigh(), 120);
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
    EXPECT_EQ(image(file, 4, Endian::Big), swapped);
}

INSTANTIATE_TEST_SUITE_P(Table, WavRead,
    ::testing::Values(ReadRow{"mono", 1, 10, 9, 20 + 6}, ReadRow{"stereo", 2, 10, 5, 40},
        ReadRow{"stereoLoopEndNearEnd", 2, 10, 8, 40 + 12}),
    [](const auto& info) { return std::string(info.param.name); });

class AifRead : public SampleFileTest, public ::testing::WithParamInterface<ReadRow> {};

TEST_P(AifRead, AttributesImageAndWaveMemory)
{
    const ReadRow& row = GetParam();
    Bytes data{true, {}};
    data.u32(0).u32(0).samples(row.frames * row.channels, 0x0A0B);
    Bytes chunks{true, {}};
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
    EXPECT_EQ(file.getFineTune(), 94);
    EXPECT_EQ(file.getVolume(), 119);
    EXPECT_EQ(file.getVelocityLow(), 1);
    EXPECT_EQ(file.getLoopType(), GenericWaveFile::LoopType_Forward);
    EXPECT_EQ(file.getLoopStartPoint(), 3u);
    EXPECT_EQ(file.getLoopEndPoint(), row.loopEnd);

    const std::vector<std::uint8_t> stored(data.b.begin() + 8, data.b.end());
    EXPECT_EQ(image(file, 6, Endian::Big), stored);
    std::vector<std::uint8_t> swapped = stored;
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    EXPECT_EQ(image(file, 1000, Endian::Little), swapped);
}

INSTANTIATE_TEST_SUITE_P(Table, AifRead,
    ::testing::Values(ReadRow{"mono", 1, 10, 9, 20 + 6}, ReadRow{"stereo", 2, 10, 5, 40}),
    [](const auto& info) { return std::string(info.param.name); });

struct RateRow {
    const char* name;
    std::initializer_list<std::uint8_t> bytes;
    std::uint32_t rate;
};

TEST_F(SampleFileTest, AifSampleRateFromExtendedValue)
{
    const RateRow rows[] = {
        {"44100", {0x40, 0x0E, 0xAC, 0x44}, 44100},
        {"22050normalised", {0x40, 0x0D, 0xAC, 0x44}, 22050},
        {"96000", {0x40, 0x0F, 0xBB, 0x80}, 0},
    };
    for (const RateRow& row : rows) {
        Bytes chunks{true, {}};
        chunks.chunk("COMM", commBody(1, 0, 16, row.bytes));
        put("/samples/r.aif", form(chunks));
        AifFile file("/samples/r.aif", OpenMode_Read, 0);
        EXPECT_EQ(file.getSampleRate(), row.rate) << row.name;
    }
}

TEST_F(SampleFileTest, WavChunksInAnyOrderUnknownAndRepeatedSkipped)
{
    Bytes data{false, {}};
    data.samples(4, 0x1111);
    Bytes junk{false, {}};
    junk.u32(0xDEADBEEF).u8(1);
    Bytes chunks{false, {}};
    chunks.chunk("LIST", junk).chunk("data", data).chunk("fmt ", fmtBody(1, 2, 8000, 16)).chunk("fmt ", fmtBody(1, 1, 22050, 16));
    put("/samples/o.wav", riff(chunks));
    WavFile file("/samples/o.wav", OpenMode_Read, 0);
    EXPECT_EQ(file.getLastResult(), ContRes_Success);
    EXPECT_TRUE(file.isLoadableFormat());
    EXPECT_EQ(file.getSampleBlockCount(), 2);
    EXPECT_EQ(file.getSampleRate(), 8000u);
    EXPECT_EQ(file.getSampleLength(), 2u);
    // No instrument or sampler chunk: the defaults.
    EXPECT_EQ(file.getVolume(), 127);
    EXPECT_EQ(file.getCenterNote(), 60);
    EXPECT_EQ(file.getLoopType(), GenericWaveFile::LoopType_Off);
    EXPECT_EQ(file.getLoopEndPoint(), 2u);
    EXPECT_EQ(image(file, 100, Endian::Little), data.b);
}

// ---------------------------------------------------------------------------------------------
// Bad input

struct BadRow {
    const char* name;
    bool aif;
    Bytes file;
    bool opens;          // last result Success after the scan
    bool loadable;
    std::uint32_t image; // image bytes that the file offers
};

class BadSampleFile : public SampleFileTest, public ::testing::WithParamInterface<BadRow> {};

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
    EXPECT_EQ(file->getLastResult() == ContRes_Success, row.opens) << std::hex << file->getLastResult();
    EXPECT_EQ(file->isLoadableFormat(), row.loadable);
    EXPECT_EQ(file->getImageDataSize(), row.image);
    // Whatever the file claims, the image reads stop inside its bytes: a file without the sample
    // size to cut the image into delivers nothing.
    const std::uint32_t delivered = file->getBitsPerSample() >= 8 ? row.image : 0;
    file->initImageReadWrite();
    std::vector<std::uint8_t> buffer(64);
    std::uint32_t total = 0;
    for (int i = 0; i < 100; ++i) {
        unsigned int size = static_cast<unsigned int>(buffer.size());
        const unsigned int result = file->readImage(buffer.data(), size, file->getEndian());
        total += size;
        if (size == 0 || result != ContRes_Success)
            break;
    }
    EXPECT_EQ(total, delivered);
}

Bytes wavWith(std::initializer_list<std::pair<const char*, std::pair<std::uint32_t, Bytes>>> chunks)
{
    Bytes all{false, {}};
    for (const auto& c : chunks)
        all.chunk(c.first, c.second.first, c.second.second);
    return riff(all);
}

Bytes le() { return Bytes{false, {}}; }
Bytes be() { return Bytes{true, {}}; }

Bytes samplesLe(std::uint32_t n)
{
    Bytes b = le();
    b.samples(n, 1);
    return b;
}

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

Bytes truncated(Bytes b, std::size_t cut)
{
    b.b.erase(b.b.end() - static_cast<std::ptrdiff_t>(cut), b.b.end());
    return b;
}

INSTANTIATE_TEST_SUITE_P(Table, BadSampleFile,
    ::testing::Values(
        BadRow{"wavShorterThanHeader", false, le().tag("RIFF").u32(4), false, false, 0},
        BadRow{"wavEmpty", false, le(), false, false, 0},
        BadRow{"wavDataSizePastEnd", false, wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 16)}}, {"data", {1000, samplesLe(4)}}}),
            true, false, 0},
        BadRow{"wavDataCutShort", false, truncated(wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 16)}}, {"data", {8, samplesLe(4)}}}), 1),
            true, false, 0},
        BadRow{"wavFormatChunkTooShort", false, wavWith({{"fmt ", {14, truncated(fmtBody(1, 1, 8000, 16), 2)}}, {"data", {8, samplesLe(4)}}}),
            true, false, 0},
        BadRow{"wavFormatSizeHugeAtEnd", false, wavWith({{"data", {8, samplesLe(4)}}, {"fmt ", {0xFFFFFFF0, fmtBody(1, 1, 8000, 16)}}}),
            true, false, 8},
        BadRow{"wavSamplerDeclaresLoopButShort", false,
            wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 16)}}, {"data", {8, samplesLe(4)}}, {"smpl", {36, smplBody(1, 0, 0, 3)}}}),
            true, true, 8},
        BadRow{"wavFloat", false, wavWith({{"fmt ", {16, fmtBody(3, 1, 8000, 32)}}, {"data", {8, samplesLe(4)}}}), true, false, 8},
        BadRow{"wav24Bit", false, wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 24)}}, {"data", {6, samplesLe(3)}}}), true, false, 6},
        BadRow{"wavNoFormat", false, wavWith({{"data", {8, samplesLe(4)}}}), true, false, 8},
        BadRow{"wavCutInsideChunkId", false, truncated(wavWith({{"fmt ", {16, fmtBody(1, 1, 8000, 16)}}, {"data", {8, samplesLe(4)}}, {"inst", {8, le().u32(0).u32(0)}}}), 14),
            true, true, 8},
        BadRow{"aifSoundSizePastEnd", true,
            aifWith({{"COMM", {18, commBody(1, 4, 16, {0x40, 0x0E, 0x1F, 0x40})}}, {"SSND", {5000, samplesBe(4)}}}), true, false, 0},
        BadRow{"aifSoundShorterThanFrames", true,
            aifWith({{"COMM", {18, commBody(1, 40, 16, {0x40, 0x0E, 0x1F, 0x40})}}, {"SSND", {16, samplesBe(4)}}}), true, false, 8},
        BadRow{"aifSoundTooShortForHeader", true,
            aifWith({{"COMM", {18, commBody(1, 0, 16, {0x40, 0x0E, 0x1F, 0x40})}}, {"SSND", {4, be().u32(0)}}}), true, false, 0},
        BadRow{"aifCommonTooShort", true,
            aifWith({{"COMM", {16, truncated(commBody(1, 4, 16, {0x40, 0x0E, 0x1F, 0x40}), 2)}}, {"SSND", {16, samplesBe(4)}}}), true, false, 0},
        BadRow{"aif8Bit", true,
            aifWith({{"COMM", {18, commBody(1, 4, 8, {0x40, 0x0E, 0x1F, 0x40})}}, {"SSND", {12, be().u32(0).u32(0).u32(0)}}}), true, false, 4},
        BadRow{"aifShorterThanHeader", true, be().tag("FORM").u32(4).tag("AI"), false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(file.getLoopType(), GenericWaveFile::LoopType_Alternate);
    EXPECT_EQ(file.getFineTune(), 32);
    EXPECT_EQ(file.getVolume(), 127);
}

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

} // namespace
