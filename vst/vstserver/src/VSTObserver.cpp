/*
 * Carries parameter values between the memory API and the plug-in's callbacks, and groups editor
 * changes into edit gestures. A host value enters at setVSTValue, is stored in the observer and
 * then written to the memory API; an editor change enters at valueChangedNotification, is compared
 * with that stored value and goes out through the observer's queue. Each class has its own mutex,
 * and the observer's is dropped around the plug-in's callbacks. Address searches find nothing
 * until connectSimpleNotifier has built the address table from the attached observers.
 */
#include "VSTObserver.h"

#include <QString>

#include "ServerClock.h"
#include "r7q/R7QIMemAPI.h"

// --- the observer ------------------------------------------------------------------------------------------

CVSTObserver::CVSTObserver(void* userData, std::uint32_t parameterId, std::int32_t element,
                           std::int32_t index, std::int32_t channel, VstObserverValueCallback valueCallback,
                           ParamModeType mode, VstObserverEditCallback beginCallback,
                           VstObserverEditCallback endCallback)
    : m_userData(userData), m_parameterId(parameterId), m_element(element), m_index(index),
      m_channel(channel), m_mode(mode), m_valueCallback(valueCallback), m_beginCallback(beginCallback),
      m_endCallback(endCallback)
{
}

CVSTObserver::~CVSTObserver() = default;

// The observer must come from new, since it deletes itself. The manager's detach waits only for
// the manager's own calls; checkTimeOut is called from outside and is not counted, so polling must
// have ended before this.
void CVSTObserver::release()
{
    delete this;
}

// The caller holds the lock on entry and again on return, but it is dropped during each callback,
// so fields may have changed meanwhile. When a delivery is already running, the call is only
// queued and this returns before it reaches the plug-in. That also covers a callback that causes
// another call on the same observer: it is queued instead of nesting.
void CVSTObserver::deliver(std::unique_lock<std::mutex>& lock, Pending call)
{
    m_pending.push_back(call);
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_pending.empty())
    {
        // The entry is copied and removed before the unlock, because other threads may append to
        // the queue while the callback runs.
        const Pending next = m_pending.front();
        m_pending.pop_front();
        lock.unlock();
        switch (next.call)
        {
        case Call::Begin:
            m_beginCallback(m_userData, m_parameterId);
            break;
        case Call::Value:
            m_valueCallback(m_userData, m_parameterId, next.value);
            break;
        case Call::End:
            m_endCallback(m_userData, m_parameterId);
            break;
        }
        lock.lock();
    }
    // Cleared under the same lock that saw the queue empty, so a call queued by another thread
    // either is seen by the loop or finds the flag down and delivers itself.
    m_delivering = false;
}

bool CVSTObserver::beginLocked(std::unique_lock<std::mutex>& lock)
{
    // Without a begin callback m_beginSent stays false, so no end is sent either: the plug-in gets
    // an end only after a begin.
    if (!m_beginCallback || !m_userData || m_beginSent)
        return false;
    // Set before deliver, which drops the lock: another thread asking for a begin in that time
    // must find it already sent.
    m_beginSent = true;
    deliver(lock, {Call::Begin, 0});
    return true;
}

bool CVSTObserver::endLocked(std::unique_lock<std::mutex>& lock)
{
    if (!m_endCallback || !m_userData || !m_beginSent)
        return false;
    m_beginSent = false;
    deliver(lock, {Call::End, 0});
    return true;
}

void CVSTObserver::update(std::int32_t value)
{
    // These fields are const, so they can be read before the mutex is taken.
    if (!m_valueCallback || !m_userData)
        return;
    std::unique_lock lock(m_mutex);
    deliver(lock, {Call::Value, value});
}

void CVSTObserver::editUpdate(std::int32_t value)
{
    std::unique_lock lock(m_mutex);
    // While the mouse is down the gesture ends at the release, so neither the idle clock nor
    // m_editing is touched.
    if (!m_mouseDown)
    {
        if (!m_editing)
        {
            beginLocked(lock);
            m_editing = true;
        }
        // Every value restarts the idle time, so a steady run of changes stays one gesture.
        m_idleSince = VstServer::clock().nowMs();
    }
    if (m_valueCallback && m_userData)
        deliver(lock, {Call::Value, value});
}

bool CVSTObserver::beginEdit()
{
    std::unique_lock lock(m_mutex);
    return beginLocked(lock);
}

bool CVSTObserver::endEdit()
{
    std::unique_lock lock(m_mutex);
    return endLocked(lock);
}

void CVSTObserver::checkTimeOut()
{
    std::unique_lock lock(m_mutex);
    // m_editing is false for a gesture held by the mouse, so the timer leaves it alone. With the
    // limit of 1999 ms, a last change at 1000 is still open at 2999 and ends at 3000.
    if (!m_editing || VstServer::clock().nowMs() - m_idleSince <= VstServer::kEditIdleMs)
        return;
    m_editing = false;
    endLocked(lock);
}

void CVSTObserver::setMouseState(bool down)
{
    std::unique_lock lock(m_mutex);
    m_mouseDown = down;
    if (down)
    {
        // A press during a timed gesture takes it over: the timer no longer ends it, and
        // beginLocked sends no second begin because one is already out.
        m_editing = false;
        beginLocked(lock);
    }
    else
        endLocked(lock);
}

void CVSTObserver::setFromVSTParam(std::int32_t value)
{
    std::lock_guard lock(m_mutex);
    m_cached = value;
}

std::int32_t CVSTObserver::getFromVSTParam() const
{
    std::lock_guard lock(m_mutex);
    return m_cached;
}

// Compare and store happen under one lock, so when two threads bring the same new value only one
// gets true and reports it.
bool CVSTObserver::exchangeFromVSTParam(std::int32_t value)
{
    std::lock_guard lock(m_mutex);
    if (m_cached == value)
        return false;
    m_cached = value;
    return true;
}

// --- the managers ------------------------------------------------------------------------------------------

CObserverManager::CObserverManager() = default;
CObserverManager::~CObserverManager() = default;

void CObserverManager::attach(CVSTObserver* observer)
{
    if (!observer)
        return;
    std::lock_guard lock(m_mutex);
    m_observers.insert(observer->getParamID(), observer);
}

void CObserverManager::detach(CVSTObserver* observer)
{
    if (!observer)
        return;
    std::unique_lock lock(m_mutex);
    const auto it = m_observers.find(observer->getParamID());
    // The id may by now belong to an observer attached later, which must stay in the table.
    if (it != m_observers.end() && it.value() == observer)
        m_observers.erase(it);
    // The wait gives up the mutex, which lets the running calls lower their count.
    m_released.wait(lock, [observer] { return observer->managerUses == 0; });
}

// Does not raise the count: the caller must already have done so under the mutex, as acquire and
// connectSimpleNotifier do. A null observer is allowed and makes the destructor do nothing.
CVSTObserverManager::Use::Use(const CVSTObserverManager& manager, CVSTObserver* observer)
    : m_manager(manager), m_observer(observer)
{
}

CVSTObserverManager::Use::~Use()
{
    if (!m_observer)
        return;
    {
        std::lock_guard lock(m_manager.m_mutex);
        --m_observer->managerUses;
    }
    // Wakes all waiters, since detach calls for different observers share this one condition and
    // each checks its own count.
    const_cast<CVSTObserverManager&>(m_manager).m_released.notify_all();
}

CVSTObserverManager::CVSTObserverManager(R7QIMemAPI* api) : m_api(api) {}

CVSTObserverManager::~CVSTObserverManager() = default;

void CVSTObserverManager::attach(CVSTObserver* observer)
{
    if (!observer)
        return;
    std::lock_guard lock(m_mutex);
    // A second observer of an id replaces the first; the cache must not answer the first any more.
    if (m_cacheId == observer->getParamID())
    {
        m_cacheId = 0;
        m_cacheObserver = nullptr;
    }
    m_observers.insert(observer->getParamID(), observer);
}

void CVSTObserverManager::detach(CVSTObserver* observer)
{
    if (!observer)
        return;
    // The table and the cache change in one step: a search between the two would put the observer back
    // into the cache.
    std::unique_lock lock(m_mutex);
    const auto it = m_observers.find(observer->getParamID());
    if (it != m_observers.end() && it.value() == observer)
        m_observers.erase(it);
    if (m_cacheObserver == observer)
    {
        m_cacheId = 0;
        m_cacheObserver = nullptr;
    }
    m_released.wait(lock, [observer] { return observer->managerUses == 0; });
}

void CVSTObserverManager::clearObserverData()
{
    std::lock_guard lock(m_mutex);
    m_addresses.clear();
    m_cacheId = 0;
    m_cacheObserver = nullptr;
}

bool CVSTObserverManager::closing() const
{
    // MAPI_closingDown(false) answers 0 only while the memory API closes down.
    return m_api && m_api->MAPI_closingDown(false) == 0;
}

CVSTObserver* CVSTObserverManager::searchLocked(std::uint32_t parameterId) const
{
    if (m_observers.isEmpty())
        return nullptr;
    // The pointer is tested as well as the id, because an empty cache holds id 0, which a caller
    // may also ask for.
    if (m_cacheObserver && parameterId == m_cacheId)
        return m_cacheObserver;
    ++m_tableLookups;
    CVSTObserver* found = m_observers.value(parameterId, nullptr);
    if (found)
    {
        m_cacheId = parameterId;
        m_cacheObserver = found;
    }
    return found;
}

CVSTObserver* CVSTObserverManager::searchLocked(std::int32_t element, std::int32_t index,
                                                std::int32_t channel) const
{
    if (m_observers.isEmpty())
        return nullptr;
    const auto byElement = m_addresses.constFind(element);
    if (byElement == m_addresses.constEnd())
        return nullptr;
    const auto byIndex = byElement->constFind(index);
    if (byIndex == byElement->constEnd())
        return nullptr;
    const auto byChannel = byIndex->constFind(channel);
    if (byChannel == byIndex->constEnd())
        return nullptr;
    // The address table yields only an id, which is looked up again here. An address left behind
    // by a detached observer therefore gives null, not a dangling pointer.
    return m_observers.value(byChannel.value(), nullptr);
}

CVSTObserver* CVSTObserverManager::acquire(std::uint32_t parameterId) const
{
    // Asked before the mutex is taken, since closing calls the memory API.
    if (closing())
        return nullptr;
    std::lock_guard lock(m_mutex);
    CVSTObserver* observer = searchLocked(parameterId);
    // Counted under the same lock as the search, so detach cannot finish between finding the
    // observer and using it. The caller must hand the result to a Use, which lowers the count.
    if (observer)
        ++observer->managerUses;
    return observer;
}

bool CVSTObserverManager::hasObserver(std::uint32_t parameterId) const
{
    if (closing())
        return false;
    std::lock_guard lock(m_mutex);
    return searchLocked(parameterId) != nullptr;
}

bool CVSTObserverManager::hasObserverAt(std::int32_t element, std::int32_t index, std::int32_t channel) const
{
    std::uint32_t unused = 0;
    return findParameterAt(element, index, channel, unused);
}

bool CVSTObserverManager::findParameterAt(std::int32_t element, std::int32_t index, std::int32_t channel,
                                          std::uint32_t& parameterId) const
{
    // On every false return parameterId is left as it was.
    if (closing())
        return false;
    std::lock_guard lock(m_mutex);
    const CVSTObserver* observer = searchLocked(element, index, channel);
    if (!observer)
        return false;
    parameterId = observer->getParamID();
    return true;
}

void CVSTObserverManager::connectSimpleNotifier()
{
    QList<CVSTObserver*> observers;
    {
        std::lock_guard lock(m_mutex);
        m_addresses.clear();
        for (CVSTObserver* observer : std::as_const(m_observers))
        {
            // All observers are counted before the lock is dropped, because the second loop calls
            // out without it. A detach meanwhile waits until its observer has had its turn.
            ++observer->managerUses;
            observers.append(observer);
            m_addresses[observer->getElement()][observer->getIndex()][observer->getCh()] =
                observer->getParamID();
        }
    }
    for (CVSTObserver* observer : std::as_const(observers))
    {
        const Use use(*this, observer);
        const std::int32_t value = m_api ? m_api->MAPI_getVSTParam(observer->getParamID(), nullptr) : 0;
        // Stored before it is reported, so a later notification of the same value is recognised as
        // known and not sent again.
        observer->setFromVSTParam(value);
        observer->update(value);
    }
}

// Needs no observer for the id. The answer 0 can be a real value or mean that the memory API is
// absent or closing down.
std::int32_t CVSTObserverManager::getVSTValue(std::uint32_t parameterId)
{
    return m_api && !closing() ? m_api->MAPI_getVSTParam(parameterId, nullptr) : 0;
}

std::int32_t CVSTObserverManager::getParamMin(std::uint32_t parameterId)
{
    return m_api && !closing() ? m_api->MAPI_getVSTParamMin(parameterId, nullptr) : 0;
}

std::int32_t CVSTObserverManager::getParamMax(std::uint32_t parameterId)
{
    return m_api && !closing() ? m_api->MAPI_getVSTParamMax(parameterId, nullptr) : 0;
}

void CVSTObserverManager::getDisplayStringForValue(std::uint32_t parameterId, std::int32_t value,
                                                   std::string& text)
{
    // Without a memory API the caller's text stays unchanged.
    if (!m_api)
        return;
    QString display;
    m_api->MAPI_getVSTDisplayStringForValue(parameterId, &display, value);
    text = display.toLatin1().toStdString();
}

bool CVSTObserverManager::canEditParameter(const CVSTObserver* observer) const
{
    if (!m_api || !observer)
        return false;
    // The observer's mode must fit the current one: a kVoiceModeOnly parameter is refused outside
    // voice mode, and kAlways passes in both.
    const bool voice = m_api->MAPI_isVoiceMode();
    const VstIObserver::ParamModeType mode = observer->modeAttribute();
    return (voice && mode == VstIObserver::kVoiceModeOnly) ||
           (!voice && mode == VstIObserver::kOutsideVoiceMode) || mode == VstIObserver::kAlways;
}

void CVSTObserverManager::setVSTValue(std::uint32_t parameterId, std::int32_t value)
{
    const Use use(*this, acquire(parameterId));
    if (!use || !m_api || !canEditParameter(use.get()))
        return;
    // Stored before the write, so that a notification caused by the write finds the value equal
    // and does not send it back to the host. If the host sets 200 and the memory API then answers
    // 127, the values differ and 127 is reported.
    use.get()->setFromVSTParam(value);
    m_api->MAPI_setVSTParam(parameterId, value);
}

void CVSTObserverManager::keyMouseEventFromEditor(std::int32_t eventType, std::uint32_t parameterId)
{
    // The numbers are those of Qt's QEvent::MouseButtonPress and MouseButtonRelease; other event
    // types are ignored.
    constexpr std::int32_t kMouseButtonPress = 2;
    constexpr std::int32_t kMouseButtonRelease = 3;
    if (eventType != kMouseButtonPress && eventType != kMouseButtonRelease)
        return;
    const Use use(*this, acquire(parameterId));
    if (use)
        use.get()->setMouseState(eventType == kMouseButtonPress);
}

void CVSTObserverManager::valueChangedNotification(std::uint32_t parameterId)
{
    const Use use(*this, acquire(parameterId));
    // Leaves before the stored value is touched, so a change refused in this mode still counts as
    // new at the next notification that the mode allows.
    if (!use || !m_api || !canEditParameter(use.get()))
        return;
    const std::int32_t value = m_api->MAPI_getVSTParam(parameterId, nullptr);
    if (!use.get()->exchangeFromVSTParam(value))
        return;
    // The editor's edit flag decides the form of the report: non-zero means the value belongs in
    // an edit gesture, zero means a plain value.
    const quint32 editFlag = m_api->MAPI_getVSTParamID(kEditFlagElement, kEditFlagIndex, 0, nullptr);
    if (m_api->MAPI_getVSTParam(editFlag, nullptr) != 0)
        use.get()->editUpdate(value);
    else
        use.get()->update(value);
}

std::uint32_t CVSTObserverManager::cachedId() const
{
    std::lock_guard lock(m_mutex);
    return m_cacheId;
}

// The pointer is not counted as in use, so detach does not wait for whoever holds it.
CVSTObserver* CVSTObserverManager::cachedObserver() const
{
    std::lock_guard lock(m_mutex);
    return m_cacheObserver;
}

int CVSTObserverManager::tableLookups() const
{
    std::lock_guard lock(m_mutex);
    return m_tableLookups;
}
