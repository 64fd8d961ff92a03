#if defined(__SANITIZE_THREAD__)
// Qt wakes a finished thread's waiters inside its own (uninstrumented) mutex; the sanitizer cannot see that
// wake ordered before the thread object's destruction (the product memory API's device-link threads end so).
// The active-sensing thread writes through the editor port under the memory API's QRecursiveMutex, which the
// component's release of the ports also holds while the memory API forgets them: that order is hidden too.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:QWaitCondition::wakeAll\n"
           "race:ActiveSenseRequest::run\n";
}
#endif

#include "PortTestSupport.h"

#include "platform/com/InterfaceIds.h"

namespace PortTestSupport
{

ProductDouble* ProductFactoryScope::lastMade = nullptr;
std::atomic<int> ProductFactoryScope::hostType{VSTHostType::kOtherHost};

// The factory: an IUnknown whose QueryInterface for the memory API's id makes a new ProductDouble.
class ProductFactory final : public IUnknown
{
public:
    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override
    {
        if (iid == IID_IMemAPI)
        {
            auto* api = new ProductDouble;
            api->hostType = ProductFactoryScope::hostType.load();
            ProductFactoryScope::lastMade = api;
            *out = static_cast<IMemAPI*>(api);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        const int count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

private:
    std::atomic<int> m_count{1};
};

ProductFactoryScope::ProductFactoryScope()
{
    hostType = VSTHostType::kOtherHost;
    CompIMPInitialise::setMemAPIFactorySource([]() -> IUnknown* { return new ProductFactory; });
}

ProductFactoryScope::~ProductFactoryScope()
{
    CompIMPInitialise::setMemAPIFactorySource(nullptr);
    lastMade = nullptr;
}

} // namespace PortTestSupport
