/*
 * Keeps one list of server pointers for the module behind one mutex. Pointers are compared by
 * address and not followed, so holds can be asked about an address of unknown origin.
 */
#include "ServerRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace VstR7qModule::ServerRegistry
{

namespace server_registry
{

struct Registry
{
    std::mutex mutex; // guards servers
    std::vector<const VstIEditorConnect*> servers;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace server_registry
using server_registry::Registry;
using server_registry::registry;

void add(VstIEditorConnect* server)
{
    if (!server)
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.servers.push_back(server);
}

void remove(VstIEditorConnect* server)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Finds the first match only: a server added twice is still held after one remove.
    const auto it = std::find(r.servers.begin(), r.servers.end(), server);
    if (it != r.servers.end())
        r.servers.erase(it);
}

bool holds(const VstIEditorConnect* server)
{
    if (!server)
        return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return std::find(r.servers.begin(), r.servers.end(), server) != r.servers.end();
}

} // namespace VstR7qModule::ServerRegistry
