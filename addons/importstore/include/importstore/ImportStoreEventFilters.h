#pragma once
// The right-click menus of the import and store lists. A filter is installed on the widgets that offer the
// menu; a context-menu request that reaches it is consumed and, unless a menu of the filter is open already,
// builds a menu from the add-on's static table of rows {label, slot, shortcut}: All Open and All Close on
// every list, and a separator, Category and Bank on the import voice list, where the entry of the view shown
// is greyed. Every other event passes untouched.
//
// CEventFilter is the add-on's own build of the editor's filter base: the add-on does not link the main
// editor's classes. GUI thread only; the menu runs modally (a nested event loop), during which further
// requests are consumed without a menu.

#include <QObject>
#include <QPoint>

#include <functional>
#include <vector>

class CMenuStyle;
class QMenu;
class QWidget;

class CEventFilter : public QObject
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
    bool isMenuOpen() const { return menuOpen; }
    CMenuStyle* style() const { return menuStyle; }

    // Runs a built menu at a global position; the default is QMenu::exec. Tests install their own to read
    // the menu instead of running it.
    using MenuRunner = std::function<void(QMenu* menu, const QPoint& globalPos)>;
    static void setMenuRunner(MenuRunner runner);

protected:
    // Fills the menu from the table: rows isCreateAction refuses are left out, a separator row becomes a
    // separator only directly before the next entry shown, entries isMaskMenu names are greyed. The actions
    // reach the target cast to T; when it is not a T they do nothing.
    template <class T> void createMenuList(QMenu* menu, QWidget* widget);
    void runMenu(QMenu* menu, const QPoint& globalPos);

    QWidget* target = nullptr;
    std::vector<const char* const*> menuList;
    bool menuOpen = false;
    CMenuStyle* menuStyle = nullptr;
};

// Holds the add-on's menu table (five rows: All Open, All Close, a separator, Category, Bank).
class CViewerImportStoreEventFilter : public CEventFilter
{
    Q_OBJECT

public:
    enum TableRow
    {
        RowAllOpen = 0,
        RowAllClose = 1,
        RowSeparator = 2,
        RowCategory = 3,
        RowBank = 4,
        RowCount = 5
    };

    CViewerImportStoreEventFilter(QWidget* widget, QObject* parent);

    bool isMaskMenu(QWidget* widget, int row) override;
    void createMenu(const QPoint& globalPos) override;
    bool isCreateAction(QWidget* widget, int row) override;
    // The filter's row and column hold the very string (not only an equal text) of the table's row and
    // column; false without a table or out of range.
    bool isEqualMenu(int row, int column, int tableRow, int tableColumn) const;
    QPoint menuPosition() const { return menuPos; }

    static const Row libraryPopupMenuList[RowCount];

protected:
    // The menu over the target seen as a T: created, styled, filled, run, deleted.
    template <class T> void showMenu(const QPoint& globalPos);

    QPoint menuPos;
};

// The user-bank lists: All Open and All Close.
class CUserBankEventFilter : public CViewerImportStoreEventFilter
{
    Q_OBJECT

public:
    using CViewerImportStoreEventFilter::CViewerImportStoreEventFilter;
    void createMenu(const QPoint& globalPos) override;
    bool isCreateAction(QWidget* widget, int row) override;
};

// The import voice list: All Open, All Close, Category (greyed in the category view), Bank (greyed in the
// bank view).
class CImportEventFilter : public CViewerImportStoreEventFilter
{
    Q_OBJECT

public:
    using CViewerImportStoreEventFilter::CViewerImportStoreEventFilter;
    bool isMaskMenu(QWidget* widget, int row) override;
    void createMenu(const QPoint& globalPos) override;
};
