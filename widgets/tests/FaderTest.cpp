/*
 * Drives a CFader, and once a bare CSlider subclass, with synthetic mouse, wheel, key and focus
 * events and checks the value, knob position, signals, drawn pixels and model writes that follow.
 * A fixture owns the page, a recording memory API that stands for the model, and fakes for timers
 * and pointer. A test that needs the model makes a fader with an address, binds the page, and then
 * acts; the others leave the fader unbound. Time passes only when a test advances the fake timers,
 * so delays are checked to the millisecond. Most expected numbers rest on one geometry in which a
 * pixel of travel equals one value.
 */
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/Fader.h"

namespace fader_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 5;
constexpr int kLevel = 10; // 0..127, default 30
constexpr int kWide = 11;  // 0..1023, default 0

const QColor kEnabledFrame(200, 40, 40);
const QColor kMiddleFrame(40, 200, 40);
const QColor kDisabledFrame(40, 40, 200);

// Widget positions are hit-tested one pixel left and three up: the widget point that lands on a travel point.
QPoint at(int x, int y)
{
    // Adds the offset back: at(10, 63) is the widget point (11, 66), which hit-tests as (10, 63).
    // Wheel tests pass plain points instead, well clear of any edge that matters.
    return QPoint(x + 1, y + 3);
}

// Each column of a strip has a colour of its own.
QColor columnColour(int column)
{
    // Both channels stay within 0 .. 255 for columns 0 to 12. The widest strip here has 11 frames,
    // whose last column is (210, 50, 77).
    return QColor(10 + 20 * column, 250 - 20 * column, 77);
}

// Shared bench for the tests and the base of the parameterised suites, so each test starts with a
// fresh page, model and set of fakes.
class Fader : public testing::Test
{
protected:
    void SetUp() override
    {
        // The numbers after element and parameter are minimum, maximum, default and alternative
        // default. The two resets bring back 30 and 100; the entries with std::nullopt have no
        // alternative default.
        api.addParameter(QStringLiteral("kTest/kLevel"), Parameter{kElement, kLevel, 0, 127, 30, 100, {}});
        api.addParameter(QStringLiteral("kTest/kWide"),
                         Parameter{kElement, kWide, 0, 1023, 0, std::nullopt, {}});
        // The fader's display text asks element 0, parameter 0 of its table.
        api.addParameter(QStringLiteral("kTest/kText"), Parameter{0, 0, 0, 1023, 0, std::nullopt, {}});
        page.resize(200, 300);
    }

    // A vertical fader of 20 x 147 at (20, 20) with a 20 x 20 knob (a 20 x 60 thumb of three frames): 127
    // pixels of travel. Range 0 .. 127; flipped unless told otherwise (the maximum at the top).
    CFader* fader(bool flip = true, const QString& address = QString())
    {
        // The page owns the fader as its parent, so tests do not delete it. A second call in the
        // same test puts another fader at the same place.
        auto* made = new CFader(&page);
        made->setGeometry(20, 20, 20, 147);
        // The frame count turns the 60 pixel high thumb into a knob of 60 / 3 = 20 pixels. Without
        // it the knob would be 60 high and the travel shorter.
        made->setnSubImages(3);
        made->setThumbImage(widget_bench::solidStrip(QSize(20, 20), 1, 3,
                                                     [](int, int row) {
                                                         // Row 0 is the enabled look and row 2 the disabled
                                                         // one. Distinct colours let a single pixel tell
                                                         // which frame was drawn.
                                                         return row == 0   ? kEnabledFrame
                                                                : row == 1 ? kMiddleFrame
                                                                           : kDisabledFrame;
                                                     }));
        made->setFlipValues(flip);
        // With 128 values over 127 pixels of travel, one pixel is one value. Flipped, position =
        // 127 - value, so value 64 puts the knob at 63; many numbers below depend on this.
        made->setRange(0, 127);
        // Setting the address does not connect the fader yet; that takes a call of bind()
        // afterwards. With the default empty address the tests use it unbound.
        made->setNamedAddress(address);
        return made;
    }

    // Connects the addressed faders under the page to the model. Call it after fader(), since it
    // works on the widgets the page has at that moment, and again after an address change.
    void bind() { api.MAPI_assignServer(&page, 0); }

    // Order matters: members are destroyed in reverse, so the page and its faders go first, while
    // the memory API and the fakes they may still use are alive.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

// Signals and gestures
// ---------------------------------------------------------------------------------------------------------

TEST_F(Fader, APressOnTheKnobEndsTheLastDragOpensTheAlternativeDisplayAndStartsADrag)
{
    CFader* made = fader();
    made->setValue(64);
    // The signals are connected after setValue, and one shared list records their order, which
    // separate counters would lose.
    std::vector<std::string> seen;
    QObject::connect(made, &CSlider::sliderReleased, [&seen] { seen.push_back("released"); });
    QObject::connect(made, &CSlider::alternativeDisplayBegin, [&seen] { seen.push_back("begin"); });
    QObject::connect(made, &CSlider::sliderPressed, [&seen] { seen.push_back("pressed"); });
    QObject::connect(made, &CSlider::alternativeDisplayEnd, [&seen] { seen.push_back("end"); });
    const int knob = made->knobPosition();
    // Ten pixels below the knob's start is the middle of its 20 pixels, so the press counts as one
    // on the knob.
    widget_bench::press(made, at(10, knob + 10));
    // The release comes first even though no drag was running: a press closes the previous gesture
    // before it opens its own.
    EXPECT_EQ(seen, (std::vector<std::string>{"released", "begin", "pressed"}));
    EXPECT_EQ(made->state(), CSlider::Dragging);
    seen.clear();
    widget_bench::release(made, at(10, knob + 10));
    // The drag ends: the release of the knob, then the display closes.
    EXPECT_EQ(seen, (std::vector<std::string>{"released", "end"}));
    EXPECT_EQ(made->state(), CSlider::Idle);
}

TEST_F(Fader, APressDragAndReleaseIsOneGestureAndOneUndoStep)
{
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    ASSERT_TRUE(made->isConnected());
    ASSERT_EQ(made->value(), 30);
    // Drops whatever binding recorded, so that the counts below belong to the drag alone.
    api.clearRecords();
    // The bound value 30 puts the knob at 127 - 30 = 97. Ten moves of two pixels take it to 77,
    // which is value 50.
    const int knob = made->knobPosition();
    widget_bench::press(made, at(10, knob + 10));
    for (int step = 1; step <= 10; ++step)
        widget_bench::move(made, at(10, knob + 10 - 2 * step));
    widget_bench::release(made, at(10, knob - 10));
    // Twenty pixels up over 127 pixels of 0 .. 127, flipped: twenty values up.
    EXPECT_EQ(made->value(), 50);
    EXPECT_EQ(api.value(kElement, kLevel, 0), 50);
    // Ten moves changed the value, yet they must share one gesture, closed by the release.
    // Otherwise a single undo would take back only a part of the drag.
    ASSERT_EQ(api.gestures().size(), 1u);
    EXPECT_TRUE(api.gestures()[0].released);
    const auto steps = api.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].size(), 1u);
    // An undo step holds the value from before the gesture, 30, not the one that was reached.
    EXPECT_EQ(steps[0][0].value, 30u);
}

// Wheel
// -------------------------------------------------------------------------------------------------------------

struct WheelCase
{
    const char* name;
    Qt::Orientation orientation;
    bool flip;
    // Wheel angle in eighths of a degree, Qt's unit; 120 is one notch of a usual wheel.
    int delta;
    // Expected difference from the starting value 60, with its sign.
    int change;
};

class FaderWheel : public Fader, public testing::WithParamInterface<WheelCase>
{
};

TEST_P(FaderWheel, TheWheelStepsByTheLargerStepPerNotch)
{
    const WheelCase& c = GetParam();
    CFader* made = fader(c.flip);
    if (c.orientation == Qt::Horizontal)
    {
        // The geometry has to be turned along with the orientation: 147 pixels now lie along the
        // horizontal axis.
        made->setOrientation(Qt::Horizontal);
        made->setGeometry(20, 20, 147, 20);
    }
    // The steps 1 and 10 differ, so the result shows which one the wheel uses. A delta of 240 is
    // two notches and moves by 2 * 10 = 20, where the small step would give 2.
    made->setSteps(1, 10);
    made->setValue(60);
    widget_bench::wheel(made, QPoint(10, 10), c.delta);
    EXPECT_EQ(made->value(), 60 + c.change);
}

// Only whole notches count: 119 / 120 gives none and 180 / 120 gives one, for either sign. The
// start at 60 leaves room for 20 both ways, so no case is cut off by the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaderWheel,
    testing::Values(WheelCase{"BelowANotchDoesNothing", Qt::Vertical, true, 119, 0},
                    WheelCase{"BelowANotchDownDoesNothing", Qt::Vertical, true, -119, 0},
                    // A vertical fader steps against the wheel; a flipped one then rises when turned up.
                    WheelCase{"TwoNotchesUpFlipped", Qt::Vertical, true, 240, 20},
                    WheelCase{"TwoNotchesDownFlipped", Qt::Vertical, true, -240, -20},
                    WheelCase{"TwoNotchesUpUnflipped", Qt::Vertical, false, 240, -20},
                    // A horizontal fader steps with the wheel.
                    WheelCase{"TwoNotchesUpHorizontal", Qt::Horizontal, false, 240, 20},
                    WheelCase{"OneAndAHalfNotchesIsOne", Qt::Horizontal, false, 180, 10}),
    [](const testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

TEST_F(Fader, TheWheelOutsideTheDrawingRectangleDoesNothing)
{
    CFader* made = fader();
    // The rectangle covers y 40 to 99. The wheel at y 20 is therefore outside it, though still on
    // the widget, and the one at y 60 is inside.
    made->setEntireSliderSize(QRect(0, 40, 20, 60));
    made->setValue(60);
    widget_bench::wheel(made, QPoint(10, 20), 240);
    EXPECT_EQ(made->value(), 60);
    widget_bench::wheel(made, QPoint(10, 60), 240);
    EXPECT_EQ(made->value(), 80);
}

TEST_F(Fader, TheWheelHandsTheFocusToTheEditorWindow)
{
    widget_bench::FakeEditorWindow editor;
    editor.resize(200, 300);
    // This fader is built by hand because its parent must be the editor window. It keeps the
    // unflipped default, so the notch down below raises the value from 60 to 70.
    auto* made = new CFader(&editor);
    made->setGeometry(20, 20, 20, 147);
    made->setRange(0, 127);
    made->setValue(60);
    editor.show();
    // QApplication::focusWidget() reports a widget of the active window only. The window is shown,
    // activated and its events drained before the fader takes the focus.
    QApplication::setActiveWindow(&editor);
    widget_bench::drainEvents();
    made->setFocus();
    widget_bench::wheel(made, QPoint(10, 10), -120);
    EXPECT_EQ(made->value(), 70);
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_FALSE(editor.focusReasons.empty());
    EXPECT_EQ(editor.focusReasons.back(), Qt::OtherFocusReason);
}

// Keys
// -------------------------------------------------------------------------------------------------------------

struct KeyCase
{
    const char* name;
    int key;
    // Expected value after one key press, starting from 60.
    int value;
};

class FaderKeys : public Fader, public testing::WithParamInterface<KeyCase>
{
};

TEST_P(FaderKeys, KeysStepTheValue)
{
    CFader* made = fader();
    // A small step of 2 and a large one of 16 give different results: the arrows lead to 58 or 62,
    // the page keys to 44 or 76.
    made->setSteps(2, 16);
    made->setValue(60);
    widget_bench::key(made, GetParam().key);
    EXPECT_EQ(made->value(), GetParam().value);
}

// The fader is flipped here, yet Up and PageUp raise the value, and Home and End mean minimum and
// maximum rather than a side of the travel.
INSTANTIATE_TEST_SUITE_P(Cases, FaderKeys,
                         testing::Values(KeyCase{"Home", Qt::Key_Home, 0}, KeyCase{"End", Qt::Key_End, 127},
                                         KeyCase{"Left", Qt::Key_Left, 58}, KeyCase{"Down", Qt::Key_Down, 58},
                                         KeyCase{"Up", Qt::Key_Up, 62}, KeyCase{"Right", Qt::Key_Right, 62},
                                         KeyCase{"PageUp", Qt::Key_PageUp, 76},
                                         KeyCase{"PageDown", Qt::Key_PageDown, 44},
                                         KeyCase{"OtherKeysAreLeftAlone", Qt::Key_A, 60}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(Fader, ReleasingShiftEndsTheFineModeAndFocusOutEndsTheDrag)
{
    CFader* made = fader();
    made->setValue(100);
    const int y = made->knobPosition() + 10;
    widget_bench::press(made, at(10, y), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(made, at(10, y), Qt::LeftButton, Qt::ShiftModifier);
    // Eight pixels up at four pixels a step make two steps, 100 to 102. A normal drag would have
    // reached 108.
    widget_bench::move(made, at(10, y - 8), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(made->value(), 102);
    // A release of the mouse while Shift stays down keeps the fine mode.
    widget_bench::release(made, at(10, y - 8), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(made->fineMode());
    // Sent straight to the widget, so the test needs neither a shown window nor the real keyboard
    // focus. sendEvent returns after the event has been handled.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(made, &up);
    EXPECT_FALSE(made->fineMode());

    // Focus out in the middle of a drag: idle, fine mode off.
    const int knob = made->knobPosition();
    // The knob position is read again because the fine drag moved it: value 102 is position 25,
    // and a press based on the old place would be off centre.
    widget_bench::press(made, at(10, knob + 10), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(made, at(10, knob + 10), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(made->fineMode());
    // No mouse release follows the focus loss, so the focus event alone has to end the drag and
    // the fine mode.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(made, &out);
    EXPECT_FALSE(made->fineMode());
    EXPECT_EQ(made->state(), CSlider::Idle);
}

TEST_F(Fader, AHorizontalFaderTurnsItsSizePolicyAndWheelDirection)
{
    CFader* made = fader(false);
    // A fader may grow along its axis and is fixed across it. The orientation change has to swap
    // both policies.
    EXPECT_EQ(made->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(made->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_FALSE(made->horDir());
    made->setOrientation(Qt::Horizontal);
    EXPECT_EQ(made->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(made->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_TRUE(made->horDir());
    // The knob is as wide as the thumb's frame is high along the axis now: 20 x 20, the size hint 80 x 20.
    EXPECT_EQ(made->sizeHint(), QSize(80, 20));
}

// Drag
// -------------------------------------------------------------------------------------------------------------

TEST_F(Fader, ADragBackToWhereItBeganPutsTheKnobBack)
{
    CFader* made = fader();
    made->setValue(64);
    const int y = made->knobPosition() + 10;
    widget_bench::press(made, at(10, y));
    widget_bench::move(made, at(10, y - 10));
    // Position 63 goes to 53, which is 127 - 53 = 74. Returning to the press point must give
    // exactly 64, so no rounding or drift may build up between moves.
    EXPECT_EQ(made->value(), 74);
    widget_bench::move(made, at(10, y));
    EXPECT_EQ(made->value(), 64);
    widget_bench::release(made, at(10, y));
    EXPECT_EQ(made->value(), 64);
}

TEST_F(Fader, AFineDragMovesOneStepPerFourPixelsAndHoldsAtTheMaximumUntilThePointerComesBack)
{
    CFader* made = fader();
    made->setValue(120);
    const int knob = made->knobPosition();
    ASSERT_EQ(knob, 7);
    const int y = knob + 10;
    widget_bench::press(made, at(10, y), Qt::LeftButton, Qt::ShiftModifier);
    // A move without travel comes first so that the fine mode is on, as asserted next, before any
    // distance is measured.
    widget_bench::move(made, at(10, y), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(made->fineMode());
    std::vector<int> values;
    for (int up = 1; up <= 8; ++up)
    {
        widget_bench::move(made, at(10, y - up), Qt::LeftButton, Qt::ShiftModifier);
        values.push_back(made->value());
    }
    // Steps fall on the fourth and eighth pixel. The fraction in between has to be kept from move
    // to move, as single pixels rounded one by one would add up to nothing.
    EXPECT_EQ(values, (std::vector<int>{120, 120, 120, 121, 121, 121, 121, 122}));
    // 28 pixels above the start reach 127; further up is held there.
    widget_bench::move(made, at(10, y - 40), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(made->value(), 127);
    // The pointer has come back by four pixels but is still beyond the 28 where 127 was reached,
    // so the value holds.
    widget_bench::move(made, at(10, y - 36), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(made->value(), 127);
    // Four pixels below where the maximum was reached: one step down at once.
    widget_bench::move(made, at(10, y - 24), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(made->value(), 126);
    widget_bench::release(made, at(10, y - 24), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(made->value(), 126);
}

TEST_F(Fader, AFineDragMovesTheKnobWithThePointerWhateverTheValueDirection)
{
    // Unflipped, the minimum is at the top: moving up lowers the value.
    CFader* made = fader(false);
    made->setValue(60);
    const int y = made->knobPosition() + 10;
    widget_bench::press(made, at(10, y), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(made, at(10, y), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(made, at(10, y - 8), Qt::LeftButton, Qt::ShiftModifier);
    // Eight pixels up are two fine steps towards the minimum, 60 to 58. The distance per step is
    // the same as on a flipped fader; only the sign of the value differs.
    EXPECT_EQ(made->value(), 58);
}

TEST_F(Fader, WithATravelRectangleAPressOutsideDoesNothingAndPositionsCountFromItsStart)
{
    CFader* made = fader();
    made->setGeometry(20, 20, 20, 187);
    // The widget is 40 pixels higher, but the rectangle keeps the length at 147 and with it the
    // travel at 127. It covers y 20 to 166, so the press at y 10 is outside.
    made->setSlideRange(QRect(0, 20, 20, 147));
    made->setValue(64);
    int begins = 0;
    QObject::connect(made, &CSlider::alternativeDisplayBegin, [&begins] { ++begins; });
    widget_bench::press(made, at(10, 10));
    widget_bench::move(made, at(10, 5));
    // The full press, move and release is played outside, so a drag that had wrongly begun would
    // show in the value or in the count.
    widget_bench::release(made, at(10, 5));
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(made->value(), 64);
    // The knob lies at travel position 63, that is 20 + 63 in the widget.
    ASSERT_EQ(made->knobPosition(), 63);
    widget_bench::press(made, at(10, 20 + 63 + 10));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(made->state(), CSlider::Dragging);
    // Ten pixels up from the press point moves the knob from 63 to 53, value 74. The rectangle's
    // offset of 20 applies to both points and cancels out.
    widget_bench::move(made, at(10, 20 + 63));
    EXPECT_EQ(made->value(), 74);
    widget_bench::release(made, at(10, 20 + 63));
}

TEST_F(Fader, RelativeModeParksThePointerAtTheCentreAndPutsItBackWhereTheDragBegan)
{
    // The fader takes its mouse mode from the memory API, so the mode is set on the API and the
    // fader is bound to it before the press.
    api.sliderMode = CSlider::RelativeMode;
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    made->setValue(64);
    // The centre of a 20 x 147 rectangle in QRect's integer arithmetic: 19 / 2 = 9 and 146 / 2 =
    // 73.
    const QPoint centre = made->mapToGlobal(QPoint(9, 73));
    // Still on the knob but away from its middle, so that returning the pointer to the press point
    // can be told from putting it on the knob's centre.
    const QPoint pressed = at(10, made->knobPosition() + 15);
    widget_bench::press(made, pressed);
    ASSERT_EQ(seams.pointer.warps.size(), 1u);
    EXPECT_EQ(seams.pointer.warps[0], centre);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // Ten pixels up from the parked pointer: the knob follows by ten, and the pointer is parked again.
    widget_bench::move(made, made->mapFromGlobal(centre) + QPoint(0, -10));
    EXPECT_EQ(made->value(), 74);
    ASSERT_EQ(seams.pointer.warps.size(), 2u);
    EXPECT_EQ(seams.pointer.warps[1], centre);
    // Each move is measured from the parked pointer, not from the last one. Five pixels above the
    // centre therefore add 5 to 74, although the pointer position is lower than in the move
    // before.
    widget_bench::move(made, made->mapFromGlobal(centre) + QPoint(0, -5));
    EXPECT_EQ(made->value(), 79);
    widget_bench::release(made, made->mapFromGlobal(centre));
    EXPECT_EQ(seams.pointer.warps.back(), made->mapToGlobal(pressed));
    // The hidden cursor is an application-wide override. A release that left it on the stack would
    // hide the pointer outside the fader and in later tests too.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Fader, RelativeModeMovesTheKnobFromWhereItIsWhenPressedBesideIt)
{
    api.sliderMode = CSlider::RelativeMode;
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    made->setValue(64);
    const QPoint centre = made->mapToGlobal(QPoint(9, 73));
    // The knob covers 63 to 82, so 130 is beside it. In this mode such a press starts a drag
    // without changing the value.
    widget_bench::press(made, at(10, 130));
    EXPECT_EQ(made->value(), 64);
    EXPECT_EQ(made->state(), CSlider::Dragging);
    widget_bench::move(made, made->mapFromGlobal(centre) + QPoint(0, 6));
    // Six pixels below the parked centre lower the knob from 63 to 69, value 58. The distance from
    // the press point to the knob plays no part.
    EXPECT_EQ(made->value(), 58);
    widget_bench::release(made, made->mapFromGlobal(centre));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Fader, TouchModeIgnoresAPressBesideTheKnob)
{
    // An unbound fader serves for this mode; no mode is set on the API.
    CFader* made = fader();
    made->setValue(64);
    widget_bench::press(made, at(10, 130));
    widget_bench::move(made, at(10, 120));
    EXPECT_EQ(made->value(), 64);
    EXPECT_EQ(made->state(), CSlider::Idle);
    widget_bench::release(made, at(10, 120));
    EXPECT_EQ(made->value(), 64);
}

TEST_F(Fader, JumpModePutsTheKnobsCentreUnderThePointerAndTheDragGoesOn)
{
    api.sliderMode = CSlider::JumpMode;
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    made->setValue(64);
    widget_bench::press(made, at(10, 110));
    // The knob starts half its length above the pointer: 110 - 10 = 100.
    EXPECT_EQ(made->knobPosition(), 100);
    // Knob position 100 of 127, flipped: 27.
    EXPECT_EQ(made->value(), 27);
    EXPECT_EQ(made->state(), CSlider::Dragging);
    widget_bench::move(made, at(10, 105));
    // The drag continues from the jumped position, five pixels up from 100, and the release leaves
    // 127 - 95 = 32 in the model.
    EXPECT_EQ(made->knobPosition(), 95);
    EXPECT_EQ(made->value(), 32);
    widget_bench::release(made, at(10, 105));
    EXPECT_EQ(api.value(kElement, kLevel, 0), 32);
}

struct RampCase
{
    const char* name;
    bool flip;
};

class FaderRamp : public Fader, public testing::WithParamInterface<RampCase>
{
};

TEST_P(FaderRamp, RampModeStepsTheKnobTowardsThePointerUntilTheRelease)
{
    api.sliderMode = CSlider::RampMode;
    CFader* made = fader(GetParam().flip, QStringLiteral("00kTest/kLevel"));
    bind();
    made->setValue(64);
    // The knob starts at 63 flipped and at 64 unflipped. Positions are compared relative to this
    // start, so both cases share the checks while their values move in opposite directions.
    const int start = made->knobPosition();
    widget_bench::press(made, at(10, 140));
    EXPECT_TRUE(made->rampActive());
    // One step at once, the next after 500 ms, then one every 30 ms; each moves the knob down a pixel.
    EXPECT_EQ(made->knobPosition(), start + 1);
    seams.timers.advance(499);
    EXPECT_EQ(made->knobPosition(), start + 1);
    seams.timers.advance(1);
    // The timeline: one step at the press, the second at 500 ms, and the third and fourth at 530
    // and 560 ms, hence start + 4 after the next advance.
    EXPECT_EQ(made->knobPosition(), start + 2);
    seams.timers.advance(60);
    EXPECT_EQ(made->knobPosition(), start + 4);
    widget_bench::release(made, at(10, 140));
    EXPECT_FALSE(made->rampActive());
    // Time for ten more steps passes after the release; the knob stays only if the release stopped
    // the timer.
    seams.timers.advance(300);
    EXPECT_EQ(made->knobPosition(), start + 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaderRamp,
                         testing::Values(RampCase{"Flipped", true}, RampCase{"Unflipped", false}),
                         [](const testing::TestParamInfo<RampCase>& info) { return info.param.name; });

TEST_F(Fader, ARampStopsWhenTheKnobsCentreReachesThePointer)
{
    api.sliderMode = CSlider::RampMode;
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    made->setValue(64);
    // Knob 63 .. 82, centre 73: the pointer at 90 is reached after 17 steps of a pixel.
    widget_bench::press(made, at(10, 90));
    // This leaves time for 1 + 1 + 20 = 22 steps, more than the 17 needed, so the stop must come
    // from reaching the pointer and not from running out of time.
    seams.timers.advance(500 + 30 * 20);
    EXPECT_EQ(made->getRealPosition(), 90);
    seams.timers.advance(300);
    EXPECT_EQ(made->getRealPosition(), 90);
    widget_bench::release(made, at(10, 90));
}

TEST_F(Fader, AShiftPressBeforeARampMakesItAFineRamp)
{
    api.sliderMode = CSlider::RampMode;
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    made->setValue(64);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    // The mouse press below carries no Shift modifier. The fader has to remember this key press to
    // make the ramp a fine one.
    QCoreApplication::sendEvent(made, &shift);
    // The first step turns the fine mode on; each step is a quarter value (127 / 127 / 4), the fourth at 560
    // ms.
    widget_bench::press(made, at(10, 20));
    EXPECT_TRUE(made->fineMode());
    EXPECT_EQ(made->value(), 64);
    // The third step falls at 530 ms and brings the sum to three quarters, so 64 is still shown.
    seams.timers.advance(500 + 30);
    EXPECT_EQ(made->value(), 64);
    seams.timers.advance(30);
    EXPECT_EQ(made->value(), 65);
    widget_bench::release(made, at(10, 20));
}

TEST_F(Fader, AJumpModePressWithShiftStartsAFineDragWithoutJumping)
{
    api.sliderMode = CSlider::JumpMode;
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    made->setValue(64);
    widget_bench::press(made, at(10, 110), Qt::LeftButton, Qt::ShiftModifier);
    // Here the press itself turns the fine mode on, before any move. Without Shift the same press
    // would have jumped to 27.
    EXPECT_TRUE(made->fineMode());
    EXPECT_EQ(made->value(), 64);
    EXPECT_EQ(made->state(), CSlider::Dragging);
    widget_bench::move(made, at(10, 110), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(made, at(10, 102), Qt::LeftButton, Qt::ShiftModifier);
    // Eight pixels at four a step raise 64 by two. The pointer stays away from the knob the whole
    // time, so only its movement counts.
    EXPECT_EQ(made->value(), 66);
    widget_bench::release(made, at(10, 102), Qt::LeftButton, Qt::ShiftModifier);
}

TEST_F(Fader, AnUnboundSliderPagesOnAPressBesideTheKnobAndRepeatsWhileHeld)
{
    // A plain slider that is no memory proxy: the base's own paging.
    class Plain : public CSlider
    {
    public:
        // Range 0 to 100, page step 10, value 50. The transformation below returns its input, so
        // positions are not mirrored.
        explicit Plain(QWidget* parent) : CSlider(0, 100, 10, 50, Qt::Horizontal, parent) {}
        int applyFlipedTransformation(int value, int, int) const override { return value; }
        int tableId() const override { return 0; }
    };
    auto* plain = new Plain(&page);
    plain->setGeometry(0, 0, 160, 30);
    const QRect knob = plain->sliderRect();
    // Twenty pixels past the knob's right edge lie on the side of the larger values, so the press
    // pages up by 10 at once.
    widget_bench::press(plain, at(knob.right() + 20, knob.center().y()));
    EXPECT_EQ(plain->value(), 60);
    EXPECT_EQ(plain->state(), CSlider::PagingUp);
    seams.timers.advance(300);
    EXPECT_EQ(plain->value(), 60);
    seams.timers.advance(200);
    // Nothing repeats in the first 300 ms; by 500 ms two more pages have followed. The last check
    // shows that the release ends the repetition.
    EXPECT_EQ(plain->value(), 80);
    widget_bench::release(plain, at(knob.right() + 20, knob.center().y()));
    seams.timers.advance(500);
    EXPECT_EQ(plain->value(), 80);
}

// Fader mapping and look
// ---------------------------------------------------------------------------------------------------------

TEST_F(Fader, FlippedValuesPutZeroAtTheFarEndAndTheWheelStillRaisesTheValue)
{
    CFader* made = fader(true);
    made->setValue(0);
    EXPECT_EQ(made->knobPosition(), 127);
    std::vector<int> positions;
    QObject::connect(made, &CSlider::changePos,
                     [&positions](int position) { positions.push_back(position); });
    // The list is connected after the first setValue(0), so it holds just the positions for 127
    // and 100, which are 0 and 27.
    made->setValue(127);
    EXPECT_EQ(made->knobPosition(), 0);
    made->setValue(100);
    EXPECT_EQ(positions, (std::vector<int>{0, 27}));
    made->setValue(0);
    // One notch up from 0 gives 10, although position 127 means the knob has to move up the
    // travel, against the growing position.
    widget_bench::wheel(made, QPoint(10, 140), 120);
    EXPECT_EQ(made->value(), 10);
    CFader* plain = fader(false);
    plain->setValue(0);
    EXPECT_EQ(plain->knobPosition(), 0);
}

struct CentreCase
{
    const char* name;
    int minimum;
    int maximum;
    int position;
    int value;
};

class FaderCentre : public Fader, public testing::WithParamInterface<CentreCase>
{
};

TEST_P(FaderCentre, TheMiddleOfTheTravelIsTheCentreValue)
{
    const CentreCase& c = GetParam();
    CFader* made = fader(false);
    // 100 pixels of travel.
    made->setGeometry(20, 20, 20, 120);
    made->setRange(c.minimum, c.maximum);
    // Turns on the special rule for the middle position, which takes the centre value of the range
    // directly.
    made->setStopCenterAbsolutely(true);
    // The cases are written for 120 - 20 = 100 pixels; at another travel position 50 would not be
    // the middle.
    ASSERT_EQ(made->available(), 100);
    EXPECT_EQ(made->valueFromPosition(c.position), c.value);
}

// Halves go up, also below zero: 127 / 2 gives 64, -1 / 2 gives 0 and -3 / 2 gives -1. Beside the
// middle, 51 * 127 / 100 = 64.77 rounds to 65.
INSTANTIATE_TEST_SUITE_P(Cases, FaderCentre,
                         testing::Values(CentreCase{"OddSumRoundsUp", 0, 127, 50, 64},
                                         CentreCase{"AroundZero", -64, 63, 50, 0},
                                         CentreCase{"EvenSum", 0, 100, 50, 50},
                                         CentreCase{"NegativeOddSum", -65, 62, 50, -1},
                                         // Beside the middle the linear mapping holds: 51 of 100 over 127.
                                         CentreCase{"BesideTheMiddle", 0, 127, 51, 65}),
                         [](const testing::TestParamInfo<CentreCase>& info) { return info.param.name; });

TEST_F(Fader, AThumbOfThreeFramesIsOneKnobAndADisabledFaderDrawsTheThird)
{
    CFader* made = fader(true);
    EXPECT_EQ(made->sliderRect().size(), QSize(20, 20));
    EXPECT_EQ(made->getSlideLength(), 20);
    EXPECT_EQ(made->getSlideThickness(), 20);
    EXPECT_EQ(made->available(), 127);
    EXPECT_EQ(made->sizeHint(), QSize(20, 80));
    // The maximum of a flipped fader puts the knob at 0 to 19. The pixels (0, 0) and (19, 19) are
    // its corners and (10, 20) is the first row below it.
    made->setValue(127);
    // The look is read from the double buffer, so it has to be redrawn after each change, or the
    // check would see the previous picture.
    made->flushErasePixmap(true);
    QPixmap look = made->doubleBufferPixmap();
    EXPECT_EQ(pixel(look, 0, 0), kEnabledFrame);
    EXPECT_EQ(pixel(look, 19, 19), kEnabledFrame);
    EXPECT_EQ(pixel(look, 10, 20).alpha(), 0);
    made->setEnabled(false);
    made->flushErasePixmap(true);
    look = made->doubleBufferPixmap();
    EXPECT_EQ(pixel(look, 10, 10), kDisabledFrame);
    made->setEnabled(true);
    // Asks for the disabled frame on an enabled fader, so the look and the enabled state can
    // differ.
    made->useDisabledImage(true);
    made->flushErasePixmap(true);
    EXPECT_EQ(pixel(made->doubleBufferPixmap(), 10, 10), kDisabledFrame);
}

TEST_F(Fader, TheKnobIsDrawnAtItsPositionOverTheBackground)
{
    CFader* made = fader(true);
    made->setPixmap(
        widget_bench::solidStrip(QSize(20, 147), 1, 1, [](int, int) { return QColor(Qt::white); }));
    // Value 64 flipped is position 63. The four pixels below test both edges of the 20 pixel knob,
    // inside and outside.
    made->setValue(64);
    made->flushErasePixmap(true);
    const QPixmap look = made->doubleBufferPixmap();
    // 63 .. 82.
    EXPECT_EQ(pixel(look, 5, 62), QColor(Qt::white));
    EXPECT_EQ(pixel(look, 5, 63), kEnabledFrame);
    EXPECT_EQ(pixel(look, 5, 82), kEnabledFrame);
    EXPECT_EQ(pixel(look, 5, 83), QColor(Qt::white));
}

struct StripCase
{
    const char* name;
    // Zero selects the strip that is too narrow for the fader instead of one with no pixels.
    int frames;
    int minimum;
    int maximum;
    int value;
    int frame;
};

class FaderStrip : public Fader, public testing::WithParamInterface<StripCase>
{
};

TEST_P(FaderStrip, TheStripShowsTheValuesFrame)
{
    const StripCase& c = GetParam();
    CFader* made = fader(false);
    made->setGeometry(20, 20, 20, 100);
    // Frames lie across for a vertical fader; a strip narrower than the fader has no frame.
    made->setStripPixmap(
        c.frames > 0
            ? widget_bench::solidStrip(QSize(20, 100), c.frames, 1,
                                       [](int column, int) { return columnColour(column); })
            : widget_bench::solidStrip(QSize(10, 100), 1, 1, [](int, int) { return columnColour(0); }));
    made->setRange(c.minimum, c.maximum);
    made->setValue(c.value);
    // The expected frames follow (value - minimum) * (frames - 1) / range, rounded down: 1022 * 10
    // / 1023 is 9, and only the maximum reaches 10.
    EXPECT_EQ(made->stripFrame(), c.frame);
    made->flushErasePixmap(true);
    // With a travel of 80 the middle values would put a knob over y 50. The check thus also
    // expects the strip to be shown there in place of the thumb. Column 5 lies within the narrow
    // strip as well.
    EXPECT_EQ(pixel(made->doubleBufferPixmap(), 5, 50), columnColour(c.frame));
}

// The negative range checks that the minimum is subtracted: 64 * 10 / 127 is 5. The empty range 7
// to 7 must give frame 0 without a division by zero.
INSTANTIATE_TEST_SUITE_P(Cases, FaderStrip,
                         testing::Values(StripCase{"Minimum", 11, 0, 1023, 0, 0},
                                         StripCase{"Middle", 11, 0, 1023, 512, 5},
                                         StripCase{"JustBelowTheLast", 11, 0, 1023, 1022, 9},
                                         StripCase{"Maximum", 11, 0, 1023, 1023, 10},
                                         StripCase{"NegativeRange", 11, -64, 63, 0, 5},
                                         StripCase{"EmptyRange", 11, 7, 7, 7, 0},
                                         StripCase{"NoFrames", 0, 0, 1023, 512, 0}),
                         [](const testing::TestParamInfo<StripCase>& info) { return info.param.name; });

TEST_F(Fader, TheTextOfAChangeWhileSignalsAreBlockedFollows50MsLaterOnlyWhenTheyAreUnblocked)
{
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    std::vector<QString> texts;
    QObject::connect(made, &CFader::textualValueChange,
                     [&texts](const QString& text) { texts.push_back(text); });
    made->setValue(40);
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("40")}));
    // From table 5, the fader's default.
    EXPECT_EQ(api.lastDisplayTable(), 5);
    texts.clear();

    made->blockSignals(true);
    made->setValue(41);
    // Unblocking does not itself send the text. It arrives when the 50 ms are over, and it then
    // reads 41.
    made->blockSignals(false);
    EXPECT_TRUE(texts.empty());
    seams.timers.advance(49);
    EXPECT_TRUE(texts.empty());
    seams.timers.advance(1);
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("41")}));
    texts.clear();

    made->blockSignals(true);
    made->setValue(42);
    // The signals are still blocked when the 50 ms run out, so this text is dropped for good.
    // Unblocking later and waiting another 100 ms does not bring it back.
    seams.timers.advance(100);
    made->blockSignals(false);
    seams.timers.advance(100);
    EXPECT_TRUE(texts.empty());
    // The value was written either way.
    EXPECT_EQ(api.value(kElement, kLevel, 0), 42);
}

TEST_F(Fader, UnboundItWritesNothingAndItsPolishTextIsTheNumber)
{
    CFader* made = fader(true);
    std::vector<QString> texts;
    QObject::connect(made, &CFader::textualValueChange,
                     [&texts](const QString& text) { texts.push_back(text); });
    made->setValue(17);
    EXPECT_TRUE(texts.empty());
    // Sends the polish event that a widget otherwise gets before it is first shown. Up to this
    // point the unbound fader has sent no text.
    made->ensurePolished();
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("17")}));
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Fader, AFaderGivenANewAddressWritesNothingUntilItIsBoundAgain)
{
    // A new address unbinds the fader; the old address stays until the next binding and must not be written.
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    api.clearRecords();
    made->setNamedAddress(QStringLiteral("00kTest/kWide"));
    ASSERT_FALSE(made->isConnected());
    made->setValue(17);
    EXPECT_TRUE(api.writes().empty());
    EXPECT_EQ(api.value(kElement, kLevel, 0), 30);
    bind();
    api.clearRecords();
    made->setValue(18);
    // Exactly one write, and it goes to the new address. The old parameter keeps the 30 checked
    // above.
    EXPECT_EQ(api.writtenValues(), (std::vector<int>{18}));
    EXPECT_EQ(api.value(kElement, kWide, 0), 18);
}

TEST_F(Fader, ARefreshShowsTheModelWithoutWritingAndAResetWritesTheDefault)
{
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    EXPECT_EQ(made->value(), 30);
    api.clearRecords();
    api.setValue(kElement, kLevel, 0, 90);
    // The model is changed first and the fader told afterwards. The fader must not write the value
    // back, or one change in the model would set off another.
    api.notify(kElement, kLevel, 0);
    EXPECT_EQ(made->value(), 90);
    EXPECT_TRUE(api.writes().empty());
    made->reset2defaults(0);
    EXPECT_EQ(made->value(), 30);
    // A reset counts as an edit, unlike the refresh before it, so the default is written to the
    // model once.
    EXPECT_EQ(api.writtenValues(), (std::vector<int>{30}));
    made->reset2AltDefaults(0);
    EXPECT_EQ(made->value(), 100);
}

TEST_F(Fader, ANotificationFromAWorkerThreadIsShownOnTheGuiThread)
{
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    api.setValue(kElement, kLevel, 0, 77);
    api.notifyFromWorker(kElement, kLevel, 0, 3);
    // Still the old value: the worker's notification is queued and takes effect when the GUI
    // thread runs its events.
    EXPECT_EQ(made->value(), 30);
    widget_bench::drainEvents();
    EXPECT_EQ(made->value(), 77);
}

TEST_F(Fader, ThePointerOverTheDrawingRectangleShowsTheParameterInformation)
{
    CFader* made = fader(true, QStringLiteral("00kTest/kLevel"));
    bind();
    // The rectangle covers y 20 to 119, so the hover at 50 is inside and the one at 130 is
    // outside, though on the widget.
    made->setEntireSliderSize(QRect(0, 20, 20, 100));
    api.clearRecords();
    // Moves without a button are plain hovering, so no drag can be the cause of the information
    // being shown.
    widget_bench::move(made, at(10, 50), Qt::NoButton);
    EXPECT_EQ(api.informationShown(), 1);
    widget_bench::move(made, at(10, 130), Qt::NoButton);
    EXPECT_EQ(api.informationHidden(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(made, &leave);
    // Leaving the widget hides the information again even though it was already hidden, hence the
    // count of two.
    EXPECT_EQ(api.informationHidden(), 2);
}

// A memory API with a non-linear fader curve: position = value / 2 over the travel, value = position * 2.
class CurveMemAPI : public RecordingMemAPI
{
public:
    int MAPI_faderConvertNonLinearToLinear(int& position, short, short, int value) override
    {
        // Integer division drops the half: values 100 and 101 both give position 50.
        position = value / 2;
        return kSuccess;
    }
    int MAPI_faderConvertLinearToNonLinear(int& value, short, short, int position) override
    {
        value = position * 2;
        return kSuccess;
    }
    // A typed number of table 5 counts tenths.
    int MAPI_getIndFloatParam(int table, float value, int) override
    {
        // Tables other than 5 get -1, so a fader that asked the wrong one would not reach the
        // expected value.
        return table == 5 ? static_cast<int>(value * 10.0f) : -1;
    }
};

TEST_F(Fader, ABoundFaderMapsThroughTheMemoryAPIsCurveThenTheFlip)
{
    // Declared before the host, so the host and its fader are destroyed first, while the API they
    // are bound to still exists.
    CurveMemAPI curve;
    curve.addParameter(QStringLiteral("kTest/kLevel"), Parameter{kElement, kLevel, 0, 127, 30, 100, {}});
    QWidget host;
    auto* made = new CFader(&host);
    made->setGeometry(0, 0, 20, 147);
    made->setnSubImages(3);
    made->setThumbImage(
        widget_bench::solidStrip(QSize(20, 20), 1, 3, [](int, int) { return kEnabledFrame; }));
    made->setNamedAddress(QStringLiteral("00kTest/kLevel"));
    curve.MAPI_assignServer(&host, 0);
    ASSERT_TRUE(made->isConnected());
    // Unflipped: the curve's answer as it is; flipped: mirrored over the travel of 127.
    EXPECT_EQ(made->positionFromValue(100), 50);
    EXPECT_EQ(made->valueFromPosition(30), 60);
    made->setFlipValues(true);
    // Towards a position the curve comes first and the flip second: 100 gives 50, then 127 - 50 =
    // 77.
    EXPECT_EQ(made->positionFromValue(100), 77);
    // Back from a position the order is reversed: 127 - 30 = 97, which the curve doubles to 194.
    // The result is not limited to the parameter's maximum of 127.
    EXPECT_EQ(made->valueFromPosition(30), 194);
}

TEST_F(Fader, ATypedNumberIsTurnedIntoAValueByTheTableAfterOneUndoStep)
{
    CurveMemAPI curve;
    curve.addParameter(QStringLiteral("kTest/kLevel"), Parameter{kElement, kLevel, 0, 127, 30, 100, {}});
    QWidget host;
    auto* made = new CFader(&host);
    made->setNamedAddress(QStringLiteral("00kTest/kLevel"));
    curve.MAPI_assignServer(&host, 0);
    made->acceptNum(4.2);
    // The typed 4.2 becomes 42 through table 5, since the curve API counts its numbers in tenths.
    EXPECT_EQ(made->value(), 42);
    EXPECT_EQ(curve.value(kElement, kLevel, 0), 42);
    const auto steps = curve.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0][0].value, 30u);
    // With undo off the number is still taken and shown, but the count of undo steps stays at one.
    made->setUndoEnable(false);
    made->acceptNum(5.0);
    EXPECT_EQ(made->value(), 50);
    EXPECT_EQ(curve.undoSteps().size(), 1u);
}

// Bad state
// ---------------------------------------------------------------------------------------------------------

namespace fader_test_messages
{
// Global because Qt's message handler is a plain function pointer and cannot capture a local list.
// Each test has to clear it before use.
std::vector<std::string> g_warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Other message types are swallowed while this handler is installed, as it does not pass them
    // on.
    if (type == QtWarningMsg)
        g_warnings.push_back(text.toStdString());
}
} // namespace fader_test_messages

struct StateCase
{
    const char* name;
    const char* objectName;
    const char* warning;
};

class FaderState : public Fader, public testing::WithParamInterface<StateCase>
{
};

TEST_P(FaderState, AnOutOfRangeStateAtResetWritesAWarningWithTheName)
{
    CFader* made = fader(true);
    made->setObjectName(QString::fromLatin1(GetParam().objectName));
    // 7 is outside the slider's states. Nothing is reported here yet; the warning comes when the
    // release resets the state.
    made->setState(7);
    fader_test_messages::g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(fader_test_messages::collect);
    widget_bench::release(made, at(10, 10));
    // The old handler is put back before the checks, so that a failing check cannot leave the
    // collecting one installed.
    qInstallMessageHandler(previous);
    EXPECT_EQ(fader_test_messages::g_warnings, (std::vector<std::string>{GetParam().warning}));
    // The wrong state is not only reported but also replaced by Idle, which leaves the slider
    // usable.
    EXPECT_EQ(made->state(), CSlider::Idle);
}

// An empty object name appears as "(unnamed)" in the warning, so the message stays readable.
INSTANTIATE_TEST_SUITE_P(Cases, FaderState,
                         testing::Values(StateCase{"Named", "levelFader",
                                                   "CSlider: (levelFader) in wrong state"},
                                         StateCase{"Unnamed", "", "CSlider: (unnamed) in wrong state"}),
                         [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

TEST_F(Fader, AnEmptyRangeAndAThumbWithoutFramesDivideByNothing)
{
    CFader* made = fader(true);
    // Minimum and maximum are equal, so the value range is zero. Every mapping between value and
    // position has to avoid dividing by it, and the knob rests at 0.
    made->setRange(5, 5);
    EXPECT_EQ(made->knobPosition(), 0);
    widget_bench::press(made, at(10, 10), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(made, at(10, 10), Qt::LeftButton, Qt::ShiftModifier);
    // The fine drag computes its step from the range, so it is tried on the empty one too. The
    // value can only stay 5.
    widget_bench::move(made, at(10, 2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(made->value(), 5);
    widget_bench::release(made, at(10, 2));
    // The frame count divides the thumb's height, so zero needs a case of its own.
    made->setnSubImages(0);
    // The knob keeps the whole thumb's size and nothing is drawn.
    EXPECT_EQ(made->sliderRect().size(), QSize(20, 60));
    made->flushErasePixmap(true);
    EXPECT_TRUE(widget_bench::allTransparent(made->doubleBufferPixmap()));
}

} // namespace fader_test
