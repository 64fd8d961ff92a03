/*
 * Draws and edits a graph whose points share one horizontal scale, from the first point's xMin to
 * the last point's xMax. polish() builds the points from the notifier list, two notifiers to a
 * point with x first. UpdatePoints() turns values into pixels for drawing and hit testing, and
 * calcPoint() turns the pointer's x back into a value. A point's index also locates its notifiers,
 * so both lists must keep the same order.
 */
#include "widgets/ScaleGraph.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

CScaleGraph::CScaleGraph(QWidget* parent, const char* name) : CGraphEdit(parent, name) {}

CScaleGraph::~CScaleGraph() = default;

void CScaleGraph::initGraph()
{
    const QList<CSimpleNotifier*> notifiers = getSimpleNotifireList();
    // The bound drops a last notifier that has no partner: five notifiers give two points.
    for (int k = 0; 2 * k + 1 < notifiers.size(); ++k)
    {
        GraphPoint point;
        point.xNotifier = notifiers.at(2 * k);
        point.yNotifier = notifiers.at(2 * k + 1);
        AddPoint(point);
    }
    connectMemAPI();
}

void CScaleGraph::polish()
{
    CGraphEdit::polish();
    initGraph();
}

int CScaleGraph::process(const Q_UINT8* pMsg, int operation, Q_UINT32 extra)
{
    return CGraphEdit::process(pMsg, operation, extra);
}

int CScaleGraph::axisLow() const
{
    return m_points.isEmpty() ? 0 : m_points.first().xMin;
}

int CScaleGraph::axisHigh() const
{
    return m_points.isEmpty() ? 0 : m_points.last().xMax;
}

int CScaleGraph::scaleXPos(const GraphPoint& point, int a, int b)
{
    const int low = axisLow();
    const int high = axisHigh();
    // Avoids a division by zero, also for an empty list, where both ends are 0.
    if (high == low)
        return a;
    return a + ((b - a) * (point.xValue - low)) / (high - low);
}

int CScaleGraph::scaleXVal(QPoint pos, const GraphPoint&, int a, int b)
{
    if (a == b)
        return pos.x();
    const int low = axisLow();
    const int high = axisHigh();
    // Inverts scaleXPos() with a single division: low 20, high 120, a 0, b 200 and x 100 give
    // (4000 + 10000) / 200 = 70.
    return (b * low - a * high + (high - low) * pos.x()) / (b - a);
}

void CScaleGraph::UpdatePoints(PointList& list)
{
    const int g = graphHeight();
    for (GraphPoint& point : list)
    {
        point.xPos = scaleXPos(point, 0, width() - 6) + 2;
        // Pixels grow downward, hence the negative factor 6 - g: yMin lands on g - 4 and yMax on
        // 2. With g 106 and range 0..100, value 50 gives 102 - 50 = 52.
        point.yPos = point.yMin == point.yMax
                         ? g - 4
                         : (g - 4) + ((6 - g) * (point.yValue - point.yMin)) / (point.yMax - point.yMin);
    }
}

void CScaleGraph::DrawLines(QPainter& p, PointList& list)
{
    if (list.isEmpty())
        return;
    p.drawLine(-1, list.first().yPos, list.first().xPos, list.first().yPos);
    for (int i = 0; i + 1 < list.size(); ++i)
        p.drawLine(list.at(i).xPos, list.at(i).yPos, list.at(i + 1).xPos, list.at(i + 1).yPos);
    p.drawLine(list.last().xPos, list.last().yPos, width(), list.last().yPos);
}

void CScaleGraph::calcPoint(GraphPoint& point, QPoint pos)
{
    // x is absolute: the key under the pointer, within the point's own range, without a hold.
    const int key = scaleXVal(pos, point, 0, width() - 6);
    point.xValue = std::max(std::min(key, point.xMax), point.xMin);
    movePointOffset(point, pos, false);
}

int CScaleGraph::findPoint(int x, int y)
{
    int found = -1;
    // The search runs to the end, so the last of several overlapping points wins.
    for (int i = 0; i < m_points.size(); ++i)
        if (std::abs(m_points.at(i).xPos - x) <= 2 && std::abs(m_points.at(i).yPos - y) <= 2)
            found = i;
    return found;
}

int CScaleGraph::getCrossCursorPixmapIndex()
{
    const int i = m_drag;
    if (i < 0 || i >= m_points.size())
        return 0;
    const GraphPoint& point = m_points.at(i);
    // Each bit is a direction still open: 1 down, 8 up, 2 right, 4 left. A point at mid height on
    // key 60, with neighbours on 59 and 72, gives 1 + 8 + 2 = 11.
    int index = 0;
    if (point.yValue != point.yMin)
        index |= 1;
    if (point.yValue != point.yMax)
        index |= 8;
    // No arrow toward a neighbour on the adjacent key.
    const bool last = i == m_points.size() - 1;
    if (point.xValue != point.xMax && (last || point.xValue + 1 != m_points.at(i + 1).xValue))
        index |= 2;
    if (point.xValue != point.xMin && (i == 0 || point.xValue != m_points.at(i - 1).xValue + 1))
        index |= 4;
    return index;
}

QList<IMemAPI::TSingleAddress*> CScaleGraph::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> addresses;
    if (!m_memAPI || !isConnected() || !memAPIReady())
        return addresses;
    // The hovered point goes before the dragged one; with neither, the list stays empty.
    const int i = m_hover >= 0 ? m_hover : m_drag;
    if (i < 0 || i >= m_points.size())
        return addresses;
    const QList<CSimpleNotifier*> notifiers = getSimpleNotifireList();
    if (2 * i < notifiers.size())
        addresses.append(notifiers.at(2 * i));
    if (2 * i + 1 < notifiers.size())
        addresses.append(notifiers.at(2 * i + 1));
    return addresses;
}
