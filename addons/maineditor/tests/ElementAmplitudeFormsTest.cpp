// The amplitude level, pan and envelope form and the amplitude key scaling form on bare frames: the widget
// trees, places, bindings and the looks of each kind of widget, as the forms are specified (typed here by
// hand).

#include <QCoreApplication>
#include <QPixmap>
#include <QSet>
#include <QTranslator>

#include <gtest/gtest.h>

#include "ui_ElementAmplitudeLevelPanAEG.h"
#include "ui_ElementAmplitudeScale.h"
#include "ui_ElementFilterTypeFEG.h"
#include "widgets/BgFrame.h"
#include "widgets/EnvelopeEdit.h"
#include "widgets/Fader.h"
#include "widgets/LineGraphs.h"
#include "widgets/OnOffButton.h"
#include "widgets/PixmapSlider.h"
#include "widgets/PopupDial.h"
#include "widgets/ScaleGraph.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

#include "PageFormRows.h"

namespace ElementAmplitudeFormsTest
{
using namespace PageFormRows;

// Prefix handed to expectTree beside both tables, so a row's last column holds the parameter's
// name alone: "kPan" stands for "FCkVoiceElementParam8/kPan", the form in which the lookup test at
// the end lists the addresses.
const char* const E = "FCkVoiceElementParam8/";

// Columns: object name, class, parent, x, y, width, height, then the bound addresses, parted by
// semicolons where a graph has several. The row order matters, because a later sibling is painted
// over an earlier one. A dial's text field lies 28 to the right and 1 down, as 16, 67 gives 44,
// 68. Odd spellings such as kLevelVelocitySnesitivity are compared with the form's own strings, so
// a spelling corrected here alone breaks the match. At this level the three envelope graphs are
// siblings on one rectangle; it is the page class that nests them.
const std::vector<Row> kAmplitudeRows = {
    {"ampElementLevel", "CPopupDial", "page", 16, 67, 31, 31, "kElementLevel"},
    {"textAmpElementLevel", "CTextSlider", "page", 44, 68, 29, 10, "kElementLevel"},
    {"ampVelocitySense", "CPopupDial", "page", 78, 67, 31, 31, "kLevelVelocitySnesitivity"},
    {"textAmpVelocitySense", "CTextSlider", "page", 106, 68, 29, 10, "kLevelVelocitySnesitivity"},
    {"ampVelocityCurve", "CPopupDial", "page", 140, 67, 31, 31, "kLevelSensKeyCurve"},
    {"pixmapAmpCurve", "CPixmapSlider", "page", 202, 67, 59, 31, "kLevelSensKeyCurve"},
    {"textAmpVelocityCurve", "CTextSlider", "page", 168, 68, 29, 10, "kLevelSensKeyCurve"},
    {"ampOffset", "CPopupDial", "page", 264, 67, 31, 31, "kLevelVelocityOffset"},
    {"textAmpOffset", "CTextSlider", "page", 292, 68, 29, 10, "kLevelVelocityOffset"},
    {"ampPan", "CPopupDial", "page", 45, 134, 31, 31, "kPan"},
    {"textAmpPan", "CTextSlider", "page", 73, 135, 29, 10, "kPan"},
    {"ampAlternatePan", "CPopupDial", "page", 107, 134, 31, 31, "kAlternatePanDepth"},
    {"textAmpAlternatePan", "CTextSlider", "page", 135, 135, 29, 10, "kAlternatePanDepth"},
    {"ampRandomPan", "CPopupDial", "page", 169, 134, 31, 31, "kRandomPanDepth"},
    {"textAmpRandomPan", "CTextSlider", "page", 197, 135, 29, 10, "kRandomPanDepth"},
    {"ampScallingPan", "CPopupDial", "page", 231, 134, 31, 31, "kScalingPanDepth"},
    {"textAmpScallingPan", "CTextSlider", "page", 259, 135, 29, 10, "kScalingPanDepth"},
    {"levelkeyFollowGraph", "CFollow", "page", 362, 39, 113, 76, ""},
    {"levelKeyFollowSens", "CFader", "page", 477, 30, 17, 95, "kLevelKeyFollowSensitivity"},
    {"textLevelKeyFollowSensitivity", "CTextSlider", "page", 424, 149, 52, 10, "kLevelKeyFollowSensitivity"},
    {"filterEG", "CEnvelopeEdit", "page", 17, 257, 301, 80,
     "kFegHoldTime;kFegHoldLevel;kFegAttackTime;kFegAttackLevel;kFegDecay1Time;kFegDecay1Level;"
     "kFegDecay2Time;"
     "kFegDecay2Level;kFegReleaseTime;kFegReleaseLevel"},
    {"pitchEG", "CEnvelopeEdit", "page", 17, 257, 301, 80,
     "kPegHoldTime;kPegHoldLevel;kPegAttackTime;kPegAttackLevel;kPegDecay1Time;kPegDecay1Level;"
     "kPegDecay2Time;"
     "kPegDecay2Level;kPegReleaseTime;kPegReleaseLevel"},
    {"voiceAmplitude", "CEnvelopeEdit", "page", 17, 257, 301, 80,
     "kAegInitLevel;kAegAttackTime;kAegAttackLevel;kAegDecay1Time;kAegDecay1Level;kAegDecay2Time;"
     "kAegDecay2Level;"
     "kAegReleaseTime;kAegSustainTime;kHalfDamperSwitch"},
    {"aegAttackTime", "CPopupDial", "page", 78, 368, 31, 31, "kAegAttackTime"},
    {"textAttackTime", "CTextSlider", "page", 106, 369, 29, 10, "kAegAttackTime"},
    {"aegDecay1Time", "CPopupDial", "page", 140, 368, 31, 31, "kAegDecay1Time"},
    {"textDecay1Time", "CTextSlider", "page", 168, 369, 29, 10, "kAegDecay1Time"},
    {"aegDecay2Time", "CPopupDial", "page", 202, 368, 31, 31, "kAegDecay2Time"},
    {"textDecay2Time", "CTextSlider", "page", 230, 369, 29, 10, "kAegDecay2Time"},
    {"aegReleaseTime", "CPopupDial", "page", 264, 368, 31, 31, "kAegReleaseTime"},
    {"textReleaseTime", "CTextSlider", "page", 292, 369, 29, 10, "kAegReleaseTime"},
    {"aegInitLevel", "CPopupDial", "page", 16, 435, 31, 31, "kAegInitLevel"},
    {"textAegInitLevel", "CTextSlider", "page", 44, 436, 29, 10, "kAegInitLevel"},
    {"aegAttackLevel", "CPopupDial", "page", 78, 435, 31, 31, "kAegAttackLevel"},
    {"textAegAttackLevel", "CTextSlider", "page", 106, 436, 29, 10, "kAegAttackLevel"},
    {"aegDecay1Level", "CPopupDial", "page", 140, 435, 31, 31, "kAegDecay1Level"},
    {"textAegDecay1Level", "CTextSlider", "page", 168, 436, 29, 10, "kAegDecay1Level"},
    {"aegDecay2Level", "CPopupDial", "page", 202, 435, 31, 31, "kAegDecay2Level"},
    {"textAegDecay2Level", "CTextSlider", "page", 230, 436, 29, 10, "kAegDecay2Level"},
    {"halfDamper", "COnOffButton", "page", 214, 497, 28, 11, "kHalfDamperSwitch"},
    {"aegSustainTime", "CPopupDial", "page", 264, 487, 31, 31, "kAegSustainTime"},
    {"textAegSustainTime", "CTextSlider", "page", 292, 488, 29, 10, "kAegSustainTime"},
    {"aegTimeVeloSense", "CPopupDial", "page", 45, 487, 31, 31, "kAegTimeVelocitySensitivity"},
    {"textAegTimeVeloSense", "CTextSlider", "page", 73, 488, 29, 10, "kAegTimeVelocitySensitivity"},
    {"aegTimeVelocitySegment", "CVPopup", "page", 104, 494, 94, 17, "kAegTimeVelocitySegment"},
    {"timeKeyFollowGraph", "CFollow", "page", 362, 257, 113, 76, ""},
    {"timeKeyFollowGraph2", "CFollow", "page", 362, 257, 113, 76, ""},
    {"timeCenterKey", "CFader", "page", 353, 336, 131, 17, "kAegTimeKeyFollowCenterNote"},
    {"timeKeyFollowSens", "CFader", "page", 477, 248, 17, 95, "kAegTimeKeyFollowSensitivity"},
    {"timeKeyFollowReleaseAdj", "CFader", "page", 494, 248, 17, 95, "kAegTimeKeyFollowAdjustment"},
    {"textTimeKeyFollowCenterNote", "CTextSlider", "page", 362, 380, 52, 10, "kAegTimeKeyFollowCenterNote"},
    {"textTimeKeyFollowSensitivity", "CTextSlider", "page", 425, 380, 52, 10, "kAegTimeKeyFollowSensitivity"},
    {"textTimeKeyFollowReleaseAdjustment", "CTextSlider", "page", 425, 409, 52, 10,
     "kAegTimeKeyFollowAdjustment"},
};

// One graph and eight pairs of dial and field make the seventeen widgets. Point n has its dials at
// x = 16 + 62 * (n - 1), so point 3 is at 140, with the offset row 67 below the break point row.
// The graph lists its addresses as break point and offset in turn for points 1 to 4.
const std::vector<Row> kScaleRows = {
    {"ampScaleGraph", "CScaleGraph", "page", 17, 39, 301, 80,
     "kLevelScalingBreakPoint1;kLevelScalingOffset1;kLevelScalingBreakPoint2;kLevelScalingOffset2;"
     "kLevelScalingBreakPoint3;kLevelScalingOffset3;kLevelScalingBreakPoint4;kLevelScalingOffset4"},
    {"ampBreakPoint1", "CPopupDial", "page", 16, 150, 31, 31, "kLevelScalingBreakPoint1"},
    {"textAmpBreakPoint1", "CTextSlider", "page", 44, 151, 29, 10, "kLevelScalingBreakPoint1"},
    {"ampBreakPoint2", "CPopupDial", "page", 78, 150, 31, 31, "kLevelScalingBreakPoint2"},
    {"textAmpBreakPoint2", "CTextSlider", "page", 106, 151, 29, 10, "kLevelScalingBreakPoint2"},
    {"ampBreakPoint3", "CPopupDial", "page", 140, 150, 31, 31, "kLevelScalingBreakPoint3"},
    {"textAmpBreakPoint3", "CTextSlider", "page", 168, 151, 29, 10, "kLevelScalingBreakPoint3"},
    {"ampBreakPoint4", "CPopupDial", "page", 202, 150, 31, 31, "kLevelScalingBreakPoint4"},
    {"textAmpBreakPoint4", "CTextSlider", "page", 230, 151, 29, 10, "kLevelScalingBreakPoint4"},
    {"ampBreakPointLevel1", "CPopupDial", "page", 16, 217, 31, 31, "kLevelScalingOffset1"},
    {"textAmpbreakPointLevel1", "CTextSlider", "page", 44, 218, 29, 10, "kLevelScalingOffset1"},
    {"ampBreakPointLevel2", "CPopupDial", "page", 78, 217, 31, 31, "kLevelScalingOffset2"},
    {"textAmpbreakPointLevel2", "CTextSlider", "page", 106, 218, 29, 10, "kLevelScalingOffset2"},
    {"ampBreakPointLevel3", "CPopupDial", "page", 140, 217, 31, 31, "kLevelScalingOffset3"},
    {"textAmpbreakPointLevel3", "CTextSlider", "page", 168, 218, 29, 10, "kLevelScalingOffset3"},
    {"ampBreakPointLevel4", "CPopupDial", "page", 202, 217, 31, 31, "kLevelScalingOffset4"},
    {"textAmpbreakPointLevel4", "CTextSlider", "page", 230, 218, 29, 10, "kLevelScalingOffset4"},
};

// The three dial strips the tests tell apart. kLeft is the default of the strip test below; the
// other two are given to dials picked out by name or by pointer.
const char* const kLeft = ":/img/common/frul_knb_l_left.png";
const char* const kCentre = ":/img/common/frul_knb_l_center.png";
const char* const kIndicator = ":/img/common/frul_knb_l_indicator_off.png";

// Builds the form anew for each test on a plain frame, with no page class and no memory API behind
// it. What the tests read is therefore what setupUi itself sets. The widgets belong to the frame,
// and the form object holds pointers to them.
class ElementAmplitudeLevelPanAEGFormTest : public ::testing::Test
{
protected:
    // Runs in the constructor, so the widget pointers of the form are filled before a test body
    // reads them.
    ElementAmplitudeLevelPanAEGFormTest() { form.setupUi(&page); }
    CBgFrame page;
    Ui_ElementAmplitudeLevelPanAEG form;
};

// The fifty-three are 18 dials, 22 text fields, 4 faders, 3 envelope graphs, 3 follow graphs, and
// one each of pixmap slider, switch and value pop-up. A widget added to the form needs a row at
// its place in the creation order.
TEST_F(ElementAmplitudeLevelPanAEGFormTest, BuildsTheFiftyThreeWidgetsInOrderWithTheirClassPlaceAndAddress)
{
    expectTree(page, kAmplitudeRows, E);
    expectPage(page, "ElementAmplitudeLevelPanAEG", ":/img/editor/frul_bak_amp.png");
}

// Walks the dials found on the page rather than a list of its own, so a new dial is checked too
// and is expected to have the left strip until it is named here.
TEST_F(ElementAmplitudeLevelPanAEGFormTest, DialsTakeTheirStripByRole)
{
    const QList<CPopupDial*> dials = page.findChildren<CPopupDial*>();
    // Stops the test when the search finds another number of dials. Without it an empty list would
    // pass, since the loop would have nothing to check.
    ASSERT_EQ(18, dials.size());
    for (CPopupDial* dial : dials)
    {
        const QString name = dial->objectName();
        const char* strip = kLeft;
        // The names are the object names from the table. ampRandomPan is left out on purpose of
        // the comparison: unlike the other three pan dials it keeps the left strip.
        if (name == "ampVelocitySense" || name == "ampPan" || name == "ampAlternatePan" ||
            name == "ampScallingPan" || name == "aegTimeVeloSense")
            strip = kCentre;
        else if (name == "ampVelocityCurve")
            strip = kIndicator;
        expectDial(dial, strip);
    }
}

// Three kinds of field are told apart: the centre key takes a note name, two pan fields take
// numbers counted from the centre, and the rest take plain numbers with no offset.
TEST_F(ElementAmplitudeLevelPanAEGFormTest, PanFieldsTakeTypedNumbersAroundTheCentreAndTheCentreKeyANoteName)
{
    const QList<CTextSlider*> fields = page.findChildren<CTextSlider*>();
    // 18 of the fields go with a dial; the other four show the values of the faders.
    ASSERT_EQ(22, fields.size());
    for (CTextSlider* field : fields)
    {
        SCOPED_TRACE(field->objectName().toStdString());
        // The second argument is true for the centre key alone, which asks for the note name rules
        // instead of the number rules.
        expectValueField(field, field == form.textTimeKeyFollowCenterNote);
        // Just these two pan fields are shifted. With an offset of -64 a typed -10 is stored as
        // -10 + 64 = 54, and a typed 0 as 64. The random and scaling pan fields keep an offset of
        // 0 and belong to the other branch.
        const bool pan = field == form.textAmpPan || field == form.textAmpAlternatePan;
        // A typed n is stored as n * 1 - (-64): the pan's centre is 64.
        EXPECT_EQ(pan ? -64 : 0, field->rangeOffset());
        if (pan)
            EXPECT_FALSE(field->useTableId());
    }
}

// Covers the widgets the dial and field tests leave out. Several of these settings exist to keep
// stacked graphs readable, so the colours and the painting order are checked together.
TEST_F(ElementAmplitudeLevelPanAEGFormTest, GraphsFadersSwitchAndPopup)
{
    // One row per envelope graph, in the order the form creates them. The rectangles are 77 high
    // while the table of rows has 80 for the same widgets, so the two figures must not be swapped.
    const std::vector<GraphRow> graphs = {
        {form.filterEG, QRect(17, 257, 301, 77), false, QColor(254, 157, 0), QColor(234, 113, 0, 150),
         QColor(254, 157, 0), 3, 0, false},
        {form.pitchEG, QRect(17, 257, 301, 77), false, QColor(0, 255, 0), QColor(0, 255, 0, 150),
         QColor(0, 255, 0), 0, 0, false},
        {form.voiceAmplitude, QRect(17, 257, 301, 77), true, QColor(255, 0, 0), QColor(255, 0, 0),
         QColor(255, 0, 0), 1, 100, true},
    };
    for (const GraphRow& row : graphs)
        expectGraph(row);

    // These three are 17 wide and 95 high in the table. timeCenterKey, 131 wide and 17 high, is
    // the one that lies flat and is checked by the horizontal rule.
    for (CFader* fader : {form.levelKeyFollowSens, form.timeKeyFollowSens, form.timeKeyFollowReleaseAdj})
        expectVerticalFader(fader);
    expectHorizontalFader(form.timeCenterKey);
    expectValuePopup(form.aegTimeVelocitySegment);

    // The level graph stands alone, so its line is green without needing a partner colour. Its
    // centre of 53 is the number the page test expects to find unchanged after the fader has
    // moved.
    EXPECT_EQ(QColor(0, 255, 0), form.levelkeyFollowGraph->lineColor());
    EXPECT_FALSE(form.levelkeyFollowGraph->isDrawCenterline());
    EXPECT_EQ(53, form.levelkeyFollowGraph->centerPosition());
    EXPECT_EQ(QColor(0, 255, 0), form.timeKeyFollowGraph->lineColor());
    // Of the two time graphs on the same rectangle, the lower one draws the centre line and the
    // upper one does not, so the line is drawn once.
    EXPECT_TRUE(form.timeKeyFollowGraph->isDrawCenterline());
    EXPECT_EQ(QColor(255, 0, 0), form.timeKeyFollowGraph2->lineColor());
    EXPECT_FALSE(form.timeKeyFollowGraph2->isDrawCenterline());
    // The red line lies over the green one.
    EXPECT_GT(page.children().indexOf(form.timeKeyFollowGraph2),
              page.children().indexOf(form.timeKeyFollowGraph));

    // The picture is one strip cut into five sub-images. The slider shares its address,
    // kLevelSensKeyCurve, with the curve dial and its text field.
    EXPECT_EQ(5, form.pixmapAmpCurve->nSubImages());
    EXPECT_TRUE(samePicture(form.pixmapAmpCurve->combinedImage(), ":/img/editor/frul_txt_curve.png"));

    COnOffButton* damper = form.halfDamper;
    EXPECT_TRUE(damper->isUndoEnable());
    EXPECT_EQ(Qt::NoFocus, damper->focusPolicy());
    // The switch has to be checkable, because Qt ignores setChecked on a button that is not, and
    // the sustain time controls of the page depend on the checked state.
    EXPECT_TRUE(damper->isCheckable());
    EXPECT_EQ(2, damper->nSubImages());
    EXPECT_TRUE(samePicture(damper->combinedImage(), ":/img/common/frul_nsw_1_l.png"));
    // Both directions react to the push, not to the release, so switching on and switching off
    // feel alike.
    EXPECT_EQ(COnOffButton::buttonPush, damper->onStateTrigger());
    EXPECT_EQ(COnOffButton::buttonPush, damper->offStateTrigger());
}

// The same arrangement as the fixture above for the key scaling form: a bare frame, the form set
// up on it in the constructor, nothing bound.
class ElementAmplitudeScaleFormTest : public ::testing::Test
{
protected:
    ElementAmplitudeScaleFormTest() { form.setupUi(&page); }
    CBgFrame page;
    Ui_ElementAmplitudeScale form;
};

// Break points are keys and offsets are numbers, and the two families differ in strip and in
// typing rules. The four loops check them apart, by pointer, so a renamed widget fails at compile
// time here.
TEST_F(ElementAmplitudeScaleFormTest, BuildsTheSeventeenWidgetsWithNoteFieldsForTheBreakPoints)
{
    // The tree comes first and covers names, order and places; the calls after it cover the looks,
    // which the table has no columns for.
    expectTree(page, kScaleRows, E);
    expectPage(page, "ElementAmplitudeScale", ":/img/editor/frul_bak_amp_scale.png");
    expectGraph({form.ampScaleGraph, QRect(17, 39, 301, 77), true, QColor(255, 0, 0), QColor(255, 0, 0),
                 QColor(255, 0, 0), -1, 0, true});
    // The break point dials take the indicator strip, as the velocity curve dial does on the other
    // form.
    for (CPopupDial* dial :
         {form.ampBreakPoint1, form.ampBreakPoint2, form.ampBreakPoint3, form.ampBreakPoint4})
        expectDial(dial, kIndicator);
    // The offset dials take the centre strip, since an offset goes both ways from zero.
    for (CPopupDial* dial : {form.ampBreakPointLevel1, form.ampBreakPointLevel2, form.ampBreakPointLevel3,
                             form.ampBreakPointLevel4})
        expectDial(dial, kCentre);
    // True asks for note name entry in the four break point fields; the loop below passes false
    // for the four offsets, which are typed as numbers.
    for (CTextSlider* field :
         {form.textAmpBreakPoint1, form.textAmpBreakPoint2, form.textAmpBreakPoint3, form.textAmpBreakPoint4})
        expectValueField(field, true);
    for (CTextSlider* field : {form.textAmpbreakPointLevel1, form.textAmpbreakPointLevel2,
                               form.textAmpbreakPointLevel3, form.textAmpbreakPointLevel4})
        expectValueField(field, false);
}

// Records every lookup of the translation catalogue: (context, source).
class LookupRecorder : public QTranslator
{
public:
    // Returns a null string, which Qt takes as "no translation here", so the lookup goes on and
    // ends with the source text. Recording therefore leaves the strings of the forms as they are.
    // The disambiguation and the plural number are not recorded.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A set keeps one entry per pair, so "%.0f" asked for by many fields of a form counts once
        // under that form's context.
        lookups.insert({QString::fromLatin1(context), QString::fromUtf8(source)});
        return {};
    }
    // A QTranslator with no catalogue loaded reports itself empty, and installTranslator returns
    // false for an empty one. The override makes the recorder count as a catalogue with content.
    bool isEmpty() const override { return false; }
    // Mutable because Qt declares translate const, while recording has to change the set.
    mutable QSet<std::pair<QString, QString>> lookups;
};

// Every address, format and note rule of the three forms is looked up under its form's name.
TEST(ElementAmplitudeAndFilterForms, EveryStringIsLookedUpUnderItsFormsName)
{
    LookupRecorder recorder;
    // Must come before the setupUi calls, because the strings are looked up while a form is being
    // set up. A form set up earlier would leave no trace in the recorder.
    QCoreApplication::installTranslator(&recorder);
    // One frame per form, since setupUi names its frame and sets its background as well as filling
    // it.
    CBgFrame filterPage, levelsPage, scalePage;
    Ui_ElementFilterTypeFEG filter;
    filter.setupUi(&filterPage);
    Ui_ElementAmplitudeLevelPanAEG levels;
    levels.setupUi(&levelsPage);
    Ui_ElementAmplitudeScale scale;
    scale.setupUi(&scalePage);
    // Taken out before the checks, so that what is examined is the lookups made from installing up
    // to here.
    QCoreApplication::removeTranslator(&recorder);

    // A sample, not the full list. Strings that several forms share, such as "%.0f" and the note
    // rule, stand under more than one context to show that each of those forms asks under its own
    // name.
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"ElementFilterTypeFEG", "FCkVoiceElementParam8/kFilterCutoffFrequency"},
        {"ElementFilterTypeFEG", "FCkVoiceElementParam8/kFegLevelVelocityCurbe"},
        {"ElementFilterTypeFEG", "%.0f"},
        {"ElementFilterTypeFEG", "[A-G# \\-0-8]*"},
        {"ElementFilterTypeFEG", "[ ]"},
        {"ElementAmplitudeLevelPanAEG", "FCkVoiceElementParam8/kScalingPanDepth"},
        {"ElementAmplitudeLevelPanAEG", "FCkVoiceElementParam8/kAegTimeKeyFollowAdjustment"},
        {"ElementAmplitudeLevelPanAEG", "%.0f"},
        {"ElementAmplitudeLevelPanAEG", "[A-G# \\-0-8]*"},
        {"ElementAmplitudeScale", "FCkVoiceElementParam8/kLevelScalingOffset4"},
        {"ElementAmplitudeScale", "[ ]"},
    };
    // This loop proves that the expected pairs are present; the loop at the end proves that no
    // foreign context is.
    for (const auto& [context, source] : expected)
        EXPECT_TRUE(recorder.lookups.contains({QString::fromLatin1(context), QString::fromLatin1(source)}))
            << context << " " << source;
    // No string of these forms is looked up under another name (Qt's own lookups aside).
    const QSet<QString> contexts = {QStringLiteral("ElementFilterTypeFEG"),
                                    QStringLiteral("ElementAmplitudeLevelPanAEG"),
                                    QStringLiteral("ElementAmplitudeScale")};
    // Contexts that begin with Q are skipped because Qt's own classes look up their texts under
    // their class names while the recorder is installed. A form whose name began with Q would slip
    // through this test.
    for (const auto& lookup : recorder.lookups)
        if (!lookup.first.startsWith(u'Q'))
            EXPECT_TRUE(contexts.contains(lookup.first))
                << lookup.first.toStdString() << " " << lookup.second.toStdString();
}

} // namespace ElementAmplitudeFormsTest
