/*
 * Implements the CFUUID and CFPlugIn calls on one process-wide registry. Equal bytes lead to one
 * UUID object that lives as long as the process, so the object's address can serve as the key for
 * factories and instance counts. Creating an instance looks up the factory's function and calls
 * it; instance counts are kept separately and do not require a registered factory. The C functions
 * turn away null references before they reach the registry.
 */
#include "platform/com/PlugInRegistry.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "jstd/JDebug.h"

namespace plug_in_registry
{

struct BytesLess
{
    bool operator()(const CFUUIDBytes& a, const CFUUIDBytes& b) const
    {
        return std::lexicographical_compare(a.bytes, a.bytes + 16, b.bytes, b.bytes + 16);
    }
};

// The process's UUID objects, factories and instance counts.
class Registry
{
public:
    static Registry& instance()
    {
        // Never destroyed: objects may release themselves from static destructors of other libraries.
        static Registry* registry = new Registry;
        return *registry;
    }

    CFUUIDRef uuid(const CFUUIDBytes& bytes)
    {
        std::lock_guard lock(m_mutex);
        // Entries are not erased, and each object sits in its own allocation, so the returned
        // pointer stays valid while the map grows.
        auto& slot = m_uuids[bytes];
        if (!slot)
            slot = std::make_unique<CFUUIDObject>(CFUUIDObject{bytes});
        return slot.get();
    }

    bool add(CFUUIDRef factory, CFPlugInFactoryFunction function)
    {
        std::lock_guard lock(m_mutex);
        // emplace does not overwrite: a second registration answers false and the first function
        // stays.
        return m_factories.emplace(factory, function).second;
    }

    bool remove(CFUUIDRef factory)
    {
        std::lock_guard lock(m_mutex);
        return m_factories.erase(factory) == 1;
    }

    CFPlugInFactoryFunction find(CFUUIDRef factory)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_factories.find(factory);
        // The function pointer is copied out so that the caller can run it without the lock. A
        // factory function may create UUIDs or count its instance, which takes this same
        // non-recursive mutex.
        return it == m_factories.end() ? nullptr : it->second;
    }

    void count(CFUUIDRef factory, int delta)
    {
        std::lock_guard lock(m_mutex);
        // A factory seen for the first time starts at 0.
        int& count = m_counts[factory];
        // A removal at 0 would give 0 - 1 = -1; it is reported and the count stays 0.
        if (count + delta < 0)
        {
            JSTD::JDebug::dumpError("!!! plug-in factory %s: instance removed that was never added\n",
                                    PlatformCom::uuidText(factory->bytes).c_str());
            return;
        }
        count += delta;
    }

    int count(CFUUIDRef factory)
    {
        std::lock_guard lock(m_mutex);
        // find rather than [], so that asking about a factory adds no entry.
        const auto it = m_counts.find(factory);
        return it == m_counts.end() ? 0 : it->second;
    }

private:
    std::mutex m_mutex; // guards the three maps
    std::map<CFUUIDBytes, std::unique_ptr<CFUUIDObject>, BytesLess> m_uuids;
    std::map<CFUUIDRef, CFPlugInFactoryFunction> m_factories;
    std::map<CFUUIDRef, int> m_counts;
};

} // namespace plug_in_registry
using plug_in_registry::Registry;

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                         std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
                                         std::uint8_t b7, std::uint8_t b8, std::uint8_t b9, std::uint8_t b10,
                                         std::uint8_t b11, std::uint8_t b12, std::uint8_t b13,
                                         std::uint8_t b14, std::uint8_t b15)
{
    return Registry::instance().uuid(
        CFUUIDBytes{{b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15}});
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes)
{
    return Registry::instance().uuid(bytes);
}

CFUUIDRef CFUUIDCreate(CFAllocatorRef)
{
    // The engine is shared by all threads and needs its own lock, which is released before the
    // registry takes its lock.
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    CFUUIDBytes bytes{};
    {
        std::lock_guard lock(mutex);
        // Two 64-bit words fill bytes 0 to 7 and 8 to 15.
        for (int i = 0; i < 16; i += 8)
        {
            const std::uint64_t word = engine();
            for (int j = 0; j < 8; ++j)
                bytes.bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    }
    // Byte 6 opens the third group of the text: a random 0xAB becomes 0x4B. In byte 8 only the top
    // two bits are fixed, so 0xFF becomes 0xBF.
    bytes.bytes[6] = static_cast<std::uint8_t>((bytes.bytes[6] & 0x0F) | 0x40); // version 4
    bytes.bytes[8] = static_cast<std::uint8_t>((bytes.bytes[8] & 0x3F) | 0x80); // variant 10
    return Registry::instance().uuid(bytes);
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    return uuid ? uuid->bytes : CFUUIDBytes{};
}

bool CFEqual(CFUUIDRef a, CFUUIDRef b)
{
    // Two null references are equal; a null and a non-null one are not.
    return a == b || (a && b && a->bytes == b->bytes);
}

// Retain and release have nothing to count, since the registry keeps each UUID object for good.
CFUUIDRef CFRetain(CFUUIDRef uuid)
{
    return uuid;
}

void CFRelease(CFUUIDRef) {}

bool CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction function)
{
    return factoryUUID && function && Registry::instance().add(factoryUUID, function);
}

bool CFPlugInUnregisterFactory(CFUUIDRef factoryUUID)
{
    return factoryUUID && Registry::instance().remove(factoryUUID);
}

void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID)
{
    if (!factoryUUID)
        return nullptr;
    const CFPlugInFactoryFunction function = Registry::instance().find(factoryUUID);
    return function ? function(allocator, typeUUID) : nullptr;
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryUUID)
{
    if (factoryUUID)
        Registry::instance().count(factoryUUID, +1);
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryUUID)
{
    if (factoryUUID)
        Registry::instance().count(factoryUUID, -1);
}

namespace PlatformCom
{

int factoryInstanceCount(CFUUIDRef factoryUUID)
{
    return factoryUUID ? Registry::instance().count(factoryUUID) : 0;
}

} // namespace PlatformCom
