#pragma once
// Wave memory for the tests of wave image loads and saves: a content server whose waveform memory
// lives in the test (one byte vector per wave id, every transfer recorded), whose cancel flags the
// test sets, with a client port that records the progress notices; and a builder of WAV files in the
// in-memory file store.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../content/contsrv/tests/ServerTestSupport.h"
#include "contsrv/File.h"
#include "contsrv/Server.h"

namespace StationWaveTest
{

struct Transfer
{
    bool toMemory = false;
    unsigned int waveId = 0;
    unsigned int offset = 0;
    unsigned int length = 0;
};

// Waveform memory and cancel flags of a test. Guarded by its own mutex: the server's worker may use
// it while the test reads it.
struct WaveMemory
{
    std::mutex mutex;
    std::map<unsigned int, std::vector<std::uint8_t>> images;
    std::vector<Transfer> transfers;
    std::set<unsigned int> cancelled;
    unsigned int failToMemoryAt = ~0u; // the n-th write into memory fails

    unsigned int write(const unsigned char* buffer, unsigned int length, unsigned int waveId,
                       unsigned int offset)
    {
        std::lock_guard<std::mutex> lock(mutex);
        transfers.push_back(Transfer{true, waveId, offset, length});
        if (--failToMemoryAt == 0)
            return ContSrv::ContRes_WriteError;
        std::vector<std::uint8_t>& image = images[waveId];
        if (image.size() < std::size_t(offset) + length)
            image.resize(std::size_t(offset) + length, 0);
        std::memcpy(image.data() + offset, buffer, length);
        return ContSrv::ContRes_Success;
    }
    unsigned int read(unsigned char* buffer, unsigned int length, unsigned int waveId, unsigned int offset)
    {
        std::lock_guard<std::mutex> lock(mutex);
        transfers.push_back(Transfer{false, waveId, offset, length});
        std::vector<std::uint8_t>& image = images[waveId];
        for (unsigned int i = 0; i < length; ++i)
            buffer[i] = std::size_t(offset) + i < image.size() ? image[offset + i] : 0;
        return ContSrv::ContRes_Success;
    }
    std::vector<Transfer> toMemory()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Transfer> out;
        for (const Transfer& t : transfers)
            if (t.toMemory)
                out.push_back(t);
        return out;
    }
    bool isCancelled(unsigned int id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return cancelled.count(id) != 0;
    }
};

// Makes any server type S (a ContSrv::Server) keep its wave memory in a WaveMemory.
template <class S> class MemoryServer : public S
{
public:
    template <class... Arguments>
    MemoryServer(WaveMemory& memory, Arguments&&... arguments)
        : S(std::forward<Arguments>(arguments)...), memory(memory)
    {
    }
    unsigned int sendWaveImageToMemory(const unsigned char* buffer, unsigned int length, unsigned int waveId,
                                       unsigned int offset) override
    {
        return memory.write(buffer, length, waveId, offset);
    }
    unsigned int receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length, unsigned int waveId,
                                            unsigned int offset) override
    {
        return memory.read(buffer, length, waveId, offset);
    }
    bool getCancelFlag(unsigned int id) override { return memory.isCancelled(id) || S::getCancelFlag(id); }

    WaveMemory& memory;
};

// Bytes of a WAV file: 16-bit samples, optionally a forward loop.
inline std::vector<std::uint8_t> wavBytes(std::uint16_t channels, const std::vector<std::uint16_t>& samples,
                                          bool loop = false, std::uint32_t loopStart = 0,
                                          std::uint32_t loopEnd = 0)
{
    std::vector<std::uint8_t> b;
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    auto u16 = [&](std::uint32_t v)
    {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
    };
    auto u32 = [&](std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const std::uint32_t dataSize = std::uint32_t(samples.size() * 2);
    const std::uint32_t smplSize = loop ? 60 : 0;
    tag("RIFF");
    u32(4 + 8 + 16 + 8 + dataSize + (loop ? 8 + smplSize : 0));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(44100);
    u32(44100u * channels * 2);
    u16(channels * 2u);
    u16(16);
    tag("data");
    u32(dataSize);
    for (std::uint16_t s : samples)
        u16(s);
    if (loop)
    {
        tag("smpl");
        u32(smplSize);
        for (int i = 0; i < 7; ++i)
            u32(0);
        u32(1);
        u32(0);
        u32(0);
        u32(0); // forward
        u32(loopStart);
        u32(loopEnd);
        u32(0);
        u32(0);
    }
    return b;
}

inline void putFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    (void)ContSrv::File::remove(path.c_str());
    ContSrv::File::setFile(path.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Samples 0x0001, 0x0002, ... : every position holds its own value.
inline std::vector<std::uint16_t> counting(std::size_t n)
{
    std::vector<std::uint16_t> samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = std::uint16_t(i + 1);
    return samples;
}

// A running server of type S with wave memory, a work tree on the disk and a connected client.
template <class S> class WaveFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ContSrvTest::prepareEventService();
        char pattern[] = "/tmp/station-wave-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/user/contents/current");
        std::filesystem::create_directories(root + "/preset/contents");
    }
    void TearDown() override
    {
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            client.reset();
        }
        server.reset();
        (void)ContSrv::File::remove((root + "*").c_str());
        (void)ContSrv::File::remove("/station-wave/*");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    template <class... Arguments> void start(Arguments&&... arguments)
    {
        server =
            ContSrv::startServer<MemoryServer<S>>(memory, &manager, std::forward<Arguments>(arguments)...);
        client = std::make_unique<ContSrvTest::RecordingClient>(&manager);
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(
            client->connect(ContSrv::ContentsServicePortName, "Port_WaveRequester", nullptr, nullptr, 0),
            EvtSrv::EvtRes_Success);
    }
    // The load (60) or save (61) progress values the client received for a request id.
    std::vector<std::uint32_t> progressOf(unsigned int type, std::uint32_t id)
    {
        std::vector<std::uint32_t> out;
        for (const ContSrvTest::Received& e : client->snapshot())
            if (e.type == type && e.words.size() >= 2 && e.words[0] == id)
                out.push_back(e.words[1]);
        return out;
    }

    EvtSrv::EventPortManager manager;
    WaveMemory memory;
    std::string root;
    ContSrv::ServerHandle<MemoryServer<S>> server;
    std::unique_ptr<ContSrvTest::RecordingClient> client;
};

} // namespace StationWaveTest
