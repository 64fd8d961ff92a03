// Sample-file loads and saves of the content server: LoadGenericFormat 12/13 and
// SaveGenericFormat 9/10 as far as the wave memory hooks, which the test server keeps in memory.
#include "ServerOpsTestSupport.h"

#include <cstring>

#include <gtest/gtest.h>

#include "contsrv/AifFile.h"
#include "contsrv/WavFile.h"

namespace server_wave_test
{

using namespace ContSrv;
using namespace ContSrvOpsTest;

namespace
{

// What one call of a wave hook was given.
struct HookCall
{
    unsigned int client = 0;
    std::string path;
    // Both flags are set from the file object's real class, so they show which format the server
    // chose and not what the path looks like.
    bool wav = false;
    bool aif = false;
    unsigned int channels = 0;
    unsigned int leftId = 0, rightId = 0;
    unsigned int waveformNumber = 0, value1 = 0, value2 = 0, keybankNumber = 0;
};

// Replaces the two wave hooks: each call is recorded and answered with the result the test has
// set. The recorded lists are shared with the thread that runs the hooks, so they are read and
// written under waveMutex. The result fields are set by the tests without that lock and must be in
// place before the request is sent.
class WaveServer : public OpsServer
{
public:
    using OpsServer::OpsServer;

    unsigned int loadWaveImage(unsigned int clientPortIndex, GenericWaveFile* file, unsigned int leftWaveId,
                               unsigned int rightWaveId, unsigned int waveformNumber, unsigned int value1,
                               unsigned int value2) override
    {
        HookCall call = describe(clientPortIndex, file);
        call.channels = file->getSampleBlockCount();
        call.leftId = leftWaveId;
        call.rightId = rightWaveId;
        call.waveformNumber = waveformNumber;
        call.value1 = value1;
        call.value2 = value2;
        std::lock_guard<std::mutex> lock(waveMutex);
        loads.push_back(call);
        return loadResult;
    }
    // Writes and closes a complete file before it reports anything. A test that sets a failing
    // result or a progress short of the end thus checks that the server drops even a fully written
    // file.
    unsigned int saveWaveImage(unsigned int clientPortIndex, GenericWaveFile* file,
                               unsigned int waveformNumber, unsigned int keybankNumber,
                               unsigned int& progress) override
    {
        HookCall call = describe(clientPortIndex, file);
        call.waveformNumber = waveformNumber;
        call.keybankNumber = keybankNumber;
        // A one-channel image of two frames, as the instrument's keybank would give it.
        file->setSampleBlockCount(1);
        file->setBitsPerSample(16);
        file->setSampleRate(44100);
        file->setNoteLow(24);
        file->setNoteHigh(100);
        file->setVelocityLow(10);
        file->setVelocityHigh(110);
        file->setVolume(100);
        file->setCenterNote(48);
        file->setFineTune(70);
        file->setLoopType(GenericWaveFile::LoopType_Forward);
        file->setLoopStartPoint(0);
        file->setLoopEndPoint(1);
        // Two frames of one 16-bit channel make 2 * 1 * 2 = 4 bytes, the size of the image below.
        // The loop end point 1 is the second and last frame.
        file->setSampleLength(2);
        file->initImageReadWrite();
        unsigned char image[4] = {1, 2, 3, 4};
        unsigned int size = sizeof image;
        // The tests run left to right and stop at the first failure, so close() is reached only
        // after a complete write. A failure is noted in a flag for the test to check, because the
        // hook's return value is reserved for the result under test.
        if (file->writeImage(image, size, Endian::host()) != ContRes_Success || !file->isWriteComplete() ||
            file->close() != ContRes_Success)
            writeFailed = true;
        // Passed back through the reference. The server needs ProgressValue_End here as well as a
        // success result to count the save as finished.
        progress = saveProgress;
        std::lock_guard<std::mutex> lock(waveMutex);
        saves.push_back(call);
        return saveResult;
    }

    // Copies the details out of the file object, so the test can look at them after the call is
    // over without keeping the pointer.
    static HookCall describe(unsigned int client, GenericWaveFile* file)
    {
        HookCall call;
        call.client = client;
        call.path = file->getPath();
        call.wav = dynamic_cast<WavFile*>(file) != nullptr;
        call.aif = dynamic_cast<AifFile*>(file) != nullptr;
        return call;
    }

    unsigned int loadResult = ContRes_Success;
    unsigned int saveResult = ContRes_Success;
    unsigned int saveProgress = ProgressValue_End;
    // Atomic because the hook sets it without holding waveMutex.
    std::atomic<bool> writeFailed{false};
    std::vector<HookCall> loads;
    std::vector<HookCall> saves;
};

// Little-endian bytes of a WAV file: fmt and data chunks.
std::string wavBytes(std::uint16_t channels, std::uint16_t bits, std::uint32_t frames)
{
    std::string b;
    auto u16 = [&b](std::uint32_t v)
    {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Bytes of sound data: 8 frames of two 16-bit channels give 8 * 2 * 2 = 32.
    const std::uint32_t dataSize = frames * channels * (bits / 8);
    b += "RIFF";
    // The RIFF size counts what follows it: the WAVE tag, the fmt chunk with its 8-byte head, the
    // data chunk's head and the data. With 32 bytes of data that is 4 + 8 + 16 + 8 + 32 = 68.
    u32(4 + 8 + 16 + 8 + dataSize);
    b += "WAVE";
    b += "fmt ";
    u32(16);
    // Format 1 is plain PCM.
    u16(1);
    u16(channels);
    u32(44100);
    // Bytes per second and then bytes per frame; for 16-bit stereo these are 176400 and 4.
    u32(44100u * channels * (bits / 8));
    u16(channels * (bits / 8));
    u16(bits);
    b += "data";
    u32(dataSize);
    for (std::uint32_t i = 0; i < dataSize; ++i)
        b.push_back(static_cast<char>(i));
    return b;
}

// Big-endian bytes of an AIFF file: COMM (44100 Hz) and SSND chunks.
std::string aifBytes(std::uint16_t channels, std::uint32_t frames)
{
    std::string b;
    auto u16 = [&b](std::uint32_t v)
    {
        b.push_back(static_cast<char>((v >> 8) & 0xFF));
        b.push_back(static_cast<char>(v & 0xFF));
    };
    // The high half goes first, the reverse of the WAV helper, since AIFF is big-endian.
    auto u32 = [&](std::uint32_t v)
    {
        u16(v >> 16);
        u16(v & 0xFFFF);
    };
    const std::uint32_t dataSize = frames * channels * 2;
    b += "FORM";
    // Counts the AIFF tag, the COMM chunk with its head, the SSND head, its two leading words and
    // the data. Six mono frames are 12 bytes of data, so the size is 4 + 8 + 18 + 8 + 8 + 12 = 58.
    u32(4 + 8 + 18 + 8 + 8 + dataSize);
    b += "AIFF";
    b += "COMM";
    u32(18);
    u16(channels);
    u32(frames);
    u16(16);
    // AIFF keeps the sample rate as an 80-bit extended float, which has no portable C++ type, so
    // its ten bytes are written out.
    const unsigned char rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    b.append(reinterpret_cast<const char*>(rate), sizeof rate);
    b += "SSND";
    // The chunk size includes the two zero words that follow, the offset and the block size, which
    // stand before the sound data.
    u32(8 + dataSize);
    u32(0);
    u32(0);
    for (std::uint32_t i = 0; i < dataSize; ++i)
        b.push_back(static_cast<char>(i));
    return b;
}

class ServerWave : public OpsFixture
{
protected:
    // Replaces the fixture's server and client, and can be called again for each case of a table.
    // The old client goes first, under the manager's mutex, and then the old server; the new
    // client can connect only once the new server is up.
    void startWave(const Capacities& capacities = Capacities())
    {
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            client.reset();
        }
        // Without this reset the old server would still be alive while the new one starts, because
        // the right side of the assignment below runs before the old handle is let go.
        server.reset();
        server = ContSrv::startServer<WaveServer>(manager, root, capacities, files);
        client = std::make_unique<ContSrvTest::RecordingClient>(&manager);
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->connect(ContentsServicePortName, "Port_Requester", nullptr, nullptr, 0),
                  EvtSrv::EvtRes_Success);
    }
    // The cast holds only after startWave(), which puts a WaveServer into the handle.
    WaveServer& wave() { return static_cast<WaveServer&>(*server); }
    unsigned int requesterIndex()
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        return server->getClientPortIndex("Port_Requester");
    }
    std::string put(const std::string& name, const std::string& bytes)
    {
        const std::string path = root + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a request can name it.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The fixed 11 and 22 arrive in the load hook as value1 and value2, where a swap of the two
    // would show.
    std::vector<std::uint32_t> loadGeneric(const std::string& path, std::uint32_t type,
                                           std::uint32_t waveform)
    {
        return request(EvtTyp_LoadGenericFormat,
                       Payload().text(path).u32(type).u32(waveform).u32(11).u32(22));
    }
    std::vector<std::uint32_t> saveGeneric(const std::string& path, std::uint32_t type,
                                           std::uint32_t waveform, std::uint32_t keybank)
    {
        return request(EvtTyp_SaveGenericFormat, Payload().text(path).u32(type).u32(waveform).u32(keybank));
    }
    // Returns every end event of one job, as pairs of progress value and result code. Comparing
    // the whole list proves that there was exactly one end, which waiting for an end alone would
    // not.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> endsOf(unsigned int type, std::uint32_t id)
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;
        for (const auto& p : progressOf(type, id))
            if (isEnd(p.first))
                ends.push_back(p);
        return ends;
    }
    // Looks once at what has arrived and does not wait, so it belongs after a wait for the job's
    // end.
    bool received(unsigned int type)
    {
        for (const ContSrvTest::Received& e : client->snapshot())
            if (e.type == type)
                return true;
        return false;
    }
};

TEST_F(ServerWave, StereoWavReachesTheLoadHookAndEndsOnce)
{
    startWave();
    const std::string path = put("stereo.wav", wavBytes(2, 16, 8));
    // The reply has two words: the result code of the request and the id that marks the progress
    // events of this job.
    const auto reply = loadGeneric(path, 12, 3);
    ASSERT_EQ(reply.size(), 2u);
    ASSERT_EQ(reply[0], ContRes_Success);
    // The load runs after the reply, on the server's own thread, so the hook's record can be
    // relied on only once the end event is here.
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, reply[1]));

    // The requester's index is read under the manager's mutex, never inside the wave lock.
    const unsigned int requester = requesterIndex();
    std::lock_guard<std::mutex> lock(wave().waveMutex);
    ASSERT_EQ(wave().loads.size(), 1u);
    const HookCall& call = wave().loads[0];
    EXPECT_EQ(call.client, requester);
    EXPECT_EQ(call.path, path);
    EXPECT_TRUE(call.wav);
    EXPECT_EQ(call.channels, 2u);
    EXPECT_EQ(call.waveformNumber, 3u);
    EXPECT_EQ(call.value1, 11u);
    EXPECT_EQ(call.value2, 22u);
    // Asserted and not just expected, since both ids are used below to look up the reserved
    // images.
    ASSERT_NE(call.leftId, WaveId_Void);
    ASSERT_NE(call.rightId, WaveId_Void);
    EXPECT_NE(call.leftId, call.rightId);
    // 8 frames of two 16-bit channels: each channel reserves at least its own 16 bytes.
    EXPECT_GE(wave().images[call.leftId].size(), 16u);
    EXPECT_EQ(wave().images[call.leftId].size(), wave().images[call.rightId].size());
    EXPECT_EQ(endsOf(EvtTyp_ProgressLoad, reply[1]),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{ProgressValue_End, ContRes_Success}}));
    EXPECT_TRUE(received(EvtTyp_PostLoadWaveform));
}

TEST_F(ServerWave, MonoAifReachesTheLoadHookWithOneWaveId)
{
    startWave();
    const std::string path = put("mono.aif", aifBytes(1, 6));
    const auto reply = loadGeneric(path, 13, 1);
    ASSERT_EQ(reply.size(), 2u);
    ASSERT_EQ(reply[0], ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, reply[1]));
    std::lock_guard<std::mutex> lock(wave().waveMutex);
    ASSERT_EQ(wave().loads.size(), 1u);
    EXPECT_TRUE(wave().loads[0].aif);
    EXPECT_EQ(wave().loads[0].channels, 1u);
    EXPECT_NE(wave().loads[0].leftId, WaveId_Void);
    // One channel reserves one block; the right id must stay void so that nobody takes it for a
    // second one.
    EXPECT_EQ(wave().loads[0].rightId, WaveId_Void);
}

TEST_F(ServerWave, FailingLoadHookEndsWithOneErrorEnd)
{
    startWave();
    wave().loadResult = ContRes_WmdWriteError;
    const auto reply = loadGeneric(put("m.wav", wavBytes(1, 16, 4)), 12, 0);
    ASSERT_EQ(reply.size(), 2u);
    // The request itself is accepted and queued. The hook's error can reach the client only later,
    // through the end event.
    ASSERT_EQ(reply[0], ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressLoad, reply[1]));
    EXPECT_EQ(endsOf(EvtTyp_ProgressLoad, reply[1]), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                                         {ProgressValue_ErrorEnd, ContRes_WmdWriteError}}));
}

// The same file with another size in its data chunk's head (after RIFF, WAVE and the fmt chunk).
std::string withDataSize(std::string wav, std::uint32_t size)
{
    // The size stands at byte 40: 12 bytes of RIFF head, 24 of the fmt chunk and 4 of the data
    // tag. It is stored low byte first, so 0x80000000 becomes 00 00 00 80.
    for (int i = 0; i < 4; ++i)
        wav[40 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return wav;
}

TEST_F(ServerWave, RefusedLoadsAnswerTheirCodeAndQueueNothing)
{
    struct Case
    {
        const char* name;
        std::string bytes; // empty: no file at the path
        std::uint32_t type;
        // Runs after startWave(), because it changes the server that call has just made.
        std::function<void()> setup;
        unsigned int expected;
    };
    // Each case breaks one condition of a load. For instance, 64 mono frames need 64 * 2 = 128
    // bytes while only 32 are left, and a stereo file needs two wave ids while one is left. The
    // setups call wave() when they run, not when the table is built, so each reaches the current
    // server.
    const Case cases[] = {
        {"missingFile", "", 12, nullptr, ContRes_BadFileFormat},
        {"notASampleFile", "plain text, not a sample", 12, nullptr, ContRes_BadFileFormat},
        {"eightBitWav", wavBytes(1, 8, 4), 12, nullptr, ContRes_BadFileFormat},
        {"wavAsAif", wavBytes(1, 16, 4), 13, nullptr, ContRes_BadFileFormat},
        {"dataChunkClaimsTwoGiB", withDataSize(wavBytes(1, 16, 4), 0x80000000), 12, nullptr,
         ContRes_BadFileFormat},
        {"noWaveMemory", wavBytes(1, 16, 4), 12, [this] { wave().dimmSize = 0; }, ContRes_NoDimmInstalled},
        {"memoryTooSmall", wavBytes(1, 16, 64), 12, [this] { wave().unusedDimmSize = 32; },
         ContRes_WaveMemoryFull},
        {"noBlockForSecondChannel", wavBytes(2, 16, 4), 12, [this] { wave().waveIdsLeft = 1; },
         ContRes_WaveMemoryFull},
        {"destinationWaveformUnreadable", wavBytes(1, 16, 4), 12,
         [this] { (void)File::remove(addContent(ContType_Waveform, 2, "Gone", "x").c_str()); },
         ContRes_OpenError},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        startWave();
        if (c.setup)
            c.setup();
        const std::string path = c.bytes.empty() ? root + "/none.wav" : put("bad.smp", c.bytes);
        // Waveform 2 is the destination in every case, which is what makes the last case meet the
        // waveform whose file was removed.
        const auto reply = loadGeneric(path, c.type, 2);
        ASSERT_EQ(reply.size(), 2u);
        EXPECT_EQ(reply[0], c.expected);
        // With the thread stopped, a load queued by mistake cannot start after the lists have been
        // checked.
        server->stopSaveLoadThread();
        std::lock_guard<std::mutex> lock(wave().waveMutex);
        EXPECT_TRUE(wave().loads.empty());
        EXPECT_TRUE(progressOf(EvtTyp_ProgressLoad, reply[1]).empty());
    }
}

TEST_F(ServerWave, SecondChannelRefusalGivesTheFirstBlockBack)
{
    startWave();
    // One id is enough for the left channel but not for the right one, so the refusal comes after
    // a block has already been reserved.
    wave().waveIdsLeft = 1;
    const auto reply = loadGeneric(put("s.wav", wavBytes(2, 16, 4)), 12, 0);
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply[0], ContRes_WaveMemoryFull);
    std::lock_guard<std::mutex> lock(wave().waveMutex);
    // 100 is the id the first channel had received. If it were not released, each refused stereo
    // load would leave a block of wave memory taken.
    EXPECT_EQ(wave().released, (std::vector<unsigned int>{100}));
}

// A waveform data file holding `keybanks` one-channel keybanks.
std::string waveformWithKeybanks(int keybanks)
{
    // Adds the same small keybank over and over; only their number matters to the tests that use
    // the file.
    WaveformData waveform;
    WaveformData::Keybank keybank;
    keybank.sampleBlockCount = 1;
    keybank.sampleLength = 4;
    for (int i = 0; i < keybanks; ++i)
        EXPECT_EQ(waveform.addKeybank(keybank), ContRes_Success);
    return std::string(reinterpret_cast<const char*>(waveform.payloadBytes()), waveform.payloadSize());
}

TEST_F(ServerWave, ExistingDestinationWaveformNeedsAFreeKeybank)
{
    struct Case
    {
        const char* name;
        int keybanks;
        unsigned int expected;
    };
    // A waveform holds at most 256 keybanks.
    const Case cases[] = {{"oneKeybank", 1, ContRes_Success}, {"full", 256, ContRes_KeybankFull}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        startWave();
        // Waveform 4 exists before the load and is also its destination, so the server has to look
        // into its file for a free keybank.
        addContent(ContType_Waveform, 4, "Strings", waveformWithKeybanks(c.keybanks));
        const auto reply = loadGeneric(put("k.wav", wavBytes(1, 16, 4)), 12, 4);
        ASSERT_EQ(reply.size(), 2u);
        EXPECT_EQ(reply[0], c.expected);
        // A refused load sends no progress events, so there is an end to wait for only after a
        // success.
        if (reply[0] == ContRes_Success)
        {
            EXPECT_TRUE(waitForEnd(EvtTyp_ProgressLoad, reply[1]));
        }
        server->stopSaveLoadThread();
        std::lock_guard<std::mutex> lock(wave().waveMutex);
        // The full waveform must be turned away before the hook is called, not by the hook.
        EXPECT_EQ(wave().loads.size(), c.expected == ContRes_Success ? 1u : 0u);
    }
}

TEST_F(ServerWave, SaveGenericFormatHandsWaveformAndKeybankToTheSaveHook)
{
    struct Case
    {
        const char* name;
        std::uint32_t type;
        bool wav;
    };
    const Case cases[] = {{"wav", 9, true}, {"aif", 10, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        startWave();
        // The name has no .wav or .aif suffix, so the format can come only from the type number in
        // the request.
        const std::string path = root + "/out-" + c.name;
        const auto reply = saveGeneric(path, c.type, 5, 2);
        ASSERT_EQ(reply.size(), 2u);
        ASSERT_EQ(reply[0], ContRes_Success);
        ASSERT_TRUE(waitForEnd(EvtTyp_ProgressSave, reply[1]));
        const unsigned int requester = requesterIndex();
        std::lock_guard<std::mutex> lock(wave().waveMutex);
        ASSERT_EQ(wave().saves.size(), 1u);
        const HookCall& call = wave().saves[0];
        EXPECT_EQ(call.client, requester);
        EXPECT_EQ(call.path, path);
        EXPECT_EQ(call.wav, c.wav);
        EXPECT_EQ(call.aif, !c.wav);
        EXPECT_EQ(call.waveformNumber, 5u);
        EXPECT_EQ(call.keybankNumber, 2u);
        // Confirms that the hook could write and close its image; without this check a broken
        // write could hide behind the success it returns.
        EXPECT_FALSE(wave().writeFailed);
        EXPECT_EQ(
            endsOf(EvtTyp_ProgressSave, reply[1]),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{ProgressValue_End, ContRes_Success}}));
        EXPECT_NE(fileText(path), "<missing>");
    }
}

TEST_F(ServerWave, AFinishedWaveThatCannotReachTheDiskEndsWithTheWritesError)
{
    startWave();
    // The file is built whole first; a folder stands where it is to be written.
    const std::string path = root + "/out.wav";
    // The inner folder keeps out.wav from being empty, so the server cannot simply remove it or
    // put the finished file in its place.
    std::filesystem::create_directories(path + "/inside");
    const auto reply = saveGeneric(path, 9, 5, 2);
    ASSERT_EQ(reply.size(), 2u);
    // The request is accepted and the hook succeeds. The error arises only when the finished file
    // is to be put at its path, so it shows up in the end event.
    ASSERT_EQ(reply[0], ContRes_Success);
    ASSERT_TRUE(waitForEnd(EvtTyp_ProgressSave, reply[1]));
    EXPECT_EQ(endsOf(EvtTyp_ProgressSave, reply[1]), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                                         {ProgressValue_ErrorEnd, ContRes_IllegalFileName}}));
    // The failed save must leave what stood at the path untouched.
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
}

TEST_F(ServerWave, UnfinishedWaveSaveLeavesNoFileAndEndsWithAnError)
{
    struct Case
    {
        const char* name;
        unsigned int hookResult;
        unsigned int progress;
        unsigned int endResult;
    };
    // A failing hook has its own code passed on. A hook that reports success at progress 500 has
    // not reached the end, so the server must supply ContRes_WriteError itself.
    const Case cases[] = {
        {"hookFails", ContRes_WmdReadError, 0, ContRes_WmdReadError},
        {"successWithoutEndProgress", ContRes_Success, 500, ContRes_WriteError},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        startWave();
        wave().saveResult = c.hookResult;
        wave().saveProgress = c.progress;
        const std::string path = root + "/partial.wav";
        const auto reply = saveGeneric(path, 9, 1, 0);
        ASSERT_EQ(reply.size(), 2u);
        ASSERT_EQ(reply[0], ContRes_Success);
        ASSERT_TRUE(waitForEnd(EvtTyp_ProgressSave, reply[1]));
        EXPECT_EQ(
            endsOf(EvtTyp_ProgressSave, reply[1]),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{ProgressValue_ErrorEnd, c.endResult}}));
        // The hook did write a whole file, so its absence shows that the server discarded it and
        // did not leave it under the requested name.
        EXPECT_EQ(fileText(path), "<missing>");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(ServerWave, OtherGenericTypesDoNothing)
{
    startWave();
    // Types 11 and 14 lie just beyond the served pairs, 9 and 10 for saves and 12 and 13 for
    // loads. The load is given a valid WAV file, so only its type can be the reason for the
    // refusal.
    EXPECT_EQ(saveGeneric(root + "/x.wav", 11, 0, 0)[0], ContRes_DoNothing);
    EXPECT_EQ(loadGeneric(put("x.wav", wavBytes(1, 16, 4)), 14, 0)[0], ContRes_DoNothing);
}

} // namespace

} // namespace server_wave_test
