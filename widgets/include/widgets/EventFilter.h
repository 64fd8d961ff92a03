#pragma once
// The base of the editor's right-click menus, which the main editor and the import and store add-on share. A
// filter is installed on the widgets that offer a menu; a context-menu request that reaches it is consumed,
// the kind's own step runs first (preStep: selecting what lies under the cursor, for instance) and, unless a
// menu of the filter is open already, the kind builds its menu from a static table of rows {label, slot,
// shortcut}: which rows appear is the kind's creation rule (isCreateAction), which are greyed its mask rule
// (isMaskMenu). Every other event passes untouched.
//
// The table's strings are kept, not copied: they belong to the kind's static table, and a row is told by the
// very string of the table (isRow), not only an equal text. GUI thread only; the menu runs modally (a nested
// event loop), during which further requests are consumed without a menu.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <vector>

#include "widgets/widgets_export.h"

class CMenuStyle;
class QWidget;

class WIDGETS_EXPORT CEventFilter : public QObject
{
    Q_OBJECT

public:
    using Row = const char* const[3];

    CEventFilter(QWidget* widget, QObject* parent);
    ~CEventFilter() override;

    // Keeps the rows; the strings themselves are shared with the table, not copied.
    void setMenuList(const Row* rows, int count);
    void clearList();
    int rowCount() const { return static_cast<int>(menuList.size()); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    static bool isActivePopupWidget();

    virtual bool isMaskMenu(QWidget* widget, int row) = 0;
    virtual void createMenu(const QPoint& globalPos) = 0;
    virtual bool isCreateAction(QWidget* widget, int row) = 0;

    QWidget* targetWidget() const { return target; }
    // Where the latest menu was asked for (global coordinates).
    QPoint menuPosition() const { return menuPos; }
    bool isMenuOpen() const { return menuOpen; }
    CMenuStyle* style() const { return menuStyle; }

    // Runs a built menu at a global position; the default is QMenu::exec. Tests install their own to read
    // the menu instead of running it.
    using MenuRunner = std::function<void(QMenu* menu, const QPoint& globalPos)>;
    static void setMenuRunner(MenuRunner runner);

protected:
    // A kind's own step before the menu, for a context-menu event on a watched object (menu not open).
    virtual void preStep(QObject* watched);
    // Fills the menu from the table: rows isCreateAction refuses are left out, a separator row becomes a
    // separator only between two entries shown, entries isMaskMenu names are greyed; a "Delete" key of a row
    // is shown as "Backspace". The actions reach the widget cast to T; when it is not a T they do nothing.
    template <class T> void createMenuList(QMenu* menu, QWidget* widget);
    // The menu over the target seen as a T: made, styled, filled and run, then deleted unless something else
    // deleted it meanwhile; beforeDelete (when given) runs just before that deletion. Nothing while another
    // popup is active.
    template <class T> void showMenu(const QPoint& globalPos, const std::function<void()>& beforeDelete = {});
    void runMenu(QMenu* menu, const QPoint& globalPos);
    // Whether the filter's row holds the very label string of the table's row.
    bool isRow(int row, const Row* table, int tableRow) const;
    // Whether the filter's row and column hold the very string of the table's row and column (a table of
    // tableRows rows); false without rows or out of range.
    bool isTableCell(int row, int column, const Row* table, int tableRows, int tableRow,
                     int tableColumn) const;
    void styleMenu(QMenu* menu) const;

    QWidget* target = nullptr;
    std::vector<const char* const*> menuList;
    bool menuOpen = false;
    QPoint menuPos;
    CMenuStyle* menuStyle = nullptr;
};

template <class T> void CEventFilter::createMenuList(QMenu* menu, QWidget* widget)
{
    if (!menu)
        return;
    T* receiver = dynamic_cast<T*>(widget);
    QWidget* asWidget = dynamic_cast<QWidget*>(receiver);
    static const QRegularExpression deleteKey(QStringLiteral("Delete"));
    bool pendingSeparator = false;
    for (int row = 0; row < rowCount(); ++row)
    {
        const char* const* cells = menuList[row];
        if (!cells[0] || !*cells[0])
        {
            pendingSeparator = true;
            continue;
        }
        if (!isCreateAction(asWidget, row))
            continue;
        QString keys = QString::fromLatin1(cells[2]);
        if (keys.contains(deleteKey))
            keys = keys.remove(deleteKey) + QStringLiteral("Backspace");
        QAction* action = menu->addAction(tr(cells[0]));
        if (!action)
            continue;
        action->setShortcut(QKeySequence(keys));
        if (receiver)
            connect(action, SIGNAL(triggered()), dynamic_cast<QObject*>(receiver), cells[1]);
        if (pendingSeparator && menu->actions().size() > 1)
            menu->insertSeparator(action);
        pendingSeparator = false;
        if (isMaskMenu(asWidget, row))
            action->setEnabled(false);
    }
}

template <class T>
void CEventFilter::showMenu(const QPoint& globalPos, const std::function<void()>& beforeDelete)
{
    if (isActivePopupWidget())
        return;
    QPointer<QMenu> menu = new QMenu(target);
    menuOpen = true;
    styleMenu(menu.data());
    menuPos = globalPos;
    createMenuList<T>(menu, target);
    runMenu(menu, globalPos);
    menuOpen = false;
    if (menu)
    {
        if (beforeDelete)
            beforeDelete();
        delete menu.data();
    }
}
