/*
 * Drives sliders, slide switches and pictures with presses and drags at chosen points and times,
 * and checks the values they broadcast or the bitmaps they draw. The edit mode decides how a press
 * is read: 0 hides the pointer and drags relatively, 1 jumps to the pointer, 2 needs a grip on the
 * knob, and 3 steps towards the pointer as time passes. An Echo listener collects the values and
 * hands them back to the control, so later drags start from what was broadcast. Times are passed
 * with the mouse calls, which makes the ramp repeatable without waiting.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "effectframework/JConvProcs.h"
#include "effectframework/JSlider.h"

namespace slider_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr long kLeft = 1;

// A vertical slider of the default direction at (10, 20)-(30, 120): a 20 x 20 knob, 80 pixels of travel, the
// maximum at the top; its JLib range is 0 .. 100 with linear conversions, so one step is 0.01. The listener
// hands every broadcast back, as the GUI editor does.
class Slider : public testing::Test
{
protected:
    void SetUp() override { Attach(&slider); }

    // Gives a control the range and listener that the tests count on. The echo remembers one
    // control, so after a second call values go back to the newer one only; tests with their own
    // slider call this before pressing.
    void Attach(JControl* c)
    {
        echo.control = c;
        c->AddListener(&echo);
        c->SetJLibMaxValue(100.0f);
        c->SetNormalizedToJLibConvProc(LinearConvVSTtoJLIB);
        c->SetJLibToNormalizedConvProc(LinearConvJLIBtoVST);
    }

    bool Press(JSlider& s, JPoint p, unsigned long time, long modifiers = 0)
    {
        return s.MouseDown(&event, p, kLeft, modifiers, time);
    }

    bool Drag(JSlider& s, JPoint p, unsigned long time, long modifiers = 0)
    {
        return s.MouseDragged(&event, p, kLeft, modifiers, time);
    }

    JSlider slider{nullptr, JRect{10, 20, 30, 120}, 3};
    Echo echo;
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
};

// The knob's top lies at 20 + (1 - value) x 80: 20 for 1.0, 60 for 0.5 and 100 for 0.0. Where no
// knob size is given the knob is a square on the frame's shorter side, so the wide slider has one
// of 10 x 10 that ends at its right edge.
TEST_F(Slider, AVerticalSliderShowsItsMaximumAtTheTop)
{
    EXPECT_EQ(slider.GetDirection(), 10);
    JRect knob;
    slider.SetValue(1.0f);
    slider.GetKnobSize(knob);
    EXPECT_EQ(knob, (JRect{10, 20, 30, 40}));
    slider.SetValue(0.0f);
    slider.GetKnobSize(knob);
    EXPECT_EQ(knob, (JRect{10, 100, 30, 120}));
    slider.SetValue(0.5f);
    slider.GetKnobSize(knob);
    EXPECT_EQ(knob, (JRect{10, 60, 30, 80}));

    JSlider wide(nullptr, JRect{0, 0, 100, 10}, 0);
    EXPECT_EQ(wide.GetDirection(), 5);
    wide.SetValue(1.0f);
    wide.GetKnobSize(knob);
    EXPECT_EQ(knob, (JRect{90, 0, 100, 10}));
}

// Centring the knob on y 20 would give 1 - (20 - 20 - 10) / 80 = 1.125, so the result is held to
// 1.
TEST_F(Slider, JumpModePressAtTheTopBroadcastsOne)
{
    slider.SetEditMode(1);
    EXPECT_TRUE(Press(slider, JPoint{20, 20}, 1000));
    EXPECT_THAT(echo.got, ElementsAre(1.0f));
    EXPECT_TRUE(Press(slider, JPoint{20, 60}, 2000));
    EXPECT_FLOAT_EQ(echo.got.back(), 0.625f)
        << "the knob's centre lands under the pointer: 1 - (60 - 20 - 10) / 80";
}

TEST_F(Slider, JumpModeInFineModeWaitsAndSnapsBackToTheFullSpeedCourse)
{
    slider.SetEditMode(1);
    slider.SetValue(0.5f);
    EXPECT_TRUE(Press(slider, JPoint{20, 70}, 1000, kKVP_ModifierShift));
    EXPECT_THAT(echo.got, IsEmpty()) << "no change at a fine press";
    Drag(slider, JPoint{20, 62}, 1010, kKVP_ModifierShift);
    // 8 of 80 pixels would be 0.1 at full speed; a quarter of that is 0.025.
    EXPECT_FLOAT_EQ(echo.got.back(), 0.525f) << "8 pixels up at a quarter of the speed";
    Drag(slider, JPoint{20, 54}, 1020);
    // Leaving fine mode: the press's jump value 1 - (70 - 30) / 80 = 0.5 plus 16 pixels at full speed.
    EXPECT_FLOAT_EQ(echo.got.back(), 0.7f);
}

// While the pointer is hidden it is put back to the press point, so a drag is a distance from y
// 70. The 160 pixels up would be worth 2.0, and what goes beyond 1.0 is dropped. That is why a
// single pixel down to y 71 already lowers the value.
TEST_F(Slider, HiddenDragPastTheTopComesBackFromTheFirstPixel)
{
    slider.SetEditMode(0);
    slider.SetValue(0.5f);
    imp.cursor = JPoint{20, 70};
    EXPECT_TRUE(Press(slider, JPoint{20, 70}, 1000));
    EXPECT_THAT(imp.cursorCalls, testing::Contains("HideCursor"));
    Drag(slider, JPoint{20, 70 - 160}, 1010);
    EXPECT_FLOAT_EQ(echo.got.back(), 1.0f);
    Drag(slider, JPoint{20, 71}, 1020);
    EXPECT_FLOAT_EQ(echo.got.back(), 1.0f - 1.0f / 80.0f);
    slider.MouseUp(&event, JPoint{20, 71}, 0, 0, 1030);
    EXPECT_EQ(imp.cursorCalls.back(), "ShowCursor");
    EXPECT_EQ(imp.cursor, (JPoint{20, 70})) << "the pointer returns to where the press began";
}

// At 0.8 the knob starts at 20 + 0.2 x 80 = 36. A press on the track at y 100 is refused without a
// broadcast, since this mode moves the value only by holding the knob.
TEST_F(Slider, GrabModeRefusesAPressBesideTheKnob)
{
    slider.SetEditMode(2);
    slider.SetValue(0.8f);
    EXPECT_FALSE(Press(slider, JPoint{20, 100}, 1000));
    EXPECT_THAT(echo.got, IsEmpty());
    EXPECT_TRUE(Press(slider, JPoint{20, 40}, 2000)) << "the knob lies at 36 .. 56";
    Drag(slider, JPoint{20, 32}, 2010);
    EXPECT_FLOAT_EQ(echo.got.back(), 0.9f) << "8 of 80 pixels up";
}

// Here the pointer stays visible and the value follows its distance from the press, unlike the
// hidden drag. Overshoot therefore counts: from 0.8 the end is reached after 0.2 x 80 = 16 pixels,
// and nothing changes until the pointer is back below that point. At y 30 the value is 0.8 + 10 /
// 80 = 0.925.
TEST_F(Slider, GrabModeKeepsTheEndUntilThePointerReturns)
{
    slider.SetEditMode(2);
    slider.SetValue(0.8f);
    ASSERT_TRUE(Press(slider, JPoint{20, 40}, 1000));
    Drag(slider, JPoint{20, 0}, 1010);
    EXPECT_FLOAT_EQ(echo.got.back(), 1.0f);
    const size_t count = echo.got.size();
    Drag(slider, JPoint{20, 20}, 1020);
    EXPECT_EQ(echo.got.size(), count) << "still beyond the point where the end was reached";
    // The end was reached 16 pixels above the press, at y 24; y 30 lies 10 pixels above the press.
    Drag(slider, JPoint{20, 30}, 1030);
    EXPECT_FLOAT_EQ(echo.got.back(), 0.925f);
}

// The press lies below the knob, so the steps of 0.01 go down, the first one at once. Both waits
// must be exceeded, not just met: 1500 is exactly 500 ms after the press and gives nothing, 1510
// gives a step. From there 1540 is 30 ms later and silent, while 1541 steps.
TEST_F(Slider, RampModeStepsAtOnceAfter500MsThenEvery30)
{
    slider.SetEditMode(3);
    slider.SetValue(0.8f);
    ASSERT_TRUE(Press(slider, JPoint{20, 100}, 1000));
    ASSERT_EQ(echo.got.size(), 1u);
    EXPECT_NEAR(echo.got[0], 0.79f, 1e-5f);
    Drag(slider, JPoint{20, 100}, 1500);
    EXPECT_EQ(echo.got.size(), 1u);
    Drag(slider, JPoint{20, 100}, 1510);
    EXPECT_NEAR(echo.got.back(), 0.78f, 1e-5f);
    Drag(slider, JPoint{20, 100}, 1540);
    EXPECT_EQ(echo.got.size(), 2u);
    Drag(slider, JPoint{20, 100}, 1541);
    EXPECT_NEAR(echo.got.back(), 0.77f, 1e-5f);
    // Once the value reaches the pointer the ramp stops for the rest of the press.
    Drag(slider, JPoint{20, 40}, 1600);
    // The count is taken after the drag onto the knob, so the check covers only the later drags,
    // which are far enough apart in time to have stepped.
    const size_t count = echo.got.size();
    Drag(slider, JPoint{20, 110}, 1700);
    Drag(slider, JPoint{20, 110}, 1800);
    EXPECT_EQ(echo.got.size(), count);
}

// Shift leaves the first wait of 500 ms as it is and stretches the later ones from 30 to 120 ms.
// The step at 1501 starts the next wait, so 1621 is still too early and 1622 is not. The step size
// does not change: three steps take 0.8 to 0.77.
TEST_F(Slider, RampModeStepsEvery120MsWithShift)
{
    slider.SetEditMode(3);
    slider.SetValue(0.8f);
    ASSERT_TRUE(Press(slider, JPoint{20, 100}, 1000, kKVP_ModifierShift));
    Drag(slider, JPoint{20, 100}, 1501, kKVP_ModifierShift);
    ASSERT_EQ(echo.got.size(), 2u);
    Drag(slider, JPoint{20, 100}, 1621, kKVP_ModifierShift);
    EXPECT_EQ(echo.got.size(), 2u);
    Drag(slider, JPoint{20, 100}, 1622, kKVP_ModifierShift);
    EXPECT_EQ(echo.got.size(), 3u);
    EXPECT_NEAR(echo.got.back(), 0.77f, 1e-5f);
}

// At 0.2 the knob lies at 84 .. 104, so a press at y 25 is above it and steps up. A press on the
// knob does not ramp but drags as in grab mode, with 8 pixels worth 0.1.
TEST_F(Slider, RampModeUpwardsAndAPressOnTheKnobDrags)
{
    slider.SetEditMode(3);
    slider.SetValue(0.2f);
    ASSERT_TRUE(Press(slider, JPoint{20, 25}, 1000));
    EXPECT_NEAR(echo.got.back(), 0.21f, 1e-5f);
    echo.got.clear();
    slider.SetValue(0.5f);
    ASSERT_TRUE(Press(slider, JPoint{20, 65}, 2000)) << "on the knob at 60 .. 80";
    EXPECT_THAT(echo.got, IsEmpty());
    Drag(slider, JPoint{20, 57}, 2010);
    EXPECT_FLOAT_EQ(echo.got.back(), 0.6f);
}

// A knob as long as the frame leaves 0 pixels of travel, and a position cannot be divided by that.
// The four edit modes refuse the press, and the jump conversion answers the current value whatever
// the point.
TEST_F(Slider, ASliderWithoutTravelKeepsItsValue)
{
    JSlider full(nullptr, JRect{0, 0, 20, 100}, 3);
    Attach(&full);
    full.SetKnobSize(JRect{0, 0, 20, 100});
    full.SetValue(0.3f);
    for (long mode : {0L, 1L, 2L, 3L})
    {
        full.SetEditMode(mode);
        EXPECT_FALSE(full.MouseDown(&event, JPoint{10, 50}, kLeft, 0, 1000)) << "edit mode " << mode;
        EXPECT_EQ(full.PointToValue_Jump(&event, JPoint{10, 90}, kLeft, 0, 1000), 0.3f);
    }
    EXPECT_THAT(echo.got, IsEmpty());
}

// The code is 1 on the knob, which lies at 60 .. 80 here, 2 on the rest of the track and 0 outside
// the frame.
TEST_F(Slider, HitTestTellsKnobFromTrack)
{
    slider.SetValue(0.5f);
    EXPECT_EQ(slider.HitTest(&event, JPoint{20, 70}, kLeft, 0, 0), 1);
    EXPECT_EQ(slider.HitTest(&event, JPoint{20, 90}, kLeft, 0, 0), 2);
    EXPECT_EQ(slider.HitTest(&event, JPoint{40, 90}, kLeft, 0, 0), 0);
}

// A slide switch stays in edit mode 1 whatever it is given. The press at x 70 falls in the second
// rectangle and broadcasts the centre of item 1, 1.5 x 0.5 = 0.75, once and with no jump value
// after it. Points in a rectangle answer hit code 3.
TEST_F(Slider, ATwoItemSlideSwitchPressInARectangleBroadcastsItsItemOnly)
{
    JSlideSwitch slide(nullptr, JRect{0, 0, 100, 20}, 4);
    Attach(&slide);
    slide.SetResolution(0.5f);
    slide.SetEditMode(3);
    EXPECT_EQ(slide.GetEditMode(), 1);
    const JRect rects[] = {{0, 0, 40, 20}, {60, 0, 100, 20}};
    slide.AddClickRects(rects, 2);
    EXPECT_TRUE(slide.MouseDown(&event, JPoint{70, 10}, kLeft, 0, 1000));
    EXPECT_THAT(echo.got, ElementsAre(0.75f));
    EXPECT_EQ(slide.HitTest(&event, JPoint{10, 10}, kLeft, 0, 0), 3);
}

// The position is measured over the whole 90 pixels, so x 9 gives 0.1. Drags report only a new
// item, as its centre: 20 / 90 is still item 0, 50 / 90 = 0.56 is item 1 with 0.5, and x 95 beyond
// the edge is held to item 2 with 2.5 / 3.
TEST_F(Slider, ASlideSwitchDragSnapsToItemCentres)
{
    JSlideSwitch slide(nullptr, JRect{0, 0, 90, 10}, 4);
    Attach(&slide);
    slide.SetResolution(1.0f / 3.0f);
    EXPECT_TRUE(slide.MouseDown(&event, JPoint{9, 5}, kLeft, 0, 1000));
    EXPECT_THAT(echo.got, ElementsAre(0.1f)) << "a press outside the rectangles jumps unquantized";
    Drag(slide, JPoint{20, 5}, 1010);
    EXPECT_EQ(echo.got.size(), 1u) << "still item 0";
    Drag(slide, JPoint{50, 5}, 1020);
    EXPECT_FLOAT_EQ(echo.got.back(), 0.5f);
    Drag(slide, JPoint{95, 5}, 1030);
    EXPECT_FLOAT_EQ(echo.got.back(), 5.0f / 6.0f);
}

// Click rectangles are relative to the frame, which starts at (10, 10). The point (15, 15) is (5,
// 5) inside it and lies in both rectangles, so the earlier one wins. The point (20, 10) is (10,
// 0), just past the right edge of the first, and gets the explicit index 7.
TEST(SlideSwitchRects, MinusOneStandsForThePositionInTheList)
{
    JSlideSwitch slide(nullptr, JRect{10, 10, 110, 30}, 0);
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
    slide.AddClickRect(JRect{0, 0, 10, 10}, -1);
    slide.AddClickRect(JRect{0, 0, 50, 20}, 7);
    slide.AddClickRects(nullptr, 4);
    slide.AddClickRects(nullptr, 0);
    EXPECT_EQ(slide.PointToClickRectValue(&event, JPoint{15, 15}, 1, 0, 0), 0);
    EXPECT_EQ(slide.PointToClickRectValue(&event, JPoint{20, 10}, 1, 0, 0), 7);
    EXPECT_EQ(slide.PointToClickRectValue(&event, JPoint{60, 10}, 1, 0, 0), -1) << "x 50 is the right edge";
    slide.ClearClickRects();
    EXPECT_EQ(slide.PointToClickRectValue(&event, JPoint{15, 15}, 1, 0, 0), -1);
}

// A slider value and the index of the strip frame it has to show.
struct FrameRow
{
    float value;
    long frame;
};

class AnimSliderFrame : public testing::TestWithParam<FrameRow>
{
};

TEST_P(AnimSliderFrame, ShowsTheFrameOfItsValue)
{
    Screen screen;
    JBitmap strip(new RecordingBitmapImp(5, 10, 50, nullptr));
    std::unique_ptr<JAnimSlider> s(JAnimSlider::Create(nullptr, JRect{0, 0, 10, 10}, JRect{0, 0, 2, 10}, 0,
                                                       &strip, 5, 10, JPoint{0, 0}, 5));
    s->SetValue(GetParam().value);
    s->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #5 0 0 10 10 from 0 " +
                                            std::to_string(GetParam().frame * 10)));
}

INSTANTIATE_TEST_SUITE_P(Values, AnimSliderFrame,
                         testing::Values(FrameRow{0.0f, 0}, FrameRow{0.19f, 0}, FrameRow{0.79f, 3},
                                         FrameRow{0.8f, 4}, FrameRow{1.0f, 4}));

// The order of the two blits matters, since a background drawn second would cover the knob. At
// 0.75 the knob's top is 20 + 0.25 x 80 = 40.
TEST(KnobSlider, DrawsTheBackgroundThenTheKnobWhereTheValuePutsIt)
{
    Screen screen;
    JBitmap back(new RecordingBitmapImp(1, 20, 100, nullptr));
    JBitmap knob(new RecordingBitmapImp(2, 20, 20, nullptr));
    std::unique_ptr<JKnobSlider> s(JKnobSlider::Create(nullptr, JRect{10, 20, 30, 120}, JRect{0, 0, 20, 20},
                                                       0, &back, JPoint{0, 0}, &knob, JPoint{0, 0}, 10));
    s->SetValue(0.75f);
    s->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #1 10 20 30 120 from 0 0",
                                            "screen.DrawBitmapCopy #2 10 40 30 60 from 0 0"));
}

// 0.6 / 0.25 = 2.4 is cut to frame 2, at y = 2 x 8 = 16. The plain picture copies from its fixed
// offset (0, 8), and its single blit comes from Draw, as DisableDraw adds none.
TEST(Pictures, TakeNoMouseAndShowTheFrameOfTheItem)
{
    Screen screen;
    JBitmap strip(new RecordingBitmapImp(9, 8, 32, nullptr));
    std::unique_ptr<JAnimPicture> p(
        JAnimPicture::Create(nullptr, JRect{0, 0, 8, 8}, 1, &strip, 4, 8, JPoint{0, 0}));
    EXPECT_FALSE(p->GetMouseEnabled());
    p->SetResolution(0.25f);
    p->SetValue(0.6f);
    p->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #9 0 0 8 8 from 0 16"));

    std::unique_ptr<JBitmapPicture> b(
        JBitmapPicture::Create(nullptr, JRect{5, 5, 13, 13}, -2, &strip, JPoint{0, 8}));
    screen.log->Clear();
    b->Draw(&screen.canvas, 0);
    b->DisableDraw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #9 5 5 13 13 from 0 8"))
        << "no disabled bitmap, no disabled drawing";
}

// The call on the editor reaches the controls already added to it. The slider and the knob slider
// take mode 3, the slide switch keeps its 1, and the dial is left at 0.
TEST(SliderEditMode, TheEditorSetsEveryButTheSlideSwitches)
{
    RecordingWrapper wrapper;
    JGuiEditor editor(&wrapper);
    editor.DoOpen(kKVP_Point00);
    auto* a = new JSlider(&editor, JRect{0, 0, 10, 100}, 0);
    auto* b = new JKnobSlider(&editor, JRect{20, 0, 30, 100}, 1);
    auto* c = new JSlideSwitch(&editor, JRect{40, 0, 50, 100}, 2);
    auto* d = new JDial(&editor, JRect{60, 0, 80, 20}, 3);
    for (JControl* control : std::initializer_list<JControl*>{a, b, c, d})
        editor.AddControl(control);
    editor.SetSliderEditMode(3);
    EXPECT_EQ(a->GetEditMode(), 3);
    EXPECT_EQ(b->GetEditMode(), 3);
    EXPECT_EQ(c->GetEditMode(), 1);
    EXPECT_EQ(d->GetEditMode(), 0);
    editor.DoClose();
}

} // namespace slider_test
