/*
 * Keeps the state common to plug-in views: the rectangle, the parent window and the host's frame.
 * The host attaches a view to a parent and later removes it; the editor variant also holds a
 * reference to its controller.
 */
#include "vst3lite/PlugView.h"

namespace Steinberg
{

CPluginView::CPluginView(const ViewRect* rect)
{
    if (rect)
        m_rect = *rect;
}

tresult PLUGIN_API CPluginView::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IPlugView)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API CPluginView::attached(void* parent, FIDString type)
{
    // The parent is stored only when its platform type is supported, so a refused attach leaves
    // m_parent as it was.
    if (!parent || isPlatformTypeSupported(type) != kResultOk)
        return kResultFalse;
    m_parent = parent;
    return kResultOk;
}

tresult PLUGIN_API CPluginView::removed()
{
    m_parent = nullptr;
    return kResultOk;
}

tresult PLUGIN_API CPluginView::getSize(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    *size = m_rect;
    return kResultOk;
}

tresult PLUGIN_API CPluginView::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kInvalidArgument;
    m_rect = *newSize;
    return kResultOk;
}

tresult PLUGIN_API CPluginView::setFrame(IPlugFrame* frame)
{
    m_frame = frame;
    return kResultOk;
}

namespace Vst
{

EditorView::EditorView(EditController* controller, const ViewRect* rect)
    : CPluginView(rect), m_controller(controller)
{
    // This reference keeps the controller alive for as long as the view exists; the destructor
    // gives it back.
    if (m_controller)
        m_controller->addRef();
}

EditorView::~EditorView()
{
    if (m_controller)
        m_controller->release();
}

} // namespace Vst
} // namespace Steinberg
