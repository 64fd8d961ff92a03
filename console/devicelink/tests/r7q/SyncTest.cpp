// Sync and bulk control: the sync dialog and its deferred request, the automatic sync without a dialog, the
// bulk steps with their progress, watchdog and abort, the late synchronisation of an initialisation, and the
// same steps through the device link's own bulk assistant down to the bytes on the device port.
#include <QCoreApplication>
#include <QRect>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "../../../r7q/tests/ConsoleTestSupport.h"
#include "devicelink/BulkAssistant.h"
#include "devicelink/DeviceLinkObjects.h"
#include "memapi/HostInterfaces.h"
#include "r7q/EditorMidi.h"
#include "r7q/LateSynchronizer.h"
#include "r7q/R7QQObject.h"
#include "utilities/Helpers.h"

namespace SyncTest
{

using Bytes = std::vector<unsigned char>;

// The numbered preferences; a key without value answers an invalid QVariant.
class FakePrefs : public IPrefsQuery
{
public:
    QVariant getProperty(int key) const override
    {
        // Assigning a whole map to values, as most tests do, also unsets the keys left out of it,
        // because the assignment replaces the old entries.
        const auto found = values.find(key);
        return found == values.end() ? QVariant() : QVariant(found->second);
    }
    QUuid getGUID(bool) const override { return QUuid(); }
    int setProperty(int key, const QVariant& value) override
    {
        // The value is stored as an int; one that Qt cannot convert is stored as 0.
        values[key] = value.toInt();
        return 0;
    }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream&) override { return 0; }
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }

    std::map<int, int> values;
};

// The component's services: the sync dialog is one widget, open or not; openings are recorded.
class FakeServices : public IClientServices
{
public:
    int CS_mainWidget(QWidget** widget) override
    {
        *widget = nullptr;
        return 0;
    }
    int CS_modulePath(IUnknown*, QString&) override { return 0; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return 0; }
    // The caller's thread is counted before the answer is worked out, so a look from the wrong
    // thread shows even when no dialog is open. The widget is non-null only if the dialog is open
    // and both the class and the number 7 match.
    int CS_isEditorOpened(const QUuid& classId, int number, QWidget** widget) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++askedOnGuiThread;
        else
            ++askedOffGuiThread;
        *widget = dialogOpen && classId == kSyncClass && number == 7 ? &dialog : nullptr;
        return 0;
    }
    int CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return 0; }
    // Opening leaves dialogOpen set, so later queries find the dialog until a test resets the
    // flag. The widget handed out is a member of this object and stays owned by it.
    int CS_openEditor(const QUuid& classId, int entry, QWidget** widget, const QRect* geometry,
                      bool show) override
    {
        // Of the rectangle only its absence is kept, since the pointer need not stay valid after
        // the call.
        opened.push_back({classId, entry, geometry == nullptr, show});
        dialogOpen = true;
        *widget = &dialog;
        return 0;
    }
    int CS_closeEditor(QWidget*) override { return 0; }
    int CS_reopenDefaultEditors(bool) override { return 0; }
    int CS_menuObject(const QString&, QMenu**) override { return 0; }
    int CS_menuObjectFromID(int, QMenu**) override { return 0; }
    int CS_activeWindow(QWidget**) override { return 0; }
    int CS_updatePortInformation() override { return 0; }
    int CS_closeParent() override { return 0; }
    int CS_showHelp(const QString&) override { return 0; }
    int CS_saveViaStream(QDataStream&) override { return 0; }
    int CS_loadViaStream(QDataStream&) override { return 0; }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }

    struct Opening
    {
        QUuid classId;
        int entry;
        bool noRectangle;
        bool shown;
    };
    // fromRfc4122 takes the sixteen bytes in the order in which a UUID is written, so the hex
    // string reads like the identifier itself.
    const QUuid kSyncClass = QUuid::fromRfc4122(QByteArray::fromHex("E3D8C25AD22E4F31BC92EB36645B1D80"));
    // Qt allows a QWidget only once a QApplication exists, so this object cannot be created before
    // one.
    QWidget dialog;
    bool dialogOpen = false;
    std::vector<Opening> opened;
    // Where the windows were asked about: they are the GUI thread's.
    int askedOnGuiThread = 0;
    // Atomic because it is incremented on worker threads, while its GUI-thread counterpart changes
    // on one thread and can be a plain int.
    std::atomic<int> askedOffGuiThread{0};
};

// The recording device link with a scripted bulk assistant and recorded sync starts: each step takes the next
// scripted percentage (the last one stays) and answers the scripted reply count.
class SyncLink : public ConsoleTest::RecordingDeviceLink
{
public:
    // The tests compare these log entries as whole strings, so the wording and the single spaces
    // are part of what they check.
    void setDeviceNumber(CR7QBulkAssistant*, int number) override
    {
        log.add("device " + std::to_string(number));
    }
    bool makeAddressList(CR7QBulkAssistant*, Bulk::BulkType type) override
    {
        log.add("list " + std::to_string(static_cast<int>(type)));
        return true;
    }
    // Logged under another word than the overload for bulk types, so a test can tell which of the
    // two was called.
    bool makeAddressList(CR7QBulkAssistant*, VoiceBank::Bank bank, int number) override
    {
        log.add("voice " + std::to_string(static_cast<int>(bank)) + " " + std::to_string(number));
        return true;
    }
    void clearAddressList(CR7QBulkAssistant*) override { log.add("clear"); }
    // The step also records its direction. isBulkReceive then describes the latest step, which is
    // what an abort's choice about the store to flash is tested against.
    int sendNextBulk(CR7QBulkAssistant*) override
    {
        log.add("send");
        receiving = false;
        return replies;
    }
    int requestNextBulk(CR7QBulkAssistant*) override
    {
        log.add("request");
        receiving = true;
        return replies;
    }
    // Reading consumes the script: with {50, 100} the first call answers 50 and later calls answer
    // 100. An empty script answers 0. The number of entries therefore has to match how often the
    // code under test asks.
    int bulkPercent(CR7QBulkAssistant*) override
    {
        std::lock_guard<std::mutex> lock(m_percentMutex);
        if (percents.size() > 1)
        {
            const int next = percents.front();
            percents.erase(percents.begin());
            return next;
        }
        return percents.empty() ? 0 : percents.front();
    }
    bool isBulkReceive(CR7QBulkAssistant*) override { return receiving; }
    bool sendStoreToFlash(CR7QBulkAssistant*) override
    {
        log.add("store to flash");
        return true;
    }
    void setExpectedReplyNum(CMidiReceive*, int count) override
    {
        log.add("expect " + std::to_string(count));
    }
    // Keeps a copy of the last settings, so a test can look at them after the caller's object is
    // gone.
    bool startAutoSync(CAutoSyncManager*, const AutoSyncSettings& given) override
    {
        log.add("auto sync");
        settings = given;
        return true;
    }

    // Replaces what is left of an earlier script instead of adding to it.
    void script(std::vector<int> values)
    {
        std::lock_guard<std::mutex> lock(m_percentMutex);
        percents = std::move(values);
    }
    // Counts exact matches: "expect 1" does not count "expect -1".
    int count(const std::string& event) const
    {
        const std::vector<std::string> all = log.events();
        return static_cast<int>(std::count(all.begin(), all.end(), event));
    }

    void startTotalRecall(CTotalRecall*, IMPClientProgressHandler* handler) override
    {
        recallHandler = handler;
    }
    // An arbitrary value, easy to recognise, that shows the result is passed through to the
    // caller.
    int cancelTotalRecall(CTotalRecall*) override { return 0x1234; }

    // The number of replies a step announces. At 1 a transfer goes on; a test sets 0 to play a
    // step that had nothing left to ask for.
    std::atomic<int> replies{1};
    IMPClientProgressHandler* recallHandler = nullptr;
    std::atomic<bool> receiving{true};
    AutoSyncSettings settings;

private:
    std::mutex m_percentMutex; // guards percents
    std::vector<int> percents;
};

// Fixture for the tests against the scripted link. It starts with an associated API object, an
// empty event log and the sync dialog still prevented.
class Sync : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        // Only this first install yields the factory to restore later; the second one would return
        // the base fixture's link, so its result is dropped.
        m_previous = R7QDeviceLinkFactory::install(&syncLink);
        MemApiTest::SetUp();
        // The fixture installed its own recording link over ours: ours goes back on top.
        R7QDeviceLinkFactory::install(&syncLink);
        // The object is made after the scripted link is on top, so that its device link objects
        // come from that link.
        api = make();
        ASSERT_NE(api, nullptr);
        editor = api->editorObject();
        // The cast gives null if the watchdog is not the fake one, and the assertion then stops
        // the test before anything could wait for a real time-out.
        bulkWatchdog = dynamic_cast<ConsoleTest::FakeWatchdog*>(editor->bulkWatchdog());
        ASSERT_NE(bulkWatchdog, nullptr);
        ASSERT_EQ(api->MAPI_associate(&port, &prefs, 1, &services), 0);
        // Drops what construction and association logged, so that counts and positions cover the
        // test's own calls.
        syncLink.log.clear();
    }
    void TearDown() override
    {
        // The base tears down first, while the scripted link still exists. The link is a member of
        // this fixture, so the factory must stop pointing to it before the fixture is destroyed.
        MemApiTest::TearDown();
        R7QDeviceLinkFactory::install(m_previous);
    }
    void setParam(short element, short param, short channel, int value)
    {
        // A failing assertion leaves this helper only. The test is marked as failed but carries on
        // with the parameter unset.
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate),
                  0);
    }

    SyncLink syncLink;
    FakePrefs prefs;
    FakeServices services;
    ConsoleTest::RecordingPortProxy port;
    R7QIMemAPI* api = nullptr;
    R7QQObject* editor = nullptr;
    ConsoleTest::FakeWatchdog* bulkWatchdog = nullptr;

private:
    R7QDeviceLinkFactory* m_previous = nullptr;
};

// --- the sync dialog ------------------------------------------------------------------------------------

TEST_F(Sync, ARequestWhileTheTokenIsHeldOpensTheDialogWhenTheTokenComesBack)
{
    ASSERT_EQ(api->MAPI_preventOpenSyncDialog(false), 0);
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    // Answers 0 although nothing opens yet: the request is accepted and remembered, unlike a
    // prevented one, which answers 1.
    EXPECT_EQ(api->MAPI_openSyncDialog(true, false, false), 0);
    EXPECT_TRUE(services.opened.empty());

    ASSERT_EQ(api->MAPI_resetSyncReadyFlag(), 0);
    // No events are processed in between, so the dialog opens inside the call that gives the token
    // back.
    ASSERT_EQ(services.opened.size(), 1u);
    EXPECT_EQ(services.opened[0].classId, services.kSyncClass);
    EXPECT_EQ(services.opened[0].entry, 7);
    EXPECT_TRUE(services.opened[0].noRectangle);
    EXPECT_TRUE(services.opened[0].shown);

    // The request was consumed: the next return of the token opens nothing.
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    ASSERT_EQ(api->MAPI_resetSyncReadyFlag(), 0);
    EXPECT_EQ(services.opened.size(), 1u);
}

TEST_F(Sync, PreventedOrBusyRequestsAnswerOneAndOpenNothing)
{
    // Prevented from the start: only a forced request opens.
    EXPECT_EQ(api->MAPI_openSyncDialog(false, false, false), 1);
    EXPECT_TRUE(services.opened.empty());
    EXPECT_EQ(api->MAPI_openSyncDialog(false, false, true), 0);
    EXPECT_EQ(services.opened.size(), 1u);

    // The dialog is open and a sync runs: even a forced request answers 1.
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    // The difference from a remembered request is the open dialog: with the token held and the
    // dialog closed, the same kind of call answers 0 and opens later.
    EXPECT_EQ(api->MAPI_openSyncDialog(false, false, true), 1);
    ASSERT_EQ(api->MAPI_resetSyncReadyFlag(), 0);
    EXPECT_EQ(services.opened.size(), 1u);

    // The slot of the sync add-on lifts the prevention.
    services.dialogOpen = false;
    editor->callOffPreventOpenSyncDialog();
    EXPECT_EQ(api->MAPI_openSyncDialog(false, false, false), 0);
    EXPECT_EQ(services.opened.size(), 2u);
}

// What an opening does, by its arguments and the editor's state.
TEST_F(Sync, TheOpeningFollowsTheArgumentsTheOnlineStateAndTheSwitches)
{
    // The four outcomes can be told apart by what they leave behind: kPlain opens without a
    // signal, kStart opens and emits the start signal, kRestart emits the restart signal without
    // opening, and kAutoSync neither opens nor signals but starts the automatic sync.
    enum Action
    {
        kPlain,
        kStart,
        kRestart,
        kAutoSync
    };
    // One row of the decision table: the first two call arguments, the state set up beforehand and
    // the outcome. The third argument is true throughout, because the fixture leaves the dialog
    // prevented.
    struct Case
    {
        const char* name;
        bool automatic, unconditional;
        int online;
        bool fresh;
        int editAll;
        bool switchOn, dialogOpen;
        Action expected;
    };
    // The rows show which condition wins. A request that is not automatic opens plainly even when
    // online and edited. Being offline, or fresh and unedited, does the same unless the request is
    // unconditional. After that an open dialog is restarted, one switch that is on starts the
    // dialog, and with all switches off the automatic sync runs. Online states 1 and 2 both count
    // as online.
    const Case cases[] = {
        {"not automatic", false, false, 2, false, 1, false, false, kPlain},
        {"offline", true, false, 0, false, 1, false, false, kPlain},
        {"fresh and unedited", true, false, 2, true, 0, false, false, kPlain},
        {"fresh but edited", true, false, 2, true, 1, false, false, kAutoSync},
        {"unconditional while offline", true, true, 0, true, 0, false, false, kAutoSync},
        {"a switch on", true, false, 1, false, 0, true, false, kStart},
        {"a switch on, dialog open", true, false, 1, false, 0, true, true, kRestart},
        {"all off, dialog open", true, false, 1, false, 0, false, true, kRestart},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        syncLink.log.clear();
        services.opened.clear();
        services.dialogOpen = c.dialogOpen;
        // One switch is enough to choose the dialog, so the rows vary the first and keep the other
        // two off.
        prefs.values = {{560, c.switchOn ? 1 : 0}, {562, 0}, {564, 0}};
        // Parameter 4 of element 220 holds the online state and parameter 1 of element 219 the
        // edit mark; both are set through the API like any other parameter.
        setParam(220, 4, 0, c.online);
        setParam(219, 1, 0, c.editAll);
        editor->setFreshDocument(c.fresh);
        int starts = 0;
        int restarts = 0;
        // The lambdas refer to counters that live for one round, so both connections are removed
        // before the round ends. Left connected, they would write to dead variables in the next
        // round.
        const auto start = QObject::connect(editor, &R7QQObject::syncDialogStart, [&] { ++starts; });
        const auto restart = QObject::connect(editor, &R7QQObject::syncDialogRestart, [&] { ++restarts; });

        EXPECT_EQ(api->MAPI_openSyncDialog(c.automatic, c.unconditional, true), 0);
        QObject::disconnect(start);
        QObject::disconnect(restart);
        EXPECT_EQ(services.opened.size(), c.expected == kPlain || c.expected == kStart ? 1u : 0u);
        EXPECT_EQ(starts, c.expected == kStart ? 1 : 0);
        EXPECT_EQ(restarts, c.expected == kRestart ? 1 : 0);
        EXPECT_EQ(syncLink.count("auto sync"), c.expected == kAutoSync ? 1 : 0);
    }
}

TEST_F(Sync, AnAutomaticOpeningWithTheSwitchesOffStartsTheAutoSyncWithThePreferences)
{
    // The even keys from 560 switch the three parts of the sync on, and the odd keys give their
    // directions. 561 = 1, 563 = 0 and 565 = 7 become true, false and true, so any non-zero value
    // counts as true. Key 0 is the device number.
    prefs.values = {{0, 3}, {560, 0}, {561, 1}, {562, 0}, {563, 0}, {564, 0}, {565, 7}};
    setParam(220, 4, 0, 2);
    editor->setFreshDocument(false);
    ASSERT_EQ(api->MAPI_preventOpenSyncDialog(false), 0);

    EXPECT_EQ(api->MAPI_openSyncDialog(true, false, false), 0);
    EXPECT_TRUE(services.opened.empty());
    ASSERT_EQ(syncLink.count("auto sync"), 1);
    EXPECT_TRUE(syncLink.settings.fromInstrument[0]);
    EXPECT_FALSE(syncLink.settings.fromInstrument[1]);
    EXPECT_TRUE(syncLink.settings.fromInstrument[2]);
    EXPECT_FALSE(syncLink.settings.enabled[0] || syncLink.settings.enabled[1] ||
                 syncLink.settings.enabled[2]);
    EXPECT_EQ(syncLink.settings.deviceNumber, 3);

    // A device number that would change the kind of the sync's messages starts nothing.
    prefs.values[0] = 16;
    // The number shares a byte with the kind of message: device 2 turns 0x20 into 0x22, but 16
    // needs a fifth bit and would give 0x30. The error code has its top bit set, hence the cast to
    // a negative int.
    EXPECT_EQ(api->MAPI_openSyncDialog(true, false, false), static_cast<int>(0x80000008u));
    // Still the one start from before, so the refusal comes ahead of the call to the link.
    EXPECT_EQ(syncLink.count("auto sync"), 1);
}

TEST_F(Sync, ARequestOffTheGuiThreadOpensOnTheGuiThreadWithItsAutomaticFlag)
{
    ASSERT_EQ(api->MAPI_preventOpenSyncDialog(false), 0);
    prefs.values = {{0, 0}, {560, 0}, {562, 0}, {564, 0}};
    setParam(220, 4, 0, 2);
    editor->setFreshDocument(false);
    int result = -1;
    // The GUI thread is blocked in join meanwhile, so the call has to post its work and return. If
    // it waited for the GUI thread, both would hang.
    std::thread([&] { result = api->MAPI_openSyncDialog(true, true, true); }).join();
    EXPECT_EQ(result, 0);
    // The 0 answered above means that the request was posted, not that anything has started.
    EXPECT_EQ(syncLink.count("auto sync"), 0);
    QCoreApplication::processEvents();
    // Carried over: automatic; the other two are false on the GUI thread, which still starts the auto sync
    // here (online, edited document).
    EXPECT_EQ(syncLink.count("auto sync"), 1);
    EXPECT_TRUE(services.opened.empty());
}

// A request from a worker (the receive thread, on a heartbeat) leaves the component's windows alone: they are
// looked at when its call runs on the GUI thread.
TEST_F(Sync, ARequestOffTheGuiThreadLooksAtTheWindowsOnlyOnTheGuiThread)
{
    ASSERT_EQ(api->MAPI_preventOpenSyncDialog(false), 0);
    services.dialogOpen = true;
    // The thread is joined before events are processed, so a look at the windows made during the
    // call itself would show up in the off-thread counter.
    std::thread([&] { (void)api->MAPI_openSyncDialog(true, false, false); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(services.askedOffGuiThread.load(), 0);
    // Guards against passing for the wrong reason: the posted call did run and did ask about the
    // dialog.
    EXPECT_GT(services.askedOnGuiThread, 0);
}

// --- bulk steps -----------------------------------------------------------------------------------------

TEST_F(Sync, PreparingTakesTheDeviceNumberAndTheCurrentBufferOfTheMode)
{
    prefs.values = {{0, 5}};
    // Type 15 means the current buffer and is resolved by mode: it reaches the link as 0 in multi
    // mode and as 4 in voice mode. Other types, such as 14 below, pass unchanged.
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(15)), 0);
    EXPECT_TRUE(syncLink.log.position("device 5") < syncLink.log.position("list 0"));
    ASSERT_TRUE(api->changeMode(Mode::kVoice));
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(15)), 0);
    EXPECT_TRUE(syncLink.log.contains("list 4"));
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(14)), 0);
    EXPECT_TRUE(syncLink.log.contains("list 14"));
    ASSERT_EQ(api->MAPI_prepareBulk(VoiceBank::kNormalUser2, 17), 0);
    // kNormalUser2 has the value 9; the voice number follows it unchanged.
    EXPECT_TRUE(syncLink.log.contains("voice 9 17"));

    syncLink.log.clear();
    prefs.values = {{0, 16}};
    // Both overloads check the device number, and the bank form also checks the voice number,
    // where 128 is too large. They refuse before calling the link, which is why the log stays
    // empty.
    EXPECT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(0)), static_cast<int>(0x80000008u));
    EXPECT_EQ(api->MAPI_prepareBulk(VoiceBank::kNormalUser1, 0), static_cast<int>(0x80000008u));
    prefs.values = {{0, 0}};
    EXPECT_EQ(api->MAPI_prepareBulk(VoiceBank::kNormalUser1, 128), static_cast<int>(0x80000008u));
    EXPECT_TRUE(syncLink.log.events().empty());
    // Takes the port, preferences and services away again. Preparing then fails with the same code
    // as an invalid number.
    EXPECT_EQ(api->MAPI_associate(nullptr, nullptr, 1, nullptr), 0);
    EXPECT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(0)), static_cast<int>(0x80000008u));
}

TEST_F(Sync, ProgressIsEmittedOncePerValueAndAHundredEndsTheBulk)
{
    std::vector<int> progress;
    std::vector<bool> ends;
    QObject::connect(editor, &R7QQObject::bulkProgress, [&](int percent) { progress.push_back(percent); });
    QObject::connect(editor, &R7QQObject::bulkEnd, [&](bool complete) { ends.push_back(complete); });
    // One value for each of the four steps: three at 37, which emit a single progress signal, then
    // 100, which ends the bulk.
    syncLink.script({37, 37, 37, 100});

    for (int step = 0; step < 3; ++step)
        EXPECT_EQ(api->MAPI_sendNextBulk(), 0);
    EXPECT_EQ(progress, std::vector<int>{37});
    EXPECT_EQ(syncLink.count("send"), 3);
    EXPECT_EQ(syncLink.count("expect 1"), 3);
    // The watchdog is armed again by each step that expects a reply, so the time-out runs from the
    // latest step and not from the start of the bulk.
    EXPECT_EQ(bulkWatchdog->armed.load(), 3);
    EXPECT_TRUE(ends.empty());

    // Earlier work may have disarmed the watchdog already, so the check below compares against
    // this count instead of zero.
    const int disarmed = bulkWatchdog->disarmed;
    // The answer 1 means finished. The percentage is read before sending, so this call emits 100
    // and the end without a fourth send.
    EXPECT_EQ(api->MAPI_sendNextBulk(), 1);
    EXPECT_EQ(progress, (std::vector<int>{37, 100}));
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(syncLink.count("send"), 3);
    EXPECT_EQ(bulkWatchdog->disarmed.load(), disarmed + 1);
}

TEST_F(Sync, AReceiveStepWithNothingLeftReportsTheProgressAgainAndDisarms)
{
    std::vector<int> progress;
    QObject::connect(editor, &R7QQObject::bulkProgress, [&](int percent) { progress.push_back(percent); });
    // The step reads the percentage twice. It emits 50 before the request; the request then
    // announces no replies, so it reads again, gets 100 and answers 1.
    syncLink.script({50, 100});
    syncLink.replies = 0;
    const int disarmed = bulkWatchdog->disarmed;
    EXPECT_EQ(api->MAPI_requestNextBulk(), 1);
    EXPECT_EQ(progress, (std::vector<int>{50, 100}));
    EXPECT_EQ(bulkWatchdog->disarmed.load(), disarmed + 1);
    // With no reply to come the watchdog must stay unarmed, or it would later report a stall in a
    // finished transfer.
    EXPECT_EQ(bulkWatchdog->armed.load(), 0);
    EXPECT_FALSE(syncLink.log.contains("expect 0"));
}

TEST_F(Sync, AbortingAfterASendStoresToFlashAndAfterAReceiveDoesNot)
{
    // A single value stays in force, so the transfer remains at 10 percent and can be aborted in
    // either direction.
    syncLink.script({10});
    ASSERT_EQ(api->MAPI_sendNextBulk(), 0);
    EXPECT_EQ(api->MAPI_abortBulk(), 0);
    EXPECT_EQ(syncLink.count("store to flash"), 1);
    // The order matters: the expected reply count is set to -1 first, then the store to flash goes
    // out, and the address list is cleared last.
    EXPECT_TRUE(syncLink.log.position("expect -1") < syncLink.log.position("store to flash"));
    EXPECT_TRUE(syncLink.log.position("store to flash") < syncLink.log.position("clear"));

    syncLink.log.clear();
    // This request follows a send on the same object, which shows that the direction of the latest
    // step decides and not that of the first.
    ASSERT_EQ(api->MAPI_requestNextBulk(), 0);
    EXPECT_EQ(api->MAPI_abortBulk(), 0);
    EXPECT_EQ(syncLink.count("store to flash"), 0);
    EXPECT_EQ(syncLink.count("clear"), 1);
}

// A stalled transfer: the watchdog's time-out comes on its own thread; the error and the failed end follow on
// the GUI thread, after the transfer was aborted.
TEST_F(Sync, AStallReportsErrorOneThenAFailedEndOnTheGuiThreadAfterTheAbort)
{
    EXPECT_EQ(bulkWatchdog->interval, 10000);
    std::vector<std::string> events;
    // Connected without a receiver object, the lambda runs on whichever thread emits. Checking the
    // thread inside it therefore shows where the signal really came from.
    QObject::connect(editor, &R7QQObject::bulkError,
                     [&](Bulk::Error error)
                     {
                         events.push_back("error " + std::to_string(static_cast<int>(error)) +
                                          (NS_Utilities::mainThreadRunning() ? " on GUI" : " elsewhere"));
                         // Looked up while the signal is being handled: at this moment the log
                         // tells whether the address list was already cleared.
                         events.push_back(syncLink.log.contains("clear") ? "aborted" : "not aborted");
                     });
    QObject::connect(editor, &R7QQObject::bulkEnd,
                     [&](bool complete)
                     {
                         events.push_back(std::string(complete ? "end complete" : "end failed") +
                                          (NS_Utilities::mainThreadRunning() ? " on GUI" : " elsewhere"));
                     });
    syncLink.script({20});
    ASSERT_EQ(api->MAPI_sendNextBulk(), 0);
    ASSERT_EQ(bulkWatchdog->armed.load(), 1);

    // The thread is joined before events are processed, so the empty list checked next proves that
    // the time-out only posts its work.
    std::thread([&] { bulkWatchdog->fire(); }).join();
    EXPECT_TRUE(events.empty());
    QCoreApplication::processEvents();
    const std::vector<std::string> expected = {"error 1 on GUI", "aborted", "end failed on GUI"};
    EXPECT_EQ(events, expected);
    // The step that stalled was a send, so the abort behind the time-out also stores to flash.
    EXPECT_EQ(syncLink.count("store to flash"), 1);
}

TEST_F(Sync, TheTokenGoesBackAtTheBulkEndWhenAskedAndTakingItClearsTheRequest)
{
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    EXPECT_TRUE(editor->isBulkTransmitting());
    // Only notes the wish. The token stays taken until emitBulkEnd acts on it.
    ASSERT_EQ(api->MAPI_resetSyncReadyFlagByBulkEnd(), 0);
    editor->emitBulkEnd(true);
    EXPECT_FALSE(editor->isBulkTransmitting());

    // A request left from an earlier bulk does not free a token taken later.
    ASSERT_EQ(api->MAPI_resetSyncReadyFlagByBulkEnd(), 0);
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    editor->emitBulkEnd(true);
    EXPECT_TRUE(editor->isBulkTransmitting());
}

TEST_F(Sync, WaitingForTheTokenEndsWhenItComesBackOrAtTheLimit)
{
    // The limit is in milliseconds, as the comparison with the timer below shows.
    api->setWaitBulkLimit(200);
    EXPECT_EQ(api->MAPI_waitBulk(), 0); // free: at once
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    QElapsedTimer timer;
    timer.start();
    // Running into the limit answers 0, just like a free token. A caller that has to know whether
    // the token is free must check it separately.
    EXPECT_EQ(api->MAPI_waitBulk(), 0);
    EXPECT_GE(timer.elapsed(), 200);

    // Given back by a call the GUI thread runs while it waits: with a limit of an hour, only the token's
    // release ends the wait.
    api->setWaitBulkLimit(3600000);
    QObject::connect(editor, &R7QQObject::bulkTypeChange, [&] { (void)api->MAPI_resetSyncReadyFlag(); });
    // The worker is finished before the wait begins, so its posted call is still pending then. A
    // wait that blocked without running events would never see the release.
    std::thread([&] { editor->emitBulkTypeChange(static_cast<Bulk::BulkType>(0)); }).join();
    (void)api->MAPI_waitBulk();
    EXPECT_FALSE(editor->isBulkTransmitting());
}

TEST_F(Sync, AThreadWaitingForTheTokenTakesItWhenItIsGivenBackAndOnlyThen)
{
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    // Holding the token gives no right to take it again: the same thread asks here and is refused
    // after 50 milliseconds.
    EXPECT_FALSE(api->takeSyncReadyFlag(50)) << "held elsewhere for the whole limit";

    // Atomic because the waiting threads write it while the variable belongs to this one.
    std::atomic<bool> taken{false};
    // With a limit of an hour, only the release ends the wait.
    std::thread sender([&] { taken = api->takeSyncReadyFlag(3600000); });
    (void)api->MAPI_resetSyncReadyFlag();
    // The release may come before or after the sender starts to wait. The outcome is the same, so
    // the test does not depend on timing.
    sender.join();
    EXPECT_TRUE(taken.load());
    EXPECT_TRUE(editor->isBulkTransmitting()) << "the waiter holds the token now";

    // A waiter told to give up does so before the limit.
    std::atomic<bool> abandon{false};
    std::thread leaving([&] { taken = api->takeSyncReadyFlag(3600000, &abandon); });
    // The flag is set before the waiters are woken. In the opposite order a waiter could wake,
    // find nothing changed and go back to sleep for the hour.
    abandon = true;
    api->wakeSyncReadyWaiters();
    leaving.join();
    // The variable was true from the first waiter, so false here shows that the second one
    // returned and was refused.
    EXPECT_FALSE(taken.load());
    (void)api->MAPI_resetSyncReadyFlag();
}

TEST_F(Sync, ATotalRecallGoesToTheRecallObjectWithTheHostsHandler)
{
    // Merely an address to compare. The fake link stores the handler without calling it, and a
    // call through this pointer would be undefined.
    auto* handler = reinterpret_cast<IMPClientProgressHandler*>(&services);
    int error = -1;
    EXPECT_EQ(api->MAPI_totalRecall(nullptr, true, 0, handler, &error), 0);
    EXPECT_EQ(syncLink.recallHandler, handler);
    EXPECT_EQ(api->MAPI_cancelRecall(), 0x1234);
}

TEST_F(Sync, TheRecallFeatureSetIsFixed)
{
    // The starting values differ from the expected results, so an output that was left unwritten
    // fails its check.
    unsigned int a = 0;
    unsigned short* name = nullptr;
    unsigned int b = 7;
    bool c = true;
    unsigned int d = 7;
    EXPECT_EQ(api->MAPI_recallFeatureSet(&a, &name, &b, &c, &d), 0);
    EXPECT_EQ(a, 0xFFFFFFFFu);
    ASSERT_NE(name, nullptr);
    // Without a length fromUtf16 reads up to a terminating zero, so the returned name has to end
    // with one.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(name)),
              QStringLiteral("According to Editor Setting"));
    // The name is handed over to the caller, who releases it with free, so it must come from
    // malloc and not from new.
    free(name);
    EXPECT_EQ(b, 0u);
    EXPECT_FALSE(c);
    EXPECT_EQ(d, 0u);
    // Each output is optional; null pointers are skipped and the call still succeeds.
    EXPECT_EQ(api->MAPI_recallFeatureSet(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// --- the late synchronisation -----------------------------------------------------------------------------

TEST_F(Sync, ALateSynchronizerEndingOnlineSendsSoloMuteAndTheCurrentBulk)
{
    setParam(220, 4, 0, 2);
    int waits = 0;
    QObject::connect(editor, &R7QQObject::waitBulk, [&](bool on) { waits += on ? 1 : 0; });
    // A percentage that stays at 0 keeps the bulk from ending at once, so its first send can be
    // seen.
    syncLink.script({0});
    ASSERT_NE(syncLink.bridge, nullptr);
    // Emptied so that the first message found later is the first answer and not a leftover from
    // setting the parameter.
    syncLink.bridge->clear();
    {
        // The scope is the point of the test: the constructor stops sending, and the requests and
        // the bulk come from the destructor at the closing brace.
        LateSynchronizer guard(api);
        EXPECT_TRUE(api->isStopSendMidi());
    }
    EXPECT_FALSE(api->isStopSendMidi());
    EXPECT_EQ(waits, 1);
    // The core answered the two requests in order with parameter changes at 64 01 00 and 64 00 00.
    const std::vector<Bytes> answers = syncLink.bridge->messages();
    ASSERT_GE(answers.size(), 2u);
    // The first eight bytes run up to the address. The data behind them depends on the current
    // settings and is not compared. The third byte, 0x10, carries device number 0 in its low half.
    EXPECT_EQ(Bytes(answers[0].begin(), answers[0].begin() + 8),
              (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x64, 0x01, 0x00}));
    EXPECT_EQ(Bytes(answers[1].begin(), answers[1].begin() + 8),
              (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x64, 0x00, 0x00}));
    // Then a fresh multi bulk (multi mode) starts.
    const int clear = syncLink.log.position("clear");
    const int list = syncLink.log.position("list 0");
    const int send = syncLink.log.position("send");
    // Requiring the first position to be at least 0 keeps a missing entry, which is reported as a
    // negative position, from passing as the earliest.
    EXPECT_TRUE(clear >= 0 && clear < list && list < send);
}

TEST_F(Sync, AnAbortedOrOfflineLateSynchronizerOnlyReenablesSending)
{
    ASSERT_NE(syncLink.bridge, nullptr);
    // Both ways of skipping the work are tried. The aborted one is online, so abort alone accounts
    // for the silence there.
    for (bool online : {false, true})
    {
        SCOPED_TRACE(online ? "aborted" : "offline");
        setParam(220, 4, 0, online ? 2 : 0);
        syncLink.log.clear();
        syncLink.bridge->clear();
        {
            LateSynchronizer guard(api);
            if (online)
                guard.abort();
        }
        // Checked in both rounds, because sending would otherwise stay blocked for good after an
        // initialisation that did not complete.
        EXPECT_FALSE(api->isStopSendMidi());
        EXPECT_TRUE(syncLink.log.events().empty());
        EXPECT_TRUE(syncLink.bridge->messages().empty());
    }
}

TEST_F(Sync, AParameterRequestNeedsTheInstrumentOnlineAndBytesInsideSysEx)
{
    syncLink.bridge->clear();
    // The object starts offline, and that is the first reason to refuse. Each later refusal has a
    // single cause, because the earlier ones are put right before it.
    EXPECT_EQ(api->MAPI_parameterChangeSend(R7QEditorMidi::kSoloAdrs), static_cast<int>(0x80000008u));
    setParam(220, 4, 0, 2);
    prefs.values = {{0, 16}};
    EXPECT_EQ(api->MAPI_parameterChangeSend(R7QEditorMidi::kSoloAdrs), static_cast<int>(0x80000008u));
    prefs.values = {{0, 0}};
    // 0x81 has its top bit set, while data bytes inside a SysEx message must stay below 0x80; sent
    // as it is, it would break the message.
    EXPECT_EQ(api->MAPI_parameterChangeSend(R7QEditorMidi::Address(0x64, 0x81, 0x00)),
              static_cast<int>(0x80000008u));
    EXPECT_TRUE(syncLink.bridge->messages().empty());
    EXPECT_EQ(api->MAPI_parameterChangeSend(R7QEditorMidi::kSoloAdrs), 0);
    EXPECT_FALSE(syncLink.bridge->messages().empty());
}

// --- the document session
// -----------------------------------------------------------------------------------

TEST_F(Sync, ClearingTheEditFlagsAndTheSwitchesReachesEveryPart)
{
    for (short flag : {1, 2, 3, 5})
        setParam(219, flag, 0, 1);
    // Parts count from 0, so these are the first, one in the middle and the last of sixteen.
    for (short part : {0, 7, 15})
    {
        setParam(219, 4, part, 1);
        setParam(50, 55, part, 1);
        setParam(56, 1, part, 1);
    }
    // Clearing the switches is an edit itself: the flags are cleared after it, as a load does.
    editor->clearInsEffArpSw();
    editor->clearAllEditFlags();
    for (short flag : {1, 2, 3, 5})
        EXPECT_EQ(api->MAPI_getIndParam(219, flag, 0, false, nullptr), 0) << "flag " << flag;
    for (short part : {0, 7, 15})
    {
        EXPECT_EQ(api->MAPI_getIndParam(219, 4, part, false, nullptr), 0) << "part " << part;
        EXPECT_EQ(api->MAPI_getIndParam(50, 55, part, false, nullptr), 0) << "part " << part;
        EXPECT_EQ(api->MAPI_getIndParam(56, 1, part, false, nullptr), 0) << "part " << part;
    }
}

TEST_F(Sync, ClearingTheEditFlagsAlsoClearsThePartFlagsKeptForTheOtherMode)
{
    // Part 3's voice is edited in multi mode; the switch to voice mode keeps its flag with the multi.
    setParam(219, 4, 3, 1);
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    editor->clearAllEditFlags();
    // Back in multi mode the kept flag must not bring the edit mark back.
    ASSERT_TRUE(api->changeMode(::Mode::kMulti));
    EXPECT_EQ(api->MAPI_getIndParam(219, 4, 3, false, nullptr), 0);
}

TEST_F(Sync, AnErasedDocumentIsUnnamedCleanAndTakesTheCurrentDataAsReference)
{
    QByteArray original;
    ASSERT_EQ(api->MAPI_getMultiParam(original), 0);
    // Part 5's lowest note.
    const int lowest = api->MAPI_getIndParam(50, 6, 4, false, nullptr) == 10 ? 20 : 10;
    setParam(50, 6, 4, lowest);
    setParam(219, 1, 0, 1);
    setParam(219, 4, 4, 1);
    QByteArray edited;
    ASSERT_EQ(api->MAPI_getMultiParam(edited), 0);
    ASSERT_NE(edited, original);
    // All three are raised first, so the checks below prove that erasing resets them.
    editor->dirty = editor->saved = editor->fileKnown = true;

    editor->DSL_eraseCurrentDocument(0);
    EXPECT_FALSE(editor->dirty);
    EXPECT_FALSE(editor->saved);
    EXPECT_FALSE(editor->fileKnown);
    EXPECT_TRUE(editor->DSL_documentName().startsWith(QStringLiteral("Untitled")));
    EXPECT_EQ(api->MAPI_getIndParam(219, 1, 0, false, nullptr), 0);
    EXPECT_EQ(api->MAPI_getIndParam(219, 4, 4, false, nullptr), 0);
    // A compare now plays the erased document's data, not the data from before the edit.
    ASSERT_EQ(api->MAPI_compareMultiParam(true), 0);
    // A compare plays the reference data. If erasing had kept the old reference, the note would
    // now have its value from before the edit.
    EXPECT_EQ(api->MAPI_getIndParam(50, 6, 4, false, nullptr), lowest);
    ASSERT_EQ(api->MAPI_compareMultiParam(false), 0);
}

// --- through the device link's own objects
// ------------------------------------------------------------------

// The device link of the library, with watchdogs the test fires.
class RealLinkWithFakeWatchdogs : public CDeviceLinkObjects
{
public:
    // Replacing creation together with arm and disarm keeps real timers out, while the address
    // lists and messages still come from the library's own code.
    QThread* createWatchdog(int interval) override { return new ConsoleTest::FakeWatchdog(interval); }
    // The unchecked cast holds because the watchdogs of this link are created by the function
    // above.
    void arm(QThread* watchdog) override { ++static_cast<ConsoleTest::FakeWatchdog*>(watchdog)->armed; }
    void disarm(QThread* watchdog) override { ++static_cast<ConsoleTest::FakeWatchdog*>(watchdog)->disarmed; }
};

// Fixture for the same bulk steps with the real assistant, where results are read from its address
// queue and from the bytes written to the port.
class RealBulk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = CAppServer::Instance();
        // The link has to be installed before the API object is made, which takes its assistant
        // and watchdog from it.
        m_previous = R7QDeviceLinkFactory::install(&link);
        api = ConsoleTest::makeMemoryApi();
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(api->MAPI_associate(&port, &prefs, 1, &services), 0);
        bulk = api->MAPI_getR7QAssistant()->bulkAssistant();
        ASSERT_NE(bulk, nullptr);
        port.clear();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so the object may still
        // be null.
        if (api)
            api->Release();
        // Lets calls that are still posted run while this link is installed and alive; only then
        // is the previous factory put back and the server released.
        QCoreApplication::processEvents();
        R7QDeviceLinkFactory::install(m_previous);
        if (m_server)
            m_server->release();
    }
    int count(const Bytes& message) const
    {
        // Compares complete messages, so a difference in one byte, such as another device number,
        // is not counted.
        const std::vector<Bytes> written = port.written();
        return static_cast<int>(std::count(written.begin(), written.end(), message));
    }

    RealLinkWithFakeWatchdogs link;
    FakePrefs prefs;
    FakeServices services;
    ConsoleTest::RecordingPortProxy port;
    R7QIMemAPI* api = nullptr;
    CR7QBulkAssistant* bulk = nullptr;
    // A bulk message without data, at address 11 00 00. The byte before F7 is the checksum: 0x11 +
    // 0x6F = 0x80, whose low seven bits are zero. The third byte holds device number 0, so the
    // constant matches with that setting alone.
    const Bytes storeToFlash{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7};

private:
    CAppServer* m_server = nullptr;
    R7QDeviceLinkFactory* m_previous = nullptr;
};

TEST_F(RealBulk, TheCurrentBulkIsTheMultiListInMultiModeAndTheVoiceListInVoiceMode)
{
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(15)), 0);
    // The common block, 16 part blocks, 16 mixing voices, store to flash.
    ASSERT_EQ(bulk->addressQueue().size(), 34u);
    const auto& front = bulk->addressQueue().front();
    EXPECT_EQ(front.getAddress(), R7QEditorMidi::Address(0x0E, 0x5F, 0x00));
    EXPECT_EQ(static_cast<int>(front.type), 0);
    ASSERT_EQ(api->MAPI_abortBulk(), 0);
    // The abort empties the queue even though no step was taken, so the next list starts from
    // nothing.
    EXPECT_TRUE(bulk->addressQueue().empty());

    ASSERT_TRUE(api->changeMode(Mode::kVoice));
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(15)), 0);
    // A voice in the edit buffer needs one block, and the store to flash follows as the last
    // entry, at the same address as in the message constant above.
    ASSERT_EQ(bulk->addressQueue().size(), 2u);
    EXPECT_EQ(bulk->addressQueue().front().getAddress(), R7QEditorMidi::Address(0x0E, 0x0F, 0x00));
    EXPECT_EQ(static_cast<int>(bulk->addressQueue().front().type), 4);
    EXPECT_EQ(bulk->addressQueue().back().getAddress(), R7QEditorMidi::Address(0x11, 0x00, 0x00));
}

TEST_F(RealBulk, AnAbortAfterASendWritesTheStoreToFlashOnceAndAfterAReceiveNothing)
{
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(0)), 0);
    ASSERT_EQ(api->MAPI_sendNextBulk(), 0);
    ASSERT_FALSE(port.written().empty()); // the common block went out
    // One step sends one block, so the store to flash at the end of the list has not been reached
    // yet.
    EXPECT_EQ(count(storeToFlash), 0);
    ASSERT_EQ(api->MAPI_abortBulk(), 0);
    EXPECT_EQ(count(storeToFlash), 1);
    EXPECT_TRUE(bulk->addressQueue().empty());

    port.clear();
    prefs.values = {{0, 2}};
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(0)), 0);
    ASSERT_EQ(api->MAPI_requestNextBulk(), 0);
    const std::vector<Bytes> written = port.written();
    ASSERT_EQ(written.size(), 1u);
    // With device number 2 the third byte is 0x20 + 2 = 0x22. A request is just the address
    // between header and F7, without a count or checksum.
    EXPECT_EQ(written[0], (Bytes{0xF0, 0x43, 0x22, 0x7F, 0x0D, 0x0E, 0x5F, 0x00, 0xF7}));
    ASSERT_EQ(api->MAPI_abortBulk(), 0);
    // The number of messages is compared here because the store to flash constant is built for
    // device 0 and would not match under device 2.
    EXPECT_EQ(port.written().size(), 1u);
}

// A stall through the real bulk assistant: the watchdog armed by the step ends the transfer as error 1, and
// the store to flash after the send reaches the port.
TEST_F(RealBulk, AStalledSendIsEndedByTheWatchdog)
{
    auto* watchdog = dynamic_cast<ConsoleTest::FakeWatchdog*>(api->editorObject()->bulkWatchdog());
    ASSERT_NE(watchdog, nullptr);
    std::vector<std::string> events;
    QObject::connect(api->editorObject(), &R7QQObject::bulkError,
                     [&](Bulk::Error error)
                     { events.push_back("error " + std::to_string(static_cast<int>(error))); });
    QObject::connect(api->editorObject(), &R7QQObject::bulkEnd,
                     [&](bool complete) { events.push_back(complete ? "end complete" : "end failed"); });
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(0)), 0);
    ASSERT_EQ(api->MAPI_sendNextBulk(), 0);
    ASSERT_EQ(watchdog->interval, 10000);
    ASSERT_EQ(watchdog->armed.load(), 1);
    // Fired from another thread, as a real time-out would be; the error and the end arrive once
    // events are processed.
    std::thread([&] { watchdog->fire(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"error 1", "end failed"}));
    // The abort writes this message itself. The queue was left after its first block, so it did
    // not come from working through the list.
    EXPECT_EQ(count(storeToFlash), 1);
    EXPECT_TRUE(bulk->addressQueue().empty());
}

// A whole receive transfer through the receive workers and the dispatcher: the instrument's one reply to the
// request lets the dispatcher ask for the next step, which finds the queue empty and ends the bulk.
TEST_F(RealBulk, AReceiveTransferEndsWhenTheInstrumentHasAnsweredEveryRequest)
{
    // The editor's own dump of the user multi names stands in for the instrument's.
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(14)), 0);
    ASSERT_EQ(api->MAPI_sendNextBulk(), 0);
    const std::vector<Bytes> sent = port.written();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes dump = sent[0];
    // Twelve bytes is the length of a bulk message without data, as in the constant of the
    // fixture, so a longer one really carries names.
    ASSERT_GT(dump.size(), 12u);
    // Aborting after the send writes a store to flash, which is why the port is cleared afterwards
    // and the request can be compared as the only message.
    ASSERT_EQ(api->MAPI_abortBulk(), 0);
    port.clear();

    std::vector<int> progress;
    std::vector<bool> ends;
    // The progress comes on the worker's thread: the receivers run on the GUI thread, in order.
    R7QQObject* editor = api->editorObject();
    // Naming the editor as receiver makes Qt queue the call to its thread when the signal comes
    // from a worker, so the plain vectors are touched by one thread.
    QObject::connect(editor, &R7QQObject::bulkProgress, editor,
                     [&](int percent) { progress.push_back(percent); });
    QObject::connect(editor, &R7QQObject::bulkEnd, editor, [&](bool complete) { ends.push_back(complete); });
    ASSERT_EQ(api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(14)), 0);
    ASSERT_EQ(api->MAPI_requestNextBulk(), 0);
    // Device number 0 leaves 0x20 as it is, and the address is that of the user multi names.
    EXPECT_EQ(port.written(), (std::vector<Bytes>{{0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x70, 0x30, 0x00, 0xF7}}));

    ASSERT_EQ(api->MAPI_readMIDIFromPort(1, dump.data(), static_cast<int>(dump.size()), false, false), 0);
    // The reply is handled by workers, so the test keeps processing events until the end signal
    // arrives and does not expect it right after the call.
    EXPECT_TRUE(ConsoleTest::processEventsUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<bool>{true});
    // Asserted rather than expected, because back() on an empty vector is undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // A completed receive leaves the instrument's flash alone, just like an aborted one.
    EXPECT_EQ(count(storeToFlash), 0);
}

} // namespace SyncTest
