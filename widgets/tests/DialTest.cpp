/*
 * Exercises the dial from its arithmetic up to its binding. Angles, strip rows and keys are tested
 * on unbound dials whose range is set by hand; mouse gestures, resets, copying and the number tip
 * use dials bound to parameters of a recording memory API. The fixture builds a dial with an
 * address first and binds the whole page afterwards, so a test creates its dials and sets start
 * values before it calls bind(). What the dial did is then read from its value, from one pixel of
 * its picture, or from the writes, gestures and undo steps that were recorded.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/Dial.h"

namespace dial_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 5;
constexpr int kLevel = 10; // 0..127, default 64, alternative default 100
// Minimum and maximum are equal, which gives a range of length zero for the division cases.
constexpr int kFlat = 11;  // 5..5
constexpr int kEight = 12; // 0..8

// Each row of the generated strips has a colour of its own.
QColor rowColour(int row)
{
    // The red part equals the row, so no two rows share a colour. Rows must stay within 0 to 255
    // to give a valid colour.
    return QColor(row, 255 - row, (row * 3) % 256);
}

// The grey of a disabled picture: (56 R + 33 G + 11 B) / 100, at least 50.
QColor greyOf(const QColor& colour)
{
    // The weights add up to 100, so white stays 255. Row 10 has the colour (10, 245, 30): (560 +
    // 8085 + 330) / 100 gives 89 after truncation.
    const int grey = std::max(50, (56 * colour.red() + 33 * colour.green() + 11 * colour.blue()) / 100);
    return QColor(grey, grey, grey);
}

// The page is declared last and so destroyed first, taking its dials with it while the memory API
// and the seams still exist.
class Dial : public testing::Test
{
protected:
    void SetUp() override
    {
        api.addParameter(QStringLiteral("kTest/kLevel"), Parameter{kElement, kLevel, 0, 127, 64, 100, {}});
        api.addParameter(QStringLiteral("kTest/kFlat"),
                         Parameter{kElement, kFlat, 5, 5, 5, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kEight"),
                         Parameter{kElement, kEight, 0, 8, 0, std::nullopt, {}});
        // The two companions have defaults of their own, 7 and 9, so a copied record shows which
        // parameter it came from.
        api.addParameter(QStringLiteral("kTest/kPartner"),
                         Parameter{kElement, 20, 0, 127, 7, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kOther"),
                         Parameter{kElement, 21, 0, 127, 9, std::nullopt, {}});
        page.resize(200, 120);
    }

    // A 40 x 40 dial with a strip of 40 x 40 cells, one column, bound to the address when one is given.
    CDial* dial(int rows, const QString& address = QString())
    {
        auto* made = new CDial(&page);
        made->setGeometry(20, 20, 40, 40);
        // The dial gets the row count as given, even 0 or -3, while the strip below has at least
        // one row. Bad counts are thus tested against a valid picture.
        made->setnSubImages(rows);
        made->setCombinedImage(widget_bench::solidStrip(QSize(40, 40), 1, std::max(rows, 1),
                                                        [](int, int row) { return rowColour(row); }));
        made->setNamedAddress(address);
        return made;
    }

    // Binds the dials that are on the page at this moment, so it belongs after dial(). An unbound
    // dial needs setRange() instead.
    void bind() { api.MAPI_assignServer(&page, 0); }

    static QColor shown(CDial* made)
    {
        // The double buffer is brought up to date before it is read. Cells have one solid colour,
        // so a single pixel identifies the row.
        made->flushErasePixmap(true);
        return pixel(made->doubleBufferPixmap(), 5, 5);
    }

    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

// Geometry
// ------------------------------------------------------------------------------------------------------

struct AngleCase
{
    // Names the case in the test's output, which googletest allows to contain letters, digits and
    // underscores.
    const char* name;
    QPoint at; // on a 40 x 40 dial, centre (20, 20)
    int value;
};

class DialAngles : public Dial, public testing::WithParamInterface<AngleCase>
{
};

// The two conversions are chained because both count degrees from the start of the arc and not
// from straight up. The top of the dial is therefore 150, and points in the dead zone fall below 0
// or above 300 and end at the nearer limit.
TEST_P(DialAngles, ThePointersAngleGivesTheValueOnTheDefaultArc)
{
    CDial* made = dial(128);
    made->setRange(0, 127);
    EXPECT_EQ(made->valueFromDegree(made->degreeFromPosition(GetParam().at)), GetParam().value);
}

// The arc -150 .. 150 spans 300 degrees over 0 .. 127; the dead zone of 60 degrees lies straight down.
INSTANTIATE_TEST_SUITE_P(Cases, DialAngles,
                         testing::Values(
                             // 150 degrees into the arc: 63.5, and a half goes up.
                             AngleCase{"StraightUp", QPoint(20, 0), 64},
                             // 90 degrees: 240 into the arc, 101.6.
                             AngleCase{"Right", QPoint(39, 20), 102},
                             // -90 degrees: 60 into the arc, 25.4.
                             AngleCase{"Left", QPoint(0, 20), 25},
                             // About -165 degrees, in the dead zone before the start.
                             AngleCase{"DeadZoneBeforeTheStart", QPoint(15, 39), 0},
                             // About 165 degrees, in the dead zone after the end.
                             AngleCase{"DeadZoneAfterTheEnd", QPoint(25, 39), 127}),
                         [](const testing::TestParamInfo<AngleCase>& info) { return info.param.name; });

TEST_F(Dial, ValuesMapOntoTheArcAndAHalfGoesUp)
{
    CDial* made = dial(128);
    made->setRange(0, 127);
    EXPECT_DOUBLE_EQ(made->span(), 300.0);
    EXPECT_DOUBLE_EQ(made->degreeFromValue(0), 0.0);
    EXPECT_DOUBLE_EQ(made->degreeFromValue(127), 300.0);
    EXPECT_EQ(made->valueFromDegree(150.0), 64);
    // 149 * 127 / 300 is 63.08 and goes down, while 150 degrees give exactly 63.5 and go up.
    EXPECT_EQ(made->valueFromDegree(149.0), 63);
    EXPECT_EQ(made->valueFromDegree(-40.0), 0);
    EXPECT_EQ(made->valueFromDegree(340.0), 127);
    // A narrower arc of 90 degrees, -45 .. 45.
    made->setMinimumDegree(-45);
    made->setMaximumDegree(45);
    EXPECT_DOUBLE_EQ(made->span(), 90.0);
    // The pointer at 90 degrees lies 45 past the end of this arc, so the maximum is expected and
    // not a value beyond it.
    EXPECT_EQ(made->valueFromDegree(made->degreeFromPosition(QPoint(39, 20))), 127);
}

// The stored range is half open: 180 becomes -180, so each direction has one number.
// degreeModulate() uses the other convention, from 0 up to but not including 360.
TEST_F(Dial, TheArcsEndsAreStoredFromMinus180To180)
{
    CDial* made = dial(1);
    made->setProperty("minimumDegree", 190.0);
    EXPECT_DOUBLE_EQ(made->minimumDegree(), -170.0);
    made->setProperty("maximumDegree", 180.0);
    EXPECT_DOUBLE_EQ(made->maximumDegree(), -180.0);
    made->setMaximumDegree(-540.0);
    EXPECT_DOUBLE_EQ(made->maximumDegree(), -180.0);
    EXPECT_DOUBLE_EQ(CDial::degreeModulate(-30.0), 330.0);
    EXPECT_DOUBLE_EQ(CDial::degreeModulate(720.0), 0.0);
}

// Rows
// -----------------------------------------------------------------------------------------------------------

struct RowCase
{
    // rows counts the disabled picture as well, when there is one. A disabledImageIndex of -1
    // means that the strip has none.
    const char* name;
    int rows;
    int disabledImageIndex;
    bool inverted;
    int value;
    bool enabled;
    int row;
};

class DialRows : public Dial, public testing::WithParamInterface<RowCase>
{
};

// The value is spread over the position rows, without the row of the disabled picture. With 65
// rows and the disabled picture in row 0, 64 positions remain: value 0 shows row 1 and value 127
// row 64. Inverting mirrors the positions and leaves the disabled row where it is.
TEST_P(DialRows, TheValueShowsItsRowOfTheStrip)
{
    const RowCase& c = GetParam();
    CDial* made = dial(c.rows);
    made->setRange(0, 127);
    made->setDisabledImageIndex(c.disabledImageIndex);
    made->setInverted(c.inverted);
    made->setValue(c.value);
    made->setEnabled(c.enabled);
    // For a disabled dial the painted picture alone is checked, since the row of the value and the
    // row that is shown can differ.
    if (c.enabled)
    {
        EXPECT_EQ(made->currentIndex(), c.row);
    }
    EXPECT_EQ(shown(made), rowColour(c.row));
}

INSTANTIATE_TEST_SUITE_P(Cases, DialRows,
                         testing::Values(RowCase{"Rows128Minimum", 128, -1, false, 0, true, 0},
                                         RowCase{"Rows128Middle", 128, -1, false, 64, true, 64},
                                         RowCase{"Rows128NextToLast", 128, -1, false, 126, true, 126},
                                         RowCase{"Rows128Maximum", 128, -1, false, 127, true, 127},
                                         RowCase{"InvertedMinimum", 128, -1, true, 0, true, 127},
                                         RowCase{"InvertedThirty", 128, -1, true, 30, true, 97},
                                         RowCase{"InvertedMaximum", 128, -1, true, 127, true, 0},
                                         // Row 0 the disabled picture, rows 1 to 64 the positions.
                                         RowCase{"DisabledFirstMinimum", 65, 0, false, 0, true, 1},
                                         RowCase{"DisabledFirstMaximum", 65, 0, false, 127, true, 64},
                                         RowCase{"DisabledFirstInvertedMinimum", 65, 0, true, 0, true, 64},
                                         RowCase{"DisabledFirstShowsRowZero", 65, 0, false, 90, false, 0},
                                         // The disabled picture in the last row, positions 0 to 63.
                                         RowCase{"DisabledLastMaximum", 65, 64, false, 127, true, 63},
                                         RowCase{"DisabledLastInvertedMinimum", 65, 64, true, 0, true, 63},
                                         RowCase{"DisabledLastShowsItsRow", 65, 64, false, 0, false, 64}),
                         [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST_F(Dial, DisabledWithoutADisabledPictureShowsItsRowInGrey)
{
    CDial* made = dial(128);
    made->setRange(0, 127);
    made->setValue(10);
    made->setEnabled(false);
    // Row 10 becomes grey 89, well above the floor of 50, so the weights are tested here and not
    // the lower limit.
    EXPECT_EQ(shown(made), greyOf(rowColour(10)));
}

TEST_F(Dial, SetCurrentImageSelectsAColumnAndIgnoresOthers)
{
    auto* made = new CDial(&page);
    made->resize(40, 40);
    made->setnSubImages(2);
    made->setnImageCategories(2);
    made->setCombinedImage(widget_bench::solidStrip(
        QSize(40, 40), 2, 2,
        [](int column, int row) { return column == 0 ? rowColour(row) : rowColour(100 + row); }));
    // The value stays at the minimum, so row 0 is shown throughout and a change of colour can come
    // from the column alone.
    made->setRange(0, 1);
    made->setCurrentImage(1);
    EXPECT_EQ(shown(made), rowColour(100));
    // With two columns 0 and 1 are valid. A number on either side leaves the selected column as it
    // is.
    made->setCurrentImage(2);
    EXPECT_EQ(made->currentCategory(), 1);
    made->setCurrentImage(-1);
    EXPECT_EQ(shown(made), rowColour(100));
}

// Bad values: never a division by zero, the first row or angle 0.
TEST_F(Dial, AnEmptyRangeShowsTheFirstRowAtAngleZero)
{
    CDial* made = dial(128, QStringLiteral("00kTest/kFlat"));
    bind();
    ASSERT_EQ(made->minimum(), 5);
    ASSERT_EQ(made->maximum(), 5);
    EXPECT_DOUBLE_EQ(made->degreeFromValue(5), 0.0);
    // With no range to spread over the arc, the answer is the one possible value, whatever the
    // angle.
    EXPECT_EQ(made->valueFromDegree(200.0), 5);
    EXPECT_EQ(made->currentIndex(), 0);
    EXPECT_EQ(shown(made), rowColour(0));
    // Turning it changes nothing.
    widget_bench::press(made, QPoint(39, 20));
    // The pointer travels from the right to the top, which would change the value on a normal
    // range. Here nothing may reach the memory API.
    widget_bench::move(made, QPoint(20, 0));
    widget_bench::release(made, QPoint(20, 0));
    EXPECT_TRUE(api.writes().empty());
}

struct NoFrameCase
{
    const char* name;
    int rows;
    int disabledImageIndex;
};

class DialNoFrames : public Dial, public testing::WithParamInterface<NoFrameCase>
{
};

// No rows are left for positions: none at all, a negative count, or a single row taken by the
// disabled picture. The index must fall back to 0, and painting has to return normally; the test
// makes no claim about the picture.
TEST_P(DialNoFrames, AStripWithoutPositionRowsAnswersRowZero)
{
    CDial* made = dial(GetParam().rows);
    made->setDisabledImageIndex(GetParam().disabledImageIndex);
    made->setRange(0, 127);
    made->setValue(90);
    EXPECT_EQ(made->currentIndex(), 0);
    made->flushErasePixmap(true);
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Cases, DialNoFrames,
                         testing::Values(NoFrameCase{"NoRows", 0, -1}, NoFrameCase{"NegativeRows", -3, -1},
                                         NoFrameCase{"OnlyTheDisabledRow", 1, 0}),
                         [](const testing::TestParamInfo<NoFrameCase>& info) { return info.param.name; });

// The strip itself does contain one row here, so a transparent buffer shows that the dial goes by
// its own row count and not by the size of the picture.
TEST_F(Dial, NoRowsDrawNothing)
{
    CDial* made = dial(0);
    made->setRange(0, 127);
    made->setValue(3);
    made->flushErasePixmap(true);
    EXPECT_TRUE(widget_bench::allTransparent(made->doubleBufferPixmap()));
}

TEST_F(Dial, ValuesOutsideTheRangeCountAsItsEnds)
{
    CDial* made = dial(128);
    made->setRange(0, 127);
    EXPECT_DOUBLE_EQ(made->degreeFromValue(-20), 0.0);
    EXPECT_DOUBLE_EQ(made->degreeFromValue(1000), 300.0);
    // An arc of no length: every angle is the minimum.
    made->setMinimumDegree(30);
    made->setMaximumDegree(30);
    // Start and end are both 30, so there is no span to divide by. Each direction of the
    // conversion answers with its lower end.
    EXPECT_DOUBLE_EQ(made->degreeFromValue(100), 0.0);
    EXPECT_EQ(made->valueFromDegree(10.0), 0);
}

// Mouse
// ------------------------------------------------------------------------------------------------------------

struct LinearCase
{
    const char* name;
    int param;
    const char* address;
    QPoint by;
    bool shift;
    // The expected difference from the start value, which the test sets to 4.
    int change;
};

class DialLinear : public Dial, public testing::WithParamInterface<LinearCase>
{
};

// The start value 4 leaves room on both sides: 3 down gives 1, 8 up gives 12, and on the range of
// 8 one step up gives 5. No case is therefore cut off at an end of its range.
TEST_P(DialLinear, KnobModeTwoDragsLinearly)
{
    const LinearCase& c = GetParam();
    api.knobMode = 2;
    api.setValue(kElement, c.param, 0, 4);
    CDial* made = dial(128, QString::fromLatin1(c.address));
    bind();
    const QPoint centre(20, 20);
    widget_bench::press(made, centre);
    widget_bench::move(made, centre + c.by, Qt::LeftButton, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(made->value(), 4 + c.change);
    widget_bench::release(made, centre + c.by);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialLinear,
    testing::Values(
        // Range 127: one value per pixel, a quarter with Shift.
        LinearCase{"RightEight", kLevel, "00kTest/kLevel", QPoint(8, 0), false, 8},
        LinearCase{"RightEightFine", kLevel, "00kTest/kLevel", QPoint(8, 0), true, 2},
        LinearCase{"UpEight", kLevel, "00kTest/kLevel", QPoint(0, -8), false, 8},
        LinearCase{"LeftThree", kLevel, "00kTest/kLevel", QPoint(-3, 0), false, -3},
        LinearCase{"RightAndDownCancel", kLevel, "00kTest/kLevel", QPoint(5, 5), false, 0},
        // Range 8: one value per 8 pixels.
        LinearCase{"RangeEightRightEight", kEight, "00kTest/kEight", QPoint(8, 0), false, 1},
        LinearCase{"RangeEightRightSeven", kEight, "00kTest/kEight", QPoint(7, 0), false, 0}),
    [](const testing::TestParamInfo<LinearCase>& info) { return info.param.name; });

// The pointer is parked at the centre during the drag, so the movement is not limited by the edge
// of the screen. The press stores where the pointer was, and the release must restore both that
// position and the cursor. The override cursor belongs to the whole application and would
// otherwise outlive the dial's drag.
TEST_F(Dial, ALinearDragHidesThePointerAtTheCentreAndReturnsIt)
{
    api.knobMode = 2;
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    bind();
    seams.pointer.setPosition(QPoint(500, 400));
    widget_bench::press(made, QPoint(30, 10));
    const QPoint centre = made->mapToGlobal(QPoint(20, 20));
    ASSERT_EQ(seams.pointer.warps, std::vector<QPoint>{centre});
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_TRUE(made->isPointerHidden());

    // Each move counts from the centre and puts the pointer back there.
    widget_bench::move(made, QPoint(25, 20));
    widget_bench::move(made, QPoint(25, 20));
    // Both moves report the same position, yet each counts 5 pixels from the centre, because the
    // pointer was put back in between.
    EXPECT_EQ(made->value(), 64 + 10);
    // One warp comes from the press and one from each of the two moves.
    EXPECT_EQ(seams.pointer.warps.size(), 3u);

    widget_bench::release(made, QPoint(25, 20));
    // The pointer goes back to its global position before the press, and not to the point that the
    // press event named.
    EXPECT_EQ(seams.pointer.warps.back(), QPoint(500, 400));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(made->isPointerHidden());
}

// Movement beyond the end is dropped and not saved up. From 120 two moves of 19 pixels stop at
// 127, so one pixel back gives 126. With the surplus kept, the sum would be 157 and the dial would
// stay stuck at 127.
TEST_F(Dial, ALinearDragPinnedAtTheEndLeavesItAsSoonAsItTurns)
{
    api.knobMode = 2;
    api.setValue(kElement, kLevel, 0, 120);
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    bind();
    widget_bench::press(made, QPoint(20, 20));
    widget_bench::move(made, QPoint(39, 20));
    widget_bench::move(made, QPoint(39, 20));
    EXPECT_EQ(made->value(), 127);
    widget_bench::move(made, QPoint(19, 20));
    EXPECT_EQ(made->value(), 126);
    widget_bench::release(made, QPoint(19, 20));
}

struct ClickCase
{
    const char* name;
    int knobMode;
    int value;
};

class DialClick : public Dial, public testing::WithParamInterface<ClickCase>
{
};

// The top of the dial stands for 64. Knob mode 0 jumps there on the press, while modes 1 and 2
// need a movement before they change anything, so the start value 10 stays in the dial and in the
// memory API.
TEST_P(DialClick, AClickAtTheTopSetsTheAngleOnlyInKnobModeZero)
{
    api.knobMode = GetParam().knobMode;
    api.setValue(kElement, kLevel, 0, 10);
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    bind();
    widget_bench::click(made, QPoint(20, 0));
    EXPECT_EQ(made->value(), GetParam().value);
    EXPECT_EQ(api.value(kElement, kLevel, 0), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialClick,
                         testing::Values(ClickCase{"AbsoluteJumps", 0, 64}, ClickCase{"RelativeStays", 1, 10},
                                         ClickCase{"LinearStays", 2, 10}),
                         [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

// The press at the top does not jump to 64; it marks the angle from which the turn is measured.
// The change of 38.1 is added to the start value 10 and rounded to 48.
TEST_F(Dial, KnobModeOneTurnsByTheChangeOfAngle)
{
    api.knobMode = 1;
    api.setValue(kElement, kLevel, 0, 10);
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    bind();
    widget_bench::press(made, QPoint(20, 0));
    // A quarter turn to the right: 90 degrees of 300 over 127 values, 38.1.
    widget_bench::move(made, QPoint(39, 20));
    EXPECT_EQ(made->value(), 48);
    widget_bench::release(made, QPoint(39, 20));
}

TEST_F(Dial, KnobModeZeroFollowsTheAngleAndFineModeAQuarterOfIt)
{
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    bind();
    widget_bench::press(made, QPoint(0, 20));
    EXPECT_EQ(made->value(), 25);
    widget_bench::move(made, QPoint(20, 0));
    EXPECT_EQ(made->value(), 64);
    // With Shift the fine angle starts at the value's angle (64 * 300 / 127 = 151.18) and a quarter turn
    // adds a quarter of 90 degrees: 173.68 degrees, 73.53 values, rounded to 74.
    widget_bench::move(made, QPoint(20, 0), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(made->isFine());
    // Pressing Shift without moving the pointer must not shift the value, although the fine angle
    // now starts from the value and not from the pointer.
    EXPECT_EQ(made->value(), 64);
    widget_bench::move(made, QPoint(39, 20), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(made->value(), 74);
    widget_bench::release(made, QPoint(39, 20), Qt::LeftButton, Qt::ShiftModifier);
}

// The press already writes 25, so the undo step has to hold the 30 from before the press. The
// press itself is not counted as a move, and all writes up to the release form one step.
TEST_F(Dial, APressDragAndReleaseIsOneGestureWithOneUndoStep)
{
    api.setValue(kElement, kLevel, 0, 30);
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    bind();
    widget_bench::press(made, QPoint(0, 20));
    widget_bench::move(made, QPoint(5, 8));
    widget_bench::move(made, QPoint(20, 0));
    widget_bench::release(made, QPoint(20, 0));
    const std::vector<widget_bench::Gesture> gestures = api.gestures();
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].moves, 2);
    EXPECT_TRUE(gestures[0].released);
    const auto steps = api.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].size(), 1u);
    EXPECT_EQ(steps[0][0].value, 30);
    EXPECT_EQ(api.value(kElement, kLevel, 0), 64);
}

// Wheel and keys
// ---------------------------------------------------------------------------------------------------

TEST_F(Dial, TheWheelMovesOneStepPerNotchAndHandsTheFocusToTheEditorWindow)
{
    widget_bench::FakeEditorWindow editor;
    editor.resize(300, 200);
    // The widget in between shows that the focus goes to the editor window itself and not simply
    // to the dial's parent.
    auto* inner = new QWidget(&editor);
    auto* made = new CDial(inner);
    made->setGeometry(10, 10, 40, 40);
    made->setRange(0, 127);
    made->setValue(50);
    editor.show();
    QApplication::setActiveWindow(&editor);
    // Showing and activating the window take effect through events. They are processed first, so
    // that the dial can receive the focus that the wheel is to take away.
    widget_bench::drainEvents();
    made->setFocus();
    ASSERT_TRUE(made->hasFocus());

    // A notch is 120 units, so 240 makes two steps.
    widget_bench::wheel(made, QPoint(20, 20), 240);
    EXPECT_EQ(made->value(), 52);
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    EXPECT_EQ(editor.focusReasons.back(), Qt::OtherFocusReason);
    widget_bench::wheel(made, QPoint(20, 20), -120);
    EXPECT_EQ(made->value(), 51);
    // 1 pixel left and 3 up of the top-left corner lies outside: no step.
    widget_bench::wheel(made, QPoint(0, 2), 120);
    EXPECT_EQ(made->value(), 51);
}

struct KeyCase
{
    const char* name;
    int key;
    int value;
};

class DialKeys : public Dial, public testing::WithParamInterface<KeyCase>
{
};

// The start value 50 is far enough from both ends that a page step of 10 is not cut off. Home and
// End go to the limits of the range.
TEST_P(DialKeys, KeysStepTheValue)
{
    CDial* made = dial(128);
    made->setRange(0, 127);
    made->setValue(50);
    widget_bench::key(made, GetParam().key);
    EXPECT_EQ(made->value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialKeys,
                         testing::Values(KeyCase{"Up", Qt::Key_Up, 51}, KeyCase{"Right", Qt::Key_Right, 51},
                                         KeyCase{"Down", Qt::Key_Down, 49}, KeyCase{"Left", Qt::Key_Left, 49},
                                         KeyCase{"PageUp", Qt::Key_PageUp, 60},
                                         KeyCase{"PageDown", Qt::Key_PageDown, 40},
                                         KeyCase{"Home", Qt::Key_Home, 0}, KeyCase{"End", Qt::Key_End, 127}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The events are sent straight to the dial and handled before sendEvent() returns, so it needs no
// focus and the events can live on the stack.
TEST_F(Dial, ShiftSwitchesTheFineModeWhileHeld)
{
    CDial* made = dial(128);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(made, &down);
    EXPECT_TRUE(made->isFine());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(made, &up);
    EXPECT_FALSE(made->isFine());
}

// Binding
// ---------------------------------------------------------------------------------------------------------

TEST_F(Dial, ARefreshShowsTheValueAndTextWithoutWriting)
{
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    made->setTableId(3);
    std::vector<int> values;
    QStringList texts;
    QObject::connect(made, &CDial::memoryAPIValueChange, [&values](int value) { values.push_back(value); });
    QObject::connect(made, &CDial::textualValueChange, [&texts](const QString& text) { texts.append(text); });
    // Binding comes after the connections, so the refresh it causes is counted too; together with
    // the notification that makes at least two values.
    bind();
    api.setValue(kElement, kLevel, 0, 99);
    api.notify(kElement, kLevel, 0);
    EXPECT_EQ(made->value(), 99);
    EXPECT_EQ(shown(made), rowColour(99));
    // A refresh shows what the memory API already holds. Writing it back would turn each
    // notification into a new change.
    EXPECT_TRUE(api.writes().empty());
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values.back(), 99);
    EXPECT_EQ(texts.last(), QStringLiteral("99"));
    // The table id is passed on when the display text is asked for.
    EXPECT_EQ(api.lastDisplayTable(), 3);
}

struct ResetCase
{
    const char* name;
    int start;
    bool alternative;
    // An empty list means that the reset must not write at all.
    std::vector<int> written;
};

class DialReset : public Dial, public testing::WithParamInterface<ResetCase>
{
};

// A reset to the value that is already set must not leave a write behind. The parameter has 64 as
// its default and 100 as its alternative, so the written number shows which of the two was taken.
TEST_P(DialReset, AResetWritesTheDefaultOnlyWhenItDiffers)
{
    api.setValue(kElement, kLevel, 0, GetParam().start);
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    bind();
    if (GetParam().alternative)
        made->reset2AltDefaults(0);
    else
        made->reset2defaults(0);
    EXPECT_EQ(api.writtenValues(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialReset,
                         testing::Values(ResetCase{"Differs", 3, false, {64}},
                                         ResetCase{"Same", 64, false, {}},
                                         ResetCase{"Alternative", 3, true, {100}}),
                         [](const testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

TEST_F(Dial, AnAlternativeResetWithoutAnAlternativeDefaultTakesTheDefault)
{
    api.setValue(kElement, kEight, 0, 6);
    CDial* made = dial(9, QStringLiteral("00kTest/kEight"));
    bind();
    made->reset2AltDefaults(0);
    // The parameter was registered without an alternative, so the plain default 0 is written over
    // the 6.
    EXPECT_EQ(api.writtenValues(), std::vector<int>{0});
}

TEST_F(Dial, CopyWritesTheDialsRecordFirstThenOnePerCompanion)
{
    api.setValue(kElement, kLevel, 0, 33);
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    // The empty entry between the two semicolons is skipped, so two companions and the dial itself
    // give three records.
    made->setUndoNamedAddressList(QStringLiteral("00kTest/kPartner;;00kTest/kOther"));
    bind();
    const std::vector<TParamInfo> records = RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*made));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].param, kLevel);
    EXPECT_EQ(records[0].value, 33);
    EXPECT_EQ(records[1].param, 20);
    EXPECT_EQ(records[1].value, 7);
    EXPECT_EQ(records[2].param, 21);
    // Copying reads the values and must leave the memory API unchanged.
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Dial, ANotificationFromAWorkerArrivesOnceOnTheGuiThread)
{
    CDial* made = dial(128, QStringLiteral("00kTest/kLevel"));
    bind();
    int refreshes = 0;
    // Connected after bind(), so that the refresh from binding is not counted.
    QObject::connect(made, &CDial::memoryAPIValueChange, [&refreshes] { ++refreshes; });
    api.setValue(kElement, kLevel, 0, 12);
    api.notifyFromWorker(kElement, kLevel, 0, 3);
    // The worker's notification waits in the event queue, so the dial stays untouched until the
    // GUI thread processes its events. Handling it directly would change a widget outside the GUI
    // thread.
    EXPECT_EQ(refreshes, 0);
    widget_bench::drainEvents();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(made->value(), 12);
    EXPECT_TRUE(api.writes().empty());
}

// Number tip
// -------------------------------------------------------------------------------------------------------

TEST_F(Dial, TheNumberTipShowsTheDisplayTextUnderTheDialWhenEntered)
{
    api.addParameter(QStringLiteral("kTest/kWave"),
                     Parameter{kElement, 30, 0, 2, 0, std::nullopt, {"Sine", "Saw", "Square"}});
    api.setValue(kElement, 30, 0, 1);
    CDial* made = dial(3, QStringLiteral("00kTest/kWave"));
    bind();
    made->setNumberToolTip(true);
    CDialTip* tip = made->numberTip();
    ASSERT_NE(tip, nullptr);
    // The tip is a child of the dial's parent, since a child of the dial would be clipped to its
    // 40 x 40 pixels. Its position is therefore in page coordinates: the dial starts at (20, 20)
    // and is 40 high, which puts the tip at (20, 60).
    EXPECT_EQ(tip->parentWidget(), &page);
    EXPECT_EQ(tip->text(), QStringLiteral("Saw"));
    EXPECT_TRUE(tip->isHidden());
    EXPECT_EQ(tip->pos(), QPoint(20, 60));
    const QFontMetrics metrics(tip->font());
    // The size follows the text and the font, with 2 pixels added in each direction, so it is
    // computed from the tip's own metrics and not fixed.
    EXPECT_EQ(tip->size(), QSize(metrics.horizontalAdvance(QStringLiteral("Saw")) + 2, metrics.height() + 2));
    EXPECT_EQ(tip->palette().color(QPalette::Window), QColor(255, 255, 60));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(made, &enter);
    EXPECT_FALSE(tip->isHidden());
    EXPECT_EQ(api.informationShown(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(made, &leave);
    // Entering shows the tip, and leaving does not hide it again.
    EXPECT_FALSE(tip->isHidden());

    api.setValue(kElement, 30, 0, 2);
    api.notify(kElement, 30, 0);
    EXPECT_EQ(tip->text(), QStringLiteral("Square"));
    made->setNumberToolTip(false);
    // Switching the tip off removes it from the dial, so the pointer taken earlier must not be
    // used from here on.
    EXPECT_EQ(made->numberTip(), nullptr);
    EXPECT_FALSE(made->numberToolTip());
}

// Forms address properties by these strings, so the names are part of the dial's interface. In Qt
// setProperty() returns true for a declared property alone; an unknown name would become a dynamic
// property and return false. Reading each value back also catches a setter that alters it, and so
// the angles lie inside the stored range from -180 to 180.
TEST_F(Dial, FormsSetEveryPropertyByName)
{
    CDial* made = dial(2);
    const std::pair<const char*, QVariant> properties[] = {
        {"nSubImages", 4},
        {"nImageCategories", 2},
        {"disabledImageIndex", 0},
        {"inverted", true},
        {"numberToolTip", true},
        {"minimumDegree", -120.0},
        {"maximumDegree", 120.0},
        {"linearSpeed", 3},
        {"highPrecision", false},
        {"magnification", 0.5},
        {"tableId", 7},
        {"undoNamedAddressList", QStringLiteral("00kTest/kPartner")},
        {"namedAddress", QStringLiteral("00kTest/kLevel")},
        {"undoEnable", false},
        {"numDefaultKind", 0},
    };
    for (const auto& [name, value] : properties)
    {
        EXPECT_TRUE(made->setProperty(name, value)) << name;
        EXPECT_EQ(made->property(name), value) << name;
    }
}

} // namespace dial_test
