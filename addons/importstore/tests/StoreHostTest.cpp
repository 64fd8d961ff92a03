// The store windows opened from the Edit menu of the component host: Store Voice... and Store Mixing... open
// their dialog with the host's memory API, lock the menu bar while shown, and are built anew after they
// closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>

#include "AddOnHostTest.h"
#include "ImportStoreTestSupport.h"
#include "StoreTestSupport.h"
#include "importstore/StoreDialogs.h"
#include "importstore/StoreUserBankList.h"

namespace StoreHostTest
{
using StoreTestSupport::StoreMemAPI;

// Each memory API the component asks for is a new StoreMemAPI with full voice lists, eight mixings (the
// current one 2) and the selected part 1 on place 4 of "Normal User 1"; the last one made is kept.
class StoreInTheHost : public AddOnTesting::AddOnHostTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openHost(QStringLiteral(IMPORTSTORE_ADDON_STAGE),
                                         {"libvst_tarnlow_import_store_addon.so"},
                                         [this]
                                         {
                                             lastMade = new StoreMemAPI;
                                             lastMade->fillVoiceList();
                                             lastMade->selectVoice(1, 63, 8, 4);
                                             for (unsigned int i = 0; i < 8; ++i)
                                                 lastMade->multiList[i] = QStringLiteral("Mix %1").arg(i);
                                             lastMade->set(220, 3, 0, 2);
                                             return lastMade;
                                         }));
    }

    QAction* editItem(const char* text) const
    {
        for (QAction* item : menuItems(QStringLiteral("&Edit")))
            if (item->text() == QString::fromLatin1(text))
                return item;
        return nullptr;
    }

    QWidget* openedWindow(int entry) const
    {
        return openedEditor(QUuid::fromRfc4122(QByteArray::fromHex("8D1172331EDFF04494AFC0DCE4C1CD2D")),
                            entry);
    }

    StoreMemAPI* lastMade = nullptr;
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
        StoreMemAPI* api = lastMade;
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
