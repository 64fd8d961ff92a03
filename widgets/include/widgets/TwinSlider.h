#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

#include "memapi/MemProxy.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class CSliderChild;
class QEnterEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace NS_Widgets
{
class TBlankCursor;
}

// A range set with two knobs on one horizontal track: a low knob bound to one parameter (lowAddress) and a
// high knob bound to another (highAddress). Two hidden faders (CSliderChild) do the value work, each bound to
// its own parameter; the twin draws the track, a fill between the knob centres and both knobs (the high one
// over the low one), and hands mouse, wheel and key input to one half at a time, the half with priority.
//
// Nothing keeps the low value at or below the high one: when the low knob lies right of the high knob the
// fill wraps, from the low knob to the track's end and from the track's start to the high knob. A press on a
// knob gives its half priority (on both, the half that had it keeps it); a press beside them goes to the half
// whose knob is nearer, which acts by its slider mode. After a mouse move the first wheel turn picks the
// nearer knob; later turns go to the same half until the pointer moves again.
//
// The twin's own namedAddress must resolve too: reset, copy and the address list work only while it is
// bound. GUI thread only; process drops calls from other threads (the halves re-post their own).
class WIDGETS_EXPORT CTwinSlider : public NS_Widgets::TDoubleBuffered<QWidget>,
                                   public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap sliderImage READ sliderImage WRITE setSliderImage)
    Q_PROPERTY(QPixmap sliderBackImage READ sliderBackImage WRITE setSliderBackImage)
    Q_PROPERTY(QRect moveDomain READ moveDomain WRITE setMoveDomain)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(QRect fillRect READ fillRect WRITE setFillRect)
    Q_PROPERTY(QString lowAddress READ lowAddress WRITE setLowAddress)
    Q_PROPERTY(QString highAddress READ highAddress WRITE setHighAddress)
    Q_PROPERTY(QRect entireSliderSize READ entireSliderSize WRITE setEntireSliderSize)
    Q_PROPERTY(int fillColorAlpha READ fillColorAlpha WRITE setFillColorAlpha)

public:
    enum SLIDER_KIND
    {
        LowSlider = 0,
        HighSlider = 1
    };

    explicit CTwinSlider(QWidget* parent = nullptr, const char* name = nullptr);
    ~CTwinSlider() override;

    // Binding: the twin observes both halves' parameters and hides the halves.
    int connectMemAPI() override;
    int disconnectMemAPI() override;
    // The low half's address, then the high half's, while the twin is bound; else empty.
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    // The double buffer.
    // Draws the track, the fill and both knobs.
    virtual void repaintScreenPrimitive(QPainter& painter);

    QPixmap sliderImage() const { return m_sliderImage; }
    // The knob picture of both halves; turns them horizontal.
    void setSliderImage(const QPixmap& knob);
    QPixmap sliderBackImage() const { return m_sliderBackImage; }
    void setSliderBackImage(const QPixmap& track) { m_sliderBackImage = track; }
    QRect moveDomain() const { return m_moveDomain; }
    // Where the knobs travel: both halves' geometry.
    void setMoveDomain(const QRect& domain);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& colour) { m_fillColor = colour; }
    QRect fillRect() const { return m_fillRect; }
    void setFillRect(const QRect& fill) { m_fillRect = fill; }
    QString lowAddress() const { return m_lowAddress; }
    void setLowAddress(const QString& address);
    QString highAddress() const { return m_highAddress; }
    void setHighAddress(const QString& address);
    QRect entireSliderSize() const { return m_entireSliderSize; }
    void setEntireSliderSize(const QRect& drawing);
    int fillColorAlpha() const { return m_fillColorAlpha; }
    void setFillColorAlpha(int alpha) { m_fillColorAlpha = alpha; }

    // LowSlider gives the low half priority, any other value the high half.
    void setPrioritySlider(int kind);
    CSliderChild* prioritySlider() const;
    CSliderChild* lowSlider() const { return m_low; }
    CSliderChild* highSlider() const { return m_high; }
    // A half's knob x in the twin: moveDomain's left plus the half's knob position; 0 for no half.
    int getSliderPos(const CSliderChild* half) const;
    // A blank cursor while a half in relative mode is dragged.
    void setBlankCursor(const CSliderChild* half);
    void unsetBlankCursor(const CSliderChild* half);

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void valueChangeLow();
    void valueChangeHigh();
    void valueChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The top of the knobs: entireSliderSize's top where it has a size, else 0.
    int top() const;
    // entireSliderSize where it has a size, the twin's own rectangle otherwise.
    QRect hitArea() const;
    // The half whose knob x is nearer to x; on a tie the half with priority.
    CSliderChild* nearerHalf(int x) const;
    // Hands a half the same input at (x - moveDomain's left, y), through one of its mouse handlers.
    void forward(CSliderChild* half, const QMouseEvent& event,
                 void (CSliderChild::*handler)(QMouseEvent*)) const;

    QPixmap m_sliderImage;
    QPixmap m_sliderBackImage;
    QRect m_moveDomain;
    QColor m_fillColor{0, 0, 0, 0};
    QRect m_fillRect;
    QString m_lowAddress;
    QString m_highAddress;
    CSliderChild* m_low;
    CSliderChild* m_high;
    bool m_pressed = false;
    bool m_wheelHalfChosen = false;
    QRect m_entireSliderSize;
    int m_fillColorAlpha = 0;
    // The observer keys registered for the halves, unregistered as they were.
    QList<unsigned int> m_keys;
    std::unique_ptr<NS_Widgets::TBlankCursor> m_blankCursor;
};
