/*
 * Drives notifiers, value-range proxies and name observers against a fake memory API. A test puts
 * a value into the fake with setValue, then triggers the object under test through process,
 * through the observer registered under its id, or through one of its own setters. It then
 * compares what reached the recorder or the line edit with what the fake logged in writes().
 * Values placed with api.setValue do not enter that log, so an empty log shows that nothing was
 * written back. Notifications raised on a worker thread and name changes arrive through the event
 * loop, so those tests have to pump events before they check.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>
#include <QLineEdit>

#include <thread>

#include "MemApiTestSupport.h"
#include "memapi/ParamInfo.h"

namespace notifiers_test
{

namespace
{

using memapi_testing::FakeMemAPI;
using memapi_testing::processEventsUntil;
using memapi_testing::SignalRecorder;

class Notifier : public testing::Test
{
protected:
    void SetUp() override { api.start(); }

    // A notifier of element 10, param 3 on channel 2, connected to recorder.onValue.
    CSimpleNotifier* bound(const char* slot = SLOT(onValue(int)))
    {
        return CSimpleNotifier::Create(api, &recorder, QStringLiteral("10/3"), 2, slot);
    }

    // Triggers the notifier on the calling thread, without an observer or an event in between. The
    // call carries no value: the notifier fetches it from the fake, so api.setValue has to come
    // first.
    void notify(CSimpleNotifier* notifier) { notifier->process(nullptr, 0, 0); }

    // Declared before the recorder and therefore destroyed after it. Create makes the recorder the
    // parent of its notifiers, so they go while the memory API they are bound to still exists.
    FakeMemAPI api;
    SignalRecorder recorder;
};

// The parameter list of the slot decides what is delivered: a slot that takes an int and a
// CSimpleNotifier* also receives the emitting notifier, a slot with an int alone gets just the
// value.
TEST_F(Notifier, ASlotThatNamesTheNotifierGetsValueChangedObj)
{
    CSimpleNotifier* withSender = bound(SLOT(onValueFrom(int, CSimpleNotifier*)));
    api.setValue(10, 3, 2, 40);
    notify(withSender);
    ASSERT_EQ(recorder.values, std::vector<int>{40});
    // An ASSERT, because the next line indexes the first sender.
    ASSERT_EQ(recorder.senders.size(), 1u);
    EXPECT_EQ(recorder.senders[0], withSender);

    // A second recorder keeps the two notifiers apart, since both are bound to 10/3 on channel 2.
    // Its sender list stays empty because onValue has no sender to store.
    SignalRecorder other;
    CSimpleNotifier* plain =
        CSimpleNotifier::Create(api, &other, QStringLiteral("10/3"), 2, SLOT(onValue(int)));
    notify(plain);
    EXPECT_EQ(other.values, std::vector<int>{40});
    EXPECT_TRUE(other.senders.empty());
    EXPECT_EQ(plain->parent(), &other);
}

TEST_F(Notifier, CreateBindsToTheChannelAndRegistersTheObserver)
{
    CSimpleNotifier* notifier = bound();
    EXPECT_EQ(notifier->element, 10);
    EXPECT_EQ(notifier->param, 3);
    EXPECT_EQ(notifier->channel, 2);
    EXPECT_EQ(notifier->memAPI(), &api);
    // The observer is looked up by the id made of element, param and channel, which shows that
    // Create registered the notifier and did not just store its address. Activating it must then
    // lead to the slot, on this thread and without events.
    TObserverProxy* observer = api.MAPI_findObserver(MAPI_observerId(10, 3, 2), nullptr);
    ASSERT_NE(observer, nullptr);
    api.setValue(10, 3, 2, 5);
    observer->activate(nullptr);
    EXPECT_EQ(recorder.values, std::vector<int>{5});
    // The delivery leaves the silence count balanced; a count left raised would hold back later
    // writes.
    EXPECT_EQ(notifier->silence(), 0);
}

// Channel -1 makes Create leave the notifier unbound: it keeps the address text, but has no memory
// API until MAPI_assignServer connects it.
TEST_F(Notifier, WithoutAChannelOnlyTheAddressIsSet)
{
    CSimpleNotifier* notifier =
        CSimpleNotifier::Create(api, &recorder, QStringLiteral("10/3"), -1, SLOT(onValue(int)));
    EXPECT_EQ(notifier->namedAddress(), QStringLiteral("10/3"));
    EXPECT_EQ(notifier->memAPI(), nullptr);
    EXPECT_FALSE(notifier->isConnected());
    // The channel comes from this call, since the address "10/3" names only element and param.
    api.MAPI_assignServer(notifier, 1);
    EXPECT_TRUE(notifier->isConnected());
    EXPECT_EQ(notifier->channel, 1);
}

TEST_F(Notifier, ANumericAddressWithoutOwnerIsBoundWithoutASignal)
{
    IMemAPI::TSingleAddress address;
    address.element = 7;
    address.param = 1;
    address.channel = 0;
    // Without a receiver there is no parent to delete the notifier, so the test owns it. The slot
    // text is given, but there is no object to connect it to.
    std::unique_ptr<CSimpleNotifier> notifier(
        CSimpleNotifier::Create(api, nullptr, &address, 0, SLOT(onValue(int))));
    EXPECT_TRUE(notifier->isConnected());
    EXPECT_EQ(notifier->element, 7);
    EXPECT_NE(api.MAPI_findObserver(MAPI_observerId(7, 1, 0), nullptr), nullptr);
}

// With the value unchanged at 12, the recorder's count goes 1, 1, 2, 3, 3, 4: first delivery,
// repeat suppressed, repeat forced, edit state learned, same state, state changed.
TEST_F(Notifier, AnEqualValueEmitsOnlyWithAlwaysUpdateOrAChangedEditState)
{
    CSimpleNotifier* notifier = bound();
    api.setValue(10, 3, 2, 12);
    notify(notifier);
    notify(notifier);
    EXPECT_EQ(recorder.values, std::vector<int>{12});

    notifier->setAlwaysUpdate(true);
    notify(notifier);
    EXPECT_EQ(recorder.values.size(), 2u);
    // Switched off again, or the setValue calls below would emit regardless of the edit state and
    // prove nothing about it.
    notifier->setAlwaysUpdate(false);

    // The first edit state the memory API tells counts as a change; the same state again does not.
    api.editStateKnown = true;
    notifier->setValue(12);
    EXPECT_EQ(recorder.values.size(), 3u);
    notifier->setValue(12);
    EXPECT_EQ(recorder.values.size(), 3u);
    api.editEnabled = false;
    notifier->setValue(12);
    EXPECT_EQ(recorder.values.size(), 4u);
    // setValue(12) emitted twice, yet wrote nothing, because 12 is the value already held:
    // emitting and writing are decided separately.
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Notifier, ANotificationUpdatesTheCacheWithoutWritingBack)
{
    CSimpleNotifier* notifier = bound();
    api.setValue(10, 3, 2, 99);
    notify(notifier);
    EXPECT_EQ(notifier->getValue(), 99);
    // The value came from the model, so writing it back would only echo the model's own change.
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Notifier, ANewValueIsWrittenUnlessSilencedOrOffTheGuiThread)
{
    CSimpleNotifier* notifier = bound();
    notifier->setValue(3);
    ASSERT_EQ(api.writes().size(), 1u);
    EXPECT_EQ(api.writes()[0].element, 10);
    EXPECT_EQ(api.writes()[0].param, 3);
    EXPECT_EQ(api.writes()[0].channel, 2);
    EXPECT_EQ(api.writes()[0].value, 3);

    // silenceCounter() gives access to the count itself, so whoever raises it has to lower it
    // again. A raised count stops the write but not the signal: the recorder gets 4 while the log
    // stays at one entry.
    ++notifier->silenceCounter();
    notifier->setValue(4);
    --notifier->silenceCounter();
    EXPECT_EQ(api.writes().size(), 1u);
    EXPECT_EQ(recorder.values, (std::vector<int>{3, 4}));

    // Off the GUI thread setValue has no effect here: neither the log nor the recorder grows.
    std::thread worker([notifier] { notifier->setValue(5); });
    // Joined before the checks, so that the log and the recorder are not read while the worker may
    // still touch them.
    worker.join();
    EXPECT_EQ(api.writes().size(), 1u);
    EXPECT_EQ(recorder.values.size(), 2u);
    // The model still holds 3, the only value that was written; 4 was silenced and 5 came from the
    // worker.
    EXPECT_EQ(api.value(10, 3, 2), 3);
}

// Five notifications from the worker collapse into a single delivery, which runs once the GUI
// thread handles its events.
TEST_F(Notifier, ANotificationOnAWorkerArrivesOnceOnTheGuiThread)
{
    CSimpleNotifier* notifier = bound();
    api.setValue(10, 3, 2, 21);
    std::thread worker(
        [notifier]
        {
            for (int i = 0; i < 5; ++i)
                notifier->process(nullptr, 0, 0);
        });
    worker.join();
    // Nothing may have arrived yet, as this thread has not run its events since the worker
    // started. A value here would mean that the slot ran on the worker.
    EXPECT_TRUE(recorder.values.empty());
    ASSERT_TRUE(processEventsUntil([&] { return !recorder.values.empty(); }));
    // The wait above ends with the first value. Draining the rest gives a surplus delivery the
    // chance to show up before the count is checked.
    memapi_testing::drainEvents();
    EXPECT_EQ(recorder.values, std::vector<int>{21});
    EXPECT_EQ(notifier->pendingEvents(), 0);
}

TEST_F(Notifier, ResetPasteAndCopyWorkThroughTheModel)
{
    CSimpleNotifier* notifier = bound();
    api.setValue(10, 3, 2, 50);
    api.defaultValue = 64;
    // The reset writes the default 64 over the stored 50, which is why the copied record below
    // carries 64.
    notifier->reset2defaults(0);
    ASSERT_EQ(api.writes().size(), 1u);
    EXPECT_EQ(api.writes()[0].value, 64);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Writer and reader must agree on the version, because the record contains a QVariant and its
    // encoding depends on it.
    out.setVersion(QDataStream::Qt_4_0);
    EXPECT_EQ(notifier->copyParameters(out, 0), 0);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    const TParamInfoReader copied(&in);
    EXPECT_EQ(copied.element, 10);
    EXPECT_EQ(copied.param, 3);
    EXPECT_EQ(copied.channel, 2);
    EXPECT_EQ(copied.value, 64);

    // A record of another parameter: taken only when the memory API calls the two identical.
    QByteArray record;
    QDataStream recordOut(&record, QIODevice::WriteOnly);
    TParamInfo info;
    info.element = 10;
    info.param = 4;
    info.value = 17;
    // The temporary is enough: the constructor writes the record.
    TParamInfoWriter(info, &recordOut);
    QDataStream refused(record);
    notifier->pasteParameters(refused, 0);
    EXPECT_EQ(api.writes().size(), 1u);
    api.identical = true;
    // A new stream starts at the beginning of the record again, whatever the refused attempt
    // consumed.
    QDataStream accepted(record);
    notifier->pasteParameters(accepted, 0);
    ASSERT_EQ(api.writes().size(), 2u);
    EXPECT_EQ(api.writes()[1].value, 17);
}

TEST_F(Notifier, ARangeIsClampedAndIncrementsStopAtItsEnds)
{
    auto* proxy = new CValueRangeProxy(&recorder);
    QObject::connect(proxy, &CSimpleNotifier::valueChanged, &recorder, &SignalRecorder::onValue);
    // The second argument is not itself a legal value: 128 gives the maximum 127.
    proxy->setRange(0, 128);
    EXPECT_EQ(proxy->minimum(), 0);
    EXPECT_EQ(proxy->maximum(), 127);
    EXPECT_EQ(proxy->clipWithinRange(200), 127);
    EXPECT_EQ(proxy->clipWithinRange(-5), 0);
    EXPECT_EQ(proxy->clipWithinRange(64), 64);

    // The address has to be known before MAPI_assignServer, which binds the proxy to it.
    proxy->setNamedAddress(QStringLiteral("10/3"));
    api.MAPI_assignServer(proxy, 2);
    // A range set by hand survives the connection.
    EXPECT_EQ(proxy->maximum(), 127);
    proxy->setValue(127);
    // Counts are compared before and after, because at the upper end incValue must neither emit
    // 127 again nor write it. One step down then yields 126 in both places.
    const std::size_t emitted = recorder.values.size();
    proxy->incValue();
    EXPECT_EQ(recorder.values.size(), emitted);
    EXPECT_EQ(api.writes().size(), 1u);
    proxy->decValue();
    EXPECT_EQ(recorder.values.back(), 126);
    EXPECT_EQ(api.writes().back().value, 126);

    proxy->setValue(0);
    const std::size_t atBottom = recorder.values.size();
    proxy->decValue();
    EXPECT_EQ(recorder.values.size(), atBottom);
}

TEST_F(Notifier, ARangeNotSetByHandComesFromTheModel)
{
    // With no setRange call the limits are taken from the memory API when the proxy is connected,
    // so they have to be in place before MAPI_assignServer.
    api.minimum = -12;
    api.maximum = 12;
    auto* proxy = new CValueRangeProxy(&recorder);
    proxy->setNamedAddress(QStringLiteral("10/3"));
    api.MAPI_assignServer(proxy, 2);
    EXPECT_EQ(proxy->minimum(), -12);
    EXPECT_EQ(proxy->maximum(), 12);
    api.setValue(10, 3, 2, 40);
    proxy->process(nullptr, 0, 0);
    // The limits do not alter a value that comes from the model: 40 is kept as read, and only
    // clipWithinRange cuts it to 12.
    EXPECT_EQ(proxy->getValue(), 40);
    EXPECT_EQ(proxy->clipWithinRange(proxy->getValue()), 12);
}

TEST_F(Notifier, AnInactiveRangeIgnoresTheModelButStillStoresAndEmits)
{
    auto* proxy = new CValueRangeProxy(&recorder);
    QObject::connect(proxy, &CSimpleNotifier::valueChanged, &recorder, &SignalRecorder::onValue);
    proxy->setRange(0, 100);
    proxy->setNamedAddress(QStringLiteral("10/3"));
    api.MAPI_assignServer(proxy, 2);
    // Called after the connection is made, so the silence that follows comes from the mode and not
    // from a missing binding.
    proxy->disableActiveMode();
    api.setValue(10, 3, 2, 30);
    proxy->process(nullptr, 0, 0);
    EXPECT_TRUE(recorder.values.empty());
    // A value set by hand is still stored and emitted, but it does not reach the model.
    proxy->setValue(8);
    EXPECT_EQ(recorder.values, std::vector<int>{8});
    EXPECT_TRUE(api.writes().empty());
    EXPECT_EQ(proxy->getValue(), 8);
}

TEST_F(Notifier, ARangeOfSixteenChannelsObservesEachOfThem)
{
    auto* range = new CSimpleNotifierRange(&recorder, "parts", 16);
    QObject::connect(range, &CSimpleNotifier::valueChanged, &recorder, &SignalRecorder::onValue);
    range->setNamedAddress(QStringLiteral("30/1"));
    api.MAPI_assignServer(range, 0);
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_NE(api.MAPI_findObserver(MAPI_observerId(30, 1, channel), nullptr), nullptr) << channel;
    EXPECT_EQ(api.MAPI_findObserver(MAPI_observerId(30, 1, 16), nullptr), nullptr);

    // The value is placed on channel 0 while the trigger comes from channel 15. The recorder gets
    // 9, so the range reads its own channel whichever observer fires.
    api.setValue(30, 1, 0, 9);
    api.MAPI_findObserver(MAPI_observerId(30, 1, 15), nullptr)->activate(nullptr);
    EXPECT_EQ(recorder.values, std::vector<int>{9});

    range->disconnectMemAPI();
    // 10 differs from the 9 delivered before, so a range that was still attached would emit. The
    // observer itself can still be found after the disconnect.
    api.setValue(30, 1, 0, 10);
    api.MAPI_findObserver(MAPI_observerId(30, 1, 15), nullptr)->activate(nullptr);
    EXPECT_EQ(recorder.values.size(), 1u);

    // With zero channels, connecting registers no observer at all.
    auto* none = new CProxyNotifier(&recorder, "none", 0);
    none->setNamedAddress(QStringLiteral("31/1"));
    api.MAPI_assignServer(none, 0);
    EXPECT_EQ(api.MAPI_findObserver(MAPI_observerId(31, 1, 0), nullptr), nullptr);
    // metaObject() reports the nearest class with a meta-object of its own, so a CProxyNotifier
    // without one would give the name of its base.
    EXPECT_STREQ(none->metaObject()->className(), "CProxyNotifier");
}

// Name observers ------------------------------------------------------------------------------------------

class Names : public testing::Test
{
protected:
    void SetUp() override { api.start(); }

    // A name observer of the line edit, bound to element 40 from param 8 on channel 1.
    TNameObserver* observe(bool longName)
    {
        TNameObserver* observer = TNameObserver::CreateAndConnect(&edit, QStringLiteral("40/8/1"), longName);
        api.MAPI_assignServer(observer, 1);
        // Clears whatever the binding queued, so that a test counts only the events it causes
        // itself.
        memapi_testing::drainEvents();
        return observer;
    }

    FakeMemAPI api;
    QLineEdit edit;
};

TEST_F(Names, ALongNameIsWrittenFourCharactersPerParameterPaddedWithSpaces)
{
    TNameObserver* observer = observe(true);
    int emitted = 0;
    QObject::connect(observer, qOverload<const QString&>(&TNameObserver::nameChange),
                     [&emitted] { ++emitted; });
    observer->setName(false, QStringLiteral("Piano"));
    const std::vector<memapi_testing::Write> writes = api.writes();
    ASSERT_EQ(writes.size(), 4u);
    // The first character sits in the highest byte: "Pian" is 50 69 61 6E, then "o" is 6F followed
    // by three spaces (20). The last two parameters hold spaces only, for 16 characters in all.
    const quint32 expected[4] = {0x5069616E, 0x6F202020, 0x20202020, 0x20202020};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(writes[i].element, 40);
        EXPECT_EQ(writes[i].param, 8 + i);
        EXPECT_EQ(writes[i].channel, 1);
        EXPECT_EQ(static_cast<quint32>(writes[i].value), expected[i]) << i;
    }
    // Four parameters are written, but the name counts as one change.
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(edit.text(), QStringLiteral("Piano"));
    // This code is the answer for "not suspended", so the write leaves no suspension behind.
    EXPECT_EQ(api.MAPI_suspended(), static_cast<int>(0x80000008u));
}

TEST_F(Names, AShortNameOnALongObserverDoesNothing)
{
    TNameObserver* observer = observe(true);
    // The flag true marks a short name. On an observer made for a long one the call is dropped as
    // a whole: no write, and the held name stays empty.
    observer->setName(true, QStringLiteral("Bass"));
    EXPECT_TRUE(api.writes().empty());
    EXPECT_TRUE(observer->getName().isEmpty());
}

TEST_F(Names, AShortNameFillsOneParameterAndWideCharactersBecomeZero)
{
    TNameObserver* observer = observe(false);
    // B is 0x42 and U+00E4 still fits a byte as 0xE4. U+20AC does not fit and becomes 00, and s is
    // 0x73, which gives 0x42E40073.
    observer->setName(true, QString::fromUtf8("B\u00e4\u20acs"));
    const std::vector<memapi_testing::Write> writes = api.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(static_cast<quint32>(writes[0].value), 0x42E40073u);
}

TEST_F(Names, AChangeOfAnyNameParameterReachesTheEditOnceWithTheNameReadBack)
{
    TNameObserver* observer = observe(true);
    // The parameters the name lives in are observed, not the first four of the element.
    for (int param = 8; param < 12; ++param)
        EXPECT_NE(api.MAPI_findObserver(MAPI_observerId(40, param, 1), nullptr), nullptr) << param;
    EXPECT_EQ(api.MAPI_findObserver(MAPI_observerId(40, 0, 1), nullptr), nullptr);

    int emitted = 0;
    QObject::connect(observer, qOverload<const QString&>(&TNameObserver::nameChange),
                     [&emitted] { ++emitted; });
    // "Or" then a zero byte in the second position: only its first character counts; then "gan!".
    api.setValue(40, 8, 1, 0x4F720000);
    // 0x67 is "g" and 0x616E21 is "an!". The zero bytes add no characters, so the words join to
    // "Organ!" without gaps.
    api.setValue(40, 9, 1, 0x67000000);
    api.setValue(40, 10, 1, 0x616E2100);
    // Two of the four observers fire before any event is handled, and both triggers must end in
    // one nameChange.
    api.MAPI_findObserver(MAPI_observerId(40, 9, 1), nullptr)->activate(nullptr);
    api.MAPI_findObserver(MAPI_observerId(40, 11, 1), nullptr)->activate(nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return emitted > 0; }));
    memapi_testing::drainEvents();
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(observer->getName(), QStringLiteral("Organ!"));
    EXPECT_EQ(edit.text(), QStringLiteral("Organ!"));
}

TEST_F(Names, ReturnInTheEditWritesItsText)
{
    TNameObserver* observer = observe(true);
    edit.setText(QStringLiteral("Strings"));
    // Emitting the signal stands for the key press. Four writes in total show that setText alone
    // wrote nothing, and 0x53747269 is "Stri".
    emit edit.returnPressed();
    EXPECT_EQ(observer->getName(), QStringLiteral("Strings"));
    ASSERT_EQ(api.writes().size(), 4u);
    EXPECT_EQ(static_cast<quint32>(api.writes()[0].value), 0x53747269u);
}

} // namespace

} // namespace notifiers_test
