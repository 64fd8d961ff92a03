#pragma once

#include "widgets/widgets_export.h"

// An integer value kept inside a range, with a line step and a page step: the value side of the sliders and
// faders, mixed into their widget class as a second base. The value never leaves minValue .. maxValue; the
// previous value is the one before the last change (and may lie outside a range set since). A subclass hears
// of changes through three hooks, called after the change: valueChange, rangeChange (before a value change
// the new range forces) and stepChange. Positions in pixels map onto the range as Qt's styles map a slider's.
//
// Not thread-safe: the owning widget's thread only.
class WIDGETS_EXPORT RangeControl
{
public:
    // Range 0 .. 99, line step 1, page step 10, value 0.
    RangeControl();
    // A maxValue below minValue is taken as minValue; negative steps count as positive.
    RangeControl(int minValue, int maxValue, int lineStep, int pageStep, int value);
    virtual ~RangeControl();

    int value() const { return m_value; }
    // Sets the bounded value; valueChange when it changed.
    void setValue(int value);
    // Sets the bounded value without calling valueChange; the previous value becomes the old one.
    void directSetValue(int value);
    int prevValue() const { return m_previous; }

    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    // A maxValue below minValue is taken as minValue. rangeChange when the range changed, then valueChange
    // when the value had to move into it.
    void setRange(int minValue, int maxValue);
    // The range with this minimum; the maximum rises to it when lower.
    void setMinValue(int minValue);
    // The range with this maximum; the minimum falls to it when higher.
    void setMaxValue(int maxValue);

    int lineStep() const { return m_lineStep; }
    int pageStep() const { return m_pageStep; }
    // Negative steps count as positive; stepChange when either changed.
    void setSteps(int lineStep, int pageStep);

    void addLine();
    void subtractLine();
    void addPage();
    void subtractPage();

    // The value clamped to the range.
    int bound(int value) const;

    // The pixel position 0 .. span of a value (nearest pixel), and the value of a position: QStyle's slider
    // mapping over minValue .. maxValue.
    int positionFromValue(int value, int span) const;
    int valueFromPosition(int position, int span) const;

protected:
    virtual void valueChange();
    virtual void rangeChange();
    virtual void stepChange();

private:
    int m_min = 0;
    int m_max = 99;
    int m_lineStep = 1;
    int m_pageStep = 10;
    int m_value = 0;
    int m_previous = 0;
};
