#include "memapi/MemAPITask.h"

#include <algorithm>
#include <chrono>

#include "memapi/MemProxy.h"
#include "memapi/StdIMemAPI.h"
#include "utilities/Helpers.h"

namespace mem_api_task
{

// How long the idle thread waits before it looks again.
constexpr int kIdleWaitMs = 750;
// How long one wait for the API mutex lasts before the scan looks at the stop flag again; the wait
// itself ends the moment the mutex is let go.
constexpr int kStopCheckMs = 10;

} // namespace mem_api_task
using mem_api_task::kIdleWaitMs;
using mem_api_task::kStopCheckMs;

// MemAPITask -----------------------------------------------------------------------------------------------

MemAPITask::MemAPITask(IMemAPI* api) : m_api(api) {}

MemAPITask::~MemAPITask()
{
    // The owner stops the thread first; a thread still running here is stopped rather than torn down alive.
    if (isRunning())
        requestTermination();
    // Also after run has returned: its system thread may still be leaving.
    wait();
    // Everything run did happens before the task's memory goes: run's last act is to mark its end under
    // m_wakeMutex, and taking that mutex here orders it before the destruction.
    std::lock_guard<std::mutex> lock(m_wakeMutex);
}

void MemAPITask::alert() const
{
    InterlockedExchangeAdd(&m_wakeCount, 1);
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_wake.notify_all();
}

bool MemAPITask::wakeRequest() const
{
    return InterlockedExchangeAdd(&m_wakeCount, 0) > 0;
}

void MemAPITask::requestTermination()
{
    m_stop = true;
    InterlockedExchangeAdd(&m_wakeCount, 1);
    InterlockedExchangeAdd(&m_wakeCount, 1);
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_wake.notify_all();
}

bool MemAPITask::alertProxy(int element, int param, int channel)
{
    if (!m_api)
        return false;
    m_api->MAPI_lock(true);
    TObserverProxy* observer = m_api->MAPI_findObserver(MAPI_observerId(element, param, channel), nullptr);
    const bool activate = observer && m_api->MAPI_blocked() != IMemAPI::kSuccess;
    m_api->MAPI_lock(false);
    // The observers run outside the API mutex: one that waits for a lock whose holder waits for the API
    // mutex cannot hold the two up for good. Observer proxies live as long as the memory API.
    if (activate)
        observer->activate(nullptr);
    return activate;
}

void MemAPITask::run()
{
    struct EndMark
    {
        MemAPITask& task;
        ~EndMark()
        {
            std::lock_guard<std::mutex> lock(task.m_wakeMutex);
            task.m_ended = true;
        }
    } endMark{*this};
    const auto elements = static_cast<short>(m_api ? m_api->MAPI_getNumElements(nullptr) : 0);
    if (m_stop)
        return;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            if (!m_stop && InterlockedExchangeAdd(&m_wakeCount, 0) < 1)
            {
                m_wake.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs));
                continue;
            }
        }
        // Every alert so far is taken by this cycle; later ones stay counted for the next.
        InterlockedExchangeAdd(&m_wakeCount, -InterlockedExchangeAdd(&m_wakeCount, 0));
        // The second pass picks up what changed during the first without a new alert.
        for (int pass = 0; pass < 2 && !m_stop; ++pass)
            for (int element = 0; element < elements && !m_stop; ++element)
                processSingleElement(element);
        if (m_stop)
            return;
    }
}

bool MemAPITask::lockUnlessStopped() const
{
    const auto* standard = dynamic_cast<const StdIMemAPI*>(m_api);
    if (!standard)
    {
        // A memory API of another kind offers no timed lock: wait for it as every caller does.
        m_api->MAPI_lock(true);
        return true;
    }
    while (!m_stop)
    {
        switch (standard->lockWithin(kStopCheckMs))
        {
        case IMemAPI::kSuccess:
            return true;
        case StdIMemAPI::kLockTimedOut:
            break;
        default:
            return false; // no mutex: the memory API has been terminated
        }
    }
    return false;
}

void MemAPITask::processSingleElement(int element)
{
    if (!m_api || m_stop)
        return;
    const unsigned int displayFlags = m_api->MAPI_lcdFlags(nullptr);
    const unsigned int sendFlags = m_api->MAPI_smFlags(nullptr);
    if (!lockUnlessStopped())
        return;
    const int elementDirty =
        m_api->MAPI_getElementDirty(static_cast<short>(element), displayFlags | sendFlags);
    m_api->MAPI_lock(false);
    if (elementDirty != IMemAPI::kSuccess)
        return;
    const int params = m_api->MAPI_getNumParams(static_cast<short>(element), nullptr);
    const int channels = m_api->MAPI_getNumChannels(static_cast<short>(element), nullptr);
    if (m_stop || params <= 0)
        return;
    for (int p = 0; p < params; ++p)
    {
        for (int c = 0; c < channels; ++c)
        {
            const auto e = static_cast<short>(element);
            const auto sp = static_cast<short>(p);
            const auto sc = static_cast<short>(c);
            // What changed is read, and its flags cleared, under the API mutex; the observers and the
            // instrument are reached after it has been let go.
            if (!lockUnlessStopped())
                return;
            const bool sendDirty =
                m_api->MAPI_getIndParamDirty(e, sp, sc, sendFlags, true) == IMemAPI::kSuccess;
            const bool displayDirty =
                m_api->MAPI_getIndParamDirty(e, sp, sc, displayFlags, true) == IMemAPI::kSuccess;
            TObserverProxy* observer = nullptr;
            if ((sendDirty || displayDirty) && m_api->MAPI_blocked() != IMemAPI::kSuccess)
                observer = m_api->MAPI_findObserver(MAPI_observerId(element, p, c), nullptr);
            int value = 0;
            if (sendDirty)
                m_api->MAPI_getIndParamDirectMemAPI(value, e, sp, sc);
            m_api->MAPI_lock(false);

            if (observer)
                observer->activate(nullptr);
            if (sendDirty && !m_stop)
                m_api->MAPI_postParamChangeMIDImsg(e, sp, sc, value);
            if (m_stop)
                return;
        }
    }
}

// TResponseHandler -----------------------------------------------------------------------------------------

TResponseHandler::TResponseHandler(IMemAPI& api) : m_api(api), m_hold(m_mutex)
{
    m_api.MAPI_setIncomingMidiMsgParamChangeHandle(this);
}

TResponseHandler::~TResponseHandler()
{
    // A handler given up without waiting still lets go of its mutex and its registration.
    if (!m_waited)
    {
        m_hold.unlock();
        m_api.MAPI_setIncomingMidiMsgParamChangeHandle(nullptr);
    }
}

void TResponseHandler::match(const uchar*, int) {}

void TResponseHandler::match(short, short, short) {}

void TResponseHandler::msgReceived(int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_result = code;
    m_replied = true;
    m_condition.notify_all();
}

int TResponseHandler::wait(const void* message, int length, int timeout)
{
    if (m_waited)
        return m_result;
    m_waited = true;
    int provisional = kTimeout;
    bool sent = true;
    if (length > 0)
    {
        // The send may wait for the port: the handler's mutex is let go meanwhile, so a reply reported during
        // the send does not wait for it. The reply is kept in m_replied, and the wait below sees it at once.
        m_hold.unlock();
        const int sendResult = m_api.MAPI_writeMIDI(message, length);
        m_hold.lock();
        if (sendResult != IMemAPI::kSuccess)
        {
            provisional = sendResult;
            sent = false;
        }
    }
    if (sent)
        provisional = m_condition.wait_for(m_hold, std::chrono::milliseconds(std::max(timeout, 0)),
                                           [this] { return m_replied; })
                          ? IMemAPI::kSuccess
                          : kTimeout;
    const int result = m_result != 0 ? m_result : provisional;
    m_hold.unlock();
    m_api.MAPI_setIncomingMidiMsgParamChangeHandle(nullptr);
    return result;
}
