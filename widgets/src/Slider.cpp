/*
 * Runs a slider on top of RangeControl, with the knob kept apart in m_knobValue and m_knobPosition
 * so that a drag can move it ahead of the value. A press reads the mode and then drags, pages,
 * ramps or calls a subclass hook. Moves go through moveSlider() or the quarter-speed Shift path,
 * and finishMouse() ends the gesture. setValue() leads to valueChange(), which brings the knob
 * into line and emits the signals. m_state and the fine-mode flags link the events, so the order
 * in which handlers set and clear them matters.
 */
#include "widgets/Slider.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ValueWidgetSupport.h"
#include "memapi/MemProxy.h"
#include "widgets/EditorExtensions.h"
#include "widgets/WidgetSeams.h"

namespace slider_detail
{

// Stands for "no point"; m_shiftPressPoint and m_globalOrigin are compared with it before use.
const QPoint kUnset(-1, -1);
constexpr int kRampFirstDelay = 500;
constexpr int kPageFirstDelay = 300;
constexpr int kPageRepeat = 100;

// The wheel's steps are gathered in one accumulator for all sliders; it starts again at 0 when another
// slider than the last one is turned. GUI thread only.
float s_wheelAccumulator = 0;
// Compared by address and not dereferenced, so it may outlast the slider it points to.
const void* s_lastWheelSlider = nullptr;

bool shiftOnly(Qt::KeyboardModifiers modifiers)
{
    // The whole modifier set is compared, so Shift together with Ctrl or Alt does not count.
    return (modifiers & Qt::KeyboardModifierMask) == Qt::ShiftModifier;
}

// A double truncated toward zero and kept inside the int range.
int truncated(double value)
{
    // Converting NaN or an out-of-range double to int is undefined, so non-finite input becomes 0
    // and the rest is clamped. 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value),
                                       static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace slider_detail

CSlider::CSlider(QWidget* parent, const char* name) : QWidget(parent)
{
    Q_UNUSED(name);
    construct();
}

CSlider::CSlider(Qt::Orientation orientation, QWidget* parent, const char* name) : QWidget(parent)
{
    Q_UNUSED(name);
    // construct() picks the size policy from m_orientation, so the orientation has to be set
    // first.
    m_orientation = orientation;
    construct();
}

CSlider::CSlider(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
                 QWidget* parent, const char* name)
    : QWidget(parent), RangeControl(minValue, maxValue, 1, pageStep, value)
{
    Q_UNUSED(name);
    m_orientation = orientation;
    // Takes the value after bounding, so that knob and value start out equal.
    m_knobValue = RangeControl::value();
    construct();
}

CSlider::~CSlider() = default;

void CSlider::construct()
{
    m_blankCursor = std::make_unique<NS_Widgets::TBlankCursor>();
    setFocusPolicy(Qt::ClickFocus);
    if (m_orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // setSizePolicy() marks the policy as explicitly set. Clearing the mark keeps it a default,
    // which setOrientation() may transpose; a policy set by a caller keeps the mark and is left
    // alone.
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    initTicks();
}

// Settings
// ---------------------------------------------------------------------------------------------------

void CSlider::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    if (!testAttribute(Qt::WA_WState_OwnSizePolicy))
    {
        QSizePolicy policy = sizePolicy();
        policy.transpose();
        setSizePolicy(policy);
        setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    }
    m_orientation = orientation;
    if (orientation == Qt::Horizontal)
        setHorDir(true);
    // Length and direction of travel have changed, so the knob position must be worked out again
    // for the same value.
    rangeChange();
    update();
}

void CSlider::setTracking(bool tracking)
{
    m_tracking = tracking;
}

void CSlider::setTickmarks(TickSetting setting)
{
    m_tickSetting = setting;
    initTicks();
    update();
}

void CSlider::setTickInterval(int interval)
{
    m_tickInterval = std::max(0, interval);
    update();
}

void CSlider::setLineStep(int step)
{
    setSteps(step, pageStep());
}

void CSlider::setPageStep(int step)
{
    setSteps(lineStep(), step);
}

void CSlider::setHorDir(bool horizontal)
{
    m_horDir = horizontal;
}

void CSlider::initTicks()
{
    m_tickOffset = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, nullptr, this);
}

void CSlider::setValue(int value)
{
    RangeControl::setValue(value);
}

void CSlider::addStep()
{
    addPage();
}

void CSlider::subtractStep()
{
    subtractPage();
}

void CSlider::addLine()
{
    RangeControl::addLine();
}

void CSlider::subtractLine()
{
    RangeControl::subtractLine();
}

void CSlider::slideTimer() {}

void CSlider::autoMovingMousemove(QPoint) {}

// Geometry
// ---------------------------------------------------------------------------------------------------

void CSlider::getWidgetRect(QRect& rect) const
{
    // Width and height fall back to the widget's own one by one, but the offset counts only when
    // both are set. A stored size of 40 x 0 on a 100 x 20 widget gives 40 x 20 at the origin.
    const bool sized = m_entireSliderSize.width() != 0 && m_entireSliderSize.height() != 0;
    rect = QRect(sized ? m_entireSliderSize.topLeft() : QPoint(0, 0),
                 QSize(m_entireSliderSize.width() != 0 ? m_entireSliderSize.width() : width(),
                       m_entireSliderSize.height() != 0 ? m_entireSliderSize.height() : height()));
}

int CSlider::goodPart(const QPoint& point) const
{
    return m_orientation == Qt::Horizontal ? point.x() : point.y();
}

namespace slider_detail
{

QStyleOptionSlider optionOf(const CSlider& slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minValue();
    option.maximum = slider.maxValue();
    // Value and position both come from value(), so sliderRect() and painting follow the value and
    // not m_knobPosition.
    option.sliderValue = slider.value();
    option.sliderPosition = slider.value();
    option.singleStep = slider.lineStep();
    option.pageStep = slider.pageStep();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return option;
}

} // namespace slider_detail

QRect CSlider::sliderRect() const
{
    const QStyleOptionSlider option = slider_detail::optionOf(*this);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int CSlider::getSlideLength() const
{
    return style()->pixelMetric(QStyle::PM_SliderLength, nullptr, this);
}

int CSlider::getSlideThickness() const
{
    return style()->pixelMetric(QStyle::PM_SliderThickness, nullptr, this);
}

int CSlider::available() const
{
    const QStyleOptionSlider option = slider_detail::optionOf(*this);
    return style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, this);
}

int CSlider::getRealPosition()
{
    return 0;
}

void CSlider::branchProcessingModeSlider(QPoint) {}

int CSlider::getSlidermodeMemAPI()
{
    return TouchMode;
}

int CSlider::positionFromValue(int value) const
{
    const int span = std::max(0, available());
    const int position = RangeControl::positionFromValue(value, span);
    // Right-to-left mirrors the travel: with span 100, position 30 becomes 70.
    if (m_orientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
        return span - position;
    return position;
}

int CSlider::valueFromPosition(int position) const
{
    const int span = std::max(0, available());
    const int value = RangeControl::valueFromPosition(position, span);
    // Mirrors the value inside its range, to match positionFromValue(): in 10..50, 20 becomes 40.
    if (m_orientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
        return maxValue() + minValue() - value;
    return value;
}

int CSlider::valueGrowth() const
{
    const int span = std::max(0, available());
    // Tells whether values rise (1) or fall (-1) with growing coordinates by comparing both ends
    // of the travel. Equal ends, as with no span or a single-value range, count as rising.
    return valueFromPosition(span) >= valueFromPosition(0) ? 1 : -1;
}

QPoint CSlider::globalCenterPos() const
{
    const QPoint centre((width() - 1) / 2, (height() - 1) / 2);
    // A hidden widget uses the stored origin, if one is set, instead of asking mapToGlobal().
    if (isHidden() && m_globalOrigin != slider_detail::kUnset)
        return m_globalOrigin + centre;
    return mapToGlobal(centre);
}

QSize CSlider::sizeHint() const
{
    // The style's metrics are read below, so the widget has to be polished first. The tick
    // settings add 5 for each side that is switched on, across the travel.
    ensurePolished();
    int thickness = getSlideThickness();
    if (m_tickSetting & Above)
        thickness += 5;
    if (m_tickSetting & Below)
        thickness += 5;
    const QStyleOptionSlider option = slider_detail::optionOf(*this);
    const QSize contents = m_orientation == Qt::Horizontal ? QSize(84, thickness) : QSize(thickness, 84);
    return style()->sizeFromContents(QStyle::CT_Slider, &option, contents, this);
}

QSize CSlider::minimumSizeHint() const
{
    QSize size = sizeHint();
    if (m_orientation == Qt::Horizontal)
        size.setWidth(getSlideLength());
    else
        size.setHeight(getSlideLength());
    return size;
}

// Value and range
// ---------------------------------------------------------------------------------------------------

void CSlider::valueChange()
{
    // During a drag moveSlider() has already stored the value in m_knobValue, so this is skipped
    // and the knob stays at the dragged pixel instead of jumping to the value's rounded position.
    // The signals go out either way; mousePressEvent() relies on that when it calls here without a
    // change.
    if (m_knobValue != value())
    {
        m_knobValue = value();
        m_knobPosition = positionFromValue(value());
    }
    emit changePos(positionFromValue(value()));
    emit valueChanged(value());
}

void CSlider::rangeChange()
{
    const int position = positionFromValue(value());
    if (position != m_knobPosition)
        m_knobPosition = position;
}

void CSlider::resizeEvent(QResizeEvent* event)
{
    // The length of travel depends on the widget's size, so the same value now belongs to another
    // position.
    rangeChange();
    initTicks();
    QWidget::resizeEvent(event);
}

// Mouse
// ---------------------------------------------------------------------------------------------------

QPoint CSlider::corrected(const QPoint& position)
{
    // Press, move and wheel positions all take this same shift, which keeps them comparable with
    // each other.
    return position - QPoint(1, 3);
}

bool CSlider::offsetMousePosition(const QPoint& point, QPoint& travelPoint, bool press)
{
    // An unset slide range accepts every point unshifted. Otherwise travelPoint is made relative
    // to the range's start along the travel, and it is filled in even when the result is false,
    // because mouseMoveEvent() uses it regardless.
    if (m_slideRange.width() == 0 && m_slideRange.height() == 0)
    {
        travelPoint = point;
        return true;
    }
    travelPoint = point;
    if (m_orientation == Qt::Vertical)
        travelPoint.setY(point.y() - m_slideRange.top());
    else
        travelPoint.setX(point.x() - m_slideRange.left());
    if (m_slideRange.contains(point))
        return true;
    // Only a press outside the range can start a ramp; moves pass press as false.
    if (press && m_sliderMode == RampMode && m_state != Dragging)
        startRamp(travelPoint);
    return false;
}

void CSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return;
    }
    m_sliderMode = getSlidermodeMemAPI();
    const QPoint point = corrected(event->position().toPoint());
    const bool shift = slider_detail::shiftOnly(event->modifiers());
    QPoint travel;
    const bool inside = offsetMousePosition(point, travel, true);
    if (shift)
        m_shiftPressPoint = travel;
    if (!inside)
        return;
    const int axis = goodPart(travel);
    m_lastPointerCoordinate = axis;
    const QRect knob = sliderRect();
    const bool onKnob = knob.contains(travel);
    if (onKnob)
    {
        m_state = Dragging;
        // Remembers where the knob was gripped: pressed at 46 with the knob at 40, the offset is
        // 6, and a pointer at 56 later puts the knob at 50.
        m_clickOffset = axis - m_knobPosition;
    }
    m_fineModeJustEnded = false;
    resetState();
    // Kept so that a plain slider can return here when the pointer strays too far during the drag.
    m_startValue = m_knobValue;
    if (m_sliderMode == RelativeMode)
    {
        m_savedGlobalPosition = event->globalPosition().toPoint();
        if (m_hideCursorInRelativeMode)
            m_blankCursor->push();
        const QPoint centre = globalCenterPos();
        // The correction is how far the warp carries the pointer. Subtracting it from later
        // positions gives the place the pointer would have had without warping.
        m_relativeCorrection = centre - m_savedGlobalPosition;
        NS_Widgets::pointerControl().warp(this, centre);
    }
    emit alternativeDisplayBegin();
    valueChange();
    if (m_sliderMode == JumpMode && shift && !m_fineMode)
    {
        // Fine mode counts in fractions, so m_preciseValue has to start from the present value
        // before the first move.
        m_fineMode = true;
        m_preciseValue = value();
    }
    const int knobStart = goodPart(knob.topLeft());
    const int knobEnd = m_orientation == Qt::Horizontal ? knob.right() : knob.bottom();
    if (onKnob)
    {
        // resetState() has put the state back to Idle and valueChange() may have recomputed the
        // knob position, so both are set again here.
        m_state = Dragging;
        m_clickOffset = axis - m_knobPosition;
        emit sliderPressed();
    }
    else if (axis < knobStart || axis > knobEnd)
    {
        // A press level with the knob but beside it across the travel reaches neither branch. A
        // slider that is also a TMemProxy leaves the reaction to its own hook; a plain one pages
        // at once and then repeats.
        if (dynamic_cast<TMemProxy*>(this))
        {
            branchProcessingModeSlider(travel);
        }
        else
        {
            bool up = axis > knobEnd;
            if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
                up = !up;
            m_state = up ? PagingUp : PagingDown;
            if (up)
                addPage();
            else
                subtractPage();
            if (!m_repeatTimer)
            {
                m_repeatTimer = NS_Widgets::timerSource().create(this);
                connect(m_repeatTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CSlider::repeatTimeout);
            }
            m_repeating = false;
            // The first page is done on the press itself. The time-out after 300 only sets
            // m_repeating, and the next one, 100 later, brings the second page, 400 after the
            // press.
            m_repeatTimer->start(slider_detail::kPageFirstDelay);
        }
    }
    repaintKnob();
}

void CSlider::repeatTimeout()
{
    // The first time-out ends the delay; from then on each one pages once more.
    if (m_repeating)
        repeatStep();
    m_repeating = true;
    // The timer is started again only while paging, so leaving the paging state also ends the
    // repetition.
    if (m_repeatTimer && (m_state == PagingUp || m_state == PagingDown))
        m_repeatTimer->start(slider_detail::kPageRepeat);
}

void CSlider::repeatStep()
{
    if (m_state == PagingUp)
        addStep();
    else if (m_state == PagingDown)
        subtractStep();
}

void CSlider::mouseMoveEvent(QMouseEvent* event)
{
    // A move without the left button means the gesture is over, even if no release event arrived
    // here.
    if (!event->buttons().testFlag(Qt::LeftButton))
    {
        finishMouse();
        return;
    }
    QPoint position = event->position().toPoint();
    if (m_sliderMode == RelativeMode && m_state == Dragging)
    {
        // The pointer is parked at the centre: the position it would have is the parked one minus the
        // distance gathered so far.
        position -= m_relativeCorrection;
        const QPoint centre = globalCenterPos();
        const QPoint global = event->globalPosition().toPoint();
        // Pressed at 30 with the centre at 50, the correction is 20. A move to 53 gives 53 - 20 =
        // 33; the correction then becomes 17, so the warped pointer at 50 still counts as 33.
        m_relativeCorrection += centre - global;
        if (global != centre)
            NS_Widgets::pointerControl().warp(this, centre);
    }
    QPoint travel;
    offsetMousePosition(corrected(position), travel, false);
    // Stored before the Shift branch can return, because keyReleaseEvent() needs the latest
    // position to set the grip offset again.
    m_lastPointerPosition = travel;
    m_fineModeJustEnded = false;
    const int axis = goodPart(travel);

    if (slider_detail::shiftOnly(event->modifiers()) && m_state == Dragging)
    {
        // Sets up fine mode on the first Shift move, or when Shift was pressed anew. The last
        // coordinate is set to the present one, so this first move counts as no distance and the
        // value does not jump.
        if (!m_fineMode || m_shiftPending)
        {
            m_lastPointerCoordinate = axis;
            m_fineMode = true;
            m_preciseValue = value();
            m_fineStartValue = value();
            m_shiftPending = false;
            m_fineStartPoint = m_shiftPressPoint != slider_detail::kUnset ? m_shiftPressPoint : travel;
        }
        const int span = available();
        // Both cases would make the rate meaningless: no span divides by zero here, and no range
        // gives a zero rate that divides the limits below.
        if (span == 0 || maxValue() == minValue())
            return;
        // A quarter of the normal speed: range 0..100 over 200 pixels moves 0.5 per pixel, and
        // 0.125 in fine mode, so one value step takes 8 pixels.
        const double rate = (static_cast<double>(maxValue()) - minValue()) / span * 0.25;
        const int growth = valueGrowth();
        const int start = goodPart(m_fineStartPoint);
        // The coordinates at which the value reaches its ends. Starting at 60 with value 50 and
        // rate 0.125, the maximum lies at 60 + 400 = 460 and the minimum at -340.
        const int maxLimit =
            slider_detail::truncated(start + growth * (maxValue() - m_fineStartValue) / rate);
        const int minLimit =
            slider_detail::truncated(start - growth * (m_fineStartValue - minValue()) / rate);
        const bool beyondMax = m_preciseValue >= maxValue() && (axis - maxLimit) * growth > 0;
        const bool beyondMin = m_preciseValue <= minValue() && (axis - minLimit) * growth < 0;
        // Travel beyond a limit is ignored until the pointer comes back to it. RelativeMode skips
        // this: its coordinate is updated on each move, so turning back takes effect at once.
        if ((beyondMax || beyondMin) && m_sliderMode != RelativeMode)
            return;
        const int moved = axis - m_lastPointerCoordinate;
        m_preciseValue = std::clamp(m_preciseValue + growth * moved * rate, static_cast<double>(minValue()),
                                    static_cast<double>(maxValue()));
        m_lastPointerCoordinate = axis;
        // Moves the reference back to the limit after an overshoot. With the limit at 460, a jump
        // to 480 stores 460, so coming back to 456 counts as -4 and not -24.
        if (m_sliderMode == TouchMode || m_sliderMode == RampMode)
        {
            if (m_preciseValue >= maxValue())
                m_lastPointerCoordinate = maxLimit;
            else if (m_preciseValue <= minValue())
                m_lastPointerCoordinate = minLimit;
        }
        setValue(slider_detail::truncated(m_preciseValue));
        return;
    }

    if (m_rampActive)
        autoMovingMousemove(travel);
    if (m_state != Dragging)
        return;
    if (!dynamic_cast<TMemProxy*>(this))
    {
        // A plain slider snaps back when the pointer leaves the drag area.
        const int m = style()->pixelMetric(QStyle::PM_MaximumDragDistance, nullptr, this);
        // A negative distance from the style turns the snap-back off.
        if (m >= 0)
        {
            QRect area;
            getWidgetRect(area);
            if (m_orientation == Qt::Horizontal)
                area.setRect(area.x() - m, area.y() - 2 * m / 3, area.width() + 2 * m, area.height() + 3 * m);
            else
                area.setRect(area.x() - 2 * m / 3, area.y() - m, area.width() + 3 * m, area.height() + 2 * m);
            if (!area.contains(corrected(event->position().toPoint())))
            {
                // The state stays Dragging, so the drag resumes when the pointer comes back into
                // the area.
                moveSlider(positionFromValue(m_startValue));
                return;
            }
        }
    }
    if (axis != m_lastPointerCoordinate)
    {
        moveSlider(axis - m_clickOffset);
        m_lastPointerCoordinate = axis;
    }
    // With 100 available and offset 6, a coordinate of 126 asks for 120, so the offset becomes 26.
    // Going back to 125 then puts the knob at 99 straight away.
    if (m_sliderMode == RelativeMode)
    {
        // Kept inside the travel, so that turning back moves the knob at once.
        if (axis - m_clickOffset < 0)
            m_clickOffset = axis;
        else if (axis - m_clickOffset > available())
            m_clickOffset = axis - available();
    }
}

void CSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return;
    }
    finishMouse();
}

void CSlider::finishMouse()
{
    // Has to run before resetState(), which clears the Dragging state tested here.
    if (m_sliderMode == RelativeMode && m_state == Dragging)
    {
        NS_Widgets::pointerControl().warp(this, m_savedGlobalPosition);
        m_blankCursor->restore();
    }
    stopRamp();
    m_shiftPressPoint = slider_detail::kUnset;
    resetState();
    emit alternativeDisplayEnd();
    repaintKnob();
}

void CSlider::moveSlider(int position)
{
    // Positions past either end stop there, and without any travel the knob stays at 0.
    position = std::clamp(position, 0, std::max(0, available()));
    const int value = valueFromPosition(position);
    const QStyleOptionSlider option = slider_detail::optionOf(*this);
    // With a style that snaps, the knob goes to the exact position of the rounded value instead of
    // the pointer's pixel.
    if (style()->styleHint(QStyle::SH_Slider_SnapToValue, &option, this))
        position = positionFromValue(value);
    if (position != m_knobPosition)
        m_knobPosition = position;
    if (value != m_knobValue)
    {
        // Stored before setValue() so that valueChange() finds knob and value equal and leaves the
        // position alone. With tracking off, sliderMoved() is still emitted but value() does not
        // follow.
        m_knobValue = value;
        emit sliderMoved(value);
    }
    if (m_tracking && m_knobValue != this->value())
        setValue(m_knobValue);
}

void CSlider::resetState()
{
    if (m_repeatTimer)
        m_repeatTimer->stop();
    m_repeating = false;
    switch (m_state)
    {
    case Dragging:
        // The flag covers Shift being let go just before the button: the last fine value still
        // counts, not the knob's coarser position.
        if (m_fineMode || m_fineModeJustEnded)
        {
            setValue(slider_detail::truncated(m_preciseValue));
            m_fineModeJustEnded = false;
        }
        else if (m_knobPosition != m_lastPointerCoordinate - m_clickOffset)
        {
            // Reached when the knob is not where the pointer would put it, for instance stopped at
            // an end or snapped; the knob's own position then decides.
            setValue(valueFromPosition(m_knobPosition));
        }
        emit sliderReleased();
        break;
    case Idle:
    case PagingUp:
    case PagingDown:
        break;
    default:
    {
        const QByteArray name = objectName().toLocal8Bit();
        qWarning("CSlider: (%s) in wrong state", name.isEmpty() ? "unnamed" : name.constData());
        break;
    }
    }
    // Set last, after the signals, so code reacting to sliderReleased() still runs while the state
    // is Dragging.
    m_state = Idle;
}

void CSlider::repaintKnob()
{
    update();
}

// Ramp
// ----------------------------------------------------------------------------------------------------

NS_Widgets::CWidgetTimer& CSlider::rampTimer()
{
    // Created on first use with the slider as parent. It fires slideTimer(), which is empty here
    // and left to subclasses.
    if (!m_rampTimer)
    {
        m_rampTimer = NS_Widgets::timerSource().create(this);
        connect(m_rampTimer, &NS_Widgets::CWidgetTimer::timeout, this, &CSlider::slideTimer);
    }
    return *m_rampTimer;
}

void CSlider::startRamp(const QPoint& target)
{
    m_rampTarget = target;
    m_rampActive = true;
    // The first step is taken at once, and the timer then sets the delay until slideTimer() is
    // called.
    moveRamp();
    rampTimer().start(slider_detail::kRampFirstDelay);
}

void CSlider::stopRamp()
{
    m_rampActive = false;
    m_rampTarget = slider_detail::kUnset;
    if (m_rampTimer)
        m_rampTimer->stop();
}

void CSlider::moveRamp()
{
    if (!m_rampActive)
        return;
    // One value step towards the target: the sign that moves the knob towards larger coordinates.
    int step = valueGrowth();
    // Compares the position reported by getRealPosition() with the target. Where values fall with
    // growing coordinates, valueGrowth() is -1, so a target at a smaller coordinate turns the step
    // into +1.
    const int centre = getRealPosition();
    const int target = goodPart(m_rampTarget);
    if (centre < target)
    {
        m_rampTowardsLarger = true;
    }
    else if (centre > target)
    {
        m_rampTowardsLarger = false;
        step = -step;
    }
    else
    {
        m_rampActive = false;
    }
    // A fresh Shift press switches to fine mode and goes on to the fractional step below, as does
    // a fine mode already running; otherwise one whole step is taken and the method returns.
    if (m_shiftPending)
    {
        m_preciseValue = value();
        m_shiftPending = false;
        m_fineMode = true;
    }
    else if (!m_fineMode)
    {
        // The sum is formed in long long, so a step at the edge of the int range cannot overflow
        // before it is clamped.
        if (m_rampActive)
            setValue(static_cast<int>(std::clamp(static_cast<long long>(value()) + step,
                                                 static_cast<long long>(minValue()),
                                                 static_cast<long long>(maxValue()))));
        return;
    }
    const int span = available();
    if (!m_rampActive || span == 0)
        return;
    // As much as one pixel of a fine drag, signed by step. Several calls may pass before the
    // truncated value changes: at 0.125 a call, a rise of 1 takes eight.
    const double rate = (static_cast<double>(maxValue()) - minValue()) / span * 0.25 * step;
    m_preciseValue =
        std::clamp(m_preciseValue + rate, static_cast<double>(minValue()), static_cast<double>(maxValue()));
    setValue(slider_detail::truncated(m_preciseValue));
}

// Wheel, keys, focus, paint
// ---------------------------------------------------------------------------------------------------

void CSlider::wheelEvent(QWheelEvent* event)
{
    QRect area;
    getWidgetRect(area);
    if (!area.contains(corrected(event->position().toPoint())))
    {
        event->ignore();
        return;
    }
    event->accept();
    // Without this, travel gathered on one slider would carry over to the next one turned.
    if (slider_detail::s_lastWheelSlider != this)
    {
        slider_detail::s_wheelAccumulator = 0;
        slider_detail::s_lastWheelSlider = this;
    }
    const QPoint angle = event->angleDelta();
    // Qt reports 120 for one notch of a usual wheel. The horizontal angle is used when there is no
    // vertical one.
    int steps = (angle.y() != 0 ? angle.y() : angle.x()) / 120;
    if (!m_horDir)
        steps = -steps;
    // The larger of the two steps counts: with line step 1 and page step 10, one notch adds 10. If
    // both are 0 nothing gathers and the method returns below.
    slider_detail::s_wheelAccumulator +=
        static_cast<float>(steps) * static_cast<float>(std::max(lineStep(), pageStep()));
    if (std::fabs(slider_detail::s_wheelAccumulator) < 1.0f)
        return;
    const int whole = static_cast<int>(slider_detail::s_wheelAccumulator);
    // The value is transformed before the step is added and the sum is transformed again
    // afterwards, so the wheel acts on the transformed scale. long long keeps the sum exact until
    // it is cut to int; setValue() then applies the range.
    const long long flipped =
        static_cast<long long>(applyFlipedTransformation(value(), minValue(), maxValue())) + whole;
    const int target =
        static_cast<int>(std::clamp(flipped, static_cast<long long>(std::numeric_limits<int>::min()),
                                    static_cast<long long>(std::numeric_limits<int>::max())));
    setValue(applyFlipedTransformation(target, minValue(), maxValue()));
    slider_detail::s_wheelAccumulator -= static_cast<float>(whole);
    NS_Widgets::focusEditorWindow(this);
}

void CSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key())
    {
    case Qt::Key_Home:
        setValue(minValue());
        break;
    case Qt::Key_End:
        setValue(maxValue());
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        subtractLine();
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        addLine();
        break;
    case Qt::Key_PageUp:
        addPage();
        break;
    case Qt::Key_PageDown:
        subtractPage();
        break;
    case Qt::Key_Shift:
        // Fine mode does not start here: the flag makes the next Shift drag move or ramp step take
        // up the present value first.
        if (!m_fineMode)
            m_shiftPending = true;
        break;
    default:
        // Ignored keys travel on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}

void CSlider::keyReleaseEvent(QKeyEvent* event)
{
    m_shiftPending = false;
    if ((event->key() & Qt::Key_Shift) == Qt::Key_Shift)
    {
        if (m_fineMode)
        {
            m_fineMode = false;
            // Lets resetState() still use m_preciseValue if the button comes up before another
            // move, which would clear the flag.
            m_fineModeJustEnded = true;
            // After a fine drag the pointer has gone further than the knob. If it went 80 and the
            // knob 20, keeping the old offset would make the next move jump by the missing 60.
            if (m_sliderMode == RelativeMode)
                m_clickOffset = goodPart(m_lastPointerPosition) - m_knobPosition;
        }
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CSlider::focusOutEvent(QFocusEvent* event)
{
    m_fineMode = false;
    m_fineModeJustEnded = false;
    // Tested before the state is cleared, since the cursor is given back only for a drag. Losing
    // focus drops the gesture without setting a value or emitting sliderReleased().
    if (m_sliderMode == RelativeMode && m_state == Dragging)
        m_blankCursor->restore();
    m_state = Idle;
    QWidget::focusOutEvent(event);
}

void CSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QStyleOptionSlider option = slider_detail::optionOf(*this);
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
