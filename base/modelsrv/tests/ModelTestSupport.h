#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "evtsrv/MemoryPool.h"
#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelRoot.h"
#include "modelsrv/ModelUpdater.h"

namespace ModelSrvTest
{

using EvtSrv::MemoryHolder;

// One call an updater heard.
struct Heard
{
    unsigned long value;
    unsigned short index;
    bool operator==(const Heard& o) const { return value == o.value && index == o.index; }
};

// Shared record of what a family of updaters heard; survives the updaters (parts delete them).
struct UpdaterLog
{
    std::vector<Heard> updates;
    std::vector<std::string> texts;
    int initializes = 0;
    int destroyed = 0;
    std::vector<unsigned short> increased;
    std::vector<unsigned short> decreased;
};

template <class T> class RecordingUpdater : public ModelSrv::ModelUpdater<T>
{
public:
    explicit RecordingUpdater(UpdaterLog& l) : log(l) {}
    ~RecordingUpdater() override { ++log.destroyed; }
    void update(ModelSrv::ModelPart*, const T& value, unsigned short index) override
    {
        if constexpr (std::is_integral_v<T>)
        {
            log.updates.push_back({static_cast<unsigned long>(value), index});
        }
        else
        {
            log.updates.push_back({0, index});
        }
    }
    void update(ModelSrv::ModelPart*, const char* text, unsigned short index) override
    {
        log.texts.emplace_back(text);
        log.updates.push_back({0, index});
    }
    void initialize(ModelSrv::ModelPart*) override { ++log.initializes; }
    void postIncrease(ModelSrv::ModelPart*, unsigned short id) override { log.increased.push_back(id); }
    void preDecrease(ModelSrv::ModelPart*, unsigned short id) override { log.decreased.push_back(id); }

private:
    UpdaterLog& log;
};

// The payload bytes of a holder (after its 32-byte header).
inline std::vector<unsigned char> payloadBytes(const MemoryHolder& holder)
{
    const unsigned char* begin = holder.getBuffer() + MemoryHolder::HeaderSize;
    const unsigned char* end = holder.getBuffer() + holder.getUsedSize();
    return std::vector<unsigned char>(begin, end);
}

// Builds a payload slot by slot, as a peer would send it.
class PayloadBuilder
{
public:
    PayloadBuilder() : holder(std::make_unique<MemoryHolder>(64)) {}
    PayloadBuilder& u16(unsigned short v)
    {
        EXPECT_EQ(ModelSrv::Codec::putU16(*holder, v), ModelSrv::ModelRes_Success);
        return *this;
    }
    PayloadBuilder& u8(unsigned char v)
    {
        EXPECT_EQ(ModelSrv::Codec::putU8(*holder, v), ModelSrv::ModelRes_Success);
        return *this;
    }
    PayloadBuilder& u32(unsigned int v)
    {
        EXPECT_EQ(ModelSrv::Codec::putU32(*holder, v), ModelSrv::ModelRes_Success);
        return *this;
    }
    PayloadBuilder& bytes(std::vector<unsigned char> b)
    {
        EXPECT_EQ(ModelSrv::Codec::putBytes(*holder, b.data(), static_cast<unsigned int>(b.size())),
                  ModelSrv::ModelRes_Success);
        return *this;
    }
    // The finished holder, rewound for reading.
    MemoryHolder& done()
    {
        holder->seek(MemoryHolder::HeaderSize, 0);
        return *holder;
    }

private:
    std::unique_ptr<MemoryHolder> holder;
};

// A port manager with the in-process carrier only, as the editor builds it.
class ManagerFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ::setenv("EVTSRV_STOP_FIFO", "0", 0);
        ::setenv("EVTSRV_STOP_SOCKET", "0", 0);
        ::setenv("EVTSRV_STOP_THREAD", "0", 0);
    }
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
};

// A simulated peer: a plain port that connects to a model root and records every event it gets.
class Peer : public EvtSrv::EventPort
{
public:
    struct Event
    {
        unsigned int type;
        std::vector<unsigned char> payload;
    };

    Peer(EvtSrv::EventPortManager* manager, const char* clientName)
        : EvtSrv::EventPort(manager), name(clientName)
    {
    }
    ~Peer() override { finish(); }

    // Connects proposing a client id and a cache period; answers the connect result.
    unsigned int join(const char* server, unsigned short proposedId,
                      unsigned int cachePeriod = ModelSrv::ModelRoot::CachePeriod_Stop)
    {
        MemoryHolder request(64);
        EXPECT_EQ(ModelSrv::Codec::putU16(request, proposedId), ModelSrv::ModelRes_Success);
        EXPECT_EQ(ModelSrv::Codec::putU32(request, cachePeriod), ModelSrv::ModelRes_Success);
        reply = std::make_unique<MemoryHolder>(64);
        return connect(server, name.c_str(), &request, reply.get(), EvtSrv::ConBehave_Void);
    }

    // The client id the server wrote into the connection reply.
    unsigned short givenId()
    {
        reply->seek(MemoryHolder::HeaderSize, 0);
        unsigned int dynamic = 0;
        unsigned short id = 0;
        EXPECT_EQ(ModelSrv::Codec::getU32(*reply, dynamic), ModelSrv::ModelRes_Success);
        EXPECT_EQ(ModelSrv::Codec::getU16(*reply, id), ModelSrv::ModelRes_Success);
        return id;
    }

    unsigned int receiveMain(const char*, unsigned int type, MemoryHolder* payload, MemoryHolder*) override
    {
        events.push_back({type, payload ? payloadBytes(*payload) : std::vector<unsigned char>{}});
        return ModelSrv::ModelRes_Success;
    }

    int count(unsigned int type) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.type == type ? 1 : 0;
        return n;
    }

    std::string name;
    std::unique_ptr<MemoryHolder> reply;
    std::vector<Event> events;
};

// Captures the error stream around a block.
class ErrorCapture
{
public:
    ErrorCapture() { ::testing::internal::CaptureStderr(); }
    std::string text()
    {
        if (!done)
        {
            captured = ::testing::internal::GetCapturedStderr();
            done = true;
        }
        return captured;
    }
    ~ErrorCapture() { text(); }

private:
    bool done = false;
    std::string captured;
};

} // namespace ModelSrvTest
