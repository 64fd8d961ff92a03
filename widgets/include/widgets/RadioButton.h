#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QRect>
#include <QVariant>

#include "memapi/MemProxy.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class QEnterEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace NS_Widgets
{
class CWidgetTimer;
}

// The skinned radio button: one of several buttons (siblings under one parent, mutually exclusive as Qt's
// radio buttons are) that together choose one value of a parameter. Each carries its own value (onValue): it
// is on exactly when the parameter has that value, and switching it on writes that value. An on button cannot
// be clicked off, and the space bar does nothing.
//
// Its look is three pictures (off, on, tracking) or one vertical strip: with 2 rows, row 0 off and row 1 on;
// with 3 or more, row 0 on, row 1 off, row 2 pressed; fewer than 2 rows draw nothing. The picture sits in
// radioDrawWidgetRect (the whole button unless set) by alignment, in grey while the button is disabled, and
// takes clicks only there (after moving the pointer 1 pixel left and 3 up).
//
// GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT CRadioButton : public NS_Widgets::TDoubleBuffered<QRadioButton>,
                                    public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QPixmap offState READ offState WRITE setOffState)
    Q_PROPERTY(QPixmap trackingState READ trackingState WRITE setTrackingState)
    Q_PROPERTY(QPixmap onState READ onState WRITE setOnState)
    Q_PROPERTY(int onValue READ onValue WRITE setOnValue)
    Q_PROPERTY(int clickDelay READ clickDelay WRITE setClickDelay)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(RadioOnOffStateTrigger onTrigger READ onTrigger WRITE setOnTrigger)
    Q_PROPERTY(QRect radioDrawWidgetRect READ radioDrawWidgetRect WRITE setRadioDrawWidgetRect)

public:
    enum RadioOnOffStateTrigger
    {
        buttonRelease = 0,
        buttonPush = 1
    };
    Q_ENUM(RadioOnOffStateTrigger)

    CRadioButton(QWidget* parent = nullptr, const char* name = nullptr);
    ~CRadioButton() override;

    // The double buffer.
    virtual void polish();
    // Draws the current look (drawButton).
    virtual void repaintScreenPrimitive(QPainter& painter);

    QPixmap offState() const { return m_offState; }
    QPixmap trackingState() const { return m_trackingState; }
    QPixmap onState() const { return m_onState; }
    int onValue() const { return m_onValue; }
    int clickDelay() const { return m_clickDelay; }
    QPixmap combinedImage() const { return m_combinedImage; }
    int nSubImages() const { return m_nSubImages; }
    Qt::Alignment alignment() const { return m_alignment; }
    RadioOnOffStateTrigger onTrigger() const { return m_onTrigger; }
    QRect radioDrawWidgetRect() const { return m_drawRect; }
    void setRadioDrawWidgetRect(const QRect& rect);
    bool isPressed() const { return m_pressed; }
    bool isTracking() const { return m_tracking; }

    // Draws the current look with the drawing rectangle's top left as origin.
    void drawButton(QPainter* painter);
    // Where the picture of a strip's row (or the on picture) is drawn, in the button's coordinates.
    QRect pictureRect() const;
    // The point lies inside radioDrawWidgetRect (always, while that is empty).
    bool isContains(const QPoint& point) const;
    // Rebuilds the buffer when it is out of date; without force not while the button is hidden.
    // Marks the buffer out of date.

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setOffState(const QPixmap& picture);
    void setTrackingState(const QPixmap& picture);
    void setOnState(const QPixmap& picture);
    void setOnValue(int value);
    void setClickDelay(int milliseconds);
    void setCombinedImage(const QPixmap& strip);
    void setnSubImages(int rows);
    void setAlignment(Qt::Alignment alignment);
    // On: writes onValue. Off: switches on again while the parameter still has onValue.
    void handleStateChanged(int unused = 0);
    void setOnTrigger(RadioOnOffStateTrigger trigger);
    void valueChange(bool on);

signals:
    void valueChanged(int value);

protected slots:
    void clickDelayDone();

protected:
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Sets the checked state exactly, also off for the checked button of an exclusive row.
    void setOnExactly(bool on);
    // Runs handleStateChanged without writing (its switch-back only).
    void handleStateChangedSilently();
    int parameterValue() const;
    void redraw();

    QPixmap m_offState;
    QPixmap m_trackingState;
    QPixmap m_onState;
    QPixmap m_combinedImage;
    int m_nSubImages = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_onValue = 0;
    bool m_pressed = false;
    QPointer<NS_Widgets::CWidgetTimer> m_clickTimer;
    int m_clickDelay = 100;
    RadioOnOffStateTrigger m_onTrigger = buttonRelease;
    bool m_tracking = false;
    QRect m_drawRect;
};
