/*
 * Implements a radio button that stands for one value, m_onValue, of a server parameter. Server
 * changes arrive in process(), which checks or unchecks the button; checking it emits toggled, and
 * valueChange() then writes m_onValue if the parameter holds something else. Mouse handlers keep a
 * separate pressed and tracking state that affects the picture before the button is actually
 * checked. Changes of look go through redraw(), which rebuilds the buffered picture, since
 * paintEvent() is empty.
 */
#include "widgets/RadioButton.h"

#include <algorithm>

#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

namespace radio_button
{

// Every mouse position is taken 1 pixel left and 3 pixels up of where the event says.
QMouseEvent correctedEvent(const QMouseEvent& event)
{
    // Only the local position is shifted: (10, 10) becomes (9, 7), while the scene and global
    // positions stay as they were. The result is a new event, so a handler that needs its accepted
    // state must copy it back.
    const QPoint pos = event.position().toPoint() - QPoint(1, 3);
    return QMouseEvent(event.type(), QPointF(pos), event.scenePosition(), event.globalPosition(),
                       event.button(), event.buttons(), event.modifiers());
}

} // namespace radio_button
using radio_button::correctedEvent;

CRadioButton::CRadioButton(QWidget* parent, const char* name) : TDoubleBuffered(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    connect(this, &QAbstractButton::toggled, this, &CRadioButton::valueChange, Qt::AutoConnection);
    // Focus comes by click, not by Tab.
    setFocusPolicy(Qt::ClickFocus);
    TMemProxy::setNumDefaultKind(0);
}

CRadioButton::~CRadioButton() = default;

// Binding
// ----------------------------------------------------------------------------------------------------

int CRadioButton::parameterValue() const
{
    // Dereferences the server directly, so callers check m_memAPI first.
    return m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
}

int CRadioButton::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!memAPIReady() || !m_memAPI)
        return IMemAPI::kSuccess;
    // Widgets may be touched only on the main thread, so a call from another thread is posted as
    // an event instead.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    setWidgetShowState(this);
    int value = parameterValue();
    // For copy and paste the raw data is really a pointer to a QDataStream. It can be null, hence
    // the checks below.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
    switch (operation)
    {
    case kProxyCopy:
        if (stream)
            TParamInfoWriter(*this, value, stream, -1);
        break;
    case kProxyPaste:
        if (stream)
        {
            const TParamInfoReader record(stream);
            // A pasted value counts only if the record's parameter matches this one; otherwise the
            // value read from the server stays in force.
            if (m_memAPI->MAPI_identicalElements(element, param, record.param, nullptr))
                value = record.value;
        }
        break;
    case kProxyReset:
        value = m_memAPI->MAPI_getIndParamDefault(element, param, channel, false, nullptr);
        break;
    default:
        break;
    }
    {
        // The inner block limits the helper's life to the state change, so it is gone before
        // redraw().
        const TMemSilentHelper silent(silenceCounter(), operation);
        // Switching on writes through toggled, once; the check after it only switches back on.
        setOnExactly(value == m_onValue);
        handleStateChangedSilently();
    }
    redraw();
    return IMemAPI::kSuccess;
}

void CRadioButton::setOnExactly(bool on)
{
    // Without this check, the exclusive branch below would toggle autoExclusive for nothing.
    if (isChecked() == on)
        return;
    if (!on && autoExclusive())
    {
        // Qt keeps the checked button of an exclusive row on; a value that none of the row stands for turns
        // them all off.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    setChecked(on);
}

// A checked button writes its value. An unchecked one writes nothing, but checks itself again if
// the parameter still holds m_onValue, so that the row keeps matching the server.
void CRadioButton::handleStateChanged(int)
{
    if (isChecked())
    {
        NS_Widgets::writeValue(*this, m_onValue);
        return;
    }
    if (m_memAPI && memAPIReady() && parameterValue() == m_onValue)
        setOnExactly(true);
}

void CRadioButton::handleStateChangedSilently()
{
    // A counter rather than a flag, so silent sections can nest.
    ++silenceCounter();
    handleStateChanged();
    --silenceCounter();
}

void CRadioButton::valueChange(bool on)
{
    redraw();
    // When the change came from the server, the parameter already equals m_onValue and nothing is
    // written back.
    if (memAPIReady() && m_memAPI && parameterValue() != m_onValue)
        handleStateChanged();
    if (on)
        emit valueChanged(m_onValue);
}

// Settings
// ---------------------------------------------------------------------------------------------------

void CRadioButton::setOffState(const QPixmap& picture)
{
    m_offState = picture;
    // The off picture sets the widget's size; the other pictures do not. A null picture leaves the
    // size as it is.
    if (!picture.isNull())
        setFixedSize(picture.size());
}

void CRadioButton::setTrackingState(const QPixmap& picture)
{
    m_trackingState = picture;
}

void CRadioButton::setOnState(const QPixmap& picture)
{
    m_onState = picture;
}

void CRadioButton::setOnValue(int value)
{
    m_onValue = value;
}

void CRadioButton::setClickDelay(int milliseconds)
{
    m_clickDelay = milliseconds;
}

void CRadioButton::setCombinedImage(const QPixmap& strip)
{
    m_combinedImage = strip;
    redraw();
}

void CRadioButton::setnSubImages(int rows)
{
    m_nSubImages = rows;
}

void CRadioButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
}

void CRadioButton::setOnTrigger(RadioOnOffStateTrigger trigger)
{
    m_onTrigger = trigger;
}

void CRadioButton::setRadioDrawWidgetRect(const QRect& rect)
{
    m_drawRect = rect;
}

bool CRadioButton::isContains(const QPoint& point) const
{
    // An empty rectangle means no restriction, so any point counts as inside.
    return m_drawRect.isEmpty() || m_drawRect.contains(point);
}

// Drawing
// ----------------------------------------------------------------------------------------------------

void CRadioButton::drawButton(QPainter* painter)
{
    const QPoint origin = m_drawRect.topLeft();
    if (m_combinedImage.isNull())
    {
        // The tracking picture takes precedence while pressed, but only if one was set; otherwise
        // the checked state decides.
        const QPixmap& picture = (m_pressed && !m_trackingState.isNull()) ? m_trackingState
                                 : isChecked()                            ? m_onState
                                                                          : m_offState;
        if (!picture.isNull())
            painter->drawPixmap(origin, picture);
        return;
    }
    if (m_nSubImages < 2)
        return;
    int row = 0;
    // Two rows are off (0) and on (1); during a press that acts on release, the row previews what
    // letting go would give. With three or more rows the order differs: 0 is on, 1 is off and 2 is
    // pressed.
    if (m_nSubImages == 2)
        row = (m_pressed && m_onTrigger == buttonRelease) ? (m_tracking ? 1 : 0) : (isChecked() ? 1 : 0);
    else
        row = m_pressed ? 2 : (isChecked() ? 0 : 1);

    const QPoint at = pictureRect().topLeft();
    const QSize grid(1, m_nSubImages);
    if (isEnabled())
        NS_Utilities::drawPartialPixmap(*painter, QPoint(0, row), m_combinedImage, grid, &at);
    else
        NS_Utilities::drawPartialPixmap(
            *painter, QPoint(0, row),
            QPixmap::fromImage(NS_Utilities::applyGreyTransformation(m_combinedImage)), grid, &at);
}

QRect CRadioButton::pictureRect() const
{
    const QRect area = m_drawRect.isEmpty() ? rect() : m_drawRect;
    if (m_combinedImage.isNull())
        return QRect(area.topLeft(), m_onState.size());
    // The strip's rows are stacked vertically; max() avoids division by zero when no row count is
    // set.
    const QSize picture(m_combinedImage.width(), m_combinedImage.height() / std::max(m_nSubImages, 1));
    // Without a matching flag the picture sits at the top left. In an area 50 wide, a picture 20
    // wide moves by 15 when centred and by 30 when aligned right.
    int x = area.x();
    if (m_alignment & Qt::AlignHCenter)
        x += (area.width() - picture.width()) / 2;
    else if (m_alignment & Qt::AlignRight)
        x += area.width() - picture.width();
    int y = area.y();
    if (m_alignment & Qt::AlignVCenter)
        y += (area.height() - picture.height()) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y += area.height() - picture.height();
    return QRect(QPoint(x, y), picture);
}

void CRadioButton::repaintScreenPrimitive(QPainter& painter)
{
    drawButton(&painter);
}

void CRadioButton::polish()
{
    // A missing rectangle becomes the widget's size at this moment; later resizing does not change
    // it.
    if (m_drawRect.width() <= 0 || m_drawRect.height() <= 0)
        m_drawRect = QRect(0, 0, width(), height());
    updateErasePixmap();
}

void CRadioButton::redraw()
{
    updateErasePixmap();
    update();
}

// Empty so that QRadioButton does not paint its standard look; the picture comes from
// repaintScreenPrimitive().
void CRadioButton::paintEvent(QPaintEvent*) {}

void CRadioButton::changeEvent(QEvent* event)
{
    // The window's activation changes nothing of the look.
    if (event->type() == QEvent::ActivationChange)
        return;
    // The grey version of the strip is part of the buffered picture, so that has to be rebuilt.
    if (event->type() == QEvent::EnabledChange)
        redraw();
    QRadioButton::changeEvent(event);
}

// Input
// ------------------------------------------------------------------------------------------------------

bool CRadioButton::hitButton(const QPoint& pos) const
{
    // The whole widget reacts, not just the indicator and label area that QRadioButton would use.
    return rect().contains(pos);
}

void CRadioButton::mousePressEvent(QMouseEvent* event)
{
    QMouseEvent corrected = correctedEvent(*event);
    const QPoint pos = corrected.position().toPoint();
    if (!isContains(pos))
    {
        // Outside the active rectangle the press is passed on to the parent.
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton && !m_pressed)
    {
        m_pressed = true;
        // With the release trigger, a press changes only the look; the button is checked by Qt in
        // mouseReleaseEvent(). Otherwise it is switched on right here.
        if (m_onTrigger == buttonRelease)
        {
            m_tracking = true;
            redraw();
        }
        else if (!isChecked())
        {
            // Switching on writes onValue (through toggled); the check after it only switches back on.
            setOnExactly(true);
            handleStateChangedSilently();
        }
    }
    QRadioButton::mousePressEvent(&corrected);
    // Qt saw the corrected copy, so its verdict must be carried over to the real event.
    event->setAccepted(corrected.isAccepted());
}

void CRadioButton::mouseMoveEvent(QMouseEvent* event)
{
    QMouseEvent corrected = correctedEvent(*event);
    const QPoint pos = corrected.position().toPoint();
    if (!isContains(pos))
    {
        if (m_pressed)
        {
            // Dragging off an unchecked button turns the preview back to off. A checked button
            // keeps showing on, since releasing elsewhere would not change it.
            if (m_onTrigger == buttonRelease && !isChecked())
                m_tracking = false;
            redraw();
        }
        hideInformation();
        return;
    }
    if (m_pressed && m_onTrigger == buttonRelease && !isChecked())
    {
        m_tracking = rect().contains(pos);
        redraw();
    }
    QRadioButton::mouseMoveEvent(&corrected);
    showInformation();
}

void CRadioButton::mouseReleaseEvent(QMouseEvent* event)
{
    QMouseEvent corrected = correctedEvent(*event);
    if (event->button() != Qt::LeftButton)
    {
        QRadioButton::mouseReleaseEvent(&corrected);
        return;
    }
    const QPoint pos = corrected.position().toPoint();
    if (!isContains(pos))
    {
        // The base handler is skipped, so no click results and the checked state stays;
        // setDown(false) clears the press that Qt still remembers.
        m_pressed = false;
        m_tracking = false;
        setDown(false);
        redraw();
        return;
    }
    // Without a tracking picture the pressed look ends at once. With one, the release trigger
    // keeps it visible for m_clickDelay milliseconds.
    if (m_trackingState.isNull())
    {
        m_pressed = false;
    }
    else if (m_onTrigger == buttonRelease)
    {
        if (!m_clickTimer)
        {
            m_clickTimer = NS_Widgets::timerSource().create(this);
            connect(m_clickTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CRadioButton::clickDelayDone);
        }
        m_clickTimer->start(m_clickDelay);
    }
    // The mouse reason matters: focusInEvent() skips its server check for it.
    if (hitButton(pos))
        setFocus(Qt::MouseFocusReason);
    redraw();
    // For the release trigger this call performs the click, and the resulting toggled signal leads
    // to the write.
    QRadioButton::mouseReleaseEvent(&corrected);
    event->setAccepted(corrected.isAccepted());
}

void CRadioButton::clickDelayDone()
{
    m_pressed = false;
    redraw();
    if (m_clickTimer)
    {
        m_clickTimer->stop();
        // This runs inside the timer's own timeout signal, so the timer must not be deleted
        // immediately. Clearing the pointer makes the next release create a new one.
        m_clickTimer->deleteLater();
        m_clickTimer = nullptr;
    }
}

void CRadioButton::keyPressEvent(QKeyEvent* event)
{
    // Qt would press the button on Space. Press and release are both refused, so the key goes to
    // the parent.
    if (event->key() == Qt::Key_Space)
    {
        event->ignore();
        return;
    }
    QRadioButton::keyPressEvent(event);
}

void CRadioButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
    {
        event->ignore();
        return;
    }
    QRadioButton::keyReleaseEvent(event);
}

void CRadioButton::focusInEvent(QFocusEvent* event)
{
    // Focus gained by other means than the mouse only checks the button again if the server
    // already holds its value; it does not write.
    if (event->reason() != Qt::MouseFocusReason && !isChecked())
        handleStateChanged();
    QRadioButton::focusInEvent(event);
}

void CRadioButton::focusOutEvent(QFocusEvent* event)
{
    // The release may go elsewhere once focus is lost, so the pressed look is dropped now.
    m_pressed = false;
    redraw();
    QRadioButton::focusOutEvent(event);
}

void CRadioButton::enterEvent(QEnterEvent* event)
{
    if (isContains(event->position().toPoint()))
        showInformation();
    QRadioButton::enterEvent(event);
}

void CRadioButton::leaveEvent(QEvent* event)
{
    // Leave events carry no position, so the pointer is queried; the information stays while it is
    // still within the active rectangle.
    const QPoint pos = mapFromGlobal(NS_Widgets::pointerControl().position());
    if (!m_drawRect.isEmpty() && !m_drawRect.contains(pos))
        hideInformation();
    QRadioButton::leaveEvent(event);
}
