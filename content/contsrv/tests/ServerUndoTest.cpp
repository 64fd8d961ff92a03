/*
 * Drives a running content server with request events and checks how contents are removed,
 * renamed, parked for undo and brought back. The tests compare the server's own records with the
 * files in the work tree and with the catalogue files that list content numbers. Patterns and
 * songs own voices and side files, so removing, parking or restoring one has to carry these along.
 * Parking moves files into an undo folder beside the originals, with a catalogue of its own, and a
 * restore works from what an earlier parking left there.
 */
#include "ServerOpsTestSupport.h"

#include <gtest/gtest.h>

namespace server_undo_test
{

using namespace ContSrv;
using namespace ContSrvOpsTest;

namespace
{

class ServerRemoveUndo : public OpsFixture
{
protected:
    // Pattern n with its chain and multi files, a mixing voice and a sample voice of its own.
    void addPattern(std::uint32_t n)
    {
        // The returned path ends in .ptn. The chain and multi files take the same path with
        // another suffix, which is how the tests expect the server to find them as companions of
        // the pattern.
        const std::string path = addContent(ContType_Pattern, n, "Pattern " + std::to_string(n), "ptn");
        File::setFile(detail::sibling(path, ".ptn", ".pch").c_str(), "pch", 3);
        File::setFile(detail::sibling(path, ".ptn", ".pmt").c_str(), "pmt", 3);
        // Voice numbers step by 256 for each pattern: pattern 2 gives 0x3FC080 + 0x200 = 0x3FC280
        // for the mixing voice and 0x3FC200 for the sample voice. The tests below spell out the
        // results, so a change here must be carried over to them.
        addContent(ContType_Voice, 0x3FC080 + n * 256, "Mix", "mix");
        addContent(ContType_Voice, 0x3FC000 + n * 256, "Smp", "smp");
    }
    std::uint32_t send(unsigned int event, std::uint32_t type, std::uint32_t number)
    {
        // Only the first reply word, the result code, is kept. An empty reply reads as 0 instead
        // of being indexed past its end.
        const auto reply = request(event, Payload().u32(type).u32(number));
        return reply.empty() ? 0 : reply[0];
    }
    bool exists(const std::string& path)
    {
        // Looks in the in-memory store and on the disk. A false result therefore means the file is
        // in neither place, while a true one does not say which of them holds it.
        return FileLayer::inStore(path.c_str()) || std::filesystem::exists(path);
    }
};

TEST_F(ServerRemoveUndo, RemoveContentsRemovesTheListedNumbersAndRewritesTheCatalogue)
{
    start();
    for (std::uint32_t n : {1u, 2u, 5u})
        addContent(ContType_Arpeggio, n, "Arp", "arp");
    // The list of numbers runs up to the 0xFFFFFFFF end mark, so arpeggios 2 and 5 go and 1 stays.
    EXPECT_EQ(request(EvtTyp_RemoveContents, Payload().u32(6).u8(1).u32(2).u32(5).u32(0xFFFFFFFFu)),
              std::vector<std::uint32_t>{ContRes_Success});
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 1));
    EXPECT_FALSE(hasContent(ContType_Arpeggio, 2));
    EXPECT_FALSE(hasContent(ContType_Arpeggio, 5));
    EXPECT_EQ(catalogueNumbers(work() + "arpeggio.cfg"), std::vector<std::uint32_t>{1});
    // A list holding just the end mark succeeds and removes nothing; it must not be taken as a
    // request to remove all.
    EXPECT_EQ(request(EvtTyp_RemoveContents, Payload().u32(6).u8(1).u32(0xFFFFFFFFu)),
              std::vector<std::uint32_t>{ContRes_Success});
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 1));
}

TEST_F(ServerRemoveUndo, RemoveSongTakesItsVoicesAndFilesAlong)
{
    start();
    const std::string path = addContent(ContType_Song, 3, "Song", "sng");
    File::setFile(detail::sibling(path, ".sng", ".smt").c_str(), "smt", 3);
    // The voice that belongs to song 3: 0x3F8380 is 0x3F8080 + 3 * 256, the same step of 256 as
    // for a pattern's voices.
    addContent(ContType_Voice, 0x3F8380, "Mix", "mix");
    EXPECT_EQ(send(EvtTyp_RemoveContent, ContType_Song, 3), ContRes_Success);
    EXPECT_FALSE(hasContent(ContType_Song, 3));
    EXPECT_FALSE(hasContent(ContType_Voice, 0x3F8380));
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(exists(detail::sibling(path, ".sng", ".smt")));
}

TEST_F(ServerRemoveUndo, RenameOfASongWithoutContentCreatesItsRecord)
{
    start();
    // The last byte chooses whether the catalogue is rewritten after the rename.
    auto rename = [&](const char* name, std::uint8_t rewrite)
    { return request(EvtTyp_RenameContent, Payload().u32(ContType_Song).u32(3).text(name).u8(rewrite)); };
    // No song 3 was added, so the rename itself has to create the record and, with the flag set,
    // list it in song.cfg.
    EXPECT_EQ(rename("Fresh", 1), std::vector<std::uint32_t>{ContRes_Success});
    ASSERT_TRUE(hasContent(ContType_Song, 3));
    EXPECT_EQ(catalogueNumbers(work() + "song.cfg"), std::vector<std::uint32_t>{3});
    EXPECT_EQ(rename("Again", 0), std::vector<std::uint32_t>{ContRes_Success});
    std::string name;
    // The name is looked up by content id, so the song number is turned into its id first.
    ASSERT_EQ(server->getContentName(ContType_Song, server->getContentId(ContType_Song, 3), name),
              ContRes_Success);
    EXPECT_EQ(name, "Again");
}

TEST_F(ServerRemoveUndo, ParkedPatternAndItsVoicesComeBack)
{
    start();
    addPattern(2);
    const std::string ptn = work() + "pattern/002-Pattern.ptn";
    EXPECT_EQ(send(EvtTyp_MoveContentToUndo, ContType_Pattern, 2), ContRes_Success);
    EXPECT_FALSE(hasContent(ContType_Pattern, 2));
    EXPECT_FALSE(hasContent(ContType_Voice, 0x3FC280));
    EXPECT_FALSE(hasContent(ContType_Voice, 0x3FC200));
    EXPECT_FALSE(exists(ptn));
    for (const char* name : {"002-Pattern.ptn", "002-Pattern.pch", "002-Pattern.pmt"})
        EXPECT_TRUE(exists(work() + "pattern/undo/" + name)) << name;
    // The undo folder has a catalogue of its own, and voices are parked under their own type.
    // Patterns and voices therefore need one check each.
    EXPECT_EQ(catalogueNumbers(work() + "pattern/undo/.config"), std::vector<std::uint32_t>{2});
    auto parkedVoices = catalogueNumbers(work() + "voice/undo/.config");
    // Sorted so that the test does not depend on the order in which the voices were parked.
    std::sort(parkedVoices.begin(), parkedVoices.end());
    EXPECT_EQ(parkedVoices, (std::vector<std::uint32_t>{0x3FC200, 0x3FC280}));

    EXPECT_EQ(send(EvtTyp_ExecuteUndoContent, ContType_Pattern, 2), ContRes_Success);
    EXPECT_TRUE(hasContent(ContType_Pattern, 2));
    EXPECT_TRUE(hasContent(ContType_Voice, 0x3FC280));
    EXPECT_TRUE(hasContent(ContType_Voice, 0x3FC200));
    // The text shows that the file came back with its contents and not just under its name.
    EXPECT_EQ(fileText(ptn), "ptn");
    // Once everything is restored the undo catalogue goes too, and pattern.cfg lists the pattern
    // again.
    EXPECT_FALSE(exists(work() + "pattern/undo/.config"));
    EXPECT_EQ(catalogueNumbers(work() + "pattern.cfg"), std::vector<std::uint32_t>{2});
}

TEST_F(ServerRemoveUndo, TwoParkingsAreBroughtBackByOneRestore)
{
    start();
    addPattern(1);
    addPattern(2);
    EXPECT_EQ(send(EvtTyp_MoveContentToUndo, ContType_Pattern, 1), ContRes_Success);
    EXPECT_EQ(send(EvtTyp_MoveContentToUndo, ContType_Pattern, 2), ContRes_Success);
    // Only pattern 2 is named, yet pattern 1 from the earlier parking returns as well, together
    // with its voices.
    EXPECT_EQ(send(EvtTyp_ExecuteUndoContent, ContType_Pattern, 2), ContRes_Success);
    EXPECT_TRUE(hasContent(ContType_Pattern, 1));
    EXPECT_TRUE(hasContent(ContType_Pattern, 2));
    EXPECT_TRUE(hasContent(ContType_Voice, 0x3FC180));
    EXPECT_TRUE(hasContent(ContType_Voice, 0x3FC280));
}

TEST_F(ServerRemoveUndo, ParkingAllTwiceKeepsTheRecordsParkedFirst)
{
    start();
    addPattern(1);
    server->overwriteConfiguration(ContType_Pattern, false);
    EXPECT_EQ(send(EvtTyp_MoveContentToUndo, ContType_Pattern, ContentNumber_All), ContRes_Success);
    EXPECT_FALSE(hasContent(ContType_Pattern, 1));
    addPattern(3);
    server->overwriteConfiguration(ContType_Pattern, false);
    EXPECT_EQ(send(EvtTyp_MoveContentToUndo, ContType_Pattern, ContentNumber_All), ContRes_Success);
    // The second parking has to add 3 to the parked records. If it replaced the catalogue, pattern
    // 1 would no longer be listed for the restore below.
    EXPECT_EQ(catalogueNumbers(work() + "pattern/undo/.config"), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(send(EvtTyp_ExecuteUndoContent, ContType_Pattern, ContentNumber_All), ContRes_Success);
    EXPECT_TRUE(hasContent(ContType_Pattern, 1));
    EXPECT_TRUE(hasContent(ContType_Pattern, 3));
}

TEST_F(ServerRemoveUndo, RemovingAllOfATypeKeepsWhatIsParked)
{
    start();
    addPattern(1);
    addPattern(2);
    EXPECT_EQ(send(EvtTyp_MoveContentToUndo, ContType_Pattern, 2), ContRes_Success);
    // Neither file belongs to a record, and one lies in a subfolder. Removing all must clear the
    // pattern folder itself, not just the files of known contents, and still spare the undo
    // folder.
    File::setFile((work() + "pattern/stray.bin").c_str(), "x", 1);
    File::setFile((work() + "pattern/old/leftover.ptn").c_str(), "x", 1);

    EXPECT_EQ(send(EvtTyp_RemoveContent, ContType_Pattern, ContentNumber_All), ContRes_Success);
    EXPECT_FALSE(hasContent(ContType_Pattern, 1));
    EXPECT_FALSE(hasContent(ContType_Voice, 0x3FC180));
    EXPECT_FALSE(exists(work() + "pattern/001-Pattern.ptn"));
    EXPECT_FALSE(exists(work() + "pattern/stray.bin"));
    EXPECT_FALSE(exists(work() + "pattern/old/leftover.ptn"));
    // Pattern 2 and its voices are still parked, and come back.
    for (const char* name : {"002-Pattern.ptn", "002-Pattern.pch", "002-Pattern.pmt", ".config"})
        EXPECT_TRUE(exists(work() + "pattern/undo/" + name)) << name;
    EXPECT_EQ(catalogueNumbers(work() + "pattern/undo/.config"), std::vector<std::uint32_t>{2});

    EXPECT_EQ(send(EvtTyp_ExecuteUndoContent, ContType_Pattern, 2), ContRes_Success);
    EXPECT_TRUE(hasContent(ContType_Pattern, 2));
    EXPECT_TRUE(hasContent(ContType_Voice, 0x3FC280));
    EXPECT_TRUE(hasContent(ContType_Voice, 0x3FC200));
    EXPECT_FALSE(hasContent(ContType_Pattern, 1));
    EXPECT_EQ(fileText(work() + "pattern/002-Pattern.ptn"), "ptn");
}

TEST_F(ServerRemoveUndo, UndoRequestsServeOnlySongsAndPatterns)
{
    start();
    addContent(ContType_Arpeggio, 1, "Arp", "arp");
    EXPECT_EQ(send(EvtTyp_MoveContentToUndo, ContType_Arpeggio, 1), ContRes_DoNothing);
    EXPECT_EQ(send(EvtTyp_ExecuteUndoContent, ContType_Arpeggio, 1), ContRes_DoNothing);
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 1));
    // Songs are served, but none is parked here, so the answer is a missing file and not
    // ContRes_DoNothing.
    EXPECT_EQ(send(EvtTyp_ExecuteUndoContent, ContType_Song, 1), ContRes_FileNotFound);
}

TEST_F(ServerRemoveUndo, DestroyUndoDropsParkedPatternsAndVoices)
{
    start();
    addPattern(2);
    EXPECT_EQ(send(EvtTyp_MoveContentToUndo, ContType_Pattern, 2), ContRes_Success);
    Payload payload;
    payload.u32(ContType_Pattern);
    {
        // Sent straight through the port, without a reply buffer, so success here only tells that
        // the event was delivered. The checks below do not wait and rely on the event having been
        // handled when the send returns.
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->sendServerPort(0, EvtTyp_DestroyUndoContent, &payload.holder, nullptr, 0),
                  EvtSrv::EvtRes_Success);
    }
    EXPECT_FALSE(exists(work() + "pattern/undo/002-Pattern.ptn"));
    EXPECT_FALSE(exists(work() + "pattern/undo/.config"));
    EXPECT_FALSE(exists(work() + "voice/undo/.config"));
}

} // namespace

namespace
{

TEST_F(ServerRemoveUndo, RemovingAWaveformGivesBackTheWaveIdsOfItsKeybanks)
{
    start();
    WaveformData waveform;
    for (unsigned int id : {7u, 9u})
    {
        WaveformData::Keybank keybank;
        keybank.sampleBlockCount = 1;
        keybank.sampleLength = 32;
        // This field carries the wave id that the removal must release; the ids are expected back
        // in keybank order, 7 and then 9.
        keybank.waveStartAddressL = id;
        ASSERT_EQ(waveform.addKeybank(keybank), ContRes_Success);
    }
    // The waveform's real payload becomes the file, so the server can find the keybanks and their
    // ids in it.
    const std::string path = addContent(
        ContType_Waveform, 2, "Wave",
        std::string(reinterpret_cast<const char*>(waveform.payloadBytes()), waveform.payloadSize()));
    EXPECT_EQ(send(EvtTyp_RemoveContent, ContType_Waveform, 2), ContRes_Success);
    EXPECT_EQ(server->released, (std::vector<unsigned int>{7, 9}));
    EXPECT_FALSE(hasContent(ContType_Waveform, 2));
    EXPECT_FALSE(exists(path));
}

TEST_F(ServerRemoveUndo, WaveformWhoseFileIsGoneStaysInTheModel)
{
    start();
    const std::string path = addContent(ContType_Waveform, 2, "Wave", "x");
    (void)File::remove(path.c_str());
    // Without the file the wave ids of the keybanks cannot be read. The removal is refused, the
    // record stays and nothing is released.
    EXPECT_EQ(send(EvtTyp_RemoveContent, ContType_Waveform, 2), ContRes_InvalidParameter);
    EXPECT_TRUE(hasContent(ContType_Waveform, 2));
    EXPECT_TRUE(server->released.empty());
}

TEST_F(ServerRemoveUndo, RenameWithoutRewriteLeavesTheCatalogueAlone)
{
    start();
    addContent(ContType_Arpeggio, 1, "Old", "arp");
    // Writes the catalogue with the old name, as the text to compare with after the rename.
    server->overwriteConfiguration(ContType_Arpeggio, false);
    const std::string before = fileText(work() + "arpeggio.cfg");
    EXPECT_EQ(request(EvtTyp_RenameContent, Payload().u32(ContType_Arpeggio).u32(1).text("New").u8(0)),
              std::vector<std::uint32_t>{ContRes_Success});
    EXPECT_EQ(fileText(work() + "arpeggio.cfg"), before);
    std::string name;
    ASSERT_EQ(server->getContentName(ContType_Arpeggio, 1, name), ContRes_Success);
    EXPECT_EQ(name, "New");
    // Arpeggio 500 was never added. Unlike a song, it gets no record from a rename, even with the
    // rewrite flag set.
    EXPECT_EQ(request(EvtTyp_RenameContent, Payload().u32(ContType_Arpeggio).u32(500).text("X").u8(1)),
              std::vector<std::uint32_t>{ContRes_DoNothing});
}

} // namespace

} // namespace server_undo_test
