#pragma once
// The content server's request queue and its sets of running and cancelled requests.
//
// Request handlers run on their senders' threads and must never wait for the job the worker is
// running: push() takes only the queue's own short lock, appends and wakes the worker. The worker
// takes items oldest first with take(), which re-checks the queue under that lock before it
// sleeps, so no item and no wake-up is lost. Jobs run outside the queue lock.
//
// The running and cancel sets are read and changed by handlers (accept, cancel mark), by the
// worker (progress ends) and by queries from any thread; a lock of their own guards them.
//
// Ownership: the queue owns the items it holds; take() hands one to the caller; items still queued
// when the queue is destroyed (or cleared) are destroyed with it.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class ServerParameter;

class CONTSRV_EXPORT RequestQueue
{
public:
    RequestQueue();
    ~RequestQueue();
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // Appends at the back (ownership passes) and wakes the worker. A null item is ignored.
    void push(ServerParameter* item);
    // Waits until an item is queued and removes the oldest; the caller owns it.
    ServerParameter* take();
    // Destroys every queued item.
    void clear();
    std::size_t size() const;

    // A load or save was accepted under `id`.
    void addRunning(unsigned int id);
    // Marks a running id for cancellation; false (nothing marked) when the id is not running.
    bool markCancel(unsigned int id);
    // True while cancellation of the id is pending.
    bool isCancelled(unsigned int id) const;
    bool isRunning(unsigned int id) const;
    bool hasRunning() const;
    // The request ended: the id leaves both sets.
    void endRequest(unsigned int id);

private:
    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueCondition;
    std::deque<ServerParameter*> m_queue;

    mutable std::mutex m_idMutex;
    std::set<unsigned int> m_running;
    std::set<unsigned int> m_cancel;
};

} // namespace ContSrv
