/*
 * Checks how a meter notifier asks the instrument for its level, takes the readings meant for it
 * and follows the online state. Requests are read from the write log of the API double. Readings
 * travel the other way: deliver() emits the editor's signal, and valueChanged collects the results
 * in values. A notifier needs its address registered and the online state set before it is made,
 * because its first request already goes out during construction.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "SyncTestSupport.h"
#include "devicelink/MeterNotifier.h"

namespace meter_notifier_test
{

using namespace sync_test_support;
using Strings = std::vector<std::string>;

class MeterNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        // Elements 214 to 218 have a request address. 213 and 219 are the neighbours just outside,
        // registered too so that they fail for their number and not for an unknown name.
        for (short element = 213; element <= 219; ++element)
            api->addresses.insert(QStringLiteral("meter%1").arg(element), {element, 1});
        // The state is online (2) by default, so make() writes a request at once; tests that look
        // at later writes clear the log first.
        api->setStateQuietly(220, 4, 2);
    }
    void TearDown() override { server->release(); }

    CMeterNotifier* make(short element, int channel)
    {
        // The owner is the parent, so a meter left behind by a failed test is deleted with it,
        // while the API, declared earlier, still exists.
        auto* meter =
            new CMeterNotifier(api.api, &owner, QStringLiteral("meter%1").arg(element), channel, nullptr);
        QObject::connect(meter, &CSimpleNotifier::valueChanged, &owner,
                         [this](int v) { values.push_back(v); });
        return meter;
    }
    // The editor-state notifier of the meter, told that kOnline changed.
    void onlineChanged(CMeterNotifier& meter, int online)
    {
        api->setStateQuietly(220, 4, online);
        // The arguments carry no value, so the notifier has to read the new state itself, which is
        // why the state is set first.
        for (CSimpleNotifier* child : meter.findChildren<CSimpleNotifier*>())
            child->process(nullptr, 0, 0);
    }
    void deliver(const Bytes& message)
    {
        Bytes copy = message;
        emit api->editor->meterLevelReceived(static_cast<int>(copy.size()), copy.data());
    }

    SyncMemAPIHolder api;
    CAppServer* server = nullptr;
    QObject owner;
    std::vector<int> values;
};

TEST_F(MeterNotifierTest, RequestsItsBlockOnConnectionAndAtEveryTick)
{
    api->prefs.values[0] = 5;
    CMeterNotifier* meter = make(217, 3);
    EXPECT_EQ(api->events("write"), (Strings{"write F0 43 35 7F 0D 62 03 00 F7"}));
    EXPECT_TRUE(meter->timer()->isActive());
    EXPECT_EQ(meter->timer()->interval(), 8000);
    // Four writes need the timer: construction gives one, start() another, and at least two must
    // come from ticks.
    meter->setRequestInterval(5);
    meter->start();
    EXPECT_TRUE(receive_test_support::waitFor([this] { return api->count("write") >= 4; }));
    for (const std::string& write : api->events("write"))
        EXPECT_EQ(write, "write F0 43 35 7F 0D 62 03 00 F7");
    delete meter;
}

TEST_F(MeterNotifierTest, RequestAddressFollowsTheElementAndPart)
{
    struct Case
    {
        short element;
        const char* request;
    };
    // Channel 3 shows up in the address for 217 and 218 alone; the other three addresses do not
    // contain it. Elements without an address write nothing and leave the timer stopped.
    for (const Case& c :
         {Case{214, "write F0 43 30 7F 0D 62 40 00 F7"}, Case{215, "write F0 43 30 7F 0D 63 40 00 F7"},
          Case{216, "write F0 43 30 7F 0D 61 00 00 F7"}, Case{217, "write F0 43 30 7F 0D 62 03 00 F7"},
          Case{218, "write F0 43 30 7F 0D 63 03 00 F7"}, Case{213, nullptr}, Case{219, nullptr}})
    {
        SCOPED_TRACE(c.element);
        api->clearLog();
        CMeterNotifier* meter = make(c.element, 3);
        meter->start();
        if (c.request)
            EXPECT_EQ(api->events("write"), (Strings{c.request, c.request}));
        else
            EXPECT_EQ(api->count("write"), 0);
        EXPECT_EQ(meter->timer()->isActive(), c.request != nullptr);
        delete meter;
    }
}

// The value is built from byte 8 as the low part and byte 9 as the high part: 0x34 and 0x12 give
// 0x1234. The address bytes before them must match the notifier's element and part.
TEST_F(MeterNotifierTest, TakesOnlyItsOwnReadings)
{
    CMeterNotifier* meter = make(217, 3);
    deliver({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x62, 0x04, 0x00, 0x11, 0x11, 0xF7}); // part 4
    EXPECT_TRUE(values.empty());
    deliver({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x62, 0x03, 0x00, 0x34, 0x12, 0xF7});
    EXPECT_EQ(values, (std::vector<int>{0x1234}));
    EXPECT_EQ(meter->getValue(), 0x1234);
    // Shorter than a reading: no bytes 8 and 9 to read.
    deliver({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x62, 0x03, 0x00, 0x56, 0xF7});
    EXPECT_EQ(values, (std::vector<int>{0x1234}));
    delete meter;
}

TEST_F(MeterNotifierTest, OfflineZeroesAndStopsOnlineRequestsAtOnce)
{
    CMeterNotifier* meter = make(217, 3);
    deliver({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x62, 0x03, 0x00, 0x34, 0x12, 0xF7});
    api->clearLog();
    onlineChanged(*meter, 1);
    EXPECT_FALSE(meter->timer()->isActive());
    EXPECT_EQ(values.back(), 0);
    EXPECT_EQ(api->count("write"), 0);
    // The request goes out without waiting for the next tick, which could be 8 seconds away.
    onlineChanged(*meter, 2);
    EXPECT_EQ(api->events("write"), (Strings{"write F0 43 30 7F 0D 62 03 00 F7"}));
    EXPECT_TRUE(meter->timer()->isActive());
    delete meter;
}

TEST_F(MeterNotifierTest, TicksWhileOfflineSendNothing)
{
    // Set before the notifier is made, so the final count of 0 covers construction, start() and
    // the ticks together.
    api->setStateQuietly(220, 4, 1);
    CMeterNotifier* meter = make(217, 3);
    // The timer runs whatever the online state; its requests wait for the instrument to be online.
    EXPECT_TRUE(meter->timer()->isActive());
    meter->setRequestInterval(2);
    meter->start();
    // Timers fire only while events are processed, so a plain sleep would let no tick through and
    // prove nothing.
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(30);
    receive_test_support::waitFor([&settle] { return !settle.isActive(); });
    EXPECT_EQ(api->count("write"), 0);
    delete meter;
}

// The notifier lives as long as its receiver: a Qt child of it, deleted with it and never before.
TEST_F(MeterNotifierTest, IsAChildOfItsReceiverAndGoesWithIt)
{
    auto* receiver = new QObject;
    // QPointer becomes null when its object is destroyed, so the check below never touches freed
    // memory.
    QPointer<CMeterNotifier> meter =
        new CMeterNotifier(api.api, receiver, QStringLiteral("meter217"), 3, nullptr);
    EXPECT_EQ(meter->parent(), receiver);
    EXPECT_TRUE(receiver->findChildren<CMeterNotifier*>().contains(meter.data()));
    delete receiver;
    EXPECT_TRUE(meter.isNull());
}

} // namespace meter_notifier_test
