#pragma once
// The content server's save and load thread.
//
// One thread that runs the job records handed to it, oldest first and one at a time, from start()
// until stop(). Request handlers hand records over with submit(), which never waits for the job
// in hand. The worker reaches the port manager's mutex through ManagerLock, a guard that sleeps until
// the mutex is let go and gives up when the worker is being stopped.
//
// stop() ends the worker for good: records still queued are destroyed unrun (a record destroyed
// unrun writes nothing and calls no hook), the job in hand sees its cancel flag set and ends at its
// next step, a wait for the manager's mutex gives up (within 20 ms), and the thread is joined. The owner
// stops the worker before the server's derived parts go (ContSrv::ServerHandle does so); the server's
// destructor stops it too, as a last resort.
//
// Threads: submit(), the queue's cancel marks and the queries from any thread; start() and stop()
// from the owner's thread, never from the worker's own (a job or a notice it sends).
#include <atomic>

#include "contsrv/RequestQueue.h"
#include "contsrv/contsrv_export.h"

namespace EvtSrv
{
class EventPortManager;
} // namespace EvtSrv

namespace UtilSrv
{
class Thread;
} // namespace UtilSrv

namespace ContSrv
{

class Server;
class ServerParameter;

class CONTSRV_EXPORT ServerWorker
{
public:
    // Holds the port manager's mutex for the worker's thread while it lives, when it could be had:
    // it sleeps in timed waits for the mutex, each ended at once by the holder's unlock and after
    // 20 ms at the latest, and gives up, unlocked, once the worker is stopping and the mutex is
    // still held elsewhere.
    class CONTSRV_EXPORT ManagerLock
    {
    public:
        explicit ManagerLock(ServerWorker& worker);
        ~ManagerLock();
        ManagerLock(const ManagerLock&) = delete;
        ManagerLock& operator=(const ManagerLock&) = delete;
        // True while the mutex is held.
        explicit operator bool() const { return manager != nullptr; }

    private:
        EvtSrv::EventPortManager* manager = nullptr;
    };

    // A worker for the server's jobs; no thread yet.
    explicit ServerWorker(Server& server);
    ~ServerWorker();
    ServerWorker(const ServerWorker&) = delete;
    ServerWorker& operator=(const ServerWorker&) = delete;

    // Starts the thread; nothing once started or stopped.
    void start();
    // Stops the worker for good (see above); safe to call more than once.
    void stop();
    bool isStopping() const { return stopping.load(); }
    // Whether start() made the thread (owner's thread only).
    bool isStarted() const { return thread != nullptr; }

    // Hands a record to the thread (ownership passes). A record that comes after stop() is never
    // run; it is destroyed with the worker.
    void submit(ServerParameter* record);
    RequestQueue& queue() { return requests; }

    // Timed waits the worker began for the manager's mutex (tests count them).
    unsigned long getManagerLockAttempts() const { return lockAttempts.load(); }

private:
    static void* threadMain(void* worker);
    void run();
    // Takes the manager's mutex as ManagerLock describes; false when it gave up.
    bool lockManager();

    Server& server;
    RequestQueue requests;
    UtilSrv::Thread* thread = nullptr; // owned; set and cleared by the owner's thread
    std::atomic<bool> stopping{false};
    std::atomic<unsigned long> lockAttempts{0};
};

} // namespace ContSrv
