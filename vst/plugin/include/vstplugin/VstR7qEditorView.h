#pragma once
// The plug-in's editor view. It draws nothing itself: it asks the editor server to make the editor's window
// inside the host's view and to close it again, passes focus, key and wheel events on, and tells the host
// which parameter lies under a point.
//
// Two parents: our own hosts' host view ("TarnlowHostView"), and a Linux host's X11 window
// ("X11EmbedWindowID"). In the X11 window the server makes a place for the editor (VstIEmbeddedWindow), sized
// by the view's rectangle and following the host's onSize; when the editor takes a size of its own the host
// is asked through its frame's resizeView. The editor's Qt events run on the host's GUI thread, driven by the
// run loop the frame offers (a timer and the X connection's descriptor), never waiting there; the
// controller's timer runs on that run loop too while the host context gave none. removed takes it all away
// again.
//
// The server is borrowed from the controller (null when the controller has none) and forgotten when the
// controller ends; the view holds a reference to the controller. Used on the host's GUI thread only.

#include "vst3lite/PlugView.h"
#include "vst3lite/RunLoop.h"

class VstIEditorConnect;
class VstIEmbeddedWindow;
class VstR7qController;

class VstR7qEditorView : public Steinberg::Vst::EditorView, public Steinberg::Vst::IParameterFinder
{
public:
    // The view's size is the server's editor window size (its rectangle moved to 0, 0).
    VstR7qEditorView(VstR7qController* controller, VstIEditorConnect* server);

    // The parameter finder; everything else the plug-in view's.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // 0 for the host-view type, and for "X11EmbedWindowID" when the server can embed; 3 for any other.
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    // Asks the server whether it is ready, for the window's rectangle, to make the window in `parent`, and to
    // show it, stopping at the first refusal; always 0 for the host view. For an X11 window: 1 when the place
    // in it cannot be made or the view is attached already.
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onWheel(float distance) override;
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool state) override;

    Steinberg::tresult PLUGIN_API findParameter(Steinberg::int32 xPos, Steinberg::int32 yPos,
                                                Steinberg::Vst::ParamID& resultTag) override;

    // The character as one 8-bit character: its UTF-8 encoding when that is one byte, else 0.
    static char convertChar16ToChar(Steinberg::char16 character);

    ~VstR7qEditorView() override;

    // Takes the editor out of the view (the X11 place and its pump, or the editor window in the host view)
    // and forgets the server: every later call answers as without a server. The controller calls it at its
    // terminate, before the server and its library go.
    void detachFromServer();

    // For tests: the place in the host's X11 window while attached there.
    VstIEmbeddedWindow* embeddedWindow() const { return m_embedded; }

private:
    class Pump;

    Steinberg::tresult attachToX11Window(void* parent);
    void removeFromX11Window();
    static void editorResized(void* user, Steinberg::int32 width, Steinberg::int32 height);

    VstIEditorConnect* m_server; // null once detached
    VstR7qController* const m_owner;
    VstIEmbeddedWindow* m_embedded = nullptr;
    bool m_windowMade = false; // the server was asked for the editor window in the host view, not yet closed
    Steinberg::IPtr<Pump> m_pump;
    Steinberg::IPtr<Steinberg::IRunLoop> m_runLoop;
};
