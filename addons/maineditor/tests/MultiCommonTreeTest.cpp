// The global-settings and multi-common tree and the audio-input tree in the main window: their forms, the
// link line (the overlay's pixels), the lit and dark button pictures, voice and multi mode, the saved records
// (out-of-range values skipped), the arrow keys, the edit flags, compare reaching the pages once, and the
// audio-input tree's effect block kept over hiding and restored into a fresh tree.

#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "MainEditorTestSupport.h"
#include "PageFormRows.h"
#include "PagesTestSupport.h"
#include "SpyWindowTest.h"
#include "effects/ADzNetEffect.h"
#include "effects/EffectParamSystem.h"
#include "maineditor/Editor.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "panels/TreeAndInfo.h"
#include "panels/TreeLink.h"
#include "panels/Trees.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"

namespace MultiCommonTreeTest
{

using PagesTestSupport::settle;
using Point = std::pair<int, int>;

// The pixels of a picture in the link colour; any other pixel that is not fully transparent counts as stray.
std::set<Point> linkPixels(const QPixmap& picture, int& stray)
{
    std::set<Point> pixels;
    stray = 0;
    // The conversion gives pixelColor an alpha to read whatever depth the pixmap had. A null
    // pixmap becomes an image of height 0, so the loops do not run and the result is an empty set
    // with stray 0.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor colour = image.pixelColor(x, y);
            // The match is exact, alpha included: a blended or half-transparent pixel next to the
            // line lands in stray and not in the set, so a softened line fails the tests that
            // expect stray to be 0.
            if (colour == QColor(255, 102, 102, 255))
                pixels.insert({x, y});
            else if (colour.alpha() != 0)
                ++stray;
        }
    return pixels;
}

// The pixels of horizontal and vertical runs, ends included.
std::set<Point> runs(std::initializer_list<std::pair<Point, Point>> segments)
{
    std::set<Point> pixels;
    // min and max let a run be given from either end. A run must be horizontal or vertical,
    // because two ends that differ in both x and y would fill the whole rectangle between them.
    // Corners shared by two runs count once, since the result is a set: {57, 50}-{57, 67} alone
    // gives 18 pixels.
    for (const auto& [from, to] : segments)
        for (int x = std::min(from.first, to.first); x <= std::max(from.first, to.first); ++x)
            for (int y = std::min(from.second, to.second); y <= std::max(from.second, to.second); ++y)
                pixels.insert({x, y});
    return pixels;
}

// The fixture keeps shortcuts to the centre part of the window and its two trees. They are plain
// pointers taken from the window in SetUp, so they must not be used once the base class has taken
// the window down.
class MultiCommonTreeTest : public MainEditorTesting::SpyWindowTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because the shortcuts below are read from its window.
        MainEditorTesting::SpyWindowTest::SetUp();
        centre = window->getTreeAndInfo();
        tree = centre->multiCommonTree();
        audio = centre->adzNetTree();
    }
    void TearDown() override
    {
        // Puts 0 back at the addresses writeFlag touched, so no raised edit flag is left behind by
        // a test. It has to come before the base TearDown, while api can still be used. An address
        // written twice is simply zeroed twice.
        for (const auto& [notifier, part] : written)
            api->write(notifier.first, notifier.second, static_cast<short>(part), 0);
        MainEditorTesting::SpyWindowTest::TearDown();
    }
    // Writes the value at the address a notifier of the tree follows.
    void writeFlag(QObject* owner, const char* address, int value)
    {
        // Looks the notifier up by its named address, so the test needs no element or parameter
        // numbers of its own. Just the direct children of the owner are searched, which leaves out
        // notifiers that belong to widgets deeper down. If two children share an address, the last
        // one found is used.
        CSimpleNotifier* flag = nullptr;
        for (CSimpleNotifier* notifier : owner->findChildren<CSimpleNotifier*>(Qt::FindDirectChildrenOnly))
            if (notifier->namedAddress() == QLatin1String(address))
                flag = notifier;
        // A failed assertion here returns from this helper alone; the calling test is marked as
        // failed but runs on with the flag unwritten.
        ASSERT_NE(flag, nullptr) << address;
        api->write(flag->element, flag->param, flag->channel, value);
        // Recorded for TearDown as element and parameter in the inner pair, with the channel
        // beside them.
        written.push_back({{flag->element, flag->param}, flag->channel});
        settle();
    }
    // Presses a tree button as the mouse does: it turns on at the press.
    static void press(QAbstractButton* button)
    {
        button->click();
        settle();
    }
    CRadioButton* find(const char* name) const { return tree->findChild<CRadioButton*>(QLatin1String(name)); }

    TreeAndInfo* centre = nullptr;
    TreeMultiCommon* tree = nullptr;
    TreeADzNet* audio = nullptr;
    // The addresses to zero in TearDown: element and parameter first, then the channel.
    std::vector<std::pair<std::pair<short, short>, int>> written;
};

// --- the forms ---------------------------------------------------------------------------------------------

TEST_F(MultiCommonTreeTest, TheMultiCommonFormPlacesItsTabsAndPageButtons)
{
    using PageFormRows::Row;
    // Positions count from the named parent. selectMultiCommon, at y 122 in a frame at y 44,
    // starts at row 166 of the page; being 13 high, its middle row is 166 + 6 = 172, the row where
    // the link tests expect the multi tab's line to start.
    const std::vector<Row> rows = {
        {"selectGlobalSettingsMultiCommon", "QFrame", "page", 23, 44, 28, 135, ""},
        {"selectGlobalSettings", "CRadioButton", "selectGlobalSettingsMultiCommon", 0, 0, 28, 13, ""},
        {"selectMultiCommon", "CRadioButton", "selectGlobalSettingsMultiCommon", 0, 122, 28, 13, ""},
        {"selectVoiceMode", "COnOffButton", "page", 23, 44, 28, 13, ""},
        {"treeGlobalSettingsSelect", "QFrame", "page", 64, 43, 139, 51, ""},
        {"selectGlobalSettingsMasterFXEQ", "CRadioButton", "treeGlobalSettingsSelect", 0, 0, 139, 17, ""},
        {"selectGlobalSettingsControllerAssign", "CRadioButton", "treeGlobalSettingsSelect", 0, 17, 139, 17,
         ""},
        {"selectGlobalSettingsMicroTuning", "CRadioButton", "treeGlobalSettingsSelect", 0, 34, 139, 17, ""},
        {"treeMultiCommonSelect", "QFrame", "page", 64, 165, 139, 51, ""},
        {"selectMultiCommonEffect", "CRadioButton", "treeMultiCommonSelect", 0, 0, 139, 17, ""},
        {"selectMultiCommonMasterFXEQ", "CRadioButton", "treeMultiCommonSelect", 0, 17, 139, 17, ""},
        {"selectMultiCommonMultiName", "CRadioButton", "treeMultiCommonSelect", 0, 34, 139, 17, ""},
    };
    // Alone, without a window: no page, the form as built (the window adjusts the fonts of its panels).
    TreeMultiCommon alone(nullptr, nullptr);
    PageFormRows::expectTree(alone, rows, "");
    EXPECT_EQ(alone.objectName(), QStringLiteral("TreeMultiCommon"));
    EXPECT_EQ(alone.size(), QSize(203, 419));
    EXPECT_EQ(alone.font().families(), QStringList{QStringLiteral("Ferrule font 8")});
    EXPECT_EQ(alone.font().pointSize(), 6);
    EXPECT_FALSE(alone.font().bold());
    EXPECT_FALSE(alone.font().italic());
    EXPECT_TRUE(PageFormRows::samePicture(alone.property("backgroundPixmap").value<QPixmap>(),
                                          ":/img/center/frul_bak_inf_mul_global.png"));
    EXPECT_EQ(alone.currentEditor(), nullptr);
    EXPECT_EQ(alone.multiCommonEffect(), nullptr);

    // Built in multi mode with the global group active: its buttons lit, the multi-common ones dark; the
    // global tab and controller assign (standing in for the hidden master effect button) checked.
    const std::pair<const char*, const char*> images[] = {
        {"selectGlobalSettings", ":/img/center/frul_nsw_inf_tab_on_g.png"},
        {"selectMultiCommon", ":/img/center/frul_nsw_inf_tab_on_m.png"},
        {"selectGlobalSettingsMasterFXEQ", ":/img/center/frul_txt_inf_mst_fx_eq_on.png"},
        {"selectGlobalSettingsControllerAssign", ":/img/center/frul_txt_inf_cont_assi_on.png"},
        {"selectGlobalSettingsMicroTuning", ":/img/center/frul_txt_inf_microtun_on.png"},
        {"selectMultiCommonEffect", ":/img/center/frul_txt_inf_effect_off.png"},
        {"selectMultiCommonMasterFXEQ", ":/img/center/frul_txt_inf_mst_fx_eq_off.png"},
        {"selectMultiCommonMultiName", ":/img/center/frul_txt_inf_mulname_off.png"},
    };
    // Compares the whole combined picture, which holds two sub-images, so a lit and a dark file
    // cannot be mixed up merely because the button is checked or not. The buttons react at the
    // push, which is what press relies on.
    for (const auto& [name, image] : images)
    {
        SCOPED_TRACE(name);
        auto* button = alone.findChild<CRadioButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(PageFormRows::samePicture(button->combinedImage(), image));
        EXPECT_EQ(button->nSubImages(), 2);
        EXPECT_EQ(button->onTrigger(), CRadioButton::buttonPush);
    }
    const char* checked[] = {"selectGlobalSettings", "selectGlobalSettingsControllerAssign",
                             "selectMultiCommonEffect"};
    // Goes through the radio buttons found in the tree, not just the three named ones, so an extra
    // checked button fails as well. One is expected in each set: the tabs, the global pages and
    // the multi-common pages.
    for (CRadioButton* button : alone.findChildren<CRadioButton*>())
        EXPECT_EQ(button->isChecked(), std::find_if(std::begin(checked), std::end(checked),
                                                    [button](const char* n) {
                                                        return button->objectName() == QLatin1String(n);
                                                    }) != std::end(checked))
            << button->objectName().toStdString();
    // The button that stands in for the two tabs in voice mode has nothing to choose between, so
    // it is not checkable, yet it still takes the focus on a click.
    auto* voice = alone.findChild<COnOffButton*>(QStringLiteral("selectVoiceMode"));
    ASSERT_NE(voice, nullptr);
    EXPECT_FALSE(voice->isCheckable());
    EXPECT_EQ(voice->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(voice->onStateTrigger(), COnOffButton::buttonPush);
    EXPECT_EQ(voice->offStateTrigger(), COnOffButton::buttonPush);
}

TEST_F(MultiCommonTreeTest, TheAudioInputFormHasTwoPlainButtons)
{
    using PageFormRows::Row;
    const std::vector<Row> rows = {
        {"selectADzNet", "COnOffButton", "page", 23, 44, 28, 13, ""},
        {"selectADzNetEffect", "COnOffButton", "page", 64, 43, 139, 17, ""},
    };
    PageFormRows::expectTree(*audio, rows, "");
    EXPECT_EQ(audio->objectName(), QStringLiteral("TreeADzNet"));
    EXPECT_EQ(audio->size(), QSize(203, 419));
    EXPECT_TRUE(PageFormRows::samePicture(audio->property("backgroundPixmap").value<QPixmap>(),
                                          ":/img/center/frul_bak_inf_ad_znet.png"));
    for (const char* name : {"selectADzNet", "selectADzNetEffect"})
    {
        auto* button = audio->findChild<COnOffButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isCheckable()) << name;
        EXPECT_TRUE(button->combinedImage().isNull()) << name;
        EXPECT_EQ(button->onStateTrigger(), COnOffButton::buttonPush) << name;
        EXPECT_EQ(button->offStateTrigger(), COnOffButton::buttonPush) << name;
    }
}

TEST_F(MultiCommonTreeTest, EveryPictureTheTreesNameIsInTheSkin)
{
    // The count is read before and compared afterwards instead of being expected to be 0, so
    // pictures found missing before this point do not fail the test.
    const int missingBefore = NS_Widgets::missingSkinCount();
    centre->voiceMode(false);
    centre->setMultiCommon();
    for (int b = 0; b < TreeMultiCommon::ButtonCount; ++b)
        press(tree->button(static_cast<TreeMultiCommon::Button>(b)));
    // Voice mode needs its own round: it uses another background and shows the global master
    // effect button, which multi mode hides.
    centre->voiceMode(true);
    press(tree->button(TreeMultiCommon::ButtonGlobalMasterFXEQ));
    centre->setADzNet(0);
    EXPECT_EQ(NS_Widgets::missingSkinCount(), missingBefore) << "a placeholder was drawn";
    centre->voiceMode(false);
}

// --- the link line and the pictures
// -------------------------------------------------------------------------

TEST_F(MultiCommonTreeTest, TheLinkLineIsStraightToAGroupsFirstButtonAndBendsAtX57ToTheOthers)
{
    // The tree has to be the shown one before a button is pressed, because a hidden tree neither
    // draws a link nor chooses a page.
    centre->voiceMode(false);
    centre->setMultiCommon();
    struct Case
    {
        TreeMultiCommon::Button button;
        Point from;
        Point to;
        std::set<Point> pixels;
    };
    // Tabs end at x 51, page buttons start at x 64; the global tab's middle row is 50, the multi tab's 172.
    const std::vector<Case> cases = {
        {TreeMultiCommon::ButtonControllerAssign,
         {51, 50},
         {63, 67},
         runs({{{51, 50}, {57, 50}}, {{57, 50}, {57, 67}}, {{57, 67}, {63, 67}}})},
        {TreeMultiCommon::ButtonMicroTuning,
         {51, 50},
         {63, 84},
         runs({{{51, 50}, {57, 50}}, {{57, 50}, {57, 84}}, {{57, 84}, {63, 84}}})},
        {TreeMultiCommon::ButtonMultiEffect, {51, 172}, {63, 172}, runs({{{51, 172}, {63, 172}}})},
        {TreeMultiCommon::ButtonMultiMasterFXEQ,
         {51, 172},
         {63, 189},
         runs({{{51, 172}, {57, 172}}, {{57, 172}, {57, 189}}, {{57, 189}, {63, 189}}})},
        {TreeMultiCommon::ButtonMultiName,
         {51, 172},
         {63, 206},
         runs({{{51, 172}, {57, 172}}, {{57, 172}, {57, 206}}, {{57, 206}, {63, 206}}})},
    };
    // A line ends one pixel left of the page button and 7 rows below its top. Controller assign
    // starts at x 64 and row 43 + 17 = 60, which gives {63, 67}. Its bent line has 7 + 18 + 7
    // pixels, less the two shared corners: 30. The global master effect button is left out, being
    // hidden in multi mode; the next test covers it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        press(tree->button(c.button));
        EXPECT_EQ(tree->linkFrom(), QPoint(c.from.first, c.from.second));
        EXPECT_EQ(tree->linkTo(), QPoint(c.to.first, c.to.second));
        ASSERT_NE(tree->linkOverlay(), nullptr);
        // The overlay covers the whole tree from its top left corner, so a pixel of its picture
        // and a point of the tree have the same coordinates and linkFrom and linkTo can be
        // compared with the drawn line directly.
        EXPECT_EQ(tree->linkOverlay()->geometry(), QRect(0, 0, 203, 419));
        const QPixmap picture = tree->linkOverlay()->backgroundPixmap();
        EXPECT_EQ(picture.size(), QSize(203, 419));
        int stray = 0;
        // The sets must be equal, so a rest of the line before also fails: after micro tuning, the
        // pixels from row 50 to 84 must be gone when the multi effect line is drawn. This call
        // fills stray, so it has to come before the check of stray.
        EXPECT_EQ(linkPixels(picture, stray), c.pixels);
        EXPECT_EQ(stray, 0);
    }
}

TEST_F(MultiCommonTreeTest, InVoiceModeTheMasterEffectButtonIsFirstAndItsLinkOneSegment)
{
    centre->setMultiCommon();
    centre->voiceMode(true);
    // The mode must be switched before the press, since in multi mode this button is hidden and
    // controller assign stands in for it.
    press(tree->button(TreeMultiCommon::ButtonGlobalMasterFXEQ));
    EXPECT_EQ(tree->currentEditor(), tree->multiCommonMasterFXEQ());
    // The plain voice button has the place and size the global tab has in multi mode, so the line
    // starts at the same point: 23 + 28 = 51 and 44 + 6 = 50. The first page button's end row is
    // 43 + 7 = 50 too, hence no bend.
    EXPECT_EQ(tree->linkFrom(), QPoint(51, 50));
    EXPECT_EQ(tree->linkTo(), QPoint(63, 50));
    int stray = 0;
    EXPECT_EQ(linkPixels(tree->linkOverlay()->backgroundPixmap(), stray), runs({{{51, 50}, {63, 50}}}));
    EXPECT_EQ(stray, 0);
    centre->voiceMode(false);
}

TEST_F(MultiCommonTreeTest, TheChosenButtonPressedAgainHandsTheSamePageWithoutLinkingAgain)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonControllerAssign));
    CEditor* page = tree->currentEditor();
    ASSERT_EQ(page, tree->multiCommonControllerAssign());
    // Wiped behind the tree's back: linking again would draw it anew.
    tree->linkOverlay()->setBackgroundPixmap(QPixmap());
    // Takes the page away from the window first. Otherwise the window would still hold it from the
    // first press, and the check below would pass even if the second press handed over nothing.
    window->edit(nullptr);
    press(tree->button(TreeMultiCommon::ButtonControllerAssign));
    EXPECT_EQ(tree->currentEditor(), page);
    EXPECT_EQ(window->getCurrentPage(), page) << "handed to the window again";
    EXPECT_TRUE(tree->linkOverlay()->backgroundPixmap().isNull());
}

// Works on plain widgets, without the main window: the link functions need just a tree, a tab and
// a page button. The geometry repeats the forms' first row, so the good ends are {51, 50} and {63,
// 50}.
TEST(TreeLink, AMissingEndGivesNoLineAndATransparentPicture)
{
    QWidget tree;
    tree.resize(203, 419);
    auto* tab = new QWidget(&tree);
    tab->setGeometry(23, 44, 28, 13);
    auto* pageButton = new QWidget(&tree);
    pageButton->setGeometry(64, 43, 139, 17);
    // Each argument is null in turn. One missing widget clears both ends, not just its own, so no
    // line can start at a real tab and run to the corner.
    const NS_TreeLink::Ends none[] = {NS_TreeLink::ends(&tree, nullptr, pageButton),
                                      NS_TreeLink::ends(&tree, tab, nullptr),
                                      NS_TreeLink::ends(nullptr, tab, pageButton)};
    for (const NS_TreeLink::Ends& ends : none)
    {
        EXPECT_EQ(ends.from, QPoint(0, 0));
        EXPECT_EQ(ends.to, QPoint(0, 0));
        int stray = 0;
        EXPECT_TRUE(linkPixels(NS_TreeLink::picture(tree.size(), ends), stray).empty());
        EXPECT_EQ(stray, 0);
    }
    // One end at the origin counts as missing too.
    int stray = 0;
    // The point (0, 0) serves as the mark for a missing end, so a line that really ended in the
    // top left corner could not be drawn. The tree's tabs and buttons lie well away from it.
    EXPECT_TRUE(linkPixels(NS_TreeLink::picture(tree.size(), {QPoint(51, 50), QPoint(0, 0)}), stray).empty());
    const NS_TreeLink::Ends straight = NS_TreeLink::ends(&tree, tab, pageButton);
    EXPECT_EQ(straight.from, QPoint(51, 50));
    EXPECT_EQ(straight.to, QPoint(63, 50));
    // Without an overlay the ends are still given.
    EXPECT_EQ(NS_TreeLink::draw(&tree, nullptr, tab, pageButton).to, QPoint(63, 50));
}

TEST_F(MultiCommonTreeTest, AHiddenTreeDrawsNoLinkAndChoosesNothing)
{
    centre->voiceMode(false);
    // setMultiCommon is not called here, so the tree is not the shown one. The click still reaches
    // the button, but the tree must not act on it: no page, ends left at (0, 0) and an empty
    // picture.
    press(tree->button(TreeMultiCommon::ButtonMicroTuning));
    EXPECT_EQ(tree->currentEditor(), nullptr);
    EXPECT_EQ(tree->linkTo(), QPoint(0, 0));
    int stray = 0;
    EXPECT_TRUE(linkPixels(tree->linkOverlay()->backgroundPixmap(), stray).empty());
    TreeMultiCommon::KeepState state;
    tree->saveState(state);
    // Group 0 is the global settings, 1 the multi-common pages, and 2 means that neither has been
    // chosen.
    EXPECT_EQ(state.group, 2);
}

TEST_F(MultiCommonTreeTest, TheActiveGroupShowsLitPicturesTheOtherDarkOnes)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonMultiName));
    // The two global buttons must turn dark although no tab was clicked: pressing a page button is
    // enough to make its group the active one. The global master effect button is missing from the
    // table because multi mode hides it.
    const std::pair<TreeMultiCommon::Button, const char*> multiActive[] = {
        {TreeMultiCommon::ButtonControllerAssign, "frul_txt_inf_cont_assi_off.png"},
        {TreeMultiCommon::ButtonMicroTuning, "frul_txt_inf_microtun_off.png"},
        {TreeMultiCommon::ButtonMultiEffect, "frul_txt_inf_effect_on.png"},
        {TreeMultiCommon::ButtonMultiMasterFXEQ, "frul_txt_inf_mst_fx_eq_on.png"},
        {TreeMultiCommon::ButtonMultiName, "frul_txt_inf_mulname_on.png"}};
    for (const auto& [button, image] : multiActive)
    {
        SCOPED_TRACE(image);
        // imageName gives the bare file name the tree chose, while the second check compares the
        // picture the button really carries, so a name that was updated without its picture being
        // set is noticed.
        EXPECT_EQ(tree->imageName(tree->button(button)), QLatin1String(image));
        EXPECT_TRUE(
            PageFormRows::samePicture(tree->button(button)->combinedImage(),
                                      (QStringLiteral(":/img/center/") + QLatin1String(image)).toLatin1()));
    }
    // Back to the global group: both sides have to change, the newly active one to lit pictures
    // and the one just left to dark ones.
    press(tree->button(TreeMultiCommon::ButtonControllerAssign));
    EXPECT_EQ(tree->imageName(tree->button(TreeMultiCommon::ButtonControllerAssign)),
              QStringLiteral("frul_txt_inf_cont_assi_on.png"));
    EXPECT_EQ(tree->imageName(tree->button(TreeMultiCommon::ButtonMultiName)),
              QStringLiteral("frul_txt_inf_mulname_off.png"));
}

// --- pages, modes and records
// --------------------------------------------------------------------------------

TEST_F(MultiCommonTreeTest, AllFivePagesExistFromConstructionAndOneServesBothMasterEffectButtons)
{
    // Checked before the first press, so the pages cannot have been made on demand by choosing a
    // button.
    for (CEditor* page :
         {tree->multiCommonEffect(), tree->multiCommonMasterFXEQ(), tree->multiCommonControllerAssign(),
          tree->multiCommonMicroTuning(), tree->multiCommonMultiName()})
        EXPECT_NE(page, nullptr);
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonMultiMasterFXEQ));
    CEditor* shown = window->getCurrentPage();
    EXPECT_EQ(shown, tree->multiCommonMasterFXEQ());
    // The page's pointer was noted in multi mode and must come back in voice mode. A second master
    // effect page made for the global button would be a different object and fail here.
    centre->voiceMode(true);
    press(tree->button(TreeMultiCommon::ButtonGlobalMasterFXEQ));
    EXPECT_EQ(window->getCurrentPage(), shown);
    centre->voiceMode(false);
}

TEST_F(MultiCommonTreeTest, ANeverSelectedTreeSavesNoGroupNoPagesAndTheChorus)
{
    // The fields start at 9, a value saveState must not leave in place, so a field it forgets to
    // write shows up. Page values run from 0 to 2 and 3 stands for no page; in the effect field 2
    // is the chorus and 3 the reverb.
    TreeMultiCommon::KeepState state{9, 9, 9, 9};
    tree->saveState(state);
    EXPECT_EQ(state.group, 2);
    EXPECT_EQ(state.globalSettingsEditor, 3);
    EXPECT_EQ(state.multiCommonEditor, 3);
    EXPECT_EQ(state.effectSelect, 2);
}

TEST_F(MultiCommonTreeTest, InMultiModeASavedGlobalPage0ChecksControllerAssign)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonMultiName));
    // The fields are group, global page, multi-common page and effect block. Global page 0 is the
    // master effect page, whose button is hidden in multi mode, so its neighbour is checked
    // instead. The tree is shown, so the record takes effect at once and the window gets the page.
    tree->loadState({0, 0, 2, 2});
    EXPECT_TRUE(tree->button(TreeMultiCommon::ButtonControllerAssign)->isChecked());
    EXPECT_FALSE(tree->button(TreeMultiCommon::ButtonGlobalMasterFXEQ)->isChecked());
    EXPECT_TRUE(tree->button(TreeMultiCommon::ButtonGlobalMasterFXEQ)->isHidden());
    EXPECT_EQ(tree->currentEditor(), tree->multiCommonControllerAssign());
    EXPECT_EQ(window->getCurrentPage(), tree->multiCommonControllerAssign());
    TreeMultiCommon::KeepState state;
    tree->saveState(state);
    EXPECT_EQ(state.group, 0);
    // The record does not come back unchanged: page 0 went in, and the page that really stands
    // checked, 1, is saved.
    EXPECT_EQ(state.globalSettingsEditor, 1);
    EXPECT_EQ(state.multiCommonEditor, 2);
}

TEST_F(MultiCommonTreeTest, ARecordRoundTripsIntoAFreshWindow)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonMicroTuning));
    // A choice is made in both groups, so the record carries two different pages: global page 2,
    // which is no longer active, and multi-common page 1, which is.
    press(tree->button(TreeMultiCommon::ButtonMultiMasterFXEQ));
    TreeMultiCommon::KeepState saved;
    tree->saveState(saved);
    EXPECT_EQ(saved.group, 1);
    EXPECT_EQ(saved.globalSettingsEditor, 2);
    EXPECT_EQ(saved.multiCommonEditor, 1);

    // A second window on the same services and api, with a tree that has seen none of the presses
    // above. Whatever it shows after loadState can therefore come from the record alone.
    std::unique_ptr<MainEditorIEditorExtensions> other(
        new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
    other->EX_postInitialize(api);
    settle();
    TreeAndInfo* otherCentre = other->getTreeAndInfo();
    otherCentre->voiceMode(false);
    otherCentre->setMultiCommon();
    TreeMultiCommon* fresh = otherCentre->multiCommonTree();
    fresh->loadState(saved);
    TreeMultiCommon::KeepState restored;
    fresh->saveState(restored);
    EXPECT_EQ(restored.group, saved.group);
    EXPECT_EQ(restored.multiCommonEditor, saved.multiCommonEditor);
    EXPECT_EQ(restored.effectSelect, saved.effectSelect);
    EXPECT_EQ(fresh->currentEditor(), fresh->multiCommonMasterFXEQ());
    // The global group's choice waits, checked, for its tab.
    EXPECT_TRUE(fresh->button(TreeMultiCommon::ButtonMicroTuning)->isChecked());
    // Pressing the tab opens the page of the button checked in its group. The global page of the
    // record is compared after this press, once that group is the active one.
    press(fresh->findChild<CRadioButton*>(QStringLiteral("selectGlobalSettings")));
    EXPECT_EQ(fresh->currentEditor(), fresh->multiCommonMicroTuning());
    fresh->saveState(restored);
    EXPECT_EQ(restored.globalSettingsEditor, saved.globalSettingsEditor);
    // The second window goes first, and its remaining work is settled, while the services and api
    // it was built on are still there; the fixture's TearDown follows later.
    other.reset();
    settle();
}

TEST_F(MultiCommonTreeTest, ARecordLoadedWhileTheTreeIsHiddenIsSavedAgainAsLoadedUntilShown)
{
    centre->voiceMode(false);
    // Showing a part brings another tree to the front, so the record below is loaded into a hidden
    // tree.
    centre->setPart(0);
    // The buttons are checked at once, but no page can be chosen yet. The record has to be kept,
    // or saving before the tree is shown would write group 2 and lose what the user had.
    tree->loadState({1, 2, 2, 3});
    TreeMultiCommon::KeepState state;
    tree->saveState(state);
    EXPECT_EQ(state.group, 1);
    EXPECT_EQ(state.globalSettingsEditor, 2);
    EXPECT_EQ(state.multiCommonEditor, 2);
    EXPECT_EQ(state.effectSelect, 3);
    EXPECT_TRUE(tree->button(TreeMultiCommon::ButtonMultiName)->isChecked());
    EXPECT_TRUE(tree->button(TreeMultiCommon::ButtonMicroTuning)->isChecked());

    // Showing the tree puts the waiting record to use: group 1 with page 2 opens the multi name
    // page without a press. The global page 2 stays checked and opens when its tab is pressed.
    centre->setMultiCommon();
    EXPECT_EQ(tree->currentEditor(), tree->multiCommonMultiName());
    press(tree->findChild<CRadioButton*>(QStringLiteral("selectGlobalSettings")));
    EXPECT_EQ(tree->currentEditor(), tree->multiCommonMicroTuning());
    tree->saveState(state);
    EXPECT_EQ(state.group, 0);
    EXPECT_EQ(state.globalSettingsEditor, 2);
}

TEST_F(MultiCommonTreeTest, RecordValuesOutsideTheTablesCheckNothing)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonMicroTuning));
    TreeMultiCommon::KeepState before;
    tree->saveState(before);
    // Every field of these records is out of range: below 0, past the end of its table, or the
    // largest int, which would overflow if anything were added before the range check. The state
    // must stay as it was, field by field, and the open page with it.
    const TreeMultiCommon::KeepState bad[] = {{7, -1, 9, 99}, {-5, 4, -1, -1}, {3, 0x7FFFFFFF, 3, 5}};
    for (const TreeMultiCommon::KeepState& record : bad)
    {
        SCOPED_TRACE(record.group);
        tree->loadState(record);
        TreeMultiCommon::KeepState after;
        tree->saveState(after);
        EXPECT_EQ(after.group, before.group);
        EXPECT_EQ(after.globalSettingsEditor, before.globalSettingsEditor);
        EXPECT_EQ(after.multiCommonEditor, before.multiCommonEditor);
        EXPECT_EQ(after.effectSelect, before.effectSelect);
        EXPECT_TRUE(tree->button(TreeMultiCommon::ButtonMicroTuning)->isChecked());
        EXPECT_EQ(tree->currentEditor(), tree->multiCommonMicroTuning());
    }
}

TEST_F(MultiCommonTreeTest, VoiceModeShowsThePlainButtonAndTheGlobalGroupAndLowersTheLibraryFlagAgain)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonMultiName));
    // The flag starts low. Switching the mode hands a page to the window, and the flag must be low
    // again when voiceMode returns, whatever it was in between.
    window->setKeepLibraryOnSelect(false);
    centre->voiceMode(true);
    EXPECT_FALSE(window->getKeepLibraryOnSelect());
    EXPECT_FALSE(tree->findChild<QWidget*>(QStringLiteral("selectVoiceMode"))->isHidden());
    EXPECT_TRUE(tree->findChild<QWidget*>(QStringLiteral("selectGlobalSettingsMultiCommon"))->isHidden());
    EXPECT_TRUE(tree->findChild<QWidget*>(QStringLiteral("treeMultiCommonSelect"))->isHidden());
    EXPECT_FALSE(tree->button(TreeMultiCommon::ButtonGlobalMasterFXEQ)->isHidden());
    EXPECT_TRUE(PageFormRows::samePicture(tree->property("backgroundPixmap").value<QPixmap>(),
                                          ":/img/center/frul_bak_inf_voi_global.png"));
    EXPECT_EQ(tree->group(), 0) << "the global group wins over the multi-common selection";
    // The three global pages are all accepted, because the test is about the group: the multi name
    // page chosen before must not stay open once its buttons are hidden.
    EXPECT_TRUE(tree->currentEditor() == tree->multiCommonControllerAssign() ||
                tree->currentEditor() == tree->multiCommonMasterFXEQ() ||
                tree->currentEditor() == tree->multiCommonMicroTuning());
    EXPECT_EQ(window->getCurrentPage(), tree->currentEditor());

    centre->voiceMode(false);
    EXPECT_TRUE(tree->findChild<QWidget*>(QStringLiteral("selectVoiceMode"))->isHidden());
    EXPECT_TRUE(tree->button(TreeMultiCommon::ButtonGlobalMasterFXEQ)->isHidden());
    // Qt keeps auto-exclusive buttons with the same parent to one checked button. The hidden
    // button is taken out of that set, so it cannot compete with the two global buttons that can
    // still be seen.
    EXPECT_FALSE(tree->button(TreeMultiCommon::ButtonGlobalMasterFXEQ)->autoExclusive());
    EXPECT_TRUE(PageFormRows::samePicture(tree->property("backgroundPixmap").value<QPixmap>(),
                                          ":/img/center/frul_bak_inf_mul_global.png"));
}

TEST_F(MultiCommonTreeTest, TheMultiCommonEffectBlockIsKeptWhileThePageIsNotCurrent)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonMultiEffect));
    auto* effect = qobject_cast<EffectSuperClass*>(tree->multiCommonEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->currentSelection(), kEffectSelectChorus);
    // The reverb differs from the chorus the page starts with, so the 3 expected below cannot be
    // just the starting value.
    effect->selectReverb->click();
    settle();
    centre->setPart(0);
    TreeMultiCommon::KeepState state;
    tree->saveState(state);
    EXPECT_EQ(state.effectSelect, 3);
    // The other way round: a block loaded while another tree is shown must reach the page itself,
    // not just the saved value.
    state.effectSelect = 2;
    tree->loadState(state);
    EXPECT_EQ(effect->currentSelection(), kEffectSelectChorus);
}

// --- compare, edit flags, keys
// ------------------------------------------------------------------------------

TEST_F(MultiCommonTreeTest, ASecondCompareOnReachesThePagesOnce)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    CEditor* page = tree->multiCommonMultiName();
    ASSERT_NE(page, nullptr);
    tree->compareMode(true);
    ASSERT_NE(page->compareMaskLabel(), nullptr);
    EXPECT_FALSE(page->compareMaskLabel()->isHidden());
    // Taken away behind the tree's back: a second call that reached the page would lay it again.
    page->compareMaskLabel()->hide();
    tree->compareMode(true);
    EXPECT_TRUE(page->compareMaskLabel()->isHidden());
    // Switching compare off must also clear what the tree remembers about it. If it did not, the
    // next switch on would be taken for a repeat and the mask would stay hidden.
    tree->compareMode(false);
    tree->compareMode(true);
    EXPECT_FALSE(page->compareMaskLabel()->isHidden());
    tree->compareMode(false);
    EXPECT_TRUE(page->compareMaskLabel()->isHidden());
}

TEST_F(MultiCommonTreeTest, TheEditFlagsFollowTheirParametersAndTheMultiFlagHidesInVoiceMode)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonControllerAssign));
    CEditor* page = tree->currentEditor();
    ASSERT_NE(page, nullptr);
    // Two of the three flags are raised and the global one is left at 0, so a page that showed
    // them all together, or mixed up their addresses, would fail.
    writeFlag(tree, "FEkEditFlag/kAll", 1);
    writeFlag(tree, "FEkEditFlag/kMulti", 1);
    EXPECT_FALSE(page->fileEditFlag()->isHidden());
    EXPECT_TRUE(page->globalEditFlag()->isHidden());
    EXPECT_FALSE(page->multiEditFlag()->isHidden());
    // Now one flag rises while another falls, which shows that each label follows its own
    // parameter in both directions.
    writeFlag(tree, "FEkEditFlag/kGlobal", 1);
    writeFlag(tree, "FEkEditFlag/kAll", 0);
    EXPECT_TRUE(page->fileEditFlag()->isHidden());
    EXPECT_FALSE(page->globalEditFlag()->isHidden());
    centre->voiceMode(true);
    // The parameter is still 1 here; it is the mode that hides the label. The editor is asked for
    // anew because the switch may have put another page in place of the one noted above.
    EXPECT_TRUE(tree->currentEditor()->multiEditFlag()->isHidden());
    centre->voiceMode(false);
}

TEST_F(MultiCommonTreeTest, ArrowKeysMoveBetweenATabAndItsGroupsCheckedButton)
{
    centre->voiceMode(false);
    centre->setMultiCommon();
    press(tree->button(TreeMultiCommon::ButtonMicroTuning));
    // Calls the filter directly instead of sending the event, because its return value, whether
    // the key was taken, is what the tests need to see.
    auto key = [this](QObject* on, int which)
    {
        QKeyEvent event(QEvent::KeyPress, which, Qt::NoModifier);
        return tree->eventFilter(on, &event);
    };
    // A window's own focusWidget names the child that was last given the focus, even when the
    // window is not active, so the test does not depend on the desktop handing the window the
    // keyboard.
    QWidget* top = tree->window();
    EXPECT_TRUE(key(find("selectGlobalSettings"), Qt::Key_Right));
    EXPECT_EQ(top->focusWidget(), tree->button(TreeMultiCommon::ButtonMicroTuning));
    EXPECT_TRUE(key(tree->button(TreeMultiCommon::ButtonMicroTuning), Qt::Key_Left));
    EXPECT_EQ(top->focusWidget(), find("selectGlobalSettings"));
    // The global group is still the active one, but the way right leads to the checked button of
    // the tab's own group, here the effect button that is checked from construction.
    EXPECT_TRUE(key(find("selectMultiCommon"), Qt::Key_Right));
    EXPECT_EQ(top->focusWidget(), tree->button(TreeMultiCommon::ButtonMultiEffect));
    // The way back works from a button that is not checked as well: it leads to the tab of the
    // button's group.
    EXPECT_TRUE(key(tree->button(TreeMultiCommon::ButtonMultiName), Qt::Key_Left));
    EXPECT_EQ(top->focusWidget(), find("selectMultiCommon"));
    EXPECT_FALSE(key(find("selectGlobalSettings"), Qt::Key_Up));
    // Just the press may be taken. If the release were handled too, one stroke of the key would
    // move the focus twice.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(tree->eventFilter(find("selectGlobalSettings"), &release));

    centre->voiceMode(true);
    // The tabs are hidden in voice mode, so Left has no tab to go to and the key is passed on.
    // Right still works from the plain button that takes their place.
    EXPECT_FALSE(key(tree->button(TreeMultiCommon::ButtonMicroTuning), Qt::Key_Left)) << "not in voice mode";
    EXPECT_TRUE(key(tree->findChild<QWidget*>(QStringLiteral("selectVoiceMode")), Qt::Key_Right));
    centre->voiceMode(false);
}

// --- the audio-input tree
// ------------------------------------------------------------------------------------

TEST_F(MultiCommonTreeTest, TheAudioInputTreeShowsItsEffectPageBoundToThePart)
{
    ADzNetEffect* page = audio->aDzNetEffect();
    ASSERT_NE(page, nullptr);
    // This tree has one page and counts it as current from the start, before it is first shown.
    EXPECT_EQ(audio->currentEditor(), page);
    centre->setADzNet(1);
    EXPECT_EQ(window->getCurrentPage(), page);
    EXPECT_EQ(page->currentPart(), 1);
    // Moved behind the tree's back: the same part again does not re-target the page.
    page->setPartWithoutAssign(0);
    // The tree compares with the part it remembers, 1, and not with the page, which now says 0. It
    // takes the call for a repeat and leaves the page alone.
    audio->setPart(1);
    EXPECT_EQ(page->currentPart(), 0);
    // Going through another part makes the tree's remembered value change, so the way back to 1 is
    // a real change and reaches the page again.
    audio->setPart(0);
    audio->setPart(1);
    EXPECT_EQ(page->currentPart(), 1);
}

TEST_F(MultiCommonTreeTest, TheAudioInputTreeSavesTheReverbAndAFreshTreeShowsIt)
{
    centre->setADzNet(0);
    ADzNetEffect* page = audio->aDzNetEffect();
    ASSERT_NE(page, nullptr);
    page->selectReverb->click();
    settle();
    // Another tree is brought to the front before saving, so the reverb has to be kept while the
    // audio-input tree is hidden.
    centre->setMultiCommon();
    TreeADzNet::KeepState saved;
    audio->saveState(saved);
    EXPECT_EQ(saved.effectSelect, 3);
    EXPECT_EQ(audio->effectSelect(), 3);

    std::unique_ptr<MainEditorIEditorExtensions> other(
        new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
    other->EX_postInitialize(api);
    settle();
    TreeADzNet* fresh = other->getTreeAndInfo()->adzNetTree();
    // Loaded without showing the tree first: the page must already have the reverb selected, not
    // wait until it is opened.
    fresh->loadState(saved);
    ADzNetEffect* freshPage = fresh->aDzNetEffect();
    ASSERT_NE(freshPage, nullptr);
    EXPECT_EQ(freshPage->currentSelection(), kEffectSelectReverb);
    QWidget* shown = freshPage->stackEffectParam->currentWidget();
    ASSERT_NE(shown, nullptr);
    // The stack may hold the reverb's page directly or inside a wrapping widget; both count as
    // shown.
    EXPECT_TRUE(shown == freshPage->reverbParam() || shown->isAncestorOf(freshPage->reverbParam()));
    other.reset();
    settle();
}

TEST_F(MultiCommonTreeTest, TheAudioInputTreeSkipsBlocksOutsideItsRange)
{
    centre->setADzNet(0);
    // Sets a known block first, so a skipped value can be told from one that was taken: after a
    // bad value 3 must still be saved, not the chorus's 2.
    audio->loadState({3});
    for (int bad : {-1, 4, 5, 0x7FFFFFFF})
    {
        audio->loadState({bad});
        TreeADzNet::KeepState state;
        audio->saveState(state);
        EXPECT_EQ(state.effectSelect, 3) << bad;
    }
    // A good value after the bad ones is still taken, so skipping does not stop the tree from
    // loading later records.
    audio->loadState({2});
    TreeADzNet::KeepState state;
    audio->saveState(state);
    EXPECT_EQ(state.effectSelect, 2);
}

TEST_F(MultiCommonTreeTest, ASecondCompareOnReachesTheAudioInputPageOnce)
{
    centre->setADzNet(0);
    CEditor* page = audio->aDzNetEffect();
    ASSERT_NE(page, nullptr);
    // This tree keeps its own memory of the compare state, apart from the multi-common tree's, so
    // the same steps are gone through here: on, a repeat that must not reach the page, then off
    // and on again.
    audio->compareMode(true);
    ASSERT_NE(page->compareMaskLabel(), nullptr);
    EXPECT_FALSE(page->compareMaskLabel()->isHidden());
    page->compareMaskLabel()->hide();
    audio->compareMode(true);
    EXPECT_TRUE(page->compareMaskLabel()->isHidden());
    audio->compareMode(false);
    audio->compareMode(true);
    EXPECT_FALSE(page->compareMaskLabel()->isHidden());
    audio->compareMode(false);
}

TEST_F(MultiCommonTreeTest, TheAudioInputTreesMultiFlagHidesInVoiceMode)
{
    centre->setADzNet(0);
    CEditor* page = audio->currentEditor();
    ASSERT_NE(page, nullptr);
    centre->voiceMode(false);
    // The notifier searched for is a child of the audio-input tree itself, not the one the
    // multi-common tree uses for the same address.
    writeFlag(audio, "FEkEditFlag/kMulti", 1);
    EXPECT_FALSE(page->multiEditFlag()->isHidden());
    centre->voiceMode(true);
    EXPECT_TRUE(page->multiEditFlag()->isHidden());
    centre->voiceMode(false);
}

} // namespace MultiCommonTreeTest
