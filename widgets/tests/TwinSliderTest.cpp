/*
 * Drives a CTwinSlider, two knobs on one track, with synthetic mouse, wheel and key input and
 * compares the outcome with numbers worked out by hand. The fixture binds the slider to two
 * parameters of a RecordingMemAPI and lays it out so that one pixel is one value. A test then sets
 * values or sends input and reads the two halves, the recorded writes and undo steps, or the
 * pixels of the double buffer. Which half has priority is carried over from one input to the next,
 * so several tests set it to the opposite of what they expect before they act.
 */
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <vector>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/Fader.h"
#include "widgets/TwinSlider.h"

namespace twin_slider_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 7;
constexpr int kLow = 1;  // 0..180, default 20
constexpr int kHigh = 2; // 0..180, default 150

// The three colours differ, so a single pixel tells whether knob, track or fill lies on top at
// that place.
const QColor kKnob(250, 250, 250);
const QColor kTrack(60, 60, 60);
const QColor kFill(220, 20, 20);

QPixmap solid(QSize size, const QColor& colour)
{
    return widget_bench::solidStrip(size, 1, 1, [&colour](int, int) { return colour; });
}

// Widget positions are hit-tested one pixel left and three up.
QPoint at(int x, int y)
{
    // Cancels that shift: at(35, 10) sends (36, 13), which is hit-tested as (35, 10), so the tests
    // can write drawing coordinates throughout.
    return QPoint(x + 1, y + 3);
}

// Gives each test a newly bound twin on a page that is not shown, which is why pictures are taken
// from the double buffer and not from the screen.
class TwinSlider : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both parameters must be known to the API before the twin is bound at the end of this
        // method, because an address with no registered parameter leaves it unconnected.
        api.addParameter(QStringLiteral("kTest/kLow"),
                         Parameter{kElement, kLow, 0, 180, 20, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kHigh"),
                         Parameter{kElement, kHigh, 0, 180, 150, std::nullopt, {}});
        page.resize(260, 80);
        // A 220 x 20 track; the 20 x 20 knobs travel in 10 .. 209, 180 pixels for 0 .. 180: a knob's x is
        // 10 + its value, its centre 20 + its value.
        twin = new CTwinSlider(&page);
        // The twin is 30 high but its track only 20, which leaves ten rows at the bottom that
        // belong to the widget and not to the drawing.
        twin->setGeometry(10, 10, 220, 30);
        twin->setSliderImage(solid(QSize(20, 20), kKnob));
        twin->setSliderBackImage(solid(QSize(220, 20), kTrack));
        // The domain's 200 pixels less the knob's 20 leave 180, one for each step of the value
        // range. With another width the pixel positions used in the tests would no longer match
        // the values.
        twin->setMoveDomain(QRect(10, 0, 200, 20));
        twin->setEntireSliderSize(QRect(0, 0, 220, 20));
        twin->setFillColor(kFill);
        twin->setFillColorAlpha(255);
        // The height of 6 fills rows 0 to 5, so the fill tests find the fill at y 2 and bare track
        // at y 6.
        twin->setFillRect(QRect(0, 0, 1, 6));
        twin->setLowAddress(QStringLiteral("00kTest/kLow"));
        twin->setHighAddress(QStringLiteral("00kTest/kHigh"));
        twin->setNamedAddress(QStringLiteral("00kTest/kLow"));
        // Binding comes last, when the addresses and the geometry are in place.
        api.MAPI_assignServer(&page, 0);
    }

    QPixmap look()
    {
        // The order matters: the picture is brought up to date and flushed before the buffer is
        // read, or a test would see the state before its last setValue.
        twin->updateErasePixmap();
        twin->flushErasePixmap(true);
        return twin->doubleBufferPixmap();
    }

    // Members are destroyed in reverse order, so page goes first and deletes its child twin while
    // api and seams still exist. Keep page declared after both.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
    CTwinSlider* twin = nullptr;
};

TEST_F(TwinSlider, BoundTheHalvesFollowTheirParametersHiddenAndTheTwinObservesBoth)
{
    // The rest of the test reads bound values and two addresses, so it stops here if the binding
    // failed.
    ASSERT_TRUE(twin->isConnected());
    EXPECT_EQ(twin->lowSlider()->value(), 20);
    EXPECT_EQ(twin->highSlider()->value(), 150);
    EXPECT_TRUE(twin->lowSlider()->isHidden());
    EXPECT_TRUE(twin->highSlider()->isHidden());
    EXPECT_EQ(twin->getSliderPos(twin->lowSlider()), 30);
    EXPECT_EQ(twin->getSliderPos(twin->highSlider()), 160);
    const QList<IMemAPI::TSingleAddress*> addresses = twin->getAddressList();
    ASSERT_EQ(addresses.size(), 2);
    EXPECT_EQ(addresses[0]->param, kLow);
    EXPECT_EQ(addresses[1]->param, kHigh);
    // A change of the high parameter reaches its half and gives it priority.
    api.setValue(kElement, kHigh, 0, 120);
    // The stored value alone does not reach the slider in this test; the notification delivers it.
    api.notify(kElement, kHigh, 0);
    EXPECT_EQ(twin->highSlider()->value(), 120);
    EXPECT_EQ(twin->prioritySlider(), twin->highSlider());
}

// One pair of values, with the x positions that must show the fill and those that must show the
// bare track at y 2.
struct FillCase
{
    const char* name;
    int low;
    int high;
    std::vector<int> filled;
    std::vector<int> bare;
};

class TwinSliderFill : public TwinSlider, public testing::WithParamInterface<FillCase>
{
};

TEST_P(TwinSliderFill, TheFillRunsBetweenTheKnobCentres)
{
    const FillCase& c = GetParam();
    // The low value may exceed the high one; neither half is clamped by the other, which is what
    // makes the wrapped case possible.
    twin->lowSlider()->setValue(c.low);
    twin->highSlider()->setValue(c.high);
    const QPixmap picture = look();
    for (const int x : c.filled)
        EXPECT_EQ(pixel(picture, x, 2), kFill) << x;
    for (const int x : c.bare)
        EXPECT_EQ(pixel(picture, x, 2), kTrack) << x;
    // The fill is six pixels high.
    for (const int x : c.filled)
        EXPECT_EQ(pixel(picture, x, 6), kTrack) << x;
}

// With both values at 90 the centres coincide at 110 and the fill is empty, neither a sliver nor a
// whole turn of the track. The knobs then cover 100 to 119, so 99 and 121 are sampled just outside
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwinSliderFill,
    testing::Values(
        // Low knob 30 .. 49, high 160 .. 179: the fill from 40 to 169, under the knobs between.
        FillCase{"Ordered", 20, 150, {50, 100, 159}, {29, 180, 200}},
        // The low knob right of the high one: from 170 to the track's end at 199, and from 20 to 39.
        FillCase{"Wrapped", 150, 20, {20, 29, 180, 199}, {19, 50, 100, 200}},
        FillCase{"EqualCentres", 90, 90, {}, {50, 99, 121, 150}}),
    [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST_F(TwinSlider, TheKnobsAreDrawnTheHighOneOverTheLow)
{
    const QPixmap picture = look();
    // The low knob at value 20 covers x 30 to 49 and y 0 to 19, so (49, 19) below is its last
    // corner pixel and x 50 is already track at a height under the fill.
    EXPECT_EQ(pixel(picture, 30, 10), kKnob);
    EXPECT_EQ(pixel(picture, 49, 19), kKnob);
    EXPECT_EQ(pixel(picture, 160, 10), kKnob);
    EXPECT_EQ(pixel(picture, 50, 10), kTrack);
}

TEST_F(TwinSlider, TheLowKnobMayBeDraggedPastTheHighOne)
{
    // Starts with empty records, so the single undo step expected below can only come from the
    // drag.
    api.clearRecords();
    // The press takes the low knob 5 pixels from its left edge at 30, and that distance is kept:
    // the pointer at 185 puts the edge at 180, which is value 180 - 10 = 170, beyond the high
    // half's 150.
    widget_bench::press(twin, at(35, 10));
    EXPECT_EQ(twin->prioritySlider(), twin->lowSlider());
    EXPECT_EQ(twin->lowSlider()->state(), CSlider::Dragging);
    widget_bench::move(twin, at(100, 10));
    widget_bench::move(twin, at(185, 10));
    widget_bench::release(twin, at(185, 10));
    EXPECT_EQ(twin->lowSlider()->value(), 170);
    EXPECT_EQ(twin->highSlider()->value(), 150);
    EXPECT_EQ(api.value(kElement, kLow, 0), 170);
    // One drag, one undo step, holding both halves as they were, low first.
    const auto steps = api.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].size(), 2u);
    EXPECT_EQ(steps[0][0].param, kLow);
    EXPECT_EQ(steps[0][0].value, 20u);
    EXPECT_EQ(steps[0][1].param, kHigh);
    EXPECT_EQ(steps[0][1].value, 150u);
}

// A press at x in the given slider mode, the half that must take priority, and both values after
// the release.
struct BetweenCase
{
    const char* name;
    int mode;
    int x;
    int priority; // 0 low, 1 high
    int low;
    int high;
};

class TwinSliderBetween : public TwinSlider, public testing::WithParamInterface<BetweenCase>
{
};

TEST_P(TwinSliderBetween, APressBetweenTheKnobsGoesToTheNearerHalf)
{
    const BetweenCase& c = GetParam();
    // The mode is set before the press, which is where touch and jump behaviour part.
    api.sliderMode = c.mode;
    // The other half had priority before.
    twin->setPrioritySlider(c.priority == 0 ? CTwinSlider::HighSlider : CTwinSlider::LowSlider);
    widget_bench::press(twin, at(c.x, 10));
    EXPECT_EQ(twin->prioritySlider(), c.priority == 0 ? twin->lowSlider() : twin->highSlider());
    widget_bench::release(twin, at(c.x, 10));
    EXPECT_EQ(twin->lowSlider()->value(), c.low);
    EXPECT_EQ(twin->highSlider()->value(), c.high);
}

// A knob's centre is 20 plus its value, so a jump to 60 gives 40 and a jump to 140 gives 120. In
// touch mode the same presses only move the priority.
INSTANTIATE_TEST_SUITE_P(Cases, TwinSliderBetween,
                         testing::Values(
                             // Knob x 30 and 160: a press at 60 is nearer the low one, at 140 the high one.
                             BetweenCase{"TouchModeNearLowMovesNothing", CSlider::TouchMode, 60, 0, 20, 150},
                             BetweenCase{"TouchModeNearHighMovesNothing", CSlider::TouchMode, 140, 1, 20,
                                         150},
                             // Jump mode: the knob's centre lands under the pointer.
                             BetweenCase{"JumpModeNearLow", CSlider::JumpMode, 60, 0, 40, 150},
                             BetweenCase{"JumpModeNearHigh", CSlider::JumpMode, 140, 1, 20, 120}),
                         [](const testing::TestParamInfo<BetweenCase>& info) { return info.param.name; });

TEST_F(TwinSlider, OverlappingKnobsGoToTheHalfThatHadPriority)
{
    // Both knobs now cover x 100 to 119, so the press at 105 hits the two of them and distance
    // cannot decide.
    twin->lowSlider()->setValue(90);
    twin->highSlider()->setValue(90);
    for (const int kind : {CTwinSlider::LowSlider, CTwinSlider::HighSlider})
    {
        twin->setPrioritySlider(kind);
        CSliderChild* expected = kind == CTwinSlider::LowSlider ? twin->lowSlider() : twin->highSlider();
        widget_bench::press(twin, at(105, 10));
        EXPECT_EQ(twin->prioritySlider(), expected);
        EXPECT_EQ(expected->state(), CSlider::Dragging);
        // Ends this drag before the next round gives the other half priority.
        widget_bench::release(twin, at(105, 10));
    }
}

TEST_F(TwinSlider, AfterAMoveTheFirstWheelTurnPicksTheNearerKnobAndLaterTurnsStayWithIt)
{
    // The high half gets priority first, so the low one can only be chosen by its distance from
    // the pointer.
    twin->setPrioritySlider(CTwinSlider::HighSlider);
    widget_bench::move(twin, at(40, 10), Qt::NoButton);
    // One notch of 120 adds ten: 20 becomes 30 here and 40 after the second turn.
    widget_bench::wheel(twin, at(40, 10), 120);
    EXPECT_EQ(twin->lowSlider()->value(), 30);
    // Still the low half, though the wheel now turns over the high knob.
    widget_bench::wheel(twin, at(170, 10), 120);
    EXPECT_EQ(twin->lowSlider()->value(), 40);
    EXPECT_EQ(twin->highSlider()->value(), 150);
    // This move without a button ends the hold of the low half, so the next turn picks again by
    // distance; 170 is the centre of the high knob.
    widget_bench::move(twin, at(170, 10), Qt::NoButton);
    widget_bench::wheel(twin, at(170, 10), 120);
    EXPECT_EQ(twin->highSlider()->value(), 160);
    EXPECT_EQ(twin->lowSlider()->value(), 40);
}

TEST_F(TwinSlider, CopyWritesTwoRecordsLowFirst)
{
    twin->lowSlider()->setValue(33);
    twin->highSlider()->setValue(144);
    const auto records = RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*twin));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].param, kLow);
    EXPECT_EQ(records[0].value, 33u);
    EXPECT_EQ(records[1].param, kHigh);
    EXPECT_EQ(records[1].value, 144u);
}

TEST_F(TwinSlider, ACommandClickResetWritesBothDefaults)
{
    // Both values are moved off their defaults first, and the records cleared after that, so the
    // two writes expected below belong to the reset.
    twin->lowSlider()->setValue(60);
    twin->highSlider()->setValue(90);
    api.clearRecords();
    // At value 90 the high knob starts at x 100, so the click lands on one knob and still resets
    // both halves, low first. Qt reports the Command key on macOS as ControlModifier.
    widget_bench::press(twin, at(100, 10), Qt::LeftButton, Qt::ControlModifier);
    widget_bench::release(twin, at(100, 10), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(api.writtenValues(), (std::vector<int>{20, 150}));
    EXPECT_EQ(twin->lowSlider()->value(), 20);
    EXPECT_EQ(twin->highSlider()->value(), 150);
}

TEST_F(TwinSlider, UnboundItNeitherResetsNorCopies)
{
    // No parameter has this name. The low and high addresses from SetUp stay as they were, yet the
    // twin counts as unbound and lists no address at all.
    twin->setNamedAddress(QStringLiteral("00kTest/kMissing"));
    api.MAPI_assignServer(&page, 0);
    EXPECT_FALSE(twin->isConnected());
    EXPECT_TRUE(twin->getAddressList().isEmpty());
    EXPECT_TRUE(RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*twin)).empty());
}

TEST_F(TwinSlider, ARelativeDragParksThePointerOverTheTwinAndTakesBackBothCursors)
{
    // In this mode the pointer is parked for the length of the drag, so the press warps it once
    // and the release warps it back to where it was pressed.
    api.sliderMode = CSlider::RelativeMode;
    widget_bench::press(twin, at(35, 10));
    ASSERT_EQ(seams.pointer.warps.size(), 1u);
    // The twin's origin plus the half's centre ((200 - 1) / 2, (20 - 1) / 2).
    EXPECT_EQ(seams.pointer.warps[0], twin->mapToGlobal(QPoint(99, 9)));
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    widget_bench::release(twin, at(35, 10));
    EXPECT_EQ(seams.pointer.warps.back(), twin->mapToGlobal(at(35, 10)));
    // The override cursor belongs to the whole application, so one left behind would also show in
    // later tests.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(TwinSlider, KeysGoToTheHalfWithPriority)
{
    twin->setPrioritySlider(CTwinSlider::HighSlider);
    // An arrow key steps by one, 150 to 151, and a page key by ten, 20 to 30, in whichever half
    // has priority at that moment.
    widget_bench::key(twin, Qt::Key_Right);
    EXPECT_EQ(twin->highSlider()->value(), 151);
    EXPECT_EQ(twin->lowSlider()->value(), 20);
    twin->setPrioritySlider(CTwinSlider::LowSlider);
    widget_bench::key(twin, Qt::Key_PageUp);
    EXPECT_EQ(twin->lowSlider()->value(), 30);
    EXPECT_EQ(api.value(kElement, kLow, 0), 30);
}

TEST_F(TwinSlider, ThePointerOverTheTrackShowsTheInformation)
{
    // Counts only what the two moves below cause.
    api.clearRecords();
    widget_bench::move(twin, at(100, 10), Qt::NoButton);
    EXPECT_EQ(api.informationShown(), 1);
    // Below the drawing rectangle (20 high) but inside the twin (30 high).
    widget_bench::move(twin, at(100, 25), Qt::NoButton);
    EXPECT_EQ(api.informationHidden(), 1);
}

} // namespace twin_slider_test
