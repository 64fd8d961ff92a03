/*
 * Shows a slider as one frame of a vertical picture strip and keeps its value in step with one
 * parameter of the memory API. Changes of the parameter come in through process(), which sets
 * range and value; drags and wheel turns call setValue(), whose valueChanged signal runs
 * valueChange() to write the parameter and rebuild the picture. The paint handler is empty, and
 * repaintScreenPrimitive() picks the frame. A drag runs from startDrag() to the release, with the
 * pointer hidden and put back to the centre after each move.
 */
#include "widgets/PixmapSlider.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "ValueWidgetSupport.h"
#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

CPixmapSlider::CPixmapSlider(QWidget* parent)
    : TDoubleBuffered(parent), m_blankCursor(std::make_unique<NS_Widgets::TBlankCursor>())
{
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QAbstractSlider::valueChanged, this, &CPixmapSlider::valueChange);
}

CPixmapSlider::~CPixmapSlider() = default;

// Binding
// ----------------------------------------------------------------------------------------------------

int CPixmapSlider::connectMemAPI()
{
    return TWidgetProxy::connectMemAPI();
}

int CPixmapSlider::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!m_memAPI || !memAPIReady())
        return IMemAPI::kSuccess;
    // Off the main thread no widget state is touched: the update is handed over as a posted event
    // instead.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    {
        // setRange() may pull the value into the new limits and so run valueChange(), hence the
        // silence around it.
        const TMemSilentHelper silent(silenceCounter(), kProxyChanged);
        setRange(m_memAPI->MAPI_getIndParamMin(element, param, channel, nullptr),
                 m_memAPI->MAPI_getIndParamMax(element, param, channel, nullptr));
    }
    const int current = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    int shown = current;
    if (operation == kProxyCopy)
    {
        // For a copy, rawData is the address of a QDataStream, not parameter bytes; a null one
        // writes no record.
        if (auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)))
            TParamInfoWriter(*this, current, stream, -1);
    }
    else
    {
        shown = NS_Widgets::valueForOperation(*this, rawData, operation, current);
    }
    {
        const TMemSilentHelper silent(silenceCounter(), operation);
        // setValue() emits nothing for an unchanged value, so the signal is sent by hand to have
        // valueChange() and other receivers run anyway.
        if (shown == value())
            emit QAbstractSlider::valueChanged(shown);
        else
            setValue(shown);
    }
    emit valueChanged(NS_Widgets::displayText(*this, m_tableId, value()));
    return IMemAPI::kSuccess;
}

void CPixmapSlider::valueChange(int changed)
{
    if (NS_Widgets::mayWrite(*this))
    {
        // When the parameter already holds the value, as after a plain refresh, nothing is written
        // back.
        if (m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr) != changed)
            NS_Widgets::writeValue(*this, changed);
    }
    updateErasePixmap();
    update();
}

// Settings
// ---------------------------------------------------------------------------------------------------

void CPixmapSlider::setCombinedImage(const QPixmap& strip)
{
    m_combinedImage = strip;
    updateErasePixmap();
    update();
}

void CPixmapSlider::setnSubImages(int frames)
{
    m_nSubImages = frames;
    updateErasePixmap();
    update();
}

QSize CPixmapSlider::sizeHint() const
{
    return QSize(16, 16);
}

QSize CPixmapSlider::minimumSizeHint() const
{
    return QSize(0, 0);
}

// Drag and wheel
// ---------------------------------------------------------------------------------------------------

void CPixmapSlider::startDrag(const QPoint& position)
{
    m_startValue = value();
    m_dragOffset = 0;
    m_blankCursor->push();
    m_pointerHidden = true;
    m_savedGlobal = mapToGlobal(position);
    holdPointerAtCentre(position);
    m_pressed = true;
}

void CPixmapSlider::holdPointerAtCentre(const QPoint& position)
{
    const QPoint centre((width() - 1) / 2, (height() - 1) / 2);
    if (position != centre)
        NS_Widgets::pointerControl().warp(this, mapToGlobal(centre));
    // The next move is measured from the centre, so a move event that the warp may cause there has
    // a distance of 0 and changes nothing.
    m_lastPointer = centre;
}

void CPixmapSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return;
    }
    startDrag(event->position().toPoint());
    event->accept();
}

void CPixmapSlider::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint position = event->position().toPoint();
    if (!m_pressed)
    {
        startDrag(position);
        return;
    }
    const long long range = static_cast<long long>(maximum()) - minimum();
    // Up is a smaller y and raises the value. Fractions of a step add up here, so slow moves are
    // not lost.
    m_dragOffset += (m_lastPointer.y() - position.y()) * NS_Widgets::pointerDragRate(range);
    // Held at an end, so that turning back leaves the end at once.
    m_dragOffset = std::clamp(m_dragOffset, static_cast<double>(minimum()) - m_startValue,
                              static_cast<double>(maximum()) - m_startValue);
    // Counted from the start value and cut toward zero: a start of 64 with an offset of 2.7 gives
    // 66, with -2.7 gives 62.
    setValue(m_startValue + static_cast<int>(std::trunc(m_dragOffset)));
    holdPointerAtCentre(position);
}

void CPixmapSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return;
    }
    m_pressed = false;
    if (m_pointerHidden)
    {
        NS_Widgets::IPointerControl& pointer = NS_Widgets::pointerControl();
        if (pointer.position() != m_savedGlobal)
            pointer.warp(this, m_savedGlobal);
        m_blankCursor->restore();
        m_pointerHidden = false;
    }
    event->accept();
}

void CPixmapSlider::wheelEvent(QWheelEvent* event)
{
    // The position is tested 1 pixel left and 3 up of the event, so a turn at (0, 0) falls outside
    // and is ignored.
    if (!rect().contains(event->position().toPoint() - QPoint(1, 3)))
    {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // A turn without a delta (the start or end of a touchpad scroll) is no step.
    if (delta == 0)
        return;
    const bool up = invertedControls() ? delta < 0 : delta > 0;
    // One step per event, however large the delta; the wide type keeps a step past the largest int
    // from overflowing before the clamp.
    const long long stepped = static_cast<long long>(value()) + (up ? 1 : -1);
    setValue(static_cast<int>(
        std::clamp(stepped, static_cast<long long>(minimum()), static_cast<long long>(maximum()))));
}

void CPixmapSlider::focusOutEvent(QFocusEvent* event)
{
    m_blankCursor->restore();
    QAbstractSlider::focusOutEvent(event);
}

void CPixmapSlider::enterEvent(QEnterEvent* event)
{
    showInformation();
    QAbstractSlider::enterEvent(event);
}

void CPixmapSlider::leaveEvent(QEvent* event)
{
    hideInformation();
    QAbstractSlider::leaveEvent(event);
}

void CPixmapSlider::paintEvent(QPaintEvent*) {}

// Double buffer
// ----------------------------------------------------------------------------------------------

void CPixmapSlider::repaintScreenPrimitive(QPainter& painter)
{
    if (m_nSubImages <= 0 || m_combinedImage.isNull())
        return;
    // A strip 4096 high with 128 frames has frames of 32; a value 3 above the minimum copies from
    // y = 96.
    const int frameHeight = m_combinedImage.height() / m_nSubImages;
    long long frame = static_cast<long long>(value()) - minimum();
    // A value beyond the strip's frames shows the first.
    if (frame >= m_nSubImages)
        frame = 0;
    painter.drawPixmap(QPoint(0, 0), m_combinedImage,
                       QRect(0, static_cast<int>(frame) * frameHeight, m_combinedImage.width(), frameHeight));
}
