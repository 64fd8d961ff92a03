/*
 * Keeps the hook in one atomic pointer, loaded once per flush, so a concurrent swap cannot null it
 * before the call.
 */
#include "files/FileSystemSync.h"

#include <unistd.h>

#include <atomic>

namespace ContSrv
{

namespace
{
std::atomic<SyncFunction> installedSync{nullptr};
} // namespace

SyncFunction setSyncFunction(SyncFunction function)
{
    return installedSync.exchange(function);
}

void syncFileSystems()
{
    if (SyncFunction function = installedSync.load())
        function();
    else
        ::sync();
}

} // namespace ContSrv
