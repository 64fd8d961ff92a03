/*
 * Keeps an integer inside a range and moves it by line and page steps; CSlider inherits it as its
 * value model. Values pass through bound() before they are stored, and the step methods all end in
 * setValue(). Subclasses hear of changes through valueChange(), rangeChange() and stepChange(),
 * which do nothing here. setRange() calls rangeChange() before it corrects the value, so the two
 * hooks see different states.
 */
#include "widgets/RangeControl.h"

#include <QStyle>

#include <cstdlib>
#include <limits>

namespace range_control
{

// value + step without overflowing past the int range; bound() then clamps it.
int steppedValue(int value, long long step)
{
    const long long result = static_cast<long long>(value) + step;
    if (result > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (result < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(result);
}

} // namespace range_control
using range_control::steppedValue;

RangeControl::RangeControl() = default;

// A reversed range collapses onto minValue: 10 and 5 give 10..10. The limits are set before
// bound() reads them, and no hook runs during construction.
RangeControl::RangeControl(int minValue, int maxValue, int lineStep, int pageStep, int value)
    : m_min(minValue), m_max(maxValue < minValue ? minValue : maxValue), m_lineStep(std::abs(lineStep)),
      m_pageStep(std::abs(pageStep))
{
    m_value = bound(value);
    m_previous = m_value;
}

RangeControl::~RangeControl() = default;

void RangeControl::setValue(int value)
{
    directSetValue(value);
    // A step that bounding cancels, such as addLine() at m_max, leaves both values equal and
    // raises no valueChange().
    if (m_previous != m_value)
        valueChange();
}

void RangeControl::directSetValue(int value)
{
    m_previous = m_value;
    m_value = bound(value);
}

void RangeControl::setRange(int minValue, int maxValue)
{
    if (maxValue < minValue)
        maxValue = minValue;
    if (minValue == m_min && maxValue == m_max)
        return;
    m_min = minValue;
    m_max = maxValue;
    const int bounded = bound(m_value);
    // Cutting 0..100 to 0..50 at value 80 lets rangeChange() still see 80; valueChange() then
    // follows with 50.
    rangeChange();
    if (bounded != m_value)
    {
        m_previous = m_value;
        m_value = bounded;
        valueChange();
    }
}

void RangeControl::setMinValue(int minValue)
{
    // A minimum above the maximum pulls the maximum along: 0..10 with minimum 20 becomes 20..20.
    setRange(minValue, m_max < minValue ? minValue : m_max);
}

void RangeControl::setMaxValue(int maxValue)
{
    setRange(m_min > maxValue ? maxValue : m_min, maxValue);
}

void RangeControl::setSteps(int lineStep, int pageStep)
{
    lineStep = std::abs(lineStep);
    pageStep = std::abs(pageStep);
    if (lineStep == m_lineStep && pageStep == m_pageStep)
        return;
    m_lineStep = lineStep;
    m_pageStep = pageStep;
    stepChange();
}

void RangeControl::addLine()
{
    setValue(steppedValue(m_value, m_lineStep));
}

void RangeControl::subtractLine()
{
    setValue(steppedValue(m_value, -static_cast<long long>(m_lineStep)));
}

void RangeControl::addPage()
{
    setValue(steppedValue(m_value, m_pageStep));
}

void RangeControl::subtractPage()
{
    setValue(steppedValue(m_value, -static_cast<long long>(m_pageStep)));
}

int RangeControl::bound(int value) const
{
    if (value < m_min)
        return m_min;
    if (value > m_max)
        return m_max;
    return value;
}

int RangeControl::positionFromValue(int value, int span) const
{
    return QStyle::sliderPositionFromValue(m_min, m_max, value, span);
}

int RangeControl::valueFromPosition(int position, int span) const
{
    return QStyle::sliderValueFromPosition(m_min, m_max, position, span);
}

void RangeControl::valueChange() {}

void RangeControl::rangeChange() {}

void RangeControl::stepChange() {}
