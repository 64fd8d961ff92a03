// The part common general and LFO pages bound on the simulated instrument: addresses and fonts, the edit road
// of a knob and a crossed limit field, the user wave templates written to the bound part (one undo step
// each), values from the instrument, and renders of both pages, normal and drum, voice and multi.

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

#include "PageHarness.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "pages/PartCommonGeneral.h"
#include "pages/PartCommonLFO.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/CommonLFO.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralSliders.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonPagesOnlineTest
{

// The value is an index, not a number of steps. In the tests below 1 stands for 3 steps, 2 for 4,
// 3 for 6, 5 for 12 and 6 for 16.
const QString kTotalStep = QStringLiteral("FEkVoiceCommonParam8/kUserWaveTotalStep");
const QString kSlope = QStringLiteral("FEkVoiceCommonParam8/kUserWaveSlope");

// Steps count from 1 to 16 in the address, while the vectors below count from 0, so step 1 is
// entry 0.
QString stepAddress(int step)
{
    return QStringLiteral("FEkVoiceCommonParam8/kUserWaveStepValue%1").arg(step);
}

// A page shown as in the given mode without the instrument changing its mode (a mode change of the rig
// outlives the test).
template <class Page> class ModeShown : public Page
{
public:
    using Page::Page;
    // Call it after the page is bound and before it is rendered. The mode is set first because
    // widgetShowHide is what applies it to the widgets.
    void showAs(bool voice)
    {
        // The base is a template parameter, so its members are found only through this->.
        this->voiceMode = voice;
        this->widgetShowHide();
    }
};

// Shared setup for the tests that need the simulated instrument. GoogleTest builds a new fixture,
// and so a new kit, for each test, but values written to the rig can carry over; each test
// therefore writes the values it depends on first.
class PartCommonOnline : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so a missing rig shows as a failed
    // test and not as a skipped one.
    void SetUp() override { ASSERT_TRUE(PageKit::OnlineRig::available()); }
    // The rig lives across tests: part 5's voice type, which the renders switch, is switched back.
    void TearDown() override
    {
        // TearDown runs even when SetUp has failed, so the rig is checked again before it is used.
        if (PageKit::OnlineRig::available())
            kit.setDrumVoice(nullptr, 5, false);
    }
    // Reads the sixteen steps as the editor's model holds them; instrumentSteps reads the same
    // addresses on the instrument's side. Comparing both shows that a write has not stopped
    // halfway.
    std::vector<int> steps(int part)
    {
        std::vector<int> out;
        for (int s = 1; s <= 16; ++s)
            out.push_back(kit.editorValue(stepAddress(s), part, 0));
        return out;
    }
    std::vector<int> instrumentSteps(int part)
    {
        std::vector<int> out;
        for (int s = 1; s <= 16; ++s)
            out.push_back(kit.instrumentValue(stepAddress(s), part, 0));
        return out;
    }
    // Gives all sixteen steps one known value, so that a step left alone or a write to another
    // part shows up.
    void fill(int part, int value)
    {
        for (int s = 1; s <= 16; ++s)
            kit.write(stepAddress(s), part, 0, value);
    }
    PageKit::PageHarness kit;
};

// Both helpers return the offenders by name, so an empty list is the pass and a failure says which
// address or font is at fault.
TEST_F(PartCommonOnline, EveryAddressOfBothPagesResolvesAndEveryFontIsInstalled)
{
    auto* general = kit.open<PartCommonGeneral>(3, 0);
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), general));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(general));
    auto* lfo = kit.open<PartCommonLFO>(3, 0);
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), lfo));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(lfo));
}

// Parts 3 and 2 start from the same 40. Only the bound part may move; part 2 must keep 40 both in
// the editor and on the instrument.
TEST_F(PartCommonOnline, ACutoffTurnOnPart3ReachesTheInstrumentForThatPartOnly)
{
    const QString cutoff = QStringLiteral("FEkMultiPartParam8/kFilterCutoffFrequency");
    kit.write(cutoff, 3, 0, 40);
    kit.write(cutoff, 2, 0, 40);
    auto* page = kit.open<PartCommonGeneral>(3, 0);
    // Cleared after the two preparing writes and the opening of the page, so that the record
    // starts with the edit itself.
    PageKit::OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->filterCutoff, PageKit::Edit::drag(8)));
    // The value a drag of 8 ends on is not fixed here. The test only asks that it moved and that
    // the instrument received the same number.
    const int after = kit.editorValue(cutoff, 3, 0);
    EXPECT_NE(40, after);
    EXPECT_TRUE(kit.expectWrite(cutoff, 3, 0, after));
    EXPECT_EQ(40, kit.editorValue(cutoff, 2, 0));
    EXPECT_EQ(40, kit.instrumentValue(cutoff, 2, 0));
}

TEST_F(PartCommonOnline, AMidQTurnWritesTheBoundPartsEqAndLightsBand1)
{
    const QString q = QStringLiteral("FEkMultiPartEqParam8/kEqMidResonance");
    kit.write(q, 3, 0, 10);
    kit.write(q, 2, 0, 10);
    auto* page = kit.open<PartCommonGeneral>(3, 0);
    ASSERT_TRUE(kit.edit(page->dialMidQ, PageKit::Edit::drag(6)));
    EXPECT_NE(10, kit.editorValue(q, 3, 0));
    EXPECT_EQ(10, kit.editorValue(q, 2, 0));
    // The dial and the text share one address, so a turn of the dial must also bring the text to
    // the new value.
    EXPECT_EQ(page->dialMidQ->value(), page->textMidQ->value());
}

// The field named textVelocityLimitHigh holds the address of the low limit. Typing 20 must
// therefore give the limits 20 and 127, with the high one unchanged.
TEST_F(PartCommonOnline, TheLeftVelocityTextEditsTheLowLimit)
{
    const QString low = QStringLiteral("FEkMultiPartParam8/kVelocityLimitLow");
    const QString high = QStringLiteral("FEkMultiPartParam8/kVelocityLimitHigh");
    kit.write(low, 3, 0, 1);
    kit.write(high, 3, 0, 127);
    auto* page = kit.open<PartCommonGeneral>(3, 0);
    ASSERT_TRUE(kit.edit(page->textVelocityLimitHigh, PageKit::Edit::typed(QStringLiteral("20"))));
    EXPECT_TRUE(kit.expectWrite(low, 3, 0, 20));
    EXPECT_EQ(127, kit.editorValue(high, 3, 0));
}

// The output is written to the model and not picked in the popup, so the page must react to a
// change from elsewhere. Value 0 shows the dry level, 2 hides it with the chorus send, and 4
// brings the dry level back.
TEST_F(PartCommonOnline, AnOutputSelectChangedInTheModelShowsOrHidesTheDryLevel)
{
    const QString output = QStringLiteral("FEkMultiPartParam8/kOutputSelect");
    kit.write(output, 3, 0, 0);
    auto* page = kit.open<PartCommonGeneral>(3, 0);
    // isHidden reads the widget's own flag, so the check does not depend on the page being on the
    // screen.
    ASSERT_FALSE(page->dryLevel->isHidden());
    kit.write(output, 3, 0, 2);
    EXPECT_EQ(2, page->outputSelect->value());
    EXPECT_TRUE(page->dryLevel->isHidden());
    EXPECT_TRUE(page->choSend->isHidden());
    kit.write(output, 3, 0, 4);
    EXPECT_FALSE(page->dryLevel->isHidden());
    EXPECT_FALSE(page->revSend->isHidden());
}

// A rising saw spreads 0 to 127 over the steps in use: with 3 steps the middle is 127 / 2 = 63.5,
// rounded to 64. The 13 steps beyond the count hold the last value. Part 3 is filled too, to show
// that only the bound part is written.
TEST_F(PartCommonOnline, SawUpWithThreeStepsWrites0_64_127ThenHolds127OnTheBoundPart)
{
    kit.write(kTotalStep, 4, 0, 1); // 3 steps
    fill(4, 10);
    fill(3, 10);
    auto* page = kit.open<PartCommonLFO>(4, 0);
    // The template depends on the step count, so the page must have taken it over before the
    // click.
    ASSERT_EQ(1, page->lfoTotalStep->value());
    page->templateSawup->click();
    kit.settle();
    const std::vector<int> expected = {0,   64,  127, 127, 127, 127, 127, 127,
                                       127, 127, 127, 127, 127, 127, 127, 127};
    EXPECT_EQ(expected, steps(4));
    EXPECT_EQ(std::vector<int>(16, 10), steps(3));
    EXPECT_TRUE(kit.expectWrite(stepAddress(16), 4, 0, 127));
    EXPECT_EQ(expected, instrumentSteps(4));
    // The fields show the values written, as offsets from the centre.
    EXPECT_EQ(64, page->textUserLFO2->value());
    EXPECT_EQ(QStringLiteral("-64"), page->textUserLFO1->displayText());
    EXPECT_EQ(QStringLiteral("+0"), page->textUserLFO2->displayText());
    EXPECT_EQ(QStringLiteral("+63"), page->textUserLFO16->displayText());
}

TEST_F(PartCommonOnline, TheTemplatesWriteTheirRows)
{
    // The button is a pointer to member, so a row can name it without a page; it is joined to the
    // open page at the click.
    struct Row
    {
        COnOffButton* PartCommonLFO::*button;
        int stepIndex;
        std::vector<int> values;
    };
    auto* page = kit.open<PartCommonLFO>(4, 0);
    // The centre is 64, so "all 0" means sixteen times 64, "all -64" means 0 and "all 63" means
    // 127.
    std::vector<int> all64(16, 64), all0(16, 0), all127(16, 127), even, odd;
    for (int s = 0; s < 16; ++s)
    {
        // s counts from 0, so templateEvenstep puts 127 on steps 1, 3, 5 and so on, and
        // templateOddstep puts it on steps 2, 4, 6.
        even.push_back(s % 2 == 0 ? 127 : 0);
        odd.push_back(s % 2 == 0 ? 0 : 127);
    }
    // With n steps in use, step i counted from 0 of a rising saw is 127 * i / (n - 1), rounded.
    // Index 3 means 6 steps: 25.4, 50.8, 76.2 and 101.6 become 25, 51, 76 and 102. The falling saw
    // runs the other way and holds 0 after its last step, as the row with 12 steps shows.
    const Row rows[] = {
        {&PartCommonLFO::templateAll0, 6, all64},
        {&PartCommonLFO::templateAllMinus64, 6, all0},
        {&PartCommonLFO::templateAll63, 6, all127},
        {&PartCommonLFO::templateEvenstep, 6, even},
        {&PartCommonLFO::templateOddstep, 6, odd},
        {&PartCommonLFO::templateSawdown, 1, {127, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {&PartCommonLFO::templateSawup,
         3,
         {0, 25, 51, 76, 102, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127}},
        {&PartCommonLFO::templateSawdown, 5, {127, 115, 104, 92, 81, 69, 58, 46, 35, 23, 12, 0, 0, 0, 0, 0}},
        {&PartCommonLFO::templateSawup,
         6,
         {0, 8, 17, 25, 34, 42, 51, 59, 68, 76, 85, 93, 102, 110, 119, 127}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << (page->*row.button)->objectName().toStdString() << " " << row.stepIndex);
        kit.write(kTotalStep, 4, 0, row.stepIndex);
        // No expected row contains 100, so a step that the template missed cannot pass unnoticed.
        // It also wipes the result of the row before.
        fill(4, 100);
        ASSERT_EQ(row.stepIndex, page->lfoTotalStep->value());
        (page->*row.button)->click();
        kit.settle();
        EXPECT_EQ(row.values, steps(4));
    }
}

// The values are random, so the test checks their range, that they differ from the fill of 33, and
// that one undo restores all sixteen steps on both sides.
TEST_F(PartCommonOnline, RandomIsOneUndoStepThatUndoRevertsWhole)
{
    kit.write(kTotalStep, 4, 0, 6);
    fill(4, 33);
    auto* page = kit.open<PartCommonLFO>(4, 0);
    // Empties the undo buffers after the preparing writes, so the depth read later counts only
    // what the click added.
    kit.api()->MAPI_flushUndoBuffers();
    page->templateRandom->click();
    kit.settle();
    const std::vector<int> drawn = steps(4);
    ASSERT_NE(std::vector<int>(16, 33), drawn);
    for (int v : drawn)
    {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 127);
    }
    // The template also draws a slope from 0 to 3, and the popup must show the one that was
    // written.
    const int slope = kit.editorValue(kSlope, 4, 0);
    EXPECT_GE(slope, 0);
    EXPECT_LE(slope, 3);
    EXPECT_EQ(slope, page->lfoSlope->value());
    // The slope, when it changed, is an edit of its own; the step values are one more.
    EXPECT_GE(kit.api()->undoDepth(true), 1);
    EXPECT_LE(kit.api()->undoDepth(true), 2);
    // Kept because the depth may be 1 or 2; the undo must lower it by exactly one in either case.
    const int depth = kit.api()->undoDepth(true);
    (void)kit.api()->MAPI_performUndoRedo(true); // undo
    kit.settle();
    // The values were written after the slope: the last step undone holds all sixteen.
    EXPECT_EQ(std::vector<int>(16, 33), steps(4));
    EXPECT_EQ(depth - 1, kit.api()->undoDepth(true));
    EXPECT_EQ(std::vector<int>(16, 33), instrumentSteps(4));
}

// Starts from 16 steps with all the fields in view, then lets the instrument send index 2, which
// is 4 steps. Field 4 must stay and field 5 must go.
TEST_F(PartCommonOnline, AStepCountFromTheInstrumentReachesTheFieldsTheBankAndTheGraph)
{
    kit.write(kTotalStep, 4, 0, 6);
    auto* page = kit.open<PartCommonLFO>(4, 0);
    ASSERT_FALSE(page->textUserLFO16->isHidden());
    ASSERT_TRUE(kit.fromInstrument(kTotalStep, 4, 0, 2));
    EXPECT_EQ(4, page->lfoGraph->userStepCount());
    EXPECT_FALSE(page->textUserLFO4->isHidden());
    EXPECT_TRUE(page->textUserLFO5->isHidden());
}

// Both parts hold the same index, so the value does not change when the page moves from part 4 to
// part 6. A page that passed the count on only when it changed would leave the graph and the
// sliders behind.
TEST_F(PartCommonOnline, SwitchingToAPartWithTheSameStepCountStillHandsTheCountOn)
{
    kit.write(kTotalStep, 4, 0, 5);
    kit.write(kTotalStep, 6, 0, 5);
    auto* page = kit.open<PartCommonLFO>(4, 0);
    // Sets both widgets to 0 by hand. They can only come back to 12 if the new binding hands the
    // count on again.
    page->lfoGraph->userStep(0);
    page->userLfo->sliderStepChange(0);
    kit.bind(page, 6);
    EXPECT_EQ(12, page->lfoGraph->userStepCount());
    EXPECT_EQ(12, page->userLfo->sliderCount());
}

TEST_F(PartCommonOnline, TheTemplateButtonsAndTheScaleNameCarryInfoTextsUntilThePageGoes)
{
    MainEditorInfoArea* info = kit.window()->getInfoArea();
    ASSERT_NE(nullptr, info);
    // Created directly and not through the kit, because the test deletes the page itself to see
    // the texts go with it.
    auto* lfo = new PartCommonLFO(kit.window());
    const std::pair<COnOffButton*, const char*> rows[] = {
        {lfo->templateAll0, "User LFO Template\n  all 0"},
        {lfo->templateAllMinus64, "User LFO Template\n  all -64"},
        {lfo->templateAll63, "User LFO Template\n  all 63"},
        {lfo->templateSawup, "User LFO Template\n  saw Up"},
        {lfo->templateSawdown, "User LFO Template\n  saw down"},
        {lfo->templateEvenstep, "User LFO Template\n  even step"},
        {lfo->templateOddstep, "User LFO Template\n  odd step"},
        {lfo->templateRandom, "User LFO Template\n  random"}};
    for (const auto& [button, text] : rows)
        EXPECT_EQ(QString::fromLatin1(text), info->infoMessageFor(button))
            << button->objectName().toStdString();
    // The base pointers are taken while the buttons still exist. After the delete they serve only
    // as keys for the lookup and must not be dereferenced.
    std::vector<TMemProxy*> proxies;
    for (const auto& row : rows)
        proxies.push_back(row.first);
    delete lfo;
    for (TMemProxy* proxy : proxies)
        EXPECT_EQ(QString(), info->infoMessageFor(proxy));

    const QString scale = QStringLiteral("FEkVoiceCommonParam8/kMicroTuningScale");
    const PageKit::Resolved at = PageKit::resolve(kit.api(), scale, 3, 0);
    // The scale is counted from the parameter's lowest value, which is asked for and not assumed
    // to be 0. Four above it is the scale that the info text below must name.
    kit.write(scale, 3, 0, kit.api()->MAPI_getIndParamMin(at.element, at.param, at.channel, nullptr) + 4);
    auto* general = kit.open<PartCommonGeneral>(3, 0);
    EXPECT_EQ(QStringLiteral("Micro Tuning Name\n  Kirnberger"),
              info->infoMessageFor(general->labelMicroTuningName));
}

// Goes through all four pairs of voice type and mode on part 5. Besides rendering, it checks which
// widgets go: the part mode for drum voices, the receive channel in voice mode.
TEST_F(PartCommonOnline, RendersOfBothPagesNormalAndDrumInVoiceAndMultiMode)
{
    for (const bool voice : {true, false})
    {
        for (const bool drum : {false, true})
        {
            // Voice type first, then mode, as in "normal_voice" or "drum_multi", so the four
            // renders of a page get different names.
            const QString variant =
                QStringLiteral("%1_%2").arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                            voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            auto* general = kit.open<ModeShown<PartCommonGeneral>>(5, 0, drum);
            // The mode is set on the page only, and before the render, so that the picture shows
            // it.
            general->showAs(voice);
            const QString generalPath = kit.render(general, QStringLiteral("page_general_") + variant);
            ASSERT_FALSE(generalPath.isEmpty());
            EXPECT_TRUE(QFile::exists(generalPath));
            EXPECT_EQ(drum, general->partMode->isHidden());
            EXPECT_EQ(voice, general->rcvChannel->isHidden());

            auto* lfo = kit.open<ModeShown<PartCommonLFO>>(5, 0, drum);
            lfo->showAs(voice);
            const QString lfoPath = kit.render(lfo, QStringLiteral("page_lfo_") + variant);
            ASSERT_FALSE(lfoPath.isEmpty());
            EXPECT_TRUE(QFile::exists(lfoPath));
            // All the page's other widgets hang under this frame, so for a drum voice none of them
            // is shown.
            EXPECT_EQ(drum, lfo->partCommonLFODrum->isHidden());
        }
    }
}

} // namespace PartCommonPagesOnlineTest
