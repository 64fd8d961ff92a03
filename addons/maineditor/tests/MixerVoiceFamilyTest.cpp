// What both voice mixers do alike, run for the small and the large one: the placeholders before binding, the
// selection of the two rows and what the window hears of it, the two compare masks with the input they leave,
// the note lamp and the edit marks of the "V" button, and the voice library marker.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>

#include <cstdlib>
#include <memory>

#include "MainEditorTestSupport.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "mixer/MixerVoiceL.h"
#include "mixer/MixerVoiceS.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

namespace MixerVoiceFamilyTest
{

using MixerTestSupport::clickTarget;
using MixerTestSupport::KeyProbe;
using MixerTestSupport::near;
using MixerTestSupport::resolve;

using MainEditorTesting::setParam;
using PagesTestSupport::settle;

// The two sizes: the window's mixer, the bars of each row in the starting layout and in the other one, and a
// control of the voice row that lies under the masks.
struct SmallVoice
{
    using Mixer = MixerVoiceS;
    static Mixer* of(MainEditorIEditorExtensions& window) { return window.voiceMixerS(); }
    static CExpress* multiBar(Mixer& mixer, bool wide)
    {
        return wide ? mixer.selectMultiOP : mixer.selectMultiS;
    }
    static CExpress* voiceBar(Mixer& mixer, bool wide)
    {
        return wide ? mixer.selectVoiceOP : mixer.selectVoiceS;
    }
    static QWidget* voiceControl(Mixer& mixer) { return mixer.dialVoicePan; }
};

struct LargeVoice
{
    using Mixer = MixerVoiceL;
    static Mixer* of(MainEditorIEditorExtensions& window) { return window.voiceMixerL(); }
    static CExpress* multiBar(Mixer& mixer, bool wide)
    {
        return wide ? mixer.selectMultiL : mixer.selectMultiM;
    }
    static CExpress* voiceBar(Mixer& mixer, bool wide)
    {
        return wide ? mixer.selectVoiceL : mixer.selectVoiceM;
    }
    static QWidget* voiceControl(Mixer& mixer) { return mixer.dialEQLowGain; }
};

// Both sizes share the fixture; the size comes in through TypeParam.
template <typename Size> class MixerVoiceFamilyTest : public MixerTestSupport::MadeWindowTest<true>
{
};

using Sizes = ::testing::Types<SmallVoice, LargeVoice>;
TYPED_TEST_SUITE(MixerVoiceFamilyTest, Sizes);

TYPED_TEST(MixerVoiceFamilyTest, RefreshBeforeInitialiseShowsPlaceholdersAndRegistersTheEmptyVoiceInfo)
{
    typename TypeParam::Mixer mixer(nullptr, this->window.get());
    mixer.refresh();
    EXPECT_EQ(QStringLiteral("--"), mixer.labelCategory->text());
    EXPECT_EQ(QStringLiteral("---"), mixer.labelVoiceName->text());
    EXPECT_EQ(QStringLiteral("Voice\n  \n   : \n  ---\nCtrl+L"), mixer.voiceLibraryInfo());
    this->window->showInfoParam(mixer.labelVoiceLibrary);
    EXPECT_EQ(QStringLiteral("Voice\n  \n   : \n  ---\nCtrl+L"), this->window->infoLabel()->text());
}

TYPED_TEST(MixerVoiceFamilyTest, PressingASelectButtonSelectsItsRowInTheWindow)
{
    setParam(220, 1, 0, 0);
    ASSERT_TRUE(this->window->isVoiceMode());
    auto* mixer = TypeParam::of(*this->window);
    const bool wide = mixer->isStretched();
    this->window->selectMultiCommon(true);
    ASSERT_EQ(0, this->window->getSelectedEditArea());
    ASSERT_TRUE(mixer->commonSelectButton()->isChecked());

    mixer->voiceSelectButton()->click();
    EXPECT_EQ(1, this->window->getSelectedEditArea());
    EXPECT_TRUE(mixer->voiceSelectButton()->isChecked());
    EXPECT_FALSE(TypeParam::voiceBar(*mixer, wide)->isHidden());
    EXPECT_TRUE(TypeParam::voiceBar(*mixer, !wide)->isHidden());
    EXPECT_TRUE(TypeParam::multiBar(*mixer, wide)->isHidden());

    mixer->commonSelectButton()->click();
    EXPECT_EQ(0, this->window->getSelectedEditArea());
    EXPECT_TRUE(TypeParam::voiceBar(*mixer, wide)->isHidden() &&
                TypeParam::voiceBar(*mixer, !wide)->isHidden());
    EXPECT_FALSE(TypeParam::multiBar(*mixer, wide)->isHidden());

    // A click on the empty part of the voice row goes through the row's click zone.
    mixer->voiceSelectButton()->clickZone()->click();
    EXPECT_EQ(1, this->window->getSelectedEditArea());

    // The focus goes to the button that is on.
    mixer->setFocusSelect();
    EXPECT_EQ(mixer->voiceSelectButton(), this->window->focusWidget());
    this->window->selectMultiCommon(true);
    mixer->setFocusSelect();
    EXPECT_EQ(mixer->commonSelectButton(), this->window->focusWidget());

    // The bottom row leads the window to the audio-input mixers.
    mixer->selectADzNet->click();
    EXPECT_EQ(2, this->window->getMixerTab());
    EXPECT_TRUE(mixer->isHidden());
}

TYPED_TEST(MixerVoiceFamilyTest, TheMixingCompareLeavesTheSelectButtonsUsableAndTheVoiceCompareBlocksThem)
{
    typename TypeParam::Mixer mixer(nullptr, this->window.get());
    mixer.initialize(&MainEditorTesting::memoryApi());
    // The masks cover the whole panel, also in the narrow form.
    mixer.stretch(false);
    mixer.setVoicePart();
    CMixerPartSelect* common = mixer.commonSelectButton();
    CMixerPartSelect* voice = mixer.voiceSelectButton();
    QWidget* control = TypeParam::voiceControl(mixer);
    QLabel* mask = mixer.compareMaskLabel();
    KeyProbe commonKeys(common);
    KeyProbe voiceKeys(voice);
    KeyProbe controlKeys(control);
    KeyProbe bottomKeys(mixer.selectADzNet);

    mixer.multiCompareMode(true);
    EXPECT_FALSE(mask->isHidden());
    EXPECT_EQ(QRect(0, 0, 805, 522), mask->geometry());
    EXPECT_TRUE(near(QColor(255, 255, 255, 128), mask->pixmap().toImage().pixelColor(400, 300)));
    EXPECT_TRUE(common->inCompareMode());
    EXPECT_TRUE(voice->inCompareMode());
    // The buttons lie above the mask and take clicks and keys; everything else lies under it.
    EXPECT_EQ(common, clickTarget(mixer, common));
    EXPECT_EQ(voice, clickTarget(mixer, voice));
    EXPECT_EQ(mask, clickTarget(mixer, mixer.selectADzNet));
    EXPECT_EQ(mask, clickTarget(mixer, control));
    EXPECT_TRUE(commonKeys.reaches());
    EXPECT_TRUE(voiceKeys.reaches());
    EXPECT_FALSE(controlKeys.reaches());
    EXPECT_FALSE(bottomKeys.reaches());

    mixer.multiCompareMode(false);
    EXPECT_TRUE(mask->isHidden());
    EXPECT_FALSE(common->inCompareMode());
    EXPECT_FALSE(voice->inCompareMode());
    EXPECT_EQ(control, clickTarget(mixer, control));
    EXPECT_TRUE(controlKeys.reaches());

    mixer.voiceCompareMode(true);
    EXPECT_FALSE(mask->isHidden());
    EXPECT_EQ(QRect(0, 0, 805, 522), mask->geometry());
    EXPECT_TRUE(near(QColor(125, 170, 255, 128), mask->pixmap().toImage().pixelColor(400, 300)));
    EXPECT_FALSE(voice->inCompareMode());
    EXPECT_EQ(mask, clickTarget(mixer, common));
    EXPECT_EQ(mask, clickTarget(mixer, voice));
    EXPECT_EQ(mask, clickTarget(mixer, mixer.selectADzNet));
    EXPECT_FALSE(commonKeys.reaches());
    EXPECT_FALSE(voiceKeys.reaches());
    EXPECT_FALSE(bottomKeys.reaches());
    mixer.voiceCompareMode(false);
    EXPECT_TRUE(mask->isHidden());
    EXPECT_EQ(voice, clickTarget(mixer, voice));
    EXPECT_TRUE(voiceKeys.reaches());
}

TYPED_TEST(MixerVoiceFamilyTest, NotesLightTheVoiceButtonOnlyAfterInitialise)
{
    typename TypeParam::Mixer mixer(nullptr, this->window.get());
    CMixerPartSelect* voice = mixer.voiceSelectButton();
    mixer.updateNoteOn(true);
    mixer.updateNoteOn(false);
    EXPECT_FALSE(voice->noteState());
    EXPECT_EQ(0, voice->noteCount());
    EXPECT_FALSE(voice->noteOffTimerActive());

    mixer.initialize(&MainEditorTesting::memoryApi());
    mixer.updateNoteOn(true);
    mixer.updateNoteOn(true);
    EXPECT_TRUE(voice->noteState());
    EXPECT_EQ(2, voice->noteCount());
    EXPECT_FALSE(mixer.commonSelectButton()->noteState());
    mixer.noteStatusClear();
    EXPECT_FALSE(voice->noteState());
    EXPECT_EQ(0, voice->noteCount());
}

TYPED_TEST(MixerVoiceFamilyTest, EditMarksFollowTheWholeAndTheVoiceEditFlags)
{
    R7QIMemAPI& api = MainEditorTesting::memoryApi();
    const auto all = resolve(api, "00kEditFlag/kAll");
    const auto voiceFlag = resolve(api, "00kEditFlag/kVoice");
    setParam(all.element, all.param, 0, 0);
    setParam(voiceFlag.element, voiceFlag.param, 0, 1);
    typename TypeParam::Mixer mixer(nullptr, this->window.get());
    mixer.initialize(&api);
    EXPECT_FALSE(mixer.commonSelectButton()->editFlag());
    EXPECT_TRUE(mixer.voiceSelectButton()->editFlag());

    setParam(all.element, all.param, 0, 1);
    setParam(voiceFlag.element, voiceFlag.param, 0, 0);
    settle();
    EXPECT_TRUE(mixer.commonSelectButton()->editFlag());
    EXPECT_FALSE(mixer.voiceSelectButton()->editFlag());
    setParam(all.element, all.param, 0, 0);
}

TYPED_TEST(MixerVoiceFamilyTest, TheLibraryMarkerAndAClickOnTheVoiceDisplay)
{
    setParam(220, 1, 0, 0);
    auto* mixer = TypeParam::of(*this->window);
    mixer->voiceLibraryOpen(true);
    EXPECT_FALSE(mixer->openVoiceLibrary->isHidden());
    mixer->voiceLibraryOpen(false);
    EXPECT_TRUE(mixer->openVoiceLibrary->isHidden());

    // The click selects the voice row first, then the window opens the voice library for it.
    this->window->selectMultiCommon(true);
    emit mixer->labelVoiceLibrary->clicked();
    EXPECT_TRUE(mixer->voiceSelectButton()->isChecked());
    EXPECT_EQ(1, this->window->getSelectedEditArea());
    EXPECT_NE(nullptr, this->window->getVoiceLibrary());
}

} // namespace MixerVoiceFamilyTest
