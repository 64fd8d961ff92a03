// The filter type and filter envelope form on a bare frame: the widget tree, places, bindings and the looks
// of each kind of widget, as the form is specified (typed here by hand).

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include "ui_ElementFilterTypeFEG.h"
#include "widgets/BgFrame.h"
#include "widgets/EnvelopeEdit.h"
#include "widgets/Fader.h"
#include "widgets/FilterEdit.h"
#include "widgets/LabelDisplay.h"
#include "widgets/LineGraphs.h"
#include "widgets/PixmapSlider.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

#include "PageFormRows.h"

namespace ElementFilterTypeFEGFormTest
{
using namespace PageFormRows;

// Handed to expectTree() beside the rows, which leave this prefix out to stay readable:
// "kFilterType" in a row stands for "FCkVoiceElementParam8/kFilterType". A row with several
// addresses parts them with semicolons.
const char* const E = "FCkVoiceElementParam8/";

// name, class, parent, x, y, width, height, named address (without the element prefix; empty: unbound).
const std::vector<Row> kRows = {
    {"filterGraph", "CFilterEdit", "page", 17, 39, 301, 80,
     "kFilterResonance;kFilterCutoffFrequency;kDistance"},
    {"filterType", "CVPopup", "page", 13, 127, 94, 17, "kFilterType"},
    {"filterCutoff", "CPopupDial", "page", 16, 155, 31, 31, "kFilterCutoffFrequency"},
    {"textCutoffFrequency", "CTextSlider", "page", 44, 156, 29, 10, "kFilterCutoffFrequency"},
    {"filterCutoffVeloSense", "CPopupDial", "page", 45, 190, 31, 31, "kFilterCutoffVelocitySensitivity"},
    {"filterDistance", "CPopupDial", "page", 107, 190, 31, 31, "kDistance"},
    {"resonanseWidth", "CLabelDisplay", "page", 172, 145, 46, 8, ""},
    {"filterResonance", "CPopupDial", "page", 169, 155, 31, 31, "kFilterResonance"},
    {"filterResonanceVeloSensitivity", "CPopupDial", "page", 198, 190, 31, 31,
     "kFilterResonanceVelocitySensitivity"},
    {"filterGain", "CPopupDial", "page", 264, 155, 31, 31, "kFilterGain"},
    {"textFilterCutoffVelocitySensitivity", "CTextSlider", "page", 72, 191, 31, 10,
     "kFilterCutoffVelocitySensitivity"},
    {"textFilterDistance", "CTextSlider", "page", 134, 191, 29, 10, "kDistance"},
    {"textFilterResonance", "CTextSlider", "page", 197, 156, 29, 10, "kFilterResonance"},
    {"textFilterResonanceVeloSensitivity", "CTextSlider", "page", 225, 191, 29, 10,
     "kFilterResonanceVelocitySensitivity"},
    {"textFilterGain", "CTextSlider", "page", 292, 156, 29, 10, "kFilterGain"},
    {"hpfCutoffFrequency", "CPopupDial", "page", 361, 190, 31, 31, "kHpfCutoffFrequency"},
    {"textHpfCutoff", "CTextSlider", "page", 389, 191, 29, 10, "kHpfCutoffFrequency"},
    {"cutoffkeyFollowGraph", "CFollow", "page", 362, 39, 113, 76, ""},
    {"cutoffKeyFollowSens", "CFader", "page", 477, 30, 17, 95, "kFilterCutoffKeyFollowSensitivity"},
    {"hpfkeyFollowGraph", "CFollow", "page", 362, 39, 113, 76, ""},
    {"hpfkeyFollow", "CFader", "page", 494, 30, 17, 95, "kHpfCutoffKeyFollowSensitivity"},
    {"textCutoffKeyFollowSensitivity", "CTextSlider", "page", 425, 149, 52, 10,
     "kFilterCutoffKeyFollowSensitivity"},
    {"textHpfCutoffKeyFollowSensitivity", "CTextSlider", "page", 425, 191, 52, 10,
     "kHpfCutoffKeyFollowSensitivity"},
    {"FEGFrame", "CBgFrame", "page", 0, 235, 515, 297, ""},
    {"voiceAmplitude", "CEnvelopeEdit", "FEGFrame", 17, 22, 301, 80,
     "kAegInitLevel;kAegAttackTime;kAegAttackLevel;kAegDecay1Time;kAegDecay1Level;kAegDecay2Time;"
     "kAegDecay2Level;"
     "kAegReleaseTime;kAegSustainTime;kHalfDamperSwitch"},
    {"pitchEG", "CEnvelopeEdit", "FEGFrame", 17, 22, 301, 80,
     "kPegHoldTime;kPegHoldLevel;kPegAttackTime;kPegAttackLevel;kPegDecay1Time;kPegDecay1Level;"
     "kPegDecay2Time;"
     "kPegDecay2Level;kPegReleaseTime;kPegReleaseLevel"},
    {"filterEG", "CEnvelopeEdit", "FEGFrame", 17, 22, 301, 80,
     "kFegHoldTime;kFegHoldLevel;kFegAttackTime;kFegAttackLevel;kFegDecay1Time;kFegDecay1Level;"
     "kFegDecay2Time;"
     "kFegDecay2Level;kFegReleaseTime;kFegReleaseLevel"},
    {"fegHoldTime", "CPopupDial", "FEGFrame", 16, 133, 31, 31, "kFegHoldTime"},
    {"textHoldTime", "CTextSlider", "FEGFrame", 44, 134, 29, 10, "kFegHoldTime"},
    {"fegAttackTime", "CPopupDial", "FEGFrame", 78, 133, 31, 31, "kFegAttackTime"},
    {"textAttackTime", "CTextSlider", "FEGFrame", 106, 134, 29, 10, "kFegAttackTime"},
    {"fegDecay1Time", "CPopupDial", "FEGFrame", 140, 133, 31, 31, "kFegDecay1Time"},
    {"textDecay1Time", "CTextSlider", "FEGFrame", 168, 134, 29, 10, "kFegDecay1Time"},
    {"fegDecay2Time", "CPopupDial", "FEGFrame", 202, 133, 31, 31, "kFegDecay2Time"},
    {"textDecay2Time", "CTextSlider", "FEGFrame", 230, 134, 29, 10, "kFegDecay2Time"},
    {"fegReleaseTime", "CPopupDial", "FEGFrame", 264, 133, 31, 31, "kFegReleaseTime"},
    {"textReleaseTime", "CTextSlider", "FEGFrame", 292, 134, 29, 10, "kFegReleaseTime"},
    {"fegHoldLevel", "CPopupDial", "FEGFrame", 16, 200, 31, 31, "kFegHoldLevel"},
    {"textFegHoldLevel", "CTextSlider", "FEGFrame", 44, 201, 29, 10, "kFegHoldLevel"},
    {"fegAttackLevel", "CPopupDial", "FEGFrame", 78, 200, 31, 31, "kFegAttackLevel"},
    {"textFegAttackLevel", "CTextSlider", "FEGFrame", 106, 201, 29, 10, "kFegAttackLevel"},
    {"fegDecay1Level", "CPopupDial", "FEGFrame", 140, 200, 31, 31, "kFegDecay1Level"},
    {"textFegDecay1Level", "CTextSlider", "FEGFrame", 168, 201, 29, 10, "kFegDecay1Level"},
    {"fegDecay2Level", "CPopupDial", "FEGFrame", 202, 200, 31, 31, "kFegDecay2Level"},
    {"textFegDecay2Level", "CTextSlider", "FEGFrame", 230, 201, 29, 10, "kFegDecay2Level"},
    {"fegReleaseLevel", "CPopupDial", "FEGFrame", 264, 200, 31, 31, "kFegReleaseLevel"},
    {"textFegReleaseLevel", "CTextSlider", "FEGFrame", 292, 201, 29, 10, "kFegReleaseLevel"},
    {"timeVelocitySensitivity", "CPopupDial", "FEGFrame", 45, 252, 31, 31, "kFegTimeVelocitySensitivity"},
    {"textTimeVelocitySensitivity", "CTextSlider", "FEGFrame", 73, 253, 29, 10,
     "kFegTimeVelocitySensitivity"},
    {"fegDepth", "CPopupDial", "FEGFrame", 231, 252, 31, 31, "kFegDepth"},
    {"textFegDepth", "CTextSlider", "FEGFrame", 259, 253, 29, 10, "kFegDepth"},
    {"fegLevelVelocitySensitivity", "CPopupDial", "FEGFrame", 293, 252, 31, 31,
     "kFegLevelVelocitySensitivity"},
    {"textFegLevelVelocitySensitivity", "CTextSlider", "FEGFrame", 321, 253, 29, 10,
     "kFegLevelVelocitySensitivity"},
    {"fegLevelSensVelocityCurve", "CPopupDial", "FEGFrame", 355, 252, 31, 31, "kFegLevelVelocityCurbe"},
    {"pixmapFegLevelVelocityCurve", "CPixmapSlider", "FEGFrame", 417, 252, 59, 31, "kFegLevelVelocityCurbe"},
    {"textFegLevelSensVelocityCurve", "CTextSlider", "FEGFrame", 383, 253, 29, 10, "kFegLevelVelocityCurbe"},
    {"timeFollowGraph", "CFollow", "FEGFrame", 362, 22, 113, 76, ""},
    {"timeCenterKey", "CFader", "FEGFrame", 353, 101, 131, 17, "kFegTimeKeyFollowCenterNote"},
    {"timeKeyFollowSens", "CFader", "FEGFrame", 477, 13, 17, 95, "kFegTimeKeyFollowSensitivity"},
    {"textTimeKeyFollowCenterNote", "CTextSlider", "FEGFrame", 362, 145, 52, 10,
     "kFegTimeKeyFollowCenterNote"},
    {"textTimeKeyFollowSensitivity", "CTextSlider", "FEGFrame", 425, 145, 52, 10,
     "kFegTimeKeyFollowSensitivity"},
    {"fegSegment", "CVPopup", "FEGFrame", 104, 259, 94, 17, "kFegTimeVelocitySegment"},
};

// Builds the generated form on a plain CBgFrame, with no page class, host or instrument behind it.
// What the tests see is therefore what setupUi() alone sets; changes that the page class makes
// afterwards, such as nesting the three envelope graphs in one another, do not show here.
class ElementFilterTypeFEGFormTest : public ::testing::Test
{
protected:
    // Runs anew for each test, so a test may change a widget without touching the next one. Both
    // members exist by the time this body runs, which setupUi() needs because it hangs the widgets
    // on page.
    ElementFilterTypeFEGFormTest() { form.setupUi(&page); }
    // The widgets are children of this frame and are deleted with it, while form only points at
    // them. Declared first, the frame is also destroyed last.
    CBgFrame page;
    Ui_ElementFilterTypeFEG form;
};

TEST_F(ElementFilterTypeFEGFormTest, BuildsTheSixtyTwoWidgetsInOrderWithTheirClassPlaceAndAddress)
{
    // The order of kRows counts, not just its content: a widget added to the form needs its row at
    // the same place. Positions are relative to the parent named in the row, so filterEG at 17, 22
    // inside FEGFrame, itself at 0, 235, lies at 17, 257 on the page.
    expectTree(page, kRows, E);
}

TEST_F(ElementFilterTypeFEGFormTest, PageIsNamedSizedFontedAndDrawnFromTheFilterBackground)
{
    expectPage(page, "ElementFilterTypeFEG", ":/img/editor/frul_bak_filter.png");
    // FEGFrame is of the same class as the page and could carry a background too; it must have
    // none, as the one picture checked above belongs to the page itself.
    EXPECT_TRUE(form.FEGFrame->backgroundPixmap().isNull());
}

// Compares each dial with the one strip it should be drawn from. The choice follows the kind of
// value: cutoffs, distance, resonance, gain and envelope times use the left strip, sensitivities,
// envelope levels and depth the centre strip, and the curve dial alone the indicator strip.
TEST_F(ElementFilterTypeFEGFormTest, DialsTakeTheirStripByRole)
{
    const char* const left = ":/img/common/frul_knb_l_left.png";
    const char* const centre = ":/img/common/frul_knb_l_center.png";
    const char* const indicator = ":/img/common/frul_knb_l_indicator_off.png";
    // Each dial is listed by its pointer in the form, so renaming or removing one breaks the build
    // rather than dropping it from the check without notice.
    const std::vector<std::pair<CPopupDial*, const char*>> strips = {
        {form.filterCutoff, left},
        {form.filterDistance, left},
        {form.filterResonance, left},
        {form.filterGain, left},
        {form.hpfCutoffFrequency, left},
        {form.fegHoldTime, left},
        {form.fegAttackTime, left},
        {form.fegDecay1Time, left},
        {form.fegDecay2Time, left},
        {form.fegReleaseTime, left},
        {form.filterCutoffVeloSense, centre},
        {form.filterResonanceVeloSensitivity, centre},
        {form.fegHoldLevel, centre},
        {form.fegAttackLevel, centre},
        {form.fegDecay1Level, centre},
        {form.fegDecay2Level, centre},
        {form.fegReleaseLevel, centre},
        {form.timeVelocitySensitivity, centre},
        {form.fegDepth, centre},
        {form.fegLevelVelocitySensitivity, centre},
        {form.fegLevelSensVelocityCurve, indicator},
    };
    // Makes the list above complete: ten left, ten centre and one indicator dial are 21, and
    // findChildren() also looks inside FEGFrame. A dial added to the form without a line in the
    // list fails here, before any strip is compared.
    ASSERT_EQ(strips.size(), page.findChildren<CPopupDial*>().size());
    for (const auto& [dial, strip] : strips)
        expectDial(dial, strip);
}

// The fields are found by class instead of being listed, so a new one is checked against the same
// looks without being named here, though the count below must then be raised.
TEST_F(ElementFilterTypeFEGFormTest, ValueFieldsShowNumbersButTheCentreKeyTakesANoteName)
{
    const QList<CTextSlider*> fields = page.findChildren<CTextSlider*>();
    // Nine fields lie directly on the page and sixteen inside FEGFrame. The fixed count also keeps
    // the loop from passing on an empty list.
    ASSERT_EQ(25, fields.size());
    for (CTextSlider* field : fields)
    {
        // The fields share one set of expectations, so the object name is what tells a failing
        // field from the others.
        SCOPED_TRACE(field->objectName().toStdString());
        // The flag is true for a single field, the one bound to the centre note; the other 24 must
        // be plain number fields.
        expectValueField(field, field == form.textTimeKeyFollowCenterNote);
    }
}

TEST_F(ElementFilterTypeFEGFormTest, PopupsAndFadersCarryTheirSkins)
{
    // The form has two of these pop-ups, one on the page for the filter type and one in FEGFrame
    // for the velocity segment; both must look the same.
    expectValuePopup(form.filterType);
    expectValuePopup(form.fegSegment);
    // The three sensitivity faders stand upright, 17 wide and 95 high in kRows.
    for (CFader* fader : {form.cutoffKeyFollowSens, form.hpfkeyFollow, form.timeKeyFollowSens})
        expectVerticalFader(fader);
    // The centre key is the one fader that lies flat, 131 wide and 17 high in kRows, so it needs
    // the other helper.
    expectHorizontalFader(form.timeCenterKey);
}

TEST_F(ElementFilterTypeFEGFormTest, KeyFollowGraphsCaptionAndCurvePicture)
{
    // The cutoff and high-pass graphs cover the same rectangle, 113 by 76 at 362, 39, so the line
    // colours, green here and red below, are what tells them apart on the screen.
    EXPECT_EQ(QColor(0, 255, 0), form.cutoffkeyFollowGraph->lineColor());
    EXPECT_FALSE(form.cutoffkeyFollowGraph->isDrawCenterline());
    // Both overlapping graphs must have the same centre position; with different ones their lines
    // would turn about different points of the shared area.
    EXPECT_EQ(53, form.cutoffkeyFollowGraph->centerPosition());
    EXPECT_EQ(QColor(255, 0, 0), form.hpfkeyFollowGraph->lineColor());
    EXPECT_FALSE(form.hpfkeyFollowGraph->isDrawCenterline());
    EXPECT_EQ(53, form.hpfkeyFollowGraph->centerPosition());
    EXPECT_EQ(QColor(0, 255, 0), form.timeFollowGraph->lineColor());
    // Unlike the two above, this graph draws its centre line; on the page its centre is moved by
    // the timeCenterKey fader.
    EXPECT_TRUE(form.timeFollowGraph->isDrawCenterline());
    // The later of two overlapping siblings lies on top.
    EXPECT_GT(page.children().indexOf(form.hpfkeyFollowGraph),
              page.children().indexOf(form.cutoffkeyFollowGraph));

    // The caption is checked for place and colour only; its wording depends on the filter type and
    // is set by the page.
    EXPECT_EQ(Qt::AlignLeft | Qt::AlignVCenter, form.resonanseWidth->alignment());
    EXPECT_EQ(QColor(179, 179, 179), form.resonanseWidth->foregroundColor());

    // One picture for each curve value from 0 to 4. The count and the strip belong together: with
    // another count the strip would be cut at the wrong heights.
    EXPECT_EQ(5, form.pixmapFegLevelVelocityCurve->nSubImages());
    EXPECT_TRUE(
        samePicture(form.pixmapFegLevelVelocityCurve->combinedImage(), ":/img/editor/frul_txt_curve.png"));
}

// The four graphs are compared column by column through expectGraph(). Only filterGraph and
// filterEG show handles; the amplitude and pitch envelopes are drawn behind with a line of alpha
// 150, so that they stay in the background. The rects are 77 high where kRows gives the same
// widgets 80, so numbers must not be copied from one table to the other.
TEST_F(ElementFilterTypeFEGFormTest, GraphsHandlesColoursAndEnvelopeTypes)
{
    // name, rect, handles shown, handle, line (with its alpha), text, type (-1: filter graph), alpha, cursors
    const std::vector<GraphRow> rows = {
        {form.filterGraph, QRect(17, 39, 301, 77), true, QColor(0, 255, 0), QColor(0, 255, 0),
         QColor(0, 255, 0), -1, 0, true},
        {form.voiceAmplitude, QRect(17, 22, 301, 77), false, QColor(255, 0, 0), QColor(255, 0, 0, 150),
         QColor(255, 0, 0), 1, 50, true},
        {form.pitchEG, QRect(17, 22, 301, 77), false, QColor(0, 255, 0), QColor(0, 255, 0, 150),
         QColor(0, 255, 0), 0, 0, false},
        {form.filterEG, QRect(17, 22, 301, 77), true, QColor(254, 157, 0), QColor(234, 113, 0),
         QColor(254, 157, 0), 3, 0, false},
    };
    // The rows hold pointers into this test's own form, which is why the table is built inside the
    // test and not beside kRows.
    for (const GraphRow& row : rows)
        expectGraph(row);
}

} // namespace ElementFilterTypeFEGFormTest
