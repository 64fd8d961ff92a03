/*
 * Implements a two-halved stepping button on QAbstractSlider, whose value can be bound to a memory
 * API parameter. Mouse, key, wheel and timer handlers change the value through stepBy; its
 * setValue raises valueChanged, and valueChange writes the number to the parameter. In the other
 * direction process reads the parameter and sets the value under a silencing helper. The handlers
 * share m_pressedPart, the half being held, and m_lit, the half drawn as active. One timer puts
 * the light out after a step, the other repeats steps while a half is held.
 */
#include "widgets/SpinButton.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "ChooserSupport.h"
#include "ValueWidgetSupport.h"
#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

namespace spin_button
{

constexpr int kClickDelayMs = 100;
// The first repeat waits longer than the later ones, so a short click gives a single step. A hold
// of 550 ms steps at about 0, 300, 400 and 500 ms.
constexpr int kFirstRepeatMs = 300;
constexpr int kRepeatMs = 100;

// The wheel's turn: the vertical delta, or the horizontal one of a sideways wheel.
int wheelDelta(const QWheelEvent& event)
{
    const QPoint delta = event.angleDelta();
    return delta.y() != 0 ? delta.y() : delta.x();
}

} // namespace spin_button

CSpinButton::CSpinButton(QWidget* parent) : TDoubleBuffered(parent)
{
    setOrientation(Qt::Vertical);
    m_clickTimer = NS_Widgets::timerSource().create(this);
    m_repeatTimer = NS_Widgets::timerSource().create(this);
    connect(m_clickTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CSpinButton::clickOperation);
    connect(m_repeatTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CSpinButton::repeatOperation);
    connect(this, &QAbstractSlider::valueChanged, this, &CSpinButton::valueChange);
}

CSpinButton::~CSpinButton() = default;

// With loop on, a result past one end comes in again at the other: in a range of 0 to 9, a step of
// 1 from 9 gives 10, and less the span of 10 that is 0. The span is applied once, so the final
// clamp still bounds a step larger than the range.
void CSpinButton::stepBy(int n)
{
    // Worked in 64 bits, because value plus n, or the span of a full int range, may not fit in an
    // int.
    long long next = static_cast<long long>(value()) + n;
    const long long span = static_cast<long long>(maximum()) - minimum() + 1;
    if (m_loop)
    {
        if (next < minimum())
            next += span;
        else if (next > maximum())
            next -= span;
    }
    setValue(static_cast<int>(std::clamp<long long>(next, minimum(), maximum())));
}

// Binding
// ----------------------------------------------------------------------------------------------------

int CSpinButton::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!memAPIReady() || !m_memAPI)
        return IMemAPI::kSuccess;
    // Widgets may be touched only on the GUI thread, so a call on another thread just posts an
    // observer event.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    const int current = NS_Widgets::Choosers::takeRangeAndValue(*this, *this);
    if (operation == kProxyCopy)
    {
        if (rawData)
            TParamInfoWriter(*this, current, reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)),
                             -1);
        return IMemAPI::kSuccess;
    }
    const int shown = NS_Widgets::valueForOperation(*this, rawData, operation, current);
    {
        const TMemSilentHelper silent(silenceCounter(), operation);
        // setValue raises no signal for an unchanged number, so it is then sent by hand and
        // listeners hear of the refresh. The qualified name picks the int signal, not this class's
        // own text signal.
        if (shown != value())
            setValue(shown);
        else
            emit QAbstractSlider::valueChanged(value());
    }
    emit valueChanged(NS_Widgets::Choosers::displayText(*this, m_tableId, value()));
    return IMemAPI::kSuccess;
}

void CSpinButton::valueChange(int newValue)
{
    if (!NS_Widgets::mayWrite(*this))
        return;
    // Without this test a value just read from the parameter could be written straight back to it.
    if (newValue == m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr))
        return;
    NS_Widgets::writeValue(*this, newValue);
}

// Settings and look
// ----------------------------------------------------------------------------------------------------------

void CSpinButton::setCombinedImage(const QPixmap& grid)
{
    m_combinedImage = grid;
    redraw();
}

void CSpinButton::setCurrentImage(int index)
{
    m_currentImage = index;
    redraw();
}

bool CSpinButton::invertedControlsMemAPI() const
{
    // When the memory API decides, modes 2 and 3 invert the controls and Qt's own property is not
    // consulted.
    if (m_actionAccordingToMemAPI && m_memAPI)
    {
        const int mode = m_memAPI->MAPI_incDecMode();
        return mode == 2 || mode == 3;
    }
    return invertedControls();
}

int CSpinButton::partAt(const QPoint& pos) const
{
    // The upper half of a vertical button and the right half of a horizontal one increase, and
    // inversion swaps the halves. With height 20 and no offset, y 4 increases and y 12 decreases.
    // The middle, y 10, decreases either way, as both comparisons are strict.
    const bool inverted = invertedControlsMemAPI();
    switch (orientation())
    {
    case Qt::Vertical:
    {
        const int c = pos.y() + m_axisHitOffset;
        const int half = height() / 2;
        const bool increasing = inverted ? c > half : c < half;
        return increasing ? kIncreasing : kDecreasing;
    }
    case Qt::Horizontal:
    {
        const int c = pos.x() + m_axisHitOffset;
        const int half = width() / 2;
        const bool increasing = inverted ? c < half : c > half;
        return increasing ? kIncreasing : kDecreasing;
    }
    default:
        return kNoPart;
    }
}

void CSpinButton::repaintScreenPrimitive(QPainter& painter)
{
    if (m_combinedImage.isNull())
        return;
    // Without a positive category count the whole width is one column, which also avoids dividing
    // by zero. In a 40 by 60 image with 2 categories, index 1 lit upward without inversion takes
    // the 20 by 20 cell at (20, 20).
    const int columnWidth =
        m_nImageCategories > 0 ? m_combinedImage.width() / m_nImageCategories : m_combinedImage.width();
    const int rowHeight = m_combinedImage.height() / 3;
    int row = 0;
    if (m_lit != kLitNone)
    {
        const bool upward = m_lit == kLitUp || m_lit == kLitPageUp;
        // The row follows the place on the button, not the direction: an inverted up step belongs
        // to the half where down normally is, so it shows row 2, as a normal down step does.
        row = upward != invertedControlsMemAPI() ? 1 : 2;
    }
    painter.drawPixmap(QPoint(0, 0), m_combinedImage,
                       QRect(m_currentImage * columnWidth, row * rowHeight, columnWidth, rowHeight));
}

QSize CSpinButton::sizeHint() const
{
    return QSize(16, 16);
}

QSize CSpinButton::minimumSizeHint() const
{
    return QSize(0, 0);
}

void CSpinButton::redraw()
{
    updateErasePixmap();
    update();
}

void CSpinButton::restartClickTimer()
{
    if (m_clickTimer)
        m_clickTimer->start(spin_button::kClickDelayMs);
}

// Mouse and timers
// ------------------------------------------------------------------------------------------------------

void CSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        QAbstractSlider::mousePressEvent(event);
        return;
    }
    const int part = partAt(event->position().toPoint());
    if (part == kNoPart)
        return;
    if (part == kIncreasing)
    {
        // At an end without loop the press neither steps nor lights, yet it still counts as held,
        // so sliding to the other half lets the repeats step away from the end.
        if (!m_loop && value() >= maximum())
        {
            m_lit = kLitNone;
        }
        else
        {
            stepBy(1);
            m_lit = kLitUp;
        }
    }
    else
    {
        if (!m_loop && value() <= minimum())
        {
            m_lit = kLitNone;
        }
        else
        {
            stepBy(-1);
            m_lit = kLitDown;
        }
    }
    m_pressedPart = part;
    redraw();
    if (m_autoRepeat && m_repeatTimer)
        m_repeatTimer->start(spin_button::kFirstRepeatMs);
    if (m_lit != kLitNone)
        restartClickTimer();
    emit clicked();
}

void CSpinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedPart != kNoPart)
    {
        const int part = partAt(event->position().toPoint());
        if (part != kNoPart && part != m_pressedPart)
        {
            // Moving onto the other half turns the repeats round; the move itself steps nothing.
            m_pressedPart = part;
            // A part number is stored as a lit state here and in repeatOperation, so both sets of
            // constants must keep matching values.
            m_lit = part;
            redraw();
        }
    }
    QAbstractSlider::mouseMoveEvent(event);
}

void CSpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The repeat timer is not stopped here; repeatOperation finds no held part at its next timeout
    // and stops it.
    if (event->button() == Qt::LeftButton)
        m_pressedPart = kNoPart;
    QAbstractSlider::mouseReleaseEvent(event);
}

void CSpinButton::clickOperation()
{
    // With auto repeat on, a half that is still held keeps its light, since its repeats go on.
    if (!m_autoRepeat)
    {
        m_pressedPart = kNoPart;
        m_lit = kLitNone;
    }
    else if (m_pressedPart == kNoPart)
    {
        m_lit = kLitNone;
    }
    redraw();
}

void CSpinButton::repeatOperation()
{
    m_lit = m_pressedPart;
    // Repeated steps stop at the ends, with loop on too. A page part (3, 4) repeats as its half.
    if (m_pressedPart == kIncreasing || m_pressedPart == kLitPageUp)
    {
        if (value() < maximum())
            stepBy(1);
        else
            m_lit = kLitNone;
    }
    else if (m_pressedPart == kDecreasing || m_pressedPart == kLitPageDown)
    {
        if (value() > minimum())
            stepBy(-1);
        else
            m_lit = kLitNone;
    }
    if (m_repeatTimer)
    {
        if (m_pressedPart == kNoPart)
            m_repeatTimer->stop();
        else
            m_repeatTimer->start(spin_button::kRepeatMs);
    }
    restartClickTimer();
    redraw();
}

// Keys and wheel
// -------------------------------------------------------------------------------------------------------

void CSpinButton::stepOnce(bool up, bool repeated)
{
    if (up)
    {
        // Only a deliberate step wraps: a held key stops at the end even with loop on, while the
        // wheel passes false for repeated and may wrap.
        if ((!m_loop || repeated) && value() >= maximum())
            return;
        stepBy(1);
        m_lit = kLitUp;
    }
    else
    {
        if ((!m_loop || repeated) && value() <= minimum())
            return;
        stepBy(-1);
        m_lit = kLitDown;
    }
}

void CSpinButton::keyPressEvent(QKeyEvent* event)
{
    enum Action
    {
        kStepUp,
        kStepDown,
        kPageUp,
        kPageDown
    };
    Action action;
    switch (event->key())
    {
    case Qt::Key_Left:
    case Qt::Key_Down:
        action = kStepDown;
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        action = kStepUp;
        break;
    case Qt::Key_PageUp:
        action = kPageUp;
        break;
    case Qt::Key_PageDown:
        action = kPageDown;
        break;
    default:
        QAbstractSlider::keyPressEvent(event);
        return;
    }
    if (invertedControlsMemAPI())
    {
        // Indexed by the action itself, so the order must follow the enum: kPageUp, at index 2,
        // becomes kPageDown.
        static constexpr Action kInverse[] = {kStepDown, kStepUp, kPageDown, kPageUp};
        action = kInverse[action];
    }
    const bool repeated = event->isAutoRepeat();
    switch (action)
    {
    case kStepUp:
    case kStepDown:
        stepOnce(action == kStepUp, repeated);
        break;
    case kPageUp:
        if (m_loop && !repeated)
        {
            stepBy(pageStep());
            m_lit = kLitPageUp;
        }
        else if (value() < maximum())
        {
            // The step is cut to the distance left: at 95 of 100 with a page of 10 it is 5. A full
            // page would wrap in stepBy when loop is on and the key is auto-repeating.
            stepBy(static_cast<int>(
                std::min<long long>(pageStep(), static_cast<long long>(maximum()) - value())));
            m_lit = kLitPageUp;
        }
        break;
    case kPageDown:
        if (m_loop && !repeated)
        {
            stepBy(-pageStep());
            m_lit = kLitPageDown;
        }
        else if (value() > minimum())
        {
            stepBy(-static_cast<int>(
                std::min<long long>(pageStep(), static_cast<long long>(value()) - minimum())));
            m_lit = kLitPageDown;
        }
        break;
    }
    redraw();
    restartClickTimer();
    event->accept();
}

void CSpinButton::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key())
    {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit editEnd();
        break;
    default:
        break;
    }
    QAbstractSlider::keyReleaseEvent(event);
}

void CSpinButton::wheelEvent(QWheelEvent* event)
{
    // The offsets shift the point before the hit test; an ignored event is offered to the parent
    // by Qt.
    const QPoint at = event->position().toPoint() + QPoint(m_wheelXOffset, m_axisHitOffset);
    if (!rect().contains(at))
    {
        event->ignore();
        return;
    }
    const int delta = spin_button::wheelDelta(*event);
    const bool up = invertedControlsMemAPI() ? delta < 0 : delta > 0;
    stepOnce(up, false);
    redraw();
    restartClickTimer();
    event->accept();
}

// Focus and pointer
// ----------------------------------------------------------------------------------------------------

void CSpinButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractSlider::focusOutEvent(event);
    // Losing focus ends a hold as a release does, so the repeats stop at the next timeout.
    m_pressedPart = kNoPart;
}

void CSpinButton::enterEvent(QEnterEvent* event)
{
    QAbstractSlider::enterEvent(event);
    showInformation();
}

void CSpinButton::leaveEvent(QEvent* event)
{
    QAbstractSlider::leaveEvent(event);
    hideInformation();
}
