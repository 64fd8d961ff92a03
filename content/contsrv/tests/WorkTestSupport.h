#pragma once
// Pieces of the work-client tests: a content server that records every request it is sent and can
// be told to answer a request type with fixed reply words (for the requests whose server side is
// not there yet, or to force a failure), preset catalogues in the file store, and a fixture that
// builds the server and one Work on it under the port manager's lock.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "contsrv/Configuration.h"
#include "contsrv/File.h"
#include "contsrv/Server.h"
#include "contsrv/Work.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace WorkTest
{

struct SentRequest
{
    unsigned int type = 0;
    unsigned char mark = 0;           // byte 0 of the holder's header
    std::vector<unsigned char> bytes; // the payload from buffer offset 32
    bool synchronous = false;
    // The payload as 32-bit slots (little endian).
    std::vector<std::uint32_t> words() const
    {
        std::vector<std::uint32_t> out;
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
            out.push_back(bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) |
                          (static_cast<std::uint32_t>(bytes[i + 3]) << 24));
        return out;
    }
};

// The real server, recording what reaches it; a forced type is answered with its words instead.
class RecordingServer : public ContSrv::Server
{
public:
    using ContSrv::Server::Server;

    unsigned int receiveMain(const char* sender, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override
    {
        SentRequest r;
        r.type = type;
        r.synchronous = reply != nullptr;
        if (payload != nullptr)
        {
            r.mark = payload->getBuffer()[0];
            const unsigned char* b = payload->getBuffer() + EvtSrv::MemoryHolder::HeaderSize;
            r.bytes.assign(b, b + payload->getPayloadSize());
        }
        sent.push_back(r);
        const auto it = forced.find(type);
        if (it != forced.end())
        {
            if (reply != nullptr)
            {
                reply->clear();
                for (std::uint32_t w : it->second)
                    reply->writeU32(w);
            }
            return EvtSrv::EvtRes_Success;
        }
        return ContSrv::Server::receiveMain(sender, type, payload, reply);
    }

    // Sends a notice to every client, as the server does after a load or a catalogue rewrite.
    unsigned int notify(unsigned int type, EvtSrv::MemoryHolder& payload)
    {
        return sendClientPort(type, &payload, nullptr, EvtSrv::EvtBehave_Void);
    }

    std::vector<unsigned int> sentTypes() const
    {
        std::vector<unsigned int> out;
        for (const SentRequest& r : sent)
            out.push_back(r.type);
        return out;
    }

    std::vector<SentRequest> sent;
    std::map<unsigned int, std::vector<std::uint32_t>> forced;
};

inline ContSrv::_ContentInfo preset(std::uint32_t number, const char* name, const char* file,
                                    std::uint32_t flag = 0)
{
    ContSrv::_ContentInfo info;
    info.contentNumber = number;
    info.contentName = name;
    info.fileName = file;
    info.favoriteFlag = static_cast<ContSrv::_ContFavoriteFlag>(flag);
    return info;
}

// Writes a preset catalogue into the file store.
inline void writeCatalogue(const std::string& path, const std::vector<ContSrv::_ContentInfo>& list)
{
    const std::vector<unsigned char> bytes = ContSrv::Configuration::encode(list);
    ContSrv::File::remove(path.c_str());
    ContSrv::File::setFile(path.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Capacities: 8 templates, 4 masters, 8 performances, 8 normal, 2 drum, 4 mixing and 4 sample voices,
// 5 waveforms, 4 arpeggios, 4 patterns, 4 songs, 4 remotes. Voice ids: normal 0-7, drum 8-9,
// mixing 10-13, sample 14-17.
class WorkFixture : public ::testing::Test
{
protected:
    static constexpr std::uint16_t MixingFirst = 10;
    static constexpr std::uint16_t SampleFirst = 14;

    void SetUp() override { ContSrvTest::prepareEventService(); }

    // Builds the server (presets first) and the work; userRoot empty: a root in the store.
    void start(const std::string& userRoot = std::string())
    {
        presetRoot = ContSrvTest::uniqueRoot("work-preset");
        const std::string contents = presetRoot + "/contents/";
        writeCatalogue(contents + "voice.cfg", {preset(0x3F0000, "Grand", "000-Grand.vce", 1),
                                                preset(0x3F0001, "Strings", "001-Strings.vce"),
                                                preset(0x3F0800, "Shadow", "002-Shadow.vce")});
        writeCatalogue(contents + "click_voice.cfg", {preset(0xFF0000, "Click", "click.vce")});
        writeCatalogue(contents + "arpeggio.cfg",
                       {preset(1, "Up", "001-Up.arp"), preset(2, "Down", "002-Down.arp")});
        writeCatalogue(contents + "song.cfg",
                       {preset(0, "Demo", "000-Demo.sng"), preset(1, "Other", "001-Other.pch")});
        user = userRoot.empty() ? ContSrvTest::uniqueRoot("work-user") : userRoot;
        lock = std::unique_lock<std::recursive_mutex>(manager.mutex);
        server = ContSrv::startServer<RecordingServer>(&manager, 8, 4, 8, 8, 2, 4, 4, 5, 4, 4, 4, 4,
                                                       presetRoot.c_str(), user.c_str(), true);
        workDirectory = user + "/contents/current/";
        presetDirectory = contents;
    }

    template <class W = ContSrv::Work> std::unique_ptr<W> makeWork(const char* name = "Port_WorkTest")
    {
        auto work = std::make_unique<W>(&manager, name);
        server->sent.clear();
        return work;
    }

    void TearDown() override
    {
        works.clear();
        if (lock.owns_lock())
            lock.unlock();
        server.reset();
    }

    // Puts a voice into the shared model as the server would after a load.
    std::uint16_t addVoice(std::uint32_t number, const char* name, std::vector<std::string> related = {})
    {
        ContSrv::_ContentInfo info;
        info.contentNumber = number;
        info.contentName = name;
        info.relatedFiles = std::move(related);
        unsigned int result = 0;
        const std::uint16_t id = server->addContentInformation(ContSrv::ContType_Voice, info, result);
        EXPECT_EQ(result, ContSrv::ContRes_Success);
        return id;
    }

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::unique_lock<std::recursive_mutex> lock;
    ContSrv::ServerHandle<RecordingServer> server;
    std::vector<std::unique_ptr<ContSrv::Work>> works;
    std::string presetRoot;
    std::string user;
    std::string workDirectory;
    std::string presetDirectory;
};

} // namespace WorkTest
