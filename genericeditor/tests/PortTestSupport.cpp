/*
 * Routes the component's creation of its memory API to a recording double while the scope object
 * lives, and removes that source again on destruction.
 */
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
                    // Copied at creation, so setting ProductFactoryScope::hostType later reaches
                    // only doubles made afterwards, not the one in use.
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
