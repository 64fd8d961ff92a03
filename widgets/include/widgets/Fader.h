#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include "memapi/MemProxy.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/Slider.h"
#include "widgets/widgets_export.h"

class QEnterEvent;
class QPainter;

namespace NS_Widgets
{
class CWidgetTimer;
}

// The image fader of the editor's pages: a slider (CSlider) bound to one parameter and drawn from skin
// pictures: a background (pixmap) with a knob (thumbImage, a vertical strip of nSubImages equal frames: the
// first drawn when enabled, the last when disabled), or a strip of whole-fader pictures (stripPixmap, one per
// step, laid out across for a vertical fader and down for a horizontal one) in place of both.
//
// Bound, it takes its range and value from the memory API, writes every change the user makes, maps values
// through the memory API's non-linear fader curve when it has one, and reports each value's display text
// (textualValueChange) for companion labels; a change while its signals are blocked reports the text 50 ms
// later, if they are unblocked by then. flipValues makes the value run the other way (a vertical fader then
// has its maximum at the top); stopCenterAbsolutely makes the knob's exact middle the centre value.
// Unbound, it is a plain slider over its own range (0 .. 1023 at first).
//
// GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT CFader : public NS_Widgets::TDoubleBuffered<CSlider>, public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QPixmap thumbImage READ thumbImage WRITE setThumbImage)
    Q_PROPERTY(bool flipValues READ flipValues WRITE setFlipValues)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QPixmap stripPixmap READ stripPixmap WRITE setStripPixmap)
    Q_PROPERTY(QRect knobSlider READ knobSlider WRITE setKnobSlider)
    Q_PROPERTY(bool stopCenterAbsolutely READ stopCenterAbsolutely WRITE setStopCenterAbsolutely)

public:
    // The name is not applied.
    explicit CFader(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFader() override;

    // Binding.
    int connectMemAPI() override;
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // The double buffer.
    virtual void polish();
    // Draws the strip's frame of the value, or the background and the knob.
    virtual void repaintScreenPrimitive(QPainter& painter);

    // The slider's hooks.
    int applyFlipedTransformation(int value, int minimum, int maximum) const override;
    int tableId() const override { return m_tableId; }
    QRect sliderRect() const override;
    int getSlideLength() const override;
    int getSlideThickness() const override;
    int available() const override;
    int getRealPosition() override;
    void branchProcessingModeSlider(QPoint travelPoint) override;
    int getSlidermodeMemAPI() override;
    int positionFromValue(int value) const override;
    int valueFromPosition(int position) const override;

    QSize sizeHint() const override;

    int nSubImages() const { return m_nSubImages; }
    QPixmap thumbImage() const { return m_thumbImage; }
    bool flipValues() const { return m_flipValues; }
    QColor focusColor() const { return QColor(); }
    bool numberToolTip() const { return m_numberToolTip; }
    QPixmap pixmap() const { return m_pixmap; }
    QPixmap stripPixmap() const { return m_stripPixmap; }
    void setStripPixmap(const QPixmap& strip) { m_stripPixmap = strip; }
    QRect knobSlider() const { return m_knobSlider; }
    void setKnobSlider(const QRect& knob) { m_knobSlider = knob; }
    bool stopCenterAbsolutely() const { return m_stopCenterAbsolutely; }
    void setStopCenterAbsolutely(bool stop) { m_stopCenterAbsolutely = stop; }
    bool usesDisabledImage() const { return m_useDisabledImage; }
    // The frame of stripPixmap the value shows (0 when the range or the strip is empty).
    int stripFrame() const;

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setThumbImage(const QPixmap& thumb);
    void setFlipValues(bool flip);
    void setTableId(int value);
    // The colour is not kept.
    void setFocusColor(const QColor& colour);
    void setNumberToolTip(bool value);
    // 0 to 31 frames; other numbers are clamped.
    void setnSubImages(int value);
    // Draws the last frame of the knob even while enabled.
    void useDisabledImage(bool use);
    void slideTimer() override;
    void autoMovingMousemove(QPoint pos) override;
    // Emits textualValueChange with the value's display text, unless the signals are blocked.
    void emit_textualValueChange();
    // A typed number, turned into a value by the memory API's table; one undo step first when undo is on.
    void acceptNum(double value);
    void setPixmap(const QPixmap& background);

signals:
    void textualValueChange(const QString& text);

protected:
    void valueChange() override;
    // The knob moves with the range: the look is redrawn.
    void rangeChange() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The knob's length along the axis and its thickness across (0 x 0 without a knob).
    QSize knobSize() const;
    // Whether the pointer, in widget coordinates, lies where the information display is shown.
    bool inInformationArea(const QPoint& position) const;

private:
    int m_nSubImages = 1;
    bool m_flipValues = false;
    bool m_useDisabledImage = false;
    bool m_numberToolTip = false;
    int m_tableId = 5;
    QPixmap m_thumbImage;
    QPixmap m_pixmap;
    QPixmap m_stripPixmap;
    QRect m_knobSlider;
    bool m_stopCenterAbsolutely = false;
    NS_Widgets::CWidgetTimer* m_textTimer = nullptr;
};

// A fader without a window of its own: the halves of the twin slider, which draws them and hands them its
// input through the public handlers below (each runs the fader's own handler unchanged). Repaints are off.
class WIDGETS_EXPORT CSliderChild : public CFader
{
public:
    explicit CSliderChild(QWidget* parent = nullptr, const char* name = nullptr);
    ~CSliderChild() override;

    bool priority() const { return m_priority; }
    void setPriority(bool priority) { m_priority = priority; }

    void mousePress(QMouseEvent* event) { mousePressEvent(event); }
    void mouseMove(QMouseEvent* event) { mouseMoveEvent(event); }
    void mouseRelease(QMouseEvent* event) { mouseReleaseEvent(event); }
    void keyPress(QKeyEvent* event) { keyPressEvent(event); }
    void keyRelease(QKeyEvent* event) { keyReleaseEvent(event); }
    void wheel(QWheelEvent* event) { wheelEvent(event); }
    void focusOut(QFocusEvent* event) { focusOutEvent(event); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_priority = false;
};
