/*
 * Provides four COM objects a host asks for: recall services, the list of property pages, a filter
 * that receives MIDI events, and a queue that holds a single event. The first and third find the
 * editor component through their outer object and answer with an error or do nothing when it is
 * not there. Events travel from a queue through MPOnEvents() to deliver(), which turns them into
 * MIDI bytes for the matching ports. Blocks of event data are allocated by the queue and freed by
 * the filter.
 */
#include "genericeditor/HostServices.h"

#include <QMutexLocker>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/InputOutput.h"
#include "memapi/IMemAPI.h"
#include "platform/com/InterfaceIds.h"
#include "utilities/ComHelpers.h"
#include "utilities/Help.h"

namespace GenericEditorServices
{

CompIMPInitialise* componentOf(IUnknown* outer)
{
    // An outer object of another class gives null just as a missing one does, so callers need one
    // test for both.
    return outer ? dynamic_cast<CompIMPInitialise*>(outer) : nullptr;
}

// The URL of a file in the module's folder, as text with its scheme and an unencoded path.
QString imageUrl(const QString& name)
{
    const QUrl base = QUrl::fromLocalFile(CompIMPServices::moduleLocation());
    return base.resolved(QUrl(name)).toString(QUrl::FullyDecoded);
}

// The bytes of a channel event of one of the seven channel kinds: the status byte 0x80 + 16 x the kind's
// position ORed with the channel, then the data bytes (one for program change and channel pressure, else
// two). Answers the length, 0 for any other kind.
int channelMessage(const tagMPEVENT& event, unsigned char bytes[3])
{
    // The order is that of the MIDI status bytes, since the position becomes the high half of the
    // status. Control change is at position 3, so on channel 2 with shortData 0x4007 the bytes are
    // 0xB2, 0x07, 0x40.
    static constexpr std::uint32_t kKinds[7] = {
        kMPEventNoteOff,       kMPEventNoteOn,          kMPEventPolyPressure, kMPEventControlChange,
        kMPEventProgramChange, kMPEventChannelPressure, kMPEventPitchBend};
    for (int kind = 0; kind < 7; ++kind)
    {
        if (event.type != kKinds[kind])
            continue;
        bytes[0] = static_cast<unsigned char>((0x80 + 16 * kind) | (event.channel & 0x0F));
        bytes[1] = static_cast<unsigned char>(event.shortData & 0xFF);
        bytes[2] = static_cast<unsigned char>(event.shortData >> 8 & 0xFF);
        // The third byte is filled in any case; the length tells the caller whether it counts.
        return event.type == kMPEventProgramChange || event.type == kMPEventChannelPressure ? 2 : 3;
    }
    return 0;
}

} // namespace GenericEditorServices

// --- CompIMPServices -------------------------------------------------------------------------------------

CompIMPServices::CompIMPServices(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory)
    : TComObjectCore(outer, &CompIMPServices::NonDelegatingQueryInterface, factoryId, registerWithFactory)
{
    Init_CompIMPServices();
}

CompIMPServices::~CompIMPServices() = default;

HRESULT CompIMPServices::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IMPServices});
}

HRESULT CompIMPServices::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG CompIMPServices::AddRef()
{
    return addRef();
}

ULONG CompIMPServices::Release()
{
    return release([this] { delete this; });
}

void CompIMPServices::Destroy_CompIMPServices(CompIMPServices* object)
{
    delete object;
}

CompIMPInitialise* CompIMPServices::component() const
{
    return GenericEditorServices::componentOf(outer);
}

QString CompIMPServices::moduleLocation()
{
    // Removes the module's file name and keeps the folder. The check below guarantees the closing
    // slash that imageUrl() relies on.
    QString folder =
        QUrl::fromLocalFile(NS_Utilities::moduleLocation()).adjusted(QUrl::RemoveFilename).toLocalFile();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

HRESULT CompIMPServices::MPRecall(bool flag, IMPClientProgressHandler* progress, unsigned int number)
{
    CompIMPInitialise* owner = component();
    IMemAPI* api = owner ? owner->memApi() : nullptr;
    if (!api)
        return E_UNEXPECTED;
    // The recall's own result goes back to the host; E_UNEXPECTED only says that no component or
    // memory API was there to ask.
    return api->MAPI_totalRecall(nullptr, flag, number, progress, nullptr);
}

// The text is just the code in decimal digits, so -5 becomes "-5". The string is newly made and
// belongs to the caller.
HRESULT CompIMPServices::MPTranslateErrorCode(int code, unsigned short** text)
{
    if (!text || !component())
        return E_UNEXPECTED;
    *text = CreateOLEString(QString::number(code));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CompIMPServices::MPTerminateRecall()
{
    CompIMPInitialise* owner = component();
    IMemAPI* api = owner ? owner->memApi() : nullptr;
    if (!api)
        return E_UNEXPECTED;
    (void)api->MAPI_cancelRecall();
    // Returned whatever the cancel call answered, so the host sees the recall as aborted.
    return E_ABORT;
}

HRESULT CompIMPServices::MPImageURL(unsigned short** off, unsigned short** on)
{
    // Either pointer may be null when the host wants just one of the images.
    if (on)
        *on = CreateOLEString(GenericEditorServices::imageUrl(QStringLiteral("icon_host_on.png")));
    if (off)
        *off = CreateOLEString(GenericEditorServices::imageUrl(QStringLiteral("icon_host_off.png")));
    return S_OK;
}

HRESULT CompIMPServices::MPRecallFeatureSet(unsigned int* count, unsigned short** names, unsigned int* value,
                                            bool* flag, unsigned int* other)
{
    CompIMPInitialise* owner = component();
    IMemAPI* api = owner ? owner->memApi() : nullptr;
    // An answer of 0 or more from the memory API is final and its outputs stand. A negative one,
    // or no API at all, falls through to the fixed set below, which overwrites any output the API
    // may have filled.
    if (api)
        if (const int asked = api->MAPI_recallFeatureSet(count, names, value, flag, other); asked >= 0)
            return asked;
    if (names)
        *names = CreateOLEString(QStringLiteral("All;Current"));
    if (value)
        *value = 0;
    if (count)
        *count = 1;
    // True only with an API whose lowest online bit is clear; without an API it is false.
    if (flag)
        *flag = api && (api->MAPI_online() & 1u) == 0;
    if (other)
        *other = 0;
    return S_OK;
}

// --- CompISpecifyPropertyPages ---------------------------------------------------------------------------

CompISpecifyPropertyPages::CompISpecifyPropertyPages(IUnknown* outer, const CFUUIDBytes& factoryId,
                                                     bool registerWithFactory)
    : TComObjectCore(outer, &CompISpecifyPropertyPages::NonDelegatingQueryInterface, factoryId,
                     registerWithFactory)
{
    Init_CompISpecifyPropertyPages();
}

CompISpecifyPropertyPages::~CompISpecifyPropertyPages() = default;

HRESULT CompISpecifyPropertyPages::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_ISpecifyPropertyPages});
}

HRESULT CompISpecifyPropertyPages::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG CompISpecifyPropertyPages::AddRef()
{
    return addRef();
}

ULONG CompISpecifyPropertyPages::Release()
{
    return release([this] { delete this; });
}

void CompISpecifyPropertyPages::Destroy_CompISpecifyPropertyPages(CompISpecifyPropertyPages* object)
{
    delete object;
}

// Tells the host which property page to create: one entry, the id of CompIPropertyPage.
HRESULT CompISpecifyPropertyPages::GetPages(tagCAUUID* pages)
{
    if (!pages)
        return E_OUTOFMEMORY;
    pages->cElems = 1;
    // Allocated with malloc and not new, because ownership passes to the host, which frees the
    // array by COM's rules.
    pages->pElems = static_cast<GUID*>(std::malloc(sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    *pages->pElems = PlatformCom::guidFromBytes(CompIPropertyPage::guid);
    return S_OK;
}

// --- CompIMPEventFilter ----------------------------------------------------------------------------------

CompIMPEventFilter::CompIMPEventFilter(IUnknown* outer, const CFUUIDBytes& factoryId,
                                       bool registerWithFactory)
    : TComObjectCore(outer, &CompIMPEventFilter::NonDelegatingQueryInterface, factoryId, registerWithFactory)
{
    Init_CompIMPEventFilter();
}

CompIMPEventFilter::~CompIMPEventFilter()
{
    m_ports.clear();
}

int CompIMPEventFilter::Init_CompIMPEventFilter()
{
    // Left empty here and looked up on the first MPOnEvents() that finds one, then kept for later
    // calls.
    m_memApi = nullptr;
    return 0;
}

HRESULT CompIMPEventFilter::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IMPEventFilter});
}

HRESULT CompIMPEventFilter::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG CompIMPEventFilter::AddRef()
{
    return addRef();
}

ULONG CompIMPEventFilter::Release()
{
    return release([this] { delete this; });
}

void CompIMPEventFilter::Destroy_CompIMPEventFilter(CompIMPEventFilter* object)
{
    delete object;
}

CompIMPInitialise* CompIMPEventFilter::component() const
{
    return GenericEditorServices::componentOf(outer);
}

HRESULT CompIMPEventFilter::MPGetSupportedTimeFormats(_MPTIME_FORMAT* first, _MPTIME_FORMAT* second,
                                                      unsigned long* mask)
{
    if (!first || !second || !mask)
        return E_FAIL;
    *first = static_cast<_MPTIME_FORMAT>(2);
    *second = static_cast<_MPTIME_FORMAT>(2);
    *mask = 7;
    return S_OK;
}

HRESULT CompIMPEventFilter::MPSetTimeFormat(_MPTIME_FORMAT format)
{
    // Passes when at least one of the three lowest bits is set, matching the mask 7 reported
    // above: 2 and 9 (9 & 7 = 1) are accepted, 8 is not. The format is not stored.
    return (static_cast<std::uint32_t>(format) & 0x7u) != 0 ? S_OK : E_FAIL;
}

// Called by the host when its queue has something. Reads the queue to its end, hands each event to
// deliver() and then frees its data. Having no component, queue, ports or waiting events is no
// error and gives S_OK.
HRESULT CompIMPEventFilter::MPOnEvents(IMPEventQueue* queue, tagMPQSTATUS const& status)
{
    IMemAPI* api = m_memApi.load();
    if (!api)
    {
        CompIMPInitialise* owner = component();
        api = owner ? owner->memApi() : nullptr;
        if (!api)
            return E_FAIL;
        m_memApi = api;
    }
    CompIMPInitialise* owner = component();
    // Delivery goes on only while MAPI_closingDown(false) answers nonzero; the loop asks again
    // before each event, so a change part way stops the rest.
    if (!owner || !queue || (status.flags & kMPQStatusEventsAvailable) == 0 ||
        api->MAPI_closingDown(false) == 0)
        return S_OK;
    // Its own reference: the mutex outlives the component if the component ends meanwhile.
    const std::shared_ptr<QRecursiveMutex> mutex = owner->mutex();
    // Held over the whole loop, so m_ports stays the same while events go out to whoever else
    // takes this mutex. It is recursive, so a port may lock it again from the same thread.
    QMutexLocker lock(mutex.get());
    if (m_ports.empty())
        return S_OK;
    tagMPEVENT event{};
    unsigned long found = 0;
    unsigned long more = 0;
    HRESULT asked = queue->MPQGetFirstEvent(&found, &event, &more, kEventMask);
    while (asked == S_OK && found)
    {
        if (api->MAPI_closingDown(false) == 0)
            break;
        deliver(event);
        // The queue gave this block away with the event, so it is freed once the ports have read
        // it; a port must not keep the pointer after read() returns.
        if ((event.type & kMPEventDataBlockKinds) && event.data)
        {
            std::free(event.data);
            event.data = nullptr;
        }
        if (!more)
            break;
        // Reset so that a queue which leaves its outputs untouched ends the loop instead of
        // repeating the last event.
        found = 0;
        more = 0;
        asked = queue->MPQGetNextEvent(&found, &event, &more, kEventMask);
    }
    return S_OK;
}

// Sends the event to each port whose selected input has the event's port number, so several ports
// may receive the same one.
void CompIMPEventFilter::deliver(const tagMPEVENT& event)
{
    unsigned char message[3] = {};
    // The bytes are built once for all ports. System exclusive data is already a byte block and is
    // passed on directly, so it gets length 0 here; so does a kind channelMessage() does not know,
    // which is then dropped.
    const int length =
        event.type == kMPEventSystemExclusive ? 0 : GenericEditorServices::channelMessage(event, message);
    for (TInputOutput* port : m_ports)
    {
        // Only a selected input that is present has a port number to match; an unselected one matches
        // nothing.
        std::uint64_t number = 0;
        if (!port || !port->referPort(port->portIdentity(0), 0, &number) || number != event.port)
            continue;
        if (event.type == kMPEventSystemExclusive)
        {
            // An empty or missing block is skipped, as there is nothing to read.
            if (event.data && event.length)
                (void)port->read(static_cast<int>(event.length), event.data, true, false);
        }
        else if (length > 0 && port->receiveChannelMessages())
            (void)port->read(length, message, false, true);
    }
}

// --- ClientIMPEventQueue ---------------------------------------------------------------------------------

ClientIMPEventQueue::ClientIMPEventQueue(IUnknown* outer, const CFUUIDBytes& factoryId,
                                         bool registerWithFactory)
    : TComObjectCore(outer, &ClientIMPEventQueue::NonDelegatingQueryInterface, factoryId, registerWithFactory)
{
    Init_ClientIMPEventQueue();
}

ClientIMPEventQueue::~ClientIMPEventQueue() = default;

HRESULT ClientIMPEventQueue::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IMPEventQueue});
}

HRESULT ClientIMPEventQueue::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG ClientIMPEventQueue::AddRef()
{
    return addRef();
}

ULONG ClientIMPEventQueue::Release()
{
    return release([this] { delete this; });
}

void ClientIMPEventQueue::Destroy_ClientIMPEventQueue(ClientIMPEventQueue* object)
{
    delete object;
}

HRESULT ClientIMPEventQueue::MPQSetFilter(tagMPIDLIST* ports, tagMPIDLIST* values)
{
    // Both lists are checked before either filter changes, so E_POINTER leaves the old filters
    // whole.
    if ((ports && ports->count && !ports->ids) || (values && values->count && !values->ids))
        return E_POINTER;
    // Replaces the former ids. A null list or one with count 0 leaves the filter empty, which
    // checkFilter() takes as no restriction.
    auto fill = [](std::vector<std::uint32_t>& filter, const tagMPIDLIST* list)
    {
        filter.clear();
        if (!list)
            return;
        for (std::uint32_t i = 0; i < list->count; ++i)
            filter.push_back(static_cast<std::uint32_t>(list->ids[i]));
    };
    fill(m_portFilter, ports);
    fill(m_valueFilter, values);
    return S_OK;
}

// Both filters must agree. With ports {3, 5} and no values set, port 5 passes with any value and
// port 4 never does. Ids are compared as 32-bit numbers, matching how MPQSetFilter() stores them.
bool ClientIMPEventQueue::checkFilter(unsigned int port, unsigned int value) const
{
    auto holds = [](const std::vector<std::uint32_t>& filter, std::uint32_t id)
    { return filter.empty() || std::find(filter.begin(), filter.end(), id) != filter.end(); };
    return holds(m_portFilter, port) && holds(m_valueFilter, value);
}

// Offers the one held event if its type is in the mask and it passes the filters. The event stays
// in place, so asking again gives it again. Finding nothing is S_OK with found at 0.
HRESULT ClientIMPEventQueue::MPQGetFirstEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                                              unsigned int typeMask)
{
    if (!found || !event || !more)
        return E_FAIL;
    *found = 0;
    *more = 0;
    if ((m_event.type & typeMask) == 0)
        return S_OK;
    if (!checkFilter(static_cast<std::uint32_t>(m_event.port), m_event.filterValue))
        return S_OK;
    *found = 1;
    *event = m_event;
    if (m_event.type & kMPEventDataBlockKinds)
    {
        // Cleared before the copy is tried, so that the caller never receives the pointer to the
        // queue's own block, not even when the allocation fails.
        event->length = 0;
        event->data = nullptr;
        if (m_event.length && m_event.data)
        {
            void* copy = std::malloc(m_event.length);
            if (!copy)
                return E_OUTOFMEMORY;
            std::memcpy(copy, m_event.data, m_event.length);
            // The caller owns this copy and must release it with free(), as MPOnEvents() does.
            event->data = copy;
            event->length = m_event.length;
        }
    }
    return S_OK;
}

HRESULT ClientIMPEventQueue::MPQGetNextEvent(unsigned long* found, tagMPEVENT*, unsigned long* more,
                                             unsigned int)
{
    // With a single slot there is nothing after the first event, so the answer is none found and
    // no more, which ends a reader's loop.
    if (found)
        *found = 0;
    if (more)
        *more = 0;
    return S_OK;
}

HRESULT ClientIMPEventQueue::MPQGetPrevEvent(unsigned long* found, tagMPEVENT*, unsigned long* more,
                                             unsigned int)
{
    // Nothing comes before the single event either.
    if (found)
        *found = 0;
    if (more)
        *more = 0;
    return S_OK;
}

HRESULT ClientIMPEventQueue::MPQGetEvent(unsigned int, tagMPEVENT* event, unsigned int typeMask)
{
    unsigned long more = 0;
    return MPQGetFirstEvent(nullptr, event, &more, typeMask);
}

HRESULT ClientIMPEventQueue::MPQSetEvent(unsigned int index, tagMPEVENT const& event)
{
    // Index 1 is the only slot; other indices are ignored, yet answer S_OK. The assignment takes
    // over the data pointer and not the bytes behind it, so the block must stay valid for as long
    // as the event can be read.
    if (index == 1)
        m_event = event;
    return S_OK;
}

HRESULT ClientIMPEventQueue::MPQInsertEvent(unsigned int, tagMPEVENT const&)
{
    // The queue has one fixed slot and cannot grow; MPQSetEvent() is the way to fill it.
    return E_FAIL;
}

HRESULT ClientIMPEventQueue::MPQDeleteEvent(unsigned int)
{
    // The held event cannot be removed, only replaced through MPQSetEvent().
    return E_FAIL;
}
