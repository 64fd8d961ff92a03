/*
 * Tests an event library in which ports publish a name, connect to each other, exchange events and
 * are torn down, all within the test process. A typical test builds a manager, registers a few
 * RecordingPort objects with it, publishes one as server, connects the others and then compares
 * what the ports recorded with what was sent. Environment variables steer the manager's settings,
 * so they are put in place before the manager is constructed. Later tests hold ports, which sends
 * events to a suspend stack in the manager until a resume delivers them. Diagnostics go to stderr,
 * and the tests capture that stream around the calls whose messages they count.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "EvtTestSupport.h"
#include "evtsrv/Carrier.h"
#include "evtsrv/DirectCarrier.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"

namespace event_port_test
{

using namespace EvtSrv;
using EvtTest::RecordingPort;
using EvtTest::ScopedEnv;

namespace
{

// A carrier kind that never reaches a server; counts how often it is asked.
class UnreachableCarrierManager : public CarrierManager
{
public:
    // The counter belongs to the test and is reached through a pointer, because the test hands
    // this object to the manager and keeps no pointer of its own to ask it later.
    UnreachableCarrierManager(EventPortManager* manager, int* asked) : CarrierManager(manager), m_asked(asked)
    {
    }
    Carrier* createCarrier(EventPort*, const char*) override { return nullptr; }
    // Each connect attempt is expected to ask exactly once, so the counter doubles as the number
    // of attempts. Answering false means no carrier is usable, and createCarrier has nothing to
    // return but null.
    bool canConnectCarrier(const char*, unsigned int) override
    {
        ++*m_asked;
        return false;
    }

private:
    int* m_asked;
};

// Rebuilds independently the prefix the manager should use for unnamed ports: host name, dash,
// process id, dash. On host "box" with process 42 the result is "box-42-"; if the host name can't
// be read, it is just "42-".
std::string expectedIdentity()
{
    char host[32];
    std::string identity;
    if (gethostname(host, sizeof host) == 0)
    {
        // POSIX does not promise a terminator when gethostname truncates a long name, so the last
        // byte is forced to zero before the buffer is read as a string.
        host[sizeof host - 1] = '\0';
        identity = std::string(host) + "-";
    }
    return identity + std::to_string(getpid()) + "-";
}

// Returns a holder with a single 32-bit value in it, so a receiver can read back exactly one
// readU32.
MemoryHolder payloadWith(std::uint32_t value)
{
    MemoryHolder holder(64);
    holder.writeU32(value);
    return holder;
}

// Fixture for the tests that need only a prepared environment. The environment is set in the
// constructor, before any test body runs, and env is a member, so it outlives every manager a body
// creates on its stack.
class EditorPorts : public ::testing::Test
{
protected:
    EditorPorts() { EvtTest::editorEnvironment(env); }
    ScopedEnv env;
};

} // namespace

// --- the manager and its settings ---

TEST_F(EditorPorts, EditorSwitchesLeaveOnlyTheDirectCarrierManager)
{
    EventPortManager manager(ConBehave_Default);
    EXPECT_EQ(manager.getCarrierManagerSum(), 1u);
    // A fatal check, because the next statement dereferences the first entry of the manager list.
    ASSERT_NE(manager.getCarrierManager(CarrierKind_Direct), nullptr);
    EXPECT_EQ(manager.beginCarrierManagerIterator()->carrierManager->getCarrierKind(), CarrierKind_Direct);
}

// Only the presence of the variable counts: even "0", which reads like "off", leaves the manager
// without the direct carrier manager.
TEST_F(EditorPorts, StopVariableActsByPresenceWhateverItsValue)
{
    env.set("EVTSRV_STOP_DIRECT", "0");
    EventPortManager manager(ConBehave_Default);
    EXPECT_EQ(manager.getCarrierManagerSum(), 0u);
}

// The direct carrier can also be switched off by the constructor argument. With the editor
// environment having removed the other kinds already, no carrier manager remains.
TEST_F(EditorPorts, BehaviourBitDisablesTheDirectCarrier)
{
    EventPortManager manager(ConBehave_DisableSameAddressArea | ConBehave_DisableCgcp);
    EXPECT_EQ(manager.getCarrierManagerSum(), 0u);
}

// Publishing and connecting differ when no carrier manager exists: makePublic still succeeds but
// creates no carrier, while connect fails. Both ports share one manager here, so being in the same
// process is not enough to connect.
TEST_F(EditorPorts, UseNothingPublishesWithoutCarrierAndCannotConnect)
{
    // A single attempt is enough for a connect that can't succeed, and it keeps the test from
    // going through the default ten.
    env.set("EVTSRV_CONNECT_RETRY_TIMES", "1");
    EventPortManager manager(ConBehave_UseNothing);
    EXPECT_EQ(manager.getCarrierManagerSum(), 0u);
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    EXPECT_EQ(server.makePublic("Srv"), EvtRes_Success);
    EXPECT_TRUE(server.getCarriers().empty());
    // The failed connect writes to stderr. The text is captured only to keep the test output
    // quiet, and the result is thrown away.
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_CanNotConnect);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(client.getCarriers().empty());
}

TEST_F(EditorPorts, DirectCarrierAloneInstallsNoSignalHandler)
{
    struct sigaction before
    {
    };
    // With a null new action, sigaction changes nothing and only reports the current handler, so
    // the test itself leaves the signal setup alone.
    sigaction(SIGUSR1, nullptr, &before);
    {
        EventPortManager manager(ConBehave_Default);
    }
    struct sigaction after
    {
    };
    sigaction(SIGUSR1, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// One row of the settings table: an environment variable, the text put in it, and the getter whose
// result must equal the expected number. The getter is a member pointer, so one test body can
// serve all settings.
struct SettingCase
{
    // Becomes the suffix of the generated test name, so it must be unique within the table and use
    // only characters GoogleTest accepts there.
    const char* name;
    const char* variable;
    const char* value; // null: unset
    int (EventPortManager::*getter)() const;
    int expected;
};

// Does not derive from EditorPorts because its test prepares the environment with different
// arguments from that fixture.
class ManagerSetting : public ::testing::TestWithParam<SettingCase>
{
};

TEST_P(ManagerSetting, IsReadLikeAtoi)
{
    const SettingCase& c = GetParam();
    ScopedEnv env;
    EvtTest::editorEnvironment(env, nullptr, nullptr);
    // Comes after the editor environment, so the value of the table row is the one in force when
    // the manager is built.
    env.set(c.variable, c.value);
    EventPortManager manager(ConBehave_Default);
    EXPECT_EQ((manager.*c.getter)(), c.expected);
}

// Unset variables give built-in defaults, while set ones follow atoi: leading digits count and the
// rest is ignored. "7ms" gives 7, "x3" gives 0, and an empty string gives 0 rather than the
// default 5000. Negative values come through the getter unchanged; any lower limit is applied
// where the value is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManagerSetting,
    ::testing::Values(SettingCase{"RetryTimesDefault", "EVTSRV_CONNECT_RETRY_TIMES", nullptr,
                                  &EventPortManager::getConnectRetryTimes, 10},
                      SettingCase{"RetryTimes3", "EVTSRV_CONNECT_RETRY_TIMES", "3",
                                  &EventPortManager::getConnectRetryTimes, 3},
                      SettingCase{"RetryTimesX3", "EVTSRV_CONNECT_RETRY_TIMES", "x3",
                                  &EventPortManager::getConnectRetryTimes, 0},
                      SettingCase{"RetryTimesNegative", "EVTSRV_CONNECT_RETRY_TIMES", "-2",
                                  &EventPortManager::getConnectRetryTimes, -2},
                      SettingCase{"RetryTimesTrailing", "EVTSRV_CONNECT_RETRY_TIMES", "7ms",
                                  &EventPortManager::getConnectRetryTimes, 7},
                      SettingCase{"SleepDefault", "EVTSRV_CONNECT_RETRY_SLEEP_TIME", nullptr,
                                  &EventPortManager::getConnectRetrySleepTime, 100},
                      SettingCase{"Sleep25", "EVTSRV_CONNECT_RETRY_SLEEP_TIME", "25",
                                  &EventPortManager::getConnectRetrySleepTime, 25},
                      SettingCase{"SyncRetryDefault", "EVTSRV_SEND_SYNC_RETRY_TIMES", nullptr,
                                  &EventPortManager::getSendSyncRetryTimes, 10},
                      SettingCase{"SyncRetry4", "EVTSRV_SEND_SYNC_RETRY_TIMES", "4",
                                  &EventPortManager::getSendSyncRetryTimes, 4},
                      SettingCase{"TimeOutDefault", "EVTSRV_SYNC_TIME_OUT_TIME", nullptr,
                                  &EventPortManager::getSyncTimeOutTime, 1000},
                      SettingCase{"TimeOutNegative", "EVTSRV_SYNC_TIME_OUT_TIME", "-1",
                                  &EventPortManager::getSyncTimeOutTime, -1},
                      SettingCase{"DispatchDefault", "EVTSRV_DISPATCH_EVENT_COUNT", nullptr,
                                  &EventPortManager::getDispatchEventCount, 5000},
                      SettingCase{"DispatchEmpty", "EVTSRV_DISPATCH_EVENT_COUNT", "",
                                  &EventPortManager::getDispatchEventCount, 0}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return info.param.name; });

// --- connecting ---

TEST_F(EditorPorts, ConnectToUnpublishedNameRetriesThenReports)
{
    // Pairs a retry setting with the number of attempts it should cause. "3" gives three, but
    // "x3", read as 0, and "-1" both still give one, so connect tries at least once whatever the
    // setting says.
    struct Case
    {
        const char* retryTimes;
        int expectedAttempts;
    };
    for (const Case& c : {Case{"3", 3}, Case{"x3", 1}, Case{"-1", 1}})
    {
        SCOPED_TRACE(c.retryTimes);
        // Set anew in each round, before that round's manager is constructed, so each manager sees
        // its own retry count.
        env.set("EVTSRV_CONNECT_RETRY_TIMES", c.retryTimes);
        // ConBehave_UseNothing starts the manager without carrier managers of its own, so the
        // counting one added below is the only one connect can ask.
        EventPortManager manager(ConBehave_UseNothing);
        int asked = 0;
        manager.addCarrierManager(new UnreachableCarrierManager(&manager, &asked));
        RecordingPort client(&manager);
        testing::internal::CaptureStderr();
        EXPECT_EQ(client.connect("Nobody", "client", nullptr, nullptr, ConBehave_Void), EvtRes_CanNotConnect);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(asked, c.expectedAttempts);
        // The message reports the whole connect, not a single attempt: it appears once even in the
        // round with three attempts.
        EXPECT_EQ(EvtTest::countOccurrences(
                      errors, "EventPort::connect:: can't get a server from [client] to [Nobody].\n"),
                  1);
        EXPECT_TRUE(client.getCarriers().empty());
    }
}

// A server that refuses is asked again like one that can't be found: with two retries its handler
// runs twice. Afterwards neither side may keep a trace of the failed connection.
TEST_F(EditorPorts, RefusedConnectionLeavesServerWithoutClient)
{
    env.set("EVTSRV_CONNECT_RETRY_TIMES", "2");
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    // Set after makePublic and before connect, so the name is found and only the server's answer
    // makes the connect fail.
    server.connectionAnswer = EvtRes_DenyConnect;

    testing::internal::CaptureStderr();
    EXPECT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_DenyConnect);
    const std::string errors = testing::internal::GetCapturedStderr();

    // Two recorded calls for one connect, one for each attempt allowed by the setting above.
    EXPECT_EQ(server.connections.size(), 2u);
    EXPECT_EQ(server.getClientPortsSum(), 0u);
    EXPECT_EQ(client.getServerPortsSum(), 0u);
    EXPECT_TRUE(client.getCarriers().empty());
    // The downcast relies on the manager returning its direct carrier manager for this kind; the
    // registry size is not available through the base class pointer.
    auto* direct = static_cast<DirectCarrierManager*>(manager.getCarrierManager(CarrierKind_Direct));
    EXPECT_EQ(direct->getRegistrySize(), 1u); // the server's carrier only
    // Result codes are handled as unsigned int, but the message prints the code as a signed
    // decimal, hence the negative number. Despite two refusals the message appears once.
    EXPECT_EQ(EvtTest::countOccurrences(
                  errors, "EventPort::connect:: can't connect to [Srv] - DenyConnect(-2146435061).\n"),
              1);
}

// The second connect is turned away before the server's handler runs: the handler count stays at
// 1, and the existing connection is left as it was.
TEST_F(EditorPorts, SecondConnectToSameServerIsRefusedWithOneMessage)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_AlreadyConnected);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EvtTest::countOccurrences(errors, "EventPort::connect:: already connected to [Srv].\n"), 1);
    EXPECT_EQ(server.getClientPortsSum(), 1u);
    EXPECT_EQ(server.connections.size(), 1u);
}

// A client that connects with a null name gets the manager's identity plus a running number. The
// counter starts at 0 and belongs to the manager, not the port, so the two clients become "...0"
// and "...1".
TEST_F(EditorPorts, UnnamedClientsAreNamedAfterHostProcessAndCounter)
{
    EventPortManager manager;
    EXPECT_EQ(manager.getIdentity(), expectedIdentity());
    RecordingPort server(&manager);
    RecordingPort first(&manager);
    RecordingPort second(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(first.connect("Srv", nullptr, nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    ASSERT_EQ(second.connect("Srv", nullptr, nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    EXPECT_EQ(server.connections,
              (std::vector<std::string>{expectedIdentity() + "0", expectedIdentity() + "1"}));
    EXPECT_STREQ(server.getClientPortName(1), (expectedIdentity() + "1").c_str());
}

// Checks a plain connection from both ends: handler calls, counts, names and indexes. The lookups
// for unknown entries matter to callers: a missing name gives EvtPortIndex_Max, and an index past
// the end gives an empty string, not null.
TEST_F(EditorPorts, ConnectRunsServerHandlerAndBothSidesCountIt)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    EXPECT_EQ(server.connections, std::vector<std::string>{"cli"});
    // The client is told which kind of carrier the connection ended up using.
    EXPECT_EQ(client.carrierKinds, std::vector<_CarrierKind>{CarrierKind_Direct});
    EXPECT_EQ(server.getClientPortsSum(), 1u);
    EXPECT_EQ(client.getServerPortsSum(), 1u);
    EXPECT_STREQ(server.getClientPortName(0), "cli");
    EXPECT_STREQ(client.getServerPortName(0u), "Srv");
    EXPECT_EQ(server.getClientPortIndex("cli"), 0u);
    EXPECT_EQ(client.getServerPortIndex("Srv"), 0u);
    EXPECT_EQ(server.getClientPortIndex("other"), EvtPortIndex_Max);
    EXPECT_EQ(client.getServerPortIndex("other"), EvtPortIndex_Max);
    EXPECT_STREQ(server.getClientPortName(1), "");
    EXPECT_STREQ(client.getServerPortName(1u), "");
    EXPECT_EQ(manager.getServerOrClientPort("Srv"), &server);
    // the server carrier names no server
    EXPECT_STREQ(server.getCarriers().front()->getConnectedCarrierName(), "");
}

TEST_F(EditorPorts, ConnectionPayloadAndAnswerTravel)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    // A server that answers the connect itself, by overriding the connection handler: it reads a
    // number from the client's payload and returns it plus one. The client sends 41 and must find
    // 42 in its reply holder.
    struct Answering : RecordingPort
    {
        using RecordingPort::RecordingPort;
        unsigned int receiveConnection(const char*, MemoryHolder* payload, MemoryHolder* answer) override
        {
            std::uint32_t request = 0;
            // A payload too short for one number makes readU32 return false, and the connection is
            // then refused instead of being answered with a made-up value.
            if (!payload->readU32(request))
                return EvtRes_DenyConnect;
            // Cleared first so that the answer holds only the new number, and only after the
            // request has been read.
            answer->clear();
            answer->writeU32(request + 1);
            return EvtRes_Success;
        }
    } answering(&manager);
    ASSERT_EQ(answering.makePublic("Ans"), EvtRes_Success);
    MemoryHolder request = payloadWith(41);
    MemoryHolder reply(16);
    ASSERT_EQ(client.connect("Ans", "cli", &request, &reply, ConBehave_Void), EvtRes_Success);
    std::uint32_t value = 0;
    ASSERT_TRUE(reply.readU32(value));
    EXPECT_EQ(value, 42u);
}

// An empty name is rejected, and so is a null one while the port has no default name. Once
// defaultServerName is set, a null name falls back to it. A rejected publish leaves no carrier
// behind.
TEST_F(EditorPorts, PublishingNeedsAName)
{
    EventPortManager manager;
    RecordingPort port(&manager);
    EXPECT_EQ(port.makePublic(""), EvtRes_InvalidName);
    EXPECT_EQ(port.makePublic(nullptr), EvtRes_InvalidName);
    EXPECT_TRUE(port.getCarriers().empty());
    port.defaultServerName = "Dflt";
    EXPECT_EQ(port.makePublic(nullptr), EvtRes_Success);
    EXPECT_EQ(manager.getServerOrClientPort("Dflt"), &port);
}

// --- sending ---

TEST_F(EditorPorts, SynchronousRoundTripBringsBackAnswerAndResult)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    // The handler multiplies the payload by the event type, so the answer proves that both
    // arrived: 7 times 5 is 35. It reads before it clears the answer.
    server.onReceive = [](const char*, unsigned int type, MemoryHolder* payload, MemoryHolder* answer)
    {
        std::uint32_t value = 0;
        if (!payload->readU32(value))
            return EvtRes_UnknownError;
        answer->clear();
        answer->writeU32(value * type);
        return EvtRes_DoNothing; // any code of the receiver goes back unchanged
    };
    MemoryHolder payload = payloadWith(7);
    MemoryHolder reply(16);
    // Passing an answer holder is what makes the send synchronous. The first argument is the
    // server index and the second the event type.
    EXPECT_EQ(client.sendServerPort(0, 5, &payload, &reply, EvtBehave_Void), EvtRes_DoNothing);
    // The holder contains one 32-bit value and the offset is 32, so offsets are counted in bits,
    // not bytes.
    EXPECT_EQ(reply.getOffset(), 32u);
    std::uint32_t value = 0;
    ASSERT_TRUE(reply.readU32(value));
    EXPECT_EQ(value, 35u);
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(server.received[0].sender, "cli");
    EXPECT_EQ(server.received[0].type, 5u);
    EXPECT_EQ(server.received[0].payload, EvtTest::bytesOfU32(7));
    EXPECT_TRUE(server.received[0].synchronous);
}

// A caller may pass one holder both as payload and as answer. The request must still be readable
// when the handler runs, and the reply must replace it afterwards: 1 goes out and 101 comes back.
TEST_F(EditorPorts, SameHolderAsPayloadAndAnswer)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    server.onReceive = [](const char*, unsigned int, MemoryHolder* payload, MemoryHolder* answer)
    {
        // Reads the request before clearing the answer. The order matters if both pointers lead to
        // the same storage.
        std::uint32_t value = 0;
        if (!payload->readU32(value))
            return EvtRes_UnknownError;
        answer->clear();
        answer->writeU32(value + 100);
        return EvtRes_Success;
    };
    MemoryHolder holder = payloadWith(1);
    // This is the form without an index, so 4 is the event type and the event goes to all servers
    // of the client, here just one.
    ASSERT_EQ(client.sendServerPort(4u, &holder, &holder, EvtBehave_Void), EvtRes_Success);
    std::uint32_t value = 0;
    ASSERT_TRUE(holder.readU32(value));
    EXPECT_EQ(value, 101u);
}

// Covers the direction from server to client. The clients see the server's published name as the
// sender, and a null payload arrives as an empty one.
TEST_F(EditorPorts, ServerSendsToClientsWithItsName)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort a(&manager);
    RecordingPort b(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(a.connect("Srv", "a", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    ASSERT_EQ(b.connect("Srv", "b", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    MemoryHolder payload = payloadWith(3);
    // Four arguments address all clients, with 8 as the event type.
    EXPECT_EQ(server.sendClientPort(8, &payload, nullptr, EvtBehave_Void), EvtRes_Success);
    ASSERT_EQ(a.received.size(), 1u);
    ASSERT_EQ(b.received.size(), 1u);
    EXPECT_EQ(a.received[0].sender, "Srv");
    EXPECT_EQ(b.received[0].payload, EvtTest::bytesOfU32(3));
    EXPECT_FALSE(b.received[0].synchronous);
    // Five arguments address a single client. Indexes follow the order of connecting, so 1 is the
    // port named "b", which now has two events while the first client is left out.
    EXPECT_EQ(server.sendClientPort(1, 9, nullptr, nullptr, EvtBehave_Void), EvtRes_Success);
    ASSERT_EQ(b.received.size(), 2u);
    EXPECT_EQ(b.received[1].type, 9u);
    EXPECT_TRUE(b.received[1].payload.empty());
}

// One failing receiver does not stop a broadcast. The first client fails and the second succeeds,
// yet the failure is returned: a later success does not overwrite it.
TEST_F(EditorPorts, BroadcastToClientsKeepsTheLastFailure)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort a(&manager);
    RecordingPort b(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(a.connect("Srv", "a", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    ASSERT_EQ(b.connect("Srv", "b", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    a.answer = EvtRes_UnknownError;
    EXPECT_EQ(server.sendClientPort(1, nullptr, nullptr, EvtBehave_Void), EvtRes_UnknownError);
    EXPECT_EQ(b.received.size(), 1u);
}

// Index and empty-target rules: server "Srv" with one client "cli", and a port with no carriers.
class SendRules : public ::testing::Test
{
public:
    // The ports and the manager are built in the constructor body, because the environment must be
    // prepared first. Non-fatal checks are used since GoogleTest's fatal ones can't be used in a
    // constructor.
    SendRules()
    {
        EvtTest::editorEnvironment(env);
        manager = std::make_unique<EventPortManager>();
        server = std::make_unique<RecordingPort>(manager.get());
        client = std::make_unique<RecordingPort>(manager.get());
        lone = std::make_unique<RecordingPort>(manager.get());
        EXPECT_EQ(server->makePublic("Srv"), EvtRes_Success);
        EXPECT_EQ(client->connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    }
    ScopedEnv env;
    std::unique_ptr<EventPortManager> manager;
    // Declared after the manager, so they are destroyed before it, in reverse order of
    // declaration. The environment is declared first and goes last.
    std::unique_ptr<RecordingPort> server, client, lone;
};

// One row of the rule table: a send to perform on the fixture and the code it must return. The
// callable receives the fixture, so it can choose the sending port and the overload.
struct SendRuleCase
{
    const char* name;
    std::function<unsigned int(SendRules&)> send;
    unsigned int expected;
};

// Adds the parameter to the existing fixture, so each row runs against newly built ports.
class SendRule : public SendRules, public ::testing::WithParamInterface<SendRuleCase>
{
};

TEST_P(SendRule, AnswersTheRuleCode)
{
    EXPECT_EQ(GetParam().send(*this), GetParam().expected);
}

// Calls with two leading numbers address one index, those with a single number address everybody.
// There is one connection, so index 0 is valid and 1 is already past the end. Having no target is
// treated differently by direction: sending to all servers without any gives EvtRes_DoNothing,
// sending to all clients without any gives EvtRes_Success. A late answer is likewise
// EvtRes_DoNothing over the direct carrier, but its index is still checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendRule,
    ::testing::Values(
        SendRuleCase{"ServerIndexPastEnd",
                     [](SendRules& f) { return f.client->sendServerPort(1, 1, nullptr, nullptr, 0); },
                     EvtRes_OutOfIndex},
        SendRuleCase{"ServerIndexZero",
                     [](SendRules& f) { return f.client->sendServerPort(0, 1, nullptr, nullptr, 0); },
                     EvtRes_Success},
        SendRuleCase{"AllServersOfAServerOnlyPort",
                     [](SendRules& f) { return f.server->sendServerPort(1, nullptr, nullptr, 0u); },
                     EvtRes_DoNothing},
        SendRuleCase{"AllServersOfALonePort",
                     [](SendRules& f) { return f.lone->sendServerPort(1, nullptr, nullptr, 0u); },
                     EvtRes_DoNothing},
        SendRuleCase{"AllServers",
                     [](SendRules& f) { return f.client->sendServerPort(1, nullptr, nullptr, 0u); },
                     EvtRes_Success},
        SendRuleCase{"AllClientsOfALonePort",
                     [](SendRules& f) { return f.lone->sendClientPort(1, nullptr, nullptr, 0u); },
                     EvtRes_Success},
        SendRuleCase{"ClientIndexOfALonePort",
                     [](SendRules& f) { return f.lone->sendClientPort(0, 1, nullptr, nullptr, 0); },
                     EvtRes_OutOfIndex},
        SendRuleCase{"ClientIndexPastEnd",
                     [](SendRules& f) { return f.server->sendClientPort(1, 1, nullptr, nullptr, 0); },
                     EvtRes_OutOfIndex},
        SendRuleCase{"ClientIndexZero",
                     [](SendRules& f) { return f.server->sendClientPort(0, 1, nullptr, nullptr, 0); },
                     EvtRes_Success},
        SendRuleCase{"LateAnswerOverDirectCarrier",
                     [](SendRules& f) { return f.server->sendClientPortReturn(0, 1, nullptr); },
                     EvtRes_DoNothing},
        SendRuleCase{"LateAnswerPastEnd",
                     [](SendRules& f) { return f.server->sendClientPortReturn(1, 1, nullptr); },
                     EvtRes_OutOfIndex}),
    [](const ::testing::TestParamInfo<SendRuleCase>& info) { return info.param.name; });

// --- held ports ---

TEST_F(EditorPorts, AsynchronousSendToHeldPortIsDeliveredAtResumeWithOriginalPayload)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);

    // Holds the other ports of the manager but not the caller, which is why the two hold counts
    // differ.
    client.suspendOther();
    EXPECT_EQ(server.getHoldCount(), 1u);
    EXPECT_EQ(client.getHoldCount(), 0u);
    MemoryHolder payload = payloadWith(0x11111111);
    // Success here means accepted, not delivered: the receiver has seen nothing yet, and the event
    // waits on the manager's stack.
    EXPECT_EQ(client.sendServerPort(0, 9, &payload, nullptr, EvtBehave_Void), EvtRes_Success);
    EXPECT_TRUE(server.received.empty());
    EXPECT_EQ(manager.getSuspendStackSize(), 1u);

    // The sender reuses its holder; the held event keeps what was sent.
    payload.clear();
    payload.writeU32(0x22222222);

    // Releases the held server and runs the stack in one step. The delivered payload must be the
    // first value, which requires the send to have taken its own copy.
    client.resume();
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(server.received[0].sender, "cli");
    EXPECT_EQ(server.received[0].type, 9u);
    EXPECT_EQ(server.received[0].payload, EvtTest::bytesOfU32(0x11111111));
    EXPECT_FALSE(server.received[0].synchronous);
    EXPECT_EQ(manager.getSuspendStackSize(), 0u);
}

// A synchronous send can't be stacked, since its caller waits for an answer. It is offered again
// up to the configured count, 4 calls here, and then fails with EvtRes_Retry, leaving nothing on
// the stack. The second half checks the opposite direction.
TEST_F(EditorPorts, SynchronousSendToHeldPortFailsAfterItsRetries)
{
    env.set("EVTSRV_SEND_SYNC_RETRY_TIMES", "4");
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    server.holdReceive();
    MemoryHolder payload = payloadWith(1);
    MemoryHolder reply(16);
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.sendServerPort(0, 3, &payload, &reply, EvtBehave_Void), EvtRes_Retry);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(server.receiveCalls, 4);
    EXPECT_TRUE(server.received.empty());
    EXPECT_EQ(manager.getSuspendStackSize(), 0u);
    EXPECT_EQ(EvtTest::countOccurrences(
                  errors, "EventPort::sendServerPort:: can't send a synchronous event to [Srv].\n"),
              1);

    testing::internal::CaptureStderr();
    // Succeeds although the server is still held: a hold blocks what a port receives, not what it
    // sends.
    EXPECT_EQ(server.sendClientPort(0, 3, &payload, &reply, EvtBehave_Void), EvtRes_Success);
    client.holdReceive();
    EXPECT_EQ(server.sendClientPort(0, 3, &payload, &reply, EvtBehave_Void), EvtRes_Retry);
    const std::string clientErrors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EvtTest::countOccurrences(
                  clientErrors, "EventPort::sendClientPort:: can't send a synchronous event to [cli].\n"),
              1);
}

TEST_F(EditorPorts, HeldPortObeysSendBehaviour)
{
    // One row describes a send to a held port: its behaviour flags, whether it wants an answer,
    // the expected code, and whether the event is delivered, stacked or neither.
    struct Case
    {
        const char* name;
        unsigned int behave;
        bool synchronous;
        unsigned int expected;
        bool delivered;
        std::size_t stacked;
    };
    // Without flags an asynchronous event is stacked. Discarding returns at once with
    // EvtRes_Discard, even for a synchronous send that would otherwise be retried. Bypassing
    // delivers despite the hold. With both flags set, discarding wins.
    const Case cases[] = {
        {"Asynchronous", EvtBehave_Void, false, EvtRes_Success, false, 1},
        {"DiscardSuspend", EvtBehave_DiscardSuspend, false, EvtRes_Discard, false, 0},
        {"DiscardSuspendSync", EvtBehave_DiscardSuspend, true, EvtRes_Discard, false, 0},
        {"BypassSuspend", EvtBehave_BypassSuspend, false, EvtRes_Success, true, 0},
        {"BypassSuspendSync", EvtBehave_BypassSuspend, true, EvtRes_Success, true, 0},
        {"DiscardWinsOverBypass", EvtBehave_DiscardSuspend | EvtBehave_BypassSuspend, false, EvtRes_Discard,
         false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets its own manager and ports, so holds and stacked events of one row can't
        // affect the next.
        EventPortManager manager;
        RecordingPort server(&manager);
        RecordingPort client(&manager);
        ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
        ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
        server.holdReceive();
        MemoryHolder reply(16);
        // The reply pointer alone decides whether the send is synchronous: a null one makes it
        // asynchronous.
        EXPECT_EQ(client.sendServerPort(0, 1, nullptr, c.synchronous ? &reply : nullptr, c.behave),
                  c.expected);
        EXPECT_EQ(server.received.size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(manager.getSuspendStackSize(), c.stacked);
    }
}

// A stacked event must not outlive its sender's connection. The client is destroyed between send
// and resume, and the resume must then empty the stack without calling the server's handler.
TEST_F(EditorPorts, StackedEventOfDestroyedSenderIsNotDelivered)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    auto client = std::make_unique<RecordingPort>(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client->connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    server.holdReceive();
    MemoryHolder payload = payloadWith(5);
    ASSERT_EQ(client->sendServerPort(0, 1, &payload, nullptr, EvtBehave_Void), EvtRes_Success);
    client.reset();
    // Also lifts the hold that the server placed on itself with holdReceive.
    manager.resume();
    EXPECT_EQ(server.getHoldCount(), 0u);
    EXPECT_TRUE(server.received.empty());
    EXPECT_EQ(manager.getSuspendStackSize(), 0u);
}

// A resume without a matching suspend is not an error: the suspend count stays at 0 instead of
// wrapping below it, held ports are released and the stacked event is delivered.
TEST_F(EditorPorts, ResumeWithoutSuspendStillReleasesAndRunsTheStack)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    server.holdReceive();
    ASSERT_EQ(client.sendServerPort(0, 1, nullptr, nullptr, EvtBehave_Void), EvtRes_Success);
    EXPECT_EQ(manager.getSuspendCount(), 0u);
    manager.resume();
    EXPECT_EQ(manager.getSuspendCount(), 0u);
    EXPECT_EQ(server.received.size(), 1u);
    // Releasing a port that is no longer held also succeeds and leaves its hold count at 0.
    EXPECT_EQ(server.releaseReceive(), EvtRes_Success);
    EXPECT_EQ(server.getHoldCount(), 0u);
}

// Running the stack directly does not lift any hold, so the event meets a port that still refuses
// it. It is then reported and dropped rather than stacked again, and the call itself still returns
// success.
TEST_F(EditorPorts, EventHeldAgainWhileTheStackRunsIsReportedAndDropped)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    server.holdReceive();
    ASSERT_EQ(client.sendServerPort(0, 1, nullptr, nullptr, EvtBehave_Void), EvtRes_Success);
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.executeSuspendEvent(), EvtRes_Success);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EvtTest::countOccurrences(
                  errors, "!!! EventPortManager:executeSuspendEvent) pid = " + std::to_string(getpid()) +
                              " can't execute while suspend.\n"),
              1);
    EXPECT_EQ(manager.getSuspendStackSize(), 0u);
    EXPECT_TRUE(server.received.empty());
}

// The manager may be destroyed before its ports. It must report each undelivered event, two here,
// and detach the ports, which go on existing with a null manager and no carriers.
TEST_F(EditorPorts, DestroyingManagerReportsLeftEventsAndFinishesPorts)
{
    auto manager = std::make_unique<EventPortManager>();
    RecordingPort server(manager.get());
    RecordingPort client(manager.get());
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    server.holdReceive();
    MemoryHolder first = payloadWith(1);
    MemoryHolder second = payloadWith(2);
    ASSERT_EQ(client.sendServerPort(0, 1, &first, nullptr, EvtBehave_Void), EvtRes_Success);
    ASSERT_EQ(client.sendServerPort(0, 1, &second, nullptr, EvtBehave_Void), EvtRes_Success);
    testing::internal::CaptureStderr();
    manager.reset();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EvtTest::countOccurrences(
                  errors, "!!! EventPortManager:~EventPortManager) pid = " + std::to_string(getpid()) +
                              " left a suspend stack event.\n"),
              2);
    EXPECT_EQ(server.getManager(), nullptr);
    EXPECT_EQ(client.getManager(), nullptr);
    EXPECT_TRUE(server.getCarriers().empty());
    EXPECT_TRUE(client.getCarriers().empty());
    // The server is finished first and drops its client on the way.
    EXPECT_EQ(client.droppedBy, std::vector<std::string>{"Srv"});
}

// --- publishing, withdrawing, disconnecting ---

TEST_F(EditorPorts, OlderOfTwoPortsWithOneNameGetsTheConnects)
{
    // Two ports may publish the same name. Connects go to the one that published first, and the
    // newer one takes over once the older is withdrawn.
    EventPortManager manager;
    RecordingPort older(&manager);
    RecordingPort newer(&manager);
    RecordingPort first(&manager);
    RecordingPort second(&manager);
    ASSERT_EQ(older.makePublic("Same"), EvtRes_Success);
    ASSERT_EQ(newer.makePublic("Same"), EvtRes_Success);
    ASSERT_EQ(first.connect("Same", "first", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    EXPECT_EQ(older.connections, std::vector<std::string>{"first"});
    EXPECT_TRUE(newer.connections.empty());

    // Withdrawing the name also drops the client already connected; it is not moved to the newer
    // port.
    EXPECT_EQ(older.makeLocal(), EvtRes_Success);
    EXPECT_EQ(first.droppedBy, std::vector<std::string>{"Same"});
    ASSERT_EQ(second.connect("Same", "second", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    EXPECT_EQ(newer.connections, std::vector<std::string>{"second"});
}

// Withdrawing a server ends its connections on both sides. Each client is told once which server
// dropped it and is left with no server, so a later send to all servers has nothing to do.
TEST_F(EditorPorts, MakeLocalDropsEveryClient)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort a(&manager);
    RecordingPort b(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(a.connect("Srv", "a", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    ASSERT_EQ(b.connect("Srv", "b", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    EXPECT_EQ(server.makeLocal(), EvtRes_Success);
    EXPECT_EQ(a.droppedBy, std::vector<std::string>{"Srv"});
    EXPECT_EQ(b.droppedBy, std::vector<std::string>{"Srv"});
    EXPECT_EQ(a.getServerPortsSum(), 0u);
    EXPECT_EQ(b.getServerPortsSum(), 0u);
    EXPECT_TRUE(server.getCarriers().empty());
    EXPECT_EQ(a.sendServerPort(1, nullptr, nullptr, 0u), EvtRes_DoNothing);
}

// A connection can be ended from either side, and the other side is notified: the server's handler
// records the leaving client, while a client that is dropped records the server's name. The other
// client's connection stays untouched by the first disconnect.
TEST_F(EditorPorts, DisconnectAndDisconnectClient)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort a(&manager);
    RecordingPort b(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(a.connect("Srv", "a", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    ASSERT_EQ(b.connect("Srv", "b", nullptr, nullptr, ConBehave_Void), EvtRes_Success);

    EXPECT_EQ(a.disconnect("Srv", nullptr), EvtRes_Success);
    EXPECT_EQ(server.disconnections, std::vector<std::string>{"a"});
    EXPECT_EQ(a.getServerPortsSum(), 0u);
    EXPECT_EQ(server.getClientPortsSum(), 1u);
    EXPECT_EQ(a.disconnect("Srv", nullptr), EvtRes_Success); // nothing left to do

    EXPECT_EQ(server.disconnectClient("b"), EvtRes_Success);
    EXPECT_EQ(b.droppedBy, std::vector<std::string>{"Srv"});
    EXPECT_EQ(b.getServerPortsSum(), 0u);
    EXPECT_EQ(server.getClientPortsSum(), 0u);
}

// The middle port is a client of one port and the server of another at the same time, and its
// scope ends while both connections are open. Its destruction must notify the neighbour on each
// side and remove it from the manager, taking the port count from 3 to 2.
TEST_F(EditorPorts, DestroyingAPublicConnectedPortCleansUpBothSides)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort downstream(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    {
        RecordingPort middle(&manager);
        ASSERT_EQ(middle.makePublic("Mid"), EvtRes_Success);
        ASSERT_EQ(middle.connect("Srv", "mid", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
        ASSERT_EQ(downstream.connect("Mid", "down", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
        EXPECT_EQ(manager.getPorts().size(), 3u);
    }
    EXPECT_EQ(server.disconnections, std::vector<std::string>{"mid"});
    EXPECT_EQ(downstream.droppedBy, std::vector<std::string>{"Mid"});
    EXPECT_EQ(downstream.getServerPortsSum(), 0u);
    EXPECT_EQ(server.getClientPortsSum(), 0u);
    EXPECT_EQ(manager.getPorts().size(), 2u);
}

// --- the manager's lock ---

TEST_F(EditorPorts, ReceiverMayCallBackIntoTheManagerUnderItsLock)
{
    EventPortManager manager;
    RecordingPort server(&manager);
    RecordingPort client(&manager);
    ASSERT_EQ(server.makePublic("Srv"), EvtRes_Success);
    ASSERT_EQ(client.connect("Srv", "cli", nullptr, nullptr, ConBehave_Void), EvtRes_Success);
    // Event 1 makes the server send event 2 back while the client's own synchronous send is still
    // running, so the library is entered a second time from within a handler.
    server.onReceive = [&](const char*, unsigned int type, MemoryHolder*, MemoryHolder*)
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        if (type == 1)
            return server.sendClientPort(2, nullptr, nullptr, EvtBehave_Void);
        return EvtRes_Success;
    };
    // The test thread already holds the lock when the handler locks it again on the same thread.
    // That only works because the mutex is recursive; a plain one would not allow the second lock.
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    MemoryHolder reply(16);
    EXPECT_EQ(client.sendServerPort(0, 1, nullptr, &reply, EvtBehave_Void), EvtRes_Success);
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_EQ(client.received[0].type, 2u);
}

// --- waits without descriptors ---

TEST_F(EditorPorts, WaitsEndWithoutDescriptorsToRead)
{
    // With a timeout of 0, the waits for an answer below should end without a real delay.
    env.set("EVTSRV_SYNC_TIME_OUT_TIME", "0");
    EventPortManager manager;
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        // Called with the manager's lock held, as in the dispatching test below.
        manager.receiveEvent(0);
    }
    MemoryHolder answer(16);
    EXPECT_EQ(manager.waitReturnEvent(answer), EvtRes_TimeOut);

    // Raised while nobody is waiting, so the wake-up has to remain pending until the next wait.
    // That wait must drain and report it once, and still return a timeout rather than take it for
    // an answer.
    manager.exitSelect();
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.waitReturnEvent(answer), EvtRes_TimeOut);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EvtTest::countOccurrences(errors, "!!! EventPortManager:finishSelect) pid = " +
                                                    std::to_string(getpid())),
              1);
}

// One thread dispatches while another keeps cancelling. The test passes if at least one wake-up
// reached the dispatcher; their exact number depends on timing.
TEST_F(EditorPorts, CancelSelectFromAnotherThreadWakesTheDispatchingThread)
{
    EventPortManager manager;
    // Read by the second thread while the test thread changes it, hence atomic.
    std::atomic<bool> dispatching{true};
    testing::internal::CaptureStderr();
    std::thread canceller(
        [&]
        {
            // Repeats because a single call could come before the dispatcher has started to wait.
            while (dispatching)
            {
                manager.cancelSelect();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    {
        // The lock covers only the dispatching and is released before the join, so the other
        // thread can finish even if its last call needs it.
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        manager.receiveEvent(200);
    }
    dispatching = false;
    // Must come before the captured text is read, so that no further message can be written to
    // stderr after the capture has ended.
    canceller.join();
    const std::string errors = testing::internal::GetCapturedStderr();
    // Each wake-up that reached the select is reported when the dispatcher drains the pipe.
    EXPECT_GE(EvtTest::countOccurrences(errors, "!!! EventPortManager:finishSelect) pid = " +
                                                    std::to_string(getpid())),
              1)
        << errors;
}

// The port registers itself on construction and is then added again under a name, so the list has
// three entries for two ports. Its destruction must remove both of its entries, or the list would
// keep a pointer to a dead object.
TEST_F(EditorPorts, PortRegisteredTwiceLeavesNoEntryBehind)
{
    EventPortManager manager;
    RecordingPort other(&manager);
    {
        RecordingPort root(&manager);
        manager.addPort(&root, "Model_Root");
        EXPECT_EQ(manager.getServerOrClientPort("Model_Root"), &root);
        EXPECT_EQ(manager.getPorts().size(), 3u);
    }
    EXPECT_EQ(manager.getPorts().size(), 1u);
    EXPECT_EQ(manager.getServerOrClientPort("Model_Root"), nullptr);
    // Holding every other port walks the manager's list: a stale entry of the destroyed root would
    // be reached here. The one live port besides the caller is held and released again.
    RecordingPort held(&manager);
    other.suspendOther();
    EXPECT_EQ(manager.getSuspendCount(), 1u);
    EXPECT_EQ(held.getHoldCount(), 1u);
    EXPECT_EQ(other.getHoldCount(), 0u);
    other.resume();
    EXPECT_EQ(manager.getSuspendCount(), 0u);
    EXPECT_EQ(held.getHoldCount(), 0u);
}

} // namespace event_port_test
