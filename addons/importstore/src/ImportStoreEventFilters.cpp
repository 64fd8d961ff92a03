// The right-click menus of the import and store lists.
#include "importstore/ImportStoreEventFilters.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>

#include "importstore/ImportList.h"
#include "importstore/UserBankList.h"
#include "utilities/MenuStyle.h"

namespace ImportStoreEventFilters_cpp
{
CEventFilter::MenuRunner& menuRunner()
{
    static CEventFilter::MenuRunner runner;
    return runner;
}

// A "Delete" key of a menu row is shown as "Backspace".
const QRegularExpression& deleteKey()
{
    static const QRegularExpression regEx(QStringLiteral("Delete"));
    return regEx;
}
const QString bs = QStringLiteral("Backspace");
} // namespace ImportStoreEventFilters_cpp

// --- Base ----------------------------------------------------------------------------------------------

CEventFilter::CEventFilter(QWidget* widget, QObject* parent)
    : QObject(parent), target(widget), menuStyle(new CMenuStyle())
{
}

CEventFilter::~CEventFilter()
{
    delete menuStyle;
}

void CEventFilter::setMenuList(const Row* rows, int count)
{
    menuList.clear();
    for (int i = 0; i < count; ++i)
        menuList.push_back(rows[i]);
}

void CEventFilter::clearList()
{
    menuList.clear();
}

void CEventFilter::setMenuRunner(MenuRunner runner)
{
    ImportStoreEventFilters_cpp::menuRunner() = std::move(runner);
}

bool CEventFilter::isActivePopupWidget()
{
    return QApplication::activePopupWidget() != nullptr;
}

bool CEventFilter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return false;
    if (menuOpen)
        return true;
    if (target && target->window() != QApplication::activeWindow())
        target->window()->activateWindow();
    createMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
}

template <class T> void CEventFilter::createMenuList(QMenu* menu, QWidget* widget)
{
    if (!menu)
        return;
    T* receiver = dynamic_cast<T*>(widget);
    bool pendingSeparator = false;
    for (int row = 0; row < rowCount(); ++row)
    {
        const char* const* cells = menuList[row];
        if (!cells[0] || !*cells[0])
        {
            pendingSeparator = true;
            continue;
        }
        if (!isCreateAction(receiver, row))
            continue;
        QString keys = QString::fromLatin1(cells[2]);
        if (keys.contains(ImportStoreEventFilters_cpp::deleteKey()))
            keys = keys.remove(ImportStoreEventFilters_cpp::deleteKey()) + ImportStoreEventFilters_cpp::bs;
        QAction* action = menu->addAction(tr(cells[0]));
        if (!action)
            continue;
        action->setShortcut(QKeySequence(keys));
        if (receiver)
            connect(action, SIGNAL(triggered()), receiver, cells[1]);
        if (pendingSeparator)
            menu->insertSeparator(action);
        pendingSeparator = false;
        if (isMaskMenu(receiver, row))
            action->setEnabled(false);
    }
}

void CEventFilter::runMenu(QMenu* menu, const QPoint& globalPos)
{
    if (ImportStoreEventFilters_cpp::menuRunner())
        ImportStoreEventFilters_cpp::menuRunner()(menu, globalPos);
    else
        menu->exec(globalPos);
}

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

bool CViewerImportStoreEventFilter::isEqualMenu(int row, int column, int tableRow, int tableColumn) const
{
    if (menuList.empty() || row < 0 || row >= rowCount() || column < 0 || column > 2 || tableRow < 0 ||
        tableRow >= RowCount || tableColumn < 0 || tableColumn > 2)
        return false;
    return menuList[row][column] == libraryPopupMenuList[tableRow][tableColumn];
}

template <class T> void CViewerImportStoreEventFilter::showMenu(const QPoint& globalPos)
{
    if (isActivePopupWidget())
        return;
    QPointer<QMenu> menu = new QMenu(target);
    menuOpen = true;
    NS_Utilities::setMenuStyle(static_cast<QStyle*>(menuStyle), menu.data());
    menuPos = globalPos;
    createMenuList<T>(menu, target);
    runMenu(menu, globalPos);
    menuOpen = false;
    if (menu)
        delete menu.data();
}

void CUserBankEventFilter::createMenu(const QPoint& globalPos)
{
    showMenu<UserBankList>(globalPos);
}

bool CUserBankEventFilter::isCreateAction(QWidget*, int row)
{
    return !isEqualMenu(row, 0, RowCategory, 0) && !isEqualMenu(row, 0, RowBank, 0);
}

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
