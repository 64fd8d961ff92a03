#if defined(__SANITIZE_THREAD__)
// Qt wakes a finished thread's waiters inside its own (uninstrumented) mutex; the sanitizer cannot see that
// wake ordered before the thread object's destruction (the product memory API's device-link threads end so).
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:QWaitCondition::wakeAll\n";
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
