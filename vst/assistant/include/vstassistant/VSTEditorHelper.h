#pragma once
// The host assistant's two classes. The service (VSTEditorHelper_SKI) loads the editor server library once
// per host process and lends its one server to one plug-in instance at a time; the getter (CServiceGetter)
// is how a plug-in finds the service. A plug-in that finds no service, or is refused, loads a server of its
// own.
//
// The service is used on the host's main thread only: a registration from any other thread than the one that
// initialised it is refused. Reference counts change atomically; no lock is held. The process's current
// service is the last one made (cleared when one ends); the getter hands it out without a reference.

#include <atomic>
#include <thread>

#include "vst3lite/AssistantInterfaces.h"
#include "vst3lite/HostExtensions.h"

class VstIEditorConnect;

class VSTEditorHelper_SKI final : public Steinberg::IPluginBase, public IExtensionVSTService
{
public:
    VSTEditorHelper_SKI();

    // The factory's creation function.
    static Steinberg::FUnknown* createInstance(void* context);
    // The current service of the process, or null.
    static VSTEditorHelper_SKI* currentInstance();

    // FUnknown and IPluginBase only: the service interface is the getter's to hand out.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // Records the calling thread as the owner and keeps the host classes (none when the host has none).
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    // 1, keeping everything, when the host's platform says its modules must stay; otherwise releases the
    // server, closes its library and lets the host classes go, and answers 0.
    Steinberg::tresult PLUGIN_API terminate() override;

    // 0 when the plug-in got the server (setPluginInfo called), 1 otherwise.
    Steinberg::tresult PLUGIN_API RegisterPlugin(IExternalPlugin* plugin) override;
    // Forgets the plug-in when it is the registered one; always 0.
    Steinberg::tresult PLUGIN_API UnregisterPlugin(IExternalPlugin* plugin) override;
    // 1 while the server is free, 0 while a plug-in holds it.
    Steinberg::int32 PLUGIN_API IsUsingInstance() override;

    std::thread::id getCurrentThreadID() const { return std::this_thread::get_id(); }
    VstIEditorConnect* server() const { return m_server; }

private:
    ~VSTEditorHelper_SKI();

    std::atomic<Steinberg::int32> m_refCount{1};
    Steinberg::IPtr<Steinberg::IHostClasses> m_hostClasses;
    VstIEditorConnect* m_server = nullptr; // owned
    void* m_library = nullptr;
    IExternalPlugin* m_registered = nullptr; // not referenced
    std::thread::id m_ownerThread;
};

class CServiceGetter final : public Steinberg::IPluginBase, public IExtensionVSTServiceGetter
{
public:
    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API terminate() override { return Steinberg::kResultOk; }

    // The current service's interface, or null; no reference is added.
    IExtensionVSTService* PLUGIN_API GetExtensionVSTService() override;

private:
    ~CServiceGetter() = default;

    std::atomic<Steinberg::int32> m_refCount{1};
};
