// The hardware utility dialog over the editor's own memory API (the core and its factory content behind it,
// no instrument; the MIDI it writes is kept): the tune in hertz, typed tune values, Store online and offline,
// the online watch, the quick-setup names, the form's places and addresses, and its picture in the gallery.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "SyncTestSupport.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/AppServer.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "syncaddon/Utility.h"

namespace utility_test
{

using Bytes = std::vector<unsigned char>;

// The editor's memory API with its preferences in a map and the MIDI it writes kept instead of sent. While
// it counts as online it may write messages of its own, also from other threads: m_mutex guards m_midi.
class CapturingMemAPI final : public R7QIMemAPI
{
public:
    CapturingMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false) {}
    // Null is a possible answer: the test without preferences sets prefs to null and expects Store
    // to send nothing and leave the edit flag up.
    IPrefsQuery* MAPI_prefs() const override { return prefs; }
    int MAPI_writeMIDI(const void* data, int length) const override
    {
        // The bytes are copied into a vector of their own, so a kept message does not depend on
        // the caller's buffer after the call returns.
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_midi.emplace_back(bytes, bytes + length);
        return 0;
    }
    // Tests call this after the dialog is open and just before the action they check, so messages
    // written during opening are not counted.
    void clearMidi()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_midi.clear();
    }
    // The parameter changes written to the system store address 70 00 07.
    std::vector<Bytes> stores() const
    {
        // The lock is held for the whole scan and the matches are returned by value, so the caller
        // can compare them without the lock while other threads go on writing.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Bytes> found;
        // The size test comes first because bytes 5 to 7 are read after it. Byte 2, which carries
        // the device number, is deliberately left out of the match: a store sent with the wrong
        // device number is still returned and then fails the test's comparison.
        for (const Bytes& message : m_midi)
            if (message.size() >= 8 && message[0] == 0xF0 && message[5] == 0x70 && message[6] == 0x00 &&
                message[7] == 0x07)
                found.push_back(message);
        return found;
    }

    // Not owned. SetUp points it at the fixture's own map and TearDown sets it back to null,
    // because this API lives for the whole suite while the map dies with each test.
    IPrefsQuery* prefs = nullptr;

private:
    // Both members are mutable because MAPI_writeMIDI is const in the interface and still has to
    // record the message.
    mutable std::mutex m_mutex;
    mutable std::vector<Bytes> m_midi;
};

using UtilityWindow = SyncInitIEditorExtensions<Utility>;

// The dialog with the memory API but without initialize: it does not watch the online state.
class UnwatchedUtility final : public Utility
{
public:
    explicit UnwatchedUtility(R7QIMemAPI* api) : Utility(nullptr), m_api(api) {}
    // Answers the API given to the constructor, so the dialog can reach the model although
    // EX_postInitialize never ran on it.
    R7QIMemAPI* memapi() override { return m_api; }

private:
    R7QIMemAPI* m_api;
};

// Element and parameter numbers, passed to the API in that order and followed by channel 0. 220
// with 4 is the online state: the tests use 2 for online, 1 for a lost link and 0 for offline. 219
// with 2 is the edit flag of the global settings, 1 while they are not stored.
constexpr short kEditorState = 220;
constexpr short kOnlineParam = 4;
constexpr short kEditFlag = 219;
constexpr short kGlobalFlag = 2;

// The server and the API are created once and shared by the whole suite, while the preferences and
// the list of opened dialogs belong to one test. Whatever a test changes in the shared model
// therefore stays for the next one unless TearDown or the next test sets it again.
class UtilityOverTheMemAPI : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The server comes before the API and is released after it; TearDownTestSuite keeps the
        // reverse order.
        server = CAppServer::Instance();
        api = new CapturingMemAPI;
    }
    static void TearDownTestSuite()
    {
        api->Release();
        api = nullptr;
        // Handles the events still queued after the API's release while the server reference is
        // still held.
        QCoreApplication::processEvents();
        server->release();
    }
    void SetUp() override
    {
        // Key 0 holds the device number, which ends up in the third byte of the store message. It
        // is reset here because one test changes it.
        prefs.values[0] = 0;
        api->prefs = &prefs;
        api->clearMidi();
    }
    void TearDown() override
    {
        // A dialog that closed and was deleted during the test has already cleared its QPointer,
        // and deleting null does nothing. The dialogs go first, while the online state and the
        // preferences are still in place, so that none of them reacts to the resets below.
        for (const QPointer<QWidget>& made : m_made)
            delete made.data();
        setOnline(0);
        api->prefs = nullptr;
    }

    static void setOnline(int state)
    {
        (void)api->MAPI_setIndParam(kEditorState, kOnlineParam, 0, state, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        // The change above is made with ePostUpdate, so the event queue is run here; a dialog
        // watching the state has then been told of it before the caller goes on.
        QCoreApplication::processEvents();
    }
    static int online() { return api->MAPI_getIndParam(kEditorState, kOnlineParam, 0, false, nullptr); }

    // The dialog as the add-on binds it, with the instrument in the given online state.
    QPointer<UtilityWindow> open(int state)
    {
        // The state is set before the dialog exists, so it is what the dialog finds when it is
        // bound. Any value but 2 makes it close itself.
        setOnline(state);
        auto* dialog = new UtilityWindow(nullptr, nullptr);
        // Registered before it is bound, so TearDown deletes the dialog whatever happens in the
        // steps that follow.
        m_made.append(dialog);
        (void)dialog->EX_postInitialize(api);
        // Delivers the notifier's first report. After a state other than 2 the returned pointer
        // may still be set, because the deletion itself waits for gone().
        QCoreApplication::processEvents();
        return dialog;
    }
    // A bound dialog that does not watch the online state.
    QPointer<UnwatchedUtility> openUnwatched()
    {
        auto* dialog = new UnwatchedUtility(api);
        m_made.append(dialog);
        (void)api->MAPI_assignServer(dialog, -1, -1, -1);
        return dialog;
    }
    // Runs the deferred deletions: a closed dialog is gone afterwards.
    template <class T> static bool gone(const QPointer<T>& dialog)
    {
        // processEvents called outside a running event loop leaves DeferredDelete events in the
        // queue, so they have to be sent explicitly; without this line a closed dialog would still
        // look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    static inline CapturingMemAPI* api = nullptr;
    static inline CAppServer* server = nullptr;
    SyncTestSupport::MapPrefs prefs;

private:
    // Guarded pointers, since the dialogs can delete themselves before TearDown walks the list.
    QList<QPointer<QWidget>> m_made;
};

// Opens the tune's typing box, types the text and accepts it as Return does.
void typeInto(CTextSlider* field, const QString& text)
{
    const QPointF centre(field->rect().center());
    // The event goes straight to the field, so the dialog need not be shown or have the focus.
    QMouseEvent click(QEvent::MouseButtonDblClick, centre, field->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &click);
    // A fatal assertion leaves only this helper, not the calling test, which then goes on to its
    // own checks of the value.
    ASSERT_TRUE(field->isEditing());
    auto* box = field->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    box->setText(text);
    field->acceptEditing();
}

TEST_F(UtilityOverTheMemAPI, TheTuneIsShownInHertz)
{
    QPointer<UtilityWindow> dialog = open(2);
    ASSERT_FALSE(dialog.isNull());
    ASSERT_TRUE(dialog->tune->isConnected());
    struct Case
    {
        int value;
        const char* text;
    };
    // One step is a tenth of a cent and 1024 is 440 Hz. 1034 is 1 cent up, 440 * 2^(1/1200) =
    // 440.25, shown as 440.3; 0 is 102.4 cents down, about 414.7.
    for (const Case& c : {Case{1034, "440.3Hz"}, Case{1014, "439.7Hz"}, Case{0, "414.7Hz"},
                          Case{2047, "466.8Hz"}, Case{1024, "440.0Hz"}})
    {
        dialog->tune->setValue(c.value);
        EXPECT_EQ(dialog->tune->value(), c.value);
        EXPECT_EQ(dialog->labelTuneFreq->text(), c.text) << c.value;
    }
    // A change of the model from elsewhere moves the label too.
    const IMemAPI::TSingleAddress& address = *dialog->tune;
    // Writes to the address the slider is bound to, without touching the slider. The loop ended at
    // 1024, so 1034 is a real change and the label has to move from 440.0Hz.
    ASSERT_EQ(api->MAPI_setIndParam(address.element, address.param, address.channel, 1034, 0xFFFFFFFFu,
                                    IMemAPI::ePostUpdate),
              0);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->tune->value(), 1034);
    EXPECT_EQ(dialog->labelTuneFreq->text(), "440.3Hz");
}

TEST_F(UtilityOverTheMemAPI, ANumberTypedIntoTheTuneFieldIsCents)
{
    QPointer<UtilityWindow> dialog = open(2);
    ASSERT_FALSE(dialog.isNull());
    struct Case
    {
        const char* typed;
        int value;
        const char* hertz;
    };
    // The value is 1024 plus ten times the cents: 12.3 gives 1024 + 123 = 1147 and -102.4 gives 0,
    // the lowest value. -0.05 is half a step and lands on 1023, whose 439.97 Hz still reads
    // 440.0Hz.
    for (const Case& c :
         {Case{"12.3", 1147, "443.1Hz"}, Case{"-0.05", 1023, "440.0Hz"}, Case{"-102.4", 0, "414.7Hz"}})
    {
        // Typed into the text field but checked on the slider: both are bound to the same master
        // tune parameter.
        typeInto(dialog->textTune, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->tune->value(), c.value) << c.typed;
        EXPECT_EQ(dialog->labelTuneFreq->text(), c.hertz) << c.typed;
    }
    // The typing box opens with the value in cents.
    dialog->tune->setValue(1147);
    const QPointF centre(dialog->textTune->rect().center());
    QMouseEvent click(QEvent::MouseButtonDblClick, centre, dialog->textTune->mapToGlobal(centre),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog->textTune, &click);
    auto* box = dialog->textTune->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "12.3");
    dialog->textTune->abortEditing();
}

TEST_F(UtilityOverTheMemAPI, StoreOnlineSendsTheGlobalStoreWithTheDeviceNumberAndCloses)
{
    struct Case
    {
        int device;
        Bytes sent;
    };
    // Only the third byte differs: it is 0x10 plus the device number, so device 5 gives 0x15.
    for (const Case& c : {Case{0, {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7}},
                          Case{5, {0xF0, 0x43, 0x15, 0x7F, 0x0D, 0x70, 0x00, 0x07, 0xF7}}})
    {
        SCOPED_TRACE(c.device);
        // The edit flag is raised below, so that reading 0 after the click shows that Store
        // cleared it.
        prefs.values[0] = c.device;
        (void)api->MAPI_setIndParam(kEditFlag, kGlobalFlag, 0, 1, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        QPointer<UtilityWindow> dialog = open(2);
        ASSERT_FALSE(dialog.isNull());
        dialog->show();
        api->clearMidi();
        dialog->btnStore->click();
        // Compares the whole list, so a second store message fails the test just as a wrong byte
        // does.
        EXPECT_EQ(api->stores(), std::vector<Bytes>{c.sent});
        EXPECT_EQ(api->MAPI_getIndParam(kEditFlag, kGlobalFlag, 0, false, nullptr), 0)
            << "the global settings count as stored";
        EXPECT_TRUE(gone(dialog));
    }
}

TEST_F(UtilityOverTheMemAPI, StoreWithoutTheInstrumentOrWithoutPreferencesOnlyCloses)
{
    struct Case
    {
        const char* what;
        int state;
        bool withPrefs;
    };
    for (const Case& c :
         {Case{"offline", 0, true}, Case{"link lost", 1, true}, Case{"no preferences", 2, false}})
    {
        SCOPED_TRACE(c.what);
        setOnline(c.state);
        api->prefs = c.withPrefs ? &prefs : nullptr;
        (void)api->MAPI_setIndParam(kEditFlag, kGlobalFlag, 0, 1, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        // A watching dialog would close by itself in states 0 and 1 before the button could be
        // clicked, so the unwatched one is used here.
        QPointer<UnwatchedUtility> dialog = openUnwatched();
        dialog->show();
        api->clearMidi();
        dialog->btnStore->click();
        EXPECT_TRUE(api->stores().empty());
        // Nothing was sent, so the global settings must still count as changed.
        EXPECT_EQ(api->MAPI_getIndParam(kEditFlag, kGlobalFlag, 0, false, nullptr), 1);
        EXPECT_TRUE(gone(dialog));
    }
}

TEST_F(UtilityOverTheMemAPI, TheDialogClosesWhenTheOnlineStateLeavesTwo)
{
    for (int state : {1, 0})
    {
        SCOPED_TRACE(state);
        QPointer<UtilityWindow> dialog = open(2);
        ASSERT_FALSE(dialog.isNull());
        ASSERT_NE(dialog->onlineNotifier(), nullptr);
        dialog->show();
        // The notifier's first report, 2, leaves the dialog open.
        ASSERT_FALSE(gone(dialog));
        EXPECT_TRUE(dialog->isVisible());
        setOnline(state);
        EXPECT_TRUE(gone(dialog));
    }
    // Opened while the instrument is not online, the dialog closes at once.
    QPointer<UtilityWindow> offline = open(0);
    EXPECT_TRUE(gone(offline));
    EXPECT_EQ(online(), 0);
}

TEST_F(UtilityOverTheMemAPI, EscapeClosesWithoutStoringAndIsTheOnlyKey)
{
    QPointer<UtilityWindow> dialog = open(2);
    ASSERT_FALSE(dialog.isNull());
    dialog->show();
    EXPECT_EQ(SyncTestSupport::shortcutAction(dialog, QStringLiteral("Return")), nullptr);
    EXPECT_EQ(SyncTestSupport::shortcutAction(dialog, QStringLiteral("Enter")), nullptr);
    QAction* escape = SyncTestSupport::shortcutAction(dialog, QStringLiteral("Escape"));
    ASSERT_NE(escape, nullptr);
    api->clearMidi();
    escape->trigger();
    EXPECT_TRUE(api->stores().empty());
    EXPECT_TRUE(gone(dialog));

    QPointer<UtilityWindow> closed = open(2);
    closed->show();
    closed->btnClose->click();
    // The kept messages were last cleared before Escape was triggered, so this covers both ways of
    // closing.
    EXPECT_TRUE(api->stores().empty());
    EXPECT_TRUE(gone(closed));
}

// Types the text into the name field key by key and leaves it with Return.
void typeName(QLineEdit* field, const QString& text)
{
    field->setFocus(Qt::OtherFocusReason);
    // setFocus takes effect only in an active window, which a test run may not have, so the focus
    // event is also sent by hand.
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(field, &in);
    // With the old name selected, the first key typed replaces it instead of adding to it.
    field->selectAll();
    for (const QChar character : text)
    {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(field, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
}

TEST_F(UtilityOverTheMemAPI, EachQuickSetupNameTakesEightCharactersAndIsShownTrimmed)
{
    QPointer<UtilityWindow> dialog = open(2);
    ASSERT_FALSE(dialog.isNull());
    dialog->show();
    CNameEditor* const fields[] = {dialog->quickSetup1Name, dialog->quickSetup2Name, dialog->quickSetup3Name};
    const char* const typed[] = {"  Live 1 and more", "Stage 2", " Studio3"};
    // The limit counts leading blanks: the first eight characters of "  Live 1 and more" are "
    // Live 1", which is shown as "Live 1". " Studio3" is exactly eight characters and loses only
    // its blank.
    const char* const shown[] = {"Live 1", "Stage 2", "Studio3"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(fields[i]->isConnected()) << i;
        EXPECT_EQ(fields[i]->maxLength(), 8);
        typeName(fields[i], QString::fromLatin1(typed[i]));
    }
    // Checked only after all three names are typed, so a field that wrote into another quick
    // setup's name would be caught.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields[i]->text(), shown[i]);
        // Each field holds the name of its own quick setup.
        const IMemAPI::TSingleAddress& address = *fields[i];
        QString stored;
        (void)api->MAPI_getStringParam(address.element, address.param, address.channel, stored);
        EXPECT_EQ(stored.trimmed(), shown[i]);
        EXPECT_LE(stored.size(), 8);
    }
}

TEST_F(UtilityOverTheMemAPI, TheFormsPlacesAndAddressesAreTheDialogs)
{
    QPointer<UtilityWindow> dialog = open(2);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->objectName(), "utility");
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    // gone() depends on this attribute: closing the dialog has to schedule its deletion.
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->contextMenuPolicy(), Qt::NoContextMenu);
    struct Place
    {
        const char* name;
        QRect rect;
        // Null for a widget that is not bound to a parameter; the loop then checks only its place
        // and parent.
        const char* address;
    };
    const Place places[] = {
        {"utilityBackground", {0, 0, 1014, 655}, nullptr},
        {"btnClose", {77, 60, 21, 21}, nullptr},
        {"noteShift", {174, 183, 31, 31}, "00kSystemParam8/kMasterNoteShift"},
        {"textNoteShift", {203, 184, 28, 10}, "00kSystemParam8/kMasterNoteShift"},
        {"tune", {255, 183, 31, 31}, "00kSystemParam16/kMasterTune"},
        {"textTune", {284, 184, 38, 10}, "00kSystemParam16/kMasterTune"},
        {"labelTuneFreq", {336, 184, 60, 10}, nullptr},
        {"powerOnMode", {444, 180, 94, 17}, "00kSystemParam8/kPowerOnMode"},
        {"basicReceiveChannel", {173, 281, 54, 17}, "00kSystemParam8/kBasicReceiveChannel"},
        {"basicTransmitChannel", {173, 325, 54, 17}, "00kSystemParam8/kBasicTransmitChannel"},
        {"midiSync", {358, 281, 72, 17}, "00kSystemSeqParam8/kMidiSync"},
        {"clockOut", {361, 325, 41, 17}, "00kSystemSeqParam8/kMidiClockOut"},
        {"bankSelect", {495, 281, 41, 17}, "00kSystemParam8/kReceiveTransmitBankSelect"},
        {"programChange", {495, 325, 41, 17}, "00kSystemParam8/kReceiveTransmitProgramChange"},
        {"localControl", {613, 281, 41, 17}, "00kSystemParam8/kLocalSwitch"},
        {"controllerReset", {740, 281, 72, 17}, "00kSystemParam8/kControllerReset"},
        {"quickSetup1Name", {177, 413, 63, 10}, "0000kSystemQuickSetup/kName"},
        {"quickSetup1LocalControl", {255, 409, 41, 17}, "0000kSystemQuickSetupParam8/kLocalSwitch"},
        {"quickSetup1MidiSync", {358, 409, 72, 17}, "0000kSystemQuickSetupParam8/kMidiSync"},
        {"quickSetup1ClockOut", {495, 409, 41, 17}, "0000kSystemQuickSetupParam8/kMidiClockOut"},
        {"quickSetup1ArpMidiOutSwitch", {613, 409, 41, 17}, "0000kSystemQuickSetupParam8/kArpMidiOutSwitch"},
        {"quickSetup2Name", {177, 449, 63, 10}, "0001kSystemQuickSetup/kName"},
        {"quickSetup2LocalControl", {255, 445, 41, 17}, "0001kSystemQuickSetupParam8/kLocalSwitch"},
        {"quickSetup2MidiSync", {358, 445, 72, 17}, "0001kSystemQuickSetupParam8/kMidiSync"},
        {"quickSetup2ClockOut", {495, 445, 41, 17}, "0001kSystemQuickSetupParam8/kMidiClockOut"},
        {"quickSetup2ArpMidiOutSwitch", {613, 445, 41, 17}, "0001kSystemQuickSetupParam8/kArpMidiOutSwitch"},
        {"quickSetup3Name", {177, 485, 63, 10}, "0002kSystemQuickSetup/kName"},
        {"quickSetup3LocalControl", {255, 481, 41, 17}, "0002kSystemQuickSetupParam8/kLocalSwitch"},
        {"quickSetup3MidiSync", {358, 481, 72, 17}, "0002kSystemQuickSetupParam8/kMidiSync"},
        {"quickSetup3ClockOut", {495, 481, 41, 17}, "0002kSystemQuickSetupParam8/kMidiClockOut"},
        {"quickSetup3ArpMidiOutSwitch", {613, 481, 41, 17}, "0002kSystemQuickSetupParam8/kArpMidiOutSwitch"},
        {"btnStore", {451, 535, 41, 17}, nullptr},
    };
    for (const Place& place : places)
    {
        SCOPED_TRACE(place.name);
        auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(place.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), place.rect);
        // Comparing through string_view compares the characters, not the pointers. The casts give
        // both branches the common type that the conditional operator needs.
        QWidget* const parent = std::string_view(place.name) == "utilityBackground"
                                    ? static_cast<QWidget*>(dialog.data())
                                    : static_cast<QWidget*>(dialog->utilityBackground);
        EXPECT_EQ(widget->parentWidget(), parent);
        if (!place.address)
            continue;
        // Every address resolves in the editor's model: the widget is bound and shown.
        auto* proxy = dynamic_cast<TMemProxy*>(widget);
        // The lookup yields a plain QWidget, so the binding side is reached by a dynamic cast;
        // null means that the widget cannot carry an address.
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->namedAddress(), place.address);
        EXPECT_TRUE(proxy->isConnected());
        // isHidden is used because the dialog is never shown in this test, so isVisible would be
        // false for every child.
        EXPECT_FALSE(widget->isHidden());
    }
    // Switches change on press; the tune field takes cents; the note shift drops its unit.
    for (COnOffButton* button : {dialog->clockOut, dialog->localControl, dialog->quickSetup2ArpMidiOutSwitch})
    {
        EXPECT_EQ(button->onStateTrigger(), COnOffButton::buttonPush);
        EXPECT_EQ(button->offStateTrigger(), COnOffButton::buttonPush);
    }
    EXPECT_FALSE(dialog->btnStore->isCheckable());
    EXPECT_FALSE(dialog->textTune->useTableId());
    EXPECT_EQ(dialog->textTune->formatLabel(), "%.1f");
    EXPECT_TRUE(dialog->textNoteShift->useTableId());
    // Both ends of the range are tried, so a negative and a positive shift, or whatever the limits
    // are, must show without the unit.
    for (int value : {dialog->noteShift->minimum(), dialog->noteShift->maximum()})
    {
        dialog->noteShift->setValue(value);
        EXPECT_FALSE(dialog->textNoteShift->displayText().contains(QStringLiteral("semi")))
            << dialog->textNoteShift->displayText().toStdString();
    }
}

TEST_F(UtilityOverTheMemAPI, ThePictureShowsTheHertzInOrangeAndIsLeftInTheGallery)
{
    QPointer<UtilityWindow> dialog = open(2);
    ASSERT_FALSE(dialog.isNull());
    dialog->tune->setValue(1034);
    dialog->show();
    const QImage picture = dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The scan below uses dialog coordinates as pixel coordinates, which holds only for an
    // unscaled picture; on a scaled display the size differs and the test stops here.
    ASSERT_EQ(picture.size(), QSize(1014, 655));
    int orange = 0;
    // The place of labelTuneFreq. Its parent, the background, starts at 0, 0 of the dialog, so no
    // offset is needed. QRect's bottom and right are inclusive, here 193 and 395, hence the <= in
    // the loops.
    const QRect label(336, 184, 60, 10);
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            if (picture.pixelColor(x, y).rgb() == QColor(255, 153, 0).rgb())
                ++orange;
    // One pixel of the exact colour is enough, since smoothed glyph edges blend with the
    // background and do not match.
    EXPECT_GT(orange, 0) << "the hertz text is drawn in (255, 153, 0)";
    const QString gallery = QStringLiteral(SYNC_GALLERY_DIR);
    // mkpath also succeeds when the directory already exists, so the test can be run again.
    ASSERT_TRUE(QDir().mkpath(gallery));
    EXPECT_TRUE(picture.save(gallery + QStringLiteral("/sync_hardware_utility.png")));
}

} // namespace utility_test
