#pragma once
// The tree of an effect editor: JPane is the base of everything on screen, JView a pane that holds sub-panes.
//
// Geometry: a pane's frame is given in its super view's coordinates; a view's own coordinates start at its
// frame's top-left (its offset). Editor coordinates are the host widget's, in which the root view's frame
// lies; a pane's editor offset is where the coordinates of its frame start, in editor coordinates. The
// canvas-enable and mouse-enable rectangles are stored relative to the pane's top-left; all zero stands for
// the whole frame.
//
// The framework calls the dispatchers (the Do... operations): they test visibility and enabling, convert the
// point and call the hooks, which subclasses override (Draw ... HitTest). Points reach a dispatcher in editor
// coordinates and a hook in the pane's super-view coordinates, with the event's origin set to the pane's
// editor offset for the length of the hook. The ByTag forms act on this one pane when its tag matches (-1
// matches every tag; a new pane's tag is -2).
//
// Ownership: a pane refers to its GUI editor and its super view; a view refers to its sub-panes and never
// destroys them. Destroying a pane takes it out of its view; destroying a view takes its sub-panes out first.
// The GUI editor owns the panes added through it. GUI thread only; nothing is locked; nothing reports an
// error.

#include "effectframework/JCanvas.h"
#include "effectframework/JCollections.h"
#include "effectframework/JEvent.h"

class JGuiEditor;
class JView;

class JPane
{
public:
    explicit JPane(JGuiEditor* editor);
    virtual ~JPane();
    JPane(const JPane&) = delete;
    JPane& operator=(const JPane&) = delete;

    // The editor is fixed at construction; SetGuiEditor does nothing.
    virtual void SetGuiEditor(JGuiEditor* editor);
    virtual JGuiEditor* GetGuiEditor();
    virtual void SetSuperView(JView* view);
    virtual JView* GetSuperView();
    // A new frame asks for a redraw; the same frame changes nothing.
    virtual void SetSize(const JRect& r);
    virtual void GetSize(JRect& r);
    // Moves the frame's top-left to p, keeping its size.
    virtual void SetOffset(const JPoint& p);
    virtual void GetOffset(JPoint& p);
    virtual void GetEditorOffset(JPoint& p);
    virtual void SetTag(long tag);
    virtual long GetTag();

    // Dispatchers.
    virtual void DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect);
    virtual void DoDraw(JCanvas* canvas, unsigned long time);
    virtual bool DoMouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                             unsigned long time);
    virtual bool DoMouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                unsigned long time);
    virtual bool DoMouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time);
    virtual bool DoMouseWheel(JEvent* event, const JPoint& point, long steps, unsigned long time);
    virtual bool DoKeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool DoKeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool DoKeyUp(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool DoTakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                             unsigned long time);
    virtual bool DoLooseFocus(bool commit);
    virtual void DoBeginMouseOver(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                  unsigned long time);
    virtual void DoEndMouseOver(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                unsigned long time);
    virtual void DoIdleStuff();
    virtual void DoIdle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool DoUpdateRect(JCanvas* canvas, unsigned long time, const JRect& rect);
    virtual JPane* DoHitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                             unsigned long time);

    // Visibility and flags; each getter combines the pane's own flag with its super views'.
    virtual void Show();
    virtual void Hide();
    virtual void ShowByTag(long tag);
    virtual void HideByTag(long tag);
    virtual bool IsShow();
    virtual void WantUpdate(bool on);
    virtual void WantUpdateByTag(long tag, bool on);
    virtual bool GetUpdateFlag();
    virtual void SetCanvasEnabled(bool on);
    virtual void SetCanvasEnabledByTag(long tag, bool on);
    virtual bool GetCanvasEnabled();
    virtual void SetCanvasEnableRect(const JRect& r);
    virtual void GetCanvasEnableRect_SuperViewOrigin(JRect& r);
    virtual void SetMouseEnabled(bool on);
    virtual void SetMouseEnabledByTag(long tag, bool on);
    virtual bool GetMouseEnabled();
    virtual void SetMouseEnableRect(const JRect& r);
    virtual void GetMouseEnableRect_SuperViewOrigin(JRect& r);

    // Hooks, in super-view coordinates; the canvas clip is set before Draw and DisableDraw.
    virtual void Draw(JCanvas* canvas, unsigned long time);
    virtual void DisableDraw(JCanvas* canvas, unsigned long time);
    virtual bool MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time);
    virtual bool MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                              unsigned long time);
    virtual bool MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                         unsigned long time);
    virtual bool MouseWheel(JEvent* event, const JPoint& point, long steps, unsigned long time);
    virtual bool KeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool KeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool KeyUp(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool TakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time);
    virtual bool LooseFocus(bool commit);
    virtual void BeginMouseOver(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                unsigned long time);
    virtual void EndMouseOver(JEvent* event, const JPoint& point, long buttons, long modifiers,
                              unsigned long time);
    virtual void Idle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time);
    // Whether the canvas-enable rectangle overlaps r (both in super-view coordinates); touching is no
    // overlap.
    virtual bool UpdateRect(JCanvas* canvas, unsigned long time, const JRect& r);
    // Nonzero when the point lies in the mouse-enable rectangle; subclasses may answer further nonzero kinds.
    virtual long HitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                         unsigned long time);

private:
    JGuiEditor* guiEditor;
    JView* superView = nullptr;
    JRect frame;
    long tag = -2;
    bool shown = true;
    bool updateWanted = true;
    bool canvasEnabled = true;
    JRect canvasEnableRect;
    bool mouseEnabled = true;
    JRect mouseEnableRect;
    unsigned long lastMouseDownTime = 0;
    bool doubleClick = false;
};

class JView : public JPane
{
public:
    JView(JGuiEditor* editor, const JRect& frame);
    // Takes every sub-pane out, last first; the sub-panes themselves live on.
    ~JView() override;

    void DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect) override;
    void DoDraw(JCanvas* canvas, unsigned long time) override;
    // Routes the test to the sub-panes, topmost (last added) first; a view never answers itself.
    JPane* DoHitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                     unsigned long time) override;

    // Appends the pane on top; false for null or for a pane already held.
    virtual bool AddSubPane(JPane* pane);
    virtual bool RemoveSubPane(JPane* pane);
    virtual void RemoveAllSubPane();
    virtual bool HasSubPane(const JPane* pane);
    virtual long GetNumSubPanes();
    virtual void GetSubPaneOffset(JPoint& p);
    // Grows the frame until it holds every sub-pane's frame; never shrinks.
    virtual void AutoResize();
    virtual void UpdateSubPane(JPane* pane, JCanvas* canvas, unsigned long time, const JRect& rect);
    virtual void UpdateAllSubPane(JCanvas* canvas, unsigned long time, const JRect& rect);
    virtual void DrawSubPane(JPane* pane, JCanvas* canvas, unsigned long time);
    virtual void DrawAllSubPane(JCanvas* canvas, unsigned long time);

private:
    JTemplatePaneCollection<JPane> subPanes;
};
