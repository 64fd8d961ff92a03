/*
 * Draws one horizontal slider with two knobs on top of two hidden child sliders, which hold the
 * values and do the position arithmetic. Mouse, wheel and key input arrives at the twin, which
 * hands it to one half; a value change in a half comes back through a signal and refreshes the
 * picture. The priority mark ties the handlers together: a press or a first wheel turn sets it,
 * and moves, releases and keys follow it. For binding, the twin registers itself under the halves'
 * observer keys, so halves without a ready address are passed over when connectMemAPI runs.
 */
#include "widgets/TwinSlider.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstdlib>

#include "ValueWidgetSupport.h"
#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/Fader.h"

namespace twin_slider_detail
{

// A default QRect has width 0 and height 0 and so counts as not set; top() and hitArea() then use
// their fallbacks.
bool sized(const QRect& rect)
{
    return rect.width() != 0 && rect.height() != 0;
}

// A half that is bound with a ready address.
bool halfReady(const CSliderChild* half)
{
    return half->memAPI() && half->isConnected() && half->memAPIReady();
}

} // namespace twin_slider_detail

CTwinSlider::CTwinSlider(QWidget* parent, const char*)
    : TDoubleBuffered(parent), m_low(new CSliderChild(this)), m_high(new CSliderChild(this)),
      m_blankCursor(std::make_unique<NS_Widgets::TBlankCursor>())
{
    // The halves are never seen and never hit: the twin draws them and hands them its input.
    for (CSliderChild* half : {m_low, m_high})
    {
        half->setAttribute(Qt::WA_TransparentForMouseEvents);
        half->setFocusPolicy(Qt::NoFocus);
        half->hide();
    }
    // From here on exactly one half has priority. prioritySlider() relies on that, as it asks only
    // the low half.
    setPrioritySlider(LowSlider);
    // Moves without a pressed button must arrive too: they show the information and release the
    // half held for the wheel.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    connect(m_low, &CSlider::valueChanged, this, &CTwinSlider::valueChangeLow);
    connect(m_high, &CSlider::valueChanged, this, &CTwinSlider::valueChangeHigh);
}

CTwinSlider::~CTwinSlider() = default;

// Settings
// ---------------------------------------------------------------------------------------------------

void CTwinSlider::setSliderImage(const QPixmap& knob)
{
    m_sliderImage = knob;
    for (CSliderChild* half : {m_low, m_high})
    {
        half->setThumbImage(knob);
        half->setOrientation(Qt::Horizontal);
    }
}

void CTwinSlider::setMoveDomain(const QRect& domain)
{
    // The halves' geometry starts at the domain's left edge, so x = 0 inside a half is
    // m_moveDomain.left() in the twin. getSliderPos() adds that offset and forward() takes it off.
    m_moveDomain = domain;
    m_low->setGeometry(domain);
    m_high->setGeometry(domain);
}

void CTwinSlider::setLowAddress(const QString& address)
{
    m_lowAddress = address;
    m_low->setNamedAddress(address);
}

void CTwinSlider::setHighAddress(const QString& address)
{
    m_highAddress = address;
    m_high->setNamedAddress(address);
}

void CTwinSlider::setEntireSliderSize(const QRect& drawing)
{
    m_entireSliderSize = drawing;
    m_low->setEntireSliderSize(drawing);
    m_high->setEntireSliderSize(drawing);
}

void CTwinSlider::setPrioritySlider(int kind)
{
    // Both marks are written together so that they stay opposite. Any kind other than LowSlider
    // selects the high half.
    m_low->setPriority(kind == LowSlider);
    m_high->setPriority(kind != LowSlider);
}

CSliderChild* CTwinSlider::prioritySlider() const
{
    return m_low->priority() ? m_low : m_high;
}

// Left edge of the half's knob in the twin's coordinates: with the domain starting at 10 and a
// knob position of 25 the result is 35. A null half gives 0.
int CTwinSlider::getSliderPos(const CSliderChild* half) const
{
    if (!half)
        return 0;
    return m_moveDomain.left() + half->knobPosition();
}

void CTwinSlider::setBlankCursor(const CSliderChild* half)
{
    // Only a half in relative mode has its cursor blanked. unsetBlankCursor() makes the same test,
    // so a half in another mode touches the cursor at neither end.
    if (half && half->sliderMode() == CSlider::RelativeMode)
        m_blankCursor->push();
}

void CTwinSlider::unsetBlankCursor(const CSliderChild* half)
{
    if (half && half->sliderMode() == CSlider::RelativeMode)
        m_blankCursor->restore();
}

int CTwinSlider::top() const
{
    return twin_slider_detail::sized(m_entireSliderSize) ? m_entireSliderSize.top() : 0;
}

QRect CTwinSlider::hitArea() const
{
    return twin_slider_detail::sized(m_entireSliderSize) ? m_entireSliderSize : rect();
}

// Distances are taken from the knobs' left edges. With the low knob at 20 and the high one at 80,
// x = 45 gives 25 against 35 and picks the low half; x = 50 is a tie and goes to the priority
// half.
CSliderChild* CTwinSlider::nearerHalf(int x) const
{
    const int low = std::abs(getSliderPos(m_low) - x);
    const int high = std::abs(getSliderPos(m_high) - x);
    if (low < high)
        return m_low;
    if (high < low)
        return m_high;
    return prioritySlider();
}

// Binding
// ----------------------------------------------------------------------------------------------------

int CTwinSlider::connectMemAPI()
{
    // An unbound twin is no error: nothing is registered and the call still reports success.
    if (!m_memAPI || !isConnected() || !memAPIReady())
        return IMemAPI::kSuccess;
    for (CSliderChild* half : {m_low, m_high})
    {
        if (!twin_slider_detail::halfReady(half) || !NS_Widgets::addressFitsObserverKey(*half))
            continue;
        const unsigned int key = half->observerId();
        // The counter is raised just for the registration; the two lines must stay paired, or the
        // twin would remain silenced.
        ++silenceCounter();
        m_memAPI->MAPI_registerObserver(this, key, nullptr);
        --silenceCounter();
        // The key is recorded so that disconnectMemAPI() takes back exactly what was registered,
        // without asking the halves again.
        m_keys.append(key);
    }
    m_low->setVisible(false);
    m_high->setVisible(false);
    return IMemAPI::kSuccess;
}

int CTwinSlider::disconnectMemAPI()
{
    if (m_memAPI)
    {
        for (const unsigned int key : std::as_const(m_keys))
            m_memAPI->MAPI_unregisterObserver(this, key);
    }
    m_keys.clear();
    setConnected(false);
    return IMemAPI::kSuccess;
}

QList<IMemAPI::TSingleAddress*> CTwinSlider::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> addresses;
    // Low comes before high, and an unbound twin gives an empty list. The entries point at the
    // halves themselves, not at copies.
    if (m_memAPI && isConnected() && memAPIReady())
        addresses << static_cast<IMemAPI::TSingleAddress*>(m_low)
                  << static_cast<IMemAPI::TSingleAddress*>(m_high);
    return addresses;
}

int CTwinSlider::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    // Only while the twin's own address is bound: an earlier binding's address may linger.
    if (!m_memAPI || !isConnected() || !memAPIReady() || !NS_Utilities::mainThreadRunning())
        return IMemAPI::kSuccess;
    switch (operation)
    {
    case kProxyReset:
        // The twin being bound says nothing about its halves, so each one is tested before its
        // address is used.
        for (CSliderChild* half : {m_low, m_high})
        {
            if (twin_slider_detail::halfReady(half))
                half->setValue(m_memAPI->MAPI_getIndParamDefault(half->element, half->param, half->channel,
                                                                 false, nullptr));
        }
        break;
    case kProxyCopy:
        // For a copy, rawData is really a pointer to a QDataStream. A null pointer writes nothing;
        // otherwise the low record precedes the high one.
        if (auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)))
        {
            for (CSliderChild* half : {m_low, m_high})
            {
                if (twin_slider_detail::halfReady(half))
                    TParamInfoWriter(
                        *half,
                        m_memAPI->MAPI_getIndParam(half->element, half->param, half->channel, false, nullptr),
                        stream, -1);
            }
        }
        break;
    default:
        break;
    }
    return IMemAPI::kSuccess;
}

void CTwinSlider::valueChangeLow()
{
    // The half that changed last takes priority, whatever changed it, so it is also the one picked
    // up when the knobs overlap.
    setPrioritySlider(LowSlider);
    valueChange();
}

void CTwinSlider::valueChangeHigh()
{
    setPrioritySlider(HighSlider);
    valueChange();
}

void CTwinSlider::valueChange()
{
    // paintEvent() draws nothing, so the buffer must be brought up to date before the repaint is
    // requested.
    updateErasePixmap();
    update();
}

// Input
// -----------------------------------------------------------------------------------------------------

void CTwinSlider::forward(CSliderChild* half, const QMouseEvent& event,
                          void (CSliderChild::*handler)(QMouseEvent*)) const
{
    // Only x is shifted into the half's coordinates: 35 in the twin becomes 25 when the domain
    // starts at 10. The half receives a copy, so the callers accept the original event themselves.
    const QPointF local = event.position() - QPointF(m_moveDomain.left(), 0);
    QMouseEvent copy(event.type(), local, event.scenePosition(), event.globalPosition(), event.button(),
                     event.buttons(), event.modifiers());
    (half->*handler)(&copy);
}

void CTwinSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return;
    }
    // The hit test uses a point one pixel left and three up from the pointer, while forward()
    // passes on the unshifted position.
    const QPoint point = event->position().toPoint() - QPoint(1, 3);
    if (!hitArea().contains(point))
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    m_low->setGlobalOriginOverride(origin);
    m_high->setGlobalOriginOverride(origin);
    m_pressed = true;
    m_wheelHalfChosen = false;
    const QSize knob = m_sliderImage.size();
    // A missing knob image gives 0 by 0 rectangles that contain no point, so the nearer half is
    // taken.
    const bool onLow = QRect(QPoint(getSliderPos(m_low), top()), knob).contains(point);
    const bool onHigh = QRect(QPoint(getSliderPos(m_high), top()), knob).contains(point);
    CSliderChild* chosen = nullptr;
    if (onLow && onHigh)
        chosen = prioritySlider();
    else if (onLow)
        chosen = m_low;
    else if (onHigh)
        chosen = m_high;
    else
        chosen = nearerHalf(point.x());
    // Priority is set before the press is forwarded, because the moves and the release that follow
    // go to the priority half.
    setPrioritySlider(chosen == m_low ? LowSlider : HighSlider);
    forward(chosen, *event, &CSliderChild::mousePress);
    setBlankCursor(chosen);
    event->accept();
}

void CTwinSlider::mouseMoveEvent(QMouseEvent* event)
{
    m_wheelHalfChosen = false;
    if (m_pressed)
        forward(prioritySlider(), *event, &CSliderChild::mouseMove);
    const QPoint point = event->position().toPoint() - QPoint(1, 3);
    // During a drag the information stays up even when the pointer leaves the hit area.
    if (hitArea().contains(point) || m_low->state() == CSlider::Dragging ||
        m_high->state() == CSlider::Dragging)
        showInformation();
    else
        hideInformation();
    event->accept();
}

void CTwinSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return;
    }
    m_pressed = false;
    CSliderChild* half = prioritySlider();
    unsetBlankCursor(half);
    forward(half, *event, &CSliderChild::mouseRelease);
    event->accept();
}

void CTwinSlider::wheelEvent(QWheelEvent* event)
{
    // The half is chosen once and kept until the mouse moves or presses. With knobs at 20 and 80
    // and the pointer at 45 the low half is taken; once it has been wheeled to 70 the high knob is
    // no nearer by choice, as the test is not repeated.
    if (!m_wheelHalfChosen)
    {
        setPrioritySlider(nearerHalf(event->position().toPoint().x()) == m_low ? LowSlider : HighSlider);
        m_wheelHalfChosen = true;
    }
    prioritySlider()->wheel(event);
}

void CTwinSlider::keyPressEvent(QKeyEvent* event)
{
    prioritySlider()->keyPress(event);
}

void CTwinSlider::keyReleaseEvent(QKeyEvent* event)
{
    prioritySlider()->keyRelease(event);
}

void CTwinSlider::focusOutEvent(QFocusEvent* event)
{
    // The halves accept no focus of their own, so the loss is passed on by hand, after a cursor
    // blanked in relative mode has been restored.
    CSliderChild* half = prioritySlider();
    unsetBlankCursor(half);
    half->focusOut(event);
}

void CTwinSlider::enterEvent(QEnterEvent* event)
{
    if (hitArea().contains(event->position().toPoint()))
        showInformation();
    QWidget::enterEvent(event);
}

void CTwinSlider::leaveEvent(QEvent* event)
{
    hideInformation();
    QWidget::leaveEvent(event);
}

void CTwinSlider::paintEvent(QPaintEvent*) {}

// Double buffer
// ----------------------------------------------------------------------------------------------

void CTwinSlider::repaintScreenPrimitive(QPainter& painter)
{
    // Painted from back to front: background, fill between the knob centres, then the knobs.
    const int y = top();
    const int left = twin_slider_detail::sized(m_entireSliderSize) ? m_entireSliderSize.left() : 0;
    if (!m_sliderBackImage.isNull())
        painter.drawPixmap(left, y, m_sliderBackImage);
    QColor fill = m_fillColor;
    fill.setAlpha(m_fillColorAlpha);
    const int fillHeight = m_fillRect.height();
    const int halfKnob = m_sliderImage.width() / 2;
    const int lowCentre = getSliderPos(m_low) + halfKnob;
    const int highCentre = getSliderPos(m_high) + halfKnob;
    if (highCentre > lowCentre)
    {
        // QRect includes both corner points, hence the - 1: centres 25 and 85 fill columns 25 to
        // 84, 60 pixels. Equal centres fill nothing.
        painter.fillRect(QRect(QPoint(lowCentre, y), QPoint(highCentre - 1, y + fillHeight - 1)), fill);
    }
    else if (highCentre < lowCentre)
    {
        // Wrapped: from the low knob to the track's end, and from the track's start to the high knob.
        painter.fillRect(
            QRect(QPoint(lowCentre, y), QPoint(m_moveDomain.width() - 1 + left, y + fillHeight - 1)), fill);
        // The track's start is the knob centre at position 0. With the domain at 10, a half knob
        // of 5 and the high centre at 40, columns 15 to 39 are filled.
        painter.fillRect(
            QRect(QPoint(m_moveDomain.left() + halfKnob, y), QPoint(highCentre - 1, y + fillHeight - 1)),
            fill);
    }
    if (m_sliderImage.isNull())
        return;
    // The high knob is drawn last and covers the low one where they overlap, whichever has
    // priority.
    painter.drawPixmap(getSliderPos(m_low), y, m_sliderImage);
    painter.drawPixmap(getSliderPos(m_high), y, m_sliderImage);
}
