/*
 * Passes request records from the threads that ask to the thread that works, and tracks which
 * request ids are running or cancelled. push() takes over a heap record, take() hands it to the
 * caller, and clear() deletes those left. The queue and the id sets have separate mutexes, and no
 * method holds both.
 */
#include "contsrv/RequestQueue.h"

#include "contsrv/ServerParameter.h"

namespace ContSrv
{

ServerParameter::~ServerParameter() = default;
HostListParameter::~HostListParameter() = default;
SharedDirectoryListParameter::~SharedDirectoryListParameter() = default;
FormatParameter::~FormatParameter() = default;

RequestQueue::RequestQueue() = default;

RequestQueue::~RequestQueue()
{
    clear();
}

void RequestQueue::push(ServerParameter* item)
{
    if (item == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(item);
    }
    // Notified after the lock is released, so the woken thread need not wait for the mutex.
    m_queueCondition.notify_one();
}

ServerParameter* RequestQueue::take()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // The predicate covers spurious wakeups and records queued before the wait began.
    m_queueCondition.wait(lock, [this] { return !m_queue.empty(); });
    ServerParameter* item = m_queue.front();
    m_queue.pop_front();
    return item;
}

void RequestQueue::clear()
{
    // Swapping the records out lets their destructors run without the mutex held.
    std::deque<ServerParameter*> items;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        items.swap(m_queue);
    }
    for (ServerParameter* item : items)
        delete item;
}

std::size_t RequestQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

void RequestQueue::addRunning(unsigned int id)
{
    std::lock_guard<std::mutex> lock(m_idMutex);
    m_running.insert(id);
}

bool RequestQueue::markCancel(unsigned int id)
{
    std::lock_guard<std::mutex> lock(m_idMutex);
    // Test and insert share one lock, so endRequest() cannot come between them and leave a stale
    // mark.
    if (m_running.count(id) == 0)
        return false;
    m_cancel.insert(id);
    return true;
}

bool RequestQueue::isCancelled(unsigned int id) const
{
    std::lock_guard<std::mutex> lock(m_idMutex);
    return m_cancel.count(id) != 0;
}

bool RequestQueue::isRunning(unsigned int id) const
{
    std::lock_guard<std::mutex> lock(m_idMutex);
    return m_running.count(id) != 0;
}

bool RequestQueue::hasRunning() const
{
    std::lock_guard<std::mutex> lock(m_idMutex);
    return !m_running.empty();
}

void RequestQueue::endRequest(unsigned int id)
{
    std::lock_guard<std::mutex> lock(m_idMutex);
    m_running.erase(id);
    m_cancel.erase(id);
}

} // namespace ContSrv
