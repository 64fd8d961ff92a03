#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "savefile/AtomicFile.h"

namespace atomic_file_test
{

using SaveFile::AtomicFile;
using SaveFile::Disk;
using SaveFile::Outcome;
using SaveFile::Step;

// A disk whose primitives fail on request, as a full disk or a failing rename would, and that notes the
// order in which they are called.
class FailingDisk : public Disk
{
public:
    Step fail = Step::None;
    int error = 0;
    std::vector<std::string> calls;

    ssize_t write(int fd, const void* bytes, std::size_t n) override
    {
        calls.push_back("write");
        if (fail == Step::Write)
            return failWith<ssize_t>();
        // Small pieces, so that a file takes several writes.
        return Disk::write(fd, bytes, n > 7 ? 7 : n);
    }
    int sync(int fd) override
    {
        calls.push_back("flush");
        return fail == Step::Flush ? failWith<int>() : Disk::sync(fd);
    }
    int close(int fd) override
    {
        calls.push_back("close");
        // A close that fails has still released the descriptor.
        const int rc = Disk::close(fd);
        return fail == Step::Close ? failWith<int>() : rc;
    }
    int rename(const char* from, const char* to) override
    {
        calls.push_back("rename");
        return fail == Step::Rename ? failWith<int>() : Disk::rename(from, to);
    }
    int syncFolder(const char* folder) override
    {
        calls.push_back(std::string("flush ") + folder);
        return fail == Step::FlushFolder ? failWith<int>() : Disk::syncFolder(folder);
    }

private:
    template <typename T> T failWith()
    {
        errno = error;
        return -1;
    }
};

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("atomic-file-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    static void put(const std::string& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string get(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t modeOf(const std::string& file)
    {
        struct stat status
        {
        };
        EXPECT_EQ(::stat(file.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    std::filesystem::path dir;
};

TEST_F(AtomicFileTest, AFailureInEachStepLeavesTheOldFileAndNoTemporary)
{
    struct Row
    {
        const char* name;
        Step step;
        int error;
        const char* words; // what the failure says after the path
    };
    const Row rows[] = {
        {"write", Step::Write, ENOSPC, "could not write '%': No space left on device"},
        {"flush", Step::Flush, EIO, "could not flush to the disk '%': Input/output error"},
        {"close", Step::Close, EDQUOT, "could not close '%': Disk quota exceeded"},
        {"rename", Step::Rename, EACCES, "could not put the new file in the place of '%': Permission denied"},
    };
    const std::string target = path("song.T5E");
    for (const bool existed : {true, false})
    {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(row.name) + (existed ? ", over an old file" : ", a new file"));
            std::filesystem::remove(target);
            if (existed)
                put(target, "old contents");
            FailingDisk disk;
            disk.fail = row.step;
            disk.error = row.error;
            const std::string replacement(100, 'N');
            const Outcome outcome = SaveFile::writeFile(target, replacement.data(), replacement.size(), disk);
            EXPECT_EQ(outcome.failed, row.step);
            EXPECT_EQ(outcome.error, row.error);
            std::string words = row.words;
            words.replace(words.find('%'), 1, target);
            EXPECT_EQ(outcome.words(target), words);
            if (existed)
            {
                EXPECT_EQ(get(target), "old contents");
                EXPECT_EQ(listing(), std::vector<std::string>{"song.T5E"});
            }
            else
            {
                EXPECT_EQ(listing(), std::vector<std::string>{});
            }
        }
    }
}

TEST_F(AtomicFileTest, FailingContentsLeaveTheOldFileAndNoTemporary)
{
    const std::string target = path("song.T5E");
    put(target, "old contents");
    FailingDisk disk;
    const Outcome outcome = SaveFile::replaceFile(
        target,
        [](AtomicFile& file)
        {
            EXPECT_TRUE(file.write("half", 4).ok());
            return false;
        },
        disk);
    EXPECT_EQ(outcome.failed, Step::Write);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(get(target), "old contents");
    EXPECT_EQ(listing(), std::vector<std::string>{"song.T5E"});
    // Nothing of the commit ran.
    EXPECT_EQ(disk.calls, std::vector<std::string>{"write"});
}

TEST_F(AtomicFileTest, TheFileIsFlushedBeforeItsRenameAndItsFolderAfter)
{
    const std::string target = path("song.T5E");
    put(target, "old contents");
    FailingDisk disk;
    const std::string replacement = "twenty bytes of song";
    const Outcome outcome = SaveFile::writeFile(target, replacement.data(), replacement.size(), disk);
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.words(target), "");
    EXPECT_EQ(get(target), replacement);
    EXPECT_EQ(listing(), std::vector<std::string>{"song.T5E"});
    // 20 bytes in pieces of 7: three writes.
    EXPECT_EQ(disk.calls, (std::vector<std::string>{"write", "write", "write", "flush", "close", "rename",
                                                    "flush " + dir.string()}));
    EXPECT_EQ(errno, 0);
}

TEST_F(AtomicFileTest, AFolderThatCannotBeFlushedIsReportedButTheNewFileStays)
{
    struct Row
    {
        int error;
        bool reported;
    };
    // A file system that cannot flush a folder at all (EINVAL) keeps its names by other means.
    const Row rows[] = {{EIO, true}, {EINVAL, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        const std::string target = path("song.T5E");
        put(target, "old contents");
        FailingDisk disk;
        disk.fail = Step::FlushFolder;
        disk.error = row.error;
        const Outcome outcome = SaveFile::writeFile(target, "new", 3, disk);
        EXPECT_EQ(outcome.failed, row.reported ? Step::FlushFolder : Step::None);
        EXPECT_EQ(outcome.words(target),
                  row.reported ? "could not flush the folder of '" + target + "': Input/output error" : "");
        EXPECT_EQ(get(target), "new");
        EXPECT_EQ(listing(), std::vector<std::string>{"song.T5E"});
    }
}

TEST_F(AtomicFileTest, TheReplacedFileKeepsItsModeAndANewOneGets0644)
{
    const std::string target = path("song.T5E");
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0444)})
    {
        SCOPED_TRACE(mode);
        put(target, "old contents");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        EXPECT_TRUE(SaveFile::writeFile(target, "new", 3).ok());
        EXPECT_EQ(modeOf(target), mode);
        EXPECT_EQ(get(target), "new");
        std::filesystem::remove(target);
    }
    EXPECT_TRUE(SaveFile::writeFile(path("fresh.T5E"), "new", 3).ok());
    EXPECT_EQ(modeOf(path("fresh.T5E")), mode_t(0644));
}

TEST_F(AtomicFileTest, ALinkStaysAndTheFileItNamesIsReplaced)
{
    std::filesystem::create_directories(dir / "real");
    put(path("real/song.T5E"), "old contents");
    ASSERT_EQ(::chmod(path("real/song.T5E").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "real" / "song.T5E", dir / "link.T5E");
    FailingDisk disk;
    EXPECT_TRUE(SaveFile::writeFile(path("link.T5E"), "new", 3, disk).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.T5E"));
    EXPECT_EQ(get(path("real/song.T5E")), "new");
    EXPECT_EQ(modeOf(path("real/song.T5E")), mode_t(0600));
    // The temporary was made, and the folder flushed, where the file really is.
    EXPECT_EQ(disk.calls.back(), "flush " + std::filesystem::canonical(dir / "real").string());
    EXPECT_EQ(listing(), (std::vector<std::string>{"link.T5E", "real"}));
}

TEST_F(AtomicFileTest, OnlyARegularFileIsReplaced)
{
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    std::filesystem::create_directories(dir / "folder");
    for (const char* name : {"pipe", "folder"})
    {
        SCOPED_TRACE(name);
        const Outcome outcome = SaveFile::writeFile(path(name), "new", 3);
        EXPECT_EQ(outcome.failed, Step::Examine);
        EXPECT_EQ(outcome.words(path(name)), "cannot replace '" + path(name) + "': it is not a regular file");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    EXPECT_EQ(listing(), (std::vector<std::string>{"folder", "pipe"}));
}

TEST_F(AtomicFileTest, AFileWithTheLongestNameAFolderHoldsIsReplaced)
{
    // 255 bytes: the temporary's name cannot be the target's with an ending.
    const std::string name(251, 'n');
    const std::string target = path(name + ".T5E");
    put(target, "old contents");
    EXPECT_TRUE(SaveFile::writeFile(target, "new", 3).ok());
    EXPECT_EQ(get(target), "new");
    EXPECT_EQ(listing(), std::vector<std::string>{name + ".T5E"});
}

TEST_F(AtomicFileTest, AMissingFolderIsSaidInWords)
{
    const std::string target = path("no such folder/song.T5E");
    const Outcome outcome = SaveFile::writeFile(target, "new", 3);
    EXPECT_EQ(outcome.failed, Step::Create);
    EXPECT_EQ(outcome.error, ENOENT);
    EXPECT_EQ(outcome.words(target),
              "could not make a temporary file for '" + target + "': No such file or directory");
    EXPECT_EQ(listing(), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, AFileDiscardedOrDroppedBeforeCommitLeavesTheOldOne)
{
    const std::string target = path("song.T5E");
    put(target, "old contents");
    {
        AtomicFile dropped(target);
        ASSERT_TRUE(dropped.open().ok());
        EXPECT_TRUE(dropped.write("new", 3).ok());
        EXPECT_EQ(listing().size(), 2u);
    }
    EXPECT_EQ(listing(), std::vector<std::string>{"song.T5E"});
    AtomicFile discarded(target);
    ASSERT_TRUE(discarded.open().ok());
    EXPECT_TRUE(discarded.write("new", 3).ok());
    discarded.discard();
    EXPECT_EQ(discarded.fd(), -1);
    EXPECT_EQ(discarded.commit().failed, Step::Write);
    EXPECT_EQ(get(target), "old contents");
    EXPECT_EQ(listing(), std::vector<std::string>{"song.T5E"});
}

} // namespace atomic_file_test
