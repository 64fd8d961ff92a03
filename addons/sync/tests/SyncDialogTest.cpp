// The automatic sync dialog against a memory API double and a sync manager whose start the test decides: when
// a sync may start, what it hands the manager, how the manager's signals move the bar and the dialog, the
// stop, the restart, the end, the window's end, and the form.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SyncDialogsTestSupport.h"
#include "SyncTestSupport.h"
#include "syncaddon/EnterHighlight.h"
#include "syncaddon/SetupUpper.h"
#include "syncaddon/SyncBar.h"
#include "syncaddon/SyncDialog.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "widgets/BgFrame.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"
#include "widgets/ValuePopup.h"

namespace sync_dialog_test
{

using namespace sync_dialogs_test_support;
using Window = SyncInitIEditorExtensions<SyncDialog>;

// Every test starts with an unshown dialog whose port is usable, so a start can succeed at once.
// Tests act through buttons, shortcuts and emitted signals, then read the outcome from the
// dialog's state, its bar, the API double's call log and the list of pending delayed calls.
class SyncDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dialog = open();
        ASSERT_NE(dialog->setupPanel(), nullptr);
        // The instrument's merged entry: the ports are usable.
        dialog->setupPanel()->lstUSBPort->setValue(1);
        // Without a usable port every start would be refused, and tests that expect a running sync
        // would fail for an unrelated reason, so the setup stops here.
        ASSERT_TRUE(dialog->setupPanel()->portEnable);
        // Opening the dialog and choosing the port may already have logged calls. The tests
        // compare exact event lists, so the log must begin empty.
        editor.api->log.clear();
    }
    void TearDown() override
    {
        // A test may have closed the window already. The QPointer is then null, and deleting null
        // does nothing, so both cases end here alike.
        delete dialog.data();
        SyncTestSupport::flushEvents();
    }

    // Builds a dialog and attaches it to the API double. The caller owns the result; the tests
    // keep it in the QPointer member, which also notices when the window deletes itself.
    Window* open()
    {
        auto* made = new Window(nullptr, nullptr);
        // Delayed calls go to the shots list instead of a real timer, so a test can read the
        // requested delay and run the call when it chooses. This is set before the dialog is
        // initialised, so no delayed call can slip past it.
        made->setSingleShot(shots.seam());
        (void)made->EX_postInitialize(editor.api);
        return made;
    }
    void trigger(const char* key)
    {
        QAction* action = SyncTestSupport::shortcutAction(dialog, QString::fromLatin1(key));
        // An ASSERT leaves only this helper: it keeps a null action from being triggered, while
        // the calling test goes on with its next line.
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
    }
    // Starts through the button and checks that the sync really runs, so tests of a running dialog
    // name a failed start at its source.
    void start()
    {
        dialog->btnStart->click();
        ASSERT_EQ(dialog->state(), SyncDialog::kRunning);
    }
    // Asks isHidden() rather than isVisible(): most tests never show the dialog, and the children
    // of an unshown window are not visible even when they are meant to appear. The button and the
    // frame around it must both be present.
    bool startOffered() const { return !dialog->btnStart->isHidden() && !dialog->frameEnter->isHidden(); }

    // The doubles must outlive the dialog that uses them. TearDown deletes the dialog before the
    // members are destroyed, which keeps that order.
    Editor editor;
    Shots shots;
    // Becomes null when the window is destroyed, which is how the tests tell a dialog that has
    // closed from one that merely looks finished.
    QPointer<Window> dialog;
};

// --- starting ---------------------------------------------------------------------------------------------

enum class Trigger
{
    StartButton,
    Return,
    Enter,
    SyncDialogStart
};

// Combines the fixture with a parameter, so the same rules are checked once for each way to ask
// for a start.
class SyncDialogStartTriggers : public SyncDialogTest, public testing::WithParamInterface<Trigger>
{
protected:
    void fire()
    {
        switch (GetParam())
        {
        case Trigger::StartButton:
            dialog->btnStart->click();
            break;
        case Trigger::Return:
            trigger("Return");
            break;
        case Trigger::Enter:
            trigger("Enter");
            break;
        case Trigger::SyncDialogStart:
            // This request comes from the editor as a signal and touches none of the dialog's own
            // widgets.
            emit editor.api->editor->syncDialogStart();
            break;
        }
    }
};

TEST_P(SyncDialogStartTriggers, StartsASyncOnlyWithUsablePortsAndNotWhileOneRuns)
{
    // Takes back the usable port chosen in SetUp, so the first request meets the refusing case.
    dialog->setupPanel()->lstUSBPort->setValue(0);
    ASSERT_FALSE(dialog->setupPanel()->portEnable);
    EXPECT_FALSE(startOffered());
    // A hidden button still takes click(), so hiding Start is not enough to refuse the sync; the
    // count of starts shows whether the request got through.
    fire();
    EXPECT_EQ(editor.autoSync->starts, 0) << "ports not set";
    EXPECT_EQ(dialog->state(), SyncDialog::kIdle);

    dialog->setupPanel()->lstUSBPort->setValue(1);
    EXPECT_TRUE(startOffered());
    fire();
    EXPECT_EQ(editor.autoSync->starts, 1);
    EXPECT_EQ(dialog->state(), SyncDialog::kRunning);
    // Whichever trigger started the sync, the button, the editor's signal and the shortcut are all
    // tried again. The count must stay at 1, since a second start would reach a manager that is
    // already at work.
    dialog->btnStart->click();
    emit editor.api->editor->syncDialogStart();
    trigger("Return");
    EXPECT_EQ(editor.autoSync->starts, 1) << "a sync runs";
}

INSTANTIATE_TEST_SUITE_P(Triggers, SyncDialogStartTriggers,
                         testing::Values(Trigger::StartButton, Trigger::Return, Trigger::Enter,
                                         Trigger::SyncDialogStart));

TEST_F(SyncDialogTest, StartSavesThePanelAndHandsItsSettingsToTheManager)
{
    SetupUpper* panel = dialog->setupPanel();
    // The three items get different settings on purpose: on with PC, on with the other side, and
    // off with PC. A mix-up of items or directions then shows in the values the manager received.
    panel->btnMaster->setChecked(true);
    panel->btnMasterPC->setChecked(true);
    panel->btnCurrent->setChecked(true);
    panel->btnCurrentFerrule->setChecked(true);
    panel->btnVoice->setChecked(false);
    panel->btnVoicePC->setChecked(true);
    panel->lstDeviceNumber->setValue(3);
    start();

    const auto& items = editor.autoSync->started;
    EXPECT_EQ(items[0].direction, R7QEditorMidi::kSyncFromInstrument);
    EXPECT_TRUE(items[0].enabled);
    EXPECT_EQ(items[1].direction, R7QEditorMidi::kSyncToInstrument);
    EXPECT_TRUE(items[1].enabled);
    // An item that is switched off still carries its chosen direction; only its enabled flag tells
    // the manager to leave it out.
    EXPECT_EQ(items[2].direction, R7QEditorMidi::kSyncFromInstrument);
    EXPECT_FALSE(items[2].enabled);
    EXPECT_EQ(editor.autoSync->startedDevice, 3);
    // The settings are stored before the manager starts.
    const std::vector<std::string> order = editor.api->events();
    // If the ports were never stored, this is end(), which is not before anything, so the order
    // check below fails for a missing entry as well as for a late one.
    const auto ports = std::find(order.begin(), order.end(), "ports");
    const auto started = std::find(order.begin(), order.end(), "start");
    EXPECT_TRUE(ports < started);
    EXPECT_EQ(editor.api->prefs.values.value(560).toInt(), 1);
    EXPECT_EQ(editor.api->prefs.values.value(564).toInt(), 0);

    // The running look: the guard over the panel, Stop instead of Start and Close, Escape stops.
    EXPECT_FALSE(startOffered());
    EXPECT_FALSE(dialog->btnStop->isHidden());
    EXPECT_FALSE(dialog->guiGurad->isHidden());
    EXPECT_TRUE(dialog->btnClose->isHidden());
    trigger("Escape");
    EXPECT_EQ(dialog->state(), SyncDialog::kStopped);
}

TEST_F(SyncDialogTest, ARefusedPortSettingOrAStartThatFailsLeavesTheDialogIdle)
{
    // The port setting comes first: when it is refused, the manager is not asked at all and its
    // count of starts stays 0.
    editor.api->portsResult = -1;
    dialog->btnStart->click();
    EXPECT_EQ(editor.autoSync->starts, 0);
    EXPECT_EQ(dialog->state(), SyncDialog::kIdle);

    editor.api->portsResult = 0;
    // Now the ports are accepted and the manager itself says no. The count rises to 1, but the
    // dialog must not enter the running state on the strength of having asked.
    editor.autoSync->startResult = false;
    dialog->btnStart->click();
    EXPECT_EQ(editor.autoSync->starts, 1);
    EXPECT_EQ(dialog->state(), SyncDialog::kIdle);
    EXPECT_TRUE(startOffered());
}

// A manager that reports the unconnected port while it refuses to start: the port alert shows and Start is
// offered again.
TEST_F(SyncDialogTest, AnErrorReportedByTheStartStopsTheDialogWithItsAlert)
{
    editor.autoSync->startResult = false;
    // The error arrives during the start call, so the dialog has to be connected to the manager
    // before it calls start. Unlike a silent refusal, which leaves the dialog idle, a reported
    // error leaves it stopped.
    editor.autoSync->errorOnStart = Bulk::kErrorPort;
    dialog->btnStart->click();
    EXPECT_EQ(dialog->state(), SyncDialog::kStopped);
    EXPECT_EQ(dialog->bar()->error(), 5);
    EXPECT_TRUE(startOffered());
}

// A start refused because another transfer holds the link says so in words on the bar.
TEST_F(SyncDialogTest, AStartRefusedWhileTheLinkIsBusySaysSoInWords)
{
    editor.autoSync->startResult = false;
    editor.autoSync->errorOnStart = Bulk::kErrorBusy;
    dialog->btnStart->click();
    EXPECT_EQ(dialog->state(), SyncDialog::kStopped);
    EXPECT_EQ(dialog->bar()->shownText(),
              "Busy: another transfer with the instrument is running; try again when it ends");
    EXPECT_TRUE(startOffered());
}

// --- the manager's signals --------------------------------------------------------------------------------

TEST_F(SyncDialogTest, AnEndBelowOneHundredIsIgnoredAndTheCompleteEndClosesTheWindowHalfASecondLater)
{
    start();
    emit editor.autoSync->syncProgress(40);
    EXPECT_EQ(dialog->bar()->percent(), 40);
    // The end signal carries a percentage, and only 100 counts as complete. At 99 the dialog keeps
    // running and schedules no close.
    emit editor.autoSync->syncAbort(99);
    EXPECT_EQ(dialog->state(), SyncDialog::kRunning);
    EXPECT_TRUE(shots.pending.empty());

    emit editor.autoSync->syncAbort(100);
    EXPECT_EQ(dialog->state(), SyncDialog::kFinished);
    EXPECT_EQ(dialog->bar()->percent(), 100);
    EXPECT_EQ(dialog->bar()->frameIndex(), 2) << "the Complete frame";
    EXPECT_TRUE(dialog->btnClose->isHidden());
    EXPECT_FALSE(startOffered());
    // Exactly one delayed call is waiting, the close after 500 milliseconds; until it runs the
    // window stays up with its Complete frame.
    EXPECT_EQ(shots.delays(), std::vector<int>{500});
    EXPECT_NE(dialog.data(), nullptr);
    // Runs the waiting close by hand. The window deletes itself on close, and that deletion is
    // carried out only when the events are flushed.
    shots.runAll();
    SyncTestSupport::flushEvents();
    EXPECT_EQ(dialog.data(), nullptr) << "closed and deleted";
}

TEST_F(SyncDialogTest, ProgressMovesTheBarOnlyWhileRunning)
{
    start();
    emit editor.autoSync->syncProgress(25);
    EXPECT_EQ(dialog->bar()->percent(), 25);
    dialog->setProgress(60);
    EXPECT_EQ(dialog->bar()->percent(), 60);
    trigger("Escape");
    // Called directly, not through the manager's signal: stopping disconnects the manager, so a
    // signal would not show whether setProgress itself ignores a dialog that is not running. The
    // bar stays at the 0 the stop gave it.
    dialog->setProgress(70);
    EXPECT_EQ(dialog->bar()->percent(), 0);
}

class SyncDialogItems : public SyncDialogTest, public testing::WithParamInterface<StepTextCase>
{
};

TEST_P(SyncDialogItems, TheBarNamesTheItemOfEachStep)
{
    // The mode is set before the start because the text of some steps depends on it as well as on
    // the feature.
    editor.api->set(kEditorState, kMode, 0, GetParam().editorMode);
    start();
    emit editor.autoSync->syncProgress(10);
    emit editor.autoSync->syncNext(static_cast<CSyncManager::SyncFeature>(GetParam().feature),
                                   R7QEditorMidi::kSyncFromInstrument);
    EXPECT_EQ(dialog->bar()->lblText->text(), QString::fromUtf8(GetParam().text));
}

// For 6 and 7 the second value decides the words: with 5 they read Current Mix, with 0 Current
// Voice. For 8 both values give Voice. The steps 2, 3, 0 and 14 have no name of their own and show
// the bare word.
INSTANTIATE_TEST_SUITE_P(
    Features, SyncDialogItems,
    testing::Values(StepTextCase{8, 5, "Synchronizing Voice"}, StepTextCase{8, 0, "Synchronizing Voice"},
                    StepTextCase{6, 5, "Synchronizing Current Mix"},
                    StepTextCase{7, 5, "Synchronizing Current Mix"},
                    StepTextCase{6, 0, "Synchronizing Current Voice"},
                    StepTextCase{7, 0, "Synchronizing Current Voice"},
                    StepTextCase{4, 5, "Synchronizing Global"}, StepTextCase{5, 0, "Synchronizing Global"},
                    StepTextCase{2, 5, "Synchronizing"}, StepTextCase{3, 5, "Synchronizing"},
                    StepTextCase{0, 5, "Synchronizing"}, StepTextCase{14, 5, "Synchronizing"}));

TEST_F(SyncDialogTest, TheNextStepAfterANamedOneClearsTheName)
{
    start();
    emit editor.autoSync->syncProgress(10);
    emit editor.autoSync->syncNext(CSyncManager::kFeatureGlobalBulk, R7QEditorMidi::kSyncFromInstrument);
    ASSERT_EQ(dialog->bar()->lblText->text(), "Synchronizing Global");
    // A step without a name must reset the text; otherwise the bar would go on claiming that
    // Global is being transferred.
    emit editor.autoSync->syncNext(CSyncManager::kFeatureQuickSetup, R7QEditorMidi::kSyncFromInstrument);
    EXPECT_EQ(dialog->bar()->lblText->text(), "Synchronizing");
}

TEST_F(SyncDialogTest, AnErrorShowsItsAlertStopsAndDisconnectsTheManager)
{
    start();
    emit editor.autoSync->syncProgress(30);
    emit editor.autoSync->syncError(Bulk::kErrorTimeOut);
    EXPECT_EQ(dialog->state(), SyncDialog::kStopped);
    EXPECT_EQ(dialog->bar()->error(), 1);
    EXPECT_EQ(dialog->bar()->percent(), 0);
    // Both pictures are brought to one format first, since QImage compares unequal when the
    // formats differ, even if the pixels look the same.
    EXPECT_EQ(dialog->bar()->frontImage().toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(QStringLiteral(":/img/frul_bar_alert_bulk.png")).convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(startOffered());
    EXPECT_FALSE(dialog->btnClose->isHidden());
    // Disconnected: what the manager still says reaches the dialog no more.
    emit editor.autoSync->syncAbort(100);
    EXPECT_EQ(dialog->state(), SyncDialog::kStopped);
    // The ignored end of 100 must not have scheduled a close either, or the alert would vanish
    // with the window.
    EXPECT_TRUE(shots.pending.empty());

    // A new start clears the alert.
    start();
    EXPECT_EQ(dialog->bar()->error(), 0);
    EXPECT_EQ(dialog->bar()->frameIndex(), 0);
}

// --- stopping, closing, restarting ------------------------------------------------------------------------

TEST_F(SyncDialogTest, EscapeWhileRunningStopsTheManagerAndOffersStartAgain)
{
    start();
    emit editor.autoSync->syncProgress(60);
    trigger("Escape");
    EXPECT_EQ(editor.api->events("abort"), std::vector<std::string>{"abort"});
    // Besides stopping the manager, the dialog reports the aborted sync to the editor, once.
    EXPECT_EQ(editor.api->events("endSyncAbort"), std::vector<std::string>{"endSyncAbort 0"});
    EXPECT_EQ(dialog->bar()->percent(), 0);
    EXPECT_EQ(dialog->state(), SyncDialog::kStopped);
    EXPECT_TRUE(startOffered());
    EXPECT_TRUE(dialog->btnStop->isHidden());
    // Disconnecting keeps late signals of the stopped manager from moving the bar or finishing a
    // dialog that offers Start again.
    EXPECT_FALSE(dialog->managerConnected());
    // Stopped, Escape closes.
    trigger("Escape");
    SyncTestSupport::flushEvents();
    EXPECT_EQ(dialog.data(), nullptr);
}

// The editor's close stops a running sync through the dialog's stop, found by its name as the close finds
// it: as Stop does. Before a start, after the stop and after a complete end it does nothing.
TEST_F(SyncDialogTest, TheStopTheEditorsCloseCallsStopsOnlyARunningSyncAsStopDoes)
{
    const auto stopForTheClose = [&] {
        // The method is looked up by name at run time, so a renamed or no longer invokable method
        // makes this return false instead of failing to compile. The direct connection runs it
        // before the call returns, so the state can be checked on the next line.
        return QMetaObject::invokeMethod(dialog.data(), NS_Utilities::kStopTransferMethod,
                                         Qt::DirectConnection);
    };
    ASSERT_TRUE(stopForTheClose());
    EXPECT_EQ(dialog->state(), SyncDialog::kIdle);
    EXPECT_TRUE(editor.api->events("abort").empty());

    start();
    emit editor.autoSync->syncProgress(60);
    ASSERT_TRUE(stopForTheClose());
    EXPECT_EQ(editor.api->events("abort"), std::vector<std::string>{"abort"});
    EXPECT_EQ(editor.api->events("endSyncAbort"), std::vector<std::string>{"endSyncAbort 0"});
    EXPECT_EQ(dialog->state(), SyncDialog::kStopped);
    EXPECT_EQ(dialog->bar()->percent(), 0);
    EXPECT_TRUE(startOffered());
    EXPECT_FALSE(dialog->managerConnected());
    ASSERT_TRUE(stopForTheClose());
    // The log still holds the one abort from the first stop; a repeated request must not reach the
    // manager again.
    EXPECT_EQ(editor.api->events("abort").size(), 1u) << "stopped already";

    start();
    emit editor.autoSync->syncAbort(100);
    ASSERT_TRUE(stopForTheClose());
    EXPECT_EQ(dialog->state(), SyncDialog::kFinished) << "complete: nothing to stop";
    EXPECT_EQ(editor.api->events("abort").size(), 1u);
}

TEST_F(SyncDialogTest, CloseIsRefusedWhileRunning)
{
    start();
    // close() returns false when the window refuses its close event, so the refusal is seen here
    // without waiting.
    EXPECT_FALSE(dialog->close());
    dialog->btnClose->click();
    // A deletion on close would only be queued at this point. Flushing carries it out, so the
    // pointer check below would notice it.
    SyncTestSupport::flushEvents();
    ASSERT_NE(dialog.data(), nullptr);
    EXPECT_EQ(dialog->state(), SyncDialog::kRunning);
}

TEST_F(SyncDialogTest, EscapeAfterTheEndStopsButThePendingCloseStillCloses)
{
    start();
    emit editor.autoSync->syncAbort(100);
    // The close scheduled by the complete end is still pending. Escape changes the state from
    // finished to stopped but does not cancel that call.
    trigger("Escape");
    EXPECT_EQ(dialog->state(), SyncDialog::kStopped);
    EXPECT_EQ(dialog->bar()->percent(), 100) << "the bar goes back only from a running sync";
    shots.runAll();
    SyncTestSupport::flushEvents();
    EXPECT_EQ(dialog.data(), nullptr);
}

TEST_F(SyncDialogTest, ARestartShowsTheIdleLookAndStartsAgainOneMillisecondLater)
{
    start();
    emit editor.autoSync->syncAbort(100);
    // Drops the close scheduled by the complete end, so that the list below holds only what the
    // restart adds.
    shots.pending.clear();
    emit editor.api->editor->syncDialogRestart();
    EXPECT_EQ(dialog->state(), SyncDialog::kRestarting);
    EXPECT_TRUE(startOffered());
    EXPECT_FALSE(dialog->btnClose->isHidden());
    // The start is put off by one millisecond rather than made inside the signal, so the dialog is
    // first seen in its idle look with Start and Close back.
    EXPECT_EQ(shots.delays(), std::vector<int>{1});
    shots.runAll();
    EXPECT_EQ(editor.autoSync->starts, 2);
    EXPECT_EQ(dialog->state(), SyncDialog::kRunning);

    // The manager stays connected once, however often a sync was started.
    int ends = 0;
    QObject::connect(editor.autoSync.get(), &CSyncManager::syncAbort, dialog, [&ends](int) { ++ends; });
    // This restart arrives while the second sync is running, so the end emitted next belongs to a
    // dialog that is waiting to start, not to one that runs.
    emit editor.api->editor->syncDialogRestart();
    emit editor.autoSync->syncAbort(100);
    EXPECT_EQ(dialog->state(), SyncDialog::kRestarting) << "an end while restarting neither finishes";
    EXPECT_EQ(dialog->bar()->percent(), 100);
    // One entry only: the first restart's call left the list when it ran, this one comes from the
    // second restart, and no 500 millisecond close has joined it.
    EXPECT_EQ(shots.delays(), std::vector<int>{1}) << "nor closes";
}

// --- the window's end -------------------------------------------------------------------------------------

TEST_F(SyncDialogTest, HidingStopsARunningSyncSavesAndPreventsReopeningUntilTwoSecondsAfterTheEnd)
{
    // A window that was never shown gets no hide event, so without this the code under test would
    // not run.
    dialog->show();
    start();
    dialog->hide();
    const std::vector<std::string> log = editor.api->events();
    const auto at = [&log](const char* event) { return std::find(log.begin(), log.end(), event); };
    ASSERT_NE(at("abort"), log.end());
    ASSERT_NE(at("prevent 1"), log.end());
    // The running sync is stopped before reopening is blocked. Both entries were found above, so
    // this compares real positions in the log.
    EXPECT_TRUE(at("abort") < at("prevent 1"));
    EXPECT_NE(at("latency"), log.end());
    // The block must still be in force while the window goes away; only the delayed call lifts it.
    EXPECT_EQ(editor.api->events("prevent 0"), std::vector<std::string>{});
    SyncTestSupport::flushEvents();
    ASSERT_EQ(dialog.data(), nullptr) << "hiding closes the window";
    EXPECT_EQ(shots.delays(), std::vector<int>{2000});
    // The dialog is already deleted when this call runs, so the call must not depend on the
    // dialog.
    shots.runAll();
    EXPECT_EQ(editor.api->events("prevent 0"), std::vector<std::string>{"prevent 0"});
}

// Without an automatic sync manager nothing starts, and stop, error and close behave as in the idle dialog.
TEST_F(SyncDialogTest, WithoutAManagerTheDialogStaysIdleAndClosesNormally)
{
    // The dialog from SetUp was opened while the managers existed. It has to go before they are
    // taken away, and a new one is opened without them.
    delete dialog.data();
    editor.withoutManagers();
    dialog = open();
    // Repeats what SetUp did for the first dialog: with a usable port, the missing manager is the
    // only thing left that can prevent a start.
    dialog->setupPanel()->lstUSBPort->setValue(1);
    editor.api->log.clear();
    ASSERT_EQ(dialog->syncManager(), nullptr);
    dialog->btnStart->click();
    emit editor.api->editor->syncDialogStart();
    EXPECT_EQ(dialog->state(), SyncDialog::kIdle);
    EXPECT_TRUE(startOffered());
    EXPECT_EQ(editor.api->events("start"), std::vector<std::string>{});
    dialog->abortSync();
    // An error moves even an idle dialog to stopped, with no manager involved. Since no sync runs,
    // the close that follows is accepted.
    dialog->setError(Bulk::kErrorPort);
    EXPECT_EQ(dialog->state(), SyncDialog::kStopped);
    EXPECT_TRUE(dialog->close());
    SyncTestSupport::flushEvents();
    EXPECT_EQ(dialog.data(), nullptr);
}

// --- the form ---------------------------------------------------------------------------------------------

struct Place
{
    // The object name, not a member name: the widget is looked up through findChild, so the name
    // given to it in the form is checked along with its place.
    const char* name;
    QRect rect;
};

TEST_F(SyncDialogTest, TheFormPlacesItsPartsAsDrawnOnTheBackground)
{
    EXPECT_EQ(dialog->objectName(), "syncDialog");
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // A QRect made from two points includes both corners: (77, 60) to (97, 80) is 21 pixels wide
    // and high, and the background from 0 to 1013 covers the full width of 1014.
    for (const Place& place : {Place{"syncBackground", QRect(QPoint(0, 0), QPoint(1013, 654))},
                               Place{"btnClose", QRect(QPoint(77, 60), QPoint(97, 80))},
                               Place{"btnStart", QRect(QPoint(451, 535), QPoint(491, 551))},
                               Place{"btnStop", QRect(QPoint(520, 535), QPoint(560, 551))}})
    {
        auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(place.name));
        ASSERT_NE(widget, nullptr) << place.name;
        EXPECT_EQ(widget->geometry(), place.rect) << place.name;
    }
    // The frame reaches two pixels beyond Start on each side: 449 against 451 on the left, 493
    // against 491 on the right, and likewise above and below.
    EXPECT_EQ(dialog->frameEnter->geometry(), QRect(QPoint(449, 533), QPoint(493, 553)));
    // Given as position and size, unlike the corner pairs above: the bar covers columns 220 to 790
    // and rows 426 to 460.
    EXPECT_EQ(dialog->bar()->geometry(), QRect(220, 426, 571, 35));
    EXPECT_EQ(dialog->setupPanel()->pos(), QPoint(225, 81));

    // The guard (so spelled) lies over the whole panel in its colour.
    auto* guard = dialog->findChild<CBgFrame*>(QStringLiteral("guiGurad"));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->parentWidget(), dialog->setupPanel());
    // The guard is a child of the panel, so its geometry is in the panel's coordinates and must
    // equal the panel's own rectangle, which starts at (0, 0), not at the panel's place in the
    // dialog.
    EXPECT_EQ(guard->geometry(), dialog->setupPanel()->rect());
    const QColor shade =
        guard->backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(10, 10);
    EXPECT_EQ(shade.alpha(), 128);
    // The pixmap keeps its colour premultiplied: a step either way is the rounding.
    EXPECT_NEAR(shade.red(), 86, 1);
    // For example, 47 at alpha 128 is stored as 47 * 128 / 255, about 24, and comes back as 24 *
    // 255 / 128, about 47.8, so it may be read as 47 or 48.
    EXPECT_NEAR(shade.green(), 47, 1);
    EXPECT_NEAR(shade.blue(), 58, 1);

    // The glow behind Start moves on each tick of its timer.
    QTimerEvent tick(dialog->enterHighlight().timerId());
    // The tick is made by hand with the glow's own timer id and delivered at once, so the test
    // neither waits for the real timer nor depends on its interval.
    QCoreApplication::sendEvent(dialog, &tick);
    EXPECT_EQ(dialog->enterHighlight().step(), 1);
}

} // namespace sync_dialog_test
