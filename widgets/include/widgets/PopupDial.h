#pragma once

#include <QColor>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include "widgets/Dial.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class CPopupDialChildPopup;
class QHideEvent;

namespace NS_Widgets
{
class CWidgetTimer;
}

// A dial that, when clicked, opens an enlarged copy of itself over the page: a child dial of the dial's
// window drawn from popupImage (one column, as many rows as the dial's strip), centred on the dial, growing
// out of it in 200 ms (a tick every 30 ms), with the value's display text in popupLabelRect. The enlarged
// dial is bound to the dial's parameter once it is open, or, when the dial has no parameter, coupled to the
// dial value for value. It closes when the pointer leaves it with no button held, when it loses the focus, on
// Escape, Return or Enter, or when the dial is hidden; it shrinks back in 200 ms, and only then can it open
// again.
//
// The popup opens on a press (not the right button) when there is no memory API or the memory API's guide
// mode is on. In knob mode 0 the opening press changes nothing: the first movement starts the turn.
//
// GUI thread only.
class WIDGETS_EXPORT CPopupDial : public CDial
{
    Q_OBJECT
    Q_PROPERTY(bool popup READ popup WRITE setPopup)
    Q_PROPERTY(bool circlePopup READ circlePopup WRITE setCirclePopup)
    Q_PROPERTY(QPixmap popupImage READ popupImage WRITE setPopupImage)
    Q_PROPERTY(QRect popupLabelRect READ popupLabelRect WRITE setPopupLabelRect)
    Q_PROPERTY(QColor popupLabelColor READ popupLabelColor WRITE setPopupLabelColor)
    Q_PROPERTY(QString trimLabel READ trimLabel WRITE setTrimLabel)
    Q_PROPERTY(QString replaceBefore READ replaceBefore WRITE setReplaceBefore)
    Q_PROPERTY(QString replaceAfter READ replaceAfter WRITE setReplaceAfter)

public:
    explicit CPopupDial(QWidget* parent = nullptr);
    ~CPopupDial() override;

    // Also binds an open popup that is bound again to the dial's address, and refreshes it.
    int connectMemAPI() override;

    // Opens (true) or closes (false) the popup; see the class comment for when nothing happens.
    void popupAction(bool open);

    bool popup() const { return m_popupAllowed; }
    bool circlePopup() const { return m_circlePopup; }
    QPixmap popupImage() const { return m_popupImage; }
    QRect popupLabelRect() const { return m_popupLabelRect; }
    QColor popupLabelColor() const { return m_popupLabelColor; }
    QString trimLabel() const { return m_trimLabel; }
    QString replaceBefore() const { return m_replaceBefore; }
    QString replaceAfter() const { return m_replaceAfter; }
    void setPopup(bool allowed) { m_popupAllowed = allowed; }
    void setCirclePopup(bool circle) { m_circlePopup = circle; }
    void setPopupImage(const QPixmap& strip) { m_popupImage = strip; }
    void setPopupLabelRect(const QRect& rect) { m_popupLabelRect = rect; }
    void setPopupLabelColor(const QColor& colour) { m_popupLabelColor = colour; }
    void setTrimLabel(const QString& label) { m_trimLabel = label; }
    void setReplaceBefore(const QString& pattern)
    {
        m_replaceBefore = pattern;
        m_replacePattern.setPattern(pattern);
    }
    void setReplaceAfter(const QString& text) { m_replaceAfter = text; }

    // The popup (null before the first opening), whether it is open, coupled, animating, and its label.
    CPopupDialChildPopup* popupWidget() const { return m_popup; }
    bool isOpen() const { return m_open; }
    bool isLinked() const { return m_linked; }
    bool isAnimating() const { return m_animating; }
    QString labelText() const { return m_labelText; }
    bool hasDeferredPress() const { return m_deferredPress; }

public slots:
    // Only with a valid popupLabelRect: replaceBefore (a regular expression) replaced by replaceAfter, then
    // shortened to the rectangle's width with trimLabel at the end; kept and handed to the popup.
    void setPopupLabelText(const QString& text);
    // Nothing while the popup exists and its animation runs.
    void updateDial() override;

signals:
    void popupOpened(CPopupDial* dial);
    void popupClosed(CPopupDial* dial);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void animationTick();

private:
    friend class CPopupDialChildPopup;

    void restartAnimation();
    void finishAnimation();
    // The knob mode of the user's preferences now, or the one kept from the last press.
    int currentKnobMode() const;

    QPointer<CPopupDialChildPopup> m_popup;
    QPixmap m_popupImage;
    QRect m_popupLabelRect;
    QColor m_popupLabelColor;
    QString m_labelText;
    QString m_trimLabel = QStringLiteral("...");
    QString m_replaceBefore;
    // The pattern of m_replaceBefore, compiled once and used for every label text.
    QRegularExpression m_replacePattern;
    QString m_replaceAfter;
    QPointer<NS_Widgets::CWidgetTimer> m_animationTimer;
    qint64 m_animationStart = 0;
    bool m_animating = false;
    bool m_popupAllowed = true;
    bool m_circlePopup = true;
    bool m_open = false;
    bool m_linked = false;
    bool m_deferredPress = false;
    QMetaObject::Connection m_popupToDial;
    QMetaObject::Connection m_dialToPopup;
};

// The enlarged dial of a popup dial: a dial with a double buffer of its own, drawn at a scale (0 to 1 during
// the animation) and with the owner's label text. Mouse tracking is on, so a move with no button held tells
// it the pointer left its sensitive area.
class WIDGETS_EXPORT CPopupDialChildPopup : public CDial
{
    Q_OBJECT

public:
    CPopupDialChildPopup(QWidget* parent, CPopupDial* owner);
    ~CPopupDialChildPopup() override;

    // Nothing at scale 0; else the dial's picture with the label, scaled between the owner's size and the
    // popup's own by the scale, centred.
    void repaintScreenPrimitive(QPainter& painter) override;

    // Binds the popup directly to a parameter: the memory API, the address and its parse (copied), bound,
    // then applyConnection (shown and registered). The memory API's input filter is installed once.
    void assignServer(IMemAPI* api, int channel, const IMemAPI::TSingleAddress& address,
                      const IMemAPI::TCompleteAddress& parsed);
    // Stores the label; redraws when no animation is running (scale 0 or 1).
    void setLabelText(const QString& text);
    QString labelText() const { return m_labelText; }
    // Inside the popup and, with the owner's circlePopup, inside the circle of radius min(width, height) / 2
    // around its centre.
    bool isEnter(const QPoint& pos) const;
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    CPopupDial* owner() const { return m_owner; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // No button held: neither the application nor a press on the popup or its owner says so.
    bool noButtonHeld() const;
    // Closes the popup and hides the owner's information display.
    void closeFromPointer();

    QPointer<CPopupDial> m_owner;
    QString m_labelText;
    double m_scale = 0;
};
