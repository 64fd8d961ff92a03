#pragma once

#include "widgets/GraphEdit.h"
#include "widgets/widgets_export.h"

// The key-scaling graph of an element: four break points, each a key on x and an offset on y, joined by
// straight lines, the curve held flat left of the first point and right of the last. namedAddress gives the
// pairs break point 1; offset 1; ... break point 4; offset 4 (an unpaired last address makes no point).
//
// The x axis is shared by all points, from the first point's lowest key to the last point's highest, so the
// break points stand at their true places on one keyboard: key X0 at x = 2, key X1 at x = width - 4. A drag
// puts a point on the key under the pointer at once (limited to the point's own range); the offset follows
// the base's relative drag. The points are built once, at polish: set namedAddress before the widget is
// first shown. GUI thread only.
class WIDGETS_EXPORT CScaleGraph : public CGraphEdit
{
    Q_OBJECT

public:
    explicit CScaleGraph(QWidget* parent = nullptr, const char* name = nullptr);
    ~CScaleGraph() override;

    // Appends one point per address pair, then reads the values.
    void initGraph();

    void polish() override;
    void calcPoint(GraphPoint& point, QPoint pos) override;
    int findPoint(int x, int y) override;
    int getCrossCursorPixmapIndex() override;
    int scaleXPos(const GraphPoint& point, int a, int b) override;
    int scaleXVal(QPoint pos, const GraphPoint& point, int a, int b) override;
    // The break point and offset of the hovered point, else of the dragged one.
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

public slots:
    int process(const Q_UINT8* pMsg, int operation, Q_UINT32 extra) override;
    void UpdatePoints(PointList& list) override;
    void DrawLines(QPainter& p, PointList& list) override;

private:
    // The shared axis: the first point's xMin and the last point's xMax.
    int axisLow() const;
    int axisHigh() const;
};
