#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class QFocusEvent;
class QMouseEvent;
class QPainter;
class QPaintEvent;

// One draggable handle of a point graph: up to two parameters, one per axis. Positions are widget pixels,
// values the parameters' own integer units. A point whose x range is empty moves only vertically, one whose
// y range is empty only horizontally. The notifiers belong to the graph, not to the point.
struct WIDGETS_EXPORT GraphPoint
{
    QString xAddress; // when not empty, the graph observes the x notifier's parameter itself
    QString yAddress;
    int xTextKind = 0;
    int yTextKind = 0;
    CSimpleNotifier* xNotifier = nullptr;
    CSimpleNotifier* yNotifier = nullptr;
    int xMin = 0;
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    int xPos = 0;
    int yPos = 0;
    int xValue = 0;
    int yValue = 0;
    // -1 makes a rightward drag decrease x and turns the limit choices of a drag round.
    int xDirection = 1;
};

using PointList = QList<GraphPoint>;

// The base of the graphic editors that show a curve with a few draggable handles (LFO, envelope, filter, key
// scaling). namedAddress is a ";"-joined list: every address gets a notifier child, and the subclass wires
// its points to those notifiers; the widget's own proxy is bound to the first address. The base owns the
// points, reading and writing their values, hit testing, dragging with clamping and an overshoot hold, the
// handles and value texts, the drag cursors and the double-buffered painting; a subclass decides the points,
// where they sit (UpdatePoints) and the curve that joins them (DrawLines).
//
// Mouse positions are hit-tested 1 pixel left and 3 pixels above where the event says. A drag that pushes a
// value past a limit holds it there until the pointer comes back to where it crossed. GUI thread only:
// changes from other threads reach the graph through its notifiers.
class WIDGETS_EXPORT CGraphEdit : public NS_Widgets::TDoubleBuffered<QWidget>, public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddressList WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool isAntialiasing READ isAntialiasing WRITE setIsAntialiasing)
    Q_PROPERTY(bool isShowHideHandle READ isShowHideHandle WRITE setIsShowHideHandle)
    Q_PROPERTY(QColor handleColor READ handleColor WRITE setHandleColor)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)
    Q_PROPERTY(QPixmap lrCursorPixmap READ lrCursorPixmap WRITE setLrCursorPixmap)
    Q_PROPERTY(QPixmap upDownCursorPixmap READ upDownCursorPixmap WRITE setUpDownCursorPixmap)
    Q_PROPERTY(QPixmap crossCursorPixmap READ crossCursorPixmap WRITE setCrossCursorPixmap)
    Q_PROPERTY(int lrCursorPixmapCount READ lrCursorPixmapCount WRITE setLrCursorPixmapCount)
    Q_PROPERTY(int upDownCursorPixmapCount READ upDownCursorPixmapCount WRITE setUpDownCursorPixmapCount)
    Q_PROPERTY(int crossCursorPixmapCount READ crossCursorPixmapCount WRITE setCrossCursorPixmapCount)
    Q_PROPERTY(bool showHideHandle READ showHideHandle WRITE setShowHideHandle)
    Q_PROPERTY(QRect graphRect READ graphRect WRITE setGraphRect)

public:
    // The kinds of drag a point allows.
    enum DragModes
    {
        kNoDrag = 0,
        kBothAxes = 1,   // cross cursor strip
        kHorizontal = 2, // left-right strip
        kVertical = 3    // up-down strip
    };

    // Handle squares: the outer one 6 x 6 in handleColor, the inner one 4 x 4 in opaque black.
    static constexpr int kOuterHandle = 6;
    static constexpr int kInnerHandle = 4;
    static const QColor kInnerHandleColor;

    explicit CGraphEdit(QWidget* parent = nullptr, const char* name = nullptr);
    ~CGraphEdit() override;

    // Binding.
    int connectMemAPI() override;
    QString namedAddressList() const { return m_addressText; }
    QStringList addressList() const { return m_addresses; }
    QList<CSimpleNotifier*> getSimpleNotifireList() const { return m_notifiers; }
    void registerObservers();
    void unregisterObservers();
    // Reads every point's values and ranges from its notifiers (zeros where a notifier tells nothing), runs
    // checkHandleValue and repaints.
    void getValues();
    // False while disabled; true without a memory API; else every point's parameters must be editable.
    bool isEditable();

    // Points.
    void AddPoint(const GraphPoint& point);
    void ClearPoints();
    const PointList& points() const { return m_points; }
    int graphHeight() const;
    int graphWidth() const;

    // Painting, through the double buffer.
    virtual void UpdatePoints(PointList& list);
    virtual void DrawLines(QPainter& painter, PointList& list);
    virtual void polish();
    virtual void repaintScreenPrimitive(QPainter& painter);

    // Dragging.
    virtual void checkHandleValue();
    virtual void calcPoint(GraphPoint& point, QPoint pos);
    virtual int findPoint(int x, int y);
    virtual int getCrossCursorPixmapIndex();
    virtual int scaleXPos(const GraphPoint& point, int a, int b);
    virtual int scaleXVal(QPoint pos, const GraphPoint& point, int a, int b);
    virtual int GetAllowedDragModes(GraphPoint& point, int x, int y);
    void movePointOffset(GraphPoint& point, QPoint pos, bool horizontal);
    static void setGoodPart(QPoint& point, int value, bool horizontal);
    static int goodPart(QPoint point, bool horizontal);

    // Drag cursors.
    void mouseCursorKind();
    void setMouseStatus(const QPixmap& strip, int count, DragModes mode);
    int getCursorPixmapIndex(DragModes mode);
    int getLRCursorPixmapIndex();
    int getUpDownCursorPixmapIndex();
    // Gives back the override cursor this graph set, if any.
    void setMouseCursor();
    // The frame index of the cursor built last (-1 none) and the strip it came from.
    int cursorFrame() const { return m_cursorFrame; }
    DragModes cursorMode() const { return m_cursorMode; }

    int dragIndex() const { return m_drag; }
    int hoverIndex() const { return m_hover; }
    int spotlight() const { return m_spotlight; }
    bool isDragging() const { return m_dragging; }
    void setSpotlight(int index);

    // Properties.
    bool isAntialiasing() const { return m_antialiasing; }
    void setIsAntialiasing(bool on) { m_antialiasing = on; }
    bool isShowHideHandle() const { return m_isShowHideHandle; }
    // false also makes showHideHandle true.
    void setIsShowHideHandle(bool on);
    QColor handleColor() const { return m_handleColor; }
    void setHandleColor(const QColor& colour) { m_handleColor = colour; }
    QColor lineColor() const { return m_lineColor; }
    // A colour written while isShowHideHandle is on is stored with alpha 150.
    void setLineColor(const QColor& colour);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& colour) { m_textColor = colour; }
    QPixmap backgroundPixmap() const { return m_background; }
    void setBackgroundPixmap(const QPixmap& picture) { m_background = picture; }
    QPixmap lrCursorPixmap() const { return m_lrCursor; }
    void setLrCursorPixmap(const QPixmap& strip) { m_lrCursor = strip; }
    QPixmap upDownCursorPixmap() const { return m_upDownCursor; }
    void setUpDownCursorPixmap(const QPixmap& strip) { m_upDownCursor = strip; }
    QPixmap crossCursorPixmap() const { return m_crossCursor; }
    void setCrossCursorPixmap(const QPixmap& strip) { m_crossCursor = strip; }
    int lrCursorPixmapCount() const { return m_lrCount; }
    void setLrCursorPixmapCount(int count) { m_lrCount = count; }
    int upDownCursorPixmapCount() const { return m_upDownCount; }
    void setUpDownCursorPixmapCount(int count) { m_upDownCount = count; }
    int crossCursorPixmapCount() const { return m_crossCount; }
    void setCrossCursorPixmapCount(int count) { m_crossCount = count; }
    bool showHideHandle() const { return m_showHandle; }
    // While isShowHideHandle is off any write stores true.
    void setShowHideHandle(bool show);
    QRect graphRect() const { return m_graphRect; }
    void setGraphRect(const QRect& rect) { m_graphRect = rect; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& text) override;
    void reloadMemoryAPIValues() {}
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void applyConnection(int channel) override;

protected slots:
    // A notifier's parameter changed: the values are read again unless the graph is writing them itself.
    virtual void memapiChangeEvent(int value);

protected:
    virtual void createValueText(const GraphPoint& point, QString& text);
    virtual void drawHandle(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Where a value text of the given size stands beside its handle.
    virtual QRect valueTextRect(const GraphPoint& point, QSize text) const;
    // The display string of a value of the notifier's parameter (empty without a memory API).
    QString displayString(CSimpleNotifier* notifier, int textKind, int value) const;
    // The drawing order of drawHandle: the dragged or spotlight point last.
    QList<int> handleOrder() const;
    // Marks the buffer out of date and asks for a repaint.
    void redraw();
    void hoverAt(QPoint pos);
    // The override cursor: takes back the one set here, then sets the widget's cursor unless it is the
    // arrow.
    void refreshOverrideCursor();

    PointList m_points;
    QList<CSimpleNotifier*> m_notifiers;
    QStringList m_addresses;
    int m_drag = -1;
    int m_hover = -1;
    int m_spotlight = -1;
    bool m_dragging = false;

private:
    QString m_addressText;
    QPoint m_press;
    QPoint m_last;
    int m_overX = 0;
    int m_overY = 0;
    int m_cursorFrame = -1;
    DragModes m_cursorMode = kNoDrag;
    bool m_overrideSet = false;
    int m_lastChannel = -1;
    QList<unsigned int> m_registered; // observer keys registered by registerObservers

    bool m_antialiasing = false;
    bool m_isShowHideHandle = false;
    QColor m_handleColor{0, 0, 0, 255};
    QColor m_lineColor{0, 0, 0, 255};
    QColor m_textColor{0, 0, 0, 255};
    QPixmap m_background;
    QPixmap m_lrCursor;
    QPixmap m_upDownCursor;
    QPixmap m_crossCursor;
    int m_lrCount = 0;
    int m_upDownCount = 0;
    int m_crossCount = 0;
    bool m_showHandle = false;
    QRect m_graphRect;
};
