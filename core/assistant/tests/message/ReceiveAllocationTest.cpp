// Routing a received parameter change allocates nothing. This file replaces the global operator new to count
// allocations, so it is kept out of the unity batches.
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "../CoreTestSupport.h"
#include "stmcsrv/StateTypes.h"

namespace receive_allocation_test
{

namespace
{

thread_local bool counting = false;
thread_local unsigned long allocations = 0;

} // namespace

} // namespace receive_allocation_test

void* operator new(std::size_t size)
{
    if (receive_allocation_test::counting)
        ++receive_allocation_test::allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (receive_allocation_test::counting)
        ++receive_allocation_test::allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace receive_allocation_test
{

namespace
{

using CoreTest::Bytes;

// A bridge that keeps nothing, as a device link that writes the bytes straight out.
class SilentBridge : public CMA::SendMessageBridge
{
public:
    void sendTgCommand(unsigned int, unsigned char*) override {}
    void sendMIDICommonMessage(EvtSrv::MemoryHolder&, unsigned short) override {}
    void sendMIDICommonMessage(EvtSrv::MemoryHolder&) override {}
};

TEST(ReceiveAllocation, RoutingAMessageAllocatesNothing)
{
    CoreTest::QuickConnectManager manager;
    CMA::Assistant assistant(&manager, CMA::editorCoreModelSpec, new SilentBridge, nullptr, nullptr, nullptr,
                             true);
    assistant.getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralMulti);
    const std::vector<Bytes> messages = {
        {0x02, 0x00, 0x00, 0x01, 0xF7},       // no area
        {0x30, 0x00, 0x1E, 0x01, 0xF7},       // performance area in the multi state
        {0x00, 0x40, 0x05, 0x01, 0xF7},       // no receiver
        {0x00, 0x00, 0x00, 0x01, 0x02, 0xF7}, // one data byte too many
        {0x37, 0x05, 0x20, 0x7C, 0xF7},       // receive switches of part 5
        {0x36, 0x01, 0x03, 0x03, 0x7F, 0xF7}, // a reverb parameter
        {0x00, 0x00, 0x00, 0x40, 0xF7},       // master volume
    };
    for (const Bytes& message : messages)
    {
        std::vector<unsigned char> copy(message);
        // Once to let anything made on first use be made, then counted.
        (void)assistant.receiveSysExParameterChange(copy.data(), copy.data() + 3,
                                                    static_cast<unsigned int>(copy.size() - 3));
        allocations = 0;
        counting = true;
        (void)assistant.receiveSysExParameterChange(copy.data(), copy.data() + 3,
                                                    static_cast<unsigned int>(copy.size() - 3));
        counting = false;
        EXPECT_EQ(allocations, 0u) << std::hex << int(message[0]) << " " << int(message[1]) << " "
                                   << int(message[2]);
    }
}

} // namespace

} // namespace receive_allocation_test
