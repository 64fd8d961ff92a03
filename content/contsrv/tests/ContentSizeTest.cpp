#include "ServerTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace ContSrv;
using namespace ContSrvTest;

namespace {

// A real directory tree on the disk, removed again at the end.
class ContentSizes : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepareEventService();
        char pattern[] = "/tmp/csrv-size-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        server = std::make_unique<Server>(&manager, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                          (uniqueRoot("size") + "/p").c_str(), "/csrv-test/size-user", true);
    }
    void TearDown() override
    {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void writeFile(const std::string& name, std::size_t bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(dir + name).parent_path());
        std::ofstream out(dir + name, std::ios::binary);
        out << std::string(bytes, 'x');
    }

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::unique_ptr<Server> server;
    std::string dir;
};

TEST_F(ContentSizes, DiskFilesCountInWholeSectors)
{
    writeFile("one.bin", 1);
    writeFile("sector.bin", 512);
    writeFile("more.bin", 1025);
    writeFile("empty.bin", 0);
    EXPECT_EQ(server->getFileSize((dir + "one.bin").c_str()), 1u);
    EXPECT_EQ(server->getFileSize((dir + "sector.bin").c_str()), 1u);
    EXPECT_EQ(server->getFileSize((dir + "more.bin").c_str()), 2u);
    EXPECT_EQ(server->getFileSize((dir + "empty.bin").c_str()), 0u);
    EXPECT_EQ(server->getFileSize(dir.c_str()), 0u); // a directory is not a regular file
}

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
    EXPECT_EQ(server->getContentsSize(ContType_Voice, dir), 4u);
    EXPECT_EQ(server->getContentsFileSize((dir + "missing/").c_str()), 0u);
    EXPECT_EQ(server->getFixedDataFileSize(ContType_Voice, dir), 1u);
    EXPECT_EQ(server->getFixedDataFileSize(ContType_Song, dir), 0u);
    EXPECT_EQ(Interface::getContentsCapacity(ContType_Voice), 4096u);
}

TEST_F(ContentSizes, BlockCountRuleUsesTheFileSystemsBlocks)
{
    writeFile("one.bin", 1);
    struct stat st;
    ASSERT_EQ(stat((dir + "one.bin").c_str(), &st), 0);
    server->setUseBlockCount(true);
    EXPECT_EQ(server->getAlignmentFileSize(st), static_cast<std::uint32_t>(st.st_blocks) * 512u);
    server->setUseBlockCount(false);
    EXPECT_EQ(server->getAlignmentFileSize(st), 512u);
}

TEST(InterfaceNaming, NamesThroughTheInterface)
{
    prepareEventService();
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    Server server(&manager, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, (uniqueRoot("naming") + "/p").c_str(),
                  "/csrv-test/naming-user", true);
    Interface& content = server;
    std::string name = "unchanged";
    EXPECT_EQ(content.createDataFilename(ContType_Voice, 0x3F0800, name), ContRes_Success);
    EXPECT_EQ(name, "3F0800-Voice.vce");
    EXPECT_EQ(content.createDataFilename(ContType_Waveform, 5, name), ContRes_Success);
    EXPECT_EQ(name, "0005-Waveform.wfm");
    EXPECT_EQ(content.createDataFilename(ContType_Song, 12, name), ContRes_Success);
    EXPECT_EQ(name, "012-Song.sng");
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
