/*
 * Checks how a content server keeps its tables, its catalogue files and a document's entries in
 * step. A test makes records with record(), stores them with writeCatalogue(), starts the server
 * with build() and has it reload; the result is read from the tables or through the server's
 * getters. The other way round, overwriteConfiguration() writes the model out and readCatalogue()
 * reads it back. Preset catalogues that the start should load are written before build(), user
 * catalogues after it and followed by a reload. Later tests cover voice capacity, the choice of
 * waveforms and the entries of a container.
 */
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "contsrv/Configuration.h"
#include "contsrv/File.h"
#include "contsrv/ProjectFile.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelUpdater.h"

namespace server_catalogue_test
{

using namespace ContSrv;
using namespace ContSrvTest;
using ModelSrv::ModelPartId_Void;

namespace
{

// Without a file name or related files, the record holds just a number and a name; the server
// makes up the file name when such a content is added.
_ContentInfo record(std::uint32_t number, const std::string& name, const std::string& file = {},
                    std::vector<std::string> related = {}, _ContFavoriteFlag flag = ContFavoriteFlag_Off)
{
    _ContentInfo info;
    info.contentNumber = number;
    info.contentName = name;
    info.fileName = file;
    info.relatedFiles = std::move(related);
    info.favoriteFlag = flag;
    return info;
}

// A failed write marks the test as failed but returns from this helper alone, so the caller goes
// on with whatever is at the path.
void writeCatalogue(const std::string& path, const std::vector<_ContentInfo>& list)
{
    Configuration::Temporary catalogue(path.c_str(), OpenMode_Write);
    ASSERT_EQ(catalogue.write(list), ContRes_Success);
}

// Copies the list before the Configuration goes out of scope. A catalogue that hands out no list
// reads as empty, so a caller cannot tell a missing one from one without records.
std::vector<_ContentInfo> readCatalogue(const std::string& path)
{
    Configuration catalogue(path.c_str(), OpenMode_Read, nullptr);
    std::vector<_ContentInfo>* list = nullptr;
    catalogue.getContentInfo(list);
    return list ? *list : std::vector<_ContentInfo>{};
}

// Selects the element through currentElement and then gets it. The zeroing gives any field that
// get leaves alone a known value, and a failed get is recorded while the caller goes on.
_PresetContentInfo element(PresetContentsTable& table, unsigned short index)
{
    _PresetContentInfo e;
    std::memset(&e, 0, sizeof e);
    table.currentElement = index;
    EXPECT_EQ(table.get(e, index, false), ModelSrv::ModelRes_Success);
    return e;
}

// Keeps its files under a root of its own. Both work and presets end in a slash, so tests append
// bare file names.
class ServerCatalogues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEventService();
        root = uniqueRoot("catalogue");
        work = root + "/user/contents/current/";
        presets = root + "/preset/contents/";
    }
    // Not part of SetUp, so a test can store preset catalogues first and choose the sizes that
    // matter to it: the mixing voices, the sample voices and the waveforms.
    void build(std::uint16_t mixing = 4, std::uint16_t sample = 4, std::uint16_t waveforms = 4)
    {
        server = ContSrv::startServer<Server>(&manager, 4, 4, 8, 8, 2, mixing, sample, waveforms, 4, 4, 4, 4,
                                              (root + "/preset").c_str(), (root + "/user").c_str(), true);
        ASSERT_NE(server->getModel(), nullptr);
    }

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::string root, work, presets;
    // Declared after the manager because members are destroyed in reverse order: the server, which
    // was given a pointer to the manager, goes first.
    ContSrv::ServerHandle<Server> server;
};

TEST_F(ServerCatalogues, PresetReloadOverwritesOnlyTheEntriesItHas)
{
    std::vector<_ContentInfo> ten;
    // The numbers run from 100 to 109, so an element the reload leaves alone is told by 100 plus
    // its index.
    for (std::uint32_t i = 0; i < 10; ++i)
        ten.push_back(record(100 + i, "old" + std::to_string(i), "old.vce"));
    writeCatalogue(presets + "voice.cfg", ten);
    build();
    PresetContentsTable& table = server->getModel()->presetVoices;
    ASSERT_EQ(table.getElementSum(), 10);
    EXPECT_EQ(element(table, 9).contentNumber, 109u);

    const std::string three = root + "/three.cfg";
    // The second name is 40 characters long, more than an element holds; its first 31 are kept, as
    // checked below.
    writeCatalogue(three, {record(1, "new0", "n0.vce"), record(2, std::string(40, 'L'), "n1.vce"),
                           record(3, "new2", "n2.vce", {}, ContFavoriteFlag_On)});
    server->reloadConfiguration(table, three);
    EXPECT_EQ(element(table, 0).contentNumber, 1u);
    EXPECT_STREQ(element(table, 0).contentName, "new0");
    EXPECT_EQ(std::string(element(table, 1).contentName), std::string(31, 'L'));
    EXPECT_EQ(element(table, 2).favoriteFlag, 1u);
    EXPECT_STREQ(element(table, 2).fileName, "n2.vce");
    // The shorter catalogue neither shrinks the table nor clears its tail: elements 3 to 9 still
    // have numbers 103 to 109.
    for (unsigned short i = 3; i < 10; ++i)
    {
        EXPECT_EQ(element(table, i).contentNumber, 100u + i) << "element " << i;
        EXPECT_EQ(std::string(element(table, i).contentName), "old" + std::to_string(i));
    }

    // An unreadable catalogue leaves the table as it was.
    server->reloadConfiguration(table, root + "/missing.cfg");
    EXPECT_EQ(element(table, 0).contentNumber, 1u);
}

TEST_F(ServerCatalogues, MissingCataloguesListNothingWithoutAWordAndADamagedOneIsNamedOnce)
{
    // A song catalogue that promises three entries and holds none; every other catalogue is missing.
    const char damaged[12] = {'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 3};
    ASSERT_TRUE(File::setFile((presets + "song.cfg").c_str(), damaged, sizeof damaged));
    // Capturing starts before the server does and goes on through the reload, so a second mention
    // of the damaged file, or any word about a missing one, breaks the exact comparison below.
    testing::internal::CaptureStderr();
    build();
    // A user catalogue gone since the start reads as empty too.
    ASSERT_TRUE(File::remove((work + "master.cfg").c_str()));
    server->reloadAllConfiguration();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "can't read data from configuration file[" + presets + "song.cfg].\n");
    EXPECT_EQ(server->getModel()->presetVoices.getElementSum(), 0);
}

TEST_F(ServerCatalogues, FavouriteFileSetsCoveredFlagsAndClearsTheRest)
{
    std::vector<_ContentInfo> eight;
    for (std::uint32_t i = 0; i < 8; ++i)
        eight.push_back(record(i, "v", "v.vce"));
    writeCatalogue(presets + "voice.cfg", eight);
    build();
    PresetContentsTable& table = server->getModel()->presetVoices;
    ASSERT_EQ(table.getElementSum(), 8);
    // Every flag is set first, so a flag that reads 0 later was cleared by the reload and not
    // merely left at its start value.
    for (unsigned short i = 0; i < 8; ++i)
    {
        _PresetContentInfo e = element(table, i);
        e.favoriteFlag = 1;
        table.set(e, i, false);
    }
    // Five bytes for eight voices: elements 0 to 4 take them in order, and 5 to 7 have no byte and
    // are cleared.
    const unsigned char bytes[5] = {0, 1, 0, 1, 1};
    ASSERT_TRUE(File::setFile((work + "favorite.fvt").c_str(), reinterpret_cast<const char*>(bytes), 5));
    server->reloadFavoriteFile();
    const std::uint32_t expected[8] = {0, 1, 0, 1, 1, 0, 0, 0};
    for (unsigned short i = 0; i < 8; ++i)
        EXPECT_EQ(element(table, i).favoriteFlag, expected[i]) << "element " << i;
    // The reload touches the flag alone; the rest of the element stays.
    EXPECT_EQ(element(table, 3).contentNumber, 3u);

    // Without the file every flag is cleared.
    ASSERT_TRUE(File::remove((work + "favorite.fvt").c_str()));
    server->reloadFavoriteFile();
    for (unsigned short i = 0; i < 8; ++i)
        EXPECT_EQ(element(table, i).favoriteFlag, 0u);
}

// A catalogue is taken whole or not at all: one whose record finds no place in the table, or names more
// related files than a content may, adds nothing (a reload stopped at such a record and left the records
// after it out, without a word), and the file and the record are named on the error output.
TEST_F(ServerCatalogues, AUserCatalogueWithARecordItCannotTakeAddsNothingAndSaysWhich)
{
    build();
    const std::string path = root + "/arp.cfg";
    // One more than the 256 related files a content may name.
    const std::vector<std::string> tooMany(257, "0001-Waveform.wfm");
    const struct
    {
        const char* name;
        std::vector<_ContentInfo> records;
        std::string said;
    } rows[] = {
        {"NoPlace",
         {record(1, "a1"), record(2, "a2"), record(99, "too far"), record(3, "a3")},
         "its entry 2 (content number 000063) finds no place among the contents"},
        {"TooManyRelatedFiles",
         {record(1, "a1"), record(2, "a2", {}, tooMany), record(3, "a3")},
         "its entry 1 (content number 000002) names more related files than a content may"},
    };
    // Goes into slot 0, which none of the catalogues below lists, so its survival shows that the
    // table was not emptied.
    _ContentInfo kept = record(0, "kept");
    unsigned int added = ContRes_Void;
    ASSERT_EQ(server->addContentInformation(ContType_Arpeggio, kept, added), 0);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        writeCatalogue(path, row.records);
        testing::internal::CaptureStderr();
        EXPECT_EQ(server->reloadConfiguration(ContType_Arpeggio, path), ContRes_BadFileFormat);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Configuration file [" + path + "] was not reloaded: " + row.said +
                      "; the contents of its type are kept as they were.\n");
        std::vector<_ContentInfo> list;
        ASSERT_EQ(server->getContentInfoList(ContType_Arpeggio, list), ContRes_Success);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].contentName, "kept");
    }
    writeCatalogue(path, {record(1, "a1"), record(2, "a2"), record(3, "a3")});
    EXPECT_EQ(server->reloadConfiguration(ContType_Arpeggio, path), ContRes_Success);
    std::vector<_ContentInfo> list;
    ASSERT_EQ(server->getContentInfoList(ContType_Arpeggio, list), ContRes_Success);
    // This reload adds to what is held: three records and the one kept make 4. In contrast,
    // reloadAllConfiguration drops contents that their catalogue does not list.
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(ServerCatalogues, OverwriteWritesTheModelAndTellsEveryClient)
{
    build();
    RecordingClient first(&manager);
    RecordingClient second(&manager);
    // Both clients connect before the overwrite, as the update goes to the ports connected at that
    // time.
    ASSERT_EQ(first.connect(ContentsServicePortName, "Port_A", nullptr, nullptr, 0), EvtSrv::EvtRes_Success);
    ASSERT_EQ(second.connect(ContentsServicePortName, "Port_B", nullptr, nullptr, 0), EvtSrv::EvtRes_Success);
    _ContentInfo info = record(2, "Remote Two");
    unsigned int result = ContRes_Void;
    // The return value is the slot the content went to, while the outcome goes into result.
    ASSERT_EQ(server->addContentInformation(ContType_Remote, info, result), 2);
    server->overwriteConfiguration(ContType_Remote, true);

    const auto written = readCatalogue(work + "remote.cfg");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].contentNumber, 2u);
    EXPECT_EQ(written[0].contentName, "Remote Two");
    // The record was added without a file name; this one was made from its number and type.
    EXPECT_EQ(written[0].fileName, "002-Remote.rmt");
    for (RecordingClient* client : {&first, &second})
    {
        const auto events = client->snapshot();
        // One overwrite of one type gives each client exactly one event, which carries that type.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, 84u);
        EXPECT_EQ(events[0].words, std::vector<std::uint32_t>{ContType_Remote});
    }
    // With false the catalogue is overwritten without telling the clients, so the first client
    // still has its single event.
    server->overwriteConfiguration(ContType_System, false);
    EXPECT_EQ(first.snapshot().size(), 1u);
}

TEST_F(ServerCatalogues, ReloadAllRebuildsEveryTableFromItsCatalogue)
{
    build();
    // Both catalogues are written behind the running server's back, so their contents can enter
    // the tables only through the reload.
    writeCatalogue(work + "master.cfg", {record(1, "M1")});
    writeCatalogue(work + "waveform.cfg", {record(2, "W2")});
    // The song goes into the model and not into a catalogue, so the reload has to take it out
    // again.
    _ContentInfo info = record(3, "gone");
    unsigned int result = ContRes_Void;
    ASSERT_EQ(server->addContentInformation(ContType_Song, info, result), 3);
    server->reloadAllConfiguration();
    std::string name;
    EXPECT_EQ(server->getContentName(ContType_Master, 1, name), ContRes_Success);
    EXPECT_EQ(name, "M1");
    EXPECT_EQ(server->getContentName(ContType_Waveform, 2, name), ContRes_Success);
    EXPECT_EQ(name, "W2");
    EXPECT_EQ(server->getContentName(ContType_Song, 3, name), ContRes_EmptyContent);
}

// Counts the related files a list takes in and lets go.
class RelatedFileCount : public ModelSrv::ModelUpdater<ModelSrv::ModelLeafString<32u>>
{
public:
    RelatedFileCount(int& added, int& removed) : added(added), removed(removed) {}
    // Called after an element has been taken in; its counterpart is called before one is let go,
    // so one element that leaves and returns would raise both counts.
    void postIncrease(ModelSrv::ModelPart*, unsigned short) override { ++added; }
    void preDecrease(ModelSrv::ModelPart*, unsigned short) override { ++removed; }
    int& added;
    int& removed;
};

// A reload makes each table what its catalogue lists without rebuilding what is already so: a content its
// catalogue holds as it is keeps its related files (none let go and taken in again), a changed one is
// written where it is, and one the catalogue no longer lists goes.
TEST_F(ServerCatalogues, AReloadRebuildsNoContentItsCatalogueHoldsAsItIs)
{
    build();
    const std::vector<std::string> names{"0001-Waveform.wfm", "0002-Waveform.wfm", "0003-Waveform.wfm"};
    unsigned int result = ContRes_Void;
    _ContentInfo first = record(0x3F0800, "First", {}, names);
    _ContentInfo second = record(0x3F0801, "Second", {}, names);
    _ContentInfo mixing = record(0x3F8080, "Mixing", {}, names);
    ASSERT_EQ(server->addContentInformation(ContType_Voice, first, result), 0);
    ASSERT_EQ(server->addContentInformation(ContType_Voice, second, result), 1);
    const std::uint16_t mixingSlot = server->addContentInformation(ContType_Voice, mixing, result);
    // Voices are placed by their number and not in the order they were added: the third one added
    // goes to slot 10, where the mixing voices begin.
    ASSERT_EQ(mixingSlot, 10);
    // Writes the voices out first, so the catalogue and the model agree when the reload below
    // compares them.
    ASSERT_EQ(server->overwriteConfiguration(ContType_Voice, true), ContRes_Success);

    int added[3] = {}, removed[3] = {};
    const std::uint16_t slots[3] = {0, 1, mixingSlot};
    // Subscribed after the voices were added, so the names they came with are not counted.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(server->getModel()->userVoices[slots[i]].relatedFiles.subscribe(
                      new RelatedFileCount(added[i], removed[i]), false),
                  ModelSrv::ModelRes_Success);
    // Comparing the lists alone would not tell a rebuilt one from one left in place; the counters
    // at zero do.
    EXPECT_EQ(server->reloadAllConfiguration(), ContRes_Success);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(added[i], 0) << i;
        EXPECT_EQ(removed[i], 0) << i;
    }

    // The second voice names one file more and is renamed; the mixing voice is no longer listed, and another
    // takes its place.
    std::vector<_ContentInfo> voices;
    ASSERT_EQ(server->getContentInfoList(ContType_Voice, voices), ContRes_Success);
    // Starts from what the server returned, so the first voice goes back into the catalogue
    // exactly as the model holds it.
    std::vector<_ContentInfo> changed;
    for (_ContentInfo& voice : voices)
    {
        if (voice.contentNumber == 0x3F0801)
        {
            voice.contentName = "Second, renamed";
            voice.relatedFiles.push_back("0004-Waveform.wfm");
        }
        if (voice.contentNumber != 0x3F8080)
            changed.push_back(voice);
    }
    // Names no related files, so the third counter sees the old voice's names go and none come.
    changed.push_back(record(0x3F8081, "Another mixing voice"));
    writeCatalogue(work + "voice.cfg", changed);
    EXPECT_EQ(server->reloadAllConfiguration(), ContRes_Success);
    EXPECT_EQ(added[0], 0);
    EXPECT_EQ(removed[0], 0);
    // The second voice keeps its three names and gains the fourth. Rebuilding its list would have
    // counted 3 removed and 4 added.
    EXPECT_EQ(added[1], 1);
    EXPECT_EQ(removed[1], 0);
    EXPECT_EQ(added[2], 0);
    // The old mixing voice's three names leave with it.
    EXPECT_EQ(removed[2], 3);
    std::string name;
    EXPECT_EQ(server->getContentName(ContType_Voice, 1, name), ContRes_Success);
    EXPECT_EQ(name, "Second, renamed");
    EXPECT_EQ(server->getContentId(ContType_Voice, 0x3F8080), ModelPartId_Void);
    // The newcomer gets slot 10, which the dropped voice has left free.
    EXPECT_EQ(server->getContentId(ContType_Voice, 0x3F8081), mixingSlot);
    EXPECT_EQ(server->getContentName(ContType_Voice, mixingSlot, name), ContRes_Success);
    EXPECT_EQ(name, "Another mixing voice");
    // Without its catalogue, the table is emptied as before.
    ASSERT_TRUE(File::remove((work + "voice.cfg").c_str()));
    EXPECT_EQ(server->reloadAllConfiguration(), ContRes_Success);
    EXPECT_EQ(server->getContentId(ContType_Voice, 0x3F8081), ModelPartId_Void);
    // Emptying the table lets go of the second voice's three first names and the one added later.
    EXPECT_EQ(removed[1], 4);
}

// A catalogue that cannot be taken whole leaves its type as it was, says so, and the reload answers the
// failure; the other types are reloaded all the same.
TEST_F(ServerCatalogues, ReloadAllKeepsATypeWhoseCatalogueCannotBeTakenWholeAndSaysWhy)
{
    build();
    unsigned int result = ContRes_Void;
    _ContentInfo arpeggio = record(1, "kept");
    ASSERT_EQ(server->addContentInformation(ContType_Arpeggio, arpeggio, result), 1);
    // Another type with a good catalogue, to show that the failure of one does not stop the rest.
    writeCatalogue(work + "master.cfg", {record(2, "M2")});
    const struct
    {
        const char* name;
        std::vector<unsigned char> bytes;
        std::string said;
    } rows[] = {
        {"Unreadable",
         {'P', 'C', 'x', 'd', 0, 0, 0, 4, 0, 0, 0, 0},
         "Configuration file [" + work + "arpeggio.cfg] has a bad chunk ID.\n"},
        {"ARecordWithoutAPlace", Configuration::encode({record(2, "a2"), record(40, "too far")}),
         "Configuration file [" + work +
             "arpeggio.cfg] was not reloaded: its entry 1 (content number 000028) finds no place among the "
             "contents; the contents of its type are kept as they were.\n"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        (void)File::remove((work + "arpeggio.cfg").c_str());
        ASSERT_TRUE(File::setFile((work + "arpeggio.cfg").c_str(),
                                  reinterpret_cast<const char*>(row.bytes.data()), row.bytes.size()));
        testing::internal::CaptureStderr();
        // One failed type is enough for the whole reload to answer something other than success.
        EXPECT_NE(server->reloadAllConfiguration(), ContRes_Success);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.said);
        std::vector<_ContentInfo> list;
        ASSERT_EQ(server->getContentInfoList(ContType_Arpeggio, list), ContRes_Success);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].contentName, "kept");
        std::string name;
        // The master catalogue was taken in although the arpeggio one failed.
        EXPECT_EQ(server->getContentName(ContType_Master, 2, name), ContRes_Success);
        EXPECT_EQ(name, "M2");
    }
}

// The editor's load of a document as it reaches the content server, a thousand times in one program: the
// catalogues reloaded, every user voice removed, the file's voices registered (a normal voice naming 256
// related files, the most an entry may, and a drum voice naming its 73 waveforms), the voice catalogue
// written and the catalogues reloaded again. Each name is a leaf its list numbers: the numbers ran out after
// about 85 loads, and a reload then left the voices after the failing one out. Every load registers the
// voices as the first did, and the voices saved after it are the same bytes.
TEST_F(ServerCatalogues, AThousandLoadsOfTheSameVoicesRegisterThemAsTheFirstDid)
{
    build();
    std::vector<std::string> normalNames, drumNames;
    // Adding a million and cutting off the leading 1 pads the number to six digits: r000000 to
    // r000255. The drum names are padded to four digits the same way, 0000 to 0072.
    for (int i = 0; i < 256; ++i)
        normalNames.push_back("r" + std::to_string(1000000 + i).substr(1));
    for (int i = 0; i < 73; ++i)
        drumNames.push_back(std::to_string(10000 + i).substr(1) + "-Waveform.wfm");
    const std::string voices = work + "voice/";
    const std::vector<unsigned char> data(64, 0x2A);
    // The voices' data files have to be in the store before the first save, because the document
    // is made from them.
    for (const char* file : {"3F0800-Voice.vce", "3F2800-Voice.vce"})
        ASSERT_TRUE(
            File::setFile((voices + file).c_str(), reinterpret_cast<const char*>(data.data()), data.size()));
    const std::vector<_ContentInfo> records{record(0x3F0800, "Many", "3F0800-Voice.vce", normalNames),
                                            record(0x3F2800, "Drums", "3F2800-Voice.vce", drumNames)};
    // Writes the voices into a container held in memory and returns a copy of its bytes, since the
    // buffer ends with the lambda.
    const auto save = [&](const std::vector<_ContentInfo>& contents)
    {
        Data out;
        unsigned int opened = ContRes_Void;
        ProjectFile file(&out, OpenMode_Write, server.get(), 1, opened);
        EXPECT_EQ(file.saveContentData(ContType_Voice, contents), ContRes_Success);
        EXPECT_EQ(file.writeContainer(), ContRes_Success);
        return std::vector<unsigned char>(out.payloadBytes(), out.payloadBytes() + out.payloadSize());
    };
    const std::vector<unsigned char> document = save(records);
    // Reads back what the server holds, leaving out voices without related files. Both voices of
    // the document name some, so two are expected after each load.
    const auto stored = [&]
    {
        std::vector<_ContentInfo> list, named;
        EXPECT_EQ(server->getContentInfoList(ContType_Voice, list), ContRes_Success);
        for (const _ContentInfo& voice : list)
            if (!voice.relatedFiles.empty())
                named.push_back(voice);
        return named;
    };

    std::vector<unsigned char> firstSaved;
    for (int load = 0; load < 1000; ++load)
    {
        SCOPED_TRACE(load);
        // The order matters: the voices are removed before the document's are registered, and the
        // catalogue is written before the second reload, which would otherwise bring the table
        // back to what the older catalogue lists.
        ASSERT_EQ(server->reloadAllConfiguration(), ContRes_Success);
        ASSERT_EQ(server->removeContentAll(ContType_Voice), ContRes_Success);
        unsigned int opened = ContRes_Void;
        // Opened again in every pass from the same bytes, so nothing is carried over from one load
        // to the next except the server.
        ProjectFile file(std::span<const unsigned char>(document), server.get(), 1, opened);
        ASSERT_EQ(opened, ContRes_Success);
        std::vector<ProjectFile::EntryElement> entries;
        ASSERT_EQ(file.getEntryList(entries, ContType_Voice, ContentNumber_All), ContRes_Success);
        ASSERT_EQ(file.loadContentData(ContType_Voice, entries), ContRes_Success);
        ASSERT_EQ(server->overwriteConfiguration(ContType_Voice, true), ContRes_Success);
        ASSERT_EQ(server->reloadAllConfiguration(), ContRes_Success);

        const std::vector<_ContentInfo> held = stored();
        ASSERT_EQ(held.size(), 2u);
        ASSERT_EQ(held[0].relatedFiles, normalNames);
        ASSERT_EQ(held[1].relatedFiles, drumNames);
        // Saved from what the server holds after the reload, so a name lost or moved on the way
        // would change the bytes.
        const std::vector<unsigned char> saved = save(held);
        // The first pass sets the measure for the other 999. The assertions end the test at the
        // first load that differs, and the trace gives its number.
        if (load == 0)
            firstSaved = saved;
        ASSERT_EQ(saved, firstSaved);
    }
    // The document was saved from the records above and not from the model; here just the lengths
    // are compared.
    EXPECT_EQ(firstSaved.size(), document.size());
}

TEST_F(ServerCatalogues, MixingVoiceCapacityCheck)
{
    // Room for 16 mixing voices and for no sample voice.
    build(16, 0);
    ContentsServiceModel* model = server->getModel();
    // 16 mixing voices of song 1 fill the mixing part (ids 10 to 25).
    for (unsigned short p = 0; p < 16; ++p)
        model->userVoices[static_cast<unsigned short>(10 + p)].contentNumber.set(0x3F8180u + p, false);
    const std::vector<_ContentInfo> one{record(0x3F8080, "new mixing voice of song 0")};
    // Loading into song 0 replaces none of the 16 stored voices, so the new one would be the 17th.
    EXPECT_EQ(server->checkVoiceContentSum(one, VoiceType_Song, 0), ContRes_MixingVoiceFull);
    // Song 1's voices are the ones being replaced: the new one fits.
    EXPECT_EQ(server->checkVoiceContentSum(one, VoiceType_Song, 1), ContRes_Success);
    // One stored voice lies inside the replaced range of song 0.
    model->userVoices[10].contentNumber.set(0x3F8085u, false);
    // Slot 10 now belongs to song 0 and will be replaced: 16 - 1 + 1 = 16, which just fits.
    EXPECT_EQ(server->checkVoiceContentSum(one, VoiceType_Song, 0), ContRes_Success);
    // No sequencer voice in the list: nothing to check.
    const std::vector<_ContentInfo> user{record(0x3F0800, "bank voice")};
    EXPECT_EQ(server->checkVoiceContentSum(user, VoiceType_Song, 0), ContRes_Success);
    // A sample voice does not fit a server without sample voices.
    const std::vector<_ContentInfo> sample{record(0x3F8001, "sample")};
    EXPECT_EQ(server->checkVoiceContentSum(sample, VoiceType_Song, 0), ContRes_SampleVoiceFull);
    // The container form counts the same way.
    std::vector<ProjectFile::EntryElement> entries(1);
    entries[0].number = 0x3F8080;
    // Gives slot 10 back to song 1, so the first case is repeated with entries in place of
    // records.
    model->userVoices[10].contentNumber.set(0x3F8180u, false);
    EXPECT_EQ(server->checkVoiceContentSum(entries, VoiceType_Song, 0), ContRes_MixingVoiceFull);
}

TEST_F(ServerCatalogues, SelectVoiceWaveKeepsOnlyExistingWaveforms)
{
    build();
    unsigned int result = ContRes_Void;
    _ContentInfo wave1 = record(1, "W1");
    _ContentInfo wave2 = record(2, "W2");
    ASSERT_EQ(server->addContentInformation(ContType_Waveform, wave1, result), 1);
    ASSERT_EQ(server->addContentInformation(ContType_Waveform, wave2, result), 2);
    // Names one waveform that is there, number 2, and one that was not added, number 9.
    _ContentInfo voice = record(0x3F0801, "uses one", {}, {"0002-Waveform.wfm", "0009-Waveform.wfm"});
    // Lies outside bank 1, so waveform 1, which it names, must not be gathered.
    _ContentInfo outside = record(0x3F8001, "sample voice", {}, {"0001-Waveform.wfm"});
    ASSERT_NE(server->addContentInformation(ContType_Voice, voice, result), ModelPartId_Void);
    ASSERT_NE(server->addContentInformation(ContType_Voice, outside, result), ModelPartId_Void);

    std::vector<_ContentInfo> voices, waveforms;
    ASSERT_EQ(server->selectVoiceWave(voices, waveforms, VoiceType_User, ContentNumber_Bank1),
              ContRes_Success);
    // The list covers the bank's slots and not just the voice that was added, which is why that
    // voice is searched for by its number.
    ASSERT_EQ(voices.size(), 8u); // bank 1 of an 8-voice table
    const auto it = std::find_if(voices.begin(), voices.end(),
                                 [](const _ContentInfo& v) { return v.contentNumber == 0x3F0801; });
    ASSERT_NE(it, voices.end());
    EXPECT_EQ(it->relatedFiles, std::vector<std::string>{"0002-Waveform.wfm"});
    // Waveform 2 alone: 9 does not exist, and 1 is named by a voice outside the bank.
    ASSERT_EQ(waveforms.size(), 1u);
    EXPECT_EQ(waveforms[0].contentNumber, 2u);
}

TEST_F(ServerCatalogues, UnusedWaveformsNeverOfferSlotZero)
{
    build();
    // The list starts with a value of its own to show that free numbers are appended and that what
    // the caller had in it stays.
    std::deque<unsigned int> list{77};
    server->getUnusedWaveformList(list);
    // The table has four slots, but 0 is left out, so 1, 2 and 3 are free.
    EXPECT_EQ(list, (std::deque<unsigned int>{77, 1, 2, 3}));
    unsigned int result = ContRes_Void;
    for (std::uint32_t n = 1; n < 4; ++n)
    {
        _ContentInfo w = record(n, "w");
        ASSERT_EQ(server->addContentInformation(ContType_Waveform, w, result), n);
    }
    list.clear();
    server->getUnusedWaveformList(list);
    // With 1 to 3 taken nothing is offered, although slot 0 is still empty.
    EXPECT_TRUE(list.empty());
    std::string path;
    EXPECT_EQ(server->getWaveformFileName(2, path), ContRes_Success);
    EXPECT_EQ(path, work + "waveform/0002-Waveform.wfm");
    // Slot 0 has no file name either.
    EXPECT_EQ(server->getWaveformFileName(0, path), ContRes_DoNothing);
}

TEST_F(ServerCatalogues, EntriesOfAContainerEnterTheModel)
{
    build();
    ProjectFile::EntryElement entry;
    entry.name = "From Container";
    entry.number = 2;
    entry.favoriteFlag = 1;
    EXPECT_EQ(server->setEntryInformation(ContType_Performance, entry), ContRes_Success);
    // The name is made from the number and the type and written back into the entry, so the caller
    // knows which file the data belongs in.
    EXPECT_EQ(entry.fileName, "002-Performance.pfm");
    _ContentInfo info;
    ASSERT_EQ(server->getContentInformation(ContType_Performance, 2, info), ContRes_Success);
    EXPECT_EQ(info.contentName, "From Container");
    EXPECT_EQ(info.favoriteFlag, ContFavoriteFlag_On);

    ProjectFile::EntryElement temporary;
    // The temporary content gets a fixed file name whose number part is FFFFFF.
    temporary.number = ContentNumber_Temporary;
    EXPECT_EQ(server->setEntryInformation(ContType_Voice, temporary), ContRes_Success);
    EXPECT_EQ(temporary.fileName, "FFFFFF-Voice.vce");

    ProjectFile::EntryElement system;
    system.number = 0;
    EXPECT_EQ(server->setEntryInformation(ContType_System, system), ContRes_Success);
    // The system content's file name has no number in it.
    EXPECT_EQ(system.fileName, "system.sys");
    ProjectFile::EntryElement unused;
    // For the system type an unused number is not replaced by a free one: nothing is registered.
    unused.number = ContentNumber_Unused;
    EXPECT_EQ(server->setEntryInformation(ContType_System, unused), ContRes_DoNothing);

    ProjectFile::EntryElement waveform;
    waveform.name = "wave";
    // For a waveform the same number asks for a free slot. The lowest one offered is 1, as 0 is
    // left out, and it is written back into the entry along with the file name made from it.
    waveform.number = ContentNumber_Unused;
    EXPECT_EQ(server->setEntryInformation(ContType_Waveform, waveform), ContRes_Success);
    EXPECT_EQ(waveform.number, 1u);
    EXPECT_EQ(waveform.fileName, "0001-Waveform.wfm");
}

} // namespace

} // namespace server_catalogue_test
