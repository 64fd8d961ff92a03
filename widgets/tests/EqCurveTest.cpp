/*
 * Checks the equaliser curve widget through its drawn pixels, its mouse handling and the parameter
 * writes it makes. Tests of the EqCurves fixture store band values with set() first and then call
 * master(), which configures, binds and draws a five-band curve and clears the records. From there
 * drawn() forces a repaint for pixel checks, handle() works out where a band's handle should be,
 * and writes() or writtenParams() condense what a drag or click sent. Pointer positions derived
 * from a handle go through eqEventAt(). The parameterised suites reuse the fixture for drag axes
 * and cursor cells.
 */
#include <QDataStream>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "EqCurveBench.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "memapi/ParamInfo.h"
#include "widgets/EqCurveVariants.h"

namespace eq_curve_test
{

using namespace widget_bench;

const QColor kWhite(255, 255, 255);

// The master curve (five bands, each with frequency, gain and Q, bands 0 and 4 with a shape) on the bench's
// geometry: band b's handle lies at (10 + frequency, 80 - 2.5 x (gain - 64)).
class EqCurves : public testing::Test
{
protected:
    void SetUp() override
    {
        addEqParameters(api, 5);
        page.resize(320, 200);
    }

    void TearDown() override
    {
        // The override cursor is a stack shared by the whole application, and some tests end in
        // the middle of a drag or hover. Emptying it here keeps a leftover cursor from upsetting
        // the next test's check for a null override cursor.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    CMasterEqCurve* master(const std::function<void(CEqCurve&)>& configure = {})
    {
        auto* made = new CMasterEqCurve(&page, "eq");
        configureEqCurve(*made, 5);
        // The caller's changes come after the standard configuration, so they win over it, and
        // before the addresses and the server are assigned, so the curve is bound with them in
        // place.
        if (configure)
            configure(*made);
        made->setNamedAddress(masterEqAddresses(5));
        api.MAPI_assignServer(&page, 0);
        made->ensurePolished();
        made->flushErasePixmap(true);
        api.clearRecords();
        return made;
    }

    // Stores without notifying. That is enough because the tests call it before master(), so the
    // curve finds the values when it is bound.
    void set(int param, int value) { api.setValue(kEqElement, param, 0, value); }

    static QPixmap drawn(CEqCurve* curve)
    {
        // Marks the buffer as out of date first, so that the flush repaints it even if nothing
        // else has asked for that.
        curve->setDoubleBufferUpdate(true);
        curve->flushErasePixmap(true);
        return curve->doubleBufferPixmap();
    }

    // The handle centre of a band from its current values.
    QPoint handle(int band) const
    {
        const int frequency = api.value(kEqElement, eqFrequency(band), 0);
        const int gain = api.value(kEqElement, eqGain(band), 0);
        // The cast cuts towards zero, so odd gain steps lose their half pixel on both sides of the
        // centre: gain 71 gives 17.5, hence 17 pixels up, and gain 57 gives 17 pixels down.
        return QPoint(kEqGraphArea.left() + frequency,
                      kEqCentreLine - static_cast<int>(static_cast<float>(gain - kEqGainDefault) * 2.5f));
    }

    std::vector<std::pair<int, int>> writes() const
    {
        // Keeps order and repeats, so comparing with a literal list also checks which parameter is
        // written first and that nothing is written twice.
        std::vector<std::pair<int, int>> made;
        for (const Write& write : api.writes())
            made.emplace_back(write.param, write.value);
        return made;
    }

    std::set<int> writtenParams() const
    {
        // For drags whose number of writes does not matter, just which parameters they touch.
        std::set<int> params;
        for (const Write& write : api.writes())
            params.insert(write.param);
        return params;
    }

    // page is destroyed before api and seams because it is declared last, and its child curves go
    // with it.
    FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

TEST_F(EqCurves, TheSummedCurvesPixelsLieAtTheCentreLineMinusTheScaledResponse)
{
    // +6 dB (gain 70) at index 127, Q value 100 (Q 10); transparent handles let the curve show.
    set(eqGain(2), 70);
    set(eqFrequency(2), 127);
    set(eqQ(2), 100);
    CMasterEqCurve* curve = master(
        [](CEqCurve& c)
        {
            QPixmap clear(kEqHandleCell, 10 * kEqHandleCell);
            clear.fill(Qt::transparent);
            c.setHandleImage(clear);
        });
    const QPixmap picture = drawn(curve);
    // s = 120 / (48 x 512); 3072 x s = 15: the pixel of column 127 lies at 80 - 15.
    EXPECT_EQ(pixel(picture, 10 + 1 + 127, 65), kWhite);
    // The pixel above the peak must not be white, which pins the top of the line to y 65.
    EXPECT_NE(pixel(picture, 10 + 1 + 127, 64), kWhite);
    // Far from the band the response is 0: on the centre line.
    EXPECT_EQ(pixel(picture, 10 + 1 + 0, 80), kWhite);
    EXPECT_EQ(pixel(picture, 10 + 1 + 250, 80), kWhite);
}

TEST_F(EqCurves, AFullShelfGainLiesItsScaledHeightAboveTheCentreLine)
{
    // Band 0 as a low shelf (shape 0) of +6 dB at index 254: 3072 in every column more than 240 steps below.
    set(eqShape(0), 0);
    set(eqGain(0), 70);
    set(eqFrequency(0), 254);
    // Columns 5 and 10 are 249 and 244 steps below index 254, so both are on the flat part of the
    // shelf: 6 gain steps x 2.5 put them 15 pixels above the centre line at 80.
    const QPixmap picture = drawn(master());
    EXPECT_EQ(pixel(picture, 10 + 1 + 5, 65), kWhite);
    EXPECT_EQ(pixel(picture, 10 + 1 + 10, 65), kWhite);
}

TEST_F(EqCurves, AHandlesCellHasItsTopLeftTwoLeftAndHalfACellAboveTheHandle)
{
    set(eqFrequency(2), 127);
    set(eqGain(2), 70);
    // The 7-pixel cell is painted at x 135 to 141 and y 62 to 68. The hit area, 132 to 142 by 60
    // to 70, therefore reaches three pixels past it on the left, one on the right and two above
    // and below.
    CMasterEqCurve* curve = master();
    QPixmap picture = drawn(curve);
    const QPoint at = handle(2);
    ASSERT_EQ(at, QPoint(137, 65));
    EXPECT_EQ(pixel(picture, at.x() - 2, at.y() - 3), eqHandleColour(2, false));
    EXPECT_EQ(pixel(picture, at.x() + 4, at.y() + 3), eqHandleColour(2, false));
    EXPECT_NE(pixel(picture, at.x() - 3, at.y() - 3), eqHandleColour(2, false));
    EXPECT_NE(pixel(picture, at.x() - 2, at.y() - 4), eqHandleColour(2, false));
    // The hit area: (x - w/2 - 2, y - h/2 - 2) to (x - w/2 + w + 1, y - h/2 + h + 1).
    EXPECT_EQ(curve->handleRects().at(2), QRect(QPoint(132, 60), QPoint(142, 70)));

    // The spotlight selects the highlighted cell without any pointer movement.
    curve->setSpotlight(2);
    picture = drawn(curve);
    EXPECT_EQ(pixel(picture, at.x() - 2, at.y() - 3), eqHandleColour(2, true));
}

TEST_F(EqCurves, AZeroGainSpanDrawsFlat)
{
    set(eqFrequency(2), 127);
    set(eqGain(2), 70);
    // With minimum and maximum equal there is no scale to divide by. The conversions then fall
    // back to fixed answers: gain 70 maps to the centre line, and y 0 maps to the default gain.
    CMasterEqCurve* curve = master(
        [](CEqCurve& c)
        {
            c.setGainMin(0);
            c.setGainMax(0);
            QPixmap clear(kEqHandleCell, 10 * kEqHandleCell);
            clear.fill(Qt::transparent);
            c.setHandleImage(clear);
        });
    const QPixmap picture = drawn(curve);
    EXPECT_EQ(pixel(picture, 10 + 1 + 127, kEqCentreLine), kWhite);
    EXPECT_EQ(curve->GainMemToYPos(70, 2), kEqCentreLine);
    EXPECT_EQ(curve->YPosToGainMem(0, 2), kEqGainDefault);
}

TEST_F(EqCurves, HoveringAHandleHighlightsItsOddCellWithThePointingHand)
{
    CMasterEqCurve* curve = master();
    ValueReceiver receiver;
    QObject::connect(curve, SIGNAL(mouseOnHandle(int)), &receiver, SLOT(onValue(int)));
    const QPoint at = handle(2);
    move(curve, eqEventAt(at), Qt::NoButton);
    EXPECT_EQ(curve->activeBand(), 2);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    EXPECT_EQ(api.informationShown(), 1);
    EXPECT_EQ(pixel(drawn(curve), at.x() - 2, at.y() - 3), eqHandleColour(2, true));

    // Leaving the handle undoes what entering did: the cursor is restored, the information is
    // hidden and mouseOnHandle reports -1.
    move(curve, QPoint(200, 150), Qt::NoButton);
    EXPECT_EQ(curve->activeBand(), -1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(api.informationHidden(), 1);
    EXPECT_EQ(receiver.values, (std::vector<int>{2, -1}));

    // With a spotlight set, hovering emits no further mouseOnHandle, so the count stays at the two
    // values from before.
    curve->setSpotlight(1);
    move(curve, eqEventAt(at), Qt::NoButton);
    EXPECT_EQ(receiver.values.size(), 2u);
}

TEST_F(EqCurves, OverlappingHandlesGoToTheLowerBand)
{
    for (int band : {1, 2})
    {
        set(eqFrequency(band), 127);
        set(eqGain(band), 64);
    }
    // Both handles share one position. Hit testing and painting have to agree on the winner, or
    // the handle on top would not be the one that reacts.
    CMasterEqCurve* curve = master();
    const QPoint at = handle(1);
    move(curve, eqEventAt(at), Qt::NoButton);
    EXPECT_EQ(curve->activeBand(), 1);
    // Band 1 is painted after (over) band 2.
    EXPECT_EQ(pixel(drawn(curve), at.x() - 2, at.y() - 3), eqHandleColour(1, true));
}

TEST_F(EqCurves, AFreeDragWritesFrequencyAndGain)
{
    set(eqFrequency(2), 127);
    CMasterEqCurve* curve = master();
    const QPoint at = handle(2);
    press(curve, eqEventAt(at));
    EXPECT_TRUE(curve->isPressed());
    EXPECT_EQ(curve->activeBand(), 2);
    // Frequency is written before gain, and the list comparison depends on that order.
    move(curve, eqEventAt(at + QPoint(10, -5)));
    // Index (event x + 2 - grab - x1) x 255 / 255 = 148 + 2 - 10; gain 64 + (int)(5 x 0.4).
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{eqFrequency(2), 140}, {eqGain(2), 66}}));
    EXPECT_EQ(curve->dragState(), CEqCurve::kDragFrequencyAndGain);
    release(curve, eqEventAt(at + QPoint(10, -5)));
    EXPECT_FALSE(curve->isPressed());
}

struct AxisCase
{
    const char* name;
    QPoint moved;
    bool frequency;
};

class EqShiftDrags : public EqCurves, public testing::WithParamInterface<AxisCase>
{
};

TEST_P(EqShiftDrags, AShiftDragChangesOnlyTheAxisItStartsAlong)
{
    set(eqFrequency(2), 127);
    CMasterEqCurve* curve = master();
    const QPoint at = handle(2);
    seams.modifiers.held = Qt::ShiftModifier;
    press(curve, eqEventAt(at), Qt::LeftButton, Qt::ShiftModifier);
    // The first move picks the axis by the larger distance, regardless of sign, and sideways wins
    // only when strictly larger: (-8, 0) gives frequency, (5, 5) gives gain.
    move(curve, eqEventAt(at + GetParam().moved), Qt::LeftButton, Qt::ShiftModifier);
    // Later moves keep the axis.
    move(curve, eqEventAt(at + QPoint(-20, 20)), Qt::LeftButton, Qt::ShiftModifier);
    // The second move, (-20, 20), is a tie that would pick gain by itself, so the frequency cases
    // pass only if the first choice is kept.
    EXPECT_EQ(writtenParams(), (std::set<int>{GetParam().frequency ? eqFrequency(2) : eqGain(2)}));
    EXPECT_EQ(curve->dragState(), GetParam().frequency ? CEqCurve::kDragFrequency : CEqCurve::kDragGain);
}

INSTANTIATE_TEST_SUITE_P(Cases, EqShiftDrags,
                         testing::Values(AxisCase{"Sideways", QPoint(10, 3), true},
                                         AxisCase{"Left", QPoint(-8, 0), true},
                                         AxisCase{"Upwards", QPoint(3, -10), false},
                                         AxisCase{"Tie", QPoint(5, 5), false}),
                         [](const testing::TestParamInfo<AxisCase>& info) { return info.param.name; });

TEST_F(EqCurves, AnOptionDragUpOnAMiddleBandRaisesItsQTwoPixelsAStep)
{
    set(eqFrequency(2), 127);
    set(eqQ(2), 30);
    set(eqQ(3), 118);
    CMasterEqCurve* curve = master();
    seams.modifiers.held = Qt::AltModifier;
    const QPoint at = handle(2);
    press(curve, eqEventAt(at), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(curve->dragState(), CEqCurve::kDragQ);
    // 10 pixels up at two pixels a step is 5 steps, from 30 to 35; the 7 pixels sideways have no
    // effect.
    move(curve, eqEventAt(at + QPoint(7, -10)), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{eqQ(2), 35}}));
    release(curve, eqEventAt(at + QPoint(7, -10)));

    // Within the Q range.
    api.clearRecords();
    const QPoint other = handle(3);
    press(curve, eqEventAt(other), Qt::LeftButton, Qt::AltModifier);
    // 40 pixels up would be 20 steps, from 118 to 138, but the value is held at 120. The long way
    // down then stops at 1.
    move(curve, eqEventAt(other + QPoint(0, -40)), Qt::LeftButton, Qt::AltModifier);
    move(curve, eqEventAt(other + QPoint(0, 300)), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{eqQ(3), 120}, {eqQ(3), 1}}));
}

TEST_F(EqCurves, AGainDragStaysInsideTheDragRangeAroundTheDefault)
{
    set(eqFrequency(2), 127);
    CMasterEqCurve* curve = master();
    seams.modifiers.held = Qt::ShiftModifier;
    const QPoint at = handle(2);
    press(curve, eqEventAt(at), Qt::LeftButton, Qt::ShiftModifier);
    // Far above the graph (offset 32, shown range 24, dragged range 12), then far below it.
    move(curve, eqEventAt(QPoint(at.x(), 0)), Qt::LeftButton, Qt::ShiftModifier);
    move(curve, eqEventAt(QPoint(at.x(), 200)), Qt::LeftButton, Qt::ShiftModifier);
    // The handle starts at y 80 and a pixel is worth 0.4 of a step. At y 0 the offset of +32 is
    // cut to +12, giving 76, and at y 200 the -48 is cut to -12, giving 52. At y 75 it is +2,
    // giving 66, so the gain follows the pointer and does not build on the earlier clamped values.
    move(curve, eqEventAt(QPoint(at.x(), 75)), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(writes(),
              (std::vector<std::pair<int, int>>{{eqGain(2), 76}, {eqGain(2), 52}, {eqGain(2), 66}}));
}

TEST_F(EqCurves, CommandClickResetsTheBandUnderThePointerElseEveryBand)
{
    set(eqFrequency(2), 127);
    set(eqGain(2), 70);
    set(eqQ(2), 50);
    set(eqShape(0), 0);
    CMasterEqCurve* curve = master();
    const QPoint at = handle(2);
    move(curve, eqEventAt(at), Qt::NoButton);
    // Band 2 has no shape, so its reset is three writes, in the order gain, frequency, Q. The
    // click starts no drag.
    click(curve, eqEventAt(at), Qt::ControlModifier);
    EXPECT_EQ(writes(),
              (std::vector<std::pair<int, int>>{{eqGain(2), 64}, {eqFrequency(2), 120}, {eqQ(2), 10}}));
    EXPECT_FALSE(curve->isPressed());

    api.clearRecords();
    // Moving to an empty spot first takes the pointer off band 2, so the click that follows
    // applies to the whole curve.
    move(curve, QPoint(250, 150), Qt::NoButton);
    click(curve, QPoint(250, 150), Qt::ControlModifier);
    // Every band parameter: five gains, frequencies and Qs and two shapes.
    EXPECT_EQ(api.writes().size(), 17u);
    EXPECT_EQ(api.value(kEqElement, eqShape(0), 0), 1);
    for (int band = 0; band < 5; ++band)
        EXPECT_EQ(api.value(kEqElement, eqFrequency(band), 0), eqFrequencyDefault(band)) << band;
}

TEST_F(EqCurves, CopyWritesOneRecordPerBandParameterAndPasteNothing)
{
    set(eqGain(1), 70);
    CMasterEqCurve* curve = master();
    // Band b owns the four numbers from 4b on, gain first, so record 4 is the gain of band 1. The
    // fourth number is the shape, which bands 1 to 3 lack; hence 7, 11 and 15 are absent from the
    // list.
    const std::vector<TParamInfo> records =
        RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*curve));
    std::vector<int> params;
    for (const TParamInfo& record : records)
        params.push_back(record.param);
    EXPECT_EQ(params, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 19}));
    EXPECT_EQ(records.at(4).variant.toInt(), 70);

    QByteArray block = RecordingMemAPI::copyRecords(*curve);
    QDataStream stream(&block, QIODevice::ReadOnly);
    // process() receives the stream itself behind a byte pointer, so block and stream have to stay
    // alive during the call.
    curve->process(reinterpret_cast<const Q_UINT8*>(&stream), kProxyPaste, 0);
    EXPECT_TRUE(api.writes().empty());
}

struct CursorCase
{
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits or underscores.
    const char* name;
    CEqCurve::Drag_State state;
    int frequency;
    int gain;
    int q;
    // For a single axis, 0 means both directions are open, 1 that the value is at its maximum and
    // 2 that it is at its minimum. The free drag adds one bit per open direction: down 1 and right
    // 2, with left and up sharing 4 and 8. At the top left just right and down remain, giving 3;
    // at the bottom right left and up remain, giving 12.
    int cell;
};

class EqCursorCells : public EqCurves, public testing::WithParamInterface<CursorCase>
{
};

TEST_P(EqCursorCells, TheCursorCellShowsTheDirectionsTheValueCanStillMove)
{
    const CursorCase& c = GetParam();
    set(eqFrequency(2), c.frequency);
    set(eqGain(2), c.gain);
    set(eqQ(2), c.q);
    CMasterEqCurve* curve = master();
    // The cell is worked out from the active band's values, so the band has to be hovered first.
    move(curve, eqEventAt(handle(2)), Qt::NoButton);
    ASSERT_EQ(curve->activeBand(), 2);
    EXPECT_EQ(curve->getCursorPixmapIndex(c.state), c.cell);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EqCursorCells,
    testing::Values(CursorCase{"FrequencyAtMaximum", CEqCurve::kDragFrequency, 254, 64, 10, 1},
                    CursorCase{"FrequencyAtMinimum", CEqCurve::kDragFrequency, 0, 64, 10, 2},
                    CursorCase{"FrequencyInside", CEqCurve::kDragFrequency, 100, 64, 10, 0},
                    CursorCase{"GainAtMaximum", CEqCurve::kDragGain, 100, 88, 10, 1},
                    CursorCase{"GainAtMinimum", CEqCurve::kDragGain, 100, 40, 10, 2},
                    CursorCase{"QAtMaximum", CEqCurve::kDragQ, 100, 64, 120, 1},
                    CursorCase{"QAtMinimum", CEqCurve::kDragQ, 100, 64, 1, 2},
                    CursorCase{"CrossTopLeft", CEqCurve::kDragFrequencyAndGain, 0, 88, 10, 3},
                    CursorCase{"CrossBottomRight", CEqCurve::kDragFrequencyAndGain, 254, 40, 10, 12},
                    CursorCase{"CrossInside", CEqCurve::kDragFrequencyAndGain, 100, 64, 10, 15}),
    [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

TEST_F(EqCurves, ADragShowsTheCursorCellOfItsStrip)
{
    set(eqFrequency(2), 250);
    CMasterEqCurve* curve = master();
    const QPoint at = handle(2);
    press(curve, eqEventAt(at));
    // The free drag's 16-cell strip: inside every range, all four arrows.
    EXPECT_EQ(curve->cursorCell(), 15);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    // Dragged to the right end: the frequency cannot rise any more.
    move(curve, eqEventAt(at + QPoint(30, 0)));
    EXPECT_EQ(api.value(kEqElement, eqFrequency(2), 0), 254);
    EXPECT_EQ(curve->cursorCell(), 1 + 4 + 8);
}

TEST_F(EqCurves, AChangeOfABandParameterRedrawsAlsoFromAnotherThread)
{
    CMasterEqCurve* curve = master();
    EXPECT_FALSE(curve->doubleBufferUpdate());
    api.notify(kEqElement, eqQ(3), 0);
    EXPECT_TRUE(curve->doubleBufferUpdate());

    // Flushes the redraw requested by the first notification, so that the last check rests on the
    // worker's notifications.
    curve->flushErasePixmap(true);
    api.notifyFromWorker(kEqElement, eqGain(4), 0, 3);
    // Runs the pending events before the flag is read, since the change was announced on another
    // thread.
    drainEvents();
    EXPECT_TRUE(curve->doubleBufferUpdate());
}

TEST_F(EqCurves, LosingFocusClearsTheActiveBand)
{
    CMasterEqCurve* curve = master();
    ValueReceiver receiver;
    QObject::connect(curve, SIGNAL(mouseOnHandle(int)), &receiver, SLOT(onValue(int)));
    move(curve, eqEventAt(handle(1)), Qt::NoButton);
    // sendEvent() delivers at once and does not take ownership, so an event on the stack is fine
    // here.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(curve, &out);
    EXPECT_EQ(curve->activeBand(), -1);
    EXPECT_EQ(receiver.values, (std::vector<int>{1, -1}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(EqCurves, TooManyBandsOrTooWideAGraphAreClampedOrDisabled)
{
    // Asks for 40 bands while just five have addresses: the count is cut to kEqMaxBands and
    // drawing still has to work.
    CMasterEqCurve* curve = master([](CEqCurve& c) { c.setBandCount(40); });
    ASSERT_NE(curve->eqData(), nullptr);
    EXPECT_EQ(curve->eqData()->bands->count, kEqMaxBands);
    drawn(curve);

    QWidget other;
    auto* wide = new CMasterEqCurve(&other, "wide");
    configureEqCurve(*wide, 5);
    wide->resize(700, 160);
    wide->setGraphArea(QRect(0, 20, 600, 120));
    wide->setNamedAddress(masterEqAddresses(5));
    api.MAPI_assignServer(&other, 0);
    wide->ensurePolished();
    // The probe lies on the centre line, where a flat curve would show, so finding the background
    // there means that no curve was drawn.
    const QPixmap picture = drawn(wide);
    // The background only.
    EXPECT_EQ(pixel(picture, 200, kEqCentreLine), QColor(0x20, 0x24, 0x2a));
    api.clearRecords();
    const QPoint at(wide->FreqMemToXPos(120), kEqCentreLine);
    // Aims at a spot on the centre line, where a band at frequency 120 and default gain would have
    // its handle, so the missing drag is not due to a missed target.
    press(wide, eqEventAt(at));
    move(wide, eqEventAt(at + QPoint(20, -20)));
    EXPECT_FALSE(wide->isPressed());
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(EqCurves, UnboundItDrawsNothingAndWritesNothing)
{
    auto* curve = new CMasterEqCurve(&page, "eq");
    configureEqCurve(*curve, 5);
    // The first address names a parameter that was not registered. Unlike the too wide graph,
    // which still paints its background, this curve leaves the picture fully transparent.
    curve->setNamedAddress(QStringLiteral("00kEq/kMissing;00kEq/kF0;00kEq/kQ0;"));
    api.MAPI_assignServer(&page, 0);
    curve->ensurePolished();
    EXPECT_TRUE(allTransparent(drawn(curve)));
    press(curve, eqEventAt(QPoint(30, 80)));
    move(curve, eqEventAt(QPoint(50, 60)));
    EXPECT_TRUE(api.writes().empty());
}

} // namespace eq_curve_test
