#pragma once
// Small helpers for the host's extension objects: an object of the host classes by interface id, and an
// interface asked of an object under an id that is not the interface's own.

#include "vst3lite/HostExtensions.h"

namespace VstR7qHost
{

// A host object of interface I from the host classes (one reference, released by the pointer), or null.
template <class I> Steinberg::IPtr<I> hostObject(Steinberg::IHostClasses* classes)
{
    void* obj = nullptr;
    if (!classes || classes->createHostObject(I::iid, &obj) != Steinberg::kResultOk || !obj)
        return {};
    return Steinberg::IPtr<I>::adopt(static_cast<I*>(obj));
}

// `unknown` asked for interface I under `id` (I's own id or one of its stand-ins), or null.
template <class I> Steinberg::IPtr<I> queryById(Steinberg::FUnknown* unknown, const Steinberg::FUID& id)
{
    void* obj = nullptr;
    if (!unknown || unknown->queryInterface(id, &obj) != Steinberg::kResultOk || !obj)
        return {};
    return Steinberg::IPtr<I>::adopt(static_cast<I*>(obj));
}

} // namespace VstR7qHost
