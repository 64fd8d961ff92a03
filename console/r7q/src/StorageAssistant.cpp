#include "r7q/StorageAssistant.h"

#include "r7q/BridgeToIMemAPI.h"

CR7QStorageAssistant::CR7QStorageAssistant(ContSrv::Server* server, CMA::Assistant* core,
                                           ModelServiceIMemAPI* api)
    : m_server(server), m_core(core), m_bridge(std::make_unique<CBridgeToIMemAPI>(api))
{
}

CR7QStorageAssistant::~CR7QStorageAssistant() = default;
