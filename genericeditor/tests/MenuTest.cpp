/*
 * Checks the menus that a component builds from the entries of its add-ons: their order,
 * separators, shortcuts and what choosing an item does. Four fixture add-ons with one entry each
 * are scanned, and activating the page makes the menu bar available. Entries with the same menu
 * title share one menu, whichever add-on they come from. The per-add-on counters, indexed in scan
 * order, show who was notified and whose editor was created.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <gtest/gtest.h>

#include "GenericEditorTestSupport.h"
#include "fixture/FixtureEditorAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"

namespace MenuTest
{

using GenericEditorTesting::entryLine;

// Writes a separator as "-", so that one list comparison covers both the items and the places of
// the separators.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (QAction* action : actions)
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// Four add-ons, one entry each, in this scan order.
class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The entries are added out of menu order on purpose of the check: Paste has 400, Copy 300
        // and Undo 100, so a menu in scan order would fail the test.
        m_tree.addFixture(QStringLiteral("a.so"), entryLine(QStringLiteral("&Edit[/]&Paste"), 200, 400, 0));
        m_tree.addFixture(QStringLiteral("b.so"),
                          entryLine(QStringLiteral("&Edit[/]&Copy"), 200, 300, 0x0002));
        m_tree.addFixture(QStringLiteral("c.so"),
                          entryLine(QStringLiteral("&Help[/]&Manual"), 500, 100, 0x0002));
        // The empty parts around and between the names must be dropped, which leaves Undo directly
        // in the same Edit menu as Copy and Paste.
        m_tree.addFixture(QStringLiteral("d.so"),
                          entryLine(QStringLiteral("[/]&Edit[/][/]&Undo[/]"), 200, 100, 0));
        m_component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
        m_component->createMemAPI();
        m_component->VST_MPConnect();
        m_page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
        m_page->VST_SetObjects(m_component);
        void* handle = reinterpret_cast<void*>(m_host.handle());
        const tagRECT rect{0, 0, 1014, 679};
        // A failure here ends SetUp and skips the test body, but TearDown still runs, with both
        // objects already made.
        ASSERT_EQ(S_OK, m_page->Activate(&handle, &rect, false));
        m_bar = m_component->ui()->menuBar();
        ASSERT_NE(nullptr, m_bar);
    }
    void TearDown() override
    {
        m_page->Deactivate();
        m_page->Release();
        m_component->Release();
    }

    GenericEditorTesting::AddOnTree m_tree;
    GenericEditorTesting::FakeFactoryScope m_factory;
    TestSupport::FakeHostView m_host;
    CompIMPInitialise* m_component = nullptr;
    CompIPropertyPage* m_page = nullptr;
    QMenuBar* m_bar = nullptr;
};

TEST_F(MenuTest, TheBarHoldsTheAddOnsMenusInGroupAndOrder)
{
    EXPECT_EQ(QSize(1014, 24), m_bar->size());
    // Edit carries 200 and Help 500, so Edit comes first. Three add-ons name Edit, yet it appears
    // once.
    EXPECT_EQ((QStringList{QStringLiteral("&Edit"), QStringLiteral("&Help")}), texts(m_bar->actions()));
    QMenu* edit = m_bar->actions()[0]->menu();
    QMenu* help = m_bar->actions()[1]->menu();
    ASSERT_TRUE(edit && help);
    // Sorted by their second number the items are Undo 100, Copy 300 and Paste 400. Copy's flag
    // 0x0002 puts the separator in front of it.
    EXPECT_EQ((QStringList{QStringLiteral("&Undo"), QStringLiteral("-"), QStringLiteral("&Copy"),
                           QStringLiteral("&Paste")}),
              texts(edit->actions()));
    // A separator flag on the first item of a menu adds none.
    EXPECT_EQ(QStringList{QStringLiteral("&Manual")}, texts(help->actions()));
    // Every add-on heard that the menus are built.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QList<unsigned int>{0u}, GenericEditorTesting::counters(m_component, i)->uiEvents);
}

TEST_F(MenuTest, TheWindowsMenuBeginsWithCloseCloseAllAndASeparator)
{
    QMenu* windows = nullptr;
    // The menu is fetched by its number, 80, and comes back through the pointer; the result 0
    // means that it was found.
    ASSERT_EQ(0, m_component->ui()->CS_menuObjectFromID(80, &windows));
    ASSERT_NE(nullptr, windows);
    const QList<QAction*> actions = windows->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(QStringLiteral("Close"), actions[0]->text());
    EXPECT_EQ(QKeySequence(QStringLiteral("Ctrl+W")), actions[0]->shortcut());
    // The number stored in the action identifies the command: 82 for Close and 81 for Close All,
    // so the numbers do not follow the order in the menu.
    EXPECT_EQ(82, actions[0]->data().toInt());
    EXPECT_EQ(QStringLiteral("Close All"), actions[1]->text());
    EXPECT_EQ(QKeySequence(QStringLiteral("Ctrl+Alt+W")), actions[1]->shortcut());
    EXPECT_EQ(81, actions[1]->data().toInt());
    EXPECT_TRUE(actions[2]->isSeparator());
}

TEST_F(MenuTest, MenusFollowLinuxHabits)
{
    // Each menu title has its own Alt letter, and no key sequence serves two actions.
    QSet<QChar> letters;
    for (QAction* title : m_bar->actions())
    {
        const int amp = title->text().indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0);
        // Lower case makes the comparison ignore case, as Alt letters do: "&Edit" gives e and
        // "&Help" gives h.
        const QChar letter = title->text().at(amp + 1).toLower();
        EXPECT_FALSE(letters.contains(letter)) << title->text().toStdString();
        letters.insert(letter);
    }
    QSet<QString> sequences;
    QList<QAction*> all;
    for (QAction* title : m_bar->actions())
        all += title->menu()->actions();
    QMenu* windows = nullptr;
    m_component->ui()->CS_menuObjectFromID(80, &windows);
    // The Windows menu is not among the titles of the bar, so its actions are added by hand to be
    // compared with the rest.
    all += windows->actions();
    for (QAction* action : all)
    {
        // Items without a shortcut are passed over; their empty texts would otherwise count as
        // duplicates of each other.
        if (action->shortcut().isEmpty())
            continue;
        const QString text = action->shortcut().toString();
        EXPECT_FALSE(sequences.contains(text)) << text.toStdString();
        sequences.insert(text);
    }
    // The bar stays disabled until an editor enables it: none of its shortcuts fires meanwhile.
    EXPECT_FALSE(m_bar->isEnabled());
}

TEST_F(MenuTest, ChoosingAnItemOpensItsEntryThroughTheRouter)
{
    QMenu* edit = m_bar->actions()[0]->menu();
    // Position 2 because Undo and the separator come first; the text is checked next, so a changed
    // order stops the test before the wrong item is triggered.
    QAction* copy = edit->actions()[2];
    ASSERT_EQ(QStringLiteral("&Copy"), copy->text());
    m_component->ui()->mainWidget()->show();
    // Triggers the action itself, which works although the bar is disabled. No events are spun
    // afterwards, so the editor must be created within this call.
    copy->trigger();
    // Index 1 is b.so, the second add-on scanned, which supplied Copy. Index 0 is a.so with Paste,
    // in the same menu, and must stay untouched.
    auto* counters = GenericEditorTesting::counters(m_component, 1);
    EXPECT_EQ(1, counters->creates);
    EXPECT_EQ(0, GenericEditorTesting::counters(m_component, 0)->creates);
}

} // namespace MenuTest
