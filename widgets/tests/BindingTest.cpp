/*
 * Exercises how widgets bind to a recording memory API: whether an address is accepted, what is
 * registered and what is written afterwards. A test creates widgets under one page, gives them
 * addresses and then assigns the server to the page, which resolves the addresses and connects the
 * widgets. From there it either clicks a widget and reads the writes, gestures and undo steps the
 * API recorded, or changes a value in the API, notifies, and looks at the widget. Parameterised
 * suites run the same body over tables of addresses, widget classes and reset settings.
 */
#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

#include <functional>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "utilities/Helpers.h"
#include "widgets/Binding.h"
#include "widgets/Dial.h"
#include "widgets/Fader.h"
#include "widgets/Keyboard.h"
#include "widgets/LabelDisplay.h"
#include "widgets/NameEditor.h"
#include "widgets/OnOffButton.h"
#include "widgets/PixmapSlider.h"
#include "widgets/RadioButton.h"
#include "widgets/SpinButton.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace binding_test
{

using widget_bench::Parameter;
using widget_bench::RecordingMemAPI;

// kSwitch: element 5, param 7, 0..1, default 0. kMode: element 5, param 8, 0..3, default 2.
constexpr int kElement = 5;
constexpr int kSwitch = 7;
constexpr int kMode = 8;

// Members are destroyed in reverse order, so the page and the widgets it owns go while the API
// they were bound to still exists. Keep api declared before page.
class Binding : public testing::Test
{
protected:
    void SetUp() override
    {
        api.addParameter(QStringLiteral("kTest/kSwitch"),
                         Parameter{kElement, kSwitch, 0, 1, 0, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kMode"),
                         Parameter{kElement, kMode, 0, 3, 2, std::nullopt, {}});
        // 2047 is the largest number that fits the key's 11 parameter bits; the next two entries
        // lie one past the limit, 2048 for the parameter and 1024 for the 10 bits left to the
        // element.
        api.addParameter(QStringLiteral("kTest/kLast"), Parameter{kElement, 2047, 0, 1, 0, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kWideParam"),
                         Parameter{kElement, 2048, 0, 1, 0, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kWideElement"), Parameter{1024, 1, 0, 1, 0, std::nullopt, {}});
        page.resize(200, 100);
    }

    // The page owns the button, so tests never delete it. It is 20 by 20 at the page's origin,
    // which puts the usual click at (10, 10) inside it. The address is only stored here; nothing
    // connects until bind().
    COnOffButton* onOff(const QString& address)
    {
        auto* button = new COnOffButton(&page, "switch");
        button->resize(20, 20);
        button->setNamedAddress(address);
        return button;
    }

    CRadioButton* radio(const QString& address, int onValue)
    {
        auto* button = new CRadioButton(&page, "choice");
        // The on value also spreads the buttons out: value 1 starts at x 30 and value 3 at x 90,
        // each 24 wide, so they neither overlap one another nor leave the 200 pixel page.
        button->setGeometry(30 * onValue, 40, 24, 24);
        button->setOnValue(onValue);
        button->setNamedAddress(address);
        return button;
    }

    // Call this after the widgets exist and have their addresses, because it works on what the
    // page holds at that moment. The channel matters to addresses starting with FE: bound with 3,
    // such a widget copies a record for channel 3.
    void bind(int channel = 0) { api.MAPI_assignServer(&page, channel); }

    RecordingMemAPI api;
    QWidget page;
};

// Keeps the order of the writes but drops element, parameter and channel, so it suits tests in
// which a single parameter can be written.
std::vector<int> writtenValues(const RecordingMemAPI& api)
{
    std::vector<int> values;
    for (const widget_bench::Write& write : api.writes())
        values.push_back(write.value);
    return values;
}

// Unresolved addresses --------------------------------------------------------------------------------------

struct HiddenCase
{
    // Used as the suffix of the generated test name, so it has to be unique within its table and
    // made of letters, digits or underscores. The same holds for the name field of the other case
    // tables.
    const char* name;
    bool radio;
    // Applied to the on/off button only. A radio row must leave it false, since the expected
    // hidden state is computed from it for both kinds.
    bool disableAutoHide;
};

class BindingUnresolved : public Binding, public testing::WithParamInterface<HiddenCase>
{
};

// A key that is not in the API must leave the widget unconnected. Hiding is the default reaction;
// a button that opted out stays in place but is just as silent when clicked.
TEST_P(BindingUnresolved, HidesTheWidgetUnlessKeptAndWritesNothing)
{
    const HiddenCase& row = GetParam();
    QAbstractButton* button = nullptr;
    if (row.radio)
        button = radio(QStringLiteral("00kTest/kMissing"), 1);
    else
    {
        COnOffButton* made = onOff(QStringLiteral("00kTest/kMissing"));
        // Has to come before bind(), which is the step that hides an unresolved widget.
        made->setDisableAutoHide(row.disableAutoHide);
        button = made;
    }
    bind();
    // QAbstractButton knows nothing of TMemProxy, so the proxy side of the object is reached by a
    // cross cast at run time.
    EXPECT_FALSE(dynamic_cast<TMemProxy*>(button)->isConnected());
    // The page is never shown, so isVisible() would be false in either case. isHidden() tells a
    // child that was hidden itself from one that merely waits for its parent.
    EXPECT_EQ(button->isHidden(), !row.disableAutoHide);
    // (12, 12) lies inside both the 20 pixel on/off button and the 24 pixel radio button.
    widget_bench::click(button, QPoint(12, 12));
    EXPECT_TRUE(api.writes().empty());
    EXPECT_TRUE(api.registrations().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BindingUnresolved,
                         testing::Values(HiddenCase{"OnOff", false, false},
                                         HiddenCase{"OnOffKept", false, true},
                                         HiddenCase{"Radio", true, false}),
                         [](const testing::TestParamInfo<HiddenCase>& info) { return info.param.name; });

// Addresses whose observer key would collide with another parameter's are refused at binding.
struct KeyCase
{
    const char* name;
    const char* address;
    int channel;
    bool accepted;
    unsigned int key; // element << 22 | param << 11 | channel, typed by hand
};

class BindingKeys : public Binding, public testing::WithParamInterface<KeyCase>
{
};

// An accepted address must register exactly the one key typed in the table. For kSwitch on channel
// 2047 that is 5 << 22 = 20971520, plus 7 << 11 = 14336, plus 2047, which makes 20987903.
TEST_P(BindingKeys, OnlyAddressesTheObserverKeyHoldsAreBound)
{
    const KeyCase& row = GetParam();
    COnOffButton* button = onOff(QString::fromLatin1(row.address));
    bind(row.channel);
    EXPECT_EQ(button->isConnected(), row.accepted);
    EXPECT_EQ(button->isHidden(), !row.accepted);
    if (row.accepted)
        EXPECT_EQ(api.registrations(), (std::vector<long long>{row.key}));
    else
        EXPECT_TRUE(api.registrations().empty());
    // The click proves the refusal from the other side: a bound button writes once, a refused one
    // not at all, even though the parameter itself exists in the API.
    widget_bench::click(button, QPoint(10, 10));
    EXPECT_EQ(api.writes().size(), row.accepted ? 1u : 0u);
}

// The refused rows show the collisions. Parameter 2048 shifted by 11 is bit 22, already set in
// element 5, so the key would equal that of parameter 0. Channel 2048 is bit 11, already set in
// parameter 7, so it would equal kSwitch on channel 0. Element 1024 shifted by 22 leaves 32 bits
// altogether.
INSTANTIATE_TEST_SUITE_P(Cases, BindingKeys,
                         testing::Values(KeyCase{"LastParam", "00kTest/kLast", 0, true, 25163776u},
                                         KeyCase{"LastChannel", "FEkTest/kSwitch", 2047, true, 20987903u},
                                         KeyCase{"Param2048", "00kTest/kWideParam", 0, false, 0u},
                                         KeyCase{"Channel2048", "FEkTest/kSwitch", 2048, false, 0u},
                                         KeyCase{"Element1024", "00kTest/kWideElement", 0, false, 0u}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Every widget bound to one address follows the same binding rules.
struct WidgetKind
{
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    bool properties; // the name editor has the setters as slots but no binding properties
    // The keyboard's key notifiers are notifiers of the memory API and register their own keys; its refusal
    // shows in its own state and in the writes.
    bool ownKeysOnly = true;
};

const WidgetKind kWidgetKinds[] = {
    {"OnOffButton", [](QWidget* page) { return new COnOffButton(page); }, true},
    {"RadioButton", [](QWidget* page) { return new CRadioButton(page); }, true},
    {"Dial", [](QWidget* page) { return new CDial(page); }, true},
    {"LabelDisplay", [](QWidget* page) { return new CLabelDisplay(page); }, true},
    {"TextSlider", [](QWidget* page) { return new CTextSlider(page); }, true},
    {"SpinButton", [](QWidget* page) { return new CSpinButton(page); }, true},
    {"ValuePopup", [](QWidget* page) { return new CVPopup(page); }, true},
    {"Fader", [](QWidget* page) { return new CFader(page); }, true},
    {"PixmapSlider", [](QWidget* page) { return new CPixmapSlider(page); }, true},
    {"NameEditor", [](QWidget* page) { return new CNameEditor(page); }, false},
    {"Keyboard", [](QWidget* page) { return new CKeyboard(page); }, true, false},
};

class BoundWidgets : public Binding, public testing::WithParamInterface<WidgetKind>
{
};

// Runs the refusal for each widget class in the table, since each has to reach the shared binding
// rules through its own code. The parameter exists; only its element number, 1024, is too large.
TEST_P(BoundWidgets, AnAddressBeyondTheObserverKeyLeavesTheWidgetUnboundHiddenAndSilent)
{
    QWidget* widget = GetParam().make(&page);
    auto* proxy = dynamic_cast<TMemProxy*>(widget);
    ASSERT_NE(proxy, nullptr);
    proxy->setNamedAddress(QStringLiteral("00kTest/kWideElement"));
    // Makes sure the later hidden state comes from bind() and not from construction or from
    // setting the address.
    ASSERT_FALSE(widget->isHidden());
    bind();
    EXPECT_FALSE(proxy->isConnected());
    EXPECT_TRUE(widget->isHidden());
    if (GetParam().ownKeysOnly)
        EXPECT_TRUE(api.registrations().empty());
    // A reset is a way to provoke a write that works through the proxy alone, so it serves all the
    // widget classes without knowing where to click on them.
    proxy->reset2defaults(0);
    EXPECT_TRUE(api.writes().empty());
}

TEST_P(BoundWidgets, TheBindingSettersAreSlotsAndTheValuesReadBack)
{
    QWidget* widget = GetParam().make(&page);
    auto* proxy = dynamic_cast<TMemProxy*>(widget);
    ASSERT_NE(proxy, nullptr);
    const QMetaObject* meta = widget->metaObject();
    // indexOfSlot() compares normalised signature text and gives -1 when nothing matches, so a
    // changed argument type fails here although the C++ call would still compile.
    for (const char* slot : {"process(const Q_UINT8*,int,Q_UINT32)", "setNamedAddress(QString)",
                             "setUndoEnable(bool)", "setNumDefaultKind(int)"})
        EXPECT_GE(meta->indexOfSlot(slot), 0) << slot;
    // The setters are called by name through the meta-object and read back through the C++
    // getters, which shows that both ends reach the same state. No server is assigned, so this
    // covers the stored settings alone.
    ASSERT_TRUE(QMetaObject::invokeMethod(widget, "setNamedAddress",
                                          Q_ARG(QString, QStringLiteral("00kTest/kMode"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(widget, "setUndoEnable", Q_ARG(bool, false)));
    ASSERT_TRUE(QMetaObject::invokeMethod(widget, "setNumDefaultKind", Q_ARG(int, 3)));
    EXPECT_EQ(proxy->namedAddress(), QStringLiteral("00kTest/kMode"));
    EXPECT_FALSE(proxy->isUndoEnable());
    EXPECT_EQ(proxy->numDefaultKind(), 3);
    if (!GetParam().properties)
        return; // the name editor offers the setters as slots only
    EXPECT_EQ(widget->property("namedAddress").toString(), QStringLiteral("00kTest/kMode"));
    EXPECT_EQ(widget->property("undoEnable").toBool(), false);
    EXPECT_EQ(widget->property("numDefaultKind").toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundWidgets, testing::ValuesIn(kWidgetKinds),
                         [](const testing::TestParamInfo<WidgetKind>& info) { return info.param.name; });

// Refresh, reset, copy --------------------------------------------------------------------------------------

TEST_F(Binding, ARefreshShowsTheNewValueWithoutWriting)
{
    COnOffButton* button = onOff(QStringLiteral("00kTest/kSwitch"));
    // kMode starts at its default 2, so a radio button standing for 3 begins unchecked and has to
    // change on the refresh.
    CRadioButton* choice = radio(QStringLiteral("00kTest/kMode"), 3);
    bind();
    ASSERT_FALSE(button->isChecked());
    ASSERT_FALSE(choice->isChecked());
    // The value is stored before the notification, so that it is already in place when the widgets
    // are told to refresh.
    api.setValue(kElement, kSwitch, 0, 1);
    api.notify(kElement, kSwitch, 0);
    api.setValue(kElement, kMode, 0, 3);
    api.notify(kElement, kMode, 0);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(choice->isChecked());
    // A refresh that wrote its value back would set off further notifications between widgets on
    // one address, so showing a value must leave the write list empty.
    EXPECT_TRUE(api.writes().empty());
}

struct ResetCase
{
    const char* name;
    int numDefaultKind;
    Qt::KeyboardModifiers modifiers;
    // Stored in the API before binding, so the button comes up showing it.
    int start;
    std::vector<int> written;
};

class BindingReset : public Binding, public testing::WithParamInterface<ResetCase>
{
};

// With kind 1 and Control held, a start of 1 writes the default 0 and a start of 0 writes nothing.
// With kind 0 the modifier has no effect: the click toggles 0 to 1. Qt maps ControlModifier to the
// Command key on macOS.
TEST_P(BindingReset, ACommandClickResetsToTheDefaultOnlyWhenItDiffers)
{
    const ResetCase& row = GetParam();
    api.setValue(kElement, kSwitch, 0, row.start);
    COnOffButton* button = onOff(QStringLiteral("00kTest/kSwitch"));
    button->setNumDefaultKind(row.numDefaultKind);
    bind();
    widget_bench::click(button, QPoint(10, 10), row.modifiers);
    EXPECT_EQ(writtenValues(api), row.written);
}

// kSwitch's default is 0; the on/off button has no alternative default.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingReset,
    testing::Values(
        ResetCase{"DiffersWritesTheDefault", 1, Qt::ControlModifier, 1, {0}},
        ResetCase{"SameWritesNothing", 1, Qt::ControlModifier, 0, {}},
        ResetCase{"KindZeroIsAnOrdinaryClick", 0, Qt::ControlModifier, 0, {1}},
        ResetCase{"AlternativeIsIgnoredByTheButton", 1, Qt::ControlModifier | Qt::ShiftModifier, 1, {}}),
    [](const testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

// A widget with undo companions, bound and copied as every such widget of the library is.
class CompanionWidget : public QWidget, public TMemProxy
{
public:
    explicit CompanionWidget(QWidget* parent) : QWidget(parent) {}
    // Not a QObject of its own class: it takes no notifications, only copies.
    int connectMemAPI() override { return IMemAPI::kSuccess; }
    // The override hands the object to the library's shared routine, so the connection rules
    // tested are the library's and not a copy kept here.
    void applyConnection(int channel) override { NS_Widgets::applyConnection(*this, channel); }
    // For a copy operation rawData is not parameter bytes but a QDataStream passed through the
    // same pointer, hence the casts. Any other operation must return before that, as must a call
    // without data or before the server is there.
    int process(const Q_UINT8* rawData, int operation, Q_UINT32) override
    {
        if (!memAPIReady() || !m_memAPI || operation != kProxyCopy || !rawData)
            return IMemAPI::kSuccess;
        auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
        // The temporary is gone by the end of this statement, so the widget's own record is in the
        // stream before the companions add theirs. Readers depend on that order.
        TParamInfoWriter(*this, m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr), stream,
                         -1);
        companions.writeRecords(*stream);
        return IMemAPI::kSuccess;
    }
    NS_Widgets::TUndoCompanions companions;
};

TEST_F(Binding, CopyWritesOneRecordForAPlainWidget)
{
    api.setValue(kElement, kSwitch, 3, 1);
    COnOffButton* button = onOff(QStringLiteral("FEkTest/kSwitch"));
    bind(3);
    const std::vector<TParamInfo> records =
        RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*button));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].channel, 3);
    EXPECT_EQ(records[0].element, kElement);
    EXPECT_EQ(records[0].param, kSwitch);
    EXPECT_EQ(records[0].value, 1);
}

// Distinct values (1, 3 and 1) and parameters let the test tell which record is which, and so
// check the order as well as the count.
TEST_F(Binding, CopyWritesTheWidgetsRecordFirstThenEachBoundCompanion)
{
    api.setValue(kElement, kSwitch, 0, 1);
    api.setValue(kElement, kMode, 0, 3);
    api.setValue(kElement, 2047, 0, 1);
    auto* widget = new CompanionWidget(&page);
    widget->setNamedAddress(QStringLiteral("00kTest/kSwitch"));
    // The empty entry between the two semicolons keeps its place as a companion but never
    // connects. The list therefore has three companions yet adds only two records, three in all
    // with the widget's own.
    widget->companions.set(widget, QStringLiteral("00kTest/kMode;;00kTest/kLast"));
    ASSERT_EQ(widget->companions.companions().size(), 3);
    bind();
    EXPECT_FALSE(widget->companions.companions().at(1)->isConnected());

    const std::vector<TParamInfo> records =
        RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*widget));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].param, kSwitch);
    EXPECT_EQ(records[0].value, 1);
    EXPECT_EQ(records[1].param, kMode);
    EXPECT_EQ(records[1].value, 3);
    EXPECT_EQ(records[2].param, 2047);
    EXPECT_EQ(records[2].value, 1);

    // A new list replaces the companions.
    widget->companions.set(widget, QStringLiteral("00kTest/kMode"));
    // The new companion needs a binding of its own before it can be copied. One notifier child
    // left shows that the three earlier companions were deleted and not just dropped from the
    // list.
    bind();
    EXPECT_EQ(RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*widget)).size(), 2u);
    EXPECT_EQ(widget->findChildren<CSimpleNotifier*>().size(), 1);
}

// Delivery
// -----------------------------------------------------------------------------------------------------

class CountingOnOff : public COnOffButton
{
public:
    explicit CountingOnOff(QWidget* parent) : COnOffButton(parent, "counted") {}
    // Counts only the calls made while the main thread is running; others are passed on uncounted.
    // The vector is thus touched from one thread and needs no lock.
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override
    {
        if (NS_Utilities::mainThreadRunning())
            guiCalls.push_back(operation);
        return COnOffButton::process(rawData, operation, extra);
    }
    std::vector<int> guiCalls;
};

TEST_F(Binding, ANotificationFromAWorkerReachesTheWidgetOnceOnTheGuiThread)
{
    auto* button = new CountingOnOff(&page);
    button->resize(20, 20);
    button->setNamedAddress(QStringLiteral("00kTest/kSwitch"));
    bind();
    // Drops whatever binding itself delivered, so the list below holds the notification alone.
    button->guiCalls.clear();

    api.setValue(kElement, kSwitch, 0, 1);
    api.notifyFromWorker(kElement, kSwitch, 0, 10);
    // Until the event queue is drained the button must be unchanged: the worker's notification may
    // only be queued, because widgets may be touched on the GUI thread alone.
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(button->guiCalls.empty());
    widget_bench::drainEvents();
    EXPECT_EQ(button->guiCalls, (std::vector<int>{0}));
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(api.writes().empty());
}

// The second click proves the following. Had the second button stayed at 0, its click would have
// written 1 again; as it showed 1, the writes are 1 and then 0.
TEST_F(Binding, TwoWidgetsOnOneAddressFollowEachOther)
{
    COnOffButton* first = onOff(QStringLiteral("00kTest/kSwitch"));
    COnOffButton* second = onOff(QStringLiteral("00kTest/kSwitch"));
    second->move(40, 0);
    bind();
    widget_bench::click(first, QPoint(10, 10));
    EXPECT_TRUE(second->isChecked());
    widget_bench::click(second, QPoint(10, 10));
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(writtenValues(api), (std::vector<int>{1, 0}));
}

// The pointer leaves the 20 pixel button at x 30 and returns before the release, so the click
// still counts. The three moves must add no writes and must not split the gesture.
TEST_F(Binding, APressADragAndAReleaseMakeOneGestureAndOneUndoStep)
{
    COnOffButton* button = onOff(QStringLiteral("00kTest/kSwitch"));
    bind();
    widget_bench::press(button, QPoint(10, 10));
    widget_bench::move(button, QPoint(12, 11));
    widget_bench::move(button, QPoint(30, 11));
    widget_bench::move(button, QPoint(11, 12));
    widget_bench::release(button, QPoint(11, 12));

    const std::vector<widget_bench::Gesture> gestures = api.gestures();
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].moves, 3);
    EXPECT_TRUE(gestures[0].released);
    EXPECT_EQ(writtenValues(api), (std::vector<int>{1}));
    const auto steps = api.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].size(), 1u);
    EXPECT_EQ(steps[0][0].param, kSwitch);
    // The step stores the value from before the click, 0, which is what an undo has to put back;
    // the click itself wrote 1.
    EXPECT_EQ(steps[0][0].value, 0);
}

// Switching undo off must not stop the write itself, only the recording of the old value.
TEST_F(Binding, UndoOffLeavesNoUndoStep)
{
    COnOffButton* button = onOff(QStringLiteral("00kTest/kSwitch"));
    button->setUndoEnable(false);
    bind();
    widget_bench::click(button, QPoint(10, 10));
    EXPECT_EQ(writtenValues(api), (std::vector<int>{1}));
    EXPECT_TRUE(api.undoSteps().empty());
}

// Notifier connections
// ---------------------------------------------------------------------------------------

TEST_F(Binding, ANotifiersChangeReachesItsWidgetsSlotAtOnce)
{
    widget_bench::ValueReceiver receiver;
    // The receiver becomes the notifier's parent, so it owns the notifier and the notifier goes
    // with it. The slot is matched by its signature text at run time.
    CSimpleNotifier* notifier =
        NS_Widgets::makeNotifier(&receiver, QStringLiteral("00kTest/kMode"), SLOT(onValue(int)));
    EXPECT_EQ(notifier->parent(), &receiver);
    // The receiver is not a child of the page, so bind() would not reach its notifier; the server
    // is assigned to it directly.
    api.MAPI_assignServer(&receiver, 0);
    // Removes any value delivered while binding. The event queue is not drained afterwards, so the
    // expected 1 must have arrived within notify() itself.
    receiver.values.clear();
    api.setValue(kElement, kMode, 0, 1);
    api.notify(kElement, kMode, 0);
    EXPECT_EQ(receiver.values, (std::vector<int>{1}));
}

} // namespace binding_test
