/*
 * Sends catalogue requests to a running content server and compares the words it answers with, and
 * the files it leaves, with what the model holds. A Payload carries the arguments through the
 * client's port; the reply comes back as a list of words or, for the keybank list, in a buffer
 * read field by field. Tests call start() before they send anything, and a preset catalogue has to
 * be in place before that. Direct port calls are made with the manager's mutex held. The last test
 * calls the server's own steps instead, while another thread keeps that mutex.
 */
#include "ServerOpsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

namespace server_catalogue_request_test
{

using namespace ContSrv;
using namespace ContSrvOpsTest;

namespace
{

class ServerCatalogueRequest : public OpsFixture
{
protected:
    // Writes with the standard library and not through File, so the bytes are on the disk without
    // passing through the store. The stream is a temporary that closes at the end of its
    // statement, so the file is complete when the next request counts it.
    void writeDisk(const std::string& relative, std::size_t bytes)
    {
        const std::filesystem::path path = work() + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
    // For requests whose effect is checked in a file or in the client's events. The assertion
    // returns from this helper alone: a failed send marks the test as failed, but the test's next
    // lines still run.
    void sendWithoutReply(unsigned int type, Payload& payload)
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->sendServerPort(0, type, &payload.holder, nullptr, 0), EvtSrv::EvtRes_Success);
    }
};

TEST_F(ServerCatalogueRequest, ContentsSizeAddsSongsAndPatternsAndCapsAtTheCapacity)
{
    start();
    // Only the data files count here: the catalogues are taken away.
    (void)File::remove((work() + "pattern.cfg").c_str());
    (void)File::remove((work() + "song.cfg").c_str());
    // The words are the result, the size used and the capacity, both sizes in units of 1024 bytes.
    // With no data file the result is ContRes_DoNothing, yet the capacity is still given.
    EXPECT_EQ(request(EvtTyp_RequestContentsSize, Payload().u32(7)),
              (std::vector<std::uint32_t>{ContRes_DoNothing, 0, 1024}));
    writeDisk("pattern/000-Pattern.ptn", 100 * 1024);
    writeDisk("song/000-Song.sng", 200 * 1024);
    // 100 + 200 = 300. Types 7 and 8 share one total, so both requests answer the same.
    EXPECT_EQ(request(EvtTyp_RequestContentsSize, Payload().u32(7)),
              (std::vector<std::uint32_t>{ContRes_Success, 300, 1024}));
    EXPECT_EQ(request(EvtTyp_RequestContentsSize, Payload().u32(8)),
              (std::vector<std::uint32_t>{ContRes_Success, 300, 1024}));
    // A type that has no such total answers a capacity of 0 too.
    EXPECT_EQ(request(EvtTyp_RequestContentsSize, Payload().u32(12)),
              (std::vector<std::uint32_t>{ContRes_DoNothing, 0, 0}));
    // The files now come to 100 + 200 + 900 = 1200, which is answered as the capacity, 1024.
    writeDisk("song/001-Song.sng", 900 * 1024);
    EXPECT_EQ(request(EvtTyp_RequestContentsSize, Payload().u32(8)),
              (std::vector<std::uint32_t>{ContRes_Success, 1024, 1024}));
}

TEST_F(ServerCatalogueRequest, ContentsSizeCountsContentsHeldOnlyInTheStore)
{
    start();
    (void)File::remove((work() + "pattern.cfg").c_str());
    (void)File::remove((work() + "song.cfg").c_str());
    // What a load unpacks lives only in the store.
    const std::string pattern(100 * 1024, 'p');
    const std::string song(200 * 1024, 's');
    ASSERT_TRUE(File::setFile((work() + "pattern/000-Pattern.ptn").c_str(), pattern.data(), pattern.size()));
    ASSERT_TRUE(File::setFile((work() + "song/000-Song.sng").c_str(), song.data(), song.size()));
    EXPECT_EQ(request(EvtTyp_RequestContentsSize, Payload().u32(7)),
              (std::vector<std::uint32_t>{ContRes_Success, 300, 1024}));
    // A file on the disk and in the store is counted once.
    writeDisk("song/000-Song.sng", 200 * 1024);
    // Adding up both copies of the song would give 500.
    EXPECT_EQ(request(EvtTyp_RequestContentsSize, Payload().u32(8)),
              (std::vector<std::uint32_t>{ContRes_Success, 300, 1024}));
}

TEST_F(ServerCatalogueRequest, FavoriteFileHoldsOneFlagBytePerPresetVoice)
{
    std::vector<_ContentInfo> presets(3);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        presets[i].contentNumber = i;
        presets[i].contentName = "Preset";
        presets[i].fileName = "p.vce";
    }
    const auto bytes = Configuration::encode(presets);
    const std::string catalogue = root + "/preset/contents/voice.cfg";
    // The catalogue has to be stored before start(), which fills the preset table from it.
    File::setFile(catalogue.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    start();
    PresetContentsTable& table = server->modelOf()->presetVoices;
    ASSERT_EQ(table.getElementSum(), 3);
    const std::uint32_t flags[3] = {1, 0, 1};
    for (unsigned short i = 0; i < 3; ++i)
    {
        _PresetContentInfo element{};
        // The element is chosen through currentElement before each get and set. Reading the whole
        // element first keeps its number and names when it is written back with the new flag.
        table.currentElement = i;
        (void)table.get(element, i, false);
        element.favoriteFlag = flags[i];
        table.currentElement = i;
        (void)table.set(element, i, false);
    }
    Payload nothing;
    sendWithoutReply(EvtTyp_OverwriteFavoriteFile, nothing);
    // The length is given because the middle byte is zero: without it the expected string would
    // end after its first byte.
    EXPECT_EQ(fileText(work() + "favorite.fvt"), std::string("\x01\x00\x01", 3));
}

TEST_F(ServerCatalogueRequest, KeybankListOfAStereoWaveform)
{
    start();
    WaveformData waveform;
    WaveformData::Keybank keybank;
    keybank.noteLimitLow = 10;
    keybank.noteLimitHigh = 90;
    keybank.velocityLimitLow = 1;
    keybank.velocityLimitHigh = 127;
    keybank.centerNote = 60;
    keybank.sampleBlockCount = 2;
    keybank.sampleRate = 44100;
    keybank.sampleLength = 5000;
    keybank.reserved = 2;
    ASSERT_EQ(waveform.addKeybank(keybank), ContRes_Success);
    addContent(ContType_Waveform, 1, "Piano",
               std::string(reinterpret_cast<const char*>(waveform.payloadBytes()), waveform.payloadSize()));

    EvtSrv::MemoryHolder reply(256);
    Payload payload;
    payload.u32(1);
    {
        // The port is called directly because the reply mixes bytes, 16-bit and 32-bit values,
        // which a list of words could not show.
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->sendServerPort(0, EvtTyp_RequestKeybankList, &payload.holder, &reply, 0),
                  EvtSrv::EvtRes_Success);
    }
    std::uint32_t result = 0, rate = 0, length = 0;
    std::uint16_t count = 0, table = 0;
    std::uint8_t items[8] = {};
    ASSERT_TRUE(reply.readU32(result) && reply.readU16(count) && reply.readU16(table));
    EXPECT_EQ(result, ContRes_Success);
    EXPECT_EQ(count, 1);
    // Reads move on through the reply, so they have to follow its layout: six bytes, then the rate
    // and the length, then the last two bytes, which land in items 6 and 7.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(reply.readU8(items[i]));
    ASSERT_TRUE(reply.readU32(rate) && reply.readU32(length) && reply.readU8(items[6]) &&
                reply.readU8(items[7]));
    EXPECT_EQ((std::vector<int>(items, items + 8)), (std::vector<int>{10, 90, 1, 127, 60, 2, 0, 1}));
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(length, 5000u);

    EvtSrv::MemoryHolder empty(64);
    Payload unknown;
    // No waveform has number 3. The answer is then the header with zero counts, and the failing
    // read at the end shows that nothing follows it.
    unknown.u32(3);
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->sendServerPort(0, EvtTyp_RequestKeybankList, &unknown.holder, &empty, 0),
                  EvtSrv::EvtRes_Success);
    }
    ASSERT_TRUE(empty.readU32(result) && empty.readU16(count) && empty.readU16(table));
    EXPECT_EQ(result, ContRes_DoNothing);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(table, 0);
    EXPECT_FALSE(empty.readU8(items[0]));
}

TEST_F(ServerCatalogueRequest, OverwriteConfigWithoutNoticeWritesTheCatalogueFromTheModel)
{
    start();
    addContent(ContType_Arpeggio, 3, "Arp", "arp");
    Payload quiet;
    quiet.u32(ContType_Arpeggio).u8(0);
    sendWithoutReply(EvtTyp_OverwriteConfig, quiet);
    EXPECT_EQ(catalogueNumbers(work() + "arpeggio.cfg"), std::vector<std::uint32_t>{3});
    // Drops what the client has received so far, so an update found below can come only from the
    // second request.
    client->clear();
    Payload loud;
    loud.u32(ContType_Arpeggio).u8(1);
    sendWithoutReply(EvtTyp_OverwriteConfig, loud);
    bool told = false;
    for (const ContSrvTest::Received& e : client->snapshot())
        told = told || (e.type == EvtTyp_UpdateContents && e.words == std::vector<std::uint32_t>{6});
    EXPECT_TRUE(told);
}

TEST_F(ServerCatalogueRequest, FailedCatalogueRewriteAnswersTheErrorAndKeepsTheOldCatalogue)
{
    struct Case
    {
        const char* name;
        unsigned int type;
        // Fills a fresh payload in each pass, as every request takes different arguments.
        std::function<void(Payload&)> fill;
    };
    const Case cases[] = {
        {"rename with rewrite", EvtTyp_RenameContent,
         [](Payload& p) { p.u32(ContType_Arpeggio).u32(3).text("Renamed").u8(1); }},
        {"remove", EvtTyp_RemoveContent, [](Payload& p) { p.u32(ContType_Arpeggio).u32(3); }},
        {"remove a list", EvtTyp_RemoveContents,
         [](Payload& p) { p.u32(ContType_Arpeggio).u8(1).u32(3).u32(ContentNumber_Void); }},
        {"copy", EvtTyp_CopyContent, [](Payload& p) { p.u32(ContType_Arpeggio).u32(3).u32(5); }},
    };
    for (const Case& c : cases)
    {
        start();
        addContent(ContType_Arpeggio, 3, "Arp", "arp");
        // Puts a good catalogue in place first, so there is an old one to keep when the rewrite
        // fails.
        ASSERT_EQ(request(EvtTyp_OverwriteConfig, Payload().u32(ContType_Arpeggio).u8(0)).size(), 0u);
        const std::string catalogue = work() + "arpeggio.cfg";
        const std::string before = bytesOf(catalogue);
        ASSERT_EQ(catalogueNumbers(catalogue), std::vector<std::uint32_t>{3}) << c.name;

        files.failCatalogues = true;
        Payload payload;
        c.fill(payload);
        EXPECT_EQ(request(c.type, payload), std::vector<std::uint32_t>{ContRes_WriteError}) << c.name;
        EXPECT_EQ(bytesOf(catalogue), before) << c.name;
        files.failCatalogues = false;
        // Each case gets a new server and new files. SetUp runs after the last case as well,
        // because the test framework calls TearDown once more at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(ServerCatalogueRequest, AtShutdownTheWorkersModelStepsGiveUpInsteadOfGoingOnUnlocked)
{
    start();
    addContent(ContType_Arpeggio, 1, "Kept", "kept");
    const std::string catalogue = work() + "arpeggio.cfg";
    const std::string before = bytesOf(catalogue);

    std::promise<void> held;
    std::promise<void> letGo;
    // The lock has to be held by another thread: the mutex is recursive, so this thread could lock
    // it again and the steps would not be kept out.
    std::thread holder(
        [&]
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            held.set_value();
            letGo.get_future().wait();
        });
    // Waits until the lock is really held; otherwise the steps below might get it first and
    // succeed.
    held.get_future().wait();
    server->stopSaveLoadThread();

    ProjectFile::EntryElement entry;
    entry.name = "Half";
    entry.number = 3;
    // The results are kept and compared after the join, so no assertion can leave the test while
    // the thread is still joinable, which would end the program.
    const unsigned int registered = server->setEntryInformation(ContType_Arpeggio, entry);
    const unsigned int rewritten = server->overwriteConfiguration(ContType_Arpeggio, true);
    ProjectFile::EntryElement loaded;
    loaded.number = 1;
    server->removeContentByMemoryFull(ContType_Arpeggio, {loaded});
    letGo.set_value();
    holder.join();

    EXPECT_EQ(registered, ContRes_TimeOut);
    // The step gave up before it named a file for the entry.
    EXPECT_TRUE(entry.fileName.empty());
    EXPECT_EQ(rewritten, ContRes_TimeOut);
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    EXPECT_FALSE(hasContent(ContType_Arpeggio, 3));
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 1));
    EXPECT_EQ(bytesOf(catalogue), before);
}

} // namespace

} // namespace server_catalogue_request_test
