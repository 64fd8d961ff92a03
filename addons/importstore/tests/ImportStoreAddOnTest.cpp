// The add-on object (its entries and what creating each does), its staged library, and the window binding
// that makes a shown window modal towards the rest of the editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLibrary>
#include <QMouseEvent>

#include "ImportStoreTestSupport.h"
#include "importstore/Import.h"
#include "importstore/ImportStoreAddOn.h"
#include "importstore/ImportStoreIEditorExtensions.h"

namespace ImportStoreAddOnTest
{
using namespace ImportStoreTestSupport;

struct EntryCase
{
    int entry;
    const char* path;
    const char* shortcut;
    int group;
    int order;
    int flags;
};

class EntryRecords : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(EntryRecords, CarryTheirMenuPlaceShortcutAndFlags)
{
    const EntryCase& expected = GetParam();
    auto* addOn = new ImportStoreAddOn;
    // Starts at -1, so the 0 expected below must have been written by the call.
    int status = -1;
    TGP_Information* info = addOn->GP_inforamtion(expected.entry, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(info->classId, QUuid(QStringLiteral("{8D117233-1EDF-F044-94AF-C0DCE4C1CD2D}")));
    EXPECT_EQ(info->title, nullptr);
    ASSERT_NE(info->menuPath, nullptr);
    EXPECT_EQ(*info->menuPath, QString::fromLatin1(expected.path));
    ASSERT_NE(info->shortcut, nullptr);
    EXPECT_EQ(*info->shortcut, QKeySequence(QString::fromLatin1(expected.shortcut)));
    EXPECT_EQ(info->menuGroup, expected.group);
    EXPECT_EQ(info->menuOrder, expected.order);
    EXPECT_EQ(info->flags, expected.flags);
    // The texts are reached through pointers in the record, so every check on them comes before
    // the record is given back, and the add-on is released last.
    EXPECT_EQ(addOn->GP_releaseInformation(info), 0);
    addOn->Release();
}

INSTANTIATE_TEST_SUITE_P(AllFour, EntryRecords,
                         ::testing::Values(EntryCase{1, "&File[/]&Import...", "Ctrl+I", 100, 500, 0x0003},
                                           EntryCase{2, "&Edit[/]Store Global", "", 200, 700, 0x0003},
                                           EntryCase{3, "&Edit[/]Store Mixing...", "", 200, 800, 0x0001},
                                           EntryCase{4, "&Edit[/]&Store Voice...", "", 200, 900, 0x0001}));

TEST(ImportStoreAddOn, CountsFourEntriesAndRefusesOthers)
{
    auto* addOn = new ImportStoreAddOn;
    int status = -1;
    EXPECT_EQ(addOn->GP_editorCount(&status), 4);
    EXPECT_EQ(status, 0);
    // Entries count from 1 to 4, so 0 and 5 are the nearest numbers outside the range and -1
    // covers the negative ones. Status is set back to 0 before each call, so the error code cannot
    // be left over from the call before.
    for (int entry : {0, 5, -1})
    {
        status = 0;
        EXPECT_EQ(addOn->GP_inforamtion(entry, &status), nullptr);
        // The literal does not fit a signed 32-bit int; the cast turns it into -2147483640, which
        // is what an int status holds.
        EXPECT_EQ(status, static_cast<int>(0x80000008u));
        status = 0;
        EXPECT_EQ(addOn->GP_create(entry, &status), nullptr);
        EXPECT_EQ(status, static_cast<int>(0x80000008u));
    }
    addOn->Release();
}

// GP_create does the storing itself for this entry and returns null on success as well as on
// failure, so status is the only way to tell the two apart.
TEST(ImportStoreAddOn, StoreGlobalStoresAtOnceAndOpensNoWindow)
{
    MemAPIHolder api;
    auto* addOn = new ImportStoreAddOn;
    int status = -1;
    // Without a memory API nothing is stored.
    EXPECT_EQ(addOn->GP_create(2, &status), nullptr);
    EXPECT_EQ(status, static_cast<int>(0x80000008u));

    addOn->GP_initialize(api.api, nullptr);
    const int before = static_cast<int>(QApplication::topLevelWidgets().size());
    // One round succeeds and one fails: the result set in the memory API must come back unchanged
    // in status, with no window either way.
    for (int answer : {0, static_cast<int>(0x80000008u)})
    {
        api->storeSystemResult = answer;
        // Without clearing, the second round would find two storeSystem entries instead of one.
        api->clearLog();
        status = -1;
        EXPECT_EQ(addOn->GP_create(2, &status), nullptr);
        EXPECT_EQ(status, answer);
        EXPECT_EQ(api->events("storeSystem").size(), 1u);
    }
    EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), before);
    addOn->Release();
}

// The new window becomes a sibling of the main widget, not its child. The memory API is null here,
// which stops Store Global but not the building of this window.
TEST(ImportStoreAddOn, ImportEntryBuildsTheImportWindowUnderTheMainWidgetsParent)
{
    QWidget host;
    QWidget main(&host);
    FakeClientServices services;
    services.main = &main;
    auto* addOn = new ImportStoreAddOn;
    addOn->GP_initialize(nullptr, &services);
    int status = -1;
    QWidget* window = addOn->GP_create(1, &status);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_NE(dynamic_cast<Import*>(window), nullptr);
    EXPECT_EQ(window->parentWidget(), &host);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(addOn->GP_extension(window, &status), dynamic_cast<IEditorExtensions*>(window));
    EXPECT_EQ(addOn->GP_extension(nullptr, &status), nullptr);
    QWidget plain;
    // A widget that is not one of the add-on's windows has no extension; that gives null but is
    // not reported as an error.
    EXPECT_EQ(addOn->GP_extension(&plain, &status), nullptr);
    EXPECT_EQ(status, 0);
    // As a child of host the window would otherwise live until the end of the test, past the
    // release of the add-on.
    delete window;
    addOn->Release();
}

TEST(ImportStoreAddOn, TheStagedLibraryExportsOnlyTheFactory)
{
    QLibrary library(QStringLiteral(IMPORTSTORE_ADDON_STAGE "/libvst_tarnlow_import_store_addon.so"));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using Factory = IGenericEditorPluginInterface* (*)();
    // The factory is looked up by its plain name, so it needs C linkage in the library.
    auto factory = reinterpret_cast<Factory>(library.resolve("r7q_factory"));
    ASSERT_NE(factory, nullptr);
    // This is the mangled name of ImportStoreAddOn::guid. That it does not resolve shows that the
    // class's own symbols stay hidden, although the class is linked in.
    EXPECT_EQ(library.resolve("_ZN16ImportStoreAddOn4guidE"), nullptr);
    IGenericEditorPluginInterface* addOn = factory();
    ASSERT_NE(addOn, nullptr);
    int status = -1;
    EXPECT_EQ(addOn->GP_editorCount(&status), 4);
    addOn->Release();
}

// --- The window binding ----------------------------------------------------------------------------------

class Binding : public ::testing::Test
{
protected:
    // Sets up an editor with another window already open: other sits under the main widget and has
    // one enabled and one disabled action, so a test can tell actions the binding switched off
    // from those that were off before.
    Binding()
    {
        host.resize(1200, 800);
        main.resize(1200, 800);
        services.main = &main;
        other = new EditorWindow(&main);
        other->resize(200, 200);
        enabledAction = new QAction(other);
        other->addAction(enabledAction);
        disabledAction = new QAction(other);
        disabledAction->setEnabled(false);
        other->addAction(disabledAction);
        host.show();
    }

    // The window is made on the heap because hiding it after a show destroys it. EX_postInitialize
    // has to come before show, since showing already calls the memory API, for example to lock the
    // menu bar.
    ImportStoreIEditorExtensions<Import>* open()
    {
        auto* window = new ImportStoreIEditorExtensions<Import>(&host, &services);
        window->EX_postInitialize(api.api);
        window->show();
        return window;
    }

    // Declared first and therefore destroyed last, so it is still there when host deletes a window
    // that was left open.
    MemAPIHolder api;
    QWidget host;
    // Must stay below host: members are destroyed in reverse order, so main leaves its parent
    // first. The other way round, host would delete main as its child although it is not on the
    // heap.
    QWidget main{&host};
    FakeClientServices services;
    EditorWindow* other;
    QAction* enabledAction;
    QAction* disabledAction;
};

TEST_F(Binding, AShownWindowSwallowsKeysOfTheOtherWindowsButNotTheirClicks)
{
    QPointer<QWidget> window = open();
    EXPECT_EQ(api->menuBarLocks(), 1);
    EXPECT_FALSE(enabledAction->isEnabled());

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Sent straight to the other window, so focus plays no part, and delivered before sendEvent
    // returns, so the counter can be read at once.
    QApplication::sendEvent(other, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(other, &release);
    EXPECT_EQ(other->keyPresses, 0);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(other, &click);
    EXPECT_EQ(other->mousePresses, 1);

    window->hide();
    // Runs pending events first, so a deletion put off until the event loop is done by the time
    // the pointer is checked.
    flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(api->menuBarLocks(), 0);
    EXPECT_TRUE(enabledAction->isEnabled());
    // An action disabled before the window showed stays as it was.
    EXPECT_FALSE(disabledAction->isEnabled());
    // The same event that was swallowed before now arrives, taking the count from 0 to 1: the key
    // block ended with the window.
    QApplication::sendEvent(other, &press);
    EXPECT_EQ(other->keyPresses, 1);
}

TEST_F(Binding, ShowingLocksOnceAndEndsCompareAndLibrary)
{
    auto* window = open();
    window->hide();
    flushEvents();
    // The whole list is compared, so a second lock, a missing unlock or a changed order would
    // fail.
    EXPECT_EQ(api->events("lockMenuBar"), (std::vector<std::string>{"lockMenuBar 1", "lockMenuBar 0"}));
    EXPECT_EQ(api->events("cancel"), (std::vector<std::string>{"cancelCompare", "cancelLibrary"}));
    EXPECT_EQ(api->events("hideInformation").size(), 1u);
    EXPECT_EQ(api->events("assignServer").size(), 1u);
}

// The hide event is sent by hand to a window that was never shown. It must neither unlock a menu
// bar that was not locked nor destroy the window.
TEST_F(Binding, AHideWithoutAShowDoesNothing)
{
    auto* window = new ImportStoreIEditorExtensions<Import>(&host, &services);
    QPointer<QWidget> guard(window);
    window->EX_postInitialize(api.api);
    QHideEvent hide;
    QApplication::sendEvent(window, &hide);
    flushEvents();
    // Stops the test here if the window is gone, so the delete below cannot run on a destroyed
    // object.
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(api->events("lockMenuBar").empty());
    delete window;
}

// Deletion without a hide has to undo the lock and the disabled actions too. Once the base
// destructor runs, overrides in derived classes are no longer reached, so an override of hideEvent
// alone would not be enough.
TEST_F(Binding, AWindowDestroyedWhileShownReleasesTheEditor)
{
    auto* window = open();
    ASSERT_EQ(api->menuBarLocks(), 1);
    delete window;
    EXPECT_EQ(api->menuBarLocks(), 0);
    EXPECT_TRUE(enabledAction->isEnabled());
}

TEST_F(Binding, WithoutAMainWidgetOnlyCompareAndLibraryEnd)
{
    // Set before open, because the main widget is asked for no later than the show. Without one,
    // nothing is locked or disabled, yet hiding still destroys the window.
    services.fail = true;
    QPointer<QWidget> window = open();
    EXPECT_TRUE(enabledAction->isEnabled());
    EXPECT_EQ(api->menuBarLocks(), 0);
    EXPECT_EQ(api->events("cancel").size(), 2u);
    window->hide();
    flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(api->events("lockMenuBar").empty());
}

TEST_F(Binding, TheWindowHasNoPrivateStateAndNoExecute)
{
    ImportStoreIEditorExtensions<Import> window(nullptr, nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVariant data;
    EXPECT_EQ(window.ppd_save(&data), 0);
    EXPECT_EQ(window.ppd_load(&data), 0);
    EXPECT_EQ(window.EX_execute(), static_cast<int>(0x80000001u));
    // A non-null value that is never dereferenced; it makes sure the null checked below was
    // written by EX_module.
    IGenericEditorPluginInterface* module = reinterpret_cast<IGenericEditorPluginInterface*>(&window);
    EXPECT_EQ(window.EX_module(&module), static_cast<int>(0x80000008u));
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(window.memapi(), nullptr);
    window.EX_postInitialize(api.api);
    EXPECT_EQ(window.memapi(), api.api);
    EXPECT_EQ(window.size(), QSize(1014, 655));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

} // namespace ImportStoreAddOnTest
