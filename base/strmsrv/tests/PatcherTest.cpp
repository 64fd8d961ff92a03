// The patcher: port names, group tables, connections carried out by the patcher that holds the sources.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../evtsrv/tests/EvtTestSupport.h"
#include "evtsrv/EventPortManager.h"
#include "strmsrv/Patcher.h"
#include "strmsrv/StreamModel.h"
#include "strmsrv/StreamPort.h"

namespace patcher_test
{

namespace
{

using namespace StrmSrv;
using Infos = std::vector<Patcher::_PortInfo>;

// A patcher that writes down its hooks.
class RecordingPatcher : public Patcher
{
public:
    using Patcher::Patcher;
    // The group and port hooks are only recorded. Each line holds the side, the id and the count,
    // for example "add group source 6 2".
    void notifyAddGroup(bool isSink, std::uint16_t id, std::uint16_t count) override
    {
        heard.push_back("add group " + kind(isSink) + std::to_string(id) + " " + std::to_string(count));
    }
    void notifyAddPort(bool isSink, std::uint16_t id, std::uint16_t count) override
    {
        heard.push_back("add port " + kind(isSink) + std::to_string(id) + " " + std::to_string(count));
    }
    void notifyRemoveGroup(bool isSink, std::uint16_t id) override
    {
        heard.push_back("remove group " + kind(isSink) + std::to_string(id));
    }
    void notifyConnect(std::uint16_t sg, std::uint16_t sp, std::uint16_t kg, std::uint16_t kp) override
    {
        heard.push_back("connect " + path(sg, sp, kg, kp));
        // The base hook still runs after the recording, so the tests can check the real port
        // connections as well as the notices.
        Patcher::notifyConnect(sg, sp, kg, kp);
    }
    void notifyDisconnect(std::uint16_t sg, std::uint16_t sp, std::uint16_t kg, std::uint16_t kp) override
    {
        heard.push_back("disconnect " + path(sg, sp, kg, kp));
        Patcher::notifyDisconnect(sg, sp, kg, kp);
    }
    std::vector<std::string> heard;

private:
    // The trailing space lets the callers append the id directly.
    static std::string kind(bool isSink) { return isSink ? "sink " : "source "; }
    // Formats a connection as source group and port, then sink group and port: "6.1 > 11.0".
    static std::string path(int sg, int sp, int kg, int kp)
    {
        return std::to_string(sg) + "." + std::to_string(sp) + " > " + std::to_string(kg) + "." +
               std::to_string(kp);
    }
};

// A sink port that writes down the notes it gets.
class NoteSink : public StreamPortMIDI
{
public:
    using StreamPortMIDI::StreamPortMIDI;
    void receiveNoteOn(std::uint8_t note, std::uint8_t, std::uint16_t) override { notes.push_back(note); }
    // A note-off is stored as the negative note, so a single list shows both kinds in order: 60
    // and then -60 is a note that started and was released.
    void receiveNoteOff(std::uint8_t note, std::uint8_t, std::uint16_t) override { notes.push_back(-note); }
    std::vector<int> notes;
};

std::string named(const char* text)
{
    // The NUL has to be added explicitly, since building a string from a C string stops before the
    // terminator. It then counts in comparisons.
    return std::string(text) + '\0';
}

// The editor's event service settings, set before the port manager is built.
struct EditorEnvironment
{
    explicit EditorEnvironment(const char* retryTimes = "3") { EvtTest::editorEnvironment(env, retryTimes); }
    // The constructor body fills this member, and the settings last as long as the object does.
    EvtTest::ScopedEnv env;
};

// MIDI source groups 6 (2 ports) and 9 (3 ports); sink groups 11 (1 port) and 13 (2 ports).
class PatcherTest : public ::testing::Test
{
protected:
    RecordingPatcher& makeServer()
    {
        // Each entry is a group id and its port count. The order matters, because listings follow
        // the table.
        Infos sources{{6, 2}, {9, 3}};
        Infos sinks{{11, 1}, {13, 2}};
        // Passing both tables makes this the serving patcher; clients in these tests are built
        // without them and look up its model.
        server = std::make_unique<RecordingPatcher>(&manager, StreamType_MIDI, sources, sinks);
        return *server;
    }
    // Two source ports of group 6, owned by the patcher they are registered with.
    std::vector<StreamPort*> sourcePorts()
    {
        // The fixture keeps plain pointers for its checks and never deletes them. They are valid
        // only while the patcher holds the ports, so tests must pass true for ownership when they
        // register them.
        first = new StreamPortMIDI(&manager);
        second = new StreamPortMIDI(&manager);
        return {first, second};
    }
    bool anyConnected(Patcher& patcher)
    {
        // Tries all 24 combinations up to the widest group on each side, so it also covers port
        // numbers beyond a group's own count, such as port 2 of group 6.
        for (std::uint16_t sg : {6, 9})
            for (std::uint16_t sp = 0; sp < 3; ++sp)
                for (std::uint16_t kg : {11, 13})
                    for (std::uint16_t kp = 0; kp < 2; ++kp)
                        if (patcher.isConnected(sg, sp, kg, kp))
                            return true;
        return false;
    }

    // The member order matters: the settings must exist before the manager is built, and the
    // patcher, declared after the manager, is destroyed before it.
    EditorEnvironment environment{"1"};
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::unique_ptr<RecordingPatcher> server;
    StreamPortMIDI* first = nullptr;
    StreamPortMIDI* second = nullptr;
};

TEST(PatcherNames, StreamPortNamesEndWithOneNul)
{
    struct Case
    {
        unsigned int type;
        std::uint16_t group;
        std::uint16_t port;
        bool isSink;
        std::string name;
    };
    // The names join stream type, group, port number and direction. Port 65535 checks that the
    // largest 16-bit number is printed as unsigned.
    const Case cases[] = {
        {0, 8, 3, true, named("MIDI_Part_Channel_3_Snk")},
        {1, 1, 0, false, named("Audio_Sequencer_Track_0_Src")},
        {0, 9, 3, true, named("MIDI_Part_Common_3_Snk")},
        {2, 36, 15, false, named("Video_KeyboardSelect_15_Src")},
        {0, 0, 65535, true, named("MIDI_Void_65535_Snk")},
        {3, 1, 0, true, ""},  // no such stream type
        {0, 37, 0, true, ""}, // no such group
    };
    // The comparison covers the whole string, so valid names must include their NUL, while an
    // unknown type or group must give an empty string without one.
    for (const Case& c : cases)
        EXPECT_EQ(Patcher::makeStreamPortName(c.type, c.group, c.port, c.isSink), c.name);
}

TEST_F(PatcherTest, AConnectionIsCarriedOutByThePatcherThatHoldsTheSource)
{
    RecordingPatcher& patcher = makeServer();
    // True hands the two ports to the patcher, which also gives each of them the group id.
    ASSERT_EQ(patcher.addGroup(false, 6, sourcePorts(), true), StrmRes_Success);
    EXPECT_EQ(first->getGroupId(), 6);

    // The sink group is registered by a client patcher of the same process, which shares the model.
    NoteSink sink(&manager);
    // Declared after the sink, so the client is destroyed first and never outlives a port it has
    // registered.
    RecordingPatcher client(&manager, StreamType_MIDI);
    ASSERT_EQ(client.getModel(), patcher.getModel());
    EXPECT_EQ(client.getSourceGroups(), (Infos{{6, 2}, {9, 3}}));
    EXPECT_EQ(client.getSinkGroups(), (Infos{{11, 1}, {13, 2}}));
    // False, because the sink lives on the stack and must not be deleted by the patcher.
    ASSERT_EQ(client.addGroup(true, 11, {&sink}, false), StrmRes_Success);
    // The serving patcher hears of the client's group as well as its own.
    EXPECT_EQ(patcher.heard, (std::vector<std::string>{"add group source 6 2", "add group sink 11 1"}));

    patcher.heard.clear();
    ASSERT_EQ(client.connect(6, 1, 11, 0), StrmRes_Success);
    // The client asked for the connection, but the hook runs on the patcher that registered source
    // group 6.
    EXPECT_EQ(patcher.heard, std::vector<std::string>{"connect 6.1 > 11.0"});
    EXPECT_TRUE(client.heard.empty()) << "the client follows no status";
    // Port 1 of group 6 is the second port; the first must stay unconnected, as checked below.
    ASSERT_EQ(second->getServerPortsSum(), 1u);
    EXPECT_STREQ(second->getServerPortName(0u), "MIDI_Midi1_Channel_0_Snk");
    EXPECT_STREQ(sink.getClientPortName(0u), "MIDI_Channel_1_Src");
    EXPECT_EQ(first->getServerPortsSum(), 0u);

    // The same connection is looked up from both ends, which must agree.
    Infos sinks;
    Infos sources;
    EXPECT_EQ(patcher.getConnectSinkPorts(6, 1, sinks), StrmRes_Success);
    EXPECT_EQ(patcher.getConnectSourcePorts(11, 0, sources), StrmRes_Success);
    EXPECT_EQ(sinks, (Infos{{11, 0}}));
    EXPECT_EQ(sources, (Infos{{6, 1}}));

    // The stream runs, and disconnecting releases the sounding note at the sink.
    ASSERT_EQ(second->sendNoteOn(60, 100, 0), StrmRes_Success);
    // The note-on left a count of 1 for note 60, so StreamPortMIDI::disconnect writes one note-off
    // before the connection goes.
    ASSERT_EQ(patcher.disconnect(6, 1, 11, 0), StrmRes_Success);
    EXPECT_EQ(second->getServerPortsSum(), 0u);
    EXPECT_EQ(sink.notes, (std::vector<int>{60, -60}));
    // The client reads the shared model, so it sees a disconnect that was asked of the other
    // patcher.
    EXPECT_FALSE(client.isConnected(6, 1, 11, 0));
}

TEST_F(PatcherTest, AGroupIdMissingFromATableChangesNothing)
{
    RecordingPatcher& patcher = makeServer();
    // Group 7 is in no source table here and group 12 in no sink table, so each side is checked by
    // itself.
    EXPECT_EQ(patcher.connect(7, 0, 11, 0), StrmRes_InvalidId);
    EXPECT_EQ(patcher.connect(6, 0, 12, 0), StrmRes_InvalidId);
    EXPECT_EQ(patcher.disconnect(6, 0, 12, 0), StrmRes_InvalidId);
    // Port numbers beyond the model address nothing either.
    EXPECT_EQ(patcher.connect(6, 3, 11, 0), StrmRes_InvalidId);
    // The limit is the widest group on each side, 3 source ports and 2 sink ports, not the count
    // of the group addressed. Sink port 1 of group 11 would therefore be within range.
    EXPECT_EQ(patcher.connect(6, 0, 11, 2), StrmRes_InvalidId);
    EXPECT_FALSE(anyConnected(patcher));
    // Starts with an entry that must still be there alone after both failed queries, which shows
    // that a failure does not touch the caller's list.
    Infos out{{1, 1}};
    EXPECT_EQ(patcher.getConnectSinkPorts(8, 0, out), StrmRes_InvalidId);
    EXPECT_EQ(patcher.getConnectSourcePorts(12, 0, out), StrmRes_InvalidId);
    EXPECT_EQ(out, (Infos{{1, 1}}));
    EXPECT_EQ(patcher.getStreamModelStatuses(6, 0, 12), nullptr);
    EXPECT_NE(patcher.getStreamModelStatuses(9, 2, 13), nullptr);
}

TEST_F(PatcherTest, ListingsAppendEveryConnectionInTableOrder)
{
    RecordingPatcher& patcher = makeServer();
    // No ports are registered in this test; connecting changes the model alone and still succeeds.
    ASSERT_EQ(patcher.connect(9, 2, 13, 1), StrmRes_Success);
    ASSERT_EQ(patcher.connect(9, 2, 11, 0), StrmRes_Success);
    ASSERT_EQ(patcher.connect(6, 0, 13, 1), StrmRes_Success);
    // Existing content must survive, since the listing appends.
    Infos sinks{{99, 99}};
    EXPECT_EQ(patcher.getConnectSinkPorts(9, 2, sinks), StrmRes_Success);
    // Sink 11 comes before 13 although it was connected second: the order is that of the table,
    // not of the calls.
    EXPECT_EQ(sinks, (Infos{{99, 99}, {11, 0}, {13, 1}}));
    Infos sources;
    EXPECT_EQ(patcher.getConnectSourcePorts(13, 1, sources), StrmRes_Success);
    EXPECT_EQ(sources, (Infos{{6, 0}, {9, 2}}));
}

TEST_F(PatcherTest, RemovingASinkGroupDisconnectsTheSourcesThatReachIt)
{
    RecordingPatcher& patcher = makeServer();
    ASSERT_EQ(patcher.addGroup(false, 6, sourcePorts(), true), StrmRes_Success);
    NoteSink a(&manager);
    NoteSink b(&manager);
    ASSERT_EQ(patcher.addGroup(true, 13, {&a, &b}, false), StrmRes_Success);
    // The ports are crossed on purpose, 0 to 1 and 1 to 0, so a mix-up of source and sink numbers
    // would show.
    ASSERT_EQ(patcher.connect(6, 0, 13, 1), StrmRes_Success);
    ASSERT_EQ(patcher.connect(6, 1, 13, 0), StrmRes_Success);
    ASSERT_EQ(first->getServerPortsSum(), 1u);
    ASSERT_EQ(second->getServerPortsSum(), 1u);
    // Drops the notices from setting up, so that only those of the removal are compared.
    patcher.heard.clear();

    EXPECT_EQ(patcher.removeGroup(true, 13), StrmRes_Success);
    EXPECT_FALSE(anyConnected(patcher));
    EXPECT_EQ(first->getServerPortsSum(), 0u);
    EXPECT_EQ(second->getServerPortsSum(), 0u);
    // Disconnects come first, in source port order, and the group's own notice last, so a listener
    // never hears of a connection to a group already reported as removed.
    EXPECT_EQ(patcher.heard, (std::vector<std::string>{"disconnect 6.0 > 13.1", "disconnect 6.1 > 13.0",
                                                       "remove group sink 13"}));
    // The sink ports are no longer public.
    EXPECT_EQ(first->connect("MIDI_Midi2_Channel_1_Snk", "x", nullptr, nullptr, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_CanNotConnect);
}

TEST_F(PatcherTest, RemovingWithoutAnyGroupDoesNothing)
{
    RecordingPatcher& patcher = makeServer();
    // Group 0 and a group that is in the table but was never registered give the same answer while
    // the patcher has no groups.
    EXPECT_EQ(patcher.removeGroup(false, 0), StrmRes_DoNothing);
    EXPECT_EQ(patcher.removeGroup(true, 11), StrmRes_DoNothing);
}

TEST_F(PatcherTest, WithoutAPatcherPortAClientHasNoModel)
{
    // No patcher serves audio in this test, so the client has no model to find.
    RecordingPatcher client(&manager, StreamType_Audio);
    EXPECT_EQ(client.getModel(), nullptr);
    EXPECT_TRUE(client.getSourceGroups().empty());
    NoteSink sink(&manager);
    EXPECT_EQ(client.addGroup(true, 11, {&sink}, false), StrmRes_CanNotConnect);
    // Without a model the group is not kept at all, unlike a group that is only missing from the
    // table of an existing model.
    EXPECT_TRUE(client.getGroups().empty());
    EXPECT_EQ(client.connect(6, 0, 11, 0), StrmRes_CanNotConnect);
    EXPECT_EQ(client.subscribeGroup(false, 6), StrmRes_CanNotConnect);
    EXPECT_FALSE(client.isConnected(6, 0, 11, 0));
    EXPECT_EQ(client.getStreamModelStatuses(6, 0, 11), nullptr);
}

TEST_F(PatcherTest, ClientNoticesReachTheServerPatcher)
{
    RecordingPatcher& patcher = makeServer();
    RecordingPatcher client(&manager, StreamType_MIDI);
    // A group may start empty; its notice then carries a count of 0.
    ASSERT_EQ(client.addGroup(false, 9, {}, false), StrmRes_Success);
    StreamPortMIDI extra(&manager);
    // The port takes on the group's id, and the notice carries the new count, 1. The group was
    // added without ownership, so a port on the stack can join it.
    ASSERT_EQ(client.addPort(false, 9, &extra), StrmRes_Success);
    EXPECT_EQ(extra.getGroupId(), 9);
    // Group 6 is in the model's table, but this client has not registered it, and adding a port
    // needs a local group.
    EXPECT_EQ(client.addPort(false, 6, &extra), StrmRes_InvalidId) << "no local group 6";
    EXPECT_EQ(patcher.heard, (std::vector<std::string>{"add group source 9 0", "add port source 9 1"}));

    // A removal is told locally whenever the model is the served one, also on a client.
    EXPECT_EQ(client.removeGroup(false, 9), StrmRes_Success);
    EXPECT_EQ(client.heard, std::vector<std::string>{"remove group source 9"});
    // Still the two earlier notices: the client's removal did not reach the serving patcher.
    EXPECT_EQ(patcher.heard.size(), 2u);
}

TEST_F(PatcherTest, ASourceGroupMissingFromTheTableStaysRegistered)
{
    RecordingPatcher& patcher = makeServer();
    // The call reports the unknown id but still keeps the group and its ports, so a caller has to
    // remove it even after this result.
    EXPECT_EQ(patcher.addGroup(false, 7, sourcePorts(), true), StrmRes_InvalidId);
    ASSERT_EQ(patcher.getGroups().size(), 1u);
    // The port names are already built, with the usual NUL at the end.
    EXPECT_EQ(patcher.getGroups().front()->names[1], named("MIDI_Common_1_Src"));
    EXPECT_EQ(patcher.removeGroup(false, 7), StrmRes_Success);
    EXPECT_TRUE(patcher.getGroups().empty());
}

TEST_F(PatcherTest, ASubscribedGroupIsFollowedUntilUnsubscribed)
{
    RecordingPatcher& patcher = makeServer();
    RecordingPatcher watcher(&manager, StreamType_MIDI);
    // Follows sink group 13 without registering any ports.
    ASSERT_EQ(watcher.subscribeGroup(true, 13), StrmRes_Success);

    ASSERT_EQ(patcher.connect(9, 2, 13, 1), StrmRes_Success);
    ASSERT_EQ(patcher.connect(9, 2, 11, 0), StrmRes_Success);
    // Only the connection to group 13 is heard; the one to group 11 is not followed.
    EXPECT_EQ(watcher.heard, std::vector<std::string>{"connect 9.2 > 13.1"});

    EXPECT_EQ(watcher.unsubscribeGroup(true, 13), StrmRes_Success);
    ASSERT_EQ(patcher.disconnect(9, 2, 13, 1), StrmRes_Success);
    // The disconnect after unsubscribing adds nothing, so the earlier connect notice stays alone.
    EXPECT_EQ(watcher.heard.size(), 1u);

    // A group in no table is kept in the list, and goes with the next unsubscribe of everything.
    EXPECT_EQ(watcher.subscribeGroup(false, 8), StrmRes_InvalidId);
    // The failed subscription is listed with a port count of 0.
    EXPECT_EQ(watcher.getSubscriptions(), (Infos{{8, 0}}));
    // Id 0 stands for every subscription. The result is still InvalidId here, as group 8 is in no
    // table, yet the list is emptied.
    EXPECT_EQ(watcher.unsubscribeGroup(false, 0), StrmRes_InvalidId);
    EXPECT_TRUE(watcher.getSubscriptions().empty());
}

// Every array the patchers followed lets go of their updaters when the groups and patchers go, also for a
// port added beyond its group's count in the table: none may keep a pointer into a patcher that is gone.
TEST_F(PatcherTest, NoArrayKeepsAnUpdaterOfAPatcherThatLetGo)
{
    RecordingPatcher& patcher = makeServer();
    StreamModel& model = *patcher.getModel();
    // Adds up the updaters of all 12 status arrays, one for each source group, source port and
    // sink group. The indexes are table positions, not group ids.
    auto followers = [&]
    {
        unsigned int n = 0;
        for (std::uint16_t s = 0; s < 2; ++s)
            for (std::uint16_t p = 0; p < 3; ++p)
                for (std::uint16_t k = 0; k < 2; ++k)
                    n += model.getStatuses(s, p, k)->getUpdaterSum();
        return n;
    };
    {
        // The inner scope destroys this client before the final count.
        RecordingPatcher client(&manager, StreamType_MIDI);
        ASSERT_EQ(client.addGroup(false, 6, sourcePorts(), true), StrmRes_Success);
        StreamPortMIDI* third = new StreamPortMIDI(&manager);
        ASSERT_EQ(client.addPort(false, 6, third), StrmRes_Success); // port 2: group 6 has 2 in the table
        ASSERT_EQ(client.subscribeGroup(true, 11), StrmRes_Success);
        // The source group follows 3 ports times 2 sink groups, 6 arrays. The sink subscription
        // follows the table's source ports, 2 of group 6 and 3 of group 9, which makes 11 in
        // total.
        EXPECT_EQ(followers(), 3u * 2 + 2 + 3);
        // Port 2 lies beyond group 6's own count of 2 but within the model's width of 3, so it can
        // be connected.
        ASSERT_EQ(client.connect(6, 2, 13, 0), StrmRes_Success);
        EXPECT_EQ(client.removeGroup(false, 6), StrmRes_Success);
        // The 6 updaters of the removed group are gone and the 5 of the subscription remain.
        EXPECT_EQ(followers(), 2u + 3) << "the subscription of sink group 11 stays";
        EXPECT_FALSE(client.isConnected(6, 2, 13, 0)) << "the extra port's connection is cleared too";
        // Leaves a registered group and two subscriptions in place, so the client's destructor has
        // to let go of them.
        ASSERT_EQ(client.addGroup(false, 9, {}, false), StrmRes_Success);
        ASSERT_EQ(client.subscribeGroup(false, 9), StrmRes_Success);
    }
    // With the client gone and nothing registered or subscribed on the serving patcher, any count
    // above zero would be an updater left behind.
    EXPECT_EQ(followers(), 0u);
}

} // namespace

} // namespace patcher_test
