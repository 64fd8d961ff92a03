#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

#include "widgets/RangeControl.h"
#include "widgets/widgets_export.h"

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QWheelEvent;

namespace NS_Widgets
{
class CWidgetTimer;
class TBlankCursor;
} // namespace NS_Widgets

// The range slider the image faders derive from: an integer value in a range (RangeControl) mapped onto a
// knob position in pixels, moved by the mouse, the wheel and the keys.
//
// The mouse works in the user's slider mode, read at each press (getSlidermodeMemAPI): 0 jump (a press beside
// the knob puts the knob's centre under the pointer), 1 touch (only the knob itself can be dragged), 2 ramp
// (a press beside the knob moves the knob towards the pointer step by step), 3 relative (the pointer is
// hidden and parked at the slider's centre while the knob follows its movement; it reappears where the drag
// began). A drag with Shift alone held is the fine mode: a quarter of the normal rate, kept in double
// precision and held at the ends until the pointer comes back. Each press opens an alternative value display
// (alternativeDisplayBegin) that the next release closes (alternativeDisplayEnd).
//
// Positions are measured inside the travel rectangle (slideRange) when one is set, otherwise in the widget;
// the drawing rectangle (entireSliderSize) may be smaller than the widget. Every pointer position is moved
// one pixel left and three up before it is hit-tested.
//
// The base maps values linearly (a vertical slider has its minimum at the top) and takes its geometry from
// the style; subclasses replace the hooks (sliderRect, available, positionFromValue, ...) and implement
// applyFlipedTransformation and tableId. GUI thread only.
class WIDGETS_EXPORT CSlider : public QWidget, public RangeControl
{
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(bool tracking READ tracking WRITE setTracking)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(TickSetting tickmarks READ tickmarks WRITE setTickmarks)
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval)
    Q_PROPERTY(bool horDir READ horDir WRITE setHorDir)
    Q_PROPERTY(QRect slideRange READ slideRange WRITE setSlideRange)
    Q_PROPERTY(QRect entireSliderSize READ entireSliderSize WRITE setEntireSliderSize)

public:
    // Tick marks are not drawn; the setting only widens the size hint.
    enum TickSetting
    {
        NoMarks = 0,
        Above = 1,
        Left = Above,
        Below = 2,
        Right = Below,
        Both = 3
    };
    Q_ENUM(TickSetting)

    // What the mouse is doing.
    enum DragState
    {
        Idle = 0,
        Dragging = 1,
        PagingUp = 2,
        PagingDown = 3
    };

    // The slider modes of the user's preferences.
    enum SliderMode
    {
        JumpMode = 0,
        TouchMode = 1,
        RampMode = 2,
        RelativeMode = 3
    };

    // Vertical, range 0 .. 99, line step 1, page step 10, value 0.
    explicit CSlider(QWidget* parent = nullptr, const char* name = nullptr);
    CSlider(Qt::Orientation orientation, QWidget* parent, const char* name = nullptr);
    // Line step 1.
    CSlider(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation, QWidget* parent,
            const char* name = nullptr);
    ~CSlider() override;

    virtual void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    virtual void setTracking(bool tracking);
    bool tracking() const { return m_tracking; }
    // The knob's rectangle, in travel coordinates along the axis.
    virtual QRect sliderRect() const;
    virtual void setTickmarks(TickSetting setting);
    TickSetting tickmarks() const { return m_tickSetting; }
    virtual void setTickInterval(int interval);
    int tickInterval() const { return m_tickInterval; }

    // Mirrors a value for a slider whose values run the other way; the base has none.
    virtual int applyFlipedTransformation(int value, int minimum, int maximum) const = 0;
    virtual int getSlideLength() const;
    virtual int getSlideThickness() const;
    // The knob's travel in pixels: the knob position lies in 0 .. available().
    virtual int available() const;
    virtual int tableId() const = 0;
    // The knob's centre along the axis; 0 in the base.
    virtual int getRealPosition();
    // What a press beside the knob does in the slider mode; nothing in the base.
    virtual void branchProcessingModeSlider(QPoint travelPoint);
    // The slider mode; touch (1) in the base.
    virtual int getSlidermodeMemAPI();
    // The knob position of a value, and the value of a knob position.
    virtual int positionFromValue(int value) const;
    virtual int valueFromPosition(int position) const;

    int value() const { return RangeControl::value(); }
    void setLineStep(int step);
    void setPageStep(int step);
    bool horDir() const { return m_horDir; }
    void setHorDir(bool horizontal);
    QRect slideRange() const { return m_slideRange; }
    void setSlideRange(const QRect& travel) { m_slideRange = travel; }
    QRect entireSliderSize() const { return m_entireSliderSize; }
    void setEntireSliderSize(const QRect& drawing) { m_entireSliderSize = drawing; }
    // Re-reads the tick offset from the style.
    void initTicks();
    // The drawing rectangle: entireSliderSize where it has a size, the widget's own otherwise.
    void getWidgetRect(QRect& rect) const;
    // The point's coordinate along the slider's axis.
    int goodPart(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The state of the mouse (DragState); setState exists for subclasses and tests.
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    int knobPosition() const { return m_knobPosition; }
    bool fineMode() const { return m_fineMode; }
    bool rampActive() const { return m_rampActive; }
    // The mode read at the last press.
    int sliderMode() const { return m_sliderMode; }
    // Set by the twin slider on its hidden halves: the global position of the widget's (0, 0) while hidden.
    void setGlobalOriginOverride(const QPoint& origin) { m_globalOrigin = origin; }
    // The slider's centre in global coordinates (see setGlobalOriginOverride).
    QPoint globalCenterPos() const;

public slots:
    virtual void setValue(int value);
    void addStep();
    void subtractStep();
    void addLine();
    void subtractLine();
    // The ramp's timer; empty in the base.
    virtual void slideTimer();
    // Follows the pointer during a ramp; empty in the base.
    virtual void autoMovingMousemove(QPoint pos);

signals:
    void valueChanged(int value);
    void changePos(int pos);
    void sliderPressed();
    void sliderMoved(int value);
    void sliderReleased();
    void alternativeDisplayBegin();
    void alternativeDisplayEnd();

protected:
    void valueChange() override;
    void rangeChange() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // A widget position moved by the pointer correction (-1, -3).
    static QPoint corrected(const QPoint& position);
    // Maps a corrected point into travel coordinates; false when it lies outside the travel rectangle. A
    // press outside starts a ramp in ramp mode (when not dragging).
    bool offsetMousePosition(const QPoint& point, QPoint& travelPoint, bool press);
    // Moves the knob to a position (clamped to the travel), with sliderMoved and, tracking, the value.
    void moveSlider(int position);
    // Ends a drag or paging: a drag's last value is set and sliderReleased emitted; the state becomes idle.
    void resetState();
    // Starts a ramp towards a travel point: one step now, slideTimer after 500 ms.
    void startRamp(const QPoint& target);
    // One step of the ramp towards its target.
    void moveRamp();
    // Stops the ramp and forgets its target.
    void stopRamp();
    // +1 when the value grows along the axis coordinate, -1 when it falls.
    int valueGrowth() const;
    // The timer that runs slideTimer (made at the first use).
    NS_Widgets::CWidgetTimer& rampTimer();
    // The end of a drag or hover: the mouse handling shared by a release and a move without the button.
    void finishMouse();
    void repaintKnob();

    int m_startValue = 0;
    int m_knobPosition = 0;
    int m_knobValue = 0;
    int m_clickOffset = 0;
    int m_state = Idle;
    bool m_tracking = true;
    int m_tickOffset = 0;
    TickSetting m_tickSetting = NoMarks;
    int m_tickInterval = 0;
    bool m_horDir = false;
    bool m_fineMode = false;
    int m_lastPointerCoordinate = 0;
    QPoint m_lastPointerPosition{-1, -1};
    double m_preciseValue = 0;
    bool m_shiftPending = false;
    bool m_fineModeJustEnded = false;
    double m_fineStartValue = 0;
    QPoint m_fineStartPoint{0, 0};
    QPoint m_shiftPressPoint{-1, -1};
    QRect m_entireSliderSize;
    QPoint m_savedGlobalPosition{0, 0};
    bool m_hideCursorInRelativeMode = true;
    QPoint m_relativeCorrection{0, 0};
    QPoint m_globalOrigin{-1, -1};
    Qt::Orientation m_orientation = Qt::Vertical;
    QPoint m_rampTarget{-1, -1};
    bool m_rampActive = false;
    bool m_rampTowardsLarger = true;
    QRect m_slideRange;
    int m_sliderMode = TouchMode;
    std::unique_ptr<NS_Widgets::TBlankCursor> m_blankCursor;

private slots:
    void repeatTimeout();

private:
    void construct();
    // Shared by both page steps of the repeat timer.
    void repeatStep();

    NS_Widgets::CWidgetTimer* m_repeatTimer = nullptr;
    NS_Widgets::CWidgetTimer* m_rampTimer = nullptr;
    bool m_repeating = false;
};
