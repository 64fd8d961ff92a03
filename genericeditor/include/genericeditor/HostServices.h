#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "genericeditor/genericeditor_export.h"
#include "platform/com/ComObject.h"
#include "platform/com/HostProtocol.h"
#include "platform/com/StandardInterfaces.h"

class CompIMPInitialise;
class IMemAPI;
class TInputOutput;

// The host-protocol services of the editor component, each an aggregated sub-object whose outer object is the
// component: QueryInterface and AddRef go to the component, Release too while the component lives; the
// component makes them at start-up and releases them when it ends. Results are the protocol's status codes;
// a missing component or memory API answers 0x8000FFFF (services) or 0x80000008 (event filter).

// IMPServices: recall of the instrument's data, error texts, the host icons, the recall feature set, and the
// folder of the component's module. Runs on the host's calling thread; texts handed out are malloc'ed UTF-16
// strings the caller frees.
class GENERICEDITOR_EXPORT CompIMPServices : public IMPServices, public PlatformCom::TComObjectCore
{
public:
    CompIMPServices(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The memory API's total recall with the flag, the number and the progress handler.
    HRESULT MPRecall(bool flag, IMPClientProgressHandler* progress, unsigned int number) override;
    // The code as decimal text (there are no other error texts); 0.
    HRESULT MPTranslateErrorCode(int code, unsigned short** text) override;
    // Cancels a running total recall; 0x80000007.
    HRESULT MPTerminateRecall() override;
    // The file URLs of "icon_host_off.png" and "icon_host_on.png" in the module's folder; 0.
    HRESULT MPImageURL(unsigned short** off, unsigned short** on) override;
    // The memory API's feature set; without one (or when it refuses) "All;Current", 0, 1, offline flag, 0.
    HRESULT MPRecallFeatureSet(unsigned int* count, unsigned short** names, unsigned int* value, bool* flag,
                               unsigned int* other) override;
    virtual ~CompIMPServices();

    // The folder of the component's module (the product's support folder), ending in "/".
    static QString moduleLocation();

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    int Init_CompIMPServices() { return 0; }
    static void Destroy_CompIMPServices(CompIMPServices* object);

private:
    CompIMPInitialise* component() const;
};

// ISpecifyPropertyPages: the one view object the component offers.
class GENERICEDITOR_EXPORT CompISpecifyPropertyPages : public ISpecifyPropertyPages,
                                                       public PlatformCom::TComObjectCore
{
public:
    CompISpecifyPropertyPages(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // One element, the view object's class id, in an array from malloc that the caller frees; 0x80000002 for
    // a null record or a failed allocation.
    HRESULT GetPages(tagCAUUID* pages) override;
    virtual ~CompISpecifyPropertyPages();

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    int Init_CompISpecifyPropertyPages() { return 0; }
    static void Destroy_CompISpecifyPropertyPages(CompISpecifyPropertyPages* object);
};

// IMPEventFilter: MIDI events a host hands to the component, delivered to the component's MIDI port objects
// whose selected input has the event's port number. SysEx goes as it is; the seven channel kinds are rebuilt
// as status byte and data bytes and go only to a port object that takes channel messages. Every data block is
// freed, delivered or not.
//
// Threads: MPOnEvents runs on the host's thread. The port vector belongs to the component and is filled and
// emptied under the component's mutex, which MPOnEvents holds while it delivers; the memory-API pointer is
// taken once and kept (atomic).
class GENERICEDITOR_EXPORT CompIMPEventFilter : public IMPEventFilter, public PlatformCom::TComObjectCore
{
public:
    CompIMPEventFilter(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // 0 while a memory API is known, else 0x80000008.
    HRESULT MPOnEvents(IMPEventQueue* queue, tagMPQSTATUS const& status) override;
    // 2, 2 and 7; 0x80000008 when a pointer is missing.
    HRESULT MPGetSupportedTimeFormats(_MPTIME_FORMAT* first, _MPTIME_FORMAT* second,
                                      unsigned long* mask) override;
    // 0 for a format with any of the bits 0x7, else 0x80000008; nothing is kept.
    HRESULT MPSetTimeFormat(_MPTIME_FORMAT format) override;
    virtual ~CompIMPEventFilter();

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    int Init_CompIMPEventFilter();
    static void Destroy_CompIMPEventFilter(CompIMPEventFilter* object);

    // The port objects, by index; not owned. The component fills and empties them under its mutex.
    std::vector<TInputOutput*>& ports() { return m_ports; }

    // The event kinds asked of the queue: the seven channel kinds and the data-block kinds.
    static constexpr unsigned int kEventMask = 0x3F0FFF;

private:
    CompIMPInitialise* component() const;
    void deliver(const tagMPEVENT& event);

    std::vector<TInputOutput*> m_ports;
    std::atomic<IMemAPI*> m_memApi{nullptr};
};

// A partial IMPEventQueue that holds one event, for a host or a derived class (the four host-side operations
// are left to the derived class). MPQGetFirstEvent hands out a copy of the stored event, its data block
// copied with malloc, when the kind mask and the two id filters let it pass; it never reports a second event.
// The stored event's data block belongs to whoever set it.
//
// Threads: one user at a time.
class GENERICEDITOR_EXPORT ClientIMPEventQueue : public IMPEventQueue, public PlatformCom::TComObjectCore
{
public:
    ClientIMPEventQueue(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Replaces both filters; 0x80000005 (nothing changed) for a list with a count but no entries.
    HRESULT MPQSetFilter(tagMPIDLIST* ports, tagMPIDLIST* values) override;
    HRESULT MPQGetFirstEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                             unsigned int typeMask) override;
    // Never an event: found and more 0; 0.
    HRESULT MPQGetNextEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                            unsigned int typeMask) override;
    HRESULT MPQGetPrevEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                            unsigned int typeMask) override;
    virtual ~ClientIMPEventQueue();
    // Asks MPQGetFirstEvent without a found pointer, so it always answers 0x80000008.
    virtual HRESULT MPQGetEvent(unsigned int index, tagMPEVENT* event, unsigned int typeMask);
    // Index 1 stores the 80 bytes of the event (its data pointer taken over as it is); others nothing; 0.
    virtual HRESULT MPQSetEvent(unsigned int index, tagMPEVENT const& event);
    virtual HRESULT MPQInsertEvent(unsigned int index, tagMPEVENT const& event);
    virtual HRESULT MPQDeleteEvent(unsigned int index);

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    int Init_ClientIMPEventQueue() { return 0; }
    static void Destroy_ClientIMPEventQueue(ClientIMPEventQueue* object);

    // True when each filter is empty or holds its value.
    bool checkFilter(unsigned int port, unsigned int value) const;

protected:
    std::vector<std::uint32_t> m_portFilter;
    std::vector<std::uint32_t> m_valueFilter;
    tagMPEVENT m_event{};
};
