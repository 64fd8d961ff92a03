// The centre panel alone and in the main window: its saved record, tree switching (what a repeated selection
// does not do), the info switch and its preference, copy and paste with no part tree shown.

#include <QHash>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "panels/TreeAndInfo.h"
#include "panels/Trees.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Captions.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

namespace CentrePanelTest
{

using PagesTestSupport::settle;

// The preferences, counting how often all of them are written to the user settings.
class CountingPrefs : public PagesTestSupport::FakePrefs
{
public:
    // Only counts: the settings object is left untouched, so a test run changes nothing in the
    // user's settings.
    int setDefaultPreferences(QSettings&) override
    {
        ++writes;
        return 0;
    }
    int writes = 0;
};

// Offers the centre panel in two surroundings: makePanel() builds it alone, without a main window,
// and makeWindow() builds the whole window and returns the panel inside it. Tests that look at the
// copy area need the window, since the window holds it. Both builders give back a borrowed pointer
// that is valid until TearDown.
class CentrePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new PagesTestSupport::SpyMemAPI();
        // No dialog may open, since nobody is there to answer it and the run would stall.
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        // Set before a panel is built, because the panel takes its info choice from the
        // preferences while it initializes.
        api->prefs = &prefs;
    }
    void TearDown() override
    {
        // The widgets go first, while the memory API they were initialized with still exists. The
        // API is then released, pending events are worked off, and the application server is given
        // back last.
        panel.reset();
        window.reset();
        api->Release();
        settle();
        server->release();
    }
    TreeAndInfo* makePanel()
    {
        panel = std::make_unique<TreeAndInfo>(nullptr, nullptr);
        panel->initialize(api);
        // Delivers what initialization left in the event queue, so that a test starts from a panel
        // at rest.
        settle();
        return panel.get();
    }
    TreeAndInfo* makeWindow()
    {
        window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
        window->EX_postInitialize(api);
        settle();
        return window->getTreeAndInfo();
    }

    CAppServer* server = nullptr;
    // Created with new but given up with Release(), never deleted directly, so it is kept as a
    // plain pointer.
    PagesTestSupport::SpyMemAPI* api = nullptr;
    CountingPrefs prefs;
    MainEditorTesting::RecordingServices services;
    std::unique_ptr<MainEditorIEditorExtensions> window;
    std::unique_ptr<TreeAndInfo> panel;
};

// --- the saved record
// ---------------------------------------------------------------------------------------

TEST_F(CentrePanelTest, TheRecordIs52BytesWithTheTreesAtTheirOffsets)
{
    // One word for the selected tree, then 16, 28 and 4 bytes for the trees: 4 + 16 + 28 + 4 = 52.
    // That makes thirteen 32-bit words, and the tests below copy the record as such: word 0 is the
    // selection, 1 to 4 the multi common tree, 5 to 11 the part tree and 12 the last tree.
    EXPECT_EQ(sizeof(TreeAndInfo::KeepState), 52u);
    EXPECT_EQ(offsetof(TreeAndInfo::KeepState, selectedTree), 0u);
    EXPECT_EQ(offsetof(TreeAndInfo::KeepState, multiCommon), 4u);
    EXPECT_EQ(offsetof(TreeAndInfo::KeepState, part), 20u);
    EXPECT_EQ(offsetof(TreeAndInfo::KeepState, adzNet), 48u);
    EXPECT_EQ(sizeof(TreeMultiCommon::KeepState), 16u);
    EXPECT_EQ(sizeof(TreePart::KeepState), 28u);
    EXPECT_EQ(sizeof(TreeADzNet::KeepState), 4u);
}

TEST_F(CentrePanelTest, AFreshPanelSavesNoTreeAndTheTreesDefaults)
{
    TreeAndInfo* centre = makePanel();
    TreeAndInfo::KeepState state;
    // The filler makes a word that saveState() forgets show up as 0x55555555 instead of matching a
    // default by chance.
    std::memset(static_cast<void*>(&state), 0x55, sizeof state);
    centre->saveState(state);
    // The leading 3 means that no tree is selected, as the trees themselves are 0, 1 and 2. The
    // remaining twelve words are the defaults the trees start with.
    const std::int32_t expected[13] = {3, 2, 3, 3, 2, 3, 5, 4, 2, 2, 0, 0, 0};
    std::int32_t words[13];
    std::memcpy(words, &state, sizeof words);
    for (int n = 0; n < 13; ++n)
        EXPECT_EQ(words[n], expected[n]) << "word " << n;
    // isHidden() is asked and not isVisible(): the panel itself is not shown here, so isVisible()
    // would be false for a selected tree too.
    EXPECT_TRUE(centre->multiCommonTree()->isHidden());
    EXPECT_TRUE(centre->partTree()->isHidden());
    EXPECT_TRUE(centre->adzNetTree()->isHidden());
}

TEST_F(CentrePanelTest, ARecordRoundTripsIntoAnotherPanel)
{
    TreeAndInfo* source = makePanel();
    // Each word differs from the default of a fresh panel, so a word that is not loaded, or not
    // saved, breaks the comparison. The leading 2 selects the last tree, which must then be the
    // only one not hidden.
    const std::int32_t words[13] = {2, 1, 2, 1, 3, 0, 3, 2, 1, 1, 6, 4, 3};
    TreeAndInfo::KeepState in;
    std::memcpy(&in, words, sizeof in);
    source->loadState(in);
    TreeAndInfo::KeepState out;
    source->saveState(out);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    EXPECT_FALSE(source->adzNetTree()->isHidden());
    EXPECT_TRUE(source->partTree()->isHidden());
    EXPECT_TRUE(source->multiCommonTree()->isHidden());
}

TEST_F(CentrePanelTest, ValuesOutOfRangeInARecordAreSkipped)
{
    TreeAndInfo* centre = makePanel();
    // Every tree value one past its range, or negative; the selected tree 7 selects nothing.
    const std::int32_t words[13] = {7, 3, 4, -1, 5, 6, -1, 5, 3, 3, 8, 5, 4};
    TreeAndInfo::KeepState in;
    std::memcpy(&in, words, sizeof in);
    centre->loadState(in);
    TreeAndInfo::KeepState out;
    centre->saveState(out);
    // Words 1 to 12 are still the defaults: the 3 in word 1 is refused and its 2 stays, the -1 in
    // word 3 is refused and its 3 stays. Word 0 is treated differently: 7 is kept and saved again,
    // although it shows no tree and allows no copy.
    const std::int32_t expected[13] = {7, 2, 3, 3, 2, 3, 5, 4, 2, 2, 0, 0, 0};
    std::int32_t got[13];
    std::memcpy(got, &out, sizeof got);
    for (int n = 0; n < 13; ++n)
        EXPECT_EQ(got[n], expected[n]) << "word " << n;
    EXPECT_TRUE(centre->multiCommonTree()->isHidden());
    EXPECT_TRUE(centre->partTree()->isHidden());
    EXPECT_TRUE(centre->adzNetTree()->isHidden());
    EXPECT_FALSE(centre->canCopy());
}

// --- switching trees
// ----------------------------------------------------------------------------------------

TEST_F(CentrePanelTest, AFreshPanelCanNeitherCopyNorPaste)
{
    TreeAndInfo* centre = makePanel();
    EXPECT_FALSE(centre->canCopy());
    EXPECT_FALSE(centre->canPaste());
    // Calling both without a selected tree must simply return, leaving the selection at 3.
    centre->doCopy();
    centre->doPaste();
    EXPECT_EQ(centre->selectedTree(), 3);
}

TEST_F(CentrePanelTest, EachSelectionShowsItsTreeOnly)
{
    TreeAndInfo* centre = makePanel();
    // The three selections follow one another on the same panel, so each one has to hide the tree
    // that the one before it has shown.
    centre->setADzNet(16);
    EXPECT_EQ(centre->selectedTree(), 2);
    EXPECT_EQ(centre->adzNetTree()->part(), 16);
    EXPECT_FALSE(centre->adzNetTree()->isHidden());
    EXPECT_TRUE(centre->partTree()->isHidden());
    centre->setPart(4);
    EXPECT_EQ(centre->selectedTree(), 1);
    EXPECT_FALSE(centre->partTree()->isHidden());
    EXPECT_TRUE(centre->adzNetTree()->isHidden());
    centre->setMultiCommon();
    EXPECT_EQ(centre->selectedTree(), 0);
    EXPECT_FALSE(centre->multiCommonTree()->isHidden());
    EXPECT_TRUE(centre->partTree()->isHidden());
    // All the trees share one place below the top of the panel, so two visible at once would cover
    // each other. The casts give the list a single element type, which the loop needs.
    for (QWidget* tree :
         {static_cast<QWidget*>(centre->multiCommonTree()), static_cast<QWidget*>(centre->partTree()),
          static_cast<QWidget*>(centre->adzNetTree())})
        EXPECT_EQ(tree->pos(), QPoint(0, 31)) << tree->objectName().toStdString();
}

TEST_F(CentrePanelTest, ASecondPartOnlyRetargetsThePartTree)
{
    TreeAndInfo* centre = makeWindow();
    centre->setMultiCommon();
    centre->setPart(3);
    // A real change of tree sets the copy area to 2. The 5 set next is a marker: any further
    // selection call would overwrite it.
    EXPECT_EQ(window->getCopyFocus(), 2);
    window->setCopyFocus(5);
    // Hidden behind the panel's back: a selection call would show it again.
    centre->partTree()->hide();
    // The part tree is already selected, so only its part number changes, from 3 to 5.
    centre->setPart(5);
    EXPECT_EQ(centre->partTree()->part(), 5);
    EXPECT_TRUE(centre->partTree()->isHidden()) << "no selection call";
    EXPECT_EQ(window->getCopyFocus(), 5) << "the copy area is left alone";
}

TEST_F(CentrePanelTest, ASecondMultiCommonSelectionDoesNothing)
{
    TreeAndInfo* centre = makeWindow();
    // Starts from another tree so that the first multi common selection is a real switch and sets
    // the copy area to 2; only the second one is the repetition under test.
    centre->setPart(1);
    centre->setMultiCommon();
    EXPECT_EQ(window->getCopyFocus(), 2);
    window->setCopyFocus(5);
    // Hidden by hand as a probe: if the repeated selection did any work, the tree would be shown
    // again.
    centre->multiCommonTree()->hide();
    centre->setMultiCommon();
    EXPECT_TRUE(centre->multiCommonTree()->isHidden());
    EXPECT_EQ(window->getCopyFocus(), 5);
}

TEST_F(CentrePanelTest, LoadingARecordLeavesTheCopyAreaAlone)
{
    TreeAndInfo* centre = makeWindow();
    centre->setMultiCommon();
    TreeAndInfo::KeepState state;
    centre->saveState(state);
    // The record is the panel's own with only the selection changed, so loading it switches trees.
    // Unlike setPart(), which would set the copy area to 2, the load has to leave the 5 in place.
    state.selectedTree = 1;
    window->setCopyFocus(5);
    centre->loadState(state);
    EXPECT_EQ(centre->selectedTree(), 1);
    EXPECT_FALSE(centre->partTree()->isHidden());
    EXPECT_TRUE(centre->multiCommonTree()->isHidden());
    EXPECT_EQ(window->getCopyFocus(), 5);
}

TEST_F(CentrePanelTest, ModesAndLibrariesReachTheTrees)
{
    TreeAndInfo* centre = makePanel();
    // No tree is selected at this point, so the modes must reach hidden trees as well.
    centre->compareMode(true);
    centre->voiceMode(true);
    for (CPageTree* tree :
         {static_cast<CPageTree*>(centre->multiCommonTree()), static_cast<CPageTree*>(centre->adzNetTree())})
    {
        EXPECT_TRUE(tree->isCompareMode()) << tree->objectName().toStdString();
        EXPECT_TRUE(tree->isVoiceMode()) << tree->objectName().toStdString();
    }
    EXPECT_TRUE(centre->partTree()->isCompareMode());
    EXPECT_TRUE(centre->partTree()->isVoiceMode());
    centre->arpeggioLibraryOpen(true);
    centre->waveLibraryOpen(true, 6);
    EXPECT_TRUE(centre->partTree()->arpeggioLibraryMarker());
    EXPECT_EQ(centre->partTree()->waveLibraryMarker(), 6);
    // Closing needs no number, and the marker falls back to -1, which stands for no marker.
    centre->waveLibraryOpen(false);
    EXPECT_EQ(centre->partTree()->waveLibraryMarker(), -1);
}

// --- the info area
// ------------------------------------------------------------------------------------------

TEST_F(CentrePanelTest, TheInfoSwitchWritesItsPreferenceEachTime)
{
    // Preference 519 holds the info choice, 1 for shown and 0 for hidden. It has to be there
    // before the panel is built, and reading it must not cause a write.
    prefs.values.insert(519, 1);
    TreeAndInfo* centre = makePanel();
    EXPECT_TRUE(centre->infoButton->isChecked());
    EXPECT_FALSE(centre->info->isHidden());
    EXPECT_EQ(prefs.writes, 0);

    // Each change of the switch does three things together: it shows or hides the area, stores the
    // value and writes the preferences once, so the count goes from 0 to 1 to 2.
    centre->infoButton->setChecked(false);
    EXPECT_TRUE(centre->info->isHidden());
    EXPECT_EQ(prefs.values.value(519).toInt(), 0);
    EXPECT_EQ(prefs.writes, 1);

    centre->infoButton->setChecked(true);
    EXPECT_FALSE(centre->info->isHidden());
    EXPECT_EQ(prefs.values.value(519).toInt(), 1);
    EXPECT_EQ(prefs.writes, 2);

    // The stored choice again: nothing to write.
    centre->infoVisible(true);
    EXPECT_EQ(prefs.writes, 2);
}

TEST_F(CentrePanelTest, AStoredHiddenInfoIsHiddenAtStartWithoutAWrite)
{
    // The opposite start: putting the switch to off during initialization must not be taken for a
    // user's change, so the count stays 0.
    prefs.values.insert(519, 0);
    TreeAndInfo* centre = makePanel();
    EXPECT_FALSE(centre->infoButton->isChecked());
    EXPECT_TRUE(centre->info->isHidden());
    EXPECT_EQ(prefs.values.value(519).toInt(), 0);
    EXPECT_EQ(prefs.writes, 0);
}

TEST_F(CentrePanelTest, WithoutPreferencesTheSwitchStillShowsAndHides)
{
    // Taken away before the panel is built, so both the first read and the later changes meet a
    // null pointer. The empty map at the end shows that nothing reached the fixture's preferences
    // by another way.
    api->prefs = nullptr;
    TreeAndInfo* centre = makePanel();
    centre->infoButton->setChecked(false);
    EXPECT_TRUE(centre->info->isHidden());
    centre->infoButton->setChecked(true);
    EXPECT_FALSE(centre->info->isHidden());
    EXPECT_EQ(prefs.writes, 0);
    EXPECT_TRUE(prefs.values.isEmpty());
}

// The two switches of the panel say what they are: the edit-mode switch its name at its right, the info
// switch its name above it, clear of the info area whose texts come and go.
TEST_F(CentrePanelTest, TheEditModeAndInfoSwitchesSayWhatTheyAre)
{
    TreeAndInfo* centre = makePanel();
    // Only captions reported as shown are collected below, so the panel is shown and its events
    // are worked off first.
    centre->show();
    settle();
    const NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::of(centre);
    ASSERT_NE(layer, nullptr);
    // Keyed by the control a caption belongs to; if a control had two shown captions, the later
    // one would replace the earlier.
    QHash<QWidget*, NS_Widgets::CCaptionLayer::Placed> byControl;
    for (const NS_Widgets::CCaptionLayer::Placed& caption : layer->placed())
        if (NS_Widgets::CCaptionLayer::isShown(caption, centre))
            byControl.insert(caption.target, caption);

    ASSERT_TRUE(byControl.contains(centre->slideScreenButton));
    const NS_Widgets::CCaptionLayer::Placed mode = byControl.value(centre->slideScreenButton);
    EXPECT_EQ(mode.text, QStringLiteral("EDIT MODE"));
    // QRect counts its right edge inclusively: the switch at x 9, 25 wide, ends at 33, so the
    // caption has to begin at 34 or later.
    EXPECT_GT(mode.box.left(), centre->slideScreenButton->geometry().right());

    ASSERT_TRUE(byControl.contains(centre->infoButton));
    const NS_Widgets::CCaptionLayer::Placed info = byControl.value(centre->infoButton);
    EXPECT_EQ(info.text, QStringLiteral("INFO"));
    // The info switch begins at y 451, so the caption's last row is 450 at most.
    EXPECT_LT(info.box.bottom(), centre->infoButton->geometry().top());
    EXPECT_FALSE(info.box.intersects(centre->info->geometry()));
    for (const NS_Widgets::CCaptionLayer::Placed& caption : {mode, info})
        EXPECT_TRUE(centre->rect().contains(caption.box)) << caption.text.toStdString();
}

TEST_F(CentrePanelTest, TheFormPlacesItsWidgets)
{
    TreeAndInfo* centre = makePanel();
    EXPECT_EQ(centre->size(), QSize(203, 540));
    EXPECT_EQ(centre->objectName(), QStringLiteral("TreeAndInfo"));
    EXPECT_EQ(centre->slideScreenButton->geometry(), QRect(9, 4, 25, 25));
    EXPECT_EQ(centre->infoButton->geometry(), QRect(7, 451, 11, 13));
    // The area spans x 21 to 193 and y 453 to 529, which keeps it right of the info switch, ending
    // at x 17, and inside the 203 x 540 panel.
    EXPECT_EQ(centre->info->geometry(), QRect(21, 453, 173, 77));
    EXPECT_EQ(centre->info->foregroundColor(), QColor(255, 102, 102, 255));
    // Each switch draws a picture of its size (its skin, or the missing-art colour).
    for (COnOffButton* button : {centre->slideScreenButton, centre->infoButton})
        EXPECT_EQ(button->staticPixmap().size(), button->size()) << button->objectName().toStdString();
    // grab() renders the panel without it being on screen, so this also runs the painting of its
    // children.
    EXPECT_FALSE(centre->grab().isNull());
}

} // namespace CentrePanelTest
