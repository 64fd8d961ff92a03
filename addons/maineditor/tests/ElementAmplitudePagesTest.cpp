// The amplitude level, pan and envelope page and the amplitude key scaling page: layouts by voice type,
// mode, the voice-pan switch and the half-damper switch; the drum re-indexing of the envelope targets; the
// time key-follow lines; the scaling targets; and both pages bound on the simulated instrument (the edit
// road, values from the instrument, typed note names, renders).

#include <QEnterEvent>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>

#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "pages/ElementAmplitudeLevelPanAEG.h"
#include "pages/ElementAmplitudeScale.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/EnvelopeEdit.h"
#include "widgets/Fader.h"
#include "widgets/LineGraphs.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/ScaleGraph.h"
#include "widgets/TextSlider.h"

namespace ElementAmplitudePagesTest
{

// These addresses have the form "group/parameter" and name no part or element; the harness calls
// take those as separate arguments, so one constant serves for several parts.
const QString kElementLevel = QStringLiteral("FCkVoiceElementParam8/kElementLevel");
const QString kHalfDamper = QStringLiteral("FCkVoiceElementParam8/kHalfDamperSwitch");
// Comes from the multi part group, not the voice element group: the switch belongs to a part, and
// the pan controls of the page obey it in multi mode.
const QString kVoicePan = QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff");
const QString kBreakPoint2 = QStringLiteral("FCkVoiceElementParam8/kLevelScalingBreakPoint2");
const QString kOffset2 = QStringLiteral("FCkVoiceElementParam8/kLevelScalingOffset2");

// Delivers the event directly, with no real pointer and no shown window. sendEvent returns after
// the widget has handled it, so the spotlight can be checked on the next line.
void enter(QWidget* w)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &event);
}

// The counterpart of enter. Leave carries no position in Qt, so a plain QEvent is enough.
void leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// Asks isHidden, not isVisible: the page under test is not on screen, and isVisible would be false
// for its children whatever the layout did. A child of a hidden parent can also count as shown
// here, which is why the parents are checked separately where they matter.
bool allShown(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets)
        if (w->isHidden())
            return false;
    return true;
}

// Not the opposite of allShown. If one of two widgets is hidden, both functions return false, so a
// half-applied layout fails whichever of them is asked.
bool allHidden(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets)
        if (!w->isHidden())
            return false;
    return true;
}

// A page that is never given a memory API. It shows the layout logic and the links between its
// widgets alone; tests that need the mode or the voice-pan switch use the bound fixture further
// down.
class ElementAmplitudeLevelPanAEGTest : public ::testing::Test
{
protected:
    // The host is declared before the page and so exists when the page takes its address, and
    // outlives it at the end.
    ElementAmplitudeLevelPanAEGTest() : page(&host) {}
    PagesTestSupport::FakePageHost host;
    ElementAmplitudeLevelPanAEG page;
};

// Checks both directions of the change, since the graph has to be moved to another parent and
// back. The pan controls other than scaling pan are in neither list, because without a memory API
// their visibility is decided by the mode, not by the voice type.
TEST_F(ElementAmplitudeLevelPanAEGTest, ADrumKeyKeepsFourEnvelopeControlsOnOneGraphOfTypeFourWhereTheStackWas)
{
    page.setVoiceType(true);
    // On a normal voice this graph is a child of pitchEG. As a drum key hides filterEG and
    // pitchEG, it would vanish with them unless it were moved to the page itself. Its position
    // then counts from the page, hence 17, 257 instead of 0, 0.
    EXPECT_EQ(&page, page.voiceAmplitude->parentWidget());
    EXPECT_EQ(QPoint(17, 257), page.voiceAmplitude->pos());
    // Needs its own check because Qt hides a widget when its parent is changed, so the page has to
    // show it again after the move.
    EXPECT_FALSE(page.voiceAmplitude->isHidden());
    EXPECT_EQ(CEnvelopeEdit::kDrumAmplitude, page.voiceAmplitude->envelopeType());
    EXPECT_TRUE(allHidden({page.filterEG, page.pitchEG}));
    // The four envelope controls of the title are attack time, decay 1 time, decay 1 level and
    // decay 2 time, each with its dial and its text field.
    EXPECT_TRUE(allShown({page.ampElementLevel, page.textAmpElementLevel, page.ampVelocitySense,
                          page.textAmpVelocitySense, page.aegAttackTime, page.textAttackTime,
                          page.aegDecay1Time, page.textDecay1Time, page.aegDecay1Level,
                          page.textAegDecay1Level, page.aegDecay2Time, page.textDecay2Time}));
    EXPECT_TRUE(allHidden({page.ampVelocityCurve,
                           page.pixmapAmpCurve,
                           page.textAmpVelocityCurve,
                           page.ampOffset,
                           page.textAmpOffset,
                           page.levelkeyFollowGraph,
                           page.levelKeyFollowSens,
                           page.textLevelKeyFollowSensitivity,
                           page.aegReleaseTime,
                           page.textReleaseTime,
                           page.aegInitLevel,
                           page.textAegInitLevel,
                           page.aegAttackLevel,
                           page.textAegAttackLevel,
                           page.aegDecay2Level,
                           page.textAegDecay2Level,
                           page.halfDamper,
                           page.aegSustainTime,
                           page.textAegSustainTime,
                           page.aegTimeVeloSense,
                           page.textAegTimeVeloSense,
                           page.aegTimeVelocitySegment,
                           page.timeKeyFollowGraph,
                           page.timeKeyFollowGraph2,
                           page.timeCenterKey,
                           page.timeKeyFollowSens,
                           page.timeKeyFollowReleaseAdj,
                           page.textTimeKeyFollowCenterNote,
                           page.textTimeKeyFollowSensitivity,
                           page.textTimeKeyFollowReleaseAdjustment,
                           page.ampScallingPan,
                           page.textAmpScallingPan}));

    // Back to a normal voice: the amplitude graph lies on the pitch graph, which lies on the filter graph.
    page.setVoiceType(false);
    // Positions are relative to the parent: 0, 0 on pitchEG, itself at 0, 0 on filterEG, puts all
    // three graphs at 17, 257 of the page.
    EXPECT_EQ(page.pitchEG, page.voiceAmplitude->parentWidget());
    EXPECT_EQ(QPoint(0, 0), page.voiceAmplitude->pos());
    EXPECT_EQ(page.filterEG, page.pitchEG->parentWidget());
    EXPECT_EQ(QPoint(0, 0), page.pitchEG->pos());
    EXPECT_EQ(&page, page.filterEG->parentWidget());
    EXPECT_EQ(QPoint(17, 257), page.filterEG->pos());
    EXPECT_FALSE(page.voiceAmplitude->isHidden());
    EXPECT_EQ(CEnvelopeEdit::kAmplitude, page.voiceAmplitude->envelopeType());
    // A sample of what a drum key had hidden. The sustain time is not in it, since that stays
    // hidden while the half damper is off.
    EXPECT_TRUE(
        allShown({page.filterEG, page.pitchEG, page.aegReleaseTime, page.aegInitLevel, page.halfDamper,
                  page.timeKeyFollowReleaseAdj, page.ampOffset, page.levelKeyFollowSens}));
}

// The normal graph counts the initial level as stage 0, so attack is 1. The drum graph starts at
// attack, so a control it keeps lights the stage one lower: decay 1 goes from 2 to 1. Controls
// that a drum key hides keep their normal index, as release does with 4.
TEST_F(ElementAmplitudeLevelPanAEGTest, TheDrumGraphRenumbersTheStagesItKeeps)
{
    // widget, index on a normal voice, index on a drum key
    const std::vector<std::tuple<QWidget*, int, int>> rows = {
        {page.aegAttackTime, 1, 0},  {page.textAttackTime, 1, 0},     {page.aegDecay1Time, 2, 1},
        {page.textDecay1Time, 2, 1}, {page.aegDecay1Level, 2, 1},     {page.textAegDecay1Level, 2, 1},
        {page.aegDecay2Time, 3, 2},  {page.textDecay2Time, 3, 2},     {page.aegInitLevel, 0, 0},
        {page.aegAttackLevel, 1, 1}, {page.textAegDecay2Level, 3, 3}, {page.aegReleaseTime, 4, 4},
        {page.aegSustainTime, 5, 5}, {page.textAegSustainTime, 5, 5},
    };
    // Drum is visited twice with normal between. A shift that was taken off again and again,
    // instead of being derived from the voice type, would give decay 1 the index 0 on the second
    // drum round instead of 1.
    for (const bool drum : {true, false, true})
    {
        page.setVoiceType(drum);
        for (const auto& [widget, normal, drumIndex] : rows)
        {
            SCOPED_TRACE(testing::Message()
                         << widget->objectName().toStdString() << (drum ? " drum" : " normal"));
            // The event is sent to the widget itself, so controls hidden on a drum key answer as
            // well.
            enter(widget);
            EXPECT_EQ(drum ? drumIndex : normal, page.voiceAmplitude->spotlight());
            leave(widget);
            // -1 means that no stage is lit. Checking it after each leave also gives the next row
            // a clean start.
            EXPECT_EQ(-1, page.voiceAmplitude->spotlight());
        }
    }
    // A level or pan control lights nothing.
    enter(page.ampPan);
    EXPECT_EQ(-1, page.voiceAmplitude->spotlight());
}

// Two conditions decide the sustain time: the voice type and the switch. The steps change one at a
// time, so that a result can be put down to one of them.
TEST_F(ElementAmplitudeLevelPanAEGTest, TheHalfDamperShowsTheSustainTimeOnANormalVoiceOnly)
{
    page.setVoiceType(false);
    // The switch starts unchecked, which is why the controls are hidden although the voice is
    // normal.
    ASSERT_TRUE(allHidden({page.aegSustainTime, page.textAegSustainTime}));
    page.halfDamper->setChecked(true);
    EXPECT_TRUE(allShown({page.aegSustainTime, page.textAegSustainTime}));
    // The switch is still checked at this point, so it is the drum key alone that hides the
    // controls.
    page.setVoiceType(true);
    EXPECT_TRUE(allHidden({page.aegSustainTime, page.textAegSustainTime}));
    page.setVoiceType(false);
    page.halfDamper->setChecked(false);
    EXPECT_TRUE(allHidden({page.aegSustainTime, page.textAegSustainTime}));
}

// The red line's sensitivity is s + (a - 38), where s is the sensitivity position, a the release
// adjustment position and 38 the centre. With s = 20, a = 43 gives 25 and a = 30 gives 12.
TEST_F(ElementAmplitudeLevelPanAEGTest, TheReleaseAdjustmentShiftsTheRedLineByItsDistanceFromTheCentre)
{
    EXPECT_EQ(0, page.timeKeyFollowGraph->sensitivity());
    EXPECT_EQ(0, page.timeKeyFollowGraph2->sensitivity());
    // The adjustment starts at the centre, so the red line starts with the same sensitivity as the
    // green one.
    EXPECT_EQ(38, page.timeKeyFollowReleaseAdjPosition());

    const int s = 20;
    // Calls the page's handler directly, without moving the fader, so that exact positions can be
    // set.
    page.timeKeyFollowSensitivityChanged(s);
    EXPECT_EQ(s, page.timeKeyFollowGraph2->sensitivity());
    page.timeKeyFollowReleaseAdjChanged(43);
    EXPECT_EQ(s + 5, page.timeKeyFollowGraph2->sensitivity());
    page.timeKeyFollowReleaseAdjChanged(30);
    EXPECT_EQ(s - 8, page.timeKeyFollowGraph2->sensitivity());
    // The adjustment of 30 is remembered when the sensitivity changes, so the new result is 42 and
    // not 50.
    page.timeKeyFollowSensitivityChanged(50);
    EXPECT_EQ(50 - 8, page.timeKeyFollowGraph2->sensitivity());

    // The faders themselves: the sensitivity fader moves the green line and, through the page, the red one.
    int position = -1;
    // changePos reports a position, while setValue takes a value, and the two scales differ. The
    // test listens for the position instead of working it out; the -1 would remain if no signal
    // came.
    QObject::connect(page.timeKeyFollowSens, &CFader::changePos, [&position](int p) { position = p; });
    page.timeKeyFollowSens->setValue(page.timeKeyFollowSens->maxValue() / 4);
    ASSERT_GE(position, 0);
    EXPECT_EQ(position, page.timeKeyFollowGraph->sensitivity());
    // The adjustment is still at 30 from above, so the red line stays 8 below the green one.
    EXPECT_EQ(position - 8, page.timeKeyFollowGraph2->sensitivity());
}

// Both handlers hold the position within 0 and the travel before they add anything. Taken as they
// come, two values of INT_MAX would overflow the sum.
TEST_F(ElementAmplitudeLevelPanAEGTest, PositionsNoFaderCanReportAreHeldAtTheTravelsEnds)
{
    // The sums below use one travel for both positions, so the two faders must agree on it. The
    // third check makes sure the centre of 38 lies inside the travel.
    const int travel = page.timeKeyFollowSens->available();
    ASSERT_EQ(travel, page.timeKeyFollowReleaseAdj->available());
    ASSERT_GT(travel, 38);
    page.timeKeyFollowReleaseAdjChanged(INT_MAX);
    page.timeKeyFollowSensitivityChanged(INT_MAX);
    EXPECT_EQ(travel, page.timeKeyFollowSensitivityPosition());
    // Both positions end at the travel, and the centre is taken off once. The result may exceed
    // the travel: it is the positions that are held, not their sum.
    EXPECT_EQ(travel + travel - 38, page.timeKeyFollowGraph2->sensitivity());
    page.timeKeyFollowReleaseAdjChanged(INT_MIN);
    page.timeKeyFollowSensitivityChanged(-7);
    // At the other end both positions are 0, which leaves -38, so the graph must cope with a
    // negative sensitivity.
    EXPECT_EQ(0 + 0 - 38, page.timeKeyFollowGraph2->sensitivity());
    // Paints the page into a pixmap without showing it, which runs the drawing code with that
    // negative number.
    page.grab(); // the lines are drawn from those numbers
}

// The position the fader reports goes to the graph unchanged, with no adjustment as on the time
// graphs, and the centre of 53 set by the form stays.
TEST_F(ElementAmplitudeLevelPanAEGTest, TheLevelKeyFollowFaderDrivesItsGraph)
{
    int position = -1;
    QObject::connect(page.levelKeyFollowSens, &CFader::changePos, [&position](int p) { position = p; });
    page.levelKeyFollowSens->setValue(page.levelKeyFollowSens->maxValue() / 3);
    // Above 0 rules out both the -1 of a signal that never came and a position equal to the
    // graph's starting value.
    ASSERT_GT(position, 0);
    EXPECT_EQ(position, page.levelkeyFollowGraph->sensitivity());
    EXPECT_EQ(53, page.levelkeyFollowGraph->centerPosition());
}

// The scaling page on a fake host, unbound, so that the pointer and pop-up handling can be tested
// without an instrument.
class ElementAmplitudeScaleTest : public ::testing::Test
{
protected:
    ElementAmplitudeScaleTest() : page(&host) {}
    PagesTestSupport::FakePageHost host;
    ElementAmplitudeScale page;
};

// Widget names count the points from 1 and the graph counts from 0, so the controls of point 3
// light index 2. Break point and offset of a point share the index, since they are the two
// coordinates of one graph point.
TEST_F(ElementAmplitudeScaleTest, BreakPointNLightsGraphPointNMinusOne)
{
    const std::vector<std::pair<QWidget*, int>> rows = {
        {page.ampBreakPoint1, 0},          {page.ampBreakPointLevel1, 0}, {page.textAmpBreakPoint1, 0},
        {page.textAmpbreakPointLevel1, 0}, {page.ampBreakPoint2, 1},      {page.textAmpbreakPointLevel2, 1},
        {page.textAmpBreakPoint3, 2},      {page.ampBreakPointLevel3, 2}, {page.ampBreakPoint4, 3},
        {page.textAmpBreakPoint4, 3},      {page.ampBreakPointLevel4, 3}, {page.textAmpbreakPointLevel4, 3},
    };
    for (const auto& [widget, index] : rows)
    {
        SCOPED_TRACE(widget->objectName().toStdString());
        enter(widget);
        EXPECT_EQ(index, page.ampScaleGraph->spotlight());
        leave(widget);
        EXPECT_EQ(-1, page.ampScaleGraph->spotlight());
    }
    // An open pop-up keeps its point lit while the pointer crosses another control, and hands back on close.
    emit page.ampBreakPointLevel3->popupOpened(page.ampBreakPointLevel3);
    // The pop-up of point 3 is open, so entering a field of point 1 leaves index 2 lit. No leave
    // follows, so the pointer still counts as over that field, and closing the pop-up lights index
    // 0 rather than nothing.
    enter(page.textAmpBreakPoint1);
    EXPECT_EQ(2, page.ampScaleGraph->spotlight());
    emit page.ampBreakPointLevel3->popupClosed(page.ampBreakPointLevel3);
    EXPECT_EQ(0, page.ampScaleGraph->spotlight());
}

// The page on the product memory API, offline: the mode parameter and the part's voice-pan switch.
class ElementAmplitudeBoundTest : public ::testing::Test
{
protected:
    void writeVoicePan(int part, int value)
    {
        // The page's own notifier knows the switch's address for the part it is bound to.
        CSimpleNotifier* n = page.voicePanNotifier();
        // Element and parameter come from the notifier, while the part comes from the caller, so
        // another part's switch can be written too. The page must be initialised and bound before
        // this is called, as there is no notifier until then.
        api.write(n->element, n->param, static_cast<short>(part), value);
        // Checks that follow a write rely on the page having reacted to it, so both writers settle
        // before they return.
        PagesTestSupport::settle();
    }
    void writeMode(int mode)
    {
        api.write(220, 1, 0, mode); // "00kEditorState/kMode": 0 voice, 5 multi
        PagesTestSupport::settle();
    }
    // The order of these members matters. The reference api needs holder to exist already, and the
    // page, declared last, is destroyed first, before the API it was bound to.
    PagesTestSupport::SpyHolder holder;
    PagesTestSupport::SpyMemAPI& api = *holder.api;
    PagesTestSupport::FakePageHost host;
    ElementAmplitudeLevelPanAEG page{&host};
};

// Walks through the three things that decide the pan controls: the mode, the switch of the bound
// part, and for scaling pan the voice type.
TEST_F(ElementAmplitudeBoundTest, MultiModeShowsThePanControlsOnlyWhileThePartsVoicePanIsOn)
{
    // The switch is a multi part's: it is written in multi mode (voice mode leads part writes elsewhere).
    writeMode(5);
    // The API is given first and the part and element after it; the notifier that writeVoicePan
    // reads is there once both are done.
    page.initialize(&api);
    page.setPartElement(3, 2);
    ASSERT_NE(nullptr, page.voicePanNotifier());
    // Part 3's switch is off before voice mode is chosen, so the controls shown in voice mode
    // prove that the switch is disregarded there.
    writeVoicePan(3, 0);
    writeMode(0);
    // The casts give all entries one type. Without them auto could not form an initializer list
    // out of dials and text fields mixed, and allShown takes a list of QWidget pointers.
    const auto pan = {
        static_cast<QWidget*>(page.ampPan),          static_cast<QWidget*>(page.textAmpPan),
        static_cast<QWidget*>(page.ampAlternatePan), static_cast<QWidget*>(page.textAmpAlternatePan),
        static_cast<QWidget*>(page.ampRandomPan),    static_cast<QWidget*>(page.textAmpRandomPan),
        static_cast<QWidget*>(page.ampScallingPan),  static_cast<QWidget*>(page.textAmpScallingPan)};
    EXPECT_TRUE(allShown(pan)) << "voice mode shows pan whatever the switch holds";

    writeMode(5);
    // The value written earlier now counts: nothing but the mode has changed since the controls
    // were last seen.
    EXPECT_TRUE(allHidden(pan));
    // Without re-binding: the switch alone brings them back and takes them away.
    writeVoicePan(3, 1);
    EXPECT_TRUE(allShown(pan));
    // Part 4 is switched off while part 3 stays on. A page that listened without regard to the
    // part would hide its controls here.
    writeVoicePan(4, 0); // another part's switch
    EXPECT_TRUE(allShown(pan));
    writeVoicePan(3, 0);
    EXPECT_TRUE(allHidden(pan));

    // A drum key hides scaling pan even where pan shows.
    writeVoicePan(3, 1);
    page.setVoiceType(true);
    EXPECT_TRUE(allShown({page.ampPan, page.textAmpPan, page.ampAlternatePan, page.ampRandomPan}));
    EXPECT_TRUE(allHidden({page.ampScallingPan, page.textAmpScallingPan}));

    // Re-bound to another part, the switch followed is that part's.
    page.setVoiceType(false);
    writeVoicePan(6, 0);
    // Part 3's switch still holds 1, so the controls can be hidden only through the 0 of part 6,
    // which the page must read on binding.
    page.setPartElement(6, 2);
    EXPECT_TRUE(allHidden(pan));
}

// Fixes what an unbound page does: with no switch to read, multi mode counts as pan off and the
// controls stay hidden.
TEST_F(ElementAmplitudeBoundTest, BeforeInitialiseMultiModeShowsNoPan)
{
    // No memory API yet: the mode flag reads multi mode and there is no switch to ask.
    page.setVoiceType(false);
    EXPECT_TRUE(allHidden({page.ampPan, page.textAmpRandomPan, page.ampScallingPan}));
}

// A page shown as in the given mode without the instrument changing its mode (a mode change of the rig
// outlives the test).
template <class Page> class ModeShown : public Page
{
public:
    using Page::Page;
    // Sets the page's flag and then lays the page out again. The order matters, because the layout
    // is chosen from the flag.
    void showAs(bool voice)
    {
        // Page is a template parameter, so members of the base are found only through this->.
        this->voiceMode = voice;
        this->widgetShowHide();
    }
};

// --- bound on the simulated instrument --------------------------------------------------------------------

class ElementAmplitudeOnlineTest : public ::testing::Test
{
protected:
    // Without the simulated instrument these tests fail instead of being skipped. The failed
    // assertion keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(PageKit::OnlineRig::available()); }
    // The rig lives across tests: part 5's voice type, which the renders switch, is switched back.
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has failed, so the rig has to be asked for
        // again before it is used.
        if (PageKit::OnlineRig::available())
            kit.setDrumVoice(nullptr, 5, false);
    }

    // The first value whose display text, blanks removed and upper-cased, is the given one; -1 for none.
    int valueShownAs(CTextSlider* field, const QString& address, const QString& text)
    {
        // Bound to part 3, element 2, the pair the tests below open their pages with.
        const PageKit::Resolved at = PageKit::resolve(kit.api(), address, 3, 2);
        // Tries the field's whole range, both ends included, and asks the API for the text of each
        // value. The test thus needs no table of its own of how values are shown.
        for (int v = field->minimum(); v <= field->maximum(); ++v)
        {
            QString shown;
            (void)kit.api()->MAPI_getDisplayStringForValue(at.channel, 0, &shown, nullptr, v, 0, at.element,
                                                           at.param);
            // The shown text is stripped and upper-cased, but the wanted text is not. Callers must
            // pass it ready, as "C#3"; "c# 3" would match nothing and give -1.
            if (shown.remove(u' ').toUpper() == text)
                return v;
        }
        return -1;
    }

    PageKit::PageHarness kit;
};

// Compares with an empty list instead of testing for emptiness, so that a failure prints the
// addresses or fonts concerned.
TEST_F(ElementAmplitudeOnlineTest, EveryAddressResolvesAndEveryFontIsInstalled)
{
    auto* levels = kit.open<ElementAmplitudeLevelPanAEG>(3, 2);
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), levels));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(levels));
    auto* scale = kit.open<ElementAmplitudeScale>(3, 2);
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), scale));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(scale));
}

TEST_F(ElementAmplitudeOnlineTest, TheHalfDamperFromTheInstrumentGivesTheSustainForm)
{
    // The rig keeps its values from one test to the next, so the switch is put to a known state
    // before the page opens.
    kit.write(kHalfDamper, 3, 2, 0);
    auto* page = kit.open<ElementAmplitudeLevelPanAEG>(3, 2);
    ASSERT_TRUE(page->aegSustainTime->isHidden());
    // The value comes from the instrument's side, not from a click, so the switch, the sustain
    // controls and the graph must all follow an incoming change.
    ASSERT_TRUE(kit.fromInstrument(kHalfDamper, 3, 2, 1));
    EXPECT_TRUE(page->halfDamper->isChecked());
    EXPECT_FALSE(page->aegSustainTime->isHidden());
    EXPECT_FALSE(page->textAegSustainTime->isHidden());
    // The graph changes its type along with the controls, as the half damper has an envelope form
    // of its own.
    EXPECT_EQ(CEnvelopeEdit::kAmplitudeHalfDamper, page->voiceAmplitude->envelopeType());
    ASSERT_TRUE(kit.fromInstrument(kHalfDamper, 3, 2, 0));
    EXPECT_TRUE(page->aegSustainTime->isHidden());
}

TEST_F(ElementAmplitudeOnlineTest, ALevelTurnOnPart3Element2ReachesTheInstrumentForThatElementOnly)
{
    // The edited pair, another element of the same part, and the same element of another part all
    // start at 50. A write that went to the wrong element or the wrong part would show in one of
    // the last two.
    for (const auto& [part, element] : {std::pair{3, 2}, std::pair{3, 1}, std::pair{2, 2}})
        kit.write(kElementLevel, part, element, 50);
    auto* page = kit.open<ElementAmplitudeLevelPanAEG>(3, 2);
    // Forgets what the preparation sent, so that expectWrite can be met by the edit alone.
    PageKit::OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->ampElementLevel, PageKit::Edit::drag(8)));
    // The drag is given as a distance, so the resulting level is read back instead of being
    // assumed; it just has to differ from 50.
    const int after = kit.editorValue(kElementLevel, 3, 2);
    EXPECT_NE(50, after);
    EXPECT_TRUE(kit.expectWrite(kElementLevel, 3, 2, after));
    EXPECT_EQ(50, kit.instrumentValue(kElementLevel, 3, 1));
    EXPECT_EQ(50, kit.instrumentValue(kElementLevel, 2, 2));

    // The other direction: a level sent by the instrument reaches both the dial and its field,
    // which share one address.
    ASSERT_TRUE(kit.fromInstrument(kElementLevel, 3, 2, 99));
    EXPECT_EQ(99, page->ampElementLevel->value());
    EXPECT_EQ(99, page->textAmpElementLevel->value());
}

TEST_F(ElementAmplitudeOnlineTest, ABreakPointTakesANoteNameAndAnOffsetANumber)
{
    auto* page = kit.open<ElementAmplitudeScale>(3, 2);
    // The stored number for C#3 is looked up through the display text, so the test does not depend
    // on how keys are numbered.
    const int cSharp3 = valueShownAs(page->textAmpBreakPoint2, kBreakPoint2, QStringLiteral("C#3"));
    ASSERT_GE(cSharp3, 0);
    // The break points hold their order against their neighbours: give them room around C#3.
    kit.write(QStringLiteral("FCkVoiceElementParam8/kLevelScalingBreakPoint1"), 3, 2, 0);
    kit.write(QStringLiteral("FCkVoiceElementParam8/kLevelScalingBreakPoint3"), 3, 2, 127);
    kit.write(QStringLiteral("FCkVoiceElementParam8/kLevelScalingBreakPoint4"), 3, 2, 127);
    // Starts five above the target, so that typing C#3 is a real change and has to be sent.
    kit.write(kBreakPoint2, 3, 2, cSharp3 + 5);
    PageKit::OnlineRig::instance().clearSends();

    // Small letters and a blank inside the name are accepted.
    ASSERT_TRUE(kit.edit(page->textAmpBreakPoint2, PageKit::Edit::typed(QStringLiteral("c# 3"))));
    EXPECT_TRUE(kit.expectWrite(kBreakPoint2, 3, 2, cSharp3));

    // A#8 is made of characters that the note rule of the field allows, so it is the search for a
    // key of that name that turns it down.
    ASSERT_TRUE(kit.edit(page->textAmpBreakPoint2, PageKit::Edit::typed(QStringLiteral("A#8"))));
    kit.settle();
    // The point keeps C#3 from the edit before and does not jump to the nearest key.
    EXPECT_EQ(cSharp3, kit.editorValue(kBreakPoint2, 3, 2)) << "text that names no key changes nothing";

    // The instrument shows a positive offset with its sign, so the value is looked up as "+5",
    // while the user may type a plain 5.
    const int plus5 = valueShownAs(page->textAmpbreakPointLevel2, kOffset2, QStringLiteral("+5"));
    ASSERT_GE(plus5, 0);
    ASSERT_TRUE(kit.edit(page->textAmpbreakPointLevel2, PageKit::Edit::typed(QStringLiteral("5"))));
    EXPECT_TRUE(kit.expectWrite(kOffset2, 3, 2, plus5));
}

TEST_F(ElementAmplitudeOnlineTest, RendersNormalAndDrumInVoiceAndMultiMode)
{
    // Part 5 has voice pan on, so the multi mode pictures show the pan controls as well.
    kit.write(kVoicePan, 5, 2, 1);
    for (const bool voice : {true, false})
    {
        for (const bool drum : {false, true})
        {
            // Gives the four pictures of a page names of their own, such as "drum_multi", so that
            // no render overwrites another.
            const QString variant =
                QStringLiteral("%1_%2").arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                            voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            auto* levels = kit.open<ModeShown<ElementAmplitudeLevelPanAEG>>(5, 2, drum);
            // Comes after open, which binds the page and lays it out by the rig's real mode; the
            // wanted mode is then put over that.
            levels->showAs(voice);
            const QString path = kit.render(levels, QStringLiteral("page_amplitude_") + variant);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_TRUE(QFile::exists(path));
            // Ties the picture to the layout it should show: the filter graph is hidden on a drum
            // key and present on a normal voice, in both modes.
            EXPECT_EQ(drum, levels->filterEG->isHidden());
            auto* scale = kit.open<ModeShown<ElementAmplitudeScale>>(5, 2, drum);
            scale->showAs(voice);
            const QString scalePath = kit.render(scale, QStringLiteral("page_amplitude_scale_") + variant);
            ASSERT_FALSE(scalePath.isEmpty());
            EXPECT_TRUE(QFile::exists(scalePath));
        }
    }
}

} // namespace ElementAmplitudePagesTest
