/*
 * Checks CSpinButton against a fake memory API and fake timers, so stepping, wrapping, repeating
 * and lighting can be tested without real waiting. The Spin fixture registers a single parameter,
 * and spin() builds a button bound to it. A test then sends clicks, keys or wheel turns and
 * compares the stored value, the list of writes or the colour of a pixel in the button's back
 * buffer. Time passes when a test calls seams.timers.advance(). The parameterised fixtures derive
 * from Spin and run one test body over a table of cases, for wrapping, page steps and the split
 * into halves.
 */
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "ChooserMemAPI.h"
#include "WidgetBench.h"
#include "widgets/SpinButton.h"

namespace spin_test
{

using widget_bench::Parameter;
using widget_bench::pixel;

// SetUp registers the parameter under this pair, and stored(), spin() and the notifications look
// it up under the same pair, so all of them have to agree.
constexpr int kElement = 3;
constexpr int kParam = 4;

// The colours differ so that a single pixel tells which cell of the image was drawn: the first
// three are the rows of column 0, the last fills every row of column 1.
const QColor kIdle(0x30, 0x30, 0x30);
const QColor kUpperLit(0xe0, 0xa0, 0x10);
const QColor kLowerLit(0x10, 0x80, 0xe0);
const QColor kSecondColumn(0x90, 0x20, 0x90);

// A key press, possibly an automatic repeat, and its release.
void keyPress(QWidget* widget, int qtKey, bool autoRepeat = false)
{
    // The repeat flag goes on the press and the release alike. sendEvent() delivers synchronously,
    // so the events can live on the stack and their effect is visible when the helper returns.
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(widget, &up);
}

class Spin : public testing::Test
{
protected:
    void SetUp() override
    {
        // The range is 0..127 with default 64 and no alternative default. Only the values 0, 1 and
        // 2 have a text, which is enough for the notification test.
        api.addParameter(QStringLiteral("kTest/kValue"),
                         Parameter{kElement,
                                   kParam,
                                   0,
                                   127,
                                   64,
                                   std::nullopt,
                                   {QStringLiteral("Zero"), QStringLiteral("One"), QStringLiteral("Two")}});
    }

    // A 16 x 16 button (vertical) bound to the parameter at the value, with a grid of two columns.
    CSpinButton* spin(int start, bool loop = false, QSize size = QSize(16, 16))
    {
        // Stored before the button is bound, so that binding finds the start value already in
        // place.
        api.setValue(kElement, kParam, 0, start);
        auto* made = new CSpinButton(&page);
        made->resize(size);
        made->setLoop(loop);
        // The strip has two columns of three 16 x 16 cells. Row 0 is the unlit button, row 1 the
        // one with the upper half lit, row 2 the one with the lower half lit.
        made->setCombinedImage(
            widget_bench::solidStrip(QSize(16, 16), 2, 3,
                                     [](int column, int row)
                                     {
                                         if (column == 1)
                                             return kSecondColumn;
                                         return row == 0 ? kIdle : row == 1 ? kUpperLit : kLowerLit;
                                     }));
        made->setNamedAddress(QStringLiteral("00kTest/kValue"));
        // Binding goes through the page, so the button must already be its child and carry its
        // address at this point.
        api.MAPI_assignServer(&page, 0);
        // Cleared last, so that written() and undoSteps() report what the test itself causes and
        // nothing from the setup.
        api.clearRecords();
        return made;
    }

    int stored() const { return api.value(kElement, kParam, 0); }

    // The values the button wrote, in order. api.setValue() leaves no entry here, which lets a
    // test change the parameter and still expect an empty list.
    std::vector<int> written() const
    {
        std::vector<int> values;
        for (const widget_bench::Write& write : api.writes())
            values.push_back(write.value);
        return values;
    }

    static QColor shown(CSpinButton* made, QPoint at = QPoint(4, 4))
    {
        // Flushing first brings the back buffer up to date with the current state; without it the
        // pixel could be that of an earlier one.
        made->flushErasePixmap(true);
        return pixel(made->doubleBufferPixmap(), at.x(), at.y());
    }

    // Members are destroyed in reverse order: the page goes first and takes its buttons along
    // while the API and the fake seams they use still exist.
    widget_bench::FakeSeams seams;
    widget_bench::ChooserMemAPI api;
    QWidget page;
};

TEST_F(Spin, AtTheMaximumWithLoopOffAPressStepsNothingLightsNothingAndStillEmitsClicked)
{
    CSpinButton* made = spin(127);
    int clicks = 0;
    QObject::connect(made, &CSpinButton::clicked, [&clicks]() { ++clicks; });
    widget_bench::click(made, QPoint(8, 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(made->litState(), CSpinButton::kLitNone);
    EXPECT_EQ(shown(made), kIdle);
    // Only the repeat timer runs; no click timer was started for a lit row.
    EXPECT_EQ(seams.timers.pending(), 1);
}

// One input on a button that starts at an end of the range, with the value that must be stored
// afterwards.
struct WrapCase
{
    // Becomes part of the test name, so it must be unique in the list and made of letters, digits
    // and underscores.
    const char* name;
    int start;
    bool loop;
    std::function<void(CSpinButton*)> input;
    int expected;
};

class SpinWrap : public Spin, public testing::WithParamInterface<WrapCase>
{
};

TEST_P(SpinWrap, OneStepPastAnEndWrapsOnlyWithLoopAndNotWhenRepeated)
{
    CSpinButton* made = spin(GetParam().start, GetParam().loop);
    // The input is a function because clicks, keys and wheel turns take different arguments; each
    // case brings its own call.
    GetParam().input(made);
    EXPECT_EQ(stored(), GetParam().expected);
}

// A click at y 2 hits the upper half and steps up, one at y 14 hits the lower half and steps down.
// With loop on, 127 goes to 0 and 0 to 127, but a key event flagged as a repeat stays at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpinWrap,
    testing::Values(
        WrapCase{"PressLoopOff", 127, false, [](CSpinButton* s) { widget_bench::click(s, QPoint(8, 2)); },
                 127},
        WrapCase{"PressLoopOn", 127, true, [](CSpinButton* s) { widget_bench::click(s, QPoint(8, 2)); }, 0},
        WrapCase{"PressDownLoopOn", 0, true, [](CSpinButton* s) { widget_bench::click(s, QPoint(8, 14)); },
                 127},
        WrapCase{"KeyLoopOn", 127, true, [](CSpinButton* s) { keyPress(s, Qt::Key_Up); }, 0},
        WrapCase{"HeldKeyLoopOn", 127, true, [](CSpinButton* s) { keyPress(s, Qt::Key_Up, true); }, 127},
        WrapCase{"HeldKeyDownLoopOn", 0, true, [](CSpinButton* s) { keyPress(s, Qt::Key_Down, true); }, 0},
        WrapCase{"WheelLoopOn", 127, true, [](CSpinButton* s) { widget_bench::wheel(s, QPoint(8, 8), 120); },
                 0},
        WrapCase{"WheelLoopOff", 127, false,
                 [](CSpinButton* s) { widget_bench::wheel(s, QPoint(8, 8), 120); }, 127}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(Spin, AHeldPressStepsAtOnceThenAfter300AndEvery100MillisecondsAndTheRepeatStopsAtTheEnd)
{
    CSpinButton* made = spin(10);
    // The first step comes with the press itself, before any time has passed.
    widget_bench::press(made, QPoint(8, 2));
    EXPECT_EQ(written(), (std::vector<int>{11}));
    seams.timers.advance(299);
    EXPECT_EQ(written(), (std::vector<int>{11}));
    // This completes 300 milliseconds, the delay before the first repeat; later repeats follow 100
    // apart.
    seams.timers.advance(1);
    EXPECT_EQ(written(), (std::vector<int>{11, 12}));
    seams.timers.advance(100);
    seams.timers.advance(100);
    EXPECT_EQ(written(), (std::vector<int>{11, 12, 13, 14}));
    // Onto the other half while held: the repeats turn round, the move itself steps nothing.
    widget_bench::move(made, QPoint(8, 14));
    EXPECT_EQ(written().size(), 4u);
    // The next repeat now steps down, from 14 to 13.
    seams.timers.advance(100);
    EXPECT_EQ(stored(), 13);
    widget_bench::release(made, QPoint(8, 14));
    // Long enough for several repeats, so an unchanged value shows that the release ended them.
    seams.timers.advance(500);
    EXPECT_EQ(stored(), 13);

    // With loop on the repeat still stops at the maximum.
    CSpinButton* looping = spin(126, true);
    // The press itself reaches 127; a repeat that wrapped would store 0 at 300 milliseconds.
    widget_bench::press(looping, QPoint(8, 2));
    seams.timers.advance(300);
    seams.timers.advance(100);
    EXPECT_EQ(stored(), 127);
    widget_bench::release(looping, QPoint(8, 2));
}

TEST_F(Spin, TheLitRowGoesOut100MillisecondsAfterTheLastStep)
{
    // The value is far from both ends, so the click does step and the lower row lights.
    CSpinButton* made = spin(10);
    widget_bench::click(made, QPoint(8, 14));
    EXPECT_EQ(shown(made), kLowerLit);
    seams.timers.advance(99);
    EXPECT_EQ(shown(made), kLowerLit);
    seams.timers.advance(1);
    EXPECT_EQ(shown(made), kIdle);
}

struct PageCase
{
    const char* name;
    int start;
    bool loop;
    int key;
    bool autoRepeat;
    int expected;
};

class SpinPage : public Spin, public testing::WithParamInterface<PageCase>
{
};

// With a page step of 12 over the 128 values, 120 + 12 = 132 wraps to 132 - 128 = 4, and 5 - 12 =
// -7 wraps to -7 + 128 = 121. Without loop, or for a held key, the value stops at 127 or 0
// instead.
TEST_P(SpinPage, APageKeyStopsAtTheEndOrWrapsWithLoop)
{
    CSpinButton* made = spin(GetParam().start, GetParam().loop);
    made->setPageStep(12);
    keyPress(made, GetParam().key, GetParam().autoRepeat);
    EXPECT_EQ(stored(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpinPage,
                         testing::Values(PageCase{"UpLoopOff", 120, false, Qt::Key_PageUp, false, 127},
                                         PageCase{"UpLoopOn", 120, true, Qt::Key_PageUp, false, 4},
                                         PageCase{"UpLoopOnHeld", 120, true, Qt::Key_PageUp, true, 127},
                                         PageCase{"DownLoopOff", 5, false, Qt::Key_PageDown, false, 0},
                                         PageCase{"DownLoopOn", 5, true, Qt::Key_PageDown, false, 121},
                                         PageCase{"UpInside", 60, false, Qt::Key_PageUp, false, 72}),
                         [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

struct HalfCase
{
    const char* name;
    Qt::Orientation orientation;
    // The increase/decrease mode reported by the memory API: in these cases 0 and 1 act normally,
    // 2 and 3 are inverted.
    int mode;
    QPoint at;
    int expected;
};

class SpinHalves : public Spin, public testing::WithParamInterface<HalfCase>
{
};

TEST_P(SpinHalves, APositionThreePixelsUpOrLeftDecidesTheHalf)
{
    CSpinButton* made = spin(64);
    made->setOrientation(GetParam().orientation);
    // The coordinates of the cases assume 16 x 16, so the size is set again after the change of
    // orientation.
    made->resize(16, 16);
    // Set after the button was bound, so the button has to look at the mode when the press
    // arrives.
    api.incDecMode = GetParam().mode;
    widget_bench::click(made, GetParam().at);
    EXPECT_EQ(stored(), GetParam().expected);
}

// The position less 3 is compared with the middle, 8. Vertically, y 10 gives 7 and increases,
// while y 11 gives 8 and decreases. Inverted, y 12 gives 9 and increases, but y 11 still
// decreases: a shifted position of exactly 8 decreases in both modes. Horizontally the right side
// increases, from x 12 on, until the mode turns it round.
INSTANTIATE_TEST_SUITE_P(Cases, SpinHalves,
                         testing::Values(HalfCase{"Y10Increases", Qt::Vertical, 0, QPoint(8, 10), 65},
                                         HalfCase{"Y11Decreases", Qt::Vertical, 0, QPoint(8, 11), 63},
                                         HalfCase{"InvertedY11Decreases", Qt::Vertical, 2, QPoint(8, 11), 63},
                                         HalfCase{"InvertedY12Increases", Qt::Vertical, 3, QPoint(8, 12), 65},
                                         HalfCase{"InvertedTopDecreases", Qt::Vertical, 2, QPoint(8, 2), 63},
                                         HalfCase{"Mode1IsNotInverted", Qt::Vertical, 1, QPoint(8, 2), 65},
                                         HalfCase{"X12Increases", Qt::Horizontal, 0, QPoint(12, 8), 65},
                                         HalfCase{"X11Decreases", Qt::Horizontal, 0, QPoint(11, 8), 63},
                                         HalfCase{"InvertedX2Increases", Qt::Horizontal, 2, QPoint(2, 8),
                                                  65}),
                         [](const testing::TestParamInfo<HalfCase>& info) { return info.param.name; });

TEST_F(Spin, TheMemoryAPIsInvertedModeSwapsKeysWheelAndLitRowsOnlyWhileTheSpinFollowsIt)
{
    CSpinButton* made = spin(64);
    api.incDecMode = 2;
    keyPress(made, Qt::Key_Down);
    EXPECT_EQ(stored(), 65);
    keyPress(made, Qt::Key_Left);
    EXPECT_EQ(stored(), 66);
    // The page step was not set here, so this also pins its default of 10.
    keyPress(made, Qt::Key_PageDown);
    EXPECT_EQ(stored(), 76);
    widget_bench::wheel(made, QPoint(8, 8), -120);
    EXPECT_EQ(stored(), 77);
    // Stepped up: the lower half lights, where the press that steps up lies.
    EXPECT_EQ(shown(made), kLowerLit);

    made->setActionAccordingToMemAPI(false);
    // The mode is still 2, but the button no longer follows it: the down key steps down again, and
    // the lower half lights for the ordinary reason.
    keyPress(made, Qt::Key_Down);
    EXPECT_EQ(stored(), 76);
    EXPECT_EQ(shown(made), kLowerLit);
    keyPress(made, Qt::Key_Up);
    EXPECT_EQ(shown(made), kUpperLit);
}

TEST_F(Spin, AWheelOnTheTopThreeRowsOrTheLeftColumnDoesNothing)
{
    CSpinButton* made = spin(64);
    // The first two positions fail on one limit each, y below 3 and x below 1; (1, 3) is the first
    // that passes both.
    widget_bench::wheel(made, QPoint(8, 2), 120);
    widget_bench::wheel(made, QPoint(0, 8), 120);
    EXPECT_EQ(stored(), 64);
    widget_bench::wheel(made, QPoint(1, 3), 120);
    EXPECT_EQ(stored(), 65);
    // One step per event, whatever the delta; a zero delta steps down.
    widget_bench::wheel(made, QPoint(8, 8), 360);
    EXPECT_EQ(stored(), 66);
    widget_bench::wheel(made, QPoint(8, 8), 0);
    EXPECT_EQ(stored(), 65);
}

TEST_F(Spin, NoImageCategoriesUsesTheWholeImageWidth)
{
    // The button is as wide as both columns together. With no valid category count the whole 32
    // pixels are one image, so x 20 shows the second column.
    for (const int categories : {0, -1})
    {
        CSpinButton* made = spin(64, false, QSize(32, 16));
        made->setProperty("nImageCategories", categories);
        made->updateErasePixmap();
        EXPECT_EQ(shown(made, QPoint(20, 4)), kSecondColumn) << categories;
    }
    CSpinButton* twoColumns = spin(64, false, QSize(32, 16));
    twoColumns->setProperty("nImageCategories", 2);
    twoColumns->updateErasePixmap();
    // With two categories one image is 16 pixels wide, so x 20 lies beyond it and stays
    // transparent.
    EXPECT_EQ(shown(twoColumns, QPoint(20, 4)).alpha(), 0);
    twoColumns->setCurrentImage(1);
    EXPECT_EQ(shown(twoColumns, QPoint(4, 4)), kSecondColumn);
}

TEST_F(Spin, ANotificationShowsTheValueAndItsTextWithoutWritingAndAResetWritesTheDefault)
{
    CSpinButton* made = spin(64);
    made->setTableId(7);
    std::vector<QString> texts;
    QObject::connect(made, qOverload<const QString&>(&CSpinButton::valueChanged),
                     [&texts](const QString& text) { texts.push_back(text); });
    api.setValue(kElement, kParam, 0, 2);
    api.notify(kElement, kParam, 0);
    EXPECT_EQ(made->value(), 2);
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("Two")}));
    // The table id set on the button must reach the memory API when the value's text is requested.
    EXPECT_EQ(api.lastTable, 7);
    EXPECT_TRUE(written().empty());

    // No alternative default: the plain one.
    made->reset2AltDefaults(0);
    EXPECT_EQ(written(), (std::vector<int>{64}));
    made->reset2defaults(0);
    // The value is already 64, so the second reset adds no write.
    EXPECT_EQ(written(), (std::vector<int>{64}));
}

TEST_F(Spin, OnePressIsOneUndoStepHoldingTheValueBefore)
{
    CSpinButton* made = spin(20);
    widget_bench::click(made, QPoint(8, 2));
    const auto steps = api.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].size(), 1u);
    // The undo step holds 20, the value before the press, although 21 is already stored.
    EXPECT_EQ(steps[0][0].variant.toInt(), 20);
    EXPECT_EQ(stored(), 21);
}

} // namespace spin_test
