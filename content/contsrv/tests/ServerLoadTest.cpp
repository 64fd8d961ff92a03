/*
 * Saves contents into project files, opens them again through requests and loads them back,
 * checking replies, progress events, the model and the catalogues. A load has two stages: the
 * request is answered at once with a result, and an accepted load then runs on a worker and
 * reports through progress events that carry the container's id. Tests therefore wait for the end
 * event before they look at the model. Several of them hold the worker, damage the file or make
 * writes fail in order to check what is left behind. The events collected by the client add up
 * until they are cleared.
 */
#include "ServerOpsTestSupport.h"

#include <gtest/gtest.h>

namespace server_load_test
{

using namespace ContSrv;
using namespace ContSrvOpsTest;

namespace
{

class ServerLoad : public OpsFixture
{
protected:
    // A container holding arpeggios 1 and 4, saved from the running server and then taken out of it.
    std::string arpeggioContainer()
    {
        addContent(ContType_Arpeggio, 1, "Up", "arp-one");
        // The two numbers are not adjacent, so a load that renumbered its entries would show.
        addContent(ContType_Arpeggio, 4, "Down", "arp-four");
        const std::string path = root + "/arps.T5A";
        EXPECT_EQ(saveTo(path, 3).first, ContRes_Success);
        // The list of numbers has no count and ends with the void number. Taking both arpeggios
        // out means that finding them later can only be the work of a load.
        EXPECT_EQ(request(EvtTyp_RemoveContents,
                          Payload().u32(ContType_Arpeggio).u8(1).u32(1).u32(4).u32(ContentNumber_Void)),
                  std::vector<std::uint32_t>{ContRes_Success});
        EXPECT_FALSE(hasContent(ContType_Arpeggio, 1));
        // Drops the events of the save and the removal, so that tests see just what follows.
        client->clear();
        return path;
    }

    // The result says whether the load was accepted, not how it ended; the end arrives as a
    // progress event. ContentNumber_All as source and destination loads every entry of the type
    // under its own number.
    std::uint32_t load(std::uint32_t id, std::uint32_t loadType, std::uint32_t source,
                       std::uint32_t destination)
    {
        const auto reply =
            request(EvtTyp_LoadContent, Payload().u32(id).u32(loadType).u32(source).u32(destination));
        return reply.empty() ? 0 : reply[0];
    }
};

TEST_F(ServerLoad, OpenProjectOfADirectoryIsRefusedWithAFreshIdAndTheNextOpenGetsTheFollowingId)
{
    start();
    const auto first = open(root);
    // A failed open still uses up an id. The next two opens fail as well, each for a reason of its
    // own, and get the ids one and two higher.
    EXPECT_EQ(first.first, 0x8015001Eu);
    const auto second = open(root + "/missing.T5A");
    EXPECT_EQ(second.first, ContRes_FileNotFound);
    EXPECT_EQ(second.second, first.second + 1);
    // The file has to exist here, so that the refusal is about its extension and not about a
    // missing file.
    std::ofstream(root + "/song.t5x") << "x";
    const auto third = open(root + "/song.t5x");
    EXPECT_EQ(third.first, ContRes_IllegalFileName);
    EXPECT_EQ(third.second, first.second + 2);
}

TEST_F(ServerLoad, ContentsListOfAnIdThatIsNotOpenIsOnlyTheTerminator)
{
    start();
    // The reply has the same form as a real list with no entries, so a client's reading loop ends
    // at the first word.
    EXPECT_EQ(request(EvtTyp_RequestContentsList, Payload().u32(77).u32(ContType_Arpeggio)),
              std::vector<std::uint32_t>{0xFFFFFFFFu});
}

TEST_F(ServerLoad, ContentsListNamesTheEntriesOfTheType)
{
    start();
    const std::string path = arpeggioContainer();
    const auto opened = open(path);
    ASSERT_EQ(opened.first, ContRes_Success);
    EvtSrv::MemoryHolder reply(256);
    Payload payload;
    payload.u32(opened.second).u32(ContType_Arpeggio);
    {
        // This request goes straight to the port instead of through the request helper, because
        // the reply holds text as well as words. The manager's mutex is held for the call.
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->sendServerPort(0, EvtTyp_RequestContentsList, &payload.holder, &reply, 0),
                  EvtSrv::EvtRes_Success);
    }
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    // Entries follow one another without a count until the void number. The user id, group id and
    // size are not compared, but they have to be read to reach the next entry.
    for (;;)
    {
        std::uint32_t number = 0;
        ASSERT_TRUE(reply.readU32(number));
        if (number == ContentNumber_Void)
            break;
        std::string name;
        std::uint16_t uid = 0, gid = 0;
        std::uint32_t size = 0;
        ASSERT_TRUE(decodeText(reply, name));
        ASSERT_TRUE(reply.readU16(uid) && reply.readU16(gid) && reply.readU32(size));
        entries.emplace_back(number, name);
    }
    EXPECT_EQ(entries, (std::vector<std::pair<std::uint32_t, std::string>>{{1, "Up"}, {4, "Down"}}));
}

TEST_F(ServerLoad, LoadTypesWithoutAContainerLoadDoNothing)
{
    start();
    const auto opened = open(arpeggioContainer());
    ASSERT_EQ(opened.first, ContRes_Success);
    // These load types are refused in the reply itself, even though the container is open, and no
    // job is left in the queue. An id that is not open gives a different result,
    // ContRes_DoNothing.
    for (std::uint32_t loadType : {2u, 12u, 13u, 0u, 20u})
        EXPECT_EQ(load(opened.second, loadType, 1, 1), 0x80100032u) << "load type " << loadType;
    EXPECT_EQ(load(opened.second + 100, 6, 1, 1), ContRes_DoNothing);
    EXPECT_FALSE(server->getRequestQueue().hasRunning());
}

TEST_F(ServerLoad, WaveformLoadBeyondTheWaveformCapacityIsRefused)
{
    Capacities one;
    // Waveform numbers start at 1, so a capacity of 1 leaves none to use. The load is refused in
    // the reply, although the container holds arpeggios and no waveform.
    one.waveforms = 1;
    start(one);
    const auto opened = open(arpeggioContainer());
    ASSERT_EQ(opened.first, ContRes_Success);
    EXPECT_EQ(load(opened.second, 5, ContentNumber_All, ContentNumber_All), 0x80150005u);
}

TEST_F(ServerLoad, OneTypeReportsQuarters)
{
    start();
    const auto opened = open(arpeggioContainer());
    ASSERT_EQ(opened.first, ContRes_Success);
    ASSERT_EQ(load(opened.second, 6, ContentNumber_All, ContentNumber_All), ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, opened.second));
    const auto progress = progressOf(EvtTyp_ProgressLoad, opened.second);
    std::vector<std::uint32_t> values;
    for (const auto& [value, result] : progress)
        values.push_back(value);
    // A load of a single type has four steps of 250 each, and the last one doubles as the end
    // event.
    EXPECT_EQ(values, (std::vector<std::uint32_t>{250, 500, 750, 1000}));
    EXPECT_EQ(progress.back().second, ContRes_Success);
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 1));
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 4));
    EXPECT_EQ(catalogueNumbers(work() + "arpeggio.cfg"), (std::vector<std::uint32_t>{1, 4}));
}

TEST_F(ServerLoad, LoadWhoseCatalogueCannotBeRewrittenEndsWithTheErrorAndKeepsTheOldCatalogue)
{
    start();
    const auto opened = open(arpeggioContainer());
    ASSERT_EQ(opened.first, ContRes_Success);
    const std::string catalogue = work() + "arpeggio.cfg";
    const std::string before = bytesOf(catalogue);
    ASSERT_EQ(catalogueNumbers(catalogue), std::vector<std::uint32_t>{});
    // Switched on after the set-up, which has to write its own catalogues. The load is still
    // accepted, because the catalogue is rewritten later, on the worker; the error shows up in the
    // end event.
    files.failCatalogues = true;
    ASSERT_EQ(load(opened.second, 6, 4, 6), ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, opened.second));
    const auto progress = progressOf(EvtTyp_ProgressLoad, opened.second);
    EXPECT_EQ(progress.back(),
              (std::pair<std::uint32_t, std::uint32_t>{ProgressValue_ErrorEnd, ContRes_WriteError}));
    // Comparing the raw bytes also rules out a catalogue that was cut short by the failed write.
    EXPECT_EQ(bytesOf(catalogue), before);
}

TEST_F(ServerLoad, SingleEntryLoadLandsOnTheDestinationAndReportsIt)
{
    start();
    const auto opened = open(arpeggioContainer());
    ASSERT_EQ(opened.first, ContRes_Success);
    ASSERT_EQ(load(opened.second, 6, 4, 6), ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, opened.second));
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 6));
    // Entry 4 is loaded to number 6 and must not also appear under its own number.
    EXPECT_FALSE(hasContent(ContType_Arpeggio, 4));
    const auto events = client->snapshot();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().words.at(2), 6u); // the final progress names the destination
}

TEST_F(ServerLoad, LoadCancelledBeforeTheWorkerRunsEndsWithCancelAndLoadsNothing)
{
    start();
    const auto opened = open(arpeggioContainer());
    ASSERT_EQ(opened.first, ContRes_Success);
    // The worker is blocked until the promise is set, so the load is certain to be still waiting
    // when the cancel request arrives.
    std::promise<void> release = holdWorker();
    ASSERT_EQ(load(opened.second, 6, ContentNumber_All, ContentNumber_All), ContRes_Success);
    EXPECT_EQ(request(EvtTyp_CancelLoad, Payload().u32(opened.second)),
              std::vector<std::uint32_t>{ContRes_Success});
    release.set_value();
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, opened.second));
    const auto progress = progressOf(EvtTyp_ProgressLoad, opened.second);
    // The first quarter is still reported, followed by 0xFFFFFFFF as the end of a cancelled load.
    // A cancel is not an error, so the result beside it is success.
    EXPECT_EQ(progress, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                            {250, ContRes_Success}, {0xFFFFFFFFu, ContRes_Success}}));
    EXPECT_FALSE(hasContent(ContType_Arpeggio, 1));
}

TEST_F(ServerLoad, CloseDuringARunningLoadIsRefusedAndASecondLoadOfTheSameContainerWaits)
{
    start();
    const auto opened = open(arpeggioContainer());
    ASSERT_EQ(opened.first, ContRes_Success);
    std::promise<void> release = holdWorker();
    ASSERT_EQ(load(opened.second, 6, 1, 1), ContRes_Success);
    // A second load of the same container while the first one is queued is refused, so that the
    // container can never be destroyed under a queued job.
    EXPECT_EQ(load(opened.second, 6, 4, 4), 0x8015000Bu);
    // Closing is refused with the same code as the second load, and the container stays open until
    // the job has ended.
    EXPECT_EQ(request(EvtTyp_CloseProject, Payload().u32(opened.second)),
              std::vector<std::uint32_t>{0x8015000Bu});
    release.set_value();
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, opened.second));
    EXPECT_EQ(request(EvtTyp_CloseProject, Payload().u32(opened.second)),
              std::vector<std::uint32_t>{ContRes_Success});
    // The first close gave up the id, so closing again and loading from it both find nothing to
    // work on.
    EXPECT_EQ(request(EvtTyp_CloseProject, Payload().u32(opened.second)),
              std::vector<std::uint32_t>{ContRes_DoNothing});
    EXPECT_EQ(load(opened.second, 6, 1, 1), ContRes_DoNothing);
}

TEST_F(ServerLoad, DamagedSourceLeavesTheUsersContentInPlace)
{
    start();
    const std::string path = arpeggioContainer();
    // Cut the container inside the data of its entries.
    const auto size = std::filesystem::file_size(path);
    // Taking four bytes off the end damages the data but leaves enough for the file to open, so
    // the damage comes to light when the entry is loaded.
    std::filesystem::resize_file(path, size - 4);
    // The user's own arpeggio occupies the destination. It must survive, which requires the source
    // to be read successfully before the destination is touched.
    addContent(ContType_Arpeggio, 4, "Mine", "kept");
    const auto opened = open(path);
    ASSERT_EQ(opened.first, ContRes_Success);
    EXPECT_NE(load(opened.second, 6, 4, 4), ContRes_Success);
    // The failure is reported in the reply, so no job may remain that could still replace the
    // content.
    EXPECT_FALSE(server->getRequestQueue().hasRunning());
    ASSERT_TRUE(hasContent(ContType_Arpeggio, 4));
    std::string name;
    ASSERT_EQ(server->getContentName(ContType_Arpeggio, server->getContentId(ContType_Arpeggio, 4), name),
              ContRes_Success);
    EXPECT_EQ(name, "Mine");
}

TEST_F(ServerLoad, RepeatedLoadsOnTheWorkerWhileAnotherThreadRenamesAndRemoves)
{
    start();
    addContent(ContType_Arpeggio, 4, "Down", "arp-four");
    addContent(ContType_Voice, 0x3F0801, "Lead", std::string(64, 'v'));
    const std::string path = root + "/mixed.T5A";
    ASSERT_EQ(saveTo(path, 1).first, ContRes_Success);
    const auto opened = open(path);
    ASSERT_EQ(opened.first, ContRes_Success);
    // Neither 4 nor 6 is in this list, and the voices edited below are 0x3F0803 to 0x3F0805. The
    // edits thus never hit the numbers the loads write, and each load can be expected to succeed.
    const std::uint32_t others[] = {2, 3, 5, 7};
    for (std::uint32_t number : others)
        addContent(ContType_Arpeggio, number, "Other", "other");

    // Another client thread renames and removes contents of the same types through the interface
    // the whole time.
    std::atomic<bool> done{false};
    // Counts finished rounds, so that the test can prove the edits really ran. Both atomics are
    // declared before the thread that uses them and so outlive it.
    std::atomic<int> edits{0};
    std::thread editing(
        [&]
        {
            // After the first few rounds the numbers have been removed and the requests meet empty
            // slots. Their results are dropped, since the point is to have requests running beside
            // the loads.
            for (std::uint32_t round = 0; !done; ++round)
            {
                const std::uint32_t arpeggio = others[round % 4];
                const std::uint32_t voice = 0x3F0803 + round % 3;
                const std::string name = "Name " + std::to_string(round);
                (void)request(EvtTyp_RenameContent,
                              Payload().u32(ContType_Arpeggio).u32(arpeggio).text(name).u8(1));
                (void)request(EvtTyp_RenameContent,
                              Payload().u32(ContType_Voice).u32(voice).text(name).u8(1));
                (void)request(EvtTyp_RemoveContent, Payload().u32(ContType_Arpeggio).u32(arpeggio));
                (void)request(EvtTyp_RemoveContent, Payload().u32(ContType_Voice).u32(voice));
                edits.fetch_add(1);
                // A client pauses between its requests; one that never does can keep the worker from the
                // port manager's mutex (left open: the mutex is not fair).
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    // The editing thread is stopped and joined however the test ends.
    struct Stop
    {
        std::atomic<bool>& done;
        std::thread& thread;
        // A failed ASSERT returns from the test at once, and destroying a thread that is still
        // joinable terminates the program. This object is declared after the thread and is
        // therefore destroyed before it. On the normal path the thread is already joined and only
        // the flag is set again.
        ~Stop()
        {
            done = true;
            if (thread.joinable())
                thread.join();
        }
    } stop{done, editing};

    // The client's events are not cleared between loads, so the wait below compares with the total
    // number of ends so far.
    int ended = 0;
    for (int i = 0; i < 20; ++i)
    {
        // Odd rounds load the voice and even rounds the arpeggio, ten of each, so both types are
        // rewritten while the other thread edits them.
        const bool voices = i % 2 != 0;
        ASSERT_EQ(voices ? load(opened.second, 4, 0x3F0801, 0x3F0802) : load(opened.second, 6, 4, 6),
                  ContRes_Success);
        ++ended;
        // Each load must end before the next is requested, because a container with a queued load
        // refuses another one.
        ASSERT_TRUE(client->waitFor(
            [&](const std::vector<ContSrvTest::Received>& events)
            {
                int ends = 0;
                // The four words of a progress event start with the container's id and the
                // progress value. Events of other ids and intermediate steps count as 0.
                for (const ContSrvTest::Received& e : events)
                    ends += e.type == EvtTyp_ProgressLoad && e.words.size() == 4 &&
                            e.words[0] == opened.second && isEnd(e.words[1]);
                return ends == ended;
            }));
    }
    // On a loaded machine the loads may all end before the editing thread got through one round: the loads
    // must then have run beside at least that one.
    for (int waited = 0; edits.load() == 0 && waited < 30000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The editing thread is stopped and joined before the model is compared with the catalogue, or
    // an edit could fall between the two readings.
    done = true;
    editing.join();
    EXPECT_GT(edits.load(), 0);
    // Looks at the end events of all twenty loads, so an error in an early one is not hidden by a
    // later success.
    for (const auto& [value, result] : progressOf(EvtTyp_ProgressLoad, opened.second))
    {
        if (isEnd(value))
        {
            EXPECT_EQ((std::pair{value, result}),
                      (std::pair<std::uint32_t, std::uint32_t>{1000, ContRes_Success}));
        }
    }
    // The mutex is recursive, so a helper that takes it again on this thread does not block.
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 6));
    EXPECT_TRUE(hasContent(ContType_Voice, 0x3F0802));
    // Every change of the model was followed by a whole rewrite: the catalogue lists the model.
    std::vector<_ContentInfo> list;
    ASSERT_EQ(server->getContentInfoList(ContType_Arpeggio, list), ContRes_Success);
    std::vector<std::uint32_t> numbers;
    for (const _ContentInfo& info : list)
        numbers.push_back(info.contentNumber);
    EXPECT_EQ(catalogueNumbers(work() + "arpeggio.cfg"), numbers);
}

TEST_F(ServerLoad, SongLoadBeyondTheSequencerMemoryIsTakenBackAndStillAnnounced)
{
    start();
    // The song is 6 KiB, small beside the 1030 KiB pattern added further down. That pattern comes
    // after the save, so it is the load that meets the full memory.
    addContent(ContType_Song, 1, "Tune", std::string(6 * 1024, 's'));
    const std::string path = root + "/songs.T5A";
    ASSERT_EQ(saveTo(path, 5).first, ContRes_Success);
    // Patterns on the disk already fill the sequencer memory.
    addContent(ContType_Pattern, 0, "Full", std::string(1030 * 1024, 'p'), {}, true);
    client->clear();
    const auto opened = open(path);
    ASSERT_EQ(opened.first, ContRes_Success);
    // The request is accepted, as the memory limit comes into play during the job. The end event
    // then carries 0xFFFFFFFE with the reason, and number 2 is empty again.
    ASSERT_EQ(load(opened.second, 8, 1, 2), ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, opened.second));
    const auto progress = progressOf(EvtTyp_ProgressLoad, opened.second);
    EXPECT_EQ(progress.back(), (std::pair<std::uint32_t, std::uint32_t>{0xFFFFFFFEu, 0x80150001u}));
    EXPECT_FALSE(hasContent(ContType_Song, 2));
    // Although the song was taken back, an event of type 88 must still reach the client. The
    // events were cleared before the container was opened, so one from the set-up cannot satisfy
    // this.
    bool announced = false;
    for (const ContSrvTest::Received& e : client->snapshot())
        announced = announced || e.type == 88;
    EXPECT_TRUE(announced);
}

} // namespace

namespace
{

TEST_F(ServerLoad, WholeMemorySavedAndLoadedBackKeepsEveryContent)
{
    start();
    addContent(ContType_MultiTemplate, 2, "Multi", "multi");
    addContent(ContType_Performance, 3, "Perf", "perf");
    addContent(ContType_Arpeggio, 1, "Arp", "arp");
    const std::string path = root + "/all.T5A";
    ASSERT_EQ(saveTo(path, 1).first, ContRes_Success);
    // Just the arpeggio is removed, so its return proves the load. The template and the
    // performance are still in place and show that loading over existing contents keeps them.
    request(EvtTyp_RemoveContents, Payload().u32(ContType_Arpeggio).u8(1).u32(1).u32(ContentNumber_Void));
    ASSERT_FALSE(hasContent(ContType_Arpeggio, 1));
    client->clear();
    const auto opened = open(path);
    ASSERT_EQ(opened.first, ContRes_Success);
    ASSERT_EQ(load(opened.second, 10, ContentNumber_All, ContentNumber_All), ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, opened.second));
    const auto progress = progressOf(EvtTyp_ProgressLoad, opened.second);
    EXPECT_EQ(progress.back(), (std::pair<std::uint32_t, std::uint32_t>{1000, ContRes_Success}));
    EXPECT_TRUE(hasContent(ContType_MultiTemplate, 2));
    EXPECT_TRUE(hasContent(ContType_Performance, 3));
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 1));
    // The file in the work directory is checked too, under the name built from number 1.
    EXPECT_EQ(fileText(work() + "arpeggio/" + std::string("001-Arpeggio.arp")), "arp");
}

} // namespace

namespace
{

TEST_F(ServerLoad, GenericFormatsWithoutTheirClientDoNothingWithFreshIds)
{
    start();
    const auto first =
        request(EvtTyp_LoadGenericFormat, Payload().text("/a.mid").u32(8).u32(1).u32(2).u32(3));
    // The reply holds the result and an id. An id is handed out even when nothing is done, and
    // loading and saving draw from the same sequence, so the save gets the next one.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], ContRes_DoNothing);
    const auto second = request(EvtTyp_SaveGenericFormat, Payload().text("/a.mid").u32(7).u32(1).u32(2));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], ContRes_DoNothing);
    EXPECT_EQ(second[1], first[1] + 1);
}

TEST_F(ServerLoad, FactoryLoadStopsWhenTheStorageCannotBeFormatted)
{
    start();
    addContent(ContType_Arpeggio, 1, "Arp", "arp");
    std::string presets;
    ASSERT_EQ(server->getPresetDirectory(presets), ContRes_Success);
    std::filesystem::create_directories(presets);
    // The factory data is an ordinary container of that name in the preset directory, so the test
    // makes one by saving the current memory there.
    ASSERT_EQ(saveTo(presets + "Factory.T5A", 1).first, ContRes_Success);
    client->clear();
    const auto reply = request(EvtTyp_LoadFactoryData, Payload().u32(10));
    ASSERT_EQ(reply.size(), 2u);
    // The request is accepted and its reply names the id under which progress is reported. The
    // formatting fails later, so ContRes_DoNothing appears beside the error end 0xFFFFFFFE.
    ASSERT_EQ(reply[0], ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, reply[1]));
    EXPECT_EQ(progressOf(EvtTyp_ProgressLoad, reply[1]).back(),
              (std::pair<std::uint32_t, std::uint32_t>{0xFFFFFFFEu, ContRes_DoNothing}));
}

} // namespace

namespace
{

TEST_F(ServerLoad, VoiceWithItsWaveformLoadsInSixths)
{
    start();
    WaveformData waveform;
    WaveformData::Keybank keybank;
    keybank.sampleBlockCount = 1;
    keybank.sampleLength = 16;
    keybank.waveStartAddressL = 1;
    ASSERT_EQ(waveform.addKeybank(keybank), ContRes_Success);
    // The image has the 16 bytes that the keybank declares, under the same wave id 1, so that the
    // save finds the wave data.
    server->images[1].assign(16, 0x5A);
    addContent(ContType_Waveform, 1, "Wave",
               std::string(reinterpret_cast<const char*>(waveform.payloadBytes()), waveform.payloadSize()));
    _ContentInfo wave;
    ASSERT_EQ(server->getContentInformation(ContType_Waveform, 1, wave), ContRes_Success);
    // Listing the waveform's file as related is what ties it to the voice, so that the voice's
    // load brings the waveform along.
    addContent(ContType_Voice, 0x3F0800, "Lead", "voice", {wave.fileName});
    const std::string path = root + "/voices.T5V";
    ASSERT_EQ(saveTo(path, 2).first, ContRes_Success);
    client->clear();
    const auto opened = open(path);
    ASSERT_EQ(opened.first, ContRes_Success);
    ASSERT_EQ(load(opened.second, 4, 0x3F0800, 0x3F0801), ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, opened.second));
    std::vector<std::uint32_t> values;
    for (const auto& [value, result] : progressOf(EvtTyp_ProgressLoad, opened.second))
        values.push_back(value);
    // A sixth is 1000 / 6 = 166 in whole numbers, and the steps are multiples of it: 1, 2, 4 and 5
    // times 166. The third, 498, is not reported, and the end is a full 1000 instead of 6 * 166 =
    // 996.
    EXPECT_EQ(values, (std::vector<std::uint32_t>{166, 332, 664, 830, 1000}));
    EXPECT_EQ(progressOf(EvtTyp_ProgressLoad, opened.second).back().second, ContRes_Success);
    // The waveform came in under the first free number and the voice names it.
    EXPECT_TRUE(hasContent(ContType_Waveform, 2));
    _ContentInfo voice;
    ASSERT_EQ(
        server->getContentInformation(ContType_Voice, server->getContentId(ContType_Voice, 0x3F0801), voice),
        ContRes_Success);
    _ContentInfo renumbered;
    ASSERT_EQ(server->getContentInformation(ContType_Waveform, 2, renumbered), ContRes_Success);
    // Waveform 1 is still in the model, so the loaded one becomes number 2. The voice must name
    // the new file, and the exchange 1 to 2 must have been passed on; otherwise it would play the
    // older waveform.
    EXPECT_EQ(voice.relatedFiles, std::vector<std::string>{renumbered.fileName});
    EXPECT_EQ(server->exchangedNumbers, (std::map<unsigned int, unsigned int>{{1, 2}}));
}

} // namespace

} // namespace server_load_test
