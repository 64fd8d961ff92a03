#pragma once

#include <QColor>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class QPainter;

// Three small display widgets that draw one characteristic line of a voice element from numbers the page
// hands them (usually from its faders' valueChanged and changePos signals). They are not bound to parameters
// and take no input. Each paints through the double buffer; a setter stores its number and repaints. GUI
// thread only.

// What the three share: a plain widget painting through the double buffer (DoubleBuffer.h).
class WIDGETS_EXPORT CLineGraph : public NS_Widgets::TDoubleBuffered<QWidget>
{
    Q_OBJECT

public:
    CLineGraph(QWidget* parent, const char* name);
    ~CLineGraph() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Marks the buffer out of date and asks for a repaint.
    void redraw();
};

// Key follow: a straight line through the centre point whose slope follows the sensitivity (H / 2 flat,
// 0 rising by the height over the width, H falling), and an optional vertical centre line at the centre note.
class WIDGETS_EXPORT CFollow : public CLineGraph
{
    Q_OBJECT
    Q_PROPERTY(bool isDrawCenterline READ isDrawCenterline WRITE setIsDrawCenterline)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(QColor centerLineColor READ centerLineColor WRITE setCenterLineColor)
    Q_PROPERTY(int centerPosition READ centerPosition WRITE setCenterPosition)

public:
    static const QColor defaultLineColor;
    static const QColor defaultCenterLineColor;

    explicit CFollow(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFollow() override;

    void repaintScreenPrimitive(QPainter& painter) override;

    bool isDrawCenterline() const { return m_drawCenterLine; }
    void setIsDrawCenterline(bool draw) { m_drawCenterLine = draw; }
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& colour) { m_lineColor = colour; }
    QColor centerLineColor() const { return m_centerLineColor; }
    void setCenterLineColor(const QColor& colour) { m_centerLineColor = colour; }
    int centerPosition() const { return m_center; }
    void setCenterPosition(int pos) { m_center = pos; }
    int sensitivity() const { return m_sensitivity; }

public slots:
    void centerNotePos(int pos);
    void sensitivityParam(int param);

private:
    int m_center = 0;
    int m_sensitivity = 0;
    bool m_drawCenterLine = true;
    QColor m_lineColor = defaultLineColor;
    QColor m_centerLineColor = defaultCenterLineColor;
};

// Velocity sensitivity: the output level over velocity as a straight line set by depth and offset, clipped
// to the graph, and a horizontal offset marker.
class WIDGETS_EXPORT CVelocitySense : public CLineGraph
{
    Q_OBJECT
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(QColor offsetLineColor READ offsetLineColor WRITE setOffsetLineColor)

public:
    static const QColor defaultLineColor;
    static const QColor defaultOffsetLineColor;

    explicit CVelocitySense(QWidget* parent = nullptr, const char* name = nullptr);
    ~CVelocitySense() override;

    void polish() override { setDoubleBufferUpdate(true); }
    void repaintScreenPrimitive(QPainter& painter) override;

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& colour) { m_lineColor = colour; }
    QColor offsetLineColor() const { return m_offsetLineColor; }
    void setOffsetLineColor(const QColor& colour) { m_offsetLineColor = colour; }
    int depth() const { return m_depth; }
    int offset() const { return m_offset; }
    int offsetLinePosition() const { return m_offsetLinePos; }

public slots:
    void depthValue(int param);
    void offsetValue(int param);
    // Stores the marker's y without repainting: the next repaint shows it.
    void offsetDrawLinePos(int pos);

private:
    QColor m_lineColor = defaultLineColor;
    QColor m_offsetLineColor = defaultOffsetLineColor;
    int m_depth = 0;
    int m_offset = 0;
    int m_offsetLinePos = 0;
};

// Depth: a line from a base point (the centre for graph type 0, else the left edge's middle) whose slope
// follows the depth (64 flat, above rising to the right), clipped at the top or bottom edge.
class WIDGETS_EXPORT CDepth : public CLineGraph
{
    Q_OBJECT
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)

public:
    explicit CDepth(QWidget* parent = nullptr, const char* name = nullptr);
    ~CDepth() override;

    void repaintScreenPrimitive(QPainter& painter) override;

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& colour) { m_lineColor = colour; }
    int depth() const { return m_depth; }
    int graphType() const { return m_graphType; }
    // 0: symmetric around the centre; any other value: from the left edge.
    void setGraphType(int type);

public slots:
    // Values outside 0 .. 127 are ignored.
    void setDepthParam(int param);

private:
    int m_depth = 0;
    QColor m_lineColor{0, 0, 0, 255};
    int m_graphType = 0;
};
