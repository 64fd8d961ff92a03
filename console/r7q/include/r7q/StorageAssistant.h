#pragma once
// CR7QStorageAssistant: the editor's file work on the content server (the editor file, the multis of an
// all-data file, the voices of sibling and older files). It holds the content server and the core (not
// owned) and a bridge to the memory API (owned).

#include <memory>
#include <vector>

#include "console/console_export.h"

class CBridgeToIMemAPI;
class ModelServiceIMemAPI;

namespace CMA
{
class Assistant;
}
namespace ContSrv
{
class Data;
class Server;
class Work;
} // namespace ContSrv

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

    // The editor file. get: the whole container into an empty write record; false (the record to be
    // dropped) when a step or the container's build failed or was cancelled. set: the container is parsed
    // and every entry checked before the user voices are replaced and the models, the editor data (out) and
    // the favourites applied; false on the first failure.
    bool getR7QEditorFileData(ContSrv::Data& data, ContSrv::Work* work, const std::vector<char>& editorData);
    bool setR7QEditorFileData(ContSrv::Data& data, ContSrv::Work* work, std::vector<char>& editorData);

private:
    ContSrv::Server* m_server;
    CMA::Assistant* m_core;
    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
};
