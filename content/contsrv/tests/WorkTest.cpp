// The work client's port side: construction, the work manager, notices, callbacks, the wire format
// of its requests, and the message receiver.
#include <gtest/gtest.h>

#include "WorkTestSupport.h"
#include "contsrv/MessageReceiver.h"

#include <future>

namespace work_test
{

using namespace ContSrv;
using namespace WorkTest;

namespace
{

// ---------------------------------------------------------------------------------------------
// Work manager

TEST(WorkManager, OneWorkPerManagerAndNoModelWithoutServer)
{
    ContSrvTest::prepareEventService();
    EvtSrv::EventPortManager first{EvtSrv::ConBehave_Default};
    EvtSrv::EventPortManager second{EvtSrv::ConBehave_Default};
    // Each getWork call in these tests runs with the mutex of its own manager held. Here both
    // managers belong to this thread, so both locks can be held side by side.
    std::lock_guard<std::recursive_mutex> lockFirst(first.mutex);
    std::lock_guard<std::recursive_mutex> lockSecond(second.mutex);

    // With no server on the manager, getWork still hands out a work instead of null. A second call
    // with the same manager returns the same pointer, so the manager is the key of the lookup.
    Work* a = WorkManager::getWork(&first);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(WorkManager::getWork(&first), a);
    Work* b = WorkManager::getWork(&second);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->getManager(), &second);

    std::vector<_ContentInfo> list;
    EXPECT_EQ(a->getContentInfoList(ContType_Voice, list), 0x8015000Cu);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(a->getUnusedWaveformNumber(), 0xFFFFFFFFu);
    // Requests answer the send's own failure: no server is connected.
    EXPECT_EQ(a->setLastSampleVoice(3), 0x80100032u);
    // The 77 is a marker. After a failed request the output must still hold it, which tells an
    // untouched value from one overwritten with zero.
    std::uint32_t last = 77;
    EXPECT_EQ(a->getLastSampleVoice(last), 0x80100032u);
    EXPECT_EQ(last, 77u);
    EXPECT_FALSE(a->getLoadSaveFlag());
    // Both outputs start at non-zero markers because the failed call treats them differently: used
    // keeps its 5, while capacity goes from 9 to 0.
    std::uint32_t used = 5, capacity = 9;
    EXPECT_EQ(a->getMixingVoiceSumSync(used, capacity), 0x80100032u);
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(capacity, 0u); // capacity is set in every case: no size table without a connection
}

// A server that keeps every connecting client waiting until it is let go.
class SlowServer : public Server
{
public:
    using Server::Server;
    // Signals that a client has arrived, then blocks inside the connection handler until release
    // becomes ready, and then connects the client normally. The client's getWork call cannot
    // return before that.
    unsigned int receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply) override
    {
        entered.set_value();
        release.wait();
        return Server::receiveConnection(clientName, payload, reply);
    }
    // A promise can be fulfilled once, so this server is good for a single connecting client. A
    // second connection would make set_value throw.
    std::promise<void> entered;
    // Must be given a real future before a client connects, since waiting on a default-constructed
    // shared_future is undefined.
    std::shared_future<void> release;
};

// One thread is parked inside getWork for the slow manager while a second asks for a work of the
// other manager. The second can finish in time only if getWork holds nothing shared between
// managers while a work connects.
TEST(WorkManager, AWorkStillConnectingHoldsUpNoOtherManagersWork)
{
    ContSrvTest::prepareEventService();
    EvtSrv::EventPortManager slow{EvtSrv::ConBehave_Default};
    EvtSrv::EventPortManager other{EvtSrv::ConBehave_Default};
    const std::string root = ContSrvTest::uniqueRoot("work-slow");
    ContSrv::ServerHandle<SlowServer> server;
    std::promise<void> letGo;
    {
        std::lock_guard<std::recursive_mutex> lock(slow.mutex);
        server = ContSrv::startServer<SlowServer>(&slow, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                                  (root + "/p").c_str(), (root + "/u").c_str(), true);
        server->release = letGo.get_future().share();
    }
    // Taken before the connecting thread starts, so the test thread holds its end of the signal
    // before the handler can fire it.
    std::future<void> entered = server->entered.get_future();
    auto connecting = std::async(std::launch::async,
                                 [&]
                                 {
                                     // The lock is taken inside the lambda because a recursive
                                     // mutex belongs to the thread that locks it. This thread
                                     // keeps slow.mutex until getWork returns, so the test thread
                                     // must not lock it before letGo is set.
                                     std::lock_guard<std::recursive_mutex> lock(slow.mutex);
                                     return WorkManager::getWork(&slow);
                                 });
    // Waiting for the signal makes sure the first getWork is really stuck in the handler before
    // the second one starts. Without it the quick call could run first and prove nothing.
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    auto quick = std::async(std::launch::async,
                            [&]
                            {
                                std::lock_guard<std::recursive_mutex> lock(other.mutex);
                                return WorkManager::getWork(&other);
                            });
    // The outcome is stored, and the slow connection is released before it is asserted. A failing
    // ASSERT leaves the function, and the future of a std::async task blocks in its destructor
    // until the task ends, so asserting first would hang on the parked thread instead of reporting
    // the failure.
    const bool served = quick.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    letGo.set_value();
    ASSERT_TRUE(served) << "the other manager's work waited for the slow connection";
    Work* slowWork = connecting.get();
    EXPECT_EQ(slowWork->getManager(), &slow);
    EXPECT_EQ(quick.get()->getManager(), &other);
    // Locking is possible again here because connecting.get() has returned, which means the worker
    // thread has given up slow.mutex.
    std::lock_guard<std::recursive_mutex> lockSlow(slow.mutex);
    std::lock_guard<std::recursive_mutex> lockOther(other.mutex);
    // The work made on the other thread is the one found from this thread, so the lookup goes by
    // manager and not by calling thread.
    EXPECT_EQ(WorkManager::getWork(&slow), slowWork);
    // Both works are released under their managers' locks and before the server they may be
    // connected to goes away.
    WorkManager::releaseWork(&slow);
    WorkManager::releaseWork(&other);
    server.reset();
}

TEST(WorkManager, WorkOfAManagerIsReleasedWhenTheManagerGoes)
{
    ContSrvTest::prepareEventService();
    // The count covers the works of all managers in the process, so the test compares against a
    // baseline and does not assume it starts at zero.
    const std::size_t before = WorkManager::getWorkSum();
    {
        // Held by pointer so that the test can end the manager's life at a chosen moment and look
        // at the count afterwards.
        auto manager = std::make_unique<EvtSrv::EventPortManager>(EvtSrv::ConBehave_Default);
        const std::string root = ContSrvTest::uniqueRoot("work-release");
        ContSrv::ServerHandle<Server> server;
        {
            // The inner scope ends the lock before the manager is destroyed. Otherwise the guard
            // would unlock a mutex that no longer exists.
            std::lock_guard<std::recursive_mutex> lock(manager->mutex);
            server = ContSrvTest::makeProductServer(*manager, root);
            Work* work = WorkManager::getWork(manager.get());
            ASSERT_NE(work->getModel(), nullptr);
            EXPECT_EQ(WorkManager::getWorkSum(), before + 1);
        }
        // The server was started on this manager, so it goes first, while the manager is still
        // alive.
        server.reset();
        // The manager finishes the work's port: the work lets go of the model and of the map before
        // the manager's memory goes (a library unloaded in a host must not touch it later).
        manager.reset();
        // There was no call to releaseWork, so the drop from before + 1 back to before comes from
        // the manager's destruction alone.
        EXPECT_EQ(WorkManager::getWorkSum(), before);
    }
    // A new manager, possibly at the same address, gets a work of its own.
    EvtSrv::EventPortManager again{EvtSrv::ConBehave_Default};
    std::lock_guard<std::recursive_mutex> lock(again.mutex);
    Work* work = WorkManager::getWork(&again);
    EXPECT_EQ(work->getManager(), &again);
    // The explicit release is the other way out of the map. The count falls back to the baseline
    // while the manager is still alive.
    WorkManager::releaseWork(&again);
    EXPECT_EQ(WorkManager::getWorkSum(), before);
}

// ---------------------------------------------------------------------------------------------
// Construction and the voice map

class WorkPort : public WorkFixture
{
};

TEST_F(WorkPort, ConstructionCopiesDirectoriesAndMapsPresetThenUserVoices)
{
    // start() comes first in the fixture's tests: it takes the manager's lock, which stays held
    // until TearDown, and makeWork needs the server it builds. The work is a local, so it is
    // destroyed before TearDown unlocks and resets the server.
    start();
    auto work = makeWork();
    ASSERT_NE(work->getModel(), nullptr);
    EXPECT_EQ(work->getWorkDirectoryText(), workDirectory);
    EXPECT_EQ(work->getPresetDirectoryText(), presetDirectory);
    // The map leads from a content number to a voice id. Preset voices get 0x8000 plus their
    // position in the catalogue, so the fixture's three entries become 0x8000, 0x8001 and 0x8002.
    const auto& map = work->getWorkVoiceMap();
    EXPECT_EQ(map.at(0x3F0000), 0x8000u);
    EXPECT_EQ(map.at(0x3F0001), 0x8001u);
    // The preset entry with a user voice's number came first and keeps the entry.
    EXPECT_EQ(map.at(0x3F0800), 0x8002u);
    // User voices map to their plain slot id. Normal slots are numbered from 0x3F0800, so 0x3F0801
    // is id 1. The eight normal slots take ids 0 to 7, which makes the first drum slot id 8.
    EXPECT_EQ(map.at(0x3F0801), 1u);
    EXPECT_EQ(map.at(0x3F2800), 8u); // first drum slot
    // Normal and drum slots are in the map although the fixture put no voice in them. This number
    // has no entry, as no voice was added under it.
    EXPECT_EQ(map.count(0x3F8080), 0u);
}

TEST_F(WorkPort, VoiceMapFollowsMixingSlotsButNotNormalOnes)
{
    start();
    auto work = makeWork();
    // The voice goes into the server's model, and the work's map follows without a call on the
    // work. The id is 10 because 8 normal and 2 drum slots come before the mixing slots.
    const std::uint16_t id = addVoice(0x3F8081, "Pad");
    EXPECT_EQ(id, MixingFirst);
    EXPECT_EQ(work->getWorkVoiceMap().at(0x3F8081), MixingFirst);

    // A normal voice slot keeps its number: a decrease for its id changes nothing.
    EXPECT_EQ(work->updateVoiceDecrease(1), ContRes_DoNothing);
    EXPECT_EQ(work->getWorkVoiceMap().at(0x3F0801), 1u);

    // The qualified name calls the Interface version directly, without virtual dispatch. Removing
    // a mixing voice takes its number out of the map, unlike the decrease for a normal slot above.
    ASSERT_EQ(server->Interface::removeContent(ContType_Voice, id, false), ContRes_Success);
    EXPECT_EQ(work->getWorkVoiceMap().count(0x3F8081), 0u);
}

// ---------------------------------------------------------------------------------------------
// Notices and callbacks

struct HookCall
{
    std::string hook;
    // Holds the numeric arguments in the hook's own order. The path is kept apart, so its place
    // among the arguments is not recorded.
    std::vector<std::uint32_t> values;
    std::string path;
};

// Replaces the hooks with ones that append to a list and do not call the base class, so a test can
// see which hook ran, how often and with what. The paths are stored as std::string, which requires
// the work to pass a non-null pointer even when the payload held no path.
class RecordingWork : public Work
{
public:
    using Work::Work;
    void postCopyVoiceInMultiStore() override { calls.push_back({"copyVoice", {}, {}}); }
    void postLoadSystem(const char* path, _LoadSystemType type) override
    {
        calls.push_back({"system", {type}, path});
    }
    void postLoadSongChain(const char* path) override { calls.push_back({"songChain", {}, path}); }
    void postLoadSeqChain(const char* path) override { calls.push_back({"seqChain", {}, path}); }
    void postLoadSongPattern(_LoadSystemType type) override { calls.push_back({"songPattern", {type}, {}}); }
    void postLoadWaveform() override { calls.push_back({"waveform", {}, {}}); }
    void postLoadArpeggio() override { calls.push_back({"arpeggio", {}, {}}); }
    void loadSongFromSmf(std::uint32_t a, std::uint32_t b, const char* path, std::uint32_t c) override
    {
        calls.push_back({"loadSong", {a, b, c}, path});
    }
    void loadPatternFromSmf(std::uint32_t a, std::uint32_t b, const char* path, std::uint32_t c,
                            std::uint32_t d) override
    {
        calls.push_back({"loadPattern", {a, b, c, d}, path});
    }
    void saveSongToSmf(std::uint32_t a, std::uint32_t b, const char* path, std::uint32_t c) override
    {
        calls.push_back({"saveSong", {a, b, c}, path});
    }
    void savePatternToSmf(std::uint32_t a, std::uint32_t b, const char* path, std::uint32_t c,
                          std::uint32_t d) override
    {
        calls.push_back({"savePattern", {a, b, c, d}, path});
    }
    std::vector<HookCall> calls;
};

struct CallbackLog
{
    // The number tells which callback function ran, 1 or 2, and the type is the one it was handed.
    std::vector<std::pair<int, _ContType>> calls;
};

// The context is the pointer given at registration, so it must really be a CallbackLog and must
// outlive the registration.
void firstCallback(_ContType type, void* context)
{
    static_cast<CallbackLog*>(context)->calls.emplace_back(1, type);
}

void secondCallback(_ContType type, void* context)
{
    static_cast<CallbackLog*>(context)->calls.emplace_back(2, type);
}

TEST_F(WorkPort, UpdateContentsCallsEveryPairInOrderUntilDeregistered)
{
    start();
    auto work = makeWork();
    CallbackLog one;
    CallbackLog other;
    work->registerCallbackFunction(firstCallback, &one);
    work->registerCallbackFunction(secondCallback, &other);
    // The same function and context are registered a second time on purpose. Duplicates are kept,
    // not merged, so one notice puts two entries in the first log and one in the other.
    work->registerCallbackFunction(firstCallback, &one);

    EvtSrv::MemoryHolder payload(16);
    payload.writeU32(ContType_Performance);
    ASSERT_EQ(server->notify(EvtTyp_UpdateContents, payload), EvtSrv::EvtRes_Success);
    const std::vector<std::pair<int, _ContType>> twice{{1, ContType_Performance}, {1, ContType_Performance}};
    EXPECT_EQ(one.calls, twice);
    EXPECT_EQ(other.calls.size(), 1u);

    // Deregistration goes by context alone and removes both registrations of &one in a single
    // call. Three registrations shrink to one.
    work->deregisterCallbackFunction(&one);
    work->deregisterCallbackFunction(&one); // nothing left of that context: nothing happens
    EXPECT_EQ(work->getCallbackSum(), 1u);
    // A fresh holder is needed because writes append: in the first one the new type would come
    // after ContType_Performance, and the callbacks would be given the old type.
    EvtSrv::MemoryHolder again(16);
    again.writeU32(ContType_Voice);
    ASSERT_EQ(server->notify(EvtTyp_UpdateContents, again), EvtSrv::EvtRes_Success);
    EXPECT_EQ(one.calls.size(), 2u);
    ASSERT_EQ(other.calls.size(), 2u);
    EXPECT_EQ(other.calls[1].second, ContType_Voice);
}

// One row of the notice table: the payload to send, and the single hook call that must come out of
// it.
struct NoticeCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    unsigned int type;
    std::vector<std::uint32_t> before; // words before the path
    const char* path;                  // null: no path in the payload
    std::vector<std::uint32_t> after;
    const char* hook;
    std::vector<std::uint32_t> values;
    const char* expectedPath; // relative to the work directory when it begins with '+'
};

class WorkNotices : public WorkFixture, public ::testing::WithParamInterface<NoticeCase>
{
};

// Sends the notice from the server to its connected clients and checks that exactly one hook ran.
// The work has to be built before the notice goes out, or it would not be among the receivers.
TEST_P(WorkNotices, ReachTheirHookWithTheirFields)
{
    const NoticeCase& c = GetParam();
    start();
    auto work = makeWork<RecordingWork>();
    EvtSrv::MemoryHolder payload(64);
    for (std::uint32_t w : c.before)
        payload.writeU32(w);
    // A null path writes nothing at all, not an empty text, so the words in after would then
    // directly follow those in before.
    if (c.path != nullptr)
        payload.writeText(c.path);
    for (std::uint32_t w : c.after)
        payload.writeU32(w);
    ASSERT_EQ(server->notify(c.type, payload), EvtSrv::EvtRes_Success);
    ASSERT_EQ(work->calls.size(), 1u);
    EXPECT_EQ(work->calls[0].hook, c.hook);
    EXPECT_EQ(work->calls[0].values, c.values);
    // A leading '+' is replaced by the work directory, which ends in a slash: "+system.sys"
    // becomes the user root plus "/contents/current/system.sys". An empty expectedPath fails the
    // '+' check and is compared as it is, but null is not allowed.
    const std::string expected =
        c.expectedPath[0] == '+' ? workDirectory + (c.expectedPath + 1) : c.expectedPath;
    EXPECT_EQ(work->calls[0].path, expected);
}

// The types are raw numbers, so the rows also pin the event values. In the rows expecting a '+'
// path the payload holds no path: the work builds it from its own directory. ShortPatternEvent
// sends the word 1 alone, and the fields past the end arrive as 0, 0, 0 and an empty path.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkNotices,
    ::testing::Values(
        NoticeCase{"PostLoadSystem", 85, {1}, nullptr, {}, "system", {1}, "+system.sys"},
        NoticeCase{"PostLoadSongChain", 86, {}, nullptr, {}, "songChain", {}, "+songchain.sch"},
        NoticeCase{"PostLoadSeqChain", 87, {}, nullptr, {}, "seqChain", {}, "+seqchain.sqc"},
        NoticeCase{"PostLoadSongPattern", 88, {1}, nullptr, {}, "songPattern", {1}, ""},
        NoticeCase{"PostLoadWaveform", 89, {}, nullptr, {}, "waveform", {}, ""},
        NoticeCase{"PostLoadArpeggio", 90, {}, nullptr, {}, "arpeggio", {}, ""},
        // Song events carry five fields; the hook gets four, the fifth is read past.
        NoticeCase{"LoadSongFromSmf", 80, {7, 8}, "/s/a.mid", {9, 10}, "loadSong", {7, 8, 9}, "/s/a.mid"},
        NoticeCase{
            "LoadPatternFromSmf", 81, {1, 2}, "/s/b.mid", {3, 4}, "loadPattern", {1, 2, 3, 4}, "/s/b.mid"},
        NoticeCase{"SaveSongToSmf", 82, {5, 6}, "c.mid", {7, 8}, "saveSong", {5, 6, 7}, "c.mid"},
        NoticeCase{"SavePatternToSmf", 83, {9, 8}, "d.mid", {7, 6}, "savePattern", {9, 8, 7, 6}, "d.mid"},
        // A payload cut short is read as far as it goes.
        NoticeCase{"ShortPatternEvent", 81, {1}, nullptr, {}, "loadPattern", {1, 0, 0, 0}, ""},
        NoticeCase{"CheckCopyVoiceInMultiStore", 100, {}, nullptr, {}, "copyVoice", {}, ""}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

TEST_F(WorkPort, UnknownEventsAreIgnoredWithSuccess)
{
    start();
    auto work = makeWork<RecordingWork>();
    EvtSrv::MemoryHolder payload(16);
    // receiveMain is called directly, so no server takes part. The unknown type reaches no hook,
    // while the known type with a null payload still calls its hook with the field read as 0. That
    // is why exactly one call is recorded after both.
    EXPECT_EQ(work->receiveMain("x", 12345, &payload, nullptr), EvtSrv::EvtRes_Success);
    EXPECT_EQ(work->receiveMain("x", EvtTyp_PostLoadSystem, nullptr, nullptr), EvtSrv::EvtRes_Success);
    ASSERT_EQ(work->calls.size(), 1u);
    EXPECT_EQ(work->calls[0].values, std::vector<std::uint32_t>{0});
}

TEST_F(WorkPort, CheckCopyVoiceInMultiStoreComesBackToTheAskingWorkOnly)
{
    start();
    // The two works share one manager and are told apart by their port names.
    auto asking = makeWork<RecordingWork>("Port_Asking");
    auto other = makeWork<RecordingWork>("Port_Other");
    EXPECT_EQ(asking->checkCopyVoiceInMultiStore(), ContRes_Success);
    // Checked without waiting: the hook has already run by the time the request returns.
    ASSERT_EQ(asking->calls.size(), 1u);
    EXPECT_EQ(asking->calls[0].hook, "copyVoice");
    EXPECT_TRUE(other->calls.empty());
}

// ---------------------------------------------------------------------------------------------
// Wire format

TEST_F(WorkPort, RenameContentSendsItsFieldsInFourByteSlots)
{
    start();
    auto work = makeWork();
    server->forced[EvtTyp_RenameContent] = {ContRes_Success};
    EXPECT_EQ(work->renameContent(ContType_MultiTemplate, 5, "Ab", true), ContRes_Success);
    ASSERT_EQ(server->sent.size(), 1u);
    const SentRequest& r = server->sent[0];
    EXPECT_EQ(r.type, 41u);
    EXPECT_TRUE(r.synchronous);
    EXPECT_EQ(r.mark, 2u);
    // Type 1, number 5, text length 2, the text "Ab" filled up to four bytes, and the flag 1 in a
    // slot of its own: 20 bytes. The length counts the characters without the padding.
    const std::vector<unsigned char> expected{1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 'A', 'b', 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(r.bytes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // Bytes 14 and 15 fill up the text and 17 to 19 follow the one-byte flag. Their values are
        // skipped, but the size check above still requires them to be there.
        if (i == 14 || i == 15 || i == 17 || i == 18 || i == 19)
            continue; // padding carries no meaning
        EXPECT_EQ(r.bytes[i], expected[i]) << "byte " << i;
    }
}

TEST_F(WorkPort, RenameContentReturnsTheServersResultWordAndSkipsPresetsAndUnknownNumbers)
{
    start();
    auto work = makeWork();
    server->forced[EvtTyp_RenameContent] = {ContRes_DiskFull};
    EXPECT_EQ(work->renameContent(ContType_Performance, 2, "X", false), ContRes_DiskFull);
    // The forced reply is still DiskFull, so a DoNothing here already shows that the work decided
    // by itself. The same holds for the next two calls. The table has 8 templates, so 7 is the
    // last valid number and 8 is the first one refused.
    EXPECT_EQ(work->renameContent(ContType_PresetArpeggio, 1, "X", false), ContRes_DoNothing);
    EXPECT_EQ(work->renameContent(ContType_MultiTemplate, 8, "X", false),
              ContRes_DoNothing); // beyond the table
    // A preset voice has no id without a table: nothing is sent.
    EXPECT_EQ(work->renameContent(ContType_Voice, 0x3F0000, "X", false), ContRes_DoNothing);
    // The one request is the performance rename at the top.
    EXPECT_EQ(server->sent.size(), 1u);
}

TEST_F(WorkPort, DummyWaveformRenameWritesTheModelAndSendsTheWholeName)
{
    start();
    auto work = makeWork();
    server->forced[EvtTyp_RenameContent] = {ContRes_DiskFull};
    // Longer than the model keeps: the stored name is cut to 31 characters, while the request
    // still announces all 40.
    const std::string longName(40, 'w');
    // The reply is not read for the dummy waveform: the send's result comes back.
    EXPECT_EQ(work->renameContent(ContType_Waveform, 0, longName.c_str(), true), ContRes_Success);
    std::string name;
    EXPECT_EQ(work->getContentName(ContType_Waveform, 0, name), ContRes_Success);
    EXPECT_EQ(name, std::string(31, 'w'));
    ASSERT_EQ(server->sent.size(), 1u);
    const std::vector<std::uint32_t> words = server->sent[0].words();
    EXPECT_EQ(words[0], 5u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 40u);
}

// One row of the request table: a call on the work and the request the server must see for it.
struct WireCase
{
    const char* name;
    std::function<unsigned int(Work&)> call;
    unsigned int type;
    bool synchronous;
    // The whole payload as little-endian 32-bit slots. The number of slots is compared too, so an
    // extra or dropped field fails the row.
    std::vector<std::uint32_t> words;
    std::vector<std::size_t> byteSlots = {}; // slots of a u8: only their first byte carries the value
};

class WorkWire : public WorkFixture, public ::testing::WithParamInterface<WireCase>
{
};

TEST_P(WorkWire, RequestHasItsTypeKindAndFields)
{
    const WireCase& c = GetParam();
    start();
    auto work = makeWork();
    // Forcing the type keeps the real server out of it. Three words also satisfy calls that read
    // more than a result: for the keybank list they are success, a count of 0 and a pitch table of
    // 0.
    server->forced[c.type] = {ContRes_Success, 0, 0};
    (void)c.call(*work);
    // makeWork clears the record after construction, so the one request left is the one made by
    // the call.
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(server->sent[0].type, c.type);
    EXPECT_EQ(server->sent[0].synchronous, c.synchronous);
    std::vector<std::uint32_t> words = server->sent[0].words();
    // A u8 fills the first byte of its slot, and the other three carry no meaning, so they are
    // masked off. The bounds check lets a request that is too short fail in the comparison below
    // instead of being indexed past its end.
    for (std::size_t slot : c.byteSlots)
        if (slot < words.size())
            words[slot] &= 0xFF;
    EXPECT_EQ(words, c.words);
}

// The copy rows share type 40 and differ in whether a reply is asked for. The flag given to the
// Remove and ToUndo calls is not among their words. OverwriteConfigNotify leaves out the last
// argument and shows that its default is sent as 1.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkWire,
    ::testing::Values(
        WireCase{"CopySync",
                 [](Work& w) { return w.sendCopyContentSync(ContType_Voice, 0x3F0801, 0x3F0802); },
                 40,
                 true,
                 {4, 0x3F0801, 0x3F0802}},
        WireCase{"CopyAsync",
                 [](Work& w) { return w.sendCopyContentAsync(ContType_Arpeggio, 1, 2); },
                 40,
                 false,
                 {6, 1, 2}},
        WireCase{"Remove",
                 [](Work& w) { return w.sendRemoveContentSync(ContType_Master, 3, false); },
                 42,
                 true,
                 {2, 3}},
        WireCase{"ToUndo",
                 [](Work& w) { return w.sendRemoveContentAsync(ContType_Song, 1, true); },
                 43,
                 false,
                 {8, 1}},
        WireCase{"ExecuteUndo",
                 [](Work& w) { return w.executeUndoContent(ContType_Pattern, 2); },
                 44,
                 true,
                 {7, 2}},
        WireCase{"DestroyUndo", [](Work& w) { return w.destroyUndoContent(ContType_Song); }, 45, false, {8}},
        WireCase{"OverwriteConfig",
                 [](Work& w) { return w.requestOverWriteConfig(ContType_Arpeggio, false); },
                 46,
                 false,
                 {6, 0},
                 {1}},
        WireCase{"OverwriteConfigNotify",
                 [](Work& w) { return w.requestOverWriteConfig(ContType_Voice); },
                 46,
                 false,
                 {4, 1},
                 {1}},
        WireCase{"KeybankList",
                 [](Work& w)
                 {
                     std::vector<_KeybankListElement> l;
                     return w.getKeybankList(3, l);
                 },
                 48,
                 true,
                 {3}},
        WireCase{"ContentsSize",
                 [](Work& w)
                 {
                     std::uint32_t u = 0, c = 0;
                     return w.getContentsSize(ContType_Pattern, u, c);
                 },
                 49,
                 true,
                 {7}},
        WireCase{"ReflectNetwork", [](Work& w) { return w.reflectNetworkSetup(); }, 50, false, {1}, {0}},
        WireCase{"FinishSmfSave",
                 [](Work& w)
                 {
                     // The 0 is there to fit the signature of call. The test ignores the returned
                     // value.
                     w.finishSmfSave(4, 5, 6);
                     return 0u;
                 },
                 51,
                 false,
                 {4, 5, 6}},
        WireCase{"FinishSmfLoad",
                 [](Work& w)
                 {
                     w.finishSmfLoad(7, 8, 9);
                     return 0u;
                 },
                 52,
                 false,
                 {7, 8, 9}},
        WireCase{"SetLastSampleVoice",
                 [](Work& w) { return w.setLastSampleVoice(0x3F8001); },
                 53,
                 false,
                 {0x3F8001}},
        WireCase{"SetCurrentMulti",
                 [](Work& w) { return w.setCurrentMultiNumber(ContType_MultiTemplate, 2); },
                 56,
                 true,
                 {1, 2}},
        WireCase{"RemoveContents",
                 [](Work& w)
                 {
                     // The list is sent without a count: after the type 3 and the flag come the
                     // numbers 1 and 3, closed by 0xFFFFFFFF.
                     std::vector<std::uint32_t> n{1, 3};
                     return w.sendRemoveContentsSync(ContType_Performance, n, true);
                 },
                 58,
                 true,
                 {3, 1, 1, 3, 0xFFFFFFFF},
                 {1}}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

TEST_F(WorkPort, StorageDeviceRequestCarriesTheDeviceNameAndAnswersFreeSpace)
{
    start();
    auto work = makeWork();
    // The reply words are the result, the capacity and the used space. The work returns the
    // difference, 1000 - 300 = 700.
    server->forced[EvtTyp_GetStorageDeviceCapacity] = {ContRes_Success, 1000, 300};
    std::string storage;
    ASSERT_EQ(work->getStorageDirectory(storage), ContRes_Success);
    std::uint32_t free = 1;
    // The device is the first path element below the storage directory, so "usb1/songs/a.wav"
    // sends just "usb1": one word for the length 4 and one for the four characters.
    EXPECT_EQ(work->getStorageDeviceFreeSize((storage + "usb1/songs/a.wav").c_str(), free), ContRes_Success);
    EXPECT_EQ(free, 700u);
    ASSERT_EQ(server->sent.size(), 1u);
    const std::vector<std::uint32_t> words = server->sent[0].words();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], 4u);
    EXPECT_EQ(std::string(server->sent[0].bytes.begin() + 4, server->sent[0].bytes.begin() + 8), "usb1");

    // A path that names no device, one outside the storage directory and a null path are all
    // refused before anything is sent, so the request count stays at 1.
    EXPECT_EQ(work->getStorageDeviceFreeSize(storage.c_str(), free), ContRes_InvalidParameter);
    EXPECT_EQ(work->getStorageDeviceFreeSize("/elsewhere/usb1", free), ContRes_InvalidParameter);
    EXPECT_EQ(work->getStorageDeviceFreeSize(nullptr, free), ContRes_InvalidParameter);
    EXPECT_EQ(server->sent.size(), 1u);
}

TEST_F(WorkPort, RealServerAnswersSequencerSumLastSampleVoiceAndLoadSaveFlag)
{
    start();
    auto work = makeWork();
    addVoice(0x3F8081, "Pad");
    addVoice(0x3F8082, "Bass");
    std::uint32_t used = 0, capacity = 0;
    // Nothing is forced in this test, so the real server answers. It counts the two voices just
    // added against the fixture's 4 mixing slots.
    EXPECT_EQ(work->getMixingVoiceSumSync(used, capacity), ContRes_Success);
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(capacity, 4u);

    EXPECT_EQ(work->setLastSampleVoice(0x3F8003), ContRes_Success);
    std::uint32_t last = 0;
    EXPECT_EQ(work->getLastSampleVoice(last), ContRes_Success);
    EXPECT_EQ(last, 0x3F8003u);

    EXPECT_FALSE(work->getLoadSaveFlag());
    // An entry among the queue's running requests is enough to turn the flag from false to true.
    server->getRequestQueue().addRunning(9);
    EXPECT_TRUE(work->getLoadSaveFlag());
}

TEST_F(WorkPort, KeybankListIsCopiedFromTheReplyAndATruncatedReplyIsRefused)
{
    start();
    auto work = makeWork();
    // result, count 2 (u16) and the pitch table (u16), then two keybanks of ten slots.
    server->forced[EvtTyp_RequestKeybankList] = {
        ContRes_Success, 2,    0, 10, 20, 30, 40, 60, 2, 44100, 5000, 1, 0, 21, 22, 23, 24, 25, 1,
        48000,           7000, 0, 1};
    // The five elements must be gone afterwards: the reply replaces the list and is not appended
    // to it, leaving 2.
    std::vector<_KeybankListElement> list(5);
    ASSERT_EQ(work->getKeybankList(7, list), ContRes_Success);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].noteLow, 10u);
    EXPECT_EQ(list[0].centerNote, 60u);
    EXPECT_EQ(list[0].sampleBlockCount, 2u);
    EXPECT_EQ(list[0].sampleRate, 44100u);
    EXPECT_EQ(list[0].sampleLength, 5000u);
    EXPECT_EQ(list[0].flag0, 1u);
    // Each keybank takes ten slots, so the second begins at 21 and its fourth slot, 24, is
    // velocityHigh. Its last slot is flag1.
    EXPECT_EQ(list[1].velocityHigh, 24u);
    EXPECT_EQ(list[1].flag1, 1u);

    // The reply announces 3 keybanks, which need 30 slots, but carries 2. Although its result word
    // says success, the call fails, and the list is emptied so that the earlier two keybanks do
    // not linger.
    server->forced[EvtTyp_RequestKeybankList] = {ContRes_Success, 3, 0, 10, 20};
    EXPECT_EQ(work->getKeybankList(7, list), ContRes_UnknownError);
    EXPECT_TRUE(list.empty());
}

// ---------------------------------------------------------------------------------------------
// Message receiver

class CountingReceiver : public MessageReceiver
{
public:
    using MessageReceiver::MessageReceiver;
    // Keeps the ids in order of arrival, so a test can see both what was delivered and what was
    // not.
    void updateMessageId(std::uint16_t id) override { ids.push_back(id); }
    std::vector<std::uint16_t> ids;
};

TEST_F(WorkPort, MessageReceiverHearsOnlyChangesAfterConstruction)
{
    start();
    // Set before the receiver exists. The id 5 is not replayed on construction, and the list is
    // exactly {2} after the next change.
    ASSERT_EQ(server->setMessageId(5), ContRes_Success);
    CountingReceiver receiver(&manager);
    EXPECT_TRUE(receiver.isSubscribed());
    EXPECT_TRUE(receiver.ids.empty());
    ASSERT_EQ(server->setMessageId(2), ContRes_Success);
    EXPECT_EQ(receiver.ids, std::vector<std::uint16_t>{2});
    // A change made through the receiver itself also comes back to its own hook, before the call
    // returns.
    ASSERT_EQ(receiver.setMessageId(1), ContRes_Success);
    EXPECT_EQ(receiver.ids.back(), 1u);
}

TEST(MessageReceiver, WithoutServerNeverSubscribes)
{
    ContSrvTest::prepareEventService();
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    // Construction succeeds without a server but leaves the receiver unsubscribed. Setting an id
    // then reports ContRes_ModelError, and the hook is not called for it.
    CountingReceiver receiver(&manager);
    EXPECT_FALSE(receiver.isSubscribed());
    EXPECT_EQ(receiver.setMessageId(3), ContRes_ModelError);
    EXPECT_TRUE(receiver.ids.empty());
}

} // namespace

} // namespace work_test
