/*
 * Drives toggle switches, an animated meter and a multi-text view, then checks the values a
 * listener receives, the bitmap copies drawn or the read-outs shown. Toggles get their mouse calls
 * directly, while the multi-text cases go through a whole editor with explicit times. With
 * resolution 0.5, item 0 reports 0.25 and item 1 reports 0.75. Strips are recording bitmaps, so a
 * drawn frame is recognised by its source y, the frame number times the frame height.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "effectframework/JToggleSwitch.h"
#include "effectframework/JVuBuffer.h"
#include "effectframework/JVuMeter.h"

namespace toggle_meter_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr long kLeft = 1;

// A horizontal toggle over x 0 .. 60 (height 10) with borders 20 and 40, two items (resolution 0.5); the
// listener hands every value back.
class Toggle : public testing::Test
{
protected:
    void SetUp() override
    {
        toggle.reset(JToggleSwitch::Create(nullptr, JRect{0, 0, 60, 10}, 1, 5, 20, 40));
        Attach(toggle.get());
    }

    // Points the shared echo at the control given last but leaves echo.got as it is, so a test
    // that attaches a second toggle sees both toggles' values in one list.
    void Attach(JControl* c)
    {
        c->SetResolution(0.5f);
        echo.control = c;
        c->AddListener(&echo);
    }

    // A press at x and a release at y (a click when they are the same).
    void Click(JToggleSwitch& t, long x, long releaseX)
    {
        t.MouseDown(&event, JPoint{x, 5}, kLeft, 0, 0);
        if (releaseX != x)
            t.MouseDragged(&event, JPoint{releaseX, 5}, kLeft, 0, 10);
        t.MouseUp(&event, JPoint{releaseX, 5}, 0, 0, 20);
    }

    std::unique_ptr<JToggleSwitch> toggle;
    Echo echo;
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
};

// SetValue adds nothing to echo.got, so the lists hold mouse changes alone. With borders 20 and
// 40, x 10 picks item 0, which is already set and is not reported again; x 50 picks item 1.
TEST_F(Toggle, APressInTheFirstZoneChangesNothingInTheLastSetsItemOne)
{
    toggle->SetValue(0.25f);
    Click(*toggle, 10, 10);
    EXPECT_THAT(echo.got, IsEmpty());
    Click(*toggle, 50, 50);
    EXPECT_THAT(echo.got, ElementsAre(0.75f));
    Click(*toggle, 5, 5);
    EXPECT_THAT(echo.got, ElementsAre(0.75f, 0.25f));
}

// x 30 lies between borders 20 and 40, where the press is only taken and the release swaps the
// items; the second click shows that it swaps both ways.
TEST_F(Toggle, AClickInTheMiddleTogglesOnRelease)
{
    toggle->SetValue(0.25f);
    EXPECT_TRUE(toggle->MouseDown(&event, JPoint{30, 5}, kLeft, 0, 0));
    EXPECT_THAT(echo.got, IsEmpty()) << "nothing yet at the press";
    EXPECT_FALSE(toggle->MouseUp(&event, JPoint{30, 5}, 0, 0, 10));
    EXPECT_THAT(echo.got, ElementsAre(0.75f));
    Click(*toggle, 30, 30);
    EXPECT_THAT(echo.got, ElementsAre(0.75f, 0.25f));
}

// The drag to 50 enters the last zone and sets item 1. A release that still toggled would add a
// second value, 0.25.
TEST_F(Toggle, ADragFromTheMiddleToTheEndSetsTheItemAndDoesNotToggleOnRelease)
{
    toggle->SetValue(0.25f);
    Click(*toggle, 30, 50);
    EXPECT_THAT(echo.got, ElementsAre(0.75f));
}

TEST_F(Toggle, TheInvertedDirectionSelectsItemOneInTheFirstZone)
{
    // Bit 8 inverts the order of the zones: 5 | 8 is 13, and x 10, below border 20, now means item
    // 1.
    toggle->SetDirection(5 | 8);
    toggle->SetValue(0.25f);
    Click(*toggle, 10, 10);
    EXPECT_THAT(echo.got, ElementsAre(0.75f));
}

// With two equal borders a height of 90 is split at 30 and 60, so y 61 falls in the last zone.
// Click does not suit this vertical toggle because it holds y at 5.
TEST_F(Toggle, EqualBordersKeepTheThirdsAndOthersAreTaken)
{
    std::unique_ptr<JToggleSwitch> thirds(JToggleSwitch::Create(nullptr, JRect{0, 0, 10, 90}, 1, 10, 7, 7));
    Attach(thirds.get());
    EXPECT_EQ(thirds->GetDirection(), 10);
    thirds->SetValue(0.75f);
    // Direction 10 is inverted: the top zone (y up to 30) is item 1, the bottom one (from 60) item 0.
    thirds->MouseDown(&event, JPoint{5, 61}, kLeft, 0, 0);
    EXPECT_THAT(echo.got, ElementsAre(0.25f));
    thirds->MouseUp(&event, JPoint{5, 61}, 0, 0, 0);

    std::unique_ptr<JToggleSwitch> wide(JToggleSwitch::Create(nullptr, JRect{0, 0, 60, 10}, 1, 5, 5, 55));
    Attach(wide.get());
    // Thirds of a width of 60 would put x 6 in the first zone, where item 0 is already set and
    // nothing would be reported; the added 0.75 rules that out.
    wide->SetValue(0.25f);
    Click(*wide, 6, 6);
    EXPECT_THAT(echo.got, ElementsAre(0.25f, 0.75f)) << "x 6 lies in the middle zone of borders 5 and 55";
}

struct AnimRow
{
    const char* name;
    long type;
    float value;
    long pressX; // -1: no press
    long frame;
};

class AnimToggle : public testing::TestWithParam<AnimRow>
{
};

// Type 1 uses three frames: 0 for off, 1 while the middle is held, 2 for on. The other types
// tested use frames 0 and 1 and ignore the hold. The press has no release, so the middle is still
// held when Draw runs.
TEST_P(AnimToggle, ShowsTheFrameOfItsItemOrOfTheHeldMiddle)
{
    const AnimRow& row = GetParam();
    Screen screen;
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
    JBitmap strip(new RecordingBitmapImp(4, 10, 30, nullptr));
    std::unique_ptr<JAnimToggleSwitch> t(JAnimToggleSwitch::Create(nullptr, JRect{0, 0, 60, 10}, 1, &strip, 3,
                                                                   10, JPoint{0, 0}, row.type, 5, 20, 40));
    t->SetResolution(0.5f);
    t->SetValue(row.value);
    if (row.pressX >= 0)
        t->MouseDown(&event, JPoint{row.pressX, 5}, kLeft, 0, 0);
    t->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(),
                ElementsAre("screen.DrawBitmapCopy #4 0 0 60 10 from 0 " + std::to_string(row.frame * 10)));
}

INSTANTIATE_TEST_SUITE_P(Types, AnimToggle,
                         testing::Values(AnimRow{"ThreeFramesOff", 1, 0.25f, -1, 0},
                                         AnimRow{"ThreeFramesOn", 1, 0.75f, -1, 2},
                                         AnimRow{"ThreeFramesHeldInTheMiddle", 1, 0.75f, 30, 1},
                                         AnimRow{"TwoFramesOn", 0, 0.75f, -1, 1},
                                         AnimRow{"TwoFramesNeverShowAMiddle", 0, 0.25f, 30, 0},
                                         AnimRow{"AnUnknownTypeCountsAsTwoFrames", 7, 0.75f, 30, 1},
                                         AnimRow{"ANegativeTypeCountsAsTwoFrames", -1, 0.25f, -1, 0}),
                         [](const testing::TestParamInfo<AnimRow>& info) { return info.param.name; });

// The disabled look has its own animation type. Although Create is given type 0, DisableDraw first
// takes item 1 from y 20, the third frame; once the disabled type is 0 too, item 1 comes from y
// 10.
TEST(AnimToggleDisabled, UsesItsOwnListUntilOneIsSet)
{
    Screen screen;
    JBitmap strip(new RecordingBitmapImp(4, 10, 30, nullptr));
    std::unique_ptr<JAnimToggleSwitch> t(JAnimToggleSwitch::Create(nullptr, JRect{0, 0, 60, 10}, 1, &strip, 3,
                                                                   10, JPoint{0, 0}, 0, 5, 20, 40));
    t->SetDisableAnimBitmap(&strip, 3, 10, JPoint{0, 0});
    t->SetResolution(0.5f);
    t->SetValue(0.75f);
    t->DisableDraw(&screen.canvas, 0);
    t->SetDisableAnimationType(0);
    t->DisableDraw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #4 0 0 60 10 from 0 20",
                                            "screen.DrawBitmapCopy #4 0 0 60 10 from 0 10"));
}

TEST(AnimToggleZone, EachChangeOfThePressZoneAsksForARedraw)
{
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
    JAnimToggleSwitch t(nullptr, JRect{0, 0, 60, 10}, 1);
    t.SetBorder(20, 40);
    t.MouseDown(&event, JPoint{30, 5}, kLeft, 0, 0);
    // Clears whatever the press did to the flag, so that the checks below see the drags alone: 31
    // stays in the middle zone, 45 is past border 40.
    t.WantUpdate(false);
    t.MouseDragged(&event, JPoint{31, 5}, kLeft, 0, 0);
    EXPECT_FALSE(t.GetUpdateFlag()) << "still in the middle";
    t.MouseDragged(&event, JPoint{45, 5}, kLeft, 0, 0);
    EXPECT_TRUE(t.GetUpdateFlag());
}

struct MeterRow
{
    int level;
    long frame;
};

class MeterFrame : public testing::TestWithParam<MeterRow>
{
};

// The meter has tag 1 and must ignore the full values sent afterwards to tags 0 and 2, which would
// otherwise show frame 15. Only the low seven bits of a level count: 255 & 127 is 127, or 1.0,
// while 64 / 127 is about 0.504 and gives frame 8.
TEST_P(MeterFrame, ShowsTheFrameOfItsChannelsLevel)
{
    Screen screen;
    JBitmap strip(new RecordingBitmapImp(6, 8, 16 * 4, nullptr));
    std::unique_ptr<JAnimVuMeter> meter(
        JAnimVuMeter::Create(nullptr, JRect{0, 0, 8, 4}, 1, &strip, 16, 4, {}));
    EXPECT_FALSE(meter->GetMouseEnabled());
    meter->SetValueByTag(1, static_cast<float>(GetParam().level & 127) / 127.0f);
    meter->SetValueByTag(0, 1.0f);
    meter->SetValueByTag(2, 1.0f);
    meter->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #6 0 0 8 4 from 0 " +
                                            std::to_string(GetParam().frame * 4)));
}

INSTANTIATE_TEST_SUITE_P(Levels, MeterFrame,
                         testing::Values(MeterRow{0, 0}, MeterRow{64, 8}, MeterRow{127, 15},
                                         MeterRow{255, 15}));

// A panel with a knob of tag 2 at (0, 0, 20, 20), a knob of tag 1 at (30, 0, 50, 20), a knob of tag 3 at
// (60, 0, 80, 20), and a multi-text view over the panel holding read-outs of tags 1 and 2 at (0, 40, 80, 50).
class MultiText : public testing::Test
{
protected:
    // Tags tie a read-out to its knob; tag 3 has none. Both read-outs share one rectangle and
    // would overlap if shown together.
    void SetUp() override
    {
        editor.DoOpen(kKVP_Point00);
        editor.SetSize(80, 60);
        knob2 = new JDial(&editor, JRect{0, 0, 20, 20}, 2);
        editor.AddControl(knob2);
        editor.AddControl(new JDial(&editor, JRect{30, 0, 50, 20}, 1));
        editor.AddControl(new JDial(&editor, JRect{60, 0, 80, 20}, 3));
        view = new JMultiTextView(&editor, JRect{0, 0, 80, 60});
        editor.AddView(view);
        readOut1 = new JControl(&editor, JRect{0, 40, 80, 50}, 1);
        readOut2 = new JControl(&editor, JRect{0, 40, 80, 50}, 2);
        editor.AddControl(view, readOut1);
        editor.AddControl(view, readOut2);
    }

    void TearDown() override { editor.DoClose(); }

    void Idle(JPoint p, long buttons, unsigned long time)
    {
        imp.mouse = p;
        editor.DoIdle(&event, p, buttons, 0, time);
    }

    // Whether read-outs 1 and 2 show.
    std::pair<bool, bool> Shown() { return {readOut1->IsShow(), readOut2->IsShow()}; }

    RecordingWrapper wrapper;
    JGuiEditor editor{&wrapper};
    JDial* knob2 = nullptr;
    JMultiTextView* view = nullptr;
    JControl* readOut1 = nullptr;
    JControl* readOut2 = nullptr;
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
};

TEST_F(MultiText, ReadOutsAreHiddenAndDeafToTheMouse)
{
    EXPECT_EQ(Shown(), std::make_pair(false, false));
    EXPECT_FALSE(readOut1->GetMouseEnabled());
    Idle(JPoint{35, 10}, 0, 1000);
    EXPECT_EQ(Shown(), std::make_pair(true, false));
    EXPECT_FALSE(readOut1->GetMouseEnabled()) << "also while shown";
}

// The hold counts from the release at 1100 and includes its last millisecond: 1600 still shows
// read-out 2, 1601 does not. The release point (70, 55) is over no knob, so hovering cannot be
// what keeps it visible.
TEST_F(MultiText, ADraggedKnobsReadOutStays500MsAfterTheRelease)
{
    ASSERT_TRUE(editor.DoMouseDown(&event, JPoint{10, 10}, 1, 0, 1000));
    Idle(JPoint{10, 10}, 1, 1010);
    EXPECT_EQ(Shown(), std::make_pair(false, true));
    editor.DoMouseUp(&event, JPoint{70, 55}, 0, 0, 1100);
    Idle(JPoint{70, 55}, 0, 1100);
    EXPECT_EQ(Shown(), std::make_pair(false, true));
    Idle(JPoint{35, 10}, 0, 1600);
    EXPECT_EQ(Shown(), std::make_pair(false, true))
        << "the hold ignores hovering, even onto a read-out's knob";
    Idle(JPoint{70, 55}, 0, 1601);
    EXPECT_EQ(Shown(), std::make_pair(false, false));
}

// Without a drag there is no hold, so the read-outs switch at the next idle call. Over the third
// knob the view still records tag 3 as shown, although no read-out carries it.
TEST_F(MultiText, HoveringFollowsTheMouseAndAKnobWithoutReadOutHidesAll)
{
    Idle(JPoint{35, 10}, 0, 1000);
    EXPECT_EQ(Shown(), std::make_pair(true, false));
    Idle(JPoint{70, 10}, 0, 1030);
    EXPECT_EQ(Shown(), std::make_pair(false, false));
    EXPECT_EQ(view->GetShownTag(), 3);
    Idle(JPoint{5, 5}, 0, 1060);
    EXPECT_EQ(Shown(), std::make_pair(false, true));
}

} // namespace toggle_meter_test
