/*
 * Checks how a GUI editor moves values, input and drawing between its controls and a wrapper. A
 * change made on a control goes out through the wrapper to the effect and is offered back to the
 * controls, while a change made in the effect is picked up from the storage by the next DoIdle.
 * DoUpdate then paints the panes that asked for it, so the tests call the idle before the update.
 * The fixture opens and paints a panel before each test, and small panes defined further down
 * probe focus, nested dispatch and the order of destruction.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FrameworkTestSupport.h"
#include "effectframework/JGuiEditor.h"

namespace gui_editor_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The recorded Parameter struct has neither a comparison nor a printer, so its entries are copied
// into pairs, which ElementsAre and Pair can match and print.
std::vector<std::pair<long, float>> Sent(const RecordingWrapper& wrapper)
{
    std::vector<std::pair<long, float>> sent;
    for (const RecordingWrapper::Parameter& p : wrapper.effectParameters)
        sent.emplace_back(p.index, p.value);
    return sent;
}

// A panel of eight dials and a meter, painted once.
class Editor : public testing::Test
{
protected:
    void SetUp() override { Paint(); }

    // The default point lies outside the 302 x 36 panel, so an idle without an argument puts the
    // mouse over no control. The point is given both to the event back end and as an argument, so
    // the editor finds the same place either way.
    void Idle(const JPoint& mouse = JPoint{500, 500})
    {
        rig.eventImp.mouse = mouse;
        rig.editor.DoIdle(&rig.event, mouse, 0, 0, rig.clock.now);
    }

    // The idle comes first so that values it hands over are part of the painting. The two logs are
    // cleared last, so a test sees only its own draws and offers. The wrapper's records are kept,
    // which is why the bitmap test still finds the panel's request for 12.
    void Paint()
    {
        Idle();
        rig.editor.DoUpdate(&rig.canvas, rig.clock.now, kKVP_Rect0000);
        rig.log->Clear();
        rig.editor.offered.clear();
    }

    // SetClipRect is kept beside the drawing calls because it shows which area was opened for
    // painting; a neighbour painted by mistake would add its own clip.
    std::vector<std::string> Drawn() const
    {
        return rig.log->Only({"SetClipRect", "DrawBitmapCopy", "FillRect"});
    }

    PanelRig rig{8};
};

TEST_F(Editor, OpenGivesEveryControlItsStoredValue)
{
    EXPECT_TRUE(rig.editor.IsOpen());
    // Row 3 stores 10 x 3 = 30 in the range 0 to 127, so the dial holds 30 / 127, about 0.236.
    EXPECT_FLOAT_EQ(rig.editor.dialPanes[3]->GetValue(), 30.0f / 127.0f);
    long width = 0, height = 0;
    rig.editor.GetSize(width, height);
    // The eighth cell starts at 7 x 40 = 280 and its dial is 22 wide, hence 302. The height 36 is
    // the lower edge of the meter.
    EXPECT_EQ(width, 302) << "the root view grows around the panel";
    EXPECT_EQ(height, 36);
    EXPECT_FALSE(rig.editor.GetUpdateFlag()) << "the first paint drew everything";
    EXPECT_TRUE(rig.editor.dialPanes[0]->GetMouseEnabled());
    EXPECT_FALSE(rig.editor.meter->GetMouseEnabled()) << "meters take no mouse input";
}

TEST_F(Editor, ADragGoesThroughTheWrapperAndRedrawsOnlyTheDraggedDial)
{
    JAnimDial* dial = rig.editor.dialPanes[2];
    // Dial 2 covers x 80 to 102 and y 0 to 22, with its centre at (91, 11). The press left of the
    // centre already sets 0.2, and the drag to the point straight above it sets 0.5, so two values
    // are expected.
    EXPECT_TRUE(rig.editor.DoMouseDown(&rig.event, JPoint{81, 11}, kKVP_ButtonPrimary, 0, 1000));
    EXPECT_EQ(rig.editor.GetPaneByMouseDragged(), dial);
    EXPECT_TRUE(rig.editor.DoMouseDragged(&rig.event, JPoint{91, 1}, kKVP_ButtonPrimary, 0, 1030));
    EXPECT_FALSE(rig.editor.DoMouseUp(&rig.event, JPoint{91, 1}, 0, 0, 1060));
    EXPECT_EQ(rig.editor.GetPaneByMouseDragged(), nullptr);

    EXPECT_THAT(Sent(rig.wrapper), ElementsAre(Pair(2, 0.2f), Pair(2, 0.5f)));
    EXPECT_FLOAT_EQ(rig.effect.DoGetParameter(2), 0.5f) << "the value reached the effect through the wrapper";
    EXPECT_FLOAT_EQ(dial->GetValue(), 0.5f) << "and came back to the dial";
    EXPECT_THAT(rig.editor.offered, ElementsAre(Pair(2, 0.2f), Pair(2, 0.5f)));

    rig.editor.offered.clear();
    // The dragged value was offered on its way back from the wrapper. The idle must not take it
    // for a change made by the effect and offer it again.
    Idle();
    EXPECT_THAT(rig.editor.offered, IsEmpty()) << "the idle finds nothing new in the storage";
    ASSERT_TRUE(rig.editor.GetUpdateFlag());
    rig.editor.DoUpdate(&rig.canvas, 1090, kKVP_Rect0000);
    // At 0.5 the dial shows the middle one of its 31 frames, number 15, and 15 x 22 = 330 is where
    // that frame starts in the bitmap.
    EXPECT_THAT(Drawn(), ElementsAre("screen.SetClipRect 80 0 102 22",
                                     "screen.DrawBitmapCopy #12 80 0 102 22 from 0 330"));
    EXPECT_FALSE(rig.editor.GetUpdateFlag());
}

TEST_F(Editor, ANewMeterLevelRedrawsOnlyTheMeter)
{
    JVuBuffer* vu = nullptr;
    rig.effect.GetEffectProperty(kKVP_PropertyVuBuffer, &vu);
    ASSERT_NE(vu, nullptr);
    // SetValue queues the level and Update makes it current; the idle carries it to the meter. At
    // 0.5 the bar fills 50 of the 100 pixels of its frame.
    vu->SetValue(0, 0.5f, 0);
    vu->Update();
    Idle();
    rig.editor.DoUpdate(&rig.canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(Drawn(), ElementsAre("screen.SetClipRect 0 30 100 36", "screen.FillRect 0 30 50 36"));
}

TEST_F(Editor, SetEffectParameterClampsForTheWrapperAndOffersEveryIndexToTheControls)
{
    // The tag -1 equals the index -1 sent below, so this control shows whether an index outside
    // the storage still gets to the controls.
    JControl* untagged = new JControl(&rig.editor, JRect{0, 40, 5, 45}, -1);
    rig.editor.AddControl(untagged);
    rig.editor.SetEffectParameter(3, 1.7f);
    EXPECT_THAT(Sent(rig.wrapper), ElementsAre(Pair(3, 1.0f)));
    EXPECT_EQ(rig.editor.dialPanes[3]->GetValue(), 1.0f);

    // The storage has the indexes 0 to 7, so -1 and 8 lie just beyond its two ends. The one
    // recorded entry is the clamped 1.0 from before.
    rig.editor.SetEffectParameter(-1, 0.5f);
    rig.editor.SetEffectParameter(8, 0.5f);
    EXPECT_EQ(rig.wrapper.effectParameters.size(), 1u) << "indexes outside the storage are not sent";
    EXPECT_EQ(untagged->GetValue(), 0.5f) << "but still offered to the controls";
}

TEST_F(Editor, AnIdleHandsOnlyChangedStoredValuesToTheControls)
{
    Idle();
    EXPECT_THAT(rig.editor.offered, IsEmpty());
    // The effect is changed directly, past the editor, so nothing is offered until the idle
    // compares the storage with what it last saw.
    rig.effect.DoSetParameter(4, 0.9f);
    Idle();
    EXPECT_THAT(rig.editor.offered, ElementsAre(Pair(4, 0.9f)));
    EXPECT_EQ(rig.editor.dialPanes[4]->GetValue(), 0.9f);

    rig.editor.offered.clear();
    // Ordered comparisons with NaN are false, so a check such as "difference above a limit" would
    // miss this change. NaN also never equals itself, which is why the offer is tested with isnan
    // and not with ElementsAre.
    rig.effect.DoSetParameter(5, std::numeric_limits<float>::quiet_NaN());
    Idle();
    ASSERT_EQ(rig.editor.offered.size(), 1u);
    EXPECT_EQ(rig.editor.offered[0].first, 5);
    EXPECT_TRUE(std::isnan(rig.editor.offered[0].second)) << "a value turned NaN counts as changed";
}

TEST_F(Editor, BitmapsAreMadeOncePerResourceIdentifier)
{
    JBitmap* first = rig.editor.GetBitmap(12);
    EXPECT_EQ(rig.editor.GetBitmap(12), first);
    EXPECT_THAT(rig.wrapper.bitmapRequests, ElementsAre(12)) << "the panel's own request was the only one";
    // Two failed requests are made in a row, so the second lookup runs after a failure. The
    // request for 12 that follows must still find the first bitmap without asking the wrapper
    // again.
    EXPECT_EQ(rig.editor.GetBitmap(99), nullptr) << "the wrapper has no image 99";
    EXPECT_EQ(rig.editor.GetBitmap(50), nullptr) << "the cache holds no bitmap without image to look through";
    EXPECT_EQ(rig.editor.GetBitmap(12), first);
    EXPECT_THAT(rig.wrapper.bitmapRequests, ElementsAre(12, 99, 50));
}

TEST_F(Editor, EditorPropertiesAnswerByTheirTable)
{
    // Null data is refused for the sample rate but accepted for the start of processing. The last
    // two identifiers are refused although they come with data.
    EXPECT_FALSE(rig.editor.SetEditorProperty(kKVP_PropertySampleRate, nullptr));
    EXPECT_TRUE(rig.editor.SetEditorProperty(kKVP_PropertyStartProcess, nullptr));
    long anything = 1;
    EXPECT_FALSE(rig.editor.SetEditorProperty(kKVP_PropertyTimeInfo, &anything));
    EXPECT_FALSE(rig.editor.SetEditorProperty(13, &anything));
    JGuiEditor* self = nullptr;
    EXPECT_TRUE(rig.editor.GetEditorProperty(kKVP_EditorPropertyGuiEditor, &self));
    EXPECT_EQ(self, &rig.editor);
    EXPECT_FALSE(rig.editor.GetEditorProperty(5, &self));
}

TEST_F(Editor, ADefinitionChangeRefreshesTheControlsOfThatParameter)
{
    JParameterStorageBase* storage = nullptr;
    rig.effect.GetEffectProperty(kKVP_PropertyParameterStorage, &storage);
    // The storage is changed before the notice is sent, because the controls are refreshed from
    // it. The neighbour, dial 2, keeps 127, which shows that the refresh is limited to one index.
    storage->SetJLibMaxValue(1, 50.0f);
    rig.effect.ParameterInfoChanged(1);
    EXPECT_EQ(rig.editor.dialPanes[1]->GetJLibMaxValue(), 50.0f);
    EXPECT_EQ(rig.editor.dialPanes[2]->GetJLibMaxValue(), 127.0f);
    EXPECT_THAT(rig.editor.offered, ElementsAre(Pair(1, storage->GetNormalizedValue(1))));
}

TEST_F(Editor, APressOnTheBackgroundEndsTheDragAndTheKeyboardRouting)
{
    JAnimDial* dial = rig.editor.dialPanes[0];
    rig.editor.DoMouseDown(&rig.event, JPoint{1, 11}, kKVP_ButtonPrimary, 0, 1000);
    EXPECT_EQ(rig.editor.GetPaneByLastEdit(), dial);
    // The point (300, 30) is inside the root view but below the dials and right of the meter. At
    // time 2000 the press is also well past the 200 ms double-click interval.
    EXPECT_FALSE(rig.editor.DoMouseDown(&rig.event, JPoint{300, 30}, kKVP_ButtonPrimary, 0, 2000));
    EXPECT_EQ(rig.editor.GetPaneByMouseDragged(), nullptr);
    EXPECT_EQ(rig.editor.GetPaneByLastEdit(), nullptr);
    EXPECT_FALSE(rig.editor.DoMouseDragged(&rig.event, JPoint{1, 1}, kKVP_ButtonPrimary, 0, 2010));
}

TEST_F(Editor, AWheelOverAControlMakesItTheTargetOfTheArrowKeys)
{
    JAnimDial* dial = rig.editor.dialPanes[1];
    Idle(JPoint{50, 11});
    EXPECT_EQ(rig.editor.GetPaneByMouseOver(), dial);
    EXPECT_TRUE(rig.editor.DoMouseWheel(&rig.event, JPoint{50, 11}, 1, 0));
    EXPECT_EQ(rig.editor.GetPaneByLastEdit(), dial);
    // The pointer leaves the dial before the key is pressed, so the key must follow the last
    // edited pane and not the pane under the mouse. The wheel step and the arrow key each add 0.01
    // to the stored 10 / 127.
    Idle(JPoint{500, 500});
    EXPECT_EQ(rig.editor.GetPaneByMouseOver(), nullptr);
    EXPECT_TRUE(rig.editor.DoKeyDown(&rig.event, 0, 0, kKVP_KeyUp, 0));
    EXPECT_FALSE(rig.editor.DoKeyDown(&rig.event, 'a', 0, 0, 0));
    ASSERT_EQ(rig.wrapper.effectParameters.size(), 2u);
    EXPECT_EQ(rig.wrapper.effectParameters[0].index, 1);
    EXPECT_FLOAT_EQ(rig.wrapper.effectParameters[0].value, 10.0f / 127.0f + 0.01f);
    EXPECT_FLOAT_EQ(rig.wrapper.effectParameters[1].value, 10.0f / 127.0f + 0.02f);
}

TEST_F(Editor, DialEditModeReachesEveryDialAndSizeReachesTheWrapper)
{
    rig.editor.SetDialEditMode(kKVP_DialEditLinear);
    for (JAnimDial* dial : rig.editor.dialPanes)
        EXPECT_EQ(dial->GetEditMode(), kKVP_DialEditLinear);
    rig.editor.SetSize(400, 80);
    EXPECT_THAT(rig.wrapper.sizes, ElementsAre(JPoint{400, 80}));
    long width = 0, height = 0;
    rig.editor.GetSize(width, height);
    EXPECT_EQ(width, 400);
}

TEST_F(Editor, ARemovedAndDestroyedPaneIsForgotten)
{
    JAnimDial* dial = rig.editor.dialPanes[0];
    rig.editor.DoMouseDown(&rig.event, JPoint{1, 11}, kKVP_ButtonPrimary, 0, 1000);
    rig.editor.RemovePane(dial, true);
    EXPECT_EQ(rig.editor.GetPaneByMouseDragged(), nullptr);
    EXPECT_EQ(rig.editor.GetPaneByLastEdit(), nullptr);
    EXPECT_FALSE(rig.editor.DoMouseDragged(&rig.event, JPoint{1, 1}, kKVP_ButtonPrimary, 0, 1030));
    // Offers a value for the tag of the destroyed dial, which the editor must no longer reach.
    rig.editor.SetParameter(0, 0.3f);
    // The panel's own list still holds the pointer to the destroyed dial, so the entry is taken
    // out by hand.
    rig.editor.dialPanes.erase(rig.editor.dialPanes.begin());
}

// A pane that takes the focus on a press and logs how it loses it; draws a FillRect of its frame.
class FocusPane : public JPane
{
public:
    FocusPane(JGuiEditor* editor, const JRect& frame, CallLog& log) : JPane(editor), log(log)
    {
        SetSize(frame);
    }
    bool TakeFocus(JEvent*, const JPoint&, long, long, unsigned long) override { return true; }
    // Writes down how the focus ended: "commit" if the input was to be kept, "cancel" if it was
    // dropped.
    bool LooseFocus(bool commit) override
    {
        log.push_back(commit ? "commit" : "cancel");
        return true;
    }
    void Draw(JCanvas* canvas, unsigned long) override
    {
        JRect r;
        GetSize(r);
        canvas->FillRect(r);
    }

private:
    CallLog& log;
};

TEST_F(Editor, TheFocusPaneAloneIsRedrawnAndAnyNewValueTakesTheFocusAway)
{
    CallLog focus;
    FocusPane* menu = new FocusPane(&rig.editor, JRect{200, 0, 240, 20}, focus);
    rig.editor.AddPane(nullptr, menu);
    Idle(JPoint{50, 11});
    ASSERT_NE(rig.editor.GetPaneByMouseOver(), nullptr);

    EXPECT_TRUE(rig.editor.DoMouseDown(&rig.event, JPoint{210, 10}, kKVP_ButtonPrimary, 0, 1000));
    EXPECT_EQ(rig.editor.GetFocusPane(), menu);
    rig.editor.DoMouseUp(&rig.event, JPoint{210, 10}, 0, 0, 1010);
    rig.log->Clear();
    // Dial 5 covers x 200 to 222 and so lies under the focus pane. Its wish for an update must
    // wait, since drawing it now would paint over the pane.
    rig.editor.dialPanes[5]->WantUpdate(true);
    rig.editor.DoUpdate(&rig.canvas, 1020, kKVP_Rect0000);
    EXPECT_THAT(rig.log->Only({"FillRect", "DrawBitmapCopy"}), ElementsAre("screen.FillRect 200 0 240 20"));

    Idle(JPoint{50, 11});
    EXPECT_EQ(rig.editor.GetPaneByMouseOver(), nullptr) << "no mouse-over while a pane has the focus";
    EXPECT_EQ(rig.editor.GetFocusPane(), menu);
    rig.editor.SetParameter(6, 0.25f);
    Idle(JPoint{50, 11});
    EXPECT_EQ(rig.editor.GetFocusPane(), nullptr);
    EXPECT_THAT(focus, ElementsAre("cancel"));
}

// A pane that answers its press by pressing the editor again, as a modal loop would.
class NestingPane : public JPane
{
public:
    NestingPane(JGuiEditor* editor, const JRect& frame) : JPane(editor) { SetSize(frame); }
    bool MouseDown(JEvent* event, const JPoint& p, long buttons, long modifiers, unsigned long time) override
    {
        // Calls back into the editor while that is still dispatching the first press. Without the
        // refusal this pane would be pressed again and again without end; nested stays -1 if no
        // press arrives.
        nested = GetGuiEditor()->DoMouseDown(event, p, buttons, modifiers, time) ? 1 : 0;
        return true;
    }
    int nested = -1;
};

TEST_F(Editor, ANestedMouseDispatchIsRefused)
{
    NestingPane* pane = new NestingPane(&rig.editor, JRect{250, 0, 260, 10});
    rig.editor.AddPane(nullptr, pane);
    EXPECT_TRUE(rig.editor.DoMouseDown(&rig.event, JPoint{255, 5}, kKVP_ButtonPrimary, 0, 1000));
    EXPECT_EQ(pane->nested, 0);
}

// A pane that notes, when destroyed, whether its view still held it.
class WitnessPane : public JPane
{
public:
    WitnessPane(JGuiEditor* editor, bool& viewAlive) : JPane(editor), viewAlive(viewAlive) {}
    // This body runs before the JPane destructor, so the link to the super view is still as the
    // editor left it.
    ~WitnessPane() override { viewAlive = GetSuperView() != nullptr; }

private:
    bool& viewAlive;
};

TEST_F(Editor, CloseDestroysTheRootViewLastAndOnlyOnce)
{
    // Starts as false, so a pane that is not destroyed fails the test as well. DoClose must run
    // while this variable lives, because the pane's destructor writes to it.
    bool viewAlive = false;
    rig.editor.AddPane(nullptr, new WitnessPane(&rig.editor, viewAlive));
    rig.editor.DoClose();
    EXPECT_TRUE(viewAlive) << "the root view outlived the panes in it";
    EXPECT_FALSE(rig.editor.IsOpen());
    EXPECT_EQ(rig.editor.closes, 1);
    EXPECT_EQ(rig.wrapper.bitmapsDestroyed, 1);
    rig.editor.DoClose();
    EXPECT_EQ(rig.editor.closes, 1);
    rig.editor.DoUpdate(&rig.canvas, 0, kKVP_Rect0000);
    EXPECT_FALSE(rig.editor.DoMouseDown(&rig.event, JPoint{1, 11}, kKVP_ButtonPrimary, 0, 0));
}

TEST(EditorLifetime, DestroyingAnOpenEditorReleasesItsPanesAndBitmaps)
{
    RecordingWrapper wrapper;
    wrapper.images[12] = JPoint{22, 682};
    DialPanelEditor* editor = new DialPanelEditor(&wrapper, 3);
    editor->DoOpen(kKVP_Point00);
    EXPECT_TRUE(editor->IsOpen());
    // The editor is deleted without DoClose. When the base destructor runs, the derived Close can
    // no longer be reached by a virtual call, so the release must not depend on it. The wrapper
    // holds the counter and must outlive the editor.
    delete editor;
    EXPECT_EQ(wrapper.bitmapsDestroyed, 1);

    DialPanelEditor* closed = new DialPanelEditor(&wrapper, 3);
    ASSERT_NE(closed->GetBitmap(12), nullptr) << "a bitmap may be asked for before the editor opens";
    delete closed;
    EXPECT_EQ(wrapper.bitmapsDestroyed, 2) << "and the editor still owns it";
}

} // namespace gui_editor_test
