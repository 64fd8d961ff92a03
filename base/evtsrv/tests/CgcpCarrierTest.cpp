/*
 * Exercises the broker carrier, which lets ports of separate event port managers make names
 * public, connect and exchange events through one central station port. Two station subclasses
 * stand in for the routing logic: one only records what its hooks receive, the other also assigns
 * ids and forwards messages between the managers' broker ports. The decoding test feeds raw
 * payloads straight into a station on the test thread, while the routing tests run each manager on
 * its own dispatch thread. There the station must be public before a manager with a broker is
 * built, and ports are created, used and destroyed inside run() of the thread that owns their
 * manager.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CarrierTestSupport.h"
#include "EvtTestSupport.h"
#include "evtsrv/CgcpBrokerServer.h"
#include "evtsrv/CgcpCarrier.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"

namespace cgcp_carrier_test
{

using namespace EvtSrv;
using CarrierTest::DispatchThread;
using CarrierTest::EchoPort;
using CarrierTest::payloadOf;
using CarrierTest::ThreadOnly;
using EvtTest::RecordingPort;

class CgcpCarrierTest : public ::testing::Test
{
protected:
    // Members are constructed before the constructor body runs, so env is ready here, and the
    // settings are in place before a test body builds its first manager.
    CgcpCarrierTest() { CarrierTest::carrierEnvironment(env, "2"); }
    EvtTest::ScopedEnv env;
};

namespace
{

// The inter-thread carrier and the broker, nothing else.
constexpr unsigned int ThreadAndBroker =
    ConBehave_DisableSameAddressArea | ConBehave_DisableOtherProcess | ConBehave_DisableOverNetwork;

// One hook call as TestStation saw it. The words hold the ids and numbers in the order of the
// hook's parameters, so an event gives source, destination, type and behave.
struct Message
{
    unsigned int type;
    std::vector<std::uint32_t> words;
    std::vector<unsigned char> from; // the payload from where the hook got it positioned
};

// Copies the bytes from the read offset up to the used size, which shows how far the station had
// decoded before it called the hook. A null or fully read payload gives an empty vector; the check
// also keeps the range from running backwards when the offset lies beyond the used size.
std::vector<unsigned char> remaining(const MemoryHolder* payload)
{
    if (!payload || payload->getUsedSize() <= payload->getOffset())
        return {};
    return std::vector<unsigned char>(payload->getBuffer() + payload->getOffset(),
                                      payload->getBuffer() + payload->getUsedSize());
}

// Builds a fresh holder with just the unread bytes, so that a forwarded message does not carry
// along the ids the station has already decoded. With nothing unread the holder stays empty and no
// write is made.
MemoryHolder restOf(const MemoryHolder* payload)
{
    MemoryHolder rest(64);
    const std::vector<unsigned char> bytes = remaining(payload);
    if (!bytes.empty())
        rest.writeRawBytes(bytes.data(), static_cast<unsigned int>(bytes.size()));
    return rest;
}

// A station that records every message and routes between the managers' broker ports: ids from
// 100 on, each remembered with its port name and the client index of the broker port that holds it.
class TestStation : public CgcpBrokerServer
{
public:
    using CgcpBrokerServer::CgcpBrokerServer;

    // A port that already has an id keeps it, and a void one gets the next free number. The
    // sender's port index is stored under the id, because later messages name their target by id
    // alone. The id and the returned result travel back to the caller in the return payload.
    unsigned int receiveCgcpMakePublic(const char* senderName, const char* portName, MemoryHolder* payload,
                                       std::uint32_t current, std::uint32_t& newId) override
    {
        log.push_back({CgcpBroker::EvtTyp_ToStation_MakePublic, {current}, remaining(payload)});
        newId = current != CgcpBroker::CarrierId_Void ? current : m_next++;
        m_where[newId] = getClientPortIndex(senderName);
        m_public[portName] = newId;
        return EvtRes_Success;
    }
    void receiveCgcpMakeLocal(std::uint32_t id) override
    {
        log.push_back({CgcpBroker::EvtTyp_ToStation_MakeLocal, {id}, {}});
        // Only the id arrives, so the name is found by value. The id stays in m_where, which keeps
        // it routable after the name is withdrawn.
        std::erase_if(m_public, [id](const auto& entry) { return entry.second == id; });
    }
    void receiveCgcpDisconnectRegisteredCarrier(std::uint32_t server, std::uint32_t client,
                                                MemoryHolder* payload) override
    {
        log.push_back(
            {CgcpBroker::EvtTyp_ToStation_DisconnectRegisteredCarrier, {server, client}, remaining(payload)});
        MemoryHolder rest = restOf(payload);
        // The message goes to the broker port that holds the client, and the ids change places:
        // the hook receives server then client, the forwarded call names the client first.
        sendCgcpDisconnectRegisteredCarrier(indexOf(client), &rest, client, server);
    }
    // Handles the first half of a connect. The hook returns nothing, so the caller gets its answer
    // through sendCgcpReturnEvent: at once when the name is unknown, otherwise when the server's
    // side has reported in receiveCgcpRegisterCarrierReturn.
    void receiveCgcpConnection(const char* senderName, const char* clientName, const char* serverName,
                               MemoryHolder* payload, std::uint32_t client) override
    {
        log.push_back({CgcpBroker::EvtTyp_ToStation_Connect, {client}, remaining(payload)});
        // A client that brings an id keeps it; otherwise it draws from the same counter as the
        // servers.
        const std::uint32_t id = client != CgcpBroker::CarrierId_Void ? client : m_next++;
        m_where[id] = getClientPortIndex(senderName);
        auto server = m_public.find(serverName);
        if (server == m_public.end())
        {
            // The connecting side is waiting for a return, so an unknown server name must be
            // answered too, here with an empty payload.
            MemoryHolder none(0);
            sendCgcpReturnEvent(m_where[id], EvtRes_CanNotConnect, &none);
            return;
        }
        // Has to be stored before the register message goes out, since the reply to it looks up
        // the waiting port here. A missing entry would be created as index 0 by operator[] and
        // send the answer to that port.
        m_pendingConnect[id] = m_where[id];
        sendCgcpRegisterCarrier(indexOf(server->second), clientName, payload, id, server->second);
    }
    // The mirror image of receiveCgcpDisconnectRegisteredCarrier: here the client leaves, so the
    // rest of the payload goes to the broker port that holds the server.
    void receiveCgcpDisconnection(std::uint32_t client, std::uint32_t server, MemoryHolder* payload) override
    {
        log.push_back({CgcpBroker::EvtTyp_ToStation_Disconnect, {client, server}, remaining(payload)});
        MemoryHolder rest = restOf(payload);
        sendCgcpUnregisterCarrier(indexOf(server), &rest, client, server);
    }
    void receiveCgcpRegisterCarrierReturn(const char*, std::uint32_t server, std::uint32_t client,
                                          unsigned int result, MemoryHolder* payload) override
    {
        log.push_back({CgcpBroker::EvtTyp_ToStation_RegisterCarrierReturn,
                       {server, client, result},
                       remaining(payload)});
        // Completes the connect begun in receiveCgcpConnection by passing the server side's result
        // to the port that asked. Unlike with the other hooks, the payload is still positioned at
        // the server id, ahead of the three words already decoded.
        sendCgcpReturnEvent(m_pendingConnect[client], result, payload);
    }
    void receiveCgcpEvent(std::uint32_t source, std::uint32_t destination, unsigned int type,
                          MemoryHolder* payload, unsigned int behave, bool synchronous) override
    {
        log.push_back(
            {CgcpBroker::EvtTyp_ToStation_Event, {source, destination, type, behave}, remaining(payload)});
        // For a synchronous event the source's port index is noted before forwarding, because the
        // return names the source by id and receiveCgcpEventSyncReturn finds the waiting port
        // through this map. An asynchronous event expects no return and leaves no entry.
        if (synchronous)
            m_pendingSync[source] = indexOf(source);
        sendCgcpEvent(indexOf(destination), source, destination, type, payload, behave, synchronous);
    }
    void receiveCgcpEventSyncReturn(std::uint32_t destination, std::uint32_t source, unsigned int result,
                                    MemoryHolder* payload) override
    {
        log.push_back({CgcpBroker::EvtTyp_ToStation_EventSyncReturn,
                       {destination, source, result},
                       remaining(payload)});
        sendCgcpReturnEvent(m_pendingSync[source], result, payload);
    }

    const Message* last(unsigned int type) const
    {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }

    // Filled by the hooks while the station handles messages, so the routing test takes its copies
    // and sizes inside station.run or station.waitFor.
    std::vector<Message> log;

private:
    // An unknown id gives EvtPortIndex_Max rather than 0, because 0 can be the index of a real
    // client port.
    unsigned int indexOf(std::uint32_t id) const
    {
        auto it = m_where.find(id);
        return it != m_where.end() ? it->second : EvtPortIndex_Max;
    }

    // Maps the id of a server or client to the index of the broker port it was last announced
    // through. Entries are overwritten but not erased.
    std::map<std::uint32_t, unsigned int> m_where;
    // Public port name to server id; this is what a connect searches.
    std::map<std::string, std::uint32_t> m_public;
    // Client id to the port index that waits for the outcome of its connect.
    std::map<std::uint32_t, unsigned int> m_pendingConnect;
    // Source id to the port index that waits for the return of a synchronous event.
    std::map<std::uint32_t, unsigned int> m_pendingSync;
    // One counter serves servers and clients, so their ids cannot clash: if a server takes 100,
    // the next newcomer of either sort gets 101.
    std::uint32_t m_next = 100;
};

// A station that only records what each hook was handed.
class RecordingStation : public CgcpBrokerServer
{
public:
    // What a single hook call was given. Only receiveCgcpEvent has a synchronous parameter, so for
    // the other hooks the flag keeps its default of false.
    struct Hook
    {
        unsigned int type;
        std::vector<std::uint32_t> words;
        std::vector<std::string> names;
        std::vector<unsigned char> from;
        bool synchronous = false;
    };
    using CgcpBrokerServer::CgcpBrokerServer;

    unsigned int receiveCgcpMakePublic(const char*, const char* portName, MemoryHolder* payload,
                                       std::uint32_t current, std::uint32_t& newId) override
    {
        hooks.push_back({CgcpBroker::EvtTyp_ToStation_MakePublic, {current}, {portName}, remaining(payload)});
        // A fixed id that the decoding test looks for again in the return payload of MakePublic.
        newId = 7;
        return EvtRes_Success;
    }
    void receiveCgcpMakeLocal(std::uint32_t id) override
    {
        hooks.push_back({CgcpBroker::EvtTyp_ToStation_MakeLocal, {id}, {}, {}});
    }
    void receiveCgcpDisconnectRegisteredCarrier(std::uint32_t server, std::uint32_t client,
                                                MemoryHolder* payload) override
    {
        hooks.push_back({CgcpBroker::EvtTyp_ToStation_DisconnectRegisteredCarrier,
                         {server, client},
                         {},
                         remaining(payload)});
    }
    void receiveCgcpConnection(const char*, const char* clientName, const char* serverName,
                               MemoryHolder* payload, std::uint32_t client) override
    {
        hooks.push_back(
            {CgcpBroker::EvtTyp_ToStation_Connect, {client}, {clientName, serverName}, remaining(payload)});
    }
    void receiveCgcpDisconnection(std::uint32_t client, std::uint32_t server, MemoryHolder* payload) override
    {
        hooks.push_back({CgcpBroker::EvtTyp_ToStation_Disconnect, {client, server}, {}, remaining(payload)});
    }
    void receiveCgcpRegisterCarrierReturn(const char*, std::uint32_t server, std::uint32_t client,
                                          unsigned int result, MemoryHolder* payload) override
    {
        hooks.push_back({CgcpBroker::EvtTyp_ToStation_RegisterCarrierReturn,
                         {server, client, result},
                         {},
                         remaining(payload)});
    }
    void receiveCgcpEvent(std::uint32_t source, std::uint32_t destination, unsigned int type,
                          MemoryHolder* payload, unsigned int behave, bool synchronous) override
    {
        hooks.push_back({CgcpBroker::EvtTyp_ToStation_Event,
                         {source, destination, type, behave},
                         {},
                         remaining(payload),
                         synchronous});
    }
    void receiveCgcpEventSyncReturn(std::uint32_t destination, std::uint32_t source, unsigned int result,
                                    MemoryHolder* payload) override
    {
        hooks.push_back({CgcpBroker::EvtTyp_ToStation_EventSyncReturn,
                         {destination, source, result},
                         {},
                         remaining(payload)});
    }

    std::vector<Hook> hooks;
};

} // namespace

// One row of the decoding table: the message to feed in and what should come out. The synchronous
// flag decides whether receiveMain gets an answer holder, and when hooked is false the words,
// names and from fields are not compared.
struct DecodeCase
{
    const char* name;
    unsigned int type;
    std::vector<unsigned char> payload;
    bool synchronous;
    unsigned int answer;
    bool hooked;
    std::vector<std::uint32_t> words;
    std::vector<std::string> names;
    std::vector<unsigned char> from; // where the hook finds the payload
};

// Joins the fixture's environment setup with the row supplied by GetParam().
class StationDecoding : public CgcpCarrierTest, public ::testing::WithParamInterface<DecodeCase>
{
};

TEST_P(StationDecoding, EachMessageReachesItsHookPositioned)
{
    const DecodeCase& row = GetParam();
    EventPortManager manager(ThreadOnly);
    // The test thread calls the station directly instead of running a dispatch thread, so it holds
    // the manager's mutex itself. The lock is declared before the station and therefore outlives
    // it.
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingStation station(&manager);
    MemoryHolder payload(64);
    if (!row.payload.empty())
        payload.writeRawBytes(row.payload.data(), static_cast<unsigned int>(row.payload.size()));
    // Sets the read position to the first byte behind the header, where decoding is to begin.
    payload.seek(MemoryHolder::HeaderSize, 0);
    MemoryHolder answer(64);
    // A null answer holder marks the message as asynchronous.
    EXPECT_EQ(station.receiveMain("broker-0", row.type, &payload, row.synchronous ? &answer : nullptr),
              row.answer);
    // An ASSERT rather than an EXPECT, because hooks[0] is read below and would not exist if the
    // call had not arrived.
    ASSERT_EQ(station.hooks.size(), row.hooked ? 1u : 0u);
    if (!row.hooked)
        return;
    const RecordingStation::Hook& hook = station.hooks[0];
    EXPECT_EQ(hook.type, row.type);
    EXPECT_EQ(hook.words, row.words);
    EXPECT_EQ(hook.names, row.names);
    EXPECT_EQ(hook.from, row.from);
    // MakePublic and Connect rows are synchronous as well, but their hooks are not told, so the
    // flag is expected for events alone.
    EXPECT_EQ(hook.synchronous, row.synchronous && row.type == CgcpBroker::EvtTyp_ToStation_Event);
    if (row.type == CgcpBroker::EvtTyp_ToStation_MakePublic)
    {
        // The new identifier and the hook's result go back in the return payload.
        std::uint32_t id = 0;
        std::uint32_t result = 0;
        answer.seek(MemoryHolder::HeaderSize, 0);
        ASSERT_TRUE(answer.readU32(id) && answer.readU32(result));
        EXPECT_EQ(id, 7u);
        EXPECT_EQ(result, EvtRes_Success);
    }
}

using CarrierTest::Bytes;
// Types are plain numbers here while the hooks record the CgcpBroker constants, so a changed
// constant makes its row fail. In the DisconnectRegisteredCarrier row the words 7 and 8 are
// consumed as ids and only 0xBB is left for the hook. Connect and the synchronous event answer
// EvtRes_DiscardReturn, as their reply is sent separately later. The truncated connect ends after
// its first name and must reach no hook.
INSTANTIATE_TEST_SUITE_P(
    Messages, StationDecoding,
    ::testing::Values(
        DecodeCase{"MakePublic",
                   0,
                   Bytes().text("Srv").u32(0).u32(0xAA).data,
                   true,
                   EvtRes_Success,
                   true,
                   {0},
                   {"Srv"},
                   Bytes().u32(0xAA).data},
        DecodeCase{"MakeLocal", 1, Bytes().u32(7).data, false, EvtRes_Success, true, {7}, {}, {}},
        DecodeCase{"DisconnectRegisteredCarrier",
                   2,
                   Bytes().u32(7).u32(8).u32(0xBB).data,
                   false,
                   EvtRes_Success,
                   true,
                   {7, 8},
                   {},
                   Bytes().u32(0xBB).data},
        DecodeCase{"Connect",
                   10,
                   Bytes().text("cli").text("Srv").u32(9).u32(0xCC).data,
                   true,
                   EvtRes_DiscardReturn,
                   true,
                   {9},
                   {"cli", "Srv"},
                   Bytes().u32(0xCC).data},
        DecodeCase{"Disconnect",
                   11,
                   Bytes().u32(9).u32(7).u32(0xDD).data,
                   false,
                   EvtRes_Success,
                   true,
                   {9, 7},
                   {},
                   Bytes().u32(0xDD).data},
        DecodeCase{"RegisterCarrierReturn",
                   21,
                   Bytes().u32(7).u32(9).u32(0x00100001).u32(0xEE).data,
                   false,
                   EvtRes_Success,
                   true,
                   {7, 9, 0x00100001},
                   {},
                   Bytes().u32(7).u32(9).u32(0x00100001).u32(0xEE).data},
        DecodeCase{"EventAsync",
                   30,
                   Bytes().u32(1).u32(2).u32(77).u32(16).u32(0xFF).data,
                   false,
                   EvtRes_Success,
                   true,
                   {1, 2, 77, 16},
                   {},
                   Bytes().u32(0xFF).data},
        DecodeCase{"EventSync",
                   30,
                   Bytes().u32(1).u32(2).u32(77).u32(0).u32(0xFF).data,
                   true,
                   EvtRes_DiscardReturn,
                   true,
                   {1, 2, 77, 0},
                   {},
                   Bytes().u32(0xFF).data},
        DecodeCase{"EventSyncReturn",
                   33,
                   Bytes().u32(2).u32(1).u32(0x00100001).u32(42).data,
                   false,
                   EvtRes_Success,
                   true,
                   {2, 1, 0x00100001},
                   {},
                   Bytes().u32(42).data},
        DecodeCase{"UnknownType", 99, Bytes().u32(1).data, false, EvtRes_DoNothing, false, {}, {}, {}},
        DecodeCase{
            "TruncatedConnect", 10, Bytes().text("cli").data, true, EvtRes_DoNothing, false, {}, {}, {}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST_F(CgcpCarrierTest, WithoutStationTheBrokerReachesNothing)
{
    // Capturing has to start before the manager is built, because its broker port tries to reach
    // the station during construction and reports the failure then.
    testing::internal::CaptureStderr();
    EventPortManager manager(ConBehave_UseCgcp);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("EventPort::connect:: can't get a server from [] to [Port_Cgcps]."),
              std::string::npos);
    // With ConBehave_UseCgcp the broker is the sole carrier manager, so the failures below cannot
    // be hidden by another carrier. It also makes the cast on the next lines match the object
    // behind it.
    ASSERT_EQ(manager.getCarrierManagerSum(), 1u);
    auto* broker = static_cast<CgcpCarrierManager*>(manager.getCarrierManager(CarrierKind_Cgcp));
    ASSERT_NE(broker, nullptr);

    struct Row
    {
        const char* name;
        unsigned int behave;
        bool reachable;
    };
    // The station's own name is refused, and so is any name when the broker is disabled by flag.
    // Other names are accepted although no station is there: the check looks at name and
    // behaviour, and the missing station shows only in the real calls below.
    for (const Row& row :
         {Row{"Port_Cgcps", ConBehave_Void, false}, Row{"AnyOtherName", ConBehave_Void, true},
          Row{"AnyOtherName", ConBehave_DisableCgcp, false}})
        EXPECT_EQ(broker->canConnectCarrier(row.name, row.behave), row.reachable) << row.name;

    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingPort port(&manager);
    // Keeps the expected error output of the two failing calls out of the test log; the text
    // itself is not checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(port.makePublic("BrAlone"), EvtRes_DoNothing);
    EXPECT_EQ(port.connect("Elsewhere", "br-cli", nullptr, nullptr, ConBehave_Void), EvtRes_DoNothing);
    testing::internal::GetCapturedStderr();
}

// The base class station answers a make-public without giving an identifier. The server's
// makePublic then reports EvtRes_DoNothing, yet its broker carrier exists and holds the void id.
TEST_F(CgcpCarrierTest, StationOfTheBaseClassGivesNoIdentifier)
{
    DispatchThread station(ThreadOnly);
    std::unique_ptr<CgcpBrokerServer> stationPort;
    // The station's name has to be public before the next manager is built, since that manager's
    // broker port connects to it while being constructed.
    ASSERT_EQ(station.run(
                  [&]
                  {
                      stationPort = std::make_unique<CgcpBrokerServer>(station.manager.get());
                      return stationPort->makePublic(CgcpBroker::CgcpStationName);
                  }),
              EvtRes_Success);
    station.start();
    DispatchThread one(ThreadAndBroker);
    one.start();
    std::unique_ptr<RecordingPort> server;
    EXPECT_EQ(one.run(
                  [&]
                  {
                      server = std::make_unique<RecordingPort>(one.manager.get());
                      return server->makePublic("BrBase");
                  }),
              EvtRes_DoNothing);
    EXPECT_EQ(one.run(
                  [&]
                  {
                      for (Carrier* carrier : server->getCarriers())
                          if (carrier->getCarrierKind() == CarrierKind_Cgcp)
                              return static_cast<CgcpCarrier*>(carrier)->getId();
                      // Returned when the server has no broker carrier at all. The type is spelled
                      // out because both returns of the lambda must deduce the same one.
                      return std::uint32_t{0xFFFFFFFF};
                  }),
              CgcpBroker::CarrierId_Void);
    // The server goes away on its own thread while that still runs, and the station port last,
    // after its client manager has stopped.
    one.run([&] { server.reset(); });
    one.stop();
    station.run([&] { stationPort.reset(); });
}

// Follows one server and two clients through publishing, connecting, a synchronous event, a
// client's leave and return, and the server's withdrawal, comparing what the ports see with what
// the station logged.
TEST_F(CgcpCarrierTest, StationRoutesBetweenManagersAndDecodesEveryMessage)
{
    DispatchThread station(ThreadOnly);
    std::unique_ptr<TestStation> stationPort;
    ASSERT_EQ(station.run(
                  [&]
                  {
                      stationPort = std::make_unique<TestStation>(station.manager.get());
                      return stationPort->makePublic(CgcpBroker::CgcpStationName);
                  }),
              EvtRes_Success);
    station.start();

    DispatchThread one(ThreadAndBroker);
    // Each manager numbers the client names it makes up from 0; the second broker port must not take
    // the first one's name, so the second manager makes one name up before it gets its broker.
    DispatchThread two(ThreadOnly);
    {
        RecordingPort spare(two.manager.get());
        // The null client name makes the manager invent one, which uses up its number 0 even
        // though the connect itself fails.
        EXPECT_EQ(two.manager->createClientCarrier(&spare, "NoSuchServer", nullptr, ConBehave_Void), nullptr);
    }
    two.manager->addCarrierManager(new CgcpCarrierManager(two.manager.get()));
    one.start();
    two.start();
    // Both broker ports must be known to the station before anything is routed, as messages are
    // delivered by their client index.
    ASSERT_TRUE(station.waitFor([&] { return stationPort->getClientPortsSum() == 2; }));

    std::unique_ptr<EchoPort> server;
    std::unique_ptr<RecordingPort> client, second;
    ASSERT_EQ(one.run(
                  [&]
                  {
                      server = std::make_unique<EchoPort>(one.manager.get());
                      return server->makePublic("BrSrv");
                  }),
              EvtRes_Success);
    // Both managers live in one process, so the broker is asked for explicitly; the carrier kinds
    // checked next confirm that the connection did not take the inter-thread way.
    ASSERT_EQ(two.run(
                  [&]
                  {
                      client = std::make_unique<RecordingPort>(two.manager.get());
                      return client->connect("BrSrv", "br-cli", nullptr, nullptr, ConBehave_UseCgcp);
                  }),
              EvtRes_Success);
    EXPECT_EQ(two.run([&] { return client->carrierKinds; }), std::vector<_CarrierKind>{CarrierKind_Cgcp});
    EXPECT_EQ(one.run([&] { return server->connections; }), std::vector<std::string>{"br-cli"});

    // The echo port answers with the received number plus one: 41 goes out as an event and 42
    // comes back as its synchronous return. Both values are looked up in the station's log further
    // down.
    MemoryHolder answer(64);
    EXPECT_EQ(two.run(
                  [&]
                  {
                      MemoryHolder payload = payloadOf(41);
                      return client->sendServerPort(7u, &payload, &answer, EvtBehave_Void);
                  }),
              EvtRes_Success);
    EXPECT_EQ(CarrierTest::firstWord(answer), 42u);
    EXPECT_EQ(one.run([&] { return server->received.at(0).sender; }), "br-cli");

    // The hooks see the reply of a register from its server id on, and a synchronous event's return
    // behind its result word.
    const std::vector<Message> log = station.run([&] { return stationPort->log; });
    // Finds the first message of a type, or null. The pointer stays valid because it refers to the
    // local copy of the log, not to the one the station keeps extending.
    const auto find = [&log](unsigned int type) -> const Message*
    {
        for (const Message& m : log)
            if (m.type == type)
                return &m;
        return nullptr;
    };
    const Message* registered = find(CgcpBroker::EvtTyp_ToStation_RegisterCarrierReturn);
    ASSERT_NE(registered, nullptr);
    ASSERT_EQ(registered->words.size(), 3u);
    EXPECT_EQ(registered->words[2], EvtRes_Success);
    // Three words of four bytes each, read below at offsets 0, 4 and 8: server id, client id and
    // result, repeating what the hook received as parameters.
    ASSERT_GE(registered->from.size(), 12u);
    EXPECT_EQ(CarrierTest::readLE(registered->from, 0, 4), registered->words[0]);
    EXPECT_EQ(CarrierTest::readLE(registered->from, 4, 4), registered->words[1]);
    EXPECT_EQ(CarrierTest::readLE(registered->from, 8, 4), EvtRes_Success);
    const Message* returned = find(CgcpBroker::EvtTyp_ToStation_EventSyncReturn);
    ASSERT_NE(returned, nullptr);
    EXPECT_EQ(returned->from, EvtTest::bytesOfU32(42));
    const Message* event = find(CgcpBroker::EvtTyp_ToStation_Event);
    ASSERT_NE(event, nullptr);
    // Words of an event are source, destination, type and behave, so index 2 is the type 7 given
    // to sendServerPort.
    EXPECT_EQ(event->words[2], 7u);
    EXPECT_EQ(event->from, EvtTest::bytesOfU32(41));

    // A client that leaves is announced to the server's port; it comes back for the withdrawal.
    ASSERT_EQ(two.run(
                  [&]
                  {
                      second = std::make_unique<RecordingPort>(two.manager.get());
                      return second->connect("BrSrv", "br-cli2", nullptr, nullptr, ConBehave_UseCgcp);
                  }),
              EvtRes_Success);
    EXPECT_EQ(two.run([&] { return second->disconnect("BrSrv", nullptr); }), EvtRes_Success);
    // The server's side hears of the leave through the station on another thread, possibly after
    // disconnect has returned, so the test waits instead of checking once.
    EXPECT_TRUE(one.waitFor([&] { return server->disconnections == std::vector<std::string>{"br-cli2"}; }));
    ASSERT_EQ(
        two.run([&] { return second->connect("BrSrv", "br-cli2", nullptr, nullptr, ConBehave_UseCgcp); }),
        EvtRes_Success);
    // Marks the end of the log so far, so that only messages caused by the withdrawal are
    // compared.
    const std::size_t before = station.run([&] { return stationPort->log.size(); });
    EXPECT_EQ(one.run([&] { return server->makeLocal(); }), EvtRes_Success);
    // Three messages are due: one disconnect for each of the two connected clients, then the
    // withdrawal of the name. They reach the station's thread on their own time, hence the wait.
    ASSERT_TRUE(station.waitFor([&] { return stationPort->log.size() >= before + 3; }));
    const std::vector<Message> after = station.run([&] { return stationPort->log; });
    std::vector<unsigned int> types;
    for (std::size_t i = before; i < after.size(); ++i)
        types.push_back(after[i].type);
    // The order matters as well as the number: the clients are released before the server's name
    // is withdrawn.
    EXPECT_EQ(types, (std::vector<unsigned int>{CgcpBroker::EvtTyp_ToStation_DisconnectRegisteredCarrier,
                                                CgcpBroker::EvtTyp_ToStation_DisconnectRegisteredCarrier,
                                                CgcpBroker::EvtTyp_ToStation_MakeLocal}));
    // Both clients hear of it through the station and lose their carriers.
    ASSERT_TRUE(
        two.waitFor([&] { return client->getServerPortsSum() == 0 && second->getServerPortsSum() == 0; }));
    EXPECT_EQ(two.run([&] { return client->droppedBy; }), std::vector<std::string>{"BrSrv"});

    // Tears down from the outside in: clients, server, the two managers' threads, and the station
    // port last, so that broker traffic caused by closing ports still finds its station.
    two.run(
        [&]
        {
            client.reset();
            second.reset();
        });
    one.run([&] { server.reset(); });
    two.stop();
    one.stop();
    station.run([&] { stationPort.reset(); });
}

} // namespace cgcp_carrier_test
