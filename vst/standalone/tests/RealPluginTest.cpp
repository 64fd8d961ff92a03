// The host over the staged plug-in, its editor server and the main editor, with the simulated instrument on
// the loopback: the editor hears the instrument, asks for a synchronisation, comes online once it has run,
// and a damaged editor file changes nothing.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <initializer_list>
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
#include "r7q/R7QQObject.h"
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
        if (box.text().startsWith(QStringLiteral("Save changes to ")))
            return saveChangesAnswer;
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
    QString getSaveFileName(const QString&, const QString&, const QString&, QString* selected,
                            QFileDialog::Options) override
    {
        if (selected)
            *selected = QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.T5E)");
        return savePath;
    }
    std::vector<QString> texts;
    int transferAnswer = QMessageBox::No;
    int saveChangesAnswer = QMessageBox::Cancel;
    // The save dialog's answer (empty: cancelled).
    QString savePath;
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
    // Waits for the editor's window and for the start's synchronisation to end (online, its dialog closed),
    // then answers the product's memory API: what a test does after it comes after the start.
    R7QIMemAPI* startedEditor()
    {
        R7QIMemAPI* api = nullptr;
        [&]
        {
            ASSERT_TRUE(StandaloneTest::waitFor([&] { return shownMainEditorWindow() != nullptr; }));
            ASSERT_TRUE(StandaloneTest::waitFor(
                [&] { return StandaloneTest::startSynchronisationEnded((*host)->mainWindow()); }, 60000))
                << "online " << online() << shownWindows();
            api = productMemoryApi();
            ASSERT_NE(api, nullptr);
        }();
        return api;
    }
    // The synchronisation manager set to bring these settings from the instrument, as the data sync dialog
    // sets it; null (a failure recorded) without one.
    static CAutoSyncManager* syncFromInstrument(R7QIMemAPI* api,
                                                std::initializer_list<CSyncManager::SettingIndex> settings)
    {
        CAutoSyncManager* sync = api->MAPI_getAutoSyncManager();
        EXPECT_NE(sync, nullptr);
        if (sync)
            for (const CSyncManager::SettingIndex index : settings)
            {
                sync->syncSettings[index].enabled = true;
                sync->syncSettings[index].direction = R7QEditorMidi::kSyncFromInstrument;
            }
        return sync;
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
    CAutoSyncManager* sync = syncFromInstrument(
        api, {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent, CSyncManager::kSettingVoices});
    ASSERT_NE(sync, nullptr);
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
    // The start's synchronisation ends first: the file comes after the start.
    ASSERT_NE(startedEditor(), nullptr);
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

// The window's title as the window system shows it (the "[*]" of the title set is then "*" or nothing).
QString shownTitle(const QWidget* window)
{
    return window && window->windowHandle() ? window->windowHandle()->title() : QString();
}

// Whether a close now would ask "Save changes?": the question is recorded, answered Cancel, and nothing
// changes.
bool closeWouldAsk(R7QQObject& editor, RecordingSeam& seam)
{
    const std::size_t before = seam.texts.size();
    (void)editor.closeConfirm();
    bool asked = false;
    for (std::size_t i = before; i < seam.texts.size(); ++i)
        asked = asked || seam.texts[i].startsWith(QStringLiteral("Save changes to "));
    seam.texts.resize(before);
    return asked;
}

// The title marks unsaved edits with "*" by the document's name, exactly when closing would ask whether to
// save them: not at the start, after an edit, not after Save As, after a look at another part only as far as
// the close's question counts it, again after an edit, and not after Save.
TEST_F(StandaloneRealPlugin, TheTitleMarksUnsavedEditsExactlyWhenClosingWouldAskToSaveThem)
{
    R7QIMemAPI* api = startedEditor();
    ASSERT_NE(api, nullptr);
    R7QQObject* editor = api->editorObject();
    QWidget* window = (*host)->mainWindow();
    const QString editorTitle = QStringLiteral(" - Tarnlow A / Tarnlow B Editor");
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("look.t5e"));
    // Part 1's volume (kMultiPartParam8 50, kVolume 12) and the part looked at (kPartSoloParam8 16,
    // kCurrentSelectPart 1).
    const auto edit = [&](int volume)
    { return api->MAPI_setIndParam(50, 12, 0, volume, 0xFFFFFFFFu, IMemAPI::ePostUpdate) == 0; };
    const auto titleIs = [&](const QString& title)
    { return StandaloneTest::waitFor([&] { return shownTitle(window) == title; }, 5000); };

    EXPECT_TRUE(titleIs(QStringLiteral("Untitled 1") + editorTitle)) << shownTitle(window).toStdString();
    EXPECT_FALSE(closeWouldAsk(*editor, seam));

    ASSERT_TRUE(edit(41));
    EXPECT_TRUE(titleIs(QStringLiteral("Untitled 1*") + editorTitle)) << shownTitle(window).toStdString();
    EXPECT_TRUE(closeWouldAsk(*editor, seam));

    seam.savePath = file;
    ASSERT_EQ(editor->DSL_saveAs(nullptr, 0), 0) << testing::PrintToString(seam.texts);
    EXPECT_TRUE(titleIs(QStringLiteral("look.t5e") + editorTitle)) << shownTitle(window).toStdString();
    EXPECT_FALSE(closeWouldAsk(*editor, seam));

    // A look at another part: marked if, and only if, the close asks about it.
    ASSERT_EQ(api->MAPI_setIndParam(16, 1, 0, 3, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
    QCoreApplication::processEvents();
    const bool lookAsks = closeWouldAsk(*editor, seam);
    RecordProperty("a_look_asks_to_save", lookAsks ? 1 : 0);
    EXPECT_TRUE(
        titleIs(QStringLiteral("look.t5e") + (lookAsks ? QStringLiteral("*") : QString()) + editorTitle))
        << shownTitle(window).toStdString() << ", the close would " << (lookAsks ? "" : "not ") << "ask";

    ASSERT_TRUE(edit(52));
    EXPECT_TRUE(titleIs(QStringLiteral("look.t5e*") + editorTitle)) << shownTitle(window).toStdString();
    EXPECT_TRUE(closeWouldAsk(*editor, seam));
    const QByteArray before = [&]
    {
        QFile saved(file);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    }();
    ASSERT_EQ(editor->DSL_save(nullptr, 0), 0) << testing::PrintToString(seam.texts);
    EXPECT_TRUE(titleIs(QStringLiteral("look.t5e") + editorTitle)) << shownTitle(window).toStdString();
    EXPECT_FALSE(closeWouldAsk(*editor, seam));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_NE(saved.readAll(), before) << "Save did not write the document's own file";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("look.t5e")});
}

// A file handed to the program (its command line, the desktop) opens in either case of its extension, and
// the title names it as it is named; any other file is refused in words, in a box and on standard error, and
// the open document stays.
TEST_F(StandaloneRealPlugin, AFileHandedToTheProgramOpensInEitherCaseOrIsRefusedInWords)
{
    R7QIMemAPI* api = startedEditor();
    ASSERT_NE(api, nullptr);
    QWidget* window = (*host)->mainWindow();
    QTemporaryDir folder;
    QByteArray document;
    ASSERT_TRUE(api->getR7QEditorFileData(document));
    const QString song = folder.filePath(QStringLiteral("song.t5e"));
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    for (const QString& path : {song, notes})
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(document), document.size());
    }

    testing::internal::CaptureStderr();
    EXPECT_TRUE((*host)->applicationFileOpen(notes.toStdU16String()));
    const bool refused = StandaloneTest::waitFor([&] { return !seam.texts.empty(); });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(refused) << "no word about " << notes.toStdString();
    const QString sentence = QStringLiteral("\"%1\" was not opened: its name ends neither in .T5E (an editor "
                                            "file) nor in .T5A (an all-data file).")
                                 .arg(notes);
    EXPECT_EQ(seam.texts,
              std::vector<QString>{sentence + QStringLiteral("\n\nThe open document is unchanged.")});
    EXPECT_NE(said.find("!!! " + sentence.toStdString() + "\n"), std::string::npos) << said;
    EXPECT_EQ(api->editorObject()->DSL_documentName(), QStringLiteral("Untitled 1"));
    EXPECT_EQ(shownTitle(window), QStringLiteral("Untitled 1 - Tarnlow A / Tarnlow B Editor"));

    // Should the start's synchronisation have left the document changed, the question before another
    // document comes is answered No.
    seam.saveChangesAnswer = QMessageBox::No;
    EXPECT_TRUE((*host)->applicationFileOpen(song.toStdU16String()));
    EXPECT_TRUE(StandaloneTest::waitFor(
        [&] { return shownTitle(window) == QStringLiteral("song.t5e - Tarnlow A / Tarnlow B Editor"); }))
        << shownTitle(window).toStdString() << testing::PrintToString(seam.texts);
    EXPECT_EQ(api->editorObject()->DSL_documentName(), song);
}

// A close asked for while a synchronisation holds the link (one started as a Data Sync starts it, without the
// start's dialog) is answered at once in words: No leaves the window and the synchronisation running, Yes
// stops it (ended below 100 %) and closes.
TEST_F(StandaloneRealPlugin, ACloseWhileASyncRunsAsksAtOnceAndStopsItOnlyWhenToldTo)
{
    R7QIMemAPI* api = startedEditor();
    ASSERT_NE(api, nullptr);
    // The instrument's voices too: the synchronisation runs for seconds.
    CAutoSyncManager* sync = syncFromInstrument(
        api, {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent, CSyncManager::kSettingVoices});
    ASSERT_NE(sync, nullptr);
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
    R7QIMemAPI* api = startedEditor();
    ASSERT_NE(api, nullptr);
    CAutoSyncManager* sync =
        syncFromInstrument(api, {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent});
    ASSERT_NE(sync, nullptr);
    std::vector<int> stops;
    QObject watcher;
    QObject::connect(sync, &CSyncManager::syncAbort, &watcher,
                     [&](int percent) { stops.push_back(percent); });
    ASSERT_TRUE(sync->start());
    ASSERT_FALSE(api->isSyncReady());
    QWidget* window = (*host)->mainWindow();
    seam.texts.clear();
    seam.transferAnswer = RecordingSeam::kLeftOpen;
    // What the synchronisation brought from the instrument may be asked about as any edit is; not kept.
    seam.saveChangesAnswer = QMessageBox::No;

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
