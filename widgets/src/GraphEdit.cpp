/*
 * Base widget for graphs whose points are dragged with the mouse to set parameters.
 * setNamedAddress makes one notifier per address, points added through AddPoint refer to
 * notifiers, and getValues copies their values and ranges into the points. A paint turns values
 * into pixel positions with UpdatePoints, then draws lines, handles and value labels; the mouse
 * events hit-test against the same positions, change values in movePointOffset and write them
 * back. m_drag, m_hover and m_dragging carry the mouse state between events, and the silence
 * counter keeps the widget's own writes from causing a full reread.
 */
#include "widgets/GraphEdit.h"

#include <QApplication>
#include <QCursor>
#include <QDataStream>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "widgets/DoubleBuffer.h"

namespace graph_edit
{

// The point the hit test is made at: 1 pixel left and 3 pixels above the pointer.
QPoint hitPosition(QPoint pos)
{
    return pos - QPoint(1, 3);
}

// If low exceeds high, low wins. With low equal to high the result is that one value, which pins a
// fixed axis.
int clampTo(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// True when the notifier exists and its parameter can be reached; the element, param and channel
// fields are used for reads and writes after this test.
bool resolved(const CSimpleNotifier* notifier)
{
    return notifier && notifier->memAPI() && notifier->memAPIReady();
}

} // namespace graph_edit

const QColor CGraphEdit::kInnerHandleColor(0, 0, 0, 255);

CGraphEdit::CGraphEdit(QWidget* parent, const char* name) : TDoubleBuffered(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    // Without tracking, Qt sends move events just while a button is down, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

CGraphEdit::~CGraphEdit()
{
    // Unregisters the observers while the object still exists. The override cursor must go too,
    // since it belongs to the application and would outlive the widget.
    ClearPoints();
    setMouseCursor();
}

// Binding
// ----------------------------------------------------------------------------------------------------

void CGraphEdit::setNamedAddress(const QString& text)
{
    m_addressText = text;
    // The earlier notifiers stay children of the widget, unbound from now on.
    m_notifiers.clear();
    // Empty parts are kept because position carries meaning: "a;;c" makes three notifiers and c
    // stays at index 2.
    m_addresses = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (const QString& address : std::as_const(m_addresses))
    {
        auto* notifier = new CSimpleNotifier(this, nullptr);
        // Connected before the address is set, so a valueChanged raised while binding is already
        // received.
        connect(notifier, SIGNAL(valueChanged(int)), this, SLOT(memapiChangeEvent(int)), Qt::AutoConnection);
        notifier->setNamedAddress(address);
        m_notifiers.append(notifier);
    }
    // The proxy itself is bound to the first address, so applyConnection shows or hides the widget
    // by that one.
    TMemProxy::setNamedAddress(m_addresses.value(0));
}

// Registers an axis that has both address text and a resolved notifier, and notes its id in
// m_registered so that unregisterObservers can undo exactly these calls.
void CGraphEdit::registerObservers()
{
    if (!m_memAPI)
        return;
    auto add = [this](const QString& address, CSimpleNotifier* notifier)
    {
        if (address.isEmpty() || !graph_edit::resolved(notifier))
            return;
        m_memAPI->MAPI_registerObserver(this, notifier->observerId(), nullptr);
        m_registered.append(notifier->observerId());
    };
    for (const GraphPoint& point : std::as_const(m_points))
    {
        add(point.xAddress, point.xNotifier);
        add(point.yAddress, point.yNotifier);
    }
}

void CGraphEdit::unregisterObservers()
{
    // Only the keys registered here: a graph whose points register none never calls its memory API.
    if (m_memAPI)
        for (unsigned int id : std::as_const(m_registered))
            m_memAPI->MAPI_unregisterObserver(this, id);
    // Cleared even without a memory API, so stale ids are not passed to one set later.
    m_registered.clear();
}

// Renews the registrations and rereads the points. Without a memory API it does nothing and still
// reports success.
int CGraphEdit::connectMemAPI()
{
    if (!m_memAPI)
        return IMemAPI::kSuccess;
    // A notification that reaches memapiChangeEvent during registration is ignored; the getValues
    // below then reads everything once. It is a counter, so silenced stretches can nest.
    ++silenceCounter();
    // Old registrations go first, otherwise a second call would register the same ids twice.
    unregisterObservers();
    registerObservers();
    --silenceCounter();
    getValues();
    return IMemAPI::kSuccess;
}

// Visibility is brought up to date on each call, while the points are read again just when the
// channel has changed.
void CGraphEdit::applyConnection(int channel)
{
    // Shown while bound, hidden when the first address does not resolve, as every bound widget.
    if (isConnected())
        setVisible(true);
    else if (!TMemProxy::namedAddress().isEmpty())
        setVisible(false);
    if (channel == m_lastChannel)
        return;
    m_lastChannel = channel;
    if (!m_points.isEmpty())
        connectMemAPI();
}

// Loads value and range of both axes into the points, cut to integers. An axis without a notifier
// gets 0 for all three, and its equal limits mark it as fixed.
void CGraphEdit::getValues()
{
    for (GraphPoint& point : m_points)
    {
        double value = 0;
        double low = 0;
        double high = 0;
        bool ok = false;
        if (point.xNotifier)
            point.xNotifier->getInformation(value, low, high, ok);
        point.xValue = static_cast<int>(value);
        point.xMin = static_cast<int>(low);
        point.xMax = static_cast<int>(high);
        // Reset so that a missing y notifier does not inherit the numbers of x.
        value = low = high = 0;
        if (point.yNotifier)
            point.yNotifier->getInformation(value, low, high, ok);
        point.yValue = static_cast<int>(value);
        point.yMin = static_cast<int>(low);
        point.yMax = static_cast<int>(high);
    }
    checkHandleValue();
    redraw();
}

// The value passed is ignored, because it does not say which axis changed; the points are all read
// again.
void CGraphEdit::memapiChangeEvent(int)
{
    if (silence() == 0)
        getValues();
}

// Copies the points' parameters into a stream or sets them to their defaults. Other operations do
// nothing, and the result is kSuccess in each case.
int CGraphEdit::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!memAPIReady() || !m_memAPI || !NS_Utilities::mainThreadRunning())
        return IMemAPI::kSuccess;
    if (operation == kProxyCopy)
    {
        if (!rawData)
            return IMemAPI::kSuccess;
        // For kProxyCopy the caller must pass a QDataStream in the guise of raw bytes; a real byte
        // buffer here would be misread.
        auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
        auto write = [this, stream](CSimpleNotifier* notifier)
        {
            if (!graph_edit::resolved(notifier))
                return;
            TParamInfoWriter(*notifier,
                             m_memAPI->MAPI_getIndParam(notifier->element, notifier->param, notifier->channel,
                                                        false, nullptr),
                             stream, -1);
        };
        // The x parameters of the points come first, then the y parameters. This order fixes the
        // layout of the stream.
        for (const GraphPoint& point : std::as_const(m_points))
            write(point.xNotifier);
        for (const GraphPoint& point : std::as_const(m_points))
            write(point.yNotifier);
    }
    else if (operation == kProxyReset)
    {
        // Keeps the writes below from each triggering a reread; one getValues at the end picks up
        // the results.
        ++silenceCounter();
        auto reset = [this](CSimpleNotifier* notifier)
        {
            if (!graph_edit::resolved(notifier))
                return;
            const int value = m_memAPI->MAPI_getIndParamDefault(notifier->element, notifier->param,
                                                                notifier->channel, false, nullptr);
            NS_Widgets::writeValue(*m_memAPI, *notifier, value);
        };
        for (const GraphPoint& point : std::as_const(m_points))
            reset(point.xNotifier);
        for (const GraphPoint& point : std::as_const(m_points))
            reset(point.yNotifier);
        getValues();
        --silenceCounter();
    }
    return IMemAPI::kSuccess;
}

// The graph is editable as a whole or not at all: a single disabled parameter blocks dragging for
// every point.
bool CGraphEdit::isEditable()
{
    if (!isEnabled())
        return false;
    if (!m_memAPI)
        return true;
    auto editable = [this](CSimpleNotifier* notifier)
    {
        // An axis without a ready notifier has no parameter that could forbid the edit.
        if (!notifier || !notifier->memAPIReady())
            return true;
        // The call needs a place for the visible state, but just enabled decides.
        bool visible = true;
        bool enabled = true;
        m_memAPI->MAPI_getIndParamEditState(notifier->element, notifier->param, notifier->channel, visible,
                                            enabled);
        return enabled;
    };
    for (const GraphPoint& point : std::as_const(m_points))
        if (!editable(point.xNotifier) || !editable(point.yNotifier))
            return false;
    return true;
}

// Points
// --------------------------------------------------------------------------------------------------------

void CGraphEdit::AddPoint(const GraphPoint& point)
{
    m_points.append(point);
}

// With no points it returns at once and leaves the registrations alone.
void CGraphEdit::ClearPoints()
{
    if (m_points.isEmpty())
        return;
    unregisterObservers();
    m_points.clear();
    // No index may outlive the point it named.
    m_drag = -1;
    m_hover = -1;
    m_dragging = false;
}

// Falls back to the widget's height while no graph rectangle has a height.
int CGraphEdit::graphHeight() const
{
    return m_graphRect.height() > 0 ? m_graphRect.height() : height();
}

int CGraphEdit::graphWidth() const
{
    return m_graphRect.width() > 0 ? m_graphRect.width() : width();
}

// Index of a point to draw solid and on top. It is not checked against the list; an index without
// a point marks nothing.
void CGraphEdit::setSpotlight(int index)
{
    if (index == m_spotlight)
        return;
    m_spotlight = index;
    redraw();
}

// Turning the option off brings the handles back at once, as they could no longer be shown through
// setShowHideHandle.
void CGraphEdit::setIsShowHideHandle(bool on)
{
    m_isShowHideHandle = on;
    if (!on)
        m_showHandle = true;
}

void CGraphEdit::setShowHideHandle(bool show)
{
    m_showHandle = m_isShowHideHandle ? show : true;
}

// The alpha is applied just here, so setIsShowHideHandle has to be called before this for the line
// to become translucent.
void CGraphEdit::setLineColor(const QColor& colour)
{
    m_lineColor = colour;
    if (m_isShowHideHandle)
        m_lineColor.setAlpha(150);
}

// Painting
// ------------------------------------------------------------------------------------------------------

void CGraphEdit::UpdatePoints(PointList& list)
{
    // Plain mapping of one unit to one pixel, with y turned round because screen y grows
    // downwards. A subclass with other ranges overrides it, as CFilterEdit does.
    for (GraphPoint& point : list)
    {
        point.xPos = point.xValue;
        point.yPos = graphHeight() - point.yValue;
    }
}

void CGraphEdit::DrawLines(QPainter&, PointList&) {}

void CGraphEdit::polish()
{
    setDoubleBufferUpdate(true);
}

// The buffered picture has to be renewed as well; update alone asks Qt for a repaint but does not
// refresh that buffer.
void CGraphEdit::redraw()
{
    updateErasePixmap();
    update();
}

void CGraphEdit::repaintScreenPrimitive(QPainter& painter)
{
    if (!m_background.isNull())
        painter.drawPixmap(0, 0, m_background);
    else
        painter.fillRect(rect(), QColor(0, 0, 0, 0));
    // Positions come first, since both the lines and the handles read them. The handles are
    // painted last and lie over the lines.
    UpdatePoints(m_points);
    if (m_antialiasing)
        painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(m_lineColor);
    if (!m_points.isEmpty())
        DrawLines(painter, m_points);
    painter.setPen(m_textColor);
    drawHandle(painter);
}

// Order of painting, with the dragged or spotlighted point last so that it ends up on top. Just
// the first match moves: with three points, spotlight 0 and a drag of 2, the order is 1, 2, 0.
QList<int> CGraphEdit::handleOrder() const
{
    QList<int> order;
    int top = -1;
    for (int i = 0; i < m_points.size(); ++i)
    {
        if (top < 0 && ((m_dragging && i == m_drag) || i == m_spotlight))
            top = i;
        else
            order.append(i);
    }
    if (top >= 0)
        order.append(top);
    return order;
}

void CGraphEdit::drawHandle(QPainter& painter)
{
    const QList<int> order = handleOrder();
    for (int i : order)
    {
        const GraphPoint& point = m_points.at(i);
        const int x = point.xPos;
        const int y = point.yPos;
        if (m_showHandle)
        {
            // QRect includes both corners, so this square is 6 by 6 pixels and the inner one 4 by
            // 4. An idle handle therefore shows as a one-pixel frame.
            painter.fillRect(QRect(QPoint(x - 2, y - 2), QPoint(x + 3, y + 3)), m_handleColor);
            const bool solid = i == m_hover || (m_dragging && i == m_drag) || i == m_spotlight;
            if (!solid)
                painter.fillRect(QRect(QPoint(x - 1, y - 1), QPoint(x + 2, y + 2)), kInnerHandleColor);
        }
        // A spotlight alone gets no label. The label of a hovered or dragged point appears even
        // while handles are hidden.
        if (i != m_hover && !(m_dragging && i == m_drag))
            continue;
        QString text;
        createValueText(point, text);
        if (text.isEmpty())
            continue;
        painter.drawText(valueTextRect(point, painter.fontMetrics().boundingRect(text).size()), 0, text);
    }
}

// Puts the label on the side facing the middle, so it tends to stay inside the widget. With a
// width of 200, a point at x = 150 and a text 40 wide, left is 150 - 40 - 5 = 105.
QRect CGraphEdit::valueTextRect(const GraphPoint& point, QSize text) const
{
    const int w = text.width();
    const int h = text.height();
    const int left = point.xPos > width() / 2 ? point.xPos - w - 5 : point.xPos + 5;
    const int top = point.yPos > graphHeight() / 2 ? point.yPos - h - 5 : point.yPos + 5;
    return QRect(left, top, w, h);
}

QString CGraphEdit::displayString(CSimpleNotifier* notifier, int textKind, int value) const
{
    QString text;
    if (!m_memAPI || !notifier)
        return text;
    // The call also wants a pixmap to fill; it is dropped, as labels are text.
    QPixmap picture;
    m_memAPI->MAPI_getDisplayStringForValue(notifier->channel, textKind, &text, &picture, value, 0,
                                            notifier->element, notifier->param);
    return text;
}

void CGraphEdit::createValueText(const GraphPoint& point, QString& text)
{
    if (!m_memAPI)
        return;
    // x is shown when its range is not empty, followed by a comma and y if y has a range too. With
    // x fixed, y stands alone, even when its own range is empty.
    if (point.xMin != point.xMax && point.xNotifier)
    {
        text = displayString(point.xNotifier, point.xTextKind, point.xValue);
        if (point.yMin != point.yMax && point.yNotifier)
            text += QLatin1Char(',') + displayString(point.yNotifier, point.yTextKind, point.yValue);
    }
    else if (point.yNotifier)
    {
        text += displayString(point.yNotifier, point.yTextKind, point.yValue);
    }
}

// Paints nothing itself; the picture is made in repaintScreenPrimitive.
void CGraphEdit::paintEvent(QPaintEvent*) {}

// Hit test and drag rules
// ------------------------------------------------------------------------------------------------

int CGraphEdit::findPoint(int x, int y)
{
    int found = -1;
    for (int i = 0; i < m_points.size(); ++i)
    {
        const GraphPoint& point = m_points.at(i);
        // The tolerance is 3 pixels each way, on top of the shift in hitPosition. A handle at (50,
        // 50) is hit with the pointer at x 48 to 54 and y 50 to 56.
        if (std::abs(point.xPos - x) > 3 || std::abs(point.yPos - y) > 3)
            continue;
        // Where handles overlap, the second match is taken, so with points 0 and 1 on one spot the
        // result is 1.
        if (found >= 0)
            return i;
        found = i;
    }
    return found;
}

// Equal limits mean an axis cannot move. If both are fixed the answer is still kVertical, because
// x is tested first.
int CGraphEdit::GetAllowedDragModes(GraphPoint& point, int, int)
{
    if (point.xMin == point.xMax)
        return kVertical;
    if (point.yMin == point.yMax)
        return kHorizontal;
    return kBothAxes;
}

void CGraphEdit::calcPoint(GraphPoint& point, QPoint pos)
{
    movePointOffset(point, pos, true);
    movePointOffset(point, pos, false);
}

void CGraphEdit::setGoodPart(QPoint& point, int value, bool horizontal)
{
    if (horizontal)
        point.setX(value);
    else
        point.setY(value);
}

int CGraphEdit::goodPart(QPoint point, bool horizontal)
{
    return horizontal ? point.x() : point.y();
}

// Moves one axis by the pointer's distance since the last event. When the value leaves its range,
// the distance from the press point is kept in over, and the value stays pinned until the pointer
// comes back to that spot. Example on x with range 0 to 127: pressed at 100 with value 120, the
// pointer at 110 would give 130, so over becomes 10 and the value 127; at 115 it is still 127.
// Without the hold, turning back would move the value at once, while the pointer is still outside.
void CGraphEdit::movePointOffset(GraphPoint& point, QPoint pos, bool horizontal)
{
    const int m = goodPart(pos, horizontal);
    const int p = goodPart(m_press, horizontal);
    const int l = goodPart(m_last, horizontal);
    int& over = horizontal ? m_overX : m_overY;
    int& value = horizontal ? point.xValue : point.yValue;
    const int low = horizontal ? point.xMin : point.yMin;
    const int high = horizontal ? point.xMax : point.yMax;
    const bool reversed = point.xDirection == -1;

    // Held at the limit while the pointer stays beyond where the value crossed it.
    if (over != 0 && ((over > 0 && m > p + over) || (over < 0 && m < p + over)))
    {
        const bool towardsHigh = (over > 0) != reversed;
        if (horizontal)
            value = towardsHigh ? high : low;
        else
            value = towardsHigh ? low : high;
        return;
    }

    // Screen y grows downwards, so on y the difference is taken the other way round and moving up
    // raises the value.
    const int moved = horizontal ? value + (m - l) * point.xDirection : value + (l - m);
    // Equal limits are left out: such an axis has nowhere to go and the clamp below simply keeps
    // it at its limit.
    if (low != high && (moved < low || moved > high))
    {
        over = m - p;
        const bool below = moved < low;
        // The hold is kept only when the pointer went the way the value left.
        bool keep = horizontal ? (below ? over <= 0 : over >= 0) : (below ? over >= 0 : over <= 0);
        if (reversed)
            keep = horizontal ? (below ? over >= 0 : over <= 0) : (below ? over <= 0 : over >= 0);
        if (!keep)
            over = 0;
    }
    value = graph_edit::clampTo(moved, low, high);
    // The dragged point is marked by m_drag, so no point counts as hovered meanwhile.
    m_hover = -1;
}

// Maps the value range linearly to the pixels a to b. With range 0 to 127, a = 10 and b = 137,
// value 64 gives 10 + 127 * 64 / 127 = 74. An empty range returns a and avoids a division by zero.
int CGraphEdit::scaleXPos(const GraphPoint& point, int a, int b)
{
    if (point.xMin == point.xMax)
        return a;
    return a + (b - a) * (point.xValue - point.xMin) / (point.xMax - point.xMin);
}

// Inverse of scaleXPos: with the same numbers, x = 74 gives (127 * 74 - 10 * 127) / 127 = 64.
// Integer division may lose a unit on a round trip, and the result is not clamped.
int CGraphEdit::scaleXVal(QPoint pos, const GraphPoint& point, int a, int b)
{
    if (a == b)
        return pos.x();
    return (b * point.xMin + (point.xMax - point.xMin) * pos.x() - a * point.xMax) / (b - a);
}

// Hook for subclasses, called after the values are read and after a drag or hover step; here it
// does nothing.
void CGraphEdit::checkHandleValue() {}

// Drag cursors
// ----------------------------------------------------------------------------------------------------------

int CGraphEdit::getLRCursorPixmapIndex()
{
    // Frame 0 means free both ways, 1 at the maximum and 2 at the minimum. A reversed axis swaps 1
    // and 2, because its maximum lies to the left.
    if (m_drag < 0 || m_drag >= m_points.size())
        return 0;
    const GraphPoint& point = m_points.at(m_drag);
    const bool reversed = point.xDirection == -1;
    if (point.xValue == point.xMax)
        return reversed ? 2 : 1;
    if (point.xValue == point.xMin)
        return reversed ? 1 : 2;
    return 0;
}

int CGraphEdit::getUpDownCursorPixmapIndex()
{
    if (m_drag < 0 || m_drag >= m_points.size())
        return 0;
    const GraphPoint& point = m_points.at(m_drag);
    if (point.yValue == point.yMax)
        return 1;
    if (point.yValue == point.yMin)
        return 2;
    return 0;
}

// Builds the frame number from the directions still open: 1 for lower y, 2 for higher x, 4 for
// lower x and 8 for higher y. With x at its maximum and y in between it is 1 + 4 + 8 = 13.
int CGraphEdit::getCrossCursorPixmapIndex()
{
    if (m_drag < 0 || m_drag >= m_points.size())
        return 0;
    const GraphPoint& point = m_points.at(m_drag);
    int index = 0;
    if (point.yValue != point.yMin)
        index |= 1;
    if (point.xValue != point.xMax)
        index |= 2;
    if (point.xValue != point.xMin)
        index |= 4;
    if (point.yValue != point.yMax)
        index |= 8;
    return index;
}

int CGraphEdit::getCursorPixmapIndex(DragModes mode)
{
    switch (mode)
    {
    case kBothAxes:
        return getCrossCursorPixmapIndex();
    case kHorizontal:
        return getLRCursorPixmapIndex();
    case kVertical:
        return getUpDownCursorPixmapIndex();
    default:
        return 0;
    }
}

// Cuts one frame from a strip of count frames stacked from top to bottom and makes it the widget's
// cursor. With a height of 480 and 16 frames, frame 13 covers rows 390 to 419. The frame number is
// kept so that mouseMoveEvent can tell when it changes.
void CGraphEdit::setMouseStatus(const QPixmap& strip, int count, DragModes mode)
{
    // Returning here also avoids dividing by a zero count; the widget keeps the cursor it had.
    if (count <= 0 || strip.isNull())
    {
        setMouseCursor();
        return;
    }
    const int frameHeight = strip.height() / count;
    const int frame = getCursorPixmapIndex(mode);
    m_cursorFrame = frame;
    m_cursorMode = mode;
    const QPixmap copy = strip.copy(
        QRect(QPoint(0, frame * frameHeight), QPoint(strip.width() - 1, (frame + 1) * frameHeight - 1)));
    if (!copy.isNull())
        setCursor(QCursor(copy, copy.width() / 2, frameHeight / 2));
}

// Sets just the widget's own cursor. The callers follow it with refreshOverrideCursor, which puts
// that cursor on the application.
void CGraphEdit::mouseCursorKind()
{
    if (m_drag < 0 || m_drag >= m_points.size())
        return;
    switch (GetAllowedDragModes(m_points[m_drag], 0, 0))
    {
    case kBothAxes:
        setMouseStatus(m_crossCursor, m_crossCount, kBothAxes);
        break;
    case kHorizontal:
        setMouseStatus(m_lrCursor, m_lrCount, kHorizontal);
        break;
    case kVertical:
        setMouseStatus(m_upDownCursor, m_upDownCount, kVertical);
        break;
    default:
        break;
    }
}

// Qt keeps override cursors on a stack shared by the application. The flag makes sure this widget
// takes off no more than it put on.
void CGraphEdit::setMouseCursor()
{
    if (!m_overrideSet)
        return;
    m_overrideSet = false;
    QApplication::restoreOverrideCursor();
}

// Removes the old entry before adding the new one, so the widget holds at most one place on the
// stack. An arrow needs no override.
void CGraphEdit::refreshOverrideCursor()
{
    setMouseCursor();
    if (cursor().shape() != Qt::ArrowCursor)
    {
        QApplication::setOverrideCursor(cursor());
        m_overrideSet = true;
    }
}

// Mouse
// --------------------------------------------------------------------------------------------------------

void CGraphEdit::mousePressEvent(QMouseEvent* event)
{
    if (!isEditable())
        return;
    const QPoint pos = event->position().toPoint();
    const QPoint at = graph_edit::hitPosition(pos);
    // The handles where the next paint puts them, also before the first paint.
    UpdatePoints(m_points);
    const int hit = findPoint(at.x(), at.y());
    if (hit >= 0)
    {
        m_drag = hit;
        // Raw pointer positions are stored, without the hit shift, because the drag works with
        // differences alone.
        m_press = pos;
        m_last = pos;
        // A hold left from an earlier drag would pin the value straight away.
        m_overX = 0;
        m_overY = 0;
        m_dragging = true;
        mouseCursorKind();
    }
    refreshOverrideCursor();
    redraw();
}

void CGraphEdit::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_dragging || m_drag < 0 || m_drag >= m_points.size())
    {
        hoverAt(pos);
        return;
    }
    // This reference points into m_points, so it holds just as long as nothing called from here
    // adds or clears points.
    GraphPoint& point = m_points[m_drag];
    calcPoint(point, pos);
    // Updated after calcPoint, which needs the previous position to find the distance moved.
    m_last = pos;
    if (m_memAPI)
    {
        // Keeps memapiChangeEvent from rereading the points between the x and y writes, which
        // would overwrite the y value not yet sent.
        ++silenceCounter();
        if (point.xNotifier)
        {
            point.xNotifier->setValue(point.xValue);
            // Read back so that the handle shows the value the notifier holds, which may differ
            // from the one sent.
            point.xValue = point.xNotifier->getValue();
        }
        if (point.yNotifier)
        {
            point.yNotifier->setValue(point.yValue);
            point.yValue = point.yNotifier->getValue();
        }
        --silenceCounter();
    }
    m_hover = -1;
    showInformation();
    redraw();
    // The drag cursor is built again only when its frame (the free directions) changed.
    const QCursor* active = QApplication::overrideCursor();
    const bool sameShape = active && active->shape() == cursor().shape();
    const auto mode = static_cast<DragModes>(GetAllowedDragModes(point, 0, 0));
    const bool bitmap = cursor().shape() == Qt::BitmapCursor;
    // Skipped while the override has the right shape and, for a bitmap cursor, the frame is
    // unchanged; otherwise a cursor would be built on each mouse move.
    if (!(sameShape && (!bitmap || getCursorPixmapIndex(mode) == m_cursorFrame)))
    {
        mouseCursorKind();
        refreshOverrideCursor();
    }
    checkHandleValue();
}

// Handles a move without a drag: finds the point under the pointer, repaints when it differs from
// the last one, and switches between arrow and hand.
void CGraphEdit::hoverAt(QPoint pos)
{
    m_dragging = false;
    const QPoint at = graph_edit::hitPosition(pos);
    UpdatePoints(m_points);
    const int hit = findPoint(at.x(), at.y());
    if (hit < 0)
    {
        setCursor(Qt::ArrowCursor);
        if (m_hover >= 0)
        {
            m_hover = -1;
            redraw();
        }
        hideInformation();
    }
    else
    {
        if (hit != m_hover)
        {
            m_hover = hit;
            redraw();
            showInformation();
        }
        setCursor(Qt::PointingHandCursor);
    }
    const QCursor* active = QApplication::overrideCursor();
    // The override covers the widget's own cursor, so it has to be replaced when the shapes
    // differ.
    if (!active || active->shape() != cursor().shape())
        refreshOverrideCursor();
    checkHandleValue();
}

void CGraphEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging)
    {
        m_dragging = false;
        m_drag = -1;
        // The drag state is cleared first, then the hit test runs at the release position, so a
        // handle still under the pointer becomes the hovered one.
        hoverAt(event->position().toPoint());
        m_overX = 0;
        m_overY = 0;
    }
    redraw();
}

void CGraphEdit::leaveEvent(QEvent* event)
{
    // A drag may go on outside the widget, so its state and cursor stay until the button is
    // released.
    if (m_drag < 0)
    {
        m_hover = -1;
        redraw();
        setCursor(Qt::ArrowCursor);
        setMouseCursor();
    }
    QWidget::leaveEvent(event);
    hideInformation();
}

// Losing the focus ends a drag without undoing it: values already written stay, and later moves
// count as hovering.
void CGraphEdit::focusOutEvent(QFocusEvent* event)
{
    if (m_drag >= 0 || m_hover >= 0)
    {
        m_drag = -1;
        m_hover = -1;
        m_dragging = false;
        redraw();
        setCursor(Qt::ArrowCursor);
        setMouseCursor();
    }
    QWidget::focusOutEvent(event);
}
