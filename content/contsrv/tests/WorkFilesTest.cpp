// The work client's files: data file paths, data and waveform files with their budgets, sample
// files, backups and the storage.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "WorkTestSupport.h"
#include "contsrv/DataFile.h"
#include "contsrv/FileLayer.h"

namespace work_files_test
{

using namespace ContSrv;
using namespace WorkTest;

namespace
{

// A failed read comes back as the text "<missing>" rather than an error, so a comparison against
// expected content fails with a readable message. It goes through the standard FileLayer.
std::string readAll(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (FileLayer::standard().readFile(path.c_str(), bytes) != ContRes_Success)
        return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

// Puts text into the file store, whereas diskFile works on the real file system. An existing file
// is removed first, so old content never mixes with the new. Both results are ignored, so a failed
// store shows only in the checks that follow it.
void storeFile(const std::string& path, const std::string& text)
{
    File::remove(path.c_str());
    File::setFile(path.c_str(), text.data(), text.size());
}

// A disk directory of its own, removed at the end.
class DiskRoot
{
public:
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable local array,
    // and the name is copied into path before that array goes away. On failure path stays empty,
    // which tests can check before using it.
    DiskRoot()
    {
        char pattern[] = "/tmp/work-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    // The error_code overload reports file system errors without throwing, which matters in a
    // destructor: an exception there would end the whole test run.
    ~DiskRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Makes a file of exactly size bytes without writing that much data. Missing parent directories
// are created first, then an empty file, because resize_file works only on a file that exists. The
// bytes added by growing read as zero. Errors from the std::filesystem calls are thrown and so
// fail the test.
void diskFile(const std::string& path, std::uintmax_t size)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream(path, std::ios::binary) << "";
    }
    std::filesystem::resize_file(path, size);
}

// One recorded request for a sample file. The path is held as a string of its own, so it stays
// valid after the caller's buffer is gone.
struct SampleCall
{
    SampleFileKind kind;
    std::string path;
    unsigned int mode;
};

// Records the sample files it is asked to make; makes none.
class SampleWork : public Work
{
public:
    using Work::Work;
    std::vector<SampleCall> calls;

protected:
    // Answers success together with a null file. Callers of createWaveFile, createGenericWaveFile
    // and openWaveFile therefore get null in the good case too, and the tests tell success from
    // refusal by the result code and by the number of recorded calls.
    GenericWaveFile* makeSampleFile(SampleFileKind kind, const char* path, unsigned int mode,
                                    unsigned int& result) override
    {
        calls.push_back({kind, path, mode});
        result = ContRes_Success;
        return nullptr;
    }
};

// Does not start anything by itself: each test calls start(), because some need the work directory
// on a DiskRoot and pass its path.
class WorkFiles : public WorkFixture
{
};

// ---------------------------------------------------------------------------------------------
// Data file paths

struct PathCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    _ContType type;
    std::uint32_t number;
    unsigned int result;
    const char* base; // "work", "preset" or "" (path untouched)
    // Appended to the directory chosen by base. With an empty base it is the whole expected path,
    // which is why the refused rows hold the word "untouched".
    const char* rest;
};

class WorkDataFilePath : public WorkFixture, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(WorkDataFilePath, IsBuiltFromTheRightDirectory)
{
    const PathCase& c = GetParam();
    start();
    auto work = makeWork();
    // A known starting value shows whether a refused call leaves the caller's string alone. For
    // example, Performance 8 answers ContRes_DoNothing and path must still read "untouched", while
    // Performance 2 must give the work directory plus "performance/002-Performance.pfm".
    std::string path = "untouched";
    EXPECT_EQ(work->getDataFilePath(c.type, c.number, path), c.result);
    const std::string base = std::string(c.base) == "work"     ? workDirectory
                             : std::string(c.base) == "preset" ? presetDirectory
                                                               : std::string();
    EXPECT_EQ(path, base + c.rest);
}

// The result code alone does not tell whether the path was filled: PresetSongMultiWithoutSng
// answers ContRes_DoNothing and still yields a preset path, while PerformanceBeyondTable and
// VoidVoice leave it as it was. Voices in the work directory carry their number as six hex digits,
// such as 3F8085; the preset ones carry three digits, such as 000.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkDataFilePath,
    ::testing::Values(
        PathCase{"VoiceWithoutEntry", ContType_Voice, 0x3F8085, ContRes_Success, "work",
                 "voice/3F8085-Voice.vce"},
        PathCase{"UserVoice", ContType_Voice, 0x3F0801, ContRes_Success, "work", "voice/3F0801-Voice.vce"},
        PathCase{"PresetVoice", ContType_Voice, 0x3F0000, ContRes_Success, "preset", "voice/000-Grand.vce"},
        PathCase{"PresetSongMulti", ContType_PresetSongMulti, 0, ContRes_Success, "preset",
                 "song/000-Demo.smt"},
        PathCase{"PresetSongMultiWithoutSng", ContType_PresetSongMulti, 1, ContRes_DoNothing, "preset",
                 "song/001-Other.pch"},
        PathCase{"Performance", ContType_Performance, 2, ContRes_Success, "work",
                 "performance/002-Performance.pfm"},
        PathCase{"PerformanceBeyondTable", ContType_Performance, 8, ContRes_DoNothing, "", "untouched"},
        PathCase{"DummyWaveform", ContType_Waveform, 0, ContRes_Success, "work",
                 "waveform/0000-Waveform.wfm"},
        PathCase{"VoidVoice", ContType_Voice, ContentNumber_Void, ContRes_DoNothing, "", "untouched"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Data files

TEST_F(WorkFiles, PresetFilesOpenOnlyForReadingAndOnlyWhenTheyExist)
{
    start();
    auto work = makeWork();
    const std::string presetFile = presetDirectory + "voice/000-Grand.vce";
    EXPECT_EQ(work->openDataFile(presetFile.c_str(), OpenMode_Read), nullptr);
    storeFile(presetFile, "grand");
    // The file exists by now, so these two refusals come from the mode and not from a missing
    // file. The content check after the close confirms that neither attempt truncated or changed
    // it.
    EXPECT_EQ(work->openDataFile(presetFile.c_str(), OpenMode_Write), nullptr);
    EXPECT_EQ(work->openDataFile(presetFile.c_str(), OpenMode_ReadWrite), nullptr);
    DataFile* file = work->openDataFile(presetFile.c_str(), OpenMode_Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(work->closeDataFile(file, ContType_Void), ContRes_Success);
    EXPECT_EQ(readAll(presetFile), "grand");

    const std::string userFile = workDirectory + "voice/3F0801-Voice.vce";
    EXPECT_EQ(work->openDataFile(userFile.c_str(), OpenMode_Read), nullptr);
    // In the work directory, opening for writing creates the file that the read just before could
    // not find.
    file = work->openDataFile(userFile.c_str(), OpenMode_Write);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(work->closeDataFile(file, ContType_Void), ContRes_Success);
    EXPECT_TRUE(File::exists(userFile.c_str()));
    EXPECT_EQ(work->closeDataFile(nullptr, ContType_Voice), ContRes_DoNothing);
    EXPECT_EQ(work->openDataFile(nullptr, OpenMode_Read), nullptr);
}

// Runs the work directory on a real disk directory, so that the large filler files made by
// diskFile are counted against the budgets.
class WorkBudget : public WorkFixture
{
protected:
    void SetUp() override
    {
        WorkFixture::SetUp();
        // A fatal failure here skips the test body but TearDown still runs, with work null;
        // resetting a null pointer is harmless.
        ASSERT_FALSE(disk.path.empty());
        start(disk.path);
        work = makeWork();
    }
    void TearDown() override
    {
        // The client goes first, while what the fixture set up still stands. The disk directory is
        // removed last, when the member disk is destroyed after TearDown.
        work.reset();
        WorkFixture::TearDown();
    }
    // Opens a data file in the work directory, writes a few bytes and hands it to closeDataFile.
    unsigned int writeAndClose(const std::string& path, _ContType type)
    {
        DataFile* file = work->openDataFile(path.c_str(), OpenMode_Write);
        EXPECT_NE(file, nullptr);
        // ASSERT macros need a void function, so the null case is handled by hand: the expectation
        // has already failed the test, and the early return avoids using a null file.
        if (file == nullptr)
            return ContRes_OpenError;
        Data* data = file->openData();
        EXPECT_NE(data, nullptr);
        EXPECT_EQ(file->closeData(data), ContRes_Success);
        return work->closeDataFile(file, type);
    }
    DiskRoot disk;
    std::unique_ptr<Work> work;
};

TEST_F(WorkBudget, VoiceOverBudgetAnswersFullAndKeepsTheUsersFile)
{
    const std::string big = workDirectory + "voice/big.vce";
    // 4097 KiB is 4,195,328 bytes, 1 KiB past 4 MiB, which alone puts the voices over their
    // budget. The name follows no numbering scheme and the file still counts.
    diskFile(big, 4097u * 1024u);
    const std::string path = workDirectory + "voice/3F0801-Voice.vce";
    EXPECT_EQ(writeAndClose(path, ContType_Voice), ContRes_DiskFull);
    EXPECT_TRUE(File::exists(path.c_str()));

    // Closing without a check never removes anything.
    EXPECT_EQ(writeAndClose(path, ContType_Void), ContRes_Success);
    EXPECT_TRUE(File::exists(path.c_str()));

    std::filesystem::remove(big);
    // The same path passes once the filler is gone, so the earlier refusal came from the total and
    // not from this file.
    EXPECT_EQ(writeAndClose(path, ContType_Voice), ContRes_Success);
    EXPECT_TRUE(File::exists(path.c_str()));
}

TEST_F(WorkBudget, ArpeggioOverBudgetIsRemovedWithItsFullCode)
{
    // 1025 KiB is 1,049,600 bytes, 1 KiB past 1 MiB. Unlike a voice, the arpeggio that was just
    // closed is deleted when its budget is exceeded.
    diskFile(workDirectory + "arpeggio/big.arp", 1025u * 1024u);
    const std::string path = workDirectory + "arpeggio/001-Arpeggio.arp";
    EXPECT_EQ(writeAndClose(path, ContType_Arpeggio), ContRes_ArpeggioMemoryFull);
    EXPECT_FALSE(File::exists(path.c_str()));
}

TEST_F(WorkBudget, PatternsAndSongsShareOneBudget)
{
    // 600 KiB of songs and 500 KiB of patterns make 1100 KiB, which is refused. Once the song is
    // removed the 500 KiB of patterns pass, so it is the sum over both directories that counts.
    diskFile(workDirectory + "song/big.sng", 600u * 1024u);
    diskFile(workDirectory + "pattern/big.ptn", 500u * 1024u);
    const std::string path = workDirectory + "pattern/001-Pattern.ptn";
    EXPECT_EQ(writeAndClose(path, ContType_Pattern), ContRes_SequencerMemoryFull);
    EXPECT_FALSE(File::exists(path.c_str()));
    std::filesystem::remove(workDirectory + "song/big.sng");
    EXPECT_EQ(writeAndClose(path, ContType_Pattern), ContRes_Success);
}

TEST_F(WorkBudget, DataFileOnStorageIsANewEmptyFileThere)
{
    std::string storage;
    ASSERT_EQ(work->getStorageDirectory(storage), ContRes_Success);
    // The directory is made here so that the path can be created inside it.
    std::filesystem::create_directories(storage);
    std::string path;
    EXPECT_EQ(work->createDataFilePathOnStorage(path), ContRes_Success);
    // The path must begin with the storage directory and be longer than it, so the directory
    // itself would not pass. The file must also exist already and be empty: the call creates it
    // and does not just choose a name.
    EXPECT_EQ(path.compare(0, storage.size(), storage), 0);
    EXPECT_GT(path.size(), storage.size());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(WorkBudget, WaveformFilesAreNamedByNumberAndRemovedOverTheirBudget)
{
    EXPECT_EQ(work->openWaveformFile(5, OpenMode_Write), nullptr); // beyond the five entries
    EXPECT_EQ(work->openWaveformFile(ContentNumber_Void, OpenMode_Write), nullptr);
    WaveformFile* dummy = work->openWaveformFile(ContentNumber_DummyWaveform, OpenMode_Write);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->getPath(), workDirectory + "waveform/0000-Waveform.wfm");
    EXPECT_EQ(work->closeWaveformFile(dummy), ContRes_Success);

    // Added only after the dummy waveform was closed, so that close is judged without the filler
    // and succeeds.
    diskFile(workDirectory + "waveform/big.wfm", 4097u * 1024u);
    WaveformFile* file = work->openWaveformFile(2, OpenMode_Write);
    ASSERT_NE(file, nullptr);
    // Copied before the close, because the file object is not to be used after it has been handed
    // back.
    const std::string path = file->getPath();
    EXPECT_EQ(path, workDirectory + "waveform/0002-Waveform.wfm");
    EXPECT_EQ(work->closeWaveformFile(file), ContRes_WaveformFull);
    EXPECT_FALSE(File::exists(path.c_str()));
    EXPECT_EQ(work->closeWaveformFile(nullptr), ContRes_DoNothing);
}

TEST_F(WorkFiles, TemporaryAndDummyWaveformFilesAreRemovedByPath)
{
    start();
    auto work = makeWork();
    std::string temporary;
    ASSERT_EQ(work->getDataFilePath(ContType_Voice, ContentNumber_Temporary, temporary), ContRes_Success);
    // The 6 is the length of "voice/". Only the directory is pinned; the temporary file's own name
    // is left open.
    EXPECT_EQ(temporary.compare(0, workDirectory.size() + 6, workDirectory + "voice/"), 0);
    storeFile(temporary, "t");
    EXPECT_EQ(work->removeContent(ContType_Voice, ContentNumber_Temporary), ContRes_Success);
    EXPECT_FALSE(File::exists(temporary.c_str()));

    const std::string dummy = workDirectory + "waveform/0000-Waveform.wfm";
    storeFile(dummy, "d");
    EXPECT_EQ(work->removeContent(ContType_Waveform, ContentNumber_DummyWaveform), ContRes_Success);
    EXPECT_FALSE(File::exists(dummy.c_str()));
    // Nothing was sent to the server, so both removals were done on the files alone.
    EXPECT_TRUE(server->sent.empty());
}

// ---------------------------------------------------------------------------------------------
// Sample files

TEST_F(WorkFiles, WaveFileTakesTheFirstFreeNumberAsTheFileLayerSeesIt)
{
    start();
    auto work = makeWork<SampleWork>();
    DiskRoot disk;
    diskFile(disk.path + "/000.wav", 4);
    diskFile(disk.path + "/001.wav", 4);
    std::string created;
    unsigned int result = 0;
    EXPECT_EQ(work->createWaveFile(disk.path.c_str(), created, result), nullptr);
    EXPECT_EQ(result, ContRes_Success);
    EXPECT_EQ(created, disk.path + "/002.wav");
    ASSERT_EQ(work->calls.size(), 1u);
    EXPECT_EQ(work->calls[0].path, disk.path + "/002.wav");
    EXPECT_EQ(work->calls[0].mode, OpenMode_Write);
    EXPECT_EQ(work->calls[0].kind, SampleFileKind::Wav);

    // A file of the store at that name is taken as well.
    storeFile(disk.path + "/002.wav", "x");
    (void)work->createWaveFile(disk.path.c_str(), created, result);
    EXPECT_EQ(created, disk.path + "/003.wav");
    // DiskRoot clears only its disk directory, so the entry in the store is taken out by hand.
    File::remove((disk.path + "/002.wav").c_str());
}

TEST_F(WorkFiles, WaveFileWithEveryNumberTakenAnswersWaveMemoryFull)
{
    start();
    auto work = makeWork<SampleWork>();
    DiskRoot disk;
    // Takes every three-digit name from 000 to 999. Each descriptor is closed at once, as a
    // thousand open ones could reach the process limit.
    for (int i = 0; i < 1000; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "/%03d.wav", i);
        const int fd = ::open((disk.path + name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // A value that must survive: when no number is free, the caller's string is not changed.
    std::string created = "before";
    unsigned int result = 0;
    EXPECT_EQ(work->createWaveFile(disk.path.c_str(), created, result), nullptr);
    EXPECT_EQ(result, 0x80150003u);
    EXPECT_EQ(created, "before");
    EXPECT_TRUE(work->calls.empty());
}

TEST_F(WorkFiles, WaveFileDirectoryMistakes)
{
    start();
    auto work = makeWork<SampleWork>();
    DiskRoot disk;
    diskFile(disk.path + "/plain", 1);
    std::string created;
    unsigned int result = 0;
    EXPECT_EQ(work->createWaveFile(nullptr, created, result), nullptr);
    EXPECT_EQ(result, ContRes_IllegalFileName);
    EXPECT_EQ(work->createWaveFile((disk.path + "/plain").c_str(), created, result), nullptr);
    EXPECT_EQ(result, ContRes_NotDirectory);
    EXPECT_EQ(work->createWaveFile((disk.path + "/missing").c_str(), created, result), nullptr);
    EXPECT_EQ(result, ContRes_FileNotFound);
    // The slash and 247 letters make 248 characters, and a name such as "/000.wav" would bring
    // that to 256. The directory does not exist either, yet the answer is ContRes_FileNameTooLong,
    // so the length is judged before existence.
    const std::string tooLong = "/" + std::string(247, 'd');
    EXPECT_EQ(work->createWaveFile(tooLong.c_str(), created, result), nullptr);
    EXPECT_EQ(result, ContRes_FileNameTooLong);
    EXPECT_TRUE(work->calls.empty());
}

struct ExtensionCase
{
    const char* name;
    const char* path;
    unsigned int result;
    bool made;
    // Compared only when made is true; the refused rows carry Wav merely to fill the field.
    SampleFileKind kind;
};

class WorkSampleExtension : public WorkFixture, public ::testing::WithParamInterface<ExtensionCase>
{
};

TEST_P(WorkSampleExtension, ChoosesTheKindByTheLastFourCharacters)
{
    const ExtensionCase& c = GetParam();
    start();
    auto work = makeWork<SampleWork>();
    unsigned int result = 0;
    EXPECT_EQ(work->createGenericWaveFile(c.path, OpenMode_Write, result), nullptr);
    EXPECT_EQ(result, c.result);
    // Fatal on purpose, since calls[0] is read next and must exist.
    ASSERT_EQ(work->calls.size(), c.made ? 1u : 0u);
    if (c.made)
    {
        EXPECT_EQ(work->calls[0].kind, c.kind);
    }
}

// Upper case is accepted as well. "x.aiff" is refused because its last four characters are "aiff"
// and not ".aif", and "wav" because it has only three. A null path gets the same code as an
// unknown extension.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkSampleExtension,
    ::testing::Values(ExtensionCase{"Wav", "/s/a.wav", ContRes_Success, true, SampleFileKind::Wav},
                      ExtensionCase{"UpperCaseWav", "/s/A.WAV", ContRes_Success, true, SampleFileKind::Wav},
                      ExtensionCase{"Aif", "/s/b.aif", ContRes_Success, true, SampleFileKind::Aif},
                      ExtensionCase{"Aiff", "x.aiff", 0x8015001Eu, false, SampleFileKind::Wav},
                      ExtensionCase{"Mp3", "/s/c.mp3", 0x8015001Eu, false, SampleFileKind::Wav},
                      ExtensionCase{"TooShort", "wav", 0x8015001Eu, false, SampleFileKind::Wav},
                      ExtensionCase{"Null", nullptr, 0x8015001Eu, false, SampleFileKind::Wav}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) { return std::string(info.param.name); });

TEST_F(WorkFiles, OpenWaveFileFindsStoredFilesAndRefusesDirectories)
{
    start();
    auto work = makeWork<SampleWork>();
    const std::string stored = ContSrvTest::uniqueRoot("work-wave") + "/s.wav";
    storeFile(stored, "RIFF");
    unsigned int result = 0;
    (void)work->openWaveFile(stored.c_str(), result);
    EXPECT_EQ(result, ContRes_Success);
    ASSERT_EQ(work->calls.size(), 1u);
    EXPECT_EQ(work->calls[0].mode, OpenMode_Read);
    // An existing directory is answered as an illegal name here, whereas a missing file gets
    // ContRes_FileNotFound.
    EXPECT_EQ(work->openWaveFile("/tmp", result), nullptr);
    EXPECT_EQ(result, ContRes_IllegalFileName);
    EXPECT_EQ(work->openWaveFile(nullptr, result), nullptr);
    EXPECT_EQ(result, ContRes_IllegalFileName);
    EXPECT_EQ(work->openWaveFile((stored + ".missing.wav").c_str(), result), nullptr);
    EXPECT_EQ(result, ContRes_FileNotFound);
    // Still the one call from the first open: the refused paths never reached makeSampleFile.
    EXPECT_EQ(work->calls.size(), 1u);
    EXPECT_EQ(work->closeWaveFile(nullptr, true), ContRes_DoNothing);
}

// ---------------------------------------------------------------------------------------------
// Backups

TEST_F(WorkFiles, BackupOfAStoredFileIsRestoredOverANewerFile)
{
    start();
    auto work = makeWork();
    const std::string path = workDirectory + "voice/3F0801-Voice.vce";
    // The backup keeps the file's name and only swaps its directory, from voice to backup.
    const std::string backup = workDirectory + "backup/3F0801-Voice.vce";
    std::string named;
    EXPECT_EQ(work->getBackupFileNames(path.c_str(), named), ContRes_Success);
    EXPECT_EQ(named, backup);

    storeFile(path, "old");
    EXPECT_EQ(work->createBackupDataFile(path.c_str()), ContRes_Success);
    // Backing up moves the file: the original path is free afterwards.
    EXPECT_FALSE(File::exists(path.c_str()));
    EXPECT_EQ(readAll(backup), "old");

    storeFile(path, "newer");
    EXPECT_EQ(work->restoreBackupDataFile(path.c_str()), ContRes_Success);
    EXPECT_EQ(readAll(path), "old");
    EXPECT_FALSE(File::exists(backup.c_str()));

    // No backup: the file made since is removed.
    EXPECT_EQ(work->restoreBackupDataFile(path.c_str()), ContRes_Success);
    EXPECT_FALSE(File::exists(path.c_str()));
}

TEST_F(WorkFiles, BackupReplacesAnOlderBackupAndCanBeRemoved)
{
    start();
    auto work = makeWork();
    const std::string path = workDirectory + "voice/3F0802-Voice.vce";
    const std::string backup = workDirectory + "backup/3F0802-Voice.vce";
    // An older backup under the same name must be overwritten and not block the new one.
    storeFile(backup, "stale");
    storeFile(path, "current");
    EXPECT_EQ(work->createBackupDataFile(path.c_str()), ContRes_Success);
    EXPECT_EQ(readAll(backup), "current");
    EXPECT_EQ(work->removeBackupDataFile(path.c_str()), ContRes_Success);
    EXPECT_FALSE(File::exists(backup.c_str()));
    // A missing file is no error; relative and null paths are refused.
    EXPECT_EQ(work->createBackupDataFile(path.c_str()), ContRes_Success);
    EXPECT_EQ(work->createBackupDataFile("voice/x.vce"), ContRes_IllegalFileName);
    EXPECT_EQ(work->createBackupDataFile(nullptr), ContRes_DoNothing);
}

TEST_F(WorkFiles, BackupOfADiskFileStaysOnTheDisk)
{
    DiskRoot disk;
    ASSERT_FALSE(disk.path.empty());
    start(disk.path);
    auto work = makeWork();
    const std::string path = workDirectory + "voice/3F0803-Voice.vce";
    const std::string backup = workDirectory + "backup/3F0803-Voice.vce";
    // The backup directory is made beforehand; diskFile creates the voice directory itself.
    std::filesystem::create_directories(workDirectory + "backup");
    diskFile(path, 10);
    EXPECT_EQ(work->createBackupDataFile(path.c_str()), ContRes_Success);
    // Checked through std::filesystem to see the disk directly. The size of 10 bytes identifies
    // the file as it moves to the backup and back.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(backup), 10u);
    EXPECT_EQ(work->restoreBackupDataFile(path.c_str()), ContRes_Success);
    EXPECT_EQ(std::filesystem::file_size(path), 10u);
    EXPECT_FALSE(std::filesystem::exists(backup));
}

} // namespace

} // namespace work_files_test
