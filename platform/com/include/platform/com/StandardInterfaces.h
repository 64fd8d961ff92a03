#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/HostRecords.h"
#include "platform/com/Unknown.h"
#include "platform/platform_export.h"

// The standard COM interfaces the component and its hosts use: streams and stream persistence, connection
// points, property pages. Slot order is the order of declaration, after the three of IUnknown. As with
// IUnknown, objects are released, never deleted through these pointers.

class PLATFORM_EXPORT ISequentialStream : public IUnknown
{
public:
    virtual HRESULT Read(void* buffer, unsigned int size, unsigned int* read) = 0;
    virtual HRESULT Write(void const* buffer, unsigned int size, unsigned int* written) = 0;

protected:
    ~ISequentialStream() = default;
};

// Seek origins: 0 from the start, 1 from the current position, 2 from the end.
class PLATFORM_EXPORT IStream : public ISequentialStream
{
public:
    virtual HRESULT Seek(LARGE_INTEGER offset, unsigned int origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    virtual HRESULT CopyTo(IStream* destination, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                           ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(unsigned int flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, unsigned int lockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, unsigned int lockType) = 0;
    virtual HRESULT Stat(tagSTATSTG* statistics, unsigned int flags) = 0;
    virtual HRESULT Clone(IStream** clone) = 0;

protected:
    ~IStream() = default;
};

class PLATFORM_EXPORT IPersist : public IUnknown
{
public:
    virtual HRESULT GetClassID(GUID* classId) = 0;

protected:
    ~IPersist() = default;
};

class PLATFORM_EXPORT IPersistStream : public IPersist
{
public:
    // S_OK when there are unsaved changes.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, bool clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;

protected:
    ~IPersistStream() = default;
};

class IConnectionPoint;

class PLATFORM_EXPORT IEnumConnections : public IUnknown
{
public:
    virtual HRESULT Next(unsigned int count, tagCONNECTDATA* connections, unsigned int* fetched) = 0;
    virtual HRESULT Skip(unsigned int count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** clone) = 0;

protected:
    ~IEnumConnections() = default;
};

class PLATFORM_EXPORT IEnumConnectionPoints : public IUnknown
{
public:
    virtual HRESULT Next(unsigned int count, IConnectionPoint** points, unsigned int* fetched) = 0;
    virtual HRESULT Skip(unsigned int count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** clone) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

// An object that sends notifications offers one connection point per outgoing interface.
class PLATFORM_EXPORT IConnectionPointContainer : public IUnknown
{
public:
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    // The connection point for an outgoing interface, with an added reference.
    virtual HRESULT FindConnectionPoint(CFUUIDBytes iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

class PLATFORM_EXPORT IConnectionPoint : public IUnknown
{
public:
    virtual HRESULT GetConnectionInterface(GUID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // Connects a sink (which the point keeps a reference of) and answers its cookie.
    virtual HRESULT Advise(IUnknown* sink, unsigned int* cookie) = 0;
    virtual HRESULT Unadvise(unsigned int cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;

protected:
    ~IConnectionPoint() = default;
};

class PLATFORM_EXPORT IPropertyPageSite : public IUnknown
{
public:
    virtual HRESULT OnStatusChange(unsigned int flags) = 0;
    virtual HRESULT GetLocaleID(unsigned int* locale) = 0;
    virtual HRESULT GetPageContainer(IUnknown** container) = 0;
    virtual HRESULT TranslateAccelerator(void** message) = 0;

protected:
    ~IPropertyPageSite() = default;
};

// A view: activated in a parent view with a rectangle, shown, moved, deactivated.
class PLATFORM_EXPORT IPropertyPage : public IUnknown
{
public:
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    virtual HRESULT Activate(void** parent, tagRECT const* rect, bool modal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(tagPROPPAGEINFO* info) = 0;
    virtual HRESULT SetObjects(unsigned int count, IUnknown** objects) = 0;
    virtual HRESULT Show(unsigned int command) = 0;
    virtual HRESULT Move(tagRECT const* rect) = 0;
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(unsigned short const* helpDirectory) = 0;
    virtual HRESULT TranslateAccelerator(void** message) = 0;

protected:
    ~IPropertyPage() = default;
};

class PLATFORM_EXPORT ISpecifyPropertyPages : public IUnknown
{
public:
    virtual HRESULT GetPages(tagCAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};
