// Whether the document has unsaved changes, asked of the standalone program over the staged plug-in with the
// simulated instrument: after every road by which the editor changes what Save writes (those the server's
// watch follows for a plug-in's host) the title carries "*", a close asks whether to save, and the host is
// marked (told that the state changed, or a parameter of its own edited); after a look nothing of it. One
// program for the table; before each row the document is saved to its file and the editor taken offline.
#include <QApplication>
#include <QGenericArgument>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StandaloneTestSupport.h"
#include "StateRoads.h"
#include "devicelink/AutoSyncManager.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "siminstrument/SimInstrument.h"
#include "testhost/HostObjects.h"
#include "utilities/AutoAdjustMessageBox.h"

namespace modified_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using StandaloneTest::HostHandle;
using StandaloneTest::waitFor;

// The plug-in's parameter of the edit flag kVST: what the standalone program asks itself, so no mark of
// the host's own.
constexpr ParamID kEditFlagParameter = 219005000;
// The main editor add-on's window (its class id).
const QUuid kMainEditorClass(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));

// Records the questions instead of showing them, answering Cancel; the save dialog names the test's file.
class QuestionSeam : public NS_Utilities::DialogSeam
{
public:
    int execMessageBox(QMessageBox& box) override
    {
        texts.push_back(box.text());
        return box.text().startsWith(QStringLiteral("Save changes to ")) ? QMessageBox::Cancel
                                                                         : QMessageBox::Ok;
    }
    QString getSaveFileName(const QString&, const QString&, const QString&, QString* selected,
                            QFileDialog::Options) override
    {
        if (selected)
            *selected = QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.T5E)");
        return savePath;
    }
    std::vector<QString> texts;
    QString savePath;
};

// Turns of the GUI thread's loop for the time given, whatever happens.
void turnFor(int milliseconds)
{
    (void)waitFor([] { return false; }, milliseconds);
}

class ModifiedRoads : public testing::Test
{
public:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Platform::MidiLoopback::active());
        StandaloneTest::clearPosition();
        SimInstrument::Settings settings;
        settings.model = 'A';
        settings.heartbeatInterval = std::chrono::milliseconds(200);
        s_instrument = new SimInstrument::Instrument(settings);
        s_seam = new QuestionSeam;
        s_former = NS_Utilities::setDialogSeam(s_seam);
        s_folder = new QTemporaryDir;
        s_seam->savePath = s_folder->filePath(QStringLiteral("Roads.T5E"));
        s_host = new HostHandle(::Platform::Paths::pluginBundle());
        testing::internal::CaptureStderr();
        const bool found = (*s_host)->searchVSTModule();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(found) << (*s_host)->error();
        QWidget* window = (*s_host)->mainWindow();
        ASSERT_TRUE(waitFor([&] { return StandaloneTest::shownMainEditor(window) != nullptr; }));
        ASSERT_TRUE(waitFor([&] { return StandaloneTest::startSynchronisationEnded(window); }, 60000));
        R7QIMemAPI* api = StandaloneTest::productMemoryApi(window);
        ASSERT_NE(api, nullptr);
        // The host's side: a component handler that records what the plug-in tells it.
        s_handler = new TestHost::ComponentHandler(std::make_shared<TestHost::Flavor>());
        ASSERT_EQ((*s_host)->provider()->controller()->setComponentHandler(s_handler), kResultOk);
        // A saved document, as a person has one open.
        ASSERT_EQ(api->editorObject()->DSL_saveAs(nullptr, 0), 0);
    }
    static void TearDownTestSuite()
    {
        if (s_host)
        {
            (*s_host)->provider()->controller()->setComponentHandler(nullptr);
            std::unique_ptr<HostHandle> host(s_host);
            StandaloneTest::endHost(host);
        }
        s_host = nullptr;
        if (s_handler)
            s_handler->release();
        s_handler = nullptr;
        NS_Utilities::setDialogSeam(s_former);
        delete s_seam;
        s_seam = nullptr;
        delete s_folder;
        s_folder = nullptr;
        delete s_instrument;
        s_instrument = nullptr;
        StandaloneTest::clearPosition();
    }
    void SetUp() override
    {
        ASSERT_NE(s_host, nullptr);
        window = (*s_host)->mainWindow();
        api = StandaloneTest::productMemoryApi(window);
        ASSERT_NE(api, nullptr);
        editor = api->editorObject();
        QWidget* found = nullptr;
        api->MAPI_cs()->CS_isEditorOpened(kMainEditorClass, 1, &found);
        ASSERT_NE(found, nullptr);
        mainEditor = found;
        // Heard but offline, unless a row needs the instrument's panel.
        set(EditorAddresses::kEditorState, EditorAddresses::kOnline, 0, 1);
        ASSERT_NO_FATAL_FAILURE(saved());
    }

    // The document saved to its file, and whatever the host heard until then forgotten.
    void saved()
    {
        ASSERT_TRUE(waitFor([&] { return api->isSyncReady() && !api->isBusy(); }));
        ASSERT_EQ(editor->DSL_save(nullptr, 0), 0);
        turnFor(400);
        ASSERT_FALSE(editor->documentModified()) << "the document is still marked after Save";
        s_handler->clear();
    }
    // The host's mark: told that the state changed, or a parameter of its own edited.
    bool hostMarked() const
    {
        for (const TestHost::ComponentHandler::Call& call : s_handler->calls())
            if ((call.kind == "dirty" && call.flags != 0) ||
                (call.kind == "perform" && call.id != kEditFlagParameter))
                return true;
        return false;
    }
    bool titleMarked() const
    {
        const QString title = window->windowHandle() ? window->windowHandle()->title() : QString();
        return title.contains(QLatin1Char('*'));
    }
    // Whether a close now asks "Save changes?" (answered Cancel: nothing changes).
    bool closeAsks()
    {
        const std::size_t before = s_seam->texts.size();
        (void)editor->closeConfirm();
        bool asked = false;
        for (std::size_t i = before; i < s_seam->texts.size(); ++i)
            asked = asked || s_seam->texts[i].startsWith(QStringLiteral("Save changes to "));
        s_seam->texts.resize(before);
        return asked;
    }

    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value)
    {
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate),
                  0);
    }
    void invoke(const char* slot, QGenericArgument a = {}, QGenericArgument b = {}, QGenericArgument c = {})
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(mainEditor, slot, Qt::DirectConnection, a, b, c)) << slot;
    }
    QWidget* visibleChild(const char* className) const
    {
        return StateRoads::visibleChild(mainEditor, className);
    }
    // The voice library opened on the part selected and the voice one place on tried there (the cursor moved
    // down in its list).
    void tryNextVoice()
    {
        invoke("voiceLibrary");
        invoke("screenShift", Q_ARG(bool, true), Q_ARG(int, 0));
        QWidget* list = nullptr;
        ASSERT_TRUE(waitFor(
            [&]
            {
                list = visibleChild("CLibraryList");
                return list != nullptr;
            }));
        list->setFocus(Qt::OtherFocusReason);
        const int part = get(EditorAddresses::kEditorState, 9, 0);
        const int program = get(48, 3, static_cast<short>(part));
        StateRoads::cursorDown(list);
        ASSERT_TRUE(waitFor([&] { return get(48, 3, static_cast<short>(part)) != program; }))
            << "no voice was tried";
    }
    // The library's OK ("decideClose") or CANCEL ("cancelClose").
    bool endLibrary(const char* slot)
    {
        return StateRoads::endLibrary(mainEditor, slot, [](auto closed) { return waitFor(closed); });
    }

    // A synchronisation from the instrument of its global settings and current mixing, as the data sync
    // dialog starts it, until it has ended.
    void syncFromTheInstrument()
    {
        CAutoSyncManager* sync = api->MAPI_getAutoSyncManager();
        ASSERT_NE(sync, nullptr);
        for (int index = 0; index < CSyncManager::kSettingCount; ++index)
            sync->syncSettings[index].enabled = false;
        for (const CSyncManager::SettingIndex index :
             {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent})
        {
            sync->syncSettings[index].enabled = true;
            sync->syncSettings[index].direction = R7QEditorMidi::kSyncFromInstrument;
        }
        ASSERT_TRUE(sync->start());
        ASSERT_TRUE(waitFor(
            [&]
            {
                return get(EditorAddresses::kEditorState, EditorAddresses::kOnline, 0) == 2 &&
                       api->isSyncReady() && !api->isBusy();
            },
            60000));
    }

    static SimInstrument::Instrument* s_instrument;
    static QuestionSeam* s_seam;
    static NS_Utilities::DialogSeam* s_former;
    static QTemporaryDir* s_folder;
    static HostHandle* s_host;
    static TestHost::ComponentHandler* s_handler;
    QWidget* window = nullptr;
    QWidget* mainEditor = nullptr;
    R7QIMemAPI* api = nullptr;
    R7QQObject* editor = nullptr;
};

SimInstrument::Instrument* ModifiedRoads::s_instrument = nullptr;
QuestionSeam* ModifiedRoads::s_seam = nullptr;
NS_Utilities::DialogSeam* ModifiedRoads::s_former = nullptr;
QTemporaryDir* ModifiedRoads::s_folder = nullptr;
HostHandle* ModifiedRoads::s_host = nullptr;
TestHost::ComponentHandler* ModifiedRoads::s_handler = nullptr;

struct Road
{
    const char* name;
    std::function<void(ModifiedRoads&)> run;
    bool changesWhatSaveWrites;
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

class ModifiedTable : public ModifiedRoads, public testing::WithParamInterface<Road>
{
};

TEST_P(ModifiedTable, TheTitleTheCloseQuestionAndTheHostsMarkGiveOneAnswer)
{
    GetParam().run(*this);
    if (GetParam().changesWhatSaveWrites)
        EXPECT_TRUE(waitFor([&] { return editor->documentModified() || hostMarked(); }, 10000));
    // Long enough for the other answer, or a mark of a look, to come.
    turnFor(600);
    const bool modified = editor->documentModified();
    EXPECT_EQ(modified, GetParam().changesWhatSaveWrites) << "the document's own answer";
    EXPECT_EQ(hostMarked(), modified) << "the host's mark and the document disagree";
    EXPECT_EQ(titleMarked(), modified) << "the title and the document disagree";
    EXPECT_EQ(closeAsks(), modified) << "the close question and the document disagree";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ModifiedTable,
    testing::Values(
        Road{"AVoiceValueThatIsNoHostParameter",
             [](ModifiedRoads& r) { r.set(67, 3, 0, r.get(67, 3, 0) == 0 ? 1 : 0); }, true},
        Road{"APartVolumeThatIsAHostParameter",
             [](ModifiedRoads& r) { r.set(50, 12, 0, r.get(50, 12, 0) == 41 ? 52 : 41); }, true},
        Road{"AnImportIntoAUserBank", [](ModifiedRoads& r) { StateRoads::importIntoAUserBank(r.api); }, true},
        Road{"ALibraryPaste", [](ModifiedRoads& r) { StateRoads::libraryPaste(r.api); }, true},
        Road{"ADropOfAWholeBank", [](ModifiedRoads& r) { StateRoads::dropOfAWholeBank(r.api); }, true},
        Road{"ADragMoveWithinABank",
             [](ModifiedRoads& r) { StateRoads::dragMoveWithinABank(r.api, [&] { r.saved(); }); }, true},
        Road{"AFavouriteFlagFromTheEditor",
             [](ModifiedRoads& r) { StateRoads::favouriteFlagFromTheEditor(r.api); }, true},
        Road{"AFavouriteFlagFromTheInstrument",
             [](ModifiedRoads& r)
             {
                 StateRoads::favouriteFlagFromTheInstrument(
                     r.api, *ModifiedRoads::s_instrument,
                     [&] {
                         return waitFor([&] { return r.editor->documentModified() || r.hostMarked(); },
                                        10000);
                     });
             },
             true},
        // The library's rename: the voice on the part under its new name, stored in its place.
        Road{"ARenameInAUserBank",
             [](ModifiedRoads& r)
             {
                 unsigned int msb = 0;
                 unsigned int lsb = 0;
                 ASSERT_EQ(r.api->MAPI_getVoiceMSBLSBFromBank(VoiceBank::kNormalUser3, &msb, &lsb), 0);
                 ASSERT_EQ(r.api->MAPI_voiceChange(0, msb, lsb, 2, true, false), 0);
                 r.saved();
                 ASSERT_EQ(r.api->MAPI_setStringParam(61, 1, 0, QStringLiteral("Lib Two")), 0);
                 ASSERT_EQ(r.api->MAPI_storeMixVoice(0, VoiceBank::kNormalUser3, 2), 0);
             },
             true},
        Road{"AGlobalValueKeptAfterAVoiceCompare",
             [](ModifiedRoads& r) { StateRoads::globalValueKeptAfterAVoiceCompare(r.api, [] {}); }, true},
        // The preferences live in the program's settings, not in the editor's file.
        Road{"ASetupPreference", [](ModifiedRoads& r) { StateRoads::setupPreference(r.api); }, false},
        // The instrument's own values over one the editor changed offline and saved.
        Road{"ADataSyncThatBringsTheInstrumentsOwn",
             [](ModifiedRoads& r)
             {
                 r.set(67, 3, 0, r.get(67, 3, 0) == 0 ? 1 : 0);
                 r.saved();
                 r.syncFromTheInstrument();
             },
             true},
        Road{"AClickOnAnotherPart",
             [](ModifiedRoads& r)
             {
                 const int part = r.get(16, 1, 0) == 2 ? 3 : 2;
                 r.invoke("selectMultiPart", Q_ARG(int, part), Q_ARG(bool, false), Q_ARG(bool, false));
                 ASSERT_EQ(r.get(16, 1, 0), part);
             },
             false},
        Road{"APageChange",
             [](ModifiedRoads& r)
             {
                 r.invoke("selectADzNetTab", Q_ARG(bool, false));
                 r.invoke("selectPartTab", Q_ARG(bool, false));
             },
             false},
        Road{"AVoiceTriedInTheLibraryAndCancelled",
             [](ModifiedRoads& r)
             {
                 r.tryNextVoice();
                 turnFor(600);
                 ASSERT_TRUE(r.endLibrary("cancelClose"));
             },
             false},
        Road{"AVoiceTriedInTheLibraryAndKept",
             [](ModifiedRoads& r)
             {
                 r.tryNextVoice();
                 ASSERT_TRUE(r.endLibrary("decideClose"));
             },
             true}),
    [](const testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace modified_test
