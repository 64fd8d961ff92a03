#pragma once
// The plug-in's editor view. It draws nothing itself: it asks the editor server to make the editor's window
// inside the host's view and to close it again, passes focus, key and wheel events on, and tells the host
// which parameter lies under a point.
//
// The server is borrowed from the controller (null when the controller has none); the view holds a reference
// to the controller. Used on the host's GUI thread only.

#include "vst3lite/PlugView.h"

class VstIEditorConnect;
class VstR7qController;

class VstR7qEditorView : public Steinberg::Vst::EditorView, public Steinberg::Vst::IParameterFinder
{
public:
    // The view's size is the server's editor window size (its rectangle moved to 0, 0).
    VstR7qEditorView(VstR7qController* controller, VstIEditorConnect* server);

    // The parameter finder; everything else the plug-in view's.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // 0 for the host-view type; 3 for any other (the native window types of other platforms among them).
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    // Asks the server whether it is ready, for the window's rectangle, to make the window in `parent`, and to
    // show it, stopping at the first refusal; always 0.
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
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

private:
    VstIEditorConnect* const m_server;
};
