// The staged file commands and about add-ons in the component host: their items in the File and Help menus
// with their keys, and the about box opened from its menu item once while it exists.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QPointer>

#include "AddOnHostTest.h"
#include "SyncTestSupport.h"
#include "aboutaddon/AboutAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/UserInterfaceServer.h"

namespace FileAboutHostTest
{
using SyncTestSupport::DialogMemAPI;

// Each memory API the component asks for is a new DialogMemAPI of a host's plug-in.
class FileAboutInTheHost : public AddOnTesting::AddOnHostTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            openHost(QStringLiteral(FILE_ABOUT_ADDON_STAGE),
                     {"libvst_tarnlow_saveload_addon.so", "libvst_tarnlow_about_addon.so"},
                     []
                     {
                         auto* api = new DialogMemAPI;
                         api->hostType = VSTHostType::kDAWHost;
                         return api;
                     }));
    }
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
