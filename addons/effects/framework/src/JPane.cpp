/*
 * Implements the tree of panes that makes up an editor's surface. JPane is a leaf whose Do...
 * methods check state and set up coordinates, then call the plain hooks that derived classes
 * override; JView is a pane that also holds sub-panes. Visibility, enabling and the update flag
 * are looked up through the super views, so a setting on a view governs everything below it. A
 * pane's frame is relative to its super view, and drawing and events both add up the views'
 * offsets to reach it.
 */
#include "effectframework/JPane.h"

#include "effectframework/JGuiEditor.h"

namespace jpane_detail
{

// The common frame of a hook call: for the length of the hook the event's origin is the pane's editor offset
// and the point is in the pane's super-view coordinates; the caller's event is unchanged afterwards.
template <class Hook> auto WithLocalPoint(JPane& pane, JEvent* event, const JPoint& point, Hook&& hook)
{
    JEventStateSt state(event);
    JPoint offset;
    pane.GetEditorOffset(offset);
    // Must precede the conversion, which works from the origin set here.
    event->SetOrigin(offset);
    JPoint local = point;
    event->ConvertGlobalToLocalPoint(local);
    // Returning the call directly also serves the hooks without a result, for which auto becomes
    // void.
    return hook(local);
}

// The same frame for the key hooks, which have no point.
template <class Hook> bool WithEventOrigin(JPane& pane, JEvent* event, Hook&& hook)
{
    JEventStateSt state(event);
    JPoint offset;
    pane.GetEditorOffset(offset);
    event->SetOrigin(offset);
    return hook();
}

// The bit is cleared as well as set, so the hooks see only this pane's own judgement, whatever the
// incoming buttons contained.
long WithDoubleClickBit(long buttons, bool doubleClick)
{
    return doubleClick ? (buttons | kKVP_ButtonDoubleClick) : (buttons & ~kKVP_ButtonDoubleClick);
}

// r (relative to a frame's top-left) in the frame's super-view coordinates; all zero stands for the frame.
JRect InSuperView(const JRect& r, const JRect& frame)
{
    if (r.IsZero())
        return frame;
    // With r 5, 5, 20, 15 and a frame starting at 100, 50 the result is 105, 55, 120, 65.
    return JRect{r.left + frame.left, r.top + frame.top, r.right + frame.left, r.bottom + frame.top};
}

// Asking for -1 addresses panes of every tag.
bool TagMatches(long own, long asked)
{
    return asked == -1 || asked == own;
}

} // namespace jpane_detail

JPane::JPane(JGuiEditor* editor) : guiEditor(editor) {}

// A pane still attached takes itself out of its view's list, which would otherwise keep a dangling
// pointer.
JPane::~JPane()
{
    if (superView != nullptr)
        superView->RemoveSubPane(this);
    guiEditor = nullptr;
}

// Has no effect: the editor given to the constructor stays.
void JPane::SetGuiEditor(JGuiEditor*) {}

JGuiEditor* JPane::GetGuiEditor()
{
    return guiEditor;
}

// Sets only this side of the link. JView::AddSubPane and RemoveSubPane call it to keep it in step
// with their list.
void JPane::SetSuperView(JView* view)
{
    superView = view;
}

JView* JPane::GetSuperView()
{
    return superView;
}

void JPane::SetSize(const JRect& r)
{
    if (r == frame)
        return;
    frame = r;
    WantUpdate(true);
}

void JPane::GetSize(JRect& r)
{
    r = frame;
}

// Moves without resizing: a frame of 10, 10, 60, 40 set to 0, 5 becomes 0, 5, 50, 35.
void JPane::SetOffset(const JPoint& p)
{
    SetSize(JRect{p.x, p.y, p.x + (frame.right - frame.left), p.y + (frame.bottom - frame.top)});
}

void JPane::GetOffset(JPoint& p)
{
    p = JPoint{frame.left, frame.top};
}

// Gives the origin that the pane's frame is measured from, so its own left and top are not
// included. For a pane in a view at 30, 20, itself inside a top view at 100, 50, the recursion
// adds up to 130, 70. A pane without a super view gets 0, 0.
void JPane::GetEditorOffset(JPoint& p)
{
    if (superView == nullptr)
    {
        p = kKVP_Point00;
        return;
    }
    JPoint base;
    superView->GetEditorOffset(base);
    JPoint sub;
    superView->GetSubPaneOffset(sub);
    p = JPoint{base.x + sub.x, base.y + sub.y};
}

void JPane::SetTag(long newTag)
{
    tag = newTag;
}

long JPane::GetTag()
{
    return tag;
}

// Draws if an update was requested here or in a view above, or if the pane touches the damaged
// rectangle.
void JPane::DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect)
{
    if (!IsShow())
        return;
    if (!GetUpdateFlag() && !DoUpdateRect(canvas, time, rect))
        return;
    DoDraw(canvas, time);
}

// Expects the canvas origin to be that of the super view, as JView::DrawSubPane arranges, because
// the clip rectangle is in those coordinates. The state object confines the clip to this pane. A
// hidden pane draws nothing but still loses its update flag; Show sets it again.
void JPane::DoDraw(JCanvas* canvas, unsigned long time)
{
    if (IsShow())
    {
        JCanvasStateSt state(canvas);
        JRect clip;
        GetCanvasEnableRect_SuperViewOrigin(clip);
        canvas->SetClipRect(clip);
        if (GetCanvasEnabled())
            Draw(canvas, time);
        else
            DisableDraw(canvas, time);
    }
    WantUpdate(false);
}

bool JPane::DoMouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return false;
    // With the last press at 1000 and an interval of 500, a press at 1400 is a double click and
    // one at 1600 is not. The result is kept in the member so that the drag and release of this
    // press report the same bit.
    doubleClick = lastMouseDownTime + event->GetDoubleClickTime() >= time;
    lastMouseDownTime = time;
    const long withBit = jpane_detail::WithDoubleClickBit(buttons, doubleClick);
    // A pane that takes the focus consumes the press, and MouseDown is then not called.
    if (DoTakeFocus(event, point, withBit, modifiers, time))
        return true;
    return jpane_detail::WithLocalPoint(*this, event, point,
                                        [&](const JPoint& local)
                                        { return MouseDown(event, local, withBit, modifiers, time); });
}

// If the pane is hidden or disabled in mid-drag, the drag is turned into a release so that the
// pane can end what it began.
bool JPane::DoMouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return DoMouseUp(event, point, buttons, modifiers, time);
    const long withBit = jpane_detail::WithDoubleClickBit(buttons, doubleClick);
    return jpane_detail::WithLocalPoint(*this, event, point,
                                        [&](const JPoint& local)
                                        { return MouseDragged(event, local, withBit, modifiers, time); });
}

// Visibility and enabling are not checked, as a pane that saw the press must also see the release.
bool JPane::DoMouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    const long withBit = jpane_detail::WithDoubleClickBit(buttons, doubleClick);
    return jpane_detail::WithLocalPoint(*this, event, point,
                                        [&](const JPoint& local)
                                        { return MouseUp(event, local, withBit, modifiers, time); });
}

bool JPane::DoMouseWheel(JEvent* event, const JPoint& point, long steps, unsigned long time)
{
    return jpane_detail::WithLocalPoint(
        *this, event, point, [&](const JPoint& local) { return MouseWheel(event, local, steps, time); });
}

bool JPane::DoKeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    return jpane_detail::WithEventOrigin(*this, event,
                                         [&] { return KeyDown(event, key, modifiers, keyCode, time); });
}

bool JPane::DoKeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    return jpane_detail::WithEventOrigin(*this, event,
                                         [&] { return KeyRepeat(event, key, modifiers, keyCode, time); });
}

bool JPane::DoKeyUp(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    return jpane_detail::WithEventOrigin(*this, event,
                                         [&] { return KeyUp(event, key, modifiers, keyCode, time); });
}

bool JPane::DoTakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return false;
    return jpane_detail::WithLocalPoint(*this, event, point,
                                        [&](const JPoint& local)
                                        {
                                            const bool taken =
                                                TakeFocus(event, local, buttons, modifiers, time);
                                            // The editor is told only after the hook has accepted,
                                            // and still within the event frame.
                                            if (taken && guiEditor != nullptr)
                                                guiEditor->SetFocusPane(this);
                                            return taken;
                                        });
}

// The hook runs while the editor still regards the pane as focused. Its answer is only passed on:
// the focus is cleared either way.
bool JPane::DoLooseFocus(bool commit)
{
    const bool answer = LooseFocus(commit);
    if (guiEditor != nullptr)
        guiEditor->SetFocusPane(nullptr);
    return answer;
}

void JPane::DoBeginMouseOver(JEvent* event, const JPoint& point, long buttons, long modifiers,
                             unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return;
    jpane_detail::WithLocalPoint(*this, event, point,
                                 [&](const JPoint& local)
                                 { BeginMouseOver(event, local, buttons, modifiers, time); });
}

void JPane::DoEndMouseOver(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return;
    jpane_detail::WithLocalPoint(*this, event, point,
                                 [&](const JPoint& local)
                                 { EndMouseOver(event, local, buttons, modifiers, time); });
}

void JPane::DoIdleStuff()
{
    if (guiEditor != nullptr)
        guiEditor->DoIdleStuff();
}

void JPane::DoIdle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    jpane_detail::WithLocalPoint(*this, event, point,
                                 [&](const JPoint& local) { Idle(event, local, buttons, modifiers, time); });
}

// The rectangle arrives in global coordinates and is converted with the canvas's current origin,
// so that UpdateRect can compare it with the pane's frame. An all-zero rectangle means that
// nothing is damaged.
bool JPane::DoUpdateRect(JCanvas* canvas, unsigned long time, const JRect& rect)
{
    if (!IsShow() || rect.IsZero())
        return false;
    JCanvasStateSt state(canvas);
    JRect local = rect;
    canvas->ConvertGlobalToLocalRect(local);
    return UpdateRect(canvas, time, local);
}

JPane* JPane::DoHitTest(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return nullptr;
    const long hit = jpane_detail::WithLocalPoint(
        *this, event, point,
        [&](const JPoint& local) { return HitTest(event, local, buttons, modifiers, time); });
    return hit != 0 ? this : nullptr;
}

void JPane::Show()
{
    if (shown)
        return;
    shown = true;
    WantUpdate(true);
}

// Clears only this pane's flag. What lay beneath is not marked, so the caller has to request a
// redraw there, as JOldGuiEditor::ShowMain does.
void JPane::Hide()
{
    if (!shown)
        return;
    shown = false;
    WantUpdate(false);
}

void JPane::ShowByTag(long asked)
{
    if (jpane_detail::TagMatches(tag, asked))
        Show();
}

void JPane::HideByTag(long asked)
{
    if (jpane_detail::TagMatches(tag, asked))
        Hide();
}

// A pane keeps its own setting while a view above is hidden, and reappears with that view.
bool JPane::IsShow()
{
    return shown && (superView == nullptr || superView->IsShow());
}

void JPane::WantUpdate(bool on)
{
    updateWanted = on;
}

void JPane::WantUpdateByTag(long asked, bool on)
{
    if (jpane_detail::TagMatches(tag, asked))
        WantUpdate(on);
}

// A flagged view counts for all panes below it, without their own flags being touched.
bool JPane::GetUpdateFlag()
{
    return updateWanted || (superView != nullptr && superView->GetUpdateFlag());
}

void JPane::SetCanvasEnabled(bool on)
{
    if (on == canvasEnabled)
        return;
    canvasEnabled = on;
    // The state decides between Draw and DisableDraw, so the picture is out of date after a
    // change.
    WantUpdate(true);
}

void JPane::SetCanvasEnabledByTag(long asked, bool on)
{
    if (jpane_detail::TagMatches(tag, asked))
        SetCanvasEnabled(on);
}

bool JPane::GetCanvasEnabled()
{
    return canvasEnabled && (superView == nullptr || superView->GetCanvasEnabled());
}

// The rectangle is relative to the pane's top-left corner, and all zero means the whole pane. No
// redraw is requested.
void JPane::SetCanvasEnableRect(const JRect& r)
{
    canvasEnableRect = r;
}

void JPane::GetCanvasEnableRect_SuperViewOrigin(JRect& r)
{
    r = jpane_detail::InSuperView(canvasEnableRect, frame);
}

void JPane::SetMouseEnabled(bool on)
{
    mouseEnabled = on;
}

void JPane::SetMouseEnabledByTag(long asked, bool on)
{
    if (jpane_detail::TagMatches(tag, asked))
        SetMouseEnabled(on);
}

bool JPane::GetMouseEnabled()
{
    return mouseEnabled && (superView == nullptr || superView->GetMouseEnabled());
}

void JPane::SetMouseEnableRect(const JRect& r)
{
    mouseEnableRect = r;
}

void JPane::GetMouseEnableRect_SuperViewOrigin(JRect& r)
{
    r = jpane_detail::InSuperView(mouseEnableRect, frame);
}

void JPane::Draw(JCanvas*, unsigned long) {}

void JPane::DisableDraw(JCanvas*, unsigned long) {}

// This and the following input hooks answer false, meaning not handled, until a derived class
// overrides them.
bool JPane::MouseDown(JEvent*, const JPoint&, long, long, unsigned long)
{
    return false;
}

bool JPane::MouseDragged(JEvent*, const JPoint&, long, long, unsigned long)
{
    return false;
}

bool JPane::MouseUp(JEvent*, const JPoint&, long, long, unsigned long)
{
    return false;
}

bool JPane::MouseWheel(JEvent*, const JPoint&, long, unsigned long)
{
    return false;
}

bool JPane::KeyDown(JEvent*, char, long, long, unsigned long)
{
    return false;
}

bool JPane::KeyRepeat(JEvent*, char, long, long, unsigned long)
{
    return false;
}

bool JPane::KeyUp(JEvent*, char, long, long, unsigned long)
{
    return false;
}

bool JPane::TakeFocus(JEvent*, const JPoint&, long, long, unsigned long)
{
    return false;
}

bool JPane::LooseFocus(bool)
{
    return false;
}

void JPane::BeginMouseOver(JEvent*, const JPoint&, long, long, unsigned long) {}

void JPane::EndMouseOver(JEvent*, const JPoint&, long, long, unsigned long) {}

void JPane::Idle(JEvent*, const JPoint&, long, long, unsigned long) {}

// Edges that merely touch do not overlap: an area ending at x = 10 is not affected by a rectangle
// starting at 10.
bool JPane::UpdateRect(JCanvas*, unsigned long, const JRect& r)
{
    JRect c;
    GetCanvasEnableRect_SuperViewOrigin(c);
    return c.left < r.right && c.top < r.bottom && c.right > r.left && c.bottom > r.top;
}

// Right and bottom edges are excluded, so for 0 to 10 the point 9 hits and 10 does not, and
// neighbouring panes never both claim a point.
long JPane::HitTest(JEvent*, const JPoint& p, long, long, unsigned long)
{
    JRect m;
    GetMouseEnableRect_SuperViewOrigin(m);
    return (m.left <= p.x && p.x < m.right && m.top <= p.y && p.y < m.bottom) ? 1 : 0;
}

JView::JView(JGuiEditor* editor, const JRect& frame) : JPane(editor)
{
    JPane::SetSize(frame);
}

// Sub-panes are detached, not deleted. Clearing their super view here keeps their own destructors
// from calling back into a view that is gone.
JView::~JView()
{
    while (subPanes.GetNumObjects() > 0)
        JView::RemoveSubPane(subPanes.GetObjectByIndex(subPanes.GetNumObjects() - 1));
}

// If the view itself needs no drawing, each sub-pane decides for itself. Otherwise everything is
// drawn, because the view's background covers the sub-panes.
void JView::DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect)
{
    if (!IsShow())
        return;
    if (!GetUpdateFlag() && !DoUpdateRect(canvas, time, rect))
        UpdateAllSubPane(canvas, time, rect);
    else
        DoDraw(canvas, time);
}

// The view's own picture comes first and the sub-panes go over it, whatever their flags say.
void JView::DoDraw(JCanvas* canvas, unsigned long time)
{
    if (IsShow())
    {
        JPane::DoDraw(canvas, time);
        DrawAllSubPane(canvas, time);
    }
    WantUpdate(false);
}

// A point outside the view's mouse area never reaches the sub-panes. They are asked from last to
// first, the reverse of the drawing order, so the topmost wins. The view does not return itself:
// if no sub-pane is hit, the answer is null.
JPane* JView::DoHitTest(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (JPane::DoHitTest(event, point, buttons, modifiers, time) == nullptr)
        return nullptr;
    for (long i = subPanes.GetNumObjects() - 1; i >= 0; --i)
        if (JPane* hit = subPanes.GetObjectByIndex(i)->DoHitTest(event, point, buttons, modifiers, time))
            return hit;
    return nullptr;
}

// The super view is set only if the list accepted the pane, so a refused pane keeps its earlier
// link.
bool JView::AddSubPane(JPane* pane)
{
    if (!subPanes.AddObject(pane))
        return false;
    pane->SetSuperView(this);
    return true;
}

bool JView::RemoveSubPane(JPane* pane)
{
    if (!subPanes.RemoveObject(pane, false))
        return false;
    pane->SetSuperView(nullptr);
    return true;
}

void JView::RemoveAllSubPane()
{
    while (subPanes.GetNumObjects() > 0)
        RemoveSubPane(subPanes.GetObjectByIndex(subPanes.GetNumObjects() - 1));
}

bool JView::HasSubPane(const JPane* pane)
{
    return subPanes.HasObject(pane);
}

long JView::GetNumSubPanes()
{
    return subPanes.GetNumObjects();
}

// Sub-panes are measured from this view's top-left corner. DrawSubPane and UpdateSubPane shift the
// canvas by the same offset, and the two must agree or clicks would miss what is seen.
void JView::GetSubPaneOffset(JPoint& p)
{
    GetOffset(p);
}

// Grows the view to hold its sub-panes and never shrinks it. Their edges are relative to the view:
// with a frame from 10 to 60 and a sub-pane ending at 80, the width of 50 is too small and the
// right edge becomes 10 + 80 = 90.
void JView::AutoResize()
{
    JRect own;
    GetSize(own);
    for (long i = 0; i < subPanes.GetNumObjects(); ++i)
    {
        JRect sub;
        subPanes.GetObjectByIndex(i)->GetSize(sub);
        if (own.right - own.left < sub.right)
            own.right = own.left + sub.right;
        if (own.bottom - own.top < sub.bottom)
            own.bottom = own.top + sub.bottom;
    }
    SetSize(own);
}

void JView::UpdateSubPane(JPane* pane, JCanvas* canvas, unsigned long time, const JRect& rect)
{
    JCanvasStateSt state(canvas);
    JPoint origin;
    canvas->GetOrigin(origin);
    JPoint offset;
    GetOffset(offset);
    // Added to the current origin, not set outright, so nested views accumulate their offsets. The
    // state object restores the origin, and the next sibling starts from the same place.
    canvas->SetOrigin(JPoint{origin.x + offset.x, origin.y + offset.y});
    pane->DoUpdate(canvas, time, rect);
}

void JView::UpdateAllSubPane(JCanvas* canvas, unsigned long time, const JRect& rect)
{
    for (long i = 0; i < subPanes.GetNumObjects(); ++i)
        UpdateSubPane(subPanes.GetObjectByIndex(i), canvas, time, rect);
}

// Like UpdateSubPane, but the pane is drawn unconditionally because its background has just been
// repainted.
void JView::DrawSubPane(JPane* pane, JCanvas* canvas, unsigned long time)
{
    JCanvasStateSt state(canvas);
    JPoint origin;
    canvas->GetOrigin(origin);
    JPoint offset;
    GetOffset(offset);
    canvas->SetOrigin(JPoint{origin.x + offset.x, origin.y + offset.y});
    pane->DoDraw(canvas, time);
}

// List order is stacking order: a pane added later is painted over earlier ones.
void JView::DrawAllSubPane(JCanvas* canvas, unsigned long time)
{
    for (long i = 0; i < subPanes.GetNumObjects(); ++i)
        DrawSubPane(subPanes.GetObjectByIndex(i), canvas, time);
}
