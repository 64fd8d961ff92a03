#pragma once
// The server-side observers of the plug-in's parameters and their manager.
//
// CVSTObserver mirrors one plug-in parameter: the plug-in makes it through getVSTObserverObject, hands it to
// the server (addObserver) and ends it with release after removeObserver. It reports an editor value to the
// plug-in either as a plain value (update) or inside an edit gesture (editUpdate: one begin, the values, one
// end at the mouse release or after more than 1999 ms without a change, which the plug-in's timer polls
// through checkTimeOut). Its calls into the plug-in are made with no lock held, in the order the observer
// decided them: a call decided while another thread is still delivering this observer's earlier calls is
// delivered by that thread, after them.
//
// CVSTObserverManager finds the observers by parameter id (with a one-entry cache) or by memory-API address
// and carries values both ways between the memory API and the observers. Its mutex guards the id table, the
// address table and the cache; it is never held across a call into the memory API or the plug-in. An observer
// in use by a call of the manager is counted, and detach waits until that count is 0: once removeObserver has
// returned, no call of the manager reaches the observer, and the plug-in may release it.
//
// Threads: value changes arrive on the memory API's threads, mouse events on the GUI thread, host values on
// the plug-in's forwarding thread, checkTimeOut on the plug-in's timer thread; attach and detach on the
// plug-in's main thread. detach must not be called from inside the same observer's callback.

#include <QHash>
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "memapi/EditorAddresses.h"
#include "vstapi/EditorConnect.h"

class R7QIMemAPI;

class CVSTObserver : public QObject, public VstIObserver
{
public:
    CVSTObserver(void* userData, std::uint32_t parameterId, std::int32_t element, std::int32_t index,
                 std::int32_t channel, VstObserverValueCallback valueCallback, ParamModeType mode,
                 VstObserverEditCallback beginCallback, VstObserverEditCallback endCallback);
    ~CVSTObserver() override;

    // VstIObserver.
    void release() override;
    std::uint32_t getParamID() const override { return m_parameterId; }
    std::int32_t getElement() const override { return m_element; }
    std::int32_t getIndex() const override { return m_index; }
    std::int32_t getCh() const override { return m_channel; }
    ParamModeType modeAttribute() const override { return m_mode; }
    void checkTimeOut() override;

    // A plain value to the plug-in.
    void update(std::int32_t value);
    // Opens or prolongs an edit gesture (unless the mouse holds one), then reports the value.
    void editUpdate(std::int32_t value);
    // The begin or end call of a gesture, once each: true when it was made.
    bool beginEdit();
    bool endEdit();
    void setMouseState(bool down);
    // The value last exchanged with the host.
    void setFromVSTParam(std::int32_t value);
    std::int32_t getFromVSTParam() const;
    // Stores the value as the one last exchanged unless it is that one already: true when it changed.
    bool exchangeFromVSTParam(std::int32_t value);
    void deleteSelf() { release(); }

    // The manager's count of its calls under way on this observer (guarded by the manager's mutex).
    int managerUses = 0;

private:
    enum class Call
    {
        Begin,
        Value,
        End
    };
    struct Pending
    {
        Call call;
        std::int32_t value;
    };
    // Queues a call and, unless another thread is delivering, delivers the queue outside the lock. Called
    // with m_mutex held through `lock`.
    void deliver(std::unique_lock<std::mutex>& lock, Pending call);
    bool beginLocked(std::unique_lock<std::mutex>& lock);
    bool endLocked(std::unique_lock<std::mutex>& lock);

    void* const m_userData;
    const std::uint32_t m_parameterId;
    const std::int32_t m_element;
    const std::int32_t m_index;
    const std::int32_t m_channel;
    const ParamModeType m_mode;
    const VstObserverValueCallback m_valueCallback;
    const VstObserverEditCallback m_beginCallback;
    const VstObserverEditCallback m_endCallback;

    // Guards every field below: the gesture's state, the cached value and the calls waiting for delivery.
    mutable std::mutex m_mutex;
    bool m_mouseDown = false;
    bool m_beginSent = false;
    bool m_editing = false;
    std::int64_t m_idleSince = 0;
    std::int32_t m_cached = 0;
    std::deque<Pending> m_pending;
    bool m_delivering = false;
};

// The observers by parameter id (not owned).
class CObserverManager : public QObject
{
public:
    CObserverManager();
    ~CObserverManager() override;
    virtual void attach(CVSTObserver* observer);
    virtual void detach(CVSTObserver* observer);

protected:
    // Guards m_observers and what derived managers say it guards.
    mutable std::mutex m_mutex;
    std::condition_variable m_released; // a manager's use of an observer ended
    QHash<std::uint32_t, CVSTObserver*> m_observers;
};

class CVSTObserverManager : public CObserverManager
{
public:
    // The memory API may be null: then every operation answers 0 or nothing.
    explicit CVSTObserverManager(R7QIMemAPI* api);
    ~CVSTObserverManager() override;

    void attach(CVSTObserver* observer) override;
    // Removes the observer, resets the cache and waits until no call of the manager uses the observer.
    void detach(CVSTObserver* observer) override;
    // Empties the address table and resets the cache; the observers stay.
    void clearObserverData();
    // Whether an observer is found (for callers that only ask).
    bool hasObserver(std::uint32_t parameterId) const;
    bool hasObserverAt(std::int32_t element, std::int32_t index, std::int32_t channel) const;
    // The parameter id of the observer at the address; false when none.
    bool findParameterAt(std::int32_t element, std::int32_t index, std::int32_t channel,
                         std::uint32_t& parameterId) const;
    // Rebuilds the address table and reports every observer's current value as a plain value.
    void connectSimpleNotifier();
    std::int32_t getVSTValue(std::uint32_t parameterId);
    std::int32_t getParamMin(std::uint32_t parameterId);
    std::int32_t getParamMax(std::uint32_t parameterId);
    void getDisplayStringForValue(std::uint32_t parameterId, std::int32_t value, std::string& text);
    void setVSTValue(std::uint32_t parameterId, std::int32_t value);
    bool canEditParameter(const CVSTObserver* observer) const;
    void keyMouseEventFromEditor(std::int32_t eventType, std::uint32_t parameterId);
    void valueChangedNotification(std::uint32_t parameterId);

    // The cache, for tests: the last id found and its observer.
    std::uint32_t cachedId() const;
    CVSTObserver* cachedObserver() const;
    // How many id searches missed the cache and looked at the table (for tests).
    int tableLookups() const;

    static constexpr std::uint32_t kEditFlagElement = EditorAddresses::kEditFlag;
    static constexpr std::uint32_t kEditFlagIndex = 5;

private:
    // An observer held for one call: counted under the mutex, released by the destructor.
    class Use
    {
    public:
        Use(const CVSTObserverManager& manager, CVSTObserver* observer);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        CVSTObserver* get() const { return m_observer; }
        explicit operator bool() const { return m_observer != nullptr; }

    private:
        const CVSTObserverManager& m_manager;
        CVSTObserver* m_observer;
    };
    bool closing() const;
    // Under m_mutex: the observer of the id (through the cache) and of the address, or null.
    CVSTObserver* searchLocked(std::uint32_t parameterId) const;
    CVSTObserver* searchLocked(std::int32_t element, std::int32_t index, std::int32_t channel) const;
    // The search of an id with the observer held for the caller.
    CVSTObserver* acquire(std::uint32_t parameterId) const;

    R7QIMemAPI* const m_api;
    // Under m_mutex.
    QHash<std::int32_t, QHash<std::int32_t, QHash<std::int32_t, std::uint32_t>>> m_addresses;
    mutable std::uint32_t m_cacheId = 0;
    mutable CVSTObserver* m_cacheObserver = nullptr;
    mutable int m_tableLookups = 0;
};
