/*
 * Draws a row of vertical sliders that are edited as a group by drag, Shift line, keys, wheel and
 * ready-made patterns. m_values is the shared working copy: edits change it and then call
 * setValue(), which writes it through the notifiers with the silence raised. A notifier's report
 * runs the other way: valueChange() reads the parameters into m_values, and a timer lets
 * sliderUpdate() emit and repaint once for many changes. setNamedAddress() makes the notifiers,
 * and polish() builds the geometry and the values, without which no slider is read, written or
 * drawn.
 */
#include "widgets/PluralSliders.h"

#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

namespace plural_sliders
{

// Skipped-slider detection: the strip distance from which a move sets the sliders between, for (both in
// gaps, both on knobs, one of each); during a drag, and at the end of a Shift line.
constexpr int kDragThresholds[3] = {2, 4, 3};
// Knobs hold the odd strip positions and gaps the even ones. These values ask for at least two
// knobs within the line: knobs 1 and 3 are 2 apart, gaps 0 and 4 are 4 apart, gap 0 and knob 3 are
// 3 apart.
constexpr int kLineThresholds[3] = {4, 2, 3};
constexpr int kStepCounts[7] = {2, 3, 4, 6, 8, 12, 16};

QPoint corrected(QPointF position)
{
    return position.toPoint() - QPoint(1, 3);
}

bool ready(const CSimpleNotifier* notifier)
{
    return notifier && notifier->memAPIReady();
}

// Value j of the saw-up row for n steps: 127 j / (n - 1) to the nearest integer, halves up; 127 past n.
int sawUp(int n, int j)
{
    if (j >= n || n < 2)
        return 127;
    // Doubling both parts keeps the rounding in integers: n = 3, j = 1 gives 256 / 4 = 64 for an
    // exact 63.5. The guard above also keeps n - 1 from being 0.
    return (127 * j * 2 + (n - 1)) / (2 * (n - 1));
}

} // namespace plural_sliders

const QColor CPluralSliders::defaultLineColor(255, 153, 0, 255);
const QColor CPluralSliders::defaultFirstAuxLineColor(153, 51, 0, 255);
const QColor CPluralSliders::lineModeColor(150, 150, 150, 255);

CPluralSliders::CPluralSliders(QWidget* parent, const char* name) : TDoubleBuffered(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    m_timer = NS_Widgets::timerSource().create(this);
    connect(m_timer, &NS_Widgets::CWidgetTimer::timeout, this, &CPluralSliders::sliderUpdate);
}

CPluralSliders::~CPluralSliders() = default;

int CPluralSliders::getSliderCount(int index)
{
    return index >= 0 && index < 7 ? plural_sliders::kStepCounts[index] : 16;
}

int CPluralSliders::arrayNoAcquiredFromSliderCount(int count)
{
    // The last row is not compared: 16 and any count not in the table both end at row 6, so 5 is
    // treated as 16.
    for (int row = 0; row < 6; ++row)
        if (plural_sliders::kStepCounts[row] == count)
            return row;
    return 6;
}

QList<int> CPluralSliders::sawUpTemplate(int count)
{
    // A count of 4 gives 0, 42, 85, 127 and then 127 up to the sixteenth entry.
    const int n = plural_sliders::kStepCounts[arrayNoAcquiredFromSliderCount(count)];
    QList<int> row;
    for (int j = 0; j < 16; ++j)
        row.append(plural_sliders::sawUp(n, j));
    return row;
}

QList<int> CPluralSliders::sawDownTemplate(int count)
{
    // The rising steps in reverse order (not 127 minus each: the middle step of three stays 64), then 0.
    const int n = plural_sliders::kStepCounts[arrayNoAcquiredFromSliderCount(count)];
    const QList<int> up = sawUpTemplate(count);
    QList<int> row;
    for (int j = 0; j < 16; ++j)
        row.append(j < n ? up.at(n - 1 - j) : 0);
    return row;
}

// Binding
// ----------------------------------------------------------------------------------------------------

void CPluralSliders::setNamedAddress(const QString& text)
{
    m_addressText = text;
    // The earlier notifiers stay children of the widget, unbound from now on.
    m_notifiers.clear();
    const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (const QString& part : parts)
    {
        auto* notifier = new CSimpleNotifier(this, nullptr);
        connect(notifier, SIGNAL(valueChanged(int)), this, SLOT(valueChange()), Qt::AutoConnection);
        notifier->setNamedAddress(part);
        notifier->setAlwaysUpdate(true);
        m_notifiers.append(notifier);
    }
    TMemProxy::setNamedAddress(parts.value(0));
}

QList<CSimpleNotifier*> CPluralSliders::sliderNotifiers() const
{
    QList<CSimpleNotifier*> notifiers;
    for (const QPointer<CSimpleNotifier>& notifier : m_notifiers)
        notifiers.append(notifier.data());
    return notifiers;
}

int CPluralSliders::pairedCount() const
{
    // The notifiers come from the address list and the values from polish(); an index is used for
    // both only below this count.
    return static_cast<int>(std::min<qsizetype>(m_notifiers.size(), m_values.size()));
}

int CPluralSliders::shownCount() const
{
    // sliderStepChange() changes the count but not the knobs, so with 16 knobs and a count of 6
    // the first 6 are shown. A negative count shows none.
    return std::max(0, std::min(m_sliderCount, static_cast<int>(m_knobs.size())));
}

int CPluralSliders::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return IMemAPI::kSuccess;
    for (const QPointer<CSimpleNotifier>& notifier : m_notifiers)
        if (plural_sliders::ready(notifier))
            m_memAPI->MAPI_registerObserver(this, notifier->observerId(), nullptr);
    return IMemAPI::kSuccess;
}

int CPluralSliders::disconnectMemAPI()
{
    if (memAPIReady() && m_memAPI)
    {
        for (const QPointer<CSimpleNotifier>& notifier : m_notifiers)
            if (plural_sliders::ready(notifier))
                m_memAPI->MAPI_unregisterObserver(this, notifier->observerId());
    }
    setConnected(false);
    return IMemAPI::kSuccess;
}

QList<IMemAPI::TSingleAddress*> CPluralSliders::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> addresses;
    if (!m_memAPI || !isConnected() || !memAPIReady())
        return addresses;
    const int shown = std::min(shownCount(), pairedCount());
    for (int i = 0; i < shown && i < m_domains.size(); ++i)
    {
        const QRect& domain = m_domains.at(i);
        if (m_infoPoint.x() >= domain.left() && m_infoPoint.x() <= domain.right() + 1)
        {
            if (m_notifiers.at(i))
                addresses.append(m_notifiers.at(i).data());
            break;
        }
    }
    return addresses;
}

int CPluralSliders::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (operation != kProxyCopy || !rawData || !memAPIReady() || !m_memAPI ||
        !NS_Utilities::mainThreadRunning())
        return IMemAPI::kSuccess;
    // rawData carries the address of a QDataStream here. The records hold m_values, not a fresh
    // read of the parameters.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
    const int paired = pairedCount();
    for (int i = 0; i < paired; ++i)
    {
        CSimpleNotifier* notifier = m_notifiers.at(i);
        if (plural_sliders::ready(notifier))
            TParamInfoWriter(*notifier, m_values.at(i), stream, -1);
    }
    return IMemAPI::kSuccess;
}

// Values
// ----------------------------------------------------------------------------------------------------------

void CPluralSliders::valueChange(bool singleShot)
{
    // While setValue() writes, the silence keeps this from reading old parameters over values that
    // have not been written yet.
    if (m_memAPI && silence() == 0)
    {
        const int paired = pairedCount();
        for (int i = 0; i < paired; ++i)
        {
            CSimpleNotifier* notifier = m_notifiers.at(i);
            if (plural_sliders::ready(notifier))
                m_values[i] = m_memAPI->MAPI_getIndParam(notifier->element, notifier->param,
                                                         notifier->channel, false, nullptr);
        }
    }
    if (!singleShot)
    {
        emit sliderValueChanged(m_values);
        redraw();
        return;
    }
    // The first change starts the timer and later ones only refresh m_values, so a burst ends in
    // one signal and one repaint. The running timer is not restarted, so a steady stream cannot
    // put the update off.
    if (m_pending)
        return;
    m_pending = true;
    m_timer->start(kUpdateDelay);
}

// The notifiers' string-based connections name this form without arguments, so their reports take
// the delayed path.
void CPluralSliders::valueChange()
{
    valueChange(true);
}

void CPluralSliders::sliderUpdate()
{
    // Cleared before the signal, so that a change made by a receiver can start the timer again.
    m_pending = false;
    emit sliderValueChanged(m_values);
    redraw();
}

void CPluralSliders::setValue()
{
    if (!m_memAPI)
        return;
    ++silenceCounter();
    const int paired = pairedCount();
    for (int i = 0; i < paired; ++i)
    {
        CSimpleNotifier* notifier = m_notifiers.at(i);
        if (plural_sliders::ready(notifier))
            NS_Widgets::writeValue(*m_memAPI, *notifier, m_values.at(i));
    }
    --silenceCounter();
}

int CPluralSliders::valueFromMouse(int y) const
{
    const int c = m_knobSlider.height() / 2;
    const int v = valueFromPosition(y - c, m_sliderRange.height());
    if (!m_flip)
        return v;
    // Flipping mirrors the value within its range: for 0 to 127, 27 becomes 100; for -127 to 0,
    // -27 becomes -100; for -63 to 63 only the sign changes.
    if (minValue() >= 0 && maxValue() >= 1)
        return minValue() + maxValue() - v;
    if (maxValue() < 1)
        return -v - std::abs(maxValue() - minValue());
    return -v;
}

int CPluralSliders::knobImageTop(int value) const
{
    if (maxValue() < 1)
        return -value - std::abs(maxValue() - minValue());
    if (minValue() < 0)
        return -value;
    // One value is one pixel: for 0 to 127 the image top is at y 0 for value 127 and at y 127 for
    // value 0.
    return maxValue() - value;
}

int CPluralSliders::drawLinePositionFromValue(int value) const
{
    // Half a knob down leads to the knob's middle. For 0 to 127 and a half height of 5, value 127
    // is at y 5 and value 0 at 132; values out of range are held at those ends.
    const int c = m_knobSlider.height() / 2;
    if (value < minValue())
        return maxValue() + c;
    if (value > maxValue())
        return minValue() + c;
    return maxValue() - value + c;
}

// Layout and hit tests
// --------------------------------------------------------------------------------------------------

void CPluralSliders::polish()
{
    updateErasePixmap();
    const int w = m_sliderRect.width();
    for (int i = 0; i < m_sliderCount; ++i)
    {
        const int x = m_start.x() + i * (m_interval + w);
        const QRect knob(QPoint(x, m_start.y()), QPoint(x + w - 1, m_start.y() + m_sliderRect.height() - 1));
        // The gap before this knob is measured from m_knobs.last(), still the knob before it, so
        // it must be built before the append below.
        const QRect gap = i == 0 ? QRect(QPoint(0, knob.top()), QPoint(m_start.x() - 1, knob.bottom()))
                                 : QRect(QPoint(m_knobs.last().right() + 1, knob.top()),
                                         QPoint(m_knobs.last().right() + m_interval, knob.bottom()));
        m_knobs.append(knob);
        m_domains.append(QRect(QPoint(knob.left() - m_start.x(), knob.top()),
                               QPoint(knob.right() + m_start.x(), knob.bottom())));
        m_values.append(0);
        // Gap and knob alternate, which puts slider s at strip position 2s + 1; with the closing
        // gap n sliders make 2n + 1 entries.
        m_strip.append(gap);
        m_strip.append(knob);
    }
    if (!m_knobs.isEmpty())
        m_strip.append(QRect(QPoint(m_knobs.last().right() + 1, m_knobs.last().top()),
                             QPoint(m_knobs.last().right() + m_start.x(), m_knobs.last().bottom())));
    // The values as the parameters hold them.
    if (m_memAPI && isConnected())
        valueChange(false);
}

int CPluralSliders::getNumber(QPoint point) const
{
    if (m_strip.isEmpty())
        return 0;
    // Positions left of the strip count as the first entry and those right of it as the last, so a
    // drag may leave the widget.
    if (point.x() < 0)
        return 0;
    for (int i = 0; i < m_strip.size(); ++i)
        if (point.x() >= m_strip.at(i).left() && point.x() <= m_strip.at(i).right() + 1)
            return i;
    return static_cast<int>(m_strip.size()) - 1;
}

bool CPluralSliders::isSliderReact(QPoint a, QPoint b, const int thresholds[3]) const
{
    const int pa = getNumber(a);
    const int pb = getNumber(b);
    const int distance = std::abs(pa - pb);
    const bool knobA = isPositionSlider(pa);
    const bool knobB = isPositionSlider(pb);
    // During a drag from knob 1 to knob 5 the distance 4 reaches the limit, as the knob at 3 was
    // skipped; from knob 1 to 3 it is 2 and no knob lies between.
    const int threshold = !knobA && !knobB ? thresholds[0] : knobA && knobB ? thresholds[1] : thresholds[2];
    return distance >= threshold;
}

void CPluralSliders::arrangesOnLine(QPoint a, QPoint b)
{
    // A vertical line has no slope, and the division below would be by 0.
    if (a.x() == b.x())
        return;
    const int from = std::min(getNumber(a), getNumber(b));
    const int to = std::max(getNumber(a), getNumber(b));
    for (int k = from; k <= to; ++k)
    {
        if (!isPositionSlider(k))
            continue;
        // Strip position 5 is slider 2. The strip still has the knobs that a smaller step count
        // hides, and those are passed over.
        const int s = (k - 1) / 2;
        if (s >= m_sliderCount || s >= m_knobs.size() || s >= m_values.size())
            continue;
        const QRect& knob = m_knobs.at(s);
        const int x = (knob.left() + 1 + knob.right()) / 2;
        // The line's height at the knob's middle, multiplied before dividing to keep the
        // precision: from (10, 20) to (50, 100) at x = 30 it is 20 * 80 / 40 + 20 = 60. An end
        // knob whose middle lies outside the line takes the line's extension.
        const int y = (x - a.x()) * (b.y() - a.y()) / (b.x() - a.x()) + a.y();
        m_values[s] = valueFromMouse(y);
    }
    setValue();
}

void CPluralSliders::moveSlider(QPoint point)
{
    bool found = false;
    for (int i = 0; i < m_domains.size(); ++i)
    {
        const QRect& domain = m_domains.at(i);
        if (point.x() >= domain.left() && point.x() <= domain.right() + 1)
        {
            m_values[i] = valueFromMouse(point.y());
            m_infoPoint = point;
            showInformation();
            found = true;
            break;
        }
    }
    if (!found)
        hideInformation();
    setValue();
}

void CPluralSliders::infoState(QPoint point)
{
    for (const QRect& domain : std::as_const(m_domains))
    {
        if (point.x() >= domain.left() && point.x() <= domain.right() + 1)
        {
            m_infoPoint = point;
            showInformation();
            return;
        }
    }
    hideInformation();
}

int CPluralSliders::knobAt(QPoint point) const
{
    // Unlike the domain tests this needs the point inside the knob's rectangle, y included; keys
    // and wheel go by it.
    for (int i = 0; i < m_knobs.size(); ++i)
        if (m_knobs.at(i).contains(point))
            return i;
    return -1;
}

// Painting
// ---------------------------------------------------------------------------------------------------------

void CPluralSliders::redraw()
{
    updateErasePixmap();
    update();
}

void CPluralSliders::drawAuxiliaryLines(QPainter& painter, int shown)
{
    const int startX = m_start.x();
    for (int i = 0; i < shown; ++i)
    {
        const bool last = i == shown - 1;
        const int next = last ? 0 : i + 1;
        const int y = drawLinePositionFromValue(m_values.at(i));
        const int yNext = drawLinePositionFromValue(m_values.at(next));
        const int from = m_knobs.at(i).right() + 2;
        bool step = true;
        // y grows downward, so y < yNext is a falling value: kUp steps on a fall and slants on a
        // rise, kDown does the opposite, and the remaining setting slants both ways.
        switch (m_slope)
        {
        case kOff:
            step = true;
            break;
        case kUp:
            step = y < yNext;
            break;
        case kDown:
            step = yNext < y;
            break;
        default:
            step = false;
            break;
        }
        if (!last)
        {
            painter.setPen(m_lineColor);
            const int to = m_knobs.at(next).left() - 1;
            if (step)
            {
                painter.drawLine(from, y, to, y);
                painter.drawLine(to, y, to, yNext);
            }
            else
                painter.drawLine(from, y, to, yNext);
            continue;
        }
        // The wrap from the last slider round to the first.
        painter.setPen(m_firstAuxLineColor);
        const int firstLeft = m_knobs.at(0).left() - 1;
        if (step)
        {
            painter.drawLine(from, y, from + startX, y);
            painter.drawLine(0, y, firstLeft, y);
            painter.drawLine(firstLeft, y, firstLeft, yNext);
        }
        else
        {
            // The line leaves past the last knob and comes in again at x = 0, both at the mean
            // height: from 20 to 60 that is 40.
            const int middle = (y + yNext) / 2;
            painter.drawLine(from, y, from + startX, middle);
            painter.drawLine(0, middle, firstLeft, yNext);
        }
    }
}

void CPluralSliders::repaintScreenPrimitive(QPainter& painter)
{
    if (m_sliderRect.width() <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int shown = std::min(shownCount(), static_cast<int>(m_values.size()));
    if (!m_backImage.isNull() && !m_knobs.isEmpty())
    {
        // Only the background of the sliders in use is copied: knobs 12 wide, a start of 2 and 8
        // sliders take 128 pixels.
        const int part = (m_knobs.at(0).width() + 2 * m_start.x()) * m_sliderCount;
        painter.drawPixmap(QPoint(0, 0), m_backImage, QRect(0, 0, part, m_backImage.height()));
    }
    // The order is the stacking: background, auxiliary lines, knobs, and the Shift line on top.
    if (m_drawAuxiliary)
        drawAuxiliaryLines(painter, shown);
    if (!m_knobImage.isNull())
        for (int i = 0; i < shown; ++i)
            painter.drawPixmap(m_knobs.at(i).left(), knobImageTop(m_values.at(i)), m_knobImage);
    if (m_lineMode && m_pressed && m_lineStart != QPoint(-1, -1) && m_lineEnd != QPoint(-1, -1))
    {
        painter.setPen(lineModeColor);
        painter.drawLine(m_lineStart, m_lineEnd);
    }
}

void CPluralSliders::paintEvent(QPaintEvent*) {}

// Mouse, keys and wheel
// -------------------------------------------------------------------------------------------------

void CPluralSliders::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = plural_sliders::corrected(event->position());
    // Remembered for keyPressEvent(), which moves the slider whose knob holds this point.
    m_current = p;
    m_lineStart = p;
    m_pressed = true;
    // An exact match: Shift together with another modifier starts a plain drag. A Shift press
    // alone changes no value.
    if (event->modifiers() == Qt::ShiftModifier)
    {
        m_lineMode = true;
        redraw();
        return;
    }
    m_lineMode = false;
    m_lastDrag = p;
    moveSlider(p);
    redraw();
}

void CPluralSliders::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = plural_sliders::corrected(event->position());
    if (!m_pressed)
    {
        infoState(p);
        return;
    }
    m_current = p;
    if (event->modifiers() == Qt::ShiftModifier || m_lineMode)
    {
        m_lineMode = true;
        // (-1, -1) marks a line without an end, so the first Shift move sets the start as well. A
        // plain drag can thus turn into a line that begins at that move.
        if (m_lineEnd == QPoint(-1, -1))
            m_lineStart = p;
        m_lineEnd = p;
        infoState(p);
        redraw();
        return;
    }
    if (isSliderReact(m_lastDrag, p, plural_sliders::kDragThresholds))
        arrangesOnLine(m_lastDrag, p);
    else
        moveSlider(p);
    m_lastDrag = p;
    redraw();
}

void CPluralSliders::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint p = plural_sliders::corrected(event->position());
    // The line sets the values only now, and it must do so before m_lineStart is reset. A line too
    // short to take in two knobs changes nothing.
    if (m_lineMode && isSliderReact(m_lineStart, p, plural_sliders::kLineThresholds))
        arrangesOnLine(m_lineStart, p);
    m_pressed = false;
    m_lineStart = QPoint(-1, -1);
    m_lineEnd = QPoint(-1, -1);
    redraw();
}

void CPluralSliders::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
    {
        // Letting go of Shift before the mouse button drops the line without writing a value.
        m_lineMode = false;
        m_lineStart = QPoint(-1, -1);
        m_lineEnd = QPoint(-1, -1);
        redraw();
    }
    QWidget::keyReleaseEvent(event);
}

void CPluralSliders::keyPressEvent(QKeyEvent* event)
{
    const int slider = knobAt(m_current);
    if (slider < 0 || slider >= m_values.size())
    {
        QWidget::keyPressEvent(event);
        return;
    }
    int& value = m_values[slider];
    const int before = value;
    switch (event->key())
    {
    case Qt::Key_Home:
        value = minValue();
        setValue();
        redraw();
        return;
    case Qt::Key_End:
        value = maxValue();
        setValue();
        redraw();
        return;
    case Qt::Key_Up:
    case Qt::Key_Right:
        value = bound(value + lineStep());
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        value = bound(value - lineStep());
        break;
    case Qt::Key_PageUp:
        value = bound(value + pageStep());
        break;
    case Qt::Key_PageDown:
        value = bound(value - pageStep());
        break;
    default:
        event->ignore();
        return;
    }
    if (value != before)
    {
        setValue();
        redraw();
    }
}

void CPluralSliders::wheelEvent(QWheelEvent* event)
{
    const QPoint p = plural_sliders::corrected(event->position());
    const int slider = knobAt(p);
    if (slider >= 0 && slider < m_values.size())
    {
        const int before = m_values.at(slider);
        // Qt reports 120 for one notch of a common wheel: 240 moves by 2, and a turn below 120 is
        // cut to 0 and moves nothing.
        m_values[slider] = bound(before + event->angleDelta().y() / 120);
        if (m_values.at(slider) != before)
        {
            setValue();
            redraw();
        }
        m_current = p;
    }
    // QWidget's handler ignores the event, so the turn also goes on to the parent widget.
    QWidget::wheelEvent(event);
}

void CPluralSliders::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hideInformation();
}

// Patterns
// ----------------------------------------------------------------------------------------------------------

int CPluralSliders::parameterMinimum(int slider) const
{
    // An index past the notifiers, or a notifier that is not ready, falls back on the widget's own
    // range.
    CSimpleNotifier* notifier = slider < m_notifiers.size() ? m_notifiers.at(slider).data() : nullptr;
    if (!m_memAPI || !plural_sliders::ready(notifier))
        return minValue();
    return m_memAPI->MAPI_getIndParamMin(notifier->element, notifier->param, notifier->channel, nullptr);
}

int CPluralSliders::parameterMaximum(int slider) const
{
    CSimpleNotifier* notifier = slider < m_notifiers.size() ? m_notifiers.at(slider).data() : nullptr;
    if (!m_memAPI || !plural_sliders::ready(notifier))
        return maxValue();
    return m_memAPI->MAPI_getIndParamMax(notifier->element, notifier->param, notifier->channel, nullptr);
}

template <class Pick> void CPluralSliders::applyPattern(Pick pick)
{
    if (!m_memAPI)
        return;
    // Has to precede the writes, while the parameters still hold the old values.
    if (!disabledUI() && isUndoEnable())
        m_memAPI->MAPI_save4undo(this);
    for (int i = 0; i < m_values.size(); ++i)
        m_values[i] = pick(i);
    redraw();
    setValue();
}

void CPluralSliders::sliderRandom()
{
    if (!m_memAPI)
        return;
    if (!disabledUI() && isUndoEnable())
        m_memAPI->MAPI_save4undo(this);
    constexpr double kRange = 2147483648.0; // 2^31
    for (int i = 0; i < m_values.size(); ++i)
    {
        const int low = parameterMinimum(i);
        const int high = parameterMaximum(i);
        // The + 1 brings the upper limit in: for 0 to 127 a fraction of 0.5 gives 64 and one just
        // below 1 gives 127.
        m_values[i] = low + static_cast<int>(std::floor((high - low + 1) * (std::rand() / kRange)));
    }
    const int slope = static_cast<int>(std::floor(4.0 * (std::rand() / kRange)));
    m_slope = static_cast<SLIDERSLOPE>(std::clamp(slope, 0, 3));
    emit slopeChanged(m_slope);
    redraw();
    setValue();
}

void CPluralSliders::sliderAll63()
{
    // Each slider goes to the maximum of its own parameter, whatever that number is.
    applyPattern([this](int i) { return parameterMaximum(i); });
}

void CPluralSliders::sliderAllMinus64()
{
    applyPattern([this](int i) { return parameterMinimum(i); });
}

void CPluralSliders::sliderDefault()
{
    applyPattern([](int) { return 64; });
}

void CPluralSliders::sliderSawup()
{
    const QList<int> row = sawUpTemplate(m_sliderCount);
    // The row may be captured by reference because applyPattern() calls the lambda before it
    // returns. Sliders past the sixteenth stay at the top value.
    applyPattern([&row](int i) { return i < row.size() ? row.at(i) : 127; });
}

void CPluralSliders::sliderSawdown()
{
    const QList<int> row = sawDownTemplate(m_sliderCount);
    applyPattern([&row](int i) { return i < row.size() ? row.at(i) : 0; });
}

void CPluralSliders::sliderEvenstep()
{
    // The index counts from 0, so the first slider gets the maximum; sliderOddstep() starts with
    // the minimum.
    applyPattern([this](int i) { return i % 2 == 0 ? parameterMaximum(i) : parameterMinimum(i); });
}

void CPluralSliders::sliderOddstep()
{
    applyPattern([this](int i) { return i % 2 == 0 ? parameterMinimum(i) : parameterMaximum(i); });
}

void CPluralSliders::sliderStepChange(int index)
{
    // Only the count changes; hidden sliders keep their values, and setValue() goes on writing
    // them.
    m_sliderCount = getSliderCount(index);
    emit stepChanged(index);
    redraw();
}

void CPluralSliders::sliderSlopeChange(int slope)
{
    // A slope outside 0 to 2 means kUpandDown, while the signal carries the number as it was
    // given.
    m_slope = slope >= 0 && slope <= 2 ? static_cast<SLIDERSLOPE>(slope) : kUpandDown;
    emit slopeChanged(slope);
    redraw();
}
