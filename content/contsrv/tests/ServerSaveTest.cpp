/*
 * Tests of a content server's saves: which types are registered and in what order, how progress
 * ends, and what stays on disk when a save is refused, cancelled, fails or is dropped. A test
 * starts the server, sends a request, takes the result and the id from the reply and follows the
 * notices for that id. RecordingContainer replaces the container that a save fills, and LockProbe
 * finds out from a thread of its own whether a lock is free during a flush. Hooks and faults are
 * put in place before the request they are meant to affect.
 */
#include "ServerOpsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

namespace server_save_test
{

using namespace ContSrv;
using namespace ContSrvOpsTest;

namespace
{

// A container that records the types registered with it and can refuse one of them.
class RecordingContainer : public ProjectFile
{
public:
    // order is kept as a reference, so containers made one after another append to the same list,
    // and that vector must outlive them.
    RecordingContainer(std::vector<unsigned int>& order, unsigned int refuse, unsigned int& result)
        : ProjectFile(static_cast<const char*>(nullptr), OpenMode_Write, nullptr, 0, result), order(order),
          refuse(refuse)
    {
    }
    unsigned int saveContentData(_ContType type, const std::vector<_ContentInfo>&) override
    {
        order.push_back(type);
        return type == refuse ? ContRes_WriteError : ContRes_Success;
    }
    std::vector<unsigned int>& order;
    unsigned int refuse;
};

// A thread that takes a lock when asked to and says when it has had it.
class LockProbe
{
public:
    // The probe needs its own thread because the watched lock is recursive: a try from the thread
    // that holds it would succeed and prove nothing.
    explicit LockProbe(std::recursive_mutex& lock) : watched(lock), thread([this] { run(); }) {}
    ~LockProbe()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;

    // True when the probe's thread had the lock, and let it go, within 10 s of the call.
    bool haveTheLockTaken()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Each call gets its own number, and had must reach it. If asked goes from 1 to 2, a round
        // the thread began for 1 sets had to 1 and does not satisfy the second caller.
        const unsigned long wanted = ++asked;
        changed.notify_all();
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return had >= wanted; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            changed.wait(lock, [&] { return stopping || asked > had; });
            if (stopping)
                return;
            // Noted before the lock is taken, so a request that comes in meanwhile stays above had
            // and gets a round of its own.
            const unsigned long now = asked;
            // The probe's mutex is let go before the watched lock is tried. wait_for needs that
            // mutex to return, so holding it here while blocked would turn the 10 s limit into an
            // endless wait.
            lock.unlock();
            {
                std::lock_guard<std::recursive_mutex> taken(watched);
            }
            lock.lock();
            had = now;
            changed.notify_all();
        }
    }

    std::recursive_mutex& watched;
    std::mutex mutex;
    std::condition_variable changed;
    unsigned long asked = 0;
    unsigned long had = 0;
    bool stopping = false;
    // Declared last: members are built in this order, and the thread uses the mutex, the condition
    // and the counters as soon as it exists.
    std::thread thread;
};

class ServerSave : public OpsFixture
{
protected:
    // Outlives the server (the fixture's tear-down stops it first), whose flushes may still ask it.
    std::unique_ptr<LockProbe> probe;
    std::mutex flushesMutex;
    std::vector<bool> lockTakenDuringFlush;
    void recordContainers(unsigned int refuse = 0)
    {
        server->makeContainer = [this, refuse](const char*, unsigned int, unsigned int, unsigned int& result)
        { return new RecordingContainer(order, refuse, result); };
    }
    std::vector<unsigned int> order;
};

TEST_F(ServerSave, SaveAllRegistersTheTypesInTheInstrumentsOrder)
{
    start();
    recordContainers();
    // The payload of a save is the path followed by the save type, here 1. The reply's two words
    // are the result and the id of the save.
    const auto reply = request(EvtTyp_SaveContent, Payload().text(root + "/all.T5A").u32(1));
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply[0], ContRes_Success);
    // order is read without a wait, which relies on the types being registered before the reply is
    // given. Comparing whole vectors also catches a type registered twice or one too many.
    EXPECT_EQ(order, (std::vector<unsigned int>{14, 15, 17, 1, 2, 3, 6, 7, 18, 19, 8, 20, 16, 4, 5, 21, 9}));
}

TEST_F(ServerSave, KindsOfSaveRegisterTheirTypes)
{
    start();
    recordContainers();
    struct Case
    {
        std::uint32_t saveType;
        std::vector<unsigned int> types;
    };
    const Case cases[] = {
        {2, {4}}, {3, {6}}, {4, {7, 18, 19, 4}}, {5, {8, 20, 16, 4}}, {6, {5, 21}}, {11, {17}},
        {7, {}},  {12, {}}};
    for (const Case& c : cases)
    {
        order.clear();
        const auto reply = request(EvtTyp_SaveContent, Payload().text(root + "/x.T5A").u32(c.saveType));
        EXPECT_EQ(reply.at(0), ContRes_Success) << "save type " << c.saveType;
        EXPECT_EQ(order, c.types) << "save type " << c.saveType;
    }
}

TEST_F(ServerSave, DirectoryPathIsRefusedAndStillUsesAnId)
{
    start();
    const auto refused = request(EvtTyp_SaveContent, Payload().text(root).u32(3));
    EXPECT_EQ(refused.at(0), 0x8015001Eu);
    const auto next = request(EvtTyp_SaveContent, Payload().text(root + "/next.T5A").u32(3));
    EXPECT_EQ(next.at(0), ContRes_Success);
    // One step up and not the same number: the refused request has used up an id, so a client
    // cannot mix up the two saves.
    EXPECT_EQ(next.at(1), refused.at(1) + 1);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressSave, next.at(1)));
    // A finished save can no longer be cancelled. While a save is still queued the same request
    // answers ContRes_Success, as the cancel test below shows.
    EXPECT_EQ(request(EvtTyp_CancelSave, Payload().u32(next.at(1))),
              std::vector<std::uint32_t>{ContRes_DoNothing});
}

// Every flush of a file the server writes to the disk, a saved container and a project copied at a
// client's request, runs while another thread can take the event service's lock: each flush is held up
// until the probe's thread has had the lock (or 10 s have passed, which fails the test without hanging it).
TEST_F(ServerSave, NoFlushRunsUnderTheEventServicesLock)
{
    probe = std::make_unique<LockProbe>(manager.mutex);
    // Set before start(), so that the server's first flush already goes through it. The hook
    // blocks the flushing thread until the probe answers; if that thread held manager.mutex, this
    // would take the full 10 s and give false.
    files.duringFlush = [this]
    {
        const bool taken = probe->haveTheLockTaken();
        std::lock_guard<std::mutex> lock(flushesMutex);
        lockTakenDuringFlush.push_back(taken);
    };

    start();
    addContent(ContType_Arpeggio, 2, "Arp Two", "two");
    ASSERT_EQ(saveTo(root + "/all.T5A", 1).first, ContRes_Success);

    std::ofstream(work() + "project.T5A", std::ios::binary) << "project bytes";
    {
        Payload copy;
        copy.text(work() + "project.T5A").text(work() + "copy.T5A");
        // The null reply holder makes the server copy on its worker and report with a notice. The
        // lock ends with this block, before the wait for that notice, because the probe has to get
        // it while the copy is flushed.
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(
            client->sendServerPort(0, EvtTyp_CopyProject, &copy.holder, nullptr, EvtSrv::EvtBehave_Void),
            EvtSrv::EvtRes_Success);
    }
    ASSERT_TRUE(client->waitFor(
        [](const std::vector<ContSrvTest::Received>& events)
        {
            return std::any_of(events.begin(), events.end(),
                               [](const ContSrvTest::Received& e)
                               { return e.type == EvtTyp_FinishCopyProject; });
        }));

    EXPECT_EQ(fileText(work() + "copy.T5A"), "project bytes");
    EXPECT_EQ(files.fileFlushes.load(), 2);
    EXPECT_EQ(files.directoryFlushes.load(), 2);
    std::lock_guard<std::mutex> lock(flushesMutex);
    // The saved container and the copy each flush one file and one directory, so four answers are
    // expected and all of them have to be true.
    EXPECT_EQ(lockTakenDuringFlush, std::vector<bool>(4, true));
}

TEST_F(ServerSave, WrittenContainerReadsBackWithTheSameEntries)
{
    start();
    addContent(ContType_Arpeggio, 2, "Arp Two", "two");
    addContent(ContType_MultiTemplate, 5, "Multi Five", "five");
    const std::string path = root + "/all.T5A";
    const auto saved = saveTo(path, 1);
    ASSERT_EQ(saved.first, ContRes_Success);
    const auto progress = progressOf(EvtTyp_ProgressSave, saved.second);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<std::uint32_t, std::uint32_t>{1000, ContRes_Success}));
    int ends = 0;
    for (const auto& [value, result] : progress)
        ends += isEnd(value) ? 1 : 0;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(files.fileFlushes.load(), 1) << "the container, before its rename";
    EXPECT_EQ(files.directoryFlushes.load(), 1) << "its directory, after the rename";

    Data* bytes = nullptr;
    ASSERT_EQ(FileLayer::standard().loadData(path.c_str(), bytes), ContRes_Success);
    // loadData hands over a raw pointer, owned from here on. owner is declared before container,
    // so the container, which was given these bytes, is destroyed first.
    std::unique_ptr<Data> owner(bytes);
    unsigned int result = ContRes_Void;
    ProjectFile container(bytes, OpenMode_Read, nullptr, 1, result);
    ASSERT_EQ(result, ContRes_Success);
    std::vector<ProjectFile::EntryElement> entries;
    ASSERT_EQ(container.getEntryList(entries, ContType_Arpeggio, ContentNumber_All), ContRes_Success);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].number, 2u);
    EXPECT_EQ(entries[0].name, "Arp Two");
    EXPECT_EQ(entries[0].dataSize, 3u);
    entries.clear();
    ASSERT_EQ(container.getEntryList(entries, ContType_MultiTemplate, ContentNumber_All), ContRes_Success);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Multi Five");
}

TEST_F(ServerSave, RefusedRegistrationKeepsTheUsersPreviousFile)
{
    start();
    const std::string path = root + "/mine.T5A";
    std::ofstream(path) << "previous";
    recordContainers(ContType_Arpeggio);
    const auto reply = request(EvtTyp_SaveContent, Payload().text(path).u32(3));
    EXPECT_EQ(reply.at(0), ContRes_WriteError);
    EXPECT_EQ(fileText(path), "previous");
    // The refusal is given in the reply itself, so no job may be left running in the queue for
    // this save.
    EXPECT_FALSE(server->getRequestQueue().hasRunning());
}

TEST_F(ServerSave, CancelledSaveLeavesThePreviousFileAndEndsWithCancel)
{
    start();
    addContent(ContType_Arpeggio, 1, "A", "a");
    const std::string path = root + "/mine.T5A";
    std::ofstream(path) << "previous";
    // With the worker held, the save stays in the queue and the cancel reaches it before it
    // starts. The promise has to be fulfilled afterwards, or the worker would stay blocked and the
    // wait for the end would fail.
    std::promise<void> release = holdWorker();
    const auto reply = request(EvtTyp_SaveContent, Payload().text(path).u32(3));
    ASSERT_EQ(reply.at(0), ContRes_Success);
    EXPECT_EQ(request(EvtTyp_CancelSave, Payload().u32(reply[1])),
              std::vector<std::uint32_t>{ContRes_Success});
    release.set_value();
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressSave, reply[1]));
    EXPECT_EQ(progressOf(EvtTyp_ProgressSave, reply[1]).back().first, 0xFFFFFFFFu);
    EXPECT_EQ(fileText(path), "previous");
}

TEST_F(ServerSave, SaveIntoAMissingDirectoryEndsWithAnErrorAndCreatesNothing)
{
    start();
    addContent(ContType_Arpeggio, 1, "A", "a");
    const std::string path = root + "/missing/x.T5A";
    const auto reply = request(EvtTyp_SaveContent, Payload().text(path).u32(3));
    // The reply is a success because the missing directory is noticed only when the job runs; the
    // error arrives as the end of the progress.
    ASSERT_EQ(reply.at(0), ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressSave, reply[1]));
    const auto progress = progressOf(EvtTyp_ProgressSave, reply[1]);
    EXPECT_EQ(progress.back().first, 0xFFFFFFFEu);
    EXPECT_NE(progress.back().second, ContRes_Success);
    for (const auto& [value, result] : progress)
        EXPECT_NE(value, 1000u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ServerSave, UncommittedContainerReadsNoDataFileCallsNoHookAndStoresNothing)
{
    start();
    addContent(ContType_Arpeggio, 1, "Arp", "arp");
    WaveformData waveform;
    WaveformData::Keybank keybank;
    // The start address 7 is also the key of the image given to the server below, and both have
    // the length 64, so this waveform refers to image data that exists.
    keybank.sampleBlockCount = 1;
    keybank.sampleLength = 64;
    keybank.waveStartAddressL = 7;
    ASSERT_EQ(waveform.addKeybank(keybank), ContRes_Success);
    // The payload is binary, so the string is built from pointer and size; a plain C string would
    // end at the first zero byte.
    addContent(ContType_Waveform, 1, "Wave",
               std::string(reinterpret_cast<const char*>(waveform.payloadBytes()), waveform.payloadSize()));
    server->images[7].assign(64, 0x5A);

    const std::string path = root + "/never.T5A";
    unsigned int result = ContRes_Void;
    std::unique_ptr<ProjectFile> container(
        server->openContainerFile(path.c_str(), OpenMode_Write, 77, result));
    ASSERT_EQ(result, ContRes_Success);
    for (_ContType type : {ContType_Arpeggio, ContType_Waveform})
    {
        std::vector<_ContentInfo> list;
        ASSERT_EQ(server->getContentInfoList(type, list), ContRes_Success);
        ASSERT_EQ(list.size(), 1u);
        ASSERT_EQ(container->saveContentData(type, list), ContRes_Success);
        if (type == ContType_Waveform)
        {
            ASSERT_EQ(container->saveContentData(ContType_WaveImage, list), ContRes_Success);
        }
    }
    // The counters are zeroed after the registrations, which leaves only the calls made while the
    // container is destroyed without a commit.
    server->hookCalls = 0;
    server->workDirectoryCalls = 0;
    container.reset();
    EXPECT_EQ(server->hookCalls.load(), 0);
    EXPECT_EQ(server->workDirectoryCalls.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(client->snapshot().empty());
}

TEST_F(ServerSave, FullSaveWhoseFinalStoreFailsKeepsTheOldFileAndEndsOnceWithAnError)
{
    start();
    addContent(ContType_Arpeggio, 2, "Arp Two", "two");
    addContent(ContType_Voice, 0x3F0800, "Voice", std::string(300, 'v'));
    const std::string path = root + "/all.T5A";
    // The length is given because of the zero byte inside: without it the string would end after
    // 11 characters instead of 38.
    const std::string previous("KORVEL-JSFC\0 an older save, kept whole", 38);
    std::ofstream(path, std::ios::binary) << previous;
    files.failRename = true;

    const auto saved = saveTo(path, 1);
    ASSERT_EQ(saved.first, ContRes_Success);
    const auto progress = progressOf(EvtTyp_ProgressSave, saved.second);
    int ends = 0;
    for (const auto& [value, result] : progress)
        ends += isEnd(value) ? 1 : 0;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(progress.back(), (std::pair<std::uint32_t, std::uint32_t>{ProgressValue_ErrorEnd, 0x80150019}));
    EXPECT_EQ(bytesOf(path), previous);
    // The temporary sibling is gone too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()),
              3); // preset, user, all.T5A
}

TEST_F(ServerSave, ServerDestroyedWithSavesQueuedDropsThemWithoutAHookOrASecondEnd)
{
    start();
    addContent(ContType_Arpeggio, 1, "Arp", "arp");
    WaveformData waveform;
    WaveformData::Keybank keybank;
    keybank.sampleBlockCount = 1;
    keybank.sampleLength = 64;
    keybank.waveStartAddressL = 7;
    ASSERT_EQ(waveform.addKeybank(keybank), ContRes_Success);
    addContent(ContType_Waveform, 1, "Wave",
               std::string(reinterpret_cast<const char*>(waveform.payloadBytes()), waveform.payloadSize()));
    server->images[7].assign(64, 0x5A);

    std::promise<void> release = holdWorker();
    std::vector<std::uint32_t> ids;
    for (const char* name : {"/a.T5A", "/b.T5A", "/c.T5A"})
    {
        const auto reply = request(EvtTyp_SaveContent, Payload().text(root + name).u32(1));
        ASSERT_EQ(reply.at(0), ContRes_Success);
        ids.push_back(reply.at(1));
    }

    // The job in hand is let go only once the server is stopping, so that the queued saves cannot
    // slip in before it. The worker lives until the job in hand has ended.
    ServerWorker& worker = server->getWorker();
    // server.reset() waits for the held job, which is released further down by the test's own
    // thread. Called there directly it would block for good, hence the second thread.
    auto destroy = std::async(std::launch::async,
                              [&]
                              {
                                  std::lock_guard<std::recursive_mutex> lock(manager.mutex);
                                  ownerLetGo = true;
                                  server.reset();
                              });
    while (!worker.isStopping())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    release.set_value();
    ASSERT_EQ(destroy.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(hooksAfterLetGo.load(), 0);
    for (std::uint32_t id : ids)
    {
        int ends = 0;
        for (const auto& [value, result] : progressOf(EvtTyp_ProgressSave, id))
            ends += isEnd(value) ? 1 : 0;
        // A dropped save may have sent one end or none, but not two.
        EXPECT_LE(ends, 1) << "id " << id;
    }
    for (const char* name : {"/a.T5A", "/b.T5A", "/c.T5A"})
        EXPECT_FALSE(std::filesystem::exists(root + name)) << name;
}

} // namespace

} // namespace server_save_test
