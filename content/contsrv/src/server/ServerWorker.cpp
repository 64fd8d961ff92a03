#include "server/ServerWorker.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "contsrv/Server.h"
#include "contsrv/ServerParameter.h"
#include "evtsrv/EventPortManager.h"
#include "jstd/JDebug.h"
#include "utilsrv/Thread.h"

namespace ContSrv
{

namespace server_worker
{
// How long one wait for the manager's mutex lasts before the worker looks at its stop flag again.
// The wait itself ends the moment the mutex is let go.
constexpr long StopCheckNanoseconds = 20L * 1000 * 1000;

timespec stopCheckDeadline()
{
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += StopCheckNanoseconds;
    if (deadline.tv_nsec >= 1000L * 1000 * 1000)
    {
        deadline.tv_nsec -= 1000L * 1000 * 1000;
        ++deadline.tv_sec;
    }
    return deadline;
}
} // namespace server_worker
using server_worker::stopCheckDeadline;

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
    stopping.store(true);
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
    // The mutex is the system's recursive mutex: the worker sleeps in the system's timed lock, which
    // the holder's unlock ends at once, so a holder that takes the mutex again straight away does not
    // keep the worker out as it kept out a worker that only tried the mutex now and then. The worker
    // wakes by itself only to look at its stop flag. The deadline is on the wall clock, as the timed
    // lock wants it; a step of that clock only lengthens one wait.
    pthread_mutex_t* native = manager->mutex.native_handle();
    for (;;)
    {
        lockAttempts.fetch_add(1);
        const timespec deadline = stopCheckDeadline();
        const int result = pthread_mutex_timedlock(native, &deadline);
        if (result == 0)
            return true;
        if (result != ETIMEDOUT)
        {
            JSTD::JDebug::dumpError("!!! ContSrv::ServerWorker: can't lock the port manager / error = %s.\n",
                                    std::strerror(result));
            return false;
        }
        if (stopping.load())
            return false;
    }
}

} // namespace ContSrv
