#include "vstplugin/VstR7qEditorView.h"

#include <cstring>

#include "vstapi/EditorConnect.h"
#include "vstplugin/VstR7qController.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

VstR7qEditorView::VstR7qEditorView(VstR7qController* controller, VstIEditorConnect* server)
    : EditorView(controller), m_server(server)
{
    if (!m_server)
        return;
    tagRECT rect{};
    m_server->getEditorWindowRect(&rect);
    setRect(ViewRect(0, 0, rect.right - rect.left, rect.bottom - rect.top));
}

tresult PLUGIN_API VstR7qEditorView::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IParameterFinder)
    return EditorView::queryInterface(iid, obj);
}

tresult PLUGIN_API VstR7qEditorView::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeHostView) == 0 ? kResultOk : kNotImplemented;
}

tresult PLUGIN_API VstR7qEditorView::attached(void* parent, FIDString)
{
    if (!m_server)
        return kResultOk;
    if (m_server->readyCreateEditorWindow() != VstServerStatus::kOk)
        return kResultOk;
    tagRECT rect{};
    if (m_server->getEditorWindowRect(&rect) != VstServerStatus::kOk)
        return kResultOk;
    m_server->createEditorWindow(parent, rect);
    m_server->showEditorWindow();
    return kResultOk;
}

tresult PLUGIN_API VstR7qEditorView::removed()
{
    if (!m_server)
        return kResultOk;
    return m_server->closeEditorWindow() == VstServerStatus::kOk ? kResultOk : kResultFalse;
}

tresult PLUGIN_API VstR7qEditorView::onFocus(TBool state)
{
    if (m_server)
        m_server->setActiveEditor(state != 0);
    return kResultOk;
}

tresult PLUGIN_API VstR7qEditorView::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    if (!m_server)
        return kResultFalse;
    return m_server->sendKeyDownEventToEditor(convertChar16ToChar(key), keyCode, modifiers) ? kResultOk
                                                                                            : kResultFalse;
}

tresult PLUGIN_API VstR7qEditorView::onKeyUp(char16 key, int16 keyCode, int16 modifiers)
{
    if (!m_server)
        return kResultFalse;
    return m_server->sendKeyUpEventToEditor(convertChar16ToChar(key), keyCode, modifiers) ? kResultOk
                                                                                          : kResultFalse;
}

tresult PLUGIN_API VstR7qEditorView::onWheel(float distance)
{
    if (!m_server)
        return kResultFalse;
    // This platform has no current application event to tell a continuous scroll by, so the steps of a host
    // of type 0 keep their size.
    if (distance > 0 && distance < 1)
        distance = 1;
    else if (distance < 0 && distance > -1)
        distance = -1;
    return m_server->sendWheelEventToEditor(distance) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API VstR7qEditorView::findParameter(int32 xPos, int32 yPos, ParamID& resultTag)
{
    if (!m_server || !getController())
        return kResultFalse;
    std::uint32_t id = 0;
    if (m_server->findParameter(xPos, yPos, id) != VstServerStatus::kOk)
        return kResultFalse;
    resultTag = id;
    return kResultOk;
}

char VstR7qEditorView::convertChar16ToChar(char16 character)
{
    // One UTF-8 byte means a character below 0x80, which is its own encoding.
    if (character == 0 || character >= 0x80)
        return 0;
    return static_cast<char>(character);
}
