// The staged add-on in the component host: its four menu items in the host's menu bar, the Import window
// opened as the host opens it (given the memory API, shown, closed and made anew), Store Global opening none.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include <atomic>

#include "GenericEditorTestSupport.h"
#include "ImportStoreTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "importstore/Import.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"

namespace ImportStoreHostTest
{
using namespace ImportStoreTestSupport;

// The component's memory API factory: each memory API asked for is a new ImportMemAPI.
class ImportFactory final : public IUnknown
{
public:
    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override
    {
        if (iid == IID_IMemAPI)
        {
            auto* api = new ImportMemAPI;
            api->fillUserBanks();
            lastMade = api;
            *out = static_cast<IMemAPI*>(api);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        const int count = --m_count;
        if (count == 0)
            delete this;
        return static_cast<ULONG>(count);
    }
    static inline ImportMemAPI* lastMade = nullptr;

private:
    std::atomic<int> m_count{1};
};

class ImportStoreInTheHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CompIMPInitialise::setMemAPIFactorySource([]() -> IUnknown* { return new ImportFactory; });
        m_tree.addFile(QStringLiteral("libvst_tarnlow_import_store_addon.so"),
                       QStringLiteral(IMPORTSTORE_ADDON_STAGE "/libvst_tarnlow_import_store_addon.so"));
        m_component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
        m_component->createMemAPI();
        m_component->VST_MPConnect();
        m_page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
        m_page->VST_SetObjects(m_component);
        m_host.window()->show();
        void* handle = reinterpret_cast<void*>(m_host.handle());
        const tagRECT rect{0, 0, 1014, 679};
        ASSERT_EQ(S_OK, m_page->Activate(&handle, &rect, false));
        ASSERT_NE(nullptr, m_page->view());
        m_page->view()->show();
    }
    void TearDown() override
    {
        if (m_page)
        {
            m_page->Deactivate();
            m_page->Release();
        }
        if (m_component)
            m_component->Release();
        CompIMPInitialise::setMemAPIFactorySource(nullptr);
        GenericEditorTesting::spinUntil([] { return false; }, 20);
    }

    // The menu bar's items by "menu/item", with their shortcuts.
    QMap<QString, QKeySequence> menuItems() const
    {
        QMap<QString, QKeySequence> items;
        QMenuBar* bar = m_component->ui()->menuBar();
        if (!bar)
            return items;
        for (QAction* menuAction : bar->actions())
            if (QMenu* menu = menuAction->menu())
                for (QAction* item : menu->actions())
                    if (!item->isSeparator())
                        items[menuAction->text() + QLatin1Char('/') + item->text()] = item->shortcut();
        return items;
    }

    static QUuid classId()
    {
        return QUuid::fromRfc4122(QByteArray::fromHex("8D1172331EDFF04494AFC0DCE4C1CD2D"));
    }

    GenericEditorTesting::AddOnTree m_tree;
    TestSupport::FakeHostView m_host;
    CompIMPInitialise* m_component = nullptr;
    CompIPropertyPage* m_page = nullptr;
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
    EXPECT_EQ(import->memapi(), static_cast<R7QIMemAPI*>(ImportFactory::lastMade));
    ASSERT_NE(import->userBankList(), nullptr);
    EXPECT_EQ(ImportFactory::lastMade->menuBarLocks(), 1);

    // Closing destroys the window and unlocks the menu bar; the next opening builds a new one.
    QPointer<QWidget> first(window);
    window->close();
    GenericEditorTesting::spinUntil([&first] { return first.isNull(); }, 2000);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(ImportFactory::lastMade->menuBarLocks(), 0);
    QWidget* again = nullptr;
    ASSERT_EQ(server->CS_openEditor(classId(), 1, &again, nullptr, true), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ImportFactory::lastMade->events("assignServer").size(), 2u);
    again->close();
}

TEST_F(ImportStoreInTheHost, StoreGlobalStoresAndOpensNoWindow)
{
    CUserInterfaceServer* server = m_component->ui();
    ASSERT_NE(server, nullptr);
    QWidget* window = reinterpret_cast<QWidget*>(this);
    (void)server->CS_openEditor(classId(), 2, &window, nullptr, true);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(ImportFactory::lastMade->events("storeSystem").size(), 1u);
}

} // namespace ImportStoreHostTest
