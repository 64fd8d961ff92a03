#pragma once
// The owner-drawn list of every library panel (voice, arpeggio, wave and multi) and of the import and store
// add-on: items grouped under folders, a name column and any number of further text columns, one cursor row,
// a selection (single, or multiple within one group), the commit of the chosen item (the panels audition it),
// a text search and a favourites filter, flashing rows, and drag and drop handed to the owner's hooks.
//
// Model. Items are addressed by their index in the order of addition, folders by the order their names were
// first used, rows by line numbers; -1 means none throughout. Lines are numbered from 0: for each folder with
// shown items, its folder line, followed (when the folder is open) by one line per shown item in folder
// order. Line L is drawn as row L - scrollOffset() under a 27-pixel header, rows 13 pixels high.
//
// Filling: addColumn once per further column; then, for every refresh, clearItem(), addItem (and addFolder)
// for every entry, restoreCondition(), and usually moveCursor for the owner's current entry. clearItem keeps
// the open folders (by name), the scroll position, the search text and the favourites filter for
// restoreCondition. An item carrying fewer sub-texts than there are columns sorts and draws as empty texts in
// the missing columns.
//
// Input runs in two steps (moveBefore on press, moveAfter on release; both at once without a drag hook, and
// both for a key). Keyboard moves commit after a delay (550 ms for the first move, 110 ms when a further move
// restarts the wait) unless immediateCommit is set. The widget's timers (commit, 500 ms flash, 100 ms
// auto-scroll during a drag, the single-click wait) come from NS_Widgets::timerSource(), the live modifier
// keys from NS_Widgets::modifierSource(), so a test installs fakes of both before it builds a list.
//
// Every operation accepts any index: out of range, it is ignored or answered with -1, an empty list or a null
// rectangle. GUI thread only. The widget is owned by its parent; the hooks are plain function pointers the
// owner assigns after construction (owners find themselves through the list's parent widget).

#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <Qt>

#include <memory>

class COnOffButton;
class QMimeData;
class QMouseEvent;
class QPainter;

namespace NS_Widgets
{
class CWidgetTimer;
}

class CLibraryList : public QWidget
{
    Q_OBJECT

public:
    // A further text column (the name column is not one of them).
    struct Column
    {
        QString title;
        int width = 0;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    struct Folder
    {
        QString name;            // unique key of the folder
        bool folderFlag = false; // recorded for the owner; the list does not read it
        bool open = false;
        bool cursor = false;    // the cursor is on the folder row
        int cursorOrdinal = -1; // ordinal of the item holding the cursor inside this folder, -1
        int count = 0;          // shown items; a folder with none has no row
        QList<int> entries;     // item indices in display order
    };

    struct Item
    {
        QString name;
        QStringList subTexts; // one per further column, in column order
        int group = 0;        // a multiple selection only joins items of one group
        bool visible = true;  // passes the search and the favourites filter
        bool cursor = false;
        bool selected = false;
        bool checked = false;   // favourite mark
        bool checkable = false; // the row shows a check box
        int folder = -1;
        int ordinal = 0; // items its folder held before it
    };

    // Starts a drag: builds the data and runs the drag itself.
    using DragHook = void (*)(CLibraryList* list);
    // Asked while a drag passes a row (folder rows give the folder's first item) and on a drop: returns true
    // and sets *action to accept the row, or performs the drop.
    using DropHook = bool (*)(CLibraryList* list, int item, const QMimeData* mime, Qt::DropAction* action);

    // title, width and alignment describe the name column.
    CLibraryList(QWidget* parent, const QString& title, int width, Qt::Alignment alignment, bool multiSelect,
                 int sortColumn, bool showCommitted, bool immediateCommit);
    ~CLibraryList() override;

    DragHook dragHook = nullptr;
    DropHook folderDragHook = nullptr;
    DropHook itemDragHook = nullptr;
    DropHook folderDropHook = nullptr;
    DropHook itemDropHook = nullptr;

    // Read accessors (the panels feed their scroll bar from the first three).
    int scrollOffset() const { return m_scrollOffset; }
    int lineCount() const { return m_lineCount; }
    int pageLines() const { return m_pageLines; }
    int cursorLine() const { return m_cursorLine; }
    int anchorLine() const { return m_anchorLine; }
    int selectedCount() const { return m_selectedCount; }
    int selectionGroup() const { return m_selectionGroup; }
    int committedItem() const { return m_committedItem; }
    int pendingItem() const { return m_pendingItem; }
    int sortColumn() const { return m_sortColumn; }
    bool multiSelect() const { return m_multiSelect; }
    bool showCommitted() const { return m_showCommitted; }
    bool immediateCommit() const { return m_immediateCommit; }
    int nameWidth() const { return m_nameWidth; }
    const QString& nameTitle() const { return m_nameTitle; }
    const QString& searchWord() const { return m_searchWord; }
    bool checkedOnly() const { return m_checkedOnly; }
    const QList<Column>& columns() const { return m_columns; }
    const QList<Folder>& folders() const { return m_folders; }
    const QList<Item>& items() const { return m_items; }
    // The item or folder at an index, null when out of range.
    const Item* item(int index) const;
    const Folder* folder(int index) const;
    const QList<int>& flashLines() const { return m_flashLines; }
    int dropLine() const { return m_dropLine; }
    // A keyboard commit waits for its timer; a flash is shown.
    bool commitPending() const;
    bool flashing() const;
    bool autoScrolling() const;
    COnOffButton* allOpenButton() const;
    COnOffButton* allCloseButton() const;

    // Columns and content.
    void clearColumn();
    void addColumn(const QString& title, int width, Qt::Alignment alignment);
    void addFolder(const QString& name, bool folderFlag);
    void addItem(const QString& folder, const QString& name, const QStringList& subTexts, int group,
                 bool folderFlag, bool checked, bool checkable);
    void updateItem(int index, const QString& name, const QStringList& subTexts, bool checked);
    void clearItem();
    void restoreCondition();
    void clearCursor();
    void clearSelect();
    void execSearch();
    void adjustLine();
    void intoView();
    void skipFolder(int folder);

    // Queries.
    int getFolder(int line) const;
    int getItem(int line) const;
    int getLine(const QPoint& pos) const;
    int getItem(const QPoint& pos) const;
    int getFolderLine(int folder) const;
    int getItemLine(int index) const;
    QRect getLineRect(int line) const;
    QRect getItemNameRect(int index) const;
    int getCursorItem() const;
    int getCursorFolder() const;
    QList<int> getSelectItemList() const;
    QList<int> getFolderItemList(int index) const;
    QList<int> getSinceItemList(int index) const;

    // Cursor, selection, commit and flashing.
    void moveCursor(int index);
    void moveBefore(int line, bool shift, bool command);
    void moveAfter(int line, bool shift, bool command, bool delayed);
    void select(const QPoint& pos);
    void selectFolder(int index);
    void selectItems(QList<int> indices);
    void cursorCommit();
    void flushCommit();
    void flashFolder(int index);
    void flashItem(int index);
    void flashItems(QList<int> indices);
    void flashSelect();

    // The drop action a drag over pos is given, with the drop target frame and the auto-scroll that go with
    // it (the drag enter and move events answer it).
    Qt::DropAction dragMove(const QPoint& pos, const QMimeData* mime);

public slots:
    void setScrollOffset(int position);
    void allOpen();
    void allClose();
    void folderUp();
    void folderDown();
    void decision();
    void search(const QString& word);
    void narrowChecked(bool on);
    void release();

signals:
    void moved();
    void scrollChanged();
    void selectChanged();
    void committed(int index);
    void nameSelected(int index);
    void requestClose();
    void toggled(int index, bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A click that no double click followed (the saved release, after the double-click interval).
    virtual void mouseSingleClickEvent(QMouseEvent* event);

    void drawFolder(QPainter& painter, int row, const Folder& folder);
    void drawItem(QPainter& painter, int row, const Item& item, int index);

private:
    // Helpers shared by the operations.
    void clampOffset();
    bool applyIntoView();
    void showCursor();
    void unselectAll();
    void clearCursorMarks();
    void cursorToItem(int index);
    void toggleFolder(int folder);
    int folderOfLine(int line) const;
    int visibleOrdinal(int index) const;
    QString subText(const Item& item, int column) const;
    void startFlash();
    void keyMove(int target, bool shift, bool command);
    void commitTimeout();
    void flashTimeout();
    void clickTimeout();
    void autoScrollTimeout();
    void setDropLine(int line);
    void stopAutoScroll();
    // Draws a text in a cell with the painter's font and pen, cut to width with the trim mark when it does
    // not fit; the cut text is laid out once and kept (a bounded number) until the next rebuild.
    void drawFitted(QPainter& painter, const QRect& cell, Qt::Alignment alignment, const QString& text,
                    int width);

    struct FitKey
    {
        QString text;
        int width;
        bool folderFont;
        bool operator==(const FitKey& other) const
        {
            return width == other.width && folderFont == other.folderFont && text == other.text;
        }
        friend size_t qHash(const FitKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.width, key.folderFont);
        }
    };

    QString m_nameTitle;
    int m_nameWidth;
    Qt::Alignment m_nameAlignment;
    int m_sortColumn;
    QPixmap m_separatorPixmap;
    QPixmap m_folderPixmap;
    QPixmap m_checkPixmap;
    QPixmap m_allOpenPixmap;
    QPixmap m_allClosePixmap;
    QFont m_headerFont;
    QFont m_folderFont;
    QFont m_itemFont;
    QPointer<COnOffButton> m_allOpenButton;
    QPointer<COnOffButton> m_allCloseButton;
    bool m_multiSelect;
    NS_Widgets::CWidgetTimer* m_flashTimer = nullptr;
    int m_scrollOffset = 0;
    int m_cursorLine = -1;
    int m_lineCount = 0;
    int m_pageLines = 0;
    int m_anchorLine = -1;
    int m_pressLine = -1;
    int m_dropLine = -1;
    QList<int> m_flashLines;
    int m_selectedCount = 0;
    int m_selectionGroup = -1;
    bool m_pressedOnSelected = false;
    bool m_shiftHeld = false;
    bool m_commandHeld = false;
    bool m_showCommitted;
    bool m_immediateCommit;
    int m_committedItem = -1;
    int m_pendingItem = -1;
    NS_Widgets::CWidgetTimer* m_commitTimer = nullptr;
    int m_folderIconWidth = 0;
    int m_folderIconHeight = 0;
    int m_checkCellWidth = 0;
    int m_checkCellHeight = 0;
    QList<Column> m_columns;
    QList<Folder> m_folders;
    QList<Item> m_items;
    QHash<QString, int> m_folderIndex;
    QString m_searchWord;
    bool m_checkedOnly = false;
    int m_savedScrollOffset = 0;
    QHash<QString, bool> m_savedOpenFolders;
    int m_dragFolder = -1;
    QList<int> m_dragItems;
    QPoint m_pressPos;
    bool m_dragArmed = false;
    bool m_checkClicked = false;
    NS_Widgets::CWidgetTimer* m_autoScrollTimer = nullptr;
    bool m_autoScrollUp = false;
    bool m_clickPending = false;
    NS_Widgets::CWidgetTimer* m_clickTimer = nullptr;
    std::unique_ptr<QMouseEvent> m_savedClick;
    bool m_droppedOnItem = false;
    QHash<FitKey, QStaticText> m_fitted;
};
