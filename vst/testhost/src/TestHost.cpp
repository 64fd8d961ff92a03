/*
 * Puts together a plug-in host whose optional interfaces are switched on by bits of an extensions
 * mask. A plug-in reaches them by two paths: queryInterface answers for what the host object
 * implements itself, while createHostObject gives out separate helper objects. Those helpers are
 * built once in the constructor, except bus descriptors, which are made new for each request and
 * kept for later inspection. The text format is settled in create and shared with several helpers
 * through one Flavor. Timers and deferred updates move on when pump is called.
 */
#include "testhost/TestHost.h"

#include <QCoreApplication>

#include "vst3lite/hosting/Module.h"

namespace TestHost
{

using Steinberg::IComponentFactory;
using Steinberg::IDeviceList;
using Steinberg::IHostApplicationA;
using Steinberg::IHostApplicationW;
using Steinberg::IHostClasses;
using Steinberg::IPlatform2;
using Steinberg::IPortRegistry;
using Steinberg::IPtr;
using Steinberg::IUpdateHandler;
using Steinberg::String128;
using Steinberg::TimerInterval;
using Steinberg::TUID;
namespace Vst = Steinberg::Vst;
using Steinberg::char16;
using Steinberg::char8;
using Steinberg::iidEqual;
using Steinberg::kInvalidArgument;
using Steinberg::kNoInterface;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::strncpy8;
using Steinberg::tresult;
using Steinberg::utf8ToUtf16;
using Vst::Hosting::QtRunLoop;

namespace test_host
{

// Answers `object` as interface I when the asked id is I's.
template <class I, class O> tresult answer(const TUID iid, void** obj, O* object)
{
    // On a mismatch *obj is left alone, so createHostObject can try one interface after another on
    // the pointer it has already nulled.
    if (!iidEqual(iid, I::iid))
        return kNoInterface;
    // This reference belongs to the caller; the host keeps its own.
    object->addRef();
    *obj = static_cast<I*>(object);
    return kResultOk;
}

} // namespace test_host
using test_host::answer;

IPtr<Host> Host::create(unsigned extensions, Identity identity)
{
    auto flavor = std::make_shared<Flavor>();
    // A textKind of 0 selects 16-bit text. With 1, for example, unicode is false and the W getters
    // return bytes behind a char16 pointer.
    flavor->unicode = identity.textKind == 0;
    flavor->componentPortHandler = (extensions & kComponentPortHandler) != 0;
    auto runLoop = IPtr<QtRunLoop>::adopt(new QtRunLoop(QtRunLoop::Clock::Manual));
    return IPtr<Host>::adopt(
        new Host(extensions, std::move(identity), std::move(flavor), std::move(runLoop)));
}

// The base class is initialised first, so it still reads identity and runLoop before the members
// move from them. The three texts read m_identity and the device list takes m_updates, so the
// class has to declare those sources earlier.
Host::Host(unsigned extensions, Identity identity, std::shared_ptr<const Flavor> flavor,
           IPtr<QtRunLoop> runLoop)
    : HostApplication(utf8ToUtf16(identity.name), (extensions & kRunLoop) ? runLoop.get() : nullptr),
      m_extensions(extensions), m_identity(std::move(identity)), m_flavor(std::move(flavor)),
      m_name(m_identity.name), m_version(m_identity.version), m_build(m_identity.build),
      m_runLoop(std::move(runLoop)), m_updates(IPtr<UpdateHandler>::adopt(new UpdateHandler)),
      m_componentHandler(IPtr<ComponentHandler>::adopt(new ComponentHandler(m_flavor))),
      m_components(IPtr<ComponentFactory>::adopt(new ComponentFactory)),
      m_ports(IPtr<PortRegistry>::adopt(new PortRegistry(m_flavor))),
      m_devices(IPtr<DeviceList>::adopt(new DeviceList(m_flavor, m_updates))),
      m_platform(IPtr<Platform>::adopt(new Platform))
{
}

Host::~Host()
{
    // Members outlive this body, so the helper objects still exist while the run loop is cleared.
    m_runLoop->clear();
}

tresult PLUGIN_API Host::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // An interface missing from the mask is left to the base class. The run loop needs no test
    // here, because the constructor passed the base a null one when kRunLoop is off.
    if (offers(kHostApplicationW))
        VST3LITE_QUERY_INTERFACE(iid, obj, IHostApplicationW)
    if (offers(kHostApplicationA))
        VST3LITE_QUERY_INTERFACE(iid, obj, IHostApplicationA)
    if (offers(kHostClasses))
        VST3LITE_QUERY_INTERFACE(iid, obj, IHostClasses)
    return HostApplication::queryInterface(iid, obj);
}

const char16* PLUGIN_API Host::getNameW()
{
    return m_name.pointer(m_flavor->unicode);
}

const char16* PLUGIN_API Host::getVersionW()
{
    return m_version.pointer(m_flavor->unicode);
}

const char16* PLUGIN_API Host::getBuildW()
{
    return m_build.pointer(m_flavor->unicode);
}

tresult PLUGIN_API Host::getApplicationPathW(String128 path)
{
    if (!path)
        return kInvalidArgument;
    if (!utf8ToUtf16(m_identity.path.c_str(), path, 128))
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API Host::getApplicationPathA(char8 path[128])
{
    if (!path)
        return kInvalidArgument;
    strncpy8(path, m_identity.path.c_str(), 128);
    return kResultOk;
}

tresult PLUGIN_API Host::createHostObject(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    // An object that is switched off looks the same as an unknown id: kResultFalse and a null
    // *obj.
    if (offers(kComponentFactory) && answer<IComponentFactory>(iid, obj, m_components.get()) == kResultOk)
        return kResultOk;
    if (offers(kPortRegistry) && answer<IPortRegistry>(iid, obj, m_ports.get()) == kResultOk)
        return kResultOk;
    if (offers(kDeviceList) && answer<IDeviceList>(iid, obj, m_devices.get()) == kResultOk)
        return kResultOk;
    if (offers(kUpdateHandler) && answer<IUpdateHandler>(iid, obj, m_updates.get()) == kResultOk)
        return kResultOk;
    if (offers(kPlatform) && answer<IPlatform2>(iid, obj, m_platform.get()) == kResultOk)
        return kResultOk;
    if (offers(kBusDescriptors) && iidEqual(iid, Vst::IBusDescriptor::iid))
    {
        // Two references exist from here: the adopted one goes into m_busDescriptors and the added
        // one to the caller. The descriptor can thus still be examined after the plug-in releases
        // it.
        auto descriptor = IPtr<BusDescriptor>::adopt(new BusDescriptor);
        descriptor->addRef();
        *obj = static_cast<Vst::IBusDescriptor*>(descriptor.get());
        std::lock_guard lock(m_busMutex);
        m_busDescriptors.push_back(std::move(descriptor));
        return kResultOk;
    }
    return kResultFalse;
}

std::vector<IPtr<BusDescriptor>> Host::busDescriptors() const
{
    // The list is copied under the lock, so the result can be walked while further descriptors are
    // being created.
    std::lock_guard lock(m_busMutex);
    return m_busDescriptors;
}

void Host::pump(TimerInterval milliseconds)
{
    // The order lets one call carry work through: updates deferred by run loop callbacks are
    // delivered afterwards, and Qt events posted by either step are handled by the second
    // processEvents.
    QCoreApplication::processEvents();
    m_runLoop->advance(milliseconds);
    m_updates->deliverDeferred();
    QCoreApplication::processEvents();
    Vst::Hosting::Module::collectPending();
}

} // namespace TestHost
