#pragma once
// Shared pieces of the station tests: an event-service environment with the in-process carrier only and a
// station server on a work tree of its own in the in-memory file store (the byte builders are in
// OlderFileBuilder.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../../content/contsrv/tests/ServerTestSupport.h"
#include "OlderFileBuilder.h"
#include "contsrv/File.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPortManager.h"
#include "station/StationServer.h"

namespace StationTest
{

using ContSrvTest::prepareEventService;

// A root of its own for every server, so that the process-wide file store never mixes them.
inline std::string uniqueRoot(const char* tag)
{
    return ContSrvTest::uniqueRoot(tag, "/station-test/");
}

// A station server with the editor's sizes, its worker running.
class StationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEventService();
        root = uniqueRoot("station");
        server = ContSrv::startServer<ContSrv::StationServer>(
            &manager, ContSrv::StationSizes{}, (root + "/preset").c_str(), (root + "/user").c_str());
    }
    void TearDown() override { server.reset(); }

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::string root;
    ContSrv::ServerHandle<ContSrv::StationServer> server;
};

// Registers bytes as a file of the in-memory store.
inline void storeFile(const std::string& path, const Bytes& bytes)
{
    ContSrv::File::setFile(path.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace StationTest
