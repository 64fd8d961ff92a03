/*
 * Binds an object to one parameter of the memory API, by element, param and channel, and carries
 * change notices to it on the GUI thread. Copy, paste and reset requests all funnel into the
 * virtual process with an operation code. A notice goes through MAPI_postObserverEvent, which
 * wraps the target in a J_Guard and posts it; process_bridge later unwraps it and calls process
 * with kProxyChanged under the API mutex. The pending-event count ties the two ends together: it
 * goes up on posting and down after delivery, and while it is above zero no further event is
 * posted for that proxy.
 */
#include "memapi/MemProxy.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QWidget>

#include "GuiPost.h"
#include "utilities/Helpers.h"

// TMemProxyBasic -------------------------------------------------------------------------------------------

TMemProxyBasic::TMemProxyBasic() = default;
TMemProxyBasic::~TMemProxyBasic() = default;

bool TMemProxyBasic::autoUndoDisabled() const
{
    return false;
}

// Adding zero turns the interlocked add into an atomic read.
int TMemProxyBasic::pendingEvents() const
{
    return InterlockedExchangeAdd(&m_pendingEvents, 0);
}

// Returns the count from before the addition: with 0 pending, adding 1 returns 0 and leaves 1.
int TMemProxyBasic::addPendingEvents(int delta)
{
    return InterlockedExchangeAdd(&m_pendingEvents, delta);
}

// TMemProxy ------------------------------------------------------------------------------------------------

TMemProxy::TMemProxy() = default;

TMemProxy::~TMemProxy()
{
    // The memory API is handed this pointer, so the display has to be withdrawn while the object
    // still exists.
    if (m_informationShown && m_memAPI)
    {
        m_memAPI->MAPI_hideInformation(this);
        m_informationShown = false;
    }
    freeParsedAddress();
}

// The proxy owns the entries array, which has to come from new[]. Pointer and count are cleared
// together, so a second call finds null and deletes nothing.
void TMemProxy::freeParsedAddress()
{
    delete[] m_parsed.entries;
    m_parsed.entries = nullptr;
    m_parsed.count = 0;
}

// Zero is a valid index; a negative one marks the binding as incomplete. Element 0, param 0,
// channel 0 is ready, channel -1 is not.
bool TMemProxy::memAPIReady() const
{
    return element >= 0 && channel >= 0 && param >= 0;
}

TMemProxy* TMemProxy::realMemoryProxy(QMouseEvent*)
{
    return this;
}

// Works on the address currently held, so callers that change it must disconnect first. A repeated
// call finds the connected flag cleared and skips the unregistration.
int TMemProxy::disconnectMemAPI()
{
    if (isConnected() && memAPIReady() && m_memAPI)
        m_memAPI->MAPI_unregisterObserver(this, observerId());
    setConnected(false);
    return IMemAPI::kSuccess;
}

// The stream travels as a byte pointer just to fit the signature of process; an implementation
// must cast it back to QDataStream and not read bytes through it.
int TMemProxy::copyParameters(QDataStream& stream, Q_UINT32 extra)
{
    return process(reinterpret_cast<const Q_UINT8*>(&stream), kProxyCopy, extra);
}

int TMemProxy::pasteParameters(const QDataStream& stream, Q_UINT32 extra)
{
    return process(reinterpret_cast<const Q_UINT8*>(&stream), kProxyPaste, extra);
}

int TMemProxy::reset2defaults(Q_UINT32 extra)
{
    return process(nullptr, kProxyReset, extra);
}

int TMemProxy::reset2AltDefaults(Q_UINT32 extra)
{
    return process(nullptr, kProxyResetAlternative, extra);
}

// On false none of the four outputs has been written, valid included, so the caller must look at
// the return value first.
bool TMemProxy::getInformation(double& value, double& min, double& max, bool& valid)
{
    if (!memAPIReady() || !m_memAPI)
        return false;
    min = m_memAPI->MAPI_getIndParamMin(element, param, channel, nullptr);
    max = m_memAPI->MAPI_getIndParamMax(element, param, channel, nullptr);
    value = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    valid = true;
    return true;
}

// A value of 2.9 is stored as 2 and -2.9 as -2. True means the value was handed over; the result
// of the write itself is not passed on.
bool TMemProxy::setInformation(const double& value)
{
    if (!memAPIReady() || !m_memAPI)
        return false;
    // The conversion truncates toward zero.
    m_memAPI->MAPI_setIndParam(element, param, channel, static_cast<int>(value),
                               m_memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
    return true;
}

// Shows and connects a connected proxy, and hides one whose named address did not lead to a
// connection. A proxy without a named address keeps its visibility, and a subclass that is no
// QWidget gets a null widget here and is just connected.
void TMemProxy::applyConnection(int)
{
    QWidget* widget = disableAutoHide() ? nullptr : dynamic_cast<QWidget*>(this);
    if (isConnected())
    {
        if (widget)
            widget->setVisible(true);
        connectMemAPI();
    }
    else if (widget && !m_namedAddress.isEmpty())
    {
        widget->setVisible(false);
    }
}

bool TMemProxy::disableAutoHide() const
{
    return false;
}

QString TMemProxy::namedAddress() const
{
    return m_namedAddress;
}

void TMemProxy::setNamedAddress(const QString& address)
{
    m_namedAddress = address;
    // Disconnecting comes first, while the old binding is still in place; the old entries are then
    // freed before the parse fills m_parsed again, or their array would leak.
    disconnectMemAPI();
    freeParsedAddress();
    if (m_memAPI)
        m_memAPI->MAPI_parse(m_parsed, &m_namedAddress);
}

bool TMemProxy::isUndoEnable() const
{
    return m_undoEnabled;
}

void TMemProxy::setUndoEnable(bool enable)
{
    m_undoEnabled = enable;
}

int TMemProxy::numDefaultKind() const
{
    return m_defaultKind;
}

void TMemProxy::setNumDefaultKind(int kind)
{
    m_defaultKind = kind;
}

bool TMemProxy::disabledUI() const
{
    return m_disabledUI;
}

void TMemProxy::setDisabledUI(bool disabled)
{
    m_disabledUI = disabled;
}

// The list holds this proxy itself, not a copy: the caller must not delete the entry, nor use it
// after the proxy has gone.
QList<IMemAPI::TSingleAddress*> TMemProxy::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> list;
    if (m_memAPI && isConnected() && memAPIReady())
        list.append(this);
    return list;
}

// A new channel of -1 keeps the present one: (3, 5, -1) on a proxy at channel 2 gives element 3,
// param 5, channel 2. The proxy is left disconnected, so the caller has to connect it again.
int TMemProxy::setMemAPIaddress(short newElement, short newParam, short newChannel)
{
    const int result = disconnectMemAPI();
    element = newElement;
    param = newParam;
    if (newChannel != -1)
        channel = newChannel;
    return result;
}

void TMemProxy::showInformation()
{
    if (!m_memAPI)
        return;
    m_memAPI->MAPI_showInformation(this);
    // Remembered so that the destructor can withdraw the display if nobody has hidden it by then.
    m_informationShown = true;
}

void TMemProxy::hideInformation()
{
    if (!m_memAPI)
        return;
    m_memAPI->MAPI_hideInformation(this);
    m_informationShown = false;
}

void TMemProxy::setWidgetShowState(QWidget* widget)
{
    if (!widget || !m_memAPI)
        return;
    bool visible = true;
    bool enabled = true;
    // When the query fails the widget stays exactly as it was.
    if (m_memAPI->MAPI_getIndParamEditState(element, param, channel, visible, enabled) != IMemAPI::kSuccess)
        return;
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
    widget->setVisible(visible);
}

// TObserverProxy -------------------------------------------------------------------------------------------

TObserverProxy::TObserverProxy() = default;
TObserverProxy::~TObserverProxy() = default;

// The signal is emitted on the calling thread, which may be that of the MemAPITask scan.
void TObserverProxy::activate(const Q_UINT8* data)
{
    emit trigger(data, kProxyChanged, 0);
}

// Handles QEvent::User alone; other types return false and are not passed to a base class. A user
// event that is no TObserverEvent carries no word, so its type number, 1000, takes that place.
bool TObserverProxy::event(QEvent* event)
{
    if (!event || event->type() != QEvent::User)
        return false;
    const auto* observerEvent = dynamic_cast<const TObserverEvent*>(event);
    // Kept in the object rather than on the stack, so the pointer stays valid for a receiver that gets the
    // signal queued.
    m_eventWord = observerEvent ? observerEvent->word() : static_cast<quint16>(event->type());
    // The pointer leads to a 16-bit word, so a receiver has to read it as quint16 and not as a
    // byte string.
    emit trigger(reinterpret_cast<const Q_UINT8*>(&m_eventWord), kProxyChanged, 0);
    return true;
}

TObserverEvent::TObserverEvent(quint16 word) : QEvent(QEvent::User), m_word(word) {}

TObserverEvent::~TObserverEvent() = default;

// J_Guard --------------------------------------------------------------------------------------------------

J_Guard::J_Guard(QObject* target, IMemAPI* api) : m_target(target), m_api(api)
{
    QObject* companion = api ? api->MAPI_qself() : nullptr;
    m_companion = companion;
    // Lets memAPI tell a companion that has gone from one that was not there to begin with.
    m_withCompanion = companion != nullptr;
}

J_Guard::~J_Guard() = default;

// Tells what was given at construction and does not change when the memory API ends.
// process_bridge needs it to tell an ended memory API from none at all.
bool J_Guard::hadMemAPI() const
{
    return m_api != nullptr;
}

IMemAPI* J_Guard::memAPI() const
{
    // The companion goes when the memory API terminates: after that neither its mutex nor the object itself
    // may be used.
    if (m_withCompanion && !m_companion)
        return nullptr;
    return m_api;
}

// TMemSilentHelper -----------------------------------------------------------------------------------------

TMemSilentHelper::TMemSilentHelper(unsigned char& counter, int operation)
    : m_counter(counter), m_operation(operation)
{
    // Only a change notice silences its proxy: its value came from the memory API and need not go
    // back. Paste and reset must still be written.
    if (m_operation == kProxyChanged)
        ++m_counter;
}

TMemSilentHelper::~TMemSilentHelper()
{
    if (m_operation == kProxyChanged)
        --m_counter;
}

// Delivery -------------------------------------------------------------------------------------------------

int MAPI_postObserverEvent(IMemAPI* api, TMemProxyBasic* proxy)
{
    if (!api || !proxy)
        return IMemAPI::kSuccess;
    QObject* target = dynamic_cast<QObject*>(proxy);
    if (!target)
        return IMemAPI::kSuccess;
    // The mutex makes testing and raising the count one step; otherwise two threads could both see
    // 0 and post twice.
    api->MAPI_lock(true);
    if (api->MAPI_closingDown(false) != IMemAPI::kSuccess && proxy->pendingEvents() < 1)
    {
        auto* guard = new J_Guard(target, api);
        // Raised before posting, so the delivery that lowers it finds it raised.
        proxy->addPendingEvents(1);
        if (!MemAPI::postToGuiThread(guard, process_bridge))
        {
            // Nothing was posted, so process_bridge will neither lower the count nor delete the
            // guard; both are done here. A count left at 1 would block later notices to this
            // proxy.
            proxy->addPendingEvents(-1);
            delete guard;
        }
    }
    api->MAPI_lock(false);
    return IMemAPI::kSuccess;
}

// Takes over the guard made by MAPI_postObserverEvent and deletes it on each path once it is
// recognised.
void process_bridge(QObject* object)
{
    auto* guard = dynamic_cast<J_Guard*>(object);
    if (!guard)
        return;
    IMemAPI* api = guard->memAPI();
    if (!api && guard->hadMemAPI())
    {
        // The memory API has ended since the event was posted: nothing of it, nor of its proxies' bindings,
        // may be touched.
        delete guard;
        return;
    }
    if (api)
        api->MAPI_lock(true);
    if (QObject* target = guard->target())
        if (auto* proxy = dynamic_cast<TMemProxyBasic*>(target))
        {
            proxy->process(nullptr, kProxyChanged, 0);
            // Lowered after process, so a notice raised for this proxy from within process posts
            // no second event.
            proxy->addPendingEvents(-1);
        }
    if (api)
    {
        api->MAPI_lock(false);
        // Runs after this function's own hold on the API mutex has ended.
        api->MAPI_serviceFrequentTasks();
    }
    delete guard;
}
