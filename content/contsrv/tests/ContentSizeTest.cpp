/*
 * Checks how the server measures contents in KiB: a file's bytes are rounded up to whole 512-byte
 * sectors, and sums of sectors are then rounded up to KiB. The size tests put real files in a
 * fresh temporary directory, or entries in the File store under the same path prefix, and then ask
 * the server about that path. The store is reached through static calls and is not part of the
 * fixture, so it has to be cleared separately from the directory. The last test leaves sizes aside
 * and drives file naming through the Interface base, carrying one string from call to call.
 */
#include "ServerTestSupport.h"

#include "contsrv/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace content_size_test
{

using namespace ContSrv;
using namespace ContSrvTest;

namespace
{

// A real directory tree on the disk, removed again at the end.
class ContentSizes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEventService();
        // mkdtemp overwrites the six X characters in place, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/csrv-size-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The trailing slash matters: the tests build paths as dir + name, and the stored-file
        // cleanup appends "*" directly.
        dir = std::string(pattern) + "/";
        server =
            ContSrv::startServer<Server>(&manager, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                         (uniqueRoot("size") + "/p").c_str(), "/csrv-test/size-user", true);
    }
    void TearDown() override
    {
        // The server goes first, so the directory is not pulled away while it still exists.
        server.reset();
        // Passing an error code picks the remove_all overload that reports failure instead of
        // throwing, so a failed cleanup does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Creates missing parent directories, so names such as "voice/deeper/c.vce" work directly. The
    // stream closes on return, which puts the bytes on the disk before a size is asked for.
    void writeFile(const std::string& name, std::size_t bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(dir + name).parent_path());
        std::ofstream out(dir + name, std::ios::binary);
        out << std::string(bytes, 'x');
    }

    // Declared before server because members are destroyed in reverse order: the server was given
    // a pointer to this manager, which has to outlive it.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ServerHandle<Server> server;
    std::string dir;
};

TEST_F(ContentSizes, DiskFilesCountInWholeSectors)
{
    writeFile("one.bin", 1);
    writeFile("sector.bin", 512);
    // Three sectors, 1536 bytes, which round up to 2 KiB. The result is in KiB, so it differs from
    // the sector count.
    writeFile("more.bin", 1025);
    writeFile("empty.bin", 0);
    EXPECT_EQ(server->getFileSize((dir + "one.bin").c_str()), 1u);
    EXPECT_EQ(server->getFileSize((dir + "sector.bin").c_str()), 1u);
    EXPECT_EQ(server->getFileSize((dir + "more.bin").c_str()), 2u);
    EXPECT_EQ(server->getFileSize((dir + "empty.bin").c_str()), 0u);
    EXPECT_EQ(server->getFileSize(dir.c_str()), 0u); // a directory is not a regular file
}

// getContentSize adds the sectors of the main file and its companions before rounding to KiB. Two
// 10-byte pattern files make 512 + 512 = 1024 bytes, hence 1; rounding each file alone would give
// 2. The path is also an output: it comes back naming the last companion, so it must be set again
// before the next call.
TEST_F(ContentSizes, SongAndPatternSizesIncludeTheirCompanions)
{
    writeFile("song/003-Song.sng", 100);
    writeFile("song/003-Song.smt", 600);
    std::string path = dir + "song/003-Song.sng";
    EXPECT_EQ(server->getContentSize(ContType_Song, path), 2u); // 512 + 1024 bytes
    EXPECT_EQ(path, dir + "song/003-Song.smt");

    writeFile("pattern/001-Pattern.ptn", 10);
    writeFile("pattern/001-Pattern.pmt", 10);
    path = dir + "pattern/001-Pattern.ptn";
    EXPECT_EQ(server->getContentSize(ContType_Pattern, path), 1u); // the missing .pch adds nothing
    EXPECT_EQ(path, dir + "pattern/001-Pattern.pmt");

    path = dir + "nothing.vce";
    EXPECT_EQ(server->getContentSize(ContType_Voice, path), 0u);
}

TEST_F(ContentSizes, TreeSizesAddEveryRegularFile)
{
    writeFile("voice/a.vce", 1);
    writeFile("voice/b.vce", 513);
    writeFile("voice/deeper/c.vce", 1024);
    writeFile("voice.cfg", 20);
    // A link back up the tree is not followed.
    ASSERT_EQ(symlink(dir.c_str(), (dir + "voice/loop").c_str()), 0);
    EXPECT_EQ(server->getContentsFileSize((dir + "voice/").c_str()), 3u); // 512 + 1024 + 1 KiB
    // The catalogue voice.cfg is rounded on its own: 20 bytes become 1 KiB on top of the tree's 3.
    // Summing bytes first would give 2560 + 512 = 3072, only 3 KiB.
    EXPECT_EQ(server->getContentsSize(ContType_Voice, dir), 4u);
    EXPECT_EQ(server->getContentsFileSize((dir + "missing/").c_str()), 0u);
    // One data file's size, not the tree's: the three .vce files each come to 1 KiB. The catalogue
    // is not what is measured, since the table test further down gets the same kind of answer
    // without one.
    EXPECT_EQ(server->getFixedDataFileSize(ContType_Voice, dir), 1u);
    EXPECT_EQ(server->getFixedDataFileSize(ContType_Song, dir), 0u);
    EXPECT_EQ(Interface::getContentsCapacity(ContType_Voice), 4096u);
}

// Contents a load unpacked are held only in the in-memory store; they take memory of the
// instrument just as files on the disk do.
class StoredContentSizes : public ContentSizes
{
protected:
    // Runs before the base cleanup and removes the entries under this test's prefix, which would
    // otherwise stay in the store for later tests in the same process.
    void TearDown() override
    {
        (void)File::remove((dir + "*").c_str());
        ContentSizes::TearDown();
    }
    // A failed ASSERT here only leaves this helper. The failure is recorded, but the calling test
    // carries on.
    void storeFile(const std::string& name, std::size_t bytes)
    {
        const std::string content(bytes, 's');
        ASSERT_TRUE(File::setFile((dir + name).c_str(), content.data(), content.size()));
    }
};

TEST_F(StoredContentSizes, StoredFilesCountAsDiskFilesDo)
{
    struct Row
    {
        const char* name;
        std::size_t stored; // bytes in the store
        long long disk;     // bytes on the disk, -1 for none
        std::uint32_t kib;  // the tree's size
    };
    // The last row tells the two sources apart: 5000 bytes on the disk would be 5120 after
    // rounding, or 5 KiB, while the single stored byte gives 1.
    const Row rows[] = {
        {"one byte, store only", 1, -1, 1},
        {"one sector, store only", 512, -1, 1},
        {"a sector and a byte, store only", 513, -1, 1},
        {"two sectors and a byte, store only", 1025, -1, 2},
        {"empty, store only", 0, -1, 0},
        {"in both: counted once", 1, 1, 1},
        {"in both: the store's bytes count", 1, 5000, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::error_code ignored;
        // Both places are emptied for each row, because a file left by the row before would be
        // counted again. The directory itself goes too, so rows with disk -1 run without a voice/
        // on the disk.
        std::filesystem::remove_all(dir + "voice", ignored);
        (void)File::remove((dir + "*").c_str());
        if (row.disk >= 0)
            writeFile("voice/a.vce", static_cast<std::size_t>(row.disk));
        storeFile("voice/a.vce", row.stored);
        EXPECT_EQ(server->getContentsFileSize((dir + "voice/").c_str()), row.kib);
        EXPECT_EQ(server->getContentsSize(ContType_Voice, dir), row.kib);
        EXPECT_EQ(server->getFixedDataFileSize(ContType_Voice, dir), row.kib);
    }
}

TEST_F(StoredContentSizes, TreeAddsStoredAndDiskFilesAndStoredSubdirectories)
{
    // The files directly in voice/ come to exactly 2048 bytes. One more sector, from counting
    // both.vce twice or from taking in voices.vce, would tip them to 3 KiB and the tree to 4.
    writeFile("voice/disk.vce", 1);
    writeFile("voice/both.vce", 1);
    storeFile("voice/both.vce", 1);
    storeFile("voice/stored.vce", 600);
    storeFile("voice/deeper/c.vce", 1); // a directory only the store knows
    storeFile("voices.vce", 1);         // beside the directory, not in it
    storeFile("voice.cfg", 1);
    // 512 (disk) + 512 (both, once) + 1024 (stored) + 1 KiB (deeper) = 3 KiB
    EXPECT_EQ(server->getContentsFileSize((dir + "voice/").c_str()), 3u);
    EXPECT_EQ(server->getContentsSize(ContType_Voice, dir), 4u);
}

TEST_F(StoredContentSizes, TypeHeldOnlyInTheStoreIsCounted)
{
    // Neither the catalogue nor the subdirectory exists on the disk.
    storeFile("song.cfg", 20);
    storeFile("song/000-Song.sng", 100);
    storeFile("song/000-Song.smt", 1500);
    ASSERT_FALSE(std::filesystem::exists(dir + "song"));
    EXPECT_EQ(server->getContentsSize(ContType_Song, dir), 3u); // 512 + 512 + 1536 bytes
    // Matches the .sng file, 512 bytes rounded up to 1 KiB; the .smt file at 1536 bytes would give
    // 2.
    EXPECT_EQ(server->getFixedDataFileSize(ContType_Song, dir), 1u);
    EXPECT_EQ(server->getFixedDataFileSize(ContType_Pattern, dir), 0u);
}

TEST_F(ContentSizes, BlockCountRuleUsesTheFileSystemsBlocks)
{
    writeFile("one.bin", 1);
    struct stat st;
    ASSERT_EQ(stat((dir + "one.bin").c_str(), &st), 0);
    server->setUseBlockCount(true);
    // This result is in bytes, not KiB. The expected value is computed from st because the blocks
    // given to one byte depend on the file system: 8 blocks would make 4096. With the rule off,
    // the length alone decides and gives 512.
    EXPECT_EQ(server->getAlignmentFileSize(st), static_cast<std::uint32_t>(st.st_blocks) * 512u);
    server->setUseBlockCount(false);
    EXPECT_EQ(server->getAlignmentFileSize(st), 512u);
}

TEST(InterfaceNaming, NamesThroughTheInterface)
{
    prepareEventService();
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    // Built directly and not through startServer, as the fixture does; the naming calls below work
    // on such a server.
    ServerHandle<Server> server(new Server(&manager, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                           (uniqueRoot("naming") + "/p").c_str(), "/csrv-test/naming-user",
                                           true));
    Interface& content = *server;
    std::string name = "unchanged";
    EXPECT_EQ(content.createDataFilename(ContType_Voice, 0x3F0800, name), ContRes_Success);
    EXPECT_EQ(name, "3F0800-Voice.vce");
    EXPECT_EQ(content.createDataFilename(ContType_Waveform, 5, name), ContRes_Success);
    EXPECT_EQ(name, "0005-Waveform.wfm");
    EXPECT_EQ(content.createDataFilename(ContType_Song, 12, name), ContRes_Success);
    EXPECT_EQ(name, "012-Song.sng");
    // DoNothing must leave the string alone, so name still holds the song name from the call
    // before. The order of these calls is part of the check.
    EXPECT_EQ(content.createDataFilename(ContType_PresetWaveform, 1, name), ContRes_DoNothing);
    EXPECT_EQ(name, "012-Song.sng");
    EXPECT_EQ(content.createTemporaryFilename(ContType_Voice, name), ContRes_Success);
    EXPECT_EQ(name, "FFFFFF-Voice.vce");
    EXPECT_EQ(content.createTemporaryFilename(ContType_Favorite, name), ContRes_Success);
    EXPECT_EQ(name, "tmp_favorite.fvt");
    EXPECT_EQ(content.createTemporaryFilename(ContType_PresetWaveform, name), ContRes_DoNothing);
    EXPECT_EQ(content.getContentNumberFromFilename(ContType_Song, "012-Song.sng"), 12);
    EXPECT_EQ(content.getContentNumberFromFilename(ContType_System, "system.sys"), -1);
    EXPECT_STREQ(Interface::getSubDirectoryName(ContType_Pattern), "pattern/");
    EXPECT_STREQ(content.getEmptyContnetName(ContType_Voice, 4), "272:Initialized Drum");
    EXPECT_STREQ(content.getEmptyContnetName(ContType_Voice, 8), "272:Initialized Voice");
}

} // namespace

} // namespace content_size_test
