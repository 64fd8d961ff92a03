// The staged add-on library loaded by the component as a host loads it: its one export, and the "&Edit" menu
// assembled from its entries and another add-on's.
#include <gtest/gtest.h>

#include <QAction>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>

#include <memory>

#include "GenericEditorTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"

namespace StagedAddOnTest
{

// Loads the built add-on library from its staged path and checks it from outside. One test
// resolves the exported factory and questions the object it makes. The other puts the library
// beside a fixture add-on in a tree, activates a property page under a fake host and reads the
// assembled menu. The path joins a directory macro set at build time to the file name.
const QString kStagedAddOn =
    QStringLiteral(MAINEDITOR_ADDON_STAGE) + QStringLiteral("/libvst_tarnlow_mainEditor_addon.so");

QStringList texts(const QList<QAction*>& actions)
{
    // A separator is kept as "-", so an index into the result equals the action's true position in
    // the menu.
    QStringList result;
    for (QAction* action : actions)
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

TEST(StagedMainEditorAddOn, ExportsTheFactoryWhoseObjectOffersNineEntries)
{
    QLibrary library(kStagedAddOn);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    // QLibrary::resolve returns an untyped function pointer, so nothing but this cast ties the
    // call to the library's real signature.
    auto factory = reinterpret_cast<R7QFactoryFunction>(library.resolve("r7q_factory"));
    ASSERT_NE(nullptr, factory);
    IGenericEditorPluginInterface* addOn = factory();
    ASSERT_NE(nullptr, addOn);
    EXPECT_EQ(9, addOn->GP_editorCount(nullptr));
    // A count of 0 shows that the factory handed out one reference and that asking for the entries
    // left none behind.
    EXPECT_EQ(0u, addOn->Release());
    // Nothing of the library's own classes is exported.
    EXPECT_EQ(nullptr, library.resolve("_ZN15mainEditorAddOn4guidE"));
}

// The main editor add-on beside one that puts its five entries at orders 500 to 900 of "&Edit".
TEST(StagedMainEditorAddOn, EditMenuPlacesTheEntriesWhereTheWindowAddressesThem)
{
    GenericEditorTesting::AddOnTree tree;
    tree.addFile(QStringLiteral("libvst_tarnlow_mainEditor_addon.so"), kStagedAddOn);
    using GenericEditorTesting::entryLine;
    tree.addFixture(QStringLiteral("store.so"),
                    entryLine(QStringLiteral("&Edit[/]Initialize Mixing"), 200, 500, 0x0003) +
                        entryLine(QStringLiteral("&Edit[/]Initialize Voice"), 200, 600, 0x0001) +
                        entryLine(QStringLiteral("&Edit[/]Store Global"), 200, 700, 0x0003) +
                        entryLine(QStringLiteral("&Edit[/]Store Mixing"), 200, 800, 0x0001) +
                        entryLine(QStringLiteral("&Edit[/]Store Voice"), 200, 900, 0x0001));
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    component->createMemAPI();
    component->VST_MPConnect();
    auto* page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
    page->VST_SetObjects(component);
    TestSupport::FakeHostView host;
    void* handle = reinterpret_cast<void*>(host.handle());
    const tagRECT rect{0, 0, 1014, 679};
    ASSERT_EQ(S_OK, page->Activate(&handle, &rect, false));
    QMenu* edit = nullptr;
    ASSERT_EQ(0, component->ui()->CS_menuObject(QStringLiteral("&Edit"), &edit));
    ASSERT_NE(nullptr, edit);
    const QStringList items = texts(edit->actions());
    // The highest index read below is 14, so fifteen items must exist before any of them is
    // indexed.
    ASSERT_GE(items.size(), 15) << items.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(QStringLiteral("&Undo"), items[0]);
    EXPECT_EQ(QStringLiteral("&Redo"), items[1]);
    EXPECT_EQ(QStringLiteral("&Copy"), items[3]);
    EXPECT_EQ(QStringLiteral("&Paste"), items[4]);
    // Positions 6 to 11 are six places for the fixture's five entries, so one further action sits
    // among them.
    EXPECT_EQ(QStringLiteral("Initialize Mixing"), items[6]);
    EXPECT_EQ(QStringLiteral("Store Voice"), items[11]);
    EXPECT_EQ(QStringLiteral("&Mixing Compare"), items[13]);
    EXPECT_EQ(QStringLiteral("&Voice Compare"), items[14]);
    // Outside the standalone host there is no MIDI reset.
    EXPECT_FALSE(items.contains(QStringLiteral("MI&DI Reset")));
    // The page works on the component, so it is deactivated and released first.
    page->Deactivate();
    page->Release();
    component->Release();
}

} // namespace StagedAddOnTest
