// The file commands add-on: its four entry records, the delayed commands run on a document double over a
// product memory API double (the memory-API lock, the working folder kept in preference 537, the settings
// written, the load error box) and the staged library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLibrary>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AddOnTestSupport.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QIMemAPI.h"
#include "saveloadaddon/SaveLoadAddOn.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/DocuSaveLoad.h"

namespace SaveLoadAddOnTest
{

// The editor's document as the commands see it: each command is logged with the memory-API lock depth and
// the working folder it found; a load or save "chooses" a file in chosenFolder, as the file dialog would.
class Document final : public QObject, public NS_Utilities::TDocuSaveLoad
{
public:
    QString DSL_moduleName() const override { return QStringLiteral("Test"); }
    int DSL_newSession() override { return record("new", nullptr, newResult); }
    int DSL_save(QWidget* parent, int) override { return record("save", parent, 0); }
    int DSL_load(QWidget* parent, int) override { return record("load", parent, loadResult); }
    int DSL_saveAs(QWidget* parent, int) override { return record("saveAs", parent, 0); }
    int DSL_saveViaStream(QDataStream&, int) override { return 0; }
    int DSL_loadViaStream(QDataStream&, int) override { return 0; }
    void DSL_eraseCurrentDocument(int) override {}
    void DSL_updateDocumentStatus(QString&) override {}
    const char* DSL_hostAppName() const override { return "Test"; }

    int record(const char* what, QWidget* parent, int result)
    {
        calls.emplace_back(what);
        parents.push_back(parent);
        foldersSeen.push_back(workingDirectory);
        locksSeen.push_back(*lockDepth);
        comingSeen.push_back(window ? window->property(NS_Utilities::kDialogComingProperty).toInt() : -1);
        if (!chosenFolder.isEmpty())
            DSL_setWorkingDirectry(chosenFolder + QStringLiteral("/chosen.T5E"));
        return result;
    }

    const int* lockDepth = nullptr;
    // The window whose count of commands on their way to a dialog is recorded with each call.
    const QWidget* window = nullptr;
    QString chosenFolder;
    int loadResult = 0;
    int newResult = 0;
    std::vector<std::string> calls;
    std::vector<QWidget*> parents;
    QStringList foldersSeen;
    std::vector<int> locksSeen;
    std::vector<int> comingSeen;
};

// Preferences in a map; writing them to the settings store records the store and the working folder then.
class Prefs final : public IPrefsQuery
{
public:
    QVariant getProperty(int key) const override { return values.value(key); }
    QUuid getGUID(bool) const override { return {}; }
    int setProperty(int key, const QVariant& value) override
    {
        values[key] = value;
        return 0;
    }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream&) override { return 0; }
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings& settings) override
    {
        writes.push_back(settings.applicationName() + QLatin1Char('|') + values.value(537).toString());
        userScope = settings.scope() == QSettings::UserScope;
        return 0;
    }
    int setClient(bool) override { return 0; }

    QMap<int, QVariant> values;
    QStringList writes;
    bool userScope = false;
};

// Client services: a main widget inside a host window, and the reopening of the saved windows counted.
class Services final : public IClientServices
{
public:
    int CS_mainWidget(QWidget** widget) override
    {
        if (!widget || !main)
            return kFail;
        *widget = main;
        return 0;
    }
    int CS_modulePath(IUnknown*, QString&) override { return kFail; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return kFail; }
    int CS_isEditorOpened(const QUuid&, int, QWidget**) override { return kFail; }
    int CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return kFail; }
    int CS_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return kFail; }
    int CS_closeEditor(QWidget*) override { return kFail; }
    int CS_reopenDefaultEditors(bool load) override
    {
        reopens.push_back(load);
        return 0;
    }
    int CS_menuObject(const QString&, QMenu**) override { return kFail; }
    int CS_menuObjectFromID(int, QMenu**) override { return kFail; }
    int CS_activeWindow(QWidget**) override { return kFail; }
    int CS_updatePortInformation() override { return kFail; }
    int CS_closeParent() override { return kFail; }
    int CS_showHelp(const QString&) override { return kFail; }
    int CS_saveViaStream(QDataStream&) override { return kFail; }
    int CS_loadViaStream(QDataStream&) override { return kFail; }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }

    static constexpr int kFail = static_cast<int>(0x80000008u);
    QWidget* main = nullptr;
    std::vector<bool> reopens;
};

// The product memory API of these tests, over the add-ons' recording one (which logs "cancelCompare" and
// "cancelLibrary"): the document, preferences and services it hands out, the lock depth, and the sync dialog
// calls logged as "preventOpenSyncDialog <0|1>" and "openSyncDialog".
class MemAPI final : public AddOnTesting::RecordingMemAPI
{
public:
    QObject* MAPI_qself() const override { return document; }
    int MAPI_lock(bool lock) const override
    {
        depth += lock ? 1 : -1;
        return 0;
    }
    IPrefsQuery* MAPI_prefs() const override { return prefs; }
    IClientServices* MAPI_cs() const override { return services; }
    int MAPI_preventOpenSyncDialog(bool prevent) override
    {
        log(prevent ? "preventOpenSyncDialog 1" : "preventOpenSyncDialog 0");
        return 0;
    }
    int MAPI_openSyncDialog(bool, bool, bool) override
    {
        log("openSyncDialog");
        return syncResult;
    }
    VSTHostType::HostType MAPI_getVSTHostType() const override { return hostType; }

    QObject* document = nullptr;
    IPrefsQuery* prefs = nullptr;
    IClientServices* services = nullptr;
    VSTHostType::HostType hostType = VSTHostType::kStandaloneHost;
    int syncResult = 0;
    mutable int depth = 0;
};

// A seam that records the message boxes instead of showing them.
class BoxSeam final : public NS_Utilities::DialogSeam
{
public:
    BoxSeam() : m_former(NS_Utilities::setDialogSeam(this)) {}
    ~BoxSeam() override { NS_Utilities::setDialogSeam(m_former); }
    int execMessageBox(QMessageBox& box) override
    {
        texts << box.text();
        titles << box.windowTitle();
        icons.push_back(box.icon());
        buttons.push_back(box.standardButtons());
        parents.push_back(box.parentWidget());
        return QMessageBox::Ok;
    }

    QStringList texts;
    QStringList titles;
    std::vector<QMessageBox::Icon> icons;
    std::vector<QMessageBox::StandardButtons> buttons;
    std::vector<QWidget*> parents;

private:
    NS_Utilities::DialogSeam* m_former;
};

// The editor as the add-on meets it: a host window holding the component's main widget, the document, the
// preferences with a working folder, and the add-on initialised with all of it.
class SaveLoadCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_start.isValid());
        ASSERT_TRUE(m_chosen.isValid());
        api = new MemAPI;
        main = new QWidget(&hostWindow);
        services.main = main;
        api->document = &document;
        api->prefs = &prefs;
        api->services = &services;
        document.lockDepth = &api->depth;
        document.window = &hostWindow;
        prefs.values[537] = startFolder() + QLatin1Char('/');
        addOn = new SaveLoadAddOn;
        addOn->GP_initialize(api, &services);
    }
    void TearDown() override
    {
        addOn->Release();
        api->Release();
    }

    QString startFolder() const { return QDir(m_start.path()).canonicalPath(); }
    QString chosenFolder() const { return QDir(m_chosen.path()).canonicalPath(); }

    // Runs the event loop until the document was called and the helper has gone (at most ten seconds).
    void runCommand(std::size_t calls = 1)
    {
        QElapsedTimer timer;
        timer.start();
        while (document.calls.size() < calls && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int i = 0; i < 3; ++i)
        {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Runs the event loop for three times the commands' delay: what is not started by then never is.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3 * SaveLoadHelper::kDelayMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_start;
    QTemporaryDir m_chosen;
    QWidget hostWindow;
    QWidget* main = nullptr;
    Document document;
    Prefs prefs;
    Services services;
    MemAPI* api = nullptr;
    SaveLoadAddOn* addOn = nullptr;
};

struct RecordCase
{
    int entry;
    const char* menuPath;
    const char* shortcutStandalone;
    const char* shortcutInHost;
    int order;
};

TEST_F(SaveLoadCommands, TheFourRecordsCarryClassIdTitleGroupFlagsAndTheirShortcuts)
{
    const RecordCase cases[] = {
        {1, "&File[/]&New", "Ctrl+N", "Ctrl+N", 100},
        {2, "&File[/]&Open...", "Ctrl+O", "Ctrl+O", 200},
        {3, "&File[/]&Save", "Ctrl+S", "", 300},
        {4, "&File[/]Save &As...", "", "", 400},
    };
    const QUuid classId = QUuid::fromRfc4122(QByteArray::fromHex("8B1E2D9DF8FB344B8E98DB7F619DFAEF"));
    int status = -1;
    EXPECT_EQ(addOn->GP_editorCount(&status), 4);
    EXPECT_EQ(status, 0);
    for (const VSTHostType::HostType host :
         {VSTHostType::kStandaloneHost, VSTHostType::kDAWHost, VSTHostType::kOtherHost})
    {
        api->hostType = host;
        for (const RecordCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "entry " << c.entry << " host " << host);
            status = -1;
            TGP_Information* info = addOn->GP_inforamtion(c.entry, &status);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(info->classId, classId);
            ASSERT_NE(info->title, nullptr);
            EXPECT_EQ(*info->title, QStringLiteral("SaveLoad Actions"));
            ASSERT_NE(info->menuPath, nullptr);
            EXPECT_EQ(*info->menuPath, QString::fromLatin1(c.menuPath));
            EXPECT_EQ(info->menuGroup, 100);
            EXPECT_EQ(info->menuOrder, c.order);
            EXPECT_EQ(info->flags, 0x0011);
            const char* expected =
                host == VSTHostType::kStandaloneHost ? c.shortcutStandalone : c.shortcutInHost;
            if (*expected)
            {
                ASSERT_NE(info->shortcut, nullptr);
                EXPECT_EQ(*info->shortcut, QKeySequence(QString::fromLatin1(expected)));
            }
            else
            {
                EXPECT_EQ(info->shortcut, nullptr);
            }
            EXPECT_EQ(info->pluginOverride, nullptr);
            EXPECT_EQ(info->createId, 0);
            EXPECT_EQ(addOn->GP_releaseInformation(info), 0);
        }
    }
    for (const int entry : {0, 5, -1})
    {
        status = 0;
        EXPECT_EQ(addOn->GP_inforamtion(entry, &status), nullptr);
        EXPECT_EQ(status, static_cast<int>(0x80000008u));
    }
    EXPECT_EQ(addOn->GP_releaseInformation(nullptr), static_cast<int>(0x80000008u));
}

TEST(SaveLoadAddOnObject, SaveHasNoShortcutWithAMemoryAPIThatIsNotTheProducts)
{
    auto* addOn = new SaveLoadAddOn;
    addOn->GP_initialize(nullptr, nullptr);
    TGP_Information* info = addOn->GP_inforamtion(3, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->shortcut, nullptr);
    addOn->GP_releaseInformation(info);
    EXPECT_EQ(addOn->Release(), 0u);
}

TEST(SaveLoadAddOnObject, AnswersItsInterfacesAndCountsReferences)
{
    auto* addOn = new SaveLoadAddOn;
    void* out = nullptr;
    EXPECT_EQ(addOn->QueryInterface(IID_IUnknown, &out), 0);
    EXPECT_EQ(out, static_cast<IUnknown*>(addOn));
    EXPECT_EQ(addOn->QueryInterface(IID_IGenericEditorPluginInterface, &out), 0);
    EXPECT_EQ(out, static_cast<IUnknown*>(addOn));
    out = addOn;
    EXPECT_EQ(addOn->QueryInterface(IID_IMemAPI, &out), static_cast<HRESULT>(0x80000004u));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(addOn->AddRef(), 4u);
    EXPECT_EQ(addOn->Release(), 3u);
    EXPECT_EQ(addOn->Release(), 2u);
    EXPECT_EQ(addOn->Release(), 1u);
    EXPECT_EQ(addOn->GP_selectSubId(nullptr, 1), static_cast<int>(0x80000001u));
    EXPECT_EQ(addOn->GP_queryInterface(QUuid()), nullptr);
    int status = 0;
    EXPECT_EQ(addOn->GP_extension(nullptr, &status), nullptr);
    EXPECT_EQ(status, static_cast<int>(0x80000008u));
    EXPECT_EQ(addOn->Release(), 0u);
}

struct CommandCase
{
    int entry;
    const char* call;
};

// Every command: null widget and status 0, the lock held until the command runs 50 ms later and free while it
// runs, compare and library cancelled first, the dialogs parented to the main widget's parent, the working
// folder taken from preference 537 and the one the user chose stored back, the settings written.
TEST_F(SaveLoadCommands, EachCommandRunsLaterOnTheDocumentAndKeepsTheFolderTheUserChose)
{
    const CommandCase cases[] = {{1, "new"}, {2, "load"}, {3, "save"}, {4, "saveAs"}};
    for (const CommandCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        document.calls.clear();
        document.parents.clear();
        document.foldersSeen.clear();
        document.locksSeen.clear();
        api->clearLog();
        prefs.writes.clear();
        prefs.values[537] = startFolder() + QLatin1Char('/');
        document.chosenFolder = chosenFolder();

        int status = -1;
        EXPECT_EQ(addOn->GP_create(c.entry, &status), nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(api->depth, 1);
        EXPECT_TRUE(document.calls.empty());
        runCommand();

        ASSERT_EQ(document.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(document.locksSeen, std::vector<int>{0});
        EXPECT_EQ(api->depth, 0);
        const std::vector<std::string> events = api->events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[0], "cancelCompare");
        EXPECT_EQ(events[1], "cancelLibrary");
        EXPECT_EQ(document.foldersSeen, QStringList{startFolder() + QLatin1Char('/')});
        if (c.entry != 1)
        {
            EXPECT_EQ(document.parents, std::vector<QWidget*>{&hostWindow});
        }
        const QString kept = chosenFolder() + QLatin1Char('/');
        EXPECT_EQ(prefs.values.value(537).toString(), kept);
        EXPECT_EQ(prefs.writes, QStringList{QStringLiteral("TarnlowEditor|") + kept});
        EXPECT_TRUE(prefs.userScope);
    }
}

TEST_F(SaveLoadCommands, TwoQuickTriggersRunTwoCommandsInTurn)
{
    addOn->GP_create(3, nullptr);
    addOn->GP_create(4, nullptr);
    EXPECT_EQ(api->depth, 2);
    runCommand(2);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"save", "saveAs"}));
    EXPECT_EQ(api->depth, 0);
}

// From the trigger until the command has run (its dialogs shown and gone), each command counts on the
// window as on its way to a dialog, so that the keys typed after the trigger are the dialog's; the count is
// back once it has run, also for a helper that goes before its command.
TEST_F(SaveLoadCommands, EachCommandCountsOnTheWindowAsOnItsWayToADialogUntilItHasRun)
{
    const auto coming = [&] { return hostWindow.property(NS_Utilities::kDialogComingProperty).toInt(); };
    for (int entry = SaveLoadAddOn::kNew; entry <= SaveLoadAddOn::kSaveAs; ++entry)
    {
        SCOPED_TRACE(entry);
        document.calls.clear();
        document.comingSeen.clear();
        (void)addOn->GP_create(entry, nullptr);
        EXPECT_EQ(coming(), 1);
        runCommand();
        EXPECT_EQ(document.comingSeen, std::vector<int>{1});
        EXPECT_EQ(coming(), 0);
    }
    (void)addOn->GP_create(SaveLoadAddOn::kSave, nullptr);
    (void)addOn->GP_create(SaveLoadAddOn::kSaveAs, nullptr);
    EXPECT_EQ(coming(), 2);
    auto* early = new SaveLoadHelper(api, &hostWindow, SaveLoadAddOn::kSave);
    EXPECT_EQ(coming(), 3);
    delete early;
    EXPECT_EQ(coming(), 2);
    document.calls.clear();
    document.comingSeen.clear();
    runCommand(2);
    EXPECT_EQ(document.comingSeen, (std::vector<int>{2, 1}));
    EXPECT_EQ(coming(), 0);
}

struct LoadCase
{
    const char* name;
    int loadResult;
    int syncResult;
    const char* message; // null: no box
};

class LoadResults : public SaveLoadCommands, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(LoadResults, OnlyAFailedSyncAfterALoadShowsTheBoxAndTheWindowsAreAlwaysRestored)
{
    const LoadCase& c = GetParam();
    BoxSeam seam;
    document.loadResult = c.loadResult;
    api->syncResult = c.syncResult;
    addOn->GP_create(2, nullptr);
    runCommand();

    ASSERT_EQ(document.calls, std::vector<std::string>{"load"});
    EXPECT_EQ(services.reopens, std::vector<bool>{true});
    std::vector<std::string> syncCalls;
    for (const std::string& call : api->events())
        if (call.find("SyncDialog") != std::string::npos)
            syncCalls.push_back(call);
    if (c.loadResult == 0)
    {
        EXPECT_EQ(syncCalls, (std::vector<std::string>{"preventOpenSyncDialog 0", "openSyncDialog"}));
    }
    else
    {
        EXPECT_TRUE(syncCalls.empty());
    }
    if (!c.message)
    {
        EXPECT_TRUE(seam.texts.isEmpty()) << seam.texts.value(0).toStdString();
    }
    else
    {
        ASSERT_EQ(seam.texts.size(), 1);
        EXPECT_EQ(seam.texts[0], QString::fromLatin1(c.message));
        EXPECT_EQ(seam.titles[0], QStringLiteral("Test"));
        EXPECT_EQ(seam.icons[0], QMessageBox::Warning);
        EXPECT_EQ(seam.buttons[0], QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(seam.parents[0], &hostWindow);
    }
    // The folder is kept and the settings written after a failed load as well.
    EXPECT_EQ(prefs.writes.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadResults,
    ::testing::Values(LoadCase{"Loaded", 0, 0, nullptr}, LoadCase{"LoadedSyncBusy", 0, 1, nullptr},
                      LoadCase{
                          "LoadedSyncFailed", 0, static_cast<int>(0x80000008u),
                          "The file was opened, but the editor could not start the synchronisation with the "
                          "instrument.\n\nerror code:0x80000008"},
                      // A refused file is the document's to report (in its own box): no second box.
                      LoadCase{"Failed", static_cast<int>(0x80000008u), 0, nullptr},
                      LoadCase{"FailedSmallCode", 2, 0, nullptr}, LoadCase{"ResultOne", 1, 0, nullptr},
                      LoadCase{"Cancelled", static_cast<int>(0x80000007u), 0, nullptr},
                      LoadCase{"CancelledByUser", 1223, 0, nullptr}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST_F(SaveLoadCommands, WithoutDocumentServicesOrAValidEntryNothingStartsAndNothingIsLocked)
{
    int status = 0;
    EXPECT_EQ(addOn->GP_create(5, &status), nullptr);
    EXPECT_EQ(status, static_cast<int>(0x80000008u));
    EXPECT_EQ(addOn->GP_create(0, &status), nullptr);
    EXPECT_EQ(status, static_cast<int>(0x80000008u));

    auto* withoutServices = new SaveLoadAddOn;
    withoutServices->GP_initialize(api, nullptr);
    EXPECT_EQ(withoutServices->GP_create(1, &status), nullptr);
    EXPECT_EQ(status, static_cast<int>(0x80000008u));
    withoutServices->Release();

    api->document = nullptr;
    EXPECT_EQ(addOn->GP_create(1, &status), nullptr);
    EXPECT_EQ(status, static_cast<int>(0x80000008u));
    EXPECT_EQ(api->depth, 0);
    settle();
    EXPECT_TRUE(document.calls.empty());
}

// A helper that goes before its command starts (the component or the event loop ends first) must hand the
// memory-API lock back: every other thread needing the memory API would wait for ever.
TEST_F(SaveLoadCommands, AHelperDestroyedBeforeItsCommandReleasesTheLock)
{
    auto* helper = new SaveLoadHelper(api, main, SaveLoadAddOn::kSave);
    EXPECT_TRUE(helper->holdsLock());
    EXPECT_EQ(api->depth, 1);
    delete helper;
    EXPECT_EQ(api->depth, 0);
    settle();
    EXPECT_TRUE(document.calls.empty());
}

TEST_F(SaveLoadCommands, AHelperOffTheGuiThreadOrOverAForeignMemoryAPINeitherLocksNorActs)
{
    bool lockedOffThread = true;
    std::thread worker(
        [&]
        {
            SaveLoadHelper helper(api, nullptr, SaveLoadAddOn::kSave);
            lockedOffThread = helper.holdsLock();
        });
    worker.join();
    EXPECT_FALSE(lockedOffThread);

    QPointer<SaveLoadHelper> foreign = new SaveLoadHelper(nullptr, main, SaveLoadAddOn::kSave);
    EXPECT_FALSE(foreign->holdsLock());
    settle();
    EXPECT_TRUE(foreign.isNull());
    EXPECT_EQ(api->depth, 0);
    EXPECT_TRUE(document.calls.empty());
}

// A parent window that goes while the command waits is not used: the dialogs get no parent.
TEST_F(SaveLoadCommands, AParentGoneBeforeTheCommandGivesDialogsWithoutParent)
{
    auto* parent = new QWidget;
    (void)new SaveLoadHelper(api, parent, SaveLoadAddOn::kSaveAs);
    delete parent;
    runCommand();
    EXPECT_EQ(document.parents, std::vector<QWidget*>{nullptr});
}

TEST(SaveLoadAddOnLibrary, ExportsOnlyTheFactory)
{
    QLibrary library(QStringLiteral(FILE_ABOUT_ADDON_STAGE "/libvst_tarnlow_saveload_addon.so"));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto factory = reinterpret_cast<R7QFactoryFunction>(library.resolve(kAddOnFactorySymbol));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(library.resolve("_ZN13SaveLoadAddOn4guidE"), nullptr);
    IGenericEditorPluginInterface* addOn = factory();
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->GP_editorCount(nullptr), 4);
    EXPECT_EQ(addOn->Release(), 0u);
}

// The file dialogs and boxes of the editor's own document, answered in the user's place: the save and open
// dialogs give set paths and record the folder they were opened in; a question is answered No.
class FileSeam final : public NS_Utilities::DialogSeam
{
public:
    FileSeam() : m_former(NS_Utilities::setDialogSeam(this)) {}
    ~FileSeam() override { NS_Utilities::setDialogSeam(m_former); }
    int execMessageBox(QMessageBox& box) override
    {
        texts << box.text();
        return box.standardButtons().testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    }
    QString getSaveFileName(const QString&, const QString& suggestedPath, const QString&, QString*,
                            QFileDialog::Options) override
    {
        saveAskedIn << suggestedPath;
        return saveAnswer;
    }
    QString getOpenFileName(const QString&, const QString& folder, const QString&, QString*,
                            QFileDialog::Options) override
    {
        openAskedIn << folder;
        return openAnswer;
    }

    QString saveAnswer;
    QString openAnswer;
    QStringList saveAskedIn;
    QStringList openAskedIn;
    QStringList texts;

private:
    NS_Utilities::DialogSeam* m_former;
};

// The commands on the editor's own document object (the memory API's QObject): Save As writes an editor file
// where the user chose, Open reads it back from there, and preference 537 follows the folder each time.
class SaveLoadOnTheEditorsDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = AddOnTesting::makeProductMemAPI();
        ASSERT_NE(api, nullptr);
        ASSERT_TRUE(first.isValid());
        ASSERT_TRUE(second.isValid());
        main = new QWidget(&hostWindow);
        services.main = main;
        prefs.values[0] = 0;
        ASSERT_EQ(api->MAPI_associate(nullptr, &prefs, 0, &services), 0);
        addOn = new SaveLoadAddOn;
        addOn->GP_initialize(api, &services);
    }
    void TearDown() override
    {
        if (addOn)
            addOn->Release();
        if (api)
        {
            (void)api->MAPI_associate(nullptr, nullptr, 0, nullptr);
            api->Release();
        }
        QCoreApplication::processEvents();
        if (server)
            server->release();
    }

    // Runs the event loop until the settings were written count times (at most twenty seconds).
    void runUntilWritten(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (prefs.writes.size() < count && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString folderOf(const QTemporaryDir& dir)
    {
        return QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    }

    CAppServer* server = nullptr;
    R7QIMemAPI* api = nullptr;
    QTemporaryDir first;
    QTemporaryDir second;
    QWidget hostWindow;
    QWidget* main = nullptr;
    Prefs prefs;
    Services services;
    SaveLoadAddOn* addOn = nullptr;
};

TEST_F(SaveLoadOnTheEditorsDocument, SaveAsAndOpenKeepTheFolderTheUserChoseInPreference537)
{
    FileSeam seam;
    const QString path = folderOf(first) + QStringLiteral("song.T5E");
    seam.saveAnswer = path;
    prefs.values[537] = folderOf(second);
    addOn->GP_create(SaveLoadAddOn::kSaveAs, nullptr);
    runUntilWritten(1);
    ASSERT_TRUE(QFileInfo::exists(path)) << seam.texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(seam.saveAskedIn.size(), 1);
    EXPECT_TRUE(seam.saveAskedIn[0].startsWith(folderOf(second))) << seam.saveAskedIn[0].toStdString();
    EXPECT_EQ(prefs.values.value(537).toString(), folderOf(first));
    EXPECT_EQ(prefs.writes.size(), 1);

    // The next dialog opens where the user was last; opening a file there keeps that folder.
    prefs.values[537] = folderOf(second);
    seam.openAnswer = path;
    addOn->GP_create(SaveLoadAddOn::kOpen, nullptr);
    runUntilWritten(2);
    ASSERT_EQ(seam.openAskedIn, QStringList{folderOf(second)});
    EXPECT_EQ(prefs.values.value(537).toString(), folderOf(first));
    EXPECT_EQ(prefs.writes.size(), 2);
    EXPECT_EQ(services.reopens, std::vector<bool>{true});
    for (const QString& text : seam.texts)
        EXPECT_FALSE(text.contains(QStringLiteral("not opened"))) << text.toStdString();
}

// Closes whatever modal window is still open fifteen seconds after the dialog was asked for (a box of the
// dialog's own, the dialog itself), so that a fault fails the test instead of leaving it waiting for a user.
class LeftOpen
{
public:
    LeftOpen()
    {
        m_since.start();
        m_timer.start(200);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             if (m_since.elapsed() < 15000)
                                 return;
                             if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                                 open->reject();
                         });
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
};

// The save dialog as the user meets it: Qt's own dialog, run modally, read and typed into by a timer in the
// user's place. Message boxes are answered No.
class TypingSeam final : public NS_Utilities::DialogSeam
{
public:
    TypingSeam() : m_former(NS_Utilities::setDialogSeam(this)) {}
    ~TypingSeam() override { NS_Utilities::setDialogSeam(m_former); }
    int execMessageBox(QMessageBox& box) override
    {
        texts << box.text();
        return QMessageBox::No;
    }
    QString getSaveFileName(const QString& caption, const QString& suggestedPath, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options) override
    {
        // A dialog asked for again (a save that went wrong) is cancelled.
        if (++dialogs > allowed)
            return QString();
        QTimer user;
        const LeftOpen leftOpen;
        QElapsedTimer waited;
        waited.start();
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout,
                         [&]
                         {
                             auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                             if (!dialog)
                                 return;
                             auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                             // The user types once the name field has the keys (the dialog takes them when it
                             // becomes the active window, which a test without a window manager does itself).
                             if (field && !field->hasFocus() && waited.elapsed() < 10000)
                             {
                                 dialog->activateWindow();
                                 field->setFocus(Qt::OtherFocusReason);
                                 return;
                             }
                             if (!field)
                             {
                                 user.stop();
                                 dialog->reject();
                                 return;
                             }
                             user.stop();
                             // On a desktop the keys may leave the dialog and come back before the user types
                             // (the dialog raised over the editor, another window activated for a moment),
                             // and the dialog may write its name into the field again meanwhile, as it does
                             // while the field lacks the keys. The keys the user typed come with the focus,
                             // before anything the program left for later.
                             field->clearFocus();
                             dialog->selectFile(QFileInfo(suggestedPath).fileName());
                             field->setFocus(Qt::ActiveWindowFocusReason);
                             shownFolder = QDir(dialog->directory().absolutePath()).canonicalPath();
                             shownName = field->text();
                             shownSelected = field->selectedText();
                             QTest::keyClicks(field, typed);
                             QTest::keyClick(field, Qt::Key_Return);
                         });
        user.start();
        return DialogSeam::getSaveFileName(caption, suggestedPath, filter, selectedFilter, options);
    }

    QString typed;
    int allowed = 1;
    int dialogs = 0;
    QString shownFolder;
    QString shownName;
    QString shownSelected;
    QStringList texts;

private:
    NS_Utilities::DialogSeam* m_former;
};

// Save As as on every desktop: the suggested name stands selected, so that what the user types replaces it
// (and no "Untitled 1my song" comes out); an untitled document's dialog opens in the folder kept in
// preference 537, a document with a file in that file's folder, whatever preference 537 says.
TEST_F(SaveLoadOnTheEditorsDocument, SaveAsSelectsTheSuggestedNameAndStartsInTheDocumentsFolder)
{
    TypingSeam seam;
    seam.typed = QStringLiteral("my song");
    prefs.values[537] = folderOf(first);
    addOn->GP_create(SaveLoadAddOn::kSaveAs, nullptr);
    runUntilWritten(1);
    EXPECT_EQ(seam.shownFolder + QLatin1Char('/'), folderOf(first));
    EXPECT_TRUE(seam.shownName.startsWith(QStringLiteral("Untitled "))) << seam.shownName.toStdString();
    EXPECT_EQ(seam.shownSelected, seam.shownName);
    const QString song = folderOf(first) + QStringLiteral("my song.T5E");
    EXPECT_TRUE(QFileInfo::exists(song))
        << QDir(folderOf(first)).entryList().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QDir(folderOf(first)).entryList(QDir::Files), QStringList{QStringLiteral("my song.T5E")});

    // The document now has its file: Save As starts beside it, the name without its extension selected.
    prefs.values[537] = folderOf(second);
    seam.typed = QStringLiteral("take two");
    seam.allowed = 2;
    addOn->GP_create(SaveLoadAddOn::kSaveAs, nullptr);
    runUntilWritten(2);
    EXPECT_EQ(seam.shownFolder + QLatin1Char('/'), folderOf(first));
    EXPECT_EQ(seam.shownName, QStringLiteral("my song.T5E"));
    EXPECT_EQ(seam.shownSelected, QStringLiteral("my song"));
    EXPECT_TRUE(QFileInfo::exists(folderOf(first) + QStringLiteral("take two.T5E")))
        << QDir(folderOf(first)).entryList().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QDir(folderOf(second)).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(prefs.values.value(537).toString(), folderOf(first));
    EXPECT_TRUE(seam.texts.isEmpty()) << seam.texts.join(QLatin1Char('|')).toStdString();
}

// The save dialog's name field in a person's hands (Qt's own dialog, run modally). Each row is what happens
// once the dialog shows, one step per turn of the event loop: the person's keys and clicks, the keys leaving
// the dialog and coming back, the dialog writing the suggested name into the field again while the field
// lacks the keys. The last step's keys come with the focus, before anything the program left for later, as
// keys typed at once do. The suggestion stands selected, its extension aside, until the person first acts in
// the field; afterwards nothing the dialog does on its own changes what they typed or where their cursor is.
struct NameFieldRow
{
    const char* name;
    const char* suggested;
    // Steps, separated by '|': "away" (the keys leave the field), "refill" (the dialog writes the suggested
    // name into the field while it lacks the keys), "back" (the keys come back), "end", "ctrl+a", "click" (at
    // the start of the field), "type:<text>" (a folder of the test is "<folder>").
    const char* steps;
    const char* saved;
};

void PrintTo(const NameFieldRow& row, std::ostream* out)
{
    *out << row.name;
}

class SaveDialogNameField : public ::testing::TestWithParam<NameFieldRow>
{
};

TEST_P(SaveDialogNameField, KeepsTheSuggestionSelectedUntilThePersonActsThenKeepsTheirText)
{
    const NameFieldRow& row = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString base = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir(base).mkdir(QStringLiteral("other")));
    const QString suggested = QString::fromUtf8(row.suggested);
    QStringList steps = QString::fromUtf8(row.steps).split(QLatin1Char('|'));
    QString seen;
    QTimer person;
    const LeftOpen leftOpen;
    QElapsedTimer waited;
    waited.start();
    person.setInterval(20);
    QObject::connect(
        &person, &QTimer::timeout,
        [&]
        {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!field)
                return;
            if (!field->hasFocus() && seen.isEmpty() && waited.elapsed() < 10000)
            {
                dialog->activateWindow();
                field->setFocus(Qt::OtherFocusReason);
                return;
            }
            if (seen.isEmpty())
                seen = field->text();
            // One step a turn; "back" and the keys that follow it share theirs.
            while (!steps.isEmpty())
            {
                const QString step = steps.takeFirst();
                if (step == QLatin1String("away"))
                    field->clearFocus();
                else if (step == QLatin1String("refill"))
                    dialog->selectFile(suggested);
                else if (step == QLatin1String("back"))
                {
                    field->setFocus(Qt::ActiveWindowFocusReason);
                    continue;
                }
                else if (step == QLatin1String("end"))
                    QTest::keyClick(field, Qt::Key_End);
                else if (step == QLatin1String("ctrl+a"))
                    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                else if (step == QLatin1String("click"))
                    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(1, field->height() / 2));
                else if (step.startsWith(QLatin1String("type:")))
                    QTest::keyClicks(field, step.mid(5).replace(QLatin1String("<folder>"), base));
                if (!steps.isEmpty())
                    return;
            }
            person.stop();
            QTest::keyClick(field, Qt::Key_Return);
        });
    person.start();
    NS_Utilities::DialogSeam standard;
    const QString chosen =
        standard.getSaveFileName(QString(), base + QLatin1Char('/') + suggested,
                                 QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.T5E)"), nullptr,
                                 QFileDialog::DontConfirmOverwrite);
    person.stop();
    EXPECT_EQ(seen.toStdString(), row.suggested);
    EXPECT_EQ(chosen.toStdString(),
              QString::fromUtf8(row.saved).replace(QLatin1String("<folder>"), base).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    SaveAs, SaveDialogNameField,
    ::testing::Values(
        NameFieldRow{"TypedAtOnce", "Untitled 1", "type:my song", "<folder>/my song"},
        NameFieldRow{"KeysBackWithTheTyping", "Untitled 1", "away|back|type:my song", "<folder>/my song"},
        NameFieldRow{"RefilledWhileAwayThenKeysBackWithTheTyping", "Untitled 1",
                     "away|refill|back|type:my song", "<folder>/my song"},
        NameFieldRow{"ExtensionStaysWhenRefilled", "my song.T5E", "away|refill|back|type:take two",
                     "<folder>/take two.T5E"},
        NameFieldRow{"CursorMovedThenKeysAwayAndBack", "Untitled 1", "end|away|back|wait|type: live",
                     "<folder>/Untitled 1 live"},
        NameFieldRow{"ClickedThenKeysAwayAndBack", "Untitled 1", "click|away|back|wait|type:A ",
                     "<folder>/A Untitled 1"},
        NameFieldRow{"TypedThenRefilledWhileAway", "Untitled 1", "type:my|away|refill|back|type: song",
                     "<folder>/my song"},
        NameFieldRow{"SelectAllThenAFullPath", "Untitled 1", "ctrl+a|type:<folder>/other/full path.T5E",
                     "<folder>/other/full path.T5E"}),
    [](const ::testing::TestParamInfo<NameFieldRow>& info) { return std::string(info.param.name); });

// The open dialogs as the user meets them (Qt's own dialog, run modally): the editor's Open... and the import
// dialog's file button list an editor file whatever the case of its extension, and nothing else.
TEST_F(SaveLoadOnTheEditorsDocument, TheOpenDialogsListEditorFilesInEitherCase)
{
    class ListingSeam final : public NS_Utilities::DialogSeam
    {
    public:
        QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                                QString* selectedFilter, QFileDialog::Options options) override
        {
            QTimer user;
            QElapsedTimer waited;
            waited.start();
            user.setInterval(20);
            QObject::connect(&user, &QTimer::timeout,
                             [&]
                             {
                                 auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                                 auto* view = dialog
                                                  ? dialog->findChild<QListView*>(QStringLiteral("listView"))
                                                  : nullptr;
                                 if (!view)
                                     return;
                                 // The folder's listing comes in on a thread of its own.
                                 const QModelIndex root = view->rootIndex();
                                 if (view->model()->rowCount(root) < 2 && waited.elapsed() < 10000)
                                     return;
                                 user.stop();
                                 listed.clear();
                                 for (int row = 0; row < view->model()->rowCount(root); ++row)
                                     listed << view->model()->index(row, 0, root).data().toString();
                                 listed.sort();
                                 dialog->reject();
                             });
            user.start();
            return DialogSeam::getOpenFileName(caption, folder, filter, selectedFilter, options);
        }
        QStringList listed;
    } seam;
    NS_Utilities::DialogSeam* former = NS_Utilities::setDialogSeam(&seam);
    for (const char* name : {"upper.T5E", "lower.t5e", "notes.txt", "bank.T5A"})
    {
        QFile file(folderOf(first) + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QStringList editorFiles{QStringLiteral("lower.t5e"), QStringLiteral("upper.T5E")};

    // The editor's Open...: its first filter is the editor file's.
    auto* document = dynamic_cast<NS_Utilities::TDocuSaveLoad*>(api->MAPI_qself());
    ASSERT_NE(document, nullptr);
    (void)NS_Utilities::dialogSeam().getOpenFileName(QString(), folderOf(first), document->DSL_prompt(),
                                                     nullptr, {});
    EXPECT_EQ(seam.listed, editorFiles);
    // The import dialog's list, its first entry the default.
    (void)NS_Utilities::dialogSeam().getOpenFileName(
        QString(), folderOf(first),
        QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.t5e);;Ferrule Editor Files (*.f5e)"), nullptr,
        {});
    EXPECT_EQ(seam.listed, editorFiles);
    NS_Utilities::setDialogSeam(former);
}

} // namespace SaveLoadAddOnTest
