/*
 * A slider drawn from pixmaps whose value is tied to a parameter behind m_memAPI. Changes from
 * outside arrive in process(), which sets the range and then the value; changes of the value pass
 * through valueChange(), which writes them back and announces the text. Knob positions and values
 * are converted by positionFromValue() and valueFromPosition(), which ask the interface for its
 * curve first and fall back to the base slider's mapping. The knob size from sliderRect()
 * underlies the travel, the centre and the click offsets. Drawing takes place in
 * repaintScreenPrimitive(), while paintEvent() does nothing, so a change of look has to go through
 * updateErasePixmap().
 */
#include "widgets/Fader.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ValueWidgetSupport.h"
#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

namespace fader_detail
{

constexpr int kTextDelay = 50;
constexpr int kRampRepeat = 30;
constexpr int kMaxSubImages = 31;

} // namespace fader_detail

CFader::CFader(QWidget* parent, const char* name)
    : TDoubleBuffered(0, 1023, 10, 0, Qt::Vertical, parent, name)
{
    setFocusPolicy(Qt::ClickFocus);
    // With tracking on, move events arrive without a pressed button, which mouseMoveEvent() needs
    // to show the information on hovering.
    setMouseTracking(true);
}

CFader::~CFader() = default;

// Binding
// ----------------------------------------------------------------------------------------------------

int CFader::connectMemAPI()
{
    return TWidgetProxy::connectMemAPI();
}

int CFader::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!isConnected() || !m_memAPI)
        return IMemAPI::kSuccess;
    // Off the main thread the widget must not be touched, so the change is posted as an observer
    // event instead.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    if (!memAPIReady())
        return IMemAPI::kSuccess;
    setWidgetShowState(this);
    {
        // The range is set before the value, so the value meets the current limits. The inner
        // block ends this guard before the one for the actual operation is made below.
        const TMemSilentHelper silent(silenceCounter(), kProxyChanged);
        setRange(m_memAPI->MAPI_getIndParamMin(element, param, channel, nullptr),
                 m_memAPI->MAPI_getIndParamMax(element, param, channel, nullptr));
    }
    const int current = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    int shown = current;
    if (operation == kProxyCopy)
    {
        // For a copy, rawData is not raw bytes but a QDataStream in disguise: the current value is
        // written into it, and the widget then shows that same value.
        if (auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)))
            TParamInfoWriter(*this, current, stream, -1);
    }
    else
    {
        shown = NS_Widgets::valueForOperation(*this, rawData, operation, current);
    }
    const TMemSilentHelper silent(silenceCounter(), operation);
    setValue(shown);
    return IMemAPI::kSuccess;
}

void CFader::valueChange()
{
    CSlider::valueChange();
    if (m_memAPI && memAPIReady())
    {
        NS_Widgets::writeValue(*this, value());
        // With signals blocked the text could not be emitted now, so it is tried again from a
        // timer. The timer is made on first use and kept. If signals are still blocked when it
        // fires, emit_textualValueChange() returns without a text.
        if (signalsBlocked())
        {
            if (!m_textTimer)
            {
                m_textTimer = NS_Widgets::timerSource().create(this);
                connect(m_textTimer, &NS_Widgets::CWidgetTimer::timeout, this,
                        &CFader::emit_textualValueChange);
            }
            m_textTimer->start(fader_detail::kTextDelay);
        }
        else
        {
            emit_textualValueChange();
        }
    }
    updateErasePixmap();
    update();
}

void CFader::rangeChange()
{
    CSlider::rangeChange();
    updateErasePixmap();
    update();
}

void CFader::emit_textualValueChange()
{
    if (signalsBlocked())
        return;
    QString text;
    // The interface formats the value as its table displays it; without a ready interface the bare
    // number is shown.
    if (m_memAPI && memAPIReady())
        m_memAPI->MAPI_getDisplayStringForValue(static_cast<short>(channel + first), m_tableId, &text,
                                                nullptr, value(), 0, 0, 0);
    else
        text = QString::number(value());
    emit textualValueChange(text);
}

void CFader::acceptNum(double number)
{
    if (!m_memAPI || !memAPIReady())
        return;
    // The typed number is in displayed units and is converted to the parameter's index value. The
    // undo state is saved before setValue(), so it still holds the old value.
    const int typed = m_memAPI->MAPI_getIndFloatParam(m_tableId, static_cast<float>(number), 0);
    if (isUndoEnable())
        m_memAPI->MAPI_save4undo(this);
    setValue(typed);
}

// Settings
// ---------------------------------------------------------------------------------------------------

void CFader::setThumbImage(const QPixmap& thumb)
{
    m_thumbImage = thumb;
}

void CFader::setFlipValues(bool flip)
{
    m_flipValues = flip;
}

void CFader::setTableId(int id)
{
    m_tableId = id;
}

void CFader::setFocusColor(const QColor&) {}

void CFader::setNumberToolTip(bool on)
{
    m_numberToolTip = on;
}

void CFader::setnSubImages(int frames)
{
    // Limited to 0 to 31. With 0 no knob is drawn, while sliderRect() counts it as 1 to avoid
    // dividing by zero.
    m_nSubImages = std::clamp(frames, 0, fader_detail::kMaxSubImages);
}

void CFader::useDisabledImage(bool use)
{
    if (use == m_useDisabledImage)
        return;
    m_useDisabledImage = use;
    updateErasePixmap();
    update();
}

void CFader::setPixmap(const QPixmap& background)
{
    m_pixmap = background;
    updateErasePixmap();
    update();
}

// Geometry and mapping
// ------------------------------------------------------------------------------------------------------

int CFader::applyFlipedTransformation(int value, int minimum, int maximum) const
{
    if (!m_flipValues)
        return value;
    // Worked out in 64 bits, since negating the smallest int would overflow. For 0 to 1023, 100
    // becomes 923; for -60 to 60, 20 becomes -20; for -100 to 0, -30 becomes -70.
    const long long v = value;
    long long flipped = 0;
    if (maximum > 0)
        flipped = minimum >= 0 ? maximum - v : -v;
    else
        flipped = -v - std::llabs(static_cast<long long>(maximum) - minimum);
    return static_cast<int>(std::clamp(flipped, static_cast<long long>(std::numeric_limits<int>::min()),
                                       static_cast<long long>(std::numeric_limits<int>::max())));
}

QRect CFader::sliderRect() const
{
    // The thumb image decides the size first, then m_knobSlider, then the base class. The image
    // holds its frames one above the other, so a strip 80 high with 4 frames gives a knob 20 high.
    QRect knob;
    if (!m_thumbImage.isNull() && !m_thumbImage.size().isEmpty())
        knob = QRect(0, 0, m_thumbImage.width(), m_thumbImage.height() / std::max(1, m_nSubImages));
    else if (m_knobSlider.width() != 0 && m_knobSlider.height() != 0)
        knob = m_knobSlider;
    else
        return CSlider::sliderRect();
    QRect area;
    getWidgetRect(area);
    if (orientation() == Qt::Vertical)
        knob.translate(area.left(), m_knobPosition);
    else
        knob.translate(m_knobPosition, area.top());
    return knob;
}

QSize CFader::knobSize() const
{
    // The result is turned so that width is always the length along the travel: a vertical knob 30
    // wide and 12 high gives 12 x 30.
    const QRect knob = sliderRect();
    return orientation() == Qt::Vertical ? QSize(knob.height(), knob.width())
                                         : QSize(knob.width(), knob.height());
}

int CFader::getSlideLength() const
{
    return knobSize().width();
}

int CFader::getSlideThickness() const
{
    return knobSize().height();
}

int CFader::available() const
{
    // One non-zero dimension is enough for the set travel to replace the widget's size. A travel
    // of 200 with a knob of 20 leaves 180 positions to move through; a knob longer than the travel
    // leaves 0.
    const bool travelSet = m_slideRange.width() != 0 || m_slideRange.height() != 0;
    int travel = 0;
    if (orientation() == Qt::Vertical)
        travel = travelSet ? m_slideRange.height() : height();
    else
        travel = travelSet ? m_slideRange.width() : width();
    return std::max(0, travel - getSlideLength());
}

int CFader::getRealPosition()
{
    // The knob's own length: a strip of several frames is several knobs long.
    return m_knobPosition + getSlideLength() / 2;
}

int CFader::getSlidermodeMemAPI()
{
    if (m_memAPI && memAPIReady())
        return m_memAPI->MAPI_sliderMode();
    return TouchMode;
}

int CFader::positionFromValue(int value) const
{
    const int span = available();
    if (m_memAPI && isConnected() && memAPIReady())
    {
        // Goes in as the span and comes back as the position. A flip is applied to the position
        // here, but to the value in the linear fallback below.
        int position = span;
        if (m_memAPI->MAPI_faderConvertNonLinearToLinear(position, element, param, value) ==
            IMemAPI::kSuccess)
            return applyFlipedTransformation(position, 0, span);
    }
    return CSlider::positionFromValue(applyFlipedTransformation(value, minValue(), maxValue()));
}

int CFader::valueFromPosition(int position) const
{
    const int span = available();
    // The exact middle skips the curve and gives the middle value, with halves rounded up: 0 to
    // 1023 gives 512, and a sum of -3 gives -1. The sum is 64-bit because two large limits could
    // overflow an int.
    if (m_stopCenterAbsolutely && position == span / 2)
    {
        const long long sum = static_cast<long long>(minValue()) + maxValue();
        return static_cast<int>(sum % 2 != 0 && sum > 0 ? (sum + 1) / 2 : sum / 2);
    }
    if (m_memAPI && isConnected() && memAPIReady())
    {
        // The reverse of positionFromValue(): the span goes in and the value comes back, with the
        // flip taken off the position before the conversion.
        int converted = span;
        if (m_memAPI->MAPI_faderConvertLinearToNonLinear(
                converted, element, param, applyFlipedTransformation(position, 0, span)) == IMemAPI::kSuccess)
            return converted;
    }
    return applyFlipedTransformation(CSlider::valueFromPosition(position), minValue(), maxValue());
}

QSize CFader::sizeHint() const
{
    const QRect knob = sliderRect();
    if (orientation() == Qt::Vertical)
        return QSize(knob.width(), knob.height() * 4);
    return QSize(knob.width() * 4, knob.height());
}

// Slider modes
// ---------------------------------------------------------------------------------------------------

void CFader::branchProcessingModeSlider(QPoint travel)
{
    const int axis = goodPart(travel);
    switch (m_sliderMode)
    {
    case JumpMode:
        // In fine mode the knob stays where it is and the drag starts from the current value.
        // Otherwise its centre jumps to the pointer.
        if (!m_fineMode)
            moveSlider(axis - getSlideLength() / 2);
        else
            m_preciseValue = value();
        m_state = Dragging;
        // Taken after the jump, so it is measured from the new position: a click at 100 with a
        // knob of 20 asks for position 90, and the offset is then 10.
        m_clickOffset = axis - m_knobPosition;
        break;
    case RampMode:
        startRamp(travel);
        break;
    case RelativeMode:
        // The knob does not move on the click; the offset keeps its distance from the pointer
        // during the drag.
        m_clickOffset = axis - m_knobPosition;
        m_state = Dragging;
        break;
    default:
        break;
    }
}

void CFader::slideTimer()
{
    if (!m_rampActive)
        return;
    moveRamp();
    // Checked again because moveRamp() may itself have ended the ramp.
    if (!m_rampActive)
        return;
    const int centre = getRealPosition();
    const int target = goodPart(m_rampTarget);
    // The timer is started again only while the centre is still short of the target; on reaching
    // or passing it the repeats end.
    if (m_rampTowardsLarger ? target > centre : target < centre)
        rampTimer().start(fader_detail::kRampRepeat);
}

void CFader::autoMovingMousemove(QPoint pos)
{
    const int target = goodPart(m_rampTarget);
    const int pointer = goodPart(pos);
    const int centre = getRealPosition();
    if (target == pointer)
        return;
    // The ramp follows the pointer as long as that lies ahead of the knob. Towards larger
    // positions, with the centre at 60 and the target at 100, a pointer at 120 or 80 becomes the
    // new target, while one at 50 stops the ramp.
    bool follow = false;
    if (m_rampTowardsLarger)
        follow = target < pointer || (pointer < target && centre < pointer);
    else
        follow = pointer < target || (target < pointer && pointer < centre);
    if (follow)
        m_rampTarget = pos;
    else
        stopRamp();
}

// Input
// -----------------------------------------------------------------------------------------------------

bool CFader::inInformationArea(const QPoint& position) const
{
    // The set slider area counts only when both its dimensions are non-zero; otherwise the whole
    // widget does.
    const QRect area =
        m_entireSliderSize.width() != 0 && m_entireSliderSize.height() != 0 ? m_entireSliderSize : rect();
    return area.contains(corrected(position));
}

void CFader::mouseMoveEvent(QMouseEvent* event)
{
    CSlider::mouseMoveEvent(event);
    // During a drag the information stays up even when the pointer leaves the area.
    if (inInformationArea(event->position().toPoint()))
        showInformation();
    else if (m_state != Dragging)
        hideInformation();
}

void CFader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click as this event. It is accepted without calling
    // the base class, so that press neither moves the knob nor reaches the parent.
    event->accept();
}

void CFader::enterEvent(QEnterEvent* event)
{
    if (inInformationArea(event->position().toPoint()))
        showInformation();
    CSlider::enterEvent(event);
}

void CFader::leaveEvent(QEvent* event)
{
    hideInformation();
    CSlider::leaveEvent(event);
}

void CFader::paintEvent(QPaintEvent*) {}

void CFader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
    {
        // The knob's frame depends on isEnabled(), so the picture has to be made again when that
        // changes.
        updateErasePixmap();
        update();
    }
    CSlider::changeEvent(event);
}

// Double buffer
// ----------------------------------------------------------------------------------------------

void CFader::polish()
{
    emit_textualValueChange();
}

int CFader::stripFrame() const
{
    QRect area;
    getWidgetRect(area);
    if (area.width() <= 0 || area.height() <= 0)
        return 0;
    // A horizontal fader's strip has its frames stacked downwards, a vertical one's side by side,
    // each as large as the widget area. A strip 640 high over an area 20 high holds 32 frames.
    const int frames = orientation() == Qt::Horizontal ? m_stripPixmap.height() / area.height()
                                                       : m_stripPixmap.width() / area.width();
    // Equal limits would make the share below a division by zero.
    if (frames < 1 || maxValue() == minValue())
        return 0;
    // Converted to double before subtracting, so a wide range cannot overflow. Value 512 of 0 to
    // 1023 with 32 frames gives 0.5005 x 31 = 15.5, hence frame 15; the last frame appears only at
    // the maximum.
    const double share =
        (static_cast<double>(value()) - minValue()) / (static_cast<double>(maxValue()) - minValue());
    return std::clamp(static_cast<int>(share * (frames - 1)), 0, frames - 1);
}

void CFader::repaintScreenPrimitive(QPainter& painter)
{
    QRect area;
    getWidgetRect(area);
    // A strip shows the whole fader at one value, so it replaces both the background and the knob.
    if (!m_stripPixmap.isNull())
    {
        if (area.isEmpty())
            return;
        const int frame = stripFrame();
        const QRect source = orientation() == Qt::Horizontal
                                 ? QRect(0, frame * area.height(), area.width(), area.height())
                                 : QRect(frame * area.width(), 0, area.width(), area.height());
        painter.drawPixmap(area.topLeft(), m_stripPixmap, source);
        return;
    }
    if (m_thumbImage.isNull())
        return;
    if (!m_pixmap.isNull())
        painter.drawPixmap(0, 0, m_pixmap);
    int knob = m_knobPosition;
    // Centres the travel in the widget area: an area 200 high with a travel of 160 moves the knob
    // down by 20.
    if (m_slideRange.width() != 0 && m_slideRange.height() != 0)
        knob += orientation() == Qt::Vertical ? area.top() + (area.height() - m_slideRange.height()) / 2
                                              : area.left() + (area.width() - m_slideRange.width()) / 2;
    const QPoint at = orientation() == Qt::Vertical ? QPoint(m_entireSliderSize.left(), knob)
                                                    : QPoint(knob, m_entireSliderSize.top());
    if (m_nSubImages == 0)
        return;
    // The last frame is the disabled look, also used when it is forced on an enabled fader. With a
    // single frame both cases give frame 0.
    const int frame = !isEnabled() || m_useDisabledImage ? m_nSubImages - 1 : 0;
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, frame), m_thumbImage, QSize(1, m_nSubImages), &at);
}

// CSliderChild
// ---------------------------------------------------------------------------------------------------

CSliderChild::CSliderChild(QWidget* parent, const char* name) : CFader(parent, name)
{
    // Qt sends no paint events to a widget whose updates are disabled, so this fader never appears
    // on the screen by itself.
    setUpdatesEnabled(false);
}

CSliderChild::~CSliderChild() = default;

void CSliderChild::paintEvent(QPaintEvent*) {}
