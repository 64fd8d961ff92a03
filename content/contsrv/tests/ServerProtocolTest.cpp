/*
 * Checks the server's message protocol from a client's side: which request types are answered, how
 * reply words are laid out, and which client hears which notice in what order. A test connects
 * clients by name, sends through request() under the manager's mutex, then reads the reply with
 * replyWord() or the recorded events with snapshot(). Many expected values are written as plain
 * numbers, so a renumbered constant makes a test fail. Order of connection matters, as it decides
 * the port index by which requests and server refer to a client.
 */
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace server_protocol_test
{

using namespace ContSrv;
using namespace ContSrvTest;

namespace
{

class ServerProtocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEventService();
        // The capacities are positional, in the order of the Capacities struct in
        // ServerOpsTestSupport.h: 4 multi templates, 4 masters, 8 performances, 8 normal, 2 drum,
        // 4 mixing and 4 sample voices, 5 waveforms, then 4 of each remaining kind.
        server = ContSrv::startServer<Server>(&manager, 4, 4, 8, 8, 2, 4, 4, 5, 4, 4, 4, 4,
                                              (uniqueRoot("protocol") + "/p").c_str(),
                                              "/csrv-test/protocol-user", true);
    }
    void TearDown() override
    {
        {
            // Clients are dropped under the mutex and before the server; the scope ends the lock
            // before the server shuts down.
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            clients.clear();
        }
        server.reset();
    }

    RecordingClient& connectClient(const char* name)
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        // Held by pointer so that the references handed to tests stay valid when the vector grows
        // for a later client.
        clients.push_back(std::make_unique<RecordingClient>(&manager));
        RecordingClient& client = *clients.back();
        EXPECT_EQ(client.connect(ContentsServicePortName, name, nullptr, nullptr, EvtSrv::ConBehave_Void),
                  EvtSrv::EvtRes_Success);
        return client;
    }

    // Sends a request with 32-bit items and a reply holder; answers the event's result.
    unsigned int request(RecordingClient& client, unsigned int type, std::vector<std::uint32_t> items,
                         EvtSrv::MemoryHolder* reply)
    {
        // Without items the payload is empty, which several tests use on purpose. `reply` may be
        // null for requests whose answer is a notice or nothing.
        EvtSrv::MemoryHolder payload(64);
        for (std::uint32_t item : items)
            payload.writeU32(item);
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        return client.sendServerPort(0, type, &payload, reply, EvtSrv::EvtBehave_Void);
    }

    std::uint32_t replyWord(EvtSrv::MemoryHolder& reply, unsigned int index = 0)
    {
        // Seeks from the start of the holder, so words can be read in any order and repeatedly:
        // index 1 is at HeaderSize + 4. Tests reuse one holder for several requests and read the
        // latest answer this way.
        reply.seek(EvtSrv::MemoryHolder::HeaderSize + index * 4, 0);
        std::uint32_t value = 0xDEAD;
        EXPECT_TRUE(reply.readU32(value));
        return value;
    }

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ServerHandle<Server> server;
    std::vector<std::unique_ptr<RecordingClient>> clients;
};

TEST_F(ServerProtocol, TypesWithoutHandlerAnswerDoNothing)
{
    RecordingClient& client = connectClient("Port_Any");
    // 60 is the type of a notice the server sends to clients, and it must not be accepted as a
    // request. The refusal shows in the event's own result, while the reply stays empty.
    for (unsigned int type : {18u, 59u, 101u, 60u, 84u, 1000u})
    {
        EvtSrv::MemoryHolder reply(16);
        EXPECT_EQ(request(client, type, {}, &reply), 0x80100032u) << "type " << type;
        EXPECT_EQ(reply.getPayloadSize(), 0u);
    }
}

TEST_F(ServerProtocol, EveryRequestTypeHasExactlyOneHandlerAndEveryOtherTypeAnswersDoNothing)
{
    // The requests of the content-service protocol that the server itself answers.
    const std::set<unsigned int> answered = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26,
        27, 30, 31, 32, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 62, 100};
    // Counting rows per type finds duplicates, which a plain set would swallow. Comparing the sets
    // below then finds both missing and surplus types.
    std::map<unsigned int, int> rows;
    std::map<unsigned int, Server::Handler> handlers;
    for (const Server::RequestHandler& row : Server::requestHandlers())
    {
        ++rows[row.type];
        handlers[row.type] = row.handler;
        EXPECT_NE(row.handler, nullptr) << "type " << row.type;
    }
    std::set<unsigned int> tabled;
    for (const auto& [type, count] : rows)
    {
        EXPECT_EQ(count, 1) << "type " << type;
        tabled.insert(type);
    }
    EXPECT_EQ(tabled, answered);
    // LoadDemoData is the factory load's handler; a project is removed and renamed as a directory is.
    EXPECT_TRUE(handlers.at(27) == handlers.at(26));
    EXPECT_TRUE(handlers.at(15) == handlers.at(13));
    EXPECT_TRUE(handlers.at(16) == handlers.at(14));

    RecordingClient& client = connectClient("Port_Any");
    std::vector<unsigned int> types;
    // Covers every type up to one past the highest answered one, gaps included.
    for (unsigned int type = 0; type <= 101; ++type)
        types.push_back(type);
    // 0x10000 would look like the answered type 0 if the type were cut to 16 bits on its way.
    types.insert(types.end(), {255u, 0x10000u, 0xFFFFFFFFu});
    for (unsigned int type : types)
    {
        EvtSrv::MemoryHolder reply(64);
        // An answered type gives success even with this empty payload: a handler reports missing
        // items in its reply, as CancelLoad does, and not as the event's result.
        const unsigned int expected = answered.count(type) != 0 ? EvtSrv::EvtRes_Success : 0x80100032u;
        EXPECT_EQ(request(client, type, {}, &reply), expected) << "type " << type;
    }
}

TEST_F(ServerProtocol, CmsClientFirstHearsPostLoadSystem)
{
    RecordingClient& cms = connectClient("Port_CmsWork");
    const auto events = cms.snapshot();
    // Stops the test before events[0] is read from an empty list.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].type, 85u);
    EXPECT_EQ(events[0].words, std::vector<std::uint32_t>{0});
    EXPECT_EQ(events.size(), 1u);
    // The first client to connect gets index 0.
    EXPECT_EQ(server->getCmsClientPortIndex(), 0u);
}

TEST_F(ServerProtocol, MmsClientHearsSongChainThenSeqChain)
{
    // Takes index 0, so the expected index 1 below can only come from the second client. It must
    // also hear nothing of the two notices.
    connectClient("Port_Other");
    RecordingClient& mms = connectClient("Port_MmsWork");
    const auto events = mms.snapshot();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 86u);
    EXPECT_EQ(events[1].type, 87u);
    EXPECT_TRUE(events[0].words.empty());
    EXPECT_EQ(server->getMmsClientPortIndex(), 1u);
    EXPECT_TRUE(clients[0]->snapshot().empty());
}

TEST_F(ServerProtocol, CancelLoadMarksOnlyRunningIds)
{
    RecordingClient& client = connectClient("Port_Any");
    EvtSrv::MemoryHolder reply(16);
    // The event itself succeeds; that 42 isn't running is told by the reply word, and no cancel
    // mark may be left for a later load with that id.
    EXPECT_EQ(request(client, EvtTyp_CancelLoad, {42}, &reply), EvtSrv::EvtRes_Success);
    EXPECT_EQ(replyWord(reply), 0x80100032u);
    EXPECT_FALSE(server->getCancelFlag(42));

    // Enters the id directly, so the running state is there without a real load that could end in
    // the middle of the test.
    server->getRequestQueue().addRunning(42);
    EXPECT_EQ(request(client, EvtTyp_CancelLoad, {42}, &reply), EvtSrv::EvtRes_Success);
    EXPECT_EQ(replyWord(reply), ContRes_Success);
    EXPECT_TRUE(server->getCancelFlag(42));

    // A request without its id is refused, not read past its end.
    EXPECT_EQ(request(client, EvtTyp_CancelLoad, {}, &reply), EvtSrv::EvtRes_Success);
    EXPECT_EQ(replyWord(reply), ContRes_InvalidParameter);
}

TEST_F(ServerProtocol, LoadSaveFlagFollowsRunningRequests)
{
    RecordingClient& client = connectClient("Port_Any");
    EvtSrv::MemoryHolder reply(16);
    ASSERT_EQ(request(client, EvtTyp_RequestLoadSaveFlag, {}, &reply), EvtSrv::EvtRes_Success);
    // Only the low byte is compared; the rest of the word takes no part in the check.
    EXPECT_EQ(replyWord(reply) & 0xFFu, 0u);
    server->getRequestQueue().addRunning(7);
    ASSERT_EQ(request(client, EvtTyp_RequestLoadSaveFlag, {}, &reply), EvtSrv::EvtRes_Success);
    EXPECT_EQ(replyWord(reply) & 0xFFu, 1u);
    // The end of the load (here reported by the song and pattern client) clears it.
    ASSERT_EQ(request(client, EvtTyp_FinishSmfLoad, {0, 7, ContRes_Success}, nullptr),
              EvtSrv::EvtRes_Success);
    ASSERT_EQ(request(client, EvtTyp_RequestLoadSaveFlag, {}, &reply), EvtSrv::EvtRes_Success);
    EXPECT_EQ(replyWord(reply) & 0xFFu, 0u);
}

TEST_F(ServerProtocol, FinishSmfLoadAndSaveEndTheRequestersProgress)
{
    // Connected first and so at port index 0, the first item of both requests below. That item
    // decides who gets the progress notice, not who sent the request.
    RecordingClient& requester = connectClient("Port_Requester");
    RecordingClient& mms = connectClient("Port_MmsWork");
    mms.clear();
    ASSERT_EQ(request(mms, EvtTyp_FinishSmfLoad, {0, 9, ContRes_ReadError}, nullptr), EvtSrv::EvtRes_Success);
    ASSERT_EQ(request(mms, EvtTyp_FinishSmfSave, {0, 10, ContRes_Success}, nullptr), EvtSrv::EvtRes_Success);
    const auto events = requester.snapshot();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 60u);
    // The failed load closes with 0xFFFFFFFE and passes the error on as its last word; the
    // successful save closes with 1000. The load notice has an extra word before the result.
    EXPECT_EQ(events[0].words, (std::vector<std::uint32_t>{9, 0xFFFFFFFE, 0xFFFFFFFF, ContRes_ReadError}));
    EXPECT_EQ(events[1].type, 61u);
    EXPECT_EQ(events[1].words, (std::vector<std::uint32_t>{10, 1000, ContRes_Success}));
}

TEST_F(ServerProtocol, LastSampleVoiceIsStoredAndReported)
{
    RecordingClient& client = connectClient("Port_Any");
    EvtSrv::MemoryHolder reply(16);
    ASSERT_EQ(request(client, EvtTyp_RequestLastSampleVoice, {}, &reply), EvtSrv::EvtRes_Success);
    // Answered as long as no voice has been set.
    EXPECT_EQ(replyWord(reply), 0xFFFFFFFFu);
    ASSERT_EQ(request(client, EvtTyp_SetLastSampleVoice, {0x3F8205}, nullptr), EvtSrv::EvtRes_Success);
    ASSERT_EQ(request(client, EvtTyp_RequestLastSampleVoice, {}, &reply), EvtSrv::EvtRes_Success);
    EXPECT_EQ(replyWord(reply), 0x3F8205u);
}

TEST_F(ServerProtocol, SetCurrentMultiNumberByType)
{
    RecordingClient& client = connectClient("Port_Any");
    EvtSrv::MemoryHolder reply(16);
    struct Case
    {
        std::uint32_t type;
        std::uint32_t answer;
        // Distance from 0x3F3C00 to the number it is translated to after the selection. Multi
        // template 2 gives 0x3F3C00 + 0x200 + 0x4480 = 0x3F8280, so each step of the number adds
        // 0x100.
        std::uint32_t mixingOffset;
    };
    const Case cases[] = {{ContType_MultiTemplate, ContRes_Success, 2 * 0x100 + 0x4480},
                          {ContType_Pattern, ContRes_Success, 2 * 0x100 + 0x8480},
                          {ContType_Song, ContRes_Success, 2 * 0x100 + 0x4480},
                          {ContType_PresetSong, ContRes_Success, 2 * 0x100 + 0x14480},
                          {ContType_PresetMultiTemplate, ContRes_Success, 2 * 0x100 + 0x34480},
                          {ContType_InitMultiTemplate, ContRes_Success, 2 * 0x100 + 0x24480},
                          {ContType_Master, ContRes_DoNothing, 0}};
    for (const Case& c : cases)
    {
        // Puts the song number back, so that a case doesn't build on the song chosen by an earlier
        // one.
        server->setCurrentSongNumber(0);
        ASSERT_EQ(request(client, EvtTyp_SetCurrentMultiNumber, {c.type, 2}, &reply), EvtSrv::EvtRes_Success);
        EXPECT_EQ(replyWord(reply), c.answer) << "type " << c.type;
        // A refused type selects nothing, so its offset of 0 is a filler and isn't checked.
        if (c.answer == ContRes_Success)
        {
            EXPECT_EQ(server->getVoiceContentNumber(0x3F3C00), 0x3F3C00u + c.mixingOffset)
                << "type " << c.type;
        }
    }
}

TEST_F(ServerProtocol, SequencerVoiceSumReplyOrder)
{
    RecordingClient& client = connectClient("Port_Any");
    unsigned int result = ContRes_Void;
    // One mixing voice (0x3F8081) and two sample voices. The unequal counts make swapped reply
    // words show.
    for (std::uint32_t number : {0x3F8081u, 0x3F8001u, 0x3F8002u})
    {
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = "v";
        ASSERT_NE(server->addContentInformation(ContType_Voice, info, result), ModelSrv::ModelPartId_Void);
    }
    EvtSrv::MemoryHolder reply(16);
    ASSERT_EQ(request(client, EvtTyp_GetSequencerVoiceSum, {}, &reply), EvtSrv::EvtRes_Success);
    EXPECT_EQ(replyWord(reply, 0), ContRes_Success);
    EXPECT_EQ(replyWord(reply, 1), 2u); // sample voices
    EXPECT_EQ(replyWord(reply, 2), 1u); // mixing voices
}

TEST_F(ServerProtocol, NoticesBackToTheSender)
{
    RecordingClient& other = connectClient("Port_Other");
    RecordingClient& client = connectClient("Port_Any");
    EvtSrv::MemoryHolder flag(16);
    // The flag is a single byte, so the payload is built here: request() writes 32-bit items only.
    flag.writeU8(1);
    ASSERT_EQ(client.sendServerPort(0, EvtTyp_ReflectNetworkSetup, &flag, nullptr, EvtSrv::EvtBehave_Void),
              EvtSrv::EvtRes_Success);
    ASSERT_EQ(request(client, EvtTyp_CheckCopyVoiceInMultiStore, {}, nullptr), EvtSrv::EvtRes_Success);
    const auto events = client.snapshot();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 67u);
    EXPECT_EQ(events[0].words, std::vector<std::uint32_t>{ContRes_Success});
    EXPECT_EQ(events[1].type, 100u);
    EXPECT_TRUE(events[1].words.empty());
    // The answers go to the sender alone and are not broadcast.
    EXPECT_TRUE(other.snapshot().empty());
}

TEST_F(ServerProtocol, HostListOfAPlainServerIsEmpty)
{
    RecordingClient& client = connectClient("Port_Any");
    ASSERT_EQ(request(client, EvtTyp_RequestHostList, {}, nullptr), EvtSrv::EvtRes_Success);
    // The list is fetched by the worker thread, so the notice may arrive after the request has
    // returned and must be waited for.
    ASSERT_TRUE(client.waitFor([](const std::vector<Received>& e) { return !e.empty(); }));
    const auto events = client.snapshot();
    EXPECT_EQ(events[0].type, 63u);
    // An empty text list (one empty text) and the hook's result.
    EXPECT_EQ(events[0].words, (std::vector<std::uint32_t>{0, ContRes_DoNothing}));
}

TEST_F(ServerProtocol, SmfRequestNeedsTheSongAndPatternClient)
{
    // With no such client connected, nothing is sent and the caller learns it from the result.
    EXPECT_EQ(server->sendEventToMmsClientPort(EvtTyp_LoadSongFromSmf, 0, 1, "/a.mid", 2, 3),
              ContRes_DoNothing);
    RecordingClient& mms = connectClient("Port_MmsWork");
    mms.clear();
    EXPECT_EQ(server->sendEventToMmsClientPort(EvtTyp_LoadSongFromSmf, 4, 1, "/a.mid", 2, 3),
              EvtSrv::EvtRes_Success);
    const auto events = mms.snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 80u);
    // "/a.mid" has 6 characters and takes 8 bytes, that is two words, which with its length and
    // the four numbers makes seven.
    EXPECT_EQ(events[0].words.size(), 2u + 1u + 2u + 2u); // index, id, text length and 8 bytes, a, b
}

TEST_F(ServerProtocol, DisconnectedCmsClientIsNoLongerSingledOut)
{
    RecordingClient& cms = connectClient("Port_CmsWork");
    RecordingClient& other = connectClient("Port_Other");
    ASSERT_EQ(cms.disconnect(ContentsServicePortName, nullptr), EvtSrv::EvtRes_Success);
    // The index falls back to the "no client" value, so it can't point at a client that later
    // takes the freed place.
    EXPECT_EQ(server->getCmsClientPortIndex(), EvtSrv::EvtPortIndex_Max);
    // Drops earlier notices, so that the single event counted below is the one sent next. It shows
    // the notice still reaches the remaining client.
    other.clear();
    server->sendPostLoadWaveformEvent();
    const auto events = other.snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 89u);
}

} // namespace

} // namespace server_protocol_test
