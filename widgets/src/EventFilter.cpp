// The base of the editor's right-click menus.
#include "widgets/EventFilter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QStyle>
#include <QWidget>

#include "utilities/MenuStyle.h"

namespace WidgetsEventFilterDetail
{
CEventFilter::MenuRunner& menuRunner()
{
    // Built on the first call and shared by the whole process, so one setMenuRunner() call affects
    // every CEventFilter. It stays empty, and runMenu() uses exec(), until a runner is set.
    static CEventFilter::MenuRunner runner;
    return runner;
}
} // namespace WidgetsEventFilterDetail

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
    WidgetsEventFilterDetail::menuRunner() = std::move(runner);
}

bool CEventFilter::isActivePopupWidget()
{
    return QApplication::activePopupWidget() != nullptr;
}

void CEventFilter::preStep(QObject*) {}

bool CEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return false;
    // While menuOpen is set, a further request is consumed here, so no second menu is built on top
    // of the first.
    if (menuOpen)
        return true;
    if (watched)
        preStep(watched);
    if (target && target->window() != QApplication::activeWindow())
        target->window()->activateWindow();
    // The cast relies on the type check at the top: only a ContextMenu event gets this far.
    createMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
}

bool CEventFilter::isRow(int row, const Row* table, int tableRow) const
{
    // Only column 0 is compared. row is checked against the current list, but tableRow is not, so
    // the caller must pass a row that exists in table.
    return row >= 0 && row < rowCount() && menuList[row][0] == table[tableRow][0];
}

bool CEventFilter::isTableCell(int row, int column, const Row* table, int tableRows, int tableRow,
                               int tableColumn) const
{
    // Both tables have columns 0 to 2. An index outside either one gives false instead of a read
    // past the end.
    if (menuList.empty() || row < 0 || row >= rowCount() || column < 0 || column > 2 || tableRow < 0 ||
        tableRow >= tableRows || tableColumn < 0 || tableColumn > 2)
        return false;
    return menuList[row][column] == table[tableRow][tableColumn];
}

void CEventFilter::styleMenu(QMenu* menu) const
{
    NS_Utilities::setMenuStyle(static_cast<QStyle*>(menuStyle), menu);
}

void CEventFilter::runMenu(QMenu* menu, const QPoint& globalPos)
{
    if (WidgetsEventFilterDetail::menuRunner())
        WidgetsEventFilterDetail::menuRunner()(menu, globalPos);
    else
        menu->exec(globalPos);
}
