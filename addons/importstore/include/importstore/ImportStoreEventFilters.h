#pragma once
// The right-click menus of the import and store lists. A filter is installed on the widgets that offer the
// menu; a context-menu request that reaches it is consumed and, unless a menu of the filter is open already,
// builds a menu from the add-on's static table of rows {label, slot, shortcut}: All Open and All Close on
// every list, and a separator, Category and Bank on the import voice list, where the entry of the view shown
// is greyed. Every other event passes untouched.
//
// The filter base CEventFilter is the widgets library's, the same the main editor's menus derive from. GUI
// thread only; the menu runs modally (a nested event loop), during which further
// requests are consumed without a menu.

#include <QObject>
#include <QPoint>

#include "widgets/EventFilter.h"

class QWidget;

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

    static const Row libraryPopupMenuList[RowCount];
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
