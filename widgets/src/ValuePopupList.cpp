/*
 * Shows a CVPopup field's items in a popup window, with the current item on a fixed row and an
 * optional column of categories beside the items. initialize() has to run first: it copies the
 * field's settings and works out the areas that hit testing and painting share. Mouse, wheel and
 * timer input is turned into a code for the part under the pointer, and a chosen item goes through
 * pick() to the field's popupSelected(). The current item itself moves in select(), which also
 * keeps the stripes attached to their items.
 */
#include "widgets/ValuePopupList.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "ChooserSupport.h"
#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/ValuePopup.h"
#include "widgets/WidgetSeams.h"

namespace value_popup_list
{

// Resting on an arrow waits 300 ms for the first step, then scrollTick() repeats every 100 ms, so
// steps fall at 300, 400 and 500 ms.
constexpr int kFirstScrollMs = 300;
constexpr int kScrollMs = 100;
constexpr int kHighlightMs = 100;

using NS_Widgets::Choosers::boundAndReady;

// a mod n in 0 .. n - 1 (n above 0).
int wrapped(long long a, int n)
{
    // The % operator keeps the sign of the dividend: with n = 5, -1 % 5 is -1, and adding 5 gives
    // 4, the last item. Callers rule out n = 0 first, since that would divide by zero.
    const long long r = a % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

// Where a point falls in a column of rows of the given height, each followed by the spacer: the row, or -1 in
// a spacer or before the first row.
int rowAt(int y, int top, int rowHeight, int spacer)
{
    const int relative = y - top;
    const int pitch = rowHeight + spacer;
    // The pitch test also protects the modulus below from zero. There is no upper limit here, so
    // callers compare the row with the number they show.
    if (relative < 0 || pitch <= 0)
        return -1;
    // With rows of 20 and a spacer of 2 the pitch is 22: an offset of 43 leaves 21, which is in
    // the spacer and gives -1, while 44 leaves 0 and gives row 2.
    return relative % pitch < rowHeight ? relative / pitch : -1;
}

} // namespace value_popup_list

CVPopupPrivatePopup::CVPopupPrivatePopup(CVPopup* field) : TDoubleBuffered(field, Qt::Popup), m_field(field)
{
    if (field)
        setFocusPolicy(field->focusPolicy());
    // Without tracking, Qt sends move events only while a button is held, and hovering could
    // neither mark a row nor start a scroll.
    setAttribute(Qt::WA_MouseTracking);
    m_highlightTimer = NS_Widgets::timerSource().create(this);
    m_scrollTimer = NS_Widgets::timerSource().create(this);
    connect(m_highlightTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CVPopupPrivatePopup::highlightDone);
    connect(m_scrollTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CVPopupPrivatePopup::scrollTick);
}

CVPopupPrivatePopup::~CVPopupPrivatePopup() = default;

CVPopup* CVPopupPrivatePopup::field() const
{
    return m_field;
}

// Layout
// -----------------------------------------------------------------------------------------------------

void CVPopupPrivatePopup::initialize(const QStringList& items, int current, CVPopupPrivateSpin* spin,
                                     bool openFromSpin, bool containsSelectRect)
{
    CVPopup* field = m_field;
    if (!field)
        return;
    m_spin = spin;
    m_current = current;
    m_hover = kNothing;
    m_pressed = kNothing;
    m_scrollTarget = kNothing;
    m_openedFromSpin = openFromSpin;
    m_stepDirection = kNoDirection;
    m_stripePhase = false;
    m_firstScrollStep = false;

    m_itemAlignment = field->itemAlignment();
    m_categoryAlignment = field->categoryAlignment();
    m_autoRepeat = field->autoRepeat();
    m_loop = field->loop();
    m_textOffset = field->textOffset();
    m_categoryTextOffset = field->categoryTextOffset();
    m_backgroundPicture = field->popupBackgroundPixmap();
    // The list is indexed by ListColour, so the append order must follow the enum values. Invalid
    // colours are kept, and the drawing code skips their fills and lines.
    m_colours.clear();
    for (int which = 0; which < CVPopup::kListColourCount; ++which)
        m_colours.append(field->listColour(static_cast<CVPopup::ListColour>(which)));
    m_itemUpImage = field->itemUpImage();
    m_itemDownImage = field->itemDownImage();
    m_categoryUpImage = field->categoryUpImage();
    m_categoryDownImage = field->categoryDownImage();
    m_categorizeWidth = field->categorizeWidth();
    const bool trim = field->trim();
    const QString trimLabel = field->trimLabel();
    const Qt::Alignment trimAlignment = field->trimAlignment();

    const QRect select = field->selectRect();
    m_rowHeight = select.height();
    m_rowSpacer = field->popupItemVSpacer();

    // Texts are shortened once here and not at each paint, so a change of font or width needs a
    // new initialize().
    const auto shortened = [&](const QString& text, int width)
    { return trim ? NS_Utilities::trimText(this, font(), text, width, trimLabel, trimAlignment) : text; };
    const int itemWidth = select.width() - m_textOffset.x();
    m_items.clear();
    m_categories.clear();
    m_itemCategory.clear();
    // m_items and m_itemCategory run in parallel, and equal categories merge only when adjacent:
    // items in A, A, B, A give the categories A, B, A and the indexes 0, 0, 1, 2. Otherwise
    // m_itemCategory stays empty, and look-ups return the default passed to value().
    if (!field->categorySplit().isEmpty())
    {
        // A blank first category equals this initial value, which is why the test below also asks
        // whether m_categories is still empty.
        QString previous;
        for (const QString& text : items)
        {
            QString category;
            QString item;
            field->splitCategory(text, category, item);
            if (m_categories.isEmpty() || category != previous)
                m_categories.append(shortened(category, field->categoryWidth() - m_categoryTextOffset.x()));
            // The full text is kept for the next comparison, since two long names can shorten to
            // the same string.
            previous = category;
            m_items.append(shortened(item, itemWidth));
            m_itemCategory.append(static_cast<int>(m_categories.size()) - 1);
        }
    }
    else
    {
        for (const QString& text : items)
            m_items.append(shortened(text, itemWidth));
    }

    const int p = field->popupItems();
    // An even count puts the spare row below the current item: 6 gives 2 above and 3 below. Counts
    // of 0 or less end as a single row, with both sides raised to 0.
    m_rowsAbove = (p - 1) / 2;
    m_rowsBelow = p - 1 - m_rowsAbove;
    if (p < 0)
        m_rowsAbove = 0;
    if (m_rowsBelow < 0)
        m_rowsBelow = 0;
    m_rows = m_rowsAbove + m_rowsBelow + 1;

    const int pitch = m_rowHeight + m_rowSpacer;
    const int count = static_cast<int>(m_categories.size());
    if (count > m_rows)
    {
        m_visibleCategories = m_rows;
        m_categoryOffset = 0;
        // The column opens with the current category visible: with 5 rows, entry 7 gives 3, so
        // entries 3 to 7 are shown and the current one is last.
        const int entry = m_itemCategory.value(m_current, 0);
        m_firstCategory = entry < m_rows ? 0 : entry - m_rows + 1;
    }
    else
    {
        m_visibleCategories = count;
        m_firstCategory = 0;
        // Fewer categories than rows are centred by whole rows, which keeps them level with the
        // item rows: 7 rows and 2 categories give 5 / 2 = 2 rows of offset.
        m_categoryOffset = ((m_rows - count) / 2) * pitch;
    }

    const QPoint fieldOnScreen = field->mapToGlobal(QPoint(0, 0));
    setGeometry(field->popupGeometry().translated(fieldOnScreen));
    // Row m_rowsAbove has to cover the field's select rectangle on screen. Both corners are
    // therefore taken in screen coordinates, after setGeometry(), and the top of the row area is
    // set m_rowsAbove pitches higher.
    const QPoint windowOnScreen = geometry().topLeft();
    const QPoint selectOnScreen = select.topLeft() + fieldOnScreen;
    m_rowArea = QRect(selectOnScreen.x() - windowOnScreen.x(),
                      selectOnScreen.y() - m_rowsAbove * pitch - windowOnScreen.y(), select.width(),
                      (m_rowsAbove + m_rowsBelow) * m_rowSpacer + m_rows * m_rowHeight);
    // A QRect built from two points includes both, hence the - 1: with the rows at x = 100, a
    // spacer of 4 and a width of 30, the column runs from 66 to 95, which is 30 pixels.
    m_categoryColumn =
        QRect(QPoint(m_rowArea.left() - field->categoryHSpacer() - field->categoryWidth(), m_rowArea.top()),
              QPoint(m_rowArea.left() - field->categoryHSpacer() - 1, m_rowArea.bottom()));
    m_spinArea = field->spinRect().translated(fieldOnScreen - windowOnScreen);

    const int itemCount = static_cast<int>(m_items.size());
    // Without looping the current item can sit at either end, so arrows are needed once one side
    // cannot hold all the other items. With 2 rows above, 2 below and 4 items, 3 < 4 holds: at
    // item 0 only items 1 and 2 fit below, and item 3 is out of view.
    const bool scrollable =
        m_loop ? m_rows < itemCount : (m_rowsAbove + 1 < itemCount || m_rowsBelow + 1 < itemCount);
    const auto above = [](const QRect& area, const QPixmap& image, int rowHeight)
    {
        // An arrow image holds two states one above the other, so the area takes half its height.
        // Without an image the area is one row high; nothing is painted there, but it still reacts
        // to the pointer.
        const int h = image.isNull() ? rowHeight : image.height() / 2;
        return QRect(area.left(), area.top() - h, area.width(), h);
    };
    const auto below = [](const QRect& area, const QPixmap& image, int rowHeight)
    {
        const int h = image.isNull() ? rowHeight : image.height() / 2;
        return QRect(area.left(), area.bottom() + 1, area.width(), h);
    };
    // An empty QRect contains no point and is not valid, so hitTest() and arrowShown() treat that
    // arrow as absent.
    m_itemUpArea = scrollable ? above(m_rowArea, m_itemUpImage, m_rowHeight) : QRect();
    m_itemDownArea = scrollable ? below(m_rowArea, m_itemDownImage, m_rowHeight) : QRect();
    const bool categoriesScroll = m_visibleCategories < count;
    m_categoryUpArea = categoriesScroll ? above(m_categoryColumn, m_categoryUpImage, m_rowHeight) : QRect();
    m_categoryDownArea =
        categoriesScroll ? below(m_categoryColumn, m_categoryDownImage, m_rowHeight) : QRect();

    // The current row now lies over the select rectangle, so a pointer there is already hovering
    // on it.
    if (containsSelectRect)
        m_hover = m_rowsAbove;
    m_initialised = true;
    redraw();
}

void CVPopupPrivatePopup::assignServer(IMemAPI* api, int channel, const IMemAPI::TSingleAddress& address,
                                       const IMemAPI::TCompleteAddress& parsed)
{
    NS_Widgets::Choosers::assignServer(*this, this, api, channel, address, parsed);
}

int CVPopupPrivatePopup::connectMemAPI()
{
    return IMemAPI::kSuccess;
}

// For kProxyCopy, rawData is the address of a QDataStream and not a block of bytes; scrollTick()
// calls the field's process() in the same way. Off the main thread nothing is written, and an
// observer event is posted instead.
int CVPopupPrivatePopup::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!memAPIReady() || !m_memAPI)
        return IMemAPI::kSuccess;
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    if (operation != kProxyCopy || !rawData)
        return IMemAPI::kSuccess;
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
    // The field's companion records follow the parameter in the same stream, so the order of these
    // two writes is part of the copy's format.
    TParamInfoWriter(*this, m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr), stream, -1);
    if (m_field)
        m_field->writeCompanionRecords(*stream);
    return IMemAPI::kSuccess;
}

// The current item
// -----------------------------------------------------------------------------------------------------

void CVPopupPrivatePopup::select(int index)
{
    // Stripe colours count from the fixed row, so a move by an odd distance has to flip
    // m_stripePhase if items are to keep their colours. Going from item 4 to 5, item 6 changes
    // from distance 2 to distance 1, and the flip cancels that.
    if (index == m_current)
        return;
    const int count = static_cast<int>(m_items.size());
    // The distance is counted in the direction pick() stored. In a list of 5, forward from item 4
    // to 0 gives -4, and adding 5 makes it 1, an odd move; backward it is 4, an even one. The
    // count test keeps the loop from running forever on an empty list.
    long long distance = m_stepDirection == kBackward ? static_cast<long long>(m_current) - index
                                                      : static_cast<long long>(index) - m_current;
    if (count > 0)
        while (distance < 0)
            distance += count;
    if (distance % 2 != 0)
        m_stripePhase = !m_stripePhase;
    m_current = index;
    if (!m_categories.isEmpty())
    {
        // The column moves by the least amount that shows the current category: with 5 visible
        // from entry 0, entry 6 makes 2 the first.
        const int entry = m_itemCategory.value(m_current, 0);
        if (entry < m_firstCategory)
            m_firstCategory = entry;
        else if (entry >= m_firstCategory + m_visibleCategories)
            m_firstCategory = entry - m_visibleCategories + 1;
    }
    redraw();
}

// The direction must be stored before the field is called, because select() reads it when the
// choice comes back. m_current is not changed here.
void CVPopupPrivatePopup::pick(int index, int direction)
{
    if (!m_field)
        return;
    m_stepDirection = direction;
    m_field->popupSelected(index);
}

// Goes to the first item of a category. An entry that no item belongs to gives -1 from indexOf()
// and changes nothing.
void CVPopupPrivatePopup::categoryChange(int entry)
{
    const int first = static_cast<int>(m_itemCategory.indexOf(entry));
    if (first < 0)
        return;
    // The stripes follow a jump only when it is counted in its own direction.
    pick(first, first >= m_current ? kForward : kBackward);
}

// Up refers to the index: the next item lies lower in the window, so kItemDown leads here. The
// last item wraps to 0 whatever m_loop says, and callers that must stop at the end test for it
// first.
void CVPopupPrivatePopup::stepUp()
{
    const int count = static_cast<int>(m_items.size());
    if (count > 0)
        pick(value_popup_list::wrapped(static_cast<long long>(m_current) + 1, count), kForward);
}

void CVPopupPrivatePopup::stepDown()
{
    const int count = static_cast<int>(m_items.size());
    if (count > 0)
        pick(value_popup_list::wrapped(static_cast<long long>(m_current) - 1, count), kBackward);
}

// No range is checked here, so callers compare with the limits first. Only the view moves; the
// current item stays.
void CVPopupPrivatePopup::setFirstCategory(int first)
{
    if (first == m_firstCategory)
        return;
    m_firstCategory = first;
    redraw();
}

// Unlike stepUp(), this lowers the index: here up means towards the top of the column.
void CVPopupPrivatePopup::stepUpCategory()
{
    if (m_firstCategory > 0)
        setFirstCategory(m_firstCategory - 1);
}

void CVPopupPrivatePopup::stepDownCategory()
{
    // With 8 categories and 5 visible, the first entry can reach 3, as 3 + 5 is no longer below 8.
    if (m_firstCategory + m_visibleCategories < m_categories.size())
        setFirstCategory(m_firstCategory + 1);
}

void CVPopupPrivatePopup::stopScroll()
{
    if (m_scrollTimer)
        m_scrollTimer->stop();
}

void CVPopupPrivatePopup::focusRemove()
{
    m_hover = kNothing;
    redraw();
}

// Geometry and hit test
// -------------------------------------------------------------------------------------------------------

int CVPopupPrivatePopup::firstDrawnRow() const
{
    // Without looping, the rows before item 0 stay empty: with 2 rows above and item 0 current,
    // drawing starts at row 2.
    if (m_loop)
        return 0;
    return std::max(0, m_rowsAbove - m_current);
}

int CVPopupPrivatePopup::lastDrawnRow() const
{
    // For an empty list the last row comes before the first, so loops and range tests find none.
    // With 5 rows, 2 of them above, item 0 current and 3 items, the last row is 2 - 0 + 3 - 1 = 4.
    if (m_loop)
        return m_items.isEmpty() ? -1 : m_rows - 1;
    return std::min(m_rows - 1, m_rowsAbove - m_current + static_cast<int>(m_items.size()) - 1);
}

QRect CVPopupPrivatePopup::rowRect(int row) const
{
    return QRect(m_rowArea.left(), m_rowArea.top() + row * (m_rowHeight + m_rowSpacer), m_rowArea.width(),
                 m_rowHeight);
}

int CVPopupPrivatePopup::itemOfRow(int row) const
{
    if (row < firstDrawnRow() || row > lastDrawnRow() || m_items.isEmpty())
        return -1;
    // A looping list shorter than the window shows the same item on several rows. With 5 items, 3
    // rows above and item 1 current, row 0 is 1 + 0 - 3 = -2, which wraps to item 3.
    return value_popup_list::wrapped(static_cast<long long>(m_current) + row - m_rowsAbove,
                                     static_cast<int>(m_items.size()));
}

QRect CVPopupPrivatePopup::categoryRowRect(int row) const
{
    return QRect(m_categoryColumn.left(),
                 m_categoryColumn.top() + m_categoryOffset + row * (m_rowHeight + m_rowSpacer),
                 m_categoryColumn.width(), m_rowHeight);
}

bool CVPopupPrivatePopup::canScroll(int code) const
{
    // Tells whether anything is left to scroll to, without asking whether the arrow has an area;
    // arrowShown() adds that test.
    const int last = static_cast<int>(m_items.size()) - 1;
    switch (code)
    {
    case kItemUp:
        return m_loop || m_current > 0;
    case kItemDown:
        return m_loop || m_current < last;
    case kCategoryUp:
        return m_firstCategory > 0;
    case kCategoryDown:
        return m_firstCategory + m_visibleCategories < m_categories.size();
    default:
        return false;
    }
}

bool CVPopupPrivatePopup::arrowShown(int code) const
{
    switch (code)
    {
    case kItemUp:
        return m_itemUpArea.isValid() && (m_loop || m_current >= 1);
    case kItemDown:
        return m_itemDownArea.isValid() && (m_loop || m_current < m_items.size() - 1);
    case kCategoryUp:
        return m_categoryUpArea.isValid() && m_firstCategory >= 1;
    case kCategoryDown:
        return m_categoryDownArea.isValid() && m_firstCategory + m_visibleCategories < m_categories.size();
    default:
        return false;
    }
}

int CVPopupPrivatePopup::hitTest(const QPoint& pos) const
{
    // One int names the part under the pointer: 0 and up are item rows, kFirstCategoryRow and down
    // are category rows, and the arrows have codes of their own. m_hover, m_pressed and
    // m_scrollTarget hold such codes and can be compared directly.
    if (m_spinArea.contains(pos))
        return kNothing;
    if (m_rowArea.contains(pos))
    {
        const int row = value_popup_list::rowAt(pos.y(), m_rowArea.top(), m_rowHeight, m_rowSpacer);
        return row >= 0 && row >= firstDrawnRow() && row <= lastDrawnRow() ? row : kNothing;
    }
    if (m_categoryColumn.contains(pos))
    {
        const int row = value_popup_list::rowAt(pos.y(), m_categoryColumn.top() + m_categoryOffset,
                                                m_rowHeight, m_rowSpacer);
        // The code counts rows of the column, not categories, so m_firstCategory has to be added
        // to get the entry.
        return row >= 0 && row < m_visibleCategories ? kFirstCategoryRow - row : kNothing;
    }
    const struct
    {
        const QRect& area;
        int code;
    } arrows[] = {{m_itemUpArea, kItemUp},
                  {m_itemDownArea, kItemDown},
                  {m_categoryUpArea, kCategoryUp},
                  {m_categoryDownArea, kCategoryDown}};
    // An arrow at the end of its range is not drawn and must not respond either, although its area
    // still exists.
    for (const auto& arrow : arrows)
        if (arrow.area.contains(pos))
            return arrowShown(arrow.code) ? arrow.code : kNothing;
    return kNothing;
}

bool CVPopupPrivatePopup::updateHover(const QPoint& pos)
{
    // mouseMoveEvent() uses the result: a move within the same part gives false, so small pointer
    // movements do not restart the scroll delay.
    const int code = hitTest(pos);
    if (code == m_hover)
        return false;
    m_hover = code;
    redraw();
    return true;
}

int CVPopupPrivatePopup::scrollableTarget() const
{
    // The range test relies on the order of the codes: the arrows must lie together, with kItemUp
    // the highest and kCategoryDown the lowest.
    return m_hover <= kItemUp && m_hover >= kCategoryDown && canScroll(m_hover) ? m_hover : kNothing;
}

// Drawing
// -----------------------------------------------------------------------------------------------------

QColor CVPopupPrivatePopup::colour(int which) const
{
    return m_colours.value(which);
}

void CVPopupPrivatePopup::drawArrow(QPainter& painter, int code, const QRect& area,
                                    const QPixmap& image) const
{
    if (!arrowShown(code) || image.isNull())
        return;
    // The upper half of the image is the normal state and the lower half the lit one: at a height
    // of 32 the lit part starts at 16.
    const int half = image.height() / 2;
    const int top = m_scrollTarget == code ? half : 0;
    painter.drawPixmap(area.topLeft(), image, QRect(0, top, image.width(), half));
}

void CVPopupPrivatePopup::drawCategories(QPainter& painter) const
{
    if (m_categories.isEmpty() || m_categoryColumn.width() < 1)
        return;
    drawArrow(painter, kCategoryUp, m_categoryUpArea, m_categoryUpImage);
    drawArrow(painter, kCategoryDown, m_categoryDownArea, m_categoryDownImage);
    const int currentEntry = m_itemCategory.value(m_current, -1);
    // While a category row is pressed with the pointer on it, the current category loses its
    // highlight, so only one row looks selected. If the current category is the pressed one, the
    // hover branch draws it.
    const bool otherPressed = m_pressed <= kFirstCategoryRow && m_pressed == m_hover;
    for (int i = 0; i < m_visibleCategories; ++i)
    {
        const int entry = m_firstCategory + i;
        const QRect row = categoryRowRect(i);
        const int code = kFirstCategoryRow - i;
        QColor fill;
        QColor text = colour(CVPopup::kPopupForeground);
        if (m_hover == code)
        {
            fill = m_pressed == code && colour(CVPopup::kSelectBackground).isValid()
                       ? colour(CVPopup::kSelectBackground)
                       : colour(CVPopup::kFocusBackground);
            text = colour(CVPopup::kFocusForeground);
        }
        else if (entry == currentEntry && !otherPressed)
        {
            fill = colour(CVPopup::kSelectBackground);
            text = colour(CVPopup::kSelectForeground);
        }
        else
        {
            fill = colour(entry % 2 != 0 ? CVPopup::kOddLine : CVPopup::kEvenLine);
        }
        if (fill.isValid())
            painter.fillRect(row, fill);
        const QRect textRect(row.topLeft() + m_categoryTextOffset, row.bottomRight());
        painter.setClipRect(textRect);
        if (text.isValid())
            painter.setPen(text);
        painter.drawText(textRect, static_cast<int>(m_categoryAlignment | Qt::TextSingleLine),
                         m_categories.value(entry));
        // The clip that held the text inside its row has to be widened again, or the fill of the
        // next row would be cut away.
        painter.setClipRect(rect());
    }
}

void CVPopupPrivatePopup::drawRows(QPainter& painter) const
{
    drawArrow(painter, kItemUp, m_itemUpArea, m_itemUpImage);
    drawArrow(painter, kItemDown, m_itemDownArea, m_itemDownImage);
    const int first = firstDrawnRow();
    const int last = lastDrawnRow();
    if (m_items.isEmpty() || last < first)
        return;
    const int currentEntry = m_itemCategory.value(m_current, -1);
    const bool otherPressed = m_pressed >= 0 && m_pressed != m_rowsAbove && m_pressed == m_hover;
    // The distance from the fixed row gives the stripe, and m_stripePhase inverts it. Above that
    // row the distance is negative, but & 1 still finds odd values: -3 & 1 is 1.
    bool phase = (((first - m_rowsAbove) & 1) != 0) != m_stripePhase;
    for (int r = first; r <= last; ++r, phase = !phase)
    {
        const int item = itemOfRow(r);
        const QRect row = rowRect(r);
        // The row before is looked up through itemOfRow(), so the seam between last and first item
        // of a looping list can get a line too. Without categories both look-ups give -1 and no
        // line appears.
        if (r > first && colour(CVPopup::kPartition).isValid() &&
            m_itemCategory.value(item, -1) != m_itemCategory.value(itemOfRow(r - 1), -1))
        {
            painter.setPen(colour(CVPopup::kPartition));
            // With a spacer of 4 and a row top of 100, y is 97, inside the gap from 96 to 99.
            // Without a spacer the line lies on the last pixel line of the row above, which is
            // already painted.
            const int y = row.top() - 1 - m_rowSpacer / 2;
            painter.drawLine(row.left(), y, row.right(), y);
        }
        QColor fill;
        QColor text = colour(CVPopup::kPopupForeground);
        if (m_hover == r)
        {
            fill = m_pressed == r && colour(CVPopup::kSelectBackground).isValid()
                       ? colour(CVPopup::kSelectBackground)
                       : colour(CVPopup::kFocusBackground);
            text = colour(CVPopup::kFocusForeground);
        }
        else if (r == m_rowsAbove && !otherPressed)
        {
            fill = colour(CVPopup::kSelectBackground);
            text = colour(CVPopup::kSelectForeground);
        }
        else
        {
            fill = colour(phase ? CVPopup::kOddLine : CVPopup::kEvenLine);
        }
        if (fill.isValid())
            painter.fillRect(row, fill);
        // A striped row of the current item's category is marked over its stripe.
        const bool striped = m_hover != r && (r != m_rowsAbove || otherPressed);
        // When another row is pressed, the fixed row is drawn as a striped one and gets this
        // marking as well.
        if (striped && !m_categories.isEmpty() && m_itemCategory.value(item, -1) == currentEntry)
        {
            if (colour(CVPopup::kCategorizeBackground).isValid())
                painter.fillRect(row, colour(CVPopup::kCategorizeBackground));
            if (colour(CVPopup::kCategorize).isValid())
                painter.fillRect(QRect(row.left(), row.top(), m_categorizeWidth, row.height()),
                                 colour(CVPopup::kCategorize));
            text = colour(CVPopup::kCategorizeForeground).isValid() ? colour(CVPopup::kCategorizeForeground)
                                                                    : colour(CVPopup::kSelectForeground);
        }
        const QRect textRect(row.topLeft() + m_textOffset, row.bottomRight());
        painter.setClipRect(textRect);
        if (text.isValid())
            painter.setPen(text);
        painter.drawText(textRect, static_cast<int>(m_itemAlignment | Qt::TextSingleLine),
                         m_items.value(item));
        painter.setClipRect(rect());
    }
}

void CVPopupPrivatePopup::repaintScreenPrimitive(QPainter& painter)
{
    if (m_backgroundPicture.isNull())
    {
        if (colour(CVPopup::kPopupBackground).isValid())
            painter.fillRect(rect(), colour(CVPopup::kPopupBackground));
    }
    else
    {
        painter.drawTiledPixmap(rect(), m_backgroundPicture);
    }
    drawCategories(painter);
    drawRows(painter);
}

void CVPopupPrivatePopup::redraw()
{
    updateErasePixmap();
    update();
}

// Timers
// ------------------------------------------------------------------------------------------------------

void CVPopupPrivatePopup::scrollTick()
{
    const bool firstTick = m_firstScrollStep;
    // Restarting with the shorter interval turns the first delay into the repeat rate.
    if (m_scrollTimer)
        m_scrollTimer->start(value_popup_list::kScrollMs);
    CVPopup* field = m_field;
    if (!field)
        return;

    // The whole scroll is one undo step: the state before is taken at the first tick.
    QBuffer before;
    // Read before the step, so that the push at the end happens only if this tick changed the
    // value. Scrolling the categories does not choose an item and so records no undo step.
    const int valueBefore = field->value();
    if (firstTick && value_popup_list::boundAndReady(*field))
    {
        before.open(QIODevice::WriteOnly);
        QDataStream stream(&before);
        // Copy records travel in the stream version of the memory API's own undo buffers.
        stream.setVersion(QDataStream::Qt_4_0);
        field->process(reinterpret_cast<const Q_UINT8*>(&stream), kProxyCopy, 0);
    }

    const int last = static_cast<int>(m_items.size()) - 1;
    bool stop = false;
    switch (m_hover)
    {
    case kCategoryDown:
        if (m_firstCategory + m_visibleCategories < m_categories.size())
            setFirstCategory(m_firstCategory + 1);
        else
            stop = true;
        break;
    case kCategoryUp:
        if (m_firstCategory > 0)
            setFirstCategory(m_firstCategory - 1);
        else
            stop = true;
        break;
    case kItemDown:
        // In a looping list only the first tick may pass the end. Held on the lower arrow from
        // item 3 of 5, the scroll reaches 4 and stops there; moving onto the arrow anew wraps to
        // 0.
        if (last >= 0 && (m_current < last || (m_loop && firstTick)))
            stepUp();
        else
            stop = true;
        break;
    case kItemUp:
        if (last >= 0 && (m_current > 0 || (m_loop && firstTick)))
            stepDown();
        else
            stop = true;
        break;
    default:
        break;
    }
    if (stop)
    {
        // Clearing the target draws the arrow unlit, and lets a later move onto it start a scroll
        // again, since mouseMoveEvent() compares with this value.
        m_scrollTarget = kNothing;
        redraw();
    }

    m_firstScrollStep = false;
    if (before.isOpen())
    {
        if (field->value() != valueBefore && field->memAPI())
            field->memAPI()->MAPI_pushUndoObject(&before);
        before.close();
    }
}

void CVPopupPrivatePopup::highlightDone()
{
    if (m_highlightTimer)
        m_highlightTimer->stop();
    // An arrow held down with the mouse button stays lit, while the brief light of a wheel step
    // goes out.
    if (m_scrollTarget != m_pressed)
        m_scrollTarget = kNothing;
    redraw();
}

// Input
// ------------------------------------------------------------------------------------------------------

void CVPopupPrivatePopup::mouseMoveEvent(QMouseEvent* event)
{
    // After an opening from the spin, the drag belongs to the spin as long as the left button is
    // held, so the event is passed on with its position converted. The first move without that
    // button ends this state.
    if (m_openedFromSpin && (event->buttons() & Qt::LeftButton) && m_spin)
    {
        const QPointF at = m_spin->mapFrom(this, event->position());
        QMouseEvent moved(event->type(), at, event->scenePosition(), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(m_spin, &moved);
        return;
    }
    m_openedFromSpin = false;
    if (!updateHover(event->position().toPoint()))
        return;
    const int target = scrollableTarget();
    if (target == m_scrollTarget)
        return;
    m_scrollTarget = target;
    redraw();
    stopScroll();
    if (target != kNothing && m_scrollTimer)
    {
        // Has to be set for each new scroll, because scrollTick() takes the undo state and allows
        // wrapping only on a first step.
        m_firstScrollStep = true;
        m_scrollTimer->start(value_popup_list::kFirstScrollMs);
    }
}

void CVPopupPrivatePopup::mousePressEvent(QMouseEvent* event)
{
    // A press can arrive without a move before it, so the hover is brought up to date before
    // m_pressed copies it.
    updateHover(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
    {
        m_openedFromSpin = false;
        m_pressed = m_hover;
        redraw();
    }
}

void CVPopupPrivatePopup::mouseReleaseEvent(QMouseEvent* event)
{
    // The second button test covers another button let go while the left one is still down: the
    // spin gets that event too, but the drag goes on until the left button is released.
    if (m_openedFromSpin && m_spin &&
        (event->button() == Qt::LeftButton || (event->buttons() & Qt::LeftButton)))
    {
        const QPointF at = m_spin->mapFrom(this, event->position());
        QMouseEvent moved(event->type(), at, event->scenePosition(), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(m_spin, &moved);
        if (event->button() == Qt::LeftButton)
            m_openedFromSpin = false;
        return;
    }
    m_openedFromSpin = false;
    updateHover(event->position().toPoint());
    if (event->button() != Qt::LeftButton)
        return;
    const int code = m_hover;
    if (code == m_pressed && code >= 0 && m_field)
    {
        // The side that was clicked sets the direction, not the index. In a looping list of 5 with
        // item 0 current, the row just above shows item 4: backward that is 1 step and flips the
        // stripes, while forward it would count as 4 and leave them wrong.
        const int direction = code < m_rowsAbove   ? kBackward
                              : code > m_rowsAbove ? kForward
                                                   : m_stepDirection;
        // itemOfRow() depends on m_current, so the index is worked out before control passes to
        // the field.
        const int index = itemOfRow(code);
        m_field->popupClose();
        pick(index, direction);
    }
    else if (code == m_pressed && code <= kFirstCategoryRow)
    {
        // With entry 3 first in the column, its second row gives 3 + 1 = 4. Unlike a click on an
        // item, this branch does not close the popup.
        categoryChange(m_firstCategory + (kFirstCategoryRow - code));
    }
    m_pressed = kNothing;
    redraw();
}

void CVPopupPrivatePopup::wheelEvent(QWheelEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_spinArea.contains(pos))
    {
        QWidget::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    bool forward = delta < 0;
    if (m_memAPI)
    {
        // Forward means the next item or category. In modes 1 and 3, as without an API, a negative
        // delta goes forward, so -120 selects the next item; in other modes the same turn goes
        // back.
        const int mode = m_memAPI->MAPI_incDecMode();
        forward = (mode == 1 || mode == 3) ? delta < 0 : delta >= 0;
    }
    const auto lightFor = [this]()
    {
        redraw();
        if (m_highlightTimer)
            m_highlightTimer->start(value_popup_list::kHighlightMs);
    };
    const int last = static_cast<int>(m_items.size()) - 1;
    if (m_rowArea.contains(pos) || m_itemUpArea.contains(pos) || m_itemDownArea.contains(pos))
    {
        // The step runs through the field, so only a comparison afterwards shows whether select()
        // took the choice and the arrow should light up.
        const int before = m_current;
        if (forward)
        {
            m_scrollTarget = last >= 0 && (m_loop || m_current != last) ? kItemDown : kNothing;
            if (m_scrollTarget == kItemDown)
                stepUp();
        }
        else
        {
            m_scrollTarget = last >= 0 && (m_loop || m_current != 0) ? kItemUp : kNothing;
            if (m_scrollTarget == kItemUp)
                stepDown();
        }
        if (m_current != before)
            lightFor();
    }
    else if (!m_categories.isEmpty() && (m_categoryColumn.contains(pos) || m_categoryUpArea.contains(pos) ||
                                         m_categoryDownArea.contains(pos)))
    {
        const int before = m_firstCategory;
        if (forward)
        {
            m_scrollTarget = canScroll(kCategoryDown) ? kCategoryDown : kNothing;
            stepDownCategory();
        }
        else
        {
            m_scrollTarget = canScroll(kCategoryUp) ? kCategoryUp : kNothing;
            stepUpCategory();
        }
        if (m_firstCategory != before)
            lightFor();
    }
    QWidget::wheelEvent(event);
}

void CVPopupPrivatePopup::keyPressEvent(QKeyEvent* event)
{
    // The spin's handlers are called directly, and without a spin the key has no effect here.
    if (m_spin)
        m_spin->keyPressEvent(event);
}

void CVPopupPrivatePopup::keyReleaseEvent(QKeyEvent* event)
{
    if (m_spin)
        m_spin->keyReleaseEvent(event);
}

void CVPopupPrivatePopup::focusInEvent(QFocusEvent* event)
{
    // The end of editing in the spin hides this window. Focus can arrive repeatedly, and
    // UniqueConnection prevents a second connection.
    if (m_spin)
        connect(m_spin, &CSpinButton::editEnd, this, &QWidget::hide, Qt::UniqueConnection);
    QWidget::focusInEvent(event);
}

void CVPopupPrivatePopup::focusOutEvent(QFocusEvent* event)
{
    // The focus moving on to the spin part inside the window keeps the window's keys.
    QWidget* now = QApplication::focusWidget();
    if (m_spin && !(now && isAncestorOf(now)))
        disconnect(m_spin, &CSpinButton::editEnd, this, &QWidget::hide);
    QWidget::focusOutEvent(event);
}

void CVPopupPrivatePopup::enterEvent(QEnterEvent* event)
{
    if (m_field)
        m_field->showInformation();
    QWidget::enterEvent(event);
}

void CVPopupPrivatePopup::leaveEvent(QEvent* event)
{
    if (m_hover != kNothing)
    {
        // scrollTick() acts on m_hover, so a tick that comes after the pointer has left moves
        // nothing.
        m_hover = kNothing;
        m_scrollTarget = kNothing;
        redraw();
    }
    if (m_field)
        m_field->hideInformation();
    QWidget::leaveEvent(event);
}

void CVPopupPrivatePopup::hideEvent(QHideEvent* event)
{
    // Also covers closings that Qt starts itself, such as a click outside a Qt::Popup window. A
    // click on an item can lead to popupClose() twice, from mouseReleaseEvent() and from here, so
    // the field has to tolerate a repeated call.
    QWidget::hideEvent(event);
    if (m_field)
        m_field->popupClose();
}
