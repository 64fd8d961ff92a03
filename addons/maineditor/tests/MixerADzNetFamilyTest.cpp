// What both audio-input mixers do alike, run for the small and the large one: the backgrounds and highlights
// that the layouts and the selection switch, the select buttons with what the window hears of them, the
// voice-mode backgrounds, the mixing-compare mask with the input it blocks, and the strip's context menu.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>

#include <ostream>

#include "MainEditorTestSupport.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerADzNetL.h"
#include "mixer/MixerADzNetS.h"
#include "mixer/MixerPartSelect.h"
#include "widgets/Express.h"
#include "widgets/Fader.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace MixerADzNetFamilyTest
{

using MixerTestSupport::clickTarget;
using MixerTestSupport::KeyProbe;
using MixerTestSupport::near;
using MixerTestSupport::PaintCounter;
using MixerTestSupport::showsImage;

using MainEditorTesting::param;
using PagesTestSupport::settle;

// The two sizes: the window's mixer, the layout a new mixer starts in, the background and highlights of each
// layout, a control of the common row under the mask, and the skin images voice mode swaps in.
struct SmallInput
{
    using Mixer = MixerADzNetS;
    // Both layouts are picked by one wide flag, so this constant also serves as an index:
    // kBackground[kStartsWide] is the picture a new small mixer shows, entry 0, the narrow one.
    static constexpr bool kStartsWide = false;
    static Mixer* of(MainEditorIEditorExtensions& window) { return window.adMixerS(); }
    static CExpress* background(Mixer& mixer, bool wide)
    {
        return wide ? mixer.backgroundOP : mixer.backgroundS;
    }
    static CExpress* select(Mixer& mixer, bool wide) { return wide ? mixer.selectOP : mixer.selectS; }
    static CExpress* stripSelect(Mixer& mixer, bool wide)
    {
        return wide ? mixer.strip()->selectOP : mixer.strip()->selectS;
    }
    static QWidget* commonControl(Mixer& mixer) { return mixer.sliderLevel; }
    // Indexed by the wide flag, narrow first. A bool converts to 0 or 1, so swapping the two
    // entries would make the voice-mode test compare each background with the other layout's
    // picture.
    static constexpr const char* kBackground[2] = {":/img/mixer/frul_bak_adznet_mix_s.png",
                                                   ":/img/mixer/frul_bak_adznet_mix_op.png"};
    static constexpr const char* kVoiceBackground[2] = {":/img/mixer/frul_bak_voi_adznet_mix_s.png",
                                                        ":/img/mixer/frul_bak_voi_adznet_mix_op.png"};
    // The strip's wide highlight in voice mode: the small strip keeps its own.
    static constexpr const char* kVoiceStripSelectWide = ":/img/mixer/frul_bar_adznet_on_op.png";
};

// Has the same member names as SmallInput because the typed tests reach everything through
// TypeParam. A member that a test uses has to exist in both structs, or the test does not compile
// for one of the sizes.
struct LargeInput
{
    using Mixer = MixerADzNetL;
    static constexpr bool kStartsWide = true;
    static Mixer* of(MainEditorIEditorExtensions& window) { return window.adMixerL(); }
    static CExpress* background(Mixer& mixer, bool wide)
    {
        return wide ? mixer.backgroundL : mixer.backgroundM;
    }
    static CExpress* select(Mixer& mixer, bool wide) { return wide ? mixer.selectL : mixer.selectM; }
    static CExpress* stripSelect(Mixer& mixer, bool wide)
    {
        return wide ? mixer.strip()->selectL : mixer.strip()->selectM;
    }
    static QWidget* commonControl(Mixer& mixer) { return mixer.chorusType; }
    static constexpr const char* kBackground[2] = {":/img/mixer/frul_bak_adznet_mix_m.png",
                                                   ":/img/mixer/frul_bak_adznet_mix_l.png"};
    static constexpr const char* kVoiceBackground[2] = {":/img/mixer/frul_bak_voi_adznet_mix_m.png",
                                                        ":/img/mixer/frul_bak_voi_adznet_mix_l.png"};
    static constexpr const char* kVoiceStripSelectWide = ":/img/mixer/frul_bar_voi_par_ad_on_l.png";
};

// The backgrounds and highlights that layouts and selection switch, shown (true) or hidden.
struct Looks
{
    // Filled by position in looksOf, onlyBackground and the step table, so the order is part of
    // the contract: background, common highlight, strip highlight, with wide before narrow in each
    // pair.
    bool backgroundWide, backgroundNarrow, selectWide, selectNarrow, stripSelectWide, stripSelectNarrow;
    bool operator==(const Looks&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Looks.
// Without it a failed comparison would print raw bytes instead of the six flags.
void PrintTo(const Looks& looks, std::ostream* out)
{
    *out << "background wide " << looks.backgroundWide << ", narrow " << looks.backgroundNarrow
         << "; select wide " << looks.selectWide << ", narrow " << looks.selectNarrow
         << "; strip select wide " << looks.stripSelectWide << ", narrow " << looks.stripSelectNarrow;
}

// Asks isHidden and not isVisible: a child of a mixer that was never shown is not visible, yet it
// counts as hidden only when it was hidden itself. Some tests here never show their mixer.
template <typename Size> Looks looksOf(typename Size::Mixer& mixer)
{
    return {!Size::background(mixer, true)->isHidden(),  !Size::background(mixer, false)->isHidden(),
            !Size::select(mixer, true)->isHidden(),      !Size::select(mixer, false)->isHidden(),
            !Size::stripSelect(mixer, true)->isHidden(), !Size::stripSelect(mixer, false)->isHidden()};
}

// The looks with only the background of one layout shown.
constexpr Looks onlyBackground(bool wide)
{
    // For wide = false this gives {false, true, false, false, false, false}: the narrow background
    // and no highlight in either row.
    return {wide, !wide, false, false, false, false};
}

// Adds nothing to its base and exists to carry the Size parameter. Inside a typed test the fixture
// is a dependent base class, which is why the tests have to write this->window.
template <typename Size> class MixerADzNetFamilyTest : public MixerTestSupport::MadeWindowTest<false>
{
};

using Sizes = ::testing::Types<SmallInput, LargeInput>;
// Runs each of the five tests below once per entry of Sizes, ten runs in all.
TYPED_TEST_SUITE(MixerADzNetFamilyTest, Sizes);

TYPED_TEST(MixerADzNetFamilyTest,
           LayoutSwitchesAndSelectionShowTheHighlightOfTheLayoutAndOnlyIndexZeroSelects)
{
    using Mixer = typename TypeParam::Mixer;
    const bool start = TypeParam::kStartsWide;
    // A mixer of the test's own beside the one the window holds. It is a local, so it is gone
    // before the fixture lets go of the window it points to.
    Mixer mixer(nullptr, this->window.get());
    mixer.show();
    settle();
    PaintCounter counter(&mixer);
    // Cleared after the first show has settled, so that from here on a count above 0 can come only
    // from the stretch call below.
    counter.paints = 0;

    // The current layout again: nothing, not even a repaint.
    mixer.stretch(start);
    // Qt delivers queued repaints from the event loop. Without letting it run, the count would be
    // 0 even if the call had asked for a repaint.
    settle();
    EXPECT_EQ(0, counter.paints);
    EXPECT_EQ(onlyBackground(start), looksOf<TypeParam>(mixer));

    // Each step in the terms of the layout the mixer starts in (s) and the other one (o).
    enum Act
    {
        Common,
        Part0,
        Part1,
        Part16,
        PartMinus1,
        StartLayout,
        OtherLayout
    };
    // For the large mixer s is true and o is false, so {o, s, o, s, false, false} reads as narrow
    // background and narrow common highlight. For the small one the same row means the wide pair.
    // One table thus serves both sizes.
    const bool s = start;
    const bool o = !start;
    // The steps run in order on one mixer, and each starts from the state the previous one left.
    // The three ignored parts therefore expect the looks of the step before them, and moving a row
    // changes what the following rows have to expect.
    const struct
    {
        const char* step;
        Act act;
        Looks looks;
    } steps[] = {
        {"other layout, nothing selected", OtherLayout, onlyBackground(o)},
        {"common in the other layout", Common, {o, s, o, s, false, false}},
        {"common to the starting layout", StartLayout, {s, o, s, o, false, false}},
        {"part 1 ignored", Part1, {s, o, s, o, false, false}},
        {"part 16 ignored", Part16, {s, o, s, o, false, false}},
        {"part -1 ignored", PartMinus1, {s, o, s, o, false, false}},
        {"audio-input part", Part0, {s, o, false, false, s, o}},
        {"audio-input part to the other layout", OtherLayout, {o, s, false, false, o, s}},
        {"common again", Common, {o, s, o, s, false, false}},
        {"audio-input part again", Part0, {o, s, false, false, o, s}},
    };
    for (const auto& step : steps)
    {
        switch (step.act)
        {
        case Common:
            mixer.setMultiCommon();
            break;
        case Part0:
            mixer.setPart(0);
            break;
        case Part1:
            mixer.setPart(1);
            break;
        case Part16:
            mixer.setPart(16);
            break;
        case PartMinus1:
            mixer.setPart(-1);
            break;
        case StartLayout:
            mixer.stretch(s);
            break;
        case OtherLayout:
            mixer.stretch(o);
            break;
        }
        EXPECT_EQ(step.looks, looksOf<TypeParam>(mixer)) << step.step;
        // The expected button state is derived from the looks: s and o are opposites, so a row
        // with {.., s, o, ..} for the common highlight gives true for either size, and {.., false,
        // false, ..} gives false.
        EXPECT_EQ(step.looks.selectWide || step.looks.selectNarrow, mixer.commonSelectButton()->isChecked())
            << step.step;
        EXPECT_EQ(step.looks.stripSelectWide || step.looks.stripSelectNarrow,
                  mixer.adSelectButton()->isChecked())
            << step.step;
        // The strip has to follow the mixer's layout. The check is tied to this act because o is
        // the layout just asked for.
        if (step.act == OtherLayout)
        {
            EXPECT_EQ(o, mixer.strip()->isStretched()) << step.step;
        }
    }
    // The last step chose part 0, so the strip itself has to report the selection too, not just
    // its highlight and its button.
    EXPECT_TRUE(mixer.strip()->isSelected());
}

TYPED_TEST(MixerADzNetFamilyTest, PressingASelectButtonSelectsItsRowInTheWindowAndNoButtonCallsNothing)
{
    using Mixer = typename TypeParam::Mixer;
    Mixer mixer(nullptr, this->window.get());
    auto* window = this->window.get();
    // The values are read before the call and compared after it, so the test does not depend on
    // what the window starts with.
    const int area = window->getSelectedEditArea();
    const int partBar = param(220, 7);
    const int adBar = param(220, 8);
    // Called directly and not through a click on either button: the selected area, both parameters
    // and the looks have to stay as they were.
    mixer.partSelect();
    EXPECT_EQ(area, window->getSelectedEditArea());
    EXPECT_EQ(partBar, param(220, 7));
    EXPECT_EQ(adBar, param(220, 8));
    EXPECT_EQ(onlyBackground(TypeParam::kStartsWide), looksOf<TypeParam>(mixer));

    // Puts the window into a known state first. Starting from area 0, the 2 expected after the
    // click can only come from the click, which is why the check on 0 is an ASSERT.
    window->selectADzNetTab();
    window->selectMultiCommon(true);
    ASSERT_EQ(0, window->getSelectedEditArea());
    mixer.adSelectButton()->click();
    EXPECT_EQ(2, window->getSelectedEditArea());
    EXPECT_EQ(0, window->getSelectedADPart());
    EXPECT_TRUE(mixer.strip()->isSelected());
    mixer.commonSelectButton()->click();
    EXPECT_EQ(0, window->getSelectedEditArea());
    EXPECT_FALSE(mixer.strip()->isSelected());
    EXPECT_FALSE(TypeParam::select(mixer, TypeParam::kStartsWide)->isHidden());
    // The focus goes to the button that is on.
    mixer.setFocusSelect();
    // focusWidget names the child that last asked for the focus, so this works although the mixer
    // is never shown and holds no keyboard focus.
    EXPECT_EQ(mixer.commonSelectButton(), mixer.focusWidget());

    // A click on the empty part of the strip goes through the strip's click zone.
    mixer.adSelectButton()->clickZone()->click();
    EXPECT_EQ(2, window->getSelectedEditArea());
    mixer.setFocusSelect();
    EXPECT_EQ(mixer.adSelectButton(), mixer.focusWidget());

    // The window's own audio-input mixer leads back to the part mixers from its bottom row.
    Mixer* own = TypeParam::of(*window);
    ASSERT_NE(nullptr, own);
    own->selectPart->click();
    EXPECT_EQ(1, window->getMixerTab());
}

TYPED_TEST(MixerADzNetFamilyTest, VoiceModeSwapsBothBackgroundsSoALaterLayoutSwitchShowsTheVoiceVariant)
{
    using Mixer = typename TypeParam::Mixer;
    const bool start = TypeParam::kStartsWide;
    Mixer mixer(nullptr, this->window.get());
    // Set before the layout changes, while one of the two backgrounds is still hidden. The large
    // mixer shows entry 1 of kVoiceBackground now and entry 0 after the stretch, which fails if
    // only the visible background had been swapped.
    mixer.voiceMode(true);
    EXPECT_TRUE(mixer.isVoiceMode());
    EXPECT_TRUE(showsImage(TypeParam::background(mixer, start), TypeParam::kVoiceBackground[start]));
    mixer.stretch(!start);
    EXPECT_FALSE(TypeParam::background(mixer, !start)->isHidden());
    EXPECT_TRUE(showsImage(TypeParam::background(mixer, !start), TypeParam::kVoiceBackground[!start]));
    // The image is compared whether or not the highlight is showing: on the large mixer the strip
    // is narrow by now, and its wide highlight must still carry the voice picture.
    EXPECT_TRUE(showsImage(TypeParam::stripSelect(mixer, true), TypeParam::kVoiceStripSelectWide));

    mixer.voiceMode(false);
    EXPECT_FALSE(mixer.isVoiceMode());
    // Both backgrounds are checked, the hidden one included, since a leftover voice picture would
    // only come to light at the next layout switch.
    for (const bool wide : {false, true})
        EXPECT_TRUE(showsImage(TypeParam::background(mixer, wide), TypeParam::kBackground[wide])) << wide;
}

TYPED_TEST(MixerADzNetFamilyTest, TheMixingCompareMasksAllButTheBottomRowAndExemptsNoButton)
{
    using Mixer = typename TypeParam::Mixer;
    Mixer mixer(nullptr, this->window.get());
    mixer.initialize(&MainEditorTesting::memoryApi());
    mixer.setPart(0);
    CMixerPartSelect* common = mixer.commonSelectButton();
    CMixerPartSelect* adznet = mixer.adSelectButton();
    QWidget* dial = mixer.strip()->dialPan;
    QLabel* mask = mixer.compareMaskLabel();
    // The same four probes are asked with the mask on and again with it off, so a different answer
    // comes from the mode and not from the probe.
    KeyProbe adKeys(adznet);
    KeyProbe dialKeys(dial);
    KeyProbe commonKeys(TypeParam::commonControl(mixer));
    KeyProbe bottomKeys(mixer.selectPart);

    mixer.multiCompareMode(true);
    EXPECT_FALSE(mask->isHidden());
    // The mask stops where the bottom row begins. In the large mixer, 522 high, selectPart lies at
    // y 507 and is 15 high, and 507 + 15 = 522.
    EXPECT_EQ(QRect(0, 0, 805, 507), mask->geometry());
    // White at alpha 128 of 255 is about half transparent, so the controls stay readable below.
    // The comparison is approximate because pixmaps may round colours with alpha.
    EXPECT_TRUE(near(QColor(255, 255, 255, 128), mask->pixmap().toImage().pixelColor(400, 300)));
    EXPECT_TRUE(common->inCompareMode());
    EXPECT_TRUE(adznet->inCompareMode());
    // The buttons are drawn above the mask and take clicks; their keys are blocked with the rest.
    EXPECT_EQ(common, clickTarget(mixer, common));
    EXPECT_EQ(adznet, clickTarget(mixer, adznet));
    EXPECT_EQ(mask, clickTarget(mixer, dial));
    EXPECT_EQ(mixer.selectPart, clickTarget(mixer, mixer.selectPart));
    EXPECT_FALSE(adKeys.reaches());
    EXPECT_FALSE(dialKeys.reaches());
    EXPECT_FALSE(commonKeys.reaches());
    EXPECT_TRUE(bottomKeys.reaches());

    // Leaving the mode has to undo all of it: the mask, the buttons' compare state, and the
    // blocking of both clicks and keys.
    mixer.multiCompareMode(false);
    EXPECT_TRUE(mask->isHidden());
    EXPECT_FALSE(common->inCompareMode());
    EXPECT_FALSE(adznet->inCompareMode());
    EXPECT_EQ(dial, clickTarget(mixer, dial));
    EXPECT_TRUE(adKeys.reaches());
    EXPECT_TRUE(dialKeys.reaches());
    EXPECT_TRUE(commonKeys.reaches());
}

TYPED_TEST(MixerADzNetFamilyTest, ARightClickOnTheStripSelectsTheAudioInputPartOnlyOnItsTab)
{
    auto* window = this->window.get();
    // The window's own mixer is needed because the outcome depends on the tab the window is
    // showing.
    auto* mixer = TypeParam::of(*window);
    ASSERT_NE(nullptr, mixer);
    int menus = 0;
    // Stands in for the code that opens the menu, so the test only counts the menus and does not
    // wait for someone to close one.
    CEventFilter::setMenuRunner([&menus](QMenu*, const QPoint&) { ++menus; });

    // On the part tab the strip's menu selects nothing.
    window->selectMultiCommon(true);
    // sendEvent handles the event before it returns, so the event can live on the stack and the
    // result can be read without settling.
    QContextMenuEvent onPartTab(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(mixer->strip()->sliderLevel, &onPartTab);
    EXPECT_EQ(0, window->getSelectedEditArea());

    // Same starting area as above with only the tab changed, so the difference in outcome is down
    // to the tab.
    window->selectADzNetTab();
    window->selectMultiCommon(true);
    ASSERT_EQ(0, window->getSelectedEditArea());
    QContextMenuEvent onStrip(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(mixer->strip()->dialPan, &onStrip);
    EXPECT_EQ(2, window->getSelectedEditArea());
    EXPECT_TRUE(mixer->adSelectButton()->isChecked());

    // In the common row the menu selects the common area.
    QContextMenuEvent onCommon(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(mixer->sliderLevel, &onCommon);
    EXPECT_EQ(0, window->getSelectedEditArea());
    EXPECT_TRUE(mixer->commonSelectButton()->isChecked());
    // One menu for each of the three events. The first counts too: on the part tab the menu still
    // opens, and just the selection is left out.
    EXPECT_EQ(3, menus);
    // The runner is set on the class and refers to the local counter, so it must be taken out
    // before the counter goes.
    CEventFilter::setMenuRunner(nullptr);
}

} // namespace MixerADzNetFamilyTest
