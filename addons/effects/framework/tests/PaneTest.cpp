/*
 * The tests build small trees of panes and views on the stack, send them presses, drags, releases
 * and draw passes, and compare two logs with the expected lines. ProbePane writes its mouse hooks
 * to a CallLog, while the recording canvas writes its drawing calls to a shared DrawLog. The Panes
 * fixture holds both logs, the canvas, the clock and the event, and the Buffered and Hover
 * fixtures add trees whose views draw through off-screen buffers. Points and rectangles pass
 * through each super-view's offset, so the expected numbers show which coordinate system a call
 * works in. Many tests clear update flags or the draw log between steps, so that a check sees the
 * last step alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "effectframework/JOffscreenView.h"
#include "effectframework/JPane.h"

namespace pane_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

// A pane that fills its frame when drawn and logs its mouse hooks with the local point and the buttons.
class ProbePane : public JPane
{
public:
    // The pane starts without a super-view, and a test attaches it with AddSubPane. The log is
    // kept by reference, so it must outlive the pane.
    ProbePane(const JRect& frame, CallLog& log, std::string name = "P") : JPane(nullptr), log(log), name(name)
    {
        SetSize(frame);
    }

    // Each mouse hook returns this value, and DoMouseDown hands it back to its caller.
    bool answer = true;

    // GetSize gives the frame in the super-view's coordinates, and drawing uses the same system,
    // so the rectangle needs no shift to the pane's own origin.
    void Draw(JCanvas* canvas, unsigned long) override
    {
        JRect r;
        GetSize(r);
        canvas->FillRect(r);
    }
    // It frames where Draw fills, so the draw log shows which of the two hooks ran.
    void DisableDraw(JCanvas* canvas, unsigned long) override
    {
        JRect r;
        GetSize(r);
        canvas->FrameRect(r);
    }
    bool MouseDown(JEvent*, const JPoint& p, long buttons, long, unsigned long) override
    {
        return Log("MouseDown", p, buttons);
    }
    bool MouseDragged(JEvent*, const JPoint& p, long buttons, long, unsigned long) override
    {
        return Log("MouseDragged", p, buttons);
    }
    bool MouseUp(JEvent*, const JPoint& p, long buttons, long, unsigned long) override
    {
        return Log("MouseUp", p, buttons);
    }

private:
    // Builds one line per hook, such as "P MouseDown 50 35 b1" for button bits 1 at (50, 35), and
    // returns the pane's configured answer.
    bool Log(const char* what, const JPoint& p, long buttons)
    {
        log.push_back(name + " " + what + " " + Text(p) + " b" + std::to_string(buttons));
        return answer;
    }

    CallLog& log;
    std::string name;
};

// Members are built in the order of declaration, and that order matters: the screen takes the log,
// the canvas takes the screen, the recording event takes the clock, and the event takes the
// recording event.
class Panes : public testing::Test
{
protected:
    CallLog calls;
    // Shared with the recording canvas, whose lines start with "screen". Buffers created from it
    // write to the same log as off1, off2 and so on, which makes the order of calls across
    // canvases visible.
    std::shared_ptr<DrawLog> log = std::make_shared<DrawLog>();
    RecordingCanvasImp screen{log, "screen", 300, 200};
    JOnscreenCanvas canvas{&screen};
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};

    // Leaves no update request standing, so a later redraw can be traced to the one flag a test
    // sets. The view has to be cleared along with its panes, because a pane's getter also reports
    // its view's flag.
    void ClearFlags(std::initializer_list<JPane*> panes)
    {
        for (JPane* p : panes)
            p->WantUpdate(false);
    }
};

// The pane's frame starts at (40, 30) inside a view at (10, 10), so it covers 50 to 70 by 40 to 60
// in the root. The point (60, 45) lies inside it, while (45, 45) meets the view alone.
TEST_F(Panes, NestedPressReachesThePaneInItsSuperViewCoordinates)
{
    JView root(nullptr, JRect{0, 0, 200, 100});
    JView v(nullptr, JRect{10, 10, 110, 90});
    ProbePane p(JRect{40, 30, 60, 50}, calls);
    root.AddSubPane(&v);
    v.AddSubPane(&p);

    // The editor offset is that of the super-view and leaves out the pane's own corner.
    // DoMouseDown subtracts it from the root point: (60, 45) less (10, 10) gives the logged (50,
    // 35).
    JPoint offset;
    p.GetEditorOffset(offset);
    EXPECT_EQ(offset, (JPoint{10, 10}));
    EXPECT_EQ(root.DoHitTest(&event, JPoint{60, 45}, 1, 0, 0), &p);
    EXPECT_EQ(root.DoHitTest(&event, JPoint{45, 45}, 1, 0, 0), nullptr) << "the view never answers itself";

    clock.now = 5000;
    EXPECT_TRUE(p.DoMouseDown(&event, JPoint{60, 45}, 1, 0, 5000));
    EXPECT_THAT(calls, ElementsAre("P MouseDown 50 35 b1"));
    JPoint origin;
    event.GetOrigin(origin);
    EXPECT_EQ(origin, kKVP_Point00) << "the caller's event is unchanged afterwards";
}

struct PressRow
{
    // Serves as the suffix of the test's name, so it must be unique in the list and hold no spaces
    // or punctuation.
    const char* name;
    unsigned long first;
    unsigned long second;
    bool doubleClick;
};

class DoubleClick : public Panes, public testing::WithParamInterface<PressRow>
{
};

// The double-click bit is 8 and is added to the button bits: 1 becomes 9 for the second press and
// its drag, and the release with no button down carries 8. The interval includes its end, so
// presses at 1000 and 1200 still pair up, while 1000 and 1250 do not.
TEST_P(DoubleClick, SecondPressWithinTheIntervalCarriesBit8ThroughItsDragAndRelease)
{
    const PressRow& row = GetParam();
    ProbePane p(JRect{0, 0, 10, 10}, calls);
    p.DoMouseDown(&event, JPoint{1, 1}, 1, 0, row.first);
    p.DoMouseDown(&event, JPoint{1, 1}, 1, 0, row.second);
    p.DoMouseDragged(&event, JPoint{2, 2}, 1, 0, row.second + 10);
    p.DoMouseUp(&event, JPoint{2, 2}, 0, 0, row.second + 20);
    const std::string bits = row.doubleClick ? "b9" : "b1";
    EXPECT_THAT(calls,
                ElementsAre("P MouseDown 1 1 b1", "P MouseDown 1 1 " + bits, "P MouseDragged 2 2 " + bits,
                            std::string("P MouseUp 2 2 ") + (row.doubleClick ? "b8" : "b0")));
}

INSTANTIATE_TEST_SUITE_P(Presses, DoubleClick,
                         testing::Values(PressRow{"Within200ms", 1000, 1150, true},
                                         PressRow{"After250ms", 1000, 1250, false},
                                         PressRow{"ExactlyAt200ms", 1000, 1200, true}),
                         [](const testing::TestParamInfo<PressRow>& info) { return info.param.name; });

// A press at time 150 carries the bit although no press came before it. Tests that expect a plain
// first press therefore use times well above 200, such as 1000 or 5000.
TEST_F(Panes, AFirstPressEarlyInTheHostClockCountsAsADoubleClick)
{
    ProbePane p(JRect{0, 0, 10, 10}, calls);
    p.DoMouseDown(&event, JPoint{1, 1}, 1, 0, 150);
    EXPECT_THAT(calls, ElementsAre("P MouseDown 1 1 b9"));
}

TEST_F(Panes, SameFrameOrOffsetAsksForNoRedraw)
{
    ProbePane p(JRect{5, 5, 15, 25}, calls);
    // Cleared first, so that the flag read below can come from the two setters alone.
    p.WantUpdate(false);
    p.SetSize(JRect{5, 5, 15, 25});
    p.SetOffset(JPoint{5, 5});
    EXPECT_FALSE(p.GetUpdateFlag());
    // A real move keeps the size: the frame of 10 by 20 goes from (5, 5) to (6, 5), so its right
    // edge becomes 16 and its bottom stays 25.
    p.SetOffset(JPoint{6, 5});
    EXPECT_TRUE(p.GetUpdateFlag());
    JRect r;
    p.GetSize(r);
    EXPECT_EQ(r, (JRect{6, 5, 16, 25}));
}

// The pane's getters combine its own state with its view's. Each step changes the view and reads
// the pane, whose own show and enable states are left alone.
TEST_F(Panes, FlagsCombineWithTheSuperViews)
{
    JView v(nullptr, JRect{0, 0, 100, 100});
    ProbePane p(JRect{0, 0, 10, 10}, calls);
    v.AddSubPane(&p);
    v.Hide();
    EXPECT_FALSE(p.IsShow()) << "a hidden view hides its sub-panes";
    v.Show();
    v.SetMouseEnabled(false);
    EXPECT_FALSE(p.GetMouseEnabled());
    v.SetCanvasEnabled(false);
    EXPECT_FALSE(p.GetCanvasEnabled());
    ClearFlags({&v, &p});
    v.WantUpdate(true);
    EXPECT_TRUE(p.GetUpdateFlag()) << "a pane wants an update when its view does";
}

// Tag -1 as an argument matches every pane, whereas -2 is an ordinary match with the tag a new
// pane starts with. ShowByTag(5) thus leaves the untagged pane hidden.
TEST_F(Panes, ByTagActsOnMatchingTagsOrOnEveryTagForMinusOne)
{
    ProbePane untagged(JRect{0, 0, 1, 1}, calls);
    ProbePane five(JRect{0, 0, 1, 1}, calls);
    five.SetTag(5);
    for (JPane* p : {&untagged, &five})
        p->Hide();
    untagged.ShowByTag(5);
    five.ShowByTag(5);
    EXPECT_FALSE(untagged.IsShow());
    EXPECT_TRUE(five.IsShow());
    untagged.ShowByTag(-2);
    EXPECT_TRUE(untagged.IsShow()) << "a new pane's tag is -2";
    five.HideByTag(-1);
    untagged.HideByTag(-1);
    EXPECT_FALSE(five.IsShow());
    EXPECT_FALSE(untagged.IsShow());
}

TEST_F(Panes, DrawClipsToTheCanvasEnableRectangleInSuperViewCoordinates)
{
    ProbePane p(JRect{100, 50, 120, 70}, calls);
    // The enable rectangle is relative to the pane's corner: (2, 2, 8, 8) in a pane at (100, 50)
    // clips to (102, 52, 108, 58). The pane still fills its whole frame, and the clip does the
    // cutting.
    p.SetCanvasEnableRect(JRect{2, 2, 8, 8});
    p.DoDraw(&canvas, 0);
    EXPECT_THAT(log->calls, ElementsAre("screen.Begin", "screen.SetClipRect 102 52 108 58",
                                        "screen.FillRect 100 50 120 70", "screen.End"));
    // Drawing uses up the update request.
    EXPECT_FALSE(p.GetUpdateFlag());

    log->Clear();
    p.SetCanvasEnabled(false);
    p.DoDraw(&canvas, 0);
    EXPECT_THAT(log->Only({"FillRect", "FrameRect"}), ElementsAre("screen.FrameRect 100 50 120 70"))
        << "a canvas-disabled pane draws its disabled look";
}

TEST_F(Panes, UpdateWithAnEmptyRectangleRedrawsExactlyTheFlaggedPanes)
{
    JView root(nullptr, JRect{0, 0, 200, 100});
    JView v(nullptr, JRect{10, 10, 110, 90});
    ProbePane a(JRect{0, 0, 5, 5}, calls, "a");
    ProbePane b(JRect{20, 0, 25, 5}, calls, "b");
    ProbePane c(JRect{50, 50, 60, 60}, calls, "c");
    root.AddSubPane(&v);
    root.AddSubPane(&c);
    v.AddSubPane(&a);
    v.AddSubPane(&b);
    // Without this, flags left from building the tree could cause redraws that the test did not
    // ask for.
    ClearFlags({&root, &v, &a, &b, &c});

    // The pane's left edge at 20 and top at 0 are shifted by the view's (10, 10), which gives the
    // fill at (30, 10). Its neighbours a and c stay untouched.
    b.WantUpdate(true);
    root.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"FillRect"}), ElementsAre("screen.FillRect 30 10 35 15"));

    log->Clear();
    v.WantUpdate(true);
    root.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"FillRect"}),
                ElementsAre("screen.FillRect 10 10 15 15", "screen.FillRect 30 10 35 15"))
        << "a flagged view redraws all of its sub-panes";

    // The pass before has cleared the view's flag as well as those of its panes, so a further pass
    // with no request fills nothing.
    log->Clear();
    root.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"FillRect"}), IsEmpty());
}

TEST_F(Panes, UpdateWithAnAreaRedrawsAPaneThatOverlapsIt)
{
    ProbePane c(JRect{50, 50, 60, 60}, calls);
    // With the flag off, the overlap with the given area is the sole reason for a redraw. The
    // second area starts at 60, exactly where the pane ends, and so shares no space with it.
    c.WantUpdate(false);
    c.DoUpdate(&canvas, 0, JRect{55, 55, 70, 70});
    EXPECT_THAT(log->Only({"FillRect"}), ElementsAre("screen.FillRect 50 50 60 60"));
    log->Clear();
    c.DoUpdate(&canvas, 0, JRect{60, 60, 70, 70});
    EXPECT_THAT(log->Only({"FillRect"}), IsEmpty()) << "touching is no overlap";
}

// The search runs from the last added sub-pane to the first, so the pane that is drawn on top gets
// the input.
TEST_F(Panes, HitTestAnswersTheSubPaneAddedLaterWhereTwoOverlap)
{
    JView root(nullptr, JRect{0, 0, 100, 100});
    ProbePane under(JRect{0, 0, 50, 50}, calls, "under");
    ProbePane over(JRect{25, 25, 75, 75}, calls, "over");
    root.AddSubPane(&under);
    root.AddSubPane(&over);
    EXPECT_EQ(root.DoHitTest(&event, JPoint{30, 30}, 1, 0, 0), &over);
    EXPECT_EQ(root.DoHitTest(&event, JPoint{10, 10}, 1, 0, 0), &under);
    // The rectangle is local to the pane at (25, 25), so it becomes (65, 65, 75, 75) in the root.
    // The point (30, 30) now falls through to the pane beneath, while (70, 70) would still hit
    // until the pane is hidden.
    over.SetMouseEnableRect(JRect{40, 40, 50, 50});
    EXPECT_EQ(root.DoHitTest(&event, JPoint{30, 30}, 1, 0, 0), &under)
        << "only the mouse-enable area takes input";
    over.Hide();
    EXPECT_EQ(root.DoHitTest(&event, JPoint{70, 70}, 1, 0, 0), nullptr);
}

// The width grows from 10 to the 30 that the pane needs, which moves the right edge to 40. The
// height stays 10 because the pane needs just 5, and the view's corner does not move.
TEST_F(Panes, AutoResizeGrowsTheViewToHoldItsSubPanes)
{
    JView v(nullptr, JRect{10, 10, 20, 20});
    ProbePane p(JRect{0, 0, 30, 5}, calls);
    v.AddSubPane(&p);
    v.AutoResize();
    JRect r;
    v.GetSize(r);
    EXPECT_EQ(r, (JRect{10, 10, 40, 20}));
}

TEST_F(Panes, ADraggedPaneThatIsHiddenReceivesItsReleaseOnTheNextDrag)
{
    ProbePane p(JRect{0, 0, 10, 10}, calls);
    p.DoMouseDown(&event, JPoint{1, 1}, 1, 0, 1000);
    p.Hide();
    // The drag finds the pane hidden and ends the gesture with MouseUp in place of MouseDragged,
    // at the drag's point and with its button bits. A pane that was pressed thus still gets a
    // release.
    p.DoMouseDragged(&event, JPoint{3, 3}, 1, 0, 1010);
    EXPECT_THAT(calls, ElementsAre("P MouseDown 1 1 b1", "P MouseUp 3 3 b1"));
    calls.clear();
    EXPECT_FALSE(p.DoMouseDown(&event, JPoint{1, 1}, 1, 0, 2000)) << "a hidden pane takes no press";
    EXPECT_THAT(calls, IsEmpty());
}

// A view does not own its sub-panes: the test deletes one itself and keeps another on the stack
// beyond its view's life. Each destructor cuts the link on the other side, so neither keeps a
// dangling pointer. A duplicate or null pane is refused.
TEST_F(Panes, AddingAndRemovingSubPanesKeepsBothSidesInStep)
{
    JView v(nullptr, JRect{0, 0, 10, 10});
    ProbePane* p = new ProbePane(JRect{0, 0, 1, 1}, calls);
    EXPECT_TRUE(v.AddSubPane(p));
    EXPECT_FALSE(v.AddSubPane(p));
    EXPECT_FALSE(v.AddSubPane(nullptr));
    EXPECT_EQ(p->GetSuperView(), &v);
    delete p;
    EXPECT_EQ(v.GetNumSubPanes(), 0) << "a destroyed pane leaves its view";

    ProbePane q(JRect{0, 0, 1, 1}, calls);
    {
        JView gone(nullptr, JRect{0, 0, 10, 10});
        gone.AddSubPane(&q);
    }
    EXPECT_EQ(q.GetSuperView(), nullptr) << "a destroyed view lets its sub-panes go";
}

// An off-screen view holding one pane, in a root view.
class Buffered : public Panes
{
protected:
    JView root{nullptr, JRect{0, 0, 300, 200}};
    JOffscreenView view{nullptr, JRect{10, 10, 110, 60}};
    // Declared last and so destroyed first, while the view it belongs to still exists.
    ProbePane inner{JRect{5, 5, 15, 15}, calls, "inner"};

    void SetUp() override
    {
        root.AddSubPane(&view);
        view.AddSubPane(&inner);
    }
};

// The buffer has the view's size of 100 by 50 and its own origin, so the pane is filled at (5, 5)
// without the view's offset. The copy then places the buffer at the view's frame in the root.
TEST_F(Buffered, DrawsIntoItsBufferAndCopiesItBackOnEveryPass)
{
    root.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"CreateOffscreen", "FillRect", "DrawCanvasCopy"}),
                ElementsAre("screen.CreateOffscreen off1 0 0 100 50", "off1.FillRect 5 5 15 15",
                            "screen.DrawCanvasCopy off1 10 10 110 60 from 0 0"));

    log->Clear();
    root.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"CreateOffscreen", "FillRect", "DrawCanvasCopy"}),
                ElementsAre("screen.DrawCanvasCopy off1 10 10 110 60 from 0 0"))
        << "an unchanged buffer is still copied onto the target";
}

// The size is unchanged, yet a move alone replaces the buffer. The new one starts without content,
// so the pane is drawn again although nobody flagged it. Clearing the log does not restart the
// numbering, hence off2.
TEST_F(Buffered, MovingTheViewMakesANewBufferAndRedrawsItWhole)
{
    root.DoUpdate(&canvas, 0, kKVP_Rect0000);
    log->Clear();
    view.SetOffset(JPoint{20, 30});
    root.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"CreateOffscreen", "FillRect", "DrawCanvasCopy"}),
                ElementsAre("screen.CreateOffscreen off2 0 0 100 50", "off2.FillRect 5 5 15 15",
                            "screen.DrawCanvasCopy off2 20 30 120 80 from 0 0"));
}

// A hover view over the whole panel with one pane on each layer.
class Hover : public Panes
{
protected:
    // It holds two layers, and a pane joins one through GetBaseView or GetHoverView. The base
    // layer's buffer is created first, so it is off1 and the hover layer's is off2.
    JHoverView view{nullptr, JRect{0, 0, 100, 50}};
    ProbePane below{JRect{0, 0, 10, 10}, calls, "below"};
    ProbePane above{JRect{20, 0, 30, 10}, calls, "above"};

    void SetUp() override
    {
        view.GetBaseView()->AddSubPane(&below);
        view.GetHoverView()->AddSubPane(&above);
    }
};

// A full pass draws the base panes into off1, copies off1 into off2, draws the hover panes on that
// copy and puts off2 on the screen. When a hover pane alone changes, the copy from off1 wipes the
// old hover drawing, so the base panes need no redraw.
TEST_F(Hover, RedrawsTheHoverLayerOverTheCachedBaseAndLeavesTheBaseBufferAlone)
{
    view.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"CreateOffscreen", "FillRect", "DrawCanvasCopy"}),
                ElementsAre("screen.CreateOffscreen off1 0 0 100 50",
                            "screen.CreateOffscreen off2 0 0 100 50", "off1.FillRect 0 0 10 10",
                            "off2.DrawCanvasCopy off1 0 0 100 50 from 0 0", "off2.FillRect 20 0 30 10",
                            "screen.DrawCanvasCopy off2 0 0 100 50 from 0 0"));

    log->Clear();
    above.WantUpdate(true);
    view.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"CreateOffscreen", "FillRect", "DrawCanvasCopy"}),
                ElementsAre("off2.DrawCanvasCopy off1 0 0 100 50 from 0 0", "off2.FillRect 20 0 30 10",
                            "screen.DrawCanvasCopy off2 0 0 100 50 from 0 0"));
}

// Refreshing the base also means drawing the hover pane again, since the new copy of the base
// covers what off2 held.
TEST_F(Hover, ABaseLayerPaneRedrawsIntoTheCachedBase)
{
    view.DoUpdate(&canvas, 0, kKVP_Rect0000);
    log->Clear();
    below.WantUpdate(true);
    view.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"FillRect"}), ElementsAre("off1.FillRect 0 0 10 10", "off2.FillRect 20 0 30 10"));
}

// The wider frame replaces both buffers, so both layers are drawn in full without any flag being
// set.
TEST_F(Hover, ANewFrameRedrawsTheBaseLayerIntoTheNewBuffer)
{
    view.DoUpdate(&canvas, 0, kKVP_Rect0000);
    log->Clear();
    view.SetSize(JRect{0, 0, 120, 50});
    view.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"CreateOffscreen", "FillRect"}),
                ElementsAre("screen.CreateOffscreen off3 0 0 120 50",
                            "screen.CreateOffscreen off4 0 0 120 50", "off3.FillRect 0 0 10 10",
                            "off4.FillRect 20 0 30 10"));
}

TEST_F(Hover, AHiddenHoverViewMakesItsBuffersButDrawsNothing)
{
    view.Hide();
    view.DoUpdate(&canvas, 0, kKVP_Rect0000);
    EXPECT_THAT(log->Only({"FillRect", "DrawCanvasCopy"}), IsEmpty());
    EXPECT_THAT(log->Only({"CreateOffscreen"}), ElementsAre("screen.CreateOffscreen off1 0 0 100 50",
                                                            "screen.CreateOffscreen off2 0 0 100 50"));
}

// The cover pane shares the frame of the base pane, so the layer alone decides which one is found.
// Once it is removed, the same point reaches the base layer.
TEST_F(Hover, HitTestingSeesTheHoverLayerAboveTheBase)
{
    ProbePane cover(JRect{0, 0, 10, 10}, calls, "cover");
    view.GetHoverView()->AddSubPane(&cover);
    EXPECT_EQ(view.DoHitTest(&event, JPoint{5, 5}, 1, 0, 0), &cover);
    view.GetHoverView()->RemoveSubPane(&cover);
    EXPECT_EQ(view.DoHitTest(&event, JPoint{5, 5}, 1, 0, 0), &below);
}

} // namespace pane_test
