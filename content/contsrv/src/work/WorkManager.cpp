#include "contsrv/Work.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace ContSrv
{

namespace work_manager
{
// Constant-initialised and never destroyed: readable by works finished after the master has gone
// at program exit (a work owned elsewhere, finished by a manager destroyed later).
std::atomic<bool> masterGone{false};
} // namespace work_manager
using work_manager::masterGone;

WorkManager WorkManager::master;

WorkManager::WorkManager() = default;

WorkManager::~WorkManager()
{
    // Works of managers that finished their ports no longer touch them; the others still have a
    // live manager, because a manager finishes every port it holds when it goes.
    std::map<EvtSrv::EventPortManager*, Work*> live;
    std::vector<Work*> gone;
    {
        std::lock_guard<std::mutex> lock(mutex);
        live.swap(works);
        gone.swap(retired);
    }
    for (auto& entry : live)
        delete entry.second;
    for (Work* work : gone)
        delete work;
    if (this == &master)
        masterGone = true;
}

Work* WorkManager::getWork(EvtSrv::EventPortManager* manager)
{
    master.destroyRetired();
    {
        std::lock_guard<std::mutex> lock(master.mutex);
        const auto it = master.works.find(manager);
        if (it != master.works.end())
            return it->second;
    }
    // The new work connects to the server, which may take long: the map stays free meanwhile for
    // the works of other managers.
    std::unique_ptr<Work> made(new Work(manager, nullptr));
    Work* kept = nullptr;
    {
        std::lock_guard<std::mutex> lock(master.mutex);
        const auto [it, inserted] = master.works.emplace(manager, made.get());
        if (inserted)
            return made.release();
        kept = it->second;
    }
    // Another caller stored a work for the manager meanwhile; this one goes, outside the lock (a
    // work that goes takes it to leave the map).
    made.reset();
    return kept;
}

void WorkManager::releaseWork(EvtSrv::EventPortManager* manager)
{
    Work* work = nullptr;
    {
        std::lock_guard<std::mutex> lock(master.mutex);
        const auto it = master.works.find(manager);
        if (it == master.works.end())
            return;
        work = it->second;
        master.works.erase(it);
    }
    delete work;
    master.destroyRetired();
}

std::size_t WorkManager::getWorkSum()
{
    std::lock_guard<std::mutex> lock(master.mutex);
    return master.works.size();
}

void WorkManager::retire(Work* work)
{
    if (masterGone)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = works.begin(); it != works.end(); ++it)
    {
        if (it->second == work)
        {
            works.erase(it);
            retired.push_back(work);
            return;
        }
    }
}

void WorkManager::destroyRetired()
{
    std::vector<Work*> gone;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A work whose manager is still finishing it stays until the manager has let it go.
        auto finished = std::stable_partition(retired.begin(), retired.end(),
                                              [](Work* work) { return work->getManager() != nullptr; });
        gone.assign(finished, retired.end());
        retired.erase(finished, retired.end());
    }
    for (Work* work : gone)
        delete work;
}

} // namespace ContSrv
