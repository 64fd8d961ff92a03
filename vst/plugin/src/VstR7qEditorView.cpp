/*
 * Connects a host's plug-in view to the editor server. Attaching takes one of two paths: for a
 * host view the server builds its window straight in the parent, while for an X11 embed window an
 * intermediate embedded window is made first and its events are run by a pump on the frame's run
 * loop. Size, focus, key, wheel and parameter queries are then passed on. The view enters itself
 * with the controller, which detaches it from the server during termination; from then on the
 * server pointer is null and later calls return early.
 */
#include "vstplugin/VstR7qEditorView.h"

#include <cstdint>
#include <cstring>

#include "HostCall.h"
#include "vstapi/EditorConnect.h"
#include "vstplugin/VstR7qController.h"

using Steinberg::char16;
using Steinberg::FIDString;
using Steinberg::FileDescriptor;
using Steinberg::FObject;
using Steinberg::IEventHandler;
using Steinberg::iidEqual;
using Steinberg::int16;
using Steinberg::int32;
using Steinberg::IPlugFrame;
using Steinberg::IPtr;
using Steinberg::IRunLoop;
using Steinberg::ITimerHandler;
using Steinberg::kInvalidArgument;
using Steinberg::kNotImplemented;
using Steinberg::kPlatformTypeHostView;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::queryAs;
using Steinberg::TBool;
using Steinberg::TimerInterval;
using Steinberg::tresult;
using Steinberg::TUID;
using Steinberg::uint32;
using Steinberg::ViewRect;
using Steinberg::Vst::EditorView;
using Steinberg::Vst::IParameterFinder;
using Steinberg::Vst::ParamID;
using VstR7qModule::HostCallScope;

namespace editor_view
{

constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
// The editor's events run at least this often while it is embedded: about a frame of the screen.
constexpr TimerInterval kPumpPeriodMs = 16;

} // namespace editor_view
using editor_view::kPlatformTypeX11EmbedWindowID;
using editor_view::kPumpPeriodMs;

// Runs the embedded editor's events on the host's run loop: on its timer and when the X connection has input.
class VstR7qEditorView::Pump : public FObject, public ITimerHandler, public IEventHandler
{
public:
    explicit Pump(VstIEmbeddedWindow* window) : m_window(window) {}

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        // Both handler interfaces must be found here, since one pump object is registered as timer
        // handler and as event handler.
        VST3LITE_QUERY_INTERFACE(iid, obj, ITimerHandler)
        VST3LITE_QUERY_INTERFACE(iid, obj, IEventHandler)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT

    void PLUGIN_API onTimer() override { run(); }
    void PLUGIN_API onFDIsSet(FileDescriptor) override { run(); }
    // After this no call reaches the window.
    void stop() { m_window = nullptr; }

private:
    void run()
    {
        if (m_window)
            m_window->processEvents();
    }

    // Not owned: the view holds the reference and releases it only after stop() has cleared this
    // pointer.
    VstIEmbeddedWindow* m_window;
};

// Entering the controller's list lets its terminate() reach this view while the server still
// exists. The initial size is the server rectangle moved to the origin: left 10 and right 810 give
// a width of 800.
VstR7qEditorView::VstR7qEditorView(VstR7qController* controller, VstIEditorConnect* server)
    : EditorView(controller), m_server(server), m_owner(controller)
{
    if (m_owner)
        m_owner->enterView(this);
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

VstR7qEditorView::~VstR7qEditorView()
{
    // A host that lets the view go without removing it.
    removeFromX11Window();
    // The controller walks its list in terminate(), so a destroyed view must not stay in it.
    if (m_owner)
        m_owner->leaveView(this);
}

tresult PLUGIN_API VstR7qEditorView::isPlatformTypeSupported(FIDString type)
{
    if (!type)
        return kNotImplemented;
    if (std::strcmp(type, kPlatformTypeHostView) == 0)
        return kResultOk;
    // Embedding needs the factory exported by the server library, so this type is refused once the
    // server is detached or when the export is not found.
    if (std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 && m_server && m_owner &&
        m_owner->embeddedWindowFactory())
        return kResultOk;
    return kNotImplemented;
}

tresult PLUGIN_API VstR7qEditorView::attached(void* parent, FIDString type)
{
    const HostCallScope scope;
    if (type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0)
        return attachToX11Window(parent);
    // The host view path answers kResultOk even when no window comes about; m_windowMade records
    // whether one did.
    if (!m_server)
        return kResultOk;
    if (m_server->readyCreateEditorWindow() != VstServerStatus::kOk)
        return kResultOk;
    tagRECT rect{};
    if (m_server->getEditorWindowRect(&rect) != VstServerStatus::kOk)
        return kResultOk;
    m_windowMade = true;
    m_server->createEditorWindow(parent, rect);
    m_server->showEditorWindow();
    return kResultOk;
}

tresult PLUGIN_API VstR7qEditorView::removed()
{
    const HostCallScope scope;
    if (m_embedded)
    {
        removeFromX11Window();
        return kResultOk;
    }
    if (!m_server)
        return kResultOk;
    // When closing fails, m_windowMade keeps its value, so a later detachFromServer() still tries
    // to close the window.
    if (m_server->closeEditorWindow() != VstServerStatus::kOk)
        return kResultFalse;
    m_windowMade = false;
    return kResultOk;
}

// Called from the controller's terminate() before the server is released. The window has to be
// closed before m_server is cleared, because both closing paths go through that pointer.
void VstR7qEditorView::detachFromServer()
{
    if (m_embedded)
        removeFromX11Window();
    else if (m_windowMade && m_server)
        m_server->closeEditorWindow();
    m_windowMade = false;
    m_server = nullptr;
}

tresult VstR7qEditorView::attachToX11Window(void* parent)
{
    if (m_embedded || !parent || !m_server || !m_owner)
        return kResultFalse;
    GetVSTEmbeddedWindowObjectFunction make = m_owner->embeddedWindowFactory();
    tagRECT rect{};
    if (!make || m_server->getEditorWindowRect(&rect) != VstServerStatus::kOk)
        return kResultFalse;
    // The place first: the server's page, once made ready, lives until the editor window is closed.
    const ViewRect& size = getRect();
    VstIEmbeddedWindow* window = nullptr;
    make(&window, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(parent)), size.getWidth(),
         size.getHeight(), &VstR7qEditorView::editorResized, this);
    if (!window)
        return kResultFalse;
    // m_embedded is not set yet and nothing is registered, so releasing the window is all there is
    // to undo.
    if (m_server->readyCreateEditorWindow() != VstServerStatus::kOk)
    {
        window->release();
        return kResultFalse;
    }
    m_embedded = window;

    // The frame's run loop, else none: a host without one runs the editor's events by its own loop, or not.
    if (IPlugFrame* frame = getFrame())
        m_runLoop = queryAs<IRunLoop>(frame);
    if (m_runLoop)
    {
        // adopt takes over the reference that new created, so the pump is not counted twice.
        m_pump = IPtr<Pump>::adopt(new Pump(window));
        m_runLoop->registerTimer(m_pump, kPumpPeriodMs);
        // A negative descriptor means there is no connection to watch; the timer alone then runs
        // the events.
        if (const int32 fd = window->displayDescriptor(); fd >= 0)
            m_runLoop->registerEventHandler(m_pump, fd);
        // The controller takes the loop only if its own timer is not running, so that queued edits
        // reach the host while this view is open.
        m_owner->lendRunLoop(m_runLoop);
    }
    // The server draws into the embedded window's host view, not into the parent the host passed.
    m_server->createEditorWindow(window->hostView(), rect);
    m_server->showEditorWindow();
    return kResultOk;
}

// Undoes attachToX11Window and does nothing when not embedded, so removed(), detachFromServer()
// and the destructor may each call it.
void VstR7qEditorView::removeFromX11Window()
{
    if (!m_embedded)
        return;
    if (m_runLoop)
    {
        // The controller compares this pointer with the loop it was lent, so it must be returned
        // before m_runLoop is reset.
        m_owner->returnRunLoop(m_runLoop);
        if (m_pump)
        {
            // Stopped before it is unregistered, so a tick that still arrives finds no window.
            m_pump->stop();
            m_runLoop->unregisterTimer(m_pump);
            m_runLoop->unregisterEventHandler(m_pump);
        }
    }
    m_pump.reset();
    m_runLoop.reset();
    // The editor window sits inside the embedded one, so it is closed before its container is
    // released.
    if (m_server)
        m_server->closeEditorWindow();
    m_embedded->release();
    m_embedded = nullptr;
}

// Callback given to the embedded window's factory, with the view as user. The new size is stored
// first, then the frame is asked to follow; without a frame only the stored size changes.
void VstR7qEditorView::editorResized(void* user, int32 width, int32 height)
{
    auto* view = static_cast<VstR7qEditorView*>(user);
    ViewRect size(0, 0, width, height);
    view->setRect(size);
    if (IPlugFrame* frame = view->getFrame())
        frame->resizeView(view, &size);
}

tresult PLUGIN_API VstR7qEditorView::onSize(ViewRect* newSize)
{
    const tresult result = EditorView::onSize(newSize);
    // Only an embedded window is resized here, and only after the base class accepted the size.
    if (result == kResultOk && m_embedded && newSize)
        m_embedded->setSize(newSize->getWidth(), newSize->getHeight());
    return result;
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

// Fractions of a step are widened to a whole one, keeping their direction: 0.25 becomes 1 and
// -0.25 becomes -1, while 0 and 2.5 pass unchanged.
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
    // Written only on success, so the caller's tag is untouched when no parameter is found.
    resultTag = id;
    return kResultOk;
}

// Gives 0 for what does not fit one byte: 0x61 stays 0x61, 0xE9 becomes 0. The key handlers still
// pass the key code and modifiers along with it.
char VstR7qEditorView::convertChar16ToChar(char16 character)
{
    // One UTF-8 byte means a character below 0x80, which is its own encoding.
    if (character == 0 || character >= 0x80)
        return 0;
    return static_cast<char>(character);
}
