/*
 * Exercises the Storage client against a real server working on a temporary folder tree. Calls
 * turn paths and numbers into requests, whose return values tell whether a request was accepted;
 * outcomes that come later arrive as notices, which a recording subclass writes down in order. The
 * tests hold the manager's mutex while they use a client, and a copy made on the server's worker
 * can report only when that mutex is let go. Some checks stay on the client side: path conversion,
 * the pairing of content numbers, and notices handed straight to the receiver.
 */
#include "ServerTestSupport.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "contsrv/Storage.h"

namespace storage_client_test
{

using namespace ContSrv;
using namespace ContSrvTest;

namespace
{

namespace fs = std::filesystem;

// Records every notice hook it hears.
class RecordingStorage : public Storage
{
public:
    using Storage::Storage;
    void progressLoad(std::uint32_t id, std::uint32_t progress, std::uint32_t result,
                      std::uint32_t number) override
    {
        heard.push_back({"progressLoad", {id, progress, result, number}});
    }
    void progressSave(std::uint32_t id, std::uint32_t progress, std::uint32_t result) override
    {
        heard.push_back({"progressSave", {id, progress, result}});
    }
    void finishStorageDeviceFormat(std::uint32_t r) override { heard.push_back({"format", {r}}); }
    void finishRemoveDirectory(std::uint32_t r) override { heard.push_back({"remove", {r}}); }
    void finishNetworkSetup(std::uint32_t r) override { heard.push_back({"network", {r}}); }
    void finishMountSharedDirectory(std::uint32_t r) override { heard.push_back({"mount", {r}}); }
    void finishUnmountSharedDirectory(std::uint32_t r) override { heard.push_back({"unmount", {r}}); }
    // Comes from the server's worker, which holds the manager's mutex while it sends.
    void finishCopyProject(std::uint32_t r) override
    {
        // The entry is stored before the counter is raised, so a waiter that sees the new count
        // also finds the notice in heard.
        heard.push_back({"copy", {r}});
        copies.fetch_add(1);
        copied.notify_all();
    }
    void changedStorageDevice() override { heard.push_back({"changed", {}}); }
    void receiveHostList(const std::vector<std::string>& hosts, std::uint32_t r) override
    {
        heard.push_back({"hosts", {static_cast<std::uint32_t>(hosts.size()), r}});
    }

    // Lets go of the manager's mutex until the n-th copy notice came; false when none came in 30 s.
    bool waitForCopy(std::unique_lock<std::recursive_mutex>& managerLock, int n)
    {
        // The wait unlocks the mutex once, so the caller must hold it exactly once; with a nested
        // lock the worker could not get in and the wait would run out. The type
        // condition_variable_any is needed because std::condition_variable works only with
        // std::mutex. The number n counts copies since the client was made, not since the call.
        return copied.wait_for(managerLock, std::chrono::seconds(30), [&] { return copies.load() >= n; });
    }

    // Not guarded by a lock of its own: hooks and tests both touch it under the manager's mutex.
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> heard;
    std::atomic<int> copies{0};
    std::condition_variable_any copied;
};

// Builds a folder tree of its own for each test and a started server whose user root lies in it.
// Clients are made on demand by connect(), restricted to the storage folder or not.
class StorageClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEventService();
        // Must be a writable array, since mkdtemp() puts the chosen name in place of the X
        // characters.
        char pattern[] = "/tmp/csrv-client-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        storage = root + "/user/contents/storage";
        // The folder internal is what the server later lists as a storage device, and x is a
        // folder to change into.
        fs::create_directories(storage + "/internal/x");
        server = ContSrv::startServer<Server>(&manager, 4, 4, 8, 8, 2, 4, 4, 5, 4, 4, 4, 4,
                                              (uniqueRoot("client") + "/p").c_str(), (root + "/user").c_str(),
                                              true);
    }
    void TearDown() override
    {
        {
            // Clients are destroyed under the mutex and before the server. The inner scope lets
            // the mutex go before the server is reset, and the tree is removed once the server no
            // longer uses it.
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            clients.clear();
        }
        server.reset();
        fs::remove_all(root);
    }
    // The reference stays valid when more clients are added, because the vector moves the owning
    // pointers and not the objects. Tests call this with the mutex already held, which works
    // because it is recursive.
    RecordingStorage& connect(bool restrict)
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        clients.push_back(std::make_unique<RecordingStorage>(&manager, restrict, "Port_Storage"));
        return *clients.back();
    }

    // Declared before the server and the clients, so it outlives both.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ServerHandle<Server> server;
    std::vector<std::unique_ptr<RecordingStorage>> clients;
    std::string root, storage;
};

TEST_F(StorageClient, PathsAreNormalisedFromTheCurrentDirectory)
{
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingStorage& client = connect(false);
    EXPECT_EQ(client.getStorageRoot(), storage);
    // The current directory is reported with a closing slash, the storage root without one.
    EXPECT_EQ(client.getCurrentDirectory(), storage + "/");
    ASSERT_EQ(client.changeDirectory("internal/x"), ContRes_Success);
    const std::string current = storage + "/internal/x";
    EXPECT_EQ(client.getCurrentDirectory(), current + "/");

    // Conversion works on the text alone, so the folders need not exist. From internal/x, "y/../z"
    // is joined to the current directory, y is cancelled by "..", and internal/x/z remains.
    // Repeated slashes and a closing slash are dropped. A "." or ".." that comes first in an
    // absolute path has nothing before it and is kept, and "/" becomes the empty string.
    const std::pair<const char*, std::string> cases[] = {
        {"y/../z", current + "/z"},
        {"a//b", current + "/a/b"},
        {"a///b", current + "/a/b"},
        {"/a/b/.", "/a/b"},
        {"/a/b/", "/a/b"},
        {"/a/b/..", "/a"},
        {"/a/b/../c", "/a/c"},
        {"/a/./b", "/a/b"},
        {"/../a", "/../a"},
        {"/./a", "/./a"},
        {"/", ""},
    };
    for (const auto& [path, converted] : cases)
    {
        std::string out;
        EXPECT_EQ(client.convertPath(path, out), ContRes_Success) << path;
        EXPECT_EQ(out, converted) << path;
    }
    // A folder that is not there leaves the current directory as it was.
    EXPECT_EQ(client.changeDirectory("missing"), ContRes_FileNotFound);
    EXPECT_EQ(client.getCurrentDirectory(), current + "/");
    EXPECT_EQ(client.changeDirectory("."), ContRes_Success);
    EXPECT_EQ(client.changeDirectory(nullptr), ContRes_IllegalFileName);
}

TEST_F(StorageClient, ARestrictedClientAcceptsOnlyTheStorageFolderAndWhatLiesBelowIt)
{
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingStorage& client = connect(true);
    // Each path misses the storage folder in its own way: a sibling that shares its beginning, the
    // folder's name further inside another path, a leading ".." that conversion keeps, and "..",
    // which climbs out of the folder. A plain prefix comparison would let the first of these
    // through, and a check before conversion would miss storage + "/../x".
    const std::string refused[] = {
        "/etc", storage + "x", "/etc/" + storage, "/.." + storage, storage + "/../x", "..", "/"};
    for (const std::string& path : refused)
    {
        std::string out;
        EXPECT_EQ(client.convertPath(path.c_str(), out), ContRes_IllegalFileName) << path;
    }
    // The storage folder itself is accepted. The last entry is relative and converts to
    // internal/x; it is spelled as std::string because the elements of a braced list must share
    // one type.
    for (const std::string& path : {storage, storage + "/internal", std::string("internal/x/../x")})
    {
        std::string out;
        EXPECT_EQ(client.convertPath(path.c_str(), out), ContRes_Success) << path;
    }
    // Refused before anything is sent.
    EXPECT_EQ(client.makeDirectory("/etc/x", 0755), ContRes_IllegalFileName);
    EXPECT_FALSE(fs::exists("/etc/x"));
}

TEST_F(StorageClient, DirectoryRequestsReachTheServerAndItsNoticesTheHooks)
{
    // A unique_lock rather than a lock_guard, because waitForCopy() has to release it for a while.
    std::unique_lock<std::recursive_mutex> lock(manager.mutex);
    RecordingStorage& client = connect(true);
    ASSERT_EQ(client.changeDirectory("internal"), ContRes_Success);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before it is listed or copied.
    std::ofstream(storage + "/internal/song.T5A") << "abc";
    // From internal, ".." converts to the storage folder, which a restricted client may name, so
    // it is not the restriction that refuses this call.
    EXPECT_EQ(client.makeDirectory("..", 0755), ContRes_IllegalFileName);
    EXPECT_EQ(client.makeDirectory("new", 0750), ContRes_Success);
    EXPECT_TRUE(fs::is_directory(storage + "/internal/new"));

    std::vector<_FileListElement> list;
    ASSERT_EQ(client.getFileList(list, nullptr), ContRes_Success);
    // The map sorts by name, so the check does not depend on the order in which the folder is
    // read. Folders are listed as kind 12 and the file as kind 1.
    std::map<std::string, std::uint32_t> kinds;
    for (const _FileListElement& e : list)
        kinds[e.name] = e.kind;
    EXPECT_EQ(kinds, (std::map<std::string, std::uint32_t>{{"new", 12}, {"song.T5A", 1}, {"x", 12}}));

    // The copy is made on the server's worker, which reports it when it can have the manager's mutex.
    EXPECT_EQ(client.copyProject("song.T5A", "copy.T5A"), ContRes_Success);
    // While this thread keeps the mutex the worker cannot deliver its notice, so the copy is known
    // to be finished only after this wait.
    ASSERT_TRUE(client.waitForCopy(lock, 1));
    EXPECT_TRUE(fs::exists(storage + "/internal/copy.T5A"));
    EXPECT_EQ(client.renameProject("copy.T5A", "moved.T5A"), ContRes_Success);
    ASSERT_EQ(client.removeDirectory("new"), ContRes_Success);
    EXPECT_FALSE(fs::exists(storage + "/internal/new"));
    // ".." is converted and sent like any path: the storage folder itself is read-write, not empty.
    ASSERT_EQ(client.removeDirectory(".."), ContRes_Success);
    EXPECT_TRUE(fs::exists(storage));
    // Both removals were accepted with success, but only the first took place: the second is
    // reported as not empty by its notice. The rename adds no entry. The removals need no wait, as
    // their notices are expected while this thread still holds the mutex.
    const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> expected = {
        {"copy", {ContRes_Success}}, {"remove", {ContRes_Success}}, {"remove", {ContRes_NotEmptyDirectory}}};
    EXPECT_EQ(client.heard, expected);

    // The entry put in beforehand shows that the call appends to the list and does not clear it.
    std::vector<std::string> devices = {"kept"};
    EXPECT_EQ(client.requestStorageDeviceList(devices), ContRes_Success);
    EXPECT_EQ(devices, (std::vector<std::string>{"kept", "internal"}));
    EXPECT_EQ(client.formatStorageDevice("nothing", "L", ""), ContRes_DoNothing);
    EXPECT_EQ(client.formatStorageDevice("nothing", nullptr, ""), ContRes_InvalidParameter);
}

TEST_F(StorageClient, LoadNumbersMustPairBeforeTheRequestIsSent)
{
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingStorage& client = connect(false);
    struct PairCase
    {
        unsigned int source;
        unsigned int destination;
        bool sent;
    };
    // A bank goes to another bank, while All and BankDrum pair only with themselves. The value
    // 0x3F0800 is accepted as a source for a bank but refused as a destination, so the check is
    // not symmetric.
    const PairCase cases[] = {
        {ContentNumber_Bank2, ContentNumber_Bank4, true},
        {ContentNumber_Bank2, ContentNumber_BankDrum, false},
        {ContentNumber_All, ContentNumber_All, true},
        {ContentNumber_All, ContentNumber_Bank1, false},
        {ContentNumber_BankDrum, ContentNumber_BankDrum, true},
        {ContentNumber_BankDrum, ContentNumber_Bank1, false},
        {0x3F0800, ContentNumber_Bank1, true},
        {ContentNumber_Bank1, 0x3F0800, false},
    };
    for (const PairCase& c : cases)
    {
        // No project 7 is open: a request that went out is answered DoNothing by the server.
        EXPECT_EQ(client.loadContent(7, 1, c.source, c.destination),
                  c.sent ? ContRes_DoNothing : ContRes_InvalidParameter)
            << std::hex << c.source << " -> " << c.destination;
    }
    EXPECT_EQ(client.loadContent(ProjectId_Void, 1, 0, 0), ContRes_InvalidParameter);
    // Starts at 5 so that the overwrite shows: a refused open still sets the id to ProjectId_Void,
    // and the refused save below sets it to 0xFFFFFFFF. Callers cannot keep an earlier id in this
    // variable across a failed call.
    unsigned int id = 5;
    EXPECT_EQ(client.openProject(nullptr, id), ContRes_IllegalFileName);
    EXPECT_EQ(id, ProjectId_Void);
    EXPECT_EQ(client.saveGenericFormat("a.wav", 11, id, 0, 0), ContRes_InvalidParameter);
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_EQ(client.loadGenericFormat("a.wav", 9, id, 0, 0, 0), ContRes_InvalidParameter);
}

TEST_F(StorageClient, NoticesReachTheirHooksWithTheirItemsInOrder)
{
    std::lock_guard<std::recursive_mutex> lock(manager.mutex);
    RecordingStorage& client = connect(false);
    // Stands in for the server: it builds a payload and hands it to the client's receiver
    // directly, so each notice can be given chosen words. The hook has run by the time the call
    // returns.
    auto deliver = [&](unsigned int type, std::vector<std::uint32_t> words)
    {
        EvtSrv::MemoryHolder payload(64);
        for (std::uint32_t w : words)
            payload.writeU32(w);
        // Writing leaves the position behind the last word. It is set back to just after the
        // header, where the receiver starts to read.
        payload.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
        EXPECT_EQ(client.receiveMain("Port_ContentsService", type, &payload, nullptr),
                  EvtSrv::EvtRes_Success);
    };
    // The notice carries the number before the result, but the hook takes the result first: the
    // words 5, 1000, 12, success are recorded as 5, 1000, success, 12.
    deliver(EvtTyp_ProgressLoad, {5, 1000, 12, ContRes_Success});
    deliver(EvtTyp_ProgressSave, {6, 500, ContRes_Success});
    deliver(EvtTyp_FinishStorageDeviceFormat, {1});
    deliver(EvtTyp_FinishReflectNetwork, {2});
    deliver(EvtTyp_FinishMountSharedDirectory, {3});
    deliver(EvtTyp_FinishUnmountSharedDirectory, {4});
    // The first word, 0, ends the list at once, so the hook gets no hosts and the result 9.
    deliver(EvtTyp_ReceiveHostList, {0, 9});
    deliver(EvtTyp_ChangedStorageDevice, {});
    // A type the client does not know is still answered with success but reaches no hook, so nine
    // deliveries leave eight entries.
    deliver(999, {1});
    const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> expected = {
        {"progressLoad", {5, 1000, ContRes_Success, 12}},
        {"progressSave", {6, 500, ContRes_Success}},
        {"format", {1}},
        {"network", {2}},
        {"mount", {3}},
        {"unmount", {4}},
        {"hosts", {0, 9}},
        {"changed", {}},
    };
    EXPECT_EQ(client.heard, expected);
}

} // namespace

} // namespace storage_client_test
