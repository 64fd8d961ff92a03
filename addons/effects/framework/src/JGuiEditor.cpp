/*
 * Runs a plug-in editor made of panes: it hands idle, mouse, key and draw calls to them and keeps
 * the controls in step with the parameter storage. DoOpen builds the root view, lets Open fill it
 * and pushes the starting values; DoClose and the destructor both end in Release, which drops
 * everything. Idle calls carry values from storage to screen, while an edit travels the other way,
 * from ListenToValueChanged through SetEffectParameter to the wrapper. The dispatch methods share
 * four pane pointers, for focus, drag, mouse-over and last edit, which refer to panes without
 * owning them.
 */
#include "effectframework/JGuiEditor.h"

#include "KvpMath.h"
#include "effectframework/JDial.h"
#include "effectframework/JSlider.h"
#include "effectframework/JVuBuffer.h"

namespace jguieditor_detail
{

// Sets a flag for the length of one mouse dispatch.
class MouseDispatch
{
public:
    // The destructor clears the flag however the scope is left, so an early return cannot leave
    // the editor refusing mouse calls.
    explicit MouseDispatch(bool& flag) : flag(flag) { flag = true; }
    ~MouseDispatch() { flag = false; }
    MouseDispatch(const MouseDispatch&) = delete;
    MouseDispatch& operator=(const MouseDispatch&) = delete;

private:
    bool& flag;
};

// Whether two lists hold the same values; a NaN never equals anything.
bool SameValues(const std::vector<float>& a, const std::vector<float>& b)
{
    // Equal sizes are settled first, which keeps b[i] in range in the loop.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// The value travels as an untyped pointer, so T has to be the type the property id stands for.
// With no wrapper the value stays as the caller set it, which is how DoOpen gets its defaults.
template <class T> bool ReadInto(JGuiEditor& editor, long id, T& value)
{
    return editor.GetEffectProperty(id, &value);
}

} // namespace jguieditor_detail

JGuiEditor::JGuiEditor(JEditorWrapper* wrapper) : wrapper(wrapper) {}

JGuiEditor::~JGuiEditor()
{
    // Cleared first, so IsOpen answers false while the panes are being destroyed. The Close hook
    // runs in DoClose but not on this path.
    open = false;
    Release();
}

void JGuiEditor::Release()
{
    // The plain pointers go null before anything is destroyed, so code running during destruction
    // finds no pane through them. The controls and vuMeters lists are emptied without destroying,
    // because panes holds the same objects and destroys them once. Bitmaps go last, after the
    // panes that may draw with them.
    parameterStorage = nullptr;
    vuBuffer = nullptr;
    rootView = nullptr;
    focusPane = nullptr;
    dragPane = nullptr;
    mouseOverPane = nullptr;
    lastEditPane = nullptr;
    controls.RemoveAllObjects(false);
    vuMeters.RemoveAllObjects(false);
    panes.RemoveAllObjects(true);
    bitmaps.RemoveAllObjects(true);
}

// Separate tests rather than a chain, since one pane can sit in several roles: after an accepted
// mouse down it is both dragPane and lastEditPane.
void JGuiEditor::Forget(JPane* pane)
{
    if (focusPane == pane)
        focusPane = nullptr;
    if (dragPane == pane)
        dragPane = nullptr;
    if (mouseOverPane == pane)
        mouseOverPane = nullptr;
    if (lastEditPane == pane)
        lastEditPane = nullptr;
    if (rootView == pane)
        rootView = nullptr;
}

void JGuiEditor::DropFocusPane()
{
    if (focusPane == nullptr)
        return;
    // The pointer is cleared after the call, so it ends up null even if the pane sets it again
    // while losing the focus.
    JPane* pane = focusPane;
    pane->DoLooseFocus(false);
    focusPane = nullptr;
}

// The count is read again on each pass, so the loop stays in range when an operation changes the
// list. Meters added through AddVuMeter are kept in another list and are not visited.
template <class Operation> void JGuiEditor::ForEachControl(Operation operation)
{
    for (long i = 0; i < controls.GetNumObjects(); ++i)
        operation(controls.GetObjectByIndex(i));
}

// Offers a key to the focused pane, then to the last edited one, then to the editor's own hook;
// the first to return true ends the search. The member pointers let key down, repeat and up share
// this one order.
bool JGuiEditor::RouteKey(KeyDispatch dispatch, KeyHook hook, JEvent* event, char key, long modifiers,
                          long keyCode, unsigned long time)
{
    if (focusPane != nullptr && (focusPane->*dispatch)(event, key, modifiers, keyCode, time))
        return true;
    if (lastEditPane != nullptr && (lastEditPane->*dispatch)(event, key, modifiers, keyCode, time))
        return true;
    return (this->*hook)(event, key, modifiers, keyCode, time);
}

// AddControl registers the editor as a listener, so a control's edit arrives here, with its tag
// serving as the parameter index.
void JGuiEditor::ListenToValueChanged(long index, float value)
{
    SetEffectParameter(index, value);
}

JEditorWrapper* JGuiEditor::GetEditorWrapper()
{
    return wrapper;
}

void JGuiEditor::SetOffset(const JPoint& p)
{
    if (IsOpen())
        rootView->SetOffset(p);
}

void JGuiEditor::SetSize(long w, long h)
{
    // Kept even while closed, so GetSize can report it; DoOpen later replaces both numbers with
    // the root view's size.
    width = w;
    height = h;
    if (!IsOpen())
        return;
    // The top left corner stays put and only the far edges move: a frame starting at (10, 20) set
    // to 300 by 200 becomes 10, 20, 310, 220.
    JRect frame;
    rootView->GetSize(frame);
    rootView->SetSize(JRect{frame.left, frame.top, frame.left + w, frame.top + h});
    if (wrapper != nullptr)
        wrapper->KVP_SetSize(w, h);
}

void JGuiEditor::GetSize(long& w, long& h)
{
    w = width;
    h = height;
}

void JGuiEditor::DoOpen(const JPoint& point)
{
    if (IsOpen())
        return;
    // The present pointers act as defaults, so a storage or buffer set through SetEditorProperty
    // before opening survives when there is no wrapper to ask.
    JParameterStorageBase* storage = parameterStorage;
    JVuBuffer* buffer = vuBuffer;
    jguieditor_detail::ReadInto(*this, kKVP_PropertyParameterStorage, storage);
    jguieditor_detail::ReadInto(*this, kKVP_PropertyVuBuffer, buffer);
    parameterStorage = storage;
    vuBuffer = buffer;

    // The root view has to exist before Open runs, because panes added there without a parent go
    // into it. It joins panes like the others, which makes Release destroy it.
    rootView = new JView(this, kKVP_Rect0000);
    panes.AddObject(rootView);
    Open();
    // Runs after Open so that it works with the panes just added; width and height are then read
    // from the result.
    rootView->AutoResize();
    rootView->SetOffset(point);
    JRect frame;
    rootView->GetSize(frame);
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;

    if (parameterStorage != nullptr)
    {
        // shownValues is filled before the loop, which gives it the size SetParameter checks
        // against, and leaves the next idle nothing to send unless the storage changes meanwhile.
        parameterStorage->GetNormalizedValueList(currentValues);
        shownValues = currentValues;
        const long count = parameterStorage->GetNumParameters();
        for (long i = 0; i < count; ++i)
            SetParameter(i, parameterStorage->GetNormalizedValue(i));
    }

    // Starting values for an effect that supplies none: without a wrapper the hooks below receive
    // 44100, 1024, false and 0.
    double sampleRate = 44100.0;
    long blockSize = 1024;
    bool bypass = false;
    long latency = 0;
    jguieditor_detail::ReadInto(*this, kKVP_PropertySampleRate, sampleRate);
    jguieditor_detail::ReadInto(*this, kKVP_PropertyBlockSize, blockSize);
    jguieditor_detail::ReadInto(*this, kKVP_PropertyBypass, bypass);
    jguieditor_detail::ReadInto(*this, kKVP_PropertyOutputLatencyFrame, latency);
    SetEditorProperty_SampleRate(sampleRate);
    SetEditorProperty_BlockSize(blockSize);
    SetEditorProperty_Bypass(bypass);
    SetEditorProperty_OutputLatencyFrame(latency);

    // Set last, so IsOpen is false during all the steps above, and a SetSize call made from Open
    // only stores its numbers without touching the root view or the wrapper.
    open = true;
    WantUpdate(true);
}

void JGuiEditor::DoClose()
{
    if (!IsOpen())
        return;
    // Close sees IsOpen as false, but the root view and panes still exist until Release, so the
    // hook can still read them.
    open = false;
    Close();
    Release();
}

bool JGuiEditor::IsOpen()
{
    // Both parts are needed: the root view exists early in DoOpen, while the flag goes up only at
    // its end.
    return rootView != nullptr && open;
}

bool JGuiEditor::SetEditorProperty(long id, const void* data)
{
    // The object properties pass data on as the object itself, and their setters take non-const
    // pointers. The value properties read through data instead.
    void* mutableData = const_cast<void*>(data);
    switch (id)
    {
    case kKVP_PropertyPluginCore:
        SetEditorProperty_PluginCore(static_cast<JPluginCore*>(mutableData));
        return true;
    // Null is accepted for the object properties; here it detaches the storage from the editor and
    // from its controls.
    case kKVP_PropertyParameterStorage:
        SetEditorProperty_ParameterStorage(static_cast<JParameterStorageBase*>(mutableData));
        return true;
    case kKVP_PropertyVuBuffer:
        SetEditorProperty_VuBuffer(static_cast<JVuBuffer*>(mutableData));
        return true;
    case kKVP_PropertyMidiEvent:
        SetEditorProperty_MidiEvent(static_cast<JMidiEvent*>(mutableData));
        return true;
    // From here on, data points at a value that is read at once, so null is refused. The
    // pointed-to type must match the cast: double here, long or bool in the cases below.
    case kKVP_PropertySampleRate:
        if (data == nullptr)
            return false;
        SetEditorProperty_SampleRate(*static_cast<const double*>(data));
        return true;
    case kKVP_PropertyBlockSize:
        if (data == nullptr)
            return false;
        SetEditorProperty_BlockSize(*static_cast<const long*>(data));
        return true;
    // Start and stop are bare notifications, so data is ignored and may be null.
    case kKVP_PropertyStartProcess:
        SetEditorProperty_StartProcess();
        return true;
    case kKVP_PropertyStopProcess:
        SetEditorProperty_StopProcess();
        return true;
    case kKVP_PropertyBypass:
        if (data == nullptr)
            return false;
        SetEditorProperty_Bypass(*static_cast<const bool*>(data));
        return true;
    case kKVP_PropertyOutputLatencyFrame:
        if (data == nullptr)
            return false;
        SetEditorProperty_OutputLatencyFrame(*static_cast<const long*>(data));
        return true;
    case kKVP_PropertyParameterInfoChanged:
        if (data == nullptr)
            return false;
        SetEditorProperty_ParameterInfoChanged(*static_cast<const long*>(data));
        return true;
    default:
        return false;
    }
}

// The caller passes the address of a JGuiEditor pointer, which receives this editor; other ids and
// a null address are refused.
bool JGuiEditor::GetEditorProperty(long id, void* out)
{
    if (id != kKVP_EditorPropertyGuiEditor || out == nullptr)
        return false;
    *static_cast<JGuiEditor**>(out) = this;
    return true;
}

bool JGuiEditor::SetEffectProperty(long id, const void* data)
{
    return wrapper != nullptr && wrapper->KVP_SetEffectProperty(id, data);
}

bool JGuiEditor::GetEffectProperty(long id, void* out)
{
    return wrapper != nullptr && wrapper->KVP_GetEffectProperty(id, out);
}

void JGuiEditor::DoIdleStuff()
{
    if (wrapper != nullptr)
        wrapper->KVP_DoIdleStuff();
}

void JGuiEditor::DoIdle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    // Values are refreshed before the dropFocus test because UpdateControlValue can raise that
    // flag through SetParameter; a change found now therefore closes the focus in this same pass.
    UpdateVuValue();
    UpdateControlValue();
    // SetParameter only raises the flag. The pane is told here, outside the call that changed the
    // value, which may have come from that very pane.
    if (dropFocus)
    {
        DropFocusPane();
        dropFocus = false;
    }
    // Hovering is suspended while a pane has the focus or is being dragged. The hovered pane gets
    // one end call, and the pointer is cleared first so the next idle does not send another.
    if (focusPane != nullptr || dragPane != nullptr)
    {
        if (mouseOverPane != nullptr)
        {
            JPane* pane = mouseOverPane;
            mouseOverPane = nullptr;
            pane->DoEndMouseOver(event, point, buttons, modifiers, time);
        }
    }
    else
    {
        JPane* hit =
            rootView != nullptr ? rootView->DoHitTest(event, point, buttons, modifiers, time) : nullptr;
        // Begin and end are sent only when the pane under the mouse changes, with the old pane's
        // end before the new pane's begin. Moving off every pane gives a null hit and just the end
        // call.
        if (hit != mouseOverPane)
        {
            if (mouseOverPane != nullptr)
                mouseOverPane->DoEndMouseOver(event, point, buttons, modifiers, time);
            mouseOverPane = hit;
            if (hit != nullptr)
                hit->DoBeginMouseOver(event, point, buttons, modifiers, time);
        }
    }
    Idle(event, point, buttons, modifiers, time);
    // The count is read each time round because a pane's idle work may add or remove panes.
    for (long i = 0; i < panes.GetNumObjects(); ++i)
        panes.GetObjectByIndex(i)->DoIdle(event, point, buttons, modifiers, time);
}

void JGuiEditor::DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect)
{
    if (rootView == nullptr || !GetUpdateFlag())
        return;
    JCanvasStateSt state(canvas);
    // A focused pane is the only one drawn on this path; DoDraw is the one that paints the whole
    // tree.
    if (focusPane != nullptr)
        focusPane->DoDraw(canvas, time);
    else
        rootView->DoUpdate(canvas, time, rect);
}

void JGuiEditor::DoDraw(JCanvas* canvas, unsigned long time)
{
    if (rootView == nullptr)
        return;
    JCanvasStateSt state(canvas);
    rootView->DoDraw(canvas, time);
    // Drawn again after the tree, so the focused pane lies on top of any it overlaps.
    if (focusPane != nullptr)
        focusPane->DoDraw(canvas, time);
}

JPane* JGuiEditor::DoHitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                             unsigned long time)
{
    return rootView != nullptr ? rootView->DoHitTest(event, point, buttons, modifiers, time) : nullptr;
}

bool JGuiEditor::DoMouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                             unsigned long time)
{
    // A mouse call that arrives while a pane is still handling an earlier one is turned away,
    // since the outer call is still working with dragPane.
    if (inMouseDispatch)
        return false;
    jguieditor_detail::MouseDispatch dispatch(inMouseDispatch);
    // A drag whose mouse up has not arrived is finished first, so the old pane is told of its end
    // before another press begins.
    if (dragPane != nullptr)
        dragPane->DoMouseUp(event, point, buttons, modifiers, time);
    dragPane = nullptr;
    lastEditPane = nullptr;
    if (rootView != nullptr)
    {
        JPane* hit = rootView->DoHitTest(event, point, buttons, modifiers, time);
        // A press outside the focused pane, or on no pane at all, takes the focus away; a press on
        // the focused pane leaves it.
        if (focusPane != hit)
            DropFocusPane();
        // Only a pane that accepts the press becomes the drag target. One that declines gets no
        // drag or mouse up calls, and later keys do not go to it as the last edited pane.
        if (hit != nullptr && hit->DoMouseDown(event, point, buttons, modifiers, time))
        {
            dragPane = hit;
            lastEditPane = hit;
        }
    }
    return dragPane != nullptr;
}

bool JGuiEditor::DoMouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    if (inMouseDispatch || dragPane == nullptr)
        return false;
    jguieditor_detail::MouseDispatch dispatch(inMouseDispatch);
    const bool going = dragPane->DoMouseDragged(event, point, buttons, modifiers, time);
    // A pane ends the drag by returning false. It is then let go without a DoMouseUp call, and
    // further drag calls return false at the top.
    if (!going)
        dragPane = nullptr;
    return going;
}

bool JGuiEditor::DoMouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time)
{
    if (inMouseDispatch)
        return false;
    jguieditor_detail::MouseDispatch dispatch(inMouseDispatch);
    if (dragPane != nullptr)
    {
        dragPane->DoMouseUp(event, point, buttons, modifiers, time);
        // Only the drag ends here: lastEditPane stays, so keys can still reach the pane that was
        // just edited.
        dragPane = nullptr;
    }
    return false;
}

bool JGuiEditor::DoMouseWheel(JEvent* event, const JPoint& point, long steps, unsigned long time)
{
    // The focused pane is asked first, then the one under the mouse, then the editor's hook. Only
    // a hovered pane that uses the wheel becomes the last edited one and so a target for later
    // keys.
    if (focusPane != nullptr && focusPane->DoMouseWheel(event, point, steps, time))
        return true;
    if (mouseOverPane != nullptr && mouseOverPane->DoMouseWheel(event, point, steps, time))
    {
        lastEditPane = mouseOverPane;
        return true;
    }
    return MouseWheel(event, point, steps, time);
}

bool JGuiEditor::DoKeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    return RouteKey(&JPane::DoKeyDown, &JGuiEditor::KeyDown, event, key, modifiers, keyCode, time);
}

bool JGuiEditor::DoKeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    return RouteKey(&JPane::DoKeyRepeat, &JGuiEditor::KeyRepeat, event, key, modifiers, keyCode, time);
}

bool JGuiEditor::DoKeyUp(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    return RouteKey(&JPane::DoKeyUp, &JGuiEditor::KeyUp, event, key, modifiers, keyCode, time);
}

void JGuiEditor::DoActivate()
{
    // The focus goes before the hook runs, so Activate finds no focused pane; DoDeactivate keeps
    // the same order.
    DropFocusPane();
    Activate();
}

void JGuiEditor::DoDeactivate()
{
    DropFocusPane();
    Deactivate();
}

// Shows a value on the controls without telling the effect; SetEffectParameter does both.
void JGuiEditor::SetParameter(long index, float value)
{
    ForEachControl([&](JControl* c) { c->SetValueByTag(index, value); });
    // Recording the value keeps UpdateControlValue from sending it again once the storage holds
    // the same one. An index outside the list, such as a tag that is no parameter, is shown but
    // not recorded.
    if (index >= 0 && static_cast<unsigned long>(index) < shownValues.size())
        shownValues[static_cast<std::size_t>(index)] = value;
    dropFocus = true;
}

void JGuiEditor::WantUpdate(bool on)
{
    if (rootView != nullptr)
        rootView->WantUpdate(on);
}

bool JGuiEditor::GetUpdateFlag()
{
    if (rootView != nullptr && rootView->IsShow() && rootView->GetUpdateFlag())
        return true;
    // One visible flagged pane is enough; a hidden pane does not count even when its flag is set.
    for (long i = 0; i < panes.GetNumObjects(); ++i)
    {
        JPane* pane = panes.GetObjectByIndex(i);
        if (pane->IsShow() && pane->GetUpdateFlag())
            return true;
    }
    return false;
}

void JGuiEditor::SetFocusPane(JPane* pane)
{
    // The previous pane gets no DoLooseFocus call from here; DropFocusPane is the way to tell it.
    focusPane = pane;
}

JPane* JGuiEditor::GetFocusPane()
{
    return focusPane;
}

JPane* JGuiEditor::GetPaneByMouseDragged()
{
    return dragPane;
}

JPane* JGuiEditor::GetPaneByMouseOver()
{
    return mouseOverPane;
}

JPane* JGuiEditor::GetPaneByLastEdit()
{
    return lastEditPane;
}

void JGuiEditor::SetValueByTag(long tag, float value)
{
    // Each control compares the tag itself. Unlike SetParameter, this neither records the value in
    // shownValues nor asks for the focus to be dropped.
    ForEachControl([&](JControl* c) { c->SetValueByTag(tag, value); });
}

void JGuiEditor::ShowByTag(long tag)
{
    ForEachControl([&](JControl* c) { c->ShowByTag(tag); });
}

void JGuiEditor::HideByTag(long tag)
{
    ForEachControl([&](JControl* c) { c->HideByTag(tag); });
}

void JGuiEditor::WantUpdateByTag(long tag, bool on)
{
    ForEachControl([&](JControl* c) { c->WantUpdateByTag(tag, on); });
}

void JGuiEditor::SetCanvasEnabledByTag(long tag, bool on)
{
    ForEachControl([&](JControl* c) { c->SetCanvasEnabledByTag(tag, on); });
}

void JGuiEditor::SetMouseEnabledByTag(long tag, bool on)
{
    ForEachControl([&](JControl* c) { c->SetMouseEnabledByTag(tag, on); });
}

void JGuiEditor::SetDialEditMode(long mode)
{
    // The cast gives null for anything that is not a dial, which is then skipped. Dials added
    // after this call are not affected, as the editor does not store the mode.
    ForEachControl(
        [mode](JControl* c)
        {
            if (JDial* dial = dynamic_cast<JDial*>(c))
                dial->SetEditMode(mode);
        });
}

void JGuiEditor::SetSliderEditMode(long mode)
{
    ForEachControl(
        [mode](JControl* c)
        {
            if (JSlider* slider = dynamic_cast<JSlider*>(c))
                slider->SetEditMode(mode);
        });
}

void JGuiEditor::Open() {}

void JGuiEditor::Close() {}

void JGuiEditor::Idle(JEvent*, const JPoint&, long, long, unsigned long) {}

// False means the wheel was not used; as the hook is asked last, that becomes the answer of
// DoMouseWheel.
bool JGuiEditor::MouseWheel(JEvent*, const JPoint&, long, unsigned long)
{
    return false;
}

bool JGuiEditor::KeyDown(JEvent*, char, long, long, unsigned long)
{
    return false;
}

bool JGuiEditor::KeyRepeat(JEvent*, char, long, long, unsigned long)
{
    return false;
}

bool JGuiEditor::KeyUp(JEvent*, char, long, long, unsigned long)
{
    return false;
}

void JGuiEditor::Activate() {}

void JGuiEditor::Deactivate() {}

void JGuiEditor::SetEffectParameter(long index, float value)
{
    // Only a real parameter index reaches the effect. The controls are given the same clamped
    // number as the wrapper, so both sides agree: 1.2 is sent and shown as 1.
    if (parameterStorage != nullptr && index >= 0 && index < parameterStorage->GetNumParameters())
    {
        const float clamped = kvp_math::Clamp01(value);
        if (wrapper != nullptr)
            wrapper->KVP_SetEffectParameter(index, clamped);
        SetParameter(index, clamped);
        return;
    }
    // Without a storage, or for a tag outside its range, the value only goes to the controls and
    // is not clamped.
    SetParameter(index, value);
}

void JGuiEditor::AddControl(JControl* control)
{
    AddControl(rootView, control);
}

void JGuiEditor::AddControl(JView* view, JControl* control)
{
    if (control == nullptr)
        return;
    AddPane(view, control);
    // The control starts with whatever storage is current, possibly null;
    // SetEditorProperty_ParameterStorage hands a later one to the controls already listed.
    control->SetParameterStorage(parameterStorage);
    control->AddListener(this);
    controls.AddObject(control);
}

void JGuiEditor::RemoveControl(JControl* control, bool destroy)
{
    // Taken off this list without destroying, because RemovePane does that at most once and needs
    // the object alive for its cast.
    controls.RemoveObject(control, false);
    RemovePane(control, destroy);
}

void JGuiEditor::AddView(JView* view)
{
    AddView(rootView, view);
}

void JGuiEditor::AddView(JView* parent, JView* view)
{
    AddPane(parent, view);
}

void JGuiEditor::RemoveView(JView* view, bool destroy)
{
    RemovePane(view, destroy);
}

void JGuiEditor::AddVuMeter(JControl* meter)
{
    AddVuMeter(rootView, meter);
}

void JGuiEditor::AddVuMeter(JView* view, JControl* meter)
{
    if (meter == nullptr)
        return;
    AddPane(view, meter);
    // A meter only displays, so it takes no mouse input. It also stays out of controls, which
    // keeps parameter values away from it: its tag is a channel number, not a parameter index.
    meter->SetMouseEnabled(false);
    vuMeters.AddObject(meter);
}

void JGuiEditor::RemoveVuMeter(JControl* meter, bool destroy)
{
    vuMeters.RemoveObject(meter, false);
    RemovePane(meter, destroy);
}

void JGuiEditor::AddPane(JView* view, JPane* pane)
{
    if (pane == nullptr)
        return;
    // A null view means the root view. Before DoOpen there is none, so the pane is only listed:
    // the editor owns it, but it has no parent.
    JView* into = view != nullptr ? view : rootView;
    if (into != nullptr)
        into->AddSubPane(pane);
    panes.AddObject(pane);
}

// The editor forgets a removed pane wherever it points at it, so no later call reaches a destroyed one.
void JGuiEditor::RemovePane(JPane* pane, bool destroy)
{
    // A pane the editor does not hold is left alone, even when destroy is true, which makes a
    // second removal harmless as long as the pointer is only compared.
    if (pane == nullptr || !panes.HasObject(pane))
        return;
    Forget(pane);
    // RemoveView can bring a control here directly, so it may still be on the other two lists. It
    // has to leave them while it is alive, or they would keep a dangling pointer.
    if (destroy)
    {
        if (JControl* control = dynamic_cast<JControl*>(pane))
        {
            controls.RemoveObject(control, false);
            vuMeters.RemoveObject(control, false);
        }
    }
    panes.RemoveObject(pane, destroy);
}

JBitmap* JGuiEditor::GetBitmap(long id)
{
    // Each id is created once and shared afterwards; the list owns the bitmap until Release. A
    // failed creation is not remembered, so the next request asks the wrapper again.
    if (JBitmap* cached = bitmaps.GetObjectByID(id))
        return cached;
    JBitmapImp* imp = wrapper != nullptr ? wrapper->KVP_CreateBitmapImp(id) : nullptr;
    if (imp == nullptr)
        return nullptr;
    JBitmap* bitmap = new JBitmap(imp);
    bitmaps.AddObject(bitmap);
    return bitmap;
}

void JGuiEditor::UpdateControlValue()
{
    if (controls.GetNumObjects() == 0 || parameterStorage == nullptr)
        return;
    parameterStorage->GetNormalizedValueList(currentValues);
    // Ends the usual idle pass, in which nothing has changed, before any control is touched.
    if (jguieditor_detail::SameValues(currentValues, shownValues))
        return;
    if (currentValues.empty())
    {
        shownValues = currentValues;
        return;
    }
    // Only changed or new entries are sent. With {0.2, 0.5} shown and {0.2, 0.7, 0.1} current,
    // indexes 1 and 2 go out; index 2 lies past the old list, so SetParameter cannot record it and
    // the copy after the loop does.
    for (std::size_t i = 0; i < currentValues.size(); ++i)
        if (i >= shownValues.size() || !(currentValues[i] == shownValues[i]))
            SetParameter(static_cast<long>(i), currentValues[i]);
    shownValues = currentValues;
}

void JGuiEditor::UpdateVuValue()
{
    if (vuBuffer == nullptr || vuMeters.GetNumObjects() == 0)
        return;
    const long channels = vuBuffer->GetNumVuChannels();
    // The channel number is used as the tag: every meter is offered every channel and shows the
    // one that matches its own, so several meters can share a channel.
    for (long c = 0; c < channels; ++c)
        for (long m = 0; m < vuMeters.GetNumObjects(); ++m)
            vuMeters.GetObjectByIndex(m)->SetValueByTag(c, vuBuffer->GetValue(c));
}

void JGuiEditor::SetEditorProperty_PluginCore(JPluginCore*) {}

void JGuiEditor::SetEditorProperty_ParameterStorage(JParameterStorageBase* storage)
{
    // Only the pointers change here. The new storage's values reach the controls through
    // UpdateControlValue on the next idle.
    parameterStorage = storage;
    ForEachControl([storage](JControl* c) { c->SetParameterStorage(storage); });
}

void JGuiEditor::SetEditorProperty_VuBuffer(JVuBuffer* buffer)
{
    vuBuffer = buffer;
}

void JGuiEditor::SetEditorProperty_MidiEvent(JMidiEvent*) {}

// Reached from DoOpen with the starting rate and from SetEditorProperty on later changes; the base
// editor keeps no copy.
void JGuiEditor::SetEditorProperty_SampleRate(double) {}

void JGuiEditor::SetEditorProperty_BlockSize(long) {}

void JGuiEditor::SetEditorProperty_StartProcess() {}

void JGuiEditor::SetEditorProperty_StopProcess() {}

void JGuiEditor::SetEditorProperty_Bypass(bool) {}

void JGuiEditor::SetEditorProperty_OutputLatencyFrame(long) {}

void JGuiEditor::SetEditorProperty_ParameterInfoChanged(long index)
{
    // The controls get the index unchecked, because -1 asks a menu to refresh whatever its tag.
    // The value is sent again only for a single valid index.
    ForEachControl([index](JControl* c) { c->UpdateParameterInfo(index); });
    if (parameterStorage != nullptr && index >= 0 && index < parameterStorage->GetNumParameters())
        SetParameter(index, parameterStorage->GetNormalizedValue(index));
}
