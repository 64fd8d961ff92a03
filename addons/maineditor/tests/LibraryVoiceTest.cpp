// The voice library panel on a memory API of its own (offline, no main window): auditions and their
// coalescing while a change runs, deciding and cancelling with the part's snapshot, the cursor on the part's
// voice, favourites, renaming, preset saving; and without a memory API.
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "library/LibraryList.h"
#include "library/LibraryVoice.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "widgets/Captions.h"
#include "widgets/NameEditor.h"
#include "widgets/OnOffButton.h"

namespace LibraryVoiceTest
{

// The product memory API, offline, that records the voice changes, stores and preset writes the panel asks
// for; a test can run something in the middle of a voice change, as the GUI events that arrive while the
// change waits for the instrument do.
class PanelMemAPI : public R7QIMemAPI
{
public:
    // Hands fixed arguments to the base class and then switches the editor's dialogs off, so a
    // message box cannot stop a test that has nobody to answer it. The editor object is checked
    // first because editorObject() may return null.
    PanelMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false)
    {
        if (R7QQObject* editor = editorObject())
            editor->setShowDialogs(false);
    }
    using Change = std::tuple<int, unsigned int, unsigned int, unsigned int>;
    // Records the request first, then runs the hook, and only then performs the change through the
    // base class. Whatever the hook does therefore happens while the panel's own call is still on
    // the stack, and a request made from inside the hook is recorded after the outer one.
    int MAPI_voiceChange(int part, unsigned int msb, unsigned int lsb, unsigned int number, bool wait,
                         bool force) override
    {
        changes.emplace_back(part, msb, lsb, number);
        if (duringChange)
        {
            // The hook is moved out and the member emptied before it runs. A voice change started
            // by the hook re-enters this method and would otherwise run the same hook again. The
            // explicit reset is needed because a moved-from std::function is not guaranteed to be
            // empty.
            auto run = std::move(duringChange);
            duringChange = nullptr;
            run();
        }
        return R7QIMemAPI::MAPI_voiceChange(part, msb, lsb, number, wait, force);
    }
    // Counts the flush and still performs it, so tests can check both the number of calls and the
    // undo state that results.
    int MAPI_flushUndoBuffers() override
    {
        ++undoFlushes;
        return R7QIMemAPI::MAPI_flushUndoBuffers();
    }
    // Records the part whose voice is stored and the slot it goes to, then lets the base class
    // really store it, so the new name can be read back afterwards.
    int MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number) override
    {
        stores.emplace_back(part, int(bank), number);
        return R7QIMemAPI::MAPI_storeMixVoice(part, bank, number);
    }
    // The host's preset road: each voice asked for is recorded, and answered with the file written, or with
    // nothing when the voice is the one set to fail.
    QString MAPI_saveUserBankAsHostPreset(VoiceBank::Bank bank, int number) override
    {
        presets.emplace_back(int(bank), number);
        // The empty string is the failure answer. With failingPreset at {9, 3}, voice 9-2 gets the
        // path ending in "Voice 9-2.vstpreset" and voice 9-3 gets nothing. No file is written in
        // either case.
        if (std::pair<int, int>(int(bank), number) == failingPreset)
            return QString();
        return QStringLiteral("/home/u/.vst3/presets/Voice %1-%2.vstpreset").arg(int(bank)).arg(number);
    }
    // Writes a parameter directly, past the panel, with all dirty flags and a posted update. The
    // argument order is element, parameter, channel, value, and for part parameters the channel is
    // the zero-based part.
    void set(short element, short param, short channel, int value)
    {
        MAPI_setIndParam(element, param, channel, value, MAPI_dirtyAllFlags(nullptr), ePostUpdate);
    }
    int get(short element, short param, short channel) const
    {
        return MAPI_getIndParam(element, param, channel, false, nullptr);
    }

    // One entry per request in call order, as part, bank MSB, bank LSB and number. An entry shows
    // that the change was asked for, not that it succeeded.
    std::vector<Change> changes;
    // Runs once, inside the next voice change, and must be set again for another one.
    std::function<void()> duringChange;
    int undoFlushes = 0;
    std::vector<std::tuple<int, int, int>> stores;
    std::vector<std::pair<int, int>> presets;
    // The default matches no voice the tests select, so every preset succeeds until a test sets a
    // pair.
    std::pair<int, int> failingPreset{-1, -1};
};

// The boxes shown, by title and text, each answered OK.
class RecordingSeam final : public NS_Utilities::DialogSeam
{
public:
    // Installs itself and keeps the seam that was in place, which the destructor puts back. Keep
    // it as a local of the test, so the former seam returns even when an ASSERT leaves the test
    // early.
    RecordingSeam() : m_former(NS_Utilities::setDialogSeam(this)) {}
    ~RecordingSeam() override { NS_Utilities::setDialogSeam(m_former); }
    // Answers at once without running the box, so the panel's code continues synchronously and the
    // test can read the texts straight after the call.
    int execMessageBox(QMessageBox& box) override
    {
        boxes.emplace_back(box.windowTitle(), box.text());
        return QMessageBox::Ok;
    }
    std::vector<std::pair<QString, QString>> boxes;

private:
    NS_Utilities::DialogSeam* m_former;
};

// The panel's retry timer, fired by the test.
struct Retries
{
    // Slot texts in the order they were armed. QByteArray copies the characters, so an entry does
    // not depend on the pointer the panel passed.
    std::vector<QByteArray> armed;
    QObject* receiver = nullptr;
    // Fires the oldest armed slot; false when none is armed.
    bool fire()
    {
        if (armed.empty())
            return false;
        // The entry is copied and removed before the slot runs, because the slot may arm itself
        // again. That new entry then goes to the end of the list, and a count of one after firing
        // means "armed again" rather than "never removed".
        const QByteArray slot = armed.front();
        armed.erase(armed.begin());
        // SLOT() texts carry the code 1 and the parameter list.
        QByteArray name = slot.mid(1);
        // invokeMethod wants the bare method name: "1decideClose()" becomes "decideClose()" after
        // the first character is dropped, and "decideClose" after the cut at the parenthesis. The
        // direct connection makes the slot finish before fire() returns.
        name.truncate(name.indexOf('('));
        QMetaObject::invokeMethod(receiver, name.constData(), Qt::DirectConnection);
        return true;
    }
};

// Delivers posted events in three rounds, because handling one event can post another, for example
// a layout request that leads to a repaint.
void settle()
{
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Gives each test a fresh memory API in multi mode and a panel without a main window. The panel's
// retry timer is replaced by a list the tests fire by hand, so nothing depends on real time. The
// tests drive the panel's slots and then compare its state with what the memory API recorded.
class LibraryVoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new PanelMemAPI();
        // If this fails, the rest of SetUp and the test body are skipped but TearDown still runs.
        // The panel pointer is null then, and deleting null does nothing.
        ASSERT_TRUE(api->changeMode(Mode::kMulti));
        // Part 2 plays "Normal Preset 1" voice 10 and has an edited voice.
        setVoice(2, 63, 0, 10);
        // This is the edit flag of part 2. A completed voice change clears it, so the cancel tests
        // can tell whether the panel put it back.
        api->set(219, 4, 2, 1);
        panel = new LibraryVoice(nullptr, nullptr);
        retries.receiver = panel;
        // Set before initialize(), so no retry can reach a real timer. Each request must be for
        // 100 ms and for the panel itself; only the slot differs and is kept.
        panel->setRetryTimer(
            [this](int msec, QObject* receiver, const char* slot)
            {
                EXPECT_EQ(msec, 100);
                EXPECT_EQ(receiver, panel);
                retries.armed.emplace_back(slot);
            });
        panel->resize(515, 540);
        panel->initialize(api);
    }
    void TearDown() override
    {
        // The panel goes first because it works on the memory API. The API is then given up
        // through Release() rather than delete, posted events are drained, and the server taken
        // first in SetUp is released last.
        delete panel;
        api->Release();
        settle();
        if (server)
            server->release();
    }
    void setVoice(int part, int msb, int lsb, int number)
    {
        // Parameters 1, 2 and 3 of element 48 hold the part's bank MSB, bank LSB and number.
        // voiceOf() reads the same three back in the same order.
        api->set(48, 1, short(part), msb);
        api->set(48, 2, short(part), lsb);
        api->set(48, 3, short(part), number);
    }
    std::tuple<int, int, int> voiceOf(int part) const
    {
        return {api->get(48, 1, short(part)), api->get(48, 2, short(part)), api->get(48, 3, short(part))};
    }
    void bankView()
    {
        panel->doBank();
        // A failed ASSERT in a helper leaves only the helper, so the calling test would still go
        // on. View 2 is the bank view; a newly targeted part starts in view 1, the category view.
        ASSERT_EQ(panel->view, 2);
    }
    int bankRow(int bank, int number) const
    {
        // Finds the row through the list the panel built, so tests name a voice and not a
        // position. The bank given here is the LSB that the change carries: row (8, 5) leads to
        // change {2, 63, 8, 5}. A voice that is not listed gives -1.
        return int(panel->bankPrograms.indexOf(LibraryVoice::VoiceProgram{quint32(bank), quint32(number)}));
    }
    // Calls the slot by name, as a signal of the list would. Panel and test share a thread, so the
    // whole change, with any hook running inside it, is over when this returns.
    void commit(int row) { QMetaObject::invokeMethod(panel, "programChange", Q_ARG(int, row)); }

    CAppServer* server = nullptr;
    PanelMemAPI* api = nullptr;
    LibraryVoice* panel = nullptr;
    Retries retries;
};

// The plain case: one commit gives exactly one change, the part really has the voice afterwards,
// and the panel is no longer sending and has no retry waiting.
TEST_F(LibraryVoiceTest, ACommittedRowAuditionsItsVoiceOnTheTargetPart)
{
    panel->setPart(2);
    bankView();
    commit(bankRow(8, 5));
    ASSERT_EQ(api->changes.size(), 1u);
    EXPECT_EQ(api->changes[0], (PanelMemAPI::Change{2, 63, 8, 5}));
    EXPECT_EQ(voiceOf(2), std::make_tuple(63, 8, 5));
    EXPECT_TRUE(panel->auditioned);
    EXPECT_FALSE(panel->sending);
    EXPECT_TRUE(retries.armed.empty());
}

TEST_F(LibraryVoiceTest, ThreeCommitsDuringARunningChangeGiveOneMoreChangeToTheThird)
{
    panel->setPart(2);
    bankView();
    // The three commits arrive while the change to 8/0 is still on the stack. None of them may
    // start a nested change; they only leave a request behind.
    api->duringChange = [this]
    {
        EXPECT_TRUE(panel->sending);
        commit(bankRow(8, 1));
        commit(bankRow(8, 2));
        commit(bankRow(9, 3));
    };
    commit(bankRow(8, 0));
    EXPECT_EQ(api->changes.size(), 1u);
    EXPECT_TRUE(panel->changeRequested);
    ASSERT_EQ(retries.armed.size(), 1u) << "one timer for the whole burst";
    EXPECT_EQ(retries.armed[0], QByteArray(SLOT(voiceChangeRequest())));

    // Firing the single timer sends the latest request only: 9/3 goes out, while 8/1 and 8/2 are
    // never sent. The recorded changes are thus 8/0 and 9/3.
    ASSERT_TRUE(retries.fire());
    ASSERT_EQ(api->changes.size(), 2u);
    EXPECT_EQ(api->changes[1], (PanelMemAPI::Change{2, 63, 9, 3}));
    EXPECT_EQ(voiceOf(2), std::make_tuple(63, 9, 3));
    EXPECT_FALSE(panel->changeRequested);
    EXPECT_TRUE(retries.armed.empty());
}

TEST_F(LibraryVoiceTest, TheDeferredAuditionWaitsWhileAChangeStillRuns)
{
    panel->setPart(2);
    bankView();
    // The commit arms one retry and fire() takes it off the list again. Because the outer change
    // is still running, the request must arm a new retry instead of sending, which brings the
    // count back to one.
    api->duringChange = [this]
    {
        commit(bankRow(8, 7));
        // The timer falls due while the change still waits for the instrument.
        ASSERT_TRUE(retries.fire());
        EXPECT_EQ(retries.armed.size(), 1u) << "armed again";
        EXPECT_TRUE(panel->changeRequested);
    };
    commit(bankRow(8, 6));
    EXPECT_EQ(api->changes.size(), 1u);
    // The outer change to 8/6 has returned by now, so the retry armed again inside it may send
    // 8/7.
    ASSERT_TRUE(retries.fire());
    ASSERT_EQ(api->changes.size(), 2u);
    EXPECT_EQ(api->changes[1], (PanelMemAPI::Change{2, 63, 8, 7}));
}

TEST_F(LibraryVoiceTest, CommitsOutsideTheListOrWithoutTargetChangeNothing)
{
    panel->setPart(2);
    bankView();
    commit(-1);
    // The row count is the first index past the end, so together with -1 this covers both edges of
    // the list.
    commit(int(panel->bankPrograms.size()));
    EXPECT_TRUE(api->changes.empty());

    panel->setPart(-1);
    commit(0);
    panel->voiceChange(8, 5);
    EXPECT_TRUE(api->changes.empty());
    EXPECT_FALSE(panel->auditioned);

    // A deferred request without a target is dropped when its timer fires.
    panel->setPart(2);
    // The field is written directly instead of through setPart(), so nothing but the target
    // changes between the deferred request and its timer.
    api->duringChange = [this]
    {
        commit(bankRow(8, 1));
        panel->part = -1;
    };
    commit(bankRow(8, 0));
    ASSERT_TRUE(retries.fire());
    // The one recorded change is the outer one to 8/0. The request for 8/1 finds no target and is
    // dropped rather than armed again, or it would retry for ever.
    EXPECT_EQ(api->changes.size(), 1u);
    EXPECT_FALSE(panel->changeRequested);

    // A bank the memory API cannot select gives no change.
    panel->setPart(2);
    panel->voiceChange(17, 0);
    panel->voiceChange(-1, 0);
    EXPECT_EQ(api->changes.size(), 1u);
}

TEST_F(LibraryVoiceTest, CancelWithoutAuditionSendsNothingAndEmptiesTheUndoHistory)
{
    panel->setPart(2);
    panel->show();
    api->set(48, 6, 2, 7); // an undoable edit
    // Empties the record so that whatever is in it afterwards can only come from the cancel.
    api->changes.clear();
    panel->cancelClose();
    EXPECT_TRUE(api->changes.empty());
    EXPECT_EQ(api->undoFlushes, 1);
    // A result other than 0 means that no undo is possible. The edit made above must be gone from
    // the history, not merely have been counted as flushed.
    EXPECT_NE(api->MAPI_canUndoRedo(true), 0) << "nothing left to undo";
    EXPECT_EQ(panel->part, -1);
    EXPECT_TRUE(panel->isHidden()) << "without a main window the panel closes itself";
    EXPECT_EQ(api->get(219, 4, 2), 1);
}

TEST_F(LibraryVoiceTest, CancelAfterAnAuditionRestoresTheVoiceAndTheEditFlag)
{
    panel->setPart(2);
    bankView();
    commit(bankRow(8, 5));
    ASSERT_EQ(voiceOf(2), std::make_tuple(63, 8, 5));
    EXPECT_EQ(api->get(219, 4, 2), 0) << "a completed change clears the edit flag";

    panel->cancelClose();
    ASSERT_EQ(api->changes.size(), 2u);
    EXPECT_EQ(api->changes[1], (PanelMemAPI::Change{2, 63, 0, 10}));
    EXPECT_EQ(voiceOf(2), std::make_tuple(63, 0, 10));
    // The change back to 63/0/10 is itself a completed change, which clears the edit flag. The
    // flag can only read 1 here if the panel writes it back after restoring the voice.
    EXPECT_EQ(api->get(219, 4, 2), 1);
    EXPECT_EQ(api->undoFlushes, 1);
    EXPECT_EQ(panel->part, -1);
}

TEST_F(LibraryVoiceTest, DecideKeepsTheAuditionedVoice)
{
    panel->setPart(2);
    bankView();
    commit(bankRow(10, 3));
    panel->decideClose();
    EXPECT_EQ(voiceOf(2), std::make_tuple(63, 10, 3));
    // Still the single audition: deciding sends nothing, since the part already plays the chosen
    // voice.
    EXPECT_EQ(api->changes.size(), 1u);
    EXPECT_EQ(api->undoFlushes, 1);
    EXPECT_EQ(panel->part, -1);
}

TEST_F(LibraryVoiceTest, DecideAndCancelWaitForAPendingAudition)
{
    panel->setPart(2);
    bankView();
    api->duringChange = [this] { commit(bankRow(8, 9)); };
    commit(bankRow(8, 8));
    ASSERT_TRUE(panel->changeRequested);

    // With the audition of 8/9 still pending, each closing call arms its own slot again and leaves
    // the target alone. The list then holds the audition, the decision and the cancel, in that
    // order.
    panel->decideClose();
    panel->cancelClose();
    EXPECT_EQ(panel->part, 2) << "neither ran";
    EXPECT_EQ(api->undoFlushes, 0);
    ASSERT_EQ(retries.armed.size(), 3u);
    EXPECT_EQ(retries.armed[1], QByteArray(SLOT(decideClose())));
    EXPECT_EQ(retries.armed[2], QByteArray(SLOT(cancelClose())));

    // The order matters: had the decision run first, the part would keep 8/8, the voice before the
    // last one picked. The armed cancel is left unfired.
    ASSERT_TRUE(retries.fire()); // the audition of voice 9
    ASSERT_TRUE(retries.fire()); // the decision: keeps it
    EXPECT_EQ(voiceOf(2), std::make_tuple(63, 8, 9));
    EXPECT_EQ(panel->part, -1);
}

TEST_F(LibraryVoiceTest, AnotherTargetKeepsThePreviousPartsVoiceAndLightsOk)
{
    setVoice(5, 63, 1, 1);
    panel->setPart(3);
    bankView();
    commit(bankRow(8, 2));
    panel->show();
    // Choosing another target ends the try on part 3 as if it had been confirmed. The snapshot
    // that a later cancel uses belongs to part 5, so the cancel must not touch part 3.
    panel->setPart(5);
    EXPECT_FALSE(panel->okFlash->isHidden());
    EXPECT_FALSE(panel->auditioned);
    panel->cancelClose();
    EXPECT_EQ(voiceOf(3), std::make_tuple(63, 8, 2)) << "part 3 keeps its audition";
    EXPECT_EQ(voiceOf(5), std::make_tuple(63, 1, 1));
    EXPECT_EQ(api->changes.size(), 1u) << "part 5 was not auditioned: nothing to restore";
}

// What the plug-in's host saves while the tries stand is the part as it was before the first of them; the
// save leaves the try on the part. Once the tries are kept (OK, another part targeted) or taken back (Cancel)
// the host saves the document as it is.
TEST_F(LibraryVoiceTest, TheHostSavesThePartAsBeforeTheTriesUntilTheyAreKeptOrTakenBack)
{
    // The three ways a try can end: confirmed, taken back, or kept because another part becomes
    // the target.
    const std::function<void(LibraryVoice&)> ends[] = {
        [](LibraryVoice& p) { p.decideClose(); },
        [](LibraryVoice& p) { p.cancelClose(); },
        [](LibraryVoice& p) { p.setPart(4); },
    };
    for (const auto& end : ends)
    {
        // Needed in every round, since the confirmed ending leaves 63/8/6 on the part.
        setVoice(2, 63, 0, 10);
        panel->setPart(2);
        bankView();
        QByteArray before;
        ASSERT_TRUE(api->getR7QEditorFileData(before));
        commit(bankRow(8, 5));
        // The second try shows that the snapshot dates from before the first. One retaken here
        // would hold 8/5, and the saved data would differ from the data taken before.
        commit(bankRow(8, 6));
        ASSERT_EQ(voiceOf(2), std::make_tuple(63, 8, 6));
        QByteArray saved;
        ASSERT_TRUE(api->getKeptEditorFileData(saved));
        EXPECT_EQ(saved, before) << "the host saved the tried voice";
        EXPECT_EQ(voiceOf(2), std::make_tuple(63, 8, 6)) << "the save took the try away";

        end(*panel);
        EXPECT_FALSE(api->holdsTry());
        QByteArray now;
        // With no try held, the kept data and the current data must be the same bytes, whichever
        // voice the ending left on the part.
        ASSERT_TRUE(api->getR7QEditorFileData(now));
        ASSERT_TRUE(api->getKeptEditorFileData(saved));
        EXPECT_EQ(saved, now);
        // After the third ending the panel still targets part 4. This leaves it without a target,
        // so the next round starts like the first.
        panel->cancelClose();
    }
}

TEST_F(LibraryVoiceTest, RebuildsPutTheCursorOnThePartsVoice)
{
    setVoice(2, 63, 8, 5);
    panel->setPart(2);
    EXPECT_EQ(panel->view, 1);
    const int categoryRow = int(panel->categoryPrograms.indexOf(LibraryVoice::VoiceProgram{8, 5}));
    ASSERT_GE(categoryRow, 0);
    EXPECT_EQ(panel->categoryList->getCursorItem(), categoryRow);
    EXPECT_EQ(panel->categoryList->items().size(), panel->categoryPrograms.size());
    // The rows, their programs and the sorted entries are used side by side by index, so their
    // sizes must agree.
    EXPECT_EQ(panel->categorySorted.size(), size_t(panel->categoryPrograms.size()));

    bankView();
    // The bank list holds 128 voices for each bank in bank order, so voice 5 of bank 8 is row 8 *
    // 128 + 5 = 1029.
    EXPECT_EQ(panel->bankList->getCursorItem(), 8 * 128 + 5);
    EXPECT_EQ(panel->bankList->items().size(), panel->bankPrograms.size());

    // A mixing voice in voice mode is not listed: no cursor.
    ASSERT_TRUE(api->changeMode(Mode::kVoice));
    setVoice(0, 63, 60, 3);
    panel->setPart(0);
    EXPECT_EQ(panel->bankList->getCursorItem(), -1);
    EXPECT_EQ(panel->bankList->folders().size(), 16);
}

TEST_F(LibraryVoiceTest, TheCheckBoxesWriteFavouriteMarks)
{
    panel->setPart(2);
    const LibraryVoice::VoiceProgram voice = panel->categoryPrograms.value(4);
    // Emits the list's own signal, as a click on the check box would, so the connection to the
    // panel is tested together with the slot.
    emit panel->categoryList->toggled(4, true);
    // Starts as the opposite of the expected answer, so a query that left it untouched could not
    // pass. The clearing test below starts with true for the same reason.
    bool on = false;
    ASSERT_EQ(api->MAPI_getVoiceFavoritesFlag(voice.bank, voice.number, &on), 0);
    EXPECT_TRUE(on);

    bankView();
    const int row = bankRow(9, 12);
    emit panel->bankList->toggled(row, true);
    ASSERT_EQ(api->MAPI_getVoiceFavoritesFlag(9, 12, &on), 0);
    EXPECT_TRUE(on);
    emit panel->bankList->toggled(row, false);
    ASSERT_EQ(api->MAPI_getVoiceFavoritesFlag(9, 12, &on), 0);
    EXPECT_FALSE(on);
}

TEST_F(LibraryVoiceTest, ClearingAllFavouritesClearsEveryMarkAndRebuilds)
{
    panel->setPart(2);
    ASSERT_EQ(api->MAPI_setVoiceFavoritesFlag(8, 1, true), 0);
    panel->doClearAllFavorites();
    bool on = true;
    ASSERT_EQ(api->MAPI_getVoiceFavoritesFlag(8, 1, &on), 0);
    EXPECT_FALSE(on);
}

TEST_F(LibraryVoiceTest, ARenamedUserVoiceIsStoredAndKeepsItsRow)
{
    panel->setPart(2);
    panel->show();
    bankView();
    const int row = bankRow(8, 4);
    panel->doRename(row);
    ASSERT_NE(panel->nameEditor, nullptr);
    EXPECT_TRUE(panel->nameEditor->isVisible());
    EXPECT_TRUE(panel->slideBlocker->isVisible());
    EXPECT_EQ(panel->bankList->getCursorItem(), row);
    EXPECT_EQ(panel->nameEditor->maxLength(), 20);
    QString before;
    ASSERT_EQ(api->MAPI_getVoiceName(8, 4, &before), 0);
    // The stored entry holds more than the name, so splitEntry() takes it apart and only the name
    // part is compared with the field.
    EXPECT_EQ(panel->nameEditor->text(), VoiceLibraryLists::splitEntry(before).name);

    // Names the setText() of CCustomLineEdit explicitly, whatever NameEditor itself declares under
    // that name.
    panel->nameEditor->NS_Utilities::CCustomLineEdit::setText(QStringLiteral("Night Pad"));
    QMetaObject::invokeMethod(panel, "nameEditorAccept");
    ASSERT_EQ(api->stores.size(), 1u);
    // The store takes the voice from part 2 and writes it to bank 8, number 4. The accept
    // therefore has to bring the voice to the part before it can store it under the new name.
    EXPECT_EQ(api->stores[0], std::make_tuple(2, 8, 4));
    QString after;
    ASSERT_EQ(api->MAPI_getVoiceName(8, 4, &after), 0);
    EXPECT_EQ(VoiceLibraryLists::splitEntry(after).name, QStringLiteral("Night Pad"));
    EXPECT_EQ(panel->bankList->item(row)->name, QStringLiteral("Night Pad"));
    EXPECT_EQ(bankRow(8, 4), row);
    EXPECT_FALSE(panel->nameEditor->isVisible());
    EXPECT_FALSE(panel->slideBlocker->isVisible());
}

// A rename gives the part the renamed voice as a try: Cancel gives the part back the voice it had before the
// library opened, OK keeps the renamed one; the new name stands in its slot either way and marks the
// document.
TEST_F(LibraryVoiceTest, ARenameIsATryOnThePartThatCancelTakesBackAndOkKeepsWhileTheNameStands)
{
    struct Case
    {
        const char* ending;
        bool keep;
    };
    // In the second round the slot already reads "Lib Two" from the first. Accepting the same text
    // again must still put the voice on the part and mark the document.
    for (const Case& c : {Case{"Cancel", false}, Case{"OK", true}})
    {
        // Part 3 plays "Normal Preset 1" voice 10, edited; the document saved.
        setVoice(2, 63, 0, 10);
        api->set(219, 4, 2, 1);
        // Clears the document's modified mark, which the assertion below confirms. Without this
        // the later check could pass on a mark left by the setup or the previous round.
        api->set(219, 5, 0, 0);
        ASSERT_FALSE(api->editorObject()->documentModified()) << c.ending;
        panel->setPart(2);
        panel->show();
        bankView();
        panel->doRename(bankRow(8, 2));
        ASSERT_NE(panel->nameEditor, nullptr);
        panel->nameEditor->NS_Utilities::CCustomLineEdit::setText(QStringLiteral("Lib Two"));
        QMetaObject::invokeMethod(panel, "nameEditorAccept");
        EXPECT_EQ(voiceOf(2), std::make_tuple(63, 8, 2)) << c.ending;
        QString partName;
        (void)api->MAPI_getStringParam(61, 1, 2, partName);
        // The part's name may come with padding, so it is trimmed before the comparison.
        EXPECT_EQ(partName.trimmed(), QStringLiteral("Lib Two")) << c.ending;
        EXPECT_TRUE(api->editorObject()->documentModified()) << "the stored name marks the document";

        if (c.keep)
            panel->decideClose();
        else
            panel->cancelClose();
        EXPECT_EQ(voiceOf(2), c.keep ? std::make_tuple(63, 8, 2) : std::make_tuple(63, 0, 10)) << c.ending;
        if (!c.keep)
            EXPECT_EQ(api->get(219, 4, 2), 1) << "the part's edit mark as it was";
        // Cancel gives back the part but not the slot. The name is read from the bank here, so the
        // check does not depend on the voice the part now has.
        QString slot;
        ASSERT_EQ(api->MAPI_getVoiceName(8, 2, &slot), 0);
        EXPECT_EQ(VoiceLibraryLists::splitEntry(slot).name, QStringLiteral("Lib Two")) << c.ending;
        EXPECT_TRUE(api->editorObject()->documentModified()) << c.ending;
        EXPECT_EQ(panel->part, -1);
        api->changes.clear();
        api->stores.clear();
    }
}

// The words of the view switches, the favourites switch and the search field stay while the rename field is
// open: the panel's picture in each caption's box is the same as before the field opened.
TEST_F(LibraryVoiceTest, TheSwitchesKeepTheirWordsWhileTheRenameFieldIsOpen)
{
    panel->setPart(2);
    panel->show();
    bankView();
    // Lets pending layout and paint work finish before the first picture. Otherwise the two
    // pictures could differ for reasons that have nothing to do with the rename field.
    settle();
    const NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::of(panel);
    ASSERT_NE(layer, nullptr);
    const QImage before = panel->grab().toImage();
    panel->doRename(bankRow(8, 2));
    ASSERT_TRUE(panel->nameEditor && panel->nameEditor->isVisible());
    ASSERT_TRUE(panel->slideBlocker->isVisible());
    settle();
    const QImage open = panel->grab().toImage();
    // Kept in a local variable because the iterators found below point into it.
    const QList<NS_Widgets::CCaptionLayer::Placed> placed = layer->placed();
    // Only the first entry spells out its type; the list takes its element type from it, and the
    // other braces are converted to that. The first entry must stay explicit if the order changes.
    for (const auto& [control, words] : {std::pair<QWidget*, const char*>{panel->buttonCategory, "CATEGORY"},
                                         {panel->buttonBank, "BANK"},
                                         {panel->buttonFavorite, "FAVORITES"},
                                         {panel->searchWord, "SEARCH"}})
    {
        const auto caption =
            std::find_if(placed.cbegin(), placed.cend(), [&](const auto& p) { return p.target == control; });
        ASSERT_NE(caption, placed.cend()) << words;
        EXPECT_EQ(caption->text, QString::fromLatin1(words));
        EXPECT_TRUE(NS_Widgets::CCaptionLayer::isShown(*caption, panel)) << words;
        EXPECT_EQ(open.copy(caption->box), before.copy(caption->box)) << words << " reads as before";
        // And the box holds drawn words, not the bare ground.
        const QImage box = open.copy(caption->box);
        // Two blank boxes would also compare equal. A box counts as drawn once one pixel differs
        // from its top left corner, and both loops stop at the first such pixel.
        bool inked = false;
        for (int y = 0; y < box.height() && !inked; ++y)
            for (int x = 0; x < box.width() && !inked; ++x)
                inked = box.pixel(x, y) != box.pixel(0, 0);
        EXPECT_TRUE(inked) << words;
    }
    QMetaObject::invokeMethod(panel, "nameEditorAbort");
}

TEST_F(LibraryVoiceTest, PresetVoicesAreNeitherRenamedNorStored)
{
    panel->setPart(2);
    panel->show();
    bankView();
    panel->doRename(bankRow(0, 4));
    // The refusal comes before the field is even created, which is why the pointer is still null
    // and not just a hidden field.
    EXPECT_EQ(panel->nameEditor, nullptr);
    EXPECT_FALSE(panel->slideBlocker->isVisible());

    // A rename that started on a user row and is accepted for a preset row stores nothing.
    panel->doRename(bankRow(8, 4));
    ASSERT_NE(panel->nameEditor, nullptr);
    // Swaps the row under the open field. The accept must check the row again itself instead of
    // relying on the check made when the field opened, and must still hide the field and lower the
    // blocker when it refuses.
    panel->renameIndex = bankRow(14, 0);
    QMetaObject::invokeMethod(panel, "nameEditorAccept");
    EXPECT_TRUE(api->stores.empty());
    EXPECT_FALSE(panel->nameEditor->isVisible());
    EXPECT_FALSE(panel->slideBlocker->isVisible());
    EXPECT_TRUE(api->changes.empty());
}

TEST_F(LibraryVoiceTest, PresetsAreSavedForUserBankRowsOnly)
{
    // In place before any saving, because doSaveVSTPreset() reports with a message box.
    RecordingSeam seam;
    panel->setPart(2);
    bankView();
    const int user = bankRow(9, 2);
    const int mixing = bankRow(16, 0);
    ASSERT_GE(mixing, 0);
    panel->bankList->selectItems({user, mixing});
    panel->bankList->allOpen();
    ASSERT_EQ(panel->bankList->getSelectItemList().size(), 2);
    // One row outside the user banks is enough to make the query say no for the whole selection.
    // The save itself goes row by row: it skips 16/0 and still writes 9/2.
    EXPECT_FALSE(panel->canSaveVSTPreset());
    panel->doSaveVSTPreset();
    EXPECT_EQ(api->presets, (std::vector<std::pair<int, int>>{{9, 2}}));

    panel->bankList->selectItems({bankRow(0, 0)});
    EXPECT_FALSE(panel->canSaveVSTPreset());
    panel->bankList->release();
    EXPECT_FALSE(panel->canSaveVSTPreset()) << "nothing selected";
}

// Save VST Preset says what it wrote and where, and that the host's preset menu loads it; a voice that could
// not be saved is said as well.
TEST_F(LibraryVoiceTest, SaveVstPresetSaysWhatItWroteAndWhere)
{
    RecordingSeam seam;
    panel->setPart(2);
    bankView();
    const int first = bankRow(9, 2);
    const int second = bankRow(9, 3);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    panel->bankList->allOpen();
    // One voice and several voices are worded differently: "the voice ... Load it" against "2
    // voices ... Load them", with one path per line in selection order.
    const std::pair<std::vector<int>, QString> rows[] = {
        {{first},
         QStringLiteral(
             "Saved the voice as a host preset:\n/home/u/.vst3/presets/Voice 9-2.vstpreset\n\nLoad "
             "it from the host's preset menu.")},
        {{first, second},
         QStringLiteral("Saved 2 voices as host presets:\n/home/u/.vst3/presets/Voice 9-2.vstpreset\n/home/u/"
                        ".vst3/presets/Voice 9-3.vstpreset\n\nLoad them from the host's preset menu.")}};
    for (const auto& [selection, words] : rows)
    {
        panel->bankList->selectItems(QList<int>(selection.begin(), selection.end()));
        seam.boxes.clear();
        panel->doSaveVSTPreset();
        ASSERT_EQ(seam.boxes.size(), 1u);
        EXPECT_EQ(seam.boxes[0].first, QStringLiteral("Save VST Preset"));
        EXPECT_EQ(seam.boxes[0].second, words);
    }

    // Both rows are still selected from the last round of the loop. 9/2 is written and 9/3 fails,
    // so the text uses the wording for one voice, counting what was saved and not what was
    // selected, and adds the failure at the end.
    api->failingPreset = {9, 3};
    seam.boxes.clear();
    panel->doSaveVSTPreset();
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(
        seam.boxes[0].second,
        QStringLiteral("Saved the voice as a host preset:\n/home/u/.vst3/presets/Voice 9-2.vstpreset\n\nLoad "
                       "it from the host's preset menu.\n\nA voice could not be saved as a host preset."));
    // With nothing written, the part about saving and loading is left out and only the failure is
    // said.
    panel->bankList->selectItems({second});
    seam.boxes.clear();
    panel->doSaveVSTPreset();
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].second, QStringLiteral("A voice could not be saved as a host preset."));
}

TEST_F(LibraryVoiceTest, ClosingSwitchesTheFavouritesFilterOff)
{
    panel->setPart(2);
    panel->show();
    // The filter is switched on first, so the check after close() sees a real change and not the
    // initial state.
    panel->buttonFavorite->setChecked(true);
    panel->close();
    EXPECT_FALSE(panel->buttonFavorite->isChecked());
}

TEST_F(LibraryVoiceTest, IndexesOutsideTheListsChangeNothing)
{
    panel->setPart(2);
    bankView();
    const int rows = int(panel->bankPrograms.size());
    // The index before the list, the first one past its end, and one far beyond it.
    for (int index : {-1, rows, rows + 1000})
    {
        QMetaObject::invokeMethod(panel, "favoriteChangeBank", Q_ARG(int, index), Q_ARG(bool, true));
        QMetaObject::invokeMethod(panel, "favoriteChangeCategory", Q_ARG(int, index), Q_ARG(bool, true));
        panel->doRename(index);
        commit(index);
    }
    EXPECT_EQ(panel->nameEditor, nullptr);
    EXPECT_FALSE(panel->slideBlocker->isVisible());
    EXPECT_TRUE(api->changes.empty());
    EXPECT_FALSE(panel->canRename(QPoint(-5000, -5000)));
    // A refused rename must not leave its index behind, because the accept works on renameIndex.
    EXPECT_EQ(panel->renameIndex, -1);
    // An accept without a name field only lowers the blocker.
    QMetaObject::invokeMethod(panel, "nameEditorAccept");
    EXPECT_TRUE(api->stores.empty());
    // In-place updates walk the lists as built.
    panel->updateBankList();
    // Switches back to the category view before its in-place update, so both lists are updated
    // after having been built.
    panel->doCategory();
    panel->updateCategoryList();
    EXPECT_EQ(panel->categoryList->items().size(), panel->categoryPrograms.size());
}

// Without a memory API nothing can be auditioned, stored or restored, yet each call must return
// normally. Both closing calls still have to hide the panel and drop the target.
TEST(LibraryVoiceWithoutMemoryApi, DecideCancelAndClearingOnlyClose)
{
    LibraryVoice panel(nullptr, nullptr);
    panel.initialize(nullptr);
    panel.setPart(2);
    panel.show();
    panel.voiceChange(8, 1);
    QMetaObject::invokeMethod(&panel, "programChange", Q_ARG(int, 0));
    EXPECT_FALSE(panel.auditioned);
    panel.doClearAllFavorites();
    panel.doRename(0);
    panel.doSaveVSTPreset();
    EXPECT_FALSE(panel.canSaveVSTPreset());
    EXPECT_FALSE(panel.canRename(QPoint(100, 100)));
    panel.decideClose();
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(panel.part, -1);
    // Shown and given a target again, so the cancel is tested from an open panel and not from what
    // the decision left.
    panel.show();
    panel.setPart(3);
    panel.cancelClose();
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(panel.part, -1);
}

} // namespace LibraryVoiceTest
