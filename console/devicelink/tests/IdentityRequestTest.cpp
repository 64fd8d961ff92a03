// The identity request and active sensing: the handshake before an automatic sync and the periodic request.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "ReceiveTestSupport.h"
#include "devicelink/DeviceLinkObjects.h"
#include "devicelink/IdentityRequest.h"
#include "devicelink/MidiReceive.h"
#include "platform/appserver/AppServer.h"

using namespace receive_test_support;

namespace identity_request_test
{

// The API double logs a write as "write " and the bytes in hex, so this string is compared with
// whole log entries.
const std::string kRequestWrite = "write F0 7E 00 06 01 F7";

// The published reply with the member code's low byte and the version given.
Bytes reply(std::uint8_t member, std::uint8_t version = 0x00)
{
    // The message has 15 bytes. Byte 8 is the member code, byte 9 the fixed 0x06 and byte 10 the
    // version, and the tests that spoil a reply count on these positions.
    return Bytes{0xF0,   0x7E, 0x7F,    0x06, 0x02, 0x43, 0x00, 0x00,
                 member, 0x06, version, 0x00, 0x00, 0x00, 0xF7};
}

// Records the signals of the identity request as text, in the order they arrive. The long default
// intervals keep timeouts out of the tests that judge replies.
class Identity : public ::testing::Test
{
protected:
    explicit Identity(int identityInterval = 60000, int activeSenseInterval = 60000)
        : identity(api.api, identityInterval, activeSenseInterval)
    {
        // The request is its own context object, so a signal raised on another thread would be
        // queued to the request's thread instead of touching signals_ from there.
        QObject::connect(&identity, &CIdentityRequest::emitMachineVersion, &identity,
                         [this](int version) { signals_.push_back("version " + std::to_string(version)); });
        QObject::connect(&identity, &CIdentityRequest::emitIncorrectHardware, &identity,
                         [this] { signals_.push_back("incorrect"); });
        QObject::connect(&identity, &CIdentityRequest::emitTimeOutErr, &identity,
                         [this](Bulk::Error error)
                         { signals_.push_back("timeout " + std::to_string(error)); });
    }
    bool offer(const Bytes& bytes)
    {
        return identity.isIdentityRequest(static_cast<int>(bytes.size()), bytes.data());
    }

    // Declared before the request, because the request's initialiser takes its API pointer from
    // here.
    LinkMemAPIHolder api;
    CIdentityRequest identity;
    std::vector<std::string> signals_;
};

// Arming and sending are two steps: sendSysEx() writes nothing and only starts the watch, and the
// first active sensing ends the watch and writes the request.
TEST_F(Identity, TheFirstSignOfLifeSendsTheUniversalIdentityRequest)
{
    identity.sendSysEx();
    EXPECT_TRUE(identity.isActiveSenseWatch());
    EXPECT_TRUE(api->events().empty());
    identity.recieveActiveSense();
    EXPECT_FALSE(identity.isActiveSenseWatch());
    EXPECT_TRUE(identity.isIdentityAwaited());
    EXPECT_EQ(api->events(), std::vector<std::string>{kRequestWrite});
}

TEST_F(Identity, RepliesAreJudgedByLengthMemberCodeAndWhetherOneIsAwaited)
{
    // Member codes 0x3C and 0x3D are taken and their version is reported, so 0x12 arrives as
    // "version 18". Another member code or another byte 9 gives "incorrect" and is not consumed. A
    // sixteenth byte, or 0x7F in place of 0x7E, gives no signal.
    const struct
    {
        Bytes message;
        bool awaited;
        bool consumed;
        std::vector<std::string> signal;
    } cases[] = {
        {reply(0x3D), true, true, {"version 0"}},
        {reply(0x3C, 0x12), true, true, {"version 18"}},
        {reply(0x3E), true, false, {"incorrect"}},
        {[]
         {
             Bytes b = reply(0x3D);
             b[9] = 0x07;
             return b;
         }(),
         true,
         false,
         {"incorrect"}},
        {reply(0x3D), false, false, {}},
        {[]
         {
             Bytes b = reply(0x3D);
             b.insert(b.end() - 1, 0x00);
             return b;
         }(),
         true,
         false,
         {}},
        {[]
         {
             Bytes b = reply(0x3D);
             b[1] = 0x7F;
             return b;
         }(),
         true,
         false,
         {}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(hex(each.message));
        signals_.clear();
        // Puts the request in the awaiting state directly, without the watch and its heartbeat.
        if (each.awaited)
            (void)identity.sendIdentityRequest();
        EXPECT_EQ(offer(each.message), each.consumed);
        EXPECT_EQ(signals_, each.signal);
        // A reply of the wrong length or kind leaves the request awaited.
        if (each.signal.empty() && each.awaited)
        {
            EXPECT_TRUE(identity.isIdentityAwaited());
        }
        (void)offer(reply(0x3D)); // ends any request still awaited
    }
    // The 18 of the second row is gone: the reply that ends the last row is still awaited, so it
    // is taken and stores version 0.
    EXPECT_EQ(identity.machineVersion(), 0);
}

// Shortens both intervals to 30, so that the wait for a reply and the wait for a sign of life run
// out within a test.
class IdentityTimeOut : public Identity
{
protected:
    IdentityTimeOut() : Identity(30, 30) {}
};

// Called directly, recieveActiveSense() sends the request although no watch was armed. One
// unanswered request is followed by one repeat, and only then by a single timeout signal.
TEST_F(IdentityTimeOut, WithoutAReplyTheRequestGoesOutTwiceThenTimesOut)
{
    identity.recieveActiveSense();
    ASSERT_TRUE(waitFor([&] { return !signals_.empty(); }));
    EXPECT_EQ(api->events(), (std::vector<std::string>{kRequestWrite, kRequestWrite}));
    EXPECT_EQ(signals_, std::vector<std::string>{"timeout 1"});
    EXPECT_FALSE(identity.isIdentityAwaited());
    // A late reply is not taken.
    EXPECT_FALSE(offer(reply(0x3D)));
}

// The error number is the same 1 as for a missing reply. What differs is the write log, which
// stays empty because the request waits for the heartbeat.
TEST_F(IdentityTimeOut, WithoutASignOfLifeTheWatchEndsInATimeOut)
{
    identity.sendSysEx();
    ASSERT_TRUE(waitFor([&] { return !signals_.empty(); }));
    EXPECT_EQ(signals_, std::vector<std::string>{"timeout 1"});
    EXPECT_FALSE(identity.isActiveSenseWatch());
    EXPECT_TRUE(api->events().empty());
}

TEST_F(Identity, AHeartbeatBeforeTheWatchIsArmedSendsNoIdentityRequest)
{
    api->identity = &identity;
    CMidiReceive receive(api.api, api->editor);
    // Element 220, parameter 4 holds the online state, and 2 means online.
    api->setStateQuietly(220, 4, 2);
    const Bytes heartbeat = change(0x70, 0x01, 0x00, {0x00});
    EXPECT_TRUE(receive.preMidiReceive(static_cast<int>(heartbeat.size()), heartbeat.data(), false));
    EXPECT_TRUE(api->events("write").empty());
    identity.sendSysEx();
    // The same heartbeat is handled both times, but it leads to a write only now that sendSysEx()
    // has armed the watch.
    EXPECT_TRUE(receive.preMidiReceive(static_cast<int>(heartbeat.size()), heartbeat.data(), false));
    EXPECT_EQ(api->events("write"), std::vector<std::string>{kRequestWrite});
    // The awaited reply is consumed before the dispatch chain.
    const Bytes answer = reply(0x3D, 0x02);
    EXPECT_TRUE(receive.midiReceive(static_cast<int>(answer.size()), answer.data(), false));
    EXPECT_EQ(signals_, std::vector<std::string>{"version 2"});
    EXPECT_TRUE(api->events("receiveMIDI").empty());
}

TEST(ActiveSense, TheRequestCarriesTheDeviceNumberAndGoesOutEveryInterval)
{
    LinkMemAPIHolder api;
    // The device number goes into the low half of the third byte: 0x30 with 3 gives the 0x33
    // expected below.
    api->prefs.values[0] = 3;
    {
        ActiveSenseRequest request(api.api, 20);
        request.begin();
        ASSERT_TRUE(waitFor([&] { return api->count("write") >= 3; }));
    }
    // Read after the inner scope has destroyed the request, so the list is final and its size can
    // be compared again after three more intervals.
    const std::vector<std::string> writes = api->events("write");
    for (const std::string& write : writes)
        EXPECT_EQ(write, "write F0 43 33 7F 0D 70 00 06 F7");
    // Ended: nothing more goes out.
    QThread::msleep(60);
    EXPECT_EQ(api->count("write"), static_cast<int>(writes.size()));
}

// The device number comes from the preferences, so without them no message can be formed. The
// inner scopes also check that destruction returns: a destructor that waited forever would hang
// the test here.
TEST(ActiveSense, NothingGoesOutWithoutPreferencesAndAnEarlyEndDoesNotHang)
{
    LinkMemAPIHolder api;
    api->withPrefs = false;
    {
        ActiveSenseRequest request(api.api, 10);
        request.begin();
        QThread::msleep(50);
    }
    EXPECT_EQ(api->count("write"), 0);
    for (int i = 0; i < 20; ++i)
        ActiveSenseRequest(api.api, 10).begin(); // started and ended at once
}

// The 60 ms wait covers six intervals, long enough for a request that started itself to show up in
// the log.
TEST(ActiveSense, NothingGoesOutBeforeBeginAndASecondBeginChangesNothing)
{
    LinkMemAPIHolder api;
    ActiveSenseRequest request(api.api, 10);
    QThread::msleep(60);
    EXPECT_EQ(api->count("write"), 0) << "made idle";
    request.begin();
    request.begin();
    EXPECT_TRUE(waitFor([&] { return api->count("write") >= 2; }));
}

// The product memory API with a part of its own that is built after the product's part: a thread that calls
// the object before its constructor returns meets a half-built object. The own part takes many intervals of
// the active-sense request (10 ms here).
class ShortActiveSense final : public CDeviceLinkObjects
{
public:
    ActiveSenseRequest* createActiveSenseRequest(R7QIMemAPI& api) override
    {
        return new ActiveSenseRequest(&api, 10);
    }
};

class SlowlyBuiltMemAPI final : public R7QIMemAPI
{
public:
    // The base class is complete before this body runs, so whatever it set going has 200 ms, or
    // twenty intervals, to call in before built becomes true.
    SlowlyBuiltMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false)
    {
        QThread::msleep(200);
        built = true;
    }
    // A request needs the device number before it can write, so an early one shows itself by
    // reading the preferences here.
    IPrefsQuery* MAPI_prefs() const override
    {
        if (!built.load())
            calledWhileBuilding = true;
        return R7QIMemAPI::MAPI_prefs();
    }
    // Counts active-sense requests for device number 0 and lets other writes pass uncounted. The
    // length is tested first, which keeps the indexed bytes within the message.
    int MAPI_writeMIDI(const void* data, int length) const override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (length == 9 && bytes[2] == 0x30 && bytes[5] == 0x70 && bytes[6] == 0x00 && bytes[7] == 0x06)
            ++activeSenseRequests;
        return 0;
    }
    // Atomic because the request's thread and the test's thread both use them; the two below are
    // mutable because the overrides that set them are const.
    std::atomic<bool> built{false};
    mutable std::atomic<bool> calledWhileBuilding{false};
    mutable std::atomic<int> activeSenseRequests{0};
};

// The request object exists once the API is built but stays idle until MAPI_associate() hands over
// preferences.
TEST(ActiveSense, NoRequestReachesAMemoryApiWhileItIsBuiltAndItsFirstPortsStartThem)
{
    ShortActiveSense link;
    // The installed factory is global, so the previous one is kept and put back at the end for the
    // tests that follow.
    R7QDeviceLinkFactory* previous = R7QDeviceLinkFactory::install(&link);
    CAppServer* server = CAppServer::Instance();
    auto* api = new SlowlyBuiltMemAPI;
    EXPECT_FALSE(api->calledWhileBuilding.load());
    ASSERT_NE(api->editorObject()->activeSenseRequest(), nullptr);

    // Built outside the factory: the first association lets the requests go out.
    device_link_test_support::FakePrefs prefs;
    prefs.values[0] = 0;
    ASSERT_EQ(api->MAPI_associate(nullptr, &prefs, 1, nullptr), 0);
    EXPECT_TRUE(waitFor([&] { return api->activeSenseRequests.load() >= 2; }));

    (void)api->MAPI_associate(nullptr, nullptr, 1, nullptr);
    // The preferences live on this stack frame, so they are taken away by the null association
    // before the API is released. Posted events are then delivered while the factory and the
    // server are still in place.
    api->Release();
    QCoreApplication::processEvents();
    R7QDeviceLinkFactory::install(previous);
    server->release();
}

} // namespace identity_request_test
