/*
 * Gives COM objects their reference count and interface lookup, alone or as parts of an aggregate.
 * With an outer object set, queries and AddRef go to it, so the aggregate shares one count and one
 * identity. A part's own lookup function is then reached through aggregateQuery, which the outer
 * object's lookup calls.
 */
#include "platform/com/ComObject.h"

#include "platform/com/InterfaceIds.h"

namespace PlatformCom
{

TComObjectCore::TComObjectCore(IUnknown* outerObject, NonDelegatingQuery query, const CFUUIDBytes& factory,
                               bool registerWithFactory)
    : refCount(1), outer(outerObject), nonDelegatingQuery(query), factoryId(nullptr)
{
    if (registerWithFactory)
    {
        factoryId = CFRetain(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factory));
        CFPlugInAddInstanceForFactory(factoryId);
    }
}

HRESULT TComObjectCore::queryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    if (outer)
        return outer->QueryInterface(iid, out);
    if (!nonDelegatingQuery)
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    return nonDelegatingQuery(self, iid, out);
}

ULONG TComObjectCore::addRef()
{
    if (outer)
        return outer->AddRef();
    return static_cast<ULONG>(std::atomic_ref<std::int32_t>(refCount).fetch_add(1) + 1);
}

std::int32_t TComObjectCore::referenceCount() const
{
    // atomic_ref needs a non-const object; load only reads it.
    return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(refCount)).load();
}

HRESULT TComObjectCore::answerInterface(IUnknown* self, CFUUIDBytes iid, void** out,
                                        std::initializer_list<CFUUIDBytes> ids)
{
    if (!out)
        return E_POINTER;
    bool known = iid == IID_IUnknown;
    for (const CFUUIDBytes& id : ids)
        known = known || iid == id;
    if (!known || !self)
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The reference is taken through self, so a part of an aggregate raises the outer object's
    // count, not its own.
    self->AddRef();
    *out = self;
    return S_OK;
}

// Asks the parts in order through their own lookup functions, because their QueryInterface would
// lead straight back to the outer object. The first S_OK wins; otherwise the last part's answer
// stands.
HRESULT TComObjectCore::aggregateQuery(CFUUIDBytes iid, void** out, std::initializer_list<IUnknown*> parts)
{
    HRESULT result = E_NOINTERFACE;
    for (IUnknown* part : parts)
    {
        TComObjectCore* core = of(part);
        if (!core || !core->nonDelegatingQuery)
        {
            result = E_NOINTERFACE;
            continue;
        }
        result = core->nonDelegatingQuery(part, iid, out);
        if (result == S_OK)
            return S_OK;
    }
    return result;
}

TComObjectCore* TComObjectCore::of(IUnknown* object)
{
    return object ? dynamic_cast<TComObjectCore*>(object) : nullptr;
}

bool TComObjectCore::outerCountIsZero() const
{
    const TComObjectCore* core = of(outer);
    return core && core->referenceCount() == 0;
}

} // namespace PlatformCom
