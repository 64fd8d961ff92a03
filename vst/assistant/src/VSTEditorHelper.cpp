/*
 * Opens the editor server library with dlopen at the first accepted registration and lends the
 * server it creates to a single plug-in at a time. The service must be made and initialised first,
 * as initialize fixes the thread that may register. A plug-in then reaches it through the getter,
 * which reads g_currentService, and RegisterPlugin hands over server and library through
 * setPluginInfo. UnregisterPlugin frees the service but leaves the server loaded, so the next
 * plug-in is lent the same one. The server and its library go in terminate, unless the host's
 * platform object forbids unloading.
 */
#include "vstassistant/VSTEditorHelper.h"

#include <dlfcn.h>

#include "vstapi/EditorConnect.h"
#include "vstplugin/ModuleConstants.h"
#include "vstplugin/PluginTrace.h"

using Steinberg::FUnknown;
using Steinberg::IHostClasses;
using Steinberg::iidEqual;
using Steinberg::int32;
using Steinberg::IPlatform2;
using Steinberg::IPluginBase;
using Steinberg::IPtr;
using Steinberg::kInvalidArgument;
using Steinberg::kNoInterface;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::queryAs;
using Steinberg::tresult;
using Steinberg::TUID;
using Steinberg::uint32;

namespace vst_editor_helper
{

// Holds no reference, so the destructor must clear it: otherwise currentInstance would hand out a
// deleted service.
std::atomic<VSTEditorHelper_SKI*> g_currentService{nullptr};

} // namespace vst_editor_helper
using vst_editor_helper::g_currentService;

// --- the service

VSTEditorHelper_SKI::VSTEditorHelper_SKI()
{
    g_currentService = this;
}

VSTEditorHelper_SKI::~VSTEditorHelper_SKI()
{
    g_currentService = nullptr;
}

FUnknown* VSTEditorHelper_SKI::createInstance(void*)
{
    // The object starts with a count of 1, which belongs to the caller. The cast picks the same
    // base that queryInterface answers for FUnknown.
    return static_cast<IPluginBase*>(new VSTEditorHelper_SKI);
}

VSTEditorHelper_SKI* VSTEditorHelper_SKI::currentInstance()
{
    return g_currentService.load();
}

tresult PLUGIN_API VSTEditorHelper_SKI::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, IPluginBase::iid))
    {
        addRef();
        *obj = static_cast<IPluginBase*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API VSTEditorHelper_SKI::addRef()
{
    return static_cast<uint32>(++m_refCount);
}

uint32 PLUGIN_API VSTEditorHelper_SKI::release()
{
    // The new count is kept in a local, since no member may be read after the delete.
    const int32 left = --m_refCount;
    if (left == 0)
        delete this;
    return static_cast<uint32>(left);
}

tresult PLUGIN_API VSTEditorHelper_SKI::initialize(FUnknown* context)
{
    m_ownerThread = getCurrentThreadID();
    m_hostClasses = queryAs<IHostClasses>(context);
    return kResultOk;
}

tresult PLUGIN_API VSTEditorHelper_SKI::terminate()
{
    if (m_hostClasses)
    {
        void* obj = nullptr;
        if (m_hostClasses->createHostObject(IPlatform2::iid, &obj) == kResultOk && obj)
        {
            // adopt takes over the reference that createHostObject gave, so the platform object is
            // released on the refusing return as well.
            auto platform = IPtr<IPlatform2>::adopt(static_cast<IPlatform2*>(obj));
            if (!platform->mayUnloadModules())
                return kResultFalse;
        }
    }
    // The server's code lies in the library, so the server must be released before dlclose. With
    // the pointers nulled afterwards, a further terminate finds nothing left to release.
    if (m_server)
        m_server->release();
    m_server = nullptr;
    if (m_library)
        dlclose(m_library);
    m_library = nullptr;
    m_hostClasses.reset();
    return kResultOk;
}

tresult PLUGIN_API VSTEditorHelper_SKI::RegisterPlugin(IExternalPlugin* plugin)
{
    if (!plugin || IsUsingInstance() == 0)
        return kResultFalse;
    // Before initialize, m_ownerThread is an id that matches no running thread, so a registration
    // made that early is refused too.
    if (getCurrentThreadID() != m_ownerThread)
        return kResultFalse;
    if (!m_server || !m_library)
    {
        const std::string path = VstR7qModule::serverLibraryPath();
        // A library opened by an earlier try that found no server is used again.
        if (!m_library)
            m_library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!m_library)
        {
            // dlerror is read at once, as a further dl call could replace or clear the message.
            const char* why = dlerror();
            VstR7qModule::trace("assistant: cannot open the editor server \"%s\": %s", path.c_str(),
                                why ? why : "unknown error");
            return kResultFalse;
        }
        auto create = reinterpret_cast<GetVSTEditorConnectObjectFunction>(
            dlsym(m_library, VstR7qModule::connectFuncName));
        if (!create)
        {
            VstR7qModule::trace("assistant: the editor server \"%s\" has no export \"%s\"", path.c_str(),
                                VstR7qModule::connectFuncName);
            return kResultFalse;
        }
        create(&m_server);
        // A plug-in lent no server would hold the service without using it.
        if (!m_server)
            return kResultFalse;
    }
    // The refusals above return before m_registered is set, so the service stays free and a later
    // registration can try again.
    plugin->setPluginInfo(m_server, m_library);
    m_registered = plugin;
    return kResultOk;
}

tresult PLUGIN_API VSTEditorHelper_SKI::UnregisterPlugin(IExternalPlugin* plugin)
{
    if (plugin && plugin == m_registered)
        m_registered = nullptr;
    return kResultOk;
}

int32 PLUGIN_API VSTEditorHelper_SKI::IsUsingInstance()
{
    return m_registered ? 0 : 1;
}

// --- the getter

FUnknown* CServiceGetter::createInstance(void*)
{
    return static_cast<IPluginBase*>(new CServiceGetter);
}

tresult PLUGIN_API CServiceGetter::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, IPluginBase::iid))
    {
        addRef();
        *obj = static_cast<IPluginBase*>(this);
        return kResultOk;
    }
    if (iidEqual(iid, IExtensionVSTServiceGetter::iid))
    {
        addRef();
        *obj = static_cast<IExtensionVSTServiceGetter*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CServiceGetter::addRef()
{
    return static_cast<uint32>(++m_refCount);
}

uint32 PLUGIN_API CServiceGetter::release()
{
    const int32 left = --m_refCount;
    if (left == 0)
        delete this;
    return static_cast<uint32>(left);
}

IExtensionVSTService* PLUGIN_API CServiceGetter::GetExtensionVSTService()
{
    // A null service stays null in the conversion to its interface, so the caller can test the
    // result.
    return VSTEditorHelper_SKI::currentInstance();
}
