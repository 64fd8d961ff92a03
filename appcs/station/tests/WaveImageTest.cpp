// Wave image loads and saves against wave memory held in the test: block sizes and offsets, the
// stereo split, the loop copy, cancellation, the length limit and the progress notices.
#include <string>
#include <vector>

#include "WaveTestSupport.h"
#include "contsrv/WavFile.h"
#include "station/WaveImage.h"

namespace wave_image_test
{

using namespace ContSrv;
using namespace StationWaveTest;

namespace
{

// A WAV file that reports a sample length of its own, whatever its data holds.
class LongWavFile : public WavFile
{
public:
    // The last argument for the base class is the request id, the number under which progress is
    // reported and a request can be cancelled.
    LongWavFile(const char* path, std::uint32_t length) : WavFile(path, OpenMode_Read, 9), length(length) {}
    // Only the reported length changes. The image data still comes from the short file, so limits
    // can be tested without a file of many megabytes.
    std::uint32_t getSampleLength() const override { return length; }
    std::uint32_t length;
};

} // namespace

class WaveImage : public WaveFixture<Server>
{
protected:
    void SetUp() override
    {
        WaveFixture<Server>::SetUp();
        start(4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, (root + "/preset").c_str(), (root + "/user").c_str(), true);
    }
    // Copies the waveform under the lock, so that a test can look at the bytes without holding it.
    std::vector<std::uint8_t> image(unsigned int waveId)
    {
        std::lock_guard<std::mutex> lock(memory.mutex);
        return memory.images[waveId];
    }
};

TEST_F(WaveImage, AMonoFileLoadsInBlocksOf4096WithAProgressNoticeAfterEach)
{
    // 10000 bytes of samples.
    putFile("/station-wave/mono.wav", wavBytes(1, counting(5000)));
    WavFile file("/station-wave/mono.wav", OpenMode_Read, 21);
    // 5000 samples of two bytes each. The block lengths expected below, 4096 + 4096 + 1808, add up
    // to this.
    ASSERT_EQ(file.getImageDataSize(), 10000u);
    GenericWaveSaveLoader loader(*server);
    // A mono file uses only the first of the two wave ids, here 7. The last argument is the
    // progress value that stands for the finished load.
    EXPECT_EQ(loader.load(0, file, 7, 8, 950), ContRes_Success);

    const std::vector<Transfer> writes = memory.toMemory();
    ASSERT_EQ(writes.size(), 3u);
    const unsigned int offsets[] = {0, 4096, 8192};
    const unsigned int lengths[] = {4096, 4096, 1808};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(writes[i].waveId, 7u);
        EXPECT_EQ(writes[i].offset, offsets[i]);
        EXPECT_EQ(writes[i].length, lengths[i]);
    }
    // Little-endian samples: sample n (from 1) at byte 2(n-1).
    const std::vector<std::uint8_t> bytes = image(7);
    ASSERT_EQ(bytes.size(), 10000u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[9998], 0x88); // sample 5000 = 0x1388
    EXPECT_EQ(bytes[9999], 0x13);

    // The notices arrive separately from the load's return, so the test has to wait for all three
    // before it compares them.
    ASSERT_TRUE(
        client->waitFor([](const std::vector<ContSrvTest::Received>& events) { return events.size() >= 3; }));
    // 950 x done / 10000, truncated.
    EXPECT_EQ(progressOf(EvtTyp_ProgressLoad, 21), (std::vector<std::uint32_t>{389, 778, 950}));
}

TEST_F(WaveImage, AStereoFilesFirstFrameLandsAtOffsetZeroOfBothWaveforms)
{
    // Frames (L, R): (0x1111, 0x2222), (0x3333, 0x4444), ...
    std::vector<std::uint16_t> samples;
    // Frame i holds 0x1111 + i on the left and 0x2222 + i on the right, so each frame is different
    // and a shifted one would be noticed.
    for (std::uint16_t i = 0; i < 1500; ++i)
    {
        samples.push_back(std::uint16_t(0x1111 + i));
        samples.push_back(std::uint16_t(0x2222 + i));
    }
    putFile("/station-wave/stereo.wav", wavBytes(2, samples));
    WavFile file("/station-wave/stereo.wav", OpenMode_Read, 22);
    GenericWaveSaveLoader loader(*server);
    EXPECT_EQ(loader.load(0, file, 3, 4, 1000), ContRes_Success);

    const std::vector<std::uint8_t> left = image(3);
    const std::vector<std::uint8_t> right = image(4);
    ASSERT_EQ(left.size(), 3000u);
    ASSERT_EQ(right.size(), 3000u);
    EXPECT_EQ(left[0], 0x11);
    EXPECT_EQ(left[1], 0x11);
    EXPECT_EQ(right[0], 0x22);
    EXPECT_EQ(right[1], 0x22);
    // Frame 1499 at byte 2998 of each.
    EXPECT_EQ(left[2998], std::uint8_t((0x1111 + 1499) & 0xFF));
    // The last right sample is 0x2222 + 1499 = 0x27FD. Its high byte 0x27 comes second, which
    // shows the byte order that the equal bytes of 0x2222 cannot show.
    EXPECT_EQ(right[2999], std::uint8_t((0x2222 + 1499) >> 8));
    // 6000 bytes of frames in blocks of 2048: each channel gets 1024, 1024 and 952 bytes.
    const std::vector<Transfer> writes = memory.toMemory();
    // Three blocks with one write per channel, left before right. Entries 4 and 5 are therefore
    // the last block: 6000 - 2 x 2048 = 1904 bytes, or 952 for each side.
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes[4].offset, 2048u);
    EXPECT_EQ(writes[4].length, 952u);
    EXPECT_EQ(writes[5].waveId, 4u);
}

TEST_F(WaveImage, TheLoopCopyMovesSixBytesOnlyWhenTheFileAsksForIt)
{
    // The loop ends within 3 samples of the end: the file asks for the extra copy.
    putFile("/station-wave/loop.wav", wavBytes(1, counting(100), true, 10, 98));
    WavFile looped("/station-wave/loop.wav", OpenMode_Read, 23);
    ASSERT_TRUE(looped.isAdditionalCopy());
    GenericWaveSaveLoader loader(*server);
    EXPECT_EQ(loader.load(0, looped, 5, 6, 1000), ContRes_Success);
    const std::vector<std::uint8_t> bytes = image(5);
    // The copy ends at sample 98 + 3 = 101, byte 202, so the image grows two bytes beyond the 200
    // of the file.
    ASSERT_GE(bytes.size(), 202u);
    // Samples 11, 12, 13 (bytes 20..25) reappear at the loop end, byte 196.
    const std::vector<std::uint8_t> expected = {11, 0, 12, 0, 13, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 196, bytes.begin() + 202), expected);

    putFile("/station-wave/noloop.wav", wavBytes(1, counting(100), true, 10, 50));
    WavFile plain("/station-wave/noloop.wav", OpenMode_Read, 24);
    ASSERT_FALSE(plain.isAdditionalCopy());
    EXPECT_EQ(loader.load(0, plain, 9, 10, 1000), ContRes_Success);
    const std::vector<std::uint8_t> untouched = image(9);
    ASSERT_EQ(untouched.size(), 200u);
    // Byte 100 is where the loop end 50 lies. A copy made by mistake would have put sample 11
    // there.
    EXPECT_EQ(untouched[100], 51); // sample 51 stays where it is
    // The memory still remembers the first load with its six-byte write, so only transfers to wave
    // 9 are looked at.
    for (const Transfer& t : memory.toMemory())
        EXPECT_TRUE(t.waveId != 9 || t.length != 6);
}

TEST_F(WaveImage, ARequestCancelledBeforeItStartsMovesNothing)
{
    putFile("/station-wave/mono.wav", wavBytes(1, counting(5000)));
    putFile("/station-wave/stereo.wav", wavBytes(2, counting(5000)));
    {
        std::lock_guard<std::mutex> lock(memory.mutex);
        // These are the request ids of the three files below.
        memory.cancelled = {31, 32, 33};
    }
    GenericWaveSaveLoader loader(*server);
    WavFile mono("/station-wave/mono.wav", OpenMode_Read, 31);
    // A cancelled request reports success, so the result alone does not tell a caller that
    // anything was moved.
    EXPECT_EQ(loader.load(0, mono, 1, 2, 1000), ContRes_Success);
    WavFile stereo("/station-wave/stereo.wav", OpenMode_Read, 32);
    EXPECT_EQ(loader.load(0, stereo, 1, 2, 1000), ContRes_Success);
    EXPECT_TRUE(memory.toMemory().empty());

    const std::string out = root + "/out.wav";
    WavFile target(out.c_str(), OpenMode_Write, 33);
    target.setSampleBlockCount(1);
    target.setBitsPerSample(16);
    target.setSampleRate(44100);
    target.setSampleLength(100);
    EXPECT_EQ(loader.save(0, 1, 2, target, 900), ContRes_Success);
    std::lock_guard<std::mutex> lock(memory.mutex);
    // Looks at the transfers in both directions, because a save reads from wave memory and would
    // not appear among the writes.
    EXPECT_TRUE(memory.transfers.empty());
}

TEST_F(WaveImage, SampleLengthsUpTo16777215Load)
{
    putFile("/station-wave/short.wav", wavBytes(1, counting(10)));
    GenericWaveSaveLoader loader(*server);
    // 16777215 is 2^24 - 1, the largest length accepted. The file still holds only ten samples, so
    // the load needs a single write.
    LongWavFile longest("/station-wave/short.wav", 16777215);
    EXPECT_EQ(GenericWaveSaveLoader::checkPlayableWaveFile(longest), ContRes_Success);
    EXPECT_EQ(loader.load(0, longest, 1, 2, 1000), ContRes_Success);
    EXPECT_EQ(memory.toMemory().size(), 1u);

    LongWavFile tooLong("/station-wave/short.wav", 16777216);
    EXPECT_EQ(GenericWaveSaveLoader::checkPlayableWaveFile(tooLong), ContRes_WaveImageTooLong);
    EXPECT_EQ(loader.load(0, tooLong, 1, 2, 1000), ContRes_WaveImageTooLong);
    // The count is unchanged: a file that is too long is refused before its first block is
    // written.
    EXPECT_EQ(memory.toMemory().size(), 1u);
}

TEST_F(WaveImage, AFailingMemoryWriteEndsTheLoadWithItsResult)
{
    putFile("/station-wave/mono.wav", wavBytes(1, counting(5000)));
    // The second of the three writes that 10000 bytes need will fail.
    memory.failToMemoryAt = 2;
    GenericWaveSaveLoader loader(*server);
    WavFile file("/station-wave/mono.wav", OpenMode_Read, 41);
    EXPECT_EQ(loader.load(0, file, 1, 2, 1000), ContRes_WriteError);
    // The failed write is recorded as well, so two entries mean that the third block was never
    // sent.
    EXPECT_EQ(memory.toMemory().size(), 2u);
}

TEST_F(WaveImage, AMonoSaveWritesTheWaveformMemoryIntoTheFile)
{
    {
        std::lock_guard<std::mutex> lock(memory.mutex);
        memory.images[12].resize(10000);
        for (std::size_t i = 0; i < 10000; ++i)
            memory.images[12][i] = std::uint8_t(i * 7);
    }
    const std::string out = root + "/saved.wav";
    {
        // The target lives in a scope of its own, so it is closed and gone before the same file is
        // opened for reading.
        WavFile target(out.c_str(), OpenMode_Write, 51);
        target.setSampleBlockCount(1);
        target.setBitsPerSample(16);
        target.setSampleRate(44100);
        target.setNoteLow(0);
        target.setNoteHigh(127);
        target.setVelocityLow(1);
        target.setVelocityHigh(127);
        target.setCenterNote(60);
        target.setLoopType(GenericWaveFile::LoopType_Forward);
        target.setLoopStartPoint(0);
        // The last of the 5000 samples, counted from 0.
        target.setLoopEndPoint(4999);
        target.setSampleLength(5000);
        GenericWaveSaveLoader loader(*server);
        EXPECT_EQ(loader.save(0, 12, 13, target, 900), ContRes_Success);
        EXPECT_EQ(loader.getProcessType(), GenericWaveSaveLoader::ProcessType_Save);
        EXPECT_EQ(target.close(), ContRes_Success);
    }
    WavFile back(out.c_str(), OpenMode_Read, 52);
    ASSERT_EQ(back.getImageDataSize(), 10000u);
    std::vector<std::uint8_t> bytes(10000);
    // Goes in as the room in the buffer and comes back as the number of bytes read, so it is
    // checked again after the call.
    unsigned int size = 10000;
    back.initImageReadWrite();
    ASSERT_EQ(back.readImage(bytes.data(), size, Endian::Little), ContRes_Success);
    ASSERT_EQ(size, 10000u);
    for (std::size_t i = 0; i < 10000; i += 997)
        EXPECT_EQ(bytes[i], std::uint8_t(i * 7)) << i;
    ASSERT_TRUE(
        client->waitFor([](const std::vector<ContSrvTest::Received>& events) { return events.size() >= 3; }));
    // Whatever the steps between, the last notice must be the end value passed to save.
    EXPECT_EQ(progressOf(EvtTyp_ProgressSave, 51).back(), 900u);
}

// Has a suite name of its own, because GoogleTest does not allow TEST and TEST_F to share one.
TEST(WaveImageSamples, MixAndSeparateAreInverse)
{
    const unsigned char left[4] = {1, 2, 3, 4};
    const unsigned char right[4] = {5, 6, 7, 8};
    unsigned char frames[8] = {};
    // The length is that of one channel, so the frame buffer must be twice as large. Separating,
    // below, takes the length of the mixed frames instead, 8 here.
    GenericWaveSaveLoader::mixImage(frames, left, right, 4);
    // The channels alternate in units of one 16-bit sample: bytes 1, 2 from the left, then 5, 6
    // from the right.
    const unsigned char expected[8] = {1, 2, 5, 6, 3, 4, 7, 8};
    EXPECT_EQ(std::vector<unsigned char>(frames, frames + 8),
              std::vector<unsigned char>(expected, expected + 8));
    unsigned char l[4] = {}, r[4] = {};
    GenericWaveSaveLoader::separateStereoImage(l, r, frames, 8);
    EXPECT_EQ(std::vector<unsigned char>(l, l + 4), std::vector<unsigned char>(left, left + 4));
    EXPECT_EQ(std::vector<unsigned char>(r, r + 4), std::vector<unsigned char>(right, right + 4));
}

} // namespace wave_image_test
