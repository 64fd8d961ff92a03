// The right-click menus of the import voice list and of the user-bank lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include <memory>

#include "ImportStoreTestSupport.h"
#include "importstore/Import.h"
#include "importstore/ImportList.h"
#include "importstore/ImportStoreEventFilters.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/UserBankList.h"

namespace EventFiltersTest
{
using namespace ImportStoreTestSupport;

// One entry of a menu as it was about to run: its text ("-" for a separator) and whether it is enabled.
struct Entry
{
    QString text;
    bool enabled;
    bool operator==(const Entry& other) const { return text == other.text && enabled == other.enabled; }
};

// GoogleTest finds this by name in the entry's namespace and uses it for failed comparisons, so a
// greyed entry prints as "&Bank" (disabled) instead of raw bytes.
void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << '"' << entry.text.toStdString() << '"' << (entry.enabled ? "" : " (disabled)");
}

// Reads the menus instead of running them; the last menu's actions can be triggered while it "runs".
class MenuReader
{
public:
    MenuReader()
    {
        // The lambda holds this, which is why the class can't be copied and the destructor must
        // take the runner out again.
        CEventFilter::setMenuRunner(
            [this](QMenu* menu, const QPoint&)
            {
                // runs adds up over the reader's whole life, while entries holds the last menu
                // alone.
                ++runs;
                entries.clear();
                for (QAction* action : menu->actions())
                    entries.push_back(
                        {action->isSeparator() ? QStringLiteral("-") : action->text(), action->isEnabled()});
                // trigger counts separators too, and the entries are read before it fires, so they
                // show the menu as it was before the action changed anything.
                if (trigger >= 0 && trigger < menu->actions().size())
                    menu->actions().at(trigger)->trigger();
            });
    }
    ~MenuReader() { CEventFilter::setMenuRunner({}); }
    MenuReader(const MenuReader&) = delete;
    MenuReader& operator=(const MenuReader&) = delete;

    int runs = 0;
    int trigger = -1;
    std::vector<Entry> entries;
};

bool requestMenu(QWidget* widget)
{
    // The event can live on the stack because sendEvent delivers it before returning. The result
    // is true only if it was both handled and left accepted.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    return QApplication::sendEvent(widget, &event) && event.isAccepted();
}

class Menus : public ::testing::Test
{
protected:
    Menus()
    {
        // The banks are filled before EX_postInitialize hands the API over, because the target
        // list shows no folders without them.
        api->fillUserBanks();
        api->files[QStringLiteral("/f.t5e")].entries = {{content(63, 8, 0), "0:One"},
                                                        {content(63, 9, 0), "0:Two"}};
        window = std::make_unique<ImportStoreIEditorExtensions<Import>>(nullptr, nullptr);
        // The unique_ptr owns the window, so closing must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->EX_postInitialize(api.api);
        EXPECT_TRUE(window->openFile(QStringLiteral("/f.t5e")));
    }
    // Members die in reverse order: first the window, then the API it uses, then the reader.
    MenuReader reader;
    MemAPIHolder api;
    std::unique_ptr<ImportStoreIEditorExtensions<Import>> window;
};

TEST_F(Menus, AUserBankListOffersAllOpenAndAllCloseOnly)
{
    CLibraryList* list = window->userBankList()->libraryList();
    // The request is consumed: the list itself never sees it.
    EXPECT_TRUE(requestMenu(list));
    ASSERT_EQ(reader.runs, 1);
    EXPECT_EQ(reader.entries, (std::vector<Entry>{{QStringLiteral("All &Open"), true},
                                                  {QStringLiteral("All C&lose"), true}}));
    reader.trigger = 0;
    requestMenu(list);
    for (const CLibraryList::Folder& folder : list->folders())
        EXPECT_TRUE(folder.open) << folder.name.toStdString();
    // The first trigger left every folder open, so this pass sees a real change to closed.
    reader.trigger = 1;
    requestMenu(list);
    for (const CLibraryList::Folder& folder : list->folders())
        EXPECT_FALSE(folder.open) << folder.name.toStdString();
}

TEST_F(Menus, TheVoiceListGreysTheEntryOfTheViewShown)
{
    window->buttonBank->click();
    CLibraryList* list = window->importList()->currentList();
    requestMenu(list);
    EXPECT_EQ(reader.entries, (std::vector<Entry>{{QStringLiteral("All &Open"), true},
                                                  {QStringLiteral("All C&lose"), true},
                                                  {QStringLiteral("-"), true},
                                                  {QStringLiteral("C&ategory"), true},
                                                  {QStringLiteral("&Bank"), false}}));
    // Choosing Category switches the dialog to the category view.
    reader.trigger = 3;
    // Index 3 is C&ategory, since the separator takes index 2.
    requestMenu(list);
    EXPECT_TRUE(window->buttonCategory->isChecked());
    EXPECT_EQ(window->importList()->currentView(), ImportList::categoryView);
    // Back to -1, so the next request reads the menu without switching the view again; the list is
    // fetched anew because the current one has changed.
    reader.trigger = -1;
    requestMenu(window->importList()->currentList());
    ASSERT_EQ(reader.entries.size(), 5u);
    EXPECT_FALSE(reader.entries[3].enabled);
    EXPECT_TRUE(reader.entries[4].enabled);
}

TEST_F(Menus, ARequestWhileAPopupIsActiveOpensNoMenuButIsConsumed)
{
    QMenu popup;
    popup.popup(QPoint(0, 0));
    QApplication::processEvents();
    // Without an active popup the checks below would prove nothing, so the test stops here if the
    // platform didn't show one.
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(requestMenu(window->userBankList()->libraryList()));
    EXPECT_EQ(reader.runs, 0);
    popup.close();
}

TEST(MenuTable, FiltersShareTheTableStringsAndAForeignTargetGetsInertEntries)
{
    MenuReader reader;
    QWidget plain;
    CUserBankEventFilter filter(&plain, nullptr);
    EXPECT_EQ(filter.rowCount(), 5);
    EXPECT_TRUE(filter.isEqualMenu(0, 0, 0, 0));
    EXPECT_TRUE(filter.isEqualMenu(4, 1, 4, 1));
    EXPECT_FALSE(filter.isEqualMenu(3, 0, 4, 0));
    // Rows run from 0 to 4, so row 5 is out of range and equals nothing; after clearList the same
    // holds for row 0.
    EXPECT_FALSE(filter.isEqualMenu(5, 0, 4, 0));
    filter.clearList();
    EXPECT_FALSE(filter.isEqualMenu(0, 0, 0, 0));

    CImportEventFilter importFilter(&plain, nullptr);
    plain.installEventFilter(&importFilter);
    reader.trigger = 0;
    EXPECT_TRUE(requestMenu(&plain));
    EXPECT_EQ(reader.entries.size(), 5u);
    // Not an ImportList: nothing is greyed, and choosing an entry does nothing (no crash, no receiver).
    for (const Entry& entry : reader.entries)
        EXPECT_TRUE(entry.enabled);
    // The open flag must be down again once the runner has returned.
    EXPECT_FALSE(importFilter.isMenuOpen());
}

} // namespace EventFiltersTest
