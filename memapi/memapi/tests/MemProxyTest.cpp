/*
 * Tests how a memory API proxy is bound, how changes reach it, and how it reads and writes its
 * parameter. The delivery tests report a change from a worker thread, join the worker, and only
 * then turn the event loop, so the state with an event still pending can be checked without a
 * race. Other tests cover rebinding, visibility, value truncation and the operation codes passed
 * to process. RecordingWidget supplies the observed calls, FakeMemAPI the values and counters.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>
#include <QThread>

#include <memory>
#include <thread>

#include "MemApiTestSupport.h"

namespace mem_proxy_test
{

namespace
{

using memapi_testing::FakeMemAPI;
using memapi_testing::processEventsUntil;
using memapi_testing::RecordingWidget;

// Gives each test its own started API. There is no TearDown: the FakeMemAPI destructor stops it,
// after the widgets local to the test body are gone.
class Delivery : public testing::Test
{
protected:
    void SetUp() override { api.start(); }

    // Binds the widget to element 4, param 6, channel 1 through the memory API.
    void bind(RecordingWidget& widget)
    {
        widget.setNamedAddress(QStringLiteral("4/6/1"));
        // The name already has a channel, so server channel 0 is not used. A failed ASSERT here
        // leaves only bind(), not the calling test.
        ASSERT_EQ(api.MAPI_assignServer(&widget, 0), 0);
        ASSERT_TRUE(widget.isConnected());
    }

    FakeMemAPI api;
};

// Ten changes must collapse into one pending event. The event loop has not run when the worker is
// joined, so one event is pending and no call is recorded yet.
TEST_F(Delivery, TenChangesOnAWorkerReachTheProxyOnceOnTheGuiThread)
{
    RecordingWidget widget;
    bind(widget);
    std::thread worker(
        [&widget]
        {
            for (int i = 0; i < 10; ++i)
                widget.process(nullptr, 0, 0);
        });
    worker.join();
    EXPECT_EQ(widget.pendingEvents(), 1);
    EXPECT_EQ(widget.callCount(), 0);

    ASSERT_TRUE(processEventsUntil([&] { return widget.callCount() > 0; }));
    // Gives a surplus event the chance to show up before the count is checked.
    memapi_testing::drainEvents();
    ASSERT_EQ(widget.callCount(), 1);
    const memapi_testing::ProcessCall call = widget.calls()[0];
    EXPECT_EQ(call.data, nullptr);
    EXPECT_EQ(call.operation, 0);
    EXPECT_EQ(call.extra, 0u);
    EXPECT_EQ(widget.pendingEvents(), 0);
    // The frequent tasks ran once for the one delivered event, not once per change.
    EXPECT_EQ(api.frequentTasks, 1);

    // With nothing pending any more, the next change is posted again.
    std::thread again([&widget] { widget.process(nullptr, 0, 0); });
    again.join();
    ASSERT_TRUE(processEventsUntil([&] { return widget.callCount() == 2; }));
}

// The probe needs its own thread, since the question is whether another thread finds the mutex
// taken. Joining it inside onProcess keeps the GUI thread in the process call while it tries.
TEST_F(Delivery, TheProxyRunsUnderTheApiMutex)
{
    RecordingWidget widget;
    bind(widget);
    bool heldElsewhere = false;
    widget.onProcess = [&]
    {
        std::thread probe(
            [&]
            {
                // Zero means the probe did get the lock, so it must give it back.
                heldElsewhere = api.MAPI_tryLock() != 0;
                if (!heldElsewhere)
                    api.MAPI_lock(false);
            });
        probe.join();
    };
    MAPI_postObserverEvent(&api, &widget);
    ASSERT_TRUE(processEventsUntil([&] { return widget.callCount() == 1; }));
    EXPECT_TRUE(heldElsewhere);
}

// Calls are counted in a local, because the widget's own record dies with it. The worker is joined
// before the reset, so its raw pointer stays valid while in use.
TEST_F(Delivery, AProxyDestroyedWhileItsEventIsPendingGetsNoCall)
{
    auto widget = std::make_unique<RecordingWidget>();
    bind(*widget);
    int calls = 0;
    widget->onProcess = [&calls] { ++calls; };
    RecordingWidget* raw = widget.get();
    std::thread worker([raw] { raw->process(nullptr, 0, 0); });
    worker.join();
    widget.reset();

    // Waiting for the frequent tasks shows that the event was handled; otherwise zero calls could
    // just mean it had not arrived.
    ASSERT_TRUE(processEventsUntil([&] { return api.frequentTasks == 1; }));
    EXPECT_EQ(calls, 0);
}

// Uses a second API that dies before the widget. The pending count is asserted first, so the test
// cannot pass merely because nothing was posted. No counter of the dead API can be awaited, hence
// drainEvents().
TEST_F(Delivery, AMemoryApiDestroyedWhileAnEventIsPendingIsNotUsed)
{
    auto owned = std::make_unique<FakeMemAPI>();
    owned->start();
    RecordingWidget widget;
    widget.setNamedAddress(QStringLiteral("4/6/1"));
    owned->MAPI_assignServer(&widget, 0);
    std::thread worker([&widget] { widget.process(nullptr, 0, 0); });
    worker.join();
    ASSERT_EQ(widget.pendingEvents(), 1);

    owned->stop();
    owned.reset();
    memapi_testing::drainEvents();
    EXPECT_EQ(widget.callCount(), 0);
}

// Triggers the observer itself instead of calling process(). The widget records only GUI-thread
// calls, so a count of 1 shows that the change crossed threads.
TEST_F(Delivery, ATriggerFromAWorkerReachesAGuiProxyOnTheGuiThread)
{
    RecordingWidget widget;
    bind(widget);
    TObserverProxy* observer = api.MAPI_findObserver(widget.observerId(), nullptr);
    ASSERT_NE(observer, nullptr);
    std::thread worker([observer] { observer->activate(nullptr); });
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return widget.callCount() == 1; }));
    EXPECT_EQ(widget.calls()[0].operation, 0);
}

// The last process_bridge call gets a real widget that was never given an API, and it must not
// reach process either.
TEST_F(Delivery, NothingIsPostedForANullApiOrProxy)
{
    RecordingWidget widget;
    EXPECT_EQ(MAPI_postObserverEvent(nullptr, &widget), 0);
    EXPECT_EQ(MAPI_postObserverEvent(&api, nullptr), 0);
    EXPECT_EQ(widget.pendingEvents(), 0);
    process_bridge(nullptr);
    process_bridge(&widget);
    EXPECT_EQ(widget.callCount(), 0);
}

// One row of the table: the value passed in and the integer expected in the write log. The name
// becomes part of the test name, so it must be unique and valid there.
struct TruncationCase
{
    const char* name;
    double value;
    int written;
};

class SetInformation : public testing::TestWithParam<TruncationCase>
{
};

// setMemAPI() and a full numeric address are enough to write; no binding is needed.
TEST_P(SetInformation, WritesTheValueTruncatedTowardZero)
{
    FakeMemAPI api;
    api.start();
    RecordingWidget widget;
    widget.setMemAPI(&api);
    widget.setMemAPIaddress(5, 7, 2);
    EXPECT_TRUE(widget.setInformation(GetParam().value));
    const std::vector<memapi_testing::Write> writes = api.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].element, 5);
    EXPECT_EQ(writes[0].param, 7);
    EXPECT_EQ(writes[0].channel, 2);
    EXPECT_EQ(writes[0].value, GetParam().written);
}

// 3.9 giving 3 rules out rounding, and -3.9 giving -3 rules out rounding down, which would give
// -4.
INSTANTIATE_TEST_SUITE_P(Table, SetInformation,
                         testing::Values(TruncationCase{"Positive", 3.9, 3},
                                         TruncationCase{"Negative", -3.9, -3},
                                         TruncationCase{"Whole", 64.0, 64}),
                         [](const testing::TestParamInfo<TruncationCase>& info) { return info.param.name; });

TEST_F(Delivery, AnIncompleteAddressGivesNoInformationAndWritesNothing)
{
    RecordingWidget widget;
    widget.setMemAPI(&api);
    widget.setMemAPIaddress(5, 7, -1);
    double value = 1.5;
    double min = 2.5;
    double max = 3.5;
    bool valid = false;
    EXPECT_FALSE(widget.getInformation(value, min, max, valid));
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(min, 2.5);
    EXPECT_EQ(max, 3.5);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(widget.setInformation(3.0));
    EXPECT_TRUE(api.writes().empty());

    api.minimum = -64;
    api.maximum = 63;
    api.setValue(5, 7, 0, 12);
    // Channel 0 completes the address: only -1 counts as unset. The seeded 12 comes back with the
    // range -64 to 63.
    widget.setMemAPIaddress(5, 7, 0);
    EXPECT_TRUE(widget.getInformation(value, min, max, valid));
    EXPECT_EQ(value, 12.0);
    EXPECT_EQ(min, -64.0);
    EXPECT_EQ(max, 63.0);
    EXPECT_TRUE(valid);
}

// Channel 9 survives the -1 while element and param are replaced; a real channel, 2, then replaces
// it.
TEST_F(Delivery, ANumericAddressKeepsTheChannelOnlyForMinusOne)
{
    RecordingWidget widget;
    widget.setMemAPIaddress(1, 1, 9);
    widget.setMemAPIaddress(5, 7, -1);
    EXPECT_EQ(widget.element, 5);
    EXPECT_EQ(widget.param, 7);
    EXPECT_EQ(widget.channel, 9);
    widget.setMemAPIaddress(5, 7, 2);
    EXPECT_EQ(widget.channel, 2);
}

TEST_F(Delivery, RebindingToANumericAddressDisconnectsTheOldOne)
{
    RecordingWidget widget;
    bind(widget);
    // Looked up while the widget is still bound, so the old address can be triggered after the
    // change.
    TObserverProxy* observer = api.MAPI_findObserver(widget.observerId(), nullptr);
    widget.setMemAPIaddress(5, 7, 2);
    EXPECT_FALSE(widget.isConnected());
    observer->activate(nullptr);
    EXPECT_EQ(widget.callCount(), 0);
}

// Covers a proxy with no address, which stays as it was, an unresolved one, which hides unless
// auto-hide is disabled, and a bound one, which is shown even if hidden before.
TEST_F(Delivery, ApplyConnectionShowsHidesOrLeavesTheWidget)
{
    RecordingWidget plain;
    plain.show();
    plain.applyConnection(0);
    EXPECT_TRUE(plain.isVisible());

    RecordingWidget unresolved;
    unresolved.show();
    unresolved.setNamedAddress(QStringLiteral("no such address"));
    api.MAPI_assignServer(&unresolved, 0);
    EXPECT_FALSE(unresolved.isConnected());
    EXPECT_FALSE(unresolved.isVisible());

    RecordingWidget kept;
    kept.autoHideDisabled = true;
    kept.show();
    kept.setNamedAddress(QStringLiteral("no such address"));
    api.MAPI_assignServer(&kept, 0);
    EXPECT_TRUE(kept.isVisible());

    RecordingWidget bound;
    bound.hide();
    bind(bound);
    EXPECT_TRUE(bound.isVisible());
    EXPECT_NE(api.MAPI_findObserver(MAPI_observerId(4, 6, 1), nullptr), nullptr);
    // The counter raised during registration must be back at zero, or the widget would stay
    // silenced.
    EXPECT_EQ(bound.silence(), 0);
}

TEST_F(Delivery, TheAddressListHoldsTheBoundAddressOnly)
{
    RecordingWidget widget;
    EXPECT_TRUE(widget.getAddressList().isEmpty());
    bind(widget);
    const QList<IMemAPI::TSingleAddress*> list = widget.getAddressList();
    ASSERT_EQ(list.size(), 1);
    // The list points at the widget's own address base, not at a copy, so an entry is valid only
    // as long as the widget.
    EXPECT_EQ(list[0], static_cast<IMemAPI::TSingleAddress*>(&widget));
    EXPECT_EQ(list[0]->element, 4);
    EXPECT_EQ(list[0]->param, 6);
    EXPECT_EQ(list[0]->channel, 1);
    widget.disconnectMemAPI();
    EXPECT_TRUE(widget.getAddressList().isEmpty());
}

// The new name is parsed at once through the API kept from the binding, but the widget stays
// disconnected until it is assigned again.
TEST_F(Delivery, ANewNamedAddressDisconnectsAndParsesAgain)
{
    RecordingWidget widget;
    bind(widget);
    TObserverProxy* observer = api.MAPI_findObserver(widget.observerId(), nullptr);
    widget.setNamedAddress(QStringLiteral("8/9"));
    EXPECT_FALSE(widget.isConnected());
    ASSERT_EQ(widget.parsedAddress().count, 1);
    EXPECT_EQ(widget.parsedAddress().entries[0].element, 8);
    EXPECT_EQ(widget.parsedAddress().entries[0].param, 9);
    observer->activate(nullptr);
    EXPECT_EQ(widget.callCount(), 0);

    // An empty name must also drop the entries parsed from the previous one.
    widget.setNamedAddress(QString());
    EXPECT_EQ(widget.parsedAddress().count, 0);
    EXPECT_EQ(widget.parsedAddress().entries, nullptr);
}

// The call is a plain function pointer, so the lambdas in the table must not capture anything.
// withStream tells whether process should receive the stream's address or null.
struct OperationCase
{
    const char* name;
    int (*call)(TMemProxy& proxy, QDataStream& stream);
    int operation;
    bool withStream;
};

class Operations : public testing::TestWithParam<OperationCase>
{
};

// Needs no API, because the operations call process directly on the GUI thread. The stream pointer
// is only compared for identity, never read as bytes.
TEST_P(Operations, ReachProcessWithTheirCodeAndExtra)
{
    RecordingWidget widget;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    GetParam().call(widget, stream);
    ASSERT_EQ(widget.callCount(), 1);
    const memapi_testing::ProcessCall call = widget.calls()[0];
    EXPECT_EQ(call.operation, GetParam().operation);
    EXPECT_EQ(call.extra, 42u);
    EXPECT_EQ(call.data, GetParam().withStream ? reinterpret_cast<const Q_UINT8*>(&stream) : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Operations,
    testing::Values(
        OperationCase{"Copy", [](TMemProxy& p, QDataStream& s) { return p.copyParameters(s, 42); }, 3, true},
        OperationCase{"Paste", [](TMemProxy& p, QDataStream& s) { return p.pasteParameters(s, 42); }, 2,
                      true},
        OperationCase{"Reset", [](TMemProxy& p, QDataStream&) { return p.reset2defaults(42); }, 1, false},
        OperationCase{"Alternative", [](TMemProxy& p, QDataStream&) { return p.reset2AltDefaults(42); }, 4,
                      false}),
    [](const testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

// Starting at 2 instead of 0 tells restoring the counter apart from clearing it. The inner scopes
// matter, because the helper's destructor puts the value back. A second argument of 0 raises the
// counter to 3, while 2 leaves it alone.
TEST(SilentHelper, RaisesTheCounterOnlyWhileANotificationIsShown)
{
    unsigned char counter = 2;
    {
        const TMemSilentHelper silent(counter, 0);
        EXPECT_EQ(counter, 3);
    }
    EXPECT_EQ(counter, 2);
    {
        const TMemSilentHelper silent(counter, 2);
        EXPECT_EQ(counter, 2);
    }
    EXPECT_EQ(counter, 2);
}

} // namespace

} // namespace mem_proxy_test
