/*
 * Checks the filter graph widget at two levels: its static gain and cutoff functions, called
 * directly, and whole widgets bound to a recording memory API. The fixture registers the
 * parameters, graph() builds a bound and polished widget, set() changes a parameter and notifies,
 * and look() renders the result for pixel checks. Gains are fixed-point decibels in steps of
 * 1/512, so the tests divide by 512 or scale their expectation by it.
 */
#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/FilterEdit.h"

namespace filter_edit_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 16;
// These three numbers serve twice: as parameter numbers in the API and as positions in the
// widget's notifier list. Both uses hold only while the address string in graph() lists resonance,
// cutoff and distance in this order.
constexpr int kResonance = 0;
constexpr int kCutoff = 1;
constexpr int kDistance = 2;
const QColor kLine(0x10, 0x80, 0x10);

// The response of one filter over a 300-pixel axis.
std::vector<qint32> response(int type, int cutoff, int resonance, int distance)
{
    T_GAINGRAPH_AREA_R7Q area;
    // A 300-pixel axis has 301 positions, counting both ends. The vector must have its size before
    // the calculation, which is handed the area to fill.
    area.gains.assign(301, 0);
    CFilterEdit::Calc_EQGain_R7Q(area, type, cutoff, resonance, distance);
    return area.gains;
}

class Filter : public testing::Test
{
protected:
    void SetUp() override
    {
        api.addParameter(QStringLiteral("kFlt/kReso"),
                         Parameter{kElement, kResonance, 0, 127, 0, std::nullopt, {}});
        api.addParameter(QStringLiteral("kFlt/kCutoff"),
                         Parameter{kElement, kCutoff, 0, 255, 0, std::nullopt, {}});
        api.addParameter(QStringLiteral("kFlt/kDist"),
                         Parameter{kElement, kDistance, 0, 255, 0, std::nullopt, {}});
    }

    // The page owns the returned widget. At the default width of 261 a handle travels from x = 2
    // to x = 257, so one pixel is exactly one step of a 0 to 255 parameter.
    CFilterEdit* graph(int type, QSize size = {261, 100})
    {
        auto* made = new CFilterEdit(&page, "filter");
        made->resize(size);
        // The size and graph rectangle are set before polishing, because the gain area takes its
        // length at that point and keeps it afterwards.
        made->setGraphRect(QRect(QPoint(0, 0), size));
        made->setLineColor(kLine);
        made->setNamedAddress(QStringLiteral("00kFlt/kReso;00kFlt/kCutoff;00kFlt/kDist"));
        api.MAPI_assignServer(&page, 0);
        made->setType(type);
        made->ensurePolished();
        // Leaves the record empty of traffic from the setup.
        api.clearRecords();
        return made;
    }

    void set(int param, int value)
    {
        // The value is stored before the notification, so a listener that reads it back gets the
        // new one.
        api.setValue(kElement, param, 0, value);
        api.notify(kElement, param, 0);
    }

    // Renders into the double buffer and copies it out. Tests that read a handle's xPos and yPos
    // call this first.
    static QImage look(CFilterEdit* made)
    {
        made->updateErasePixmap();
        made->flushErasePixmap(true);
        return made->doubleBufferPixmap().toImage();
    }

    // Members are destroyed in reverse order, so the page and its child widgets go before the
    // memory API they are bound to.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

TEST_F(Filter, ThruIsAFlatLineOnTheCentreWithoutHandle)
{
    CFilterEdit* made = graph(CFilterEdit::kThru);
    EXPECT_EQ(CFilterEdit::typeName(18), QStringLiteral("Thru"));
    set(kCutoff, 128);
    set(kResonance, 100);
    // Cutoff and resonance have been changed by now, yet this type offers nothing to drag.
    EXPECT_TRUE(made->points().isEmpty());
    const QImage image = look(made);
    // Steps of 20 take in both the first column and the last one, 260.
    for (int x = 0; x < 261; x += 20)
    {
        EXPECT_EQ(pixel(image, x, 50), kLine) << x;
        // Clear rows directly above and below show that the line is one pixel thick.
        EXPECT_EQ(pixel(image, x, 49).alpha(), 0) << x;
        EXPECT_EQ(pixel(image, x, 51).alpha(), 0) << x;
    }
    // A type number outside the known ones gives a flat 0 dB response, whatever the cutoff.
    EXPECT_EQ(response(99, 100, 0, 0), std::vector<qint32>(301, 0));
}

TEST_F(Filter, Lpf6HasOneHandleThatMovesOnlyHorizontally)
{
    CFilterEdit* made = graph(CFilterEdit::kLpf6);
    set(kCutoff, 100);
    set(kResonance, 40);
    ASSERT_EQ(made->points().size(), 1);
    GraphPoint point = made->points().at(0);
    EXPECT_EQ(made->GetAllowedDragModes(point, 0, 0), CGraphEdit::kHorizontal);
    look(made);
    const QPoint handle(made->points().at(0).xPos, made->points().at(0).yPos);
    // With cutoff 100 the handle lies at x = 102; y = 50 is the centre of the 100-pixel height.
    EXPECT_EQ(handle, QPoint(255 * 100 / 255 + 2, 50));
    widget_bench::press(made, handle);
    ASSERT_EQ(made->dragIndex(), 0);
    // Seven pixels right add 7 to the cutoff, 100 to 107. The 20 pixels upward must leave the
    // resonance at 40.
    widget_bench::move(made, handle + QPoint(7, -20));
    widget_bench::release(made, handle + QPoint(7, -20));
    EXPECT_EQ(api.value(kElement, kCutoff, 0), 107);
    EXPECT_EQ(api.value(kElement, kResonance, 0), 40);
    EXPECT_EQ(made->cutoff(), 107);
}

TEST_F(Filter, HandlesSpanTheWidthWithCutoffAndTheUpperHalfWithResonance)
{
    CFilterEdit* made = graph(CFilterEdit::kDualLPF);
    ASSERT_EQ(made->points().size(), 2);
    set(kCutoff, 255);
    set(kResonance, 127);
    set(kDistance, 0);
    look(made);
    // Full cutoff is 2 + 255 = 257, and full resonance lifts the handle to y = 2, near the top.
    EXPECT_EQ(made->points().at(0).xPos, 257);
    EXPECT_EQ(made->points().at(0).yPos, 2);
    // The second handle takes its x from the distance, so distance 0 puts it at the left end.
    EXPECT_EQ(made->points().at(1).xPos, 2);
    EXPECT_EQ(made->points().at(1).yPos, 96);
}

TEST_F(Filter, TheLowPassBandOfLpf12BesideTheBandPassReversesItsResonanceAxis)
{
    CFilterEdit* made = graph(CFilterEdit::kLpf12_Bpf6);
    ASSERT_EQ(made->points().size(), 2);
    const QList<CSimpleNotifier*> notifiers = made->getSimpleNotifireList();
    EXPECT_EQ(made->points().at(0).yNotifier, notifiers.at(kResonance));
    EXPECT_EQ(made->points().at(1).xNotifier, notifiers.at(kDistance));
    // Without a y notifier the second handle has no parameter to change vertically.
    EXPECT_EQ(made->points().at(1).yNotifier, nullptr);
}

TEST_F(Filter, DistanceOf255PutsTheSecondCutoffEightOctavesAboveAnd128OnTheFirst)
{
    const double fc1 = CFilterEdit::firstCutoff(CFilterEdit::kDualLPF, 40, 0);
    // The lambda is called on the spot with distance 255. It turns a frequency ratio into cents,
    // 1200 to the octave, so eight octaves are 9600.
    const double cents = [&](int distance) {
        return 1200.0 * std::log2(CFilterEdit::secondCutoff(CFilterEdit::kDualLPF, 40, 0, distance) / fc1);
    }(255);
    // Rounded to the axis' steps of 5/128 octave (46.875 cents).
    EXPECT_NEAR(cents, 9600.0, 46.875);
    EXPECT_DOUBLE_EQ(CFilterEdit::secondCutoff(CFilterEdit::kDualLPF, 40, 0, 128), fc1);
    // Distance 144 is 16 steps above the neutral 128 and moves the second cutoff up by one octave.
    EXPECT_NEAR(1200.0 * std::log2(CFilterEdit::secondCutoff(CFilterEdit::kDualLPF, 40, 0, 144) / fc1),
                1200.0, 46.875);
    // At 128 the dual low-pass is one low-pass, twice as loud (+6.02 dB) everywhere.
    const std::vector<qint32> dual = response(CFilterEdit::kDualLPF, 120, 30, 128);
    // Adding two equal signals doubles the amplitude, and 20 * log10(2) is 6.0206 dB. The
    // tolerance of 2 units is about 0.004 dB.
    const std::vector<qint32> single = response(CFilterEdit::kLpf12, 120, 30, 0);
    for (size_t i = 0; i < dual.size(); i += 7)
        EXPECT_NEAR(dual[i] - single[i], 6.0206 * 512, 2.0) << i;
}

TEST_F(Filter, Resonance16GivesDamping1AndResonance0GivesTenToThe03)
{
    EXPECT_DOUBLE_EQ(CFilterEdit::damping(16), 1.0);
    // The expected number is 10 to the power 0.3.
    EXPECT_NEAR(CFilterEdit::damping(0), 1.9952623149688795, 1e-12);
    // With resonance 0 the resonant section equals the fixed one: Lpf24A is Lpf24D.
    EXPECT_EQ(response(CFilterEdit::kLpf24A, 150, 0, 0), response(CFilterEdit::kLpf24D, 150, 0, 0));
    // Counterpart of the check above: with resonance 60 the two types must differ, so the equality
    // at 0 comes from the damping and not from a shared curve.
    EXPECT_NE(response(CFilterEdit::kLpf24A, 150, 60, 0), response(CFilterEdit::kLpf24D, 150, 60, 0));
}

TEST_F(Filter, LowPassesPassTheBottomOfTheAxisAndHighPassesCutIt)
{
    // Far below the cutoff a low-pass section is 1 (0 dB).
    const std::vector<qint32> low = response(CFilterEdit::kLpf12, 200, 16, 0);
    EXPECT_NEAR(low[0] / 512.0, 0.0, 0.05);
    const std::vector<qint32> high = response(CFilterEdit::kHpf24D, 200, 16, 0);
    // In the stored units -100 dB is -51200, which needs more than 16 bits.
    EXPECT_LT(high[0] / 512.0, -100.0);
    // A resonance above 16 raises a peak above 0 dB near the cutoff.
    const std::vector<qint32> peak = response(CFilterEdit::kLpf12, 150, 127, 0);
    EXPECT_GT(*std::max_element(peak.begin(), peak.end()) / 512.0, 20.0);
}

TEST_F(Filter, AWidgetWidenedAfterPolishDrawsOnlyAsFarAsItsGainArea)
{
    CFilterEdit* made = graph(CFilterEdit::kThru, {100, 100});
    ASSERT_NE(made->gainArea(), nullptr);
    // A width of 100 gives 101 entries. The later resize to 300 does not extend them, so column 99
    // is drawn and column 200 stays clear.
    EXPECT_EQ(made->gainArea()->count(), 101);
    made->resize(300, 100);
    made->setGraphRect(QRect(0, 0, 300, 100));
    const QImage image = look(made);
    EXPECT_EQ(pixel(image, 99, 50), kLine);
    EXPECT_EQ(pixel(image, 200, 50).alpha(), 0);
}

TEST_F(Filter, TheHandlesNameCutoffAndResonanceAndTheDistance)
{
    CFilterEdit* made = graph(CFilterEdit::kDualBPF);
    set(kCutoff, 200);
    set(kResonance, 60);
    set(kDistance, 40);
    look(made);
    auto hovered = [made](int handle)
    {
        const GraphPoint& point = made->points().at(handle);
        // The offset stays within the handle's reacting area, and no button is held, so this
        // hovers without starting a drag.
        widget_bench::move(made, QPoint(point.xPos + 1, point.yPos + 3), Qt::NoButton);
        std::vector<int> params;
        for (IMemAPI::TSingleAddress* address : made->getAddressList())
            params.push_back(address->param);
        return params;
    };
    // The address list follows the hovered handle, its x parameter before its y parameter.
    EXPECT_EQ(hovered(0), (std::vector<int>{kCutoff, kResonance}));
    EXPECT_EQ(hovered(1), (std::vector<int>{kDistance}));
}

TEST_F(Filter, NothingIsDrawnBeforePolish)
{
    auto* made = new CFilterEdit(&page, "early");
    made->resize(100, 100);
    made->setLineColor(kLine);
    made->setType(CFilterEdit::kLpf12);
    // The gain area comes into being at polish. Until then an update and flush must cope with a
    // null area and leave the buffer transparent.
    EXPECT_EQ(made->gainArea(), nullptr);
    made->updateErasePixmap();
    made->flushErasePixmap(true);
    EXPECT_TRUE(widget_bench::allTransparent(made->doubleBufferPixmap()));
}

} // namespace filter_edit_test
