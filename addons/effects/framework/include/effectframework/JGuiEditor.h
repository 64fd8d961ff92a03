#pragma once
// The editor object of one modelled-effect window.
//
// JGuiEditor owns the pane tree (a root JView made at open) and the bitmaps it made, keeps lists of the
// controls and level meters, takes every host call (open, close, size, idle, paint, mouse, wheel, keys,
// activation, editor properties) and dispatches it into the tree, keeps the focus, drag, mouse-over and
// last-edit panes, and moves parameter values both ways: from the effect's storage to the controls at every
// idle, and from a control's broadcast through the editor wrapper to the effect. A per-effect subclass builds
// its panes in the Open hook. The wrapper, the storage and the level-meter buffer are not owned. GUI thread
// only: the host calls every operation from its widget's event handlers and timer. Nothing reports an error;
// editor property ids outside the table answer false. Painting is by flag: after each input and timer event
// the host asks GetUpdateFlag and, when it answers true, paints with DoIdle and DoUpdate.

#include <vector>

#include "effectframework/JBroadcaster.h"
#include "effectframework/JCollections.h"
#include "effectframework/JControl.h"
#include "effectframework/JEffect.h"

class JMatrixMenuImp;
class JTextEditImp;
class JVuBuffer;
class JMidiEvent;

// What a GUI editor calls of its surroundings; implemented by the wrapper that joins effect and GUI editor.
class JEditorWrapper
{
public:
    virtual ~JEditorWrapper() = default;
    virtual bool KVP_SetEffectProperty(long id, const void* data) = 0;
    virtual bool KVP_GetEffectProperty(long id, void* out) = 0;
    // A control's change, clamped to 0.0 .. 1.0, on its way to the effect.
    virtual void KVP_SetEffectParameter(long index, float value) = 0;
    virtual void KVP_SetSize(long width, long height) = 0;
    // Lets the host process pending work.
    virtual void KVP_DoIdleStuff() = 0;
    // A new image back end for a resource identifier, owned by the caller; null when there is no such image.
    virtual JBitmapImp* KVP_CreateBitmapImp(long id) = 0;
    // New back ends of a matrix menu and of a text field, owned by the caller.
    virtual JMatrixMenuImp* KVP_CreateMatrixMenuImp() = 0;
    virtual JTextEditImp* KVP_CreateTextEditImp() = 0;
};

// The identifier under which GetEditorProperty answers the editor itself.
inline constexpr long kKVP_EditorPropertyGuiEditor = 5000;

class JGuiEditor : public JListener
{
public:
    explicit JGuiEditor(JEditorWrapper* wrapper);
    // Does what DoClose does, without the Close hook, and destroys any bitmap still cached.
    ~JGuiEditor() override;

    // A control's broadcast: SetEffectParameter.
    void ListenToValueChanged(long index, float value) override;

    virtual JEditorWrapper* GetEditorWrapper();
    virtual void SetOffset(const JPoint& p);
    virtual void SetSize(long width, long height);
    virtual void GetSize(long& width, long& height);
    // Builds the root view and the subclass's panes, offers every stored value to the controls and reads the
    // processing settings; nothing when already open.
    virtual void DoOpen(const JPoint& point);
    // Forgets the panes of interest, the storage and the meter buffer, and destroys every pane (the root view
    // last) and every bitmap; nothing when not open.
    virtual void DoClose();
    virtual bool IsOpen();
    virtual bool SetEditorProperty(long id, const void* data);
    virtual bool GetEditorProperty(long id, void* out);
    virtual bool SetEffectProperty(long id, const void* data);
    virtual bool GetEffectProperty(long id, void* out);
    virtual void DoIdleStuff();
    virtual void DoIdle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time);
    // Redraws what wants it: only the focus pane while there is one, else the root view's update pass.
    virtual void DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect);
    virtual void DoDraw(JCanvas* canvas, unsigned long time);
    virtual JPane* DoHitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                             unsigned long time);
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
    virtual void DoActivate();
    virtual void DoDeactivate();
    // Offers a value to the controls tagged index and remembers it as shown.
    virtual void SetParameter(long index, float value);
    virtual void WantUpdate(bool on);
    virtual bool GetUpdateFlag();
    virtual void SetFocusPane(JPane* pane);
    virtual JPane* GetFocusPane();
    virtual JPane* GetPaneByMouseDragged();
    virtual JPane* GetPaneByMouseOver();
    virtual JPane* GetPaneByLastEdit();
    // The controls the editor built, in the order it added them (the checks of a panel's layout read them).
    long GetNumControls() const { return controls.GetNumObjects(); }
    JControl* GetControlByIndex(long index) const { return controls.GetObjectByIndex(index); }
    virtual void SetValueByTag(long tag, float value);
    virtual void ShowByTag(long tag);
    virtual void HideByTag(long tag);
    virtual void WantUpdateByTag(long tag, bool on);
    virtual void SetCanvasEnabledByTag(long tag, bool on);
    virtual void SetMouseEnabledByTag(long tag, bool on);
    virtual void SetDialEditMode(long mode);
    virtual void SetSliderEditMode(long mode);
    // Hooks.
    virtual void Open();
    virtual void Close();
    virtual void Idle(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool MouseWheel(JEvent* event, const JPoint& point, long steps, unsigned long time);
    virtual bool KeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool KeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual bool KeyUp(JEvent* event, char key, long modifiers, long keyCode, unsigned long time);
    virtual void Activate();
    virtual void Deactivate();
    // A control's change: clamped and sent to the wrapper when index is a parameter of the storage, then
    // offered to the controls.
    virtual void SetEffectParameter(long index, float value);
    // Tree building; a null view stands for the root view. The editor owns what is added.
    virtual void AddControl(JControl* control);
    virtual void AddControl(JView* view, JControl* control);
    virtual void RemoveControl(JControl* control, bool destroy);
    virtual void AddView(JView* view);
    virtual void AddView(JView* parent, JView* view);
    virtual void RemoveView(JView* view, bool destroy);
    virtual void AddVuMeter(JControl* meter);
    virtual void AddVuMeter(JView* view, JControl* meter);
    virtual void RemoveVuMeter(JControl* meter, bool destroy);
    virtual void AddPane(JView* view, JPane* pane);
    virtual void RemovePane(JPane* pane, bool destroy);
    // The cached bitmap of a resource identifier, made on first request; null when the wrapper has no image.
    virtual JBitmap* GetBitmap(long id);
    virtual void UpdateControlValue();
    virtual void UpdateVuValue();
    virtual void SetEditorProperty_PluginCore(JPluginCore* core);
    virtual void SetEditorProperty_ParameterStorage(JParameterStorageBase* storage);
    virtual void SetEditorProperty_VuBuffer(JVuBuffer* buffer);
    virtual void SetEditorProperty_MidiEvent(JMidiEvent* buffer);
    virtual void SetEditorProperty_SampleRate(double rate);
    virtual void SetEditorProperty_BlockSize(long size);
    virtual void SetEditorProperty_StartProcess();
    virtual void SetEditorProperty_StopProcess();
    virtual void SetEditorProperty_Bypass(bool on);
    virtual void SetEditorProperty_OutputLatencyFrame(long frames);
    virtual void SetEditorProperty_ParameterInfoChanged(long index);

protected:
    JParameterStorageBase* GetParameterStorage() { return parameterStorage; }
    JVuBuffer* GetVuBuffer() { return vuBuffer; }
    JView* GetRootView() { return rootView; }

private:
    using KeyDispatch = bool (JPane::*)(JEvent*, char, long, long, unsigned long);
    using KeyHook = bool (JGuiEditor::*)(JEvent*, char, long, long, unsigned long);

    // The part of DoClose that the destructor shares.
    void Release();
    // Takes the focus away from the focus pane, which loses it without committing.
    void DropFocusPane();
    template <class Operation> void ForEachControl(Operation operation);
    // A key goes to the focus pane, then to the last-edit pane, then to the editor's own hook.
    bool RouteKey(KeyDispatch dispatch, KeyHook hook, JEvent* event, char key, long modifiers, long keyCode,
                  unsigned long time);
    // Forgets pane wherever the editor points at it.
    void Forget(JPane* pane);

    JEditorWrapper* wrapper;
    JParameterStorageBase* parameterStorage = nullptr;
    JVuBuffer* vuBuffer = nullptr;
    JTemplatePaneCollection<JPane> panes;
    JTemplateBitmapCollection<JBitmap> bitmaps;
    JTemplatePaneCollection<JControl> controls;
    JTemplatePaneCollection<JControl> vuMeters;
    JView* rootView = nullptr;
    JPane* focusPane = nullptr;
    JPane* dragPane = nullptr;
    JPane* mouseOverPane = nullptr;
    JPane* lastEditPane = nullptr;
    std::vector<float> currentValues;
    std::vector<float> shownValues;
    bool open = false;
    long width = 0;
    long height = 0;
    bool inMouseDispatch = false;
    bool dropFocus = false;
};
