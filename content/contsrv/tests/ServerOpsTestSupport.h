/*
 * Runs the server's operations end to end without hardware: OpsFixture::start brings up an
 * OpsServer on a FaultyFileLayer and connects a recording client to it by name. Requests travel
 * from a Payload through request() under the manager's mutex, and the reply comes back as words;
 * work that goes on after the reply is followed through the notices the client records. Tests
 * steer the server by setting its public fields and the file layer's switches, best before the job
 * that reads them is started. start() must come before any helper that uses the server or the
 * client.
 */
#pragma once
// Shared pieces of the tests of the content server's operations: a server whose wave memory lives
// in the test (ids, addresses, image bytes, chunk sizes of every transfer), a work tree on the disk
// in a fresh temporary directory, a requesting client, payload builders and a file layer that counts
// its flushes.

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "contsrv/Configuration.h"
#include "contsrv/File.h"
#include "contsrv/FileLayer.h"
#include "contsrv/PayloadText.h"
#include "contsrv/WaveformData.h"
#include "server/ServerOperationsPrivate.h"

namespace ContSrvOpsTest
{

using namespace ContSrv;

// Set by a test when the owner lets go of its server; hooks that start afterwards are counted. Both
// outlive the server.
inline std::atomic<bool> ownerLetGo{false};
// Raised by OpsServer::countHook. As both variables are shared by every test in the process, SetUp
// puts them back before each one.
inline std::atomic<int> hooksAfterLetGo{0};

// The standard file layer, except that replacing a catalogue in the store and renaming on the disk
// (the last step of every whole-file write there) can be made to fail, and that it counts the flushes
// of files and directories, each after calling `duringFlush` (when set) on the flushing thread.
class FaultyFileLayer : public FileLayer
{
public:
    std::atomic<bool> failCatalogues{false};
    std::atomic<bool> failRename{false};
    std::atomic<int> fileFlushes{0};
    std::atomic<int> directoryFlushes{0};
    // A plain function object, unlike the atomics around it, so it has to be set before another
    // thread can flush. It runs on that thread and must itself be fit for concurrent calls.
    std::function<void()> duringFlush;

protected:
    unsigned int storeReplace(const char* path, const unsigned char* bytes, std::size_t n) override
    {
        const std::string name(path);
        // The size check keeps `size() - 4` from wrapping on short names. For "a.cfg" the last
        // four of five characters match, and the call returns before the base class stores
        // anything.
        if (failCatalogues && name.size() > 4 && name.compare(name.size() - 4, 4, ".cfg") == 0)
            return ContRes_WriteError;
        return FileLayer::storeReplace(path, bytes, n);
    }
    int diskRename(const char* from, const char* to) override
    {
        if (failRename)
        {
            // Answers as a failed rename(2) does, with -1 and errno set. The base call is skipped,
            // so the target is left as it was.
            errno = EIO;
            return -1;
        }
        return FileLayer::diskRename(from, to);
    }
    int diskSync(int fd) override
    {
        if (duringFlush)
            duringFlush();
        // Counted after the callback and before the real sync: during the first flush the callback
        // still reads 0, and a sync that fails is counted too.
        fileFlushes.fetch_add(1);
        return FileLayer::diskSync(fd);
    }
    int diskSyncDirectory(const char* directory) override
    {
        if (duringFlush)
            duringFlush();
        directoryFlushes.fetch_add(1);
        return FileLayer::diskSyncDirectory(directory);
    }
};

// Capacities of the test server.
struct Capacities
{
    // Declared in the order in which the OpsServer constructor passes them on. They are all of one
    // type, so swapping two there would still compile.
    std::uint16_t multiTemplates = 8, masters = 4, performances = 8, normalVoices = 8, drumVoices = 2,
                  mixingVoices = 4, sampleVoices = 4, waveforms = 6, arpeggios = 8, patterns = 4, songs = 4,
                  remotes = 4;
};

// A content server with wave memory held in the test. A waveform's keybank lists one image per
// channel: its size is the keybank's sample length and its wave id the keybank's left or right wave
// start address.
class OpsServer : public Server
{
public:
    OpsServer(EvtSrv::EventPortManager& manager, const std::string& root, const Capacities& c,
              FileLayer& files)
        : Server(&manager, c.multiTemplates, c.masters, c.performances, c.normalVoices, c.drumVoices,
                 c.mixingVoices, c.sampleVoices, c.waveforms, c.arpeggios, c.patterns, c.songs, c.remotes,
                 (root + "/preset").c_str(), (root + "/user").c_str(), true, files)
    {
    }

    unsigned int getDimmSize() override { return dimmSize; }
    // getWaveId does not lower this value. A test that wants memory to run short has to set the
    // field itself.
    unsigned int getUnusedDimmSize() override { return unusedDimmSize; }
    // Hands out ids counting up from nextWaveId and gives each a zeroed image of the requested
    // size. With waveIdsLeft = 1, the first call answers 100 and the second WaveId_Void, leaving
    // no image behind.
    unsigned int getWaveId(unsigned int size) override
    {
        std::lock_guard<std::mutex> lock(waveMutex);
        if (waveIdsLeft == 0)
            return WaveId_Void;
        --waveIdsLeft;
        const unsigned int id = nextWaveId++;
        images[id].assign(size, 0);
        return id;
    }
    // The offset keeps addresses and ids apart: id 100 has address 0x10064, so code that confuses
    // the two gets a visibly different number.
    unsigned int getWaveAddress(unsigned int waveId) override { return 0x10000u + waveId; }
    void releaseWaveId(unsigned int waveId) override
    {
        std::lock_guard<std::mutex> lock(waveMutex);
        // Only notes the id. The image stays in `images`, so its bytes can still be compared after
        // the release, and an id released twice appears twice.
        released.push_back(waveId);
    }
    unsigned int getWaveInfoFromKeybank(WaveformData& waveform,
                                        std::vector<ProjectFile::_WaveInfo>& list) override
    {
        // Entries are appended in keybank order, left before right. A mono keybank followed by a
        // stereo one gives three entries: left of 0, left of 1, right of 1. setWaveInfoToKeybank
        // relies on this same order.
        countHook();
        for (unsigned short i = 0; i < waveform.getKeybankSum(); ++i)
        {
            WaveformData::Keybank keybank;
            // Stops at the first keybank that can't be read; the entries appended before it stay
            // in the list.
            if (waveform.getKeybank(keybank, i) != ContRes_Success)
                return ContRes_BadFileFormat;
            list.push_back({keybank.sampleLength, keybank.waveStartAddressL, 0});
            if (keybank.sampleBlockCount == 2)
                list.push_back({keybank.sampleLength, keybank.waveStartAddressR, 0});
        }
        return ContRes_Success;
    }
    unsigned int setWaveInfoToKeybank(WaveformData& waveform,
                                      const std::vector<ProjectFile::_WaveInfo>& list) override
    {
        countHook();
        // Runs on across keybanks instead of restarting, because a stereo keybank uses up two
        // entries and a mono one just one.
        std::size_t at = 0;
        for (unsigned short i = 0; i < waveform.getKeybankSum(); ++i)
        {
            WaveformData::Keybank keybank;
            (void)waveform.getKeybank(keybank, i);
            // When the list is too short, the remaining keybanks keep the addresses they had.
            if (at < list.size())
                keybank.waveStartAddressL = list[at++].waveId;
            if (keybank.sampleBlockCount == 2 && at < list.size())
                keybank.waveStartAddressR = list[at++].waveId;
            (void)waveform.setKeybank(keybank, i);
        }
        return ContRes_Success;
    }
    unsigned int receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length, unsigned int waveId,
                                            unsigned int offset) override
    {
        countHook();
        std::lock_guard<std::mutex> lock(waveMutex);
        // An id without an image gets an empty one here, so any read of at least one byte from it
        // ends in the error below.
        auto& image = images[waveId];
        if (offset + length > image.size())
            return ContRes_WmdReadError;
        std::copy(image.begin() + offset, image.begin() + offset + length, buffer);
        return ContRes_Success;
    }
    unsigned int sendWaveImageToMemory(const unsigned char* buffer, unsigned int length, unsigned int waveId,
                                       unsigned int offset) override
    {
        countHook();
        std::lock_guard<std::mutex> lock(waveMutex);
        // Counts down to a lasting failure. With failSendAfter = 2, two transfers pass (2, 1, 0)
        // and the third and later ones fail, without touching the image or `chunks`. At -1 neither
        // test applies.
        if (failSendAfter == 0)
            return ContRes_WmdWriteError;
        if (failSendAfter > 0)
            --failSendAfter;
        auto& image = images[waveId];
        // A write past the end enlarges the image, whereas a read past the end is refused. A gap
        // before the offset is filled with zeros.
        if (offset + length > image.size())
            image.resize(offset + length);
        std::copy(buffer, buffer + length, image.begin() + offset);
        chunks.push_back(length);
        return ContRes_Success;
    }
    // Voice data is opaque here: renumbering and renaming only succeed.
    unsigned int exchangeWaveformNumber(Data&, const std::map<unsigned int, unsigned int>& numbers) override
    {
        // Each call replaces the previous value, so a test sees the map of the last renumbering
        // only.
        exchangedNumbers = numbers;
        return ContRes_Success;
    }
    unsigned int exchangeVoiceName(Data&, const std::string& name) override
    {
        exchangedName = name;
        return ContRes_Success;
    }
    unsigned int getHostList(std::vector<std::string>& hosts) override
    {
        countHook();
        if (holdWorker)
        {
            // A promise can be set once, so one server can be held once: a second pass through
            // here with holdWorker still true would throw.
            workerHeld.set_value();
            workerRelease.wait();
        }
        hosts.clear();
        return ContRes_Success;
    }
    ProjectFile* createProjectFile(const char* path, unsigned int mode, unsigned int projectId,
                                   unsigned int& result) override
    {
        // The replacement takes over completely, including setting `result`; the base class is not
        // asked afterwards.
        if (makeContainer)
            return makeContainer(path, mode, projectId, result);
        return Server::createProjectFile(path, mode, projectId, result);
    }

    // Called by the keybank, transfer and host list hooks. Taking and releasing wave ids is not
    // counted, so hookCalls says nothing about those.
    void countHook()
    {
        hookCalls.fetch_add(1);
        if (ownerLetGo)
            hooksAfterLetGo.fetch_add(1);
    }

    // Where the container looks for the data files it reads.
    using Server::getWorkDirectory;
    // Declaring this override would hide other overloads of the name in the base class; the
    // using-declaration above keeps them callable.
    void getWorkDirectory(std::string& path, _ContType type) override
    {
        workDirectoryCalls.fetch_add(1);
        Server::getWorkDirectory(path, type);
    }

    // Access for the tests.
    using Server::getContentInfoList;
    ContentsServiceModel* modelOf() { return model; }

    unsigned int dimmSize = 1u << 24;
    unsigned int unusedDimmSize = 1u << 24;
    unsigned int waveIdsLeft = 1000;
    unsigned int nextWaveId = 100;
    int failSendAfter = -1; // -1: never fail; n: fail after n successful transfers
    // Guards the images, the id counters, failSendAfter, `released` and `chunks`. The exchanged
    // numbers and name are written without it, so read them only once the job that sets them has
    // ended.
    std::mutex waveMutex;
    std::map<unsigned int, std::vector<unsigned char>> images;
    std::vector<unsigned int> released;
    // Length of each successful transfer to wave memory in order of arrival, over all wave ids
    // together.
    std::vector<unsigned int> chunks;
    std::map<unsigned int, unsigned int> exchangedNumbers;
    std::string exchangedName;
    std::atomic<int> hookCalls{0};          // wave-memory hooks called by containers and jobs
    std::atomic<int> workDirectoryCalls{0}; // data-file lookups of containers
    bool holdWorker = false;
    std::promise<void> workerHeld;
    // Must be valid before holdWorker is seen as true by the worker, since waiting on an empty
    // future is undefined.
    std::shared_future<void> workerRelease;
    std::function<ProjectFile*(const char*, unsigned int, unsigned int, unsigned int&)> makeContainer;
};

// A payload of 32-bit items, texts and bytes, each in its own slot.
struct Payload
{
    // The writers return a reference to the payload so that calls can be chained; items must be
    // added in the order in which the handler reads them.
    EvtSrv::MemoryHolder holder{256};
    Payload& u32(std::uint32_t v)
    {
        holder.writeU32(v);
        return *this;
    }
    Payload& u8(std::uint8_t v)
    {
        holder.writeU8(v);
        return *this;
    }
    Payload& text(const std::string& t)
    {
        encodeText(holder, t);
        return *this;
    }
};

// start() is left to each test, so that it can choose capacities and set the file layer's switches
// before the server exists.
class OpsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ContSrvTest::prepareEventService();
        ownerLetGo = false;
        hooksAfterLetGo = 0;
        // mkdtemp writes the chosen name over the six X's, which is why this is a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/contsrv-ops-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/user/contents/current");
        std::filesystem::create_directories(root + "/preset/contents");
    }
    void TearDown() override
    {
        {
            // The client goes before the server it is connected to. The inner scope gives the
            // mutex back before server.reset(), so a server thread that wants it during shutdown
            // is not blocked by this one.
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            client.reset();
        }
        server.reset();
        (void)File::remove((root + "*").c_str());
        // Clearing up comes after the server is gone, so no job of it can still write into the
        // tree. With the error code, a failed removal doesn't throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void start(const Capacities& capacities = Capacities())
    {
        // The server has to exist first because the client connects to its port by name. A failed
        // ASSERT_EQ below leaves start() only; the calling test carries on.
        server = ContSrv::startServer<OpsServer>(manager, root, capacities, files);
        client = std::make_unique<ContSrvTest::RecordingClient>(&manager);
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->connect(ContentsServicePortName, "Port_Requester", nullptr, nullptr, 0),
                  EvtSrv::EvtRes_Success);
    }

    std::string work() const { return server->getWorkDirectoryPath(); }

    // Sends a request; answers the reply's 32-bit slots.
    std::vector<std::uint32_t> request(unsigned int type, Payload& payload)
    {
        EvtSrv::MemoryHolder reply(256);
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            EXPECT_EQ(client->sendServerPort(0, type, &payload.holder, &reply, EvtSrv::EvtBehave_Void),
                      EvtSrv::EvtRes_Success);
        }
        std::vector<std::uint32_t> words;
        std::uint32_t word = 0;
        // Reads until no further word is left. A reply without words gives an empty vector, so
        // callers check the size before indexing.
        while (reply.readU32(word))
            words.push_back(word);
        return words;
    }
    std::vector<std::uint32_t> request(unsigned int type, Payload&& payload)
    {
        // A bare Payload() lands in this overload, while a chained Payload().u32(1) is an lvalue
        // and takes the other directly. The named parameter is an lvalue too, so this call doesn't
        // recurse.
        return request(type, payload);
    }

    // Enters a record and its data file (in the in-memory store unless `onDisk`).
    std::string addContent(_ContType type, std::uint32_t number, const std::string& name,
                           const std::string& bytes, std::vector<std::string> related = {},
                           bool onDisk = false)
    {
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = name;
        info.relatedFiles = std::move(related);
        unsigned int result = ContRes_Void;
        // Has to come before the path is built: the path ends in info.fileName, which nothing
        // above sets.
        const std::uint16_t id = server->addContentInformation(type, info, result);
        EXPECT_NE(id, ModelSrv::ModelPartId_Void) << "type " << type << " number " << number;
        const std::string path = work() + Interface::getSubDirectoryName(type) + info.fileName;
        if (onDisk)
        {
            std::filesystem::create_directories(work() + Interface::getSubDirectoryName(type));
            // The stream is a temporary, closed at the end of this statement, so the bytes are in
            // the file before the path is returned.
            std::ofstream(path, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        else
        {
            File::setFile(path.c_str(), bytes.data(), bytes.size());
        }
        return path;
    }

    bool hasContent(_ContType type, std::uint32_t number)
    {
        // True only if the number leads to an id and the record behind that id can be read.
        const std::uint16_t id = server->getContentId(type, number);
        _ContentInfo info;
        return id != ModelSrv::ModelPartId_Void &&
               server->getContentInformation(type, id, info) == ContRes_Success;
    }

    std::string fileText(const std::string& path)
    {
        std::vector<unsigned char> bytes;
        // Reads through the standard layer, not `files`, so checks neither meet the injected
        // faults nor change the flush counts. The marker tells a missing file from an empty one,
        // which bytesOf can't.
        if (FileLayer::standard().readFile(path.c_str(), bytes) != ContRes_Success)
            return "<missing>";
        return std::string(bytes.begin(), bytes.end());
    }

    std::vector<std::uint32_t> catalogueNumbers(const std::string& path)
    {
        // Opens the catalogue afresh, so the answer reflects what was written and not the server's
        // model. The numbers are copied out while the catalogue still lives.
        Configuration catalogue(path.c_str(), OpenMode_Read, nullptr);
        std::vector<_ContentInfo>* list = nullptr;
        (void)catalogue.getContentInfo(list);
        std::vector<std::uint32_t> numbers;
        if (list != nullptr)
            for (const _ContentInfo& info : *list)
                numbers.push_back(info.contentNumber);
        return numbers;
    }

    // Progress notices of one kind (60 load, 61 save) for an id: (progress, result) pairs.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> progressOf(unsigned int type, std::uint32_t id)
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const ContSrvTest::Received& e : client->snapshot())
        {
            if (e.type != type || e.words.empty() || e.words[0] != id)
                continue;
            // A load notice has one more word before its result than a save notice: {id, progress,
            // word, result} against {id, progress, result}.
            out.emplace_back(e.words[1], type == EvtTyp_ProgressLoad ? e.words[3] : e.words[2]);
        }
        return out;
    }

    static bool isEnd(std::uint32_t progress)
    {
        // Success, cancellation and error each have their own closing value, so a wait ends for a
        // failed job too.
        return progress == ProgressValue_End || progress == ProgressValue_CancelEnd ||
               progress == ProgressValue_ErrorEnd;
    }

    bool waitForEnd(unsigned int type, std::uint32_t id)
    {
        return client->waitFor(
            [&](const std::vector<ContSrvTest::Received>& events)
            {
                // Looks through the whole list, not just the newest event, because notices of
                // other jobs may follow the end being sought.
                for (const ContSrvTest::Received& e : events)
                    if (e.type == type && e.words.size() >= 3 && e.words[0] == id && isEnd(e.words[1]))
                        return true;
                return false;
            });
    }

    // Holds the worker inside a job until the returned promise is set.
    std::promise<void> holdWorker()
    {
        // Uses a host list job as the way in: the worker runs OpsServer::getHostList, sets
        // workerHeld and then waits on workerRelease. Flag and future are set before the job is
        // queued because the worker reads them without a lock.
        std::promise<void> release;
        server->holdWorker = true;
        server->workerRelease = release.get_future().share();
        std::future<void> held = server->workerHeld.get_future();
        server->wakeupSaveLoadThread(new HostListParameter(ClientPortIndex_None));
        EXPECT_EQ(held.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // Keep the returned promise alive for as long as the worker should stay held: destroying
        // it unset also makes the future ready and lets the worker go on.
        return release;
    }

    // Saves with SaveContent and waits for its end; answers (reply result, id).
    std::pair<std::uint32_t, std::uint32_t> saveTo(const std::string& path, std::uint32_t saveType)
    {
        const auto reply = request(EvtTyp_SaveContent, Payload().text(path).u32(saveType));
        EXPECT_EQ(reply.size(), 2u);
        if (reply.size() != 2)
            return {0, 0};
        // Only an accepted save is waited for. The result returned is that of the reply; how the
        // save itself ended is found with progressOf.
        if (reply[0] == ContRes_Success)
        {
            EXPECT_TRUE(waitForEnd(EvtTyp_ProgressSave, reply[1]));
        }
        return {reply[0], reply[1]};
    }

    std::pair<std::uint32_t, std::uint32_t> open(const std::string& path)
    {
        // Answers (reply result, id) like saveTo, but doesn't wait for any progress.
        const auto reply = request(EvtTyp_OpenProject, Payload().text(path));
        EXPECT_EQ(reply.size(), 2u);
        return reply.size() == 2 ? std::pair{reply[0], reply[1]} : std::pair{0u, 0u};
    }

    // Byte for byte what the file holds (empty when it is missing).
    std::string bytesOf(const std::string& path)
    {
        std::vector<unsigned char> bytes;
        (void)FileLayer::standard().readFile(path.c_str(), bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    // Members are destroyed in reverse order, so the manager and the file layer outlive the server
    // and the client that use them.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::string root;
    FaultyFileLayer files;
    ContSrv::ServerHandle<OpsServer> server;
    std::unique_ptr<ContSrvTest::RecordingClient> client;
};

} // namespace ContSrvOpsTest
