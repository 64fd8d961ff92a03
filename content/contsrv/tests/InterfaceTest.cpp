/*
 * Drives the content server's record interface on a started server with small slot counts, and
 * through clients that connect to it by port. A record goes in with addContentInformation, which
 * answers the slot id, reports its code through a separate argument and writes the chosen number
 * and file name back into the record; the other calls then use that id. The tests pin which slots
 * fall empty on removal and which return to an initial record, how voice numbers map to slots, and
 * what a client answers when no server accepted its connection.
 */
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include "contsrv/File.h"
#include "contsrv/Interface.h"

namespace interface_test
{

using namespace ContSrv;
using namespace ContSrvTest;
using ModelSrv::ModelPartId_Void;

namespace
{

// A server with room for every kind: 4 templates, 4 masters, 8 performances, 8 normal, 2 drum,
// 4 mixing and 4 sample voices, 5 waveforms, 4 arpeggios, 4 patterns, 4 songs, 4 remotes.
class InterfaceRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEventService();
        root = uniqueRoot("records");
        // The counts fix the voice slots used below: normal voices take 0 to 7, drums 8 and 9,
        // mixing voices 10 to 13 and sample voices 14 to 17. Changing a voice count here shifts
        // the ids that later tests expect.
        server = ContSrv::startServer<Server>(&manager, 4, 4, 8, 8, 2, 4, 4, 5, 4, 4, 4, 4,
                                              (root + "/preset").c_str(), (root + "/user").c_str(), true);
        // A fatal failure in SetUp keeps the test body from running, and the bodies dereference
        // the model without asking again.
        ASSERT_NE(server->getModel(), nullptr);
    }

    // Leaves fileName empty, so a name found in the record afterwards was made by the server.
    _ContentInfo record(std::uint32_t number, const std::string& name, std::vector<std::string> related = {})
    {
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = name;
        info.relatedFiles = std::move(related);
        return info;
    }

    // Declared before the server, which is started with a pointer to it; members are destroyed in
    // reverse order, so the manager outlives the server.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::string root;
    ContSrv::ServerHandle<Server> server;
};

TEST_F(InterfaceRecords, UnusedWaveformNumberNeverTakesSlotZero)
{
    // Of the five waveform slots only 1 to 4 can be handed out, so four adds fill the table.
    for (std::uint16_t expected = 1; expected < 5; ++expected)
    {
        _ContentInfo info = record(ContentNumber_Unused, "wave");
        // Starts as ContRes_Void so that the success checked below must have been set by the call.
        unsigned int result = ContRes_Void;
        EXPECT_EQ(server->addContentInformation(ContType_Waveform, info, result), expected);
        EXPECT_EQ(result, ContRes_Success);
        EXPECT_EQ(info.contentNumber, expected); // the chosen id is written back
        EXPECT_EQ(info.fileName, "000" + std::to_string(expected) + "-Waveform.wfm");
    }
    // The fifth add finds no place. The call still changes the record: its number becomes 0xFFFF,
    // so a caller that wants to try again must first set ContentNumber_Unused anew.
    _ContentInfo full = record(ContentNumber_Unused, "wave");
    unsigned int result = ContRes_Void;
    EXPECT_EQ(server->addContentInformation(ContType_Waveform, full, result), ModelPartId_Void);
    EXPECT_EQ(full.contentNumber, 0xFFFFu);

    // Asking for slot 0 by its number is refused too, with ContRes_DoNothing, and reading that
    // slot answers a model error, not an empty content.
    _ContentInfo zero = record(0, "placeholder");
    EXPECT_EQ(server->addContentInformation(ContType_Waveform, zero, result), ModelPartId_Void);
    EXPECT_EQ(result, ContRes_DoNothing);
    _ContentInfo info;
    EXPECT_EQ(server->getContentInformation(ContType_Waveform, 0, info), ContRes_ModelError);
}

TEST_F(InterfaceRecords, RemovingAPerformanceKeepsItsSlot)
{
    _ContentInfo info = record(5, "112:Big Stack");
    // Set so that the reset is visible: after the removal the flag must be off again.
    info.favoriteFlag = ContFavoriteFlag_On;
    unsigned int result = ContRes_Void;
    ASSERT_EQ(server->addContentInformation(ContType_Performance, info, result), 5);

    // A performance slot does not fall empty. The record goes back to an initial name with the
    // flag off, while the number 5 and the file name made from it stay.
    ASSERT_EQ(server->removeContent(ContType_Performance, 5, true), ContRes_Success);
    _ContentInfo after;
    ASSERT_EQ(server->getContentInformation(ContType_Performance, 5, after), ContRes_Success);
    EXPECT_EQ(after.contentNumber, 5u);
    EXPECT_EQ(after.fileName, "005-Performance.pfm");
    EXPECT_EQ(after.contentName, "112:InitializedPerform");
    EXPECT_EQ(after.favoriteFlag, ContFavoriteFlag_Off);
}

TEST_F(InterfaceRecords, RemovingASongEmptiesTheSlot)
{
    _ContentInfo info = record(2, "Song Two", {"a.wfm"});
    unsigned int result = ContRes_Void;
    ASSERT_EQ(server->addContentInformation(ContType_Song, info, result), 2);
    ASSERT_EQ(server->removeContent(ContType_Song, 2, false), ContRes_Success);
    _ContentInfo after;
    EXPECT_EQ(server->getContentInformation(ContType_Song, 2, after), ContRes_EmptyContent);
    // The path already holds a directory, but an empty slot has no file name to add to it, so the
    // call reports the empty content.
    std::string path = "/x/";
    EXPECT_EQ(server->getFilename(ContType_Song, 2, path), ContRes_EmptyContent);
    std::vector<_ContentInfo> all;
    // This form names a range, here slot 2 alone, and is asked to include empty slots. The emptied
    // song therefore still gives one record, with its related files and file name gone.
    ASSERT_EQ(server->getContentInfoList(*server->getModel()->getUserTable(ContType_Song), all, true, 2, 2),
              ContRes_Success);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].relatedFiles.empty());
    EXPECT_EQ(all[0].fileName, "");
}

TEST_F(InterfaceRecords, RemovingWithVoidIdResetsEveryArpeggio)
{
    unsigned int result = ContRes_Void;
    for (std::uint32_t n = 0; n < 4; ++n)
    {
        _ContentInfo info = record(n, "arp");
        ASSERT_EQ(server->addContentInformation(ContType_Arpeggio, info, result), n);
    }
    // The void id stands for every slot of the type, so one call clears all four arpeggios and the
    // plain list, which leaves out empty slots, comes back empty.
    ASSERT_EQ(server->removeContent(ContType_Arpeggio, ModelPartId_Void, false), ContRes_Success);
    std::vector<_ContentInfo> list;
    ASSERT_EQ(server->getContentInfoList(ContType_Arpeggio, list), ContRes_Success);
    EXPECT_TRUE(list.empty());
    // Ids run from 0 to 3, so 4 is one past the end. It is answered with ContRes_DoNothing, like
    // the reserved waveform slot 0 and the system content, which cannot be removed.
    EXPECT_EQ(server->removeContent(ContType_Arpeggio, 4, false), ContRes_DoNothing);
    EXPECT_EQ(server->removeContent(ContType_Waveform, 0, false), ContRes_DoNothing);
    EXPECT_EQ(server->removeContent(ContType_System, 0, false), ContRes_DoNothing);
}

TEST_F(InterfaceRecords, LongNamesAreCutTo31Characters)
{
    // Names are cut on both ways in: 40 characters through a new record and 50 through a rename
    // both leave 31.
    _ContentInfo info = record(1, std::string(40, 'N'));
    unsigned int result = ContRes_Void;
    ASSERT_EQ(server->addContentInformation(ContType_Master, info, result), 1);
    std::string name;
    ASSERT_EQ(server->getContentName(ContType_Master, 1, name), ContRes_Success);
    EXPECT_EQ(name, std::string(31, 'N'));
    ASSERT_EQ(server->setContentName(ContType_Master, 1, std::string(50, 'M').c_str()), ContRes_Success);
    ASSERT_EQ(server->getContentName(ContType_Master, 1, name), ContRes_Success);
    EXPECT_EQ(name, std::string(31, 'M'));
    // Slot 2 was not filled, and renaming does not create a content.
    EXPECT_EQ(server->setContentName(ContType_Master, 2, "x"), ContRes_EmptyContent);
}

TEST_F(InterfaceRecords, GetFilenameAppendsToThePath)
{
    _ContentInfo info = record(3, "tmpl");
    unsigned int result = ContRes_Void;
    ASSERT_EQ(server->addContentInformation(ContType_MultiTemplate, info, result), 3);
    // The call appends to what the string holds instead of replacing it, so the caller supplies
    // the directory; number 3 becomes three digits in the name.
    std::string path = "/x/";
    ASSERT_EQ(server->getFilename(ContType_MultiTemplate, 3, path), ContRes_Success);
    EXPECT_EQ(path, "/x/003-Template.mlt");
}

TEST_F(InterfaceRecords, RelatedFilesFollowTheLastList)
{
    Content& content = (*server->getModel()->getUserTable(ContType_Voice))[0];
    std::vector<std::string> files;
    // The second a.wfm is dropped and the order of first appearance is kept.
    ASSERT_EQ(server->setRelatedFiles(content, {"a.wfm", "a.wfm", "b.wfm"}), ContRes_Success);
    server->getRelatedFiles(content, files);
    EXPECT_EQ(files, (std::vector<std::string>{"a.wfm", "b.wfm"}));

    // Storing the same names over themselves must not count the stored ones as duplicates of the
    // new ones and lose them.
    ASSERT_EQ(server->setRelatedFiles(content, {"a.wfm", "b.wfm"}), ContRes_Success);
    server->getRelatedFiles(content, files);
    EXPECT_EQ(files, (std::vector<std::string>{"a.wfm", "b.wfm"}));

    // A shorter list must also take away the leftover second name, not just overwrite the first.
    ASSERT_EQ(server->setRelatedFiles(content, {"c.wfm"}), ContRes_Success);
    server->getRelatedFiles(content, files);
    EXPECT_EQ(files, (std::vector<std::string>{"c.wfm"}));

    ASSERT_EQ(server->setRelatedFiles(content, {std::string(40, 'r')}), ContRes_Success);
    server->getRelatedFiles(content, files);
    EXPECT_EQ(files, (std::vector<std::string>{std::string(31, 'r')}));

    // Names added after the overwritten leaves are compared with them and with each other, cut as stored.
    ASSERT_EQ(server->setRelatedFiles(content, {"a.wfm", "b.wfm", "a.wfm", "c.wfm", "b.wfm", "c.wfm",
                                                std::string(31, 'r') + "x", std::string(31, 'r')}),
              ContRes_Success);
    // Eight names go in and four stay. The name of 31 r's and an x is cut to 31 before it is
    // compared, so it equals the one after it.
    server->getRelatedFiles(content, files);
    EXPECT_EQ(files, (std::vector<std::string>{"a.wfm", "b.wfm", "c.wfm", std::string(31, 'r')}));

    // Thousands of names, each once, then all of them again after the first: every one stored once, in order.
    std::vector<std::string> many;
    // Adding 1000000 and dropping the leading 1 pads to six digits: 5 becomes r000005. All names
    // thus have one length and differ from each other.
    for (int i = 0; i < 4000; ++i)
        many.push_back("r" + std::to_string(1000000 + i).substr(1));
    std::vector<std::string> twice = many;
    // The list becomes the first name, then all 4000, then the remaining 3999, which is 8000 names
    // with each one present twice. Dropping the repeats must give back the original order.
    twice.insert(twice.begin() + 1, many.begin(), many.end());
    // Emptied first, so that no stored name is overwritten and the whole long list is added as
    // new.
    ASSERT_EQ(server->setRelatedFiles(content, {}), ContRes_Success);
    ASSERT_EQ(server->setRelatedFiles(content, twice), ContRes_Success);
    server->getRelatedFiles(content, files);
    EXPECT_EQ(files, many);
    // Going from 4000 names to one checks that the whole tail is removed.
    ASSERT_EQ(server->setRelatedFiles(content, {"d.wfm"}), ContRes_Success);
    server->getRelatedFiles(content, files);
    EXPECT_EQ(files, (std::vector<std::string>{"d.wfm"}));

    // A voice slot takes related files even when empty; other empty contents refuse them.
    EXPECT_EQ(server->setRelatedFiles(ContType_Voice, 12, {"x.wfm"}), ContRes_Success);
    EXPECT_EQ(server->setRelatedFiles(ContType_Song, 1, {"x.wfm"}), ContRes_EmptyContent);
}

TEST_F(InterfaceRecords, FavouritesOnlyForSlotsThatStay)
{
    EXPECT_EQ(server->setContentFavoriteFlag(ContType_Performance, 1, ContFavoriteFlag_On), ContRes_Success);
    // Performance 1 and voice 9 accept a favourite though nothing was added to them, because their
    // slots hold an initial content.
    EXPECT_EQ(server->setContentFavoriteFlag(ContType_Voice, 9, ContFavoriteFlag_On), ContRes_Success);
    _ContentInfo info = record(ContentNumber_Unused, "w");
    unsigned int result = ContRes_Void;
    ASSERT_EQ(server->addContentInformation(ContType_Waveform, info, result), 1);
    // The waveform exists, so it is its type that is refused here; the song type below is refused
    // because the slot is empty.
    EXPECT_EQ(server->setContentFavoriteFlag(ContType_Waveform, 1, ContFavoriteFlag_On), ContRes_DoNothing);
    EXPECT_EQ(server->setContentFavoriteFlag(ContType_Song, 1, ContFavoriteFlag_On), ContRes_EmptyContent);
    std::uint8_t flags[2] = {0, 0};
    // Two favourites were set above, one on a performance and one on a voice, and both edit flags
    // are up. They stay up until clearFavoriteEditFlag is called.
    server->getModel()->favoriteEditFlag.get(flags[0], 0, false);
    server->getModel()->favoriteEditFlag.get(flags[1], 1, false);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(server->clearFavoriteEditFlag(), ContRes_Success);
    server->getModel()->favoriteEditFlag.get(flags[0], 0, false);
    EXPECT_EQ(flags[0], 0);
}

TEST_F(InterfaceRecords, MixingVoicesEnterAndLeaveTheVoiceMap)
{
    // In 0x3F8081 the low byte is 0x80 plus the part, here 1, which makes it a mixing voice.
    // Sample voices such as 0x3F8003 lack the 0x80.
    _ContentInfo info = record(0x3F8081, "mix");
    unsigned int result = ContRes_Void;
    const std::uint16_t id = server->addContentInformation(ContType_Voice, info, result);
    ASSERT_EQ(id, 10); // first mixing slot: after 8 normal and 2 drum voices
    EXPECT_EQ(server->getContentId(ContType_Voice, 0x3F8081), 10);

    _ContentInfo sample = record(0x3F8003, "smp");
    // Sample slots start after the four mixing slots: 10 + 4 = 14.
    EXPECT_EQ(server->addContentInformation(ContType_Voice, sample, result), 14);

    // Slots of mixing voices are given out as numbers arrive, so removing one must also drop its
    // number from the map; otherwise the number would still lead to slot 10.
    ASSERT_EQ(server->removeContent(ContType_Voice, 10, true), ContRes_Success);
    EXPECT_EQ(server->getContentId(ContType_Voice, 0x3F8081), ModelPartId_Void);
    // A normal voice keeps its map entry when removed.
    ASSERT_EQ(server->removeContent(ContType_Voice, 3, true), ContRes_Success);
    EXPECT_EQ(server->getContentId(ContType_Voice, 0x3F0803), 3);
    std::string name;
    ASSERT_EQ(server->getContentName(ContType_Voice, 3, name), ContRes_Success);
    EXPECT_EQ(name, "272:Initialized Voice");
    // Slot 8 is the first drum voice, so it returns to the drum's initial name and not to that of
    // a normal voice.
    ASSERT_EQ(server->removeContent(ContType_Voice, 8, true), ContRes_Success);
    ASSERT_EQ(server->getContentName(ContType_Voice, 8, name), ContRes_Success);
    EXPECT_EQ(name, "272:Initialized Drum");

    // Unlike waveforms, voices get no automatic place: the number has to be given.
    _ContentInfo unused = record(ContentNumber_Unused, "no");
    EXPECT_EQ(server->addContentInformation(ContType_Voice, unused, result), ModelPartId_Void);
}

TEST_F(InterfaceRecords, ContentIdsByType)
{
    EXPECT_EQ(server->getContentId(ContType_Song, 3), 3);
    EXPECT_EQ(server->getContentId(ContType_SongMulti, 3), 3);
    // Four patterns give the ids 0 to 3, so number 4 has none. Waveform 0 has none either, though
    // the slot exists.
    EXPECT_EQ(server->getContentId(ContType_PatternChain, 4), ModelPartId_Void);
    EXPECT_EQ(server->getContentId(ContType_Waveform, 0), ModelPartId_Void);
    EXPECT_EQ(server->getContentId(ContType_Waveform, 4), 4);
    // The system content is a single one, so any number, even 99, leads to id 0.
    EXPECT_EQ(server->getContentId(ContType_System, 99), 0);
    EXPECT_EQ(server->getContentId(ContType_PresetSong, 1), ModelPartId_Void);
    EXPECT_EQ(server->getContentId(static_cast<_ContType>(21), 1), ModelPartId_Void);
}

TEST_F(InterfaceRecords, CurrentSongMapsVirtualVoices)
{
    // The virtual numbers depend on this value: 0x3F3C02 is mixing part 2 of the current song, so
    // with song 3 it becomes 0x3F8000 + 0x300 + 0x80 + 2 = 0x3F8382.
    ASSERT_EQ(server->setCurrentSongNumber(3), ContRes_Success);
    EXPECT_EQ(server->getVoiceContentNumber(0x3F3C02), 0x3F8382u);
    EXPECT_EQ(server->getVoiceContentNumber(0x3F3205), 0x3F8305u);
    EXPECT_EQ(server->getVoiceContentNumber(0x3F0805), 0x3F0805u);
    // The part wraps at 16, so 17 becomes 1 and template 2 gives 0x3F8281. Template 4 is past the
    // last one and gives all ones.
    EXPECT_EQ(server->getMixingVoiceNumber(ContType_MultiTemplate, 2, 17), 0x3F8281u);
    EXPECT_EQ(server->getMixingVoiceNumber(ContType_MultiTemplate, 4, 0), 0xFFFFFFFFu);

    // The current song sees its own mixing and sample voices under their virtual numbers.
    unsigned int result = ContRes_Void;
    _ContentInfo mixing = record(0x3F8382, "mine");
    // This one belongs to song 1 and must be missing from the list, though it takes a slot like
    // the other two.
    _ContentInfo other = record(0x3F8182, "other song");
    _ContentInfo sample = record(0x3F8305, "sample");
    ASSERT_NE(server->addContentInformation(ContType_Voice, mixing, result), ModelPartId_Void);
    ASSERT_NE(server->addContentInformation(ContType_Voice, other, result), ModelPartId_Void);
    ASSERT_NE(server->addContentInformation(ContType_Voice, sample, result), ModelPartId_Void);
    std::vector<_ContentInfo> list;
    ASSERT_EQ(server->getVoiceInfoListForWork(*server->getModel()->getUserTable(ContType_Voice), list),
              ContRes_Success);
    ASSERT_EQ(list.size(), 12u); // 10 user voices, one mixing and one sample voice of song 3
    // The list turns the real number back into the virtual one, 0x3F8382 into 0x3F3C02, and puts
    // mixing voices before sample voices.
    EXPECT_EQ(list[10].contentNumber, 0x3F3C02u);
    EXPECT_EQ(list[10].contentName, "mine");
    EXPECT_EQ(list[11].contentNumber, 0x3F3205u);
}

TEST_F(InterfaceRecords, SequencerVoiceCountsAndFreeSampleIndices)
{
    unsigned int result = ContRes_Void;
    // Song 1 gets sample voices 0, 1 and 3 and one mixing voice; the gap at 2 is what the search
    // for a free index has to find.
    for (std::uint32_t number : {0x3F8100u, 0x3F8101u, 0x3F8103u, 0x3F8181u})
    {
        _ContentInfo info = record(number, "v");
        ASSERT_NE(server->addContentInformation(ContType_Voice, info, result), ModelPartId_Void);
    }
    std::uint32_t mixing = 0, sample = 0;
    // With ContentNumber_Void the voices of all songs are counted. Asking for song 0 alone gives
    // no sample voice, since these belong to song 1.
    ASSERT_EQ(server->getSequencerVoiceSum(mixing, sample, ContentNumber_Void), ContRes_Success);
    EXPECT_EQ(mixing, 1u);
    EXPECT_EQ(sample, 3u);
    ASSERT_EQ(server->getSequencerVoiceSum(mixing, sample, ContType_Song, 0), ContRes_Success);
    EXPECT_EQ(sample, 0u);
    EXPECT_EQ(server->getSequencerVoiceSum(mixing, sample, ContType_Voice, 0), ContRes_DoNothing);

    // The length of the vector is the request: one element asks for one free index, and an empty
    // vector asks for nothing.
    std::vector<std::uint32_t> wanted(1);
    ASSERT_EQ(server->getUnusedSampleVoiceNumber(ContType_Song, 1, wanted), ContRes_Success);
    EXPECT_EQ(wanted, std::vector<std::uint32_t>{2});
    // Four sample slots, three used: two more do not fit.
    std::vector<std::uint32_t> two(2, 77);
    EXPECT_EQ(server->getUnusedSampleVoiceNumber(ContType_Song, 1, two), ContRes_SampleVoiceFull);
    // The values put in beforehand show that a refused request leaves the caller's list as it was.
    EXPECT_EQ(two, (std::vector<std::uint32_t>{77, 77}));
    std::vector<std::uint32_t> none;
    EXPECT_EQ(server->getUnusedSampleVoiceNumber(ContType_Song, 1, none), ContRes_DoNothing);
}

TEST_F(InterfaceRecords, FileSizesCountWholeSectors)
{
    const std::string one = root + "/one.bin";
    const char byte = 'x';
    ASSERT_TRUE(File::setFile(one.c_str(), &byte, 1));
    EXPECT_EQ(server->getFileSize(one.c_str()), 1u);
    struct stat st
    {
    };
    // One byte takes up a whole sector of 512 bytes, while getFileSize above answers the plain
    // length.
    st.st_size = 1;
    EXPECT_EQ(server->getAlignmentFileSize(st), 512u);
    const std::string empty = root + "/empty.bin";
    ASSERT_TRUE(File::setFile(empty.c_str(), &byte, 0));
    EXPECT_EQ(server->getFileSize(empty.c_str()), 0u);
    // A missing file also answers 0, so the size alone does not tell it from an empty one.
    EXPECT_EQ(server->getFileSize((root + "/missing").c_str()), 0u);
}

TEST_F(InterfaceRecords, ConnectionReplyCarriesTheSizeTable)
{
    RecordingClient client(&manager);
    EvtSrv::MemoryHolder request(0);
    EvtSrv::MemoryHolder reply(0);
    ASSERT_EQ(client.connect(ContentsServicePortName, "Port_Test", &request, &reply, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    // Twenty counts and the block count make 21 items, each taking four bytes in the reply, though
    // they are read as 16-bit and 8-bit values.
    ASSERT_EQ(reply.getPayloadSize(), 21u * 4u);
    std::vector<std::uint16_t> counts;
    // The counts come in the order in which the fixture passes them to startServer, followed by
    // further ones, so index 2 is the third argument.
    for (int i = 0; i < 20; ++i)
    {
        std::uint16_t count = 0;
        ASSERT_TRUE(reply.readU16(count));
        counts.push_back(count);
    }
    EXPECT_EQ(counts[2], 8);  // performances
    EXPECT_EQ(counts[6], 4);  // sample voices
    EXPECT_EQ(counts[11], 4); // remotes
    // Starts at 9 so that the 0 must come from the reply.
    std::uint8_t blockCount = 9;
    ASSERT_TRUE(reply.readU8(blockCount));
    EXPECT_EQ(blockCount, 0);
}

TEST_F(InterfaceRecords, ClientSharesTheServersRootAndSizes)
{
    Interface client(&manager, "Port_Client");
    ASSERT_NE(client.getModel(), nullptr);
    // Client and server use one model object, so a change made through either is seen by both.
    EXPECT_EQ(client.getModel(), server->getModel());
    // The client was given no counts of its own; it has them from the server it connected to.
    EXPECT_EQ(client.getSizeTable().userPerformanceSum, 8);
    EXPECT_EQ(client.getSizeTable().sampleVoiceSum, 4);
    std::string name;
    EXPECT_EQ(client.getContentName(ContType_Performance, 0, name), ContRes_Success);
}

// Does without the fixture, so no server is started for this client. Each call has to answer
// without touching the model, which is null.
TEST(InterfaceClient, FailedConnectionAnswersModelError)
{
    prepareEventService();
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    Interface client(&manager, "Port_Lonely");
    EXPECT_EQ(client.getModel(), nullptr);
    for (unsigned int i = 0; i < _ContentsSizeTable::Count; ++i)
        EXPECT_EQ(client.getSizeTable().get(i), 0);

    _ContentInfo info;
    std::string text;
    std::uint32_t number = 0;
    std::uint8_t byte = 0;
    unsigned int result = ContRes_Void;
    // Spelled as a plain number to pin the value that callers receive.
    EXPECT_EQ(client.getContentInformation(ContType_Voice, 0, info), 0x8015000Cu);
    EXPECT_EQ(client.getContentName(ContType_Voice, 0, text), ContRes_ModelError);
    EXPECT_EQ(client.getFilename(ContType_Song, 0, text), ContRes_ModelError);
    EXPECT_EQ(client.getContentNumber(ContType_Song, 0, number), ContRes_ModelError);
    EXPECT_EQ(client.setContentName(ContType_Song, 0, "x"), ContRes_ModelError);
    EXPECT_EQ(client.setContentFavoriteFlag(ContType_Performance, 0, ContFavoriteFlag_On),
              ContRes_ModelError);
    EXPECT_EQ(client.overwriteFavoriteEditFlag(ContType_Voice), ContRes_ModelError);
    EXPECT_EQ(client.clearFavoriteEditFlag(), ContRes_ModelError);
    EXPECT_EQ(client.setRelatedFiles(ContType_Voice, 0, {}), ContRes_ModelError);
    EXPECT_EQ(client.removeContent(ContType_Voice, 0, false), ContRes_ModelError);
    // The call returns an id, so the failure shows twice: as the void id and as the code in
    // result.
    EXPECT_EQ(client.addContentInformation(ContType_Song, info, result), ModelPartId_Void);
    EXPECT_EQ(result, ContRes_ModelError);
    EXPECT_EQ(client.getContentId(ContType_Song, 0), ModelPartId_Void);
    EXPECT_EQ(client.getWorkDirectory(text), ContRes_ModelError);
    EXPECT_EQ(client.setWorkDirectory("/w"), ContRes_ModelError);
    EXPECT_EQ(client.getFirmwareVersion(text), ContRes_ModelError);
    EXPECT_EQ(client.getIdentifyVersion(byte), ContRes_ModelError);
    EXPECT_EQ(client.setMessageId(1), ContRes_ModelError);
    EXPECT_EQ(client.getClavierType(byte), ContRes_ModelError);
    EXPECT_EQ(client.setCurrentSongNumber(1), ContRes_ModelError);
    // This call has no way to report a code, so without a model it hands the virtual number back
    // unchanged.
    EXPECT_EQ(client.getVoiceContentNumber(0x3F3C02), 0x3F3C02u);
    std::uint32_t mixing = 0, sample = 0;
    EXPECT_EQ(client.getSequencerVoiceSum(mixing, sample, ContentNumber_Void), ContRes_ModelError);
}

} // namespace

} // namespace interface_test
