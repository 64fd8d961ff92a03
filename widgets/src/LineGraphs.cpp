/*
 * Draws small parameter curves: a key-follow line tilted about a centre, a velocity curve held
 * between bottom and top, and a depth line through the middle. The value setters store their
 * number and call redraw, which sets the double-buffer flag before asking Qt for an update.
 * repaintScreenPrimitive then works the curve out afresh from the stored numbers and the current
 * widget size, so no computed point outlives a paint. Rows count downward, so a higher level has a
 * smaller y.
 */
#include "widgets/LineGraphs.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <vector>

#include "widgets/DoubleBuffer.h"

const QColor CFollow::defaultLineColor(0, 0, 0, 255);
const QColor CFollow::defaultCenterLineColor(255, 128, 0, 255);
const QColor CVelocitySense::defaultLineColor(0, 0, 0, 255);
const QColor CVelocitySense::defaultOffsetLineColor(255, 128, 0, 255);

namespace line_graphs
{

// Drops the fraction toward zero: 19.9 gives 19, and -0.5 gives 0, not -1.
int truncated(float value)
{
    return static_cast<int>(value);
}

} // namespace line_graphs

// Shared
// ----------------------------------------------------------------------------------------------------------

CLineGraph::CLineGraph(QWidget* parent, const char* name) : TDoubleBuffered(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

CLineGraph::~CLineGraph() = default;

void CLineGraph::redraw()
{
    setDoubleBufferUpdate(true);
    update();
}

void CLineGraph::paintEvent(QPaintEvent*) {}

// Key follow
// ----------------------------------------------------------------------------------------------------------

CFollow::CFollow(QWidget* parent, const char* name) : CLineGraph(parent, name) {}

CFollow::~CFollow() = default;

void CFollow::centerNotePos(int pos)
{
    m_center = pos;
    redraw();
}

void CFollow::sensitivityParam(int param)
{
    // Where sibling graphs overlap, the one whose sensitivity was set last comes to the front.
    raise();
    m_sensitivity = param;
    redraw();
}

void CFollow::repaintScreenPrimitive(QPainter& painter)
{
    const int w = width();
    const int h = height();
    if (m_drawCenterLine)
    {
        painter.setPen(m_centerLineColor);
        // Ends at half height because the graph line passes there: at x = m_center the formula
        // below gives h / 2 for any sensitivity.
        painter.drawLine(m_center, h, m_center, h / 2);
    }
    painter.setPen(m_lineColor);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (w == 0)
    {
        painter.drawLine(0, 0, 0, 0);
        return;
    }
    // c shifts the line so that it turns about m_center. With w = 100, h = 40, m_center = 50 and
    // sensitivity 30, c is 0 and the line runs from row 10 at the left to row 30 at the right;
    // sensitivity 20 makes it flat.
    const int c = m_center - w / 2;
    auto y = [&](int x)
    {
        return line_graphs::truncated(static_cast<float>(x - c) * static_cast<float>(2 * m_sensitivity - h) /
                                          static_cast<float>(w) +
                                      static_cast<float>(h - m_sensitivity));
    };
    painter.drawLine(0, y(0), w, y(w));
}

// Velocity sensitivity
// --------------------------------------------------------------------------------------------------

CVelocitySense::CVelocitySense(QWidget* parent, const char* name) : CLineGraph(parent, name) {}

CVelocitySense::~CVelocitySense() = default;

void CVelocitySense::depthValue(int param)
{
    m_depth = param;
    redraw();
}

void CVelocitySense::offsetValue(int param)
{
    m_offset = param;
    redraw();
}

void CVelocitySense::offsetDrawLinePos(int pos)
{
    // Only stored, as a row in widget pixels: the line moves at the next redraw.
    m_offsetLinePos = pos;
}

void CVelocitySense::repaintScreenPrimitive(QPainter& painter)
{
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    const int bottom = height() - 1;
    painter.setPen(m_offsetLineColor);
    painter.drawLine(0, m_offsetLinePos, width(), m_offsetLinePos);
    painter.setPen(m_lineColor);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The level at a fraction u of the width is o + d * u. With h = 40, level 0 lies on row 39 and
    // level 32 on row 19.
    const float o = static_cast<float>(m_offset - 64);
    const float d = static_cast<float>(m_depth);
    // The y of a level 0 .. 64.
    auto levelY = [&](float level) { return line_graphs::truncated(h * (-level / 64.0f) + h - 1.0f); };
    if (m_offset == 127)
    {
        painter.drawLine(0, 0, width(), 0);
        return;
    }
    if (m_depth == 0)
    {
        // A constant level: along the bottom below 0, else flat at the offset.
        painter.drawLine(0, o < 0 ? bottom : levelY(o), width(), o < 0 ? bottom : levelY(o));
        return;
    }
    if (m_depth < 0)
    {
        // A falling level, clipped to 0 .. 64 (the pages give no negative depths).
        std::vector<float> knots{0.0f, 1.0f};
        // The clipped level bends where it meets 0 or 64, so crossings inside the width become
        // knots. Offset 96 and depth -64 give crossings at 0.5 and -0.5; the knots 0, 0.5 and 1
        // then have the levels 32, 0 and 0.
        for (float u : {-o / d, (64.0f - o) / d})
            if (u > 0.0f && u < 1.0f)
                knots.push_back(u);
        std::sort(knots.begin(), knots.end());
        QPolygon line;
        for (float u : knots)
            line.append(QPoint(line_graphs::truncated(w * u), levelY(std::clamp(o + d * u, 0.0f, 64.0f))));
        painter.drawPolyline(line);
        return;
    }
    // The depth is above 0 from here on; s and t are the fractions of the width where the level
    // reaches 0 and 64. Offset 32 and depth 64 give 0.5 and 1.5: flat along the bottom for the
    // left half, then up to level 32 at the right edge.
    const float s = -o / d;
    const float t = (64.0f - o) / d;
    if (s >= 1.0f)
    {
        painter.drawLine(0, bottom, width(), bottom);
        return;
    }
    QPoint start;
    if (s < -1.0f)
        start = QPoint(0, levelY(o));
    else
    {
        if (s >= 0.0f)
            painter.drawLine(0, bottom, line_graphs::truncated(w * s), bottom);
        // A negative s starts the line left of the widget on the same slope, and the painter clips
        // what lies outside.
        start = QPoint(line_graphs::truncated(w * s), bottom);
    }
    if (t > 1.0f)
    {
        painter.drawLine(start, QPoint(width(), levelY(o + d)));
        return;
    }
    const QPoint top(line_graphs::truncated(w * t), 0);
    painter.drawLine(start, top);
    if (t < 1.0f)
        painter.drawLine(top, QPoint(width(), 0));
}

// Depth
// ----------------------------------------------------------------------------------------------------------

CDepth::CDepth(QWidget* parent, const char* name) : CLineGraph(parent, name) {}

CDepth::~CDepth() = default;

void CDepth::setDepthParam(int param)
{
    // A value out of range leaves the last depth standing; 64 is the flat line.
    if (param < 0 || param > 127)
        return;
    m_depth = param;
    redraw();
}

void CDepth::setGraphType(int type)
{
    m_graphType = type;
    redraw();
}

void CDepth::repaintScreenPrimitive(QPainter& painter)
{
    painter.setPen(m_lineColor);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double w = width();
    const double h = height();
    const double baseX = m_graphType == 0 ? w / 2.0 : 0.0;
    const double baseY = h / 2.0 - 1.0;
    // The row where the unclipped line meets the right edge: with h = 127, depth 80 gives 62.5 -
    // 32 = 30.5.
    const double e =
        2.0 * static_cast<double>(static_cast<float>(m_depth - 64) * static_cast<float>(h / -127.0)) + baseY;
    const double limitY = m_depth < 64 ? h : 0.0;
    const double limitRow = m_depth < 64 ? h - 1.0 : 0.0;
    const double oppositeRow = m_depth < 64 ? 0.0 : h - 1.0;
    // The x where the line meets the top or bottom. With w = 100, h = 127, a type other than 0 and
    // depth 127, k is about 49.6 and the line runs flat from there. Depth 64 would divide by zero;
    // k = 0 sends it through the side instead.
    const double k = e == baseY ? 0.0 : (w - baseX) * (limitY - baseY) / (e - baseY) + baseX;
    const bool throughSide = k <= 0.0 || k >= w;
    QPolygonF line;
    if (m_graphType == 0)
    {
        // The left half is the right half turned about the middle: k = 74.8 of w = 100 pairs with
        // a bend at 25.2.
        if (throughSide)
            line << QPointF(w, e) << QPointF(0.0, 2.0 * baseY - e);
        else
            line << QPointF(0.0, oppositeRow) << QPointF(2.0 * baseX - k, oppositeRow) << QPointF(k, limitRow)
                 << QPointF(w, limitRow);
    }
    else
    {
        line << QPointF(0.0, baseY);
        if (throughSide)
            line << QPointF(w, e);
        else
            line << QPointF(k, limitRow) << QPointF(w, limitRow);
    }
    painter.drawPolyline(line);
}
