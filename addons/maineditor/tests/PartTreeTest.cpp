// The part tree in the main window: its pages come from the element and part-common pages, bound to the
// tree's part and element; the drum layout; its saved record; the freeze during a voice change.

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "SpyWindowTest.h"
#include "maineditor/Editor.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "pages/ElementAll.h"
#include "pages/ElementAllParam.h"
#include "pages/ElementFilterScale.h"
#include "pages/ElementOscillatorPitch.h"
#include "pages/PartCommonArpeggiator.h"
#include "pages/PartCommonGeneral.h"
#include "panels/TreeAndInfo.h"
#include "panels/Trees.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Express.h"
#include "widgets/PluralButtons.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"

namespace PartTreeTest
{

using PagesTestSupport::settle;

// Fixture for the tree inside a spy window. Tests change parts through the memory API and call
// settle() before looking at the widgets, so that pending updates have run.
class PartTreeTest : public MainEditorTesting::SpyWindowTest
{
protected:
    // The base class has to run first, since the tree is fetched from the window it provides.
    void SetUp() override
    {
        MainEditorTesting::SpyWindowTest::SetUp();
        tree = window->getTreeAndInfo()->partTree();
    }
    void TearDown() override
    {
        // Writes 0 where makeDrum() wrote 1, for the parts it noted, while the API is still there;
        // the base TearDown() comes last for that reason.
        for (int part : drumParts)
            api->write(61, 2, static_cast<short>(part), 0);
        MainEditorTesting::SpyWindowTest::TearDown();
    }
    // Makes the part a drum voice and notes it for TearDown(). A part noted twice is just reset
    // twice. Tests that need the tree in its drum layout select the part after this call.
    void makeDrum(int part)
    {
        api->write(61, 2, static_cast<short>(part), 1);
        drumParts.push_back(part);
        settle();
    }
    // Writes the part's voice-change flag as the memory API does while a voice loads.
    void voiceChange(int part, int value)
    {
        // The flag's element and parameter numbers are taken from the tree's own notifier, so the
        // write goes to the address the tree listens on. The ASSERT returns from this helper only;
        // the calling test runs on after it.
        CSimpleNotifier* flag = nullptr;
        for (CSimpleNotifier* notifier : tree->findChildren<CSimpleNotifier*>())
            if (notifier->namedAddress() == QStringLiteral("FEkEditorState/kVoiceChange"))
                flag = notifier;
        ASSERT_NE(flag, nullptr);
        api->write(flag->element, flag->param, static_cast<short>(part), value);
        settle();
    }

    // Borrowed from the window, fetched anew for each test and not deleted here.
    TreePart* tree = nullptr;
    std::vector<int> drumParts;
};

TEST_F(PartTreeTest, AnElementPageIsBoundToThePartAndTheChosenElement)
{
    // The part is chosen first, then element 4, then the page, so the page opens with both already
    // set and must take them over.
    window->getTreeAndInfo()->setPart(3);
    tree->elementTab(4)->click();
    tree->button(TreePart::ButtonOscillatorPitch)->click();
    settle();
    auto* page = qobject_cast<ElementOscillatorPitch*>(tree->currentEditor());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->currentPart(), 3);
    EXPECT_EQ(page->currentElement(), 4);
    EXPECT_EQ(page->parentWidget(), window->getTreeAndInfo()->parentWidget()) << "shown in the page frame";

    // A part switch re-binds the shown page, never makes a new one.
    window->getTreeAndInfo()->setPart(9);
    // Comparing the pointers shows that the same object was kept; the element must survive the
    // part switch, so only the part number changes from 3 to 9.
    EXPECT_EQ(tree->currentEditor(), page);
    EXPECT_EQ(page->currentPart(), 9);
    EXPECT_EQ(page->currentElement(), 4);
}

TEST_F(PartTreeTest, EachButtonShowsItsPage)
{
    struct Case
    {
        TreePart::Button button;
        const char* pageClass; // null: no page in this build
    };
    const Case cases[] = {{TreePart::ButtonGeneral, "PartCommonGeneral"},
                          {TreePart::ButtonArpeggiator, "PartCommonArpeggiator"},
                          {TreePart::ButtonControlSet, "PartCommonControlSet"},
                          {TreePart::ButtonLFO, "PartCommonLFO"},
                          {TreePart::ButtonEffect, "PartCommonEffect"},
                          {TreePart::ButtonOscillatorPitch, "ElementOscillatorPitch"},
                          {TreePart::ButtonFilterTypeFEG, "ElementFilterTypeFEG"},
                          {TreePart::ButtonFilterScale, "ElementFilterScale"},
                          {TreePart::ButtonAmplitudeLevelPanAEG, "ElementAmplitudeLevelPanAEG"},
                          {TreePart::ButtonAmplitudeScale, "ElementAmplitudeScale"},
                          {TreePart::ButtonLFOEQ, "ElementLFOEQ"},
                          {TreePart::ButtonElementAll, "ElementAll"}};
    // Part 2 rather than 0, so a page that was never bound and still held a zero part number would
    // be caught.
    window->getTreeAndInfo()->setPart(2);
    for (const Case& c : cases)
    {
        tree->button(c.button)->click();
        settle();
        CEditor* page = tree->currentEditor();
        if (!c.pageClass)
        {
            EXPECT_EQ(page, nullptr) << c.button;
            continue;
        }
        ASSERT_NE(page, nullptr) << c.button;
        // The class name comes from the meta-object and is compared exactly, so a page of a
        // derived class would fail where a qobject_cast would pass.
        EXPECT_STREQ(page->metaObject()->className(), c.pageClass);
        // The cast gives null for a page that has no part binding, and the part check is then
        // skipped.
        if (auto* partPage = qobject_cast<CPartEditor*>(page))
        {
            EXPECT_EQ(partPage->currentPart(), 2) << c.pageClass;
        }
    }
}

TEST_F(PartTreeTest, ADrumVoiceHasNoAllElementsNorLFOAndShowsGeneralForTheLFO)
{
    // The LFO page is opened while the part is still normal. Once the part is a drum voice that
    // button is gone, so the tree has to leave a page that it can no longer offer.
    window->getTreeAndInfo()->setPart(5);
    tree->button(TreePart::ButtonLFO)->click();
    settle();
    EXPECT_STREQ(tree->currentEditor()->metaObject()->className(), "PartCommonLFO");

    makeDrum(5);
    window->getTreeAndInfo()->setPart(5);
    EXPECT_TRUE(tree->isDrumVoice());
    // isVisibleTo(tree) asks whether the button would show if the tree did, so the test does not
    // depend on the window being on screen.
    EXPECT_FALSE(tree->button(TreePart::ButtonLFO)->isVisibleTo(tree));
    EXPECT_FALSE(tree->button(TreePart::ButtonElementAll)->isVisibleTo(tree));
    ASSERT_NE(tree->currentEditor(), nullptr);
    EXPECT_STREQ(tree->currentEditor()->metaObject()->className(), "PartCommonGeneral");
    EXPECT_TRUE(qobject_cast<CPartEditor*>(tree->currentEditor())->isDrumVoice());
}

TEST_F(PartTreeTest, TheRecordRoundTripsAndADrumVoiceLeavesAllElements)
{
    // Seven 32-bit words make 28 bytes and leave no room for padding. The memcpy and memcmp on the
    // record below rely on that; a new field breaks this check first.
    EXPECT_EQ(sizeof(TreePart::KeepState), 28u);
    window->getTreeAndInfo()->setPart(1);
    // The sixth word is the element: the 6 here makes tab 6 checked and the filter scale page
    // report element 6.
    const std::int32_t words[7] = {1, 2, 1, 1, 0, 6, 3};
    TreePart::KeepState in;
    std::memcpy(&in, words, sizeof in);
    tree->loadState(in);
    TreePart::KeepState out;
    tree->saveState(out);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    EXPECT_TRUE(tree->elementTab(6)->isChecked());
    ASSERT_NE(qobject_cast<ElementFilterScale*>(tree->currentEditor()), nullptr);
    EXPECT_EQ(qobject_cast<CElementEditor*>(tree->currentEditor())->currentElement(), 6);

    makeDrum(1);
    window->getTreeAndInfo()->setPart(1);
    // The saved record is reused with only its group changed, so the refusal can come from nothing
    // but the drum voice. Saving again must give GroupElement, the group held before the load.
    TreePart::KeepState all = out;
    all.group = TreePart::GroupElementAll;
    tree->loadState(all);
    tree->saveState(out);
    EXPECT_EQ(out.group, TreePart::GroupElement) << "a drum voice keeps its group";
}

// The arpeggio library marks the arpeggiator page, the wave library the oscillator page and, for a normal
// voice, the all-elements row of its element; closing the wave library clears every row.
TEST_F(PartTreeTest, OpenLibrariesMarkTheirPages)
{
    window->getTreeAndInfo()->setPart(2);
    // Each page is visited once so that all three exist before tree->page() is asked for them.
    for (const TreePart::Button button :
         {TreePart::ButtonArpeggiator, TreePart::ButtonOscillatorPitch, TreePart::ButtonElementAll})
    {
        tree->button(button)->click();
        settle();
    }
    auto* arpeggiator = qobject_cast<PartCommonArpeggiator*>(tree->page(TreePart::PageArpeggiator));
    auto* oscillator = qobject_cast<ElementOscillatorPitch*>(tree->page(TreePart::PageOscillatorPitch));
    auto* all = qobject_cast<ElementAll*>(tree->page(TreePart::PageElementAll));
    ASSERT_TRUE(arpeggiator && oscillator && all);
    // Lists the elements whose row carries the wave library mark, in rising order. The expected
    // lists below must be in that order too, {2, 5} and not {5, 2}, although 5 was marked first.
    const auto rowsMarked = [all]
    {
        std::vector<int> rows;
        for (int element = 0; element < 8; ++element)
            if (!all->row(element)->openWaveLibraryElement->isHidden())
                rows.push_back(element);
        return rows;
    };
    // Nothing may be marked at the start, otherwise the checks after opening a library would prove
    // nothing.
    ASSERT_TRUE(arpeggiator->openArpLibrary->isHidden());
    ASSERT_TRUE(oscillator->openWaveLibrary->isHidden());
    ASSERT_TRUE(rowsMarked().empty());

    window->getTreeAndInfo()->arpeggioLibraryOpen(true);
    EXPECT_FALSE(arpeggiator->openArpLibrary->isHidden());
    EXPECT_TRUE(oscillator->openWaveLibrary->isHidden());
    window->getTreeAndInfo()->arpeggioLibraryOpen(false);
    EXPECT_TRUE(arpeggiator->openArpLibrary->isHidden());

    // The second argument is the element whose row is marked, counted from 0.
    window->getTreeAndInfo()->waveLibraryOpen(true, 5);
    EXPECT_FALSE(oscillator->openWaveLibrary->isHidden());
    EXPECT_TRUE(arpeggiator->openArpLibrary->isHidden());
    EXPECT_EQ(rowsMarked(), std::vector<int>{5});
    // Opening for a second element adds its row and leaves the first marked, so the marks gather
    // until the library closes.
    window->getTreeAndInfo()->waveLibraryOpen(true, 2);
    EXPECT_EQ(rowsMarked(), (std::vector<int>{2, 5}));
    // Closing names no element, hence -1; rows 2 and 5 must both clear although neither is given.
    window->getTreeAndInfo()->waveLibraryOpen(false, -1);
    EXPECT_TRUE(oscillator->openWaveLibrary->isHidden());
    EXPECT_TRUE(rowsMarked().empty());

    // A drum voice marks the oscillator page alone.
    makeDrum(2);
    window->getTreeAndInfo()->setPart(2);
    window->getTreeAndInfo()->waveLibraryOpen(true, 3);
    EXPECT_FALSE(oscillator->openWaveLibrary->isHidden());
    // Same call as for the normal voice, but row 3 of the all-elements page must stay unmarked.
    // The page pointers taken earlier are still used here, after the voice type has changed.
    EXPECT_TRUE(rowsMarked().empty());
    window->getTreeAndInfo()->waveLibraryOpen(false, -1);
    EXPECT_TRUE(oscillator->openWaveLibrary->isHidden());
}

// The flag goes to 1 and back to 0 without a change of voice type, so all that may happen is a
// freeze and its undoing.
TEST_F(PartTreeTest, AVoiceChangeFreezesTheTreeAndItsEndOnlyThaws)
{
    window->getTreeAndInfo()->setPart(0);
    tree->button(TreePart::ButtonGeneral)->click();
    settle();
    CEditor* page = tree->currentEditor();
    ASSERT_NE(page, nullptr);
    // The depth is read before the freeze because it need not be 0. The freeze must add exactly
    // one level and the thaw take exactly one away; an uneven pair would leave the page not
    // updating.
    const int depth = page->updateNestingDepth();

    voiceChange(0, 1);
    EXPECT_TRUE(tree->isFrozen());
    EXPECT_FALSE(tree->updatesEnabled());
    EXPECT_EQ(page->updateNestingDepth(), depth + 1);

    voiceChange(0, 0);
    EXPECT_FALSE(tree->isFrozen());
    EXPECT_TRUE(tree->updatesEnabled());
    EXPECT_EQ(page->updateNestingDepth(), depth);
    EXPECT_EQ(tree->currentEditor(), page) << "the same voice type keeps the page";
    EXPECT_FALSE(tree->isDrumVoice());
}

// --- the form's controls ---------------------------------------------------------------------------------

// Pixels of a picture whose alpha is not zero, against the union of rectangles; the colour of each.
void expectMask(const QPixmap& picture, const std::vector<QRect>& rects, const QColor& colour)
{
    // The picture is converted once, then each pixel is tested. Only the part of a rectangle that
    // lies inside the picture is checked, so callers compare the mask's size separately.
    const QImage image = picture.toImage();
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const bool inside =
                std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.contains(x, y); });
            const QColor c = image.pixelColor(x, y);
            // A mismatch either way counts: paint outside the rectangles or a transparent pixel
            // inside them.
            if (inside != (c.alpha() > 0))
            {
                // Only the first three misplaced pixels are reported, so a mask that is off as a
                // whole does not flood the log; the rest are counted.
                if (wrong < 3)
                {
                    ADD_FAILURE() << x << "," << y << " alpha " << c.alpha();
                }
                ++wrong;
            }
            else if (inside &&
                     (std::abs(c.red() - colour.red()) > 1 || std::abs(c.green() - colour.green()) > 1 ||
                      std::abs(c.blue() - colour.blue()) > 1 || std::abs(c.alpha() - colour.alpha()) > 1))
                ++wrong;
        }
    // Colour mismatches add to the count without a message of their own, so they show up only in
    // this total. One step per channel is allowed, since storing half-transparent colours can
    // round them.
    EXPECT_EQ(wrong, 0);
}

TEST_F(PartTreeTest, TheCompareMasksCoverExactlyTheElementSwitchPictures)
{
    // The mask must start hidden, so that its later appearance is due to compareMode().
    window->getTreeAndInfo()->setPart(0);
    EXPECT_TRUE(tree->normalCompareMask()->isHidden());
    // Voice compare: blue, half transparent, over the eight switch pictures (27 pixels apart from (3, 3),
    // each 9 high; the strip is wider than the 15-pixel column, so 12 pixels of it show).
    window->showCompare(1, true);
    // showCompare() tells the window which compare is on, 1 for voice and 0 for mixing;
    // compareMode() makes the tree show it. The mask's colour depends on the first, so it has to
    // be called before the second.
    tree->compareMode(true);
    const QLabel* mask = tree->normalCompareMask();
    ASSERT_FALSE(mask->isHidden());
    // The height holds all eight pictures: the last starts at 3 + 27 * 7 = 192 and is 9 high, so
    // it ends at 201 of 204.
    EXPECT_EQ(mask->geometry(), QRect(7, 165, 15, 204));
    std::vector<QRect> switches;
    for (int n = 0; n < 8; ++n)
        switches.push_back(QRect(3, 3 + 27 * n, 12, 9));
    expectMask(mask->pixmap(), switches, QColor(125, 170, 255, 128));
    // The switch draws its pictures at the same places.
    const QList<QRect> drawn = tree->form().elementSwitchNormal->buttonRects();
    ASSERT_EQ(drawn.size(), 8);
    // The switch's own rectangles run past the column. Cut to its 15 pixels, a picture starting at
    // x 3 keeps 15 - 3 = 12, the width used for the mask.
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(drawn[n].intersected(QRect(0, 0, 15, 204)), switches[static_cast<size_t>(n)]) << n;
    EXPECT_TRUE(tree->drumCompareMask()->isHidden());
    // Leaving compare must hide the mask again before the window's compare state is put back, so
    // the drum half below starts from neither mask shown.
    tree->compareMode(false);
    EXPECT_TRUE(mask->isHidden());
    window->showCompare(1, false);

    // Mixing compare on a drum voice: white over the one switch of the selected key.
    makeDrum(0);
    window->getTreeAndInfo()->setPart(0);
    window->showCompare(0, true);
    tree->compareMode(true);
    const QLabel* drumMask = tree->drumCompareMask();
    ASSERT_FALSE(drumMask->isHidden());
    EXPECT_TRUE(tree->normalCompareMask()->isHidden());
    // One picture only, so the mask is 15 high: 3 pixels above, 9 of picture and 3 below, at the
    // same place as the normal mask.
    EXPECT_EQ(drumMask->geometry(), QRect(7, 165, 15, 15));
    expectMask(drumMask->pixmap(), {QRect(3, 3, 12, 9)}, QColor(255, 255, 255, 128));
    tree->compareMode(false);
    window->showCompare(0, false);
}

TEST_F(PartTreeTest, ValuesOutOfRangeInTheRecordAreSkipped)
{
    window->getTreeAndInfo()->setPart(2);
    // A valid record gives a known starting point: element 3 and the amplitude scale page.
    // Anything the bad records get through would show as a difference from it.
    tree->loadState({TreePart::GroupElement, 1, 2, 0, 1, 3, 2});
    TreePart::KeepState before;
    tree->saveState(before);
    CEditor* page = tree->currentEditor();
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->metaObject()->className(), "ElementAmplitudeScale");

    // In the first record the 8 in the element place is the first number past the eight tabs, 0 to
    // 7. The second holds only negatives. The last uses the ends of the 32-bit range, where
    // arithmetic done before the range check could overflow.
    const TreePart::KeepState bad[] = {
        {4, 5, 4, 2, 2, 8, 5},
        {-1, -1, -1, -1, -1, -1, -1},
        {3, 6, 9, 3, 3, 100, 99},
        {0x7FFFFFFF, INT32_MIN, 0x7FFFFFFF, INT32_MIN, 0x7FFFFFFF, INT32_MIN, 0x7FFFFFFF}};
    for (const TreePart::KeepState& record : bad)
    {
        tree->loadState(record);
        TreePart::KeepState after;
        tree->saveState(after);
        // The whole record is compared, so no single field may have been clamped or reset in
        // passing; a bad value leaves what was there.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << record.group;
        EXPECT_EQ(tree->currentEditor(), page);
        EXPECT_TRUE(tree->elementTab(3)->isChecked());
    }
}

TEST_F(PartTreeTest, TheLinkLineJoinsTheTabToTheChosenButton)
{
    window->getTreeAndInfo()->setPart(0);
    const QColor red(255, 102, 102);
    // The overlay's picture is fetched anew on each call, because the tree may have replaced it
    // after a click.
    auto pixel = [&](int x, int y)
    { return tree->linkOverlay()->backgroundPixmap().toImage().pixelColor(x, y); };
    // The expected ends are written out as numbers and not computed from the widgets, so a shifted
    // layout is noticed.
    struct Case
    {
        TreePart::Button button;
        int tab; // element tab, -1 the part common tab
        QPoint from;
        QPoint to;
    };
    // Tabs end at x 51, buttons start at x 64; the part common tab is at y 44, element tab n at 166 + 27 n.
    const Case cases[] = {
        {TreePart::ButtonGeneral, -1, {51, 50}, {63, 50}},
        {TreePart::ButtonArpeggiator, -1, {51, 50}, {63, 67}},
        {TreePart::ButtonEffect, -1, {51, 50}, {63, 118}},
        {TreePart::ButtonOscillatorPitch, 0, {51, 172}, {63, 172}},
        {TreePart::ButtonFilterScale, 2, {51, 226}, {63, 189}},
        {TreePart::ButtonLFOEQ, 7, {51, 361}, {63, 325}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        // The tab comes before the page button, as the line starts at the tab. For element 2 the
        // tab is at 166 + 27 * 2 = 220 and the line leaves it 6 lower, at 226. Part-common cases
        // click no element tab.
        if (c.tab >= 0)
            tree->elementTab(c.tab)->click();
        tree->button(c.button)->click();
        settle();
        EXPECT_EQ(tree->linkStart(), c.from);
        EXPECT_EQ(tree->linkEnd(), c.to);
        EXPECT_EQ(tree->linkOverlay()->backgroundPixmap().size(), QSize(203, 419));
        // At equal heights there is just one straight stretch. The pixel right above it must be
        // clear, so the line does not spread upwards.
        if (c.from.y() == c.to.y())
        {
            EXPECT_EQ(pixel(57, c.from.y()), red);
            EXPECT_EQ(pixel(57, c.from.y() - 1).alpha(), 0);
            continue;
        }
        // Three segments: across to x 57, along x 57, across to the button.
        EXPECT_EQ(pixel(54, c.from.y()), red);
        // Beyond the bend the first height must be empty, otherwise the line would run straight on
        // to the buttons.
        EXPECT_EQ(pixel(60, c.from.y()).alpha(), 0);
        // A point halfway down the vertical stretch; for the last case that is (361 + 325) / 2 =
        // 343.
        EXPECT_EQ(pixel(57, (c.from.y() + c.to.y()) / 2), red);
        EXPECT_EQ(pixel(60, c.to.y()), red);
        EXPECT_EQ(pixel(54, c.to.y()).alpha(), 0);
    }
    tree->button(TreePart::ButtonElementAll)->click();
    settle();
    // A default QPoint is (0, 0), which stands here for no line. The pixel check after it makes
    // sure the line of the previous case was wiped and not just forgotten.
    EXPECT_EQ(tree->linkStart(), QPoint());
    EXPECT_EQ(tree->linkEnd(), QPoint());
    EXPECT_EQ(pixel(57, 172).alpha(), 0) << "all elements draw no line";
}

TEST_F(PartTreeTest, TheButtonsSwapTheirPicturesWithTheirGroup)
{
    window->getTreeAndInfo()->setPart(0);
    // The count is taken before any swap, and only its growth is tested at the end, so pictures
    // missed earlier do not fail this test.
    const int missing = NS_Widgets::missingSkinCount();
    const Ui::TreePart& f = tree->form();
    tree->button(TreePart::ButtonFilterScale)->click();
    settle();
    // Opening an element page turns on the pictures of the whole element group, even the tab and
    // the LFO/EQ button that are not chosen, while the part-common ones go off.
    EXPECT_EQ(tree->imageName(f.selectElement1), QStringLiteral("frul_nsw_inf_tab_on_1.png"));
    EXPECT_EQ(tree->imageName(f.selectElementLFOEQ), QStringLiteral("frul_txt_inf_lfo_eq_on.png"));
    EXPECT_EQ(tree->imageName(f.selectElementFilterScale), QStringLiteral("frul_txt_inf_scale_on.png"));
    EXPECT_EQ(tree->imageName(f.selectPartCommonGeneral), QStringLiteral("frul_txt_inf_general_off.png"));
    // The combined picture belongs to the checked button only: the filter scale button has one,
    // the amplitude scale button of the same group has none.
    EXPECT_FALSE(f.selectElementFilterScale->combinedImage().isNull());
    EXPECT_TRUE(f.selectElementAmplitudeScale->combinedImage().isNull()) << "under an unchecked button: none";

    tree->button(TreePart::ButtonControlSet)->click();
    settle();
    // Moving to a part-common page reverses the groups, so the element tab that was on must now be
    // off.
    EXPECT_EQ(tree->imageName(f.selectElement1), QStringLiteral("frul_nsw_inf_tab_off_1.png"));
    EXPECT_EQ(tree->imageName(f.labelPartCommonRcvControlSet),
              QStringLiteral("frul_txt_inf_rcv_ctrlset_on.png"));
    // The control-set label shows the lower (checked) half of its strip.
    const QPixmap strip(QStringLiteral(":/img/center/frul_txt_inf_rcv_ctrlset_on.png"));
    // The strip holds two 17-pixel halves, unchecked above checked, so the copy starts at y 17.
    EXPECT_EQ(f.labelPartCommonRcvControlSet->backgroundPixmap().toImage(),
              strip.copy(0, 17, 139, 17).toImage());

    // A drum key's single filter page draws the checked half of its strip while the filter button is checked.
    makeDrum(0);
    window->getTreeAndInfo()->setPart(0);
    tree->button(TreePart::ButtonFilterTypeFEG)->click();
    settle();
    const QPixmap feg(QStringLiteral(":/img/center/frul_txt_inf_type_feg_on.png"));
    // Only the filter label carries a picture here. The amplitude label must be empty, because its
    // button is not the checked one.
    EXPECT_EQ(f.treeDrumKeyFilterSelect->backgroundPixmap().toImage(), feg.copy(0, 17, 131, 17).toImage());
    EXPECT_TRUE(f.treeDrumKeyAmplitudeSelect->backgroundPixmap().isNull());
    EXPECT_EQ(NS_Widgets::missingSkinCount(), missing) << "every picture the tree swaps to exists";
}

TEST_F(PartTreeTest, ArrowKeysWalkBetweenTheColumns)
{
    window->getTreeAndInfo()->setPart(0);
    window->show();
    const Ui::TreePart& f = tree->form();
    // With the arpeggiator checked, Right from the part-common column must land on that button and
    // not simply on the first of the column.
    tree->button(TreePart::ButtonArpeggiator)->click();
    settle();
    // eventFilter() is public in QObject, so the filter can be called through the base pointer
    // even if a derived class narrows its access. The key is handed straight to it, without a trip
    // through the event loop.
    QObject* filter = tree;
    struct Case
    {
        QWidget* on;
        int key;
        QWidget* focus;
        int copyScope;
    };
    // The rows run in order on the same tree and each leaves its focus and copy scope behind, so a
    // row put in between can change what the next starts from.
    const Case cases[] = {
        {f.selectNormalPartCommon, Qt::Key_Right, f.selectPartCommonArpeggiator, 1},
        {f.selectPartCommonArpeggiator, Qt::Key_Left, f.selectNormalPartCommon, 0},
        {f.selectElementOscillatorPitch, Qt::Key_Left, f.selectElement1, 2},
        {f.selectElement1, Qt::Key_Right, f.selectElementOscillatorPitch, 3},
        {f.selectElement1, Qt::Key_Left, f.selectNormalElement, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.on->objectName().toStdString());
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // True means that the filter used the key up, so the button does not handle the arrow a
        // second time.
        EXPECT_TRUE(filter->eventFilter(c.on, &press));
        EXPECT_EQ(tree->window()->focusWidget(), c.focus);
        EXPECT_EQ(tree->copyScope(), c.copyScope);
    }
    // No page button checked: the key passes on, yet the copy scope becomes the page's.
    f.selectPartCommonArpeggiator->setAutoExclusive(false);
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusiveness is
    // off for this step and put back at the end.
    f.selectPartCommonArpeggiator->setChecked(false);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(filter->eventFilter(f.selectNormalPartCommon, &right));
    EXPECT_EQ(tree->copyScope(), 1);
    f.selectPartCommonArpeggiator->setAutoExclusive(true);
    window->hide();
}

TEST_F(PartTreeTest, TheDrumKeyLabelAndTheElementPagesFollowTheSelectedKey)
{
    makeDrum(4);
    window->getTreeAndInfo()->setPart(4);
    // The page is opened before the key changes, so the test covers a page already shown that has
    // to follow.
    tree->button(TreePart::ButtonOscillatorPitch)->click();
    settle();
    auto* page = qobject_cast<CElementEditor*>(tree->currentEditor());
    ASSERT_NE(page, nullptr);
    // Looked up among the tree's notifiers, so that the write below uses the address that the tree
    // itself listens on.
    CSimpleNotifier* key = nullptr;
    for (CSimpleNotifier* notifier : tree->findChildren<CSimpleNotifier*>())
        if (notifier->namedAddress() == QStringLiteral("00kEditorState/kSelectElement"))
            key = notifier;
    ASSERT_NE(key, nullptr);
    // The key selection is written with part 0 although the tree shows part 4: it is not kept per
    // part. Key 12 also lies past the eight elements of a normal voice, so the page must take it
    // without that limit.
    api->write(key->element, key->param, 0, 12);
    settle();
    EXPECT_EQ(page->currentPart(), 4);
    EXPECT_EQ(page->currentElement(), 12);
    const QString label = tree->form().labelDrumKey->text();
    EXPECT_FALSE(label.isEmpty());
    EXPECT_FALSE(label.contains(QLatin1Char(' '))) << label.toStdString();
    // At the captions' size: the device font's 7 pixels cannot be read.
    EXPECT_EQ(tree->form().labelDrumKey->font().pixelSize(), 8);
    // The selected key goes back to 0, as TearDown() resets only the drum parts.
    api->write(key->element, key->param, 0, 0);
    settle();
}

TEST_F(PartTreeTest, ThePageShowsTheEditFlagsOfThePartAndTheMode)
{
    window->getTreeAndInfo()->setPart(2);
    tree->button(TreePart::ButtonGeneral)->click();
    settle();
    CEditor* page = tree->currentEditor();
    ASSERT_NE(page, nullptr);
    // Returns the first notifier of the tree with that address, or null, which is why both results
    // are asserted before they are used.
    auto flag = [&](const char* address) -> CSimpleNotifier*
    {
        for (CSimpleNotifier* notifier : tree->findChildren<CSimpleNotifier*>())
            if (notifier->namedAddress() == QLatin1String(address))
                return notifier;
        return nullptr;
    };
    CSimpleNotifier* voice = flag("FEkEditFlag/kVoice");
    CSimpleNotifier* multi = flag("FEkEditFlag/kMulti");
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(multi, nullptr);
    // The voice flag of part 2 shows; the same flag of another part does not.
    api->write(voice->element, voice->param, 5, 1);
    settle();
    EXPECT_TRUE(page->voiceEditFlag()->isHidden());
    api->write(voice->element, voice->param, 2, 1);
    settle();
    EXPECT_FALSE(page->voiceEditFlag()->isHidden());
    // Both parts are cleared, including part 5 whose flag never showed, so no edit flag stays
    // behind.
    api->write(voice->element, voice->param, 2, 0);
    api->write(voice->element, voice->param, 5, 0);
    settle();
    EXPECT_TRUE(page->voiceEditFlag()->isHidden());
    // The multi flag shows in multi mode only.
    api->write(multi->element, multi->param, 0, 1);
    settle();
    // Written as a comparison with the window's mode, so the check holds in either: hidden in
    // voice mode, shown in multi mode.
    EXPECT_EQ(page->multiEditFlag()->isHidden(), window->isVoiceMode());
    api->write(multi->element, multi->param, 0, 0);
    settle();
    EXPECT_TRUE(page->multiEditFlag()->isHidden());
}

// --- the multi-common tree ---------------------------------------------------------------------------------

TEST_F(PartTreeTest, MultiCommonInMultiModeASavedGlobalPage0ShowsControllerAssign)
{
    TreeAndInfo* centre = window->getTreeAndInfo();
    TreeMultiCommon* multi = centre->multiCommonTree();
    // The mode is set before the first save, since the default record checked below is the one for
    // multi mode.
    centre->voiceMode(false);
    TreeMultiCommon::KeepState fresh;
    multi->saveState(fresh);
    EXPECT_EQ(fresh.group, 2);
    EXPECT_EQ(fresh.globalSettingsEditor, 3);
    EXPECT_EQ(fresh.multiCommonEditor, 3);
    EXPECT_EQ(fresh.effectSelect, 2);

    centre->setMultiCommon();
    // The record asks for group 0 and global page 0, a page whose button is hidden in multi mode.
    // The tree goes to page 1 instead, and saving gives 1 and not the 0 that was loaded.
    multi->loadState({0, 0, 3, 2});
    TreeMultiCommon::KeepState out;
    multi->saveState(out);
    EXPECT_EQ(out.globalSettingsEditor, 1);
    ASSERT_NE(multi->currentEditor(), nullptr);
    EXPECT_STREQ(multi->currentEditor()->metaObject()->className(), "MultiCommonControllerAssign");
    EXPECT_TRUE(multi->button(TreeMultiCommon::ButtonGlobalMasterFXEQ)->isHidden());

    multi->button(TreeMultiCommon::ButtonMultiName)->click();
    settle();
    ASSERT_NE(multi->currentEditor(), nullptr);
    EXPECT_STREQ(multi->currentEditor()->metaObject()->className(), "MultiCommonMultiName");
    // A click moves the saved state as well: the group goes from 0 to 1 and the multi-common page
    // becomes 2.
    multi->saveState(out);
    EXPECT_EQ(out.group, 1);
    EXPECT_EQ(out.multiCommonEditor, 2);
}

TEST_F(PartTreeTest, EachMultiCommonButtonShowsItsPage)
{
    TreeAndInfo* centre = window->getTreeAndInfo();
    TreeMultiCommon* multi = centre->multiCommonTree();
    centre->setMultiCommon();
    const std::pair<TreeMultiCommon::Button, const char*> cases[] = {
        {TreeMultiCommon::ButtonControllerAssign, "MultiCommonControllerAssign"},
        {TreeMultiCommon::ButtonMicroTuning, "MultiCommonMicroTuning"},
        {TreeMultiCommon::ButtonMultiEffect, "MultiCommonEffect"},
        {TreeMultiCommon::ButtonMultiMasterFXEQ, "MultiCommonMasterFXEQ"},
        {TreeMultiCommon::ButtonMultiName, "MultiCommonMultiName"}};
    // The class names are compared exactly, as for the part tree, and a null page stops the test
    // before it is used.
    for (const auto& [button, pageClass] : cases)
    {
        multi->button(button)->click();
        settle();
        ASSERT_NE(multi->currentEditor(), nullptr) << button;
        EXPECT_STREQ(multi->currentEditor()->metaObject()->className(), pageClass);
    }
}

TEST_F(PartTreeTest, MultiCommonInVoiceModeOffersTheGlobalGroupOnly)
{
    TreeAndInfo* centre = window->getTreeAndInfo();
    TreeMultiCommon* multi = centre->multiCommonTree();
    centre->setMultiCommon();
    // The mode changes after the tree is shown, so the tree must rearrange itself in place and
    // leave a group that voice mode does not offer.
    centre->voiceMode(true);
    EXPECT_FALSE(multi->button(TreeMultiCommon::ButtonGlobalMasterFXEQ)->isHidden());
    for (auto b : {TreeMultiCommon::ButtonMultiEffect, TreeMultiCommon::ButtonMultiMasterFXEQ,
                   TreeMultiCommon::ButtonMultiName})
        EXPECT_FALSE(multi->button(b)->isVisibleTo(multi)) << b;
    TreeMultiCommon::KeepState out;
    multi->saveState(out);
    // Group 0 is the global one, so the record must not still hold a multi-only group whose
    // buttons were just hidden.
    EXPECT_EQ(out.group, 0);
    // Back to multi mode, the state the other multi-common checks work in.
    centre->voiceMode(false);
}

} // namespace PartTreeTest
