#pragma once
// The test host: the context a plug-in under test is initialised with, built on the hosting kit's host
// application, with the host extension interfaces a test chooses.
//
// Its identity (name, version, build, path, text kind) and which extension interfaces exist are fixed when it
// is made; everything the interfaces hand out (ports, devices, values, registered components, the platform's
// answer) is set by the test through the objects below before the plug-in runs. The interfaces:
//  - IHostApplication (always): the name, messages and attribute lists;
//  - IHostApplicationW, IHostApplicationA: the identity, in 16-bit or 8-bit texts;
//  - IHostClasses: through createHostObject the component factory, the port registry, the device list, the
//    update handler, a new bus descriptor on every call, and the platform (IPlatform2), each only when
//    chosen;
//  - IRunLoop: the host's run loop, on a manual clock;
//  - IComponentPortHandler, asked of the host's component handler.
// An interface not chosen answers kNoInterface (-1) and a null object.
//
// Timers run only when the test pumps: pump advances the manual clock and processes Qt's events on the GUI
// thread. The test host needs the process's QApplication (the Qt test main makes it, offscreen) and is used
// on the GUI thread; what the plug-in calls from its own threads is recorded there.

#include <mutex>
#include <string>
#include <vector>

#include "testhost/HostObjects.h"
#include "vst3lite/hosting/HostApplication.h"
#include "vst3lite/hosting/QtRunLoop.h"

namespace TestHost
{

enum Extension : unsigned
{
    kHostApplicationW = 1u << 0,
    kHostApplicationA = 1u << 1,
    kHostClasses = 1u << 2,
    kComponentFactory = 1u << 3,
    kPortRegistry = 1u << 4,
    kDeviceList = 1u << 5,
    kUpdateHandler = 1u << 6,
    kBusDescriptors = 1u << 7,
    kPlatform = 1u << 8,
    kRunLoop = 1u << 9,
    kComponentPortHandler = 1u << 10,

    kNoExtensions = 0,
    kAllExtensions = (1u << 11) - 1
};

struct Identity
{
    std::string name = "Tarnlow Test Host";
    std::string version = "Version 1.0.0";
    std::string build = "Build 1";
    std::string path = "/opt/tarnlow/testhost";
    // What isUnicodeApplication answers: 0 when the texts are UTF-16, any other value when they are 8-bit.
    Steinberg::int32 textKind = 0;
};

class Host final : public Steinberg::Vst::HostApplication,
                   public Steinberg::IHostApplicationW,
                   public Steinberg::IHostApplicationA,
                   public Steinberg::IHostClasses
{
public:
    static Steinberg::IPtr<Host> create(unsigned extensions = kAllExtensions, Identity identity = {});

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // IHostApplicationW (16-bit pointers; 8-bit bytes behind them when the text kind is not 0)
    const Steinberg::char16* PLUGIN_API getNameW() override;
    const Steinberg::char16* PLUGIN_API getVersionW() override;
    const Steinberg::char16* PLUGIN_API getBuildW() override;
    Steinberg::tresult PLUGIN_API getApplicationPathW(Steinberg::String128 path) override;
    // Both host-application interfaces: the text kind.
    Steinberg::int32 PLUGIN_API isUnicodeApplication() override { return m_identity.textKind; }
    // IHostApplicationA
    const Steinberg::char8* PLUGIN_API getNameA() override { return m_identity.name.c_str(); }
    const Steinberg::char8* PLUGIN_API getVersionA() override { return m_identity.version.c_str(); }
    const Steinberg::char8* PLUGIN_API getBuildA() override { return m_identity.build.c_str(); }
    Steinberg::tresult PLUGIN_API getApplicationPathA(Steinberg::char8 path[128]) override;
    // IHostClasses
    Steinberg::tresult PLUGIN_API createHostObject(const Steinberg::TUID iid, void** obj) override;

    unsigned extensions() const { return m_extensions; }
    const Identity& identity() const { return m_identity; }
    bool offers(Extension extension) const { return (m_extensions & extension) != 0; }

    Steinberg::Vst::Hosting::QtRunLoop& runLoop() { return *m_runLoop; }
    ComponentHandler& componentHandler() { return *m_componentHandler; }
    ComponentFactory& components() { return *m_components; }
    PortRegistry& ports() { return *m_ports; }
    DeviceList& devices() { return *m_devices; }
    UpdateHandler& updates() { return *m_updates; }
    Platform& platform() { return *m_platform; }
    // Every bus descriptor handed out, in order.
    std::vector<Steinberg::IPtr<BusDescriptor>> busDescriptors() const;

    // On the GUI thread: processes Qt's events, moves the manual clock on by `milliseconds` (firing the
    // timers that fall due), delivers deferred updates, processes events again, and completes module unloads
    // that waited for their objects.
    void pump(Steinberg::TimerInterval milliseconds = 0);

private:
    Host(unsigned extensions, Identity identity, std::shared_ptr<const Flavor> flavor,
         Steinberg::IPtr<Steinberg::Vst::Hosting::QtRunLoop> runLoop);
    ~Host() override;

    const unsigned m_extensions;
    const Identity m_identity;
    const std::shared_ptr<const Flavor> m_flavor;
    const HostText m_name;
    const HostText m_version;
    const HostText m_build;
    const Steinberg::IPtr<Steinberg::Vst::Hosting::QtRunLoop> m_runLoop;
    const Steinberg::IPtr<UpdateHandler> m_updates;
    const Steinberg::IPtr<ComponentHandler> m_componentHandler;
    const Steinberg::IPtr<ComponentFactory> m_components;
    const Steinberg::IPtr<PortRegistry> m_ports;
    const Steinberg::IPtr<DeviceList> m_devices;
    const Steinberg::IPtr<Platform> m_platform;
    mutable std::mutex m_busMutex; // guards m_busDescriptors, made on the plug-in's calling thread
    std::vector<Steinberg::IPtr<BusDescriptor>> m_busDescriptors;
};

} // namespace TestHost
