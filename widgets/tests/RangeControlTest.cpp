/*
 * Checks how RangeControl bounds its value, orders its change hooks and maps values to pixels,
 * with no widget involved. A subclass logs each hook together with the state visible at that
 * moment, and a table of operations compares the final value, the previous value and the exact
 * log. Separate tests cover construction, the limits of int and the mapping in both directions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "widgets/RangeControl.h"

namespace range_test
{

// Records the hooks in the order they are called, with the value and range each one sees.
class RecordingRange : public RangeControl
{
public:
    using RangeControl::RangeControl;
    // Empty when a test starts: a virtual call made inside the base constructor would not reach
    // this class, so bounding the initial value leaves no entry.
    std::vector<std::string> calls;

protected:
    // Runs after the change, so value() is already the new one and prevValue() the one it
    // replaced.
    void valueChange() override
    {
        calls.push_back("value " + std::to_string(prevValue()) + "->" + std::to_string(value()));
    }
    // Runs before the value is brought into the new range. Going from 0 .. 99 at 50 to 0 .. 20
    // logs "range 0..20 at 50" first and "value 50->20" after it, so an override may see a value
    // outside the limits.
    void rangeChange() override
    {
        calls.push_back("range " + std::to_string(minValue()) + ".." + std::to_string(maxValue()) + " at " +
                        std::to_string(value()));
    }
    void stepChange() override
    {
        calls.push_back("steps " + std::to_string(lineStep()) + "/" + std::to_string(pageStep()));
    }
};

TEST(RangeControl, StartsAtZeroToNinetyNineWithStepsOneAndTen)
{
    RangeControl range;
    EXPECT_EQ(range.minValue(), 0);
    EXPECT_EQ(range.maxValue(), 99);
    EXPECT_EQ(range.lineStep(), 1);
    EXPECT_EQ(range.pageStep(), 10);
    EXPECT_EQ(range.value(), 0);
    EXPECT_EQ(range.prevValue(), 0);
}

TEST(RangeControl, TheFullConstructorBoundsItsValueAndTakesStepsAsPositive)
{
    RangeControl range(-10, 10, -2, -5, 50);
    // 50 is bounded to the maximum 10, and the negative steps -2 and -5 lose their sign.
    EXPECT_EQ(range.value(), 10);
    EXPECT_EQ(range.lineStep(), 2);
    EXPECT_EQ(range.pageStep(), 5);
    // A maximum of 5 below the minimum of 10 is raised to 10. That leaves a single possible value,
    // so 0 becomes 10 as well.
    RangeControl inverted(10, 5, 1, 1, 0);
    EXPECT_EQ(inverted.maxValue(), 10);
    EXPECT_EQ(inverted.value(), 10);
}

struct Operation
{
    const char* name;
    // Takes the base type; the hooks still reach the recording subclass because they are virtual.
    std::function<void(RangeControl&)> apply;
    int value;
    int previous;
    // The full log in order. An empty list means that no hook may run, not that the log goes
    // unchecked.
    std::vector<std::string> calls;
};

class RangeOperations : public testing::TestWithParam<Operation>
{
};

// From range 0 .. 99 at the value 50, steps 1 and 10.
TEST_P(RangeOperations, ChangeTheValueWithinTheRangeAndCallTheHooks)
{
    const Operation& row = GetParam();
    // Built anew for each case, so no case depends on what another one did.
    RecordingRange range(0, 99, 1, 10, 50);
    row.apply(range);
    EXPECT_EQ(range.value(), row.value);
    EXPECT_EQ(range.prevValue(), row.previous);
    EXPECT_EQ(range.calls, row.calls);
}

// An operation that changes nothing calls no hook and keeps the previous value at 50. When the
// limits cross, the one being set wins: setMinValue(120) lifts the maximum to 120, setMaxValue(-5)
// pulls the minimum down to -5, and setRange(30, 10) keeps the minimum. directSetValue updates
// value and previous value but stays silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeOperations,
    testing::Values(
        Operation{"SetValue", [](RangeControl& r) { r.setValue(70); }, 70, 50, {"value 50->70"}},
        Operation{
            "SetValueAboveTheRange", [](RangeControl& r) { r.setValue(500); }, 99, 50, {"value 50->99"}},
        Operation{"SetValueBelowTheRange", [](RangeControl& r) { r.setValue(-3); }, 0, 50, {"value 50->0"}},
        Operation{"SetTheSameValue", [](RangeControl& r) { r.setValue(50); }, 50, 50, {}},
        Operation{"DirectSetValueCallsNoHook", [](RangeControl& r) { r.directSetValue(60); }, 60, 50, {}},
        Operation{"AddLine", [](RangeControl& r) { r.addLine(); }, 51, 50, {"value 50->51"}},
        Operation{"SubtractPage", [](RangeControl& r) { r.subtractPage(); }, 40, 50, {"value 50->40"}},
        Operation{"AddPageStopsAtTheMaximum",
                  [](RangeControl& r)
                  {
                      // The first step moves the previous value away from 50. addPage would then
                      // give 105, is held at 99, and leaves 95 as the previous value.
                      r.setValue(95);
                      r.addPage();
                  },
                  99,
                  95,
                  {"value 50->95", "value 95->99"}},
        Operation{"ARangeAroundTheValue",
                  [](RangeControl& r) { r.setRange(10, 60); },
                  50,
                  50,
                  {"range 10..60 at 50"}},
        Operation{"ARangeBelowTheValue",
                  [](RangeControl& r) { r.setRange(0, 20); },
                  20,
                  50,
                  {"range 0..20 at 50", "value 50->20"}},
        Operation{"TheSameRange", [](RangeControl& r) { r.setRange(0, 99); }, 50, 50, {}},
        Operation{"AnInvertedRangeHasOneValue",
                  [](RangeControl& r) { r.setRange(30, 10); },
                  30,
                  50,
                  {"range 30..30 at 50", "value 50->30"}},
        Operation{"AMinimumAboveTheMaximumRaisesIt",
                  [](RangeControl& r) { r.setMinValue(120); },
                  120,
                  50,
                  {"range 120..120 at 50", "value 50->120"}},
        Operation{"AMaximumBelowTheMinimumLowersIt",
                  [](RangeControl& r) { r.setMaxValue(-5); },
                  -5,
                  50,
                  {"range -5..-5 at 50", "value 50->-5"}},
        Operation{"NewSteps", [](RangeControl& r) { r.setSteps(2, -20); }, 50, 50, {"steps 2/20"}},
        Operation{"TheSameSteps", [](RangeControl& r) { r.setSteps(1, 10); }, 50, 50, {}}),
    [](const testing::TestParamInfo<Operation>& info) { return info.param.name; });

TEST(RangeControl, ThePreviousValueMayLieOutsideALaterRange)
{
    RangeControl range(0, 99, 1, 10, 0);
    range.setValue(80);
    range.setValue(90);
    // Only the current value is bounded, from 90 to 10. The previous value stays 90, so code that
    // reads prevValue() must not assume that it lies within the limits.
    range.setRange(0, 10);
    EXPECT_EQ(range.value(), 10);
    EXPECT_EQ(range.prevValue(), 90);
}

TEST(RangeControl, StepsDoNotOverflowAtTheEndsOfInt)
{
    // The lowest int is written as a difference because 2147483648 does not fit an int before the
    // minus sign is applied. Adding 10 to 2147483640 would pass the largest int by 3, so the step
    // has to be limited without forming that sum.
    RangeControl range(-2147483647 - 1, 2147483647, 10, 10, 2147483640);
    range.addPage();
    EXPECT_EQ(range.value(), 2147483647);
    range.setValue(-2147483647 - 1);
    range.subtractLine();
    EXPECT_EQ(range.value(), -2147483647 - 1);
}

struct PositionCase
{
    int minimum;
    int maximum;
    int value;
    // Length of the track in pixels. Positions run from 0 to the span inclusive, so the maximum
    // maps to the span itself.
    int span;
    int position;
};

class RangePositions : public testing::TestWithParam<PositionCase>
{
};

TEST_P(RangePositions, MapValuesToPixelsAndBack)
{
    const PositionCase& row = GetParam();
    // The range stays at its minimum, so the result must come from the argument and not from the
    // current value. For 50 in 0 .. 100 over 200 pixels that is 50 * 200 / 100 = 100, and 100 maps
    // back to 50.
    RangeControl range(row.minimum, row.maximum, 1, 10, row.minimum);
    EXPECT_EQ(range.positionFromValue(row.value, row.span), row.position);
    EXPECT_EQ(range.valueFromPosition(row.position, row.span), row.value);
}

// 0 .. 100 over 200 pixels: two pixels per step; -64 .. 63 over 127 pixels: one pixel per step.
INSTANTIATE_TEST_SUITE_P(Cases, RangePositions,
                         testing::Values(PositionCase{0, 100, 0, 200, 0}, PositionCase{0, 100, 50, 200, 100},
                                         PositionCase{0, 100, 100, 200, 200},
                                         PositionCase{-64, 63, -64, 127, 0},
                                         PositionCase{-64, 63, 0, 127, 64},
                                         PositionCase{-64, 63, 63, 127, 127}));

} // namespace range_test
