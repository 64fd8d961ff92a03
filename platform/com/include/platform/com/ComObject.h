#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "platform/com/PlugInRegistry.h"
#include "platform/com/Unknown.h"
#include "platform/platform_export.h"

namespace PlatformCom
{

// An object's own interface lookup: given the object, the id and the result pointer, S_OK and an added
// reference, or E_NOINTERFACE and a null result. An aggregating object calls its sub-objects' lookups through
// this pointer.
using NonDelegatingQuery = HRESULT (*)(IUnknown* self, CFUUIDBytes iid, void** out);

// The four members every COM object of ours begins with, in this order, right behind its table of virtual
// operations: the reference count, the aggregating (outer) object, the own interface lookup and the factory
// id. A class derives first from its interface and second from this record:
//
//     class CompIMPServices : public IMPServices, public PlatformCom::TComObjectCore
//
// and implements its IUnknown slots with queryInterface, addRef and release below.
//
// Aggregation: a sub-object made with an outer object forwards QueryInterface and AddRef to it, and Release
// too while the outer object's own count is not 0; the outer object answers the sub-objects' interfaces by
// asking their own lookups (aggregateQuery). When the outer object dies it releases its sub-objects, which
// then find its count at 0 and end themselves.
//
// The count changes with atomic adds, so AddRef and Release may come from any thread. The other members are
// set by the constructor and not changed.
class PLATFORM_EXPORT TComObjectCore
{
public:
    // Count 1. With registerWithFactory the factory id is kept and counted as one instance of that factory
    // until the count reaches 0; otherwise the factory id stays null.
    TComObjectCore(IUnknown* outer, NonDelegatingQuery query, const CFUUIDBytes& factoryId,
                   bool registerWithFactory);
    TComObjectCore(const TComObjectCore&) = delete;
    TComObjectCore& operator=(const TComObjectCore&) = delete;

    // QueryInterface: the outer object's when there is one, else the own lookup.
    HRESULT queryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    // AddRef: the outer object's when there is one, else the own count plus one.
    ULONG addRef();
    // Release: the outer object's when there is one whose own count is not 0; otherwise the own count minus
    // one, and at 0 the teardown (which usually deletes the object) followed by the end of the factory
    // instance. Answers the new count.
    template <class Teardown> ULONG release(Teardown&& teardown)
    {
        if (outer && !outerCountIsZero())
            return outer->Release();
        const std::int32_t count = std::atomic_ref<std::int32_t>(refCount).fetch_sub(1) - 1;
        if (count == 0)
        {
            const CFUUIDRef factory = factoryId; // the teardown may free this record
            teardown();
            if (factory)
            {
                CFPlugInRemoveInstanceForFactory(factory);
                CFRelease(factory);
            }
        }
        return static_cast<ULONG>(count);
    }

    // The own count, read atomically.
    std::int32_t referenceCount() const;

    // The common own lookup: for the IUnknown id or one of the given ids adds a reference through self's
    // AddRef and answers self; otherwise a null result and E_NOINTERFACE.
    static HRESULT answerInterface(IUnknown* self, CFUUIDBytes iid, void** out,
                                   std::initializer_list<CFUUIDBytes> ids);

    // An aggregating object's lookup of its sub-objects: asks each sub-object's own lookup in order; the
    // first that answers S_OK wins; otherwise the last one's answer is returned unchanged, and E_NOINTERFACE
    // when the last sub-object is missing (null) or there is none. Sub-objects must be objects of ours.
    static HRESULT aggregateQuery(CFUUIDBytes iid, void** out, std::initializer_list<IUnknown*> parts);

    // The record of an object of ours, null for a null or foreign object.
    static TComObjectCore* of(IUnknown* object);

    std::int32_t refCount;
    IUnknown* outer;
    NonDelegatingQuery nonDelegatingQuery;
    CFUUIDRef factoryId;

protected:
    ~TComObjectCore() = default;

private:
    bool outerCountIsZero() const;
};

} // namespace PlatformCom
