// The part tree in the main window: its pages come from the element and part-common pages, bound to the
// tree's part and element; the drum layout; its saved record; the freeze during a voice change.

#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/Editor.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "pages/ElementFilterScale.h"
#include "pages/ElementOscillatorPitch.h"
#include "pages/PartCommonGeneral.h"
#include "panels/TreeAndInfo.h"
#include "panels/Trees.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"

namespace PartTreeTest
{

using PagesTestSupport::settle;

class PartTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new PagesTestSupport::SpyMemAPI();
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
        window->EX_postInitialize(api);
        settle();
        tree = window->getTreeAndInfo()->partTree();
    }
    void TearDown() override
    {
        for (int part : drumParts)
            api->write(61, 2, static_cast<short>(part), 0);
        window.reset();
        api->Release();
        settle();
        server->release();
    }
    void makeDrum(int part)
    {
        api->write(61, 2, static_cast<short>(part), 1);
        drumParts.push_back(part);
        settle();
    }
    // Writes the part's voice-change flag as the memory API does while a voice loads.
    void voiceChange(int part, int value)
    {
        CSimpleNotifier* flag = nullptr;
        for (CSimpleNotifier* notifier : tree->findChildren<CSimpleNotifier*>())
            if (notifier->namedAddress() == QStringLiteral("FEkEditorState/kVoiceChange"))
                flag = notifier;
        ASSERT_NE(flag, nullptr);
        api->write(flag->element, flag->param, static_cast<short>(part), value);
        settle();
    }

    CAppServer* server = nullptr;
    PagesTestSupport::SpyMemAPI* api = nullptr;
    MainEditorTesting::RecordingServices services;
    std::unique_ptr<MainEditorIEditorExtensions> window;
    TreePart* tree = nullptr;
    std::vector<int> drumParts;
};

TEST_F(PartTreeTest, AnElementPageIsBoundToThePartAndTheChosenElement)
{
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
        EXPECT_STREQ(page->metaObject()->className(), c.pageClass);
        if (auto* partPage = qobject_cast<CPartEditor*>(page))
            EXPECT_EQ(partPage->currentPart(), 2) << c.pageClass;
    }
}

TEST_F(PartTreeTest, ADrumVoiceHasNoAllElementsNorLFOAndShowsGeneralForTheLFO)
{
    window->getTreeAndInfo()->setPart(5);
    tree->button(TreePart::ButtonLFO)->click();
    settle();
    EXPECT_STREQ(tree->currentEditor()->metaObject()->className(), "PartCommonLFO");

    makeDrum(5);
    window->getTreeAndInfo()->setPart(5);
    EXPECT_TRUE(tree->isDrumVoice());
    EXPECT_TRUE(tree->button(TreePart::ButtonLFO)->isHidden());
    EXPECT_TRUE(tree->button(TreePart::ButtonElementAll)->isHidden());
    ASSERT_NE(tree->currentEditor(), nullptr);
    EXPECT_STREQ(tree->currentEditor()->metaObject()->className(), "PartCommonGeneral");
    EXPECT_TRUE(qobject_cast<CPartEditor*>(tree->currentEditor())->isDrumVoice());
}

TEST_F(PartTreeTest, TheRecordRoundTripsAndADrumVoiceLeavesAllElements)
{
    EXPECT_EQ(sizeof(TreePart::KeepState), 28u);
    window->getTreeAndInfo()->setPart(1);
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
    TreePart::KeepState all = out;
    all.group = TreePart::GroupElementAll;
    tree->loadState(all);
    tree->saveState(out);
    EXPECT_EQ(out.group, TreePart::GroupElement) << "a drum voice keeps its group";
}

TEST_F(PartTreeTest, AVoiceChangeFreezesTheTreeAndItsEndOnlyThaws)
{
    window->getTreeAndInfo()->setPart(0);
    tree->button(TreePart::ButtonGeneral)->click();
    settle();
    CEditor* page = tree->currentEditor();
    ASSERT_NE(page, nullptr);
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

// --- the multi-common tree ---------------------------------------------------------------------------------

TEST_F(PartTreeTest, MultiCommonInMultiModeASavedGlobalPage0ShowsControllerAssign)
{
    TreeAndInfo* centre = window->getTreeAndInfo();
    TreeMultiCommon* multi = centre->multiCommonTree();
    centre->voiceMode(false);
    TreeMultiCommon::KeepState fresh;
    multi->saveState(fresh);
    EXPECT_EQ(fresh.group, 2);
    EXPECT_EQ(fresh.globalSettingsEditor, 3);
    EXPECT_EQ(fresh.multiCommonEditor, 3);
    EXPECT_EQ(fresh.effectSelect, 2);

    centre->setMultiCommon();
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
    centre->voiceMode(true);
    EXPECT_FALSE(multi->button(TreeMultiCommon::ButtonGlobalMasterFXEQ)->isHidden());
    for (auto b : {TreeMultiCommon::ButtonMultiEffect, TreeMultiCommon::ButtonMultiMasterFXEQ,
                   TreeMultiCommon::ButtonMultiName})
        EXPECT_FALSE(multi->button(b)->isVisibleTo(multi)) << b;
    TreeMultiCommon::KeepState out;
    multi->saveState(out);
    EXPECT_EQ(out.group, 0);
    centre->voiceMode(false);
}

} // namespace PartTreeTest
