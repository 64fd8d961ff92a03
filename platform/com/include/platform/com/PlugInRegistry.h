#pragma once

#include "platform/com/ComTypes.h"
#include "platform/platform_export.h"

// UUID objects and the process's plug-in factory registry.
//
// A UUID object stands for one id; objects are unique per id for the life of the process (two lookups of the
// same bytes give the same pointer) and are never freed, so CFRetain and CFRelease of a UUID change nothing
// and a CFUUIDRef may be kept without counting.
//
// A factory is a function registered under a factory id that creates an instance of a requested type id.
// Objects created through a factory may count themselves as instances of it (CFPlugInAddInstanceForFactory)
// until they die (CFPlugInRemoveInstanceForFactory); the count tells whether the factory's library still has
// live objects.
//
// Every function may be called from any thread; one lock guards the registry and the counts, and it is never
// held while a factory function runs.

struct CFUUIDObject
{
    CFUUIDBytes bytes;
};

using CFUUIDRef = const CFUUIDObject*;
using CFAllocatorRef = const void*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// The UUID object of the given bytes, b0 first.
PLATFORM_EXPORT CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef allocator, std::uint8_t b0,
                                                         std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                                         std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
                                                         std::uint8_t b7, std::uint8_t b8, std::uint8_t b9,
                                                         std::uint8_t b10, std::uint8_t b11, std::uint8_t b12,
                                                         std::uint8_t b13, std::uint8_t b14,
                                                         std::uint8_t b15);
PLATFORM_EXPORT CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef allocator, CFUUIDBytes bytes);
// A new random (version 4) id.
PLATFORM_EXPORT CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
// The bytes of a UUID object; all zero for a null reference.
PLATFORM_EXPORT CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
// True when both stand for the same id (two null references are equal).
PLATFORM_EXPORT bool CFEqual(CFUUIDRef a, CFUUIDRef b);
PLATFORM_EXPORT CFUUIDRef CFRetain(CFUUIDRef uuid);
PLATFORM_EXPORT void CFRelease(CFUUIDRef uuid);

// A factory function: given an allocator (unused) and the requested type, a new instance with one reference
// owned by the caller (its IUnknown-based interface pointer), or null when it makes no instance of that type.
using CFPlugInFactoryFunction = void* (*)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

// Registers the function under the factory id; false when the id is null, the function is null or the id is
// registered already.
PLATFORM_EXPORT bool CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction function);
// Removes the factory; false when it was not registered. Its instance count stays.
PLATFORM_EXPORT bool CFPlugInUnregisterFactory(CFUUIDRef factoryUUID);
// Asks the registered factory for an instance of the type; null when no factory is registered under the id or
// the factory makes none.
PLATFORM_EXPORT void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID,
                                             CFUUIDRef typeUUID);

PLATFORM_EXPORT void CFPlugInAddInstanceForFactory(CFUUIDRef factoryUUID);
// Counts one instance less; a count already at 0 stays there and is reported as an error.
PLATFORM_EXPORT void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryUUID);

namespace PlatformCom
{

// The number of live instances counted for the factory id.
PLATFORM_EXPORT int factoryInstanceCount(CFUUIDRef factoryUUID);

} // namespace PlatformCom
