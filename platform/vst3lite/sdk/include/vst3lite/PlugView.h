#pragma once
// The plug-in view: its interface and frame, the size rectangle, the platform type of our host view, the key
// codes and modifier bits of key events, the parameter finder, and the view base classes.
//
// A host attaches a view to a parent of a platform type the view supports. Our hosts give a pointer to their
// own host-view object with the type kPlatformTypeHostView (in place of a native window type). Views are used
// on the host's GUI thread only.

#include "vst3lite/EditController.h"

namespace Steinberg
{

// The platform type of our host view, the one view type this system's hosts and plug-ins use.
constexpr FIDString kPlatformTypeHostView = "TarnlowHostView";

struct ViewRect
{
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    ViewRect() = default;
    ViewRect(int32 l, int32 t, int32 r, int32 b) : left(l), top(t), right(r), bottom(b) {}
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

// Modifier bits of key events.
enum KeyModifier : int16
{
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    kCommandKey = 1 << 2,
    kControlKey = 1 << 3
};

// Virtual key codes of key events: 1 to 71 name special keys; from VKEY_FIRST_ASCII on, the code is an ASCII
// digit or upper-case letter plus 80; 0 means no virtual key.
enum VirtualKeyCodes : int16
{
    KEY_BACK = 1,
    KEY_TAB,
    KEY_CLEAR,
    KEY_RETURN,
    KEY_PAUSE,
    KEY_ESCAPE,
    KEY_SPACE,
    KEY_NEXT,
    KEY_END,
    KEY_HOME,
    KEY_LEFT, // 11
    KEY_UP,
    KEY_RIGHT,
    KEY_DOWN,
    KEY_PAGEUP,
    KEY_PAGEDOWN,
    KEY_SELECT,
    KEY_PRINT,
    KEY_ENTER,
    KEY_SNAPSHOT,
    KEY_INSERT, // 21
    KEY_DELETE,
    KEY_HELP,
    KEY_NUMPAD0, // 24
    KEY_NUMPAD1,
    KEY_NUMPAD2,
    KEY_NUMPAD3,
    KEY_NUMPAD4,
    KEY_NUMPAD5,
    KEY_NUMPAD6,
    KEY_NUMPAD7,
    KEY_NUMPAD8,
    KEY_NUMPAD9, // 33
    KEY_MULTIPLY,
    KEY_ADD,
    KEY_SEPARATOR,
    KEY_SUBTRACT,
    KEY_DECIMAL,
    KEY_DIVIDE, // 39
    KEY_F1,     // 40
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12, // 51
    KEY_NUMLOCK,
    KEY_SCROLL,
    KEY_SHIFT, // 54
    KEY_CONTROL,
    KEY_ALT,
    KEY_EQUALS, // 57
    KEY_CONTEXTMENU,
    KEY_MEDIA_PLAY,
    KEY_MEDIA_STOP,
    KEY_MEDIA_PREV,
    KEY_MEDIA_NEXT,
    KEY_VOLUME_UP,
    KEY_VOLUME_DOWN, // 64
    KEY_F13,         // 65
    KEY_F14,
    KEY_F15,
    KEY_F16,
    KEY_F17,
    KEY_F18,
    KEY_F19, // 71

    VKEY_FIRST_CODE = KEY_BACK,
    VKEY_LAST_CODE = KEY_F19,
    VKEY_FIRST_ASCII = 128
};

class IPlugView;

class IPlugFrame : public FUnknown
{
public:
    virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr FUID iid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};
};

class IPlugView : public FUnknown
{
public:
    virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;
    virtual tresult PLUGIN_API removed() = 0;
    virtual tresult PLUGIN_API onWheel(float distance) = 0;
    virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;
    virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0;
    virtual tresult PLUGIN_API onFocus(TBool state) = 0;
    virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult PLUGIN_API canResize() = 0;
    virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0;

    static constexpr FUID iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};
};

// A view without drawing of its own: keeps its rectangle, its parent while attached, and its frame.
class CPluginView : public FObject, public IPlugView
{
public:
    explicit CPluginView(const ViewRect* rect = nullptr);

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API isPlatformTypeSupported(FIDString) override { return kNotImplemented; }
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect* size) override;
    tresult PLUGIN_API onSize(ViewRect* newSize) override;
    tresult PLUGIN_API onFocus(TBool) override { return kResultFalse; }
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override;
    tresult PLUGIN_API canResize() override { return kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultFalse; }

    const ViewRect& getRect() const { return m_rect; }
    void setRect(const ViewRect& rect) { m_rect = rect; }
    bool isAttached() const { return m_parent != nullptr; }
    void* getParent() const { return m_parent; }
    IPlugFrame* getFrame() const { return m_frame; }

private:
    ViewRect m_rect;
    void* m_parent = nullptr;
    IPlugFrame* m_frame = nullptr; // not referenced: the host keeps its frame alive while it is set
};

namespace Vst
{

// Asked by the host for the parameter under a point of the view.
class IParameterFinder : public FUnknown
{
public:
    virtual tresult PLUGIN_API findParameter(int32 xPos, int32 yPos, ParamID& resultTag) = 0;

    static constexpr FUID iid{0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383};
};

// A view that knows its edit controller (one reference held for the view's life).
class EditorView : public CPluginView
{
public:
    explicit EditorView(EditController* controller, const ViewRect* rect = nullptr);
    ~EditorView() override;

    EditController* getController() const { return m_controller; }

private:
    EditController* m_controller;
};

} // namespace Vst
} // namespace Steinberg
