// The store windows opened from the Edit menu of the component host: Store Voice... and Store Mixing... open
// their dialog with the host's memory API, lock the menu bar while shown, and are built anew after they
// closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "GenericEditorTestSupport.h"
#include "ImportStoreTestSupport.h"
#include "StoreTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "importstore/StoreDialogs.h"
#include "importstore/StoreUserBankList.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"

namespace StoreHostTest
{
using StoreTestSupport::StoreMemAPI;

// The component's memory API factory: each memory API asked for is a new StoreMemAPI with full voice lists,
// eight mixings (the current one 2) and the selected part 1 on place 4 of "Normal User 1".
class StoreFactory final : public IUnknown
{
public:
    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override
    {
        if (iid == IID_IMemAPI)
        {
            auto* api = new StoreMemAPI;
            api->fillVoiceList();
            api->selectVoice(1, 63, 8, 4);
            for (unsigned int i = 0; i < 8; ++i)
                api->multiList[i] = QStringLiteral("Mix %1").arg(i);
            api->set(220, 3, 0, 2);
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
    static inline StoreMemAPI* lastMade = nullptr;

private:
    std::atomic<int> m_count{1};
};

class StoreInTheHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CompIMPInitialise::setMemAPIFactorySource([]() -> IUnknown* { return new StoreFactory; });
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

    QAction* editItem(const char* text) const
    {
        QMenuBar* bar = m_component->ui()->menuBar();
        if (!bar)
            return nullptr;
        for (QAction* menuAction : bar->actions())
            if (menuAction->text() == QStringLiteral("&Edit") && menuAction->menu())
                for (QAction* item : menuAction->menu()->actions())
                    if (item->text() == QString::fromLatin1(text))
                        return item;
        return nullptr;
    }

    QWidget* openedWindow(int entry) const
    {
        QWidget* window = nullptr;
        const QUuid classId = QUuid::fromRfc4122(QByteArray::fromHex("8D1172331EDFF04494AFC0DCE4C1CD2D"));
        return m_component->ui()->CS_isEditorOpened(classId, entry, &window) == 0 ? window : nullptr;
    }

    GenericEditorTesting::AddOnTree m_tree;
    TestSupport::FakeHostView m_host;
    CompIMPInitialise* m_component = nullptr;
    CompIPropertyPage* m_page = nullptr;
};

TEST_F(StoreInTheHost, TheStoreItemsOpenTheirDialogsModallyAndAnewAfterClosing)
{
    struct Case
    {
        const char* item;
        int entry;
        int cursor;
    };
    // Store Voice: "Normal User 1" place 4; Store Mixing: the current mixing 2.
    const Case cases[] = {{"&Store Voice...", 4, 4}, {"Store Mixing...", 3, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        QAction* item = editItem(c.item);
        ASSERT_NE(item, nullptr);
        StoreMemAPI* api = StoreFactory::lastMade;
        ASSERT_NE(api, nullptr);
        api->clearLog();
        item->trigger();
        QPointer<QWidget> window = openedWindow(c.entry);
        ASSERT_FALSE(window.isNull());
        auto* dialog = dynamic_cast<StoreSuperClass*>(window.data());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->memapi(), static_cast<R7QIMemAPI*>(api));
        EXPECT_EQ(api->events("lockMenuBar"), std::vector<std::string>{"lockMenuBar 1"});
        const UserBankList* list =
            c.entry == 4 ? static_cast<UserBankList*>(static_cast<StoreVoice*>(dialog)->bankList())
                         : static_cast<UserBankList*>(static_cast<StoreMixing*>(dialog)->bankList());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->libraryList()->getCursorItem(), c.cursor);

        QAction* escape = ImportStoreTestSupport::shortcutAction(window, QStringLiteral("Escape"));
        ASSERT_NE(escape, nullptr);
        escape->trigger();
        GenericEditorTesting::spinUntil([&window] { return window.isNull(); }, 2000);
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(api->events("lockMenuBar"), (std::vector<std::string>{"lockMenuBar 1", "lockMenuBar 0"}));
        EXPECT_TRUE(api->events("store").empty());

        item->trigger();
        QPointer<QWidget> again = openedWindow(c.entry);
        ASSERT_FALSE(again.isNull());
        again->close();
        GenericEditorTesting::spinUntil([&again] { return again.isNull(); }, 2000);
    }
}

} // namespace StoreHostTest
