/*
 * Checks a rotary control from the geometry of the mouse angle to the picture on the canvas.
 * Angles are counted from straight down and are converted to degrees from a base in the dead zone,
 * so that a range crossing zero still grows steadily from minimum to maximum. The mouse tests
 * press and drag at points of known angle and compare the broadcast value and the accumulators
 * that hold unused movement. The drawing tests set a value and read the chosen frame or the
 * pointer line from a recorded log, which ties the drawn angle to the one the mouse would give.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "effectframework/JDial.h"

namespace dial_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

// A point relative to the origin and its whole degree. Screen y grows downwards, so {0, 10} lies
// below the origin.
struct DegreeRow
{
    const char* name;
    JPoint point;
    long degree;
};

class VectorDegree : public testing::TestWithParam<DegreeRow>
{
};

TEST_P(VectorDegree, ZeroPointsDownAndDegreesGrowClockwise)
{
    JVectorToDegree v;
    v.SetOrigin(JPoint{0, 0});
    EXPECT_EQ(v.GetDegree(GetParam().point), GetParam().degree);
}

INSTANTIATE_TEST_SUITE_P(Points, VectorDegree,
                         testing::Values(DegreeRow{"Down", {0, 10}, 0}, DegreeRow{"Left", {-10, 0}, 90},
                                         DegreeRow{"Up", {0, -10}, 180}, DegreeRow{"Right", {10, 0}, 270},
                                         DegreeRow{"JustLeftOfDown", {-3, 8}, 20}),
                         [](const testing::TestParamInfo<DegreeRow>& info) { return info.param.name; });

// A range as the user sets it, with direction 4 for clockwise and 8 for counter-clockwise,
// followed by the base and the two ends counted from that base.
struct RangeRow
{
    const char* name;
    long min;
    long max;
    long direction;
    long base;
    long convertedMin;
    long convertedMax;
};

class DegreeRange : public testing::TestWithParam<RangeRow>
{
};

// Counting starts in the middle of the dead zone, so the converted minimum is below the converted
// maximum in every row. For 300 .. 60 clockwise the dead zone runs from 60 to 300 with its middle
// at 180; the ends become 300 - 180 = 120 and 60 - 180 = -120, which wraps to 240.
TEST_P(DegreeRange, BaseDegreeLiesInTheMiddleOfTheDeadZone)
{
    const RangeRow& row = GetParam();
    JVectorToDegree v;
    v.SetMinMaxDegree(row.min, row.max);
    v.SetDirection(row.direction);
    EXPECT_EQ(v.GetBaseDegree(), row.base);
    EXPECT_EQ(v.GetMinDegree_Convert(), row.convertedMin);
    EXPECT_EQ(v.GetMaxDegree_Convert(), row.convertedMax);
    // Restoring and converting must cancel out at both ends and at a further degree, 200. The L
    // suffix gives the list a single type; a mix of int and long would not compile.
    for (long c : {row.convertedMin, row.convertedMax, 200L})
        EXPECT_EQ(v.ConvertDegree(v.RestoreDegree(c)), c);
}

// The direction decides which arc is meant. From 30 to 330 clockwise covers 300 degrees, but
// counter-clockwise it is the short way through zero, 60 degrees, with the base at 180 and the
// ends at 150 and 210.
INSTANTIATE_TEST_SUITE_P(Ranges, DegreeRange,
                         testing::Values(RangeRow{"DefaultClockwise", 30, 330, 4, 0, 30, 330},
                                         RangeRow{"ClockwiseAcrossZero", 300, 60, 4, 180, 120, 240},
                                         RangeRow{"CounterClockwise", 330, 30, 8, 0, 30, 330},
                                         RangeRow{"CounterClockwiseShortWay", 30, 330, 8, 180, 150, 210}),
                         [](const testing::TestParamInfo<RangeRow>& info) { return info.param.name; });

TEST(VectorToDegree, ConvertsDegreesFromTheBaseInTheDirectionOfGrowth)
{
    JVectorToDegree wrap;
    wrap.SetMinMaxDegree(300, 60);
    EXPECT_EQ(wrap.ConvertDegree(0), 180) << "straight down is the middle of a range across zero";
    JVectorToDegree ccw;
    // Counter-clockwise from 330 to 30 has its base at 0, so 300 degrees converts to 0 - 300 + 360
    // = 60, and restoring 60 gives 300 again.
    ccw.SetMinMaxDegree(330, 30);
    ccw.SetDirection(8);
    EXPECT_EQ(ccw.ConvertDegree(300), 60);
    EXPECT_EQ(ccw.RestoreDegree(60), 300);
    EXPECT_EQ(JVectorToDegree::ConvertRange_0_P360(-30), 330);
    EXPECT_EQ(JVectorToDegree::ConvertRange_0_P360(725), 5);
    EXPECT_EQ(JVectorToDegree::ConvertRange_M180_P180(190), -170);
    // The signed range includes -180 but not 180, so a half turn has exactly one form and comes
    // out negative.
    EXPECT_EQ(JVectorToDegree::ConvertRange_M180_P180(180), -180);
    EXPECT_EQ(JVectorToDegree::ConvertRange_M180_P180(-181), 179);
}

// A dial that shows its accumulators.
class ProbeDial : public JDial
{
public:
    using JDial::JDial;
    // Degrees turned but not yet turned into a value. It goes negative when the mouse is short of
    // the range.
    long Degrees() const { return degreeAccumulator; }
    long Pixels() const { return pixelAccumulator; }
};

// A default dial on a 200 x 200 frame at (0, 0): origin (100, 100), range 30 .. 330 clockwise. Points at the
// degrees the tests use, seen from the origin.
class Dial : public testing::Test
{
protected:
    // Each name gives the whole degree after truncation. kAt2 is 1 left and 20 down, atan(1 / 20)
    // = 2.86 degrees; kAt359 is 1 right and 58 down, just under a full turn. Moving the dial's
    // origin would make all of these names wrong.
    static constexpr JPoint kDown{100, 150};
    static constexpr JPoint kLeft{50, 100};
    static constexpr JPoint kUp{100, 50};
    static constexpr JPoint kAt2{99, 120};
    static constexpr JPoint kAt20{97, 108};
    static constexpr JPoint kAt40{94, 107};
    static constexpr JPoint kAt359{101, 158};

    // Derived fixtures that override this must call it, or their broadcasts go unrecorded.
    void SetUp() override { dial.AddListener(&listener); }

    std::vector<float> Sent() const
    {
        std::vector<float> values;
        for (const auto& [tag, value] : listener.got)
            values.push_back(value);
        return values;
    }

    // Declared before the dial, which is given a pointer to it, so it is destroyed after the dial.
    struct Broadcasts : JListener
    {
        std::vector<std::pair<long, float>> got;
        void ListenToValueChanged(long index, float value) override { got.emplace_back(index, value); }
    } listener;
    ProbeDial dial{nullptr, JRect{0, 0, 200, 200}, 3};
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
};

// A point to press, the value it should broadcast, and the degrees by which it missed the range.
struct PressRow
{
    const char* name;
    JPoint point;
    float value;
    long accumulator;
};

class CircularPress : public Dial, public testing::WithParamInterface<PressRow>
{
};

// The value is the angle past the minimum over the span of 300 degrees: left is (90 - 30) / 300 =
// 0.2 and up is (180 - 30) / 300 = 0.5. Straight down lies 30 degrees short, so the value is held
// at 0 and the accumulator keeps -30.
TEST_P(CircularPress, BroadcastsTheMousesAngleAndKeepsTheOvershoot)
{
    const PressRow& row = GetParam();
    EXPECT_TRUE(dial.MouseDown(&event, row.point, kKVP_ButtonPrimary, 0, 0));
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_EQ(listener.got[0].first, 3);
    EXPECT_FLOAT_EQ(listener.got[0].second, row.value);
    EXPECT_EQ(dial.Degrees(), row.accumulator);
}

INSTANTIATE_TEST_SUITE_P(Angles, CircularPress,
                         testing::Values(PressRow{"LeftIsOneFifth", {50, 100}, 0.2f, 0},
                                         PressRow{"UpIsHalf", {100, 50}, 0.5f, 0},
                                         PressRow{"DownIsZeroThirtyDegreesShort", {100, 150}, 0.0f, -30}),
                         [](const testing::TestParamInfo<PressRow>& info) { return info.param.name; });

// The press leaves -30 in the accumulator. Turning to 20 degrees brings it to -10, still outside,
// and turning on to 40 brings it to +10, which becomes 10 / 300. Without the accumulator the value
// would start moving before the pointer is back under the mouse.
TEST_F(Dial, AfterAPressBelowTheRangeTheValueWaitsUntilTheMouseIsBack)
{
    dial.MouseDown(&event, kDown, kKVP_ButtonPrimary, 0, 0);
    listener.got.clear();
    EXPECT_TRUE(dial.MouseDragged(&event, kAt20, kKVP_ButtonPrimary, 0, 10));
    EXPECT_THAT(listener.got, IsEmpty()) << "20 degrees turned, still 10 short of the range";
    dial.MouseDragged(&event, kAt40, kKVP_ButtonPrimary, 0, 20);
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_FLOAT_EQ(listener.got[0].second, 10.0f / 300.0f);
}

// From 359 to 2 degrees is +3, not -357: the difference is folded into half a turn either way.
// Without that the value would drop to its minimum whenever the mouse crosses straight down.
TEST_F(Dial, ARelativeDragAcrossZeroTakesTheShortWay)
{
    dial.SetEditMode(kKVP_DialEditRelativeCircular);
    dial.SetValue(0.5f);
    dial.MouseDown(&event, kAt359, kKVP_ButtonPrimary, 0, 0);
    EXPECT_THAT(listener.got, IsEmpty()) << "a relative press does not jump";
    dial.MouseDragged(&event, kAt2, kKVP_ButtonPrimary, 0, 10);
    EXPECT_EQ(dial.Degrees(), 3);
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_FLOAT_EQ(listener.got[0].second, 0.5f + 3.0f / 300.0f);
}

// A fine press in circular mode sends nothing, since jumping to the mouse's angle would defeat a
// fine adjustment. In the drag, 40 degrees count as 10: 40 / 300 x 0.25 = 0.0333.
TEST_F(Dial, FineModeTurnsAQuarterAsFarAndACircularFinePressDoesNotJump)
{
    EXPECT_TRUE(dial.MouseDown(&event, kLeft, kKVP_ButtonPrimary, kKVP_ModifierShift, 0));
    EXPECT_THAT(listener.got, IsEmpty());
    dial.SetEditMode(kKVP_DialEditRelativeCircular);
    dial.MouseDown(&event, kDown, kKVP_ButtonPrimary, kKVP_ModifierShift, 0);
    dial.MouseDragged(&event, kAt40, kKVP_ButtonPrimary, kKVP_ModifierShift, 10);
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_FLOAT_EQ(listener.got[0].second, 40.0f / 300.0f * 0.25f);
}

// The button can be let go where the dial does not see it. A drag that arrives with no button down
// ends the gesture, returns false and sends no value.
TEST_F(Dial, ADragWithoutTheButtonIsARelease)
{
    dial.MouseDown(&event, kUp, kKVP_ButtonPrimary, 0, 0);
    listener.got.clear();
    EXPECT_FALSE(dial.MouseDragged(&event, kLeft, 0, 0, 10));
    EXPECT_THAT(listener.got, IsEmpty());
}

// A linear dial bound to a continuous parameter of 0 .. 127 at 0.5.
class LinearDial : public Dial
{
protected:
    // Binds tag 3, so the table needs four parameters. The stored value is set before the dial is
    // bound, because the dial takes its value over at that moment.
    void SetUp() override
    {
        Dial::SetUp();
        storage.Create(table.rows.data(), &table.bank, 1, 4);
        storage.SetNormalizedValue(3, 0.5f);
        dial.SetParameterStorage(&storage);
        dial.SetEditMode(kKVP_DialEditLinear);
    }
    ParameterTable table{4};
    JParameterStorageBase storage;
};

// Up and right count as positive, down and left as negative: 10 - 4 = 6 pixels, each a step of
// 0.01, so 0.5 becomes 0.56. The cursor is put back at the press point each time, so the drag is
// not limited by the edge of the screen, and it is shown again only after its last return.
TEST_F(LinearDial, TenUpAndFourLeftIsSixStepsAndTheHiddenCursorReturnsToThePress)
{
    EXPECT_TRUE(dial.MouseDown(&event, JPoint{100, 100}, kKVP_ButtonPrimary, 0, 0));
    EXPECT_THAT(listener.got, IsEmpty());
    dial.MouseDragged(&event, JPoint{96, 90}, kKVP_ButtonPrimary, 0, 10);
    EXPECT_EQ(dial.Pixels(), 6);
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_FLOAT_EQ(listener.got[0].second, 0.56f);
    EXPECT_FALSE(dial.MouseUp(&event, JPoint{96, 90}, 0, 0, 20));
    EXPECT_THAT(imp.cursorCalls, ElementsAre("HideCursor", "SetCursorPos 100 100", "SetCursorPos 100 100",
                                             "SetCursorPos 100 100", "ShowCursor"));
}

// The same six pixels as in the test above add up to a single step with Shift held: 0.5 + 0.01 =
// 0.51.
TEST_F(LinearDial, WithShiftSixPixelsMakeOneStep)
{
    dial.MouseDown(&event, JPoint{100, 100}, kKVP_ButtonPrimary, kKVP_ModifierShift, 0);
    dial.MouseDragged(&event, JPoint{96, 90}, kKVP_ButtonPrimary, kKVP_ModifierShift, 10);
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_FLOAT_EQ(listener.got[0].second, 0.51f);
}

struct SpeedRow
{
    float range;
    float speed;
};

class LinearSpeed : public testing::TestWithParam<SpeedRow>
{
};

// The speed is derived from the size of the JLib range, so that a short range does not race past
// under the mouse.
TEST_P(LinearSpeed, FollowsTheJLibRange)
{
    JDial dial(nullptr, JRect{0, 0, 10, 10}, -1);
    dial.SetJLibMaxValue(GetParam().range);
    // The 7.0 appears in no expected result: the speed read back is the one belonging to the
    // range.
    dial.SetLinearIncrementSpeed(7.0f);
    EXPECT_EQ(dial.GetLinearIncrementSpeed(), GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Ranges, LinearSpeed,
                         testing::Values(SpeedRow{8.0f, 0.125f}, SpeedRow{8.5f, 0.25f},
                                         SpeedRow{16.0f, 0.25f}, SpeedRow{32.0f, 0.5f}, SpeedRow{32.5f, 1.0f},
                                         SpeedRow{127.0f, 1.0f}));

// At 0.5 the pointer stands at 180 degrees, straight up, so its back end is at 0, straight down.
// HitTest answers 2 within 30 degrees of that back end, 1 elsewhere on the dial and 0 outside the
// frame.
TEST_F(Dial, EditReverseGrabsThePointersBackEnd)
{
    dial.SetValue(0.5f);
    dial.SetUseEditReverse(true);
    EXPECT_EQ(dial.HitTest(&event, kDown, 1, 0, 0), 2);
    EXPECT_EQ(dial.HitTest(&event, kAt20, 1, 0, 0), 2);
    EXPECT_EQ(dial.HitTest(&event, kAt40, 1, 0, 0), 1) << "40 degrees lies outside the 30-degree grab zone";
    EXPECT_EQ(dial.HitTest(&event, JPoint{300, 100}, 1, 0, 0), 0);

    // Grabbing the back end adds half a turn: 20 + 180 = 200 degrees, and (200 - 30) / 300 = 170 /
    // 300. The press at 40 degrees counts as it stands, (40 - 30) / 300. The value is still 0.5
    // for the second press, so the grab zone has not moved.
    dial.MouseDown(&event, kAt20, kKVP_ButtonPrimary, 0, 0);
    dial.MouseDown(&event, kAt40, kKVP_ButtonPrimary, 0, 0);
    ASSERT_EQ(listener.got.size(), 2u);
    EXPECT_FLOAT_EQ(listener.got[0].second, 170.0f / 300.0f) << "the angle turned by 180 degrees";
    EXPECT_FLOAT_EQ(listener.got[1].second, 10.0f / 300.0f);
}

// The zone reaches this far to either side of the back end; at 90 degrees it already covers half
// of the circle.
TEST_F(Dial, ReverseRangeIsHeldToNinetyDegrees)
{
    dial.SetReverseRange(120);
    EXPECT_EQ(dial.GetReverseRange(), 90);
    dial.SetReverseRange(-5);
    EXPECT_EQ(dial.GetReverseRange(), 0);
    dial.SetReverseRange(45);
    EXPECT_EQ(dial.GetReverseRange(), 45);
}

// 0 and 360 are the same angle, so the range has no width to divide by. Presses and drags are
// accepted in both circular modes but send nothing.
TEST_F(Dial, ADialWithoutSpanKeepsItsValue)
{
    dial.SetMinMaxDegree(0, 360);
    dial.SetValue(0.4f);
    EXPECT_TRUE(dial.MouseDown(&event, kLeft, kKVP_ButtonPrimary, 0, 0));
    dial.SetEditMode(kKVP_DialEditRelativeCircular);
    dial.MouseDown(&event, kLeft, kKVP_ButtonPrimary, 0, 0);
    dial.MouseDragged(&event, kUp, kKVP_ButtonPrimary, 0, 10);
    EXPECT_THAT(listener.got, IsEmpty());
    EXPECT_EQ(dial.GetValue(), 0.4f);
}

// The arguments after the tag are direction, minimum, maximum and origin. The caller owns the dial
// that Create returns, hence the unique_ptr.
TEST(DialFactory, CreateAppliesDirectionRangeAndOrigin)
{
    std::unique_ptr<JDial> dial(JDial::Create(nullptr, JRect{0, 0, 30, 40}, 2, 8, 330, 30, 5, 6));
    JPoint origin;
    dial->GetOrigin(origin);
    EXPECT_EQ(origin, (JPoint{5, 6}));
    EXPECT_EQ(dial->GetDirection(), 8);
    EXPECT_EQ(dial->GetMinDegree(), 330);
    EXPECT_EQ(dial->GetTag(), 2);
    // The origin counts from the frame's own corner: the frame is 21 by 30, which gives (10, 15)
    // after integer division, not a point in the parent's coordinates.
    JDial centred(nullptr, JRect{10, 10, 31, 40}, 0);
    centred.GetOrigin(origin);
    EXPECT_EQ(origin, (JPoint{10, 15})) << "a new dial turns about its frame's centre";
}

class DrawnDial : public testing::Test
{
protected:
    std::shared_ptr<DrawLog> log = std::make_shared<DrawLog>();
    RecordingCanvasImp screen{log, "screen", 300, 200};
    JOnscreenCanvas canvas{&screen};
    JBitmap strip{new RecordingBitmapImp(12, 22, 682)};
};

struct FrameRow
{
    float value;
    long fromY;
};

class AnimFrame : public DrawnDial, public testing::WithParamInterface<FrameRow>
{
};

// The frame is the value times the last frame number, rounded to nearest: 0.49 x 30 = 14.7 shows
// frame 15, the same as 0.5 does. Each frame is 22 high, so frame 15 starts at y = 330.
TEST_P(AnimFrame, ShowsTheFrameNearestTheValue)
{
    std::unique_ptr<JAnimDial> dial(
        JAnimDial::Create(nullptr, JRect{0, 0, 22, 22}, 0, &strip, 31, 22, JPoint{0, 0}, 4, 30, 330, 11, 11));
    dial->SetValue(GetParam().value);
    dial->Draw(&canvas, 0);
    // No bitmap was set for the disabled look, so this call must leave the log with its single
    // entry.
    dial->DisableDraw(&canvas, 0);
    EXPECT_THAT(log->calls, ElementsAre("screen.DrawBitmapCopy #12 0 0 22 22 from 0 " +
                                        std::to_string(GetParam().fromY)));
}

INSTANTIATE_TEST_SUITE_P(Values, AnimFrame,
                         testing::Values(FrameRow{0.0f, 0}, FrameRow{0.5f, 15 * 22}, FrameRow{1.0f, 30 * 22},
                                         FrameRow{0.49f, 15 * 22}));

// The frame does not start at (0, 0), so its corner has to be added: the centre is (111, 61). At
// 30 degrees the line goes left by half of its radius and down by 0.87 of it, which takes radius 6
// to (108, 66). The black given to SetLineInfo does not reach the canvas, as the shade depends on
// the pointer's angle; width and style do.
TEST_F(DrawnDial, PointerLineAtTheMinimumInTheShadeOfTheLight)
{
    JDrawDial dial(nullptr, JRect{100, 50, 122, 72}, 0);
    dial.SetLineInfo(kKVP_BlackColor, 1, 0);
    dial.Draw(&canvas, 0);
    EXPECT_THAT(log->calls,
                ElementsAre("screen.SetColor 137 137 137", "screen.SetPenWidth 1", "screen.SetPenStyle 0",
                            "screen.MoveTo 110 63", "screen.LineTo 108 66"));
}

// A range with its direction, a value, and both ends of the pointer line as they appear in the
// log.
struct PointerRow
{
    const char* name;
    long direction;
    long min;
    long max;
    float value;
    const char* from;
    const char* to;
};

class Pointer : public DrawnDial, public testing::WithParamInterface<PointerRow>
{
};

// Drawing must undo the conversion that the mouse handling makes, or the pointer would not point
// at the mouse. The ends lie 3 and 6 pixels from the origin (11, 11): straight up gives y = 8 and
// 5, straight down y = 14 and 17.
TEST_P(Pointer, FollowsTheAngleTheMouseGivesTheValue)
{
    const PointerRow& row = GetParam();
    std::unique_ptr<JDrawDial> dial(JDrawDial::Create(nullptr, JRect{0, 0, 22, 22}, 0, &strip, JPoint{0, 0},
                                                      3, 6, 135, JColor{200, 200, 200}, JColor{100, 100, 100},
                                                      1, 0, row.direction, row.min, row.max, 11, 11));
    dial->SetValue(row.value);
    dial->Draw(&canvas, 0);
    // The colour, width and style calls are filtered out; what remains shows that the background
    // is drawn before the pointer, which it would otherwise cover.
    EXPECT_THAT(log->Only({"DrawBitmapCopy", "MoveTo", "LineTo"}),
                ElementsAre("screen.DrawBitmapCopy #12 0 0 22 22 from 0 0",
                            std::string("screen.MoveTo ") + row.from,
                            std::string("screen.LineTo ") + row.to));
}

// Half of each range is 180 degrees from its base. With the base at 0 that points up; with the
// base at 180 in the other two rows it points down.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Pointer,
    testing::Values(PointerRow{"CounterClockwiseHalfIsUp", 8, 330, 30, 0.5f, "11 8", "11 5"},
                    PointerRow{"ClockwiseAcrossZeroHalfIsDown", 4, 300, 60, 0.5f, "11 14", "11 17"},
                    PointerRow{"CounterClockwiseShortWayHalfIsDown", 8, 30, 330, 0.5f, "11 14", "11 17"}),
    [](const testing::TestParamInfo<PointerRow>& info) { return info.param.name; });

} // namespace dial_test
