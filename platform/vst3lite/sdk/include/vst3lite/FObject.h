#pragma once
// The reference-counted object base and the dependency interfaces.
//
// FObject counts references atomically and deletes itself at the last release; it answers FUnknown and
// IDependent. A class that derives from FObject and from further interfaces repeats the three FUnknown
// operations with VST3LITE_FOBJECT_METHODS and chains its queryInterface to its base. Dependency
// notifications travel through the host's IUpdateHandler: an object registers a dependent there and the host
// calls the dependent's `update`.

#include <atomic>

#include "vst3lite/FUnknown.h"

namespace Steinberg
{

// Told that an object it depends on changed.
class IDependent : public FUnknown
{
public:
    virtual void PLUGIN_API update(FUnknown* changedUnknown, int32 message) = 0;

    enum ChangeMessage : int32
    {
        kWillChange = 0,
        kChanged = 1,
        kDestroyed = 2,
        kWillDestroy = 3
    };

    static constexpr FUID iid{0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E};
};

// Keeps the dependents of objects and notifies them.
class IUpdateHandler : public FUnknown
{
public:
    virtual tresult PLUGIN_API addDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual tresult PLUGIN_API removeDependent(FUnknown* object, IDependent* dependent) = 0;
    // Notifies the dependents of `object` at once.
    virtual tresult PLUGIN_API triggerUpdates(FUnknown* object, int32 message) = 0;
    // Notifies them later, on the handler's own thread.
    virtual tresult PLUGIN_API deferUpdates(FUnknown* object, int32 message) = 0;

    static constexpr FUID iid{0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37};
};

class FObject : public IDependent
{
public:
    FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;
    virtual ~FObject() = default;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return ++m_refCount; }
    uint32 PLUGIN_API release() override
    {
        const uint32 left = --m_refCount;
        if (left == 0)
            delete this;
        return left;
    }
    // Nothing by default.
    void PLUGIN_API update(FUnknown*, int32) override {}

    uint32 getRefCount() const { return m_refCount; }
    FUnknown* unknownCast() { return static_cast<FUnknown*>(static_cast<IDependent*>(this)); }

private:
    std::atomic<uint32> m_refCount{1};
};

} // namespace Steinberg

// Repeats FObject's reference counting and its queryInterface for a class that adds interfaces.
#define VST3LITE_FOBJECT_REFCOUNT                                                                            \
    ::Steinberg::uint32 PLUGIN_API addRef() override                                                         \
    {                                                                                                        \
        return ::Steinberg::FObject::addRef();                                                               \
    }                                                                                                        \
    ::Steinberg::uint32 PLUGIN_API release() override                                                        \
    {                                                                                                        \
        return ::Steinberg::FObject::release();                                                              \
    }
