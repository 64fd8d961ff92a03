/*
 * Exercises CPluralSliders by mouse, wheel, keys and slots, and compares its values with those in
 * a recording parameter model. The fixture fixes one geometry in which a pixel of height is one
 * value, so on() can turn a slider and a value into an event position and the drawing tests can
 * derive their sample points. row() binds the widget and clears the records before handing it
 * over. Reports that wait on a timer are released by advancing the fake timers.
 */
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/PluralSliders.h"

namespace plural_sliders_test
{

using widget_bench::Parameter;
using widget_bench::RecordingMemAPI;

// The fixture fills parameters 0 to 15 of this element; the range test adds number 20 with
// narrower limits.
constexpr int kElement = 18;

QString addresses(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("00kStep/kS%1").arg(i));
    return list.join(QLatin1Char(';'));
}

// True when a pixel around (x, y) shows the colour: the lines are antialiased, so a one-pixel line may fall
// on two rows at part strength.
bool near(const QImage& image, int x, int y, const QColor& colour)
{
    // The search covers the 3 by 3 pixels around the point and stops at the first match, so it
    // proves that the colour is near, not that it is exactly there.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const QColor seen = widget_bench::pixel(image, x + dx, y + dy);
            // Faint pixels are skipped because scaling them up would magnify rounding errors; it
            // also keeps a zero alpha out of the division below.
            if (!seen.isValid() || seen.alpha() < 64)
                continue;
            // The picture's pixels come premultiplied.
            auto channel = [&seen](int value) { return value * 255 / seen.alpha(); };
            // At alpha 128 a stored red of 128 scales back to 255, so a half covered line pixel
            // still matches its full colour within the tolerance of 40.
            if (std::abs(channel(seen.red()) - colour.red()) < 40 &&
                std::abs(channel(seen.green()) - colour.green()) < 40 &&
                std::abs(channel(seen.blue()) - colour.blue()) < 40)
                return true;
        }
    return false;
}

// Sliders 10 pixels wide, 16 apart from x = 4, values 0 .. 127 one pixel each, the knob 6 high.
class Sliders : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 16; ++i)
            api.addParameter(QStringLiteral("kStep/kS%1").arg(i),
                             Parameter{kElement, i, 0, 127, 0, std::nullopt, {}});
    }

    CPluralSliders* row(int sliders, int addressCount)
    {
        auto* made = new CPluralSliders(&page, "steps");
        // Each slider takes 16 pixels, its width of 10 plus the interval of 6, with a margin of 4
        // at both ends: eight sliders make 136.
        made->resize(4 + 16 * sliders + 4, 140);
        made->setMinValue(0);
        made->setMaxValue(127);
        made->setSliderCount(sliders);
        made->setStartSliderPoint(QPoint(4, 0));
        made->setSliderRect(QRect(0, 0, 10, 140));
        made->setSliderInterval(6);
        // A range of 127 pixels for the values 0 to 127 gives one pixel per value. With the 6
        // pixel knob centred on its value, value 0 lies at y 130 and 127 at y 3.
        made->setSliderRange(QRect(0, 0, 10, 127));
        made->setKnobSlider(QRect(0, 0, 10, 6));
        // With this set, larger values lie higher up, which on() relies on when it subtracts the
        // value.
        made->setFlipValues(true);
        made->setNamedAddress(addresses(addressCount));
        api.MAPI_assignServer(&page, 0);
        made->ensurePolished();
        api.clearRecords();
        return made;
    }

    // The event position that sets slider i to value v (after the 1 left, 3 up correction).
    static QPoint on(int slider, int value) { return {4 + 16 * slider + 5 + 1, 133 - value}; }

    std::vector<int> values(int count) const
    {
        std::vector<int> result;
        for (int i = 0; i < count; ++i)
            result.push_back(api.value(kElement, i, 0));
        return result;
    }

    // Sends only the release of Shift to the widget, with no modifier left, as when the key is let
    // go while the mouse button stays down.
    static void shiftReleased(QWidget* widget)
    {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &up);
    }

    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

TEST_F(Sliders, SawUpOnEightShownStepsRisesToTheTopAndHoldsIt)
{
    CPluralSliders* made = row(16, 16);
    made->sliderStepChange(4);
    EXPECT_EQ(made->sliderCount(), 8);
    made->sliderSawup();
    // Eight steps rise by 127 / 7, so step 4 is 72.57 and rounds to 73. The sliders that are not
    // shown are set too, and hold the top value.
    EXPECT_EQ(values(16),
              (std::vector<int>{0, 18, 36, 54, 73, 91, 109, 127, 127, 127, 127, 127, 127, 127, 127, 127}));
    made->sliderSawdown();
    EXPECT_EQ(values(8), (std::vector<int>{127, 109, 91, 73, 54, 36, 18, 0}));
    made->sliderStepChange(1);
    made->sliderSawup();
    // Step number 1 shows three sliders; the middle is 63.5 and rounds up to 64.
    EXPECT_EQ(values(4), (std::vector<int>{0, 64, 127, 127}));
    // Saw down is the rising row reversed: the middle of three steps is 64 as on the way up.
    made->sliderSawdown();
    EXPECT_EQ(values(4), (std::vector<int>{127, 64, 0, 0}));
}

TEST_F(Sliders, AClickSetsTheSliderUnderThePointerAndWritesEveryValue)
{
    CPluralSliders* made = row(8, 8);
    widget_bench::click(made, on(3, 100));
    EXPECT_EQ(made->values().at(3), 100);
    // Only one slider changed, but the whole row is sent, one write for each address.
    EXPECT_EQ(api.writes().size(), 8u);
    EXPECT_EQ(values(8), (std::vector<int>{0, 0, 0, 100, 0, 0, 0, 0}));
}

TEST_F(Sliders, AFastDragFromTwoToSixSetsThreeToFiveOnTheLine)
{
    CPluralSliders* made = row(8, 8);
    widget_bench::press(made, on(2, 10));
    // No move event falls on sliders 3 to 5. They are filled in between 10 and 90 over four
    // sliders, so each is 20 above the last.
    widget_bench::move(made, on(6, 90));
    widget_bench::release(made, on(6, 90));
    EXPECT_EQ(values(8), (std::vector<int>{0, 0, 10, 30, 50, 70, 90, 0}));
}

TEST_F(Sliders, AShiftLineAppliesOnReleaseAndReleasingShiftFirstCancelsIt)
{
    CPluralSliders* made = row(8, 8);
    widget_bench::press(made, on(1, 20), Qt::LeftButton, Qt::ShiftModifier);
    // The press and this first move both stand at slider 1 and value 20, which is where the line
    // begins.
    widget_bench::move(made, on(1, 20), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(made, on(5, 100), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(made->isLineMode());
    // In line mode a move only previews; the values reach the model when the button is released.
    EXPECT_TRUE(api.writes().empty());
    // The grey line is drawn meanwhile.
    made->updateErasePixmap();
    made->flushErasePixmap(true);
    // The line runs from 20 at slider 1 to 100 at slider 5, so at slider 3 it passes value 60: x
    // is 4 + 48 + 5 = 57 and y is 130 - 60 = 70.
    EXPECT_TRUE(near(made->doubleBufferPixmap().toImage(), 57, 70, CPluralSliders::lineModeColor));
    widget_bench::release(made, on(5, 100), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(values(8), (std::vector<int>{0, 20, 40, 60, 80, 100, 0, 0}));

    api.clearRecords();
    widget_bench::press(made, on(1, 120), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(made, on(1, 120), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(made, on(6, 120), Qt::LeftButton, Qt::ShiftModifier);
    // Shift goes up before the mouse button, so the later release finds no line to apply and the
    // values of the first line stay.
    shiftReleased(made);
    EXPECT_FALSE(made->isLineMode());
    widget_bench::release(made, on(6, 120));
    EXPECT_TRUE(api.writes().empty());
    EXPECT_EQ(values(8), (std::vector<int>{0, 20, 40, 60, 80, 100, 0, 0}));
}

TEST_F(Sliders, HomeAndEndAlwaysWriteAndArrowsAtALimitDoNot)
{
    CPluralSliders* made = row(8, 8);
    // The click makes slider 2 the one that the keys act on, and puts it at its lower limit.
    widget_bench::click(made, on(2, 0));
    api.clearRecords();
    widget_bench::key(made, Qt::Key_Down);
    EXPECT_TRUE(api.writes().empty());
    widget_bench::key(made, Qt::Key_Home);
    // The value was already 0, yet Home sends the whole row. Down had just sent nothing from the
    // same place.
    EXPECT_EQ(api.writes().size(), 8u);
    widget_bench::key(made, Qt::Key_Up);
    EXPECT_EQ(api.value(kElement, 2, 0), 1);
    widget_bench::key(made, Qt::Key_PageUp);
    // Page Up adds 10, from 1 to 11.
    EXPECT_EQ(api.value(kElement, 2, 0), 11);
    widget_bench::key(made, Qt::Key_End);
    EXPECT_EQ(api.value(kElement, 2, 0), 127);
    api.clearRecords();
    widget_bench::key(made, Qt::Key_Right);
    widget_bench::key(made, Qt::Key_PageUp);
    // At 127 neither key can raise the value, so nothing is sent, while End below writes again.
    EXPECT_TRUE(api.writes().empty());
    widget_bench::key(made, Qt::Key_End);
    EXPECT_EQ(api.writes().size(), 8u);
}

TEST_F(Sliders, TheWheelStepsTheSliderUnderIt)
{
    CPluralSliders* made = row(8, 8);
    widget_bench::wheel(made, on(4, 64), 240);
    // A wheel delta of 120 counts as one step, so 240 adds 2. The -600 that follows would be five
    // steps down and stops at 0.
    EXPECT_EQ(api.value(kElement, 4, 0), 2);
    widget_bench::wheel(made, on(4, 64), -600);
    EXPECT_EQ(api.value(kElement, 4, 0), 0);
}

TEST_F(Sliders, SlopeChangeSevenSetsUpAndDownAndReportsSeven)
{
    CPluralSliders* made = row(8, 8);
    widget_bench::ValueReceiver slopes;
    QObject::connect(made, SIGNAL(slopeChanged(int)), &slopes, SLOT(onValue(int)));
    made->sliderSlopeChange(7);
    EXPECT_EQ(made->sliderSlope(), CPluralSliders::kUpandDown);
    made->sliderSlopeChange(2);
    EXPECT_EQ(made->sliderSlope(), CPluralSliders::kDown);
    // The signal carries the number passed to the slot, not the enumerator that results from it.
    EXPECT_EQ(slopes.values, (std::vector<int>{7, 2}));

    widget_bench::ValueReceiver steps;
    QObject::connect(made, SIGNAL(stepChanged(int)), &steps, SLOT(onValue(int)));
    made->sliderStepChange(9);
    // The argument is a step number and not a count: here 9 shows 16 sliders, where 4 shows 8 and
    // 1 shows 3.
    EXPECT_EQ(made->sliderCount(), 16);
    EXPECT_EQ(steps.values, (std::vector<int>{9}));
}

TEST_F(Sliders, TwoParameterChangesWithin10MsReportTheValuesOnce)
{
    CPluralSliders* made = row(8, 8);
    int reports = 0;
    QList<int> reported;
    QObject::connect(made, &CPluralSliders::sliderValueChanged, made,
                     [&](QList<int>& values)
                     {
                         ++reports;
                         reported = values;
                     });
    api.setValue(kElement, 1, 0, 40);
    api.notify(kElement, 1, 0);
    api.setValue(kElement, 5, 0, 90);
    api.notify(kElement, 5, 0);
    // Both changes are still waiting on the timer; advancing it by 10 gives one report that holds
    // them both.
    EXPECT_EQ(reports, 0);
    seams.timers.advance(10);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reported, (QList<int>{0, 40, 0, 0, 0, 90, 0, 0}));
}

TEST_F(Sliders, PatternsTakeEachParametersRange)
{
    // This parameter runs from 10 to 50. Bound to the fourth slider, it shows whether a pattern
    // uses the limits of each parameter or those of the widget.
    api.addParameter(QStringLiteral("kStep/kNarrow"), Parameter{kElement, 20, 10, 50, 0, std::nullopt, {}});
    CPluralSliders* made = row(4, 4);
    made->setNamedAddress(addresses(3) + QStringLiteral(";00kStep/kNarrow"));
    // New names need another assignment, since row() has already bound the old ones.
    api.MAPI_assignServer(&page, 0);
    made->sliderEvenstep();
    // The fourth slider takes the low side of this pattern, which is 10 for it and not 0.
    EXPECT_EQ(made->values(), (QList<int>{127, 0, 127, 10}));
    made->sliderOddstep();
    EXPECT_EQ(made->values(), (QList<int>{0, 127, 0, 50}));
    made->sliderAll63();
    EXPECT_EQ(made->values(), (QList<int>{127, 127, 127, 50}));
    made->sliderAllMinus64();
    EXPECT_EQ(made->values(), (QList<int>{0, 0, 0, 10}));
    made->sliderDefault();
    EXPECT_EQ(made->values(), (QList<int>{64, 64, 64, 64}));
    widget_bench::ValueReceiver slopes;
    QObject::connect(made, SIGNAL(slopeChanged(int)), &slopes, SLOT(onValue(int)));
    made->sliderRandom();
    ASSERT_EQ(slopes.values.size(), 1u);
    EXPECT_EQ(slopes.values[0], made->sliderSlope());
    // The random values cannot be predicted, so only the limits of the narrow parameter and the
    // agreement between widget and model are checked.
    EXPECT_GE(made->values().at(3), 10);
    EXPECT_LE(made->values().at(3), 50);
    EXPECT_EQ(api.value(kElement, 20, 0), made->values().at(3));
}

TEST_F(Sliders, FewerAddressesThanSlidersWriteAndCopyOnlyThePairedOnes)
{
    CPluralSliders* made = row(8, 3);
    made->sliderSawup();
    // All eight sliders take the saw, but only the first three have somewhere to write.
    EXPECT_EQ(api.writes().size(), 3u);
    widget_bench::click(made, on(6, 50));
    EXPECT_EQ(made->values().at(6), 50);
    const auto records = RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*made));
    EXPECT_EQ(records.size(), 3u);
}

TEST_F(Sliders, HoveringASliderNamesItsParameter)
{
    CPluralSliders* made = row(8, 8);
    // Moving with no button held selects the slider for the address list without changing any
    // value.
    widget_bench::move(made, on(5, 40), Qt::NoButton);
    const QList<IMemAPI::TSingleAddress*> addresses = made->getAddressList();
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(addresses.at(0)->param, 5);
    // Its reaction domain reaches 4 pixels beyond the knob on either side.
    widget_bench::move(made, on(5, 40) + QPoint(8, 0), Qt::NoButton);
    ASSERT_EQ(made->getAddressList().size(), 1);
    EXPECT_EQ(made->getAddressList().at(0)->param, 5);
}

TEST_F(Sliders, TheAuxiliaryLineStepsToTheNextValueAndWrapsInItsOwnColour)
{
    CPluralSliders* made = row(4, 4);
    // Two unlike colours tell the line between neighbours from the one that wraps round the end.
    made->setLineColor(QColor(255, 0, 0));
    made->setFirstAuxLineColor(QColor(0, 0, 255));
    widget_bench::click(made, on(0, 100));
    made->updateErasePixmap();
    made->flushErasePixmap(true);
    const QImage image = made->doubleBufferPixmap().toImage();
    // Slider 0 at 100: its line at y = 127 - 100 + 3 = 30 from x = 15 to 19, then down to slider 1's 130.
    EXPECT_TRUE(near(image, 17, 30, QColor(255, 0, 0)));
    EXPECT_TRUE(near(image, 19, 80, QColor(255, 0, 0)));
    // The wrap from slider 3 (at 0, y 130) round to slider 0: at the left edge, then up at x = 3.
    EXPECT_TRUE(near(image, 1, 130, QColor(0, 0, 255)));
    EXPECT_TRUE(near(image, 3, 80, QColor(0, 0, 255)));
    // Sliders 1 to 3 are at 0, so their line runs along y 130 and nothing red may appear this
    // high.
    EXPECT_FALSE(near(image, 40, 60, QColor(255, 0, 0)));
}

} // namespace plural_sliders_test
