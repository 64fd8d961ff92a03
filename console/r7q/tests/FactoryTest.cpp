// The factory and the identity of the memory API: one factory per process while it is referenced, the
// interfaces a memory API answers, and its reference count.
#include <gtest/gtest.h>

#include "platform/com/InterfaceIds.h"
#include "r7q/R7QIMemAPI.h"

namespace FactoryTest
{

TEST(MemAPIFactory, TwoCallsShareOneFactoryUntilItIsReleased)
{
    R7QFactory* first = MemAPI_Factory();
    R7QFactory* second = MemAPI_Factory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->referenceCount(), 2);
    EXPECT_EQ(R7QFactory::s_singleton.load(), first);

    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(R7QFactory::s_singleton.load(), nullptr);

    R7QFactory* third = MemAPI_Factory();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->referenceCount(), 1);
    EXPECT_EQ(third->Release(), 0u);
}

TEST(MemAPIFactory, QueryInterfaceOfTheFactoryMakesAMemoryApi)
{
    R7QFactory* factory = MemAPI_Factory();
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, &out), static_cast<HRESULT>(0x80000004u));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->QueryInterface(IID_IMemAPI, nullptr), static_cast<HRESULT>(0x80000004u));

    ASSERT_EQ(factory->QueryInterface(IID_IMemAPI, &out), 0);
    auto* api = static_cast<IMemAPI*>(out);
    ASSERT_NE(api, nullptr);
    EXPECT_NE(dynamic_cast<R7QIMemAPI*>(api), nullptr);
    EXPECT_EQ(api->Release(), 0u);
    EXPECT_EQ(factory->Release(), 0u);
}

} // namespace FactoryTest
