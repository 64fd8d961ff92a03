// The work client's content operations: resolving, information and names, categories, favourites,
// copy, remove and the part voices of multis.
#include <gtest/gtest.h>

#include "WorkTestSupport.h"

namespace work_content_test
{

using namespace ContSrv;
using namespace WorkTest;
using ModelSrv::ModelPartId_Void;

namespace
{

// Adds nothing to the fixture; it only gives these tests a suite name of their own. The framework
// builds a new fixture object for each test, so voices added in one are not seen in the next.
class WorkContent : public WorkFixture
{
};

// ---------------------------------------------------------------------------------------------
// Resolving

TEST_F(WorkContent, PresetArpeggioNumbersCountFromOne)
{
    // The number is passed by reference and rewritten from the user's count to the table's: 1
    // becomes 0. The test therefore sets it again before the next lookup.
    start();
    auto work = makeWork();
    unsigned int number = 0;
    EXPECT_EQ(work->getContentId(ContType_PresetArpeggio, number, nullptr), ModelPartId_Void);
    number = 1;
    PresetContentsTable* table = nullptr;
    EXPECT_EQ(work->getContentId(ContType_PresetArpeggio, number, &table), 0u);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(table, &work->getModel()->presetArpeggios);
    number = 3; // two presets: ids 0 and 1
    EXPECT_EQ(work->getContentId(ContType_PresetArpeggio, number, nullptr), ModelPartId_Void);
}

TEST_F(WorkContent, PresetAndClickVoicesNeedATable)
{
    // A preset or click id means nothing without knowing which table it indexes, so a null table
    // pointer makes the lookup fail instead of returning an id that could be taken for a user
    // voice.
    start();
    auto work = makeWork();
    unsigned int number = 0x3F0001;
    EXPECT_EQ(work->getContentId(ContType_Voice, number, nullptr), ModelPartId_Void);
    PresetContentsTable* table = nullptr;
    EXPECT_EQ(work->getContentId(ContType_Voice, number, &table), 1u);
    EXPECT_EQ(table, &work->getModel()->presetVoices);

    number = 0xFF0000; // bits 8 to 23 read 0xFF00 and no map entry: a click voice
    // Cleared before the next lookup, because a user voice does not write it; a pointer left from
    // an earlier call would make the voice look like a preset.
    table = nullptr;
    EXPECT_EQ(work->getContentId(ContType_Voice, number, nullptr), ModelPartId_Void);
    EXPECT_EQ(work->getContentId(ContType_Voice, number, &table), 0u);
    EXPECT_EQ(table, &work->getModel()->clickVoices);

    number = 0x3F0802; // a user voice: the table is left alone
    table = nullptr;
    // User voice ids start at 0x3F0800, so 0x3F0802 has id 2.
    EXPECT_EQ(work->getContentId(ContType_Voice, number, &table), 2u);
    EXPECT_EQ(table, nullptr);
    number = ContentNumber_Void;
    EXPECT_EQ(work->getContentId(ContType_Voice, number, &table), ModelPartId_Void);
}

// ---------------------------------------------------------------------------------------------
// Information and names

TEST_F(WorkContent, EmptyVoiceSlotIsDescribedWithTheCallersNumber)
{
    start();
    auto work = makeWork();
    // Multi 2 is current: the part numbers 0x3F3C00.. resolve to its mixing voices.
    ASSERT_EQ(server->Interface::setCurrentMultiNumber(2), ContRes_Success);
    // Filled with leftovers on purpose: the description of an empty slot must reset the flag and
    // the related files, not just add the name.
    _ContentInfo info;
    info.favoriteFlag = ContFavoriteFlag_On;
    info.relatedFiles = {"x"};
    // The slot found is 0x3F8000 + 2 * 0x100 + 0x80 + 1 = 0x3F8281, yet the number and file name
    // returned are built from 0x3F3C01, the one the caller used.
    EXPECT_EQ(work->getContentInformation(ContType_Voice, 0x3F3C01, info), ContRes_EmptyContent);
    EXPECT_EQ(info.contentName, "272:Initialized Voice");
    EXPECT_EQ(info.contentNumber, 0x3F3C01u);
    EXPECT_EQ(info.fileName, "3F3C01-Voice.vce");
    EXPECT_EQ(info.favoriteFlag, ContFavoriteFlag_Off);
    EXPECT_TRUE(info.relatedFiles.empty());

    std::string name;
    // ContRes_EmptyContent still comes with a usable default name, so callers should not treat it
    // like ContRes_DoNothing.
    EXPECT_EQ(work->getContentName(ContType_Voice, 0x3F8085, name), ContRes_EmptyContent);
    EXPECT_EQ(name, "272:Initialized Voice");
}

// Preset and user voices are read through the same call, and both report the full voice number
// rather than the table id. The file name of a preset starts with its three-digit id instead.
TEST_F(WorkContent, PresetAndUserContentInformation)
{
    start();
    auto work = makeWork();
    _ContentInfo info;
    EXPECT_EQ(work->getContentInformation(ContType_Voice, 0x3F0000, info), ContRes_Success);
    EXPECT_EQ(info.contentName, "Grand");
    EXPECT_EQ(info.fileName, "000-Grand.vce");
    EXPECT_EQ(info.contentNumber, 0x3F0000u);

    addVoice(0x3F8081, "Pad");
    EXPECT_EQ(work->getContentInformation(ContType_Voice, 0x3F8081, info), ContRes_Success);
    EXPECT_EQ(info.contentName, "Pad");
    EXPECT_EQ(info.contentNumber, 0x3F8081u);

    // The dummy waveform has a name but no information.
    EXPECT_EQ(work->getContentInformation(ContType_Waveform, 0, info), ContRes_DoNothing);
    EXPECT_EQ(work->getContentInformation(ContType_Master, 9, info), ContRes_DoNothing);
}

// The list is appended to, not replaced, so a caller that reuses a vector must clear it first; the
// second call here doubles its size.
TEST_F(WorkContent, ListsAppendPresetsBeforeUserVoicesAndLeaveTheDummyWaveformOut)
{
    start();
    auto work = makeWork();
    std::vector<_ContentInfo> list;
    ASSERT_EQ(work->getContentInfoList(ContType_Voice, list), ContRes_Success);
    // Stops the test when the list is too short, since the lines below index it without a check.
    ASSERT_GE(list.size(), 3u + 10u);
    EXPECT_EQ(list[0].contentName, "Grand");
    EXPECT_EQ(list[2].contentNumber, 0x3F0800u);
    // The third preset carries the number 0x3F0800 as well, so in this list a content number alone
    // does not tell a preset from a user voice.
    EXPECT_EQ(list[3].contentNumber, 0x3F0800u); // then the first user voice slot
    const std::size_t once = list.size();
    ASSERT_EQ(work->getContentInfoList(ContType_Voice, list), ContRes_Success);
    EXPECT_EQ(list.size(), 2 * once);

    std::vector<_ContentInfo> waveforms;
    ASSERT_EQ(work->getContentInfoList(ContType_Waveform, waveforms), ContRes_Success);
    EXPECT_EQ(waveforms.size(), 4u); // entries 1 to 4, empty ones included

    std::vector<_ContentInfo> songs;
    EXPECT_EQ(work->getContentInfoList(ContType_PresetSong, songs), ContRes_Success);
    EXPECT_EQ(songs.size(), 2u);
    // An unsupported type is refused, whereas an empty slot of a supported type is still listed.
    EXPECT_EQ(work->getContentInfoList(ContType_System, songs), ContRes_DoNothing);
    EXPECT_EQ(work->getContentInfoList(static_cast<_ContType>(25), songs), ContRes_DoNothing);
}

// A category number is main * 16 + sub, so 3 and 2 give 50. A sub of 0xFFFFFFFF counts as 0, which
// makes main 1 give 16, and a main2 of 0xFFFFFFFF leaves the second category out.
struct CategoryCase
{
    // Used as the name of the test case, so it may hold only letters, digits and underscores and
    // must not occur twice.
    const char* name;
    const char* before;
    std::uint32_t main1, sub1, main2, sub2;
    const char* after;
};

class WorkCategory : public ::testing::TestWithParam<CategoryCase>
{
};

TEST_P(WorkCategory, BuildsTheCategoryPrefix)
{
    const CategoryCase& c = GetParam();
    ContSrvTest::prepareEventService();
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    // Declared after the lock and the manager, so it is destroyed first, while the mutex is still
    // held and the manager still exists.
    Work work(&manager, nullptr); // no server: categories need nothing of it
    std::string name = c.before;
    EXPECT_EQ(work.addCategoryString(name, c.main1, c.sub1, c.main2, c.sub2), ContRes_Success);
    EXPECT_EQ(name, c.after);
}

// Old numeric prefixes are removed before the new ones are added, however many there are:
// "1:2:Piano" loses both. Without that, each change of category would make the name longer.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkCategory,
    ::testing::Values(CategoryCase{"OneCategory", "272:Init", 3, 2, 0xFFFFFFFF, 0, "50:Init"},
                      CategoryCase{"TwoCategories", "272:Init", 3, 2, 1, 0xFFFFFFFF, "50:16:Init"},
                      CategoryCase{"TwoOldPrefixes", "1:2:Piano", 0, 5, 0xFFFFFFFF, 0, "5:Piano"},
                      CategoryCase{"NoOldPrefix", "Piano", 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, "16:Piano"}),
    [](const ::testing::TestParamInfo<CategoryCase>& info) { return std::string(info.param.name); });

// Naming an empty user voice slot creates its entry in the voice map. The last argument decides
// whether the server is asked to rewrite the catalogue; with false the new name can be read back,
// but no event goes out.
TEST_F(WorkContent, SetContentNameAddsAnEmptyVoiceAndRewritesOnlyWhenAsked)
{
    start();
    auto work = makeWork();
    // An empty reply is set for this event, so the calls below do not depend on a real rewrite by
    // the server.
    server->forced[EvtTyp_OverwriteConfig] = {};
    EXPECT_EQ(work->setContentName(ContType_Voice, 0x3F0000, "X", true), ContRes_DoNothing); // preset
    EXPECT_EQ(work->setContentName(ContType_Voice, 0x3F8083, "Lead", false), ContRes_Success);
    EXPECT_TRUE(server->sent.empty());
    EXPECT_EQ(work->getWorkVoiceMap().count(0x3F8083), 1u);
    std::string name;
    EXPECT_EQ(work->getContentName(ContType_Voice, 0x3F8083, name), ContRes_Success);
    EXPECT_EQ(name, "Lead");

    EXPECT_EQ(work->setContentName(ContType_Master, 1, "M", true), ContRes_Success);
    // Must be an ASSERT, since the next lines read the first sent event, which would not exist if
    // nothing was sent.
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(server->sent[0].type, EvtTyp_OverwriteConfig);
    EXPECT_EQ(server->sent[0].words()[0], 2u);
    EXPECT_EQ(work->getContentName(ContType_Master, 1, name), ContRes_Success);
    EXPECT_EQ(name, "M");
}

// The favourite of a preset voice goes to the favourite file and that of a user performance to the
// catalogue, so the event sent depends on the kind of content. With false the flag changes in
// memory alone.
TEST_F(WorkContent, PresetVoiceFavouriteWritesTheFavouriteFileOnlyWhenAsked)
{
    start();
    auto work = makeWork();
    server->forced[EvtTyp_OverwriteConfig] = {};
    server->forced[EvtTyp_OverwriteFavoriteFile] = {};
    EXPECT_EQ(work->setContentFavoriteFlag(ContType_Voice, 0x3F0001, false), ContRes_Success);
    EXPECT_TRUE(server->sent.empty());
    _ContentInfo info;
    ASSERT_EQ(work->getContentInformation(ContType_Voice, 0x3F0001, info), ContRes_Success);
    EXPECT_EQ(info.favoriteFlag, ContFavoriteFlag_On);

    EXPECT_EQ(work->clearContentFavoriteFlag(ContType_Voice, 0x3F0001, true), ContRes_Success);
    EXPECT_EQ(server->sentTypes(), std::vector<unsigned int>{EvtTyp_OverwriteFavoriteFile});
    ASSERT_EQ(work->getContentInformation(ContType_Voice, 0x3F0001, info), ContRes_Success);
    EXPECT_EQ(info.favoriteFlag, ContFavoriteFlag_Off);
    // A click voice has no favourite.
    EXPECT_EQ(work->setContentFavoriteFlag(ContType_Voice, 0xFF0000, true), ContRes_DoNothing);
    // A user performance: the catalogue is rewritten without notice.
    server->sent.clear();
    EXPECT_EQ(work->setContentFavoriteFlag(ContType_Performance, 2, true), ContRes_Success);
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(server->sent[0].type, EvtTyp_OverwriteConfig);
    EXPECT_EQ(server->sent[0].words()[1] & 0xFF, 0u);
}

TEST_F(WorkContent, RelatedWaveformFilesBecomeTheVoicesRelatedFiles)
{
    start();
    auto work = makeWork();
    _ContentInfo waveform;
    waveform.contentNumber = 2;
    waveform.contentName = "Wave";
    unsigned int result = 0;
    // The waveform is entered in the server directly, so slot 2 is filled while slot 3 stays empty
    // for the failure case.
    ASSERT_NE(server->addContentInformation(ContType_Waveform, waveform, result), ModelPartId_Void);
    addVoice(0x3F8081, "Pad");
    std::vector<std::uint32_t> numbers{ContentNumber_Void, 2, 3};
    // Waveform 3 is an empty slot: its failure comes back and nothing is set.
    EXPECT_EQ(work->setRelatedWaveformFiles(0x3F8081, numbers, false), ContRes_EmptyContent);
    numbers = {2};
    EXPECT_EQ(work->setRelatedWaveformFiles(0x3F8081, numbers, false), ContRes_Success);
    _ContentInfo info;
    ASSERT_EQ(work->getContentInformation(ContType_Voice, 0x3F8081, info), ContRes_Success);
    // The file name is made from the waveform's number, not from its content name "Wave".
    EXPECT_EQ(info.relatedFiles, std::vector<std::string>{"0002-Waveform.wfm"});
    EXPECT_EQ(work->setRelatedWaveformFiles(0x3F0000, numbers, false), ContRes_DoNothing); // preset voice
}

// ---------------------------------------------------------------------------------------------
// Part voices, copy and remove

TEST_F(WorkContent, MixingVoiceNamesOfAMulti)
{
    start();
    auto work = makeWork();
    // The number is 0x3F8000 + 1 * 0x100 + 0x80 + 1, so the 0x80 marks it as a mixing voice and
    // not a sample voice.
    addVoice(0x3F8181, "Pad"); // multi 1, part 1
    std::string name;
    EXPECT_EQ(work->getMixingVoiceName(ContType_MultiTemplate, 1, 1, name), ContRes_Success);
    EXPECT_EQ(name, "Pad");
    // An empty part returns the default name with ContRes_EmptyContent, while a multi outside the
    // table, a preset multi or a void number gives ContRes_DoNothing.
    EXPECT_EQ(work->getMixingVoiceName(ContType_MultiTemplate, 1, 2, name), ContRes_EmptyContent);
    EXPECT_EQ(name, "272:Initialized Voice");
    EXPECT_EQ(work->getMixingVoiceName(ContType_MultiTemplate, 8, 1, name), ContRes_DoNothing);
    EXPECT_EQ(work->getMixingVoiceName(ContType_PresetMultiTemplate, 0, 1, name), ContRes_DoNothing);
    EXPECT_EQ(work->getMixingVoiceName(ContType_MultiTemplate, ContentNumber_Void, 1, name),
              ContRes_DoNothing);
}

// The caller's list is filtered in place: void and out-of-range numbers drop out and the others
// keep their order. When none is left the call succeeds without an event, as there is nothing to
// remove.
TEST_F(WorkContent, RemoveContentsWithOnlyInvalidNumbersSendsNothing)
{
    start();
    auto work = makeWork();
    std::vector<std::uint32_t> numbers{ContentNumber_Void, 8, 99};
    EXPECT_EQ(work->removeContents(ContType_MultiTemplate, numbers, false), ContRes_Success);
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(server->sent.empty());

    server->forced[EvtTyp_RemoveContents] = {ContRes_Success};
    numbers = {ContentNumber_Void, 3, 99, 1};
    EXPECT_EQ(work->removeContents(ContType_Performance, numbers, true), ContRes_Success);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{3, 1}));
    // The two remaining numbers travel in one event instead of one each.
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(work->removeContents(ContType_Arpeggio, numbers, false), ContRes_DoNothing);
}

TEST_F(WorkContent, RemovedVoicesLeaveTheVoiceMapOnlyAfterTheServerAgreed)
{
    start();
    auto work = makeWork();
    const std::uint16_t id = addVoice(0x3F8081, "Pad");
    ASSERT_NE(id, ModelPartId_Void);
    // The forced failure comes first, while the voice is still there. If the map entry were erased
    // before the reply, the client would lose a voice the server still has.
    server->forced[EvtTyp_RemoveContent] = {ContRes_RemoveError};
    EXPECT_EQ(work->removeMixingVoice(ContType_MultiTemplate, 0, 1), ContRes_RemoveError);
    EXPECT_EQ(work->getWorkVoiceMap().count(0x3F8081), 1u);
    server->forced[EvtTyp_RemoveContent] = {ContRes_Success};
    EXPECT_EQ(work->removeMixingVoice(ContType_MultiTemplate, 0, 1), ContRes_Success);
    EXPECT_EQ(work->getWorkVoiceMap().count(0x3F8081), 0u);
    // Nothing left to remove of that multi.
    EXPECT_EQ(work->removeMixingVoice(ContType_MultiTemplate, 0, ContentNumber_All), ContRes_DoNothing);
}

TEST_F(WorkContent, RemoveContentAllIsSentForVoicesPatternsAndSongsOnly)
{
    start();
    auto work = makeWork();
    for (unsigned int type : {42u})
        server->forced[type] = {ContRes_Success};
    for (_ContType type : {ContType_MultiTemplate, ContType_Master, ContType_Performance, ContType_Arpeggio,
                           ContType_Remote, ContType_Waveform})
        EXPECT_EQ(work->removeContent(type, ContentNumber_All), ContRes_DoNothing) << type;
    // Has to stand before the second loop, whose accepted calls send one event each.
    EXPECT_TRUE(server->sent.empty());
    for (_ContType type : {ContType_Voice, ContType_Pattern, ContType_Song})
        EXPECT_EQ(work->removeContent(type, ContentNumber_All), ContRes_Success) << type;
    EXPECT_EQ(server->sent.size(), 3u);
}

// The destination may be empty but the source may not: 0x3F8181 was never filled and is accepted,
// while 0x3F8099 is refused as a source. Refusals happen in the client, so only the first call
// sends an event.
TEST_F(WorkContent, CopyContentToAnEmptyVoiceSlotButNotBeyondATable)
{
    start();
    auto work = makeWork();
    server->forced[EvtTyp_CopyContent] = {ContRes_Success};
    addVoice(0x3F8081, "Pad");
    EXPECT_EQ(work->copyContent(ContType_Voice, 0x3F8081, 0x3F8181), ContRes_Success);
    EXPECT_EQ(work->copyContent(ContType_Performance, 1, 8), ContRes_DoNothing);
    EXPECT_EQ(work->copyContent(ContType_Voice, 0x3F8099, 0x3F8181), ContRes_DoNothing); // no source
    EXPECT_EQ(work->copyContent(ContType_PresetSong, 0, 1), ContRes_DoNothing);
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(server->sent[0].words(), (std::vector<std::uint32_t>{4, 0x3F8081, 0x3F8181}));
}

// The sum must fit before the first event goes out, so a copy that is too large leaves the
// destination as it was instead of filling some of its parts. The budget is that of the whole
// table, not of one multi.
TEST_F(WorkContent, CopyOfAllMixingVoicesChecksTheBudgetFirst)
{
    start();
    auto work = makeWork();
    server->forced[EvtTyp_CopyContent] = {ContRes_Success};
    // Needed although the test only copies: parts the destination has and the source lacks are
    // emptied by remove events.
    server->forced[EvtTyp_RemoveContent] = {ContRes_Success};
    // Four mixing slots: multi 0 holds two (counted twice), multi 3 one (counted once) = 5 > 4.
    addVoice(0x3F8080, "A");
    addVoice(0x3F8081, "B");
    addVoice(0x3F8380, "C");
    EXPECT_EQ(work->copyMixingVoice(ContType_MultiTemplate, 0, ContentNumber_All, ContType_MultiTemplate, 1,
                                    ContentNumber_All),
              0x80150006u);
    EXPECT_TRUE(server->sent.empty());

    // Copying multi 3 onto multi 0: the destination's own voices count nothing: 2 + 0 + 0 fits.
    EXPECT_EQ(work->copyMixingVoice(ContType_MultiTemplate, 3, ContentNumber_All, ContType_MultiTemplate, 0,
                                    ContentNumber_All),
              ContRes_Success);
    // Part 0 is copied, part 1 of the destination is emptied, the other parts are left alone.
    ASSERT_EQ(server->sent.size(), 2u);
    EXPECT_EQ(server->sent[0].type, EvtTyp_CopyContent);
    EXPECT_FALSE(server->sent[0].synchronous);
    EXPECT_EQ(server->sent[0].words(), (std::vector<std::uint32_t>{4, 0x3F8380, 0x3F8080}));
    // Multi 3 has no voice in part 1, so 0x3F8081 is removed, after the copy event. Parts empty on
    // both sides cause no event, which keeps the total at two.
    EXPECT_EQ(server->sent[1].type, EvtTyp_RemoveContent);
    EXPECT_EQ(server->sent[1].words(), (std::vector<std::uint32_t>{4, 0x3F8081}));
}

// Sample voices are found through the waveform's file name among their related files. S1 and S3
// name file 0002, S3 as its second entry, so the whole list has to be searched; S2 stays.
TEST_F(WorkContent, RemoveSampleVoiceOfAWaveformReportsAFailedRemoval)
{
    start();
    auto work = makeWork();
    addVoice(0x3F8000, "S1", {"0002-Waveform.wfm"});
    addVoice(0x3F8001, "S2", {"0003-Waveform.wfm"});
    addVoice(0x3F8002, "S3", {"0001-Waveform.wfm", "0002-Waveform.wfm"});
    server->forced[EvtTyp_RemoveContent] = {ContRes_RemoveError};
    EXPECT_EQ(work->removeSampleVoice(2u), ContRes_RemoveError);
    // The failed attempt sent events too, and they must not count in the check below. Its voices
    // are still there, so the repeated call finds both again.
    server->sent.clear();
    server->forced[EvtTyp_RemoveContent] = {ContRes_Success};
    EXPECT_EQ(work->removeSampleVoice(2u), ContRes_Success);
    ASSERT_EQ(server->sent.size(), 2u);
    EXPECT_EQ(server->sent[0].words()[1], 0x3F8000u);
    EXPECT_EQ(server->sent[1].words()[1], 0x3F8002u);
    // Number 0, the dummy waveform, is refused like 5, which lies beyond the table.
    EXPECT_EQ(work->removeSampleVoice(0u), ContRes_DoNothing);
    EXPECT_EQ(work->removeSampleVoice(5u), ContRes_DoNothing);
}

// Song 3 is accepted and 4 refused, which marks the end of the song table. ContentNumber_All is a
// valid request here, but ContentNumber_Void is not, so the two special values must be told apart
// before the range check.
TEST_F(WorkContent, MoveToUndoOnlyForSongsAndPatternsInTheirTables)
{
    start();
    auto work = makeWork();
    server->forced[EvtTyp_MoveContentToUndo] = {ContRes_Success};
    EXPECT_EQ(work->moveContentToUndo(ContType_Voice, 1), ContRes_DoNothing);
    EXPECT_EQ(work->moveContentToUndo(ContType_Song, 4), ContRes_DoNothing);
    EXPECT_EQ(work->moveContentToUndo(ContType_Song, ContentNumber_Void), ContRes_DoNothing);
    // Checked before the accepted moves, to show that the refused ones never reached the server.
    EXPECT_TRUE(server->sent.empty());
    EXPECT_EQ(work->moveContentToUndo(ContType_Song, 3), ContRes_Success);
    EXPECT_EQ(work->moveContentToUndo(ContType_Pattern, ContentNumber_All), ContRes_Success);
    EXPECT_EQ(server->sentTypes(), (std::vector<unsigned int>{43, 43}));
    EXPECT_EQ(work->executeUndoContent(ContType_Master, 1), ContRes_DoNothing);
    EXPECT_EQ(work->destroyUndoContent(ContType_Voice), ContRes_DoNothing);
}

TEST_F(WorkContent, ModelQueriesAndCurrentMulti)
{
    start();
    auto work = makeWork();
    // The search starts after the dummy at 0, so the first free number is 1.
    EXPECT_EQ(work->getUnusedWaveformNumber(), 1u);
    std::uint8_t clavier = 0;
    EXPECT_EQ(work->getClavierType(clavier), ContRes_Success);
    EXPECT_EQ(clavier, 1u);
    std::string firmware = "x", kernel = "x", contents = "x";
    EXPECT_EQ(work->getVersionStrings(firmware, kernel, contents), ContRes_Success);

    addVoice(0x3F8281, "Pad"); // multi 2, part 1
    // Both start at 9, a value neither call should return, so an output left unwritten is noticed.
    std::uint32_t used = 9, capacity = 9;
    EXPECT_EQ(work->getMixingVoiceSum(ContType_MultiTemplate, 2, used, capacity), ContRes_Success);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(capacity, 16u);
    // For one multi the capacity is its 16 parts; for all of them it is the mixing total of the
    // table, here 4. The smaller total means a multi can have free parts while no voice can be
    // added.
    EXPECT_EQ(work->getMixingVoiceSum(ContType_MultiTemplate, ContentNumber_All, used, capacity),
              ContRes_Success);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(capacity, 4u);

    // The server makes multi 2 current: its part voices answer to the part numbers.
    EXPECT_EQ(work->setCurrentMultiNumber(ContType_MultiTemplate, 2), ContRes_Success);
    std::string name;
    // Part number 0x3F3C01 now resolves to 0x3F8281, the voice added above. Before the switch the
    // same number could mean a part of another multi, so names read by part number must be read
    // again after it.
    EXPECT_EQ(work->getContentName(ContType_Voice, 0x3F3C01, name), ContRes_Success);
    EXPECT_EQ(name, "Pad");
    EXPECT_EQ(work->setCurrentMultiNumber(ContType_MultiTemplate, 8), ContRes_DoNothing);
    EXPECT_EQ(work->setCurrentMultiNumber(ContType_Master, 1),
              ContRes_DoNothing); // the server acts for multis only
}

} // namespace

} // namespace work_content_test
