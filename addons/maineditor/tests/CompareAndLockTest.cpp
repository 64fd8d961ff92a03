// The main window's compares and their batches, the overlays that lock the editor, the synchronisation
// display and the note lamps, on the product memory API offline with the sending calls watched.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerPartSelect.h"
#include "mixer/MixerVoiceL.h"
#include "panels/Keyboard.h"
#include "platform/appserver/AppServer.h"
#include "r7q/EditorMidi.h"
#include "r7q/R7QQObject.h"

namespace CompareAndLockTest
{

using PagesTestSupport::settle;

// Records, in order, the calls of a batch and of the compares; the sending ones send nothing.
class BatchMemAPI : public PagesTestSupport::SpyMemAPI
{
public:
    int MAPI_setStopSendMidi(bool stop) override
    {
        log.push_back(stop ? "stop" : "send");
        return SpyMemAPI::MAPI_setStopSendMidi(stop);
    }
    int MAPI_parameterChangeSend(const R7QEditorMidi::Address& address) override
    {
        log.push_back(QStringLiteral("param %1 %2 %3")
                          .arg(address.high, 2, 16, QLatin1Char('0'))
                          .arg(address.mid, 2, 16, QLatin1Char('0'))
                          .arg(address.low, 2, 16, QLatin1Char('0')));
        return 0;
    }
    int MAPI_abortBulk() override
    {
        log.push_back("abortBulk");
        return 0;
    }
    int MAPI_prepareBulk(Bulk::BulkType type) override
    {
        log.push_back(QStringLiteral("prepareBulk %1").arg(static_cast<int>(type)));
        return 0;
    }
    int MAPI_sendNextBulk() override
    {
        log.push_back("sendNextBulk");
        return 0;
    }
    int MAPI_compareMultiParam(bool on) override
    {
        log.push_back(QStringLiteral("multi %1").arg(on));
        return SpyMemAPI::MAPI_compareMultiParam(on);
    }
    int MAPI_compareVoiceParam(int part, bool on) override
    {
        log.push_back(QStringLiteral("voice %1 %2").arg(part).arg(on));
        return SpyMemAPI::MAPI_compareVoiceParam(part, on);
    }
    int MAPI_compareVoiceAbort(int part) override
    {
        log.push_back(QStringLiteral("voiceAbort %1").arg(part));
        return SpyMemAPI::MAPI_compareVoiceAbort(part);
    }
    int MAPI_lockMenuBar(bool lock) override
    {
        locks += lock ? 1 : -1;
        return SpyMemAPI::MAPI_lockMenuBar(lock);
    }

    std::vector<QString> log;
    int locks = 0;
};

// An add-on's editor window inside the main widget: the overlays take its keys and actions away.
class AddOnWindow : public QWidget, public IEditorExtensions
{
public:
    explicit AddOnWindow(QWidget* parent) : QWidget(parent) { addAction(&action); }
    int ppd_save(QVariant*) override { return 0; }
    int ppd_load(const QVariant*) override { return 0; }
    int EX_postInitialize(IMemAPI*) override { return 0; }
    int EX_execute() override { return 0; }
    int EX_module(IGenericEditorPluginInterface**) override { return 0; }
    QAction action;
};

class MenuServices : public MainEditorTesting::RecordingServices
{
public:
    int CS_menuObject(const QString& title, QMenu** menu) override
    {
        if (!menu || title != QStringLiteral("&Edit"))
            return kFailed;
        *menu = edit;
        return 0;
    }
    QMenu* edit = nullptr;
};

struct Shot
{
    int msec;
    std::function<void()> call;
};

class CompareAndLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        for (int i = 0; i < 15; ++i)
            edit.addAction(QStringLiteral("Entry %1").arg(i));
        services.edit = &edit;
        hostWindow.setCentralWidget(new QWidget);
        hostWindow.resize(1014, 655);
        services.mainWidget = hostWindow.centralWidget();
        addOnWindow = new AddOnWindow(hostWindow.centralWidget());
        api = new BatchMemAPI();
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
        window->setSingleShot(
            [this](int msec, QObject*, std::function<void()> call) {
                shots.push_back({msec, std::move(call)});
            });
        window->EX_postInitialize(api);
        settle();
        api->log.clear();
    }
    void TearDown() override
    {
        window.reset();
        api->Release();
        settle();
        server->release();
    }
    void online(bool on) { api->write(220, 4, 0, on ? 2 : 0); }
    bool checked(int position) { return edit.actions().at(position)->isChecked(); }

    CAppServer* server = nullptr;
    BatchMemAPI* api = nullptr;
    MenuServices services;
    QMainWindow hostWindow;
    AddOnWindow* addOnWindow = nullptr;
    QMenu edit;
    std::vector<Shot> shots;
    std::unique_ptr<MainEditorIEditorExtensions> window;
};

// --- Compares ---

TEST_F(CompareAndLockTest, AMixingCompareWithoutAnEditDoesNothingButItsCheckMark)
{
    api->write(219, 1, 0, 0);
    window->doMultiCompare();
    EXPECT_FALSE(window->isMultiCompare());
    EXPECT_FALSE(checked(13));
    EXPECT_TRUE(api->log.empty());
}

TEST_F(CompareAndLockTest, OfflineAMixingCompareOnlyLowersTheWaitOverlay)
{
    online(false);
    api->write(219, 1, 0, 1);
    window->doMultiCompare();
    EXPECT_TRUE(window->isMultiCompare());
    EXPECT_EQ(window->getCompareKind(), 0);
    EXPECT_TRUE(checked(13));
    EXPECT_EQ(api->log, (std::vector<QString>{"stop", "multi 1", "send"}));
    EXPECT_FALSE(window->isBulkWait());
    EXPECT_EQ(api->locks, 0);

    window->doMultiCompare();
    EXPECT_FALSE(window->isMultiCompare());
    EXPECT_FALSE(checked(13));
    EXPECT_EQ(window->getCompareKind(), 0) << "the kind stays until the other compare is toggled";
}

TEST_F(CompareAndLockTest, OnlineABatchSendsSoloMuteAndTheEditBufferAndWaitsForBulkEnd)
{
    online(true);
    api->write(219, 1, 0, 1);
    window->doMultiCompare();
    EXPECT_EQ(api->log, (std::vector<QString>{"stop", "multi 1", "send", "param 64 01 00", "param 64 00 00",
                                              "abortBulk", "prepareBulk 15", "sendNextBulk"}));
    EXPECT_TRUE(window->isBulkWait());
    ASSERT_TRUE(window->getWaitLabel());
    EXPECT_FALSE(window->getWaitLabel()->isHidden());
    EXPECT_TRUE(addOnWindow->action.isEnabled() == false);
    EXPECT_EQ(api->locks, 1);

    window->waitBulk(false, true); // "bulkEnd"
    EXPECT_FALSE(window->isBulkWait());
    EXPECT_TRUE(window->getWaitLabel()->isHidden());
    EXPECT_TRUE(addOnWindow->action.isEnabled());
    EXPECT_EQ(api->locks, 0);
}

TEST_F(CompareAndLockTest, AMixingCompareStartedInAVoiceCompareEndsItFirstEachInItsOwnBatch)
{
    online(false);
    window->selectMultiPart(2, true);
    settle();
    api->write(219, 4, 2, 1);
    api->write(219, 1, 0, 1);
    window->doVoiceCompare();
    ASSERT_TRUE(window->isVoiceCompare());
    EXPECT_EQ(window->getComparePart(), 2);
    EXPECT_TRUE(checked(14));
    api->log.clear();

    window->doMultiCompare();
    EXPECT_FALSE(window->isVoiceCompare());
    EXPECT_TRUE(window->isMultiCompare());
    EXPECT_FALSE(checked(14));
    EXPECT_TRUE(checked(13));
    EXPECT_EQ(api->log, (std::vector<QString>{"stop", "voice 2 0", "send", "stop", "multi 1", "send"}));
}

TEST_F(CompareAndLockTest, AbandoningTheVoiceCompareDropsItsDataAndResendsNothing)
{
    online(true);
    window->selectMultiPart(4, true);
    settle();
    api->write(219, 4, 4, 1);
    window->doVoiceCompare();
    window->waitBulk(false, true);
    ASSERT_TRUE(window->isVoiceCompare());
    window->selectMultiPart(7, true);
    settle();
    api->log.clear();

    window->abortVoiceCompare();
    EXPECT_FALSE(window->isVoiceCompare());
    EXPECT_FALSE(checked(14));
    EXPECT_EQ(api->log, (std::vector<QString>{"voiceAbort 4"}));
    EXPECT_FALSE(window->isBulkWait());
}

TEST_F(CompareAndLockTest, AGuardMadeWithoutWaitOnlineShowsTheWaitOverlayAtItsEnd)
{
    online(true);
    {
        MainEditorIEditorExtensions::LateSynchronizer batch(window.get(), false);
        EXPECT_FALSE(window->isBulkWait());
    }
    EXPECT_TRUE(window->isBulkWait());
    {
        MainEditorIEditorExtensions::LateSynchronizer batch(window.get(), false);
        batch.abort();
    }
    EXPECT_FALSE(window->isBulkWait()) << "an aborted guard lowers the overlay and sends nothing";
}

// --- The instrument lock ---

TEST_F(CompareAndLockTest, AWindowClosedWhileABulkRunsGivesTheSyncTokenBackAtTheBulksEnd)
{
    online(true);
    window->waitBulk(true, true);
    EXPECT_FALSE(api->MAPI_trySetSyncReadyFlag()) << "the wait overlay holds the token";
    window.reset();
    EXPECT_FALSE(api->MAPI_trySetSyncReadyFlag()) << "the bulk still runs";
    ASSERT_NE(api->editorObject(), nullptr);
    api->editorObject()->emitBulkEnd(true);
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag()) << "a synchronisation can start again";
    (void)api->MAPI_resetSyncReadyFlag();
}

// A wait announced while another transfer holds the token (a bulk sender, a synchronisation): the overlay
// shows, but the token stays its holder's when the overlay goes, and when the window goes first.
TEST_F(CompareAndLockTest, TheWaitOverlayGivesBackOnlyTheSyncTokenItTook)
{
    online(true);
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag()) << "another transfer takes the token";
    window->waitBulk(true, true);
    EXPECT_TRUE(window->isBulkWait());
    window->waitBulk(false, true); // "bulkEnd"
    EXPECT_FALSE(window->isBulkWait());
    EXPECT_FALSE(api->isSyncReady()) << "the overlay gave back a token it had not taken";

    window->waitBulk(true, true);
    window.reset();
    ASSERT_NE(api->editorObject(), nullptr);
    api->editorObject()->emitBulkEnd(true);
    EXPECT_FALSE(api->isSyncReady()) << "the closed window's overlay gave back a token it had not taken";
    (void)api->MAPI_resetSyncReadyFlag();

    // Free when the overlay comes, the token is the overlay's until it goes.
    window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
    window->EX_postInitialize(api);
    window->waitBulk(true, true);
    EXPECT_FALSE(api->isSyncReady());
    window->waitBulk(false, true);
    EXPECT_TRUE(api->isSyncReady());
}

TEST_F(CompareAndLockTest, TheLockOverlayStaysWhileTheInstrumentComparesOrAuditions)
{
    window->selfCompare(true);
    EXPECT_TRUE(window->isLockOverlay());
    EXPECT_FALSE(addOnWindow->action.isEnabled());
    window->selfAudition(true);
    window->selfCompare(false);
    EXPECT_TRUE(window->isLockOverlay());
    ASSERT_TRUE(window->getLockLabel());
    EXPECT_FALSE(window->getLockLabel()->isHidden());
    EXPECT_EQ(window->getLockLabel()->geometry(),
              QRect(0, 0, hostWindow.centralWidget()->width(), hostWindow.centralWidget()->height()));
    window->selfAudition(false);
    EXPECT_FALSE(window->isLockOverlay());
    EXPECT_TRUE(window->getLockLabel()->isHidden());
    EXPECT_EQ(api->locks, 0);
    EXPECT_FALSE(api->MAPI_isLockMenuBar());
    EXPECT_TRUE(addOnWindow->action.isEnabled());
}

// A host that hides the editor's view hides the main window with the overlays beside it: Qt goes on through
// those siblings after the window's own hide, so the window's end of the overlays must delete none of them
// then, only on the next turn of the event loop.
TEST_F(CompareAndLockTest, HidingTheHostsViewDeletesNoOverlayWhileItsSiblingsAreBeingHidden)
{
    window->setParent(hostWindow.centralWidget());
    hostWindow.show();
    window->show();
    window->selfCompare(true);
    const QPointer<QLabel> overlay = window->getLockLabel();
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->parentWidget(), window->parentWidget()) << "the overlay is the window's sibling";

    hostWindow.hide();
    EXPECT_TRUE(overlay) << "an overlay was deleted while Qt was hiding the window's siblings";
    EXPECT_FALSE(window->isLockOverlay());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(overlay) << "the overlay stays after the hide";
}

TEST_F(CompareAndLockTest, GoingOfflineTakesTheLockOverlayDown)
{
    online(true);
    settle();
    window->selfCompare(true);
    window->selfAudition(true);
    online(false);
    settle();
    EXPECT_FALSE(window->isLockOverlay());
    EXPECT_EQ(api->locks, 0);
}

// --- The synchronisation display ---

bool near(const QColor& seen, const QColor& expected)
{
    const auto close = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
    const bool ok = close(seen.red(), expected.red()) && close(seen.green(), expected.green()) &&
                    close(seen.blue(), expected.blue()) && close(seen.alpha(), expected.alpha());
    if (!ok)
        ADD_FAILURE() << "seen " << seen.red() << "," << seen.green() << "," << seen.blue() << ","
                      << seen.alpha();
    return ok;
}

class SyncDisplayTest : public CompareAndLockTest
{
protected:
    QImage picture() const { return window->getSyncLabel()->pixmap().toImage(); }
    // A pixel of the pixmap as 8-bit RGBA (a premultiplied store may round a component by one).
    static QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y).toRgb(); }
};

TEST_F(SyncDisplayTest, HalfWayTheBarIs285PixelsWide)
{
    window->waitSync(true);
    ASSERT_TRUE(window->getSyncLabel());
    EXPECT_EQ(api->locks, 1);
    window->progressSync(50);
    const QImage image = picture();
    // The bar rectangle is x 220, y 426, 571 x 35; its two frames are the outer two pixels.
    const int y = 426 + 4;
    EXPECT_TRUE(near(at(image, 220 + 284, y), QColor(255, 153, 0, 102)));
    EXPECT_TRUE(near(at(image, 220 + 285, y), QColor(0, 0, 0, 128)));
    EXPECT_TRUE(near(at(image, 220, 426), QColor(255, 153, 0, 255)));
    EXPECT_TRUE(near(at(image, 221, 427), QColor(255, 153, 0, 255)));
}

TEST_F(SyncDisplayTest, CompletionLowersTheOverlayAfterASecond)
{
    window->waitSync(true);
    window->completeSync(100);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].msec, 1000);
    EXPECT_TRUE(near(at(picture(), 220 + 570 - 3, 426 + 4), QColor(255, 153, 0, 102)));
    shots[0].call();
    EXPECT_FALSE(window->isSyncWait());
    EXPECT_EQ(api->locks, 0);
}

TEST_F(SyncDisplayTest, AnErrorIsFramedInRedAndLowersTheOverlayAfterFiveSeconds)
{
    window->waitSync(true);
    window->errorSync(Bulk::kErrorFirmware);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].msec, 5000);
    EXPECT_TRUE(near(at(picture(), 220, 426), QColor(204, 0, 0, 255)));
    EXPECT_TRUE(near(at(picture(), 220 + 4, 426 + 4), QColor(0, 0, 0, 128)));
    shots[0].call();
    EXPECT_FALSE(window->isSyncWait());
    EXPECT_EQ(api->locks, 0);
}

// An end below 100 without an error before it shows the error and ends like one: overlay and lock go.
TEST_F(SyncDisplayTest, AnAbortBelowAHundredEndsLikeAnError)
{
    window->waitSync(true);
    window->completeSync(99);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].msec, 5000);
    EXPECT_TRUE(near(at(picture(), 220, 426), QColor(204, 0, 0, 255)));
    shots[0].call();
    EXPECT_FALSE(window->isSyncWait());
    EXPECT_EQ(api->locks, 0);
}

TEST_F(SyncDisplayTest, NothingIsDrawnWithoutTheOverlay)
{
    window->progressSync(50);
    window->completeSync(100);
    window->errorSync(Bulk::kErrorSync);
    EXPECT_TRUE(shots.empty());
    EXPECT_FALSE(window->getSyncLabel());
}

// --- Note lamps ---

class NoteLampTest : public CompareAndLockTest
{
protected:
    void SetUp() override
    {
        CompareAndLockTest::SetUp();
        for (int part = 0; part < 16; ++part)
            api->write(50, 2, static_cast<short>(part), 15); // no part hears channels 0-14
        settle();
        window->voiceMixerL()->noteStatusClear();
    }
    // The lamp of a part's select button in the large multi mixer: notes sounding, and lit.
    int sounding(int part) const { return window->partMixerL()->partSelect(part)->noteCount(); }
    bool lit(int part) const { return window->partMixerL()->partSelect(part)->noteState(); }
    bool anyOtherLit(int part) const
    {
        for (int other = 0; other < 16; ++other)
            if (other != part && lit(other))
                return true;
        return false;
    }
    // Runs the call on a thread of its own, as the receive worker does, then lets the GUI thread work.
    void fromReceiveThread(const std::function<void()>& call)
    {
        std::thread worker(call);
        worker.join();
        settle();
    }
};

TEST_F(NoteLampTest, NotesOutsideTheKeyboardNeverLightAndVelocityZeroIsAnOff)
{
    api->write(50, 2, 3, 9);
    settle();
    fromReceiveThread(
        [this]
        {
            window->noteOnReceive(9, 20, 100);
            window->noteOnReceive(9, 109, 100);
            window->noteOnReceive(9, 60, 100);
            window->noteOnReceive(9, 60, 0);
        });
    // One note-on and its off reached part 3: lit, fading, nothing sounding.
    EXPECT_TRUE(lit(3));
    EXPECT_EQ(sounding(3), 0);
    EXPECT_TRUE(window->partMixerL()->partSelect(3)->noteOffTimerActive());
    EXPECT_FALSE(anyOtherLit(3));
}

TEST_F(NoteLampTest, ManyNotesFromTheReceiveThreadArriveInTheirOrder)
{
    api->write(50, 2, 0, 1);
    settle();
    fromReceiveThread(
        [this]
        {
            for (int i = 0; i < 200; ++i)
            {
                window->noteOnReceive(1, 21 + i % 88, 64);
                window->noteOffReceive(1, 21 + i % 88, 0);
            }
        });
    // Every note-on was matched by its off, in order: nothing sounding, and the lamp fading or (on a loaded
    // machine, where handing 400 notes over can take longer than the fade) already dark; an off taken before
    // its on would leave a note sounding and the lamp lit without its fade.
    EXPECT_EQ(sounding(0), 0);
    EXPECT_EQ(lit(0), window->partMixerL()->partSelect(0)->noteOffTimerActive());
    EXPECT_FALSE(anyOtherLit(0));
}

TEST_F(NoteLampTest, InVoiceModeBasicChannelSixteenHearsEveryChannel)
{
    api->write(220, 1, 0, 0);
    settle();
    ASSERT_TRUE(window->isVoiceMode());
    api->write(1, 5, 0, 16);
    CMixerPartSelect* voiceButton = window->voiceMixerL()->voiceSelectButton();
    window->voiceMixerL()->noteStatusClear();
    fromReceiveThread([this] { window->noteOnReceive(11, 60, 90); });
    EXPECT_TRUE(voiceButton->noteState());
    EXPECT_EQ(1, voiceButton->noteCount());

    api->write(1, 5, 0, 2);
    window->voiceMixerL()->noteStatusClear();
    fromReceiveThread([this] { window->noteOnReceive(11, 61, 90); });
    EXPECT_FALSE(voiceButton->noteState());
    EXPECT_EQ(0, voiceButton->noteCount());
}

TEST_F(NoteLampTest, TheMonitorSwitchDecidesWhetherTheInstrumentsNoteOnsLight)
{
    api->write(50, 2, 4, 6);
    settle();
    window->getKeyboard()->midiMonitorSw->setChecked(false);
    // The memory API hands a received note-on to the registered callback on the receive worker.
    fromReceiveThread([this] { api->receiveNoteOn(6, 64, 100); });
    EXPECT_FALSE(lit(4)) << "the monitor is off";

    window->getKeyboard()->midiMonitorSw->setChecked(true);
    fromReceiveThread([this] { api->receiveNoteOn(6, 64, 100); });
    EXPECT_TRUE(lit(4));
    EXPECT_EQ(sounding(4), 1);

    // Off again: note-ons are dropped, the note-off callback stays.
    window->getKeyboard()->midiMonitorSw->setChecked(false);
    fromReceiveThread(
        [this]
        {
            api->receiveNoteOn(6, 65, 100);
            api->receiveNoteOff(6, 64, 0);
        });
    // Only the off arrived: the one sounding note ended and the lamp fades.
    EXPECT_EQ(sounding(4), 0);
    EXPECT_TRUE(window->partMixerL()->partSelect(4)->noteOffTimerActive());
}

// A compare toggle while the left mouse button is held (a button acting on press) switches nothing; the
// check mark is refreshed all the same.
TEST_F(CompareAndLockTest, ACompareToggleWithTheLeftButtonHeldDoesNothing)
{
    online(false);
    api->write(219, 1, 0, 1);
    api->write(219, 4, 0, 1);
    hostWindow.show();
    QWindow* handle = hostWindow.windowHandle();
    ASSERT_NE(handle, nullptr);
    edit.actions().at(13)->setCheckable(true);
    edit.actions().at(13)->setChecked(true);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(QApplication::mouseButtons() & Qt::LeftButton);
    window->doMultiCompare();
    window->doVoiceCompare();
    EXPECT_FALSE(window->isMultiCompare());
    EXPECT_FALSE(window->isVoiceCompare());
    EXPECT_FALSE(checked(13)) << "the check mark shows the compare's real state";
    EXPECT_TRUE(api->log.empty());

    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_FALSE(QApplication::mouseButtons() & Qt::LeftButton);
    window->doMultiCompare();
    EXPECT_TRUE(window->isMultiCompare());
    window->doMultiCompare();
}

} // namespace CompareAndLockTest
