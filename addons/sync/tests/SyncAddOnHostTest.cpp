// The staged add-on in the component host: its menu items in the host's menu bar, entry 7 registered by
// class id only, and a dialog opened by class id and entry as the memory API opens the sync dialog.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "GenericEditorTestSupport.h"
#include "SyncTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"
#include "syncaddon/SyncDialog.h"

namespace SyncAddOnHostTest
{
using namespace SyncTestSupport;

// The component's memory API factory: each memory API asked for is a new DialogMemAPI.
class DialogFactory final : public IUnknown
{
public:
    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override
    {
        if (iid == IID_IMemAPI)
        {
            auto* api = new DialogMemAPI;
            api->hostType = VSTHostType::kDAWHost;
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
    static inline DialogMemAPI* lastMade = nullptr;

private:
    std::atomic<int> m_count{1};
};

class SyncAddOnInTheHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CompIMPInitialise::setMemAPIFactorySource([]() -> IUnknown* { return new DialogFactory; });
        m_tree.addFile(QStringLiteral("libvst_tarnlow_sync_addon.so"),
                       QStringLiteral(SYNC_ADDON_STAGE "/libvst_tarnlow_sync_addon.so"));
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

    // The menu bar's items by their full text, "menu/item".
    QStringList menuItems() const
    {
        QStringList items;
        QMenuBar* bar = m_component->ui()->menuBar();
        if (!bar)
            return items;
        for (QAction* menuAction : bar->actions())
            if (QMenu* menu = menuAction->menu())
                for (QAction* item : menu->actions())
                    if (!item->isSeparator())
                        items << menuAction->text() + QLatin1Char('/') + item->text();
        return items;
    }

    GenericEditorTesting::AddOnTree m_tree;
    TestSupport::FakeHostView m_host;
    CompIMPInitialise* m_component = nullptr;
    CompIPropertyPage* m_page = nullptr;
};

TEST_F(SyncAddOnInTheHost, OffersSixMenuItemsAndOpensTheSyncDialogByClassId)
{
    ASSERT_EQ(m_component->modules().size(), 1);
    const QStringList items = menuItems();
    for (const char* item :
         {"&Edit/&Initialize Current Mixing...", "&Edit/I&nitialize Current Part Voice...", "&File/Set&up...",
          "&File/&Hardware Utility...", "&File/&VSTi Setup...", "&Bulk/&Data Sync..."})
        EXPECT_TRUE(items.contains(QString::fromLatin1(item)))
            << item << " in " << items.join(", ").toStdString();

    CUserInterfaceServer* server = m_component->ui();
    ASSERT_NE(server, nullptr);
    QWidget* window = nullptr;
    const QUuid classId = QUuid::fromRfc4122(QByteArray::fromHex("E3D8C25AD22E4F31BC92EB36645B1D80"));
    ASSERT_EQ(server->CS_openEditor(classId, 7, &window, nullptr, true), 0);
    ASSERT_NE(window, nullptr);
    auto* sync = dynamic_cast<SyncDialog*>(window);
    ASSERT_NE(sync, nullptr);
    EXPECT_NE(sync->setupPanel(), nullptr) << "initialised";
    EXPECT_EQ(sync->state(), SyncDialog::kIdle);
    EXPECT_EQ(sync->memapi(), static_cast<R7QIMemAPI*>(DialogFactory::lastMade));
}

} // namespace SyncAddOnHostTest
