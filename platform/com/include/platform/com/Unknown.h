#pragma once

#include "platform/com/ComTypes.h"
#include "platform/platform_export.h"

// The base interface of every COM-style object: interface lookup by id and reference counting. Slot order:
// QueryInterface, AddRef, Release.
//
// Objects are released, never deleted through an interface pointer: the destructor is protected and not
// virtual, so that an implementing class places its own virtual destructor where its slot order says.
class PLATFORM_EXPORT IUnknown
{
public:
    // Answers S_OK and an added reference in *out when the object has the interface; E_NOINTERFACE and a null
    // *out otherwise.
    virtual HRESULT QueryInterface(CFUUIDBytes iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
