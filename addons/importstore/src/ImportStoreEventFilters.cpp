// The right-click menus of the import and store lists.
#include "importstore/ImportStoreEventFilters.h"

#include "importstore/ImportList.h"
#include "importstore/UserBankList.h"

// --- The add-on's table --------------------------------------------------------------------------------

const CEventFilter::Row CViewerImportStoreEventFilter::libraryPopupMenuList[RowCount] = {
    {QT_TRANSLATE_NOOP("CEventFilter", "All &Open"), "1allOpen()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "All C&lose"), "1allClose()", ""},
    {"", "", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "C&ategory"), "1doCategory()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Bank"), "1doBank()", ""},
};

CViewerImportStoreEventFilter::CViewerImportStoreEventFilter(QWidget* widget, QObject* parent)
    : CEventFilter(widget, parent)
{
    setMenuList(libraryPopupMenuList, RowCount);
}

bool CViewerImportStoreEventFilter::isMaskMenu(QWidget*, int)
{
    return false;
}

void CViewerImportStoreEventFilter::createMenu(const QPoint&) {}

bool CViewerImportStoreEventFilter::isCreateAction(QWidget*, int)
{
    return true;
}

// Answers whether a menu position is a given cell of this table, which lets the filters below name
// rows by constants such as RowBank.
bool CViewerImportStoreEventFilter::isEqualMenu(int row, int column, int tableRow, int tableColumn) const
{
    return isTableCell(row, column, libraryPopupMenuList, RowCount, tableRow, tableColumn);
}

void CUserBankEventFilter::createMenu(const QPoint& globalPos)
{
    showMenu<UserBankList>(globalPos);
}

// The Category and Bank rows switch the view of an import list and have no use in a plain bank
// list, so no action is created for them.
bool CUserBankEventFilter::isCreateAction(QWidget*, int row)
{
    return !isEqualMenu(row, 0, RowCategory, 0) && !isEqualMenu(row, 0, RowBank, 0);
}

// Masks the row of the view already on show. With bankView current, the Bank row gives true and
// the Category row false; with categoryView it is the other way round, and in a view that is
// neither, both rows are masked. A widget that is no ImportList has nothing masked.
bool CImportEventFilter::isMaskMenu(QWidget* widget, int row)
{
    auto* list = dynamic_cast<ImportList*>(widget);
    if (!list)
        return false;
    if (isEqualMenu(row, 0, RowCategory, 0))
        return list->currentView() != ImportList::bankView;
    if (isEqualMenu(row, 0, RowBank, 0))
        return list->currentView() != ImportList::categoryView;
    return false;
}

void CImportEventFilter::createMenu(const QPoint& globalPos)
{
    showMenu<ImportList>(globalPos);
}
