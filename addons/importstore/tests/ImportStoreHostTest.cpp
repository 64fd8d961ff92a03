// The staged add-on in the component host: its four menu items in the host's menu bar, the Import window
// opened as the host opens it (given the memory API, shown, closed and made anew), Store Global opening none.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QPointer>

#include "AddOnHostTest.h"
#include "ImportStoreTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/UserInterfaceServer.h"
#include "importstore/Import.h"

namespace ImportStoreHostTest
{
using namespace ImportStoreTestSupport;

// Each memory API the component asks for is a new ImportMemAPI with its user banks; the last one made is
// kept.
class ImportStoreInTheHost : public AddOnTesting::AddOnHostTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openHost(QStringLiteral(IMPORTSTORE_ADDON_STAGE),
                                         {"libvst_tarnlow_import_store_addon.so"},
                                         [this]
                                         {
                                             lastMade = new ImportMemAPI;
                                             lastMade->fillUserBanks();
                                             return lastMade;
                                         }));
    }

    // The menu bar's items by "menu/item", with their shortcuts.
    QMap<QString, QKeySequence> menuItems() const
    {
        QMap<QString, QKeySequence> items;
        const QMap<QString, QAction*> actions = menuItemsByPath();
        for (auto item = actions.cbegin(); item != actions.cend(); ++item)
            items[item.key()] = item.value()->shortcut();
        return items;
    }

    static QUuid classId()
    {
        return QUuid::fromRfc4122(QByteArray::fromHex("8D1172331EDFF04494AFC0DCE4C1CD2D"));
    }

    ImportMemAPI* lastMade = nullptr;
};

TEST_F(ImportStoreInTheHost, OffersFourMenuItemsAndOpensTheImportWindowAnewAfterItClosed)
{
    ASSERT_EQ(m_component->modules().size(), 1);
    const QMap<QString, QKeySequence> items = menuItems();
    ASSERT_TRUE(items.contains(QStringLiteral("&File/&Import...")));
    EXPECT_EQ(items.value(QStringLiteral("&File/&Import...")), QKeySequence(QStringLiteral("Ctrl+I")));
    for (const char* item : {"&Edit/Store Global", "&Edit/Store Mixing...", "&Edit/&Store Voice..."})
        EXPECT_TRUE(items.contains(QString::fromLatin1(item))) << item;

    CUserInterfaceServer* server = m_component->ui();
    ASSERT_NE(server, nullptr);
    QWidget* window = nullptr;
    ASSERT_EQ(server->CS_openEditor(classId(), 1, &window, nullptr, true), 0);
    ASSERT_NE(window, nullptr);
    auto* import = dynamic_cast<Import*>(window);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->memapi(), static_cast<R7QIMemAPI*>(lastMade));
    ASSERT_NE(import->userBankList(), nullptr);
    EXPECT_EQ(lastMade->menuBarLocks(), 1);

    // Closing destroys the window and unlocks the menu bar; the next opening builds a new one.
    QPointer<QWidget> first(window);
    window->close();
    GenericEditorTesting::spinUntil([&first] { return first.isNull(); }, 2000);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(lastMade->menuBarLocks(), 0);
    QWidget* again = nullptr;
    ASSERT_EQ(server->CS_openEditor(classId(), 1, &again, nullptr, true), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(lastMade->events("assignServer").size(), 2u);
    again->close();
}

TEST_F(ImportStoreInTheHost, StoreGlobalStoresAndOpensNoWindow)
{
    CUserInterfaceServer* server = m_component->ui();
    ASSERT_NE(server, nullptr);
    QWidget* window = reinterpret_cast<QWidget*>(this);
    (void)server->CS_openEditor(classId(), 2, &window, nullptr, true);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(lastMade->events("storeSystem").size(), 1u);
}

} // namespace ImportStoreHostTest
