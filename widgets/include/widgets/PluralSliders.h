#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/RangeControl.h"
#include "widgets/widgets_export.h"

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace NS_Widgets
{
class CWidgetTimer;
}

// The step sliders of a user LFO wave: a row of small vertical sliders, one per step, each bound to its own
// parameter (namedAddress: one address per slider, joined by ";"; the sliders and addresses are paired by
// index up to the shorter list). Auxiliary lines join the knobs and preview the wave's shape by the slope
// mode. The user sets values by clicking, by dragging across the row (a fast drag also sets the sliders it
// jumped over, along the line between the two positions), by drawing a straight line with Shift (applied on
// release, cancelled by releasing Shift first), with the keys and the wheel, and by the patterns (random,
// saw up and down, even and odd steps, all maximum, minimum or centre). Every edit writes every value at
// once.
//
// sliderValueChanged reports the values (bursts of parameter changes once per 10 ms); slopeChanged and
// stepChanged report the slope and the step index. The layout is built once, at polish, from sliderCount,
// startSliderPoint, sliderRect and sliderInterval; later sliderCount is only the number shown. Mouse
// positions are taken 1 pixel left and 3 pixels up. GUI thread only.
class WIDGETS_EXPORT CPluralSliders : public NS_Widgets::TDoubleBuffered<QWidget>,
                                      public RangeControl,
                                      public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddressList WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap sliderImage READ sliderImage WRITE setSliderImage)
    Q_PROPERTY(QPixmap sliderBackImage READ sliderBackImage WRITE setSliderBackImage)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(QColor firstAuxLineColor READ firstAuxLineColor WRITE setFirstAuxLineColor)
    Q_PROPERTY(int sliderCount READ sliderCount WRITE setSliderCount)
    Q_PROPERTY(QPoint startSliderPoint READ startSliderPoint WRITE setStartSliderPoint)
    Q_PROPERTY(QRect sliderRect READ sliderRect WRITE setSliderRect)
    Q_PROPERTY(QRect sliderRange READ sliderRange WRITE setSliderRange)
    Q_PROPERTY(QRect knobSlider READ knobSlider WRITE setKnobSlider)
    Q_PROPERTY(bool flipValues READ flipValues WRITE setFlipValues)
    Q_PROPERTY(int sliderInterval READ sliderInterval WRITE setSliderInterval)
    Q_PROPERTY(SLIDERSLOPE sliderSlope READ sliderSlope WRITE setSliderSlope)
    Q_PROPERTY(bool isDrawAuxiliaryLine READ isDrawAuxiliaryLine WRITE setIsDrawAuxiliaryLine)

public:
    enum SLIDERSLOPE
    {
        kOff = 0,
        kUp = 1,
        kDown = 2,
        kUpandDown = 3
    };
    Q_ENUM(SLIDERSLOPE)

    static const QColor defaultLineColor;
    static const QColor defaultFirstAuxLineColor;
    static const QColor lineModeColor;
    static constexpr int kUpdateDelay = 10;

    explicit CPluralSliders(QWidget* parent = nullptr, const char* name = nullptr);
    ~CPluralSliders() override;

    // The step count of a step index (0 .. 6: 2, 3, 4, 6, 8, 12, 16; above: 16).
    static int getSliderCount(int index);
    // The row of the pattern tables for a step count.
    static int arrayNoAcquiredFromSliderCount(int count);
    // The saw patterns: 16 values for a step count.
    static QList<int> sawUpTemplate(int count);
    static QList<int> sawDownTemplate(int count);

    // Binding.
    int connectMemAPI() override;
    int disconnectMemAPI() override;
    // The address of the first shown slider whose reaction domain holds the information point.
    QList<IMemAPI::TSingleAddress*> getAddressList() override;
    QList<CSimpleNotifier*> sliderNotifiers() const;

    // The double buffer.
    virtual void polish();
    virtual void repaintScreenPrimitive(QPainter& painter);

    // Values and layout.
    const QList<int>& values() const { return m_values; }
    const QList<QRect>& knobRects() const { return m_knobs; }
    const QList<QRect>& reactionDomains() const { return m_domains; }
    const QList<QRect>& stripRects() const { return m_strip; }
    // Writes every value to its parameter (with a memory API).
    using RangeControl::setValue;
    void setValue();
    int available() const { return m_sliderRange.height(); }
    // The value of a (corrected) mouse y, and the y of a value's auxiliary line and knob image.
    int valueFromMouse(int y) const;
    int drawLinePositionFromValue(int value) const;
    int knobImageTop(int value) const;
    // The strip position of a point (gaps even, knobs odd; before the strip 0, after it the last).
    int getNumber(QPoint point) const;
    static bool isPositionSlider(int position) { return position % 2 == 1; }
    bool isSliderReact(QPoint a, QPoint b, const int thresholds[3]) const;
    void arrangesOnLine(QPoint a, QPoint b);
    void moveSlider(QPoint point);
    void infoState(QPoint point);
    bool isLineMode() const { return m_lineMode; }
    QPoint lineStart() const { return m_lineStart; }
    QPoint lineEnd() const { return m_lineEnd; }
    bool updatePending() const { return m_pending; }

    // Properties.
    QString namedAddressList() const { return m_addressText; }
    void setLineStep(int step) { setSteps(step, pageStep()); }
    void setPageStep(int step) { setSteps(lineStep(), step); }
    QPixmap sliderImage() const { return m_knobImage; }
    void setSliderImage(const QPixmap& image) { m_knobImage = image; }
    QPixmap sliderBackImage() const { return m_backImage; }
    void setSliderBackImage(const QPixmap& image) { m_backImage = image; }
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& colour) { m_lineColor = colour; }
    QColor firstAuxLineColor() const { return m_firstAuxLineColor; }
    void setFirstAuxLineColor(const QColor& colour) { m_firstAuxLineColor = colour; }
    int sliderCount() const { return m_sliderCount; }
    void setSliderCount(int count) { m_sliderCount = count; }
    QPoint startSliderPoint() const { return m_start; }
    void setStartSliderPoint(const QPoint& point) { m_start = point; }
    QRect sliderRect() const { return m_sliderRect; }
    void setSliderRect(const QRect& rect) { m_sliderRect = rect; }
    QRect sliderRange() const { return m_sliderRange; }
    void setSliderRange(const QRect& rect) { m_sliderRange = rect; }
    QRect knobSlider() const { return m_knobSlider; }
    void setKnobSlider(const QRect& rect) { m_knobSlider = rect; }
    bool flipValues() const { return m_flip; }
    void setFlipValues(bool flip) { m_flip = flip; }
    int sliderInterval() const { return m_interval; }
    void setSliderInterval(int interval) { m_interval = interval; }
    SLIDERSLOPE sliderSlope() const { return m_slope; }
    void setSliderSlope(SLIDERSLOPE slope) { m_slope = slope; }
    bool isDrawAuxiliaryLine() const { return m_drawAuxiliary; }
    void setIsDrawAuxiliaryLine(bool draw) { m_drawAuxiliary = draw; }

public slots:
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    // Reads every value; reports them at once, or (singleShot) once per 10 ms.
    void valueChange(bool singleShot);
    void valueChange() override;
    void sliderRandom();
    void sliderStepChange(int index);
    void sliderSlopeChange(int slope);
    void sliderAll63();
    void sliderDefault();
    void sliderAllMinus64();
    void sliderSawup();
    void sliderSawdown();
    void sliderEvenstep();
    void sliderOddstep();
    void sliderUpdate();

signals:
    void sliderValueChanged(QList<int>& values);
    void slopeChanged(int slope);
    void stepChanged(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Sliders that have both a layout entry and a notifier.
    int pairedCount() const;
    // Sliders drawn: sliderCount within the layout.
    int shownCount() const;
    // A pattern: saves the state for undo, sets every value by index, writes them all.
    template <class Pick> void applyPattern(Pick pick);
    int parameterMinimum(int slider) const;
    int parameterMaximum(int slider) const;
    void redraw();
    int knobAt(QPoint point) const;
    void drawAuxiliaryLines(QPainter& painter, int shown);

    QString m_addressText;
    QList<QPointer<CSimpleNotifier>> m_notifiers;
    QList<int> m_values;
    QList<QRect> m_knobs;
    QList<QRect> m_domains;
    QList<QRect> m_strip;
    QPixmap m_knobImage;
    QPixmap m_backImage;
    QColor m_lineColor = defaultLineColor;
    QColor m_firstAuxLineColor = defaultFirstAuxLineColor;
    int m_sliderCount = 0;
    QPoint m_start;
    QRect m_sliderRect;
    QRect m_sliderRange;
    QRect m_knobSlider;
    bool m_flip = false;
    int m_interval = 0;
    SLIDERSLOPE m_slope = kOff;
    bool m_drawAuxiliary = true;
    bool m_pressed = false;
    bool m_lineMode = false;
    QPoint m_current;
    QPoint m_lastDrag;
    QPoint m_lineStart{-1, -1};
    QPoint m_lineEnd{-1, -1};
    QPoint m_infoPoint{-1, -1};
    bool m_pending = false;
    NS_Widgets::CWidgetTimer* m_timer = nullptr;
};
