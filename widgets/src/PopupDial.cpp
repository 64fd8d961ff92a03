/*
 * Lets a dial open a larger copy of itself, centred over it, as a child of the window. Opening and
 * closing both start in popupAction(), which flips m_open and starts a timer; each tick scales the
 * popup between the dial's size and its own. While that runs, the popup is cut off from the server
 * and shows the dial's value. When opening ends, finishAnimation() binds the popup to the dial's
 * server address or, without a ready server, links the two sliders by signals. The popup's
 * pointer, key and focus handlers call back into the owning dial to close it.
 */
#include "widgets/PopupDial.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "ValueWidgetSupport.h"
#include "utilities/FontAdjust.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

namespace popup_dial_detail
{

constexpr int kAnimationMs = 200;
// Progress is taken from the clock, not from a count of ticks. With punctual ticks the seventh, at
// 210 ms, is the first past 200 ms and ends the animation.
constexpr int kTickMs = 30;

// A rectangle with right >= left and bottom >= top (the null rectangle is not).
bool usable(const QRect& rect)
{
    // QRect's right() is left() + width - 1, so a width of 1 still passes and a width of 0 fails.
    return rect.right() >= rect.left() && rect.bottom() >= rect.top();
}

} // namespace popup_dial_detail

// CPopupDial
// -------------------------------------------------------------------------------------------------------------

CPopupDial::CPopupDial(QWidget* parent) : CDial(parent)
{
    connect(this, &CDial::textualValueChange, this, &CPopupDial::setPopupLabelText);
}

// Deleting a null pointer does nothing, so a dial that has not created its popup needs no check
// here.
CPopupDial::~CPopupDial()
{
    // The popup is a child of the window, not of the dial.
    delete m_popup.data();
}

int CPopupDial::connectMemAPI()
{
    const int result = CDial::connectMemAPI();
    // A bound popup has to follow the dial to the new server. One that is not connected, as during
    // the animation, is left alone, because finishAnimation() binds it when the opening ends.
    if (m_open && m_popup && m_popup->isConnected() && m_popup->memAPIReady())
    {
        m_popup->assignServer(m_memAPI, channel + first, *this, parsedAddress());
        m_popup->process(nullptr, kProxyChanged, 1);
    }
    return result;
}

int CPopupDial::currentKnobMode() const
{
    return m_memAPI ? m_memAPI->MAPI_knobMode() : knobMode();
}

// Repeated calls do no harm: opening an open popup and closing a closed one both return early.
// Several event handlers rely on this and call it without checking the state.
void CPopupDial::popupAction(bool open)
{
    if (open)
    {
        // m_popupAllowed is false from the start of closing until finishAnimation() has hidden the
        // popup, so a click during the shrinking cannot reopen it.
        if (m_open || !m_popupAllowed || m_popupImage.isNull())
            return;
        QWidget* host = window();
        // The popup is created at the first opening and then reused. If the dial has since moved
        // to another window, the popup must move too, or the coordinates from mapTo() would belong
        // to the wrong parent.
        if (!m_popup)
            m_popup = new CPopupDialChildPopup(host, this);
        else if (m_popup->parentWidget() != host)
            m_popup->setParent(host);
        m_open = true;
        // The toolkit's popup-mode flag has no counterpart here.
        if (m_memAPI && m_memAPI->MAPI_knobMode() == 2)
        {
            m_popup->setCursor(Qt::BlankCursor);
            blankCursor().push();
        }

        const QPoint corner = mapTo(host, QPoint(0, 0));
        const int popupWidth = m_popupImage.width();
        // The image is a vertical strip of equal frames, so one frame's height is the total
        // divided by the frame count; max() guards against division by zero.
        const int popupHeight = m_popupImage.height() / std::max(1, nSubImages());
        // Centres the popup on the dial. A 40 pixel wide dial at x = 100 with a 100 pixel wide
        // popup gives x = 100 - 30 = 70, and both have their centre at 120.
        m_popup->setGeometry(corner.x() - (popupWidth - width()) / 2,
                             corner.y() - (popupHeight - height()) / 2, popupWidth, popupHeight);

        // The settings are copied at each opening, so changes made to the dial in the meantime
        // reach a reused popup. The range goes in before the value because a slider clamps its
        // value to the current range.
        m_popup->setFocusPolicy(focusPolicy());
        m_popup->setPalette(palette());
        m_popup->setFont(NS_Utilities::deviceFont(font()));
        m_popup->setCombinedImage(m_popupImage);
        m_popup->setnSubImages(nSubImages());
        m_popup->setnImageCategories(1);
        m_popup->setInverted(inverted());
        m_popup->setHighPrecision(highPrecision());
        m_popup->setMagnification(magnification());
        m_popup->setTableId(tableId());
        m_popup->setRange(minimum(), maximum());
        m_popup->setValue(value());
        m_popup->setSingleStep(singleStep());
        m_popup->setPageStep(pageStep());
        m_popup->setLabelText(m_labelText);
        m_popup->updateErasePixmap();
        m_popup->raise();
        m_popup->show();
        m_popup->setFocus();
        restartAnimation();
        emit popupOpened(this);
        return;
    }

    if (!m_open || m_popupImage.isNull() || !m_popup)
        return;
    // Not during a linear drag of either: the pointer is hidden and held.
    if (isPointerHidden() || m_popup->isPointerHidden())
        return;
    // Must be cleared before the focus moves: setFocus() below triggers the popup's
    // focusOutEvent(), which calls popupAction(false) again, and that inner call has to stop at
    // the m_open check.
    m_open = false;
    m_popupAllowed = false;
    // Focus goes to the dial or its nearest visible ancestor. The dial itself is not visible when
    // the call comes from hideEvent().
    for (QWidget* widget = this; widget; widget = widget->parentWidget())
    {
        if (widget->isVisible())
        {
            widget->setFocus();
            break;
        }
    }
    restartAnimation();
    emit popupClosed(this);
}

void CPopupDial::restartAnimation()
{
    if (!m_animationTimer)
    {
        m_animationTimer = NS_Widgets::timerSource().create(this);
        connect(m_animationTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CPopupDial::animationTick);
    }
    // The start time comes from the same source that animationTick() reads, so the difference is
    // valid. Restarting during a running animation begins again at progress 0.
    m_animationStart = NS_Widgets::timerSource().now();
    m_animating = true;
    m_animationTimer->start(popup_dial_detail::kTickMs);
}

void CPopupDial::animationTick()
{
    // Undoes the links made by finishAnimation(). During the animation the popup is a mere
    // picture, and the setValue() below must not travel back to the dial.
    if (m_linked)
    {
        disconnect(m_popupToDial);
        disconnect(m_dialToPopup);
        m_linked = false;
    }
    if (m_popup && m_popup->isConnected() && m_popup->memAPIReady())
        m_popup->disconnectMemAPI();

    const qint64 elapsed = NS_Widgets::timerSource().now() - m_animationStart;
    // At 90 ms progress is 0.45, so the scale is 0.45 when opening and 0.55 when closing. A late
    // tick is capped at 1.0, so the last picture has exactly full or zero scale.
    const double progress = std::min(static_cast<double>(elapsed) / popup_dial_detail::kAnimationMs, 1.0);
    updateErasePixmap();
    update();
    if (m_popup)
    {
        m_popup->setValue(value());
        m_popup->setScale(m_open ? progress : 1.0 - progress);
        m_popup->updateErasePixmap();
        m_popup->repaint();
    }
    if (elapsed >= popup_dial_detail::kAnimationMs)
        finishAnimation();
    else if (m_animationTimer)
        m_animationTimer->start(popup_dial_detail::kTickMs);
}

void CPopupDial::finishAnimation()
{
    m_animating = false;
    if (!m_popup)
        return;
    // Hiding waits until the shrinking is over, and only then may the popup be opened again.
    if (!m_open)
    {
        m_popup->hide();
        m_popupAllowed = true;
        return;
    }
    // With a ready server both dials are bound to the same address, so no signal link is made
    // between them.
    if (m_memAPI && isConnected() && memAPIReady())
    {
        m_popup->setUndoEnable(isUndoEnable());
        m_popup->setNumDefaultKind(numDefaultKind());
        m_popup->assignServer(m_memAPI, channel + first, *this, parsedAddress());
        return;
    }
    // The two-way link does not loop, because QAbstractSlider emits valueChanged only when the
    // value differs. The handles are kept so that animationTick() can cut just these two
    // connections.
    m_popupToDial = connect(m_popup, &QAbstractSlider::valueChanged, this, &QAbstractSlider::setValue);
    m_dialToPopup = connect(this, &QAbstractSlider::valueChanged, m_popup.data(), &QAbstractSlider::setValue);
    m_linked = true;
}

void CPopupDial::updateDial()
{
    // animationTick() already redraws the dial at each step, so updates in between are dropped.
    if (m_popup && m_animating)
        return;
    CDial::updateDial();
}

void CPopupDial::setPopupLabelText(const QString& text)
{
    if (!popup_dial_detail::usable(m_popupLabelRect))
        return;
    // The replacement runs before trimming, so the width limit applies to the text finally shown.
    // The result is kept in m_labelText even without a popup, and popupAction() hands it over at
    // the next opening.
    QString label = text;
    if (!m_replaceBefore.isEmpty())
        label.replace(m_replacePattern, m_replaceAfter);
    m_labelText =
        NS_Utilities::trimText(this, font(), label, m_popupLabelRect.width(), m_trimLabel, Qt::AlignRight);
    if (m_popup)
        m_popup->setLabelText(m_labelText);
}

void CPopupDial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_deferredPress = false;
    // The right button does not open the popup. With a server, its guide mode must be on; without
    // one, other buttons open it directly.
    if (!m_open && event->button() != Qt::RightButton && (!m_memAPI || m_memAPI->MAPI_guideMode()))
    {
        popupAction(true);
        // The opening click does not turn the knob in knob mode 0: the first movement starts the turn.
        if (m_open && knobMode() == 0 && event->button() == Qt::LeftButton)
        {
            m_deferredPress = true;
            event->accept();
            return;
        }
    }
    CDial::mousePressEvent(event);
}

void CPopupDial::mouseMoveEvent(QMouseEvent* event)
{
    CDial::mouseMoveEvent(event);
    // Makes up for the press that was held back on opening: the first movement is treated as a
    // press at the current position. Once dragging is set, later moves skip this.
    if (!isDragging() && m_deferredPress && event->buttons().testFlag(Qt::LeftButton))
    {
        mousePress(event->position().toPoint());
        setDragging(true);
    }
}

void CPopupDial::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_deferredPress = false;
    // Qt sends the release to the widget that took the press, so it arrives here even when the
    // popup covers the pointer. Over the popup it keeps it open and gives it the focus; elsewhere
    // it closes it.
    if (event->buttons() == Qt::NoButton && m_popup && m_popup->isVisible())
    {
        const QPoint inPopup = m_popup->mapFromGlobal(event->globalPosition().toPoint());
        if (m_popup->isEnter(inPopup))
            m_popup->setFocus();
        else
            popupAction(false);
    }
    // setCursor() sets this attribute and unsetCursor() clears it, so this branch runs at most
    // once per opening.
    if (knobMode() == 2 && m_popup && m_popup->testAttribute(Qt::WA_SetCursor))
    {
        blankCursor().restore();
        m_popup->unsetCursor();
    }
    CDial::mouseReleaseEvent(event);
}

void CPopupDial::leaveEvent(QEvent* event)
{
    // A leave event carries no position, and it can also arrive because the popup now covers the
    // dial; the information then stays.
    const QPoint pointer = mapFromGlobal(NS_Widgets::pointerControl().position());
    if (!isDragging() && !m_open && !rect().contains(pointer))
        hideInformation();
    CDial::leaveEvent(event);
}

void CPopupDial::hideEvent(QHideEvent* event)
{
    // As a child of the window, the popup would not disappear along with the dial.
    popupAction(false);
    CDial::hideEvent(event);
}

// CPopupDialChildPopup
// -------------------------------------------------------------------------------------------------------------

CPopupDialChildPopup::CPopupDialChildPopup(QWidget* parent, CPopupDial* owner) : CDial(parent), m_owner(owner)
{
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent() could not
    // notice the pointer leaving a round popup.
    setMouseTracking(true);
}

CPopupDialChildPopup::~CPopupDialChildPopup() = default;

void CPopupDialChildPopup::repaintScreenPrimitive(QPainter& painter)
{
    if (m_scale <= 0)
        return;
    const QPixmap picture = NS_Widgets::renderLook(
        this,
        [this](QPainter& look)
        {
            drawDial(look);
            if (!m_owner || !popup_dial_detail::usable(m_owner->popupLabelRect()))
                return;
            if (m_owner->popupLabelColor().isValid())
                look.setPen(m_owner->popupLabelColor());
            look.drawText(m_owner->popupLabelRect(), Qt::AlignCenter | Qt::TextSingleLine, m_labelText);
        });
    if (picture.isNull())
        return;
    if (m_scale >= 1 || !m_owner)
    {
        painter.drawPixmap(0, 0, picture);
        return;
    }
    // Grows from the dial's size to the popup's. With widths 40 and 100 and scale 0.5, the shown
    // width is 60 * 0.5 + 40 = 70, drawn at x = 15.
    const int shownWidth = static_cast<int>((width() - m_owner->width()) * m_scale) + m_owner->width();
    const int shownHeight = static_cast<int>((height() - m_owner->height()) * m_scale) + m_owner->height();
    if (shownWidth <= 0 || shownHeight <= 0)
        return;
    const QPixmap scaled =
        picture.scaled(shownWidth, shownHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap((width() - shownWidth) / 2, (height() - shownHeight) / 2, scaled);
}

void CPopupDialChildPopup::assignServer(IMemAPI* api, int channelNumber,
                                        const IMemAPI::TSingleAddress& address,
                                        const IMemAPI::TCompleteAddress& parsed)
{
    setMemAPI(api);
    if (isConnected())
        disconnectMemAPI();
    if (!filterInstalled())
    {
        setFilterInstalled(true);
        if (QObject* filter = api ? api->MAPI_qself() : nullptr)
            installEventFilter(filter);
    }
    // The popup owns its copy of the entries, so the dial can free its own independently. The old
    // array goes first, so parsed must not refer to this popup's own address.
    freeParsedAddress();
    if (parsed.count > 0 && parsed.entries)
    {
        parsedAddress().entries = new IMemAPI::TSingleAddress[parsed.count];
        std::copy(parsed.entries, parsed.entries + parsed.count, parsedAddress().entries);
        parsedAddress().count = parsed.count;
    }
    // The cast assigns the address part alone and leaves the rest of the widget untouched.
    static_cast<IMemAPI::TSingleAddress&>(*this) = address;
    setConnected(true);
    applyConnection(channelNumber);
}

void CPopupDialChildPopup::setLabelText(const QString& text)
{
    m_labelText = text;
    // In mid-animation the next tick rebuilds the picture with the new text anyway.
    if (m_scale <= 0 || m_scale >= 1)
    {
        updateErasePixmap();
        update();
    }
}

bool CPopupDialChildPopup::isEnter(const QPoint& pos) const
{
    if (!rect().contains(pos))
        return false;
    if (!m_owner || !m_owner->circlePopup())
        return true;
    // A round popup counts only the circle inside its rectangle. At 100 by 100, the point (5, 5)
    // gives 45² + 45² = 4050, above 50² = 2500, so it is outside.
    const double radius = std::min(width(), height()) / 2.0;
    const double dx = pos.x() - width() / 2.0;
    const double dy = pos.y() - height() / 2.0;
    return dx * dx + dy * dy <= radius * radius;
}

bool CPopupDialChildPopup::noButtonHeld() const
{
    // A drag may belong to the owner while the pointer is over the popup, so the state of both
    // dials is checked, including a press still held back.
    return QGuiApplication::mouseButtons() == Qt::NoButton && !isDragging() &&
           !(m_owner && (m_owner->isDragging() || m_owner->hasDeferredPress()));
}

void CPopupDialChildPopup::closeFromPointer()
{
    if (!m_owner)
        return;
    m_owner->popupAction(false);
    m_owner->hideInformation();
}

void CPopupDialChildPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton && !isEnter(event->position().toPoint()))
    {
        closeFromPointer();
        return;
    }
    CDial::mouseMoveEvent(event);
}

void CPopupDialChildPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton && !isEnter(event->position().toPoint()))
        closeFromPointer();
    if (m_owner && event->button() == Qt::LeftButton && m_owner->currentKnobMode() == 2)
        m_owner->blankCursor().restore();
    CDial::mouseReleaseEvent(event);
}

void CPopupDialChildPopup::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key())
    {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_owner)
            m_owner->popupAction(false);
        break;
    case Qt::Key_Shift:
        if (m_owner)
            m_owner->highPrecisionUpdate(false);
        break;
    default:
        break;
    }
    CDial::keyReleaseEvent(event);
}

void CPopupDialChildPopup::focusOutEvent(QFocusEvent* event)
{
    // popupAction() refuses to close while either pointer is hidden, so both flags are cleared
    // first.
    setPointerHidden(false);
    if (m_owner)
    {
        m_owner->setPointerHidden(false);
        m_owner->popupAction(false);
    }
    CDial::focusOutEvent(event);
}

void CPopupDialChildPopup::enterEvent(QEnterEvent*)
{
    if (m_owner)
        m_owner->showInformation();
}

void CPopupDialChildPopup::leaveEvent(QEvent*)
{
    // Leaving with a button held is part of a turn and must not close the popup.
    if (noButtonHeld())
        closeFromPointer();
}
