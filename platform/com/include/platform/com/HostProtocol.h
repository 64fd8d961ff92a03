#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/HostRecords.h"
#include "platform/com/Unknown.h"
#include "platform/platform_export.h"

// The interfaces of the host protocol between an editor component and the host that loads it. Slot order is
// the order of declaration, after the three of IUnknown. Their ids are in InterfaceIds.h.

// Interfaces that only appear as parameters here; they add nothing to IUnknown that the component calls.
class PLATFORM_EXPORT IMPAsyncOutput : public IUnknown
{
protected:
    ~IMPAsyncOutput() = default;
};

// The host's report of a long action of the component (a total recall): progress with a text of 16-bit
// characters ending in a 0 character, which lives only for the call; then, when the action failed or was
// cancelled, its end with the result code. The first argument of both is 0.
class PLATFORM_EXPORT IMPClientProgressHandler : public IUnknown
{
public:
    virtual HRESULT MPProgress(unsigned int reserved, int current, int maximum,
                               const unsigned short* message) = 0;
    virtual HRESULT MPEnd(unsigned int reserved, HRESULT result) = 0;

protected:
    ~IMPClientProgressHandler() = default;
};

class PLATFORM_EXPORT IMPClientInfo : public IUnknown
{
protected:
    ~IMPClientInfo() = default;
};

class PLATFORM_EXPORT IMPInitialise : public IUnknown
{
public:
    virtual HRESULT MPConnect(IUnknown* host, IMPAsyncOutput* output, _MPINITIALISE_MODE mode,
                              unsigned int value, unsigned long* capabilities) = 0;
    virtual HRESULT MPDisconnect() = 0;

protected:
    ~IMPInitialise() = default;
};

class PLATFORM_EXPORT IMPServices : public IUnknown
{
public:
    virtual HRESULT MPRecall(bool flag, IMPClientProgressHandler* progress, unsigned int number) = 0;
    virtual HRESULT MPTranslateErrorCode(int code, unsigned short** text) = 0;
    virtual HRESULT MPTerminateRecall() = 0;
    virtual HRESULT MPImageURL(unsigned short** off, unsigned short** on) = 0;
    virtual HRESULT MPRecallFeatureSet(unsigned int* count, unsigned short** names, unsigned int* value,
                                       bool* flag, unsigned int* other) = 0;

protected:
    ~IMPServices() = default;
};

// A host's queue of MIDI events handed to a component's event filter. The four operations after
// MPQGetPrevEvent belong to the queue's host side; the component neither calls nor implements them, and their
// slots are kept by placeholders.
class PLATFORM_EXPORT IMPEventQueue : public IUnknown
{
public:
    virtual HRESULT MPQSetFilter(tagMPIDLIST* ports, tagMPIDLIST* values) = 0;
    virtual HRESULT MPQGetFirstEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                                     unsigned int typeMask) = 0;
    virtual HRESULT MPQGetNextEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                                    unsigned int typeMask) = 0;
    virtual HRESULT MPQGetPrevEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                                    unsigned int typeMask) = 0;
    virtual HRESULT MPQReserved1() = 0;
    virtual HRESULT MPQReserved2() = 0;
    virtual HRESULT MPQReserved3() = 0;
    virtual HRESULT MPQReserved4() = 0;

protected:
    ~IMPEventQueue() = default;
};

class PLATFORM_EXPORT IMPEventFilter : public IUnknown
{
public:
    virtual HRESULT MPOnEvents(IMPEventQueue* queue, tagMPQSTATUS const& status) = 0;
    virtual HRESULT MPGetSupportedTimeFormats(_MPTIME_FORMAT* first, _MPTIME_FORMAT* second,
                                              unsigned long* mask) = 0;
    virtual HRESULT MPSetTimeFormat(_MPTIME_FORMAT format) = 0;

protected:
    ~IMPEventFilter() = default;
};

class PLATFORM_EXPORT IMPNotificationSink : public IUnknown
{
public:
    virtual HRESULT MPNotify(tagMPMSG const& message) = 0;

protected:
    ~IMPNotificationSink() = default;
};
