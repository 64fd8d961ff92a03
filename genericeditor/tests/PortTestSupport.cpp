#if defined(__SANITIZE_THREAD__)
// Qt wakes a finished thread's waiters inside its own (uninstrumented) mutex; the sanitizer cannot see that
// wake ordered before the thread object's destruction (the product memory API's device-link threads end so).
// The product memory API's active-sense thread sends under the memory API's lock, a Qt recursive mutex the
// sanitizer cannot see either: what it reaches (the editor port, its memory-API pointer) is ordered by that
// lock before the component has the memory API forget the port and deletes it.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:QWaitCondition::wakeAll\n"
           "race:ActiveSenseRequest::run\n";
}
#endif

#include "PortTestSupport.h"

#include "GenericEditorTestSupport.h"

#include "platform/com/InterfaceIds.h"

namespace PortTestSupport
{

ProductDouble* ProductFactoryScope::lastMade = nullptr;
std::atomic<int> ProductFactoryScope::hostType{VSTHostType::kOtherHost};

ProductFactoryScope::ProductFactoryScope()
{
    hostType = VSTHostType::kOtherHost;
    CompIMPInitialise::setMemAPIFactorySource(
        []() -> IUnknown*
        {
            return new GenericEditorTesting::MemAPIFactory(
                []() -> IMemAPI*
                {
                    auto* api = new ProductDouble;
                    api->hostType = hostType.load();
                    lastMade = api;
                    return api;
                });
        });
}

ProductFactoryScope::~ProductFactoryScope()
{
    CompIMPInitialise::setMemAPIFactorySource(nullptr);
    lastMade = nullptr;
}

} // namespace PortTestSupport
