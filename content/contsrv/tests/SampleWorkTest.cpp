// The work client's sample files: createWaveFile gives a WAV file that is written to the disk when
// it is closed, and openWaveFile reads it back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "WorkTestSupport.h"
#include "contsrv/File.h"
#include "contsrv/GenericWaveFile.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"

namespace sample_work_test
{

using namespace ContSrv;
using namespace WorkTest;

namespace
{

// Gives a test a folder to fill in; once it is set, TearDown takes the WAV file and the folder
// away even when an assertion ended the test early.
class WorkSampleFiles : public WorkFixture
{
protected:
    void TearDown() override
    {
        // A test that stopped before its folder was made has nothing on the disk to clear.
        if (!folder.empty())
        {
            // The WAV file goes first because rmdir takes only an empty folder. The result is not
            // looked at, as a test that passed has already removed the file.
            std::remove((folder + "/000.wav").c_str());
            ::rmdir(folder.c_str());
        }
        WorkFixture::TearDown();
    }
    std::string folder;
};

TEST_F(WorkSampleFiles, CreatedWaveFileIsWrittenOnCloseAndOpensAgain)
{
    start();
    auto work = makeWork();
    // mkdtemp writes the folder's real name over the six X's, so this has to be an array that can
    // be changed and not a pointer to a literal.
    char pattern[] = "/tmp/work-samples-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;

    std::string created;
    unsigned int result = 0;
    GenericWaveFile* file = work->createWaveFile(folder.c_str(), created, result);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(result, ContRes_Success);
    EXPECT_EQ(created, folder + "/000.wav");

    file->setSampleBlockCount(2);
    file->setBitsPerSample(16);
    file->setSampleRate(44100);
    file->setCenterNote(60);
    file->setLoopType(GenericWaveFile::LoopType_Off);
    file->setSampleLength(3);
    file->initImageReadWrite();
    // Three samples in each of two blocks at 16 bits: 3 * 2 * 2 = 12 bytes.
    std::vector<std::uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // writeImage gets a pointer through which it could change the buffer, so the later comparison
    // uses a copy taken beforehand.
    const std::vector<std::uint8_t> written = samples;
    unsigned int size = static_cast<unsigned int>(samples.size());
    ASSERT_EQ(file->writeImage(samples.data(), size, Endian::Little), ContRes_Success);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(work->closeWaveFile(file, false), ContRes_Success);

    struct stat st
    {
    };
    ASSERT_EQ(::stat(created.c_str(), &st), 0);
    // The whole file is 116 bytes, the 12 sample bytes among them.
    EXPECT_EQ(st.st_size, 12 + 24 + 8 + 12 + 16 + 44);
    // File does not know the WAV file although stat finds it: closing wrote it to the disk alone.
    EXPECT_FALSE(File::exists(created.c_str()));

    GenericWaveFile* back = work->openWaveFile(created.c_str(), result);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(result, ContRes_Success);
    EXPECT_TRUE(back->isLoadableFormat());
    EXPECT_EQ(back->getSampleBlockCount(), 2);
    EXPECT_EQ(back->getSampleLength(), 3u);
    EXPECT_EQ(back->getWaveMemorySize(), 12u);
    back->initImageReadWrite();
    // The buffer is larger than the image on purpose: size goes in as the room, 32, and comes back
    // as the bytes read, to which the vector is cut before it is compared.
    std::vector<std::uint8_t> read(32);
    size = 32;
    EXPECT_EQ(back->readImage(read.data(), size, Endian::Little), ContRes_Success);
    read.resize(size);
    EXPECT_EQ(read, written);

    // Closing with remove takes the file off the disk.
    EXPECT_EQ(work->closeWaveFile(back, true), ContRes_Success);
    EXPECT_NE(::stat(created.c_str(), &st), 0);
}

// Here no format is set and no image written before the close, and afterwards neither the disk nor
// File has the name that createWaveFile gave out.
TEST_F(WorkSampleFiles, UnwrittenWaveFileLeavesNothingBehind)
{
    start();
    auto work = makeWork();
    char pattern[] = "/tmp/work-samples-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    std::string created;
    unsigned int result = 0;
    GenericWaveFile* file = work->createWaveFile(folder.c_str(), created, result);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(work->closeWaveFile(file, true), ContRes_Success);
    struct stat st
    {
    };
    EXPECT_NE(::stat(created.c_str(), &st), 0);
    EXPECT_FALSE(File::exists(created.c_str()));
}

} // namespace

} // namespace sample_work_test
