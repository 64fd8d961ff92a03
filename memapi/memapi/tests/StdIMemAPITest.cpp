/*
 * Checks the memory API's base behaviour through a fake: error texts, associations, the suspend
 * count, the observer registry, the companion object and the lock. Status calls answer 0 for
 * success and a code with the top bit set for failure; yes-or-no queries such as MAPI_suspended
 * use the same pair, 0 for yes and the failure code for no. Observers are held under an id packed
 * from element, param and channel, and a trigger on one of them calls process on the proxies
 * registered there. start() and stop() frame the working life, and some tests call stop() early to
 * see what still answers afterwards.
 */
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "MemApiTestSupport.h"
#include "memapi/HostInterfaces.h"

namespace std_imemapi_test
{

namespace
{

using memapi_testing::FakeMemAPI;
using memapi_testing::RecordingWidget;

// The cast is needed because the calls return int and the literal exceeds its range; as an int the
// code is negative.
constexpr int kFailure = static_cast<int>(0x80000008u);
constexpr int kBadIndex = static_cast<int>(0x80000003u);

// Preferences with one value for property 0.
class Prefs : public IPrefsQuery
{
public:
    explicit Prefs(QVariant device) : m_device(std::move(device)) {}
    // Keys other than 0 give an invalid QVariant.
    QVariant getProperty(int key) const override { return key == 0 ? m_device : QVariant(); }
    QUuid getGUID(bool) const override { return {}; }
    int setProperty(int, const QVariant&) override { return 0; }
    int getClientInfo(IMPClientInfo**) override { return kFailure; }
    int writeToStream(QDataStream&) override { return 0; }
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }

private:
    QVariant m_device;
};

class Base : public testing::Test
{
protected:
    void SetUp() override { api.start(); }
    FakeMemAPI api;
};

struct ErrorTextCase
{
    // Becomes the suffix of the generated test's name, so it must be unique within the table and
    // consist of characters valid in an identifier.
    const char* name;
    // Unsigned, since a literal such as 0x80000003u would be a narrowing error when an int is
    // initialized in braces.
    std::uint32_t code;
    const char* text;
};

class ErrorText : public testing::TestWithParam<ErrorTextCase>
{
};

TEST_P(ErrorText, WritesTheCodeAsItsThirtyTwoBitValueInLowerCaseHex)
{
    // Not started: translating a code needs no running memory API.
    FakeMemAPI api;
    QString text;
    // The code goes in as an int, negative when the top bit is set. -1 must give exactly eight f
    // digits, neither a minus sign nor a value widened to 64 bits, and small codes get no leading
    // zeros.
    EXPECT_EQ(api.MAPI_translateErrorCode(static_cast<int>(GetParam().code), &text), 0);
    EXPECT_EQ(text, QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorText,
                         testing::Values(ErrorTextCase{"Small", 255, "error code:0xff"},
                                         ErrorTextCase{"Timeout", 1460, "error code:0x5b4"},
                                         ErrorTextCase{"Zero", 0, "error code:0x0"},
                                         ErrorTextCase{"BadIndex", 0x80000003u, "error code:0x80000003"},
                                         ErrorTextCase{"Failure", 0x80000008u, "error code:0x80000008"},
                                         ErrorTextCase{"MinusOne", 0xFFFFFFFFu, "error code:0xffffffff"}),
                         [](const testing::TestParamInfo<ErrorTextCase>& info) { return info.param.name; });

TEST(ErrorTextWithoutText, AnswersFailure)
{
    FakeMemAPI api;
    // Without a place for the text the call answers failure and does not write through the null
    // pointer.
    EXPECT_EQ(api.MAPI_translateErrorCode(255, nullptr), kFailure);
}

struct DeviceCase
{
    const char* name;
    int property;
    int stored;
};

class Associate : public testing::TestWithParam<DeviceCase>
{
};

// 257 is 0x101, so its low byte 1 is kept. 7 is the largest value accepted, while 8 and 9 are
// stored as 0.
TEST_P(Associate, KeepsTheLowByteOfPropertyZeroWhenBelowEight)
{
    FakeMemAPI api;
    api.start();
    Prefs prefs(GetParam().property);
    EXPECT_EQ(api.MAPI_associate(nullptr, &prefs, 0, nullptr), 0);
    EXPECT_EQ(api.preferenceValue(), GetParam().stored);
    EXPECT_EQ(api.MAPI_prefs(), &prefs);
}

INSTANTIATE_TEST_SUITE_P(Table, Associate,
                         testing::Values(DeviceCase{"Nine", 9, 0}, DeviceCase{"Seven", 7, 7},
                                         DeviceCase{"LowByteOne", 257, 1}, DeviceCase{"Eight", 8, 0}),
                         [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

TEST_F(Base, AssociatingAnotherIndexAnswersBadIndexAndChangesNothing)
{
    Prefs first(3);
    Prefs second(5);
    // These two addresses serve only as distinguishable values to compare and must not be
    // dereferenced.
    auto* proxy = reinterpret_cast<TMIDIProxyInOut*>(0x1000);
    auto* services = reinterpret_cast<IClientServices*>(0x2000);
    ASSERT_EQ(api.MAPI_associate(proxy, &first, 0, services), 0);

    // The second call passes null and other preferences along with index 1. The four checks after
    // it show that none of them replaced what index 0 had stored.
    EXPECT_EQ(api.MAPI_associate(nullptr, &second, 1, nullptr), kBadIndex);
    EXPECT_EQ(api.MAPI_ioProxy(0), proxy);
    EXPECT_EQ(api.MAPI_ioProxy(1), nullptr);
    EXPECT_EQ(api.MAPI_prefs(), &first);
    EXPECT_EQ(api.MAPI_cs(), services);
    EXPECT_EQ(api.preferenceValue(), 3);
}

TEST_F(Base, InitializeGoesOnlineWithNothingSuspendedIgnoredOrClosing)
{
    EXPECT_EQ(api.MAPI_online(), 1u);
    // The failure code means "no" in these four queries, not that the call went wrong.
    EXPECT_EQ(api.MAPI_ignoreIntermediateChanges(), kFailure);
    EXPECT_EQ(api.MAPI_suspended(), kFailure);
    EXPECT_EQ(api.MAPI_blocked(), kFailure);
    EXPECT_EQ(api.MAPI_closingDown(false), kFailure);
    EXPECT_EQ(api.MAPI_proxiesNeeded(), 1);

    EXPECT_EQ(api.MAPI_setIgnoreIntermediateChanges(true), 0);
    EXPECT_EQ(api.MAPI_ignoreIntermediateChanges(), 0);
    EXPECT_EQ(api.MAPI_setOnline(0), 0);
    EXPECT_EQ(api.MAPI_online(), 0u);
}

TEST_F(Base, AnAssociationNeverStoredReadsNullAndAStoredOneIsReplaced)
{
    // The outputs start with a random id and 99, so the checks prove that the call cleared them.
    QUuid editor = QUuid::createUuid();
    int value = 99;
    // The answer is 0 even when nothing is stored under the key; the null id is what tells a
    // missing association.
    EXPECT_EQ(api.MAPI_getAssociatedEditor(1, 2, 3, 4, editor, value), 0);
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(value, 0);

    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    EXPECT_EQ(api.MAPI_associateEditor(1, -2, 3, 4, first, 10), 0);
    // The same four numbers form the same key, negative ones included, so this replaces the first
    // entry.
    EXPECT_EQ(api.MAPI_associateEditor(1, -2, 3, 4, second, 20), 0);
    EXPECT_EQ(api.MAPI_getAssociatedEditor(1, -2, 3, 4, editor, value), 0);
    EXPECT_EQ(editor, second);
    EXPECT_EQ(value, 20);
    // Another fourth number is another key.
    EXPECT_EQ(api.MAPI_getAssociatedEditor(1, -2, 3, 5, editor, value), 0);
    EXPECT_TRUE(editor.isNull());
}

// Suspension holds only while the count is above zero. Here it runs 1, 2, 1 (suspended), 0, -1, 0
// (not suspended), 1 (suspended), so an unmatched release cancels one later suspend.
TEST_F(Base, SuspendCallsNestAndTheCountMayFallBelowZero)
{
    api.MAPI_suspendNotifications(true);
    api.MAPI_suspendNotifications(true);
    api.MAPI_suspendNotifications(false);
    EXPECT_EQ(api.MAPI_suspended(), 0);
    EXPECT_EQ(api.MAPI_suspendNotifications(false), 0);
    EXPECT_EQ(api.MAPI_suspended(), kFailure);
    api.MAPI_suspendNotifications(false);
    EXPECT_EQ(api.MAPI_suspended(), kFailure);
    // The count stands at -1: one more suspend only brings it back to 0.
    api.MAPI_suspendNotifications(true);
    EXPECT_EQ(api.MAPI_suspended(), kFailure);
    api.MAPI_suspendNotifications(true);
    EXPECT_EQ(api.MAPI_suspended(), 0);
}

TEST_F(Base, AfterClosingDownNothingIsRegisteredOrPosted)
{
    RecordingWidget widget;
    widget.setMemAPI(&api);
    widget.setMemAPIaddress(3, 4, 0);

    EXPECT_EQ(api.MAPI_closingDown(true), 0);
    // The argument false only asks: the closing state set by the line before stays on, and 0
    // confirms it.
    EXPECT_EQ(api.MAPI_closingDown(false), 0);
    // Registering answers 0 although nothing is stored, so the answer does not tell whether an
    // observer exists; only the lookup does.
    EXPECT_EQ(api.MAPI_registerObserver(&widget, widget.observerId(), nullptr), 0);
    EXPECT_EQ(api.MAPI_findObserver(widget.observerId(), nullptr), nullptr);

    // Posting is dropped in the same way. The pending count stays at 0, so no event is counted
    // that will not arrive.
    EXPECT_EQ(MAPI_postObserverEvent(&api, &widget), 0);
    EXPECT_EQ(widget.pendingEvents(), 0);
    memapi_testing::drainEvents();
    EXPECT_EQ(widget.callCount(), 0);
    EXPECT_EQ(api.frequentTasks, 0);
}

TEST_F(Base, ProxiesUnderOneIdShareOneObserverAndOneTriggerReachesBoth)
{
    RecordingWidget first;
    RecordingWidget second;
    const unsigned int id = MAPI_observerId(5, 7, 2);
    // The channel takes the low 11 bits, the param the next 11 and the element the rest: 20971520
    // + 14336 + 2 = 20985858.
    EXPECT_EQ(id, (5u << 22) | (7u << 11) | 2u);
    EXPECT_EQ(api.MAPI_registerObserver(&first, id, nullptr), 0);
    TObserverProxy* observer = api.MAPI_findObserver(id, nullptr);
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(api.MAPI_registerObserver(&second, id, nullptr), 0);
    // The second registration joins the existing observer, so pointers obtained earlier stay
    // usable.
    EXPECT_EQ(api.MAPI_findObserver(id, nullptr), observer);

    observer->activate(nullptr);
    ASSERT_EQ(first.callCount(), 1);
    ASSERT_EQ(second.callCount(), 1);
    EXPECT_EQ(first.calls()[0].operation, 0);
    EXPECT_EQ(first.calls()[0].data, nullptr);

    EXPECT_EQ(api.MAPI_unregisterObserver(&first, id), 0);
    // The observer outlives the first proxy because the second is still registered under the id.
    EXPECT_EQ(api.MAPI_findObserver(id, nullptr), observer);
    observer->activate(nullptr);
    EXPECT_EQ(first.callCount(), 1);
    EXPECT_EQ(second.callCount(), 2);
}

// Repeating a registration is harmless: the proxy is entered once, so one trigger gives one call.
TEST_F(Base, ARegistrationTwiceUnderOneIdStillDeliversOnce)
{
    RecordingWidget widget;
    const unsigned int id = MAPI_observerId(1, 1, 1);
    api.MAPI_registerObserver(&widget, id, nullptr);
    api.MAPI_registerObserver(&widget, id, nullptr);
    api.MAPI_findObserver(id, nullptr)->activate(nullptr);
    EXPECT_EQ(widget.callCount(), 1);
}

TEST_F(Base, AGivenObserverIsTakenForANewIdAndLeftOutsideForAHeldOne)
{
    const unsigned int id = MAPI_observerId(2, 0, 0);
    auto* taken = new TObserverProxy; // owned by the registry from here on
    // The proxy may be null, in which case the observer is registered with nobody to call yet.
    EXPECT_EQ(api.MAPI_registerObserver(nullptr, id, taken), 0);
    EXPECT_EQ(api.MAPI_findObserver(id, nullptr), taken);

    RecordingWidget widget;
    // On the stack, so the registry must not take it over and delete it. The widget joins the
    // observer already held, which is why a trigger on this one reaches nobody.
    TObserverProxy refused;
    EXPECT_EQ(api.MAPI_registerObserver(&widget, id, &refused), 0);
    EXPECT_EQ(api.MAPI_findObserver(id, nullptr), taken);
    refused.activate(nullptr);
    EXPECT_EQ(widget.callCount(), 0);
    taken->activate(nullptr);
    EXPECT_EQ(widget.callCount(), 1);
}

TEST_F(Base, AUserEventTriggersEveryProxyAndOtherEventsAreNotTaken)
{
    RecordingWidget first;
    RecordingWidget second;
    const unsigned int id = MAPI_observerId(9, 9, 9);
    api.MAPI_registerObserver(&first, id, nullptr);
    api.MAPI_registerObserver(&second, id, nullptr);
    TObserverProxy* observer = api.MAPI_findObserver(id, nullptr);

    // 1000 is QEvent::User, the first type Qt leaves to applications. The number given here
    // travels with the event and reaches each proxy as data.
    TObserverEvent event(0x1234);
    EXPECT_EQ(event.type(), QEvent::Type(1000));
    EXPECT_TRUE(observer->event(&event));
    ASSERT_EQ(first.callCount(), 1);
    ASSERT_EQ(second.callCount(), 1);
    const memapi_testing::ProcessCall call = first.calls()[0];
    EXPECT_EQ(call.operation, 0);
    EXPECT_EQ(call.extra, 0u);
    ASSERT_NE(call.data, nullptr);
    // The recorded call keeps just a pointer, so the value is read while the event is still in
    // scope. A trigger through activate(nullptr) delivers null instead.
    EXPECT_EQ(*reinterpret_cast<const quint16*>(call.data), 0x1234);

    QTimerEvent timer(1);
    QEvent deferredDelete(QEvent::DeferredDelete);
    // false means that the event was not taken. The null event is answered the same way, and none
    // of the three reaches a proxy.
    EXPECT_FALSE(observer->event(&timer));
    EXPECT_FALSE(observer->event(&deferredDelete));
    EXPECT_FALSE(observer->event(nullptr));
    EXPECT_EQ(first.callCount(), 1);
}

TEST_F(Base, TheWorkspaceIsForgottenWhenItIsDestroyed)
{
    int code = 0;
    EXPECT_EQ(api.MAPI_workspace(&code), nullptr);
    EXPECT_EQ(code, kFailure);
    auto* area = new QMdiArea;
    EXPECT_EQ(api.MAPI_setWorkspace(area), 0);
    EXPECT_EQ(api.MAPI_workspace(&code), area);
    EXPECT_EQ(code, 0);
    // Deleted from outside, without telling the memory API. It must notice by itself and answer
    // null with the failure code, not a dangling pointer.
    delete area;
    EXPECT_EQ(api.MAPI_workspace(&code), nullptr);
    EXPECT_EQ(code, kFailure);
}

TEST_F(Base, TheBlinkTimerIsMadeOnceAsAChildOfTheCompanionAndGoesWithIt)
{
    // Both outputs start with values the call must change, so false and 0 below can only come from
    // it.
    bool state = true;
    int code = -1;
    QTimer* timer = api.MAPI_blinkingTimer(&state, &code);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(state);
    EXPECT_EQ(timer->interval(), 512);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->parent(), api.companion());
    // Both outputs are optional, and a repeated call returns the existing timer and makes no
    // second one.
    EXPECT_EQ(api.MAPI_blinkingTimer(nullptr, nullptr), timer);

    QPointer<QTimer> guard(timer);
    // stop() destroys the companion and with it the timer, its child. Pointers to the timer must
    // not be kept beyond this point; the QPointer turns null by itself.
    api.stop();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(Base, SignalsAndSlotsOfTheCompanionConnectAndDisconnect)
{
    memapi_testing::SignalRecorder recorder;
    QObject sender;
    // The recorder lives on the stack, so the companion must not be renamed while this connection
    // stands: deleteLater would then schedule it for deletion.
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(objectNameChanged(QString)), &recorder, SLOT(deleteLater()), true),
              0);
    // Signals given as text are resolved at run time, so an unknown name shows up as a failure
    // code and not as a compile error.
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(noSuchSignal()), &recorder, SLOT(deleteLater()), true), kFailure);
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(objectNameChanged(QString)), &recorder, SLOT(deleteLater()), false),
              0);
    // The connection is already gone, and a disconnect that finds nothing answers failure.
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(objectNameChanged(QString)), &recorder, SLOT(deleteLater()), false),
              kFailure);

    // The companion's slot deleteLater, connected to another object's signal.
    QPointer<QObject> companion(api.companion());
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(deleteLater()), &sender, SIGNAL(objectNameChanged(QString)), true), 0);
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(deleteLater()), &sender, SIGNAL(objectNameChanged(QString)), false),
              0);
    // Fires the signal after the disconnect. A connection left over would have called deleteLater
    // on the companion.
    sender.setObjectName(QStringLiteral("renamed"));
    memapi_testing::drainEvents();
    EXPECT_FALSE(companion.isNull());
}

TEST_F(Base, ReadingFromAPortGoesToReadMIDI)
{
    // A very short system exclusive message: 0xF0 opens it and 0xF7 closes it.
    const unsigned char bytes[] = {0xF0, 0x43, 0xF7};
    // The result 7 is neither the port nor the length. The length passed on is what the fake keeps
    // in lastReadLength.
    EXPECT_EQ(api.MAPI_readMIDIFromPort(3, bytes, 3, true, false), 7);
    EXPECT_EQ(api.lastReadLength, 3);
}

TEST_F(Base, LockingAfterTerminateAnswersFailureInsteadOfCrashing)
{
    EXPECT_EQ(api.MAPI_tryLock(), 0);
    EXPECT_EQ(api.MAPI_lock(false), 0);
    api.stop();
    // Once stopped, both lock calls answer failure and the companion is null, so a caller that may
    // come late has to check the result before it goes on.
    EXPECT_EQ(api.MAPI_lock(true), kFailure);
    EXPECT_EQ(api.MAPI_tryLock(), kFailure);
    EXPECT_EQ(api.companion(), nullptr);
}

// A thread that still comes into the memory API after terminate is a fault: its scope lock still guards the
// registry rather than silently locking nothing, and the fault is reported, once.
TEST_F(Base, AScopeLockAfterTerminateStillLocksAndIsReportedOnce)
{
    api.stop();
    // Capturing starts after stop(), so only output from the calls below is compared, and any
    // further text on stderr would fail the test.
    testing::internal::CaptureStderr();
    // Three calls go through the scope lock, but the message is expected once. The count still
    // works: it rises, is seen and falls again.
    EXPECT_EQ(api.MAPI_suspendNotifications(true), 0);
    EXPECT_EQ(api.MAPI_suspended(), 0);
    EXPECT_EQ(api.MAPI_suspendNotifications(false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "!!! memory API: its lock was taken after its termination\n");
    EXPECT_EQ(api.MAPI_lock(true), kFailure) << "an explicit lock still answers failure";
}

} // namespace

} // namespace std_imemapi_test
