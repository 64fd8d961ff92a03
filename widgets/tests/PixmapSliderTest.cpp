/*
 * Runs CPixmapSlider through its drag, wheel, frame choice and parameter binding. The fixture puts
 * a small slider on a page and feeds it synthetic mouse events; fake seams supply the held keys
 * and record where the pointer is sent. Most tests leave the slider without an address and set
 * range and value by hand, while the last one lets the API supply both and checks what is written
 * back. A press must be paired with a release, since the drag sets an application-wide cursor.
 */
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <vector>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/PixmapSlider.h"

namespace pixmap_slider_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 6;
constexpr int kDigit = 3; // 0..8, default 2, texts "d0" .. "d8"

// Gives each of the nine rows its own colour. The parts stay valid for rows 0 to 8: row 8 is (240,
// 40, 120), but from row 9 on red passes 255.
QColor rowColour(int row)
{
    return QColor(30 * row, 200 - 20 * row, 120);
}

class PixmapSlider : public testing::Test
{
protected:
    void SetUp() override
    {
        QStringList texts;
        for (int i = 0; i <= 8; ++i)
            texts.append(QStringLiteral("d%1").arg(i));
        // The range is 0 to 8 with default 2 and alternate default 7. There is one text for each
        // value, so the index into the list is the value itself.
        api.addParameter(QStringLiteral("kTest/kDigit"), Parameter{kElement, kDigit, 0, 8, 2, 7, texts});
        page.resize(120, 120);
    }

    // A 16 x 16 slider at (40, 40) with a strip of nine 16 x 16 frames.
    CPixmapSlider* slider(const QString& address = QString())
    {
        auto* made = new CPixmapSlider(&page);
        made->setGeometry(40, 40, 16, 16);
        made->setnSubImages(9);
        made->setCombinedImage(
            widget_bench::solidStrip(QSize(16, 16), 1, 9, [](int, int row) { return rowColour(row); }));
        made->setNamedAddress(address);
        return made;
    }

    // Presses at the centre (7, 7) and moves up a pixel at a time, the pointer parked back at the centre
    // after each move as the slider does it.
    static void dragUp(CPixmapSlider* made, int pixels)
    {
        // The middle of 16 pixels numbered 0 to 15 is 7.5, which QRect rounds down to 7.
        const QPoint centre(7, 7);
        widget_bench::press(made, centre);
        // Each move goes to the same point, (7, 6), because movement is measured from the centre
        // and not from the last event. The button stays held at the end, so the caller can read
        // the value during the drag and must then send the release.
        for (int i = 0; i < pixels; ++i)
            widget_bench::move(made, centre - QPoint(0, 1));
    }

    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    // Declared last so that it is destroyed first, together with its sliders, while the API and
    // the seams still exist.
    QWidget page;
};

// maximum is the top of a range from 0, and change is the value expected after dragging up from 0
// by that many pixels.
struct RateCase
{
    const char* name;
    int maximum;
    bool shift;
    int pixels;
    int change;
};

class PixmapSliderRate : public PixmapSlider, public testing::WithParamInterface<RateCase>
{
};

// Small ranges need several pixels for one step and large ones move several steps per pixel. The
// cases show 8 pixels per step for a range of 8, 4 for 16, 2 for 17 and 1 for 33. A range of 1023
// moves 10 steps per pixel, or 1 with Shift.
TEST_P(PixmapSliderRate, TheDragRateFollowsTheSizeOfTheRange)
{
    const RateCase& c = GetParam();
    CPixmapSlider* made = slider();
    made->setRange(0, c.maximum);
    made->setValue(0);
    // Set before the press, so the whole drag runs with the same modifier.
    seams.modifiers.held = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
    dragUp(made, c.pixels);
    EXPECT_EQ(made->value(), c.change);
    widget_bench::release(made, QPoint(7, 7));
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapSliderRate,
                         testing::Values(RateCase{"RangeEightSevenPixels", 8, false, 7, 0},
                                         RateCase{"RangeEightEightPixels", 8, false, 8, 1},
                                         RateCase{"RangeSixteenFourPixels", 16, false, 4, 1},
                                         RateCase{"RangeSeventeenTwoPixels", 17, false, 2, 1},
                                         RateCase{"RangeThirtyTwoOnePixel", 32, false, 1, 0},
                                         RateCase{"RangeThirtyThreeOnePixel", 33, false, 1, 1},
                                         RateCase{"Range999OnePixel", 999, false, 1, 1},
                                         RateCase{"Range1023OnePixel", 1023, false, 1, 10},
                                         RateCase{"Range1023OnePixelWithShift", 1023, true, 1, 1}),
                         [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST_F(PixmapSlider, DraggingBeyondTheRangeKeepsTheOffsetAtTheLimit)
{
    CPixmapSlider* made = slider();
    made->setRange(0, 1023);
    made->setValue(1015);
    dragUp(made, 2);
    // At 10 steps per pixel the first move would give 1025 and is cut to 1023; the second has
    // nothing left to add.
    EXPECT_EQ(made->value(), 1023);
    // One pixel back down leaves the end at once.
    widget_bench::move(made, QPoint(7, 8));
    // 1023 less 10. Had the offset run on to 1035, one pixel back would give 1025 and the slider
    // would still stand at its end.
    EXPECT_EQ(made->value(), 1013);
    widget_bench::release(made, QPoint(7, 7));
}

TEST_F(PixmapSlider, TheDragHidesAndParksThePointerAndPutsItBackWhereThePressWas)
{
    CPixmapSlider* made = slider();
    made->setRange(0, 8);
    widget_bench::press(made, QPoint(3, 12));
    ASSERT_EQ(seams.pointer.warps.size(), 1u);
    EXPECT_EQ(seams.pointer.warps[0], made->mapToGlobal(QPoint(7, 7)));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // Four pixels up are too few for a step in this range, yet the pointer must be parked again.
    widget_bench::move(made, QPoint(7, 3));
    EXPECT_EQ(seams.pointer.warps.size(), 2u);
    widget_bench::release(made, QPoint(7, 7));
    EXPECT_EQ(seams.pointer.warps.back(), made->mapToGlobal(QPoint(3, 12)));
    // The override cursor belongs to the whole application, so one left behind would also show up
    // in later tests.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

struct WheelCase
{
    const char* name;
    bool inverted;
    int delta;
    int change;
};

class PixmapSliderWheel : public PixmapSlider, public testing::WithParamInterface<WheelCase>
{
};

// Only the sign of the delta counts: 1 and 480 both give one step up, and 0 gives none. Inverted
// controls turn the sign round, so -3 goes up by one. Starting at 4 leaves room in both
// directions.
TEST_P(PixmapSliderWheel, OneTurnIsOneStepWhateverItsSize)
{
    CPixmapSlider* made = slider();
    made->setRange(0, 8);
    made->setValue(4);
    made->setInvertedControls(GetParam().inverted);
    widget_bench::wheel(made, QPoint(8, 8), GetParam().delta);
    EXPECT_EQ(made->value(), 4 + GetParam().change);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixmapSliderWheel,
    testing::Values(WheelCase{"TinyUp", false, 1, 1}, WheelCase{"OneNotchUp", false, 120, 1},
                    WheelCase{"FourNotchesUp", false, 480, 1}, WheelCase{"FourNotchesDown", false, -480, -1},
                    WheelCase{"InvertedUp", true, 120, -1}, WheelCase{"InvertedDown", true, -3, 1},
                    WheelCase{"NoDelta", false, 0, 0}),
    [](const testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

TEST_F(PixmapSlider, TheWheelCountsOnlyInsideTheCorrectedWidget)
{
    CPixmapSlider* made = slider();
    made->setRange(0, 8);
    made->setValue(4);
    // (0, 1) is (-1, -2) after the correction: outside.
    widget_bench::wheel(made, QPoint(0, 1), 120);
    EXPECT_EQ(made->value(), 4);
    // (1, 3) becomes (0, 0) after the correction, the first point that counts.
    widget_bench::wheel(made, QPoint(1, 3), 120);
    EXPECT_EQ(made->value(), 5);
}

// value is absolute, while row is the frame expected for it, counted from 0.
struct FrameCase
{
    const char* name;
    int frames;
    int minimum;
    int value;
    int row; // -1: nothing drawn
};

class PixmapSliderFrames : public PixmapSlider, public testing::WithParamInterface<FrameCase>
{
};

// The frame is the value less the minimum: -1 with minimum -4 shows frame 3. The range is 20 wide,
// more than the nine frames, so 12 is a valid value without a frame and falls back to frame 0.
TEST_P(PixmapSliderFrames, TheValueShowsItsFrame)
{
    const FrameCase& c = GetParam();
    CPixmapSlider* made = slider();
    made->setnSubImages(c.frames);
    made->setRange(c.minimum, c.minimum + 20);
    made->setValue(c.value);
    made->flushErasePixmap(true);
    const QPixmap look = made->doubleBufferPixmap();
    if (c.row < 0)
    {
        EXPECT_TRUE(widget_bench::allTransparent(look));
    }
    else
    {
        // Frames of 16 x (144 / frames).
        EXPECT_EQ(pixel(look, 8, 0), rowColour(c.row * 9 / c.frames));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapSliderFrames,
                         testing::Values(FrameCase{"Minimum", 9, 0, 0, 0}, FrameCase{"Third", 9, 0, 3, 3},
                                         FrameCase{"FromTheMinimum", 9, -4, -1, 3},
                                         FrameCase{"LastFrame", 9, 0, 8, 8},
                                         FrameCase{"BeyondTheFramesShowsTheFirst", 9, 0, 12, 0},
                                         FrameCase{"NoFrames", 0, 0, 3, -1}),
                         [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// Binding takes value, maximum and text from the parameter without writing anything.
TEST_F(PixmapSlider, BoundItShowsTheModelWritesTheDragAndReportsTheText)
{
    CPixmapSlider* made = slider(QStringLiteral("00kTest/kDigit"));
    std::vector<QString> texts;
    QObject::connect(made, qOverload<const QString&>(&CPixmapSlider::valueChanged),
                     [&texts](const QString& text) { texts.push_back(text); });
    api.MAPI_assignServer(&page, 0);
    ASSERT_TRUE(made->isConnected());
    EXPECT_EQ(made->value(), 2);
    EXPECT_EQ(made->maximum(), 8);
    EXPECT_EQ(texts.back(), QStringLiteral("d2"));
    EXPECT_TRUE(api.writes().empty());
    // A refresh of the same value still reports the text.
    texts.clear();
    api.notify(kElement, kDigit, 0);
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("d2")}));

    // At 8 pixels per step, 16 pixels raise the value from 2 to 4, with one write for each step.
    dragUp(made, 16);
    widget_bench::release(made, QPoint(7, 7));
    EXPECT_EQ(made->value(), 4);
    EXPECT_EQ(api.writtenValues(), (std::vector<int>{3, 4}));
    EXPECT_EQ(texts.back(), QStringLiteral("d4"));
    const auto steps = api.undoSteps();
    // The two writes of one drag form a single undo step, which holds 2, the value before the
    // press.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0][0].value, 2u);

    // Brings back the alternate default given in SetUp, 7 and not the normal 2, in both the slider
    // and the model.
    made->reset2AltDefaults(0);
    EXPECT_EQ(made->value(), 7);
    EXPECT_EQ(api.value(kElement, kDigit, 0), 7);
}

} // namespace pixmap_slider_test
