#include "server/ServerWorker.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "contsrv/Server.h"
#include "contsrv/ServerParameter.h"
#include "evtsrv/EventPortManager.h"
#include "utilsrv/Thread.h"

namespace ContSrv
{

namespace
{
// The waits for the manager's mutex grow from the first to the longest pause: a mutex that is
// free again soon is had at once, one held for long costs a few dozen attempts a second.
constexpr std::chrono::milliseconds FirstPause{1};
constexpr std::chrono::milliseconds LongestPause{16};
} // namespace

ServerWorker::ManagerLock::ManagerLock(ServerWorker& worker)
{
    if (worker.lockManager())
        manager = worker.server.getManager();
}

ServerWorker::ManagerLock::~ManagerLock()
{
    if (manager != nullptr)
        manager->mutex.unlock();
}

ServerWorker::ServerWorker(Server& server) : server(server) {}

ServerWorker::~ServerWorker()
{
    stop();
}

void ServerWorker::start()
{
    if (thread != nullptr || stopping.load())
        return;
    thread = new UtilSrv::Thread(&ServerWorker::threadMain, this);
}

void ServerWorker::stop()
{
    {
        std::lock_guard<std::mutex> lock(stopMutex);
        stopping.store(true);
    }
    stopCondition.notify_all();
    requests.clear();
    if (thread != nullptr)
    {
        // A plain record wakes the thread, which sees the stop and leaves.
        requests.push(new ServerParameter(ClientPortIndex_None));
        (void)thread->join();
        delete thread;
        thread = nullptr;
    }
    requests.clear();
}

void ServerWorker::submit(ServerParameter* record)
{
    requests.push(record);
}

void* ServerWorker::threadMain(void* worker)
{
    static_cast<ServerWorker*>(worker)->run();
    return nullptr;
}

void ServerWorker::run()
{
    for (;;)
    {
        std::unique_ptr<ServerParameter> record(requests.take());
        if (stopping.load())
            return;
        record->run(server);
    }
}

bool ServerWorker::lockManager()
{
    EvtSrv::EventPortManager* manager = server.getManager();
    if (manager == nullptr)
        return false;
    std::chrono::milliseconds pause = FirstPause;
    for (;;)
    {
        lockAttempts.fetch_add(1);
        if (manager->mutex.try_lock())
            return true;
        std::unique_lock<std::mutex> lock(stopMutex);
        if (stopCondition.wait_for(lock, pause, [this] { return stopping.load(); }))
            return false;
        pause = std::min(pause * 2, LongestPause);
    }
}

} // namespace ContSrv
