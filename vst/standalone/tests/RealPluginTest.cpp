// The host over the staged plug-in, its editor server and the main editor, with the simulated instrument on
// the loopback: the editor hears the instrument, asks for a synchronisation, comes online once it has run,
// and a damaged editor file changes nothing.
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StandaloneTestSupport.h"
#include "VSTMainWindow.h"
#include "devicelink/AutoSyncManager.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/AppServer.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QIMemAPI.h"
#include "siminstrument/SimInstrument.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "vst3lite/Streams.h"

namespace real_plugin_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using StandaloneTest::HostHandle;

// What a close asked for while a transfer holds the link asks.
const QString kStopTransferQuestion = QStringLiteral("A transfer is running. Stop it and close?");

// Records the message boxes instead of showing them; the question of a close during a transfer is answered
// as the test says (or left open: shown until it goes, at most two minutes), every other box with OK.
class RecordingSeam : public NS_Utilities::DialogSeam
{
public:
    static constexpr int kLeftOpen = -1;

    int execMessageBox(QMessageBox& box) override
    {
        texts.push_back(box.text());
        if (box.text() != kStopTransferQuestion)
            return QMessageBox::Ok;
        if (transferAnswer != kLeftOpen)
            return transferAnswer;
        box.show();
        questionWentByItself = StandaloneTest::waitFor([&] { return !box.isVisible(); }, 120000);
        if (!questionWentByItself)
            box.done(QMessageBox::No);
        return box.result();
    }
    std::vector<QString> texts;
    int transferAnswer = QMessageBox::No;
    bool questionWentByItself = false;
};

// Counts the key events an object gets.
class KeyCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            ++keys;
        return false;
    }
    int keys = 0;
};

class StandaloneRealPlugin : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::MidiLoopback::active());
        StandaloneTest::clearPosition();
        SimInstrument::Settings settings;
        settings.model = 'A';
        settings.heartbeatInterval = std::chrono::milliseconds(200);
        instrument = std::make_unique<SimInstrument::Instrument>(settings);
        former = NS_Utilities::setDialogSeam(&seam);
        host = std::make_unique<HostHandle>(::Platform::Paths::pluginBundle());
        testing::internal::CaptureStderr();
        const bool found = (*host)->searchVSTModule();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(found) << (*host)->error();
    }
    void TearDown() override
    {
        StandaloneTest::endHost(host);
        NS_Utilities::setDialogSeam(former);
        instrument.reset();
        StandaloneTest::clearPosition();
    }

    QWidget* shownMainEditorWindow() const { return StandaloneTest::shownMainEditor((*host)->mainWindow()); }
    // The editor's online state as the main window's online button follows it (kEditorState/kOnline).
    int online() const
    {
        CSimpleNotifier* notifier = StandaloneTest::onlineNotifier((*host)->mainWindow());
        return notifier ? notifier->getValue() : -1;
    }
    R7QIMemAPI* productMemoryApi() const { return StandaloneTest::productMemoryApi((*host)->mainWindow()); }
    // The windows on screen, for a failure's message.
    static std::string shownWindows()
    {
        std::string text;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                text += std::string("\n  ") + widget->metaObject()->className() + " \"" +
                        widget->windowTitle().toStdString() + "\"";
        return text;
    }
    std::optional<std::vector<char>> editorState() const
    {
        auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
        if ((*host)->provider()->component()->getState(stream) != kResultOk)
            return std::nullopt;
        return std::vector<char>(stream->getData(), stream->getData() + stream->getSize());
    }

    std::unique_ptr<SimInstrument::Instrument> instrument;
    RecordingSeam seam;
    NS_Utilities::DialogSeam* former = nullptr;
    std::unique_ptr<HostHandle> host;
};

TEST_F(StandaloneRealPlugin, ShowsTheMainEditorAndComesOnlineWithTheSimulatedInstrument)
{
    VSTPlugProvider* provider = (*host)->provider();
    ASSERT_NE(provider->component(), nullptr);
    ASSERT_NE(provider->controller(), nullptr);
    ASSERT_NE(provider->view(), nullptr);
    ViewRect rect;
    ASSERT_EQ(provider->view()->getSize(&rect), kResultOk);
    EXPECT_EQ((*host)->mainWindow()->size(), QSize(rect.getWidth(), rect.getHeight()));
    EXPECT_EQ((*host)->mainWindow()->maximumSize(), (*host)->mainWindow()->minimumSize());

    ASSERT_TRUE(StandaloneTest::waitFor([&] { return shownMainEditorWindow() != nullptr; }));
    // The editor hears the instrument on its own ports (and the start's synchronisation may have brought it
    // online already).
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return online() >= 1; }, 60000))
        << "online " << online() << shownWindows();
    // The user starts a synchronisation from the instrument (as the data sync dialog does).
    R7QIMemAPI* api = productMemoryApi();
    ASSERT_NE(api, nullptr);
    CAutoSyncManager* sync = api->MAPI_getAutoSyncManager();
    ASSERT_NE(sync, nullptr);
    for (const CSyncManager::SettingIndex index :
         {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent, CSyncManager::kSettingVoices})
    {
        sync->syncSettings[index].enabled = true;
        sync->syncSettings[index].direction = R7QEditorMidi::kSyncFromInstrument;
    }
    ASSERT_TRUE(sync->start());
    EXPECT_TRUE(StandaloneTest::waitFor([&] { return online() == 2; }, 120000))
        << "online " << online() << shownWindows();
    // The synchronisation asked the instrument for its data in bulk (F0 43 2n 7F 0D ...).
    bool bulkRequested = false;
    for (const SimInstrument::Outcome& outcome : instrument->outcomes())
        if (outcome.message.size() > 5 && outcome.message[0] == 0xF0 && outcome.message[1] == 0x43 &&
            (outcome.message[2] & 0xF0) == 0x20 && outcome.message[3] == 0x7F && outcome.message[4] == 0x0D)
            bulkRequested = true;
    EXPECT_TRUE(bulkRequested);
    EXPECT_TRUE(seam.texts.empty()) << seam.texts.front().toStdString();
}

TEST_F(StandaloneRealPlugin, AKeyReachesTheFocusedWidgetOfTheEditorAtMostOnceWhetherOrNotItTakesIt)
{
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return shownMainEditorWindow() != nullptr; }));
    QWidget* window = (*host)->mainWindow();
    QWidget* editor = shownMainEditorWindow();
    // Until the editor takes keys the window holds them (the key test's): this test is about the keys after.
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return (*host)->provider()->window()->editorIsReady(); }));
    QApplication::setActiveWindow(window);
    editor->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    KeyCounter atEditor;
    KeyCounter atWindow;
    editor->installEventFilter(&atEditor);
    window->installEventFilter(&atWindow);
    struct Key
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    const Key keys[] = {{Qt::Key_A, Qt::NoModifier, "a"},      {Qt::Key_Shift, Qt::ShiftModifier, ""},
                        {Qt::Key_Escape, Qt::NoModifier, ""},  {Qt::Key_Left, Qt::NoModifier, ""},
                        {Qt::Key_Down, Qt::ShiftModifier, ""}, {Qt::Key_Space, Qt::NoModifier, " "},
                        {Qt::Key_Return, Qt::NoModifier, ""},  {Qt::Key_Z, Qt::ControlModifier, ""},
                        {Qt::Key_F5, Qt::NoModifier, ""}};
    for (const Key& key : keys)
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        {
            atEditor.keys = 0;
            atWindow.keys = 0;
            // Through the application's delivery, which offers a key its widget leaves to the parents.
            QKeyEvent event(type, key.key, key.modifiers, QString::fromLatin1(key.text));
            QApplication::sendEvent(editor, &event);
            // A key may be taken on its way (the editor filters some); none arrives twice.
            EXPECT_LE(atEditor.keys, 1) << std::hex << key.key << " type " << std::dec << type;
            EXPECT_LE(atWindow.keys, 1) << std::hex << key.key << " type " << std::dec << type;
            if (key.key == Qt::Key_A)
                EXPECT_EQ(atEditor.keys, 1);
        }
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(seam.texts.empty()) << seam.texts.front().toStdString();
}

TEST_F(StandaloneRealPlugin, ADamagedEditorFileShowsTheLoadErrorAndChangesNothing)
{
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return shownMainEditorWindow() != nullptr; }));
    // The start's synchronisation ends first (online, its dialog closed): the file comes after the start.
    ASSERT_TRUE(StandaloneTest::waitFor(
        [&] { return StandaloneTest::startSynchronisationEnded((*host)->mainWindow()); }, 60000))
        << "online " << online() << shownWindows();
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/Damaged.T5E");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The container's magic, then bytes that make no chunk.
        file.write("KORVEL-JSFC\0\0\0\0\0", 16);
        file.write(QByteArray(200, '\x5A'));
    }
    const std::optional<std::vector<char>> before = editorState();
    ASSERT_TRUE(before.has_value());

    EXPECT_TRUE((*host)->applicationFileOpen(path.toStdU16String()));
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return !seam.texts.empty(); }, 20000));
    // One box that names the file and what is wrong with it.
    ASSERT_EQ(seam.texts.size(), 1u);
    EXPECT_EQ(seam.texts.front(), QStringLiteral("\"%1\" was not opened: the file is damaged at byte 16.\n\n"
                                                 "The open document is unchanged.")
                                      .arg(path));

    const std::optional<std::vector<char>> after = editorState();
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(*before == *after) << "the editor's data changed";
    // The program goes on.
    EXPECT_TRUE((*host)->mainWindow()->isVisible());
    EXPECT_NE((*host)->provider()->component(), nullptr);
}

// A close asked for while a synchronisation holds the link (one started as a Data Sync starts it, without the
// start's dialog) is answered at once in words: No leaves the window and the synchronisation running, Yes
// stops it (ended below 100 %) and closes.
TEST_F(StandaloneRealPlugin, ACloseWhileASyncRunsAsksAtOnceAndStopsItOnlyWhenToldTo)
{
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return shownMainEditorWindow() != nullptr; }));
    ASSERT_TRUE(StandaloneTest::waitFor(
        [&] { return StandaloneTest::startSynchronisationEnded((*host)->mainWindow()); }, 60000))
        << "online " << online() << shownWindows();
    R7QIMemAPI* api = productMemoryApi();
    ASSERT_NE(api, nullptr);
    CAutoSyncManager* sync = api->MAPI_getAutoSyncManager();
    ASSERT_NE(sync, nullptr);
    // The instrument's voices too: the synchronisation runs for seconds.
    for (const CSyncManager::SettingIndex index :
         {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent, CSyncManager::kSettingVoices})
    {
        sync->syncSettings[index].enabled = true;
        sync->syncSettings[index].direction = R7QEditorMidi::kSyncFromInstrument;
    }
    std::vector<int> ends;
    QObject watcher;
    QObject::connect(sync, &CSyncManager::syncAbort, &watcher, [&](int percent) { ends.push_back(percent); });
    ASSERT_TRUE(sync->start());
    ASSERT_FALSE(api->isSyncReady());
    QWidget* window = (*host)->mainWindow();
    seam.texts.clear();

    seam.transferAnswer = QMessageBox::No;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(seam.texts, std::vector<QString>{kStopTransferQuestion});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(api->isSyncReady()) << "the synchronisation goes on";
    EXPECT_TRUE(ends.empty());

    seam.transferAnswer = QMessageBox::Yes;
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    ASSERT_GE(seam.texts.size(), 2u);
    EXPECT_EQ(seam.texts[1], kStopTransferQuestion);
    ASSERT_EQ(ends.size(), 1u) << "the synchronisation was not stopped";
    EXPECT_LT(ends.front(), 100);
}

// The question of a close during a synchronisation, left open, goes once the synchronisation has ended by
// itself (its words would no longer be true), and the close goes on as one without a transfer: the window
// closes.
TEST_F(StandaloneRealPlugin, ACloseQuestionLeftOpenGoesWhenTheSyncEndsAndTheWindowThenCloses)
{
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return shownMainEditorWindow() != nullptr; }));
    ASSERT_TRUE(StandaloneTest::waitFor(
        [&] { return StandaloneTest::startSynchronisationEnded((*host)->mainWindow()); }, 60000))
        << "online " << online() << shownWindows();
    R7QIMemAPI* api = productMemoryApi();
    ASSERT_NE(api, nullptr);
    CAutoSyncManager* sync = api->MAPI_getAutoSyncManager();
    ASSERT_NE(sync, nullptr);
    for (const CSyncManager::SettingIndex index :
         {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent})
    {
        sync->syncSettings[index].enabled = true;
        sync->syncSettings[index].direction = R7QEditorMidi::kSyncFromInstrument;
    }
    std::vector<int> stops;
    QObject watcher;
    QObject::connect(sync, &CSyncManager::syncAbort, &watcher,
                     [&](int percent) { stops.push_back(percent); });
    ASSERT_TRUE(sync->start());
    ASSERT_FALSE(api->isSyncReady());
    QWidget* window = (*host)->mainWindow();
    seam.texts.clear();
    seam.transferAnswer = RecordingSeam::kLeftOpen;

    EXPECT_TRUE(window->close());
    ASSERT_FALSE(seam.texts.empty());
    EXPECT_EQ(seam.texts.front(), kStopTransferQuestion);
    EXPECT_TRUE(seam.questionWentByItself) << "the question outlived the synchronisation";
    EXPECT_FALSE(window->isVisible());
    // It ran to its end (100 %) and was not stopped.
    EXPECT_EQ(stops, std::vector<int>{100});
}

// The program ended from inside its running event loop (a window closed, a signal handled): the editor posts
// the end of its framework for a later turn of the loop, and the plug-in closes the editor's libraries before
// that turn comes. The posted end still runs, and runs code that is still there (this test program keeps
// none of the editor's libraries loaded itself).
TEST_F(StandaloneRealPlugin, EndedInsideTheRunningLoopItsPostedEndRunsAfterTheLibrariesAreClosed)
{
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return shownMainEditorWindow() != nullptr; }));
    const std::string server = ::Platform::Paths::serverLibrary();
    CAppServer* framework = CAppServer::Instance();
    QEventLoop loop;
    bool closed = false;
    int usesAfterEnd = -1;
    QTimer::singleShot(0, &loop,
                       [&]
                       {
                           host->end();
                           // What ends at once has ended; the framework's use left is the posted end's.
                           usesAfterEnd = framework->usageCount();
                           void* still = dlopen(server.c_str(), RTLD_LAZY | RTLD_NOLOAD);
                           closed = still == nullptr;
                           if (still)
                               dlclose(still);
                       });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop,
                     [&]
                     {
                         if (usesAfterEnd >= 0 && framework->usageCount() < usesAfterEnd)
                             loop.quit();
                     });
    poll.start(5);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(closed) << "the editor server's library is still loaded: the test shows nothing";
    EXPECT_EQ(framework->usageCount(), usesAfterEnd - 1) << "the posted end of the framework did not run";
    framework->release();
}

} // namespace real_plugin_test
