/*
 * Shows items grouped in folders as rows of fixed height, and handles their selection, filtering,
 * scrolling and drag and drop. Items stay in the order they were added and are known outside by
 * that number; folders hold those numbers in display order. Cursor, anchor and scroll offset are
 * line numbers, counting each folder with shown items and, when it is open, those items, so a
 * change of folders or filter has to count the lines again. Mouse and keys both pass through
 * moveBefore and then moveAfter, which sends or delays the commit. A rebuild runs clearItem,
 * addItem for each row, then restoreCondition.
 */
#include "library/LibraryList.h"

#include <QApplication>
#include <QColor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStaticText>
#include <QWheelEvent>

#include <algorithm>

#include "utilities/WidgetHelpers.h"
#include "widgets/OnOffButton.h"
#include "widgets/Skins.h"
#include "widgets/WidgetSeams.h"

namespace LibraryListDetail
{

// Geometry of the list: a 27-pixel header band, rows of 13 pixels, the row area inset 3 pixels left and
// right.
constexpr int kHeaderHeight = 27;
constexpr int kRowHeight = 13;
constexpr int kSideInset = 3;

// A key move waits 550 ms before its item is committed. Another move during the wait replaces it
// with one of 110 ms, so a quick run of moves commits only the item it ends on.
constexpr int kFirstCommitDelayMs = 550;
constexpr int kNextCommitDelayMs = 110;
constexpr int kFlashMs = 500;
constexpr int kAutoScrollMs = 100;
constexpr int kPageKeyLines = 10;
// Laid-out cell texts kept for repainting.
constexpr qsizetype kFittedTexts = 2048;

// Hit areas and cell positions.
constexpr int kFolderIconX = 5;
// Folder names and check boxes start at the same place, as only item rows have a box. With the
// declared picture the box is 11 pixels wide, covering 25 to 35, and the item name follows at 38.
constexpr int kCheckBoxX = 25;
constexpr int kFolderNameX = 25;
constexpr int kItemNameX = 38;
constexpr int kRenameLeftX = 35;
constexpr int kColumnGap = 7;

// One colour object per value, made on first use.
template <int Red, int Green, int Blue, int Alpha> const QColor& rgba()
{
    static const QColor colour(Red, Green, Blue, Alpha);
    return colour;
}

const QColor& textTitleColor()
{
    return rgba<204, 204, 204, 255>();
}
// The rows' words: a light warm grey, which stands out from the list's dark ground by a contrast of about 7
// (the darker brown of old, about 3, could not be read at 1:1).
const QColor& textNormalColor()
{
    return rgba<204, 170, 140, 255>();
}
const QColor& textSelectColor()
{
    return rgba<255, 255, 255, 255>();
}
const QColor& frameCursorColor()
{
    return rgba<135, 65, 15, 153>();
}
const QColor& frameDragColor()
{
    return rgba<135, 65, 15, 153>();
}
const QColor& frameFlashColor()
{
    return rgba<255, 255, 255, 255>();
}
const QColor& backgroundCursorColor()
{
    return rgba<135, 65, 15, 153>();
}
const QColor& backgroundSelectColor()
{
    // The same brown as under the cursor but at alpha 77 instead of 153, about 30 against 60 per
    // cent, so a selected row stays weaker than the one with the cursor.
    return rgba<135, 65, 15, 77>();
}

const QString& trimLabel()
{
    static const QString label(QChar(0xFB02));
    return label;
}

// Added to the picture-derived size of the two header buttons.
constexpr QPoint kButtonOffset(1, 3);

// The size is set in pixels, not points, so the text keeps to the fixed row height whatever the
// screen's resolution setting.
QFont listFont(const char* family, int pixelSize)
{
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferQuality);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// The row rectangles of row r (inclusive corners).
QRect fillRect(int r, int width)
{
    // Row r owns 13 pixels from 27 + 13r, and the fill covers the lower 11 of them: row 2 owns 53
    // to 65 and is filled from 55 to 65. The two pixels left free keep neighbouring bars apart.
    return QRect(QPoint(kSideInset, 29 + kRowHeight * r), QPoint(width - 4, 39 + kRowHeight * r));
}
QRect frameRect(int r, int width)
{
    // One pixel smaller each way than fillRect, because drawRect with a pen one pixel wide paints
    // one pixel beyond the rectangle's right and bottom. Frame and fill so end on the same pixels.
    return QRect(QPoint(kSideInset, 29 + kRowHeight * r), QPoint(width - 5, 38 + kRowHeight * r));
}

void drawFrame(QPainter& painter, const QRect& rect, const QColor& colour)
{
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
}

} // namespace LibraryListDetail

// Construction
// -------------------------------------------------------------------------------------------------

CLibraryList::CLibraryList(QWidget* parent, const QString& title, int width, Qt::Alignment alignment,
                           bool multiSelect, int sortColumn, bool showCommitted, bool immediateCommit)
    : QWidget(parent), m_nameTitle(title), m_nameWidth(width), m_nameAlignment(alignment),
      m_sortColumn(sortColumn), m_multiSelect(multiSelect), m_showCommitted(showCommitted),
      m_immediateCommit(immediateCommit)
{
    using namespace LibraryListDetail;
    m_headerFont = listFont("Ferrule font 10", 10);
    // The rows at the captions' size: at 7 pixels the smoothed strokes of the stand-in font are too thin
    // to reach their colour, and the rows read dim whatever it is.
    m_folderFont = listFont("Ferrule font 7 Bold", 8);
    m_itemFont = listFont("Ferrule font 7 Reg", 8);
    setFocusPolicy(Qt::ClickFocus);

    // Missing art comes as a placeholder of the declared size, so the geometry below holds either way.
    m_separatorPixmap = NS_Widgets::skinPixmap(QStringLiteral(":/img/common/frul_lin_lib.png"), QSize(2, 16));
    m_folderPixmap = NS_Widgets::skinPixmap(QStringLiteral(":/img/common/frul_frd.png"), QSize(16, 48));
    m_checkPixmap =
        NS_Widgets::skinPixmap(QStringLiteral(":/img/common/frul_nsw_lib_check.png"), QSize(22, 22));
    m_allOpenPixmap =
        NS_Widgets::skinPixmap(QStringLiteral(":/img/common/frul_nsw_all_open.png"), QSize(13, 24));
    m_allClosePixmap =
        NS_Widgets::skinPixmap(QStringLiteral(":/img/common/frul_nsw_all_close.png"), QSize(13, 24));

    // The picture holds two states one above the other, so a button is half its height plus the
    // offset: 13 by 24 gives a button of 14 by 15. The focus proxy leaves the keys with the list
    // after a click on a button.
    auto makeButton = [this](const QPixmap& picture, int y)
    {
        auto* button = new COnOffButton(this);
        button->setnSubImages(2);
        button->setCombinedImage(picture);
        button->setCheckable(false);
        button->setGeometry(6, y, picture.width() + kButtonOffset.x(),
                            picture.height() / 2 + kButtonOffset.y());
        button->setFocusProxy(this);
        return button;
    };
    m_allOpenButton = makeButton(m_allOpenPixmap, 5);
    connect(m_allOpenButton.data(), &QAbstractButton::clicked, this, &CLibraryList::allOpen);
    m_allCloseButton = makeButton(m_allClosePixmap, 17);
    connect(m_allCloseButton.data(), &QAbstractButton::clicked, this, &CLibraryList::allClose);

    m_folderIconWidth = m_folderPixmap.width();
    // The folder picture is a stack of four icons, picked in drawFolder. The check picture is two
    // by two: the column tells whether the row has the cursor, the row whether the box is checked.
    m_folderIconHeight = m_folderPixmap.height() / 4;
    m_checkCellWidth = m_checkPixmap.width() / 2;
    m_checkCellHeight = m_checkPixmap.height() / 2;

    // All four timers are children of the list. The handlers of the commit, flash and click timers
    // stop their timer themselves, while the auto-scroll handler starts its timer again.
    m_commitTimer = NS_Widgets::timerSource().create(this);
    m_flashTimer = NS_Widgets::timerSource().create(this);
    m_clickTimer = NS_Widgets::timerSource().create(this);
    m_autoScrollTimer = NS_Widgets::timerSource().create(this);
    connect(m_commitTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CLibraryList::commitTimeout);
    connect(m_flashTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CLibraryList::flashTimeout);
    connect(m_clickTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CLibraryList::clickTimeout);
    connect(m_autoScrollTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CLibraryList::autoScrollTimeout);
}

CLibraryList::~CLibraryList() = default;

// The pointer leads into the list's own storage: adding or clearing items can make it stale, so it
// must not be kept.
const CLibraryList::Item* CLibraryList::item(int index) const
{
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

const CLibraryList::Folder* CLibraryList::folder(int index) const
{
    return index >= 0 && index < m_folders.size() ? &m_folders[index] : nullptr;
}

bool CLibraryList::commitPending() const
{
    return m_commitTimer->isActive();
}

bool CLibraryList::flashing() const
{
    return m_flashTimer->isActive();
}

bool CLibraryList::autoScrolling() const
{
    return m_autoScrollTimer->isActive();
}

COnOffButton* CLibraryList::allOpenButton() const
{
    return m_allOpenButton.data();
}

COnOffButton* CLibraryList::allCloseButton() const
{
    return m_allCloseButton.data();
}

// Columns and content
// --------------------------------------------------------------------------------------------

void CLibraryList::clearColumn()
{
    m_columns.clear();
}

void CLibraryList::addColumn(const QString& title, int width, Qt::Alignment alignment)
{
    m_columns.append(Column{title, width, alignment});
}

// A folder made here has no items and so takes no line until addItem puts the first one in. For a
// known name only the flag can change, and only from true to false.
void CLibraryList::addFolder(const QString& name, bool folderFlag)
{
    const auto found = m_folderIndex.constFind(name);
    if (found != m_folderIndex.constEnd())
    {
        if (!folderFlag)
            m_folders[found.value()].folderFlag = false;
        return;
    }
    Folder created;
    created.name = name;
    created.folderFlag = folderFlag;
    m_folderIndex.insert(name, int(m_folders.size()));
    m_folders.append(created);
}

QString CLibraryList::subText(const Item& entry, int column) const
{
    // An item may carry fewer sub-texts than there are columns: the missing ones are empty.
    return column >= 0 && column < entry.subTexts.size() ? entry.subTexts[column] : QString();
}

// The item's number is its place in m_items and holds until clearItem. Sorting moves only the
// number inside the folder's entries, so callers can keep tables of their own by this number.
void CLibraryList::addItem(const QString& folderName, const QString& name, const QStringList& subTexts,
                           int group, bool folderFlag, bool checked, bool checkable)
{
    Item added;
    added.name = name;
    added.subTexts = subTexts;
    added.group = group;
    added.checked = checked;
    added.checkable = checkable;
    const int index = int(m_items.size());
    m_items.append(added);

    int folderNumber;
    const auto found = m_folderIndex.constFind(folderName);
    if (found != m_folderIndex.constEnd())
    {
        folderNumber = found.value();
        Folder& existing = m_folders[folderNumber];
        if (!folderFlag)
            existing.folderFlag = false;
        // A folder that addFolder made gets its line with its first item. The counts taken here
        // suppose that every item is shown; execSearch counts again under the filter, which is one
        // reason to end a rebuild with restoreCondition.
        if (existing.entries.isEmpty())
            ++m_lineCount;
    }
    else
    {
        Folder created;
        created.name = folderName;
        created.folderFlag = folderFlag;
        folderNumber = int(m_folders.size());
        m_folderIndex.insert(folderName, folderNumber);
        m_folders.append(created);
        ++m_lineCount;
    }

    Folder& target = m_folders[folderNumber];
    ++target.count;
    // Sort column 0 compares the names and k the k-th sub-text. A negative column, or one beyond
    // the columns added so far, keeps the order of addition.
    if (m_sortColumn < 0 || m_sortColumn > m_columns.size())
    {
        target.entries.append(index);
    }
    else
    {
        // The entries are kept in key order, so the place is the first entry whose key is greater than the
        // new one (equal keys stay in the order of addition); found by halving, as folders hold thousands.
        const int column = m_sortColumn - 1;
        auto keyOf = [this, column](int entry) -> QString
        {
            const Item& other = m_items[entry];
            return column < 0 ? other.name : subText(other, column);
        };
        const QString key = keyOf(index);
        const auto place =
            std::upper_bound(target.entries.begin(), target.entries.end(), key,
                             [&keyOf](const QString& newKey, int entry) { return newKey < keyOf(entry); });
        target.entries.insert(place, index);
    }
    Item& stored = m_items[index];
    stored.folder = folderNumber;
    // With a sort column this is the order of arrival in the folder, not the place in it. The code
    // here tests the folder's cursorOrdinal only for being 0 or more; visibleOrdinal works out the
    // real place.
    stored.ordinal = int(target.entries.size()) - 1;
}

// Only the stored values change: the item keeps its place in the sort order, the filter is not
// applied again, and nothing is repainted. The cached layouts stay usable, as they are found by
// text and not by item.
void CLibraryList::updateItem(int index, const QString& name, const QStringList& subTexts, bool checked)
{
    if (index < 0 || index >= m_items.size())
        return;
    Item& changed = m_items[index];
    changed.name = name;
    changed.subTexts = subTexts;
    changed.checked = checked;
}

// The scroll offset and the names of the open folders are noted before everything goes, for
// restoreCondition to bring back. Names serve because folder numbers are given anew in a rebuild.
// Columns, search word and the filter on checked items stay.
void CLibraryList::clearItem()
{
    m_savedScrollOffset = m_scrollOffset;
    m_savedOpenFolders.clear();
    for (const Folder& kept : std::as_const(m_folders))
        if (kept.open)
            m_savedOpenFolders.insert(kept.name, true);
    m_folders.clear();
    m_items.clear();
    m_folderIndex.clear();
    m_fitted.clear();
    m_lineCount = 0;
    m_scrollOffset = 0;
    release();
}

void CLibraryList::restoreCondition()
{
    m_cursorLine = -1;
    m_anchorLine = -1;
    clearCursorMarks();
    unselectAll();
    m_selectedCount = 0;
    m_selectionGroup = -1;
    m_committedItem = -1;
    // The filter runs first because it sets each folder's count, which reopening then adds to the
    // number of lines. A folder with all its items filtered out is reopened too, adding 0.
    execSearch();
    for (Folder& reopened : m_folders)
    {
        if (!reopened.open && m_savedOpenFolders.value(reopened.name, false))
        {
            reopened.open = true;
            m_lineCount += reopened.count;
        }
    }
    // The offset can come back only after the folders are open. An offset of 40 with 10 rows on
    // the page needs at least 50 lines, and the clamp inside execSearch would have cut it against
    // the shorter list.
    m_scrollOffset = m_savedScrollOffset;
    clampOffset();
    update();
}

// Cursor, anchor, selection and committed item are forgotten together, so none is left pointing at
// lines or items that have gone. No signal is sent, and folders and scrolling stay as they are.
void CLibraryList::release()
{
    m_cursorLine = -1;
    m_anchorLine = -1;
    clearCursorMarks();
    unselectAll();
    m_selectedCount = 0;
    m_selectionGroup = -1;
    m_committedItem = -1;
    update();
}

void CLibraryList::clearCursor()
{
    clearCursorMarks();
}

void CLibraryList::clearSelect()
{
    unselectAll();
}

void CLibraryList::search(const QString& word)
{
    // Blanks at the ends are dropped, so a word of blanks alone filters nothing.
    m_searchWord = word.trimmed();
    execSearch();
}

void CLibraryList::narrowChecked(bool on)
{
    m_checkedOnly = on;
    execSearch();
}

// One walk applies both filters and counts everything that depends on them: the shown items of
// each folder, the number of lines and the cursor's line. An item is shown when its name or any
// sub-text contains the word, in any case, and it is also checked if only checked items are
// wanted. The selection is left alone.
void CLibraryList::execSearch()
{
    m_cursorLine = -1;
    m_lineCount = 0;
    int line = 0;
    for (Folder& current : m_folders)
    {
        current.count = 0;
        const int folderLine = line;
        for (int entry : std::as_const(current.entries))
        {
            Item& candidate = m_items[entry];
            candidate.visible = false;
            if (m_checkedOnly && !candidate.checked)
                continue;
            bool shown = m_searchWord.isEmpty() || candidate.name.contains(m_searchWord, Qt::CaseInsensitive);
            for (int k = 0; !shown && k < candidate.subTexts.size(); ++k)
                shown = candidate.subTexts[k].contains(m_searchWord, Qt::CaseInsensitive);
            if (!shown)
                continue;
            candidate.visible = true;
            ++current.count;
            if (current.open && candidate.cursor)
                m_cursorLine = folderLine + current.count;
        }
        // A folder without a shown item takes no line, so line does not move on and a cursor mark
        // on that folder gives no cursor line.
        if (current.count > 0)
        {
            ++m_lineCount;
            if (current.open)
                m_lineCount += current.count;
            if (current.cursor)
                m_cursorLine = folderLine;
            line = folderLine + 1 + (current.open ? current.count : 0);
        }
    }
    emit moved();
    clampOffset();
    emit scrollChanged();
    update();
    emit selectChanged();
}

void CLibraryList::setScrollOffset(int position)
{
    m_scrollOffset = position;
    clampOffset();
    update();
}

void CLibraryList::adjustLine()
{
    clampOffset();
}

void CLibraryList::intoView()
{
    if (applyIntoView())
        emit scrollChanged();
}

// The highest offset puts the last line on the last row: 50 lines with 12 rows allow 0 to 38. A
// list shorter than the page stays at 0.
void CLibraryList::clampOffset()
{
    if (m_scrollOffset < 0)
        m_scrollOffset = 0;
    else if (m_scrollOffset > m_lineCount - m_pageLines)
        m_scrollOffset = m_lineCount < m_pageLines ? 0 : m_lineCount - m_pageLines;
}

bool CLibraryList::applyIntoView()
{
    if (m_cursorLine < 0)
        return false;
    const int before = m_scrollOffset;
    if (m_cursorLine < m_scrollOffset)
        m_scrollOffset = m_cursorLine;
    else if (m_cursorLine >= m_scrollOffset + m_pageLines)
        m_scrollOffset = m_cursorLine + 1 - m_pageLines;
    return m_scrollOffset != before;
}

void CLibraryList::allOpen()
{
    m_cursorLine = -1;
    int line = 0;
    for (Folder& current : m_folders)
    {
        // A folder with nothing shown is marked open as well, without adding lines, so it comes up
        // open when a later filter shows its items.
        if (current.count <= 0)
        {
            current.open = true;
            continue;
        }
        if (current.cursor)
            m_cursorLine = line;
        if (!current.open)
        {
            current.open = true;
            m_lineCount += current.count;
        }
        ++line;
        // Only the folder that holds the cursor's item has an ordinal of 0 or more, so the items
        // of the others need no walk. By now line is that of the folder's first item.
        if (current.cursorOrdinal >= 0)
        {
            int shown = 0;
            for (int entry : std::as_const(current.entries))
            {
                const Item& candidate = m_items[entry];
                if (!candidate.visible)
                    continue;
                if (candidate.cursor)
                    m_cursorLine = line + shown;
                ++shown;
            }
        }
        line += current.count;
    }
    emit moved();
    clampOffset();
    emit scrollChanged();
    update();
    emit selectChanged();
}

// An item under the cursor has no line once its folder is closed, so the cursor line becomes -1.
// The marks stay, and opening the folder again finds the line from them.
void CLibraryList::allClose()
{
    m_cursorLine = -1;
    int line = 0;
    for (Folder& current : m_folders)
    {
        if (current.count <= 0)
        {
            current.open = false;
            continue;
        }
        if (current.cursor)
            m_cursorLine = line;
        if (current.open)
        {
            current.open = false;
            m_lineCount -= current.count;
        }
        ++line;
    }
    emit moved();
    clampOffset();
    emit scrollChanged();
    update();
    emit selectChanged();
}

void CLibraryList::toggleFolder(int folderNumber)
{
    if (folderNumber < 0 || folderNumber >= m_folders.size())
        return;
    Folder& toggled = m_folders[folderNumber];
    toggled.open = !toggled.open;
    // A filtered folder changes the line count by its shown items only, not by all its entries.
    m_lineCount += toggled.open ? toggled.count : -toggled.count;
    // Lines after the folder moved: find the cursor's line again from the marks.
    m_cursorLine = -1;
    int line = 0;
    for (const Folder& current : std::as_const(m_folders))
    {
        if (current.count <= 0)
            continue;
        if (current.cursor)
            m_cursorLine = line;
        ++line;
        if (!current.open)
            continue;
        if (current.cursorOrdinal >= 0)
        {
            int shown = 0;
            for (int entry : std::as_const(current.entries))
            {
                const Item& candidate = m_items[entry];
                if (!candidate.visible)
                    continue;
                if (candidate.cursor)
                    m_cursorLine = line + shown;
                ++shown;
            }
        }
        line += current.count;
    }
    clampOffset();
    emit scrollChanged();
    update();
}

void CLibraryList::folderUp()
{
    const int top = m_scrollOffset;
    if (top < 1)
        return;
    // If the top row is a folder line, the search starts at the folder before; if it lies among a
    // folder's items, that folder's own line is the goal. Folders without shown items are passed
    // over.
    int start = getFolder(top);
    if (start >= 0)
        --start;
    else
        start = folderOfLine(top);
    while (start >= 0 && m_folders[start].count <= 0)
        --start;
    if (start < 0)
        return;
    skipFolder(start);
}

void CLibraryList::folderDown()
{
    // On the last page there is nothing further to bring up, even if more folders start below the
    // top row.
    if (m_scrollOffset >= m_lineCount - m_pageLines)
        return;
    const int current = folderOfLine(m_scrollOffset);
    if (current < 0)
        return;
    int next = current + 1;
    while (next < m_folders.size() && m_folders[next].count <= 0)
        ++next;
    if (next >= m_folders.size())
        return;
    skipFolder(next);
}

void CLibraryList::skipFolder(int folderNumber)
{
    if (folderNumber < 0 || folderNumber >= m_folders.size() || m_folders[folderNumber].count <= 0)
        return;
    // The clamp may hold the offset back, so a folder near the end can land below the top row.
    m_scrollOffset = getFolderLine(folderNumber);
    clampOffset();
    emit scrollChanged();
    update();
}

// Queries
// --------------------------------------------------------------------------------------------------------

int CLibraryList::folderOfLine(int line) const
{
    if (line < 0 || line >= m_lineCount)
        return -1;
    int start = 0;
    for (int f = 0; f < m_folders.size(); ++f)
    {
        const Folder& current = m_folders[f];
        if (current.count <= 0)
            continue;
        const int span = 1 + (current.open ? current.count : 0);
        if (line < start + span)
            return f;
        start += span;
    }
    return -1;
}

int CLibraryList::getFolder(int line) const
{
    if (line < 0 || line >= m_lineCount)
        return -1;
    int start = 0;
    for (int f = 0; f < m_folders.size(); ++f)
    {
        const Folder& current = m_folders[f];
        if (current.count <= 0)
            continue;
        if (line == start)
            return f;
        const int span = 1 + (current.open ? current.count : 0);
        if (line < start + span)
            return -1;
        start += span;
    }
    return -1;
}

int CLibraryList::getItem(int line) const
{
    if (line < 0 || line >= m_lineCount)
        return -1;
    int start = 0;
    for (const Folder& current : m_folders)
    {
        if (current.count <= 0)
            continue;
        const int span = 1 + (current.open ? current.count : 0);
        if (line >= start + span)
        {
            start += span;
            continue;
        }
        if (line == start)
            return -1;
        const int wanted = line - start - 1;
        // When nothing of the folder is filtered out, its shown items are its entries.
        if (current.count == current.entries.size())
            return current.entries[wanted];
        int shown = 0;
        for (int entry : current.entries)
        {
            if (!m_items[entry].visible)
                continue;
            if (shown == wanted)
                return entry;
            ++shown;
        }
        return -1;
    }
    return -1;
}

int CLibraryList::getLine(const QPoint& pos) const
{
    using namespace LibraryListDetail;
    if (pos.x() < kSideInset || pos.x() >= width() - kSideInset || pos.y() < kHeaderHeight)
        return -1;
    const int row = (pos.y() - kHeaderHeight) / kRowHeight;
    if (row >= m_pageLines || m_scrollOffset + row >= m_lineCount)
        return -1;
    return m_scrollOffset + row;
}

int CLibraryList::getItem(const QPoint& pos) const
{
    return getItem(getLine(pos));
}

int CLibraryList::getFolderLine(int folderNumber) const
{
    if (folderNumber < 0 || folderNumber >= m_folders.size() || m_folders[folderNumber].count <= 0)
        return -1;
    int line = 0;
    for (int f = 0; f < folderNumber; ++f)
    {
        const Folder& current = m_folders[f];
        if (current.count > 0)
            line += 1 + (current.open ? current.count : 0);
    }
    return line < m_lineCount ? line : -1;
}

// Counts the shown entries ahead of the item, whether the item itself is shown or not; callers
// test that themselves. The index must be valid.
int CLibraryList::visibleOrdinal(int index) const
{
    const Item& wanted = m_items[index];
    const Folder& home = m_folders[wanted.folder];
    int shown = 0;
    for (int entry : home.entries)
    {
        if (entry == index)
            return shown;
        if (m_items[entry].visible)
            ++shown;
    }
    return -1;
}

// An item has a line only while it passes the filter and its folder is open; otherwise the answer
// is -1, which flashing and getItemNameRect take as nothing to mark.
int CLibraryList::getItemLine(int index) const
{
    if (index < 0 || index >= m_items.size())
        return -1;
    const Item& wanted = m_items[index];
    if (!wanted.visible || wanted.folder < 0 || wanted.folder >= m_folders.size() ||
        !m_folders[wanted.folder].open)
        return -1;
    const int folderLine = getFolderLine(wanted.folder);
    const int ordinal = visibleOrdinal(index);
    if (folderLine < 0 || ordinal < 0)
        return -1;
    const int line = folderLine + 1 + ordinal;
    return line < m_lineCount ? line : -1;
}

QRect CLibraryList::getLineRect(int line) const
{
    using namespace LibraryListDetail;
    if (line < 0 || line >= m_lineCount || line < m_scrollOffset || line - m_scrollOffset >= m_pageLines)
        return QRect();
    const int r = line - m_scrollOffset;
    // The full 13 pixels of the row, two more at the top than the painted bar, so that
    // neighbouring rows meet without a gap. dragMoveEvent hands it to Qt as the area where its
    // answer holds.
    return QRect(QPoint(kSideInset, kHeaderHeight + kRowHeight * r),
                 QPoint(width() - 4, 39 + kRowHeight * r));
}

QRect CLibraryList::getItemNameRect(int index) const
{
    using namespace LibraryListDetail;
    const int line = getItemLine(index);
    const int r = line - m_scrollOffset;
    if (line < 0 || r < 0 || r >= m_pageLines)
        return QRect();
    return QRect(QPoint(kItemNameX, 29 + kRowHeight * r), QPoint(m_nameWidth + 24, 39 + kRowHeight * r));
}

int CLibraryList::getCursorItem() const
{
    return getItem(m_cursorLine);
}

// Answers an item number, not a folder number: a folder is known outside by its first entry, as in
// the drag and drop hooks. It is -1 when the cursor is not on a folder line.
int CLibraryList::getCursorFolder() const
{
    const int f = getFolder(m_cursorLine);
    if (f < 0 || m_folders[f].entries.isEmpty())
        return -1;
    return m_folders[f].entries.first();
}

// Gives the items in display order, but only those on a line: a selected item that is filtered out
// or in a closed folder is left out, though its mark stays.
QList<int> CLibraryList::getSelectItemList() const
{
    QList<int> selected;
    for (const Folder& current : m_folders)
    {
        if (!current.open || current.count <= 0)
            continue;
        for (int entry : current.entries)
        {
            const Item& candidate = m_items[entry];
            if (candidate.selected && candidate.visible)
                selected.append(entry);
        }
    }
    return selected;
}

QList<int> CLibraryList::getFolderItemList(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    return m_folders[m_items[index].folder].entries;
}

// The rest of the folder in display order, starting with the item itself and including entries
// that the filter hides.
QList<int> CLibraryList::getSinceItemList(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const QList<int>& entries = m_folders[m_items[index].folder].entries;
    const qsizetype at = entries.indexOf(index);
    return at < 0 ? QList<int>() : entries.mid(at);
}

// Cursor and selection
// ------------------------------------------------------------------------------------------

void CLibraryList::unselectAll()
{
    for (Item& each : m_items)
        each.selected = false;
}

void CLibraryList::clearCursorMarks()
{
    for (Item& each : m_items)
        each.cursor = false;
    for (Folder& each : m_folders)
    {
        each.cursor = false;
        each.cursorOrdinal = -1;
    }
}

// One mark exists at a time in the whole list, so the old one goes first. The folder is marked
// too, so that its icon shows the cursor inside it even when it is closed. The index must be
// valid.
void CLibraryList::cursorToItem(int index)
{
    clearCursorMarks();
    Item& target = m_items[index];
    target.cursor = true;
    m_folders[target.folder].cursorOrdinal = target.ordinal;
}

void CLibraryList::showCursor()
{
    if (applyIntoView())
        emit scrollChanged();
    update();
}

// The first half of a move, run at the press: it sets the cursor, starts a selection or extends
// one with Shift. A plain press on an item already selected leaves the others selected, so that
// all of them can be dragged; moveAfter cuts the selection down afterwards. With Command alone the
// whole change is left to moveAfter.
void CLibraryList::moveBefore(int line, bool shift, bool command)
{
    const int f = getFolder(line);
    const int i = f < 0 ? getItem(line) : -1;

    if (m_multiSelect && shift && m_anchorLine >= 0 && (getFolder(m_cursorLine) >= 0 || m_selectedCount > 0))
    {
        // Shift alone replaces the selection with the new range, while Shift with Command adds the
        // range to it.
        if (command)
        {
            if (m_selectedCount == 0)
                m_selectionGroup = -1;
        }
        else
        {
            unselectAll();
            m_selectedCount = 0;
            m_selectionGroup = -1;
        }
        if (line >= 0 && line < m_lineCount)
        {
            // One walk over the line model instead of one look-up per walked line.
            const int low = std::min(m_anchorLine, line);
            const int high = std::min(std::max(m_anchorLine, line), m_lineCount - 1);
            QList<int> range;
            range.reserve(high - low + 1);
            int at = 0;
            for (const Folder& current : std::as_const(m_folders))
            {
                if (current.count <= 0 || at > high)
                    continue;
                if (at >= low)
                    range.append(-1);
                ++at;
                if (!current.open)
                    continue;
                for (int entry : current.entries)
                {
                    if (!m_items[entry].visible)
                        continue;
                    if (at > high)
                        break;
                    if (at >= low)
                        range.append(entry);
                    ++at;
                }
            }
            // Walk from the anchor towards the line, the line itself excluded.
            const int step = line > m_anchorLine ? 1 : -1;
            for (int walked = m_anchorLine; walked != line; walked += step)
            {
                // An anchor left below the last line (the lines shrank since) walks over no item there.
                const int position = walked - low;
                if (position < 0 || position >= range.size())
                    continue;
                const int entry = range[position];
                if (entry < 0)
                    continue;
                Item& candidate = m_items[entry];
                // A selection holds items of one group only. The first item taken sets the group,
                // and those of other groups in the range are passed over.
                if (candidate.selected || (m_selectionGroup != -1 && candidate.group != m_selectionGroup))
                    continue;
                candidate.selected = true;
                ++m_selectedCount;
                if (m_selectionGroup == -1)
                    m_selectionGroup = candidate.group;
            }
        }
    }

    if (i >= 0)
    {
        Item& pressed = m_items[i];
        if (m_multiSelect && shift && (getFolder(m_anchorLine) >= 0 || m_selectedCount > 0))
        {
            if (!pressed.selected && (m_selectionGroup == -1 || m_selectionGroup == pressed.group))
            {
                pressed.selected = true;
                ++m_selectedCount;
                m_selectionGroup = pressed.group;
            }
        }
        else if (m_multiSelect && !shift && command)
        {
            return;
        }
        else if (!pressed.selected)
        {
            // Only a press on an unselected item starts afresh and moves the anchor. On a selected
            // one just the cursor moves.
            unselectAll();
            pressed.selected = true;
            m_selectedCount = 1;
            m_selectionGroup = pressed.group;
            m_anchorLine = line;
        }
        cursorToItem(i);
        m_cursorLine = line;
        emit moved();
        showCursor();
        emit selectChanged();
        return;
    }

    if (f >= 0 && !command)
    {
        clearCursorMarks();
        m_folders[f].cursor = true;
        m_cursorLine = line;
        emit moved();
        if (!shift)
        {
            // A plain move to a folder drops the item selection, which is what lets
            // mousePressEvent offer the folder itself for dragging. With Shift a selection stays,
            // and the anchor moves only if there is none.
            unselectAll();
            m_selectedCount = 0;
            m_selectionGroup = -1;
            m_anchorLine = line;
        }
        else if (m_selectedCount < 1)
        {
            m_anchorLine = line;
        }
        showCursor();
        emit selectChanged();
    }
}

// The second half of a move: it settles the selection that moveBefore left open and commits the
// item. Lines of folders are never committed; moveBefore has dealt with them unless Command was
// held.
void CLibraryList::moveAfter(int line, bool shift, bool command, bool delayed)
{
    using namespace LibraryListDetail;
    const int f = getFolder(line);
    if (f >= 0)
    {
        if (!command)
            return;
        clearCursorMarks();
        m_folders[f].cursor = true;
        m_cursorLine = line;
        emit moved();
        if (m_selectedCount < 1)
            m_anchorLine = line;
        showCursor();
        emit selectChanged();
        return;
    }
    const int i = getItem(line);
    if (i < 0)
        return;
    Item& released = m_items[i];
    if (m_multiSelect && !shift)
    {
        if (!command)
        {
            unselectAll();
            released.selected = true;
            m_selectedCount = 1;
            m_selectionGroup = released.group;
            m_anchorLine = line;
        }
        else
        {
            // Command toggles the one item and leaves the rest. When the last selected item goes,
            // the group is freed, so the next item may be of any group.
            if (released.selected)
            {
                released.selected = false;
                --m_selectedCount;
                if (m_selectedCount <= 0)
                {
                    m_selectedCount = 0;
                    m_selectionGroup = -1;
                }
            }
            else if (m_selectionGroup == -1 || m_selectionGroup == released.group)
            {
                released.selected = true;
                ++m_selectedCount;
                m_selectionGroup = released.group;
            }
            m_anchorLine = line;
            cursorToItem(i);
            m_cursorLine = line;
            emit moved();
        }
    }

    // Mouse moves arrive with delayed false and commit at once. Stopping the timer drops an item
    // still waiting from a key move, which would otherwise be committed after this one and replace
    // it.
    if (!delayed || m_immediateCommit)
    {
        m_commitTimer->stop();
        m_committedItem = i;
        emit committed(i);
    }
    else
    {
        m_pendingItem = i;
        if (m_commitTimer->isActive())
        {
            m_commitTimer->stop();
            m_commitTimer->start(kNextCommitDelayMs);
        }
        else
        {
            m_commitTimer->start(kFirstCommitDelayMs);
        }
    }
    update();
    emit selectChanged();
}

// Puts the cursor on an item from the program's side: it opens the folder, selects the item alone
// and scrolls to it, but sends no committed signal. An item the filter hides is refused.
void CLibraryList::moveCursor(int index)
{
    if (index < 0 || index >= m_items.size() || !m_items[index].visible)
        return;
    const int folderNumber = m_items[index].folder;
    Folder& home = m_folders[folderNumber];
    if (!home.open)
    {
        home.open = true;
        m_lineCount += home.count;
    }
    cursorToItem(index);
    int line = 0;
    for (int f = 0; f < folderNumber; ++f)
    {
        const Folder& current = m_folders[f];
        if (current.count > 0)
            line += 1 + (current.open ? current.count : 0);
    }
    m_cursorLine = line + 1 + std::max(0, visibleOrdinal(index));
    emit moved();
    // With nothing committed yet, as after a rebuild, this item takes the committed look; an
    // earlier committed item keeps it.
    if (m_committedItem < 0)
        m_committedItem = index;
    unselectAll();
    m_items[index].selected = true;
    m_selectedCount = 1;
    m_selectionGroup = m_items[index].group;
    m_anchorLine = m_cursorLine;

    // Qt puts off the resize event of a widget that is not shown yet, so the number of rows is
    // worked out here from the present height before scrolling relies on it.
    m_pageLines = std::max(0, (height() - LibraryListDetail::kHeaderHeight) / LibraryListDetail::kRowHeight);
    const int before = m_scrollOffset;
    clampOffset();
    applyIntoView();
    if (m_scrollOffset != before)
        emit scrollChanged();
    emit scrollChanged();
    update();
}

// Acts like a plain click, with the commit sent at once. A position on no row gives line -1, which
// both halves ignore.
void CLibraryList::select(const QPoint& pos)
{
    const int line = getLine(pos);
    moveBefore(line, false, false);
    moveAfter(line, false, false, false);
}

// The folder is named by any of its items. Nothing is committed or selected afterwards, and the
// cursor line is -1 if the filter hides the whole folder.
void CLibraryList::selectFolder(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    clearCursorMarks();
    unselectAll();
    m_selectedCount = 0;
    m_selectionGroup = -1;
    m_committedItem = -1;
    const int folderNumber = m_items[index].folder;
    m_folders[folderNumber].cursor = true;
    m_cursorLine = getFolderLine(folderNumber);
    update();
}

void CLibraryList::selectItems(QList<int> indices)
{
    bool first = true;
    for (int index : std::as_const(indices))
    {
        if (index < 0 || index >= m_items.size())
            continue;
        // The first valid number takes the cursor, the group and the committed look; the rest are
        // only marked as selected. If no number is valid, the old selection stays untouched.
        if (first)
        {
            first = false;
            clearCursorMarks();
            m_cursorLine = -1;
            unselectAll();
            m_selectedCount = 0;
            m_selectionGroup = m_items[index].group;
            m_committedItem = index;
            moveCursor(index);
        }
        m_items[index].selected = true;
    }
    if (first)
        return;
    // Counting the marks instead of the numbers given keeps the count right when a number comes
    // twice or is out of range.
    m_selectedCount =
        int(std::count_if(m_items.cbegin(), m_items.cend(), [](const Item& each) { return each.selected; }));
    update();
}

void CLibraryList::decision()
{
    // On a folder line the decision opens or closes the folder. Anywhere else, also without a
    // cursor, it asks the owner to close.
    if (m_cursorLine >= 0 && getFolder(m_cursorLine) >= 0)
    {
        toggleFolder(getFolder(m_cursorLine));
        if (applyIntoView())
            emit scrollChanged();
        update();
        return;
    }
    emit requestClose();
}

// Commits the cursor's item without waiting and drops a delayed commit. On a folder line there is
// no item: no signal goes out, and no item counts as committed any more.
void CLibraryList::cursorCommit()
{
    m_committedItem = getItem(m_cursorLine);
    if (m_committedItem < 0)
        return;
    m_commitTimer->stop();
    emit committed(m_committedItem);
    update();
}

// Sends a commit that is still waiting for its delay, so that a key move made just before is not
// lost. With nothing waiting it does nothing.
void CLibraryList::flushCommit()
{
    if (!m_commitTimer->isActive())
        return;
    m_commitTimer->stop();
    m_committedItem = m_pendingItem;
    emit committed(m_pendingItem);
    update();
}

void CLibraryList::commitTimeout()
{
    m_commitTimer->stop();
    m_committedItem = m_pendingItem;
    emit committed(m_pendingItem);
    update();
}

// Flashing
// -------------------------------------------------------------------------------------------------------

void CLibraryList::startFlash()
{
    if (m_flashLines.isEmpty())
        return;
    // Painted at once instead of through update, so the flash appears even if the caller keeps the
    // event loop busy. The noted lines are numbers in the whole list, so the frames move with the
    // rows when it scrolls; a new flash starts the time again.
    repaint();
    m_flashTimer->stop();
    m_flashTimer->start(LibraryListDetail::kFlashMs);
}

void CLibraryList::flashFolder(int index)
{
    m_flashLines.clear();
    if (index >= 0 && index < m_items.size())
    {
        const int line = getFolderLine(m_items[index].folder);
        if (line >= 0)
            m_flashLines.append(line);
    }
    startFlash();
}

void CLibraryList::flashItem(int index)
{
    m_flashLines.clear();
    const int line = getItemLine(index);
    if (line >= 0)
        m_flashLines.append(line);
    startFlash();
}

void CLibraryList::flashItems(QList<int> indices)
{
    m_flashLines.clear();
    for (int index : std::as_const(indices))
    {
        const int line = getItemLine(index);
        if (line >= 0)
            m_flashLines.append(line);
    }
    startFlash();
}

void CLibraryList::flashSelect()
{
    m_flashLines.clear();
    // Without selected items the folder under the cursor flashes instead. Otherwise the lines are
    // counted in one walk, and selected items in closed folders do not flash, as they have no
    // line.
    if (m_selectedCount < 1)
    {
        const int f = getFolder(m_cursorLine);
        if (f >= 0 && m_folders[f].cursor)
            m_flashLines.append(m_cursorLine);
    }
    else
    {
        int line = 0;
        for (const Folder& current : std::as_const(m_folders))
        {
            if (current.count <= 0)
                continue;
            ++line;
            if (!current.open)
                continue;
            for (int entry : current.entries)
            {
                const Item& candidate = m_items[entry];
                if (!candidate.visible)
                    continue;
                if (candidate.selected)
                    m_flashLines.append(line);
                ++line;
            }
        }
    }
    startFlash();
}

void CLibraryList::flashTimeout()
{
    m_flashTimer->stop();
    m_flashLines.clear();
    update();
}

// Painting
// -------------------------------------------------------------------------------------------------------

void CLibraryList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only whole rows count: heights of 157 and 169 both give 10. The signal lets listeners follow
    // the new page size.
    m_pageLines = std::max(0, (height() - LibraryListDetail::kHeaderHeight) / LibraryListDetail::kRowHeight);
    emit scrollChanged();
}

void CLibraryList::paintEvent(QPaintEvent*)
{
    using namespace LibraryListDetail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, false);

    painter.setFont(m_headerFont);
    painter.setPen(textTitleColor());
    painter.drawText(QRect(QPoint(kFolderNameX, 3), QPoint(m_nameWidth + 24, 26)), Qt::AlignCenter,
                     m_nameTitle);
    const int separatorWidth = m_separatorPixmap.width();
    // Sets the separator near the middle of the gap before a column: with a picture 2 pixels wide
    // and the gap of 7 the shift is 4. The first column starts at the name width plus 32, its
    // separator at plus 28.
    const int separatorShift = (separatorWidth + kColumnGap) / 2;
    int x = m_nameWidth + 32;
    for (const Column& column : std::as_const(m_columns))
    {
        painter.drawText(QRect(QPoint(x, 3), QPoint(x + column.width - 1, 26)), Qt::AlignCenter,
                         column.title);
        if (!m_separatorPixmap.isNull())
            painter.drawTiledPixmap(QRect(x - separatorShift, 3, separatorWidth, height() - 6),
                                    m_separatorPixmap);
        x += column.width + kColumnGap;
    }
    if (!m_columns.isEmpty() && x < width() - kSideInset && !m_separatorPixmap.isNull())
        painter.drawTiledPixmap(QRect(x - separatorShift, 3, separatorWidth, height() - 6),
                                m_separatorPixmap);

    int row = 0;
    int line = 0;
    for (const Folder& current : std::as_const(m_folders))
    {
        if (row >= m_pageLines)
            break;
        if (current.count <= 0)
            continue;
        const int span = 1 + (current.open ? current.count : 0);
        // A folder that ends above the first row is passed in one step without a look at its
        // items: one with 20 shown items covers 21 lines. Here line counts all lines and row only
        // the painted ones, so painting stops as soon as the page is full.
        if (line + span <= m_scrollOffset)
        {
            line += span;
            continue;
        }
        if (line >= m_scrollOffset)
            drawFolder(painter, row++, current);
        ++line;
        if (!current.open)
            continue;
        for (int entry : current.entries)
        {
            if (row >= m_pageLines)
                break;
            const Item& shown = m_items[entry];
            if (!shown.visible)
                continue;
            if (line >= m_scrollOffset)
                drawItem(painter, row++, shown, entry);
            ++line;
        }
    }
}

void CLibraryList::drawFitted(QPainter& painter, const QRect& cell, Qt::Alignment alignment,
                              const QString& text, int width)
{
    // Measuring and laying out a text costs far more than drawing it, and scrolling shows the same texts
    // again and again: each is cut to its width and laid out once, until the next rebuild.
    const FitKey key{text, width, painter.font() == m_folderFont};
    auto known = m_fitted.find(key);
    if (known == m_fitted.end())
    {
        // A few pages' worth is what scrolling back and forth needs; a whole long list is not kept.
        if (m_fitted.size() >= LibraryListDetail::kFittedTexts)
            m_fitted.clear();
        QStaticText laidOut(NS_Utilities::trimText(this, painter.font(), text, width,
                                                   LibraryListDetail::trimLabel(), Qt::AlignRight));
        // Without this Qt would guess the format, and a name that looks like markup would be drawn
        // as rich text. Preparing with the painter's font makes the size read below that of the
        // text as drawn.
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), painter.font());
        known = m_fitted.insert(key, laidOut);
    }
    const QSizeF size = known->size();
    qreal x = cell.left();
    if (alignment & Qt::AlignRight)
        x = cell.left() + cell.width() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = cell.left() + (cell.width() - size.width()) / 2;
    qreal y = cell.top();
    if (alignment & Qt::AlignBottom)
        y = cell.top() + cell.height() - size.height();
    else if (alignment & Qt::AlignVCenter)
        y = cell.top() + (cell.height() - size.height()) / 2;
    // Centring can give half pixels; rounding puts the text on whole ones, where it stays sharp.
    painter.drawStaticText(QPointF(qRound(x), qRound(y)), *known);
}

void CLibraryList::drawFolder(QPainter& painter, int row, const Folder& shown)
{
    using namespace LibraryListDetail;
    painter.setFont(m_folderFont);
    QColor text = textNormalColor();
    if (shown.cursor)
    {
        // While items are selected, the folder's cursor is only a frame, so it does not look like
        // part of the selection. Without any, the folder itself is the choice and gets the full
        // bar.
        if (m_selectedCount > 0)
            drawFrame(painter, frameRect(row, width()), frameCursorColor());
        else
            painter.fillRect(fillRect(row, width()), backgroundCursorColor());
        text = textSelectColor();
    }
    const int top = 29 + kRowHeight * row;
    // Open adds 1, the cursor on the folder or on one of its items adds 2: a closed folder with
    // the cursor's item inside uses picture 2, and the same folder open uses picture 3.
    const int image = (shown.open ? 1 : 0) + (shown.cursor || shown.cursorOrdinal >= 0 ? 2 : 0);
    painter.drawPixmap(QPoint(kFolderIconX, top + (11 - m_folderIconHeight) / 2), m_folderPixmap,
                       QRect(0, image * m_folderIconHeight, m_folderIconWidth, m_folderIconHeight));
    painter.setPen(text);
    drawFitted(painter, QRect(QPoint(kFolderNameX, top), QPoint(m_nameWidth + 24, top + 10)), m_nameAlignment,
               shown.name, m_nameWidth);
    const int line = m_scrollOffset + row;
    if (line == m_dropLine)
        drawFrame(painter, frameRect(row, width()), frameDragColor());
    if (m_flashLines.contains(line))
        drawFrame(painter, frameRect(row, width()), frameFlashColor());
}

void CLibraryList::drawItem(QPainter& painter, int row, const Item& shown, int index)
{
    using namespace LibraryListDetail;
    painter.setFont(m_itemFont);
    QColor text = textSelectColor();
    // Cursor and selection together give the strong bar, the cursor alone a frame, the selection
    // alone the weak bar, each with white text. A row with neither is painted in the normal
    // colour, except the committed item, which stays white if the list shows it.
    if (shown.cursor && shown.selected)
        painter.fillRect(fillRect(row, width()), backgroundCursorColor());
    else if (shown.cursor)
        drawFrame(painter, frameRect(row, width()), frameCursorColor());
    else if (shown.selected)
        painter.fillRect(fillRect(row, width()), backgroundSelectColor());
    else if (!(m_showCommitted && index == m_committedItem))
        text = textNormalColor();

    const int top = 29 + kRowHeight * row;
    if (shown.checkable)
        painter.drawPixmap(QPoint(kCheckBoxX, top + (11 - m_checkCellHeight) / 2), m_checkPixmap,
                           QRect((shown.cursor ? 1 : 0) * m_checkCellWidth,
                                 (shown.checked ? 1 : 0) * m_checkCellHeight, m_checkCellWidth,
                                 m_checkCellHeight));
    painter.setPen(text);
    // Item names start 13 pixels right of folder names, so they get 13 pixels less and end at the
    // same edge.
    drawFitted(painter, QRect(QPoint(kItemNameX, top), QPoint(m_nameWidth + 24, top + 10)), m_nameAlignment,
               shown.name, m_nameWidth - 13);
    int x = m_nameWidth + 32;
    for (int k = 0; k < m_columns.size(); ++k)
    {
        const Column& column = m_columns[k];
        const QString cell = subText(shown, k);
        if (!cell.isEmpty())
            drawFitted(painter, QRect(QPoint(x, top), QPoint(x + column.width - 1, top + 10)),
                       column.alignment, cell, column.width);
        x += column.width + kColumnGap;
    }
    const int line = m_scrollOffset + row;
    if (line == m_dropLine)
        drawFrame(painter, frameRect(row, width()), frameDragColor());
    if (m_flashLines.contains(line))
        drawFrame(painter, frameRect(row, width()), frameFlashColor());
}

// Mouse
// ----------------------------------------------------------------------------------------------------------

void CLibraryList::mousePressEvent(QMouseEvent* event)
{
    using namespace LibraryListDetail;
    // Drag data of an earlier press is dropped first, for any button, so a move cannot start a
    // drag with old items.
    m_dragFolder = -1;
    m_dragItems.clear();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedOnSelected = false;
    const Qt::KeyboardModifiers held = NS_Widgets::modifierSource().modifiers();
    m_shiftHeld = held.testFlag(Qt::ShiftModifier);
    m_commandHeld = held.testFlag(Qt::ControlModifier);
    const QPoint pos = event->position().toPoint();
    m_pressLine = getLine(pos);
    if (m_pressLine < 0)
        return;

    const int pressedItem = getItem(m_pressLine);
    if (pressedItem >= 0)
    {
        Item& pressed = m_items[pressedItem];
        // Noted before moveBefore changes the selection: mouseSingleClickEvent needs to know
        // whether the item was selected already when the button went down.
        m_pressedOnSelected = pressed.selected;
        // A press on the box only switches it; cursor and selection stay, and no drag is armed.
        // The flag makes the release pass over its part of the move.
        if (pressed.checkable && pos.x() >= kCheckBoxX && pos.x() < kCheckBoxX + m_checkCellWidth)
        {
            pressed.checked = !pressed.checked;
            update();
            m_checkClicked = true;
            emit toggled(pressedItem, pressed.checked);
            return;
        }
    }

    m_dragArmed = true;
    moveBefore(m_pressLine, m_shiftHeld, m_commandHeld);
    // Without a drag hook the press does the whole move and commits at once. With one, the second
    // half waits for the release, because the press may turn into a drag of the present selection.
    if (!dragHook)
    {
        moveAfter(m_pressLine, m_shiftHeld, m_commandHeld, false);
        return;
    }
    const int pressedFolder = getFolder(m_pressLine);
    if (pressedFolder >= 0)
    {
        // A folder can be dragged only while no item is selected. A press on a selected item takes
        // every selected item on a line along.
        if (m_selectedCount == 0)
            m_dragFolder = pressedFolder;
    }
    else
    {
        const int now = getItem(m_pressLine);
        if (now < 0 || !m_items[now].selected)
            return;
        m_dragItems = getSelectItemList();
    }
    m_pressPos = pos;
}

void CLibraryList::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarming before the call makes the hook run once for each press, however many moves follow.
    if (dragHook && (m_dragFolder >= 0 || !m_dragItems.isEmpty()) && m_dragArmed)
    {
        m_dragArmed = false;
        dragHook(this);
    }
}

void CLibraryList::mouseReleaseEvent(QMouseEvent* event)
{
    using namespace LibraryListDetail;
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
    {
        if (!m_checkClicked)
        {
            const int line = getLine(pos);
            // The icon opens or closes its folder only if the button went down and came up on the
            // same line. The second half of the move below uses the pressed line, not the one
            // under the pointer at the release.
            if (line >= 0 && line == m_pressLine && getFolder(line) >= 0 && pos.x() >= kFolderIconX &&
                pos.x() < kFolderIconX + m_folderIconWidth)
                toggleFolder(getFolder(line));
            if (dragHook)
                moveAfter(m_pressLine, m_shiftHeld, m_commandHeld, false);
        }
        m_dragArmed = false;
        m_checkClicked = false;
        m_pressLine = -1;
    }
    // A click is reported only after the double-click time has passed without a second one. The
    // release is copied because Qt's event does not outlive this call. The release that follows a
    // drop on an item is not a click and is left out.
    if (!m_clickTimer->isActive() && !m_droppedOnItem)
    {
        m_clickPending = true;
        m_clickTimer->start(QApplication::doubleClickInterval());
        m_savedClick =
            std::make_unique<QMouseEvent>(event->type(), event->position(), event->globalPosition(),
                                          event->button(), event->buttons(), event->modifiers());
    }
    m_droppedOnItem = false;
}

void CLibraryList::mouseDoubleClickEvent(QMouseEvent* event)
{
    using namespace LibraryListDetail;
    // Takes back the click that the first release left waiting, so a double click does not also
    // count as a single one.
    m_clickPending = false;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int line = getLine(pos);
    if (line < 0 || line != m_cursorLine)
        return;
    const int f = getFolder(line);
    if (f >= 0)
    {
        // On the icon the first release has switched the folder already, and doing it again would
        // undo that. Beside the icon the double click does the switching.
        if (pos.x() < kFolderIconX || pos.x() >= kFolderIconX + m_folderIconWidth)
            toggleFolder(f);
        return;
    }
    const int i = getItem(line);
    if (i < 0)
        return;
    if (m_items[i].checkable && pos.x() >= kCheckBoxX && pos.x() < kCheckBoxX + m_checkCellWidth)
        return;
    m_dragFolder = -1;
    m_dragItems.clear();
    emit requestClose();
}

void CLibraryList::mouseSingleClickEvent(QMouseEvent* event)
{
    using namespace LibraryListDetail;
    if (!event || event->button() != Qt::LeftButton)
        return;
    const Qt::KeyboardModifiers held = NS_Widgets::modifierSource().modifiers();
    m_shiftHeld = held.testFlag(Qt::ShiftModifier);
    m_commandHeld = held.testFlag(Qt::ControlModifier);
    // Only a plain click on an item that was selected before the press counts as choosing its
    // name; the first click on an item merely selects it. The modifiers are those held now, when
    // the waiting time is over.
    if (m_shiftHeld || m_commandHeld || !m_pressedOnSelected)
        return;
    const QPoint pos = event->position().toPoint();
    const int line = getLine(pos);
    if (line < 0 || line != m_cursorLine || pos.x() < kRenameLeftX || pos.x() > m_nameWidth + 21)
        return;
    const int i = getItem(line);
    if (i >= 0)
        emit nameSelected(i);
}

void CLibraryList::clickTimeout()
{
    m_clickTimer->stop();
    // The saved release is ours until the call returns, whatever the subclass does with the list.
    const std::unique_ptr<QMouseEvent> click = std::move(m_savedClick);
    if (m_clickPending)
    {
        m_clickPending = false;
        mouseSingleClickEvent(click.get());
    }
}

void CLibraryList::wheelEvent(QWheelEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    // Accepted at the ends of the list too, so the parent does not start scrolling when this list
    // can go no further. Each event moves one line.
    event->accept();
    const int before = m_scrollOffset;
    if (event->angleDelta().y() > 0)
    {
        if (m_scrollOffset > 0)
            --m_scrollOffset;
    }
    else if (m_scrollOffset < m_lineCount - m_pageLines)
    {
        ++m_scrollOffset;
    }
    if (m_scrollOffset == before)
        return;
    clampOffset();
    emit scrollChanged();
    update();
}

// Keys
// -----------------------------------------------------------------------------------------------------------

void CLibraryList::keyMove(int target, bool shift, bool command)
{
    target = std::clamp(target, 0, std::max(0, m_lineCount - 1));
    if (getFolder(target) < 0 && getItem(target) < 0)
        return;
    moveBefore(target, shift, command);
    // The last argument asks for a delayed commit, so running through the list with the keys does
    // not commit each item passed, unless the list commits immediately.
    moveAfter(target, shift, command, true);
}

void CLibraryList::keyPressEvent(QKeyEvent* event)
{
    using namespace LibraryListDetail;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool command = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key())
    {
    case Qt::Key_Space:
    {
        const int i = getItem(m_cursorLine);
        if (i >= 0 && m_items[i].checkable)
        {
            m_items[i].checked = !m_items[i].checked;
            update();
            emit toggled(i, m_items[i].checked);
        }
        break;
    }
    case Qt::Key_Home:
        keyMove(0, shift, command);
        break;
    case Qt::Key_End:
        keyMove(m_lineCount - 1, shift, command);
        break;
    case Qt::Key_Up:
        keyMove(m_cursorLine - 1, shift, command);
        break;
    case Qt::Key_Down:
        keyMove(m_cursorLine + 1, shift, command);
        break;
    case Qt::Key_PageUp:
        keyMove(m_cursorLine - kPageKeyLines, shift, command);
        break;
    case Qt::Key_PageDown:
        keyMove(m_cursorLine + kPageKeyLines, shift, command);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    {
        if (m_cursorLine < 0)
            break;
        const int f = getFolder(m_cursorLine);
        // From an item, Left goes to the line of its folder and leaves it open; a second Left then
        // closes it.
        if (event->key() == Qt::Key_Left && f < 0)
        {
            const int home = folderOfLine(m_cursorLine);
            if (home >= 0)
                keyMove(getFolderLine(home), shift, command);
            break;
        }
        // Left works only on an open folder and Right only on a closed one, so repeating a key
        // does not switch it back.
        if (f < 0 || m_folders[f].open != (event->key() == Qt::Key_Left))
            break;
        toggleFolder(f);
        if (applyIntoView())
            emit scrollChanged();
        update();
        break;
    }
    default:
        // Other keys stay unaccepted, so Qt offers them to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}

// Drag and drop
// --------------------------------------------------------------------------------------------------

void CLibraryList::setDropLine(int line)
{
    // Moves within one row come often; only a change of line is worth a repaint.
    if (line == m_dropLine)
        return;
    m_dropLine = line;
    update();
}

void CLibraryList::stopAutoScroll()
{
    m_autoScrollTimer->stop();
}

Qt::DropAction CLibraryList::dragMove(const QPoint& pos, const QMimeData* mime)
{
    using namespace LibraryListDetail;
    // Above the rows the list scrolls up and below them down, as long as the pointer stays within
    // the side insets. A timer already running is not started again, since frequent moves would
    // keep putting off its next step.
    if (pos.x() >= kSideInset && pos.x() < width() - kSideInset)
    {
        if (pos.y() < kHeaderHeight)
        {
            m_autoScrollUp = true;
            if (!m_autoScrollTimer->isActive())
                m_autoScrollTimer->start(kAutoScrollMs);
        }
        else if (pos.y() >= kHeaderHeight + kRowHeight * m_pageLines)
        {
            m_autoScrollUp = false;
            if (!m_autoScrollTimer->isActive())
                m_autoScrollTimer->start(kAutoScrollMs);
        }
        else
        {
            stopAutoScroll();
        }
    }
    else
    {
        stopAutoScroll();
    }

    // The answer stays at no action unless a hook returns true and sets one. A folder is named to
    // its hook by its first entry.
    Qt::DropAction action = Qt::IgnoreAction;
    const int line = getLine(pos);
    const int f = getFolder(line);
    if (f >= 0)
    {
        if (folderDragHook && !m_folders[f].entries.isEmpty() &&
            !folderDragHook(this, m_folders[f].entries.first(), mime, &action))
            action = Qt::IgnoreAction;
    }
    else
    {
        const int i = getItem(line);
        if (i >= 0 && itemDragHook && !itemDragHook(this, i, mime, &action))
            action = Qt::IgnoreAction;
    }
    // The frame marks only a line that would take the drop, so the user sees where letting go has
    // an effect.
    setDropLine(action != Qt::IgnoreAction ? line : -1);
    return action;
}

void CLibraryList::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void CLibraryList::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const Qt::DropAction action = dragMove(pos, event->mimeData());
    // The event is accepted even when nothing can be dropped here: Qt sends no moves to a widget
    // that refused the enter, and auto-scrolling lives on them. Giving the row's rectangle tells
    // Qt that the answer holds within that row.
    event->setDropAction(action);
    const QRect row = getLineRect(getLine(pos));
    if (row.isNull())
        event->accept();
    else
        event->accept(row);
}

void CLibraryList::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropLine(-1);
    stopAutoScroll();
}

void CLibraryList::dropEvent(QDropEvent* event)
{
    // The frame and the scrolling end before a hook runs, as no leave event follows a drop. The
    // line is worked out afresh from the drop's position.
    setDropLine(-1);
    stopAutoScroll();
    const int line = getLine(event->position().toPoint());
    Qt::DropAction action = Qt::IgnoreAction;
    bool taken = false;
    const int f = getFolder(line);
    if (f >= 0)
    {
        if (folderDropHook && !m_folders[f].entries.isEmpty())
            taken = folderDropHook(this, m_folders[f].entries.first(), event->mimeData(), &action);
    }
    else
    {
        const int i = getItem(line);
        if (i >= 0 && itemDropHook)
        {
            taken = itemDropHook(this, i, event->mimeData(), &action);
            // The button's release still reaches the list after the drop; this flag keeps
            // mouseReleaseEvent from taking it for a click.
            if (taken)
                m_droppedOnItem = true;
        }
    }
    if (!taken)
    {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CLibraryList::autoScrollTimeout()
{
    // The step may go one line too far at either end; the clamp below brings it back.
    if (m_autoScrollUp)
        --m_scrollOffset;
    else
        ++m_scrollOffset;
    clampOffset();
    emit scrollChanged();
    update();
    // It keeps running until a move over the rows, the drag leaving, or a drop stops it.
    m_autoScrollTimer->start(LibraryListDetail::kAutoScrollMs);
}
