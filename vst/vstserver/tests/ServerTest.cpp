// The editor server over the real component with a recording memory API: the connection object, state and
// synchronisation, voices and user banks, as the server's calls show them.
#include <QApplication>
#include <QDataStream>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ServerDoubles.h"
#include "ServerTestSupport.h"
#include "UserVoiceSendBulk.h"
#include "VSTEditorConnect.h"
#include "VSTObserver.h"
#include "r7q/EditorMidi.h"
#include "utilities/AutoAdjustMessageBox.h"

namespace server_test
{

using ServerTest::CallRecord;
using ServerTest::Log;
using ServerTest::RecordingController;
using ServerTest::RecordingMemAPI;
using ServerTest::RecordingProcessor;
using ServerTest::RecordingServerScope;
using Lines = std::vector<std::string>;

// The cast keeps the bit pattern, so the value is negative as a signed 32-bit number. The calls
// tested here answer 0 when they succeed.
constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80000008u);
// An id packs three address parts as high * 1000000 + middle * 1000 + low, so 50012000 is the
// parameter that setParam(50, 12, 0, ...) writes.
constexpr std::uint32_t kVolume = 50012000;
// This is address 219, 5, 0 in the same packing. A save and a successful load clear the value to
// 0, and tests set it to 1 beforehand to see whether that happened.
constexpr std::uint32_t kEditFlagId = 219005000;

// The fixture joins a real server to recording doubles that write into one log, so a test can
// compare the order of calls across the memory API, the controller and the processor. Tests clear
// the log just before the step they check and then compare its entries.
class Server : public testing::Test
{
protected:
    // The scope supplies the server, and lastMade() gives the memory API made along with it. The
    // two assertions stop a test whose api pointer is not the one the server uses, since what it
    // set or read there would then prove nothing.
    void SetUp() override
    {
        server = scope.makeServer();
        api = scope.lastMade();
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(server->memApi(), api);
        server->setVstControllerInterface(&controller);
        server->setVstEffectInterface(&processor);
        // Several tests rely on starting outside voice mode: the track channel selects a part
        // here, and stops doing so once this value is 0.
        api->setParam(220, 1, 0, 5); // multi mode
        log.clear();
    }
    // Observers leave the server before their reference is released, so the server does not keep a
    // pointer to one already given up. The server itself goes last.
    void TearDown() override
    {
        for (CVSTObserver* observer : observers)
        {
            server->removeObserver(observer);
            observer->release();
        }
        server->release();
    }
    // An observer of the parameter, added to the server.
    CVSTObserver* observe(std::uint32_t id)
    {
        // The id is split back into its address. For 50012000 this gives 50, then 50012 % 1000 =
        // 12, then 0. The callbacks get &calls as their context, so every observer made here
        // records into the same CallRecord.
        auto* observer = new CVSTObserver(&calls, id, static_cast<std::int32_t>(id / 1000000),
                                          static_cast<std::int32_t>(id / 1000 % 1000),
                                          static_cast<std::int32_t>(id % 1000), &CallRecord::value,
                                          VstIObserver::kAlways, &CallRecord::begin, &CallRecord::end);
        server->addObserver(observer);
        // The fixture keeps the pointer because TearDown has to remove and release it. A test that
        // calls observe() must not release the result itself.
        observers.push_back(observer);
        return observer;
    }
    // The state as the host saves it, after which the editor's document changes: a load of it loads.
    VstByteBlock savedThenEdited()
    {
        // The block is copied before the document changes, so the returned state stays what was
        // saved. Without the edit after it, a load of this state would match what the editor holds
        // and be skipped.
        const VstByteBlock state = *server->getSaveData();
        api->setDocument(QByteArrayLiteral("edited since"));
        return state;
    }
    // Picks out the two ways a synchronisation shows in the log, in their order. An empty result
    // means that none was started.
    Lines syncCalls() const
    {
        Lines found;
        // The dialog entry carries its arguments, so it is matched by its beginning. Matching at
        // position 0 also keeps out "preventOpenSyncDialog false", which contains similar words
        // but starts no sync.
        for (const std::string& entry : log.entries())
            if (entry.rfind("openSyncDialog", 0) == 0 || entry == "VSTNoScreenSync")
                found.push_back(entry);
        return found;
    }

    // The log is declared first because the scope, the controller and the processor are
    // constructed with it. Members are destroyed in reverse order, so it also outlives them.
    Log log;
    RecordingServerScope scope{log};
    CVSTEditorConnect* server = nullptr;
    RecordingMemAPI* api = nullptr;
    RecordingController controller{log};
    RecordingProcessor processor{log};
    CallRecord calls;
    std::vector<CVSTObserver*> observers;
};

// --- the object --------------------------------------------------------------------------------------------

TEST_F(Server, TheWindowRectIsTheEditorsSizeAndANullRectFails)
{
    // Starting from -1 shows that all four fields are written, including the two whose expected
    // value is 0.
    tagRECT rect{-1, -1, -1, -1};
    EXPECT_EQ(server->getEditorWindowRect(&rect), 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1014);
    EXPECT_EQ(rect.bottom, 679);
    EXPECT_EQ(server->getEditorWindowRect(nullptr), kFailed);
    // Without a window shown: nothing to show, move or close.
    EXPECT_EQ(server->showEditorWindow(), kFailed);
    // Closing with no window counts as done, unlike showing, which fails.
    EXPECT_EQ(server->closeEditorWindow(), 0);
}

TEST_F(Server, TheStandaloneClosesOnlyWhenNoSyncHoldsTheEditorAndNoDialogIsOpen)
{
    server->setVSTHostType(VSTHostType::kStandaloneHost);
    // Taking the flag marks the editor as held by a transfer. While it is taken isSyncReady()
    // answers false, so "ready" means that the flag is free.
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    {
        // The person is asked at once whether to stop the sync; No keeps it and the editor.
        struct AnswerNo : NS_Utilities::DialogSeam
        {
            int execMessageBox(QMessageBox& box) override
            {
                texts.push_back(box.text().toStdString());
                return QMessageBox::No;
            }
            std::vector<std::string> texts;
        } seam;
        // The seam replaces the message box's blocking exec, which would otherwise wait for a
        // person. It lives in this block, so the former one must be put back before the block
        // ends.
        NS_Utilities::DialogSeam* former = NS_Utilities::setDialogSeam(&seam);
        EXPECT_EQ(server->closeEditorWindow(), kFailed);
        NS_Utilities::setDialogSeam(former);
        EXPECT_EQ(seam.texts, std::vector<std::string>{"A transfer is running. Stop it and close?"});
        // The flag is still taken, so the answer No left the transfer running.
        EXPECT_FALSE(api->isSyncReady());
    }
    // The flag is freed first, so that the refusal in the next block can come from the open modal
    // dialog alone.
    api->MAPI_resetSyncReadyFlag();
    {
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(server->closeEditorWindow(), kFailed);
    }
    // The dialog was destroyed with its block and the flag is free, so neither reason to refuse
    // remains.
    EXPECT_EQ(server->closeEditorWindow(), 0);
    // Other hosts close whatever holds the editor.
    server->setVSTHostType(VSTHostType::kDAWHost);
    // The same flag that made the standalone ask is taken again. Here the close answers 0, and no
    // seam is installed because no question is expected.
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    EXPECT_EQ(server->closeEditorWindow(), 0);
    api->MAPI_resetSyncReadyFlag();
}

// The question of a close during a transfer and the transfer's end meeting: the end comes while the question
// waits (the question goes with it, and the close goes on as one without a transfer), as the person answers
// (the answer stands, and the end is handled once), or another transfer begins as the first ends (the
// question stays, its words still true).
struct TransferEndCase
{
    const char* name;
    // While the question shows: the token given back (the transfer's end), and taken again at once (the next
    // transfer).
    bool ends;
    // Read only when ends is true, since the flag can be taken again only after it was given back.
    bool again;
    // The person's answer, given before the event loop turns again; 0: none yet, the question waits.
    int answer;
    // The close's answer, whether the question went without an answer, whether the token is free after, and
    // whether what ran was stopped.
    std::int32_t closed;
    bool wentByItself;
    bool tokenFree;
    bool stopped;
};

// Adds the table row to the Server fixture, so every row starts with a fresh server and a free
// flag.
class CloseDuringATransfer : public Server, public testing::WithParamInterface<TransferEndCase>
{
};

// The row drives both sides. The Person seam plays the transfer's end and the answer while
// closeEditorWindow() is still inside its question, and the expectations then compare the close's
// result, the flag and the log with the row.
TEST_P(CloseDuringATransfer, FollowsTheTransfersEndAndTheAnswerOnce)
{
    const TransferEndCase& c = GetParam();
    server->setVSTHostType(VSTHostType::kStandaloneHost);
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    struct Person : NS_Utilities::DialogSeam
    {
        Person(const TransferEndCase& c, RecordingMemAPI* api) : c(c), api(api) {}
        int execMessageBox(QMessageBox& box) override
        {
            texts.push_back(box.text().toStdString());
            // Shown without exec, so the call returns and the steps below run while the question
            // is visible.
            box.show();
            if (c.ends)
            {
                (void)api->MAPI_resetSyncReadyFlag();
                // The flag is taken again before the event loop turns, so whatever the first end
                // posted finds a transfer running once more.
                if (c.again)
                    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
            }
            // The box is finished before any posted event runs. A transfer's end that was queued
            // earlier therefore arrives at a question already answered.
            if (c.answer != 0)
                box.done(c.answer);
            // The event loop turns while the question shows (what the end posted runs), until it goes or a
            // person would have answered.
            for (int turn = 0; turn < 200 && box.isVisible(); ++turn)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            // The person's answer is returned whatever the events did to the box in the meantime,
            // which is how an answer that stands is played.
            if (c.answer != 0)
                return c.answer;
            // No answer was given and the box is gone, so the code under test closed it. Its
            // result is handed back as exec would do.
            if (!box.isVisible())
            {
                wentByItself = true;
                return box.result();
            }
            // The question outlasted the 200 turns. It is answered No so that the close can
            // return, which is why the row with a second transfer expects kFailed.
            box.done(QMessageBox::No);
            return QMessageBox::No;
        }
        const TransferEndCase& c;
        RecordingMemAPI* api;
        std::vector<std::string> texts;
        bool wentByItself = false;
    } person(c, api);
    NS_Utilities::DialogSeam* former = NS_Utilities::setDialogSeam(&person);
    log.clear();
    const std::int32_t closed = server->closeEditorWindow();
    NS_Utilities::setDialogSeam(former);
    // Runs what is still queued before the checks, so a transfer's end handled a second time after
    // the close would show in the log.
    QApplication::processEvents();

    EXPECT_EQ(person.texts, std::vector<std::string>{"A transfer is running. Stop it and close?"});
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(person.wentByItself, c.wentByItself);
    EXPECT_EQ(api->isSyncReady(), c.tokenFree);
    // Either entry counts as stopping the transfer. The log was cleared after the flag was taken,
    // so both can only come from the close or the events around it.
    EXPECT_EQ(log.has("syncForcedEnd") || log.has("abortBulk"), c.stopped)
        << testing::PrintToString(log.entries());
    // Rows that leave the flag taken, including the one where Yes stops the transfer, give it back
    // here so that teardown does not meet a held editor.
    if (!api->isSyncReady())
        api->MAPI_resetSyncReadyFlag();
}

// After the name a row reads: ends, again, answer, then the expected close result, wentByItself,
// tokenFree and stopped. In the third row the transfer ends as Yes is given: the close answers 0,
// the question did not go by itself, the flag is free and nothing had to be stopped.
INSTANTIATE_TEST_SUITE_P(
    Server, CloseDuringATransfer,
    testing::Values(TransferEndCase{"TheEndWhileTheQuestionWaitsTakesItAlongAndTheCloseGoesOn", true, false,
                                    0, 0, true, true, false},
                    TransferEndCase{"NoAsTheTransferEndsKeepsTheWindow", true, false, QMessageBox::No,
                                    kFailed, false, true, false},
                    TransferEndCase{"YesAsTheTransferEndsClosesOnceWithNothingToStop", true, false,
                                    QMessageBox::Yes, 0, false, true, false},
                    TransferEndCase{"AnotherTransferBegunAsTheFirstEndsKeepsTheQuestion", true, true, 0,
                                    kFailed, false, false, false},
                    TransferEndCase{"NoWhileItRunsKeepsBoth", false, false, QMessageBox::No, kFailed, false,
                                    false, false},
                    TransferEndCase{"YesWhileItRunsStopsItAndCloses", false, false, QMessageBox::Yes, 0,
                                    false, false, true}),
    [](const testing::TestParamInfo<TransferEndCase>& info) { return std::string(info.param.name); });

TEST_F(Server, DisconnectResetsOnlineAndPartsAndSilencesObserversUntilConnect)
{
    // The online state, the part and the selected part get values other than those a disconnect
    // writes, so the three resets (2 to 1, 7 to 0 and 7 to 0) are real changes.
    api->setParam(220, 4, 0, 2);
    api->setParam(16, 1, 0, 7);
    api->setParam(220, 9, 0, 7);
    api->setParam(50, 12, 0, 10);
    observe(kVolume);
    server->connectSimpleNotifier();
    // Both records are cleared because connecting the notifier may already have reported values,
    // and the later check wants to see none.
    log.clear();
    calls.clear();

    EXPECT_EQ(server->disconnectEditor(), 0);
    EXPECT_FALSE(server->isEditorConnected());
    EXPECT_EQ(log.starting("set "),
              (Lines{"set 220,4,0=1 group FFFFFFFF post 1", "set 16,1,0=0 group FFFFFFFF post 1",
                     "set 220,9,0=0 group FFFFFFFF post 1"}));
    EXPECT_TRUE(log.has("syncForcedEnd"));
    EXPECT_TRUE(log.has("editorDataInit"));
    EXPECT_TRUE(log.has("setStopSendMidi true"));
    EXPECT_TRUE(log.has("releaseMidiPort"));

    // The value changes while the server is disconnected. Neither the change notice nor the mouse
    // event may reach the observer, but the 11 is kept in the memory API.
    api->setParam(50, 12, 0, 11);
    server->valueChangedNotification(kVolume);
    server->keyMouseEventNotification(2, kVolume);
    EXPECT_TRUE(calls.calls().empty());
    // Disconnected, the state is empty and a preset changes nothing.
    EXPECT_TRUE(server->getSaveData()->empty());
    EXPECT_EQ(server->voiceChange(VoiceBank::kNormalPreset1, 3), kFailed);

    log.clear();
    EXPECT_EQ(server->connectEditor(), 0);
    EXPECT_EQ(log.entries(), (Lines{"setStopSendMidi false"}));
    server->connectSimpleNotifier();
    api->setParam(50, 12, 0, 12);
    server->valueChangedNotification(kVolume);
    // The 11 written during the disconnection is reported once the server is connected again, and
    // the 12 follows with its own notification. An observer thus catches up on what it missed.
    EXPECT_EQ(calls.calls(), (Lines{"value 11", "value 12"}));
    // Connecting a connected server touches nothing.
    log.clear();
    EXPECT_EQ(server->connectEditor(), 0);
    EXPECT_TRUE(log.entries().empty());
}

// The counterpart to the online state of 2, which a disconnect turns into 1. A state of 0 is
// already offline, and writing 1 over it would change it.
TEST_F(Server, AnOfflineEditorKeepsItsOnlineStateAtDisconnect)
{
    api->setParam(220, 4, 0, 0);
    server->disconnectEditor();
    EXPECT_TRUE(log.starting("set 220,4,0").empty());
}

TEST_F(Server, TheMemoryApisCallsArePassedOnToThePlugIn)
{
    const unsigned char note[3] = {0x90, 0x3C, 0x40};
    server->writeMidi(note, 3);
    controller.audioPortHost = true;
    server->writeMidi(note, 3);
    controller.audioPortConnected = true;
    server->writeMidi(note, 3);
    // Three writes give two entries. The first goes out because the host needs no audio port, the
    // second because the port is not connected yet. Once both flags are true, MIDI no longer goes
    // through the processor.
    EXPECT_EQ(log.starting("processor"),
              (Lines{"processor writeMidi 90 3C 40", "processor writeMidi 90 3C 40"}));

    const char* ids[4] = {"in 1", "", "", ""};
    server->setAudioPortList(ids);
    server->setMidiOutPort("out 2");
    server->editorPartSyncMidiCh(4);
    server->storeUserBank(VoiceBank::kNormalUser2, 17);
    server->changeLatencyTrigger();
    EXPECT_EQ(server->getAudioPortList(), &controller.audioPorts);
    EXPECT_EQ(server->getMidiOutPortList(), &controller.midiPorts);
    // The bank reaches the controller as its number, so kNormalUser2 appears as 9, followed by the
    // voice number 17.
    EXPECT_EQ(log.starting("controller"),
              (Lines{"controller setAudioPortList in 1", "controller setMidiOutPort out 2",
                     "controller editorPartSyncMidiCh 4", "controller storeUserBank 9 17",
                     "controller changeLatencyTrigger", "controller getAudioPortList",
                     "controller getMidiOutPortList"}));
    EXPECT_TRUE(server->isAudioPortConnectNecessaryHost());
    // The answer is asked from the controller at each call, so it changes with the flag.
    controller.audioPortHost = false;
    EXPECT_FALSE(server->isAudioPortConnectNecessaryHost());

    // Without the plug-in nothing goes anywhere, and a host that needs ports is assumed.
    server->setVstControllerInterface(nullptr);
    log.clear();
    server->writeMidi(note, 3);
    EXPECT_EQ(server->getAudioPortList(), nullptr);
    EXPECT_TRUE(server->isAudioPortConnectNecessaryHost());
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(Server, HostNotesGoToTheEditorsKeyboardOnly)
{
    const unsigned char note[3] = {0x92, 0x3C, 0x7F};
    // The whole log is compared, so the single entry also proves that the note was not echoed to
    // the host through the processor.
    server->sendNoteData(note, 3);
    EXPECT_EQ(log.entries(), (Lines{"readMIDIFromPort 0 92 3C 7F false true"}));
}

TEST_F(Server, AHostValueIsConvertedByTheControllerAndWrittenUnlessTheEditorIsHeld)
{
    observe(kVolume);
    server->setVSTValue(kVolume, 0.5);
    // The host sends a value from 0 to 1 and the controller turns 0.5 into 64 for this parameter.
    // The memory API receives the converted number.
    EXPECT_EQ(log.starting("setVSTParam"), (Lines{"setVSTParam 50012000=64"}));
    // A sync holding the editor, or a job, keeps host values out.
    log.clear();
    // The two holds are tried one after the other. The flag is given back before the job starts,
    // so each must block the value by itself.
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    server->setVSTValue(kVolume, 1.0);
    api->MAPI_resetSyncReadyFlag();
    api->emitSelfJob(true);
    server->setVSTValue(kVolume, 1.0);
    api->emitSelfJob(false);
    EXPECT_TRUE(log.starting("setVSTParam").empty());
}

// --- state and synchronisation -----------------------------------------------------------------------------

TEST_F(Server, SavingClearsTheEditFlagAndTellsTheController)
{
    observe(kEditFlagId);
    server->connectSimpleNotifier();
    api->setParam(219, 5, 0, 1);
    log.clear();
    const VstByteBlock* state = server->getSaveData();
    EXPECT_EQ(api->param(219, 5, 0), 0);
    EXPECT_TRUE(log.has("controller setVSTManageParameter 219005000 0"));
    EXPECT_TRUE(log.has("saveViaStream"));
    // The component's frame: a big-endian length, then the payload.
    ASSERT_GE(state->size(), 4u);
    // Each byte is widened to 32 unsigned bits before its shift, because a byte promoted to int
    // could overflow in the shift by 24. Bytes 0, 0, 1, 2 would give 258.
    const std::uint32_t length = (std::uint32_t((*state)[0]) << 24) | (std::uint32_t((*state)[1]) << 16) |
                                 (std::uint32_t((*state)[2]) << 8) | std::uint32_t((*state)[3]);
    // The length counts the payload without its own four bytes, hence the 4 added here.
    EXPECT_EQ(length + 4, state->size());

    const VstByteBlock copy = *state;
    api->setDocument(QByteArrayLiteral("edited since"));
    EXPECT_EQ(server->setLoadData(copy.data(), static_cast<std::uint32_t>(copy.size())), 0);
    // The loaded content is the one saved, not the later edit, so the frame survived the round
    // trip.
    EXPECT_EQ(api->loaded, QByteArray("editor state"));
    EXPECT_EQ(server->lastLoadStatus(), 0);
}

TEST_F(Server, AStateTheEditorRefusesChangesNothingAndIsAnsweredAsRefused)
{
    const VstByteBlock state = savedThenEdited();
    api->setParam(219, 5, 0, 1);
    controller.hostReady = false;
    // The pending state is noted before the load and compared afterwards, so the check holds
    // whichever value it starts with.
    const bool pending = server->isStartSyncPending();
    api->stateRefusal = QStringLiteral("its document is refused: the file is damaged at byte 70");
    log.clear();
    // The cause is reported on standard error, so the capture has to begin before the load and be
    // read right after it.
    testing::internal::CaptureStderr();
    EXPECT_NE(server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size())), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    // Not even a running synchronisation, compare or library operation was ended for it, and the start's
    // file-load flag stays as it was: the controller is not told a state was loaded.
    EXPECT_EQ(log.entries(), Lines{});
    EXPECT_EQ(api->param(219, 5, 0), 1);
    EXPECT_EQ(server->isStartSyncPending(), pending);
    EXPECT_NE(errors.find("the file is damaged at byte 70"), std::string::npos) << errors;
    api->stateRefusal.clear();
}

TEST_F(Server, ALoadRunsInOrderWithMidiStoppedAndSyncsWithoutAWindow)
{
    const VstByteBlock state = savedThenEdited();
    log.clear();
    server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size()));
    // The comparison includes the order. Running work is ended and the edit flag cleared first,
    // MIDI is stopped just around the load itself, the sync starts only after MIDI is allowed
    // again, and the controller is told last.
    EXPECT_EQ(log.entries(), (Lines{"syncForcedEnd", "cancelCompare", "cancelLibrary",
                                    "set 219,5,0=0 group FFFFFFFF post 1", "setStopSendMidi true",
                                    "loadViaStream", "setStopSendMidi false", "preventOpenSyncDialog false",
                                    "VSTNoScreenSync", "controller setInitialStartFileLoad true"}));
    // The host was ready, so the sync ran within the load and nothing is left for startAutoSync().
    EXPECT_FALSE(server->isStartSyncPending());
}

// A host that sets again the state it has just taken (as some answer every restart) hands the editor what it
// holds: nothing is loaded, ended or synchronised, and the edit flag stays; the host learns the state was
// taken. A state that differs in one byte of the document, or has bytes after its frame, loads.
TEST_F(Server, TheStateTheEditorHoldsLoadsNothing)
{
    api->setDocument(QByteArrayLiteral("the document"));
    const VstByteBlock state = *server->getSaveData();
    api->setParam(219, 5, 0, 1);
    log.clear();
    EXPECT_EQ(server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size())), 0);
    EXPECT_EQ(log.entries(), (Lines{"controller setInitialStartFileLoad true"}));
    EXPECT_EQ(api->param(219, 5, 0), 1);
    EXPECT_EQ(server->lastLoadStatus(), 0);

    VstByteBlock longer = state;
    // The frame's length still describes the same payload, so the load succeeds. The extra byte
    // shows that the whole block is compared and not just the framed part.
    longer.push_back(0);
    log.clear();
    EXPECT_EQ(server->setLoadData(longer.data(), static_cast<std::uint32_t>(longer.size())), 0);
    EXPECT_TRUE(log.has("loadViaStream"));

    // One letter differs and the length stays the same, so a comparison of sizes alone would
    // wrongly skip this load.
    api->setDocument(QByteArrayLiteral("the documenT"));
    log.clear();
    EXPECT_EQ(server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size())), 0);
    EXPECT_TRUE(log.has("loadViaStream"));
    EXPECT_TRUE(log.has("syncForcedEnd"));
}

TEST_F(Server, WithTheMainWindowOpenALoadOpensTheSyncDialogWithTheAutomaticSetting)
{
    const VstByteBlock state = savedThenEdited();
    api->services.mainWindowOpen = true;
    // Property 566 is the automatic setting and becomes the dialog's first argument: 1 gives true,
    // and 0 gives false in the second load.
    api->prefs.setProperty(566, 1);
    log.clear();
    server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size()));
    api->prefs.setProperty(566, 0);
    server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size()));
    EXPECT_EQ(syncCalls(), (Lines{"openSyncDialog true,false,false", "openSyncDialog false,false,false"}));
}

TEST_F(Server, BeforeTheHostIsReadyNothingSyncsUntilStartAutoSyncOnADawHostWithAutoSyncOn)
{
    const VstByteBlock state = savedThenEdited();
    controller.hostReady = false;
    log.clear();
    server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size()));
    EXPECT_TRUE(log.has("loadViaStream"));
    EXPECT_TRUE(server->isStartSyncPending());
    // The conditions are withheld one at a time: first another host with the setting on, then a
    // DAW host with it off. Neither starts a sync. The last call meets both conditions and
    // produces the single expected entry.
    server->setVSTHostType(VSTHostType::kOtherHost);
    api->prefs.setProperty(566, 1);
    server->startAutoSync(false);
    server->setVSTHostType(VSTHostType::kDAWHost);
    api->prefs.setProperty(566, 0);
    server->startAutoSync(false);
    EXPECT_TRUE(syncCalls().empty());
    api->prefs.setProperty(566, 1);
    server->startAutoSync(false);
    EXPECT_EQ(syncCalls(), (Lines{"VSTNoScreenSync"}));
}

TEST_F(Server, ALoadWhileBusyIsDroppedAfterTellingTheController)
{
    const VstByteBlock state = savedThenEdited();
    api->emitSelfJob(true);
    log.clear();
    // The load answers with an error, yet the controller still hears of it. This differs from a
    // state that is refused for its contents, where the controller is told nothing.
    EXPECT_NE(server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size())), 0);
    api->emitSelfJob(false);
    EXPECT_EQ(log.entries(), (Lines{"controller setInitialStartFileLoad true"}));
}

struct DamageCase
{
    const char* name;
    std::vector<unsigned char> bytes;
    // True when the frame itself is sound and the failure is to come from the memory API's load,
    // which happens later and after MIDI was stopped.
    bool memoryApiRefuses;
    // A part of the message expected on standard error, searched for and not compared whole.
    const char* cause;
};

class DamagedState : public Server, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedState, KeepsTheEditFlagRunsNoSyncAndNamesTheCause)
{
    const DamageCase& row = GetParam();
    // The flag starts at 1 because a successful load clears it. Finding 1 afterwards shows that
    // the failed load did not count as one.
    api->setParam(219, 5, 0, 1);
    api->failLoad = row.memoryApiRefuses;
    log.clear();
    testing::internal::CaptureStderr();
    server->setLoadData(row.bytes.data(), static_cast<std::uint32_t>(row.bytes.size()));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(api->param(219, 5, 0), 1);
    EXPECT_TRUE(syncCalls().empty());
    EXPECT_NE(server->lastLoadStatus(), 0);
    EXPECT_NE(errors.find(row.cause), std::string::npos) << errors;
    // Refused, by its frame or by the memory API: the start's file-load flag stays as it was.
    EXPECT_FALSE(log.has("controller setInitialStartFileLoad true"));
    // A damaged frame is refused before the editor stops anything; a load the memory API refuses sends MIDI
    // again.
    const Lines stops = log.starting("setStopSendMidi");
    if (row.memoryApiRefuses)
    {
        // An assertion and not an expectation, since back() on an empty vector in the next check
        // would be undefined.
        ASSERT_FALSE(stops.empty());
        EXPECT_EQ(stops.back(), "setStopSendMidi false");
    }
    else
        EXPECT_EQ(log.entries(), Lines{});
}

// The first row announces 9 bytes and carries 3, and the second ends after 2 of the 4 length
// bytes. The third announces 3 and has exactly 3, so it passes the frame check and can fail only
// in the memory API.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedState,
    testing::Values(DamageCase{"LengthPastTheData", {0, 0, 0, 9, 1, 2, 3}, false, "runs past the data"},
                    DamageCase{"CutInsideTheLength", {0, 0}, false, "shorter than its length field"},
                    DamageCase{"GarbageAfterAGoodLength",
                               {0, 0, 0, 3, 0xFF, 0xFE, 0xFD},
                               true,
                               "could not read its contents"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(Server, TheTrackChannelSelectsAPartOnlyOutsideVoiceModeAndWithinSixteen)
{
    // Channels count from 0, so 3 is accepted while 16 and -1 lie just outside 0 to 15. The 5 is
    // in range but comes in voice mode, which leaves one write in the log.
    server->midiChSyncEditorPart(3);
    server->midiChSyncEditorPart(16);
    server->midiChSyncEditorPart(-1);
    api->setParam(220, 1, 0, 0); // voice mode
    server->midiChSyncEditorPart(5);
    EXPECT_EQ(log.starting("set "), (Lines{"set 16,1,0=3 group FFFFFFFF post 1"}));
}

TEST_F(Server, AStartModeAndTheConnectTypeComeFromThePreferences)
{
    // Each property feeds one answer: 567 gives the mode change to 0, 521 the connect type 1, and
    // 573 the connect type 2 once the host is the standalone.
    api->prefs.setProperty(567, 0);
    api->prefs.setProperty(521, 1);
    api->prefs.setProperty(573, 2);
    server->setStartMode(false);
    EXPECT_TRUE(log.has("doModeChange 0"));
    EXPECT_EQ(server->getConnectType(), 1);
    server->setVSTHostType(VSTHostType::kStandaloneHost);
    EXPECT_EQ(server->getConnectType(), 2);
    EXPECT_FALSE(server->isMyAudioPort(nullptr));
}

struct PatternCase
{
    const char* name;
    const char* pattern;
    const char* text;
    bool matches;
};

class PortPatterns : public Server, public testing::WithParamInterface<PatternCase>
{
};

// The pattern must cover the text from its first to its last character, even when it has no
// anchors. A pattern that does not compile is a mismatch and not an error.
TEST_P(PortPatterns, OnlyAWholeMatchCounts)
{
    EXPECT_EQ(server->regularExpComparison(GetParam().pattern, GetParam().text), GetParam().matches);
}

// The group with the unit number is optional and includes its leading space, so "A Port1" and "B 2
// Port4" both fit. The port is one digit from 1 to 5.
constexpr const char* kFirstPortPattern = "^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$";
// The same name written twice before the port, each time with its own optional unit number.
constexpr const char* kSecondPortPattern =
    "^KORVEL Tarnlow [AB]( [0-9]+)? KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$";

// Two rows deserve care: "Tarnlow" does occur in its text but does not fill it, and "([" equals
// its text letter by letter yet is no valid expression. Both must answer false.
INSTANTIATE_TEST_SUITE_P(
    Table, PortPatterns,
    testing::Values(PatternCase{"NumberedUnit", kFirstPortPattern, "KORVEL Tarnlow B 2 Port4", true},
                    PatternCase{"OneMoreCharacter", kFirstPortPattern, "KORVEL Tarnlow B 2 Port4x", false},
                    PatternCase{"PlainUnit", kFirstPortPattern, "KORVEL Tarnlow A Port1", true},
                    PatternCase{"PortSix", kFirstPortPattern, "KORVEL Tarnlow A Port6", false},
                    PatternCase{"LowerCase", kFirstPortPattern, "korvel tarnlow a port1", false},
                    PatternCase{"Doubled", kSecondPortPattern, "KORVEL Tarnlow A KORVEL Tarnlow A Port2",
                                true},
                    PatternCase{"PartOfThePatternWithoutAnchors", "Tarnlow", "KORVEL Tarnlow A", false},
                    PatternCase{"BrokenPattern", "([", "([", false}),
    [](const testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

// --- voices ------------------------------------------------------------------------------------------------

TEST_F(Server, ANameFillsExactlyItsBytesAndNeverMoreThanTheBufferHolds)
{
    // The key is the bank's number and the voice's number, with kNormalUser1 as 8. The name is
    // exactly 20 characters long, which the checks below depend on.
    api->voiceNames[{8, 4}] = QStringLiteral("Twenty Characters!!!");
    char buffer[30];
    // Filling the buffer with a known byte makes every write visible, including one past the end
    // of the name.
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(server->getVoiceName(VoiceBank::kNormalUser1, 4, buffer, 29), 0);
    EXPECT_EQ(std::string(buffer, 20), "Twenty Characters!!!");
    // The byte after the name is untouched, so no terminating zero is written. A caller must know
    // the length or clear the buffer first, which is why the strings here are built with explicit
    // lengths.
    EXPECT_EQ(buffer[20], 0x5A);

    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(server->getVoiceName(VoiceBank::kNormalUser1, 4, buffer, 8), 0);
    EXPECT_EQ(std::string(buffer, 8), "Twenty C");
    // With room for 8 bytes the name is cut to 8, again without a terminator.
    EXPECT_EQ(buffer[8], 0x5A);

    // A failure writes nothing.
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(server->getVoiceName(VoiceBank::kNormalUser1, 5, buffer, 29), kFailed);
    EXPECT_EQ(server->getVoiceCategoryName(18, buffer, 29), kFailed);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(server->getVoiceName(VoiceBank::kNormalUser1, 4, nullptr, 29), kFailed);

    EXPECT_EQ(server->getVoiceCategoryName(3, buffer, 29), 0);
    EXPECT_EQ(std::string(buffer, 10), "Category 3");
    EXPECT_EQ(server->getVoiceSubCategoryName(3, 2, buffer, 4), 0);
    // Four bytes of the new name overwrite "Cate" of the former "Category 3". The fifth character,
    // "g", is left from before and shows that the size was respected.
    EXPECT_EQ(std::string(buffer, 5), "Sub g");
}

TEST_F(Server, TheVoiceListAndAVoicesDataComeFromTheMemoryApi)
{
    const VstVoiceList* list = server->getVoiceList();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->at(0).at(1), "Second");
    EXPECT_EQ(list->at(1).at(0), "Other bank");
    EXPECT_EQ(*server->getVoiceData(VoiceBank::kNormalUser1, 3), (VstByteBlock{1, 2, 3}));
    // A voice without data gives an empty block, not a null pointer.
    EXPECT_TRUE(server->getVoiceData(VoiceBank::kNormalUser1, 4)->empty());
}

TEST_F(Server, AVoiceChangeSwitchesToVoiceModeChangesTheSelectedPartAndSyncs)
{
    // The selected part becomes the first number of the logged voice change, so a 2 here must
    // appear there.
    api->setParam(220, 9, 0, 2);
    EXPECT_EQ(server->voiceChange(VoiceBank::kNormalPreset3, 17), 0);
    // The entry 63/2/17 reads as bank MSB, bank LSB and voice number. The mode change comes before
    // the voice change, both happen while MIDI is stopped, and the sync follows once MIDI is
    // allowed again.
    EXPECT_EQ(log.entries(),
              (Lines{"syncForcedEnd", "cancelLibrary", "setStopSendMidi true", "doModeChange 0",
                     "voiceChange 2 63/2/17 false,false", "setStopSendMidi false",
                     "preventOpenSyncDialog false", "VSTNoScreenSync"}));
    // The memory API's failure is answered, after MIDI is sent again and the sync ran.
    log.clear();
    api->voiceChangeStatus = kFailed;
    EXPECT_EQ(server->voiceChange(VoiceBank::kNormalPreset3, 17), kFailed);
    EXPECT_EQ(log.entries().back(), "VSTNoScreenSync");
    // A bank without bank select.
    api->voiceChangeStatus = 0;
    // Bank 40 has no bank select values, so the call fails even though the memory API would now
    // answer success.
    EXPECT_EQ(server->voiceChange(static_cast<VoiceBank::Bank>(40), 1), kFailed);
}

TEST_F(Server, AVoiceChangeWhileBusyIsRefusedAndTouchesNothing)
{
    api->emitSelfJob(true);
    EXPECT_EQ(server->voiceChange(VoiceBank::kNormalPreset1, 1), kFailed);
    // This call's result is not checked, so the empty log at the end is what shows that it was
    // refused too.
    server->loadUserBankData(VoiceBank::kNormalUser1, 1, "ab", 2);
    api->emitSelfJob(false);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(Server, AUserBankVoiceIsLoadedIntoTheSelectedPartAfterItsVoiceChange)
{
    api->setParam(220, 9, 0, 1);
    const unsigned char data[3] = {7, 8, 9};
    // The data follows the voice change because it fills the part that the change has just set to
    // bank 63/15, voice 5. Both fall between stopping MIDI and allowing it again, so the sync
    // afterwards covers the finished voice.
    server->loadUserBankData(VoiceBank::kDrumUser, 5, data, 3);
    EXPECT_EQ(log.entries(),
              (Lines{"syncForcedEnd", "cancelLibrary", "setStopSendMidi true", "doModeChange 0",
                     "voiceChange 1 63/15/5 false,false", "loadUserBankData 15 5 [7 8 9] false",
                     "setStopSendMidi false", "preventOpenSyncDialog false", "VSTNoScreenSync"}));
}

// These tests drive the bulk sender directly, without the server's calls around it. It first sends
// a voice change, then waits for its confirmation before the bulk.
class UserVoiceSender : public Server
{
protected:
    void startWaiting()
    {
        // The second argument is how long the sender waits for confirmations. A short wait lets
        // the watchdog run out within the test, while tests that pass 60000 keep it from
        // interfering.
        sender = std::make_unique<CUserVoiceSendBulk>(api, 200);
        const unsigned char data[2] = {0x11, 0x22};
        log.clear();
        ASSERT_TRUE(sender->loadUserVoiceData(VoiceBank::kNormalUser2, 6, data, 2, true));
        // The last argument is true here, while a voice change through the server logs false.
        // Nothing but the voice change has been sent at this point.
        EXPECT_EQ(log.entries(), (Lines{"voiceChange 0 63/9/6 false,true"}));
        EXPECT_TRUE(sender->isWaiting());
    }
    bool bulkStarted() const { return log.has("prepareBulk 15"); }

    std::unique_ptr<CUserVoiceSendBulk> sender;
};

TEST_F(UserVoiceSender, ThreeConfirmationsInAnyOrderStartTheBulkAndAFourthIsIgnored)
{
    using namespace R7QEditorMidi;
    sender = std::make_unique<CUserVoiceSendBulk>(api, 60000);
    const unsigned char data[2] = {0x11, 0x22};
    ASSERT_TRUE(sender->loadUserVoiceData(VoiceBank::kNormalUser2, 6, data, 2, true));
    log.clear();
    // The awaited values are those of the voice change 63/9/6, arriving here as number, MSB, LSB.
    // The volume between them must not count, otherwise the MSB would already be the third and the
    // bulk would start too early.
    sender->rcvParamChange(kVoiceModeVoiceNumberAdrs, 6);
    sender->rcvParamChange(kPartVolumeAdrs, 100); // not awaited
    sender->rcvParamChange(kVoiceModeVoiceBankMSBAdrs, 63);
    EXPECT_FALSE(bulkStarted());
    sender->rcvParamChange(kVoiceModeVoiceBankLSBAdrs, 9);
    // The waiting ends with the third confirmation itself, so the repeated number that follows
    // finds nothing to confirm.
    EXPECT_FALSE(sender->isWaiting());
    sender->rcvParamChange(kVoiceModeVoiceNumberAdrs, 6);
    ASSERT_TRUE(ServerTest::spinUntil([&] { return bulkStarted(); }));
    // The exact list shows that the data was loaded and the bulk prepared once, despite the fourth
    // confirmation. The sync-ready flag is taken before the bulk begins.
    EXPECT_EQ(log.entries(), (Lines{"loadUserBankData 9 6 [11 22] false", "trySetSyncReadyFlag", "abortBulk",
                                    "prepareBulk 15", "sendNextBulk"}));
    // Its end gives the sync-ready flag back, once.
    emit api->editorSignals.bulkEnd(true);
    // The signal may come again for another transfer's end. A second reset would then give back a
    // flag this sender no longer holds.
    emit api->editorSignals.bulkEnd(true);
    EXPECT_EQ(log.starting("resetSyncReadyFlag"), (Lines{"resetSyncReadyFlag"}));
    EXPECT_TRUE(api->isSyncReady());
}

TEST_F(UserVoiceSender, WithoutConfirmationTheWatchdogStartsTheBulk)
{
    startWaiting();
    // No confirmation is delivered, so the only thing that can start the bulk within this wait is
    // the end of the sender's own time.
    ASSERT_TRUE(ServerTest::spinUntil([&] { return bulkStarted(); }));
    EXPECT_FALSE(sender->isWaiting());
}

TEST_F(UserVoiceSender, WithTheMainWindowOpenTheBulkWaitsForTheRunningSyncsEnd)
{
    api->services.mainWindowOpen = true;
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag()); // a sync runs
    startWaiting();
    // The voice data still goes into the memory API while the other sync runs. It is the sending
    // that has to wait.
    ASSERT_TRUE(ServerTest::spinUntil([&] { return log.has("loadUserBankData 9 6 [11 22] false"); }));
    // The condition is never true, so this spends its full time on purpose and gives a bulk that
    // wrongly ignores the running sync the chance to show itself.
    ServerTest::spinUntil([] { return false; }, 100);
    EXPECT_FALSE(bulkStarted());
    // The running sync's end starts the waiting bulk within the signal itself, so the next check
    // needs no waiting.
    emit api->editorSignals.bulkEnd(true);
    EXPECT_TRUE(bulkStarted());
    EXPECT_TRUE(log.has("emitWaitBulk true"));
    api->MAPI_resetSyncReadyFlag();
}

TEST_F(UserVoiceSender, AVoiceChangeTheMemoryApiRefusesSendsTheBulkAtOnce)
{
    api->voiceChangeStatus = kFailed;
    // With so long a wait the watchdog cannot be what starts the bulk, which is checked straight
    // after the call.
    sender = std::make_unique<CUserVoiceSendBulk>(api, 60000);
    // The false tells that the voice change failed, not that nothing was sent: no confirmation can
    // be expected, so the bulk goes out without waiting.
    EXPECT_FALSE(sender->loadUserVoiceData(VoiceBank::kNormalUser2, 6, "x", 1, true));
    EXPECT_FALSE(sender->isWaiting());
    EXPECT_TRUE(bulkStarted());
    EXPECT_FALSE(sender->loadUserVoiceData(static_cast<VoiceBank::Bank>(40), 6, "x", 1, true));
}

} // namespace server_test
