#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "savefile/AtomicFile.h"
#include "testuser/OrdinaryUser.h"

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
    long nameLimit(const char* folder) override
    {
        return folderNameLimit > 0 ? folderNameLimit : Disk::nameLimit(folder);
    }
    // The longest name the folder holds as its file system would say it (eCryptfs: 143); 0: the real one.
    long folderNameLimit = 0;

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
    static std::string octal(mode_t mode)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
        return text;
    }

    // Runs `body` in a child process of this program (which has no threads, so a fork is safe), as an
    // ordinary user, whose own the test's folder becomes; answers what the body answered, or why it did not
    // run. The child keeps its umask to itself.
    std::string asAnOrdinaryUser(const std::function<std::string()>& body) const
    {
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return "no pipe";
        const pid_t child = ::fork();
        if (child < 0)
            return "no child";
        if (child == 0)
        {
            ::close(report[0]);
            std::string said = TestSupport::becomeAnOrdinaryUser(dir.string());
            said = said.empty() ? body() : "not an ordinary user: " + said;
            for (std::size_t done = 0; done < said.size();)
            {
                const ssize_t n = ::write(report[1], said.data() + done, said.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            ::_exit(0);
        }
        ::close(report[1]);
        std::string said;
        char block[512];
        for (ssize_t n; (n = ::read(report[0], block, sizeof block)) != 0;)
            if (n > 0)
                said.append(block, static_cast<std::size_t>(n));
            else if (errno != EINTR)
                break;
        ::close(report[0]);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "the child ended abnormally (status " + std::to_string(status) + ") after: " + said;
        return said;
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

// Whoever watches a save hears that the file is replaced as soon as the rename is done, before the folder
// flush, however that flush ends: the target holds the new contents from then on.
TEST_F(AtomicFileTest, TheReplacementIsToldBetweenTheRenameAndTheFolderFlush)
{
    for (const Step fail : {Step::None, Step::FlushFolder, Step::Rename})
    {
        const std::string target = path("song.T5E");
        put(target, "old contents");
        FailingDisk disk;
        disk.fail = fail;
        disk.error = EIO;
        SaveFile::AtomicFile file(target, disk);
        ASSERT_TRUE(file.open().ok());
        ASSERT_TRUE(file.write("new", 3).ok());
        disk.calls.clear();
        std::string heldThen;
        const Outcome outcome = file.commit(
            [&]
            {
                disk.calls.push_back("replaced");
                heldThen = get(target);
            });
        EXPECT_EQ(outcome.failed, fail);
        if (fail == Step::Rename)
        {
            EXPECT_EQ(disk.calls, (std::vector<std::string>{"flush", "close", "rename"})) << "never told";
            continue;
        }
        EXPECT_EQ(disk.calls, (std::vector<std::string>{"flush", "close", "rename", "replaced",
                                                        "flush " + dir.string()}));
        EXPECT_EQ(heldThen, "new");
    }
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

// As an ordinary user: a file is replaced with the mode it had, one the user may not write is refused before
// anything is made (the rename would need only the folder), and a new file gets 0666 less the umask.
TEST_F(AtomicFileTest, AReplacedFileKeepsItsModeAReadOnlyOneIsRefusedAndANewOneFollowsTheUmask)
{
    struct Row
    {
        const char* name;
        int mode; // of the file there before; -1: none
        mode_t umask;
        const char* result; // what the save says, then the file's mode and contents
    };
    const Row rows[] = {
        {"a 0600 file", 0600, 022, "saved; 0600 new"},
        {"a 0640 file", 0640, 077, "saved; 0640 new"},
        {"a 0755 file", 0755, 022, "saved; 0755 new"},
        {"a 0444 file", 0444, 022, "may not write '%': Permission denied; 0444 old contents"},
        {"a 0400 file", 0400, 077, "may not write '%': Permission denied; 0400 old contents"},
        {"a new file under umask 077", -1, 077, "saved; 0600 new"},
        {"a new file under umask 022", -1, 022, "saved; 0644 new"},
        {"a new file under umask 027", -1, 027, "saved; 0640 new"},
    };
    const std::string target = path("song.T5E");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(target);
        if (row.mode >= 0)
        {
            put(target, "old contents");
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(row.mode)), 0);
        }
        const std::string said = asAnOrdinaryUser(
            [&]
            {
                ::umask(row.umask);
                const Outcome outcome = SaveFile::writeFile(target, "new", 3);
                return (outcome.ok() ? std::string("saved") : outcome.words(target)) + "; " +
                       octal(modeOf(target)) + " " + get(target);
            });
        std::string expected = row.result;
        if (const std::size_t at = expected.find('%'); at != std::string::npos)
            expected.replace(at, 1, target);
        EXPECT_EQ(said, expected);
        EXPECT_EQ(listing(), std::vector<std::string>{"song.T5E"}) << "no temporary is left";
    }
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

// A link that names no file yet is written through: the file is made where the link points, as opening the
// link for writing would make it, and the link stays. Where that cannot be, the save says why and changes
// nothing.
TEST_F(AtomicFileTest, ADanglingLinkIsWrittenThroughToWhereItPoints)
{
    struct Link
    {
        const char* name;
        const char* pointsTo;
    };
    struct Row
    {
        const char* name;
        std::vector<Link> links; // the first is the target
        const char* made;        // the file that holds the new contents; "" when none
        const char* words;       // what the save says; "" when it saves
    };
    const Row rows[] = {
        {"to an absolute path", {{"link.T5E", "%/real/song.T5E"}}, "real/song.T5E", ""},
        {"through a second link, both relative",
         {{"link.T5E", "hop.T5E"}, {"hop.T5E", "real/../real/song.T5E"}},
         "real/song.T5E",
         ""},
        {"into a missing folder",
         {{"link.T5E", "gone/song.T5E"}},
         "",
         "could not make a temporary file for '%/link.T5E': No such file or directory"},
        {"in a loop",
         {{"link.T5E", "loop.T5E"}, {"loop.T5E", "link.T5E"}},
         "",
         "cannot replace '%/link.T5E': Too many levels of symbolic links"},
    };
    const auto filled = [&](std::string text)
    {
        if (const std::size_t at = text.find('%'); at != std::string::npos)
            text.replace(at, 1, dir.string());
        return text;
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "real");
        std::vector<std::string> names{"real"};
        for (const Link& link : row.links)
        {
            std::filesystem::create_symlink(filled(link.pointsTo), dir / link.name);
            names.push_back(link.name);
        }
        std::sort(names.begin(), names.end());
        const Outcome outcome = SaveFile::writeFile(path("link.T5E"), "new", 3);
        EXPECT_EQ(outcome.words(path("link.T5E")), filled(row.words));
        for (const Link& link : row.links)
        {
            EXPECT_TRUE(std::filesystem::is_symlink(dir / link.name)) << link.name;
            EXPECT_EQ(std::filesystem::read_symlink(dir / link.name).string(), filled(link.pointsTo));
        }
        EXPECT_EQ(listing(), names);
        if (*row.made)
        {
            EXPECT_EQ(get(path(row.made)), "new");
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path(row.made))));
            EXPECT_EQ(get(path("link.T5E")), "new");
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir / "real") == !*row.made);
    }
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

// The temporary's name is the target's with ".tmp-" and six random letters; a long name is cut, a whole UTF-8
// character at a time, so that the whole fits the longest name the folder holds (255 bytes here; eCryptfs
// takes 143). vfat and exfat refuse a name that is not valid UTF-8.
TEST_F(AtomicFileTest, ATemporarysNameIsCutAtACharacterBoundaryWithinTheFoldersLimit)
{
    ASSERT_EQ(::pathconf(dir.c_str(), _PC_NAME_MAX), 255) << "the test's folder takes names of 255 bytes";
    const auto repeated = [](const std::string& text, int times)
    {
        std::string all;
        for (int i = 0; i < times; ++i)
            all += text;
        return all;
    };
    const std::string e = "\xC3\xA9"; // two bytes
    // 250 bytes, each two-byte letter starting at an odd byte.
    const std::string twoByteName = "a" + repeated(e, 124) + "b";
    struct Row
    {
        const char* name;
        std::string target;
        long limit; // the folder's, as its file system says it; 0: this folder's own
        std::string kept;
    };
    const Row rows[] = {
        {"250 bytes of two-byte letters", twoByteName, 0, "a" + repeated(e, 121)},
        {"the same where names take 143 bytes", twoByteName, 143, "a" + repeated(e, 65)},
        {"a name that fits", "song.T5E", 143, "song.T5E"},
        {"three-byte letters after two ASCII ones where names take 143 bytes",
         "ab" + repeated("\xE9\x9F\xB3", 60), 143, "ab" + repeated("\xE9\x9F\xB3", 43)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        put(path(row.target), "old contents");
        FailingDisk disk;
        disk.folderNameLimit = row.limit;
        std::string temporary;
        const Outcome outcome = SaveFile::replaceFile(
            path(row.target),
            [&](AtomicFile& file)
            {
                temporary = std::filesystem::path(file.temporaryPath()).filename().string();
                return file.write("new", 3).ok();
            },
            disk);
        EXPECT_TRUE(outcome.ok()) << outcome.words(row.target);
        EXPECT_EQ(temporary.size(), row.kept.size() + 11) << temporary;
        EXPECT_EQ(temporary.substr(0, row.kept.size() + 5), row.kept + ".tmp-");
        for (const char letter : temporary.substr(row.kept.size() + 5))
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(letter))) << temporary;
        EXPECT_EQ(get(path(row.target)), "new");
        EXPECT_EQ(listing(), std::vector<std::string>{row.target});
    }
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
