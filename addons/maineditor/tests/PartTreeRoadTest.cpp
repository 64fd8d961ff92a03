// The part tree in the main window on the simulated instrument: after tree and part switches an edit on the
// page the tree shows reaches the part now chosen (and only it), and a value the instrument sends shows on
// that page; renders of the centre panel with each tree, normal and drum voice, voice and multi mode.

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "PageHarness.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "pages/ElementFilterTypeFEG.h"
#include "pages/PartCommonGeneral.h"
#include "panels/TreeAndInfo.h"
#include "panels/Trees.h"
#include "widgets/PopupDial.h"

namespace PartTreeRoadTest
{

// A press and release in the middle of a tree button, as the user clicks it.
void press(QWidget* button)
{
    // The rectangle is local to the button, so its centre serves as the event position as it is;
    // the global position is the same point mapped to the screen. sendEvent() delivers before it
    // returns, so the click's direct effects are in place when press() ends.
    const QPoint at = button->rect().center();
    QMouseEvent down(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(button, &down);
    // On a release the set of buttons still held no longer holds the one let go, hence
    // Qt::NoButton here against Qt::LeftButton on the press.
    QMouseEvent up(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(button, &up);
}

// The first dial of the page bound to an element parameter.
CPopupDial* elementDial(QWidget* page)
{
    // The search goes through nested children too. isVisibleTo(page) ignores whether the page
    // itself is on screen, so a dial hidden by the page's layout is passed over even when the
    // window is not shown. With no match the result is null, which the caller must check.
    for (CPopupDial* dial : page->findChildren<CPopupDial*>())
        if (dial->property("namedAddress").toString().startsWith(QLatin1String("FCkVoiceElementParam")) &&
            dial->isVisibleTo(page))
            return dial;
    return nullptr;
}

class PartTreeRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves centre and tree null; GoogleTest then skips the test body
        // but still runs TearDown().
        ASSERT_TRUE(PageKit::OnlineRig::available());
        centre = kit.window()->getTreeAndInfo();
        tree = centre->partTree();
    }
    void TearDown() override
    {
        if (!PageKit::OnlineRig::available())
            return;
        // Parts 0 and 5 are the ones the render test may turn into drum voices; they go back to
        // normal, and the window back to multi mode, even when that test stops early.
        for (int part : {0, 5})
            kit.setDrumVoice(nullptr, part, false);
        kit.setVoiceMode(false);
    }
    PageKit::PageHarness kit;
    TreeAndInfo* centre = nullptr;
    TreePart* tree = nullptr;
};

TEST_F(PartTreeRoad, AfterTreeAndPartSwitchesAnElementEditReachesTheNewPart)
{
    // Part 3 is set up with element 2 and the filter page, so the later switch to part 6 has an
    // earlier part, element and page to be compared with.
    kit.window()->selectMultiPart(3, true);
    kit.settle();
    press(tree->elementTab(2));
    press(tree->button(TreePart::ButtonFilterTypeFEG));
    kit.settle();
    auto* page = qobject_cast<ElementFilterTypeFEG*>(tree->currentEditor());
    ASSERT_NE(page, nullptr);

    // Away to the multi-common tree and the audio-input tree, then to part 6.
    kit.window()->selectMultiCommon(true);
    kit.settle();
    kit.window()->selectADzNet(0, true);
    kit.settle();
    kit.window()->selectMultiPart(6, true);
    kit.settle();
    ASSERT_EQ(tree->currentEditor(), page) << "the same page comes back";
    EXPECT_EQ(page->currentPart(), 6);
    EXPECT_EQ(page->currentElement(), 2);

    CPopupDial* dial = elementDial(page);
    ASSERT_NE(dial, nullptr);
    const QString address = dial->property("namedAddress").toString();
    // Both parts start at 10: a change in part 6 can then be told from the drag alone, and an edit
    // that went to part 3 would show there. The recorded sends are cleared after this seeding and
    // before the drag.
    kit.write(address, 6, 2, 10);
    kit.write(address, 3, 2, 10);
    PageKit::OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(dial, PageKit::Edit::drag(6)));
    // The test does not predict where a drag of 6 ends. It reads the new value, requires that it
    // left 10, and expects that same value to have been written to the instrument.
    const int after = kit.editorValue(address, 6, 2);
    EXPECT_NE(after, 10);
    EXPECT_TRUE(kit.expectWrite(address, 6, 2, after));
    EXPECT_EQ(kit.editorValue(address, 3, 2), 10) << "the part left keeps its value";
    EXPECT_EQ(kit.instrumentValue(address, 3, 2), 10);

    // A value from the instrument shows on the page.
    ASSERT_TRUE(kit.fromInstrument(address, 6, 2, 20));
    EXPECT_EQ(dial->value(), 20);
}

TEST_F(PartTreeRoad, APartCommonEditAfterAPartSwitchReachesThatPart)
{
    kit.window()->selectMultiPart(1, true);
    kit.settle();
    press(tree->button(TreePart::ButtonGeneral));
    kit.settle();
    auto* page = qobject_cast<PartCommonGeneral*>(tree->currentEditor());
    ASSERT_NE(page, nullptr);
    // Going to another page and back before the part switch checks that the page returned to is
    // still the same object and still follows the part.
    press(tree->button(TreePart::ButtonLFO));
    press(tree->button(TreePart::ButtonGeneral));
    kit.window()->selectMultiPart(9, true);
    kit.settle();
    ASSERT_EQ(tree->currentEditor(), page);
    EXPECT_EQ(page->currentPart(), 9);

    // This parameter belongs to the part, so the element argument is 0 in the calls below; only
    // the part number tells 9 from 1.
    const QString cutoff = QStringLiteral("FEkMultiPartParam8/kFilterCutoffFrequency");
    kit.write(cutoff, 9, 0, 40);
    kit.write(cutoff, 1, 0, 40);
    PageKit::OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->filterCutoff, PageKit::Edit::drag(8)));
    const int after = kit.editorValue(cutoff, 9, 0);
    EXPECT_NE(after, 40);
    EXPECT_TRUE(kit.expectWrite(cutoff, 9, 0, after));
    EXPECT_EQ(kit.editorValue(cutoff, 1, 0), 40);

    ASSERT_TRUE(kit.fromInstrument(cutoff, 9, 0, 77));
    EXPECT_EQ(page->filterCutoff->value(), 77);
}

TEST_F(PartTreeRoad, RendersOfTheCentrePanelWithEachTree)
{
    struct Case
    {
        const char* name;
        bool voiceMode;
        int tree; // 0 multi common, 1 part, 2 audio input
        bool drum;
    };
    // The audio-input tree is rendered in multi mode only, and the drum flag matters only where
    // the part tree is chosen.
    const Case cases[] = {
        {"multi_multicommon", false, 0, false}, {"multi_part_normal", false, 1, false},
        {"multi_part_drum", false, 1, true},    {"multi_audioinput", false, 2, false},
        {"voice_multicommon", true, 0, false},  {"voice_part_normal", true, 1, false},
        {"voice_part_drum", true, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        kit.setVoiceMode(c.voiceMode);
        // Voice mode works on part 0, multi mode on part 5; a new part number here has to be added
        // to the reset in TearDown() as well.
        const int part = c.voiceMode ? 0 : 5;
        kit.setDrumVoice(nullptr, part, c.drum);
        kit.settle();
        // The voice type is set and settled before the tree is chosen, so the tree is selected
        // with the part already normal or drum.
        if (c.tree == 0)
            kit.window()->selectMultiCommon(true);
        else if (c.tree == 1 && c.voiceMode)
            kit.window()->selectVoicePart(true);
        else if (c.tree == 1)
            kit.window()->selectMultiPart(part, true);
        else
            kit.window()->selectADzNet(0, true);
        kit.settle();
        if (c.tree == 1)
        {
            EXPECT_EQ(tree->isDrumVoice(), c.drum);
            // A drum voice is entered through the element button, a normal one through an element
            // tab; both then open the same filter page button.
            press(c.drum ? tree->button(TreePart::ButtonElement) : tree->elementTab(3));
            press(tree->button(TreePart::ButtonFilterTypeFEG));
            kit.settle();
        }
        centre->infoButton->setChecked(true);
        kit.settle();
        EXPECT_FALSE(centre->info->isHidden()) << "the info area is shown";
        const QString path = kit.render(centre, QStringLiteral("centre_panel_") + QLatin1String(c.name));
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(QFile::exists(path));
    }
}

} // namespace PartTreeRoadTest
