// The staged file commands and about add-ons in the component host: their items in the File and Help menus
// with their keys, and the about box opened from its menu item once while it exists.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "GenericEditorTestSupport.h"
#include "SyncTestSupport.h"
#include "aboutaddon/AboutAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"

namespace FileAboutHostTest
{
using SyncTestSupport::DialogMemAPI;

// The component's memory API factory: each memory API asked for is a new DialogMemAPI of a host's plug-in.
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

class FileAboutInTheHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CompIMPInitialise::setMemAPIFactorySource([]() -> IUnknown* { return new DialogFactory; });
        m_tree.addFile(QStringLiteral("libvst_tarnlow_saveload_addon.so"),
                       QStringLiteral(FILE_ABOUT_ADDON_STAGE "/libvst_tarnlow_saveload_addon.so"));
        m_tree.addFile(QStringLiteral("libvst_tarnlow_about_addon.so"),
                       QStringLiteral(FILE_ABOUT_ADDON_STAGE "/libvst_tarnlow_about_addon.so"));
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

    // The items of one menu of the menu bar, in menu order.
    QList<QAction*> menuItems(const QString& title) const
    {
        QList<QAction*> items;
        QMenuBar* bar = m_component->ui()->menuBar();
        if (!bar)
            return items;
        for (QAction* menuAction : bar->actions())
            if (menuAction->text() == title && menuAction->menu())
                for (QAction* item : menuAction->menu()->actions())
                    if (!item->isSeparator())
                        items << item;
        return items;
    }

    GenericEditorTesting::AddOnTree m_tree;
    TestSupport::FakeHostView m_host;
    CompIMPInitialise* m_component = nullptr;
    CompIPropertyPage* m_page = nullptr;
};

TEST_F(FileAboutInTheHost, FileAndHelpMenusHoldTheItemsInOrderWithTheirKeys)
{
    ASSERT_EQ(m_component->modules().size(), 2);
    const QList<QAction*> file = menuItems(QStringLiteral("&File"));
    ASSERT_EQ(file.size(), 4);
    const char* texts[] = {"&New", "&Open...", "&Save", "Save &As..."};
    // In a host Ctrl+S belongs to the host's own Save.
    const char* keys[] = {"Ctrl+N", "Ctrl+O", "", ""};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(file[i]->text(), QString::fromLatin1(texts[i]));
        EXPECT_EQ(file[i]->shortcut(), QKeySequence(QString::fromLatin1(keys[i]))) << texts[i];
    }
    const QList<QAction*> help = menuItems(QStringLiteral("&Help"));
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0]->text(), QStringLiteral("&About"));

    // About opens the box; while it exists About shows that same box.
    help[0]->trigger();
    QWidget* box = nullptr;
    const QUuid classId = QUuid::fromRfc4122(QByteArray::fromHex("B7E68A911308F840A1821B9DA8F14BD8"));
    ASSERT_EQ(m_component->ui()->CS_isEditorOpened(classId, 1, &box), 0);
    QPointer<QWidget> first = box;
    ASSERT_NE(dynamic_cast<aboutIEditorExtensions*>(first.data()), nullptr);
    EXPECT_EQ(static_cast<aboutIEditorExtensions*>(first.data())->labelVersion->text(),
              QStringLiteral("Tarnlow A / Tarnlow B Editor VST Ver.1.6.6"));
    help[0]->trigger();
    box = nullptr;
    ASSERT_EQ(m_component->ui()->CS_isEditorOpened(classId, 1, &box), 0);
    EXPECT_EQ(box, first.data());
    first->close();
    GenericEditorTesting::spinUntil([&first] { return first.isNull(); }, 2000);
    EXPECT_TRUE(first.isNull());
    // After it closed, About builds a new box with its texts set again.
    help[0]->trigger();
    box = nullptr;
    ASSERT_EQ(m_component->ui()->CS_isEditorOpened(classId, 1, &box), 0);
    auto* second = dynamic_cast<aboutIEditorExtensions*>(box);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->labelVersion->text(), QStringLiteral("Tarnlow A / Tarnlow B Editor VST Ver.1.6.6"));
}

} // namespace FileAboutHostTest
