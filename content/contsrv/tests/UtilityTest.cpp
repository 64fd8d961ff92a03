/*
 * Tests the file helpers that treat a store of files, reached through the static File functions,
 * and the real disk as one place: errno translation, stat, listing, bounded whole-file reads,
 * copying and replacing files. The store outlives a single test, so the fixtures empty it before
 * and after each one and add a temporary disk folder. FileLayer is the common route between the
 * two sides, and a subclass with failing disk primitives shows what a broken write leaves behind.
 * The last parts send a project container through memory, disk and back, and open a disk file for
 * reading and writing.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "contsrv/ContainerServer.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/File.h"
#include "contsrv/FileLayer.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/Utility.h"

namespace utility_test
{

namespace
{

using namespace ContSrv;
using Bytes = std::vector<unsigned char>;

struct ErrnoRow
{
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    int error;
    unsigned int expected;
};

class GetError : public testing::TestWithParam<ErrnoRow>
{
};

TEST_P(GetError, MapsErrnoAndClearsIt)
{
    // Set directly before the call, since a library call in between could change errno.
    errno = GetParam().error;
    // The argument is the fallback: it comes back when errno is 0 or has no mapping, as in the
    // last two rows of the table.
    EXPECT_EQ(Utility::getError(ContRes_RenameError), GetParam().expected);
    EXPECT_EQ(errno, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, GetError,
                         testing::Values(ErrnoRow{"EPERM", EPERM, ContRes_PermissionDenied},
                                         ErrnoRow{"EACCES", EACCES, ContRes_PermissionDenied},
                                         ErrnoRow{"ENOENT", ENOENT, ContRes_FileNotFound},
                                         ErrnoRow{"EIO", EIO, ContRes_BadDisk},
                                         ErrnoRow{"EBADF", EBADF, ContRes_InvalidParameter},
                                         ErrnoRow{"EINVAL", EINVAL, ContRes_InvalidParameter},
                                         ErrnoRow{"EEXIST", EEXIST, ContRes_NotEmptyDirectory},
                                         ErrnoRow{"ENOTEMPTY", ENOTEMPTY, ContRes_NotEmptyDirectory},
                                         ErrnoRow{"ENOTDIR", ENOTDIR, ContRes_NotDirectory},
                                         ErrnoRow{"EISDIR", EISDIR, ContRes_IllegalFileName},
                                         ErrnoRow{"ENOSPC", ENOSPC, ContRes_DiskFull},
                                         ErrnoRow{"EROFS", EROFS, ContRes_DiskWriteProtected},
                                         ErrnoRow{"ENAMETOOLONG", ENAMETOOLONG, ContRes_FileNameTooLong},
                                         ErrnoRow{"None", 0, ContRes_RenameError},
                                         ErrnoRow{"Unmapped", EAGAIN, ContRes_RenameError}),
                         [](const testing::TestParamInfo<ErrnoRow>& info)
                         { return std::string(info.param.name); });

// A scratch directory of the disk, removed afterwards.
class Disk : public testing::Test
{
protected:
    void SetUp() override
    {
        // Stored files belong to the process and not to a test, so leftovers of an earlier test
        // would otherwise show up in this one.
        File::remove("*");
        char pattern[] = "/tmp/contsrv-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        File::remove("*");
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The stream is closed on return, so the full size is on the disk for the next stat. Existing
    // contents are replaced, and an empty text gives an empty file.
    static void writeDisk(const std::string& p, const std::string& text)
    {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    // A missing file and an empty one both give an empty string, so a test that must tell them
    // apart has to check existence too.
    static std::string readDisk(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        // The -A option includes names that begin with a dot, so a hidden temporary file would be
        // noticed. ls sorts its output, which lets the tests compare against fixed lists.
        std::string command = "ls -A '" + dir + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe))
        {
            std::string name(line);
            // fgets keeps the line break at the end of each name.
            name.pop_back();
            names.push_back(name);
        }
        if (pipe)
            ::pclose(pipe);
        return names;
    }

    std::string dir;
};

TEST_F(Disk, StatDropsOneTrailingSlash)
{
    struct stat status
    {
    };
    EXPECT_EQ(Utility::stat((dir + "/").c_str(), &status), ContRes_Success);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // Dropping the one slash leaves an empty path, and that is not found.
    EXPECT_EQ(Utility::stat("/", &status), ContRes_FileNotFound);
    writeDisk(path("f"), "x");
    EXPECT_EQ(Utility::stat(path("f").c_str(), &status), ContRes_Success);
    // One of the two slashes remains, and a regular file followed by a slash is an error of its
    // own, not a missing file.
    EXPECT_EQ(Utility::stat(path("f//").c_str(), &status), ContRes_NotDirectory);
    EXPECT_EQ(Utility::stat(path("f/below").c_str(), &status), ContRes_NotDirectory);
    EXPECT_EQ(Utility::stat(path("missing").c_str(), &status), ContRes_FileNotFound);
    // The failed calls above have to leave errno cleared, so that a later getError does not pick
    // up an old cause.
    EXPECT_EQ(errno, 0);
}

TEST_F(Disk, StoredFilesAreSeenThroughTheSameHelpers)
{
    const std::string stored = path("stored.vce");
    // Nothing is written to the disk here, so the regular-file status and the size of 5 checked
    // below have to be made up from the stored file.
    File::setFile(stored.c_str(), "12345", 5);
    struct stat status
    {
    };
    ASSERT_EQ(Utility::stat(stored.c_str(), &status), ContRes_Success);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, 5);
    EXPECT_EQ(Utility::remove(stored.c_str()), ContRes_Success);
    EXPECT_FALSE(File::exists(stored.c_str()));
    EXPECT_EQ(Utility::remove(path("missing").c_str()), ContRes_FileNotFound);
}

TEST_F(Disk, ListingJoinsStoreAndDiskEachNameOnceStoreWinning)
{
    ::mkdir(path("voice").c_str(), 0755);
    ::mkdir(path("voice/disk-dir").c_str(), 0755);
    writeDisk(path("voice/disk.vce"), std::string(700, 'd'));
    // 2000 bytes on the disk against 1 in the store: the size in the listing shows which side won.
    writeDisk(path("voice/both.vce"), std::string(2000, 'd'));
    File::setFile(path("voice/both.vce").c_str(), "s", 1);
    File::setFile(path("voice/stored.vce").c_str(), "abc", 3);
    File::setFixedFile(path("voice/fixed.vce").c_str(), "12345", 5);
    // Two stored files below the same folder have to give a single "sub" entry in the parent's
    // listing.
    File::setFile(path("voice/sub/inner.vce").c_str(), "x", 1);
    File::setFile(path("voice/sub/second.vce").c_str(), "x", 1);
    File::setFile(path("voices.cfg").c_str(), "x", 1); // shares the prefix but is not inside

    struct Expect
    {
        const char* name;
        bool directory;
        bool stored;
        long long size; // -1: not checked
    };
    const Expect rows[] = {
        {"both.vce", false, true, 1}, {"stored.vce", false, true, 3},  {"fixed.vce", false, true, 5},
        {"sub", true, true, -1},      {"disk.vce", false, false, 700}, {"disk-dir", true, false, -1},
    };
    // With and without the trailing slash the result has to be the same.
    for (const char* directory : {"voice/", "voice"})
    {
        SCOPED_TRACE(directory);
        std::vector<FileLayer::DirectoryEntry> entries;
        ASSERT_EQ(FileLayer::standard().listDirectory(path(directory).c_str(), entries), ContRes_Success);
        // The count catches names that are not in the table; the search below catches missing or
        // doubled ones.
        EXPECT_EQ(entries.size(), std::size(rows));
        for (const Expect& row : rows)
        {
            SCOPED_TRACE(row.name);
            std::size_t found = 0;
            for (const FileLayer::DirectoryEntry& entry : entries)
            {
                if (entry.name != row.name)
                    continue;
                ++found;
                EXPECT_EQ(entry.directory, row.directory);
                EXPECT_EQ(entry.stored, row.stored);
                EXPECT_TRUE(entry.examined);
                EXPECT_EQ(S_ISDIR(entry.status.st_mode), row.directory);
                if (row.size >= 0)
                {
                    EXPECT_TRUE(S_ISREG(entry.status.st_mode));
                    EXPECT_EQ(entry.status.st_size, row.size);
                }
            }
            EXPECT_EQ(found, 1u);
        }
    }

    // A directory only the store knows lists what it holds; one neither knows is not found.
    std::vector<FileLayer::DirectoryEntry> entries;
    ASSERT_EQ(FileLayer::standard().listDirectory(path("voice/sub/").c_str(), entries), ContRes_Success);
    ASSERT_EQ(entries.size(), 2u);
    // Stored names come in alphabetical order here.
    EXPECT_EQ(entries[0].name, "inner.vce");
    EXPECT_EQ(entries[1].name, "second.vce");
    // The vector still holds the two entries of the previous listing, so finding it empty proves
    // that a failed call clears it.
    EXPECT_EQ(FileLayer::standard().listDirectory(path("missing/").c_str(), entries), ContRes_FileNotFound);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(FileLayer::standard().listDirectory(path("voice/disk.vce/").c_str(), entries),
              ContRes_NotDirectory);
    EXPECT_EQ(FileLayer::standard().listDirectory("", entries), ContRes_InvalidParameter);
    EXPECT_EQ(errno, 0);
}

TEST_F(Disk, FileClassesReadADiskFileTheStoreDoesNotHold)
{
    writeDisk(path("disk.cfg"), "PChd");
    DataFile file(path("disk.cfg").c_str(), OpenMode_Read);
    ASSERT_TRUE(file.isOpen());
    // The caller owns the record that openData returns, hence the unique_ptr.
    std::unique_ptr<Data> data(file.openData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->payloadSize(), 4u);
    const unsigned char byte = 1;
    // The file was opened for reading only, so no byte is accepted and the disk copy stays as it
    // was.
    EXPECT_EQ(file.fwrite(&byte, 1), 0u);
    EXPECT_EQ(readDisk(path("disk.cfg")), "PChd");
}

// Bytes this process has read through read calls so far (the kernel's count).
long long bytesReadSoFar()
{
    // The file consists of lines such as "rchar: 12345", read here as pairs of word and number.
    // Reading it adds to the count itself, so callers compare differences with some room to spare.
    // Without the file the result is -1.
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return -1;
}

// A disk file larger than any the editor reads whole (the instrument's wave memory of 1 GiB, which an
// all-data file may carry, and 64 MiB) is refused by every whole-file reader without being read.
TEST_F(Disk, AFileLargerThanAnyTheEditorReadsIsRefusedWithoutBeingRead)
{
    // The bound is 1073741824 + 67108864 = 1140850688 bytes, and the file below is one byte
    // longer.
    const std::string huge = path("huge.T5A");
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Sparse: one byte more than the bound, and no room on the disk taken.
        ASSERT_EQ(::ftruncate(fd, 1140850689), 0);
        ::close(fd);
    }
    const long long readBefore = bytesReadSoFar();
    ASSERT_GE(readBefore, 0) << "no /proc/self/io";

    // Filled beforehand, so that an empty vector afterwards shows it was cleared and not merely
    // left alone.
    std::vector<unsigned char> bytes{1, 2, 3};
    errno = 0;
    EXPECT_EQ(File::readDiskFile(huge, bytes), File::DiskRead::TooLarge);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_TRUE(bytes.empty());
    bytes = {1, 2, 3};
    // The layer turns TooLarge into a format error for its callers; readDiskFile itself reports it
    // through its result and errno.
    EXPECT_EQ(FileLayer::standard().readFile(huge.c_str(), bytes), ContRes_BadFileFormat);
    EXPECT_TRUE(bytes.empty());
    Data* loaded = nullptr;
    EXPECT_EQ(FileLayer::standard().loadData(huge.c_str(), loaded), ContRes_BadFileFormat);
    EXPECT_EQ(loaded, nullptr);
    DataFile reader(huge.c_str(), OpenMode_Read);
    EXPECT_FALSE(reader.isOpen());
    // 1 MiB leaves room for small reads such as those of /proc/self/io, and is still far below the
    // size of the file.
    EXPECT_LT(bytesReadSoFar() - readBefore, 1 << 20) << "the file was read";

    // A small one is read as it is.
    const std::string small = path("small.T5A");
    writeDisk(small, "JSFC");
    EXPECT_EQ(File::readDiskFile(small, bytes), File::DiskRead::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "JSFC");
}

// Each kind has the bound of what it can hold: an editor file (the editor's own and those read for import)
// 32 MiB, the older sibling's multi-part file its one length of 524,750 bytes, an all-data file the wave
// memory of 1 GiB and 64 MiB. A file one byte over its kind's bound is refused by every whole-file reader
// without being read; one at its bound is read whole, into the one buffer its size asks for.
TEST_F(Disk, AFileOverTheBoundOfItsKindIsRefusedUnreadAndOneAtItsBoundIsRead)
{
    struct Kind
    {
        // The ending decides the bound, and its case does not matter: "lower.t5e" has the same
        // bound as "song.T5E".
        const char* name;
        unsigned long long bound;
    };
    const Kind kinds[] = {{"song.T5E", 33554432},    {"lower.t5e", 33554432},    {"sibling.F5E", 33554432},
                          {"module.F6E", 33554432},  {"older.D5E", 33554432},    {"multi.D7E", 524750},
                          {"all.T5A", 1140850688},   {"voices.T5V", 1140850688}, {"chain.T5C", 1140850688},
                          {"sample.wav", 1140850688}};
    // A failed assertion in here leaves only the lambda, not the test, so the checks after a call
    // still run.
    const auto sparse = [&](const std::string& file, unsigned long long size)
    {
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        // Asked before the file exists, so the bound has to come from the name alone.
        EXPECT_EQ(File::largestDiskFile(path(kind.name)), kind.bound);
        const std::string over = path(kind.name);
        sparse(over, kind.bound + 1);
        const long long readBefore = bytesReadSoFar();
        // Both outputs start with something other than the expected value where that is possible,
        // and errno starts at 0, so the checks below see what this round did.
        std::vector<unsigned char> bytes{1, 2, 3};
        errno = 0;
        EXPECT_EQ(File::readDiskFile(over, bytes), File::DiskRead::TooLarge);
        EXPECT_EQ(errno, EFBIG);
        EXPECT_TRUE(bytes.empty());
        Data* loaded = nullptr;
        EXPECT_EQ(FileLayer::standard().loadData(over.c_str(), loaded), ContRes_BadFileFormat);
        EXPECT_EQ(loaded, nullptr);
        EXPECT_FALSE(DataFile(over.c_str(), OpenMode_Read).isOpen());
        EXPECT_LT(bytesReadSoFar() - readBefore, 1 << 20) << "the file was read";
    }
    // At the bound, the small kinds are read whole.
    for (const Kind& kind : {kinds[0], kinds[5]})
    {
        SCOPED_TRACE(kind.name);
        const std::string at = path(kind.name);
        // O_TRUNC first empties the file that the loop above left one byte too long.
        sparse(at, kind.bound);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(File::readDiskFile(at, bytes), File::DiskRead::Read);
        EXPECT_EQ(bytes.size(), kind.bound);
        Data* loaded = nullptr;
        ASSERT_EQ(FileLayer::standard().loadData(at.c_str(), loaded), ContRes_Success);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->payloadSize(), kind.bound);
        // loadData hands the record over to the caller, who has to delete it.
        delete loaded;
    }
}

// A file read into a record comes whole, positioned at its first byte, through every reader; a pipe, which
// says no size, is read as far as it goes.
TEST_F(Disk, AFileIsLoadedWholeFromTheDiskAndAPipeAsFarAsItGoes)
{
    std::string bytes(200000, '\0');
    // The values repeat after 256 bytes, so a lost, doubled or moved block shows up unless it is
    // shifted by a multiple of 256. The first byte is 0 * 7 + 1 = 1, which the single-byte read
    // below expects.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 1);
    writeDisk(path("whole.T5A"), bytes);
    Data* loaded = nullptr;
    ASSERT_EQ(FileLayer::standard().loadData(path("whole.T5A").c_str(), loaded), ContRes_Success);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded->payloadBytes()), loaded->payloadSize()),
              bytes);
    unsigned char first = 0;
    EXPECT_EQ(loaded->read(&first, 1), 1u);
    EXPECT_EQ(first, 1);
    delete loaded;

    const std::string fifo = path("pipe.T5E");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe waits for the other end, and 200000 bytes are more than a pipe usually
    // buffers, so writing has to run beside the read. Closing the descriptor is what tells the
    // reader that the data has ended.
    std::thread writer(
        [&]
        {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            if (fd < 0)
                return;
            (void)!::write(fd, bytes.data(), bytes.size());
            ::close(fd);
        });
    std::vector<unsigned char> piped;
    EXPECT_EQ(File::readDiskFile(fifo, piped), File::DiskRead::Read);
    // The thread uses bytes and fifo by reference, so it has to end before they go out of scope.
    writer.join();
    EXPECT_EQ(std::string(piped.begin(), piped.end()), bytes);
}

TEST_F(Disk, CopyRoutes)
{
    writeDisk(path("a"), std::string(10000, 'a'));
    EXPECT_EQ(Utility::copy(path("a").c_str(), path("b").c_str()), ContRes_Success);
    EXPECT_EQ(readDisk(path("b")), std::string(10000, 'a'));

    writeDisk(path("empty"), "");
    EXPECT_EQ(Utility::copy(path("empty").c_str(), path("empty2").c_str()), ContRes_Success);
    EXPECT_EQ(readDisk(path("empty2")), "");

    // A stored source lands in the store; a stored destination is replaced in the store.
    File::setFile("mem/src", "xyz", 3);
    // The disk has no "mem" folder for this; the copy succeeds because the store needs none.
    EXPECT_EQ(Utility::copy("mem/src", "mem/dst"), ContRes_Success);
    EXPECT_EQ(File::filesize("mem/dst"), 3u);
    // The source is on the disk this time, yet the stored destination takes the contents: its size
    // drops from 3 to 0.
    EXPECT_EQ(Utility::copy(path("empty").c_str(), "mem/dst"), ContRes_Success);
    EXPECT_EQ(File::filesize("mem/dst"), 0u);

    // A missing source and a missing target folder give the same result, so a caller cannot tell
    // them apart by it.
    EXPECT_EQ(Utility::copy(path("missing").c_str(), path("c").c_str()), ContRes_FileNotFound);
    EXPECT_EQ(Utility::copy(path("a").c_str(), path("no/dir/c").c_str()), ContRes_FileNotFound);
}

TEST_F(Disk, CopyOntoItselfLeavesTheFileAlone)
{
    writeDisk(path("same"), "precious");
    // A copy that emptied its target before reading the source would lose the contents here.
    EXPECT_EQ(Utility::copy(path("same").c_str(), path("same").c_str()), ContRes_Success);
    // The same file under another spelling, so comparing the two path strings would not be enough
    // to notice it.
    EXPECT_EQ(Utility::copy(path("same").c_str(), (dir + "/./same").c_str()), ContRes_Success);
    EXPECT_EQ(readDisk(path("same")), "precious");
    File::setFile("mem/same", "abc", 3);
    EXPECT_EQ(Utility::copy("mem/same", "mem/same"), ContRes_Success);
    EXPECT_EQ(File::filesize("mem/same"), 3u);
}

// A layer whose disk primitives fail on request, as a full disk or a failing rename would, and that
// notes the order in which they are called.
class FailingLayer : public FileLayer
{
public:
    // Names the one step that fails; with None, all steps go through to the real disk.
    enum class Fail
    {
        None,
        Write,
        Sync,
        Close,
        Rename,
        SyncDirectory
    } fail = Fail::None;
    std::vector<std::string> calls;

protected:
    ssize_t diskWrite(int fd, const void* bytes, std::size_t n) override
    {
        // Writes that follow one another are noted once, so the expected order does not depend on
        // how many pieces a file takes.
        if (calls.empty() || calls.back() != "write")
            calls.push_back("write");
        if (fail == Fail::Write)
        {
            // The real primitives report their cause in errno too, and the layer derives its
            // result from it: ENOSPC becomes DiskFull, EIO BadDisk and EACCES PermissionDenied.
            errno = ENOSPC;
            return -1;
        }
        // Write in small pieces, so that a file takes several writes.
        return FileLayer::diskWrite(fd, bytes, n > 100 ? 100 : n);
    }
    int diskSync(int fd) override
    {
        calls.push_back("flush");
        if (fail == Fail::Sync)
        {
            errno = EIO;
            return -1;
        }
        return FileLayer::diskSync(fd);
    }
    int diskClose(int fd) override
    {
        calls.push_back("close");
        // The descriptor is really closed even when a failure is to be reported; otherwise each
        // such run would leak one.
        const int rc = FileLayer::diskClose(fd);
        if (fail == Fail::Close)
        {
            errno = ENOSPC;
            return -1;
        }
        return rc;
    }
    int diskRename(const char* from, const char* to) override
    {
        calls.push_back("rename");
        // The real rename is skipped, so the target keeps its old contents and the finished
        // temporary file is left for the layer to clear away.
        if (fail == Fail::Rename)
        {
            errno = EACCES;
            return -1;
        }
        return FileLayer::diskRename(from, to);
    }
    int diskSyncDirectory(const char* directory) override
    {
        // The note carries the directory, so a test can see that the folder holding the target was
        // flushed and not some other one.
        calls.push_back(std::string("flush ") + directory);
        if (fail == Fail::SyncDirectory)
        {
            errno = EIO;
            return -1;
        }
        return FileLayer::diskSyncDirectory(directory);
    }
};

// The two whole-file routes to the disk: a write of bytes, and a copy of a disk file.
struct Route
{
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. The
    // write route ignores the source.
    unsigned int (*replace)(FailingLayer& layer, const std::string& source, const std::string& target);
};

const Route routes[] = {
    {"write",
     [](FailingLayer& layer, const std::string&, const std::string& target)
     {
         // 0x5A is the character Z, so both routes leave the same 1000 characters when the source
         // holds 1000 of them.
         const Bytes replacement(1000, 0x5A);
         return layer.writeFile(target.c_str(), replacement.data(), replacement.size());
     }},
    {"copy", [](FailingLayer& layer, const std::string& source, const std::string& target)
     { return layer.copyFile(source.c_str(), target.c_str()); }},
};

TEST_F(Disk, FailedWholeFileWriteLeavesTheOldFileAndNoTemporary)
{
    struct Row
    {
        const char* name;
        FailingLayer::Fail fail;
        unsigned int result;
    };
    const Row rows[] = {
        {"write", FailingLayer::Fail::Write, ContRes_DiskFull},
        {"sync", FailingLayer::Fail::Sync, ContRes_BadDisk},
        {"close", FailingLayer::Fail::Close, ContRes_DiskFull},
        {"rename", FailingLayer::Fail::Rename, ContRes_PermissionDenied},
    };
    const std::string source = path("source.T5A");
    const std::string target = path("user.T5A");
    writeDisk(source, std::string(1000, 'Z'));
    // Two routes with four failing steps each make eight failing runs; every route then ends with
    // one run that succeeds.
    for (const Route& route : routes)
    {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(route.name) + ", failing " + row.name);
            // Written anew each time, so damage done by one failing step cannot hide behind that
            // of the next.
            writeDisk(target, "old contents");
            FailingLayer layer;
            layer.fail = row.fail;
            EXPECT_EQ(route.replace(layer, source, target), row.result);
            EXPECT_EQ(readDisk(target), "old contents");
            // Exactly the two known files: a temporary file that a failed step left behind would
            // make a third.
            EXPECT_EQ(listing(), (std::vector<std::string>{"source.T5A", "user.T5A"}));
        }
        SCOPED_TRACE(route.name);
        // A fresh layer without a failing step shows that the same call does replace the target,
        // so the checks above do not pass merely because nothing is ever written.
        FailingLayer layer;
        EXPECT_EQ(route.replace(layer, source, target), ContRes_Success);
        EXPECT_EQ(readDisk(target), std::string(1000, 'Z'));
        EXPECT_EQ(listing(), (std::vector<std::string>{"source.T5A", "user.T5A"}));
        EXPECT_EQ(errno, 0);
    }
}

TEST_F(Disk, AWholeFileIsFlushedBeforeItsRenameAndItsDirectoryAfter)
{
    // With at most 100 bytes to a write, 250 bytes take at least three, which the layer notes as
    // one "write".
    const std::string source = path("source.T5A");
    writeDisk(source, std::string(250, 'Z'));
    for (const Route& route : routes)
    {
        SCOPED_TRACE(route.name);
        FailingLayer layer;
        EXPECT_EQ(route.replace(layer, source, path("new.T5A")), ContRes_Success);
        // The order matters. Were the name moved before the data is flushed, a power cut could
        // leave the new name with incomplete contents; and the rename itself lasts only once the
        // directory is flushed.
        EXPECT_EQ(layer.calls,
                  (std::vector<std::string>{"write", "flush", "close", "rename", "flush " + dir}));

        // A directory that cannot be flushed leaves the new file in place, but the write is not reported
        // as done: the name may not survive a power cut.
        FailingLayer failing;
        failing.fail = FailingLayer::Fail::SyncDirectory;
        EXPECT_EQ(route.replace(failing, source, path("other.T5A")), ContRes_BadDisk);
        // The write route puts its own 1000 bytes there, the copy route the 250 of the source.
        EXPECT_EQ(readDisk(path("other.T5A")),
                  std::string(route.name) == "copy" ? std::string(250, 'Z') : std::string(1000, 'Z'));
        EXPECT_EQ(errno, 0);
    }
}

TEST_F(Disk, OnlyARegularFileIsReplaced)
{
    // A pipe, a directory: each stays what it was, and the write or copy says the name is not a file's.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    writeDisk(path("source"), "0123456789");
    for (const Route& route : routes)
    {
        SCOPED_TRACE(route.name);
        for (const char* name : {"pipe", "folder"})
        {
            FailingLayer layer;
            EXPECT_EQ(route.replace(layer, path("source"), path(name)), ContRes_IllegalFileName) << name;
            // The target is examined before any disk step, so no write, close or rename is noted.
            // Opening a pipe for writing could also wait without end for a reader.
            EXPECT_TRUE(layer.calls.empty()) << name;
        }
        struct stat status
        {
        };
        // lstat describes the name itself. A rename onto the pipe would have succeeded and turned
        // it into a regular file.
        ASSERT_EQ(::lstat(path("pipe").c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
        ASSERT_EQ(::lstat(path("folder").c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(listing(), (std::vector<std::string>{"folder", "pipe", "source"}));
    }
}

// The editor's container export and import: a disk file read into a record and written back whole.
class NoServer : public ContainerServer
{
public:
    // Accepts each entry without looking at it, so a container can be loaded with no real server
    // behind it.
    unsigned int setEntryInformation(_ContType, ProjectFile::EntryElement&) override
    {
        return ContRes_Success;
    }
    // The container puts this in front of each file name, which is why "1.mst" below is stored as
    // "work/1.mst".
    void getWorkDirectory(std::string& path, _ContType) override { path = "work/"; }
    // A true result would ask for the work to stop, so the tests run to the end.
    bool getCancelFlag(unsigned int) override { return false; }
    void sendSaveProgress(unsigned int, unsigned int, unsigned int, unsigned int, bool) override {}
};

TEST_F(Disk, UserContainerIsWrittenOnlyWhenTheWholeWriteSucceeded)
{
    NoServer server;
    File::setFile("work/1.mst", "master", 6);
    const std::string target = path("export.T5A");
    writeDisk(target, "previous export");

    _ContentInfo master;
    master.contentNumber = 1;
    master.contentName = "M";
    // Relative to the work directory that the server names.
    master.fileName = "1.mst";

    // A write that fails (its data file vanished) leaves the previous export.
    {
        // Declared before the container, which holds a pointer to it, so that it is destroyed
        // after the container.
        Data data;
        unsigned int result = 0;
        ProjectFile container(&data, OpenMode_Write, &server, 1, result);
        ASSERT_EQ(container.saveContentData(ContType_Master, {master}), ContRes_Success);
        // Removed after the entry was accepted, so the failure comes up in writeContainer. The
        // container is built in memory and the target is touched only by storeData, which this
        // block does not reach.
        File::remove("work/1.mst");
        EXPECT_EQ(container.writeContainer(), ContRes_InvalidParameter);
    }
    EXPECT_EQ(readDisk(target), "previous export");

    File::setFile("work/1.mst", "master", 6);
    {
        Data data;
        unsigned int result = 0;
        ProjectFile container(&data, OpenMode_Write, &server, 1, result);
        ASSERT_EQ(container.saveContentData(ContType_Master, {master}), ContRes_Success);
        ASSERT_EQ(container.writeContainer(), ContRes_Success);
        // Called only after writeContainer has succeeded; this order keeps an incomplete container
        // from replacing the earlier export.
        EXPECT_EQ(FileLayer::standard().storeData(target.c_str(), data), ContRes_Success);
    }
    Data* loaded = nullptr;
    ASSERT_EQ(FileLayer::standard().loadData(target.c_str(), loaded), ContRes_Success);
    // Takes over the record, so that loaded can be used again at the end while the container still
    // reads from the first one.
    std::unique_ptr<Data> owner(loaded);
    unsigned int result = 0;
    ProjectFile container(loaded, OpenMode_Read, &server, 1, result);
    // The constructor reports through its last argument whether the container could be read, so
    // this has to be checked before entries are asked for.
    ASSERT_EQ(result, ContRes_Success);
    std::vector<ProjectFile::EntryElement> entries;
    container.getEntryList(entries, ContType_Master, 1u);
    ASSERT_EQ(entries.size(), 1u);
    // Clears the work files, so the size of 6 found below can only come from the container.
    File::remove("work/*");
    EXPECT_EQ(container.loadContentData(ContType_Master, entries), ContRes_Success);
    EXPECT_EQ(File::filesize("work/1.mst"), 6u);
    // loaded still points to the first record here, so finding it null afterwards shows that a
    // failed load resets it.
    EXPECT_EQ(FileLayer::standard().loadData(path("missing.T5A").c_str(), loaded), ContRes_FileNotFound);
    EXPECT_EQ(loaded, nullptr);
}

} // namespace

namespace
{

using namespace ContSrv;

// Sets up an empty store and a temporary folder in the way Disk does, but without its helpers.
class DiskCatalogue : public testing::Test
{
protected:
    void SetUp() override
    {
        File::remove("*");
        char pattern[] = "/tmp/contsrv-cfg-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        File::remove("*");
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string dir;
};

TEST_F(DiskCatalogue, ReadWriteOpenOfADiskFileTakesItsContents)
{
    const std::string path = dir + "/voice.cfg";
    {
        // The inner scope closes the stream, so the three bytes are on the disk before the file is
        // opened again.
        std::ofstream out(path, std::ios::binary);
        out << "abc";
    }
    File file(path.c_str(), OpenMode_ReadWrite);
    ASSERT_TRUE(file.isOpen());
    // Opening for reading and writing finds the disk file and takes its contents, so it does not
    // count as newly created.
    EXPECT_FALSE(file.isCreated());
    EXPECT_EQ(file.length(), 3u);
    EXPECT_TRUE(File::exists(path.c_str()));
    const unsigned char more[2] = {'d', 'e'};
    EXPECT_EQ(file.fwrite(more, 2), 2u);
    // The two bytes do not lengthen the file as filesize reports it; an append visible there would
    // give 3 + 2 = 5.
    EXPECT_EQ(File::filesize(path.c_str()), 3u);
}

} // namespace

} // namespace utility_test
