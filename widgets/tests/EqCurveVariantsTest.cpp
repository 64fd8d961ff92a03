/*
 * Drives the EQ curve widgets with fake mouse input and a recording parameter API, then checks the
 * band data they derive, the pixels they draw and the parameter writes they make. A test sets
 * parameter values and builds a curve with make(), which ends by clearing the record, and then
 * redraws or drags it. Expected handle positions are worked out from the same API values, so the
 * mouse lands where the curve should show a band. The last test renders the gallery into a
 * temporary folder and samples the saved images.
 */
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "EqCurveBench.h"
#include "Gallery.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/EqCurveVariants.h"

namespace eq_curve_variants_test
{

using namespace widget_bench;

// Colour of the sum curve and of the boost lines. Tests look for it where a line belongs and for
// its absence where none may be.
const QColor kWhite(255, 255, 255);

// Shared by the master and the channel suite, whose conversions differ: value 15 is code 24 for
// the master and 28 for a channel.
struct QCodeCase
{
    int value;
    int code;
};

class MasterQCodes : public testing::TestWithParam<QCodeCase>
{
};

TEST_P(MasterQCodes, AMasterQValueTakesTheCodeOfTheNearestQ)
{
    EXPECT_EQ(NS_EqCurve::masterQCode(GetParam().value), GetParam().code);
}

// Some cases sit either side of a switch: 104 still gives 40, 105 gives 41. Others test the ends,
// with 0 and 1 both on code 0, and 115, 120 and 255 sharing code 42.
INSTANTIATE_TEST_SUITE_P(Cases, MasterQCodes,
                         testing::Values(QCodeCase{10, 20}, QCodeCase{15, 24}, QCodeCase{120, 42},
                                         QCodeCase{1, 0}, QCodeCase{2, 6}, QCodeCase{13, 23},
                                         QCodeCase{14, 23}, QCodeCase{95, 40}, QCodeCase{104, 40},
                                         QCodeCase{105, 41}, QCodeCase{115, 42}, QCodeCase{0, 0},
                                         QCodeCase{255, 42}));

class ChannelQCodes : public testing::TestWithParam<QCodeCase>
{
};

TEST_P(ChannelQCodes, AChannelQValueTakesItsCode)
{
    EXPECT_EQ(NS_EqCurve::channelQCode(GetParam().value), GetParam().code);
}

// Values outside 0 to 31 take the code of the nearer end: -4 gives 17 like 0, and 200 gives 40
// like 31.
INSTANTIATE_TEST_SUITE_P(Cases, ChannelQCodes,
                         testing::Values(QCodeCase{0, 17}, QCodeCase{1, 18}, QCodeCase{3, 19},
                                         QCodeCase{15, 28}, QCodeCase{31, 40}, QCodeCase{-4, 17},
                                         QCodeCase{200, 40}));

class EqVariants : public testing::Test
{
protected:
    void SetUp() override
    {
        addEqParameters(api, 5);
        page.resize(320, 200);
    }

    void TearDown() override
    {
        // Qt keeps one stack of override cursors for the whole application, so a cursor left by an
        // unfinished drag would reach the next test and upset its overrideCursor() check. The loop
        // empties the stack however deep it is.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // Builds a curve that is ready for input. The order matters: configure runs before the
    // addresses are set, the server is assigned to the page after that, and the curve is polished
    // and drawn once before the test gets it. The page is passed as the parent, so tests do not
    // delete the pointer.
    template <class Curve>
    Curve* make(int bands, const QString& addresses, const std::function<void(Curve&)>& configure = {})
    {
        auto* made = new Curve(&page, "eq");
        configureEqCurve(*made, bands);
        if (configure)
            configure(*made);
        made->setNamedAddress(addresses);
        api.MAPI_assignServer(&page, 0);
        made->ensurePolished();
        made->flushErasePixmap(true);
        // Drops whatever the setup recorded, so that writes() later reports just what the test
        // itself caused.
        api.clearRecords();
        return made;
    }

    void set(int param, int value) { api.setValue(kEqElement, param, 0, value); }

    // Redraws into the double buffer and returns that buffer, so pixels can be read without
    // grabbing the screen. Many tests ignore the result and call it to bring eqData() into line
    // with the parameters.
    static QPixmap drawn(CEqCurve* curve)
    {
        curve->setDoubleBufferUpdate(true);
        curve->flushErasePixmap(true);
        return curve->doubleBufferPixmap();
    }

    // Centre of a band's handle, computed from the API values and not asked of the curve. A
    // frequency step is one pixel and a gain step 2.5 pixels upward: gain 70 against the default
    // 64 gives 6 * 2.5 = 15 pixels above the centre line. The cast drops the fraction towards
    // zero. A curve with another gain range has another scale, and this point would then miss its
    // handle.
    QPoint handle(int band) const
    {
        return QPoint(
            kEqGraphArea.left() + api.value(kEqElement, eqFrequency(band), 0),
            kEqCentreLine -
                static_cast<int>(static_cast<float>(api.value(kEqElement, eqGain(band), 0) - kEqGainDefault) *
                                 2.5f));
    }

    // An Option-drag of a band's handle 10 pixels up.
    void optionDrag(CEqCurve* curve, int band)
    {
        // The key is set in the fake keyboard state as well as in the events, and cleared at the
        // end so that later input does not count as an Option-drag.
        seams.modifiers.held = Qt::AltModifier;
        // Taken once, before the press, so the 10 pixels count from the starting point. They raise
        // Q by 5 steps, for example from 20 to 25.
        const QPoint at = handle(band);
        press(curve, eqEventAt(at), Qt::LeftButton, Qt::AltModifier);
        move(curve, eqEventAt(at + QPoint(0, -10)), Qt::LeftButton, Qt::AltModifier);
        release(curve, eqEventAt(at + QPoint(0, -10)), Qt::LeftButton, Qt::AltModifier);
        seams.modifiers.held = Qt::NoModifier;
    }

    // Parameter and value of the writes since the last clearRecords(), in the order they were
    // made, so comparisons also check the order.
    std::vector<std::pair<int, int>> writes() const
    {
        std::vector<std::pair<int, int>> made;
        for (const Write& write : api.writes())
            made.emplace_back(write.param, write.value);
        return made;
    }

    static std::vector<int> params(const QList<IMemAPI::TSingleAddress*>& list)
    {
        std::vector<int> made;
        for (const IMemAPI::TSingleAddress* address : list)
            made.push_back(address->param);
        return made;
    }

    // Members are destroyed in reverse order: the page goes first, together with the curves
    // parented to it, while the API and the seams still exist. Keep page last.
    FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

TEST_F(EqVariants, MasterBandsTakeTheirGainAndQCodesFromTheParameters)
{
    set(eqQ(1), 10);
    set(eqQ(2), 15);
    set(eqQ(3), 120);
    set(eqGain(2), 70);
    auto* curve = make<CMasterEqCurve>(5, masterEqAddresses(5));
    drawn(curve);
    const SEqBands& bands = *curve->eqData()->bands;
    EXPECT_EQ(bands.bands[1].qCode, 20);
    EXPECT_EQ(bands.bands[2].qCode, 24);
    EXPECT_EQ(bands.bands[3].qCode, 42);
    // Band gains are in hundredths of a decibel: (70 - 64) * 100 = 600.
    EXPECT_EQ(bands.bands[2].gain, 600);
    EXPECT_EQ(bands.bands[1].gain, 0);
    EXPECT_EQ(bands.bands[2].frequency, eqFrequencyDefault(2));
}

TEST_F(EqVariants, NineteenMasterAddressesFillFourBands)
{
    QStringList parts = masterEqAddresses(5).split(QLatin1Char(';'));
    // Five bands of four addresses make 20. The remaining 19 fill four whole sets, and the three
    // left over do not make a band.
    parts.removeLast();
    ASSERT_EQ(parts.size(), 19);
    auto* curve = make<CMasterEqCurve>(5, parts.join(QLatin1Char(';')));
    EXPECT_EQ(curve->bandRecordCount(), 4);
    EXPECT_NE(curve->getGainIndex(3), nullptr);
    EXPECT_EQ(curve->getGainIndex(4), nullptr);
    EXPECT_EQ(curve->getShaIndex(4), nullptr);
    // Band 0 with its shape, bands 1 to 3 without.
    EXPECT_EQ(curve->getSimpleList().size(), 4 + 3 * 3);
    // The fifth band reads as nothing and is never written.
    drawn(curve);
    // handle(4) is still a real point, because the API holds parameters for five bands while the
    // curve has addresses for four.
    optionDrag(curve, 4);
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(EqVariants, TheMasterShapesMakeTheOuterBandsShelvesOrPeakingBands)
{
    set(eqShape(0), 0);
    set(eqShape(4), 0);
    auto* curve = make<CMasterEqCurve>(5, masterEqAddresses(5));
    drawn(curve);
    EXPECT_EQ(curve->eqData()->bands->bands[0].type, kEqLowShelf);
    EXPECT_EQ(curve->eqData()->bands->bands[4].type, kEqHighShelf);
    EXPECT_EQ(curve->eqData()->bands->bands[2].type, kEqPeaking);

    set(eqShape(0), 1);
    set(eqShape(4), 2);
    // Band 4 was a shelf under shape 0, so finding a high shelf after shape 2 means the earlier
    // type was kept.
    drawn(curve);
    EXPECT_EQ(curve->eqData()->bands->bands[0].type, kEqPeaking);
    // A shape beyond 1 changes nothing.
    EXPECT_EQ(curve->eqData()->bands->bands[4].type, kEqHighShelf);
}

TEST_F(EqVariants, AMasterShelfHasNoQDragAPeakingOuterBandHasOne)
{
    set(eqShape(0), 0);
    set(eqQ(0), 20);
    auto* curve = make<CMasterEqCurve>(5, masterEqAddresses(5));
    // A move without a button makes the band under the mouse the active one, and getAddressList()
    // then answers for that band.
    move(curve, eqEventAt(handle(0)), Qt::NoButton);
    EXPECT_EQ(params(curve->getAddressList()), (std::vector<int>{eqFrequency(0), eqGain(0)}));
    optionDrag(curve, 0);
    EXPECT_TRUE(api.writes().empty());

    set(eqShape(0), 1);
    // The shape changed after make(), so the curve is drawn again before it is asked about its new
    // type.
    drawn(curve);
    move(curve, eqEventAt(handle(0)), Qt::NoButton);
    EXPECT_EQ(params(curve->getAddressList()), (std::vector<int>{eqFrequency(0), eqGain(0), eqQ(0)}));
    optionDrag(curve, 0);
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{eqQ(0), 25}}));
}

TEST_F(EqVariants, AnOptionPressOnAMasterShelfShowsTheArrow)
{
    set(eqShape(4), 0);
    auto* curve = make<CMasterEqCurve>(5, masterEqAddresses(5));
    seams.modifiers.held = Qt::AltModifier;
    // No release follows, since the cursor matters while the button is down. The drag state
    // becomes kDragQ even though a shelf has no Q to write, and the arrow sits on the widget
    // itself without an application-wide override.
    press(curve, eqEventAt(handle(4)), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(curve->dragState(), CEqCurve::kDragQ);
    EXPECT_EQ(curve->widgetCursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(EqVariants, TheThreeBandCurveHasShelvesOutsideAndOneQInTheMiddle)
{
    set(kEqSharedQ, 10);
    auto* curve = make<C3BandEqCurve>(3, sharedQEqAddresses(3));
    // This reference is taken before drawn() and read again afterwards, so drawing has to update
    // the same SEqBands in place.
    const SEqBands& bands = *curve->eqData()->bands;
    EXPECT_EQ(bands.bands[0].type, kEqLowShelf);
    EXPECT_EQ(bands.bands[1].type, kEqPeaking);
    EXPECT_EQ(bands.bands[2].type, kEqHighShelf);
    drawn(curve);
    // Shared Q value 10: Q code 24.
    EXPECT_EQ(bands.bands[1].qCode, 24);

    // The shelf drags come first because writes() adds up over the test: the empty check has to
    // run before the drag that does write.
    optionDrag(curve, 0);
    optionDrag(curve, 2);
    EXPECT_TRUE(api.writes().empty());
    optionDrag(curve, 1);
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{kEqSharedQ, 15}}));

    move(curve, eqEventAt(handle(1)), Qt::NoButton);
    EXPECT_EQ(params(curve->getAddressList()), (std::vector<int>{eqFrequency(1), eqGain(1), kEqSharedQ}));
}

TEST_F(EqVariants, TheElementCurveWithOnePeakingBandShowsAndDragsOnlyItsFirstBand)
{
    set(kEqSharedQ, 4);
    auto* curve = make<C2BandEqCurve>(2, sharedQEqAddresses(2));
    curve->setTypeParameter(1);
    const QPixmap picture = drawn(curve);
    EXPECT_TRUE(curve->handleRects().at(1).isNull());
    EXPECT_FALSE(curve->handleRects().at(0).isNull());
    // Two pixels left and three up from the centre still lies inside the handle.
    EXPECT_EQ(pixel(picture, handle(0).x() - 2, handle(0).y() - 3), eqHandleColour(0, false));
    EXPECT_EQ(curve->eqData()->bands->bands[0].type, kEqPeaking);
    EXPECT_EQ(curve->eqData()->bands->bands[1].on, 0);

    // The point comes from the API values, so it exists for band 1 although the curve shows no
    // handle there, and the mouse finds no band.
    move(curve, eqEventAt(handle(1)), Qt::NoButton);
    EXPECT_EQ(curve->activeBand(), -1);
    optionDrag(curve, 0);
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{kEqSharedQ, 9}}));

    // With two shelves there is no Q to drag.
    api.clearRecords();
    curve->setTypeParameter(0);
    drawn(curve);
    optionDrag(curve, 0);
    EXPECT_TRUE(api.writes().empty());
}

struct BoostCase
{
    const char* name;
    int type;
    int lineY; // -1: none
};

class EqBoostLines : public EqVariants, public testing::WithParamInterface<BoostCase>
{
};

// Types 2 to 4 replace curve and handles by a horizontal line at a fixed gain, and type 6 draws
// neither.
TEST_P(EqBoostLines, TheElementCurveTypeDecidesBetweenCurveBoostLineAndNothing)
{
    // A shown gain range of -48 .. 48: 1.25 pixels a step.
    auto* curve = make<C2BandEqCurve>(2, sharedQEqAddresses(2),
                                      [](C2BandEqCurve& c)
                                      {
                                          // The range is set through configure, so it is in force
                                          // before the first drawing. At 1.25 pixels a step, +16
                                          // lies 16 * 1.25 = 20 pixels above the centre line and
                                          // +48 lies 60 above it.
                                          c.setGainMin(-48);
                                          c.setGainMax(48);
                                      });
    curve->setTypeParameter(GetParam().type);
    const QPixmap picture = drawn(curve);
    EXPECT_TRUE(curve->handleRects().at(0).isNull());
    EXPECT_TRUE(curve->handleRects().at(1).isNull());
    if (GetParam().lineY >= 0)
    {
        EXPECT_EQ(pixel(picture, 100, GetParam().lineY), kWhite);
        // The row just below must differ, so a filled area or a line reaching further down would
        // fail.
        EXPECT_NE(pixel(picture, 100, GetParam().lineY + 1), kWhite);
        EXPECT_NE(pixel(picture, 100, kEqCentreLine), kWhite);
    }
    else
    {
        EXPECT_NE(pixel(picture, 100, kEqCentreLine), kWhite);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EqBoostLines,
                         testing::Values(BoostCase{"Plus16", 2, 80 - 20}, BoostCase{"Plus32", 3, 80 - 40},
                                         BoostCase{"Plus48", 4, 80 - 60}, BoostCase{"Nothing", 6, -1}),
                         [](const testing::TestParamInfo<BoostCase>& info) { return info.param.name; });

TEST_F(EqVariants, TheElementCurvesFlatTypeDrawsTheSumLineOnly)
{
    set(eqGain(0), 70);
    auto* curve = make<C2BandEqCurve>(2, sharedQEqAddresses(2));
    curve->setTypeParameter(5);
    const QPixmap picture = drawn(curve);
    // Band 0 is at +6 dB, which would lift a normal curve. White on the centre line at two distant
    // columns shows that this type ignores the gain.
    EXPECT_EQ(pixel(picture, 100, kEqCentreLine), kWhite);
    EXPECT_EQ(pixel(picture, 11, kEqCentreLine), kWhite);
    EXPECT_TRUE(curve->handleRects().at(0).isNull());
}

TEST_F(EqVariants, ACustomRangeLimitsTheFirstBandsFrequency)
{
    set(eqFrequency(0), 100);
    auto* curve = make<C2BandEqCurve>(2, sharedQEqAddresses(2));
    curve->setCustomMinMax(true, 46, 182);
    seams.modifiers.held = Qt::ShiftModifier;
    const QPoint at = handle(0);
    press(curve, eqEventAt(at), Qt::LeftButton, Qt::ShiftModifier);
    // The mouse keeps the height of the press, so no gain is written, and it runs past both ends
    // of the range: x 0 stops at 46 and x 270 at 182.
    move(curve, eqEventAt(QPoint(0, at.y())), Qt::LeftButton, Qt::ShiftModifier);
    // Cell 2 goes with the lower stop, cell 1 with the upper one.
    EXPECT_EQ(curve->cursorCell(), 2);
    move(curve, eqEventAt(QPoint(270, at.y())), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(curve->cursorCell(), 1);
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{eqFrequency(0), 46}, {eqFrequency(0), 182}}));
    release(curve, eqEventAt(QPoint(270, at.y())), Qt::LeftButton, Qt::ShiftModifier);

    // Without the custom range the parameter's own range applies; band 1 never had one.
    EXPECT_EQ(curve->getFreqMaxParameter(1), 254);
    // The limits are passed again, but with false they have no effect.
    curve->setCustomMinMax(false, 46, 182);
    EXPECT_EQ(curve->getFreqMinParameter(0), 0);
    EXPECT_EQ(curve->getFreqMaxParameter(0), 254);
}

TEST_F(EqVariants, ACommandClickOnAnElementBandResetsItAndTheSharedQ)
{
    set(eqGain(1), 70);
    set(eqFrequency(1), 200);
    set(kEqSharedQ, 3);
    auto* curve = make<C2BandEqCurve>(2, sharedQEqAddresses(2));
    move(curve, eqEventAt(handle(1)), Qt::NoButton);
    ASSERT_EQ(curve->activeBand(), 1);
    // Qt reports the Command key as ControlModifier on macOS. The reset writes gain, frequency and
    // shared Q in that order, and the three start values differ from their defaults.
    click(curve, eqEventAt(handle(1)), Qt::ControlModifier);
    EXPECT_EQ(writes(),
              (std::vector<std::pair<int, int>>{{eqGain(1), 64}, {eqFrequency(1), 70}, {kEqSharedQ, 10}}));
}

TEST_F(EqVariants, AnAddressListShorterThanTheBandsLeavesTheMissingBandsEmpty)
{
    // Three bands, addresses for one band and a lone frequency.
    const QString addresses = QStringLiteral("00kEq/kQ;00kEq/kF0;00kEq/kG0;00kEq/kF1");
    // The list starts with the shared Q, followed by frequency and gain for a band. kF1 has no
    // gain after it, so band 1 gets neither address.
    auto* curve = make<C3BandEqCurve>(3, addresses);
    EXPECT_NE(curve->getGainIndex(0), nullptr);
    EXPECT_EQ(curve->getGainIndex(1), nullptr);
    EXPECT_EQ(curve->getFreqIndex(1), nullptr);
    EXPECT_EQ(curve->getGainIndex(2), nullptr);
    drawn(curve);
    // Bands 1 and 2 read as frequency 0 and gain 0, their handles on top of each other; the lower band is
    // hit, and dragging it writes nothing.
    const QPoint at(kEqGraphArea.left(), curve->GainMemToYPos(0, 2));
    // The height comes from the curve, because handle() would use the API's values for band 1,
    // which this curve has no address for.
    press(curve, eqEventAt(at));
    EXPECT_EQ(curve->activeBand(), 1);
    move(curve, eqEventAt(at + QPoint(20, -10)));
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(EqVariants, ParameterValuesBeyondTheirTablesAreClamped)
{
    // Q values 0 and above the tables; a gain far beyond +32 dB.
    set(eqQ(1), 0);
    set(eqQ(2), 250);
    set(eqGain(3), 255);
    auto* master = make<CMasterEqCurve>(5, masterEqAddresses(5));
    drawn(master);
    EXPECT_EQ(master->eqData()->bands->bands[1].qCode, 0);
    EXPECT_EQ(master->eqData()->bands->bands[2].qCode, 42);
    // The band keeps the full 19100 and is not limited here. The limit of 3200 for a peaking band
    // belongs to the response calculation.
    EXPECT_EQ(master->eqData()->bands->bands[3].gain, 255 * 100 - 6400);

    set(kEqSharedQ, 99);
    auto* three = make<C3BandEqCurve>(3, sharedQEqAddresses(3));
    drawn(three);
    EXPECT_EQ(three->eqData()->bands->bands[1].qCode, 40);
}

TEST(EqGallery, TheGalleryShowsEveryCurveAndElementType)
{
    // The folder is removed when this object goes out of scope, so the images have to be read back
    // inside this test.
    QTemporaryDir folder;
    QStringList written;
    renderEqCurves(folder.path(), written);
    // Compared as a list, so the order in which the gallery renders its pictures counts as well as
    // the names.
    const QStringList expected = {"eqcurve_master_flat.png",
                                  "eqcurve_master_boost_cut.png",
                                  "eqcurve_master_highlight.png",
                                  "eqcurve_master_shelves.png",
                                  "eqcurve_3band.png",
                                  "eqcurve_2band_shelves.png",
                                  "eqcurve_2band_peak.png",
                                  "eqcurve_2band_boost16.png",
                                  "eqcurve_2band_boost32.png",
                                  "eqcurve_2band_boost48.png",
                                  "eqcurve_2band_flat.png"};
    EXPECT_EQ(written, expected);
    auto image = [&folder](const char* name)
    { return QImage(QDir(folder.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))); };
    // The flat sum on the centre line; the element's +32 line 40 pixels above it (1.25 pixels a step).
    const int x = kGalleryMargin + kEqGraphArea.left() + 1 + 100;
    EXPECT_EQ(pixel(image("eqcurve_master_flat"), x, kGalleryMargin + kEqCentreLine), kWhite);
    EXPECT_EQ(pixel(image("eqcurve_2band_boost32"), x, kGalleryMargin + kEqCentreLine - 40), kWhite);
    EXPECT_NE(pixel(image("eqcurve_2band_boost32"), x, kGalleryMargin + kEqCentreLine), kWhite);
}

} // namespace eq_curve_variants_test
