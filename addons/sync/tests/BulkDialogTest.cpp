// The data sync dialog against a memory API double whose online and mode values the test changes as the
// instrument would, and a data sync manager whose start the test decides.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SyncDialogsTestSupport.h"
#include "SyncTestSupport.h"
#include "syncaddon/BulkDialog.h"
#include "syncaddon/SyncBar.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "widgets/BgFrame.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/RadioButton.h"

namespace bulk_dialog_test
{

using namespace sync_dialogs_test_support;
using Window = SyncInitIEditorExtensions<BulkDialog>;

// Frame k of a two-frame arrow strip of 23 x 14.
QImage arrowFrame(const char* strip, int k)
{
    // Frame 0 is rows 0 to 6 and frame 1 rows 7 to 13. The conversion matters because two QImages
    // of different formats compare unequal even when they look the same.
    return QImage(QString::fromLatin1(strip)).copy(0, 7 * k, 23, 7).convertToFormat(QImage::Format_ARGB32);
}

// Brings the element's picture into the format arrowFrame uses, so that the two can be compared
// directly.
QImage imageOf(const CExpress* element)
{
    return element->backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Each test gets its own editor double, timer recorder and dialog. The dialog has no parent, so
// the fixture must delete it, and TearDown does so while the editor, shots and clock it refers to
// still exist.
class BulkDialogTest : public testing::Test
{
protected:
    void SetUp() override { dialog = open(); }
    void TearDown() override
    {
        // When the dialog has already deleted itself the QPointer holds null, and deleting null
        // does nothing.
        delete dialog.data();
        SyncTestSupport::flushEvents();
    }

    // Makes a dialog without parent, services or add-on, so no choices come from outside. A test
    // that reopens the dialog deletes the old one first, because TearDown only reaches the one the
    // pointer holds last.
    Window* open()
    {
        auto* made = new Window(nullptr, nullptr, nullptr);
        // The timer and clock replacements go in before the initialization, so that nothing
        // started there can use real time.
        made->setSingleShot(shots.seam());
        // The lambda reads the fixture's member at every call, so a test moves time forward by
        // adding to now.
        made->setClock([this] { return now; });
        (void)made->EX_postInitialize(editor.api);
        // Whatever the initialization logged is dropped; the event lists in the tests hold only
        // what happened after opening.
        editor.api->log.clear();
        return made;
    }
    // The editor's mode and the instrument's, as the instrument reports it.
    void modes(int editorMode, int instrumentMode)
    {
        // The editor's side changes first, so the dialog can pass through a moment in which the
        // two modes differ before the second line brings them to their final values.
        editor.api->set(kEditorState, kMode, 0, editorMode);
        editor.api->setFromInstrument(kEditorState, kModeOnHardwareSide, 0, instrumentMode);
    }
    // Triggers the action directly instead of sending a key event, so neither focus nor a shown
    // window is needed.
    void trigger(const char* key)
    {
        QAction* action = SyncTestSupport::shortcutAction(dialog, QString::fromLatin1(key));
        // A fatal assertion in a helper leaves only the helper: the failure is recorded, but the
        // calling test goes on.
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
    }
    // For starts that must succeed. Tests of a refused start click the button themselves, because
    // this helper demands the running state afterwards.
    void start()
    {
        dialog->btnStart->click();
        ASSERT_EQ(dialog->state(), BulkDialog::kRunning);
    }
    // Asks isHidden() and not isVisible(): most tests never show the dialog, and children of a
    // window that is not shown are never visible. Both the button and the frame around it must be
    // unhidden.
    bool startOffered() const { return !dialog->btnStart->isHidden() && !dialog->frameEnter->isHidden(); }
    // The manager items enabled at the last start.
    std::vector<int> enabledItems() const
    {
        // Filled in ascending order, so the expected lists in the tests must be sorted too.
        std::vector<int> items;
        for (int i = 0; i < CSyncManager::kSettingCount; ++i)
            if (editor.dataSync->started[i].enabled)
                items.push_back(i);
        return items;
    }

    Editor editor;
    Shots shots;
    // The dialog's clock, in milliseconds.
    qint64 now = 1000;
    // Does not own the dialog. It turns null when the dialog deletes itself, which is how the
    // tests recognize a completed close.
    QPointer<Window> dialog;
};

// No state is loaded here, so these are the dialog's own defaults. Several other tests build on
// them, above all on Current being checked and the direction being transmit.
TEST_F(BulkDialogTest, AFreshDialogTransmitsTheCurrentBlockAlone)
{
    EXPECT_TRUE(dialog->btnTransmit->isChecked());
    EXPECT_FALSE(dialog->btnReceive->isChecked());
    EXPECT_TRUE(dialog->btnCurrentMix->isChecked());
    EXPECT_FALSE(dialog->btnMaster->isChecked());
    EXPECT_FALSE(dialog->btnDrumUserBank->isChecked());
    EXPECT_FALSE(dialog->btnPresetFavorites->isChecked());
    EXPECT_EQ(dialog->btnsNormalUserBank->states(), (QList<bool>{false, false, false, false}));
    EXPECT_EQ(imageOf(dialog->labelTransmit), arrowFrame(":/img/frul_arw_r_set.png", 1)) << "lit";
    EXPECT_EQ(imageOf(dialog->labelReceive), arrowFrame(":/img/frul_arw_l_set.png", 0));
    EXPECT_EQ(dialog->bar()->message(), "Sending");
    EXPECT_EQ(dialog->state(), BulkDialog::kIdle);
    EXPECT_TRUE(startOffered()) << "online in multi mode";
}

// Follows the direction from the button to the manager: first the arrows and the bar's words
// change, then a start with all blocks on shows what each manager item received.
TEST_F(BulkDialogTest, ReceiveWritesDirectionOneForEveryBlockButTheAutomaticSyncsVoices)
{
    dialog->btnReceive->click();
    EXPECT_FALSE(dialog->btnTransmit->isChecked());
    EXPECT_EQ(imageOf(dialog->labelTransmit), arrowFrame(":/img/frul_arw_r_set.png", 0));
    EXPECT_EQ(imageOf(dialog->labelReceive), arrowFrame(":/img/frul_arw_l_set.png", 1)) << "lit";
    EXPECT_EQ(dialog->bar()->message(), "Receiving");
    dialog->btnAll->click();
    // Set before the start because the start must pass on this preference as the device number,
    // checked below as startedDevice.
    editor.api->prefs.values[0] = 7;
    start();
    for (int item : {0, 1, 3, 4, 5, 6, 7, 8})
        EXPECT_EQ(editor.dataSync->started[item].direction, R7QEditorMidi::kSyncFromInstrument) << item;
    // All switches on every block the dialog shows, yet item 2 is neither enabled nor given a
    // direction.
    EXPECT_EQ(editor.dataSync->started[2].direction, R7QEditorMidi::kSyncUnset);
    EXPECT_EQ(enabledItems(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(editor.dataSync->startedDevice, 7);
    // Compares the whole log, so the undo flush must come before the start and nothing else may be
    // logged.
    EXPECT_EQ(editor.api->events(), (std::vector<std::string>{"flushUndo", "start"}));
}

TEST_F(BulkDialogTest, InVoiceModeCurrentAloneSendsTheCurrentVoice)
{
    modes(0, 0);
    ASSERT_TRUE(startOffered());
    start();
    // Item 1 alone: the other blocks are off by default.
    EXPECT_EQ(enabledItems(), std::vector<int>{1});
    EXPECT_EQ(editor.dataSync->started[1].direction, R7QEditorMidi::kSyncToInstrument);
    // The guard over the choices, Stop instead of Start and Close, Escape cancels.
    EXPECT_FALSE(dialog->guiGurad->isHidden());
    EXPECT_FALSE(dialog->btnStop->isHidden());
    EXPECT_TRUE(dialog->btnClose->isHidden());
    EXPECT_FALSE(startOffered());

    // The test plays the manager's part from here: syncNext sets the words on the bar and
    // syncProgress its percentage, independently of each other.
    emit editor.dataSync->syncNext(CSyncManager::kFeatureCurrentBulk, R7QEditorMidi::kSyncToInstrument);
    emit editor.dataSync->syncProgress(40);
    EXPECT_EQ(dialog->bar()->lblText->text(), "Sending Current Voice");
    EXPECT_EQ(dialog->bar()->percent(), 40);
}

// Reuses the fixture for a table of cases; each one opens a fresh dialog and performs one start.
class BulkDialogBlockNames : public BulkDialogTest, public testing::WithParamInterface<StepTextCase>
{
};

TEST_P(BulkDialogBlockNames, TheBarNamesTheBlockOfEachStep)
{
    // Both sides get the same mode, since Current alone is not offered for a start while they
    // differ.
    modes(GetParam().editorMode, GetParam().editorMode);
    start();
    emit editor.dataSync->syncProgress(20);
    // The cast lets the table contain features for which the bar has no block name.
    emit editor.dataSync->syncNext(static_cast<CSyncManager::SyncFeature>(GetParam().feature),
                                   R7QEditorMidi::kSyncToInstrument);
    EXPECT_EQ(dialog->bar()->lblText->text(), QString::fromUtf8(GetParam().text));
}

// Each case gives the feature, the mode and the expected text. Features 9 to 12 are the normal
// user banks, numbered feature minus 8, so 12 reads "Normal User 4". Features 3 and 8 name no
// block and leave the bare direction word.
INSTANTIATE_TEST_SUITE_P(
    Features, BulkDialogBlockNames,
    testing::Values(StepTextCase{4, 5, "Sending Global"}, StepTextCase{5, 0, "Sending Global"},
                    StepTextCase{6, 5, "Sending Current Mix"}, StepTextCase{7, 0, "Sending Current Voice"},
                    StepTextCase{9, 5, "Sending Normal User 1"}, StepTextCase{12, 5, "Sending Normal User 4"},
                    StepTextCase{13, 5, "Sending Drum User"},
                    StepTextCase{14, 5, "Sending Preset(Favorites)"}, StepTextCase{8, 5, "Sending"},
                    StepTextCase{3, 5, "Sending"}));

TEST_F(BulkDialogTest, OfflineSaysTheConnectionIsNotEstablishedAndOffersNoStart)
{
    editor.api->setFromInstrument(kEditorState, kOnline, 0, 0);
    EXPECT_FALSE(dialog->lblMessage1->isHidden());
    EXPECT_TRUE(dialog->lblMessage2->isHidden());
    EXPECT_FALSE(startOffered());
    // Switching on every block must not bring Start back: the connection outweighs the choice.
    dialog->btnAll->click();
    EXPECT_FALSE(startOffered());
    trigger("Return");
    // click() also works on a hidden button as long as it is enabled, so hiding Start would not by
    // itself prevent this start.
    dialog->btnStart->click();
    EXPECT_EQ(editor.api->events(), std::vector<std::string>{}) << "Return with Start hidden does nothing";

    // The value 2 means online, as in the utility dialog; the message goes and Start returns
    // without a new choice.
    editor.api->setFromInstrument(kEditorState, kOnline, 0, 2);
    EXPECT_TRUE(dialog->lblMessage1->isHidden());
    EXPECT_TRUE(startOffered());
}

TEST_F(BulkDialogTest, WithTheInstrumentInAnotherModeCurrentAndGlobalAreHiddenAndLeftOut)
{
    // The editor in voice mode, the instrument in multi mode when the dialog opens.
    delete dialog.data();
    // Set while no dialog exists, so the new one must notice the difference when it opens and not
    // through a later change.
    editor.api->set(kEditorState, kMode, 0, 0);
    dialog = open();
    EXPECT_FALSE(dialog->lblMessage2->isHidden());
    EXPECT_TRUE(dialog->lblMessage1->isHidden());
    EXPECT_TRUE(dialog->btnCurrentMix->isHidden());
    EXPECT_TRUE(dialog->btnMaster->isHidden());
    EXPECT_FALSE(startOffered()) << "Current alone";

    // A hidden button can still be checked by code. Global is now on but must not count, so Start
    // stays away until the drum bank is added.
    dialog->btnMaster->setChecked(true);
    EXPECT_FALSE(startOffered());
    dialog->btnDrumUserBank->setChecked(true);
    ASSERT_TRUE(startOffered());
    start();
    // Item 7 is the drum bank. Current and Global are both still checked, yet neither is sent.
    EXPECT_EQ(enabledItems(), std::vector<int>{7});
}

// Current and Global count only in voice and multi mode, even with both sides in another mode.
TEST_F(BulkDialogTest, CurrentAndGlobalNeedVoiceOrMultiMode)
{
    modes(3, 3);
    EXPECT_TRUE(dialog->lblMessage2->isHidden());
    EXPECT_FALSE(dialog->btnCurrentMix->isHidden());
    dialog->btnMaster->setChecked(true);
    EXPECT_FALSE(startOffered());
    // Index 1 is the second bank, which is item 4 in the manager's list.
    dialog->btnsNormalUserBank->setOn(true, 1);
    ASSERT_TRUE(startOffered());
    start();
    // Global could not justify a start on its own but goes along with the bank as item 0. Current
    // is still checked too, and in this mode it stays out.
    EXPECT_EQ(enabledItems(), (std::vector<int>{0, 4})) << "Global goes whenever both modes are equal";
}

TEST_F(BulkDialogTest, ClearSwitchesEveryBlockOffAndAllEveryBlockOn)
{
    dialog->btnClear->click();
    EXPECT_FALSE(dialog->btnCurrentMix->isChecked());
    EXPECT_EQ(dialog->btnsNormalUserBank->states(), (QList<bool>{false, false, false, false}));
    EXPECT_FALSE(startOffered());
    dialog->btnAll->click();
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QAbstractButton* block : {static_cast<QAbstractButton*>(dialog->btnCurrentMix),
                                   static_cast<QAbstractButton*>(dialog->btnMaster),
                                   static_cast<QAbstractButton*>(dialog->btnDrumUserBank),
                                   static_cast<QAbstractButton*>(dialog->btnPresetFavorites)})
        EXPECT_TRUE(block->isChecked()) << block->objectName().toStdString();
    EXPECT_EQ(dialog->btnsNormalUserBank->states(), (QList<bool>{true, true, true, true}));
    EXPECT_TRUE(startOffered());
}

TEST_F(BulkDialogTest, TheFirstErrorStaysOnTheBar)
{
    start();
    // Two errors arrive in a row. The bar must keep the number and the picture of the first, so
    // the later time-out does not cover up the port error.
    emit editor.dataSync->syncError(Bulk::kErrorPort);
    emit editor.dataSync->syncError(Bulk::kErrorTimeOut);
    EXPECT_EQ(dialog->state(), BulkDialog::kFailed);
    EXPECT_EQ(dialog->bar()->error(), 5);
    EXPECT_EQ(dialog->bar()->frontImage().toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(QStringLiteral(":/img/frul_bar_alert_port.png")).convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(startOffered()) << "the user may retry";
    EXPECT_FALSE(dialog->btnClose->isHidden());
    // Starting straight from the failed state must work, without reopening the dialog or
    // cancelling first.
    start();
    EXPECT_EQ(dialog->bar()->error(), 0) << "a new start clears the alert";
}

TEST_F(BulkDialogTest, AStartThatFailsWithAnErrorLeavesTheDialogFailed)
{
    // The manager refuses the start and reports an error with it. The dialog must end up failed,
    // not fall back to idle because the start returned false.
    editor.dataSync->startResult = false;
    editor.dataSync->errorOnStart = Bulk::kErrorPort;
    dialog->btnStart->click();
    EXPECT_EQ(dialog->state(), BulkDialog::kFailed);
    EXPECT_EQ(dialog->bar()->error(), 5);
    // The same refusal, now without an error: the dialog returns to idle and the old alert is gone
    // from the bar.
    editor.dataSync->errorOnStart = Bulk::kNoError;
    dialog->btnStart->click();
    EXPECT_EQ(dialog->state(), BulkDialog::kIdle) << "a refusal without an error";
    EXPECT_EQ(dialog->bar()->error(), 0);
}

TEST_F(BulkDialogTest, AStartRefusedWhileTheLinkIsBusySaysSoInWordsUntilTheNextStart)
{
    editor.dataSync->startResult = false;
    editor.dataSync->errorOnStart = Bulk::kErrorBusy;
    // Clicked directly, because start() would demand the running state.
    dialog->btnStart->click();
    EXPECT_EQ(dialog->state(), BulkDialog::kFailed);
    // This error is checked through the bar's text, where the port error is checked through its
    // picture.
    EXPECT_EQ(dialog->bar()->shownText(),
              "Busy: another transfer with the instrument is running; try again when it ends");
    EXPECT_TRUE(startOffered()) << "the user may try again";
    EXPECT_FALSE(dialog->btnClose->isHidden());
    editor.dataSync->startResult = true;
    editor.dataSync->errorOnStart = Bulk::kNoError;
    start();
    EXPECT_EQ(dialog->bar()->shownText(), "") << "a new start clears the words";
}

TEST_F(BulkDialogTest, ATransferThatEndsAtOnceStaysCompleteOnScreenTwoSecondsFromItsStart)
{
    start();
    // 300 ms have passed since the start, so 1700 of the 2000 ms remain, and that is the delay
    // expected below.
    now += 300;
    emit editor.dataSync->syncAbort(100);
    EXPECT_EQ(dialog->state(), BulkDialog::kFinished);
    EXPECT_EQ(dialog->bar()->frameIndex(), 2) << "the bar shows the transfer complete";
    EXPECT_EQ(shots.delays(), std::vector<int>{1700});
}

TEST_F(BulkDialogTest, TheCompleteEndProcessesTheReceivedDataAndClosesHalfASecondLater)
{
    start();
    // After 1800 ms only 200 of the two seconds remain, yet the expected delay is 500: half a
    // second is the least the complete bar stays.
    now += 1800;
    // An end below 100 does not finish the transfer; the dialog keeps running and refuses to
    // close.
    emit editor.dataSync->syncAbort(60);
    EXPECT_EQ(dialog->state(), BulkDialog::kRunning);
    EXPECT_FALSE(dialog->close()) << "closing while running is refused";
    emit editor.dataSync->syncAbort(100);
    EXPECT_EQ(dialog->state(), BulkDialog::kFinished);
    EXPECT_EQ(dialog->bar()->frameIndex(), 2);
    // Exactly one entry: the end at 60 must not have had the received data processed, and the end
    // at 100 does it once.
    EXPECT_EQ(editor.api->events("allReceived"), std::vector<std::string>{"allReceived"});
    EXPECT_EQ(shots.delays(), std::vector<int>{500});
    // Escape in the finished state cancels; the close still comes.
    trigger("Escape");
    EXPECT_EQ(dialog->state(), BulkDialog::kCancelled);
    EXPECT_FALSE(dialog->btnClose->isHidden());
    // Runs the recorded close. Cancelling in between did not withdraw it, so the dialog is gone
    // after the events are flushed.
    shots.runAll();
    SyncTestSupport::flushEvents();
    EXPECT_EQ(dialog.data(), nullptr);
}

TEST_F(BulkDialogTest, EscapeWhileRunningCancelsTheManagerAndEmptiesTheBar)
{
    start();
    emit editor.dataSync->syncProgress(70);
    trigger("Escape");
    // Compares the full log, so the order counts: the abort follows the start and the end report
    // follows the abort.
    EXPECT_EQ(editor.api->events(),
              (std::vector<std::string>{"flushUndo", "start", "abort", "endSyncAbort 0"}));
    EXPECT_EQ(dialog->state(), BulkDialog::kCancelled);
    EXPECT_EQ(dialog->bar()->percent(), 0);
    EXPECT_TRUE(startOffered());
    // Cancelled, Escape closes.
    trigger("Escape");
    SyncTestSupport::flushEvents();
    EXPECT_EQ(dialog.data(), nullptr);
}

// The editor's close cancels a running transfer through the dialog's stop, found by its name as the close
// finds it: as Stop does. Before a start and after the cancel it does nothing.
TEST_F(BulkDialogTest, TheStopTheEditorsCloseCallsCancelsOnlyARunningTransferAsStopDoes)
{
    const auto stopForTheClose = [&] {
        // Returns false when the dialog has no invokable method of that name, so the assertions
        // also guard against a renamed slot. The direct connection runs it before the call
        // returns, so the state can be checked on the next line.
        return QMetaObject::invokeMethod(dialog.data(), NS_Utilities::kStopTransferMethod,
                                         Qt::DirectConnection);
    };
    ASSERT_TRUE(stopForTheClose());
    EXPECT_EQ(dialog->state(), BulkDialog::kIdle);
    EXPECT_TRUE(editor.api->events("abort").empty());

    start();
    emit editor.dataSync->syncProgress(70);
    ASSERT_TRUE(stopForTheClose());
    EXPECT_EQ(editor.api->events(),
              (std::vector<std::string>{"flushUndo", "start", "abort", "endSyncAbort 0"}));
    EXPECT_EQ(dialog->state(), BulkDialog::kCancelled);
    EXPECT_EQ(dialog->bar()->percent(), 0);
    EXPECT_TRUE(startOffered());
    ASSERT_TRUE(stopForTheClose());
    // The log still holds the abort from the first stop; a count of one shows that the second call
    // added none.
    EXPECT_EQ(editor.api->events("abort").size(), 1u) << "cancelled already";
}

TEST_F(BulkDialogTest, HidingWhileRunningCancels)
{
    // Needed because a widget that was never shown gets no hide event when hide() is called.
    dialog->show();
    start();
    dialog->hide();
    EXPECT_EQ(editor.api->events("abort"), std::vector<std::string>{"abort"});
    SyncTestSupport::flushEvents();
    EXPECT_EQ(dialog.data(), nullptr);
}

TEST_F(BulkDialogTest, WithoutAManagerTheDialogStaysIdleAndClosesNormally)
{
    delete dialog.data();
    // The dialog from SetUp was opened with a manager present, so a new one is opened after the
    // managers are taken away.
    editor.withoutManagers();
    dialog = open();
    ASSERT_EQ(dialog->syncManager(), nullptr);
    dialog->btnStart->click();
    EXPECT_EQ(dialog->state(), BulkDialog::kIdle);
    EXPECT_TRUE(startOffered());
    EXPECT_EQ(editor.api->events("start"), std::vector<std::string>{});
    // Called directly, since without a manager no signal leads here. Neither call may depend on a
    // manager, and the failed state must still allow closing.
    dialog->cancelTransmit();
    dialog->setError(Bulk::kErrorPort);
    EXPECT_EQ(dialog->state(), BulkDialog::kFailed);
    EXPECT_TRUE(dialog->close());
    SyncTestSupport::flushEvents();
    EXPECT_EQ(dialog.data(), nullptr);
}

TEST_F(BulkDialogTest, TheKeptChoiceComesBackAndAnUnknownDirectionKeepsTransmit)
{
    BulkDialog::KeepState kept;
    // Direction 1 is receive, the opposite of the default, and the blocks differ from the defaults
    // as well, so values that were not loaded would show.
    kept.direction = 1;
    kept.current = false;
    kept.global = true;
    kept.normalUser[3] = true;
    kept.presetFavourites = true;
    dialog->loadState(kept);
    EXPECT_TRUE(dialog->btnReceive->isChecked());
    EXPECT_EQ(dialog->bar()->message(), "Receiving");
    EXPECT_FALSE(dialog->btnCurrentMix->isChecked());
    EXPECT_TRUE(dialog->btnMaster->isChecked());
    EXPECT_EQ(dialog->btnsNormalUserBank->states(), (QList<bool>{false, false, false, true}));
    EXPECT_FALSE(dialog->btnDrumUserBank->isChecked());
    EXPECT_TRUE(dialog->btnPresetFavorites->isChecked());
    // Starts from its own defaults, so the loaded choice can only get here through the dialog.
    BulkDialog::KeepState saved;
    dialog->saveState(saved);
    EXPECT_EQ(saved.direction, 1);
    EXPECT_TRUE(saved.global);
    EXPECT_TRUE(saved.normalUser[3]);
    EXPECT_FALSE(saved.normalUser[0]);
    EXPECT_TRUE(saved.presetFavourites);

    delete dialog.data();
    // The first dialog is already set to receive; only a fresh one can show that the unknown
    // direction 7 leaves transmit in place.
    dialog = open();
    kept.direction = 7;
    dialog->loadState(kept);
    EXPECT_TRUE(dialog->btnTransmit->isChecked());
    EXPECT_EQ(dialog->bar()->message(), "Sending");
}

struct Place
{
    const char* name;
    QRect rect;
};

TEST_F(BulkDialogTest, TheFormPlacesItsPartsAsDrawnOnTheBackground)
{
    EXPECT_EQ(dialog->objectName(), "bulkDialog");
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // A QRect made from two points includes both corners: 0, 0 to 1013, 654 covers 1014 x 655, the
    // dialog's own size checked above.
    for (const Place& place : {Place{"bulkBackground", QRect(QPoint(0, 0), QPoint(1013, 654))},
                               Place{"btnClose", QRect(QPoint(77, 60), QPoint(97, 80))},
                               Place{"btnStart", QRect(QPoint(451, 449), QPoint(491, 465))},
                               Place{"btnStop", QRect(QPoint(520, 449), QPoint(560, 465))},
                               Place{"guiGurad", QRect(QPoint(180, 140), QPoint(870, 420))},
                               Place{"directionBackground", QRect(QPoint(220, 178), QPoint(389, 238))},
                               Place{"btnReceive", QRect(QPoint(0, 42), QPoint(169, 60))},
                               Place{"btnTransmit", QRect(QPoint(0, 0), QPoint(169, 18))},
                               Place{"btnAll", QRect(QPoint(484, 179), QPoint(524, 195))},
                               Place{"btnClear", QRect(QPoint(533, 179), QPoint(573, 195))},
                               Place{"btnCurrentMix", QRect(QPoint(485, 244), QPoint(499, 258))},
                               Place{"btnMaster", QRect(QPoint(587, 244), QPoint(601, 258))},
                               Place{"btnDrumUserBank", QRect(QPoint(689, 305), QPoint(703, 319))},
                               Place{"btnPresetFavorites", QRect(QPoint(485, 305), QPoint(499, 319))},
                               Place{"btnsNormalUserBank", QRect(QPoint(584, 302), QPoint(672, 323))}})
    {
        // findChild searches all levels, while geometry() is relative to the direct parent, so a
        // part inside a frame is measured from that frame.
        auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(place.name));
        ASSERT_NE(widget, nullptr) << place.name;
        EXPECT_EQ(widget->geometry(), place.rect) << place.name;
    }
    EXPECT_EQ(dialog->lblMessage1->geometry(), QRect(QPoint(303, 101), QPoint(708, 116)));
    EXPECT_EQ(dialog->lblMessage2->geometry(), QRect(QPoint(303, 101), QPoint(708, 116)));
    EXPECT_EQ(dialog->labelTransmit->geometry(), QRect(QPoint(340, 183), QPoint(362, 189)));
    EXPECT_EQ(dialog->labelReceive->geometry(), QRect(QPoint(340, 227), QPoint(362, 233)));
    EXPECT_EQ(dialog->frameEnter->geometry(), QRect(QPoint(449, 447), QPoint(493, 467)));
    // This form gives position and size: 571 x 35 from 220, 366 reaches to 790, 400 inclusive.
    EXPECT_EQ(dialog->bar()->geometry(), QRect(220, 366, 571, 35));
    EXPECT_EQ(dialog->bar()->barColor(), QColor(102, 77, 102));
}

} // namespace bulk_dialog_test
