// The staged add-on in the component host: its menu items in the host's menu bar, entry 7 registered by
// class id only, and a dialog opened by class id and entry as the memory API opens the sync dialog.
#include <gtest/gtest.h>

#include "AddOnHostTest.h"
#include "SyncTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/UserInterfaceServer.h"
#include "syncaddon/SyncDialog.h"

namespace SyncAddOnHostTest
{
using namespace SyncTestSupport;

// Each memory API the component asks for is a new DialogMemAPI of a host's plug-in; the last one made is
// kept.
class SyncAddOnInTheHost : public AddOnTesting::AddOnHostTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openHost(QStringLiteral(SYNC_ADDON_STAGE), {"libvst_tarnlow_sync_addon.so"},
                                         [this]
                                         {
                                             lastMade = new DialogMemAPI;
                                             lastMade->hostType = VSTHostType::kDAWHost;
                                             return lastMade;
                                         }));
    }

    // The menu bar's items by their full text, "menu/item".
    QStringList menuItems() const { return menuItemsByPath().keys(); }

    DialogMemAPI* lastMade = nullptr;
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
    EXPECT_EQ(sync->memapi(), static_cast<R7QIMemAPI*>(lastMade));
}

} // namespace SyncAddOnHostTest
