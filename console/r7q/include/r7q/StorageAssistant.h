#pragma once
// CR7QStorageAssistant: the editor's file work on the content server (the editor file, the multis of an
// all-data file, the voices of sibling and older files). It holds the content server and the core (not
// owned) and a bridge to the memory API (owned).

#include <memory>

#include "console/console_export.h"

class CBridgeToIMemAPI;
class ModelServiceIMemAPI;

namespace CMA
{
class Assistant;
}
namespace ContSrv
{
class Server;
}

class CONSOLE_EXPORT CR7QStorageAssistant
{
public:
    CR7QStorageAssistant(ContSrv::Server* server, CMA::Assistant* core, ModelServiceIMemAPI* api);
    ~CR7QStorageAssistant();
    CR7QStorageAssistant(const CR7QStorageAssistant&) = delete;
    CR7QStorageAssistant& operator=(const CR7QStorageAssistant&) = delete;

    ContSrv::Server* server() const { return m_server; }
    CMA::Assistant* core() const { return m_core; }
    CBridgeToIMemAPI* bridge() const { return m_bridge.get(); }

private:
    ContSrv::Server* m_server;
    CMA::Assistant* m_core;
    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
};
